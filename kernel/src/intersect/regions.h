#pragma once

// Regions bounded by loops of planar curves: winding numbers, boundary distances and the
// pieces a curve is cut into by a region's boundary. The classifier, the face/face
// intersector and the loop-crossing checks are written on these; they sit with the
// intersectors because cutting a curve at a boundary is a curve/curve intersection.
#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"

namespace ormo::classify {

// The loops that bound a region; the region is where the winding number is not zero.
using Loops = std::vector<const CCoedgeList*>;

Loops LoopsOf(const CPolygon& polygon);

// The angle (radians) that the curve sweeps as seen from p, which must lie off the curve.
double WindingAngle(const CCurve2d& curve, const CVec2<double>& p);

// 0 outside, 1 inside, 2 on the boundary (within tol); onCoedge receives the global index of
// the first coedge the point lies on, or -1.
int PointInLoops(const Loops& loops, const CVec2<double>& p, double tol, int* onCoedge);

// How a curve lies against a region.
struct CurveSides {
  bool inside = false;   // some piece strictly inside
  bool outside = false;  // some piece strictly outside
  bool on = false;       // some piece of positive length on the boundary
  bool touch = false;    // the curve meets the boundary (points or pieces)
  bool failed = false;
};

// A piece of a curve between two meetings with a region's boundary: 0 outside, 1 inside, 2 on
// the boundary.
struct CurvePiece {
  double t0 = 0;
  double t1 = 0;
  int position = 0;
};

// The curve cut at its meetings with the boundary, each piece classified by its middle and
// neighbours of one class joined, in the curve's order; touch tells whether it met the
// boundary at all.
std::vector<CurvePiece> CutCurve(const CCurve2d& curve, const Loops& loops, double tol,
                                 bool* touch);
// How the pieces lie.
CurveSides ClassifyCurve(const CCurve2d& curve, const Loops& loops, double tol);
// The same for every curve of some loops, accumulated.
CurveSides ClassifyLoops(const Loops& curves, const Loops& region, double tol);

// The smallest and largest signed distance of the curve from a line (p0, unit d): positive on
// the left of d.
void SignedExtent(const CCurve2d& curve, const CVec2<double>& p0, const CVec2<double>& d,
                  double& lo, double& hi);

}  // namespace ormo::classify
