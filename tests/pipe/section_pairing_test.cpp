#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::JointHeads;
using test::Owned;
using test::RectangleSection;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The 60 x 40 rectangle from its upper right corner: side 0 the top, 2 the bottom.
Owned<CPolygon> RectangleFromUpperRight() {
  const V2 corners[4] = {{30, 20}, {-30, 20}, {-30, -20}, {30, -20}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

// ---------------------------------------------------------------------------------------------
// Rays, splits, directions

TEST(SectionRays, LocateCurveByRay) {
  Owned<CPolygon> rectangle = RectangleSection(60, 40);
  JointHeads heads(rectangle.get(), rectangle.get(), 20);
  ASSERT_TRUE(heads.ok());
  GPipeHead& head = *heads.main;
  struct Ray {
    V2 dir;
    int curve;
    double t;  // the hit's distance from the side's start
  };
  for (const Ray& r : {Ray{{0, -1}, 0, 30}, Ray{{1, 0}, 1, 20}, Ray{{0, 1}, 2, 30},
                       Ray{{-1, 0}, 3, 20}, Ray{{3, -2}, 0, 60}}) {
    double t = -1;
    EXPECT_EQ(head.LocateCurveByRay(r.dir, t), r.curve) << r.dir.x << " " << r.dir.y;
    EXPECT_NEAR(t - head.m_sectionCurves[r.curve]->StartT(), r.t, 1e-9);
  }
  // Through a corner the first curve in list order wins.
  double t = 0;
  EXPECT_EQ(head.LocateCurveByRay({3, 2}, t), 1);
  // A section the ray cannot reach (moved far away), and a ray without a direction.
  for (RefPtr<CCurve2d>& c : head.m_sectionCurves) c->Move({1000, 1000});
  EXPECT_EQ(head.LocateCurveByRay({0, -1}, t), -1);
  EXPECT_EQ(head.LocateCurveByRay({0, 0}, t), -1);
}

TEST(SectionRays, SplitSection) {
  Owned<CPolygon> circle = CircleSection(25);
  JointHeads heads(circle.get(), circle.get(), 20);
  ASSERT_TRUE(heads.ok());
  GPipeHead& head = *heads.main;
  // At the start point: a vertex already stands there.
  EXPECT_FALSE(head.SplitSection({1, 0}));
  EXPECT_FALSE(head.SplitSection({1, 1e-9}));
  ASSERT_EQ(head.m_sectionCurves.size(), 1u);
  // A quarter turn on: two arcs meeting at (0, 25).
  EXPECT_TRUE(head.SplitSection({0, 2}));
  ASSERT_EQ(head.m_sectionCurves.size(), 2u);
  EXPECT_VEC_NEAR(head.m_sectionCurves[0]->EndPoint(), V2(0, 25), 1e-12);
  EXPECT_VEC_NEAR(head.m_sectionCurves[1]->StartPoint(), V2(0, 25), 1e-12);
  EXPECT_VEC_NEAR(head.m_sectionCurves[1]->EndPoint(), V2(25, 0), 1e-12);
  EXPECT_FALSE(head.SplitSection({0, 1}));
  // Nothing is hit: the section is left as it is.
  for (RefPtr<CCurve2d>& c : head.m_sectionCurves) c->Move({1000, 1000});
  EXPECT_FALSE(head.SplitSection({0, -1}));
  EXPECT_EQ(head.m_sectionCurves.size(), 2u);
}

// On a circle of 1 mm a direction 5e-7 rad from the start differs by more than the direction
// tolerance (1e-7) but the piece it would cut off is shorter than the distance tolerance:
// no split.
TEST(SectionRays, NoSliverSplitOff) {
  Owned<CPolygon> circle = CircleSection(1);
  JointHeads heads(circle.get(), circle.get(), 20);
  ASSERT_TRUE(heads.ok());
  const double a = 5e-7;
  EXPECT_FALSE(heads.main->SplitSection({std::cos(a), std::sin(a)}));
  EXPECT_EQ(heads.main->m_sectionCurves.size(), 1u);
  EXPECT_TRUE(heads.main->SplitSection({std::cos(1e-3), std::sin(1e-3)}));
}

TEST(SectionRays, SameDirection) {
  EXPECT_TRUE(GPipeHead::SameDirection({1, 0}, {30, 0}, 1e-7));
  EXPECT_FALSE(GPipeHead::SameDirection({1, 0}, {-1, 0}, 1e-7));
  EXPECT_FALSE(GPipeHead::SameDirection({1, 0}, {1, 1e-6}, 1e-7));
  EXPECT_TRUE(GPipeHead::SameDirection({1, 0}, {1, 1e-8}, 1e-7));
  // Vectors too short to normalise are compared as they are.
  EXPECT_TRUE(GPipeHead::SameDirection({0, 0}, {1e-13, 0}, 1e-7));
}

// ResetSectionDir turns the plane's axes; the curves are re-expressed so that they stay in
// place, and the parameter ranges cover the same rectangle.
TEST(SectionRays, ResetSectionDirKeepsTheSectionInPlace) {
  Owned<CPolygon> rectangle = RectangleSection(60, 40);
  JointHeads heads(rectangle.get(), rectangle.get(), 20);
  ASSERT_TRUE(heads.ok());
  GPipeHead& head = *heads.main;
  const GPipeHead before(head);
  const V3 dir = V3(1, 1, 0) * (1 / std::sqrt(2.0));
  head.ResetSectionDir(dir);
  const CPlane& plane = *head.m_pSectionPlane;
  EXPECT_VEC_NEAR(plane.DirV(), dir, 1e-12);
  EXPECT_VEC_NEAR(plane.GetNormal(), before.m_pSectionPlane->GetNormal(), 1e-12);
  for (int k = 0; k < 4; ++k)
    EXPECT_VEC_NEAR(plane.GetPoint(head.m_sectionCurves[k]->StartPoint()),
                    before.m_pSectionPlane->GetPoint(before.m_sectionCurves[k]->StartPoint()),
                    1e-12);
  // The old 120 x 80 rectangle turned by 45 degrees fits in a square of side 100 sqrt 2.
  EXPECT_NEAR(plane.EndU() - plane.StartU(), 100 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(plane.EndV() - plane.StartV(), 100 * std::sqrt(2.0), 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Pairings

// Main side k, the longer of sides 0 and 1, pairs with the branch side its ray meets; the
// others follow in loop order.
TEST(SectionPairing, RectanglesPairSideBySide) {
  Owned<CPolygon> main = RectangleSection(60, 40);
  Owned<CPolygon> branch = RectangleFromUpperRight();
  JointHeads heads(main.get(), branch.get(), 20);
  ASSERT_TRUE(heads.ok());
  CurveList mainCurves = heads.main->m_sectionCurves;
  CurveList branchCurves = heads.branch->m_sectionCurves;
  CurvePairList pairs;
  ASSERT_TRUE(heads.helper.MatchRectangleCurves(pairs));
  ASSERT_EQ(pairs.size(), 4u);
  // k = 0 (the bottom, 60 long): its ray (0, -1) meets the branch bottom, branch side 2.
  for (int u = 0; u < 4; ++u) {
    EXPECT_EQ(pairs[u].main.Get(), mainCurves[u].Get()) << u;
    EXPECT_EQ(pairs[u].branch.Get(), branchCurves[(u + 2) % 4].Get()) << u;
  }
  EXPECT_TRUE(heads.main->m_sectionCurves.empty());
  EXPECT_TRUE(heads.branch->m_sectionCurves.empty());

  // Upright rectangles (40 x 60), the branch turned by 40 degrees about the axis. Side 1 is
  // the longer (k = 1): its ray (1, 0) meets the branch's side 1, turned with it, so side u
  // pairs with side u. (The ray of side 0 would meet the branch's side 3.)
  Owned<CPolygon> upright = RectangleSection(40, 60);
  const double a = 40 * kPi / 180;
  JointHeads turned(upright.get(), upright.get(), 20, {-std::sin(a), std::cos(a), 0});
  ASSERT_TRUE(turned.ok());
  turned.branch->ResetSectionDir(turned.main->m_pSectionPlane->DirV());
  mainCurves = turned.main->m_sectionCurves;
  branchCurves = turned.branch->m_sectionCurves;
  pairs.clear();
  ASSERT_TRUE(turned.helper.MatchRectangleCurves(pairs));
  for (int u = 0; u < 4; ++u) EXPECT_EQ(pairs[u].branch.Get(), branchCurves[u].Get()) << u;
}

TEST(SectionPairing, RectangleRayMeetingNothingFails) {
  Owned<CPolygon> rectangle = RectangleSection(60, 40);
  JointHeads heads(rectangle.get(), rectangle.get(), 20);
  ASSERT_TRUE(heads.ok());
  for (RefPtr<CCurve2d>& c : heads.branch->m_sectionCurves) c->Move({1000, 1000});
  CurvePairList pairs;
  EXPECT_FALSE(heads.helper.MatchRectangleCurves(pairs));
  EXPECT_TRUE(pairs.empty());
  EXPECT_EQ(heads.main->m_sectionCurves.size(), 4u);
}

// Circles: each split at the other's start direction, the pieces paired by their middles.
TEST(SectionPairing, CirclesSplitAtEachOthersStart) {
  Owned<CPolygon> main = CircleSection(25);
  Owned<CPolygon> branch = CircleSection(25, kPi / 2);
  JointHeads heads(main.get(), branch.get(), 20);
  ASSERT_TRUE(heads.ok());
  CurvePairList pairs;
  ASSERT_TRUE(heads.helper.MatchSectionCurves(pairs));
  ASSERT_EQ(pairs.size(), 2u);
  // Main 0 .. 90 deg with branch 360 .. 450 deg, main 90 .. 360 with branch 90 .. 360.
  const double r = 25;
  EXPECT_NEAR(pairs[0].main->Length(), r * kPi / 2, 1e-9);
  EXPECT_NEAR(pairs[0].branch->Length(), r * kPi / 2, 1e-9);
  EXPECT_NEAR(pairs[1].main->Length(), r * 3 * kPi / 2, 1e-9);
  EXPECT_NEAR(pairs[1].branch->Length(), r * 3 * kPi / 2, 1e-9);
  for (const CurvePair& p : pairs) {
    EXPECT_VEC_NEAR(p.main->StartPoint(), p.branch->StartPoint(), 1e-9);
    EXPECT_VEC_NEAR(p.main->EndPoint(), p.branch->EndPoint(), 1e-9);
  }
  EXPECT_TRUE(heads.main->m_sectionCurves.empty());
  EXPECT_TRUE(heads.branch->m_sectionCurves.empty());

  // Start points alike: nothing is split.
  Owned<CPolygon> same = CircleSection(25);
  JointHeads alike(same.get(), same.get(), 20);
  pairs.clear();
  ASSERT_TRUE(alike.helper.MatchSectionCurves(pairs));
  EXPECT_EQ(pairs.size(), 1u);
}

// A branch piece that no main piece looks at would leave a hole in the branch cap; a main
// piece that looks at no branch piece has no partner. Both fail the pairing.
TEST(SectionPairing, UnpairedPiecesFail) {
  Owned<CPolygon> circle = CircleSection(25);
  {
    JointHeads heads(circle.get(), circle.get(), 20);
    ASSERT_TRUE(heads.ok());
    heads.branch->m_sectionCurves.emplace_back(new CArc2d(V2(500, 0), 5, 0.0, kPi));
    CurvePairList pairs;
    EXPECT_FALSE(heads.helper.MatchSectionCurves(pairs));
  }
  {
    JointHeads heads(circle.get(), circle.get(), 20);
    ASSERT_TRUE(heads.ok());
    for (RefPtr<CCurve2d>& c : heads.branch->m_sectionCurves) c->Move({1000, 1000});
    CurvePairList pairs;
    EXPECT_FALSE(heads.helper.MatchSectionCurves(pairs));
  }
}

}  // namespace
}  // namespace ormo
