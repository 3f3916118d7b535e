// Long extensions: curves lengthened by many times their own length (or by 1e100, which
// stands for "without end"), and surfaces enlarged by 1e100 on all four sides.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/kernel/arc2d.h"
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
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/torus.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;

// What an extension by `factor` times the curve's length (or by 1e100) gives.
enum class Outcome {
  kExact,         // the length grows by exactly the length asked for
  kFullTurn,      // a closed curve's span stops at the full turn
  kAsFarAsItCan,  // the continuation cannot carry the length: it grows, but less
};

// One row of the tables below. make returns a curve allocated with new, which the caller has to
// own. The fields are filled by position, and fullTurn may be left out, as CheckExtension reads it
// only for kFullTurn.
template <class Curve>
struct ExtensionCase {
  const char* name;
  std::function<Curve*()> make;
  double factor;  // the length asked for, in multiples of the curve's length; 0: 1e100
  bool atEnd;
  Outcome outcome;
  double fullTurn = 0;  // the span of the full turn, for kFullTurn
};

// gtest finds this overload by argument-dependent lookup and prints the row's name in a failure
// message instead of the bytes of the struct.
template <class Curve>
void PrintTo(const ExtensionCase<Curve>& c, std::ostream* os) {
  *os << c.name;
}

// Checks one extension; shared by the planar and the space table.
template <class Curve>
void CheckExtension(const ExtensionCase<Curve>& c) {
  Owned<Curve> curve(c.make());
  ASSERT_FALSE(curve->IsDegenerate());
  const CInterval<double> r = curve->GetRange();
  const double before = curve->Length();
  const double length = c.factor > 0 ? c.factor * before : 1e100;
  // These parameters and their points are recorded first, because Extend changes the curve in
  // place and its old range is then lost.
  const double samples[3] = {r.low, r.Middle(), r.high};
  decltype(curve->GetPoint(0.0)) points[3];
  for (int i = 0; i < 3; ++i) points[i] = curve->GetPoint(samples[i]);
  curve->Extend(length, c.atEnd);
  const CInterval<double> grown = curve->GetRange();
  // The other end and every surviving parameter stay where they were.
  EXPECT_EQ(c.atEnd ? grown.low : grown.high, c.atEnd ? r.low : r.high);
  // The inequality is strict: even a curve that cannot carry the whole length has to gain some
  // range at the chosen end.
  EXPECT_TRUE(c.atEnd ? grown.high > r.high : grown.low < r.low);
  // The points are compared at the old parameter values, so an extension that kept the shape but
  // shifted or rescaled the parameter would fail. The tolerance grows with the curve's old length.
  for (int i = 0; i < 3; ++i)
    EXPECT_LE((curve->GetPoint(samples[i]) - points[i]).Length(), 1e-9 * (1 + before)) << i;
  EXPECT_FALSE(curve->IsDegenerate());
  const double after = curve->Length();
  // An infinite or NaN length would make the differences below meaningless, so the check stops
  // here.
  ASSERT_TRUE(std::isfinite(after));
  switch (c.outcome) {
    case Outcome::kExact:
      // Relative, since length may be 1e100, where neighbouring doubles lie some 1e84 apart and
      // before vanishes in the rounding.
      EXPECT_NEAR_REL(after - before, length, 1e-9);
      break;
    case Outcome::kFullTurn:
      // The span is measured in parameter, not in length: an ellipse of radii 3 and 2 runs over 2π
      // * 3, about 18.85, though its perimeter is only about 15.87.
      EXPECT_NEAR_REL(grown.Length(), c.fullTurn, 1e-12);
      break;
    case Outcome::kAsFarAsItCan:
      EXPECT_GT(after, before);
      EXPECT_LT(after - before, length);
      break;
  }
}

using Extension2dTest = ::testing::TestWithParam<ExtensionCase<CCurve2d>>;
using Extension3dTest = ::testing::TestWithParam<ExtensionCase<CCurve3d>>;

TEST_P(Extension2dTest, AddsTheLengthAndKeepsTheParameters) { CheckExtension(GetParam()); }
TEST_P(Extension3dTest, AddsTheLengthAndKeepsTheParameters) { CheckExtension(GetParam()); }

// Five control points of degree 3 need 5 + 3 + 1 = 9 knots. The fourfold knots 0 and 40 make the
// curve start and end at its outer control points, and equal weights make it a plain polynomial in
// each span, with no denominator that could reach zero when continued.
CCurve2d* PolynomialNurbs2d() {
  return new CNurbsCurve2d(3, {{0, 0, 1}, {10, 20, 1}, {30, 20, 1}, {40, -10, 1}, {60, 0, 1}},
                           {0, 0, 0, 0, 15, 40, 40, 40, 40});
}

// Its weights make the continued end piece lose positive weights a little beyond the end.
CCurve2d* RationalNurbs2d() {
  return new CNurbsCurve2d(3, {{0, 0, 1}, {10, 20, 2}, {30, 20, 0.5}, {40, -10, 1}, {60, 0, 1}},
                           {0, 0, 0, 0, 15, 40, 40, 40, 40});
}

CCurve3d* PolynomialNurbs3d() {
  return new CNurbsCurve3d(3,
                           {{0, 0, 0, 1}, {1, 2, 1, 1}, {3, 2, 2, 1}, {4, 0, 3, 1}, {5, 1, 1, 1}},
                           {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
}

// The weight 2 at the second control point acts from knot 0 up to knot 1, so it reaches the last
// span too and the piece continued at the end is rational.
CCurve3d* RationalNurbs3d() {
  return new CNurbsCurve3d(3,
                           {{0, 0, 0, 1}, {1, 2, 1, 2}, {3, 2, 2, 1}, {4, 0, 3, 1}, {5, 1, 1, 1}},
                           {0, 0, 0, 0, 0.4, 1, 1, 1, 1});
}

// factor counts the length to add, not the final one: 1.0 in RationalNurbsTwiceAtEnd doubles the
// curve. The same rational curve asked for 1e100 has to stop short, so the two rows check both
// sides of its limit.
INSTANTIATE_TEST_SUITE_P(
    Curves, Extension2dTest,
    ::testing::Values(ExtensionCase<CCurve2d>{"NurbsHundredTimesAtStart", PolynomialNurbs2d, 100,
                                              false, Outcome::kExact},
                      ExtensionCase<CCurve2d>{"NurbsThousandTimesAtEnd", PolynomialNurbs2d, 1000,
                                              true, Outcome::kExact},
                      ExtensionCase<CCurve2d>{"RationalNurbsTwiceAtEnd", RationalNurbs2d, 1.0, true,
                                              Outcome::kExact},
                      ExtensionCase<CCurve2d>{"RationalNurbsWithoutEnd", RationalNurbs2d, 0, true,
                                              Outcome::kAsFarAsItCan},
                      ExtensionCase<CCurve2d>{"NurbsWithoutEnd", PolynomialNurbs2d, 0, false,
                                              Outcome::kAsFarAsItCan},
                      ExtensionCase<CCurve2d>{"GrowingSpiralFiftyTimes",
                                              [] {
                                                return new CSpiralLine2d(CCoord3<double>(), 2.0,
                                                                         CInterval<double>(0, 5), 1,
                                                                         0.1);
                                              },
                                              50, true, Outcome::kExact},
                      ExtensionCase<CCurve2d>{"EllipseStopsAtTheFullTurn",
                                              [] {
                                                // One radian of this ellipse is between 2 and 3
                                                // long, since the speed per radian stays between the
                                                // two radii. Fifty times that is at least 100, far
                                                // more than the perimeter, so the full turn has to
                                                // cut it off.
                                                return new CEllipse2d(V2(1, 2), V2(0.6, 0.8), 3.0,
                                                                      2.0, 0.0, 1.0, 1);
                                              },
                                              50, false, Outcome::kFullTurn, 2 * kPi * 3.0},
                      ExtensionCase<CCurve2d>{
                          "EllipseWithoutEnd",
                          [] { return new CEllipse2d(V2(0, 0), V2(1, 0), 3.0, 2.0, 0.0, 1.0, -1); },
                          0, true, Outcome::kFullTurn, 2 * kPi * 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Curves, Extension3dTest,
    ::testing::Values(ExtensionCase<CCurve3d>{"NurbsHundredTimesAtEnd", PolynomialNurbs3d, 100,
                                              true, Outcome::kExact},
                      ExtensionCase<CCurve3d>{"NurbsThousandTimesAtStart", PolynomialNurbs3d, 1000,
                                              false, Outcome::kExact},
                      ExtensionCase<CCurve3d>{"RationalNurbsWithoutEnd", RationalNurbs3d, 0, true,
                                              Outcome::kAsFarAsItCan},
                      ExtensionCase<CCurve3d>{"GrowingSpiralFiftyTimes",
                                              [] {
                                                return new CSpiralLine(CCoord3<double>(), 2.0,
                                                                       CInterval<double>(0, 5), 1,
                                                                       0.3, 0.2);
                                              },
                                              50, true, Outcome::kExact},
                      ExtensionCase<CCurve3d>{"HelixWithoutEnd",
                                              [] {
                                                // The last argument is 0 here and 0.2 in the growing
                                                // spiral. Without growth the length is proportional
                                                // to the parameter, so even 1e100 can be met
                                                // exactly.
                                                return new CSpiralLine(CCoord3<double>(), 2.0,
                                                                       CInterval<double>(0, 5), -1,
                                                                       0.3, 0.0);
                                              },
                                              0, true, Outcome::kExact},
                      ExtensionCase<CCurve3d>{"EllipseStopsAtTheFullTurn",
                                              [] {
                                                return new CEllipse3d(V3(0, 0, 0), V3(1, 0, 0),
                                                                      V3(0, 0, 1), 3.0, 2.0, 0.0,
                                                                      1.0, 1);
                                              },
                                              50, true, Outcome::kFullTurn, 2 * kPi * 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Surfaces enlarged by 1e100 ----

struct HugeExtensionCase {
  const char* name;
  std::function<CSurface*()> make;
  double maxSpanU;  // the u span it may reach (a full turn); 0 when unbounded
  double apexV;     // a cone's v stops at its apex; NAN when there is none
};

void PrintTo(const HugeExtensionCase& c, std::ostream* os) { *os << c.name; }

class HugeSurfaceExtension : public ::testing::TestWithParam<HugeExtensionCase> {};

// ExtendSurface hands back a separate surface, which leaves the old one as the reference for type,
// range and points.
TEST_P(HugeSurfaceExtension, KeepsTheSurfaceAndStaysFinite) {
  Owned<CSurface> s(GetParam().make());
  Owned<CSurface> big(s->ExtendSurface(CSurface::kExtendAll, 1e100));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Type(), s->Type());
  // The old box lies inside the new one, and every old parameter keeps its point.
  EXPECT_LE(big->StartU(), s->StartU());
  EXPECT_GE(big->EndU(), s->EndU());
  EXPECT_LE(big->StartV(), s->StartV());
  EXPECT_GE(big->EndV(), s->EndV());
  // The corners, the edge middles and the centre of the old box, evaluated at equal (u, v) on both
  // surfaces, so a shifted or rescaled parameter would show.
  for (double fu : {0.0, 0.5, 1.0})
    for (double fv : {0.0, 0.5, 1.0}) {
      double u = s->StartU() + fu * (s->EndU() - s->StartU());
      double v = s->StartV() + fv * (s->EndV() - s->StartV());
      EXPECT_VEC_NEAR(big->GetPoint(u, v), s->GetPoint(u, v), 1e-9);
    }
  if (GetParam().maxSpanU > 0) {
    EXPECT_LE(big->GetRangeU().Length(), GetParam().maxSpanU * (1 + 1e-12));
  }
  // NAN compares unequal even to itself, so a missing apex has to be asked for with isnan. Where
  // there is one, the end must hit it exactly.
  if (!std::isnan(GetParam().apexV)) {
    EXPECT_EQ(big->EndV(), GetParam().apexV);
  }
  // A coordinate near 1e100 fits a double, but a product of four of them, 1e400, exceeds the
  // largest value of about 1.8e308, so a box computed through high powers would turn infinite.
  CBox3<double> box = big->Box();
  for (double x : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
    EXPECT_TRUE(std::isfinite(x));
}

CCoord3<double> Identity() { return CCoord3<double>(); }

INSTANTIATE_TEST_SUITE_P(
    Surfaces, HugeSurfaceExtension,
    ::testing::Values(
        HugeExtensionCase{"Plane",
                          [] {
                            return new CPlane(V3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1),
                                              CInterval<double>(0, 4), CInterval<double>(-1, 2));
                          },
                          0, NAN},
        HugeExtensionCase{"CylinderOverAnArc",
                          [] {
                            // The arc is a local that ends with the lambda while the surface lives
                            // on, so the rows built this way rely on the surface not keeping the
                            // pointer. Its half turn gives u a span of 2π; the limit below is the
                            // full 4π.
                            CArc2d arc(V2(0, 0), 2.0, 0.0, kPi, 1);
                            return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                                 CInterval<double>(0, 3), &arc);
                          },
                          2 * kPi * 2.0, NAN},
        HugeExtensionCase{"CylinderOverANurbs",
                          [] {
                            // RationalNurbs2d allocates, and the cylinder is given only the raw
                            // pointer, so the deleter frees the directrix when the lambda ends.
                            std::unique_ptr<CCurve2d, test::FreeDeleter> d(RationalNurbs2d());
                            return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                                 CInterval<double>(0, 3), d.get());
                          },
                          0, NAN},
        HugeExtensionCase{"ConeStopsAtTheApex",
                          [] {
                            // The cone's radius is 2 * (1 - v / 4), so v = 4 is where it shrinks
                            // to nothing: the top may move from 3 to 4 and no further, whatever
                            // length is asked for.
                            CArc2d arc(V2(0, 0), 2.0, 0.0, kPi, 1);
                            return new CBevel(Identity(), 4.0, CInterval<double>(0, 3), &arc);
                          },
                          2 * kPi * 2.0, 4.0},
        HugeExtensionCase{"BevelByAngleOverALine",
                          [] {
                            CLine2d line(V2(0, 0), V2(4, 0));
                            return new CBevel(Identity(), CBevel::SlopeAngle{0.4},
                                              CInterval<double>(0, 2), &line);
                          },
                          0, NAN},
        HugeExtensionCase{"TorusStopsAtTheFullTurn",
                          [] {
                            // The meridian is a quarter circle from (0, 0) to (3, -3). The rangeU
                            // of 5 on radius 10 is half a radian, against 20π, about 62.8, for the
                            // full turn.
                            CArc2d meridian(V2(3, 0), 3.0, kPi, 1.5 * kPi, 1);
                            CTorus::TorusStru t;  // about the world Z axis
                            t.radius = 10.0;
                            t.rangeU = CInterval<double>(0, 5);
                            return new CTorus(t, &meridian);
                          },
                          2 * kPi * 10.0, NAN},
        HugeExtensionCase{"Helicoid",
                          [] {
                            CLine2d across(V2(0, 0), V2(1, 0));
                            return new CHelicoid(Identity(), 2.0, CInterval<double>(0, 5), 1, 0.5,
                                                 &across);
                          },
                          0, NAN},
        HugeExtensionCase{"Ruled",
                          [] {
                            // The two lines have different lengths, so the outer rulings are not
                            // parallel: continued downwards they meet at (0, -1, -3). The row
                            // still names no limit for v.
                            CLine3d bottom(V3(0, 0, 0), V3(4, 0, 0));
                            CLine3d top(V3(0, 1, 3), V3(8, 1, 3));
                            return new CRuledSurface(&bottom, &top);
                          },
                          0, NAN},
        HugeExtensionCase{"Nurbs",
                          [] {
                            // Degree 1 both ways with 2 by 2 points. The fourth corner would need
                            // z = 1 to lie in the plane of the others; at z = 2 the patch is
                            // twisted.
                            auto* s = new CNurbsSurface(1, 1, 2, 2);
                            s->SetCtrlPt(0, 0, {0, 0, 0, 1});
                            s->SetCtrlPt(1, 0, {3, 0, 1, 1});
                            s->SetCtrlPt(0, 1, {0, 2, 0, 1});
                            s->SetCtrlPt(1, 1, {3, 2, 2, 1});
                            return s;
                          },
                          0, NAN}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
