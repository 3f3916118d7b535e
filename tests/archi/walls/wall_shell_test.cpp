/*
 * Exercises the WallShell overloads of GArchiBodyBuilder: a chain of curves, one curve between two
 * heights, and one curve with separate heights at its two ends, swept along a direction or leaning
 * by an angle. Bad input comes first, as a table of calls that must return null and leave exactly
 * one error record. The tests after it build real shells and compare their face count and area
 * with values worked out by hand from length times height. A body is handed with its builder to a
 * guard declared after that builder, so the guard goes first when the scope ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/curve_measures.h"
#include "support/owned.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

// Origin (10, 20, 30) with X and Y turned a quarter about Z. Z itself keeps its direction, so a
// height h in the frame lies at world z = 30 + h, while lengths and areas are unchanged by the
// turn.
const CCoord3<double> kFrame(CVec3<double>{10, 20, 30}, CVec3<double>{0, 1, 0},
                             CVec3<double>{-1, 0, 0}, CVec3<double>{0, 0, 1});
// The frame's Z and the world's Z are the same vector here, so a direction given as kZ reads alike
// in both.
const CVec3<double> kZ{0, 0, 1};

double AreaOf(const CBody* body) { return test::BrepOf(body)->SurfaceArea(); }

// Gives an open chain, one line fewer than there are points: four points make three lines, with
// none closing the loop. The caller owns the list.
CCoedgeList* Chain(std::initializer_list<CVec2<double>> points) {
  std::vector<CVec2<double>> p(points);
  return new CCoedgeList(p.data(), static_cast<int>(p.size()));
}

// ---------------------------------------------------------------------------------------------
// Rejections: each case the first failing check of its overload

struct RejectCase {
  const char* name;
  // Makes its own input and lets it go before returning, so only the builder and the returned
  // pointer outlive the call.
  std::function<CBody*(GArchiBodyBuilder&)> call;
  int subCode;          // 0: a message instead
  const char* message;  // null: a sub-code instead
};

class WallShellRejectTest : public ::testing::TestWithParam<RejectCase> {};

// The log is set up before the call so that it catches what the call reports. Requiring exactly
// one record also fails an overload that goes on after its first failed check and reports again.
TEST_P(WallShellRejectTest, ReportsAndGivesNoBody) {
  const RejectCase& c = GetParam();
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  EXPECT_EQ(c.call(builder), nullptr);
  ASSERT_EQ(records.Records().size(), 1u);
  const test::ReleasedError e = records.Last();
  EXPECT_EQ(e.code, 2);
  // Just one of the two is compared: the 0 that stands as sub-code in the message cases is not
  // checked.
  if (c.message)
    EXPECT_EQ(e.message, c.message);
  else
    EXPECT_EQ(e.subCode, c.subCode);
}

// The list is released when this returns, so the callers measure the shell after its input is
// gone.
CBody* ChainShell(GArchiBodyBuilder& b, std::initializer_list<CVec2<double>> points, double h0,
                  double h1, const CVec3<double>& dir) {
  Owned<CCoedgeList> list(Chain(points));
  return b.WallShell(list.get(), h0, h1, dir, kFrame);
}

// The line is 4 long; its wall is st - sb high at the start and et - eb high at the end. Heights
// 0, 0, -1, 2 give -1 and 2, whose signs differ, and 1, 2, 1, 2 give 0 at both ends; the table
// expects both to be refused as zero height.
CBody* LineShell(GArchiBodyBuilder& b, double sb, double eb, double st, double et,
                 const CVec3<double>& dir) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {4, 0}));
  return b.WallShell(line.get(), sb, eb, st, et, dir, kFrame);
}

// The same line as in LineShell, but a number in place of the direction selects the overload that
// leans the face, here by 0.2 radians. The expected area in BevelFaceBetweenTheHeights uses the
// same 0.2, so the two must change together.
CBody* BevelShell(GArchiBodyBuilder& b, double sb, double eb, double st, double et) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {4, 0}));
  return b.WallShell(line.get(), sb, eb, st, et, 0.2, kFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallShellRejectTest,
    ::testing::Values(RejectCase{"ChainNull",
                                 [](GArchiBodyBuilder& b) {
                                   // The cast gives the null a list type, which sends the call to
                                   // the chain overload. The other null cases cast to a curve for
                                   // the same reason.
                                   return b.WallShell(static_cast<const CCoedgeList*>(nullptr), 0,
                                                      3, kZ, kFrame);
                                 },
                                 1, nullptr},
                      RejectCase{"ChainZeroHeight",
                                 [](GArchiBodyBuilder& b) {
                                   // Equal heights away from 0 show that the difference counts,
                                   // not either value.
                                   return ChainShell(b, {{0, 0}, {4, 0}}, 2, 2, kZ);
                                 },
                                 0, kMsgZeroExtrudeHeight},
                      RejectCase{"ChainZeroDirection",
                                 [](GArchiBodyBuilder& b) {
                                   // The heights are good, so the direction is what fails: a
                                   // vector of no length cannot be normalised.
                                   return ChainShell(b, {{0, 0}, {4, 0}}, 0, 3, {0, 0, 0});
                                 },
                                 4, nullptr},
                      RejectCase{"ChainDirectionAcrossZ",
                                 [](GArchiBodyBuilder& b) {
                                   // This direction has a length but no part along Z, so sweeping
                                   // along it would gain no height. It shares sub-code 4 with the
                                   // zero vector.
                                   return ChainShell(b, {{0, 0}, {4, 0}}, 0, 3, {10, 0, 0});
                                 },
                                 4, nullptr},
                      RejectCase{"ChainNotConnected",
                                 [](GArchiBodyBuilder& b) {
                                   Owned<CCoedgeList> list(Chain({{0, 0}, {4, 0}}));
                                   // The chain ends at (4, 0) and the added line starts at (5, 0),
                                   // which leaves a gap of 1.
                                   list->AddCurve(new CLine2d({5, 0}, {5, 3}), false);
                                   return b.WallShell(list.get(), 0, 3, kZ, kFrame);
                                 },
                                 0, kMsgCoedgeListNotConnected},
                      RejectCase{"CurveNull",
                                 [](GArchiBodyBuilder& b) {
                                   return b.WallShell(static_cast<const CCurve2d*>(nullptr), 0, 3,
                                                      kFrame);
                                 },
                                 0, kMsgNullCurve},
                      RejectCase{"CurveZeroHeight",
                                 [](GArchiBodyBuilder& b) {
                                   Owned<CLine2d> line(new CLine2d({0, 0}, {4, 0}));
                                   // The heights differ by 1e-9 and still count as equal, so this
                                   // overload compares within a tolerance, unlike the bevel one in
                                   // the last case.
                                   return b.WallShell(line.get(), 1, 1 + 1e-9, kFrame);
                                 },
                                 0, kMsgZeroExtrudeHeight},
                      RejectCase{"FourHeightsNull",
                                 [](GArchiBodyBuilder& b) {
                                   // The first four numbers are valid heights of 3 at both ends,
                                   // so only the null curve can be the cause.
                                   return b.WallShell(static_cast<const CCurve2d*>(nullptr), 0, 0,
                                                      3, 3, kZ, kFrame);
                                 },
                                 0, kMsgNullCurve},
                      RejectCase{"FourHeightsOppositeSigns",
                                 [](GArchiBodyBuilder& b) { return LineShell(b, 0, 0, -1, 2, kZ); },
                                 0, kMsgZeroExtrudeHeight},
                      RejectCase{"FourHeightsNoneAtEitherEnd",
                                 [](GArchiBodyBuilder& b) { return LineShell(b, 1, 2, 1, 2, kZ); },
                                 0, kMsgZeroExtrudeHeight},
                      RejectCase{"FourHeightsDirectionAcrossZ",
                                 [](GArchiBodyBuilder& b) {
                                   // The same kind of fault as in ChainDirectionAcrossZ, but this
                                   // overload reports it under sub-code 6 instead of 4.
                                   return LineShell(b, 0, 0, 3, 3, {0, 5, 0});
                                 },
                                 6, nullptr},
                      RejectCase{"BevelNull",
                                 [](GArchiBodyBuilder& b) {
                                   return b.WallShell(static_cast<const CCurve2d*>(nullptr), 0, 0,
                                                      3, 3, 0.1, kFrame);
                                 },
                                 0, kMsgNullCurve},
                      RejectCase{"BevelOppositeSigns",
                                 [](GArchiBodyBuilder& b) { return BevelShell(b, 0, 0, 2, -1); }, 0,
                                 kMsgZeroExtrudeHeight},
                      // Within the tolerance of 0 but negative: the raw differences are compared.
                      RejectCase{"BevelNearlyZeroButNegative",
                                 [](GArchiBodyBuilder& b) { return BevelShell(b, 0, 0, -1e-9, 2); },
                                 0, kMsgZeroExtrudeHeight}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Shells

TEST(WallShell, ChainGivesOneFacePerCurve) {
  GArchiBodyBuilder builder;
  CBody* body = ChainShell(builder, {{0, 0}, {4, 0}, {4, 3}, {1, 7}}, 0.5, 3, kZ);
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsExpectedShell(body, 3));
  // The last line runs by (-3, 4) and is 5 long, so the area is 12 * 2.5 = 30.
  EXPECT_NEAR_REL(AreaOf(body), (4 + 3 + 5) * 2.5, 1e-9);
}

// A direction of length 2 along Z is normalised; a backward sweep has the same area.
TEST(WallShell, ChainDirectionIsNormalisedAndMaySweepBackwards) {
  GArchiBodyBuilder builder;
  CBody* body = ChainShell(builder, {{0, 0}, {4, 0}}, 3, 0.5, {0, 0, 2});
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsExpectedShell(body, 1));
  // Taken at its full length of 2, the direction would double the sweep and give 20 instead of 10.
  EXPECT_NEAR_REL(AreaOf(body), 4 * 2.5, 1e-9);
  const CBox3<double> box = body->Box();
  // The box is in world coordinates: the frame's 30 plus the heights 0.5 and 3. The lower height
  // is the minimum although the sweep starts at the upper one.
  EXPECT_NEAR(box.min.z, 30.5, 1e-9);
  EXPECT_NEAR(box.max.z, 33, 1e-9);
}

struct CurveCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  double h0, h1;
  // The curve's length times the distance between h0 and h1, positive whichever is larger.
  double area;
};

class WallShellCurveTest : public ::testing::TestWithParam<CurveCase> {};

// Runs upward and downward sweeps through the same checks, as the order of the two heights must
// change neither the face count nor the area.
TEST_P(WallShellCurveTest, OneFaceOfLengthTimesHeight) {
  const CurveCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  CBody* body = builder.WallShell(curve.get(), c.h0, c.h1, kFrame);
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsExpectedShell(body, 1));
  EXPECT_NEAR_REL(AreaOf(body), c.area, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallShellCurveTest,
    ::testing::Values(CurveCase{"Line",
                                [] {
                                  // The line runs by (3, 4), so it is 5 long.
                                  return new CLine2d({1, 1}, {4, 5});
                                },
                                0.5, 3.5, 5 * 3},
                      CurveCase{"LineDownward",
                                [] {
                                  return new CLine2d({1, 1}, {4, 5});
                                },
                                3.5, 0.5, 5 * 3},
                      CurveCase{"Arc",
                                [] {
                                  // Radius 2 over 1.5 radians gives a length of 3, and the height
                                  // of 2 makes the area 6.
                                  return new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, 1.5, 1);
                                },
                                0, 2, 2 * 1.5 * 2},
                      CurveCase{"FullCircle",
                                [] {
                                  // Equal start and end angles mean the whole circle, not an empty
                                  // arc. It runs clockwise and is swept downward, and is still a
                                  // single face.
                                  return new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, 0.0, -1);
                                },
                                1, 0, 2 * kPi * 2 * 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A wall shell along a free-form C1 cubic (chord-length parameters, tangents from the chords):
// its one face lies on the curve, so its area is the curve's length times the height, the length
// taken by a far finer rule than the kernel's.
TEST(WallShell, FreeFormFaceIsLengthTimesHeight) {
  const CVec2<double> points[5] = {{0, 0}, {2500, 1500}, {5000, 0}, {7500, -1000}, {10000, 500}};
  const CVec2<double> tangents[5] = {};
  double params[5] = {0};
  // Each parameter is the sum of the chords so far, starting at 0: the first two chords are both
  // about 2915.5, giving 2915.5 and then 5831. Neighbouring points must differ, or two parameters
  // would coincide.
  for (int i = 1; i < 5; ++i) params[i] = params[i - 1] + (points[i] - points[i - 1]).Length();
  Owned<CCurve2d> curve(new CNurbsCurve2d(5, points, tangents, params));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallShell(curve.get(), 0, 3000, kFrame);
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsExpectedShell(body, 1));
  const double area = test::CurveLength(*curve) * 3000;
  // The area is taken by two routes, BodyArea and the body's own SurfaceArea, and each is held to
  // 1e-10, much tighter than the 1e-7 of the curve tables.
  EXPECT_NEAR_REL(BodyArea(*body), area, 1e-10);
  EXPECT_NEAR_REL(AreaOf(body), area, 1e-10);
}

struct FourHeightCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  double sb, eb, st, et;
  CVec3<double> dir;
  // The length times the mean of the two end heights, which holds because the height changes
  // evenly along the curve.
  double area;
};

class WallShellFourHeightTest : public ::testing::TestWithParam<FourHeightCase> {};

// Covers the accepted side of the sign rule: the end heights may both be positive, both be
// negative, or be zero at one end.
TEST_P(WallShellFourHeightTest, OneFaceBetweenTheHeights) {
  const FourHeightCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  CBody* body = builder.WallShell(curve.get(), c.sb, c.eb, c.st, c.et, c.dir, kFrame);
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsExpectedShell(body, 1));
  EXPECT_NEAR_REL(AreaOf(body), c.area, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallShellFourHeightTest,
    ::testing::Values(FourHeightCase{"LineTrapezoid",
                                     [] {
                                       // The height is 3 - 0 = 3 at the start and 2 - 1 = 1 at the
                                       // end, so the area is 8.
                                       return new CLine2d({0, 0}, {4, 0});
                                     },
                                     0, 1, 3, 2, kZ, 4 * (3 + 1) / 2.0},
                      // Zero height at the start is accepted: a triangle.
                      FourHeightCase{"LineTriangle",
                                     [] {
                                       return new CLine2d({0, 0}, {4, 0});
                                     },
                                     1, 0, 1, 2, kZ, 4 * 2 / 2.0},
                      // Tops below the bottoms: the roles swap and the face runs the other way.
                      FourHeightCase{"LineBothNegative",
                                     [] {
                                       // The heights are 1 - 3 = -2 and 0 - 3 = -3. They agree in
                                       // sign, so the shell is built, with area 10.
                                       return new CLine2d({0, 0}, {4, 0});
                                     },
                                     3, 3, 1, 0, kZ, 4 * (2 + 3) / 2.0},
                      FourHeightCase{"ArcTrapezoid",
                                     [] {
                                       return new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, 1.5, 1);
                                     },
                                     0, 0, 1, 3, kZ, 2 * 1.5 * (1 + 3) / 2.0},
                      // A direction below the frame's plane: the heights are measured against it.
                      FourHeightCase{"ArcDownward",
                                     [] {
                                       return new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, 1.5, 1);
                                     },
                                     0,
                                     0,
                                     2,
                                     2,
                                     {0, 0, -1},
                                     2 * 1.5 * 2},
                      FourHeightCase{"ClosedLevelRing",
                                     [] {
                                       // Start and end are the same point of the ring, so the
                                       // heights there must agree for the face to close on itself.
                                       return new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, 0.0, 1);
                                     },
                                     1, 1, 3, 3, kZ, 2 * kPi * 2 * 2}),
    [](const auto& info) { return std::string(info.param.name); });

// On a bevel over a line leaning by a, a height h spans h / cos(a) of the face.
TEST(WallShell, BevelFaceBetweenTheHeights) {
  GArchiBodyBuilder builder;
  for (double sign : {1.0, -1.0}) {
    // With sign 1 the tops are 3 and 2.5, with sign -1 they are -3 and -1.5. Less the bottoms 0
    // and 0.5, the heights are 3 and 2 or -3 and -2, so both passes expect the same area, 10 /
    // cos(0.2), about 10.2.
    CBody* body = BevelShell(builder, 0, 0.5, sign * 3, 0.5 + sign * 2);
    test::TaggedBody releaseBody{builder, body};
    EXPECT_TRUE(test::IsExpectedShell(body, 1));
    EXPECT_NEAR_REL(AreaOf(body), 4 * (3 + 2) / 2.0 / std::cos(0.2), 1e-7);
  }
}

// The builder's extrusion slot is given back after each extrusion.
TEST(WallShell, ExtrusionSlotIsRestored) {
  GArchiBodyBuilder builder;
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{0, 0}, 2.0, 0.0, 1.5, 1));
  CBody* body = builder.WallShell(arc.get(), 0, 3, kFrame);
  test::TaggedBody releaseBody{builder, body};
  // Stops here if nothing was built, since an empty slot would then say nothing about its being
  // restored.
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(builder.Helper(), nullptr);
}

}  // namespace
}  // namespace ormo
