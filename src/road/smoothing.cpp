// GPavement's object and its member smoothing: a fillet or a bi-arc for a chain of two curves,
// the joint-by-joint rebuild of longer chains, and the exported CoedgeListSmoothG1.
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/road.h"
#include "road/smoothing.h"

namespace ormo {

GPavement::GPavement(CCoedgeList* path, double leftWidth, double rightWidth, double tolerance)
    : m_path(path ? path->Clone() : nullptr),
      m_leftWidth(leftWidth),
      m_rightWidth(rightWidth),
      m_tolerance(tolerance),
      m_angleEpsilon(kSmoothAngleLimit) {}

GPavement::~GPavement() { ReleaseAndForget(m_path); }

double GPavement::SetAngleEpsilon(double sine) {
  const double former = m_angleEpsilon;
  m_angleEpsilon = sine;
  return former;
}

namespace {

// Appends both arcs of a bi-arc, handing them over; arcs the list cannot take are released.
void AddBiArc(CCoedgeList* list, CArc2d* arc1, CArc2d* arc2) {
  CRefPtr<CCurve2d> hold1(arc1), hold2(arc2);
  list->AddCurve(arc1, false);
  list->AddCurve(arc2, false);
}

// Two lines turning by sine s, joined by the arc tangent to both at half the shorter line's
// length a from the corner J. The centre lies on the bisector of the turn, inside it, at
// a / sin(theta / 2) from J for the turning angle theta (its radius is a / tan(theta / 2)).
// Null when the arc would be degenerate.
CCoedgeList* FilletTwoLines(const CCurve2d& c0, const CCurve2d& c1, double s) {
  const double a = 0.5 * (c1.Length() < c0.Length() ? c1.Length() : c0.Length());
  const CVec2<double> t0 = c0.GetPoint(c0.EndT() - a);
  const CVec2<double> t1 = c1.GetPoint(c1.StartT() + a);
  const CVec2<double> corner = c0.GetPoint(c0.EndT());
  const CVec2<double> d0 = c0.EndVt(), d1 = c1.StartVt();
  CVec2<double> inward = d1 - d0;
  CVec2Normalize(inward, kShortVector);
  // The turning angle itself (asin |s| for the turns below 90 degrees that the fillet serves).
  const double theta = std::atan2(std::fabs(d0.Cross(d1)), d0 * d1);
  const CVec2<double> centre = corner + inward * (a / std::sin(theta / 2));
  CArc2d* arc = new CArc2d(centre, t0, t1, s > 0 ? 1 : -1);
  ScopeGuard releaseArc([&] { ReleaseObject(arc); });
  if (arc->IsDegenerate()) return nullptr;
  CCoedgeList* list = new CCoedgeList();
  ScopeGuard releaseList([&] { ReleaseObject(list); });
  AddNewCurve(list, new CLine2d(c0.StartPoint(), t0));
  CArc2d* handed = arc;
  arc = nullptr;
  AddNewCurve(list, handed);
  AddNewCurve(list, new CLine2d(t1, c1.EndPoint()));
  CCoedgeList* result = list;
  list = nullptr;
  return result;
}

// Two curves: a fillet between two lines turning by a sine strictly between
// 0.0001745328365898309 and the limit, a bi-arc over both curves when one is an arc and the turn
// is below the limit; otherwise (a corner, a turn too small to matter, or no arc to make) a
// clone of the chain.
CCoedgeList* SmoothTwoCurves(const CCoedgeList& in, double angleLimit) {
  const CCurve2d* c0 = in.GetCurve(0);
  const CCurve2d* c1 = in.GetCurve(1);
  const double turn = JointSine(c0->EndVt(), c1->StartVt());
  const double s = std::fabs(turn);
  const bool lines = c0->Type() == kCurve2dLine && c1->Type() == kCurve2dLine;
  const bool anArc = c0->Type() == kCurve2dArc || c1->Type() == kCurve2dArc;
  CCoedgeList* result = nullptr;
  ScopeGuard releaseResult([&] { ReleaseObject(result); });
  if (s < angleLimit && s > kFilletLowerLimit && lines) {
    result = FilletTwoLines(*c0, *c1, turn);
  } else if (s < angleLimit && anArc) {
    CArc2d *arc1 = nullptr, *arc2 = nullptr;
    if (FitBiArc(c0->StartPoint(), c0->StartVt(), c1->EndPoint(), c1->EndVt(), arc1, arc2)) {
      CRefPtr<CCurve2d> hold1(arc1), hold2(arc2);
      result = new CCoedgeList();
      AddBiArc(result, arc1, arc2);
    }
  }
  CCoedgeList* handed = result ? result : in.Clone();
  result = nullptr;
  return handed;
}

// The last but one curve (index i) after a small turn: a bi-arc from the chain's end onto the
// last curve, unless both of its joints are smooth already. In a list of three the bi-arc ends
// at the middle of the last curve, which is cut there in place.
void SmoothLastButOne(CCoedgeList* in, int i, const SmoothJoint& joint, double angleLimit,
                      CCoedgeList* out) {
  CCurve2d* cur = in->GetCurve(i);
  CCurve2d* next = in->GetCurve(i + 1);
  const bool alreadySmooth =
      std::fabs(joint.sine) < kAlreadySmoothLimit && PointsCoincide(joint.a, cur->StartPoint());
  const CVec2<double> curEnd = cur->EndVt(), nextStart = next->StartVt();
  const double nextSine = JointSine(curEnd, nextStart);
  const bool nextG1 =
      CVec2IsEqual(curEnd, nextStart, g_DistEpsilon) && std::fabs(nextSine) < kTangentJointLimit;
  const bool biArc = !alreadySmooth || (!nextG1 && std::fabs(nextSine) <= angleLimit);
  if (!biArc) {
    out->AddCurve(cur, true);
    return;
  }
  const bool cutNext = in->CoedgeCount() == 3;
  const double middle = next->StartT() + next->GetRange().Length() / 2;
  CVec2<double> end = next->StartPoint(), tangent = nextStart;
  if (cutNext) {
    end = next->GetPoint(middle);
    // The first derivative, as a unit tangent: the joint equation of the bi-arc needs one
    // (lines and arcs already give unit derivatives).
    tangent = next->GetFirstDer(middle);
    CVec2Normalize(tangent, kShortVector);
  }
  CArc2d *arc1 = nullptr, *arc2 = nullptr;
  if (!FitBiArc(joint.a, joint.u, end, tangent, arc1, arc2)) {
    out->AddCurve(cur, true);
    return;
  }
  AddBiArc(out, arc1, arc2);
  // Cut only once the bi-arc exists, so that a failed fitting leaves the list whole.
  if (cutNext) next->SetStartT(middle);
}

}  // namespace

bool GPavement::Smooth(CCoedgeList* in, CCoedgeList** out) {
  if (!in || !out || !HasEveryCurve(*in)) return false;
  const int count = in->CoedgeCount();
  if (count == 1) {
    *out = in->Clone();
    return true;
  }
  if (count == 2) {
    *out = SmoothTwoCurves(*in, m_angleEpsilon);
    return true;
  }
  CCoedgeList* list = new CCoedgeList();
  ScopeGuard releaseList([&] { ReleaseObject(list); });
  CreatCoedgeListWithG1(in, list);
  *out = list;
  list = nullptr;
  return true;
}

bool GPavement::CreatCoedgeListWithG1(CCoedgeList* in, CCoedgeList*& out) {
  if (!in || !out || !HasEveryCurve(*in)) return false;
  const int count = in->CoedgeCount();
  if (count == 0) return true;
  out->AddCurve(in->GetCurve(0), false);
  for (int i = 1; i < count; ++i) {
    CCurve2d* cur = in->GetCurve(i);
    const CCurve2d* last = out->GetCurve(out->CoedgeCount() - 1);
    const SmoothJoint joint = MeasureJoint(*last, *cur);
    if (std::fabs(joint.sine) > m_angleEpsilon) {
      KeepCorner(out, joint.a, joint.u, cur, true);
    } else if (i == count - 2) {
      SmoothLastButOne(in, i, joint, m_angleEpsilon, out);
    } else if (i == count - 1 && count > 2) {
      out->AddCurve(cur, true);
    } else if (std::fabs(joint.h) >= m_tolerance) {
      AddTangentArcOrCopy(out, joint.a, joint.u, cur);
    } else {
      ContinueStraight(out, joint.a, joint.u, joint.b);
    }
  }
  return true;
}

bool CoedgeListSmoothG1(CCoedgeList* in, CCoedgeList*& out, double tolerance, double angleEpsilon) {
  if (!in) return false;
  GPavement pavement(in, 0, 0, tolerance);
  pavement.SetAngleEpsilon(angleEpsilon);
  CCoedgeList* result = nullptr;
  // The caller's list itself is smoothed, not the pavement's clone of it.
  const bool smoothed = pavement.Smooth(in, &result);
  if (smoothed) {
    result->CalDistEpsilon();
    out = result;
  }
  return smoothed;
}

}  // namespace ormo
