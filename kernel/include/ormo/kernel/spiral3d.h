#pragma once

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// A spiral in space, type 104 (kCurve3dSpiral): a helix whose radius may grow linearly.
//
// The point at t is O + r(t) (cos(phi) X + sin(phi) Y) + rise t Z with r(t) = r0 + rate t and
// phi = s t / r0, in the frame (O, X, Y, Z). So the parameter is the plan arc length at the
// start radius r0: the range [0, r0 theta] covers the angle theta, and at t = 0 the spiral is
// on the frame's X axis at radius r0. With rate 0 it is a helix on the vertical cylinder of
// radius r0, of length 2 pi r0 sqrt(1 + rise^2) per turn. Length() is the true 3-D length (in
// closed form). The derivative is the true one; StartVt and EndVt are unit.
// Reverse maps [a, b] to [-b, -a] by negating s, rise and rate (the point at -t is the old
// point at t). Transform accepts similarities (parameters scale with lengths); other maps
// return false unchanged. GetNearestT searches the range extended by its own length.
// r0 not positive and finite makes the spiral degenerate. Released with Free().
class ORMO_KERNEL_API CSpiralLine : public CCurve3d {
 public:
  // The spiral record: frame; start radius; start and end parameter; direction (+1
  // counter-clockwise about Z, -1 clockwise); rise per unit parameter; radius growth per unit
  // parameter.
  struct SpiralLineStru {
    CCoord3<double> frame;
    double radius = 1;
    double startT = 0;
    double endT = 0;
    int sign = 1;
    double rise = 0;
    double radiusRate = 0;
  };

  CSpiralLine();
  CSpiralLine(const CCoord3<double>& frame, double radius, const CInterval<double>& range, int sign,
              double rise, double radiusRate);
  explicit CSpiralLine(const SpiralLineStru& s);
  CSpiralLine(const CSpiralLine&) = default;

  int Type() const override { return kCurve3dSpiral; }
  CSpiralLine* Clone() const override;
  bool IsDegenerate() const override;

  const CCoord3<double>& GetCoordinate() const { return m_frame; }
  double Radius() const { return m_radius; }
  int ClockSign() const { return m_sign; }
  double Rise() const { return m_rise; }
  double RadiusCoef() const { return m_rate; }
  SpiralLineStru GetSpiralLineStru() const;
  // The radius r0 + rate t at t.
  double RadiusAt(double t) const { return m_radius + m_rate * t; }

  CVec3<double> GetPoint(double t) const override;
  CVec3<double> GetFirstDer(double t) const override;
  CVec3<double> GetSecondDer(double t) const override;

  double Length() const override { return Length(StartT(), EndT()); }
  double Length(double t0, double t1) const override;
  bool IsLine() const override { return false; }
  double GetNearestT(const CVec3<double>& p, double tol) const override;

  void Reverse() override;
  void Extend(double length, bool atEnd) override;
  void Translate(const CVec3<double>& v) override { m_frame.origin += v; }
  bool Transform(const CMatrix4<double>& m) override;

  // A cubic B-spline fitted within 1e-9 of the spiral's size, same range.
  CNurbsCurve3d* NurbsCurve() const override;

 private:
  CCoord3<double> m_frame;
  double m_radius = 1;
  int m_sign = 1;
  double m_rise = 0;
  double m_rate = 0;
};

}  // namespace ormo
