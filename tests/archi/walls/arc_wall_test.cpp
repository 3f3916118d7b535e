#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "archi/walls/walls_internal.h"
#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

// An arc wall: the base arc about centre (sweep signed, counter-clockwise positive) and the
// wall values.
struct ArcWall {
  double radius;
  double sweep;
  double leftOffset, thickness, lean, startBottom, startTop, endBottom, endTop;
};

CArc2d* BaseArc(const ArcWall& w) {
  const int s = w.sweep > 0 ? 1 : -1;
  return new CArc2d(CVec2<double>{40, -25}, w.radius, 0.7, 0.7 + w.sweep, s);
}

CBody* Build(GArchiBodyBuilder& builder, const ArcWall& w) {
  Owned<CArc2d> arc(BaseArc(w));
  return builder.WallBody(arc.get(), w.leftOffset, w.thickness, w.lean, w.startBottom, w.startTop,
                          w.endBottom, w.endTop);
}

// The volume of an arc wall whose sides lean: at height h0 + z both sides have the radius
// r - s z tan(lean), so a horizontal slice at z has the area (theta/2)(r_o(z)^2 - r_i(z)^2);
// F(z) integrates it (per unit angle) from h0, and the bottom and top, linear in the angle,
// bound it. Simpson's rule is exact for F of degree 2 along a linear height.
double ArcWallVolume(const ArcWall& w) {
  const int s = w.sweep > 0 ? 1 : -1;
  const double k = 1 / std::cos(w.lean);
  const double a = w.radius - s * k * w.leftOffset;                  // left at h0
  const double b = w.radius - s * k * (w.leftOffset - w.thickness);  // right at h0
  const double t = std::tan(w.lean);
  const double h0 = std::min(w.startBottom, w.endBottom);
  auto F = [&](double z) {
    // (1/2) integral of (a - s t z)^2 - (b - s t z)^2 dz from 0 to z
    return 0.5 * ((a * a - b * b) * z - s * t * (a - b) * z * z);
  };
  auto slice = [&](double f) {
    const double bottom = w.startBottom + f * (w.endBottom - w.startBottom);
    const double top = w.startTop + f * (w.endTop - w.startTop);
    return F(top - h0) - F(bottom - h0);
  };
  const double theta = std::fabs(w.sweep);
  return std::fabs(theta * (slice(0) + 4 * slice(0.5) + slice(1)) / 6);
}

// ---------------------------------------------------------------------------------------------
// Six-face arc walls

struct ArcCase {
  const char* name;
  ArcWall wall;
  int faces, edges;
  std::vector<int> tags;
  double tolerance;  // relative volume tolerance
};

class ArcWallTest : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcWallTest, BodyVolumeAndTags) {
  const ArcCase& c = GetParam();
  GArchiBodyBuilder builder;
  CBody* body = Build(builder, c.wall);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Type(), CBody::kBodyBrep);
  EXPECT_TRUE(test::IsSolid(body, {c.faces, c.edges, ArcWallVolume(c.wall), c.tolerance}));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
  EXPECT_EQ(builder.FaceTags().size(), 1u);
  // The role read from a face's surface and normal, which tags a face that a union made
  // without a source, is the face's tag.
  test::BrepOf brep(body);
  for (int i = 0; i < brep->FaceCount() && i < static_cast<int>(c.tags.size()); ++i)
    EXPECT_EQ(ArcWallFaceRole(brep->GetFace(i), {40, -25}, c.wall.sweep > 0 ? 1 : -1), c.tags[i])
        << "face " << i;
}

const std::vector<int> kSixTags = {0x44, 0x14, 0x84, 0x24, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    Walls, ArcWallTest,
    ::testing::Values(
        ArcCase{"LeaningTowardTheCentre",
                {5, kPi / 2, 0.1, 0.2, 0.1, 0, 3, 0, 3},
                6,
                12,
                kSixTags,
                1e-7},
        ArcCase{"LeaningAwayClockwise",
                {5, -2.0, 0.1, 0.3, 0.2, 0.5, 3, 0.5, 3},
                6,
                12,
                kSixTags,
                1e-7},
        ArcCase{"SlopedBottom", {5, kPi / 2, 0.1, 0.2, 0, 0, 3, 1, 3}, 6, 12, kSixTags, 1e-6},
        ArcCase{"SlopedTopLeaning", {5, 1.2, 0.3, 0.2, -0.15, 0, 3, 0, 2}, 6, 12, kSixTags, 1e-6},
        ArcCase{"SlopedBothClockwiseLeaning",
                {6, -1.5, -0.1, 0.25, 0.1, 1, 4, 0.2, 3},
                6,
                12,
                kSixTags,
                1e-6},
        // A wall thicker than four times its left side's radius: its bottom helicoid is carried
        // on its middle line.
        ArcCase{"ThickSlopedBottom", {1.0, 1.0, 0.8, 1.0, 0, 0, 3, 0.5, 3}, 6, 12, kSixTags, 1e-6},
        // Zero height at the start: no start face; the start bottom cross bounds bottom and top.
        ArcCase{"ZeroHeightStart",
                {5, kPi / 2, 0.1, 0.2, 0.1, 0, 0, 0, 2},
                5,
                9,
                {0x44, 0x84, 0x24, 1, 2},
                1e-6},
        ArcCase{"ZeroHeightEnd",
                {5, -kPi / 3, 0.1, 0.2, 0, 0, 2, 1, 1},
                5,
                9,
                {0x44, 0x14, 0x84, 1, 2},
                1e-6},
        // Building scale: a 240 mm wall round a radius of 5 m.
        ArcCase{"BuildingScaleSlopedTopLeaning",
                {5000, 2.5, 120, 240, 0.02, 0, 3000, 0, 2400},
                6,
                12,
                kSixTags,
                1e-6},
        ArcCase{"BuildingScaleZeroHeightEnd",
                {5000, -1.0, -50, 240, 0, 0, 2800, 1000, 1000},
                5,
                9,
                {0x44, 0x14, 0x84, 1, 2},
                1e-6}),
    [](const auto& info) { return std::string(info.param.name); });

// A bottom within the tolerance of level is level: a plane, not a helicoid.
TEST(ArcWall, NearlyLevelBottomIsLevel) {
  GArchiBodyBuilder builder;
  const ArcWall wall{5, kPi / 2, 0.1, 0.2, 0.1, 1, 3, 1 + 1e-13, 3};
  CBody* body = Build(builder, wall);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  test::BrepOf brep(body);
  EXPECT_EQ(brep->GetFace(4)->Surface()->Type(), kSurfacePlane);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, ArcWallVolume(wall), 1e-7}));
}

// ---------------------------------------------------------------------------------------------
// Full circles of constant height that lean: a ring of four faces

struct RingCase {
  const char* name;
  int sign;
  double lean;
  std::vector<int> tags;
};

class LeaningRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(LeaningRingTest, FourFacesSixEdges) {
  const RingCase& c = GetParam();
  GArchiBodyBuilder builder;
  const ArcWall wall{5, c.sign * 2 * kPi, 0.1, 0.2, c.lean, 0.5, 3, 0.5, 3};
  CBody* body = Build(builder, wall);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, {4, 6, ArcWallVolume(wall), 1e-7}));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
}

INSTANTIATE_TEST_SUITE_P(
    Walls, LeaningRingTest,
    ::testing::Values(RingCase{"Clockwise", -1, 0.1, {0x44, 0x84, 1, 2}},
                      // Its arcs are turned round: each side face keeps its own side's tag.
                      RingCase{"CounterClockwise", 1, 0.1, {0x84, 0x44, 1, 2}},
                      RingCase{"CounterClockwiseLeaningOut", 1, -0.2, {0x84, 0x44, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A full circle whose heights change is built as two halves and united; the union's faces take
// the tags of the faces they came from. The first half keeps the part of its start face that
// the second half's end face does not cover; the faces where the halves meet are gone.
struct HalvesCase {
  const char* name;
  ArcWall wall;
};

class ArcWallHalvesTest : public ::testing::TestWithParam<HalvesCase> {};

TEST_P(ArcWallHalvesTest, UnitedWithTheHalvesTags) {
  GArchiBodyBuilder builder;
  CBody* body = Build(builder, GetParam().wall);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, {9, -1, ArcWallVolume(GetParam().wall), 1e-6}));
  EXPECT_TRUE(test::HasTags(builder, body, {0x44, 0x14, 0x84, 1, 2, 0x44, 0x84, 1, 2}));
  EXPECT_EQ(builder.FaceTags().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, ArcWallHalvesTest,
    ::testing::Values(HalvesCase{"SlopedTop", {5, 2 * kPi, 0.1, 0.2, 0.05, 0, 3, 0, 2}},
                      // At building scale the halves' spiral faces need hundreds of spans along
                      // the wall. Clockwise, leaning away from the centre.
                      HalvesCase{"BuildingScaleSlopedBottom",
                                 {6000, -2 * kPi, 120, 240, 0.03, 0, 3000, 600, 3000}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Rejections and their records

// rmin = 1 and s lean = 0.5: the inner cone's apex lies tan(pi/2 - 0.5) = 1.8305 above.
TEST(ArcWall, ApexWithinTheHeightIsRejected) {
  const double lean = 0.5;
  const double k = 1 / std::cos(lean);
  const double apex = std::tan(kPi / 2 - lean);
  // Counter-clockwise, leaning left (toward the centre), the left side at radius 1.
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{0, 0}, 1 + 0.1 * k, 0.0, 1.0, 1));
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  EXPECT_EQ(builder.WallBody(arc.get(), 0.1, 0.2, lean, 0, apex + 1e-3, 0, apex + 1e-3), nullptr);
  ASSERT_EQ(records.Records().size(), 1u);
  EXPECT_EQ(records.Last().code, 2);
  EXPECT_EQ(records.Last().subCode, 4);
  EXPECT_FALSE(GArchiBodyBuilder::CanBuildArcWall(arc.get(), 0.1, 0.2, lean, 0, apex + 1e-3, 0,
                                                  apex + 1e-3));
  records.Clear();
  CBody* lower = builder.WallBody(arc.get(), 0.1, 0.2, lean, 0, apex - 0.1, 0, apex - 0.1);
  test::TaggedBody releaseLower{builder, lower};
  EXPECT_NE(lower, nullptr);
  EXPECT_TRUE(records.Records().empty());
  // Leaning the other way the same span is accepted.
  CBody* away = builder.WallBody(arc.get(), 0.1, 0.2, -lean, 0, apex + 1e-3, 0, apex + 1e-3);
  test::TaggedBody releaseAway{builder, away};
  EXPECT_NE(away, nullptr);
  EXPECT_TRUE(GArchiBodyBuilder::CanBuildArcWall(arc.get(), 0.1, 0.2, -lean, 0, apex + 1e-3, 0,
                                                 apex + 1e-3));
}

// Heights exactly the tolerance apart pass the entry checks but count as zero in the arc wall.
TEST(ArcWall, ZeroHeightAtBothEndsIsReported) {
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 1.0, 1));
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  const double eps = g_DistEpsilon;
  EXPECT_EQ(builder.WallBody(arc.get(), 0.1, 0.2, 0.1, 0, eps, 0, eps), nullptr);
  ASSERT_EQ(records.Records().size(), 1u);
  EXPECT_EQ(records.Last().code, 2);
  EXPECT_EQ(records.Last().message, kMsgZeroExtrudeHeight);
}

struct CanBuildCase {
  const char* name;
  double sweep;  // 0: no arc
  double leftOffset, thickness, lean, startBottom, startTop, endBottom, endTop;
  bool expected;
};

class CanBuildArcWallTest : public ::testing::TestWithParam<CanBuildCase> {};

TEST_P(CanBuildArcWallTest, Answers) {
  const CanBuildCase& c = GetParam();
  Owned<CArc2d> arc(c.sweep == 0
                        ? nullptr
                        : new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, c.sweep, c.sweep > 0 ? 1 : -1));
  EXPECT_EQ(GArchiBodyBuilder::CanBuildArcWall(arc.get(), c.leftOffset, c.thickness, c.lean,
                                               c.startBottom, c.startTop, c.endBottom, c.endTop),
            c.expected);
}

// Radius 2: with lean a the inner radius is 2 - k * leftOffset (counter-clockwise) or
// 2 - k * (thickness - leftOffset) (clockwise), its apex tan(pi/2 - |a|) times that above.
INSTANTIATE_TEST_SUITE_P(
    Walls, CanBuildArcWallTest,
    ::testing::Values(
        CanBuildCase{"NullArc", 0, 0.1, 0.2, 0, 0, 3, 0, 3, false},
        CanBuildCase{"NoHeight", 1, 0.1, 0.2, 0, 1, 1, 2, 2, false},
        CanBuildCase{"BottomAboveTop", 1, 0.1, 0.2, 0, 0, 3, 4, 3, false},
        CanBuildCase{"ZeroLength", 1e-9, 0.1, 0.2, 0, 0, 3, 0, 3, false},
        CanBuildCase{"LeanOfAQuarterTurn", 1, 0.1, 0.2, kPi / 2, 0, 3, 0, 3, false},
        CanBuildCase{"Upright", 1, 0.1, 0.2, 0, 0, 30, 0, 30, true},
        CanBuildCase{"LeaningAwayFromTheCentre", 1, 0.1, 0.2, -1.0, 0, 30, 0, 30, true},
        // Counter-clockwise, inner radius 2 - 0.1 k = 1.886: apex 3.452 above.
        CanBuildCase{"CounterClockwiseBelowTheApex", 1, 0.1, 0.2, 0.5, 0, 3.4, 0, 3.4, true},
        CanBuildCase{"CounterClockwiseAboveTheApex", 1, 0.1, 0.2, 0.5, 0, 3.5, 0, 3.5, false},
        // Clockwise leaning right (toward the centre): inner radius 2 - k (0.9 - 0.1) = 1.088,
        // apex 1.992 above.
        CanBuildCase{"ClockwiseBelowTheApex", -1, 0.1, 0.9, -0.5, 0, 1.9, 0, 1.9, true},
        CanBuildCase{"ClockwiseAboveTheApex", -1, 0.1, 0.9, -0.5, 0.5, 1.0, 0, 2.1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
