// The skeleton-based earthwork slope builder's whole build beside the skeleton engine's own runs
// on the same rings (the builder's core step): the [0, 100]^2 square (value -1, height 10), a
// star of 256 vertices with uniform values, and a square with 16 square holes. The peer runs one
// engine per loop as the builder does: the outer loop turned clockwise as a further ring, clipped
// at the height; each hole counter-clockwise as the outer ring, in full.
//
// Outlines with arcs are built with exact cone faces beside the same outline with each arc
// replaced by its 25 chords (the faceted build of lines, the peer): the rounded square, and a
// 32-gon with every corner rounded and 8 rounded square holes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fillet_outline.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "skeleton/skeleton.h"

namespace {

using ormo::CVec2;
using Pts = std::vector<CVec2<double>>;

struct Outline {
  Pts outer;               // counter-clockwise
  std::vector<Pts> holes;  // clockwise
  double value = -1;
  double holeValue = -1;
  double height = 10;
};

Outline SquareOutline() { return {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {}, -1, -1, 10}; }

Outline StarOutline() {
  Outline o;
  for (int i = 0; i < 256; ++i) {
    const double r = i % 2 == 0 ? 1000 : 700;
    const double a = ormo::kTwoPi * i / 256;
    o.outer.push_back({r * std::cos(a), r * std::sin(a)});
  }
  o.value = -50;
  o.height = 100;
  return o;
}

Outline HolesOutline() {
  Outline o{{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {}, -10, -5, 10};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double x = 100 + 225.0 * i;
      const double y = 100 + 225.0 * j;
      o.holes.push_back({{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}});
    }
  return o;
}

ormo::CBrepBody* Build(const Outline& o) {
  ormo::CPolygon polygon(o.outer.data(), static_cast<int>(o.outer.size()));
  std::vector<double> values(o.outer.size(), o.value);
  for (const Pts& hole : o.holes) {
    polygon.AddLoop(new ormo::CLoop(hole.data(), static_cast<int>(hole.size())));
    values.insert(values.end(), hole.size(), o.holeValue);
  }
  ormo::GEarthworkSlopeBuilder builder(ormo::CCoord3<double>(), &polygon, values, o.height,
                                       nullptr);
  return builder.CreateEarchworkSlope(false);
}

std::vector<ormo::tLine*> Ring(const Pts& pts, bool reversed, double angle) {
  std::vector<ormo::tLine*> ring;
  const int n = static_cast<int>(pts.size());
  for (int k = 0; k < n; ++k) {
    const int i = reversed ? n - 1 - k : k;
    const int j = reversed ? (i + n - 1) % n : (i + 1) % n;
    ormo::tLine* record = new ormo::tLine;
    record->segment = new ormo::CLine2d(pts[i], pts[j]);
    record->angle = angle;
    ring.push_back(record);
  }
  return ring;
}

size_t RunPeer(const Outline& o) {
  size_t faces = 0;
  const auto run = [&faces, &o](const Pts& pts, bool outer, double value) {
    std::vector<ormo::tLine*> ring = Ring(pts, true, std::atan(o.height / std::fabs(value)));
    ormo::ssSkeleton* engine = new ormo::ssSkeleton;
    engine->SetCollinearMode(1);
    if (outer) {
      engine->AddInnerPolygon(&ring);
      if (engine->ExtractSkeletonClipped(o.height)) faces += engine->m_faces.size();
    } else {
      engine->AddOuterPolygon(&ring);
      if (engine->ExtractSkeleton(o.height)) faces += engine->m_faces.size();
    }
    delete engine;
    ormo::DestroyTLineVector(ring);
  };
  run(o.outer, true, o.value);
  for (const Pts& hole : o.holes) run(hole, false, o.holeValue);
  return faces;
}

void Builder(benchmark::State& state, Outline (*make)()) {
  const Outline o = make();
  ormo::CBrepBody* check = Build(o);
  if (!check) state.SkipWithError("no body");
  if (check) check->Free();
  for (auto _ : state) {
    ormo::CBrepBody* body = Build(o);
    benchmark::DoNotOptimize(body);
    if (body) body->Free();
  }
}

void Skeleton(benchmark::State& state, Outline (*make)()) {
  const Outline o = make();
  for (auto _ : state) benchmark::DoNotOptimize(RunPeer(o));
}

// The loop of the corners (counter-clockwise) with every corner rounded by a tangent arc of
// radius r, or the same loop with each arc replaced by its chords when chords > 0; one value per
// curve. A hole is turned clockwise.
void AddFilleted(ormo::CPolygon& polygon, const Pts& corners, double r, bool clockwise, int chords,
                 double value, std::vector<double>& values) {
  ormo::test::Filleted filleted = ormo::test::Fillet(corners, r, chords > 0 ? chords : 1);
  ormo::CLoop* loop = filleted.loop;
  if (chords > 0) {
    ormo::ReleaseObject(loop);
    loop = new ormo::CLoop(filleted.chorded.data(), static_cast<int>(filleted.chorded.size()));
  }
  if (clockwise) loop->Reverse();
  values.insert(values.end(), static_cast<std::size_t>(loop->CoedgeCount()), value);
  polygon.AddLoop(loop);
}

// [0, 10000]^2 with corners of radius 2000, value -1000, height 2000.
void RoundedSquare(ormo::CPolygon& polygon, std::vector<double>& values, int chords) {
  AddFilleted(polygon, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, 2000, false, chords, -1000,
              values);
}

// A 32-gon of radius 20000 with corners of radius 2000, value -1000, and 8 square holes 2400
// wide with corners of radius 400 on a ring of radius 12000, value -200; height 2000.
void RoundedPolygonWithHoles(ormo::CPolygon& polygon, std::vector<double>& values, int chords) {
  Pts outer;
  for (int i = 0; i < 32; ++i) {
    const double a = ormo::kTwoPi * i / 32;
    outer.push_back({20000 * std::cos(a), 20000 * std::sin(a)});
  }
  AddFilleted(polygon, outer, 2000, false, chords, -1000, values);
  for (int i = 0; i < 8; ++i) {
    const double a = ormo::kTwoPi * i / 8;
    const double x = 12000 * std::cos(a) - 1200;
    const double y = 12000 * std::sin(a) - 1200;
    AddFilleted(polygon, {{x, y}, {x + 2400, y}, {x + 2400, y + 2400}, {x, y + 2400}}, 400, true,
                chords, -200, values);
  }
}

ormo::CBrepBody* BuildArcs(void (*make)(ormo::CPolygon&, std::vector<double>&, int), int chords) {
  ormo::CPolygon polygon;
  std::vector<double> values;
  make(polygon, values, chords);
  ormo::GEarthworkSlopeBuilder builder(ormo::CCoord3<double>(), &polygon, values, 2000, nullptr);
  return builder.CreateEarchworkSlope(false);
}

// chords 0: exact cone faces; 25: the faceted peer.
void Arcs(benchmark::State& state, void (*make)(ormo::CPolygon&, std::vector<double>&, int),
          int chords) {
  ormo::CBrepBody* check = BuildArcs(make, chords);
  if (!check || !check->IsStrictlyValid(nullptr)) state.SkipWithError("no valid body");
  if (check) check->Free();
  for (auto _ : state) {
    ormo::CBrepBody* body = BuildArcs(make, chords);
    benchmark::DoNotOptimize(body);
    if (body) body->Free();
  }
}

}  // namespace

BENCHMARK_CAPTURE(Arcs, RoundedSquareCones, RoundedSquare, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Arcs, RoundedSquareChords25, RoundedSquare, 25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Arcs, Rounded32With8HolesCones, RoundedPolygonWithHoles, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Arcs, Rounded32With8HolesChords25, RoundedPolygonWithHoles, 25)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Builder, Square, SquareOutline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Skeleton, Square, SquareOutline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Builder, Star256, StarOutline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Skeleton, Star256, StarOutline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Builder, SixteenHoles, HolesOutline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Skeleton, SixteenHoles, HolesOutline)->Unit(benchmark::kMillisecond);
