#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "archi/wall_layout.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/spiral3d.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::Owned;

// A quarter arc of radius r about the origin, counter-clockwise (sign +1) or clockwise.
CArc2d* QuarterArc(double r, int sign) {
  return new CArc2d(CVec2<double>{0, 0}, r, 0.0, sign * kPi / 2, sign);
}

CVec2<double> Plan(const CVec3<double>& p) { return {p.x, p.y}; }

// The corners P0..P7 of a wall on the two side arcs: its bottom from startBottom to endBottom
// (a spiral when they differ, no lean), its top level at top.
void QuarterWallCorners(CArc2d* left, CArc2d* right, double startBottom, double endBottom,
                        double top, CVec3<double>* corners) {
  std::vector<CCurve3d*> curves;
  AddBottomEdges(curves, startBottom != endBottom, 0, left, right, startBottom, endBottom);
  AddTopEdges(curves, false, 0, left, right, top, top);
  GetWallCorners(curves, corners);
  for (CCurve3d* c : curves) c->Free();
}

// ---------------------------------------------------------------------------------------------
// Edge records

struct RecordCase {
  const char* name;
  bool startDegenerate;
  bool endDegenerate;
  // Per face, its loop as edge indices in coedge order, as the face builders add them.
  std::vector<std::vector<int>> loops;
};

class EdgeRecordTest : public ::testing::TestWithParam<RecordCase> {};

// Every record names, for both its faces, the position of the edge in that face's loop.
TEST_P(EdgeRecordTest, RecordsMatchTheFaceLoops) {
  const RecordCase& c = GetParam();
  std::vector<CEdge::EdgeStru> records;
  SetEdgeStru(records, c.startDegenerate, c.endDegenerate);
  int edgeCount = 0;
  for (const auto& loop : c.loops) edgeCount += static_cast<int>(loop.size());
  ASSERT_EQ(static_cast<int>(records.size()) * 2, edgeCount);
  std::map<int, int> uses;
  for (int e = 0; e < static_cast<int>(records.size()); ++e) {
    for (int side = 0; side < 2; ++side) {
      const int face = records[e].faceIndex[side];
      const int position = records[e].coedgeIndex[side];
      EXPECT_EQ(records[e].loopIndex[side], 0);
      ASSERT_GE(face, 0);
      ASSERT_LT(face, static_cast<int>(c.loops.size()));
      ASSERT_LT(position, static_cast<int>(c.loops[face].size()));
      EXPECT_EQ(c.loops[face][position], e) << "edge " << e << " side " << side;
      ++uses[e];
    }
    EXPECT_NE(records[e].faceIndex[0], records[e].faceIndex[1]) << "edge " << e;
  }
  for (const auto& [edge, count] : uses) EXPECT_EQ(count, 2) << "edge " << edge;
}

INSTANTIATE_TEST_SUITE_P(
    Walls, EdgeRecordTest,
    ::testing::Values(
        // Faces: left, start, right, end, bottom, top.
        RecordCase{"BothEnds",
                   false,
                   false,
                   {{0, 4, 3, 7},
                    {8, 5, 11, 4},
                    {1, 6, 2, 5},
                    {9, 7, 10, 6},
                    {0, 9, 1, 8},
                    {3, 11, 2, 10}}},
        // Faces: left, right, end, bottom, top; the start bottom cross (6) bounds bottom and top.
        RecordCase{"ZeroHeightStart",
                   true,
                   false,
                   {{3, 5, 0}, {1, 4, 2}, {7, 5, 8, 4}, {0, 7, 1, 6}, {3, 6, 2, 8}}},
        // Faces: left, start, right, bottom, top.
        RecordCase{"ZeroHeightEnd",
                   false,
                   true,
                   {{0, 4, 3}, {6, 5, 8, 4}, {2, 5, 1}, {0, 7, 1, 6}, {3, 8, 2, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The face builders' loops are the records' loops: the i-th coedge of each face's loop is the
// edge whose record puts it at position i of that face.
TEST(EdgeRecords, FaceLoopsAreTheRecordsLoops) {
  for (const bool startDegenerate : {false, true})
    for (const bool endDegenerate : {false, true}) {
      if (startDegenerate && endDegenerate) continue;
      std::vector<WallFaceLoop> loops = {LeftFaceLoop(startDegenerate, endDegenerate)};
      if (!startDegenerate) loops.push_back(StartFaceLoop(endDegenerate));
      loops.push_back(RightFaceLoop(startDegenerate, endDegenerate));
      if (!endDegenerate) loops.push_back(EndFaceLoop(startDegenerate));
      loops.push_back(BottomFaceLoop(startDegenerate, endDegenerate));
      loops.push_back(TopFaceLoop(startDegenerate, endDegenerate));
      std::vector<CEdge::EdgeStru> records;
      SetEdgeStru(records, startDegenerate, endDegenerate);
      int coedges = 0;
      for (int face = 0; face < static_cast<int>(loops.size()); ++face) {
        const WallFaceLoop& loop = loops[face];
        // A three-sided side face leaves out one corner: the one over the zero-height end.
        EXPECT_EQ(loop.n, (face == 0 || face == (startDegenerate ? 1 : 2)) &&
                                  (startDegenerate || endDegenerate)
                              ? 3
                              : 4);
        for (int i = 0; i < loop.n; ++i) {
          const CEdge::EdgeStru& r = records.at(loop.edges[i]);
          const int side = r.faceIndex[0] == face ? 0 : 1;
          EXPECT_EQ(r.faceIndex[side], face) << "edge " << loop.edges[i];
          EXPECT_EQ(r.coedgeIndex[side], i) << "face " << face << " edge " << loop.edges[i];
          ++coedges;
        }
      }
      EXPECT_EQ(coedges, 2 * static_cast<int>(records.size()));
    }
}

TEST(EdgeRecords, StartDegenerateSharesTheStartBottomCross) {
  std::vector<CEdge::EdgeStru> records;
  SetEdgeStru(records, true, false);
  ASSERT_EQ(records.size(), 9u);
  EXPECT_EQ(records[6].faceIndex[0], 3);
  EXPECT_EQ(records[6].coedgeIndex[0], 3);
  EXPECT_EQ(records[6].faceIndex[1], 4);
  EXPECT_EQ(records[6].coedgeIndex[1], 1);
}

TEST(EdgeRecords, BothEndsDegenerateLeaveTheListAlone) {
  std::vector<CEdge::EdgeStru> records(2);
  SetEdgeStru(records, true, true);
  EXPECT_EQ(records.size(), 2u);
  SetEdgeStru(records, false, false);  // appends without clearing
  EXPECT_EQ(records.size(), 14u);
}

// ---------------------------------------------------------------------------------------------
// Side surfaces

TEST(WallSideFace, UprightSidesAreCylindersOnTheArcsThemselves) {
  Owned<CArc2d> left(QuarterArc(4, 1));
  Owned<CArc2d> right(QuarterArc(6, 1));
  for (CArc2d* arc : {left.get(), right.get()}) {
    const bool isLeft = arc == left.get();
    const CVec2<double> start = arc->StartPoint();
    CSurface* surface = nullptr;
    CCoord3<double> frame(CVec3<double>{1, 2, 3}, CVec3<double>{0, 1, 0}, CVec3<double>{1, 0, 0},
                          CVec3<double>{0, 0, -1});
    CArc2d* top = nullptr;
    GetWallSideFace(arc, isLeft, 0.0, 0.5, 3.0, surface, frame, top);
    Owned<CSurface> owned(surface);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Type(), kSurfaceCylinder);
    EXPECT_VEC_NEAR(frame.origin, (CVec3<double>{0, 0, 0}), 0);
    EXPECT_VEC_NEAR(frame.Z, (CVec3<double>{0, 0, 1}), 0);
    EXPECT_EQ(top, arc);
    // The arc is given back as it came; the surface's height is its own z.
    EXPECT_EQ(arc->ClockSign(), 1);
    EXPECT_VEC_NEAR(arc->StartPoint(), start, 1e-12);
    const CVec3<double> p = surface->GetPoint(surface->StartU(), 2.0);
    EXPECT_NEAR(p.z, 2.0, 1e-12);
    EXPECT_NEAR(Plan(p).Length(), arc->Radius(), 1e-12);
    // The normal points away from the wall: inward on the left (inner) side of a
    // counter-clockwise wall, outward on its right.
    const double u = (surface->StartU() + surface->EndU()) / 2;
    const CVec3<double> n = surface->GetNormal(u, 1.0);
    const CVec3<double> q = surface->GetPoint(u, 1.0);
    const CVec3<double> radial{q.x, q.y, 0};
    EXPECT_EQ(n * radial > 0, !isLeft);
  }
}

TEST(WallSideFace, LeaningTowardTheCentreNarrowsBothCones) {
  const double lean = 0.2;
  const double base = 1.0;
  const double top = 4.0;
  Owned<CArc2d> left(QuarterArc(5, 1));
  Owned<CArc2d> right(QuarterArc(7, 1));
  for (CArc2d* arc : {left.get(), right.get()}) {
    const bool isLeft = arc == left.get();
    const double r = arc->Radius();
    CSurface* surface = nullptr;
    CCoord3<double> frame;
    CArc2d* topArc = nullptr;
    GetWallSideFace(arc, isLeft, lean, base, top, surface, frame, topArc);
    Owned<CSurface> owned(surface);
    Owned<CArc2d> ownedTop(topArc);
    ASSERT_EQ(surface->Type(), kSurfaceCone);
    EXPECT_NEAR(frame.origin.z, base, 0);
    ASSERT_NE(topArc, arc);
    // Radius r - z tan(lean) at height base + z; the apex lies above.
    for (double z : {0.0, 1.5, 3.0}) {
      const CVec3<double> p = surface->GetPoint(surface->StartU(), z);
      EXPECT_NEAR(p.z, base + z, 1e-12);
      EXPECT_NEAR(Plan(p).Length(), r - z * std::tan(lean), 1e-9);
    }
    EXPECT_NEAR(topArc->Radius(), r - (top - base) * std::tan(lean), 1e-9);
    // The top arc runs from the wall's start to its end, like the base arc.
    EXPECT_EQ(topArc->ClockSign(), 1);
    EXPECT_NEAR(topArc->StartPoint().y, 0, 1e-9);
    EXPECT_NEAR(topArc->EndPoint().x, 0, 1e-9);
    EXPECT_VEC_NEAR(arc->CenterPt(), (CVec2<double>{0, 0}), 0);
    EXPECT_EQ(arc->ClockSign(), 1);
  }
}

TEST(WallSideFace, FullCircleLeansIntoAFullTopCircle) {
  const double lean = 0.25;
  Owned<CArc2d> circle(new CArc2d(CVec2<double>{10, -20}, 8.0, 0.3, 0.3, -1));
  ASSERT_TRUE(circle->IsClosed());
  CSurface* surface = nullptr;
  CCoord3<double> frame;
  CArc2d* topArc = nullptr;
  GetWallSideFace(circle.get(), true, lean, 0.0, 2.0, surface, frame, topArc);
  Owned<CSurface> owned(surface);
  Owned<CArc2d> ownedTop(topArc);
  ASSERT_NE(topArc, circle.get());
  // A clockwise circle leaning left leans away from its centre: the top circle is wider.
  const double radius = 8.0 + 2.0 * std::tan(lean);
  EXPECT_NEAR(topArc->Radius(), radius, 1e-9);
  EXPECT_TRUE(topArc->IsClosed());
  EXPECT_NEAR(topArc->EndT() - topArc->StartT(), 2 * kPi * radius, 1e-9);
  EXPECT_EQ(topArc->ClockSign(), -1);
  EXPECT_VEC_NEAR(topArc->CenterPt(), (CVec2<double>{10, -20}), 1e-12);
  const CVec2<double> startDir = circle->StartPoint() - circle->CenterPt();
  const CVec2<double> topDir = topArc->StartPoint() - topArc->CenterPt();
  EXPECT_NEAR(startDir.x * topDir.y - startDir.y * topDir.x, 0, 1e-9);
  EXPECT_VEC_NEAR(circle->CenterPt(), (CVec2<double>{10, -20}), 0);
}

// ---------------------------------------------------------------------------------------------
// Long edge curves

TEST(WallEdgeCurves, LevelEdgesAreArcsLaidFlat) {
  Owned<CArc2d> left(QuarterArc(5, 1));
  Owned<CArc2d> right(QuarterArc(7, 1));
  std::vector<CCurve3d*> edges;
  AddBottomEdges(edges, false, 0.1, left.get(), right.get(), 1.5, 1.5);
  AddTopEdges(edges, false, 0.1, left.get(), right.get(), 4.0, 4.0);
  ASSERT_EQ(edges.size(), 4u);
  const double z[4] = {1.5, 1.5, 4.0, 4.0};
  const CArc2d* arcs[4] = {left.get(), right.get(), right.get(), left.get()};
  for (int i = 0; i < 4; ++i) {
    Owned<CCurve3d> edge(edges[i]);
    EXPECT_EQ(edge->Type(), kCurve3dPlaneCurve);
    EXPECT_VEC_NEAR(edge->StartPoint(),
                    (CVec3<double>{arcs[i]->StartPoint().x, arcs[i]->StartPoint().y, z[i]}), 1e-12);
    EXPECT_VEC_NEAR(edge->EndPoint(),
                    (CVec3<double>{arcs[i]->EndPoint().x, arcs[i]->EndPoint().y, z[i]}), 1e-12);
  }
}

struct SpiralCase {
  const char* name;
  int sign;
  double lean;
  double startHeight;
  double endHeight;
  bool bottom;
};

class WallSpiralTest : public ::testing::TestWithParam<SpiralCase> {};

// A sloped edge starts above the arc's start at startHeight, ends above its end at endHeight,
// and at every height h has the side's radius r - s (h - h0) tan(lean), h0 being the lower
// bottom (bottom edges) or the higher top (top edges).
TEST_P(WallSpiralTest, FollowsTheLeanBetweenItsHeights) {
  const SpiralCase& c = GetParam();
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{3, 4}, 6.0, 0.5, 0.5 + c.sign * 2.0, c.sign));
  const double t = std::tan(c.lean);
  const double h0 =
      c.bottom ? std::min(c.startHeight, c.endHeight) : std::max(c.startHeight, c.endHeight);
  std::vector<CCurve3d*> edges;
  if (c.bottom)
    AddBottomEdges(edges, true, t, arc.get(), arc.get(), c.startHeight, c.endHeight);
  else
    AddTopEdges(edges, true, t, arc.get(), arc.get(), c.startHeight, c.endHeight);
  ASSERT_EQ(edges.size(), 2u);
  Owned<CCurve3d> first(edges[0]);
  Owned<CCurve3d> second(edges[1]);
  ASSERT_EQ(first->Type(), kCurve3dSpiral);
  auto radiusAt = [&](double h) { return 6.0 - c.sign * (h - h0) * t; };
  auto expected = [&](const CVec2<double>& p, double h) {
    CVec2<double> d = p - arc->CenterPt();
    d = d * (radiusAt(h) / d.Length());
    return CVec3<double>{3 + d.x, 4 + d.y, h};
  };
  EXPECT_VEC_NEAR(first->StartPoint(), expected(arc->StartPoint(), c.startHeight), 1e-9);
  EXPECT_VEC_NEAR(first->EndPoint(), expected(arc->EndPoint(), c.endHeight), 1e-9);
  const double tm = (first->StartT() + first->EndT()) / 2;
  const CVec3<double> m = first->GetPoint(tm);
  EXPECT_NEAR((Plan(m) - arc->CenterPt()).Length(), radiusAt(m.z), 1e-9);
  EXPECT_NEAR(m.z, (c.startHeight + c.endHeight) / 2, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, WallSpiralTest,
    ::testing::Values(SpiralCase{"RisingBottomCounterClockwise", 1, 0.2, 0.0, 1.5, true},
                      SpiralCase{"FallingBottomClockwise", -1, 0.3, 2.0, 0.5, true},
                      SpiralCase{"FallingTopCounterClockwise", 1, -0.1, 5.0, 3.0, false},
                      SpiralCase{"RisingTopClockwise", -1, 0.15, 3.0, 4.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Helicoids

// The wall's helicoid puts its profile to the left of the spiral's direction whatever the
// spiral's sense.
TEST(WallHelicoid, ProfileRunsToTheLeftOfTheSpiral) {
  for (int sign : {1, -1}) {
    CCoord3<double> frame(CVec3<double>{0, 0, 1}, CVec3<double>{1, 0, 0}, CVec3<double>{0, 1, 0},
                          CVec3<double>{0, 0, 1});
    Owned<CSurface> surface(
        CreateWallHelicoid(frame, 5.0, CInterval<double>(0, 3.0), sign, 0.1, 0.0, 0.0, 2.0));
    ASSERT_NE(surface, nullptr);
    const CVec3<double> p0 = surface->GetPoint(surface->StartU(), 0);
    const CVec3<double> p1 = surface->GetPoint(surface->EndU(), 0);
    EXPECT_VEC_NEAR(p0, (CVec3<double>{5, 0, 1}), 1e-12);
    // At (5, 0) the spiral moves along +y for sign +1 (left is -x) and -y for -1 (left +x).
    EXPECT_VEC_NEAR(p1, (CVec3<double>{5 - sign * 2.0, 0, 1}), 1e-12);
    const CVec3<double> along = surface->GetPoint(surface->StartU(), 0.5) - p0;
    EXPECT_GT(along.y * sign, 0);
  }
}

TEST(WallSurfaceRange, ExtendsOneEndOfV) {
  Owned<CArc2d> arc(QuarterArc(2, 1));
  CCylinder::CylinderStru s;
  s.rangeV = CInterval<double>(0, 3);
  Owned<CSurface> cylinder(new CCylinder(s, arc.get()));
  ExtendSurfaceRangeV(cylinder.get(), -0.5);
  EXPECT_TRUE(cylinder->GetRangeV() == CInterval<double>(-0.5, 3));
  ExtendSurfaceRangeV(cylinder.get(), 0);
  EXPECT_TRUE(cylinder->GetRangeV() == CInterval<double>(-0.5, 3));
  ExtendSurfaceRangeV(cylinder.get(), 2);
  EXPECT_TRUE(cylinder->GetRangeV() == CInterval<double>(-0.5, 5));
  CCoord3<double> frame;
  Owned<CSurface> helicoid(
      CreateWallHelicoid(frame, 5.0, CInterval<double>(0, 3.0), 1, 0.1, 0.0, 0.0, 2.0));
  ExtendSurfaceRangeV(helicoid.get(), -1);
  EXPECT_TRUE(helicoid->GetRangeV() == CInterval<double>(0, 3));
}

// ---------------------------------------------------------------------------------------------
// Loops

TEST(WallLoops, OutLoopNeedsABodyAndAFace) {
  CCurve2d* curves[1] = {new CLine2d({0, 0}, {1, 0})};
  bool senses[1] = {true};
  int edges[1] = {0};
  EXPECT_FALSE(AddOutLoop(nullptr, 0, curves, senses, edges, 1));
  Owned<CBrepBody> body(new CBrepBody);
  curves[0] = new CLine2d({0, 0}, {1, 0});
  EXPECT_TRUE(AddOutLoop(body.get(), 3, curves, senses, edges, 1));
  EXPECT_EQ(body->FaceCount(), 0);
  CVec2<double> uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  bool seamSenses[4] = {true, true, false, false};
  int seamEdges[3] = {0, 1, 2};
  EXPECT_FALSE(AddSeamRectangleOutLoop(nullptr, 0, uv, seamSenses, seamEdges));
  EXPECT_TRUE(AddSeamRectangleOutLoop(body.get(), 0, uv, seamSenses, seamEdges));
}

// On a helicoid the loop is added and the face's box set, but the surface keeps its ranges.
TEST(WallLoops, OutLoopOnAHelicoidKeepsItsRanges) {
  CCoord3<double> frame;
  CSurface* helicoid =
      CreateWallHelicoid(frame, 5.0, CInterval<double>(0, 3.0), 1, 0.1, 0.0, 0.0, 2.0);
  const CInterval<double> u = helicoid->GetRangeU(), v = helicoid->GetRangeV();
  Owned<CBrepBody> body(new CBrepBody);
  const int face = body->AddFace(helicoid, true, false);
  const CVec2<double> p[4] = {{0.5, 1}, {1.5, 1}, {1.5, 2}, {0.5, 2}};
  CCurve2d* curves[4] = {new CLine2d(p[0], p[1]), new CLine2d(p[1], p[2]), new CLine2d(p[2], p[3]),
                         new CLine2d(p[3], p[0])};
  bool senses[4] = {true, true, true, true};
  int edges[4] = {0, 1, 2, 3};
  EXPECT_TRUE(AddOutLoop(body.get(), face, curves, senses, edges, 4));
  EXPECT_EQ(body->GetFace(face)->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_TRUE(helicoid->GetRangeU() == u);
  EXPECT_TRUE(helicoid->GetRangeV() == v);
  const CBox2<double> box = body->GetFace(face)->Box();
  EXPECT_VEC_NEAR(box.min, p[0], 1e-12);
  EXPECT_VEC_NEAR(box.max, p[2], 1e-12);
}

// A level bottom faces down and its plane is trimmed to its loop.
TEST(WallLoops, LevelBottomFitsItsPlaneToTheLoop) {
  GBodyBuilder builder(true, true);
  Owned<CArc2d> left(QuarterArc(4, 1));
  Owned<CArc2d> right(QuarterArc(6, 1));
  CVec3<double> corners[8];
  QuarterWallCorners(left.get(), right.get(), 1, 1, 3, corners);
  Owned<CBrepBody> body(new CBrepBody);
  AddBottomFace(builder, body.get(), false, 0, left.get(), right.get(), 2, corners, 1, 1, false,
                false);
  ASSERT_EQ(body->FaceCount(), 1);
  const CSurface* plane = body->GetFace(0)->Surface();
  EXPECT_EQ(plane->Type(), kSurfacePlane);
  EXPECT_NEAR(plane->GetNormal(0, 0).z, -1, 1e-12);
  EXPECT_NEAR(plane->StartU(), 0, 1e-9);
  EXPECT_NEAR(plane->EndU(), 6, 1e-9);
  EXPECT_NEAR(plane->StartV(), -6, 1e-9);
  EXPECT_NEAR(plane->EndV(), 0, 1e-9);
  EXPECT_EQ(body->GetFace(0)->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_EQ(builder.FaceTags()[body.get()], std::vector<int>{1});
}

// The edges, senses and curve kinds of a face's loop, coedge by coedge.
struct LoopSummary {
  std::vector<int> edges;
  std::vector<bool> senses;
  std::vector<int> curveTypes;
};

LoopSummary SummaryOf(const CFace* face) {
  LoopSummary s;
  const int n = face->GetLoop(0)->CoedgeCount();
  for (int i = 0; i < n; ++i) {
    const CCoedgeEx* c = face->GetCoedgeEx(0, i);
    s.edges.push_back(c->GetEdgeIndex());
    s.senses.push_back(c->GetEdgeSameDir());
    s.curveTypes.push_back(c->Curve()->Type());
  }
  return s;
}

// A level wall on two counter-clockwise quarter arcs about the origin (left radius 4, right 6)
// from height 1 to 3: its long edge curves and corners.
struct LevelQuarterWall {
  Owned<CArc2d> left{QuarterArc(4, 1)};
  Owned<CArc2d> right{QuarterArc(6, 1)};
  CVec3<double> corners[8];
  LevelQuarterWall() { QuarterWallCorners(left.get(), right.get(), 1, 1, 3, corners); }
};

// The level caps' loops run left arc, end cross, right arc, start cross (bottom) and left top
// arc, start cross, right top arc, end cross (top), bound to the layout's edges.
TEST(WallLoops, LevelCapsRunRoundTheLayoutsEdges) {
  GBodyBuilder builder(true, true);
  LevelQuarterWall wall;
  Owned<CBrepBody> body(new CBrepBody);
  AddBottomFace(builder, body.get(), false, 0, wall.left.get(), wall.right.get(), 2, wall.corners,
                1, 1, false, false);
  AddTopFace(builder, body.get(), false, 0, wall.left.get(), wall.right.get(), 2, wall.corners, 3,
             3, false, false);
  ASSERT_EQ(body->FaceCount(), 2);
  const LoopSummary bottom = SummaryOf(body->GetFace(0));
  EXPECT_EQ(bottom.edges, (std::vector<int>{0, 9, 1, 8}));
  EXPECT_EQ(bottom.senses, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(bottom.curveTypes,
            (std::vector<int>{kCurve2dArc, kCurve2dLine, kCurve2dArc, kCurve2dLine}));
  const LoopSummary top = SummaryOf(body->GetFace(1));
  EXPECT_EQ(top.edges, (std::vector<int>{3, 11, 2, 10}));
  EXPECT_EQ(top.senses, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(top.curveTypes,
            (std::vector<int>{kCurve2dArc, kCurve2dLine, kCurve2dArc, kCurve2dLine}));
  const CSurface* topPlane = body->GetFace(1)->Surface();
  EXPECT_NEAR(topPlane->GetNormal(0, 0).z, 1, 1e-12);
  EXPECT_NEAR(topPlane->GetPoint(0, 0).z, 3, 1e-12);
  // The caller's arcs are given back as they came.
  EXPECT_EQ(wall.left->ClockSign(), 1);
  EXPECT_EQ(wall.right->ClockSign(), 1);
  EXPECT_EQ(builder.FaceTags()[body.get()], (std::vector<int>{1, 2}));
}

// A zero-height start has no start face and a zero-height end no end face: nothing is added
// and no tag recorded. With height the face is the plane through its corners.
TEST(WallFaces, ZeroHeightEndsAddNoEndFaces) {
  GBodyBuilder builder(true, true);
  LevelQuarterWall wall;
  Owned<CBrepBody> body(new CBrepBody);
  AddStartFace(builder, body.get(), wall.corners, true, false);
  AddEndFace(builder, body.get(), wall.corners, false, true);
  EXPECT_EQ(body->FaceCount(), 0);
  EXPECT_TRUE(builder.FaceTags()[body.get()].empty());
  AddStartFace(builder, body.get(), wall.corners, false, false);
  AddEndFace(builder, body.get(), wall.corners, false, false);
  ASSERT_EQ(body->FaceCount(), 2);
  EXPECT_EQ(builder.FaceTags()[body.get()], (std::vector<int>{0x14, 0x24}));
  EXPECT_EQ(SummaryOf(body->GetFace(0)).edges, (std::vector<int>{8, 5, 11, 4}));
  EXPECT_EQ(SummaryOf(body->GetFace(1)).edges, (std::vector<int>{9, 7, 10, 6}));
  // The quarter arcs start on the x axis and end on the y axis: the start face holds the
  // corners P0, P3, P4, P7 (y = 0), the end face P1, P2, P5, P6 (x = 0).
  auto onFace = [&](int face, std::initializer_list<int> points) {
    const CSurface* plane = body->GetFace(face)->Surface();
    for (int i : points) {
      double u = 0, v = 0;
      ASSERT_TRUE(plane->GetNearestUV(wall.corners[i], u, v, 1e-9));
      EXPECT_VEC_NEAR(plane->GetPoint(u, v), wall.corners[i], 1e-9) << "corner " << i;
    }
  };
  onFace(0, {0, 3, 4, 7});
  onFace(1, {1, 2, 5, 6});
  EXPECT_NEAR(wall.corners[0].y, 0, 1e-12);
  EXPECT_NEAR(wall.corners[1].x, 0, 1e-12);
}

struct SideLoopCase {
  const char* name;
  bool isLeft;
  bool startDegenerate;
  bool endDegenerate;
  std::vector<int> edges;
  std::vector<bool> senses;
};

class SideLoopTest : public ::testing::TestWithParam<SideLoopCase> {};

// A side face with a zero-height end is three-sided: the end's vertical is left out.
TEST_P(SideLoopTest, EdgesAndSenses) {
  const SideLoopCase& c = GetParam();
  GBodyBuilder builder(true, true);
  Owned<CArc2d> arc(QuarterArc(c.isLeft ? 4 : 6, 1));
  CSurface* surface = nullptr;
  CCoord3<double> frame;
  CArc2d* top = nullptr;
  GetWallSideFace(arc.get(), c.isLeft, 0, 0, 3, surface, frame, top);
  Owned<CBrepBody> body(new CBrepBody);
  const double startTop = c.startDegenerate ? 0 : 3;
  const double endTop = c.endDegenerate ? 0 : 2;
  if (c.isLeft)
    AddLeftFace(builder, body.get(), arc.get(), surface, frame, 0, startTop, 0, endTop,
                c.startDegenerate, c.endDegenerate);
  else
    AddRightFace(builder, body.get(), arc.get(), surface, frame, 0, startTop, 0, endTop,
                 c.startDegenerate, c.endDegenerate);
  ASSERT_EQ(body->FaceCount(), 1);
  const LoopSummary loop = SummaryOf(body->GetFace(0));
  EXPECT_EQ(loop.edges, c.edges);
  EXPECT_EQ(loop.senses, c.senses);
  EXPECT_EQ(builder.FaceTags()[body.get()], std::vector<int>{c.isLeft ? 0x44 : 0x84});
  EXPECT_EQ(arc->ClockSign(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, SideLoopTest,
    ::testing::Values(
        SideLoopCase{"LeftBothEnds", true, false, false, {0, 4, 3, 7}, {false, true, true, false}},
        SideLoopCase{"LeftZeroHeightEnd", true, false, true, {0, 4, 3}, {false, true, true}},
        SideLoopCase{"LeftZeroHeightStart", true, true, false, {3, 5, 0}, {true, false, false}},
        SideLoopCase{
            "RightBothEnds", false, false, false, {1, 6, 2, 5}, {true, true, false, false}},
        SideLoopCase{"RightZeroHeightStart", false, true, false, {1, 4, 2}, {true, true, false}},
        SideLoopCase{"RightZeroHeightEnd", false, false, true, {2, 5, 1}, {false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sloped bottom under a wall more than four times as thick as its left side's radius: the
// helicoid runs on the wall's middle line, its profile from -thickness/2 to thickness/2, and
// still spans the wall from the left side to the right.
TEST(WallFaces, ThickSlopedBottomRunsOnTheWallsMiddle) {
  GBodyBuilder builder(true, true);
  const double thickness = 5;
  Owned<CArc2d> left(QuarterArc(1, 1));
  Owned<CArc2d> right(QuarterArc(1 + thickness, 1));
  CVec3<double> corners[8];
  QuarterWallCorners(left.get(), right.get(), 0, 1, 3, corners);
  Owned<CBrepBody> body(new CBrepBody);
  AddBottomFace(builder, body.get(), true, 0, left.get(), right.get(), thickness, corners, 0, 1,
                false, false);
  ASSERT_EQ(body->FaceCount(), 1);
  const CSurface* surface = body->GetFace(0)->Surface();
  ASSERT_EQ(surface->Type(), kSurfaceHelicoid);
  const CHelicoid* helicoid = static_cast<const CHelicoid*>(surface);
  EXPECT_NEAR(helicoid->Radius(), 1 + thickness / 2, 1e-12);
  EXPECT_NEAR(std::fabs(helicoid->GetProfile()->StartPoint().x), thickness / 2, 1e-12);
  EXPECT_NEAR(std::fabs(helicoid->GetProfile()->EndPoint().x), thickness / 2, 1e-12);
  // Across the profile at the spiral's start (over the left arc's end, at the end bottom):
  // from the left side's radius to the right side's.
  const CVec3<double> a = surface->GetPoint(surface->StartU(), surface->StartV());
  const CVec3<double> b = surface->GetPoint(surface->EndU(), surface->StartV());
  EXPECT_NEAR(Plan(a).Length(), 1, 1e-9);
  EXPECT_NEAR(Plan(b).Length(), 1 + thickness, 1e-9);
  EXPECT_NEAR(a.z, 1, 1e-12);
  EXPECT_VEC_NEAR(Plan(a), Plan(corners[1]), 1e-9);
  EXPECT_EQ(SummaryOf(body->GetFace(0)).edges, (std::vector<int>{0, 9, 1, 8}));
  EXPECT_EQ(builder.FaceTags()[body.get()], std::vector<int>{1});
}

}  // namespace
}  // namespace ormo
