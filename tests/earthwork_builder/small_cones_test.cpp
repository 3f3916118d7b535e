// Small cones: arcs whose cone closes below the top become chords before the skeleton runs and
// cone solids afterwards, subtracted on loop 0 and united on holes. Also the geometry they share
// with the closed-form loops: the neighbours' slope faces, the corner test and the choice of an
// intersection curve.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/polygon.h"

#include "builder_test_access.h"
#include "closed_form_fixtures.h"
#include "earthwork_builder/cone_solids.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/closed_forms.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Access = GEarthworkSlopeBuilderTestAccess;
using Builder = GEarthworkSlopeBuilder;
using test::Arc;
using test::DiscBeyond;
using test::Integral;
using test::Join;
using test::Line;
using test::LoopOf;
using test::Owned;
using test::PolygonOf;
using test::PreparedLoop;
using test::Values;

// [0, 20]^2 with a concave half-circle notch of radius 1 about (10, 20) in its top edge.
// k scales every length.
CLoop* NotchedSquare(double k = 1) {
  return LoopOf({Line({0, 0}, {20 * k, 0}), Line({20 * k, 0}, {20 * k, 20 * k}),
                 Line({20 * k, 20 * k}, {11 * k, 20 * k}),
                 Arc({10 * k, 20 * k}, {11 * k, 20 * k}, {9 * k, 20 * k}, -1),
                 Line({9 * k, 20 * k}, {0, 20 * k}), Line({0, 20 * k}, {0, 0})});
}
constexpr int kNotchArc = 3;

// The hole [10, 20]^2 (clockwise) whose bottom edge carries a bump into the material: the arc
// from (17, 10) to (13, 10) about (15, 11 - rise) below y = 10.
CLoop* HoleWithBump(double centreY = 10, double k = 1) {
  return LoopOf({Line({10 * k, 10 * k}, {10 * k, 20 * k}), Line({10 * k, 20 * k}, {20 * k, 20 * k}),
                 Line({20 * k, 20 * k}, {20 * k, 10 * k}), Line({20 * k, 10 * k}, {17 * k, 10 * k}),
                 Arc({15 * k, centreY * k}, {17 * k, 10 * k}, {13 * k, 10 * k}, -1),
                 Line({13 * k, 10 * k}, {10 * k, 10 * k})});
}
constexpr int kBumpArc = 4;

std::vector<double> HoleValues(double hole) {
  std::vector<double> v = Values(4, -1);
  for (int k = 0; k < 6; ++k) v.push_back(hole);
  return v;
}

TEST(SmallConeRecordTest, LoopZeroNotchBecomesAChordWithThePreviousLinesValue) {
  PreparedLoop p(PolygonOf({NotchedSquare()}), {-3, -3, -2, -3, -1, -3}, 3, 0);
  ASSERT_TRUE(p.prepared);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  const Builder::smallConeInfo& record = p.access.SmallCones()[0];
  EXPECT_EQ(record.unite, 0);
  EXPECT_EQ(record.loopIndex, 0);
  EXPECT_EQ(record.coedgeIndex, kNotchArc);
  EXPECT_DOUBLE_EQ(record.offset, 3);
  EXPECT_DOUBLE_EQ(record.angle, kPi / 4);
  ASSERT_NE(record.arc, nullptr);
  EXPECT_EQ(record.arc->ClockSign(), -1);
  EXPECT_DOUBLE_EQ(record.arc->Radius(), 1);
  const CCurve2d* chord = p.access.CurrentLoop()->GetCurve(kNotchArc);
  ASSERT_EQ(chord->Type(), kCurve2dLine);
  EXPECT_TRUE(CVec2IsEqual(chord->StartPoint(), {11, 20}, 1e-12));
  EXPECT_TRUE(CVec2IsEqual(chord->EndPoint(), {9, 20}, 1e-12));
  EXPECT_DOUBLE_EQ(p.access.Slopes()[0][kNotchArc], 2);
  // The prepared polygon keeps the arc.
  EXPECT_EQ(p.access.Prepared()->GetLoop(0)->GetCurve(kNotchArc)->Type(), kCurve2dArc);
}

// The loop's preparation then joins the chord with the collinear neighbour whose value it took.
TEST(SmallConeRecordTest, PreparedLoopJoinsTheChordWithItsCollinearNeighbour) {
  PreparedLoop p(PolygonOf({NotchedSquare()}), {-3, -3, -2, -3, -1, -3}, 3, 0, false);
  ASSERT_TRUE(p.prepared);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  const CLoop* loop = p.access.CurrentLoop();
  ASSERT_EQ(loop->CoedgeCount(), 5);
  EXPECT_TRUE(CVec2IsEqual(loop->GetCurve(2)->StartPoint(), {20, 20}, 1e-12));
  EXPECT_TRUE(CVec2IsEqual(loop->GetCurve(2)->EndPoint(), {9, 20}, 1e-12));
  EXPECT_EQ(p.access.Slopes()[0], (std::vector<double>{3, 3, 2, 1, 3}));
}

TEST(SmallConeRecordTest, HoleBumpOfAHalfCircleIsUnitedAndKeepsItsValue) {
  PreparedLoop h(PolygonOf({test::SquareLoop(0, 0, 30), HoleWithBump()}), HoleValues(-3), 3, 1);
  ASSERT_TRUE(h.prepared);
  ASSERT_EQ(h.access.SmallCones().size(), 1u);
  const Builder::smallConeInfo& record = h.access.SmallCones()[0];
  EXPECT_EQ(record.unite, 1);
  EXPECT_EQ(record.loopIndex, 1);
  EXPECT_EQ(record.coedgeIndex, kBumpArc);
  EXPECT_EQ(h.access.CurrentLoop()->GetCurve(kBumpArc)->Type(), kCurve2dLine);
  EXPECT_DOUBLE_EQ(h.access.Slopes()[1][kBumpArc], 3);
}

struct NotRecordedCase {
  const char* name;
  test::LoopInput input;
};

class SmallConeNotRecordedTest : public ::testing::TestWithParam<NotRecordedCase> {};

TEST_P(SmallConeNotRecordedTest, LoopKeepsItsArcs) {
  PreparedLoop p(GetParam().input);
  ASSERT_TRUE(p.prepared);
  EXPECT_TRUE(p.access.SmallCones().empty());
  int arcs = 0;
  for (int j = 0; j < p.access.CurrentLoop()->CoedgeCount(); ++j)
    arcs += p.access.CurrentLoop()->GetCurve(j)->Type() == kCurve2dArc;
  EXPECT_GE(arcs, 1);
}

CPolygon* Notched() { return PolygonOf({NotchedSquare()}); }
// [0, 20]^2 with a convex half-circle bump of radius 1 on its top edge (bulging right).
CPolygon* Bumped() {
  return PolygonOf({LoopOf({Line({0, 0}, {20, 0}), Line({20, 0}, {20, 20}),
                            Line({20, 20}, {11, 20}), Arc({10, 20}, {11, 20}, {9, 20}, 1),
                            Line({9, 20}, {0, 20}), Line({0, 20}, {0, 0})})});
}
// A hole bump spanning about 127 degrees, less than a half circle.
CPolygon* ShallowHoleBump() { return PolygonOf({test::SquareLoop(0, 0, 30), HoleWithBump(11)}); }
// A step with a concave fillet of radius 4 tangent to both its line neighbours.
CPolygon* TangentFillet() {
  return PolygonOf(
      {LoopOf({Line({0, 0}, {20, 0}), Line({20, 0}, {20, 20}), Line({20, 20}, {14, 20}),
               Arc({14, 24}, {14, 20}, {10, 24}, -1), Line({10, 24}, {10, 30}),
               Line({10, 30}, {0, 30}), Line({0, 30}, {0, 0})})});
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, SmallConeNotRecordedTest,
    ::testing::Values(
        NotRecordedCase{"SingleArc", {test::CircleR5, {-10}, 3, 0}},
        NotRecordedCase{"ArcAndLine", {test::HalfDisc, {-10, -10}, 3, 0}},
        NotRecordedCase{"TwoArcs", {test::Lens, {-10, -10}, 3, 0}},
        NotRecordedCase{"AllValuesZero", {Notched, Values(6, 0), 3, 0}},
        NotRecordedCase{"BulgesRight", {Bumped, Values(6, -3), 3, 0}},
        NotRecordedCase{"HoleArcBelowAHalfCircle", {ShallowHoleBump, HoleValues(-3), 3, 1}},
        NotRecordedCase{"TangentNeighboursMeetAtTheTop", {TangentFillet, Values(7, -1), 2, 0}}),
    [](const ::testing::TestParamInfo<NotRecordedCase>& info) { return info.param.name; });

// The bodies at the sizes of the figures and at millimetre scale (every length times 1000).
class SmallConeBodyTest : public ::testing::TestWithParam<double> {};

// The notch's cone, apex at z = 1, is subtracted: the section at z is the square grown by z less
// the part of the disc of radius 1 - z about the notch's centre below the top edge y = 20 + z.
TEST_P(SmallConeBodyTest, LoopZeroNotchIsSubtracted) {
  const double k = GetParam();
  Owned<CPolygon> polygon(PolygonOf({NotchedSquare(k)}));
  Builder builder(CCoord3<double>(), polygon.get(), Values(6, -3 * k), 3 * k, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  const double volume =
      Integral([](double z) { return std::pow(20 + 2 * z, 2) - DiscBeyond(1 - z, -z); }, 3);
  EXPECT_NEAR(volume, 1595.2542, 1e-4);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume * k * k * k, 1e-6}));
  EXPECT_EQ(test::ConeFaceCount(*body), 1);
}

// The bump's cone, apex at z = 2, is united with the hole's body before the hole is taken away.
TEST_P(SmallConeBodyTest, HoleBumpIsUnitedWithTheHole) {
  const double k = GetParam();
  Owned<CPolygon> polygon(PolygonOf({test::SquareLoop(0, 0, 30 * k), HoleWithBump(10, k)}));
  std::vector<double> values = HoleValues(-3 * k);
  for (int i = 0; i < 4; ++i) values[i] = -k;
  Builder builder(CCoord3<double>(), polygon.get(), values, 3 * k, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  const double volume = Integral(
      [](double z) {
        return std::pow(30 + 2 * z / 3, 2) - std::pow(10 - 2 * z, 2) - DiscBeyond(2 - z, -z);
      },
      3);
  EXPECT_NEAR(volume, 2722.0334, 1e-4);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume * k * k * k, 1e-6}));
  EXPECT_EQ(test::ConeFaceCount(*body), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallConeBodyTest, ::testing::Values(1.0, 1000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return info.param == 1 ? "Figures" : "Millimetres";
                         });

// Without a body nothing is built and the pass still succeeds.
TEST(SmallConeNullBodyTest, NullBodyStaysNull) {
  PreparedLoop p(Notched(), Values(6, -3), 3, 0);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  CBrepBody* body = nullptr;
  EXPECT_TRUE(p.access.HandleSmallCones(body));
  EXPECT_EQ(body, nullptr);
}

// The trim reads the prepared loop at the record's indices; out of range, or with a slope list
// that no longer matches the prepared loop, it trims nothing.
TEST(SmallConeTrimTest, IndicesThatNoLongerMatchTrimNothing) {
  PreparedLoop p(Notched(), Values(6, -3), 3, 0);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  Builder::smallConeInfo record = p.access.SmallCones()[0];
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(0.01);
  Owned<CBrepBody> owned(GBodyBuilder(true, true).ConeBody({10, 20, 0}, {10, 20, 1}, 1));
  CBrepBody* cone = owned.get();
  record.coedgeIndex = 6;
  p.access.TrimSmallCone(record, cone, op);
  EXPECT_EQ(cone, owned.get());
  record.coedgeIndex = -1;
  p.access.TrimSmallCone(record, cone, op);
  EXPECT_EQ(cone, owned.get());
  record.coedgeIndex = kNotchArc;
  p.access.MutableSlopes()[0].pop_back();
  p.access.TrimSmallCone(record, cone, op);
  EXPECT_EQ(cone, owned.get());
}

// The record's cone (radius r about c, apex at z = r: the records here rise at 1 : 1) trimmed
// by the builder with the small cones' tolerance; owned by the caller.
CBrepBody* TrimmedCone(PreparedLoop& p, CVec2<double> c, double r) {
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(0.01);
  CBrepBody* cone = GBodyBuilder(true, true).ConeBody({c.x, c.y, 0}, {c.x, c.y, r}, r);
  p.access.TrimSmallCone(p.access.SmallCones()[0], cone, op);
  return cone;
}

// A reflex corner next to the arc cuts its cone back to the part beyond the neighbour's slope
// face, so that the cone takes nothing from the neighbour's own slope.
TEST(SmallConeTrimTest, ReflexCornerCutsTheConeByTheNeighboursFace) {
  // The line into the notch comes down from (0, 25): the corner (line, arc) turns right.
  PreparedLoop p(PolygonOf({LoopOf({Line({0, 0}, {20, 0}), Line({20, 0}, {20, 30}),
                                    Line({20, 30}, {0, 30}), Line({0, 30}, {0, 25}),
                                    Line({0, 25}, {11, 20}), Arc({10, 20}, {11, 20}, {9, 20}, -1),
                                    Line({9, 20}, {0, 20}), Line({0, 20}, {0, 0})})}),
                 Values(8, -3), 3, 0);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  Owned<CBrepBody> trimmed(TrimmedCone(p, {10, 20}, 1));
  // The line's face rises at 1 : 1 to its right; the notch's centre lies 5 / sqrt(146) to its
  // right, so at z the kept part of the disc of radius 1 - z lies beyond z - that from the centre.
  const double c0 = 5 / std::sqrt(146.0);
  const double volume = Integral([&](double z) { return DiscBeyond(1 - z, z - c0); }, 1);
  EXPECT_LT(volume, kPi / 3 - 0.01);
  EXPECT_TRUE(test::IsSolid(trimmed.get(), {-1, -1, volume, 1e-4}));
}

// An arc neighbour across a reflex corner: the cone keeps what lies outside the neighbour's own
// slope solid. Here the previous edge is a convex arc of radius 5 about (14, 24) whose face
// widens at 1 : 1, so at z the disc of radius 1 - z about the notch's centre loses its overlap
// with the disc of radius 5 + z about (14, 24).
TEST(SmallConeTrimTest, ConvexArcNeighbourTakesItsWideningSolidAway) {
  PreparedLoop p(
      PolygonOf({LoopOf({Line({0, 0}, {20, 0}), Line({20, 0}, {20, 30}), Line({20, 30}, {0, 30}),
                         Line({0, 30}, {9, 24}), Arc({14, 24}, {9, 24}, {11, 20}, 1),
                         Arc({10, 20}, {11, 20}, {9, 20}, -1), Line({9, 20}, {0, 20}),
                         Line({0, 20}, {0, 0})})}),
      Values(8, -3), 3, 0);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  ASSERT_EQ(p.access.SmallCones()[0].coedgeIndex, 5);
  Owned<CBrepBody> trimmed(TrimmedCone(p, {10, 20}, 1));
  const double d = std::sqrt(32.0);
  const double volume = Integral(
      [&](double z) { return kPi * (1 - z) * (1 - z) - test::DiscOverlap(1 - z, 5 + z, d); }, 1);
  EXPECT_LT(volume, kPi / 3 - 0.01);
  EXPECT_TRUE(test::IsSolid(trimmed.get(), {-1, -1, volume, 1e-4}));
}

// On a hole, an arc neighbour bulging into the void is concave to it: the void lies outside the
// neighbour's widening solid, and the cone keeps what lies inside it. The bump of radius 2 about
// (15, 10) meets, across a left turn, the arc of radius 5 about (10, 6) (both at 1 : 1).
TEST(SmallConeTrimTest, ConcaveArcNeighbourOfAHoleKeepsTheConeInsideItsSolid) {
  PreparedLoop p(PolygonOf({test::SquareLoop(0, 0, 30),
                            LoopOf({Line({10, 11}, {10, 20}), Line({10, 20}, {17, 20}),
                                    Line({17, 20}, {17, 10}), Arc({15, 10}, {17, 10}, {13, 10}, -1),
                                    Arc({10, 6}, {13, 10}, {10, 11}, 1)})}),
                 Join(Values(4, -1), Values(5, -3)), 3, 1);
  ASSERT_EQ(p.access.SmallCones().size(), 1u);
  ASSERT_EQ(p.access.SmallCones()[0].coedgeIndex, 3);
  Owned<CBrepBody> trimmed(TrimmedCone(p, {15, 10}, 2));
  const double d = std::sqrt(41.0);
  const double volume = Integral([&](double z) { return test::DiscOverlap(2 - z, 5 + z, d); }, 2);
  EXPECT_LT(volume, 8 * kPi / 3 - 0.01);
  EXPECT_TRUE(test::IsSolid(trimmed.get(), {-1, -1, volume, 1e-4}));
}

struct SlopeFaceCase {
  const char* name;
  bool outer;
  int sense;
  double offset;  // |s| (mm)
  double height;
  double side;  // +1: the face moves to the left of the line, -1: to the right
};

class LineSlopeFaceTest : public ::testing::TestWithParam<SlopeFaceCase> {};

// The plane contains the line at z = 0 and the line moved |s| to the face's side at z = H.
TEST_P(LineSlopeFaceTest, ContainsTheNeighboursOwnSideFace) {
  const SlopeFaceCase& c = GetParam();
  Owned<CCurve2d> line(Line({1, 2}, {11, 2}));
  const double beta = std::atan(c.offset / c.height);
  Owned<CPlane> plane(LineSlopeFace(*line, beta, FaceMovesRight(c.outer, c.sense)));
  ASSERT_NE(plane.get(), nullptr);
  const CVec3<double> n = plane->GetNormal();
  const auto distance = [&](CVec3<double> q) { return (q - plane->Pos()) * n; };
  const bool vertical = kPi / 2 - beta >= kVerticalNeighbourAngle;
  for (double x : {1.0, 11.0}) {
    EXPECT_NEAR(distance({x, 2, 0}), 0, 1e-9);
    // A vertical face stands for one within 1 : 1000 of the vertical: off by at most |s|.
    EXPECT_NEAR(distance({x, 2 + c.side * c.offset, c.height}), 0,
                1e-9 + (vertical ? c.offset : 0));
  }
  if (vertical) {
    EXPECT_NEAR(n.z, 0, 1e-12);
    // The limit of the sloped plane's normal: away from the side the face moves to.
    EXPECT_NEAR(n.y, -c.side, 1e-12);
  } else {
    EXPECT_GT(n.z, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, LineSlopeFaceTest,
    ::testing::Values(SlopeFaceCase{"OuterCounterClockwise", true, 1, 2, 10, -1},
                      SlopeFaceCase{"HoleClockwise", false, -1, 2, 10, -1},
                      SlopeFaceCase{"OuterClockwise", true, -1, 2, 10, 1},
                      SlopeFaceCase{"HoleCounterClockwise", false, 1, 2, 10, 1},
                      SlopeFaceCase{"OneToOne", true, 1, 3, 3, -1},
                      SlopeFaceCase{"FlatterThanOneInAThousand", true, 1, 5000, 3, -1},
                      SlopeFaceCase{"Vertical", true, 1, 0, 3, -1},
                      SlopeFaceCase{"NearlyVertical", false, -1, 0.0005 * 3, 3, -1},
                      SlopeFaceCase{"VerticalHoleCounterClockwise", false, 1, 0, 3, 1}),
    [](const ::testing::TestParamInfo<SlopeFaceCase>& info) { return info.param.name; });

struct CornerCase {
  const char* name;
  CVec2<double> turn;  // the second curve's direction after the first runs along +x
  bool loopZero;
  bool hole;
};

class ReflexCornerTest : public ::testing::TestWithParam<CornerCase> {};

// The same corner trims for opposite turns on loop 0 and on a hole; collinear curves never.
TEST_P(ReflexCornerTest, TurnAgainstTheEnclosedSide) {
  const CornerCase& c = GetParam();
  Owned<CCurve2d> first(Line({0, 0}, {5, 0}));
  Owned<CCurve2d> second(Line({5, 0}, CVec2<double>{5, 0} + c.turn));
  EXPECT_EQ(IsReflexCorner(*first, *second, true), c.loopZero);
  EXPECT_EQ(IsReflexCorner(*first, *second, false), c.hole);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, ReflexCornerTest,
    ::testing::Values(CornerCase{"RightTurn", {0, -3}, true, false},
                      CornerCase{"LeftTurn", {0, 3}, false, true},
                      CornerCase{"Collinear", {3, 0}, false, false},
                      CornerCase{"WithinToleranceOfCollinear", {3, 3e-7}, false, false}),
    [](const ::testing::TestParamInfo<CornerCase>& info) { return info.param.name; });

// A list of one curve record answers that curve without testing the point; in a longer list the
// curve through the point is picked.
TEST(CurveThroughPointTest, SingleCurveRecordIsTakenAsItIs) {
  CSurfSurfInt* list = new CSurfSurfInt();
  list->SetCurves(new CLine3d(CVec3<double>{0, 0, 0}, CVec3<double>{1, 0, 0}), nullptr, nullptr);
  EXPECT_EQ(CurveThroughPoint(list, {50, 50, 50}), list->curve);
  list->next = new CSurfSurfInt();
  list->next->SetCurves(new CLine3d(CVec3<double>{0, 5, 0}, CVec3<double>{1, 5, 0}), nullptr,
                        nullptr);
  EXPECT_EQ(CurveThroughPoint(list, {50, 50, 50}), nullptr);
  EXPECT_EQ(CurveThroughPoint(list, {0.5, 5, 0}), list->next->curve);
  CSurfSurfIntersector::ClearSurfSurfInt(list);
}

}  // namespace
}  // namespace ormo
