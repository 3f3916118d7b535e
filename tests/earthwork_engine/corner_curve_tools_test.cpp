// The corner curve tools and the corner builders on small hand-made surfaces: upward
// intersections, cuts, edges between points, corners where faces only touch or where a circle's
// face ends below its top, and the guards against curves that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::BandRun;
using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

constexpr double kTol = 1e-6;
const double kRoot2 = std::sqrt(2.0);

// A plane through o, spanned by the unit axes u and v, over [0, lu] x [0, lv], all given in the
// frame's coordinates.
CPlane* PlaneIn(const CCoord3<double>& F, const V3& o, const V3& u, const V3& v, double lu,
                double lv) {
  auto dir = [&](const V3& d) { return F.X * d.x + F.Y * d.y + F.Z * d.z; };
  return new CPlane(F.LocalToWorld(o), dir(u), dir(v), {0, lu}, {0, lv});
}

// The cylinder of radius r about the Z axis over the angles [a0, a1], heights [0, h].
CCylinder* CylinderAboutZ(double r, double a0, double a1, double h) {
  CArc2d arc(V2{0, 0}, r, a0, a1, 1);
  return new CCylinder(V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}, V3{0, 0, 0}, {0, h}, &arc);
}

// The plane through (5, 0, 0) rising towards -x at 45 degrees, over y in [0, 10] and up to
// height 5: it cuts the cylinder of radius 5 about Z from (5, 0, 0) up to (0, 5, 5).
CPlane* CuttingPlane() {
  return new CPlane(V3{5, 0, 0}, V3{0, 1, 0}, V3{-1 / kRoot2, 0, 1 / kRoot2}, {0, 10},
                    {0, 5 * kRoot2});
}

// The edge's pcurves follow it on their surfaces from start to end.
::testing::AssertionResult FollowsEdge(const CornerEdgeCurves& e, const CSurface& S1,
                                       const CSurface& S2) {
  if (!e.IsComplete()) return ::testing::AssertionFailure() << "incomplete edge";
  const V3 a = e.curve->StartPoint();
  const V3 b = e.curve->EndPoint();
  for (const auto& [S, pc] :
       {std::make_pair(&S1, e.pcurve1.Get()), std::make_pair(&S2, e.pcurve2.Get())})
    if ((S->GetPoint(pc->StartPoint()) - a).Length() > kTol ||
        (S->GetPoint(pc->EndPoint()) - b).Length() > kTol)
      return ::testing::AssertionFailure() << "a pcurve does not follow the edge";
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Upward intersection

struct UpwardCase {
  const char* name;
  bool swap;    // intersect (S2, S1)
  bool flip;    // the first plane flipped (u reversed)
  bool tilted;  // surfaces and engine frame tilted far from the origin
};

void PrintTo(const UpwardCase& c, std::ostream* os) { *os << c.name; }

class IntersectSideSurfacesUpward : public ::testing::TestWithParam<UpwardCase> {};

// The side planes of the corner (10, 0) of a square, both rising inwards at 45 degrees, meet
// in the line from (10, 0, 0) to (0, 10, 10); it comes out rising along the frame's Z whatever
// the kernel's own orientation.
TEST_P(IntersectSideSurfacesUpward, ConvexCornerRisesAlongFrameZ) {
  const UpwardCase& c = GetParam();
  const CCoord3<double> F = c.tilted ? test::TiltedFrame() : CCoord3<double>();
  Owned<CPlane> front(PlaneIn(F, {0, 0, 0}, {1, 0, 0}, {0, 1 / kRoot2, 1 / kRoot2}, 10, 20));
  Owned<CPlane> right(PlaneIn(F, {10, 0, 0}, {0, 1, 0}, {-1 / kRoot2, 0, 1 / kRoot2}, 10, 20));
  if (c.flip) front->Flip();
  const CSurface* S1 = c.swap ? right.get() : front.get();
  const CSurface* S2 = c.swap ? front.get() : right.get();
  SlopeEngine engine(nullptr);
  engine.frame = F;
  CornerEdgeCurves edge;
  engine.IntersectSideSurfacesUpward(S1, S2, edge);
  ASSERT_TRUE(edge.IsComplete());
  EXPECT_GT(edge.curve->StartVt() * F.Z, 0);
  EXPECT_VEC_NEAR(edge.curve->StartPoint(), F.LocalToWorld(V3{10, 0, 0}), kTol);
  EXPECT_VEC_NEAR(edge.curve->EndPoint(), F.LocalToWorld(V3{0, 10, 10}), kTol);
  EXPECT_TRUE(FollowsEdge(edge, *S1, *S2));
}

INSTANTIATE_TEST_SUITE_P(Orders, IntersectSideSurfacesUpward,
                         ::testing::Values(UpwardCase{"FrontRight", false, false, false},
                                           UpwardCase{"RightFront", true, false, false},
                                           UpwardCase{"FlippedFront", false, true, false},
                                           UpwardCase{"RightFrontTilted", true, false, true},
                                           UpwardCase{"FlippedFrontTilted", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Parallel planes meet nowhere: the start-U line of the second from its V start to its V end,
// the first pcurve through the projections of its ends.
TEST(IntersectSideSurfacesUpward, ParallelPlanesGiveTheStartULineOfTheSecond) {
  Owned<CPlane> S1(new CPlane(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 0, 1}, {0, 10}, {0, 5}));
  Owned<CPlane> S2(new CPlane(V3{1, 2, 0}, V3{1, 0, 0}, V3{0, 0, 1}, {3, 8}, {1, 4}));
  SlopeEngine engine(nullptr);
  CornerEdgeCurves edge;
  engine.IntersectSideSurfacesUpward(S1.get(), S2.get(), edge);
  ASSERT_TRUE(edge.IsComplete());
  EXPECT_VEC_NEAR(edge.curve->StartPoint(), (V3{4, 2, 1}), 1e-12);
  EXPECT_VEC_NEAR(edge.curve->EndPoint(), (V3{4, 2, 4}), 1e-12);
  EXPECT_VEC_NEAR(edge.pcurve2->StartPoint(), (V2{3, 1}), 1e-12);
  EXPECT_VEC_NEAR(edge.pcurve2->EndPoint(), (V2{3, 4}), 1e-12);
  EXPECT_VEC_NEAR(edge.pcurve1->StartPoint(), (V2{4, 1}), 1e-12);
  EXPECT_VEC_NEAR(edge.pcurve1->EndPoint(), (V2{4, 4}), 1e-12);
}

// The planes z = x and z = -x meet in a level line: no way up, no edge.
TEST(IntersectSideSurfacesUpward, LevelCurveGivesNothing) {
  Owned<CPlane> a(
      new CPlane(V3{0, -5, 0}, V3{0, 1, 0}, V3{1 / kRoot2, 0, 1 / kRoot2}, {0, 10}, {-5, 5}));
  Owned<CPlane> b(
      new CPlane(V3{0, -5, 0}, V3{0, 1, 0}, V3{-1 / kRoot2, 0, 1 / kRoot2}, {0, 10}, {-5, 5}));
  SlopeEngine engine(nullptr);
  CornerEdgeCurves edge;
  engine.IntersectSideSurfacesUpward(a.get(), b.get(), edge);
  EXPECT_FALSE(edge.curve);
  EXPECT_FALSE(edge.pcurve1);
  EXPECT_FALSE(edge.pcurve2);
}

// ---------------------------------------------------------------------------------------------
// Edges between points, cuts

struct BetweenCase {
  const char* name;
  V3 A, B;
  bool curved;  // the intersection curve is taken (else the straight edge)
};

void PrintTo(const BetweenCase& c, std::ostream* os) { *os << c.name; }

class BuildCornerEdgeBetweenPoints : public ::testing::TestWithParam<BetweenCase> {};

// The plane cuts the cylinder in an ellipse piece from (5, 0, 0) to (0, 5, 5): taken when it
// joins A and B (either way round), else the edge is the straight line A -> B.
TEST_P(BuildCornerEdgeBetweenPoints, CurveOnlyWhenItJoinsBothPoints) {
  const BetweenCase& c = GetParam();
  Owned<CSurface> cylinder(CylinderAboutZ(5, 0, kPi / 2, 10));
  Owned<CSurface> plane(CuttingPlane());
  CornerEdgeCurves edge;
  SlopeEngine::BuildCornerEdgeBetweenPoints(plane.get(), cylinder.get(), edge, c.A, c.B, kTol);
  ASSERT_TRUE(edge.IsComplete());
  EXPECT_EQ(edge.curve->Type() != kCurve3dLine, c.curved);
  EXPECT_VEC_NEAR(edge.curve->StartPoint(), c.A, kTol);
  EXPECT_VEC_NEAR(edge.curve->EndPoint(), c.B, kTol);
  if (c.curved) {
    EXPECT_TRUE(FollowsEdge(edge, *plane, *cylinder));
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, BuildCornerEdgeBetweenPoints,
                         ::testing::Values(BetweenCase{"Joined", {5, 0, 0}, {0, 5, 5}, true},
                                           BetweenCase{
                                               "JoinedBackwards", {0, 5, 5}, {5, 0, 0}, true},
                                           BetweenCase{"EndMissed", {5, 0, 0}, {0, 5, 6}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
  const char* name;
  bool curved;  // the ellipse piece, else the corner line of two planes
  bool keepStart;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutCornerEdgeAtPoint : public ::testing::TestWithParam<CutCase> {};

// Cut at the point of the middle parameter of a rising edge: keepStart false keeps the upper
// part of the space curve and of both pcurves, true the lower part.
TEST_P(CutCornerEdgeAtPoint, KeepsOneSideOfThePoint) {
  const CutCase& c = GetParam();
  Owned<CSurface> S1(c.curved
                         ? static_cast<CSurface*>(CuttingPlane())
                         : PlaneIn({}, {0, 0, 0}, {1, 0, 0}, {0, 1 / kRoot2, 1 / kRoot2}, 10, 20));
  Owned<CSurface> S2(
      c.curved ? static_cast<CSurface*>(CylinderAboutZ(5, 0, kPi / 2, 10))
               : PlaneIn({}, {10, 0, 0}, {0, 1, 0}, {-1 / kRoot2, 0, 1 / kRoot2}, 10, 20));
  SlopeEngine engine(nullptr);
  CornerEdgeCurves edge;
  engine.IntersectSideSurfacesUpward(S1.get(), S2.get(), edge);
  ASSERT_TRUE(edge.IsComplete());
  const V3 low = edge.curve->StartPoint();
  const V3 high = edge.curve->EndPoint();
  const V3 M = edge.curve->GetPoint(0.5 * (edge.curve->StartT() + edge.curve->EndT()));
  SlopeEngine::CutCornerEdgeAtPoint(S1.get(), S2.get(), edge, M, c.keepStart);
  EXPECT_VEC_NEAR(edge.curve->StartPoint(), c.keepStart ? low : M, kTol);
  EXPECT_VEC_NEAR(edge.curve->EndPoint(), c.keepStart ? M : high, kTol);
  EXPECT_TRUE(FollowsEdge(edge, *S1, *S2));
}

INSTANTIATE_TEST_SUITE_P(Edges, CutCornerEdgeAtPoint,
                         ::testing::Values(CutCase{"LineUpperHalf", false, false},
                                           CutCase{"LineLowerHalf", false, true},
                                           CutCase{"CurveUpperHalf", true, false},
                                           CutCase{"CurveLowerHalf", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Corner builders on hand-made surfaces, in F1's band (loop 0 of five coedges)

// F1's band with its tables, in which a test puts surfaces of its own.
struct F1Band {
  BandRun run{test::GetBandFixture(1)};
  CornerRecordMap records;
  CrossRecordMap cross;
  F1Band() {
    run.SelectBand(0);
    run.RunToSeamPoints();
  }
  SlopeEngine& engine() { return run.engine; }
  // Replaces the side surface of (0, j) by surface (taken over).
  void SetSide(int j, CSurface* surface) {
    const auto it = run.sideSurfaces.find({0, j});
    if (it != run.sideSurfaces.end()) {
      it->second->Free();
      run.sideSurfaces.erase(it);
    }
    StoreSurface(run.sideSurfaces, {0, j}, surface);
  }
  std::vector<const cornerEdgeInfo*> Under(int j) const {
    std::vector<const cornerEdgeInfo*> found;
    const auto range = records.equal_range({0, j});
    for (auto it = range.first; it != range.second; ++it) found.push_back(&it->second);
    return found;
  }
};

// A cylinder of radius 5 over the angles [0, 90] degrees and the coaxial cone of radius 10 - z
// over [90, 180] degrees meet in the circle z = 5 only at (0, 5, 5), where their normals are 45
// degrees apart: the vanishing-edge corner is the straight edge from P to X.
TEST(BuildCornerAtVanishingEdge, FacesTouchingOnlyInAPointGiveTheStraightEdge) {
  CArc2d base(V2{0, 0}, 10.0, kPi / 2, kPi, 1);
  CSurface* cone = new CBevel(CCoord3<double>(), 10.0, {0, 10}, &base);
  CSurface* cylinder = CylinderAboutZ(5, 0, kPi / 2, 10);
  {
    CSurfSurfIntersector intersector;
    CSurfSurfInt* results = nullptr;
    intersector.Intersect(cylinder, cone, &results);
    ASSERT_NE(results, nullptr);
    const int kind = results->kind;
    const V3 n1 = cylinder->GetNormal(results->uv1.x, results->uv1.y);
    const V3 n2 = cone->GetNormal(results->uv2.x, results->uv2.y);
    CSurfSurfIntersector::ClearSurfSurfInt(results);
    ASSERT_EQ(kind, 2);
    ASSERT_GT((n1 ^ n2).SquareLength(), n1.SquareLength() * n2.SquareLength() * 0.1 * 0.1);
  }
  F1Band band;
  band.SetSide(1, cylinder);
  band.SetSide(2, cone);
  const V3 P{5, 0, 0};
  const V3 X{0, 5, 5};
  band.engine().BuildCornerAtVanishingEdge({0, 2}, band.run.sideSurfaces, band.records, P, X, kTol);
  const auto under = band.Under(2);
  ASSERT_EQ(under.size(), 1u);
  const cornerEdgeInfo& r = *under[0];
  EXPECT_EQ(r.keyA, (CoedgeKey{0, 1}));
  EXPECT_EQ(r.keyB, (CoedgeKey{0, 2}));
  ASSERT_EQ(r.curve->Type(), kCurve3dLine);
  EXPECT_VEC_NEAR(r.curve->StartPoint(), P, 1e-12);
  EXPECT_VEC_NEAR(r.curve->EndPoint(), X, 1e-12);
  EXPECT_VEC_NEAR(r.pcurveA->StartPoint(), cylinder->GetNearestUV(P, 1e-12), 1e-9);
  EXPECT_VEC_NEAR(r.pcurveA->EndPoint(), cylinder->GetNearestUV(X, 1e-12), 1e-9);
  EXPECT_VEC_NEAR(r.pcurveB->StartPoint(), cone->GetNearestUV(P, 1e-12), 1e-9);
  EXPECT_VEC_NEAR(r.pcurveB->EndPoint(), cone->GetNearestUV(X, 1e-12), 1e-9);
}

struct CircleChangeCase {
  const char* name;
  double top;  // height of the circle's surface
  bool seam;   // the corner edge stops below it
};

void PrintTo(const CircleChangeCase& c, std::ostream* os) { *os << c.name; }

class BuildCornerAtCircleChange : public ::testing::TestWithParam<CircleChangeCase> {};

// The arc (0,2) closes to a full circle whose seam is at 90 degrees; its corner with the plane
// before it runs from P = (5, 0, 0) to the seam at (0, 5, 5). Where the circle's surface goes
// on above that point, the seam from there to its top is filed first.
TEST_P(BuildCornerAtCircleChange, SeamBeforeTheCornerEdgeBelowTheTop) {
  const CircleChangeCase& c = GetParam();
  F1Band band;
  CSurface* circle = CylinderAboutZ(5, kPi / 2, kPi / 2 + 2 * kPi, c.top);
  band.SetSide(1, CuttingPlane());
  band.SetSide(2, circle);
  const V3 P{5, 0, 0};
  const V3 E{0, 5, 5};
  band.engine().BuildCornerAtCircleChange({0, 2}, band.run.sideSurfaces, band.records, P, kTol);
  const auto under = band.Under(2);
  ASSERT_EQ(under.size(), c.seam ? 2u : 1u);
  const cornerEdgeInfo& corner = *under.back();
  EXPECT_EQ(corner.keyA, (CoedgeKey{0, 1}));
  EXPECT_EQ(corner.keyB, (CoedgeKey{0, 2}));
  EXPECT_VEC_NEAR(corner.curve->StartPoint(), P, kTol);
  EXPECT_VEC_NEAR(corner.curve->EndPoint(), E, kTol);
  if (!c.seam) return;
  const cornerEdgeInfo& seam = *under.front();
  EXPECT_EQ(seam.keyA, (CoedgeKey{0, 2}));
  EXPECT_EQ(seam.keyB, (CoedgeKey{0, 2}));
  EXPECT_VEC_NEAR(seam.curve->StartPoint(), E, kTol);
  EXPECT_VEC_NEAR(seam.curve->EndPoint(), (V3{0, 5, c.top}), kTol);
  EXPECT_VEC_NEAR(seam.pcurveA->StartPoint(), (V2{circle->EndU(), 5}), kTol);
  EXPECT_VEC_NEAR(seam.pcurveA->EndPoint(), (V2{circle->EndU(), c.top}), kTol);
  EXPECT_VEC_NEAR(seam.pcurveB->StartPoint(), (V2{circle->StartU(), 5}), kTol);
  EXPECT_VEC_NEAR(seam.pcurveB->EndPoint(), (V2{circle->StartU(), c.top}), kTol);
}

INSTANTIATE_TEST_SUITE_P(Tops, BuildCornerAtCircleChange,
                         ::testing::Values(CircleChangeCase{"AboveTheCorner", 10, true},
                                           CircleChangeCase{"AtTheCornersEnd", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Guards of the split-edge corner ((0,1) splits where it touches (0,2), which splits too)

struct SplitBand : F1Band {
  CoedgeStateMap states;
  SplitBand() {
    states = run.states;
    states[{0, 1}].edgeKind = kEdgeSplit;
    states[{0, 2}].edgeKind = kEdgeSplit;
    engine().touchPartners[{0, 1}] = {0, 2};
  }
  bool Build() {
    return engine().BuildCornerAtSplitEdge({0, 1}, states, run.sideSurfaces, records, cross);
  }
};

// Faces that meet only in level lines give no upward curves: nothing is filed and the corner
// does not fail (the band fails later, where the assembly needs the record).
TEST(BuildCornerAtSplitEdge, LevelCurvesAreNotFiled) {
  SplitBand band;
  auto rising = [] {
    return new CPlane(V3{0, -5, 0}, V3{0, 1, 0}, V3{1 / kRoot2, 0, 1 / kRoot2}, {0, 10}, {-5, 5});
  };
  band.SetSide(0, rising());
  band.SetSide(
      1, new CPlane(V3{0, -5, 0}, V3{0, 1, 0}, V3{-1 / kRoot2, 0, 1 / kRoot2}, {0, 10}, {-5, 5}));
  band.SetSide(2, rising());
  EXPECT_TRUE(band.Build());
  EXPECT_TRUE(band.engine().ok);
  EXPECT_TRUE(band.records.empty());
  EXPECT_TRUE(band.cross.empty());
}

// The cross edge of two unbounded faces has no lowest point: the corner fails instead of
// cutting at an unset point.
TEST(BuildCornerAtSplitEdge, NoLowestPointFailsTheCorner) {
  SplitBand band;
  const CInterval<double> all(-1e100, 1e100);
  band.SetSide(1, new CPlane(V3{0, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}, all, all));
  band.SetSide(2, new CPlane(V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1 / kRoot2, 1 / kRoot2}, all, all));
  {
    CornerEdgeCurves cross;
    band.engine().IntersectSideSurfacesUpward(TableSurface(band.run.sideSurfaces, {0, 1}),
                                              TableSurface(band.run.sideSurfaces, {0, 2}), cross);
    ASSERT_TRUE(cross.IsComplete());
    ExtremalPoint lowest, highest;
    ASSERT_FALSE(Curve3dExtremalPoints(cross.curve.Get(), V3{0, 0, 1}, lowest, highest));
  }
  EXPECT_FALSE(band.Build());
  EXPECT_FALSE(band.engine().ok);
  EXPECT_TRUE(band.cross.empty());
}

}  // namespace
}  // namespace ormo
