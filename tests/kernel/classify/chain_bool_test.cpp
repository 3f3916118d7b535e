/*
 * Clips chains of 2D curves against a polygon and checks the pieces that lie inside it. The three
 * tests cover an open line cut at both ends, a closed curve that needs no cut, and a closed loop
 * whose kept part runs through its own start point.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/polygon.h"
#include "shapes.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;

using test::Rect;

// Releases the result chains when the test ends, including when a failed ASSERT returns early.
struct ChainsHolder {
  std::vector<CCoedgeList*> chains;
  ~ChainsHolder() {
    for (CCoedgeList* c : chains) c->Free();
  }
};

TEST(CoedgeListPolyBool, LineAcrossSquareGivesOneChain) {
  std::vector<V2> sq = Rect(0, 0, 4, 4);
  CPolygon square(sq.data(), 4);
  // The line climbs 2 over a run of 8, so it enters at x = 0 with y = 1 + 2 x 0.25 = 1.5 and
  // leaves at x = 4 with y = 1 + 6 x 0.25 = 2.5.
  V2 pts[] = {V2(-2, 1), V2(6, 3)};
  CCoedgeList line(pts, 2);
  CCoedgeListPolyBoolOperator op;
  ChainsHolder out;
  ASSERT_TRUE(op.Intersect(&line, &square, 0, out.chains));
  ASSERT_EQ(out.chains.size(), 1u);
  CCoedgeList* c = out.chains[0];
  EXPECT_EQ(c->CoedgeCount(), 1);
  EXPECT_NEAR(c->StartPoint().x, 0, 1e-12);
  EXPECT_NEAR(c->StartPoint().y, 1.5, 1e-12);
  EXPECT_NEAR(c->EndPoint().x, 4, 1e-12);
  EXPECT_NEAR(c->EndPoint().y, 2.5, 1e-12);
}

TEST(CoedgeListPolyBool, CircleInsideSquareGivesOneClosedChain) {
  std::vector<V2> sq = Rect(0, 0, 4, 4);
  CPolygon square(sq.data(), 4);
  CCoedgeList circle;
  // The circle spans 1 to 3 both ways and never meets the square's sides, so it must come back
  // closed and at full length.
  circle.AddCurve(new CArc2d(V2(2, 2), 1, 0.0, 2 * kPi, 1), false);
  CCoedgeListPolyBoolOperator op;
  ChainsHolder out;
  ASSERT_TRUE(op.Intersect(&circle, &square, 0, out.chains));
  ASSERT_EQ(out.chains.size(), 1u);
  EXPECT_TRUE(out.chains[0]->IsClosed());
  EXPECT_NEAR(out.chains[0]->Length(), 2 * kPi, 1e-9);
}

TEST(CoedgeListPolyBool, ClosedLoopWrapsThroughItsStart) {
  // A square loop starting at (3, 1) whose left part lies in the region x < 2.
  V2 loopPts[] = {V2(1, 1), V2(3, 1), V2(3, 3), V2(1, 3)};
  // The point list begins at (1, 1), inside the region. The kept curves are therefore the first
  // and the last two of the loop, and they have to be joined across the start into one chain.
  CLoop loop(loopPts, 4);
  std::vector<V2> left = Rect(-1, -1, 2, 5);
  CPolygon region(left.data(), 4);
  CCoedgeListPolyBoolOperator op;
  ChainsHolder out;
  ASSERT_TRUE(op.Intersect(&loop, &region, 0, out.chains));
  ASSERT_EQ(out.chains.size(), 1u);
  // (2, 3) -> (1, 3) -> (1, 1) -> (2, 1): the part through the loop's start.
  EXPECT_EQ(out.chains[0]->CoedgeCount(), 3);
  EXPECT_NEAR((out.chains[0]->StartPoint() - V2(2, 3)).Length(), 0, 1e-12);
  EXPECT_NEAR((out.chains[0]->EndPoint() - V2(2, 1)).Length(), 0, 1e-12);
  EXPECT_FALSE(op.Intersect(nullptr, &region, 0, out.chains));
}

}  // namespace
}  // namespace ormo
