#pragma once

// Helpers shared by the B-rep sources: slot resolution, boxes and validity of loose faces (the
// face integrals behind Volume and SurfaceArea are in face_integrals.h).
#include <functional>
#include <iosfwd>
#include <typeinfo>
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

// obj as a T when it is one: an object of class T itself is recognised at once, any other
// through the cast.
template <class T, class Base>
const T* Exactly(const Base& obj) {
  return typeid(obj) == typeid(T) ? static_cast<const T*>(&obj) : dynamic_cast<const T*>(&obj);
}

// obj as a T when its type code is type (the code of T's class), else null: the code is read
// first, so that other kinds cost no failing cast.
template <class T, class Base>
const T* As(const Base& obj, int type) {
  return obj.Type() == type ? Exactly<T>(obj) : nullptr;
}

// How far a coedge's image strays from its edge (coedge_deviation.cpp).
//
// Whether the image of the pcurve is a segment: a line on a plane or on a cylinder over a
// line, a line of constant u (a ruling) on a cylinder, cone or ruled surface, or one of
// constant v on a helicoid over a line profile.
bool IsStraightImage(const CSurface& surface, const CCurve2d& pcurve);
// Whether the coedge's image is a segment along a line edge: its distance from the edge's
// segment is then largest at one of its ends (the distance from a convex set is convex along a
// segment), so that the ends tell all.
bool IsStraightCoedge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve);
// Whether the image of the pcurve lies on the edge's curve, by construction: the edge is a
// planar curve whose base curve has the carrier and parameterisation (perhaps reversed) of the
// pcurve on a plane with the edge's frame, or of the directrix of a cylinder under a pcurve of
// constant v, over a range within the base curve's. bound then receives how far any image
// point may lie from the curve (the gap between the planes, and rounding).
bool ImageOnEdge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve,
                 double& bound);
// Whether the image of the pcurve and the edge's curve both turn about one axis at affine
// rates (turn_forms.cpp): arcs, planar spirals and spirals in space as edges; arcs and spirals
// on planes, and lines on cylinders over arcs or spirals, cones over arcs and helicoids over
// line profiles, and a ruled surface's lines v = 0 and 1 along such curves, as images. bound then
// receives how far the image may lie from the edge's curve (the coedge meeting the edge ends as its
// flag says).
bool TurnsOnEdge(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve,
                 bool sameDir, double& bound);
// The distance from p to the curve at its nearest parameter (GetNearestT with tol) clamped to
// the range; at receives that parameter.
double NearestDistance(const CCurve3d& curve, const CVec3<double>& p, double tol, double* at);
// The distance from p, the image of a coedge's pcurve at the share `share` of its range, to
// the edge's curve: first the distance to a point of the curve found by a few Newton steps from
// the same share of the edge's range (from its end when the coedge runs against the edge); when
// that is within enough it is returned (p then lies within enough of the curve, and the nearest
// point could only be nearer), otherwise NearestDistance with tol.
double SampleDistance(const CCurve3d& curve, const CVec3<double>& p, double share, bool sameDir,
                      double tol, double enough);

}  // namespace ormo::brep
