// Slopes down to an inclined bottom plane: the convex builder (a box cut by slope and corner
// planes), the general builder's choice between the stepped-offset slope and the body from side
// surfaces, the edge check over chained interval maps, and the face-by-face body itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "earthwork_engine/bottom_plane_slopes.h"
#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/engine_test_access.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

const CCoord3<double> kUpright;  // the identity frame
constexpr double kBeta = 0.1;

// The plane through the origin tilted by beta about X: normal (0, -sin beta, cos beta).
CPlane TiltedPlane(double beta) {
  return CPlane({0, 0, 0}, {1, 0, 0}, {0, std::cos(beta), std::sin(beta)}, {-1e100, 1e100},
                {-1e100, 1e100});
}

CPolygon* Square() { return test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

// A circle of radius 20 about (25, 25) in arcs of equal spans.
CPolygon* Circle(int arcs) {
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop();
  for (int i = 0; i < arcs; ++i)
    polygon->AddCurve(new CArc2d({25, 25}, 20, 2 * kPi * i / arcs, 2 * kPi * (i + 1) / arcs, 1), 0,
                      false);
  return polygon;
}

// The square's prism with vertical sides over its foot on the tilted plane (the square projected
// along the plane's normal: 10 x 10 cos^2 beta in plan, centroid at elevation 5 sin cos) up to 10.
double SquarePrismVolume(double beta, double area = 100, double centroidY = 5) {
  const double c = std::cos(beta), s = std::sin(beta);
  return area * c * c * (10 - centroidY * s * c);
}

int CountSurfaces(const CBrepBody& body, int type) {
  int count = 0;
  for (int i = 0; i < body.FaceCount(); ++i)
    if (body.GetFace(i)->Surface()->Type() == type) ++count;
  return count;
}

class PlaneSlopes : public ::testing::Test {
 protected:
  SlopeEngine& engine() { return EarthworkSlopeContextTestAccess::Engine(context); }
  CBrepBody* Convex(CPolygon* polygon, const CPlane& plane, const std::vector<double>& angles,
                    bool kept = true) {
    return context.BuildSlopeToPlaneConvex(kUpright, polygon, plane, 10, angles.data(), kept);
  }
  CBrepBody* General(CPolygon* polygon, const CPlane& plane, const std::vector<double>& angles,
                     bool kept = true) {
    return context.BuildSlopeToPlaneGeneral(kUpright, polygon, plane, -12, 10, angles.data(), kept);
  }

  FaceTagMap tags;
  EarthworkSlopeContext context{&tags};
};

// ---------------------------------------------------------------------------------------------
// The convex builder

TEST_F(PlaneSlopes, ConvexSquareWithVerticalSidesIsAPrismOverItsFoot) {
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CBrepBody> body(Convex(square.get(), plane, {0, 0, 0, 0}));
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), SquarePrismVolume(kBeta), 1e-9));
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(CountSurfaces(*body, kSurfacePlane), 6);
}

// Four inclined sides, the tilted base and the level top; every side holds its base edge and
// faces out with the vertical part sin(a) of its edge's angle.
TEST_F(PlaneSlopes, ConvexSidesHoldTheirBaseEdgesAtTheirAngles) {
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  const std::vector<double> angles = {0.3, 0.2, 0.35, 0.25};
  Owned<CBrepBody> body(Convex(square.get(), plane, angles));
  ASSERT_TRUE(test::IsSolidWithVolume(body.get(), body ? body->Volume() : 0.0));
  ASSERT_EQ(body->FaceCount(), 6);
  // The base edges: the square's corners projected onto the plane along its normal.
  const V3 n = plane.GetNormal();
  auto foot = [&](const V2& p) {
    const V3 q{p.x, p.y, 0};
    return q - n * (q * n);
  };
  const V2 corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  int sides = 0, tops = 0, bases = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    V3 point;
    const V3 normal = test::FaceNormal(*body, f, &point);
    if ((normal - V3{0, 0, 1}).Length() < 1e-9) {
      ++tops;
      continue;
    }
    if ((normal + n).Length() < 1e-9) {
      ++bases;
      continue;
    }
    // Which edge's side: the one whose ends lie on the face's plane.
    const CPlane* surface = static_cast<const CPlane*>(body->GetFace(f)->Surface());
    for (int j = 0; j < 4; ++j) {
      const V3 a = foot(corners[j]), b = foot(corners[(j + 1) % 4]);
      if (std::fabs((a - surface->Pos()) * surface->GetNormal()) < 1e-9 &&
          std::fabs((b - surface->Pos()) * surface->GetNormal()) < 1e-9) {
        EXPECT_NEAR(normal.z, std::sin(angles[j]), 1e-9) << j;
        ++sides;
      }
    }
  }
  EXPECT_EQ(tops, 1);
  EXPECT_EQ(bases, 1);
  EXPECT_EQ(sides, 4);
}

TEST_F(PlaneSlopes, GeneralBuilderGivesTheConvexVolume) {
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  const std::vector<double> angles(4, 0.3);
  Owned<CBrepBody> convex(Convex(square.get(), plane, angles));
  Owned<CBrepBody> general(General(square.get(), plane, angles));
  ASSERT_TRUE(convex);
  ASSERT_TRUE(test::IsSolidWithVolume(general.get(), convex->Volume(), 1e-6));
  ASSERT_TRUE(test::IsSolidWithVolume(convex.get(), convex->Volume()));
}

// A loop that was reversed (a hole) leans its faces the other way and gets no corner plane.
TEST_F(PlaneSlopes, ReversedLoopUsesNegatedAnglesInReverseOrder) {
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  // The caller's values of the clockwise loop, one per coedge in its own order.
  const std::vector<double> hole = {-0.1, -0.2, -0.3, -0.4};
  const std::vector<double> before = hole;
  Owned<CBrepBody> reversed(Convex(square.get(), plane, hole, false));
  EXPECT_EQ(hole, before);
  const std::vector<double> turned = {0.4, 0.3, 0.2, 0.1};
  Owned<CBrepBody> forward(Convex(square.get(), plane, turned, true));
  ASSERT_TRUE(forward);
  ASSERT_TRUE(test::IsSolidWithVolume(reversed.get(), forward->Volume(), 1e-9));
}

// The corner planes: where the traces of a vertex's two edges meet behind both (its short edge
// vanished below the top), a plane through the base vertex and the line joining the traces.
struct CornerCase {
  std::string name;
  std::vector<V2> outline;
  std::vector<double> angles;
  bool kept;
  int cornerPlanes;
};

class CornerPlanes : public PlaneSlopes, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerPlanes, AddedOnlyForAKeptLoopWhereTracesMeetBehind) {
  const CornerCase& c = GetParam();
  Owned<CPolygon> outline(test::LinePolygon(c.outline));
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> projected(ProjectPolygon(kUpright, outline.get(), plane.GetCoordinate()));
  std::vector<CPlane*> planes;
  test::OwnedAll<CPlane> releasePlanes{planes};
  CBox3<double> box;
  int corners = -1;
  ASSERT_TRUE(CollectConvexCutPlanes(kUpright, plane, projected.get(), c.angles, 10, c.kept, planes,
                                     &corners, box));
  EXPECT_EQ(corners, c.cornerPlanes);
  EXPECT_EQ(planes.size(), c.outline.size() + c.cornerPlanes);
  // The corner plane only touches the body at its base vertex: the same loop built as a
  // reversed one (the same faces, no corner plane) has the same volume, and the general
  // builder's stepped slope (a union of stepped frusta across the vanishing edges) comes near.
  Owned<CBrepBody> body(Convex(outline.get(), plane, c.angles, c.kept));
  std::vector<double> turned(c.angles.rbegin(), c.angles.rend());
  for (double& a : turned) a = -a;
  Owned<CBrepBody> uncut(Convex(outline.get(), plane, turned, !c.kept));
  ASSERT_TRUE(uncut);
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), uncut->Volume(), 1e-9));
  Owned<CBrepBody> general(General(outline.get(), plane, c.angles, c.kept));
  EXPECT_TRUE(test::IsSolidWithVolume(general.get(), uncut->Volume(), 2e-3));
}

// A square whose corner (10, 10) is cut by two short edges that vanish long before the top:
// their traces meet behind both.
const std::vector<V2> kChamfered = {{0, 0}, {10, 0}, {10, 9.8}, {9.95, 9.95}, {9.8, 10}, {0, 10}};

INSTANTIATE_TEST_SUITE_P(
    Loops, CornerPlanes,
    ::testing::Values(
        CornerCase{"Square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0.3, 0.3, 0.3, 0.3}, true, 0},
        CornerCase{"VanishingEdge", kChamfered, std::vector<double>(6, 0.3), true, 1},
        CornerCase{"VanishingEdgeReversed", kChamfered, std::vector<double>(6, -0.3), false, 0}),
    [](const auto& info) { return info.param.name; });

// An inward slope over a circle that closes below the top: the traced circle would pass through
// its centre, so the top trace fails and no outline stands there.
TEST_F(PlaneSlopes, ACircleClosingBelowTheTopHasNoTopOutline) {
  Owned<CPolygon> circle(Circle(1));
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> projected(ProjectPolygon(kUpright, circle.get(), plane.GetCoordinate()));
  Owned<CPolygon> top(new CPolygon());
  std::vector<int> edgeOf, coedgeOf;
  EXPECT_FALSE(TraceSlopesAtLevel(kUpright, &plane, projected.get(), top.get(), 60, {0.5}, edgeOf,
                                  coedgeOf));
  EXPECT_TRUE(top->IsEmpty());
  EXPECT_TRUE(TraceSlopesAtLevel(kUpright, &plane, projected.get(), top.get(), 10, {0.5}, edgeOf,
                                 coedgeOf));
}

TEST_F(PlaneSlopes, NotOneLoopOrAFailedTraceGivesNull) {
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> two(test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                                       test::LineLoop({{20, 0}, {30, 0}, {30, 10}, {20, 10}})}));
  const std::vector<double> eight(8, 0.2);
  EXPECT_EQ(Convex(two.get(), plane, eight), nullptr);
  EXPECT_EQ(General(two.get(), plane, eight), nullptr);
  // The first edge's face parallel to the plane: its trace fails.
  Owned<CPolygon> square(Square());
  const std::vector<double> flat = {0.5 * kPi - kBeta, 0.2, 0.2, 0.2};
  EXPECT_EQ(Convex(square.get(), plane, flat), nullptr);
  EXPECT_EQ(General(square.get(), plane, flat), nullptr);
  const std::vector<double> nan = {0.2, std::nan(""), 0.2, 0.2};
  EXPECT_EQ(Convex(square.get(), plane, nan), nullptr);
  EXPECT_EQ(General(square.get(), plane, nan), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The general builder's choice

// A circle of two arcs: with equal slopes the stepped-offset slope (its arcs give cones), with
// different ones the body from side surfaces (two ruled faces over whole parameter rectangles).
TEST_F(PlaneSlopes, CircleTakesTheSteppedPathUnlessItsSlopesVary) {
  Owned<CPolygon> circle(Circle(2));
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CBrepBody> equal(General(circle.get(), plane, {0.5, 0.5}));
  ASSERT_TRUE(equal);
  EXPECT_TRUE(test::IsSolidWithVolume(equal.get(), equal->Volume()));
  EXPECT_EQ(CountSurfaces(*equal, kSurfaceRuled), 0);
  EXPECT_GE(CountSurfaces(*equal, kSurfaceCone), 1);

  // The traces at the top are concentric arcs of two radii, joined by two radial connecting
  // lines: two ruled faces and two planar triangles.
  Owned<CBrepBody> varying(General(circle.get(), plane, {0.5, 0.7}));
  ASSERT_TRUE(varying);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(varying.get(), varying->Volume(), 1e-9));
  ASSERT_EQ(varying->FaceCount(), 6);
  EXPECT_EQ(CountSurfaces(*varying, kSurfaceRuled), 2);
  for (int f = 0; f < varying->FaceCount(); ++f) {
    const CFace* face = varying->GetFace(f);
    if (face->Surface()->Type() != kSurfaceRuled) continue;
    const CBox2<double> uv = face->GetLoop(0)->Box();
    const CBox2<double> range = face->Surface()->GetRangeUV();
    EXPECT_EQ(face->GetLoop(0)->CoedgeCount(), 4);
    EXPECT_NEAR(uv.min.x, range.min.x, 1e-9);
    EXPECT_NEAR(uv.max.x, range.max.x, 1e-9);
    EXPECT_NEAR(uv.min.y, 0, 1e-12);
    EXPECT_NEAR(uv.max.y, 1, 1e-12);
  }
  // It lies between the slopes of equal angles 0.5 and 0.7.
  Owned<CBrepBody> steeper(General(circle.get(), plane, {0.7, 0.7}));
  ASSERT_TRUE(steeper);
  EXPECT_LT(varying->Volume(), equal->Volume());
  EXPECT_GT(varying->Volume(), steeper->Volume());
}

// The stepped offset from the low outline is replaced: its single interval loses base edge 3 on
// the way (the end map of the interval sends it nowhere).
CPolygon* OffsetLosingLastEdge(CPolygon* polygon, const std::vector<double>&,
                               std::vector<COffsetInterval*>& intervals, double) {
  const int n = polygon->CoedgeCount();
  COffsetCoedgeMap* startMap = new COffsetCoedgeMap();
  startMap->InitOneToOneMap(polygon);
  COffsetCoedgeMap* endMap = new COffsetCoedgeMap();
  endMap->InitOneToOneMap(polygon);
  endMap->SetCOffsetCoedge(0, n - 1, kNoCoedge);
  intervals.push_back(
      new COffsetInterval(0.4, 0.6, 0.2, polygon->Clone(), polygon->Clone(), startMap, endMap));
  return polygon->Clone();
}

TEST_F(PlaneSlopes, AnOffsetThatLosesAnEdgeTakesTheDirectPath) {
  SlopeEngineTestAccess::SetStepOffset(engine(), &OffsetLosingLastEdge);
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  const std::vector<double> angles(4, 0.3);
  Owned<CBrepBody> direct(General(square.get(), plane, angles));
  // Face by face: base, four sides, top; base edges, then lateral, then top edges.
  ASSERT_TRUE(direct);
  ASSERT_EQ(direct->FaceCount(), 6);
  ASSERT_EQ(direct->EdgeCount(), 12);
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(direct->GetEdge(e)->GetFaceIndex(1), 0) << e;
    EXPECT_EQ(direct->GetEdge(4 + e)->GetFaceIndex(0), 1 + (e + 3) % 4) << e;
    EXPECT_EQ(direct->GetEdge(4 + e)->GetFaceIndex(1), 1 + e) << e;
    EXPECT_EQ(direct->GetEdge(8 + e)->GetFaceIndex(1), 5) << e;
  }
  SlopeEngineTestAccess::SetStepOffset(engine(), &StepOffset_A);
  Owned<CBrepBody> convex(Convex(square.get(), plane, angles));
  ASSERT_TRUE(convex);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(direct.get(), convex->Volume(), 1e-9));
}

// The check chains the end maps of every interval: edge 3 vanishes in the first interval,
// while the second interval's end map (read with base indices alone) would find every edge.
CPolygon* OffsetLosingEdgeEarly(CPolygon* polygon, const std::vector<double>&,
                                std::vector<COffsetInterval*>& intervals, double) {
  const int n = polygon->CoedgeCount();
  std::vector<int> counts = {n};
  COffsetCoedgeMap* start1 = new COffsetCoedgeMap();
  start1->InitOneToOneMap(polygon);
  COffsetCoedgeMap* end1 = new COffsetCoedgeMap();
  end1->Resize(counts, counts);
  // A new coedge 0 appears and the last one vanishes: k -> k + 1.
  for (int k = 0; k + 1 < n; ++k) end1->SetCOffsetCoedge(0, k, {0, k + 1});
  COffsetCoedgeMap* start2 = new COffsetCoedgeMap();
  start2->InitOneToOneMap(polygon);
  COffsetCoedgeMap* end2 = new COffsetCoedgeMap();
  end2->InitOneToOneMap(polygon);
  intervals.push_back(
      new COffsetInterval(0.2, 0.3, 0.1, polygon->Clone(), polygon->Clone(), start1, end1));
  intervals.push_back(
      new COffsetInterval(0.6, 0.7, 0.1, polygon->Clone(), polygon->Clone(), start2, end2));
  return polygon->Clone();
}

TEST_F(PlaneSlopes, EdgeCheckChainsTheMapsOfEveryInterval) {
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> projected(ProjectPolygon(kUpright, square.get(), plane.GetCoordinate()));
  const std::vector<double> S(4, 0.3);
  std::vector<int> edgeOf, coedgeOf;
  Owned<CPolygon> low(new CPolygon());
  EXPECT_TRUE(engine().CheckOffsetKeepsAllEdges(kUpright, &plane, projected.get(), low.get(), -12,
                                                10, S, edgeOf, coedgeOf));
  EXPECT_EQ(low->CoedgeCount(), 4);
  EXPECT_EQ(coedgeOf, (std::vector<int>{0, 1, 2, 3}));
  SlopeEngineTestAccess::SetStepOffset(engine(), &OffsetLosingEdgeEarly);
  Owned<CPolygon> again(new CPolygon());
  EXPECT_FALSE(engine().CheckOffsetKeepsAllEdges(kUpright, &plane, projected.get(), again.get(),
                                                 -12, 10, S, edgeOf, coedgeOf));
}

// An outline with a notch and a low step: below the plane the step's trace reaches past the
// carrier of the supporting bottom edge, whose slope plane then trims the stepped slope. The
// bottom edge leans inward (angle 0.05), so its plane's normal points down: the cut keeps the
// side of the base's inside, and nothing of the slope goes (the body from side surfaces, exact
// for these planar faces, has the same volume).
TEST_F(PlaneSlopes, LevelCutPlaneKeepsTheSlopesInside) {
  Owned<CPolygon> outline(
      test::LinePolygon({{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 1}, {25, 1}, {25, 10}, {0, 10}}));
  const std::vector<double> angles = {0.05, 0.1, 0.1, 0.1, 0.2, 0.1, 0.1, 0.1};
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> projected(ProjectPolygon(kUpright, outline.get(), plane.GetCoordinate()));
  Owned<CPolygon> low(new CPolygon());
  std::vector<int> edgeOf, coedgeOf;
  ASSERT_TRUE(TraceSlopesAtLevel(kUpright, &plane, projected.get(), low.get(), -12, angles, edgeOf,
                                 coedgeOf));
  std::vector<CPlane*> planes;
  test::OwnedAll<CPlane> releasePlanes{planes};
  std::vector<bool> keepSides;
  CBox3<double> box;
  box.Add(V3{-50, -50, -50});
  box.Add(V3{50, 50, 50});
  CCoord3<double> lowFrame;
  lowFrame.origin = {0, 0, -12};
  CollectLevelCutPlanes(plane.GetCoordinate(), lowFrame, projected.get(), low.get(), coedgeOf,
                        planes, keepSides, box);
  ASSERT_EQ(planes.size(), 1u);
  EXPECT_LT(planes[0]->GetNormal().z, 0);
  // The plane of a downward normal: the inside (above it) is kept with the flag false.
  EXPECT_FALSE(keepSides[0]);

  Owned<CBrepBody> stepped(General(outline.get(), plane, angles));
  ASSERT_TRUE(stepped);
  EXPECT_EQ(CountSurfaces(*stepped, kSurfaceRuled), 0);
  SlopeEngineTestAccess::SetStepOffset(engine(), &OffsetLosingLastEdge);
  Owned<CBrepBody> direct(General(outline.get(), plane, angles));
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->FaceCount(), 10);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(stepped.get(), direct->Volume(), 1e-9));
}

// An independent measure of a convex slope down to a plane: the section at height z is the
// plane z' = z clipped by every slope half-space and by the bottom plane (half-planes in x, y),
// its area integrated over z by Simpson's rule.
struct HalfPlane {
  double a, b, c0, cz;  // a x + b y <= c0 + cz z
};

double ClippedArea(const std::vector<HalfPlane>& halfPlanes, double z, double reach) {
  std::vector<V2> poly = {{-reach, -reach}, {reach, -reach}, {reach, reach}, {-reach, reach}};
  for (const HalfPlane& h : halfPlanes) {
    const double c = h.c0 + h.cz * z;
    std::vector<V2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const V2 p = poly[i], q = poly[(i + 1) % poly.size()];
      const double fp = h.a * p.x + h.b * p.y - c, fq = h.a * q.x + h.b * q.y - c;
      if (fp <= 0) out.push_back(p);
      if ((fp < 0) != (fq < 0) && fp != fq) out.push_back(p + (q - p) * (fp / (fp - fq)));
    }
    poly = out;
    if (poly.empty()) return 0;
  }
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) area += poly[i].Cross(poly[(i + 1) % poly.size()]);
  return 0.5 * area;
}

// The slope of the counter-clockwise convex outline (frame at the origin) on the plane of unit
// normal n through the origin (n.z > 0), angles from the vertical, up to the level top.
double ConvexSlopeVolume(const std::vector<V2>& outline, const std::vector<double>& angles,
                         const V3& n, double top) {
  std::vector<V3> foot;
  for (const V2& p : outline) {
    const V3 q{p.x, p.y, 0};
    foot.push_back(q - n * (q * n));
  }
  std::vector<HalfPlane> halfPlanes;
  // Above the plane: n . p >= 0.
  halfPlanes.push_back({-n.x, -n.y, 0, n.z});
  double zLow = 1e300, reach = 0;
  for (size_t j = 0; j < foot.size(); ++j) {
    const V3 P = foot[j], T = foot[(j + 1) % foot.size()] - P;
    zLow = std::min(zLow, P.z);
    reach = std::max(reach, 4 * (std::fabs(P.x) + std::fabs(P.y)));
    // The outward normal of the slope face: across T, its vertical part sin(a), on T's right.
    V3 u1 = V3{T.y, -T.x, 0};  // horizontal, right of T
    u1 = u1 * (1 / u1.Length());
    V3 u2 = T ^ u1;
    u2 = u2 * (1 / u2.Length());
    const double s = std::sin(angles[j]);
    // d = cos(t) u1 + sin(t) u2 with d.z = s; u1.z = 0.
    const double st = s / u2.z;
    const V3 d = u1 * std::sqrt(1 - st * st) + u2 * st;
    halfPlanes.push_back({d.x, d.y, P * d, -d.z});
  }
  const int steps = 6000;
  const double h = (top - zLow) / steps;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    const double w = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
    sum += w * ClippedArea(halfPlanes, zLow + i * h, reach);
  }
  return sum * h / 3;
}

struct OracleCase {
  std::string name;
  int vertices;
  double beta;
  unsigned seed;
  bool edgesVanish;  // some edge's face closes below the top
};

class ConvexOracle : public PlaneSlopes, public ::testing::WithParamInterface<OracleCase> {};

// Outlines of 5 to 24 vertices on an ellipse some 10 m across, each edge with its own angle.
TEST_P(ConvexOracle, VolumeOfTheHalfSpaces) {
  const OracleCase& c = GetParam();
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> jitter(0.2, 1.0), angle(0.05, 0.5);
  std::vector<double> phis;
  double phi = 0;
  for (int i = 0; i < c.vertices; ++i) {
    phis.push_back(phi);
    phi += jitter(random);
  }
  std::vector<V2> outline;
  std::vector<double> angles;
  for (const double p : phis) {
    const double t = 2 * kPi * p / phi;
    outline.push_back({6000 + 5000 * std::cos(t), 5000 + 3500 * std::sin(t)});
    angles.push_back(angle(random));
  }
  Owned<CPolygon> polygon(test::LinePolygon(outline));
  const CPlane plane = TiltedPlane(c.beta);
  const double top = 3000 + 9000 * std::sin(c.beta);
  const double expected = ConvexSlopeVolume(outline, angles, plane.GetNormal(), top);
  Owned<CBrepBody> body(
      context.BuildSlopeToPlaneConvex(kUpright, polygon.get(), plane, top, angles.data(), true));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), expected, 1e-6));
  // Without an edge that vanishes below the top the general builder's stepped slope is exact.
  if (!c.edgesVanish) {
    Owned<CBrepBody> general(context.BuildSlopeToPlaneGeneral(kUpright, polygon.get(), plane, -100,
                                                              top, angles.data(), true));
    EXPECT_TRUE(test::IsSolidWithVolume(general.get(), expected, 1e-6));
  }
}

INSTANTIATE_TEST_SUITE_P(Outlines, ConvexOracle,
                         ::testing::Values(OracleCase{"Pentagon", 5, 0.1, 1, false},
                                           OracleCase{"Octagon", 8, 0.05, 2, true},
                                           OracleCase{"Sixteen", 16, 0.15, 3, true},
                                           OracleCase{"TwentyFour", 24, 0.2, 4, true}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The body from side surfaces

// Two collinear base edges with different angles: their traces are joined by a connecting
// line, whose side face is a planar triangle through the base vertex between them, sharing its
// lateral edges with the quads on both sides.
TEST_F(PlaneSlopes, ConnectingLineGivesATriangleBetweenTwoQuads) {
  Owned<CPolygon> base(test::LinePolygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> projected(ProjectPolygon(kUpright, base.get(), plane.GetCoordinate()));
  const std::vector<double> S = {0.1, 0.3, 0.2, 0.2, 0.2};
  Owned<CPolygon> top(new CPolygon());
  std::vector<int> edgeOf, coedgeOf;
  ASSERT_TRUE(
      TraceSlopesAtLevel(kUpright, &plane, projected.get(), top.get(), 10, S, edgeOf, coedgeOf));
  ASSERT_EQ(edgeOf, (std::vector<int>{0, -1, 1, 2, 3, 4}));
  Owned<CBrepBody> body(BuildSlopeBodyFromSurfaces(kUpright, &plane, projected.get(), top.get(), 10,
                                                   edgeOf, coedgeOf));
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), body ? body->Volume() : 0.0));
  ASSERT_EQ(body->FaceCount(), 8);
  // Face 2 (top coedge 1) is the triangle.
  const CFace* triangle = body->GetFace(2);
  ASSERT_EQ(triangle->Surface()->Type(), kSurfacePlane);
  EXPECT_EQ(triangle->GetLoop(0)->CoedgeCount(), 3);
  const int n0 = 5, n = 6;
  const CEdge* left = body->GetEdge(n0 + 1);
  const CEdge* right = body->GetEdge(n0 + 2);
  EXPECT_EQ(left->GetFaceIndex(0), 1);
  EXPECT_EQ(left->GetCoedgeIndex(0), 2);
  EXPECT_EQ(left->GetFaceIndex(1), 2);
  EXPECT_EQ(left->GetCoedgeIndex(1), 0);
  EXPECT_EQ(right->GetFaceIndex(0), 2);
  EXPECT_EQ(right->GetCoedgeIndex(0), 1);
  EXPECT_EQ(right->GetFaceIndex(1), 3);
  EXPECT_EQ(right->GetCoedgeIndex(1), 0);
  // Both lateral edges of the triangle start at the base vertex between the two edges.
  const V3 n3 = plane.GetNormal();
  const V3 vertex = V3{5, 0, 0} - n3 * (V3{5, 0, 0} * n3);
  EXPECT_NEAR((left->Curve()->StartPoint() - vertex).Length(), 0, 1e-9);
  EXPECT_NEAR((right->Curve()->StartPoint() - vertex).Length(), 0, 1e-9);
  EXPECT_EQ(body->GetEdge(n0 + n + 1)->GetCoedgeIndex(0), 2);
}

TEST_F(PlaneSlopes, DirectBodyRefusesOutlinesThatDoNotMatch) {
  Owned<CPolygon> square(Square());
  const CPlane plane = TiltedPlane(kBeta);
  Owned<CPolygon> projected(ProjectPolygon(kUpright, square.get(), plane.GetCoordinate()));
  Owned<CPolygon> top(new CPolygon());
  std::vector<int> edgeOf, coedgeOf;
  ASSERT_TRUE(TraceSlopesAtLevel(kUpright, &plane, projected.get(), top.get(), 10,
                                 std::vector<double>(4, 0.2), edgeOf, coedgeOf));
  std::vector<int> twoJoins = {0, -1, -1, 3};
  EXPECT_EQ(BuildSlopeBodyFromSurfaces(kUpright, &plane, projected.get(), top.get(), 10, twoJoins,
                                       coedgeOf),
            nullptr);
  std::vector<int> shortMap = {0, 1, 2};
  EXPECT_EQ(BuildSlopeBodyFromSurfaces(kUpright, &plane, projected.get(), top.get(), 10, edgeOf,
                                       shortMap),
            nullptr);
  Owned<CPolygon> empty(new CPolygon());
  EXPECT_EQ(BuildSlopeBodyFromSurfaces(kUpright, &plane, projected.get(), empty.get(), 10, edgeOf,
                                       coedgeOf),
            nullptr);
}

}  // namespace
}  // namespace ormo
