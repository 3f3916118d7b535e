// The side-surface kit: planes, cones and cylinders through edge curves and points, and the
// merges of two curves.
#include "earthwork_engine/side_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The identity frame, and one far from the origin and tilted.
CCoord3<double> Upright() { return CCoord3<double>(); }
CCoord3<double> Tilted() { return test::TiltedFrame(); }

// Distance from p to the surface's unbounded carrier.
double DistanceToSurface(const CSurface& surface, const V3& p) {
  double u = 0, v = 0;
  // Without this, a failed projection could leave u and v at 0, and the distance to an unrelated
  // surface point would be measured. The huge value makes the callers' EXPECT_LT fail instead.
  if (!surface.GetNearestUV(p, u, v, 1e-12)) return 1e100;
  return (surface.GetPoint(u, v) - p).Length();
}

// Points of the 2-D curve placed in the frame: start, middle and end.
std::vector<V3> PlacedPoints(const CCoord3<double>& frame, const CCurve2d& curve) {
  std::vector<V3> points;
  // The middle matters: a surface could hold both ends of an arc and still miss the arc between
  // them. The points lie in the given frame's plane, so callers pass a raised frame for upper
  // curves.
  for (double t : {curve.StartT(), curve.GetRange().Middle(), curve.EndT()})
    points.push_back(frame.LocalToWorld(curve.GetPoint(t)));
  return points;
}

CArc3d* PlacedArc(const CCoord3<double>& frame, double h, const CArc2d& arc) {
  // The raised frame keeps X and Y, so angles mean the same on the lower and the upper arc. The
  // caller owns the returned arc.
  const CCoord3<double> raised = RaiseFrame(frame, h);
  return new CArc3d(raised.origin, raised.X, raised.Y, &arc);
}

// ---------------------------------------------------------------------------------------------
// Cones and cylinders between coaxial arcs

struct ArcPairCase {
  const char* name;
  double r1, r2;        // radii of the lower arc (height 0) and the upper one (height 2)
  int type;             // kSurfaceCone or kSurfaceCylinder
  // Widening: the radius grows from 10 to 12 over 2 mm, so it is zero at height -10; measured from
  // the origin at height 2 that is -12. Narrowing: 12 shrinks to zero 12 mm above an origin at
  // height 0.
  double apex;          // cones: the signed apex height from the reference origin
  double v0, v1;        // the V range
  double originHeight;  // height of the surface's origin above the lower arc
  double tolerance;     // mm and radians: the fit of the arcs and the directrix's sweep
};

class ArcPairTest : public ::testing::TestWithParam<ArcPairCase> {};

TEST_P(ArcPairTest, SurfaceThroughBothArcs) {
  const ArcPairCase& c = GetParam();
  // In the identity frame local and world coordinates agree, so a forgotten conversion would go
  // unnoticed there; the tilted frame shows it.
  for (const CCoord3<double>& frame : {Upright(), Tilted()}) {
    const CArc2d lower(V2{3, 4}, c.r1, 0.2, 2.0, 1);
    const CArc2d upper(V2{3, 4}, c.r2, 0.5, 2.5, 1);
    Owned<CArc3d> c1(PlacedArc(frame, 0, lower));
    Owned<CArc3d> c2(PlacedArc(frame, 2, upper));
    CSurface* raw = nullptr;
    SurfaceBetweenCurves(frame, c1.get(), c2.get(), &raw);
    // Ownership is taken before the first ASSERT, because a failing ASSERT leaves the function at
    // once and would leak the surface.
    Owned<CSurface> surface(raw);
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->Type(), c.type);
    const CSweptSurface& swept = *static_cast<const CSweptSurface*>(raw);
    EXPECT_VEC_NEAR(swept.Origin(), frame.LocalToWorld(V3{3, 4, c.originHeight}), 1e-9);
    // V is the height from the surface's origin along the axis. In the widening case the origin
    // sits at the upper arc, so the lower one is at v = -2 and the range runs up to 0.
    EXPECT_NEAR(raw->GetRangeV().low, c.v0, 1e-12);
    EXPECT_NEAR(raw->GetRangeV().high, c.v1, 1e-12);
    if (c.type == kSurfaceCone) {
      EXPECT_NEAR(static_cast<const CBevel*>(raw)->GetBevelStru().height, c.apex, 1e-9);
    }
    // Both arcs lie on it, and its directrix spans both.
    for (const V3& p : PlacedPoints(frame, lower))
      EXPECT_LT(DistanceToSurface(*raw, p), c.tolerance);
    for (const V3& p : PlacedPoints(RaiseFrame(frame, 2), upper))
      EXPECT_LT(DistanceToSurface(*raw, p), c.tolerance);
    const CArc2d& directrix = *static_cast<const CArc2d*>(swept.GetDirectrix());
    // The arcs cover 0.2 to 2.0 and 0.5 to 2.5; together they span 0.2 to 2.5, which is 2.3.
    EXPECT_NEAR(directrix.RotateAngle(), 2.3, c.tolerance);
    // The directrix is kept relative to the surface's origin, which already carries the centre (3,
    // 4). Its own centre is therefore exactly zero, hence the zero tolerance.
    EXPECT_VEC_NEAR(directrix.CenterPt(), V2(0, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, ArcPairTest,
    ::testing::Values(
        // The reference circle is the larger one: at the top of a cone that widens.
        ArcPairCase{"Widening", 10, 12, kSurfaceCone, -12, -2, 0, 2, 1e-9},
        ArcPairCase{"Narrowing", 12, 10, kSurfaceCone, 12, 0, 2, 0, 1e-9},
        // The cylinder takes the lower radius: the upper arc lies half the length tolerance off
        // it, and its parameters, read at the lower radius, widen the sweep by as much.
        ArcPairCase{"EqualWithinTheTolerance", 5, 5 + 0.5e-6, kSurfaceCylinder, 0, 0, 2, 0, 1e-6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceBetweenCurves, ArcsOffTheAxisGiveNothing) {
  const CArc2d lower(V2{0, 0}, 10, 0.0, 1.0, 1);
  // Radii and heights match the widening cone above; the centre shifted by 1 mm is what rules out
  // a common axis.
  const CArc2d upper(V2{1, 0}, 12, 0.0, 1.0, 1);
  Owned<CArc3d> c1(PlacedArc(Upright(), 0, lower));
  Owned<CArc3d> c2(PlacedArc(Upright(), 2, upper));
  CSurface* raw = nullptr;
  SurfaceBetweenCurves(Upright(), c1.get(), c2.get(), &raw);
  EXPECT_EQ(raw, nullptr);
}

// ---------------------------------------------------------------------------------------------
// From an arc up to a point

struct ArcPointCase {
  const char* name;
  V2 plan;        // P's plan position relative to the arc's centre
  double height;  // P's height above the arc
  int type;
};

class ArcToPointTest : public ::testing::TestWithParam<ArcPointCase> {};

TEST_P(ArcToPointTest, SurfaceThroughArcAndPoint) {
  const ArcPointCase& c = GetParam();
  for (const CCoord3<double>& frame : {Upright(), Tilted()}) {
    const V2 centre{-5, 2};
    const CArc2d arc(centre, 10.0, 0.3, 1.8, 1);
    const V3 P = frame.LocalToWorld(V3{centre.x + c.plan.x, centre.y + c.plan.y, c.height});
    CSurface* raw = nullptr;
    MakeSurfaceToPoint(frame, &arc, P, &raw);
    Owned<CSurface> surface(raw);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->Type(), c.type);
    EXPECT_LT(DistanceToSurface(*raw, P), 1e-9);
    for (const V3& p : PlacedPoints(frame, arc)) EXPECT_LT(DistanceToSurface(*raw, p), 1e-9);
  }
}

// The distance of P from the axis, compared with the radius 10, picks the type: (12, 9) gives 15
// and (2, 3) about 3.6, both cones, whereas (6, 8) gives exactly 10 and so a cylinder.
INSTANTIATE_TEST_SUITE_P(Points, ArcToPointTest,
                         ::testing::Values(ArcPointCase{"Outside", {12, 9}, 5, kSurfaceCone},
                                           ArcPointCase{"Inside", {2, 3}, 5, kSurfaceCone},
                                           ArcPointCase{
                                               "AboveTheCircle", {6, 8}, 5, kSurfaceCylinder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConeThroughArcAndPoint, PointAboveTheCentreIsTheApex) {
  const CArc2d arc(V2{0, 0}, 10.0, 0.0, kPi, 1);
  const V3 apex{0, 0, 7};
  CSurface* raw = nullptr;
  MakeSurfaceToPoint(Upright(), &arc, apex, &raw);
  Owned<CSurface> surface(raw);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(raw->Type(), kSurfaceCone);
  const CBevel::BevelStru cone = static_cast<const CBevel*>(raw)->GetBevelStru();
  EXPECT_DOUBLE_EQ(cone.height, 7.0);
  EXPECT_EQ(cone.rangeV, CInterval<double>(0, 7));
  // At v = 7 the radius is zero, so u has no influence and 1.0 is an arbitrary choice.
  EXPECT_VEC_NEAR(raw->GetPoint(1.0, 7.0), apex, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Planes

TEST(PlaneThroughTwoLines, ParallelLinesAtDifferentHeights) {
  const CLine3d l1(V3{0, 0, 0}, V3{10, 0, 0});
  const CLine3d l2(V3{-2, 3, 4}, V3{12, 3, 4});
  CSurface* raw = nullptr;
  // The first line sets the plane's origin and its u direction, so swapping the arguments would
  // change the values checked below.
  PlaneThroughTwoLines(&l1, &l2, &raw);
  Owned<CSurface> surface(raw);
  ASSERT_NE(raw, nullptr);
  const CPlane& plane = *static_cast<const CPlane*>(raw);
  EXPECT_VEC_NEAR(plane.Pos(), V3(0, 0, 0), 0);
  // The first direction (1, 0, 0) crossed with the offset between the starts, (-2, 3, 4), is (0,
  // -4, 3); divided by its length 5 it gives this normal. The same 5 is the distance between the
  // lines and the upper end of v.
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, -0.8, 0.6), 1e-12);
  // u covers both lines from min(0, ...) to max(length of l1, ...); v starts at 0.
  EXPECT_NEAR(plane.GetRangeU().low, -2, 1e-12);
  EXPECT_NEAR(plane.GetRangeU().high, 12, 1e-12);
  EXPECT_NEAR(plane.GetRangeV().low, 0, 1e-12);
  EXPECT_NEAR(plane.GetRangeV().high, 5, 1e-12);
}

TEST(MakeSideSurface, PlaneThroughBothPlacedLines) {
  const CCoord3<double> frame = Tilted();
  const CLine2d bottom({0, 0}, {10, 0});
  const CLine2d top({-1, 1}, {11, 1});
  CSurface* raw = nullptr;
  // Both curves are 2-D; the last argument lifts the second one 3 mm above the frame, so the check
  // on it raises the frame by the same amount.
  MakeSideSurface(frame, &bottom, &top, &raw, 3.0);
  Owned<CSurface> surface(raw);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(raw->Type(), kSurfacePlane);
  for (const V3& p : PlacedPoints(frame, bottom)) EXPECT_LT(DistanceToSurface(*raw, p), 1e-9);
  for (const V3& p : PlacedPoints(RaiseFrame(frame, 3.0), top))
    EXPECT_LT(DistanceToSurface(*raw, p), 1e-9);
  // A line below an arc has no side surface.
  const CArc2d arc(V2{0, 0}, 10.0, 0.0, 1.0, 1);
  CSurface* none = nullptr;
  MakeSideSurface(frame, &bottom, &arc, &none, 3.0);
  EXPECT_EQ(none, nullptr);
}

TEST(MakeSideSurfaceOfCoedge, CoedgeAndItsImage) {
  // The square [0, 10]^2 shrinks to [1, 9]^2 over 2 mm of height.
  CPolygon* start = test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  CPolygon* end = test::LinePolygon({{1, 1}, {9, 1}, {9, 9}, {1, 9}});
  auto* startMap = new COffsetCoedgeMap();
  // With one-to-one maps, coedge (0, 1) at the start corresponds to coedge (0, 1) at the end, so
  // the two squares must list their sides in the same order.
  startMap->InitOneToOneMap(start);
  auto* endMap = new COffsetCoedgeMap();
  endMap->InitOneToOneMap(end);
  std::vector<COffsetInterval*> intervals = {
      test::IntervalOf(0.2, 0.4, start, end, startMap, endMap)};
  const CCoord3<double> frame = Tilted();
  CSurface* raw = nullptr;
  // Coedge 1 of loop 0 is the side (10, 0) to (10, 10), its image (9, 1) to (9, 9). The 2.0 is the
  // full rise between them, not scaled by the interval from 0.2 to 0.4, as the points at height 2
  // below show.
  MakeSideSurfaceOfCoedge(frame, intervals[0], {0, 1}, &raw, 2.0);
  Owned<CSurface> surface(raw);
  ASSERT_NE(raw, nullptr);
  for (const V3& p : {frame.LocalToWorld(V3{10, 0, 0}), frame.LocalToWorld(V3{10, 10, 0}),
                      frame.LocalToWorld(V3{9, 1, 2}), frame.LocalToWorld(V3{9, 9, 2})})
    EXPECT_LT(DistanceToSurface(*raw, p), 1e-9);
  // Releases the interval together with the polygons and maps handed to it, which nothing else
  // here frees. The second argument is for a final offset polygon, and there is none.
  CleanupOffsetIntervals(intervals, nullptr);
}

// ---------------------------------------------------------------------------------------------
// No surface on a zero normal or axis

struct NoSurfaceCase {
  const char* name;
  std::function<CSurface*()> make;
};

class NoSurfaceTest : public ::testing::TestWithParam<NoSurfaceCase> {};

TEST_P(NoSurfaceTest, NothingIsMade) {
  CSurface* surface = GetParam().make();
  EXPECT_EQ(surface, nullptr);
  // Reached even when the check fails, since EXPECT continues where ASSERT would return; an
  // unexpected surface is then released.
  if (surface) surface->Free();
}

// Turns the kit's out-parameter into a return value. The pointer starts as null, so a builder that
// writes nothing yields null. The callback runs before this returns, so the locals it captures by
// reference are still alive.
CSurface* Made(const std::function<void(CSurface**)>& make) {
  CSurface* out = nullptr;
  make(&out);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Degenerate, NoSurfaceTest,
    ::testing::Values(NoSurfaceCase{"SecondLineStartsOnTheFirst",
                                    [] {
                                      const CLine3d l1(V3{0, 0, 0}, V3{10, 0, 0});
                                      // The start (20, 0, 0) lies on the carrier of the first
                                      // line, so the first direction crossed with the offset
                                      // between the starts is zero. That the second line then
                                      // leaves the carrier does not help.
                                      const CLine3d l2(V3{20, 0, 0}, V3{30, 5, 5});
                                      return Made([&](CSurface** out) {
                                        PlaneThroughTwoLines(&l1, &l2, out);
                                      });
                                    }},
                      NoSurfaceCase{"PointOnTheLine",
                                    [] {
                                      // The point below is outside this segment but on its
                                      // unbounded carrier, which is enough to leave no plane.
                                      const CLine3d l(V3{0, 0, 0}, V3{10, 0, 0});
                                      return Made([&](CSurface** out) {
                                        PlaneThroughPointAndLine(V3{-3, 0, 0}, &l, out);
                                      });
                                    }},
                      NoSurfaceCase{"LineThroughThePoint",
                                    [] {
                                      const CLine3d l(V3{0, 0, 0}, V3{10, 0, 0});
                                      return Made([&](CSurface** out) {
                                        PlaneThroughLineAndPoint(&l, V3{5, 0, 0}, out);
                                      });
                                    }},
                      NoSurfaceCase{"CoincidentCentres",
                                    [] {
                                      const CArc2d a(V2{0, 0}, 10.0, 0.0, 1.0, 1);
                                      // The radii differ, but both centres coincide at the same
                                      // height, so the axis between them has no length.
                                      const CArc2d b(V2{0, 0}, 12.0, 0.0, 1.0, 1);
                                      Owned<CArc3d> c1(PlacedArc(Upright(), 0, a));
                                      Owned<CArc3d> c2(PlacedArc(Upright(), 0, b));
                                      return Made([&](CSurface** out) {
                                        ConeBetweenArcs(Upright(), c1.get(), c2.get(), out);
                                      });
                                    }},
                      NoSurfaceCase{"PointInTheArcsPlane",
                                    [] {
                                      const CArc2d arc(V2{0, 0}, 10.0, 0.0, 1.0, 1);
                                      return Made([&](CSurface** out) {
                                        // Height 0 above the arc's plane leaves the axis without
                                        // length, although the point is off the circle: it is 5 mm
                                        // from the centre, not 10.
                                        ConeThroughArcAndPoint(Upright(), &arc, V3{3, 4, 0}, out);
                                      });
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Merges

V2 OnCircle(double radius, double angle) {
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

struct ArcMergeCase {
  const char* name;
  double a0, a1, b0, b1;  // angle ranges of the two arcs, radius 1 about the origin
  int sense;
  double start, end;  // angles of the merged arc's start and end (in its sense)
  double sweep;
};

class MergeCoaxialArcsTest : public ::testing::TestWithParam<ArcMergeCase> {};

TEST_P(MergeCoaxialArcsTest, OneArcOverBoth) {
  const ArcMergeCase& c = GetParam();
  CArc2d a(V2{0, 0}, 1.0, c.a0, c.a1, 1);
  CArc2d b(V2{0, 0}, 1.0, c.b0, c.b1, 1);
  // Both arcs are built counter-clockwise and then turned, which swaps start and end. This is why
  // the clockwise case expects 0.3 as start and 6.0 as end, where the counter-clockwise merge of
  // the same ranges runs from 6.0 to 0.3.
  if (c.sense < 0) {
    a.Reverse();
    b.Reverse();
  }
  CCurve2d* raw = nullptr;
  MergeCoaxialArcs(&a, &b, &raw);
  Owned<CCurve2d> merged(raw);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(raw->Type(), kCurve2dArc);
  EXPECT_EQ(static_cast<CArc2d*>(raw)->ClockSign(), c.sense);
  EXPECT_VEC_NEAR(raw->StartPoint(), OnCircle(1, c.start), 1e-12);
  EXPECT_VEC_NEAR(raw->EndPoint(), OnCircle(1, c.end), 1e-12);
  EXPECT_NEAR(raw->Length(), c.sweep, 1e-12);
}

// A gap between the arcs is filled: 2.9 to 3.1 and 3.2 to 3.4 give one arc of 0.5. Across the seam
// the end is taken one turn further, 0.3 + 2 pi - 6.0, about 0.58.
INSTANTIATE_TEST_SUITE_P(
    Arcs, MergeCoaxialArcsTest,
    ::testing::Values(ArcMergeCase{"Overlapping", 0.0, 1.0, 0.5, 2.0, 1, 0.0, 2.0, 2.0},
                      // Midpoints 3.3 - 2 pi and 3.0: the short way spans 0.5.
                      ArcMergeCase{"ApartAcrossPi", 3.2, 3.4, 2.9, 3.1, 1, 2.9, 3.4, 0.5},
                      // One ends just before 2 pi, the other starts just after 0.
                      ArcMergeCase{"ApartAcrossTheSeam", 6.0, 6.2, 0.1, 0.3, 1, 6.0, 0.3,
                                   0.3 + 2 * kPi - 6.0},
                      ArcMergeCase{"ClockwiseAcrossTheSeam", 6.0, 6.2, 0.1, 0.3, -1, 0.3, 6.0,
                                   0.3 + 2 * kPi - 6.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExtendCase {
  const char* name;
  double angle;  // of Q on the unit circle; the arc covers [-1, 1]
  bool made;
  double start, end;  // angles of the result's ends
};

class ExtendArcToPointTest : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(ExtendArcToPointTest, LengthenedAtTheNearerEnd) {
  const ExtendCase& c = GetParam();
  const CArc2d arc(V2{0, 0}, 1.0, -1.0, 1.0, 1);
  CCurve2d* raw = nullptr;
  ExtendArcToPoint(&arc, OnCircle(1, c.angle), &raw);
  Owned<CCurve2d> extended(raw);
  ASSERT_EQ(raw != nullptr, c.made);
  if (!raw) return;
  EXPECT_VEC_NEAR(raw->StartPoint(), OnCircle(1, c.start), 1e-12);
  EXPECT_VEC_NEAR(raw->EndPoint(), OnCircle(1, c.end), 1e-12);
}

// At 1.5, Q is 0.5 past the end but about 3.78 before the start, so the end moves. At pi both
// distances are pi - 1, about 2.14, and the start moves, giving an arc that sweeps pi + 1.
INSTANTIATE_TEST_SUITE_P(
    Points, ExtendArcToPointTest,
    ::testing::Values(ExtendCase{"OnTheArc", 0.5, true, -1, 1},
                      ExtendCase{"BeyondTheEnd", 1.5, true, -1, 1.5},
                      ExtendCase{"BeforeTheStart", -1.5, true, -1.5, 1},
                      // As far beyond the end as before the start: before the start.
                      ExtendCase{"Tie", kPi, true, kPi, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtendArcToPoint, PointOffTheCircleGivesNothing) {
  const CArc2d arc(V2{0, 0}, 1.0, -1.0, 1.0, 1);
  CCurve2d* raw = nullptr;
  // The point is about 0.71 from the centre of a circle of radius 1.
  ExtendArcToPoint(&arc, {0.5, 0.5}, &raw);
  EXPECT_EQ(raw, nullptr);
}

TEST(MergeCurvePair, CollinearLinesAndArcs) {
  const CLine2d l1({0, 0}, {2, 0});
  const CLine2d after({1, 0}, {5, 0});
  const CLine2d before({-3, 0}, {-1, 0});
  CCurve2d* raw = nullptr;
  MergeCurvePair(&l1, &after, &raw);
  Owned<CCurve2d> forward(raw);
  ASSERT_NE(raw, nullptr);
  // The range is measured from the first line's start along its direction; the overlap from 1 to 2
  // counts once.
  EXPECT_EQ(raw->GetRange(), CInterval<double>(0, 5));
  // The pointer still holds the curve that forward owns. Without the reset, a call that writes
  // nothing would pass the null check and a second owner would take the same curve.
  raw = nullptr;
  MergeCurvePair(&l1, &before, &raw);
  Owned<CCurve2d> backward(raw);
  ASSERT_NE(raw, nullptr);
  // The gap from -1 to 0 is bridged, and the origin stays at the first line's start, so the low
  // end becomes negative.
  EXPECT_EQ(raw->GetRange(), CInterval<double>(-3, 2));
  // An arc merges only with an arc.
  const CArc2d arc(V2{0, 0}, 1.0, 0.0, 1.0, 1);
  raw = nullptr;
  MergeCurvePair(&arc, &l1, &raw);
  EXPECT_EQ(raw, nullptr);
}

}  // namespace
}  // namespace ormo
