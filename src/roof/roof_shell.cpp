// The roof's top shell: one planar face per skeleton face, neighbours sharing their edges, every
// face and edge named. Stand-ins of the stages that later work builds (arcs as cones, negative
// heights, gables) pass the shell on when the footprint gives them nothing to do.

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

bool Near(const CVec3<double>& a, const CVec3<double>& b, double eps) {
  return (a - b).SquareLength() <= eps * eps;
}

}  // namespace

// Chains the face's boundary segments, which come in no order or direction, into a closed
// list whose first point is repeated at its end.
bool SkeletonFaceToPoints(double eps, const ssFace* face, std::vector<CVec3<double>>& points) {
  size_t n = face->arcs.size();
  if (n == 0) return false;
  std::vector<bool> used(n, false);
  points.push_back(face->arcs[0].first->point3d);
  points.push_back(face->arcs[0].second->point3d);
  used[0] = true;
  for (size_t pass = 0; pass < n + 3; ++pass) {
    if (points.size() > 2 && Near(points.front(), points.back(), eps)) return true;
    for (size_t s = 1; s < n; ++s) {
      if (used[s]) continue;
      const auto& arc = face->arcs[s];
      if (Near(points.back(), arc.first->point3d, eps)) {
        points.push_back(arc.second->point3d);
      } else if (Near(points.back(), arc.second->point3d, eps)) {
        points.push_back(arc.first->point3d);
      } else {
        continue;
      }
      used[s] = true;
      break;
    }
  }
  return points.size() > 2 && Near(points.front(), points.back(), eps);
}

namespace {

// The first edge of the body running from p to q (same true) or from q to p; -1 when none.
int FindEdge(CBrepBody* body, const CVec3<double>& p, const CVec3<double>& q, double eps,
             bool& same) {
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CCurve3d* c = body->GetEdge(e)->Curve();
    if (Near(c->StartPoint(), p, eps) && Near(c->EndPoint(), q, eps)) {
      same = true;
      return e;
    }
    if (Near(c->StartPoint(), q, eps) && Near(c->EndPoint(), p, eps)) {
      same = false;
      return e;
    }
  }
  return -1;
}

}  // namespace

CBrepBody* CRoofBuilder::genShell() {
  const std::vector<ssFace*>& faces = m_skeleton->m_faces;
  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  // An empty run would divide the tolerance by a zero diagonal below.
  if (faces.empty()) {
    m_error = kShell;
    return nullptr;
  }
  std::vector<std::vector<CVec3<double>>> loops(faces.size());
  for (size_t k = 0; k < faces.size(); ++k) {
    if (!faces[k]->source || !SkeletonFaceToPoints(m_eps, faces[k], loops[k])) {
      m_error = kShell;
      return nullptr;
    }
  }
  for (size_t k = 0; k < faces.size(); ++k) {
    const std::vector<CVec3<double>>& points = loops[k];
    CPlane* plane = new CPlane;
    plane->CreateByPoints(points.data(), static_cast<int>(points.size()) - 1);
    CFace* face = new CFace(plane, false);
    int faceIndex = static_cast<int>(k);
    CLoopEx* loop = new CLoopEx;
    for (size_t p = 0; p + 1 < points.size(); ++p) {
      const CVec3<double>& a = points[p];
      const CVec3<double>& b = points[p + 1];
      if (Near(a, b, m_eps)) continue;
      bool same = true;
      int e = FindEdge(body, a, b, m_eps, same);
      int position = loop->CoedgeCount();
      if (e >= 0) {
        CEdge* edge = body->GetEdge(e);
        CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(plane, edge->Curve(), m_eps);
        if (!pcurve) {
          loop->Free();
          face->Free();
          m_error = kShell;
          return nullptr;
        }
        if (!same) pcurve->Reverse();
        loop->AddCurve(pcurve, e, same, false);
        edge->SetSide(1, faceIndex, 0, position);
      } else {
        CLine3d* line = new CLine3d(a, b);
        CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(plane, line, m_eps);
        if (!pcurve) {
          line->Free();
          loop->Free();
          face->Free();
          m_error = kShell;
          return nullptr;
        }
        CEdge* edge = new CEdge(line, false);
        edge->SetSide(0, faceIndex, 0, position);
        int index = body->AddEdge(edge);
        loop->AddCurve(pcurve, index, true, false);
      }
    }
    face->SetSameDir(true);
    face->AddLoop(loop, true);
    face->CalLoopDistEpsilon();
    body->AddFace(face);
    int edgeIndex = faces[k]->source->edgeIndex;
    int id = m_edgeIds.empty() ? 0 : m_edgeIds[edgeIndex];
    WriteRoofFaceName(face, roofFaceName(faceIndex, RoofFaceSlope, edgeIndex, id, false, 0));
  }
  body->SetIsShell(true);
  body->CalDisEpsilon();
  CBox3<double> box = body->Box();
  double diagonal = (box.max - box.min).Length();
  if (!(diagonal > 0)) {
    m_error = kShell;
    return nullptr;
  }
  if (body->DistEpsilon() / diagonal > g_DistEpsilon + 1e-12) {
    m_error = kShellTolerance;
    return nullptr;
  }
  if (!body->IsStrictlyValid()) {
    m_error = kShell;
    return nullptr;
  }
  for (int j = 0; j < body->EdgeCount(); ++j) {
    CEdge* edge = body->GetEdge(j);
    roofEdgeName name;
    name.edgeSerial = j;
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) {
      name.edgeType = RoofEdgeShared;
    } else {
      name.edgeType = RoofEdgeBoundary;
      CFace* face = edge->GetFace(edge->IsSideEmpty(0) ? 1 : 0);
      name.edgeIndex = ReadRoofFaceName(face).edgeIndex;
    }
    WriteRoofEdgeName(edge, name);
  }
  if (!handleArcs(body)) {
    m_error = kArcEdges;
    return nullptr;
  }
  releaseBody.Dismiss();
  return body;
}

// The unbounded slope of one edge record: the plane rising at tan(angle) to the left of a line,
// or the cone over an arc (apex above for an arc bulging out of the roof region).
CSurface* CRoofBuilder::genRawSlopeSurface(int i) {
  const tLine* r = m_edges[i];
  CCurve2d* c = r->outlineCurve;
  double k = std::tan(r->angle);
  if (c->Type() == kCurve2dLine) {
    CPlane* plane = new CPlane;
    CVec2<double> s = c->StartPoint(), e = c->EndPoint();
    plane->CreateSlope(CVec3<double>(s.x, s.y, 0), CVec3<double>(e.x, e.y, 0), k);
    return plane;
  }
  const CArc2d* arc = static_cast<const CArc2d*>(c);
  CVec2<double> centre = arc->CenterPt();
  double radius = arc->Radius();
  double h = k * radius;
  CVec2<double> s = arc->StartPoint(), e = arc->EndPoint();
  CInterval<double> range = arc->GetRange();
  CVec2<double> m = arc->GetPoint(0.5 * (range.low + range.high));
  CVec2<double> u = e - s, w = m - s;
  double turn = std::atan2(u.x * w.y - u.y * w.x, u.Dot(w));
  bool apexAbove = (r->loopIndex == 0 && turn <= 0) || (r->loopIndex != 0 && turn > 0);
  CVec2<double> d = apexAbove ? m - centre : centre - m;
  CVec3<double> x(d.x, d.y, 0);
  double len = x.Length();
  x = len > 2.220446049250313e-16 ? x * (1.0 / len) : CVec3<double>(0, 0, 0);
  CVec3<double> y(-x.y, x.x, 0);
  if (y.Length() > 0) y = y * (1.0 / y.Length());
  CCoord3<double> frame(CVec3<double>(centre.x, centre.y, 0), x, y, x.Cross(y));
  CArc2d circle(CVec2<double>(0, 0), radius, 0.0, 6.283185307179586, 1);
  if (apexAbove) return new CBevel(frame, h, CInterval<double>(0, h), &circle);
  CBevel* cone = new CBevel(frame, -h, CInterval<double>(0, h + 1.0), &circle);
  cone->Flip();
  return cone;
}

}  // namespace ormo
