#include <cfloat>

#include "ormo/frame.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// Turns both sections so that their V axes lie along the common direction of the two planes
// (the line they meet in); with parallel planes the branch section takes the main V axis.
void TurnToCommonAxis(GPipeHead& main, GPipeHead& branch) {
  const CVec3<double> nM = main.m_pSectionPlane->GetNormal();
  const CVec3<double> nB = branch.m_pSectionPlane->GetNormal();
  CVec3<double> common = nM ^ nB;
  if (common.SquareLength() < g_AngleEpsilon * g_AngleEpsilon) {
    const CVec3<double> mainV = main.m_pSectionPlane->DirV();
    branch.ResetSectionDir(mainV);
    return;
  }
  if (common.SquareLength() > 1e-24) CVec3TryNormalize(common, 0);
  main.ResetSectionDir(common);
  branch.ResetSectionDir(common);
}

// Each section faces the other: the branch centre lies on the inner side of both planes (the
// main normal points into the joint, the branch normal out of it).
bool SectionsFace(const CPlane& mainPlane, const CPlane& branchPlane) {
  CVec3<double> u = branchPlane.Pos() - mainPlane.Pos();
  CVec3Normalize(u, DBL_EPSILON);
  return branchPlane.GetNormal() * u >= -g_DistEpsilon &&
         mainPlane.GetNormal() * u >= -g_DistEpsilon;
}

// Between parallel sections that face the same way a joint is a solid only when the branch
// section stands ahead of the main one along the common normal; otherwise it would be turned
// inside out (given shrink distances that cross the sections, with the facing test skipped).
// Sections facing opposite ways (a U-bend) turn round through the cubic transition.
bool RunsForward(const CPlane& mainPlane, const CPlane& branchPlane) {
  const CVec3<double> nM = mainPlane.GetNormal(), nB = branchPlane.GetNormal();
  if (!CVec3IsParallel(nM, nB, g_ParallelEpsilon) || nM * nB < 0) return true;
  return nM * (branchPlane.Pos() - mainPlane.Pos()) > g_DistEpsilon;
}

// A head's section as a polygon in the coordinates of a plane parallel to its own: its section
// curves, or the two circles of a twin head, each loop its own. The map between the parallel
// planes is taken as the rigid motion it is (turn or reflection, then shift), so that the arcs
// carry over within the angle tolerance of the planes.
RefPtr<CPolygon> SectionIn(const GPipeHead& head, const CPlane& plane) {
  const CPlane& own = *head.m_pSectionPlane;
  CVec2<double> x(own.DirU() * plane.DirU(), own.DirU() * plane.DirV());
  CVec2<double> y(own.DirV() * plane.DirU(), own.DirV() * plane.DirV());
  const double turn = x.x * y.y - x.y * y.x;
  CVec2TryNormalize(x);
  y = turn < 0 ? CVec2<double>(x.y, -x.x) : CVec2<double>(-x.y, x.x);
  const CVec3<double> shift = own.Pos() - plane.Pos();
  CMatrix3<double> map;
  map(0, 0) = x.x;
  map(0, 1) = x.y;
  map(1, 0) = y.x;
  map(1, 1) = y.y;
  map(2, 0) = shift * plane.DirU();
  map(2, 1) = shift * plane.DirV();

  RefPtr<CPolygon> polygon(new CPolygon());
  auto addLoop = [&](const CurveList& curves, size_t count) {
    const int loop = polygon->AddLoop();
    for (size_t i = 0; i < count && i < curves.size(); ++i) {
      CCurve2d* curve = curves[i]->Clone();
      ScopeGuard releaseCurve([&] { ReleaseObject(curve); });
      if (!curve->Transform(map)) return false;
      polygon->AddCurve(curve, loop, false);
      releaseCurve.Dismiss();
    }
    return true;
  };
  const bool mapped = head.m_isTwin ? addLoop(head.m_twinLoop0, 1) && addLoop(head.m_twinLoop1, 1)
                                    : addLoop(head.m_sectionCurves, head.m_sectionCurves.size());
  return mapped ? polygon : RefPtr<CPolygon>();
}

// Sections in one plane (a U-bend) must lie apart: where they overlap or touch, the cubic
// transition would pass through itself.
bool SectionsApart(const GPipeHead& main, const GPipeHead& branch) {
  const CPlane& plane = *main.m_pSectionPlane;
  const RefPtr<CPolygon> mainSection = SectionIn(main, plane);
  const RefPtr<CPolygon> branchSection = SectionIn(branch, plane);
  if (!mainSection || !branchSection) return false;
  return CPositionJudge().GetPolygonPosition(mainSection.Get(), branchSection.Get()) ==
         kPolygonsDisjoint;
}

// The curves of consecutive pairs follow each other round the section: every side face
// shares its rulings with its neighbours.
bool RunInStep(const CurveList& curves) {
  const size_t n = curves.size();
  for (size_t i = 0; i < n; ++i)
    if (!CVec2IsEqual(curves[i]->EndPoint(), curves[(i + 1) % n]->StartPoint(), g_DistEpsilon))
      return false;
  return true;
}

}  // namespace

CBrepBody* GPipeJointHelper::CreateJointBodySafe(bool skipFacingTest) {
  CBrepBody* out = nullptr;
  try {
    if (CreateJointBody(out, skipFacingTest)) return out;
  } catch (...) {
    // Whatever the joint raised (the kernel's failures, a container's length or allocation
    // error), the joint is simply not built; its temporaries were released on the way out.
  }
  ReleaseObject(out);
  return nullptr;
}

bool GPipeJointHelper::CreateJointBody(CBrepBody*& out, bool skipFacingTest) {
  out = nullptr;
  if (!m_pMainHead || !m_pBranchHead) return false;
  GPipeHead& main = *m_pMainHead;
  GPipeHead& branch = *m_pBranchHead;

  // 1. Shrink distances: computed unless both heads carry given ones.
  double mainDis = main.m_shrinkDis, branchDis = branch.m_shrinkDis;
  if (main.m_connectType < 2 || branch.m_connectType < 2)
    if (!ProcessShrinkDis(mainDis, branchDis)) return false;
  main.SetShrinkDis(mainDis);
  branch.SetShrinkDis(branchDis);

  // 2. Common axis.
  TurnToCommonAxis(main, branch);

  // 3. and 4. The sections must stand apart (centres more than 1 mm) and face each other.
  const CPlane& mainPlane = *main.m_pSectionPlane;
  const CPlane& branchPlane = *branch.m_pSectionPlane;
  if ((branchPlane.Pos() - mainPlane.Pos()).SquareLength() <= 1) return false;
  if (!skipFacingTest && !SectionsFace(mainPlane, branchPlane)) return false;
  if (!RunsForward(mainPlane, branchPlane)) return false;
  if (SectionsInOnePlane(mainPlane, branchPlane) && !SectionsApart(main, branch)) return false;

  // 5. and 6. One tube, or two side by side for a twin branch, copied into one body.
  CBrepBody* body = nullptr;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  if (!CreateTubeBody(body, 0)) return false;
  if (m_isTwin) {
    CBrepBody* second = nullptr;
    ScopeGuard releaseSecond([&] { ReleaseObject(second); });
    if (!CreateTubeBody(second, 1) || !body->MergeBody(second)) return false;
  }
  releaseBody.Dismiss();
  out = body;
  return true;
}

bool GPipeJointHelper::CreateTubeBody(CBrepBody*& out, int twinIndex) {
  SurfaceList surfaces;
  CurveList mainCurves, branchCurves;
  if (!CreateTransitionSurfaces(surfaces, mainCurves, branchCurves, twinIndex)) return false;
  if (!RunInStep(mainCurves) || !RunInStep(branchCurves)) return false;
  return MakeJointBrep(out, m_pMainHead->m_pSectionPlane.Get(),
                       m_pBranchHead->m_pSectionPlane.Get(), mainCurves, branchCurves, surfaces);
}

}  // namespace ormo
