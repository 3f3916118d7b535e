// Edits of bodies that other steps build on: loops set into emptied faces, coedges and loops
// moved within a body, merging of faces whatever their planes' frames, one-face shells of loose
// faces, reflections of curved bodies, and bodies broken in the ways validity exists to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"
#include "topology/brep_internal.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;
using P2 = CVec2<double>;

// Loops replaced into a face whose loops were all deleted

TEST(BrepEdit, SetLoopInstallsTheOnlyLoopOfAnEmptiedFace) {
  const P2 square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CFace* face = new CFace(new CPlane(), false);
  test::Owned<CFace> releaseFace(face);
  face->AddLoop(new CLoop(square, 4), true);
  ASSERT_TRUE(face->DeleteLoop(0));
  ASSERT_EQ(face->LoopCount(), 0);
  CLoop* loop = new CLoop(square, 4);
  EXPECT_TRUE(face->SetLoop(0, loop));
  ASSERT_EQ(face->LoopCount(), 1);
  EXPECT_EQ(face->GetLoopEx(0)->Face(), face);
  EXPECT_EQ(face->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_TRUE(face->IsStrictlyValid());
  // Beyond the end there is nothing to replace or append to.
  CLoop* far = new CLoop(square, 4);
  test::Owned<CLoop> releaseFar(far);
  EXPECT_FALSE(face->SetLoop(2, far));
  EXPECT_EQ(face->LoopCount(), 1);
}

// Coedges and loops moved within a body keep their edge sides

struct MoveCase {
  const char* name;
  CBrepBody* (*fixture)();
  int face;
  int loop;  // the moved coedge's loop and position, or the moved loop (position -1)
  int position;
  std::function<void(CBrepBody&)> move;
  bool stillValid;  // the moved result is a valid closed solid again
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, EdgeSidesFollow) {
  const MoveCase& m = GetParam();
  CBrepBody* body = m.fixture();
  test::Owned<CBrepBody> releaseBody(body);
  CFace* face = body->GetFace(m.face);
  std::vector<CCoedgeEx*> moved;
  if (m.position >= 0) {
    moved.push_back(face->GetCoedgeEx(m.loop, m.position));
  } else {
    for (int k = 0; k < face->GetLoop(m.loop)->CoedgeCount(); ++k)
      moved.push_back(face->GetCoedgeEx(m.loop, k));
  }
  m.move(*body);
  for (CCoedgeEx* c : moved) {
    ASSERT_NE(c->Loop(), nullptr);
    CEdge* edge = c->Edge();
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->GetCoedge(0) == c || edge->GetCoedge(1) == c);
    int fi, li, ci;
    c->GetIndexOfEdgeLoopFace(fi, li, ci);
    int side = edge->GetCoedge(0) == c ? 0 : 1;
    EXPECT_EQ(edge->GetFaceIndex(side), fi);
    EXPECT_EQ(edge->GetLoopIndex(side), li);
    EXPECT_EQ(edge->GetCoedgeIndex(side), ci);
  }
  // The structure holds wherever the coedge went; the geometry where it went back into place.
  std::ostringstream report;
  EXPECT_TRUE(body->IsValid(0x0001, &report)) << report.str();
  if (m.stillValid) {
    EXPECT_TRUE(test::IsValidClosedSolid(*body));
  }
}

CBrepBody* Cube() { return test::MakeCube(); }

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(
        MoveCase{"CoedgeToTheEndOfItsLoop", Cube, 2, 0, 0,
                 [](CBrepBody& b) {
                   CLoopEx* l = b.GetFace(2)->GetLoopEx(0);
                   l->InsertCoedge(4, l->GetCoedge(0));
                 },
                 true},
        MoveCase{"CoedgeBackToTheFront", Cube, 3, 0, 3,
                 [](CBrepBody& b) {
                   CLoopEx* l = b.GetFace(3)->GetLoopEx(0);
                   l->InsertCoedge(0, l->GetCoedge(3));
                 },
                 true},
        MoveCase{"CoedgeIntoANewLoop", Cube, 2, 0, 1,
                 [](CBrepBody& b) {
                   CFace* f = b.GetFace(2);
                   f->GetLoopEx(f->AddLoop())->AddCoedge(f->GetLoopEx(0)->GetCoedge(1));
                 },
                 false},
        MoveCase{"CoedgeIntoAnotherFace", Cube, 0, 0, 2,
                 [](CBrepBody& b) {
                   CFace* f = b.GetFace(5);
                   f->GetLoopEx(f->AddLoop())->AddCoedge(b.GetFace(0)->GetLoopEx(0)->GetCoedge(2));
                 },
                 false},
        MoveCase{"HoleLoopToTheFront", test::MakePlateWithHole, 0, 1, -1,
                 [](CBrepBody& b) { b.GetFace(0)->InsertLoop(0, b.GetFace(0)->GetLoop(1)); },
                 false},
        MoveCase{"HoleLoopBackToItsPlace", test::MakePlateWithHole, 0, 1, -1,
                 [](CBrepBody& b) {
                   CFace* f = b.GetFace(0);
                   f->InsertLoop(0, f->GetLoop(1));
                   f->InsertLoop(2, f->GetLoop(0));
                 },
                 true},
        MoveCase{"HoleLoopSetOverTheOuterLoop", test::MakePlateWithHole, 0, 1, -1,
                 [](CBrepBody& b) { b.GetFace(0)->SetLoop(0, b.GetFace(0)->GetLoop(1)); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Face merging whatever the frames of the planes

// Puts face f of body on plane (which it takes), carrying its pcurves by the affine map between
// the two planes' parameters; a plane seen from the other side turns the loops round and toggles
// the face's sense, so that the face stays where it was and keeps its outward normal.
void RecastFace(CBrepBody& body, int f, CPlane* plane) {
  CFace* face = body.GetFace(f);
  CMatrix3<double> m = brep::PlaneParamMap(*static_cast<const CPlane*>(face->Surface()), *plane);
  ASSERT_TRUE(face->Transform(m));
  if (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0) < 0) {
    face->CPolygon::Reverse();
    face->SetSameDir(!face->GetSameDir());
  }
  face->SetSurface(plane);
}

// The top z = 1 seen from below: origin at (0, 0, 1), DirU -X, DirV +Y (normal down).
CPlane* TopFromBelow() { return new CPlane({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {-9, 9}, {-9, 9}); }

struct PlaneMergeCase {
  const char* name;
  std::vector<int> recast;  // faces of the split-top cube put on plane()
  CPlane* (*plane)();
};

class PlaneMergeTest : public ::testing::TestWithParam<PlaneMergeCase> {};

TEST_P(PlaneMergeTest, TheTopHalvesMerge) {
  CBrepBody* body = test::MakeSplitTopCube();
  test::Owned<CBrepBody> releaseBody(body);
  for (int f : GetParam().recast) RecastFace(*body, f, GetParam().plane());
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  const std::u16string key = u"ROOF_TOPONAME";
  for (int f = 0; f < body->FaceCount(); ++f)
    body->GetFace(f)->CreateGeometryProperis()->Set(
        key, CVariant(std::string("\xff\0", 2) + std::to_string(f)));
  CTopolTrack track;
  ASSERT_TRUE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon, &track));
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(body->EdgeCount(), 14);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
  auto& faces = static_cast<CTopolTrackMergeFaces&>(*track.Back());
  EXPECT_EQ(faces.GetFaceCandidates(1), (std::vector<int>{1, 2}));
  CVariant name;
  ASSERT_TRUE(body->GetFace(1)->GetGeometryProperis()->Get(key, name));
  EXPECT_EQ(name.toString(), std::string("\xff\0", 2) + "1");
  ASSERT_TRUE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(body->EdgeCount(), 12);
  EXPECT_EQ(body->GetFace(1)->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PlaneMergeTest,
    ::testing::Values(
        PlaneMergeCase{"SecondHalfSeenFromBelow", {2}, TopFromBelow},
        PlaneMergeCase{"FirstHalfSeenFromBelow", {1}, TopFromBelow},
        PlaneMergeCase{"BothSeenFromBelow", {1, 2}, TopFromBelow},
        PlaneMergeCase{"StretchedAxes",
                       {2},
                       [] {
                         return new CPlane({3, 2, 1}, {2, 0, 0}, {0, 3, 0}, {-9, 9}, {-9, 9});
                       }},
        PlaneMergeCase{"SkewedAxesFromBelow",
                       {2},
                       [] {
                         return new CPlane({0, 0, 1}, {0, 1, 0}, {1, 0.5, 0}, {-9, 9}, {-9, 9});
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// Coplanar halves whose pcurves part a little at their shared corner, as pieces cut by a
// Boolean come: the body's tolerance covers each face's own gap, and the merged loop keeps the
// two faces' gaps side by side.

// Moves face f's pcurve ends at the 3-D corner to the parameters of the point to.
void MoveCorner(CBrepBody& body, int f, const CVec3<double>& corner, const CVec3<double>& to) {
  CFace* face = body.GetFace(f);
  auto plane = static_cast<const CPlane*>(face->Surface());
  const CVec2<double> from = plane->GetProjectivePoint(corner),
                      moved = plane->GetProjectivePoint(to);
  CLoopEx* loop = face->GetLoopEx(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    CCurve2d* c = loop->GetCurve(k);
    if ((c->StartPoint() - from).Length() <= 1e-12)
      loop->GetCoedge(k)->SetCurve(new CLine2d(moved, c->EndPoint()));
    else if ((c->EndPoint() - from).Length() <= 1e-12)
      loop->GetCoedge(k)->SetCurve(new CLine2d(c->StartPoint(), moved));
  }
}

struct PartedHalvesCase {
  const char* name;
  double firstShift;  // x shift of the first half's corner (the second's moves by +2 µm)
  bool merged;
};

class PartedHalvesTest : public ::testing::TestWithParam<PartedHalvesCase> {};

TEST_P(PartedHalvesTest, MergeWhereTheLoopStaysWithinTheBodysTolerance) {
  const PartedHalvesCase& c = GetParam();
  test::Owned<CBrepBody> body(test::MakeSplitTopCube());
  const CVec3<double> split(0.5, 0, 1);  // the front end of the edge between the top halves
  const double d = 2e-6;
  MoveCorner(*body, 2, split, split + CVec3<double>(d, d, 0));
  if (c.firstShift != 0) MoveCorner(*body, 1, split, split + CVec3<double>(c.firstShift, d, 0));
  body->CalDisEpsilon();
  ASSERT_NEAR(body->DistEpsilon(), std::sqrt(2.0) * d, 1e-9);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_EQ(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon), c.merged);
  EXPECT_EQ(body->FaceCount(), c.merged ? 6 : 7);
  EXPECT_EQ(body->EdgeCount(), c.merged ? 14 : 15);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, PartedHalvesTest,
    ::testing::Values(
        // Only the second half moved: its gap to the first is its own, within the tolerance.
        PartedHalvesCase{"OneHalfOffItsCorner", 0, true},
        // Both moved apart: each within the tolerance of the corner, 2 d apart from each other,
        // so one loop of both would not close within it; the halves stay as they are.
        PartedHalvesCase{"HalvesOffTheCornerBothWays", -2e-6, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A cylinder r = 1 about Z from z = 0 to 2 in two lateral faces, each on its own surface
// whose parameters start at its own foot (so the upper one's v is the lower one's v - 1):
// faces lower, upper, bottom (sense false), top; edges bottom, middle and top circles, lower
// and upper seams.
CBrepBody* StackedCylinder() {
  const double c = 2 * kPi;
  CArc2d circle({0, 0}, 1.0, 0.0, c);
  CBrepBody* body = new CBrepBody();
  for (double z : {0.0, 1.0}) {
    int f = body->AddFace(
        new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, z}, {0, 1}, &circle), true, false);
    int below = z == 0 ? 0 : 1, above = below + 1, seam = 3 + below;
    CLoopEx* loop = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
    loop->AddCurve(new CLine2d({0, 0}, {c, 0}), below, true, false);
    loop->AddCurve(new CLine2d({c, 0}, {c, 1}), seam, true, false);
    loop->AddCurve(new CLine2d({c, 1}, {0, 1}), above, false, false);
    loop->AddCurve(new CLine2d({0, 1}, {0, 0}), seam, false, false);
  }
  for (double z : {0.0, 2.0}) {
    int f =
        body->AddFace(new CPlane({0, 0, z}, {1, 0, 0}, {0, 1, 0}, {-2, 2}, {-2, 2}), z > 0, false);
    body->GetFace(f)
        ->GetLoopEx(body->GetFace(f)->AddLoop())
        ->AddCurve(circle.Clone(), z > 0 ? 2 : 0, true, false);
  }
  auto ring = [&](double z) { return new CPlaneCurve3d({0, 0, z}, {1, 0, 0}, {0, 1, 0}, &circle); };
  body->AddEdge(ring(0), 0, 0, 0, 2, 0, 0, false);
  body->AddEdge(ring(1), 0, 0, 2, 1, 0, 0, false);
  body->AddEdge(ring(2), 1, 0, 2, 3, 0, 0, false);
  body->AddEdge(new CLine3d({1, 0, 0}, {1, 0, 1}), 0, 0, 1, 0, 0, 3, false);
  body->AddEdge(new CLine3d({1, 0, 1}, {1, 0, 2}), 1, 0, 1, 1, 0, 3, false);
  return body;
}

TEST(BrepEdit, CylinderPartsWithShiftedParametersMerge) {
  CBrepBody* body = StackedCylinder();
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  ASSERT_TRUE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(body->FaceCount(), 3);
  EXPECT_EQ(body->EdgeCount(), 4);
  EXPECT_EQ(body->GetFace(0)->GetLoop(0)->CoedgeCount(), 6);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), kPi * 1 * 1 * 2, 1e-9);
  EXPECT_TRUE(test::HasVolume(*body, kPi * 1 * 1 * 2, 1e-6));
}

TEST(BrepEdit, TangentCylindersStayApart) {
  // A section whose two arcs meet tangentially at (1, 0), radii 1 and 2: their extruded faces
  // share a ruling, a point and a normal there, but not the surface.
  CPolygon* section = new CPolygon();
  section->AddLoop();
  section->AddCurve(new CArc2d({0, 0}, 1.0, -kPi / 2, 0.0), 0, false);
  section->AddCurve(new CArc2d({-1, 0}, 2.0, 0.0, kPi / 3), 0, false);
  CCurve2d* second = section->GetCurve(1, 0);
  section->AddCurve(new CLine2d(second->EndPoint(), {0, -1}), 0, false);
  CExtrudedBody prism(CCoord3<double>(), 2.0, section, false);
  CBrepBody* body = prism.CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  int faces = body->FaceCount();
  EXPECT_FALSE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(body->FaceCount(), faces);
}

TEST(BrepEdit, AChainOfCollinearEdgesBecomesOne) {
  // The unit cube whose front top edge is cut in three at x = 1/3 and 2/3.
  std::vector<V3> p;
  for (double z : {0.0, 1.0})
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
      p.push_back({x, y, z});
  p.push_back({1.0 / 3, 0, 1});
  p.push_back({2.0 / 3, 0, 1});
  CBrepBody* body = test::BuildPlanarBody(p, {{{0, 3, 2, 1}},
                                              {{4, 8, 9, 5, 6, 7}},
                                              {{0, 1, 5, 9, 8, 4}},
                                              {{1, 2, 6, 5}},
                                              {{2, 3, 7, 6}},
                                              {{3, 0, 4, 7}}});
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  ASSERT_EQ(body->EdgeCount(), 14);
  CTopolTrack track;
  ASSERT_TRUE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon, &track));
  EXPECT_EQ(body->EdgeCount(), 12);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
  auto& edges = static_cast<CTopolTrackMergeEdges&>(*track.Back());
  int longest = 0;
  for (int e = 0; e < 12; ++e)
    longest = std::max(longest, static_cast<int>(edges.GetEdgeCandidates(e).size()));
  EXPECT_EQ(longest, 3);
  EXPECT_FALSE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
}

// Many merges in one call: faces merged away from the middle and the end of the list

// The unit cube whose top and bottom are each cut into n strips across x: faces the n top
// strips, front, right, back, left, the n bottom strips.
CBrepBody* StripedCube(int n) {
  std::vector<V3> p;
  for (auto [y, z] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}})
    for (int k = 0; k <= n; ++k) p.push_back({static_cast<double>(k) / n, y, z});
  auto bf = [](int k) { return k; };
  auto bb = [n](int k) { return (n + 1) + k; };
  auto tf = [n](int k) { return 2 * (n + 1) + k; };
  auto tb = [n](int k) { return 3 * (n + 1) + k; };
  std::vector<std::vector<std::vector<int>>> faces;
  for (int k = 0; k < n; ++k) faces.push_back({{tf(k), tf(k + 1), tb(k + 1), tb(k)}});
  std::vector<int> front, back;
  for (int k = 0; k <= n; ++k) front.push_back(bf(k));
  for (int k = n; k >= 0; --k) front.push_back(tf(k));
  for (int k = n; k >= 0; --k) back.push_back(bb(k));
  for (int k = 0; k <= n; ++k) back.push_back(tb(k));
  faces.push_back({front});
  faces.push_back({{bf(n), bb(n), tb(n), tf(n)}});
  faces.push_back({back});
  faces.push_back({{bf(0), tf(0), tb(0), bb(0)}});
  for (int k = 0; k < n; ++k) faces.push_back({{bf(k), bb(k), bb(k + 1), bf(k + 1)}});
  return test::BuildPlanarBody(p, faces);
}

TEST(BrepEdit, StripsMergeInOneCallAndTheNumberingStaysDense) {
  const int n = 9;
  CBrepBody* body = StripedCube(n);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  ASSERT_EQ(body->FaceCount(), 2 * n + 4);
  CTopolTrack track;
  ASSERT_TRUE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon, &track));
  ASSERT_EQ(body->FaceCount(), 6);
  // Faces know their new numbers and every edge side names the face that holds its coedge.
  for (int f = 0; f < body->FaceCount(); ++f) EXPECT_EQ(body->GetFace(f)->GetIndex(), f);
  for (int e = 0; e < body->EdgeCount(); ++e) {
    const CEdge* edge = body->GetEdge(e);
    EXPECT_EQ(edge->GetIndex(), e);
    for (int s = 0; s < 2; ++s) {
      ASSERT_GE(edge->GetFaceIndex(s), 0) << "edge " << e;
      ASSERT_NE(edge->GetCoedge(s), nullptr) << "edge " << e;
      EXPECT_EQ(edge->GetCoedge(s)->Face()->GetIndex(), edge->GetFaceIndex(s));
    }
  }
  // The n - 1 edges between strips are gone at the top and the bottom: 4n pieces along the
  // front and back remain, with the 4 vertical and the 4 left and right edges.
  EXPECT_EQ(body->EdgeCount(), 4 * n + 8);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
  auto& faces = static_cast<CTopolTrackMergeFaces&>(*track.Back());
  std::vector<int> top, bottom;
  for (int k = 0; k < n; ++k) top.push_back(k), bottom.push_back(n + 4 + k);
  EXPECT_EQ(faces.GetFaceCandidates(0), top);
  for (int side = 0; side < 4; ++side)
    EXPECT_EQ(faces.GetFaceCandidates(1 + side), (std::vector<int>{n + side}));
  EXPECT_EQ(faces.GetFaceCandidates(5), bottom);
  // The collinear pieces along the front and back join next: 12 edges, each face a quad.
  CTopolTrack edgeTrack;
  ASSERT_TRUE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon, &edgeTrack));
  EXPECT_EQ(body->EdgeCount(), 12);
  for (int f = 0; f < body->FaceCount(); ++f)
    EXPECT_EQ(body->GetFace(f)->GetLoop(0)->CoedgeCount(), 4);
  auto& edges = static_cast<CTopolTrackMergeEdges&>(*edgeTrack.Back());
  int joined = 0;
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(body->GetEdge(e)->GetIndex(), e);
    if (edges.GetEdgeCandidates(e).size() == static_cast<size_t>(n)) ++joined;
  }
  EXPECT_EQ(joined, 4);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
  body->Free();
}

// One-face shells of faces in a body and of loose copies

struct ShellCase {
  const char* name;
  CBrepBody* (*fixture)();
  int face;
  bool loose;  // a detached clone of the face, whose edges are the pcurves' images
  int edges;
  double area;
};

class ShellTest : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ShellTest, OneFaceShell) {
  const ShellCase& c = GetParam();
  CBrepBody* body = c.fixture();
  test::Owned<CBrepBody> releaseBody(body);
  CFace* face = c.loose ? body->GetFace(c.face)->Clone() : body->GetFace(c.face);
  test::Owned<CFace> releaseLooseFace(c.loose ? face : nullptr);
  CBrepBody* shell = face->CreateShell(true);
  test::Owned<CBrepBody> releaseShell(shell);
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->IsShell());
  EXPECT_EQ(shell->FaceCount(), 1);
  EXPECT_EQ(shell->EdgeCount(), c.edges);
  std::ostringstream report;
  EXPECT_TRUE(shell->IsValid(0x101F, &report)) << report.str();
  EXPECT_TRUE(shell->IsStrictlyValid(&report)) << report.str();
  EXPECT_TRUE(test::IsOcctValid(*shell));
  EXPECT_NEAR_REL(shell->SurfaceArea(), c.area, 1e-9);
  EXPECT_NEAR_REL(BodyArea(*shell), c.area, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ShellTest,
    ::testing::Values(ShellCase{"CubeFace", Cube, 2, false, 4, 1.0},
                      ShellCase{"LooseCubeFace", Cube, 2, true, 4, 1.0},
                      ShellCase{"CylinderSide", test::MakeCylinder, 0, false, 3, 2 * kPi * 1 * 2},
                      ShellCase{"LooseCylinderSide", test::MakeCylinder, 0, true, 3,
                                2 * kPi * 1 * 2},
                      ShellCase{"LooseDisk", test::MakeCylinder, 1, true, 1, kPi},
                      ShellCase{"ConeSide", test::MakeCone, 0, false, 3, kPi* std::sqrt(10.0)},
                      ShellCase{"LooseConeSide", test::MakeCone, 0, true, 3, kPi* std::sqrt(10.0)},
                      ShellCase{"LoosePlateBottom", test::MakePlateWithHole, 0, true, 8, 15.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Reflections of curved bodies

struct MirrorCase {
  const char* name;
  CBrepBody* (*fixture)();
  CMatrix4<double> (*matrix)();
  double volume;
  double relTol;
};

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

CMatrix4<double> AcrossXY() {
  CMatrix4<double> m;
  m(2, 2) = -1;
  return m;
}

// x -> -x, then a quarter turn about Z and a shift: an improper rigid motion.
CMatrix4<double> TurnedMirror() {
  CMatrix4<double> m;
  m(0, 0) = 0;
  m(0, 1) = -1;
  m(1, 0) = -1;
  m(1, 1) = 0;
  m(3, 0) = 5;
  m(3, 1) = -2;
  m(3, 2) = 7;
  return m;
}

TEST_P(MirrorTest, VolumeAndValidityStay) {
  const MirrorCase& c = GetParam();
  CBrepBody* body = c.fixture();
  test::Owned<CBrepBody> releaseBody(body);
  std::vector<bool> senses;
  for (int f = 0; f < body->FaceCount(); ++f) senses.push_back(body->GetFace(f)->GetSameDir());
  CMatrix4<double> m = c.matrix();
  ASSERT_LT(m.LinearDeterminant(), 0);
  ASSERT_TRUE(body->Transform(m));
  for (int f = 0; f < body->FaceCount(); ++f)
    EXPECT_NE(body->GetFace(f)->GetSameDir(), senses[f]) << "face " << f;
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), c.volume, c.relTol);
  EXPECT_TRUE(test::HasVolume(*body, c.volume, c.relTol));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, MirrorTest,
    ::testing::Values(MirrorCase{"CylinderAcrossXY", test::MakeCylinder, AcrossXY, 2 * kPi, 1e-6},
                      MirrorCase{"CylinderTurned", test::MakeCylinder, TurnedMirror, 2 * kPi, 1e-6},
                      MirrorCase{"ConeAcrossXY", test::MakeCone, AcrossXY, kPi * 3 / 3, 1e-6},
                      MirrorCase{"ConeTurned", test::MakeCone, TurnedMirror, kPi * 3 / 3, 1e-6},
                      MirrorCase{"PlateTurned", test::MakePlateWithHole, TurnedMirror, 15.0, 1e-9},
                      MirrorCase{"TwoCubesAcrossXY", test::MakeTwoCubes, AcrossXY, 2.0, 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrepEdit, OtherBodyKindsUnderAReflection) {
  CPolygon* disk = new CPolygon();
  disk->AddLoop();
  disk->AddCurve(new CArc2d({1, 1}, 2.0, 0.0, 2 * kPi), 0, false);
  const P2 ell[6] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};
  const V3 bottom[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const V3 top[4] = {{0.5, 0.5, 3}, {1.5, 0.5, 3}, {1.5, 1.5, 3}, {0.5, 1.5, 3}};
  struct Kind {
    CBody* body;
    double volume;
  } kinds[] = {
      {new CCuboidBody(CCoord3<double>({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), V3(2, 3, 4)),
       24.0},
      {new CExtrudedBody(CCoord3<double>(), 3.0, disk, false), kPi * 4 * 3},
      {new CExtrudedBody(CCoord3<double>(), -2.0, new CPolygon(ell, 6), false), 4.0 * 2},
      {new CPolyhedronBody(4, top, bottom), 3.0 / 3 * (4 + 1 + std::sqrt(4.0 * 1))},
  };
  std::vector<test::Owned<CBody>> releaseKinds;
  for (Kind& k : kinds) releaseKinds.emplace_back(k.body);
  for (Kind& k : kinds) {
    ASSERT_TRUE(k.body->Transform(TurnedMirror()));
    CBrepBody* brep = k.body->CreateBrepBody(false);
    test::Owned<CBrepBody> releaseBrep(brep);
    ASSERT_NE(brep, nullptr);
    EXPECT_TRUE(test::IsValidClosedSolid(*brep)) << k.body->Type();
    EXPECT_NEAR_REL(brep->Volume(), k.volume, 1e-9);
    EXPECT_TRUE(k.body->IsStrictlyValid()) << k.body->Type();
  }
}

// Broken bodies: every operation answers, none crashes

struct BreakCase {
  const char* name;
  CBrepBody* (*fixture)();
  std::function<void(CBrepBody&)> breakIt;
};

class BrokenTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BrokenTest, InvalidAndNoCrash) {
  CBrepBody* body = GetParam().fixture();
  GetParam().breakIt(*body);
  std::ostringstream report;
  EXPECT_FALSE(body->IsValid(0x101F, &report));
  EXPECT_FALSE(report.str().empty());
  EXPECT_FALSE(body->IsStrictlyValid());
  body->IsClosed();
  body->Box();
  body->Volume();
  body->SurfaceArea();
  body->CalDisEpsilon();
  std::string occt;
  CheckWithOcct(*body, &occt);
  CBrepBody* copy = body->Clone();
  std::vector<CBrepBody*> pieces;
  CBrepBody::DecomposedIntoConnectedBodys(copy, pieces);
  for (CBrepBody* p : pieces) p->Free();
  for (int f = 0; f < copy->FaceCount(); ++f) {
    copy->GetFace(f)->Box3d(true);
    copy->GetFace(f)->IsStrictlyValid();
    if (CBrepBody* shell = copy->GetFace(f)->CreateShell(true)) shell->Free();
  }
  if (CBody* primitive = copy->CreatePrimitiveBody()) primitive->Free();
  copy->MergeFaces(g_DistEpsilon, g_AngleEpsilon);
  copy->MergeEdges(g_DistEpsilon, g_AngleEpsilon);
  copy->FixBREP();
  copy->ShrinkSurfaces();
  copy->Transform(AcrossXY());
  copy->Free();
  body->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, BrokenTest,
    ::testing::Values(
        BreakCase{"NullPcurveOnAMergeableFace", test::MakeSplitTopCube,
                  [](CBrepBody& b) { b.GetFace(1)->GetCoedgeEx(0, 1)->SetCurve(nullptr); }},
        BreakCase{"NullPcurveOnTheOtherHalf", test::MakeSplitTopCube,
                  [](CBrepBody& b) { b.GetFace(2)->GetCoedgeEx(0, 0)->SetCurve(nullptr); }},
        BreakCase{"NullPcurveNextToAMergeableEdge", test::MakeSplitTopCube,
                  [](CBrepBody& b) { b.GetFace(3)->GetCoedgeEx(0, 3)->SetCurve(nullptr); }},
        BreakCase{"NullEdgeCurve", test::MakeSplitTopCube,
                  [](CBrepBody& b) { b.GetEdge(14)->SetCurve(nullptr); }},
        BreakCase{"NullSurface", test::MakeSplitTopCube,
                  [](CBrepBody& b) { b.GetFace(1)->SetSurface(nullptr); }},
        BreakCase{"EmptyLoopsAround", test::MakeSplitTopCube,
                  [](CBrepBody& b) {
                    b.GetFace(1)->AddLoop();
                    b.GetFace(2)->InsertLoop(0, new CLoopEx());
                  }},
        BreakCase{"EmptyFirstLoopOfACurvedFace", test::MakeCylinder,
                  [](CBrepBody& b) { b.GetFace(0)->InsertLoop(0, new CLoopEx()); }},
        BreakCase{"NullSeamPcurve", test::MakeCylinder,
                  [](CBrepBody& b) { b.GetFace(0)->GetCoedgeEx(0, 1)->SetCurve(nullptr); }},
        BreakCase{"NanSeamPcurve", test::MakeCylinder,
                  [](CBrepBody& b) {
                    b.GetFace(0)->GetCoedgeEx(0, 1)->SetCurve(new CLine2d({NAN, 0}, {1, 1}));
                  }},
        BreakCase{"IndicesOutOfRange", test::MakeCone,
                  [](CBrepBody& b) {
                    b.GetEdge(0)->SetSide(1, 7, 3, 9);
                    b.GetFace(0)->GetCoedgeEx(0, 2)->SetEdgeIndex(55);
                  }},
        BreakCase{"BothSidesOnOneCoedge", test::MakeTwoSquares,
                  [](CBrepBody& b) { b.GetEdge(1)->SetSide(0, 1, 0, 3); }},
        BreakCase{"CoedgeOnTheWrongEdge", test::MakeTwoSquares,
                  [](CBrepBody& b) { b.GetFace(0)->GetCoedgeEx(0, 1)->SetEdgeIndex(2); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
