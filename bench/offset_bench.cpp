// Planar offsets of star outlines of growing size: the full offset with its map and the
// stepped offset with its intervals, beside two peers on the same outline and distance:
// CGAL's interior straight skeleton with its offset polygons (the same sharp-join offset, with
// the same areas and loop counts) and Clipper's integer offset with miter joins (no events, no
// maps). After the runs a table gives the peers' times over ours at every size and the growth
// exponent of each from 256 vertices up.

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

using Pt = CVec2<double>;
using K = CGAL::Exact_predicates_inexact_constructions_kernel;

constexpr double kDistance = 800;  // inward (mm)

// A wavy outline of n vertices about the origin: radius 4000 mm with five lobes of 800 mm and
// a little noise, so that an inward offset of 800 mm has events but keeps the core.
std::vector<Pt> StarPoints(int n) {
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> noise(-40, 40);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * i / n;
    double r = 4000 + 800 * std::sin(5 * a) + noise(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

CPolygon* Star(int n) {
  std::vector<Pt> pts = StarPoints(n);
  return new CPolygon(pts.data(), n);
}

// What every offset of one outline must agree on.
struct Outcome {
  double area = 0;  // mm^2
  int loops = 0;
};

Outcome Ours(CPolygon* p) {
  CPolygon* out = nullptr;
  COffsetCoedgeMap* map = PolygonOffset(p, out, kDistance, kOffsetConnectSharp, 1e-4);
  Outcome o;
  if (map && out) o = {out->Area(), out->LoopCount()};
  delete map;
  if (out) out->Free();
  return o;
}

Outcome Cgal(const CGAL::Polygon_2<K>& poly) {
  auto r = CGAL::create_interior_skeleton_and_offset_polygons_2(kDistance, poly);
  Outcome o;
  for (const auto& q : r) {
    o.area += CGAL::to_double(q->area());
    ++o.loops;
  }
  return o;
}

// Clipper works on integers: micrometres.
constexpr double kClipperScale = 1000;
constexpr double kMiterLimit = 1e4;

ClipperLib::Path ClipperPath(const std::vector<Pt>& pts) {
  ClipperLib::Path path;
  for (const Pt& p : pts) {
    path.push_back(
        ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::lround(p.x * kClipperScale)),
                             static_cast<ClipperLib::cInt>(std::lround(p.y * kClipperScale))));
  }
  return path;
}

Outcome Clipper(const ClipperLib::Path& path) {
  // A miter limit far above any spike of the outline, so that joins stay sharp as ours.
  ClipperLib::ClipperOffset offset(kMiterLimit);
  offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  offset.Execute(solution, -kDistance * kClipperScale);
  Outcome o;
  for (const ClipperLib::Path& q : solution) {
    o.area += ClipperLib::Area(q) / (kClipperScale * kClipperScale);
    ++o.loops;
  }
  return o;
}

bool Agree(const Outcome& a, const Outcome& b, double rel) {
  return a.loops == b.loops && std::fabs(a.area - b.area) <= rel * std::fabs(b.area);
}

// Each run checks its result once against CGAL's before timing.
void BM_PolygonOffset(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CPolygon* p = Star(n);
  CGAL::Polygon_2<K> poly;
  for (const Pt& q : StarPoints(n)) poly.push_back(K::Point_2(q.x, q.y));
  Outcome mine = Ours(p);
  if (!Agree(mine, Cgal(poly), 1e-9)) state.SkipWithError("offset differs from CGAL's");
  for (auto _ : state) {
    CPolygon* o = nullptr;
    COffsetCoedgeMap* m = PolygonOffset(p, o, kDistance, kOffsetConnectSharp, 1e-4);
    benchmark::DoNotOptimize(m);
    delete m;
    if (o) o->Free();
  }
  state.counters["coedges"] = n;
  state.counters["loops"] = mine.loops;
  state.counters["area_m2"] = mine.area * 1e-6;
  p->Free();
}

void BM_StepOffset(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CPolygon* p = Star(n);
  std::vector<double> d(static_cast<size_t>(n), kDistance);
  std::vector<COffsetInterval*> check;
  CPolygon* out = StepOffset_A(p, d, check, 0.001);
  CGAL::Polygon_2<K> poly;
  for (const Pt& q : StarPoints(n)) poly.push_back(K::Point_2(q.x, q.y));
  Outcome cgal = Cgal(poly);
  if (!out || !Agree({out->Area(), out->LoopCount()}, cgal, 1e-9)) {
    state.SkipWithError("stepped offset differs from CGAL's");
  }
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

void BM_CgalOffset(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CGAL::Polygon_2<K> poly;
  for (const Pt& q : StarPoints(n)) poly.push_back(K::Point_2(q.x, q.y));
  Outcome o = Cgal(poly);
  for (auto _ : state) {
    auto r = CGAL::create_interior_skeleton_and_offset_polygons_2(kDistance, poly);
    benchmark::DoNotOptimize(r);
  }
  state.counters["coedges"] = n;
  state.counters["loops"] = o.loops;
  state.counters["area_m2"] = o.area * 1e-6;
}

void BM_ClipperOffset(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CPolygon* p = Star(n);
  ClipperLib::Path path = ClipperPath(StarPoints(n));
  Outcome o = Clipper(path);
  // Clipper rounds to integers and drops slivers its own way (its area and loops differ a
  // little from the exact offset's): only whether anything is left must agree.
  if ((o.loops > 0) != (Ours(p).loops > 0)) state.SkipWithError("Clipper's offset differs");
  p->Free();
  for (auto _ : state) {
    ClipperLib::ClipperOffset offset(kMiterLimit);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, -kDistance * kClipperScale);
    benchmark::DoNotOptimize(solution);
  }
  state.counters["coedges"] = n;
  state.counters["loops"] = o.loops;
  state.counters["area_m2"] = o.area * 1e-6;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {64, 256, 512, 1024, 2048, 4096}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PolygonOffset)->Apply(Sizes);
BENCHMARK(BM_StepOffset)->Apply(Sizes);
BENCHMARK(BM_CgalOffset)->Apply(Sizes);
BENCHMARK(BM_ClipperOffset)->Apply(Sizes);

// The console report, then the ratios of every size that all four ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      std::string name = r.benchmark_name();
      size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      m_times[name.substr(0, slash)][std::stoi(name.substr(slash + 1))] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* ours[] = {"BM_PolygonOffset", "BM_StepOffset"};
    std::printf("\n%6s %14s %14s %14s %14s\n", "n", "CGAL/Polygon", "CGAL/Step", "Polygon/Clip",
                "Step/Clip");
    for (const auto& [n, cgal] : m_times["BM_CgalOffset"]) {
      std::printf("%6d", n);
      for (const char* name : ours) std::printf(" %14.2f", cgal / Time(name, n));
      for (const char* name : ours)
        std::printf(" %14.1f", Time(name, n) / Time("BM_ClipperOffset", n));
      std::printf("\n");
    }
    std::printf("growth exponent from 256 up (least squares of log time on log n):");
    for (const char* name :
         {"BM_PolygonOffset", "BM_StepOffset", "BM_CgalOffset", "BM_ClipperOffset"}) {
      std::printf(" %s %.2f", name + 3, Exponent(name));
    }
    std::printf("\n");
  }

 private:
  double Time(const char* name, int n) {
    auto it = m_times[name].find(n);
    return it == m_times[name].end() ? NAN : it->second;
  }
  double Exponent(const char* name) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int k = 0;
    for (const auto& [n, t] : m_times[name]) {
      if (n < 256) continue;
      double x = std::log(n), y = std::log(t);
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
      ++k;
    }
    if (k < 2) return NAN;
    return (k * sxy - sx * sy) / (k * sxx - sx * sx);
  }

  std::map<std::string, std::map<int, double>> m_times;
};

}  // namespace
}  // namespace ormo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ormo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
