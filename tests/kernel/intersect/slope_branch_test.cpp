// What a slope builder does with the branches of a cone's intersections: meets them with the
// top and bottom planes (with the builder's tolerances), cuts them there, intersects branches
// with one another in space and their parameter curves in the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "records.h"
#include "support/owned.h"
#include "support/slope_surfaces.h"

namespace ormo {
namespace {

using test::Owned;
using test::SlopeArc;
using test::SurfList;
using V2 = CVec2<double>;
using V3 = CVec3<double>;
using CurveSurfList = test::CurveSurfaceList;
using List2 = test::ResultList<CCurvCurvInt, &CCurvCurvIntersector::ClearCurvCurvInt>;

Owned<CPlane> Level(double z) {
  Owned<CPlane> p(new CPlane());
  p->Create(V3(0, 0, z), V3(0, 0, 1));
  return p;
}

// A space curve rising from z = 0 and waving about z = top three times (cubic NURBS through a
// zigzag of control points), scaled by s.
Owned<CNurbsCurve3d> Wave(double top, double s) {
  std::vector<NurbsCtrlPt3d> pts;
  const double zs[] = {0, top * 1.4, top * 0.6, top * 1.4, top * 0.6, top * 1.4, top * 0.6};
  for (int i = 0; i < 7; ++i) pts.push_back({i * s, 0.3 * i * s, zs[i], 1});
  std::vector<double> knots = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
  return Owned<CNurbsCurve3d>(new CNurbsCurve3d(3, pts, knots));
}

// The top plane meets a waving branch at every crossing, in curve order, and cutting the branch
// there keeps each piece below the plane whole.
TEST(SlopeBranch, EveryCrossingOfTheTopPlaneInCurveOrder) {
  for (double s : {1.0, 1000.0}) {
    const double top = 2 * s;
    Owned<CNurbsCurve3d> wave = Wave(top, s);
    Owned<CPlane> plane = Level(top);
    CCurvSurfIntersector isect;
    CurveSurfList hits;
    ASSERT_EQ(isect.Intersect(wave.get(), plane.get(), &hits.head), 6) << s;
    std::vector<double> ts = {wave->StartT()};
    for (CCurvSurfInt* r = hits.head; r; r = r->next) {
      EXPECT_EQ(r->kind, 0);
      EXPECT_NEAR(r->point.z, top, g_DistEpsilon * s);
      EXPECT_GT(r->t, ts.back());
      ts.push_back(r->t);
    }
    ts.push_back(wave->EndT());
    // Pieces between consecutive parameters whose middle lies below the top, cut with the
    // splitting Subdivide: four below, their inner ends on the plane.
    int below = 0;
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
      double m = 0.5 * (ts[i] + ts[i + 1]);
      if (wave->GetPoint(m).z >= top) continue;
      Owned<CCurve3d> piece(wave->Clone());
      Owned<CCurve3d> after(piece->Subdivide(ts[i]));
      if (after) {
        Owned<CCurve3d> rest(after->Subdivide(ts[i + 1]));
        piece.reset(after.release());
      }
      ++below;
      EXPECT_NEAR(piece->StartT(), ts[i], 1e-12 * s);
      EXPECT_NEAR(piece->EndT(), ts[i + 1], 1e-12 * s);
      EXPECT_LE(piece->Box().max.z, top + g_DistEpsilon * s);
      if (i > 0) {
        EXPECT_NEAR(piece->StartPoint().z, top, g_DistEpsilon * s);
      }
      if (i + 2 < ts.size()) {
        EXPECT_NEAR(piece->EndPoint().z, top, g_DistEpsilon * s);
      }
    }
    EXPECT_EQ(below, 4);
  }
}

// With the tolerance at 0.1 a branch that ends just short of the top plane reaches it; with the
// default tolerance it does not. A line, a circle's arc in a vertical plane and a NURBS branch.
TEST(SlopeBranch, ATolerantTopPlaneCatchesBranchesEndingJustBelow) {
  for (double s : {1.0, 1000.0}) {
    const double top = 2 * s, gap = 0.05;
    Owned<CPlane> plane = Level(top);
    std::vector<Owned<CCurve3d>> curves;
    curves.emplace_back(new CLine3d(V3(0, 0, 0), V3(0.5 * s, 0.2 * s, top - gap)));
    // A quarter circle of radius top - gap standing in the xz plane, from the base upwards.
    CArc2d quarter(V2(top - gap, 0), top - gap, kPi, 0.5 * kPi, -1);
    curves.emplace_back(new CPlaneCurve3d(V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), &quarter));
    Owned<CNurbsCurve3d> wave = Wave(top, s);
    // The waving branch cut before its first crossing and shifted down so that its highest
    // point lies gap below the plane.
    CCurvSurfIntersector probe;
    CurveSurfList first;
    ASSERT_GE(probe.Intersect(wave.get(), plane.get(), &first.head), 1);
    wave->SetEndT(first.head->t);
    wave->Translate(V3(0, 0, -gap));
    curves.emplace_back(wave.release());
    for (const auto& c : curves) {
      ASSERT_NEAR(std::max(c->StartPoint().z, c->EndPoint().z), top - gap, 1e-9 * s);
      CCurvSurfIntersector tolerant;
      tolerant.SetDistEpsilon(0.1);
      CurveSurfList near;
      EXPECT_GE(tolerant.Intersect(c.get(), plane.get(), &near.head), 1) << c->Type() << " " << s;
      CCurvSurfIntersector strict;
      CurveSurfList none;
      EXPECT_EQ(strict.Intersect(c.get(), plane.get(), &none.head), 0) << c->Type() << " " << s;
    }
  }
}

// The branches where a cone meets a cylinder, cut to the slope's heights and mapped back onto
// both surfaces by their preimages (made from counted clones that outlive the originals).
TEST(SlopeBranch, TrimmedBranchesMapBackOntoBothSurfaces) {
  for (double s : {1.0, 1000.0}) {
    Owned<CCylinder> cyl(
        test::SlopeCylinder(SlopeArc{V2(0, 0), 2 * s, V2(-2, 0) * s}, 3 * s, false));
    Owned<CBevel> cone(
        test::SlopeCone(SlopeArc{V2(3, 0) * s, 1 * s, V2(4, 0) * s}, -2 * s, 3 * s, false));
    SurfList list;
    CSurfSurfIntersector ss;
    ASSERT_GE(ss.Intersect(cone.get(), cyl.get(), &list.head), 1);
    ASSERT_TRUE(ss.TrimBounds(cone.get(), cyl.get(), &list.head));
    Owned<CPlane> top = Level(2 * s);
    int pieces = 0;
    for (CSurfSurfInt* r = list.head; r && r->kind == 0; r = r->next) {
      CCurvSurfIntersector cs;
      CurveSurfList hits;
      cs.Intersect(r->curve, top.get(), &hits.head);
      std::vector<double> ts = {r->curve->StartT()};
      for (CCurvSurfInt* h = hits.head; h; h = h->next) ts.push_back(h->t);
      ts.push_back(r->curve->EndT());
      for (size_t i = 0; i + 1 < ts.size(); ++i) {
        double m = 0.5 * (ts[i] + ts[i + 1]);
        if (std::fabs(m - ts.front()) <= g_DistEpsilon || std::fabs(m - ts.back()) <= g_DistEpsilon)
          continue;
        if (r->curve->GetPoint(m).z >= 2 * s) continue;
        Owned<CCurve3d> piece(r->curve->Clone());
        piece->SetRange(ts[i], ts[i + 1]);
        CCurve3d* branch = piece->Clone();
        CSurface* onCone = cone->Clone();
        CSurface* onCyl = cyl->Clone();
        branch->Ref();
        onCone->Ref();
        onCyl->Ref();
        Owned<CCurve2d> p1(
            CPreimageCurve2d::CreatePreimageCurve(onCone, branch, g_DistEpsilon * s));
        Owned<CCurve2d> p2(CPreimageCurve2d::CreatePreimageCurve(onCyl, branch, g_DistEpsilon * s));
        onCone->Unref();
        onCyl->Unref();
        branch->Unref();
        ASSERT_TRUE(p1 && p2);
        ++pieces;
        EXPECT_LE(std::max(piece->StartPoint().z, piece->EndPoint().z), 2 * s + 1e-6 * s);
        for (int k = 0; k <= 8; ++k) {
          double f = k / 8.0;
          V3 q = piece->GetPoint(piece->StartT() + f * (piece->EndT() - piece->StartT()));
          V3 a = cone->GetPoint(p1->GetPoint(p1->StartT() + f * (p1->EndT() - p1->StartT())));
          V3 b = cyl->GetPoint(p2->GetPoint(p2->StartT() + f * (p2->EndT() - p2->StartT())));
          EXPECT_LE((a - q).Length(), 1e-5 * s);
          EXPECT_LE((b - q).Length(), 1e-5 * s);
        }
        // The image of the cone-side preimage is the branch again.
        Owned<CCurve3d> image(CImageCurve3d::CreateImageCurve(p1.get(), cone.get(), false));
        ASSERT_TRUE(image);
        EXPECT_LE((image->StartPoint() - piece->StartPoint()).Length(), 1e-5 * s);
        EXPECT_LE((image->EndPoint() - piece->EndPoint()).Length(), 1e-5 * s);
      }
    }
    EXPECT_GE(pieces, 1) << s;
  }
}

// Space branches against each other: a circle and a line through it meet twice, two branches
// that share an end once, with points on both curves.
TEST(SlopeBranch, SpaceBranchesMeetWithRecordCounts) {
  for (double s : {1.0, 1000.0}) {
    CArc2d ring(V2(0, 0), 2 * s, 0.0, kTwoPi, 1);
    CPlaneCurve3d circle(V3(0, 0, 1) * s, V3(1, 0, 0), V3(0, 1, 0), &ring);
    CLine3d across(V3(-3, 0.5, 1) * s, V3(3, 0.5, 1) * s);
    CCurvCurvIntersector isect;
    test::List3 two;
    EXPECT_EQ(isect.Intersect(&circle, &across, &two.head), 2);
    for (CCurve3dInt* r = two.head; r; r = r->next) {
      EXPECT_EQ(r->kind, 0);
      EXPECT_LE((circle.GetPoint(r->t1) - across.GetPoint(r->t2)).Length(), 1e-9 * s);
    }
    // The waving branch and the line from its start: one meeting at the common end.
    Owned<CNurbsCurve3d> wave = Wave(2 * s, s);
    CLine3d down(wave->StartPoint(), wave->StartPoint() + V3(1, -1, 0) * s);
    test::List3 one;
    EXPECT_EQ(isect.Intersect(wave.get(), &down, &one.head), 1);
    ASSERT_NE(one.head, nullptr);
    EXPECT_NEAR(one.head->t1, wave->StartT(), 1e-9);
    EXPECT_NEAR(one.head->t2, down.StartT(), 1e-9 * s);
  }
}

// Parameter curves of a cone face that pass within 0.01 of each other meet with the tolerance
// 0.01 and not with the default; curves that really cross meet with both, once.
TEST(SlopeBranch, ParameterCurvesMeetWithinTheGivenTolerance) {
  for (double s : {1.0, 1000.0}) {
    // A ruling at u = 3s and a NURBS parameter curve (the preimage of a tilted cut) nearby.
    Owned<CBevel> cone(
        test::SlopeCone(SlopeArc{V2(8, 2) * s, 2 * s, V2(8, 0) * s}, -4 * s, 2 * s, false));
    Owned<CPlane> cut(new CPlane());
    V3 n(1, 0.4, -0.03);
    cut->Create(V3(10, 2, 0) * s, n / n.Length());
    SurfList list;
    CSurfSurfIntersector ss;
    ASSERT_GE(ss.Intersect(cut.get(), cone.get(), &list.head), 1);
    ss.TrimBounds(cut.get(), cone.get(), &list.head);
    ASSERT_NE(list.head, nullptr);
    const CCurve2d* pc = list.head->pcurve2;
    ASSERT_NE(pc, nullptr);
    V2 mid = pc->GetPoint(0.5 * (pc->StartT() + pc->EndT()));
    V2 end = pc->EndPoint();
    // A segment stopping 0.005 short of the curve's middle, along the curve's normal there.
    V2 d = pc->GetFirstDer(0.5 * (pc->StartT() + pc->EndT()));
    V2 nrm = V2(-d.y, d.x) / d.Length();
    CLine2d shortOf(mid + nrm * (0.005 + 0.5 * s), mid + nrm * 0.005);
    CCurvCurvIntersector loose;
    loose.SetDistEpsilon(0.01);
    List2 a;
    EXPECT_EQ(loose.Intersect(pc, &shortOf, &a.head), 1) << s;
    CCurvCurvIntersector strict;
    List2 b;
    EXPECT_EQ(strict.Intersect(pc, &shortOf, &b.head), 0) << s;
    // Across the curve: one crossing with either tolerance, on both curves.
    CLine2d across(mid + nrm * 0.5 * s, mid - nrm * 0.5 * s);
    for (CCurvCurvIntersector* isect : {&loose, &strict}) {
      List2 c;
      ASSERT_EQ(isect->Intersect(pc, &across, &c.head), 1) << s;
      EXPECT_EQ(c.head->kind, 0);
      EXPECT_LE((pc->GetPoint(c.head->t1) - mid).Length(), 1e-6 * s);
      EXPECT_LE((across.GetPoint(c.head->t2) - mid).Length(), 1e-6 * s);
    }
    // Touching at the curve's end.
    CLine2d fromEnd(end, end + V2(0, 1) * s);
    List2 e;
    EXPECT_EQ(strict.Intersect(pc, &fromEnd, &e.head), 1) << s;
  }
}

}  // namespace
}  // namespace ormo
