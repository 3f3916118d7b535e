#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;
using Vec3 = CVec3<double>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CBody* ByOffset(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.CreateDitchBodyByOffset(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                         d.bottomMargin);
}

// The offset ditch with a sweep that counts its calls before sweeping.
CBody* ByOffsetCounting(CBrepBody* ground, const MainRoad& d, int& sweeps) {
  auto counting = [&](const DitchWallContext& context, const SideEdgeList& edges, bool side,
                      int direction, double stretch, bool reversed, double e0, double e1) {
    ++sweeps;
    return SweepDitchWallAlongChords(context, edges, side, direction, stretch, reversed, e0, e1);
  };
  GArchiBodyBuilder builder;
  return OffsetDitch(builder, ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                     d.bottomMargin, counting);
}

using test::StripGround;

// The strip whose left side has a vertex at x = 5000: two top edges there against one floor
// edge, so that the left wall cannot be ruled and is swept along the floor edge.
CBrepBody* LeftSideSplitGround() {
  CBrepBody* ground = test::BuildPlanarBody(
      {{0, -1500, 0}, {10000, -1500, 0}, {10000, 1500, 0}, {5000, 1500, 0}, {0, 1500, 0}},
      {{{0, 1, 2, 3, 4}}});
  ground->SetIsShell(true);
  return ground;
}

// Ground of three faces meeting in a T: the face x < 5000 across the whole width, and beyond it
// one face on each side of the axis. The edges at x = 5000 and x = xMax do not span the strip
// (unclean sections); every side has two edges at the top and at the bottom, paired by the
// ruled walls.
CBrepBody* TGround(double xMin = 0, double xMax = 10000, double half = 1500,
                   const test::GroundHeight& height = test::FlatHeight) {
  const std::vector<std::pair<double, double>> plan = {{xMin, -half}, {5000, -half}, {xMax, -half},
                                                       {xMax, 0},     {xMax, half},  {5000, half},
                                                       {xMin, half},  {5000, 0}};
  std::vector<Vec3> v;
  for (const auto& [x, y] : plan) v.push_back({x, y, height(x, y)});
  CBrepBody* ground = test::BuildPlanarBody(v, {{{0, 1, 7, 5, 6}}, {{1, 2, 3, 7}}, {{7, 3, 4, 5}}});
  ground->SetIsShell(true);
  return ground;
}

// Ground over x in [0, 10000], y in [-half, half]: z = 0 up to x = xs, then a vertical step
// face of height h, z = h beyond.
CBrepBody* StepGround(double xs, double h, double half = 1500) {
  CBrepBody* ground = test::BuildPlanarBody({{0, -half, 0},
                                             {xs, -half, 0},
                                             {xs, half, 0},
                                             {0, half, 0},
                                             {xs, -half, h},
                                             {10000, -half, h},
                                             {10000, half, h},
                                             {xs, half, h}},
                                            {{{0, 1, 2, 3}}, {{1, 4, 7, 2}}, {{4, 5, 6, 7}}});
  ground->SetIsShell(true);
  return ground;
}

// The same two levels without the face between them: two grounds that meet in plan only.
CBrepBody* StepApartGround(double xs, double h) {
  CBrepBody* ground = test::GridGround({0, xs}, {-1500, 1500});
  Owned<CBrepBody> far(
      test::GridGround({xs, 10000}, {-1500, 1500}, [h](double, double) { return h; }));
  ground->MergeBody(far.get());
  return ground;
}

// ---------------------------------------------------------------------------------------------
// Flat ground

class FlatOffsetDitch : public ::testing::TestWithParam<test::PlacedStrip> {};

TEST_P(FlatOffsetDitch, IsTheTrapezoidalPrism) {
  EXPECT_TRUE(test::BuildsTheStripDitch(GetParam(), ByOffset));
}

INSTANTIATE_TEST_SUITE_P(Placements, FlatOffsetDitch, ::testing::ValuesIn(test::StripPlacements()),
                         [](const auto& info) { return std::string(info.param.name); });

// Flat grounds whose side edges take each way to the walls.
struct FlatGroundCase {
  const char* name;
  CBrepBody* (*ground)();
};

class FlatGrounds : public ::testing::TestWithParam<FlatGroundCase> {};

TEST_P(FlatGrounds, GiveTheTrapezoidalPrism) {
  Owned<CBrepBody> ground(GetParam().ground());
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  ASSERT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
  EXPECT_TRUE(test::HasMainRoadWalls(*static_cast<const CBrepBody*>(ditch.get()), {}));
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, FlatGrounds,
    ::testing::Values(
        // One edge a side at the top and at the floor: ruled walls.
        FlatGroundCase{"TheStripItself", StripGround},
        // Wider and longer than the strip, in two faces across the ditch.
        FlatGroundCase{"TwoFaces", [] { return test::TwoFaceGround(); }},
        // Two edges a side, paired.
        FlatGroundCase{"ThreeFacesInAT", [] { return TGround(); }},
        // Two top edges against one floor edge on the left: swept along the floor edge.
        FlatGroundCase{"LeftSideSplit", LeftSideSplitGround}),
    [](const auto& info) { return std::string(info.param.name); });

// With equal margins (to within g_DistEpsilon) or a bottom wider than the top the sides need no
// wall: the offset of the top strip, 3000 x 10000 x 1000, whatever the edges.
struct NoWallCase {
  const char* name;
  double bottomMargin;
};

class NoWallNeeded : public ::testing::TestWithParam<NoWallCase> {};

TEST_P(NoWallNeeded, GivesTheOffsetTopStrip) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  MainRoad d;
  d.bottomMargin = GetParam().bottomMargin;
  int sweeps = 0;
  Owned<CBody> ditch(ByOffsetCounting(ground.get(), d, sweeps));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.TopWidth() * 10000 * d.depth, 6));
  EXPECT_EQ(sweeps, 0);
}

INSTANTIATE_TEST_SUITE_P(Margins, NoWallNeeded,
                         ::testing::Values(NoWallCase{"Equal", 1100},
                                           NoWallCase{"EqualWithinTolerance", 1100 - 1e-7},
                                           NoWallCase{"BottomWider", 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

// A patch of ground inside the bottom strip has no side edges on either side: its offset body
// uncut.
TEST(OffsetDitch, NoSideEdgesLeaveTheOffsetBodyUncut) {
  Owned<CBrepBody> ground(test::GridGround({1000, 9000}, {-400, 400}));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 8000.0 * 800 * d.depth, 6));
}

// A patch 2000 wide, inside the top strip: no top edges, but the floor has its edges at
// |y| = 500, whose walls rise at 45 degrees and leave the patch at z = -500. Across the ditch the
// 2000 x 1000 section loses a triangle of legs 500 on each side.
TEST(OffsetDitch, FloorEdgesAloneCutThePatch) {
  Owned<CBrepBody> ground(test::GridGround({1000, 9000}, {-1000, 1000}));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  const double section = 2000.0 * 1000 - 2 * (0.5 * 500 * 500);
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), section * 8000, 8));
}

// ---------------------------------------------------------------------------------------------
// Input that gives no ditch

struct NullCase {
  const char* name;
  CBrepBody* (*ground)();  // null: no ground
  CVec2<double> start, end;
  double depth;
};

class OffsetDitchInput : public ::testing::TestWithParam<NullCase> {};

TEST_P(OffsetDitchInput, GivesNull) {
  const NullCase& c = GetParam();
  Owned<CBrepBody> ground(c.ground ? c.ground() : nullptr);
  MainRoad d;
  d.start = c.start;
  d.end = c.end;
  d.depth = c.depth;
  EXPECT_EQ(Owned<CBody>(ByOffset(ground.get(), d)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetDitchInput,
    ::testing::Values(NullCase{"NullGround", nullptr, {0, 0}, {10000, 0}, 1000},
                      NullCase{
                          "EmptyGround", [] { return new CBrepBody(); }, {0, 0}, {10000, 0}, 1000},
                      // In the top strip, beside the core strip (|y| <= 400).
                      NullCase{"MissesTheCore",
                               [] {
                                 return test::GridGround({0, 10000}, {600, 1400});
                               },
                               {0, 0},
                               {10000, 0},
                               1000},
                      NullCase{"OutsideTheStrip", StripGround, {0, 9000}, {10000, 9000}, 1000},
                      NullCase{"NoSegment", StripGround, {5000, 0}, {5000, 0}, 1000},
                      NullCase{"NaNStart", StripGround, {kNaN, 0}, {10000, 0}, 1000},
                      NullCase{"NoDepth", StripGround, {0, 0}, {10000, 0}, 0},
                      NullCase{"NegativeDepth", StripGround, {0, 0}, {10000, 0}, -1000},
                      NullCase{"NaNDepth", StripGround, {0, 0}, {10000, 0}, kNaN},
                      NullCase{"InfiniteDepth", StripGround, {0, 0}, {10000, 0}, kInf}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Inclined and stepped ground

// On the plane z = a x + b y the ditch's top lies on the ground and its bottom depth below it
// along the plane's normal (not vertically): every section across the ditch is the trapezoid
// sheared onto the plane, depth sqrt(1 + a^2 + b^2) deep vertically.
TEST(OffsetDitch, FollowsAnInclinedPlaneAlongItsNormal) {
  constexpr double a = 0.05, b = 0.02;
  auto plane = [](double x, double y) { return a * x + b * y; };
  Owned<CBrepBody> ground(TGround(-2000, 12000, 3000, plane));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  const double stretch = std::sqrt(1 + a * a + b * b);
  ASSERT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume() * stretch, 6, 1e-8));
  const auto* body = static_cast<const CBrepBody*>(ditch.get());
  int top = 0, bottom = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    const Vec3 normal = test::FaceNormal(*body, f);
    if (std::fabs(normal.z) < 0.9) continue;
    (normal.z > 0 ? top : bottom) += 1;
    const double below = normal.z > 0 ? 0 : d.depth;
    for (const Vec3& p : test::FaceSamples(*body, f))
      EXPECT_NEAR((plane(p.x, p.y) - p.z) / stretch, below, 1e-6) << p.x << ", " << p.y;
  }
  EXPECT_GE(top, 1);
  EXPECT_GE(bottom, 1);
}

// Planar grounds whose faces all rise at one slope s (in whatever direction): every section
// across the ditch is the trapezoid sheared onto the ground, depth sqrt(1 + s^2) deep
// vertically, the mitres below ridges and valleys included.
struct SlopedCase {
  const char* name;
  std::vector<double> xs, ys;  // the grid
  test::GroundHeight height;
  double slope;
};

class SlopedGrounds : public ::testing::TestWithParam<SlopedCase> {};

TEST_P(SlopedGrounds, KeepTheTrapezoidAlongTheirNormals) {
  const SlopedCase& c = GetParam();
  Owned<CBrepBody> ground(test::GridGround(c.xs, c.ys, c.height));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume() * std::sqrt(1 + c.slope * c.slope),
                                 -1, 1e-8));
}

INSTANTIATE_TEST_SUITE_P(
    Planes, SlopedGrounds,
    ::testing::Values(SlopedCase{"ValleyAlong",
                                 {-1000, 11000},
                                 {-3000, 0, 3000},
                                 [](double, double y) { return 0.1 * std::fabs(y); },
                                 0.1},
                      SlopedCase{"RidgeAlong",
                                 {-1000, 11000},
                                 {-3000, 0, 3000},
                                 [](double, double y) { return -0.1 * std::fabs(y); },
                                 0.1},
                      SlopedCase{"RidgeAcross",
                                 {-1000, 5000, 11000},
                                 {-3000, 3000},
                                 [](double x, double) { return -0.1 * std::fabs(x - 5000); },
                                 0.1},
                      SlopedCase{"SteepAcross",
                                 {-1000, 11000},
                                 {-3000, 3000},
                                 [](double, double y) { return 0.8 * y; },
                                 0.8},
                      SlopedCase{"OnePlaneInNineFaces",
                                 {-1000, 3000, 7000, 11000},
                                 {-3000, -700, 800, 3000},
                                 [](double x, double y) { return 0.01 * x + 0.03 * y; },
                                 std::hypot(0.01, 0.03)}),
    [](const auto& info) { return std::string(info.param.name); });

// Ground that steps along the ditch: each level keeps its own trapezoid, so the ditch is the two
// half prisms, each under its own level. The floor's side edges step, so the walls are swept
// group by group and joined across the step.
struct StepCase {
  const char* name;
  double height;  // of the step at x = 5000
  bool apart;     // no face between the levels
};

class SteppedGround : public ::testing::TestWithParam<StepCase> {};

TEST_P(SteppedGround, KeepsATrapezoidUnderEachLevel) {
  const StepCase& c = GetParam();
  Owned<CBrepBody> ground(c.apart ? StepApartGround(5000, c.height) : StepGround(5000, c.height));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  ASSERT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), -1));
  // Each half lies under its own level.
  const auto* body = static_cast<const CBrepBody*>(ditch.get());
  for (int f = 0; f < body->FaceCount(); ++f) {
    const Vec3 normal = test::FaceNormal(*body, f);
    if (normal.z > -0.9) continue;
    for (const Vec3& p : test::FaceSamples(*body, f))
      EXPECT_NEAR(p.z,
                  (p.x < 5000 - 1e-6   ? 0
                   : p.x > 5000 + 1e-6 ? c.height
                                       : p.z + d.depth) -
                      d.depth,
                  1e-6)
          << p.x << ", " << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, SteppedGround,
                         ::testing::Values(StepCase{"Up", 1.5, false},
                                           StepCase{"Down", -1.5, false},
                                           StepCase{"HighUp", 100, false},
                                           StepCase{"UpApart", 1.5, true},
                                           StepCase{"DownApart", -1.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The floor

// The box's bottom alone, without the edges of the faces it loses.
TEST(DitchFloorFaces, KeepOnlyWhatPointsDown) {
  Owned<CBrepBody> box(test::BoxBody(1000, 2000, 300));
  Owned<CBrepBody> floor(KeepDownwardFaces(*box));
  ASSERT_EQ(floor->FaceCount(), 1);
  EXPECT_LT(test::FaceNormal(*floor, 0).z, -0.99);
  EXPECT_EQ(floor->EdgeCount(), 4);
  EXPECT_TRUE(test::IsValidShell(floor.get()));
  EXPECT_EQ(box->FaceCount(), 6);
}

// A face that points down by less than 1 degree is taken for a side, by more for the floor.
TEST(DitchFloorFaces, PointDownByMoreThanOneDegree) {
  for (const double degrees : {0.9, 1.1}) {
    SCOPED_TRACE(degrees);
    // A quad facing away from +y, tilted so that its normal points down by `degrees`.
    const double dz = 1000 * std::tan(degrees * kPi / 180);
    Owned<CBrepBody> face(test::BuildPlanarBody(
        {{0, 0, 0}, {0, dz, 1000}, {1000, dz, 1000}, {1000, 0, 0}}, {{{0, 1, 2, 3}}}));
    const Vec3 normal = test::FaceNormal(*face, 0);
    ASSERT_NEAR(std::asin(-normal.z) * 180 / kPi, degrees, 1e-9);
    Owned<CBrepBody> floor(KeepDownwardFaces(*face));
    EXPECT_EQ(floor->FaceCount(), degrees > 1 ? 1 : 0);
  }
}

TEST(DitchFloorFaces, ConnectedPieces) {
  Owned<CBrepBody> box(test::BoxBody(1000, 2000, 300));
  EXPECT_TRUE(IsSingleConnectedBody(*box));
  Owned<CBrepBody> two(test::MakeTwoCubes());
  EXPECT_FALSE(IsSingleConnectedBody(*two));
  EXPECT_TRUE(IsSingleConnectedBody(CBrepBody()));
}

// Under a step the floor falls into two pieces (the face between them is vertical): the larger
// replaces the floor when it has over 90 % of the area.
struct FloorCase {
  const char* name;
  double step;  // x of the step
  int pieces;   // of the floor kept
  double area;  // mm^2
};

class FloorUnderAStep : public ::testing::TestWithParam<FloorCase> {};

TEST_P(FloorUnderAStep, KeepsItsMainPiece) {
  const FloorCase& c = GetParam();
  Owned<CBrepBody> strip(StepGround(c.step, 100, 500));
  GArchiBodyBuilder builder;
  Owned<CBody> bottom(builder.CreateOffsetBody(strip.get(), 1000));
  ASSERT_NE(bottom, nullptr);
  const auto* body = static_cast<const CBrepBody*>(bottom.get());
  ASSERT_TRUE(IsSingleConnectedBody(*body));
  Owned<CBrepBody> floor(DitchFloor(*body));
  EXPECT_NEAR(floor->SurfaceArea(), c.area, 1e-6 * c.area);
  std::vector<CBrepBody*> pieces;
  CBrepBody::DecomposedIntoConnectedBodys(floor.get(), pieces);
  EXPECT_EQ(pieces.size(), static_cast<size_t>(c.pieces));
  for (CBrepBody* piece : pieces) piece->Free();
  // Its side edges are those of the floor faces alone, at the floor's depth.
  SideEdgeList left, right;
  CollectSortedSideEdges(test::MainRoadWalls(), *floor, 1000, left, right);
  EXPECT_EQ(left.size(), static_cast<size_t>(c.pieces));
  for (const CEdge* edge : left) {
    EXPECT_LT(edge->Curve()->StartPoint().z, -899);
    EXPECT_LT(edge->Curve()->EndPoint().z, -899);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Floors, FloorUnderAStep,
    ::testing::Values(FloorCase{"MainPieceOf95Percent", 9500, 1, 9500.0 * 1000},
                      FloorCase{"BothPiecesAt85Percent", 8500, 2, 10000.0 * 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The split

// The flat strip's slab, 3000 x 1000 x 10000, and the ruled walls of the main road.
class WallSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    Owned<CBrepBody> ground(StripGround());
    GBodyBuilder builder(true, true);
    slab.reset(builder.TranslateShellBody(ground.get(), {0, 0, 0}, {0, 0, -1000}));
    ASSERT_NE(slab, nullptr);
  }
  // The ruled wall of one side (true: left) between its top and floor edges.
  static CBrepBody* Wall(bool left) {
    const double y = left ? 1 : -1;
    test::EdgeBody top({test::Line({0, 1500 * y, 0}, {10000, 1500 * y, 0})});
    test::EdgeBody bottom({test::Line({0, 500 * y, -1000}, {10000, 500 * y, -1000})});
    return RuleDitchWallBridgingGaps({0, 0}, {1, 0}, top.Edges(), bottom.Edges());
  }

  Owned<CBrepBody> slab;
  CBooleanOperate op{true, true, true, true};
  const double slabVolume = 3000.0 * 1000 * 10000;
  const double beyondWall = 0.5 * 1000 * 1000 * 10000;
};

TEST_F(WallSplit, EachWallKeepsTheDitchSide) {
  Owned<CBrepBody> left(Wall(true)), right(Wall(false));
  Owned<CBody> leftOnly(SplitBodyByDitchWalls(op, left.get(), nullptr, slab.get(), true, true));
  EXPECT_TRUE(test::IsDitchSolid(leftOnly.get(), slabVolume - beyondWall, 6));
  Owned<CBody> rightOnly(SplitBodyByDitchWalls(op, nullptr, right.get(), slab.get(), true, true));
  EXPECT_TRUE(test::IsDitchSolid(rightOnly.get(), slabVolume - beyondWall, 6));
  Owned<CBody> both(SplitBodyByDitchWalls(op, left.get(), right.get(), slab.get(), true, true));
  EXPECT_TRUE(test::IsDitchSolid(both.get(), MainRoad().PrismVolume(), 6));
}

TEST_F(WallSplit, WithoutWallsTheFlagsDecide) {
  Owned<CBody> copy(SplitBodyByDitchWalls(op, nullptr, nullptr, slab.get(), false, false));
  EXPECT_TRUE(test::IsDitchSolid(copy.get(), slabVolume, 6));
  EXPECT_NE(copy.get(), slab.get());
  EXPECT_EQ(Owned<CBody>(SplitBodyByDitchWalls(op, nullptr, nullptr, slab.get(), true, false)),
            nullptr);
  EXPECT_EQ(Owned<CBody>(SplitBodyByDitchWalls(op, nullptr, nullptr, slab.get(), false, true)),
            nullptr);
}

// A wall that misses the body keeps it whole on either side.
TEST_F(WallSplit, AWallThatMissesKeepsTheBody) {
  Owned<CBrepBody> far(Wall(true));
  far->Translate({0, 20000, 0});
  Owned<CBody> left(SplitBodyByDitchWalls(op, far.get(), nullptr, slab.get(), true, true));
  EXPECT_TRUE(test::IsDitchSolid(left.get(), slabVolume, 6));
  Owned<CBody> right(SplitBodyByDitchWalls(op, nullptr, far.get(), slab.get(), true, true));
  EXPECT_TRUE(test::IsDitchSolid(right.get(), slabVolume, 6));
}

// A wall in two pieces, each along half of the side, separates nothing: rather than the slab
// untrimmed on that side, no body.
TEST_F(WallSplit, AWallInPiecesThatLeaveTheBodyWholeGivesNothing) {
  test::EdgeBody top(
      {test::Line({0, 1500, 0}, {4000, 1500, 0}), test::Line({6000, 1500, 0}, {10000, 1500, 0})});
  test::EdgeBody bottom({test::Line({0, 500, -1000}, {4000, 500, -1000}),
                         test::Line({6000, 500, -1000}, {10000, 500, -1000})});
  const SideEdgeList t = top.Edges(), b = bottom.Edges();
  // Each pair's ruled face, lengthened beyond its own outer end only.
  Owned<CBrepBody> broken(RuleDitchWallPairs({0, 0}, {1, 0}, {t[0]}, {b[0]}, {0.2, true}));
  Owned<CBrepBody> second(RuleDitchWallPairs({0, 0}, {1, 0}, {t[1]}, {b[1]}, {0.2, true}));
  broken->Translate({-25000, 0, 0});
  second->Translate({25000, 0, 0});
  ASSERT_TRUE(broken->MergeBody(second.get()));
  ASSERT_FALSE(IsSingleConnectedBody(*broken));
  EXPECT_EQ(Owned<CBody>(SplitBodyByDitchWalls(op, broken.get(), nullptr, slab.get(), true, true)),
            nullptr);
  // Bridged across the gap, the wall is one piece and cuts.
  Owned<CBrepBody> bridged(RuleDitchWallPairs({0, 0}, {1, 0}, t, b, {0.2, true}));
  Owned<CBody> cut(SplitBodyByDitchWalls(op, bridged.get(), nullptr, slab.get(), true, true));
  EXPECT_TRUE(test::IsDitchSolid(cut.get(), slabVolume - beyondWall, 6));
}

// ---------------------------------------------------------------------------------------------
// Through the entry points

CBody* Ditch2(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.Ditch2(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin,
                        d.tolerance);
}

// The T ground's sections at x = 5000 and at its far end cover half the strip each: unclean,
// so that CreateDitchBody hands the whole planar piece to the offset ditch.
TEST(OffsetDitchThroughTheEntryPoints, UncleanSectionsOnPlanarGround) {
  const MainRoad d;
  Owned<CBrepBody> piece(TGround());
  GArchiBodyBuilder builder;
  Owned<CBody> ditch(builder.CreateDitchBody(piece.get(), d.start, d.end, d.depth, d.coreWidth,
                                             d.topMargin, d.bottomMargin, d.tolerance));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
  // Ditch2 clips the wider ground to the same piece.
  Owned<CBrepBody> ground(TGround(-2000, 12000, 3000));
  Owned<CBody> entry(Ditch2(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(entry.get(), d.PrismVolume(), 6));
}

}  // namespace
}  // namespace ormo
