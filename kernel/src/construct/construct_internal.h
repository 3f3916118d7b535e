#pragma once

// Shared pieces of the body builder's construction operations (kernel/src/construct/).
//
//   image_curves.cpp   3-D images of parameter curves, curves placed in frames
//   polyhedron.cpp     solids of planar and ruled faces from corner points
//   two_section.cpp    the solid between two sections (the straight extrusion's engine)
#include <functional>
#include <vector>

#include "ormo/kernel/value_types.h"

namespace ormo {

class CBrepBody;
class CCurve2d;
class CCurve3d;
class CPolygon;
class CSurface;
class GBodyHelper;

namespace construct {

// The 3-D image of a parameter curve on a surface (CImageCurve3d: exact where the geometry
// allows, fitted otherwise), a new curve, or null.
CCurve3d* ImageCurve(const CCurve2d* curve, const CSurface* surface);

// The 2-D curve placed in the plane of origin, x and y: a line for a line, a plane curve over a
// copy of the curve otherwise. New curve.
CCurve3d* PlaceCurve(const CCurve2d* curve, const CVec3<double>& origin, const CVec3<double>& x,
                     const CVec3<double>& y);

// The side surface that a straight extrusion sweeps from a curve placed in the frame's XY plane
// along the unit direction d: a plane for a line, a cylinder over a copy of the curve otherwise;
// u is the curve's parameter and v the distance along d. New surface, null for a null curve.
CSurface* ExtrusionSurface(const CCoord3<double>& frame, const CVec3<double>& d,
                           const CCurve2d* curve);

// A solid (or, with shell true, an open shell) of planar and ruled faces.
//
// points: the corners (mm). faces: each a cycle of corner indices, counter-clockwise seen from
// outside. Corners closer than g_DistEpsilon are merged first; a face then repeating a corner
// consecutively loses the repetition, and a face left with fewer than three corners is dropped.
// A face is planar (a plane through its first corner with its Newell normal) when every corner
// lies within g_DistEpsilon of that plane; a non-planar four-corner face becomes a ruled
// surface between its first and third sides; any other non-planar face makes the result null.
// Faces keep their order (dropped ones leave no gap); edges are numbered by first use. When
// orient is true and the enclosed volume comes out negative, every face is turned over, so the
// corners may also run clockwise. Null for an empty result; for a solid (shell false) also
// when it encloses no more than a slab of g_DistEpsilon over its extent, or when its faces do
// not close up into a valid body (IsValid 0x101F: corners that cross each other).
CBrepBody* BuildPolyhedron(const std::vector<CVec3<double>>& points,
                           const std::vector<std::vector<int>>& faces, bool shell, bool orient);

// One chain of corresponding curve pairs of two sections: curves[s][j] is the j-th curve of
// section s (in the (u, v) of its surface); a closed ring wraps round from its last pair to its
// first.
struct SectionRing {
  bool closed = true;
  std::vector<const CCurve2d*> curves[2];
};

// The faces between two sections, ring by ring, asking the helper for the side surfaces, the
// lateral edges and (with caps) the cap surfaces and cap edges. With caps every ring must be
// closed and the caps come first (cap 0, cap 1), with senses from the geometry; without caps
// the result is an open shell and `sense` gives each side face's sense from its surface and its
// section-0 curve. Side faces follow the pairs. Edges: the section-0 edges of all pairs, the
// section-1 edges, the lateral edges at every pair's start, then one lateral edge at the end of
// each open ring. Null on failure.
CBrepBody* AssembleSections(GBodyHelper& helper, const CSurface* s0, const CSurface* s1,
                            const std::vector<SectionRing>& rings, bool caps,
                            const std::function<bool(const CSurface&, const CCurve2d&)>& sense);

// The solid between the two sections of a helper, in the order of the GBodyHelper protocol.
// Faces: cap 0, cap 1, then one side per kept coedge pair, loop by loop in coedge order. Edges:
// the cap-0 edges in that order, the cap-1 edges, then the lateral edges at each kept pair's
// start. Senses from the geometry (caps face away from each other). Null when the helper's
// sections do not match or the sections coincide.
CBrepBody* BuildTwoSectionSolid(GBodyHelper& helper);

// The distinct vertices that a walk of correspondence indices visits, in walk order, when the
// walk goes once round a loop of n (>= 3) vertices in steps of one in a single direction
// (staying put is allowed); empty otherwise. (loft.cpp)
std::vector<int> LoopWalk(const std::vector<int>& indices, int n);

// The corners of a polygon's first loop placed by a frame (the start point of each coedge);
// false when the loop holds anything but lines or fewer than three of them. (loft.cpp)
bool LoopCorners(const CCoord3<double>& frame, const CPolygon& polygon,
                 std::vector<CVec3<double>>& corners);

// Unit vector of v, or the zero vector when |v| <= tol.
CVec3<double> Unit(const CVec3<double>& v, double tol = 0.0);

}  // namespace construct
}  // namespace ormo
