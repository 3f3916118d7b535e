// The joint geometry of the centre-line smoothing: how a joint is measured, the tangent arc
// that replaces a curve, the straight continuation and the kept corner.
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "road/smoothing.h"

namespace ormo {

SmoothJoint MeasureJoint(const CCurve2d& last, const CCurve2d& cur) {
  SmoothJoint joint;
  joint.a = last.EndPoint();
  joint.u = last.EndVt();
  joint.b = cur.EndPoint();
  joint.sine = JointSine(joint.u, cur.StartVt());
  joint.h = -joint.u.Cross(joint.b - joint.a);
  return joint;
}

bool HasEveryCurve(const CCoedgeList& list) {
  for (int i = 0; i < list.CoedgeCount(); ++i)
    if (!list.GetCurve(i)) return false;
  return true;
}

double JointSine(const CVec2<double>& u, const CVec2<double>& v) {
  const double sine = u.Cross(v);
  if (u * v > 0) return sine;
  // A turn of 90 degrees or more: its sine falls again towards a full reversal, which a fillet
  // or an arc of the small-turn rules would turn into a loop or a lost curve.
  return std::copysign(2.0 - std::fabs(sine), sine);
}

bool PointsCoincide(const CVec2<double>& a, const CVec2<double>& b) {
  return CVec2IsEqual(a, b, g_DistEpsilon);
}

bool ArcCentre(const CVec2<double>& a, const CVec2<double>& u, const CVec2<double>& b,
               CVec2<double>& centre) {
  const CVec2<double> mid = (a + b) / 2.0;
  const CVec2<double> chord = b - a;
  CVec2<double> bisector(chord.y, -chord.x);
  CVec2Normalize(bisector, kShortVector);
  const CVec2<double> normal(u.y, -u.x);
  return IntersectTwoRays2d(a, normal, mid, bisector, centre, kRayTolerance) == 1;
}

CArc2d* TangentArc(const CVec2<double>& a, const CVec2<double>& u, const CVec2<double>& b) {
  CVec2<double> centre;
  if (!ArcCentre(a, u, b, centre)) return nullptr;
  const int direction = -u.Cross(b - a) > 0 ? -1 : 1;
  CArc2d* arc = new CArc2d(centre, a, b, direction);
  if (arc->IsDegenerate()) {
    arc->Free();
    return nullptr;
  }
  return arc;
}

void AddNewCurve(CCoedgeList* list, CCurve2d* curve) {
  // The holder keeps the curve alive through AddCurve and lets it go afterwards: the list's
  // coedge is then its only holder, or nobody is and it is released.
  CRefPtr<CCurve2d> hold(curve);
  if (list) list->AddCurve(curve, false);
}

void ContinueStraight(CCoedgeList* list, const CVec2<double>& a, const CVec2<double>& u,
                      const CVec2<double>& c) {
  const int count = list->CoedgeCount();
  CCurve2d* last = count > 0 ? list->GetCurve(count - 1) : nullptr;
  if (last && last->Type() == kCurve2dLine) {
    const double t = last->GetNearestT(c, g_DistEpsilon);
    if (!(t > last->GetRange().high)) return;
    if (last->RefCount() > 1) {
      // The line is the input's own as well: lengthen a copy, so the input keeps its line.
      CCurve2d* copy = last->Clone();
      list->GetCoedge(count - 1)->SetCurve(copy);
      last = copy;
    }
    last->SetEndT(t);
    return;
  }
  const CLine2d ray(a, u, CInterval<double>(0, 1.0));
  const double t = ray.GetNearestT(c, g_DistEpsilon);
  if (t > 0) AddNewCurve(list, new CLine2d(a, ray.GetPoint(t)));
}

void KeepCorner(CCoedgeList* list, const CVec2<double>& a, const CVec2<double>& u, CCurve2d* cur,
                bool share) {
  if (PointsCoincide(a, cur->StartPoint())) {
    list->AddCurve(cur, !share);
  } else if (cur->Type() == kCurve2dLine) {
    AddNewCurve(list, new CLine2d(a, cur->EndPoint()));
  } else {
    AddTangentArcOrCopy(list, a, u, cur);
  }
}

void AddTangentArcOrCopy(CCoedgeList* list, const CVec2<double>& a, const CVec2<double>& u,
                         CCurve2d* cur) {
  if (CArc2d* arc = TangentArc(a, u, cur->EndPoint())) {
    AddNewCurve(list, arc);
  } else {
    list->AddCurve(cur, true);
  }
}

}  // namespace ormo
