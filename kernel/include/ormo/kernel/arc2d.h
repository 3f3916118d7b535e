#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// A circular arc in the plane (type 2).
//
// The point at t is c + r·(cos φ, sin φ) with φ = φref + s·t/r: s is ClockSign (+1
// counter-clockwise, -1 clockwise) and φref a reference angle (0 unless a Transform rotated
// the arc). So the parameter is an arc length (mm), the derivative has length 1, and the range
// [r·θ0, r·θ1] of a counter-clockwise arc covers the angles θ0 … θ1; a full circle spans 2π·r.
// The sweep angle is (EndT - StartT)/r.
//
// Reverse flips s and keeps c, r and φref, mapping [a, b] to [-b, -a]. GetNearestT projects onto
// the full circle and answers the parameter nearest to the range's middle (within π·r of it); a
// point at the centre gives StartT. The curvature is s/r. IsClosed is a span of at least
// (2π - g_AngleEpsilon)·r. Extend stops at the full circle. Transform accepts similarities only;
// a reflection flips s. A radius that is not positive and finite makes the arc degenerate.
class ORMO_KERNEL_API CArc2d : public CCurve2d {
 public:
  // The record of an arc: centre, radius (mm), parameter range in arc length, sense ±1, and
  // the reference angle φref (radians; 0 unless a transform rotated the arc), so that a record
  // read from an arc builds the same arc again.
  struct Arc2dStru {
    CVec2<double> centre;
    double radius = 0;
    CInterval<double> range;
    int sense = 1;
    double refAngle = 0;
  };

  // The unit circle about the origin, counter-clockwise over [0, 2π].
  CArc2d();
  // Range in arc length; sign +1 counter-clockwise, -1 clockwise (any negative value is -1);
  // refAngle is φref (radians).
  CArc2d(const CVec2<double>& centre, double radius, const CInterval<double>& range, int sign,
         double refAngle = 0);
  explicit CArc2d(const Arc2dStru& s);
  // The angle form: from startAngle to endAngle (radians) turning in the sense of sign; the
  // sweep is brought into (0, 2π] (equal angles, or (0, 2π), give the full circle). The range is
  // [r·startAngle, r·startAngle + r·sweep] counter-clockwise, [-r·startAngle, -r·startAngle +
  // r·sweep] clockwise.
  CArc2d(const CVec2<double>& centre, double radius, double startAngle, double endAngle,
         int sign = 1);
  // About the centre from startPt to endPt in the sense of sign; the radius is that of startPt,
  // the sweep in (0, 2π] (equal points give the full circle).
  CArc2d(const CVec2<double>& centre, const CVec2<double>& startPt, const CVec2<double>& endPt,
         int sign);
  // The three-point arc from start through mid to end; collinear points give a degenerate arc
  // (radius 0).
  CArc2d(const CVec2<double>& start, const CVec2<double>& end, const CVec2<double>& mid);

  int Type() const override { return kCurve2dArc; }
  CCurve2d* Clone() const override { return new CArc2d(*this); }
  bool IsDegenerate() const override;

  // Circle
  CVec2<double> CenterPt() const { return m_center; }
  // Re-centres; angles and parameters unchanged.
  void SetCenterPt(const CVec2<double>& c) { m_center = c; }
  double Radius() const { return m_radius; }
  // Same centre and angular range: the parameter range scales by r/Radius().
  void SetRadius(double r);
  // +1 counter-clockwise, -1 clockwise.
  int ClockSign() const { return m_sign; }
  // The reference angle φref (radians).
  double RefAngle() const { return m_refAngle; }
  Arc2dStru GetArc2dStru() const;

  // The angle φ of the point at t, unwrapped: φref + s·t/r.
  double GetAngle(double t) const;
  double StartAngle() const { return GetAngle(StartT()); }
  double EndAngle() const { return GetAngle(EndT()); }
  // The sweep angle (EndT - StartT)/r.
  double RotateAngle() const;

  // Evaluation
  CVec2<double> GetPoint(double t) const override;
  CVec2<double> GetFirstDer(double t) const override;
  CVec2<double> GetSecondDer(double t) const override;
  CVec2<double> StartVt() const override { return GetFirstDer(StartT()); }
  CVec2<double> EndVt() const override { return GetFirstDer(EndT()); }
  double GetCurvature(double t) const override;

  double Length() const override { return m_range.high - m_range.low; }
  double Length(double t0, double t1) const override { return t1 > t0 ? t1 - t0 : t0 - t1; }
  double ApprLength() const override { return Length(); }
  bool IsClosed() const override;
  bool IsLine() const override;

  double GetNearestT(const CVec2<double>& p, double tol) const override;
  // False for a point at the centre (within 1e-12 relative to the radius).
  bool GetPerpPt(const CVec2<double>& p, CVec2<double>& foot, double tol) const override;

  // Editing
  void Reverse() override;
  // Negative lengths shorten (not below zero length).
  void Extend(double length, bool atEnd) override;
  // Completed to the full circle keeping the start (extended past the end).
  void Extend();
  // Completed to the full circle keeping the end (extended before the start).
  void ReverseExtend();
  // The full circle keeping the start.
  void DoubleExtend() override { Extend(); }
  // Moves the end along the circle to the angle of p, reached going forward from the start:
  // the sweep becomes the angle from the start to p in the arc's sense, in (0, 2π] (a point at
  // the start's angle gives the full circle). Nothing for a point at the centre.
  void ExtendToPoint(const CVec2<double>& p);
  void Move(const CVec2<double>& v) override { m_center += v; }
  bool Transform(const CMatrix3<double>& m) override;
  // The radius becomes r - s·d with the angles kept; false when that is not positive.
  bool Offset(double d) override;

  CBox2<double> Box(const CInterval<double>& range) const override;
  using CCurve2d::Box;
  // Rational quadratic, one span per quarter turn or less; knots at the span ends in arc length.
  CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const override;
  using CCurve2d::NurbsCurve;
  // Axis along the tangent at the middle, half-angle half the sweep (at most π).
  CurveCone CalcCone(bool cheap) const override;

 private:
  void SetFromAngles(double startAngle, double sweep);

  CVec2<double> m_center;
  double m_radius = 1;
  int m_sign = 1;
  double m_refAngle = 0;
};

}  // namespace ormo
