/*
 * Builds small loops and polygons from lines and arcs and checks their areas, senses, edits,
 * validity masks, splitting, maps and projections against values worked out by hand. Loops and
 * polygons live on the heap: a polygon takes over the loops given to it, so a test releases the
 * outermost object, by Free or through a test::Owned holder where a failed ASSERT could leave the
 * test early. Sense matters throughout, since a counter-clockwise loop has positive area, a
 * clockwise one negative, and a hole must run clockwise. Validity is asked for by mask bits,
 * singly to isolate one fault or together as 0x101F.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "polygon_shapes.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using P = CVec2<double>;

using test::LoopOf;
using test::PolygonOf;
using test::Square;

// The mask bits that fail, of those that a polygon checks.
int FailingBits(const CPolygon& p) {
  // Collects the bits that fail rather than stopping at the first, so a test can demand that one
  // check fails and the other five pass.
  int failing = 0;
  // Each bit is asked for on its own, because a combined mask would only tell that something
  // failed. Together the six bits make 0x101F, the mask the other tests use.
  for (int bit : {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x1000})
    if (!p.IsValid(bit)) failing |= bit;
  return failing;
}

// Area and orientation

struct AreaCase {
  const char* name;
  // A function rather than a loop, so nothing is allocated while the cases are registered and each
  // run builds and frees its own loop. The lambdas below convert to this pointer type because they
  // capture nothing.
  CLoop* (*make)();
  // Signed: positive for a counter-clockwise loop, negative for a clockwise one.
  double area;
  // 1 for counter-clockwise, -1 for clockwise, 0 when the loop has no sense.
  int sign;
};

class LoopAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(LoopAreaTest, AreaAndClockSign) {
  CLoop* loop = GetParam().make();
  // The tolerance is relative for areas above 1 and absolute below: 4 pi (about 12.57) is allowed
  // about 1.3e-11, while the zero area of OutAndBack still gets 1e-12 instead of 0.
  EXPECT_NEAR(loop->Area(), GetParam().area, 1e-12 * std::max(1.0, std::fabs(GetParam().area)));
  EXPECT_EQ(loop->ClockSign(), GetParam().sign);
  loop->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopAreaTest,
    ::testing::Values(AreaCase{"UnitSquare", [] { return Square(0, 0, 1); }, 1.0, 1},
                      AreaCase{"UnitSquareReversed", [] { return Square(0, 0, 1, false); }, -1.0,
                               -1},
                      AreaCase{"FullCircle",
                               [] {
                                 // One full arc closes on itself, so a single curve makes a loop.
                                 // Radius 2 gives pi * 2^2 = 4 pi.
                                 CLoop* l = new CLoop();
                                 l->AddCurve(new CArc2d({1, 1}, 2.0, 0.0, 2 * kPi), false);
                                 return l;
                               },
                               4 * kPi, 1},
                      AreaCase{"SemicircleAndDiameter",
                               [] {
                                 // The arc runs from (2, 0) over the top to (-2, 0) and the
                                 // diameter leads back, so the loop holds half of the disc of area
                                 // 4 pi.
                                 CLoop* l = new CLoop();
                                 l->AddCurve(new CArc2d({0, 0}, 2.0, 0.0, kPi), false);
                                 l->AddCurve(new CLine2d({-2, 0}, {2, 0}), false);
                                 return l;
                               },
                               2 * kPi, 1},
                      AreaCase{"ClockwiseCircle",
                               [] {
                                 // The arc is reversed before it is added, so the sense has to
                                 // come from the curve itself and not from a flip of the loop.
                                 CLoop* l = new CLoop();
                                 CArc2d* a = new CArc2d({0, 0}, 2.0, 0.0, 2 * kPi);
                                 a->Reverse();
                                 l->AddCurve(a, false);
                                 return l;
                               },
                               -4 * kPi, -1},
                      AreaCase{"OutAndBack",
                               [] {
                                 // The second line retraces the first, so the loop is closed but
                                 // encloses nothing: with no area there is no sense either.
                                 CLoop* l = new CLoop();
                                 l->AddCurve(new CLine2d({0, 0}, {3, 1}), false);
                                 l->AddCurve(new CLine2d({3, 1}, {0, 0}), false);
                                 return l;
                               },
                               0.0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain list leaves its points open: three points give two lines, where a loop through four
// points has four. The chord from (1, 1) back to (0, 0) closes a triangle of area 1/2, yet the
// sense stays 0 because the chain is not closed.
TEST(CoedgeList, OpenChainHasNoSense) {
  P pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  CCoedgeList* list = new CCoedgeList(pts, 3);
  EXPECT_EQ(list->CoedgeCount(), 2);
  EXPECT_FALSE(list->IsClosed());
  EXPECT_TRUE(list->IsConnected());
  EXPECT_EQ(list->ClockSign(), 0);
  // An open chain is closed by its chord for the area.
  EXPECT_NEAR(list->Area(), 0.5, 1e-15);
  EXPECT_VEC_NEAR(list->StartPoint(), P(0, 0), 0);
  EXPECT_VEC_NEAR(list->EndPoint(), P(1, 1), 0);
  list->Free();
}

TEST(CoedgeList, ReverseTwiceIsTheIdentity) {
  CLoop* loop = Square(0, 0, 1);
  std::vector<P> before;
  for (int i = 0; i < 4; ++i) before.push_back(loop->GetCoedge(i)->StartPoint());
  loop->Reverse();
  EXPECT_EQ(loop->ClockSign(), -1);
  // Reversing keeps the start point: the old last side, (0, 1) to (0, 0), is turned round and
  // becomes the first.
  EXPECT_VEC_NEAR(loop->GetCoedge(0)->StartPoint(), P(0, 0), 1e-15);
  EXPECT_VEC_NEAR(loop->GetCoedge(0)->EndPoint(), P(0, 1), 1e-15);
  loop->Reverse();
  for (int i = 0; i < 4; ++i) EXPECT_VEC_NEAR(loop->GetCoedge(i)->StartPoint(), before[i], 1e-15);
  EXPECT_EQ(loop->ClockSign(), 1);
  loop->Free();
}

// Editing and navigation

TEST(CoedgeList, InsertDeleteAndCyclicNavigation) {
  // The indices shift as follows: `last` starts at 3, moves to 4 when a curve is put in front of
  // it, and returns to 3 when that curve is deleted. The count goes 4, 5, 6, 5.
  CLoop* loop = Square(0, 0, 1);
  CCoedge* last = loop->GetCoedge(3);
  EXPECT_EQ(last->GetNextCoedge(), loop->GetCoedge(0));
  EXPECT_EQ(loop->GetCoedge(0)->GetPrevCoedge(), last);
  // Neither new line joins its neighbours in the square, so these inserts show that editing does
  // not demand a connected chain.
  CCurve2d* appended = new CLine2d({0, 0}, {0, -1});
  // An index equal to the count is allowed and appends.
  EXPECT_EQ(loop->InsertCurve(4, appended, false), 4);
  EXPECT_EQ(loop->GetCurve(4), appended);
  CCurve2d* prepended = new CLine2d({5, 5}, {6, 6});
  EXPECT_EQ(loop->InsertCurve(0, prepended, false), 0);
  EXPECT_EQ(loop->GetCurve(0), prepended);
  EXPECT_EQ(last->GetIndex(), 4);
  EXPECT_EQ(loop->GetCurve(5), appended);
  EXPECT_TRUE(loop->DeleteCoedge(0));
  EXPECT_EQ(last->GetIndex(), 3);
  EXPECT_EQ(loop->CoedgeCount(), 5);
  // Five coedges are left, at 0 to 4, so 5 is just past the end. Bad indices give false or null.
  EXPECT_FALSE(loop->DeleteCoedge(5));
  EXPECT_EQ(loop->GetCoedge(-1), nullptr);
  EXPECT_EQ(loop->GetCurve(7), nullptr);
  loop->Free();
}

TEST(CoedgeList, BadInsertIndexLeavesCurveWithCaller) {
  CLoop* loop = Square(0, 0, 1);
  CLine2d* line = new CLine2d({0, 0}, {1, 1});
  EXPECT_EQ(loop->InsertCurve(9, line, false), -1);
  // The failed insert took no reference, so the curve is still the caller's to free.
  EXPECT_EQ(line->RefCount(), 0);
  line->Free();
  loop->Free();
}

TEST(CoedgeList, OneCoedgeLoopIsItsOwnSuccessor) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CArc2d({0, 0}, 1.0, 0.0, 2 * kPi), false);
  CCoedge* c = loop->GetCoedge(0);
  // Navigation is cyclic, so with one coedge both the next and the previous step wrap round to
  // itself.
  EXPECT_EQ(c->GetNextCoedge(), c);
  EXPECT_EQ(c->GetPrevCoedge(), c);
  EXPECT_TRUE(loop->IsClosed());
  loop->Free();
}

TEST(CoedgeList, CopyFlagClonesOrShares) {
  CLine2d* line = new CLine2d({0, 0}, {1, 0});
  CCoedgeList* a = new CCoedgeList();
  CCoedgeList* b = new CCoedgeList();
  // With the copy flag set the list holds a clone, and `line` stays with the test until it is
  // handed over below.
  a->AddCurve(line, true);
  EXPECT_NE(a->GetCurve(0), line);
  // Taken over by both lists: the second list stays usable when the first is released.
  a->AddCurve(line, false);
  b->AddCurve(line, false);
  EXPECT_EQ(a->GetCurve(1), line);
  EXPECT_EQ(b->GetCurve(0), line);
  // Releases the clone and this list's hold on `line`; the hold of the other list keeps the line
  // readable, and the last Free ends it.
  a->Free();
  EXPECT_VEC_NEAR(b->GetCurve(0)->EndPoint(), P(1, 0), 0);
  b->Free();
}

TEST(CoedgeList, DeletedCoedgeAndReplacedCurveStayAlive) {
  CLoop* loop = Square(0, 0, 1);
  // The ASSERT below may return early, so the loop is released by the holder and not by a closing
  // Free.
  test::Owned<CLoop> releaseLoop(loop);
  CCoedge* gone = loop->GetCoedge(1);
  CCurve2d* old = loop->GetCoedge(0)->Curve();
  loop->GetCoedge(0)->SetCurve(new CLine2d({0, 0}, {2, 0}));
  // The replaced curve remains readable through a pointer taken earlier, because the loop keeps it
  // instead of freeing it at once.
  EXPECT_VEC_NEAR(old->EndPoint(), P(1, 0), 0);
  ASSERT_TRUE(loop->DeleteCoedge(1));
  // The deleted coedge no longer knows a list or an index, but it keeps its curve: the side from
  // (1, 0) to (1, 1).
  EXPECT_EQ(gone->List(), nullptr);
  EXPECT_EQ(gone->GetIndex(), -1);
  EXPECT_VEC_NEAR(gone->EndPoint(), P(1, 1), 0);
  // Setting the same curve again changes nothing.
  CCurve2d* now = loop->GetCoedge(0)->Curve();
  loop->GetCoedge(0)->SetCurve(now);
  EXPECT_EQ(loop->GetCoedge(0)->Curve(), now);
  // One replaced curve and one deleted coedge. Setting the same curve again must not add a third,
  // or a curve still in use would count as retired.
  EXPECT_EQ(loop->RetiredCount(), 2);
}

TEST(CoedgeList, AddCoedgeListTakesTheList) {
  P pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  CCoedgeList* part = new CCoedgeList(pts, 3);
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({1, 1}, {0, 0}), false);
  // The loop already holds one line at index 0, so the two coedges of `part` land at 1 and 2. They
  // are moved, not copied: `part` is left empty, they name the loop as their list, and the test
  // frees only the loop.
  EXPECT_EQ(loop->AddCoedgeList(part), 1);
  EXPECT_EQ(loop->CoedgeCount(), 3);
  EXPECT_EQ(part->CoedgeCount(), 0);
  EXPECT_TRUE(loop->IsClosed());
  EXPECT_EQ(loop->GetCoedge(2)->List(), loop);
  loop->Free();
}

TEST(CoedgeList, ClearEmptiesAndBoxesAreCached) {
  CLoop* loop = Square(1, 2, 3);
  CBox2<double> box = loop->Box();
  EXPECT_VEC_NEAR(box.min, P(1, 2), 0);
  EXPECT_VEC_NEAR(box.max, P(4, 5), 0);
  CBox2<double> stored({0, 0}, {10, 10});
  // A stored box overrides the computed one even though it does not fit the square. Resetting the
  // state to 0 drops it, and the next Box() is worked out from the curves again, giving (4, 5).
  loop->SetBox(stored);
  EXPECT_EQ(loop->GetBoxState(), CTopology::kBoxStored);
  EXPECT_VEC_NEAR(loop->Box().max, P(10, 10), 0);
  loop->SetBoxState(0);
  EXPECT_VEC_NEAR(loop->Box().max, P(4, 5), 0);
  loop->Clear(true, true);
  EXPECT_EQ(loop->CoedgeCount(), 0);
  EXPECT_TRUE(loop->Box().IsEmpty());
  loop->Free();
}

TEST(CoedgeList, CloneIsDeep) {
  CLoopEx* loop = new CLoopEx();
  test::Owned<CLoopEx> releaseLoop(loop);
  loop->AddCurve(new CLine2d({0, 0}, {1, 0}), 4, false, false);
  // Cloned through the base type, yet the copy must keep the derived loop and coedge types;
  // otherwise the edge index 4 and the direction flag would be lost.
  CLoop* copy = loop->Clone();
  test::Owned<CLoop> releaseCopy(copy);
  ASSERT_NE(dynamic_cast<CLoopEx*>(copy), nullptr);
  EXPECT_NE(copy->GetCurve(0), loop->GetCurve(0));
  auto c = dynamic_cast<CCoedgeEx*>(copy->GetCoedge(0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetEdgeIndex(), 4);
  EXPECT_FALSE(c->GetEdgeSameDir());
  // Moving the curve of the copy would also shift the original if the two shared it.
  copy->GetCurve(0)->Move({5, 5});
  EXPECT_VEC_NEAR(loop->GetCurve(0)->StartPoint(), P(0, 0), 0);
}

// Polygons

TEST(Polygon, SquareWithHole) {
  CPolygon* p = PolygonOf({Square(0, 0, 2), Square(0.5, 0.5, 1, false)});
  // The clockwise hole counts as negative: 2 * 2 - 1 * 1 = 3.
  EXPECT_NEAR(p->Area(), 3.0, 1e-14);
  EXPECT_TRUE(p->IsConnectedPolygon());
  EXPECT_TRUE(p->IsValid(0x101F));
  EXPECT_TRUE(p->IsStrictlyValid());
  EXPECT_EQ(p->CoedgeCount(), 8);
  int loop = -1, pos = -1;
  // Global indices run through the loops in order. The outer loop takes 0 to 3, so 5 is position 5
  // - 4 = 1 in loop 1.
  EXPECT_TRUE(p->GlobalIndexToLocal(5, loop, pos));
  EXPECT_EQ(loop, 1);
  EXPECT_EQ(pos, 1);
  EXPECT_FALSE(p->IsEmpty());
  EXPECT_TRUE(p->IsOnlyLines());
  p->Free();
}

TEST(Polygon, EmptyAndTinyPassEveryMask) {
  CPolygon* empty = new CPolygon();
  EXPECT_TRUE(empty->IsValid(0x101F));
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_TRUE(empty->Degenerated(10, 1e-12));
  // A side of 1e-7 gives an area of about 1e-14. Such a polygon counts as degenerate but not as
  // invalid, just like the one without loops.
  CPolygon* tiny = PolygonOf({Square(3, 4, 1e-7)});
  EXPECT_TRUE(tiny->IsValid(0x101F));
  EXPECT_LT(std::fabs(tiny->Area()), 1e-12);
  EXPECT_TRUE(tiny->Degenerated(10, 1e-12));
  CPolygon* normal = PolygonOf({Square(0, 0, 1)});
  EXPECT_FALSE(normal->Degenerated(10, 1e-12));
  empty->Free();
  tiny->Free();
  normal->Free();
}

TEST(Polygon, CornerGapFailsClosureOnlyAndRepairCloses) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {1, 0}), false);
  // Starts 1e-3 above the end of the line before it; this is the only open corner.
  loop->AddCurve(new CLine2d({1, 1e-3}, {1, 1}), false);
  loop->AddCurve(new CLine2d({1, 1}, {0, 1}), false);
  loop->AddCurve(new CLine2d({0, 1}, {0, 0}), false);
  CPolygon* p = PolygonOf({loop});
  EXPECT_EQ(FailingBits(*p), 0x0002);
  EXPECT_NEAR(p->CalLoopDistEpsilon(), 1e-3, 1e-15);
  EXPECT_NEAR(p->DistEpsilon(), 1e-3, 1e-15);
  // The repair is given 2e-3, twice the gap. Four coedges remain afterwards, so the corner is
  // closed without a bridging line, and the tolerance of the polygon falls back to exactly the
  // default.
  EXPECT_TRUE(p->Repair(2e-3));
  EXPECT_EQ(p->CoedgeCount(), 4);
  EXPECT_EQ(p->DistEpsilon(), g_DistEpsilon);
  EXPECT_TRUE(p->IsValid(0x101F));
  p->Free();
}

TEST(Polygon, RepairClosesArcJoints) {
  // An arc whose end falls short of the line that follows it.
  CLoop* loop = new CLoop();
  // The arc stops 1e-4 radians early, about 1e-4 away from the point (0, 1) where the next line
  // starts.
  loop->AddCurve(new CArc2d({0, 0}, 1.0, 0.0, kPi / 2 - 1e-4), false);
  loop->AddCurve(new CLine2d({0, 1}, {0, 0}), false);
  loop->AddCurve(new CLine2d({0, 0}, {1, 0}), false);
  EXPECT_FALSE(loop->IsClosed());
  EXPECT_TRUE(loop->Repair(0.0));
  // Still three coedges, so the joint is closed without an extra line. The result is a quarter of
  // the unit disc, with area pi / 4.
  EXPECT_EQ(loop->CoedgeCount(), 3);
  EXPECT_TRUE(loop->IsClosed());
  EXPECT_NEAR(loop->Area(), kPi / 4, 1e-9);
  loop->Free();
}

struct FaultCase {
  const char* name;
  CPolygon* (*make)();
  // The bit that must fail when it is asked for alone.
  int failingBit;
};

class PolygonFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PolygonFaultTest, FailsItsBit) {
  CPolygon* p = GetParam().make();
  std::ostringstream report;
  EXPECT_FALSE(p->IsValid(GetParam().failingBit, &report));
  EXPECT_FALSE(report.str().empty());
  EXPECT_FALSE(p->IsStrictlyValid());
  // The two lowest bits still pass, so the fault lies in how the loops run or are placed and not
  // in open or empty loops.
  EXPECT_TRUE(p->IsValid(0x0003));
  p->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, PolygonFaultTest,
    ::testing::Values(FaultCase{"BowTie",
                                [] {
                                  // The first side follows y = x and the third y = 1 - x / 2, so
                                  // they cross at (2/3, 2/3).
                                  return PolygonOf({LoopOf({{0, 0}, {2, 2}, {2, 0}, {0, 1}})});
                                },
                                0x0010},
                      FaultCase{"HoleOutsideOuter",
                                [] {
                                  // The hole runs clockwise as it should; only its place is wrong,
                                  // with x from 3 to 4 beside an outer loop that ends at 1.
                                  return PolygonOf({Square(0, 0, 1), Square(3, 0, 1, false)});
                                },
                                0x0010},
                      FaultCase{"HoleCrossingOuter",
                                [] {
                                  // The hole spans x from 1.5 to 2.5 and so cuts the outer side at
                                  // x = 2.
                                  return PolygonOf({Square(0, 0, 2), Square(1.5, 0.5, 1, false)});
                                },
                                0x0010},
                      FaultCase{"ClockwiseOuter",
                                [] { return PolygonOf({Square(0, 0, 1, false)}); }, 0x0008},
                      FaultCase{"CounterClockwiseHole",
                                [] {
                                  // The inner square lies well inside but has the default
                                  // counter-clockwise sense, which only an outer loop may have.
                                  return PolygonOf({Square(0, 0, 2), Square(0.5, 0.5, 1)});
                                },
                                0x0008}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Polygon, ValidReportsNothing) {
  CPolygon* p = PolygonOf({Square(0, 0, 2), Square(0.5, 0.5, 1, false)});
  std::ostringstream report;
  EXPECT_TRUE(p->IsValid(0x101F, &report));
  EXPECT_TRUE(report.str().empty());
  p->Free();
}

TEST(Polygon, BrokenInputIsInvalidNotACrash) {
  CPolygon* p = new CPolygon();
  // Adds a loop without curves. Unlike a polygon with no loops at all, which passes every mask,
  // this one fails already at the lowest bit.
  p->AddLoop();
  EXPECT_FALSE(p->IsValid(0x0001));
  EXPECT_FALSE(p->IsValid(0x101F));
  // Null input is refused with -1, so a caller can tell it from a valid index, which starts at 0.
  EXPECT_EQ(p->AddLoop(nullptr, true), -1);
  EXPECT_EQ(p->AddCurve(nullptr, 0, false), -1);
  EXPECT_EQ(p->AddCurve(new CLine2d({0, 0}, {1, 0}), 0, false), 0);
  // Positions and loops that do not exist give null or false instead of an access out of range.
  EXPECT_EQ(p->GetCurve(0, 3), nullptr);
  EXPECT_FALSE(p->DeleteCurve(4, 0));
  EXPECT_FALSE(p->DeleteLoop(2));
  EXPECT_FALSE(p->SetLoop(2, nullptr));
  // A NaN point makes the polygon invalid, not a crash.
  CPolygon* nan = PolygonOf({LoopOf({{0, 0}, {NAN, 0}, {1, 1}})});
  EXPECT_FALSE(nan->IsValid(0x101F));
  p->Free();
  nan->Free();
}

TEST(Polygon, CurvesByPosition) {
  CPolygon* p = PolygonOf({Square(0, 0, 1), Square(0.25, 0.25, 0.5, false)});
  CCurve2d* c = new CLine2d({9, 9}, {8, 8});
  // The line goes to position 1 of loop 1, and the return value is its position within that loop,
  // not a global index.
  EXPECT_EQ(p->InsertCurve(1, c, 1, false), 1);
  EXPECT_EQ(p->GetCurve(1, 1), c);
  EXPECT_EQ(p->GetLoop(1)->CoedgeCount(), 5);
  EXPECT_TRUE(p->DeleteCurve(1, 1));
  EXPECT_EQ(p->GetLoop(1)->CoedgeCount(), 4);
  // The outer loop holds four curves, so the new one gets position 4. A line of zero length is
  // accepted here, since adding a curve does not check its shape.
  EXPECT_EQ(p->AddCurve(new CLine2d({0, 0}, {0, 0}), 0, false), 4);
  p->Free();
}

TEST(Polygon, LoopsShiftDownAfterDelete) {
  CLoop* a = Square(0, 0, 4);
  CLoop* b = Square(1, 1, 1, false);
  CLoop* c = Square(2.5, 2.5, 1, false);
  CPolygon* p = PolygonOf({a, b, c});
  // Removing the first loop moves the others down by one. The removed loop forgets its polygon but
  // is not freed, so the test can still read it.
  EXPECT_TRUE(p->DeleteLoop(0));
  EXPECT_EQ(p->GetLoop(0), b);
  EXPECT_EQ(b->GetIndex(), 0);
  EXPECT_EQ(c->GetIndex(), 1);
  EXPECT_EQ(a->Polygon(), nullptr);
  EXPECT_EQ(a->CoedgeCount(), 4);  // alive with the polygon
  CLoop* d = Square(0, 0, 5);
  EXPECT_EQ(p->InsertLoop(0, d), 0);
  EXPECT_EQ(b->GetIndex(), 1);
  // Replaces `d`, which loses its polygon in the same way as the deleted loop. What is left is the
  // square of side 6 and the two unit holes: 36 - 1 - 1 = 34.
  EXPECT_TRUE(p->SetLoop(0, Square(0, 0, 6)));
  EXPECT_EQ(d->Polygon(), nullptr);
  EXPECT_NEAR(p->Area(), 36 - 2, 1e-12);
  p->Free();
}

TEST(Polygon, CopyAndAddLoopFlag) {
  CLoop* loop = Square(0, 0, 1);
  CPolygon* p = new CPolygon();
  // Without the flag the polygon stores a clone and `loop` stays with the test. The second call
  // hands over `loop` itself, which is why the test never frees it.
  p->AddLoop(loop, false);
  EXPECT_NE(p->GetLoop(0), loop);
  p->AddLoop(loop, true);
  EXPECT_EQ(p->GetLoop(1), loop);
  CPolygon copy(*p);
  EXPECT_EQ(copy.LoopCount(), 2);
  EXPECT_NE(copy.GetLoop(1), loop);
  CPolygon* clone = p->Clone();
  // The clone is moved to check that its curves are its own; the original must still start at (0,
  // 0).
  clone->Move({1, 0});
  EXPECT_VEC_NEAR(p->GetLoop(0)->StartPoint(), P(0, 0), 0);
  clone->Free();
  p->Free();
}

// Connected pieces

TEST(Polygon, ConnectedPiecesKeepCurvesAndOrder) {
  CLoop* outerA = Square(0, 0, 4);
  CLoop* outerB = Square(10, 0, 4);
  CLoop* holeB = Square(11, 1, 1, false);
  CLoop* holeA = Square(1, 1, 1, false);
  // The holes are given in the opposite order to their outer loops, so pairing them by position
  // would be wrong: loop 3 belongs to loop 0 and loop 2 to loop 1.
  CPolygon* p = PolygonOf({outerA, outerB, holeB, holeA});
  test::Owned<CPolygon> releaseP(p);
  EXPECT_FALSE(p->IsConnectedPolygon());
  std::vector<CPolygon*> pieces;
  std::vector<std::vector<int>> lists;
  // Each entry of `lists` gives the source index of every loop in the piece, outer loop first. The
  // check below uses it to compare each copied loop with its source, point by point.
  ASSERT_TRUE(p->CreateConnectedPolygons(pieces, lists, true));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(lists[0], (std::vector<int>{0, 3}));
  EXPECT_EQ(lists[1], (std::vector<int>{1, 2}));
  for (size_t i = 0; i < pieces.size(); ++i) {
    ASSERT_EQ(pieces[i]->LoopCount(), 2);
    for (int l = 0; l < 2; ++l) {
      const CLoop* src = p->GetLoop(lists[i][l]);
      const CLoop* dst = pieces[i]->GetLoop(l);
      ASSERT_EQ(dst->CoedgeCount(), src->CoedgeCount());
      for (int k = 0; k < src->CoedgeCount(); ++k)
        EXPECT_VEC_NEAR(dst->GetCoedge(k)->StartPoint(), src->GetCoedge(k)->StartPoint(), 0);
    }
    EXPECT_TRUE(pieces[i]->IsConnectedPolygon());
    // The pieces belong to the caller, separately from the source polygon.
    pieces[i]->Free();
  }
}

TEST(Polygon, ConnectedInputGivesOneCopyInInputOrder) {
  CPolygon* p = PolygonOf({Square(0, 0, 4), Square(2, 2, 1, false), Square(0.5, 0.5, 1, false)});
  test::Owned<CPolygon> releaseP(p);
  std::vector<CPolygon*> pieces;
  std::vector<std::vector<int>> lists;
  // With the flag false the pieces refer to the curves of the source instead of copying them.
  ASSERT_TRUE(p->CreateConnectedPolygons(pieces, lists, false));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(lists[0], (std::vector<int>{0, 1, 2}));
  // Even a polygon that is already connected comes back as a new object, so the caller can free
  // the pieces in all cases.
  EXPECT_NE(pieces[0], p);
  // Shared curves: the same objects, by reference.
  EXPECT_EQ(pieces[0]->GetCurve(0, 2), p->GetCurve(0, 2));
  pieces[0]->Free();
  std::vector<CPolygon*> none;
  CPolygon empty;
  // Nothing to split counts as failure, and the output stays empty.
  EXPECT_FALSE(empty.CreateConnectedPolygons(none, true));
  EXPECT_TRUE(none.empty());
}

// Maps

TEST(Polygon, RotateMoveAndScale) {
  CPolygon* p = PolygonOf({Square(0, 0, 1)});
  test::Owned<CPolygon> releaseP(p);
  p->Rotate({1, 1}, kPi / 2);
  // A quarter turn about (1, 1) takes (x, y) to (2 - y, x), so (0, 0) goes to (2, 0) and (1, 1)
  // stays in place.
  const P expected[4] = {{2, 0}, {2, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) EXPECT_VEC_NEAR(p->GetCurve(k, 0)->StartPoint(), expected[k], 1e-15);
  p->Move({2, 0});
  EXPECT_VEC_NEAR(p->GetCurve(0, 0)->StartPoint(), P(4, 0), 1e-15);
  CMatrix3<double> scale;
  // A new matrix is the identity, so this stretches x alone: (4, 0) goes to (12, 0) and the area
  // from 1 to 3.
  scale(0, 0) = 3.0;
  ASSERT_TRUE(p->Transform(scale));
  EXPECT_VEC_NEAR(p->GetCurve(0, 0)->StartPoint(), P(12, 0), 1e-14);
  EXPECT_NEAR(p->Area(), 3.0, 1e-13);
  CMatrix3<double> singular;
  singular(1, 1) = 0.0;
  // A matrix that flattens y is refused before anything changes, as the unchanged area shows.
  EXPECT_FALSE(p->Transform(singular));
  EXPECT_NEAR(p->Area(), 3.0, 1e-13);
}

TEST(Polygon, ArcsUnderASimilarityStayArcs) {
  CPolygon* p = new CPolygon();
  test::Owned<CPolygon> releaseP(p);
  p->AddLoop();
  p->AddCurve(new CArc2d({0, 0}, 1.0, 0.0, 2 * kPi), 0, false);
  CMatrix3<double> mirror;
  // Doubles lengths and mirrors x. The determinant is -4, so the area pi becomes -4 pi: the arc
  // type survives, but the loop now runs clockwise.
  mirror(0, 0) = -2.0;
  mirror(1, 1) = 2.0;
  ASSERT_TRUE(p->Transform(mirror));
  EXPECT_EQ(p->GetCurve(0, 0)->Type(), kCurve2dArc);
  EXPECT_NEAR(p->Area(), -4 * kPi, 1e-12);
}

TEST(Polygon, RectangleAndCircleTests) {
  CPolygon* rect = PolygonOf({LoopOf({{0, 0}, {3, 0}, {3, 2}, {0, 2}})});
  // Opposite sides are equal, but the corners are not square: (3, 0) . (1, 2) = 3, not 0.
  CPolygon* para = PolygonOf({LoopOf({{0, 0}, {3, 0}, {4, 2}, {1, 2}})});
  // The same outline as the rectangle, with an extra point in the middle of the bottom side. Five
  // sides are not accepted as a rectangle.
  CPolygon* five = PolygonOf({LoopOf({{0, 0}, {1.5, 0}, {3, 0}, {3, 2}, {0, 2}})});
  EXPECT_TRUE(rect->IsRectangle(1e-9));
  EXPECT_FALSE(para->IsRectangle(1e-9));
  EXPECT_FALSE(five->IsRectangle(1e-9));
  CLoop* circle = new CLoop();
  // Two half arcs with the same centre and radius count as a circle, so the test does not depend
  // on a single full arc.
  circle->AddCurve(new CArc2d({1, 2}, 3.0, 0.0, kPi), false);
  circle->AddCurve(new CArc2d({1, 2}, 3.0, kPi, 2 * kPi), false);
  EXPECT_TRUE(circle->IsCircle());
  EXPECT_FALSE(rect->GetLoop(0)->IsCircle());
  rect->Free();
  para->Free();
  five->Free();
  circle->Free();
}

TEST(Polygon, ExtentAlongTheAxes) {
  CPolygon* p = new CPolygon();
  test::Owned<CPolygon> releaseP(p);
  p->AddLoop();
  // Starting at 0.3 keeps the extreme points away from the ends of the arc, so the extent of the
  // end points alone would be too small. The true extent is 2 +- 1 in x and 3 +- 1 in y.
  p->AddCurve(new CArc2d({2, 3}, 1.0, 0.3, 0.3 + 2 * kPi), 0, false);
  CInterval<double> x, y;
  ASSERT_TRUE(ProjectPolygonToXAxis(p, x));
  ASSERT_TRUE(ProjectPolygonToYAxis(p, y));
  EXPECT_NEAR(x.low, 1, 1e-12);
  EXPECT_NEAR(x.high, 3, 1e-12);
  EXPECT_NEAR(y.low, 2, 1e-12);
  EXPECT_NEAR(y.high, 4, 1e-12);
  EXPECT_FALSE(ProjectPolygonToXAxis(nullptr, x));
  CPolygon empty;
  EXPECT_FALSE(ProjectPolygonToYAxis(&empty, y));
}

TEST(Polygon, ProjectionBetweenFrames) {
  CPolygon* p = new CPolygon();
  test::Owned<CPolygon> releaseP(p);
  p->AddLoop();
  p->AddCurve(new CArc2d({0, 0}, 1.0, 0.0, 2 * kPi), 0, false);
  CCoord3<double> horizontal;
  // A parallel frame, shifted and turned: the arc stays an arc.
  CCoord3<double> raised({5, 0, 7}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  // The source frame is turned by 90 degrees about the vertical and set at (5, 0, 7). Seen from
  // above the height drops out, so the circle keeps its size and its centre lands at (5, 0).
  CPolygon* same = ProjectPolygon(raised, p, horizontal);
  test::Owned<CPolygon> releaseSame(same);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->GetCurve(0, 0)->Type(), kCurve2dArc);
  EXPECT_NEAR(same->Area(), kPi, 1e-12);
  EXPECT_VEC_NEAR(same->Box().Center(), P(5, 0), 1e-12);
  // A vertical source plane seen from above collapses.
  CCoord3<double> vertical({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  // The second axis of this frame points straight up and has no horizontal part, so the circle
  // would shrink to a segment; null is returned instead.
  EXPECT_EQ(ProjectPolygon(vertical, p, horizontal), nullptr);
  EXPECT_EQ(ProjectPolygon(horizontal, nullptr, horizontal), nullptr);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(Polygon, ScaleTurnsArcsIntoNurbsOfTheSameShape) {
  CPolygon* p = new CPolygon();
  test::Owned<CPolygon> releaseP(p);
  p->AddLoop();
  CArc2d* arc = new CArc2d({0, 0}, 1.0, 0.0, kPi);
  CArc2d original(*arc);
  p->AddCurve(arc, 0, false);
  p->AddCurve(new CLine2d({-1, 0}, {1, 0}), 0, false);
  CMatrix3<double> scale;
  // A stretch along one axis only is no similarity, so the half circle cannot stay an arc, while
  // the line below it stays a line.
  scale(0, 0) = 3.0;
  ASSERT_TRUE(p->Transform(scale));
  const CCurve2d* image = p->GetCurve(0, 0);
  EXPECT_EQ(image->Type(), kCurve2dNurbs);
  // The same point set: the scaled circle (x / 3)^2 + y^2 = 1, ends in place.
  for (int i = 0; i <= 10; ++i) {
    CVec2<double> q = image->GetPoint(image->StartT() + (image->EndT() - image->StartT()) * i / 10);
    EXPECT_NEAR(q.x * q.x / 9 + q.y * q.y, 1.0, 1e-12);
    // The equation above also holds on the lower half, so this makes sure the image follows the
    // upper one.
    EXPECT_GE(q.y, -1e-12);
  }
  EXPECT_VEC_NEAR(image->StartPoint(), P(3, 0), 1e-12);
  EXPECT_VEC_NEAR(image->EndPoint(), P(-3, 0), 1e-12);
  EXPECT_EQ(p->GetCurve(1, 0)->Type(), kCurve2dLine);
  // The half disc has area pi / 2 and x is stretched by 3. The second map brings the factor to 9.
  EXPECT_NEAR(p->Area(), 3.0 * kPi / 2, 1e-10);
  EXPECT_TRUE(p->IsValid(0x101F));
  // A NURBS maps exactly as well.
  ASSERT_TRUE(p->Transform(scale));
  EXPECT_EQ(p->GetCurve(0, 0)->Type(), kCurve2dNurbs);
  EXPECT_NEAR(p->Area(), 9.0 * kPi / 2, 1e-9);
}

TEST(Polygon, TiltedCircleProjectsToAnEllipse) {
  CPolygon* p = new CPolygon();
  test::Owned<CPolygon> releaseP(p);
  p->AddLoop();
  p->AddCurve(new CArc2d({0, 0}, 1.0, 0.0, 2 * kPi), 0, false);
  // The plane is tilted by 60 degrees about the x axis. Its y direction shrinks by cos 60 = 0.5
  // when seen from above, which gives radii 1 and 0.5 and the area pi / 2.
  double a = kPi / 3;
  CCoord3<double> tilted({0, 0, 0}, {1, 0, 0}, {0, std::cos(a), std::sin(a)},
                         {0, -std::sin(a), std::cos(a)});
  CCoord3<double> horizontal;
  CPolygon* q = ProjectPolygon(tilted, p, horizontal);
  test::Owned<CPolygon> releaseQ(q);
  ASSERT_NE(q, nullptr);
  const CCurve2d* c = q->GetCurve(0, 0);
  // Must stop the test on another type, because the cast below is unchecked.
  ASSERT_EQ(c->Type(), kCurve2dEllipse);
  auto e = static_cast<const CEllipse2d*>(c);
  EXPECT_NEAR(e->MajorRadius(), 1.0, 1e-12);
  EXPECT_NEAR(e->MinorRadius(), 0.5, 1e-12);
  EXPECT_NEAR(q->Area(), kPi / 2, 1e-12);
  EXPECT_TRUE(q->IsValid(0x101F));
  // The same points: each point of the arc lands on the ellipse.
  const CCurve2d* arc = p->GetCurve(0, 0);
  for (int i = 0; i < 8; ++i) {
    double t = arc->StartT() + (arc->EndT() - arc->StartT()) * i / 8;
    CVec2<double> x = arc->GetPoint(t);
    CVec2<double> expected(x.x, x.y * std::cos(a));
    // Compares points at the same fraction of both parameter ranges, which is stricter than lying
    // on the ellipse: the start point, direction and pace of the arc must carry over as well.
    EXPECT_VEC_NEAR(c->GetPoint(c->StartT() + (c->EndT() - c->StartT()) * i / 8), expected, 1e-12);
  }
}

}  // namespace
}  // namespace ormo
