// GEarthworkSlopeBuilder: the planar faces of line edges next to arc strips, reworked onto the
// exact curves where their planes meet the arcs' cones. The facets are gone by now, so each such
// face still ends in the short straight edges it shared with them; every run of its coedges
// along one arc becomes one coedge on the plane-cone curve nearest to the run's low end, and the
// coedges beside the run are joined to it. Edges of other faces that met the reworked edges at
// their ends are straightened onto the new end points and their faces' planes refitted; edges
// that became shorter than g_DistEpsilon are dropped.
//
// At a rounded corner the line's plane is tangent to the arc's cone along a whole ruling (same
// slope, tangent plan curves); the kernel gives that contact as one straight curve record.

#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

using Builder = GEarthworkSlopeBuilder;

namespace {

// Two edges that met at an end before the first was reworked.
struct EndpointLink {
  CEdge* reworked = nullptr;
  bool reworkedStart = false;  // the reworked edge's start was the shared point
  CEdge* linked = nullptr;
  bool linkedStart = false;
};

bool ShareFace(const CEdge& a, const CEdge& b) {
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 2; ++l)
      if (a.GetFaceIndex(k) >= 0 && a.GetFaceIndex(k) == b.GetFaceIndex(l)) return true;
  return false;
}

// The links of e to every other edge with a curve that shares no face with it: the first of
// its four end-point pairings that coincides, in the order start-start, start-end, end-start,
// end-end.
void RecordLinks(const CBrepBody& body, CEdge* e, std::vector<EndpointLink>& links) {
  if (!e || !e->Curve()) return;
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  const CVec3<double> s = e->Curve()->StartPoint();
  const CVec3<double> t = e->Curve()->EndPoint();
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* g = body.GetEdge(i);
    if (!g || g == e || !g->Curve() || ShareFace(*e, *g)) continue;
    const CVec3<double> gs = g->Curve()->StartPoint();
    const CVec3<double> ge = g->Curve()->EndPoint();
    if ((s - gs).SquareLength() <= eps2)
      links.push_back({e, true, g, true});
    else if ((s - ge).SquareLength() <= eps2)
      links.push_back({e, true, g, false});
    else if ((t - gs).SquareLength() <= eps2)
      links.push_back({e, false, g, true});
    else if ((t - ge).SquareLength() <= eps2)
      links.push_back({e, false, g, false});
  }
}

void ForgetEdge(std::vector<EndpointLink>& links, const CEdge* edge) {
  for (EndpointLink& link : links) {
    if (link.reworked == edge) link.reworked = nullptr;
    if (link.linked == edge) link.linked = nullptr;
  }
}

// The pcurve on the first surface of the curve record nearest to p (a copy owned by the
// caller), or null. A record whose curve is nearly straight (tangent cone below 0.001) is
// measured on the line between its ends. Strictly nearer replaces, so list order breaks ties.
CCurve2d* NearestCurveToPoint(const CSurfSurfInt* hits, const CVec3<double>& p) {
  CCurve2d* best = nullptr;
  double bestDistance = 1.7976931348623157e+308;
  for (const CSurfSurfInt* hit = hits; hit && hit->kind == 0; hit = hit->next) {
    if (!hit->curve || !hit->pcurve1) continue;
    CCurve3d* probe = hit->curve->Clone();
    if (probe->CalcCone(false).angle < 0.001) {
      CCurve3d* line = new CLine3d(probe->StartPoint(), probe->EndPoint());
      ReleaseObject(probe);
      probe = line;
    }
    CCurve3dMindist nearest(probe, false);
    nearest.SetQueryPoint(p);
    const double d = nearest.GetDistance();
    ReleaseObject(probe);
    if (d < bestDistance) {
      ReleaseObject(best);
      best = hit->pcurve1->Clone();
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

bool GEarthworkSlopeBuilder::GetPlanarFaceInfos(CBrepBody*& body, FaceToSsFaceMap& faceMap,
                                                std::vector<planeInfo>& infos) {
  if (!body) return true;
  const double eps = g_DistEpsilon;
  const double bodyTop = body->Box().max.z;
  for (const FaceToSsFaceMap::Entry& entry : faceMap) {
    CFace* face = entry.first;
    const CCurve2d* source = SourceCurveOf(entry.second);
    if (!face || !source || source->Type() != kCurve2dLine) continue;
    // A face that reaches the top of the body is not reworked.
    if (!(bodyTop > face->Box3d(true).max.z + eps)) continue;
    const CLoop* loop = face->LoopCount() > 0 ? face->GetLoop(0) : nullptr;
    planeInfo info;
    info.face = face;
    for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
      CCoedge* coedge = loop->GetCoedge(k);
      const CCoedgeEx* twin = static_cast<CCoedgeEx*>(coedge)->GetTwinCoedge();
      if (!twin) continue;
      const CCurve2d* across = SourceCurveOf(faceMap.Find(twin->Face()));
      if (!across || across->Type() == kCurve2dLine) continue;
      info.coneCoedges.emplace_back(coedge, ConeFaceOfArc(m_coneFaceToSsFace, across));
    }
    if (!info.coneCoedges.empty()) infos.push_back(std::move(info));
  }
  return true;
}

// The body, the cone records and the end-point links of one run of HandlePlanarFaces.
struct GEarthworkSlopeBuilder::PlanarRun {
  CBrepBody& body;
  std::vector<coneInfo>& infos;
  std::vector<EndpointLink> links;
};

namespace {

// b gets the line from its far end to the point where a now ends at their shared joint.
void StraightenLinkedEdges(const std::vector<EndpointLink>& links) {
  for (const EndpointLink& link : links) {
    CEdge* a = link.reworked;
    CEdge* b = link.linked;
    if (!a || !b || !a->Curve() || !b->Curve() || b->GetIndex() < 0) continue;
    const CVec3<double> aJoint =
        link.reworkedStart ? a->Curve()->StartPoint() : a->Curve()->EndPoint();
    if (link.linkedStart)
      b->SetCurve(new CLine3d(aJoint, b->Curve()->EndPoint()));
    else
      b->SetCurve(new CLine3d(b->Curve()->StartPoint(), aJoint));
  }
}

// The face's plane refitted through the start of each coedge's traversal of its edge, and every
// coedge's parameter curve made again on it (straight edges give straight curves).
void RefitFace(CFace* face) {
  const CBrepBody* body = face->Body();
  CLoop* loop = face->LoopCount() > 0 ? face->GetLoop(0) : nullptr;
  if (!body || !loop) return;
  std::vector<CVec3<double>> points;
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const auto* coedge = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
    const CEdge* edge = EdgeOf(*body, coedge);
    if (!edge || !edge->Curve()) return;
    points.push_back(coedge->GetEdgeSameDir() ? edge->Curve()->StartPoint()
                                              : edge->Curve()->EndPoint());
  }
  CPlane* plane = new CPlane();
  if (!plane->CreateByPoints(points)) {
    ReleaseObject(plane);
    return;
  }
  face->SetSurface(plane);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    auto* coedge = static_cast<CCoedgeEx*>(loop->GetCoedge(k));
    const CEdge* edge = EdgeOf(*body, coedge);
    CCurve3d* copy = edge->Curve()->Clone();
    CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(plane, copy, g_DistEpsilon);
    ReleaseObject(copy);
    if (!pcurve) continue;
    if (edge->Curve()->Type() == kCurve3dLine && pcurve->Type() != kCurve2dLine) {
      CCurve2d* line = new CLine2d(pcurve->StartPoint(), pcurve->EndPoint());
      ReleaseObject(pcurve);
      pcurve = line;
    }
    if (!coedge->GetEdgeSameDir()) pcurve->Reverse();
    coedge->SetCurve(pcurve);
  }
}

void RefitLinkedFaces(const std::vector<EndpointLink>& links) {
  for (const EndpointLink& link : links) {
    CEdge* b = link.linked;
    if (!b || !b->Curve() || b->GetIndex() < 0) continue;
    for (int k = 0; k < 2; ++k)
      if (CFace* face = b->GetFace(k)) RefitFace(face);
  }
}

}  // namespace

bool GEarthworkSlopeBuilder::HandlePlanarFaces(std::vector<coneInfo>& infos, CBrepBody*& body) {
  if (!body) return false;
  PlanarRun run{*body, infos, {}};
  for (const planeInfo& info : m_planeInfos)
    if (!ReworkPlanarFace(run, info)) return false;
  StraightenLinkedEdges(run.links);
  RefitLinkedFaces(run.links);
  // Edges that became shorter than the tolerance go; the next edge takes the same index.
  for (int i = 0; i < body->EdgeCount();) {
    CEdge* edge = body->GetEdge(i);
    if (edge && edge->Curve() && edge->Curve()->Length() < g_DistEpsilon) {
      DeleteEdgeFromConeInfos(infos, edge);
      body->DeleteEdge(i);
      continue;
    }
    ++i;
  }
  return true;
}

bool GEarthworkSlopeBuilder::ReworkPlanarFace(PlanarRun& run, const planeInfo& info) {
  CFace* face = info.face;
  if (!face || !face->Surface() || face->LoopCount() == 0) return false;
  // The plane extended on all four sides, so that the cone's curve lies inside its range.
  CSurface* copy = face->Surface()->Clone();
  CSurface* plane = copy->ExtendSurface(CSurface::kExtendAll, std::fabs(face->Area()));
  ReleaseObject(copy);
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  if (!plane) return false;

  // A group: a pair and every later pair with the same cone face, in list order.
  const auto& pairs = info.coneCoedges;
  std::vector<bool> grouped(pairs.size(), false);
  std::vector<CCoedgeEx*> firsts;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (grouped[i]) continue;
    auto* c = static_cast<CCoedgeEx*>(pairs[i].first);
    std::vector<CCoedgeEx*> others;
    for (std::size_t j = i + 1; j < pairs.size(); ++j) {
      if (grouped[j] || pairs[j].second != pairs[i].second) continue;
      grouped[j] = true;
      others.push_back(static_cast<CCoedgeEx*>(pairs[j].first));
    }
    RecordLinks(run.body, EdgeOf(run.body, c), run.links);
    if (!ReworkRun(run, *plane, c, pairs[i].second, others)) return false;
    firsts.push_back(c);
  }
  for (CCoedgeEx* c : firsts)
    if (!ReconnectRun(run, *plane, face, c)) return false;
  ShrinkFaceRange(face);
  return true;
}

// The group's first coedge on the plane-cone curve nearest to the low end of its edge; the
// group's other edges deleted.
bool GEarthworkSlopeBuilder::ReworkRun(PlanarRun& run, const CSurface& plane, CCoedgeEx* c,
                                       CFace* cone, const std::vector<CCoedgeEx*>& others) {
  if (!c || !cone || !cone->Surface()) return false;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CSurfSurfInt* hits = nullptr;
  ScopeGuard clearHits([&hits] { CSurfSurfIntersector::ClearSurfSurfInt(hits); });
  intersector.Intersect(&plane, cone->Surface(), &hits);
  if (!hits || !intersector.TrimBounds(&plane, cone->Surface(), &hits)) return false;
  const CEdge* e = EdgeOf(run.body, c);
  if (!e || !e->Curve() || !c->Curve()) return false;
  const CCurve3d& ec = *e->Curve();
  const CVec3<double> low = ec.EndPoint().z < ec.StartPoint().z ? ec.EndPoint() : ec.StartPoint();
  CCurve2d* curve = NearestCurveToPoint(hits, low);
  if (!curve) return false;
  if (!SameDirs(c->Curve(), curve)) curve->Reverse();
  c->SetCurve(curve);
  for (CCoedgeEx* other : others) {
    CEdge* edge = EdgeOf(run.body, other);
    if (!edge || !RemoveReworkedEdge(run, edge)) return false;
  }
  return true;
}

bool GEarthworkSlopeBuilder::RemoveReworkedEdge(PlanarRun& run, CEdge* edge) {
  if (!DeleteEdgeFromConeInfos(run.infos, edge)) return false;
  ForgetEdge(run.links, edge);
  run.body.DeleteEdge(edge->GetIndex());
  return true;
}

// Joins the reworked coedge to its neighbours in the loop. A coedge that spans the whole height
// keeps its own ends and is closed off by a coedge along the face's far end instead.
bool GEarthworkSlopeBuilder::ReconnectRun(PlanarRun& run, const CSurface& plane, CFace* face,
                                          CCoedgeEx* c) {
  auto* prev = static_cast<CCoedgeEx*>(c->GetPrevCoedge());
  auto* next = static_cast<CCoedgeEx*>(c->GetNextCoedge());
  if (!prev || !next || prev == c || !prev->Curve() || !c->Curve() || !next->Curve()) return false;
  CCurve2d* prevCopy = prev->Curve()->Clone();
  CCurve2d* cCopy = c->Curve()->Clone();
  CCurve2d* nextCopy = next->Curve()->Clone();
  ScopeGuard releaseCopies([&] {
    ReleaseObject(prevCopy);
    ReleaseObject(cCopy);
    ReleaseObject(nextCopy);
  });
  const auto span = [&] {
    CCurve3d* image = CImageCurve3d::CreateImageCurve(c->Curve(), &plane, false);
    const double d = image ? std::fabs(image->StartPoint().z - image->EndPoint().z) : 0.0;
    ReleaseObject(image);
    return d;
  };
  const auto giveBack = [&] {
    next->SetCurve(nextCopy);
    nextCopy = nullptr;
    c->SetCurve(cCopy);
    cCopy = nullptr;
  };
  const double eps = g_DistEpsilon;
  if (!ConnectCoes(prev, c, true)) return false;
  if (m_height - span() > eps) UpdateEdgeCurve(prev);
  const bool joined = ConnectCoes(c, next, false);
  if (m_height - span() > eps) {
    if (joined)
      UpdateEdgeCurve(next);
    else
      giveBack();
  } else {
    giveBack();
    CloseRunAtFaceEnd(run, plane, face, c);
  }
  UpdateEdgeCurve(c);
  return true;
}

// A new coedge from the end of c along the face's largest first parameter, on an edge of its
// own, joined to the next coedge. Across that next coedge's edge, the coedge after the twin
// loses its edge and the twin is joined to the one that follows.
void GEarthworkSlopeBuilder::CloseRunAtFaceEnd(PlanarRun& run, const CSurface& plane, CFace* face,
                                               CCoedgeEx* c) {
  CLoopEx* loop = c->Loop();
  if (!loop) return;
  const CBox2<double> box = face->Box();
  const CVec2<double> end = c->Curve()->EndPoint();
  CLine2d* line = new CLine2d(end, {box.max.x, end.y});
  auto* added = new CCoedgeEx(line, false);
  loop->InsertCoedge(c->GetIndex() + 1, added);
  if (CCurve3d* image = CImageCurve3d::CreateImageCurve(line, &plane, false)) {
    CEdge* edge = new CEdge(image, false);
    const int index = run.body.AddEdge(edge);
    edge->SetSide(0, face->GetIndex(), 0, added->GetIndex());
    edge->ClearSide(1);
    added->SetEdgeIndex(index);
    added->SetEdgeSameDir(true);
  }
  auto* next = static_cast<CCoedgeEx*>(added->GetNextCoedge());
  ConnectCoes(added, next);
  UpdateEdgeCurve(next);
  CCoedgeEx* twin = next->GetTwinCoedge();
  if (!twin) return;
  if (CEdge* after = EdgeOf(run.body, twin->GetNextCoedge())) {
    DeleteEdgeFromConeInfos(run.infos, after);
    ForgetEdge(run.links, after);
    run.body.DeleteEdge(after->GetIndex());
  }
  auto* following = static_cast<CCoedgeEx*>(twin->GetNextCoedge());
  ConnectCoes(twin, following);
  UpdateEdgeCurve(twin);
  UpdateEdgeCurve(following);
}

}  // namespace ormo
