// Recognition of stored pipe fittings: GetSamePipeBody on a fitting of n heads, the main pipe
// up the z axis and n - 1 alike branches in the plane z = 0 at uneven angles, so that every
// pair of segments passes the per-segment tests and only the geometry tells the matchings
// apart. The candidate is the fitting rotated, translated and listed with its branches in
// reverse order (the last matching of the search); the miss has one branch turned a degree,
// so that every matching is tried.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/recognize_fixtures.h"

namespace {

using namespace ormo;
using test::Fitting;

// Branch k at 360 k / n + 5 k^2 degrees (uneven, so the fitting has no symmetry); turn is added
// to the last one's angle.
Fitting Star(int n, double turn) {
  test::Owned<CPolygon> circle = test::CircleSection(25);
  test::Owned<CCurve3d> mainPath = test::LinePath({0, 0, -500}, {0, 0, 0});
  Fitting f;
  f.Add({circle.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60});
  for (int k = 1; k < n; ++k) {
    const double degrees = 360.0 * k / n + 5.0 * k * k + (k == n - 1 ? turn : 0);
    const double a = degrees * kPi / 180;
    test::Owned<CCurve3d> path =
        test::LinePath({0, 0, 0}, {500 * std::cos(a), 500 * std::sin(a), 0});
    f.Add({circle.get(), path.get(), {0, 0, 1}, 2, {0, 0}, 50});
  }
  return f;
}

// The star rotated by 30 degrees about an oblique axis and translated, branches reversed.
Fitting Candidate(int n, double turn) {
  const CVec3<double> axis = CVec3<double>(1, 2, 3) * (1 / std::sqrt(14.0));
  Fitting moved =
      test::Moved(Star(n, turn), test::RotationThenTranslation(axis, kPi / 6, {1000, -500, 250}));
  Fitting out;
  out.segments.push_back(std::move(moved.segments[0]));
  for (int k = n - 1; k >= 1; --k) out.segments.push_back(std::move(moved.segments[k]));
  return out;
}

void BM_RecogniseStar(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool miss = state.range(1) != 0;
  Fitting stored = Star(n, 0);
  Fitting candidate = Candidate(n, miss ? 1 : 0);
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
