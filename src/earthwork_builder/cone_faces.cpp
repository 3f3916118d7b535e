// GEarthworkSlopeBuilder: arc edges restored as cone faces. The skeleton sees every arc as a
// polyline of chords, so the polyhedron carries a strip of planar facets per arc; each strip is
// replaced by one face on the arc's exact surface, a cone about the arc's centre (a cylinder
// where the slope is vertical).
//
// The cone's frame puts its parameter seam (u = 0) diametrically opposite the arc's mid point,
// so the arc's own u range lies inside (0, 2 pi r) and no face of it crosses the seam. The cone
// face starts with only the bottom and top boundaries of its parameter rectangle; the stitching
// stage completes its loop from the records of the strip's boundary (cone_infos.cpp).

#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

bool HasEmptyLoop(const CBrepBody& body) {
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CFace* face = body.GetFace(i);
    if (!face) continue;
    for (int j = 0; j < face->LoopCount(); ++j)
      if (!face->GetLoop(j) || face->GetLoop(j)->CoedgeCount() == 0) return true;
  }
  return false;
}

// Erases every facet of an arc from the body. The facets are collected first (by their skeleton
// faces' source curves) and erased by their current indices, which shift with every erase.
void EraseArcFacets(CBrepBody& body, const GEarthworkSlopeBuilder::FaceToSsFaceMap& faceMap) {
  std::vector<CFace*> facets;
  for (int i = 0; i < body.FaceCount(); ++i) {
    CFace* face = body.GetFace(i);
    if (!face) continue;
    const CCurve2d* source = SourceCurveOf(faceMap.Find(face));
    if (source && source->Type() == kCurve2dArc) facets.push_back(face);
  }
  for (CFace* face : facets) body.EraseFace(face->GetIndex());
  body.CalDisEpsilon();
}

// The facets' own edges that no face kept: the caps must see only the body's open boundary.
void DeleteOrphanEdges(CBrepBody& body) {
  for (int i = body.EdgeCount() - 1; i >= 0; --i) {
    const CEdge* edge = body.GetEdge(i);
    if (edge && edge->IsSideEmpty(0) && edge->IsSideEmpty(1) && edge->IsOrphan())
      body.DeleteEdge(i);
  }
}

}  // namespace

bool GEarthworkSlopeBuilder::HandleArc(CBrepBody*& body, FaceToSsFaceMap& faceMap) {
  if (!body || HasEmptyLoop(*body)) return false;
  // Cone faces that no body took over (the stitching failed or never ran) go on every exit.
  ScopeGuard releaseCones([this] { ReleaseDetachedConeFaces(); });
  GenConeFaces(m_coneFaceToSsFace);
  if (m_coneFaceToSsFace.Empty()) return true;

  m_planeInfos.clear();
  GetPlanarFaceInfos(body, faceMap, m_planeInfos);
  std::vector<coneInfo> infos;
  ScopeGuard releaseInfos([&infos] {
    ReleaseConeInfoCurves(infos);
    infos.clear();
  });
  GetConeInfos(body, faceMap, infos);
  EraseArcFacets(*body, faceMap);
  HandlePlanarFaces(infos, body);
  if (!StitchCones(body, infos)) return false;
  DeleteOrphanEdges(*body);
  return true;
}

void GEarthworkSlopeBuilder::GenConeFaces(FaceToSsFaceMap& coneFaces) {
  if (!m_skeleton) return;
  std::set<const CCurve2d*> handled;
  for (ssFace* skeletonFace : m_skeleton->m_faces) {
    if (!skeletonFace || !skeletonFace->source) continue;
    tLine* record = skeletonFace->source;
    const CCurve2d* arc = record->outlineCurve;
    if (!arc || arc->Type() != kCurve2dArc || handled.count(arc)) continue;
    CSurface* surface = GenConeSurface(record);
    if (!surface) continue;
    CFace* face = new CFace(surface, false);
    ScopeGuard releaseFace([&face] { ReleaseObject(face); });
    CPolygon* rectangle = surface->GetParamBox();
    ScopeGuard releaseRectangle([&rectangle] { ReleaseObject(rectangle); });
    const CLoop* box = rectangle ? rectangle->GetLoop(0) : nullptr;
    if (!box || box->CoedgeCount() < 4) continue;
    // The v-min boundary (running +u) and the v-max boundary; no edge is bound yet.
    CLoopEx* loop = new CLoopEx();
    loop->AddCurve(box->GetCurve(0), -1, true, true);
    loop->AddCurve(box->GetCurve(2), -1, true, true);
    face->AddLoop(loop, true);
    coneFaces.Set(face, skeletonFace);
    releaseFace.Dismiss();
    handled.insert(arc);
  }
}

CSurface* GEarthworkSlopeBuilder::GenConeSurface(tLine* line) {
  if (!line || !line->outlineCurve || line->outlineCurve->Type() != kCurve2dArc) return nullptr;
  const CArc2d& arc = static_cast<const CArc2d&>(*line->outlineCurve);
  const CVec2<double> c = arc.CenterPt();
  const double r = arc.Radius();
  const CVec2<double> s = arc.StartPoint();
  const CVec2<double> e = arc.EndPoint();
  const CVec2<double> m = arc.GetPoint((arc.StartT() + arc.EndT()) / 2);

  // Convex exactly when the mid point does not lie strictly left of the chord.
  line->arcConvex = std::atan2((e - s).Cross(m - s), (e - s) * (m - s)) <= 0;

  CVec3<double> x{c.x - m.x, c.y - m.y, 0};
  CVec3Normalize(x, DBL_EPSILON);
  CVec3<double> y{-x.y, x.x, 0};
  CVec3Normalize(y, DBL_EPSILON);
  const CCoord3<double> frame({c.x, c.y, 0}, x, y, x ^ y);
  const CArc2d circle({0, 0}, r, 0.0, kTwoPi, 1);
  const double h = m_height;

  CSurface* surface = nullptr;
  if (line->vertical) {
    surface =
        new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, CInterval<double>(0, h), &circle);
  } else {
    // The height at which the slope surface reaches the axis.
    const double apex = std::tan(line->angle) * r;
    if (arc.ClockSign() == 1)
      surface = new CBevel(frame, apex, CInterval<double>(0, apex > h ? h : apex), &circle);
    else
      surface = new CBevel(frame, -apex, CInterval<double>(0, h), &circle);
  }
  const bool loopClockwise = m_loop2d && m_loop2d->ClockSign() == -1;
  if ((loopClockwise && arc.ClockSign() == 1) || (!loopClockwise && arc.ClockSign() == -1))
    surface->Flip();
  return surface;
}

void GEarthworkSlopeBuilder::ReleaseDetachedConeFaces() {
  std::vector<CFace*> detached;
  for (const FaceToSsFaceMap::Entry& entry : m_coneFaceToSsFace)
    if (entry.first && !entry.first->Body()) detached.push_back(entry.first);
  for (CFace* face : detached) {
    m_coneFaceToSsFace.Erase(face);
    ReleaseObject(face);
  }
}

bool GEarthworkSlopeBuilder::DeleteEdgeFromConeInfos(std::vector<coneInfo>& infos,
                                                     CEdge* const& edge) {
  // A record of a non-planar neighbour keeps no edge; a null edge names none of them.
  if (!edge) return false;
  for (coneInfo& info : infos) {
    for (std::vector<edgeInfo>* side : {&info.farSide, &info.nearSide}) {
      for (auto it = side->begin(); it != side->end(); ++it) {
        if (it->edge != edge) continue;
        ReleaseEdgeInfoCurves(*it);
        side->erase(it);
        return true;
      }
    }
  }
  return false;
}

bool GEarthworkSlopeBuilder::setEdgeFromConeInfos(std::vector<edgeInfo>& infos,
                                                  CEdge* const& edge) {
  if (!edge) return false;
  for (edgeInfo& info : infos) {
    if (info.edge != edge) continue;
    info.taken = true;
    info.edge = nullptr;
    return true;
  }
  return false;
}

}  // namespace ormo
