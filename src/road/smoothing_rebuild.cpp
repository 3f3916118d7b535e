// The two rebuilds of a chain that work on copies only: the static GPavement::Smooth with its
// fixed angle limit, and Smooth2, which turns a chain into tangent arcs of bounded length.
#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/road.h"
#include "road/smoothing.h"

namespace ormo {

bool GPavement::Smooth(CCoedgeList* in, CCoedgeList** out, double tolerance) {
  if (!in || !out || !HasEveryCurve(*in)) return false;
  CCoedgeList* list = new CCoedgeList();
  ScopeGuard releaseList([&] { ReleaseObject(list); });
  const int count = in->CoedgeCount();
  if (count > 0) list->AddCurve(in->GetCurve(0), true);
  for (int i = 1; i < count; ++i) {
    CCurve2d* cur = in->GetCurve(i);
    const SmoothJoint joint = MeasureJoint(*list->GetCurve(list->CoedgeCount() - 1), *cur);
    const bool lastLine = i == count - 1 && cur->Type() == kCurve2dLine;
    if (std::fabs(joint.sine) > kSmoothAngleLimit) {
      KeepCorner(list, joint.a, joint.u, cur, false);
    } else if (std::fabs(joint.h) < tolerance || lastLine) {
      ContinueStraight(list, joint.a, joint.u, joint.b);
    } else {
      AddTangentArcOrCopy(list, joint.a, joint.u, cur);
    }
  }
  *out = list;
  list = nullptr;
  return true;
}

namespace {

// Splits cur (curve i of the working copy) at its middle when it is longer than 70 x tolerance:
// cur keeps its first half and the second follows it in the copy. False when it is short enough,
// the tolerance is not positive, the copy has reached its size limit or the curve cannot be
// split there.
bool SplitLongCurve(CCoedgeList* copy, int i, double tolerance) {
  CCurve2d* cur = copy->GetCurve(i);
  if (!(tolerance > 0) || !(cur->Length() > kSmooth2PieceFactor * tolerance)) return false;
  if (copy->CoedgeCount() >= kSmooth2MaxCurves) return false;
  const double middle = cur->GetRange().Middle();
  if (!cur->CanSubdivide(middle)) return false;
  CCurve2d* rest = cur->Subdivide(middle);
  if (!rest) return false;
  CRefPtr<CCurve2d> hold(rest);
  return copy->InsertCurve(i + 1, rest, false) >= 0;
}

// A turn of 90 degrees or more from the chain's end a (tangent u) to cur, which ends at b with
// tangent e: where the tangent lines cross at X, the arc of radius r = min(|X - a|, |X - b|)
// tangent to both, with straight pieces from a and to b taking up the rest. Where the lines do
// not cross, or r vanishes (the corner is at a or b), no fillet fits and the corner is kept.
void FilletCorner(CCoedgeList* list, const SmoothJoint& joint, CCurve2d* cur,
                  const CVec2<double>& e) {
  CVec2<double> x;
  const bool cross = IntersectTwoRays2d(joint.a, joint.u, joint.b, e, x, kRayTolerance) == 1;
  const double toA = (x - joint.a).Length();
  const double toB = (x - joint.b).Length();
  const double r = std::min(toA, toB);
  CArc2d* arc = nullptr;
  const CVec2<double> q1 = joint.a + joint.u * (toA - r);
  const CVec2<double> q2 = joint.b - e * (toB - r);
  if (cross && r >= g_DistEpsilon) arc = TangentArc(q1, joint.u, q2);
  if (!arc) {
    KeepCorner(list, joint.a, joint.u, cur, false);
    return;
  }
  CRefPtr<CCurve2d> hold(arc);
  if (r < toA) AddNewCurve(list, new CLine2d(joint.a, q1));
  list->AddCurve(arc, false);
  if (r < toB) AddNewCurve(list, new CLine2d(q2, joint.b));
}

}  // namespace

bool GPavement::Smooth2(CCoedgeList* in, CCoedgeList** out, double tolerance) {
  if (!in || !out || !HasEveryCurve(*in)) return false;
  CCoedgeList* copy = in->Clone();
  ScopeGuard releaseCopy([&] { ReleaseObject(copy); });
  CCoedgeList* list = new CCoedgeList();
  ScopeGuard releaseList([&] { ReleaseObject(list); });
  if (copy->CoedgeCount() > 0) list->AddCurve(copy->GetCurve(0), true);
  // The copy grows as long curves are split; each split piece is visited in turn.
  for (int i = 1; i < copy->CoedgeCount(); ++i) {
    CCurve2d* cur = copy->GetCurve(i);
    const SmoothJoint joint = MeasureJoint(*list->GetCurve(list->CoedgeCount() - 1), *cur);
    const CVec2<double> e = cur->EndVt();
    if (std::fabs(joint.h) < g_DistEpsilon && CVec2IsEqual(e, joint.u, g_DistEpsilon)) {
      ContinueStraight(list, joint.a, joint.u, joint.b);
    } else if (joint.u * e >= kSmooth2DirectionLimit) {
      if (SplitLongCurve(copy, i, tolerance)) {
        --i;  // the first half, now at i, is visited again
        continue;
      }
      AddTangentArcOrCopy(list, joint.a, joint.u, cur);
    } else {
      FilletCorner(list, joint, cur, e);
    }
  }
  *out = list;
  list = nullptr;
  return true;
}

}  // namespace ormo
