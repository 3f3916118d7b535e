// GEarthworkSlopeBuilder: the cone faces stitched into the body. For each cone, lowest strip
// first, the neighbours along both sides of its former strip are cut back to the curves where
// they meet the cone (cone_intersections.cpp, cone_neighbours.cpp) and those curves, in the
// cone's (u, v), complete the cone face's loop between the bottom and top boundaries of its
// parameter rectangle. The face joins the body sharing the edges already there; at the end open
// edges that coincide are joined and the body must be strictly valid.

#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

using Builder = GEarthworkSlopeBuilder;

namespace {

CVec3<double> LowEnd(const CCurve3d& c) {
  return c.EndPoint().z < c.StartPoint().z ? c.EndPoint() : c.StartPoint();
}

CVec2<double> Middle(const CCurve2d& c) { return c.GetPoint((c.StartT() + c.EndT()) / 2); }

void ReleaseAll(std::vector<CCurve2d*>& curves) {
  for (CCurve2d*& c : curves) ReleaseAndForget(c);
  curves.clear();
}

bool Cross(const CCurve2d& a, const CCurve2d& b, double tol, bool anyRecord) {
  CCurvCurvIntersector intersector;
  if (tol > 0) intersector.SetDistEpsilon(tol);
  CCurvCurvInt* hits = nullptr;
  intersector.Intersect(&a, &b, &hits);
  const bool crossing = hits && (anyRecord || hits->kind == 0);
  CCurvCurvIntersector::ClearCurvCurvInt(hits);
  return crossing;
}

// Of two full-height curves of one side that do not cross, the one nearer (in u) the middle of
// the loop's first curve goes.
void RemoveDoubledFullHeightCurves(const CLoop& loop, std::vector<CCurve2d*>& curves) {
  if (loop.CoedgeCount() < 2) return;
  const CVec2<double> m0 = Middle(*loop.GetCurve(0));
  const CVec2<double> m1 = Middle(*loop.GetCurve(1));
  const double dv = m0.y - m1.y;
  const auto full = [&](const CCurve2d* c) {
    return DoubleIsEqual(std::fabs(c->StartPoint().y - c->EndPoint().y), std::fabs(dv),
                         g_DistEpsilon);
  };
  std::vector<std::pair<CCurve2d*, CCurve2d*>> pairs;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (!full(curves[i])) continue;
    CCurve2d* partner = nullptr;
    for (std::size_t j = i + 1; j < curves.size(); ++j)
      if (full(curves[j]) && !Cross(*curves[i], *curves[j], -1, false)) partner = curves[j];
    if (partner) pairs.emplace_back(curves[i], partner);
  }
  std::vector<CCurve2d*> dropped;
  for (const auto& [a, b] : pairs)
    dropped.push_back(std::fabs(Middle(*b).x - m0.x) <= std::fabs(Middle(*a).x - m0.x) ? b : a);
  std::sort(dropped.begin(), dropped.end());
  dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
  for (CCurve2d* c : dropped) {
    curves.erase(std::find(curves.begin(), curves.end(), c));
    ReleaseObject(c);
  }
}

// The two sides meet: some curve of one crosses or touches some curve of the other within a
// tolerance that follows their lengths. A cone that closes just above the top keeps a sliver
// there as narrow as a few thousandths between sides that do not meet; taken as crossing, its
// top would go and the sides would be joined above the top.
bool SidesMeet(const std::vector<CCurve2d*>& far, const std::vector<CCurve2d*>& near,
               double modelSize) {
  for (const CCurve2d* f : far)
    for (const CCurve2d* n : near)
      if (Cross(*f, *n, MeetingTolerance(std::fmin(f->Length(), n->Length()), modelSize), true))
        return true;
  return false;
}

// The loop of the cone face completed from its two boundary coedges and the side curves; the
// curves pass to the loop. modelSize is the size of the outline the tolerances follow.
void CompleteConeLoop(const CSurface& surface, CLoopEx& loop, std::vector<CCurve2d*>& far,
                      std::vector<CCurve2d*>& near, double modelSize) {
  const double eps = g_DistEpsilon;
  CCoedge* first = loop.GetCoedge(0);
  CCoedge* second = loop.GetCoedge(1);
  const auto z = [&](const CCoedge* c) { return surface.GetPoint(c->StartPoint()).z; };
  const bool flipped = z(second) < z(first);
  CCoedge* bottom = flipped ? second : first;
  CCoedge* top = flipped ? first : second;
  if (!far.empty() && !near.empty()) {
    const double a = far.back()->EndPoint().x;
    const double b = near.front()->StartPoint().x;
    if (flipped ? b > a : a > b) std::swap(far, near);
  }
  std::reverse(far.begin(), far.end());

  int mode = 0;
  const bool crossing = SidesMeet(far, near, modelSize);
  const double vLow = loop.Box().min.y;
  const auto alongBottom = [&](const CCurve2d* c) {
    return DoubleIsEqual(c->StartPoint().y, vLow, eps) && DoubleIsEqual(c->EndPoint().y, vLow, eps);
  };
  const bool bottomCurve = std::any_of(far.begin(), far.end(), alongBottom) ||
                           std::any_of(near.begin(), near.end(), alongBottom);
  if (crossing || far.empty() || near.empty()) {
    loop.DeleteCoedge(top->GetIndex());
    mode = flipped ? 2 : 1;
  } else if (!flipped && bottomCurve) {
    loop.DeleteCoedge(1);
    mode = 1;
  }

  if (mode == 0) {
    const double vB = bottom->StartPoint().y;
    const double vT = top->StartPoint().y;
    const auto above = [&](const CCurve2d* c, double v) {
      return c->StartPoint().y > v + eps && c->EndPoint().y > v + eps;
    };
    const auto below = [&](const CCurve2d* c, double v) {
      return c->StartPoint().y < v - eps && c->EndPoint().y < v - eps;
    };
    if (above(near.front(), vB))
      near.insert(near.begin(), new CLine2d(bottom->EndPoint(), top->StartPoint()));
    if (below(near.back(), vT)) near.push_back(new CLine2d(bottom->EndPoint(), top->StartPoint()));
    if (below(far.front(), vT))
      far.insert(far.begin(), new CLine2d(top->EndPoint(), bottom->StartPoint()));
    if (above(far.back(), vB)) far.push_back(new CLine2d(top->EndPoint(), bottom->StartPoint()));
    std::vector<CCurve2d*>& inserted = flipped ? far : near;
    std::vector<CCurve2d*>& appended = flipped ? near : far;
    CCoedge* before = flipped ? bottom : top;
    for (CCurve2d* c : inserted) loop.InsertCurve(before->GetIndex(), c, false);
    for (CCurve2d* c : appended) loop.AddCurve(c, -1, false, false);
  } else {
    for (CCurve2d* c : near) loop.AddCurve(c, -1, false, false);
    if (mode == 2) std::reverse(far.begin(), far.end());
    for (CCurve2d* c : far) loop.AddCurve(c, -1, false, false);
  }
  far.clear();
  near.clear();
}

// The first edge of the body with a free side whose curve matches c within t (2t for a NURBS
// edge curve): midpoints and end points in either order.
CEdge* MatchingOpenEdge(const CBrepBody& body, const CCurve3d& c, double t) {
  const CVec3<double> s = c.StartPoint();
  const CVec3<double> e = c.EndPoint();
  const CVec3<double> m = c.GetPoint((c.StartT() + c.EndT()) / 2);
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* edge = body.GetEdge(i);
    const CCurve3d* g = edge ? edge->Curve() : nullptr;
    if (!g || (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1))) continue;
    const double tol = g->Type() == kCurve3dNurbs ? 2 * t : t;
    const double t2 = tol * tol;
    if ((g->GetPoint((g->StartT() + g->EndT()) / 2) - m).SquareLength() > t2) continue;
    const bool same =
        (g->StartPoint() - s).SquareLength() <= t2 && (g->EndPoint() - e).SquareLength() <= t2;
    const bool opposite =
        (g->StartPoint() - e).SquareLength() <= t2 && (g->EndPoint() - s).SquareLength() <= t2;
    if (same || opposite) return edge;
  }
  return nullptr;
}

}  // namespace

void GEarthworkSlopeBuilder::ReleaseConeFacesFrom(std::vector<coneInfo>& infos, std::size_t first) {
  for (std::size_t k = first; k < infos.size(); ++k) {
    CFace*& face = infos[k].face;
    if (!face || face->Body()) continue;
    m_coneFaceToSsFace.Erase(face);
    ReleaseAndForget(face);
  }
}

bool GEarthworkSlopeBuilder::StitchCones(CBrepBody*& body, std::vector<coneInfo>& infos) {
  if (!body) return false;
  for (std::size_t k = 0; k < infos.size(); ++k) {
    coneInfo& cone = infos[k];
    std::vector<edgeInfo> far = cone.farSide;
    std::vector<edgeInfo> near = cone.nearSide;
    CFace* face = cone.face;
    if (!face || face->LoopCount() == 0) {
      ReleaseConeFacesFrom(infos, k);
      return false;
    }
    std::vector<CCurve2d*> nearCurves;
    std::vector<CCurve2d*> farCurves;
    ScopeGuard releaseCurves([&] {
      ReleaseAll(nearCurves);
      ReleaseAll(farCurves);
    });
    if (!CalParamCurves(body, face, near, nearCurves, cone.topHeight) ||
        !CalParamCurves(body, face, far, farCurves, cone.topHeight)) {
      ReleaseConeFacesFrom(infos, k);
      return false;
    }
    CLoopEx* loop = face->GetLoopEx(0);
    if (!getSpecialLoop(farCurves, nearCurves, far, near, face, loop)) {
      RemoveDoubledFullHeightCurves(*loop, nearCurves);
      RemoveDoubledFullHeightCurves(*loop, farCurves);
      CompleteConeLoop(*face->Surface(), *loop, farCurves, nearCurves,
                       m_curLoop ? m_curLoop->Box().Diagonal() : 0);
      if (!ConnectLoopWithoutExt(loop) && !loop->Repair(g_DistEpsilon)) {
        ReleaseConeFacesFrom(infos, k);
        return false;
      }
    }
    cone.face = face;
    AddConeFaceToBody(body, face);
  }
  body->CalDisEpsilon();
  body->SetIsShell(true);
  JoinOpenEdges(body, infos);
  for (int i = 0; i < body->FaceCount(); ++i) {
    CFace* face = body->GetFace(i);
    if (face) ShrinkFaceRange(face);
  }
  HandleTopoChangeCones(body, infos);
  // A neighbour left open (its end could be neither joined nor bridged) raises the tolerance to
  // the width of the opening; the strict check would then pass a shell with a hole.
  return body->DistEpsilon() <= kLargestLoopBodyTolerance && body->IsStrictlyValid(nullptr);
}

bool GEarthworkSlopeBuilder::CalParamCurves(CBrepBody*& body, CFace*& coneFace,
                                            std::vector<edgeInfo>& side,
                                            std::vector<CCurve2d*>& curves, double topHeight) {
  const double eps = g_DistEpsilon;
  double thr = 0.01;
  if (body->FaceCount() > 0)
    thr = std::fmin(0.01, (body->Box().max - body->Box().min).Length() * eps);
  const CSurface* coneSurface = coneFace->Surface();
  double maxZ = 0;
  for (const edgeInfo& record : side) {
    const CCurve3d* c =
        record.curve ? record.curve : (record.edge ? record.edge->Curve() : nullptr);
    if (c) maxZ = std::fmax(maxZ, std::fmax(c->StartPoint().z, c->EndPoint().z));
  }
  for (std::size_t i = 0; i < side.size();) {
    if (!side[i].neighbourFace) {
      ++i;
      continue;
    }
    CFace* neighbour = side[i].neighbourFace;
    std::vector<std::size_t> group{i};
    for (std::size_t j = i + 1; j < side.size(); ++j) {
      if (side[j].neighbourFace != neighbour) continue;
      group.push_back(j);
      if (!side[j].edge) side[j].taken = true;
    }
    const std::size_t rep = std::min(i + group.size() - 1, side.size() - 1);
    i = rep + 1;
    // The kept edge and the merged curve: those reaching lowest.
    CEdge* kept = side[group[0]].edge;
    CCurve3d* merged = side[group[0]].curve;
    for (std::size_t g = 1; g < group.size(); ++g) {
      CEdge* e = side[group[g]].edge;
      if (kept && e && e->Curve() && kept->Curve() &&
          LowEnd(*e->Curve()).z < LowEnd(*kept->Curve()).z - eps)
        kept = e;
      CCurve3d* c = side[group[g]].curve;
      if (merged && c && LowEnd(*c).z < LowEnd(*merged).z - eps) merged = c;
    }
    for (const std::size_t g : group) {
      CEdge* e = side[g].edge;
      if (!e || e == kept) continue;
      side[g].taken = true;
      side[g].edge = nullptr;
      setSupplyFacesInfos(e);
      body->DeleteEdge(e->GetIndex());
    }
    // A facet of another arc on the same cone (same centre, radius and slope) is no neighbour.
    const ssFace* s = side[rep].neighbourSkeletonFace;
    if (s) {
      const ssFace* own = m_coneFaceToSsFace.Find(coneFace);
      const CCurve2d* a = SourceCurveOf(s);
      const CCurve2d* b = SourceCurveOf(own);
      if (!a || !b) continue;
      if (a->Type() == kCurve2dArc && b->Type() == kCurve2dArc) {
        const auto& arcA = static_cast<const CArc2d&>(*a);
        const auto& arcB = static_cast<const CArc2d&>(*b);
        if (DoubleIsEqual(arcA.Radius(), arcB.Radius(), eps) &&
            CVec2IsEqual(arcA.CenterPt(), arcB.CenterPt(), eps) &&
            DoubleIsEqual(s->source->angle, own->source->angle, eps))
          continue;
      }
    }
    CCurve2d* coneCurve = nullptr;
    CCurve2d* neighbourCurve = nullptr;
    CCurve3d* curve3d = nullptr;
    CalIntersections(body, coneFace, neighbour, kept, merged, m_coneFaceToSsFace, maxZ, topHeight,
                     coneCurve, neighbourCurve, curve3d);
    if (!coneCurve) {
      ReleaseObject(neighbourCurve);
      ReleaseObject(curve3d);
      return true;
    }
    const int keptIndex = kept ? kept->GetIndex() : -1;
    HandleAFace(neighbour, neighbourCurve, coneFace, coneCurve, kept, merged, side,
                static_cast<int>(rep));
    ReleaseObject(neighbourCurve);
    CCurve3d* reference = nullptr;
    CCurve3d* clone = nullptr;
    if (!kept || kept->GetIndex() != keptIndex) {
      if (!merged) {
        ReleaseObject(curve3d);
        ReleaseObject(coneCurve);
        return false;
      }
      clone = merged->Clone();
      reference = clone;
    } else {
      reference = kept->Curve();
    }
    CCurve2d* source = thr > coneCurve->CalcCone(false).angle
                           ? new CLine2d(coneCurve->StartPoint(), coneCurve->EndPoint())
                           : coneCurve->Clone();
    CCurve3d* image = CImageCurve3d::CreateImageCurve(source, coneSurface, false);
    ReleaseObject(source);
    if (image && reference) {
      const bool level = DoubleIsEqual(image->StartPoint().z, image->EndPoint().z, eps);
      const bool same = level ? SameDirs(reference, image) : SameUpDirs(reference, image);
      if (same == side[rep].sameDir) coneCurve->Reverse();
    }
    ReleaseObject(image);
    ReleaseObject(clone);
    ReleaseObject(curve3d);
    side[rep].coneCurve = coneCurve;
    curves.push_back(coneCurve);
  }
  return true;
}

bool GEarthworkSlopeBuilder::AddConeFaceToBody(CBrepBody*& body, CFace* face) {
  body->AddFace(face);
  CLoopEx* loop = face->GetLoopEx(0);
  const CSurface* surface = face->Surface();
  double shortest = 1e300;
  for (int i = 0; i < loop->CoedgeCount(); ++i)
    shortest = std::fmin(shortest, loop->GetCurve(i)->Length());
  const double diagonal = (body->Box().max - body->Box().min).Length();
  const double second =
      std::min({0.4 * m_height, diagonal * g_DistEpsilon + g_DistEpsilon, 0.4 * shortest});
  for (int i = 0; i < loop->CoedgeCount(); ++i) {
    auto* coedge = static_cast<CCoedgeEx*>(loop->GetCoedge(i));
    const CCurve2d* own = coedge->Curve();
    CCurve2d* p = own->Clone();
    if (p->Type() != kCurve2dLine && p->CalcCone(false).angle < 0.0001) {
      ReleaseObject(p);
      p = new CLine2d(own->StartPoint(), own->EndPoint());
    }
    CCurve3d* c = CImageCurve3d::CreateImageCurve(p, surface, false);
    ReleaseObject(p);
    if (!c) continue;
    if (c->Type() != kCurve3dLine && c->CalcCone(false).angle < 0.0001) {
      CCurve3d* line = new CLine3d(c->StartPoint(), c->EndPoint());
      ReleaseObject(c);
      c = line;
    }
    CEdge* found = MatchingOpenEdge(*body, *c, g_DistEpsilon);
    if (!found) found = MatchingOpenEdge(*body, *c, second);
    if (!found) {
      const int index = body->EdgeCount();
      CEdge* edge = new CEdge(c, false);
      edge->SetSide(0, face->GetIndex(), 0, i);
      edge->ClearSide(1);
      coedge->SetEdgeIndex(index);
      coedge->SetEdgeSameDir(true);
      body->AddEdge(edge);
      if (DoubleIsEqual(edge->Curve()->Length(), 0, g_DistEpsilon)) {
        // A point edge (an apex) is used twice by the loop.
        auto* twin =
            new CCoedgeEx(new CLine2d(own->EndPoint(), own->EndPoint()), index, false, false);
        loop->InsertCoedge(i + 1, twin);
        edge->SetSide(1, face->GetIndex(), 0, twin->GetIndex());
        ++i;
      }
      continue;
    }
    const int existingSide = found->GetCoedge(0) ? 0 : 1;
    CCoedgeEx* existing = found->GetCoedge(existingSide);
    if (existing && existing->Face() && existing->Face()->Surface() &&
        existing->Face()->Surface()->Type() == kSurfacePlane) {
      CFace* planar = existing->Face();
      ShrinkFaceRange(planar);
    }
    const int free = found->IsSideEmpty(0) ? 0 : 1;
    found->SetFaceIndex(free, face->GetIndex());
    found->SetLoopIndex(0, 0);
    found->SetLoopIndex(1, 0);
    found->SetCoedgeIndex(free, i);
    coedge->SetEdgeIndex(found->GetIndex());
    coedge->SetEdgeSameDir(existing ? !existing->GetEdgeSameDir() : true);
    ReleaseObject(c);
  }
  loop->CalDistEpsilon();
  return loop->IsStrictlyValid(nullptr);
}

void GEarthworkSlopeBuilder::JoinOpenEdges(CBrepBody*& body, std::vector<coneInfo>& infos) {
  const CBox2<double> box = m_curLoop ? m_curLoop->Box() : CBox2<double>();
  const double diagonal = m_curLoop ? (box.max - box.min).Length() : 0;
  const auto open = [](const CEdge* e) {
    return e && e->Curve() && (e->IsSideEmpty(0) || e->IsSideEmpty(1));
  };
  for (int i = 0; i < body->EdgeCount(); ++i) {
    for (int j = i + 1; j < body->EdgeCount(); ++j) {
      CEdge* a = body->GetEdge(i);
      CEdge* b = body->GetEdge(j);
      if (!open(a)) break;
      if (!open(b)) continue;
      const CCurve3d& ca = *a->Curve();
      const CCurve3d& cb = *b->Curve();
      const auto mid = [](const CCurve3d& c) { return c.GetPoint((c.StartT() + c.EndT()) / 2); };
      // The middles first, against the larger bound: the lengths (an integration each, over
      // every pair) only for edges that may match.
      const double apart = (mid(ca) - mid(cb)).SquareLength();
      const double far = diagonal * g_DistEpsilon;
      if (apart > far * far) continue;
      const double t = std::fmin(std::fmin(ca.Length(), cb.Length()) * g_DistEpsilon, far);
      const double t2 = t * t;
      if (apart > t2) continue;
      const bool same = (ca.StartPoint() - cb.StartPoint()).SquareLength() <= t2 &&
                        (ca.EndPoint() - cb.EndPoint()).SquareLength() <= t2;
      const bool opposite = (ca.StartPoint() - cb.EndPoint()).SquareLength() <= t2 &&
                            (ca.EndPoint() - cb.StartPoint()).SquareLength() <= t2;
      if (!same && !opposite) continue;
      CCoedgeEx* ci = a->GetCoedge(0);
      CCoedgeEx* cj = b->GetCoedge(0);
      // Both conditions before anything changes.
      if (!ci || !cj || b->IsSideEmpty(0)) continue;
      CFace* faceJ = b->GetFace(0);
      cj->SetEdgeIndex(i);
      a->SetSide(1, faceJ->GetIndex(), 0, cj->GetIndex());
      cj->SetEdgeSameDir(!ci->GetEdgeSameDir());
      b->ClearSide(0);
      b->ClearSide(1);
      DeleteEdgeFromConeInfos(infos, b);
      body->DeleteEdge(j);
      CCoedgeEx* refit = a->GetCoedge(0);
      UpdateEdgeCurve(refit);
      // Edge i is looked at again from the edge after it.
      j = i;
    }
  }
  body->CalDisEpsilon();
}

}  // namespace ormo
