// CPolygonOperator: construction, the curve and shape edits, the whole-polygon moves and the
// hand-back. The vertex edits are in polygon_operator_vertex.cpp.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/road.h"
#include "road/polygon_edit.h"

namespace ormo {
namespace {

// A curve the caller hands over: made, not degenerate, its ends inside the modeling range (a
// full circle, whose ends meet, is allowed).
bool IsAcceptableCurve(const CCurve2d* curve) {
  return curve && !curve->IsDegenerate() && IsModelPoint(curve->StartPoint()) &&
         IsModelPoint(curve->EndPoint());
}

}  // namespace

// Edits work on a clone, so the caller's polygon stays as it was until it fetches the result with
// GetModifiedPolygon. A null polygon gives an operator whose edits do nothing or report failure.
CPolygonOperator::CPolygonOperator(CPolygon* polygon)
    : m_polygon(polygon ? polygon->Clone() : nullptr) {}

CPolygonOperator::~CPolygonOperator() {
  if (m_polygon) m_polygon->Free();
  m_polygon = nullptr;
}

// The polygon's own calls take the curve index before the loop index, the reverse of this class's
// order; keep the swap when adding calls.
CCurve2d* CPolygonOperator::GetCurve(int loopIndex, int curveIndex) {
  return m_polygon ? m_polygon->GetCurve(curveIndex, loopIndex) : nullptr;
}

// The vector is emptied before the loop is looked up, so a bad loop index leaves it empty rather
// than holding old pointers.
void CPolygonOperator::GetCurves(int loopIndex, std::vector<CCurve2d*>& curves) {
  curves.clear();
  CLoop* loop = m_polygon ? m_polygon->GetLoop(loopIndex) : nullptr;
  if (!loop) return;
  for (int i = 0; i < loop->CoedgeCount(); ++i) curves.push_back(loop->GetCurve(i));
}

// Builds a new curve with the old start and its end moved to point; the polygon is not touched. An
// arc is rebuilt through its old middle point, so its radius and centre may change. Other curve
// types give null.
CCurve2d* CPolygonOperator::EditPreviousCurve(CCurve2d* curve, const CVec2<double>& point) {
  if (!curve) return nullptr;
  if (curve->Type() == kCurve2dLine) return new CLine2d(curve->StartPoint(), point);
  if (curve->Type() == kCurve2dArc)
    return new CArc2d(curve->StartPoint(), point, CurveMidPoint(*curve));
  return nullptr;
}

// The mirror of EditPreviousCurve: the end stays and the start moves to point.
CCurve2d* CPolygonOperator::EditNextCurve(CCurve2d* curve, const CVec2<double>& point) {
  if (!curve) return nullptr;
  if (curve->Type() == kCurve2dLine) return new CLine2d(point, curve->EndPoint());
  if (curve->Type() == kCurve2dArc)
    return new CArc2d(point, curve->EndPoint(), CurveMidPoint(*curve));
  return nullptr;
}

int CPolygonOperator::AppendCurve(int loopIndex, CCurve2d* curve) {
  // The curve is ours from here: one counted reference, dropped on every path.
  CRefPtr<CCurve2d> owned(curve);
  if (!m_polygon || !IsAcceptableCurve(curve)) return -1;
  return m_polygon->AddCurve(curve, loopIndex, false);
}

bool CPolygonOperator::InsertCurve(int loopIndex, int curveIndex, CCurve2d* curve) {
  CRefPtr<CCurve2d> owned(curve);
  if (!m_polygon || !IsAcceptableCurve(curve)) return false;
  // The polygon reports the insertion as an index, negative on failure, which becomes a bool here.
  return m_polygon->InsertCurve(curveIndex, curve, loopIndex, false) >= 0;
}

bool CPolygonOperator::DeleteCurve(int loopIndex, int curveIndex) {
  return m_polygon && m_polygon->DeleteCurve(curveIndex, loopIndex);
}

// Cuts at the place on the curve nearest to point, which need not lie on it: for a line from (0,0)
// to (10,0), the point (4,3) cuts at (4,0).
bool CPolygonOperator::SplitCurve(int loopIndex, int curveIndex, const CVec2<double>& point) {
  CCurve2d* c = GetCurve(loopIndex, curveIndex);
  if (!c || !IsModelPoint(point)) return false;
  if (c->Type() != kCurve2dLine && c->Type() != kCurve2dArc) return false;
  CCurve2dMindist nearest(c, true);
  if (!nearest.SetQueryPoint(point)) return false;
  CVec2<double> p = nearest.GetPoint();
  double t = nearest.GetParam();
  CVec2<double> start = c->StartPoint(), end = c->EndPoint();
  // A cut within 1e-12 of either end (1e-24 squared) would leave a piece with no length.
  if ((p - start).SquareLength() <= 1e-24 || (p - end).SquareLength() <= 1e-24) return false;
  CCurve2d* first;
  CCurve2d* second;
  if (c->Type() == kCurve2dLine) {
    first = new CLine2d(start, p);
    second = new CLine2d(p, end);
  } else {
    // Each half passes through the point half-way along it, so both stay on the circle.
    first = new CArc2d(start, p, c->GetPoint(0.5 * (c->StartT() + t)));
    second = new CArc2d(p, end, c->GetPoint(0.5 * (c->EndT() + t)));
  }
  // Positions count after earlier edits: for curve 2, the first half replaces it at 2 and the
  // second goes in at 3. The replacement removes c from the loop, so everything needed from c is
  // read before this call.
  return ApplyCurveEdits(*m_polygon, loopIndex,
                         {ReplaceCurve(curveIndex, first), InsertCurveAt(curveIndex + 1, second)});
}

bool CPolygonOperator::ConvertArcToLine(int loopIndex, int curveIndex) {
  CCurve2d* c = GetCurve(loopIndex, curveIndex);
  if (!c || c->Type() != kCurve2dArc) return false;
  // A full-circle arc has no chord, so its line fails IsEditableCurve and the arc stays.
  return ApplyCurveEdits(*m_polygon, loopIndex,
                         {ReplaceCurve(curveIndex, new CLine2d(c->StartPoint(), c->EndPoint()))});
}

bool CPolygonOperator::ConvertLineToArc(int loopIndex, int curveIndex, const CVec2<double>& point) {
  CCurve2d* c = GetCurve(loopIndex, curveIndex);
  if (!c || c->Type() != kCurve2dLine || !IsModelPoint(point)) return false;
  return ApplyCurveEdits(
      *m_polygon, loopIndex,
      {ReplaceCurve(curveIndex, new CArc2d(c->StartPoint(), c->EndPoint(), point))});
}

namespace {

// Swaps the moved clone in when it stayed inside the modeling range; releases the loser.
void KeepIfInRange(CPolygon*& polygon, CPolygon* moved) {
  // An empty polygon has no extent to test, so its clone is accepted.
  if (!moved->IsEmpty() && !IsModelBox(moved->Box())) {
    moved->Free();
    return;
  }
  // The parameter is a reference to m_polygon, so the old polygon must be freed before the pointer
  // is overwritten.
  polygon->Free();
  polygon = moved;
}

}  // namespace

// A move that would leave the modeling range is dropped without notice. After a successful one,
// curve pointers fetched earlier belong to the freed polygon and must be fetched again.
void CPolygonOperator::Move(const CVec2<double>& offset) {
  if (!m_polygon || !IsFinite(offset)) return;
  CPolygon* moved = m_polygon->Clone();
  moved->Move(offset);
  KeepIfInRange(m_polygon, moved);
}

void CPolygonOperator::Rotate(const CVec2<double>& centre, double angle) {
  if (!m_polygon || !IsFinite(centre) || !std::isfinite(angle)) return;
  CPolygon* rotated = m_polygon->Clone();
  rotated->Rotate(centre, angle);
  KeepIfInRange(m_polygon, rotated);
}

// Hands out a copy, so later edits here do not reach it.
CPolygon* CPolygonOperator::GetModifiedPolygon() {
  return m_polygon ? m_polygon->Clone() : nullptr;
}

}  // namespace ormo
