// The curve where a strip's cone meets a neighbour: the branches cut to the height range, the
// branch replacing the strip's old edge, and when a supply plane is called for.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "skeleton/skeleton.h"
#include "strip_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;
using V3 = CVec3<double>;

// Parallel branch lists owned by a test.
struct Lists {
  std::vector<CCurve2d*> params;
  std::vector<CCurve2d*> others;
  std::vector<CCurve3d*> curves;
  void Add(CCurve3d* c) {
    curves.push_back(c);
    params.push_back(new CLine2d({0, 0}, {1, static_cast<double>(curves.size())}));
    others.push_back(new CLine2d({0, 0}, {2, static_cast<double>(curves.size())}));
  }
  ~Lists() {
    for (CCurve2d* c : params) ReleaseObject(c);
    for (CCurve2d* c : others) ReleaseObject(c);
    for (CCurve3d* c : curves) ReleaseObject(c);
  }
};

class BranchTest : public ::testing::Test {
 protected:
  BranchTest()
      : square_(test::MakeSquare(10)),
        builder_(CCoord3<double>(), square_.get(), {-1, -1, -1, -1}, 10.0, nullptr),
        access_(builder_) {}
  // The index of the chosen branch by its parameter curve's end v, -1 for none.
  int Choose(CCurve3d* reference, Lists& lists) {
    CCurve2d* param = nullptr;
    CCurve3d* curve = nullptr;
    access_.GetClosestCurves(reference, lists.params, lists.curves, param, curve);
    const int chosen = param ? static_cast<int>(std::lround(param->EndPoint().y)) - 1 : -1;
    EXPECT_EQ(param == nullptr, curve == nullptr);
    ReleaseObject(param);
    ReleaseObject(curve);
    return chosen;
  }
  Owned<CPolygon> square_;
  Builder builder_;
  GEarthworkSlopeBuilderTestAccess access_;
};

TEST_F(BranchTest, BranchNearTheMiddleOfTheReferenceWinsAmongThoseAtItsLowEnd) {
  Owned<CCurve3d> reference(new CLine3d(V3{0, 0, 0}, V3{10, 0, 10}));
  Lists lists;
  lists.Add(new CLine3d(V3{0, 0, 0}, V3{0, 10, 10}));    // from the low end, away
  lists.Add(new CLine3d(V3{0, 0, 0}, V3{10, 0.5, 10}));  // from the low end, close by
  lists.Add(new CLine3d(V3{5, 0, 5}, V3{6, 0, 6}));      // on the middle, not at the low end
  EXPECT_EQ(Choose(reference.get(), lists), 1);
}

TEST_F(BranchTest, WithoutABranchAtTheLowEndTheNearestToItWins) {
  Owned<CCurve3d> reference(new CLine3d(V3{0, 0, 0}, V3{10, 0, 10}));
  Lists lists;
  lists.Add(new CLine3d(V3{0, 3, 0}, V3{10, 3, 10}));
  lists.Add(new CLine3d(V3{0, 1, 0}, V3{10, 5, 10}));
  EXPECT_EQ(Choose(reference.get(), lists), 1);
}

TEST_F(BranchTest, BranchNoLongerThanTheToleranceIsNeverChosen) {
  Owned<CCurve3d> reference(new CLine3d(V3{0, 0, 0}, V3{0, 0, 10}));
  const double tiny = 10 * g_DistEpsilon + 0.5 * g_DistEpsilon;  // below length x eps + eps
  Lists lists;
  lists.Add(new CLine3d(V3{0, 0, 0}, V3{0, 0, tiny}));
  lists.Add(new CLine3d(V3{0, 4, 0}, V3{0, 4, 10}));
  EXPECT_EQ(Choose(reference.get(), lists), 1);
  Lists onlyShort;
  onlyShort.Add(new CLine3d(V3{0, 0, 0}, V3{0, 0, tiny}));
  onlyShort.Add(new CLine3d(V3{0, 0, 1}, V3{0, 0, 1 + tiny}));
  EXPECT_EQ(Choose(reference.get(), onlyShort), -1);
  // A single branch is taken as it is.
  Lists single;
  single.Add(new CLine3d(V3{0, 0, 0}, V3{0, 0, tiny}));
  EXPECT_EQ(Choose(reference.get(), single), 0);
}

TEST_F(BranchTest, BranchesAreCutToTheHeightRange) {
  // A circle of radius 6 about (0, 0, 5) in the plane y = 0, from its top round to just short
  // of it: it crosses z = 10 twice and z = 0 twice.
  const CArc2d arc({0, 0}, 6, kPi / 2, kPi / 2 + 2 * kPi - 0.2, 1);
  Lists lists;
  lists.curves.push_back(new CArc3d(V3{0, 0, 5}, V3{1, 0, 0}, V3{0, 0, 1}, &arc));
  // A segment lying in the top plane is dropped; a line across both planes keeps [0, 10].
  lists.curves.push_back(new CLine3d(V3{0, 0, 10}, V3{5, 0, 10}));
  lists.curves.push_back(new CLine3d(V3{1, 0, -5}, V3{1, 0, 15}));
  CPlane* plane = new CPlane();
  plane->Create({0, 0, 0}, {0, -1, 0});
  Owned<CPlane> own(plane);
  access_.TrimIntCurvesViaTopBottom(plane, plane, lists.params, lists.others, lists.curves);
  ASSERT_EQ(lists.curves.size(), 3u);
  ASSERT_EQ(lists.params.size(), 3u);
  ASSERT_EQ(lists.others.size(), 3u);
  // The circle: the pieces from z = 10 down to z = 0 on each side, in order.
  const double side = std::sqrt(36.0 - 25.0);
  EXPECT_NEAR(lists.curves[0]->StartPoint().z, 10, 1e-9);
  EXPECT_NEAR(lists.curves[0]->EndPoint().z, 0, 1e-9);
  EXPECT_NEAR(lists.curves[0]->StartPoint().x, -side, 1e-9);
  EXPECT_NEAR(lists.curves[1]->StartPoint().z, 0, 1e-9);
  EXPECT_NEAR(lists.curves[1]->EndPoint().z, 10, 1e-9);
  EXPECT_NEAR(lists.curves[1]->EndPoint().x, side, 1e-9);
  EXPECT_NEAR(lists.curves[2]->StartPoint().z, 0, 1e-9);
  EXPECT_NEAR(lists.curves[2]->EndPoint().z, 10, 1e-9);
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(lists.params[k]) << k;
    const V3 start = plane->GetPoint(lists.params[k]->StartPoint());
    EXPECT_LT((start - lists.curves[k]->StartPoint()).Length(), 1e-9) << k;
  }
}

// Two cone faces about one axis in the cone-face map: a supply plane goes between them.
TEST(NeedSubFaceTest, CoaxialConesAskForASupplyPlane) {
  Owned<CPolygon> square(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), square.get(), {-1, -1, -1, -1}, 10.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CArc2d> inner(new CArc2d({3, 3}, 2, 0.0, 1.0, 1));
  Owned<CArc2d> outer(new CArc2d({3, 3}, 5, 0.0, 1.0, 1));
  Owned<CArc2d> apart(new CArc2d({9, 3}, 2, 0.0, 1.0, 1));
  tLine records[3];
  ssFace skeletonFaces[3];
  CFace* faces[3];
  const CCurve2d* arcs[3] = {inner.get(), outer.get(), apart.get()};
  for (int k = 0; k < 3; ++k) {
    records[k].outlineCurve = const_cast<CCurve2d*>(arcs[k]);
    records[k].angle = std::atan(1.0);
    skeletonFaces[k].source = &records[k];
    faces[k] = new CFace(access.GenConeSurface(&records[k]), false);
    access.ConeFaceMap().Set(faces[k], &skeletonFaces[k]);
  }
  CSurfSurfInt* none = nullptr;
  EXPECT_TRUE(access.NeedSubFace(none, faces[0], 0, 0, faces[1], nullptr, nullptr));
  // Cones about different axes go on to the other tests: a short cone needs none.
  EXPECT_FALSE(access.NeedSubFace(none, faces[0], 0, 0, faces[2], nullptr, nullptr));
  for (CFace* face : faces) ReleaseObject(face);
  access.ConeFaceMap().Clear();
}

// The strips' own neighbours: the ruling on both surfaces, no supply plane.
struct NeighbourCase {
  const char* name;
  bool notch;  // the notch's closing cones, else the rounded square's widening ones
};

class CalIntersectionsTest : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(CalIntersectionsTest, PlanarNeighbourMeetsTheConeInItsRuling) {
  const bool notch = GetParam().notch;
  Owned<CPolygon> polygon(notch ? test::MakeNotchPolygon(1.5) : new CPolygon());
  if (!notch) polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  const double height = notch ? 10 : 2;
  test::StripRun run(polygon.get(), std::vector<double>(notch ? 10 : 8, notch ? -2.5 : -1.0),
                     height, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_FALSE(run.infos().empty());
  for (Builder::coneInfo& info : run.infos()) {
    Builder::edgeInfo& record = info.nearSide.front();
    CFace* neighbour = record.neighbourFace;
    CCurve2d* coneCurve = nullptr;
    CCurve2d* neighbourCurve = nullptr;
    CCurve3d* curve3d = nullptr;
    run.access().CalIntersections(run.body(), info.face, neighbour, record.edge, nullptr,
                                  run.access().ConeFaceMap(), info.topHeight, info.topHeight,
                                  coneCurve, neighbourCurve, curve3d);
    EXPECT_EQ(curve3d, nullptr);
    ASSERT_TRUE(coneCurve);
    ASSERT_TRUE(neighbourCurve);
    Owned<CCurve3d> onCone(CImageCurve3d::CreateImageCurve(coneCurve, info.face->Surface(), false));
    Owned<CCurve3d> onPlane(
        CImageCurve3d::CreateImageCurve(neighbourCurve, neighbour->Surface(), false));
    ASSERT_TRUE(onCone && onPlane);
    // The ruling from the arc's end up to the top or to the apex.
    const double top = notch ? 6 : 2;
    for (const CCurve3d* c : {onCone.get(), onPlane.get()}) {
      const V3 low = c->StartPoint().z < c->EndPoint().z ? c->StartPoint() : c->EndPoint();
      const V3 high = c->StartPoint().z < c->EndPoint().z ? c->EndPoint() : c->StartPoint();
      EXPECT_NEAR(low.z, 0, 1e-9);
      EXPECT_NEAR(high.z, top, 1e-9);
      EXPECT_LT((onCone->GetPoint((onCone->StartT() + onCone->EndT()) / 2) -
                 onPlane->GetPoint((onPlane->StartT() + onPlane->EndT()) / 2))
                    .Length(),
                1e-9);
    }
    ReleaseObject(coneCurve);
    ReleaseObject(neighbourCurve);
  }
}

INSTANTIATE_TEST_SUITE_P(Strips, CalIntersectionsTest,
                         ::testing::Values(NeighbourCase{"WideningCones", false},
                                           NeighbourCase{"ClosingCones", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
