// Surface pairs of a slope stood on an outline with arcs: the cone (or cylinder) of an arc
// against the plane of a neighbouring line, against a horizontal cut, against a tilted plane
// between them, and against the cone of a neighbouring arc, at unit and millimetre scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "records.h"
#include "support/owned.h"
#include "support/slope_surfaces.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Owned;
using test::SlopeArc;
using test::SurfList;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// Intersects and trims as the slope builder does; returns the record count.
int IntersectTrimmed(const CSurface* a, const CSurface* b, SurfList& list) {
  CSurfSurfIntersector isect;
  isect.Intersect(a, b, &list.head);
  if (list.head) isect.TrimBounds(a, b, &list.head);
  return list.Count();
}

void ExpectDecreasingCurveLengths(const SurfList& list) {
  double last = 1e300;
  for (CSurfSurfInt* r = list.head; r && r->kind == 0; r = r->next) {
    EXPECT_LE(r->curve->Length(), last + 1e-9);
    last = r->curve->Length();
  }
}

// A line side meeting the arc of a rounded corner tangentially, with the same gradient g: the
// plane of the line touches the arc's cone along the ruling over the tangent point.
struct RulingCase {
  const char* name;
  V2 centre, mid;  // the arc (radius 2)
  double h;        // apex height of the cone (unit scale)
  V2 p0, p1, out;  // the line side and the way its plane moves as it rises
  V2 touch;        // the tangent point
  V2 topShift;     // the ruling's plan displacement at height 2
};

const double kRt = std::sqrt(0.5);

const RulingCase kRulingCases[] = {
    // Rounded square, convex corner, the slope widening outwards (apex below).
    {"ConvexWidening",
     {8, 2},
     {8 + 2 * kRt, 2 - 2 * kRt},
     -4,
     {2, 0},
     {8, 0},
     {0, -1},
     {8, 0},
     {0, -1}},
    // The same corner narrowing inwards (apex above).
    {"ConvexNarrowing",
     {8, 2},
     {8 + 2 * kRt, 2 - 2 * kRt},
     4,
     {2, 0},
     {8, 0},
     {0, 1},
     {8, 0},
     {0, 1}},
    // The concave fillet of an L: a clockwise arc whose cone narrows as the slope widens.
    {"ConcaveFillet",
     {12, 12},
     {12 - 2 * kRt, 12 - 2 * kRt},
     4,
     {10, 12},
     {10, 20},
     {1, 0},
     {10, 12},
     {1, 0}},
};

class RulingContact : public ::testing::TestWithParam<std::tuple<RulingCase, double, bool>> {};

V2 Turned(const V2& p, double angle) {
  double co = std::cos(angle), si = std::sin(angle);
  return V2(co * p.x - si * p.y, si * p.x + co * p.y);
}

// The outline turned about the origin, so that no coordinate is round.
RulingCase TurnedCase(const RulingCase& c, double angle) {
  RulingCase t = c;
  for (V2* p : {&t.centre, &t.mid, &t.p0, &t.p1, &t.out, &t.touch, &t.topShift})
    *p = Turned(*p, angle);
  return t;
}

TEST_P(RulingContact, IsOneStraightCurveRecord) {
  const auto& [plain, s, flip] = GetParam();
  for (double angle : {0.0, 0.37, 1.9, 4.1}) {
    RulingCase c = TurnedCase(plain, angle);
    SCOPED_TRACE(angle);
    SlopeArc arc{c.centre * s, 2 * s, c.mid * s};
    Owned<CBevel> cone(test::SlopeCone(arc, c.h * s, 2 * s, flip));
    Owned<CPlane> plane(test::SlopePlane(c.p0 * s, c.p1 * s, c.out, 2 / std::fabs(c.h)));
    for (bool planeFirst : {true, false}) {
      SurfList list;
      const CSurface* a = planeFirst ? static_cast<const CSurface*>(plane.get()) : cone.get();
      const CSurface* b = planeFirst ? static_cast<const CSurface*>(cone.get()) : plane.get();
      ASSERT_EQ(IntersectTrimmed(a, b, list), 1) << planeFirst;
      const CSurfSurfInt& r = *list.head;
      ASSERT_EQ(r.kind, 0);
      ASSERT_EQ(r.curve->Type(), kCurve3dLine);
      V3 lo = r.curve->StartPoint(), hi = r.curve->EndPoint();
      if (lo.z > hi.z) std::swap(lo, hi);
      EXPECT_VEC_NEAR(lo, V3(c.touch.x, c.touch.y, 0) * s, 1e-9 * s);
      V2 top = (c.touch + c.topShift) * s;
      EXPECT_VEC_NEAR(hi, V3(top.x, top.y, 2 * s), 1e-9 * s);
      // The ruling is a line of constant u on the cone.
      const CCurve2d* onCone = planeFirst ? r.pcurve2 : r.pcurve1;
      ASSERT_EQ(onCone->Type(), kCurve2dLine);
      EXPECT_NEAR(onCone->StartPoint().x, onCone->EndPoint().x, 1e-9 * s);
      test::ExpectOnBoth(r, *a, *b, g_DistEpsilon * s);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corners, RulingContact,
                         ::testing::Combine(::testing::ValuesIn(kRulingCases),
                                            ::testing::Values(1.0, 1000.0), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) > 1 ? "_mm" : "_unit") +
                                  (std::get<2>(info.param) ? "_flipped" : "");
                         });

// A horizontal plane across the axis cuts a circle: a plane curve over an arc of the section's
// radius, a line of constant v on the cone.
struct AcrossCase {
  const char* name;
  double h;    // apex height, 0 for the cylinder
  double top;  // v range end
  double z;    // height of the cut
};

const AcrossCase kAcrossCases[] = {
    {"WideningCone", -4, 2, 1},  {"WideningConeAtTop", -4, 2, 2}, {"NarrowingCone", 4, 2, 1.5},
    {"ConeToApex", 1.5, 1.5, 1}, {"Cylinder", 0, 2, 0.5},
};

class AcrossTheAxis : public ::testing::TestWithParam<std::tuple<AcrossCase, double, bool>> {};

TEST_P(AcrossTheAxis, GivesOneCircle) {
  const auto& [c, s, flip] = GetParam();
  SlopeArc arc = test::RoundedSquareCorner(s);
  Owned<CSurface> quadric(c.h == 0
                              ? static_cast<CSurface*>(test::SlopeCylinder(arc, c.top * s, flip))
                              : test::SlopeCone(arc, c.h * s, c.top * s, flip));
  Owned<CPlane> cut(new CPlane());
  ASSERT_TRUE(cut->Create(V3(0, 0, c.z * s), V3(0, 0, 1)));
  SurfList list;
  ASSERT_EQ(IntersectTrimmed(cut.get(), quadric.get(), list), 1);
  const CSurfSurfInt& r = *list.head;
  ASSERT_EQ(r.kind, 0);
  ASSERT_EQ(r.curve->Type(), kCurve3dPlaneCurve);
  const CCurve2d* base = static_cast<const CPlaneCurve3d*>(r.curve)->GetCurve2d();
  ASSERT_EQ(base->Type(), kCurve2dArc);
  double radius = 2 * s * (c.h == 0 ? 1 : 1 - c.z / c.h);
  EXPECT_NEAR(static_cast<const CArc2d*>(base)->Radius(), radius, 1e-9 * s);
  EXPECT_NEAR(r.curve->Length(), kTwoPi * radius, 1e-9 * s);
  ASSERT_EQ(r.pcurve2->Type(), kCurve2dLine);
  EXPECT_NEAR(r.pcurve2->StartPoint().y, c.z * s, 1e-9 * s);
  EXPECT_NEAR(r.pcurve2->EndPoint().y, c.z * s, 1e-9 * s);
  EXPECT_NEAR(std::fabs(r.pcurve2->EndPoint().x - r.pcurve2->StartPoint().x), kTwoPi * 2 * s,
              1e-9 * s);
  test::ExpectOnBoth(r, *cut, *quadric, g_DistEpsilon * s);
}

INSTANTIATE_TEST_SUITE_P(Quadrics, AcrossTheAxis,
                         ::testing::Combine(::testing::ValuesIn(kAcrossCases),
                                            ::testing::Values(1.0, 1000.0), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) > 1 ? "_mm" : "_unit") +
                                  (std::get<2>(info.param) ? "_flipped" : "");
                         });

// A cut above a cone that ends at its apex, or above a cylinder's range, finds nothing.
TEST(AcrossTheAxis, AboveTheRangeMisses) {
  SlopeArc arc = test::RoundedSquareCorner(1);
  Owned<CBevel> cone(test::SlopeCone(arc, 1.5, 1.5, false));
  Owned<CPlane> cut(new CPlane());
  cut->Create(V3(0, 0, 2), V3(0, 0, 1));
  SurfList list;
  EXPECT_EQ(IntersectTrimmed(cut.get(), cone.get(), list), 0);
}

// A vertical trial plane through the arc's centre (a supply-plane candidate along the radius)
// contains the cone's axis: two rulings in closed form, on both sides of the axis.
TEST(SlopeConePairs, VerticalPlaneThroughTheAxisGivesTwoRulings) {
  for (double s : {1.0, 1000.0})
    for (double h : {-4.0, 4.0}) {
      Owned<CBevel> cone(test::SlopeCone(test::RoundedSquareCorner(s), h * s, 2 * s, false));
      V2 radial = V2(kRt, -kRt);
      Owned<CPlane> plane(new CPlane());
      ASSERT_TRUE(plane->Create(V3(10, 0, 0) * s, V3(-radial.y, radial.x, 0)));
      SurfList list;
      ASSERT_EQ(IntersectTrimmed(plane.get(), cone.get(), list), 2) << s << " " << h;
      for (CSurfSurfInt* r = list.head; r; r = r->next) {
        ASSERT_EQ(r->kind, 0);
        ASSERT_EQ(r->curve->Type(), kCurve3dLine);
        EXPECT_NEAR(r->curve->Length(), std::hypot(2.0 * 2 / std::fabs(h), 2.0) * s, 1e-9 * s);
        test::ExpectOnBoth(*r, *plane, *cone, g_DistEpsilon * s);
      }
    }
}

// A tilted plane between a cone and its neighbour (normal z of -0.03 before normalising) and a
// plane unbounded by ExtendSurface: curve records with pcurves on both surfaces, longest first,
// finite whatever the plane's range.
// Parameters: the cone's apex height, the scale, and the plane normal's z (a trial plane of the
// supply-plane choice is vertical).
class TiltedPlane : public ::testing::TestWithParam<std::tuple<double, double, double>> {};

TEST_P(TiltedPlane, CutsTheConeInCurvesOnBothSurfaces) {
  const auto& [h, s, nz] = GetParam();
  SlopeArc arc = test::RoundedSquareCorner(s);
  Owned<CBevel> cone(test::SlopeCone(arc, h * s, 2 * s, false));
  // Through the arc's end (10, 2) with a plan normal between the arc's radius and its tangent.
  V3 n(1, 0.4, nz);
  Owned<CPlane> plane(new CPlane());
  ASSERT_TRUE(plane->Create(V3(10, 2, 0) * s, n / n.Length()));
  CPlane bounded(plane->Pos(), plane->DirU(), plane->DirV(), {-s, s}, {-s, s});
  Owned<CSurface> extended(bounded.ExtendSurface(CSurface::kExtendAll, 1e100));
  ASSERT_TRUE(extended);
  for (const CSurface* p :
       {static_cast<const CSurface*>(plane.get()), static_cast<const CSurface*>(extended.get())}) {
    SurfList list;
    ASSERT_GE(IntersectTrimmed(p, cone.get(), list), 1);
    ASSERT_EQ(list.head->kind, 0);
    ExpectDecreasingCurveLengths(list);
    for (CSurfSurfInt* r = list.head; r && r->kind == 0; r = r->next) {
      // Not a section across the axis nor along a ruling: a plane curve over an ellipse, or a
      // NURBS curve.
      int type = r->curve->Type();
      if (type == kCurve3dPlaneCurve)
        EXPECT_EQ(static_cast<const CPlaneCurve3d*>(r->curve)->GetCurve2d()->Type(),
                  kCurve2dEllipse);
      else
        EXPECT_EQ(type, kCurve3dNurbs);
      EXPECT_TRUE(std::isfinite(r->curve->Length()));
      EXPECT_LE(r->curve->Box().Diagonal(), 20 * s);
      test::ExpectOnBoth(*r, *p, *cone, 10 * g_DistEpsilon * s);
      for (V3 e : {r->curve->StartPoint(), r->curve->EndPoint()}) {
        EXPECT_GE(e.z, -g_DistEpsilon * s);
        EXPECT_LE(e.z, 2 * s + g_DistEpsilon * s);
      }
    }
  }
}

// A neighbouring plane bounded to its face's box widened by a tenth of its v range at each end:
// the trimmed curves stay inside both parameter boxes.
TEST_P(TiltedPlane, ABoundedPlaneTrimsTheCurves) {
  const auto& [h, s, nz] = GetParam();
  SlopeArc arc = test::RoundedSquareCorner(s);
  Owned<CBevel> cone(test::SlopeCone(arc, h * s, 2 * s, false));
  V3 n(1, 0.4, nz);
  CPlane unbounded;
  unbounded.Create(V3(10, 2, 0) * s, n / n.Length());
  Owned<CPlane> plane(new CPlane(unbounded.Pos(), unbounded.DirU(), unbounded.DirV(),
                                 {-0.5 * s, 0.5 * s}, {0, 1.5 * s}));
  plane->SetRangeV(-0.15 * s, 1.65 * s);
  SurfList list;
  ASSERT_GE(IntersectTrimmed(plane.get(), cone.get(), list), 1);
  for (CSurfSurfInt* r = list.head; r && r->kind == 0; r = r->next) {
    for (double f : {0.0, 0.5, 1.0}) {
      V2 uv = r->pcurve1->GetPoint(r->pcurve1->StartT() +
                                   f * (r->pcurve1->EndT() - r->pcurve1->StartT()));
      EXPECT_GE(uv.x, -0.5 * s - 1e-6 * s);
      EXPECT_LE(uv.x, 0.5 * s + 1e-6 * s);
      EXPECT_GE(uv.y, -0.15 * s - 1e-6 * s);
      EXPECT_LE(uv.y, 1.65 * s + 1e-6 * s);
    }
    test::ExpectOnBoth(*r, *plane, *cone, 10 * g_DistEpsilon * s);
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, TiltedPlane,
                         ::testing::Combine(::testing::Values(-4.0, 4.0),
                                            ::testing::Values(1.0, 1000.0),
                                            ::testing::Values(-0.03, 0.0)));

// The cones of two tangent arcs of one outline, widening with one gradient, touch along their
// common ruling: one straight curve record.
TEST(SlopeConePairs, TangentArcConesShareARulingAtBothScales) {
  for (double s : {1.0, 1000.0})
    for (double angle : {0.0, 0.37, 1.9, 4.1}) {
      // r = 2 about the origin and r = 1 about (1, 0), tangent inside at (2, 0); gradient 0.5;
      // the pair turned about the origin by angle.
      SlopeArc a{V2(0, 0), 2 * s, Turned(V2(2 * kRt, 2 * kRt), angle) * s};
      SlopeArc b{Turned(V2(1, 0), angle) * s, 1 * s, Turned(V2(1 + kRt, -kRt), angle) * s};
      Owned<CBevel> ca(test::SlopeCone(a, -4 * s, 2 * s, false));
      Owned<CBevel> cb(test::SlopeCone(b, -2 * s, 2 * s, true));
      SurfList list;
      ASSERT_GE(IntersectTrimmed(ca.get(), cb.get(), list), 1) << s << " " << angle;
      const CSurfSurfInt& r = *list.head;
      ASSERT_EQ(r.kind, 0);
      ASSERT_EQ(r.curve->Type(), kCurve3dLine);
      EXPECT_NEAR(r.curve->Length(), std::sqrt(1 + 4.0) * s, 1e-9 * s);
      test::ExpectOnBoth(r, *ca, *cb, g_DistEpsilon * s);
    }
}

// The cylinders of two tangent arcs with vertical slopes (touching inside and outside) touch
// along one vertical ruling, at millimetre scale as at unit scale.
TEST(SlopeConePairs, TangentArcCylindersTouchAlongOneRuling) {
  for (double s : {1.0, 1000.0})
    for (double angle = 0.07; angle < kTwoPi; angle += 0.31) {
      // Radii 2.3 and 1.1 about centres on a line through (0.7, 0.1).
      V2 c(0.7, 0.1), d(std::cos(angle), std::sin(angle));
      V2 touch = c + d * 2.3;
      SlopeArc big{c * s, 2.3 * s, (c + V2(-d.y, d.x) * 2.3) * s};
      SlopeArc inside{(c + d * 1.2) * s, 1.1 * s, (c + d * 1.2 + V2(d.y, -d.x) * 1.1) * s};
      SlopeArc outside{(c + d * 3.4) * s, 1.1 * s, (c + d * 3.4 + V2(d.y, -d.x) * 1.1) * s};
      Owned<CCylinder> a(test::SlopeCylinder(big, 2 * s, false));
      for (const SlopeArc& other : {inside, outside}) {
        Owned<CCylinder> b(test::SlopeCylinder(other, 2 * s, true));
        SurfList list;
        ASSERT_EQ(IntersectTrimmed(a.get(), b.get(), list), 1) << s << " " << angle;
        const CSurfSurfInt& r = *list.head;
        ASSERT_EQ(r.kind, 0);
        ASSERT_EQ(r.curve->Type(), kCurve3dLine);
        EXPECT_VEC_NEAR(r.curve->StartPoint(), V3(touch.x, touch.y, 0) * s, 1e-9 * s);
        EXPECT_NEAR(r.curve->Length(), 2 * s, 1e-9 * s);
        test::ExpectOnBoth(r, *a, *b, g_DistEpsilon * s);
      }
    }
}

// A cone and the cylinder of a vertical neighbouring arc, and two cones of different gradient,
// meet in general curves: curve records with pcurves on both, from the base upwards.
TEST(SlopeConePairs, ConeAgainstCylinderAndSteeperCone) {
  for (double s : {1.0, 1000.0}) {
    SlopeArc wall{V2(0, 0), 2 * s, V2(-2, 0) * s};
    SlopeArc arc{V2(3, 0) * s, 1 * s, V2(4, 0) * s};
    Owned<CCylinder> cyl(test::SlopeCylinder(wall, 2 * s, false));
    Owned<CBevel> cone(test::SlopeCone(arc, -2 * s, 2 * s, false));  // radius 1 + z / 2
    SurfList list;
    ASSERT_GE(IntersectTrimmed(cone.get(), cyl.get(), list), 1) << s;
    ExpectDecreasingCurveLengths(list);
    double lowest = 1e300, highest = -1e300;
    for (CSurfSurfInt* r = list.head; r && r->kind == 0; r = r->next) {
      test::ExpectOnBoth(*r, *cone, *cyl, 10 * g_DistEpsilon * s);
      for (V3 e : {r->curve->StartPoint(), r->curve->EndPoint()}) {
        lowest = std::min(lowest, e.z);
        highest = std::max(highest, e.z);
      }
    }
    EXPECT_NEAR(lowest, 0, 1e-6 * s);  // the base circles touch at (2, 0)
    EXPECT_NEAR(highest, 2 * s, 1e-6 * s);

    Owned<CBevel> steep(test::SlopeCone(SlopeArc{V2(0, 0), 2 * s, V2(-2, 0) * s}, -1 * s, 2 * s,
                                        false));  // radius 2 + 2 z
    SurfList cones;
    ASSERT_GE(IntersectTrimmed(cone.get(), steep.get(), cones), 1) << s;
    ExpectDecreasingCurveLengths(cones);
    for (CSurfSurfInt* r = cones.head; r && r->kind == 0; r = r->next)
      test::ExpectOnBoth(*r, *cone, *steep, 10 * g_DistEpsilon * s);
  }
}

// A cone that ends at its apex and a vertical cylinder whose circle passes through the axis
// meet in a curve that runs up into the apex: it keeps its pcurves on both surfaces.
TEST(SlopeConePairs, ACurveIntoTheApexKeepsItsPcurves) {
  for (double s : {1.0, 1000.0}) {
    Owned<CBevel> cone(test::SlopeCone(test::RoundedSquareCorner(s), 1.5 * s, 1.5 * s, false));
    Owned<CCylinder> cyl(
        test::SlopeCylinder(SlopeArc{V2(9, 2) * s, 1 * s, V2(9, 3) * s}, 2 * s, false));
    SurfList list;
    ASSERT_GE(IntersectTrimmed(cone.get(), cyl.get(), list), 1) << s;
    double highest = -1e300;
    for (CSurfSurfInt* r = list.head; r && r->kind == 0; r = r->next) {
      test::ExpectOnBoth(*r, *cone, *cyl, 10 * g_DistEpsilon * s);
      highest = std::max({highest, r->curve->StartPoint().z, r->curve->EndPoint().z});
    }
    EXPECT_NEAR(highest, 1.5 * s, 1e-6 * s);
  }
}

// The plane of a vertical line side touches the cylinder of a vertical arc tangent to it along
// a ruling; a sloping line plane cuts the cylinder in one curve.
TEST(SlopeConePairs, PlaneAgainstCylinder) {
  for (double s : {1.0, 1000.0}) {
    SlopeArc arc = test::RoundedSquareCorner(s);
    Owned<CCylinder> cyl(test::SlopeCylinder(arc, 2 * s, true));
    Owned<CPlane> wall(test::SlopePlane(V2(2, 0) * s, V2(8, 0) * s, V2(0, -1), 0));
    SurfList touch;
    ASSERT_EQ(IntersectTrimmed(wall.get(), cyl.get(), touch), 1) << s;
    ASSERT_EQ(touch.head->kind, 0);
    ASSERT_EQ(touch.head->curve->Type(), kCurve3dLine);
    EXPECT_NEAR(touch.head->curve->Length(), 2 * s, 1e-9 * s);
    test::ExpectOnBoth(*touch.head, *wall, *cyl, g_DistEpsilon * s);

    Owned<CPlane> slope(test::SlopePlane(V2(0, 1) * s, V2(20, 1) * s, V2(0, -1), 0.5));
    SurfList cut;
    ASSERT_GE(IntersectTrimmed(slope.get(), cyl.get(), cut), 1) << s;
    ASSERT_EQ(cut.head->kind, 0);
    ExpectDecreasingCurveLengths(cut);
    test::ExpectOnBoth(*cut.head, *slope, *cyl, g_DistEpsilon * s);
  }
}

}  // namespace
}  // namespace ormo
