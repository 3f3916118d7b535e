/*
 * Models a planar spiral whose radius changes linearly with its parameter t, along with its
 * derivatives, nearest-point search, extension, transforms and NURBS approximation. The angle is
 * sense * t / r0, so t is arc length on the circle of radius r0, not along the spiral itself.
 * Points, derivatives and edits all share the frame, r0, rate, sense and range, and an edit must
 * change these together to keep the same shape. The searches and the NURBS fit only sample the
 * exact formulas.
 */
#include "ormo/kernel/spiral2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/bspline.h"
#include "geometry/curve2d_internal.h"
#include "ormo/kernel/nurbs_curve2d.h"

namespace ormo {

CSpiralLine2d::CSpiralLine2d() = default;

CSpiralLine2d::CSpiralLine2d(const CCoord3<double>& frame, double rStart, double rEnd, double angle,
                             int sign)
    : m_center(frame.origin.XY()),
      m_x(geom::UnitOrZero(frame.X.XY())),
      m_y(geom::UnitOrZero(frame.Y.XY())),
      m_r0(rStart),
      m_sense(sign < 0 ? -1 : 1) {
  // The range is the angle measured on the start circle. Radii 2 to 3 over an angle of pi give len
  // = 6.283 and rate = 0.159, so t = len lands at angle pi with radius 3. A zero len gets rate 0
  // instead of a division by zero.
  double len = rStart * angle;
  m_range = {0, len};
  m_rate = len != 0 && std::isfinite(len) ? (rEnd - rStart) / len : 0;
}

// r0 is the radius at t = 0, which is the radius at the start only when the range begins at 0.
CSpiralLine2d::CSpiralLine2d(const CCoord3<double>& frame, double r0,
                             const CInterval<double>& range, int sign, double radiusRate)
    : CCurve2d(range),
      m_center(frame.origin.XY()),
      m_x(geom::UnitOrZero(frame.X.XY())),
      m_y(geom::UnitOrZero(frame.Y.XY())),
      m_r0(r0),
      m_rate(radiusRate),
      m_sense(sign < 0 ? -1 : 1) {}

CSpiralLine2d::CSpiralLine2d(const SpiralLine2dStru& s)
    : CCurve2d(CInterval<double>(s.startParam, s.endParam)),
      m_center(s.centre),
      m_x(geom::UnitOrZero(s.xAxis)),
      m_y(geom::UnitOrZero(s.yAxis)),
      m_r0(s.startRadius),
      m_rate(s.growth),
      m_sense(s.direction < 0 ? -1 : 1) {}

bool CSpiralLine2d::IsDegenerate() const {
  // The negated test also rejects a NaN radius. Axes that UnitOrZero left at zero are caught here,
  // but an empty range is not, so NurbsCurve tests for that itself.
  return !(m_r0 > 0) || !std::isfinite(m_r0) || !std::isfinite(m_rate) ||
         (m_x.x == 0 && m_x.y == 0) || (m_y.x == 0 && m_y.y == 0) || !IsFinite(m_center) ||
         !IsFinite(m_x) || !IsFinite(m_y) || geom::HasNaN(m_range);
}

CCoord3<double> CSpiralLine2d::Coord() const {
  // Z is fixed, so the turning direction is not in this frame and must be read from the sense.
  return {{m_center.x, m_center.y, 0}, {m_x.x, m_x.y, 0}, {m_y.x, m_y.y, 0}, {0, 0, 1}};
}

CSpiralLine2d::SpiralLine2dStru CSpiralLine2d::GetSpiralLine2dStru() const {
  SpiralLine2dStru s;
  s.centre = m_center;
  s.xAxis = m_x;
  s.yAxis = m_y;
  s.startRadius = m_r0;
  s.startParam = m_range.low;
  s.endParam = m_range.high;
  s.direction = m_sense;
  s.growth = m_rate;
  return s;
}

CVec2<double> CSpiralLine2d::Dir(double t) const {
  double phi = m_r0 > 0 ? m_sense * t / m_r0 : 0;
  return m_x * std::cos(phi) + m_y * std::sin(phi);
}

CVec2<double> CSpiralLine2d::GetPoint(double t) const { return m_center + Dir(t) * RadiusAt(t); }

// With D(φ) = cos φ·X + sin φ·Y and D⊥ = dD/dφ: P' = k·D + r·(s/r0)·D⊥ and
// P'' = 2·k·(s/r0)·D⊥ - r/r0²·D.
CVec2<double> CSpiralLine2d::GetFirstDer(double t) const {
  if (!(m_r0 > 0)) return {0, 0};
  double phi = m_sense * t / m_r0;
  CVec2<double> d = m_x * std::cos(phi) + m_y * std::sin(phi);
  CVec2<double> dp = m_y * std::cos(phi) - m_x * std::sin(phi);
  // The rate term moves the point outward and the other term moves it around. With rate 0 the
  // speed is exactly 1, as on a circle by arc length.
  return d * m_rate + dp * (RadiusAt(t) * m_sense / m_r0);
}

CVec2<double> CSpiralLine2d::GetSecondDer(double t) const {
  if (!(m_r0 > 0)) return {0, 0};
  double phi = m_sense * t / m_r0;
  CVec2<double> d = m_x * std::cos(phi) + m_y * std::sin(phi);
  CVec2<double> dp = m_y * std::cos(phi) - m_x * std::sin(phi);
  return dp * (2 * m_rate * m_sense / m_r0) - d * (RadiusAt(t) / (m_r0 * m_r0));
}

double CSpiralLine2d::GetNearestT(const CVec2<double>& p, double tol) const {
  if (IsDegenerate()) return StartT();
  auto search = [this, &p](double lo, double hi) {
    double turns = (hi - lo) / (2 * kPi * m_r0);
    // 64 samples per turn, so two turns take 128, with a cap of 4000 for long spirals.
    int samples = static_cast<int>(std::clamp(64 * turns, 64.0, 4000.0));
    return geom::NearestParameter(*this, p, lo, hi, samples);
  };
  double len = m_range.Length();
  // Looks one range length beyond each end, so the result may lie outside the range.
  double far = search(m_range.low - len, m_range.high + len);
  // Extended by more than half a turn, the spiral may pass through the same point twice (a
  // circle always does): an answer within the range wins unless the extension is nearer.
  double near = search(m_range.low, m_range.high);
  double slack = std::max(tol, 1e-12 * (1 + std::fabs(m_r0)));
  return (GetPoint(far) - p).Length() < (GetPoint(near) - p).Length() - slack ? far : near;
}

void CSpiralLine2d::Reverse() {
  // The point at t moves to -t: negating sense and t keeps the angle, and negating rate and t
  // keeps the radius. r0 stays, being the radius at t = 0. A range of 1 to 5 becomes -5 to -1.
  m_sense = -m_sense;
  m_rate = -m_rate;
  m_range = {-m_range.high, -m_range.low};
}

void CSpiralLine2d::Extend(double length, bool atEnd) {
  if (IsDegenerate()) return;
  double delta = geom::ParamStepForLength(*this, atEnd ? EndT() : StartT(), length, atEnd);
  CInterval<double> r = m_range;
  if (atEnd)
    r.high += delta;
  else
    r.low -= delta;
  // Not past the centre, where the radius would turn negative.
  if (m_rate != 0) {
    // The radius is zero at tc. With r0 = 2 and rate = -0.5, tc is 4, so an end pushed from 3 to 5
    // stops at 4. The inner min and max keep a range that already passes tc from being cut back.
    double tc = -m_r0 / m_rate;
    if (m_rate > 0) r.low = std::max(r.low, std::min(tc, m_range.low));
    if (m_rate < 0) r.high = std::min(r.high, std::max(tc, m_range.high));
  }
  // A step that would invert the range, or a NaN end, leaves the curve unchanged.
  if (r.low <= r.high) m_range = r;
}

void CSpiralLine2d::DoubleExtend() {
  // Measured once, before either call, so both ends grow by the original length.
  double len = Length();
  Extend(len, true);
  Extend(len, false);
}

bool CSpiralLine2d::Transform(const CMatrix3<double>& m) {
  geom::Affine2 f;
  double k, theta;
  bool mirror;
  // Only similarities are accepted, and a refusal comes before any member changes.
  if (!geom::ToAffine(m, f) || !geom::ToSimilarity(f, k, theta, mirror)) return false;
  m_center = f.Point(m_center);
  m_x = geom::UnitOrZero(f.Vector(m_x));
  m_y = geom::UnitOrZero(f.Vector(m_y));
  // Keep the frame's handedness: a reflection turns Y over and the sense with it.
  if (mirror) {
    // Negating both leaves every point where it was, since sin(-phi) * -Y equals sin(phi) * Y.
    m_y = -m_y;
    m_sense = -m_sense;
  }
  // Radius and parameter scale together, so angles and the rate stay as they are. With k = 2, r0 =
  // 1 and t = 3 become 2 and 6, still angle 3.
  m_r0 *= k;
  m_range = {m_range.low * k, m_range.high * k};
  return true;
}

// Piecewise cubic Hermite interpolation with the exact derivatives, the pieces halved until
// the deviation at the quarter points of every piece is within 1e-9 of the length.
CNurbsCurve2d* CSpiralLine2d::NurbsCurve(const CInterval<double>& range) const {
  if (IsDegenerate() || !(range.high > range.low)) return nullptr;
  double tol = 1e-9 * std::max(Length(range.low, range.high), 1e-3);
  double turn = std::fabs(range.high - range.low) / m_r0;
  // 1024 pi divided into pieces of pi / 8 gives 8192, the cap of the loop below.
  if (!std::isfinite(turn) || turn > 1024 * kPi) return nullptr;
  // One full turn starts with 16 pieces.
  int n = std::max(4, static_cast<int>(std::ceil(turn / (kPi / 8))));
  for (; n <= 8192; n *= 2) {
    std::vector<double> u(n + 1), pts, ders;
    for (int i = 0; i <= n; ++i) {
      // The last knot takes range.high itself, so rounding cannot move the end.
      u[i] = i == n ? range.high : range.low + (range.high - range.low) * i / n;
      CVec2<double> p = GetPoint(u[i]), d = GetFirstDer(u[i]);
      pts.insert(pts.end(), {p.x, p.y});
      ders.insert(ders.end(), {d.x, d.y});
    }
    bspline::Spline s;
    if (!bspline::HermiteCubic(2, u, pts, ders, s)) return nullptr;
    double err = 0;
    // Stops at the first sample over tolerance, since the whole fit is then redone with twice the
    // pieces.
    for (int i = 0; i < n && err <= tol; ++i)
      for (double f : {0.25, 0.5, 0.75}) {
        double t = u[i] + f * (u[i + 1] - u[i]);
        double q[2];
        bspline::Evaluate(s, t, 0, q);
        err = std::max(err, (GetPoint(t) - CVec2<double>(q[0], q[1])).Length());
      }
    if (err <= tol) {
      std::vector<NurbsCtrlPt2d> cps(s.Count());
      // Unit weights make the result a plain polynomial spline.
      for (int i = 0; i < s.Count(); ++i) cps[i] = {s.Pt(i)[0], s.Pt(i)[1], 1};
      auto* c = new CNurbsCurve2d(3, cps, s.knots);
      if (!c->IsDegenerate()) return c;
      c->Free();
      return nullptr;
    }
  }
  // Even the finest allowed division missed the tolerance, so callers must handle null for a valid
  // spiral too.
  return nullptr;
}

}  // namespace ormo
