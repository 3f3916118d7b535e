// The offset of one plan curve without self-intersection.
//
// Lines and arcs offset exactly. A free-form or elliptical curve C is offset pointwise,
// P(t) = C(t) + d·n(t) with n the unit left normal, whose derivative is C'(t)·(1 - d·k(t)) (k
// the signed curvature); the cubic Hermite spline through P and P' at parameters of the base
// curve (Curve2dFitCubic) is refined span by span until it lies within the tolerance of P, with
// C0 joints where the base curve's curvature jumps. Where 1 - d·k <= 0 the offset has a cusp
// and there is no offset curve without self-intersection.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/offset.h"

namespace ormo {
namespace {

using Vec2 = CVec2<double>;

constexpr int kMaxSpans = 4096;

struct Sample {
  Vec2 p;   // offset point
  Vec2 dp;  // its derivative
};

// The offset point and derivative at t; false where the base curve has no tangent.
bool OffsetAt(const CCurve2d& c, double d, double t, Sample& out) {
  Vec2 der = c.GetFirstDer(t);
  double speed = der.Length();
  if (!(speed > 0) || !std::isfinite(speed)) return false;
  Vec2 n = der.Perp() / speed;
  out.p = c.GetPoint(t) + n * d;
  out.dp = der * (1 - d * c.GetCurvature(t));
  return true;
}

// 1 - d·k stays positive over the range: its smallest sampled value, refined near the worst
// sample by a golden-section search.
bool NoCusp(const CCurve2d& c, double d, double t0, double t1) {
  const int n = 1024;
  auto f = [&](double t) { return 1 - d * c.GetCurvature(t); };
  int worst = 0;
  double worstValue = 1e300;
  for (int i = 0; i <= n; ++i) {
    double v = f(t0 + (t1 - t0) * i / n);
    if (!std::isfinite(v)) return false;
    if (v < worstValue) {
      worstValue = v;
      worst = i;
    }
  }
  if (worstValue <= 0) return false;
  double a = t0 + (t1 - t0) * std::max(0, worst - 1) / n;
  double b = t0 + (t1 - t0) * std::min(n, worst + 1) / n;
  const double g = 0.6180339887498949;
  for (int it = 0; it < 60; ++it) {
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    if (f(x1) < f(x2)) {
      b = x2;
    } else {
      a = x1;
    }
  }
  return f((a + b) / 2) > 0;
}

bool Crosses(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& e) {
  auto side = [](const Vec2& p, const Vec2& q, const Vec2& r) { return (q - p).Cross(r - p); };
  double d1 = side(a, b, c), d2 = side(a, b, e), d3 = side(c, e, a), d4 = side(c, e, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The polyline crosses itself (neighbouring segments and the closing joint excepted). The
// segments are swept in the order of their boxes along the polyline's longer extent, so that
// each is tested only against those whose boxes overlap it along that axis.
bool SelfCrossing(const std::vector<Vec2>& pts, bool closed) {
  const int m = static_cast<int>(pts.size()) - 1;
  if (m < 3) return false;
  CBox2<double> all;
  for (const Vec2& p : pts) all.Add(p);
  const bool alongX = all.max.x - all.min.x >= all.max.y - all.min.y;
  std::vector<CBox2<double>> boxes(m);
  std::vector<int> order(m);
  for (int i = 0; i < m; ++i) {
    boxes[i].Add(pts[i]);
    boxes[i].Add(pts[i + 1]);
    order[i] = i;
  }
  auto low = [&](int i) { return alongX ? boxes[i].min.x : boxes[i].min.y; };
  auto high = [&](int i) { return alongX ? boxes[i].max.x : boxes[i].max.y; };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return low(a) < low(b); });
  for (int a = 0; a < m; ++a) {
    const int i = order[a];
    for (int b = a + 1; b < m && low(order[b]) <= high(i); ++b) {
      const int j = order[b];
      const int first = std::min(i, j), second = std::max(i, j);
      if (second - first < 2) continue;
      if (closed && first == 0 && second == m - 1) continue;
      if (!boxes[i].Intersects(boxes[j])) continue;
      if (Crosses(pts[first], pts[first + 1], pts[second], pts[second + 1])) return true;
    }
  }
  return false;
}

// The distinct knots of the curve over its range, ends included: its polynomial spans.
std::vector<double> SpanBreaks(const CNurbsCurve2d& c) {
  std::vector<double> breaks = {c.StartT()};
  for (double k : c.Knots())
    if (k > breaks.back() && k < c.EndT()) breaks.push_back(k);
  breaks.push_back(c.EndT());
  return breaks;
}

CCurve2d* FreeFormOffset(const CCurve2d& c, double d) {
  double t0 = c.StartT(), t1 = c.EndT();
  if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return nullptr;
  if (!NoCusp(c, d, t0, t1)) return nullptr;
  CBox2<double> box = c.Box();
  double size = std::max(box.max.x - box.min.x, box.max.y - box.min.y) + std::fabs(d);
  double tol = CurveOffsetTolerance(size);

  // Eight spans and the base curve's knots to start with, so that each span is smooth; the
  // knots where the base curve's curvature jumps are joints, since there the offset's
  // derivative C'(1 - d k) jumps with it.
  std::vector<double> params;
  for (int i = 0; i <= 8; ++i) params.push_back(t0 + (t1 - t0) * i / 8);
  params.back() = t1;
  std::vector<double> joints;
  if (c.Type() == kCurve2dNurbs) {
    const CNurbsCurve2d& nurbs = static_cast<const CNurbsCurve2d&>(c);
    for (double k : nurbs.Knots())
      if (k > t0 && k < t1) params.push_back(k);
    std::sort(params.begin(), params.end());
    params.erase(std::unique(params.begin(), params.end()), params.end());
    joints = nurbs.CurvatureBreaks();
  }
  auto offset = [&c, d](double t, Vec2& p, Vec2& dp) {
    Sample s;
    if (!OffsetAt(c, d, t, s)) return false;
    p = s.p;
    dp = s.dp;
    return true;
  };
  CNurbsCurve2d* result = Curve2dFitCubic(offset, params, joints, tol, kMaxSpans);
  if (!result) return nullptr;
  if (result->IsDegenerate()) {
    result->Free();
    return nullptr;
  }

  std::vector<Vec2> poly;
  const std::vector<double> breaks = SpanBreaks(*result);
  for (size_t i = 0; i + 1 < breaks.size(); ++i)
    for (int k = 0; k < 8; ++k)
      poly.push_back(result->GetPoint(breaks[i] + (breaks[i + 1] - breaks[i]) * k / 8));
  poly.push_back(result->GetPoint(breaks.back()));
  bool closed = (poly.front() - poly.back()).Length() <= tol;
  if (SelfCrossing(poly, closed)) {
    result->Free();
    return nullptr;
  }
  return result;
}

}  // namespace

CCurve2d* Curve2dOffsetWithoutSelfIntersect(const CCurve2d* curve, double d) {
  if (!curve || curve->IsDegenerate() || !std::isfinite(d)) return nullptr;
  switch (curve->Type()) {
    case kCurve2dLine:
    case kCurve2dArc: {
      CCurve2d* copy = curve->Clone();
      if (!copy->Offset(d)) {
        copy->Free();
        return nullptr;
      }
      return copy;
    }
    case kCurve2dNurbs:
    case kCurve2dEllipse:
      return FreeFormOffset(*curve, d);
    default:
      return nullptr;
  }
}

}  // namespace ormo
