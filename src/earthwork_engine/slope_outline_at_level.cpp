// Where the slope faces of an outline on an inclined bottom plane cut a level: one trace per
// base edge, joined at their meetings into a closed outline with its edge maps.
#include <cfloat>
#include <cmath>

#include "earthwork_engine/bottom_plane_slopes.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Below this a tangent component or cos(a) counts as zero.
constexpr double kTiny = 1e-12;
// Joins that lie farther along an arc than this many of its lengths are not taken.
constexpr double kArcJoinReach = 1.5;
// Lines are extended by this many box diagonals to find where they meet.
constexpr double kLineExtension = 20.0;
// An outline coarser than this many g_DistEpsilon is rejected.
constexpr double kCoarseOutline = 1000.0;

// The list of one intersection, released with the holder.
struct Meetings {
  CCurvCurvInt* head = nullptr;
  Meetings() = default;
  Meetings(const Meetings&) = delete;
  Meetings& operator=(const Meetings&) = delete;
  ~Meetings() { CCurvCurvIntersector::ClearCurvCurvInt(head); }
  bool Empty() const { return head == nullptr; }
  // Hands the list over.
  CCurvCurvInt* Release() {
    CCurvCurvInt* list = head;
    head = nullptr;
    return list;
  }
  // Keeps only the given record of the list (which must hold it) as its single record.
  void KeepOnly(CCurvCurvInt* kept) {
    CCurvCurvInt* list = head;
    head = kept;
    for (CCurvCurvInt** p = &list; *p;) {
      if (*p == kept) {
        *p = kept->next;
        kept->next = nullptr;
        break;
      }
      p = &(*p)->next;
    }
    CCurvCurvIntersector::ClearCurvCurvInt(list);
  }
};

bool Near(const CVec2<double>& p, const CVec2<double>& q) {
  return (p - q).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
}

// Removes every meeting at the far ends of the pair (a's start and b's end at once): on a loop of
// two traces these close the loop and are not the join sought.
void DropClosingMeeting(const CCurve2d* a, const CCurve2d* b, Meetings& list) {
  const CVec2<double> as = a->StartPoint();
  const CVec2<double> be = b->EndPoint();
  for (CCurvCurvInt** p = &list.head; *p;) {
    CCurvCurvInt* record = *p;
    if (Near(record->point1, as) && Near(record->point1, be)) {
      *p = record->next;
      record->next = nullptr;
      CCurvCurvIntersector::ClearCurvCurvInt(record);
      continue;
    }
    p = &record->next;
  }
}

// Which end decides between two meetings: the a-rule when a is an arc (the meeting farther
// along a), the b-rule when only b is (the meeting earlier on b).
enum class JoinRule { kNone, kA, kB };

JoinRule RuleOf(const CCurve2d* a, const CCurve2d* b) {
  if (a->Type() == kCurve2dArc) return JoinRule::kA;
  if (b->Type() == kCurve2dArc) return JoinRule::kB;
  return JoinRule::kNone;
}

void Intersect(const CCurve2d* a, const CCurve2d* b, Meetings& out, double tol) {
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(tol);
  intersector.Intersect(a, b, &out.head);
}

// Of the two first meetings the one the rule prefers (direct intersection).
void ChooseDirectMeeting(JoinRule rule, Meetings& list) {
  CCurvCurvInt* first = list.head;
  CCurvCurvInt* second = first ? first->next : nullptr;
  if (!second || rule == JoinRule::kNone) return;
  const bool takeSecond = rule == JoinRule::kA ? second->t1 > first->t1 : second->t2 < first->t2;
  list.KeepOnly(takeSecond ? second : first);
}

// Both one-sided extensions reach the other trace: the shorter extension wins.
void ChooseShorterExtension(const CCurve2d* a, const CCurve2d* b, const CCurve2d* ea,
                            const CCurve2d* eb, Meetings& l1, Meetings& l2, Meetings& result) {
  const double eps = g_DistEpsilon;
  const double len1 = ea->Length(ea->GetNearestT(a->EndPoint(), eps), l1.head->t1);
  const double len2 = eb->Length(eb->GetNearestT(b->StartPoint(), eps), l2.head->t2);
  Meetings& chosen = len2 > len1 + eps ? l1 : l2;
  chosen.KeepOnly(chosen.head);
  result.head = chosen.Release();
}

// Both traces extended: the meeting nearest to the joint the rule looks at.
void ChooseNearestJoin(JoinRule rule, const CCurve2d* a, const CCurve2d* b, Meetings& list) {
  CCurvCurvInt* first = list.head;
  CCurvCurvInt* second = first ? first->next : nullptr;
  if (!second) return;
  bool takeSecond = false;
  if (rule == JoinRule::kB)
    takeSecond = std::fabs(second->t2 - b->StartT()) < std::fabs(first->t2 - b->StartT());
  else if (rule == JoinRule::kA)
    takeSecond = std::fabs(second->t1 - a->EndT()) < std::fabs(first->t1 - a->EndT());
  list.KeepOnly(takeSecond ? second : first);
}

// The turning sense of a space curve about n: +1 counter-clockwise seen from n's side, -1
// clockwise, 0 for a straight one (start, middle and end points).
int TurningSense(const CCurve3d* curve, const CVec3<double>& n) {
  const CInterval<double> r = curve->GetRange();
  const CVec3<double> p0 = curve->GetPoint(r.low);
  const CVec3<double> pm = curve->GetPoint(0.5 * (r.low + r.high));
  const CVec3<double> pe = curve->GetPoint(r.high);
  const double turn = ((pm - p0) ^ (pe - pm)) * n;
  return turn > 0 ? 1 : (turn < 0 ? -1 : 0);
}

// p lies strictly inside c (not within g_DistEpsilon of its ends in parameter).
bool LiesInside(const CVec2<double>& p, const CCurve2d* c) {
  const double eps = g_DistEpsilon;
  const double t = c->GetNearestT(p, eps);
  return (c->GetPoint(t) - p).SquareLength() <= eps * eps && t - c->StartT() >= eps &&
         t - c->EndT() <= -eps;
}

}  // namespace

CPlane* NewLevelPlane(const CCoord3<double>& frame, double z) {
  const CVec3<double> origin{frame.origin.x, frame.origin.y, z};
  return new CPlane(origin, frame.X, frame.Y, {-1e100, 1e100}, {-1e100, 1e100});
}

CCoord3<double> FrameAtLevel(const CCoord3<double>& frame, double z) {
  CCoord3<double> moved = frame;
  moved.origin.z = z;
  return moved;
}

CPlaneCurve3d* PlaceOnPlane(const CPlane& plane, const CCurve2d* curve) {
  return new CPlaneCurve3d(plane.Pos(), plane.DirU(), plane.DirV(), curve);
}

bool SlopeFaceNormal(CVec3<double> T, double a, CVec3<double>& d) {
  CVec3Normalize(T, DBL_EPSILON);
  const double s = std::sin(a);
  if (!std::isfinite(s)) return false;
  CVec3<double> candidates[2];
  int count = 0;
  if (std::fabs(T.x) <= kTiny && std::fabs(T.y) <= kTiny) return false;
  if (std::fabs(T.x) <= kTiny) {
    const double y = -T.z * s / T.y;
    if (y * y + s * s > 1) return false;
    const double x = std::sqrt(std::max(0.0, 1 - y * y - s * s));
    candidates[count++] = {x, y, s};
    candidates[count++] = {-x, y, s};
  } else if (std::fabs(T.y) <= kTiny) {
    const double x = -T.z * s / T.x;
    if (x * x + s * s > 1) return false;
    const double y = std::sqrt(std::max(0.0, 1 - x * x - s * s));
    candidates[count++] = {x, y, s};
    candidates[count++] = {x, -y, s};
  } else {
    // c.T = 0 gives x in terms of y; |c| = 1 then is a quadratic in y.
    double roots[2];
    const int found = SolveQuadratic(1 - T.z * T.z, 2 * s * T.y * T.z,
                                     (1 - T.y * T.y) * s * s - T.x * T.x, roots);
    for (int i = 0; i < found && i < 2; ++i) {
      const double y = roots[i];
      candidates[count++] = {-(y * T.y + s * T.z) / T.x, y, s};
    }
  }
  if (count == 0) return false;
  for (int i = 0; i < count; ++i) {
    const CVec3<double>& c = candidates[i];
    if (c.x * T.y - c.y * T.x >= -kTiny) {
      d = c;
      break;
    }
  }
  return true;
}

bool SlopePointAtLevel(const CVec3<double>& P, const CVec3<double>& T, double a,
                       const CPlane* level, CVec2<double>& out, const CVec3<double>& n) {
  if (!level) return false;
  const double c = std::cos(a);
  // The fall line rises by cos(a) per unit of its length.
  if (!(std::fabs(c) >= kTiny)) return false;
  CVec3<double> d{0, 0, 0};
  if (!SlopeFaceNormal(T, a, d)) return false;
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  // A face parallel to the bottom plane never leaves it.
  if ((d - n).SquareLength() <= eps2 || (d + n).SquareLength() <= eps2) return false;
  CVec3<double> w{-d.y, d.x, 0};
  CVec3Normalize(w, DBL_EPSILON);
  if (w * T < 0) w = w * -1.0;
  CVec3<double> m = d ^ w;
  CVec3Normalize(m, DBL_EPSILON);
  const CVec3<double> Q = P + m * ((level->Pos().z - P.z) / c);
  const CVec3<double> r = Q - level->Pos();
  out = {r * level->DirU(), r * level->DirV()};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

bool TraceSlopeEdgeAtLevel(const CCurve3d* E, double a, const CPlane* level, CCurve2d** trace,
                           const CVec3<double>& n) {
  if (!E || !level || !trace) return false;
  auto map = [&](double t, const CVec3<double>& tangent, CVec2<double>& q) {
    return SlopePointAtLevel(E->GetPoint(t), tangent, a, level, q, n);
  };
  const CInterval<double> r = E->GetRange();
  if (E->IsLine()) {
    const CVec3<double> D = E->EndPoint() - E->StartPoint();
    CVec2<double> q0, q1;
    if (!map(r.low, D, q0) || !map(r.high, D, q1)) return false;
    *trace = new CLine2d(q0, q1);
    return true;
  }
  CVec2<double> q0;
  if (!map(r.low, E->StartVt(), q0)) return false;
  // The horizontal direction of E at its start in the level's (u, v): a trace whose tangent
  // runs against it went through its centre (an inward slope that closed below the level).
  const CVec3<double> t0 = E->StartVt();
  const CVec2<double> along{t0 * level->DirU(), t0 * level->DirV()};
  auto runsAlong = [&](const CArc2d* arc) { return arc->StartVt() * along > 0; };
  if (E->IsClosed()) {
    // A closed edge: the circle through the images of its points at 0, 1/3 and 2/3 of its range.
    const double l = r.high - r.low;
    const double ta = r.low + l / 3;
    const double tb = r.low + 2 * l / 3;
    CVec2<double> qa, qb;
    if (!map(ta, E->GetFirstDer(ta), qa) || !map(tb, E->GetFirstDer(tb), qb)) return false;
    CArc2d* arc = new CArc2d(q0, qb, qa);
    if (arc->IsDegenerate() || !runsAlong(arc)) {
      arc->Free();
      return false;
    }
    arc->Extend();
    *trace = arc;
    return true;
  }
  const double tm = 0.5 * (r.low + r.high);
  CVec2<double> qm, qe;
  if (!map(tm, E->GetFirstDer(tm), qm) || !map(r.high, E->EndVt(), qe)) return false;
  CArc2d* arc = new CArc2d(q0, qe, qm);
  // An arc that turns against its edge traces a face that folded over.
  if (arc->IsDegenerate() || arc->ClockSign() != TurningSense(E, n) || !runsAlong(arc)) {
    arc->Free();
    return false;
  }
  *trace = arc;
  return true;
}

bool TraceSlopesAtLevel(const CCoord3<double>& frame, const CPlane* bottomPlane,
                        const CPolygon* base, CPolygon* out, double z, const std::vector<double>& S,
                        std::vector<int>& edgeOf, std::vector<int>& coedgeOf) {
  if (!bottomPlane || !base || !out || base->LoopCount() < 1) return false;
  const CLoop* loop = base->GetLoop(0);
  const int count = loop->CoedgeCount();
  if (S.size() < static_cast<size_t>(count)) return false;
  const RefPtr<CPlane> level(NewLevelPlane(frame, z));
  const CVec3<double> n = bottomPlane->GetNormal();

  std::vector<RefPtr<CCurve2d>> held;
  std::vector<CCurve2d*> traces;
  for (int j = 0; j < count; ++j) {
    const RefPtr<CCurve3d> edge(PlaceOnPlane(*bottomPlane, loop->GetCurve(j)));
    CCurve2d* trace = nullptr;
    if (!TraceSlopeEdgeAtLevel(edge.Get(), S[j], level.Get(), &trace, n)) return false;
    held.emplace_back(trace);
    traces.push_back(trace);
  }
  AssembleLevelOutline(out, traces, edgeOf);
  coedgeOf.assign(base->CoedgeCount(), 0);
  for (size_t k = 0; k < edgeOf.size(); ++k)
    if (edgeOf[k] >= 0 && edgeOf[k] < static_cast<int>(coedgeOf.size()))
      coedgeOf[edgeOf[k]] = static_cast<int>(k);
  return !out->IsEmpty();
}

void AssembleLevelOutline(CPolygon* out, const std::vector<CCurve2d*>& traces,
                          std::vector<int>& edgeOf) {
  const int n = static_cast<int>(traces.size());
  edgeOf.assign(n, -1);
  out->Clear(true);
  out->AddLoop();
  // Connecting lines, by the position they take: between trace i and trace i + 1.
  std::vector<std::pair<int, RefPtr<CCurve2d>>> connectors;
  for (int i = 0; i < n; ++i) {
    edgeOf[i] = i;
    CCurve2d* a = traces[i];
    CCurve2d* b = traces[(i + 1) % n];
    if (Near(a->EndPoint(), b->StartPoint())) continue;
    Meetings join;
    JoinAdjacentTraces(a, b, &join.head);
    const CCurvCurvInt* r = join.head;
    const bool aTakes =
        a->Type() != kCurve2dArc || (r && r->t1 - a->StartT() < kArcJoinReach * a->Length());
    const bool bTakes =
        b->Type() != kCurve2dArc || (r && b->EndT() - r->t2 < kArcJoinReach * b->Length());
    if (r && aTakes && bTakes) {
      a->SetEndT(r->t1);
      b->SetStartT(r->t2);
      continue;
    }
    connectors.emplace_back(i + 1, RefPtr<CCurve2d>(new CLine2d(a->EndPoint(), b->StartPoint())));
  }
  for (CCurve2d* trace : traces) out->AddCurve(trace, 0, false);
  for (auto it = connectors.rbegin(); it != connectors.rend(); ++it) {
    out->InsertCurve(it->first, it->second.Get(), 0, false);
    edgeOf.insert(edgeOf.begin() + it->first, -1);
  }
  out->CalLoopDistEpsilon();
  const bool stands = !out->IsEmpty() && out->DistEpsilon() <= kCoarseOutline * g_DistEpsilon &&
                      out->IsStrictlyValid() && !HasOverlappingCurves(out);
  if (!stands) {
    out->Clear(true);
    edgeOf.clear();
  }
}

void JoinAdjacentTraces(const CCurve2d* a, const CCurve2d* b, CCurvCurvInt** result) {
  if (!result) return;
  *result = nullptr;
  if (!a || !b) return;
  const double tol = CIntersectTolerance().GetDistEpsilon() / 10;
  const JoinRule rule = RuleOf(a, b);
  Meetings direct;
  Intersect(a, b, direct, tol);
  DropClosingMeeting(a, b, direct);
  if (!direct.Empty()) {
    ChooseDirectMeeting(rule, direct);
    *result = direct.Release();
    return;
  }

  // They do not meet as they are: extend them towards each other.
  const RefPtr<CCurve2d> ea(a->Clone());
  const RefPtr<CCurve2d> eb(b->Clone());
  const bool aLine = a->Type() != kCurve2dArc;
  const bool bLine = b->Type() != kCurve2dArc;
  if (aLine)
    ea->Extend(kLineExtension * a->Box().Diagonal(), true);
  else
    static_cast<CArc2d*>(ea.Get())->Extend();
  if (bLine)
    eb->Extend(kLineExtension * b->Box().Diagonal(), false);
  else
    static_cast<CArc2d*>(eb.Get())->ReverseExtend();
  Meetings found;
  if (aLine && bLine) {
    Intersect(ea.Get(), eb.Get(), found, tol);
    *result = found.Release();
    return;
  }
  Meetings l1, l2;
  Intersect(ea.Get(), b, l1, tol);
  DropClosingMeeting(a, b, l1);
  Intersect(a, eb.Get(), l2, tol);
  DropClosingMeeting(a, b, l2);
  if (!l1.Empty() && !l2.Empty()) {
    ChooseShorterExtension(a, b, ea.Get(), eb.Get(), l1, l2, found);
    *result = found.Release();
    return;
  }
  Intersect(ea.Get(), eb.Get(), found, tol);
  DropClosingMeeting(a, b, found);
  if (found.Empty()) return;
  ChooseNearestJoin(rule, a, b, found);
  *result = found.Release();
}

bool HasOverlappingCurves(const CPolygon* polygon) {
  if (!polygon) return false;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const CLoop* loop = polygon->GetLoop(l);
    const int n = loop->CoedgeCount();
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (CurvesOverlap(loop->GetCurve(i), loop->GetCurve(j))) return true;
  }
  return false;
}

bool CurvesOverlap(const CCurve2d* a, const CCurve2d* b) {
  if (!a || !b) return false;
  if (a->Type() == b->Type())
    return LiesInside(a->StartPoint(), b) || LiesInside(a->EndPoint(), b) ||
           LiesInside(b->StartPoint(), a) || LiesInside(b->EndPoint(), a);
  Meetings meetings;
  CCurvCurvIntersector intersector;
  intersector.Intersect(a, b, &meetings.head);
  return meetings.head && meetings.head->kind != 0;
}

}  // namespace ormo
