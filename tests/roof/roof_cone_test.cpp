// Arc edges as cone faces: the erased chord faces, the traced hole, the arc's cone and face, the
// seam point, and the cone face joined to a shell.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "roof_slab_volume.h"
#include "support/body_checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Access = CRoofBuilderTestAccess;
using roof_test::MakeBuilder;
using roof_test::RectangleWithArcs;
using roof_test::RoofInput;
using test::Owned;

const double kTan30 = std::tan(kPi / 6);

struct ChordShell {
  Owned<CPolygon> footprint;
  std::unique_ptr<CRoofBuilder> builder;
  Owned<CBrepBody> shell;
};

ChordShell MakeChordShell(bool convex, bool concave) {
  ChordShell s;
  s.footprint.reset(RectangleWithArcs(convex, concave));
  s.builder = MakeBuilder(s.footprint.get(), RoofInput());
  EXPECT_TRUE(Access::prepare(*s.builder));
  EXPECT_TRUE(Access::run(*s.builder));
  s.shell.reset(Access::chordShell(*s.builder));
  EXPECT_NE(s.shell.get(), nullptr);
  return s;
}

int FacesOfEdge(const CBrepBody* body, int edgeIndex) {
  int n = 0;
  for (int i = 0; i < body->FaceCount(); ++i)
    if (ReadRoofFaceName(body->GetFace(i)).edgeIndex == edgeIndex) ++n;
  return n;
}

TEST(RoofCone, TurnTest) {
  Owned<CCurve2d> convex(
      new CArc2d(CVec2<double>(8, 3), CVec2<double>(10, 0), CVec2<double>(10, 6), 1));
  Owned<CCurve2d> concave(
      new CArc2d(CVec2<double>(-4, 3), CVec2<double>(0, 6), CVec2<double>(0, 0), -1));
  EXPECT_TRUE(ArcTurnsConvex(convex.get()));
  EXPECT_FALSE(ArcTurnsConvex(concave.get()));
}

// An arc on a vertical edge is not replaced: the shell keeps every face.
TEST(RoofCone, VerticalArcLeavesTheShellUnchanged) {
  ChordShell s = MakeChordShell(true, false);
  ASSERT_NE(s.shell.get(), nullptr);
  int faces = s.shell->FaceCount(), edges = s.shell->EdgeCount();
  Access::edge(*s.builder, 1)->vertical = true;
  CBrepBody* shell = s.shell.get();
  EXPECT_TRUE(Access::handleArcs(*s.builder, shell));
  EXPECT_EQ(s.shell->FaceCount(), faces);
  EXPECT_EQ(s.shell->EdgeCount(), edges);
  Access::edge(*s.builder, 1)->vertical = false;
}

// The hole of the convex arc's chord faces: runs from the face of edge 2 round to the face of
// edge 0, each run's coedges free (their edges have one side left) and on one face.
TEST(RoofCone, HoleRunsStartAfterTheArc) {
  struct Case {
    const char* name;
    bool convex, concave;
    int arc, first, last;
  };
  for (const Case& c :
       {Case{"convex", true, false, 1, 2, 0}, Case{"concave, last edge", false, true, 3, 0, 2}}) {
    SCOPED_TRACE(c.name);
    ChordShell s = MakeChordShell(c.convex, c.concave);
    ASSERT_NE(s.shell.get(), nullptr);
    ASSERT_GT(FacesOfEdge(s.shell.get(), c.arc), 1);  // one face per chord
    std::vector<Access::coneEdge> runs;
    tLine* arc = Access::edge(*s.builder, c.arc);
    ASSERT_TRUE(Access::coneRuns(*s.builder, s.shell.get(), arc, runs));
    EXPECT_EQ(FacesOfEdge(s.shell.get(), c.arc), 0);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(ReadRoofFaceName(runs.front().face).edgeIndex, c.first);
    EXPECT_EQ(ReadRoofFaceName(runs.back().face).edgeIndex, c.last);
    for (size_t k = 0; k < runs.size(); ++k) {
      const Access::coneEdge& run = runs[k];
      if (k > 0) {
        EXPECT_NE(run.face, runs[k - 1].face);
      }
      EXPECT_EQ(run.state, Access::kConeEdgeUnvisited);
      EXPECT_EQ(run.intCurve, nullptr);
      EXPECT_EQ(run.prevCoedge, nullptr);
      ASSERT_FALSE(run.coedges.empty());
      for (CCoedgeEx* coedge : run.coedges) {
        ASSERT_NE(coedge, nullptr);
        EXPECT_EQ(coedge->Face(), run.face);
        CEdge* edge = coedge->Edge();
        ASSERT_NE(edge, nullptr);
        EXPECT_TRUE(edge->IsSideEmpty(0) || edge->IsSideEmpty(1));
      }
    }
  }
}

// The stitching's steps on the convex arc's runs: the kept coedge reaches the footprint, a
// forgotten coedge (or its twin) leaves no record pointing at it, and the neighbour surfaces
// grow by the square root of their faces' areas.
TEST(RoofCone, StitchingSteps) {
  ChordShell s = MakeChordShell(true, false);
  ASSERT_NE(s.shell.get(), nullptr);
  std::vector<Access::coneEdge> runs;
  ASSERT_TRUE(Access::coneRuns(*s.builder, s.shell.get(), Access::edge(*s.builder, 1), runs));
  for (const Access::coneEdge& run : {runs.front(), runs.back()}) {
    CCoedgeEx* kept = Access::pickRunCoedge(run);
    ASSERT_NE(kept, nullptr);
    const CCurve3d* curve = kept->Edge()->Curve();
    EXPECT_NEAR(std::min(std::fabs(curve->StartPoint().z), std::fabs(curve->EndPoint().z)), 0,
                1e-9);
  }
  Access::coneEdge empty;
  EXPECT_EQ(Access::pickRunCoedge(empty), nullptr);

  CCoedgeEx* a = runs.front().coedges.front();
  CCoedgeEx* b = nullptr;  // a coedge of the same face with a face across
  CLoop* loop = runs.front().face->GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount() && !b; ++k) {
    CCoedgeEx* c = static_cast<CCoedgeEx*>(loop->GetCoedge(k));
    if (c->GetTwinCoedge()) b = c;
  }
  ASSERT_NE(b, nullptr);
  CCoedgeEx* twin = b->GetTwinCoedge();
  ASSERT_NE(twin, nullptr);
  for (Access::coneEdge& run : runs) {
    run.prevCoedge = b;
    run.nextCoedge = a;
  }
  Access::forgetCoedge(runs, twin);
  for (const Access::coneEdge& run : runs) {
    EXPECT_EQ(run.prevCoedge, nullptr);
    EXPECT_EQ(run.nextCoedge, a);
  }
  Access::forgetCoedge(runs, nullptr);

  const CFace* face = runs.front().face;
  Owned<CSurface> plane(Access::enlargeNeighbourSurface(face));
  ASSERT_NE(plane.get(), nullptr);
  double d = std::sqrt(std::fabs(face->Area()));
  EXPECT_NEAR(plane->GetRangeU().Length(), face->Surface()->GetRangeU().Length() + 2 * d, 1e-9);
  EXPECT_EQ(Access::enlargeNeighbourSurface(nullptr), nullptr);
}

// The cone loop starts with the footprint arc on the cone: beside the rectangle (loop 1) on a
// convex arc's face, which belongs to no body; kept apart on a concave one.
TEST(RoofCone, ConeLoopStartsWithTheArc) {
  struct Case {
    const char* name;
    int arc;
    CVec2<double> s, e;
    int faceLoops;
  };
  ChordShell s = MakeChordShell(true, true);
  ASSERT_NE(s.shell.get(), nullptr);
  CBrepBody* shell = s.shell.get();
  for (const Case& c :
       {Case{"convex", 1, {10, 0}, {10, 6}, 2}, Case{"concave", 3, {0, 6}, {0, 0}, 1}}) {
    SCOPED_TRACE(c.name);
    CFace* face = nullptr;
    CLoopEx* loop = nullptr;
    ASSERT_TRUE(
        Access::beginConeLoop(*s.builder, shell, Access::edge(*s.builder, c.arc), face, loop));
    Owned<CFace> ownFace(face);
    Owned<CLoopEx> ownLoop(c.faceLoops == 1 ? loop : nullptr);
    EXPECT_EQ(face->Body(), nullptr);
    EXPECT_EQ(face->LoopCount(), c.faceLoops);
    if (c.faceLoops == 2) {
      EXPECT_EQ(face->GetLoop(1), loop);
    }
    ASSERT_EQ(loop->CoedgeCount(), 1);
    Owned<CCurve3d> image(
        CImageCurve3d::CreateImageCurve(loop->GetCurve(0), face->Surface(), false));
    ASSERT_NE(image.get(), nullptr);
    CVec3<double> a = image->StartPoint(), b = image->EndPoint();
    EXPECT_NEAR(std::hypot(a.x - c.s.x, a.y - c.s.y) + std::fabs(a.z), 0, 1e-6);
    EXPECT_NEAR(std::hypot(b.x - c.e.x, b.y - c.e.y) + std::fabs(b.z), 0, 1e-6);
  }
}

// Convex: apex above at R tan(angle), V over [0, h], X towards the seam point, which is the
// ridge line's far hit on the cone, opposite the arc. Concave: the flipped cone with its apex
// below, V over [0, 2 zmax], zmax the ridge height 3 tan 30°.
TEST(RoofCone, ConeSurfacesAndSeam) {
  ChordShell s = MakeChordShell(true, true);
  ASSERT_NE(s.shell.get(), nullptr);
  CBrepBody* shell = s.shell.get();
  tLine* convex = Access::edge(*s.builder, 1);
  tLine* concave = Access::edge(*s.builder, 3);
  double r = std::sqrt(13.0);

  CVec3<double> seam;
  ASSERT_TRUE(Access::calGeneratrixPoint(*s.builder, shell, convex, seam));
  EXPECT_NEAR(seam.x, 8 - (r - 3), 1e-6);
  EXPECT_NEAR(seam.y, 3, 1e-6);

  Owned<CBevel> up(Access::genConeSurf(*s.builder, shell, convex));
  ASSERT_NE(up.get(), nullptr);
  EXPECT_TRUE(convex->arcConvex);
  double radius = 0, apex = 0;
  ASSERT_TRUE(up->IsCircular(radius, apex));
  EXPECT_NEAR(radius, r, 1e-9);
  EXPECT_NEAR(apex, r * kTan30, 1e-9);
  EXPECT_NEAR(up->GetRangeV().low, 0, 1e-12);
  EXPECT_NEAR(up->GetRangeV().high, r * kTan30, 1e-9);
  // U = 0 lies on the seam side: the cone's base point there is (8 - R, 3).
  CVec3<double> u0 = up->GetPoint(up->GetRangeU().low, 0);
  EXPECT_NEAR(u0.x, 8 - r, 1e-6);
  EXPECT_NEAR(u0.y, 3, 1e-6);

  // A cone grows along its base circle, never past one turn.
  struct Grow {
    double u0, u1, low, high;
  };
  for (const Grow& g : {Grow{1.5, 2.5, 0.5, 3.5}, Grow{0.5, 1.5, 0, 2.5},
                        Grow{kTwoPi * r - 1.5, kTwoPi * r - 0.5, kTwoPi * r - 2.5, kTwoPi * r}}) {
    CBevel* narrow = up->Clone();
    narrow->SetRangeU(CInterval<double>(g.u0, g.u1));
    CFace upFace(narrow, false);
    CVec2<double> quad[4] = {CVec2<double>(g.u0, 0), CVec2<double>(g.u1, 0), CVec2<double>(g.u1, 1),
                             CVec2<double>(g.u0, 1)};
    upFace.AddLoop(new CLoop(quad, 4), true);  // area 1: grows by 1
    Owned<CSurface> wide(Access::enlargeNeighbourSurface(&upFace));
    ASSERT_NE(wide.get(), nullptr);
    EXPECT_NEAR(wide->GetRangeU().low, g.low, 1e-9);
    EXPECT_NEAR(wide->GetRangeU().high, g.high, 1e-9);
  }

  Owned<CFace> down(Access::genConeFace(*s.builder, shell, concave));
  ASSERT_NE(down.get(), nullptr);
  EXPECT_FALSE(concave->arcConvex);
  const CBevel* cone = static_cast<const CBevel*>(down->Surface());
  // The range widened by 1 at both ends is cut back to the face's rectangle [0, 2 zmax] when
  // the surface is shrunk to the face.
  EXPECT_NEAR(cone->GetRangeV().low, 0.0, 1e-9);
  EXPECT_NEAR(cone->GetRangeV().high, 2 * 3 * kTan30, 1e-6);
  CBox2<double> box = down->Box();
  EXPECT_NEAR(box.min.y, 0.0, 1e-9);
  EXPECT_NEAR(box.max.y, 2 * 3 * kTan30, 1e-6);
  // Apex below: the radius grows with the height.
  double mid = 0.5 * (cone->GetRangeU().low + cone->GetRangeU().high);
  CVec3<double> p0 = cone->GetPoint(mid, 0), p1 = cone->GetPoint(mid, 1);
  EXPECT_GT(std::hypot(p1.x + 4, p1.y - 3), std::hypot(p0.x + 4, p0.y - 3));
}

// The cone face carries id 0 until it is joined; joined to an empty shell, its rectangle's top
// side (the apex) gets one zero-length Shared edge used twice by the face, and the two sides
// U = 0 and U = 2 pi R share the seam edge.
TEST(RoofCone, ConeFaceNamesAndApexEdge) {
  ChordShell s = MakeChordShell(true, false);
  ASSERT_NE(s.shell.get(), nullptr);
  CBrepBody* shell = s.shell.get();
  tLine* arc = Access::edge(*s.builder, 1);
  CFace* face = Access::genConeFace(*s.builder, shell, arc);
  ASSERT_NE(face, nullptr);
  roofFaceName name = ReadRoofFaceName(face);
  EXPECT_EQ(name.faceType, RoofFaceSlope);
  EXPECT_EQ(name.edgeIndex, 1);
  EXPECT_EQ(name.faceIndex, 1);
  EXPECT_EQ(name.edgeId, 0);
  ASSERT_EQ(face->LoopCount(), 1);
  EXPECT_EQ(face->GetLoop(0)->CoedgeCount(), 4);

  Owned<CBrepBody> empty(new CBrepBody);
  empty->SetIsShell(true);
  CBrepBody* target = empty.get();
  CBrepBody* none = nullptr;
  CFace* noFace = nullptr;
  EXPECT_FALSE(Access::shellUniteCone(*s.builder, none, face, arc));
  EXPECT_FALSE(Access::shellUniteCone(*s.builder, target, noFace, arc));
  EXPECT_EQ(empty->FaceCount(), 0);

  EXPECT_TRUE(Access::shellUniteCone(*s.builder, target, face, arc));  // the shell owns it now
  ASSERT_EQ(empty->FaceCount(), 1);
  EXPECT_EQ(ReadRoofFaceName(face), roofFaceName(1, RoofFaceSlope, 1, 11, false, 0));
  EXPECT_EQ(face->GetLoop(0)->CoedgeCount(), 5);
  ASSERT_EQ(empty->EdgeCount(), 3);  // footprint circle, seam, apex
  roofEdgeName boundary = ReadRoofEdgeName(empty->GetEdge(0));
  EXPECT_EQ(boundary.edgeType, RoofEdgeBoundary);
  EXPECT_EQ(boundary.edgeIndex, 1);
  int apexEdges = 0, seamEdges = 0;
  for (int j = 1; j < empty->EdgeCount(); ++j) {
    CEdge* edge = empty->GetEdge(j);
    EXPECT_EQ(edge->GetFace(0), face);
    EXPECT_EQ(edge->GetFace(1), face);
    if (edge->Curve()->Length() < 1e-9) {
      ++apexEdges;
      roofEdgeName apex = ReadRoofEdgeName(edge);
      EXPECT_EQ(apex.edgeType, RoofEdgeShared);
      EXPECT_EQ(apex.edgeSerial, -1);
      EXPECT_EQ(apex.edgeIndex, -1);
    } else {
      ++seamEdges;
    }
  }
  EXPECT_EQ(apexEdges, 1);
  EXPECT_EQ(seamEdges, 1);
}

// The branch of a neighbour's curve on the cone: of several, every one through an end of the
// run's edges; two such branches are refused (the stitching reports error 22); none such gives
// the nearest.
TEST(RoofCone, IntersectionBranchOfARun) {
  ChordShell s = MakeChordShell(true, false);
  ASSERT_NE(s.shell.get(), nullptr);
  std::vector<Access::coneEdge> runs;
  ASSERT_TRUE(Access::coneRuns(*s.builder, s.shell.get(), Access::edge(*s.builder, 1), runs));
  const Access::coneEdge& run = runs.front();
  CVec3<double> end = run.coedges.front()->Edge()->Curve()->StartPoint();
  // A record whose 3-D curve is the line from p along x.
  auto record = [](const CVec3<double>& p, CSurfSurfInt* next) {
    CSurfSurfInt* r = new CSurfSurfInt;
    r->SetCurves(new CLine3d(p, p + CVec3<double>(1, 0, 0)),
                 new CLine2d(CVec2<double>(0, 0), CVec2<double>(1, 0)),
                 new CLine2d(CVec2<double>(0, 0), CVec2<double>(0, 1)));
    r->next = next;
    return r;
  };
  struct Case {
    const char* name;
    std::vector<CVec3<double>> starts;
    bool one;
    size_t picked;
    double x;  // start x of the picked curve (one branch)
  };
  CVec3<double> far1 = end + CVec3<double>(0, 0, 50), far2 = end + CVec3<double>(0, 0, 60);
  for (const Case& c : {Case{"one passes", {far1, end}, true, 1, end.x},
                        Case{"two pass", {end, end - CVec3<double>(0.5, 0, 0)}, false, 2, 0},
                        Case{"none passes: nearest", {far2, far1}, true, 1, far1.x}}) {
    SCOPED_TRACE(c.name);
    CSurfSurfInt* list = nullptr;
    for (auto it = c.starts.rbegin(); it != c.starts.rend(); ++it) list = record(*it, list);
    std::vector<CCurve2d*> onFace, onCone;
    std::vector<CCurve3d*> curves;
    for (bool convex : {true, false}) {
      EXPECT_EQ(
          Access::pickIntersectionBranch(*s.builder, run, list, convex, onFace, onCone, curves),
          c.one);
      ASSERT_EQ(curves.size(), c.picked);
      ASSERT_EQ(onFace.size(), c.picked);
      ASSERT_EQ(onCone.size(), c.picked);
      if (c.one) {
        EXPECT_NEAR(curves[0]->StartPoint().x, c.x, 1e-12);
      }
      for (CCurve2d* k : onFace) k->Free();
      for (CCurve2d* k : onCone) k->Free();
      for (CCurve3d* k : curves) k->Free();
      onFace.clear();
      onCone.clear();
      curves.clear();
    }
    CSurfSurfIntersector::ClearSurfSurfInt(list);
  }
}

// A unit-size cone loop in (u, v) of lines: coedge 0 stands for the footprint arc.
CLoopEx* LoopOf(const std::vector<std::pair<CVec2<double>, CVec2<double>>>& sides) {
  CLoopEx* loop = new CLoopEx;
  for (const auto& side : sides)
    loop->AddCurve(new CLine2d(side.first, side.second), 0, true, false);
  return loop;
}

// The loop repair's first passes: a curve that meets its successor before its predecessor is
// turned round (never the arc); the first sliver is dropped and its record marked, but never one
// next to the arc.
TEST(RoofCone, ConeLoopOrderAndSliver) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  using P = CVec2<double>;
  struct Case {
    const char* name;
    std::vector<std::pair<P, P>> sides;
    int reversed;  // coedge expected to run backwards before the pass, -1 none
    int sliver;    // coedge expected to go, -1 none
    int count;     // coedges after the passes
  };
  P a(0, 0), b(4, 0), c(4, 3), d(0, 3), far(10, 10), farther(10.1, 10);
  for (const Case& k : {Case{"in order", {{a, b}, {b, c}, {c, d}, {d, a}}, -1, -1, 4},
                        Case{"one backwards", {{a, b}, {b, c}, {d, c}, {d, a}}, 2, -1, 4},
                        Case{"sliver", {{a, b}, {b, c}, {far, farther}, {c, d}, {d, a}}, -1, 2, 4},
                        Case{"sliver beside the arc",
                             {{a, b}, {far, farther}, {b, c}, {c, d}, {d, a}},
                             -1,
                             -1,
                             5}}) {
    SCOPED_TRACE(k.name);
    Owned<CLoopEx> loop(LoopOf(k.sides));
    std::vector<Access::coneEdge> runs(loop->CoedgeCount() - 1);
    for (size_t r = 0; r < runs.size(); ++r) {
      runs[r].coneCoedge = loop->GetCoedge(static_cast<int>(r) + 1);
      runs[r].state = Access::kConeEdgeStitched;
    }
    Access::orderConeLoop(*builder, loop.get(), runs);
    ASSERT_EQ(loop->CoedgeCount(), k.count);
    for (size_t r = 0; r < runs.size(); ++r)
      EXPECT_EQ(runs[r].state, static_cast<int>(r) + 1 == k.sliver ? Access::kConeEdgeDropped
                                                                   : Access::kConeEdgeStitched);
    if (k.reversed >= 0) {
      EXPECT_NEAR((loop->GetCurve(k.reversed)->StartPoint() - c).Length(), 0, 1e-12);
    }
    EXPECT_NEAR((loop->GetCurve(0)->StartPoint() - a).Length(), 0, 1e-12);
    if (k.sliver < 0 && k.count == 4) {
      EXPECT_TRUE(loop->IsClosed());
    }
  }
}

// The installed convex loop is trimmed where neighbours still cross (each curve overshoots the
// next here) and joined end to end; a strictly valid loop is left as it is.
TEST(RoofCone, ConeLoopTrimmedAtCrossings) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  using P = CVec2<double>;
  Owned<CLoopEx> loop(
      LoopOf({{P(-1, 0), P(5, 0)}, {P(4, -1), P(4, 4)}, {P(5, 3), P(-1, 3)}, {P(0, 4), P(0, -1)}}));
  EXPECT_FALSE(loop->IsStrictlyValid());
  Access::trimConeLoop(*builder, loop.get());
  EXPECT_TRUE(loop->IsClosed());
  EXPECT_NEAR(loop->Area(), 12, 1e-9);
  P corners[4] = {P(0, 0), P(4, 0), P(4, 3), P(0, 3)};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR((loop->GetCurve(k)->StartPoint() - corners[k]).Length(), 0, 1e-9) << k;
  }
  Owned<CLoopEx> square(
      LoopOf({{P(0, 0), P(4, 0)}, {P(4, 0), P(4, 3)}, {P(4, 3), P(0, 3)}, {P(0, 3), P(0, 0)}}));
  Access::trimConeLoop(*builder, square.get());
  EXPECT_NEAR(square->Area(), 12, 1e-12);
}

// Closing the cone loop where the neighbours reach the cone's top: the rectangle's top side goes
// in after the last record that is not stitched (at position 0 when all are); with no
// predecessor recorded on the first record there is nothing to close from.
TEST(RoofCone, ConeLoopClosedAtTheTop) {
  ChordShell s = MakeChordShell(true, false);
  ASSERT_NE(s.shell.get(), nullptr);
  // A cone whose apex lies at the ridge height 3 tan 30°, and a coedge of the shell whose
  // successor's edge reaches the ridge (a hip of the face of edge 0).
  double h = 3 * kTan30;
  Owned<CArc2d> circle(new CArc2d(CVec2<double>(0, 0), 2.0, 0.0, kTwoPi, 1));
  CFace* faceOf0 = nullptr;
  for (int f = 0; f < s.shell->FaceCount(); ++f)
    if (ReadRoofFaceName(s.shell->GetFace(f)).edgeIndex == 0) faceOf0 = s.shell->GetFace(f);
  ASSERT_NE(faceOf0, nullptr);
  CCoedgeEx* beforeHip = nullptr;
  for (int k = 0; k < faceOf0->GetLoop(0)->CoedgeCount() && !beforeHip; ++k) {
    CCoedgeEx* c = faceOf0->GetCoedgeEx(0, k);
    const CCurve3d* next = static_cast<CCoedgeEx*>(c->GetNextCoedge())->Edge()->Curve();
    if (std::fabs(next->StartPoint().z - h) < 1e-9 || std::fabs(next->EndPoint().z - h) < 1e-9)
      beforeHip = c;
  }
  ASSERT_NE(beforeHip, nullptr);
  struct Case {
    const char* name;
    std::vector<int> states;
    bool recorded;
    int topAt;  // -1: nothing inserted
  };
  const int stitched = Access::kConeEdgeStitched, missed = Access::kConeEdgeMissed;
  for (const Case& c : {Case{"all stitched", {stitched, stitched}, true, 0},
                        Case{"second missed", {stitched, missed}, true, 2},
                        Case{"no predecessor", {stitched, stitched}, false, -1}}) {
    SCOPED_TRACE(c.name);
    CBevel* surface = new CBevel(CCoord3<double>(), h, CInterval<double>(0, h), circle.get());
    Owned<CFace> cone(new CFace(surface, false));
    CInterval<double> u = surface->GetRangeU();
    CVec2<double> quad[4] = {{u.low, 0}, {u.high, 0}, {u.high, h}, {u.low, h}};
    cone->AddLoop(new CLoop(quad, 4), true);
    // The footprint arc, then one curve per stitched record.
    Owned<CLoopEx> loop(new CLoopEx);
    loop->AddCurve(new CLine2d(CVec2<double>(1, 0), CVec2<double>(2, 0)), 0, true, false);
    std::vector<Access::coneEdge> runs(c.states.size());
    for (size_t r = 0; r < runs.size(); ++r) {
      runs[r].state = c.states[r];
      if (c.states[r] == stitched)
        loop->AddCurve(new CLine2d(CVec2<double>(2, 0.1 * r), CVec2<double>(2, 0.1 * r + 0.1)), 0,
                       true, false);
    }
    int before = loop->CoedgeCount();
    if (c.recorded) runs[0].prevCoedge = beforeHip;
    EXPECT_EQ(Access::closeConeLoop(*s.builder, cone.get(), loop.get(), runs), c.recorded);
    if (c.topAt < 0) {
      EXPECT_EQ(loop->CoedgeCount(), before);
      continue;
    }
    ASSERT_EQ(loop->CoedgeCount(), before + 1);
    const CCurve2d* top = loop->GetCurve(c.topAt);
    EXPECT_NEAR(top->StartPoint().y, h, 1e-12);
    EXPECT_NEAR(top->EndPoint().y, h, 1e-12);
    EXPECT_NEAR(top->StartPoint().x, u.high, 1e-12);  // the top side runs back to U = 0
    EXPECT_NEAR(loop->GetCurve(c.topAt == 0 ? 1 : 0)->StartPoint().x, 1, 1e-12);
  }
}

// A face that missed the cone: the faces on either side of it are not joined again when they
// already share an edge; with no coedges recorded nothing is done either.
TEST(RoofCone, MissedFaceNeighboursAlreadyJoined) {
  ChordShell s = MakeChordShell(true, false);
  ASSERT_NE(s.shell.get(), nullptr);
  std::vector<Access::coneEdge> runs;
  ASSERT_TRUE(Access::coneRuns(*s.builder, s.shell.get(), Access::edge(*s.builder, 1), runs));
  Access::coneEdge& run = runs.front();  // the face of edge 2
  int edges = s.shell->EdgeCount();
  EXPECT_FALSE(Access::joinAcrossMissedFace(*s.builder, s.shell.get(), run));  // no coedges
  // Its ridge and its footprint edge: the faces across them (edge 0's and edge 3's faces)
  // already share the hip.
  CLoop* loop = run.face->GetLoop(0);
  CCoedgeEx* eave = nullptr;
  CCoedgeEx* ridge = nullptr;
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    CCoedgeEx* c = run.face->GetCoedgeEx(0, k);
    CCoedgeEx* t = c->GetTwinCoedge();
    if (!t) continue;
    int across = ReadRoofFaceName(t->Face()).edgeIndex;
    if (across == 3) eave = c;
    if (across == 0) ridge = c;
  }
  ASSERT_NE(eave, nullptr);
  ASSERT_NE(ridge, nullptr);
  run.prevCoedge = ridge;
  run.nextCoedge = eave;
  EXPECT_FALSE(Access::joinAcrossMissedFace(*s.builder, s.shell.get(), run));
  EXPECT_EQ(s.shell->EdgeCount(), edges);
}

// A neighbour whose grown surface misses the cone: on a convex arc its run coedge goes (the
// face closes over it) and the record is ConeEdgeMissed; on a concave arc the stitching fails
// without an error code.
TEST(RoofCone, NeighbourMissingTheCone) {
  struct Case {
    const char* name;
    int arc;
    bool convex;
  };
  for (const Case& c : {Case{"convex", 1, true}, Case{"concave", 3, false}}) {
    SCOPED_TRACE(c.name);
    ChordShell s = MakeChordShell(c.arc == 1, c.arc == 3);
    ASSERT_NE(s.shell.get(), nullptr);
    CBrepBody* shell = s.shell.get();
    tLine* arc = Access::edge(*s.builder, c.arc);
    std::vector<Access::coneEdge> runs;
    ASSERT_TRUE(Access::coneRuns(*s.builder, shell, arc, runs));
    CFace* face = nullptr;
    CLoopEx* loop = nullptr;
    arc->arcConvex = ArcTurnsConvex(arc->outlineCurve);
    ASSERT_TRUE(Access::beginConeLoop(*s.builder, shell, arc, face, loop));
    Owned<CFace> ownFace(face);
    Owned<CLoopEx> ownLoop(c.convex ? nullptr : loop);
    // A small horizontal square 100 above the footprint stands for the first neighbour.
    CFace high(new CPlane(CVec3<double>(0, 0, 100), CVec3<double>(1, 0, 0), CVec3<double>(0, 1, 0),
                          CInterval<double>(0, 1), CInterval<double>(0, 1)),
               false);
    CVec2<double> square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    high.AddLoop(new CLoop(square, 4), true);
    runs[0].face = &high;
    CEdge* keptEdge = Access::pickRunCoedge(runs[0])->Edge();
    EXPECT_EQ(Access::stitchConeRecord(*s.builder, shell, face, loop, runs, 0, c.convex), c.convex);
    EXPECT_EQ(Access::error(*s.builder), 0);
    if (c.convex) {
      EXPECT_EQ(runs[0].state, Access::kConeEdgeMissed);
      EXPECT_EQ(keptEdge->Body(), nullptr);  // deleted from the shell
      EXPECT_EQ(loop->CoedgeCount(), 1);     // no cone curve for it
    }
  }
}

// Zero fascia over an arc: both shells end at z = 0, the eave face there follows the arc (a flat
// band with a curved side), and the slab is the roof cut down by its vertical offset: V = tan 30°
// times the integral over t in [0, w] of the area A(t) of the footprint shrunk by t
// (w = v / tan 30°; ArcFootprintShrunkArea).
class RoofArcZeroFascia : public ::testing::TestWithParam<bool> {};

TEST_P(RoofArcZeroFascia, EaveBandFollowsTheArc) {
  bool convex = GetParam();
  Owned<CPolygon> footprint(RectangleWithArcs(convex, !convex));
  RoofInput in;
  in.mode = 1;
  in.fascia = 0;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  double volume =
      kTan30 * roof_test::IntegralOfArea(roof_test::ArcFootprintShrunkArea(convex), 0.23094 / kTan30);
  EXPECT_TRUE(test::IsSolid(body.get(), {9, -1, volume, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4, RoofFaceEave));
  int eaves = 0, curvedSides = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    const CFace* face = body->GetFace(f);
    if (ReadRoofFaceName(face).faceType != RoofFaceEave) continue;
    ++eaves;
    CBox3<double> box = face->Box3d(true);
    EXPECT_NEAR(box.min.z, 0, 1e-9);
    EXPECT_NEAR(box.max.z, 0, 1e-9);
    for (int l = 0; l < face->LoopCount(); ++l)
      for (int k = 0; k < face->GetLoop(l)->CoedgeCount(); ++k)
        if (face->GetCoedgeEx(l, k)->Edge()->Curve()->Type() != kCurve3dLine) ++curvedSides;
  }
  EXPECT_GE(eaves, 1);
  EXPECT_EQ(curvedSides, 2);  // the footprint arc and the underside's arc beside it
}

INSTANTIATE_TEST_SUITE_P(Arcs, RoofArcZeroFascia, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "convex" : "concave");
                         });

// The area between the convex arc (R = sqrt 13 about (8, 3)) and its chord x = 10, and the one
// the concave arc (R = 5 about (-4, 3)) cuts from the rectangle.
double ConvexSegment() { return roof_test::ConvexArcSegment(); }
double ConcaveSegment() { return roof_test::ConcaveArcSegment(); }

const double kV30 = 0.23094;

struct ArcRoofCase {
  const char* name;
  bool convex, concave;
  int mode;
  int faces;
  double volume;  // closed form at thickness 0.2, 30°, scale 1
  double scale = 1;
};

class RoofArcBody : public ::testing::TestWithParam<ArcRoofCase> {};

// Every sloped arc becomes one cone face named after its edge; the slab is closed and valid, its
// volume the vertical offset times the footprint area (a constant-thickness slab of one slope).
TEST_P(RoofArcBody, OneConeFacePerArc) {
  const ArcRoofCase& c = GetParam();
  Owned<CPolygon> footprint(RectangleWithArcs(c.convex, c.concave, c.scale));
  RoofInput in;
  in.mode = c.mode;
  in.fascia = c.mode == 1 ? 0.5 * c.scale : 0;
  in.thickness = 0.2 * c.scale;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  // The vertical offset is kept in units of 1e-5 mm: 0.23094 at scale 1, 230.94010 at 1000.
  double v = std::trunc(1e5 * 0.2 * c.scale / std::cos(kPi / 6)) / 1e5;
  double volume = c.volume / kV30 * v * c.scale * c.scale;
  EXPECT_TRUE(test::IsSolid(body.get(), {c.faces, -1, volume, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  int cones = int(c.convex) + int(c.concave);
  EXPECT_EQ(arcs.slopeCones, cones);
  EXPECT_EQ(arcs.coneEdges, roof_test::ArcEdgeBits(c.convex, c.concave));
  EXPECT_EQ(arcs.bottomCones, cones);
  EXPECT_EQ(arcs.cylinderWalls, cones);
  EXPECT_EQ(arcs.coneWalls, 0);
}

// The convex arc's cone takes the ridge: the ridge (the edge between the faces of edges 0 and
// 2) ends on the cone at (8 + sqrt 13 - 3, 3), at the ridge height (the slab's top lies the
// vertical offset 0.23094 above the roof shell).
TEST(RoofCone, RidgeEndsOnTheCone) {
  Owned<CPolygon> footprint(RectangleWithArcs(true, false));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  bool found = false;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    roofFaceName a = ReadRoofFaceName(edge->GetFace(0)), b = ReadRoofFaceName(edge->GetFace(1));
    if (a.faceType != RoofFaceSlope || b.faceType != RoofFaceSlope) continue;
    if (std::min(a.edgeIndex, b.edgeIndex) != 0 || std::max(a.edgeIndex, b.edgeIndex) != 2)
      continue;
    CVec3<double> s = edge->Curve()->StartPoint(), t = edge->Curve()->EndPoint();
    CVec3<double> far = s.x > t.x ? s : t;
    EXPECT_NEAR(far.x, 8 + std::sqrt(13.0) - 3, 1e-6);
    EXPECT_NEAR(far.y, 3, 1e-6);
    EXPECT_NEAR(far.z, 3 * kTan30 + 0.23094, 1e-6);
    found = true;
  }
  EXPECT_TRUE(found);
}

// A lowered line edge beside the arc: the ring moves it in, so its line cuts the arc short and
// the ridge end over the cone moves off the middle. There the cone's sides and the planes' hips
// (separate fits of the plane-cone intersections) end up to 2.7e-7 apart, which the cone's
// loose match accepts. Each side takes its hip's preimage on the cone and ends where its edge
// does; the edge's range reaching past its pcurve's end made Open CASCADE refuse the shell.
TEST(RoofCone, SidesEndWhereTheirHipsDo) {
  for (const std::vector<double>& heights :
       {std::vector<double>{0, 0, -0.3, 0}, std::vector<double>{-0.3, 0, 0, 0}}) {
    SCOPED_TRACE(heights[0] != 0 ? "edge 0 lowered" : "edge 2 lowered");
    Owned<CPolygon> footprint(RectangleWithArcs(true, false));
    RoofInput in;
    in.heights = heights;
    auto builder = MakeBuilder(footprint.get(), in);
    ASSERT_TRUE(Access::prepare(*builder));
    ASSERT_TRUE(Access::run(*builder));
    Owned<CBrepBody> shell(Access::genShell(*builder));
    ASSERT_NE(shell.get(), nullptr) << builder->getError();
    EXPECT_TRUE(test::IsShellCheckedByOcct(shell.get()));
    int cones = 0;
    for (int f = 0; f < shell->FaceCount(); ++f) {
      CFace* face = shell->GetFace(f);
      if (face->Surface()->Type() != kSurfaceCone) continue;
      ++cones;
      CLoopEx* loop = face->GetLoopEx(0);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        CCoedgeEx* c = loop->GetCoedgeEx(k);
        const CCurve3d* edge = shell->GetEdge(c->GetEdgeIndex())->Curve();
        CVec3<double> from = c->GetEdgeSameDir() ? edge->StartPoint() : edge->EndPoint();
        CVec3<double> to = c->GetEdgeSameDir() ? edge->EndPoint() : edge->StartPoint();
        EXPECT_LT((face->Surface()->GetPoint(c->Curve()->StartPoint()) - from).Length(), 1e-8)
            << "coedge " << k;
        EXPECT_LT((face->Surface()->GetPoint(c->Curve()->EndPoint()) - to).Length(), 1e-8)
            << "coedge " << k;
      }
    }
    EXPECT_EQ(cones, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, RoofArcBody,
    ::testing::Values(
        ArcRoofCase{"convex", true, false, 0, 12, kV30*(60 + ConvexSegment())},
        ArcRoofCase{"concave", false, true, 0, 12, kV30*(60 - ConcaveSegment())},
        ArcRoofCase{"both", true, true, 0, 12, kV30*(60 + ConvexSegment() - ConcaveSegment())},
        ArcRoofCase{"convexFasciaAboveThickness", true, false, 1, 12, kV30*(60 + ConvexSegment())},
        // In mm at 1000 times the size (the convex arc's fitted parabolas make that
        // case too slow for a unit test; the demo builds it).
        ArcRoofCase{"concaveScaled", false, true, 0, 12, kV30*(60 - ConcaveSegment()), 1000}),
    [](const ::testing::TestParamInfo<ArcRoofCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
