#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

bool GPipeJointHelper::IsStraight() const {
  const CVec3<double> mainEnd = m_pMainHead->m_pCenterPath->EndVt();
  const CVec3<double> branchStart = m_pBranchHead->m_pCenterPath->StartVt();
  return (mainEnd - branchStart).SquareLength() <= g_ParallelEpsilon * g_ParallelEpsilon;
}

bool GPipeJointHelper::ProcessShrinkDis(double& mainDis, double& branchDis) {
  if (!IsStraight()) return TurningShrinkDis(mainDis, branchDis);
  const GPipeHead& main = *m_pMainHead;
  const GPipeHead& branch = *m_pBranchHead;
  // Two pipes in one line share a fitting of length 2 half centred between their ends: each
  // gives up half less half the gap (the ends' parameters on the axis through the middle are
  // -gap/2 and +gap/2 when the branch end lies ahead of the main end).
  const CVec3<double> a = main.m_pCenterPath->EndPoint();
  const CVec3<double> b = branch.m_pCenterPath->StartPoint();
  const CLine3d axis((a + b) * 0.5, main.m_pCenterPath->EndVt(), {-10000, 10000});
  const double ta = axis.GetNearestT(a, g_DistEpsilon);
  const double tb = axis.GetNearestT(b, g_DistEpsilon);
  double base = 2 * std::max(main.m_sectionSize, branch.m_sectionSize);
  if (m_twoHeads && !m_isTwin && !m_scaleBySize) base = 200;  // mm
  const double half = (1.5 * std::fabs(main.m_sectionSize - branch.m_sectionSize) + base) * 0.5;
  mainDis = half + ta;
  branchDis = half - tb;
  return true;
}

void GPipeHead::SetShrinkDis(double dis) {
  m_shrinkDis = dis;
  const CCurve3d& path = *m_pCenterPath;
  const double t =
      (m_connectType == 1 || m_connectType == 3) ? path.EndT() - dis : path.StartT() + dis;
  StandAcrossPath(*m_pSectionPlane, path, t);
}

bool GPipeHead::StandAcrossPath(CPlane& plane, const CCurve3d& path, double t) {
  const CVec3<double> p = path.GetPoint(t);
  CVec3<double> d = path.GetFirstDer(t);
  const bool tangent = CVec3TryNormalize(d, 1e-12);
  // The plane stands across the path at p; its V axis is the old one made square to the path.
  CVec3<double> u = plane.DirV() ^ d;
  const bool across = CVec3TryNormalize(u, 1e-12);
  plane.SetPos(p);
  plane.SetDirU(u);
  plane.SetDirV(d ^ u);
  return tangent && across;
}

}  // namespace ormo
