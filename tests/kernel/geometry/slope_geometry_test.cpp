// Curve and surface operations on the surfaces of a slope stood on an outline with arcs: the
// cone record, images and preimages on the cone, straightness, splitting, projection onto the
// base plane and the plane makers and queries, at unit and millimetre scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/slope_surfaces.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Owned;
using test::SlopeArc;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

const double kRt = std::sqrt(0.5);

SlopeArc CornerArc(double s) { return test::RoundedSquareCorner(s); }

// The corner's cone with apex height h (scaled), up to the apex or to 2 (scaled), and two u
// values inside its range.
class SlopeConeGeometry : public ::testing::TestWithParam<std::tuple<double, double, bool>> {
 protected:
  void SetUp() override {
    const auto& [h, s, flip] = GetParam();
    top = h > 0 ? std::min(h, 2.0) * s : 2 * s;
    cone.reset(test::SlopeCone(CornerArc(s), h * s, top, flip));
    CInterval<double> ru = cone->GetRangeU();
    u0 = ru.low + 0.3 * ru.Length();
    u1 = ru.low + 0.6 * ru.Length();
  }
  Owned<CBevel> cone;
  double top = 0, u0 = 0, u1 = 0;
};

// The cone record gives back the apex height the cone was made with, whatever its sign, after a
// flip and in a clone.
TEST_P(SlopeConeGeometry, RecordKeepsTheApexHeight) {
  const auto& [h, s, flip] = GetParam();
  CBevel::BevelStru st = cone->GetBevelStru();
  EXPECT_EQ(st.height, h * s);
  EXPECT_EQ(cone->GetHeight(), h * s);
  EXPECT_EQ(st.rangeV.low, 0);
  EXPECT_EQ(st.rangeV.high, top);
  Owned<CBevel> copy(cone->Clone());
  EXPECT_EQ(copy->GetBevelStru().height, h * s);
  // The frame's origin is the arc's centre at the base.
  EXPECT_VEC_NEAR(st.frame.origin, V3(8, 2, 0) * s, 1e-12 * s);
}

// Images on the cone keep their type where the image is exact: a line of constant v is the
// section circle's arc, a line of constant u a ruling; a slanted line gives a fitted NURBS curve
// on the surface. Their preimages come back as lines.
TEST_P(SlopeConeGeometry, ImagesAndPreimagesOnTheCone) {
  const auto& [h, s, flip] = GetParam();
  double v = 0.5 * top;
  CLine2d level(V2(u0, v), V2(u1, v));
  Owned<CCurve3d> arc(CImageCurve3d::CreateImageCurve(&level, cone.get(), false));
  ASSERT_TRUE(arc);
  ASSERT_EQ(arc->Type(), kCurve3dPlaneCurve);
  const CCurve2d* base = static_cast<CPlaneCurve3d*>(arc.get())->GetCurve2d();
  ASSERT_EQ(base->Type(), kCurve2dArc);
  EXPECT_NEAR(static_cast<const CArc2d*>(base)->Radius(), 2 * s * (1 - v / (h * s)), 1e-9 * s);
  EXPECT_VEC_NEAR(arc->StartPoint(), cone->GetPoint(u0, v), 1e-9 * s);
  EXPECT_VEC_NEAR(arc->EndPoint(), cone->GetPoint(u1, v), 1e-9 * s);

  CLine2d ruling(V2(u0, 0), V2(u0, top));
  Owned<CCurve3d> line(CImageCurve3d::CreateImageCurve(&ruling, cone.get(), false));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Type(), kCurve3dLine);
  EXPECT_EQ(line->CalcCone(false).angle, 0);
  EXPECT_VEC_NEAR(line->EndPoint(), cone->GetPoint(u0, top), 1e-9 * s);

  // Short of the apex of a cone that ends there, where every u meets.
  CLine2d slant(V2(u0, 0), V2(u1, 0.8 * top));
  Owned<CCurve3d> fit(CImageCurve3d::CreateImageCurve(&slant, cone.get(), false));
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->Type(), kCurve3dNurbs);
  for (int k = 0; k <= 10; ++k) {
    double t = slant.StartT() + k * 0.1 * (slant.EndT() - slant.StartT());
    V3 p = cone->GetPoint(slant.GetPoint(t));
    CCurve3dMindist d(fit.get(), false);
    ASSERT_TRUE(d.SetQueryPoint(p));
    EXPECT_LE(d.GetDistance(), g_DistEpsilon * s);
  }
  for (const CCurve3d* c : {arc.get(), line.get(), fit.get()}) {
    Owned<CCurve2d> back(CPreimageCurve2d::CreatePreimageCurve(cone.get(), c, g_DistEpsilon * s));
    ASSERT_TRUE(back) << c->Type();
    EXPECT_VEC_NEAR(back->StartPoint(), V2(u0, c == arc.get() ? v : 0), 1e-6 * s);
    // A straight parameter curve is straight by its tangent cone, whatever its type.
    EXPECT_LT(back->CalcCone(false).angle, 1e-4) << c->Type();
  }
}

// Splitting keeps the side asked for: true keeps [start, t], false [t, end]; points keep their
// parameters. On the section arc, a ruling and a fitted curve of the cone.
TEST_P(SlopeConeGeometry, SubdivideKeepsTheSideAskedFor) {
  const auto& [h, s, flip] = GetParam();
  CLine2d level(V2(u0, 0.5 * top), V2(u1, 0.5 * top));
  CLine2d ruling(V2(u0, 0), V2(u0, top));
  CLine2d slant(V2(u0, 0), V2(u1, 0.8 * top));
  for (const CLine2d* p : {&level, &ruling, &slant}) {
    Owned<CCurve3d> c(CImageCurve3d::CreateImageCurve(p, cone.get(), false));
    ASSERT_TRUE(c);
    double t0 = c->StartT(), t1 = c->EndT(), t = t0 + 0.4 * (t1 - t0);
    V3 at = c->GetPoint(t), start = c->StartPoint(), end = c->EndPoint();
    Owned<CCurve3d> first(c->Clone()), second(c->Clone());
    first->Subdivide(t, true);
    second->Subdivide(t, false);
    EXPECT_EQ(first->StartT(), t0);
    EXPECT_NEAR(first->EndT(), t, 1e-12 * s);
    EXPECT_NEAR(second->StartT(), t, 1e-12 * s);
    EXPECT_EQ(second->EndT(), t1);
    EXPECT_VEC_NEAR(first->StartPoint(), start, 1e-9 * s);
    EXPECT_VEC_NEAR(first->EndPoint(), at, 1e-9 * s);
    EXPECT_VEC_NEAR(second->StartPoint(), at, 1e-9 * s);
    EXPECT_VEC_NEAR(second->EndPoint(), end, 1e-9 * s);
    // Outside the range nothing changes.
    Owned<CCurve3d> same(c->Clone());
    same->Subdivide(t1 + (t1 - t0), true);
    EXPECT_EQ(same->EndT(), t1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cones, SlopeConeGeometry,
                         ::testing::Combine(::testing::Values(-4.0, 4.0, 1.5),
                                            ::testing::Values(1.0, 1000.0), ::testing::Bool()));

// A nearly straight space curve is straight by its tangent cone (half-angle below the builder's
// thresholds); a bent one is not.
TEST(SlopeGeometry, TangentConeMeasuresStraightness) {
  for (double s : {1.0, 1000.0}) {
    CLine3d line(V3(1, 2, 0) * s, V3(2, 1, 2) * s);
    Owned<CNurbsCurve3d> straight(line.NurbsCurve());
    ASSERT_TRUE(straight);
    EXPECT_LT(straight->CalcCone(false).angle, 1e-4);
    std::vector<NurbsCtrlPt3d> pts = {{0, 0, 0, 1}, {s, 0, 0.01 * s, 1}, {2 * s, 0, 0, 1}};
    CNurbsCurve3d bent(2, pts, {0, 0, 0, 1, 1, 1});
    EXPECT_GT(bent.CalcCone(false).angle, 1e-3);
    EXPECT_LT(bent.CalcCone(false).angle, 0.05);
    // A plane curve over an ellipse: its base curve reports type 4.
    CEllipse2d ellipse(V2(0, 0), V2(1, 0), 2 * s, s, 0.0, 0.5 * kPi, 1);
    CPlaneCurve3d onPlane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), &ellipse);
    EXPECT_EQ(onPlane.GetCurve2d()->Type(), kCurve2dEllipse);
    EXPECT_GT(onPlane.CalcCone(false).angle, 0.5);
  }
}

// A branch projected onto the base plane is judged against the loop's polygon: crossing its
// boundary (0), inside, outside.
TEST(SlopeGeometry, ProjectionOntoTheBaseAgainstTheLoop) {
  for (double s : {1.0, 1000.0}) {
    const V2 pts[] = {V2(0, 0) * s, V2(10, 0) * s, V2(10, 10) * s, V2(0, 10) * s};
    CPolygon square(pts, 4);
    CPositionJudge judge;
    struct Case {
      V3 a, b, c;
      EnCurvePolygonPosition expected;
    };
    const Case cases[] = {
        {V3(5, 5, 0), V3(12, 6, 1), V3(14, 5, 2), kCurveCrossing},
        {V3(4, 4, 0), V3(5, 6, 1), V3(6, 5, 2), kCurveInside},
        {V3(12, 4, 0), V3(13, 6, 1), V3(14, 5, 2), kCurveOutside},
        // Branches start on the outline at the base: leaving it outwards or inwards touches the
        // boundary and does not cross it; leaving outwards and coming back in crosses it.
        {V3(5, 0, 0), V3(5.5, -1, 1), V3(6, -2, 2), kCurveOutsideTouching},
        {V3(5, 0, 0), V3(5.5, 1, 1), V3(6, 2, 2), kCurveInsideTouching},
        {V3(10, 0, 0), V3(11, -1, 1), V3(12, -1, 2), kCurveOutsideTouching},
        {V3(5, 0, 0), V3(7, -3, 1), V3(9, 2, 2), kCurveCrossing},
    };
    for (const Case& c : cases) {
      std::vector<NurbsCtrlPt3d> cp = {{c.a.x * s, c.a.y * s, c.a.z * s, 1},
                                       {c.b.x * s, c.b.y * s, c.b.z * s, 1},
                                       {c.c.x * s, c.c.y * s, c.c.z * s, 1}};
      CNurbsCurve3d branch(2, cp, {0, 0, 0, 1, 1, 1});
      Owned<CCurve2d> plan(branch.ProjectToPlane(nullptr));
      ASSERT_TRUE(plan);
      for (double t : {0.0, 0.3, 0.7, 1.0}) {
        V3 p = branch.GetPoint(t);
        CCurve2dMindist d(plan.get(), false);
        d.SetQueryPoint(V2(p.x, p.y));
        EXPECT_LE(d.GetDistance(), 1e-9 * s);
      }
      EXPECT_EQ(judge.GetCurvePolygonPosition(plan.get(), &square), c.expected)
          << c.a.x << " " << c.a.y << " " << s;
    }
  }
}

// The same with the rounded square's loop (lines and arcs): branches from the middle of a corner
// arc, along its radius outwards and inwards.
TEST(SlopeGeometry, ProjectionAgainstARoundedLoop) {
  for (double s : {1.0, 1000.0}) {
    CPolygon rounded;
    auto* loop = new CLoopEx();
    const V2 centres[] = {V2(8, 2), V2(8, 8), V2(2, 8), V2(2, 2)};
    for (int k = 0; k < 4; ++k) {
      double a0 = -0.5 * kPi + k * 0.5 * kPi;
      V2 c = centres[k] * s;
      V2 from = c + V2(std::cos(a0), std::sin(a0)) * 2 * s;
      V2 prevEnd = centres[(k + 3) % 4] * s + V2(std::cos(a0), std::sin(a0)) * 2 * s;
      loop->AddCurve(new CLine2d(prevEnd, from), -1, true, false);
      loop->AddCurve(new CArc2d(c, 2 * s, a0, a0 + 0.5 * kPi, 1), -1, true, false);
    }
    rounded.AddLoop(loop, true);
    ASSERT_TRUE(rounded.IsStrictlyValid());
    V2 mid = (V2(8, 2) + V2(kRt, -kRt) * 2) * s, out = V2(kRt, -kRt);
    CPositionJudge judge;
    for (double sign : {1.0, -1.0}) {
      V2 p1 = mid + out * (sign * s), p2 = mid + out * (sign * 2 * s) + V2(kRt, kRt) * 0.3 * s;
      std::vector<NurbsCtrlPt3d> cp = {
          {mid.x, mid.y, 0, 1}, {p1.x, p1.y, s, 1}, {p2.x, p2.y, 2 * s, 1}};
      CNurbsCurve3d branch(2, cp, {0, 0, 0, 1, 1, 1});
      Owned<CCurve2d> plan(branch.ProjectToPlane(nullptr));
      ASSERT_TRUE(plan);
      EXPECT_EQ(judge.GetCurvePolygonPosition(plan.get(), &rounded),
                sign > 0 ? kCurveOutsideTouching : kCurveInsideTouching)
          << s;
    }
  }
}

// The supply plane's makers and queries: a zero normal makes no plane (false, degenerate, and
// nothing meets it); otherwise the coefficients, the projection and the point agree.
TEST(SlopeGeometry, PlaneFromPointAndNormal) {
  CPlane unmade;
  EXPECT_FALSE(unmade.Create(V3(1, 2, 3), V3(0, 0, 0)));
  EXPECT_TRUE(unmade.IsDegenerate());
  Owned<CBevel> cone(test::SlopeCone(CornerArc(1), -4, 2, false));
  CSurfSurfIntersector ss;
  CSurfSurfInt* none = nullptr;
  EXPECT_EQ(ss.Intersect(&unmade, cone.get(), &none), 0);
  EXPECT_EQ(none, nullptr);
  CLine3d up(V3(8, 0, 0), V3(8, 0, 5));
  CCurvSurfIntersector cs;
  CCurvSurfInt* miss = nullptr;
  EXPECT_EQ(cs.Intersect(&up, &unmade, &miss), 0);
  EXPECT_EQ(miss, nullptr);
  double a, b, c, d;
  unmade.GetCoef(a, b, c, d);
  EXPECT_EQ(a * a + b * b + c * c + d * d, 0);

  for (double s : {1.0, 1000.0}) {
    V3 n(0.6, -0.8, -0.03);
    CPlane plane;
    ASSERT_TRUE(plane.Create(V3(10, 2, 0) * s, n));
    plane.GetCoef(a, b, c, d);
    EXPECT_NEAR(std::sqrt(a * a + b * b + c * c), 1, 1e-12);
    EXPECT_VEC_NEAR(V3(a, b, c), n / n.Length(), 1e-12);
    V3 hi(11 * s, 5 * s, 2 * s);
    double value = a * hi.x + b * hi.y + c * hi.z + d;
    V3 foot = plane.GetPoint(plane.GetProjectivePoint(hi));
    EXPECT_NEAR((foot - hi).Length(), std::fabs(value), 1e-9 * s);
    EXPECT_NEAR(a * foot.x + b * foot.y + c * foot.z + d, 0, 1e-9 * s);
    V2 uv = plane.GetNearestUV(hi, g_DistEpsilon);
    EXPECT_VEC_NEAR(plane.GetPoint(uv), foot, 1e-9 * s);
  }
}

// An unbounded copy of a bounded plane keeps its parameters; a curve meets it far outside the
// original box.
TEST(SlopeGeometry, PlaneExtendedWithoutBound) {
  for (double s : {1.0, 1000.0}) {
    CPlane bounded(V3(0, 1, 0) * s, V3(1, 0, 0), V3(0, 0, 1), {0, 2 * s}, {0, 2 * s});
    Owned<CSurface> wide(bounded.ExtendSurface(CSurface::kExtendAll, 1e100));
    ASSERT_TRUE(wide);
    EXPECT_LE(wide->GetRangeU().low, -1e99);
    EXPECT_GE(wide->GetRangeV().high, 1e99);
    EXPECT_VEC_NEAR(wide->GetPoint(0.5 * s, 0.5 * s), bounded.GetPoint(0.5 * s, 0.5 * s),
                    1e-12 * s);
    EXPECT_TRUE(std::isfinite(wide->Box().Diagonal()));
    CLine3d far(V3(50, -5, 30) * s, V3(50, 5, 30) * s);
    CCurvSurfIntersector cs;
    CCurvSurfInt* hit = nullptr;
    EXPECT_EQ(cs.Intersect(&far, wide.get(), &hit), 1);
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(hit->u, 50 * s, 1e-9 * s);
    EXPECT_NEAR(hit->v, 30 * s, 1e-9 * s);
    CCurvSurfIntersector::ClearCurvSurfInt(hit);
    EXPECT_EQ(cs.Intersect(&far, &bounded, &hit), 0);
  }
}

// The nearest point on an arc source curve and its first derivative there.
TEST(SlopeGeometry, NearestParameterOnTheSourceArc) {
  for (double s : {1.0, 1000.0}) {
    CArc2d arc(V2(8, 2) * s, 2 * s, -0.5 * kPi, 0.0, 1);  // from (8, 0) to (10, 2)
    CCurve2dMindist d(&arc, true);
    ASSERT_TRUE(d.SetQueryPoint((V2(8, 2) + V2(kRt, -kRt) * 3) * s));
    double t = d.GetParam();
    EXPECT_VEC_NEAR(d.GetPoint(), (V2(8, 2) + V2(kRt, -kRt) * 2) * s, 1e-9 * s);
    EXPECT_NEAR(t - arc.StartT(), arc.EndT() - t, 1e-9 * s);
    V2 der = arc.GetFirstDer(t);
    EXPECT_NEAR(der.Length(), 1, 1e-12);
    EXPECT_VEC_NEAR(der, V2(kRt, kRt), 1e-12);
  }
}

// A curve of a cone that ends at its apex runs into the one point where every u meets: its
// parameter curve is continuous, ends at the limit of u along the curve and lies on the cone.
TEST(SlopeGeometry, PreimageOfACurveIntoTheApex) {
  for (double s : {1.0, 1000.0}) {
    for (bool flip : {false, true}) {
      Owned<CBevel> cone(test::SlopeCone(CornerArc(s), 1.5 * s, 1.5 * s, flip));
      CInterval<double> ru = cone->GetRangeU();
      double u0 = ru.low + 0.3 * ru.Length(), u1 = ru.low + 0.6 * ru.Length();
      for (bool intoApex : {true, false}) {
        CLine2d slant(V2(u0, 0), V2(u1, 1.5 * s));
        if (!intoApex) slant.Reverse();
        Owned<CCurve3d> c(CImageCurve3d::CreateImageCurve(&slant, cone.get(), false));
        ASSERT_TRUE(c);
        Owned<CCurve2d> back(
            CPreimageCurve2d::CreatePreimageCurve(cone.get(), c.get(), g_DistEpsilon * s));
        ASSERT_TRUE(back) << s << flip << intoApex;
        V2 low = intoApex ? back->StartPoint() : back->EndPoint();
        V2 high = intoApex ? back->EndPoint() : back->StartPoint();
        EXPECT_VEC_NEAR(low, V2(u0, 0), 1e-6 * s);
        EXPECT_NEAR(high.y, 1.5 * s, 1e-6 * s);
        EXPECT_NEAR(high.x, u1, 1e-3 * s);
        for (int k = 0; k <= 16; ++k) {
          double t = back->StartT() + k / 16.0 * (back->EndT() - back->StartT());
          V3 p = cone->GetPoint(back->GetPoint(t));
          CCurve3dMindist d(c.get(), false);
          d.SetQueryPoint(p);
          EXPECT_LE(d.GetDistance(), g_DistEpsilon * s);
        }
      }
    }
  }
}

}  // namespace
}  // namespace ormo
