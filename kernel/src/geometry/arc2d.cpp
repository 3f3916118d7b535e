/*
 * Represents a circular arc whose parameter t is arc length: the angle at t is m_refAngle + m_sign
 * * t / m_radius. The range is therefore in length units and has to be rescaled with the radius if
 * the end angles are to stay put. Points, derivatives and boxes take their angles from GetAngle,
 * while the constructors given angles or points turn them into a range through SetFromAngles. A
 * radius that is not positive marks a degenerate arc, which evaluates to the single point
 * m_center.
 */
#include "ormo/kernel/arc2d.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

CArc2d::CArc2d() : CCurve2d(CInterval<double>(0, kTwoPi)) {}

CArc2d::CArc2d(const CVec2<double>& centre, double radius, const CInterval<double>& range, int sign,
               double refAngle)
    : CCurve2d(range),
      m_center(centre),
      m_radius(radius),
      m_sign(sign < 0 ? -1 : 1),
      m_refAngle(std::isfinite(refAngle) ? refAngle : 0) {}

CArc2d::CArc2d(const Arc2dStru& s) : CArc2d(s.centre, s.radius, s.range, s.sense, s.refAngle) {}

CArc2d::CArc2d(const CVec2<double>& centre, double radius, double startAngle, double endAngle,
               int sign)
    : m_center(centre), m_radius(radius), m_sign(sign < 0 ? -1 : 1) {
  SetFromAngles(startAngle, geom::NormalizeSweep(m_sign * (endAngle - startAngle)));
}

// The radius comes from startPt alone; endPt only gives the direction in which the arc stops, so
// it need not lie on the circle. Start and end points that coincide within 1e-12 of the radius
// give a full circle rather than an empty arc.
CArc2d::CArc2d(const CVec2<double>& centre, const CVec2<double>& startPt,
               const CVec2<double>& endPt, int sign)
    : m_center(centre), m_sign(sign < 0 ? -1 : 1) {
  CVec2<double> a = startPt - centre, b = endPt - centre;
  m_radius = a.Length();
  double a0 = std::atan2(a.y, a.x);
  double sweep = kTwoPi;
  if ((endPt - startPt).Length() > 1e-12 * m_radius)
    sweep = geom::NormalizeSweep(m_sign * (std::atan2(b.y, b.x) - a0));
  SetFromAngles(a0, sweep);
}

// Note the argument order: the point passed through comes last. Start (0,0), end (2,0) and mid
// (1,1) give d = -4, centre (1,0), radius 1, sign -1 and the range [-pi, 0], which runs clockwise
// from angle pi to 0.
CArc2d::CArc2d(const CVec2<double>& start, const CVec2<double>& end, const CVec2<double>& mid) {
  CVec2<double> b = mid - start, c = end - start;
  double d = 2 * b.Cross(c);
  double scale = std::max(b.SquareLength(), c.SquareLength());
  // The cross product is compared with the squared lengths, so the collinearity test does not
  // depend on the model's scale. Coincident points and NaN also land here and leave a zero-radius
  // arc at mid with an empty range.
  if (!(std::fabs(d) > 1e-14 * scale) || !std::isfinite(d)) {
    m_center = mid;
    m_radius = 0;
    m_range = {0, 0};
    return;
  }
  // Circumcentre relative to start.
  CVec2<double> o{(c.y * b.SquareLength() - b.y * c.SquareLength()) / d,
                  (b.x * c.SquareLength() - c.x * b.SquareLength()) / d};
  m_center = start + o;
  m_sign = (mid - start).Cross(end - mid) > 0 ? 1 : -1;
  CVec2<double> a = start - m_center, e = end - m_center;
  m_radius = a.Length();
  double a0 = std::atan2(a.y, a.x);
  SetFromAngles(a0, geom::NormalizeSweep(m_sign * (std::atan2(e.y, e.x) - a0)));
}

// Multiplying by m_sign here cancels the m_sign in GetAngle, so the start angle comes out right
// for both senses as long as m_refAngle is zero. With radius 2, sign -1, start pi/2 and sweep pi/2
// the range is [-pi, 0], running from angle pi/2 down to 0. The centre, radius and sign must be
// set first.
void CArc2d::SetFromAngles(double startAngle, double sweep) {
  double t0 = m_sign * m_radius * startAngle;
  m_range = {t0, t0 + m_radius * sweep};
}

bool CArc2d::IsDegenerate() const {
  return !(m_radius > 0) || !std::isfinite(m_radius) || !IsFinite(m_center) ||
         !std::isfinite(m_refAngle) || geom::HasNaN(m_range);
}

void CArc2d::SetRadius(double r) {
  // Scaling the range by the same factor keeps the end angles. Without two positive radii there is
  // no usable ratio, so the range is left as it is.
  if (m_radius > 0 && r > 0 && std::isfinite(r)) {
    double k = r / m_radius;
    m_range = {m_range.low * k, m_range.high * k};
  }
  m_radius = r;
}

CArc2d::Arc2dStru CArc2d::GetArc2dStru() const {
  Arc2dStru s;
  s.centre = m_center;
  s.radius = m_radius;
  s.range = m_range;
  s.sense = m_sign;
  s.refAngle = m_refAngle;
  return s;
}

double CArc2d::GetAngle(double t) const {
  if (!(m_radius > 0)) return m_refAngle;
  return m_refAngle + m_sign * t / m_radius;
}

double CArc2d::RotateAngle() const {
  if (!(m_radius > 0)) return 0;
  return (m_range.high - m_range.low) / m_radius;
}

CVec2<double> CArc2d::GetPoint(double t) const {
  if (!(m_radius > 0)) return m_center;
  double phi = GetAngle(t);
  return {m_center.x + m_radius * std::cos(phi), m_center.y + m_radius * std::sin(phi)};
}

// Of unit length, because t is arc length: the radius cancels against the 1 / m_radius from the
// chain rule.
CVec2<double> CArc2d::GetFirstDer(double t) const {
  if (!(m_radius > 0)) return {0, 0};
  double phi = GetAngle(t);
  return {-m_sign * std::sin(phi), m_sign * std::cos(phi)};
}

CVec2<double> CArc2d::GetSecondDer(double t) const {
  if (!(m_radius > 0)) return {0, 0};
  double phi = GetAngle(t);
  return {-std::cos(phi) / m_radius, -std::sin(phi) / m_radius};
}

double CArc2d::GetCurvature(double) const {
  if (!(m_radius > 0)) return 0;
  return m_sign / m_radius;
}

bool CArc2d::IsClosed() const {
  if (!(m_radius > 0)) return false;
  return Length() >= (kTwoPi - EffectiveTolerance(g_AngleEpsilon, kTwoPi)) * m_radius;
}

// Half the sweep is compared with the angle tolerance, so the test is about turning, not about the
// radius: a short piece of a small circle can pass. A zero radius counts as a line.
bool CArc2d::IsLine() const {
  if (!(m_radius > 0)) return true;
  return CalcCone(false).angle <= EffectiveTolerance(g_AngleEpsilon, 0);
}

double CArc2d::GetNearestT(const CVec2<double>& p, double) const {
  CVec2<double> v = p - m_center;
  double l = v.Length();
  // Seen from the centre all points of the circle are equally near, so the start is returned.
  if (!(m_radius > 0) || !(l > 1e-12 * m_radius)) return StartT();
  double alpha = std::atan2(v.y, v.x);
  double t = m_sign * m_radius * (alpha - m_refAngle);
  double full = kTwoPi * m_radius;
  // Adds whole turns to bring t as close as possible to the middle of the range, without clamping
  // it to the range. At radius 1 with range [6, 8], an angle of 0.5 gives k = 1 and t = 6.78.
  double k = std::round((m_range.Middle() - t) / full);
  return t + k * full;
}

bool CArc2d::GetPerpPt(const CVec2<double>& p, CVec2<double>& foot, double) const {
  CVec2<double> v = p - m_center;
  double l = v.Length();
  if (!(m_radius > 0) || !(l > 1e-12 * m_radius)) return false;
  foot = m_center + v * (m_radius / l);
  return true;
}

// Negating both the sign and the parameters leaves the angles unchanged: the point at t is now
// found at -t, and [1, 3] becomes [-3, -1].
void CArc2d::Reverse() {
  m_sign = -m_sign;
  m_range = {-m_range.high, -m_range.low};
}

void CArc2d::Extend(double length, bool atEnd) {
  if (!std::isfinite(length)) return;
  double full = kTwoPi * m_radius;
  // A negative length shortens the arc; the result stays between empty and one full turn.
  double span = std::clamp(m_range.high - m_range.low + length, 0.0, full);
  if (atEnd)
    m_range.high = m_range.low + span;
  else
    m_range.low = m_range.high - span;
}

void CArc2d::Extend() { m_range.high = m_range.low + kTwoPi * m_radius; }

void CArc2d::ReverseExtend() { m_range.low = m_range.high - kTwoPi * m_radius; }

void CArc2d::ExtendToPoint(const CVec2<double>& p) {
  CVec2<double> v = p - m_center;
  if (!(m_radius > 0) || !(v.Length() > 1e-12 * m_radius)) return;
  double sweep = geom::NormalizeSweep(m_sign * (std::atan2(v.y, v.x) - StartAngle()));
  m_range.high = m_range.low + m_radius * sweep;
}

bool CArc2d::Transform(const CMatrix3<double>& m) {
  geom::Affine2 a;
  double k, theta;
  bool mirror;
  if (!geom::ToAffine(m, a) || !geom::ToSimilarity(a, k, theta, mirror)) return false;
  m_center = a.Point(m_center);
  m_radius *= k;
  m_range = {m_range.low * k, m_range.high * k};
  // A reflection sends angle phi to theta - phi, so the reference angle is subtracted and the
  // sense flips. In both cases a point at t moves to parameter t * k.
  if (mirror) {
    m_refAngle = std::remainder(theta - m_refAngle, kTwoPi);
    m_sign = -m_sign;
  } else {
    m_refAngle = std::remainder(theta + m_refAngle, kTwoPi);
  }
  return true;
}

bool CArc2d::Offset(double d) {
  // Positive d moves to the left of travel: radius 5 with d = 2 becomes 3 counter-clockwise and 7
  // clockwise. An offset that would reach the centre is refused before anything changes.
  double r = m_radius - m_sign * d;
  if (!(m_radius > 0) || !(r > EffectiveTolerance(g_DistEpsilon, m_radius)) || !std::isfinite(r))
    return false;
  SetRadius(r);
  return true;
}

CBox2<double> CArc2d::Box(const CInterval<double>& range) const {
  CBox2<double> b;
  b.Add(GetPoint(range.low));
  b.Add(GetPoint(range.high));
  if (!(m_radius > 0)) return b;
  double f0 = GetAngle(range.low), f1 = GetAngle(range.high);
  double lo = std::min(f0, f1), hi = std::max(f0, f1);
  static const CVec2<double> kAxes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  if (hi - lo >= kTwoPi) {
    for (const auto& e : kAxes) b.Add(m_center + e * m_radius);
    return b;
  }
  // At most four quarter-turn angles lie within less than a full turn.
  double first = std::ceil(lo / (kPi / 2)), last = std::floor(hi / (kPi / 2));
  for (int k = 0; k < 5 && first + k <= last; ++k) {
    // The double fmod brings negative quarter-turn indices into 0..3, so -1 selects the axis (0,
    // -1).
    int i = static_cast<int>(std::fmod(std::fmod(first + k, 4.0) + 4.0, 4.0));
    b.Add(m_center + kAxes[i & 3] * m_radius);
  }
  return b;
}

CurveCone CArc2d::CalcCone(bool) const {
  CurveCone c;
  CVec2<double> d = GetFirstDer(m_range.Middle());
  c.x = d.x;
  c.y = d.y;
  c.angle = std::min(0.5 * std::fabs(RotateAngle()), kPi);
  return c;
}

}  // namespace ormo
