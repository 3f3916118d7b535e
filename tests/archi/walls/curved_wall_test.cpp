#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "archi/archi_test_access.h"
#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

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

// A wall of changing height or lean, by slices across its base curve. Each of its four edges
// (the bottom and the top of either side) stands off the curve along the curve's left normal by
// its side's offset w0 (leftOffset k or (leftOffset - thickness) k, k = 1 / cos(lean)) plus the
// lean's shift tan(lean) (h - ref), h its height laid out linearly in the curve's parameter and
// ref the lower bottom; and it rises linearly along its own length, whose element is
// ds (1 - kappa w) for the curve's arc length s and curvature kappa. The section at a station
// is the quadrilateral of the four edge points in the plane across the curve (offset w, height
// z), and the slice of width ds there holds (A - kappa M) ds, A its area and M its first moment
// in w (Pappus). Trapezoidal rule over n stations evenly spaced in the parameter.
double SliceVolume(const CCurve2d* curve, double leftOffset, double thickness, double lean,
                   double startBottom, double startTop, double endBottom, double endTop) {
  const int n = 20000;
  const double k = 1 / std::cos(lean), tau = std::tan(lean);
  const double ref = std::min(startBottom, endBottom);
  const double t0 = curve->StartT(), t1 = curve->EndT(), dt = (t1 - t0) / n;
  // The edges in the section's order: left bottom, left top, right top, right bottom.
  const double w0[4] = {leftOffset * k, leftOffset * k, (leftOffset - thickness) * k,
                        (leftOffset - thickness) * k};
  const double h0[4] = {startBottom, startTop, startTop, startBottom};
  const double h1[4] = {endBottom, endTop, endTop, endBottom};
  std::vector<double> speed(n + 1), kappa(n + 1);
  for (int i = 0; i <= n; ++i) {
    const CVec2<double> d1 = curve->GetFirstDer(t0 + i * dt), d2 = curve->GetSecondDer(t0 + i * dt);
    speed[i] = d1.Length();
    kappa[i] = (d1.x * d2.y - d1.y * d2.x) / (speed[i] * speed[i] * speed[i]);
  }
  // Each edge's offset and the length along it, station by station.
  std::vector<double> w[4], along[4];
  for (int e = 0; e < 4; ++e) {
    w[e].resize(n + 1);
    along[e].assign(n + 1, 0.0);
    for (int i = 0; i <= n; ++i) w[e][i] = w0[e] + tau * (h0[e] + (h1[e] - h0[e]) * i / n - ref);
    const double slope = tau * (h1[e] - h0[e]) / (t1 - t0);  // dw / dt
    for (int i = 1; i <= n; ++i) {
      auto element = [&](int j) { return std::hypot(speed[j] * (1 - kappa[j] * w[e][j]), slope); };
      along[e][i] = along[e][i - 1] + (element(i - 1) + element(i)) / 2 * dt;
    }
  }
  double volume = 0;
  for (int i = 0; i <= n; ++i) {
    double x[4], z[4];
    for (int e = 0; e < 4; ++e) {
      x[e] = w[e][i];
      z[e] = h0[e] + (h1[e] - h0[e]) * along[e][i] / along[e][n];
    }
    double area = 0, moment = 0;
    for (int e = 0; e < 4; ++e) {
      const int f = (e + 1) % 4;
      const double cross = x[e] * z[f] - x[f] * z[e];
      area += cross / 2;
      moment += (x[e] + x[f]) * cross / 6;
    }
    // Left bottom, left top, right top, right bottom run counter-clockwise in (w, z): the left
    // side has the larger offset.
    volume += (i == 0 || i == n ? 0.5 : 1.0) * speed[i] * (area - kappa[i] * moment) * dt;
  }
  return volume;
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

// The fitted faces stand off the true sides by the refits of the offset curves: those of the
// S-curve's within 1.4e-4 of the volume, those of the ellipse's within 5e-6.
constexpr double kFreeFormFit = 3e-4;
constexpr double kEllipseFit = 2e-5;
constexpr double kTightEllipseFit = 3e-5;  // TightHalfEllipse

struct CurvedCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  double leftOffset, thickness, lean, startBottom, startTop, endBottom, endTop;
  int faces, edges;
  std::vector<int> tags;
  bool level;              // level bottom and top: the closed form LevelVolume
  double volumeTolerance;  // relative, the refits' (kFreeFormFit, kEllipseFit)
};

void PrintTo(const CurvedCase& c, std::ostream* os) { *os << c.name; }

class CurvedWallTest : public ::testing::TestWithParam<CurvedCase> {};

TEST_P(CurvedWallTest, BodyCountsAndTags) {
  const CurvedCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(curve.get(), c.leftOffset, c.thickness, c.lean, c.startBottom,
                                 c.startTop, c.endBottom, c.endTop);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const double volume = c.level ? LevelVolume(curve.get(), c.leftOffset, c.leftOffset - c.thickness,
                                              c.startTop - c.startBottom)
                                : SliceVolume(curve.get(), c.leftOffset, c.thickness, c.lean,
                                              c.startBottom, c.startTop, c.endBottom, c.endTop);
  EXPECT_TRUE(test::IsSolid(body, {c.faces, c.edges, volume, c.volumeTolerance}));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
}

const std::vector<int> kSixTags = {0x44, 0x14, 0x84, 0x24, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    Walls, CurvedWallTest,
    ::testing::Values(CurvedCase{"FreeFormLevel", SCurve, 0.1, 0.3, 0, 0, 3, 0, 3, 6, 12, kSixTags,
                                 true, kFreeFormFit},
                      CurvedCase{"EllipseLevel", [] { return HalfEllipse(1); }, 0.2, 0.3, 0, 0, 3,
                                 0, 3, 6, 12, kSixTags, true, kEllipseFit},
                      CurvedCase{"EllipseClockwiseLevel", [] { return HalfEllipse(-1); }, 0.2, 0.3,
                                 0, 0, 3, 0, 3, 6, 12, kSixTags, true, kEllipseFit},
                      CurvedCase{"FreeFormLeaningSloped", SCurve, 0.1, 0.3, 0.1, 0, 3, 0.5, 2.5, 6,
                                 12, kSixTags, false, kFreeFormFit},
                      CurvedCase{"EllipseFallingTop", [] { return HalfEllipse(1); }, 0.1, 0.3,
                                 -0.05, 0, 3, 0, 2, 6, 12, kSixTags, false, kEllipseFit},
                      // Zero height at one end: no face there; each side face's collapsed ruling is
                      // a zero-length edge after the nine of the layout.
                      CurvedCase{"ZeroHeightStart", SCurve, 0.1, 0.3, 0, 0, 0, 0, 2, 5, 11,
                                 std::vector<int>{0x44, 0x84, 0x24, 1, 2}, false, kFreeFormFit},
                      CurvedCase{"ZeroHeightEnd", [] { return HalfEllipse(1); }, 0.1, 0.3, 0.05, 0,
                                 2, 0.5, 0.5, 5, 11, std::vector<int>{0x44, 0x14, 0x84, 1, 2},
                                 false, kEllipseFit},
                      // A closed curve of level bottom and top: four faces joined by seams.
                      CurvedCase{"ClosedRing", FullEllipse, 0.1, 0.3, 0, 0, 3, 0, 3, 4, 8,
                                 std::vector<int>{0x44, 0x84, 1, 2}, true, kEllipseFit}),
    [](const auto& info) { return std::string(info.param.name); });

// Placed by a frame far from the origin and turned, the curved wall keeps its local volume.
TEST(CurvedWall, FarFromTheOriginInAFrame) {
  Owned<CCurve2d> curve(HalfEllipse(1));
  GArchiBodyBuilder builder;
  CBody* local = builder.WallBody(curve.get(), 0.2, 0.3, 0, 0, 3, 0, 3);
  test::TaggedBody releaseLocal{builder, local};
  ASSERT_NE(local, nullptr);
  const double volume = test::BrepOf(local)->Volume();
  EXPECT_NEAR(volume, LevelVolume(curve.get(), 0.2, -0.1, 3), 2e-3 * volume);
  const CCoord3<double> frame(CVec3<double>{2.5e6, -1.2e6, 4000}, CVec3<double>{0.6, 0.8, 0},
                              CVec3<double>{-0.8, 0.6, 0}, CVec3<double>{0, 0, 1});
  CBody* placed = builder.WallBody(frame, curve.get(), 0.2, 0.3, 0, 0, 3, 0, 3);
  test::TaggedBody releasePlaced{builder, placed};
  ASSERT_NE(placed, nullptr);
  EXPECT_NEAR(test::BrepOf(placed)->Volume(), volume, 1e-9 * volume);
  // Open CASCADE integrates from the world origin: at millions of millimetres it reads these
  // fitted faces to about 1e-5.
  EXPECT_TRUE(test::IsSolid(placed, {6, 12, volume, 1e-4}));
  EXPECT_TRUE(test::HasTags(builder, placed, kSixTags));
}

// A closed curve whose top slopes is no ring: the six faces of an open wall, its start and end
// faces meeting at the curve's common start and end point. The top falls linearly round a
// curve whose curvature is symmetric about its middle, so the mean height gives the volume.
TEST(CurvedWall, ClosedCurveWithASlopingTopHasBothEnds) {
  Owned<CCurve2d> curve(FullEllipse());
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(curve.get(), 0.1, 0.3, 0, 0, 3, 0, 2);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const double volume = LevelVolume(curve.get(), 0.1, -0.2, 2.5);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 2e-3}));
  EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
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
  test::TaggedBody releaseBody{builder, body};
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
// The half ellipse's curvature is symmetric about its middle, and each edge's height h(s) and
// h(L - s) there sum to the end height 2: the mean height is 1. The sides lie 0.15 either side of
// the curve, so the turning term of LevelVolume cancels and the wall holds 0.3 L. (Side faces
// whose bottom edge ran across the face would lose about an eighth of it.)
TEST(CurvedWall, ZeroHeightStartKeepsTheSidesOnTheirEdges) {
  Owned<CCurve2d> curve(HalfEllipse(1));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(curve.get(), 0.15, 0.3, 0, 0, 0, 0, 2);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const double volume = 0.3 * curve->Length() * 1.0;
  EXPECT_TRUE(test::IsSolid(body, {5, 11, volume, kEllipseFit}));
  EXPECT_TRUE(test::HasTags(builder, body, {0x44, 0x84, 0x24, 1, 2}));
}

// The sides' offsets against the curve's centres of curvature. A shift toward the inside of a
// bend, by the left offset or by the lean's tan(lean) per unit of height, must not pass the
// centre of curvature: where it does, no body and one record. A lean away from the bends is not
// tested against them. An elliptical arc bends to its clock sense's side; a free-form curve is
// tested by the sign of its turning along the left normal.
struct CurvatureCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  int type;  // the curve's type code
  double leftOffset, thickness, lean;
  bool reported;
  double volumeTolerance;  // relative, of a built wall (see kFreeFormFit)
};

void PrintTo(const CurvatureCase& c, std::ostream* os) { *os << c.name; }

// Half an ellipse of semi-axes 8 and 2 (its tightest radius of curvature 0.5, at the ends of
// the long axis), counter-clockwise (bending left) or clockwise (bending right). The refits of
// its offsets stand within 1.2e-5 of the volume.
CCurve2d* TightHalfEllipse(int sense) {
  return new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 8.0, 2.0, 0.0, sense * kPi,
                        sense);
}

// The exact NURBS form of a counter-clockwise arc of radius 1 through two radians: it turns
// left, and a top shift of 3 tan(0.6) passes its centre.
CCurve2d* NurbsArc() {
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{3, -2}, 1.0, 0.0, 2.0, 1));
  return arc->NurbsCurve();
}

class CurvatureTest : public ::testing::TestWithParam<CurvatureCase> {};

TEST_P(CurvatureTest, ReportedOrBuilt) {
  const CurvatureCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  ASSERT_EQ(curve->Type(), c.type);
  GArchiBodyBuilder builder;
  test::ErrorLog records;
  CBody* body = builder.WallBody(curve.get(), c.leftOffset, c.thickness, c.lean, 0, 3, 0, 3);
  test::TaggedBody releaseBody{builder, body};
  if (c.reported) {
    EXPECT_EQ(body, nullptr);
    EXPECT_TRUE(ReportsNoSweep(records));
    EXPECT_TRUE(builder.FaceTags().empty());
    return;
  }
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(records.Records().empty());
  const double volume = SliceVolume(curve.get(), c.leftOffset, c.thickness, c.lean, 0, 3, 0, 3);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, c.volumeTolerance}));
  EXPECT_TRUE(test::HasTags(builder, body, kSixTags));
}

INSTANTIATE_TEST_SUITE_P(
    Bends, CurvatureTest,
    ::testing::Values(
        // Offset inward by 3, past the radius 0.5.
        CurvatureCase{"OffsetPastTheCentre", [] { return TightHalfEllipse(1); }, kCurve2dEllipse,
                      3.0, 0.2, 0, true, 0},
        CurvatureCase{"LeaningIntoTheBends", [] { return TightHalfEllipse(1); }, kCurve2dEllipse,
                      0.1, 0.2, 0.6, true, 0},
        CurvatureCase{"LeaningAwayFromTheBends", [] { return TightHalfEllipse(1); },
                      kCurve2dEllipse, 0.1, 0.2, -0.6, false, kTightEllipseFit},
        CurvatureCase{"ClockwiseLeaningAwayFromTheBends", [] { return TightHalfEllipse(-1); },
                      kCurve2dEllipse, 0.1, 0.2, 0.6, false, kTightEllipseFit},
        CurvatureCase{"ClockwiseLeaningIntoTheBends", [] { return TightHalfEllipse(-1); },
                      kCurve2dEllipse, 0.1, 0.2, -0.6, true, 0},
        CurvatureCase{"FreeFormLeaningIntoTheBend", NurbsArc, kCurve2dNurbs, 0.1, 0.2, 0.6, true,
                      0},
        CurvatureCase{"FreeFormLeaningAwayFromTheBend", NurbsArc, kCurve2dNurbs, 0.1, 0.2, -0.6,
                      false, kFreeFormFit}),
    [](const auto& info) { return std::string(info.param.name); });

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
