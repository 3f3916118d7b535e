// Earthwork slopes through the public call (EarthworkSlope with one value per edge), each case
// beside the engine's own first step on the same outline and values: the kernel's stepped
// offset (StepOffset_A with the engine's step, 0.001), the peer whose time the whole call should
// stay within three times of. Cases: a regular 64-gon whose offset has no event (the frustum
// path), the square with a collapsing square hole, and random star-shaped outlines of 64 and 256
// vertices offset inward so that some of their spikes vanish (events, band assembly).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/earthwork_engine.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

using Pt = CVec2<double>;

struct SlopeCase {
  CPolygon* outline = nullptr;
  std::vector<double> values;
  double height = 0;
};

CLoop* LineLoop(const std::vector<Pt>& points) {
  CLoop* loop = new CLoop();
  for (size_t i = 0; i < points.size(); ++i)
    loop->AddCurve(new CLine2d(points[i], points[(i + 1) % points.size()]), false);
  return loop;
}

// A regular 64-gon of radius 50 m, offset outward by 3 m over 2 m: no event.
SlopeCase RegularPolygon() {
  std::vector<Pt> points;
  for (int i = 0; i < 64; ++i)
    points.push_back({50000 * std::cos(kTwoPi * i / 64), 50000 * std::sin(kTwoPi * i / 64)});
  SlopeCase c;
  c.outline = new CPolygon(points.data(), static_cast<int>(points.size()));
  c.values.assign(64, -3000);
  c.height = 2000;
  return c;
}

// The square [0, 100]^2 widening by 1 with a clockwise square hole of side 4 about its middle
// that closes at half the height of 10 (mm).
SlopeCase SquareWithClosingHole() {
  SlopeCase c;
  c.outline = new CPolygon();
  c.outline->AddLoop(LineLoop({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  c.outline->AddLoop(LineLoop({{48, 48}, {48, 52}, {52, 52}, {52, 48}}));
  c.values = {-1, -1, -1, -1, -4, -4, -4, -4};
  c.height = 10;
  return c;
}

// A star-shaped outline of n vertices in [0, 100]^2 (angles jittered in their sectors, radii
// 25 to 50), offset inward by value over 10 (mm): its narrowest spikes vanish on the way up.
SlopeCase RandomStar(int n, double value) {
  std::mt19937 random(static_cast<uint32_t>(n));
  std::uniform_real_distribution<double> jitter(0.1, 0.9), radius(0.5, 1.0);
  std::vector<Pt> points;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * (i + jitter(random)) / n;
    const double r = 50 * radius(random);
    points.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
  }
  SlopeCase c;
  c.outline = new CPolygon(points.data(), n);
  c.values.assign(n, value);
  c.height = 10;
  return c;
}

void Release(SlopeCase& c) {
  if (c.outline) c.outline->Free();
  c.outline = nullptr;
}

void RunSlope(benchmark::State& state, SlopeCase (*make)()) {
  SlopeCase c = make();
  GArchiBodyBuilder builder(false);
  int built = 0;
  for (auto _ : state) {
    CBrepBody* body =
        builder.EarthworkSlope(CCoord3<double>(), c.outline, c.height, c.values.data());
    benchmark::DoNotOptimize(body);
    if (body) {
      ++built;
      body->Free();
    }
  }
  state.counters["built"] = static_cast<double>(built) / std::max<int64_t>(1, state.iterations());
  Release(c);
}

void RunStepOffset(benchmark::State& state, SlopeCase (*make)()) {
  SlopeCase c = make();
  int intervals = 0;
  for (auto _ : state) {
    std::vector<COffsetInterval*> found;
    CPolygon* top = StepOffset_A(c.outline, c.values, found, 0.001);
    benchmark::DoNotOptimize(top);
    intervals = static_cast<int>(found.size());
    CleanupOffsetIntervals(found, top);
  }
  state.counters["intervals"] = intervals;
  Release(c);
}

// About a quarter (64) and a tenth (256) of the largest inward offset: 10 and 3 intervals.
SlopeCase Star64() { return RandomStar(64, 3); }
SlopeCase Star256() { return RandomStar(256, 0.5); }

BENCHMARK_CAPTURE(RunSlope, Regular64gon, &RegularPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunStepOffset, Regular64gon, &RegularPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunSlope, SquareWithClosingHole, &SquareWithClosingHole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunStepOffset, SquareWithClosingHole, &SquareWithClosingHole)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunSlope, Star64, &Star64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunStepOffset, Star64, &Star64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunSlope, Star256, &Star256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunStepOffset, Star256, &Star256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ormo
