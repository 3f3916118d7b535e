#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo {

// A surface of revolution about an axis, type 204 (kSurfaceTorus): a meridian curve d turned
// about the Z axis of the frame (C, X, Y, Z).
//
// The point at (u, v) is C + (a - d(v).x) (cos(phi) X + sin(phi) Y) + d(v).y Z with
// phi = s u / a: u is the angle times a (mm along the circle of radius a), v the meridian
// curve's own parameter. The meridian's first coordinate points towards the axis from the
// circle of radius a (a point with d.x = 0 lies at distance a from the axis), its second along
// Z. So a quarter-circle meridian CArc2d((R, 0), R, pi, 3 pi / 2, 1) with a > R is the
// quarter of a torus tube of radius R about a circle of radius a - R.
// The v range is the meridian's range (edit it on GetDirectrix()); the u range is the
// surface's. IsClosedU is a u span of at least (2 pi - g_AngleEpsilon) a.
// Flip negates u (s and the u range), keeping the point set. GetNearestUV works in the point's
// meridian plane: u is its angle (nearest the range's middle), v the meridian's GetNearestT.
// ExtendSurface lengthens u up to the full turn (when both u sides are extended by more than
// the rest of the turn, each gets half of it) and v with the meridian's Extend.
// See CSweptSurface for ownership and Transform.
class ORMO_KERNEL_API CTorus : public CSweptSurface {
 public:
  // The record: centre; axes X, Y, Z; radius a (mm); sense s (+1 turns counter-clockwise about
  // Z); the u range (the angular range times a).
  struct TorusStru {
    CVec3<double> center{0, 0, 0};
    CVec3<double> X{1, 0, 0};
    CVec3<double> Y{0, 1, 0};
    CVec3<double> Z{0, 0, 1};
    double radius = 1;
    int sense = 1;
    CInterval<double> rangeU;
  };

  CTorus();
  CTorus(const TorusStru& s, const CCurve2d* meridian);
  CTorus(const CTorus&) = default;

  int Type() const override { return kSurfaceTorus; }
  CTorus* Clone() const override;
  bool IsDegenerate() const override;
  TorusStru GetTorusStru() const;
  double Radius() const { return m_radius; }
  int ClockSign() const { return m_sense; }
  // The angle of the meridian plane at u.
  double GetAngle(double u) const { return m_radius > 0 ? m_sense * u / m_radius : 0.0; }

  bool IsClosedU() const override;

  CVec3<double> GetPoint(double u, double v) const override;
  CVec3<double> GetDerU(double u, double v) const override;
  CVec3<double> GetDerV(double u, double v) const override;
  using CSurface::GetPoint;

  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;
  using CSurface::GetNearestUV;

  void Flip() override;

 protected:
  void ScaleLengths(double k) override;
  // u does not grow past one turn; the original u range stays inside.
  void LimitExtension(CSweptSurface& copy, int option) const override;

 private:
  double m_radius = 1;
  int m_sense = 1;
};

}  // namespace ormo
