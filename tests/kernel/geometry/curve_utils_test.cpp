/*
 * Checks the free functions and the merger that build new 2-D curves from given ones: merging
 * neighbours, carrying a curve between frames, sampling, cubic fitting and line crossing. Each
 * test builds curves with known geometry, calls one of these and compares the result with values
 * worked out by hand. New curves come back as raw pointers that the test must release, either
 * through CurvePtr or by an explicit Free, while curves on the stack are only lent by address.
 * Refusals are tested as well: null for a curve, false for a status.
 */
#include "ormo/kernel/curve_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/spiral2d.h"
#include "support/owned.h"

namespace ormo {
namespace {

using CurvePtr = test::Owned<CCurve2d>;

double Dist(const CVec2<double>& a, const CVec2<double>& b) { return (a - b).Length(); }

// Strict baseline shared by the merge tests: a merged curve may not close on itself and a
// zero-length piece is not swallowed. Mode 2 accepts arcs as well as lines, whereas mode 0 stops
// at lines. Loosening a value here changes what the refusal cases prove.
CurveMergeOption MergeOption() {
  CurveMergeOption o;
  o.mode = 2;
  o.distTol = 1e-6;
  o.angleTol = 1e-6;
  o.allowClosed = false;
  o.absorbZeroLength = false;
  o.checkTangent = true;
  return o;
}

// The first line runs from x = 2 to x = 5 with x as its parameter, and the second adds a length of
// 4, so the merged range must be [2, 9]. A merge that restarted the parameter at 0 would give [0,
// 7] and fail.
TEST(CurveMerger, CollinearLinesMergeKeepingFirstsStart) {
  CLine2d a({0, 0}, {1, 0}, CInterval<double>(2, 5));
  CLine2d b({5, 0}, {9, 0});
  CCurve2d* out = nullptr;
  ASSERT_TRUE(CurveMerger(MergeOption()).MergeCurves(&a, &b, out));
  CurvePtr m(out);
  EXPECT_EQ(m->Type(), 1);
  EXPECT_EQ(m->GetRange(), CInterval<double>(2, 9));
  EXPECT_EQ(m->StartPoint(), a.StartPoint());
  EXPECT_NEAR(Dist(m->EndPoint(), {9, 0}), 0, 1e-15);
}

// Arcs are parametrised by length, not by angle: radius 2 up to angle 2.5 gives an end parameter
// of 2 * 2.5 = 5. The clockwise pair repeats the merge with falling angles, 2.5 to 1 and then 1 to
// 0.
TEST(CurveMerger, CoCircularArcsMerge) {
  CArc2d a({1, 1}, 2.0, 0.0, 1.0), b({1, 1}, 2.0, 1.0, 2.5);
  CCurve2d* out = nullptr;
  ASSERT_TRUE(CurveMerger(MergeOption()).MergeCurves(&a, &b, out));
  CurvePtr m(out);
  EXPECT_EQ(m->Type(), 2);
  EXPECT_EQ(m->StartT(), a.StartT());
  EXPECT_NEAR(m->EndT(), 5.0, 1e-14);
  EXPECT_NEAR(Dist(m->EndPoint(), b.EndPoint()), 0, 1e-14);
  CArc2d cw({1, 1}, 2.0, 2.5, 1.0, -1), cw2({1, 1}, 2.0, 1.0, 0.0, -1);
  // The pointer can be reused here because m already owns the first result.
  ASSERT_TRUE(CurveMerger(MergeOption()).MergeCurves(&cw, &cw2, out));
  CurvePtr n(out);
  EXPECT_NEAR(Dist(n->EndPoint(), cw2.EndPoint()), 0, 1e-14);
}

// The curves are given as factories, so each test run makes its own pair and can free it; a stored
// pointer would be shared through the copies of the parameter.
struct RefusedCase {
  const char* name;
  std::function<CCurve2d*()> first, second;
};

class CurveMergerRefuses : public ::testing::TestWithParam<RefusedCase> {};

// The output starts as a non-null dummy so that the final check proves the merger wrote null on
// refusal. The dummy is never dereferenced.
TEST_P(CurveMergerRefuses, NoMergedCurve) {
  CurvePtr a(GetParam().first()), b(GetParam().second());
  CCurve2d* out = reinterpret_cast<CCurve2d*>(&a);  // must be reset to null
  EXPECT_FALSE(CurveMerger(MergeOption()).MergeCurves(a.get(), b.get(), out));
  EXPECT_EQ(out, nullptr);
}

// Each case aims at one reason to refuse under the strict options, and the name given here becomes
// the suffix of the test name, so it must be unique and hold only characters that GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(Cases, CurveMergerRefuses,
                         ::testing::Values(RefusedCase{"Kink",
                                                       [] {
                                                         return new CLine2d({0, 0}, {5, 0});
                                                       },
                                                       [] {
                                                         return new CLine2d({5, 0}, {9, 1});
                                                       }},
                                           RefusedCase{"Gap",
                                                       [] {
                                                         return new CLine2d({0, 0}, {5, 0});
                                                       },
                                                       [] {
                                                         // The gap of 0.001 is a thousand times the distance
                                                         // tolerance of 1e-6, while direction and carrier
                                                         // still agree.
                                                         return new CLine2d({5.001, 0}, {9, 0});
                                                       }},
                                           RefusedCase{"Backwards",
                                                       [] {
                                                         return new CLine2d({0, 0}, {5, 0});
                                                       },
                                                       [] {
                                                         // The ends meet and the carrier is the same, but the
                                                         // direction turns by half a circle, so joining them
                                                         // would fold the line back over itself.
                                                         return new CLine2d({5, 0}, {2, 0});
                                                       }},
                                           RefusedCase{"OtherRadius",
                                                       [] {
                                                         return new CArc2d({0, 0}, 2.0, 0.0, 1.0);
                                                       },
                                                       [] {
                                                         // With both arcs meeting at angle 1, the different
                                                         // radii also leave the end points 0.1 apart.
                                                         return new CArc2d({0, 0}, 2.1, 1.0, 2.0);
                                                       }},
                                           RefusedCase{"ArcThenLine",
                                                       [] {
                                                         return new CArc2d({0, 0}, 2.0, -1.0, 0.0);
                                                       },
                                                       [] {
                                                         // The joint is smooth: the arc reaches (2, 0)
                                                         // heading along +Y, and the line leaves the same
                                                         // way. What stands against the merge is that the
                                                         // curves are of different kinds.
                                                         return new CLine2d({2, 0}, {2, 5});
                                                       }},
                                           RefusedCase{
                                               "ClosingFullCircle",
                                               [] {
                                                 return new CArc2d({0, 0}, 2.0, 0.0, kPi);
                                               },
                                               [] {
                                                 // The two halves share centre, radius and tangent,
                                                 // so only the ban on closed results refuses them;
                                                 // the same pair merges once allowClosed is set.
                                                 return new CArc2d({0, 0}, 2.0, kPi, 2 * kPi);
                                               }},
                                           RefusedCase{"ZeroLengthSecond",
                                                       [] {
                                                         return new CLine2d({0, 0}, {5, 0});
                                                       },
                                                       [] {
                                                         return new CLine2d({5, 0}, {5, 0});
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes the closing circle and the zero-length line from the refusal cases and turns on the option
// that each of them needs. Absorbing the point-like line must leave the first range unchanged.
TEST(CurveMerger, OptionsOpenWhatTheDefaultsRefuse) {
  CurveMergeOption o = MergeOption();
  o.allowClosed = true;
  o.absorbZeroLength = true;
  CArc2d a({0, 0}, 2.0, 0.0, kPi), b({0, 0}, 2.0, kPi, 2 * kPi);
  CCurve2d* out = nullptr;
  ASSERT_TRUE(CurveMerger(o).MergeCurves(&a, &b, out));
  EXPECT_TRUE(out->IsClosed());
  // Freed by hand because the next merge overwrites the pointer.
  out->Free();
  CLine2d l({0, 0}, {5, 0}), z({5, 0}, {5, 0});
  ASSERT_TRUE(CurveMerger(o).MergeCurves(&l, &z, out));
  EXPECT_EQ(out->GetRange(), l.GetRange());
  out->Free();
  // The two arcs share a circle and would merge under mode 2, so the refusal comes from the mode
  // alone.
  o.mode = 0;  // lines only
  CArc2d c({0, 0}, 2.0, 0.0, 1.0), d({0, 0}, 2.0, 1.0, 2.0);
  EXPECT_FALSE(CurveMerger(o).MergeCurves(&c, &d, out));
  EXPECT_FALSE(CurveMerger(o).MergeCurves(nullptr, &d, out));
}

// In the flipped frame y changes sign, so the start (4, 2) becomes (4, -2), the end (1, 5) becomes
// (1, -5), and a counter-clockwise arc has to turn clockwise. The moved frame keeps its normal, so
// the sense stays 1.
TEST(ProjectCurve2d, MirroredFrameFlipsAnArcsSense) {
  CCoord3<double> a({10, 20, 30}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  CCoord3<double> flipped(a.origin, a.X, -a.Y, -a.Z);
  CArc2d arc({1, 2}, 3.0, 0.0, kPi / 2);
  CurvePtr p(ProjectCurve2d(a, &arc, flipped, false));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Type(), 2);
  EXPECT_EQ(static_cast<CArc2d*>(p.get())->ClockSign(), -1);
  EXPECT_NEAR(Dist(p->StartPoint(), {4, -2}), 0, 1e-14);
  EXPECT_NEAR(Dist(p->EndPoint(), {1, -5}), 0, 1e-14);
  // Same plane, shifted origin: the same points in the other frame.
  CCoord3<double> moved({12, 20, 30}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  CurvePtr q(ProjectCurve2d(a, &arc, moved, true));
  ASSERT_NE(q, nullptr);
  // In space the start is (14, 22, 30), which is (2, 2, 0) from the moved origin. Along the turned
  // axes that reads 2 and -2.
  EXPECT_NEAR(Dist(q->StartPoint(), {2, -(4 - 2)}), 0, 1e-14);
  EXPECT_EQ(static_cast<CArc2d*>(q.get())->ClockSign(), 1);
}

// Carrying a circle of radius 2 vertically onto a plane tilted by 0.5 leaves the radius along Y at
// 2 and stretches the other to 2 / cos 0.5, about 2.28.
TEST(OrientProjectCurve2d, ArcOntoATiltedPlaneBecomesAnEllipse) {
  CCoord3<double> src;  // identity
  double c = std::cos(0.5), s = std::sin(0.5);
  CCoord3<double> tgt({0, 0, 5}, {c, 0, s}, {0, 1, 0}, {-s, 0, c});  // tilted about Y
  CArc2d arc({1, 1}, 2.0, 0.3, 2.0);
  CVec3<double> dir(0, 0, 1);
  CurvePtr e(OrientProjectCurve2d(src, &arc, tgt, dir, true));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Type(), 4);
  const auto* el = static_cast<const CEllipse2d*>(e.get());
  // Compared through min and max, so the test does not depend on which of the two axes is stored
  // as the major one.
  EXPECT_NEAR(std::min(el->MajorRadius(), el->MinorRadius()), 2, 1e-12);
  EXPECT_NEAR(std::max(el->MajorRadius(), el->MinorRadius()), 2 / c, 1e-12);
  // Every point of the arc, carried vertically, lands on the ellipse in order.
  for (int i = 0; i <= 20; ++i) {
    double t = arc.StartT() + arc.GetRange().Length() * i / 20;
    CVec2<double> p = arc.GetPoint(t);
    // Follows from the plane's normal (-s, 0, c): -s * x + c * (z - 5) = 0.
    double z = 5 + p.x * s / c;  // the tilted plane over (x, y)
    CVec3<double> d = CVec3<double>(p.x, p.y, z) - tgt.origin;
    CVec2<double> q(d * tgt.X, d * tgt.Y);
    // Equal fractions of both ranges must give matching points, which holds because the projection
    // is linear and keeps the angle of the circle as the parameter angle of the ellipse.
    double te = e->StartT() + e->GetRange().Length() * i / 20;
    EXPECT_NEAR(Dist(e->GetPoint(te), q), 0, 1e-12) << i;
  }
}

// The last argument decides what happens when the exact image has no matching curve type: with
// true the spiral is refused, with false it comes back as a fitted NURBS curve. A NURBS curve
// needs no fit and keeps its parameter.
TEST(OrientProjectCurve2d, NurbsStaysNurbsAndSpiralsNeedAFit) {
  CCoord3<double> src;
  CCoord3<double> tgt({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // the XZ plane
  CVec3<double> dir(0, 1, 1);
  CNurbsCurve2d n(2, {{0, 0, 1}, {1, 2, 2}, {3, 0, 1}}, {0, 0, 0, 1, 1, 1});
  CurvePtr p(OrientProjectCurve2d(src, &n, tgt, dir, true));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Type(), 3);
  // (x, y, 0) carried along (0, 1, 1) onto y = 0 lands at (x, 0, -y): 2-D (x, -y).
  for (double t : {0.0, 0.3, 1.0}) {
    CVec2<double> a = n.GetPoint(t);
    EXPECT_NEAR(Dist(p->GetPoint(t), {a.x, -a.y}), 0, 1e-14);
  }
  CSpiralLine2d sp(CCoord3<double>(), 2.0, 4.0, kPi, 1);
  CCoord3<double> tilted({0, 0, 0}, {1, 0, 0}, {0, 0.6, 0.8}, {0, -0.8, 0.6});
  EXPECT_EQ(OrientProjectCurve2d(src, &sp, tilted, {0, 0, 1}, true), nullptr);
  CurvePtr fit(OrientProjectCurve2d(src, &sp, tilted, {0, 0, 1}, false));
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(fit->Type(), 3);
  CVec2<double> a = sp.GetPoint(3.0);
  // A vertical carry onto a plane whose Y axis is (0, 0.6, 0.8) stretches y by 1 / 0.6. The looser
  // tolerance allows for the fit, which must still keep the spiral's parameter.
  EXPECT_NEAR(Dist(fit->GetPoint(3.0), {a.x, a.y / 0.6}), 0, 1e-7);
  EXPECT_EQ(OrientProjectCurve2d(src, &n, tgt, {1, 0, 0}, true), nullptr);  // along the plane
  EXPECT_EQ(OrientProjectCurve2d(src, nullptr, tgt, dir, true), nullptr);
}

// For radius 10 a sagitta of 0.01 allows steps of 2 * acos(0.999), about 0.0894, which is tighter
// than the angle bound of 0.1. The half circle therefore needs at least 36 spans.
TEST(Curve2dDiscreteInfo, SamplesCoverTheCurveWithinTheBounds) {
  CArc2d arc({0, 0}, 10.0, 0.0, kPi);
  std::vector<CurvePoint2d> s;
  const double chord = 0.01, angle = 0.1;
  ASSERT_TRUE(Curve2dDiscreteInfo(&arc, s, chord, angle, 2, true));
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s.front().t, arc.StartT());
  EXPECT_EQ(s.back().t, arc.EndT());
  for (size_t i = 1; i < s.size(); ++i) {
    EXPECT_GT(s[i].t, s[i - 1].t);
    // The parameter is arc length, so dividing by the radius 10 gives the angle of the step.
    double dphi = (s[i].t - s[i - 1].t) / 10;
    EXPECT_LE(10 * (1 - std::cos(dphi / 2)), chord + 1e-15);  // sagitta
    EXPECT_LE(dphi, angle + 1e-15);
  }
  // Curvature is 1 / 10. Under arc length the first derivative has length 1 and the second has the
  // curvature as its length.
  EXPECT_NEAR(s[1].k, 0.1, 1e-15);
  EXPECT_NEAR(s[1].d1.Length(), 1, 1e-15);
  EXPECT_NEAR(s[1].d2.Length(), 0.1, 1e-15);
  EXPECT_EQ(s[1].point, arc.GetPoint(s[1].t));
}

// A line needs only its two ends, so a larger count can come only from the requested minimum: five
// samples over length 10 are 2.5 apart, putting the third at 5. A null curve must also empty the
// vector left from the previous call.
TEST(Curve2dDiscreteInfo, MinimumCountAndLines) {
  CLine2d l({0, 0}, {10, 0});
  std::vector<CurvePoint2d> s;
  ASSERT_TRUE(Curve2dDiscreteInfo(&l, s, 0.1, 0.1, 2, false));
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].k, 0);
  EXPECT_EQ(s[1].d1, CVec2<double>(0, 0));  // not asked for
  ASSERT_TRUE(Curve2dDiscreteInfo(&l, s, 0.1, 0.1, 5, true));
  EXPECT_EQ(s.size(), 5u);
  EXPECT_EQ(s[2].t, 5);
  EXPECT_FALSE(Curve2dDiscreteInfo(nullptr, s, 0.1, 0.1, 2, true));
  EXPECT_TRUE(s.empty());
  CArc2d circle({0, 0}, 1.0, 0.0, 2 * kPi);
  ASSERT_TRUE(Curve2dDiscreteInfo(&circle, s, 0, 0, 2, false));  // zero tolerances: bounded
  EXPECT_LE(s.size(), 100000u);
  EXPECT_EQ(s.back().t, circle.EndT());
}

// The curve (t, |t|^3 + sin t) on [-2, 2]: its derivative is continuous, its second is not at 0;
// and (t, |t|) whose derivative jumps at 0.
TEST(Curve2dFitCubic, FitsWithinTheToleranceAndKeepsJointsSharp) {
  // The sampler returns the point and its derivative together, and its result tells the fit
  // whether the parameter could be evaluated.
  auto smooth = [](double t, CVec2<double>& p, CVec2<double>& d) {
    p = {t, std::fabs(t) * t * t + std::sin(t)};
    d = {1, 3 * std::fabs(t) * t + std::cos(t)};
    return true;
  };
  auto kinked = [](double t, CVec2<double>& p, CVec2<double>& d) {
    p = {t, std::fabs(t)};
    d = {1, t < 0 ? -1.0 : 1.0};
    return true;
  };
  // Checked at 1001 parameters against the curve itself, at equal t, so the fit must keep the
  // parametrisation and not just the shape.
  for (double tol : {1e-3, 1e-7}) {
    CurvePtr fit(Curve2dFitCubic(smooth, {-2, 2}, {}, tol, 4096));
    ASSERT_NE(fit, nullptr);
    for (int i = 0; i <= 1000; ++i) {
      const double t = -2 + 4.0 * i / 1000;
      CVec2<double> p, d;
      smooth(t, p, d);
      EXPECT_LE(Dist(fit->GetPoint(t), p), tol) << "t = " << t;
    }
  }
  // At a joint the kink is exact with one span each side; a C1 fit has to halve its spans
  // down to the corner.
  CurvePtr sharp(Curve2dFitCubic(kinked, {-1, 1}, {0.0}, 1e-9, 16));
  ASSERT_NE(sharp, nullptr);
  // Two cubic spans of four control points share the one at the joint: 4 + 4 - 1 = 7.
  EXPECT_EQ(static_cast<const CNurbsCurve2d*>(sharp.get())->CtrlPtCount(), 7);
  EXPECT_LE(Dist(sharp->GetPoint(-0.3), {-0.3, 0.3}), 1e-12);
  // Without the joint, 16 spans cannot follow the corner to 1e-9, and the result is null, not a
  // curve outside the tolerance.
  EXPECT_EQ(Curve2dFitCubic(kinked, {-1, 1}, {}, 1e-9, 16), nullptr);
  // Too few spans, a failing sampler, bad breakpoints.
  EXPECT_EQ(Curve2dFitCubic(smooth, {-2, 2}, {}, 1e-9, 2), nullptr);
  // Fails from t = 0.5 on, so the second half of the range cannot be sampled.
  auto failing = [](double t, CVec2<double>&, CVec2<double>&) { return t < 0.5; };
  EXPECT_EQ(Curve2dFitCubic(failing, {0, 1}, {}, 1e-3, 64), nullptr);
  EXPECT_EQ(Curve2dFitCubic(smooth, {1}, {}, 1e-3, 64), nullptr);
  EXPECT_EQ(Curve2dFitCubic(smooth, {1, 1}, {}, 1e-3, 64), nullptr);
  EXPECT_EQ(Curve2dFitCubic(smooth, {0, 1}, {}, 0, 64), nullptr);
}

// The crossing at the origin lies outside both ranges, which are [0, 1], yet it must be found: the
// lines count as unbounded. Lines that are parallel, even in opposite directions, and a line
// without length have no answer.
TEST(LineLineInter, CrossingOfTheCarriers) {
  CLine2d x0({0, 5}, {0, 1}, CInterval<double>(0, 1));   // x = 0, parameter y - 5
  CLine2d y0({-3, 0}, {1, 0}, CInterval<double>(0, 1));  // y = 0, parameter x + 3
  double s = 0, t = 0;
  ASSERT_TRUE(LineLineInter(x0, y0, s, t));
  EXPECT_NEAR(s, -5, 1e-15);
  EXPECT_NEAR(t, 3, 1e-15);
  CLine2d parallel({1, 0}, {0, -1}, CInterval<double>(0, 1));
  EXPECT_FALSE(LineLineInter(x0, parallel, s, t));
  CLine2d point({0, 0}, {0, 0});
  EXPECT_FALSE(LineLineInter(x0, point, s, t));
}

}  // namespace
}  // namespace ormo
