// GBodyBuilder: open shells: extruded shells, one-face shells and rectangle loops.
#include <cmath>
#include <memory>

#include "construct/construct_internal.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

// K4: the face of a profile curve swept along the frame's direction faces to the right of the
// curve as seen from the frame's +Z (t x Z), whatever the sign of the direction or the length.
bool RightHandSense(const CCoord3<double>& frame, const CSurface& side, const CCurve2d& curve,
                    double vMid) {
  double t = 0.5 * (curve.StartT() + curve.EndT());
  CVec2<double> d = curve.GetFirstDer(t);
  Vec3 tangent = frame.X * d.x + frame.Y * d.y;
  Vec3 up = construct::Unit(frame.X ^ frame.Y, 1e-300);
  return side.GetNormal(t, vMid) * (tangent ^ up) > 0;
}

// Two coedges of one face whose images run along the same curve in opposite directions: a seam.
bool SameImage(const CCurve3d& a, const CCurve3d& b, double tol) {
  auto near = [tol](const Vec3& p, const Vec3& q) { return (p - q).SquareLength() <= tol * tol; };
  if (!near(a.StartPoint(), b.EndPoint()) || !near(a.EndPoint(), b.StartPoint())) return false;
  double ta = 0.5 * (a.StartT() + a.EndT()), tb = 0.5 * (b.StartT() + b.EndT());
  return near(a.GetPoint(ta), b.GetPoint(tb));
}

}  // namespace

CBrepBody* GBodyBuilder::ExtrudeShellBody(const CCoord3<double>& frame, CCoedgeList* profile,
                                          const CVec3<double>& dir, double length) {
  if (!profile || profile->CoedgeCount() == 0 || !std::isfinite(length) ||
      std::fabs(length) <= EffectiveTolerance(g_DistEpsilon, 0.0))
    return nullptr;
  Vec3 d = construct::Unit(dir, 1e-300);
  Vec3 up = construct::Unit(frame.X ^ frame.Y, 1e-300);
  if (d.SquareLength() == 0 || std::fabs(d * up) <= g_ParallelEpsilon) return nullptr;
  construct::SectionRing ring;
  ring.closed = profile->IsClosed();
  for (int k = 0; k < profile->CoedgeCount(); ++k) {
    const CCurve2d* c = profile->GetCurve(k);
    // Face j stands on coedge j: a coedge without length would give a face without area.
    if (!c || c->ApprLength() <= EffectiveTolerance(g_DistEpsilon, 0.0)) return nullptr;
    ring.curves[0].push_back(c);
    ring.curves[1].push_back(c);
  }
  GExtrudeHelper helper(frame, profile, d, length);
  auto sense = [&](const CSurface& side, const CCurve2d& curve) {
    return RightHandSense(frame, side, curve, 0.5 * length);
  };
  return construct::AssembleSections(helper, helper.GetSurface(0), helper.GetSurface(1), {ring},
                                     false, sense);
}

CBrepBody* GBodyBuilder::ExtrudeSingleShellStraight(CCurve2d* curve, double heights[4]) {
  GExtrudeHelper* helper = dynamic_cast<GExtrudeHelper*>(m_helper);
  if (!helper || !curve || !heights) return nullptr;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(heights[i])) return nullptr;
  double scratch[8];
  CSurface* surface = helper->CreateSideSurface(curve, nullptr, scratch);
  if (!surface) return nullptr;
  const double t0 = curve->StartT(), t1 = curve->EndT();
  const Vec2 corner[4] = {{t0, heights[0]}, {t1, heights[1]}, {t1, heights[2]}, {t0, heights[3]}};
  // Sides of no height (a wall end that comes to a point) are left out.
  const double tol = EffectiveTolerance(g_DistEpsilon, 0.0);
  std::vector<Vec2> points;
  for (const Vec2& p : corner)
    if (points.empty() || (p - points.back()).SquareLength() > tol * tol) points.push_back(p);
  if (points.size() > 1 && (points.front() - points.back()).SquareLength() <= tol * tol)
    points.pop_back();
  CBrepBody* body = nullptr;
  if (points.size() >= 3) {
    CPolygon polygon(points.data(), static_cast<int>(points.size()));
    double vMid = 0.25 * (heights[0] + heights[1] + heights[2] + heights[3]);
    bool sense = RightHandSense(helper->Frame(), *surface, *curve, vMid);
    body = new CBrepBody;
    if (!CreateShellImpl(body, surface, &polygon, sense, false)) {
      body->Free();
      body = nullptr;
    } else {
      body->ShrinkSurfaces();
      body->CalDisEpsilon();
    }
  }
  surface->Free();
  return body;
}

bool GBodyBuilder::CreateShellImpl(CBrepBody* body, CSurface* surface, CPolygon* polygon,
                                   bool sense, bool) {
  if (!body || !surface || !polygon || polygon->IsEmpty()) return false;
  std::unique_ptr<CPolygon, void (*)(CPolygon*)> copy(polygon->Clone(),
                                                      [](CPolygon* p) { p->Free(); });
  // Face loops run counter-clockwise in (u, v) whatever the sense.
  if (copy->Area() < 0) copy->Reverse();

  // Edge curves first, so that a failure leaves the body as it was. A coedge whose image runs
  // back along an earlier coedge's of the same loop shares its edge (a seam).
  struct Use {
    int loop, position, edge;
    bool same;
  };
  std::vector<Use> uses;
  std::vector<CCurve3d*> curves;
  auto release = [&]() {
    for (CCurve3d* c : curves) c->Free();
  };
  const double tol = EffectiveTolerance(g_DistEpsilon, 0.0) * 10;
  const int firstEdge = body->EdgeCount();
  for (int l = 0; l < copy->LoopCount(); ++l) {
    CLoop* loop = copy->GetLoop(l);
    size_t loopStart = uses.size();
    for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
      CCurve3d* image = construct::ImageCurve(loop->GetCurve(k), surface);
      if (!image) {
        release();
        return false;
      }
      int shared = -1;
      for (size_t i = loopStart; i < uses.size() && shared < 0; ++i)
        if (uses[i].same && SameImage(*curves[uses[i].edge - firstEdge], *image, tol))
          shared = static_cast<int>(i);
      if (shared >= 0) {
        image->Free();
        uses.push_back({l, k, uses[shared].edge, false});
      } else {
        curves.push_back(image);
        uses.push_back({l, k, firstEdge + static_cast<int>(curves.size()) - 1, true});
      }
    }
  }

  const int f = body->AddFace(surface->Clone(), sense, false);
  CFace* face = body->GetFace(f);
  for (int l = 0; l < copy->LoopCount(); ++l) face->AddLoop();
  for (const Use& u : uses)
    face->GetLoopEx(u.loop)->AddCurve(copy->GetLoop(u.loop)->GetCurve(u.position)->Clone(), u.edge,
                                      u.same, false);
  for (CCurve3d* c : curves) body->AddEdge(c, false);
  for (const Use& u : uses) {
    CEdge* edge = body->GetEdge(u.edge);
    edge->SetSide(edge->IsSideEmpty(0) ? 0 : 1, f, u.loop, u.position);
  }
  body->SetIsShell(true);
  return true;
}

bool GBodyBuilder::CreateShell(CBrepBody*& out, CSurface* surface, CPolygon* polygon,
                               bool orientation, bool reserved) {
  out = nullptr;
  CBrepBody* body = new CBrepBody;
  if (!CreateShellImpl(body, surface, polygon, orientation, reserved)) {
    body->Free();
    return false;
  }
  body->CalDisEpsilon();
  out = body;
  return true;
}

bool GBodyBuilder::AddRectangleOutloop(CBrepBody* body, int face, CVec2<double>* uv, bool* senses,
                                       int* edges, int n) {
  if (!body || !uv || !senses || !edges || n < 1) return false;
  CFace* f = body->GetFace(face);
  if (!f) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(uv[i].x) || !std::isfinite(uv[i].y)) return false;
  int l = f->AddLoop();
  CLoopEx* loop = f->GetLoopEx(l);
  if (!loop) return false;
  for (int i = 0; i < n; ++i)
    loop->AddCurve(new CLine2d(uv[i], uv[(i + 1) % n]), edges[i], senses[i], false);
  loop->SetBox(loop->Box());
  f->SetBox(f->Box());
  return true;
}

}  // namespace ormo
