// Validity, copying, the Open CASCADE round trip and the volume of a terrain-like body: an n x n
// grid of cells over a wavy height field, two triangles per cell on top, vertical sides, a flat
// bottom. Volumes of curved bodies beside it: a cone frustum (analytic faces, Open CASCADE's
// fixed-order rule) and a rising full turn of a square section (faces of many B-spline spans,
// its adaptive rule). Validity of large planar polygons: a toothed ring of lines, or of lines and
// arcs, with holes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"

namespace {

using ormo::CVec3;
using ormo::kPi;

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
  const ormo::CVec2<double> corners[4] = {{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};
  ormo::CPolygon square(corners, 4);
  return builder.SpiralBody(&square, ormo::CCoord3<double>(), 5000, 5000, 2 * kPi, 3000, false,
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

// An outline of `teeth` teeth on a 10 m circle, four coedges each (out, across the tip, in,
// across the root), the tips and roots arcs about the centre or their chords; eight square
// holes inside the root circle.
ormo::CPolygon* ToothedRing(int teeth, bool arcs) {
  using ormo::CVec2;
  const double rOut = 10000.0, rIn = 9900.0;  // mm
  const double pitch = 2 * kPi / teeth;
  auto at = [](double r, double a) { return CVec2<double>(r * std::cos(a), r * std::sin(a)); };
  ormo::CLoop* outer = new ormo::CLoop();
  for (int k = 0; k < teeth; ++k) {
    double a0 = k * pitch, a1 = a0 + 0.5 * pitch, a2 = a0 + pitch;
    outer->AddCurve(new ormo::CLine2d(at(rIn, a0), at(rOut, a0)), false);
    if (arcs)
      outer->AddCurve(new ormo::CArc2d(CVec2<double>(0, 0), rOut, a0, a1, 1), false);
    else
      outer->AddCurve(new ormo::CLine2d(at(rOut, a0), at(rOut, a1)), false);
    outer->AddCurve(new ormo::CLine2d(at(rOut, a1), at(rIn, a1)), false);
    if (arcs)
      outer->AddCurve(new ormo::CArc2d(CVec2<double>(0, 0), rIn, a1, a2, 1), false);
    else
      outer->AddCurve(new ormo::CLine2d(at(rIn, a1), at(rIn, a2)), false);
  }
  ormo::CPolygon* p = new ormo::CPolygon();
  p->AddLoop(outer, true);
  for (int h = 0; h < 8; ++h) {
    CVec2<double> c = at(6000.0, h * kPi / 4);
    std::vector<CVec2<double>> pts{{c.x - 500, c.y - 500},
                                   {c.x - 500, c.y + 500},
                                   {c.x + 500, c.y + 500},
                                   {c.x + 500, c.y - 500}};
    p->AddLoop(new ormo::CLoop(pts.data(), 4), true);
  }
  return p;
}

// range(0): coedges of the outline; range(1): 1 with arcs, 0 lines only.
void BM_PolygonIsValid(benchmark::State& state) {
  ormo::CPolygon* p = ToothedRing(static_cast<int>(state.range(0)) / 4, state.range(1) != 0);
  if (!p->IsValid(0x101F)) state.SkipWithError("toothed ring not valid");
  for (auto _ : state) benchmark::DoNotOptimize(p->IsValid(0x101F));
  state.counters["coedges"] = p->CoedgeCount();
  p->Free();
}

BENCHMARK(BM_PolygonIsValid)->ArgsProduct({{1024, 4096}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsValid)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BridgeRoundTrip)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanarVolume)->RangeMultiplier(2)->Range(25, 100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurvedVolume)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
