#pragma once

#include <vector>

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/nurbs_ctrl_pt.h"

namespace ormo {

class CNurbsCurve2d;

// How GenExtension continues a NURBS beyond an end.
enum EnExtendType : int {
  kExtendNatural = 0,  // the end polynomial piece continued (extrapolation)
};

// A rational B-spline space curve, type 101 (kCurve3dNurbs).
//
// Record: degree p, control-point count n, the full knot vector of n + p + 1 values, clamped
// (the first and the last p + 1 knots equal), and n control points with separate weights
// (Cartesian, not premultiplied). The range is [knots[p], knots[n]]; the parameter is the
// spline's own, so the first derivative is the true one and StartVt/EndVt are normalised.
// Building by parts: CNurbsCurve3d(p, n) makes n control points at the origin with weight 1 and
// the uniform clamped knots on [0, 1]; SetCtrlPt and SetKnot then fill the record; a record that
// is not a valid clamped B-spline with positive weights makes the curve degenerate (it then
// evaluates to the origin) until it is valid again.
// SetRange, Extend and Subdivide re-cut the record so that it always spans exactly the range:
// trimming splits it, extending continues the end polynomial pieces; points keep their
// parameters. Reverse negates and reverses the knots ([a, b] becomes [-b, -a]). GetNearestT
// searches the range and beyond an end by the curve's own parameter length. Transform maps
// the control points by any affine map (weights and parameters unchanged).
// Released with Free().
class ORMO_KERNEL_API CNurbsCurve3d : public CCurve3d {
 public:
  // An empty (degenerate) curve.
  CNurbsCurve3d();
  // n control points at the origin, weight 1; uniform clamped knots on [0, 1].
  CNurbsCurve3d(int degree, int n);
  CNurbsCurve3d(int degree, const std::vector<NurbsCtrlPt3d>& points,
                const std::vector<double>& knots);
  CNurbsCurve3d(const CNurbsCurve3d&) = default;

  int Type() const override { return kCurve3dNurbs; }
  CNurbsCurve3d* Clone() const override;
  bool IsDegenerate() const override { return !m_valid; }

  // Record
  int Degree() const { return m_degree; }
  int CtrlPtCount() const { return static_cast<int>(m_points.size()); }
  const std::vector<double>& Knots() const { return m_knots; }
  double GetKnot(int i) const { return m_knots[i]; }
  const std::vector<NurbsCtrlPt3d>& CtrlPts() const { return m_points; }
  NurbsCtrlPt3d GetCtrlPt(int i) const { return m_points[i]; }
  // True when some weight differs from the first.
  bool IsRational() const;
  // Replaces the whole record; false (curve unchanged) when it is not valid.
  bool SetRecord(int degree, const std::vector<NurbsCtrlPt3d>& points,
                 const std::vector<double>& knots);
  // Edits one entry; false for an index out of range. The curve is valid again once the
  // record is.
  bool SetCtrlPt(int i, const NurbsCtrlPt3d& p);
  bool SetKnot(int i, double value);
  // n control points (kept where they exist, new ones at the origin with weight 1) and the
  // uniform clamped knots over the current range; false for n <= degree.
  bool SetCtrlPtCount(int n);
  // Linear reparameterisation onto [a, b] (a < b).
  bool ResetKnots(double a, double b);
  // Raises the degree by one; same curve and parameters.
  bool DegreeElevationSelf();
  // A new curve continuing this one by length (mm, along the continued curve) beyond its end
  // (atEnd) or before its start: the piece [EndT, EndT + d] or [StartT - d, StartT], running
  // the same way as this curve, so that it joins this one tangent-continuously. Null for a
  // degenerate curve, a length that is not positive, or an unknown type.
  CNurbsCurve3d* GenExtension(double length, bool atEnd, int type = kExtendNatural) const;
  // Appends other at this curve's end: both at a common degree, other reparameterised to start
  // at this curve's end with its start speed matched to this end speed, its first point moved
  // onto this last one. Tangent-continuous (G1) when the two tangents agree; false, and nothing
  // changed, when the end and other's start are farther apart than tol.
  bool MergeCurve_G1(const CNurbsCurve3d* other, double tol);

  // The same record in the plane: (x, y) of each control point; new curve.
  CNurbsCurve2d* ToPlanar() const;
  // The planar record placed on the plane (O, X, Y); new curve, null when degenerate.
  static CNurbsCurve3d* FromPlanar(const CNurbsCurve2d& curve, const CVec3<double>& origin,
                                   const CVec3<double>& xAxis, const CVec3<double>& yAxis);

  CVec3<double> GetPoint(double t) const override;
  CVec3<double> GetFirstDer(double t) const override;
  CVec3<double> GetSecondDer(double t) const override;
  double Length(double t0, double t1) const override;
  using CCurve3d::Length;

  double GetNearestT(const CVec3<double>& p, double tol) const override;

  void SetRange(const CInterval<double>& range) override;
  using CCurve3d::SetRange;
  void Reverse() override;
  // By extrapolation of the end piece, the added arc length equal to length; a negative
  // length shortens. An extension the record cannot carry (a weight of the continued piece
  // that is not positive; control points so far out that the curve would lose its accuracy,
  // as with lengths of 1e100) stops short: the curve grows as far as it can towards length.
  void Extend(double length, bool atEnd) override;
  void Translate(const CVec3<double>& v) override;
  bool Transform(const CMatrix4<double>& m) override;

  // The box of the control points (the curve lies in their hull).
  CBox3<double> Box() const override;
  CNurbsCurve3d* NurbsCurve() const override { return m_valid ? Clone() : nullptr; }
  CCurve2d* ProjectAffine(const CurveProjection& map, bool exact) const override;

 private:
  // Parameter values of the distinct knots inside (t0, t1), with t0 and t1 around them.
  std::vector<double> Breaks(double t0, double t1) const;
  // Evaluates up to nders (<= 2) derivatives; false where the weight is not positive.
  bool Eval(double t, int nders, CVec3<double>* out) const;
  void Revalidate();

  int m_degree = 0;
  std::vector<double> m_knots;
  std::vector<NurbsCtrlPt3d> m_points;
  bool m_valid = false;
};

}  // namespace ormo
