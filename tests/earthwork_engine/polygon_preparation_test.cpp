// Preparation of the working polygon: degenerate loops, short curves, continuing neighbours, the
// values and the index map that follow them, the vertex-on-edge check and the supporting lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Owned;
using Points = std::vector<CVec2<double>>;

// An engine keeping the index map, over a polygon the test builds.
class Preparation : public ::testing::Test {
 protected:
  // The fixture takes ownership of the polygon. The values run coedge by coedge, loop after loop,
  // so there must be one for each coedge. The index map is filled from the untouched polygon, so
  // this has to run before the preparation step and before Mapped.
  void Start(CPolygon* polygon, std::vector<double> values) {
    m_polygon.reset(polygon);
    m_values = std::move(values);
    m_engine.buildMap = true;
    SlopeEngine::InitIndexMap(polygon, m_engine.indexMap);
  }
  // Keys are indices in the polygon as first built, while Start, End and Count below take indices
  // in its current state. Looking up a key that is not in the map throws, which fails the test.
  CoedgeKey Mapped(int loop, int coedge) const { return m_engine.indexMap.at({loop, coedge}); }
  CVec2<double> Start(int loop, int coedge) const {
    // GetCurve takes the coedge first and the loop second, the reverse of this helper's own order.
    return m_polygon->GetCurve(coedge, loop)->StartPoint();
  }
  CVec2<double> End(int loop, int coedge) const {
    return m_polygon->GetCurve(coedge, loop)->EndPoint();
  }
  int Count(int loop) const { return m_polygon->GetLoop(loop)->CoedgeCount(); }

  SlopeEngine m_engine{nullptr};
  Owned<CPolygon> m_polygon;
  std::vector<double> m_values;
};

// ---------------------------------------------------------------------------------------------
// Degenerate loops

TEST_F(Preparation, TinyClockwiseLoopsGoWithTheirValues) {
  const double s = 1e-4;  // a triangle of area 0.5 s^2 = 5e-9 mm^2
  // The loops have 4, 3, 3 and 4 coedges, so values 1 to 4 belong to the outline, 5 to 10 to the
  // two tiny triangles and 11 to 14 to the last hole.
  Start(test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                         test::LineLoop({{1, 1}, {1, 1 + s}, {1 + s, 1}}),
                         test::LineLoop({{2, 2}, {2, 2 + s}, {2 + s, 2}}),
                         test::LineLoop({{4, 4}, {4, 6}, {6, 6}, {6, 4}})}),
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  m_engine.RemoveDegenerateLoops(m_polygon.get(), m_values);
  ASSERT_EQ(m_polygon->LoopCount(), 2);
  EXPECT_EQ(m_values, (std::vector<double>{1, 2, 3, 4, 11, 12, 13, 14}));
  EXPECT_EQ(m_polygon->GetLoop(1)->ClockSign(), kClockwise);
  EXPECT_DOUBLE_EQ(m_polygon->GetLoop(1)->Area(), -4.0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Mapped(1, c), kNoCoedge);
    EXPECT_EQ(Mapped(2, c), kNoCoedge);
  }
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(Mapped(0, c), CoedgeKey(0, c));
    // The hole that was loop 3 becomes loop 1 because the two loops before it are gone; coedge
    // indices inside it do not change.
    EXPECT_EQ(Mapped(3, c), CoedgeKey(1, c));
  }
}

TEST_F(Preparation, CounterClockwiseLoopStaysHoweverSmall) {
  const double s = 1e-4;
  // The triangle has the same area as the tiny ones above, 5e-9 mm^2, but runs counter-clockwise,
  // so orientation alone decides that it survives.
  Start(test::PolygonOf({test::LineLoop({{0, 0}, {s, 0}, {0, s}})}), {1, 2, 3});
  m_engine.RemoveDegenerateLoops(m_polygon.get(), m_values);
  EXPECT_EQ(m_polygon->LoopCount(), 1);
  EXPECT_EQ(m_values.size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// Short curves

// A loop whose coedge 0 is the curve under test (from (0, 0) to (0.05, 0)), coedge 1 the
// follower, then lines closing the loop through (follower's end) -> (0, 5).
CLoop* ShortCurveLoop(CCurve2d* follower) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {0.05, 0}), false);
  loop->AddCurve(follower, false);
  loop->AddCurve(new CLine2d(follower->EndPoint(), {0, 5}), false);
  loop->AddCurve(new CLine2d({0, 5}, {0, 0}), false);
  return loop;
}

struct ShortCurveCase {
  const char* name;
  // A function rather than a curve, so that each run makes its own fresh curve and the parameter
  // list owns nothing.
  CCurve2d* (*follower)();
  bool absorbed;
};

class AbsorbShortCurves : public Preparation,
                          public ::testing::WithParamInterface<ShortCurveCase> {};

TEST_P(AbsorbShortCurves, IntoAFollowingLongLine) {
  const ShortCurveCase& c = GetParam();
  Start(test::PolygonOf({ShortCurveLoop(c.follower())}), {1, 2, 3, 4});
  // Read before the call, because the follower moves from index 1 to index 0 once the short curve
  // is gone.
  const CVec2<double> followerEnd = End(0, 1);
  m_engine.AbsorbShortCurves(m_polygon.get(), m_values);
  if (!c.absorbed) {
    EXPECT_EQ(Count(0), 4);
    EXPECT_EQ(m_values, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Mapped(0, 1), CoedgeKey(0, 1));
    return;
  }
  ASSERT_EQ(Count(0), 3);
  // The line starts where the short curve started and keeps its own value.
  EXPECT_EQ(m_polygon->GetCurve(0, 0)->Type(), kCurve2dLine);
  // The line is re-aimed, not just lengthened: for LongLine it now runs from (0, 0) to (2.05,
  // 0.3), where before it left (0.05, 0). Its far end must not move, or the next line would no
  // longer join it.
  EXPECT_TRUE(test::NearVec(Start(0, 0), {0, 0}, 1e-12));
  EXPECT_TRUE(test::NearVec(End(0, 0), followerEnd, 1e-12));
  EXPECT_EQ(m_values, (std::vector<double>{2, 3, 4}));
  // The short curve has no successor, so its map entry is emptied instead of pointing at the
  // follower. The coedges after it move down by one, as 3 to 2.
  EXPECT_EQ(Mapped(0, 0), kNoCoedge);
  EXPECT_EQ(Mapped(0, 1), CoedgeKey(0, 0));
  EXPECT_EQ(Mapped(0, 3), CoedgeKey(0, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Followers, AbsorbShortCurves,
    ::testing::Values(
        ShortCurveCase{"LongLine",
                       [] {
                         return static_cast<CCurve2d*>(new CLine2d({0.05, 0}, {2.05, 0.3}));
                       },
                       true},
        ShortCurveCase{"Arc",
                       [] {
                         // A quarter circle of radius 2 from (0.05, 0) up to (2.05, 2).
                         return static_cast<CCurve2d*>(
                             new CArc2d(CVec2<double>{0.05, 2}, 2.0, -kPi / 2, 0.0, 1));
                       },
                       false},
        ShortCurveCase{"LineOfExactlyTheLimit",
                       [] {
                         // Built from a start point, a unit direction and a parameter range, which
                         // sets the length to 0.1 directly. A follower must be longer than that,
                         // so equality leaves the loop unchanged.
                         return static_cast<CCurve2d*>(
                             new CLine2d({0.05, 0}, {0, 1}, CInterval<double>(0.0, 0.1)));
                       },
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Preparation, ShortCurveClosingTheLoopStays) {
  // The short curve is the last coedge; its follower would be the first.
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0.05, 0}, {5, 0}), false);
  loop->AddCurve(new CLine2d({5, 0}, {0, 5}), false);
  loop->AddCurve(new CLine2d({0, 5}, {0, 0}), false);
  loop->AddCurve(new CLine2d({0, 0}, {0.05, 0}), false);
  Start(test::PolygonOf({loop}), {1, 2, 3, 4});
  // The step does not wrap from the last coedge to the first: coedge 0 is a line of length 4.95,
  // yet the short curve is not absorbed into it. MergeContinuingCurves, tested below, does wrap.
  m_engine.AbsorbShortCurves(m_polygon.get(), m_values);
  EXPECT_EQ(Count(0), 4);
  EXPECT_EQ(m_values.size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Continuing curves

// The square [0, 3] x [0, 3] whose bottom side is split at x = 1 and x = 2.
const Points kSplitBottom = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}};

TEST_F(Preparation, CollinearLinesWithEqualValuesMerge) {
  Start(test::LinePolygon(kSplitBottom), {2, 2, 2, 5, 6, 7});
  m_engine.MergeContinuingCurves(m_polygon.get(), m_values);
  ASSERT_EQ(Count(0), 4);
  EXPECT_TRUE(test::NearVec(Start(0, 0), {0, 0}, 1e-12));
  EXPECT_TRUE(test::NearVec(End(0, 0), {3, 0}, 1e-12));
  EXPECT_EQ(m_values, (std::vector<double>{2, 5, 6, 7}));
  // Every piece of the merged side maps to it.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Mapped(0, c), CoedgeKey(0, 0));
  // Two coedges disappeared before index 3, so 3 becomes 1 and 5 becomes 3.
  EXPECT_EQ(Mapped(0, 3), CoedgeKey(0, 1));
  EXPECT_EQ(Mapped(0, 5), CoedgeKey(0, 3));
}

TEST_F(Preparation, DifferentValueKeepsItsLine) {
  // The third piece lies on the same line but has the value 3, so the merge stops at x = 2.
  // Joining it would lose one of the two values.
  Start(test::LinePolygon(kSplitBottom), {2, 2, 3, 5, 6, 7});
  m_engine.MergeContinuingCurves(m_polygon.get(), m_values);
  ASSERT_EQ(Count(0), 5);
  EXPECT_TRUE(test::NearVec(End(0, 0), {2, 0}, 1e-12));
  EXPECT_TRUE(test::NearVec(Start(0, 1), {2, 0}, 1e-12));
  EXPECT_EQ(m_values, (std::vector<double>{2, 3, 5, 6, 7}));
  EXPECT_EQ(Mapped(0, 2), CoedgeKey(0, 1));
}

TEST_F(Preparation, FirstVertexInTheMiddleOfASide) {
  // Starts at (1, 0): its last line (0, 0) -> (1, 0) continues into its first.
  Start(test::LinePolygon({{1, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}}), {4, 5, 6, 7, 4});
  m_engine.MergeContinuingCurves(m_polygon.get(), m_values);
  ASSERT_EQ(Count(0), 4);
  // The merge across the loop's start lengthens coedge 0 backwards and drops the last coedge with
  // its value. Coedges 1 to 3 therefore keep their indices, and old coedge 4 maps to 0.
  EXPECT_TRUE(test::NearVec(Start(0, 0), {0, 0}, 1e-12));
  EXPECT_TRUE(test::NearVec(End(0, 0), {3, 0}, 1e-12));
  EXPECT_EQ(m_values, (std::vector<double>{4, 5, 6, 7}));
  EXPECT_EQ(Mapped(0, 4), CoedgeKey(0, 0));
  EXPECT_EQ(Mapped(0, 0), CoedgeKey(0, 0));
  EXPECT_EQ(Mapped(0, 3), CoedgeKey(0, 3));
}

TEST_F(Preparation, CoCircularArcsMerge) {
  // Two quarter arcs of one circle, closed by two radii.
  CLoop* loop = new CLoop();
  // The arguments are centre, radius, start angle, end angle and sense. The arcs meet at pi / 4
  // and share the value 3. The two radii after them meet at a right angle, so they stay apart.
  loop->AddCurve(new CArc2d(CVec2<double>{0, 0}, 10.0, 0.0, kPi / 4, 1), false);
  loop->AddCurve(new CArc2d(CVec2<double>{0, 0}, 10.0, kPi / 4, kPi / 2, 1), false);
  loop->AddCurve(new CLine2d({0, 10}, {0, 0}), false);
  loop->AddCurve(new CLine2d({0, 0}, {10, 0}), false);
  Start(test::PolygonOf({loop}), {3, 3, 1, 2});
  m_engine.MergeContinuingCurves(m_polygon.get(), m_values);
  ASSERT_EQ(Count(0), 3);
  const CCurve2d* arc = m_polygon->GetCurve(0, 0);
  ASSERT_EQ(arc->Type(), kCurve2dArc);
  EXPECT_NEAR(arc->Length(), 10.0 * kPi / 2, 1e-9);
  EXPECT_EQ(m_values, (std::vector<double>{3, 1, 2}));
}

// ---------------------------------------------------------------------------------------------
// Vertex on an edge

struct VertexCase {
  const char* name;
  Points hole;  // clockwise, inside the square [0, 10]^2
  bool ok;
};

class CheckVertexOnEdge : public ::testing::TestWithParam<VertexCase> {};

TEST_P(CheckVertexOnEdge, ClearsOkForATouchInsideAnEdge) {
  const VertexCase& c = GetParam();
  SlopeEngine engine(nullptr);
  Owned<CPolygon> polygon(test::PolygonOf(
      {test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), test::LineLoop(c.hole)}));
  engine.workingPolygon = polygon.get();
  // The result of the check is read from this flag, which it clears on a touch, so it has to start
  // as true.
  engine.ok = true;
  engine.CheckVertexOnEdge();
  // The engine only borrows the polygon here. The polygon is declared later and so destroyed
  // first; without this line the engine would hold a dangling pointer during its own destruction.
  engine.workingPolygon = nullptr;
  EXPECT_EQ(engine.ok, c.ok);
}

// (5, 0) lies in the middle of the square's bottom side, which clears the flag. (10, 0) is a
// corner of the square, and a vertex on a vertex is accepted.
INSTANTIATE_TEST_SUITE_P(
    Holes, CheckVertexOnEdge,
    ::testing::Values(VertexCase{"Apart", {{4, 4}, {4, 6}, {6, 6}}, true},
                      VertexCase{"TouchInsideAnEdge", {{5, 0}, {4, 2}, {6, 2}}, false},
                      VertexCase{"TouchAtAVertex", {{10, 0}, {8, 1}, {9, 2}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Supporting lines

struct SupportCase {
  const char* name;
  Points outline;  // counter-clockwise
  std::vector<int> lines;
};

class FindSupportingLinesTest : public ::testing::TestWithParam<SupportCase> {};

TEST_P(FindSupportingLinesTest, EdgesWithTheLoopOnOneSide) {
  const SupportCase& c = GetParam();
  Owned<CPolygon> polygon(test::LinePolygon(c.outline));
  std::vector<int> lines;
  FindSupportingLines(polygon->GetLoop(0), lines);
  EXPECT_EQ(lines, c.lines);
}

// In the L, edge 2 lies on y = 2 and edge 3 on x = 2, and the loop reaches to both sides of each.
// In the last outline edge 2 lies on x + y = 12: (0, 0) sums to 0 but (7, 10) to 17, so convex
// corners at both ends are not enough.
INSTANTIATE_TEST_SUITE_P(
    Outlines, FindSupportingLinesTest,
    ::testing::Values(SupportCase{"Rectangle", {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, {0, 1, 2, 3}},
                      // Neither edge at the concave corner (2, 2).
                      SupportCase{
                          "LShape", {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, {0, 1, 4, 5}},
                      SupportCase{"SlantedEdgeOfATriangle", {{0, 0}, {4, 0}, {0, 4}}, {0, 1, 2}},
                      // The slanted edge (10, 2) -> (8, 4) turns left at both ends, but the corner
                      // (7, 10) lies beyond its carrier.
                      SupportCase{"SlantedEdgeWithTheLoopAcross",
                                  {{0, 0}, {10, 0}, {10, 2}, {8, 4}, {7, 4}, {7, 10}, {0, 10}},
                                  {0, 1, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsLoopOnOneSide, EitherSideCounts) {
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  // The square lies below y = 3, on the right of this line and on the left of the reversed one
  // below; the answer must not depend on the direction.
  const CLine2d left({0, 3}, {1, 3});
  const CLine2d right({1, 3}, {0, 3});
  const CLine2d across({1, -1}, {1, 3});
  EXPECT_TRUE(IsLoopOnOneSide(square->GetLoop(0), &left));
  EXPECT_TRUE(IsLoopOnOneSide(square->GetLoop(0), &right));
  EXPECT_FALSE(IsLoopOnOneSide(square->GetLoop(0), &across));
}

}  // namespace
}  // namespace ormo
