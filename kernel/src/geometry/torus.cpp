/*
 * Sweeps a planar meridian around the frame's Z axis, with the meridian as v and the turning as u.
 * Since u is a length on the circle of the major radius, closing, nearest-point search and
 * extension all measure a full turn as kTwoPi * m_radius. The meridian's x is measured from that
 * circle towards the axis, a convention that the evaluators and GetNearestUV must share.
 */
#include "ormo/kernel/torus.h"

#include <algorithm>
#include <cmath>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

// A tube of radius 1 around a circle of radius 2; the u range of 2 * kTwoPi is one turn at that
// radius.
CTorus::CTorus()
    : CSweptSurface(CCoord3<double>(), false, CInterval<double>(0, 2 * kTwoPi), nullptr),
      m_radius(2) {
  CArc2d tube(CVec2<double>(0, 0), 1.0, 0.0, kTwoPi, 1);
  SetDirectrix(&tube);
}

CTorus::CTorus(const TorusStru& s, const CCurve2d* meridian)
    : CSweptSurface(CCoord3<double>(s.center, s.X, s.Y, s.Z), false, s.rangeU, meridian),
      m_radius(s.radius),
      m_sense(s.sense < 0 ? -1 : 1) {}

CTorus* CTorus::Clone() const { return new CTorus(*this); }

bool CTorus::IsDegenerate() const {
  return CSweptSurface::IsDegenerate() || !(m_radius > 0 && std::isfinite(m_radius));
}

CTorus::TorusStru CTorus::GetTorusStru() const {
  return TorusStru{m_frame.origin, m_frame.X, m_frame.Y, m_frame.Z, m_radius, m_sense, m_rangeU};
}

bool CTorus::IsClosedU() const {
  if (IsDegenerate()) return false;
  return m_rangeU.Length() >= (kTwoPi - EffectiveTolerance(g_AngleEpsilon, 0.0)) * m_radius;
}

CVec3<double> CTorus::GetPoint(double u, double v) const {
  double phi = GetAngle(u);
  CVec2<double> d = m_directrix->GetPoint(v);
  // With radius 2, a meridian x of 1 lies at distance 1 from the axis and -1 at distance 3.
  double r = m_radius - d.x;
  return Place(r * std::cos(phi), r * std::sin(phi), d.y);
}

CVec3<double> CTorus::GetDerU(double u, double v) const {
  double phi = GetAngle(u), w = m_radius > 0 ? m_sense / m_radius : 0.0;
  double r = m_radius - m_directrix->GetPoint(v).x;
  return Lift(-r * w * std::sin(phi), r * w * std::cos(phi), 0);
}

CVec3<double> CTorus::GetDerV(double u, double v) const {
  double phi = GetAngle(u);
  CVec2<double> d1 = m_directrix->GetFirstDer(v);
  return Lift(-d1.x * std::cos(phi), -d1.x * std::sin(phi), d1.y);
}

bool CTorus::GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const {
  if (!IsFinite(p) || IsDegenerate()) return false;
  CVec3<double> q = Local(p);
  // The angle of p, as the parameter nearest to the middle of the u range.
  double phi = std::atan2(q.y, q.x);
  double mid = m_rangeU.Middle(), full = kTwoPi * m_radius;
  u = m_sense * phi * m_radius;
  // Adds whole turns. For radius 1, u = pi / 2 and a middle of 3 pi, the quotient 1.25 rounds to 1
  // and u becomes 2.5 pi.
  u += full * std::round((mid - u) / full);
  double rho = std::hypot(q.x, q.y);
  v = m_directrix->GetNearestT({m_radius - rho, q.z}, tol);
  return true;
}

// Negating sense and range together keeps the points but reverses u, and with it the normal.
void CTorus::Flip() {
  m_sense = -m_sense;
  m_rangeU = CInterval<double>(-m_rangeU.high, -m_rangeU.low);
}

void CTorus::LimitExtension(CSweptSurface& copy, int option) const {
  double full = kTwoPi * m_radius;
  CInterval<double> u = copy.GetRangeU(), own = GetRangeU();
  if (IsClosedU() || u.Length() <= full) return;
  // The growth asked for on each side, within the rest of the turn: each side gets up to half
  // of it, and what one side does not take is left to the other. The own range stays inside.
  geom::ExtendSides sides(option);
  double room = std::max(full - own.Length(), 0.0);
  double low = sides.uStart ? own.low - u.low : 0, high = sides.uEnd ? u.high - own.high : 0;
  // For a room of 6 with 5 asked for below and 2 above, the low side first takes 3, the high side
  // 2, and the low side then rises to 4.
  double takeLow = std::min(low, room / 2), takeHigh = std::min(high, room - takeLow);
  takeLow = std::min(low, room - takeHigh);
  copy.SetRangeU(CInterval<double>(own.low - takeLow, own.high + takeHigh));
}

// Transform has already scaled the meridian and the u range, which leaves only the radius.
void CTorus::ScaleLengths(double k) { m_radius *= k; }

}  // namespace ormo
