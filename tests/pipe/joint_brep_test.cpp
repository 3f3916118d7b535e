#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/ruled_surface.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::JointHeads;
using test::Owned;
using test::RectangleSection;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// ---------------------------------------------------------------------------------------------
// Transition surfaces

// The joint reads the sides of a transition surface by the kernel's boundary numbering: 0 the
// main curve (v = vmin), 1 the ruling at u = umin (shared with the previous side face), 2 the
// branch curve (v = vmax), each running with u or v increasing; 3 the ruling at u = umax. The
// same for ruled transitions (type 0) and cubic ones (type 1, NURBS surfaces).
TEST(TransitionSurfaces, SidesAsTheJointReadsThem) {
  Owned<CPolygon> rectangle = RectangleSection(60, 40);
  for (int transition : {0, 1}) {
    JointHeads heads(rectangle.get(), rectangle.get(), 20);
    ASSERT_TRUE(heads.ok());
    heads.helper.m_transitionType = transition;
    SurfaceList surfaces;
    CurveList mainCurves, branchCurves;
    ASSERT_TRUE(heads.helper.CreateTransitionSurfaces(surfaces, mainCurves, branchCurves, 0));
    ASSERT_EQ(surfaces.size(), 4u);
    ASSERT_EQ(mainCurves.size(), 4u);
    ASSERT_EQ(branchCurves.size(), 4u);
    // The sections stand at the path ends: main at z = 0, branch at z = 20, axes x and y.
    const CPlane& mainPlane = *heads.main->m_pSectionPlane;
    const CPlane& branchPlane = *heads.branch->m_pSectionPlane;
    for (size_t i = 0; i < 4; ++i) {
      ASSERT_EQ(surfaces[i]->Type(), transition == 0 ? kSurfaceRuled : kSurfaceNurbs);
      const V3 mainStart = mainPlane.GetPoint(mainCurves[i]->StartPoint());
      const V3 mainEnd = mainPlane.GetPoint(mainCurves[i]->EndPoint());
      const V3 branchStart = branchPlane.GetPoint(branchCurves[i]->StartPoint());
      const V3 branchEnd = branchPlane.GetPoint(branchCurves[i]->EndPoint());
      EXPECT_VEC_NEAR(branchStart, mainStart + V3(0, 0, 20), 1e-12);
      CIntSurface* wrapper = buildIntSurface(surfaces[i].Get());
      struct Side {
        int k;
        V3 from, to;
      };
      for (const Side& s : {Side{0, mainStart, mainEnd}, Side{1, mainStart, branchStart},
                            Side{2, branchStart, branchEnd}, Side{3, mainEnd, branchEnd}}) {
        const CCurve3d* c = wrapper->BoundaryCurve(s.k)->GetCurve();
        EXPECT_VEC_NEAR(c->StartPoint(), s.from, 1e-9) << transition << " " << i << " " << s.k;
        EXPECT_VEC_NEAR(c->EndPoint(), s.to, 1e-9) << transition << " " << i << " " << s.k;
      }
      wrapper->Release(1);
    }
  }
}

// Sections in one plane take the cubic transition even when ruled ones are asked for, and so
// do curved transitions: one NURBS surface per pair (degree 3 across the pair).
TEST(TransitionSurfaces, CoplanarOrCurvedTakeTheCubic) {
  Owned<CPolygon> circle = CircleSection(25);
  for (int transition : {0, 1}) {
    JointHeads heads(circle.get(), circle.get(), 20);
    ASSERT_TRUE(heads.ok());
    heads.helper.m_transitionType = transition;
    if (transition == 0) heads.branch->m_pSectionPlane->SetPos({0, 100, 0});
    SurfaceList surfaces;
    CurveList mainCurves, branchCurves;
    ASSERT_TRUE(heads.helper.CreateTransitionSurfaces(surfaces, mainCurves, branchCurves, 0));
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(mainCurves.size(), 1u);
    ASSERT_EQ(surfaces[0]->Type(), kSurfaceNurbs);
    EXPECT_EQ(static_cast<const CNurbsSurface*>(surfaces[0].Get())->DegreeV(), 3);
  }
}

// ---------------------------------------------------------------------------------------------
// The joint body

// n pairs: face 0 the main cap (outward against the main normal), face 1 the branch cap,
// faces 2 + i the sides; edge i on the main cap, n + i on the branch cap, 2n + i the ruling
// between side faces 1 + i (n + 1 for i = 0) and 2 + i.
TEST(JointBrep, FacesAndEdgesByNumber) {
  Owned<CPolygon> main = CircleSection(25);
  Owned<CPolygon> branch = CircleSection(25, kPi / 2);
  JointHeads heads(main.get(), branch.get(), 20);
  ASSERT_TRUE(heads.ok());
  CBrepBody* out = nullptr;
  ASSERT_TRUE(heads.helper.CreateJointBody(out, false));
  Owned<CBrepBody> body(out);
  const int n = 2;
  EXPECT_EQ(heads.helper.m_sideCount, n);
  EXPECT_EQ(heads.helper.m_rowCount, 1);
  ASSERT_EQ(body->FaceCount(), n + 2);
  ASSERT_EQ(body->EdgeCount(), 3 * n);
  EXPECT_FALSE(body->GetFace(0)->GetSameDir());
  EXPECT_TRUE(body->GetFace(1)->GetSameDir());
  EXPECT_EQ(body->GetFace(0)->Surface()->Type(), kSurfacePlane);
  EXPECT_EQ(body->GetFace(2)->Surface()->Type(), kSurfaceRuled);
  for (int i = 0; i < n; ++i) {
    const CEdge* mainEdge = body->GetEdge(i);
    EXPECT_EQ(mainEdge->GetFaceIndex(0), 0);
    EXPECT_EQ(mainEdge->GetFaceIndex(1), 2 + i);
    const CEdge* branchEdge = body->GetEdge(n + i);
    EXPECT_EQ(branchEdge->GetFaceIndex(0), 2 + i);
    EXPECT_EQ(branchEdge->GetFaceIndex(1), 1);
    const CEdge* ruling = body->GetEdge(2 * n + i);
    EXPECT_EQ(ruling->GetFaceIndex(0), i == 0 ? n + 1 : 1 + i);
    EXPECT_EQ(ruling->GetCoedgeIndex(0), 1);
    EXPECT_EQ(ruling->GetFaceIndex(1), 2 + i);
    EXPECT_EQ(ruling->GetCoedgeIndex(1), 3);
    // The main cap at the shrink distance 40 before the main end, the branch cap 40 after the
    // branch start.
    EXPECT_NEAR(mainEdge->Curve()->StartPoint().z, -40, 1e-9);
    EXPECT_NEAR(branchEdge->Curve()->StartPoint().z, 60, 1e-9);
  }
  body->CalDisEpsilon();
  EXPECT_TRUE(test::IsSolid(body.get(), {n + 2, 3 * n, kPi * 25 * 25 * 100, 1e-9}));
}

// MakeJointBrep builds one side face per pair and nothing else: fewer surfaces than pairs,
// lists of different lengths or no pair at all give no body.
TEST(JointBrep, OneSurfacePerPair) {
  Owned<CPolygon> main = CircleSection(25);
  Owned<CPolygon> branch = CircleSection(25, kPi / 2);
  JointHeads heads(main.get(), branch.get(), 20);
  ASSERT_TRUE(heads.ok());
  SurfaceList surfaces;
  CurveList mainCurves, branchCurves;
  ASSERT_TRUE(heads.helper.CreateTransitionSurfaces(surfaces, mainCurves, branchCurves, 0));
  ASSERT_EQ(surfaces.size(), 2u);
  const CPlane* mainPlane = heads.main->m_pSectionPlane.Get();
  const CPlane* branchPlane = heads.branch->m_pSectionPlane.Get();
  CBrepBody* body = nullptr;
  SurfaceList fewer(surfaces.begin(), surfaces.begin() + 1);
  EXPECT_FALSE(
      heads.helper.MakeJointBrep(body, mainPlane, branchPlane, mainCurves, branchCurves, fewer));
  CurveList shorter(branchCurves.begin(), branchCurves.begin() + 1);
  EXPECT_FALSE(
      heads.helper.MakeJointBrep(body, mainPlane, branchPlane, mainCurves, shorter, surfaces));
  EXPECT_FALSE(heads.helper.MakeJointBrep(body, mainPlane, branchPlane, {}, {}, {}));
  EXPECT_EQ(body, nullptr);
  ASSERT_TRUE(
      heads.helper.MakeJointBrep(body, mainPlane, branchPlane, mainCurves, branchCurves, surfaces));
  Owned<CBrepBody> made(body);
  EXPECT_EQ(made->FaceCount(), 4);
}

// Pairs whose pieces do not follow each other round the section would leave the side faces
// apart: the joint fails. (A branch rectangle listed out of loop order, its sides 1 and 3
// swapped, still passes the rectangle test and pairs side by side.)
TEST(JointBrep, PairsOutOfStepFail) {
  Owned<CPolygon> rectangle = RectangleSection(60, 40);
  JointHeads heads(rectangle.get(), rectangle.get(), 20);
  ASSERT_TRUE(heads.ok());
  std::swap(heads.branch->m_sectionCurves[1], heads.branch->m_sectionCurves[3]);
  ASSERT_TRUE(heads.branch->IsRectangle());
  CBrepBody* out = nullptr;
  EXPECT_FALSE(heads.helper.CreateJointBody(out, false));
  EXPECT_EQ(out, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Exceptions inside a joint

// An arc whose evaluation throws once armed; its clones (the heads' curves, the pieces of
// splits, the placed curves of the surfaces, the pcurves of the caps) throw too. Thrown at the
// k-th evaluation for every k until the joint is built, CreateJointBodySafe gives null and
// every body, curve and surface made so far is released (ASan).
int g_arcEvaluationsLeft = 0;  // 0: never throws

class ThrowingArc : public CArc2d {
 public:
  using CArc2d::CArc2d;
  CCurve2d* Clone() const override { return new ThrowingArc(*this); }
  CVec2<double> GetPoint(double t) const override {
    if (g_arcEvaluationsLeft > 0 && --g_arcEvaluationsLeft == 0)
      throw std::runtime_error("injected");
    return CArc2d::GetPoint(t);
  }
};

Owned<CPolygon> ThrowingCircle(double r, double start) {
  Owned<CPolygon> section(new CPolygon());
  section->AddLoop();
  section->AddCurve(
      new ThrowingArc(V2(0, 0), r, CInterval<double>(r * start, r * (start + 2 * kPi)), 1), 0,
      false);
  return section;
}

TEST(JointExceptions, EveryEvaluationMayThrow) {
  Owned<CPolygon> main = ThrowingCircle(25, 0);
  Owned<CPolygon> branch = ThrowingCircle(25, kPi / 2);
  int failed = 0;
  bool built = false;
  for (int k = 1; k < 5000 && !built; ++k) {
    g_arcEvaluationsLeft = 0;
    JointHeads heads(main.get(), branch.get(), 20);
    ASSERT_TRUE(heads.ok());
    g_arcEvaluationsLeft = k;
    CBrepBody* body = nullptr;
    EXPECT_NO_THROW(body = heads.helper.CreateJointBodySafe(false));
    built = g_arcEvaluationsLeft != 0;
    g_arcEvaluationsLeft = 0;
    Owned<CBrepBody> joint(body);
    if (built) {
      EXPECT_TRUE(test::IsSolid(joint.get(), {4, 6, kPi * 25 * 25 * 100, 1e-9}));
    } else {
      EXPECT_EQ(body, nullptr) << k;
      ++failed;
    }
  }
  EXPECT_TRUE(built);
  EXPECT_GT(failed, 50) << failed;
}

// The same through a turning joint with the cubic transition: the search, the turned
// sections, the NURBS forms of the arcs and the cubic rows. Joint lengths 50 on a right angle:
// both sections step back by 40 (the main one to 25, clear, the branch one to 25, then both
// until 40 sqrt 2 > 50); the body's slices give 61/80 (40 + 40) pi r^2.
TEST(JointExceptions, EveryEvaluationMayThrowInACubicElbow) {
  Owned<CPolygon> section = ThrowingCircle(25, 0);
  Owned<CCurve3d> mainPath = test::LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = test::LinePath({0, 0, 0}, {500, 0, 0});
  int failed = 0;
  bool built = false;
  for (int k = 1; k < 5000 && !built; ++k) {
    g_arcEvaluationsLeft = 0;
    std::unique_ptr<GPipeHead> main = test::Head(section.get(), mainPath.get(), 1);
    std::unique_ptr<GPipeHead> branch = test::Head(section.get(), branchPath.get(), 0);
    ASSERT_TRUE(main && branch);
    GPipeJointHelper helper;
    helper.m_transitionType = 1;
    helper.m_pMainHead = main.get();
    helper.m_pBranchHead = branch.get();
    g_arcEvaluationsLeft = k;
    CBrepBody* body = nullptr;
    EXPECT_NO_THROW(body = helper.CreateJointBodySafe(false));
    built = g_arcEvaluationsLeft != 0;
    g_arcEvaluationsLeft = 0;
    Owned<CBrepBody> joint(body);
    if (built) {
      EXPECT_TRUE(test::IsSolid(joint.get(), {3, 3, 61.0 / 80 * 80 * kPi * 25 * 25, 1e-7}));
    } else {
      EXPECT_EQ(body, nullptr) << k;
      ++failed;
    }
  }
  EXPECT_TRUE(built);
  EXPECT_GT(failed, 5) << failed;
}

}  // namespace
}  // namespace ormo
