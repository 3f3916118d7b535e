// Completing the loop of a cone face from its two parameter-rectangle curves and the curves
// where its neighbours cut it: inserting, appending and deleting coedges, closing the joints with
// Repair, putting the loop back when a completion fails, replacing the face's loop, and
// zero-length coedges.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"
#include "support/slope_surfaces.h"

namespace ormo {
namespace {

using test::Owned;
using test::SlopeArc;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A cone face as a slope builder first makes it: the v-min and the v-max boundary of the
// surface's parameter rectangle, in that order, in its only loop.
struct ConeFace {
  Owned<CFace> face;
  CLoopEx* loop = nullptr;
  double u0 = 0, u1 = 0, top = 0;

  ConeFace(double s, double h) {
    SlopeArc arc = test::RoundedSquareCorner(s);
    top = 2 * s;
    face.reset(new CFace(test::SlopeCone(arc, h * s, top, false), false));
    Owned<CPolygon> box(face->Surface()->GetParamBox());
    auto* l = new CLoopEx();
    l->AddCurve(box->GetLoop(0)->GetCurve(0)->Clone(), 0, true, false);
    l->AddCurve(box->GetLoop(0)->GetCurve(2)->Clone(), 0, true, false);
    face->AddLoop(l, true);
    loop = face->GetLoopEx(0);
    u0 = face->Surface()->StartU();
    u1 = face->Surface()->EndU();
  }
};

// The parameter curve where the tilted plane through the arc's end cuts the cone (a fitted
// curve), extended over the rectangle's bottom and top by a little: a near-side curve.
Owned<CCurve2d> TiltedCut(const ConeFace& f, double s) {
  V3 n(1, 0.4, -0.03);
  CPlane plane;
  plane.Create(V3(10, 2, 0) * s, n / n.Length());
  CSurfSurfIntersector isect;
  CSurfSurfInt* list = nullptr;
  isect.Intersect(f.face->Surface(), &plane, &list);
  Owned<CCurve2d> out(list && list->kind == 0 ? list->pcurve1->Clone() : nullptr);
  CSurfSurfIntersector::ClearSurfSurfInt(list);
  return out;
}

// Side curves that cross the bottom and top lines, or stop short of them: Repair trims or
// extends them to the joints, and the completed loop is strictly valid with the area of the
// region between the two sides.
TEST(ConeLoopEdit, SidesInsertedAndAppendedCloseByRepair) {
  for (double s : {1.0, 1000.0}) {
    for (double h : {-4.0, 4.0}) {
      ConeFace f(s, h);
      double a = f.u0 + 0.2 * (f.u1 - f.u0), b = f.u0 + 0.7 * (f.u1 - f.u0);
      // Near side: a ruling at u = b rising from below the bottom to just short of the top.
      // Far side: a ruling at u = a coming down from above the top to short of the bottom.
      CLine2d near(V2(b, -0.01 * s), V2(b, f.top - 0.0005 * s));
      CLine2d far(V2(a, f.top + 0.01 * s), V2(a, 0.0005 * s));
      // The near side goes before the top coedge (index 1), the far side after it.
      ASSERT_EQ(f.loop->InsertCurve(1, &near, true), 1);
      ASSERT_EQ(f.loop->AddCurve(&far, -1, false, true), 3);
      EXPECT_FALSE(f.loop->IsClosed());
      ASSERT_TRUE(f.loop->Repair(g_DistEpsilon));
      std::ostringstream why;
      EXPECT_TRUE(f.loop->IsStrictlyValid(&why)) << why.str();
      EXPECT_EQ(f.loop->CoedgeCount(), 4);
      EXPECT_NEAR(f.loop->Area(), (b - a) * f.top, 1e-9 * s * s);
      EXPECT_NEAR(f.loop->GetCurve(0)->StartPoint().x, a, 1e-9 * s);
      EXPECT_NEAR(f.loop->GetCurve(0)->EndPoint().x, b, 1e-9 * s);
      EXPECT_EQ(f.loop->GetCoedgeEx(3)->GetEdgeIndex(), -1);
      EXPECT_FALSE(f.loop->GetCoedgeEx(3)->GetEdgeSameDir());
    }
  }
}

// A fitted near side from a real cut: inserted before the top coedge, the loop closed with a
// far ruling, Repair meets the fitted curve with both rectangle lines.
TEST(ConeLoopEdit, AFittedCutClosesAgainstTheRectangle) {
  for (double s : {1.0, 1000.0}) {
    ConeFace f(s, -4);
    Owned<CCurve2d> cut = TiltedCut(f, s);
    ASSERT_TRUE(cut);
    // Run it upwards, and make it reach past the rectangle so that Repair trims it.
    if (cut->StartPoint().y > cut->EndPoint().y) cut->Reverse();
    double lowU = cut->StartPoint().x;
    double a = lowU - 0.3 * (f.u1 - f.u0);
    ASSERT_GT(a, f.u0);
    ASSERT_EQ(f.loop->InsertCurve(1, cut.get(), true), 1);
    CLine2d far(V2(a, f.top), V2(a, 0));
    f.loop->AddCurve(&far, -1, true, true);
    cut.reset();  // the loop holds its own copy
    ASSERT_TRUE(f.loop->Repair(g_DistEpsilon));
    std::ostringstream why;
    EXPECT_TRUE(f.loop->IsStrictlyValid(&why)) << why.str();
    EXPECT_EQ(f.loop->ClockSign(), 1);
  }
}

// A failed completion puts the two rectangle curves back: the loop is cleared and the kept
// copies are added again (taken over); the copies handed in with copy = true stay the caller's.
TEST(ConeLoopEdit, AFailedCompletionRestoresTheTwoCurves) {
  ConeFace f(1, -4);
  Owned<CCurve2d> b(f.loop->GetCurve(0)->Clone()), t(f.loop->GetCurve(1)->Clone());
  V2 b0 = b->StartPoint(), t0 = t->StartPoint();
  // Two sides inserted before the top coedge that cannot meet each other (arcs of one centre
  // and different radii): Repair closes every joint with a line by moving the line's end, but
  // not the joint between the two arcs, and fails.
  V2 c(f.u0 + 3, 1);
  CArc2d bad1(c, 0.5, -0.5 * kPi, 0.5 * kPi, 1);
  CArc2d bad2(c, 0.8, 0.5 * kPi, kPi, 1);
  f.loop->InsertCurve(f.loop->CoedgeCount() - 1, &bad1, true);
  f.loop->InsertCurve(f.loop->CoedgeCount() - 1, &bad2, true);
  EXPECT_FALSE(f.loop->Repair(g_DistEpsilon));
  f.loop->Clear(true, true);
  EXPECT_EQ(f.loop->CoedgeCount(), 0);
  EXPECT_EQ(f.loop->AddCurve(b.get(), -1, true, false), 0);
  EXPECT_EQ(f.loop->AddCurve(t.get(), -1, true, false), 1);
  CCurve2d* kb = b.release();
  CCurve2d* kt = t.release();
  kb->Free();  // the loop holds them: Free leaves them alive
  kt->Free();
  ASSERT_EQ(f.loop->CoedgeCount(), 2);
  EXPECT_EQ(f.loop->GetCurve(0)->StartPoint().x, b0.x);
  EXPECT_EQ(f.loop->GetCurve(1)->StartPoint().y, t0.y);
  EXPECT_NEAR(bad1.StartPoint().y, 0.5, 1e-12);  // the caller's curves were copied
}

// Deleting the top coedge and appending both sides (one list reversed) closes the loop through
// the apex region; the deleted coedge's curve stays usable.
TEST(ConeLoopEdit, DeletingTheTopCoedgeAndAppendingBothSides) {
  for (double s : {1.0, 1000.0}) {
    ConeFace f(s, -4);
    CCurve2d* topCurve = f.loop->GetCurve(1);
    V2 topStart = topCurve->StartPoint();
    ASSERT_TRUE(f.loop->DeleteCoedge(1));
    EXPECT_EQ(topCurve->StartPoint().x, topStart.x);
    double a = f.u0 + 0.2 * (f.u1 - f.u0), b = f.u0 + 0.7 * (f.u1 - f.u0);
    V2 peak(0.5 * (a + b), 0.9 * f.top);
    // Near side from the bottom's end up to the peak, far side from the peak down to the start.
    f.loop->AddCurve(new CLine2d(V2(b, 0), peak), -1, false, false);
    f.loop->AddCurve(new CLine2d(peak, V2(a, 0)), -1, false, false);
    ASSERT_TRUE(f.loop->Repair(g_DistEpsilon));
    std::ostringstream why;
    EXPECT_TRUE(f.loop->IsStrictlyValid(&why)) << why.str();
    EXPECT_NEAR(f.loop->Area(), 0.5 * (b - a) * 0.9 * f.top, 1e-9 * s * s);
  }
}

// A new loop replaces the face's loop: the old one is deleted and the new one, strictly valid,
// taken over; a loop that is not strictly valid is refused before the face is touched.
TEST(ConeLoopEdit, ReplacingTheFacesLoop) {
  ConeFace f(1, -4);
  double a = f.u0 + 1, b = f.u0 + 5, m = f.u0 + 3;
  const V2 pts[] = {V2(a, 0), V2(b, 0), V2(b, 1), V2(m, 2), V2(a, 1.2), V2(a, 0.6)};
  auto* loop = new CLoopEx();
  for (int i = 0; i < 6; ++i)
    loop->AddCurve(new CLine2d(pts[i], pts[(i + 1) % 6]), -1, true, false);
  ASSERT_TRUE(loop->IsStrictlyValid());
  ASSERT_TRUE(f.face->DeleteLoop(0));
  EXPECT_EQ(f.face->LoopCount(), 0);
  EXPECT_EQ(f.face->AddLoop(loop, true), 0);
  ASSERT_EQ(f.face->LoopCount(), 1);
  EXPECT_EQ(f.face->GetLoopEx(0)->CoedgeCount(), 6);
  Owned<CFace> copy(f.face->Clone());
  EXPECT_EQ(copy->GetLoopEx(0)->CoedgeCount(), 6);
  EXPECT_NE(copy->GetLoopEx(0)->GetCurve(0), f.face->GetLoopEx(0)->GetCurve(0));
  EXPECT_EQ(copy->Surface()->Type(), kSurfaceCone);

  Owned<CLoopEx> crossing(new CLoopEx());
  const V2 bow[] = {V2(a, 0), V2(b, 1), V2(b, 0), V2(a, 1)};
  for (int i = 0; i < 4; ++i)
    crossing->AddCurve(new CLine2d(bow[i], bow[(i + 1) % 4]), -1, true, false);
  EXPECT_FALSE(crossing->IsStrictlyValid());
}

// A zero-length coedge (the second use of a zero-length edge, at a cone's apex or where two
// neighbours meet the bottom in one point) does not spoil the loop.
TEST(ConeLoopEdit, ZeroLengthCoedgesKeepTheLoopValid) {
  for (double s : {1.0, 1000.0}) {
    const V2 pts[] = {V2(0, 0) * s, V2(4, 0) * s, V2(4, 2) * s, V2(0, 2) * s};
    CLoopEx loop;
    for (int i = 0; i < 4; ++i)
      loop.AddCurve(new CLine2d(pts[i], pts[(i + 1) % 4]), -1, true, false);
    // After coedge 1, a zero-length line at its end, then one more at the same place.
    loop.InsertCurve(2, new CLine2d(pts[2], pts[2]), false);
    loop.InsertCurve(3, new CLine2d(pts[2], pts[2]), false);
    EXPECT_EQ(loop.CoedgeCount(), 6);
    std::ostringstream why;
    EXPECT_TRUE(loop.IsClosed());
    EXPECT_TRUE(loop.IsStrictlyValid(&why)) << why.str();
    EXPECT_NEAR(loop.Area(), 8 * s * s, 1e-9 * s * s);
    EXPECT_TRUE(loop.Repair(g_DistEpsilon));
    EXPECT_EQ(loop.CoedgeCount(), 6);
  }
}

}  // namespace
}  // namespace ormo
