/*
 * Checks CPolygonOperator, which edits its own copy of a polygon, and the helpers
 * ArePointsNearlyCollinear and ArcFromThreePoints. Edits of the square are table rows: EditTest
 * builds the row's fixture, runs the edit on a fresh operator, fetches the modified polygon and
 * compares it with the expected outline, the required joints and, where one is given, the area.
 * Separate tests cover the independence of copies, a null polygon and the release of refused
 * curves. The last part runs long chains of edits on regular outlines, where the result of one
 * edit is the input of the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/vec.h"
#include "ormo/road.h"
#include "road/polygon_edit.h"
#include "road/polygon_edit_fixtures.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::ArcSpec;
using test::Circumcentre;
using test::CurveSpec;
using test::LineSpec;
using test::Outline;
using test::Owned;
using test::SagittaArc;
using test::SquareCorner;
using test::SquareFixture;
using test::SquareOutline;
using test::Vec2;

// Both checks fail at compile time, before a test can run, if a copy operation becomes available.
static_assert(!std::is_copy_constructible_v<CPolygonOperator>, "the editor owns its copy");
static_assert(!std::is_copy_assignable_v<CPolygonOperator>, "the editor owns its copy");

// Plays two parts: a coordinate or angle that the editor must refuse, and in EditCase::area the
// mark for an area that is not checked. It compares unequal even to itself, so it has to be
// recognised with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Squares of 1000 mm, counter-clockwise from the origin (corners P0 .. P3).
const Vec2 P0 = SquareCorner(0), P1 = SquareCorner(1), P2 = SquareCorner(2), P3 = SquareCorner(3);
// The right side an arc: curves bottom, right arc, top, left.
const SquareFixture kArcRight{0, 1u << 1};
// The same square entered at the top, so that the arc is the last curve.
const SquareFixture kArcLast{2, 1u << 1};
// Arcs on the right and the top side.
const SquareFixture kTwoArcs{0, (1u << 1) | (1u << 2)};
// The left side an arc: the right side is a line between two lines.
const SquareFixture kArcLeft{0, 1u << 3};
// The bottom side a NURBS curve before the right arc; the right side a NURBS curve.
const SquareFixture kNurbsBeforeArc{0, 1u << 1, 1u << 0};
// The positional values are firstSide, arcSides, nurbsSides, emptyLoop and circle; here bit 1 of
// the third value selects side 1.
const SquareFixture kNurbsRight{0, 0, 1u << 1};
// Loop 0 is that of kArcRight. Loop 1 exists but holds no curves, which lets a case tell an empty
// loop from a missing one, such as loop 2.
const SquareFixture kWithEmptyLoop{0, 1u << 1, 0, true};
// MakeSquare returns from its circle branch before it looks at the side fields, so their zeros
// have no effect.
const SquareFixture kCircle{0, 0, 0, false, true};

// The arc side of kArcRight: centre (475, 500), radius 725 mm, counter-clockwise.
const Vec2 kArcCentre(475, 500);
// From half the chord and the height: (500^2 + 200^2) / (2 * 200) = 725. The arc reaches x = 1200,
// so the centre's x is 1200 - 725 = 475.
constexpr double kArcRadius = 725;

// How joined the edited loop must be.
enum class Joints {
  // Also demanded of a loop whose edit was refused, since the fixtures start out closed.
  kClosed,  // each curve ends where the next starts, the last where the first starts; valid
  kJoined,  // each curve ends where the next starts (an open chain)
  kAny,     // an edit that changes only its own position may leave gaps
};

// One row of the edit table. A row for refusals chains its calls with ||, so the edit returns
// false only if each call in the chain was refused. Such a row leaves expected empty, because the
// test then compares with the fixture's own outline.
struct EditCase {
  const char* name;
  SquareFixture fixture;
  std::function<bool(CPolygonOperator&)> edit;
  bool applied;      // what the edit returns; false: the polygon must be unchanged
  Joints joints;     // of loop 0 after the edit
  Outline expected;  // loop 0 after the edit (the fixture's outline when not applied)
  double area;       // of the edited polygon when closed (mm^2); NaN: not checked
};

// checkValidity: the polygon must pass IsValid(0x101F) when closed (not for a fixture that
// does not pass it itself).
void ExpectJoints(const CPolygon& polygon, Joints joints, bool checkValidity) {
  CLoop* loop = polygon.GetLoop(0);
  // A failure here ends this helper only; the calling test carries on after it.
  ASSERT_NE(loop, nullptr);
  int n = loop->CoedgeCount();
  // An empty loop has no joints, and the index n - 1 used below would be -1 for it.
  if (joints == Joints::kAny || n == 0) return;
  // Stops one short of the last curve: the joint from there back to curve 0 is required only of a
  // closed loop.
  for (int i = 0; i + 1 < n; ++i) {
    EXPECT_VEC_NEAR(loop->GetCurve(i)->EndPoint(), loop->GetCurve(i + 1)->StartPoint(), 1e-9)
        << "joint after curve " << i;
  }
  if (joints != Joints::kClosed) return;
  EXPECT_VEC_NEAR(loop->GetCurve(n - 1)->EndPoint(), loop->GetCurve(0)->StartPoint(), 1e-9);
  if (checkValidity) {
    EXPECT_TRUE(polygon.IsValid(0x101F));
  }
}

class EditTest : public ::testing::TestWithParam<EditCase> {};

// The edit is judged twice, by its return value and by the polygon fetched afterwards. An edit
// that reports a refusal after it has already changed something is caught by the second check.
TEST_P(EditTest, EditedOutline) {
  const EditCase& c = GetParam();
  Owned<CPolygon> original = test::MakeSquare(c.fixture);
  // The operator gets a plain pointer and the test keeps ownership. The original must outlive the
  // edit, as it is the reference for the checks at the end.
  CPolygonOperator op(original.get());
  // An expectation and not an assertion, so that a wrong return value still lets the outline be
  // compared and reported.
  EXPECT_EQ(c.edit(op), c.applied);

  // The caller has to release the returned polygon, which Owned does here.
  Owned<CPolygon> edited(op.GetModifiedPolygon());
  ASSERT_NE(edited, nullptr);
  // A refused edit is measured against the unedited fixture, whatever the row holds in expected.
  EXPECT_TRUE(test::MatchesOutline(*edited, 0, c.applied ? c.expected : SquareOutline(c.fixture)));
  // A refused edit must leave the loop closed, whatever level the row names. Validity is demanded
  // only if the unedited polygon passes the same check.
  ExpectJoints(*edited, c.applied ? c.joints : Joints::kClosed, original->IsValid(0x101F));
  if (!std::isnan(c.area)) {
    // The tolerance is relative: for an area of 1000000 mm^2 it is 0.001 mm^2.
    EXPECT_NEAR(edited->Area(), c.area, 1e-9 * c.area);
  }
  // Other loops are never touched, and neither is the caller's polygon.
  ASSERT_EQ(edited->LoopCount(), original->LoopCount());
  // Starts at 1 because loop 0 has been compared curve by curve above. For the other loops only
  // the number of curves is compared.
  for (int i = 1; i < original->LoopCount(); ++i)
    EXPECT_EQ(edited->GetLoop(i)->CoedgeCount(), original->GetLoop(i)->CoedgeCount());
  // Looked at after the edit, so that a change reaching the caller's polygon through the
  // operator's copy would show.
  EXPECT_TRUE(test::MatchesOutline(*original, 0, SquareOutline(c.fixture)));
}

// GoogleTest appends this to the test's name, so the names must be unique within a suite and
// consist of letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; }

// The outline that the expectations of kArcRight start from. Its positions are 0 for the bottom, 1
// for the right arc, 2 for the top and 3 for the left side; the positions passed to With, Without
// and Replaced refer to these.
const Outline kA = SquareOutline(kArcRight);
// The square's 1000000 mm^2 and one segment of about 137500 mm^2.
const double kAreaA = test::SquareArea(kArcRight);
const CurveSpec kRightArc = ArcSpec(P1, P2, kArcCentre, kArcRadius, 1);

// The almost straight arc from a to c through (nearly) collinear points: its centre lies
// 1000 |c - a| from the chord's middle point, on the left of a->c.
CurveSpec AlmostStraightArc(const Vec2& a, const Vec2& c) {
  // The unit vector along the chord; (-u.y, u.x) then points to its left. For P1 to P2 the centre
  // falls at (-999000, 500), and the arc stands only about 1000 / 8000 = 0.125 mm over its chord.
  // The two points must differ, or the length divided by is zero.
  Vec2 u = (c - a) / (c - a).Length();
  Vec2 centre = (a + c) * 0.5 + Vec2(-u.y, u.x) * (1000 * (c - a).Length());
  return ArcSpec(a, c, centre, (a - centre).Length(), 1);
}

// Vertices and curves added to a loop. An appended vertex or curve leaves an open chain, because
// the last curve no longer ends where curve 0 starts. An inserted vertex replaces one curve by two
// and keeps the loop closed.
INSTANTIATE_TEST_SUITE_P(AppendAndInsert, EditTest,
                         ::testing::Values(EditCase{"AppendVertexAfterLine", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Curve 3 is a line ending at P0, so the new curve
                                                      // is a line from there and takes position 4.
                                                      return op.AppendVertex(0, {-500, 0});
                                                    },
                                                    true, Joints::kJoined,
                                                    test::With(kA, 4, LineSpec(P0, {-500, 0})),
                                                    kNaN},
                                           // Chord 600 mm up from (1000, 1000), height 200 mm on
                                           // its left: radius 325 mm, the centre 125 mm to the
                                           // right of the chord, clockwise.
                                           EditCase{"AppendVertexAfterArc", kArcLast,
                                                    [](CPolygonOperator& op) {
                                                      // The loop of kArcLast ends with the right arc, at
                                                      // P2. The new arc's numbers come from half its chord
                                                      // and its height: (300^2 + 200^2) / (2 * 200) = 325,
                                                      // and 325 - 200 = 125.
                                                      return op.AppendVertex(0, {1000, 1600});
                                                    },
                                                    true, Joints::kJoined,
                                                    test::With(SquareOutline(kArcLast), 4,
                                                               ArcSpec(P2, {1000, 1600},
                                                                       {1125, 1300}, 325, -1)),
                                                    kNaN},
                                           EditCase{"AppendVertexOnTheLastPoint",
                                                    kArcLast,
                                                    [](CPolygonOperator& op) {
                                                      // The loop already ends at P2, so the new curve
                                                      // would have no length.
                                                      return op.AppendVertex(0, P2);
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"AppendVertexOnAnEmptyOrMissingLoop",
                                                    kWithEmptyLoop,
                                                    [](CPolygonOperator& op) {
                                                      // Loop 1 exists but has no last point to continue
                                                      // from; loops 2 and -1 lie outside the two loops of
                                                      // this fixture. Each call runs only if the one
                                                      // before it was refused.
                                                      return op.AppendVertex(1, {5, 5}) ||
                                                             op.AppendVertex(2, {5, 5}) ||
                                                             op.AppendVertex(-1, {5, 5});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"AppendVertexNotANumber",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // One coordinate that is not a number is enough for
                                                      // a refusal, even though the other one is valid.
                                                      return op.AppendVertex(0, {kNaN, 0});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"InsertVertexOnLine", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Curve 0 gives way to two lines that meet 100 mm
                                                      // below the square. The loop grows by the triangle
                                                      // under the old bottom side, 1000 * 100 / 2 = 50000
                                                      // mm^2.
                                                      return op.InsertVertex(0, 0, {500, -100});
                                                    },
                                                    true, Joints::kClosed,
                                                    test::Replaced(kA, 0, 1,
                                                                   {LineSpec(P0, {500, -100}),
                                                                    LineSpec({500, -100}, P1)}),
                                                    kAreaA + 1000 * 100 / 2},
                                           // The old arc stands 200 mm over 1000 mm, bulging right:
                                           // both halves keep 1/5.
                                           EditCase{
                                               "InsertVertexOffTheArc", kArcRight,
                                               [](CPolygonOperator& op) {
                                                 // The point does not lie on the old arc, so both
                                                 // halves get circles of their own. The chord of
                                                 // about 412.3 mm is given a height of 82.5 mm, and
                                                 // the chord of about 608.3 mm one of 121.7 mm.
                                                 return op.InsertVertex(0, 1, {1100, 400});
                                               },
                                               true, Joints::kClosed,
                                               test::Replaced(
                                                   kA, 1, 1,
                                                   {SagittaArc(P1, {1100, 400},
                                                               (Vec2(1100, 400) - P1).Length() / 5,
                                                               -1),
                                                    SagittaArc({1100, 400}, P2,
                                                               (P2 - Vec2(1100, 400)).Length() / 5,
                                                               -1)}),
                                               kNaN},
                                           EditCase{"InsertVertexAtTheArcStart",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // The first of the two new curves would run from P1
                                                      // to P1.
                                                      return op.InsertVertex(0, 1, P1);
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           // A full circle has no chord to keep a ratio to.
                                           EditCase{"InsertVertexOnAFullCircle",
                                                    kCircle,
                                                    [](CPolygonOperator& op) {
                                                      // Curve 0 starts and ends at (500, 0), so the length
                                                      // to divide its height by is zero.
                                                      return op.InsertVertex(0, 0, {0, 700});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"InsertVertexOnAMissingCurve",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // The loop has curves 0 to 3, so 4 is the first
                                                      // index past the end. The last call names an
                                                      // existing curve and has to fail on its point alone.
                                                      return op.InsertVertex(0, 4, {5, 5}) ||
                                                             op.InsertVertex(0, -1, {5, 5}) ||
                                                             op.InsertVertex(1, 0, {5, 5}) ||
                                                             op.InsertVertex(0, 0, {0, kNaN});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"AppendCurve", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // A successful append returns the position of the
                                                      // new curve, so the 4 also shows that it went to the
                                                      // end of the loop.
                                                      return op.AppendCurve(
                                                                 0, new CLine2d(P0, {-500, 0})) ==
                                                             4;
                                                    },
                                                    true, Joints::kJoined,
                                                    test::With(kA, 4, LineSpec(P0, {-500, 0})),
                                                    kNaN},
                                           EditCase{
                                               "InsertCurveChangesOnlyItsPosition", kArcRight,
                                               [](CPolygonOperator& op) {
                                                 // The line touches neither of its neighbours. It is
                                                 // stored as given and they are not adapted, which
                                                 // leaves a gap on both sides of it and rules out a
                                                 // check of the joints.
                                                 return op.InsertCurve(
                                                     0, 1, new CLine2d({2000, 0}, {2000, 5}));
                                               },
                                               true, Joints::kAny,
                                               test::With(kA, 1, LineSpec({2000, 0}, {2000, 5})),
                                               kNaN},
                                           // The refused curves are released (the leak checker sees
                                           // any that is not).
                                           EditCase{"CurvesRefused",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // AppendCurve reports a refusal as -1 and
                                                      // InsertCurve as false, hence the mixed comparisons.
                                                      // The calls use, in turn, a missing loop, a position
                                                      // beyond the end, a negative loop, a null curve for
                                                      // both functions, an arc made from three points of
                                                      // one line, and a line whose end is not a number.
                                                      // The last two name valid places, so the curve
                                                      // itself must be the reason.
                                                      return op.AppendCurve(
                                                                 5, new CLine2d(P0, P2)) != -1 ||
                                                             op.InsertCurve(0, 9,
                                                                            new CLine2d(P0, P2)) ||
                                                             op.InsertCurve(-1, 0,
                                                                            new CLine2d(P0, P2)) ||
                                                             op.AppendCurve(0, nullptr) != -1 ||
                                                             op.InsertCurve(0, 0, nullptr) ||
                                                             op.AppendCurve(
                                                                 0, new CArc2d(P0, P1, {500, 0})) !=
                                                                 -1 ||
                                                             op.InsertCurve(
                                                                 0, 0, new CLine2d(P0, {kNaN, 0}));
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN}),
                         CaseName);

// Edits that cut a curve in two or take one away. A split keeps the shape and therefore the area.
// A deletion leaves an open chain at the ends of the loop, a straight connection between two
// curves, or a gap, depending on what is deleted.
INSTANTIATE_TEST_SUITE_P(SplitAndDelete, EditTest,
                         ::testing::Values(EditCase{"SplitCurveNearestTheStart",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // The point is taken to the nearest point of the
                                                      // curve. For the bottom side that is its start P0,
                                                      // and a split there would leave a piece without
                                                      // length.
                                                      return op.SplitCurve(0, 0, {-50, -30});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"SplitArcNearestItsStart",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Seen from the arc's centre (475, 500), the point
                                                      // lies at about -52 degrees, before the arc's start
                                                      // at about -44 degrees. The nearest point is
                                                      // therefore the start P1.
                                                      return op.SplitCurve(0, 1, {1100, -300});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"SplitLine", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // The query point need not lie on the curve: (300,
                                                      // 77) is dropped onto the bottom side at (300, 0).
                                                      return op.SplitCurve(0, 0, {300, 77});
                                                    },
                                                    true, Joints::kClosed,
                                                    test::Replaced(kA, 0, 1,
                                                                   {LineSpec(P0, {300, 0}),
                                                                    LineSpec({300, 0}, P1)}),
                                                    kAreaA},
                                           EditCase{
                                               "SplitArc", kArcRight,
                                               [](CPolygonOperator& op) {
                                                 // The point is level with the centre, so the nearest
                                                 // point of the arc is (475 + 725, 500) = (1200,
                                                 // 500). Both pieces keep the old centre, radius and
                                                 // sense.
                                                 return op.SplitCurve(0, 1, {2000, 500});
                                               },
                                               true, Joints::kClosed,
                                               test::Replaced(kA, 1, 1,
                                                              {ArcSpec(P1, {1200, 500}, kArcCentre,
                                                                       kArcRadius, 1),
                                                               ArcSpec({1200, 500}, P2,
                                                                       kArcCentre, kArcRadius, 1)}),
                                               kAreaA},
                                           EditCase{"SplitCurveOfAnotherTypeOrMissing",
                                                    kNurbsRight,
                                                    [](CPolygonOperator& op) {
                                                      // Curve 1 is the NURBS side, which is not split even
                                                      // though the point lies on it. The other two calls
                                                      // fail on a missing curve and on a point that is not
                                                      // a number.
                                                      return op.SplitCurve(0, 1, {1000, 500}) ||
                                                             op.SplitCurve(0, 7, {0, 0}) ||
                                                             op.SplitCurve(0, 0, {kNaN, 0});
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"DeleteFirstVertex", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Four curves have vertices 0 to 4. Vertex 0 belongs
                                                      // to curve 0 alone, so that curve goes, and the
                                                      // remaining chain runs from P1 to P0.
                                                      return op.DeleteVertex(0, 0);
                                                    },
                                                    true, Joints::kJoined, test::Without(kA, 0, 1),
                                                    kNaN},
                                           EditCase{"DeleteLastVertex", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Vertex 4 is the end of the last curve. Curve 3 is
                                                      // removed with it, and the chain runs from P0 to P3.
                                                      return op.DeleteVertex(0, 4);
                                                    },
                                                    true, Joints::kJoined, test::Without(kA, 3, 4),
                                                    kNaN},
                                           // The right and the top arc give way to the diagonal:
                                           // half the square is left.
                                           EditCase{
                                               "DeleteVertexBetweenTwoArcs", kTwoArcs,
                                               [](CPolygonOperator& op) {
                                                 // Vertex 2 is P2, where curves 1 and 2 meet. The
                                                 // expected outline first drops curve 2 and then puts
                                                 // the line from P1 to P3 in place of curve 1; the
                                                 // triangle P0, P1, P3 remains.
                                                 return op.DeleteVertex(0, 2);
                                               },
                                               true, Joints::kClosed,
                                               test::Replaced(test::Without(SquareOutline(kTwoArcs),
                                                                            2, 3),
                                                              1, 1, {LineSpec(P1, P3)}),
                                               500000},
                                           EditCase{"DeleteVertexOutsideTheLoop",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Vertex 4 would still exist, as the end of the last
                                                      // curve, so 5 is the first one past the end.
                                                      return op.DeleteVertex(0, 5) ||
                                                             op.DeleteVertex(0, -1) ||
                                                             op.DeleteVertex(1, 0);
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN},
                                           EditCase{"DeleteCurveLeavesItsNeighbours", kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Unlike DeleteVertex, this puts nothing in place of
                                                      // the arc: the bottom ends at P1 and the next curve
                                                      // starts at P2.
                                                      return op.DeleteCurve(0, 1);
                                                    },
                                                    true, Joints::kAny, test::Without(kA, 1, 2),
                                                    kNaN},
                                           EditCase{"DeleteMissingCurve",
                                                    kArcRight,
                                                    [](CPolygonOperator& op) {
                                                      // Curve indices end at 3, one earlier than vertex
                                                      // indices, so 4 is refused here.
                                                      return op.DeleteCurve(0, 4) ||
                                                             op.DeleteCurve(0, -1) ||
                                                             op.DeleteCurve(1, 0);
                                                    },
                                                    false,
                                                    Joints::kClosed,
                                                    {},
                                                    kNaN}),
                         CaseName);

// The collinear drags of the right arc (ends P1 and P2, mid point M = (1200, 500)).
const Vec2 kArcMid(1200, 500);

// MoveVertex takes loop, curve, handle and point; handle 0 is the curve's start, 1 its middle and
// 2 its end. Dragging a line's middle shifts the whole line: taking (1000, 500) to (1100, 600)
// moves both ends by (100, 100). Dragging an arc's end lays a new circle through its other end,
// its old middle and the new point. The neighbour that meets a moved end is rebuilt as well, so
// the loop stays joined, except at the start of curve 0, which the last curve does not follow.
INSTANTIATE_TEST_SUITE_P(
    MoveVertex, EditTest,
    ::testing::Values(
        // The right side moved by (100, 100); the bottom and the top follow its ends.
        EditCase{"LineByItsMiddle", kArcLeft,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 1, {1100, 600}); }, true,
                 Joints::kClosed,
                 test::Replaced(SquareOutline(kArcLeft), 0, 3,
                                {LineSpec(P0, {1100, 100}), LineSpec({1100, 100}, {1100, 1100}),
                                 LineSpec({1100, 1100}, P3)}),
                 kNaN},
        // The top moved by (100, 300): the arc before it keeps its start and its mid point.
        EditCase{"LineByItsMiddleAfterAnArc", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 2, 1, {600, 1300}); }, true,
                 Joints::kClosed,
                 test::Replaced(
                     kA, 1, 3,
                     {ArcSpec(P1, {1100, 1300}, Circumcentre(P1, kArcMid, {1100, 1300}),
                              (P1 - Circumcentre(P1, kArcMid, {1100, 1300})).Length(), 1),
                      LineSpec({1100, 1300}, {100, 1300}), LineSpec({100, 1300}, P0)}),
                 kNaN},
        // Through (1500, 500): the half circle on the chord.
        EditCase{"ArcByItsMiddle", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 1, {1500, 500}); }, true,
                 Joints::kClosed, test::Replaced(kA, 1, 1, {ArcSpec(P1, P2, {1000, 500}, 500, 1)}),
                 1000000 + kPi * 500 * 500 / 2},
        EditCase{"FirstCurveStartHasNoPrevious", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 0, 0, {-100, -100}); }, true,
                 Joints::kJoined, test::Replaced(kA, 0, 1, {LineSpec({-100, -100}, P1)}), kNaN},
        // In the three collinear drags below, the middle point (M, or the dragged middle) is
        // the middle of the new chord: the centre lies 1000 chords from it.
        EditCase{"ArcStartCollinear", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 0, {1400, 0}); }, true,
                 Joints::kClosed,
                 test::Replaced(kA, 0, 2,
                                {LineSpec(P0, {1400, 0}), AlmostStraightArc({1400, 0}, P2)}),
                 kNaN},
        EditCase{"ArcMiddleCollinear", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 1, {1000, 500}); }, true,
                 Joints::kClosed, test::Replaced(kA, 1, 1, {AlmostStraightArc(P1, P2)}),
                 kNaN},
        EditCase{"ArcEndCollinear", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 2, {1400, 1000}); }, true,
                 Joints::kClosed,
                 test::Replaced(kA, 1, 2,
                                {AlmostStraightArc(P1, {1400, 1000}),
                                 LineSpec({1400, 1000}, P3)}),
                 kNaN},
        // S, M and p collinear with M beyond p: the arc still ends at p and the loop stays
        // joined (a centre above M would miss p by 0.13 mm).
        EditCase{"ArcEndCollinearOffTheChordMiddle", kArcRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 2, {1300, 750}); }, true,
                 Joints::kClosed,
                 test::Replaced(kA, 1, 2,
                                {AlmostStraightArc(P1, {1300, 750}), LineSpec({1300, 750}, P3)}),
                 kNaN},
        EditCase{"OtherHandles", kArcRight,
                 [](CPolygonOperator& op) {
                   // Handles other than 0, 1 and 2 are refused, although the curve and the point
                   // are valid.
                   return op.MoveVertex(0, 1, 3, {5, 5}) || op.MoveVertex(0, 1, -1, {5, 5});
                 },
                 false, Joints::kClosed, {}, kNaN},
        EditCase{"MissingCurveOrBadPoint", kArcRight,
                 [](CPolygonOperator& op) {
                   // The first three calls name a missing curve or loop. The last two name an
                   // existing handle and must fail on the point: one is not a number, the other is
                   // finite but out of range at 2e8 mm.
                   return op.MoveVertex(0, 4, 0, {5, 5}) || op.MoveVertex(0, -1, 0, {5, 5}) ||
                          op.MoveVertex(1, 0, 0, {5, 5}) || op.MoveVertex(0, 1, 1, {kNaN, 0}) ||
                          op.MoveVertex(0, 1, 1, {2e8, 0});
                 },
                 false, Joints::kClosed, {}, kNaN},
        // An arc or a line whose ends would meet cannot be made.
        EditCase{"EndsWouldMeet", kArcRight,
                 [](CPolygonOperator& op) {
                   // These put one end of a curve exactly on its other end: the arc's end on P1,
                   // the arc's start on P2, and the end of the top line on its start P2.
                   return op.MoveVertex(0, 1, 2, P1) || op.MoveVertex(0, 1, 0, P2) ||
                          op.MoveVertex(0, 2, 2, P2);
                 },
                 false, Joints::kClosed, {}, kNaN},
        // A NURBS neighbour cannot follow, so the arc after it does not move either.
        EditCase{"NeighbourOfAnotherType", kNurbsBeforeArc,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 0, {1100, 0}); }, false,
                 Joints::kClosed, {}, kNaN},
        // A curve of another type stays; the start handle still moves the previous end.
        EditCase{"StartOfACurveOfAnotherType", kNurbsRight,
                 [](CPolygonOperator& op) { return op.MoveVertex(0, 1, 0, {1100, -100}); }, true,
                 Joints::kAny,
                 test::Replaced(SquareOutline(kNurbsRight), 0, 1, {LineSpec(P0, {1100, -100})}),
                 kNaN}),
    CaseName);

// Changes of a curve's type, and moves of the whole polygon. ConvertLineToArc lays a circle
// through the line's ends and a third point: the left side through (-500, 500) becomes a half
// circle about (0, 500), which adds pi * 500^2 / 2 to the area. Moving and rotating keep the area,
// so it must match that of the unmoved square.
INSTANTIATE_TEST_SUITE_P(
    ShapesAndPlacement, EditTest,
    ::testing::Values(
        EditCase{"ArcToLine", kArcRight,
                 [](CPolygonOperator& op) { return op.ConvertArcToLine(0, 1); }, true,
                 Joints::kClosed, test::Replaced(kA, 1, 1, {LineSpec(P1, P2)}), 1000000},
        EditCase{"LineToArc", kArcRight,
                 [](CPolygonOperator& op) { return op.ConvertLineToArc(0, 3, {-500, 500}); }, true,
                 Joints::kClosed, test::Replaced(kA, 3, 1, {ArcSpec(P3, P0, {0, 500}, 500, 1)}),
                 kAreaA + kPi * 500 * 500 / 2},
        EditCase{"ArcToLineToArc", kArcRight,
                 [](CPolygonOperator& op) {
                   // The second conversion works from the line and the given point, not from the
                   // arc that stood there before, so the result has a radius of 500 mm instead of
                   // 725 mm.
                   return op.ConvertArcToLine(0, 1) && op.ConvertLineToArc(0, 1, {1500, 500});
                 },
                 true, Joints::kClosed, test::Replaced(kA, 1, 1, {ArcSpec(P1, P2, {1000, 500}, 500, 1)}),
                 1000000 + kPi * 500 * 500 / 2},
        EditCase{"ConvertCurveOfTheOtherTypeOrMissing", kArcRight,
                 [](CPolygonOperator& op) {
                   // Curve 0 is already a line and curve 1 already an arc; neither conversion
                   // counts as a success without a change. Curve 4 and loop 3 do not exist.
                   return op.ConvertArcToLine(0, 0) || op.ConvertLineToArc(0, 1, {1500, 500}) ||
                          op.ConvertArcToLine(0, 4) || op.ConvertLineToArc(3, 0, {5, 5});
                 },
                 false, Joints::kClosed, {}, kNaN},
        // A point on the line, or no point at all, gives no circle.
        EditCase{"LineToArcWithoutACircle", kArcRight,
                 [](CPolygonOperator& op) {
                   // Here a point on the line is refused, whereas MoveVertex accepts an arc's
                   // middle dragged onto its chord and makes an almost straight arc.
                   return op.ConvertLineToArc(0, 0, {500, 0}) ||
                          op.ConvertLineToArc(0, 0, {kNaN, 5});
                 },
                 false, Joints::kClosed, {}, kNaN},
        EditCase{"Move", kArcRight,
                 [](CPolygonOperator& op) {
                   // The result of Move is not used. The lambda returns true itself, which makes
                   // the test compare with the moved outline.
                   op.Move({10, -20});
                   return true;
                 },
                 true, Joints::kClosed, test::Moved(kA, {10, -20}), kAreaA},
        // A quarter turn about the origin carries P1 = (1000, 0) to (0, 1000).
        EditCase{"RotateQuarterTurn", kArcRight,
                 [](CPolygonOperator& op) {
                   // The arcs keep their sense and radius; only their centres and ends are carried
                   // round.
                   op.Rotate({0, 0}, kPi / 2);
                   return true;
                 },
                 true, Joints::kClosed, test::Rotated(kA, {0, 0}, kPi / 2), kAreaA},
        EditCase{"RotateAboutACorner", kArcRight,
                 [](CPolygonOperator& op) {
                   // P2 is the centre and stays where it is. The negative angle turns the square
                   // clockwise.
                   op.Rotate(P2, -0.3);
                   return true;
                 },
                 true, Joints::kClosed, test::Rotated(kA, P2, -0.3), kAreaA},
        EditCase{"MoveOrRotateByNoNumberOrOutOfRange", kArcRight,
                 [](CPolygonOperator& op) {
                   // Five calls that must have no effect, with a bad offset, angle or centre in
                   // each. Returning false makes the test compare with the unchanged square, so a
                   // single call that took effect would show in the outline.
                   op.Move({kNaN, 0});
                   op.Move({2e8, 0});
                   op.Rotate({0, 0}, kNaN);
                   op.Rotate({kNaN, 0}, 1);
                   op.Rotate({3e8, 0}, kPi);
                   return false;
                 },
                 false, Joints::kClosed, {}, kNaN}),
    CaseName);

// Takes one copy before the first edit and one between two edits, then checks that neither later
// edit reaches an earlier copy.
TEST(PolygonOperator, ModifiedPolygonsAreIndependentCopies) {
  Owned<CPolygon> original = test::MakeSquare(kArcRight);
  CPolygonOperator op(original.get());
  Owned<CPolygon> first(op.GetModifiedPolygon());
  ASSERT_TRUE(op.ConvertArcToLine(0, 1));
  Owned<CPolygon> second(op.GetModifiedPolygon());
  // Runs after the second copy was taken. If that copy shared its loop with the operator, it would
  // lose its bottom side here.
  ASSERT_TRUE(op.DeleteCurve(0, 0));
  EXPECT_TRUE(test::MatchesOutline(*first, 0, kA));
  EXPECT_TRUE(test::MatchesOutline(*second, 0, test::Replaced(kA, 1, 1, {LineSpec(P1, P2)})));
  EXPECT_TRUE(test::MatchesOutline(*original, 0, kA));
  // Equal outlines would also result from shared curves, so the curve objects themselves must
  // differ.
  EXPECT_NE(first->GetCurve(0, 0), original->GetCurve(0, 0));
}

// An operator may be built on null. Its edits then report failure and no polygon comes into being.
TEST(PolygonOperator, WithoutAPolygonEveryEditFails) {
  CPolygonOperator op(nullptr);
  EXPECT_EQ(op.GetModifiedPolygon(), nullptr);
  // The operator has to release this curve although it has no polygon to put it in, as the test
  // keeps no pointer to it.
  EXPECT_EQ(op.AppendCurve(0, new CLine2d(P0, P1)), -1);
  EXPECT_FALSE(op.AppendVertex(0, P1));
  EXPECT_FALSE(op.InsertVertex(0, 0, P1));
  EXPECT_FALSE(op.MoveVertex(0, 0, 0, P1));
  EXPECT_FALSE(op.DeleteVertex(0, 0));
  // Nothing is checked at these two calls; they only have to return. The check after them shows
  // that they left no polygon behind.
  op.Move({1, 1});
  op.Rotate({0, 0}, 1);
  EXPECT_EQ(op.GetModifiedPolygon(), nullptr);
}

// A curve the caller also holds: the editor takes its own reference and lets it go again when it
// refuses the curve, so the caller's reference is all that is left.
TEST(PolygonOperator, RefusedCurveIsLetGo) {
  Owned<CPolygon> original = test::MakeSquare(kArcRight);
  CPolygonOperator op(original.get());
  auto* line = new CLine2d(P0, P2);
  // Without this reference the first refusal would release the line, and the calls below would use
  // a deleted object.
  line->Ref();
  EXPECT_EQ(op.AppendCurve(3, line), -1);
  EXPECT_FALSE(op.InsertCurve(0, 8, line));
  // Two refusals have each taken and dropped a reference. A count above 1 would mean a leak.
  EXPECT_EQ(line->RefCount(), 1);
  // The same line is still usable after the refusals. Accepted now, it is held by both the
  // operator and the test.
  EXPECT_EQ(op.AppendCurve(0, line), 4);
  EXPECT_EQ(line->RefCount(), 2);
  // Gives up the test's reference only; the operator's copy keeps the line until it is released
  // with it.
  line->Unref();
}

// ---------------------------------------------------------------------------------------------
// The helpers

struct CollinearCase {
  // Becomes the test's name through the lambda at the end of the suite below.
  const char* name;
  Vec2 a, b, c;
  bool collinear;
};

class CollinearTest : public ::testing::TestWithParam<CollinearCase> {};

// Asks for the verdict on the points as given and again with the last one first, so that a
// different pair forms the ends.
TEST_P(CollinearTest, Verdict) {
  const CollinearCase& c = GetParam();
  EXPECT_EQ(ArePointsNearlyCollinear(c.a, c.b, c.c, kEditCollinearTolerance), c.collinear);
  // The verdict does not depend on the order of the points.
  EXPECT_EQ(ArePointsNearlyCollinear(c.c, c.a, c.b, kEditCollinearTolerance), c.collinear);
}

// The second and third rows bracket the tolerance: a middle point 0.9e-6 mm off a 1000 mm chord
// still counts as collinear, one 1.1e-6 mm off does not. Points closer together than the tolerance
// count as collinear wherever the third one lies.
INSTANTIATE_TEST_SUITE_P(
    Points, CollinearTest,
    ::testing::Values(CollinearCase{"OnOneLine", {0, 0}, {400, 300}, {1000, 750}, true},
                      CollinearCase{"WithinTheTolerance", {0, 0}, {500, 0.9e-6}, {1000, 0}, true},
                      CollinearCase{"JustOutside", {0, 0}, {500, 1.1e-6}, {1000, 0}, false},
                      CollinearCase{"TwoPointsTogether", {0, 0}, {0.5e-6, 0}, {0, 1000}, true},
                      CollinearCase{"ARightAngle", {0, 0}, {1000, 0}, {1000, 1000}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The middle point is at 300, off the middle of the chord, but the centre must still be at x =
// 500. Placed above 300, it could not be equally far from both ends.
TEST(ArcFromThreePoints, CollinearPointsGiveAnAlmostStraightArc) {
  Owned<CArc2d> arc(ArcFromThreePoints({0, 0}, {300, 0}, {1000, 0}));
  ASSERT_NE(arc, nullptr);
  // 1000 chords to the left of the chord's middle, so that both ends lie on the circle.
  EXPECT_VEC_NEAR(arc->CenterPt(), Vec2(500, 1000 * 1000), 1e-6);
  // The centre lies to the left of the way from start to end, so the arc runs counter-clockwise.
  EXPECT_EQ(arc->ClockSign(), 1);
  EXPECT_VEC_NEAR(arc->StartPoint(), Vec2(0, 0), 1e-6);
  EXPECT_VEC_NEAR(arc->EndPoint(), Vec2(1000, 0), 1e-6);
  // The arc spans about 1000 / 1e6 = 0.001 rad. The bound rules out the complementary arc, which
  // spans almost a full turn between the same ends.
  EXPECT_LT(arc->RotateAngle(), 2e-3);
}

// Nearly collinear but bent either way: the arc runs the way the points turn, through the
// middle point the short way (an arc of fixed sense would go round the far side of a circle of
// 1e9 mm for the clockwise bend).
TEST(ArcFromThreePoints, BentPointsGiveTheShortArcThroughTheMiddle) {
  // Both bends are 100 times the 1e-6 mm at which points stop counting as collinear, so a true
  // circle is expected. Its radius is about 500^2 / (2 * 1e-4) = 1.25e9 mm.
  for (double bend : {1e-4, -1e-4}) {
    Vec2 a(0, 0), b(500, bend), c(1000, 0);
    Owned<CArc2d> arc(ArcFromThreePoints(a, b, c));
    ASSERT_NE(arc, nullptr);
    // The tolerance grows with the radius, as a tiny rounding error in the bend shifts so distant
    // a centre by a large amount.
    EXPECT_VEC_NEAR(arc->CenterPt(), Circumcentre(a, b, c), 1e-6 * arc->Radius());
    // A middle point above the chord means the path turns right, which is clockwise.
    EXPECT_EQ(arc->ClockSign(), bend > 0 ? -1 : 1);
    // The long way round would measure several 1e9 mm, so this bound alone tells the two arcs
    // apart.
    EXPECT_LT(arc->Length(), 1000.001);
    // b lies over the middle of the chord, so by symmetry the middle parameter must give it back.
    EXPECT_VEC_NEAR(arc->GetPoint(0.5 * (arc->StartT() + arc->EndT())), b, 1e-6);
  }
}

// Equal first and last points have no chord to build on, even with a distinct middle point. The
// caller must be ready for null.
TEST(ArcFromThreePoints, CoincidentEndsOrNoNumberGiveNull) {
  EXPECT_EQ(ArcFromThreePoints({0, 0}, {500, 100}, {0, 0}), nullptr);
  EXPECT_EQ(ArcFromThreePoints({0, 0}, {500, kNaN}, {1000, 0}), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Outlines of the sizes hosts edit: a regular n-gon of circumradius 5000 mm whose odd sides are
// arcs bulging outwards by a fifth of their chord. Its area is the n-gon's plus n/2 circular
// segments, a closed form independent of the kernel's integration.

struct RegularCase {
  const char* name;
  int sides;
};

class RegularOutlineTest : public ::testing::TestWithParam<RegularCase> {};

constexpr double kRegularRadius = 5000;  // mm

// k = n gives a full turn and so corner 0 again, apart from rounding. The last side can therefore
// ask for corner k + 1 without wrapping the index.
Vec2 RegularCorner(int n, int k) {
  double a = kTwoPi * k / n;
  return {kRegularRadius * std::cos(a), kRegularRadius * std::sin(a)};
}

// Even sides are lines and odd sides arcs. For an even n the last side is an arc and the first a
// line, so the two kinds alternate across the closing joint as well.
Owned<CPolygon> RegularOutline(int n) {
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop();
  for (int k = 0; k < n; ++k) {
    Vec2 a = RegularCorner(n, k), b = RegularCorner(n, k + 1);
    CCurve2d* curve = new CLine2d(a, b);
    if (k % 2) {
      // The corners run counter-clockwise, so a bulge to the right (-1) points outwards.
      CurveSpec s = SagittaArc(a, b, (b - a).Length() / 5, -1);
      // The line has not been added to the polygon, so it must be released here before the pointer
      // is reused.
      curve->Free();
      curve = new CArc2d(s.centre, a, b, s.sense);
    }
    polygon->AddCurve(curve, 0, false);
  }
  return polygon;
}

// With a height of a fifth of the chord, the radius is (1/4 + 1/25) / (2/5) = 0.725 of the chord
// for any n. At 24 sides the chord is about 1305.3 mm and the radius about 946.3 mm.
double RegularArea(int n, bool withArcs) {
  double chord = 2 * kRegularRadius * std::sin(kPi / n);
  double h = chord / 5;
  double r = (chord * chord / 4 + h * h) / (2 * h);
  double alpha = std::asin(chord / 2 / r);
  double segment = r * r * (2 * alpha - std::sin(2 * alpha)) / 2;
  double polygon = n / 2.0 * kRegularRadius * kRegularRadius * std::sin(kTwoPi / n);
  // The integer division gives the number of odd sides: 12 of 24.
  return polygon + (withArcs ? n / 2 * segment : 0);
}

// Demands validity without asking first whether the starting outline has it, unlike EditTest.
void ExpectClosedAndValid(const CPolygon& polygon) { ExpectJoints(polygon, Joints::kClosed, true); }

// Every curve split, then every arc made a line: the area follows the closed forms, the loop
// stays joined and valid, and each split keeps its half on the old circle.
TEST_P(RegularOutlineTest, SplitEveryCurveThenStraightenTheArcs) {
  const int n = GetParam().sides;
  Owned<CPolygon> original = RegularOutline(n);
  // Compares the unedited outline with the closed form first, so that a wrong fixture is not
  // mistaken for a wrong edit.
  ASSERT_NEAR(original->Area(), RegularArea(n, true), 1e-9 * RegularArea(n, true));
  CPolygonOperator op(original.get());
  // Runs from the last side down because a split shifts the curves after it by one. Going down,
  // side k still has index k when its turn comes.
  for (int k = n - 1; k >= 0; --k) {
    // A query point 1000 mm outside the corner-to-corner mid point of side k.
    Vec2 mid = (RegularCorner(n, k) + RegularCorner(n, k + 1)) * 0.5;
    // The factor pushes the mid point straight out from the origin. Each side is symmetric about
    // that direction, so the nearest point on it is its middle and the two pieces are equal.
    ASSERT_TRUE(op.SplitCurve(0, k, mid * (1 + 1000 / mid.Length()))) << "side " << k;
  }
  Owned<CPolygon> split(op.GetModifiedPolygon());
  // The loops below index the pieces by 2 * k and 2 * k + 1, so they rely on this count.
  ASSERT_EQ(split->GetLoop(0)->CoedgeCount(), 2 * n);
  EXPECT_NEAR(split->Area(), RegularArea(n, true), 1e-9 * RegularArea(n, true));
  ExpectClosedAndValid(*split);
  for (int k = 1; k < n; k += 2) {
    // Side k of the original became pieces 2k and 2k + 1: the arc on side 3 is now curves 6 and 7.
    auto* before = static_cast<const CArc2d*>(original->GetCurve(k, 0));
    for (int half : {2 * k, 2 * k + 1}) {
      const CCurve2d* c = split->GetCurve(half, 0);
      // Stops the test before the cast below if the piece is not an arc.
      ASSERT_EQ(c->Type(), kCurve2dArc);
      EXPECT_VEC_NEAR(static_cast<const CArc2d*>(c)->CenterPt(), before->CenterPt(), 1e-6);
    }
  }

  // The return values are left aside, since the pieces that are already lines are refused. The
  // next check shows that no arc remains.
  for (int k = 0; k < 2 * n; ++k) op.ConvertArcToLine(0, k);
  Owned<CPolygon> straight(op.GetModifiedPolygon());
  EXPECT_TRUE(straight->IsOnlyLines());
  // Each arc's halves became two chords through the arc's middle: a kite of height h on each
  // odd side, h x chord / 2.
  double chord = 2 * kRegularRadius * std::sin(kPi / n);
  // The extra area per odd side is chord^2 / 10, about 170370 mm^2 at 24 sides. It is less than
  // the circular segment, which the straight pieces cut off in part.
  EXPECT_NEAR(straight->Area(), RegularArea(n, false) + n / 2 * (chord / 5) * chord / 2,
              1e-9 * RegularArea(n, false));
  ExpectClosedAndValid(*straight);
}

// Every corner dragged outwards by 100 mm and back again: the loop stays joined and valid at
// every step and the corners return (an arc rebuilt through its current mid point need not
// return to its first circle, so the area is not compared).
TEST_P(RegularOutlineTest, DragEveryCornerOutAndBack) {
  const int n = GetParam().sides;
  Owned<CPolygon> original = RegularOutline(n);
  CPolygonOperator op(original.get());
  // Starts at 1: dragging the start of curve 0 would not take the end of the last curve along, and
  // the loop would open at corner 0.
  for (int k = 1; k < n; ++k) {
    Vec2 corner = RegularCorner(n, k);
    // Handle 0 of curve k is the end of curve k - 1 as well, so one of the two rebuilt curves is a
    // line and the other an arc. The factor is 1 + 100 / 5000 = 1.02.
    ASSERT_TRUE(op.MoveVertex(0, k, 0, corner * (1 + 100 / kRegularRadius))) << "corner " << k;
    // A fresh copy for this step; the operator keeps its own polygon and goes on from it.
    Owned<CPolygon> dragged(op.GetModifiedPolygon());
    ExpectClosedAndValid(*dragged);
    // The exact corner is passed, not the dragged point scaled back, so no rounding builds up in
    // the corners.
    ASSERT_TRUE(op.MoveVertex(0, k, 0, corner)) << "corner " << k;
  }
  Owned<CPolygon> back(op.GetModifiedPolygon());
  ExpectClosedAndValid(*back);
  // Checked before the curves are indexed: a drag must neither add nor remove one.
  ASSERT_EQ(back->GetLoop(0)->CoedgeCount(), n);
  for (int k = 0; k < n; ++k) {
    EXPECT_VEC_NEAR(back->GetCurve(k, 0)->StartPoint(), RegularCorner(n, k), 1e-6);
    // Each curve was rebuilt several times but must have kept its kind: odd positions arcs, even
    // positions lines.
    EXPECT_EQ(back->GetCurve(k, 0)->Type(), k % 2 ? kCurve2dArc : kCurve2dLine);
  }
}

// The sizes are even, so lines and arcs alternate all the way round and no drag meets two
// neighbours of the same kind.
INSTANTIATE_TEST_SUITE_P(Sizes, RegularOutlineTest,
                         ::testing::Values(RegularCase{"Sides24", 24}, RegularCase{"Sides48", 48},
                                           RegularCase{"Sides70", 70}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
