// Preprocessing, reversal and placement of GEarthworkSlopeBuilder.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "support/body_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

// The arc runs through the full turn, so its start and end coincide. It is a closed curve by
// itself, and lines of the same loop can attach at that one point.
CArc2d* Circle(CVec2<double> centre, double radius) {
  return new CArc2d(centre, radius, 0.0, 2 * kPi);  // starts at centre + (radius, 0)
}
CLine2d* Line(CVec2<double> a, CVec2<double> b) { return new CLine2d(a, b); }

// The curves come from a function, so a run makes fresh objects instead of sharing pointers kept
// in the parameter. Entry i of types and of slopes describes the same resulting loop.
struct SplitCase {
  const char* name;
  std::function<std::vector<CCurve2d*>()> curves;  // one loop, in order
  // Signed, one per curve in input order. The expected slopes below are their absolute values,
  // regrouped by loop.
  std::vector<double> values;
  // Per resulting loop: the curve types and the slope values (absolute).
  std::vector<std::vector<int>> types;
  std::vector<std::vector<double>> slopes;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// Builds one loop that mixes closed and open curves, runs only the preprocessing step and compares
// the prepared loops, their slope lists and their angles with the case.
TEST_P(SplitTest, ClosedCurvesGetLoopsOfTheirOwn) {
  const SplitCase& c = GetParam();
  Owned<CPolygon> polygon(new CPolygon());
  CLoop* loop = new CLoop();
  for (CCurve2d* curve : c.curves()) loop->AddCurve(curve, false);
  polygon->AddLoop(loop);
  // Taken before the builder exists, so the comparison at the end shows that the split left the
  // caller's polygon as it was.
  const test::PolygonShape before = test::ShapeOf(*polygon);
  const double height = 10.0;

  Builder builder(CCoord3<double>(), polygon.get(), c.values, height, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  access.PreProccessing();

  const CPolygon* prepared = access.Prepared();
  // Fatal on a mismatch, because the loop below indexes the expected types by the prepared loop's
  // number.
  ASSERT_EQ(prepared->LoopCount(), static_cast<int>(c.types.size()));
  for (int i = 0; i < prepared->LoopCount(); ++i) {
    SCOPED_TRACE(i);
    const CLoop* piece = prepared->GetLoop(i);
    std::vector<int> types;
    for (int j = 0; j < piece->CoedgeCount(); ++j) types.push_back(piece->GetCurve(j)->Type());
    EXPECT_EQ(types, c.types[i]);
    // Taking a circle out must leave the remaining curves joined end to end, so closedness is
    // checked for each piece.
    EXPECT_TRUE(piece->IsClosed());
  }
  // Compared exactly: without a bottom plane the height stays the same, so the slopes are only
  // made positive and regrouped, not rescaled.
  EXPECT_EQ(access.Slopes(), c.slopes);
  ASSERT_EQ(access.Angles().size(), c.slopes.size());
  // The angles follow the same grouping as the slopes. A value of -2.5 over the height 10 gives
  // atan(0.25), and a value of 0 gives the angle 0.
  for (std::size_t i = 0; i < c.slopes.size(); ++i) {
    ASSERT_EQ(access.Angles()[i].size(), c.slopes[i].size());
    for (std::size_t j = 0; j < c.slopes[i].size(); ++j)
      EXPECT_DOUBLE_EQ(access.Angles()[i][j], std::atan(c.slopes[i][j] / height));
  }
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*polygon), before));
}

constexpr int kL = kCurve2dLine;
constexpr int kA = kCurve2dArc;

INSTANTIATE_TEST_SUITE_P(
    Loops, SplitTest,
    ::testing::Values(
        // 10 mm of lines against a circle of 62.8 mm: the circle keeps the loop.
        SplitCase{"CircleLongerThanLines",
                  [] {
                    return std::vector<CCurve2d*>{Circle({0, 0}, 10), Line({10, 0}, {15, 0}),
                                                  Line({15, 0}, {10, 0})};
                  },
                  {-1, -2, -3},
                  {{kA}, {kL, kL}},
                  {{1}, {2, 3}}},
        // 38 mm of lines against 6.3 mm: the circle moves out after them.
        SplitCase{"LinesLongerThanCircle",
                  [] {
                    return std::vector<CCurve2d*>{Circle({0, 0}, 1), Line({1, 0}, {20, 0}),
                                                  Line({20, 0}, {1, 0})};
                  },
                  {-1, -2, -3},
                  {{kL, kL}, {kA}},
                  {{2, 3}, {1}}},
        // The smaller circle is inserted first, the lines after it, so they come before it.
        SplitCase{"TwoCircles",
                  [] {
                    // The small circle starts and ends at (12, 0), between the two lines. With it
                    // taken out, the first line's end still meets the second line's start, and
                    // their values 2 and 4 become neighbours in one list.
                    return std::vector<CCurve2d*>{Circle({0, 0}, 10), Line({10, 0}, {12, 0}),
                                                  Circle({10, 0}, 2), Line({12, 0}, {10, 0})};
                  },
                  {-1, -2, -3, -4},
                  {{kA}, {kL, kL}, {kA}},
                  {{1}, {2, 4}, {3}}},
        SplitCase{"NoClosedCurve",
                  [] {
                    // Without a closed curve the loop stays whole. The middle value 0 must keep
                    // its place in the list.
                    return std::vector<CCurve2d*>{Line({0, 0}, {10, 0}), Line({10, 0}, {0, 10}),
                                                  Line({0, 10}, {0, 0})};
                  },
                  {-1, 0, -2.5},
                  {{kL, kL, kL}},
                  {{1, 0, 2.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each slope list has to turn round together with its loop, otherwise values would end up on the
// wrong edges. The order of the loops themselves stays.
TEST(EarthworkBuilderPreprocessing, ReverseDataReversesTheWorkingPolygonAndEverySlopeList) {
  Owned<CPolygon> polygon(test::MakeSquareWithTriangle());
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -2, -3, -4, -5, -6, -7}, 10.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  access.PreProccessing();
  // The working polygon is read only after this step, and its forward shape is recorded before the
  // reversal.
  access.PreSimple();
  ASSERT_NE(access.Working(), nullptr);
  const test::PolygonShape forward = test::ShapeOf(*access.Working());

  access.reverseData();
  EXPECT_EQ(access.Slopes(), (std::vector<std::vector<double>>{{4, 3, 2, 1}, {7, 6, 5}}));
  const test::PolygonShape reversed = test::ShapeOf(*access.Working());
  ASSERT_EQ(reversed.size(), forward.size());
  for (std::size_t i = 0; i < forward.size(); ++i) {
    const std::size_t n = forward[i].size();
    ASSERT_EQ(reversed[i].size(), n);
    // Curve j of the reversed loop is curve n - 1 - j of the forward one with its ends swapped:
    // with n = 4, curve 0 is compared with the former curve 3.
    for (std::size_t j = 0; j < n; ++j) {
      EXPECT_EQ(reversed[i][j].start, forward[i][n - 1 - j].end);
      EXPECT_EQ(reversed[i][j].end, forward[i][n - 1 - j].start);
    }
  }
  // The prepared polygon keeps its direction.
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*access.Prepared()), forward));
}

// The outline point q seen along the plane's normal n onto the plane through p0.
CVec3<double> AlongNormal(CVec3<double> q, CVec3<double> p0, CVec3<double> n) {
  // Dividing by the squared length lets n have any length or sign. For q = (100, 100, 0), p0 = (0,
  // 0, -10) and n = (0.1, 0.2, 1), the factor is 40 / 1.05 = 38.095, which gives about (96.190,
  // 92.381, -38.095).
  return q - n * (((q - p0) * n) / n.SquareLength());
}

// The parameter is a factor of 1 or -1 on the plane's normal. Both describe the same plane, so
// both runs must meet the same expectations.
class InclinedBottomTest : public ::testing::TestWithParam<double> {};

TEST_P(InclinedBottomTest, OutlineOverTheLowPointAndTheMPlaneAlignedWithX) {
  const CVec3<double> n = CVec3<double>(0.1, 0.2, 1.0) * GetParam();  // up or down
  const CVec3<double> p0{0, 0, -10};
  Owned<CPlane> plane(new CPlane());
  plane->Create(p0, n);
  // A copy by value, to compare with the caller's plane after the builder has worked with its own.
  const CPlane planeBefore = *plane;
  Owned<CPolygon> polygon(test::MakeSquare(100.0));
  const test::PolygonShape before = test::ShapeOf(*polygon);
  const double height = 50.0;
  const std::vector<double> values{-10, -20, -10, -20};

  Builder builder(CCoord3<double>(), polygon.get(), values, height, plane.get());
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.CheckValidation());
  access.PreProccessing();
  access.DetermineEWSType();

  // The outline's corners are the extremes of its lines on the plane.
  CVec3<double> low{0, 0, 1e100};
  // The corner (100, 100) wins with z of about -38.095; the others lie at about -9.524, -19.048
  // and -28.571.
  for (CVec3<double> q : {CVec3<double>{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}) {
    const CVec3<double> p = AlongNormal(q, p0, n);
    if (p.z < low.z) low = p;
  }
  EXPECT_NEAR(access.BottomZ(), low.z, 1e-9);
  EXPECT_NEAR(access.LowestPoint().x, low.x, 1e-9);
  EXPECT_NEAR(access.LowestPoint().y, low.y, 1e-9);

  // The outline is shifted so that the low point comes to x = y = 0. The box then runs from about
  // (-96.190, -92.381) to (3.810, 7.619).
  const CBox2<double> box = access.Prepared()->Box();
  EXPECT_NEAR(box.min.x, -low.x, 1e-9);
  EXPECT_NEAR(box.min.y, -low.y, 1e-9);
  EXPECT_NEAR(box.max.x, 100 - low.x, 1e-9);
  EXPECT_NEAR(box.max.y, 100 - low.y, 1e-9);

  const CPlane* mPlane = access.MPlane();
  ASSERT_NE(mPlane, nullptr);
  const CVec3<double> normal = mPlane->GetNormal();
  // Must hold in the run with the downward normal too, so the stored plane is turned to face up
  // whatever the input's sense.
  EXPECT_GT(normal.z, 0.0);
  // Moved with the outline and lowered by the bottom elevation, the plane runs through the
  // origin: z = -(n.x x + n.y y) / n.z.
  const CVec3<double> above0{0, 0, 0};
  // The point of the plane over x = 1, y = 0, here at z = -0.1. The quotient is the same for both
  // signs of the normal.
  const CVec3<double> above1{1, 0, -n.x / n.z};
  CVec3<double> x = above1 - above0;
  x *= 1.0 / x.Length();
  EXPECT_NEAR((mPlane->Pos() - above0).Length(), 0.0, 1e-9);
  EXPECT_NEAR((mPlane->DirU() - x).Length(), 0.0, 1e-12);
  // The second axis completes a right-handed frame with the normal, so it depends on the normal
  // facing up.
  EXPECT_NEAR((mPlane->DirV() - (normal ^ x)).Length(), 0.0, 1e-12);
  EXPECT_NEAR((mPlane->GetPoint(0, 0) - above0).Length(), 0.0, 1e-9);

  // The height now counts from the low point: 50 + 38.095 = 88.095. The gradients must survive
  // this, so each offset grows in proportion: 10 becomes 0.2 * 88.095 = 17.619, and 20 becomes
  // 35.238.
  const double lowered = height - low.z;
  EXPECT_NEAR(access.Height(), lowered, 1e-9);
  ASSERT_EQ(access.Slopes().size(), 1u);
  for (std::size_t j = 0; j < values.size(); ++j)
    EXPECT_NEAR(access.Slopes()[0][j], std::tan(std::atan(-values[j] / height)) * lowered, 1e-9);
  EXPECT_EQ(access.Type(), 0);

  EXPECT_TRUE(test::SameShape(test::ShapeOf(*polygon), before));
  EXPECT_EQ(plane->Pos(), planeBefore.Pos());
  EXPECT_EQ(plane->DirU(), planeBefore.DirU());
}

// Test names may hold only letters, digits and underscores, so the sign is turned into a word.
INSTANTIATE_TEST_SUITE_P(Normals, InclinedBottomTest, ::testing::Values(1.0, -1.0),
                         [](const auto& info) { return info.param > 0 ? "Up" : "Down"; });

// A level bottom plane at z = -3, given with a downward normal, must have no effect: the height
// stays 20 instead of growing to 23, and the outline is not shifted.
TEST(EarthworkBuilderPreprocessing, HorizontalBottomIsDroppedAndTheTypeIsSimple) {
  Owned<CPlane> plane(new CPlane());
  plane->Create({0, 0, -3}, {0, 0, -1});
  Owned<CPolygon> polygon(test::MakeSquare(100.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 20.0,
                  plane.get());
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.CheckValidation());
  access.PreProccessing();
  access.DetermineEWSType();
  EXPECT_EQ(access.Bottom(), nullptr);
  EXPECT_EQ(access.MPlane(), nullptr);
  EXPECT_EQ(access.Type(), 1);
  EXPECT_EQ(access.Height(), 20.0);
  EXPECT_EQ(access.Prepared()->Box().min, CVec2<double>(0, 0));
}

TEST(EarthworkBuilderPreprocessing, SplitPiecesGoBeforeTheFollowingLoops) {
  Owned<CPolygon> polygon(new CPolygon());
  CLoop* mixed = new CLoop();
  // The circle of about 628 mm outweighs the 20 mm of lines and keeps loop 0. The lines become
  // loop 1, which pushes the inner square from loop 1 to loop 2, and its values 4 to 7 must move
  // with it.
  mixed->AddCurve(Circle({0, 0}, 100), false);
  mixed->AddCurve(Line({100, 0}, {110, 0}), false);
  mixed->AddCurve(Line({110, 0}, {100, 0}), false);
  polygon->AddLoop(mixed);
  polygon->AddLoop(test::MakeLineLoop({{-10, -10}, {-10, 10}, {10, 10}, {10, -10}}));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -2, -3, -4, -5, -6, -7}, 10.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  access.PreProccessing();
  ASSERT_EQ(access.Prepared()->LoopCount(), 3);
  EXPECT_EQ(access.Prepared()->GetLoop(2)->CoedgeCount(), 4);
  EXPECT_EQ(access.Slopes(), (std::vector<std::vector<double>>{{1}, {2, 3}, {4, 5, 6, 7}}));
  // The angles have to shift with the slopes: the last value, 7, is now found at loop 2, edge 3.
  EXPECT_DOUBLE_EQ(access.Angles()[2][3], std::atan(7.0 / 10.0));
}

// The simple build's wrapper puts a loop body back where preprocessing took the outline from.
TEST(EarthworkBuilderPlacement, PostSimpleUndoesTheInclinedShift) {
  Owned<CPlane> plane(new CPlane());
  plane->Create({0, 0, -10}, {0.1, 0.2, 1.0});
  Owned<CPolygon> polygon(test::MakeSquare(100.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -10.0), 50.0,
                  plane.get());
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.CheckValidation());
  // DetermineEWSType is left out here. In the inclined test, which calls it, the bottom elevation
  // is that of the low point, about -38.095; here it is expected to be -10.
  access.PreProccessing();
  const CVec2<double> low = access.LowestPoint();
  access.PreSimple();
  // The plane is still held: the bottom elevation is the z of its origin.
  EXPECT_EQ(access.BottomZ(), -10.0);

  CBrepBody* raw = test::MakeCube();
  Owned<CBrepBody> cube(raw);
  // The checks below read the body through its owner, so the move has to happen in place.
  access.PostSimple(raw);
  const CBox3<double> box = cube->Box();
  EXPECT_NEAR((box.min - CVec3<double>(low.x, low.y, -10.0)).Length(), 0.0, 1e-9);
  // A pure shift keeps the 6 faces, the 12 edges and the unit volume.
  EXPECT_TRUE(test::IsSolid(cube.get(), {6, 12, 1.0}));
}

TEST(EarthworkBuilderPlacement, HandleTransformMapsLocalToWorld) {
  // A quarter turn: local x runs along world y and local y against world x. Being unsymmetric, it
  // tells the mapping from its inverse, which would send (1, 0, 0) to (100, 49, 3) instead of
  // (100, 51, 3).
  CCoord3<double> frame;
  frame.origin = {100, 50, 3};
  frame.X = {0, 1, 0};
  frame.Y = {-1, 0, 0};
  frame.Z = {0, 0, 1};
  Owned<CPolygon> polygon(test::MakeSquare(1.0));
  Builder builder(frame, polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);

  CBrepBody* raw = test::MakeCube();
  Owned<CBrepBody> cube(raw);
  ASSERT_NE(raw, nullptr);
  access.HandleTransform(raw);
  // The body must stay the same object, because the owner still holds this pointer.
  ASSERT_EQ(raw, cube.get());

  bool found = false;
  for (int i = 0; i < cube->EdgeCount(); ++i) {
    const CCurve3d* curve = cube->GetEdge(i)->Curve();
    for (const CVec3<double>& p : {curve->StartPoint(), curve->EndPoint()})
      if ((p - CVec3<double>(100, 51, 3)).Length() < 1e-12) found = true;
  }
  EXPECT_TRUE(found) << "local (1, 0, 0) should lie at (100, 51, 3)";
  const CBox3<double> box = cube->Box();
  // Local y from 0 to 1 runs against world x, so the cube spans 99 to 100 there, not 100 to 101.
  EXPECT_NEAR((box.min - CVec3<double>(99, 50, 3)).Length(), 0.0, 1e-12);
  EXPECT_NEAR((box.max - CVec3<double>(100, 51, 4)).Length(), 0.0, 1e-12);
  EXPECT_TRUE(test::IsSolid(cube.get(), {6, 12, 1.0 * 1.0 * 1.0}));

  // A null body has to pass through and stay null.
  CBrepBody* none = nullptr;
  access.HandleTransform(none);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace ormo
