// Validity, copying, the Open CASCADE round trip and the volume of a terrain-like body: an n x n
// grid of cells over a wavy height field, two triangles per cell on top, vertical sides, a flat
// bottom. Volumes of curved bodies beside it: a cone frustum (analytic faces, Open CASCADE's
// fixed-order rule) and a rising full turn of a square section (faces of many B-spline spans,
// its adaptive rule).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"

namespace {

using ormo::CVec2;
using ormo::CVec3;

ormo::CBrepBody* Terrain(int n) {
  const double cell = 1000.0;  // mm
  auto height = [](int i, int j) { return 5000.0 + 300.0 * std::sin(0.3 * i) * std::cos(0.2 * j); };
  ormo::CPolyhedronBody poly;
  poly.BuildVertexKDTree();
  std::vector<ormo::CPolyhedralVertex*> top((n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      top[j * (n + 1) + i] = poly.AddVertex(CVec3<double>(i * cell, j * cell, height(i, j)));
  auto at = [&](int i, int j) { return top[j * (n + 1) + i]; };
  auto facet = [&](std::vector<ormo::CPolyhedralVertex*> corners) {
    ormo::CPolyhedralLoop* loop = poly.AddFace()->AddLoop();
    for (size_t k = 0; k < corners.size(); ++k)
      loop->AddEdge(new ormo::CPolyhedralEdge(corners[k], corners[(k + 1) % corners.size()]));
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      facet({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      facet({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  // The boundary, counter-clockwise from above, and its foot on z = 0.
  std::vector<ormo::CPolyhedralVertex*> rim, foot;
  for (int i = 0; i < n; ++i) rim.push_back(at(i, 0));
  for (int j = 0; j < n; ++j) rim.push_back(at(n, j));
  for (int i = n; i > 0; --i) rim.push_back(at(i, n));
  for (int j = n; j > 0; --j) rim.push_back(at(0, j));
  for (auto* v : rim) foot.push_back(poly.AddVertex(CVec3<double>(v->Point().x, v->Point().y, 0)));
  size_t m = rim.size();
  for (size_t k = 0; k < m; ++k) facet({foot[k], foot[(k + 1) % m], rim[(k + 1) % m], rim[k]});
  facet(std::vector<ormo::CPolyhedralVertex*>(foot.rbegin(), foot.rend()));
  poly.SetTwinEdges(false);
  poly.CalFacesPlaneCoef(true);
  return poly.CreateBrepBody(false);
}

void BM_IsValid(benchmark::State& state) {
  ormo::CBrepBody* body = Terrain(static_cast<int>(state.range(0)));
  if (!body->IsValid(0x101F)) state.SkipWithError("terrain not valid");
  for (auto _ : state) benchmark::DoNotOptimize(body->IsValid(0x101F));
  state.counters["faces"] = body->FaceCount();
  state.counters["edges"] = body->EdgeCount();
  body->Free();
}

void BM_Clone(benchmark::State& state) {
  ormo::CBrepBody* body = Terrain(static_cast<int>(state.range(0)));
  for (auto _ : state) body->Clone()->Free();
  state.counters["faces"] = body->FaceCount();
  body->Free();
}

void BM_BridgeRoundTrip(benchmark::State& state) {
  ormo::CBrepBody* body = Terrain(static_cast<int>(state.range(0)));
  ormo::CBrepBody* check = ormo::CopyThroughOcct(*body);
  if (!check || check->FaceCount() != body->FaceCount() || !check->IsValid(0x101F))
    state.SkipWithError("round trip lost the terrain");
  if (check) check->Free();
  for (auto _ : state) ormo::CopyThroughOcct(*body)->Free();
  state.counters["faces"] = body->FaceCount();
  body->Free();
}

void BM_PlanarVolume(benchmark::State& state) {
  ormo::CBrepBody* body = Terrain(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ormo::BodyVolume(*body));
  state.counters["faces"] = body->FaceCount();
  body->Free();
}

// 0: the frustum of radii 1000 and 2000, 3000 high; 1: a 400 x 400 section swept once round a
// circle of radius 5000 while rising 3000.
ormo::CBrepBody* CurvedBody(int which) {
  ormo::GBodyBuilder builder(true, true);
  if (which == 0) return builder.TruncedConeBody({0, 0, 0}, 1000, {0, 0, 3000}, 2000);
  const CVec2<double> corners[4] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
  ormo::CPolygon square(corners, 4);
  return builder.SpiralBody(&square, ormo::CCoord3<double>(), 5000, 5000, 2 * M_PI, 3000, false,
                            nullptr);
}

void BM_CurvedVolume(benchmark::State& state) {
  ormo::CBrepBody* body = CurvedBody(static_cast<int>(state.range(0)));
  if (!body) {
    state.SkipWithError("no curved body");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ormo::BodyVolume(*body));
  state.counters["faces"] = body->FaceCount();
  body->Free();
}

BENCHMARK(BM_IsValid)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeRoundTrip)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanarVolume)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvedVolume)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
