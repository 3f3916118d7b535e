/*
 * Checks the space NURBS curve CNurbsCurve3d: building and editing its record, raising the degree,
 * extending, merging, projecting, transforming, and the NURBS form of other space curves. Many
 * tests share one non-planar rational cubic and compare an edited copy or a derived curve with it
 * at equal parameters. The parameterised test at the end converts lines, conics and a helix and
 * compares point sets, because the converted curve may run at another speed. Created curves are
 * kept in Owned handles, so an early return from an assertion does not leak them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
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
using test::Owned;

// A cubic through space, not planar, with one rational weight.
Owned<CNurbsCurve3d> Sample() {
  // Five points of degree 3 need nine knots. The inner knot 0.5 splits the range [0, 2] into two
  // spans of unequal width, which catches code that assumes even spacing.
  return Owned<CNurbsCurve3d>(
      new CNurbsCurve3d(3, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 2}, {4, 0, 2, 1}, {6, 1, 2, 1}},
                        {0, 0, 0, 0, 0.5, 2, 2, 2, 2}));
}

TEST(NurbsCurve3d, BuiltByPartsAndRead) {
  // Building from a degree and a count already supplies a clamped knot vector on [0, 1], so only
  // the control points remain to be set.
  CNurbsCurve3d c(2, 3);
  EXPECT_EQ(c.Type(), 101);
  EXPECT_EQ(c.Degree(), 2);
  EXPECT_EQ(c.CtrlPtCount(), 3);
  EXPECT_EQ(c.Knots(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  ASSERT_TRUE(c.SetCtrlPt(0, {1, 0, 0, 1}));
  ASSERT_TRUE(c.SetCtrlPt(1, {1, 1, 0, std::sqrt(0.5)}));
  ASSERT_TRUE(c.SetCtrlPt(2, {0, 1, 0, 1}));
  // Valid indices are 0 to 2; an index past the last point is refused and changes nothing that the
  // later checks rely on.
  EXPECT_FALSE(c.SetCtrlPt(3, {}));
  EXPECT_FALSE(c.IsDegenerate());
  EXPECT_TRUE(c.IsRational());
  // The rational quarter circle: every point at distance 1.
  for (double t : {0.0, 0.3, 0.5, 1.0}) EXPECT_NEAR(c.GetPoint(t).Length(), 1.0, 1e-15);
  // An invalid knot vector makes the curve degenerate until it is valid again.
  ASSERT_TRUE(c.SetKnot(3, -1));
  // The knots now read 0, 0, 0, -1, 1, 1 and decrease once. SetKnot accepts the value, as a vector
  // being edited entry by entry may be invalid for a while.
  EXPECT_TRUE(c.IsDegenerate());
  EXPECT_VEC_NEAR(c.GetPoint(0.5), V3(0, 0, 0), 0);
  ASSERT_TRUE(c.SetKnot(3, 1));
  EXPECT_FALSE(c.IsDegenerate());
  // The map is linear, so 11 in the new range corresponds to 0.5 in the old one, the middle of the
  // quarter circle at 45°.
  ASSERT_TRUE(c.ResetKnots(10, 12));
  EXPECT_EQ(c.GetRange(), CInterval<double>(10, 12));
  EXPECT_VEC_NEAR(c.GetPoint(11), V3(std::sqrt(0.5), std::sqrt(0.5), 0), 1e-15);
  ASSERT_TRUE(c.SetCtrlPtCount(5));
  // The knot vector has grown along with the points to 5 + 2 + 1 = 8 entries, while the range
  // stays [10, 12].
  EXPECT_EQ(c.Knots().size(), 8u);
  EXPECT_EQ(c.GetRange(), CInterval<double>(10, 12));
}

TEST(NurbsCurve3d, RefusesInvalidRecords) {
  CNurbsCurve3d c;
  EXPECT_TRUE(c.IsDegenerate());
  // The five knots match two points of degree 2, but that degree needs three points. The next two
  // records fail by a negative weight and by a coordinate that is not a number.
  EXPECT_FALSE(c.SetRecord(2, {{0, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 0, 1, 1}));
  EXPECT_FALSE(c.SetRecord(1, {{0, 0, 0, -1}, {1, 0, 0, 1}}, {0, 0, 1, 1}));
  EXPECT_FALSE(c.SetRecord(1, {{0, 0, NAN, 1}, {1, 0, 0, 1}}, {0, 0, 1, 1}));
  EXPECT_EQ(c.NurbsCurve(), nullptr);
  EXPECT_EQ(c.GenExtension(1, true), nullptr);
  CNurbsCurve3d bad(5, 3);  // count not above the degree
  EXPECT_TRUE(bad.IsDegenerate());
}

TEST(NurbsCurve3d, DegreeElevationKeepsTheCurve) {
  Owned<CNurbsCurve3d> c = Sample();
  Owned<CNurbsCurve3d> raised(c->Clone());
  ASSERT_TRUE(raised->DegreeElevationSelf());
  EXPECT_EQ(raised->Degree(), 4);
  EXPECT_EQ(raised->GetRange(), c->GetRange());
  for (int i = 0; i <= 20; ++i) {
    // The samples cover the range [0, 2] and fall into both spans. Elevation must keep the
    // parameters as well as the shape, so equal parameters are compared.
    double t = 2.0 * i / 20;
    EXPECT_VEC_NEAR(raised->GetPoint(t), c->GetPoint(t), 1e-12);
  }
}

TEST(NurbsCurve3d, GenExtensionContinuesTheEnds) {
  Owned<CNurbsCurve3d> c = Sample();
  for (bool atEnd : {true, false}) {
    // The extension is a separate curve and the source is left alone, which lets both ends be
    // tried in turn on the same object.
    Owned<CNurbsCurve3d> piece(c->GenExtension(1.5, atEnd));
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR_REL(piece->Length(), 1.5, 1e-9);
    if (atEnd) {
      EXPECT_VEC_NEAR(piece->StartPoint(), c->EndPoint(), 1e-12);
      EXPECT_VEC_NEAR(piece->StartVt(), c->EndVt(), 1e-12);
      EXPECT_NEAR(piece->StartT(), c->EndT(), 1e-15);
    } else {
      // A piece before the start runs in the same sense as the curve, so it is its end that meets
      // the curve's start, and its parameters finish where the curve's begin.
      EXPECT_VEC_NEAR(piece->EndPoint(), c->StartPoint(), 1e-12);
      EXPECT_VEC_NEAR(piece->EndVt(), c->StartVt(), 1e-12);
      EXPECT_NEAR(piece->EndT(), c->StartT(), 1e-15);
    }
  }
  EXPECT_EQ(c->GenExtension(0, true), nullptr);
  EXPECT_EQ(c->GenExtension(1, true, 7), nullptr);
}

// Far from the origin the speeds carry rounding noise: lengths stay exact, and a curve
// collapsed to a point measures (close to) zero instead of dividing without end.
TEST(NurbsCurve3d, LengthAtBuildingCoordinates) {
  const double x = 250000, y = -180000, z = 4000, w = std::sqrt(0.5), r = 10;
  CNurbsCurve3d quarter(2, {{x + r, y, z, 1}, {x + r, y + r, z, w}, {x, y + r, z, 1}},
                        {0, 0, 0, 1, 1, 1});
  // A quarter circle of radius 10 measures 10π/2, about 15.7, in spite of coordinates in the
  // hundred thousands.
  EXPECT_NEAR_REL(quarter.Length(), kPi * r / 2, 1e-9);
  // The points are collinear but very unevenly spaced at 0, 1, 900 and 1000, so the speed varies
  // strongly. X never turns back, hence the length is exactly 1000.
  CNurbsCurve3d uneven(3, {{x, y, z, 1}, {x + 1, y, z, 1}, {x + 900, y, z, 1}, {x + 1000, y, z, 1}},
                       {0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_NEAR_REL(uneven.Length(), 1000.0, 1e-12);
  CNurbsCurve3d point(3, {{x, y, z, 1}, {x, y, z, 1}, {x, y, z, 1}, {x, y, z, 1}},
                      {0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_LT(point.Length(), 1e-9);
  CNurbsCurve2d point2d(3, {{x, y, 1}, {x, y, 1}, {x, y, 1}, {x, y, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
  EXPECT_LT(point2d.Length(), 1e-9);
}

TEST(NurbsCurve3d, MergeAppendsTangentContinuously) {
  Owned<CNurbsCurve3d> c = Sample();
  Owned<CNurbsCurve3d> piece(c->GenExtension(2.0, true));
  // Length and far end are recorded first, because the merge changes the curve in place.
  double before = c->Length();
  V3 farEnd = piece->EndPoint();
  ASSERT_TRUE(c->MergeCurve_G1(piece.get(), 1e-6));
  // The extension was asked for by length, so the merged curve must be longer by just those 2
  // units.
  EXPECT_NEAR_REL(c->Length(), before + 2.0, 1e-9);
  EXPECT_VEC_NEAR(c->EndPoint(), farEnd, 1e-12);
  // Too far apart: refused, nothing changed.
  CNurbsCurve3d away(1, {{100, 0, 0, 1}, {101, 0, 0, 1}}, {0, 0, 1, 1});
  int count = c->CtrlPtCount();
  EXPECT_FALSE(c->MergeCurve_G1(&away, 1e-6));
  EXPECT_EQ(c->CtrlPtCount(), count);
}

TEST(NurbsCurve3d, ProjectionAndPlanarRecord) {
  Owned<CNurbsCurve3d> c = Sample();
  // The plane's own axes are world X and world Z, so the projection drops y and the flat
  // coordinates are (x, z).
  CPlane xz(V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), CInterval<double>(-1e100, 1e100),
            CInterval<double>(-1e100, 1e100));
  Owned<CCurve2d> flat(c->ProjectToPlane(&xz));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->Type(), 3);
  for (double t : {0.0, 0.4, 1.3, 2.0}) {
    V3 p = c->GetPoint(t);
    EXPECT_VEC_NEAR(flat->GetPoint(t), V2(p.x, p.z), 1e-12);
  }
  // A null plane stands for the world XY plane, which here simply drops z.
  Owned<CCurve2d> top(c->ProjectToPlane(nullptr));
  EXPECT_VEC_NEAR(top->GetPoint(1.3), c->GetPoint(1.3).XY(), 1e-12);
  // The planar record forgets z, so placing it in a frame at height 5 gives back x and y but a
  // constant z of 5.
  Owned<CNurbsCurve2d> planar(c->ToPlanar());
  Owned<CNurbsCurve3d> back(
      CNurbsCurve3d::FromPlanar(*planar, V3(0, 0, 5), V3(1, 0, 0), V3(0, 1, 0)));
  EXPECT_VEC_NEAR(back->GetPoint(1.3), V3(c->GetPoint(1.3).x, c->GetPoint(1.3).y, 5), 1e-12);
}

TEST(NurbsCurve3d, AffineTransformMapsControlPoints) {
  Owned<CNurbsCurve3d> c = Sample();
  CMatrix4<double> shear;
  // Entry 4 opens the second row, and points multiply as row vectors: (1, 2, 0) goes to (1 + 0.5 *
  // 2, 2, 0) = (2, 2, 0).
  shear.m[4] = 0.5;  // y adds half of itself to x
  Owned<CNurbsCurve3d> d(c->Clone());
  // Mapping the control points is enough for an affine map, so the transformed curve must match
  // the mapped points at the same parameters.
  ASSERT_TRUE(d->Transform(shear));
  for (double t : {0.1, 1.7})
    EXPECT_VEC_NEAR(d->GetPoint(t), shear.TransformPoint(c->GetPoint(t)), 1e-12);
  CBox3<double> box = c->Box();
  // The box may be larger than the curve, but no point of the curve may fall outside it.
  for (int i = 0; i <= 50; ++i) EXPECT_TRUE(box.Contains(c->GetPoint(2.0 * i / 50)));
}

// One curve to convert and the accuracy its NURBS form must reach. The factory returns a new curve
// on each call, which the test takes over.
struct ExactFormCase {
  const char* name;
  std::function<CCurve3d*()> make;
  double tol;  // the form is exact for conics, a fit within 1e-9 of the length for spirals
};

// Prints the case name in failure messages; without it GoogleTest would show the bytes of the
// struct.
void PrintTo(const ExactFormCase& c, std::ostream* os) { *os << c.name; }

class NurbsFormTest : public ::testing::TestWithParam<ExactFormCase> {};

TEST_P(NurbsFormTest, HasTheSamePointSetAndEnds) {
  Owned<CCurve3d> c(GetParam().make());
  Owned<CNurbsCurve3d> n(c->NurbsCurve());
  ASSERT_NE(n, nullptr);
  // The form keeps the parameter range and the ends of its source, even where the parameters in
  // between do not match.
  EXPECT_EQ(n->GetRange(), c->GetRange());
  EXPECT_VEC_NEAR(n->StartPoint(), c->StartPoint(), 1e-12);
  EXPECT_VEC_NEAR(n->EndPoint(), c->EndPoint(), 1e-12);
  for (int i = 0; i <= 40; ++i) {
    double t = n->StartT() + (n->EndT() - n->StartT()) * i / 40;
    V3 p = n->GetPoint(t);
    // Equal parameters may give different points on the two curves, so each sample is projected
    // onto the original and compared with its nearest point there.
    V3 q = c->GetPoint(c->GetNearestT(p, 1e-12));
    // The tolerance grows with the length of the curve, but for curves shorter than 1 it stays at
    // the stated value instead of shrinking.
    EXPECT_VEC_NEAR(p, q, GetParam().tol * std::max(1.0, c->Length()));
  }
}

// A helix has no exact rational form, so its tolerance is looser than that of the line and the
// conics.
INSTANTIATE_TEST_SUITE_P(
    Curves, NurbsFormTest,
    ::testing::Values(
        ExactFormCase{"Line", [] { return new CLine3d(V3(1, 2, 3), V3(4, 6, 8)); }, 1e-14},
        ExactFormCase{"Ellipse",
                      [] {
                        return new CEllipse3d(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), 3, 1, 0.5, 5.0,
                                              -1);
                      },
                      1e-12},
        ExactFormCase{"PlaneCurveOverArc",
                      [] {
                        CArc2d arc(V2(1, 1), 2, 0.2, 4.0, 1);
                        return new CPlaneCurve3d(V3(0, 0, 0), V3(0, 1, 0), V3(0, 0, 1), &arc);
                      },
                      1e-12},
        ExactFormCase{"Helix",
                      [] {
                        return new CSpiralLine(CCoord3<double>(), 2, CInterval<double>(0, 4 * kPi),
                                               1, 0.3, 0.1);
                      },
                      1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
