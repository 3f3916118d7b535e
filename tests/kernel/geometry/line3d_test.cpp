/*
 * Checks the space line CLine3d, whose parameter is the arc length measured from a fixed base
 * point along a unit direction. The tests cover construction, evaluation, projection, trimming,
 * reversal, splitting, affine maps and copying. Trimming and extending must not shift the
 * parameter of an existing point, and several tests record a point beforehand to prove it. Curves
 * handed back as raw pointers by Subdivide and Clone belong to the test, which ends their life
 * with Free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"
#include "support/checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

TEST(Line3d, SegmentIsParameterisedByArcLength) {
  CLine3d line(V3(1, 1, 1), V3(4, 5, 1));  // a 3-4-5 segment
  EXPECT_EQ(line.Type(), 100);
  EXPECT_EQ(line.StartT(), 0.0);
  EXPECT_DOUBLE_EQ(line.EndT(), 5.0);
  EXPECT_DOUBLE_EQ(line.Length(), 5.0);
  EXPECT_DOUBLE_EQ(line.ApprLength(), 5.0);
  EXPECT_VEC_NEAR(line.Dir(), V3(0.6, 0.8, 0), 1e-15);
  EXPECT_VEC_NEAR(line.GetPoint(line.StartT()), line.StartPoint(), 0);
  EXPECT_VEC_NEAR(line.EndPoint(), V3(4, 5, 1), 1e-14);
  EXPECT_VEC_NEAR(line.GetPoint(2.5), V3(2.5, 3, 1), 1e-14);
  EXPECT_DOUBLE_EQ(line.StartVt().Length(), 1.0);
  EXPECT_DOUBLE_EQ(line.GetFirstDer(1.0).Length(), 1.0);
  EXPECT_EQ(line.GetCurvature(1.0), 0.0);
  EXPECT_FALSE(line.IsClosed());
  EXPECT_TRUE(line.IsLine());
  EXPECT_FALSE(line.IsDegenerate());
}

TEST(Line3d, PointDirectionFormNormalisesTheDirection) {
  // The direction has length 10 but only its orientation counts, so the range [-1, 3] about z = 2
  // runs from z = 1 to z = 5.
  CLine3d line(V3(0, 0, 2), V3(0, 0, 10), CInterval<double>(-1, 3));
  EXPECT_VEC_NEAR(line.Dir(), V3(0, 0, 1), 0);
  EXPECT_VEC_NEAR(line.StartPoint(), V3(0, 0, 1), 0);
  EXPECT_VEC_NEAR(line.EndPoint(), V3(0, 0, 5), 0);
  // The bounds may come in either order: from 2 down to 0 still measures a positive 2.
  EXPECT_DOUBLE_EQ(line.Length(2, 0), 2.0);
}

TEST(Line3d, ZeroLengthLineIsLegalAndDegenerate) {
  CLine3d line(V3(1, 2, 3), V3(1, 2, 3));
  // In contrast to CLine2d, a space line between two equal points does report itself as
  // degenerate, though it can still be evaluated.
  EXPECT_TRUE(line.IsDegenerate());
  EXPECT_EQ(line.Length(), 0.0);
  EXPECT_VEC_NEAR(line.GetPoint(7.0), V3(1, 2, 3), 0);
  EXPECT_VEC_NEAR(line.StartVt(), V3(0, 0, 0), 0);
  EXPECT_FALSE(line.IsClosed());
  EXPECT_FALSE(line.CanSubdivide(0.0));
  // With a zero direction the projection has nothing to measure along and settles on parameter 0
  // instead of a result that is not a number.
  EXPECT_EQ(line.GetNearestT(V3(5, 5, 5), 1e-6), 0.0);
  // The length is 0 although the range spans 5, because no parameter moves the point.
  CLine3d zeroDir(V3(0, 0, 0), V3(0, 0, 0), CInterval<double>(0, 5));
  EXPECT_TRUE(zeroDir.IsDegenerate());
  EXPECT_EQ(zeroDir.Length(), 0.0);
}

TEST(Line3d, UnboundedRangeStaysFinite) {
  // The second vector is a direction in this form. After normalising, the box corners are of the
  // order of 1e100, and their squares still fit into a double.
  CLine3d line(V3(1, 0, 0), V3(1, 1, 0), CInterval<double>(-1e100, 1e100));
  EXPECT_DOUBLE_EQ(line.Length(), 2e100);
  CBox3<double> box = line.Box();
  EXPECT_TRUE(std::isfinite(box.Diagonal()));
  EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.max.y));
  // The end moves from 1e100 to 2e100, so extending an unbounded line again must not overflow
  // either.
  line.Extend(1e100, true);
  EXPECT_DOUBLE_EQ(line.EndT(), 2e100);
  EXPECT_TRUE(std::isfinite(line.Length()));
}

TEST(Line3d, NearestParameterProjectsOntoTheCarrier) {
  CLine3d line(V3(0, 0, 0), V3(10, 0, 0));
  // Points beside the segment's extension give parameters outside [0, 10], here -2 and 12, because
  // the projection is not clamped to the ends.
  EXPECT_DOUBLE_EQ(line.GetNearestT(V3(-2, 3, 1), 1e-6), -2.0);
  EXPECT_DOUBLE_EQ(line.GetNearestT(V3(12, -1, 0), 1e-6), 12.0);
  EXPECT_DOUBLE_EQ(line.GetNearestT(V3(4, 5, 6), 1e-6), 4.0);
}

TEST(Line3d, TrimAndExtendKeepTheParameterOrigin) {
  CLine3d line(V3(0, 0, 0), V3(10, 0, 0));
  // Taken before any trimming, as the reference for the two later checks that parameter 3 still
  // names the same point.
  V3 at3 = line.GetPoint(3);
  line.SetStartT(2);
  line.SetEndT(8);
  EXPECT_VEC_NEAR(line.GetPoint(3), at3, 0);
  EXPECT_VEC_NEAR(line.StartPoint(), V3(2, 0, 0), 0);
  // The trimmed range [2, 8] grows by 5 at its start and by 1 at its end, giving [-3, 9].
  line.Extend(5, false);
  line.Extend(1, true);
  EXPECT_EQ(line.GetRange(), CInterval<double>(-3, 9));
  EXPECT_VEC_NEAR(line.GetPoint(3), at3, 0);
}

TEST(Line3d, ReverseNegatesTheRangeAndKeepsThePoints) {
  CLine3d line(V3(1, 2, 3), V3(0, 1, 0), CInterval<double>(2, 6));
  V3 start = line.StartPoint(), end = line.EndPoint(), at3 = line.GetPoint(3);
  // The end (1, 8, 3) was at parameter 6. With the direction now pointing to -Y it sits at -6,
  // which has become the start, while the base point remains (1, 2, 3).
  line.Reverse();
  EXPECT_EQ(line.GetRange(), CInterval<double>(-6, -2));
  EXPECT_VEC_NEAR(line.StartPoint(), end, 1e-15);
  EXPECT_VEC_NEAR(line.EndPoint(), start, 1e-15);
  EXPECT_VEC_NEAR(line.GetPoint(-3), at3, 1e-15);
  EXPECT_VEC_NEAR(line.Pos(), V3(1, 2, 3), 0);
  EXPECT_VEC_NEAR(line.StartVt(), V3(0, -1, 0), 0);
}

TEST(Line3d, SubdivideKeepSides) {
  CLine3d line(V3(0, 0, 0), V3(10, 0, 0));
  // Each side is cut from its own copy, since the call with a flag trims the line it is called on.
  CLine3d low = line, high = line;
  low.Subdivide(4, true);
  high.Subdivide(4, false);
  EXPECT_EQ(low.GetRange(), CInterval<double>(0, 4));
  EXPECT_EQ(high.GetRange(), CInterval<double>(4, 10));

  // The line shrinks to the lower part and the returned curve carries the upper one. Both keep the
  // original parameters, so the new piece starts at 4, not at 0.
  CCurve3d* rest = line.Subdivide(4);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(line.GetRange(), CInterval<double>(0, 4));
  EXPECT_EQ(rest->GetRange(), CInterval<double>(4, 10));
  EXPECT_EQ(rest->Type(), 100);
  rest->Free();

  CLine3d whole(V3(0, 0, 0), V3(10, 0, 0));
  CCurve3d *a = nullptr, *b = nullptr;
  // This form leaves the source line alone and delivers both parts as new curves, so there are two
  // objects to free.
  ASSERT_TRUE(whole.Subdivide(2.5, a, b, 1e-6));
  EXPECT_EQ(a->GetRange(), CInterval<double>(0, 2.5));
  EXPECT_EQ(b->GetRange(), CInterval<double>(2.5, 10));
  EXPECT_EQ(whole.GetRange(), CInterval<double>(0, 10));
  a->Free();
  b->Free();
  // A cut at the end is refused. The call also clears the output pointer, which until now still
  // held the address of a freed curve.
  EXPECT_FALSE(whole.Subdivide(10, a, b, 1e-6));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(whole.Subdivide(11), nullptr);
}

TEST(Line3d, CanSubdivideIsFalseAtTheEnds) {
  CLine3d line(V3(0, 0, 0), V3(10, 0, 0));
  EXPECT_FALSE(line.CanSubdivide(0));
  // Parameters are lengths, so a distance tolerance can be applied to them directly: a cut within
  // g_DistEpsilon of an end counts as being at that end.
  EXPECT_FALSE(line.CanSubdivide(g_DistEpsilon / 2));
  EXPECT_FALSE(line.CanSubdivide(10));
  EXPECT_FALSE(line.CanSubdivide(-1));
  EXPECT_TRUE(line.CanSubdivide(5));
}

// One affine map together with its expected effect on the segment from (1, 0, 0) to (3, 0, 0). The
// name becomes the suffix of the generated test name.
struct LineTransformCase {
  const char* name;
  CMatrix4<double> matrix;
  V3 start, end;      // expected images of (1, 0, 0) and (3, 0, 0)
  double rangeScale;  // the range of [0, 2] becomes [0, 2 * rangeScale]
};

// Fills the flat array in list order, four values to a row. The callers below each pass all
// sixteen, so no default entry survives.
CMatrix4<double> Rows(std::initializer_list<double> v) {
  CMatrix4<double> m;
  int i = 0;
  for (double x : v) m.m[i++] = x;
  return m;
}

class LineTransformTest : public ::testing::TestWithParam<LineTransformCase> {};

TEST_P(LineTransformTest, MapsTheEndsAndScalesTheRange) {
  const LineTransformCase& c = GetParam();
  // The segment has length 2 and so the range [0, 2].
  CLine3d line(V3(1, 0, 0), V3(3, 0, 0));
  ASSERT_TRUE(line.Transform(c.matrix));
  EXPECT_VEC_NEAR(line.StartPoint(), c.start, 1e-14);
  EXPECT_VEC_NEAR(line.EndPoint(), c.end, 1e-14);
  // The direction must stay a unit vector, so stretching shows up in the range: a scale by 3 gives
  // 6. A mirror changes the direction but leaves the range length at 2.
  EXPECT_NEAR(line.EndT() - line.StartT(), 2 * c.rangeScale, 1e-14);
  EXPECT_NEAR(line.Dir().Length(), 1.0, 1e-15);
}

// The last argument turns each case name into a test name, so the names must be unique and may
// contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Maps, LineTransformTest,
    ::testing::Values(
        LineTransformCase{"Translation", CMatrix4<double>::Translation(V3(0, 0, 5)), V3(1, 0, 5),
                          V3(3, 0, 5), 1},
        // Rows are the images of X, Y, Z, then the translation: X -> Y.
        LineTransformCase{"QuarterTurn", Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
                          V3(0, 1, 0), V3(0, 3, 0), 1},
        LineTransformCase{"MirrorX", Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
                          V3(-1, 0, 0), V3(-3, 0, 0), 1},
        LineTransformCase{"Scale3", Rows({3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}),
                          V3(3, 0, 0), V3(9, 0, 0), 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Line3d, ProjectiveMatrixIsRefused) {
  CLine3d line(V3(1, 0, 0), V3(3, 0, 0));
  CMatrix4<double> m;
  // The fourth column makes the homogeneous divisor depend on x, and distances along the image
  // would no longer be proportional to the parameter. The line refuses the map and stays where it
  // was.
  m.m[3] = 0.5;
  EXPECT_FALSE(line.Transform(m));
  EXPECT_VEC_NEAR(line.StartPoint(), V3(1, 0, 0), 0);
}

TEST(Line3d, ConeAndCloneAndTranslate) {
  CLine3d line(V3(0, 0, 0), V3(0, 0, 2));
  CurveCone cone = line.CalcCone(false);
  // A straight line has one tangent, so its cone has no opening and its axis is the line's
  // direction, here +Z.
  EXPECT_EQ(cone.angle, 0.0);
  EXPECT_EQ(cone.z, 1.0);
  // The clone is an independent object: moving it must leave the source in place, and it has to be
  // freed separately.
  CLine3d* copy = line.Clone();
  copy->Translate(V3(1, 0, 0));
  EXPECT_VEC_NEAR(line.StartPoint(), V3(0, 0, 0), 0);
  EXPECT_VEC_NEAR(copy->StartPoint(), V3(1, 0, 0), 0);
  EXPECT_EQ(copy->GetRange(), line.GetRange());
  copy->Free();
}

}  // namespace
}  // namespace ormo
