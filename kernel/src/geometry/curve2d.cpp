/*
 * Supplies the default behaviour of planar curves, computed from point and derivative evaluation,
 * so that a concrete class need override only what it can do better. Length, box and tangent cone
 * queries go to the sampling and integration helpers in geom, which call back into the curve's own
 * virtual functions. Rigid motions build a row-vector matrix and hand it to Transform, while
 * splitting works through Clone, SetStartT and SetEndT. The closed, line and subdivision tests
 * depend on the shared tolerances g_DistEpsilon and g_AngleEpsilon.
 */
#include "ormo/kernel/curve2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace geom {

bool ToAffine(const CMatrix3<double>& m, Affine2& out) {
  // A nonzero third column would make the weight vary from point to point, which no affine map can
  // express.
  if (m.m[2] != 0 || m.m[5] != 0 || m.m[8] == 0 || !std::isfinite(m.m[8])) return false;
  double w = m.m[8];
  out = {m.m[0] / w, m.m[1] / w, m.m[3] / w, m.m[4] / w, m.m[6] / w, m.m[7] / w};
  // Dividing by a tiny weight can overflow, so the quotients are checked again. By then out has
  // been written, so its contents mean nothing after a false return.
  for (double v : {out.a, out.b, out.c, out.d, out.e, out.f})
    if (!std::isfinite(v)) return false;
  return out.Det() != 0;
}

bool ToSimilarity(const Affine2& m, double& scale, double& angle, bool& mirror) {
  // Rows are the images of (1, 0) and (0, 1): equal lengths, orthogonal.
  double l0 = std::hypot(m.a, m.b), l1 = std::hypot(m.c, m.d);
  if (!(l0 > 0) || !(l1 > 0)) return false;
  if (std::fabs(l0 - l1) > 1e-9 * l0 || std::fabs(m.a * m.c + m.b * m.d) > 1e-9 * l0 * l1)
    return false;
  scale = 0.5 * (l0 + l1);
  // The mirror, applied first, leaves (1, 0) in place, so the first row gives the rotation with or
  // without it. Rows (0, 2) and (-2, 0) give scale 2, angle π/2 and determinant 4, hence no
  // mirror.
  angle = std::atan2(m.b, m.a);
  mirror = m.Det() < 0;
  return true;
}

double IntegrateSpeed(const CCurve2d& curve, double t0, double t1) {
  if (t1 < t0) std::swap(t0, t1);
  double scale = 0;
  // The coordinate size at three points feeds the noise floor, so the accuracy asked of the
  // integral follows the magnitude of the coordinates.
  for (double t : {t0, 0.5 * (t0 + t1), t1}) {
    CVec2<double> p = curve.GetPoint(t);
    scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
  }
  return Integrate([&](double t) { return curve.GetFirstDer(t).Length(); }, t0, t1, 1e-12, 16,
                   LengthNoiseFloor(scale));
}

double ParamStepForLength(const CCurve2d& curve, double t, double length, bool atEnd,
                          double maxStep) {
  // Outwards for a positive length, back into the curve for a negative one.
  int dir = (atEnd ? 1 : -1) * (length < 0 ? -1 : 1);
  // The result is measured outwards: at the start of the curve a positive step means a smaller
  // parameter. A step back into the curve is limited by the parameter range instead of maxStep.
  double step = StepForArcLength([&](double a, double b) { return curve.Length(a, b); },
                                 [&](double s) { return curve.GetFirstDer(s).Length(); }, t,
                                 std::fabs(length), dir, curve.GetRange().Length(),
                                 length < 0 ? curve.GetRange().Length() : maxStep);
  return length < 0 ? -step : step;
}

double NearestParameter(const CCurve2d& curve, const CVec2<double>& p, double lo, double hi,
                        int samples) {
  auto lift = [](const CVec2<double>& v) { return CVec3<double>(v.x, v.y, 0); };
  return NearestParam([&](double t) { return lift(curve.GetPoint(t)); },
                      [&](double t) { return lift(curve.GetFirstDer(t)); },
                      [&](double t) { return lift(curve.GetSecondDer(t)); }, lift(p), lo, hi,
                      samples);
}

// Adds points of the curve itself: the interval ends, plus the place where a coordinate derivative
// changes sign between two neighbouring samples.
CBox2<double> SampledBox(const CCurve2d& curve, double t0, double t1, int samples) {
  CBox2<double> box;
  if (t1 < t0) std::swap(t0, t1);
  box.Add(curve.GetPoint(t0));
  box.Add(curve.GetPoint(t1));
  if (!(t1 > t0)) return box;
  samples = std::max(samples, 2);
  double h = (t1 - t0) / samples;
  std::vector<CVec2<double>> der(samples + 1);
  for (int i = 0; i <= samples; ++i) der[i] = curve.GetFirstDer(i == samples ? t1 : t0 + i * h);
  for (int i = 0; i < samples; ++i) {
    double a = t0 + i * h, b = i + 1 == samples ? t1 : a + h;
    box.Add(curve.GetPoint(a));
    for (int k = 0; k < 2; ++k) {
      double fa = k ? der[i].y : der[i].x, fb = k ? der[i + 1].y : der[i + 1].x;
      // A zero at either end passes this test, so an extreme lying exactly on a sample is still
      // searched for.
      if (fa * fb > 0) continue;
      // A coordinate extreme inside [a, b]: bisection on its derivative.
      double lo = a, hi = b, flo = fa;
      for (int it = 0; it < 60 && hi - lo > 1e-15 * (std::fabs(lo) + 1); ++it) {
        double m = 0.5 * (lo + hi);
        CVec2<double> dm = curve.GetFirstDer(m);
        double fm = k ? dm.y : dm.x;
        // Keeps the sign change between lo and hi. The iteration cap ends the loop even where the
        // width test cannot be met.
        if ((fm <= 0) == (flo <= 0))
          lo = m, flo = fm;
        else
          hi = m;
      }
      box.Add(curve.GetPoint(0.5 * (lo + hi)));
    }
  }
  return box;
}

CurveCone SampledCone(const CCurve2d& curve, double t0, double t1, int samples) {
  if (t1 < t0) std::swap(t0, t1);
  samples = std::max(samples, 2);
  double prev = 0, lo = 0, hi = 0;
  bool started = false;
  for (int i = 0; i <= samples; ++i) {
    double t = i == samples ? t1 : t0 + (t1 - t0) * i / samples;
    CVec2<double> d = UnitOrZero(curve.GetFirstDer(t));
    // A stationary sample has no direction; prev keeps the last usable angle, so the next turn is
    // measured from there.
    if (d.x == 0 && d.y == 0) continue;
    double a = std::atan2(d.y, d.x);
    if (!started) {
      prev = lo = hi = a;
      started = true;
      continue;
    }
    // Unwraps the angle so that crossing ±π is not seen as a near full turn. From 3.0 to -3.0
    // delta is about 0.283 and prev becomes 3.283; the cone then has its axis at π and a
    // half-angle of 0.1416 · 1.05 ≈ 0.149.
    double delta = std::remainder(a - prev, kTwoPi);
    prev += delta;
    lo = std::min(lo, prev);
    hi = std::max(hi, prev);
  }
  CurveCone cone;
  if (!started) return cone;
  double mid = 0.5 * (lo + hi);
  cone.x = std::cos(mid);
  cone.y = std::sin(mid);
  cone.angle = std::min(0.5 * (hi - lo) * 1.05, kPi);
  return cone;
}

}  // namespace geom

CCurve2d::~CCurve2d() = default;

CVec2<double> CCurve2d::StartVt() const {
  CVec2<double> d = geom::UnitOrZero(GetFirstDer(StartT()));
  if (d.x == 0 && d.y == 0 && EndT() > StartT())  // a stationary end: the direction of leaving
    d = geom::UnitOrZero(GetPoint(StartT() + 1e-7 * (EndT() - StartT())) - StartPoint());
  return d;
}

// The fallback chord runs from just inside the curve to its end, so it points along the direction
// of travel, as the derivative would.
CVec2<double> CCurve2d::EndVt() const {
  CVec2<double> d = geom::UnitOrZero(GetFirstDer(EndT()));
  if (d.x == 0 && d.y == 0 && EndT() > StartT())
    d = geom::UnitOrZero(EndPoint() - GetPoint(EndT() - 1e-7 * (EndT() - StartT())));
  return d;
}

// The cross product keeps its sign, so the result also tells which way the curve bends. A
// stationary point gives 0.
double CCurve2d::GetCurvature(double t) const {
  CVec2<double> d1 = GetFirstDer(t), d2 = GetSecondDer(t);
  double l = d1.Length();
  if (!(l > 1e-300)) return 0;
  return d1.Cross(d2) / (l * l * l);
}

double CCurve2d::Length() const { return Length(StartT(), EndT()); }

double CCurve2d::Length(double t0, double t1) const { return geom::IntegrateSpeed(*this, t0, t1); }

// Sums 32 chords, so it does not exceed the true length beyond rounding: a full unit circle gives
// about 6.273 instead of 6.283.
double CCurve2d::ApprLength() const {
  const int n = 32;
  double sum = 0;
  CVec2<double> prev = StartPoint();
  for (int i = 1; i <= n; ++i) {
    CVec2<double> p = GetPoint(i == n ? EndT() : StartT() + (EndT() - StartT()) * i / n);
    sum += (p - prev).Length();
    prev = p;
  }
  return sum;
}

bool CCurve2d::IsClosed() const {
  double tol = EffectiveTolerance(g_DistEpsilon, 0);
  // Coinciding ends are not enough: a curve shorter than the tolerance would pass that test too,
  // so it must also have some extent.
  return (EndPoint() - StartPoint()).Length() <= tol && ApprLength() > 2 * tol;
}

bool CCurve2d::IsLine() const {
  return CalcCone(false).angle <= EffectiveTolerance(g_AngleEpsilon, 0);
}

bool CCurve2d::GetPerpPt(const CVec2<double>& p, CVec2<double>& foot, double tol) const {
  foot = GetPoint(GetNearestT(p, tol));
  return true;
}

void CCurve2d::Rotate(const CVec2<double>& pivot, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  CMatrix3<double> m;
  m(0, 0) = c;
  m(0, 1) = s;
  m(1, 0) = -s;
  m(1, 1) = c;
  // The translation is the pivot minus its rotated image, which keeps the pivot fixed. For pivot
  // (1, 0) and a quarter turn it is (1, -1), and (1, 0) maps to (0, 1) + (1, -1) = (1, 0).
  m(2, 0) = pivot.x - (pivot.x * c - pivot.y * s);
  m(2, 1) = pivot.y - (pivot.x * s + pivot.y * c);
  Transform(m);
}

// Re-expresses the curve in the frame with origin c and first axis along x, whose length does not
// matter. With c = (1, 2) and x = (0, 3), the point (1, 5) gets first coordinate 5 - 2 = 3. A zero
// x leaves the curve unchanged.
void CCurve2d::ResetCoordinate(const CVec2<double>& c, const CVec2<double>& x) {
  CVec2<double> u = geom::UnitOrZero(x);
  if (u.x == 0 && u.y == 0) return;
  CVec2<double> v = u.Perp();
  CMatrix3<double> m;
  m(0, 0) = u.x;
  m(1, 0) = u.y;
  m(0, 1) = v.x;
  m(1, 1) = v.y;
  m(2, 0) = -(c * u);
  m(2, 1) = -(c * v);
  Transform(m);
}

void CCurve2d::OverTurn(bool keepLoopSense) {
  CMatrix3<double> m;
  m(0, 0) = -1;
  // Negating x flips the orientation of a loop, and reversing the curve restores it. Reversal
  // waits for a successful Transform, so a failed one does not leave the curve merely reversed.
  if (Transform(m) && keepLoopSense) Reverse();
}

bool CCurve2d::Offset(double) { return false; }

CBox2<double> CCurve2d::Box() const { return Box(GetRange()); }

CBox2<double> CCurve2d::Box(const CInterval<double>& range) const {
  return geom::SampledBox(*this, range.low, range.high, 64);
}

CCurve2d* CCurve2d::Subdivide(double t) {
  // Written as a negated test so that a NaN parameter is rejected too. Either end is accepted,
  // which leaves one piece with an empty range; CanSubdivide is the stricter check.
  if (!(t >= StartT() && t <= EndT())) return nullptr;
  CCurve2d* rest = Clone();
  if (!rest) return nullptr;
  // The copy must be taken before this curve is trimmed, or the part after t would be lost. This
  // curve keeps the part up to t and the caller receives the rest.
  rest->SetStartT(t);
  SetEndT(t);
  return rest;
}

void CCurve2d::Subdivide(double t, bool keepFirst) {
  if (!(t >= StartT() && t <= EndT())) return;
  if (keepFirst)
    SetEndT(t);
  else
    SetStartT(t);
}

bool CCurve2d::CanSubdivide(double t) const {
  if (!(t > StartT() && t < EndT())) return false;
  double tol = EffectiveTolerance(g_DistEpsilon, 0);
  // Measured in arc length, because a parameter distance says nothing about size when the speed
  // varies.
  return Length(StartT(), t) > tol && Length(t, EndT()) > tol;
}

CNurbsCurve2d* CCurve2d::NurbsCurve() const { return NurbsCurve(GetRange()); }

// A class without an exact NURBS form inherits this null, so callers must check the result.
CNurbsCurve2d* CCurve2d::NurbsCurve(const CInterval<double>&) const { return nullptr; }

CurveCone CCurve2d::CalcCone(bool cheap) const {
  // The cheap form takes 16 steps instead of 256, so it can miss a short bend; IsLine therefore
  // asks for the full one.
  return geom::SampledCone(*this, StartT(), EndT(), cheap ? 16 : 256);
}

}  // namespace ormo
