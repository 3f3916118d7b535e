// A point against a solid: on its boundary, or inside by the parity of the crossings of a ray.
#include <cmath>

#include "exact/analytic.h"
#include "intersect/regions.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/position.h"

namespace ormo {

namespace {

// Directions of the rays, far from the axes and from each other, so that a ray rarely runs
// through an edge or along a face; another is tried when one does.
const CVec3<double> kRays[] = {
    {0.5773502691896258, 0.5773502691896258, 0.5773502691896258},
    {0.2672612419124244, 0.5345224838248488, 0.8017837257372732},
    {-0.6837634587578276, 0.2279211529192759, 0.6933817957434212},
    {0.1, -0.9, 0.42426406871192845},
    {-0.3, -0.4, -0.8660254037844386},
};

// The crossings of the ray with the faces; false when the ray meets an edge or touches a face,
// so that its count says nothing.
bool CountCrossings(const CBrepBody& body, const CVec3<double>& p, const CVec3<double>& d,
                    double tol, int& count) {
  count = 0;
  CLine3d ray(p, d, CInterval<double>(0, 1e100));
  CCurvSurfIntersector isect;
  isect.m_distEpsilon = tol;
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CFace* f = body.GetFace(i);
    if (!f || !f->Surface()) continue;
    classify::Loops loops = classify::LoopsOf(*f);
    CCurvSurfInt* hits = nullptr;
    isect.Intersect(&ray, f->Surface(), &hits);
    bool ok = true;
    for (CCurvSurfInt* h = hits; h && ok; h = h->next) {
      int pos = classify::PointInLoops(loops, CVec2<double>(h->u, h->v), tol, nullptr);
      if (pos == 0) continue;
      if (h->kind != 0 || pos == 2) {
        ok = false;
        break;
      }
      // A ray grazing the surface does not cross it.
      CVec3<double> n = f->Surface()->GetNormal(h->u, h->v);
      if (std::fabs(n * d) < 1e-6) {
        ok = false;
        break;
      }
      ++count;
    }
    CCurvSurfIntersector::ClearCurvSurfInt(hits);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

EnPtPosition CPositionJudge::GetPointBodyPosition(const CVec3<double>& p, const CBody* body) const {
  if (!body || body->IsEmpty() || !IsFinite(p)) return kPtPositionFailed;
  CBrepBody* owned = nullptr;
  const CBrepBody* brep = body->Type() == CBody::kBodyBrep ? static_cast<const CBrepBody*>(body)
                                                           : (owned = body->CreateBrepBody(false));
  if (!brep) return kPtPositionFailed;
  double tol = isect::UsableTolerance(m_distEpsilon);
  EnPtPosition result = kPtPositionFailed;
  // On the boundary: within the tolerance of a face.
  for (int i = 0; i < brep->FaceCount() && result == kPtPositionFailed; ++i) {
    const CFace* f = brep->GetFace(i);
    if (!f || !f->Surface()) continue;
    CSurfaceMindist md(f->Surface(), false);
    if (!md.SetQueryPoint(p) || md.GetDistance() > tol) continue;
    if (classify::PointInLoops(classify::LoopsOf(*f), md.GetParam(), tol, nullptr) != 0)
      result = kPtOnBoundary;
  }
  if (result == kPtPositionFailed && !brep->Box().Contains(p, tol)) result = kPtOutside;
  for (const CVec3<double>& d : kRays) {
    if (result != kPtPositionFailed) break;
    int count = 0;
    if (CountCrossings(*brep, p, d, tol, count)) result = count % 2 ? kPtInside : kPtOutside;
  }
  if (owned) owned->Free();
  return result;
}

}  // namespace ormo
