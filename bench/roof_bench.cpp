// CreateRoof on regular n-gons at 30°, beside the bare skeleton run on the same outline (the
// engine's share of the roof). The time beyond the engine's should grow at most as n².

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/vec.h"
#include "ormo/roof.h"
#include "skeleton/skeleton.h"

namespace ormo {
namespace {

const double kAngle = kPi / 6;

// A regular n-gon of circumradius 10 m (mm units: 10000), counter-clockwise.
std::vector<CVec2<double>> RegularPolygon(int n) {
  std::vector<CVec2<double>> points;
  for (int i = 0; i < n; ++i) {
    double a = kTwoPi * i / n;
    points.emplace_back(10000 * std::cos(a), 10000 * std::sin(a));
  }
  return points;
}

void BM_CreateRoof(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<CVec2<double>> points = RegularPolygon(n);
  CPolygon* footprint = new CPolygon(points.data(), n);
  for (auto _ : state) {
    CRoofBuilder builder(CCoord3<double>(), footprint, std::vector<double>(n, kAngle),
                         std::vector<double>(n, 0.0), 200, 0, 0);
    CBrepBody* body = builder.CreateRoof();
    if (!body) state.SkipWithError("no roof");
    benchmark::DoNotOptimize(body);
    if (body) body->Free();
  }
  footprint->Free();
}

void BM_SkeletonOnly(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<CVec2<double>> points = RegularPolygon(n);
  for (auto _ : state) {
    std::vector<tLine*> ring;
    for (int i = 0; i < n; ++i) {
      tLine* r = new tLine;
      r->angle = kAngle;
      r->segment = new CLine2d(points[i], points[(i + 1) % n]);
      ring.push_back(r);
    }
    ssSkeleton* engine = new ssSkeleton;
    engine->AddOuterPolygon(&ring);
    benchmark::DoNotOptimize(engine->ExtractSkeleton(DBL_MAX));
    delete engine;
    DestroyTLineVector(ring);
  }
}

BENCHMARK(BM_CreateRoof)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonOnly)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ormo
