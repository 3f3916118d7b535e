// CPolygonOperator's vertex edits: appending, inserting, deleting and moving vertices, with the
// neighbouring curves rebuilt so that the loop stays joined.

#include <cfloat>
#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/road.h"
#include "road/polygon_edit.h"

namespace ormo {
namespace {

// The unit normal of from->to on the left (side +1) or the right (side -1); zero when the
// segment is shorter than DBL_EPSILON.
CVec2<double> SideNormal(const CVec2<double>& from, const CVec2<double>& to, int side) {
  CVec2<double> d = to - from;
  double length = d.Length();
  if (!(length >= DBL_EPSILON)) return {0, 0};
  return CVec2<double>(-d.y, d.x) * (side / length);
}

// The arc from a to b whose height over its chord is ratio times the chord, bulging to side.
CCurve2d* ArcWithHeightRatio(const CVec2<double>& a, const CVec2<double>& b, double ratio,
                             int side) {
  CVec2<double> through = (a + b) * 0.5 + SideNormal(a, b, side) * ((b - a).Length() * ratio);
  return new CArc2d(a, b, through);
}

// The arc from a to c through b; the almost straight arc of ArcFromThreePoints when the three
// points are (nearly) collinear, where the three-point form has no circle.
CCurve2d* ArcThrough(const CVec2<double>& a, const CVec2<double>& b, const CVec2<double>& c) {
  if (ArePointsNearlyCollinear(a, b, c, kEditCollinearTolerance))
    return ArcFromThreePoints(a, b, c);
  return new CArc2d(a, c, b);
}

}  // namespace

bool CPolygonOperator::AppendVertex(int loopIndex, const CVec2<double>& point) {
  CLoop* loop = m_polygon ? m_polygon->GetLoop(loopIndex) : nullptr;
  if (!loop || loop->CoedgeCount() == 0 || !IsModelPoint(point)) return false;
  CCurve2d* last = loop->GetCurve(loop->CoedgeCount() - 1);
  CVec2<double> end = last->EndPoint();
  CCurve2d* added = nullptr;
  if (last->Type() == kCurve2dLine) added = new CLine2d(end, point);
  if (last->Type() == kCurve2dArc) added = ArcWithHeightRatio(end, point, 1.0 / 3.0, 1);
  if (!added) return false;
  return ApplyCurveEdits(*m_polygon, loopIndex, {InsertCurveAt(loop->CoedgeCount(), added)});
}

bool CPolygonOperator::InsertVertex(int loopIndex, int curveIndex, const CVec2<double>& point) {
  CCurve2d* c = GetCurve(loopIndex, curveIndex);
  if (!c || !IsModelPoint(point)) return false;
  CVec2<double> start = c->StartPoint(), end = c->EndPoint();
  CCurve2d* first = nullptr;
  CCurve2d* second = nullptr;
  if (c->Type() == kCurve2dLine) {
    first = new CLine2d(start, point);
    second = new CLine2d(point, end);
  } else if (c->Type() == kCurve2dArc) {
    CVec2<double> mid = CurveMidPoint(*c);
    double height = ((start + end) * 0.5 - mid).Length();
    double chord = (end - start).Length();
    // A closed arc has no chord to keep a ratio to.
    if (!(chord * chord > 1e-24)) return false;
    int side = (end - start).Cross(mid - start) > 1e-12 ? 1 : -1;
    first = ArcWithHeightRatio(start, point, height / chord, side);
    second = ArcWithHeightRatio(point, end, height / chord, side);
  } else {
    return false;
  }
  return ApplyCurveEdits(*m_polygon, loopIndex,
                         {ReplaceCurve(curveIndex, first), InsertCurveAt(curveIndex + 1, second)});
}

bool CPolygonOperator::DeleteVertex(int loopIndex, int vertexIndex) {
  CLoop* loop = m_polygon ? m_polygon->GetLoop(loopIndex) : nullptr;
  if (!loop) return false;
  int n = loop->CoedgeCount();
  if (vertexIndex < 0 || vertexIndex > n || n == 0) return false;
  if (vertexIndex == 0) return m_polygon->DeleteCurve(0, loopIndex);
  if (vertexIndex == n) return m_polygon->DeleteCurve(n - 1, loopIndex);
  // The two curves meeting at the vertex become one line, whatever they were.
  CVec2<double> start = loop->GetCurve(vertexIndex - 1)->StartPoint();
  CVec2<double> end = loop->GetCurve(vertexIndex)->EndPoint();
  return ApplyCurveEdits(
      *m_polygon, loopIndex,
      {ReplaceCurve(vertexIndex - 1, new CLine2d(start, end)), RemoveCurve(vertexIndex)});
}

bool CPolygonOperator::MoveVertex(int loopIndex, int curveIndex, int handle,
                                  const CVec2<double>& point) {
  std::vector<CCurve2d*> curves;
  GetCurves(loopIndex, curves);
  int n = static_cast<int>(curves.size());
  if (curveIndex < 0 || curveIndex >= n || !IsModelPoint(point)) return false;
  if (handle < 0 || handle > 2) return false;
  CCurve2d* c = curves[curveIndex];
  CCurve2d* prev = curveIndex > 0 ? curves[curveIndex - 1] : nullptr;
  CCurve2d* next = curveIndex < n - 1 ? curves[curveIndex + 1] : nullptr;
  CVec2<double> start = c->StartPoint(), end = c->EndPoint(), mid = CurveMidPoint(*c);
  bool isLine = c->Type() == kCurve2dLine, isArc = c->Type() == kCurve2dArc;

  // Each rebuilt curve takes the place of the one it replaces; a neighbour that cannot follow
  // (a curve of another type) refuses the whole edit, so the loop never comes apart.
  std::vector<CurveEdit> edits;
  if (handle == 0) {
    if (prev) edits.push_back(ReplaceCurve(curveIndex - 1, EditPreviousCurve(prev, point)));
    if (isLine) edits.push_back(ReplaceCurve(curveIndex, new CLine2d(point, end)));
    if (isArc) edits.push_back(ReplaceCurve(curveIndex, ArcThrough(point, mid, end)));
  } else if (handle == 1) {
    if (isLine) {
      CVec2<double> shift = point - mid;
      CVec2<double> newStart = start + shift, newEnd = end + shift;
      if (prev) edits.push_back(ReplaceCurve(curveIndex - 1, EditPreviousCurve(prev, newStart)));
      edits.push_back(ReplaceCurve(curveIndex, new CLine2d(newStart, newEnd)));
      if (next) edits.push_back(ReplaceCurve(curveIndex + 1, EditNextCurve(next, newEnd)));
    }
    if (isArc) edits.push_back(ReplaceCurve(curveIndex, ArcThrough(start, point, end)));
  } else {
    if (isLine) edits.push_back(ReplaceCurve(curveIndex, new CLine2d(start, point)));
    if (isArc) edits.push_back(ReplaceCurve(curveIndex, ArcThrough(start, mid, point)));
    if ((isLine || isArc) && next)
      edits.push_back(ReplaceCurve(curveIndex + 1, EditNextCurve(next, point)));
  }
  return ApplyCurveEdits(*m_polygon, loopIndex, edits);
}

}  // namespace ormo
