/*
 * Checks the solids that GArchiBodyBuilder::WallBody makes from a 2D line or arc and seven wall
 * values. Tables of cases feed parameterised tests through Build, and single tests cover position,
 * tolerance, tag suppression and the overload that takes a frame. Expected volumes come from
 * closed formulas, so they do not depend on the builder's own arithmetic. Rejected input must give
 * a null body. Face tags are kept in the builder and looked up by body, so the builder has to
 * outlive the tag checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

// The wall values of WallBody, in argument order.
struct WallValues {
  // leftOffset is measured to the left of the curve's direction, and the right face lies at
  // leftOffset - thickness: 0.1 and 0.2 put the faces at 0.1 and -0.1. Both are measured square to
  // the wall's faces, so a horizontal cut widens them by 1 / cos(lean). lean is in radians, and a
  // positive value tips the top to the left.
  double leftOffset, thickness, lean, startBottom, startTop, endBottom, endTop;
};

// Returns the builder's raw pointer, which is null for rejected values. A caller that expects a
// body hands it to a TaggedBody together with the same builder.
CBody* Build(GArchiBodyBuilder& builder, CCurve2d* curve, const WallValues& v) {
  return builder.WallBody(curve, v.leftOffset, v.thickness, v.lean, v.startBottom, v.startTop,
                          v.endBottom, v.endTop);
}

// The volume of a zero-lean wall along a curve of length L turning by dTheta (signed, radians)
// whose faces lie at the offsets a (left) and b (right), over a height that runs linearly from
// h0 to h1 in arc length: the band's area density times the mean height, exact for lines and
// arcs.
double BandVolume(double length, double dTheta, double a, double b, double h0, double h1) {
  // The dTheta term corrects for the faces being longer or shorter than the curve. With length 10,
  // dTheta -2, a 0.3, b 0.1 and height 3, the area is 10 * 0.2 + 2 * 0.08 / 2 = 2.08 and the
  // volume 6.24.
  return (length * (a - b) - dTheta * (a * a - b * b) / 2) * (h0 + h1) / 2;
}

// ---------------------------------------------------------------------------------------------
// Rejected values

struct NullCase {
  const char* name;
  // A factory instead of a pointer, so that the test run creates its own curve and owns it.
  std::function<CCurve2d*()> curve;
  WallValues values;
};

class WallBodyNullTest : public ::testing::TestWithParam<NullCase> {};

// Both overloads must refuse the same values, so a rejection cannot be lost on the way through the
// frame form.
TEST_P(WallBodyNullTest, GivesNoBody) {
  const NullCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  EXPECT_EQ(Build(builder, curve.get(), c.values), nullptr);
  CCoord3<double> frame;
  EXPECT_EQ(builder.WallBody(frame, curve.get(), c.values.leftOffset, c.values.thickness,
                             c.values.lean, c.values.startBottom, c.values.startTop,
                             c.values.endBottom, c.values.endTop),
            nullptr);
}

CCurve2d* Line() { return new CLine2d({0, 0}, {5, 0}); }
CCurve2d* QuarterArc() { return new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, kPi / 2, 1); }
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case spoils one aspect of an otherwise plausible wall. EndBottomAboveTop is wrong at the
// end alone (3.5 over 3), so checking the start is not enough. HeightNotANumber matters because
// comparisons such as bottom > top are false for NaN and would let it through. In
// OffsetPastTheCentre the arc has radius 5 and turns counter-clockwise, so the faces would get the
// radii 5 - 6 = -1 and 5 - 5.8 = -0.8.
INSTANTIATE_TEST_SUITE_P(
    Walls, WallBodyNullTest,
    ::testing::Values(NullCase{"NullCurve", [] { return nullptr; }, {0.1, 0.2, 0, 0, 3, 0, 3}},
                      NullCase{"NoHeightAtEitherEnd", Line, {0.1, 0.2, 0, 1, 1, 2, 2}},
                      NullCase{"StartBottomAboveTop", Line, {0.1, 0.2, 0, 3, 1, 0, 3}},
                      NullCase{"EndBottomAboveTop", QuarterArc, {0.1, 0.2, 0, 0, 3, 3.5, 3}},
                      NullCase{"ZeroLength",
                               [] {
                                 return new CLine2d({1, 1}, {1, 1});
                               },
                               {0.1, 0.2, 0, 0, 3, 0, 3}},
                      NullCase{"LeanOfAQuarterTurn", Line, {0.1, 0.2, kPi / 2, 0, 3, 0, 3}},
                      NullCase{"LeanBeyondAQuarterTurn", QuarterArc, {0.1, 0.2, -2.0, 0, 3, 0, 3}},
                      NullCase{
                          "UnknownCurveType",
                          [] { return new CSpiralLine2d(CCoord3<double>(), 5.0, 7.0, 1.0, 1); },
                          {0.1, 0.2, 0, 0, 3, 0, 3}},
                      // Not rejected by the original checks; a wall without thickness is no solid.
                      NullCase{"ZeroThickness", Line, {0.1, 0.0, 0.2, 0, 3, 0, 3}},
                      NullCase{"HeightNotANumber", QuarterArc, {0.1, 0.2, 0.1, 0, kNaN, 0, 3}},
                      // An inward offset past the arc's centre.
                      NullCase{"OffsetPastTheCentre", QuarterArc, {6.0, 0.2, 0, 0, 3, 0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Straight walls

struct LineCase {
  const char* name;
  WallValues values;
  test::SolidShape solid;
  // When false, the test asserts nothing about tags, neither their presence nor their absence.
  bool tagged;            // the wall records tags
  std::vector<int> tags;  // when tagged
};

class StraightWallTest : public ::testing::TestWithParam<LineCase> {};

constexpr double kLength = 5.0;

TEST_P(StraightWallTest, BodyVolumeAndTags) {
  const LineCase& c = GetParam();
  Owned<CLine2d> line(new CLine2d({1, 2}, {1 + 3.0, 2 + 4.0}));  // length 5
  GArchiBodyBuilder builder;
  CBody* body = Build(builder, line.get(), c.values);
  // Made before the assertion because ASSERT_NE returns from the test on failure, and the
  // destructor still has to run then. Declared after the builder, it is also destroyed before it.
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, c.solid));
  if (c.tagged) {
    EXPECT_TRUE(test::HasTags(builder, body, c.tags));
  }
}

const double kK2 = 1 / std::cos(0.2);
const double kK3 = 1 / std::cos(0.3);
const double kK1 = 1 / std::cos(0.1);

// Volumes are length times horizontal thickness times mean height: LeaningSlab gives 5 * 0.2 *
// 1.0203 * 3 = 3.061, and Hexahedron, 3 high at the start and 2 at the end, uses 2.5. A wall
// without height at its start loses that end face and becomes a triangular prism with 5 faces and
// 9 edges. Where tags are listed there is one per face, so TriangularSlab has five.
INSTANTIATE_TEST_SUITE_P(
    Walls, StraightWallTest,
    ::testing::Values(
        LineCase{"Box", {0.1, 0.2, 0, 0, 3, 0, 3}, {6, 12, kLength * 0.2 * 3}, false, {}},
        LineCase{"LeaningSlab",
                 {0.1, 0.2, 0.2, 0, 3, 0, 3},
                 {6, 12, kLength * 3 * 0.2 * kK2},
                 true,
                 {0x44, 0x84, 1, 0x24, 2, 0x14}},
        LineCase{"TriangularSlab",
                 {0.1, 0.2, 0, 0, 0, 0, 2},
                 {5, 9, kLength * 0.2 * 2 / 2},
                 true,
                 {0x44, 0x84, 1, 0x24, 2}},
        LineCase{"SlopedUprightSlab",
                 {0.3, 0.2, 0, 0.5, 3, 0, 2},
                 {6, 12, kLength * 0.2 * (2.5 + 2) / 2},
                 true,
                 {0x44, 0x84, 1, 0x24, 2, 0x14}},
        LineCase{"Wedge",
                 {0.1, 0.2, 0.3, 0, 0, 0.5, 2},
                 {5, 9, kLength * 0.2 * kK3 * 1.5 / 2},
                 false,
                 {}},
        LineCase{"Hexahedron",
                 {-0.1, 0.3, 0.1, 0, 3, 0.5, 2.5},
                 {6, 12, kLength * 0.3 * kK1*(3 + 2) / 2},
                 false,
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line runs along +x, so left is +y.
TEST(StraightWall, BoxLiesAcrossTheLine) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(line.get(), 0.1, 0.2, 0, 0, 3, 0, 3);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.y, -0.1, 1e-12);
  EXPECT_NEAR(box.max.y, 0.1, 1e-12);
  EXPECT_NEAR(box.max.z, 3, 1e-12);
}

TEST(StraightWall, LeaningTopLiesToTheLeft) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(line.get(), 0.1, 0.2, 0.2, 0, 3, 0, 3);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const CBox3<double> box = body->Box();
  // The highest y is the left face at the top: 0.102 at the base plus a shift of 3 * tan(0.2) =
  // 0.608. The lowest is the right face at the base, which has no shift.
  EXPECT_NEAR(box.max.y, 0.1 * kK2 + 3 * std::tan(0.2), 1e-9);
  EXPECT_NEAR(box.min.y, 0.1 * kK2 - 0.2 * kK2, 1e-9);
}

// Heights that change along a leaning wall with no height at its start: a wedge whose top edge
// stands over the end, its corners shifted left by tan(lean) per unit of height above the lower
// bottom.
TEST(StraightWall, WedgeRisesToItsEnd) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  const double lean = 0.3;
  CBody* body = builder.WallBody(line.get(), 0.1, 0.2, lean, 0, 0, 0.5, 2);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  test::BrepOf brep(body);
  int topEnds = 0;
  for (int i = 0; i < brep->EdgeCount(); ++i) {
    const CCurve3d* curve = brep->GetEdge(i)->Curve();
    for (const CVec3<double>& p : {curve->StartPoint(), curve->EndPoint()}) {
      // The bottom rises no higher than 0.5, so a height of 1 separates the top edge's corners
      // from all others.
      if (p.z > 1) {
        EXPECT_NEAR(p.z, 2, 1e-12);
        EXPECT_NEAR(p.x, 5, 1e-12);
        ++topEnds;
      }
    }
  }
  // Without this the checks in the loop would pass even if no corner were found. Corners are met
  // once per adjoining edge, so the exact count is not tested.
  EXPECT_GT(topEnds, 0);
  const CBox3<double> box = body->Box();
  // The shift uses the full height of 2 above the start's bottom, not the end's own height of 1.5.
  EXPECT_NEAR(box.max.y, 0.1 / std::cos(lean) + 2 * std::tan(lean), 1e-12);
  EXPECT_NEAR(box.min.y, -0.1 / std::cos(lean), 1e-12);
}

// A lean within the angle tolerance of a quarter turn counts as one.
TEST(WallBody, LeanWithinTheToleranceOfAQuarterTurnGivesNoBody) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 1.0, 1));
  GArchiBodyBuilder builder;
  for (const double sign : {1.0, -1.0}) {
    const double lean = sign * (kPi / 2 - g_AngleEpsilon / 2);
    EXPECT_EQ(builder.WallBody(line.get(), 0.1, 0.2, lean, 0, 3, 0, 3), nullptr);
    EXPECT_EQ(builder.WallBody(arc.get(), 0.1, 0.2, lean, 0, 3, 0, 3), nullptr);
    EXPECT_FALSE(GArchiBodyBuilder::CanBuildArcWall(arc.get(), 0.1, 0.2, lean, 0, 3, 0, 3));
  }
  // Refused walls must leave no entries behind in the builder's tag map.
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(StraightWall, TagSuppressionLeavesTheMapAlone) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  // The wall below has the values of the LeaningSlab case, which does record tags with a default
  // builder, so the missing entry is due to this flag.
  GArchiBodyBuilder builder(false);
  CBody* body = builder.WallBody(line.get(), 0.1, 0.2, 0.2, 0, 3, 0, 3);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(builder.FaceTags().count(body), 0u);
  CBody* box = builder.WallBody(line.get(), 0.1, 0.2, 0, 0, 3, 0, 3);
  test::TaggedBody releaseBox{builder, box};
  EXPECT_TRUE(test::IsSolid(box, {6, 12, 5 * 0.2 * 3}));
}

// Millimetre scale, far from the origin, rotated.
TEST(StraightWall, FarFromTheOrigin) {
  // The steps of -3600 and 4800 give a length of exactly 6000.
  Owned<CLine2d> line(new CLine2d({1.0e6, -2.0e6}, {1.0e6 - 3600.0, -2.0e6 + 4800.0}));
  GArchiBodyBuilder builder;
  CBody* body = builder.WallBody(line.get(), 120, 240, 0.05, 0, 2800, 0, 2800);
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsSolid(body, {6, 12, 6000.0 * 2800 * 240 / std::cos(0.05), 1e-8}));
}

// ---------------------------------------------------------------------------------------------
// Upright level arc walls

struct ArcCase {
  const char* name;
  double sweep;  // signed: counter-clockwise positive; 2 pi for a full circle
  // The test takes the height from the start values alone, so the end heights must equal them and
  // lean must be 0.
  WallValues values;
  int faces, edges;
  std::vector<int> tags;
};

class ExtrudedArcWallTest : public ::testing::TestWithParam<ArcCase> {};

// An annulus sector (theta / 2)|r_out^2 - r_in^2| H, the sides at r - s d.
TEST_P(ExtrudedArcWallTest, AnnulusSector) {
  const ArcCase& c = GetParam();
  const int s = c.sweep > 0 ? 1 : -1;
  const double r = 5.0;
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{-3, 7}, r, 0.4, 0.4 + c.sweep, s));
  GArchiBodyBuilder builder;
  CBody* body = Build(builder, arc.get(), c.values);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const WallValues& v = c.values;
  // A counter-clockwise arc has its centre on the left, so a left offset shrinks the radius; a
  // clockwise one enlarges it. With offset 0.3, thickness 0.2 and s = -1 the radii are 5.3 and
  // 5.1.
  const double left = r - s * v.leftOffset;
  const double right = r - s * (v.leftOffset - v.thickness);
  const double theta = std::fabs(c.sweep);
  const double volume =
      theta / 2 * std::fabs(left * left - right * right) * (v.startTop - v.startBottom);
  EXPECT_TRUE(test::IsSolid(body, {c.faces, c.edges, volume}));
  EXPECT_TRUE(test::HasTags(builder, body, c.tags));
  // The general band formula agrees.
  EXPECT_NEAR(volume,
              BandVolume(r * theta, c.sweep, v.leftOffset, v.leftOffset - v.thickness,
                         v.startTop - v.startBottom, v.startTop - v.startBottom),
              1e-9 * volume);
}

// A full circle has no end faces, which leaves 4 faces and drops 0x14 and 0x24. Its direction
// decides whether 0x44 or 0x84 comes first, since the outer circle leads.
INSTANTIATE_TEST_SUITE_P(
    Walls, ExtrudedArcWallTest,
    ::testing::Values(
        ArcCase{"OpenCounterClockwise",
                kPi / 2,
                {0.1, 0.2, 0, 0.5, 3, 0.5, 3},
                6,
                12,
                {1, 2, 0x44, 0x14, 0x84, 0x24}},
        ArcCase{"OpenClockwise",
                -2.0,
                {0.3, 0.2, 0, 0, 3, 0, 3},
                6,
                12,
                {1, 2, 0x44, 0x14, 0x84, 0x24}},
        // Clockwise: the left side is the outer circle, the first loop.
        ArcCase{
            "FullCircleClockwise", -2 * kPi, {0.1, 0.2, 0, 0, 3, 0, 3}, 4, 6, {1, 2, 0x44, 0x84}},
        ArcCase{"FullCircleCounterClockwise",
                2 * kPi,
                {0.1, 0.2, 0, 0, 3, 0, 3},
                4,
                6,
                {1, 2, 0x84, 0x44}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The frame form

TEST(WallInFrame, PlacesTheLocalWall) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  // A quarter turn about z plus a shift: local x becomes world y, so the line from 0 to 5 must
  // span y from 2000 to 2005.
  const CCoord3<double> frame(CVec3<double>{1000, 2000, 300}, CVec3<double>{0, 1, 0},
                              CVec3<double>{-1, 0, 0}, CVec3<double>{0, 0, 1});
  CBody* body = builder.WallBody(frame, line.get(), 0.1, 0.2, 0.2, 0, 3, 0, 3);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, 5 * 3 * 0.2 * kK2}));
  EXPECT_TRUE(test::HasTags(builder, body, {0x44, 0x84, 1, 0x24, 2, 0x14}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.y, 2000, 1e-9);
  EXPECT_NEAR(box.max.y, 2005, 1e-9);
  EXPECT_NEAR(box.min.z, 300, 1e-9);
}

TEST(WallInFrame, RejectedWallIsNotPlaced) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  CCoord3<double> frame;
  EXPECT_EQ(builder.WallBody(frame, line.get(), 0.1, 0.2, 0, 2, 2, 2, 2), nullptr);
}

// A frame whose axes are not a rigid motion cannot place the body; the body is not left in
// local coordinates.
TEST(WallInFrame, FrameThatIsNoRigidMotionGivesNoBody) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  // The x axis has length 2, which would stretch the wall. The wall values themselves are valid,
  // so the null result comes from the frame.
  const CCoord3<double> frame(CVec3<double>{0, 0, 0}, CVec3<double>{2, 0, 0},
                              CVec3<double>{0, 1, 0}, CVec3<double>{0, 0, 1});
  EXPECT_EQ(builder.WallBody(frame, line.get(), 0.1, 0.2, 0.2, 0, 3, 0, 3), nullptr);
  // A leaning wall records tags, so this shows that none remain for the body that was given up.
  EXPECT_TRUE(builder.FaceTags().empty());
}

}  // namespace
}  // namespace ormo
