// The architectural builders at the sizes users give and at the largest ones they accept: walls
// along lines, arcs and free-form curves, a window in an arc wall, straight and spiral stair
// flights by tread count, column caps by layer count. Each body is checked once before timing;
// the counters report its faces (and the element count swept). Every builder should grow at
// most linearly in its element count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/column_cap.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace {

using ormo::CBody;
using ormo::CVec2;
using ormo::CVec3;
using ormo::GArchiBodyBuilder;
using ormo::kPi;

// The body's face count, or -1 when its boundary representation fails IsValid(0x101F).
int CheckedFaceCount(const CBody* body) {
  ormo::CBrepBody* brep = body->CreateBrepBody(false);
  const int faces = brep && brep->IsValid(0x101F) ? brep->FaceCount() : -1;
  if (brep) brep->Free();
  return faces;
}

// Runs build() in the timing loop after one checked call; the body's faces as a counter.
template <class Build>
void TimeBuilder(benchmark::State& state, GArchiBodyBuilder& builder, Build build) {
  CBody* first = build();
  if (!first) {
    state.SkipWithError("no body");
    return;
  }
  const int faces = CheckedFaceCount(first);
  builder.EraseFaceTags(first);
  first->Free();
  if (faces < 0) {
    state.SkipWithError("invalid body");
    return;
  }
  state.counters["faces"] = faces;
  for (auto _ : state) {
    CBody* body = build();
    builder.EraseFaceTags(body);
    body->Free();
  }
}

// A wall 3 m high and 240 mm thick, its reference line in the middle, along the curve.
void TimeWall(benchmark::State& state, ormo::CCurve2d* curve, double lean, double endTop) {
  GArchiBodyBuilder builder;
  TimeBuilder(state, builder,
              [&] { return builder.WallBody(curve, 120, 240, lean, 0, 3000, 0, endTop); });
  curve->Free();
}

// Straight walls of 5 m and of 1 km, the longest the modeling range takes (a box; sloped and
// leaning, a hexahedron).
void BM_BuildStraightWall(benchmark::State& state) {
  const double length = static_cast<double>(state.range(0));
  TimeWall(state, new ormo::CLine2d(CVec2<double>{0, 0}, CVec2<double>{length, 0}),
           state.range(1) ? 0.1 : 0, state.range(1) ? 3500 : 3000);
}
BENCHMARK(BM_BuildStraightWall)->ArgsProduct({{5000, 1000000}, {0, 1}});

// Arc walls of a quarter turn at radii of 5 m and 600 m (some 940 m long, near the longest
// curve the modeling range takes): upright and level (an extruded annulus sector), and leaning
// with a sloped top (the face-by-face cone and spiral wall).
void BM_BuildArcWall(benchmark::State& state) {
  const double radius = static_cast<double>(state.range(0));
  TimeWall(state, new ormo::CArc2d(CVec2<double>{0, 0}, radius, 0.0, kPi / 2, 1),
           state.range(1) ? 0.1 : 0, state.range(1) ? 3500 : 3000);
}
BENCHMARK(BM_BuildArcWall)->ArgsProduct({{5000, 600000}, {0, 1}});

// A free-form wall through n points 2.5 m apart swinging 1.5 m to either side: 10 m at n = 5.
void BM_BuildFreeFormWall(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<CVec2<double>> points(n), tangents(n);
  std::vector<double> params(n);
  const double swing[4] = {0, 1500, 0, -1000};
  for (int i = 0; i < n; ++i) {
    points[i] = {2500.0 * i, swing[i % 4]};
    params[i] = i;
  }
  TimeWall(state, new ormo::CNurbsCurve2d(n, points.data(), tangents.data(), params.data()),
           state.range(1) ? 0.05 : 0, 3000);
  state.counters["points"] = n;
}
BENCHMARK(BM_BuildFreeFormWall)
    ->ArgsProduct({{5, 10, 20, 40}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A window 800 wide and 1200 high through an arc wall of radius 5 m (and 600 m).
void BM_BuildWindowInArcWall(benchmark::State& state) {
  const double radius = static_cast<double>(state.range(0));
  GArchiBodyBuilder builder;
  ormo::CArc2d arc(CVec2<double>{0, 0}, radius, 0.0, kPi / 2, 1);
  const CVec2<double> corners[4] = {{-400, 0}, {400, 0}, {400, 1200}, {-400, 1200}};
  ormo::CPolygon section(corners, 4);
  const CVec3<double> point{radius * std::cos(kPi / 5), radius * std::sin(kPi / 5), 900};
  TimeBuilder(state, builder, [&] {
    return builder.WindowBody(ormo::CCoord3<double>(), &arc, 100, 200, &section, point, 0);
  });
}
BENCHMARK(BM_BuildWindowInArcWall)->Arg(5000)->Arg(600000);

// A straight flight of n treads over a rectangular footprint 1.2 m wide (range(1) 0) or a
// trapezoid widening to 1.8 m (1): 18 treads are a storey (risers of 175 mm, treads of 280 mm);
// more treads share a rise and a run of 10 m, up to the 10,000 treads of 1 mm that a flight
// takes at the most.
void BM_BuildStraightFlight(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const double riser = n == 18 ? 175.0 : 10000.0 / n;
  const double run = n == 18 ? 280.0 * n : 10000.0;
  const double far = state.range(1) ? 300 : 0;
  const CVec2<double> corners[4] = {{0, 0}, {1200, 0}, {1200 + far, run}, {-far, run}};
  ormo::CPolygon footprint(corners, 4);
  ormo::CPlane ground(CVec3<double>{0, 0, 0}, CVec3<double>{1, 0, 0}, CVec3<double>{0, 1, 0},
                      {-1e100, 1e100}, {-1e100, 1e100});
  GArchiBodyBuilder builder;
  TimeBuilder(state, builder, [&] {
    return builder.TrapezoidFlight(&footprint, &ground, 150, riser, riser * n, 0, true, false);
  });
  state.counters["treads"] = n;
}
BENCHMARK(BM_BuildStraightFlight)
    ->ArgsProduct({{18, 1000, 2000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A spiral flight of n treads of 175 mm, three quarters of a turn per 17 treads, inner radius
// 800 mm, 1.2 m wide.
void BM_BuildSpiralFlight(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GArchiBodyBuilder builder;
  const double angle = 1.5 * kPi * n / 17;
  TimeBuilder(state, builder, [&] {
    return builder.SpiralFlight({0, 0}, 1200, 150, 800, 800, angle, 0, 175.0 * n, false, 175, false,
                                true);
  });
  state.counters["treads"] = n;
}
BENCHMARK(BM_BuildSpiralFlight)
    ->Arg(18)
    ->Arg(200)
    ->Arg(800)
    ->Arg(3150)
    ->Unit(benchmark::kMillisecond);

// A column cap of n layers 100 mm apart, square sections alternating between 600 and 800 mm
// wide and an octagon every third layer: 3 layers is a usual capital.
void BM_BuildColumnCap(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<ormo::CPolygon*> sections;
  std::vector<ormo::GColumnCapBuilder::GLayer> layers;
  for (int i = 0; i < n; ++i) {
    const double r = i % 2 ? 400 : 300;
    std::vector<CVec2<double>> outline;
    const int sides = i % 3 == 2 ? 8 : 4;
    for (int k = 0; k < sides; ++k) {
      const double a = kPi / sides + 2 * kPi * k / sides;
      outline.push_back({r * std::cos(a), r * std::sin(a)});
    }
    sections.push_back(new ormo::CPolygon(outline.data(), sides));
    layers.push_back({100.0 * i, sections.back()});
  }
  GArchiBodyBuilder unused;
  TimeBuilder(state, unused, [&] {
    return ormo::GColumnCapBuilder::CreateBody(layers.data(), n, {0, 0}, nullptr, 0);
  });
  state.counters["layers"] = n;
  for (ormo::CPolygon* p : sections) p->Free();
}
BENCHMARK(BM_BuildColumnCap)->Arg(3)->Arg(12)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace
