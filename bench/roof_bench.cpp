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
#include "roof_footprints.h"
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

// The 10 x 6 rectangle of the roof tests drawn at k times its size, with a sloped arc at 30°:
// edge 1 convex (centre (8, 3), R = sqrt 13), or edge 3 concave (centre (-4, 3), R = 5).
// Thickness and heights scale alike, so every size gives the same roof; k = 1000 is a 10 m x 6 m
// roof drawn in millimetres. The cases: 0 the convex arc, 1 the concave arc, 2 the convex arc with
// edge 2 lowered by 0.3 k (the height step through the arc eave), 3 the concave arc with edge 0
// lowered by 0.3 k.
void BM_ArcRoof(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const double k = static_cast<double>(state.range(1));
  const bool convex = which % 2 == 0;
  std::vector<double> heights(4, 0.0);
  if (which == 2) heights[2] = -0.3 * k;
  if (which == 3) heights[0] = -0.3 * k;
  std::vector<int> ids{10, 11, 12, 13};
  CPolygon* footprint = roof_test::RectangleWithArcs(convex, !convex, k);
  for (auto _ : state) {
    CRoofBuilder builder(CCoord3<double>(), footprint, std::vector<double>(4, kAngle), heights,
                         0.2 * k, 0, 0, ids);
    CBrepBody* body = builder.CreateRoof();
    if (!body) state.SkipWithError("no roof");
    benchmark::DoNotOptimize(body);
    if (body) body->Free();
  }
  footprint->Free();
}

BENCHMARK(BM_CreateRoof)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletonOnly)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArcRoof)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 1000}})
    ->ArgNames({"case", "scale"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ormo
