// Planes, cones and cylinders through the edge curves of slope faces; merges of edge curves.
#include "earthwork_engine/side_surfaces.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

CVec3<double> Unit(CVec3<double> v) {
  CVec3Normalize(v, DBL_EPSILON);
  return v;
}

bool IsZero(const CVec3<double>& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

CVec3<double> Place(const CCoord3<double>& f, const CVec2<double>& p) {
  return f.origin + f.X * p.x + f.Y * p.y;
}

// Hands surface to the caller, or releases it when the kernel finds it degenerate (a plane of
// parallel axes, a cone whose apex height is 0 or infinite, a zero directrix).
void Deliver(CSurface* surface, CSurface** out) {
  if (surface->IsDegenerate()) {
    surface->Free();
    return;
  }
  *out = surface;
}

// The 2-D arc under a space arc or a plane curve over an arc; null for anything else.
const CArc2d* BaseArc(const CCurve3d* curve) {
  if (!curve) return nullptr;
  const int type = curve->Type();
  if (type != kCurve3dArc && type != kCurve3dPlaneCurve) return nullptr;
  const CCurve2d* base = static_cast<const CPlaneCurve3d*>(curve)->GetCurve2d();
  return base && base->Type() == kCurve2dArc ? static_cast<const CArc2d*>(base) : nullptr;
}

CVec3<double> SpaceCentre(const CCurve3d* curve, const CArc2d* arc) {
  return static_cast<const CPlaneCurve3d*>(curve)->Place(arc->CenterPt());
}

// The direction from centre 1 to centre 2 when the two lie on one line parallel to axis; zero
// (no axis) when they coincide or the line leans.
CVec3<double> CoaxialDirection(const CVec3<double>& centre1, const CVec3<double>& centre2,
                               const CVec3<double>& axis) {
  const CVec3<double> d = Unit(centre2 - centre1);
  if (IsZero(d) || !CVec3IsParallel(d, axis, g_AngleEpsilon)) return {0, 0, 0};
  return d;
}

const CCurve2d* CurveAt(const CPolygon* polygon, const CoedgeKey& k) {
  if (!polygon || k.first < 0 || k.first >= polygon->LoopCount()) return nullptr;
  const CLoop* loop = polygon->GetLoop(k.first);
  if (k.second < 0 || k.second >= loop->CoedgeCount()) return nullptr;
  return loop->GetCurve(k.second);
}

// The two space curves of a side face, released with the pair.
struct SpaceCurvePair {
  CCurve3d* lower = nullptr;
  CCurve3d* upper = nullptr;
  SpaceCurvePair() = default;
  SpaceCurvePair(const SpaceCurvePair&) = delete;
  SpaceCurvePair& operator=(const SpaceCurvePair&) = delete;
  ~SpaceCurvePair() {
    ReleaseObject(lower);
    ReleaseObject(upper);
  }
  // The straight lines between the placed ends of bottom (in A) and of top (in B).
  void PlaceLines(const CCoord3<double>& A, const CCurve2d* bottom, const CCoord3<double>& B,
                  const CCurve2d* top) {
    lower = new CLine3d(Place(A, bottom->StartPoint()), Place(A, bottom->EndPoint()));
    upper = new CLine3d(Place(B, top->StartPoint()), Place(B, top->EndPoint()));
  }
};

// An angle brought into [0, 2 pi), then into (-pi, pi].
double NormalizedAngle(double angle) {
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0) angle += kTwoPi;
  if (angle > kPi) angle -= kTwoPi;
  return angle;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Side surfaces between curves placed in frames

void MakeSideSurface(const CCoord3<double>& A, const CCurve2d* bottom, const CCurve2d* top,
                     CSurface** out, double h) {
  if (!out || !bottom || !top) return;
  const CCoord3<double> B = RaiseFrame(A, h);
  SpaceCurvePair pair;
  if (top->Type() == kCurve2dLine) {
    pair.PlaceLines(A, bottom, B, top);
  } else if (top->Type() == kCurve2dArc && bottom->Type() == kCurve2dArc) {
    pair.lower = new CArc3d(A.origin, A.X, A.Y, static_cast<const CArc2d*>(bottom));
    pair.upper = new CArc3d(B.origin, B.X, B.Y, static_cast<const CArc2d*>(top));
  } else {
    return;
  }
  SurfaceBetweenCurves(A, pair.lower, pair.upper, out);
}

void MakeSideSurfaceOfCoedge(const CCoord3<double>& A, const COffsetInterval* interval,
                             const CoedgeKey& k, CSurface** out, double h) {
  if (!out || !interval) return;
  CoedgeKey image;
  const CCurve2d* bottom = CurveAt(interval->StartPolygon(), k);
  if (!bottom || !IntervalImage(*interval, k, image)) return;
  const CCurve2d* top = CurveAt(interval->EndPolygon(), image);
  if (!top) return;
  const CCoord3<double> B = RaiseFrame(A, h);
  SpaceCurvePair pair;
  if (bottom->Type() == kCurve2dLine) {
    pair.PlaceLines(A, bottom, B, top);
  } else {
    pair.lower = new CPlaneCurve3d(A.origin, A.X, A.Y, bottom);
    pair.upper = new CPlaneCurve3d(B.origin, B.X, B.Y, top);
  }
  SurfaceBetweenCurves(A, pair.lower, pair.upper, out);
}

void MakeSurfaceToPoint(const CCoord3<double>& A, const CCurve2d* bottom, const CVec3<double>& P,
                        CSurface** out) {
  if (!out || !bottom) return;
  if (bottom->Type() == kCurve2dLine) {
    CLine3d line(Place(A, bottom->StartPoint()), Place(A, bottom->EndPoint()));
    PlaneThroughLineAndPoint(&line, P, out);
    return;
  }
  if (bottom->Type() != kCurve2dArc) return;
  const CArc2d* arc = static_cast<const CArc2d*>(bottom);
  const CVec3<double> d = P - A.origin;
  const CVec2<double> w = CVec2<double>{d * A.X, d * A.Y} - arc->CenterPt();
  // A point above the arc's circle makes a cylinder, any other a cone.
  if (std::fabs(w.Length() - arc->Radius()) >= g_DistEpsilon)
    ConeThroughArcAndPoint(A, arc, P, out);
  else
    CylinderThroughArcAndPoint(A, arc, P, out);
}

void MakePlaneFromPoint(const CCoord3<double>& F, const CVec3<double>& P, const CCurve2d* curve,
                        CSurface** out) {
  if (!out || !curve || curve->Type() != kCurve2dLine) return;
  CLine3d line(Place(F, curve->StartPoint()), Place(F, curve->EndPoint()));
  PlaneThroughPointAndLine(P, &line, out);
}

// -----------------------------------------------------------------------------------------------
// Surfaces through space curves

void SurfaceBetweenCurves(const CCoord3<double>& A, const CCurve3d* c1, const CCurve3d* c2,
                          CSurface** out) {
  if (!out || !c1 || !c2) return;
  if (c1->Type() == kCurve3dLine) {
    if (c2->Type() == kCurve3dLine)
      PlaneThroughTwoLines(static_cast<const CLine3d*>(c1), static_cast<const CLine3d*>(c2), out);
    return;
  }
  const CArc2d* a1 = BaseArc(c1);
  const CArc2d* a2 = BaseArc(c2);
  if (!a1 || !a2) return;
  if (IsZero(CoaxialDirection(SpaceCentre(c1, a1), SpaceCentre(c2, a2), A.Z))) return;
  if (std::fabs(a2->Radius() - a1->Radius()) >= g_DistEpsilon)
    ConeBetweenArcs(A, c1, c2, out);
  else
    CylinderBetweenArcs(A, c1, c2, out);
}

void PlaneThroughTwoLines(const CLine3d* l1, const CLine3d* l2, CSurface** out) {
  if (!out || !l1 || !l2) return;
  const CVec3<double> p0 = l1->StartPoint();
  const CVec3<double> D = l1->StartVt();
  const double length = l1->Length();
  const CVec3<double> ds = l2->StartPoint() - p0;
  const CVec3<double> de = l2->EndPoint() - p0;
  const CVec3<double> N = Unit(D ^ ds);
  // l2 starting on l1's carrier spans no plane with it.
  if (IsZero(N)) return;
  const CVec3<double> V = Unit(N ^ D);
  const double us = D * ds;
  const double ue = D * de;
  const CInterval<double> u(std::min({0.0, us, ue}), std::max({length, us, ue}));
  const CInterval<double> v(std::min(0.0, V * de), std::max(V * ds, V * de));
  Deliver(new CPlane(p0, D, V, u, v), out);
}

void PlaneThroughPointAndLine(const CVec3<double>& P, const CLine3d* l, CSurface** out) {
  if (!out || !l) return;
  const CVec3<double> D = l->StartVt();
  const CVec3<double> ds = l->StartPoint() - P;
  const CVec3<double> de = l->EndPoint() - P;
  const CVec3<double> N = Unit(D ^ ds);
  // A point on the line's carrier spans no plane with it.
  if (IsZero(N)) return;
  const CVec3<double> V = N ^ D;
  const double us = D * ds;
  const double ue = D * de;
  const CInterval<double> u(std::min({0.0, us, ue}), std::max({0.0, us, ue}));
  const CInterval<double> v(0.0, V * ds);
  Deliver(new CPlane(P, D, V, u, v), out);
}

void PlaneThroughLineAndPoint(const CLine3d* l, const CVec3<double>& P, CSurface** out) {
  if (!out || !l) return;
  const CVec3<double> p0 = l->StartPoint();
  const CVec3<double> D = l->StartVt();
  const double length = l->Length();
  const CVec3<double> d = P - p0;
  const CVec3<double> N = Unit(D ^ d);
  if (IsZero(N)) return;
  const CVec3<double> V = Unit(N ^ D);
  const double ud = D * d;
  const CInterval<double> u(std::min(0.0, ud), std::max(length, ud));
  const CInterval<double> v(0.0, V * d);
  Deliver(new CPlane(p0, D, V, u, v), out);
}

void ConeBetweenArcs(const CCoord3<double>& A, const CCurve3d* c1, const CCurve3d* c2,
                     CSurface** out) {
  if (!out) return;
  const CArc2d* a1 = BaseArc(c1);
  const CArc2d* a2 = BaseArc(c2);
  if (!a1 || !a2) return;
  const CVec3<double> centre1 = SpaceCentre(c1, a1);
  const CVec3<double> centre2 = SpaceCentre(c2, a2);
  if (IsZero(CoaxialDirection(centre1, centre2, A.Z))) return;
  const double dist = (centre2 - centre1).Length();
  const double r1 = a1->Radius();
  const double r2 = a2->Radius();
  const double R = r2 <= r1 ? r1 : r2;

  // The reference circle is the larger one: at the top for a cone that widens upward (apex
  // below, negative), at the bottom for one that narrows (apex above).
  CBevel::BevelStru cone;
  cone.frame = CCoord3<double>(A.origin, A.X, A.Y, A.Z);
  if (r1 <= r2) {
    cone.frame.origin = Place(RaiseFrame(A, dist), a2->CenterPt());
    cone.height = -dist * r2 / (r2 - r1);
    cone.rangeV = CInterval<double>(-dist, 0.0);
  } else {
    cone.frame.origin = Place(A, a2->CenterPt());
    cone.height = dist * r1 / (r1 - r2);
    cone.rangeV = CInterval<double>(0.0, dist);
  }

  CArc2d lower(*a1);
  CArc2d upper(*a2);
  lower.SetRadius(R);
  upper.SetRadius(R);
  CCurve2d* directrix = nullptr;
  ScopeGuard releaseDirectrix([&] { ReleaseObject(directrix); });
  MergeCoaxialArcs(&lower, &upper, &directrix);
  if (!directrix) return;
  static_cast<CArc2d*>(directrix)->SetCenterPt({0, 0});
  Deliver(new CBevel(cone, directrix), out);
}

void CylinderBetweenArcs(const CCoord3<double>& A, const CCurve3d* c1, const CCurve3d* c2,
                         CSurface** out) {
  if (!out) return;
  const CArc2d* a1 = BaseArc(c1);
  const CArc2d* a2 = BaseArc(c2);
  if (!a1 || !a2 || !(std::fabs(a1->Radius() - a2->Radius()) < g_DistEpsilon)) return;
  const CVec3<double> centre1 = SpaceCentre(c1, a1);
  const CVec3<double> centre2 = SpaceCentre(c2, a2);
  if (IsZero(CoaxialDirection(centre1, centre2, A.Z))) return;

  CCylinder::CylinderStru cylinder;
  cylinder.X = A.X;
  cylinder.Y = A.Y;
  cylinder.Z = A.Z;
  cylinder.origin = Place(A, a1->CenterPt());
  cylinder.rangeV = CInterval<double>(0.0, (centre2 - centre1).Length());
  CCurve2d* directrix = nullptr;
  ScopeGuard releaseDirectrix([&] { ReleaseObject(directrix); });
  MergeCoaxialArcs(a1, a2, &directrix);
  if (!directrix) return;
  static_cast<CArc2d*>(directrix)->SetCenterPt({0, 0});
  Deliver(new CCylinder(cylinder, directrix), out);
}

void ConeThroughArcAndPoint(const CCoord3<double>& A, const CArc2d* c, const CVec3<double>& P,
                            CSurface** out) {
  if (!out || !c) return;
  const CVec2<double> C = c->CenterPt();
  const double r = c->Radius();
  const CVec3<double> d = P - A.origin;
  const double hP = d * A.Z;
  const CVec2<double> w = CVec2<double>{d * A.X, d * A.Y} - C;
  const double rho = w.Length();

  CBevel::BevelStru cone;
  cone.frame = CCoord3<double>(Place(A, C), A.X, A.Y, A.Z);
  CCurve2d* directrix = nullptr;
  ScopeGuard releaseDirectrix([&] { ReleaseObject(directrix); });
  if (rho * rho > g_DistEpsilon * g_DistEpsilon) {
    // The directrix reaches the point of the arc's circle below P.
    ExtendArcToPoint(c, C + w * (r / rho), &directrix);
    if (!directrix) return;
    CArc2d* arc = static_cast<CArc2d*>(directrix);
    arc->SetCenterPt({0, 0});
    if (r <= rho + g_DistEpsilon) {
      // P outside the circle in plan: the reference circle passes through P, and the cone
      // meets the arc's circle at the bottom.
      cone.frame.origin = cone.frame.origin + A.Z * hP;
      cone.height = -rho * hP / (rho - r);
      cone.rangeV = CInterval<double>(-hP, 0.0);
      arc->SetRadius(rho);
    } else {
      cone.height = hP * r / (r - rho);
      cone.rangeV = CInterval<double>(0.0, hP);
    }
  } else {
    // P above the centre is the apex.
    directrix = c->Clone();
    static_cast<CArc2d*>(directrix)->SetCenterPt({0, 0});
    cone.height = hP;
    cone.rangeV = CInterval<double>(0.0, hP);
  }
  Deliver(new CBevel(cone, directrix), out);
}

void CylinderThroughArcAndPoint(const CCoord3<double>& A, const CArc2d* c, const CVec3<double>& P,
                                CSurface** out) {
  if (!out || !c) return;
  const CVec2<double> C = c->CenterPt();
  const CVec3<double> d = P - A.origin;
  CVec2<double> w = CVec2<double>{d * A.X, d * A.Y} - C;
  CVec2Normalize(w, DBL_EPSILON);
  CCurve2d* directrix = nullptr;
  ScopeGuard releaseDirectrix([&] { ReleaseObject(directrix); });
  ExtendArcToPoint(c, C + w * c->Radius(), &directrix);
  if (!directrix) return;
  static_cast<CArc2d*>(directrix)->SetCenterPt({0, 0});

  CCylinder::CylinderStru cylinder;
  cylinder.X = A.X;
  cylinder.Y = A.Y;
  cylinder.Z = A.Z;
  cylinder.origin = Place(A, C);
  cylinder.rangeV = CInterval<double>(0.0, d * A.Z);
  Deliver(new CCylinder(cylinder, directrix), out);
}

// -----------------------------------------------------------------------------------------------
// Merges of two curves

void MergeCoaxialArcs(const CArc2d* a, const CArc2d* b, CCurve2d** out) {
  if (!out || !a || !b) return;
  const double r = a->Radius();
  const double a0 = a->StartT(), a1 = a->EndT();
  const double b0 = b->StartT(), b1 = b->EndT();
  const double lo = std::min(a0, b0);
  const double hi = std::max(a1, b1);
  if (b0 <= a1 && a0 <= b1 && hi - lo < kTwoPi * r) {
    // Overlapping or touching in a's parameters: the union of the ranges.
    CArc2d::Arc2dStru merged = a->GetArc2dStru();
    merged.range = CInterval<double>(lo, hi);
    *out = new CArc2d(merged);
    return;
  }
  // Apart in parameters (or one range a full turn off): work with angles about the centre and
  // take the shorter of the two ways the spans can be joined.
  const double ma = NormalizedAngle(a->GetAngle(a->GetRange().Middle()));
  const double mb = NormalizedAngle(b->GetAngle(b->GetRange().Middle()));
  const double ha = std::fabs(a1 - a0) / 2.0 / r;
  const double hb = std::fabs(b1 - b0) / 2.0 / r;
  const double lo1 = std::min(mb - hb, ma - ha);
  const double hi1 = std::max(ma + ha, mb + hb);
  const double ma2 = mb > ma ? ma + kTwoPi : ma - kTwoPi;
  const double lo2 = std::min(mb - hb, ma2 - ha);
  const double hi2 = std::max(ma2 + ha, mb + hb);
  const bool first = hi1 - lo1 < hi2 - lo2;
  const double start = first ? lo1 : lo2;
  const double end = first ? hi1 : hi2;
  CArc2d* arc = new CArc2d(a->CenterPt(), r, start, std::min(start + kTwoPi, end), 1);
  if (a->ClockSign() < 0) arc->Reverse();
  *out = arc;
}

void ExtendArcToPoint(const CArc2d* c, const CVec2<double>& Q, CCurve2d** out) {
  if (!out || !c) return;
  const CPositionJudge judge(g_DistEpsilon);
  const EnPtCurvePosition position = judge.GetPointCurvePosition(Q, c, true);
  if (position == kPtAtStart || position == kPtAtEnd || position == kPtOnInterior) {
    *out = c->Clone();
    return;
  }
  if (position != kPtOnCarrier) return;
  // Q lies on the circle beyond the ends: lengthen the arc at the end nearer along the circle.
  const double t0 = c->StartT();
  const double t1 = c->EndT();
  const double tq = c->GetNearestT(Q, g_DistEpsilon);
  const double turn = kTwoPi * c->Radius();
  double after = tq - t1;
  double before = t0 - tq;
  if (after < 0) after += turn;
  if (before < 0) before += turn;
  CCurve2d* extended = c->Clone();
  if (before <= after)
    extended->SetRange(t0 - before, t1);
  else
    extended->SetRange(t0, t1 + after);
  *out = extended;
}

void MergeCurvePair(const CCurve2d* c1, const CCurve2d* c2, CCurve2d** out) {
  if (!out || !c1 || !c2) return;
  if (c1->Type() == kCurve2dLine)
    MergeCollinearLines(static_cast<const CLine2d*>(c1), c2, out);
  else if (c1->Type() == kCurve2dArc && c2->Type() == kCurve2dArc)
    MergeCoaxialArcs(static_cast<const CArc2d*>(c1), static_cast<const CArc2d*>(c2), out);
}

void MergeCollinearLines(const CLine2d* l1, const CCurve2d* l2, CCurve2d** out) {
  if (!out || !l1 || !l2) return;
  CInterval<double> range = l1->GetRange();
  range.Unite((l2->StartPoint() - l1->Pos()) * l1->Dir());
  range.Unite((l2->EndPoint() - l1->Pos()) * l1->Dir());
  CCurve2d* merged = l1->Clone();
  merged->SetRange(range);
  *out = merged;
}

}  // namespace ormo
