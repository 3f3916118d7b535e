#pragma once

// Helpers shared by the B-rep sources: slot resolution, boxes and validity of loose faces (the
// face integrals behind Volume and SurfaceArea are in face_integrals.h).
#include <functional>
#include <iosfwd>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"

namespace ormo::brep {

// The coedge of one side of edge in body, resolved from the slot hints (see brep.h) and written
// back; null for an empty or unresolvable side.
CCoedgeEx* ResolveSide(const CBrepBody& body, CEdge& edge, int side);

// One coedge moving from (loop, position) to (newLoop, newPosition) within face, or leaving it
// (newLoop -1): the edge side naming its old place follows it (or is emptied).
struct SlotMove {
  const CCoedgeEx* coedge;
  int loop;
  int position;
  int newLoop;
  int newPosition;
};
void RemapSlots(CBrepBody& body, const CFace& face, const std::vector<SlotMove>& moves);

// The 3-D box of a face: its edges' curve boxes in a body (images of the pcurves otherwise),
// plus samples of the surface inside the face for surfaces other than planes, cylinders, cones.
CBox3<double> FaceBox(const CFace& face);

// Validity of a face outside any body: its loops in (u, v) and non-null geometry.
bool CheckLooseFace(const CFace& face, int mask, std::ostream* stream, bool strict);

// Whether m is a rigid motion: affine, with an orthogonal linear part (a rotation or a
// reflection) and finite entries.
bool IsRigid(const CMatrix4<double>& m);

// Gives every coedge of the body's faces the edge index map(old index); map sees every index,
// negative and out of range ones included.
void MapCoedgeEdges(CBrepBody& body, const std::function<int(int)>& map);

// The map (row-vector convention) from the parameters of plane `from` to those of plane
// `onto` of a point of `from` projected onto `onto`: exact for coplanar planes, whatever their
// axes.
CMatrix3<double> PlaneParamMap(const CPlane& from, const CPlane& onto);

// The image S(c(t)) of a coedge's pcurve on its face's surface.
CVec3<double> ImagePoint(const CSurface& surface, const CCurve2d& pcurve, double t);

}  // namespace ormo::brep
