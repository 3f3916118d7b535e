// Booleans, cuts and intersections on building-sized inputs (mm): a wall with openings, a
// column with its cap, a wall cut by an oblique plane, the surface pairs the roofs and slopes
// intersect, a foundation block cut by a ground shell, and many adjacent boxes merged into one
// body beside one multi-argument Open CASCADE fuse of the same boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "occt/boolean_bridge.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"

namespace {

using ormo::CBox3;
using ormo::CVec2;
using ormo::CVec3;
using ormo::kPi;

// A wall 200 thick, 3000 high, 1500 long per opening, with n window openings.
ormo::CBrepBody* WallWithOpenings(int n) {
  ormo::CCuboidBody wall(
      CBox3<double>(CVec3<double>(0, 0, 0), CVec3<double>(1500.0 * n, 200, 3000)));
  ormo::CBrepBody* body = wall.CreateBrepBody(false);
  ormo::CBooleanOperate op(true, true, true, true);
  for (int i = 0; i < n && body; ++i) {
    ormo::CCuboidBody window(CBox3<double>(CVec3<double>(1500.0 * i + 400, -100, 900),
                                           CVec3<double>(1500.0 * i + 1100, 300, 2100)));
    ormo::CBrepBody* next = op.Subtract(body, &window, 0);
    body->Free();
    body = next;
  }
  return body;
}

void BM_WallOpenings(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  int faces = 0;
  for (auto _ : state) {
    ormo::CBrepBody* body = WallWithOpenings(n);
    if (!body) {
      state.SkipWithError("subtraction failed");
      break;
    }
    faces = body->FaceCount();
    body->Free();
  }
  state.counters["faces"] = faces;
}
BENCHMARK(BM_WallOpenings)->RangeMultiplier(2)->Range(1, 16)->Unit(benchmark::kMillisecond);

// A round column r = 300, h = 3000, and a square cap 800 wide and 400 high over its top.
void BM_ColumnAndCap(benchmark::State& state) {
  ormo::GBodyBuilder builder(false, true);
  ormo::CBrepBody* column =
      builder.TruncedConeBody(CVec3<double>(0, 0, 0), 300, CVec3<double>(0, 0, 3000), 300);
  ormo::CCuboidBody cap(
      CBox3<double>(CVec3<double>(-400, -400, 2800), CVec3<double>(400, 400, 3200)));
  ormo::CBooleanOperate op(true, true, true, true);
  ormo::CBrepBody* check = op.Unite(column, &cap, 0);
  if (!check) state.SkipWithError("union failed");
  int faces = check ? check->FaceCount() : 0;
  if (check) check->Free();
  for (auto _ : state) {
    ormo::CBrepBody* r = op.Unite(column, &cap, 0);
    benchmark::DoNotOptimize(r);
    if (r) r->Free();
  }
  state.counters["faces"] = faces;
  column->Free();
}
BENCHMARK(BM_ColumnAndCap)->Unit(benchmark::kMillisecond);

// A wall with openings cut by an oblique plane (a gable).
void BM_GableCut(benchmark::State& state) {
  ormo::CBrepBody* wall = WallWithOpenings(static_cast<int>(state.range(0)));
  ormo::CPlane plane;
  plane.Create(CVec3<double>(0, 0, 2500), CVec3<double>(0.2, 0, 1));
  ormo::CBooleanOperate op(true, true, true, true);
  for (auto _ : state) {
    ormo::CBrepBody* parts[2] = {nullptr, nullptr};
    if (!op.SplitBody(&plane, wall, parts)) state.SkipWithError("split failed");
    for (ormo::CBrepBody* p : parts)
      if (p) p->Free();
  }
  state.counters["faces"] = wall->FaceCount();
  wall->Free();
}
BENCHMARK(BM_GableCut)->RangeMultiplier(4)->Range(1, 16)->Unit(benchmark::kMillisecond);

ormo::CCylinder Column(double r, double h) {
  ormo::CArc2d base(CVec2<double>(0, 0), r, 0.0, 2 * kPi, 1);
  return ormo::CCylinder(CVec3<double>(1, 0, 0), CVec3<double>(0, 1, 0), CVec3<double>(0, 0, 1),
                         CVec3<double>(0, 0, 0), ormo::CInterval<double>(0, h), &base);
}

// Surface pairs: a horizontal and an oblique plane against a column's cylinder, two planes.
void BM_SurfaceSurface(benchmark::State& state) {
  ormo::CCylinder cyl = Column(300, 3000);
  ormo::CPlane plane;
  const int which = static_cast<int>(state.range(0));
  if (which == 0) plane.Create(CVec3<double>(0, 0, 1500), CVec3<double>(0, 0, 1));
  if (which == 1) plane.Create(CVec3<double>(0, 0, 1500), CVec3<double>(0, 1, 1));
  ormo::CPlane other;
  other.Create(CVec3<double>(0, 0, 0), CVec3<double>(1, 0, 0));
  const ormo::CSurface* second = which == 2 ? static_cast<const ormo::CSurface*>(&other) : &cyl;
  ormo::CSurfSurfIntersector isect;
  for (auto _ : state) {
    ormo::CSurfSurfInt* list = nullptr;
    if (isect.Intersect(&plane, second, &list) < 1) state.SkipWithError("no intersection");
    ormo::CSurfSurfIntersector::ClearSurfSurfInt(list);
  }
}
BENCHMARK(BM_SurfaceSurface)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A ground shell of n x n cells of 1000 mm, two triangles each, over a gentle wave, facing up.
ormo::CBrepBody* Ground(int n) {
  ormo::CPolyhedronBody poly;
  poly.BuildVertexKDTree();
  auto height = [](int i, int j) { return 300.0 * std::sin(0.3 * i) * std::cos(0.2 * j); };
  std::vector<ormo::CPolyhedralVertex*> v((n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      v[j * (n + 1) + i] = poly.AddVertex(CVec3<double>(i * 1000.0, j * 1000.0, height(i, j)));
  auto at = [&](int i, int j) { return v[j * (n + 1) + i]; };
  auto facet = [&](std::vector<ormo::CPolyhedralVertex*> c) {
    ormo::CPolyhedralLoop* loop = poly.AddFace()->AddLoop();
    for (size_t k = 0; k < c.size(); ++k)
      loop->AddEdge(new ormo::CPolyhedralEdge(c[k], c[(k + 1) % c.size()]));
  };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      facet({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      facet({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  poly.SetTwinEdges(false);
  poly.CalFacesPlaneCoef(true);
  ormo::CBrepBody* b = poly.CreateBrepBody(false);
  if (b) b->SetIsShell(true);
  return b;
}

// A foundation block cut by the ground: the part above it and the part below.
void BM_GroundSplitsBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ormo::CBrepBody* ground = Ground(n);
  ormo::CCuboidBody block(
      CBox3<double>(CVec3<double>(200, 200, -1500), CVec3<double>(1000.0 * n - 200, 1800, 1500)));
  ormo::CBooleanOperate op(true, true, true, true);
  for (auto _ : state) {
    ormo::CBrepBody* parts[2] = {nullptr, nullptr};
    if (!ground || !op.ShellSplitBody(ground, &block, parts, 3) || !parts[0] || !parts[1])
      state.SkipWithError("shell split failed");
    for (ormo::CBrepBody* p : parts)
      if (p) p->Free();
  }
  state.counters["shell faces"] = ground ? ground->FaceCount() : 0;
  if (ground) ground->Free();
}
BENCHMARK(BM_GroundSplitsBlock)->RangeMultiplier(2)->Range(2, 16)->Unit(benchmark::kMillisecond);

// n boxes of 1000 x 1000 x 3000 side by side in a square grid (n a square), face to face.
std::vector<ormo::CBrepBody*> BoxGrid(int n) {
  const int side = static_cast<int>(std::lround(std::sqrt(n)));
  std::vector<ormo::CBrepBody*> boxes;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      ormo::CCuboidBody box(CBox3<double>(CVec3<double>(1000.0 * i, 1000.0 * j, 0),
                                          CVec3<double>(1000.0 * (i + 1), 1000.0 * (j + 1), 3000)));
      boxes.push_back(box.CreateBrepBody(false));
    }
  return boxes;
}

// The list form of MergeBody on the grid: one body, the touching faces gone.
void BM_MergeBoxes(benchmark::State& state) {
  std::vector<ormo::CBrepBody*> boxes = BoxGrid(static_cast<int>(state.range(0)));
  ormo::GBodyBuilder builder(true, true);
  int faces = 0;
  for (auto _ : state) {
    ormo::CBrepBody* merged = builder.MergeBody(boxes);
    if (!merged) {
      state.SkipWithError("merge failed");
      break;
    }
    faces = merged->FaceCount();
    merged->Free();
  }
  state.counters["faces"] = faces;
  for (ormo::CBrepBody* b : boxes) b->Free();
}
BENCHMARK(BM_MergeBoxes)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The peer: the same boxes, already Open CASCADE shapes, in one multi-argument fuse (the first
// box the argument, the others the tools) with the same tolerance, and nothing else.
void BM_MergeBoxesOneFuse(benchmark::State& state) {
  std::vector<ormo::CBrepBody*> boxes = BoxGrid(static_cast<int>(state.range(0)));
  std::vector<ormo::occt::OperandPtr> prepared;
  std::vector<const ormo::occt::Operand*> operands;
  for (size_t k = 0; k < boxes.size(); ++k) {
    prepared.push_back(ormo::occt::PrepareOperand(*boxes[k], static_cast<int>(k)));
    operands.push_back(prepared.back().get());
  }
  int faces = 0;
  for (auto _ : state) {
    faces = ormo::occt::FuseOnly(operands, ormo::g_DistEpsilon);
    if (faces < 0) {
      state.SkipWithError("fuse failed");
      break;
    }
  }
  state.counters["faces"] = faces;
  for (ormo::CBrepBody* b : boxes) b->Free();
}
BENCHMARK(BM_MergeBoxesOneFuse)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
