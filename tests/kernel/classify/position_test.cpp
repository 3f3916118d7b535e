/*
 * Checks the codes CPositionJudge returns for the relative position of 2D shapes: a point against
 * a polygon, curve or line, two polygons or loops against each other, a loop against a directed
 * line, and a curve against a polygon. Tables of named cases run over small rectangles, while
 * separate tests add holes, arcs, and null or NaN input. Every test creates its own judge, so a
 * tolerance set in one doesn't carry over to another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "shapes.h"
#include "support/owned.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;

using test::Rect;

using PolygonPtr = test::Owned<CPolygon>;

PolygonPtr RectPolygon(double x0, double y0, double x1, double y1) {
  std::vector<V2> pts = Rect(x0, y0, x1, y1);
  return PolygonPtr(new CPolygon(pts.data(), static_cast<int>(pts.size())));
}

struct PointCase {
  const char* name;
  V2 p;
  int expected;
};

class PointInSquare : public ::testing::TestWithParam<PointCase> {};

// Asks each question twice, since reversing the polygon in place changes only the direction of its
// boundary and not the region it encloses.
TEST_P(PointInSquare, Position) {
  PolygonPtr square = RectPolygon(0, 0, 10, 10);
  CPositionJudge judge;
  EXPECT_EQ(judge.GetPointPolygonPosition(GetParam().p, square.get()), GetParam().expected);
  // The answer does not depend on the loop's orientation.
  square->Reverse();
  EXPECT_EQ(judge.GetPointPolygonPosition(GetParam().p, square.get()), GetParam().expected);
}

// NearEdge lies 5e-7 beyond the side x = 10 and still counts as boundary, so it pins the judge's
// default tolerance to at least that distance.
INSTANTIATE_TEST_SUITE_P(Square, PointInSquare,
                         ::testing::Values(PointCase{"Inside", V2(3, 4), kPtInside},
                                           PointCase{"OnEdge", V2(10, 5), kPtOnBoundary},
                                           PointCase{"AtVertex", V2(0, 10), kPtOnBoundary},
                                           PointCase{"Outside", V2(-1, 5), kPtOutside},
                                           PointCase{"NearEdge", V2(10 + 5e-7, 5), kPtOnBoundary},
                                           PointCase{"FarOutside", V2(1e6, -1e6), kPtOutside}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointInPolygon, HoleAndArcsAndCoedgeIndex) {
  PolygonPtr plate = RectPolygon(0, 0, 10, 10);
  std::vector<V2> hole = Rect(4, 4, 6, 6);
  CLoop* h = new CLoop(hole.data(), 4);
  // Rect runs counter-clockwise; reversing it makes the hole run against the outer loop.
  h->Reverse();
  plate->AddLoop(h, true);
  CPositionJudge judge;
  // The centre is within the outer square but also within the hole, so it counts as outside.
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(5, 5), plate.get()), kPtOutside);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(2, 5), plate.get()), kPtInside);
  // The index counts coedges through all loops. The outer square takes 0 to 3, and the reversed
  // hole runs left, top, right, bottom from 4 on, which puts its right side at 4 + 2 = 6.
  int coedge = -2;
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(6, 5), plate.get(), -1, &coedge), kPtOnBoundary);
  EXPECT_EQ(coedge, 6);  // loop 1, coedge 2: the side x = 6 of the reversed hole

  // A disc of one full arc.
  CPolygon disc;
  int l = disc.AddLoop();
  // A full turn ends where it starts, at (2, 0), so this one curve closes the loop by itself.
  disc.AddCurve(new CArc2d(V2(0, 0), 2, 0.0, 2 * kPi, 1), l, false);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(1.9, 0), &disc), kPtInside);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(0, 2.1), &disc), kPtOutside);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(0, -2), &disc), kPtOnBoundary);
  // A half disc: diameter and a half arc.
  CPolygon half;
  l = half.AddLoop();
  half.AddCurve(new CLine2d(V2(-2, 0), V2(2, 0)), l, false);
  // The arc starts at (2, 0), where the diameter ends, and returns to (-2, 0). The curves have to
  // be added in this order to form a closed loop.
  half.AddCurve(new CArc2d(V2(0, 0), 2, 0.0, kPi, 1), l, false);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(0, 1.9), &half), kPtInside);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(0, -0.1), &half), kPtOutside);
  // The point is sqrt(4.5), about 2.12, from the centre, so it is outside the arc although it lies
  // within the half disc's bounding box.
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(1.5, 1.5), &half), kPtOutside);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(0, 0), nullptr), kPtPositionFailed);
}

TEST(PointCurvePosition, ArcCodes) {
  // The quarter arc r = 2 from (2, 0) to (0, 2).
  CArc2d arc(V2(0, 0), 2, 0.0, kPi / 2, 1);
  CPositionJudge judge;
  EXPECT_EQ(judge.GetPointCurvePosition(V2(2, 0), &arc, true), kPtAtStart);
  EXPECT_EQ(judge.GetPointCurvePosition(V2(0, 2), &arc, true), kPtAtEnd);
  EXPECT_EQ(judge.GetPointCurvePosition(V2(std::sqrt(2.0), std::sqrt(2.0)), &arc, true),
            kPtOnInterior);
  // (-2, 0) is on the full circle but beyond the quarter arc. The last argument decides the code:
  // true reports the carrier, false treats the point as off the curve.
  EXPECT_EQ(judge.GetPointCurvePosition(V2(-2, 0), &arc, true), kPtOnCarrier);
  EXPECT_EQ(judge.GetPointCurvePosition(V2(-2, 0), &arc, false), kPtOffCurve);
  // At distance sqrt(2) from the centre the point misses the circle of radius 2 itself, so the
  // carrier option makes no difference.
  EXPECT_EQ(judge.GetPointCurvePosition(V2(1, 1), &arc, true), kPtOffCurve);
  CLine2d seg(V2(0, 0), V2(1, 0));
  EXPECT_EQ(judge.GetPointCurvePosition(V2(5, 0), &seg, true), kPtOnCarrier);
  EXPECT_EQ(judge.GetPointCurvePosition(V2(5, 0), nullptr, true), kPtCurveFailed);
}

// The sign follows the line's direction, 1 for its left and -1 for its right. The points at x =
// -30 and x = 50 lie past the segment's ends, so the line is taken as unbounded.
TEST(PointLinePosition, Sides) {
  CLine2d line(V2(0, 0), V2(10, 0));
  CPositionJudge judge;
  EXPECT_EQ(judge.GetPointLinePosition(V2(3, 1), &line), 1);
  EXPECT_EQ(judge.GetPointLinePosition(V2(-30, -1), &line), -1);
  EXPECT_EQ(judge.GetPointLinePosition(V2(50, 0), &line), 0);
  // A null line or a NaN coordinate gives 0, the same value as a point on the line, so a caller
  // can't tell these apart by the result.
  EXPECT_EQ(judge.GetPointLinePosition(V2(3, 1), nullptr), 0);
  EXPECT_EQ(judge.GetPointLinePosition(V2(std::nan(""), 1), &line), 0);
  // The same codes as the line's own classification.
  EXPECT_EQ(line.CalPtPosition(V2(3, 1), 1e-6), 1);
  EXPECT_EQ(line.CalPtPosition(V2(3, -1), 1e-6), -1);
}

struct PairCase {
  const char* name;
  std::vector<V2> a;
  std::vector<V2> b;
  // Describes a relative to b: kPolygonContains means a encloses b, and swapping the two would
  // give kPolygonInside.
  int expected;
};

class PolygonPair : public ::testing::TestWithParam<PairCase> {};

// Compares the polygons and then their outer loops, and expects the same code from both calls.
TEST_P(PolygonPair, PolygonsAndLoops) {
  const PairCase& c = GetParam();
  CPolygon a(c.a.data(), static_cast<int>(c.a.size()));
  CPolygon b(c.b.data(), static_cast<int>(c.b.size()));
  CPositionJudge judge;
  EXPECT_EQ(judge.GetPolygonPosition(&a, &b), c.expected);
  EXPECT_EQ(judge.GetLoopLoopPosition(a.GetLoop(0), b.GetLoop(0), true), c.expected);
}

// The touching cases differ by what is shared. ContainsTouching has b against the side x = 0 from
// within, EdgeContact shares the whole side x = 1 from opposite sides, and PointContact shares
// only the corner (1, 1).
INSTANTIATE_TEST_SUITE_P(
    Squares, PolygonPair,
    ::testing::Values(
        PairCase{"Cross", Rect(0, 0, 2, 2), Rect(1, 1, 3, 3), kPolygonsCross},
        PairCase{"Disjoint", Rect(0, 0, 1, 1), Rect(2, 2, 3, 3), kPolygonsDisjoint},
        PairCase{"Contains", Rect(0, 0, 4, 4), Rect(1, 1, 2, 2), kPolygonContains},
        PairCase{"Inside", Rect(1, 1, 2, 2), Rect(0, 0, 4, 4), kPolygonInside},
        PairCase{"InsideTouching", Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), kPolygonInsideTouching},
        PairCase{"ContainsTouching", Rect(0, 0, 4, 4), Rect(0, 1, 2, 2), kPolygonContainsTouching},
        PairCase{"EdgeContact", Rect(0, 0, 1, 1), Rect(1, 0, 2, 1), kPolygonsEdgeContact},
        PairCase{"Equal", Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), kPolygonsEqual},
        PairCase{"PointContact", Rect(0, 0, 1, 1), Rect(1, 1, 2, 2), kPolygonsPointContact}),
    [](const auto& info) { return std::string(info.param.name); });

struct AxisCase {
  const char* name;
  // The axis runs from p to q, and this direction defines its left and right.
  V2 p, q;
  int expected;
};

class LoopAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(LoopAxis, Side) {
  std::vector<V2> pts = Rect(0, 0, 2, 2);
  CLoop loop(pts.data(), 4);
  CLine2d line(GetParam().p, GetParam().q);
  CPositionJudge judge;
  judge.SetDistEpsilon(1e-6);
  EXPECT_EQ(judge.GetLoopAxisPosition(&loop, &line), GetParam().expected);
}

// A line along the bottom edge doesn't count as crossing: the loop gets the side on which the rest
// of it lies. Swapping p and q moves the square from left to right.
INSTANTIATE_TEST_SUITE_P(
    Square, LoopAxis,
    ::testing::Values(AxisCase{"LineOnTheRight", V2(3, 0), V2(3, 1), kLoopLeftOfAxis},
                      AxisCase{"LineOnTheLeft", V2(-1, 0), V2(-1, 1), kLoopRightOfAxis},
                      AxisCase{"Through", V2(1, -5), V2(1, 5), kLoopAcrossAxis},
                      AxisCase{"AlongBottomEdge", V2(0, 0), V2(5, 0), kLoopLeftOfAxis},
                      AxisCase{"AlongBottomEdgeReversed", V2(5, 0), V2(0, 0), kLoopRightOfAxis}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoopAxis, ArcBulgeCounts) {
  // A half disc above the x axis, against the line y = 1.5: the arc's top (y = 2) crosses it.
  CPolygon half;
  int l = half.AddLoop();
  half.AddCurve(new CLine2d(V2(-2, 0), V2(2, 0)), l, false);
  half.AddCurve(new CArc2d(V2(0, 0), 2, 0.0, kPi, 1), l, false);
  // Both corners of the half disc are at y = 0, right of this line, so a check of the corners
  // alone would miss the crossing.
  CLine2d line(V2(-5, 1.5), V2(5, 1.5));
  CPositionJudge judge;
  EXPECT_EQ(judge.GetLoopAxisPosition(half.GetLoop(0), &line), kLoopAcrossAxis);
  // At y = 2.5 the line clears the arc's top at y = 2, and the whole loop lies to its right.
  CLine2d above(V2(-5, 2.5), V2(5, 2.5));
  EXPECT_EQ(judge.GetLoopAxisPosition(half.GetLoop(0), &above), kLoopRightOfAxis);
}

struct CurveCase {
  const char* name;
  V2 p, q;
  int expected;
};

class CurveInSquare : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveInSquare, Position) {
  PolygonPtr square = RectPolygon(0, 0, 4, 4);
  CLine2d line(GetParam().p, GetParam().q);
  CPositionJudge judge;
  EXPECT_EQ(judge.GetCurvePolygonPosition(&line, square.get()), GetParam().expected);
}

// The touching cases have one end on a side and the rest clear of it: from (0, 2) inwards or from
// (4, 2) outwards. OnBoundary runs along the bottom side for its whole length.
INSTANTIATE_TEST_SUITE_P(
    Square, CurveInSquare,
    ::testing::Values(CurveCase{"Crossing", V2(-1, 2), V2(2, 2), kCurveCrossing},
                      CurveCase{"Inside", V2(1, 1), V2(3, 2), kCurveInside},
                      CurveCase{"Outside", V2(5, 1), V2(6, 2), kCurveOutside},
                      CurveCase{"OnBoundary", V2(1, 0), V2(3, 0), kCurveOnBoundary},
                      CurveCase{"InsideTouching", V2(0, 2), V2(2, 2), kCurveInsideTouching},
                      CurveCase{"OutsideTouching", V2(4, 2), V2(6, 2), kCurveOutsideTouching}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
