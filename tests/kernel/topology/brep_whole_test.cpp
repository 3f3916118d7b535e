#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;
const std::u16string kName = u"ROOF_TOPONAME";

// Gives every face and edge a name holding 00 and FF bytes and its index.
void NameAll(CBrepBody& body) {
  for (int f = 0; f < body.FaceCount(); ++f)
    body.GetFace(f)->CreateGeometryProperis()->Set(
        kName, CVariant(std::string("F\0\xff", 3) + std::to_string(f)));
  for (int e = 0; e < body.EdgeCount(); ++e)
    body.GetEdge(e)->CreateGeometryProperis()->Set(
        kName, CVariant(std::string("E\xff\0", 3) + std::to_string(e)));
}

std::string NameOf(const CGeometry& g) {
  CVariant v;
  if (!g.GetGeometryProperis() || !g.GetGeometryProperis()->Get(kName, v)) return "";
  return v.toString();
}

TEST(BrepWhole, CloneKeepsEverythingAndIsIndependent) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  NameAll(*cube);
  cube->SetDistEpsilon(2e-6);
  CBrepBody* clone = cube->Clone();
  test::Owned<CBrepBody> releaseClone(clone);
  CBrepBody copy(*cube);
  for (const CBrepBody* b : {clone, &copy}) {
    ASSERT_EQ(b->FaceCount(), 6);
    ASSERT_EQ(b->EdgeCount(), 12);
    EXPECT_EQ(b->DistEpsilon(), 2e-6);
    for (int f = 0; f < 6; ++f) {
      EXPECT_EQ(b->GetFace(f)->GetIndex(), f);
      EXPECT_EQ(b->GetFace(f)->Body(), b);
      EXPECT_EQ(NameOf(*b->GetFace(f)), NameOf(*cube->GetFace(f)));
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(b->GetFace(f)->GetCoedgeEx(0, k)->GetEdgeIndex(),
                  cube->GetFace(f)->GetCoedgeEx(0, k)->GetEdgeIndex());
        EXPECT_EQ(b->GetFace(f)->GetCoedgeEx(0, k)->GetEdgeSameDir(),
                  cube->GetFace(f)->GetCoedgeEx(0, k)->GetEdgeSameDir());
      }
    }
    for (int e = 0; e < 12; ++e) {
      EXPECT_EQ(NameOf(*b->GetEdge(e)), NameOf(*cube->GetEdge(e)));
      CEdge::EdgeStru x = b->GetEdge(e)->GetEdgeStru();
      CEdge::EdgeStru y = cube->GetEdge(e)->GetEdgeStru();
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(x.faceIndex[i], y.faceIndex[i]);
        EXPECT_EQ(x.loopIndex[i], y.loopIndex[i]);
        EXPECT_EQ(x.coedgeIndex[i], y.coedgeIndex[i]);
      }
    }
    EXPECT_TRUE(test::IsValidClosedSolid(*b));
  }
  clone->EraseFace(0);
  clone->GetFace(0)->CreateGeometryProperis()->Remove(kName);
  EXPECT_EQ(cube->FaceCount(), 6);
  EXPECT_EQ(NameOf(*cube->GetFace(1)), NameOf(*copy.GetFace(1)));
  EXPECT_NE(NameOf(*cube->GetFace(1)), "");
}

TEST(BrepWhole, MergeBodyAppendsShiftedCopies) {
  CBrepBody* a = test::MakeCube();
  test::Owned<CBrepBody> releaseA(a);
  CBrepBody* b = test::MakeCube(test::EdgeBinding::kAfterLoops, {5, 0, 0});
  test::Owned<CBrepBody> releaseB(b);
  NameAll(*b);
  ASSERT_TRUE(a->MergeBody(b));
  EXPECT_EQ(a->FaceCount(), 12);
  EXPECT_EQ(a->EdgeCount(), 24);
  EXPECT_EQ(b->FaceCount(), 6);
  EXPECT_TRUE(test::IsValidClosedSolid(*a));
  EXPECT_NEAR_REL(a->Volume(), 2.0, 1e-12);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(NameOf(*a->GetFace(6 + k)), NameOf(*b->GetFace(k)));
    EXPECT_EQ(a->GetFace(6 + k)->GetCoedgeEx(0, 0)->GetEdgeIndex(),
              12 + b->GetFace(k)->GetCoedgeEx(0, 0)->GetEdgeIndex());
  }
  for (int j = 0; j < 12; ++j) {
    EXPECT_EQ(NameOf(*a->GetEdge(12 + j)), NameOf(*b->GetEdge(j)));
    EXPECT_EQ(a->GetEdge(12 + j)->GetFaceIndex(0), 6 + b->GetEdge(j)->GetFaceIndex(0));
  }
}

TEST(BrepWhole, RotationAndTranslationKeepVolume) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  V3 axis = V3(1, 1, 1) / std::sqrt(3.0);
  double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  // Rodrigues' rotation in the row-vector convention: row i is the image of axis i.
  CMatrix4<double> m;
  V3 basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    V3 v = basis[i];
    V3 r = v * c + (axis ^ v) * s + axis * ((axis * v) * (1 - c));
    m(i, 0) = r.x;
    m(i, 1) = r.y;
    m(i, 2) = r.z;
  }
  m(3, 0) = 10;
  m(3, 1) = -4;
  m(3, 2) = 7;
  ASSERT_TRUE(cube->Transform(m));
  EXPECT_TRUE(test::IsValidClosedSolid(*cube));
  EXPECT_NEAR_REL(cube->Volume(), 1.0, 1e-12);
  // The box is the transformed tight box: the eight transformed corners.
  CBox3<double> expected;
  for (int i = 0; i < 8; ++i) expected.Add(m.TransformPoint(V3(i & 1, (i >> 1) & 1, (i >> 2) & 1)));
  EXPECT_VEC_NEAR(cube->Box().min, expected.min, 1e-12);
  EXPECT_VEC_NEAR(cube->Box().max, expected.max, 1e-12);
  ASSERT_TRUE(cube->Translate({1, 2, 3}));
  EXPECT_VEC_NEAR(cube->Box().min, expected.min + V3(1, 2, 3), 1e-12);
}

TEST(BrepWhole, MirrorTogglesSensesAndKeepsNames) {
  CBrepBody* cube = test::MakeCube(test::EdgeBinding::kAfterLoops, {0, 0, 3});
  test::Owned<CBrepBody> releaseCube(cube);
  NameAll(*cube);
  double zmin = cube->Box().min.z;
  CMatrix4<double> mirror;
  mirror(2, 2) = -1;
  mirror(3, 2) = 2 * zmin;
  ASSERT_TRUE(cube->Transform(mirror));
  for (int f = 0; f < 6; ++f) {
    EXPECT_FALSE(cube->GetFace(f)->GetSameDir());
    EXPECT_NE(NameOf(*cube->GetFace(f)), "");
  }
  EXPECT_TRUE(test::IsValidClosedSolid(*cube));
  EXPECT_NEAR_REL(cube->Volume(), 1.0, 1e-12);
  EXPECT_NEAR(cube->Box().min.z, 2, 1e-15);
  EXPECT_NEAR(cube->Box().max.z, 3, 1e-15);
}

TEST(BrepWhole, NonOrthogonalMatrixIsRefused) {
  CBrepBody* cube = test::MakeCube();
  CMatrix4<double> shear;
  shear(1, 0) = 0.5;
  EXPECT_FALSE(cube->Transform(shear));
  CMatrix4<double> scale;
  scale(0, 0) = 2;
  EXPECT_FALSE(cube->Transform(scale));
  EXPECT_VEC_NEAR(cube->Box().max, V3(1, 1, 1), 0);
  EXPECT_NEAR_REL(cube->Volume(), 1.0, 1e-12);
  cube->Free();
}

TEST(BrepWhole, DecompositionOfThreeCubes) {
  CBrepBody* body = test::MakeCube();
  test::Owned<CBrepBody> releaseBody(body);
  for (double x : {3.0, 6.0}) {
    CBrepBody* c = test::MakeCube(test::EdgeBinding::kAfterLoops, {x, 0, 0});
    body->MergeBody(c);
    c->Free();
  }
  NameAll(*body);
  std::vector<CBrepBody*> pieces;
  test::OwnedAll<CBrepBody> releasePieces{pieces};
  std::vector<std::vector<int>> faces, edges;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(body, pieces, faces, edges));
  ASSERT_EQ(pieces.size(), 3u);
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(pieces[p]->FaceCount(), 6);
    EXPECT_EQ(pieces[p]->EdgeCount(), 12);
    EXPECT_TRUE(test::IsValidClosedSolid(*pieces[p]));
    EXPECT_NEAR(pieces[p]->Box().min.x, 3.0 * p, 1e-15);
    for (int f = 0; f < 6; ++f) {
      EXPECT_EQ(faces[p][f], static_cast<int>(6 * p) + f);
      EXPECT_EQ(NameOf(*pieces[p]->GetFace(f)), NameOf(*body->GetFace(faces[p][f])));
    }
    for (int e = 0; e < 12; ++e)
      EXPECT_EQ(NameOf(*pieces[p]->GetEdge(e)), NameOf(*body->GetEdge(edges[p][e])));
  }
  std::vector<CBrepBody*> none;
  CBrepBody empty;
  EXPECT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(&empty, none));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(CBrepBody::DecomposedIntoConnectedBodys(nullptr, none));
}

TEST(BrepWhole, DecompositionOfInterleavedFaces) {
  // Faces alternate between two cubes: piece 0 holds faces 0, 2, 4, ... in their order.
  CBrepBody* a = test::MakeCube();
  test::Owned<CBrepBody> releaseA(a);
  CBrepBody* b = test::MakeCube(test::EdgeBinding::kAfterLoops, {3, 0, 0});
  test::Owned<CBrepBody> releaseB(b);
  CBrepBody* mixed = new CBrepBody();
  test::Owned<CBrepBody> releaseMixed(mixed);
  for (int k = 0; k < 6; ++k) {
    for (CBrepBody* src : {a, b}) {
      CBrepBody* one = new CBrepBody();
      one->AddFace(src->GetFace(k)->Clone());
      mixed->MergeBody(one);
      one->Free();
    }
  }
  // Re-bind the edges: edge j of cube c gets the new face indices 2k + c.
  for (int c = 0; c < 2; ++c) {
    CBrepBody* src = c ? b : a;
    for (int j = 0; j < 12; ++j) {
      CEdge* e = src->GetEdge(j)->Clone();
      for (int s = 0; s < 2; ++s) e->SetFaceIndex(s, 2 * e->GetFaceIndex(s) + c);
      int idx = mixed->AddEdge(e);
      for (int s = 0; s < 2; ++s)
        mixed->GetFace(e->GetFaceIndex(s))->GetCoedgeEx(0, e->GetCoedgeIndex(s))->SetEdgeIndex(idx);
    }
  }
  ASSERT_TRUE(mixed->IsValid(0x101F));
  std::vector<CBrepBody*> pieces;
  test::OwnedAll<CBrepBody> releasePieces{pieces};
  std::vector<std::vector<int>> faces, edges;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(mixed, pieces, faces, edges));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(faces[0], (std::vector<int>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(faces[1], (std::vector<int>{1, 3, 5, 7, 9, 11}));
  for (CBrepBody* p : pieces) EXPECT_TRUE(test::IsValidClosedSolid(*p));
}

TEST(BrepWhole, DistanceTolerance) {
  CBrepBody* cube = test::MakeCube();
  EXPECT_EQ(cube->CalDisEpsilon(), g_DistEpsilon);
  EXPECT_EQ(cube->DistEpsilon(), g_DistEpsilon);
  // One edge end displaced by 1e-3.
  CLine3d* line = static_cast<CLine3d*>(cube->GetEdge(0)->Curve());
  cube->GetEdge(0)->SetCurve(new CLine3d(line->StartPoint(), line->EndPoint() + V3(0, 0, 1e-3)));
  EXPECT_NEAR(cube->CalDisEpsilon(), 1e-3, 1e-9);
  cube->Free();
  // One coedge with a wrong flag: about the edge's length.
  CBrepBody* flagged = test::MakeCube();
  CCoedgeEx* c = flagged->GetFace(0)->GetCoedgeEx(0, 0);
  c->SetEdgeSameDir(!c->GetEdgeSameDir());
  EXPECT_NEAR(flagged->CalDisEpsilon(), 1.0, 1e-9);
  flagged->Free();
}

// The unit cube whose edge 0 is a polyline through the line's points at the parameters `at`
// (fractions of its length), moved by bump across the line at those listed in `bumped`.
CBrepBody* CubeWithBumpedEdge(const std::vector<double>& at, const std::vector<double>& bumped,
                              double bump) {
  CBrepBody* cube = test::MakeCube();
  const CCurve3d* line = cube->GetEdge(0)->Curve();
  const V3 s = line->StartPoint(), d = line->EndPoint() - line->StartPoint();
  V3 n = d ^ V3(0.3, 0.5, 0.8);
  n *= 1 / n.Length();
  std::vector<NurbsCtrlPt3d> points;
  std::vector<double> knots{0};
  for (double t : at) {
    const bool moved = std::find(bumped.begin(), bumped.end(), t) != bumped.end();
    const V3 p = s + d * t + (moved ? n * bump : V3(0, 0, 0));
    points.push_back({p.x, p.y, p.z, 1});
    knots.push_back(t);
  }
  knots.push_back(1);
  cube->GetEdge(0)->SetCurve(new CNurbsCurve3d(1, points, knots));
  return cube;
}

// An edge that leaves its pcurves' images between the quarter points: the tolerance must cover
// the samples that the validity check reads, so that the body passes it afterwards.
TEST(BrepWhole, DistanceToleranceCoversTheValiditySamples) {
  const double bump = 1e-4;
  CBrepBody* cube =
      CubeWithBumpedEdge({0, 1.0 / 6, 0.25, 0.5, 0.75, 5.0 / 6, 1}, {1.0 / 6, 5.0 / 6}, bump);
  EXPECT_NEAR(cube->CalDisEpsilon(), bump, 1e-6);
  EXPECT_TRUE(cube->IsValid(0x101F));
  cube->Free();
}

// An edge that leaves its pcurves' images near an eighth of its length, between the samples
// of the validity check: the tolerance follows the largest deviation all the same, as Open
// CASCADE's analyzer measures it.
TEST(BrepWhole, DistanceToleranceFollowsTheLargestDeviation) {
  const double bump = 1e-4;
  CBrepBody* cube = CubeWithBumpedEdge({0, 1.0 / 8, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6, 1},
                                       {1.0 / 8}, bump);
  EXPECT_NEAR(cube->CalDisEpsilon(), bump, 1e-6);
  EXPECT_TRUE(cube->IsValid(0x101F));
  cube->Free();
}

// Consecutive pcurves that meet less closely in (u, v) than their edges do in space, on a
// face whose u axis is stretched: the closure check maps the (u, v) gap through the longer
// derivative, and the tolerance must cover that too (a Boolean's fitted pcurves leave such
// gaps). Face 0's plane gets DirU twice as long and its pcurves half the u, the same face;
// then the end of coedge 0 is moved by delta along v, which misses the next coedge by delta
// in space but by 2 delta as the closure check reads it.
TEST(BrepWhole, DistanceToleranceCoversThePcurveJoints) {
  const double delta = 1e-4;
  CBrepBody* cube = test::MakeCube();
  CFace* face = cube->GetFace(0);
  auto* plane = static_cast<CPlane*>(face->Surface());
  plane->SetDirU(plane->DirU() * 2);
  CMatrix3<double> halfU;
  halfU(0, 0) = 0.5;
  for (int k = 0; k < face->GetLoop(0)->CoedgeCount(); ++k)
    ASSERT_TRUE(face->GetLoop(0)->GetCoedge(k)->Curve()->Transform(halfU));
  EXPECT_EQ(cube->CalDisEpsilon(), g_DistEpsilon);
  CCoedge* first = face->GetLoop(0)->GetCoedge(0);
  const CVec2<double> start = first->StartPoint(), end = first->EndPoint();
  first->SetCurve(new CLine2d(start, end + CVec2<double>(0, delta)));
  EXPECT_NEAR(cube->CalDisEpsilon(), 2 * delta, 1e-9);
  EXPECT_TRUE(cube->IsValid(0x101F));
  cube->Free();
}

TEST(BrepWhole, FixBrepSnapsEdgeEnds) {
  CBrepBody* cube = test::MakeCube();
  CLine3d* line = static_cast<CLine3d*>(cube->GetEdge(2)->Curve());
  V3 vertex = line->EndPoint();
  cube->GetEdge(2)->SetCurve(new CLine3d(line->StartPoint(), vertex + V3(1e-7, 0, 0)));
  cube->SetDistEpsilon(g_DistEpsilon);
  EXPECT_TRUE(cube->FixBREP());
  EXPECT_EQ(cube->CalDisEpsilon(), g_DistEpsilon);
  // The end now sits on the vertex that the other edges there agree on.
  EXPECT_LT((cube->GetEdge(2)->Curve()->EndPoint() - vertex).Length(), 1e-7 / 2);
  cube->Free();
  CBrepBody* wall = test::MakeZeroHeightStartWall();
  EXPECT_EQ(wall->FaceCount(), 5);
  EXPECT_EQ(wall->EdgeCount(), 9);
  wall->CalDisEpsilon();
  EXPECT_TRUE(wall->FixBREP());
  EXPECT_TRUE(wall->IsValid(0x101F));
  EXPECT_TRUE(test::IsValidClosedSolid(*wall));
  EXPECT_NEAR_REL(wall->Volume(), 4.0 * 2.0 / 2 * 1.0, 1e-12);
  wall->Free();
}

TEST(BrepWhole, ShrinkSurfacesToTheFaces) {
  CBrepBody* cube = test::MakeCube(test::EdgeBinding::kAfterLoops, {2, 3, 4}, 2.0);
  CSurface* s = cube->GetFace(1)->Surface();
  EXPECT_EQ(s->GetRangeU().high, 1e100);
  V3 before = s->GetPoint(0.5, 1.5);
  cube->ShrinkSurfaces();
  EXPECT_EQ(s->GetRangeU().low, 0.0);
  EXPECT_EQ(s->GetRangeU().high, 2.0);
  EXPECT_EQ(s->GetRangeV().low, 0.0);
  EXPECT_EQ(s->GetRangeV().high, 2.0);
  EXPECT_VEC_NEAR(s->GetPoint(0.5, 1.5), before, 0);
  EXPECT_TRUE(test::IsValidClosedSolid(*cube));
  cube->Free();
}

TEST(BrepWhole, AllPlanesAndEdgeLineForm) {
  CBrepBody* cube = test::MakeCube();
  EXPECT_TRUE(cube->AllPlanes());
  int e = cube->AddEdge(V3(0, 0, 0), V3(0, 0, 5), -1, -1, -1, -1, -1, -1);
  EXPECT_EQ(e, 12);
  EXPECT_EQ(cube->GetEdge(e)->Curve()->Type(), kCurve3dLine);
  EXPECT_TRUE(cube->GetEdge(e)->IsOrphan());
  EXPECT_TRUE(test::IsValidClosedSolid(*cube));
  CBrepBody empty;
  EXPECT_FALSE(empty.AllPlanes());
  cube->Free();
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(BrepWhole, VolumeAndAreaOverARationalSurface) {
  // The r = 1, h = 2 cylinder with its lateral face on the rational quadratic B-spline of the
  // circle swept up: four knot spans along the seam-to-seam boundary lines.
  CBrepBody* cylinder = test::MakeCylinder();
  test::Owned<CBrepBody> releaseCylinder(cylinder);
  const CArc2d circle({0, 0}, 1.0, 0.0, 2 * kPi);
  CNurbsCurve2d* nurbs = circle.NurbsCurve();
  ASSERT_TRUE(nurbs);
  const int n = nurbs->CtrlPtCount();
  CNurbsSurface* side = new CNurbsSurface(nurbs->Degree(), 1, n, 2);
  for (size_t i = 0; i < nurbs->Knots().size(); ++i)
    side->SetKnotU(static_cast<int>(i), nurbs->Knots()[i]);
  const double knotsV[4] = {0, 0, 2, 2};
  for (int i = 0; i < 4; ++i) side->SetKnotV(i, knotsV[i]);
  for (int j = 0; j < n; ++j) {
    const NurbsCtrlPt2d p = nurbs->GetCtrlPt(j);
    side->SetCtrlPt(j, 0, {p.x, p.y, 0, p.weight});
    side->SetCtrlPt(j, 1, {p.x, p.y, 2, p.weight});
  }
  nurbs->Free();
  cylinder->GetFace(0)->SetSurface(side);
  EXPECT_TRUE(cylinder->IsValid(0x101F));
  EXPECT_NEAR_REL(cylinder->Volume(), 2 * kPi, 1e-9);
  EXPECT_NEAR_REL(cylinder->SurfaceArea(), 2 * kPi * 2 + 2 * kPi, 1e-9);
}

// The same cylinder with its lateral face on a rational quadratic circle of 64 spans: the
// boundary lines cross every knot, where the integrands are only piecewise smooth.
TEST(BrepWhole, VolumeAndAreaAcrossManyKnotSpans) {
  const double r = 1, h = 2;
  const int spans = 64;
  CBrepBody* cylinder = test::MakeCylinder();
  CNurbsSurface* side = new CNurbsSurface(2, 1, 2 * spans + 1, 2);
  const double step = 2 * kPi / spans, w = std::cos(step / 2);
  for (int i = 0; i <= 2 * spans; ++i) {
    const double a = step * (i / 2) + (i % 2 ? step / 2 : 0.0);
    const double radius = i % 2 ? r / w : r, weight = i % 2 ? w : 1.0;
    side->SetCtrlPt(i, 0, {radius * std::cos(a), radius * std::sin(a), 0, weight});
    side->SetCtrlPt(i, 1, {radius * std::cos(a), radius * std::sin(a), h, weight});
  }
  int k = 0;
  for (int j = 0; j < 3; ++j) side->SetKnotU(k++, 0.0);
  for (int s = 1; s < spans; ++s)
    for (int j = 0; j < 2; ++j) side->SetKnotU(k++, 2 * kPi * s / spans);
  for (int j = 0; j < 3; ++j) side->SetKnotU(k++, 2 * kPi);
  const double knotsV[4] = {0, 0, 2, 2};
  for (int i = 0; i < 4; ++i) side->SetKnotV(i, knotsV[i]);
  cylinder->GetFace(0)->SetSurface(side);
  EXPECT_TRUE(cylinder->IsValid(0x101F));
  EXPECT_NEAR_REL(cylinder->Volume(), kPi * r * r * h, 1e-10);
  EXPECT_NEAR_REL(cylinder->SurfaceArea(), 2 * kPi * r * h + 2 * kPi * r * r, 1e-10);
  cylinder->Free();
}

}  // namespace
}  // namespace ormo
