/*
 * Checks a bounded plane whose points are origin + u * DirU + v * DirV and whose normal has the
 * sense of DirU x DirV. Planes are built from axes, a normal, three points, a sloped edge or a
 * fitted outline, then evaluated and inverted through GetProjectivePoint or GetNearestUV. Later
 * tests flip, transform, extend, cut or offset a plane and compare points or ranges before and
 * after. Surfaces and polygons returned by pointer belong to the caller, which hands them to
 * test::Owned or calls Free. A tolerance of 0 asks for an exact result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;
using V2 = CVec2<double>;

// DirU is +Y and DirV is +Z, so the normal is Y x Z = +X, and GetPoint(2, -1) is (1, 2 + 2, 3 - 1)
// = (1, 4, 2).
TEST(Plane, PointAndNormalFollowTheAxes) {
  CPlane plane(V3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1), CInterval<double>(0, 4),
               CInterval<double>(-1, 1));
  EXPECT_EQ(plane.Type(), 200);
  EXPECT_VEC_NEAR(plane.GetPoint(2, -1), V3(1, 4, 2), 0);
  EXPECT_VEC_NEAR(plane.GetPoint(V2(2, -1)), V3(1, 4, 2), 0);
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(1, 0, 0), 0);
  EXPECT_VEC_NEAR(plane.GetNormal(3, 3), V3(1, 0, 0), 0);
  // The point stands 6 off the plane along X. That part is dropped, leaving u = 4 - 2 = 2 and v =
  // 2 - 3 = -1.
  EXPECT_VEC_NEAR(plane.GetProjectivePoint(V3(7, 4, 2)), V2(2, -1), 0);
  // A vector is projected without subtracting the origin; treated as a point, (5, 1, 1) would give
  // (-1, -2).
  EXPECT_VEC_NEAR(plane.GetProjectiveVt(V3(5, 1, 1)), V2(1, 1), 0);
  CBox2<double> uv = plane.GetRangeUV();
  EXPECT_VEC_NEAR(uv.min, V2(0, -1), 0);
  EXPECT_VEC_NEAR(uv.max, V2(4, 1), 0);
}

TEST(Plane, DefaultAndRecordForms) {
  CPlane xy;
  EXPECT_VEC_NEAR(xy.GetNormal(), V3(0, 0, 1), 0);
  EXPECT_EQ(xy.GetRangeU(), CInterval<double>(-1e100, 1e100));
  // The unset ranges are large but finite: even an extent of 2e100 squares to 4e200, well inside
  // the range of a double, so the diagonal does not overflow.
  EXPECT_TRUE(std::isfinite(xy.Box().Diagonal()));

  CPlane::PlaneStru s;
  // X x Z is -Y, so the third axis given here agrees with the product of the first two, which the
  // normal must follow.
  s.frame = CCoord3<double>(V3(0, 0, 5), V3(1, 0, 0), V3(0, 0, 1), V3(0, -1, 0));
  s.rangeU = CInterval<double>(0, 2);
  s.rangeV = CInterval<double>(0, 3);
  CPlane plane(s);
  EXPECT_VEC_NEAR(plane.GetPoint(2, 3), V3(2, 0, 8), 0);
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, -1, 0), 0);
  CPlane::PlaneStru back = plane.GetPlaneStru();
  EXPECT_VEC_NEAR(back.frame.Z, V3(0, -1, 0), 0);
  EXPECT_EQ(back.rangeV, s.rangeV);
}

struct CreateCase {
  const char* name;
  // Need not be a unit vector: "Up" passes (0, 0, 2) and still expects unit axes.
  V3 normal;
  V3 dirU, dirV;  // expected axes
};

class PlaneCreateTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(PlaneCreateTest, PicksTheAxes) {
  const CreateCase& c = GetParam();
  CPlane plane;
  ASSERT_TRUE(plane.Create(V3(1, 1, 1), c.normal));
  EXPECT_VEC_NEAR(plane.DirU(), c.dirU, 1e-15);
  EXPECT_VEC_NEAR(plane.DirV(), c.dirV, 1e-15);
  EXPECT_VEC_NEAR(plane.GetNormal(), c.normal * (1 / c.normal.Length()), 1e-15);
  EXPECT_VEC_NEAR(plane.Pos(), V3(1, 1, 1), 0);
  EXPECT_EQ(plane.GetRangeU(), CInterval<double>(-1e100, 1e100));
  EXPECT_EQ(plane.GetRangeV(), CInterval<double>(-1e100, 1e100));
}

// Component of a unit vector at 45 degrees, about 0.7071.
const double kS = std::sqrt(0.5);

// The expected axes fit DirU = Z x n, made unit, and DirV = n x DirU, so DirU stays horizontal.
// For "Up" and "Down" Z x n vanishes and DirU is X instead; with n = -Z, DirV is then -Z x X = -Y.
INSTANTIATE_TEST_SUITE_P(
    Normals, PlaneCreateTest,
    ::testing::Values(CreateCase{"Up", V3(0, 0, 2), V3(1, 0, 0), V3(0, 1, 0)},
                      CreateCase{"Down", V3(0, 0, -1), V3(1, 0, 0), V3(0, -1, 0)},
                      CreateCase{"EastVertical", V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)},
                      CreateCase{"SouthVertical", V3(0, -3, 0), V3(1, 0, 0), V3(0, 0, 1)},
                      CreateCase{"Tilted", V3(1, 0, 1), V3(0, 1, 0), V3(-kS, 0, kS)}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed Create still changes the plane. Callers that ignore the false result meet a zero
// normal, zero coefficients, no nearest parameters and a null offset.
TEST(Plane, CreateWithZeroNormalStillBuildsADegeneratePlane) {
  CPlane plane;
  EXPECT_FALSE(plane.Create(V3(1, 2, 3), V3(0, 0, 0)));
  EXPECT_TRUE(plane.IsDegenerate());
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, 0), 0);
  double u = 0, v = 0;
  EXPECT_FALSE(plane.GetNearestUV(V3(0, 0, 0), u, v, 1e-6));
  double a, b, c, d;
  plane.GetCoef(a, b, c, d);
  // The sum of squares checks the four coefficients together, d included, although the point given
  // was not the origin.
  EXPECT_EQ(a * a + b * b + c * c + d * d, 0.0);
  EXPECT_EQ(plane.Offset(1.0), nullptr);
}

TEST(Plane, Create3Point) {
  CPlane plane;
  ASSERT_TRUE(plane.Create3Point(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0)));
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, 1), 0);
  EXPECT_VEC_NEAR(plane.DirU(), V3(1, 0, 0), 0);
  EXPECT_VEC_NEAR(plane.DirV(), V3(0, 1, 0), 0);

  // Origin at the first point; its image is (0, 0).
  CPlane wall;
  ASSERT_TRUE(wall.Create3Point(V3(5, 0, 0), V3(5, 4, 0), V3(5, 4, 3)));
  EXPECT_VEC_NEAR(wall.GetProjectivePoint(V3(5, 0, 0)), V2(0, 0), 0);
  // The second point is 4 away from the first, yet its u is 4 and not 1: the axes are unit
  // vectors, so parameters are lengths.
  EXPECT_VEC_NEAR(wall.GetProjectivePoint(V3(5, 4, 3)), V2(4, 3), 1e-15);
  EXPECT_VEC_NEAR(wall.GetNormal(), V3(1, 0, 0), 0);

  CPlane bad;
  EXPECT_FALSE(bad.Create3Point(V3(0, 0, 0), V3(1, 1, 1), V3(2, 2, 2)));
  EXPECT_TRUE(bad.IsDegenerate());
  // Two equal leading points give no direction for DirU, another way to fail besides three
  // distinct points in a line.
  EXPECT_FALSE(bad.Create3Point(V3(0, 0, 0), V3(0, 0, 0), V3(2, 2, 2)));
}

// The gradient is rise per unit of horizontal distance to the left of the edge. Along +X, left is
// +Y, so gradient 1 passes through (0, 1, 1) and gradient -1 through (0, -1, 1). The normal points
// upwards in both cases.
TEST(Plane, CreateSlopeRisesToTheLeftForPositiveGradient) {
  CPlane up;
  ASSERT_TRUE(up.CreateSlope(V3(0, 0, 0), V3(1, 0, 0), 1));
  double u, v;
  // GetNearestUV yields a nearest point, so getting the input back from GetPoint proves that it
  // lies on the plane.
  ASSERT_TRUE(up.GetNearestUV(V3(0, 1, 1), u, v, 1e-9));
  EXPECT_VEC_NEAR(up.GetPoint(u, v), V3(0, 1, 1), 1e-15);
  EXPECT_VEC_NEAR(up.GetNormal(), V3(0, -kS, kS), 1e-15);
  EXPECT_VEC_NEAR(up.Pos(), V3(0, 0, 0), 0);
  EXPECT_VEC_NEAR(up.DirU(), V3(1, 0, 0), 0);

  CPlane down;
  ASSERT_TRUE(down.CreateSlope(V3(0, 0, 0), V3(1, 0, 0), -1));
  ASSERT_TRUE(down.GetNearestUV(V3(0, -1, 1), u, v, 1e-9));
  EXPECT_VEC_NEAR(down.GetPoint(u, v), V3(0, -1, 1), 1e-15);
  EXPECT_GT(down.GetNormal().z, 0.0);
  EXPECT_VEC_NEAR(down.GetNormal(), V3(0, kS, kS), 1e-15);

  // Gradient 0 is the horizontal plane through the line; a raised edge keeps its height.
  CPlane flat;
  ASSERT_TRUE(flat.CreateSlope(V3(0, 0, 2), V3(0, 5, 2), 0));
  EXPECT_VEC_NEAR(flat.GetNormal(), V3(0, 0, 1), 1e-15);
  EXPECT_NEAR(flat.GetPoint(3, 4).z, 2.0, 1e-15);

  CPlane vertical;
  // A vertical edge and an edge of zero length have no horizontal direction, so there is no left
  // side to measure the slope towards.
  EXPECT_FALSE(vertical.CreateSlope(V3(0, 0, 0), V3(0, 0, 1), 1));
  EXPECT_FALSE(vertical.CreateSlope(V3(1, 1, 0), V3(1, 1, 0), 1));
}

TEST(Plane, GetCoefUsesAUnitNormal) {
  CPlane plane;
  ASSERT_TRUE(plane.Create(V3(7, -3, 2), V3(0, 0, 5)));
  double a, b, c, d;
  plane.GetCoef(a, b, c, d);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(d, -2.0);

  CPlane tilted;
  ASSERT_TRUE(tilted.Create(V3(1, 0, 0), V3(1, 1, 0)));
  tilted.GetCoef(a, b, c, d);
  EXPECT_NEAR(a * a + b * b + c * c, 1.0, 1e-15);
  // The offset from the plane's point (1, 0, 0) is (2, 2, 0), and its dot product with (1, 1, 0) /
  // sqrt(2) is 4 / sqrt(2) = 2 * sqrt(2).
  EXPECT_NEAR(a * 3 + b * 2 + d, std::sqrt(2.0) * 2, 1e-14);  // signed distance of (3, 2, 0)
}

struct ByPointsCase {
  const char* name;
  // Order matters: it sets the sense of the normal, counter-clockwise when seen from the tip.
  std::vector<V3> points;
  V3 normal;
};

class PlaneByPointsTest : public ::testing::TestWithParam<ByPointsCase> {};

TEST_P(PlaneByPointsTest, NormalFollowsTheTurnOfThePoints) {
  const ByPointsCase& c = GetParam();
  CPlane plane;
  ASSERT_TRUE(plane.CreateByPoints(c.points));
  EXPECT_VEC_NEAR(plane.GetNormal(), c.normal, 1e-12);
  EXPECT_NEAR(plane.DirU() * plane.DirV(), 0.0, 1e-15);
  // Projecting drops any distance from the plane, so the round trip returns p only if p lies on
  // it.
  for (const V3& p : c.points) {
    CVec2<double> uv = plane.GetProjectivePoint(p);
    EXPECT_VEC_NEAR(plane.GetPoint(uv), p, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, PlaneByPointsTest,
    ::testing::Values(
        ByPointsCase{"Triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        ByPointsCase{
            "SquareCounterClockwise", {{0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}}, {0, 0, 1}},
        ByPointsCase{"SquareClockwise", {{0, 0, 3}, {0, 2, 3}, {2, 2, 3}, {2, 0, 3}}, {0, 0, -1}},
        ByPointsCase{"VerticalWall", {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}}, {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Plane, CreateByPointsFitsNonPlanarPointsByLeastSquares) {
  // Heights +-h alternate round a square: the best plane is z = 0, each point at distance h.
  const double h = 0.1;
  // None of these points lies on z = 0, so a plane put through three of them would fail the checks
  // below.
  std::vector<V3> pts = {{0, 0, h}, {2, 0, -h}, {2, 2, h}, {0, 2, -h}};
  CPlane plane;
  ASSERT_TRUE(plane.CreateByPoints(pts));
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, 1), 1e-12);
  double a, b, c, d;
  plane.GetCoef(a, b, c, d);
  for (const V3& p : pts) EXPECT_NEAR(std::fabs(a * p.x + b * p.y + c * p.z + d), h, 1e-12);
  EXPECT_VEC_NEAR(plane.Pos(), V3(0, 0, 0), 1e-12);  // the foot of the first point
}

TEST(Plane, CreateByPointsRefusesLinesAndTooFewPoints) {
  CPlane plane;
  std::vector<V3> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  EXPECT_FALSE(plane.CreateByPoints(line));
  EXPECT_FALSE(plane.CreateByPoints(line.data(), 2));
  EXPECT_FALSE(plane.CreateByPoints(nullptr, 3));
  // Comparisons with NaN are false, so a check written only as "length < tolerance" would let this
  // point through.
  std::vector<V3> nan = {{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}};
  EXPECT_FALSE(plane.CreateByPoints(nan));
}

TEST(Plane, NonOrthonormalAxesProjectExactly) {
  CPlane plane(V3(1, 0, 0), V3(2, 0, 0), V3(1, 1, 0), CInterval<double>(0, 1),
               CInterval<double>(0, 1));
  // The point is (2, 0.5, 7), or (1, 0.5, 7) from the origin. Bare dot products with the axes
  // would give 2 and 1.5. The parameters come from solving 4u + 2v = 2 and 2u + 2v = 1.5, which
  // gives u = 0.25 and v = 0.5.
  V3 p = plane.GetPoint(0.25, 0.5) + V3(0, 0, 7);
  EXPECT_VEC_NEAR(plane.GetProjectivePoint(p), V2(0.25, 0.5), 1e-15);
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, 1), 0);
}

TEST(Plane, FlipReversesTheNormalAndKeepsThePoints) {
  CPlane plane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(1, 3),
               CInterval<double>(0, 2));
  V3 p = plane.GetPoint(2, 1);
  // Reversing DirU turns the normal, and the U range must be negated and swapped with it, [1, 3]
  // to [-3, -1], for the face to cover the same points. V is left alone.
  plane.Flip();
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, -1), 0);
  EXPECT_EQ(plane.GetRangeU(), CInterval<double>(-3, -1));
  EXPECT_EQ(plane.GetRangeV(), CInterval<double>(0, 2));
  EXPECT_VEC_NEAR(plane.GetPoint(-2, 1), p, 0);
  plane.Negate();
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, 1), 0);
  EXPECT_EQ(plane.GetRangeU(), CInterval<double>(1, 3));
}

TEST(Plane, TransformKeepsParametersAndAReflectionReversesTheNormal) {
  CPlane plane(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(0, 1),
               CInterval<double>(0, 1));
  CMatrix4<double> mirror;  // z -> -z
  // Element 10 is the z scale on the diagonal, in row or column order alike. Both axes have z = 0
  // and survive the mirror, so their product still points to +Z.
  mirror.m[10] = -1;
  ASSERT_TRUE(plane.Transform(mirror));
  EXPECT_VEC_NEAR(plane.GetPoint(1, 1), V3(1, 1, -1), 0);
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(0, 0, 1), 0);  // the mirrored normal would be -Z
  CPlane moved = plane;
  moved.Translate(V3(0, 0, 3));
  EXPECT_VEC_NEAR(moved.GetPoint(0, 0), V3(0, 0, 2), 0);
  CMatrix4<double> proj;
  // This entry makes the matrix projective. Such a map does not keep equal steps in u and v equal,
  // so an origin and two axes cannot represent the result.
  proj.m[7] = 1;
  EXPECT_FALSE(moved.Transform(proj));
}

struct ExtendCase {
  const char* name;
  // 0 extends nothing, 1 and 2 the start and end of U, 3 and 4 those of V, and 5 all four sides.
  int option;
  CInterval<double> u, v;
};

class PlaneExtendTest : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(PlaneExtendTest, ExtendsTheChosenSidesAndKeepsTheParameterisation) {
  const ExtendCase& c = GetParam();
  CPlane plane(V3(1, 2, 3), V3(0, 1, 0), V3(0, 0, 1), CInterval<double>(0, 1),
               CInterval<double>(0, 1));
  CSurface* big = plane.ExtendSurface(c.option, 2);
  test::Owned<CSurface> releaseBig(big);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Type(), 200);
  EXPECT_EQ(big->GetRangeU(), c.u);
  EXPECT_EQ(big->GetRangeV(), c.v);
  // Only the ranges may grow. If the origin moved to the new corner, curves drawn in the old
  // parameters would land elsewhere on the surface.
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.0, 0.25, 1.0}) EXPECT_VEC_NEAR(big->GetPoint(u, v), plane.GetPoint(u, v), 0);
  EXPECT_EQ(plane.GetRangeU(), CInterval<double>(0, 1));  // the input is not changed
}

INSTANTIATE_TEST_SUITE_P(Options, PlaneExtendTest,
                         ::testing::Values(ExtendCase{"None", 0, {0, 1}, {0, 1}},
                                           ExtendCase{"UStart", 1, {-2, 1}, {0, 1}},
                                           ExtendCase{"UEnd", 2, {0, 3}, {0, 1}},
                                           ExtendCase{"VStart", 3, {0, 1}, {-2, 1}},
                                           ExtendCase{"VEnd", 4, {0, 1}, {0, 3}},
                                           ExtendCase{"All", 5, {-2, 3}, {-2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Plane, ExtendSurfaceRefusesAnUnknownOption) {
  CPlane plane;
  EXPECT_EQ(plane.ExtendSurface(6, 1), nullptr);
  EXPECT_EQ(plane.ExtendSurface(-1, 1), nullptr);
  // A huge extension is stored as given.
  CPlane unit(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(0, 1),
              CInterval<double>(0, 1));
  CSurface* big = unit.ExtendSurface(5, 1e100);
  test::Owned<CSurface> releaseBig(big);
  ASSERT_NE(big, nullptr);
  // 1 + 1e100 rounds to 1e100 in a double, so the original unit width is lost in the sum.
  EXPECT_EQ(big->GetRangeU(), CInterval<double>(-1e100, 1 + 1e100));
  EXPECT_TRUE(std::isfinite(big->Box().Diagonal()));
}

TEST(Plane, SubdivideKeepSidesAndOffset) {
  CPlane plane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(0, 4),
               CInterval<double>(0, 4));
  CPlane low = plane, high = plane;
  // The flag chooses the part to keep: true the one below the cut, false the one above.
  low.SubdivideU(1, true);
  high.SubdivideU(1, false);
  EXPECT_EQ(low.GetRangeU(), CInterval<double>(0, 1));
  EXPECT_EQ(high.GetRangeU(), CInterval<double>(1, 4));
  low.SubdivideV(3, false);
  EXPECT_EQ(low.GetRangeV(), CInterval<double>(3, 4));
  high.SubdivideV(5, false);  // past the end: nothing is kept, so nothing changes
  EXPECT_EQ(high.GetRangeV(), CInterval<double>(0, 4));

  CSurface* up = plane.Offset(2.5);
  test::Owned<CSurface> releaseUp(up);
  ASSERT_NE(up, nullptr);
  EXPECT_VEC_NEAR(up->GetPoint(1, 1), V3(1, 1, 2.5), 0);
  EXPECT_EQ(up->GetRangeU(), plane.GetRangeU());
}

TEST(Plane, ParamBoxRunsCounterClockwiseFromTheBottom) {
  CPlane plane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(1, 4),
               CInterval<double>(-2, 3));
  test::Owned<CPolygon> box(plane.GetParamBox());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->LoopCount(), 1);
  CLoop* loop = box->GetLoop(0);
  ASSERT_EQ(loop->CoedgeCount(), 4);
  // The corners pair the range ends: bottom edge at v = -2, then up at u = 4, back at v = 3 and
  // down at u = 1. The modulo in the loop below checks that the last edge closes on the first
  // corner.
  const V2 from[4] = {{1, -2}, {4, -2}, {4, 3}, {1, 3}};
  for (int k = 0; k < 4; ++k) {
    CCurve2d* c = loop->GetCurve(k);
    EXPECT_EQ(c->Type(), 1);
    EXPECT_VEC_NEAR(c->StartPoint(), from[k], 0);
    EXPECT_VEC_NEAR(c->EndPoint(), from[(k + 1) % 4], 0);
  }
  EXPECT_EQ(loop->ClockSign(), 1);
  EXPECT_EQ(GetParamBox(nullptr), nullptr);
  test::Owned<CPolygon> same(GetParamBox(&plane));
  EXPECT_EQ(same->GetLoop(0)->CoedgeCount(), 4);
}

TEST(Plane, NearestUvAndBox) {
  CPlane plane(V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0), CInterval<double>(0, 2),
               CInterval<double>(0, 3));
  CVec2<double> uv = plane.GetNearestUV(V3(5, -1, 9), 1e-6);
  EXPECT_VEC_NEAR(uv, V2(5, -1), 0);  // on the unbounded carrier
  // The box, unlike the nearest parameters, is bounded by the ranges; it has no thickness because
  // the plane is horizontal.
  CBox3<double> box = plane.Box();
  EXPECT_VEC_NEAR(box.min, V3(0, 0, 1), 0);
  EXPECT_VEC_NEAR(box.max, V3(2, 3, 1), 0);
  CPlane* copy = plane.Clone();
  copy->SetPos(V3(0, 0, 0));
  EXPECT_VEC_NEAR(plane.Pos(), V3(0, 0, 1), 0);
  copy->Free();
}

}  // namespace
}  // namespace ormo
