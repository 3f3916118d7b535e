#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// An elliptical arc in the plane (type 4).
//
// The point at t is c + a·cos φ·u + b·sin φ·u⊥ with φ = s·t/a: u is the unit first axis, u⊥ it
// turned +90°, a the semi-axis along u, b the other one, s the orientation (+1
// counter-clockwise, -1 clockwise; a constructor's "any other value than 1" is -1). So the
// parameter is the ellipse (eccentric) angle times a, and Radius() is a. The derivative's
// length lies between min(a, b)/a and max(a, b)/a (1 on a circle).
// Reverse flips s and keeps c, u, a and b, mapping [t0, t1] to [-t1, -t0]. GetNearestT searches
// the range extended by its own length on each side (at most one turn about its middle). Transform
// accepts similarities only (parameters scale with lengths; a reflection flips s). Offset returns
// false. Non-positive or non-finite axes, or a zero first axis, make the ellipse degenerate.
class ORMO_KERNEL_API CEllipse2d : public CCurve2d {
 public:
  // The unit circle, counter-clockwise over [0, 2π].
  CEllipse2d();
  // Angles in radians, from startAngle to endAngle in the sense given; the sweep is brought
  // into (0, 2π] as for arcs ((0, 2π) is the full ellipse). The range is [a·startAngle,
  // a·startAngle + a·sweep] counter-clockwise, [-a·startAngle, -a·startAngle + a·sweep]
  // clockwise.
  CEllipse2d(const CVec2<double>& centre, const CVec2<double>& xAxis, double a, double b,
             double startAngle, double endAngle, int sense);
  // Range given directly (ellipse angle times a).
  CEllipse2d(const CVec2<double>& centre, const CVec2<double>& xAxis, double a, double b,
             const CInterval<double>& range, int sense);

  int Type() const override { return kCurve2dEllipse; }
  CCurve2d* Clone() const override { return new CEllipse2d(*this); }
  bool IsDegenerate() const override;

  // Record
  CVec2<double> CenterPt() const { return m_center; }
  void SetCenterPt(const CVec2<double>& c) { m_center = c; }
  CVec2<double> XAxis() const { return m_axis; }
  double MajorRadius() const { return m_a; }
  double MinorRadius() const { return m_b; }
  // The semi-axis a along the first axis.
  double Radius() const { return m_a; }
  // +1 counter-clockwise, -1 clockwise.
  int Orientation() const { return m_sense; }
  int ClockSign() const { return m_sense; }
  // The ellipse angle φ at t: s·t/a.
  double GetAngle(double t) const;

  // Evaluation
  CVec2<double> GetPoint(double t) const override;
  CVec2<double> GetFirstDer(double t) const override;
  CVec2<double> GetSecondDer(double t) const override;
  bool IsClosed() const override;

  double GetNearestT(const CVec2<double>& p, double tol) const override;

  // Editing
  void Reverse() override;
  // Along the ellipse, at most to the full turn; negative lengths shorten.
  void Extend(double length, bool atEnd) override;
  // The full ellipse keeping the start.
  void DoubleExtend() override;
  void Move(const CVec2<double>& v) override { m_center += v; }
  bool Transform(const CMatrix3<double>& m) override;

  CBox2<double> Box(const CInterval<double>& range) const override;
  using CCurve2d::Box;
  // The rational quadratic of the arc of radius a with the same range, mapped onto the ellipse:
  // exact, knots in this ellipse's parameter.
  CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const override;
  using CCurve2d::NurbsCurve;

 private:
  CVec2<double> m_center;
  CVec2<double> m_axis{1, 0};
  double m_a = 1;
  double m_b = 1;
  int m_sense = 1;
};

}  // namespace ormo
