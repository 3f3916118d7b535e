#include "ormo/kernel/helicoid.h"

#include <cmath>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/line2d.h"

namespace ormo {

CHelicoid::CHelicoid() : CSweptSurface(CCoord3<double>(), true, {0, geom::kTwoPi}, nullptr) {
  CLine2d across(CVec2<double>(0, 0), CVec2<double>(1, 0));
  SetDirectrix(&across);
}

CHelicoid::CHelicoid(const CCoord3<double>& frame, double radius, const CInterval<double>& rangeV,
                     int sign, double rise, const CCurve2d* profile)
    : CHelicoid(frame, radius, rangeV, sign, rise, 0.0, profile) {}

CHelicoid::CHelicoid(const CCoord3<double>& frame, double radius, const CInterval<double>& rangeV,
                     int sign, double rise, double growth, const CCurve2d* profile)
    : CSweptSurface(frame, true, rangeV, profile),
      m_radius(radius),
      m_sign(sign < 0 ? -1 : 1),
      m_rise(rise),
      m_growth(growth) {}

CHelicoid* CHelicoid::Clone() const { return new CHelicoid(*this); }

bool CHelicoid::IsDegenerate() const {
  return CSweptSurface::IsDegenerate() || !(m_radius > 0 && std::isfinite(m_radius)) ||
         !std::isfinite(m_rise) || !std::isfinite(m_growth);
}

CVec3<double> CHelicoid::GetPoint(double u, double v) const {
  double phi = m_radius > 0 ? m_sign * v / m_radius : 0.0;
  CVec2<double> q = m_directrix->GetPoint(u);
  double r = m_radius + m_growth * v + q.x;
  return Place(r * std::cos(phi), r * std::sin(phi), m_rise * v + q.y);
}

CVec3<double> CHelicoid::GetDerU(double u, double v) const {
  double phi = m_radius > 0 ? m_sign * v / m_radius : 0.0;
  CVec2<double> q1 = m_directrix->GetFirstDer(u);
  return Lift(q1.x * std::cos(phi), q1.x * std::sin(phi), q1.y);
}

CVec3<double> CHelicoid::GetDerV(double u, double v) const {
  if (!(m_radius > 0)) return Lift(m_growth, 0, m_rise);
  double w = m_sign / m_radius, phi = w * v;
  double r = m_radius + m_growth * v + m_directrix->GetPoint(u).x;
  double c = std::cos(phi), s = std::sin(phi);
  return Lift(m_growth * c - r * w * s, m_growth * s + r * w * c, m_rise);
}

bool CHelicoid::GetNearestUV(const CVec3<double>& p, double& u, double& v, double) const {
  if (IsDegenerate()) return false;
  CInterval<double> ur = GetRangeU(), vr = GetRangeV();
  return geom::NearestUV(*this, p, u, v, CBox2<double>({ur.low, vr.low}, {ur.high, vr.high}), 32);
}

void CHelicoid::ScaleLengths(double k) { m_radius *= k; }

}  // namespace ormo
