#pragma once

// Polyhedra with arc strips for the arc-to-cone tests: one loop's skeleton run through the
// builder's steps up to its polyhedron, the cone faces and the strip records, all released at
// the end. Lengths in mm.

#include <vector>

#include "ormo/kernel/polygon.h"

#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"

namespace ormo::test {

// The square [x0, x0 + size]^2 with its corners rounded by arcs of radius r, counter-clockwise
// from (x0 + r, x0): line, arc, line, arc, ... (8 coedges).
CLoop* MakeRoundedSquareLoop(double x0, double size, double r);

// [0, 20]^2 with a notch 4 wide and 6 deep cut in from the top side, its two inner corners
// rounded by clockwise arcs of radius r about (10.5, 15.5) and (9.5, 15.5) for r = 1.5
// (10 coedges, counter-clockwise from the origin; the arcs are coedges 4 and 6).
CPolygon* MakeNotchPolygon(double r);

// An outline whose right side turns left into the quarter arc about (15, 10) from (20, 10) to
// (15, 15) and on, tangent, into the clockwise quarter about (15, 20) up to (10, 20) (7
// coedges: line, line, arc, arc, line, line, line; radii 5).
CPolygon* MakeSCurvePolygon();

// Every coordinate of the loops' curves scaled by k about the origin.
void ScalePolygon(CPolygon& polygon, double k);

// One loop of a polygon run up to its polyhedron.
class StripRun {
 public:
  // polygon: the caller's, outliving the run; values: per coedge of every loop.
  StripRun(CPolygon* polygon, std::vector<double> values, double height, int loop);
  ~StripRun();
  StripRun(const StripRun&) = delete;
  StripRun& operator=(const StripRun&) = delete;

  bool ok() const { return m_body != nullptr; }
  CBrepBody*& body() { return m_body; }
  GEarthworkSlopeBuilderTestAccess& access() { return m_access; }
  GEarthworkSlopeBuilderTestAccess::ConeInfos& infos() { return m_infos; }
  // As HandleArc's first steps: the cone faces, the plane infos, the cone infos.
  void CollectInfos();
  // As HandleArc's erasing step: every arc facet erased from the body.
  void EraseFacets();

 private:
  GEarthworkSlopeBuilder m_builder;
  GEarthworkSlopeBuilderTestAccess m_access;
  CBrepBody* m_body = nullptr;
  GEarthworkSlopeBuilderTestAccess::ConeInfos m_infos;
};

}  // namespace ormo::test
