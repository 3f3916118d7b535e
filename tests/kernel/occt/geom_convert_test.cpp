/*
 * Checks the conversion of space curves and surfaces to Open CASCADE geometry and back. ToOcc
 * gives the OCCT object together with its parameter limits, a linear map from our parameters to
 * OCCT's and a fit tolerance that is zero for exact results; FromOcc rebuilds our object from the
 * OCCT object and limits alone. Two tables of cases drive the parameterized tests, which compare
 * points at mapped parameters and then after a round trip. Separate tests cover objects that start
 * in OCCT, unbounded lines and planes, the knots of a fitted helicoid, and curves in a surface's
 * (u, v) plane, which need the map of the converted surface.
 */
#include <gtest/gtest.h>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <functional>
#include <string>

#include "occt/curve2d_convert.h"
#include "occt/curve3d_convert.h"
#include "occt/surface_convert.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/torus.h"
#include "support/owned.h"

namespace ormo::occt {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;

// The inner hypot joins y and z and the outer one adds x, which gives the length in space without
// squaring large values directly.
double Dist(const V3& a, const gp_Pnt& b) {
  return std::hypot(a.x - b.X(), std::hypot(a.y - b.Y(), a.z - b.Z()));
}

// Builds a right-handed orthonormal frame away from the origin: x is turned by 0.3 radians in the
// XY plane, y is perpendicular to it and tilted by 0.6, and Z is their cross product. As its axes
// are not the world axes, a conversion that drops or exchanges one of them shows up in the points.
CCoord3<double> Tilted() {
  double c = std::cos(0.3), s = std::sin(0.3);
  V3 x(c, s, 0), y(-s * std::cos(0.6), c * std::cos(0.6), std::sin(0.6));
  return CCoord3<double>(V3(10, -5, 2), x, y, x ^ y);
}

// ---- Curves ----

struct CurveCase {
  const char* name;
  std::function<CCurve3d*()> make;
  int backType;      // type code after the round trip
  int backBaseType;  // the base curve's type when the result is a plane curve, else 0
  bool exact;
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it the struct,
// which has no stream operator, would be shown as raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class Curve3dConversion : public ::testing::TestWithParam<CurveCase> {};

// Reads our curve at 51 parameters and OCCT's at their mapped values. Exact rows must agree within
// 1e-9, fitted rows within the deviation that the conversion itself reports.
TEST_P(Curve3dConversion, OccPointAtTheMappedParameterIsOurs) {
  Owned<CCurve3d> c(GetParam().make());
  Curve3dToOcc conv = ToOcc(*c);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_EQ(conv.fitTolerance == 0, GetParam().exact);
  double tol = GetParam().exact ? 1e-9 : conv.fitTolerance + 1e-12;
  // The allowance is relative to the size of the parameter, and start must go with first, end with
  // last, so the direction of travel is checked too.
  EXPECT_NEAR(conv.first, conv.map.ToOcc(c->StartT()), 1e-12 * (1 + std::fabs(conv.first)));
  EXPECT_NEAR(conv.last, conv.map.ToOcc(c->EndT()), 1e-12 * (1 + std::fabs(conv.last)));
  for (int i = 0; i <= 50; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 50;
    EXPECT_LE(Dist(c->GetPoint(t), conv.curve->Value(conv.map.ToOcc(t))), tol) << t;
  }
}

// Checks the class that comes back, then the points. The map is not passed to FromOcc, so points
// are paired by their fraction of the two ranges.
TEST_P(Curve3dConversion, RoundTripKeepsTheTypeAndThePoints) {
  Owned<CCurve3d> c(GetParam().make());
  Curve3dToOcc conv = ToOcc(*c);
  ASSERT_FALSE(conv.IsNull());
  Owned<CCurve3d> back(FromOcc(conv.curve, conv.first, conv.last));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Type(), GetParam().backType);
  // A base type of 0 means that the result is not expected to be a plane curve, so there is no
  // base curve to look at.
  if (GetParam().backBaseType) {
    auto* pc = dynamic_cast<CPlaneCurve3d*>(back.get());
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->GetCurve2d()->Type(), GetParam().backBaseType);
  }
  double tol = GetParam().exact ? 1e-9 : conv.fitTolerance + 1e-12;
  for (int i = 0; i <= 50; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 50;
    double tb = back->StartT() + back->GetRange().Length() * i / 50;
    EXPECT_LE((c->GetPoint(t) - back->GetPoint(tb)).Length(), tol) << t;
  }
}

// The codes are 100 for a line, 101 for a NURBS curve and 102 for a plane curve. A plane curve
// over a line returns as a plain line and one over a NURBS curve as a space NURBS curve, while
// arcs and ellipses return as plane curves over type 2 or 4.
INSTANTIATE_TEST_SUITE_P(
    Classes, Curve3dConversion,
    ::testing::Values(
        CurveCase{"Line", [] { return new CLine3d(V3(1, 2, 3), V3(4, 6, 3)); }, 100, 0, true},
        CurveCase{"ArcCounterClockwise",
                  [] {
                    CArc2d arc(V2(1, -1), 2, 0.5, 4.0, 1);
                    CCoord3<double> f = Tilted();
                    return new CArc3d(f.origin, f.X, f.Y, &arc);
                  },
                  102, 2, true},
        CurveCase{"ArcClockwise",
                  [] {
                    // The clockwise sweep is 3 radians, from 1.0 down to -2.0, and the frame's
                    // axes are world Y and Z, so the curve lies in the plane x = 0 with the offset
                    // 5 along Z.
                    CArc2d arc(V2(0, 0), 3, 1.0, -2.0, -1);
                    return new CArc3d(V3(0, 0, 5), V3(0, 1, 0), V3(0, 0, 1), &arc);
                  },
                  102, 2, true},
        CurveCase{"PlaneCurveOverLine",
                  [] {
                    CLine2d line(V2(1, 1), V2(4, 5));
                    CCoord3<double> f = Tilted();
                    return new CPlaneCurve3d(f.origin, f.X, f.Y, &line);
                  },
                  100, 0, true},
        CurveCase{"PlaneCurveOverEllipse",
                  [] {
                    CEllipse2d e(V2(1, 0), V2(0.6, 0.8), 3, 1.5, 0.2, 3.0, 1);
                    CCoord3<double> f = Tilted();
                    return new CPlaneCurve3d(f.origin, f.X, f.Y, &e);
                  },
                  102, 4, true},
        CurveCase{"PlaneCurveOverNurbs",
                  [] {
                    CNurbsCurve2d n(2, {{0, 0, 1}, {1, 2, 0.7}, {3, 1, 1}}, {0, 0, 0, 2, 2, 2});
                    CCoord3<double> f = Tilted();
                    return new CPlaneCurve3d(f.origin, f.X, f.Y, &n);
                  },
                  101, 0, true},
        // On axes that are not unit and orthogonal a conic's image is an ellipse of its own
        // principal axes, still reached by a linear parameter map.
        CurveCase{"SkewPlaneCurveOverArc",
                  [] {
                    // The second axis leans by 0.5 along the first, so the circle of radius 2
                    // becomes an ellipse with semi-axes of about 2.56 and 1.56. Neither lies along
                    // an axis of the frame, which is why the principal axes have to be computed.
                    CArc2d arc(V2(1, 0), 2.0, 0.5, 0.5 + 1.5 * kPi, 1);
                    return new CPlaneCurve3d(V3(1, 2, 3), V3(1, 0, 0), V3(0.5, 1, 0), &arc);
                  },
                  102, 4, true},
        CurveCase{"SkewPlaneCurveOverTurnedClockwiseArc",
                  [] {
                    // These axes are perpendicular, but their lengths are 1.5 and about 1.04, and
                    // the unequal scaling alone makes the circle an ellipse. The arc is given by
                    // its parameter range: 4 units at radius 2 are 2 radians.
                    CArc2d arc(V2(1, 0), 2.0, CInterval<double>(1, 5), -1, 0.7);
                    return new CPlaneCurve3d(V3(1, 2, 3), V3(0, 0, 1.5), V3(1, 0.3, 0), &arc);
                  },
                  102, 4, true},
        CurveCase{"SkewPlaneCurveOverEllipse",
                  [] {
                    // The base is already an ellipse, turned against the frame and run clockwise;
                    // the skew axes then give it new principal axes, so neither its radii nor its
                    // direction can be carried over unchanged.
                    CEllipse2d e(V2(1, 0), V2(0.6, 0.8), 3, 1.5, 0.2, 4.0, -1);
                    return new CPlaneCurve3d(V3(0, 0, 0), V3(2, 0, 0), V3(1, 1, 1), &e);
                  },
                  102, 4, true},
        CurveCase{"SkewPlaneCurveOverSpiral",
                  [] {
                    // A spiral has no exact counterpart among the results here, so its image is
                    // fitted and comes back as a NURBS curve.
                    CSpiralLine2d sp(CCoord3<double>(), 2.0, CInterval<double>(0, 8), 1, 0.2);
                    return new CPlaneCurve3d(V3(0, 0, 0), V3(1, 0, 0), V3(0.5, 1, 0), &sp);
                  },
                  101, 0, false},
        CurveCase{"Ellipse",
                  [] {
                    // The second semi-axis, 2.5, is the longer one, whereas OCCT wants the major
                    // radius first, and the range crosses zero.
                    return new CEllipse3d(V3(1, 2, 3), V3(0, 0, 1), V3(1, 0, 0), 1.0, 2.5,
                                          CInterval<double>(-1, 4), -1);
                  },
                  102, 4, true},
        CurveCase{"RationalNurbs",
                  [] {
                    // Five control points of degree 3 take 9 knots. The single inner knot at 0.4
                    // and the weight of 2 make the curve uneven, so lost weights or respaced knots
                    // would move the points.
                    return new CNurbsCurve3d(
                        3, {{0, 0, 0, 1}, {1, 2, 1, 2}, {3, 2, 2, 1}, {4, 0, 3, 1}, {5, 1, 1, 1}},
                        {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
                  },
                  101, 0, true},
        CurveCase{
            "Spiral",
            [] { return new CSpiralLine(Tilted(), 2.0, CInterval<double>(0, 8), 1, 0.3, 0.1); },
            101, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from OCCT's own conics. Both have to return as plane curves, with an arc or an ellipse as
// the base.
TEST(Curve3dConversion, OccCircleAndEllipseComeBackAsPlaneCurves) {
  gp_Ax2 ax(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  Handle(Geom_Circle) circle = new Geom_Circle(ax, 2.0);
  Owned<CCurve3d> c(FromOcc(circle, 0.5, 2.0));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->Type(), 102);
  EXPECT_EQ(static_cast<CPlaneCurve3d*>(c.get())->GetCurve2d()->Type(), 2);
  // Radius 2 times the angle from 0.5 to 2.0 gives a length of 3.
  EXPECT_NEAR(c->Length(), 2.0 * 1.5, 1e-12);
  EXPECT_LE(Dist(c->StartPoint(), circle->Value(0.5)), 1e-12);
  Handle(Geom_Ellipse) ellipse = new Geom_Ellipse(ax, 3.0, 1.0);
  Owned<CCurve3d> e(FromOcc(ellipse, 0.0, kPi));
  ASSERT_EQ(e->Type(), 102);
  EXPECT_EQ(static_cast<CPlaneCurve3d*>(e.get())->GetCurve2d()->Type(), 4);
  // Half a turn from (4, 2, 3) on the major axis ends at (-2, 2, 3).
  EXPECT_LE(Dist(e->EndPoint(), ellipse->Value(kPi)), 1e-12);
}

TEST(Curve3dConversion, UnboundedLineSurvivesAndClamps) {
  // The limits of 1e100 mean unbounded. They have to stay finite on the way out and return as
  // exactly the same numbers.
  CLine3d line(V3(1, 1, 1), V3(1, 1, 0), CInterval<double>(-1e100, 1e100));
  Curve3dToOcc conv = ToOcc(line);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_TRUE(std::isfinite(conv.first) && std::isfinite(conv.last));
  Owned<CCurve3d> back(FromOcc(conv.curve, conv.first, conv.last));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetRange(), CInterval<double>(-1e100, 1e100));
  EXPECT_TRUE(std::isfinite(back->Length()));
  double a, b;
  // The box grown by 1 spans -1 to 11. From (1, 1, 1) the line enters where x and y have dropped
  // by 2 and leaves where they have risen by 10. Its direction (1, 1, 0) has length sqrt(2), so
  // the limits are distances along the line, -2 * sqrt(2) and 10 * sqrt(2), not multiples of the
  // direction.
  ASSERT_TRUE(ClampLineRange(conv, CBox3<double>(V3(0, 0, 0), V3(10, 10, 10)), 1.0, a, b));
  EXPECT_NEAR(a, -std::sqrt(2.0) * 2, 1e-12);  // where the line enters the enlarged box
  EXPECT_NEAR(b, std::sqrt(2.0) * 10, 1e-12);
  // The line keeps z = 1, below this box, so the clamp has to reject it from the z extent,
  // although z does not change along the line.
  EXPECT_FALSE(ClampLineRange(conv, CBox3<double>(V3(0, 0, 5), V3(1, 1, 6)), 0.0, a, b));
  // Two equal points give no direction, so the result is null.
  CLine3d zero(V3(1, 1, 1), V3(1, 1, 1));
  EXPECT_TRUE(ToOcc(zero).IsNull());
}

// ---- Surfaces ----

struct SurfaceCase {
  const char* name;
  std::function<CSurface*()> make;
  int backType;
  bool exact;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class SurfaceConversion : public ::testing::TestWithParam<SurfaceCase> {};

// Turns fractions from 0 to 1 into parameters, so the same grid can be laid over any bounded
// surface whatever its ranges; 0 and 1 give the borders.
V2 At(const CSurface& s, double fu, double fv) {
  return {s.StartU() + fu * (s.EndU() - s.StartU()), s.StartV() + fv * (s.EndV() - s.StartV())};
}

// Lays a 7 by 7 grid over the surface. Points are compared everywhere, borders included, and
// normals at the 25 inner grid points.
TEST_P(SurfaceConversion, OccPointAndNormalAtTheMappedParametersAreOurs) {
  Owned<CSurface> s(GetParam().make());
  SurfaceToOcc conv = ToOcc(*s);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_EQ(conv.fitTolerance == 0, GetParam().exact);
  double tol = GetParam().exact ? 1e-9 : conv.fitTolerance + 1e-9;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) {
      V2 p = At(*s, i / 6.0, j / 6.0);
      double u, v;
      conv.map.ToOcc(p.x, p.y, u, v);
      EXPECT_LE(Dist(s->GetPoint(p.x, p.y), conv.surface->Value(u, v)), tol) << i << " " << j;
      if (i == 0 || i == 6 || j == 0 || j == 6) continue;
      // First derivatives are enough for a normal; 1e-9 is the size below which OCCT treats them
      // as vanishing.
      GeomLProp_SLProps props(conv.surface, u, v, 1, 1e-9);
      ASSERT_TRUE(props.IsNormalDefined());
      gp_Dir n = props.Normal();
      V3 ours = s->GetNormal(p.x, p.y);
      // For unit vectors a product above 0.999 means an angle under about 2.6 degrees. The sign
      // counts: a surface with the right points but the opposite side facing out gives a negative
      // value and fails.
      EXPECT_GT(ours.x * n.X() + ours.y * n.Y() + ours.z * n.Z(), 0.999) << i << " " << j;
    }
}

// Requires the same set of points, not the same parameters. FromOcc may choose another
// parameterization, so our point is looked up on the returned surface and the distance to it is
// measured.
TEST_P(SurfaceConversion, RoundTripKeepsThePointSet) {
  Owned<CSurface> s(GetParam().make());
  SurfaceToOcc conv = ToOcc(*s);
  ASSERT_FALSE(conv.IsNull());
  Owned<CSurface> back(FromOcc(conv.surface, conv.u0, conv.u1, conv.v0, conv.v1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Type(), GetParam().backType);
  double tol = GetParam().exact ? 1e-8 : conv.fitTolerance + 1e-8;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      V2 p = At(*s, i / 4.0, j / 4.0);
      V3 x = s->GetPoint(p.x, p.y);
      double u, v;
      // The search has to succeed as well as be close, so a returned surface that lost part of the
      // original range can be caught here.
      ASSERT_TRUE(back->GetNearestUV(x, u, v, 1e-9));
      EXPECT_LE((back->GetPoint(u, v) - x).Length(), tol) << i << " " << j;
    }
}

CCoord3<double> Identity(const V3& o) {
  return CCoord3<double>(o, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

// The codes are 200 for a plane, 201 for a cylinder, 203 for a bevel, 204 for a torus and 206 for
// a NURBS surface. The returned class follows the geometry rather than the original class: a
// cylinder over a line returns as a plane, and surfaces that had to be fitted return as 206.
INSTANTIATE_TEST_SUITE_P(
    Classes, SurfaceConversion,
    ::testing::Values(
        SurfaceCase{"Plane",
                    [] {
                      CCoord3<double> f = Tilted();
                      return new CPlane(f.origin, f.X, f.Y, CInterval<double>(-2, 3),
                                        CInterval<double>(0, 4));
                    },
                    200, true},
        SurfaceCase{"SkewPlane",
                    [] {
                      // The axes have lengths 2 and sqrt(3) and are not perpendicular, whereas an
                      // OCCT plane measures along unit, perpendicular axes. The parameter map
                      // therefore has to carry both the scaling and the slant.
                      return new CPlane(V3(0, 0, 1), V3(2, 0, 0), V3(1, 1, 1),
                                        CInterval<double>(0, 1), CInterval<double>(0, 1));
                    },
                    200, true},
        SurfaceCase{"CylinderCounterClockwise",
                    [] {
                      // The arc's centre is (1, 2) in the frame, so the axis of the OCCT cylinder
                      // must pass through that point and not through the frame's origin.
                      CArc2d arc(V2(1, 2), 3, 0.5, 4.0, 1);
                      CCoord3<double> f = Tilted();
                      return new CCylinder(f.X, f.Y, f.Z, f.origin, CInterval<double>(-1, 2), &arc);
                    },
                    201, true},
        SurfaceCase{"CylinderClockwise",
                    [] {
                      // Along a clockwise arc the angle falls as our u grows. Points and normals
                      // must both still agree, so correcting the direction by turning the surface
                      // inside out would fail.
                      CArc2d arc(V2(0, 0), 2, 1.0, -2.0, -1);
                      return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                           CInterval<double>(0, 3), &arc);
                    },
                    201, true},
        SurfaceCase{"CylinderLeftHandedFrame",
                    [] {
                      // Z points against X ^ Y, so the frame is left-handed; a conversion that
                      // assumed a right-handed one would extrude to the wrong side or flip the
                      // normal.
                      CArc2d arc(V2(0, 0), 2, 0.0, 2.0, 1);
                      return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, -1), V3(0, 0, 0),
                                           CInterval<double>(0, 3), &arc);
                    },
                    201, true},
        SurfaceCase{"CylinderOverNurbs",
                    [] {
                      // The profile has no circular form, yet the surface is expected back as a
                      // cylinder class over its profile, without any fitting.
                      CNurbsCurve2d n(2, {{0, 0, 1}, {1, 2, 1}, {3, 1, 1}}, {0, 0, 0, 1, 1, 1});
                      return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                           CInterval<double>(0, 3), &n);
                    },
                    201, true},
        SurfaceCase{"CylinderOverLine",
                    [] {
                      // Extruding a straight segment of length 5 gives a flat piece, so the
                      // expected type is a plane.
                      CLine2d l(V2(0, 0), V2(3, 4));
                      return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                           CInterval<double>(0, 3), &l);
                    },
                    200, true},
        SurfaceCase{"ConeApexAbove",
                    [] {
                      // The circle is complete, from 0 to 2 * pi, so the first and last columns of
                      // the sample grid meet at the seam.
                      CArc2d circle(V2(0, 0), 3, 0.0, 2 * kPi, 1);
                      return new CBevel(Tilted(), 5.0, CInterval<double>(0, 4), &circle);
                    },
                    203, true},
        SurfaceCase{"ConeApexBelowClockwise",
                    [] {
                      CArc2d circle(V2(0, 0), 3, 1.0, -1.5, -1);
                      return new CBevel(Identity(V3(0, 0, 0)), -5.0, CInterval<double>(0, 4),
                                        &circle);
                    },
                    203, true},
        SurfaceCase{"BevelByAngleOverArc",
                    [] {
                      // With a constant slope angle the surface is a cone around the arc's own
                      // centre, so the offset (1, 1) does not prevent an exact conversion.
                      CArc2d arc(V2(1, 1), 3, 0.0, kPi, 1);
                      return new CBevel(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{0.4},
                                        CInterval<double>(0, 2), &arc);
                    },
                    203, true},
        SurfaceCase{"ConeOverOffCentreArc",
                    [] {
                      // Here an apex value is given instead of an angle while the arc's centre is
                      // off the frame's axis. The cone is slanted, not a surface of revolution,
                      // and has to be fitted.
                      CArc2d arc(V2(1, 0), 2, 0.0, kPi, 1);
                      return new CBevel(Identity(V3(0, 0, 0)), 4.0, CInterval<double>(0, 2), &arc);
                    },
                    206, false},
        SurfaceCase{"BevelByAngleOverLine",
                    [] {
                      // Over a line the bevel is still exact but returns as a NURBS surface,
                      // unlike the cylinder over a line, which returns as a plane.
                      CLine2d l(V2(0, 0), V2(4, 1));
                      return new CBevel(Identity(V3(0, 0, 0)), CBevel::SlopeAngle{0.3},
                                        CInterval<double>(0, 2), &l);
                    },
                    206, true},
        SurfaceCase{"FilletTorus",
                    [] {
                      // The meridian is a quarter circle of radius 3 that starts at (0, 0). The
                      // range of u below is written as radius times angle: from 10 * pi / 2 to 10
                      // * 1.5 * pi, half a turn around the axis.
                      CArc2d meridian(V2(3, 0), 3, kPi, 1.5 * kPi, 1);
                      CTorus::TorusStru s{V3(-20, 0, 3),
                                          V3(1, 0, 0),
                                          V3(0, 1, 0),
                                          V3(0, 0, 1),
                                          10,
                                          1,
                                          CInterval<double>(10 * kPi / 2, 10 * 1.5 * kPi)};
                      return new CTorus(s, &meridian);
                    },
                    204, true},
        // On skew axes a torus is no surface of revolution: it is fitted.
        SurfaceCase{"TorusOnSkewAxes",
                    [] {
                      CArc2d meridian(V2(1, 0), 1, kPi, 1.5 * kPi, 1);
                      CTorus::TorusStru s;
                      s.Y = V3(0.5, 1, 0);
                      s.Z = V3(0.2, 0, 1);
                      s.radius = 5;
                      s.rangeU = CInterval<double>(0, 10);
                      return new CTorus(s, &meridian);
                    },
                    206, false},
        SurfaceCase{"Helicoid",
                    [] {
                      // The line is the profile across the surface, and v runs along the spiral.
                      // The result is fitted, so the points are held to the reported deviation.
                      CLine2d across(V2(0, 0), V2(1, 0));
                      return new CHelicoid(Identity(V3(0, 0, 0)), 2.0, CInterval<double>(0, 6), 1,
                                           0.4, 0.05, &across);
                    },
                    206, false},
        // A stair tread's soffit: 1.2 m across and four radians (more than half a turn) long.
        SurfaceCase{"HelicoidOverMoreThanHalfATurn",
                    [] {
                      // At radius 800 the 3200 units of v make 3200 / 800 = 4 radians.
                      CLine2d across(V2(0, 0), V2(1200, 0));
                      return new CHelicoid(Identity(V3(0, 0, -150)), 800.0,
                                           CInterval<double>(0, 3200), 1, 175.0 / 3200, 0.0,
                                           &across);
                    },
                    206, false},
        // The sloped top of a curved wall 1.5 km long (its v runs along the arc): no part of a
        // bounded v range is cut off.
        SurfaceCase{"HelicoidLongerThanAKilometre",
                    [] {
                      // The range is long but the turn is modest: 1.5e6 / 955000 is about 1.57
                      // radians, roughly a quarter turn. What matters is that sampling reaches v =
                      // 1.5e6 and still finds the points after the round trip.
                      CLine2d across(V2(0, 0), V2(240, 0));
                      return new CHelicoid(Identity(V3(0, 0, 0)), 955000.0,
                                           CInterval<double>(0, 1.5e6), 1, 500.0 / 1.5e6, 0.0,
                                           &across);
                    },
                    206, false},
        SurfaceCase{"RuledLines",
                    [] {
                      // The two lines do not lie in one plane, so the surface is twisted. Joining
                      // two segments linearly is a polynomial of degree 1 in both directions,
                      // which a B-spline holds exactly.
                      CLine3d a(V3(0, 0, 0), V3(4, 0, 0)), b(V3(0, 1, 3), V3(5, 2, 2));
                      return new CRuledSurface(&a, &b);
                    },
                    206, true},
        SurfaceCase{"RuledArcs",
                    [] {
                      // Both rails share this half circle, but the second frame is tilted. A
                      // rational B-spline can hold a circle, though not at a parameter linear in
                      // arc length, so a linear map cannot make this exact.
                      CArc2d arc(V2(0, 0), 2, 0.0, kPi, 1);
                      CArc3d a(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &arc);
                      CArc3d b(V3(1, 0, 3), V3(1, 0, 0), V3(0, 0.6, 0.8), &arc);
                      return new CRuledSurface(&a, &b);
                    },
                    206, false},
        SurfaceCase{"Nurbs",
                    [] {
                      // Degree 2 by 1 with 3 by 2 control points. The weight sqrt(0.5) on the
                      // middle row makes the surface rational, so the weights have to survive both
                      // directions.
                      auto* s = new CNurbsSurface(2, 1, 3, 2);
                      for (int j = 0; j < 2; ++j) {
                        s->SetCtrlPt(0, j, {2, 0, 3.0 * j, 1});
                        s->SetCtrlPt(1, j, {2, 2, 3.0 * j, std::sqrt(0.5)});
                        s->SetCtrlPt(2, j, {0, 2, 3.0 * j, 1});
                      }
                      return s;
                    },
                    206, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceConversion, FittedHelicoidRefinesOnlyAlongItsSpiral) {
  // Straight across (the profile is a line), curved along: the fit keeps its first spans
  // across and divides the spiral alone.
  CLine2d across(V2(0, 0), V2(1200, 0));
  CHelicoid tread(Identity(V3(0, 0, 0)), 800.0, CInterval<double>(0, 3200), -1, 175.0 / 3200, 0.0,
                  &across);
  SurfaceToOcc conv = ToOcc(tread);
  ASSERT_FALSE(conv.IsNull());
  Handle(Geom_BSplineSurface) fit = Handle(Geom_BSplineSurface)::DownCast(conv.surface);
  ASSERT_FALSE(fit.IsNull());
  // OCCT counts distinct knots here, so 5 knots are 4 spans, the number the fit starts with.
  EXPECT_EQ(fit->NbUKnots(), 4 + 1);
  // More than 20 knots show that the spans along the spiral were divided, well beyond the first 4.
  EXPECT_GT(fit->NbVKnots(), 4 * (4 + 1));
  // The 13 by 41 grid is denser along the spiral, where the surface bends, and checks that sparing
  // knots across does not break the reported tolerance.
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 40; ++j) {
      double u = 1200.0 * i / 12, v = 3200.0 * j / 40, ou, ov;
      conv.map.ToOcc(u, v, ou, ov);
      EXPECT_LE(Dist(tread.GetPoint(u, v), fit->Value(ou, ov)), conv.fitTolerance + 1e-9);
    }
}

// Converts OCCT's elementary surfaces directly. No parameter map comes with FromOcc, so sample
// points are found again by a nearest-point search.
TEST(SurfaceConversion, OccAnalyticSurfacesComeBackAsOurs) {
  gp_Ax3 ax(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
  struct Case {
    Handle(Geom_Surface) s;
    double u0, u1, v0, v1;
    int type;
  };
  // The second cone has reference radius 0, so its apex is at v = 0 and the range starts at 1. Its
  // half-angle of -0.4 makes the radius v * sin(-0.4), about -0.39 at v = 1, so points lie across
  // the axis from the direction of u. The sphere is expected as a NURBS surface, and its v range
  // stops short of the poles at plus and minus pi / 2.
  Case cases[] = {{new Geom_Plane(ax), -1, 2, 0, 3, 200},
                  {new Geom_CylindricalSurface(ax, 2), 0, 2, -1, 1, 201},
                  {new Geom_ConicalSurface(ax, 0.3, 2), 0, 3, 0, 2, 203},
                  {new Geom_ConicalSurface(ax, -0.4, 0), 0, 3, 1, 2, 203},
                  {new Geom_ToroidalSurface(ax, 5, 1), 0, 2, 0, 3, 204},
                  {new Geom_SphericalSurface(ax, 2), 0, 2, -1, 1, 206}};
  for (const Case& c : cases) {
    Owned<CSurface> ours(FromOcc(c.s, c.u0, c.u1, c.v0, c.v1));
    ASSERT_NE(ours, nullptr) << c.type;
    EXPECT_EQ(ours->Type(), c.type);
    for (double fu : {0.0, 0.3, 1.0})
      for (double fv : {0.0, 0.5, 1.0}) {
        gp_Pnt p = c.s->Value(c.u0 + fu * (c.u1 - c.u0), c.v0 + fv * (c.v1 - c.v0));
        double u, v;
        ASSERT_TRUE(ours->GetNearestUV(V3(p.X(), p.Y(), p.Z()), u, v, 1e-9));
        EXPECT_LE(Dist(ours->GetPoint(u, v), p), 1e-7) << c.type;
      }
  }
}

// Follows a curve in our (u, v) plane through the whole chain: evaluated on our surface it must
// give the same space points as its image evaluated on the OCCT surface.
TEST(SurfaceConversion, PcurvesCarryBetweenOurParametersAndOccts) {
  CArc2d arc(V2(1, 2), 3, 0.5, 4.0, -1);
  CCoord3<double> f = Tilted();
  Owned<CSurface> surfaces[] = {
      Owned<CSurface>(new CCylinder(f.X, f.Y, f.Z, f.origin, CInterval<double>(-1, 2), &arc)),
      Owned<CSurface>(new CPlane(V3(0, 0, 1), V3(2, 0, 0), V3(1, 1, 1), CInterval<double>(0, 1),
                                 CInterval<double>(0, 1))),
      Owned<CSurface>(new CBevel(Tilted(), 5.0, CInterval<double>(0, 4), &arc))};
  for (const auto& s : surfaces) {
    // The surface has to be converted first, because its map is what carries the curves into
    // OCCT's parameters below.
    SurfaceToOcc sconv = ToOcc(*s);
    ASSERT_FALSE(sconv.IsNull());
    Owned<CCurve2d> pcs[] = {Owned<CCurve2d>(new CLine2d(V2(0.1, 0.2), V2(0.7, 0.9))),
                             Owned<CCurve2d>(new CArc2d(V2(0.5, 0.5), 0.3, 0.0, 2.0, 1))};
    for (const auto& pc : pcs) {
      Curve2dToOcc conv = MapPCurveToOcc(*pc, sconv.map);
      ASSERT_FALSE(conv.IsNull());
      for (int i = 0; i <= 10; ++i) {
        double t = pc->StartT() + pc->GetRange().Length() * i / 10;
        // The curve's own map turns our t into OCCT's parameter; the point found there is already
        // in OCCT's (u, v) and needs no further mapping.
        gp_Pnt2d uv = conv.curve->Value(conv.map.ToOcc(t));
        // The cone over an arc off its axis is a fitted B-spline.
        EXPECT_LE(Dist(s->GetPoint(pc->GetPoint(t)), sconv.surface->Value(uv.X(), uv.Y())),
                  1e-9 + sconv.fitTolerance)
            << s->Type() << " " << pc->Type() << " " << t;
      }
      CurveParamMap back;
      Owned<CCurve2d> ours(MapPCurveFromOcc(conv.curve, conv.first, conv.last, sconv.map, &back));
      ASSERT_NE(ours, nullptr);
      // Start is compared with start and end with end, so a curve that came back reversed would
      // fail.
      EXPECT_LE((ours->StartPoint() - pc->StartPoint()).Length(), 1e-9);
      EXPECT_LE((ours->EndPoint() - pc->EndPoint()).Length(), 1e-9);
    }
  }
}

// Works like the unbounded line, but in two parameters: limits of 1e100 must come back unchanged,
// and a box supplies usable ones.
TEST(SurfaceConversion, UnboundedPlaneClampsToABox) {
  CPlane plane;  // z = 0, unbounded
  SurfaceToOcc conv = ToOcc(plane);
  ASSERT_FALSE(conv.IsNull());
  EXPECT_LE(conv.u0, -1e100);
  Owned<CSurface> back(FromOcc(conv.surface, conv.u0, conv.u1, conv.v0, conv.v1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetRangeU(), CInterval<double>(-1e100, 1e100));
  double u0, u1, v0, v1;
  // The plane's parameters are x and y. The box covers x from 1 to 3 and y from 2 to 5; enlarged
  // by 0.5 it gives 0.5 to 3.5 and 1.5 to 5.5.
  ASSERT_TRUE(ClampSurfaceRange(conv, plane, CBox3<double>(V3(1, 2, -1), V3(3, 5, 1)), 0.5, u0, u1,
                                v0, v1));
  EXPECT_NEAR(u0, 0.5, 1e-12);
  EXPECT_NEAR(u1, 3.5, 1e-12);
  EXPECT_NEAR(v0, 1.5, 1e-12);
  EXPECT_NEAR(v1, 5.5, 1e-12);
  CPlane flat;
  // Two zero axes span no plane and define no normal, so the conversion returns a null result.
  flat.Create(V3(0, 0, 0), V3(0, 0, 0));
  EXPECT_TRUE(ToOcc(flat).IsNull());
}

}  // namespace
}  // namespace ormo::occt
