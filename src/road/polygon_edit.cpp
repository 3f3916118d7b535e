#include "road/polygon_edit.h"

#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

// The unit vector along v, or the zero vector when v is shorter than DBL_EPSILON.
CVec2<double> UnitOrZero(const CVec2<double>& v) {
  double length = v.Length();
  if (!(length >= DBL_EPSILON)) return {0, 0};
  return v / length;
}

// Distance of p from the line through q along the unit (or zero) direction d.
double DistanceFromLine(const CVec2<double>& p, const CVec2<double>& q, const CVec2<double>& d) {
  return std::fabs((p - q).Cross(d));
}

// v normalised when its squared length exceeds 1e-24, else as it is.
CVec2<double> NormalizedIfLong(const CVec2<double>& v) {
  double square = v.SquareLength();
  return square > 1e-24 ? v / std::sqrt(square) : v;
}

}  // namespace

bool ArePointsNearlyCollinear(const CVec2<double>& a, const CVec2<double>& b,
                              const CVec2<double>& c, double tol) {
  double square = tol * tol;
  if ((a - b).SquareLength() <= square || (b - c).SquareLength() <= square ||
      (a - c).SquareLength() <= square)
    return true;
  double reach = tol + 1e-12;
  return DistanceFromLine(a, b, UnitOrZero(c - b)) <= reach ||
         DistanceFromLine(b, a, UnitOrZero(c - a)) <= reach ||
         DistanceFromLine(c, a, UnitOrZero(b - a)) <= reach;
}

CArc2d* ArcFromThreePoints(const CVec2<double>& a, const CVec2<double>& b, const CVec2<double>& c) {
  if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c)) return nullptr;
  // Coincident ends would make the centre form a full circle.
  if ((c - a).SquareLength() <= 1e-24) return nullptr;
  double r = (c - a).Length();
  CVec2<double> u = NormalizedIfLong(b - a);
  CVec2<double> w = NormalizedIfLong(c - b);
  double det = u.x * w.y - w.x * u.y;
  CVec2<double> centre;
  int sense = 1;
  if (std::fabs(det) > 1e-12) {
    // The centre is equidistant from a and b, and from b and c: it lies on both bisectors.
    double k1 = u.Dot((a + b) * 0.5);
    double k2 = w.Dot((b + c) * 0.5);
    centre = CVec2<double>((k1 * w.y - k2 * u.y) / det, (u.x * k2 - w.x * k1) / det);
    // The arc runs the way the points turn, so that it passes through b.
    sense = det > 0 ? 1 : -1;
  } else {
    // 1000 chords away on the bisector of the chord, so that both ends lie on the circle (a
    // centre above b would miss c by (|c - X| - |a - X|) wherever b is off the chord's middle).
    CVec2<double> d = (c - a) / r;
    centre = (a + c) * 0.5 + CVec2<double>(-d.y, d.x) * (r / 0.001);
  }
  auto* arc = new CArc2d(centre, a, c, sense);
  if (arc->IsDegenerate()) {
    arc->Free();
    return nullptr;
  }
  return arc;
}

CVec2<double> CurveMidPoint(const CCurve2d& curve) {
  return curve.GetPoint(0.5 * (curve.StartT() + curve.EndT()));
}

bool IsEditableCurve(const CCurve2d* curve) {
  if (!curve || curve->IsDegenerate()) return false;
  CVec2<double> start = curve->StartPoint(), end = curve->EndPoint();
  return IsModelPoint(start) && IsModelPoint(end) && (end - start).SquareLength() > 1e-24;
}

bool ApplyCurveEdits(CPolygon& polygon, int loop, const std::vector<CurveEdit>& edits) {
  CLoop* target = polygon.GetLoop(loop);
  if (!target || edits.empty()) return false;
  // Walk the edits on the curve count first: nothing may change unless every one applies.
  int count = target->CoedgeCount();
  for (const CurveEdit& edit : edits) {
    bool hasCurve = edit.kind != CurveEdit::kDelete;
    if (hasCurve && !IsEditableCurve(edit.curve.Get())) return false;
    int last = edit.kind == CurveEdit::kInsert ? count : count - 1;
    if (edit.position < 0 || edit.position > last) return false;
    count += edit.kind == CurveEdit::kInsert ? 1 : edit.kind == CurveEdit::kDelete ? -1 : 0;
  }
  for (const CurveEdit& edit : edits) {
    if (edit.kind != CurveEdit::kInsert) polygon.DeleteCurve(edit.position, loop);
    if (edit.kind != CurveEdit::kDelete)
      polygon.InsertCurve(edit.position, edit.curve.Get(), loop, false);
  }
  return true;
}

}  // namespace ormo
