// Properties every planar curve class shares, checked on one table of curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/spiral2d.h"
#include "support/owned.h"

namespace ormo {
namespace {

using CurvePtr = test::Owned<CCurve2d>;

// One row of the table. The factory returns a new curve that the test takes ownership of, so tests
// can modify their curve without affecting one another. The type is compared with Type(), which
// also decides the casts in SenseOf.
struct CurveCase {
  const char* name;
  std::function<CCurve2d*()> make;
  int type;
  int sense;        // ClockSign / orientation; 0 for curves without one
  bool exactNurbs;  // NurbsCurve is the same point set (else a fit within 1e-9·length)
};

// The casts rely on Type() naming the real class. Lines and NURBS curves fall through to 0, so the
// checks that a reversal or mirror negates the sense hold for them too.
int SenseOf(const CCurve2d& c) {
  switch (c.Type()) {
    case kCurve2dArc:
      return static_cast<const CArc2d&>(c).ClockSign();
    case kCurve2dEllipse:
      return static_cast<const CEllipse2d&>(c).ClockSign();
    case kCurve2dSpiral:
      return static_cast<const CSpiralLine2d&>(c).ClockSign();
  }
  return 0;
}

double Dist(const CVec2<double>& a, const CVec2<double>& b) { return (a - b).Length(); }

// Polyline length from many samples.
double SampledLength(const CCurve2d& c, double t0, double t1) {
  // Chords cut corners, so the sum never exceeds the true length, apart from rounding. The
  // shortfall shrinks with the square of the step, which makes 20000 steps enough for a relative
  // tolerance of 1e-6.
  const int n = 20000;
  double s = 0;
  CVec2<double> prev = c.GetPoint(t0);
  for (int i = 1; i <= n; ++i) {
    CVec2<double> p = c.GetPoint(t0 + (t1 - t0) * i / n);
    s += Dist(p, prev);
    prev = p;
  }
  return s;
}

// Five control points with degree 3 need 5 + 3 + 1 = 9 knots, which leaves one interior knot at
// 15. It lies off the middle of the range, and the unequal weights make the curve truly rational.
// The caller owns the result.
CNurbsCurve2d* SampleNurbs() {
  std::vector<NurbsCtrlPt2d> pts = {
      {0, 0, 1}, {10, 20, 2}, {30, 20, 0.5}, {40, -10, 1}, {60, 0, 1}};
  return new CNurbsCurve2d(3, pts, {0, 0, 0, 0, 15, 40, 40, 40, 40});
}

class CurveTable : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveTable, EndsAndUnitTangents) {
  CurvePtr c(GetParam().make());
  ASSERT_FALSE(c->IsDegenerate());
  EXPECT_EQ(c->Type(), GetParam().type);
  EXPECT_EQ(c->GetPoint(c->StartT()), c->StartPoint());
  EXPECT_EQ(c->GetPoint(c->EndT()), c->EndPoint());
  EXPECT_NEAR(c->StartVt().Length(), 1, 1e-14);
  EXPECT_NEAR(c->EndVt().Length(), 1, 1e-14);
  // A first derivative need not have unit length, so it is normalised before being compared with
  // the unit start tangent.
  CVec2<double> d = c->GetFirstDer(c->StartT());
  EXPECT_NEAR(d.x / d.Length(), c->StartVt().x, 1e-14);
  EXPECT_EQ(SenseOf(*c), GetParam().sense);
}

TEST_P(CurveTable, LengthAgreesWithAFinePolyline) {
  CurvePtr c(GetParam().make());
  double l = c->Length();
  EXPECT_NEAR(l, SampledLength(*c, c->StartT(), c->EndT()), 1e-6 * l);
  double tm = c->GetRange().Middle();
  // Lengths of adjoining pieces must add up, and swapping the limits must give the same positive
  // value, not a negative one.
  EXPECT_NEAR(c->Length(c->StartT(), tm) + c->Length(tm, c->EndT()), l, 1e-10 * l);
  EXPECT_NEAR(c->Length(tm, c->StartT()), c->Length(c->StartT(), tm), 1e-12 * l);
  EXPECT_NEAR(c->ApprLength(), l, 0.01 * l);
}

TEST_P(CurveTable, TrimAndExtendKeepEverySurvivingParameter) {
  CurvePtr c(GetParam().make());
  CInterval<double> r = c->GetRange();
  // The two watched parameters, at 30% and 60% of the range, lie inside the 20% to 70% kept by the
  // trims, so they survive each step.
  double t1 = r.low + 0.3 * r.Length(), t2 = r.low + 0.6 * r.Length();
  CVec2<double> p1 = c->GetPoint(t1), p2 = c->GetPoint(t2);
  c->SetStartT(r.low + 0.2 * r.Length());
  EXPECT_NEAR(Dist(c->GetPoint(t1), p1), 0, 1e-9);
  c->SetEndT(r.low + 0.7 * r.Length());
  EXPECT_NEAR(Dist(c->GetPoint(t2), p2), 0, 1e-9);
  double before = c->Length();
  // Extension is measured in length, not in parameter. Two steps of 5% of the trimmed length make
  // 1.1 times that length, even on curves where parameter and length differ.
  c->Extend(0.05 * before, true);
  c->Extend(0.05 * before, false);
  EXPECT_NEAR(c->Length(), 1.1 * before, 1e-8 * before);
  EXPECT_NEAR(Dist(c->GetPoint(t1), p1), 0, 1e-9);
  EXPECT_NEAR(Dist(c->GetPoint(t2), p2), 0, 1e-9);
}

TEST_P(CurveTable, ReverseRunsTheSamePointsBackwards) {
  CurvePtr c(GetParam().make());
  CurvePtr r(c->Clone());
  r->Reverse();
  EXPECT_EQ(r->StartT(), -c->EndT());
  EXPECT_EQ(r->EndT(), -c->StartT());
  for (int i = 0; i <= 10; ++i) {
    // The reversed curve is sampled at -t, so this checks the parameter mapping as well as the
    // shape. Walking the other way also negates tangents and signed curvature, as tested after the
    // loop.
    double t = c->StartT() + c->GetRange().Length() * i / 10;
    EXPECT_NEAR(Dist(r->GetPoint(-t), c->GetPoint(t)), 0, 1e-9) << t;
  }
  EXPECT_NEAR(Dist(r->StartVt(), -c->EndVt()), 0, 1e-12);
  EXPECT_EQ(SenseOf(*r), -GetParam().sense);
  EXPECT_NEAR(r->GetCurvature(-c->StartT()), -c->GetCurvature(c->StartT()), 1e-9);
}

TEST_P(CurveTable, SubdivideKeepSides) {
  CurvePtr c(GetParam().make());
  double t = c->GetRange().low + 0.4 * c->GetRange().Length();
  EXPECT_FALSE(c->CanSubdivide(c->StartT()));
  EXPECT_FALSE(c->CanSubdivide(c->EndT()));
  EXPECT_FALSE(c->CanSubdivide(c->EndT() + 1));
  EXPECT_TRUE(c->CanSubdivide(t));
  // Both sample points are taken before the split, because c afterwards covers only the part below
  // t. They lie a tenth of the way into the lower part and halfway into the upper.
  CVec2<double> pa = c->GetPoint(c->StartT() + 0.1 * (t - c->StartT()));
  CVec2<double> pb = c->GetPoint(t + 0.5 * (c->EndT() - t));
  double e = c->EndT();
  // With one argument, the curve keeps the part below t and returns the part above it as a new
  // curve. Both keep their old parameters and meet exactly at t.
  CurvePtr high(c->Subdivide(t));
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->Type(), c->Type());
  EXPECT_EQ(c->EndT(), t);
  EXPECT_EQ(high->StartT(), t);
  EXPECT_EQ(high->EndT(), e);
  EXPECT_NEAR(Dist(c->GetPoint(c->StartT() + 0.1 * (t - c->StartT())), pa), 0, 1e-9);
  EXPECT_NEAR(Dist(high->GetPoint(t + 0.5 * (e - t)), pb), 0, 1e-9);
  CurvePtr low(GetParam().make()), up(GetParam().make());
  // With the flag, the curve keeps just one side: true the part below t, false the part above.
  low->Subdivide(t, true);
  up->Subdivide(t, false);
  EXPECT_EQ(low->GetRange(), CInterval<double>(c->StartT(), t));
  EXPECT_EQ(up->GetRange(), CInterval<double>(t, e));
}

TEST_P(CurveTable, NearestParameterRoundTrip) {
  CurvePtr c(GetParam().make());
  for (double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
    double t = c->StartT() + f * c->GetRange().Length();
    CVec2<double> p = c->GetPoint(t);
    double back = c->GetNearestT(p, 1e-9);
    // The distance between points is tested before the parameters, so a failure shows whether the
    // foot itself is wrong or only its parameter.
    EXPECT_NEAR(Dist(c->GetPoint(back), p), 0, 1e-8) << f;
    EXPECT_NEAR(back, t, 1e-6 * (1 + c->GetRange().Length())) << f;
    // Off the curve along the normal, within the radius of curvature: the same foot.
    CVec2<double> n = c->GetFirstDer(t).Perp();
    n = n / n.Length();
    // Within the radius of curvature, a point moved along the normal keeps its foot; farther out
    // another point can be nearer. The offset is a tenth of that radius, capped at 1: for radius
    // 20 it would be 2 and becomes 1. Straight curves have zero curvature and use 1, avoiding the
    // division.
    double k = std::fabs(c->GetCurvature(t)), off = k > 0 ? 0.1 / k : 1.0;
    EXPECT_NEAR(c->GetNearestT(p + n * std::min(off, 1.0), 1e-9), t,
                1e-6 * (1 + c->GetRange().Length()))
        << f;
  }
}

TEST_P(CurveTable, BoxHoldsTheCurveTightly) {
  CurvePtr c(GetParam().make());
  CBox2<double> b = c->Box(), s;
  for (int i = 0; i <= 2000; ++i) {
    CVec2<double> p = c->GetPoint(c->StartT() + c->GetRange().Length() * i / 2000);
    EXPECT_TRUE(b.Contains(p, 1e-9)) << i;
    s.Add(p);
  }
  // Containment alone would accept an oversized box, so its sides are also compared with the
  // extent of the samples. The slack of 1e-4 allows for an extreme that falls between two samples.
  EXPECT_NEAR(b.min.x, s.min.x, 1e-4);
  EXPECT_NEAR(b.max.x, s.max.x, 1e-4);
  EXPECT_NEAR(b.min.y, s.min.y, 1e-4);
  EXPECT_NEAR(b.max.y, s.max.y, 1e-4);
}

TEST_P(CurveTable, NurbsFormHasTheSamePointsAndRange) {
  CurvePtr c(GetParam().make());
  test::Owned<CNurbsCurve2d> n(c->NurbsCurve());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Type(), 3);
  EXPECT_EQ(n->GetRange(), c->GetRange());
  // A spline with n control points of degree p has n + p + 1 knots.
  EXPECT_EQ(static_cast<int>(n->Knots().size()), n->CtrlPtCount() + n->Degree() + 1);
  EXPECT_NEAR(Dist(n->StartPoint(), c->StartPoint()), 0, 1e-12 * (1 + c->Length()));
  EXPECT_NEAR(Dist(n->EndPoint(), c->EndPoint()), 0, 1e-12 * (1 + c->Length()));
  double tol = GetParam().exactNurbs ? 1e-10 : 1e-9 * c->Length() + 1e-12;
  for (int i = 0; i <= 50; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 50;
    CVec2<double> q = n->GetPoint(t);
    // Between knots the NURBS form may run at a different pace than the original, as a rational
    // arc does. Each of its points is therefore compared with the nearest point of the original,
    // not the one at equal t.
    CVec2<double> foot = c->GetPoint(c->GetNearestT(q, 1e-12));
    EXPECT_NEAR(Dist(q, foot), 0, tol) << t;
  }
  // Parameters are kept at the span knots.
  for (double k : n->Knots()) EXPECT_NEAR(Dist(n->GetPoint(k), c->GetPoint(k)), 0, tol) << k;
  CurvePtr part(c->Clone());
  double a = c->StartT() + 0.25 * c->GetRange().Length(), b = c->EndT();
  // A partial range must start at the original curve's point for a, here a quarter of the way
  // along.
  test::Owned<CNurbsCurve2d> np(c->NurbsCurve(CInterval<double>(a, b)));
  ASSERT_NE(np, nullptr);
  EXPECT_NEAR(Dist(np->StartPoint(), c->GetPoint(a)), 0, 1e-10);
}

TEST_P(CurveTable, RigidTransformAndItsInverse) {
  CurvePtr c(GetParam().make()), m(GetParam().make());
  m->Rotate({3, -2}, 0.7);
  m->Move({10, 5});
  for (int i = 0; i <= 10; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 10;
    // The expected point is worked out by hand: shift the pivot (3, -2) to the origin, turn by
    // 0.7, then shift back. Adding the later move of (10, 5) gives the total shift (13, 3).
    CVec2<double> p = c->GetPoint(t) - CVec2<double>(3, -2);
    CVec2<double> q{p.x * std::cos(0.7) - p.y * std::sin(0.7),
                    p.x * std::sin(0.7) + p.y * std::cos(0.7)};
    EXPECT_NEAR(Dist(m->GetPoint(t), q + CVec2<double>(13, 3)), 0, 1e-9) << t;
  }
  // A mirror keeps the points mirrored and the parameters.
  CurvePtr o(GetParam().make());
  // With false the mirror maps x to -x and leaves y alone. Parameters stay with their points, but
  // the direction of turning flips.
  o->OverTurn(false);
  for (int i = 0; i <= 10; ++i) {
    double t = c->StartT() + c->GetRange().Length() * i / 10;
    CVec2<double> p = c->GetPoint(t);
    EXPECT_NEAR(Dist(o->GetPoint(t), CVec2<double>(-p.x, p.y)), 0, 1e-9) << t;
  }
  EXPECT_EQ(SenseOf(*o), -GetParam().sense);
}

TEST_P(CurveTable, CurvatureMatchesTheGenericFormula) {
  CurvePtr c(GetParam().make());
  for (double f : {0.0, 0.3, 1.0}) {
    double t = c->StartT() + f * c->GetRange().Length();
    // Naming the base class bypasses the virtual call, so the class's own curvature is measured
    // against the general formula from derivatives.
    EXPECT_NEAR(c->GetCurvature(t), c->CCurve2d::GetCurvature(t), 1e-9) << f;
  }
}

TEST_P(CurveTable, CloneIsIndependent) {
  CurvePtr c(GetParam().make());
  CurvePtr k(c->Clone());
  CVec2<double> p = c->StartPoint();
  // If the copy shared its data with the original, moving it would drag the original's start point
  // along.
  k->Move({100, 100});
  EXPECT_EQ(c->StartPoint(), p);
  EXPECT_EQ(k->Type(), c->Type());
  EXPECT_EQ(k->GetRange(), c->GetRange());
}

// Each factory runs anew whenever a test calls it. The last argument turns the row's name into the
// test name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Classes, CurveTable,
    ::testing::Values(CurveCase{"Line",
                                [] {
                                  // The line runs 30 across and 40 up, so its length is 50. It is
                                  // also the case with zero curvature.
                                  return new CLine2d({1, 2}, {31, 42});
                                },
                                1, 0, true},
                      CurveCase{"ArcCounterClockwise",
                                [] {
                                  return new CArc2d({5, 5}, 20.0, 0.3, 2.5);
                                },
                                2, 1, true},
                      CurveCase{"ArcClockwise",
                                [] {
                                  // Clockwise from 2.5 to -1.0 sweeps 3.5 radians, a length of 70
                                  // at radius 20.
                                  return new CArc2d({5, 5}, 20.0, 2.5, -1.0, -1);
                                },
                                2, -1, true},
                      CurveCase{"Ellipse",
                                [] {
                                  return new CEllipse2d({1, -1}, {1, 1}, 30.0, 12.0, 0.2, 4.0, 1);
                                },
                                4, 1, true},
                      CurveCase{"EllipseClockwise",
                                [] {
                                  // The first radius is the smaller one here, so nothing may
                                  // assume that the larger comes first.
                                  return new CEllipse2d({0, 0}, {0, 1}, 10.0, 25.0, 1.0, -2.0, -1);
                                },
                                4, -1, true},
                      CurveCase{"Nurbs", [] { return SampleNurbs(); }, 3, 0, true},
                      CurveCase{"Spiral",
                                [] {
                                  // The frame's x axis points along world y, so the curve is
                                  // tested away from both the origin and the default axes. Its
                                  // NURBS form is a fit, which is why the exact flag is false.
                                  return new CSpiralLine2d(
                                      CCoord3<double>({2, 3, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}),
                                      10.0, 25.0, 3 * kPi, 1);
                                },
                                5, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
