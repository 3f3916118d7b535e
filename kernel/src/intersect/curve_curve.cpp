// CCurvCurvIntersector and the prepared planar curve.
#include <cmath>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/tolerance.h"

#include "exact/analytic.h"
#include "intersect/curve_pairs.h"

namespace ormo {

// The global tolerances are read at construction; changing them later does not affect an existing
// object.
CIntersectTolerance::CIntersectTolerance()
    : m_distEpsilon(g_DistEpsilon),
      m_angleEpsilon(g_AngleEpsilon),
      m_parallelEpsilon(g_ParallelEpsilon) {}

namespace {

template <class Box>
bool BoxesApart(const Box& a, const Box& b, double tol) {
  // An empty box proves nothing about the curve's position, so the pair goes on to the solvers.
  if (a.IsEmpty() || b.IsEmpty()) return false;
  return !a.Intersects(b, tol);
}

template <class Curve>
bool UsableCurve(const Curve* c) {
  // Both ends must be finite, which turns away unbounded lines before any solver runs.
  return c && !c->GetRange().IsEmpty() && std::isfinite(c->StartT()) && std::isfinite(c->EndT());
}

}  // namespace

namespace {

bool MeetExact(const CCurve2d& a, const CCurve2d& b, const CIntersectTolerance& t,
               isect::Meetings& m) {
  return isect::MeetLinesAndArcs(a, b, t, m);
}
bool MeetExact(const CCurve3d& a, const CCurve3d& b, const CIntersectTolerance& t,
               isect::Meetings& m) {
  return isect::MeetLines3(a, b, t, m);
}

// The exact solver when the pair has one, else the general one; then the end tests and the
// list. Returns the number of records.
template <class Curve, class Record>
int IntersectCurves(const Curve* c1, const Curve* c2, const CIntersectTolerance& t, Record** list) {
  // The list is cleared before the other early returns, so a caller that gets 0 can still read it
  // or pass it to the clearing method.
  if (!list) return 0;
  *list = nullptr;
  if (!UsableCurve(c1) || !UsableCurve(c2)) return 0;
  double tol = isect::UsableTolerance(t.m_distEpsilon);
  if (BoxesApart(c1->Box(), c2->Box(), tol)) return 0;
  isect::Meetings m;
  // True means that the exact solver handled the pair, even when it found no meeting; the general
  // solver runs only for pairs it does not know.
  if (!MeetExact(*c1, *c2, t, m)) isect::MeetGeneral(*c1, *c2, tol, m);
  // Runs after either solver, because the exact ones leave lines with a zero direction to the end
  // tests.
  isect::MeetEnds(*c1, *c2, tol, m);
  *list = isect::FinishMeetings(*c1, *c2, tol, m);
  int n = 0;
  for (Record* r = *list; r; r = r->next) ++n;
  return n;
}

}  // namespace

int CCurvCurvIntersector::Intersect(const CCurve2d* c1, const CCurve2d* c2, CCurvCurvInt** list) {
  return IntersectCurves(c1, c2, *this, list);
}

int CCurvCurvIntersector::Intersect(const CIntCurve2d* c1, const CIntCurve2d* c2,
                                    CCurvCurvInt** list) {
  if (!list) return 0;
  *list = nullptr;
  if (!c1 || !c2) return 0;
  // The stored boxes reject distant pairs without computing the curves' boxes again.
  if (BoxesApart(c1->Box(), c2->Box(), isect::UsableTolerance(m_distEpsilon))) return 0;
  return Intersect(c1->GetCurve(), c2->GetCurve(), list);
}

int CCurvCurvIntersector::Intersect(const CCurve3d* c1, const CCurve3d* c2, CCurve3dInt** list) {
  return IntersectCurves(c1, c2, *this, list);
}

void CCurvCurvIntersector::ClearCurvCurvInt(CCurvCurvInt* list) {
  while (list) {
    // The link is read before its record is deleted.
    CCurvCurvInt* next = list->next;
    delete list;
    list = next;
  }
}

void CCurvCurvIntersector::ClearCCurve3dInt(CCurve3dInt* list) {
  while (list) {
    CCurve3dInt* next = list->next;
    delete list;
    list = next;
  }
}

// The box is taken once, so changing the curve afterwards would leave it out of date.
CIntCurve2d::CIntCurve2d(const CCurve2d* curve) : m_curve(curve) {
  if (curve) m_box = curve->Box();
}

CIntCurve2d::~CIntCurve2d() = default;

// The object deletes itself and must come from new, as in buildIntCurve2d; it may not be used
// after this call.
void CIntCurve2d::Release(int /*flag*/) { delete this; }

CIntCurve2d* buildIntCurve2d(const CCurve2d* curve) {
  return curve ? new CIntCurve2d(curve) : nullptr;
}

}  // namespace ormo
