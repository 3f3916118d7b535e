/*
 * Checks CreateRuledSurface, which spans a surface between two curves, or between a point and a
 * line, and writes its boundary in (u, v) into the caller's polygon. The tests settle which
 * surface type is chosen: a plane, cylinder or cone where the curves allow one, and a ruled
 * surface for skew lines. ExpectBoundary takes the polygon back into space through the surface, so
 * an error in either of the two shows. Corners run along the first curve and then back along the
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_builder.h"
#include "ormo/kernel/surface.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec3 = CVec3<double>;

// The boundary loop has four coedges whose images start at w0, w1, w2, w3 and run
// counter-clockwise in (u, v).
void ExpectBoundary(const CSurface& s, const CPolygon& w, const Vec3 (&corners)[4]) {
  // A failing ASSERT leaves this helper but not the test that called it, which then goes on with
  // its next statement.
  ASSERT_EQ(w.LoopCount(), 1);
  const CLoop* loop = w.GetLoop(0);
  ASSERT_EQ(loop->CoedgeCount(), 4);
  for (int k = 0; k < 4; ++k) {
    const CCurve2d* c = loop->GetCurve(k);
    // Points are compared in space, since (u, v) is laid out differently on each type of surface.
    EXPECT_LT((s.GetPoint(c->StartPoint()) - corners[k]).Length(), 1e-6) << "start " << k;
    // Each end must meet the next start. For k = 3 the index (3 + 1) % 4 = 0 closes the loop.
    EXPECT_LT((s.GetPoint(c->EndPoint()) - corners[(k + 1) % 4]).Length(), 1e-6) << "end " << k;
  }
  EXPECT_GT(loop->Area(), 0);
}

TEST(CreateRuledSurface, ParallelLinesGiveAPlane) {
  Vec3 w[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 500, 800}, {0, 500, 800}};
  // Both lines run the same way, so start is joined to start and end to end. The loop comes back
  // along the second line, which is why w[2] precedes w[3] in the corners.
  CLine3d l1(w[0], w[1]), l2(w[3], w[2]);
  Owned<CPolygon> boundary(new CPolygon);
  Owned<CSurface> s(CreateRuledSurface(&l1, &l2, boundary.get(), false));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type(), kSurfacePlane);
  ExpectBoundary(*s, *boundary, w);
  // A filled polygon is emptied first.
  Owned<CSurface> again(CreateRuledSurface(&l1, &l2, boundary.get(), false));
  EXPECT_EQ(boundary->LoopCount(), 1);
}

TEST(CreateRuledSurface, SkewLinesGiveARuledSurface) {
  // Three corners lie in z = 0 and the third one 300 above it, so the lines are not parallel and
  // no plane holds both.
  Vec3 w[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 300}, {0, 1000, 0}};
  CLine3d l1(w[0], w[1]), l2(w[3], w[2]);
  Owned<CPolygon> boundary(new CPolygon);
  Owned<CSurface> s(CreateRuledSurface(&l1, &l2, boundary.get(), false));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Type(), kSurfaceRuled);
  ExpectBoundary(*s, *boundary, w);
  // The interval form covers the rulings from v = 0.25 to 0.75.
  Owned<CSurface> part(
      CreateRuledSurface(&l1, &l2, CInterval<double>(0.25, 0.75), true, boundary.get(), false));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->Type(), kSurfaceRuled);
  // At v = 0.25 the ruling from (0, 0, 0) to (0, 1000, 0) has reached (0, 250, 0), which is where
  // the first boundary curve must start.
  EXPECT_LT(
      (part->GetPoint(boundary->GetLoop(0)->GetCurve(0)->StartPoint()) - Vec3{0, 250, 0}).Length(),
      1e-9);
}

TEST(CreateRuledSurface, PointAndLineGiveAPlaneWithADegenerateSide) {
  Vec3 p{500, 800, 0};
  CLine3d line({0, 0, 0}, {1000, 0, 0});
  Owned<CPolygon> w(new CPolygon);
  Owned<CSurface> first(CreateRuledSurface(p, &line, w.get()));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Type(), kSurfacePlane);
  // The point counts as a side of no length and so appears twice among the corners. That side is
  // coedge 0 when the point comes first and coedge 2 when it comes last.
  Vec3 wf[4] = {p, p, {1000, 0, 0}, {0, 0, 0}};
  ExpectBoundary(*first, *w, wf);
  EXPECT_NEAR(w->GetLoop(0)->GetCurve(0)->Length(), 0, 1e-12);
  Owned<CSurface> last(CreateRuledSurface(&line, p, w.get()));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Type(), kSurfacePlane);
  Vec3 wl[4] = {{0, 0, 0}, {1000, 0, 0}, p, p};
  ExpectBoundary(*last, *w, wl);
  EXPECT_NEAR(w->GetLoop(0)->GetCurve(2)->Length(), 0, 1e-12);
}

TEST(CreateRuledSurface, CoaxialArcs) {
  const double r = 1000;
  CArc2d quarter({0, 0}, r, CInterval<double>(0, 0.5 * M_PI * r), 1);
  // Intervals are arc lengths: kPi * r on a radius of 2 * r is a quarter turn, the same angle as
  // the smaller arc covers.
  CArc2d wider({0, 0}, 2 * r, CInterval<double>(0, M_PI * r), 1);
  CArc3d bottom({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &quarter);
  CArc3d top({0, 0, 2000}, {1, 0, 0}, {0, 1, 0}, &quarter);
  CArc3d cone({0, 0, 2000}, {1, 0, 0}, {0, 1, 0}, &wider);
  CArc3d flat({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &wider);
  Owned<CPolygon> w(new CPolygon);
  // Arcs about one axis give a cylinder for equal radii at different heights, a cone for different
  // radii at different heights, and a plane for different radii at the same height. Two of the
  // pairs are also given in reverse order, which must not change the type.
  struct Case {
    const CArc3d *a, *b;
    int type;
  } cases[] = {{&bottom, &top, kSurfaceCylinder},
               {&top, &bottom, kSurfaceCylinder},
               {&bottom, &cone, kSurfaceCone},
               {&cone, &bottom, kSurfaceCone},
               {&bottom, &flat, kSurfacePlane}};
  for (const Case& c : cases) {
    Owned<CSurface> s(CreateRuledSurface(c.a, c.b, w.get(), false));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Type(), c.type);
    Vec3 corners[4] = {c.a->StartPoint(), c.a->EndPoint(), c.b->EndPoint(), c.b->StartPoint()};
    ExpectBoundary(*s, *w, corners);
  }
}

TEST(CreateRuledSurface, BadInput) {
  CLine3d line({0, 0, 0}, {1000, 0, 0});
  Owned<CPolygon> w(new CPolygon);
  EXPECT_EQ(CreateRuledSurface(nullptr, &line, w.get(), false), nullptr);
  EXPECT_EQ(CreateRuledSurface(&line, &line, nullptr, false), nullptr);
  EXPECT_EQ(CreateRuledSurface(Vec3{NAN, 0, 0}, &line, w.get()), nullptr);
  // Each of these curves has shrunk to a point, and both to the same one, so there is nothing to
  // span.
  CLine3d point({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(CreateRuledSurface(&point, &point, w.get(), false), nullptr);
  // The polygon was empty at the start, and no failed call may leave part of a loop in it.
  EXPECT_EQ(w->LoopCount(), 0);
}

}  // namespace
}  // namespace ormo
