#pragma once

// Classification of points, curves, loops and polygons against each other, and of points
// against bodies.
//
// One numbering serves every Get...Position; -1 always means that the question could not be
// answered (null or empty input, NaN). Regions are those the loops enclose, by the non-zero
// winding rule, so a polygon's holes are excluded from it whatever the orientation of its
// loops, and a single loop stands for the region inside it whichever way it runs. Everything
// within the judge's distance tolerance of a boundary counts as on it. Faces are classified
// as polygons in their surface's (u, v).
#include "ormo/kernel/export.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CCurve2d;
class CCoedgeList;
class CLoop;
class CPolygon;
class CBody;

// The turning sense of a closed chain or an arc, as ClockSign() answers it.
enum EnClockSign : int {
  kClockwise = -1,
  kClockUndetermined = 0,  // open, zero-area or undetermined chains
  kCounterClockwise = 1,
};

// A point against a polygon or a body.
enum EnPtPosition : int {
  kPtPositionFailed = -1,
  kPtOutside = 0,
  kPtInside = 1,
  kPtOnBoundary = 2,
};

// A point against a curve.
enum EnPtCurvePosition : int {
  kPtCurveFailed = -1,
  kPtAtStart = 0,     // within the tolerance of the start point (a closed curve's seam too)
  kPtAtEnd = 1,       // within the tolerance of the end point
  kPtOnInterior = 2,  // on the curve between its ends
  kPtOnCarrier = 3,   // off the range, on the curve's carrier beyond its ends (line, circle,
                      // the extrapolated curve); reported only when the test is asked for
  kPtOffCurve = 4,
};

// A curve against a polygon.
enum EnCurvePolygonPosition : int {
  kCurvePolygonFailed = -1,
  kCurveCrossing = 0,  // parts inside and parts outside
  kCurveInside = 1,
  kCurveOutside = 2,
  kCurveOnBoundary = 3,       // the whole curve lies on the boundary
  kCurveInsideTouching = 4,   // inside, touching the boundary
  kCurveOutsideTouching = 5,  // outside, touching the boundary
};

// Polygon a against polygon b, and loop a against loop b (first argument a, second b).
enum EnPolygonPolygonPosition : int {
  kPolygonsFailed = -1,
  kPolygonsCross = 0,  // the boundaries cross
  kPolygonsDisjoint = 1,
  kPolygonContains = 2,          // a contains b
  kPolygonInside = 3,            // a lies inside b
  kPolygonInsideTouching = 4,    // a inside b, the boundaries touching
  kPolygonContainsTouching = 5,  // a contains b, the boundaries touching
  kPolygonsEdgeContact = 6,      // apart, sharing a piece of boundary
  kPolygonsEqual = 7,
  kPolygonsPointContact = 8,  // apart, touching in points only
};
using EnLoopLoopPosition = EnPolygonPolygonPosition;

// A loop against a straight line.
enum EnLoopAxisPosition : int {
  kLoopAxisFailed = -1,
  kLoopLeftOfAxis = 0,   // on the left of the line's direction (touching allowed)
  kLoopRightOfAxis = 1,  // on the right (touching allowed)
  kLoopAcrossAxis = 2,   // on both sides
};

// A point against a line: 1 left of the line's direction, -1 right of it, 0 on it. The same
// codes as CLine2d::CalPtPosition.
enum EnPtLinePosition : int {
  kPtRightOfLine = -1,
  kPtOnLine = 0,
  kPtLeftOfLine = 1,
};

// The classifier. A local object; the tolerance is given at construction or by
// SetDistEpsilon, g_DistEpsilon by default.
class ORMO_KERNEL_API CPositionJudge {
 public:
  explicit CPositionJudge(double distEpsilon = g_DistEpsilon);

  void SetDistEpsilon(double tol) { m_distEpsilon = tol; }
  double GetDistEpsilon() const { return m_distEpsilon; }

  // A planar point against a polygon; tol < 0 takes the judge's tolerance. When the point lies
  // on the boundary and onCoedge is given, it receives the global index of the first coedge
  // the point lies on (loop after loop), else -1.
  EnPtPosition GetPointPolygonPosition(const CVec2<double>& p, const CPolygon* polygon,
                                       double tol = -1, int* onCoedge = nullptr) const;
  // A space point against a solid body (inside means inside its closed volume).
  EnPtPosition GetPointBodyPosition(const CVec3<double>& p, const CBody* body) const;
  // A planar point against a curve within its range; carrier asks for code 3.
  EnPtCurvePosition GetPointCurvePosition(const CVec2<double>& p, const CCurve2d* curve,
                                          bool carrier) const;
  // A planar point against a line (or the tangent line of another curve at its nearest point).
  // Here -1 is a side: a question that cannot be answered (null line, NaN point) gives 0.
  int GetPointLinePosition(const CVec2<double>& p, const CCurve2d* line) const;
  EnCurvePolygonPosition GetCurvePolygonPosition(const CCurve2d* curve,
                                                 const CPolygon* polygon) const;
  EnPolygonPolygonPosition GetPolygonPosition(const CPolygon* a, const CPolygon* b) const;
  // The loops as regions. The flag is kept for the callers' form: loops are always taken as
  // the regions they enclose, whatever their orientation.
  EnLoopLoopPosition GetLoopLoopPosition(const CCoedgeList* a, const CCoedgeList* b,
                                         bool asRegions = true) const;
  EnLoopAxisPosition GetLoopAxisPosition(const CCoedgeList* loop, const CCurve2d* line) const;

 private:
  double m_distEpsilon;
};

}  // namespace ormo
