#pragma once

#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/nurbs_ctrl_pt.h"

namespace ormo {

// A planar rational B-spline curve (type 3), the free-form plan curve.
//
// Record: degree p, control-point count n, the full knot vector of n + p + 1 values, clamped
// (the first and the last p + 1 knots equal), and n control points with separate weights. The
// range is [knots[p], knots[n]]; the parameter is the spline's own (not arc length), so the
// first derivative is the true one and StartVt/EndVt are normalised.
// SetRange, Extend and Subdivide re-cut the record so that it always spans exactly the range:
// trimming splits it, extending continues the end polynomial pieces (extrapolation); points keep
// their parameters either way. Reverse negates and reverses the knots (range [a, b] becomes
// [-b, -a]). GetNearestT searches the range extended by its own parameter length on each side.
// Transform maps the control points (weights and parameters unchanged). Offset returns false.
// A record that is not a valid clamped B-spline with positive weights makes the curve
// degenerate: it then evaluates to the origin.
class ORMO_KERNEL_API CNurbsCurve2d : public CCurve2d {
 public:
  // An empty (degenerate) curve.
  CNurbsCurve2d();
  CNurbsCurve2d(int degree, const std::vector<NurbsCtrlPt2d>& points,
                const std::vector<double>& knots);
  // The C1 cubic through n points (n >= 2) at the given, strictly increasing parameters, with
  // the tangent directions of the given vectors there. Speeds are estimated from the chords
  // next to each point (the lengths of the given vectors are not used); a zero tangent is
  // replaced by the direction from the previous to the next point. Range [params[0],
  // params[n - 1]]. Bad input gives an empty curve.
  CNurbsCurve2d(int n, const CVec2<double>* points, const CVec2<double>* tangents,
                const double* params);
  // The C1 cubic through n points (n >= 2) with the given first derivatives (lengths included)
  // at the given, strictly increasing parameters: one Bezier span per interval, interior knots
  // doubled. With before (n values, the derivatives just before each point; before[0] is not
  // read), an interior point whose derivative before differs from the one after is a C0 joint
  // (a tripled knot), each span meeting it with its own. A new curve, or null for bad input
  // (values that are not finite included).
  static CNurbsCurve2d* HermiteCubic(int n, const CVec2<double>* points,
                                     const CVec2<double>* derivatives, const double* params,
                                     const CVec2<double>* before = nullptr);

  int Type() const override { return kCurve2dNurbs; }
  CCurve2d* Clone() const override { return new CNurbsCurve2d(*this); }
  bool IsDegenerate() const override;

  // Record
  int Degree() const { return m_degree; }
  int CtrlPtCount() const { return static_cast<int>(m_points.size()); }
  const std::vector<double>& Knots() const { return m_knots; }
  const std::vector<NurbsCtrlPt2d>& CtrlPts() const { return m_points; }
  NurbsCtrlPt2d GetCtrlPt(int i) const { return m_points[i]; }
  // True when some weight differs from the first.
  bool IsRational() const;
  // The distinct knots inside the range where the curvature may jump (a multiplicity of at
  // least degree - 1: the second derivative is not continuous there), increasing.
  std::vector<double> CurvatureBreaks() const;
  // Replaces the whole record; false (curve unchanged) when it is not valid.
  bool SetRecord(int degree, const std::vector<NurbsCtrlPt2d>& points,
                 const std::vector<double>& knots);
  // Linear reparameterisation onto [a, b].
  bool ResetKnots(double a, double b);
  // Raises the degree by one; same curve and parameters.
  bool DegreeElevationSelf();

  // Appends other at this curve's end: both at a common degree, other reparameterised to start
  // at this curve's end with its start speed matched to this end speed, its first point moved
  // onto this last one. The joint is tangent-continuous when the two tangents agree (G1);
  // false, and nothing changed, when the end and other's start are farther apart than tol.
  bool MergeCurve_G1(const CNurbsCurve2d* other, double tol);

  // Evaluation
  CVec2<double> GetPoint(double t) const override;
  CVec2<double> GetFirstDer(double t) const override;
  CVec2<double> GetSecondDer(double t) const override;
  double Length(double t0, double t1) const override;
  using CCurve2d::Length;

  double GetNearestT(const CVec2<double>& p, double tol) const override;

  // Editing
  void SetRange(const CInterval<double>& range) override;
  using CCurve2d::SetRange;
  void Reverse() override;
  // By extrapolation of the end piece, the added arc length equal to length; a negative
  // length shortens. An extension the record cannot carry (a weight of the continued piece
  // that is not positive; control points so far out that the curve would lose its accuracy,
  // as with lengths of 1e100) stops short: the curve grows as far as it can towards length.
  void Extend(double length, bool atEnd) override;
  // Each end extended by the curve's own length.
  void DoubleExtend() override;
  void Move(const CVec2<double>& v) override;
  bool Transform(const CMatrix3<double>& m) override;

  CBox2<double> Box(const CInterval<double>& range) const override;
  using CCurve2d::Box;
  CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const override;
  using CCurve2d::NurbsCurve;
  CurveCone CalcCone(bool cheap) const override;

 private:
  // Parameter values of the distinct knots inside (t0, t1), with t0 and t1 around them.
  std::vector<double> Breaks(double t0, double t1) const;
  // Evaluates up to nders (<= 2) derivatives; false where the weight is not positive.
  bool Eval(double t, int nders, CVec2<double>* out) const;

  int m_degree = 0;
  std::vector<double> m_knots;
  std::vector<NurbsCtrlPt2d> m_points;
  bool m_valid = false;
};

}  // namespace ormo
