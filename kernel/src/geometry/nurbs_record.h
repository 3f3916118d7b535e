#pragma once

// The conversions between the NURBS records of the curve and surface classes (Cartesian
// control points with separate weights) and the homogeneous splines of bspline.h, shared by
// CNurbsCurve2d, CNurbsCurve3d and CNurbsSurface. Private to the kernel.
#include <algorithm>
#include <vector>

#include "geometry/bspline.h"
#include "ormo/kernel/nurbs_ctrl_pt.h"
#include "ormo/kernel/value_types.h"

namespace ormo::geom {

// The homogeneous spline (w x, w y[, w z], w) of a record.
bspline::Spline ToSpline(int degree, const std::vector<double>& knots,
                         const std::vector<NurbsCtrlPt2d>& pts);
bspline::Spline ToSpline(int degree, const std::vector<double>& knots,
                         const std::vector<NurbsCtrlPt3d>& pts);
// The Cartesian control points of a homogeneous spline of dimension 3 (planar) or 4 (space).
std::vector<NurbsCtrlPt2d> ToPoints2d(const bspline::Spline& s);
std::vector<NurbsCtrlPt3d> ToPoints3d(const bspline::Spline& s);

// The distinct knot values inside (t0, t1), with t0 and t1 around them, in increasing order.
std::vector<double> KnotBreaks(const std::vector<double>& knots, double t0, double t1);

// Control points moved, or mapped by an affine matrix (weights unchanged); false, and the
// points unchanged, for a projective matrix or a non-finite image.
void TranslateCtrlPts(std::vector<NurbsCtrlPt3d>& pts, const CVec3<double>& v);
bool TransformCtrlPts(std::vector<NurbsCtrlPt3d>& pts, const CMatrix4<double>& m);

// Continuations of a NURBS curve (CNurbsCurve2d or CNurbsCurve3d) beyond an end, continuing
// the end polynomial piece. A continuation is sound when its record is valid with positive
// control weights and the existing points keep their places (within 1e-12 of the curve's size at
// the old end and in the middle): far out, a weight of the continued piece turns negative, or
// control points so large cost the curve its accuracy.
template <class Curve>
class Continuation {
 public:
  Continuation(const Curve& c, bool atEnd)
      : m_curve(c),
        m_atEnd(atEnd),
        m_range(c.GetRange()),
        m_kept(atEnd ? m_range.high : m_range.low),
        m_keptPoint(c.GetPoint(m_kept)),
        m_midPoint(c.GetPoint(m_range.Middle())),
        m_tol(1e-12 * std::max(1.0, c.Box().Diagonal())) {}

  // The curve continued by the parameter step delta (> 0) in out; false when that is not sound.
  bool Make(double delta, Curve& out) const {
    CInterval<double> want = m_atEnd ? CInterval<double>(m_range.low, m_range.high + delta)
                                     : CInterval<double>(m_range.low - delta, m_range.high);
    out = m_curve;
    out.SetRange(want);
    return out.GetRange() == want && (out.GetPoint(m_kept) - m_keptPoint).Length() <= m_tol &&
           (out.GetPoint(m_range.Middle()) - m_midPoint).Length() <= m_tol;
  }

  // The largest sound step, within 1/64 of itself: doubling from a sixty-fourth of the span
  // (halving first when that is not sound), up to 2^40 spans, then bisection; 0 when none is.
  double LargestStep() const {
    Curve trial;
    double span = m_range.Length(), step = span / 64;
    for (int i = 0; i < 40 && !Make(step, trial); ++i) step /= 2;
    if (!Make(step, trial)) return 0;
    int doubled = 0;
    for (; doubled < 46 && Make(2 * step, trial); ++doubled) step *= 2;
    if (doubled == 46) return step;
    double bad = 2 * step;
    for (int i = 0; i < 6; ++i) {
      double mid = step + (bad - step) / 2;
      if (Make(mid, trial))
        step = mid;
      else
        bad = mid;
    }
    return step;
  }

  // Applies the step, halved (at most 60 times) until it is sound; false when none is.
  bool Apply(Curve& c, double delta) const {
    Curve trial;
    for (int i = 0; i < 60 && delta > 0; ++i, delta /= 2) {
      if (!Make(delta, trial)) continue;
      c.SetRecord(trial.Degree(), trial.CtrlPts(), trial.Knots());
      return true;
    }
    return false;
  }

 private:
  const Curve& m_curve;
  bool m_atEnd;
  CInterval<double> m_range;
  double m_kept;
  decltype(m_curve.GetPoint(0.0)) m_keptPoint;
  decltype(m_curve.GetPoint(0.0)) m_midPoint;
  double m_tol;
};

}  // namespace ormo::geom
