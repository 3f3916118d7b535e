// Surface ranges grown to cover their faces.

#include <gtest/gtest.h>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/torus.h"
#include "ormo/kernel/vec.h"
#include "roof/roof_internal.h"
#include "roof_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

CPlane* BoundedPlane() {
  return new CPlane(CVec3<double>(0, 0, 0), CVec3<double>(1, 0, 0), CVec3<double>(0, 1, 0),
                    CInterval<double>(0, 4), CInterval<double>(0, 2));
}

// A cone over the circle of radius 2 with its apex at height h (v range [v0, v1]); the base arc
// starts at arc length `start`.
CBevel* Cone(double h, double v0, double v1, double start = 0) {
  CArc2d base(CVec2<double>(0, 0), 2.0, CInterval<double>(start, kTwoPi * 2), 1);
  return new CBevel(CCoord3<double>(), h, CInterval<double>(v0, v1), &base);
}

TEST(RoofRanges, TinyLengthGivesACopy) {
  Owned<CPlane> plane(BoundedPlane());
  for (double length : {0.5 * g_DistEpsilon, -0.5 * g_DistEpsilon}) {
    Owned<CSurface> copy(ExtendSurfaceRange(plane.get(), 5, length));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRangeU().low, 0);
    EXPECT_EQ(copy->GetRangeV().high, 2);
  }
}

TEST(RoofRanges, PlaneSides) {
  Owned<CPlane> plane(BoundedPlane());
  Owned<CSurface> all(ExtendSurfaceRange(plane.get(), 5, 1));
  EXPECT_EQ(all->GetRangeU().low, -1);
  EXPECT_EQ(all->GetRangeU().high, 5);
  EXPECT_EQ(all->GetRangeV().low, -1);
  EXPECT_EQ(all->GetRangeV().high, 3);
  EXPECT_EQ(ExtendSurfaceRange(plane.get(), 6, 1), nullptr);
}

TEST(RoofRanges, TorusIsNotExtended) {
  Owned<CTorus> torus(new CTorus);
  EXPECT_EQ(ExtendSurfaceRange(torus.get(), 5, 1), nullptr);
}

// Apex above: v end stops at h, v start is lowered freely. Apex below: the other way round.
TEST(RoofRanges, ConeStopsAtItsApex) {
  Owned<CBevel> above(Cone(3, 0, 2));
  Owned<CSurface> up(ExtendSurfaceRange(above.get(), 4, 10));
  EXPECT_EQ(up->GetRangeV().high, 3);
  Owned<CSurface> down(ExtendSurfaceRange(above.get(), 3, 10));
  EXPECT_EQ(down->GetRangeV().low, -10);
  Owned<CBevel> below(Cone(-3, 0, 2));
  Owned<CSurface> lowered(ExtendSurfaceRange(below.get(), 3, 10));
  EXPECT_EQ(lowered->GetRangeV().low, -3);
  Owned<CSurface> raised(ExtendSurfaceRange(below.get(), 4, 10));
  EXPECT_EQ(raised->GetRangeV().high, 12);
  Owned<CSurface> all(ExtendSurfaceRange(above.get(), 5, 10));
  EXPECT_EQ(all->GetRangeV().low, -10);
  EXPECT_EQ(all->GetRangeV().high, 3);
}

// The base arc keeps within one turn: from 0.3 back by 0.5 stops at 0.
TEST(RoofRanges, ConeBaseCurveStopsAtZero) {
  Owned<CBevel> cone(Cone(3, 0, 2, 0.3));
  Owned<CSurface> extended(ExtendSurfaceRange(cone.get(), 1, 0.5));
  ASSERT_EQ(extended->Type(), kSurfaceCone);
  EXPECT_NEAR(static_cast<CBevel*>(extended.get())->GetBaseCurve()->StartT(), 0, 1e-12);
}

// A flipped cone's clockwise base runs at negative t, in the turn [-2 pi R, 0]: it grows within
// that turn, not clamped to [0, 2 pi R] (which emptied the underside cone beside a concave arc).
TEST(RoofRanges, BaseAtNegativeParametersGrowsWithinItsTurn) {
  const double turn = kTwoPi * 5;
  CInterval<double> below = GrowWithinTurn(CInterval<double>(-15.7, -12.5), turn, 2, 3);
  EXPECT_DOUBLE_EQ(below.low, -17.7);
  EXPECT_DOUBLE_EQ(below.high, -9.5);
  CInterval<double> seam = GrowWithinTurn(CInterval<double>(-15.7, -1), turn, 20, 3);
  EXPECT_DOUBLE_EQ(seam.low, -turn);
  EXPECT_DOUBLE_EQ(seam.high, 0);
  CInterval<double> above = GrowWithinTurn(CInterval<double>(0.3, 30), turn, 0.5, 3);
  EXPECT_DOUBLE_EQ(above.low, 0);
  EXPECT_DOUBLE_EQ(above.high, turn);
}

}  // namespace
namespace {

// A line edge's slope rises at tan(angle) to its left; an arc bulging out of the outline gets
// the cone with its apex above, R·tan(angle) high.
TEST(RoofRawSlopes, PlaneAndCone) {
  Owned<CPolygon> footprint(roof_test::RectangleWithArc());
  CRoofBuilder builder(CCoord3<double>(), footprint.get(), {0.5, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, 0.2,
                       0, 0);
  ASSERT_TRUE(CRoofBuilderTestAccess::createTPolygons(builder));
  Owned<CSurface> plane(CRoofBuilderTestAccess::genRawSlopeSurface(builder, 0));
  ASSERT_EQ(plane->Type(), kSurfacePlane);
  CVec3<double> n = static_cast<CPlane*>(plane.get())->GetNormal();
  EXPECT_NEAR(n.y / n.z, -std::tan(0.5), 1e-12);  // rising towards +y, the roof's side
  Owned<CSurface> cone(CRoofBuilderTestAccess::genRawSlopeSurface(builder, 1));
  ASSERT_EQ(cone->Type(), kSurfaceCone);
  EXPECT_NEAR(static_cast<CBevel*>(cone.get())->GetHeight(), 3 * std::tan(0.5), 1e-12);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

// Plumb offsets keep an arc eave's radius: its wall is the vertical cylinder through both arcs,
// 1.5 times the drop high either way.
TEST(RoofArcWalls, PlumbArcWallIsACylinder) {
  auto arcEdge = [](double z) {
    CArc2d base(CVec2<double>(0, 0), 3.0, 0.0, kPi / 2, 1);
    return new CEdge(new CPlaneCurve3d(CVec3<double>(0, 0, z), CVec3<double>(1, 0, 0),
                                       CVec3<double>(0, 1, 0), &base),
                     false);
  };
  Owned<CEdge> top(arcEdge(0)), under(arcEdge(-0.23));
  Owned<CSurface> wall(ArcWallSurface(under.get(), top.get(), nullptr, nullptr, 0.2, 1e-6));
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->Type(), kSurfaceCylinder);
  EXPECT_NEAR(wall->GetRangeV().low, -1.5 * 0.23, 1e-12);
  EXPECT_NEAR(wall->GetRangeV().high, 1.5 * 0.23, 1e-12);
  for (CEdge* e : {top.get(), under.get()}) {
    CSurfaceMindist dist(wall.get(), true);
    ASSERT_TRUE(dist.SetQueryPoint(e->Curve()->GetPoint(1.0)));
    EXPECT_LT(dist.GetDistance(), 1e-9);
  }
  Owned<CEdge> line(new CEdge(new CLine3d(CVec3<double>(0, 0, 0), CVec3<double>(1, 0, 0)), false));
  EXPECT_EQ(ArcWallSurface(line.get(), top.get(), nullptr, nullptr, 0.2, 1e-6), nullptr);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

CFace* FaceOnBoundedPlane(const std::vector<CVec2<double>>& loop) {
  CFace* face = new CFace(BoundedPlane(), false);
  face->AddLoop(new CLoop(loop.data(), static_cast<int>(loop.size())), true);
  return face;
}

// A face inside its range keeps the range under updateFaceSurface; ShrinkFaceSurface cuts it
// to the face's box. A face reaching beyond it grows it.
TEST(RoofRanges, FaceSurfaceFollowsItsLoops) {
  Owned<CFace> inside(FaceOnBoundedPlane({{1, 0.5}, {2, 0.5}, {2, 1.5}, {1, 1.5}}));
  CFace* face = inside.get();
  updateFaceSurface(face);
  EXPECT_EQ(face->Surface()->GetRangeU().high, 4);
  ShrinkFaceSurface(face);
  EXPECT_NEAR(face->Surface()->GetRangeU().low, 1, 1e-12);
  EXPECT_NEAR(face->Surface()->GetRangeU().high, 2, 1e-12);
  EXPECT_NEAR(face->Surface()->GetRangeV().low, 0.5, 1e-12);
  EXPECT_NEAR(face->Surface()->GetRangeV().high, 1.5, 1e-12);
  Owned<CFace> beyond(FaceOnBoundedPlane({{-1, 0}, {5, 0}, {5, 3}, {-1, 3}}));
  face = beyond.get();
  updateFaceSurface(face);
  EXPECT_NEAR(face->Surface()->GetRangeU().low, -1, 1e-12);
  EXPECT_NEAR(face->Surface()->GetRangeU().high, 5, 1e-12);
  EXPECT_NEAR(face->Surface()->GetRangeV().high, 3, 1e-12);
}

}  // namespace
}  // namespace ormo
