// The skeleton engine's full run beside CGAL's interior straight skeleton (EPICK) on the same
// outlines: random stars, regular polygons, symmetric stars and combs. Every slope is 45
// degrees, so both compute the same skeleton.

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <cstdio>
#include <cstdlib>

#include "ormo/kernel/line2d.h"
#include "skeleton/skeleton.h"
#include "skeleton_shapes.h"

namespace {

using ormo::CLine2d;
using ormo::ssSkeleton;
using ormo::tLine;
using ormo::test::Pts;

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

enum Family { kRandomStar, kRegular, kSymmetricStar, kComb };

Pts MakeOutline(Family family, int n) {
  switch (family) {
    case kRandomStar:
      return ormo::test::RandomStar(17, n);
    case kRegular:
      return ormo::test::RegularPolygon(n, 1000, 0.1);
    case kSymmetricStar:
      return ormo::test::SymmetricStar(n / 2);
    case kComb:
      return ormo::test::RandomComb(17, n / 4);
  }
  return {};
}

// One full run of the engine, the rings freed after the engine as the callers do.
size_t RunEngine(const Pts& outline) {
  std::vector<tLine*> ring;
  for (size_t i = 0; i < outline.size(); ++i) {
    tLine* record = new tLine;
    record->segment = new CLine2d(outline[i], outline[(i + 1) % outline.size()]);
    record->angle = ormo::test::kPi / 4;
    ring.push_back(record);
  }
  ssSkeleton* engine = new ssSkeleton;
  engine->AddOuterPolygon(&ring);
  engine->ExtractSkeleton(DBL_MAX);
  size_t faces = engine->m_faces.size();
  delete engine;
  ormo::DestroyTLineVector(ring);
  return faces;
}

size_t RunCgal(const Pts& outline) {
  CGAL::Polygon_2<K> polygon;
  for (const auto& p : outline) polygon.push_back(K::Point_2(p.x, p.y));
  auto skeleton = CGAL::create_interior_straight_skeleton_2(polygon, K());
  return skeleton ? skeleton->size_of_faces() : 0;
}

void Ours(benchmark::State& state, Family family) {
  Pts outline = MakeOutline(family, static_cast<int>(state.range(0)));
  if (RunEngine(outline) != outline.size()) state.SkipWithError("one face per edge expected");
  for (auto _ : state) benchmark::DoNotOptimize(RunEngine(outline));
  state.counters["vertices"] = static_cast<double>(outline.size());
}

void Cgal(benchmark::State& state, Family family) {
  Pts outline = MakeOutline(family, static_cast<int>(state.range(0)));
  if (RunCgal(outline) != outline.size()) state.SkipWithError("one face per edge expected");
  for (auto _ : state) benchmark::DoNotOptimize(RunCgal(outline));
  state.counters["vertices"] = static_cast<double>(outline.size());
}

BENCHMARK_CAPTURE(Ours, RandomStar, kRandomStar)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, RandomStar, kRandomStar)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, Regular, kRegular)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, Regular, kRegular)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, SymmetricStar, kSymmetricStar)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, SymmetricStar, kSymmetricStar)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, Comb, kComb)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, Comb, kComb)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
