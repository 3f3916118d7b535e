// The steps of the cone stitching on small bodies: coplanar planes, sides without neighbours,
// coinciding open edges joined, and the verdict of strict validity.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "skeleton/skeleton.h"
#include "strip_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

class StitchStepTest : public ::testing::Test {
 protected:
  StitchStepTest()
      : square_(test::MakeSquare(2)),
        builder_(CCoord3<double>(), square_.get(), {-1, -1, -1, -1}, 1.0, nullptr),
        access_(builder_) {
    access_.CurrentLoop() = square_->GetLoop(0);
  }
  ~StitchStepTest() override { access_.CurrentLoop() = nullptr; }

  // A unit square face on z = 0 from x0, its edges added with only this face on them; the
  // shared side x = x0 + 1 runs up (towards +y) when up, else down.
  void AddSquareFace(CBrepBody& body, double x0) {
    CPlane* plane = new CPlane();
    plane->Create({0, 0, 0}, {0, 0, 1});
    CFace* face = new CFace(plane, false);
    const std::vector<CVec2<double>> p{{x0, 0}, {x0 + 1, 0}, {x0 + 1, 1}, {x0, 1}};
    CLoopEx* loop = new CLoopEx();
    for (int k = 0; k < 4; ++k) loop->AddCurve(new CLine2d(p[k], p[(k + 1) % 4]), -1, true, false);
    face->AddLoop(loop, true);
    const int f = body.AddFace(face);
    for (int k = 0; k < 4; ++k) {
      const CVec2<double> a = p[k];
      const CVec2<double> b = p[(k + 1) % 4];
      const int e = body.AddEdge({a.x, a.y, 0}, {b.x, b.y, 0}, f, 0, k, -1, -1, -1);
      auto* coedge = static_cast<CCoedgeEx*>(loop->GetCoedge(k));
      coedge->SetEdgeIndex(e);
      coedge->SetEdgeSameDir(true);
    }
  }

  Owned<CPolygon> square_;
  Builder builder_;
  GEarthworkSlopeBuilderTestAccess access_;
};

TEST_F(StitchStepTest, ParallelPlanesApartAreCoplanar) {
  CPlane a;
  a.Create({0, 0, 0}, {0, 0, 1});
  CPlane b;
  b.Create({0, 0, 5}, {0, 0, 1});
  CPlane c;
  c.Create({0, 0, 0}, {0, 0, -1});
  CPlane d;
  d.Create({0, 0, 0}, {0, 0.01, 1});
  EXPECT_TRUE(access_.IsCoplanar(&a, &b));
  EXPECT_FALSE(access_.IsCoplanar(&a, &c));
  EXPECT_FALSE(access_.IsCoplanar(&a, &d));
}

TEST_F(StitchStepTest, SideWithoutNeighbourFacesGivesNoCurves) {
  Owned<CBrepBody> body(new CBrepBody());
  AddSquareFace(*body, 0);
  CBrepBody* raw = body.get();
  CFace* face = raw->GetFace(0);
  std::vector<Builder::edgeInfo> side(3);
  std::vector<CCurve2d*> curves;
  EXPECT_TRUE(access_.CalParamCurves(raw, face, side, curves, 1.0));
  EXPECT_TRUE(curves.empty());
}

TEST_F(StitchStepTest, CoincidingOpenEdgesOfOppositeSenseAreJoined) {
  Owned<CBrepBody> body(new CBrepBody());
  AddSquareFace(*body, 0);
  AddSquareFace(*body, 1);
  ASSERT_EQ(body->EdgeCount(), 8);
  // The first face's right side and the second's left side: the same segment, opposite ways.
  CBrepBody* raw = body.get();
  GEarthworkSlopeBuilderTestAccess::ConeInfos infos;
  access_.JoinOpenEdges(raw, infos);
  ASSERT_EQ(body->EdgeCount(), 7);
  int shared = 0;
  for (int i = 0; i < body->EdgeCount(); ++i) {
    const CEdge* edge = body->GetEdge(i);
    if (edge->IsSideEmpty(0) || edge->IsSideEmpty(1)) continue;
    ++shared;
    EXPECT_NE(edge->GetFaceIndex(0), edge->GetFaceIndex(1));
    EXPECT_NE(edge->GetCoedge(0)->GetEdgeSameDir(), edge->GetCoedge(1)->GetEdgeSameDir());
  }
  EXPECT_EQ(shared, 1);
  body->SetIsShell(true);
  EXPECT_TRUE(body->IsValid(0x001F));
}

TEST_F(StitchStepTest, ResultIsTheBodysStrictValidity) {
  // Nothing to stitch: the verdict is the body's own. A face whose loop does not close fails.
  Owned<CBrepBody> body(new CBrepBody());
  CPlane* plane = new CPlane();
  plane->Create({0, 0, 0}, {0, 0, 1});
  CFace* face = new CFace(plane, false);
  CLoopEx* loop = new CLoopEx();
  loop->AddCurve(new CLine2d({0, 0}, {1, 0}), -1, true, false);
  loop->AddCurve(new CLine2d({1, 0}, {1, 1}), -1, true, false);
  face->AddLoop(loop, true);
  body->AddFace(face);
  CBrepBody* raw = body.get();
  GEarthworkSlopeBuilderTestAccess::ConeInfos none;
  EXPECT_FALSE(access_.StitchCones(raw, none));
  Owned<CBrepBody> square(new CBrepBody());
  AddSquareFace(*square, 0);
  raw = square.get();
  EXPECT_TRUE(access_.StitchCones(raw, none));
  EXPECT_TRUE(square->IsShell());
}

TEST(CalParamCurvesTest, GroupAlongOnePlaneKeepsItsLowestEdge) {
  // The notch's strips border each wall face by five edges; without the planar rework the group
  // is cut down here to the edge reaching lowest.
  Owned<CPolygon> polygon(test::MakeNotchPolygon(1.5));
  test::StripRun run(polygon.get(), std::vector<double>(10, -2.5), 10.0, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_FALSE(run.infos().empty());
  run.EraseFacets();
  Builder::coneInfo& info = run.infos()[0];
  std::vector<Builder::edgeInfo> near = info.nearSide;
  ASSERT_EQ(near.size(), 5u);
  // A supply record naming an edge that goes.
  CEdge* doomed = near[1].edge;
  run.access().SupplyFaces().push_back({});
  run.access().SupplyFaces().back().nearestEdge = doomed;
  std::vector<CCurve2d*> curves;
  CFace* face = info.face;
  EXPECT_TRUE(run.access().CalParamCurves(run.body(), face, near, curves, info.topHeight));
  int kept = 0;
  for (const Builder::edgeInfo& record : near) {
    if (!record.edge) {
      EXPECT_TRUE(record.taken);
      continue;
    }
    ++kept;
    EXPECT_EQ(record.edge->Body(), run.body());
    // The kept edge starts on the outline.
    const CCurve3d& c = *record.edge->Curve();
    EXPECT_NEAR(std::fmin(c.StartPoint().z, c.EndPoint().z), 0, 1e-9);
  }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(doomed->Body(), nullptr);
  EXPECT_EQ(run.access().SupplyFaces().back().nearestEdge, nullptr);
  // One curve on the cone for the one neighbour, handed back to the caller here.
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(near.back().coneCurve, curves[0]);
  for (CCurve2d* c : curves) ReleaseObject(c);
  run.access().SupplyFaces().clear();
}

TEST(CalParamCurvesTest, NeighbourOnTheSameConeIsNotIntersected) {
  // A neighbour whose skeleton face was cut from an arc of the same centre, radius and slope as
  // the cone's own joins the cone as one surface: no curve. Another slope is intersected.
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  test::StripRun run(polygon.get(), std::vector<double>(8, -1.0), 2.0, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_FALSE(run.infos().empty());
  Builder::coneInfo& info = run.infos()[0];
  const ssFace* own = run.access().ConeFaceMap().Find(info.face);
  ASSERT_TRUE(own && own->source);
  Owned<CCurve2d> twin(info.arc->Clone());
  tLine record = *own->source;
  record.segment = nullptr;
  record.outlineCurve = twin.get();
  ssFace neighbour;
  neighbour.source = &record;
  for (const double angle : {own->source->angle, own->source->angle + 0.1}) {
    record.angle = angle;
    std::vector<Builder::edgeInfo> side = info.nearSide;
    side[0].neighbourSkeletonFace = &neighbour;
    std::vector<CCurve2d*> curves;
    CFace* face = info.face;
    EXPECT_TRUE(run.access().CalParamCurves(run.body(), face, side, curves, info.topHeight));
    EXPECT_EQ(curves.size(), angle == own->source->angle ? 0u : 1u) << angle;
    for (CCurve2d* c : curves) ReleaseObject(c);
  }
}

}  // namespace
}  // namespace ormo
