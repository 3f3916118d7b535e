/*
 * Evaluates a plane ellipse whose parameter t is the angle phi times the semi-axis a, signed by a
 * sense of +1 or -1. GetAngle turns t back into phi, and the evaluators combine m_axis and its
 * perpendicular with a cos(phi) and b sin(phi). Because the range is held in that scaled
 * parameter, Transform has to rescale it together with a, and Reverse has to negate it when it
 * flips the sense.
 */
#include "ormo/kernel/ellipse2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

CEllipse2d::CEllipse2d() : CCurve2d(CInterval<double>(0, kTwoPi)) {}

CEllipse2d::CEllipse2d(const CVec2<double>& centre, const CVec2<double>& xAxis, double a, double b,
                       double startAngle, double endAngle, int sense)
    : m_center(centre),
      m_axis(geom::UnitOrZero(xAxis)),
      m_a(a),
      m_b(b),
      m_sense(sense == 1 ? 1 : -1) {
  double sweep = geom::NormalizeSweep(m_sense * (endAngle - startAngle));
  // Inverts GetAngle at the start: a = 2, sense -1 and startAngle 1 give t0 = -2, and GetAngle(-2)
  // is 1 again.
  double t0 = m_sense * a * startAngle;
  m_range = {t0, t0 + a * sweep};
}

CEllipse2d::CEllipse2d(const CVec2<double>& centre, const CVec2<double>& xAxis, double a, double b,
                       const CInterval<double>& range, int sense)
    : CCurve2d(range),
      m_center(centre),
      m_axis(geom::UnitOrZero(xAxis)),
      m_a(a),
      m_b(b),
      m_sense(sense == 1 ? 1 : -1) {}

bool CEllipse2d::IsDegenerate() const {
  return !(m_a > 0) || !(m_b > 0) || !std::isfinite(m_a) || !std::isfinite(m_b) ||
         (m_axis.x == 0 && m_axis.y == 0) || !IsFinite(m_center) || !IsFinite(m_axis) ||
         geom::HasNaN(m_range);
}

double CEllipse2d::GetAngle(double t) const { return m_a > 0 ? m_sense * t / m_a : 0; }

CVec2<double> CEllipse2d::GetPoint(double t) const {
  double phi = GetAngle(t);
  return m_center + m_axis * (m_a * std::cos(phi)) + m_axis.Perp() * (m_b * std::sin(phi));
}

CVec2<double> CEllipse2d::GetFirstDer(double t) const {
  // The negated test also catches a NaN semi-axis, which m_a <= 0 would let through to the
  // division.
  if (!(m_a > 0)) return {0, 0};
  double phi = GetAngle(t);
  return (m_axis * (-m_a * std::sin(phi)) + m_axis.Perp() * (m_b * std::cos(phi))) *
         (m_sense / m_a);
}

CVec2<double> CEllipse2d::GetSecondDer(double t) const {
  if (!(m_a > 0)) return {0, 0};
  double phi = GetAngle(t);
  // The chain rule brings in (sense / a) squared, so the sense cancels out.
  return (m_axis * (-m_a * std::cos(phi)) + m_axis.Perp() * (-m_b * std::sin(phi))) / (m_a * m_a);
}

bool CEllipse2d::IsClosed() const {
  if (IsDegenerate()) return false;
  // The angular tolerance comes off before the scaling by a, so the test does not depend on the
  // size of the ellipse.
  return m_range.Length() >= (kTwoPi - EffectiveTolerance(g_AngleEpsilon, kTwoPi)) * m_a;
}

double CEllipse2d::GetNearestT(const CVec2<double>& p, double) const {
  if (IsDegenerate()) return StartT();
  // The range extended by its own length on each side, at most one full turn about its middle.
  double mid = m_range.Middle(), half = std::min(1.5 * m_range.Length(), kPi * m_a);
  if (!(half > 0)) return StartT();
  return geom::NearestParameter(*this, p, mid - half, mid + half, 128);
}

void CEllipse2d::Reverse() {
  m_sense = -m_sense;
  // A range [1, 3] becomes [-3, -1], and under the flipped sense t = -3 gives the angle that t = 3
  // gave before.
  m_range = {-m_range.high, -m_range.low};
}

void CEllipse2d::Extend(double length, bool atEnd) {
  if (IsDegenerate() || !std::isfinite(length)) return;
  // Outwards at most to the full turn.
  double room = std::max(kTwoPi * m_a - m_range.Length(), 0.0);
  double delta = geom::ParamStepForLength(*this, atEnd ? EndT() : StartT(), length, atEnd, room);
  // The opposite end stays fixed below, and the clamp keeps the span between zero and one turn.
  double span = std::clamp(m_range.Length() + delta, 0.0, kTwoPi * m_a);
  if (atEnd)
    m_range.high = m_range.low + span;
  else
    m_range.low = m_range.high - span;
}

void CEllipse2d::DoubleExtend() { m_range.high = m_range.low + kTwoPi * m_a; }

bool CEllipse2d::Transform(const CMatrix3<double>& m) {
  geom::Affine2 f;
  double k, theta;
  bool mirror;
  // Both tests come before the first write to a member, so a rejected matrix leaves the ellipse as
  // it was.
  if (!geom::ToAffine(m, f) || !geom::ToSimilarity(f, k, theta, mirror)) return false;
  m_center = f.Point(m_center);
  m_axis = geom::UnitOrZero(f.Vector(m_axis));
  m_a *= k;
  m_b *= k;
  m_range = {m_range.low * k, m_range.high * k};
  // Under a mirror the image of the old perpendicular is the opposite of the new m_axis.Perp().
  // Flipping the sense makes up for that, so the range keeps its sign.
  if (mirror) m_sense = -m_sense;
  return true;
}

CBox2<double> CEllipse2d::Box(const CInterval<double>& range) const {
  CBox2<double> box;
  box.Add(GetPoint(range.low));
  box.Add(GetPoint(range.high));
  if (IsDegenerate()) return box;
  double f0 = GetAngle(range.low), f1 = GetAngle(range.high);
  double lo = std::min(f0, f1), hi = std::max(f0, f1);
  // Angles where x or y is extreme: dx/dφ = 0 and dy/dφ = 0.
  double ux = m_axis.x, uy = m_axis.y;
  double base[2] = {std::atan2(-m_b * uy, m_a * ux), std::atan2(m_b * ux, m_a * uy)};
  for (double b0 : base)
    for (double c : {b0, b0 + kPi}) {
      // c + 2 pi k is the first copy of the angle at or above lo: lo = 7 and c = 1 give k = 1 and
      // 7.28. The second pass tries the copy one turn later, which a range of a full turn can also
      // contain.
      double k = std::ceil((lo - c) / kTwoPi);
      for (int i = 0; i < 2; ++i) {
        double phi = c + (k + i) * kTwoPi;
        if (phi >= lo && phi <= hi)
          box.Add(m_center + m_axis * (m_a * std::cos(phi)) +
                  m_axis.Perp() * (m_b * std::sin(phi)));
      }
    }
  return box;
}

CNurbsCurve2d* CEllipse2d::NurbsCurve(const CInterval<double>& range) const {
  if (IsDegenerate()) return nullptr;
  CArc2d arc({0, 0}, m_a, range, m_sense);
  CNurbsCurve2d* c = arc.NurbsCurve(range);
  if (!c) return nullptr;
  std::vector<NurbsCtrlPt2d> pts = c->CtrlPts();
  for (NurbsCtrlPt2d& p : pts) {
    // The ellipse is a circle of radius a with y scaled by b / a: for a = 2 and b = 1, the circle
    // point (0, 2) moves to height 1. A rational curve follows an affine map of its control
    // points, so weights and knots stay unchanged.
    CVec2<double> q = m_center + m_axis * p.x + m_axis.Perp() * (p.y * m_b / m_a);
    p.x = q.x;
    p.y = q.y;
  }
  c->SetRecord(c->Degree(), pts, c->Knots());
  return c;
}

}  // namespace ormo
