#pragma once

// Pavement outlines in the tests: an area computed from the centre line alone, the checks every
// outline must pass, and seeded random centre lines. Millimetre scale.
#include <vector>

#include "ormo/kernel/polygon.h"
#include "road/chain_fixtures.h"
#include "support/owned.h"

namespace ormo::test {

// The area (mm^2) of the pavement along a centre line of lines and arcs, left width a and
// right width b, where no offset curve vanishes and the pavement does not overlap itself:
//  - each curve sweeps the strip of its normals, L (a + b) for a line and, for an arc turning
//    by the signed angle theta (counter-clockwise positive), theta / 2 ((R + b)^2 - (R - a)^2)
//    = L (a + b) + theta (b^2 - a^2) / 2;
//  - at a corner the side on the outside of the turn gains, and the side on the inside loses
//    twice-counted, the curved kite between the corner, the two offset points and the crossing
//    of the two offset carriers (extended lines or circles), its area taken by Green's theorem.
// This is worked out from the geometry alone, without the kernel's offsetting.
double PavementArea(const CCoedgeList& centre, double a, double b);

// Every loop of the outline closed and continuous within g_DistEpsilon (each joint, the last to
// the first included), the area not negative, and, when simple, IsValid(0x101F).
void ExpectClosedOutline(const CPolygon& outline, bool simple = true);

// The cap coedges are coedges of the outline, and every vertex of the outline other than the
// caps' edge points lies on the pavement's side of both caps' carriers or on them (within tol,
// mm).
void ExpectWithinCaps(const CPolygon& outline, const CCoedge* startCap, const CCoedge* endCap,
                      double tol = 1e-6);

// The points where the coedges of all loops start, loop after loop.
std::vector<Vec2> OutlineVertices(const CPolygon& outline);

// The signed area of the polygon of lines through the points (mm^2).
double LinesArea(const std::vector<Vec2>& points);

// The crossing of the line through p along d with the line through q along e.
Vec2 CrossLines(const Vec2& p, const Vec2& d, const Vec2& q, const Vec2& e);

// The offset by w (left positive) of the polyline through the points with sharp joins: each
// end moved along its segment's normal, each inner vertex where the moved segments cross.
std::vector<Vec2> MiterOffset(const std::vector<Vec2>& points, double w);

// A seeded random centre line of 20 to 70 lines and arcs, each 2 to 6 m long, arcs of radius 8
// to 40 m; about 30 % of the joints turn by 6 to 25 degrees (corners the smoothing keeps), 20 %
// by less than 4 degrees (smoothed), the others are tangent. Its heading stays within 70
// degrees of the first, so that a pavement 5 m wide cannot meet itself. Starts within 500 m of
// the origin.
Owned<CCoedgeList> RandomCentreLine(unsigned seed);

}  // namespace ormo::test
