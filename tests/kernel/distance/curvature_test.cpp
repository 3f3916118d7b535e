/*
 * Checks the list of curvature events that CurvatureExtremals finds along a 2D curve: maxima,
 * minima, inflections, jumps and the curve's ends. An ellipse has known extremes, an arc and a
 * line have none between their ends, and two joined arcs have a jump. OfKind splits the mixed list
 * by kind so each group can be counted and indexed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "support/owned.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;

// Keeps the input's order, so maxima[0] and maxima[1] below rely on the list being sorted by t.
std::vector<CurvatureExtremum> OfKind(const std::vector<CurvatureExtremum>& all, int kind) {
  std::vector<CurvatureExtremum> out;
  for (const CurvatureExtremum& e : all)
    if (e.kind == kind) out.push_back(e);
  return out;
}

TEST(CurvatureExtremals, EllipseAxisEnds) {
  const double a = 4, b = 2;
  CEllipse2d ellipse(V2(0, 0), V2(1, 0), a, b, 0.0, 2 * kPi, 1);
  std::vector<CurvatureExtremum> ex;
  ASSERT_TRUE(CurvatureExtremals(&ellipse, 1e-6, ex));
  std::vector<CurvatureExtremum> maxima = OfKind(ex, kCurvatureMaximum);
  std::vector<CurvatureExtremum> minima = OfKind(ex, kCurvatureMinimum);
  // The maximum at t = 0 is also an end of the range and is listed under both kinds, but the
  // closing point at 2π·a does not count as a third maximum.
  ASSERT_EQ(maxima.size(), 2u);
  ASSERT_EQ(minima.size(), 2u);
  // Maxima a/b² at the major-axis ends (angles 0 and π, parameters 0 and π·a); minima b/a² at
  // the minor-axis ends.
  EXPECT_NEAR(maxima[0].t, 0, 1e-6);
  EXPECT_NEAR(maxima[1].t, kPi * a, 1e-6);
  EXPECT_NEAR(minima[0].t, kPi / 2 * a, 1e-6);
  EXPECT_NEAR(minima[1].t, 3 * kPi / 2 * a, 1e-6);
  // With a = 4 and b = 2 the maxima are 4 / 4 = 1 and the minima 2 / 16 = 0.125.
  for (const CurvatureExtremum& e : maxima) EXPECT_NEAR(e.curvature, a / (b * b), 1e-9);
  for (const CurvatureExtremum& e : minima) EXPECT_NEAR(e.curvature, b / (a * a), 1e-9);
  EXPECT_EQ(OfKind(ex, kCurvatureEnd).size(), 2u);
  EXPECT_TRUE(OfKind(ex, kCurvatureInflection).empty());
  for (size_t i = 1; i < ex.size(); ++i) EXPECT_LE(ex[i - 1].t, ex[i].t);
}

TEST(CurvatureExtremals, ConstantCurvatureHasEndsOnly) {
  CArc2d arc(V2(0, 0), 3, 0.0, kPi, 1);
  std::vector<CurvatureExtremum> ex;
  ASSERT_TRUE(CurvatureExtremals(&arc, 0, ex));
  ASSERT_EQ(ex.size(), 2u);
  EXPECT_EQ(ex[0].kind, kCurvatureEnd);
  EXPECT_NEAR(ex[0].curvature, 1.0 / 3, 1e-12);
  CLine2d line(V2(0, 0), V2(1, 0));
  // Cleared so that the count of 2 comes from the line alone.
  ex.clear();
  ASSERT_TRUE(CurvatureExtremals(&line, 0, ex));
  EXPECT_EQ(ex.size(), 2u);
  EXPECT_FALSE(CurvatureExtremals(nullptr, 0, ex));
}

TEST(CurvatureExtremals, SCurveInflectionAndJoint) {
  // Two quarter arcs joined into an S (the curvature jumps from +1 to -1 at the joint), as one
  // NURBS.
  CArc2d first(V2(0, 1), 1, -kPi / 2, 0.0, 1);
  // Starts at (1, 1), where the first arc ends, and both head straight up there. The tangents
  // agree while the turning sense flips, which is what a G1 merge needs.
  CArc2d second(V2(2, 1), 1, kPi, kPi / 2, -1);
  CNurbsCurve2d* s = first.NurbsCurve();
  // Owned takes each curve before the assertions, because a failing ASSERT returns from the test
  // at once.
  test::Owned<CNurbsCurve2d> releaseS(s);
  CNurbsCurve2d* t = second.NurbsCurve();
  test::Owned<CNurbsCurve2d> releaseT(t);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(s->MergeCurve_G1(t, 1e-6));
  std::vector<CurvatureExtremum> ex;
  ASSERT_TRUE(CurvatureExtremals(s, 1e-6, ex));
  EXPECT_EQ(OfKind(ex, kCurvatureJump).size(), 1u);
}

}  // namespace
}  // namespace ormo
