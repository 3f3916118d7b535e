// Stitching an arc's cone face into the hole its chord faces left. Each neighbouring face of the
// hole (one record per run of free coedges) is cut along the curve where its grown surface meets
// the cone; that curve's image on the cone becomes one coedge of the cone loop, which starts with
// the footprint arc. A convex arc lets a neighbour miss the cone (its run is dropped and the face
// closed over the gap); a concave arc's neighbours must all meet it.

#include <cfloat>
#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

bool NearPoint(const CVec3<double>& a, const CVec3<double>& b) {
  return (a - b).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
}

CCoedgeEx* PrevOf(CCoedge* c) { return c ? static_cast<CCoedgeEx*>(c->GetPrevCoedge()) : nullptr; }
CCoedgeEx* NextOf(CCoedge* c) { return c ? static_cast<CCoedgeEx*>(c->GetNextCoedge()) : nullptr; }

// Deletes the edge of a coedge that is still part of the shell (its back links say so).
bool DeleteEdgeOf(CBrepBody* shell, CCoedgeEx* coedge) {
  CEdge* edge = coedge ? coedge->Edge() : nullptr;
  if (!edge || edge->Body() != shell) return false;
  return shell->DeleteEdge(edge->GetIndex());
}

// The three curves of the branches the stitching may take, copies owned by the lists.
struct Branches {
  std::vector<CCurve2d*> onFace, onCone;
  std::vector<CCurve3d*> curves;
  ~Branches() {
    for (CCurve2d* c : onFace) ReleaseObject(c);
    for (CCurve2d* c : onCone) ReleaseObject(c);
    for (CCurve3d* c : curves) ReleaseObject(c);
  }
  void Add(const CSurfSurfInt* r) {
    onFace.push_back(r->pcurve1->Clone());
    onCone.push_back(r->pcurve2->Clone());
    curves.push_back(r->curve->Clone());
  }
};

bool HasCurves(const CSurfSurfInt* r) { return r->curve && r->pcurve1 && r->pcurve2; }

// a and b (one face) trimmed at the crossing of their lengthened curves nearest the given end:
// a's end (nearA) or b's start.
bool JoinNearest(CCoedge* a, CCoedge* b, bool nearA) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CVec2<double> ref = nearA ? a->Curve()->EndPoint() : b->Curve()->StartPoint();
  CCurve2d* x = a->Curve()->Clone();
  CCurve2d* y = b->Curve()->Clone();
  CCurvCurvInt* hits = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(x);
    ReleaseObject(y);
    CCurvCurvIntersector::ClearCurvCurvInt(hits);
  });
  double e = ExtendLengthOf(a->Curve(), b->Curve());
  x->Extend(e, true);
  y->Extend(e, false);
  CCurvCurvIntersector cc;
  cc.SetDistEpsilon(g_DistEpsilon);
  cc.Intersect(x, y, &hits);
  const CCurvCurvInt* pick = nullptr;
  for (const CCurvCurvInt* r = hits; r; r = r->next)
    if (!pick || (r->point1 - ref).SquareLength() < (pick->point1 - ref).SquareLength()) pick = r;
  if (!pick) return false;
  x->SetEndT(pick->t1);
  y->SetStartT(pick->t2);
  a->SetCurve(x);
  b->SetCurve(y);
  x = y = nullptr;
  return true;
}

}  // namespace

// The run coedge that stays: the last one whose edge reaches the footprint (height 0), else the
// first.
CCoedgeEx* CRoofBuilder::pickRunCoedge(const coneEdge& run) {
  for (auto it = run.coedges.rbegin(); it != run.coedges.rend(); ++it) {
    CEdge* edge = (*it)->Edge();
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    if (!curve) continue;
    if (DoubleIsEqual(curve->StartPoint().z, 0, g_DistEpsilon) ||
        DoubleIsEqual(curve->EndPoint().z, 0, g_DistEpsilon))
      return *it;
  }
  return run.coedges.empty() ? nullptr : run.coedges.front();
}

// Before a coedge's edge is deleted, no record may keep pointing at it or at its twin.
void CRoofBuilder::forgetCoedge(std::vector<coneEdge>& runs, const CCoedgeEx* coedge) {
  if (!coedge) return;
  const CCoedgeEx* twin = coedge->GetTwinCoedge();
  for (coneEdge& run : runs) {
    if (run.prevCoedge && (run.prevCoedge == coedge || run.prevCoedge == twin))
      run.prevCoedge = nullptr;
    if (run.nextCoedge && (run.nextCoedge == coedge || run.nextCoedge == twin))
      run.nextCoedge = nullptr;
  }
}

// A copy of a face's surface grown by d: a plane on all four sides, a cone along its base
// circle (within one turn). Null for other surfaces.
CSurface* GrowFaceSurface(const CFace* face, double d) {
  if (!face || !face->Surface()) return nullptr;
  const CSurface* surface = face->Surface();
  if (surface->Type() == kSurfacePlane) return surface->ExtendSurface(5, d);
  if (surface->Type() != kSurfaceCone) return nullptr;
  CBevel* cone = static_cast<CBevel*>(surface->Clone());
  double radius = 0, apex = 0;
  double turn = cone->IsCircular(radius, apex) ? kTwoPi * radius : cone->GetRangeU().high;
  CInterval<double> u = cone->GetRangeU();
  cone->SetRangeU(GrowWithinTurn(u, turn, d, d));
  return cone;
}

// The neighbour's surface grown by the square root of its face's area.
CSurface* CRoofBuilder::enlargeNeighbourSurface(const CFace* face) {
  if (!face) return nullptr;
  return GrowFaceSurface(face, std::sqrt(std::fabs(face->Area())));
}

// The cone face and its new loop, whose coedge 0 is the footprint arc in the cone's (u, v). A
// convex arc's face leaves every body and holds the loop as loop 1 beside its rectangle; a
// concave arc's loop stays apart until it is installed. False (face and loop released) when the
// arc has no preimage on the cone.
bool CRoofBuilder::beginConeLoop(CBrepBody*& shell, tLine* arc, CFace*& face, CLoopEx*& loop) {
  face = genConeFace(shell, arc);
  loop = new CLoopEx;
  if (arc->arcConvex) {
    face->SetBody(nullptr);
    loop = face->GetLoopEx(face->AddLoop(loop, true));
  }
  CPlaneCurve3d placed(CVec3<double>(0, 0, 0), CVec3<double>(1, 0, 0), CVec3<double>(0, 1, 0),
                       arc->outlineCurve);
  CCurve2d* arcOnCone =
      CPreimageCurve2d::CreatePreimageCurve(face->Surface(), &placed, g_DistEpsilon);
  if (!arcOnCone) {
    if (!arc->arcConvex) ReleaseAndForget(loop);
    loop = nullptr;
    ReleaseAndForget(face);
    return false;
  }
  loop->AddCurve(arcOnCone, 0, true, false);
  return true;
}

bool CRoofBuilder::stitchConvexCone(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs) {
  return stitchConeFace(shell, arc, runs, true);
}

bool CRoofBuilder::stitchConcaveCone(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs) {
  return stitchConeFace(shell, arc, runs, false);
}

// Set-up, one stitch per record, the repairs and the join. Every failing return releases the
// cone face and a cone loop that no face holds yet.
bool CRoofBuilder::stitchConeFace(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs,
                                  bool convex) {
  CFace* face = nullptr;
  CLoopEx* loop = nullptr;
  if (!beginConeLoop(shell, arc, face, loop)) return false;
  bool joined = false;
  ScopeGuard release([&] {
    if (joined) return;
    if (loop && loop->Polygon() != face) ReleaseAndForget(loop);
    ReleaseAndForget(face);
  });
  for (size_t i = 0; i < runs.size(); ++i)
    if (!stitchConeRecord(shell, face, loop, runs, static_cast<int>(i), convex)) return false;
  if (convex) {
    stitchConvexCone_correctCone(face, runs);
    stitchConvexCone_correctShell(shell, runs);
  } else {
    stitchConcaveCone_correctCone(face, loop, runs);
    stitchConcaveCone_correctShell(shell, runs);
  }
  updateFaceSurfaces(shell);
  // The shell's strict check runs its 0x101F check first; a loose face's takes 0x001F only.
  bool valid = convex ? shell->IsStrictlyValid() && face->IsValid(0x101F) && face->IsStrictlyValid()
                      : shell->IsStrictlyValid() && loop->IsStrictlyValid();
  if (!valid) return false;
  // A concave loop that the repair could not install leaves the face without its boundary.
  if (!convex && loop->Polygon() != face) return false;
  joined = true;
  CFace* cone = face;
  return shellUniteCone(shell, cone, arc);
}

// A run coedge taken out of a face whose surface gives no curve on the cone: its edge goes and
// the face closes over the gap along its neighbours' surfaces.
void CRoofBuilder::removeRunCoedge(CBrepBody* shell, std::vector<coneEdge>& runs, CCoedgeEx* kept) {
  if (!kept) return;
  forgetCoedge(runs, kept);
  CCoedgeEx* prev = PrevOf(kept);
  if (!DeleteEdgeOf(shell, kept)) return;
  CCoedgeEx* next = NextOf(prev);
  connectCoesByFaceInt(prev, next, true, nullptr);
  updateEdgeCurve(prev);
  updateEdgeCurve(next);
}

// The branch of a face/cone intersection that belongs to a record: the only one, else every
// branch through an end point of the run's edges, else the branch nearest to one of them.
bool CRoofBuilder::pickIntersectionBranch(const coneEdge& run, const CSurfSurfInt* result,
                                          bool convex, std::vector<CCurve2d*>& onFace,
                                          std::vector<CCurve2d*>& onCone,
                                          std::vector<CCurve3d*>& curves) {
  Branches picked;
  std::vector<CVec3<double>> ends;
  for (CCoedgeEx* c : run.coedges) {
    CEdge* edge = c ? c->Edge() : nullptr;
    if (!edge || !edge->Curve()) continue;
    ends.push_back(edge->Curve()->StartPoint());
    ends.push_back(edge->Curve()->EndPoint());
  }
  auto passes = [&](const CVec3<double>& p, CCurve3d* curve) {
    if (convex) return isPointOnCurve3d(p, curve, m_eps);
    CVec3<double> q = curve->GetPoint(curve->GetNearestT(p, g_DistEpsilon));
    return (p - q).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
  };
  if (result && !result->next) {
    if (HasCurves(result)) picked.Add(result);
  } else {
    for (const CSurfSurfInt* r = result; r; r = r->next) {
      if (!HasCurves(r)) continue;
      for (const CVec3<double>& p : ends)
        if (passes(p, r->curve)) {
          picked.Add(r);
          break;
        }
    }
    if (picked.curves.empty()) {
      const CSurfSurfInt* nearest = nullptr;
      double best = DBL_MAX;
      for (const CSurfSurfInt* r = result; r; r = r->next) {
        if (!HasCurves(r)) continue;
        CCurve3dMindist dist(r->curve, false);
        for (const CVec3<double>& p : ends)
          if (dist.SetQueryPoint(p) && dist.GetDistance() < best) {
            best = dist.GetDistance();
            nearest = r;
          }
      }
      if (nearest) picked.Add(nearest);
    }
  }
  // The copies go to the caller's lists (which are expected empty and are not released here).
  onFace.insert(onFace.end(), picked.onFace.begin(), picked.onFace.end());
  onCone.insert(onCone.end(), picked.onCone.begin(), picked.onCone.end());
  curves.insert(curves.end(), picked.curves.begin(), picked.curves.end());
  picked.onFace.clear();
  picked.onCone.clear();
  picked.curves.clear();
  return curves.size() == 1;
}

// A straight branch that meets none of the footprint corners of the two end faces' first edges
// (a neighbour plane through the apex).
bool CRoofBuilder::isStrayLine(const CCurve3d* c3, const std::vector<coneEdge>& runs) {
  if (!c3 || c3->Type() != kCurve3dLine || runs.empty()) return false;
  std::vector<CVec3<double>> corners;
  for (const coneEdge* run : {&runs.front(), &runs.back()}) {
    CCoedgeEx* first = run->face ? run->face->GetCoedgeEx(0, 0) : nullptr;
    CEdge* edge = first ? first->Edge() : nullptr;
    if (!edge || !edge->Curve()) continue;
    corners.push_back(edge->Curve()->StartPoint());
    corners.push_back(edge->Curve()->EndPoint());
  }
  for (const CVec3<double>& end : {c3->StartPoint(), c3->EndPoint()})
    for (const CVec3<double>& corner : corners)
      if (NearPoint(end, corner)) return false;
  return true;
}

// A cone curve runs on from the footprint arc (first record), into it (last record), or on from
// the previous record's cone coedge.
void CRoofBuilder::orientConeCurve(CCurve2d* c, int i, const CLoopEx* loop,
                                   const std::vector<coneEdge>& runs) {
  CCurve2d* arcCurve = loop->GetCurve(0);
  int n = static_cast<int>(runs.size());
  bool left;
  if (i == 0) {
    left = isLeftTurn(arcCurve, c);
  } else if (i == n - 1) {
    left = isLeftTurn(c, arcCurve);
  } else {
    const CCoedge* before = runs[i - 1].coneCoedge;
    if (!before) return;
    left = isLeftTurn(before->Curve(), c);
  }
  if (!left) c->Reverse();
}

// One record: its run cut back to one coedge, that coedge laid on the face's curve on the cone,
// and the face's loop joined again on either side.
bool CRoofBuilder::stitchConeRecord(CBrepBody* shell, CFace* cone, CLoopEx* loop,
                                    std::vector<coneEdge>& runs, int i, bool convex) {
  coneEdge& run = runs[i];
  if (run.coedges.empty()) return false;
  run.prevCoedge = PrevOf(run.coedges.back());
  run.nextCoedge = NextOf(run.coedges.front());
  CCoedgeEx* kept = pickRunCoedge(run);
  CSurfSurfInt* result = nullptr;
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(result); });
  {
    CSurface* grown = enlargeNeighbourSurface(run.face);
    ScopeGuard releaseGrown([&] { ReleaseObject(grown); });
    CSurfSurfIntersector ssi;
    ssi.SetDistEpsilon(m_looseEps);
    if (grown) ssi.Intersect(grown, cone->Surface(), &result);
  }
  if (!result || result->kind == 1) {
    if (!convex) return false;
    removeRunCoedge(shell, runs, kept);
    run.state = result ? ConeEdgeTouched : ConeEdgeMissed;
    return true;
  }
  std::vector<CCurve2d*> onFace, onCone;
  std::vector<CCurve3d*> curves;
  bool one = pickIntersectionBranch(run, result, convex, onFace, onCone, curves);
  Branches lists;
  lists.onFace.swap(onFace);
  lists.onCone.swap(onCone);
  lists.curves.swap(curves);
  CSurfSurfIntersector::ClearSurfSurfInt(result);
  result = nullptr;
  if (!one) {
    m_error = kArcEdges;
    return false;
  }
  for (CCoedgeEx* c : run.coedges) {
    if (c == kept) continue;
    forgetCoedge(runs, c);
    DeleteEdgeOf(shell, c);
  }
  CCurve2d* c1 = lists.onFace[0]->Clone();
  CCurve2d* c2 = lists.onCone[0]->Clone();
  CCurve3d* c3 = lists.curves[0]->Clone();
  if (convex && isStrayLine(c3, runs)) {
    removeRunCoedge(shell, runs, kept);
    ReleaseObject(c1);
    ReleaseObject(c2);
    ReleaseObject(c3);
    run.intCurve = nullptr;
    run.state = ConeEdgeStrayLine;
    updateFaceSurface(run.face);
    return true;
  }
  run.intCurve = c3;
  orientConeCurve(c2, i, loop, runs);
  loop->AddCurve(c2, 0, true, false);
  run.coneCoedge = loop->GetCoedge(loop->CoedgeCount() - 1);
  run.state = ConeEdgeStitched;
  if (!isSameDirection(kept->Curve(), c1)) c1->Reverse();
  kept->SetCurve(c1);
  joinKeptCoedge(shell, cone, loop, runs, i, kept);
  updateFaceSurface(run.face);
  return true;
}

// Two coedges of one face joined: first in the face's own (u, v), where the kept coedge already
// lies on the exact intersection curve, then through the surfaces of the faces across them.
// Going through the surfaces first would recompute the kept curve, and a curve that crosses its
// neighbour twice (a neighbour plane meeting the cone in a parabola) could turn onto the wrong
// branch there. In (u, v) the crossing taken is the one nearest the neighbour's old end at the
// hole (a's end when joining a predecessor, flag false; b's start when joining a successor).
bool CRoofBuilder::joinOnCone(CCoedgeEx* a, CCoedgeEx* b, bool flag, CFace* cone) {
  if (!a || !b) return false;
  if (JoinNearest(a, b, !flag)) return true;
  return connectCoesByFaceInt(a, b, flag, cone);
}

// The kept coedge joined to its loop neighbours through the surfaces; a neighbour that cannot
// be reached is dropped (its edge deleted) and the next one along is joined instead.
void CRoofBuilder::joinKeptCoedge(CBrepBody* shell, CFace* cone, CLoopEx* loop,
                                  std::vector<coneEdge>& runs, int i, CCoedgeEx* kept) {
  CCoedgeEx* prev = PrevOf(kept);
  if (joinOnCone(prev, kept, false, cone)) {
    updateEdgeCurve(prev);
  } else {
    forgetCoedge(runs, prev);
    CCoedgeEx* pp = PrevOf(prev);
    DeleteEdgeOf(shell, prev);
    joinOnCone(pp, kept, false, cone);
    updateEdgeCurve(pp);
    bridgeAcross(shell, cone, loop, runs, i, pp);
  }
  CCoedgeEx* next = NextOf(kept);
  bool nextDeleted = false;
  if (!joinOnCone(kept, next, true, cone)) {
    forgetCoedge(runs, next);
    CCoedgeEx* nn = NextOf(next);
    nextDeleted = DeleteEdgeOf(shell, next);
    joinOnCone(kept, nn, true, cone);
    if (nextDeleted) next = nn;
  }
  updateEdgeCurve(next);
  updateEdgeCurve(kept);
  CCoedgeEx* twin = !nextDeleted && next ? next->GetTwinCoedge() : nullptr;
  if (twin) {
    updateCoedgeByEdge(twin);
    CCoedgeEx* s = NextOf(twin);
    connectCoesByFixedCoe(twin, s, true);
    updateEdgeCurve(s);
  }
}

// After pp was joined directly to the kept coedge, the face T across pp gets a half edge along
// its surface's curve on the cone, and the cone loop the matching coedge.
void CRoofBuilder::bridgeAcross(CBrepBody* shell, CFace* cone, CLoopEx* loop,
                                std::vector<coneEdge>& runs, int i, CCoedgeEx* pp) {
  CCoedgeEx* t = pp ? pp->GetTwinCoedge() : nullptr;
  CFace* T = t ? t->Face() : nullptr;
  if (!T) return;
  CSurface* grown = GrowFaceSurface(T, 0.5 * std::sqrt(std::fabs(T->Area())));
  if (!grown) return;
  CSurfSurfInt* result = nullptr;
  ScopeGuard release([&] {
    CSurfSurfIntersector::ClearSurfSurfInt(result);
    ReleaseObject(grown);
  });
  CSurfSurfIntersector ssi;
  ssi.SetDistEpsilon(m_looseEps);
  ssi.Intersect(grown, cone->Surface(), &result);
  if (!result || !HasCurves(result)) return;
  CCurve2d* k = result->pcurve1->Clone();
  CVec2<double> u = t->Curve()->StartVt();
  CCurve2dMindist dist(k, false);
  dist.SetQueryPoint(t->Curve()->StartPoint());
  CVec2<double> w = k->GetFirstDer(dist.GetParam());
  if (w.x * u.y - w.y * u.x < 0) k->Reverse();
  CLoopEx* tLoop = T->GetLoopEx(0);
  int at = t->GetIndex();
  tLoop->InsertCoedge(at, new CCoedgeEx(k, false));
  CCoedgeEx* bridge = tLoop->GetCoedgeEx(at);
  CCoedgeEx* before = PrevOf(bridge);
  CCoedgeEx* after = NextOf(bridge);
  connectCoes(before, bridge, true);
  updateEdgeCurve(before);
  connectCoes(bridge, after, true);
  updateEdgeCurve(after);
  CEdge* edge = new CEdge(CImageCurve3d::CreateImageCurve(bridge->Curve(), T->Surface(), false));
  edge->SetSide(0, T->GetIndex(), 0, bridge->GetIndex());
  int index = shell->AddEdge(edge);
  roofEdgeName name;
  name.edgeType = RoofEdgeShared;
  WriteRoofEdgeName(edge, name);
  bridge->SetEdgeIndex(index);
  bridge->SetEdgeSameDir(true);
  CCurve2d* onCone = result->pcurve2->Clone();
  orientConeCurve(onCone, i, loop, runs);
  loop->AddCurve(onCone, 0, true, false);
}

}  // namespace ormo
