#include <array>

#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// The sides of a transition surface that become edges: 0 at v = vmin (on the main cap),
// 1 at u = umin (the ruling shared with the previous side face), 2 at v = vmax (on the branch
// cap). Clones of the kernel's boundary curves, which number the sides so.
using SideCurves = std::array<RefPtr<CCurve3d>, 3>;

bool BoundaryCurves(const CSurface& surface, SideCurves& sides) {
  CIntSurface* wrapper = buildIntSurface(&surface);
  if (!wrapper) return false;
  ScopeGuard releaseWrapper([&] { wrapper->Release(1); });
  for (int k = 0; k < 3; ++k) {
    CIntCurve3d* boundary = wrapper->BoundaryCurve(k);
    if (!boundary || !boundary->GetCurve()) return false;
    sides[k].Assign(boundary->GetCurve()->Clone());
  }
  return true;
}

// A cap: the plane with one loop of clones of the section curves, coedge i on edge first + i
// and running along it.
void AddCap(CBrepBody& body, const CPlane& plane, bool sense, const CurveList& curves,
            int firstEdge) {
  CFace* face = body.GetFace(body.AddFace(plane.Clone(), sense, false));
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  for (size_t i = 0; i < curves.size(); ++i)
    loop->AddCurve(curves[i]->Clone(), firstEdge + static_cast<int>(i), true, false);
}

// Side face i of n: the surface's parameter rectangle, counter-clockwise from (uS, vS). Its
// lower side lies on main edge i, its right side on the ruling that starts pair i + 1, its
// upper side (run backwards) on branch edge n + i and its left side (backwards) on its own
// starting ruling.
void AddSideFace(CBrepBody& body, const CSurface& surface, int i, int n) {
  CFace* face = body.GetFace(body.AddFace(surface.Clone(), true, false));
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  const double uS = surface.StartU(), uE = surface.EndU();
  const double vS = surface.StartV(), vE = surface.EndV();
  const CVec2<double> corner[4] = {{uS, vS}, {uE, vS}, {uE, vE}, {uS, vE}};
  const int edge[4] = {i, 2 * n + (i + 1) % n, n + i, 2 * n + i};
  const bool along[4] = {true, true, false, false};
  for (int k = 0; k < 4; ++k)
    loop->AddCurve(new CLine2d(corner[k], corner[(k + 1) % 4]), edge[k], along[k], false);
}

}  // namespace

bool GPipeJointHelper::MakeJointBrep(CBrepBody*& out, const CPlane* mainPlane,
                                     const CPlane* branchPlane, const CurveList& mainCurves,
                                     const CurveList& branchCurves, const SurfaceList& surfaces) {
  out = nullptr;
  const int n = static_cast<int>(mainCurves.size());
  // The numbering below holds one surface per pair; anything else is no joint.
  if (!mainPlane || !branchPlane || n == 0 || static_cast<int>(branchCurves.size()) != n ||
      static_cast<int>(surfaces.size()) != n)
    return false;
  std::vector<SideCurves> sides(n);
  for (int i = 0; i < n; ++i)
    if (!BoundaryCurves(*surfaces[i], sides[i])) return false;
  m_sideCount = n;
  m_rowCount = static_cast<int>(surfaces.size()) / n;

  CBrepBody* body = new CBrepBody();
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  // The main plane's normal points into the joint, the branch plane's out of it.
  AddCap(*body, *mainPlane, false, mainCurves, 0);
  AddCap(*body, *branchPlane, true, branchCurves, n);
  for (int i = 0; i < n; ++i) AddSideFace(*body, *surfaces[i], i, n);

  for (int i = 0; i < n; ++i) body->AddEdge(sides[i][0].Get(), 0, 0, i, 2 + i, 0, 0, false);
  for (int i = 0; i < n; ++i) body->AddEdge(sides[i][2].Get(), 2 + i, 0, 2, 1, 0, i, false);
  for (int i = 0; i < n; ++i) {
    const int previous = i == 0 ? n + 1 : 1 + i;
    body->AddEdge(sides[i][1].Get(), previous, 0, 1, 2 + i, 0, 3, false);
  }
  releaseBody.Dismiss();
  out = body;
  return true;
}

}  // namespace ormo
