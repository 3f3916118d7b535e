// Planar offsets of star outlines of growing size: the full offset with its map and the
// stepped offset with its intervals.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

// A wavy outline of n vertices about the origin: radius 4000 mm with five lobes of 800 mm and
// a little noise, so that an inward offset of 800 mm has events but keeps the core.
CPolygon* Star(int n) {
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> noise(-40, 40);
  std::vector<CVec2<double>> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    double r = 4000 + 800 * std::sin(5 * a) + noise(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return new CPolygon(pts.data(), n);
}

void BM_PolygonOffset(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CPolygon* p = Star(n);
  // Check the result once before timing.
  CPolygon* out = nullptr;
  COffsetCoedgeMap* map = PolygonOffset(p, out, 800.0, kOffsetConnectSharp, 1e-4);
  if (!map) state.SkipWithError("offset failed");
  int outCount = out ? out->CoedgeCount() : 0;
  delete map;
  if (out) out->Free();
  for (auto _ : state) {
    CPolygon* o = nullptr;
    COffsetCoedgeMap* m = PolygonOffset(p, o, 800.0, kOffsetConnectSharp, 1e-4);
    benchmark::DoNotOptimize(m);
    delete m;
    if (o) o->Free();
  }
  state.counters["coedges"] = n;
  state.counters["offsetCoedges"] = outCount;
  p->Free();
}
BENCHMARK(BM_PolygonOffset)->RangeMultiplier(2)->Range(8, 2048)->Unit(benchmark::kMillisecond);

void BM_StepOffset(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CPolygon* p = Star(n);
  std::vector<double> d(static_cast<size_t>(n), 800.0);
  std::vector<COffsetInterval*> check;
  CPolygon* out = StepOffset_A(p, d, check, 0.001);
  if (!out) state.SkipWithError("stepped offset failed");
  size_t intervals = check.size();
  for (COffsetInterval* iv : check) delete iv;
  if (out) out->Free();
  for (auto _ : state) {
    std::vector<COffsetInterval*> list;
    CPolygon* o = StepOffset_A(p, d, list, 0.001);
    benchmark::DoNotOptimize(o);
    for (COffsetInterval* iv : list) delete iv;
    if (o) o->Free();
  }
  state.counters["coedges"] = n;
  state.counters["intervals"] = static_cast<double>(intervals);
  p->Free();
}
BENCHMARK(BM_StepOffset)->RangeMultiplier(2)->Range(8, 2048)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ormo
