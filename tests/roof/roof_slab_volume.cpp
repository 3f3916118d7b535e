/*
 * Integrates slab volumes in two independent ways. SlabVolume applies Simpson's rule in y to each
 * strip, taking every slice from Row, which splits x where two of the given planes meet; the edge
 * and wall helpers build such planes. IntegralOfArea instead integrates a footprint's area over
 * the inset distance, using the closed forms that ArcFootprintShrunkArea picks.
 */
#include "roof_slab_volume.h"

#include <algorithm>
#include <cmath>

namespace ormo::roof_test {

SlabPlane EdgePlane(const CVec2<double>& p, const CVec2<double>& q, double angle, double drop) {
  CVec2<double> d = q - p;
  // p and q must differ, or the normal divides by zero.
  double l = std::sqrt(d.x * d.x + d.y * d.y);
  // Inward normal (left of p -> q): (-dy, dx) / l; distance = n . (x - p).
  double nx = -d.y / l, ny = d.x / l;
  double k = std::tan(angle);
  return {k * nx, k * ny, -k * (nx * p.x + ny * p.y) - drop};
}

SlabPlane SquareWallPlane(const CVec2<double>& p, const CVec2<double>& q, double angle) {
  SlabPlane s = EdgePlane(p, q, angle);
  // EdgePlane gives tan * distance, so scaling by -1/tan^2 leaves -cot * distance and keeps the
  // edge at zero.
  double f = -1.0 / (std::tan(angle) * std::tan(angle));
  return {s.a * f, s.b * f, s.c * f};
}

namespace {

// planes must hold every plane of both top and bottom; a kink left out would fall inside a
// trapezoid.
double Row(double y, double x0, double x1, const SlabHeight& top, const SlabHeight& bottom,
           const std::vector<SlabPlane>& planes) {
  std::vector<double> xs{x0, x1};
  for (size_t i = 0; i < planes.size(); ++i)
    for (size_t j = i + 1; j < planes.size(); ++j) {
      double da = planes[i].a - planes[j].a;
      if (std::fabs(da) < 1e-14) continue;
      double x = ((planes[j].b - planes[i].b) * y + planes[j].c - planes[i].c) / da;
      if (x > x0 && x < x1) xs.push_back(x);
    }
  std::sort(xs.begin(), xs.end());
  auto h = [&](double x) { return std::max(0.0, top(x, y) - bottom(x, y)); };
  double sum = 0;
  for (size_t i = 1; i < xs.size(); ++i)
    sum += 0.5 * (xs[i] - xs[i - 1]) * (h(xs[i]) + h(xs[i - 1]));
  return sum;
}

}  // namespace

double SlabVolume(const std::vector<SlabStrip>& strips, const SlabHeight& top,
                  const SlabHeight& bottom, const std::vector<SlabPlane>& planes) {
  double volume = 0;
  const int n = 4000;  // even
  for (const SlabStrip& s : strips) {
    double hy = (s.y1 - s.y0) / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
      double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
      sum += w * Row(s.y0 + i * hy, s.x0, s.x1, top, bottom, planes);
    }
    volume += sum * hy / 3;
  }
  return volume;
}

// For t = 0.2 at 30 degrees, 0.2309401... becomes 0.23094.
double TruncatedOffset(double t, double angle) {
  return std::trunc(t / std::cos(angle) * 100000.0) / 100000.0;
}

namespace {

// The integral of sqrt(r^2 - y^2) for y from -h to h, so h must not exceed r.
double HalfDiscStrip(double r, double h) {
  return h * std::sqrt(r * r - h * h) + r * r * std::asin(h / r);
}
double ShrunkConvex(double t) {
  return (6 - 2 * t) * (8 - t) + HalfDiscStrip(std::sqrt(13.0) - t, 3 - t);
}
// The width 14 - t runs from the arc's centre at x = -4 to the moved line edge at x = 10 - t.
double ShrunkConcave(double t) { return (6 - 2 * t) * (14 - t) - HalfDiscStrip(5 + t, 3 - t); }

}  // namespace

double ConvexArcSegment() {
  double alpha = 2 * std::asin(3 / std::sqrt(13.0));
  return 13 * (alpha - std::sin(alpha)) / 2;
}

double ConcaveArcSegment() {
  double alpha = 2 * std::asin(3 / 5.0);
  return 25 * (alpha - std::sin(alpha)) / 2;
}

AreaOfT ArcFootprintShrunkArea(bool convex) { return convex ? ShrunkConvex : ShrunkConcave; }

double IntegralOfArea(AreaOfT area, double w) {
  const int n = 2000;
  double sum = area(0) + area(w);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * area(w * i / n);
  return sum * w / (3 * n);
}

}  // namespace ormo::roof_test
