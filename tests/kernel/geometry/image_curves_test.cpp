/*
 * Checks the space curve that a planar (u, v) curve traces on a surface, and the way back from a
 * curve on a surface to its (u, v) curve. Two tables pair surface makers with curve makers; the
 * parameterised tests build both, call the creator and check the result's numeric type, its ends
 * and sampled points against the surface. The image table also runs with the curve reversed.
 * Single tests cover refusals, an unbounded line and round trips, one of them of a long uneven
 * spline.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/torus.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;
// kR is the directrix radius of the cylinder and the cone, kH the v at which the cone comes to a
// point: its radius at v is kR * (1 - v / kH), so 2 at v = 2.
constexpr double kR = 3.0, kH = 6.0;

// u is the arc length along the circle, from 0 to 6π, and its seam lies at angle 0, in the +X
// direction from the axis through (1, 2).
Owned<CSurface> Cylinder() {
  CArc2d circle(V2(0, 0), kR, 0.0, 2 * kPi, 1);
  return Owned<CSurface>(new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 2, 0),
                                       CInterval<double>(0, 10), &circle));
}

// v ends at 4, short of the apex at 6, so the radius stays at 1 or more and the surface does not
// shrink to a point. The frame's origin is at z = 1, so a height z belongs to v = z - 1.
Owned<CSurface> Cone() {
  CArc2d circle(V2(0, 0), kR, 0.0, 2 * kPi, 1);
  return Owned<CSurface>(
      new CBevel(CCoord3<double>(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)), kH,
                 CInterval<double>(0, 4), &circle));
}

// A cylinder over a cubic NURBS and a cone over an ellipse, directrices without arc length.
Owned<CSurface> NurbsCylinder() {
  CNurbsCurve2d d(3, {{0, 0, 1}, {4, 3, 1}, {8, -2, 1}, {12, 1, 1}, {15, 4, 1}},
                  {0, 0, 0, 0, 0.5, 2, 2, 2, 2});
  return Owned<CSurface>(new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 2, 0),
                                       CInterval<double>(0, 10), &d));
}

Owned<CSurface> EllipticCone() {
  CEllipse2d d(V2(0, 0), V2(0.6, 0.8), 4.0, 2.5, 0.0, 2 * kPi, 1);
  return Owned<CSurface>(
      new CBevel(CCoord3<double>(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)), kH,
                 CInterval<double>(0, 4), &d));
}

Owned<CSurface> TiltedPlane() {
  // The two directions are perpendicular unit vectors, so the plane keeps lengths and an arc of
  // radius 2 in (u, v) stays one of radius 2 in space.
  double c = std::cos(0.4), s = std::sin(0.4);
  return Owned<CSurface>(new CPlane(V3(1, 1, 1), V3(c, s, 0), V3(0, 0, 1),
                                    CInterval<double>(-10, 10), CInterval<double>(-10, 10)));
}

// One row of the image table, filled by position. The last two fields may be left out, but
// keepsParameter can be set only after baseType, which is why the last row passes 0 for it.
struct ImageCase {
  const char* name;
  std::function<Owned<CSurface>()> surface;
  std::function<CCurve2d*()> curve;
  int type;                     // expected type of the image
  double baseRadius;            // radius of the base arc of a plane-curve image; 0 when not one
  int baseType = 0;             // type of a plane-curve image's base curve; 0: not checked
  bool keepsParameter = false;  // the image's point at t is S(c(t))
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ImageTest : public ::testing::TestWithParam<ImageCase> {};

// The image is checked as a point set first. Only the fitted and the marked rows are also compared
// parameter by parameter, since an exact image may run at a speed of its own.
TEST_P(ImageTest, IsTypePreservingAndLiesOnTheSurface) {
  const ImageCase& c = GetParam();
  Owned<CSurface> s = c.surface();
  Owned<CCurve2d> pc(c.curve());
  // false lets the creator fall back on a fitted curve; with true a curve that needs a fit gives
  // null, as ExactRefusesAFitAndNullInput shows.
  Owned<CCurve3d> image(CImageCurve3d::CreateImageCurve(pc.get(), s.get(), false));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Type(), c.type);
  if (c.baseRadius > 0) {
    auto* plane = dynamic_cast<CPlaneCurve3d*>(image.get());
    ASSERT_NE(plane, nullptr);
    ASSERT_EQ(plane->GetCurve2d()->Type(), 2);
    EXPECT_NEAR(static_cast<CArc2d*>(plane->GetCurve2d())->Radius(), c.baseRadius, 1e-12);
  }
  // Same point set, same direction, same ends.
  EXPECT_VEC_NEAR(image->StartPoint(), s->GetPoint(pc->StartPoint()), 1e-9);
  EXPECT_VEC_NEAR(image->EndPoint(), s->GetPoint(pc->EndPoint()), 1e-9);
  for (int i = 0; i <= 100; ++i) {
    double t = image->StartT() + (image->EndT() - image->StartT()) * i / 100;
    V3 p = image->GetPoint(t);
    double u, v;
    ASSERT_TRUE(s->GetNearestUV(p, u, v, 1e-9));
    EXPECT_LE((s->GetPoint(u, v) - p).Length(), g_DistEpsilon) << i;
  }
  if (c.baseType) {
    auto* plane = dynamic_cast<CPlaneCurve3d*>(image.get());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetCurve2d()->Type(), c.baseType);
  }
  // The fitted image, and the exact ones that can, keep the parameter of the parameter curve.
  if (c.type == 101 || c.keepsParameter) {
    EXPECT_EQ(image->GetRange(), pc->GetRange());
    for (int i = 0; i <= 100; ++i) {
      double t = pc->StartT() + (pc->EndT() - pc->StartT()) * i / 100;
      EXPECT_LE((image->GetPoint(t) - s->GetPoint(pc->GetPoint(t))).Length(), g_DistEpsilon);
    }
  }
}

// The type is 100 for a straight image, 102 for a plane curve and 101 for a fit. A line of
// constant v maps to a copy of the directrix, scaled on a cone: at v = 1.5 the radius is 3 * (1 -
// 1.5 / 6) = 2.25. The diagonal climbs while it turns and so lies in no plane. The first NURBS row
// covers u from 0.25 - 0.1 = 0.15 to 0.25 + 1.5 = 1.75, inside the directrix range [0, 2], and the
// backward one runs from 1.3 down to 0.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTest,
    ::testing::Values(
        ImageCase{"LineOnPlane", TiltedPlane, [] { return new CLine2d(V2(0, 0), V2(3, 4)); }, 100,
                  0},
        ImageCase{"ArcOnPlane", TiltedPlane, [] { return new CArc2d(V2(1, 0), 2.0, 0.0, 2.0, 1); },
                  102, 2.0},
        ImageCase{"ConstantVOnCylinder", Cylinder,
                  [] { return new CLine2d(V2(1, 5), V2(1, 0), CInterval<double>(0, 4)); }, 102, kR},
        ImageCase{"BackwardConstantVOnCylinder", Cylinder,
                  [] { return new CLine2d(V2(7, 2), V2(-1, 0), CInterval<double>(-1, 3)); }, 102,
                  kR},
        ImageCase{"ConstantVOnCone", Cone,
                  [] { return new CLine2d(V2(2, 1.5), V2(1, 0), CInterval<double>(0, 5)); }, 102,
                  kR*(1 - 1.5 / kH)},
        ImageCase{"RulingOnCylinder", Cylinder, [] { return new CLine2d(V2(2, 1), V2(2, 8)); }, 100,
                  0},
        ImageCase{"RulingOnCone", Cone, [] { return new CLine2d(V2(4, 3), V2(4, 0)); }, 100, 0},
        ImageCase{"DiagonalOnCylinder", Cylinder,
                  [] { return new CLine2d(V2(0, 0), V2(3 * kR, 6)); }, 101, 0},
        ImageCase{"ArcOnCone", Cone, [] { return new CArc2d(V2(4, 2), 1.0, 0.0, kPi, 1); }, 101, 0},
        ImageCase{"ConstantVOnNurbsCylinder", NurbsCylinder,
                  [] { return new CLine2d(V2(0.25, 3), V2(1, 0), CInterval<double>(-0.1, 1.5)); },
                  102, 0, 3, true},
        ImageCase{"BackwardConstantVOnNurbsCylinder", NurbsCylinder,
                  [] { return new CLine2d(V2(1.5, 7), V2(-1, 0), CInterval<double>(0.2, 1.2)); },
                  102, 0, 3, true},
        ImageCase{"ConstantVOnEllipticCone", EllipticCone,
                  [] { return new CLine2d(V2(1, 2), V2(1, 0), CInterval<double>(0, 9)); }, 102, 0,
                  4},
        ImageCase{"ConstantVOnCylinderKeepsTheParameter", Cylinder,
                  [] { return new CLine2d(V2(1, 5), V2(1, 0), CInterval<double>(0, 4)); }, 102, kR,
                  2, true},
        ImageCase{"LineOnPlaneKeepsTheParameter", TiltedPlane,
                  [] { return new CLine2d(V2(1, -2), V2(0.6, 0.8), CInterval<double>(-3, 2)); },
                  100, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// gtest runs this on the same table, though the table is instantiated before it. Reversing the
// parameter curve before taking the image must give the same curve as reversing the image.
TEST_P(ImageTest, ImageOfTheReversedCurveIsTheReversedImage) {
  const ImageCase& c = GetParam();
  Owned<CSurface> s = c.surface();
  Owned<CCurve2d> pc(c.curve());
  Owned<CCurve2d> back(pc->Clone());
  back->Reverse();
  Owned<CCurve3d> image(CImageCurve3d::CreateImageCurve(pc.get(), s.get(), false));
  Owned<CCurve3d> reversed(CImageCurve3d::CreateImageCurve(back.get(), s.get(), false));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(reversed->Type(), image->Type());
  EXPECT_VEC_NEAR(reversed->StartPoint(), image->EndPoint(), 1e-9);
  EXPECT_VEC_NEAR(reversed->EndPoint(), image->StartPoint(), 1e-9);
  if (!c.keepsParameter && c.type != 101) return;
  // Where the image keeps the parameter, the reversed image runs over [-b, -a].
  EXPECT_NEAR(reversed->StartT(), -image->EndT(), 1e-12 * (1 + std::fabs(image->EndT())));
  EXPECT_NEAR(reversed->EndT(), -image->StartT(), 1e-12 * (1 + std::fabs(image->StartT())));
  for (int i = 0; i <= 20; ++i) {
    double t = image->StartT() + (image->EndT() - image->StartT()) * i / 20;
    // Reversal negates the parameter: an image over [0, 4] comes back over [-4, 0], so t is
    // matched with -t.
    EXPECT_LE((reversed->GetPoint(-t) - image->GetPoint(t)).Length(), g_DistEpsilon) << t;
  }
}

TEST(ImageCurve, ExactRefusesAFitAndNullInput) {
  Owned<CSurface> s = Cylinder();
  CLine2d diagonal(V2(0, 0), V2(3, 3));
  // On the cylinder the diagonal is a helix and has no exact form here, so asking for an exact
  // image gives null instead of a fit.
  EXPECT_EQ(CImageCurve3d::CreateImageCurve(&diagonal, s.get(), true), nullptr);
  EXPECT_EQ(CImageCurve3d::CreateImageCurve(nullptr, s.get(), false), nullptr);
  EXPECT_EQ(CImageCurve3d::CreateImageCurve(&diagonal, nullptr, false), nullptr);
}

struct PreimageCase {
  const char* name;
  std::function<Owned<CSurface>()> surface;
  std::function<CCurve3d*()> curve;
  int type;  // expected type of the parameter curve
};

void PrintTo(const PreimageCase& c, std::ostream* os) { *os << c.name; }

class PreimageTest : public ::testing::TestWithParam<PreimageCase> {};

TEST_P(PreimageTest, IsTypePreservingAndMapsBackOntoTheCurve) {
  const PreimageCase& c = GetParam();
  Owned<CSurface> s = c.surface();
  Owned<CCurve3d> curve(c.curve());
  Owned<CCurve2d> pc(CPreimageCurve2d::CreatePreimageCurve(s.get(), curve.get(), g_DistEpsilon));
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->Type(), c.type);
  EXPECT_VEC_NEAR(s->GetPoint(pc->StartPoint()), curve->StartPoint(), g_DistEpsilon);
  EXPECT_VEC_NEAR(s->GetPoint(pc->EndPoint()), curve->EndPoint(), g_DistEpsilon);
  for (int i = 0; i <= 50; ++i) {
    V3 p = s->GetPoint(pc->GetPoint(pc->StartT() + (pc->EndT() - pc->StartT()) * i / 50));
    EXPECT_LE((curve->GetPoint(curve->GetNearestT(p, 0)) - p).Length(), g_DistEpsilon) << i;
  }
  // The parameter curve is continuous in (u, v), also across a seam.
  double step = 0;
  // The longest of 200 steps bounds the jumps. On the cylinder the limit is a tenth of √(18.85² +
  // 10²), about 2.1, while a jump across the seam would be about 18.85.
  for (int i = 1; i <= 200; ++i) {
    double ta = pc->StartT() + (pc->EndT() - pc->StartT()) * (i - 1) / 200;
    double tb = pc->StartT() + (pc->EndT() - pc->StartT()) * i / 200;
    step = std::max(step, (pc->GetPoint(tb) - pc->GetPoint(ta)).Length());
  }
  EXPECT_LT(step, 0.1 * std::max(1.0, s->GetRangeUV().Diagonal()));
}

// The frame repeats the one of TiltedPlane, so the circle lies in that plane; change one and the
// other has to follow.
CCurve3d* TiltedCircle(double radius) {
  CArc2d arc(V2(0.5, -1), radius, 0.3, 2.5, -1);
  double c = std::cos(0.4), s = std::sin(0.4);
  return new CArc3d(V3(1, 1, 1), V3(c, s, 0), V3(0, 0, 1), &arc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreimageTest,
    ::testing::Values(
        PreimageCase{"LineOnPlane", TiltedPlane,
                     [] {
                       Owned<CSurface> p = TiltedPlane();
                       return new CLine3d(p->GetPoint(1, 2), p->GetPoint(-3, 5));
                     },
                     1},
        PreimageCase{"CircleOnPlane", TiltedPlane, [] { return TiltedCircle(2.0); }, 2},
        PreimageCase{"CircleOnCylinder", Cylinder,
                     [] {
                       CArc2d arc(V2(0, 0), kR, 1.0, 4.0, -1);
                       return new CPlaneCurve3d(V3(1, 2, 5), V3(1, 0, 0), V3(0, 1, 0), &arc);
                     },
                     1},
        PreimageCase{"CircleOnCone", Cone,
                     [] {
                       // The circle at z = 3 lies at v = 2, as the cone's frame starts at z = 1;
                       // its radius there is 3 * (1 - 2 / 6) = 2. Constant v makes the parameter
                       // curve a line.
                       double r = kR * (1 - 2.0 / kH);
                       CArc2d arc(V2(0, 0), r, 0.0, 5.0, 1);
                       return new CPlaneCurve3d(V3(0, 0, 3), V3(1, 0, 0), V3(0, 1, 0), &arc);
                     },
                     1},
        PreimageCase{"RulingOnCylinder", Cylinder,
                     [] { return new CLine3d(V3(1, 2 + kR, 1), V3(1, 2 + kR, 9)); }, 1},
        PreimageCase{"HelixOnCylinder", Cylinder,
                     [] {
                       // The helix has the cylinder's axis and radius and makes one full turn. It
                       // climbs evenly as it turns, so it becomes a straight line in (u, v).
                       CCoord3<double> f(V3(1, 2, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1));
                       return new CSpiralLine(f, kR, CInterval<double>(0, 2 * kPi * kR), 1, 0.2, 0);
                     },
                     1},
        // A plane section of the cylinder through its seam: an ellipse, fitted.
        PreimageCase{"SeamCrossingEllipseOnCylinder", Cylinder,
                     [] {
                       // The section's long half axis is kR * √(1 + tilt²) = 3 * √1.25, about
                       // 3.35; its X part is then 3, which puts the vertex on the cylinder. The
                       // angles from -1 to 1 pass through 0, where the seam is, so u has to run on
                       // past it.
                       double tilt = 0.5;
                       // The section by the plane z = 5 + tilt * (x - 1), as an ellipse.
                       V3 centre(1, 2, 5);
                       V3 major = V3(1, 0, tilt) * (1 / std::sqrt(1 + tilt * tilt));
                       return static_cast<CCurve3d*>(new CEllipse3d(centre, major, V3(0, 1, 0),
                                                                    kR * std::sqrt(1 + tilt * tilt),
                                                                    kR, -1.0, 1.0, 1));
                     },
                     3},
        // Most of a plane section, three quarters of a turn: fitted through its own points.
        PreimageCase{"EllipseOfThreeQuarterTurnsOnCylinder", Cylinder,
                     [] {
                       double tilt = 0.5;
                       V3 major = V3(1, 0, tilt) * (1 / std::sqrt(1 + tilt * tilt));
                       return static_cast<CCurve3d*>(new CEllipse3d(V3(1, 2, 5), major, V3(0, 1, 0),
                                                                    kR * std::sqrt(1 + tilt * tilt),
                                                                    kR, 0.3, 5.0, 1));
                     },
                     3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreimageCurve, ACurveOffTheSurfaceGivesNull) {
  Owned<CSurface> s = TiltedPlane();
  CLine3d away(V3(50, 50, 50), V3(60, 50, 50));
  EXPECT_EQ(CPreimageCurve2d::CreatePreimageCurve(s.get(), &away, g_DistEpsilon), nullptr);
  Owned<CSurface> cyl = Cylinder();
  // This line keeps the distance kR from the cylinder's wall along its whole length, far beyond
  // the tolerance, so there is no curve to return.
  CLine3d inside(V3(1, 2, 1), V3(1, 2, 5));  // the axis
  EXPECT_EQ(CPreimageCurve2d::CreatePreimageCurve(cyl.get(), &inside, g_DistEpsilon), nullptr);
  EXPECT_EQ(CPreimageCurve2d::CreatePreimageCurve(nullptr, &inside, g_DistEpsilon), nullptr);
}

TEST(PreimageCurve, RoundTripsAnImageLineOnAPlane) {
  Owned<CSurface> s = TiltedPlane();
  CLine2d line(V2(1, 1), V2(4, 5));
  Owned<CCurve3d> image(CImageCurve3d::CreateImageCurve(&line, s.get(), false));
  ASSERT_EQ(image->Type(), 100);
  Owned<CCurve2d> back(CPreimageCurve2d::CreatePreimageCurve(s.get(), image.get(), 1e-9));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Type(), 1);
  EXPECT_EQ(back->GetRange(), line.GetRange());
  EXPECT_VEC_NEAR(back->GetPoint(2.0), line.GetPoint(2.0), 1e-12);
}

TEST(PreimageCurve, UnboundedLineOnAPlaneStaysFinite) {
  CPlane plane;
  CLine3d line(V3(1, 2, 0), V3(1, 1, 0), CInterval<double>(-1e100, 1e100));
  Owned<CCurve2d> pc(CPreimageCurve2d::CreatePreimageCurve(&plane, &line, g_DistEpsilon));
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->Type(), 1);
  EXPECT_TRUE(std::isfinite(pc->Length()));
}

// A curve in (u, v) of a building-sized cylinder (radius 3000): u = 500 + 300 t, v a wave of
// uneven cubic spline spans, only C2 at its knots as a fitted intersection curve is. Its image
// and the image's preimage at the global tolerance keep a joint on each knot; fitted in equal
// pieces straddling the knots, they converged slowly and unevenly, to thousands of pieces.
TEST(PreimageCurve, SplineOfUnevenSpansRoundTripsWithFewPieces) {
  CArc2d circle(V2(0, 0), 3000, 0.0, 2 * kPi, 1);
  CCylinder cylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0), CInterval<double>(0, 2000),
                     &circle);
  std::vector<double> knots{0, 0, 0, 0};
  double t = 0;
  // Eleven inner knots with spans between 0.4 and 1.6; with four zeros in front and four copies of
  // the end that is 19, which is 15 control points + degree 3 + 1.
  for (int i = 1; i < 12; ++i) knots.push_back(t += 1 + 0.6 * std::sin(1.7 * i));
  t += 1;
  for (int i = 0; i < 4; ++i) knots.push_back(t);
  // u at the knot averages is linear in t; v waves.
  std::vector<NurbsCtrlPt2d> points;
  for (int i = 0; i < 15; ++i) {
    // A cubic B-spline whose coefficients are a linear function of these averages is that linear
    // function, so u follows 500 + 300 t. It stays below 5000, well short of the full turn of
    // about 18850, and v stays between 940 and 1060, inside the surface.
    const double average = (knots[i + 1] + knots[i + 2] + knots[i + 3]) / 3;
    points.push_back({500 + 300 * average, 1000 + 60 * std::sin(0.9 * i)});
  }
  const CNurbsCurve2d onFace(3, points, knots);
  Owned<CCurve3d> image(CImageCurve3d::CreateImageCurve(&onFace, &cylinder, false));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Type(), kCurve3dNurbs);
  // The turn about the axis at 1e-7 takes some 200 pieces (two control points each).
  const int imagePoints = static_cast<const CNurbsCurve3d&>(*image).CtrlPtCount();
  EXPECT_LE(imagePoints, 400);
  Owned<CCurve2d> back(
      CPreimageCurve2d::CreatePreimageCurve(&cylinder, image.get(), g_DistEpsilon));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Type(), kCurve2dNurbs);
  // No more pieces than the image: each of its pieces is one smooth piece in (u, v).
  EXPECT_LE(static_cast<const CNurbsCurve2d&>(*back).CtrlPtCount(), imagePoints);
  // The curves are sampled at equal fractions of their ranges, so this compares parameter as well
  // as shape: the preimage must keep the pace of the image and that of the first curve.
  for (int i = 0; i <= 64; ++i) {
    const double f = i / 64.0;
    const V3 q = image->GetPoint(image->StartT() + f * (image->EndT() - image->StartT()));
    const V2 uv = back->GetPoint(back->StartT() + f * (back->EndT() - back->StartT()));
    EXPECT_LE((cylinder.GetPoint(uv) - q).Length(), 2 * g_DistEpsilon);
    EXPECT_LE(
        (onFace.GetPoint(onFace.StartT() + f * (onFace.EndT() - onFace.StartT())) - uv).Length(),
        2e-6);
  }
}

}  // namespace
}  // namespace ormo
