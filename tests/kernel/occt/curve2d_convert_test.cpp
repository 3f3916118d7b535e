/*
 * Checks that plane curves keep their shape when converted to Open CASCADE geometry and back.
 * ToOcc yields a curve, its first and last parameters, a linear parameter map and a fit tolerance
 * that is zero when the conversion is exact. The parameterized tests run a table of curves through
 * that result: one evaluates the OCCT curve at mapped parameters, the other hands curve and limits
 * to FromOcc and compares points. The remaining tests cover curves that start in OCCT, unbounded
 * lines, degenerate input, and curves in a surface's (u, v) plane, which also pass through a
 * SurfaceParamMap.
 */
#include "occt/curve2d_convert.h"

#include <gtest/gtest.h>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_Parabola.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <gp_Ax22d.hxx>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/spiral2d.h"
#include "support/owned.h"

namespace ormo::occt {
namespace {

using CurvePtr = test::Owned<CCurve2d>;

double Dist(const CVec2<double>& a, const gp_Pnt2d& b) {
  return std::hypot(a.x - b.X(), a.y - b.Y());
}

// One row of the table. The factory returns a new curve, which the test wraps in CurvePtr at once,
// so each run works on a fresh object.
struct ConvertCase {
  const char* name;
  std::function<CCurve2d*()> make;
  int backType;  // type code after the round trip
  // True demands a fitTolerance of exactly zero and points within 1e-9; false demands a non-zero
  // one, which then becomes the bound for the points.
  bool exact;
};

class Curve2dConversion : public ::testing::TestWithParam<ConvertCase> {};

// Compares the two curves at 51 evenly spaced parameters, both ends included, so a map that is
// right at the ends but not linear in between is caught.
TEST_P(Curve2dConversion, OccPointAtTheMappedParameterIsOurs) {
  CurvePtr c(GetParam().make());
  Curve2dToOcc conv = ToOcc(*c);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_EQ(conv.fitTolerance == 0, GetParam().exact);
  double tol = GetParam().exact ? 1e-9 : conv.fitTolerance + 1e-12;
  // The first OCCT parameter has to belong to our start and the last to our end, so a clockwise
  // curve may not come out with its ends exchanged.
  EXPECT_NEAR(conv.first, conv.map.ToOcc(c->StartT()), 1e-12);
  EXPECT_NEAR(conv.last, conv.map.ToOcc(c->EndT()), 1e-12);
  for (int i = 0; i <= 50; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 50;
    EXPECT_LE(Dist(c->GetPoint(t), conv.curve->Value(conv.map.ToOcc(t))), tol) << t;
    // The allowance grows with the parameter because rounding does: at t = 99 it is 1e-10.
    EXPECT_NEAR(conv.map.FromOcc(conv.map.ToOcc(t)), t, 1e-12 * (1 + std::fabs(t)));
  }
}

// FromOcc receives the curve and its limits but not the map, so whatever it restores has to come
// from the OCCT geometry itself.
TEST_P(Curve2dConversion, RoundTripKeepsTypeAndPoints) {
  CurvePtr c(GetParam().make());
  Curve2dToOcc conv = ToOcc(*c);
  ASSERT_FALSE(conv.IsNull());
  CurvePtr back(FromOcc(conv.curve, conv.first, conv.last));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Type(), GetParam().backType);
  double tol = GetParam().exact ? 1e-9 : conv.fitTolerance + 1e-12;
  // Points are paired by their fraction of the range rather than by parameter, since the returned
  // curve may start at another value.
  for (int i = 0; i <= 50; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 50;
    double tb = back->StartT() + back->GetRange().Length() * i / 50;
    EXPECT_LE((c->GetPoint(t) - back->GetPoint(tb)).Length(), tol) << t;
  }
  // Ellipses are left out because one whose second axis is the longer gets a quarter-turn shift on
  // the way out, and FromOcc has no map from which to undo it.
  if (GetParam().exact && c->Type() != kCurve2dEllipse) {
    EXPECT_NEAR(back->StartT(), c->StartT(), 1e-9);  // the same parameters
    EXPECT_NEAR(back->EndT(), c->EndT(), 1e-9);
  }
}

// In the type codes 1 is a line, 2 an arc, 3 a NURBS curve and 4 an ellipse. The spiral is the one
// inexact row: it is fitted, so it returns as type 3.
INSTANTIATE_TEST_SUITE_P(
    Classes, Curve2dConversion,
    ::testing::Values(
        ConvertCase{"Line",
                    [] {
                      return new CLine2d({1, 2}, {1, 1}, CInterval<double>(-3, 8));
                    },
                    1, true},
        ConvertCase{"Arc",
                    [] {
                      return new CArc2d({1, 2}, 5.0, 0.5, 2.0);
                    },
                    2, true},
        ConvertCase{"ArcClockwise",
                    [] {
                      // The angle falls from 2.0 to -0.5 with clock sign -1, a sweep of 2.5
                      // radians. Our parameter is arc length, so at radius 5 the range is 12.5
                      // long.
                      return new CArc2d({1, 2}, 5.0, 2.0, -0.5, -1);
                    },
                    2, true},
        ConvertCase{"ArcRotated",
                    [] {
                      auto* a = new CArc2d({1, 2}, 5.0, 0.5, 2.0);
                      a->Rotate({0, 0}, 0.9);
                      return a;
                    },
                    2, true},
        ConvertCase{"Ellipse",
                    [] {
                      return new CEllipse2d({0, 1}, {1, 1}, 8.0, 3.0, 0.2, 5.0, 1);
                    },
                    4, true},
        ConvertCase{"EllipseMinorFirstClockwise",
                    [] {
                      // Combines two difficulties: the longer semi-axis is the second one, and the
                      // curve runs clockwise.
                      return new CEllipse2d({0, 1}, {1, 1}, 3.0, 8.0, 2.0, -1.0, -1);
                    },
                    4, true},
        ConvertCase{"Nurbs",
                    [] {
                      // Five control points of degree 3 need 5 + 3 + 1 = 9 knots. The unequal
                      // weights and the inner knot at 15 of 40 show whether weights and knot
                      // spacing survive.
                      return new CNurbsCurve2d(
                          3, {{0, 0, 1}, {10, 20, 2}, {30, 20, 0.5}, {40, -10, 1}, {60, 0, 1}},
                          {0, 0, 0, 0, 15, 40, 40, 40, 40});
                    },
                    3, true},
        ConvertCase{"Spiral",
                    [] { return new CSpiralLine2d(CCoord3<double>(), 10.0, 20.0, 2 * kPi, 1); }, 3,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// OCCT requires the major radius first, so here its X axis must be our second axis. Our parameter
// is the angle times the first semi-axis, 2, which gives u = t / 2 - pi / 2. At t = 0 that is u =
// -pi / 2, the point (2, 0) on our first axis.
TEST(Curve2dConversion, EllipseWithTheMinorAxisFirstCarriesAQuarterTurn) {
  CEllipse2d e({0, 0}, {1, 0}, 2.0, 5.0, 0.0, kPi, 1);
  Curve2dToOcc conv = ToOcc(e);
  ASSERT_FALSE(conv.IsNull());
  auto occ = Handle(Geom2d_Ellipse)::DownCast(conv.curve);
  ASSERT_FALSE(occ.IsNull());
  EXPECT_EQ(occ->MajorRadius(), 5);
  EXPECT_NEAR(conv.map.shift, -kPi / 2, 1e-15);
  EXPECT_NEAR(conv.map.scale, 0.5, 1e-15);
}

TEST(Curve2dConversion, OccCircleAndEllipseComeBackAsArcAndEllipse) {
  // An indirect (clockwise) circle whose X direction is not +X.
  gp_Ax22d ax(gp_Pnt2d(3, 4), gp_Dir2d(0, 1), gp_Dir2d(1, 0));
  Handle(Geom2d_Circle) circle = new Geom2d_Circle(ax, 2);
  CurvePtr arc(FromOcc(circle, 0.5, 2.5));
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->Type(), 2);
  EXPECT_EQ(static_cast<CArc2d*>(arc.get())->ClockSign(), -1);
  // Our arc parameter is radius times angle: 2 * 0.5 = 1 and 2 * 2.5 = 5. The samples below use
  // the same factor.
  EXPECT_EQ(arc->GetRange(), CInterval<double>(1, 5));
  for (double u : {0.5, 1.0, 2.5}) EXPECT_LE(Dist(arc->GetPoint(2 * u), circle->Value(u)), 1e-12);
  Handle(Geom2d_Ellipse) ell =
      new Geom2d_Ellipse(gp_Ax22d(gp_Pnt2d(0, 0), gp_Dir2d(1, 1), true), 6, 2);
  CurvePtr e(FromOcc(ell, 0, 2 * kPi));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Type(), 4);
  EXPECT_TRUE(e->IsClosed());
  // For an ellipse the factor is the first semi-axis, here 6, so the OCCT angle u is found at 6 *
  // u.
  for (double u : {0.0, 1.0, 4.0}) EXPECT_LE(Dist(e->GetPoint(6 * u), ell->Value(u)), 1e-12);
}

// Plus and minus 1e100 stand for no limit. They must remain finite numbers, since an infinity
// multiplied by a zero direction component gives NaN.
TEST(Curve2dConversion, UnboundedLineSurvivesWithoutInfinities) {
  CLine2d l({1, 1}, {0, 1}, CInterval<double>(-1e100, 1e100));
  Curve2dToOcc conv = ToOcc(l);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_TRUE(std::isfinite(conv.first));
  EXPECT_TRUE(std::isfinite(conv.last));
  EXPECT_LE(conv.first, -1e50);
  CurvePtr back(FromOcc(conv.curve, conv.first, conv.last));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetRange(), CInterval<double>(-1e100, 1e100));
  EXPECT_TRUE(std::isfinite(back->Length()));
  CBox2<double> box = back->Box();
  EXPECT_TRUE(std::isfinite(box.min.y) && std::isfinite(box.max.y));
  double a = 0, b = 0;
  CBox2<double> work({-10, -10}, {10, 10});
  // Enlarged by 1, the box spans y from -11 to 11. The line starts at y = 1 and runs along +y, so
  // it is inside from -12 to 10.
  ASSERT_TRUE(ClampLineRange(conv, work, 1, a, b));
  EXPECT_NEAR(a, -12, 1e-12);
  EXPECT_NEAR(b, 10, 1e-12);
  // The line stays at x = 1 and never reaches x = 50, so there is no range to return.
  CBox2<double> away({50, 0}, {60, 1});
  EXPECT_FALSE(ClampLineRange(conv, away, 0, a, b));
}

TEST(Curve2dConversion, TrimmedOffsetAndOtherCurves) {
  Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0));
  Handle(Geom2d_TrimmedCurve) trimmed = new Geom2d_TrimmedCurve(line, 2, 5);
  // The trimmed curve is looked through to its basis line, and the limits 2 and 5 become our
  // range.
  CurvePtr l(FromOcc(trimmed, 2, 5));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Type(), 1);
  EXPECT_EQ(l->GetRange(), CInterval<double>(2, 5));
  Handle(Geom2d_Parabola) parabola =
      new Geom2d_Parabola(gp_Ax22d(gp_Pnt2d(0, 0), gp_Dir2d(1, 0), true), 1.5);
  CurvePtr p(FromOcc(parabola, -2, 3));
  ASSERT_NE(p, nullptr);
  // A parabola comes back as a NURBS curve that keeps OCCT's parameter, so both sides are read at
  // the same u below.
  EXPECT_EQ(p->Type(), 3);
  for (double u : {-2.0, 0.0, 1.3, 3.0}) EXPECT_LE(Dist(p->GetPoint(u), parabola->Value(u)), 1e-6);
  Handle(Geom2d_Circle) circle =
      new Geom2d_Circle(gp_Ax22d(gp_Pnt2d(0, 0), gp_Dir2d(1, 0), true), 4);
  // Geometrically this is an arc of a concentric circle, yet the expected result is a NURBS curve,
  // again at OCCT's own parameter.
  Handle(Geom2d_OffsetCurve) offset =
      new Geom2d_OffsetCurve(new Geom2d_TrimmedCurve(circle, 0, 3), 1.0);
  CurvePtr o(FromOcc(offset, 0, 3));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Type(), 3);
  for (double u : {0.0, 1.5, 3.0}) EXPECT_LE(Dist(o->GetPoint(u), offset->Value(u)), 1e-6);
  // A null handle and a range of zero length both give a null pointer instead of a curve.
  EXPECT_EQ(FromOcc(Handle(Geom2d_Curve)(), 0, 1), nullptr);
  EXPECT_EQ(FromOcc(line, 1, 1), nullptr);
}

TEST(PCurveConversion, CarriedThroughTheSurfaceMapBothWays) {
  SurfaceParamMap m;  // u/r on a cylinder of radius 4, v shifted
  m.a11 = 0.25;
  m.c2 = -1;
  CArc2d arc({3, 2}, 1.5, 0.2, 2.0);  // an arc in our (u, v): an ellipse in OCCT's
  // Scaling u by 0.25 turns the radius 1.5 into semi-axes of 0.375 along u and 1.5 along v, hence
  // the ellipse.
  Curve2dToOcc conv = MapPCurveToOcc(arc, m);
  ASSERT_FALSE(conv.IsNull());
  ASSERT_FALSE(Handle(Geom2d_Ellipse)::DownCast(conv.curve).IsNull());
  for (int i = 0; i <= 20; ++i) {
    double t = arc.StartT() + arc.GetRange().Length() * i / 20;
    CVec2<double> p = arc.GetPoint(t);
    double uo, vo;
    m.ToOcc(p.x, p.y, uo, vo);
    EXPECT_LE(Dist({uo, vo}, conv.curve->Value(conv.map.ToOcc(t))), 1e-12) << t;
  }
  CurveParamMap back;
  // The extra output relates OCCT's parameter to that of the new curve; FromOcc on it below gives
  // the parameter at which to read our point.
  CurvePtr ours(MapPCurveFromOcc(conv.curve, conv.first, conv.last, m, &back));
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->Type(), 2);  // the inverse image is the arc again
  for (int i = 0; i <= 20; ++i) {
    double u = conv.first + (conv.last - conv.first) * i / 20;
    gp_Pnt2d q = conv.curve->Value(u);
    CVec2<double> p = ours->GetPoint(back.FromOcc(u));
    double uo, vo;
    m.ToOcc(p.x, p.y, uo, vo);
    EXPECT_LE(Dist({uo, vo}, q), 1e-12) << u;
  }
  SurfaceParamMap singular;
  // With a22 zero the map flattens v and has no inverse, so the conversion is refused with a null
  // result.
  singular.a22 = 0;
  EXPECT_TRUE(MapPCurveToOcc(arc, singular).IsNull());
}

// A spiral under a map that is not a similarity has only a fitted image: its deviation is
// stored, and OCCT's point at the mapped parameter lies within it.
TEST(PCurveConversion, FittedImageCarriesItsDeviation) {
  // Here u gains half of v and v is stretched by 1.2, so neither angles nor length ratios are
  // kept.
  SurfaceParamMap m;  // skew
  m.a12 = 0.5;
  m.a22 = 1.2;
  m.c1 = 0.3;
  CSpiralLine2d spiral(CCoord3<double>(), 2.0, CInterval<double>(0, 8), 1, 0.2);
  Curve2dToOcc conv = MapPCurveToOcc(spiral, m);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_GT(conv.fitTolerance, 0);
  EXPECT_LE(conv.fitTolerance, 1e-7);
  for (int i = 0; i <= 50; ++i) {
    double t = spiral.StartT() + spiral.GetRange().Length() * i / 50;
    CVec2<double> p = spiral.GetPoint(t);
    double uo, vo;
    m.ToOcc(p.x, p.y, uo, vo);
    EXPECT_LE(Dist({uo, vo}, conv.curve->Value(conv.map.ToOcc(t))), conv.fitTolerance + 1e-12) << t;
  }
}

// A line between equal points, an arc of radius zero and an empty NURBS curve each give a null
// result. For the arc, the map's scale of 1 / radius would not even exist.
TEST(Curve2dConversion, DegenerateCurvesHaveNoConversion) {
  EXPECT_TRUE(ToOcc(CLine2d({1, 1}, {1, 1})).IsNull());
  EXPECT_TRUE(ToOcc(CArc2d({0, 0}, 0.0, 0.0, 1.0)).IsNull());
  EXPECT_TRUE(ToOcc(CNurbsCurve2d()).IsNull());
}

}  // namespace
}  // namespace ormo::occt
