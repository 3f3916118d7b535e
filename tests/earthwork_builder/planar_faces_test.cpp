// Planar faces next to the strips, reworked onto the curves where their planes meet the cones:
// each run along one arc becomes one coedge on the common ruling, its neighbours joined to it,
// the edges meeting it straightened and short edges dropped.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"
#include "strip_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

// The notch's corner cones: radius 1.5 - 0.25 z about these axes (value -2.5 over H = 10).
const CVec2<double> kAxes[2] = {{10.5, 15.5}, {9.5, 15.5}};

// The axis whose cone the curve lies on within 1e-9, sampled over its range; -1 for none.
int ConeOf(const CCurve3d& c) {
  for (int k = 0; k < 2; ++k) {
    bool on = true;
    for (int i = 0; i <= 8 && on; ++i) {
      const CVec3<double> p = c.GetPoint(c.StartT() + i * (c.EndT() - c.StartT()) / 8);
      const double radius = (CVec2<double>{p.x, p.y} - kAxes[k]).Length();
      on = std::fabs(radius - (1.5 - 0.25 * p.z)) <= 1e-9 && p.z >= -1e-9 && p.z <= 6 + 1e-9;
    }
    if (on) return k;
  }
  return -1;
}

class NotchRework : public ::testing::Test {
 protected:
  void SetUp() override {
    polygon_.reset(test::MakeNotchPolygon(1.5));
    run_ = std::make_unique<test::StripRun>(polygon_.get(), std::vector<double>(10, -2.5), 10.0, 0);
    ASSERT_TRUE(run_->ok());
    run_->CollectInfos();
    ASSERT_EQ(run_->access().PlaneInfos().size(), 3u);
    run_->EraseFacets();
  }
  void TearDown() override { run_.reset(); }

  Owned<CPolygon> polygon_;
  std::unique_ptr<test::StripRun> run_;
};

TEST_F(NotchRework, EachRunBecomesOneCoedgeOnTheRuling) {
  test::StripRun& run = *run_;
  std::vector<std::size_t> groups;
  for (const Builder::planeInfo& info : run.access().PlaneInfos()) {
    std::set<const CFace*> cones;
    for (const auto& pair : info.coneCoedges) cones.insert(pair.second);
    groups.push_back(cones.size());
  }
  ASSERT_TRUE(run.access().HandlePlanarFaces(run.infos(), run.body()));
  CBrepBody& body = *run.body();
  EXPECT_TRUE(body.IsValid(0x001F));
  const CVec3<double> apexes[2] = {{10.5, 15.5, 6}, {9.5, 15.5, 6}};
  for (std::size_t f = 0; f < run.access().PlaneInfos().size(); ++f) {
    const CFace* face = run.access().PlaneInfos()[f].face;
    const CLoop* loop = face->GetLoop(0);
    // A wall: its bottom, the ruling, the edge from the apex to the ridge's end, the ridge and
    // the mouth's corner edge; the notch's bottom side: its bottom, two rulings and two edges
    // from the apexes to the ridge's end.
    EXPECT_EQ(loop->CoedgeCount(), 5) << f;
    std::size_t onCones = 0;
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CEdge* edge =
          body.GetEdge(static_cast<const CCoedgeEx*>(loop->GetCoedge(k))->GetEdgeIndex());
      ASSERT_TRUE(edge && edge->Curve());
      const int cone = ConeOf(*edge->Curve());
      if (cone < 0) continue;
      ++onCones;
      // From the outline up to the apex, on the face's plane.
      const CCurve3d& c = *edge->Curve();
      const CVec3<double> high = c.StartPoint().z > c.EndPoint().z ? c.StartPoint() : c.EndPoint();
      EXPECT_LT((high - apexes[cone]).Length(), 1e-9);
      for (int i = 0; i <= 4; ++i) {
        const CVec3<double> p = c.GetPoint(c.StartT() + i * (c.EndT() - c.StartT()) / 4);
        double u = 0;
        double v = 0;
        ASSERT_TRUE(face->Surface()->GetNearestUV(p, u, v, 1e-12));
        EXPECT_LT((face->Surface()->GetPoint(u, v) - p).Length(), 1e-9);
      }
    }
    EXPECT_EQ(onCones, groups[f]) << f;
  }
  // The runs' other edges are gone from the records: what is left names edges of the body.
  for (const Builder::coneInfo& info : run.infos())
    for (const auto* side : {&info.nearSide, &info.farSide})
      for (const Builder::edgeInfo& record : *side) {
        if (record.edge) {
          EXPECT_EQ(record.edge->Body(), &body);
        }
      }
}

TEST_F(NotchRework, EdgeShorterThanTheToleranceIsDeletedEverywhere) {
  test::StripRun& run = *run_;
  CBrepBody& body = *run.body();
  const int tiny = body.AddEdge(
      new CLine3d(CVec3<double>{30, 30, 0}, CVec3<double>{30, 30, 0.4 * g_DistEpsilon}), false);
  CEdge* edge = body.GetEdge(tiny);
  Builder::edgeInfo record;
  record.edge = edge;
  record.planarCurve = edge->Curve()->Clone();
  run.infos()[0].farSide.push_back(record);
  ASSERT_TRUE(run.access().HandlePlanarFaces(run.infos(), run.body()));
  for (int i = 0; i < body.EdgeCount(); ++i) {
    EXPECT_NE(body.GetEdge(i), edge);
    if (body.GetEdge(i)->Curve()) {
      EXPECT_GE(body.GetEdge(i)->Curve()->Length(), g_DistEpsilon);
    }
  }
  for (const Builder::coneInfo& info : run.infos())
    for (const auto* side : {&info.nearSide, &info.farSide})
      for (const Builder::edgeInfo& r : *side) EXPECT_NE(r.edge, edge);
}

TEST_F(NotchRework, PlaneInfoWithoutAFaceStopsTheRun) {
  test::StripRun& run = *run_;
  auto& planes = run.access().PlaneInfos();
  planes.insert(planes.begin() + 1, Builder::planeInfo{});
  const CLoop* untouched = planes[2].face->GetLoop(0);
  const int before = untouched->CoedgeCount();
  EXPECT_FALSE(run.access().HandlePlanarFaces(run.infos(), run.body()));
  // The faces after the failing record are left as they were.
  EXPECT_EQ(untouched->CoedgeCount(), before);
}

TEST(PlanarFacesTest, RunAgainstAnArcWithoutAConeFaceStopsTheRun) {
  Owned<CPolygon> polygon(test::MakeNotchPolygon(1.5));
  test::StripRun run(polygon.get(), std::vector<double>(10, -2.5), 10.0, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  for (Builder::planeInfo& info : run.access().PlaneInfos())
    for (auto& pair : info.coneCoedges) pair.second = nullptr;
  run.EraseFacets();
  EXPECT_FALSE(run.access().HandlePlanarFaces(run.infos(), run.body()));
}

}  // namespace
}  // namespace ormo
