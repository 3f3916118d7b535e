// The curved transition of one curve pair: a NURBS surface whose rows are cubics that leave
// the main section along its normal and reach the branch section along its normal.
//
// Both section curves are brought to one NURBS form (one degree, one knot vector, one number
// of control points). Control point j of the main curve, placed on the main plane, and control
// point j of the branch curve, placed on the branch plane, are joined by a cubic; the cubics
// are the rows of the control net. Since every row starts on the main plane and ends on the
// branch plane with its end tangents along the two normals, the surface meets both caps in
// the section curves and leaves them along the normals.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

constexpr int kCubic = 3;

CVec3<double> Point(const NurbsCtrlPt3d& p) { return {p.x, p.y, p.z}; }

NurbsCtrlPt3d WithWeight(const CVec3<double>& p, double weight) { return {p.x, p.y, p.z, weight}; }

// Control point j of the section curve placed on its plane, with its weight.
NurbsCtrlPt3d Placed(const CPlane& plane, const NurbsCtrlPt2d& p) {
  return WithWeight(plane.GetPoint(p.x, p.y), p.weight);
}

}  // namespace

CNurbsCurve3d* ConstructTransitionCurve(const NurbsCtrlPt3d& a, const NurbsCtrlPt3d& b,
                                        const CVec3<double>& nA, const CVec3<double>& nB) {
  const CVec3<double> pa = Point(a), pb = Point(b);
  const double d = (pb - pa).Length();
  std::vector<NurbsCtrlPt3d> points;
  std::vector<double> knots;
  if (d < g_DistEpsilon) {
    // Coincident ends: the doubled points make a curve of no length.
    points = {a, a, b, b};
    knots = {0, 0, 0, 0, 1, 1, 1, 1};
  } else {
    const CVec3<double> e = (pb - pa) / d;
    const double c = nA * nB;
    // The tangent lines A + s nA and B - s nB meet where the sines give (the triangle A, B and
    // that point has the angle of the normals, arccos c, there); each inner control point
    // stands half way to it. Parallel normals have no such point: thirds of the chord.
    double lA = d / 3, lB = d / 3;
    if (std::fabs(c) <= 1 - g_ParallelEpsilon) {
      const double s = std::sqrt(1 - c * c);
      lA = (nB ^ e).Length() * d / (2 * s);
      lB = (nA ^ e).Length() * d / (2 * s);
    }
    const double dw = (b.weight - a.weight) / 3;
    points = {a, WithWeight(pa + nA * lA, a.weight + dw), WithWeight(pb - nB * lB, b.weight - dw),
              b};
    knots = {0, 0, 0, 0, d, d, d, d};
  }
  auto* curve = new CNurbsCurve3d(kCubic, points, knots);
  if (!curve->IsDegenerate()) return curve;
  curve->Free();
  return nullptr;
}

CSurface* GPipeJointHelper::CreateNurbsSurface(const CCurve2d* mainCurve,
                                               const CCurve2d* branchCurve) const {
  if (!mainCurve || !branchCurve) return nullptr;
  const CPlane& mainPlane = *m_pMainHead->m_pSectionPlane;
  const CPlane& branchPlane = *m_pBranchHead->m_pSectionPlane;

  // One NURBS form for both curves (same degree, knots over [0, 1], control point count).
  CNurbsCurve2d* mainMatched = nullptr;
  CNurbsCurve2d* branchMatched = nullptr;
  {
    const RefPtr<CNurbsCurve2d> mainForm(mainCurve->NurbsCurve());
    const RefPtr<CNurbsCurve2d> branchForm(branchCurve->NurbsCurve());
    if (!mainForm || !branchForm) return nullptr;
    if (!MatchTwoNurbsCurve(mainForm.Get(), branchForm.Get(), mainMatched, branchMatched))
      return nullptr;
  }
  const RefPtr<CNurbsCurve2d> mainNurbs(mainMatched);
  const RefPtr<CNurbsCurve2d> branchNurbs(branchMatched);
  const int m = mainNurbs->CtrlPtCount();
  if (branchNurbs->CtrlPtCount() != m) return nullptr;

  // One cubic per pair of control points; every row spans the longest one's range.
  const CVec3<double> nM = mainPlane.GetNormal();
  const CVec3<double> nB = branchPlane.GetNormal();
  std::vector<RefPtr<CNurbsCurve3d>> rows;
  rows.reserve(m);
  double dmax = 0;
  for (int j = 0; j < m; ++j) {
    const NurbsCtrlPt3d a = Placed(mainPlane, mainNurbs->GetCtrlPt(j));
    const NurbsCtrlPt3d b = Placed(branchPlane, branchNurbs->GetCtrlPt(j));
    dmax = std::max(dmax, (Point(b) - Point(a)).Length());
    rows.emplace_back(ConstructTransitionCurve(a, b, nM, nB));
    if (!rows.back()) return nullptr;
  }
  if (!(dmax > 0)) return nullptr;
  for (RefPtr<CNurbsCurve3d>& row : rows)
    if (!row->ResetKnots(0, dmax)) return nullptr;

  // Row j of the net along v is cubic j; u runs along the pair.
  auto* surface = new CNurbsSurface(mainNurbs->Degree(), kCubic, m, kCubic + 1);
  ScopeGuard releaseSurface([&] { ReleaseObject(surface); });
  const std::vector<double>& knotsU = mainNurbs->Knots();
  for (size_t i = 0; i < knotsU.size(); ++i) surface->SetKnotU(static_cast<int>(i), knotsU[i]);
  const std::vector<double>& knotsV = rows[0]->Knots();
  for (size_t i = 0; i < knotsV.size(); ++i) surface->SetKnotV(static_cast<int>(i), knotsV[i]);
  for (int j = 0; j < m; ++j)
    for (int k = 0; k <= kCubic; ++k) surface->SetCtrlPt(j, k, rows[j]->GetCtrlPt(k));
  if (surface->IsDegenerate()) return nullptr;
  releaseSurface.Dismiss();
  return surface;
}

}  // namespace ormo
