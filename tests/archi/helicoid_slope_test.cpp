// Helicoid slopes: the graded slope of a ramp winding round a plan arc, with a level top (seven
// values) and a sloping top (eight values): bodies, volumes, face surfaces and tags, the special
// routes (reversed, shortened, full circles), error codes and the parameter log.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// Requests (mm). Unless a case says otherwise: a counter-clockwise quarter circle about (0, 0)
// with R = 10, leftOffset 1, width 2, leftSlopeWidth 1, rightSlopeWidth 1.5, startElevation 0,
// startDepth 1 (so the ramp's borders lie at r0 = 9 and r2 = 11).

struct Slope {
  double radius = 10;
  double sweep = kPi / 2;  // signed: clockwise below 0
  double leftOffset = 1, width = 2;
  double startElevation = 0, endElevation = 0;
  double startDepth = 1, endDepth = 1;  // endDepth: the eight-value form only
  double leftSlopeWidth = 1, rightSlopeWidth = 1.5;
};

CArc2d* ArcOf(const Slope& q) {
  const int s = q.sweep > 0 ? 1 : -1;
  const double length = q.radius * std::fabs(q.sweep);
  return new CArc2d(CVec2<double>{0, 0}, q.radius, CInterval<double>(0, length), s);
}

CBrepBody* Build7(GArchiBodyBuilder& builder, const Slope& q) {
  Owned<CArc2d> arc(ArcOf(q));
  return builder.HelicoidSlope(arc.get(), q.leftOffset, q.startElevation, q.endElevation,
                               q.startDepth, q.width, q.leftSlopeWidth, q.rightSlopeWidth);
}

CBrepBody* Build8(GArchiBodyBuilder& builder, const Slope& q) {
  Owned<CArc2d> arc(ArcOf(q));
  return builder.HelicoidSlope(arc.get(), q.leftOffset, q.width, q.startElevation, q.endElevation,
                               q.startDepth, q.endDepth, q.leftSlopeWidth, q.rightSlopeWidth);
}

// The closed-form volume. Every radial section is a trapezoid: the ramp between the outer and
// the inner border, the slopes widening by a = rightSlopeWidth / startDepth and b =
// leftSlopeWidth / startDepth per unit of depth. Per unit angle a section of depth D holds
// F(D) = 1/2 [(ro^2 - ri^2) D + (ro ao + ri ai) D^2 + (ao^2 - ai^2) D^3 / 3], ro, ri the outer
// and inner border radii, ao, ai their slopes' rates; the depth is linear in the angle from D0
// to D1 over theta, so Simpson's rule integrates the cubic exactly.
double SlopeVolume(const Slope& q, double theta, double d0, double d1) {
  const double r0 = q.radius - (q.sweep > 0 ? 1 : -1) * q.leftOffset;
  const double a = q.rightSlopeWidth / q.startDepth;
  const double b = q.leftSlopeWidth / q.startDepth;
  const bool ccw = q.sweep > 0;
  const double ro = ccw ? r0 + q.width : r0;
  const double ri = ccw ? r0 : r0 - q.width;
  const double ao = ccw ? a : b;
  const double ai = ccw ? b : a;
  auto F = [&](double d) {
    return 0.5 * ((ro * ro - ri * ri) * d + (ro * ao + ri * ai) * d * d +
                  (ao * ao - ai * ai) * d * d * d / 3);
  };
  return theta / 6 * (F(d0) + 4 * F((d0 + d1) / 2) + F(d1));
}

const std::vector<int> kSixTags = {0x44, 0x14, 0x84, 0x24, 1, 2};
const std::vector<int> kFiveTags = {0x44, 0x14, 0x84, 1, 2};

int SurfaceType(const CBody* body, int face) {
  return static_cast<const CBrepBody*>(body)->GetFace(face)->Surface()->Type();
}

const CCurve3d* EdgeCurve(const CBody* body, int edge) {
  return static_cast<const CBrepBody*>(body)->GetEdge(edge)->Curve();
}

// ---------------------------------------------------------------------------------------------
// Bodies of both forms

struct BodyCase {
  const char* name;
  bool eightValues;
  Slope slope;
  double theta, d0, d1;  // the volume's sweep and depths
  double volume;         // the figure the closed form gives, as a cross-check of the formula
  int faces, edges;
  std::vector<int> tags;
  std::vector<int> surfaces;  // surface types in face order; empty: not checked
};

class HelicoidSlopeBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(HelicoidSlopeBody, ValidClosedVolumeTagsAndSurfaces) {
  const BodyCase& c = GetParam();
  GArchiBodyBuilder builder;
  CBrepBody* body = c.eightValues ? Build8(builder, c.slope) : Build7(builder, c.slope);
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  const double volume = SlopeVolume(c.slope, c.theta, c.d0, c.d1);
  EXPECT_NEAR(volume, c.volume, 1e-5);
  EXPECT_TRUE(test::IsSolid(body, {c.faces, c.edges, volume, 1e-6}));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
  EXPECT_EQ(builder.FaceTags().size(), 1u);
  for (size_t i = 0; i < c.surfaces.size(); ++i)
    EXPECT_EQ(SurfaceType(body, static_cast<int>(i)), c.surfaces[i]) << "face " << i;
}

Slope With(void (*edit)(Slope&)) {
  Slope q;
  edit(q);
  return q;
}

constexpr int kPlane = kSurfacePlane, kCone = kSurfaceCone, kCylinder = kSurfaceCylinder,
              kHelicoid = kSurfaceHelicoid;

INSTANTIATE_TEST_SUITE_P(
    Slopes, HelicoidSlopeBody,
    ::testing::Values(
        BodyCase{"LevelRamp",
                 false,
                 Slope{},
                 kPi / 2,
                 1,
                 1,
                 51.77083,
                 6,
                 12,
                 kSixTags,
                 {kCone, kPlane, kCone, kPlane, kPlane, kPlane}},
        // The mirror image of the counter-clockwise ramp with leftOffset -> width - leftOffset
        // and the slope widths swapped: the left slope is the outer one now.
        BodyCase{"LevelRampClockwise",
                 false,
                 With([](Slope& q) { q.sweep = -kPi / 2; }),
                 kPi / 2,
                 1,
                 1,
                 50.33093,
                 6,
                 12,
                 kSixTags,
                 {kCone, kPlane, kCone, kPlane, kPlane, kPlane}},
        BodyCase{"NoLeftSlope",
                 false,
                 With([](Slope& q) { q.leftSlopeWidth = 0; }),
                 kPi / 2,
                 1,
                 1,
                 SlopeVolume(With([](Slope& q) { q.leftSlopeWidth = 0; }), kPi / 2, 1, 1),
                 6,
                 12,
                 kSixTags,
                 {kCylinder, kPlane, kCone, kPlane, kPlane, kPlane}},
        BodyCase{"RisingRamp",
                 false,
                 With([](Slope& q) { q.endElevation = 0.5; }),
                 kPi / 2,
                 1,
                 0.5,
                 35.39814,
                 6,
                 12,
                 kSixTags,
                 {kHelicoid, kPlane, kHelicoid, kPlane, kHelicoid, kPlane}},
        BodyCase{"RisingClockwiseNoRightSlope",
                 false,
                 With([](Slope& q) {
                   q.sweep = -1.2;
                   q.endElevation = 0.4;
                   q.rightSlopeWidth = 0;
                 }),
                 1.2,
                 1,
                 0.6,
                 SlopeVolume(With([](Slope& q) {
                               q.sweep = -1.2;
                               q.rightSlopeWidth = 0;
                             }),
                             1.2, 1, 0.6),
                 6,
                 12,
                 kSixTags,
                 {kHelicoid, kPlane, kCylinder, kPlane, kHelicoid, kPlane}},
        // The ramp meets the top (T = 1) at half the arc: no end face.
        BodyCase{"RisingAboveTheTop",
                 false,
                 With([](Slope& q) { q.endElevation = 2; }),
                 kPi / 4,
                 1,
                 0,
                 11.23283,
                 5,
                 9,
                 kFiveTags,
                 {kHelicoid, kPlane, kHelicoid, kHelicoid, kPlane}},
        BodyCase{"SlopingTopDeepening",
                 true,
                 With([](Slope& q) {
                   q.endElevation = 1;
                   q.startDepth = 2;
                   q.endDepth = 3;
                 }),
                 kPi / 2,
                 2,
                 3,
                 143.29017,
                 6,
                 12,
                 kSixTags,
                 {kHelicoid, kPlane, kHelicoid, kPlane, kHelicoid, kHelicoid}},
        // Equal depths: the level body sheared, its top a helicoid over the whole width.
        BodyCase{"SlopingTopEqualDepths",
                 true,
                 With([](Slope& q) { q.endElevation = 1; }),
                 kPi / 2,
                 1,
                 1,
                 51.77083,
                 6,
                 12,
                 kSixTags,
                 {kHelicoid, kPlane, kHelicoid, kPlane, kHelicoid, kHelicoid}},
        BodyCase{"SlopingTopNoSlopes",
                 true,
                 With([](Slope& q) {
                   q.startDepth = 2;
                   q.endDepth = 3;
                   q.leftSlopeWidth = q.rightSlopeWidth = 0;
                 }),
                 kPi / 2,
                 2,
                 3,
                 78.53982,
                 6,
                 12,
                 kSixTags,
                 {kCylinder, kPlane, kCylinder, kPlane, kPlane, kHelicoid}},
        // Vertical sides on a rising ramp: the side loops reach above the nominal heights.
        BodyCase{"SlopingTopRisingNoSlopes",
                 true,
                 With(
                     [](Slope& q) {
                       q.sweep = -1.0;
                       q.endElevation = 3;
                       q.startDepth = 2;
                       q.endDepth = 1;
                       q.leftSlopeWidth = q.rightSlopeWidth = 0;
                     }),
                 1.0,
                 2,
                 1,
                 SlopeVolume(With([](Slope& q) {
                               q.sweep = -1.0;
                               q.startDepth = 2;
                               q.leftSlopeWidth = q.rightSlopeWidth = 0;
                             }),
                             1.0, 2, 1),
                 6,
                 12,
                 kSixTags,
                 {kCylinder, kPlane, kCylinder, kPlane, kHelicoid, kHelicoid}},
        // endDepth 0: the top edges end on the borders; a zero-height end.
        BodyCase{"SlopingTopToTheRamp",
                 true,
                 With(
                     [](Slope& q) {
                       q.endElevation = 0.5;
                       q.endDepth = 0;
                     }),
                 kPi / 2,
                 1,
                 0,
                 SlopeVolume(Slope{}, kPi / 2, 1, 0),
                 5,
                 9,
                 kFiveTags,
                 {kHelicoid, kPlane, kHelicoid, kHelicoid, kHelicoid}},
        BodyCase{"SlopingTopToTheRampNoSlopes",
                 true,
                 With(
                     [](Slope& q) {
                       q.endElevation = 0.5;
                       q.endDepth = 0;
                       q.leftSlopeWidth = q.rightSlopeWidth = 0;
                     }),
                 kPi / 2,
                 1,
                 0,
                 SlopeVolume(With([](Slope& q) { q.leftSlopeWidth = q.rightSlopeWidth = 0; }),
                             kPi / 2, 1, 0),
                 5,
                 9,
                 kFiveTags,
                 {kCylinder, kPlane, kCylinder, kHelicoid, kHelicoid}},
        // More than a full turn, rising 10 over 1.2 turns: each turn clears the one below.
        BodyCase{"SlopingTopParkingRamp",
                 true,
                 With(
                     [](Slope& q) {
                       q.sweep = 1.2 * kTwoPi;
                       q.endElevation = 10;
                       q.startDepth = 2;
                       q.endDepth = 3;
                     }),
                 1.2 * kTwoPi,
                 2,
                 3,
                 SlopeVolume(With([](Slope& q) { q.startDepth = 2; }), 1.2 * kTwoPi, 2, 3),
                 6,
                 12,
                 kSixTags,
                 {kHelicoid, kPlane, kHelicoid, kPlane, kHelicoid, kHelicoid}},
        // Full circles. From the earthwork slope of the band: bottom, top, outer (right), inner
        // (left) side.
        BodyCase{"LevelRing",
                 false,
                 With([](Slope& q) { q.sweep = kTwoPi; }),
                 kTwoPi,
                 1,
                 1,
                 207.08332,
                 4,
                 -1,
                 {1, 2, 0x84, 0x44},
                 {}},
        // Two halves united: the second half's end lies inside the first's start face.
        BodyCase{"RisingRing",
                 false,
                 With(
                     [](Slope& q) {
                       q.sweep = kTwoPi;
                       q.endElevation = 0.5;
                     }),
                 kTwoPi,
                 1,
                 0.5,
                 141.59256,
                 9,
                 -1,
                 {0x44, 0x14, 0x84, 1, 2, 0x44, 0x84, 1, 2},
                 {}},
        // The start face lies inside the deeper end's face.
        BodyCase{"SlopingTopLevelRing",
                 true,
                 With(
                     [](Slope& q) {
                       q.sweep = kTwoPi;
                       q.endDepth = 2;
                     }),
                 kTwoPi,
                 1,
                 2,
                 380.32906,
                 9,
                 -1,
                 {0x44, 0x84, 1, 2, 0x44, 0x84, 0x24, 1, 2},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The top edges of a deepening sloping top are spirals whose radii change by dl and dr.
TEST(HelicoidSlope, SlopingTopEdgesWidenWithTheDepth) {
  GArchiBodyBuilder builder;
  Slope q;
  q.endElevation = 1;
  q.startDepth = 2;
  q.endDepth = 3;
  CBrepBody* body = Build8(builder, q);
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  const auto* right = dynamic_cast<const CSpiralLine*>(EdgeCurve(body, 2));
  const auto* left = dynamic_cast<const CSpiralLine*>(EdgeCurve(body, 3));
  ASSERT_TRUE(right && left);
  // r3 = 12.5 growing by dr = 1.5 / 2, r1 = 8 shrinking by dl = 1 / 2; the top from 2 to 4.
  EXPECT_NEAR(right->RadiusAt(right->StartT()), 12.5, 1e-9);
  EXPECT_NEAR(right->RadiusAt(right->EndT()), 12.5 + 0.75, 1e-9);
  EXPECT_NEAR(left->RadiusAt(left->StartT()), 8, 1e-9);
  EXPECT_NEAR(left->RadiusAt(left->EndT()), 7.5, 1e-9);
  EXPECT_NEAR(right->StartPoint().z, 2, 1e-9);
  EXPECT_NEAR(left->EndPoint().z, 4, 1e-9);
}

// Without a left slope the left side stands vertical: its top edge is the arc of radius r0 at T.
TEST(HelicoidSlope, VerticalSideTopEdgeIsTheBorderArc) {
  GArchiBodyBuilder builder;
  Slope q;
  q.leftSlopeWidth = 0;
  CBrepBody* body = Build7(builder, q);
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  const CCurve3d* top = EdgeCurve(body, 3);
  for (double f : {0.0, 0.5, 1.0}) {
    const CVec3<double> p = top->GetPoint(top->StartT() + f * (top->EndT() - top->StartT()));
    EXPECT_NEAR(std::hypot(p.x, p.y), 9, 1e-9);
    EXPECT_NEAR(p.z, 1, 1e-12);
  }
}

// A slope reaching the arc's centre: on a level ramp the left side is a cone whose apex is
// the top edge, a point at the centre; on a rising ramp the top edge is a spiral from the centre.
TEST(HelicoidSlope, LeftSlopeReachingTheCentre) {
  for (double endElevation : {0.0, 0.5}) {
    SCOPED_TRACE(endElevation);
    GArchiBodyBuilder builder;
    Slope q;
    q.leftSlopeWidth = 9;  // r1 = 0
    q.endElevation = endElevation;
    CBrepBody* body = Build7(builder, q);
    test::TaggedBody release{builder, body};
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(test::IsSolid(body, {6, 12, SlopeVolume(q, kPi / 2, 1, 1 - endElevation), 1e-6}));
    EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
    const CVec3<double> start = EdgeCurve(body, 3)->StartPoint();
    EXPECT_NEAR(std::hypot(start.x, start.y), 0, 1e-9);
    EXPECT_NEAR(start.z, 1, 1e-12);
  }
}

// The level ring's tags name its faces: the outer side (right of a counter-clockwise arc)
// lies outside the inner one, the bottom faces down and the top up.
TEST(HelicoidSlope, LevelRingTagsNameTheFaces) {
  GArchiBodyBuilder builder;
  Slope q;
  q.sweep = kTwoPi;
  CBrepBody* body = Build7(builder, q);
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->FaceCount(), 4);
  CVec3<double> outer, inner;
  EXPECT_LT(test::FaceNormal(*body, 0).z, -0.99);
  EXPECT_GT(test::FaceNormal(*body, 1).z, 0.99);
  test::FaceNormal(*body, 2, &outer);
  test::FaceNormal(*body, 3, &inner);
  EXPECT_GT(std::hypot(outer.x, outer.y), 11);
  EXPECT_LT(std::hypot(inner.x, inner.y), 9);
}

// ---------------------------------------------------------------------------------------------
// Parameter log and error records

struct LogCall {
  int callback;
  CBody* result;
  std::vector<double> values;
};
std::vector<LogCall> g_log;

template <int N, class... Values>
void Record(CBody* result, const char*, const char*, int, ErrorSystem, CBooleanOperate::FlowControl,
            double, double, bool, bool, Values... values) {
  g_log.push_back({N, result, {}});
  auto add = [](auto v) {
    if constexpr (std::is_same_v<decltype(v), double>) g_log.back().values.push_back(v);
  };
  (add(values), ...);
}

void RecordPolygon(CBody* result, const char*, const char*, int, ErrorSystem,
                   CBooleanOperate::FlowControl, double, double, bool, bool, const CCoord3<double>&,
                   CPolygon*, double, std::pair<double*, int>) {
  g_log.push_back({1, result, {}});
}

class HelicoidSlopeLog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_GetLogLevelPtr = [] { return 0L; };
    GEN_PARALOG_IN_Quorlin1Func(&RecordPolygon);
    GEN_PARALOG_IN_Quorlin4Func(
        &Record<4, CArc2d*, double, double, double, double, double, double, double>);
    GEN_PARALOG_IN_Quorlin6Func(
        &Record<6, CArc2d*, double, double, double, double, double, double, double, double>);
  }
  void TearDown() override {
    g_GetLogLevelPtr = nullptr;
    GEN_PARALOG_IN_Quorlin1Func(nullptr);
    GEN_PARALOG_IN_Quorlin4Func(nullptr);
    GEN_PARALOG_IN_Quorlin6Func(nullptr);
  }
  std::vector<int> Callbacks() const {
    std::vector<int> ids;
    for (const LogCall& c : g_log) ids.push_back(c.callback);
    return ids;
  }
};

// A descending request is the ascending one reversed, left and right swapped; the log shows
// the values it was built with.
TEST_F(HelicoidSlopeLog, DescendingRequestIsBuiltReversedAndLoggedSwapped) {
  GArchiBodyBuilder builder;
  Slope q;
  q.startElevation = 0.5;
  q.endElevation = 0;
  CBrepBody* body = Build7(builder, q);
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].result, body);
  EXPECT_EQ(g_log[0].values, (std::vector<double>{1, 0, 0.5, 1, 2, 1.5, 1}));

  // The swapped request on the reversed arc gives the same body: the ramp from 0 to 0.5.
  Owned<CArc2d> reversed(ArcOf(q));
  reversed->Reverse();
  GArchiBodyBuilder other;
  CBrepBody* swapped = other.HelicoidSlope(reversed.get(), 1, 0, 0.5, 1, 2, 1.5, 1);
  test::TaggedBody releaseSwapped{other, swapped};
  ASSERT_NE(swapped, nullptr);
  Slope mirrored;
  mirrored.sweep = -kPi / 2;
  mirrored.leftSlopeWidth = 1.5;
  mirrored.rightSlopeWidth = 1;
  const double volume = SlopeVolume(mirrored, kPi / 2, 1, 0.5);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 1e-6}));
  EXPECT_TRUE(test::IsSolid(swapped, {6, 12, volume, 1e-6}));
  const CBox3<double> a = body->Box();
  const CBox3<double> b = swapped->Box();
  EXPECT_NEAR((a.min - b.min).Length() + (a.max - b.max).Length(), 0, 1e-9);
  EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
}

TEST_F(HelicoidSlopeLog, LevelRingLogsTheEarthworkSlopeToo) {
  GArchiBodyBuilder builder;
  Slope q;
  q.sweep = kTwoPi;
  CBrepBody* body = Build7(builder, q);
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(Callbacks(), (std::vector<int>{1, 4}));
  EXPECT_EQ(g_log.back().result, body);
}

TEST_F(HelicoidSlopeLog, LevelTopIsTheSevenValueBodyLoggedByBoth) {
  GArchiBodyBuilder builder;
  CBrepBody* body = Build8(builder, Slope{});
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, SlopeVolume(Slope{}, kPi / 2, 1, 1), 1e-6}));
  EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
  EXPECT_EQ(Callbacks(), (std::vector<int>{4, 6}));
  EXPECT_EQ(g_log[0].result, body);
  EXPECT_EQ(g_log[1].result, body);
}

struct ErrorCase {
  const char* name;
  bool eightValues;
  Slope slope;
  int code, subCode;
  const char* message;  // null: none
  std::vector<int> callbacks;
};

class HelicoidSlopeError : public HelicoidSlopeLog,
                           public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(HelicoidSlopeError, NullWithItsCodeAndLog) {
  const ErrorCase& c = GetParam();
  test::ErrorLog errors;
  GArchiBodyBuilder builder;
  CBrepBody* body = c.eightValues ? Build8(builder, c.slope) : Build7(builder, c.slope);
  test::TaggedBody release{builder, body};
  EXPECT_EQ(body, nullptr);
  const test::ReleasedError e = errors.Last();
  EXPECT_EQ(e.code, c.code);
  EXPECT_EQ(e.subCode, c.subCode);
  EXPECT_EQ(e.message, c.message ? c.message : "");
  EXPECT_EQ(Callbacks(), c.callbacks);
  for (const LogCall& call : g_log) EXPECT_EQ(call.result, nullptr);
}

const Slope kOneTurnPlus = With([](Slope& q) { q.sweep = kTwoPi * 1.01; });

INSTANTIATE_TEST_SUITE_P(
    Errors, HelicoidSlopeError,
    ::testing::Values(
        ErrorCase{"MoreThanATurn", false, kOneTurnPlus, 2, 1, nullptr, {4}},
        ErrorCase{"NoDepth", false, With([](Slope& q) { q.startDepth = 0; }), 2, 5, nullptr, {4}},
        ErrorCase{"NoWidth", false, With([](Slope& q) { q.width = 1e-7; }), 2, 6, nullptr, {4}},
        ErrorCase{"NegativeLeftSlope",
                  false,
                  With([](Slope& q) { q.leftSlopeWidth = -1; }),
                  2,
                  7,
                  nullptr,
                  {4}},
        ErrorCase{"NegativeRightSlope",
                  false,
                  With([](Slope& q) { q.rightSlopeWidth = -2e-6; }),
                  2,
                  8,
                  nullptr,
                  {4}},
        ErrorCase{"LeftTopEdgePastTheCentre",
                  false,
                  With([](Slope& q) { q.leftSlopeWidth = 10; }),
                  2,
                  2,
                  nullptr,
                  {4}},
        ErrorCase{"TopEdgeOnTheCentreWithoutSlope",
                  false,
                  With([](Slope& q) {
                    q.radius = 1;
                    q.leftSlopeWidth = 0;
                  }),
                  3,
                  0,
                  kMsgHelicoidSlopeCannotBuild,
                  {4}},
        ErrorCase{"NaNValue", false, With([](Slope& q) { q.width = kNaN; }), 0, 0, nullptr, {4}},
        ErrorCase{"InfiniteElevation",
                  false,
                  With([](Slope& q) { q.endElevation = kInfinity; }),
                  0,
                  0,
                  nullptr,
                  {4}},
        ErrorCase{
            "EightNoWidth", true, With([](Slope& q) { q.width = 0; }), 2, 0, kMsgInvalidInput, {}},
        ErrorCase{"EightNoDepth",
                  true,
                  With([](Slope& q) { q.startDepth = 0; }),
                  2,
                  0,
                  kMsgInvalidInput,
                  {}},
        ErrorCase{"EightNegativeEndDepth",
                  true,
                  With([](Slope& q) { q.endDepth = -1; }),
                  2,
                  0,
                  kMsgInvalidInput,
                  {}},
        ErrorCase{"EightNegativeSlope",
                  true,
                  With([](Slope& q) { q.rightSlopeWidth = -1; }),
                  2,
                  0,
                  kMsgInvalidInput,
                  {}},
        ErrorCase{"EightNaN",
                  true,
                  With([](Slope& q) { q.leftOffset = kNaN; }),
                  2,
                  0,
                  kMsgInvalidInput,
                  {}},
        // 1.2 turns rising by 1 only: the second turn would run through the first.
        ErrorCase{"EightTurnsOverlapping",
                  true,
                  With([](Slope& q) {
                    q.sweep = 1.2 * kTwoPi;
                    q.endElevation = 1;
                    q.startDepth = 2;
                    q.endDepth = 3;
                  }),
                  0,
                  0,
                  nullptr,
                  {6}},
        // The left slope's top edge crosses the centre at the start, or only at the end.
        ErrorCase{"EightPastTheCentreAtTheStart",
                  true,
                  With([](Slope& q) {
                    q.endElevation = 1;
                    q.leftSlopeWidth = 9.5;
                  }),
                  2,
                  0,
                  kMsgHelicoidSlopeRadius,
                  {6}},
        ErrorCase{"EightPastTheCentreAtTheEnd",
                  true,
                  With([](Slope& q) {
                    q.endDepth = 2;
                    q.leftSlopeWidth = 5;
                  }),
                  2,
                  0,
                  kMsgHelicoidSlopeRadius,
                  {6}}),
    [](const auto& info) { return std::string(info.param.name); });

// A top edge starting exactly at the tolerance is rejected with sub-code 2, one within it of
// the centre is built (a level ramp: the cone's apex on the centre).
TEST_F(HelicoidSlopeLog, TopEdgeAtTheToleranceIsRejected) {
  test::ErrorLog errors;
  GArchiBodyBuilder builder;
  builder.SetDistEpsilon(0.25);
  Slope q;
  q.leftSlopeWidth = 8.75;  // r1 = 9 - 8.75 = 0.25 exactly
  EXPECT_EQ(Build7(builder, q), nullptr);
  EXPECT_EQ(errors.Last().code, 2);
  EXPECT_EQ(errors.Last().subCode, 2);
}

TEST_F(HelicoidSlopeLog, NullArcLogsAndReturnsNull) {
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.HelicoidSlope(nullptr, 1, 0, 0, 1, 2, 1, 1.5), nullptr);
  EXPECT_EQ(Callbacks(), (std::vector<int>{4}));
  test::ErrorLog errors;
  EXPECT_EQ(builder.HelicoidSlope(nullptr, 1, 2, 0, 0, 1, 1, 1, 1.5), nullptr);
  EXPECT_EQ(Callbacks(), (std::vector<int>{4}));
  EXPECT_EQ(errors.Last().message, kMsgInvalidInput);
}

// A ring whose ramp reaches the top just at its end would touch itself along the start's top
// line: the assembled body fails its check and is released with its tags.
TEST_F(HelicoidSlopeLog, RingEndingOnTheTopFailsItsCheckAndLeavesNoTags) {
  GArchiBodyBuilder builder;
  Slope q;
  q.sweep = kTwoPi;
  q.endElevation = 1;  // T = 1
  EXPECT_EQ(Build7(builder, q), nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
  q.endDepth = 0;  // the top level at both ends: handed to the seven-value form
  EXPECT_EQ(Build8(builder, q), nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_EQ(Callbacks(), (std::vector<int>{4, 4, 6}));
}

// The caller's arc is read, never changed.
TEST(HelicoidSlope, CallersArcIsUnchanged) {
  GArchiBodyBuilder builder;
  Owned<CArc2d> arc(ArcOf(Slope{}));
  const CArc2d::Arc2dStru before = arc->GetArc2dStru();
  CBrepBody* body = builder.HelicoidSlope(arc.get(), 1, 0.5, 0, 1, 2, 1, 1.5);  // descending
  test::TaggedBody release{builder, body};
  ASSERT_NE(body, nullptr);
  const CArc2d::Arc2dStru after = arc->GetArc2dStru();
  EXPECT_EQ(before.range.low, after.range.low);
  EXPECT_EQ(before.range.high, after.range.high);
  EXPECT_EQ(before.sense, after.sense);
  EXPECT_EQ(before.radius, after.radius);
}

}  // namespace
}  // namespace ormo
