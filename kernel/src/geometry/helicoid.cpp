#include "ormo/kernel/helicoid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/line2d.h"

namespace ormo {

CHelicoid::CHelicoid() : CSweptSurface(CCoord3<double>(), true, {0, kTwoPi}, nullptr) {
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
  if (IsDegenerate() || !IsFinite(p)) return false;
  CInterval<double> ur = GetRangeU(), vr = GetRangeV();
  CBox2<double> whole({ur.low, vr.low}, {ur.high, vr.high});
  // The sheets of successive turns may lie closer together than a grid over the whole range
  // can tell apart. So the v range is cut into windows of one turn, each centred where the
  // section passes the point's angle about the axis, and each window is searched on its own.
  double turn = kTwoPi * m_radius;
  double span = vr.high - vr.low;
  if (!(span > 0) || !std::isfinite(span) || !(span > turn))
    return geom::NearestUV(*this, p, u, v, whole, 32);
  CVec3<double> d = p - m_frame.origin;
  double centre = m_sign * m_radius * std::atan2(d * m_frame.Y, d * m_frame.X);
  double kLow = std::floor((vr.low - centre) / turn), kHigh = std::ceil((vr.high - centre) / turn);
  constexpr double kMaxWindows = 64;
  if (kHigh - kLow > kMaxWindows) {
    // Very many turns: the windows about the turn at the point's height (or the range's middle
    // when the sheets do not rise).
    double at = m_rise != 0 ? (d * m_frame.Z) / m_rise : vr.Middle();
    double k = std::round((std::clamp(at, vr.low, vr.high) - centre) / turn);
    kLow = std::max(kLow, k - kMaxWindows / 2);
    kHigh = std::min(kHigh, kLow + kMaxWindows);
  }
  double best = std::numeric_limits<double>::infinity();
  for (double k = kLow; k <= kHigh; ++k) {
    double v0 = std::max(vr.low, centre + (k - 0.5) * turn);
    double v1 = std::min(vr.high, centre + (k + 0.5) * turn);
    if (!(v1 > v0)) continue;
    double uu = 0, vv = 0;
    if (!geom::NearestUV(*this, p, uu, vv, CBox2<double>({ur.low, v0}, {ur.high, v1}), 16))
      continue;
    double dist = (GetPoint(uu, vv) - p).SquareLength();
    if (dist < best) {
      best = dist;
      u = uu;
      v = vv;
    }
  }
  if (!std::isfinite(best)) return false;
  // A foot on a window's edge is refined across it.
  geom::RefineUV(*this, p, u, v, whole, turn / 4, turn / 4);
  return true;
}

void CHelicoid::ScaleLengths(double k) { m_radius *= k; }

}  // namespace ormo
