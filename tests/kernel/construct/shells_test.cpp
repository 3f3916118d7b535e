/*
 * Checks the ways to build an open shell: extruding a chain of curves, extruding one curve between
 * given end heights, and trimming a surface with a polygon in (u, v). The extrusion tests hold to
 * one rule, that faces look to the right of the chain seen from above, whichever way it is swept.
 * ExtrudeSingleShellStraight works through an extrusion helper, so SetHelper has to be called on
 * the builder first. The last test builds a face by hand, where the loop refers to its edges by
 * index before they exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

TEST(ExtrudeShellBody, FacesOnCoedgesFacingRight) {
  Vec2 p[3] = {{0, 0}, {1000, 0}, {1000, 1000}};
  Owned<CCoedgeList> chain(new CCoedgeList(p, 3));
  CCoord3<double> frame;
  GBodyBuilder builder(true, true);
  // A negative length sweeps the chain the other way, but the faces must still look to the right
  // of it. A builder that took the normal from the sweep alone would turn them over.
  for (double length : {2000.0, -2000.0}) {
    Owned<CBrepBody> shell(builder.ExtrudeShellBody(frame, chain.get(), {0, 0, 1}, length));
    EXPECT_TRUE(test::IsShellCheckedByOcct(shell.get())) << length;
    ASSERT_TRUE(shell);
    ASSERT_EQ(shell->FaceCount(), 2);
    // Two edges along the chain, two opposite them and three uprights, one at each point of the
    // chain.
    EXPECT_EQ(shell->EdgeCount(), 2 + 2 + 3);
    // Face 0 on (0,0)->(1000,0): right of it is -y; face 1 on (1000,0)->(1000,1000): +x.
    Vec3 p0, p1;
    Vec3 n0 = test::FaceNormal(*shell, 0, &p0), n1 = test::FaceNormal(*shell, 1, &p1);
    EXPECT_NEAR(n0.y, -1, 1e-12) << length;
    EXPECT_NEAR(n1.x, 1, 1e-12) << length;
    EXPECT_NEAR(p0.x, 500, 1e-9);
    EXPECT_NEAR(p1.y, 500, 1e-9);
    // The normal is taken in the middle of the face, so the sign of z shows which way the sweep
    // went: 1000 or -1000.
    EXPECT_NEAR(p0.z, length / 2, 1e-9);
    EXPECT_NEAR_REL(shell->SurfaceArea(), 2 * 1000.0 * 2000, 1e-9);
  }
  // The same right-hand rule with the direction turned down.
  Owned<CBrepBody> down(builder.ExtrudeShellBody(frame, chain.get(), {0, 0, -1}, 2000));
  ASSERT_TRUE(down);
  EXPECT_NEAR(test::FaceNormal(*down, 0).y, -1, 1e-12);
}

TEST(ExtrudeShellBody, ClosedRingAndArcs) {
  const double r = 1000;
  Owned<CCoedgeList> ring(new CCoedgeList);
  // Two half circles make the ring, the second going on at the arc length where the first one
  // stops. In this file a newly made curve is added with false, and one still held by an Owned
  // with true.
  ring->AddCurve(new CArc2d({0, 0}, r, CInterval<double>(0, kPi * r), 1), false);
  ring->AddCurve(new CArc2d({0, 0}, r, CInterval<double>(kPi * r, 2 * kPi * r), 1), false);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> shell(builder.ExtrudeShellBody(CCoord3<double>(), ring.get(), {0, 0, 1}, 500));
  EXPECT_TRUE(test::IsShellCheckedByOcct(shell.get()));
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->FaceCount(), 2);
  // Two arcs below, two above and two uprights. An open chain of two curves would have a third
  // upright and so seven edges, as in the test before.
  EXPECT_EQ(shell->EdgeCount(), 6);  // closed: no extra lateral edge
  Vec3 p;
  Vec3 n = test::FaceNormal(*shell, 0, &p);
  EXPECT_GT(n * Vec3(p.x, p.y, 0), 0);  // counter-clockwise ring faces out
  EXPECT_NEAR_REL(shell->SurfaceArea(), 2 * kPi * r * 500, 1e-6);
}

TEST(ExtrudeShellBody, BadInput) {
  // The last two points coincide, so the second coedge has no length and could not carry a face.
  Vec2 p[3] = {{0, 0}, {1000, 0}, {1000, 0}};
  Owned<CCoedgeList> withPoint(new CCoedgeList(p, 3));
  Owned<CCoedgeList> empty(new CCoedgeList);
  GBodyBuilder builder(true, true);
  CCoord3<double> frame;
  EXPECT_EQ(builder.ExtrudeShellBody(frame, nullptr, {0, 0, 1}, 1), nullptr);
  EXPECT_EQ(builder.ExtrudeShellBody(frame, empty.get(), {0, 0, 1}, 1), nullptr);
  EXPECT_EQ(builder.ExtrudeShellBody(frame, withPoint.get(), {0, 0, 1}, 1), nullptr);
  Vec2 q[2] = {{0, 0}, {1000, 0}};
  Owned<CCoedgeList> line(new CCoedgeList(q, 2));
  // This direction lies in the plane of the chain, along the line itself, so the sweep covers no
  // area.
  EXPECT_EQ(builder.ExtrudeShellBody(frame, line.get(), {1, 0, 0}, 1), nullptr);
  EXPECT_EQ(builder.ExtrudeShellBody(frame, line.get(), {0, 0, 1}, 0), nullptr);
}

TEST(ExtrudeSingleShellStraight, TrimmedByFourHeights) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {4000, 0}));
  Owned<CCoedgeList> list(new CCoedgeList);
  list->AddCurve(line.get(), true);
  GExtrudeHelper helper(CCoord3<double>(), list.get(), {0, 0, 1}, 3000);
  GBodyBuilder builder(true, true);
  builder.SetHelper(&helper);
  // The order goes round the face: bottom at the start, bottom at the end, top at the end, top at
  // the start.
  double heights[4] = {0, 1000, 3000, 2000};
  Owned<CBrepBody> shell(builder.ExtrudeSingleShellStraight(line.get(), heights));
  EXPECT_TRUE(test::IsShellCheckedByOcct(shell.get()));
  ASSERT_TRUE(shell);
  ASSERT_EQ(shell->FaceCount(), 1);
  EXPECT_EQ(shell->GetFace(0)->Surface()->Type(), kSurfacePlane);
  ASSERT_EQ(shell->EdgeCount(), 4);
  const Vec3 corners[4] = {{0, 0, 0}, {4000, 0, 1000}, {4000, 0, 3000}, {0, 0, 2000}};
  for (int k = 0; k < 4; ++k)
    EXPECT_LT((shell->GetEdge(k)->Curve()->StartPoint() - corners[k]).Length(), 1e-9) << k;
  EXPECT_NEAR(test::FaceNormal(*shell, 0).y, -1, 1e-12);  // right of +x, seen from above
  // The face is 2000 - 0 high at the start and 3000 - 1000 = 2000 at the end, which makes a
  // parallelogram of 4000 * 2000 = 8e6.
  EXPECT_NEAR_REL(shell->SurfaceArea(), 4000.0 * (2000 + 2000) / 2, 1e-9);
  // No helper, or not an extrusion helper: null.
  GBodyBuilder bare(true, true);
  EXPECT_EQ(bare.ExtrudeSingleShellStraight(line.get(), heights), nullptr);
}

TEST(ExtrudeSingleShellStraight, ArcEndComesToAPoint) {
  const double r = 2000;
  Owned<CArc2d> arc(new CArc2d({0, 0}, r, CInterval<double>(0, 0.5 * kPi * r), 1));
  Owned<CCoedgeList> list(new CCoedgeList);
  list->AddCurve(arc.get(), true);
  GExtrudeHelper helper(CCoord3<double>(), list.get(), {0, 0, 1}, 1000);
  GBodyBuilder builder(true, true);
  builder.SetHelper(&helper);
  double heights[4] = {0, 0, 1000, 0};  // no height at the start: a triangle in (u, v)
  Owned<CBrepBody> shell(builder.ExtrudeSingleShellStraight(arc.get(), heights));
  EXPECT_TRUE(test::IsShellCheckedByOcct(shell.get()));
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->GetFace(0)->Surface()->Type(), kSurfaceCylinder);
  // Bottom and top meet at the start, so the edge that would join them there drops out and three
  // remain.
  EXPECT_EQ(shell->EdgeCount(), 3);
  // Unrolled, the face is a triangle with the arc length 0.5 * kPi * 2000 as its base and a height
  // of 1000.
  EXPECT_NEAR_REL(shell->SurfaceArea(), 0.5 * kPi * r * 1000 / 2, 1e-6);
}

TEST(CreateShell, BothSensesCallerKeepsItsObjects) {
  for (bool sense : {true, false}) {
    // The plane is as good as unbounded, so the size of the face comes from the polygon alone.
    CPlane* plane = new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, CInterval<double>(-1e100, 1e100),
                               CInterval<double>(-1e100, 1e100));
    Vec2 p[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    CPolygon* square = new CPolygon(p, 4);
    GBodyBuilder builder(true, true);
    CBrepBody* out = nullptr;
    ASSERT_TRUE(builder.CreateShell(out, plane, square, sense, false));
    // The body keeps copies: releasing the caller's objects must not harm it.
    plane->Free();
    square->Free();
    Owned<CBrepBody> shell(out);
    EXPECT_TRUE(test::IsShellCheckedByOcct(shell.get()));
    EXPECT_EQ(shell->FaceCount(), 1);
    EXPECT_EQ(shell->EdgeCount(), 4);
    // The polygon is counter-clockwise both times; the sense alone turns the face over.
    EXPECT_NEAR(test::FaceNormal(*shell, 0).z, sense ? 1 : -1, 1e-12);
  }
  GBodyBuilder builder(true, true);
  // The pointer starts out as something other than null and is never followed, so the last check
  // proves that a failed call resets it.
  CBrepBody* out = reinterpret_cast<CBrepBody*>(&builder);
  EXPECT_FALSE(builder.CreateShell(out, nullptr, nullptr, true, false));
  EXPECT_EQ(out, nullptr);
}

TEST(CreateShellImpl, ClockwisePolygonAndSeam) {
  GBodyBuilder builder(true, true);
  // A clockwise square is taken counter-clockwise; the caller's polygon is not changed.
  Owned<CPlane> plane(new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, CInterval<double>(0, 1),
                                 CInterval<double>(0, 1)));
  Vec2 p[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  Owned<CPolygon> cw(new CPolygon(p, 4));
  Owned<CBrepBody> body(new CBrepBody);
  ASSERT_TRUE(builder.CreateShellImpl(body.get(), plane.get(), cw.get(), true, false));
  EXPECT_TRUE(test::IsShellCheckedByOcct(body.get()));
  // The area is still negative, so the turning round was done without touching the caller's
  // polygon.
  EXPECT_LT(cw->Area(), 0);
  // A full turn of a cylinder: the two vertical sides are one seam edge.
  CArc2d circle({0, 0}, 500, CInterval<double>(0, 2 * kPi * 500), 1);
  Owned<CCylinder> cylinder(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
                                          CInterval<double>(0, 1000), &circle));
  const double U = 2 * kPi * 500;
  // The sides u = 0 and u = U are different lines in the polygon but the same upright line on the
  // cylinder.
  Vec2 q[4] = {{0, 0}, {U, 0}, {U, 1000}, {0, 1000}};
  Owned<CPolygon> band(new CPolygon(q, 4));
  Owned<CBrepBody> tube(new CBrepBody);
  ASSERT_TRUE(builder.CreateShellImpl(tube.get(), cylinder.get(), band.get(), true, false));
  EXPECT_TRUE(test::IsShellCheckedByOcct(tube.get()));
  // Two circles and the seam, which the face's loop uses twice, once in each direction.
  EXPECT_EQ(tube->EdgeCount(), 3);
  EXPECT_NEAR_REL(tube->SurfaceArea(), U * 1000, 1e-6);
}

TEST(AddRectangleOutloop, EdgesAddedLater) {
  // One face of a unit cube: loop first, then its four edges.
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(new CBrepBody);
  int f = body->AddFace(new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, CInterval<double>(0, 1000),
                                   CInterval<double>(0, 1000)),
                        true, false);
  Vec2 uv[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  // The coedges run round the square, but edges 2 and 3 below are drawn towards +x and +y, against
  // the loop, so their senses are false.
  bool senses[4] = {true, true, false, false};
  // These edges do not exist yet. The AddEdge calls below must come in this order so that each
  // edge gets the index its coedge already names.
  int edges[4] = {0, 1, 2, 3};
  ASSERT_TRUE(builder.AddRectangleOutloop(body.get(), f, uv, senses, edges, 4));
  const CLoopEx* loop = body->GetFace(f)->GetLoopEx(0);
  ASSERT_EQ(loop->CoedgeCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(loop->GetCoedgeEx(i)->GetEdgeIndex(), edges[i]);
    EXPECT_EQ(loop->GetCoedgeEx(i)->GetEdgeSameDir(), senses[i]);
    EXPECT_EQ(loop->GetCurve(i)->Type(), kCurve2dLine);
  }
  // The numbers f, 0, 0 name the face, its loop and the coedge. The three -1 stand where a second
  // face would be named, which a lone face does not have.
  body->AddEdge(new CLine3d({0, 0, 0}, {1000, 0, 0}), f, 0, 0, -1, -1, -1, false);
  body->AddEdge(new CLine3d({1000, 0, 0}, {1000, 1000, 0}), f, 0, 1, -1, -1, -1, false);
  body->AddEdge(new CLine3d({0, 1000, 0}, {1000, 1000, 0}), f, 0, 2, -1, -1, -1, false);
  body->AddEdge(new CLine3d({0, 0, 0}, {0, 1000, 0}), f, 0, 3, -1, -1, -1, false);
  // A single face encloses nothing, so the body is declared a shell before it is checked.
  body->SetIsShell(true);
  EXPECT_TRUE(body->IsValid(0x101F));
  // The body has one face, so index 5 does not exist. The calls after it try a null body and a
  // corner count of zero.
  EXPECT_FALSE(builder.AddRectangleOutloop(body.get(), 5, uv, senses, edges, 4));
  EXPECT_FALSE(builder.AddRectangleOutloop(nullptr, 0, uv, senses, edges, 4));
  EXPECT_FALSE(builder.AddRectangleOutloop(body.get(), 0, uv, senses, edges, 0));
}

}  // namespace
}  // namespace ormo
