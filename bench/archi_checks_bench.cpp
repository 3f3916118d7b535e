// The architectural builders at the sizes users give (mm), for the part of their time that the
// body checks (IsValid, CalDisEpsilon) take: every BM_Checks benchmark builds one body per
// iteration (last argument 0), or runs both checks once per iteration on the body built (last
// argument 1); a profile of a build (perf record, then the inclusive shares of
// CBrepBody::IsValid and CBrepBody::CalDisEpsilon) gives the checks' share of that builder as
// it calls them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace {
namespace checks {

using ormo::CVec2;
using ormo::kPi;
using ormo::CVec3;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// Part 0 builds one body per iteration and releases it; part 1 builds one body and runs the
// checks the builders run on what they return, CalDisEpsilon and IsValid(0x101F), once per
// iteration on it (a profile of part 0 tells how often each builder calls them).
void RunBuild(benchmark::State& state, int part, const std::function<ormo::CBody*()>& build) {
  if (part == 1) {
    ormo::CBody* body = build();
    if (!body || body->Type() != ormo::CBody::kBodyBrep) {
      if (body) body->Free();
      state.SkipWithError("no boundary representation");
      return;
    }
    auto* brep = static_cast<ormo::CBrepBody*>(body);
    for (auto _ : state) {
      brep->CalDisEpsilon();
      benchmark::DoNotOptimize(brep->IsValid(0x101F));
    }
    state.counters["faces"] = brep->FaceCount();
    body->Free();
    return;
  }
  int faces = 0;
  for (auto _ : state) {
    ormo::CBody* body = build();
    if (!body) {
      state.SkipWithError("no body");
      return;
    }
    if (body->Type() == ormo::CBody::kBodyBrep)
      faces = static_cast<ormo::CBrepBody*>(body)->FaceCount();
    body->Free();
  }
  state.counters["faces"] = faces;
}

// The last argument of every benchmark: 0 the build, 1 the checks on its body.
int Part(const benchmark::State& state, int index) { return static_cast<int>(state.range(index)); }

// A spiral flight of three quarters of a turn from 0 to 3000 mm: 18 treads 1200 wide about an
// inner radius of 800, a slab 150 thick.
void BM_ChecksSpiralFlight(benchmark::State& state) {
  const int treads = static_cast<int>(state.range(0));
  const int riser = static_cast<int>(std::lround(3000.0 / treads));
  ormo::GArchiBodyBuilder builder;
  RunBuild(state, Part(state, 1), [&] {
    return builder.SpiralFlight(V2(0, 0), 1200, 150, 800, 800, 1.5 * kPi, 0, 3000, false, riser,
                                false, true);
  });
}
BENCHMARK(BM_ChecksSpiralFlight)->ArgsProduct({{18, 54}, {0, 1}})->Unit(benchmark::kMillisecond);

// A straight flight of 17 treads over a trapezoidal footprint.
void BM_ChecksStraightFlight(benchmark::State& state) {
  ormo::GArchiBodyBuilder builder;
  std::vector<V2> corners = {{0, 0}, {4000, 0}, {4000, 1200}, {0, 1400}};
  ormo::CPolygon footprint(corners.data(), static_cast<int>(corners.size()));
  ormo::CPlane ground(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), {-1e100, 1e100}, {-1e100, 1e100});
  RunBuild(state, Part(state, 0), [&] {
    return builder.TrapezoidFlight(&footprint, &ground, 150, 175, 3000, 3, true, false);
  });
}
BENCHMARK(BM_ChecksStraightFlight)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A straight wall 6000 long, 240 thick, 3000 high; upright, then leaning by 0.1 rad.
void BM_ChecksStraightWall(benchmark::State& state) {
  const double lean = state.range(0) ? 0.1 : 0.0;
  ormo::GArchiBodyBuilder builder;
  ormo::CLine2d line(V2(0, 0), V2(6000, 0));
  RunBuild(state, Part(state, 1),
           [&] { return builder.WallBody(&line, 120, 240, lean, 0, 3000, 0, 3000); });
}
BENCHMARK(BM_ChecksStraightWall)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A quarter-circle wall of radius 5000; upright and level, then leaning and sloped.
void BM_ChecksArcWall(benchmark::State& state) {
  const bool lean = state.range(0) != 0;
  ormo::GArchiBodyBuilder builder;
  ormo::CArc2d arc(V2(0, 0), 5000, 0.0, kPi / 2, 1);
  RunBuild(state, Part(state, 1), [&] {
    return builder.WallBody(&arc, 120, 240, lean ? 0.1 : 0.0, 0, 3000, lean ? 500 : 0,
                            lean ? 3500 : 3000);
  });
}
BENCHMARK(BM_ChecksArcWall)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A wall along a free-form S-curve 16 m long.
void BM_ChecksCurvedWall(benchmark::State& state) {
  const V2 points[5] = {{0, 0}, {4000, 1000}, {8000, 0}, {12000, -1000}, {16000, 0}};
  const V2 tangents[5] = {{1, 0.3}, {1, 0}, {1, -0.3}, {1, 0}, {1, 0.3}};
  const double params[5] = {0, 4000, 8000, 12000, 16000};
  ormo::CNurbsCurve2d curve(5, points, tangents, params);
  ormo::GArchiBodyBuilder builder;
  RunBuild(state, Part(state, 0),
           [&] { return builder.WallBody(&curve, 120, 240, 0, 0, 3000, 0, 3000); });
}
BENCHMARK(BM_ChecksCurvedWall)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A window opening through a quarter-circle wall of radius 5000: a rectangle 800 x 1200, then
// an arched one (a half circle on the rectangle).
void BM_ChecksWindow(benchmark::State& state) {
  const bool arched = state.range(0) != 0;
  ormo::GArchiBodyBuilder builder;
  ormo::CArc2d arc(V2(0, 0), 5000, 0.0, kPi / 2, 1);
  ormo::CPolygon section;
  ormo::CLoop* loop = section.GetLoop(section.AddLoop());
  loop->AddCurve(new ormo::CLine2d(V2(-400, 0), V2(400, 0)), false);
  loop->AddCurve(new ormo::CLine2d(V2(400, 0), V2(400, 1200)), false);
  if (arched)
    loop->AddCurve(new ormo::CArc2d(V2(0, 1200), 400, ormo::CInterval<double>(0, 400 * kPi), 1),
                   false);
  else
    loop->AddCurve(new ormo::CLine2d(V2(400, 1200), V2(-400, 1200)), false);
  loop->AddCurve(new ormo::CLine2d(V2(-400, 1200), V2(-400, 0)), false);
  const double angle = kPi / 5;
  const V3 point(5000 * std::cos(angle), 5000 * std::sin(angle), 900);
  RunBuild(state, Part(state, 1), [&] {
    return builder.WindowBody(ormo::CCoord3<double>(), &arc, 100, 200, &section, point, 0);
  });
}
BENCHMARK(BM_ChecksWindow)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace checks
}  // namespace
