#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CBody* Ditch2(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.Ditch2(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin,
                        d.tolerance);
}

// ---------------------------------------------------------------------------------------------
// The main road on flat ground

// The ground and the segment placed by a rigid motion in plan: the ditch must not change.
struct PlacedCase {
  const char* name;
  double angle;              // radians, about the z axis
  CVec3<double> offset;      // mm
  CVec2<double> start, end;  // before the motion
  bool axisAligned;          // the box can be checked
};

class FlatDitch : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(FlatDitch, IsTheTrapezoidalPrism) {
  const PlacedCase& c = GetParam();
  CCoord3<double> place({c.offset}, {std::cos(c.angle), std::sin(c.angle), 0},
                        {-std::sin(c.angle), std::cos(c.angle), 0}, {0, 0, 1});
  Owned<CBrepBody> ground(test::TwoFaceGround());
  ASSERT_TRUE(ground->Transform(place.ToWorldMatrix()));
  MainRoad d;
  d.start = test::PlanPoint(place, c.start);
  d.end = test::PlanPoint(place, c.end);
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  // (top + bottom) / 2 * depth * length, the sides and caps each one face.
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
  if (c.axisAligned) {
    EXPECT_TRUE(test::HasBox(
        ditch.get(),
        {c.offset + CVec3<double>{0, -1500, -1000}, c.offset + CVec3<double>{10000, 1500, 0}},
        1e-6));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, FlatDitch,
    ::testing::Values(
        PlacedCase{"AlongX", 0, {0, 0, 0}, {0, 0}, {10000, 0}, true},
        PlacedCase{"Reversed", 0, {0, 0, 0}, {10000, 0}, {0, 0}, true},
        PlacedCase{"FarFromOrigin", 0, {3.0e6, -2.0e6, 450}, {0, 0}, {10000, 0}, true},
        PlacedCase{"Rotated", 0.5235987755982988, {0, 0, 0}, {0, 0}, {10000, 0}, false},
        // Crosses the ground's middle edge at a slant: the section there leans in
        // plan and its widths grow by 1 / sin of the crossing angle.
        PlacedCase{"Slanted", 0, {0, 0, 0}, {0, -1000}, {8000, 1500}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlatDitch, ThreeValueFormIsTheSameDitch) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  const MainRoad d;
  GArchiBodyBuilder builder;
  // depth 1000, topWidth 3000, bottomWidth 1000: coreWidth 800, margins 1100 and 100.
  Owned<CBody> three(builder.Ditch(ground.get(), d.start, d.end, 1000, 3000, 1000));
  Owned<CBody> two(Ditch2(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(three.get(), d.PrismVolume(), 6));
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(test::HasBox(three.get(), two->Box(), 1e-9));
}

TEST(FlatDitch, LeavesTheGroundAlone) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBody> ditch(Ditch2(ground.get(), MainRoad()));
  ASSERT_NE(ditch, nullptr);
  EXPECT_EQ(ground->FaceCount(), 2);
  EXPECT_EQ(ground->EdgeCount(), 7);
  EXPECT_TRUE(test::HasBox(ground.get(), {{-2000, -3000, 0}, {12000, 3000, 0}}, 0));
}

// On a ground inclined along or across the ditch the top lies on the ground and the bottom on
// the ground's plane moved down by depth along its normal (the depth is taken perpendicular to
// the ground, so it is depth * sqrt(1 + 0.1^2) vertically). The cross-section perpendicular to
// the ditch then has the widths and depth of the flat one, measured along the slope: the volume
// grows by sqrt(1.01) over the plan length.
struct SlopeCase {
  const char* name;
  CVec2<double> gradient;  // dz/dx, dz/dy of the ground
};

class InclinedDitch : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(InclinedDitch, FollowsTheGround) {
  const CVec2<double> g = GetParam().gradient;
  Owned<CBrepBody> ground(
      test::TwoFaceGround([g](double x, double y) { return g.x * x + g.y * y; }));
  const MainRoad d;
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  const double k = std::sqrt(1 + g * g);
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume() * k, 6));
  ASSERT_NE(ditch, nullptr);
  const auto* brep = static_cast<const CBrepBody*>(ditch.get());
  int top = 0, bottom = 0;
  for (int i = 0; i < brep->EdgeCount(); ++i) {
    for (const CVec3<double>& p :
         {brep->GetEdge(i)->Curve()->StartPoint(), brep->GetEdge(i)->Curve()->EndPoint()}) {
      // The signed distance above the ground plane, along its upward unit normal.
      const double above = (p.z - g.x * p.x - g.y * p.y) / k;
      if (std::fabs(above) < 1e-6) {
        ++top;
      } else {
        EXPECT_NEAR(above, -d.depth, 1e-6) << "corner " << p.x << ", " << p.y << ", " << p.z;
        ++bottom;
      }
    }
  }
  EXPECT_GT(top, 0);
  EXPECT_GT(bottom, 0);
}

INSTANTIATE_TEST_SUITE_P(Slopes, InclinedDitch,
                         ::testing::Values(SlopeCase{"AlongTheDitch", {0.1, 0}},
                                           SlopeCase{"AcrossTheDitch", {0, 0.1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Input that gives no ditch, and input that passes the checks

enum class Ground { kTwoFaces, kNull, kOutsideTheStrip };

struct InputCase {
  const char* name;
  Ground ground;
  MainRoad ditch;
  double volume;  // 0: no body
};

MainRoad With(CVec2<double> start, CVec2<double> end) {
  MainRoad d;
  d.start = start;
  d.end = end;
  return d;
}

MainRoad WithSection(double depth, double topMargin, double bottomMargin) {
  MainRoad d;
  d.depth = depth;
  d.topMargin = topMargin;
  d.bottomMargin = bottomMargin;
  return d;
}

MainRoad WithTolerance(double tolerance) {
  MainRoad d;
  d.tolerance = tolerance;
  return d;
}

class Ditch2Input : public ::testing::TestWithParam<InputCase> {};

TEST_P(Ditch2Input, GivesTheExpectedBody) {
  const InputCase& c = GetParam();
  Owned<CBrepBody> ground;
  if (c.ground == Ground::kTwoFaces) ground.reset(test::TwoFaceGround());
  if (c.ground == Ground::kOutsideTheStrip)
    ground.reset(test::GridGround({-2000, 5000, 12000}, {4000, 9000}));
  Owned<CBody> ditch(Ditch2(ground.get(), c.ditch));
  if (c.volume == 0) {
    EXPECT_EQ(ditch, nullptr);
  } else {
    EXPECT_TRUE(test::IsDitchSolid(ditch.get(), c.volume, -1));
  }
  // The checks are the same in the forms built on Ditch2.
  GArchiBodyBuilder builder;
  const MainRoad& d = c.ditch;
  Owned<CBody> logged(builder.Ditch(ground.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                    d.bottomMargin, 0.0, d.tolerance));
  EXPECT_EQ(logged == nullptr, c.volume == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Ditch2Input,
    ::testing::Values(
        InputCase{"NullGround", Ground::kNull, MainRoad(), 0},
        InputCase{"StartIsEnd", Ground::kTwoFaces, With({5000, 0}, {5000, 0}), 0},
        // The squared length 8.1e-7 is compared with the linear tolerance 1e-6.
        InputCase{"StartNearEnd", Ground::kTwoFaces, With({5000, 0}, {5000.0009, 0}), 0},
        InputCase{"GroundOutsideTheStrip", Ground::kOutsideTheStrip, MainRoad(), 0},
        InputCase{"NegativeDepth", Ground::kTwoFaces, WithSection(-1000, 1100, 100), 0},
        // 1.7 / 10 is below tan 10 degrees, 1.8 / 10 above it.
        InputCase{"SideFlatterThanTenDegrees", Ground::kTwoFaces, WithSection(1.7, 10, 0), 0},
        InputCase{"SideSteeperThanTenDegrees", Ground::kTwoFaces, WithSection(1.8, 10, 0),
                  (820.0 + 800.0) / 2 * 1.8 * 10000},
        // Equal margins make the slope ratio infinite, which passes: vertical sides.
        InputCase{"EqualMargins", Ground::kTwoFaces, WithSection(500, 100, 100),
                  1000.0 * 500 * 10000},
        // No depth with equal margins makes the ratio 0 / 0, which passes the slope test as
        // well; the sections then have no depth and the loft gives nothing.
        InputCase{"NoDepthEqualMargins", Ground::kTwoFaces, WithSection(0, 100, 100), 0},
        // The plan-position buckets need a positive, finite cell.
        InputCase{"ZeroTolerance", Ground::kTwoFaces, WithTolerance(0), 0},
        InputCase{"NegativeTolerance", Ground::kTwoFaces, WithTolerance(-0.0001), 0},
        InputCase{"NaNTolerance", Ground::kTwoFaces, WithTolerance(kNaN), 0},
        InputCase{"InfiniteTolerance", Ground::kTwoFaces, WithTolerance(kInf), 0},
        InputCase{"NaNStart", Ground::kTwoFaces, With({kNaN, 0}, {10000, 0}), 0},
        InputCase{"InfiniteEnd", Ground::kTwoFaces, With({0, 0}, {kInf, 0}), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ditch2Input, NullGroundInTheThreeValueForm) {
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.Ditch(nullptr, {0, 0}, {10000, 0}, 1000, 3000, 1000), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Grounds that the strip cuts into pieces

// Two grounds along the ditch with a gap between x = 4000 and 6000: the clipped ground falls
// into two pieces whose ditches are united.
TEST(DitchPieces, AreUnited) {
  Owned<CBrepBody> ground(test::GridGround({-2000, 2000, 4000}, {-3000, 3000}));
  Owned<CBrepBody> far(test::GridGround({6000, 8000, 12000}, {-3000, 3000}));
  ground->MergeBody(far.get());
  const MainRoad d;
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  const double section = (d.TopWidth() + d.BottomWidth()) / 2 * d.depth;
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), section * 4000 + section * 4000, 12));
}

// The far piece is a single face, whose ditch the face-by-face builder makes: both pieces' ditches
// are united.
TEST(DitchPieces, ASingleFacePieceIsBuiltFaceByFace) {
  Owned<CBrepBody> ground(test::GridGround({-2000, 2000, 4000}, {-3000, 3000}));
  Owned<CBrepBody> far(test::GridGround({6000, 12000}, {-3000, 3000}));
  ground->MergeBody(far.get());
  const MainRoad d;
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  const double section = (d.TopWidth() + d.BottomWidth()) / 2 * d.depth;
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), section * 4000 + section * 4000, 12));
}

// The far piece lies inside the top strip but beside the core strip (y from 1000 on): it gives
// no ditch, and the near piece's ditch comes back alone.
TEST(DitchPieces, APieceWithoutADitchIsLeftOut) {
  Owned<CBrepBody> ground(test::GridGround({-2000, 2000, 4000}, {-3000, 3000}));
  Owned<CBrepBody> far(test::GridGround({6000, 12000}, {1000, 3000}));
  ground->MergeBody(far.get());
  const MainRoad d;
  Owned<CBody> ditch(Ditch2(ground.get(), d));
  EXPECT_TRUE(
      test::IsDitchSolid(ditch.get(), (d.TopWidth() + d.BottomWidth()) / 2 * d.depth * 4000, 6));
}

// The pieces' union: a first piece is copied, a null piece changes nothing, and each further
// piece is joined; the pieces stay the caller's.
TEST(DitchPieces, UniteIntoKeepsWhatItHasForANullPiece) {
  CBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> a(test::BoxBody(1000, 1000, 1000));
  Owned<CBrepBody> b(test::BoxBody(1000, 1000, 1000));
  b->Translate({1000, 0, 0});
  CBody* accumulated = nullptr;
  ScopeGuard release([&] { ReleaseObject(accumulated); });
  UniteInto(op, accumulated, nullptr);
  EXPECT_EQ(accumulated, nullptr);
  UniteInto(op, accumulated, a.get());
  ASSERT_NE(accumulated, nullptr);
  ASSERT_NE(accumulated, a.get());
  const CBody* first = accumulated;
  UniteInto(op, accumulated, nullptr);
  EXPECT_EQ(accumulated, first);
  UniteInto(op, accumulated, b.get());
  EXPECT_TRUE(test::IsDitchSolid(accumulated, 2.0e9, 6));
  EXPECT_TRUE(test::IsDitchSolid(a.get(), 1.0e9, 6));
}

// ---------------------------------------------------------------------------------------------
// The core-plane trim

class CorePlaneTrim : public ::testing::Test {
 protected:
  void SetUp() override {
    ground.reset(test::TwoFaceGround());
    ditch.reset(Ditch2(ground.get(), d));
    ASSERT_NE(ditch, nullptr);
  }

  // The core strip of one face on the plane z = 0, its normal up or down.
  static CBrepBody* OneFaceCore(bool normalUp) {
    CBrepBody* core = test::GridGround({0, 10000}, {-400, 400});
    if (!normalUp) {
      CFace* face = core->GetFace(0);
      face->Surface()->Flip();
      face->SetSameDir(false);
    }
    return core;
  }

  MainRoad d;
  Owned<CBrepBody> ground;
  Owned<CBody> ditch;
  CBooleanOperate op{true, true, true, true};
};

// With an upward normal the moved plane lies depth above the ground: the whole ditch is on its
// negative side.
TEST_F(CorePlaneTrim, UpwardNormalKeepsTheWholeDitch) {
  Owned<CBrepBody> clipped(test::GridGround({0, 5000, 10000}, {-1500, 1500}));
  Owned<CBrepBody> core(OneFaceCore(true));
  CBrepBody* trimmed = nullptr;
  ASSERT_TRUE(TrimDitchByCorePlane(op, clipped.get(), core.get(), d.depth, ditch.get(), &trimmed));
  Owned<CBrepBody> owned(trimmed);
  EXPECT_TRUE(test::IsDitchSolid(trimmed, d.PrismVolume(), 6));
}

// With a downward normal the plane moves down: a depth of 600 keeps the ditch above z = -600,
// where the sides have come in by 600 each (they fall 1000 over 1000).
TEST_F(CorePlaneTrim, DownwardNormalCutsAtDepth) {
  Owned<CBrepBody> clipped(test::GridGround({0, 5000, 10000}, {-1500, 1500}));
  Owned<CBrepBody> core(OneFaceCore(false));
  CBrepBody* trimmed = nullptr;
  ASSERT_TRUE(TrimDitchByCorePlane(op, clipped.get(), core.get(), 600, ditch.get(), &trimmed));
  Owned<CBrepBody> owned(trimmed);
  EXPECT_TRUE(test::IsDitchSolid(trimmed, (3000.0 + 1800.0) / 2 * 600 * 10000, 6));
}

TEST_F(CorePlaneTrim, SkippedUnlessOnePlanarCoreFaceAndTwoGroundFaces) {
  Owned<CBrepBody> twoFaces(test::GridGround({0, 5000, 10000}, {-1500, 1500}));
  Owned<CBrepBody> threeFaces(test::GridGround({0, 3000, 6000, 10000}, {-1500, 1500}));
  Owned<CBrepBody> oneFaceCore(OneFaceCore(true));
  Owned<CBrepBody> twoFaceCore(test::GridGround({0, 5000, 10000}, {-400, 400}));
  Owned<CBrepBody> emptyCore(new CBrepBody());
  CBrepBody* untouched = reinterpret_cast<CBrepBody*>(&op);
  CBrepBody* trimmed = untouched;
  EXPECT_FALSE(
      TrimDitchByCorePlane(op, twoFaces.get(), twoFaceCore.get(), d.depth, ditch.get(), &trimmed));
  EXPECT_FALSE(TrimDitchByCorePlane(op, threeFaces.get(), oneFaceCore.get(), d.depth, ditch.get(),
                                    &trimmed));
  EXPECT_FALSE(
      TrimDitchByCorePlane(op, twoFaces.get(), emptyCore.get(), d.depth, ditch.get(), &trimmed));
  EXPECT_FALSE(TrimDitchByCorePlane(op, twoFaces.get(), nullptr, d.depth, ditch.get(), &trimmed));
  EXPECT_FALSE(
      TrimDitchByCorePlane(op, twoFaces.get(), oneFaceCore.get(), d.depth, nullptr, &trimmed));
  EXPECT_EQ(trimmed, untouched);
}

// ---------------------------------------------------------------------------------------------
// The logged Ditch

// What callback 5 received.
struct DitchLogCall {
  CBody* result = nullptr;
  std::string name, signature;
  int code = 0;
  double distEpsilon = 0, parallelEpsilon = 0;
  bool tagSuppressed = true, secondFlag = false;
  CBrepBody* ground = nullptr;
  std::vector<double> values;  // start, end, then the six values
};

std::vector<DitchLogCall> g_logCalls;
int g_setLevelCalls = 0;
long g_logLevel = 0;

void RecordDitch(CBody* result, const char* name, const char* signature, int code, ErrorSystem,
                 CBooleanOperate::FlowControl, double dist, double parallel, bool suppressed,
                 bool second, CBrepBody* ground, const CVec2<double>& start,
                 const CVec2<double>& end, double depth, double coreWidth, double topMargin,
                 double bottomMargin, double reserved, double tolerance) {
  g_logCalls.push_back({result,
                        name,
                        signature,
                        code,
                        dist,
                        parallel,
                        suppressed,
                        second,
                        ground,
                        {start.x, start.y, end.x, end.y, depth, coreWidth, topMargin, bottomMargin,
                         reserved, tolerance}});
}

class LoggedDitch : public ::testing::Test {
 protected:
  void SetUp() override {
    g_logCalls.clear();
    g_setLevelCalls = 0;
    g_logLevel = 0;
    GEN_PARALOG_IN_Quorlin5Func(RecordDitch);
    g_SetLogLevelPtr = [] { ++g_setLevelCalls; };
    g_GetLogLevelPtr = [] { return g_logLevel; };
    ground.reset(test::TwoFaceGround());
  }
  void TearDown() override {
    GEN_PARALOG_IN_Quorlin5Func(nullptr);
    g_SetLogLevelPtr = nullptr;
    g_GetLogLevelPtr = nullptr;
  }

  CBody* Logged(double reserved, double tolerance) {
    const MainRoad d;
    return builder.Ditch(ground.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                         d.bottomMargin, reserved, tolerance);
  }

  GArchiBodyBuilder builder;
  Owned<CBrepBody> ground;
};

TEST_F(LoggedDitch, PassesEveryValueToCallbackFive) {
  builder.SetDistEpsilon(0.25);
  builder.SetParallelEpsilon(0.5);
  Owned<CBody> ditch(Logged(7.0, 0.0001));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), MainRoad().PrismVolume(), 6));
  EXPECT_EQ(g_setLevelCalls, 1);
  ASSERT_EQ(g_logCalls.size(), 1u);
  const DitchLogCall& call = g_logCalls[0];
  EXPECT_EQ(call.result, ditch.get());
  EXPECT_EQ(call.name, "ormo::GArchiBodyBuilder::Ditch");
  EXPECT_EQ(call.signature,
            "class ormo::CBody *__cdecl ormo::GArchiBodyBuilder::Ditch(class ormo::CBrepBody "
            "*,const struct ormo::CVec2<double> &,const struct ormo::CVec2<double> "
            "&,double,double,double,double,double,double)");
  EXPECT_EQ(call.code, 51);
  EXPECT_EQ(call.distEpsilon, 0.25);
  EXPECT_EQ(call.parallelEpsilon, 0.5);
  EXPECT_EQ(call.tagSuppressed, builder.IsTagSuppressed());
  EXPECT_EQ(call.secondFlag, builder.SecondFlag());
  EXPECT_EQ(call.ground, ground.get());
  EXPECT_EQ(call.values, (std::vector<double>{0, 0, 10000, 0, 1000, 800, 1100, 100, 7.0, 0.0001}));
}

// The sixth value, not the fifth, is Ditch2's tolerance: a bad fifth value changes nothing, a
// bad sixth one refuses the ditch.
TEST_F(LoggedDitch, TakesTheSixthValueAsTolerance) {
  Owned<CBody> badReserved(Logged(-1.0, 0.0001));
  EXPECT_TRUE(test::IsDitchSolid(badReserved.get(), MainRoad().PrismVolume(), 6));
  Owned<CBody> badTolerance(Logged(0.0001, -1.0));
  EXPECT_EQ(badTolerance, nullptr);
  ASSERT_EQ(g_logCalls.size(), 2u);
  EXPECT_EQ(g_logCalls[1].result, nullptr);
  EXPECT_EQ(g_logCalls[1].values[9], -1.0);
}

TEST_F(LoggedDitch, SilentUnlessTheLogLevelIsZero) {
  g_logLevel = 1;
  Owned<CBody> quiet(Logged(0.0, 0.0001));
  EXPECT_NE(quiet, nullptr);
  g_GetLogLevelPtr = nullptr;
  Owned<CBody> unhooked(Logged(0.0, 0.0001));
  EXPECT_NE(unhooked, nullptr);
  EXPECT_TRUE(g_logCalls.empty());
  EXPECT_EQ(g_setLevelCalls, 2);
}

}  // namespace
}  // namespace ormo
