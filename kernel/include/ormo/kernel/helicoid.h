#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo {

// A helicoidal sweep, type 205 (kSurfaceHelicoid): a planar profile q carried along a spiral.
//
// The point at (u, v) is O + (r(v) + q(u).x) (cos(phi) X + sin(phi) Y) + (rise v + q(u).y) Z
// with phi = s v / r0 and r(v) = r0 + growth v, in the frame (O, X, Y, Z): u runs across the
// profile (its own parameter and range), v along the spiral (the plan arc length at r0, as for
// CSpiralLine). The profile's first coordinate is radial (outwards), its second along Z.
// The u range is the profile's (edit it on GetProfile()); the v range is the surface's.
// Flip reverses the profile (u -> -u). GetNearestUV searches the parameter box turn by turn, so
// that sheets of successive turns lying close together are told apart. ExtendSurface
// lengthens u with the profile's Extend and v by the length. r0 not positive makes the
// surface degenerate. See CSweptSurface for ownership and Transform.
class ORMO_KERNEL_API CHelicoid : public CSweptSurface {
 public:
  CHelicoid();
  CHelicoid(const CCoord3<double>& frame, double radius, const CInterval<double>& rangeV, int sign,
            double rise, const CCurve2d* profile);
  CHelicoid(const CCoord3<double>& frame, double radius, const CInterval<double>& rangeV, int sign,
            double rise, double growth, const CCurve2d* profile);
  CHelicoid(const CHelicoid&) = default;

  int Type() const override { return kSurfaceHelicoid; }
  CHelicoid* Clone() const override;
  bool IsDegenerate() const override;

  // The profile (same object as GetDirectrix()).
  CCurve2d* GetProfile() const { return m_directrix; }
  double Radius() const { return m_radius; }
  int ClockSign() const { return m_sign; }
  double Rise() const { return m_rise; }
  double RadiusCoef() const { return m_growth; }

  CVec3<double> GetPoint(double u, double v) const override;
  CVec3<double> GetDerU(double u, double v) const override;
  CVec3<double> GetDerV(double u, double v) const override;
  using CSurface::GetPoint;

  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;
  using CSurface::GetNearestUV;

  void Flip() override { m_directrix->Reverse(); }

 protected:
  void ScaleLengths(double k) override;

 private:
  double m_radius = 1;
  int m_sign = 1;
  double m_rise = 0;
  double m_growth = 0;
};

}  // namespace ormo
