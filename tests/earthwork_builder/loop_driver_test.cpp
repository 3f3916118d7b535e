// The per-loop driver: the records and rings handed to the skeleton, the loop repair and the
// join of smooth neighbours, the guards of a loop build, the release of finished loop bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;
using Pts = std::vector<CVec2<double>>;

// A loop of lines through the points, with an arc from point `arcAt` to the next one instead
// of a line: about centre, counter-clockwise (sign 1) or clockwise (-1).
CLoop* LoopWithArc(const Pts& pts, std::size_t arcAt, CVec2<double> centre, int sign) {
  CLoop* loop = new CLoop();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const CVec2<double> a = pts[i];
    const CVec2<double> b = pts[(i + 1) % pts.size()];
    if (i == arcAt)
      loop->AddCurve(new CArc2d(centre, a, b, sign), false);
    else
      loop->AddCurve(new CLine2d(a, b), false);
  }
  return loop;
}

// Four lines and one arc: the arc from (10, 6) to (0, 6) about (5, 6), bulging up (out of the
// outline) for sign 1 and down (into it) for sign -1.
CPolygon* FourLinesAndAnArc(int sign) {
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(LoopWithArc({{0, 0}, {10, 0}, {10, 6}, {0, 6}, {-1, 3}}, 2, {5, 6}, sign));
  return polygon;
}

TEST(RingTest, ArcBecomesTwentyFiveCosineSpacedChords) {
  Owned<CPolygon> polygon(FourLinesAndAnArc(1));
  const std::vector<double> values{-1, -2, -3, -4, -5};
  Builder builder(CCoord3<double>(), polygon.get(), values, 2.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  access.CurrentLoop() = access.Working()->GetLoop(0);
  ASSERT_TRUE(access.Init(0));
  ASSERT_TRUE(access.CreateTPolygons());
  ASSERT_EQ(access.Rings().size(), 1u);
  const std::vector<tLine*>& ring = access.Rings()[0]->ring;
  ASSERT_EQ(ring.size(), 29u);
  EXPECT_EQ(access.Loop2d()->CoedgeCount(), 29);

  // Reversed, the loop runs (-1, 3), (0, 0), ... : the arc is record 2 and the ring's
  // records 2 .. 26.
  const CArc2d* arc = static_cast<const CArc2d*>(ring[2]->outlineCurve);
  ASSERT_EQ(arc->Type(), kCurve2dArc);
  const double t0 = arc->StartT();
  const double half = (arc->EndT() - t0) / 2;
  for (int i = 0; i < 25; ++i) {
    const tLine& r = *ring[static_cast<std::size_t>(2 + i)];
    EXPECT_EQ(r.outlineCurve, arc);
    EXPECT_EQ(r.edgeIndex, 2);
    const CVec2<double> s = r.segment->StartPoint();
    const CVec2<double> e = r.segment->EndPoint();
    EXPECT_NEAR((s - arc->CenterPt()).Length(), 5.0, 1e-12);
    EXPECT_NEAR((e - arc->CenterPt()).Length(), 5.0, 1e-12);
    const CVec2<double> expected = arc->GetPoint(t0 + (1 - std::cos(i * kPi / 25)) * half);
    EXPECT_NEAR((s - expected).Length(), 0.0, 1e-12) << "chord " << i;
  }
  EXPECT_EQ(ring[2]->segment->StartPoint(), arc->StartPoint());
  EXPECT_EQ(ring[26]->segment->EndPoint(), arc->EndPoint());
  // Line records keep their own edge index, counted on after the arc.
  EXPECT_EQ(ring[27]->edgeIndex, 3);
  EXPECT_EQ(ring[28]->edgeIndex, 4);
}

TEST(RingTest, RecordsRunOppositeWithTheirValues) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  const test::PolygonShape original = test::ShapeOf(*polygon);
  const std::vector<double> values{0, -2, -3, -4};
  const double height = 3.0;
  Builder builder(CCoord3<double>(), polygon.get(), values, height, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  access.CurrentLoop() = access.Working()->GetLoop(0);
  ASSERT_TRUE(access.Init(0));
  ASSERT_EQ(access.Records().size(), 4u);
  for (std::size_t j = 0; j < 4; ++j) {
    const tLine& r = *access.Records()[j];
    const test::CoedgeShape& source = original[0][3 - j];
    EXPECT_EQ(r.curve, r.outlineCurve);
    EXPECT_EQ(r.segment, nullptr);
    EXPECT_EQ(r.curve->StartPoint(), source.end);
    EXPECT_EQ(r.curve->EndPoint(), source.start);
    EXPECT_EQ(r.edgeIndex, static_cast<int>(j));
    EXPECT_EQ(r.loopIndex, 0);
    EXPECT_TRUE(r.arcConvex);
    EXPECT_FALSE(r.perpendicular);
    const double value = values[3 - j];
    if (value == 0) {
      EXPECT_TRUE(r.vertical);
      EXPECT_EQ(r.angle, 1.570709060332297);
    } else {
      EXPECT_FALSE(r.vertical);
      EXPECT_DOUBLE_EQ(r.angle, std::atan(height / std::fabs(value)));
    }
  }
}

struct ConvexCase {
  const char* name;
  bool hole;  // the arc is on a hole
  int sign;   // the arc's sense in the caller's loop
  bool convex;
};

class ArcConvexTest : public ::testing::TestWithParam<ConvexCase> {};

TEST_P(ArcConvexTest, FlagOfTheArcChords) {
  const ConvexCase& c = GetParam();
  Owned<CPolygon> polygon;
  std::vector<double> values(5, -1.0);
  if (!c.hole) {
    polygon.reset(FourLinesAndAnArc(c.sign));
  } else {
    const Pts outer{{-20, -20}, {30, -20}, {30, 30}, {-20, 30}};
    polygon.reset(new CPolygon(outer.data(), 4));
    // A clockwise hole (0, 0), (0, 6), (10, 6), (10, 0) with the arc on top.
    polygon->AddLoop(LoopWithArc({{0, 0}, {0, 6}, {10, 6}, {10, 0}}, 1, {5, 6}, c.sign));
    values.assign(8, -1.0);
  }
  const int loop = c.hole ? 1 : 0;
  Builder builder(CCoord3<double>(), polygon.get(), values, 2.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  access.CurrentLoop() = access.Working()->GetLoop(loop);
  ASSERT_TRUE(access.Init(loop));
  ASSERT_TRUE(access.CreateTPolygons());
  int arcs = 0;
  for (const tLine* r : access.Rings()[0]->ring) {
    if (r->outlineCurve->Type() != kCurve2dArc) {
      EXPECT_TRUE(r->arcConvex);
      continue;
    }
    ++arcs;
    EXPECT_EQ(r->arcConvex, c.convex);
  }
  EXPECT_EQ(arcs, 25);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcConvexTest,
    ::testing::Values(ConvexCase{"OuterBulgingOut", false, 1, false},
                      ConvexCase{"OuterBulgingIn", false, -1, true},
                      // Clockwise over the top widens the hole; counter-clockwise dips into it.
                      ConvexCase{"HoleWidened", true, -1, false},
                      ConvexCase{"HoleNarrowed", true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RingTest, RecordWithoutSourceCurveFailsAndLeavesNoRing) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  access.CurrentLoop() = access.Working()->GetLoop(0);
  ASSERT_TRUE(access.Init(0));
  access.Records()[2]->outlineCurve = nullptr;
  // Two records were already cut: they go with the ring (ASan).
  EXPECT_FALSE(access.CreateTPolygons());
  EXPECT_TRUE(access.Rings().empty());
}

// An 8 x 6 rectangle (box diagonal 10) whose bottom side is cut at x = 4 by a piece of the
// given length.
CPolygon* RectangleWithPiece(double piece) {
  const Pts pts{{0, 0}, {4, 0}, {4 + piece, 0}, {8, 0}, {8, 6}, {0, 6}};
  return new CPolygon(pts.data(), static_cast<int>(pts.size()));
}

struct RepairCase {
  const char* name;
  double piece;
  int afterRepair;  // coedges
  int afterJoin;
};

class RepairLoopTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairLoopTest, TinyLineRemovedAndNeighboursJoined) {
  const RepairCase& c = GetParam();
  ASSERT_EQ(g_DistEpsilon, 1e-6);
  Owned<CPolygon> polygon(RectangleWithPiece(c.piece));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(6, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  // Only the loop steps run here: the input checks would already merge the collinear lines.
  access.CurrentLoop() = polygon->GetLoop(0);
  access.RepairLoop(0);
  EXPECT_EQ(polygon->GetLoop(0)->CoedgeCount(), c.afterRepair);
  EXPECT_EQ(access.Slopes()[0].size(), static_cast<std::size_t>(c.afterRepair));
  EXPECT_TRUE(polygon->GetLoop(0)->IsClosed());
  access.GetCollinearInfo(0);
  EXPECT_EQ(polygon->GetLoop(0)->CoedgeCount(), c.afterJoin);
  EXPECT_EQ(access.Slopes()[0].size(), static_cast<std::size_t>(c.afterJoin));
  EXPECT_TRUE(access.CollinearInfos().empty());
  if (c.afterJoin == 4) {
    const CCurve2d* bottom = polygon->GetLoop(0)->GetCurve(0);
    EXPECT_EQ(bottom->Type(), kCurve2dLine);
    EXPECT_NEAR((bottom->StartPoint() - CVec2<double>{0, 0}).Length(), 0.0, 1e-12);
    EXPECT_NEAR((bottom->EndPoint() - CVec2<double>{8, 0}).Length(), 0.0, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, RepairLoopTest,
                         ::testing::Values(
                             // 1e-4 is above the threshold min(10 * 1e-6, 0.001) = 1e-5.
                             RepairCase{"PieceStays", 1e-4, 6, 4},
                             RepairCase{"PieceRemoved", 1e-8, 5, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RepairLoopTest, NeighboursWithDifferentValuesStayApart) {
  Owned<CPolygon> polygon(RectangleWithPiece(1.0));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -2, -1, -1, -1, -1}, 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  access.CurrentLoop() = polygon->GetLoop(0);
  access.GetCollinearInfo(0);
  // The piece (value -2) continues both bottom lines but has another value: nothing joins.
  EXPECT_EQ(polygon->GetLoop(0)->CoedgeCount(), 6);
}

struct GuardCase {
  const char* name;
  bool circle;  // a single full-circle arc, else a single line
  bool buildable;
};

class SingleCoedgeLoopTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(SingleCoedgeLoopTest, OnlyACircleGoesOn) {
  const GuardCase& c = GetParam();
  Owned<CPolygon> polygon(new CPolygon());
  CLoop* loop = new CLoop();
  if (c.circle)
    loop->AddCurve(new CArc2d({0, 0}, 5.0, 0.0, 2 * kPi), false);
  else
    loop->AddCurve(new CLine2d({0, 0}, {10, 0}), false);
  polygon->AddLoop(loop);
  Builder builder(CCoord3<double>(), polygon.get(), {-1}, 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  access.CurrentLoop() = polygon->GetLoop(0);
  EXPECT_EQ(access.PrepareLoop(0), c.buildable);
}

INSTANTIATE_TEST_SUITE_P(Loops, SingleCoedgeLoopTest,
                         ::testing::Values(GuardCase{"Line", false, false},
                                           GuardCase{"Circle", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BasicBodyTest, LoopWithoutBodyReleasesTheEarlierLoopsBodies) {
  // The outer loop closes; the hole fails (its values are taken away), so the bodies left
  // before it (the outer loop's and one put there by hand) must go with it (ASan).
  Owned<CPolygon> polygon(test::MakeSquareWithTriangle());
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(7, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  access.MutableSlopes().pop_back();
  access.LoopBodies().push_back(test::MakeCube());
  EXPECT_EQ(access.GenBasicBody(), nullptr);
  ASSERT_EQ(access.LoopBodies().size(), 2u);
  for (CBrepBody* body : access.LoopBodies()) EXPECT_EQ(body, nullptr);
  EXPECT_EQ(access.Engine(), nullptr);
  EXPECT_TRUE(access.Records().empty());
  EXPECT_TRUE(access.Rings().empty());
}

TEST(BasicBodyTest, SkeletonFaceWithoutRecordFailsWithChainError) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  ASSERT_TRUE(access.RunLoop(0));
  ASSERT_FALSE(access.Engine()->m_faces.empty());
  access.Engine()->m_faces[1]->source = nullptr;
  EXPECT_EQ(access.GenPolyhedron(), nullptr);
  EXPECT_EQ(access.Error(), Builder::kPolyhedronChain);
}

}  // namespace
}  // namespace ormo
