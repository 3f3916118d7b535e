#pragma once

// Outlines and bodies shared by the slope engine's tests (with support/slope_fixtures.h).
// Lengths in mm; every object returned is new and owned by the caller.
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"
#include "support/slope_fixtures.h"

namespace ormo::test {

// One loop of lines through the points, in their order.
CLoop* LineLoop(const std::vector<CVec2<double>>& points);
// A polygon of the loops, the first the outer one.
CPolygon* PolygonOf(const std::vector<CLoop*>& loops);
// A one-loop polygon of lines through the points.
CPolygon* LinePolygon(const std::vector<CVec2<double>>& points);

// The box [x0, x1] x [y0, y1] x [0, h] given in the frame, its top split at x = xs into two
// faces. Faces: bottom, front (y0), right (x1), back (y1), left (x0), top over [x0, xs], top over
// [xs, x1]; each on a plane, outward normals.
CBrepBody* FrameBoxWithSplitTop(const CCoord3<double>& frame, double x0, double x1, double y0,
                                double y1, double h, double xs);

// An interval [s, e] whose start and end polygons are the unit square, with one-to-one maps.
COffsetInterval* SquareInterval(double s, double e);
// An interval [s, e] taking over the polygons and maps given.
COffsetInterval* IntervalOf(double s, double e, CPolygon* start, CPolygon* end,
                            COffsetCoedgeMap* startMap, COffsetCoedgeMap* endMap);
// A loop of one full circle about centre starting at angle (radians), counter-clockwise.
CLoop* CircleLoop(const CVec2<double>& centre, double radius, double angle);

}  // namespace ormo::test
