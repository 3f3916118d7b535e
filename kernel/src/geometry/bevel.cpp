#include "ormo/kernel/bevel.h"

#include <algorithm>
#include <cmath>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/arc2d.h"

namespace ormo {

namespace {

// The unit left normal of a planar curve at u (zero where the derivative vanishes).
CVec2<double> LeftNormal(const CCurve2d& c, double u) {
  return geom::UnitOrZero(c.GetFirstDer(u).Perp());
}

}  // namespace

CBevel::CBevel() : CSweptSurface(CCoord3<double>(), true, {0, 1}, nullptr) {
  CArc2d unit;
  SetDirectrix(&unit);
}

CBevel::CBevel(const CCoord3<double>& frame, double h, const CInterval<double>& rangeV,
               const CCurve2d* base)
    : CSweptSurface(frame, true, rangeV, base), m_height(h) {}

CBevel::CBevel(const BevelStru& s, const CCurve2d* base)
    : CBevel(s.frame, s.height, s.rangeV, base) {}

CBevel::CBevel(const CCoord3<double>& frame, SlopeAngle angle, const CInterval<double>& rangeV,
               const CCurve2d* base)
    : CSweptSurface(frame, true, rangeV, base),
      m_byAngle(true),
      m_height(0),
      m_angle(angle.angle) {}

CBevel* CBevel::Clone() const { return new CBevel(*this); }

bool CBevel::IsDegenerate() const {
  if (CSweptSurface::IsDegenerate()) return true;
  if (m_byAngle) return !(std::fabs(m_angle) < kPi / 2);
  return !(m_height != 0 && std::isfinite(m_height));
}

CBevel::BevelStru CBevel::GetBevelStru() const {
  return BevelStru{m_frame, GetHeight(), GetRangeV()};
}

bool CBevel::IsCircular(double& radius, double& apexHeight) const {
  if (m_directrix->Type() != kCurve2dArc || IsDegenerate()) return false;
  const auto* arc = static_cast<const CArc2d*>(m_directrix);
  radius = arc->Radius();
  if (!(arc->CenterPt().Length() <= 1e-9 * radius)) return false;
  if (!m_byAngle) {
    apexHeight = m_height;
    return true;
  }
  // The left normal of a counter-clockwise arc points at the centre: the radius R - v tan(a)
  // reaches zero at R / tan(a); clockwise arcs lean the other way.
  double t = std::tan(m_angle);
  if (t == 0) return false;
  apexHeight = arc->ClockSign() * radius / t;
  return std::isfinite(apexHeight);
}

double CBevel::GetHeight() const {
  if (!m_byAngle) return m_height;
  double r, h;
  return IsCircular(r, h) ? h : 0.0;
}

void CBevel::SetHeight(double h) {
  m_byAngle = false;
  m_angle = 0;
  m_height = h;
}

double CBevel::Shrink(double v) const {
  if (!(m_height != 0 && std::isfinite(m_height))) return 1.0;
  return 1 - v / m_height;
}

CVec3<double> CBevel::GetPoint(double u, double v) const {
  CVec2<double> d = m_directrix->GetPoint(u);
  if (m_byAngle) {
    CVec2<double> n = LeftNormal(*m_directrix, u) * (v * std::tan(m_angle));
    return Place(d.x + n.x, d.y + n.y, v);
  }
  double f = Shrink(v);
  return Place(f * d.x, f * d.y, v);
}

CVec3<double> CBevel::GetDerU(double u, double v) const {
  CVec2<double> d1 = m_directrix->GetFirstDer(u);
  // The left normal turns with the curve: nL' = -kappa d', kappa the signed curvature.
  double f = m_byAngle ? 1 - v * std::tan(m_angle) * m_directrix->GetCurvature(u) : Shrink(v);
  return Lift(f * d1.x, f * d1.y, 0);
}

CVec3<double> CBevel::GetDerV(double u, double) const {
  if (m_byAngle) {
    CVec2<double> n = LeftNormal(*m_directrix, u) * std::tan(m_angle);
    return Lift(n.x, n.y, 1);
  }
  if (!(m_height != 0 && std::isfinite(m_height))) return m_frame.Z;
  CVec2<double> d = m_directrix->GetPoint(u);
  return Lift(-d.x / m_height, -d.y / m_height, 1);
}

bool CBevel::GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const {
  if (IsDegenerate()) return false;
  if (!IsFinite(p)) return false;
  CVec3<double> q = Local(p);
  double radius, h;
  if (IsCircular(radius, h)) {
    // In the meridian plane of p the cone is the line r = R - k v (k = R / h), continued
    // through the apex to the opposite side; the nearer of the two half-lines wins.
    double k = radius / h, rho = std::hypot(q.x, q.y);
    double v1 = (q.z - k * (rho - radius)) / (1 + k * k);
    double v2 = (q.z + k * (rho + radius)) / (1 + k * k);
    double e1 = std::hypot(rho - (radius - k * v1), q.z - v1);
    double e2 = std::hypot(rho + (radius - k * v2), q.z - v2);
    bool near = e1 <= e2;
    CVec2<double> plan = near ? CVec2<double>(q.x, q.y) : CVec2<double>(-q.x, -q.y);
    u = m_directrix->GetNearestT(plan, tol);
    v = near ? v1 : v2;
    return true;
  }
  // Start at the point's height above the base curve's nearest point, then refine on the
  // unbounded carrier (u within a span of the range on each side).
  CInterval<double> ur = GetRangeU();
  double span = std::max(ur.Length(), 1.0);
  u = m_directrix->GetNearestT({q.x, q.y}, tol);
  v = q.z;
  CBox2<double> box({ur.low - span, -1e100}, {ur.high + span, 1e100});
  double reach = std::max((p - GetPoint(u, v)).Length(), 1.0);
  geom::RefineUV(*this, p, u, v, box, span / 8, reach);
  return true;
}

CBox3<double> CBevel::Box() const {
  // Linear in v for every u: the surface lies in the hull of its sections at both heights.
  CBox2<double> b = m_directrix->Box();
  double v0 = StartV(), v1 = EndV();
  if (m_byAngle) {
    double t = std::fabs(std::tan(m_angle));
    CBox2<double> b0 = b, b1 = b;
    b0.Enlarge(std::fabs(v0) * t);
    b1.Enlarge(std::fabs(v1) * t);
    return geom::SectionsBox(*this, b0, 1, v0, b1, 1, v1);
  }
  return geom::SectionsBox(*this, b, Shrink(v0), v0, b, Shrink(v1), v1);
}

void CBevel::Flip() {
  m_directrix->Reverse();
  // The reversed curve's left normal is the old right normal.
  if (m_byAngle) m_angle = -m_angle;
}

bool CBevel::ApexHeight(double& apex) const {
  if (!m_byAngle) {
    apex = m_height;
    return m_height != 0 && std::isfinite(m_height);
  }
  // The angle form over an arc is a cone about the arc's axis: its radius R - s v tan(a)
  // reaches zero at s R / tan(a).
  if (m_directrix->Type() != kCurve2dArc) return false;
  const auto* arc = static_cast<const CArc2d*>(m_directrix);
  double t = std::tan(m_angle);
  if (t == 0) return false;
  apex = arc->ClockSign() * arc->Radius() / t;
  return std::isfinite(apex);
}

void CBevel::LimitExtension(CSweptSurface& copy, int) const {
  // The apex stops the growth of v: the surface is not extended through it.
  double apex = 0;
  if (!ApexHeight(apex)) return;
  CInterval<double> v = GetRangeV(), w = copy.GetRangeV();
  if (apex >= v.high) w.high = std::min(w.high, apex);
  if (apex <= v.low) w.low = std::max(w.low, apex);
  copy.SetRangeV(w);
}

CSurface* CBevel::Offset(double d) const {
  if (!std::isfinite(d) || IsDegenerate()) return nullptr;
  // Meridian section: the surface leans by tan(a) over each point of the base curve, its unit
  // normal is (t Z - nL) / sqrt(1 + t^2); moving it by d and back down to v = 0 moves the base
  // curve by -d sqrt(1 + t^2) along nL. The angle form keeps its angle; a circular apex-form
  // cone keeps the ratio R / h.
  double radius = 0, h = 0;
  double t;
  if (m_byAngle) {
    t = std::tan(m_angle);
  } else {
    if (!IsCircular(radius, h)) return nullptr;
    t = static_cast<const CArc2d*>(m_directrix)->ClockSign() * radius / h;
  }
  CBevel* copy = Clone();
  if (!copy->m_directrix->Offset(-d * std::sqrt(1 + t * t))) {
    copy->Free();
    return nullptr;
  }
  if (!m_byAngle) {
    double r2 = static_cast<const CArc2d*>(copy->m_directrix)->Radius();
    copy->m_height = h * r2 / radius;
  }
  return copy;
}

void CBevel::ScaleLengths(double k) {
  if (!m_byAngle) m_height *= k;
}

}  // namespace ormo
