// The cap stage and the final body: the bottom face's edge search, top-edge groups, top faces,
// supply faces, the cap's judgement, the healing's no-opening case and the final body's guards.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "earthwork_builder/builder_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

// A body of loose edges (no faces): lines through the points at height z, closed when asked,
// the last end moved by gap along x.
CBrepBody* EdgesAt(const std::vector<CVec2<double>>& points, double z, double gap = 0,
                   CBrepBody* into = nullptr) {
  // With `into` given, the edges go behind those already in that body and the same pointer comes
  // back. Its owner stays the owner, so wrapping the result again would release the body twice.
  CBrepBody* body = into ? into : new CBrepBody();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const CVec2<double> p = points[i];
    // The modulo brings the last edge back to the first point: n points give n edges, and only a
    // non-zero gap keeps the ring from closing exactly.
    CVec2<double> q = points[(i + 1) % points.size()];
    if (i + 1 == points.size()) q.x += gap;
    body->AddEdge(new CLine3d({p.x, p.y, z}, {q.x, q.y, z}), false);
  }
  return body;
}

// The one origin serves for x and y, so squares lie along the diagonal: Square(4, 2) covers 4 to 6
// both ways, inside Square(0, 10), while Square(20, 2) lies outside it. The corners run
// counter-clockwise.
std::vector<CVec2<double>> Square(double x0, double size) {
  return {{x0, x0}, {x0 + size, x0}, {x0 + size, x0 + size}, {x0, x0 + size}};
}

struct ClosingCase {
  const char* name;
  double firstLength;
  double length;
  double shortest;
  double expected;
};

class ClosingToleranceTest : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingToleranceTest, NeverAcrossThirtyPercentOfTheShortestTopEdge) {
  const ClosingCase& c = GetParam();
  EXPECT_DOUBLE_EQ(TopGroupClosingTolerance(c.firstLength, c.length, c.shortest), c.expected);
}

// The expected values fit a thousandth of the shorter length, held between 1e-6 and 0.3 times the
// shortest edge. 10 / 1000 gives 0.01, below the cap of 1.5; 1e-4 / 1000 gives 1e-7 and is raised
// to 1e-6; 1000 / 1000 gives 1 and is cut to 0.3.
INSTANTIATE_TEST_SUITE_P(
    Caps, ClosingToleranceTest,
    ::testing::Values(ClosingCase{"ShorterOfFirstAndLast", 10, 20, 5, 0.01},
                      ClosingCase{"FloorAtTheDistanceTolerance", 1e-4, 1e-4, 1e-4, 1e-6},
                      ClosingCase{"CappedByTheShortestEdge", 1000, 1000, 1, 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

struct GroupCase {
  const char* name;
  double gap;     // of the last edge's end against the first's start
  bool succeeds;  // the collection
  // A ring that misses its start by too much is dropped without failing the collection: a gap of
  // 0.02 gives success with no group. Callers therefore can't take a true result to mean that a
  // top was found.
  int groups;
};

class TopEdgeGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TopEdgeGroupTest, ClosingGapWithinTheToleranceStillCloses) {
  const GroupCase& c = GetParam();
  Owned<CBrepBody> body(EdgesAt(Square(0, 10), 2, c.gap));
  std::vector<std::vector<CEdge*>> groups;
  EXPECT_EQ(CollectTopEdgeGroups(*body, 2, groups), c.succeeds);
  EXPECT_EQ(static_cast<int>(groups.size()), c.groups);
}

INSTANTIATE_TEST_SUITE_P(Caps, TopEdgeGroupTest,
                         // The square's edges are 10 long: the group closes within 0.01.
                         ::testing::Values(GroupCase{"Exact", 0, true, 1},
                                           GroupCase{"BetweenEpsAndTolerance", 0.005, true, 1},
                                           GroupCase{"BeyondTheTolerance", 0.02, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TopEdgeGroupTest, BrokenChainFailsAndEdgesBelowTheHeightAreIgnored) {
  // The triangle closes by itself, so the failure expected below comes from the second chain
  // alone.
  Owned<CBrepBody> body(EdgesAt({{0, 0}, {10, 0}, {10, 10}}, 2));
  // A second chain whose middle edge is missing: the first of its two edges cannot continue.
  body->AddEdge(new CLine3d({20, 0, 2}, {30, 0, 2}), false);
  // Starts at x = 31, a whole unit past the previous edge's end at 30, far beyond what a tolerance
  // on edges of this length would bridge.
  body->AddEdge(new CLine3d({31, 0, 2}, {40, 0, 2}), false);
  // Lies under the triangle's first edge, at z = 1 instead of the collected height 2.
  body->AddEdge(new CLine3d({0, 0, 1}, {10, 0, 1}), false);
  std::vector<std::vector<CEdge*>> groups;
  EXPECT_FALSE(CollectTopEdgeGroups(*body, 2, groups));
}

TEST(TopEdgeGroupTest, LargestGroupGoesFirst) {
  // The small square goes in first and takes edges 0 to 3, the large one edges 4 to 7. The order
  // in the body is thus the reverse of the order by size.
  Owned<CBrepBody> body(EdgesAt(Square(4, 2), 2));
  EdgesAt(Square(0, 10), 2, 0, body.get());
  std::vector<std::vector<CEdge*>> groups;
  ASSERT_TRUE(CollectTopEdgeGroups(*body, 2, groups));
  ASSERT_EQ(groups.size(), 2u);
  // Collecting keeps the order of the body, so the small square still leads here; only the
  // separate call below reorders the groups.
  EXPECT_EQ(groups[0][0], body->GetEdge(0));
  PutLargestGroupFirst(groups, 2);
  EXPECT_EQ(groups[0][0], body->GetEdge(4));
}

struct TopFaceCase {
  const char* name;
  // 4 puts the square at 4 to 6, inside the 10 x 10 one; 20 puts it at 20 to 22, clear of it.
  double innerOrigin;  // of the second 2 x 2 square
  int faces;
  // 2 means an outline with one hole, 1 an outline alone.
  int loopsOfFirst;
};

class TopFacesTest : public ::testing::TestWithParam<TopFaceCase> {};

TEST_P(TopFacesTest, NestedLoopsMakeAHoleDisjointOnesTwoFaces) {
  const TopFaceCase& c = GetParam();
  Owned<CPolygon> polygon(test::MakeSquare(10));
  // The builder's height 2 is also the z of the loose edges and the height the groups are
  // collected at; the three must agree. The polygon is declared before the builder, so it is
  // destroyed after it.
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  // The small square comes first and the groups are not reordered here, so in the nested case the
  // face must find its outer loop without relying on the large group leading.
  Owned<CBrepBody> body(EdgesAt(Square(c.innerOrigin, 2), 2));
  EdgesAt(Square(0, 10), 2, 0, body.get());
  std::vector<std::vector<CEdge*>> groups;
  ASSERT_TRUE(CollectTopEdgeGroups(*body, 2, groups));
  std::vector<CFace*> faces;
  ASSERT_TRUE(access.GenTopFaces(groups, faces));
  // The faces belong to the test once they are returned. They are handed over before the next
  // ASSERT, which leaves the function at once when it fails.
  test::OwnedAll<CFace> release{faces};
  ASSERT_EQ(static_cast<int>(faces.size()), c.faces);
  EXPECT_EQ(faces[0]->LoopCount(), c.loopsOfFirst);
  double area = 0;
  for (const CFace* face : faces) area += face->Area();
  // A hole is subtracted, 100 - 4 = 96, while two separate faces add up to 104.
  EXPECT_NEAR(area, c.faces == 1 ? 100 - 4 : 100 + 4, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Caps, TopFacesTest,
                         ::testing::Values(TopFaceCase{"Nested", 4, 1, 2},
                                           TopFaceCase{"Disjoint", 20, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BottomMatchCase {
  const char* name;
  CVec3<double> start;
  CVec3<double> end;
  // The body holds a single edge, so a match can only be index 0.
  int expected;  // edge index, or -1
};

class BottomEdgeMatchTest : public ::testing::TestWithParam<BottomMatchCase> {};

TEST_P(BottomEdgeMatchTest, FirstPassExactSecondWithinATenThousandthOfTheLength) {
  const BottomMatchCase& c = GetParam();
  Owned<CBrepBody> body(new CBrepBody());
  body->AddEdge(new CLine3d(c.start, c.end), false);
  const CLine3d image({0, 0, 0}, {5, 0, 0});
  EXPECT_EQ(MatchBottomEdge(*body, image), c.expected);
}

// The image is 5 long, so the second pass allows 5 * 1e-4 = 5e-4: an end off by 4e-4 in y matches,
// one off by 6e-4 does not. An edge only 3e-6 higher is still refused, so an offset in height is
// not treated like one within the plane. Direction does not matter.
INSTANTIATE_TEST_SUITE_P(
    Caps, BottomEdgeMatchTest,
    ::testing::Values(BottomMatchCase{"Same", {0, 0, 0}, {5, 0, 0}, 0},
                      BottomMatchCase{"Reversed", {5, 0, 0}, {0, 0, 0}, 0},
                      BottomMatchCase{"ThreeEpsAbove", {0, 0, 3e-6}, {5, 0, 3e-6}, -1},
                      BottomMatchCase{"WithinFourTenThousandths", {0, 0.0004, 0}, {5, 0, 0}, 0},
                      BottomMatchCase{"BeyondTheSecondPass", {0, 0.0006, 0}, {5, 0, 0}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit tetrahedron without its slanted face: the gap is the triangle (1,0,0), (0,1,0),
// (0,0,1) between the faces x = 0 and y = 0 (and the bottom).
CBrepBody* OpenTetrahedron() {
  // The three faces are the bottom, y = 0 and x = 0, in that order. Faces 1 and 2, which the
  // supply record names, meet along the z axis.
  CBrepBody* body = test::BuildPlanarBody({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                          {{{0, 2, 1}}, {{0, 1, 3}}, {{0, 3, 2}}});
  // The body has open edges until the fourth face is added, so it is marked as a shell; the test
  // clears the mark before checking the solid.
  body->SetIsShell(true);
  return body;
}

TEST(SupplyFaceTest, TriangularGapIsClosedByOneRecordAndAMissingFaceIsSkipped) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  CBrepBody* body = OpenTetrahedron();
  Owned<CBrepBody> hold(body);
  // Only the first face is set; the second keeps its default, which makes the record incomplete.
  Builder::supplyFaceInfo missing;
  missing.firstFace = body->GetFace(1);
  missing.point = {0, 0, 1};
  missing.normal = {1, 0, 0};
  Builder::supplyFaceInfo record;
  record.firstFace = body->GetFace(1);
  record.secondFace = body->GetFace(2);
  record.point = {0.01, 0, 0.99};  // near the apex: the body vertex nearest to it is taken
  // The unit normal of the slanted plane x + y + z = 1, which passes through the three corners of
  // the gap.
  record.normal = CVec3<double>{1, 1, 1} / std::sqrt(3.0);
  // The incomplete record comes first, so skipping it must not end the pass over the records that
  // follow.
  access.SupplyFaces() = {missing, record};
  access.GenSupplyFace(body);
  ASSERT_EQ(body->FaceCount(), 4);
  body->SetIsShell(false);
  // A third of the base area 1/2 times the height 1 gives 1/6.
  EXPECT_TRUE(test::IsSolidWithVolume(body, 1.0 / 6));
}

TEST(SupplyFaceTest, CommonPointOfTwoCurves) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  CLine3d a({0, 0, 0}, {1, 0, 0});
  // Both lines end at (1, 0, 0), so the common point is found end to end, not just where one curve
  // ends and the next starts.
  CLine3d b({0, 1, 0}, {1, 0, 0});
  CLine3d c({5, 5, 5}, {6, 6, 6});
  CVec3<double> q;
  ASSERT_TRUE(access.GetCommonPoint(&a, &b, q));
  EXPECT_EQ(q, (CVec3<double>{1, 0, 0}));
  EXPECT_FALSE(access.GetCommonPoint(&a, &c, q));
}

TEST(CapTest, CapWithoutATopIsNotValid) {
  // The shell of the square's slope faces is capped at another height: no top edges are found,
  // the body stays open and the step records 4.
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  ASSERT_TRUE(access.RunLoop(0));
  CBrepBody* body = access.GenPolyhedron();
  ASSERT_NE(body, nullptr);
  Owned<CBrepBody> hold(body);
  // Raised only after the slope faces were made for height 2, so their upper edges stay at z = 2
  // and none lies at 3.
  access.MutableHeight() = 3;
  EXPECT_FALSE(access.GenBottomAndTopCap(body));
  EXPECT_EQ(access.Error(), Builder::kCapNotValid);
  access.EndLoop();
}

TEST(CapTest, FailedCapReleasesTheBodyAndLeavesNoFaceInTheMaps) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  ASSERT_TRUE(access.RunLoop(0));
  // GenBody makes the polyhedron and caps it in one call, so the height is changed between the
  // loop's run and that call. Here the builder has to release the body itself, unlike in the test
  // above, where hold owns it.
  access.MutableHeight() = 3;
  EXPECT_EQ(access.GenBody(), nullptr);
  EXPECT_EQ(access.Error(), Builder::kCapNotValid);
  // An entry left in the maps or the list would point to a face of a body that no longer exists.
  EXPECT_TRUE(access.FaceMap().Empty());
  EXPECT_TRUE(access.ConeFaceMap().Empty());
  EXPECT_TRUE(access.TopFaces().empty());
  access.EndLoop();
}

TEST(CapTest, ZeroBoxDiagonalRecordsTheToleranceErrorWithoutDividing) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  // A loop collapsed to one point gives a bottom face without extent.
  Owned<CLoop> point(test::MakeLineLoop({{0, 0}, {0, 0}, {0, 0}}));
  // The loop is set directly, without RunLoop, so the cap stage meets the collapsed outline as it
  // is.
  access.CurrentLoop() = point.get();
  CBrepBody* body = new CBrepBody();
  Owned<CBrepBody> hold(body);
  EXPECT_FALSE(access.GenBottomAndTopCap(body));
  EXPECT_EQ(access.Error(), Builder::kCapTolerance);
  // The loop is declared after the builder and so destroyed before it; without this reset the
  // builder would be left with a pointer to a released loop.
  access.CurrentLoop() = nullptr;
}

TEST(HealingTest, BodyWithoutOpeningsIsLeftUnchanged) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  CBrepBody* body = test::MakeCube();
  Owned<CBrepBody> hold(body);
  EXPECT_TRUE(access.HealCollinearShell(body));
  // The variable must still name the cube that hold owns: a body without openings is not swapped
  // for another one.
  EXPECT_EQ(body, hold.get());
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(body->EdgeCount(), 12);
  EXPECT_TRUE(test::IsSolidWithVolume(body, 1.0));
}

TEST(FinalBodyTest, SingleBodyIsReturnedAndItsSlotCleared) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  CBrepBody* cube = test::MakeCube();
  access.LoopBodies().push_back(cube);
  Owned<CBrepBody> result(access.GenFinalBody());
  EXPECT_EQ(result.get(), cube);
  ASSERT_EQ(access.LoopBodies().size(), 1u);
  // The result owns the cube now. A pointer left in the slot would give the body a second owner.
  EXPECT_EQ(access.LoopBodies()[0], nullptr);
}

TEST(FinalBodyTest, MoreBodiesThanLoopsReleasesThemAll) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  // The polygon has a single loop, so two bodies are one too many.
  access.LoopBodies() = {test::MakeCube(), test::MakeCube()};
  EXPECT_EQ(access.GenFinalBody(), nullptr);
  for (CBrepBody* body : access.LoopBodies()) EXPECT_EQ(body, nullptr);
}

struct HoleSplitCase {
  const char* name;
  // The first hole covers 0 to 1 in x, so the gap between the two boxes is secondX - 1.
  double secondX;  // origin of the second unit cube hole
  bool overlapping;
};

class HoleSplitTest : public ::testing::TestWithParam<HoleSplitCase> {};

TEST_P(HoleSplitTest, BoxesWithinTheToleranceCountAsMeeting) {
  const HoleSplitCase& c = GetParam();
  Owned<CBrepBody> outer(test::MakeCube(test::EdgeBinding::kAfterLoops, {-10, -10, 0}, 30));
  Owned<CBrepBody> a(test::MakeCube());
  Owned<CBrepBody> b(test::MakeCube(test::EdgeBinding::kAfterLoops, {c.secondX, 0, 0}));
  std::vector<CBrepBody*> overlapping;
  std::vector<CBrepBody*> separate;
  // The first body is the outer one, here spanning -10 to 20 in x and y around both holes. It goes
  // into neither list, so the two holes make up the counts of 2 below.
  SplitHoleBodies({outer.get(), a.get(), b.get()}, overlapping, separate);
  EXPECT_EQ(overlapping.size(), c.overlapping ? 2u : 0u);
  EXPECT_EQ(separate.size(), c.overlapping ? 0u : 2u);
}

// With a tolerance of 1e-6 a gap of 2e-6 separates the holes, while a gap of 0.5e-6 already counts
// as meeting.
INSTANTIATE_TEST_SUITE_P(FinalBody, HoleSplitTest,
                         ::testing::Values(HoleSplitCase{"TwoEpsApart", 1 + 2e-6, false},
                                           HoleSplitCase{"HalfEpsApart", 1 + 0.5e-6, true},
                                           HoleSplitCase{"Overlapping", 0.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LiesOnCase {
  const char* name;
  double p1;
  double p2;
  bool lies;
};

class LiesOnTest : public ::testing::TestWithParam<LiesOnCase> {};

TEST_P(LiesOnTest, BothEndParametersWithinTheWidenedRange) {
  const LiesOnCase& c = GetParam();
  EXPECT_EQ(CurveLiesWithin(c.p1, c.p2, 0, 10), c.lies);
}

// The range is 0 to 10. Parameters may come in either order and may overshoot an end by 0.5e-6,
// but one end outside, such as 10.1, is enough to refuse the curve.
INSTANTIATE_TEST_SUITE_P(
    FinalBody, LiesOnTest,
    ::testing::Values(LiesOnCase{"Inside", 2, 8, true}, LiesOnCase{"Reversed", 8, 2, true},
                      LiesOnCase{"WholeRangeWithinEps", -0.5e-6, 10 + 0.5e-6, true},
                      LiesOnCase{"StartBefore", -1, 8, false},
                      LiesOnCase{"EndAfter", 2, 10.1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UncalledOperationsTest, OnLeftPointOnCurveAndFaceBox) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  EXPECT_TRUE(access.OnLeft({0, 0}, {1, 0}, {1, 1}));
  EXPECT_FALSE(access.OnLeft({0, 0}, {1, 0}, {1, -1}));
  // A point on the line itself does not count as left: the cross product is 0 here, against 1 and
  // -1 in the two calls above.
  EXPECT_FALSE(access.OnLeft({0, 0}, {1, 0}, {2, 0}));
  CLine3d line({0, 0, 0}, {10, 0, 0});
  EXPECT_TRUE(access.PointOnCurve3d({5, 0, 0}, &line, 1e-3));
  EXPECT_FALSE(access.PointOnCurve3d({5, 1, 0}, &line, 1e-3));
  // The point is on the line's extension but 10 past its end, so the curve's extent counts and not
  // just the distance to the infinite line.
  EXPECT_FALSE(access.PointOnCurve3d({20, 0, 0}, &line, 1e-3));
  Owned<CBrepBody> cube(test::MakeCube());
  const CBox3<double> box = access.GetFaceBox(cube->GetFace(1));
  // A lowest z of 1 shows that the box belongs to this one face, at the top of the unit cube, and
  // not to the whole body, whose box starts at 0.
  EXPECT_DOUBLE_EQ(box.min.z, 1);
  EXPECT_DOUBLE_EQ(box.max.x, 1);
}

}  // namespace
}  // namespace ormo
