// Recognition of stored pipe fittings: GetSamePipeBody on a fitting of n heads, the main pipe
// up the z axis and n - 1 alike branches in the plane z = 0 at uneven angles, so that every
// pair of segments passes the per-segment tests and only the geometry tells the matchings
// apart. The candidate is the fitting rotated, translated and listed with its branches in
// reverse order (the last matching of the search); the miss has one branch turned a degree,
// so that every matching is tried.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/pipe.h"

namespace {

using namespace ormo;
using V3 = CVec3<double>;

struct Fitting {
  std::vector<std::unique_ptr<CPipeConstructParam>> segments;
  CPipeBodyRecognize::Description list() const {
    CPipeBodyRecognize::Description out;
    for (const auto& s : segments) out.push_back(s.get());
    return out;
  }
};

// Row-vector rotation by 30 degrees about an oblique axis, then a translation.
CMatrix4<double> Motion() {
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6), k = 1 - c;
  const double n = std::sqrt(14.0), x = 1 / n, y = 2 / n, z = 3 / n;
  const double col[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                            {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                            {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
  CMatrix4<double> m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = col[j][i];
  m(3, 0) = 1000, m(3, 1) = -500, m(3, 2) = 250;
  return m;
}

// Branch k at the angle 360 k / n + 5 k^2 degrees (uneven, so the fitting has no symmetry);
// turn adds to the last one's angle. The candidate lists the branches in reverse.
Fitting Star(int n, bool candidate, double turn) {
  CPolygon circle;
  const int loop = circle.AddLoop();
  circle.AddCurve(new CArc2d({0, 0}, 25, CInterval<double>(0, 2 * kPi * 25), 1), loop, false);
  const CMatrix4<double> m = candidate ? Motion() : CMatrix4<double>();
  auto add = [&](const V3& p, const V3& q, const V3& ref, int type, double shrink) {
    CLine3d path(m.TransformPoint(p), m.TransformPoint(q));
    return std::make_unique<CPipeConstructParam>(&circle, CVec2<double>(0, 0), &path,
                                                 m.TransformVector(ref), type, shrink, 1.0, true);
  };
  Fitting f;
  f.segments.push_back(add({0, 0, -500}, {0, 0, 0}, {0, 1, 0}, 3, 60));
  std::vector<std::unique_ptr<CPipeConstructParam>> branches;
  for (int k = 1; k < n; ++k) {
    double degrees = 360.0 * k / n + 5.0 * k * k;
    if (k == n - 1) degrees += turn;
    const double a = degrees * kPi / 180;
    branches.push_back(add({0, 0, 0}, {500 * std::cos(a), 500 * std::sin(a), 0}, {0, 0, 1}, 2, 50));
  }
  if (candidate)
    for (auto it = branches.rbegin(); it != branches.rend(); ++it)
      f.segments.push_back(std::move(*it));
  else
    for (auto& b : branches) f.segments.push_back(std::move(b));
  return f;
}

void BM_RecogniseStar(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool miss = state.range(1) != 0;
  Fitting stored = Star(n, false, 0);
  Fitting candidate = Star(n, true, miss ? 1 : 0);
  CPipeBodyRecognize registry;
  registry.AddData(1, stored.list());
  for (auto _ : state) {
    CMatrix4<double> m;
    bool found = false;
    benchmark::DoNotOptimize(registry.GetSamePipeBody(2, candidate.list(), m, found));
    if (found == miss) state.SkipWithError("unexpected result");
    registry.ClearData(2);
  }
}
BENCHMARK(BM_RecogniseStar)
    ->ArgsProduct({{4, 7, 10}, {0, 1}})
    ->ArgNames({"n", "miss"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
