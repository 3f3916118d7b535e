/*
 * Checks the helpers that turn space curves into planar ones, interpolate points and bring two
 * NURBS curves to a common form. Projection picks the simplest matching type: lines stay lines,
 * circles become arcs or ellipses, and other shapes become NURBS curves where that is allowed.
 * Expected points are worked out by hand from the source curve at the same parameter. Results are
 * new objects that the caller owns, and null is returned when no result exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/spiral3d.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;

// The height runs from 0 to 3 and one weight is 1.5, so both the projection and the rational terms
// affect the result.
Owned<CNurbsCurve3d> SpaceCubic() {
  return Owned<CNurbsCurve3d>(new CNurbsCurve3d(
      3, {{0, 0, 0, 1}, {1, 2, 1, 1}, {3, 2, 2, 1.5}, {4, 0, 3, 1}}, {0, 0, 0, 0, 2, 2, 2, 2}));
}

// The oblique projection along d onto z = 0 written out: (x - d.x z / d.z, y - d.y z / d.z).
V2 AlongOnto(const V3& p, const V3& d) { return {p.x - d.x * p.z / d.z, p.y - d.y * p.z / d.z}; }

TEST(OrientProjectCurve3d, NurbsGivesAPlanarNurbsWithTheProjectedPoints) {
  Owned<CNurbsCurve3d> c = SpaceCubic();
  V3 dir(0.3, -0.2, 1);
  Owned<CCurve2d> flat(OrientProjectCurve3d(c.get(), CCoord3<double>(), dir, false));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->Type(), 3);
  EXPECT_EQ(flat->GetRange(), c->GetRange());
  for (double t : {0.0, 0.5, 1.1, 2.0})
    EXPECT_VEC_NEAR(flat->GetPoint(t), AlongOnto(c->GetPoint(t), dir), 1e-12);
  // Into a moved frame the coordinates are the frame's.
  CCoord3<double> moved(V3(1, 1, 0), V3(0, 1, 0), V3(-1, 0, 0), V3(0, 0, 1));
  // The frame starts at (1, 1, 0) with its x axis along world y and its y axis along negative
  // world x. The local coordinates are therefore p.y - 1 and -(p.x - 1).
  Owned<CCurve2d> local(OrientProjectCurve3d(c.get(), moved, V3(0, 0, 1), true));
  V3 p = c->GetPoint(1.1);
  EXPECT_VEC_NEAR(local->GetPoint(1.1), V2(p.y - 1, -(p.x - 1)), 1e-12);
  // This direction lies in the target plane, so carrying a point along it never reaches the plane
  // and no projection exists.
  EXPECT_EQ(OrientProjectCurve3d(c.get(), CCoord3<double>(), V3(1, 0, 0), false), nullptr);
  EXPECT_EQ(OrientProjectCurve3d(nullptr, CCoord3<double>(), V3(0, 0, 1), false), nullptr);
}

TEST(OrientProjectCurve3d, LinesArcsAndSpirals) {
  CLine3d line(V3(0, 0, 2), V3(3, 4, 7));
  Owned<CCurve2d> l(OrientProjectCurve3d(&line, CCoord3<double>(), V3(0, 0, 1), true));
  ASSERT_EQ(l->Type(), 1);
  // The ends differ by (3, 4, 5). Dropping the height leaves a 3-4-5 triangle of length 5.
  EXPECT_DOUBLE_EQ(l->Length(), 5.0);
  CArc2d flatArc(V2(0, 0), 2, 0.0, kPi, 1);
  CArc3d arc(V3(0, 0, 3), V3(1, 0, 0), V3(0, 1, 0), &flatArc);
  Owned<CCurve2d> a(OrientProjectCurve3d(&arc, CCoord3<double>(), V3(0, 0, 1), true));
  ASSERT_EQ(a->Type(), 2);
  EXPECT_NEAR(static_cast<CArc2d*>(a.get())->Radius(), 2, 1e-15);
  // Carried obliquely the circle stays a circle (a translation of its plane).
  Owned<CCurve2d> b(OrientProjectCurve3d(&arc, CCoord3<double>(), V3(1, 0, 1), true));
  ASSERT_EQ(b->Type(), 2);
  // The centre (0, 0, 3) slides down along (1, 0, 1) until its height is 0, which moves x by -3.
  EXPECT_VEC_NEAR(static_cast<CArc2d*>(b.get())->CenterPt(), V2(-3, 0), 1e-12);
  CSpiralLine helix(CCoord3<double>(), 2, CInterval<double>(0, 6), 1, 0.5, 0);
  // The last flag decides whether an approximation is accepted. With true the helix is refused;
  // with false it becomes a NURBS curve whose points stay within 1e-8 of the circle of radius 2.
  EXPECT_EQ(OrientProjectCurve3d(&helix, CCoord3<double>(), V3(0, 0, 1), true), nullptr);
  Owned<CCurve2d> h(OrientProjectCurve3d(&helix, CCoord3<double>(), V3(0, 0, 1), false));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Type(), 3);
  EXPECT_NEAR(h->GetPoint(3).Length(), 2, 1e-8);
}

TEST(ProjectToPlane, LinesStayLinesAndCirclesBecomeArcsOrEllipses) {
  CArc2d flatArc(V2(0, 0), 2, 0.0, kPi, 1);
  CArc3d level(V3(0, 0, 3), V3(1, 0, 0), V3(0, 1, 0), &flatArc);
  // A null plane means projecting straight down onto world x and y.
  Owned<CCurve2d> arc(ProjectToPlane(&level, nullptr));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->Type(), 2);
  // Tilted by 60 degrees about x: the shadow is an ellipse of semi-axes 2 and 1.
  double c = std::cos(kPi / 3), s = std::sin(kPi / 3);
  CArc3d tilted(V3(0, 0, 3), V3(1, 0, 0), V3(0, c, s), &flatArc);
  Owned<CCurve2d> ellipse(tilted.ProjectToPlane(nullptr));
  ASSERT_NE(ellipse, nullptr);
  ASSERT_EQ(ellipse->Type(), 4);
  auto* e = static_cast<CEllipse2d*>(ellipse.get());
  // The y axis is shortened by cos 60° = 0.5, so the radius 2 shrinks to 1 in that direction.
  // Taking max and min avoids depending on which radius comes first.
  EXPECT_NEAR(std::max(e->MajorRadius(), e->MinorRadius()), 2, 1e-12);
  EXPECT_NEAR(std::min(e->MajorRadius(), e->MinorRadius()), 1, 1e-12);
  EXPECT_VEC_NEAR(ellipse->StartPoint(), V2(2, 0), 1e-12);
  EXPECT_VEC_NEAR(ellipse->EndPoint(), V2(-2, 0), 1e-12);
  CLine3d line(V3(0, 0, 0), V3(0, 3, 4));
  // The plane's first axis is world y and its second is world x, so it is the ground plane with
  // swapped axes. The end (0, 3, 4) becomes (3, 0), with the height dropped.
  CPlane wall(V3(0, 0, 0), V3(0, 1, 0), V3(1, 0, 0), CInterval<double>(0, 1),
              CInterval<double>(0, 1));
  Owned<CCurve2d> l(line.ProjectToPlane(&wall));
  ASSERT_EQ(l->Type(), 1);
  EXPECT_VEC_NEAR(l->EndPoint(), V2(3, 0), 1e-15);
  CPlane flatPlane;
  // Create fails on a zero vector, and projecting onto the plane left behind gives null.
  ASSERT_FALSE(flatPlane.Create(V3(0, 0, 0), V3(0, 0, 0)));
  EXPECT_EQ(line.ProjectToPlane(&flatPlane), nullptr);
}

TEST(CreateNurbs3d, InterpolatesAtChordLengths) {
  std::vector<V3> pts = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}, {6, 8, 12}, {6, 8, 20}};
  Owned<CNurbsCurve3d> c(CreateNurbs3d(3, pts.data(), static_cast<int>(pts.size())));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Degree(), 3);
  // The parameters add up the distances between neighbouring points: 5, 12, 5 and 8 put the end at
  // 30.
  EXPECT_EQ(c->GetRange(), CInterval<double>(0, 5 + 12 + 5 + 8));
  double chord = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i) chord += (pts[i] - pts[i - 1]).Length();
    EXPECT_VEC_NEAR(c->GetPoint(chord), pts[i], 1e-12) << i;
  }
  // A cubic needs at least four points. The degree is not lowered to fit three; the call returns
  // null.
  EXPECT_EQ(CreateNurbs3d(3, pts.data(), 3), nullptr);
  EXPECT_EQ(CreateNurbs3d(3, nullptr, 5), nullptr);
  // The repeated point gives a chord of length 0, so two parameters would coincide and no curve is
  // made.
  std::vector<V3> twice = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(CreateNurbs3d(3, twice.data(), 4), nullptr);
}

TEST(MatchTwoNurbsCurve, SameDegreeKnotsAndCountsAndTheOriginalShapes) {
  Owned<CNurbsCurve3d> a = SpaceCubic();
  CArc2d flatArc(V2(0, 0), 2, 0.0, 1.5 * kPi, 1);
  CArc3d arc(V3(0, 0, 3), V3(1, 0, 0), V3(0, 1, 0), &flatArc);
  Owned<CNurbsCurve3d> b(arc.NurbsCurve());
  ASSERT_NE(b, nullptr);
  CNurbsCurve3d *a2 = nullptr, *b2 = nullptr;
  ASSERT_TRUE(MatchTwoNurbsCurve(a.get(), b.get(), a2, b2));
  // The matched curves are new objects, so they need owners of their own, while the inputs stay
  // unchanged for the comparison below.
  Owned<CNurbsCurve3d> oa(a2), ob(b2);
  EXPECT_EQ(a2->Degree(), b2->Degree());
  EXPECT_EQ(a2->Degree(), 3);
  EXPECT_EQ(a2->Knots(), b2->Knots());
  EXPECT_EQ(a2->CtrlPtCount(), b2->CtrlPtCount());
  EXPECT_EQ(a2->GetRange(), CInterval<double>(0, 1));
  for (double s : {0.0, 0.3, 0.77, 1.0}) {
    // The result runs over [0, 1] while the source keeps its own range, so s is mapped linearly
    // onto it. For the cubic on [0, 2], s = 0.3 corresponds to 0.6.
    EXPECT_VEC_NEAR(a2->GetPoint(s), a->GetPoint(a->StartT() + s * (a->EndT() - a->StartT())),
                    1e-11);
    EXPECT_VEC_NEAR(b2->GetPoint(s), b->GetPoint(b->StartT() + s * (b->EndT() - b->StartT())),
                    1e-11);
  }
  // In place, and for planar curves.
  ASSERT_TRUE(MatchTwoNurbsCurve(a.get(), b.get()));
  EXPECT_EQ(a->Knots(), b->Knots());
  Owned<CNurbsCurve2d> pa(a->ToPlanar()), pb(flatArc.NurbsCurve());
  CNurbsCurve2d *pa2 = nullptr, *pb2 = nullptr;
  ASSERT_TRUE(MatchTwoNurbsCurve(pa.get(), pb.get(), pa2, pb2));
  Owned<CNurbsCurve2d> opa(pa2), opb(pb2);
  EXPECT_EQ(pa2->Knots(), pb2->Knots());
  EXPECT_TRUE(MatchTwoNurbsCurve(pa.get(), pb.get()));
  CNurbsCurve3d empty;
  // An empty curve cannot be matched, and the output pointer is reset to null. Nothing is lost by
  // that, because oa and ob still own the earlier results.
  EXPECT_FALSE(MatchTwoNurbsCurve(a.get(), &empty, a2, b2));
  EXPECT_EQ(a2, nullptr);
  EXPECT_FALSE(MatchTwoNurbsCurve(a.get(), &empty));
}

}  // namespace
}  // namespace ormo
