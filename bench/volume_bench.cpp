// Volumes of large bodies beside the time to build them: a terrain of about 250,000 grid cells
// (half a million planar faces), a spiral flight of 3,150 treads, and many straight, arc and
// free-form walls. Each body kind has a Build benchmark and a Volume benchmark (BodyVolume on
// the body built once outside the loop), and the Open CASCADE integration of the same body for
// comparison. Counters: faces, the bytes the body holds (bodyMiB, allocations live after
// building) and the most bytes the volume allocated at once on top of it (volumePeakMiB).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"

// Every allocation of the program counted, so that a benchmark can tell the bytes a body holds
// and the most a computation allocates at once.
namespace {
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_peakBytes{0};

void* Counted(std::size_t size) {
  void* p = std::malloc(size + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  const long long live = g_liveBytes += static_cast<long long>(size);
  long long peak = g_peakBytes.load();
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + 16;
}

void Uncounted(void* p) {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  g_liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}
}  // namespace

void* operator new(std::size_t size) { return Counted(size); }
void* operator new[](std::size_t size) { return Counted(size); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {

using ormo::CBody;
using ormo::CVec2;
using ormo::CVec3;
using ormo::kPi;

constexpr double kMiB = 1024.0 * 1024.0;

// Bytes allocated by make(), still live afterwards: what the bodies it returns hold.
template <class Make>
auto Measured(const Make& make, double& bytes) {
  const long long before = g_liveBytes.load();
  auto made = make();
  bytes = static_cast<double>(g_liveBytes.load() - before);
  return made;
}

// The most bytes allocated at once by run() above what was live before it.
template <class Run>
double PeakOf(const Run& run) {
  const long long before = g_liveBytes.load();
  g_peakBytes = before;
  run();
  return static_cast<double>(g_peakBytes.load() - before);
}

// ---------------------------------------------------------------------------------------------
// Terrain: a rolling NURBS surface of 16 x 16 cubic spans over 600 m x 600 m, sampled at a chord
// tolerance that gives about 250,000 cells (the builder's most).

ormo::CNurbsSurface* Hills() {
  const int n = 19;
  auto* s = new ormo::CNurbsSurface(3, 3, n, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      s->SetCtrlPt(i, j,
                   {600000.0 * i / (n - 1), 600000.0 * j / (n - 1),
                    20000 + 4000 * std::sin(1.3 * i) * std::cos(0.9 * j), 1});
  return s;
}

constexpr double kTerrainFactor = 2.75e-6;  // of the surface's largest extent

CBody* Terrain() {
  ormo::CNurbsSurface* surface = Hills();
  ormo::GArchiBodyBuilder builder;
  CBody* body = builder.CreateLandBody(surface, 0, kTerrainFactor);
  surface->Free();
  return body;
}

// ---------------------------------------------------------------------------------------------
// A spiral flight of 3,150 treads of 175 mm, 16 treads a turn.

CBody* Spiral() {
  ormo::GArchiBodyBuilder builder;
  const double riser = 175, treads = 3150, turn = 2 * kPi;
  return builder.SpiralFlight({0, 0}, 1200, 150, 800, 800, turn * treads / 16, 0, riser * treads,
                              false, static_cast<int>(riser), false, true);
}

// ---------------------------------------------------------------------------------------------
// Walls side by side: kind 0 straight, 1 arc, 2 free-form, 3000 high, 240 thick.

ormo::CCurve2d* WallCurve(int kind, int k) {
  const double x = 1000.0 * k;
  if (kind == 0) return new ormo::CLine2d({x, 0}, {x, 6000});
  if (kind == 1) return new ormo::CArc2d(CVec2<double>{x + 3000, 3000}, 3000.0, kPi, 1.5 * kPi, 1);
  const CVec2<double> points[5] = {
      {x, 0}, {x + 300, 1500}, {x, 3000}, {x - 200, 4500}, {x + 100, 6000}};
  const CVec2<double> tangents[5] = {};
  const double params[5] = {0, 1500, 3000, 4500, 6000};
  return new ormo::CNurbsCurve2d(5, points, tangents, params);
}

std::vector<CBody*> Walls(int kind, int count) {
  ormo::GArchiBodyBuilder builder(false);
  std::vector<CBody*> walls;
  walls.reserve(count);
  for (int k = 0; k < count; ++k) {
    ormo::CCurve2d* curve = WallCurve(kind, k);
    walls.push_back(builder.WallBody(curve, 120, 240, 0, 0, 3000, 0, 3000));
    curve->Free();
  }
  return walls;
}

void Release(std::vector<CBody*>& bodies) {
  for (CBody* b : bodies)
    if (b) b->Free();
  bodies.clear();
}

// ---------------------------------------------------------------------------------------------
// Benchmarks

// range(0): 0 terrain, 1 spiral flight.
CBody* Large(int which) { return which == 0 ? Terrain() : Spiral(); }

void BM_LargeBuild(benchmark::State& state) {
  for (auto _ : state) {
    CBody* body = Large(static_cast<int>(state.range(0)));
    if (!body) {
      state.SkipWithError("no body");
      return;
    }
    state.PauseTiming();
    body->Free();
    state.ResumeTiming();
  }
}

// range(1): 0 our integration (BodyVolume), 1 Open CASCADE's on the converted shape.
void BM_LargeVolume(benchmark::State& state) {
  double bytes = 0;
  CBody* body = Measured([&] { return Large(static_cast<int>(state.range(0))); }, bytes);
  if (!body) {
    state.SkipWithError("no body");
    return;
  }
  const bool occt = state.range(1) == 1;
  auto volume = [&] { return occt ? ormo::BodyVolumeThroughOcct(*body) : ormo::BodyVolume(*body); };
  double v = 0;
  const double peak = PeakOf([&] { v = volume(); });
  if (!(v > 0)) state.SkipWithError("volume not positive");
  for (auto _ : state) benchmark::DoNotOptimize(volume());
  const ormo::CBrepBody* brep = dynamic_cast<const ormo::CBrepBody*>(body);
  state.counters["faces"] = brep ? brep->FaceCount() : 0;
  state.counters["bodyMiB"] = bytes / kMiB;
  state.counters["volumePeakMiB"] = peak / kMiB;
  body->Free();
}

// Walls per kind: straight walls are boxes, arc walls B-reps of cylinders, free-form walls
// B-reps of B-spline faces (a few times slower to build each).
int WallCount(int kind) { return kind == 0 ? 100000 : kind == 1 ? 10000 : 1000; }

// range(0): the wall kind.
void BM_WallsBuild(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<CBody*> walls =
        Walls(static_cast<int>(state.range(0)), WallCount(static_cast<int>(state.range(0))));
    state.PauseTiming();
    Release(walls);
    state.ResumeTiming();
  }
  state.counters["walls"] = WallCount(static_cast<int>(state.range(0)));
}

// range(0): the wall kind; range(1) as for BM_LargeVolume.
void BM_WallsVolume(benchmark::State& state) {
  double bytes = 0;
  std::vector<CBody*> walls = Measured(
      [&] {
        return Walls(static_cast<int>(state.range(0)), WallCount(static_cast<int>(state.range(0))));
      },
      bytes);
  const bool occt = state.range(1) == 1;
  auto total = [&] {
    double sum = 0;
    for (const CBody* w : walls)
      sum += occt ? ormo::BodyVolumeThroughOcct(*w) : ormo::BodyVolume(*w);
    return sum;
  };
  double v = 0;
  const double peak = PeakOf([&] { v = total(); });
  if (!(v > 0)) state.SkipWithError("volume not positive");
  for (auto _ : state) benchmark::DoNotOptimize(total());
  state.counters["walls"] = WallCount(static_cast<int>(state.range(0)));
  state.counters["bodyMiB"] = bytes / kMiB;
  state.counters["volumePeakMiB"] = peak / kMiB;
  Release(walls);
}

BENCHMARK(BM_LargeBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LargeVolume)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WallsBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WallsVolume)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
