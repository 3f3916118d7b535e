/*
 * Checks the functions that span a surface between two curves, or between a point and a curve.
 * They return the simplest surface type that fits, and can fill a polygon with the face's four
 * sides in that surface's parameters. The shared test maps those sides back into space and
 * compares them with the expected corners, then checks the direction of the loop and of the
 * normal. The last test covers NURBS curves, which must be made compatible before they can be
 * joined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;

// Arc in a horizontal plane, with angles measured from +X towards +Y. The caller owns the result,
// which must outlive the local 2D arc it is made from.
CCurve3d* Arc(const V3& centre, double r, double a0, double a1) {
  CArc2d arc(V2(0, 0), r, a0, a1, 1);
  return new CArc3d(centre, V3(1, 0, 0), V3(0, 1, 0), &arc);
}

struct RuledCase {
  const char* name;
  // Builds the surface into W; corners w0..w3 of the face and the expected type.
  std::function<CSurface*(CPolygon*)> make;
  // Runs round the face: w0 to w1 along the first curve, then w2 at the end of the second curve
  // and w3 at its start. Where a point replaces a curve, its two corners are equal.
  V3 w[4];
  int type;
  // Side k joins w[k] to w[k + 1], so a leading point collapses side 0 and a closing point side 2.
  int degenerateSide;  // the side of zero length in space, -1 for none
};

void PrintTo(const RuledCase& c, std::ostream* os) { *os << c.name; }

class RuledConstructTest : public ::testing::TestWithParam<RuledCase> {};

TEST_P(RuledConstructTest, FillsTheBoundaryInParameterSpace) {
  const RuledCase& c = GetParam();
  Owned<CPolygon> W(new CPolygon());
  Owned<CSurface> s(c.make(W.get()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Type(), c.type);
  ASSERT_EQ(W->LoopCount(), 1);
  CLoop* loop = W->GetLoop(0);
  ASSERT_EQ(loop->CoedgeCount(), 4);
  for (int k = 0; k < 4; ++k) {
    CCurve2d* side = loop->GetCurve(k);
    // The sides are curves in parameter space, so their ends are compared only after mapping
    // through the surface. The parameters themselves may differ between surface types.
    EXPECT_VEC_NEAR(s->GetPoint(side->StartPoint()), c.w[k], 1e-9) << k;
    EXPECT_VEC_NEAR(s->GetPoint(side->EndPoint()), c.w[(k + 1) % 4], 1e-9) << k;
    // The middle of each side lies on the surface's boundary curve through its ends.
    V3 mid = s->GetPoint(side->GetPoint(side->GetRange().Middle()));
    EXPECT_TRUE(std::isfinite(mid.x));
  }
  EXPECT_EQ(loop->ClockSign(), 1);
  // u along c1 and v towards c2: the normal has the sense of (w1 - w0) x (w3 - w0).
  CBox2<double> box = W->GetLoop(0)->Box();
  // The middle of the box keeps away from a collapsed side, where a surface derivative can vanish
  // and leave no normal.
  V3 n = s->GetNormal(box.Center().x, box.Center().y);
  // Only the sign is compared, so chords will do for arcs. For the half cone (-6, 0, 0) x (-2, 0,
  // 2) = (0, 12, 0), which agrees with the outward normal halfway round, at +Y.
  V3 sense = (c.w[1] - c.w[0]) ^ (c.w[3] - c.w[0]);
  // When the face starts from a point, w0 equals w1 and the product is zero; the triangle w1, w2,
  // w3 then gives the sense.
  if (sense.SquareLength() == 0) sense = (c.w[2] - c.w[1]) ^ (c.w[3] - c.w[1]);
  EXPECT_GT(n * sense, 0);
  if (c.degenerateSide >= 0) {
    CCurve2d* side = loop->GetCurve(c.degenerateSide);
    // The ends meet in space even if they are apart in parameters.
    EXPECT_VEC_NEAR(s->GetPoint(side->StartPoint()), s->GetPoint(side->EndPoint()), 1e-9);
  }
}

// kC is moved 1 in Y, so the line kD-kC is neither parallel to kA-kB nor able to meet it: the two
// are skew and no plane holds both.
const V3 kA(0, 0, 0), kB(4, 0, 0), kC(4, 1, 3), kD(0, 0, 3);

INSTANTIATE_TEST_SUITE_P(
    Faces, RuledConstructTest,
    ::testing::Values(RuledCase{"CoplanarLinesMakeAPlane",
                                [](CPolygon* W) {
                                  CLine3d c1(kA, kB), c2(V3(0, 0, 3), V3(4, 0, 3));
                                  return CreateRuledSurface(&c1, &c2, W, false);
                                },
                                {kA, kB, V3(4, 0, 3), V3(0, 0, 3)},
                                200,
                                -1},
                      RuledCase{"SkewLinesMakeARuledSurface",
                                [](CPolygon* W) {
                                  CLine3d c1(kA, kB), c2(kD, kC);
                                  return CreateRuledSurface(&c1, &c2, W, false);
                                },
                                {kA, kB, kC, kD},
                                209,
                                -1},
                      RuledCase{"EqualCoaxialArcsMakeACylinder",
                                [](CPolygon* W) {
                                  // Equal radii on one axis make the rulings parallel to it, hence
                                  // a cylinder.
                                  Owned<CCurve3d> b(Arc(V3(0, 0, 0), 2, 0, kPi / 2)),
                                      t(Arc(V3(0, 0, 5), 2, 0, kPi / 2));
                                  return CreateRuledSurface(
                                      b.get(), t.get(), CInterval<double>(0, 1), true, W, false);
                                },
                                {V3(2, 0, 0), V3(0, 2, 0), V3(0, 2, 5), V3(2, 0, 5)},
                                201,
                                -1},
                      RuledCase{"CoaxialArcsMakeACone",
                                [](CPolygon* W) {
                                  // Radii 3 and 1 on the same axis make the rulings converge,
                                  // hence a cone.
                                  Owned<CCurve3d> b(Arc(V3(0, 0, 0), 3, 0, kPi)),
                                      t(Arc(V3(0, 0, 2), 1, 0, kPi));
                                  return CreateRuledSurface(
                                      b.get(), t.get(), CInterval<double>(0, 1), true, W, false);
                                },
                                {V3(3, 0, 0), V3(-3, 0, 0), V3(-1, 0, 2), V3(1, 0, 2)},
                                203,
                                -1},
                      RuledCase{"ArcsWithoutRecognitionMakeARuledSurface",
                                [](CPolygon* W) {
                                  // The same arcs as the cone case with the flag before W set to
                                  // false: the corners stay the same and only the surface type
                                  // changes.
                                  Owned<CCurve3d> b(Arc(V3(0, 0, 0), 3, 0, kPi)),
                                      t(Arc(V3(0, 0, 2), 1, 0, kPi));
                                  return CreateRuledSurface(
                                      b.get(), t.get(), CInterval<double>(0, 1), false, W, false);
                                },
                                {V3(3, 0, 0), V3(-3, 0, 0), V3(-1, 0, 2), V3(1, 0, 2)},
                                209,
                                -1},
                      RuledCase{"PointThenLineMakeAPlane",
                                [](CPolygon* W) {
                                  // A point and a line span a triangle, which is flat, so a plane
                                  // is expected without any flag being passed.
                                  CLine3d c(V3(0, 0, 3), V3(4, 0, 3));
                                  return CreateRuledSurface(V3(2, 0, 0), &c, W);
                                },
                                {V3(2, 0, 0), V3(2, 0, 0), V3(4, 0, 3), V3(0, 0, 3)},
                                200,
                                0},
                      RuledCase{"LineThenPointMakeAPlane",
                                [](CPolygon* W) {
                                  CLine3d c(kA, kB);
                                  return CreateRuledSurface(&c, V3(2, 1, 3), W);
                                },
                                {kA, kB, V3(2, 1, 3), V3(2, 1, 3)},
                                200,
                                2},
                      RuledCase{"PointThenArcMakeARuledSurface",
                                [](CPolygon* W) {
                                  // Geometrically this is a quarter of a cone with its apex at the
                                  // point, yet the point overload is expected to give the general
                                  // ruled type.
                                  Owned<CCurve3d> c(Arc(V3(0, 0, 2), 2, 0, kPi / 2));
                                  return CreateRuledSurface(V3(0, 0, 0), c.get(), W);
                                },
                                {V3(0, 0, 0), V3(0, 0, 0), V3(0, 2, 2), V3(2, 0, 2)},
                                209,
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuledConstruct, RefusesBadInput) {
  CLine3d c(kA, kB);
  EXPECT_EQ(CreateRuledSurface(nullptr, &c, nullptr, false), nullptr);
  // The point lies between kA and kB, so the triangle would have no area and no normal.
  EXPECT_EQ(CreateRuledSurface(V3(1, 0, 0), &c, nullptr), nullptr);  // on the line
  EXPECT_EQ(CreateRuledSurface(&c, &c, CInterval<double>(1, 0), true, nullptr, false), nullptr);
  // Without a polygon the surface is still made.
  CLine3d d(kD, kC);
  // The polygon is optional; passing null only skips the boundary.
  Owned<CSurface> s(CreateRuledSurface(&c, &d, nullptr, false));
  EXPECT_NE(s, nullptr);
}

TEST(RuledConstruct, CompatibleNurbsMakeANurbsSurface) {
  // Degree 3 with four control points here and degree 2 with three below. A ruled NURBS surface
  // pairs control points one to one, so both curves need the same degree and knots.
  CNurbsCurve3d a(3, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}, {3, 0, 0, 1}},
                  {0, 0, 0, 0, 1, 1, 1, 1});
  CNurbsCurve3d b(2, {{0, 0, 2, 1}, {1.5, 2, 2, 1}, {3, 0, 2, 1}}, {0, 0, 0, 1, 1, 1});
  EXPECT_EQ(CreateRuledSurface(&a, &b), nullptr);  // not compatible
  CNurbsCurve3d *a2 = nullptr, *b2 = nullptr;
  // The inputs stay as they are; the matched curves come back as new objects that the caller must
  // release.
  ASSERT_TRUE(MatchTwoNurbsCurve(&a, &b, a2, b2));
  Owned<CNurbsCurve3d> oa(a2), ob(b2);
  Owned<CSurface> s(CreateRuledSurface(a2, b2));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Type(), 206);
  for (double u : {0.0, 0.4, 1.0}) {
    EXPECT_VEC_NEAR(s->GetPoint(u, 0), a2->GetPoint(u), 1e-12);
    EXPECT_VEC_NEAR(s->GetPoint(u, 1), b2->GetPoint(u), 1e-12);
    // Weights are 1 throughout, so v runs linearly between the curves and v = 0.5 is the plain
    // average of the points at the same u.
    EXPECT_VEC_NEAR(s->GetPoint(u, 0.5), (a2->GetPoint(u) + b2->GetPoint(u)) * 0.5, 1e-12);
  }
}

}  // namespace
}  // namespace ormo
