/*
 * Handles a 2D line held as a base point, a unit direction and a parameter range, so that a
 * difference in parameter is a length along the line. Operations that stretch or turn the line
 * adjust the range to keep this true. A zero direction marks a line without extent, and the
 * methods that would project onto it or divide by its length test for it first.
 */
#include "ormo/kernel/line2d.h"

#include <cmath>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

CLine2d::CLine2d(const CVec2<double>& start, const CVec2<double>& end) : m_pos(start) {
  CVec2<double> d = end - start;
  double l = d.Length();
  if (l > 0 && std::isfinite(l)) {
    m_dir = d / l;
    m_range = {0, l};
  } else if (!std::isfinite(l)) {
    m_range = {0, l};  // no direction over a range that is not finite: degenerate
  }
}

CLine2d::CLine2d(const CVec2<double>& point, const CVec2<double>& direction,
                 const CInterval<double>& range)
    : CCurve2d(range), m_pos(point), m_dir(geom::UnitOrZero(direction)) {}

bool CLine2d::IsDegenerate() const {
  // A zero direction over an empty range passes as a point; over a non-empty range it is
  // degenerate, since every parameter would give the same place.
  return (m_dir.x == 0 && m_dir.y == 0 && m_range.high != m_range.low) || !IsFinite(m_pos) ||
         geom::HasNaN(m_range);
}

void CLine2d::SetDir(const CVec2<double>& d) { m_dir = geom::UnitOrZero(d); }

// The end point and its parameter stay, and the start parameter moves. With an end at t = 10 and a
// new length of 4 the range becomes [6, 10], and m_pos lies 10 before the end, not at p.
void CLine2d::SetStartPt(const CVec2<double>& p) {
  CVec2<double> end = EndPoint();
  double t1 = EndT();
  CVec2<double> d = end - p;
  double l = d.Length();
  if (!(l > 0) || !std::isfinite(l)) {
    m_dir = {0, 0};
    m_pos = p;
    m_range = {t1, t1};
    return;
  }
  m_dir = d / l;
  m_pos = end - m_dir * t1;
  m_range = {t1 - l, t1};
}

int CLine2d::CalPtPosition(const CVec2<double>& p, double tol) const {
  double side = m_dir.Cross(p - m_pos);
  double t = EffectiveTolerance(tol, side);
  if (side > t) return 1;
  if (side < -t) return -1;
  return 0;
}

double CLine2d::Length() const { return Length(m_range.low, m_range.high); }

double CLine2d::Length(double t0, double t1) const {
  if (m_dir.x == 0 && m_dir.y == 0) return 0;
  return std::fabs(t1 - t0);
}

// The foot is on the unbounded line, so the result may lie outside the range; callers that need a
// point of the segment clamp it.
double CLine2d::GetNearestT(const CVec2<double>& p, double) const {
  if (m_dir.x == 0 && m_dir.y == 0) return StartT();
  return (p - m_pos) * m_dir;
}

bool CLine2d::GetPerpPt(const CVec2<double>& p, CVec2<double>& foot, double tol) const {
  foot = GetPoint(GetNearestT(p, tol));
  return true;
}

void CLine2d::Reverse() {
  m_dir = -m_dir;
  // The point at t is now at -t, so [2, 5] becomes [-5, -2].
  m_range = {-m_range.high, -m_range.low};
}

void CLine2d::Extend(double length, bool atEnd) {
  if (!std::isfinite(length)) return;
  if (atEnd)
    m_range.high += length;
  else
    m_range.low -= length;
}

void CLine2d::DoubleExtend() { m_range = {-1e100, 1e100}; }

bool CLine2d::Transform(const CMatrix3<double>& m) {
  geom::Affine2 a;
  if (!geom::ToAffine(m, a)) return false;
  m_pos = a.Point(m_pos);
  if (m_dir.x == 0 && m_dir.y == 0) return true;
  CVec2<double> v = a.Vector(m_dir);
  double k = v.Length();
  m_dir = v / k;
  // The direction is made unit again, so the stretch goes into the range: a scale of 2 turns [1,
  // 3] into [2, 6].
  m_range = {m_range.low * k, m_range.high * k};
  return true;
}

bool CLine2d::Offset(double d) {
  if (m_dir.x == 0 && m_dir.y == 0) return false;
  CVec2<double> pos = m_pos + m_dir.Perp() * d;
  if (!IsFinite(pos)) return false;
  m_pos = pos;
  return true;
}

CBox2<double> CLine2d::Box(const CInterval<double>& range) const {
  CBox2<double> b;
  b.Add(GetPoint(range.low));
  b.Add(GetPoint(range.high));
  return b;
}

CurveCone CLine2d::CalcCone(bool) const {
  CurveCone c;
  c.x = m_dir.x;
  c.y = m_dir.y;
  return c;
}

}  // namespace ormo
