// End-to-end slope solids of outlines of lines: validity, closedness, closed-form volumes, the
// top polygon and the bottom-to-top coedge map.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

// The closed loop of lines through the points, as a polygon of one loop.
CPolygon* Outline(const std::vector<CVec2<double>>& points) {
  return new CPolygon(points.data(), static_cast<int>(points.size()));
}

CPolygon* LineRectangle(double w, double h, double scale = 1) {
  return Outline({{0, 0}, {w * scale, 0}, {w * scale, h * scale}, {0, h * scale}});
}

// A clockwise square hole of the side about the centre.
CLoop* SquareHole(CVec2<double> centre, double side) {
  const double r = side / 2;
  return test::MakeLineLoop({{centre.x - r, centre.y - r},
                             {centre.x - r, centre.y + r},
                             {centre.x + r, centre.y + r},
                             {centre.x + r, centre.y - r}});
}

CPolygon* SquareWithHoles(double size, const std::vector<std::pair<CVec2<double>, double>>& holes) {
  CPolygon* polygon = LineRectangle(size, size);
  for (const auto& hole : holes) polygon->AddLoop(SquareHole(hole.first, hole.second));
  return polygon;
}

// The prismatoid rule: the volume between a bottom of area a0 and a top of area a1 whose
// section at mid-height has area am.
double Prismatoid(double h, double a0, double am, double a1) { return h / 6 * (a0 + 4 * am + a1); }

struct BodyCase {
  const char* name;
  CPolygon* (*outline)();
  std::vector<double> values;
  double height;
  int faces;
  double volume;
  double tolerance;
};

class SlopeBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(SlopeBodyTest, ValidClosedWithItsVolume) {
  const BodyCase& c = GetParam();
  Owned<CPolygon> polygon(c.outline());
  Owned<CBrepBody> body(
      test::BuildCheckedSlope(polygon.get(), c.values, c.height, c.faces, c.volume, c.tolerance));
  EXPECT_NE(body.get(), nullptr);
}

std::vector<double> Values(int n, double v) { return std::vector<double>(n, v); }

INSTANTIATE_TEST_SUITE_P(
    Lines, SlopeBodyTest,
    ::testing::Values(
        BodyCase{"Rectangle", [] { return LineRectangle(10, 6); }, Values(4, -2), 2, 6,
                 Prismatoid(2, 60, 12 * 8, 140), 1e-9},
        BodyCase{"RectangleMillimetres", [] { return LineRectangle(10, 6, 1000); }, Values(4, -2000),
                 2000, 6, Prismatoid(2, 60, 12 * 8, 140) * 1e9, 1e-9},
        BodyCase{"Square", [] { return LineRectangle(10, 10); }, Values(4, -1), 2, 6,
                 Prismatoid(2, 100, 11 * 11, 12 * 12), 1e-9},
        BodyCase{"MixedValues", [] { return LineRectangle(10, 6); }, {-1, -2, -1, -2}, 2, 6,
                 Prismatoid(2, 60, 12 * 7, 14 * 8), 1e-9},
        BodyCase{"SteepSquare", [] { return LineRectangle(100, 100); }, Values(4, -1), 10, 6,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102), 1e-9},
        // The hole closes at z = 5: its void is a pyramid of base 4 x 4 and height 5.
        BodyCase{"SmallHole", [] { return SquareWithHoles(100, {{{50, 50}, 4}}); },
                 {-1, -1, -1, -1, -4, -4, -4, -4}, 10, 10,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) - 16.0 * 5 / 3, 1e-9},
        BodyCase{"WideHole", [] { return SquareWithHoles(100, {{{50, 50}, 20}}); },
                 {-1, -1, -1, -1, -2, -2, -2, -2}, 10, 10,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) -
                     Prismatoid(10, 400, 18 * 18, 16 * 16),
                 1e-9},
        // Two holes far apart: merged into one body of two lumps, one subtraction.
        BodyCase{"TwoHolesApart", [] { return SquareWithHoles(100, {{{20, 20}, 10}, {{80, 80}, 10}}); },
                 {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 10, 14,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) -
                     2 * Prismatoid(10, 100, 9 * 9, 8 * 8),
                 1e-9},
        // An L-shaped hole with a square hole in its notch: their boxes overlap, so each is
        // subtracted on its own. Shrinking by d, a rectilinear hole of area A and perimeter P
        // keeps A - P d + 4 d^2 (convex corners minus reflex ones: 4).
        BodyCase{"LHoleWithSquareInItsNotch",
                 [] {
                   CPolygon* polygon = SquareWithHoles(100, {{{50, 50}, 10}});
                   polygon->AddLoop(test::MakeLineLoop(
                       {{20, 20}, {20, 60}, {40, 60}, {40, 40}, {60, 40}, {60, 20}}));
                   return polygon;
                 },
                 Values(14, -1), 10, 16,
                 Prismatoid(10, 100 * 100, 101 * 101, 102 * 102) -
                     10 * (100 - 40.0 / 2 + 4.0 / 3) - 10 * (1200 - 160.0 / 2 + 4.0 / 3),
                 1e-9},
        // The bottom edge split at x = 4 with values -1 and -2: the faces part along a patch
        // face near x = 4. Volume: the rectangle parts of the top (4 x 1 and 6 x 2 strips
        // beyond y = 0) and the wedge between them.
        BodyCase{"CollinearSplit",
                 [] { return Outline({{0, 0}, {4, 0}, {10, 0}, {10, 10}, {0, 10}}); },
                 {-1, -2, -1, -1, -1}, 2, 8, 748.0 / 3, 1e-5},
        BodyCase{"CollinearSplitEqualValues",
                 [] { return Outline({{0, 0}, {4, 0}, {10, 0}, {10, 10}, {0, 10}}); },
                 Values(5, -1), 2, 6, Prismatoid(2, 100, 11 * 11, 12 * 12), 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

// The top coedge's line lies parallel to the input line, offset outward by the distance: its
// direction is parallel (either sense) and both its ends lie at the distance from the input
// carrier, on the side away from the enclosed area (to the right of a counter-clockwise edge).
::testing::AssertionResult ParallelOutside(const CCurve2d& input, const CCurve2d& top,
                                           double distance) {
  const CVec2<double> s = input.StartPoint();
  CVec2<double> d = input.EndPoint() - s;
  d = d / d.Length();
  for (const CVec2<double>& p : {top.StartPoint(), top.EndPoint()}) {
    const double side = d.Cross(p - s);  // left positive
    if (std::fabs(side + distance) > 1e-9 * (1 + distance))
      return ::testing::AssertionFailure() << "end at signed distance " << side;
  }
  return ::testing::AssertionSuccess();
}

// Every input coedge maps to a top coedge and back; returns the top coedge of (i, j).
const CCurve2d* MappedTop(const COffsetCoedgeMap& map, const CPolygon& top, int i, int j) {
  CoedgeIndexStru to;
  if (!map.GetCOffsetCoedge(i, j, to)) return nullptr;
  CoedgeIndexStru back;
  if (!map.GetInitCoedge(to.first, to.second, back) || back != CoedgeIndexStru{i, j})
    return nullptr;
  return top.GetLoop(to.first)->GetCurve(to.second);
}

TEST(TopPolygonTest, RectangleTopIsTheOffsetRectangleAndEachEdgeMapsToItsParallel) {
  Owned<CPolygon> polygon(LineRectangle(10, 6));
  Builder builder(CCoord3<double>(), polygon.get(), Values(4, -2), 2, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  const CPolygon* top = builder.GetTopPolygon();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->LoopCount(), 1);
  EXPECT_EQ(top->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_NEAR(std::fabs(top->Area()), 14.0 * 10.0, 1e-9);
  const CBox2<double> box = top->Box();
  EXPECT_NEAR(box.min.x, -2, 1e-9);
  EXPECT_NEAR(box.min.y, -2, 1e-9);
  EXPECT_NEAR(box.max.x, 12, 1e-9);
  EXPECT_NEAR(box.max.y, 8, 1e-9);

  std::unique_ptr<COffsetCoedgeMap> map(builder.GetIndexMap());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->InitLoopCount(), 1);
  EXPECT_EQ(map->OffsetLoopCount(), 1);
  for (int j = 0; j < 4; ++j) {
    const CCurve2d* t = MappedTop(*map, *top, 0, j);
    ASSERT_NE(t, nullptr) << j;
    EXPECT_TRUE(ParallelOutside(*polygon->GetLoop(0)->GetCurve(j), *t, 2)) << j;
  }
}

TEST(TopPolygonTest, FrameMovesTheBodyButNotTheTopPolygon) {
  Owned<CPolygon> polygon(LineRectangle(10, 6));
  const CCoord3<double> frame({1000, 2000, 50}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  Builder builder(frame, polygon.get(), Values(4, -2), 2, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, Prismatoid(2, 60, 12 * 8, 140), 1e-9}));
  // Local x runs along world y, local y against world x: local [-2, 12] x [-2, 8] x [0, 2].
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, 1000 - 8, 1e-9);
  EXPECT_NEAR(box.max.x, 1000 + 2, 1e-9);
  EXPECT_NEAR(box.min.y, 2000 - 2, 1e-9);
  EXPECT_NEAR(box.max.y, 2000 + 12, 1e-9);
  EXPECT_NEAR(box.min.z, 50, 1e-9);
  EXPECT_NEAR(box.max.z, 52, 1e-9);
  const CBox2<double> top = builder.GetTopPolygon()->Box();
  EXPECT_NEAR(top.min.x, -2, 1e-9);
  EXPECT_NEAR(top.max.y, 8, 1e-9);
}

TEST(TopPolygonTest, HoleClosingBelowTheHeightStaysUnmapped) {
  Owned<CPolygon> polygon(SquareWithHoles(100, {{{50, 50}, 4}}));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -1, -1, -1, -4, -4, -4, -4}, 10, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  int bottomLoops = 0;
  int topLoops = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    const CBox3<double> b = body->GetFace(f)->Box3d(true);
    if (b.max.z < 1e-9) bottomLoops = body->GetFace(f)->LoopCount();
    if (b.min.z > 10 - 1e-9) topLoops = body->GetFace(f)->LoopCount();
  }
  EXPECT_EQ(bottomLoops, 2);
  EXPECT_EQ(topLoops, 1);
  ASSERT_EQ(builder.GetTopPolygon()->LoopCount(), 1);
  std::unique_ptr<COffsetCoedgeMap> map(builder.GetIndexMap());
  ASSERT_NE(map, nullptr);
  for (int j = 0; j < 4; ++j) {
    CoedgeIndexStru to;
    EXPECT_TRUE(map->GetCOffsetCoedge(0, j, to)) << j;
    EXPECT_FALSE(map->GetCOffsetCoedge(1, j, to)) << j;
    EXPECT_EQ(to, CoedgeIndexStru(-1, -1));
  }
}

TEST(TopPolygonTest, WideHoleGivesATopWithTwoLoopsAndMapsIntoTheHoleLoop) {
  Owned<CPolygon> polygon(SquareWithHoles(100, {{{50, 50}, 20}}));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -1, -1, -1, -2, -2, -2, -2}, 10, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  const CPolygon* top = builder.GetTopPolygon();
  ASSERT_EQ(top->LoopCount(), 2);
  // The face's loop order: the outer loop first, then the 16 x 16 hole.
  EXPECT_NEAR(std::fabs(top->GetLoop(0)->Area()), 102.0 * 102.0, 1e-6);
  EXPECT_NEAR(std::fabs(top->GetLoop(1)->Area()), 16.0 * 16.0, 1e-6);
  std::unique_ptr<COffsetCoedgeMap> map(builder.GetIndexMap());
  for (int j = 0; j < 4; ++j) {
    CoedgeIndexStru outer;
    CoedgeIndexStru hole;
    ASSERT_TRUE(map->GetCOffsetCoedge(0, j, outer));
    ASSERT_TRUE(map->GetCOffsetCoedge(1, j, hole));
    EXPECT_EQ(outer.first, 0);
    EXPECT_EQ(hole.first, 1);
    // A clockwise hole: its outward side (towards the void) is its left.
    EXPECT_TRUE(
        ParallelOutside(*polygon->GetLoop(0)->GetCurve(j), *MappedTop(*map, *top, 0, j), 1));
    EXPECT_TRUE(
        ParallelOutside(*polygon->GetLoop(1)->GetCurve(j), *MappedTop(*map, *top, 1, j), 2));
  }
}

TEST(TopPolygonTest, MergedCollinearCoedgesMapToOneTopCoedgeNamingTheLater) {
  Owned<CPolygon> polygon(Outline({{0, 0}, {4, 0}, {10, 0}, {10, 10}, {0, 10}}));
  Builder builder(CCoord3<double>(), polygon.get(), Values(5, -1), 2, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  std::unique_ptr<COffsetCoedgeMap> map(builder.GetIndexMap());
  CoedgeIndexStru first;
  CoedgeIndexStru second;
  ASSERT_TRUE(map->GetCOffsetCoedge(0, 0, first));
  ASSERT_TRUE(map->GetCOffsetCoedge(0, 1, second));
  EXPECT_EQ(first, second);
  CoedgeIndexStru back;
  ASSERT_TRUE(map->GetInitCoedge(first.first, first.second, back));
  EXPECT_EQ(back, CoedgeIndexStru(0, 1));
}

TEST(TopPolygonTest, NoMapOrTopBeforeASuccessfulBuild) {
  Owned<CPolygon> polygon(LineRectangle(10, 10));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, 1, -1, -1}, 2, nullptr);
  EXPECT_EQ(builder.GetIndexMap(), nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  EXPECT_EQ(body.get(), nullptr);
  EXPECT_EQ(builder.getError(), Builder::kNoError);
  EXPECT_EQ(builder.GetTopPolygon(), nullptr);
  EXPECT_EQ(builder.GetIndexMap(), nullptr);
}

TEST(TopPolygonTest, HorizontalBottomPlaneBelowTheHeightGivesTheSameBody) {
  Owned<CPolygon> polygon(LineRectangle(10, 10));
  Owned<CPlane> below(new CPlane());
  ASSERT_TRUE(below->Create({0, 0, -5}, {0, 0, -1}));
  Builder builder(CCoord3<double>(), polygon.get(), Values(4, -1), 2, below.get());
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, Prismatoid(2, 100, 11 * 11, 12 * 12), 1e-9}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-9);
  EXPECT_NEAR(box.max.z, 2, 1e-9);
}

}  // namespace
}  // namespace ormo
