// GEarthworkSlopeBuilder: a neighbour face of a cone cut back to the curve where it meets the
// cone. The neighbour's coedge along the strip's old edge takes the new curve and is joined to
// the coedges before and after it; where a joint cannot be found a bridging coedge along the
// face's v direction is tried. Edges that became duplicates are fused. When the face across one
// end of the edge lies in the same plane, that end is cut where the cone meets the face made from
// the neighbouring coedge of the outline instead.
//
// The new curve is taken over by the coedge (and the caller's pointer nulled) or left with the
// caller to release.

#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// The coedge on side 0 wins, side 1 is the fallback, and the result is null for a null edge or one
// with no coedge on either side, so callers have to test it.
CCoedgeEx* CoedgeOf(const CEdge* edge) {
  if (!edge) return nullptr;
  return edge->GetCoedge(0) ? edge->GetCoedge(0) : edge->GetCoedge(1);
}

// Two curves count as equal when their middles and both ends lie within eps, with the ends matched
// in either order because a shared edge may run the other way. The middle is needed since a half
// circle and its diameter share both ends; their middles are a radius apart.
bool SameCurve(const CCurve3d& a, const CCurve3d& b, double eps) {
  const double e2 = eps * eps;
  const auto mid = [](const CCurve3d& c) { return c.GetPoint((c.StartT() + c.EndT()) / 2); };
  if ((mid(a) - mid(b)).SquareLength() > e2) return false;
  const bool same = (a.StartPoint() - b.StartPoint()).SquareLength() <= e2 &&
                    (a.EndPoint() - b.EndPoint()).SquareLength() <= e2;
  const bool crossed = (a.StartPoint() - b.EndPoint()).SquareLength() <= e2 &&
                       (a.EndPoint() - b.StartPoint()).SquareLength() <= e2;
  return same || crossed;
}

// Returns the first edge in index order whose curve matches c. The edge passed as other is left
// out, because an edge already in the body would otherwise match itself.
CEdge* MatchingEdge(const CBrepBody& body, const CCurve3d& c, const CEdge* other) {
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* e = body.GetEdge(i);
    if (e && e != other && e->Curve() && SameCurve(*e->Curve(), c, g_DistEpsilon)) return e;
  }
  return nullptr;
}

// The face across a coedge when it is planar and coplanar with the plane p.
bool CoplanarAcross(const CCoedge* c, CPlane* p, bool (*coplanar)(CPlane*, CPlane*)) {
  const CCoedgeEx* twin = c ? static_cast<const CCoedgeEx*>(c)->GetTwinCoedge() : nullptr;
  const CFace* face = twin ? twin->Face() : nullptr;
  const CSurface* s = face ? face->Surface() : nullptr;
  return s && s->Type() == kSurfacePlane &&
         coplanar(p, static_cast<CPlane*>(const_cast<CSurface*>(s)));
}

// Equal normals are enough here because CoplanarAcross compares faces on the two sides of one
// edge: they already share points, so parallel planes coincide. Normals pointing in opposite
// directions do not match.
bool NormalsEqual(CPlane* a, CPlane* b) {
  return a && b && CVec3IsEqual(a->GetNormal(), b->GetNormal(), g_DistEpsilon);
}

// A null coedge gives -1 and so fails. HandleAFace asks this before it looks across a neighbouring
// coedge.
bool EdgeIndexInBody(const CCoedge* c, const CBrepBody& body) {
  const int i = c ? static_cast<const CCoedgeEx*>(c)->GetEdgeIndex() : -1;
  return i >= 0 && i < body.EdgeCount();
}

// The extent of the loop along v, in the face's parameter space. The bridging coedges reach this
// far above and below the point they start from.
double LoopHeight(const CLoop& loop) {
  const CBox2<double> box = loop.Box();
  return box.max.y - box.min.y;
}

}  // namespace

bool GEarthworkSlopeBuilder::IsCoplanar(CPlane* const a, CPlane* const b) {
  return NormalsEqual(a, b);
}

// Chooses between the coplanar and the common treatment. The previous coedge is tested first, so
// it decides when the faces across both neighbours are coplanar. Afterwards a null curve means it
// was handed over or released; a curve that is still set belongs to the caller.
void GEarthworkSlopeBuilder::HandleAFace(CFace*& face, CCurve2d*& curve, CFace*& coneFace,
                                         CCurve2d*& coneCurve, CEdge*& edge, CCurve3d*& curve3d,
                                         std::vector<edgeInfo>& infos, int index) {
  if (!edge) {
    ReleaseAndForget(curve);
    return;
  }
  CCoedgeEx* co = CoedgeOf(edge);
  if (!curve || !co || !co->Curve() || !face || !face->Body()) return;
  if (!SameDirs(curve, co->Curve())) curve->Reverse();
  const CBrepBody& body = *face->Body();
  const CSurface* surface = face->Surface();
  // Stays null for a face that is not planar, which rules out both coplanar branches and leads to
  // HandleAFace_Common.
  CPlane* plane = surface && surface->Type() == kSurfacePlane
                      ? static_cast<CPlane*>(const_cast<CSurface*>(surface))
                      : nullptr;
  if (!EdgeIndexInBody(co->GetPrevCoedge(), body)) return;
  if (plane && CoplanarAcross(co->GetPrevCoedge(), plane, NormalsEqual))
    return HandleAFace_Coplanar(face, curve, coneFace, coneCurve, edge, infos, index);
  if (!EdgeIndexInBody(co->GetNextCoedge(), body)) {
    ReleaseAndForget(curve);
    return;
  }
  if (plane && CoplanarAcross(co->GetNextCoedge(), plane, NormalsEqual))
    return HandleAFace_Coplanar(face, curve, coneFace, coneCurve, edge, infos, index);
  HandleAFace_Common(face, curve, coneFace, coneCurve, edge, curve3d, infos);
}

void GEarthworkSlopeBuilder::HandleAFace_Common(CFace*& face, CCurve2d*& curve, CFace*&, CCurve2d*&,
                                                CEdge*& edge, CCurve3d*&,
                                                std::vector<edgeInfo>& infos) {
  if (!edge) {
    ReleaseAndForget(curve);
    return;
  }
  // A curve whose direction hardly changes is replaced by the line between its ends. The line has
  // to be built first, since it reads its end points from the curve that is then released.
  if (curve && curve->Type() != kCurve2dLine && curve->CalcCone(false).angle < 0.0001) {
    CCurve2d* line = new CLine2d(curve->StartPoint(), curve->EndPoint());
    ReleaseObject(curve);
    curve = line;
  }
  CCoedgeEx* co = CoedgeOf(edge);
  if (!curve || !co || !co->Curve()) return;
  if (!SameDirs(curve, co->Curve())) curve->Reverse();
  // From here on the coedge owns the curve, so the caller's pointer is cleared before the joints
  // are tried; a failed joint below leaves the curve in the loop.
  co->SetCurve(curve);
  curve = nullptr;
  // The start side may fuse away the caller's edge and null it. The end side therefore works from
  // co, which was fetched earlier. It is not tried when the start side fails, and the face range
  // shrinks only once both ends are joined.
  if (!ConnectStartSide(face, co, infos, edge)) return;
  if (ConnectEndSide(face, co, infos, edge)) ShrinkFaceRange(face);
}

// The coedge before co joined to it, or bridged by a coedge along v; false when the bridge
// fails (it is taken out again).
bool GEarthworkSlopeBuilder::ConnectStartSide(CFace* face, CCoedgeEx* co,
                                              std::vector<edgeInfo>& infos, CEdge*& edge) {
  auto* prev = static_cast<CCoedgeEx*>(co->GetPrevCoedge());
  if (ConnectCoes(prev, co, true)) {
    UpdateFaceRange(face);
    UpdateEdgeCurve(prev);
    UpdateEdgeCurve(co);
    // Fusing compares the 3D curves of the edges, so it has to come after both edge curves were
    // updated for the new joint.
    FuseDuplicateEdge(prev, infos, edge);
    return true;
  }
  CLoopEx* loop = co->Loop();
  const double h = LoopHeight(*loop);
  const CVec2<double> s = co->Curve()->StartPoint();
  // The bridge is a line along v through the start of co, reaching the loop height either way:
  // with s = (4, 1) and h = 3 it runs from (4, -2) to (4, 4).
  CLine2d* line = new CLine2d({s.x, s.y - h}, {s.x, s.y + h});
  // Turns the bridge so that the path from it into co bends left. For co running along +u, (0, 1)
  // x (1, 0) = -1, so the upward line is reversed and leads down to co.
  if (line->StartVt().Cross(co->Curve()->EndVt()) < 0) line->Reverse();
  auto* bridge = new CCoedgeEx(line, false);
  // Inserting at the index of co puts the bridge directly in front of it. The neighbours are read
  // only after this, as the coedge before co is now the bridge.
  loop->InsertCoedge(co->GetIndex(), bridge);
  auto* before = static_cast<CCoedgeEx*>(bridge->GetPrevCoedge());
  auto* after = static_cast<CCoedgeEx*>(co->GetNextCoedge());
  if (!ConnectCoes(before, bridge) || !ConnectCoes(bridge, co) || !ConnectCoes(co, after)) {
    loop->DeleteCoedge(bridge->GetIndex());
    return false;
  }
  UpdateEdgeCurve(before);
  UpdateEdgeCurve(co);
  UpdateEdgeCurve(after);
  UpdateFaceRange(face);
  // The bridge gets its edge last, because the edge is made from the bridge's curve as the joints
  // left it. Until then it has no edge of its own to update.
  GiveCoedgeAnEdge(face, bridge);
  return true;
}

// co joined to the coedge after it, or bridged; false when the bridge fails (it is taken out
// again).
bool GEarthworkSlopeBuilder::ConnectEndSide(CFace* face, CCoedgeEx* co,
                                            std::vector<edgeInfo>& infos, CEdge*& edge) {
  auto* next = static_cast<CCoedgeEx*>(co->GetNextCoedge());
  if (ConnectCoes(co, next, false)) {
    UpdateFaceRange(face);
    UpdateEdgeCurve(co);
    UpdateEdgeCurve(next);
    FuseDuplicateEdge(next, infos, edge);
    return true;
  }
  CLoopEx* loop = co->Loop();
  const double h = LoopHeight(*loop);
  const CVec2<double> e = co->Curve()->EndPoint();
  CLine2d* line = new CLine2d({e.x, e.y + h}, {e.x, e.y - h});
  // Mirrors the start side: the step from co into the bridge must bend left. For co along +u, (1,
  // 0) x (0, -1) = -1, so the downward line is reversed and leads up from the end of co.
  if (co->Curve()->StartVt().Cross(line->StartVt()) < 0) line->Reverse();
  auto* bridge = new CCoedgeEx(line, false);
  // One past the index of co, so the bridge follows it in the loop.
  loop->InsertCoedge(co->GetIndex() + 1, bridge);
  auto* after = static_cast<CCoedgeEx*>(bridge->GetNextCoedge());
  auto* before = static_cast<CCoedgeEx*>(co->GetPrevCoedge());
  if (!ConnectCoes(bridge, after) || !ConnectCoes(co, bridge) || !ConnectCoes(before, co)) {
    // A bridge that joins nothing would stay in the loop without an edge.
    loop->DeleteCoedge(bridge->GetIndex());
    return false;
  }
  UpdateFaceRange(face);
  UpdateEdgeCurve(before);
  UpdateEdgeCurve(co);
  UpdateEdgeCurve(after);
  GiveCoedgeAnEdge(face, bridge);
  return true;
}

// Keeps the edge e of c and dissolves another edge d with the same 3D curve into it. The coedge of
// d moves to e, and the face and coedge of d fill the first empty side of e. Nothing happens when
// c has no edge with a curve or when no duplicate exists.
void GEarthworkSlopeBuilder::FuseDuplicateEdge(CCoedgeEx* c, std::vector<edgeInfo>& infos,
                                               CEdge*& callerEdge) {
  CBrepBody* body = c ? c->Body() : nullptr;
  CEdge* e = body ? body->GetEdge(c->GetEdgeIndex()) : nullptr;
  if (!e || !e->Curve()) return;
  CEdge* d = MatchingEdge(*body, *e->Curve(), e);
  if (!d) return;
  CCoedgeEx* dc = CoedgeOf(d);
  CFace* dFace = d->GetFace(0) ? d->GetFace(0) : d->GetFace(1);
  if (dc) {
    dc->SetEdgeIndex(e->GetIndex());
    // The two coedges sharing an edge run in opposite directions, so this one takes the opposite
    // flag of c.
    dc->SetEdgeSameDir(!c->GetEdgeSameDir());
  }
  const int faceSlot = e->IsSideEmpty(0) ? 0 : (e->IsSideEmpty(1) ? 1 : -1);
  if (faceSlot >= 0 && dFace) e->SetFaceIndex(faceSlot, dFace->GetIndex());
  e->SetLoopIndex(0, 0);
  e->SetLoopIndex(1, 0);
  if (faceSlot >= 0 && dc) e->SetCoedgeIndex(faceSlot, dc->GetIndex());
  d->ClearSide(0);
  d->ClearSide(1);
  // The edge infos are handled while d still exists; after DeleteEdge the pointer must not be
  // used, which is also why a caller's pointer to d is nulled.
  setEdgeFromConeInfos(infos, d);
  body->DeleteEdge(d->GetIndex());
  if (callerEdge == d) callerEdge = nullptr;
}

// Gives a bridging coedge its 3D edge. If the body already has an edge along the same curve, q
// joins it as the second side, running against it. Otherwise a new edge is added with q on side 0
// in the same direction, as its curve is the image of q itself.
void GEarthworkSlopeBuilder::GiveCoedgeAnEdge(CFace* face, CCoedgeEx* q) {
  CBrepBody* body = face->Body();
  CCurve3d* image = CImageCurve3d::CreateImageCurve(q->Curve(), face->Surface(), false);
  if (!body || !image) {
    ReleaseObject(image);
    return;
  }
  // No edge is excluded from the search, because the image is not part of the body yet. On a match
  // the existing edge keeps its own curve and the image is released.
  if (CEdge* match = MatchingEdge(*body, *image, nullptr)) {
    match->SetSide(1, face->GetIndex(), 0, q->GetIndex());
    q->SetEdgeIndex(match->GetIndex());
    q->SetEdgeSameDir(false);
    ReleaseObject(image);
    return;
  }
  CEdge* edge = new CEdge(image, false);
  const int index = body->AddEdge(edge);
  edge->SetSide(0, face->GetIndex(), 0, q->GetIndex());
  edge->ClearSide(1);
  q->SetEdgeIndex(index);
  q->SetEdgeSameDir(true);
}

// Relies on HandleAFace having checked that the edge has a coedge and that the face is planar; the
// cast to CPlane below is not tested.
void GEarthworkSlopeBuilder::HandleAFace_Coplanar(CFace*& face, CCurve2d*& curve, CFace*& coneFace,
                                                  CCurve2d*&, CEdge*& edge, std::vector<edgeInfo>&,
                                                  int) {
  if (!edge) {
    ReleaseAndForget(curve);
    return;
  }
  CCoedgeEx* co = CoedgeOf(edge);
  CPlane* plane = static_cast<CPlane*>(face->Surface());
  const bool previous = CoplanarAcross(co->GetPrevCoedge(), plane, NormalsEqual);
  const bool next = !previous && CoplanarAcross(co->GetNextCoedge(), plane, NormalsEqual);
  if (!previous && !next) return;
  auto* cp = static_cast<CCoedgeEx*>(previous ? co->GetPrevCoedge() : co->GetNextCoedge());
  // The face of the outline's coedge on that side of the arc.
  const ssFace* own = m_coneFaceToSsFace.Find(coneFace);
  const int n = m_curLoop ? m_curLoop->CoedgeCount() : 0;
  if (!own || !own->source || n == 0) return;
  const int i = own->source->edgeIndex;
  // The outline is closed, so the index wraps: with n = 4, the coedge before 0 is 3 and the one
  // after 3 is 0.
  const int k = previous ? (i - 1 + n) % n : (i + 1) % n;
  CFace* other = nullptr;
  for (const FaceToSsFaceMap* map : {&m_coneFaceToSsFace, &m_faceToSsFace}) {
    for (const FaceToSsFaceMap::Entry& entry : *map) {
      if (entry.second && entry.second->source && entry.second->source->edgeIndex == k) {
        other = entry.first;
        break;
      }
    }
    if (other) break;
  }
  if (!other || !other->Surface() || !coneFace->Surface()) return;
  CSurfSurfIntersector intersector;
  CSurfSurfInt* hits = nullptr;
  intersector.Intersect(coneFace->Surface(), other->Surface(), &hits);
  ScopeGuard clearHits([&hits] { CSurfSurfIntersector::ClearSurfSurfInt(hits); });
  if (!hits || (next && hits->kind != 0)) {
    ReleaseAndForget(curve);
    return;
  }
  const CCurve3d* longest = nullptr;
  // The scan stops at the first record that is not a curve. The chosen curve still belongs to the
  // hit list, which the guard above frees on return.
  for (const CSurfSurfInt* hit = hits; hit && hit->kind == 0; hit = hit->next)
    if (hit->curve && (!longest || hit->curve->Length() > longest->Length())) longest = hit->curve;
  if (!longest) return;
  // The plane is extended so that the curve can meet it beyond the present bounds of the face.
  CSurface* extended = plane->ExtendSurface(CSurface::kExtendAll, 1e100);
  ScopeGuard releaseExtended([&extended] { ReleaseObject(extended); });
  CCurvSurfIntersector meet;
  CCurvSurfInt* points = nullptr;
  meet.Intersect(longest, extended, &points);
  if (!points) {
    ReleaseAndForget(curve);
    return;
  }
  // Only the first meeting point is used, and its values are copied out before the list is
  // cleared.
  const CVec2<double> uv{points->u, points->v};
  const CVec3<double> q = points->point;
  CCurvSurfIntersector::ClearCurvSurfInt(points);
  CCurve2dMindist nearest(curve, true);
  nearest.SetQueryPoint(uv);
  // The new curve is cut at its parameter nearest the meeting point: at its start when the
  // coplanar face lies before co, at its end when it lies after.
  if (previous)
    curve->SetStartT(nearest.GetParam());
  else
    curve->SetEndT(nearest.GetParam());
  co->SetCurve(curve);
  curve = nullptr;
  UpdateEdgeCurve(co);
  cp->SetCurve(previous ? new CLine2d(cp->Curve()->StartPoint(), uv)
                        : new CLine2d(uv, cp->Curve()->EndPoint()));
  UpdateEdgeCurve(cp);
  UpdateFaceRange(face);
  // The coplanar face across cp meets the same point.
  CCoedgeEx* t = cp->GetTwinCoedge();
  CFace* across = t ? t->Face() : nullptr;
  if (!across || !across->Surface()) return;
  // The face across has its own parameters, so the 3D point is converted again instead of reusing
  // uv.
  const CVec2<double> w = across->Surface()->GetNearestUV(q, g_DistEpsilon);
  // The twin runs against cp, so the end of cp is the start of the twin. That is why the previous
  // case replaces the twin's start, and the coedge before the twin must then end at w.
  t->SetCurve(previous ? new CLine2d(w, t->Curve()->EndPoint())
                       : new CLine2d(t->Curve()->StartPoint(), w));
  UpdateEdgeCurve(t);
  auto* beside = static_cast<CCoedgeEx*>(previous ? t->GetPrevCoedge() : t->GetNextCoedge());
  if (beside && beside->Curve() && beside->Curve()->Type() == kCurve2dLine) {
    beside->SetCurve(previous ? new CLine2d(beside->Curve()->StartPoint(), w)
                              : new CLine2d(w, beside->Curve()->EndPoint()));
    UpdateEdgeCurve(beside);
    UpdateFaceRange(across);
  }
}

}  // namespace ormo
