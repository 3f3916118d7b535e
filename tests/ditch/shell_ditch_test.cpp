#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/line2d.h"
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

CBody* ByOffsetShell(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.CreateDitchByOffset(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                     d.bottomMargin, d.tolerance);
}

// The kernel's offset on builder, its result's tolerance then scaled by looseness when that is
// not 0 (relative to the shell's own tolerance).
DitchShellOffset KernelOffset(GBodyBuilder& builder, double looseness = 0) {
  return [&builder, looseness](CBrepBody* shell, double distance) {
    CBrepBody* moved = builder.OffsetShell(shell, distance);
    if (moved && looseness != 0) moved->SetDistEpsilon(looseness * shell->DistEpsilon());
    return moved;
  };
}

// DitchSingle through its free form, with the kernel's offset.
CBrepBody* Single(CBrepBody* shell, double topWidth, double bottomWidth, int& status,
                  const MainRoad& d = MainRoad()) {
  GArchiBodyBuilder builder;
  return SingleShellDitch(builder, shell, d.start, d.end, d.depth, topWidth, bottomWidth, status,
                          KernelOffset(builder));
}

// A one-face disc shell of the given radius about (cx, 0, 0), facing up.
CBrepBody* DiscGround(double radius, double cx) {
  Owned<CBrepBody> cylinder(test::MakeCylinder(radius, 1));
  CBrepBody* disc = cylinder->GetFace(2)->CreateShell(false);
  disc->Translate({cx, 0, -1});
  return disc;
}

// Faces on the plane z = slope * y over counter-clockwise plan outlines (an open shell facing
// up; outlines that share corners share edges).
CBrepBody* TiltedGround(const std::vector<std::vector<CVec2<double>>>& outlines, double slope) {
  std::vector<Vec3> vertices;
  std::vector<std::vector<std::vector<int>>> faces;
  for (const auto& outline : outlines) {
    std::vector<int> loop;
    for (const CVec2<double>& p : outline) {
      int index = -1;
      for (size_t i = 0; i < vertices.size(); ++i)
        if (vertices[i].x == p.x && vertices[i].y == p.y) index = static_cast<int>(i);
      if (index < 0) {
        index = static_cast<int>(vertices.size());
        vertices.push_back({p.x, p.y, slope * p.y});
      }
      loop.push_back(index);
    }
    faces.push_back({loop});
  }
  CBrepBody* ground = test::BuildPlanarBody(vertices, faces);
  ground->SetIsShell(true);
  return ground;
}

// The offset of a face on z = s y by depth d moves it by (0, s d, -d) / sqrt(1 + s^2): across the
// ditch towards +y, and down to the plane t = -d sqrt(1 + s^2) in t = z - s y (a shear, which
// keeps volumes).
constexpr double kSlope = 0.5;
const double kShift = kSlope * 1000 / std::sqrt(1 + kSlope * kSlope);
const double kDrop = 1000 * std::sqrt(1 + kSlope * kSlope);

// The ground z = 0.5 y over x in [-1000, 11000], y in [-3000, 3000] whose corner near the strip
// corner (10000, -2000) is cut off by the line x - y = 12100, 100 mm beyond that corner
// (measured along both axes): the 4000 wide strip meets the ground as a rectangle, while the
// offset, moved 447 mm towards +y, has that strip corner cut off.
const std::vector<CVec2<double>> kRightCutOutline = {
    {-1000, -3000}, {9100, -3000}, {11000, -1100}, {11000, 3000}, {-1000, 3000}};
// The same with the corner near (10000, 2000) cut off by x + y = 11900, 100 mm short of that
// corner: the ground meets the strip with the corner cut off, its offset without.
const std::vector<CVec2<double>> kLeftCutOutline = {
    {-1000, -3000}, {11000, -3000}, {11000, 900}, {8900, 3000}, {-1000, 3000}};

// ---------------------------------------------------------------------------------------------
// CreateDitchByOffset on flat ground

class FlatShellDitch : public ::testing::TestWithParam<test::PlacedStrip> {};

TEST_P(FlatShellDitch, IsTheTrapezoidalPrism) {
  EXPECT_TRUE(test::BuildsTheStripDitch(GetParam(), ByOffsetShell));
}

INSTANTIATE_TEST_SUITE_P(Placements, FlatShellDitch, ::testing::ValuesIn(test::StripPlacements()),
                         [](const auto& info) { return std::string(info.param.name); });

struct FlatGroundCase {
  const char* name;
  CBrepBody* (*ground)();
};

class FlatShellGrounds : public ::testing::TestWithParam<FlatGroundCase> {};

// V = (3000 + 1000) / 2 * 1000 * 10000 = 2.0e10, 6 faces once the band's and the shells'
// coplanar pieces are merged.
TEST_P(FlatShellGrounds, GiveTheTrapezoidalPrism) {
  Owned<CBrepBody> ground(GetParam().ground());
  const MainRoad d;
  Owned<CBody> ditch(ByOffsetShell(ground.get(), d));
  ASSERT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
  EXPECT_TRUE(test::HasMainRoadWalls(*static_cast<const CBrepBody*>(ditch.get()), {}));
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, FlatShellGrounds,
    ::testing::Values(
        FlatGroundCase{"OnePlaneWiderThanTheStrip",
                       [] {
                         return test::GridGround({-1000, 11000}, {-3000, 3000});
                       }},
        FlatGroundCase{"TwoFaces", [] { return test::TwoFaceGround(); }},
        FlatGroundCase{
            "NineFaces",
            [] {
              return test::GridGround({-2000, 3000, 7000, 12000}, {-3000, -200, 400, 3000});
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// tolerance is not read: the same ditch for any value.
TEST(ShellDitch, TakesNoToleranceIntoAccount) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  for (double tolerance : {0.0001, 0.0, -1.0, 1e9, kNaN}) {
    MainRoad d;
    d.tolerance = tolerance;
    Owned<CBody> ditch(ByOffsetShell(ground.get(), d));
    EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6)) << tolerance;
  }
}

// The plane z = a x + b y moved along its normal: in t = z - a x - b y (a shear) the top is the
// top strip at t = 0 and the bottom the bottom strip at t = -depth sqrt(1 + a^2 + b^2), joined by
// planes: a prismatoid of (3e7 + 1e7 + 4 * 2e7) / 6 * that height.
TEST(ShellDitch, FollowsAnInclinedPlaneAlongItsNormal) {
  const double a = 0.05, b = 0.02;
  Owned<CBrepBody> ground(test::GridGround({-1000, 11000}, {-3000, 3000},
                                           [&](double x, double y) { return a * x + b * y; }));
  const MainRoad d;
  Owned<CBody> ditch(ByOffsetShell(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume() * std::sqrt(1 + a * a + b * b), 6));
}

// A ground curved across the ditch (a cylinder of radius R about an axis along x, 50 m below
// the top): the offset is the cylinder of radius R - depth, so the section is the polygon of
// the four corners with the outer circle's segment over |y| <= 1500 added and the inner one's
// over |y| <= 500 taken away. Segment of half-chord c on radius r: r^2 asin(c / r) - c sqrt(r^2 -
// c^2).
TEST(ShellDitch, FollowsACurvedGround) {
  const double R = 50000, r = R - 1000;
  Owned<CBrepBody> ground(test::CylinderGround(R, {-2000, 5000, 12000}, {-3000, 0, 3000}));
  const MainRoad d;
  Owned<CBody> ditch(ByOffsetShell(ground.get(), d));
  auto segment = [](double radius, double c) {
    return radius * radius * std::asin(c / radius) - c * std::sqrt(radius * radius - c * c);
  };
  const double zt = test::CylinderHeight(R, 1500);
  const double zb = std::sqrt(r * r - 500 * 500) - R;
  const double polygon = (3000 + 1000) / 2.0 * (zt - zb);
  const double section = polygon + segment(R, 1500) - segment(r, 500);
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), section * 10000, -1, 1e-6));
}

// A disc inside the bottom strip: both boundaries one circle, a band of one cylinder face.
TEST(ShellDitch, ADiscGivesACylinder) {
  Owned<CBrepBody> disc(DiscGround(400, 5000));
  const MainRoad d;
  Owned<CBody> ditch(ByOffsetShell(disc.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), kPi * 400 * 400 * d.depth, 3, 1e-6));
}

// ---------------------------------------------------------------------------------------------
// CreateDitchByOffset: no ditch, an empty body

struct EmptyCase {
  const char* name;
  CBrepBody* (*ground)();
  double topMargin, bottomMargin;
  double depth;
};

class ShellDitchEmpty : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(ShellDitchEmpty, GivesAnEmptyBody) {
  const EmptyCase& c = GetParam();
  Owned<CBrepBody> ground(c.ground ? c.ground() : nullptr);
  MainRoad d;
  d.topMargin = c.topMargin;
  d.bottomMargin = c.bottomMargin;
  d.depth = c.depth;
  Owned<CBody> ditch(ByOffsetShell(ground.get(), d));
  ASSERT_NE(ditch, nullptr);
  EXPECT_TRUE(ditch->IsEmpty());
}

CBrepBody* BesideTheStrip() { return test::GridGround({-1000, 11000}, {2000, 3000}); }
CBrepBody* RightCutCorner() { return TiltedGround({kRightCutOutline}, kSlope); }
// The right-cut ground beside a rectangle under the start of the strip, which meets the strip
// as a rectangle at the top and at the bottom: two loops on each shell, the first of 4 and 5
// curves.
CBrepBody* RightCutCornerAndPatch() {
  std::vector<CVec2<double>> far = kRightCutOutline;
  far[0].x = far[4].x = 3000;
  return TiltedGround({far, {{-1000, -3000}, {2000, -3000}, {2000, 3000}, {-1000, 3000}}}, kSlope);
}
// A patch near the left side that the offset moves out of the strip: two pieces at the top,
// one at the bottom.
CBrepBody* PatchThatMovesOut() {
  return TiltedGround({{{-1000, -3000}, {3000, -3000}, {3000, 3000}, {-1000, 3000}},
                       {{4000, 1800}, {6000, 1800}, {6000, 1950}, {4000, 1950}}},
                      kSlope);
}
// A face inset into the ground's edge below the strip's right side, from y = -3000 to -2200:
// the strip's right side crosses it only at the bottom (moved 447 towards +y), where the right
// side has three edges against one at the top.
CBrepBody* InsetBelowTheRightSide() {
  return TiltedGround({{{-1000, -3000},
                        {4000, -3000},
                        {4000, -2200},
                        {6000, -2200},
                        {6000, -3000},
                        {11000, -3000},
                        {11000, 3000},
                        {-1000, 3000}},
                       {{4000, -3000}, {6000, -3000}, {6000, -2200}, {4000, -2200}}},
                      kSlope);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellDitchEmpty,
    ::testing::Values(
        EmptyCase{"NoGround", nullptr, 1100, 100, 1000},
        EmptyCase{"StripMissesTheGround", BesideTheStrip, 1100, 100, 1000},
        EmptyCase{"NoDepth", [] { return test::TwoFaceGround(); }, 1100, 100, 0},
        EmptyCase{"NaNDepth", [] { return test::TwoFaceGround(); }, 1100, 100, kNaN},
        EmptyCase{"NegativeDepth", [] { return test::TwoFaceGround(); }, 1100, 100, -1000},
        // Both strips 4000 wide: loops of 4 and 5 curves.
        EmptyCase{"LoopsOfFourAndFive", RightCutCorner, 1600, 1600, 1000},
        EmptyCase{"LoopsOfFourAndFiveBesideAnother", RightCutCornerAndPatch, 1600, 1600, 1000},
        EmptyCase{"LoopCountsDiffer", PatchThatMovesOut, 1600, 1600, 1000},
        EmptyCase{"RightSidesDisagree", InsetBelowTheRightSide, 1600, 1600, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Flat ground with a square pond inside the strip: the clipped shells' boundaries are two loops
// each, and the walk from the right side only goes round the outer one, so the band has no
// faces round the pond and the sewn body would be open. Both members give an empty body
// rather than one that fails its own check.
CBrepBody* GroundWithAPond() {
  CBrepBody* ground = test::BuildPlanarBody({{-1000, -3000, 0},
                                             {11000, -3000, 0},
                                             {11000, 3000, 0},
                                             {-1000, 3000, 0},
                                             {4000, -300, 0},
                                             {4000, 300, 0},
                                             {6000, 300, 0},
                                             {6000, -300, 0}},
                                            {{{0, 1, 2, 3}, {4, 5, 6, 7}}});
  ground->SetIsShell(true);
  return ground;
}

TEST(ShellDitch, APieceWithAHoleGivesNoOpenBody) {
  Owned<CBrepBody> ground(GroundWithAPond());
  {
    // The clipped ground's boundary: four sides and the pond; its loop: the four sides.
    const MainRoad d;
    std::vector<BoundaryLoop> loops;
    std::vector<CBrepBody*> pieces;
    test::OwnedAll<CBrepBody> releasePieces{pieces};
    std::vector<int> counters(4, 0);
    Owned<CBrepBody> clipped(ClipAndClassifyDitchSides(d.start, d.end, ground->Clone(),
                                                       d.TopWidth(), loops, pieces, counters));
    ASSERT_TRUE(clipped);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->EdgeCount(), 8);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
  }
  Owned<CBody> ditch(ByOffsetShell(ground.get(), MainRoad()));
  ASSERT_NE(ditch, nullptr);
  EXPECT_TRUE(ditch->IsEmpty());
  int status = 0;
  Owned<CBrepBody> single(Single(ground.get(), 4000, 2000, status));
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(single->IsEmpty());
}

// An offset whose tolerance is exactly 10000 times the ground copy's is accepted; one above is
// refused.
TEST(ShellDitch, RefusesAnOffsetLooserThanTenThousandTimesTheGround) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  ground->SetDistEpsilon(1e-7);
  const MainRoad d;
  GArchiBodyBuilder builder;
  const double tw = d.TopWidth(), bw = d.BottomWidth();
  Owned<CBrepBody> accepted(OffsetShellDitch(builder, ground.get(), d.start, d.end, d.depth, tw, bw,
                                             KernelOffset(builder, 10000)));
  EXPECT_TRUE(test::IsDitchSolid(accepted.get(), d.PrismVolume(), 6));
  Owned<CBrepBody> refused(OffsetShellDitch(builder, ground.get(), d.start, d.end, d.depth, tw, bw,
                                            KernelOffset(builder, std::nextafter(10000, 1e5))));
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(refused->IsEmpty());
  // No offset at all.
  Owned<CBrepBody> none(OffsetShellDitch(builder, ground.get(), d.start, d.end, d.depth, tw, bw,
                                         [](CBrepBody*, double) { return nullptr; }));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->IsEmpty());
}

TEST(ShellDitch, LeavesTheGroundAsItWas) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBrepBody> before(ground->Clone());
  Owned<CBody> ditch(ByOffsetShell(ground.get(), MainRoad()));
  EXPECT_TRUE(test::IsUnchanged(*ground, *before));
}

// ---------------------------------------------------------------------------------------------
// DitchSingle

// The ground and its offset are both clipped to the top width: on flat ground the box 10000 x
// 4000 x 1000, its sides standing on the two 4000 wide strips.
TEST(SingleDitch, ClipsTheBottomWithTheTopWidth) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  int status = 0;
  Owned<CBrepBody> ditch(Single(ground.get(), 4000, 2000, status));
  ASSERT_TRUE(test::IsDitchSolid(ditch.get(), 10000.0 * 4000 * 1000, 6));
  EXPECT_TRUE(test::HasBox(ditch.get(), {{0, -2000, -1000}, {10000, 2000, 0}}, 1e-6));
  EXPECT_EQ(status, 0);
  for (int f = 0; f < ditch->FaceCount(); ++f) {
    const Vec3 normal = test::FaceNormal(*ditch, f);
    if (std::fabs(normal.y) < 0.5) continue;
    for (const Vec3& p : test::FaceSamples(*ditch, f))
      EXPECT_LT(std::fabs(std::fabs(p.y) - 2000), 1e-6) << f;
  }
}

// A curved ground: the vertical sides at |y| = 1500 cut the section between the two circles.
// Over |y| <= c the circle of radius r bounds the area c sqrt(r^2 - c^2) + r^2 asin(c / r)
// below it, down to its centre's level.
TEST(SingleDitch, FollowsACurvedGround) {
  const double R = 50000, r = R - 1000, c = 1500;
  Owned<CBrepBody> ground(test::CylinderGround(R, {-2000, 5000, 12000}, {-3000, 0, 3000}));
  int status = 0;
  Owned<CBrepBody> ditch(Single(ground.get(), 3000, 1000, status));
  auto below = [c](double radius) {
    return c * std::sqrt(radius * radius - c * c) + radius * radius * std::asin(c / radius);
  };
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), (below(R) - below(r)) * 10000, -1, 1e-6));
  EXPECT_EQ(status, 0);
}

// Clipped shells of 4 and 5 edges (or 5 and 4): the planar loft. In t = z - 0.5 y the body is
// the box over the strip from t = 0 down to t = -kDrop, less the corner cut off one face: a
// tetrahedron whose legs run 100 mm (top cut) or kShift - 100 (bottom cut) along both axes from
// the strip corner, and kDrop down.
struct LoftCase {
  const char* name;
  const std::vector<CVec2<double>>* outline;
  double leg;  // mm
};

class PlanarLoft : public ::testing::TestWithParam<LoftCase> {};

TEST_P(PlanarLoft, JoinsFacesThatDifferByOneCorner) {
  Owned<CBrepBody> ground(TiltedGround({*GetParam().outline}, kSlope));
  int status = 0;
  Owned<CBrepBody> ditch(Single(ground.get(), 4000, 2000, status));
  const double leg = GetParam().leg;
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 10000.0 * 4000 * kDrop - leg * leg * kDrop / 6, 7));
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, PlanarLoft,
    ::testing::Values(LoftCase{"QuadTopOverPentagon", &kRightCutOutline, kShift - 100},
                      LoftCase{"PentagonOverQuadBottom", &kLeftCutOutline, 100}),
    [](const auto& info) { return std::string(info.param.name); });

struct AbortCase {
  const char* name;
  CBrepBody* (*ground)();
};

class SingleDitchAborts : public ::testing::TestWithParam<AbortCase> {};

// Loops that cannot be paired: status 10 and an empty body.
TEST_P(SingleDitchAborts, WithStatusTen) {
  Owned<CBrepBody> ground(GetParam().ground());
  int status = 3;
  Owned<CBrepBody> ditch(Single(ground.get(), 4000, 2000, status));
  ASSERT_NE(ditch, nullptr);
  EXPECT_TRUE(ditch->IsEmpty());
  EXPECT_EQ(status, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, SingleDitchAborts,
                         ::testing::Values(
                             // 8 and 9 edges: the band, whose first loops have 4 and 5 curves.
                             AbortCase{"LoopsOfFourAndFive", RightCutCornerAndPatch},
                             AbortCase{"LoopCountsDiffer", PatchThatMovesOut}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuietCase {
  const char* name;
  CBrepBody* (*ground)();
  double depth;
};

class SingleDitchGivesNothing : public ::testing::TestWithParam<QuietCase> {};

// No ditch, an empty body, and the status as it was.
TEST_P(SingleDitchGivesNothing, AndLeavesTheStatus) {
  const QuietCase& c = GetParam();
  Owned<CBrepBody> ground(c.ground ? c.ground() : nullptr);
  MainRoad d;
  d.depth = c.depth;
  int status = 3;
  Owned<CBrepBody> ditch(Single(ground.get(), 4000, 2000, status, d));
  ASSERT_NE(ditch, nullptr);
  EXPECT_TRUE(ditch->IsEmpty());
  EXPECT_EQ(status, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleDitchGivesNothing,
    ::testing::Values(QuietCase{"NoShell", nullptr, 1000},
                      QuietCase{"StripMissesTheShell", BesideTheStrip, 1000},
                      QuietCase{"NoDepth", [] { return test::TwoFaceGround(); }, 0},
                      // Three right-side edges at the bottom against one at the top.
                      QuietCase{"RightSidesDisagree", InsetBelowTheRightSide, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SingleDitch, RefusesAnOffsetLooserThanTenThousandTimesTheShell) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  const MainRoad d;
  GArchiBodyBuilder builder;
  int status = 0;
  Owned<CBrepBody> accepted(SingleShellDitch(builder, ground.get(), d.start, d.end, d.depth, 4000,
                                             2000, status, KernelOffset(builder, 10000)));
  EXPECT_TRUE(test::IsDitchSolid(accepted.get(), 10000.0 * 4000 * 1000, 6));
  Owned<CBrepBody> refused(SingleShellDitch(builder, ground.get(), d.start, d.end, d.depth, 4000,
                                            2000, status,
                                            KernelOffset(builder, std::nextafter(10000, 1e5))));
  EXPECT_TRUE(refused->IsEmpty());
  Owned<CBrepBody> none(SingleShellDitch(builder, ground.get(), d.start, d.end, d.depth, 4000, 2000,
                                         status, [](CBrepBody*, double) { return nullptr; }));
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_EQ(status, 0);
}

// Status 10 stays set for the caller: a later ditch that succeeds does not clear it.
TEST(SingleDitch, NeverClearsAnAbort) {
  Owned<CBrepBody> bad(PatchThatMovesOut());
  Owned<CBrepBody> good(test::TwoFaceGround());
  int status = 0;
  Owned<CBrepBody> aborted(Single(bad.get(), 4000, 2000, status));
  ASSERT_EQ(status, 10);
  Owned<CBrepBody> ditch(Single(good.get(), 4000, 2000, status));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 10000.0 * 4000 * 1000, 6));
  EXPECT_EQ(status, 10);
}

// ---------------------------------------------------------------------------------------------
// Corner matching

// The corner pairs of two faces on the 4000 wide strip along x from (0, 0) to (10000, 0), given
// by their vertices in plan (in loop order).
std::vector<CVec2<int>> CornerPairs(const std::vector<CVec2<double>>& top,
                                    const std::vector<CVec2<double>>& bottom) {
  const StripPlanes planes({0, 0}, {10000, 0}, {{0, -2000, -1000}, {10000, 2000, 0}}, 4000);
  auto ranked = [&planes](const std::vector<CVec2<double>>& plan, double z, double tolerance) {
    std::vector<Vec3> vertices;
    for (const CVec2<double>& p : plan) vertices.push_back({p.x, p.y, z});
    return RankVerticesBySide(vertices, planes, tolerance);
  };
  return MatchDitchCorners(ranked(top, 0, 0), ranked(bottom, -1000, 1e-8));
}

// Corners start-right, end-right, end-left, start-left.
const std::vector<CVec2<double>> kQuad = {{0, -2000}, {10000, -2000}, {10000, 2000}, {0, 2000}};

// One pair per corner where both faces have one vertex; pairs from the corner between the start
// and the right side on, round the strip.
TEST(CornerMatching, ACutCornerOnTheBottomGivesTwoPairsWithOneTopVertex) {
  // The bottom's corner between the right and the end side cut off: its vertices 0 (on the
  // right side) and 1 (on the end side) stand there.
  const std::vector<CVec2<int>> expected = {{0, 4}, {1, 0}, {1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(
      CornerPairs(kQuad, {{9652, -2000}, {10000, -1652}, {10000, 2000}, {0, 2000}, {0, -2000}}),
      expected);
}

TEST(CornerMatching, ACutCornerOnTheTopGivesTwoPairsWithOneBottomVertex) {
  // The top's corner between the end and the left side cut off: vertices 2 and 3.
  const std::vector<CVec2<int>> expected = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}};
  EXPECT_EQ(
      CornerPairs({{0, -2000}, {10000, -2000}, {10000, 1900}, {9900, 2000}, {0, 2000}}, kQuad),
      expected);
}

TEST(CornerMatching, ABottomVertexOnTwoCornersGivesOnePairEach) {
  // A triangle whose apex 2 on the left side is the vertex nearest to the end and the left side
  // and to the left and the start side: the side lists of the left and start sides repeat it.
  const std::vector<CVec2<int>> expected = {{0, 0}, {1, 1}, {2, 2}, {3, 2}};
  EXPECT_EQ(CornerPairs(kQuad, {{0, -2000}, {10000, -2000}, {5000, 2000}}), expected);
}

TEST(CornerMatching, FacesCutAtTheSameCornerGiveNoPairThere) {
  const std::vector<CVec2<double>> cut = {
      {9652, -2000}, {10000, -1652}, {10000, 2000}, {0, 2000}, {0, -2000}};
  const std::vector<CVec2<int>> expected = {{4, 4}, {2, 2}, {3, 3}};
  EXPECT_EQ(CornerPairs(cut, cut), expected);
}

struct OrientCase {
  const char* name;
  std::vector<int> tops;
  std::vector<int> oriented;
};

class CornerOrder : public ::testing::TestWithParam<OrientCase> {};

TEST_P(CornerOrder, IsReversedAtTheFirstDrop) {
  std::vector<CVec2<int>> pairs;
  for (int t : GetParam().tops) pairs.push_back({t, 10 + t});
  OrientCornerPairs(pairs);
  std::vector<int> tops;
  for (const CVec2<int>& p : pairs) {
    tops.push_back(p.x);
    EXPECT_EQ(p.y, 10 + p.x);
  }
  EXPECT_EQ(tops, GetParam().oriented);
}

INSTANTIATE_TEST_SUITE_P(Lists, CornerOrder,
                         ::testing::Values(OrientCase{"RisingFromOne", {1, 2, 3, 0}, {0, 3, 2, 1}},
                                           OrientCase{"Falling", {3, 2, 1, 0}, {0, 1, 2, 3}},
                                           // The drop from the last back to the first counts as
                                           // well (the loft takes either direction).
                                           OrientCase{
                                               "RisingFromNought", {0, 1, 2, 3}, {3, 2, 1, 0}},
                                           OrientCase{"AllOne", {2, 2, 2}, {2, 2, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Vertices of a face ranked on a strip: the order of the first two of each side follows the
// distance to the next side, on the bottom only when it differs by more than 1e-8.
TEST(CornerRanking, TurnsTheNearestTwoTowardsTheNextSide) {
  const StripPlanes planes({0, 0}, {10000, 0}, {{0, -2000, -1}, {10000, 2000, 1}}, 4000);
  // Vertices 0 and 1 both on the right side; 1 is nearer to the end side.
  const std::vector<Vec3> v = {{100, -2000, 0}, {9000, -2000, 0}, {9000, 2000, 0}, {100, 2000, 0}};
  EXPECT_EQ(RankVerticesBySide(v, planes, 0.0)[1], (std::vector<int>{0, 1, 2, 3}));
  // Two vertices on the start side whose distances to the right side differ by 5e-9: the top
  // turns them, the bottom does not.
  const std::vector<Vec3> w = {{0, -1000, 0}, {0, -1000 - 5e-9, 0}, {9000, 0, 0}};
  EXPECT_EQ(RankVerticesBySide(w, planes, 0.0)[0][0], 0);
  EXPECT_EQ(RankVerticesBySide(w, planes, 1e-8)[0][0], 0);
  const std::vector<Vec3> u = {{0, -1000 - 5e-9, 0}, {0, -1000, 0}, {9000, 0, 0}};
  EXPECT_EQ(RankVerticesBySide(u, planes, 0.0)[0][0], 1);
  EXPECT_EQ(RankVerticesBySide(u, planes, 1e-8)[0][0], 0);
}

// A loft that the kernel cannot build (a face with an arc) or faces not on planes: status 10
// and nothing added to the result.
TEST(PlanarLoftFaces, ALoftThatCannotBeBuiltAborts) {
  Owned<CBrepBody> quad(test::GridGround({0, 10000}, {-2000, 2000}));
  // A face on z = 0 bounded by three lines and an arc bulging beyond the end side.
  Owned<CPolygon> outline(new CPolygon());
  const int l = outline->AddLoop();
  outline->AddCurve(new CLine2d({0, -2000}, {9000, -2000}), l, false);
  outline->AddCurve(new CArc2d({9000, 0}, {9000, -2000}, {9000, 2000}, 1), l, false);
  outline->AddCurve(new CLine2d({9000, 2000}, {0, 2000}), l, false);
  outline->AddCurve(new CLine2d({0, 2000}, {0, -2000}), l, false);
  Owned<CPlane> plane(new CPlane());
  CBrepBody* rounded = nullptr;
  GBodyBuilder builder(true, true);
  ASSERT_TRUE(builder.CreateShell(rounded, plane.get(), outline.get(), true, false));
  Owned<CBrepBody> releaseRounded(rounded);
  Owned<CBrepBody> bottom(quad->Clone());
  bottom->Translate({0, 0, -1000});

  Owned<CBrepBody> result(new CBrepBody());
  int status = 0;
  LoftPlanarDitchFaces({0, 0}, {10000, 0}, 4000, 2000, *quad, *rounded, *bottom, *result, status);
  EXPECT_EQ(status, 10);
  EXPECT_TRUE(result->IsEmpty());

  Owned<CBrepBody> curved(test::CylinderGround(50000, {0, 10000}, {-2000, 2000}));
  status = 0;
  LoftPlanarDitchFaces({0, 0}, {10000, 0}, 4000, 2000, *quad, *curved, *bottom, *result, status);
  EXPECT_EQ(status, 10);
  EXPECT_TRUE(result->IsEmpty());

  // The two quads themselves loft into the box.
  status = 0;
  LoftPlanarDitchFaces({0, 0}, {10000, 0}, 4000, 2000, *quad, *quad, *bottom, *result, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(test::IsDitchSolid(result.get(), 10000.0 * 4000 * 1000, 6));
}

}  // namespace
}  // namespace ormo
