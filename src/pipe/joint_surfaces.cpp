#include "ormo/frame.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// The ruled surface from the main curve placed on the main plane (v = 0) to the branch curve
// placed on the branch plane (v = 1), u along the main curve; null when it is degenerate.
CSurface* RuledTransition(const CPlane& mainPlane, const CCurve2d* mainCurve,
                          const CPlane& branchPlane, const CCurve2d* branchCurve) {
  const CPlaneCurve3d base(mainPlane.Pos(), mainPlane.DirU(), mainPlane.DirV(), mainCurve);
  const CPlaneCurve3d top(branchPlane.Pos(), branchPlane.DirU(), branchPlane.DirV(), branchCurve);
  CSurface* surface = new CRuledSurface(&base, &top);
  ScopeGuard releaseSurface([&] { ReleaseObject(surface); });
  if (surface->IsDegenerate()) return nullptr;
  releaseSurface.Dismiss();
  return surface;
}

// A twin joint's pair twinIndex: copies of circle twinIndex of both heads; false when either
// head has no such circle (a twin head joined to a plain one).
bool TwinPair(const GPipeHead& main, const GPipeHead& branch, int twinIndex, CurvePairList& pairs) {
  const CurveList& mainLoop = twinIndex == 0 ? main.m_twinLoop0 : main.m_twinLoop1;
  const CurveList& branchLoop = twinIndex == 0 ? branch.m_twinLoop0 : branch.m_twinLoop1;
  if (mainLoop.empty() || branchLoop.empty()) return false;
  pairs.push_back(
      {RefPtr<CCurve2d>(mainLoop.front()->Clone()), RefPtr<CCurve2d>(branchLoop.front()->Clone())});
  return true;
}

}  // namespace

bool SectionsInOnePlane(const CPlane& a, const CPlane& b) {
  const CVec3<double> na = a.GetNormal(), nb = b.GetNormal();
  return CVec3IsParallel(na, nb, g_ParallelEpsilon) &&
         (CVec3IsEqual(a.Pos(), b.Pos(), g_DistEpsilon) ||
          DoubleIsEqual(na * (a.Pos() - b.Pos()), 0, g_DistEpsilon));
}

bool GPipeJointHelper::CreateTransitionSurfaces(SurfaceList& surfaces, CurveList& mainCurves,
                                                CurveList& branchCurves, int twinIndex) {
  GPipeHead& main = *m_pMainHead;
  GPipeHead& branch = *m_pBranchHead;
  CurvePairList pairs;
  if (m_isTwin) {
    if (!TwinPair(main, branch, twinIndex, pairs)) return false;
  } else if (main.IsRectangle() && branch.IsRectangle()) {
    if (!MatchRectangleCurves(pairs)) return false;
  } else if (!MatchSectionCurves(pairs)) {
    return false;
  }

  const CPlane& mainPlane = *main.m_pSectionPlane;
  const CPlane& branchPlane = *branch.m_pSectionPlane;
  // Sections in one plane have no ruled joint: they take the cubic one.
  const bool ruled = m_transitionType == 0 && !SectionsInOnePlane(mainPlane, branchPlane);
  for (const CurvePair& pair : pairs) {
    const RefPtr<CSurface> surface(
        ruled ? RuledTransition(mainPlane, pair.main.Get(), branchPlane, pair.branch.Get())
              : CreateNurbsSurface(pair.main.Get(), pair.branch.Get()));
    if (surface) surfaces.push_back(surface);
    mainCurves.push_back(pair.main);
    branchCurves.push_back(pair.branch);
  }
  return true;
}

}  // namespace ormo
