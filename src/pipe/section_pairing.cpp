#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// v normalised when it has a length (above 1e-12), else v itself.
CVec2<double> Direction(CVec2<double> v) {
  CVec2TryNormalize(v);
  return v;
}

}  // namespace

void GPipeHead::ResetSectionDir(const CVec3<double>& dir) {
  CPlane& plane = *m_pSectionPlane;
  const CVec3<double> n = plane.GetNormal();
  // The new V axis in the old plane coordinates is w; the new U axis, dir x n, is (w.y, -w.x).
  const CVec2<double> w = plane.GetProjectiveVt(dir);
  const CVec2<double> newU(w.y, -w.x);
  for (RefPtr<CCurve2d>& c : m_sectionCurves) c->ResetCoordinate({0, 0}, newU);
  for (CurveList* twin : {&m_twinLoop0, &m_twinLoop1})
    if (!twin->empty()) twin->front()->ResetCoordinate({0, 0}, newU);

  // The parameter rectangle turns with the curves: its lower and upper sides, re-expressed,
  // bound the new ranges.
  const CInterval<double> ru = plane.GetRangeU(), rv = plane.GetRangeV();
  CLine2d lower({ru.low, rv.low}, {ru.high, rv.low});
  CLine2d upper({ru.low, rv.high}, {ru.high, rv.high});
  lower.ResetCoordinate({0, 0}, newU);
  upper.ResetCoordinate({0, 0}, newU);
  CBox2<double> range = lower.Box();
  range.Add(upper.Box());

  // dir is taken in the plane, so that the axes stay square to the normal when dir leans out
  // of it by rounding (the main V axis given to a branch plane parallel within the angle
  // tolerance).
  CVec3<double> v = dir - n * (dir * n);
  if (!CVec3TryNormalize(v, 1e-12)) v = dir;
  plane.SetDirV(v);
  plane.SetDirU(v ^ n);
  plane.SetRangeU(range.min.x, range.max.x);
  plane.SetRangeV(range.min.y, range.max.y);
}

int GPipeHead::LocateCurveByRay(const CVec2<double>& dir, double& t) const {
  const CLine2d ray({0, 0}, dir, {0, 10 * m_sectionBox.Diagonal()});
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  intersector.SetAngleEpsilon(g_AngleEpsilon);
  intersector.SetParallelEpsilon(g_ParallelEpsilon);
  for (size_t i = 0; i < m_sectionCurves.size(); ++i) {
    CCurvCurvInt* hits = nullptr;
    intersector.Intersect(&ray, m_sectionCurves[i].Get(), &hits);
    if (!hits) continue;
    // Records run by increasing ray parameter: the first is the hit nearest the centre.
    t = hits->t2;
    CCurvCurvIntersector::ClearCurvCurvInt(hits);
    return static_cast<int>(i);
  }
  return -1;
}

bool GPipeHead::SameDirection(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  return (Direction(a) - Direction(b)).Length() < tol;
}

bool GPipeHead::SplitSection(const CVec2<double>& dir) {
  double t = 0;
  const int j = LocateCurveByRay(dir, t);
  if (j < 0) return false;
  CCurve2d* curve = m_sectionCurves[j].Get();
  // The section already has a vertex in that direction.
  const CVec2<double> p = curve->GetPoint(t);
  const double tol = 0.1 * g_ParallelEpsilon;
  if (SameDirection(curve->StartPoint(), p, tol) || SameDirection(curve->EndPoint(), p, tol))
    return false;
  // Nor is a piece shorter than the distance tolerance split off (a small section's vertex
  // directions may differ by more than the direction tolerance at such a distance).
  if (!curve->CanSubdivide(t)) return false;
  RefPtr<CCurve2d> rest(curve->Subdivide(t));
  if (!rest) return false;
  m_sectionCurves.insert(m_sectionCurves.begin() + j + 1, rest);
  return true;
}

bool GPipeJointHelper::MatchRectangleCurves(CurvePairList& pairs) {
  CurveList& mainCurves = m_pMainHead->m_sectionCurves;
  CurveList& branchCurves = m_pBranchHead->m_sectionCurves;
  // The ray through the middle of the longer of the main sides 0 and 1 finds its partner.
  const int k = mainCurves[0]->Length() < mainCurves[1]->Length() ? 1 : 0;
  CVec2<double> middle =
      Direction(mainCurves[k]->StartPoint()) + Direction(mainCurves[k]->EndPoint());
  CVec2TryNormalize(middle);
  double t = 0;
  const int j = m_pBranchHead->LocateCurveByRay(middle, t);
  if (j < 0) return false;
  for (int u = 0; u < 4; ++u)
    pairs.push_back({mainCurves[u], branchCurves[((j - k + u) % 4 + 4) % 4]});
  mainCurves.clear();
  branchCurves.clear();
  return true;
}

bool GPipeJointHelper::MatchSectionCurves(CurvePairList& pairs) {
  GPipeHead& main = *m_pMainHead;
  GPipeHead& branch = *m_pBranchHead;
  // Each section gets a vertex in the direction of every vertex of the other, so that both
  // are cut into pieces that face each other.
  const CurveList branchBefore = branch.m_sectionCurves;
  for (size_t i = 0; i < main.m_sectionCurves.size(); ++i)
    branch.SplitSection(Direction(main.m_sectionCurves[i]->StartPoint()));
  for (const RefPtr<CCurve2d>& c : branchBefore) main.SplitSection(Direction(c->StartPoint()));

  // Each main piece is paired with the branch piece its middle looks at.
  for (const RefPtr<CCurve2d>& c : main.m_sectionCurves) {
    const CVec2<double> middle = c->GetPoint(0.5 * (c->StartT() + c->EndT()));
    double t = 0;
    const int j = branch.LocateCurveByRay(middle, t);
    if (j < 0) return false;
    pairs.push_back({c, branch.m_sectionCurves[j]});
    branch.m_sectionCurves.erase(branch.m_sectionCurves.begin() + j);
  }
  main.m_sectionCurves.clear();
  // A branch piece left over would leave a gap in the branch cap.
  return branch.m_sectionCurves.empty();
}

}  // namespace ormo
