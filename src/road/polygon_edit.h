#pragma once

// The geometry of CPolygonOperator's edits: collinearity, arcs from three points and the
// all-or-nothing replacement of curves in a loop (polygon_edit.cpp). Lengths in mm.

#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CCurve2d;
class CPolygon;

// Tolerance (mm) under which MoveVertex takes three arc points for collinear.
constexpr double kEditCollinearTolerance = 1e-6;

// True when two of the points are at most tol apart, or when one of them lies within
// tol + 1e-12 of the line through the other two.
bool ArePointsNearlyCollinear(const CVec2<double>& a, const CVec2<double>& b,
                              const CVec2<double>& c, double tol);

// The arc from a to c through b, built from its centre: the crossing of the bisectors of a-b
// and b-c, or, for (nearly) collinear points, the point 1000 |c - a| to the left of a->c on the
// bisector of a-c, which gives an almost straight counter-clockwise arc. An arc through three
// points turns the way a -> b -> c turns, so it passes through b. New, the caller's; null when a
// and c coincide or a point is not finite.
CArc2d* ArcFromThreePoints(const CVec2<double>& a, const CVec2<double>& b, const CVec2<double>& c);

// The point at the mean of the curve's start and end parameters.
CVec2<double> CurveMidPoint(const CCurve2d& curve);

// A curve an edit may put into a polygon: made, not degenerate, its ends finite, inside the
// modeling range and apart.
bool IsEditableCurve(const CCurve2d* curve);

// One change to a loop, at a position counted after the edits before it. The holder keeps a
// new curve alive until the polygon holds it.
struct CurveEdit {
  enum Kind { kReplace, kInsert, kDelete };
  Kind kind;
  int position;
  CRefPtr<CCurve2d> curve;  // null for kDelete
};

// The edits that replace the curve at position, insert before it, or remove it.
inline CurveEdit ReplaceCurve(int position, CCurve2d* curve) {
  return {CurveEdit::kReplace, position, CRefPtr<CCurve2d>(curve)};
}
inline CurveEdit InsertCurveAt(int position, CCurve2d* curve) {
  return {CurveEdit::kInsert, position, CRefPtr<CCurve2d>(curve)};
}
inline CurveEdit RemoveCurve(int position) {
  return {CurveEdit::kDelete, position, CRefPtr<CCurve2d>()};
}

// Applies the edits in order to the loop, after checking that every new curve is editable and
// every position exists; false, the polygon unchanged, otherwise.
bool ApplyCurveEdits(CPolygon& polygon, int loop, const std::vector<CurveEdit>& edits);

}  // namespace ormo
