// Arc lengths of space curves at building coordinates: a rational quarter circle, a cubic of
// several spans and a cubic collapsed to a point (the face of a cone's apex reads one), whose
// noisy speed must not drive the adaptive rule to its depth limit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/nurbs_curve3d.h"

namespace {

using ormo::CNurbsCurve3d;
using ormo::NurbsCtrlPt3d;

constexpr double kX = 250000, kY = -180000, kZ = 4000;  // mm

CNurbsCurve3d QuarterCircle() {
  const double w = std::sqrt(0.5), r = 3000;
  return CNurbsCurve3d(2, {{kX + r, kY, kZ, 1}, {kX + r, kY + r, kZ, w}, {kX, kY + r, kZ, 1}},
                       {0, 0, 0, 1, 1, 1});
}

CNurbsCurve3d Wavy(int spans) {
  std::vector<NurbsCtrlPt3d> points;
  std::vector<double> knots(4, 0.0);
  for (int i = 0; i < spans + 3; ++i)
    points.push_back({kX + 500.0 * i, kY + 300.0 * std::sin(i), kZ + 50.0 * (i % 3), 1});
  for (int i = 1; i < spans; ++i) knots.push_back(i);
  knots.insert(knots.end(), 4, static_cast<double>(spans));
  return CNurbsCurve3d(3, points, knots);
}

CNurbsCurve3d Point() {
  return CNurbsCurve3d(3, std::vector<NurbsCtrlPt3d>(4, {kX, kY, kZ, 1}), {0, 0, 0, 0, 1, 1, 1, 1});
}

void BM_LengthQuarterCircle(benchmark::State& state) {
  CNurbsCurve3d c = QuarterCircle();
  for (auto _ : state) benchmark::DoNotOptimize(c.Length());
}
BENCHMARK(BM_LengthQuarterCircle);

void BM_LengthCubic(benchmark::State& state) {
  CNurbsCurve3d c = Wavy(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(c.Length());
}
BENCHMARK(BM_LengthCubic)->Arg(4)->Arg(64);

void BM_LengthCollapsed(benchmark::State& state) {
  CNurbsCurve3d c = Point();
  for (auto _ : state) benchmark::DoNotOptimize(c.Length());
}
BENCHMARK(BM_LengthCollapsed);

}  // namespace
