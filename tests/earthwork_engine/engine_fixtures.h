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

// The volume of the frustum from bottom up to top over height h, top being an offset of bottom
// without topology events (coedge by coedge a line over a line, an arc over a concentric arc):
// the integral of the section area, the kernel's offset of bottom by the fraction z / h of the
// distances measured between the two polygons (a line's start from the other's carrier, the
// change of an arc's radius), by 64-point Gauss-Legendre quadrature: exact for the quadratic
// areas of line outlines; with arcs the area is smooth, though where a line has just begun to
// cut a circle it grows like the power 3/2 of a height just below the bottom, which the many
// points are for (about 1e-10 relative there). -1 when an offset fails.
double OffsetFrustumVolume(const CPolygon& bottom, const CPolygon& top, double h);

}  // namespace ormo::test
