/*
 * Handles a 3D line with the same arc-length parameter as its 2D counterpart: base point, unit
 * direction, range. Transforms and projections compute the stretch of the direction and multiply
 * the range by it, so that lengths stay readable from parameters.
 */
#include "ormo/kernel/line3d.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve3d_util.h"
#include "geometry/geom3d_util.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"

namespace ormo {

CLine3d::CLine3d() : CCurve3d(CInterval<double>(0, 0)) {}

// Coincident points, or points whose distance is not finite, keep the empty range [0, 0].
CLine3d::CLine3d(const CVec3<double>& p, const CVec3<double>& q)
    : CCurve3d(CInterval<double>(0, 0)), m_pos(p) {
  CVec3<double> d = q - p;
  double len = d.Length();
  if (len > 0 && std::isfinite(len)) {
    m_dir = d / len;
    m_range = CInterval<double>(0, len);
  }
}

CLine3d::CLine3d(const CVec3<double>& point, const CVec3<double>& direction,
                 const CInterval<double>& range)
    : CCurve3d(range), m_pos(point), m_dir(geom::UnitOrZero(direction)) {}

CLine3d* CLine3d::Clone() const { return new CLine3d(*this); }

bool CLine3d::IsDegenerate() const {
  // Stricter than CLine2d: a zero direction is degenerate here even over an empty range.
  return m_dir.SquareLength() == 0 || !IsFinite(m_pos) || geom::HasNaN(m_range);
}

void CLine3d::SetDir(const CVec3<double>& d) { m_dir = geom::UnitOrZero(d); }

double CLine3d::Length() const { return Length(m_range.low, m_range.high); }

double CLine3d::Length(double t0, double t1) const {
  return IsDegenerate() ? 0.0 : std::fabs(t1 - t0);
}

// The parameter is not clamped to the range. A degenerate line or a non-finite point gives the low
// end.
double CLine3d::GetNearestT(const CVec3<double>& p, double) const {
  if (IsDegenerate() || !IsFinite(p)) return m_range.low;
  return (p - m_pos) * m_dir;
}

void CLine3d::Reverse() {
  m_dir = -m_dir;
  m_range = CInterval<double>(-m_range.high, -m_range.low);
}

void CLine3d::Extend(double length, bool atEnd) {
  if (!std::isfinite(length)) return;
  if (atEnd)
    m_range.high += length;
  else
    m_range.low -= length;
}

bool CLine3d::Transform(const CMatrix4<double>& m) {
  if (!geom::IsAffine(m)) return false;
  CVec3<double> pos = m.TransformPoint(m_pos);
  CVec3<double> dir = m.TransformVector(m_dir);
  // Both images are checked before a member is written, so a refused map leaves the line as it
  // was.
  if (!IsFinite(pos) || !IsFinite(dir)) return false;
  double stretch = dir.Length();
  m_pos = pos;
  if (IsDegenerate()) return true;
  if (!(stretch > 1e-300)) {
    // The map collapses the line to its base point.
    m_dir = {0, 0, 0};
    // An empty range goes with the zero direction; the call succeeds, but the line is degenerate
    // from here on.
    m_range = CInterval<double>(m_range.low, m_range.low);
    return true;
  }
  m_dir = dir / stretch;
  m_range = CInterval<double>(m_range.low * stretch, m_range.high * stretch);
  return true;
}

CBox3<double> CLine3d::Box() const {
  CBox3<double> box;
  box.Add(StartPoint());
  box.Add(EndPoint());
  return box;
}

CurveCone CLine3d::CalcCone(bool) const {
  CurveCone cone;
  cone.x = m_dir.x;
  cone.y = m_dir.y;
  cone.z = m_dir.z;
  cone.angle = 0;
  return cone;
}

// The knots are the line's own range ends, doubled for degree 1, so the NURBS has the same point
// at the same parameter. An empty or unbounded range has no such form and gives null.
CNurbsCurve3d* CLine3d::NurbsCurve() const {
  if (!(EndT() > StartT()) || !std::isfinite(EndT() - StartT())) return nullptr;
  CVec3<double> a = StartPoint(), b = EndPoint();
  auto* c = new CNurbsCurve3d(1, {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}},
                              {StartT(), StartT(), EndT(), EndT()});
  if (!c->IsDegenerate()) return c;
  c->Free();
  return nullptr;
}

CCurve2d* CLine3d::ProjectAffine(const CurveProjection& map, bool) const {
  CVec2<double> base = map.Point(m_pos), dir = map.Vector(m_dir);
  double stretch = dir.Length();
  if (!IsFinite(base) || !std::isfinite(stretch)) return nullptr;
  // The map flattens the direction to almost nothing, so no 2D direction can be taken from it and
  // the image is a single point.
  if (!(stretch > 1e-12)) {
    CVec2<double> p = map.Point(StartPoint());
    return new CLine2d(p, p);
  }
  // The new line makes dir unit, so the range takes the stretch: a direction shortened to 0.5
  // turns [0, 10] into [0, 5].
  return new CLine2d(base, dir, CInterval<double>(StartT() * stretch, EndT() * stretch));
}

}  // namespace ormo
