#pragma once

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/plane_curve3d.h"

namespace ormo {

// An elliptical arc in space, type 103 (kCurve3dEllipse).
//
// The point at t is C + a cos(phi) X + b sin(phi) Y with phi = s t / a: X and Y are the unit
// axes of the ellipse's plane (the constructor normalises X and makes Y orthogonal to it), a
// the semi-axis along X, b along Y, s the sense (+1 counter-clockwise about X x Y, -1
// clockwise). So the parameter is the eccentric angle times a, as for the planar ellipse:
// CEllipse3d(C, X, Y, a, b, 0, 2 pi, 1) is the full ellipse over [0, 2 pi a].
// The derivative is the true one (not unit); StartVt and EndVt are unit.
// Reverse flips s and maps [a, b] to [-b, -a]. GetNearestT searches the range extended by its
// own length on each side (a closed ellipse: the full turn about the range's middle); a point
// of the arc itself gets its parameter within the range.
// Transform accepts similarities (axes mapped, semi-axes and range scaled, s kept, so every
// point keeps its parameter); other maps return false unchanged.
// a or b not positive and finite, or parallel axes, make the ellipse degenerate.
// Released with Free().
class ORMO_KERNEL_API CEllipse3d : public CCurve3d {
 public:
  // The unit circle in the plane z = 0.
  CEllipse3d();
  // The angle form: from startAngle to endAngle (radians) in the sense of sign; the sweep is
  // brought into (0, 2 pi] (equal angles give the full ellipse). The range is [a startAngle,
  // a startAngle + a sweep] counter-clockwise, [-a startAngle, -a startAngle + a sweep]
  // clockwise.
  CEllipse3d(const CVec3<double>& centre, const CVec3<double>& xAxis, const CVec3<double>& yAxis,
             double a, double b, double startAngle, double endAngle, int sign = 1);
  // The range form: parameters t with phi = s t / a.
  CEllipse3d(const CVec3<double>& centre, const CVec3<double>& xAxis, const CVec3<double>& yAxis,
             double a, double b, const CInterval<double>& range, int sign);
  CEllipse3d(const CEllipse3d&) = default;

  int Type() const override { return kCurve3dEllipse; }
  CEllipse3d* Clone() const override;
  bool IsDegenerate() const override;

  const CVec3<double>& Center() const { return m_centre; }
  const CVec3<double>& XAxis() const { return m_x; }
  const CVec3<double>& YAxis() const { return m_y; }
  // The frame (C, X, Y, X x Y).
  CCoord3<double> GetCoordinate() const;
  double MajorRadius() const { return m_a; }
  double MinorRadius() const { return m_b; }
  int ClockSign() const { return m_sign; }
  // The eccentric angle phi = s t / a of the point at t.
  double GetAngle(double t) const;

  CVec3<double> GetPoint(double t) const override;
  CVec3<double> GetFirstDer(double t) const override;
  CVec3<double> GetSecondDer(double t) const override;

  // A span of at least (2 pi - g_AngleEpsilon) a.
  bool IsClosed() const override;
  bool IsLine() const override { return false; }
  double GetNearestT(const CVec3<double>& p, double tol) const override;

  void Reverse() override;
  // Along the ellipse, length in mm; stops at the full turn.
  void Extend(double length, bool atEnd) override;
  void Translate(const CVec3<double>& v) override { m_centre += v; }
  bool Transform(const CMatrix4<double>& m) override;

  CBox3<double> Box() const override;
  // Rational quadratic, exact point set; the points at the span knots keep their parameters.
  CNurbsCurve3d* NurbsCurve() const override;
  CCurve2d* ProjectAffine(const CurveProjection& map, bool exact) const override;
  // The same curve as a CPlaneCurve3d over a CEllipse2d centred at the origin of its frame.
  CPlaneCurve3d AsPlaneCurve() const;

 private:
  CVec3<double> m_centre{0, 0, 0};
  CVec3<double> m_x{1, 0, 0};
  CVec3<double> m_y{0, 1, 0};
  double m_a = 1;
  double m_b = 1;
  int m_sign = 1;
};

}  // namespace ormo
