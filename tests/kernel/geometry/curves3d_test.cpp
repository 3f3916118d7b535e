/*
 * Runs one set of contract tests over the 3-D curve classes through their common base. A table of
 * cases supplies a factory and the expected type, length and closedness; the fixture makes a fresh
 * curve for each test, which may then trim, reverse or split it freely. The checks compare the
 * curve with itself before and after an operation, so a new class mostly needs just a new table
 * entry. Lengths without a closed form are compared with a fine polyline in a separate test at the
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/spiral3d.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A tilted unit frame, so that no case leans on the world axes.
CCoord3<double> TiltedFrame() {
  // The second axis is perpendicular to the first and of unit length: the terms in x and y cancel
  // in the dot product, and cos² + sin² of 0.5 gives 1. The cross product completes a right-handed
  // frame.
  double c = std::cos(0.3), s = std::sin(0.3);
  V3 x(c, s, 0), y(-s * std::cos(0.5), c * std::cos(0.5), std::sin(0.5));
  return CCoord3<double>(V3(10, -20, 5), x, y, x ^ y);
}

// One row of the table. The factory hands over a new curve that the fixture frees, and a negative
// length switches off the length comparison only; the other checks still run.
struct CurveCase {
  const char* name;
  int type;
  std::function<CCurve3d*()> make;
  double length;  // closed form; -1 when there is none (see LengthsWithoutClosedForm...)
  bool closed;
  double lengthTol = 1e-10;  // relative; a fitted curve carries its fit's
};

// GoogleTest finds this by its name and argument type when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

// A failed assertion in SetUp skips the test body but still runs TearDown, hence the null check
// there.
class Curve3dTest : public ::testing::TestWithParam<CurveCase> {
 protected:
  void SetUp() override {
    m_curve = GetParam().make();
    ASSERT_NE(m_curve, nullptr);
  }
  void TearDown() override {
    if (m_curve) m_curve->Free();
  }
  double Mid() const { return m_curve->GetRange().Middle(); }
  CCurve3d* m_curve = nullptr;
};

// End tangents must have unit length whatever the speed of the parametrisation, so the start
// tangent is compared with the normalised first derivative. Both derivatives are then checked at
// the middle by central differences.
TEST_P(Curve3dTest, TypeLengthAndUnitEndTangents) {
  const CurveCase& c = GetParam();
  EXPECT_EQ(m_curve->Type(), c.type);
  EXPECT_FALSE(m_curve->IsDegenerate());
  if (c.length >= 0) {
    EXPECT_NEAR_REL(m_curve->Length(), c.length, c.lengthTol);
  }
  EXPECT_EQ(m_curve->IsClosed(), c.closed);
  EXPECT_VEC_NEAR(m_curve->GetPoint(m_curve->StartT()), m_curve->StartPoint(), 0);
  EXPECT_NEAR(m_curve->StartVt().Length(), 1.0, 1e-14);
  EXPECT_NEAR(m_curve->EndVt().Length(), 1.0, 1e-14);
  V3 d = m_curve->GetFirstDer(m_curve->StartT());
  EXPECT_VEC_NEAR(m_curve->StartVt(), d / d.Length(), 1e-14);
  // The derivative agrees with a central difference.
  double t = Mid(), h = 1e-5 * (m_curve->EndT() - m_curve->StartT());
  V3 diff = (m_curve->GetPoint(t + h) - m_curve->GetPoint(t - h)) / (2 * h);
  EXPECT_VEC_NEAR(m_curve->GetFirstDer(t), diff, 1e-7 * std::max(1.0, diff.Length()));
  // Differences the first derivative, not the points twice, which would lose far more digits to
  // rounding. It relies on the first derivative having been checked just above.
  V3 diff2 = (m_curve->GetFirstDer(t + h) - m_curve->GetFirstDer(t - h)) / (2 * h);
  EXPECT_VEC_NEAR(m_curve->GetSecondDer(t), diff2, 1e-6 * std::max(1.0, diff2.Length()));
}

// The point at the original middle must not move when either end does. Both cuts use the span
// taken at the outset, so a range of [0, 8] becomes [2, 6] and still holds its middle 4.
TEST_P(Curve3dTest, TrimAndExtendKeepTheParameterOrigin) {
  double t = Mid(), span = m_curve->EndT() - m_curve->StartT();
  V3 p = m_curve->GetPoint(t);
  m_curve->SetStartT(m_curve->StartT() + span / 4);
  EXPECT_VEC_NEAR(m_curve->GetPoint(t), p, 1e-12);
  m_curve->SetEndT(m_curve->EndT() - span / 4);
  EXPECT_VEC_NEAR(m_curve->GetPoint(t), p, 1e-12);
  double before = m_curve->Length();
  // Extend takes a length along the curve, not a parameter step. Both calls add a tenth of the
  // trimmed length, so 2.5 grows to 2.75 and then to 3, not to 3.025.
  m_curve->Extend(0.1 * before, true);
  EXPECT_VEC_NEAR(m_curve->GetPoint(t), p, 1e-12);
  EXPECT_NEAR_REL(m_curve->Length(), 1.1 * before, 1e-9);
  m_curve->Extend(0.1 * before, false);
  EXPECT_NEAR_REL(m_curve->Length(), 1.2 * before, 1e-9);
  EXPECT_VEC_NEAR(m_curve->GetPoint(t), p, 1e-12);
}

// A range [2, 5] turns into [-5, -2], and the point once at t is found at -t. The values are read
// first because Reverse changes the curve in place.
TEST_P(Curve3dTest, ReverseNegatesTheRange) {
  CInterval<double> r = m_curve->GetRange();
  double t = r.low + 0.3 * r.Length();
  V3 p = m_curve->GetPoint(t), start = m_curve->StartPoint(), end = m_curve->EndPoint();
  double len = m_curve->Length();
  m_curve->Reverse();
  EXPECT_EQ(m_curve->GetRange(), CInterval<double>(-r.high, -r.low));
  EXPECT_VEC_NEAR(m_curve->GetPoint(-t), p, 1e-12);
  EXPECT_VEC_NEAR(m_curve->StartPoint(), end, 1e-12);
  EXPECT_VEC_NEAR(m_curve->EndPoint(), start, 1e-12);
  EXPECT_NEAR_REL(m_curve->Length(), len, 1e-12);
}

// The curve itself keeps the part before t, and the caller owns the returned rest. Both keep their
// original parameters, so the ranges meet at t.
TEST_P(Curve3dTest, SubdivideKeepsEitherSide) {
  CInterval<double> r = m_curve->GetRange();
  double t = r.low + 0.4 * r.Length();
  CCurve3d* rest = m_curve->Subdivide(t);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->Type(), m_curve->Type());
  EXPECT_EQ(m_curve->GetRange(), CInterval<double>(r.low, t));
  EXPECT_EQ(rest->GetRange(), CInterval<double>(t, r.high));
  EXPECT_VEC_NEAR(rest->StartPoint(), m_curve->EndPoint(), 1e-12);
  rest->Free();
  // An end of the range cannot be a split point. The second check uses 0.2 because the curve now
  // ends at 0.4 of its old range.
  EXPECT_FALSE(m_curve->CanSubdivide(r.low));
  EXPECT_TRUE(m_curve->CanSubdivide(r.low + 0.2 * r.Length()));
}

// Feeds points of the curve back and expects their parameters, including both ends, where a search
// could slip outside the range.
TEST_P(Curve3dTest, NearestParameterRoundTrip) {
  CInterval<double> r = m_curve->GetRange();
  for (double f : {0.0, 0.25, 0.6, 1.0}) {
    double t = r.low + f * r.Length();
    double back = m_curve->GetNearestT(m_curve->GetPoint(t), 1e-9);
    // The ends of a closed curve are one point: either parameter answers it.
    if (GetParam().closed && (f == 0.0 || f == 1.0))
      EXPECT_VEC_NEAR(m_curve->GetPoint(back), m_curve->GetPoint(t), 1e-9);
    else
      EXPECT_NEAR(back, t, 1e-7 * r.Length()) << f;
  }
}

// The box is checked at 101 points, with a small allowance for rounding. Moving the clone must
// leave the original in place, which would fail if the two shared their geometry.
TEST_P(Curve3dTest, BoxHoldsTheCurveAndCloneIsIndependent) {
  CBox3<double> box = m_curve->Box();
  CInterval<double> r = m_curve->GetRange();
  for (int i = 0; i <= 100; ++i)
    EXPECT_TRUE(box.Contains(m_curve->GetPoint(r.low + r.Length() * i / 100), 1e-9));
  CCurve3d* copy = m_curve->Clone();
  // Takes ownership before the assertions, so the clone is released even if one of them ends the
  // test early.
  test::Owned<CCurve3d> releaseCopy(copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Type(), m_curve->Type());
  EXPECT_EQ(copy->GetRange(), r);
  copy->Translate(V3(1, 2, 3));
  EXPECT_VEC_NEAR(copy->GetPoint(Mid()), m_curve->GetPoint(Mid()) + V3(1, 2, 3), 1e-12);
}

TEST_P(Curve3dTest, RigidTransformKeepsParameters) {
  // A quarter turn about Z, then a translation; and a mirror in x.
  CMatrix4<double> turn;
  // The turn sends X to Y and Y to -X, and the translation sits in entries 12 to 14: (1, 0, 0)
  // goes to (3, -3, 7).
  turn.m[0] = 0, turn.m[1] = 1, turn.m[4] = -1, turn.m[5] = 0;
  turn.m[12] = 3, turn.m[13] = -4, turn.m[14] = 7;
  CMatrix4<double> mirror;
  // A mirror reverses handedness, so a curve that rebuilds an axis from a cross product would show
  // up here though it passes the turn.
  mirror.m[0] = -1;
  for (const CMatrix4<double>& m : {turn, mirror}) {
    // A fresh clone for each matrix keeps the mirror from being applied on top of the turn.
    CCurve3d* copy = m_curve->Clone();
    ASSERT_TRUE(copy->Transform(m));
    for (double f : {0.0, 0.5, 1.0}) {
      double t = m_curve->StartT() + f * (m_curve->EndT() - m_curve->StartT());
      EXPECT_VEC_NEAR(copy->GetPoint(t), m.TransformPoint(m_curve->GetPoint(t)), 1e-11);
    }
    copy->Free();
  }
}

// After a refused or ignored NaN the curve must be exactly as it was, so the start is compared
// with tolerance 0 and the range for equality. The nearest-parameter search has no way to refuse
// and must still return a finite number.
TEST_P(Curve3dTest, BadInputIsRefusedWithoutHarm) {
  V3 nan(NAN, 0, 0);
  double t = m_curve->GetNearestT(nan, 1e-6);
  EXPECT_TRUE(std::isfinite(t));
  CMatrix4<double> broken;
  broken.m[0] = NAN;
  CInterval<double> r = m_curve->GetRange();
  V3 start = m_curve->StartPoint();
  EXPECT_FALSE(m_curve->Transform(broken));
  EXPECT_VEC_NEAR(m_curve->StartPoint(), start, 0);
  m_curve->Extend(NAN, true);
  m_curve->Subdivide(NAN, true);
  EXPECT_EQ(m_curve->GetRange(), r);
  EXPECT_EQ(m_curve->Subdivide(NAN), nullptr);
  CCurve3d *a = nullptr, *b = nullptr;
  EXPECT_FALSE(m_curve->Subdivide(NAN, a, b, 1e-6));
}

// Only the ends and the length are compared, not points at equal t, since a curve parametrised by
// length gets a longer range when it doubles in size. The scale is about the world origin, so the
// end points double too.
TEST_P(Curve3dTest, UniformScaleScalesTheParameters) {
  CMatrix4<double> scale;
  scale.m[0] = scale.m[5] = scale.m[10] = 2;
  CCurve3d* copy = m_curve->Clone();
  test::Owned<CCurve3d> releaseCopy(copy);
  ASSERT_TRUE(copy->Transform(scale));
  EXPECT_NEAR_REL(copy->Length(), 2 * m_curve->Length(), 1e-10);
  EXPECT_VEC_NEAR(copy->StartPoint(), m_curve->StartPoint() * 2.0, 1e-11);
  EXPECT_VEC_NEAR(copy->EndPoint(), m_curve->EndPoint() * 2.0, 1e-11);
}

// The callers pass temporaries that die at the end of the call expression, so the result must not
// refer to the base curve afterwards.
CCurve3d* TiltedPlaneCurve(const CCurve2d& base) {
  CCoord3<double> f = TiltedFrame();
  return new CPlaneCurve3d(f.origin, f.X, f.Y, &base);
}

// Height gained per unit of length along the flat circle. It stretches the helix by sqrt(1 +
// 0.75²) = 1.25.
const double kRise = 0.75;

INSTANTIATE_TEST_SUITE_P(
    Classes, Curve3dTest,
    ::testing::Values(
        CurveCase{"Line", 100, [] { return new CLine3d(V3(1, 2, 3), V3(4, 6, 3)); }, 5.0, false},
        CurveCase{"QuarterArcCounterClockwise", 106,
                  [] {
                    CArc2d arc(V2(1, 1), 2, 0, kPi / 2, 1);
                    CCoord3<double> f = TiltedFrame();
                    return new CArc3d(f.origin, f.X, f.Y, &arc);
                  },
                  kPi, false},
        CurveCase{"ArcClockwise", 106,
                  [] {
                    // Clockwise from pi to pi / 3 sweeps 2 * pi / 3, which at radius 3 is a length
                    // of 2 * pi.
                    CArc2d arc(V2(0, 0), 3, kPi, kPi / 3, -1);
                    return new CArc3d(V3(0, 0, 1), V3(1, 0, 0), V3(0, 0, 1), &arc);
                  },
                  3 * 2 * kPi / 3, false},
        CurveCase{"PlaneCurveOverLine", 102,
                  [] { return TiltedPlaneCurve(CLine2d(V2(0, 0), V2(3, 4))); }, 5.0, false},
        CurveCase{"PlaneCurveOverArc", 102,
                  [] { return TiltedPlaneCurve(CArc2d(V2(2, 0), 1.5, -0.5, 2.0, 1)); }, 1.5 * 2.5,
                  false},
        CurveCase{"FullEllipse", 103,
                  [] {
                    CCoord3<double> f = TiltedFrame();
                    // Equal radii make the ellipse a circle, which gives the class a closed form
                    // to compare with, 6 * pi. It is also the one closed case in the table.
                    return new CEllipse3d(f.origin, f.X, f.Y, 3, 3, 0, 2 * kPi, 1);
                  },
                  2 * kPi * 3, true},
        CurveCase{
            "EllipticalArc", 103,
            [] { return new CEllipse3d(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 4, 2, 0.2, 2.0, 1); },
            -1.0, false},
        // Arcs of three quarters of a turn: extended by their own length they pass their own
        // points twice, and a point of the arc must still get its parameter within the range.
        CurveCase{"EllipticalArcOfThreeQuarterTurns", 103,
                  [] {
                    return new CEllipse3d(V3(0, 0, 2), V3(1, 0, 0.5), V3(0, 1, 0), 4, 2, 0.3, 5.0,
                                          1);
                  },
                  -1.0, false},
        CurveCase{"FlatSpiralOfThreeQuarterTurns", 104,
                  [] {
                    // Radius 2 has a circumference of 4 * pi, so a range of 3 * pi is three
                    // quarters of a turn; without rise or growth it is also the length.
                    return new CSpiralLine(TiltedFrame(), 2.0, CInterval<double>(0, 3 * kPi), 1,
                                           0.0, 0.0);
                  },
                  3 * kPi, false},
        CurveCase{"ArcOnSkewAxesOfThreeQuarterTurns", 102,
                  [] {
                    // The axes are not perpendicular, so the circle is sheared into an ellipse and
                    // has no simple length.
                    CArc2d arc(V2(1, 0), 2.0, 0.5, 0.5 + 1.5 * kPi, 1);
                    return new CPlaneCurve3d(V3(1, 2, 3), V3(1, 0, 0), V3(0.5, 1, 0), &arc);
                  },
                  -1.0, false},
        CurveCase{"NurbsStraightCubic", 101,
                  [] {
                    // The control points are evenly spaced on the segment from (0, 0) to (3, 4),
                    // so the cubic is that segment at constant speed, with length 5.
                    return new CNurbsCurve3d(
                        3, {{0, 0, 0, 1}, {1, 4.0 / 3, 0, 1}, {2, 8.0 / 3, 0, 1}, {3, 4, 0, 1}},
                        {0, 0, 0, 0, 1, 1, 1, 1});
                  },
                  5.0, false},
        CurveCase{"NurbsOfQuarterArc", 101,
                  [] {
                    CArc2d arc(V2(0, 0), 2, 0, kPi / 2, 1);
                    CArc3d a3(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), &arc);
                    return static_cast<CCurve3d*>(a3.NurbsCurve());
                  },
                  kPi, false},
        // A cylinder unrolls onto its parameter plane, so the image of a diagonal (a fitted
        // helix) is as long as the diagonal.
        CurveCase{"ImageOfDiagonalOnCylinder", 101,
                  [] {
                    // The diagonal stays on the surface: its 6 along the circle is less than the 4
                    // * pi available, and its 8 along the axis is less than 10. Its length is
                    // sqrt(36 + 64) = 10.
                    CArc2d circle(V2(0, 0), 2, 0.0, 2 * kPi, 1);
                    CCylinder cyl(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                  CInterval<double>(0, 10), &circle);
                    CLine2d diagonal(V2(0, 0), V2(6, 8));
                    return CImageCurve3d::CreateImageCurve(&diagonal, &cyl, false);
                  },
                  10.0, false, 1e-7},
        CurveCase{"Helix", 104,
                  [] {
                    // The range 4 * pi is one turn at radius 2, so the length is 4 * pi * 1.25 = 5
                    // * pi.
                    return new CSpiralLine(TiltedFrame(), 2.0, CInterval<double>(0, 2 * kPi * 2), 1,
                                           kRise, 0.0);
                  },
                  2 * kPi * 2 * std::sqrt(1 + kRise * kRise), false},
        CurveCase{"GrowingSpiralClockwise", 104,
                  [] {
                    return new CSpiralLine(CCoord3<double>(), 1.0, CInterval<double>(0, 3.0), -1,
                                           0.2, 0.5);
                  },
                  -1.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The elliptical arc and the growing spiral: compare with a fine polyline.
TEST(Curve3d, LengthsWithoutClosedFormMatchAFinePolyline) {
  // Both curves repeat the numbers of their table entries, which skip the length check; change
  // them together.
  CEllipse3d ellipse(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 4, 2, 0.2, 2.0, 1);
  CSpiralLine spiral(CCoord3<double>(), 1.0, CInterval<double>(0, 3.0), -1, 0.2, 0.5);
  for (const CCurve3d* c :
       {static_cast<const CCurve3d*>(&ellipse), static_cast<const CCurve3d*>(&spiral)}) {
    // A chord falls short of its arc by about a 24th of the squared turning angle. With 200000
    // steps that is around 1e-11 in relative terms, well below the tolerance of 1e-9.
    const int n = 200000;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      // Both parameters come from the index, so no rounding builds up over the steps and
      // neighbouring chords share their end points.
      double t0 = c->StartT() + (c->EndT() - c->StartT()) * i / n;
      double t1 = c->StartT() + (c->EndT() - c->StartT()) * (i + 1) / n;
      sum += (c->GetPoint(t1) - c->GetPoint(t0)).Length();
    }
    EXPECT_NEAR_REL(c->Length(), sum, 1e-9);
  }
}

}  // namespace
}  // namespace ormo
