#pragma once

// The pavement outline: the stages GPavement::CreatePavement shares between its files.
//
// Model. The smoothed centre line runs from P_s (unit tangent t_s) to P_e (t_e). The right list
// is its offset by -rightWidth, the left list its offset by +leftWidth (positive to the left),
// both running like the centre line; the outline reverses the left list, so that it runs from
// the end back to the start. The start cap line lies on the normal at P_s, from the left edge
// point P_s + leftWidth n_s to the right edge point P_s - rightWidth n_s (n_s the left normal);
// the end cap line on the normal at P_e, from the right edge point to the left one. Both cap
// lines run so that the pavement lies to their left: a point to their right (position -1) lies
// behind the start or beyond the end. Points coincide when they are at most g_DistEpsilon apart
// (squared distances compared), and a connector, a new line, closes every gap that is larger.
//
// Files:
//   pavement.cpp          CreatePavement, the cap lines, the outline between two caps
//   pavement_ends.cpp     IsClosedPath, GetConnectedPathPavement (the ring),
//                         IsOnePathDegeneratePavement (one offset vanished)
//   pavement_corners.cpp  RemoveSharpCorner

#include "ormo/kernel/value_types.h"

namespace ormo {

class CCoedgeList;
class CPolygon;

// Appends a new line from `from` to `to` to list, unless the two points coincide.
void AddConnector(CCoedgeList* list, const CVec2<double>& from, const CVec2<double>& to);

// Reverses the polygon when its signed area is negative.
void ReverseIfNegative(CPolygon* polygon);

// The outline polygon can be handed out: every loop is closed (consecutive curves meet, and the
// last meets the first) and its box lies within the modeling range.
bool IsHandableOutline(const CPolygon& polygon);

}  // namespace ormo
