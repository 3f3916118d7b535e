#pragma once

// Tests shared by the earthwork-slope entry points (src/archi/earthwork_slope.cpp and
// earthwork_slope_to_plane.cpp).
namespace ormo {

class CPolygon;

// An outline the slope engine can build: |area| at least 1e-12 mm^2, loops with coedges, and
// nothing but lines and arcs. Anything else gives no body and no code.
bool IsBuildableSlopeOutline(const CPolygon* polygon);

// One loop of lines only in which every vertex turns left, the sine of the turn (between the
// unit directions of consecutive lines, the last against the first) at least g_DistEpsilon: a
// clockwise, degenerate or multi-loop outline is not convex by this test.
bool IsConvexLinePolygon(const CPolygon* polygon);

}  // namespace ormo
