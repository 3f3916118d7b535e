#pragma once

// Planar measures and predicates shared by loops, polygons and faces: area terms of curves,
// polylines through curves, point containment and crossing tests on those polylines.
#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/value_types.h"

namespace ormo {
class CCoedgeList;
}

namespace ormo::planar {

using Pt = CVec2<double>;

// The 10-point Gauss-Legendre rule on [-1, 1].
inline constexpr double kGaussNodes[10] = {
    -0.9739065285171717, -0.8650633666889845, -0.6794095682990244, -0.4333953941292472,
    -0.1488743389816312, 0.1488743389816312,  0.4333953941292472,  0.6794095682990244,
    0.8650633666889845,  0.9739065285171717};
inline constexpr double kGaussWeights[10] = {
    0.0666713443086881, 0.1494513491505806, 0.2190863625159820, 0.2692667193099963,
    0.2955242247147529, 0.2955242247147529, 0.2692667193099963, 0.2190863625159820,
    0.1494513491505806, 0.0666713443086881};

// (1/2) * integral of x dy - y dx along the curve: exact for lines, Gauss-Legendre quadrature
// refined until it settles (machine precision for arcs and ellipses) otherwise.
double CurveAreaTerm(const CCurve2d& curve);

// Appends points along the curve from its start (included when withStart) to its end, close
// enough for topology tests: each piece turns by less than about 6 degrees and its mid-point
// lies within 1 % of its chord.
void SampleCurve(const CCurve2d& curve, std::vector<Pt>& out, bool withStart);

// The closed polyline of a loop: sample points of each curve in order, without repeating the
// first point at the end. Curves that are null are skipped.
std::vector<Pt> LoopPolyline(const CCoedgeList& loop);

// Winding number of the closed polyline about p; 0 outside.
int WindingNumber(const std::vector<Pt>& ring, const Pt& p);

// Distance from p to the closed polyline.
double DistanceToRing(const std::vector<Pt>& ring, const Pt& p);

// Whether ring a lies inside ring b: decided by the first vertex of a farther than tol from b.
// False when every vertex lies on b.
bool RingInside(const std::vector<Pt>& a, const std::vector<Pt>& b, double tol);

// True when some two segments of the rings cross properly (interior points, by more than tol)
// or overlap along a length above tol; touching at ends is allowed. A vertex lying on another
// segment counts as a crossing when the ring passes from one side to the other there.
bool RingsCross(const std::vector<std::vector<Pt>>& rings, double tol);

// The box diagonal of a set of rings, for relative tolerances.
double RingsScale(const std::vector<std::vector<Pt>>& rings);

}  // namespace ormo::planar
