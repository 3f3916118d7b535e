#pragma once

// Planar measures and predicates shared by loops, polygons and faces: area terms of curves,
// polylines through curves for sampled measures, and the crossing and containment tests of
// loops, which work on the curves themselves.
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

// (1/2) * integral of x dy - y dx along the curve: exact for lines, arcs and spirals,
// Gauss-Legendre quadrature refined until it settles (machine precision for ellipses, or the
// rounding of the products x y' and y x' where they cancel far from the origin) otherwise.
double CurveAreaTerm(const CCurve2d& curve);

// curve.Box(), without the virtual calls for the kernel's own lines.
CBox2<double> CurveBox(const CCurve2d& curve);

// Appends points along the curve from its start (included when withStart) to its end, close
// enough for sampled measures such as face boxes: each piece turns by less than about 6 degrees and
// its mid-point lies within 1 % of its chord.
void SampleCurve(const CCurve2d& curve, std::vector<Pt>& out, bool withStart);

// The closed polyline of a loop: sample points of each curve in order, without repeating the
// first point at the end. Curves that are null are skipped.
std::vector<Pt> LoopPolyline(const CCoedgeList& loop);

// Winding number of the closed polyline about p; 0 outside.
int WindingNumber(const std::vector<Pt>& ring, const Pt& p);

// Whether the loops cross themselves or each other, decided on the curves by the exact
// curve/curve intersector with tolerance tol (mm). The rules:
//  - consecutive coedges meet at their shared vertex; a second meeting of the two away from it
//    (farther than tol plus the gap at the joint), with the curves between the two meetings
//    farther apart than tol somewhere, is a crossing;
//  - an overlap longer than tol is a crossing;
//  - any other meeting (two curves, a vertex on a curve, two vertices at one place) is a
//    crossing when one of the passes through it goes from one side of the other to the other
//    side, the sides taken where the pass first lies farther than tol from the other; curves
//    that touch without passing over, and vertices that touch, do not cross.
// Coedges no longer than tol are left out. Two passes through one point that share a coedge
// (a lobe of a single coedge) are not judged. A curve that is not finite, or an arc of more
// than a full turn, counts as a crossing.
bool LoopsCross(const std::vector<const CCoedgeList*>& loops, double tol);

// A loop prepared for repeated containment queries; it refers to the loop's curves, which
// must outlive it.
class LoopRegion {
 public:
  explicit LoopRegion(const CCoedgeList& loop);
  // 0 outside, 1 inside (a winding number other than 0), 2 within tol of the loop. Exact for
  // the curves: the winding number of the polygon of the coedges' starts, corrected by the
  // curves whose box holds p (a curve and its chord enclose nothing outside the curve's box).
  int Position(const Pt& p, double tol) const;
  // Whether loop a lies inside: decided by the first coedge start of a (then the first coedge
  // middle) farther than tol from this loop. False when every such point lies on it.
  bool Contains(const CCoedgeList& a, double tol) const;

 private:
  std::vector<const CCurve2d*> m_curves;
  std::vector<CBox2<double>> m_boxes;
  std::vector<Pt> m_starts;
  CBox2<double> m_box;
};

// The diagonal of the loops' common box, for relative tolerances.
double LoopsScale(const std::vector<const CCoedgeList*>& loops);

}  // namespace ormo::planar
