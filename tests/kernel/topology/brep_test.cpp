/*
 * Exercises the boundary representation of a solid through bodies built from small fixtures. It
 * compares their structure and measures with hand-computed numbers, then edits or merges them and
 * checks again. Faces hold loops of coedges, a coedge names an edge by index, and an edge names up
 * to two coedges by face, loop and coedge index, so much of the code checks that both directions
 * still agree after an index shifts. Validity is asked by mask bits, one at a time to locate a
 * defect or joined as 0x101F for the whole check. Bodies are released by Free or by an Owned
 * guard, and pointers to removed parts are read only before that release.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::EdgeBinding;
using V3 = CVec3<double>;

// The structure of a body as plain numbers: per face its sense and, per coedge, edge index and
// flag; per edge its six slots after resolution.
std::vector<int> Structure(const CBrepBody& body) {
  std::vector<int> s;
  for (int f = 0; f < body.FaceCount(); ++f) {
    const CFace* face = body.GetFace(f);
    s.push_back(face->GetSameDir());
    for (int l = 0; l < face->LoopCount(); ++l)
      for (int k = 0; k < face->GetLoop(l)->CoedgeCount(); ++k) {
        s.push_back(face->GetCoedgeEx(l, k)->GetEdgeIndex());
        s.push_back(face->GetCoedgeEx(l, k)->GetEdgeSameDir());
      }
  }
  for (int e = 0; e < body.EdgeCount(); ++e) {
    // The slots are read only after this call, because an edge may hold a coedge index that is out
    // of date until it is resolved by search. Without it, two equal bodies could give different
    // numbers.
    body.ResolveEdge(e);
    CEdge::EdgeStru r = body.GetEdge(e)->GetEdgeStru();
    for (int i = 0; i < 2; ++i)
      s.insert(s.end(), {r.faceIndex[i], r.loopIndex[i], r.coedgeIndex[i]});
  }
  return s;
}

// The mask bits that fail.
int FailingBits(const CBrepBody& body) {
  // Each bit is asked alone, so one failure can't hide another and the result is the exact set of
  // failing checks. The six bits together make 0x101F: 0x1 + 0x2 + 0x4 + 0x8 + 0x10 + 0x1000.
  int failing = 0;
  for (int bit : {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x1000})
    if (!body.IsValid(bit)) failing |= bit;
  return failing;
}

// Construction

TEST(BrepBody, ThreeCubeBuildsAreEqual) {
  // The three builds bind edges to coedges in different ways and must still end in the same
  // structure. Structure compares raw indices, so the builds must also number their faces, coedges
  // and edges in the same order; equal geometry alone wouldn't pass.
  CBrepBody* a = test::MakeCube(EdgeBinding::kAfterLoops);
  CBrepBody* b = test::MakeCube(EdgeBinding::kEdgesFirst);
  CBrepBody* c = test::MakeCube(EdgeBinding::kEdgeStru);
  for (CBrepBody* body : {a, b, c}) {
    EXPECT_TRUE(test::IsValidClosedSolid(*body));
    EXPECT_EQ(body->FaceCount(), 6);
    EXPECT_EQ(body->EdgeCount(), 12);
    EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
    EXPECT_NEAR_REL(body->SurfaceArea(), 6.0, 1e-12);
    EXPECT_EQ(body->Type(), 1308);
    EXPECT_FALSE(body->IsShell());
  }
  EXPECT_EQ(Structure(*a), Structure(*b));
  EXPECT_EQ(Structure(*a), Structure(*c));
  a->Free();
  b->Free();
  c->Free();
}

TEST(BrepBody, PlateWithHoleAndTwoCubes) {
  // The plate is 4 x 4 x 1 with a 1 x 1 hole through it. That gives 2 caps, 4 outer walls and 4
  // hole walls, hence 10 faces, and 12 edges outside plus 12 around the hole. The area is two caps
  // of 16 - 1 = 15, outer walls of 16 x 1 and hole walls of 4 x 1.
  CBrepBody* plate = test::MakePlateWithHole();
  EXPECT_TRUE(test::IsValidClosedSolid(*plate));
  EXPECT_EQ(plate->FaceCount(), 10);
  EXPECT_EQ(plate->EdgeCount(), 24);
  EXPECT_EQ(plate->GetFace(0)->LoopCount(), 2);
  EXPECT_NEAR_REL(plate->Volume(), 4.0 * 4.0 * 1.0 - 1.0, 1e-12);
  EXPECT_NEAR_REL(plate->SurfaceArea(), 2 * 15.0 + 16.0 + 4.0, 1e-12);
  // Two separate cubes in one body still count as one valid closed solid: closure asks that the
  // faces close up, not that they are connected.
  CBrepBody* two = test::MakeTwoCubes();
  EXPECT_TRUE(test::IsValidClosedSolid(*two));
  EXPECT_EQ(two->FaceCount(), 12);
  EXPECT_EQ(two->EdgeCount(), 24);
  EXPECT_NEAR_REL(two->Volume(), 2.0, 1e-12);
  plate->Free();
  two->Free();
}

TEST(BrepBody, BoxIsTight) {
  CBrepBody* cube = test::MakeCube(EdgeBinding::kAfterLoops, {1, 2, 3}, 2.0);
  CBox3<double> box = cube->Box();
  EXPECT_VEC_NEAR(box.min, V3(1, 2, 3), 1e-15);
  EXPECT_VEC_NEAR(box.max, V3(3, 4, 5), 1e-15);
  CBox3<double> face = cube->GetFace(1)->Box3d(true);
  EXPECT_NEAR(face.min.z, 5, 1e-15);
  EXPECT_NEAR(face.max.z, 5, 1e-15);
  // A box set by the caller is handed back as it stands by Box3d(false), even though it doesn't
  // fit the face. Setting the state to 0 drops it, and the next call computes the box anew, so the
  // upper x goes from 9 back to 1 + 2 = 3.
  cube->GetFace(1)->SetBox3d(CBox3<double>({0, 0, 0}, {9, 9, 9}));
  EXPECT_NEAR(cube->GetFace(1)->Box3d(false).max.x, 9, 0);
  cube->SetBox3dState(0);
  EXPECT_NEAR(cube->GetFace(1)->Box3d(false).max.x, 3, 1e-15);
  CBrepBody empty;
  EXPECT_TRUE(empty.Box().IsEmpty());
  cube->Free();
}

// Navigation

TEST(BrepBody, TwinsOfTheCube) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  for (int f = 0; f < cube->FaceCount(); ++f) {
    CFace* face = cube->GetFace(f);
    EXPECT_EQ(face->Body(), cube);
    EXPECT_EQ(face->GetIndex(), f);
    for (int k = 0; k < 4; ++k) {
      CCoedgeEx* c = face->GetCoedgeEx(0, k);
      // On a closed cube each coedge has a partner on the neighbouring face, reached through the
      // edge both name. The pair runs along that edge in opposite directions, which is what makes
      // the faces consistently oriented.
      CCoedgeEx* twin = c->GetTwinCoedge();
      ASSERT_NE(twin, nullptr);
      EXPECT_EQ(twin->GetTwinCoedge(), c);
      EXPECT_NE(twin->Face(), face);
      EXPECT_NE(twin->GetEdgeSameDir(), c->GetEdgeSameDir());
      EXPECT_EQ(c->Loop(), face->GetLoopEx(0));
      EXPECT_EQ(c->Body(), cube);
      int fi, li, ci;
      c->GetIndexOfEdgeLoopFace(fi, li, ci);
      EXPECT_EQ(fi, f);
      EXPECT_EQ(li, 0);
      EXPECT_EQ(ci, k);
    }
  }
  // The three indices kept on a side of an edge must lead, through the face, to the same object
  // that GetCoedge returns. Indices outside the range, and a side number of 2, give null instead
  // of failing.
  CEdge* e = cube->GetEdge(0);
  EXPECT_EQ(e->GetFace(0)->GetCoedgeEx(e->GetLoopIndex(0), e->GetCoedgeIndex(0)), e->GetCoedge(0));
  EXPECT_EQ(cube->GetFace(6), nullptr);
  EXPECT_EQ(cube->GetEdge(-1), nullptr);
  EXPECT_EQ(e->GetFace(2), nullptr);
}

TEST(BrepBody, OneFaceShellHasNoTwins) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  // The shell gets the face and its 4 edges, each with one side filled, so no coedge has a twin.
  // It isn't closed, yet it passes the whole mask, because a body flagged as a shell may have open
  // borders.
  CBrepBody* shell = cube->GetFace(2)->CreateShell(true);
  test::Owned<CBrepBody> releaseShell(shell);
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->IsShell());
  EXPECT_EQ(shell->FaceCount(), 1);
  EXPECT_EQ(shell->EdgeCount(), 4);
  EXPECT_TRUE(shell->IsValid(0x101F));
  EXPECT_TRUE(shell->IsStrictlyValid());
  EXPECT_FALSE(shell->IsClosed());
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(shell->GetFace(0)->GetCoedgeEx(0, k)->GetTwinCoedge(), nullptr);
}

TEST(BrepBody, FacePolygonIsACopy) {
  CBrepBody* plate = test::MakePlateWithHole();
  CPolygon* p = plate->GetFace(0)->CreateFacePolygon();
  EXPECT_EQ(p->LoopCount(), 2);
  EXPECT_NEAR(p->Area(), 15.0, 1e-12);
  // The polygon owns its own curves, so changing or freeing it can't touch the face. The area of
  // 15 shows that the hole loop was copied with its orientation and is subtracted.
  EXPECT_NE(p->GetCurve(0, 0), plate->GetFace(0)->GetCurve(0, 0));
  p->Free();
  plate->Free();
}

// Mutation

TEST(BrepBody, EraseFaceShiftsLaterFaces) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  // The pointers are kept so that the checks below can tell a shift from a copy: the face objects
  // must stay the same and only their indices drop.
  CFace* faces[6];
  for (int f = 0; f < 6; ++f) faces[f] = cube->GetFace(f);
  std::vector<int> namedBefore(cube->EdgeCount());
  for (int e = 0; e < cube->EdgeCount(); ++e) {
    CEdge* edge = cube->GetEdge(e);
    // Holds 1 for an edge that borders face 2 and 0 for the others. After the erasure the number
    // of empty sides per edge must equal it: the four bordering edges lose one side, the other
    // eight lose none.
    namedBefore[e] = edge->GetFaceIndex(0) == 2 || edge->GetFaceIndex(1) == 2;
  }
  ASSERT_TRUE(cube->EraseFace(2));
  EXPECT_EQ(cube->FaceCount(), 5);
  EXPECT_EQ(cube->EdgeCount(), 12);
  for (int f = 3; f < 6; ++f) {
    EXPECT_EQ(cube->GetFace(f - 1), faces[f]);
    EXPECT_EQ(faces[f]->GetIndex(), f - 1);
    EXPECT_EQ(faces[f]->GetLoop(0)->CoedgeCount(), 4);
  }
  EXPECT_EQ(faces[2]->Body(), nullptr);
  EXPECT_EQ(faces[2]->GetIndex(), -1);
  EXPECT_NEAR(faces[2]->Area(), 1.0, 1e-15);  // alive with the body
  for (int e = 0; e < cube->EdgeCount(); ++e) {
    CEdge* edge = cube->GetEdge(e);
    int empty = edge->IsSideEmpty(0) + edge->IsSideEmpty(1);
    EXPECT_EQ(empty, namedBefore[e]) << "edge " << e;
    // Five faces remain, so a slot still holding 5 would be one that wasn't lowered when the last
    // face moved from 5 to 4. An emptied side also passes this test.
    for (int s = 0; s < 2; ++s) EXPECT_LT(edge->GetFaceIndex(s), 5);
  }
  EXPECT_FALSE(cube->IsClosed());
  EXPECT_EQ(FailingBits(*cube), 0x1000);
  EXPECT_FALSE(cube->IsStrictlyValid());
  // Only the closure bit failed, so declaring the body a shell is enough to make it valid again.
  // The flag changes what is asked of the body, not its geometry.
  cube->SetIsShell(true);
  EXPECT_TRUE(cube->IsValid(0x101F));
  EXPECT_TRUE(cube->IsStrictlyValid());
  EXPECT_FALSE(cube->EraseFace(5));
  EXPECT_FALSE(cube->EraseFace(-1));
}

TEST(BrepBody, ErasingNeighboursLeavesAnOrphan) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  // The front face (2) and the right face (3) share one edge.
  int shared = -1;
  for (int e = 0; e < 12; ++e) {
    CEdge* edge = cube->GetEdge(e);
    int f0 = edge->GetFaceIndex(0), f1 = edge->GetFaceIndex(1);
    if ((f0 == 2 && f1 == 3) || (f0 == 3 && f1 == 2)) shared = e;
  }
  ASSERT_GE(shared, 0);
  // The higher index goes first. Erasing face 2 first would move the right face down to index 2,
  // and the second call would then remove a different face.
  cube->EraseFace(3);
  cube->EraseFace(2);
  EXPECT_EQ(cube->EdgeCount(), 12);
  // With both neighbours gone the edge has no side left but stays in the body, and the count
  // remains 12. Such an orphan doesn't make a shell invalid; MergeEdges is what drops it, which
  // gives 11 and makes the call return true.
  EXPECT_TRUE(cube->GetEdge(shared)->IsOrphan());
  cube->SetIsShell(true);
  EXPECT_TRUE(cube->IsValid(0x101F));
  EXPECT_TRUE(cube->IsStrictlyValid());
  EXPECT_TRUE(cube->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(cube->EdgeCount(), 11);
  EXPECT_TRUE(cube->IsValid(0x101F));
}

TEST(BrepBody, DeleteEdgeRemovesItsCoedges) {
  CBrepBody* body = test::MakeTwoSquares();
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_TRUE(body->IsValid(0x101F));
  // Edge 1 is the shared one (x = 1), coedge 1 of face 0 and coedge 3 of face 1.
  CEdge* shared = body->GetEdge(1);
  ASSERT_FALSE(shared->IsSideEmpty(0));
  ASSERT_FALSE(shared->IsSideEmpty(1));
  // Taken before the deletion, while it is still coedge 2. Once coedge 1 is gone it must be the
  // direct successor of coedge 0, which shows that the loop closed ranks around the same objects.
  CCoedgeEx* next0 = body->GetFace(0)->GetCoedgeEx(0, 2);
  std::vector<int> before;
  for (int e = 2; e < body->EdgeCount(); ++e) before.push_back(e);
  ASSERT_TRUE(body->DeleteEdge(1));
  EXPECT_EQ(body->EdgeCount(), 6);
  EXPECT_EQ(body->GetFace(0)->GetLoop(0)->CoedgeCount(), 3);
  EXPECT_EQ(body->GetFace(1)->GetLoop(0)->CoedgeCount(), 3);
  EXPECT_EQ(body->GetFace(0)->GetCoedgeEx(0, 0)->GetNextCoedge(), next0);
  // The deleted edge is cut from its body but stays readable, with its curve, while the body
  // lives.
  EXPECT_EQ(shared->Body(), nullptr);
  EXPECT_EQ(shared->GetIndex(), -1);
  EXPECT_NE(shared->Curve(), nullptr);
  for (int e = 0; e < body->EdgeCount(); ++e) EXPECT_EQ(body->GetEdge(e)->GetIndex(), e);
  // Every coedge index above the deleted one dropped by one: each coedge still finds its edge.
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 3; ++k) {
      CCoedgeEx* c = body->GetFace(f)->GetCoedgeEx(0, k);
      CEdge* e = c->Edge();
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->GetCoedge(0) == c || e->GetCoedge(1) == c);
    }
  // Only the reference bit is asked here. Each square has lost one of its four coedges, so its
  // loop now has a gap and isn't fit for the geometric bits.
  EXPECT_TRUE(body->IsValid(0x0001));
  EXPECT_FALSE(body->DeleteEdge(6));
}

TEST(BrepBody, DeleteEdgeWithClearedSidesKeepsCoedges) {
  CBrepBody* body = test::MakeTwoSquares();
  test::Owned<CBrepBody> releaseBody(body);
  CEdge* shared = body->GetEdge(1);
  // DeleteEdge finds the coedges to remove through the sides of the edge. With both sides cleared
  // first it finds none, so the loops keep their four coedges, and the coedge that named the edge
  // is set to -1 so that it doesn't come to name the edge that moves into index 1.
  shared->ClearSide(0);
  shared->ClearSide(1);
  CCoedgeEx* kept = body->GetFace(0)->GetCoedgeEx(0, 1);
  ASSERT_TRUE(body->DeleteEdge(1));
  EXPECT_EQ(body->GetFace(0)->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_EQ(kept->GetEdgeIndex(), -1);
}

TEST(BrepBody, DeleteAndExamineTheSameIndexTerminates) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  // Delete every vertical edge (length 1 along z), re-examining the same index after a delete.
  int deleted = 0;
  // The loop header has no increment because a deletion moves the next edge into index e; stepping
  // on would skip it. It ends because each pass either lowers EdgeCount or raises e.
  for (int e = 0; e < cube->EdgeCount();) {
    V3 d = cube->GetEdge(e)->Curve()->EndPoint() - cube->GetEdge(e)->Curve()->StartPoint();
    if (std::fabs(d.z) > 0.5) {
      ASSERT_TRUE(cube->DeleteEdge(e));
      ++deleted;
      continue;
    }
    ++e;
  }
  EXPECT_EQ(deleted, 4);
  EXPECT_EQ(cube->EdgeCount(), 8);
  EXPECT_TRUE(cube->IsValid(0x0001));
  // Each of the four side faces loses its two vertical coedges, leaving the bottom and top ones.
  // Faces 0 and 1 have no vertical edge and aren't touched.
  for (int f = 2; f < 6; ++f) EXPECT_EQ(cube->GetFace(f)->GetLoop(0)->CoedgeCount(), 2);
}

TEST(BrepBody, CoedgeInsertShiftsSlots) {
  // Runs once with correct slots and once with a wrong one, since shifting must work from the
  // resolved position and not from whatever number the slot held.
  for (bool stale : {false, true}) {
    CBrepBody* cube = test::MakeCube();
    test::Owned<CBrepBody> releaseCube(cube);
    CFace* face = cube->GetFace(2);
    CLoopEx* loop = face->GetLoopEx(0);
    std::vector<CCoedgeEx*> bound;
    std::vector<int> edges;
    for (int k = 0; k < 4; ++k) edges.push_back(loop->GetCoedgeEx(k)->GetEdgeIndex());
    if (stale) {
      // A slot written wrongly by the caller is resolved by search.
      CEdge* e = cube->GetEdge(edges[2]);
      // Face 2 may sit on either side of an edge, so the side is looked up by its face index each
      // time; assuming side 0 would read the neighbour's slots for some edges.
      int s = e->GetFaceIndex(0) == 2 ? 0 : 1;
      e->SetCoedgeIndex(s, 0);
    }
    for (int k = 0; k < 4; ++k) {
      CEdge* e = cube->GetEdge(edges[k]);
      int s = e->GetFaceIndex(0) == 2 ? 0 : 1;
      // Reading the coedge resolves the slot: in the stale pass the edge of coedge 2 claims
      // position 0, and the search still finds coedge 2. The pointers are kept to check identity
      // after the insertion.
      bound.push_back(e->GetCoedge(s));
      EXPECT_EQ(bound.back(), loop->GetCoedgeEx(k));
    }
    // The inserted coedge is of zero length and bound to no edge, so it only takes up a position.
    // Coedge 0 stays where it is, and coedges 1, 2 and 3 move to 2, 3 and 4; deleting it again
    // must bring back 0 to 3.
    ASSERT_EQ(loop->InsertCoedge(1, new CCoedgeEx(new CLine2d({0, 0}, {0, 0}), false)), 1);
    for (int k = 0; k < 4; ++k) {
      CEdge* e = cube->GetEdge(edges[k]);
      int s = e->GetFaceIndex(0) == 2 ? 0 : 1;
      EXPECT_EQ(e->GetCoedgeIndex(s), k == 0 ? 0 : k + 1);
      EXPECT_EQ(e->GetCoedge(s), bound[k]);
    }
    ASSERT_TRUE(loop->DeleteCoedge(1));
    for (int k = 0; k < 4; ++k) {
      CEdge* e = cube->GetEdge(edges[k]);
      int s = e->GetFaceIndex(0) == 2 ? 0 : 1;
      EXPECT_EQ(e->GetCoedgeIndex(s), k);
    }
    EXPECT_TRUE(test::IsValidClosedSolid(*cube));
    // Deleting a bound coedge empties its side.
    ASSERT_TRUE(loop->DeleteCoedge(0));
    CEdge* e0 = cube->GetEdge(edges[0]);
    EXPECT_TRUE(e0->IsSideEmpty(0) || e0->IsSideEmpty(1));
  }
}

TEST(BrepBody, DeleteLoopRenamesLaterLoops) {
  CBrepBody* plate = test::MakePlateWithHole();
  test::Owned<CBrepBody> releasePlate(plate);
  CFace* bottom = plate->GetFace(0);
  // Both edge indices are read before the deletion, since the loop that leads to them is about to
  // go or move. They stay usable afterwards because deleting a loop doesn't renumber the edges.
  int holeEdge = bottom->GetCoedgeEx(1, 2)->GetEdgeIndex();
  int outerEdge = bottom->GetCoedgeEx(0, 0)->GetEdgeIndex();
  ASSERT_TRUE(bottom->DeleteLoop(0));
  CEdge* e = plate->GetEdge(holeEdge);
  int s = e->GetFaceIndex(0) == 0 ? 0 : 1;
  // The hole was loop 1 and becomes loop 0, so its edges must follow in their loop slot, while the
  // position inside the loop stays 2. The edges of the deleted outer loop lose that side instead.
  EXPECT_EQ(e->GetLoopIndex(s), 0);
  EXPECT_EQ(e->GetCoedgeIndex(s), 2);
  CEdge* o = plate->GetEdge(outerEdge);
  EXPECT_TRUE(o->IsSideEmpty(0) || o->IsSideEmpty(1));
}

TEST(BrepBody, ReversedLoopKeepsItsSlots) {
  CBrepBody* cube = test::MakeCube();
  CLoopEx* loop = cube->GetFace(0)->GetLoopEx(0);
  // Reversal changes the order of the coedges, yet the references (0x0001) and the match of edge
  // curves with their images (0x0004) must hold. Only the orientation bit fails, since the single
  // loop of the face now runs clockwise.
  loop->Reverse();
  EXPECT_EQ(loop->ClockSign(), -1);
  EXPECT_TRUE(cube->IsValid(0x0001 | 0x0004));
  EXPECT_FALSE(cube->IsValid(0x0008));
  cube->Free();
}

TEST(BrepBody, PlaceholdersAndForwardReferences) {
  // A square face whose coedges carry placeholders, bound afterwards.
  CBrepBody* body = new CBrepBody();
  body->SetIsShell(true);
  // Edges first, naming a face that does not exist yet.
  const V3 p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int k = 0; k < 4; ++k)
    body->AddEdge(new CLine3d(p[k], p[(k + 1) % 4]), 0, 0, k, -1, -1, -1, false);
  // A side that names a missing face isn't an error at this point: looking it up gives null, and
  // it resolves once the face, its loop and its coedges exist.
  EXPECT_EQ(body->GetEdge(0)->GetCoedge(0), nullptr);
  int f = body->AddFace(new CPlane(), true, false);
  CFace* face = body->GetFace(f);
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  for (int k = 0; k < 4; ++k)
    loop->AddCurve(new CLine2d({p[k].x, p[k].y}, {p[(k + 1) % 4].x, p[(k + 1) % 4].y}),
                   k % 2 ? -1 : 0, true, false);
  // The coedges carry edge indices 0, -1, 0, -1, so two claim edge 0 and two claim none, and the
  // references of edges 1 to 3 find no matching coedge. Setting index k on coedge k makes both
  // directions agree without touching the edges.
  EXPECT_FALSE(body->IsValid(0x0001));
  for (int k = 0; k < 4; ++k) loop->GetCoedgeEx(k)->SetEdgeIndex(k);
  EXPECT_TRUE(body->IsValid(0x101F));
  EXPECT_TRUE(body->IsStrictlyValid());
  EXPECT_EQ(body->GetEdge(2)->GetCoedge(0), loop->GetCoedgeEx(2));
  body->Free();
}

TEST(BrepBody, DeferredDestructionKeepsReplacedObjects) {
  CBrepBody* cube = test::MakeCube();
  test::Owned<CBrepBody> releaseCube(cube);
  CFace* face = cube->GetFace(1);
  // Objects that are replaced or deleted are retired, not destroyed at once, so a pointer taken
  // earlier can still be read until the body is released. The test keeps old pointers of each kind
  // and reads through them after the change.
  CSurface* oldSurface = face->Surface();
  face->SetSurface(oldSurface->Clone());
  EXPECT_EQ(oldSurface->Type(), kSurfacePlane);
  // Setting the surface the face already has is a case of its own: old and new are the same
  // object, which must not be retired while still in use.
  face->SetSurface(face->Surface());
  CEdge* edge = cube->GetEdge(3);
  CCurve3d* oldCurve = edge->Curve();
  edge->SetCurve(oldCurve->Clone());
  EXPECT_NEAR(oldCurve->Length(), 1.0, 1e-15);
  CCoedgeEx* coedge = face->GetCoedgeEx(0, 0);
  CCurve2d* oldPcurve = coedge->Curve();
  coedge->SetCurve(oldPcurve->Clone());
  EXPECT_NEAR(oldPcurve->Length(), 1.0, 1e-15);
  CEdge* deleted = cube->GetEdge(5);
  std::vector<CCoedgeEx*> coedgesOfDeleted{deleted->GetCoedge(0), deleted->GetCoedge(1)};
  ASSERT_TRUE(cube->DeleteEdge(5));
  EXPECT_EQ(deleted->Body(), nullptr);
  for (CCoedgeEx* c : coedgesOfDeleted) {
    // A coedge removed with its edge loses its links to loop and face, but an erased face keeps
    // its own loops: below, the loop still names the face, and only the link from face to body is
    // cut.
    EXPECT_EQ(c->Loop(), nullptr);
    EXPECT_EQ(c->Face(), nullptr);
    EXPECT_NEAR(c->Curve()->Length(), 1.0, 1e-15);
  }
  CFace* erased = cube->GetFace(0);
  CLoopEx* erasedLoop = erased->GetLoopEx(0);
  ASSERT_TRUE(cube->EraseFace(0));
  EXPECT_EQ(erased->Body(), nullptr);
  EXPECT_EQ(erasedLoop->Face(), erased);
  // Gone by now are a surface, an edge curve, a pcurve, an edge with its two coedges and a face.
  // The test asks for a lower bound only, so it doesn't depend on how nested parts are counted.
  EXPECT_GE(cube->RetiredCount(), 6);
}

TEST(BrepBody, PlainLoopsBecomeLoopExOnFaces) {
  CFace* face = new CFace(new CPlane(), false);
  test::Owned<CFace> releaseFace(face);
  const CVec2<double> pts[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CLoop* plain = new CLoop();
  plain->AddCoedge(new CCoedge(new CLine2d(pts[0], pts[1]), false));
  for (int k = 1; k < 4; ++k) plain->AddCurve(new CLine2d(pts[k], pts[(k + 1) % 4]), false);
  // The face can't hold a plain loop, so it makes a CLoopEx and moves the coedges over: the plain
  // loop ends empty and the face's loop is a different object. The new coedges start with edge
  // index -1 and the same direction, which is valid for a face that has no body.
  face->AddLoop(plain, true);
  ASSERT_NE(face->GetLoopEx(0), nullptr);
  EXPECT_NE(static_cast<CLoop*>(face->GetLoopEx(0)), plain);
  EXPECT_EQ(plain->CoedgeCount(), 0);
  for (int k = 0; k < 4; ++k) {
    CCoedgeEx* c = face->GetCoedgeEx(0, k);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetEdgeIndex(), -1);
    EXPECT_TRUE(c->GetEdgeSameDir());
  }
  EXPECT_TRUE(face->IsValid(0x101F));
  EXPECT_TRUE(face->IsStrictlyValid());
  // Reversing a face flips its sense flag and leaves the loops counterclockwise in the parameter
  // plane, unlike reversing a loop. The copy must carry the flag and have a surface of its own.
  face->Reverse();
  EXPECT_FALSE(face->GetSameDir());
  EXPECT_EQ(face->GetLoop(0)->ClockSign(), 1);
  CFace* copy = face->Clone();
  test::Owned<CFace> releaseCopy(copy);
  EXPECT_FALSE(copy->GetSameDir());
  EXPECT_NE(copy->Surface(), face->Surface());
}

// Validity masks: one fixture per bit.

struct MaskCase {
  // One broken body and the exact set of bits it must fail. The function returns a new body, which
  // the test frees.
  const char* name;
  CBrepBody* (*make)();
  int failing;
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, FailsOnlyItsBit) {
  CBrepBody* body = GetParam().make();
  // Equality, not a test for one bit: a defect that also set off another check would fail here.
  // The report must hold some text whenever the check fails.
  EXPECT_EQ(FailingBits(*body), GetParam().failing);
  std::ostringstream report;
  EXPECT_FALSE(body->IsValid(0x101F, &report));
  EXPECT_FALSE(report.str().empty());
  EXPECT_FALSE(body->IsStrictlyValid());
  body->Free();
}

CBrepBody* CubeWithBadSide() {
  CBrepBody* cube = test::MakeCube();
  // A cube has faces 0 to 5, so this side names nothing. The geometry is untouched, which keeps
  // the failure to the reference bit.
  cube->GetEdge(4)->SetFaceIndex(0, 99);
  return cube;
}

CBrepBody* ShellWithBadEdgeIndex() {
  CBrepBody* shell = test::MakeTwoSquares();
  // The opposite direction of the same bond: here the coedge names an edge that doesn't exist, as
  // the shell has edges 0 to 6.
  shell->GetFace(1)->GetCoedgeEx(0, 1)->SetEdgeIndex(99);
  return shell;
}

CBrepBody* CubeWithMovedEdge() {
  CBrepBody* cube = test::MakeCube();
  // Only the curve in space moves, by 0.1 along z; the pcurves on both faces stay. The edge then
  // lies off its image on the surfaces by far more than the tolerance.
  cube->GetEdge(0)->Curve()->Translate({0, 0, 0.1});
  return cube;
}

CBrepBody* CubeWithClockwiseLoop() {
  CBrepBody* cube = test::MakeCube();
  cube->GetFace(1)->GetLoop(0)->Reverse();
  return cube;
}

CBrepBody* CubeWithWrongSense() {
  CBrepBody* cube = test::MakeCube();
  // One face turned against its neighbours fails the orientation bit, while turning all six passes
  // it, as InsideOutIsValidButNotStrictly shows. The bit compares faces with each other, not with
  // the outside.
  cube->GetFace(3)->Reverse();
  return cube;
}

CBrepBody* ShellWithCrossingHole() {
  // The second loop spans x from 1.5 to 2.5 and so crosses the outer edge at x = 2. Its order 4,
  // 7, 6, 5 is clockwise, as a hole must be; the other order would fail the orientation bit as
  // well and blur the case.
  CBrepBody* shell = test::BuildPlanarBody({{0, 0, 0},
                                            {2, 0, 0},
                                            {2, 2, 0},
                                            {0, 2, 0},
                                            {1.5, 0.5, 0},
                                            {2.5, 0.5, 0},
                                            {2.5, 1.5, 0},
                                            {1.5, 1.5, 0}},
                                           {{{0, 1, 2, 3}, {4, 7, 6, 5}}});
  shell->SetIsShell(true);
  return shell;
}

CBrepBody* OpenBox() {
  CBrepBody* cube = test::MakeCube();
  // The shell flag is left unset on purpose, so the missing top counts as a failure of closure.
  cube->EraseFace(1);
  return cube;
}

// A body with no faces has nothing that could break the lower bits, but it doesn't pass as a
// closed solid either.
CBrepBody* EmptyBody() { return new CBrepBody(); }

INSTANTIATE_TEST_SUITE_P(
    Bodies, MaskTest,
    ::testing::Values(MaskCase{"SideNamesMissingFace", CubeWithBadSide, 0x0001},
                      MaskCase{"EdgeIndexOutOfRange", ShellWithBadEdgeIndex, 0x0001},
                      MaskCase{"EdgeCurveOffItsImage", CubeWithMovedEdge, 0x0004},
                      MaskCase{"ClockwiseLoop", CubeWithClockwiseLoop, 0x0008},
                      MaskCase{"WrongFaceSense", CubeWithWrongSense, 0x0008},
                      MaskCase{"HoleCrossingOuterLoop", ShellWithCrossingHole, 0x0010},
                      MaskCase{"OpenBoxNotFlagged", OpenBox, 0x1000},
                      MaskCase{"Empty", EmptyBody, 0x1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrepBody, OpenBoxPassesTheLowBits) {
  CBrepBody* box = OpenBox();
  EXPECT_TRUE(box->IsValid(0x1F));
  box->Free();
}

TEST(BrepBody, RangesAreNotChecked) {
  CBrepBody* cube = test::MakeCube();
  // The surface ranges are cut to a quarter of each side of the unit face, so the loop runs beyond
  // them. The check still passes, so a valid body is no promise that its surface ranges cover its
  // faces. A passing check writes nothing to the report.
  cube->GetFace(0)->Surface()->SetRangeU({0, 0.25});
  cube->GetFace(0)->Surface()->SetRangeV({0, 0.25});
  EXPECT_TRUE(cube->IsValid(0x1001));
  EXPECT_TRUE(cube->IsValid(0x101F));
  std::ostringstream report;
  EXPECT_TRUE(cube->IsValid(0x101F, &report));
  EXPECT_TRUE(report.str().empty());
  cube->Free();
}

TEST(BrepBody, InsideOutIsValidButNotStrictly) {
  CBrepBody* cube = test::MakeCube();
  // All faces turn together, so neighbours still agree and the full mask passes. The volume is
  // signed and becomes -1, and that is what the strict check rejects.
  for (int f = 0; f < 6; ++f) cube->GetFace(f)->Reverse();
  EXPECT_TRUE(cube->IsValid(0x101F));
  EXPECT_NEAR_REL(cube->Volume(), -1.0, 1e-12);
  EXPECT_FALSE(cube->IsStrictlyValid());
  cube->Free();
}

TEST(BrepBody, NullArgumentsChangeNothing) {
  CBrepBody body;
  EXPECT_EQ(body.AddFace(nullptr), -1);
  EXPECT_EQ(body.AddFace(nullptr, true, false), -1);
  // The cast picks the overload, since a bare null would fit both the edge and the curve version.
  // Failure is reported as -1 or false, and the body must still be empty at the end; merging a
  // body into itself is refused too.
  EXPECT_EQ(body.AddEdge(static_cast<CEdge*>(nullptr)), -1);
  EXPECT_EQ(body.AddEdge(static_cast<CCurve3d*>(nullptr), false), -1);
  EXPECT_FALSE(body.EraseFace(0));
  EXPECT_FALSE(body.DeleteEdge(0));
  EXPECT_FALSE(body.MergeBody(nullptr));
  EXPECT_FALSE(body.MergeBody(&body));
  EXPECT_TRUE(body.IsEmpty());
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(BrepMerge, SplitTopFacesAndEdgesMerge) {
  CBrepBody* body = test::MakeSplitTopCube();
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  ASSERT_EQ(body->FaceCount(), 7);
  // A cube has 12 edges; the cut across the top adds one and splits the two top edges it meets,
  // which adds two more, so 15.
  ASSERT_EQ(body->EdgeCount(), 15);
  const std::u16string key = u"NAME";
  // Each face gets its own letter before the merge, so the name found afterwards tells which
  // face's properties survived. Faces 1 and 2 become one and keep "b", that of the lower index.
  for (int f = 0; f < 7; ++f) {
    body->GetFace(f)->CreateGeometryProperis()->Set(
        key, CVariant(std::string(1, static_cast<char>('a' + f))));
  }
  CTopolTrack track;
  ASSERT_TRUE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon, &track));
  ASSERT_EQ(track.TrackStruCount(), 1);
  ASSERT_EQ(track.Back()->Type(), kTrackMergeFaces);
  auto& faces = static_cast<CTopolTrackMergeFaces&>(*track.Back());
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(body->EdgeCount(), 14);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
  ASSERT_EQ(faces.FaceCount(), 6);
  // For each new face the track lists the old indices it came from: face 1 from 1 and 2, and face
  // 2 from the old 3, because later faces moved down by one.
  EXPECT_EQ(faces.GetFaceCandidates(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(faces.GetFaceCandidates(2), (std::vector<int>{3}));
  ASSERT_EQ(faces.EdgeCount(), 14);
  // The middle edge of the top (the last one of the split cube's top) is gone.
  for (int e = 0; e < 14; ++e) EXPECT_NE(faces.GetEdgeBefore(e), -1);
  CVariant name;
  ASSERT_TRUE(body->GetFace(1)->GetGeometryProperis()->Get(key, name));
  EXPECT_EQ(name.toString(), "b");
  // Merging faces removes only the edge between them. The two split edges remain in halves, so the
  // loop has 4 + 2 = 6 coedges until MergeEdges joins them.
  EXPECT_EQ(body->GetFace(1)->GetLoop(0)->CoedgeCount(), 6);
  ASSERT_TRUE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon, &track));
  ASSERT_EQ(track.TrackStruCount(), 2);
  ASSERT_EQ(track.Back()->Type(), kTrackMergeEdges);
  auto& edges = static_cast<CTopolTrackMergeEdges&>(*track.Back());
  EXPECT_EQ(body->EdgeCount(), 12);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), 1.0, 1e-12);
  ASSERT_EQ(edges.EdgeCount(), 12);
  int joined = 0;
  // An edge with two candidates was joined from two. The two halved top edges account for 14 - 2 =
  // 12, and a second run of either merge must return false because nothing is left to join.
  for (int e = 0; e < 12; ++e) joined += edges.GetEdgeCandidates(e).size() == 2;
  EXPECT_EQ(joined, 2);
  EXPECT_FALSE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_FALSE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon));
}

TEST(BrepMerge, CoplanarFacesWithoutSharedEdgeStayApart) {
  CBrepBody* two = test::MakeTwoCubes();
  // Both bottoms lie in z = 0 but share no edge.
  EXPECT_FALSE(two->MergeFaces(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(two->FaceCount(), 12);
  two->Free();
}

TEST(BrepMerge, TwoSquaresBecomeOne) {
  CBrepBody* body = test::MakeTwoSquares();
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_TRUE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(body->FaceCount(), 1);
  // The shared edge goes, 7 - 1 = 6. What remains is a 2 x 1 rectangle whose long sides are in two
  // pieces each, and MergeEdges brings it to 4 edges.
  EXPECT_EQ(body->EdgeCount(), 6);
  EXPECT_TRUE(body->IsValid(0x101F));
  ASSERT_TRUE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(body->EdgeCount(), 4);
  EXPECT_TRUE(body->IsValid(0x101F));
  EXPECT_TRUE(body->IsStrictlyValid());
  EXPECT_NEAR(body->SurfaceArea(), 2.0, 1e-12);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

// The enclosed volume does not depend on where the body lies: far from the origin the curved
// faces' quadrature does not scale up with the distance.
TEST(BrepCurved, VolumeFarFromTheOrigin) {
  for (const V3 offset : {V3{1e6, -2e6, 3e5}, V3{-4e7, 0, 0}}) {
    CBrepBody* cyl = test::MakeCylinder();
    test::Owned<CBrepBody> releaseCyl(cyl);
    CMatrix4<double> move;
    // The offset goes into the fourth row of the matrix, so points are treated as row vectors.
    move(3, 0) = offset.x;
    move(3, 1) = offset.y;
    move(3, 2) = offset.z;
    ASSERT_TRUE(cyl->Transform(move));
    EXPECT_NEAR_REL(cyl->Volume(), kPi * 1 * 1 * 2, 1e-9);
  }
}

TEST(BrepCurved, CylinderWithOneSeam) {
  CBrepBody* cyl = test::MakeCylinder();
  EXPECT_TRUE(test::IsValidClosedSolid(*cyl));
  EXPECT_EQ(cyl->FaceCount(), 3);
  EXPECT_EQ(cyl->EdgeCount(), 3);
  EXPECT_NEAR_REL(cyl->Volume(), kPi * 1 * 1 * 2, 1e-9);
  EXPECT_NEAR_REL(cyl->SurfaceArea(), 2 * kPi * 1 * 2 + 2 * kPi, 1e-9);
  // The side face meets itself at the seam: its coedges 1 and 3 name the same edge, so the twin
  // lies on the same face. Code that takes a twin to be on another face, as holds for the cube,
  // would be wrong here. The other two edges are the circles.
  CCoedgeEx* seam = cyl->GetFace(0)->GetCoedgeEx(0, 1);
  CCoedgeEx* twin = seam->GetTwinCoedge();
  EXPECT_EQ(twin, cyl->GetFace(0)->GetCoedgeEx(0, 3));
  EXPECT_EQ(twin->GetTwinCoedge(), seam);
  EXPECT_VEC_NEAR(cyl->Box().min, CVec3<double>(-1, -1, 0), 1e-12);
  EXPECT_VEC_NEAR(cyl->Box().max, CVec3<double>(1, 1, 2), 1e-12);
  EXPECT_EQ(cyl->CalDisEpsilon(), g_DistEpsilon);
  // Shrinking fits the surface ranges to the loops: v ends at the height of 2 and u at a full
  // turn. The body must stay valid, since only the ranges change.
  cyl->ShrinkSurfaces();
  EXPECT_NEAR(cyl->GetFace(0)->Surface()->GetRangeV().high, 2.0, 0);
  EXPECT_NEAR(cyl->GetFace(0)->Surface()->GetRangeU().high, 2 * kPi, 1e-15);
  EXPECT_TRUE(test::IsValidClosedSolid(*cyl));
  cyl->Free();
}

TEST(BrepCurved, ConeWithZeroLengthApexEdge) {
  CBrepBody* cone = test::MakeCone();
  EXPECT_TRUE(test::IsValidClosedSolid(*cone));
  EXPECT_EQ(cone->FaceCount(), 2);
  EXPECT_EQ(cone->EdgeCount(), 3);
  // The apex is one point in space but a whole line in (u, v). The edge of zero length gives that
  // line coedges, which keeps the loop closed in parameters; the length is compared with no
  // tolerance.
  EXPECT_NEAR(cone->GetEdge(2)->Curve()->Length(), 0.0, 0);
  double r = 1, h = 3;
  EXPECT_NEAR_REL(cone->Volume(), kPi * r * r * h / 3, 1e-9);
  EXPECT_NEAR(cone->Box().max.z, 3.0, 1e-12);
  EXPECT_EQ(cone->CalDisEpsilon(), g_DistEpsilon);
  cone->Free();
}

TEST(BrepCurved, ApexGapInParametersFailsClosureOnly) {
  // The cone without its apex coedges: the loop jumps from (2 pi, 3) to (0, 3) in (u, v), one
  // point in space.
  CBrepBody* cone = test::MakeCone();
  test::Owned<CBrepBody> releaseCone(cone);
  CLoopEx* loop = cone->GetFace(0)->GetLoopEx(0);
  // Clearing the sides first makes DeleteEdge leave the coedges alone, so they can be taken out by
  // hand. Coedge 3 goes before 2, since the other order would move it to index 2 and the second
  // call would miss it.
  cone->GetEdge(2)->ClearSide(0);
  cone->GetEdge(2)->ClearSide(1);
  ASSERT_TRUE(cone->DeleteEdge(2));
  loop->DeleteCoedge(3);
  loop->DeleteCoedge(2);
  EXPECT_EQ(FailingBits(*cone), 0x0002);
  EXPECT_FALSE(cone->IsStrictlyValid());
}

TEST(BrepCurved, ExtrudedCircleAndArcs) {
  CPolygon* disk = new CPolygon();
  disk->AddLoop();
  disk->AddCurve(new CArc2d({0, 0}, 2.0, 0.0, 2 * kPi), 0, false);
  CExtrudedBody* column = new CExtrudedBody(CCoord3<double>(), 3.0, disk, false);
  test::Owned<CExtrudedBody> releaseColumn(column);
  // The extrusion is held to 1e-12, but the boundary body to 1e-9, because the volume of curved
  // faces comes from quadrature.
  EXPECT_NEAR_REL(column->Volume(), kPi * 4 * 3, 1e-12);
  CBrepBody* brep = column->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBrep(brep);
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->FaceCount(), 3);
  EXPECT_EQ(brep->EdgeCount(), 3);
  EXPECT_TRUE(test::IsValidClosedSolid(*brep));
  EXPECT_NEAR_REL(brep->Volume(), kPi * 4 * 3, 1e-9);
  // A D shape: half disk and its diameter.
  CPolygon* d = new CPolygon();
  d->AddLoop();
  // The arc runs from (0, -1) to (0, 1) and the line leads back down, so the loop is closed and
  // counterclockwise. The area is half of pi, and with height 2 the volume is pi. The turned and
  // shifted frame must not change that.
  d->AddCurve(new CArc2d({0, 0}, 1.0, -kPi / 2, kPi / 2), 0, false);
  d->AddCurve(new CLine2d({0, 1}, {0, -1}), 0, false);
  CExtrudedBody* slab = new CExtrudedBody(
      CCoord3<double>({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), 2.0, d, false);
  test::Owned<CExtrudedBody> releaseSlab(slab);
  CBrepBody* sb = slab->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseSb(sb);
  ASSERT_NE(sb, nullptr);
  EXPECT_TRUE(test::IsValidClosedSolid(*sb));
  EXPECT_NEAR_REL(sb->Volume(), kPi / 2 * 2, 1e-9);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(BrepMerge, SplitArcsOfAnExtrusionMerge) {
  // A D shape whose arc is split in two: its extrusion has two cylinder faces on one surface.
  CPolygon* d = new CPolygon();
  d->AddLoop();
  d->AddCurve(new CArc2d({0, 0}, 1.0, -kPi / 2, 0.0), 0, false);
  d->AddCurve(new CArc2d({0, 0}, 1.0, 0.0, kPi / 2), 0, false);
  d->AddCurve(new CLine2d({0, 1}, {0, -1}), 0, false);
  CExtrudedBody* slab = new CExtrudedBody(CCoord3<double>(), 2.0, d, false);
  test::Owned<CExtrudedBody> releaseSlab(slab);
  CBrepBody* body = slab->CreateBrepBody(false);
  test::Owned<CBrepBody> releaseBody(body);
  ASSERT_NE(body, nullptr);
  // Two caps and three walls make 5 faces; three edges around each cap and three upright ones make
  // 9. Merging the two cylinder walls takes away the upright edge between them, leaving 4 and 8.
  ASSERT_EQ(body->FaceCount(), 5);
  ASSERT_EQ(body->EdgeCount(), 9);
  ASSERT_TRUE(test::IsValidClosedSolid(*body));
  ASSERT_TRUE(body->MergeFaces(g_DistEpsilon, g_AngleEpsilon));
  EXPECT_EQ(body->FaceCount(), 4);
  EXPECT_EQ(body->EdgeCount(), 8);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  ASSERT_TRUE(body->MergeEdges(g_DistEpsilon, g_AngleEpsilon));
  // The arcs are joined on the bottom and on the top, so 8 - 2 = 6, and a cap is left with one arc
  // and one line. Faces go first: while the upright edge still ends between the arcs, they can't
  // be joined.
  EXPECT_EQ(body->EdgeCount(), 6);
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
  EXPECT_NEAR_REL(body->Volume(), kPi / 2 * 2, 1e-9);
  EXPECT_EQ(body->GetFace(0)->GetLoop(0)->CoedgeCount(), 2);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

TEST(BrepBody, ShellOfALooseCurvedFace) {
  // A quarter of a cylinder face, not in a body: its edges are the images of its pcurves.
  CArc2d circle({0, 0}, 1.0, 0.0, kPi / 2);
  CFace* face =
      new CFace(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 2}, &circle), false);
  test::Owned<CFace> releaseFace(face);
  const double q = kPi / 2;
  const CVec2<double> uv[4] = {{0, 0}, {q, 0}, {q, 2}, {0, 2}};
  // The loop is given in the (u, v) of the surface, a rectangle of a quarter turn by height 2. On
  // a radius of 1 its area is pi / 2 * 2, which the shell must match.
  CLoop* loop = new CLoop(uv, 4);
  face->AddLoop(loop, true);
  CBrepBody* shell = face->CreateShell(false);
  test::Owned<CBrepBody> releaseShell(shell);
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->EdgeCount(), 4);
  EXPECT_EQ(shell->GetEdge(0)->Curve()->Type(), kCurve3dPlaneCurve);
  EXPECT_TRUE(shell->IsValid(0x101F));
  EXPECT_TRUE(shell->IsStrictlyValid());
  EXPECT_NEAR_REL(shell->SurfaceArea(), q * 2, 1e-9);
}

}  // namespace
}  // namespace ormo
