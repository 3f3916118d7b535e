// Editing faces of a body the way a slope builder stitches and replaces them: a bridging coedge
// inserted into a face's loop and removed again, and a face replaced by an edited copy of
// itself (clone, insert a coedge, erase the old face, add the copy and bind its edges).
#include <gtest/gtest.h>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "support/body_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;

// A coedge inserted into a face of a body moves the later coedges on, and the edge sides that
// name them follow; deleting it again gives the body back, valid with its volume.
TEST(FaceReplace, InsertedCoedgeShiftsTheEdgeSidesOfLaterCoedges) {
  for (double s : {1.0, 1000.0}) {
    Owned<CBrepBody> body(test::MakeCylinder(s, 2 * s));
    CLoopEx* loop = body->GetFace(0)->GetLoopEx(0);
    ASSERT_EQ(loop->CoedgeCount(), 4);
    // Edges: 0 bottom circle (side 0: coedge 0), 1 top circle (coedge 2), 2 seam (1 and 3).
    auto* bridge = new CCoedgeEx(new CLine2d(V2(0, 0), V2(0, s)), false);
    ASSERT_EQ(loop->InsertCoedge(1, bridge), 1);
    EXPECT_EQ(bridge->GetEdgeIndex(), -1);
    EXPECT_EQ(body->GetEdge(2)->GetCoedgeIndex(0), 2);
    EXPECT_EQ(body->GetEdge(2)->GetCoedgeIndex(1), 4);
    EXPECT_EQ(body->GetEdge(1)->GetCoedgeIndex(0), 3);
    EXPECT_EQ(body->GetEdge(0)->GetCoedgeIndex(0), 0);
    EXPECT_EQ(loop->GetCoedgeEx(2)->GetTwinCoedge(), loop->GetCoedgeEx(4));
    ASSERT_TRUE(loop->DeleteCoedge(1));
    EXPECT_EQ(body->GetEdge(2)->GetCoedgeIndex(0), 1);
    EXPECT_EQ(body->GetEdge(2)->GetCoedgeIndex(1), 3);
    EXPECT_EQ(body->GetEdge(1)->GetCoedgeIndex(0), 2);
    EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * s * s * 2 * s}));
  }
}

// A face replaced by a copy: the copy keeps its coedges' edge indices and flags; erasing the old
// face empties the sides that named it and renumbers the later faces; the copy added at the end
// and bound to the emptied sides gives the same valid solid.
TEST(FaceReplace, AFaceReplacedByItsCopy) {
  for (double s : {1.0, 1000.0}) {
    Owned<CBrepBody> body(test::MakeCylinder(s, 2 * s));
    CFace* old = body->GetFace(0);
    CFace* copy = old->Clone();
    ASSERT_EQ(copy->LoopCount(), 1);
    CLoopEx* cl = copy->GetLoopEx(0);
    for (int k = 0; k < cl->CoedgeCount(); ++k) {
      EXPECT_EQ(cl->GetCoedgeEx(k)->GetEdgeIndex(),
                old->GetLoopEx(0)->GetCoedgeEx(k)->GetEdgeIndex());
      EXPECT_EQ(cl->GetCoedgeEx(k)->GetEdgeSameDir(),
                old->GetLoopEx(0)->GetCoedgeEx(k)->GetEdgeSameDir());
    }
    EXPECT_EQ(copy->Body(), nullptr);
    ASSERT_TRUE(body->EraseFace(0));
    EXPECT_EQ(body->FaceCount(), 2);
    EXPECT_EQ(body->EdgeCount(), 3);
    // Bottom circle: side 0 was the lateral face (emptied), side 1 the bottom (now face 0).
    EXPECT_EQ(body->GetEdge(0)->GetFaceIndex(0), -1);
    EXPECT_EQ(body->GetEdge(0)->GetFaceIndex(1), 0);
    EXPECT_TRUE(body->GetEdge(2)->IsSideEmpty(0));
    EXPECT_TRUE(body->GetEdge(2)->IsSideEmpty(1));
    int f = body->AddFace(copy);
    ASSERT_EQ(f, 2);
    // Bind each coedge to its edge's emptied side (a seam's two coedges to the two sides).
    for (int k = 0; k < cl->CoedgeCount(); ++k) {
      CEdge* e = body->GetEdge(cl->GetCoedgeEx(k)->GetEdgeIndex());
      ASSERT_NE(e, nullptr);
      int side = e->IsSideEmpty(0) ? 0 : 1;
      ASSERT_TRUE(e->IsSideEmpty(side));
      e->SetSide(side, f, 0, k);
    }
    EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * s * s * 2 * s}));
  }
}

}  // namespace
}  // namespace ormo
