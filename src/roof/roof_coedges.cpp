// Making two consecutive coedges of a loop meet again after one of their curves changed, and
// the small curve tests the roof steps share.

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

// The test is directed: a's end against b's start, with a gap of exactly g_DistEpsilon still
// counting as met. Squared lengths avoid the root.
bool CurvesMeet(const CCurve2d* a, const CCurve2d* b) {
  CVec2<double> d = a->EndPoint() - b->StartPoint();
  return d.x * d.x + d.y * d.y <= g_DistEpsilon * g_DistEpsilon;
}

// The crossings of a and b, released with the owner.
struct Crossings {
  CCurvCurvInt* list = nullptr;
  ~Crossings() { CCurvCurvIntersector::ClearCurvCurvInt(list); }
  void Clear() {
    CCurvCurvIntersector::ClearCurvCurvInt(list);
    // Without the reset the destructor would release the same list a second time.
    list = nullptr;
  }
  int Count() const {
    int n = 0;
    for (CCurvCurvInt* r = list; r; r = r->next) ++n;
    return n;
  }
};

// Earlier results are dropped first, so one Crossings can serve several attempts. In the records
// t1 is a parameter on a and t2 one on b; callers must keep the argument order in mind when
// reading them.
int Intersect(const CCurve2d* a, const CCurve2d* b, Crossings& out, bool parallelTol) {
  out.Clear();
  CCurvCurvIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  if (parallelTol) intersector.m_parallelEpsilon = g_ParallelEpsilon;
  return intersector.Intersect(a, b, &out.list);
}

// The record nearest the reference parameter: a's end (flag true) or b's start; the first in
// list order on ties.
const CCurvCurvInt* Choose(const CCurvCurvInt* list, const CCurve2d* a, const CCurve2d* b,
                           bool flag) {
  // The list must not be empty, as its first record is read at once. Example: with flag true, a
  // ending at 10 and crossings at t1 = 4 and 9, the differences are 6 and 1, so the record at 9 is
  // chosen.
  const CCurvCurvInt* best = list;
  double ref = flag ? a->EndT() : b->StartT();
  double bestDiff = std::fabs((flag ? list->t1 : list->t2) - ref);
  for (const CCurvCurvInt* r = list->next; r; r = r->next) {
    double diff = std::fabs((flag ? r->t1 : r->t2) - ref);
    if (diff < bestDiff) {
      best = r;
      bestDiff = diff;
    }
  }
  return best;
}

// Moves only the end of a and the start of b, so the far ends of both curves stay where they were.
void TrimTo(CCurve2d* a, CCurve2d* b, const CCurvCurvInt* r) {
  a->SetEndT(r->t1);
  b->SetStartT(r->t2);
}

double Cross(const CVec2<double>& u, const CVec2<double>& v) { return u.x * v.y - u.y * v.x; }

}  // namespace

// For straight curves the law of sines bounds the way to the crossing by gap / sin(turn). A gap of
// 1 at a turn of 30 degrees gives 1 / 0.5 + 0.0001 = 2.0001. The floor of 0.01 limits nearly
// parallel curves to 100 times the gap.
double ExtendLengthOf(CCurve2d* a, CCurve2d* b) {
  double g = (a->EndPoint() - b->StartPoint()).Length();
  // Rounding can push the dot product of two unit tangents just past 1, which would put a negative
  // number under the root below.
  double c = std::clamp(a->EndVt().Dot(b->StartVt()), -1.0, 1.0);
  double s = std::max(0.01, std::sqrt(1 - c * c));
  return g / s + 0.0001;
}

double CalcExtendLength(CCurve2d* a, CCurve2d* b) {
  // A tiny positive length stands for "no extension needed"; correctCurveDirection compares it
  // with g_DistEpsilon to skip lengthening.
  if (CurvesMeet(a, b)) return 1e-12;
  return ExtendLengthOf(a, b);
}

// Tries the cheapest repair first: nothing if the curves meet, then a trim to an existing
// crossing, and only then lengthening both curves and trimming them back. The flag decides whether
// a's end or b's start is the reference when there are several crossings.
bool ConnectCoedgeCurves(CCoedge* a, CCoedge* b, bool flag, bool inPlace) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CCurve2d* first = a->Curve();
  CCurve2d* second = b->Curve();
  if (CurvesMeet(first, second)) return true;
  Crossings crossings;
  if (Intersect(first, second, crossings, true) > 0) {
    TrimTo(first, second, Choose(crossings.list, first, second, flag));
    return true;
  }
  double e = ExtendLengthOf(first, second);
  // Lengthening works on clones here, so a failed attempt can discard them without the coedges
  // having seen the longer curves.
  if (!inPlace) {
    first = first->Clone();
    second = second->Clone();
  }
  first->Extend(e, true);
  second->Extend(e, false);
  if (Intersect(first, second, crossings, true) == 0) {
    if (!inPlace) {
      first->Free();
      second->Free();
    }
    return false;
  }
  TrimTo(first, second, Choose(crossings.list, first, second, flag));
  if (!inPlace) {
    a->SetCurve(first);
    b->SetCurve(second);
  }
  return true;
}

// Trims but never lengthens, and insists on exactly one crossing: with two or more there is no
// rule here for picking one, so the joint is refused.
bool ConnectCoedgesWithoutExtension(CCoedge* a, CCoedge* b, bool inPlace) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  if (CurvesMeet(a->Curve(), b->Curve())) return true;
  CCurve2d* first = inPlace ? a->Curve() : a->Curve()->Clone();
  CCurve2d* second = inPlace ? b->Curve() : b->Curve()->Clone();
  ScopeGuard releaseCopies([&] {
    if (!inPlace) {
      ReleaseObject(first);
      ReleaseObject(second);
    }
  });
  Crossings crossings;
  if (Intersect(first, second, crossings, true) != 1) return false;
  if (crossings.list->kind != 0) return inPlace;
  TrimTo(first, second, crossings.list);
  if (!inPlace) {
    a->SetCurve(first);
    b->SetCurve(second);
    // The coedges now have the clones; clearing the pointers keeps the guard from releasing them.
    first = second = nullptr;
  }
  return true;
}

bool CRoofBuilder::connectCoes(CCoedge* a, CCoedge* b, bool flag) {
  return ConnectCoedgeCurves(a, b, flag, true);
}

bool CRoofBuilder::connectCoesWithoutExt(CCoedge* a, CCoedge* b) {
  return ConnectCoedgesWithoutExtension(a, b, true);
}

bool CRoofBuilder::connectLoop(CLoop* loop) {
  if (!loop) return false;
  bool all = true;
  for (int i = 0; i < loop->CoedgeCount(); ++i) {
    CCoedge* c = loop->GetCoedge(i);
    // The call stands before "&& all" on purpose: the other way round, the first failure would
    // short-circuit the remaining joints and leave them unconnected.
    all = connectCoes(c, c->GetNextCoedge(), true) && all;
  }
  return all;
}

// Finds where cur crosses its two neighbours and reverses it if it runs from next towards prev.
// The lengthening is done on clones, so of the three input curves only cur can change, and only by
// the reversal.
bool correctCurveDirection(CCurve2d* prev, CCurve2d* cur, CCurve2d* next) {
  if (!prev || !cur || !next) return false;
  CCurve2d* p = prev->Clone();
  CCurve2d* c = cur->Clone();
  CCurve2d* n = next->Clone();
  ScopeGuard release([&] {
    p->Free();
    c->Free();
    n->Free();
  });
  double e1 = 1.5 * CalcExtendLength(prev, cur);
  p->Extend(e1, true);
  c->Extend(e1, false);
  double e2 = CalcExtendLength(cur, next);
  if (e2 > g_DistEpsilon) {
    c->Extend(e2, true);
    n->Extend(e2, false);
  }
  auto nearest = [](const CCurvCurvInt* list, const CVec2<double>& target, bool onFirst) {
    const CCurvCurvInt* best = list;
    double bestD = ((onFirst ? list->point1 : list->point2) - target).Length();
    for (const CCurvCurvInt* r = list->next; r; r = r->next) {
      double d = ((onFirst ? r->point1 : r->point2) - target).Length();
      if (d < bestD) {
        best = r;
        bestD = d;
      }
    }
    return best;
  };
  Crossings before, after;
  if (Intersect(p, c, before, false) == 0) return false;
  double t1 = nearest(before.list, prev->EndPoint(), true)->t2;
  if (Intersect(c, n, after, false) == 0) return false;
  double t2 = nearest(after.list, next->EndPoint(), false)->t1;
  // Both values are parameters on cur's clone: t1 at the crossing with prev, t2 at the one with
  // next. With t1 = 8 and t2 = 2 the curve reaches next first, so it is turned round.
  if (t1 > t2) cur->Reverse();
  return true;
}

// The parameter may lie up to tol outside the range; the distance is measured relative to
// the curve's length, and absolutely for a curve of zero length, where the relative form
// would divide by zero.
template <class Curve, class Point>
bool PointOnCurve(const Point& p, Curve* c, double tol) {
  if (!c) return false;
  double t = c->GetNearestT(p, g_DistEpsilon);
  if (c->StartT() - t > tol || t - c->EndT() > tol) return false;
  double distance = (p - c->GetPoint(t)).Length();
  double length = c->Length();
  if (length <= 0) return distance < tol;
  // With tol 0.001, a point 0.5 away from a curve of length 1000 passes (0.0005), while the same
  // offset from a curve of length 100 fails (0.005).
  return tol > distance / length;
}

bool isPointOnCurve2d(const CVec2<double>& p, CCurve2d* c, double tol) {
  return PointOnCurve(p, c, tol);
}

bool isPointOnCurve3d(const CVec3<double>& p, CCurve3d* c, double tol) {
  return PointOnCurve(p, c, tol);
}

namespace {

// The directions of a and b where they meet: at their first crossing, else at the end of
// `probe` nearer the other curve (probeB: b's ends against a).
void DirectionsAtMeeting(CCurve2d* a, CCurve2d* b, bool probeB, CVec2<double>& u,
                         CVec2<double>& v) {
  Crossings crossings;
  if (Intersect(a, b, crossings, false) > 0) {
    u = a->GetFirstDer(crossings.list->t1);
    v = b->GetFirstDer(crossings.list->t2);
    return;
  }
  // Only the probe's two ends are measured against the other curve; on equal distances its end
  // point is used. Whichever curve is probed, u is handed back for a and v for b.
  CCurve2d* probe = probeB ? b : a;
  CCurve2d* other = probeB ? a : b;
  CCurve2dMindist dist(other, true);
  dist.SetQueryPoint(probe->StartPoint());
  double tStart = dist.GetParam(), dStart = dist.GetDistance();
  dist.SetQueryPoint(probe->EndPoint());
  double tEnd = dist.GetParam(), dEnd = dist.GetDistance();
  bool startNearer = dEnd > dStart;
  CVec2<double> own = startNearer ? probe->StartVt() : probe->EndVt();
  CVec2<double> across = other->GetFirstDer(startNearer ? tStart : tEnd);
  u = probeB ? across : own;
  v = probeB ? own : across;
}

}  // namespace

// True while the unsigned angle between the directions is at most 90 degrees. The lengths of the
// derivatives do not matter, as atan2 depends only on their ratio.
bool isSameDirection(CCurve2d* a, CCurve2d* b) {
  if (!a || !b) return false;
  CVec2<double> u, v;
  DirectionsAtMeeting(a, b, false, u, v);
  return std::fabs(std::atan2(Cross(u, v), u.Dot(v))) <= kPi / 2;
}

// For a heading along (1, 0) and b along (0, 1) the cross product is 1, a left turn. Parallel and
// exactly opposed directions give 0 and count as not left.
bool isLeftTurn(CCurve2d* a, CCurve2d* b) {
  if (!a || !b) return false;
  CVec2<double> u, v;
  DirectionsAtMeeting(a, b, true, u, v);
  return Cross(u, v) > 0;
}

}  // namespace ormo

namespace ormo {

// No meeting test: two curves that already touch are trimmed to their crossing there.
bool CRoofBuilder::connectCoesMinT(CCoedge* a, CCoedge* b) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CCurve2d* first = a->Curve();
  CCurve2d* second = b->Curve();
  CCurvCurvIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  intersector.m_parallelEpsilon = g_ParallelEpsilon;
  CCurvCurvInt* list = nullptr;
  intersector.Intersect(first, second, &list);
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(list); });
  if (!list) return false;
  const CCurvCurvInt* chosen = list;
  if (list->next) {
    // The first two records are compared by their parameter on the first curve: with t1 = 7 and
    // then 3, the second is taken; on a tie the first stays.
    if (list->next->t1 < list->t1) chosen = list->next;
  } else if (list->kind != 0) {
    return true;
  }
  first->SetEndT(chosen->t1);
  second->SetStartT(chosen->t2);
  return true;
}

// One curve stays; the other is trimmed (or lengthened) to the fixed curve's end point.
bool CRoofBuilder::connectCoesByFixedCoe(CCoedge* a, CCoedge* b, bool fixFirst) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CCurve2d* first = a->Curve();
  CCurve2d* second = b->Curve();
  if ((first->EndPoint() - second->StartPoint()).SquareLength() <= g_DistEpsilon * g_DistEpsilon)
    return true;
  CCurve2d* moved = fixFirst ? second : first;
  CVec2<double> fixed = fixFirst ? first->EndPoint() : second->StartPoint();
  // The tolerance is relative to the length of the moved curve, as in PointOnCurve, not a plain
  // distance.
  if (!isPointOnCurve2d(fixed, moved, m_eps)) {
    CVec2<double> end = fixFirst ? moved->StartPoint() : moved->EndPoint();
    // Lengthens the end facing the joint: the start of the second curve or the end of the first.
    // Twice the straight gap leaves room for a curved path, so a gap of 3 adds 6, and the surplus
    // is trimmed below.
    moved->Extend(2 * (fixed - end).Length(), !fixFirst);
    if (!isPointOnCurve2d(fixed, moved, m_eps)) return false;
  }
  // The parameter is looked up only after any lengthening, so that it refers to the curve as it
  // now stands.
  double t = moved->GetNearestT(fixed, g_DistEpsilon);
  if (fixFirst)
    moved->SetStartT(t);
  else
    moved->SetEndT(t);
  return true;
}

}  // namespace ormo
