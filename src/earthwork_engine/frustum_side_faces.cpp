// The side faces of a frustum: a plane over each line coedge, a cylinder or cone over each arc,
// each bounded by one loop of four straight parameter lines through its corners. The lateral
// edges (frustum_bodies.cpp) later replace the lateral lines where the edge is not straight in
// the surface's parameters.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/swept_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// A side plane's parameter box is its corners' box enlarged by this factor about its middle.
constexpr double kSidePlaneMargin = 1.3;

CVec3<double> Place(const CCoord3<double>& f, const CVec2<double>& p) {
  return f.origin + f.X * p.x + f.Y * p.y;
}

// [lo, hi] scaled by kSidePlaneMargin about its middle.
CInterval<double> Widened(double lo, double hi) {
  const double m = (lo + hi) / 2;
  return CInterval<double>(m + kSidePlaneMargin * (lo - m), m + kSidePlaneMargin * (hi - m));
}

// The coedges before loop i, and the loop's own count.
void LoopPlace(const CPolygon* polygon, int loop, int& off, int& n) {
  off = 0;
  for (int i = 0; i < loop; ++i) off += polygon->GetLoop(i)->CoedgeCount();
  n = polygon->GetLoop(loop)->CoedgeCount();
}

const CArc2d* ArcAt(const CPolygon* polygon, int loop, int coedge) {
  const CCurve2d* curve = polygon->GetCurve(coedge, loop);
  return curve && curve->Type() == kCurve2dArc ? static_cast<const CArc2d*>(curve) : nullptr;
}

// The surface through the bottom arc of (loop, coedge) placed in the frame and its top arc
// placed h above: a cylinder (radii equal within g_DistEpsilon), or a cone whose reference
// circle is the larger one (in the bottom plane for a cone narrowing upward, apex above; in
// the top plane for one widening upward, apex below), as the side-surface kit makes them
// between space arcs. Its base arc about (0, 0) covers both arcs; corners receives the (u, v)
// of the bottom start, bottom end, top start and top end corners. End points are asked with
// the end tangent turned back, so that on a closed base the seam gives the start parameter
// where an arc starts and the end parameter where it ends. Null when the arcs give no surface.
CSurface* MakeFrustumArcSurface(bool cylinder, const CCoord3<double>& frame, int loop, int coedge,
                                const CPolygon* bottom, const CPolygon* top, double h,
                                CVec2<double> corners[4]) {
  const CArc2d* a = ArcAt(bottom, loop, coedge);
  const CArc2d* b = ArcAt(top, loop, coedge);
  if (!a || !b) return nullptr;
  const CCoord3<double> topFrame = RaiseFrame(frame, h);
  const CArc3d lower(frame.origin, frame.X, frame.Y, a);
  const CArc3d upper(topFrame.origin, topFrame.X, topFrame.Y, b);
  CSurface* surface = nullptr;
  double vBottom = 0, vTop = h;
  double R = a->Radius();
  if (cylinder) {
    CylinderBetweenArcs(frame, &lower, &upper, &surface);
  } else {
    ConeBetweenArcs(frame, &lower, &upper, &surface);
    R = std::max(a->Radius(), b->Radius());
    if (a->Radius() < b->Radius()) {
      vBottom = -h;
      vTop = 0;
    }
  }
  if (!surface) return nullptr;
  // The arcs as the base sees them: about (0, 0) on the reference circle.
  const CCurve2d* base = static_cast<const CSweptSurface*>(surface)->GetDirectrix();
  CArc2d a0(*a), b0(*b);
  a0.SetRadius(R);
  b0.SetRadius(R);
  a0.Move(-a->CenterPt());
  b0.Move(-a->CenterPt());
  corners[0] = {ParamOnBaseCurve(base, a0.StartPoint(), a0.StartVt()), vBottom};
  corners[1] = {ParamOnBaseCurve(base, a0.EndPoint(), -a0.EndVt()), vBottom};
  corners[2] = {ParamOnBaseCurve(base, b0.StartPoint(), b0.StartVt()), vTop};
  corners[3] = {ParamOnBaseCurve(base, b0.EndPoint(), -b0.EndVt()), vTop};
  return surface;
}

}  // namespace

double ParamOnBaseCurve(const CCurve2d* base, const CVec2<double>& point,
                        const CVec2<double>& direction) {
  if (base->IsClosed() &&
      (base->StartPoint() - point).SquareLength() <= g_DistEpsilon * g_DistEpsilon)
    return base->StartVt() * direction > g_DistEpsilon ? base->StartT() : base->EndT();
  return base->GetNearestT(point, g_DistEpsilon);
}

bool SlopeEngine::AddFrustumSideFaces(const CCoord3<double>& baseFrame, CBrepBody* body,
                                      CPolygon* bottom, CPolygon* top, const double& h) {
  const CCoord3<double> topFrame = RaiseFrame(baseFrame, h);
  for (int i = 0; i < bottom->LoopCount(); ++i) {
    const CLoop* loop = bottom->GetLoop(i);
    for (int j = 0; j < loop->CoedgeCount(); ++j) {
      const bool added =
          loop->GetCurve(j)->Type() == kCurve2dArc
              ? AddFrustumArcSideFace(baseFrame, body, i, j, bottom, top, h)
              : AddFrustumPlaneSideFace(baseFrame, topFrame, body, i, j, bottom, top);
      if (!added) return false;
      if (faceTags) AddFaceTag(*faceTags, body, kFaceTagSide);
    }
  }
  return true;
}

bool SlopeEngine::AddFrustumPlaneSideFace(const CCoord3<double>& baseFrame,
                                          const CCoord3<double>& topFrame, CBrepBody* body,
                                          int loop, int coedge, CPolygon* bottom, CPolygon* top) {
  const CCurve2d* b = bottom->GetCurve(coedge, loop);
  const CCurve2d* t = top->GetCurve(coedge, loop);
  const CVec3<double> B0 = Place(baseFrame, b->StartPoint());
  const CVec3<double> B1 = Place(baseFrame, b->EndPoint());
  const CVec3<double> T0 = Place(topFrame, t->StartPoint());
  const CVec3<double> T1 = Place(topFrame, t->EndPoint());

  // u along the longer of the two lines (the top one on a tie), v across it towards the top.
  CVec3<double> x = (B1 - B0).Length() > (T1 - T0).Length() ? B1 - B0 : T1 - T0;
  CVec3Normalize(x, DBL_EPSILON);
  const CVec3<double> w = T0 - B0;
  CVec3<double> y = (x ^ w) ^ x;
  CVec3Normalize(y, DBL_EPSILON);

  const double us[4] = {0.0, x * (T0 - B0), x * (B1 - B0), x * (T1 - B0)};
  const CInterval<double> u = Widened(*std::min_element(us, us + 4), *std::max_element(us, us + 4));
  const CInterval<double> v = Widened(0.0, y * w);
  const RefPtr<CPlane> plane(new CPlane(B0, x, y, u, v));
  if (plane->IsDegenerate()) return false;
  CFace* face = body->GetFace(body->AddFace(plane.Get(), true, false));
  const CVec2<double> corners[4] = {plane->GetProjectivePoint(B0), plane->GetProjectivePoint(B1),
                                    plane->GetProjectivePoint(T0), plane->GetProjectivePoint(T1)};
  AddSideFaceQuadLoop(face, corners, loop, coedge, bottom);
  return true;
}

bool SlopeEngine::AddFrustumArcSideFace(const CCoord3<double>& baseFrame, CBrepBody* body, int loop,
                                        int coedge, CPolygon* bottom, CPolygon* top,
                                        const double& h) {
  const CArc2d* a = ArcAt(bottom, loop, coedge);
  const CArc2d* b = ArcAt(top, loop, coedge);
  if (!a || !b) return false;
  CVec2<double> corners[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  const RefPtr<CSurface> surface(
      std::fabs(a->Radius() - b->Radius()) < g_DistEpsilon
          ? MakeFrustumCylinderSurface(baseFrame, loop, coedge, bottom, top, h, corners)
          : MakeFrustumConeSurface(baseFrame, loop, coedge, bottom, top, h, corners));
  if (!surface) return false;
  CFace* face = body->GetFace(body->AddFace(surface.Get(), true, false));
  AddSideFaceQuadLoop(face, corners, loop, coedge, bottom);
  return true;
}

CSurface* SlopeEngine::MakeFrustumCylinderSurface(const CCoord3<double>& baseFrame, int loop,
                                                  int coedge, CPolygon* bottom, CPolygon* top,
                                                  const double& h, CVec2<double> corners[4]) {
  return MakeFrustumArcSurface(true, baseFrame, loop, coedge, bottom, top, h, corners);
}

CSurface* SlopeEngine::MakeFrustumConeSurface(const CCoord3<double>& baseFrame, int loop,
                                              int coedge, CPolygon* bottom, CPolygon* top,
                                              const double& h, CVec2<double> corners[4]) {
  return MakeFrustumArcSurface(false, baseFrame, loop, coedge, bottom, top, h, corners);
}

void SlopeEngine::AddSideFaceQuadLoop(CFace* face, const CVec2<double> corners[4], int loop,
                                      int coedge, CPolygon* bottom) {
  const int N = bottom->CoedgeCount();
  int off = 0, n = 0;
  LoopPlace(bottom, loop, off, n);
  const int k = off + coedge;
  const CVec2<double>& B0 = corners[0];
  const CVec2<double>& B1 = corners[1];
  const CVec2<double>& T0 = corners[2];
  const CVec2<double>& T1 = corners[3];
  const RefPtr<CCurve2d> lines[4] = {
      RefPtr<CCurve2d>(new CLine2d(B0, B1)), RefPtr<CCurve2d>(new CLine2d(B1, T1)),
      RefPtr<CCurve2d>(new CLine2d(T1, T0)), RefPtr<CCurve2d>(new CLine2d(T0, B0))};
  // Bottom edge forward, lateral edge at the end up, top edge backward, lateral edge at the
  // start down; the last coedge of a loop ends at the loop's first lateral edge.
  const int edges[4] = {k, coedge == n - 1 ? 2 * N + off : 2 * N + k + 1, N + k, 2 * N + k};
  const bool along[4] = {true, true, false, false};
  CLoopEx* quad = face->GetLoopEx(face->AddLoop());
  CBox2<double> box;
  for (int p = 0; p < 4; ++p) {
    box.Add(lines[p]->Box());
    quad->AddCurve(lines[p].Get(), edges[p], along[p], false);
  }
  quad->SetBox(box);
  face->SetBox(box);
}

}  // namespace ormo
