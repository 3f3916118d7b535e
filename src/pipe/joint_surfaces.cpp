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

// Sections in one plane: parallel normals, and the centres coincide or lie in one plane.
bool AreCoplanar(const CPlane& a, const CPlane& b) {
  const CVec3<double> na = a.GetNormal(), nb = b.GetNormal();
  return CVec3IsParallel(na, nb, g_ParallelEpsilon) &&
         (CVec3IsEqual(a.Pos(), b.Pos(), g_DistEpsilon) ||
          DoubleIsEqual(na * (a.Pos() - b.Pos()), 0, g_DistEpsilon));
}

}  // namespace

bool GPipeJointHelper::CreateTransitionSurfaces(SurfaceList& surfaces, CurveList& mainCurves,
                                                CurveList& branchCurves, int /*twinIndex*/) {
  GPipeHead& main = *m_pMainHead;
  GPipeHead& branch = *m_pBranchHead;
  // Twin heads pair one circle of each head per twin index; they are not built yet.
  if (m_isTwin) return false;
  CurvePairList pairs;
  if (main.IsRectangle() && branch.IsRectangle()) {
    if (!MatchRectangleCurves(pairs)) return false;
  } else if (main.IsCircle() && branch.IsCircle()) {
    if (!MatchSectionCurves(pairs)) return false;
  } else {
    // Other sections (and a circle with a rectangle) are paired the same way, but the pairing
    // of arbitrary outlines is not built yet.
    return false;
  }

  const CPlane& mainPlane = *main.m_pSectionPlane;
  const CPlane& branchPlane = *branch.m_pSectionPlane;
  // Sections in one plane have no ruled joint: they take the cubic one.
  const bool ruled = m_transitionType == 0 && !AreCoplanar(mainPlane, branchPlane);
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
