/*
 * Checks the 2D curve intersector against hand-computed answers and against properties that must
 * hold for random input. A table of curve pairs feeds two parameterized tests, one passing the
 * curves directly and one passing prepared wrappers, and both compare the result list with the
 * same expected records. Separate tests cover null, zero-length and NaN input, the distance
 * tolerance, overlapping ellipses and exceptions thrown from inside a curve. Results come back as
 * a linked list that the caller must free, so most tests hold it in a small owner that clears it
 * on scope exit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "support/owned.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;

using CurvePtr = test::Owned<CCurve2d>;

// Owns the linked list that Intersect writes through the address of head. The destructor clears
// it, so the records are also freed when an ASSERT leaves the test early.
struct List2 {
  CCurvCurvInt* head = nullptr;
  ~List2() { CCurvCurvIntersector::ClearCurvCurvInt(head); }
  // Flattens the list, in list order, so that it can be counted and indexed. The pointers still
  // belong to the list and must not be used after it is gone.
  std::vector<CCurvCurvInt*> Records() const {
    std::vector<CCurvCurvInt*> v;
    for (CCurvCurvInt* r = head; r; r = r->next) v.push_back(r);
    return v;
  }
};

// One expected record: kind, parameters on both curves (overlap ends too) and the point.
struct Expect {
  // Kind 0 is a meeting in a point, with each End equal to its start value. Kind 1 is an overlap,
  // and point is then where the overlap begins.
  int kind;
  double t1, t1End, t2, t2End;
  V2 point;
};

struct PairCase {
  const char* name;
  // Factories rather than curves, because each test builds its own fresh pair and takes ownership
  // of the raw pointers.
  std::function<CCurve2d*()> first;
  std::function<CCurve2d*()> second;
  std::vector<Expect> records;
};

class CurveCurve2d : public ::testing::TestWithParam<PairCase> {};

// Compares the records one by one in list order, so an expected table must list them in the order
// the intersector returns them.
void CheckRecords(const List2& list, const std::vector<Expect>& want) {
  std::vector<CCurvCurvInt*> got = list.Records();
  // A fatal failure returns from this helper, which keeps the loop below from indexing past the
  // shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(got[i]->kind, want[i].kind);
    EXPECT_NEAR(got[i]->t1, want[i].t1, 1e-9);
    EXPECT_NEAR(got[i]->t2, want[i].t2, 1e-9);
    EXPECT_NEAR(got[i]->t1End, want[i].t1End, 1e-9);
    EXPECT_NEAR(got[i]->t2End, want[i].t2End, 1e-9);
    // The point computed on each curve is compared with the same expected point, so a wrong
    // parameter on either side shows up.
    EXPECT_NEAR((got[i]->point1 - want[i].point).Length(), 0, 1e-9);
    EXPECT_NEAR((got[i]->point2 - want[i].point).Length(), 0, 1e-9);
  }
}

TEST_P(CurveCurve2d, Records) {
  const PairCase& c = GetParam();
  CurvePtr a(c.first()), b(c.second());
  CCurvCurvIntersector isect;
  List2 list;
  // The return value is the number of records, and CheckRecords then confirms that the list really
  // has that length.
  EXPECT_EQ(isect.Intersect(a.get(), b.get(), &list.head), static_cast<int>(c.records.size()));
  CheckRecords(list, c.records);
}

// Runs the table through the overload that takes prepared curves. The wrappers are built from a
// and b, which stay in scope until after both wrappers are released.
TEST_P(CurveCurve2d, PreparedCurvesGiveTheSameAnswer) {
  const PairCase& c = GetParam();
  CurvePtr a(c.first()), b(c.second());
  CIntCurve2d* ia = buildIntCurve2d(a.get());
  CIntCurve2d* ib = buildIntCurve2d(b.get());
  CCurvCurvIntersector isect;
  List2 list;
  isect.Intersect(ia, ib, &list.head);
  CheckRecords(list, c.records);
  ia->Release(1);
  ib->Release(1);
}

// The x where the line y = 3 cuts the circle r = 5: the root of 25 - 9 is 4.
const double k4 = 4.0;
const double kPhi = std::atan2(3.0, 4.0);  // angle of (4, 3) on the circle r = 5

// Line parameters are distances from the start point, and arc parameters are direction times
// radius times angle, counted from angle zero and not from the arc's start. LineThroughCircle runs
// from x = -10, so it meets x = -4 at 6 and x = 4 at 14. In CoCircularArcsOverlap the shared
// angles [π/2, π] at radius 2 give [π, 2π] on both arcs. An overlap follows the first curve: in
// CollinearOppositeOverlap the second line starts at x = 15, so x from 5 to 10 gives t2 from 10
// down to 5.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CurveCurve2d,
    ::testing::Values(
        PairCase{"CrossingSegments",
                 [] { return new CLine2d(V2(0, 0), V2(10, 0)); },
                 [] { return new CLine2d(V2(5, -5), V2(5, 5)); },
                 {{0, 5, 5, 5, 5, V2(5, 0)}}},
        PairCase{"SegmentsApart",
                 [] { return new CLine2d(V2(0, 0), V2(10, 0)); },
                 [] { return new CLine2d(V2(11, -5), V2(11, 5)); },
                 {}},
        PairCase{"TJunctionAtEnd",
                 [] { return new CLine2d(V2(0, 0), V2(10, 0)); },
                 [] { return new CLine2d(V2(10, 0), V2(10, 5)); },
                 {{0, 10, 10, 0, 0, V2(10, 0)}}},
        PairCase{"LineThroughCircle",
                 [] { return new CLine2d(V2(-10, 3), V2(10, 3)); },
                 [] { return new CArc2d(V2(0, 0), 5, 0.0, 2 * kPi, 1); },
                 {{0, 6, 6, 5 * (kPi - kPhi), 5 * (kPi - kPhi), V2(-k4, 3)},
                  {0, 14, 14, 5 * kPhi, 5 * kPhi, V2(k4, 3)}}},
        PairCase{"TangentLine",
                 [] { return new CLine2d(V2(-10, 5), V2(10, 5)); },
                 [] { return new CArc2d(V2(0, 0), 5, 0.0, 2 * kPi, 1); },
                 {{0, 10, 10, 5 * kPi / 2, 5 * kPi / 2, V2(0, 5)}}},
        PairCase{"CollinearOverlap",
                 [] { return new CLine2d(V2(0, 0), V2(10, 0)); },
                 [] { return new CLine2d(V2(5, 0), V2(15, 0)); },
                 {{1, 5, 10, 0, 5, V2(5, 0)}}},
        PairCase{"CollinearOppositeOverlap",
                 [] { return new CLine2d(V2(0, 0), V2(10, 0)); },
                 [] { return new CLine2d(V2(15, 0), V2(5, 0)); },
                 {{1, 5, 10, 10, 5, V2(5, 0)}}},
        PairCase{"CollinearTouchingEnds",
                 [] { return new CLine2d(V2(0, 0), V2(10, 0)); },
                 [] { return new CLine2d(V2(10, 0), V2(20, 0)); },
                 {{0, 10, 10, 0, 0, V2(10, 0)}}},
        PairCase{"RayAgainstSegment",
                 [] { return new CLine2d(V2(0, 0), V2(1, 1), CInterval<double>(0, 1e100)); },
                 [] { return new CLine2d(V2(10, 0), V2(0, 10)); },
                 {{0, 5 * std::sqrt(2.0), 5 * std::sqrt(2.0), 5 * std::sqrt(2.0),
                   5 * std::sqrt(2.0), V2(5, 5)}}},
        PairCase{"RayPointingAway",
                 [] { return new CLine2d(V2(0, 0), V2(-1, -1), CInterval<double>(0, 1e100)); },
                 [] { return new CLine2d(V2(10, 0), V2(0, 10)); },
                 {}},
        PairCase{"CrossingArcs",
                 [] { return new CArc2d(V2(0, 0), 5, 0.0, kPi, 1); },
                 [] { return new CArc2d(V2(8, 0), 5, kPi / 2, kPi, 1); },
                 {{0, 5 * kPhi, 5 * kPhi, 5 * (kPi - kPhi), 5 * (kPi - kPhi), V2(k4, 3)}}},
        PairCase{"CoCircularArcsOverlap",
                 [] { return new CArc2d(V2(0, 0), 2, 0.0, kPi, 1); },
                 [] { return new CArc2d(V2(0, 0), 2, kPi / 2, 3 * kPi / 2, 1); },
                 {{1, kPi, 2 * kPi, kPi, 2 * kPi, V2(0, 2)}}},
        PairCase{"CoCircularOppositeArcs",
                 [] { return new CArc2d(V2(0, 0), 2, 0.0, kPi, 1); },
                 // Clockwise from π back to π/2: range [-2π, -π].
                 [] { return new CArc2d(V2(0, 0), 2, kPi, kPi / 2, -1); },
                 {{1, kPi, 2 * kPi, -kPi, -2 * kPi, V2(0, 2)}}},
        PairCase{"ArcEndsMeet",
                 [] { return new CArc2d(V2(0, 0), 2, 0.0, kPi / 2, 1); },
                 [] { return new CLine2d(V2(0, 2), V2(-3, 2)); },
                 {{0, kPi, kPi, 0, 0, V2(0, 2)}}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(CurveCurve2dErrors, NullAndDegenerateInput) {
  CLine2d a(V2(0, 0), V2(10, 0));
  CCurvCurvIntersector isect;
  // The pointer starts out non-null on purpose. If the early return for a null curve left it
  // alone, the caller would go on to walk or free something that is not a record.
  CCurvCurvInt* list = reinterpret_cast<CCurvCurvInt*>(&a);  // must be reset
  // The cast selects the overload for plain curves, since a bare nullptr would fit the
  // prepared-curve overload too.
  EXPECT_EQ(isect.Intersect(&a, static_cast<const CCurve2d*>(nullptr), &list), 0);
  EXPECT_EQ(list, nullptr);
  // With nowhere to store the records the call reports zero meetings, even though a curve overlaps
  // itself.
  EXPECT_EQ(isect.Intersect(&a, &a, static_cast<CCurvCurvInt**>(nullptr)), 0);
  // A zero-length line on the segment is a point meeting.
  CLine2d dot(V2(3, 0), V2(3, 0));
  EXPECT_EQ(isect.Intersect(&a, &dot, &list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, 0);
  EXPECT_NEAR(list->t1, 3, 1e-12);
  // This list is a raw pointer without an owner, so it has to be cleared by hand.
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  EXPECT_EQ(buildIntCurve2d(nullptr), nullptr);
}

// The same pair is tried with two tolerances. The gap of 1e-7 counts as a meeting under the
// default one and as a miss once the tolerance drops to 1e-8.
TEST(CurveCurve2dTolerance, NearMissWithinDistanceTolerance) {
  // The vertical segment stops 1e-7 short of the horizontal one.
  CLine2d a(V2(0, 0), V2(10, 0));
  CLine2d b(V2(4, 1e-7), V2(4, 5));
  CCurvCurvIntersector isect;
  CCurvCurvInt* list = nullptr;
  EXPECT_EQ(isect.Intersect(&a, &b, &list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_NEAR(list->t1, 4, 1e-12);
  // The parameter is that of the segment's end, exactly 0, and not the -1e-7 where the carrier
  // would reach the horizontal line.
  EXPECT_DOUBLE_EQ(list->t2, 0);
  // The records are freed before the pointer is passed in again, because the next call overwrites
  // it.
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  isect.m_distEpsilon = 1e-8;
  EXPECT_EQ(isect.Intersect(&a, &b, &list), 0);
}

// A small deterministic generator, so that the sweep below is the same on every run.
struct Lcg {
  // The fixed seed makes a failing pair number in the sweep reproducible.
  unsigned long long s = 12345;
  // Returns a value from lo up to hi. The state wraps modulo 2^64 by unsigned arithmetic, its top
  // 53 bits fill a double's mantissa exactly, and the factor 2^-53 scales them into [0, 1).
  double Next(double lo, double hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * ((s >> 11) * (1.0 / 9007199254740992.0));
  }
};

// Returns a line or an arc with about equal chance, owned by the caller. Drawing from g advances
// it, so adding or removing a draw changes all the curves that follow.
CCurve2d* RandomCurve(Lcg& g) {
  if (g.Next(0, 1) < 0.5)
    return new CLine2d(V2(g.Next(-5, 5), g.Next(-5, 5)), V2(g.Next(-5, 5), g.Next(-5, 5)));
  // The angle difference is between 0.1 and 6.2, which stays below 2π, so the two end angles never
  // describe a full circle.
  double a0 = g.Next(0, 6), a1 = a0 + g.Next(0.1, 6.2);
  return new CArc2d(V2(g.Next(-3, 3), g.Next(-3, 3)), g.Next(0.5, 4), a0, a1,
                    g.Next(0, 1) < 0.5 ? 1 : -1);
}

// There are no known answers here, so the test checks properties: swapping the curves keeps the
// number of meetings, each parameter lies in its curve's range, and both curves evaluate to nearly
// the same point. Only the a-b records are checked for position, while the b-a run supplies the
// count.
TEST(CurveCurve2dSweep, MeetingsLieOnBothCurvesAndAgreeBothWays) {
  Lcg g;
  CCurvCurvIntersector isect;
  for (int i = 0; i < 400; ++i) {
    CurvePtr a(RandomCurve(g)), b(RandomCurve(g));
    List2 ab, ba;
    int n = isect.Intersect(a.get(), b.get(), &ab.head);
    int m = isect.Intersect(b.get(), a.get(), &ba.head);
    EXPECT_EQ(n, m) << "pair " << i;
    for (CCurvCurvInt* r : ab.Records()) {
      EXPECT_TRUE(a->GetRange().Contains(r->t1, 1e-12)) << "pair " << i;
      EXPECT_TRUE(b->GetRange().Contains(r->t2, 1e-12)) << "pair " << i;
      EXPECT_LE((a->GetPoint(r->t1) - b->GetPoint(r->t2)).Length(), 1e-6) << "pair " << i;
    }
  }
}

// A NaN coordinate must end in an empty result, not in a record with NaN parameters.
TEST(CurveCurve2dErrors, NaNInputGivesNothing) {
  CLine2d a(V2(0, 0), V2(10, 0));
  CLine2d b(V2(std::nan(""), 0), V2(1, 1));
  CCurvCurvIntersector isect;
  CCurvCurvInt* list = nullptr;
  EXPECT_EQ(isect.Intersect(&a, &b, &list), 0);
  EXPECT_EQ(list, nullptr);
}

// The ellipse parameter is the semi-axis a times the angle, not the arc length. The common stretch
// therefore runs from 4·π/2 = 2π to 4π on both curves, and it begins at angle π/2, the point (1,
// 3).
TEST(CurveCurve2dGeneral, OverlappingEllipsesGiveOneOverlap) {
  // One ellipse (a = 4, b = 2) over the angles [0, π] and [π/2, 3π/2]: the general solver finds
  // their common stretch, the angles [π/2, π].
  const double a = 4, b = 2;
  CEllipse2d first(V2(1, 1), V2(1, 0), a, b, 0.0, kPi, 1);
  CEllipse2d second(V2(1, 1), V2(1, 0), a, b, kPi / 2, 3 * kPi / 2, 1);
  CCurvCurvIntersector isect;
  List2 list;
  ASSERT_EQ(isect.Intersect(&first, &second, &list.head), 1);
  const CCurvCurvInt& r = *list.head;
  EXPECT_EQ(r.kind, 1);
  EXPECT_NEAR(r.t1, a * kPi / 2, 1e-6);
  EXPECT_NEAR(r.t1End, a * kPi, 1e-6);
  EXPECT_NEAR(r.t2, a * kPi / 2, 1e-6);
  EXPECT_NEAR(r.t2End, a * kPi, 1e-6);
  EXPECT_NEAR((r.point1 - V2(1, 1 + b)).Length(), 0, 1e-6);
  // Crossing ellipses meet in points only.
  CEllipse2d turned(V2(1, 1), V2(0, 1), a, b, 0.0, 2 * kPi, 1);
  List2 points;
  // Two full ellipses turned by 90 degrees about one centre would meet four times. The first
  // covers only its upper half, which leaves the two points near (1 ± 1.79, 2.79).
  EXPECT_EQ(isect.Intersect(&first, &turned, &points.head), 2);
  for (CCurvCurvInt* p : points.Records()) {
    EXPECT_EQ(p->kind, 0);
    EXPECT_LE((first.GetPoint(p->t1) - turned.GetPoint(p->t2)).Length(), 1e-6);
  }
}

// A curve whose evaluation throws at the k-th call (a caller's curve type, or a failure deep in
// its evaluation): the intersector passes the exception on and keeps nothing allocated, at
// whatever evaluation it is raised (ASan).
int g_evaluationsLeft = 0;  // 0: never throws

class ThrowingArc : public CArc2d {
 public:
  using CArc2d::CArc2d;
  // Without this override a clone would be a plain CArc2d, and evaluations made on the copy would
  // neither be counted nor throw.
  CCurve2d* Clone() const override { return new ThrowingArc(*this); }
  V2 GetPoint(double t) const override {
    // Counts down and throws on the call that reaches zero. The counter then stays at zero, so
    // later evaluations run normally.
    if (g_evaluationsLeft > 0 && --g_evaluationsLeft == 0) throw std::runtime_error("injected");
    return CArc2d::GetPoint(t);
  }
};

// Raises k until a run completes with the counter not used up, which means that each evaluation
// before that has been the failing one once. The bound of 1000 stops the loop if this never
// happens, and the final check reports it.
TEST(CurveCurve2dErrors, ExceptionFromACurveLeavesNoRecords) {
  const ThrowingArc circle(V2(0, 0), 25, 0.0, 2 * kPi);
  const CLine2d line(V2(-50, 10), V2(50, 10));
  CCurvCurvIntersector intersector;
  bool finished = false;
  for (int k = 1; k < 1000 && !finished; ++k) {
    g_evaluationsLeft = k;
    List2 list;
    try {
      intersector.Intersect(&circle, &line, &list.head);
      // A zero counter here would mean that the exception was thrown but swallowed inside. Such a
      // run does not count as finished.
      finished = g_evaluationsLeft != 0;
    } catch (const std::runtime_error&) {
      EXPECT_EQ(list.head, nullptr) << k;
    }
    // Disarms the counter so that no evaluation outside the tested call can throw.
    g_evaluationsLeft = 0;
    if (finished) {
      // The line y = 10 cuts the circle r = 25 at x = ±√525, about ±22.9, both within the segment.
      EXPECT_EQ(list.Records().size(), 2u);
    }
  }
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace ormo
