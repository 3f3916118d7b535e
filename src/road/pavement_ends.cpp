// The pavement outlines that need no caps between two offsets: the ring of a closed centre line,
// and the outline of a centre line one of whose offsets vanished.
#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/road.h"
#include "road/pavement.h"
#include "road/smoothing.h"

namespace ormo {

namespace {

bool HasCurves(const CCoedgeList* list) { return list && list->CoedgeCount() > 0; }

// Adds the loop made of list (taken over) and, where its ends do not meet, the line closing it
// from its end back to its start; reversed when asked.
void AddRingLoop(CPolygon* polygon, CCoedgeList* list, bool reverse) {
  CRefPtr<CLoop> loop(new CLoop());
  const CVec2<double> start = list->StartPoint(), end = list->EndPoint();
  loop->AddCoedgeList(list);
  // The offset of a closed centre line is closed already, up to the offsetting's rounding; a
  // closing line of zero length would only make a degenerate coedge.
  AddConnector(loop.Get(), end, start);
  if (reverse) loop->Reverse();
  polygon->AddLoop(loop.Get(), true);
}

// Appends a coedge that takes the line itself and returns it.
CCoedge* AddLineCoedge(CLoop* loop, CLine2d* line) {
  CRefPtr<CCoedge> coedge(new CCoedgeEx(line, false));
  loop->AddCoedge(coedge.Get());
  return coedge.Get();
}

}  // namespace

bool GPavement::IsClosedPath() {
  if (!m_path || m_path->CoedgeCount() <= 1) return false;
  const CCurve2d* first = m_path->GetCurve(0);
  const CCurve2d* last = m_path->GetCurve(m_path->CoedgeCount() - 1);
  if (!first || !last) return false;
  const double d = (m_path->EndPoint() - m_path->StartPoint()).Length();
  const double tol = m_tolerance == 0 ? std::max(d * 1e-12, 1e-12) : m_tolerance;
  CVec2<double> ts = first->StartVt(), te = last->EndVt();
  CVec2Normalize(ts, kShortVector);
  CVec2Normalize(te, kShortVector);
  return d <= tol && ts * te > 0;
}

CPolygon* GPavement::GetConnectedPathPavement(CCoedgeList* rightList, CCoedgeList* leftList) {
  // Taken over: the loops keep the lists they use, the others are released with these holders.
  CRefPtr<CCoedgeList> holdRight(rightList), holdLeft(leftList);
  if (!HasCurves(rightList) && !HasCurves(leftList)) return nullptr;
  CPolygon* polygon = new CPolygon();
  ScopeGuard releasePolygon([&] { ReleaseObject(polygon); });
  if (!HasCurves(rightList)) {
    AddRingLoop(polygon, leftList, false);
  } else {
    AddRingLoop(polygon, rightList, false);
    if (HasCurves(leftList)) AddRingLoop(polygon, leftList, true);
  }
  ReverseIfNegative(polygon);
  CPolygon* result = polygon;
  polygon = nullptr;
  return result;
}

CPolygon* GPavement::IsOnePathDegeneratePavement(CCoedgeList* centre, CCoedgeList* /*other*/,
                                                 CCoedgeList* survivor, CCoedge** startCap,
                                                 CCoedge** endCap) {
  CRefPtr<CCoedgeList> holdSurvivor(survivor);
  if (!HasCurves(centre) || !HasCurves(survivor)) return nullptr;
  const CVec2<double> ss = survivor->StartPoint(), se = survivor->EndPoint();
  const CVec2<double> cs = centre->StartPoint(), ce = centre->EndPoint();
  // Lines through the centre line's ends, from the survivor's end points across the vanished
  // side, long enough to reach any crossing within the pavement.
  const double reach = m_leftWidth + m_rightWidth;
  CRefPtr<CLine2d> endLine(new CLine2d(se, ce));
  CRefPtr<CLine2d> startLine(new CLine2d(cs, ss));
  endLine->Extend(reach, true);
  startLine->Extend(reach, false);

  CCurvCurvIntersector intersector;
  CCurvCurvInt* crossings = nullptr;
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(crossings); });
  intersector.Intersect(endLine.Get(), startLine.Get(), &crossings);
  // Every entry cuts both lines; the last one holds. Lines along one carrier (the ends of a
  // half turn) overlap: they are cut at the overlap's middle.
  for (const CCurvCurvInt* c = crossings; c; c = c->next) {
    const bool point = c->kind == 0;
    endLine->SetEndT(point ? c->t1 : (c->t1 + c->t1End) / 2);
    startLine->SetStartT(point ? c->t2 : (c->t2 + c->t2End) / 2);
  }

  CPolygon* polygon = new CPolygon();
  ScopeGuard releasePolygon([&] { ReleaseObject(polygon); });
  CRefPtr<CLoop> loop(new CLoop());
  loop->AddCoedgeList(survivor);
  CCoedge* endCoedge = AddLineCoedge(loop.Get(), endLine.Get());
  CCoedge* startCoedge = AddLineCoedge(loop.Get(), startLine.Get());
  polygon->AddLoop(loop.Get(), true);
  ReverseIfNegative(polygon);
  if (startCap) *startCap = startCoedge;
  if (endCap) *endCap = endCoedge;
  CPolygon* result = polygon;
  polygon = nullptr;
  return result;
}

}  // namespace ormo
