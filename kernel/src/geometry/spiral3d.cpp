/*
 * Evaluates, measures, moves and converts a space spiral in which one parameter t drives the
 * turning, the rise along Z and the change of radius. The point and derivative methods share the
 * angle phi = sign * t / radius, so they must change together; the length formula and the cubic
 * fit in NurbsCurve rest on the same parametrization. Extend and NurbsCurve refuse a degenerate
 * spiral, while the evaluators still give finite values for a zero radius.
 */
#include "ormo/kernel/spiral3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve3d_util.h"
#include "geometry/curve_fit.h"
#include "geometry/geom3d_util.h"
#include "ormo/kernel/nurbs_curve3d.h"

namespace ormo {

CSpiralLine::CSpiralLine() : CCurve3d(CInterval<double>(0, kTwoPi)) {}

CSpiralLine::CSpiralLine(const CCoord3<double>& frame, double radius,
                         const CInterval<double>& range, int sign, double rise, double radiusRate)
    : CCurve3d(range),
      m_frame(frame),
      m_radius(radius),
      m_sign(sign < 0 ? -1 : 1),
      m_rise(rise),
      m_rate(radiusRate) {}

CSpiralLine::CSpiralLine(const SpiralLineStru& s)
    : CSpiralLine(s.frame, s.radius, CInterval<double>(s.startT, s.endT), s.sign, s.rise,
                  s.radiusRate) {}

CSpiralLine* CSpiralLine::Clone() const { return new CSpiralLine(*this); }

// The positive conditions are grouped under one negation so that a NaN radius, which fails every
// comparison, counts as degenerate. Parallel X and Y give a zero cross product and span no plane
// to turn in.
bool CSpiralLine::IsDegenerate() const {
  return !(m_radius > 0 && std::isfinite(m_radius) && std::isfinite(m_rise) &&
           std::isfinite(m_rate)) ||
         (m_frame.X ^ m_frame.Y).SquareLength() == 0 || !IsFinite(m_frame.origin) ||
         !IsFinite(m_frame.X) || !IsFinite(m_frame.Y) || !IsFinite(m_frame.Z) ||
         geom::HasNaN(m_range);
}

CSpiralLine::SpiralLineStru CSpiralLine::GetSpiralLineStru() const {
  SpiralLineStru s;
  s.frame = m_frame;
  s.radius = m_radius;
  s.startT = StartT();
  s.endT = EndT();
  s.sign = m_sign;
  s.rise = m_rise;
  s.radiusRate = m_rate;
  return s;
}

CVec3<double> CSpiralLine::GetPoint(double t) const {
  // The angle divides by the radius, so a zero, negative or NaN radius falls back to a straight
  // line along Z. The derivatives below take the matching branch.
  if (!(m_radius > 0)) return m_frame.origin + m_frame.Z * (m_rise * t);
  double phi = m_sign * t / m_radius, r = RadiusAt(t);
  return m_frame.origin + (m_frame.X * std::cos(phi) + m_frame.Y * std::sin(phi)) * r +
         m_frame.Z * (m_rise * t);
}

CVec3<double> CSpiralLine::GetFirstDer(double t) const {
  if (!(m_radius > 0)) return m_frame.Z * m_rise;
  double phi = m_sign * t / m_radius, r = RadiusAt(t);
  CVec3<double> radial = m_frame.X * std::cos(phi) + m_frame.Y * std::sin(phi);
  CVec3<double> tangent = m_frame.Y * std::cos(phi) - m_frame.X * std::sin(phi);
  // The turning term is r times the angular speed sign / radius: with radius 2 and r = 3 it is
  // 1.5, and where r equals the radius it is 1.
  return radial * m_rate + tangent * (r * m_sign / m_radius) + m_frame.Z * m_rise;
}

CVec3<double> CSpiralLine::GetSecondDer(double t) const {
  if (!(m_radius > 0)) return {0, 0, 0};
  double phi = m_sign * t / m_radius, r = RadiusAt(t), w = m_sign / m_radius;
  CVec3<double> radial = m_frame.X * std::cos(phi) + m_frame.Y * std::sin(phi);
  CVec3<double> tangent = m_frame.Y * std::cos(phi) - m_frame.X * std::sin(phi);
  // The factor 2 joins two equal terms: the radial direction turning while r changes, and r
  // changing while the tangent turns.
  return tangent * (2 * m_rate * w) - radial * (r * w * w);
}

double CSpiralLine::Length(double t0, double t1) const {
  if (t1 < t0) std::swap(t0, t1);
  if (IsDegenerate()) return std::fabs(m_rise) * (t1 - t0);
  // |P'|^2 = rate^2 + rise^2 + (r(t) / r0)^2 for a unit orthogonal frame. With
  // w = r / r0 and c^2 = rate^2 + rise^2 the integral is
  // (r0 / rate) [w sqrt(c^2 + w^2) / 2 + c^2 asinh(w / c) / 2].
  double c2 = m_rate * m_rate + m_rise * m_rise;
  // Without a radius change w stays 1 and the general formula would divide by zero. A rise of 0.75
  // gives sqrt(1 + 0.5625) = 1.25 of length per unit of t.
  if (std::fabs(m_rate) < 1e-12) return std::sqrt(1 + c2) * (t1 - t0);
  double c = std::sqrt(c2);
  auto primitive = [&](double t) {
    double w = RadiusAt(t) / m_radius;
    return w * std::sqrt(c2 + w * w) / 2 + c2 * std::asinh(w / c) / 2;
  };
  return std::fabs(m_radius / m_rate * (primitive(t1) - primitive(t0)));
}

double CSpiralLine::GetNearestT(const CVec3<double>& p, double) const {
  return geom::NearestParamExtended(*this, p);
}

// Angle and rise are products with t, so negating both the factors and the range keeps the points
// and reverses their order: [1, 5] becomes [-5, -1].
void CSpiralLine::Reverse() {
  m_sign = -m_sign;
  m_rise = -m_rise;
  m_rate = -m_rate;
  m_range = CInterval<double>(-m_range.high, -m_range.low);
}

void CSpiralLine::Extend(double length, bool atEnd) {
  if (!(length > 0) || IsDegenerate()) return;
  if (atEnd)
    m_range.high = geom::ParamAtLength(*this, EndT(), length, true);
  else
    m_range.low = geom::ParamAtLength(*this, StartT(), length, false);
}

// Radius and range scale together, which keeps t / radius: with k = 2, t = 6 on radius 3 becomes
// 12 on 6, still an angle of 2. Rise and rate are lengths per unit of t and stay. The frame
// vectors are divided by k to keep their lengths.
bool CSpiralLine::Transform(const CMatrix4<double>& m) {
  double k = geom::SimilarityScale(m);
  if (!(k > 0)) return false;
  m_frame.origin = m.TransformPoint(m_frame.origin);
  m_frame.X = m.TransformVector(m_frame.X) / k;
  m_frame.Y = m.TransformVector(m_frame.Y) / k;
  m_frame.Z = m.TransformVector(m_frame.Z) / k;
  m_radius *= k;
  m_range = CInterval<double>(m_range.low * k, m_range.high * k);
  return true;
}

CNurbsCurve3d* CSpiralLine::NurbsCurve() const {
  if (IsDegenerate() || !(EndT() > StartT())) return nullptr;
  // The tolerance follows the curve's size but does not drop below 1e-12, the value for lengths up
  // to 1e-3.
  double tol = 1e-9 * std::max(Length(), 1e-3);
  double turn = (EndT() - StartT()) / m_radius;
  // One span for each eighth of pi, at least four: half a turn asks for about 8.
  int spans = std::max(4, static_cast<int>(std::ceil(turn / (kPi / 8))));
  bspline::Spline s;
  bool ok = geom::FitCubic(
      3,
      [this](double t, double* p, double* d) {
        CVec3<double> a = GetPoint(t), b = GetFirstDer(t);
        p[0] = a.x, p[1] = a.y, p[2] = a.z;
        d[0] = b.x, d[1] = b.y, d[2] = b.z;
      },
      StartT(), EndT(), tol, spans, s);
  if (!ok) return nullptr;
  std::vector<NurbsCtrlPt3d> pts(s.Count());
  for (int i = 0; i < s.Count(); ++i) pts[i] = {s.Pt(i)[0], s.Pt(i)[1], s.Pt(i)[2], 1};
  auto* c = new CNurbsCurve3d(3, pts, s.knots);
  if (!c->IsDegenerate()) return c;
  c->Free();
  return nullptr;
}

}  // namespace ormo
