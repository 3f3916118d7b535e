// Traces of slope faces at a level: the face normal and fall line of one edge, the trace of a
// line, an arc and a full circle, and the joining of traces into an outline (trimmed, extended,
// joined by a connecting line, rejected).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earthwork_engine/bottom_plane_slopes.h"
#include "earthwork_engine/engine_fixtures.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

const CCoord3<double> kUpright;  // the identity frame
const V3 kUp{0, 0, 1};

// ---------------------------------------------------------------------------------------------
// One edge

struct AngleCase {
  std::string name;
  double a;
};

class HorizontalEdge : public ::testing::TestWithParam<AngleCase> {};

// A +X edge: the face leans to the left (+Y) as it rises for a positive angle, straight up for
// 0, to the right for a negative one.
TEST_P(HorizontalEdge, NormalAndFallLine) {
  const double a = GetParam().a;
  V3 d;
  ASSERT_TRUE(SlopeFaceNormal({1, 0, 0}, a, d));
  EXPECT_NEAR(d.x, 0, 1e-12);
  EXPECT_NEAR(d.y, -std::cos(a), 1e-12);
  EXPECT_NEAR(d.z, std::sin(a), 1e-12);

  const double dz = 7.5;
  Owned<CPlane> level(NewLevelPlane(kUpright, 2 + dz));
  V2 q;
  ASSERT_TRUE(SlopePointAtLevel({3, 1, 2}, {1, 0, 0}, a, level.get(), q, kUp * -1.0));
  EXPECT_NEAR(q.x, 3, 1e-12);
  EXPECT_NEAR(q.y, 1 + std::tan(a) * dz, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Angles, HorizontalEdge,
                         ::testing::Values(AngleCase{"Vertical", 0.0}, AngleCase{"Inward", 0.3},
                                           AngleCase{"Outward", -0.7}, AngleCase{"Steep", 1.4}),
                         [](const auto& info) { return info.param.name; });

// An edge in any direction: the normal is a unit vector across it with the angle's vertical
// part, on its right.
TEST(SlopeFaceNormal, InclinedEdgesGetTheirRightHandNormal) {
  const V3 tangents[] = {{1, 2, 0.5}, {-3, 1, -0.4}, {0, 1, 0.3}, {0.2, -1, 0}, {-1, 0, 0.2}};
  for (const V3& T : tangents) {
    for (const double a : {0.0, 0.4, -0.4}) {
      V3 d;
      ASSERT_TRUE(SlopeFaceNormal(T, a, d)) << T.x << " " << a;
      EXPECT_NEAR(d * T, 0, 1e-12);
      EXPECT_NEAR(d.Length(), 1, 1e-12);
      EXPECT_NEAR(d.z, std::sin(a), 1e-12);
      EXPECT_GE(d.x * T.y - d.y * T.x, -1e-12);
    }
  }
}

TEST(SlopeFaceNormal, FailsForAVerticalEdgeOrAFaceTooSteepForTheEdge) {
  V3 d{9, 9, 9};
  EXPECT_FALSE(SlopeFaceNormal({0, 0, 1}, 0.3, d));
  // An edge rising at 60 degrees cannot carry a face with a vertical part of sin(1.2).
  EXPECT_FALSE(SlopeFaceNormal({0, 1, std::sqrt(3.0)}, -1.2, d));
  EXPECT_EQ(d.x, 9);
}

TEST(SlopePointAtLevel, FailsWithoutAFallLine) {
  Owned<CPlane> level(NewLevelPlane(kUpright, 10));
  V2 q;
  // cos(pi / 2) is below 1e-12 only through rounding: the guard is on its size.
  EXPECT_FALSE(SlopePointAtLevel({0, 0, 0}, {1, 0, 0}, 0.5 * kPi, level.get(), q, kUp));
  // A face parallel to the bottom plane.
  const V3 n{0, -std::sin(0.2), std::cos(0.2)};
  EXPECT_FALSE(SlopePointAtLevel({0, 0, 0}, {1, 0, 0}, 0.5 * kPi - 0.2, level.get(), q, n));
  EXPECT_FALSE(SlopePointAtLevel({0, 0, 0}, {1, 0, 0}, std::nan(""), level.get(), q, kUp));
}

TEST(TraceSlopeEdgeAtLevel, LineAndFullCircle) {
  const CPlane ground;  // z = 0
  Owned<CPlane> level(NewLevelPlane(kUpright, 4));
  const double a = 0.25;
  const double run = std::tan(a) * 4;

  const CLine2d line({0, 0}, {10, 0});
  Owned<CPlaneCurve3d> edge(PlaceOnPlane(ground, &line));
  CCurve2d* raw = nullptr;
  ASSERT_TRUE(TraceSlopeEdgeAtLevel(edge.get(), a, level.get(), &raw, kUp));
  Owned<CCurve2d> trace(raw);
  ASSERT_EQ(trace->Type(), kCurve2dLine);
  EXPECT_NEAR((trace->StartPoint() - V2{0, run}).Length(), 0, 1e-12);
  EXPECT_NEAR((trace->EndPoint() - V2{10, run}).Length(), 0, 1e-12);

  // A counter-clockwise circle of radius 5 leans inward: a full circle of radius 5 - run.
  const CArc2d circle({1, 2}, 5, 0.0, 2 * kPi, 1);
  Owned<CPlaneCurve3d> ring(PlaceOnPlane(ground, &circle));
  raw = nullptr;
  ASSERT_TRUE(TraceSlopeEdgeAtLevel(ring.get(), a, level.get(), &raw, kUp));
  Owned<CCurve2d> round(raw);
  ASSERT_EQ(round->Type(), kCurve2dArc);
  const CArc2d* arc = static_cast<const CArc2d*>(round.get());
  EXPECT_TRUE(arc->IsClosed());
  EXPECT_NEAR(arc->Radius(), 5 - run, 1e-9);
  EXPECT_NEAR((arc->CenterPt() - V2{1, 2}).Length(), 0, 1e-9);
  EXPECT_EQ(arc->ClockSign(), 1);
  EXPECT_NEAR((arc->StartPoint() - V2{6 - run, 2}).Length(), 0, 1e-9);
}

TEST(TraceSlopeEdgeAtLevel, AnOpenArcKeepsItsCentreAndSense) {
  const CPlane ground;
  const CArc2d arc({0, 0}, 2, 0.0, 1.5, 1);
  Owned<CPlaneCurve3d> edge(PlaceOnPlane(ground, &arc));
  Owned<CPlane> level(NewLevelPlane(kUpright, 10));
  CCurve2d* trace = nullptr;
  // Leaning outward: the concentric arc over the same angles.
  ASSERT_TRUE(TraceSlopeEdgeAtLevel(edge.get(), -0.5, level.get(), &trace, kUp));
  Owned<CCurve2d> held(trace);
  ASSERT_EQ(trace->Type(), kCurve2dArc);
  const CArc2d* t = static_cast<const CArc2d*>(trace);
  EXPECT_NEAR(t->Radius(), 2 + std::tan(0.5) * 10, 1e-9);
  EXPECT_NEAR(t->CenterPt().Length(), 0, 1e-9);
  EXPECT_EQ(t->ClockSign(), 1);
  EXPECT_NEAR(t->RotateAngle(), 1.5, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Outlines

struct Traced {
  Owned<CPolygon> outline{new CPolygon()};
  std::vector<int> edgeOf, coedgeOf;
};

// The outline of the base at level z over the plane z = 0.
bool Trace(const CPolygon& base, double z, const std::vector<double>& S, Traced& out) {
  const CPlane ground;
  return TraceSlopesAtLevel(kUpright, &ground, &base, out.outline.get(), z, S, out.edgeOf,
                            out.coedgeOf);
}

std::vector<V2> Vertices(const CPolygon& polygon) {
  std::vector<V2> points;
  for (int i = 0; i < polygon.GetLoop(0)->CoedgeCount(); ++i)
    points.push_back(polygon.GetLoop(0)->GetCurve(i)->StartPoint());
  return points;
}

void ExpectVertices(const CPolygon& polygon, const std::vector<V2>& expected) {
  const std::vector<V2> got = Vertices(polygon);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR((got[i] - expected[i]).Length(), 0, 1e-9) << i;
}

// Leaning inward the traces overlap past their corners and are trimmed; below the base (or
// leaning outward) they stop short and are extended.
TEST(TraceSlopesAtLevel, TracesAreTrimmedOrExtendedToTheirCorners) {
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  const std::vector<double> S(4, 0.3);
  const double run = std::tan(0.3) * 5;
  Traced above;
  ASSERT_TRUE(Trace(*square, 5, S, above));
  ExpectVertices(*above.outline,
                 {{run, run}, {10 - run, run}, {10 - run, 10 - run}, {run, 10 - run}});
  EXPECT_EQ(above.edgeOf, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(above.coedgeOf, (std::vector<int>{0, 1, 2, 3}));

  Traced below;
  ASSERT_TRUE(Trace(*square, -5, S, below));
  ExpectVertices(*below.outline,
                 {{-run, -run}, {10 + run, -run}, {10 + run, 10 + run}, {-run, 10 + run}});
}

// Two collinear edges with different angles trace parallel lines: a connecting line between
// them, mapped to no base edge.
TEST(TraceSlopesAtLevel, ParallelTracesGetAConnectingLine) {
  Owned<CPolygon> base(test::LinePolygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
  const std::vector<double> S = {0.1, 0.3, 0.2, 0.2, 0.2};
  Traced top;
  ASSERT_TRUE(Trace(*base, 4, S, top));
  EXPECT_EQ(top.edgeOf, (std::vector<int>{0, -1, 1, 2, 3, 4}));
  EXPECT_EQ(top.coedgeOf, (std::vector<int>{0, 2, 3, 4, 5}));
  const CCurve2d* connector = top.outline->GetLoop(0)->GetCurve(1);
  ASSERT_EQ(connector->Type(), kCurve2dLine);
  EXPECT_NEAR((connector->StartPoint() - V2{5, std::tan(0.1) * 4}).Length(), 0, 1e-9);
  EXPECT_NEAR((connector->EndPoint() - V2{5, std::tan(0.3) * 4}).Length(), 0, 1e-9);
}

// An arc trace reaches the next trace only far along its own circle: within 1.5 of its lengths
// the two are joined at their meeting, beyond it by a connecting line.
struct ArcJoinCase {
  std::string name;
  double y;  // the height of the line after the arc
  bool joined;
};

class ArcJoin : public ::testing::TestWithParam<ArcJoinCase> {};

TEST_P(ArcJoin, FollowsTheLengthRule) {
  const ArcJoinCase& c = GetParam();
  // The arc of radius 10 from angle 0 over 0.1 rad (length 1), a line at height y back to
  // x = 0, and a line down to the arc's start.
  const RefPtr<CCurve2d> arc(new CArc2d({0, 0}, 10, 0.0, 0.1, 1));
  const RefPtr<CCurve2d> across(new CLine2d({9, c.y}, {0, c.y}));
  const RefPtr<CCurve2d> back(new CLine2d({0, c.y}, {10, 0}));
  Owned<CPolygon> outline(new CPolygon());
  std::vector<int> edgeOf;
  AssembleLevelOutline(outline.get(), {arc.Get(), across.Get(), back.Get()}, edgeOf);
  ASSERT_FALSE(outline->IsEmpty());
  if (c.joined) {
    EXPECT_EQ(edgeOf, (std::vector<int>{0, 1, 2}));
    // Both end at the circle's point at height y.
    const V2 meeting{std::sqrt(100 - c.y * c.y), c.y};
    EXPECT_NEAR((arc->EndPoint() - meeting).Length(), 0, 1e-9);
    EXPECT_NEAR((across->StartPoint() - meeting).Length(), 0, 1e-9);
  } else {
    EXPECT_EQ(edgeOf, (std::vector<int>{0, -1, 1, 2}));
    const CCurve2d* connector = outline->GetLoop(0)->GetCurve(1);
    EXPECT_NEAR((connector->StartPoint() - arc->EndPoint()).Length(), 0, 1e-12);
    EXPECT_NEAR((connector->EndPoint() - V2{9, c.y}).Length(), 0, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, ArcJoin,
                         ::testing::Values(ArcJoinCase{"WithinReach", 1.2, true},
                                           ArcJoinCase{"BeyondReach", 3.0, false}),
                         [](const auto& info) { return info.param.name; });

TEST(AssembleLevelOutline, ACrossingOutlineIsCleared) {
  // Traces that join into a bow tie.
  const RefPtr<CCurve2d> a(new CLine2d({0, 0}, {10, 10}));
  const RefPtr<CCurve2d> b(new CLine2d({10, 10}, {10, 0}));
  const RefPtr<CCurve2d> c(new CLine2d({10, 0}, {0, 10}));
  const RefPtr<CCurve2d> d(new CLine2d({0, 10}, {0, 0}));
  Owned<CPolygon> outline(new CPolygon());
  std::vector<int> edgeOf = {7};
  AssembleLevelOutline(outline.get(), {a.Get(), b.Get(), c.Get(), d.Get()}, edgeOf);
  EXPECT_TRUE(outline->IsEmpty());
  EXPECT_TRUE(edgeOf.empty());
}

TEST(CurvesOverlap, AnEndStrictlyInsideTheOther) {
  const CLine2d a({0, 0}, {10, 0});
  const CLine2d inside({4, 0}, {14, 0});
  const CLine2d touching({10, 0}, {20, 0});
  const CLine2d across({5, -1}, {5, 1});
  EXPECT_TRUE(CurvesOverlap(&a, &inside));
  EXPECT_FALSE(CurvesOverlap(&a, &touching));
  EXPECT_FALSE(CurvesOverlap(&a, &across));
  const CArc2d arc({0, 0}, 5, 0.0, 1.0, 1);
  const CArc2d rest({0, 0}, 5, 0.5, 2.0, 1);
  EXPECT_TRUE(CurvesOverlap(&arc, &rest));

  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop();
  polygon->AddCurve(a.Clone(), 0, false);
  polygon->AddCurve(inside.Clone(), 0, false);
  EXPECT_TRUE(HasOverlappingCurves(polygon.get()));
}

// A failed trace leaves the outline and the maps as they were.
TEST(TraceSlopesAtLevel, AFailedTraceChangesNothing) {
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  Traced out;
  out.outline->AddLoop();
  out.outline->AddCurve(new CLine2d({0, 0}, {1, 1}), 0, false);
  out.edgeOf = {5};
  std::vector<double> S(4, 0.2);
  S[2] = std::nan("");
  EXPECT_FALSE(Trace(*square, 5, S, out));
  EXPECT_EQ(out.outline->CoedgeCount(), 1);
  EXPECT_EQ(out.edgeOf, (std::vector<int>{5}));
}

}  // namespace
}  // namespace ormo
