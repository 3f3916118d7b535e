#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "archi/archi_test_access.h"
#include "archi/wall_checks.h"
#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

constexpr double kPi = 3.14159265358979323846;

// A gentle S-curve through five points, free-form (type 3).
CCurve2d* SCurve() {
  const CVec2<double> points[5] = {{0, 0}, {4, 1}, {8, 0}, {12, -1}, {16, 0}};
  const CVec2<double> tangents[5] = {{1, 0.3}, {1, 0}, {1, -0.3}, {1, 0}, {1, 0.3}};
  const double params[5] = {0, 4, 8, 12, 16};
  return new CNurbsCurve2d(5, points, tangents, params);
}

// Half an ellipse, counter-clockwise (type 4).
CCurve2d* HalfEllipse(int sense) {
  return new CEllipse2d(CVec2<double>{2, 3}, CVec2<double>{1, 0}, 8.0, 5.0, 0.0, sense * kPi,
                        sense);
}

// A closed free-form curve: a full ellipse (type 4).
CCurve2d* FullEllipse() {
  return new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 8.0, 5.0, 0.0, 2 * kPi, 1);
}

// The signed turning of a curve's tangent from its start to its end, sampled.
double Turning(const CCurve2d* curve) {
  const int n = 2000;
  double total = 0;
  CVec2<double> previous = curve->StartVt();
  for (int i = 1; i <= n; ++i) {
    const double t = curve->StartT() + (curve->EndT() - curve->StartT()) * i / n;
    CVec2<double> d = curve->GetFirstDer(t);
    total += std::atan2(previous.x * d.y - previous.y * d.x, previous * d);
    previous = d;
  }
  return total;
}

// A zero-lean wall of level bottom and top: H [L (a - b) - dTheta (a^2 - b^2) / 2] for faces at
// the offsets a (left) and b (right).
double LevelVolume(const CCurve2d* curve, double a, double b, double height) {
  return height * (curve->Length() * (a - b) - Turning(curve) * (a * a - b * b) / 2);
}

// The one record a failed build left: code 3 with the message of an impossible sweep.
::testing::AssertionResult ReportsNoSweep(const test::ErrorLog& records) {
  if (records.Records().size() != 1)
    return ::testing::AssertionFailure() << records.Records().size() << " records";
  const test::ReleasedError e = records.Last();
  if (e.code != 3 || e.message != kMsgNoSelfIntersectFreeSweep)
    return ::testing::AssertionFailure() << "code " << e.code << ", another message";
  return ::testing::AssertionSuccess();
}

struct CurvedCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  double leftOffset, thickness, lean, startBottom, startTop, endBottom, endTop;
  int faces, edges;
  std::vector<int> tags;
  bool level;  // the volume has the closed form above
};

class CurvedWallTest : public ::testing::TestWithParam<CurvedCase> {};

TEST_P(CurvedWallTest, BodyCountsAndTags) {
  const CurvedCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(curve.get(), c.leftOffset, c.thickness, c.lean, c.startBottom,
                                 c.startTop, c.endBottom, c.endTop);
  ASSERT_NE(body, nullptr);
  test::SolidShape expected{c.faces, c.edges};
  if (c.level) {
    // The refits of the offset curves stand within their chord tolerance of the true sides.
    expected.volume = LevelVolume(curve.get(), c.leftOffset, c.leftOffset - c.thickness,
                                  c.startTop - c.startBottom);
    expected.volumeTolerance = 2e-3;
  } else {
    // Open CASCADE's integration of the same faces, an independent measure; our own
    // quadrature stands within about 1.3e-5 of it on these faces of many knot spans.
    expected.volume = BodyVolumeThroughOcct(*body);
    expected.volumeTolerance = 1e-4;
  }
  EXPECT_TRUE(test::IsSolid(body, expected));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
  test::ReleaseBody(builder, body);
}

const std::vector<int> kSixTags = {0x44, 0x14, 0x84, 0x24, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    Walls, CurvedWallTest,
    ::testing::Values(
        CurvedCase{"FreeFormLevel", SCurve, 0.1, 0.3, 0, 0, 3, 0, 3, 6, 12, kSixTags, true},
        CurvedCase{"EllipseLevel", [] { return HalfEllipse(1); }, 0.2, 0.3, 0, 0, 3, 0, 3, 6, 12,
                   kSixTags, true},
        CurvedCase{"EllipseClockwiseLevel", [] { return HalfEllipse(-1); }, 0.2, 0.3, 0, 0, 3, 0, 3,
                   6, 12, kSixTags, true},
        CurvedCase{"FreeFormLeaningSloped", SCurve, 0.1, 0.3, 0.1, 0, 3, 0.5, 2.5, 6, 12, kSixTags,
                   false},
        CurvedCase{"EllipseFallingTop", [] { return HalfEllipse(1); }, 0.1, 0.3, -0.05, 0, 3, 0, 2,
                   6, 12, kSixTags, false},
        // Zero height at one end: no face there; each side face's collapsed ruling is
        // a zero-length edge after the nine of the layout.
        CurvedCase{"ZeroHeightStart",
                   SCurve,
                   0.1,
                   0.3,
                   0,
                   0,
                   0,
                   0,
                   2,
                   5,
                   11,
                   {0x44, 0x84, 0x24, 1, 2},
                   false},
        CurvedCase{"ZeroHeightEnd",
                   [] { return HalfEllipse(1); },
                   0.1,
                   0.3,
                   0.05,
                   0,
                   2,
                   0.5,
                   0.5,
                   5,
                   11,
                   {0x44, 0x14, 0x84, 1, 2},
                   false},
        // A closed curve of level bottom and top: four faces joined by seams.
        CurvedCase{
            "ClosedRing", FullEllipse, 0.1, 0.3, 0, 0, 3, 0, 3, 4, 8, {0x44, 0x84, 1, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Placed by a frame far from the origin and turned, the curved wall keeps its local volume.
TEST(CurvedWall, FarFromTheOriginInAFrame) {
  Owned<CCurve2d> curve(HalfEllipse(1));
  GArchiBodyBuilder builder;
  CBody* local = builder.WallBody(curve.get(), 0.2, 0.3, 0, 0, 3, 0, 3);
  ASSERT_NE(local, nullptr);
  const double volume = test::BrepOf(local)->Volume();
  EXPECT_NEAR(volume, LevelVolume(curve.get(), 0.2, -0.1, 3), 2e-3 * volume);
  test::ReleaseBody(builder, local);
  const CCoord3<double> frame(CVec3<double>{2.5e6, -1.2e6, 4000}, CVec3<double>{0.6, 0.8, 0},
                              CVec3<double>{-0.8, 0.6, 0}, CVec3<double>{0, 0, 1});
  CBody* placed = builder.WallBody(frame, curve.get(), 0.2, 0.3, 0, 0, 3, 0, 3);
  ASSERT_NE(placed, nullptr);
  EXPECT_NEAR(test::BrepOf(placed)->Volume(), volume, 1e-9 * volume);
  // Open CASCADE integrates from the world origin: at millions of millimetres it reads these
  // fitted faces to about 1e-5.
  EXPECT_TRUE(test::IsSolid(placed, {6, 12, volume, 1e-4}));
  EXPECT_TRUE(test::HasTags(builder, placed, kSixTags));
  test::ReleaseBody(builder, placed);
}

// A closed curve whose top slopes is no ring: the six faces of an open wall, its start and end
// faces meeting at the curve's common start and end point. The top falls linearly round a
// curve whose curvature is symmetric about its middle, so the mean height gives the volume.
TEST(CurvedWall, ClosedCurveWithASlopingTopHasBothEnds) {
  Owned<CCurve2d> curve(FullEllipse());
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(curve.get(), 0.1, 0.3, 0, 0, 3, 0, 2);
  ASSERT_NE(body, nullptr);
  const double volume = LevelVolume(curve.get(), 0.1, -0.2, 2.5);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 2e-3}));
  EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
  test::ReleaseBody(builder, body);
}

// A free-form curve that runs straight along x: every refit is straight and every face plane,
// so the wall is a sheared prism of volume L d2 (h_start + h_end) / 2 whatever it leans, and
// its faces lie where the lean rule puts them (shifts measured from the lower bottom).
struct StraightCase {
  const char* name;
  double lean, startBottom, startTop, endBottom, endTop;
  int faces, edges;
  std::vector<int> tags;
};

class StraightFreeFormWallTest : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightFreeFormWallTest, ShearedPrism) {
  const StraightCase& c = GetParam();
  const CVec2<double> points[3] = {{0, 0}, {4, 0}, {10, 0}};
  const CVec2<double> tangents[3] = {{1, 0}, {1, 0}, {1, 0}};
  const double params[3] = {0, 4, 10};
  Owned<CCurve2d> line(new CNurbsCurve2d(3, points, tangents, params));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(line.get(), 0.1, 0.3, c.lean, c.startBottom, c.startTop,
                                 c.endBottom, c.endTop);
  ASSERT_NE(body, nullptr);
  const double k = 1 / std::cos(c.lean);
  const double height = (c.startTop - c.startBottom + c.endTop - c.endBottom) / 2;
  EXPECT_TRUE(test::IsSolid(body, {c.faces, c.edges, 10 * 0.3 * k * height, 1e-9}));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
  // The left face lies 0.1 k to the left at the lower bottom and moves left by tan(lean) per
  // unit of height above it.
  const double h0 = std::min(c.startBottom, c.endBottom);
  const double t = std::tan(c.lean);
  const double top = std::max(c.startTop, c.endTop);
  const CBox3<double> box = test::BrepOf(body)->Box();
  EXPECT_NEAR(box.max.y, 0.1 * k + std::max(0.0, t * (top - h0)), 1e-6);
  EXPECT_NEAR(box.min.y, (0.1 - 0.3) * k + std::min(0.0, t * (top - h0)), 1e-6);
  test::ReleaseBody(builder, body);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, StraightFreeFormWallTest,
    ::testing::Values(
        StraightCase{"LeaningSloped", 0.2, 0, 3, 0.5, 2.5, 6, 12, kSixTags},
        // No curvature on a straight stretch: a steep lean passes every sample's test.
        StraightCase{"SteepLean", 0.6, 0, 3, 0, 3, 6, 12, kSixTags},
        StraightCase{"ZeroHeightStart", 0.2, 0, 0, 0.5, 2.5, 5, 11, {0x44, 0x84, 0x24, 1, 2}},
        // The bottom falls, so the shifts are measured from the end bottom.
        StraightCase{
            "ZeroHeightEndFallingBottom", 0.2, 1, 3, 0.2, 0.2, 5, 11, {0x44, 0x14, 0x84, 1, 2}},
        StraightCase{"FallingBottomLeaningRight", -0.15, 1.5, 3, 0, 2, 6, 12, kSixTags}),
    [](const auto& info) { return std::string(info.param.name); });

// An elliptical arc turning clockwise bends to the right: a lean to the left leans away from
// its centres of curvature and is not tested against them.
TEST(CurvedWall, ClockwiseEllipseLeaningLeftIsNotTested) {
  Owned<CCurve2d> curve(
      new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 8.0, 2.0, 0.0, -kPi, -1));
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  const double lean = 0.6;
  CBody* body = builder.WallBody(curve.get(), 0.1, 0.2, lean, 0, 3, 0, 3);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(records.Records().empty());
  // Each level slice is the band between the sides' offsets there, linear in the height: the
  // level formula with the offsets at mid-height.
  const double k = 1 / std::cos(lean);
  const double left = 0.1 * k + std::tan(lean) * 1.5;
  const double volume = LevelVolume(curve.get(), left, left - 0.2 * k, 3);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 2e-3}));
  test::ReleaseBody(builder, body);
  // Leaning right, into the bends, it is tested and fails at the tight ends.
  EXPECT_EQ(builder.WallBody(curve.get(), 0.1, 0.2, -0.6, 0, 3, 0, 3), nullptr);
  ASSERT_FALSE(records.Records().empty());
  EXPECT_EQ(records.Last().code, 3);
}

// Not in the original checks: a right side to the left of the left side would turn every face
// into the wall.
TEST(CurvedWall, NegativeThicknessGivesNoBody) {
  Owned<CCurve2d> curve(HalfEllipse(1));
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.WallBody(curve.get(), 0.1, -0.3, 0, 0, 3, 0, 3), nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
}

// A zero-height start on a wall of changing height: the side faces are triangles whose bottom
// edges are the wall's bottom edges, so the volume is that of the wall under its linear top.
TEST(CurvedWall, ZeroHeightStartKeepsTheSidesOnTheirEdges) {
  Owned<CCurve2d> curve(HalfEllipse(1));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(curve.get(), 0.15, 0.3, 0, 0, 0, 0, 2);
  ASSERT_NE(body, nullptr);
  test::BrepOf brep(body);
  // Against a wall of the full height: the top rises linearly along the control polygon's
  // length, so the mean height lies near half the end height. (Side faces whose bottom edge
  // ran across the face would lose about an eighth of the volume.)
  const double full = LevelVolume(curve.get(), 0.15, -0.15, 2);
  EXPECT_NEAR(brep->Volume() / full, 0.5, 0.05);
  test::ReleaseBody(builder, body);
}

TEST(CurvedWall, ImpossibleOffsetIsReported) {
  // Offsetting a half ellipse of semi-axes 8 and 2 inward by 3 passes its tightest centre of
  // curvature (radius 0.5 at the ends of the long axis).
  Owned<CCurve2d> curve(
      new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 8.0, 2.0, 0.0, kPi, 1));
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  EXPECT_EQ(builder.WallBody(curve.get(), 3.0, 0.2, 0, 0, 3, 0, 3), nullptr);
  EXPECT_TRUE(ReportsNoSweep(records));
}

// Leaning into a tight bend: the top's shift passes the centre of curvature.
TEST(CurvedWall, LeanPastTheCentreOfCurvatureIsReported) {
  Owned<CCurve2d> curve(
      new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 8.0, 2.0, 0.0, kPi, 1));
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  EXPECT_EQ(builder.WallBody(curve.get(), 0.1, 0.2, 0.6, 0, 3, 0, 3), nullptr);
  EXPECT_TRUE(ReportsNoSweep(records));
  // The same lean away from the bend's centre is not tested against the curvature.
  records.Clear();
  CBody* away = builder.WallBody(curve.get(), 0.1, 0.2, -0.6, 0, 3, 0, 3);
  EXPECT_NE(away, nullptr);
  test::ReleaseBody(builder, away);
}

// A free-form curve is tested against its curvature by the sign of its turning along the left
// normal: the exact NURBS form of a counter-clockwise arc of radius 1 turns left, so a lean to
// the left (into the bend) whose top shift of 3 tan(0.6) passes the centre fails, and a lean to
// the right is not tested. Each level slice of the leaning wall is the band between the sides'
// offsets a(z), b(z) at its height: L (a - b) - theta (a^2 - b^2) / 2, linear in z.
TEST(CurvedWall, FreeFormLeaningIntoATightBendIsReported) {
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{3, -2}, 1.0, 0.0, 2.0, 1));
  Owned<CCurve2d> curve(arc->NurbsCurve());
  ASSERT_EQ(curve->Type(), kCurve2dNurbs);
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  EXPECT_EQ(builder.WallBody(curve.get(), 0.1, 0.2, 0.6, 0, 3, 0, 3), nullptr);
  EXPECT_TRUE(ReportsNoSweep(records));
  EXPECT_TRUE(builder.FaceTags().empty());
  records.Clear();
  const double lean = -0.6;
  CBody* body = builder.WallBody(curve.get(), 0.1, 0.2, lean, 0, 3, 0, 3);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(records.Records().empty());
  const double k = 1 / std::cos(lean);
  const double t = std::tan(lean);
  auto slice = [&](double z) {
    const double a = 0.1 * k + t * z;
    const double b = (0.1 - 0.2) * k + t * z;
    return 2.0 * (a - b) - 2.0 * (a * a - b * b) / 2;
  };
  const double volume = 3 * (slice(0) + slice(3)) / 2;
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 2e-3}));
  EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
  test::ReleaseBody(builder, body);
}

// The refit needs an offset curve and a base curve of the two kinds it can test.
TEST(CurvedWall, VariableOffsetNeedsACurveOfAKnownKind) {
  GArchiBodyBuilder builder;
  Owned<CCurve2d> curve(SCurve());
  EXPECT_EQ(GArchiBodyBuilderTestAccess::MakeVariableOffsetPlanarCurve(builder, curve.get(),
                                                                       nullptr, 0, 3, 0.1, 0),
            nullptr);
  Owned<CCurve2d> line(new CLine2d({0, 0}, {16, 0}));
  EXPECT_EQ(GArchiBodyBuilderTestAccess::MakeVariableOffsetPlanarCurve(builder, line.get(),
                                                                       curve.get(), 0, 3, 0.1, 0),
            nullptr);
  // With zero lean the refit runs through the offset curve itself, from its start to its end.
  Owned<CNurbsCurve2d> refit(GArchiBodyBuilderTestAccess::MakeVariableOffsetPlanarCurve(
      builder, curve.get(), curve.get(), 0, 3, 0, 0));
  ASSERT_NE(refit, nullptr);
  EXPECT_NEAR((refit->StartPoint() - curve->StartPoint()).Length(), 0, 1e-12);
  EXPECT_NEAR((refit->EndPoint() - curve->EndPoint()).Length(), 0, 1e-12);
  const double tm = (curve->StartT() + curve->EndT()) / 2;
  EXPECT_NEAR((refit->GetPoint(tm) - curve->GetPoint(tm)).Length(), 0, 16e-3);
  // A lean shifts every point left of the tangent by tan(lean) times its height above the
  // reference: at the start 1 above it, at the end 4.
  const double lean = 0.1;
  Owned<CNurbsCurve2d> shifted(GArchiBodyBuilderTestAccess::MakeVariableOffsetPlanarCurve(
      builder, curve.get(), curve.get(), 1, 4, lean, 0));
  ASSERT_NE(shifted, nullptr);
  auto left = [](CVec2<double> d) {
    d = d * (1 / d.Length());
    return CVec2<double>{-d.y, d.x};
  };
  EXPECT_NEAR((shifted->StartPoint() -
               (curve->StartPoint() + left(curve->StartVt()) * (1 * std::tan(lean))))
                  .Length(),
              0, 1e-12);
  EXPECT_NEAR(
      (shifted->EndPoint() - (curve->EndPoint() + left(curve->EndVt()) * (4 * std::tan(lean))))
          .Length(),
      0, 1e-12);
}

// Heights exactly the tolerance apart pass the entry checks but count as zero in the build.
TEST(CurvedWall, ZeroHeightAtBothEndsIsReported) {
  Owned<CCurve2d> curve(SCurve());
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  const double eps = g_DistEpsilon;
  EXPECT_EQ(builder.WallBody(curve.get(), 0.1, 0.3, 0, 0, eps, 0, eps), nullptr);
  ASSERT_EQ(records.Records().size(), 1u);
  EXPECT_EQ(records.Last().code, 2);
  EXPECT_EQ(records.Last().message, kMsgZeroExtrudeHeight);
}

// ---------------------------------------------------------------------------------------------
// Lifting and ruling

TEST(CurvedWall, LiftRisesAlongTheControlPolygon) {
  GArchiBodyBuilder builder;
  Owned<CNurbsCurve2d> flat(
      new CNurbsCurve2d(2, {{0, 0, 1}, {3, 4, 1}, {3, 8, 1}, {6, 12, 1}}, {0, 0, 0, 1, 2, 2, 2}));
  Owned<CNurbsCurve3d> lifted(
      GArchiBodyBuilderTestAccess::LiftPlanarCurveByHeight(builder, flat.get(), 1, 3));
  ASSERT_NE(lifted, nullptr);
  ASSERT_EQ(lifted->CtrlPtCount(), 4);
  // Plan distances 5, 4, 5 of 14 in all.
  const double z[4] = {1, 1 + 2 * 5 / 14.0, 1 + 2 * 9 / 14.0, 3};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(lifted->GetCtrlPt(i).z, z[i], 1e-12) << i;
  EXPECT_EQ(lifted->Knots(), flat->Knots());
  // Control points that coincide in plan give no curve.
  Owned<CNurbsCurve2d> point(new CNurbsCurve2d(1, {{2, 2, 1}, {2, 2, 1}}, {0, 0, 1, 1}));
  EXPECT_EQ(GArchiBodyBuilderTestAccess::LiftPlanarCurveByHeight(builder, point.get(), 0, 1),
            nullptr);
  EXPECT_EQ(GArchiBodyBuilderTestAccess::LiftPlanarCurveByHeight(builder, nullptr, 0, 1), nullptr);
}

TEST(CurvedWall, RuledSurfaceBetweenCompatibleCurves) {
  GArchiBodyBuilder builder;
  Owned<CNurbsCurve3d> a(new CNurbsCurve3d(1, {{0, 0, 0, 1}, {4, 0, 0, 1}}, {0, 0, 1, 1}));
  Owned<CNurbsCurve3d> b(new CNurbsCurve3d(1, {{0, 0, 3, 1}, {4, 0, 5, 1}}, {0, 0, 1, 1}));
  Owned<CNurbsSurface> ruled(
      GArchiBodyBuilderTestAccess::CreateRuledSurface(builder, a.get(), b.get()));
  ASSERT_NE(ruled, nullptr);
  // V runs over the mean distance of the control rows, (3 + 5) / 2.
  EXPECT_NEAR(ruled->StartV(), 0, 0);
  EXPECT_NEAR(ruled->EndV(), 4, 1e-12);
  EXPECT_NEAR((ruled->GetPoint(1, 4) - CVec3<double>{4, 0, 5}).Length(), 0, 1e-12);
  EXPECT_NEAR((ruled->GetPoint(0.5, 2) - CVec3<double>{2, 0, 2}).Length(), 0, 1e-12);
  Owned<CNurbsCurve3d> three(
      new CNurbsCurve3d(1, {{0, 0, 0, 1}, {2, 0, 0, 1}, {4, 0, 0, 1}}, {0, 0, 0.5, 1, 1}));
  EXPECT_EQ(GArchiBodyBuilderTestAccess::CreateRuledSurface(builder, a.get(), three.get()),
            nullptr);
}

}  // namespace
}  // namespace ormo
