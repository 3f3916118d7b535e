// GEarthworkSlopeBuilder: the caps of a loop body. The bottom face at z = 0 is the current loop
// itself; supply faces fill the gaps left between neighbouring faces; the open edges at the
// height are joined into closed groups, and each group becomes a top loop (nested loops a face
// with holes). The capped body is judged by its tolerance against its size and its validity.

#include <algorithm>
#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"

namespace ormo {

namespace {

// A closing tolerance above this fraction of the body's box diagonal spoils the cap.
constexpr double kCapToleranceRatio = 0.001000000001;

bool IsOpen(const CEdge& edge) { return !edge.GetFace(0) || !edge.GetFace(1); }

// The open edges whose both ends lie at height h within tol, in edge order.
std::vector<CEdge*> OpenEdgesAt(const CBrepBody& body, double h, double tol) {
  std::vector<CEdge*> edges;
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* edge = body.GetEdge(i);
    if (!edge || !edge->Curve() || !IsOpen(*edge)) continue;
    if (DoubleIsEqual(edge->Curve()->StartPoint().z, h, tol) &&
        DoubleIsEqual(edge->Curve()->EndPoint().z, h, tol))
      edges.push_back(edge);
  }
  return edges;
}

// The parameter curve on a horizontal plane of a clone of the space curve, or null: the curve
// must lie on the plane within tol.
CCurve2d* PreimageOnPlane(const CPlane& plane, const CCurve3d& curve, double tol = g_DistEpsilon) {
  CCurve3d* clone = curve.Clone();
  ScopeGuard releaseClone([&clone] { ReleaseObject(clone); });
  return CPreimageCurve2d::CreatePreimageCurve(&plane, clone, tol);
}

// The tolerance within which a top edge lies on the plane at height h: its ends' distance from
// it, at least the distance tolerance. The top edges are collected within the body's tolerance
// (CollectTopEdgeGroups); a corner that the skeleton left a few 1e-6 above the height must not
// lose its edges from the top loop.
double TopEdgeTolerance(const CCurve3d& curve, double h) {
  const double off =
      std::fmax(std::fabs(curve.StartPoint().z - h), std::fabs(curve.EndPoint().z - h));
  return std::fmax(g_DistEpsilon, 2 * off);
}

CPlane* HorizontalPlane(double z) {
  CPlane* plane = new CPlane();
  plane->Create({0, 0, z}, {0, 0, 1});
  return plane;
}

// The end point of a body edge nearest to p (starts, then ends, in edge order; a strictly
// smaller distance wins).
CVec3<double> NearestBodyVertex(const CBrepBody& body, const CVec3<double>& p) {
  CVec3<double> best = p;
  double bestDistance = DBL_MAX;
  for (int i = 0; i < body.EdgeCount(); ++i) {
    const CEdge* edge = body.GetEdge(i);
    if (!edge || !edge->Curve()) continue;
    for (const CVec3<double>& q : {edge->Curve()->StartPoint(), edge->Curve()->EndPoint()}) {
      const double d = (q - p).SquareLength();
      if (d < bestDistance) {
        bestDistance = d;
        best = q;
      }
    }
  }
  return best;
}

// The edge of the first coedge without a twin in the face's first loop whose curve has an end
// within tol of p, or null.
CEdge* OpenEdgeOfFaceNear(const CBrepBody& body, const CFace& face, const CVec3<double>& p,
                          double tol) {
  if (face.LoopCount() == 0 || face.Body() != &body) return nullptr;
  const CLoopEx* loop = face.GetLoopEx(0);
  for (int i = 0; i < loop->CoedgeCount(); ++i) {
    const CCoedgeEx* coedge = loop->GetCoedgeEx(i);
    if (!coedge || coedge->GetTwinCoedge()) continue;
    CEdge* edge = body.GetEdge(coedge->GetEdgeIndex());
    if (!edge || !edge->Curve()) continue;
    if ((edge->Curve()->StartPoint() - p).SquareLength() <= tol * tol ||
        (edge->Curve()->EndPoint() - p).SquareLength() <= tol * tol)
      return edge;
  }
  return nullptr;
}

}  // namespace

double TopGroupClosingTolerance(double firstLength, double length, double shortest) {
  return std::fmin(std::fmax(g_DistEpsilon, 0.001 * std::fmin(firstLength, length)),
                   0.3 * shortest);
}

bool CollectTopEdgeGroups(const CBrepBody& body, double height,
                          std::vector<std::vector<CEdge*>>& groups) {
  groups.clear();
  const double d = body.Box().Diagonal();
  const double tol = std::fmin(std::fmax(g_DistEpsilon, g_DistEpsilon * d), 0.1);
  std::vector<CEdge*> remaining = OpenEdgesAt(body, height, tol);
  double shortest = DBL_MAX;
  for (const CEdge* edge : remaining) {
    const double length = edge->Curve()->Length();
    if (length >= g_DistEpsilon) shortest = std::fmin(shortest, length);
  }
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  while (!remaining.empty()) {
    std::vector<CEdge*> group{remaining.front()};
    remaining.erase(remaining.begin());
    const CCurve3d* first = group[0]->Curve();
    bool complete = first->IsClosed();
    CVec3<double> current = first->EndPoint();
    const double firstLength = first->Length();
    while (!complete && !remaining.empty()) {
      auto next = std::find_if(remaining.begin(), remaining.end(), [&](const CEdge* e) {
        return (e->Curve()->StartPoint() - current).SquareLength() <= eps2;
      });
      if (next == remaining.end()) {
        next = std::find_if(remaining.begin(), remaining.end(), [&](const CEdge* e) {
          const double t = 0.001 * std::fmin(e->Curve()->Length(), firstLength);
          return (e->Curve()->StartPoint() - current).SquareLength() <= t * t;
        });
      }
      if (next == remaining.end()) return false;
      CEdge* edge = *next;
      remaining.erase(next);
      group.push_back(edge);
      if (static_cast<int>(group.size()) > body.EdgeCount()) return false;
      current = edge->Curve()->EndPoint();
      const double ct = TopGroupClosingTolerance(firstLength, edge->Curve()->Length(), shortest);
      complete = (first->StartPoint() - current).SquareLength() <= ct * ct;
    }
    if (complete) groups.push_back(std::move(group));
  }
  return true;
}

void PutLargestGroupFirst(std::vector<std::vector<CEdge*>>& groups, double height) {
  if (groups.size() < 2) return;
  // The plan areas, read on the plane of the groups (a curve off a plane has no preimage on it).
  CPlane* plane = HorizontalPlane(height);
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  std::size_t largest = 0;
  double largestArea = -1;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    CLoop* loop = new CLoop();
    ScopeGuard releaseLoop([&loop] { ReleaseObject(loop); });
    for (const CEdge* edge : groups[g])
      if (CCurve2d* p = PreimageOnPlane(*plane, *edge->Curve())) loop->AddCurve(p, false);
    const double area = std::fabs(loop->Area());
    if (area > largestArea) {
      largestArea = area;
      largest = g;
    }
  }
  std::swap(groups[0], groups[largest]);
}

bool GEarthworkSlopeBuilder::GenBottomAndTopCap(CBrepBody*& body) {
  if (!body || !m_curLoop) return false;
  AddBottomFace(body);
  GenSupplyFace(body);
  std::vector<std::vector<CEdge*>> groups;
  if (!CollectTopEdgeGroups(*body, m_height, groups)) return false;
  PutLargestGroupFirst(groups, m_height);
  std::vector<CFace*> faces;
  GenTopFaces(groups, faces);
  for (CFace*& face : faces) AddNewFaceToBody(body, face, nullptr);

  body->CalDisEpsilon();
  const double d = body->Box().Diagonal();
  // A zero diagonal (nothing of the body has extent) cannot be judged: it spoils the cap.
  if (!(d > 0) || body->DistEpsilon() / d > kCapToleranceRatio) {
    m_error = kCapTolerance;
    return false;
  }
  body->SetIsShell(false);
  if (!body->IsStrictlyValid(nullptr)) {
    m_error = kCapNotValid;
    return false;
  }
  return true;
}

// The bottom face: the current loop on z = 0, turned to face down.
void GEarthworkSlopeBuilder::AddBottomFace(CBrepBody*& body) {
  CLoop* copy = m_curLoop->Clone();
  ScopeGuard releaseCopy([&copy] { ReleaseObject(copy); });
  if (copy->ClockSign() == -1) copy->Reverse();
  CLoopEx* loop = new CLoopEx();
  ScopeGuard releaseLoop([&loop] { ReleaseObject(loop); });
  for (int i = 0; i < copy->CoedgeCount(); ++i)
    if (const CCurve2d* curve = copy->GetCurve(i)) loop->AddCurve(curve->Clone(), -1, true, false);
  CFace* face = new CFace(HorizontalPlane(0), false);
  face->AddLoop(loop, true);
  loop = nullptr;
  face->Reverse();
  ShrinkFaceRange(face);
  AddBottomFaceToBody(body, face);
}

bool GEarthworkSlopeBuilder::GenTopFaces(std::vector<std::vector<CEdge*>>& groups,
                                         std::vector<CFace*>& faces) {
  std::vector<CLoopEx*> loops;
  ScopeGuard releaseLoops([&loops] { ReleaseAll(loops); });
  CPlane* plane = HorizontalPlane(m_height);
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  for (const std::vector<CEdge*>& group : groups) {
    CLoopEx* loop = TopLoop(*plane, group);
    if (!loop) continue;
    if (!loop->IsStrictlyValid(nullptr)) {
      ReleaseObject(loop);
      return false;
    }
    loops.push_back(loop);
  }
  std::stable_sort(loops.begin(), loops.end(),
                   [](const CLoopEx* a, const CLoopEx* b) { return a->Area() > b->Area(); });

  CPositionJudge judge;
  while (!loops.empty()) {
    CLoopEx* outer = loops.front();
    loops.erase(loops.begin());
    CFace* face = new CFace(HorizontalPlane(m_height), false);
    face->AddLoop(outer, true);
    for (auto it = loops.begin(); it != loops.end();) {
      const EnLoopLoopPosition position = judge.GetLoopLoopPosition(outer, *it, true);
      if (position != kPolygonContains && position != kPolygonContainsTouching) {
        ++it;
        continue;
      }
      (*it)->Reverse();
      face->AddLoop(*it, true);
      it = loops.erase(it);
    }
    ShrinkFaceRange(face);
    faces.push_back(face);
  }
  return true;
}

// The loop of one top-edge group in the plane's (u, v), counter-clockwise, or null when the
// group gives no face (a single edge that is not a circle).
CLoopEx* GEarthworkSlopeBuilder::TopLoop(const CPlane& plane, const std::vector<CEdge*>& group) {
  CLoopEx* loop = new CLoopEx();
  ScopeGuard releaseLoop([&loop] { ReleaseObject(loop); });
  if (group.size() == 1) {
    CCurve2d* p = PreimageOnPlane(plane, *group[0]->Curve());
    if (!p || p->Type() != kCurve2dArc) {
      ReleaseObject(p);
      return nullptr;
    }
    if (static_cast<CArc2d*>(p)->ClockSign() == -1) p->Reverse();
    loop->AddCurve(p, 0, false, false);
  } else {
    for (const CEdge* edge : group) {
      if (!edge->Curve()) continue;
      CCurve2d* p =
          PreimageOnPlane(plane, *edge->Curve(), TopEdgeTolerance(*edge->Curve(), m_height));
      if (p && edge->Curve()->Type() == kCurve3dLine && p->Type() != kCurve2dLine) {
        CCurve2d* line = new CLine2d(p->StartPoint(), p->EndPoint());
        ReleaseObject(p);
        p = line;
      }
      if (p && p->Length() > g_DistEpsilon)
        loop->AddCurve(p, 0, false, false);
      else
        ReleaseObject(p);
    }
    loop->Repair(g_DistEpsilon);
    if (loop->ClockSign() == -1) loop->Reverse();
  }
  CLoopEx* result = loop;
  loop = nullptr;
  return result;
}

void GEarthworkSlopeBuilder::GenSupplyFace(CBrepBody*& body) {
  if (!body) return;
  const double tol = std::fmin(body->Box().Diagonal() * g_DistEpsilon, 0.4 * m_height);
  for (const supplyFaceInfo& record : m_supplyFaceInfos) {
    if (!record.firstFace || !record.secondFace) continue;
    const CVec3<double> p = NearestBodyVertex(*body, record.point);
    CEdge* a = OpenEdgeOfFaceNear(*body, *record.firstFace, p, tol);
    CEdge* b = OpenEdgeOfFaceNear(*body, *record.secondFace, p, tol);
    if (!a || !b) continue;
    CCurve3d* ca = a->Curve()->Clone();
    CCurve3d* cb = b->Curve()->Clone();
    ScopeGuard releaseCurves([&ca, &cb] {
      ReleaseObject(ca);
      ReleaseObject(cb);
    });
    CVec3<double> q;
    if (!GetCommonPoint(ca, cb, q)) continue;
    for (CCurve3d* c : {ca, cb})
      if ((c->EndPoint() - q).SquareLength() <= g_DistEpsilon * g_DistEpsilon ||
          c->EndPoint().z < 0)
        c->Reverse();
    CVec3<double> normal = record.normal;
    AddSupplyFace(ca, cb, p, normal, body);
  }
}

bool GEarthworkSlopeBuilder::GetCommonPoint(CCurve3d* c1, CCurve3d* c2, CVec3<double>& point) {
  if (!c1 || !c2) return false;
  const double tol = (c1->Length() + c2->Length()) / 2 * g_DistEpsilon;
  const auto near = [tol](const CVec3<double>& a, const CVec3<double>& b) {
    return (a - b).SquareLength() <= tol * tol;
  };
  for (const CVec3<double>& p : {c1->StartPoint(), c1->EndPoint()}) {
    if (near(p, c2->StartPoint()) || near(p, c2->EndPoint())) {
      point = p;
      return true;
    }
  }
  return false;
}

CBox3<double> GEarthworkSlopeBuilder::GetFaceBox(CFace* face) {
  return face ? face->Box3d(true) : CBox3<double>();
}

bool GEarthworkSlopeBuilder::OnLeft(CVec2<double> a, CVec2<double> b, CVec2<double> c) {
  const CVec2<double> u = b - a;
  const CVec2<double> v = c - a;
  return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y) > 0;
}

bool GEarthworkSlopeBuilder::PointOnCurve(CVec3<double> point, CCurve3d* curve, double tol) {
  if (!curve) return false;
  const double t = curve->GetNearestT(point, g_DistEpsilon);
  const CInterval<double> range = curve->GetRange();
  if (range.low - t > tol || t - range.high > tol) return false;
  const double length = curve->Length();
  return length > 0 && (point - curve->GetPoint(t)).Length() / length < tol;
}

}  // namespace ormo
