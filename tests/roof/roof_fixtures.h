#pragma once

// Footprints, builders and the window on CRoofBuilder's stages shared by the roof tests.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/roof.h"
#include "roof/roof_internal.h"
#include "roof_footprints.h"
#include "skeleton/skeleton.h"

namespace ormo {

// The tests' access to the builder's private stages and members.
struct CRoofBuilderTestAccess {
  static CBrepBody* genShell(CRoofBuilder& b) { return b.genShell(); }
  static CBrepBody* handleNegativeHeight(CRoofBuilder& b, CBrepBody* shell) {
    return b.handleNegativeHeight(shell);
  }
  static bool handleConvexArcGable(CRoofBuilder& b, CBrepBody*& body, tLine* arc) {
    return b.handleConvexArcGable(body, arc);
  }
  static bool handlePositiveHeight(CRoofBuilder& b, CBrepBody*& body) {
    return b.handlePositiveHeight(body);
  }
  static bool prepare(CRoofBuilder& b) {
    b.calMinFascia();
    return b.initSlopeArrow() && b.checkValidation() && b.createTPolygons() && b.addPolygons();
  }
  static ssSkeleton* skeleton(CRoofBuilder& b) { return b.m_skeleton; }
  static bool run(CRoofBuilder& b) { return b.extractSkeleton(); }
  static bool checkValidation(CRoofBuilder& b) { return b.checkValidation(); }
  static bool initSlopeArrow(CRoofBuilder& b) { return b.initSlopeArrow(); }
  static void calMinFascia(CRoofBuilder& b) { b.calMinFascia(); }
  static bool createTPolygons(CRoofBuilder& b) { return b.createTPolygons(); }
  static bool connectCoes(CRoofBuilder& b, CCoedge* x, CCoedge* y, bool flag) {
    return b.connectCoes(x, y, flag);
  }
  static bool connectCoesMinT(CRoofBuilder& b, CCoedge* x, CCoedge* y) {
    return b.connectCoesMinT(x, y);
  }
  static bool connectCoesByFixedCoe(CRoofBuilder& b, CCoedge* x, CCoedge* y, bool fixFirst) {
    return b.connectCoesByFixedCoe(x, y, fixFirst);
  }
  static CSurface* genRawSlopeSurface(CRoofBuilder& b, int i) { return b.genRawSlopeSurface(i); }
  static bool connectCoesByFaceInt(CRoofBuilder& b, CCoedgeEx* x, CCoedgeEx* y, bool flag,
                                   CFace* face) {
    return b.connectCoesByFaceInt(x, y, flag, face);
  }
  static bool genSupplyFacePlumb(CRoofBuilder& b, CBrepBody*& body) {
    return b.genSupplyFacePlumb(body);
  }
  static bool genSupplyFaceSquare(CRoofBuilder& b, CBrepBody*& body) {
    return b.genSupplyFaceSquare(body);
  }
  static bool genSideWallsPlumb(CRoofBuilder& b, CBrepBody*& top, CBrepBody*& offset) {
    return b.genSideWallsPlumb(top, offset);
  }
  static CBrepBody* genZeroFasciaBody(CRoofBuilder& b, CBrepBody*& top, CBrepBody*& offset) {
    return b.genZeroFasciaBody(top, offset);
  }
  static bool orderedLoops(CRoofBuilder& b, CBrepBody* body,
                           std::vector<std::vector<CCoedgeEx*>>& loops) {
    return b.getOrderredOuterLoop(body, loops);
  }
  static void matchFaceEdgeNames(CRoofBuilder& b, CBrepBody*& source, CBrepBody*& target) {
    b.matchFaceEdgeNames(source, target);
  }
  static bool checkFootprintCompleteness(CRoofBuilder& b, CBrepBody*& body) {
    return b.checkFootprintCompleteness(body);
  }
  static bool connectLoop(CRoofBuilder& b, CLoop* loop) { return b.connectLoop(loop); }
  static void handleMergeNaming(CRoofBuilder& b, CBrepBody*& body) { b.handleMergeNaming(body); }
  static void topoNamingEaveFaces(CRoofBuilder& b, CBrepBody*& body) {
    b.topoNamingEaveFaces(body);
  }
  static const std::vector<tLine*>& edges(const CRoofBuilder& b) { return b.m_edges; }
  static const std::vector<std::vector<tLine*>*>& rings(const CRoofBuilder& b) { return b.m_rings; }
  static const std::vector<int>& gableLoops(const CRoofBuilder& b) { return b.m_gableLoops; }
  static CPolygon* offsetPolygon(const CRoofBuilder& b) { return b.m_offsetPolygon; }
  static CPolygon* workPolygon(const CRoofBuilder& b) { return b.m_workPolygon; }
  static bool negativeRoof(const CRoofBuilder& b) { return b.m_negativeRoof; }
  static int eaveCutMode(const CRoofBuilder& b) { return b.m_eaveCutMode; }
  static double maxFascia(const CRoofBuilder& b) { return b.m_maxFascia; }
  static bool hasEdgeHeights(const CRoofBuilder& b) { return b.m_hasEdgeHeights; }

  // Arc edges as cone faces.
  using coneEdge = CRoofBuilder::coneEdge;
  static constexpr int kConeEdgeUnvisited = CRoofBuilder::ConeEdgeUnvisited;
  // The top shell before the arcs are replaced: one planar face per chord.
  static CBrepBody* chordShell(CRoofBuilder& b) {
    std::vector<bool> vertical;
    for (tLine* r : b.m_edges) vertical.push_back(r->vertical);
    for (tLine* r : b.m_edges) r->vertical = true;
    CBrepBody* shell = b.genShell();
    for (size_t k = 0; k < vertical.size(); ++k) b.m_edges[k]->vertical = vertical[k];
    return shell;
  }
  static tLine* edge(CRoofBuilder& b, int i) { return b.m_edges[i]; }
  static bool handleArcs(CRoofBuilder& b, CBrepBody*& shell) { return b.handleArcs(shell); }
  static bool replaceWithCone(CRoofBuilder& b, CBrepBody*& shell, tLine* arc) {
    return b.replaceWithCone(shell, arc);
  }
  // The hole of the arc's erased chord faces, as runs.
  static bool coneRuns(CRoofBuilder& b, CBrepBody* shell, tLine* arc, std::vector<coneEdge>& runs) {
    b.eraseChordFaces(shell, arc);
    std::vector<CEdge*> chain;
    if (!b.traceConeHole(shell, arc, chain)) return false;
    runs = b.groupConeRuns(chain);
    return true;
  }
  static CBevel* genConeSurf(CRoofBuilder& b, CBrepBody*& shell, tLine* arc) {
    return b.genConeSurf(shell, arc);
  }
  static CFace* genConeFace(CRoofBuilder& b, CBrepBody*& shell, tLine* arc) {
    return b.genConeFace(shell, arc);
  }
  static bool calGeneratrixPoint(CRoofBuilder& b, CBrepBody*& shell, tLine* arc,
                                 CVec3<double>& point) {
    return b.calGeneratrixPoint(shell, arc->outlineCurve, point);
  }
  static bool beginConeLoop(CRoofBuilder& b, CBrepBody*& shell, tLine* arc, CFace*& face,
                            CLoopEx*& loop) {
    return b.beginConeLoop(shell, arc, face, loop);
  }
  static CCoedgeEx* pickRunCoedge(const coneEdge& run) { return CRoofBuilder::pickRunCoedge(run); }
  static void forgetCoedge(std::vector<coneEdge>& runs, const CCoedgeEx* coedge) {
    CRoofBuilder::forgetCoedge(runs, coedge);
  }
  static CSurface* enlargeNeighbourSurface(const CFace* face) {
    return CRoofBuilder::enlargeNeighbourSurface(face);
  }
  static bool shellUniteCone(CRoofBuilder& b, CBrepBody*& shell, CFace*& cone, tLine* arc) {
    return b.shellUniteCone(shell, cone, arc);
  }
  static constexpr int kConeEdgeStitched = CRoofBuilder::ConeEdgeStitched;
  static constexpr int kConeEdgeDropped = CRoofBuilder::ConeEdgeDropped;
  static bool pickIntersectionBranch(CRoofBuilder& b, const coneEdge& run,
                                     const CSurfSurfInt* result, bool convex,
                                     std::vector<CCurve2d*>& onFace, std::vector<CCurve2d*>& onCone,
                                     std::vector<CCurve3d*>& curves) {
    return b.pickIntersectionBranch(run, result, convex, onFace, onCone, curves);
  }
  static void orderConeLoop(CRoofBuilder& b, CLoopEx* loop, std::vector<coneEdge>& runs) {
    b.orderConeLoop(loop, runs);
  }
  static bool joinAcrossMissedFace(CRoofBuilder& b, CBrepBody* body, coneEdge& run) {
    return b.joinAcrossMissedFace(body, run);
  }
  static constexpr int kConeEdgeMissed = CRoofBuilder::ConeEdgeMissed;
  static bool stitchConeRecord(CRoofBuilder& b, CBrepBody* shell, CFace* cone, CLoopEx* loop,
                               std::vector<coneEdge>& runs, int i, bool convex) {
    return b.stitchConeRecord(shell, cone, loop, runs, i, convex);
  }
  static int error(const CRoofBuilder& b) { return b.m_error; }
  static void trimConeLoop(CRoofBuilder& b, CLoopEx* loop) { b.trimConeLoop(loop); }
  static bool closeConeLoop(CRoofBuilder& b, CFace* cone, CLoopEx* loop,
                            const std::vector<coneEdge>& runs) {
    return b.closeConeLoop(cone, loop, runs);
  }
};

namespace roof_test {

// A polygon of one loop of lines through the points, counter-clockwise for an outline.
CPolygon* Outline(const std::vector<CVec2<double>>& points);
// Adds a hole (clockwise) of lines through the points.
void AddHole(CPolygon* polygon, const std::vector<CVec2<double>>& points);
// The w x h rectangle with its corner at the origin (scaled by s).
CPolygon* Rectangle(double w, double h, double s = 1);

// The builder's inputs with the defaults of the body tests: uniform angle, no heights,
// thickness 0.2, mode 0, fascia 0, ids 10, 11, ... when withIds.
struct RoofInput {
  double angle = 0.5235987755982988;  // 30°
  double thickness = 0.2;
  int mode = 0;
  double fascia = 0;
  bool withIds = true;
  CCoord3<double> frame;
  std::vector<double> angles;   // overrides angle when not empty
  std::vector<double> heights;  // zeros when empty
};

std::unique_ptr<CRoofBuilder> MakeBuilder(const CPolygon* footprint, const RoofInput& in);

// Every face has a kind, every edge's face1/face2 are its faces' names, and every footprint
// edge appears on a slope, an underside and a side face (or on an open edge of the face it
// merged into).
::testing::AssertionResult HasRoofNames(const CBrepBody* body, int footprintEdges,
                                        RoofFaceType wallKind = RoofFaceSide);
int CountFaces(const CBrepBody* body, RoofFaceType kind);
// No face or edge carries a stored name.
::testing::AssertionResult HasNoNames(const CBrepBody* body);
// Every edge's face1 and face2 are the stored names of its two faces.
::testing::AssertionResult EdgesNameTheirFaces(const CBrepBody* body);

}  // namespace roof_test
}  // namespace ormo

namespace ormo::roof_test {
// The curved faces of a roof over RectangleWithArcs: slope cones (each checked to be named
// {e, Slope, e, 10 + e, false, 0} for an arc edge e, 1 or 3), underside cones, and the walls
// named Side over an arc edge, vertical cylinders or cones.
struct ArcFaces {
  int slopeCones = 0, bottomCones = 0, cylinderWalls = 0, coneWalls = 0;
  int coneEdges = 0;  // bit e set for each slope cone of edge e
};
int ArcEdgeBits(bool convex, bool concave);  // the bits of edge 1 and/or 3
ArcFaces CountArcFaces(const CBrepBody* body);
}  // namespace ormo::roof_test
