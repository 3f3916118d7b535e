#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CBody* Extrude(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.CreateDitchBodyByExtrude(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                          d.bottomMargin);
}

using test::StripGround;

// The cross-section of the main road's extrusion ditch under test::CylinderGround along the x
// axis: under the ground, above the ground's depth below it and above the walls, which rise at 45
// degrees from the bottom edges at |y| = 500. Its area (mm^2) by Simpson's rule.
double CurvedDitchSection(double radius, const MainRoad& d) {
  const double z0 = test::CylinderHeight(radius, 500) - d.depth;
  auto height = [&](double y) {
    const double h = test::CylinderHeight(radius, y);
    return std::max(0.0, h - std::max(h - d.depth, z0 + std::fabs(y) - 500));
  };
  constexpr int kSteps = 30000;
  const double step = 3000.0 / kSteps;
  double area = height(-1500) + height(1500);
  for (int i = 1; i < kSteps; ++i) area += (i % 2 ? 4 : 2) * height(-1500 + i * step);
  return area * step / 3;
}

// ---------------------------------------------------------------------------------------------
// Flat ground

class FlatExtrusionDitch : public ::testing::TestWithParam<test::PlacedStrip> {};

TEST_P(FlatExtrusionDitch, IsTheTrapezoidalPrism) {
  EXPECT_TRUE(test::BuildsTheStripDitch(GetParam(), Extrude));
}

INSTANTIATE_TEST_SUITE_P(Placements, FlatExtrusionDitch,
                         ::testing::ValuesIn(test::StripPlacements()),
                         [](const auto& info) { return std::string(info.param.name); });

// Grounds whose edges do not lie on either long side: the slab alone, the ground's area times
// the depth.
struct SlabCase {
  const char* name;
  std::vector<double> xs, ys;  // the ground's grid
  double area;                 // mm^2
};

class UncutSlab : public ::testing::TestWithParam<SlabCase> {};

TEST_P(UncutSlab, IsTheGroundSweptDown) {
  const SlabCase& c = GetParam();
  Owned<CBrepBody> ground(test::GridGround(c.xs, c.ys));
  const MainRoad d;
  Owned<CBody> ditch(Extrude(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), c.area * d.depth, 6));
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, UncutSlab,
    ::testing::Values(
        // A patch inside the strip, touching neither side.
        SlabCase{"PatchInside", {2000, 6000}, {-1000, 800}, 4000.0 * 1800},
        // Larger than the strip: its sides lie outside it.
        SlabCase{"LargerThanTheStrip", {-2000, 12000}, {-3000, 3000}, 14000.0 * 6000}),
    [](const auto& info) { return std::string(info.param.name); });

// Ground edges on one side only: the slab cut by that side's wall alone. The kept piece is the
// ditch's side of the wall: the slab 3500 wide less the triangle beyond the wall.
struct OneSideCase {
  const char* name;
  std::vector<double> ys;  // the ground reaches beyond the strip on the other side
};

class OneWall : public ::testing::TestWithParam<OneSideCase> {};

TEST_P(OneWall, KeepsTheDitchSide) {
  Owned<CBrepBody> ground(test::GridGround({0, 10000}, GetParam().ys));
  const MainRoad d;
  Owned<CBody> ditch(Extrude(ground.get(), d));
  const double slab = 3500.0 * d.depth * 10000;
  const double beyondWall = 0.5 * (d.topMargin - d.bottomMargin) * d.depth * 10000;
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), slab - beyondWall, 6));
}

INSTANTIATE_TEST_SUITE_P(Sides, OneWall,
                         ::testing::Values(OneSideCase{"LeftOnly", {-2000, 1500}},
                                           OneSideCase{"RightOnly", {-1500, 2000}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Walls that cannot be swept

// A sweep that never succeeds, so that every wall falls back to its ruled faces.
CBrepBody* NoSweep(const DitchWallContext&, const SideEdgeList&, bool, int, double, bool) {
  return nullptr;
}

CBody* ExtrudeWithoutSweeps(CBrepBody* ground, const MainRoad& d) {
  return ExtrudeDitch(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin,
                      NoSweep);
}

TEST(ExtrusionDitch, RuledWallsCutTheSameDitch) {
  Owned<CBrepBody> ground(StripGround());
  const MainRoad d;
  Owned<CBody> ditch(ExtrudeWithoutSweeps(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
}

// The strip whose left side has a vertex at x = 5000: two top edges there, while the bottom strip
// has one, so the left wall cannot be ruled.
CBrepBody* LeftSideSplitGround(double rightY) {
  CBrepBody* ground = test::BuildPlanarBody(
      {{0, -1500, 0}, {10000, rightY, 0}, {10000, 1500, 0}, {5000, 1500, 0}, {0, 1500, 0}},
      {{{0, 1, 2, 3, 4}}});
  ground->SetIsShell(true);
  return ground;
}

TEST(ExtrusionDitch, AMissingWallGivesNothing) {
  const MainRoad d;
  // Both sides have ground edges and the left wall fails.
  Owned<CBrepBody> both(LeftSideSplitGround(-1500));
  EXPECT_EQ(Owned<CBody>(ExtrudeWithoutSweeps(both.get(), d)), nullptr);
  // Only the left side has, and its wall fails: no wall cuts the slab.
  Owned<CBrepBody> leftOnly(LeftSideSplitGround(-2000));
  EXPECT_EQ(Owned<CBody>(ExtrudeWithoutSweeps(leftOnly.get(), d)), nullptr);
  // The sweeps succeed on the same grounds.
  EXPECT_TRUE(test::IsDitchSolid(Owned<CBody>(Extrude(both.get(), d)).get(), d.PrismVolume(), 6));
}

// ---------------------------------------------------------------------------------------------
// Input that gives no ditch

struct NullCase {
  const char* name;
  bool emptyGround;
  CVec2<double> start, end;
  double depth;
  double bottomMargin = 100;
};

class ExtrusionDitchInput : public ::testing::TestWithParam<NullCase> {};

TEST_P(ExtrusionDitchInput, GivesNull) {
  const NullCase& c = GetParam();
  Owned<CBrepBody> ground(c.emptyGround ? new CBrepBody() : StripGround());
  MainRoad d;
  d.start = c.start;
  d.end = c.end;
  d.depth = c.depth;
  d.bottomMargin = c.bottomMargin;
  EXPECT_EQ(Owned<CBody>(Extrude(ground.get(), d)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtrusionDitchInput,
    ::testing::Values(NullCase{"EmptyGround", true, {0, 0}, {10000, 0}, 1000},
                      NullCase{"GroundOutsideTheStrip", false, {0, 9000}, {10000, 9000}, 1000},
                      NullCase{"NoSegment", false, {5000, 0}, {5000, 0}, 1000},
                      NullCase{"NaNDepth", false, {0, 0}, {10000, 0}, kNaN},
                      NullCase{"NoDepth", false, {0, 0}, {10000, 0}, 0},
                      NullCase{"NaNStart", false, {kNaN, 0}, {10000, 0}, 1000},
                      NullCase{"InfiniteDepth", false, {0, 0}, {10000, 0}, kInf},
                      // With equal margins the walls stand on the slab's sides and cut nothing:
                      // the kept piece is missing, which gives null without a retry.
                      NullCase{"EqualMargins", false, {0, 0}, {10000, 0}, 1000, 1100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtrusionDitchInput, NullGround) {
  EXPECT_EQ(Owned<CBody>(Extrude(nullptr, MainRoad())), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Curved ground

// A cylinder of radius 50 m along the ditch: the ditch's top lies on the ground, its bottom the
// depth below it, vertically.
TEST(ExtrusionDitch, FollowsACurvedGround) {
  constexpr double kRadius = 50000;
  Owned<CBrepBody> ground(test::CylinderGround(kRadius, {0, 10000}, {-1500, 1500}));
  ASSERT_NE(ground, nullptr);
  const MainRoad d;
  Owned<CBody> ditch(Extrude(ground.get(), d));
  ASSERT_TRUE(test::IsDitchSolid(ditch.get(), CurvedDitchSection(kRadius, d) * 10000, 6, 1e-6));
  const auto* body = static_cast<const CBrepBody*>(ditch.get());
  int top = 0, bottom = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    const CVec3<double> normal = test::FaceNormal(*body, f);
    if (std::fabs(normal.z) < 0.9) continue;
    (normal.z > 0 ? top : bottom) += 1;
    const double below = normal.z > 0 ? 0 : d.depth;
    for (const CVec3<double>& p : test::FaceSamples(*body, f))
      EXPECT_NEAR(p.z, test::CylinderHeight(kRadius, p.y) - below, 1e-6) << p.x << ", " << p.y;
  }
  EXPECT_GE(top, 1);
  EXPECT_GE(bottom, 1);
}

// ---------------------------------------------------------------------------------------------
// Through the entry point

CBody* Ditch2(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.Ditch2(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin,
                        d.tolerance);
}

// A curved ground of two faces split across the ditch, wider and longer than the strip: its
// sections lie on arcs, none clean, and the piece goes whole to the extrusion ditch.
TEST(ExtrusionDitchThroughDitch2, UncleanSectionsOnACurvedGround) {
  constexpr double kRadius = 50000;
  Owned<CBrepBody> ground(test::CylinderGround(kRadius, {-2000, 5000, 12000}, {-3000, 3000}));
  ASSERT_NE(ground, nullptr);
  ASSERT_EQ(ground->FaceCount(), 2);
  const MainRoad d;
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  // Merged: two walls, the top and the bottom under the ground, two ends. Each is cut in halves
  // at the ground's split; one wall's halves part there within the body's tolerance only.
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), CurvedDitchSection(kRadius, d) * 10000, 6, 1e-6));
}

// The strip's side edges on the crest are arcs, so the walls run along their chords and pass
// within the cut's fuzzy value of the slab's top edges near the chords' ends only. The piece kept
// must meet its edges (a cut that glued the wall to the edge there left faces tens of mm off
// their edges, valid only under that coarse tolerance, with our volume and Open CASCADE's 0.06%
// apart).
TEST(ExtrusionDitch, ChordWallsUnderACrestCutCleanly) {
  const MainRoad d;
  Owned<CBrepBody> ground(test::CrestGround());
  ASSERT_NE(ground, nullptr);
  Owned<CBrepBody> strip(ClipBodyToStrip(d.start, d.end, ground->Clone(), d.TopWidth()));
  Owned<CBody> ditch(Extrude(strip.get(), d));
  ASSERT_NE(ditch, nullptr);
  const auto* body = static_cast<const CBrepBody*>(ditch.get());
  EXPECT_LE(body->DistEpsilon(), 0.3);
  // Each chord lies below its arc by at most 2500^2 / (8 * 200000) mm, which widens the ditch
  // at each wall by at most that much over its whole depth.
  const double sag = 2500.0 * 2500 / (8 * 200000);
  const double volume = body->Volume();
  EXPECT_GT(volume, d.PrismVolume());
  EXPECT_LT(volume, d.PrismVolume() + 2 * sag * d.depth * 10000);
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), volume, -1, 1e-9));
}

// On the crest the sections lie on the rulings and are clean, but the loft takes planar ground
// only, so the fallback chain hands the piece to the extrusion ditch, whose body Ditch2 returns.
TEST(ExtrusionDitchThroughDitch2, CleanSectionsOnACurvedGroundFallBack) {
  const MainRoad d;
  Owned<CBrepBody> ground(test::CrestGround());
  ASSERT_NE(ground, nullptr);
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  Owned<CBrepBody> strip(ClipBodyToStrip(d.start, d.end, ground->Clone(), d.TopWidth()));
  Owned<CBody> direct(Extrude(strip.get(), d));
  ASSERT_NE(direct, nullptr);
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), static_cast<const CBrepBody*>(direct.get())->Volume(),
                                 -1, 1e-9));
}

TEST(ExtrusionDitchThroughDitch2, TheFallbackChainTakesItForCurvedPieces) {
  constexpr double kRadius = 50000;
  Owned<CBrepBody> piece(test::CylinderGround(kRadius, {0, 10000}, {-1500, 1500}));
  const MainRoad d;
  DitchPiece closure(d.Values(*piece));
  Owned<CBody> ditch(closure.FallbackDitch(piece.get()));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), CurvedDitchSection(kRadius, d) * 10000, 6, 1e-6));
}

}  // namespace
}  // namespace ormo
