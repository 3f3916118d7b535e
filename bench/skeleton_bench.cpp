// The skeleton engine's full run beside CGAL's interior straight skeleton (EPICK) on the same
// outlines: random stars (with courtyards as users draw them, and jittered without), regular
// polygons, symmetric stars, combs and a courtyard whose concave side is chorded. Every slope is
// 45 degrees, so both compute the same skeleton.

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_from_polygon_with_holes_2.h>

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
using ormo::test::Shape;

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// Picks the outline generator in MakeShape. Each benchmark registered below binds one value, so
// Ours and Cgal can be run on the same family.
enum Family { kRandomStar, kHoledStar, kRegular, kSymmetricStar, kComb, kCourtyard };

// n is the size asked for, not a guarantee: some families hand the generator n / 2, n / 4 or n / 2
// - 1, and the caller counts the vertices of the result with VertexCount.
Shape MakeShape(Family family, int n) {
  switch (family) {
    case kRandomStar:
      return {"", ormo::test::RandomStar(17, n), {}};
    case kHoledStar: {
      // n vertices in all: two rectangular courtyards and the star around them.
      Pts outer = ormo::test::RadialStar(17, n - 8);
      // The star has to exist first, because the holes are placed by its inscribed radius about
      // the origin. With n = 64 the star gets 56 vertices and the two rectangles the other 8.
      return {"", outer,
              ormo::test::RectangleHoles(17, 2, ormo::test::InscribedRadius(outer, {0, 0}))};
    }
    case kRegular:
      return {"", ormo::test::RegularPolygon(n, 1000, 0.1), {}};
    case kSymmetricStar:
      return {"", ormo::test::SymmetricStar(n / 2), {}};
    case kComb:
      return {"", ormo::test::RandomComb(17, n / 4), {}};
    case kCourtyard:
      // n / 2 - 1 chords on each arc.
      return {"", ormo::test::ChordedCourtyard(n / 2 - 1), {}};
  }
  // Reached only by a value outside the enumerators, since every case returns.
  return {};
}

// A closed ring has as many edges as vertices, so this sum over the outline and its holes is also
// the number of faces expected of a skeleton.
size_t VertexCount(const Shape& shape) {
  size_t n = shape.outer.size();
  for (const Pts& hole : shape.holes) n += hole.size();
  return n;
}

// Allocates one record per edge, the last joining the final point back to the first. The caller
// must release them with DestroyTLineVector.
std::vector<tLine*> Ring(const Pts& pts) {
  std::vector<tLine*> ring;
  for (size_t i = 0; i < pts.size(); ++i) {
    tLine* record = new tLine;
    record->segment = new CLine2d(pts[i], pts[(i + 1) % pts.size()]);
    record->angle = ormo::kPi / 4;
    ring.push_back(record);
  }
  return ring;
}

// One full run of the engine, the rings freed after the engine as the callers do. The face count,
// or 0 when the run reports failure.
size_t RunEngine(const Shape& shape) {
  std::vector<std::vector<tLine*>> rings;
  rings.push_back(Ring(shape.outer));
  for (const Pts& hole : shape.holes) rings.push_back(Ring(hole));
  ssSkeleton* engine = new ssSkeleton;
  // The engine gets pointers to elements of rings, so every ring is pushed before this line; a
  // later push_back could move the elements.
  engine->AddOuterPolygon(&rings[0]);
  for (size_t i = 1; i < rings.size(); ++i) engine->AddInnerPolygon(&rings[i]);
  const bool finished = engine->ExtractSkeleton(DBL_MAX);
  // Read before the engine is deleted, as the faces are its member.
  size_t faces = finished ? engine->m_faces.size() : 0;
  delete engine;
  for (std::vector<tLine*>& ring : rings) ormo::DestroyTLineVector(ring);
  return faces;
}

// Keeps the order of the points, so each ring has the same orientation as in the shape.
CGAL::Polygon_2<K> ToPolygon(const Pts& pts) {
  CGAL::Polygon_2<K> polygon;
  for (const auto& p : pts) polygon.push_back(K::Point_2(p.x, p.y));
  return polygon;
}

// Conversion to CGAL's types and release of the skeleton fall inside the call, as building and
// freeing the rings do in RunEngine. A null skeleton gives 0.
size_t RunCgal(const Shape& shape) {
  CGAL::Polygon_with_holes_2<K> polygon(ToPolygon(shape.outer));
  for (const Pts& hole : shape.holes) polygon.add_hole(ToPolygon(hole));
  auto skeleton = CGAL::create_interior_straight_skeleton_2(polygon, K());
  return skeleton ? skeleton->size_of_faces() : 0;
}

void Ours(benchmark::State& state, Family family) {
  Shape shape = MakeShape(family, static_cast<int>(state.range(0)));
  // An untimed run first. A failed run returns 0 and so misses the count too; after SkipWithError
  // the timing loop runs no iterations.
  if (RunEngine(shape) != VertexCount(shape)) state.SkipWithError("one face per edge expected");
  for (auto _ : state) benchmark::DoNotOptimize(RunEngine(shape));
  state.counters["vertices"] = static_cast<double>(VertexCount(shape));
}

// Mirrors Ours step by step, so that the two times differ by the engine and its input conversion
// alone.
void Cgal(benchmark::State& state, Family family) {
  Shape shape = MakeShape(family, static_cast<int>(state.range(0)));
  if (RunCgal(shape) != VertexCount(shape)) state.SkipWithError("one face per edge expected");
  for (auto _ : state) benchmark::DoNotOptimize(RunCgal(shape));
  state.counters["vertices"] = static_cast<double>(VertexCount(shape));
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
BENCHMARK_CAPTURE(Ours, HoledStar, kHoledStar)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, HoledStar, kHoledStar)
    ->Arg(64)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
// The sizes are 2 above a power of two so that n / 2 - 1 comes out even: 1026 gives 512 chords on
// each arc, 4098 gives 2048.
BENCHMARK_CAPTURE(Ours, Courtyard, kCourtyard)->Arg(1026)->Arg(4098)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, Courtyard, kCourtyard)->Arg(1026)->Arg(4098)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, Regular, kRegular)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, Regular, kRegular)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, SymmetricStar, kSymmetricStar)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, SymmetricStar, kSymmetricStar)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);
// The comb generator receives n / 4, here 256 and 1024.
BENCHMARK_CAPTURE(Ours, Comb, kComb)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Cgal, Comb, kComb)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
