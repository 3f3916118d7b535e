// GPavement::CreatePavement: the outline of a pavement along a centre line, closed by caps or
// into a ring, against areas worked out from the geometry and, at the sizes users draw, against
// CGAL's polygons for simplicity.
#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"
#include "ormo/road.h"
#include "road/chain_fixtures.h"
#include "road/pavement_fixtures.h"
#include "road/pavement_test_access.h"

namespace ormo {
namespace {

using test::ChainBuilder;
using test::Owned;
using test::Vec2;

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon2 = CGAL::Polygon_2<K>;

// A polyline centre line through the points.
Owned<CCoedgeList> Polyline(const std::vector<Vec2>& points) {
  Owned<CCoedgeList> list(new CCoedgeList());
  for (size_t i = 0; i + 1 < points.size(); ++i)
    list->AddCurve(new CLine2d(points[i], points[i + 1]), false);
  return list;
}

// The outline and its cap coedges from one call; the caps start at a sentinel.
struct Outline {
  Owned<CPolygon> polygon;
  CCoedge* startCap;
  CCoedge* endCap;
};

CCoedge* const kSentinel = reinterpret_cast<CCoedge*>(alignof(CCoedge));

Outline Pave(const CCoedgeList* centre, double a, double b, double tolerance = 0.01) {
  GPavement pavement(const_cast<CCoedgeList*>(centre), a, b, tolerance);
  Outline out{nullptr, kSentinel, kSentinel};
  out.polygon.reset(pavement.CreatePavement(&out.startCap, &out.endCap));
  return out;
}

// A loop of the outline as a CGAL polygon: lines by their ends, arcs by points at most 1 degree
// apart.
Polygon2 Sampled(const CLoop& loop) {
  Polygon2 polygon;
  for (int i = 0; i < loop.CoedgeCount(); ++i) {
    const CCurve2d* curve = loop.GetCurve(i);
    int steps = 1;
    if (curve->Type() == kCurve2dArc)
      steps = 1 + static_cast<int>(static_cast<const CArc2d*>(curve)->RotateAngle() / (kPi / 180));
    for (int k = 0; k < steps; ++k) {
      const Vec2 p =
          curve->GetPoint(curve->StartT() + (curve->EndT() - curve->StartT()) * k / steps);
      polygon.push_back(K::Point_2(p.x, p.y));
    }
  }
  return polygon;
}

// ---------------------------------------------------------------------------------------------
// Outlines with an area in closed form: the four ways of closing, with their loop and coedge
// counts and whether caps are handed out.

struct ClosedFormCase {
  std::string name;
  std::function<Owned<CCoedgeList>()> centre;
  double a, b;  // left and right width (mm)
  int loops;
  int coedges;
  bool caps;    // cap coedges handed out (a ring hands out none)
  bool simple;  // IsValid(0x101F) holds
  double area;  // mm^2
};

constexpr double kR = 10000;

const ClosedFormCase kClosedFormCases[] = {
    {"straight",
     [] {
       return ChainBuilder({0, 0}, 0).Line(20000).Build();
     },
     3000, 2000, 1, 4, true, true, 20000.0 * (3000 + 2000)},
    {"straight_far_and_turned",
     [] {
       return ChainBuilder({-250000, 380000}, 2.2).Line(20000).Build();
     },
     3000, 2000, 1, 4, true, true, 20000.0 * (3000 + 2000)},
    // A negative width offsets to the other side: the strip between y = -1000 and -2000.
    {"negative_left_width",
     [] {
       return ChainBuilder({0, 0}, 0).Line(20000).Build();
     },
     -1000, 2000, 1, 4, true, true, 20000.0 * (2000 - 1000)},
    {"ring_of_two_arcs",
     [] {
       return ChainBuilder({kR, 0}, kPi / 2).Arc(kR, kPi).Arc(kR, kPi).Build();
     },
     3000, 2000, 2, 4, false, true, kPi*((kR + 2000) * (kR + 2000) - (kR - 3000) * (kR - 3000))},
    // The left offset of the ring vanishes at a width beyond its radius: one loop, the right
    // offset's circle.
    {"ring_left_side_vanished",
     [] {
       return ChainBuilder({kR, 0}, kPi / 2).Arc(kR, kPi).Arc(kR, kPi).Build();
     },
     12000, 2000, 1, 2, false, true, kPi*(kR + 2000) * (kR + 2000)},
    // One arc is not a closed path: two caps of zero width meet the offsets' ends, so the loop
    // touches itself there.
    {"circle_of_one_arc",
     [] {
       return ChainBuilder({kR, 0}, kPi / 2).Arc(kR, kTwoPi).Build();
     },
     3000, 2000, 1, 4, true, false, kPi*((kR + 2000) * (kR + 2000) - (kR - 3000) * (kR - 3000))},
    // The inner (right) offset of a clockwise arc of radius 1000 vanishes at a width of 1500:
    // the lines through the ends meet at the centre, leaving the sector of radius 4000.
    {"right_side_vanished",
     [] {
       return ChainBuilder({0, 0}, 0).Arc(1000, -1.0).Build();
     },
     3000, 1500, 1, 3, true, true, 0.5 * 4000 * 4000 * 1.0},
    // Likewise on the left: the sector of radius 500 + 3000 over 0.2 radians.
    {"left_side_vanished",
     [] {
       return ChainBuilder({0, 0}, 0).Arc(500, 0.2).Build();
     },
     3000, 3000, 1, 3, true, true, 0.5 * 3500 * 3500 * 0.2},
    // A line of 1000 and a quarter turn of radius 500, widths 3000: the caps cross at (0, 500),
    // the left offset is dropped and the outline is the rectangle behind the arc and the
    // quarter disc of radius 3500.
    {"crossing_caps",
     [] {
       return ChainBuilder({0, 0}, 0).Line(1000).Arc(500, kPi / 2).Build();
     },
     3000, 3000, 1, 4, true, true, 1000.0 * 3500 + kPi * 3500 * 3500 / 4},
};

class PavementClosedForm : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(PavementClosedForm, OutlineAreaCountsAndCaps) {
  const ClosedFormCase& c = GetParam();
  Owned<CCoedgeList> centre = c.centre();
  Outline out = Pave(centre.get(), c.a, c.b);
  ASSERT_NE(out.polygon, nullptr);
  test::ExpectClosedOutline(*out.polygon, c.simple);
  EXPECT_EQ(out.polygon->LoopCount(), c.loops);
  EXPECT_EQ(out.polygon->CoedgeCount(), c.coedges);
  EXPECT_NEAR(out.polygon->Area(), c.area, 1e-9 * c.area);
  if (!c.caps) {
    EXPECT_EQ(out.startCap, kSentinel);
    EXPECT_EQ(out.endCap, kSentinel);
    return;
  }
  test::ExpectWithinCaps(*out.polygon, out.startCap, out.endCap);
}

INSTANTIATE_TEST_SUITE_P(Cases, PavementClosedForm, ::testing::ValuesIn(kClosedFormCases),
                         [](const auto& info) { return info.param.name; });

// The caps of a straight pavement run across its ends, from the left edge to the right edge at
// the start and back at the end; the outline keeps the widths' sides.
TEST(PavementCaps, StraightCapsRunAcrossTheEnds) {
  constexpr double a = 3000, b = 2000, length = 20000;
  auto centre = ChainBuilder({0, 0}, 0).Line(length).Build();
  Outline out = Pave(centre.get(), a, b);
  ASSERT_NE(out.polygon, nullptr);
  ASSERT_NE(out.startCap, kSentinel);
  ASSERT_NE(out.endCap, kSentinel);
  EXPECT_NEAR((out.startCap->StartPoint() - Vec2(0, a)).Length(), 0, 1e-9);
  EXPECT_NEAR((out.startCap->EndPoint() - Vec2(0, -b)).Length(), 0, 1e-9);
  EXPECT_NEAR((out.endCap->StartPoint() - Vec2(length, -b)).Length(), 0, 1e-9);
  EXPECT_NEAR((out.endCap->EndPoint() - Vec2(length, a)).Length(), 0, 1e-9);
  EXPECT_NEAR(out.startCap->Curve()->Length(), a + b, 1e-9);
  EXPECT_NEAR(out.endCap->Curve()->Length(), a + b, 1e-9);
}

// Null out-pointers give the same outline; a second call gives a second, independent polygon;
// the caller's centre line is left as it was.
TEST(PavementCaps, NullOutPointersAndRepeatedCalls) {
  auto centre = ChainBuilder({0, 0}, 0).Line(5000).Arc(30000, 0.4, 0.2).Line(4000).Build();
  const Vec2 end = centre->GetCurve(2)->EndPoint();
  GPavement pavement(centre.get(), 3000, 2000, 0.01);
  CCoedge *startCap = nullptr, *endCap = nullptr;
  Owned<CPolygon> first(pavement.CreatePavement(&startCap, &endCap));
  Owned<CPolygon> second(pavement.CreatePavement(nullptr, nullptr));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  const std::vector<Vec2> a = test::OutlineVertices(*first);
  const Vec2 capStart = startCap->StartPoint();
  first.reset();  // the second outline does not share the first one's curves
  const std::vector<Vec2> b = test::OutlineVertices(*second);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_LE((a[i] - b[i]).Length(), 1e-12) << i;
  EXPECT_LE((b[0] - capStart).Length(), 1e-12);
  test::ExpectClosedOutline(*second);
  EXPECT_EQ(centre->CoedgeCount(), 3);
  EXPECT_EQ((centre->GetCurve(2)->EndPoint() - end).Length(), 0);
}

// ---------------------------------------------------------------------------------------------
// Null results, no out-pointer touched.

struct NullCase {
  std::string name;
  std::function<Owned<CCoedgeList>()> centre;
  double a, b;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const NullCase kNullCases[] = {
    {"no_curves", [] { return Owned<CCoedgeList>(new CCoedgeList()); }, 3000, 2000},
    // Offsets by +3000 and +1500 of a counter-clockwise arc of radius 1000: both vanish.
    {"both_offsets_vanish",
     [] {
       return ChainBuilder({0, 0}, 0).Arc(1000, 1.0).Build();
     },
     3000, -1500},
    {"left_width_nan",
     [] {
       return ChainBuilder({0, 0}, 0).Line(20000).Build();
     },
     kNaN, 2000},
    {"both_widths_nan",
     [] {
       return ChainBuilder({0, 0}, 0).Line(20000).Build();
     },
     kNaN, kNaN},
    {"beyond_model_range",
     [] {
       return ChainBuilder({0, 0}, 0).Line(4 * kModelCoordinateLimit).Build();
     },
     3000, 2000},
};

class PavementNull : public ::testing::TestWithParam<NullCase> {};

TEST_P(PavementNull, NullAndOutPointersUntouched) {
  const NullCase& c = GetParam();
  Owned<CCoedgeList> centre = c.centre();
  Outline out = Pave(centre.get(), c.a, c.b);
  EXPECT_EQ(out.polygon, nullptr);
  EXPECT_EQ(out.startCap, kSentinel);
  EXPECT_EQ(out.endCap, kSentinel);
}

INSTANTIATE_TEST_SUITE_P(Cases, PavementNull, ::testing::ValuesIn(kNullCases),
                         [](const auto& info) { return info.param.name; });

// The corner removal refuses a missing list or cap line and leaves the others as they were.
TEST(PavementNullMembers, RemoveSharpCornerRefusesNullArguments) {
  auto centre = ChainBuilder({0, 0}, 0).Line(20000).Build();
  GPavement pavement(centre.get(), 3000, 2000, 0.01);
  Owned<CCoedgeList> list(centre->Clone());
  CLine2d cap(Vec2(0, 3000), Vec2(0, -2000));
  CCoedgeList* present = list.get();
  CCoedgeList* missing = nullptr;
  EXPECT_FALSE(GPavementTestAccess::RemoveSharpCorner(pavement, missing, present, &cap, &cap));
  EXPECT_FALSE(GPavementTestAccess::RemoveSharpCorner(pavement, present, present, nullptr, &cap));
  EXPECT_EQ(present, list.get());
  EXPECT_EQ(list->CoedgeCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// IsClosedPath: ends within the tolerance, tangents agreeing, more than one curve.

struct ClosureCase {
  std::string name;
  std::function<Owned<CCoedgeList>()> centre;
  double tolerance;
  bool closed;
};

// A quadrilateral from the origin whose last side comes back to (gap, 0) heading right-down
// (tangent agreeing with the first side's) or left-down (turned back).
std::function<Owned<CCoedgeList>()> Quad(double gap, bool turnedBack) {
  return [=] {
    return Polyline(
        {{0, 0}, {10000, 0}, {10000, 5000}, {turnedBack ? 3000.0 : -3000.0, 2500}, {gap, 0}});
  };
}

const ClosureCase kClosureCases[] = {
    {"ring_of_two_arcs",
     [] {
       return ChainBuilder({kR, 0}, kPi / 2).Arc(kR, kPi).Arc(kR, kPi).Build();
     },
     0.01, true},
    {"one_arc",
     [] {
       return ChainBuilder({kR, 0}, kPi / 2).Arc(kR, kTwoPi).Build();
     },
     0.01, false},
    {"ends_touch_tangent_turned_back", Quad(0, true), 0.01, false},
    {"ends_touch_tangent_agreeing", Quad(0, false), 0.01, true},
    {"gap_within_tolerance", Quad(0.009, false), 0.01, true},
    {"gap_beyond_tolerance", Quad(0.011, false), 0.01, false},
    {"tolerance_zero_gap_1e-13", Quad(1e-13, false), 0, true},
    {"tolerance_zero_gap_1e-9", Quad(1e-9, false), 0, false},
};

class PavementClosure : public ::testing::TestWithParam<ClosureCase> {};

TEST_P(PavementClosure, ClosedPathRule) {
  const ClosureCase& c = GetParam();
  Owned<CCoedgeList> centre = c.centre();
  GPavement pavement(centre.get(), 3000, 2000, c.tolerance);
  EXPECT_EQ(GPavementTestAccess::IsClosedPath(pavement), c.closed);
  // A closed path is a ring (two loops, no caps); an open one has caps.
  Outline out = Pave(centre.get(), 300, 200, c.tolerance);
  ASSERT_NE(out.polygon, nullptr);
  EXPECT_EQ(out.polygon->LoopCount(), c.closed ? 2 : 1);
  EXPECT_EQ(out.startCap == kSentinel, c.closed);
  EXPECT_GE(out.polygon->Area(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PavementClosure, ::testing::ValuesIn(kClosureCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = 'm';
                           return name;
                         });

// ---------------------------------------------------------------------------------------------
// Sharp corners: where the inside offset of a sharp turn near an end runs behind the cap, the
// curves beyond it (the one crossing it included) are removed and the rest joined to the cap's
// edge point by a line. Polylines, so that the expected outline is a polygon of lines built
// from mitred offsets of the centre line's corners.

struct SharpCase {
  std::string name;
  std::vector<Vec2> centre;
  // The outline from the start cap: the right side's mitred corners 1.. (all), then the left
  // side's mitred corners from the end kept down to this index (none kept when it exceeds the
  // last corner).
  size_t leftKeptDownTo;
  int coedges;
};

constexpr double kW = 3000;

Vec2 Dir(double degrees) { return {std::cos(degrees * kPi / 180), std::sin(degrees * kPi / 180)}; }

// A polyline with segments of the given lengths turning to the given headings (degrees).
std::vector<Vec2> Walk(const std::vector<std::pair<double, double>>& legs) {
  std::vector<Vec2> points{{0, 0}};
  for (const auto& [length, heading] : legs)
    points.push_back(points.back() + Dir(heading) * length);
  return points;
}

const SharpCase kSharpCases[] = {
    // The left offsets of the first three segments lie behind the start cap or cross it; the
    // fourth segment's offset remains and is joined to the start cap's left point.
    {"left_rest_joined_to_cap", Walk({{100, 0}, {2000, 60}, {5000, 0}, {5000, -20}}), 3, 8},
    // Nothing of the left offset remains: the left side is one line between the caps' points.
    {"left_side_one_line", Walk({{100, 0}, {2000, 60}, {5000, 0}}), 99, 6},
    // A sharp left turn just before the end: the left offset runs beyond the end cap and
    // nothing of it remains.
    {"left_side_one_line_at_the_end", Walk({{5000, 0}, {2000, 60}, {100, 120}}), 99, 6},
};

// The expected outline of a case, vertex after vertex from the start cap's left point.
std::vector<Vec2> ExpectedSharpOutline(const SharpCase& c) {
  std::vector<Vec2> right = test::MiterOffset(c.centre, -kW);
  std::vector<Vec2> left = test::MiterOffset(c.centre, kW);
  std::vector<Vec2> outline{left.front()};
  outline.insert(outline.end(), right.begin(), right.end());
  for (size_t i = left.size(); i-- > 0;) {
    if (i + 1 != left.size() && i < c.leftKeptDownTo) break;
    outline.push_back(left[i]);
  }
  return outline;
}

class PavementSharpCorner : public ::testing::TestWithParam<SharpCase> {};

TEST_P(PavementSharpCorner, CurvesBeyondTheCapRemoved) {
  const SharpCase& c = GetParam();
  Owned<CCoedgeList> centre = Polyline(c.centre);
  Outline out = Pave(centre.get(), kW, kW);
  ASSERT_NE(out.polygon, nullptr);
  test::ExpectClosedOutline(*out.polygon);
  test::ExpectWithinCaps(*out.polygon, out.startCap, out.endCap);
  EXPECT_EQ(out.polygon->CoedgeCount(), c.coedges);
  const double expected = test::LinesArea(ExpectedSharpOutline(c));
  EXPECT_NEAR(out.polygon->Area(), std::fabs(expected), 1e-6 * std::fabs(expected));
  // The outline closes on the start cap's left edge point.
  const CLoop* loop = out.polygon->GetLoop(0);
  EXPECT_LE(
      (loop->GetCurve(loop->CoedgeCount() - 1)->EndPoint() - out.startCap->StartPoint()).Length(),
      g_DistEpsilon);
}

INSTANTIATE_TEST_SUITE_P(Cases, PavementSharpCorner, ::testing::ValuesIn(kSharpCases),
                         [](const auto& info) { return info.param.name; });

// A sharp corner with arcs: a line of 100 then an arc of radius 20 km turning 60 degrees at its
// start, and a line on. Nothing of the left offset lies within the caps; the right side keeps
// its line, arc and line.
TEST(PavementSharpCornerArc, LeftSideOfArcRemoved) {
  auto centre =
      ChainBuilder({0, 0}, 0).Line(100).Arc(20000, 0.3, kPi / 3).Line(5000, -kPi / 6).Build();
  Outline out = Pave(centre.get(), kW, kW);
  ASSERT_NE(out.polygon, nullptr);
  test::ExpectClosedOutline(*out.polygon);
  test::ExpectWithinCaps(*out.polygon, out.startCap, out.endCap);
  const CLoop* loop = out.polygon->GetLoop(0);
  ASSERT_EQ(loop->CoedgeCount(), 6);
  const int types[6] = {kCurve2dLine, kCurve2dLine, kCurve2dArc,
                        kCurve2dLine, kCurve2dLine, kCurve2dLine};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(loop->GetCurve(i)->Type(), types[i]) << i;
  EXPECT_EQ(loop->GetCoedge(0), out.startCap);
  EXPECT_EQ(loop->GetCoedge(4), out.endCap);
  // The right arc is the centre arc offset by 3000 outwards.
  const auto* arc = static_cast<const CArc2d*>(loop->GetCurve(2));
  EXPECT_NEAR(arc->Radius(), 23000, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Centre lines as users draw them: 20 to 70 lines and arcs with kept and smoothed corners. The
// area against the one worked out from the smoothed centre line, the outline simple by CGAL and
// by our check, the curves within the caps.

class PavementRandom : public ::testing::TestWithParam<unsigned> {};

TEST_P(PavementRandom, AreaAndSimplicityAtUserSizes) {
  constexpr double a = 3000, b = 2000;
  Owned<CCoedgeList> centre = test::RandomCentreLine(GetParam());
  GPavement pavement(centre.get(), a, b, 0.01);
  CCoedgeList* smoothedOut = nullptr;
  Owned<CCoedgeList> copy(centre->Clone());
  ASSERT_TRUE(pavement.Smooth(copy.get(), &smoothedOut));
  Owned<CCoedgeList> smoothed(smoothedOut);
  CCoedge *startCap = nullptr, *endCap = nullptr;
  Owned<CPolygon> outline(pavement.CreatePavement(&startCap, &endCap));
  ASSERT_NE(outline, nullptr);
  ASSERT_EQ(outline->LoopCount(), 1);
  test::ExpectClosedOutline(*outline);
  test::ExpectWithinCaps(*outline, startCap, endCap);
  // Each side one offset curve per smoothed curve, mitred corners adding none, and two caps.
  EXPECT_GE(outline->CoedgeCount(), 2 * smoothed->CoedgeCount() + 2);
  // The offsetting places each side within its length tolerance (1e-4 mm): the area may differ
  // by that much times the length of both sides.
  double length = 0;
  for (int i = 0; i < smoothed->CoedgeCount(); ++i) length += smoothed->GetCurve(i)->Length();
  const double expected = test::PavementArea(*smoothed, a, b);
  EXPECT_NEAR(outline->Area(), expected, 2 * 1e-4 * length);
  const Polygon2 sampled = Sampled(*outline->GetLoop(0));
  EXPECT_TRUE(sampled.is_simple());
  EXPECT_GT(sampled.area(), 0);
  EXPECT_NEAR(CGAL::to_double(sampled.area()), expected, 1e-3 * expected);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PavementRandom, ::testing::Range(1u, 41u));

}  // namespace
}  // namespace ormo
