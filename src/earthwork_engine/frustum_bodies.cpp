// Frusta: the slope body of a polygon whose offset keeps its loops and coedges over the whole
// height, built face by face (caps, side faces, then the edges that join them), and the chords
// that replace tiny corner arcs before a frustum is built on them.
#include <algorithm>
#include <vector>

#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Small corner arcs (mm).
constexpr double kSmallArcLength = 0.06;
constexpr double kSmallArcTopLength = 0.1;
// A coedge shorter than this at both ends has a straight lateral edge at its start (mm).
constexpr double kShortCoedgeLength = 0.5;
// An intersection branch belongs to a lateral edge when its ends lie this close to the edge's
// corners (mm).
constexpr double kLateralEndDistance = 0.5;
// Sine below which the radii to two arc ends count as one ruling direction.
constexpr double kRulingSine = 0.001;

CVec3<double> Place(const CCoord3<double>& f, const CVec2<double>& p) {
  return f.origin + f.X * p.x + f.Y * p.y;
}

// The same loops and coedge counts, and coedge by coedge a line over a line or an arc over an
// arc: the correspondence every frustum step relies on.
bool PolygonsCorrespond(const CPolygon* bottom, const CPolygon* top) {
  if (bottom->LoopCount() != top->LoopCount()) return false;
  for (int i = 0; i < bottom->LoopCount(); ++i) {
    const CLoop* b = bottom->GetLoop(i);
    const CLoop* t = top->GetLoop(i);
    if (b->CoedgeCount() != t->CoedgeCount() || b->CoedgeCount() == 0) return false;
    for (int j = 0; j < b->CoedgeCount(); ++j) {
      const CCurve2d* cb = b->GetCurve(j);
      const CCurve2d* ct = t->GetCurve(j);
      if (!cb || !ct || cb->Type() != ct->Type()) return false;
      if (cb->Type() != kCurve2dLine && cb->Type() != kCurve2dArc) return false;
    }
  }
  return true;
}

// A cap face on the frame's XY plane with the polygon's loops (clones of its curves), coedge j
// of loop i bound to edge firstEdge + off_i + j along its curve; the plane, unbounded until
// then, is trimmed to the loops' box. New objects are held while the body takes them over, so
// that nothing leaks when an exception passes.
void AddCapFace(const CCoord3<double>& frame, bool sense, CBrepBody* body, const CPolygon* polygon,
                int firstEdge) {
  CPlane::PlaneStru record;
  record.frame = frame;
  const RefPtr<CPlane> plane(new CPlane(record));
  const int f = body->AddFace(plane.Get(), sense, false);
  CFace* face = body->GetFace(f);
  CBox2<double> faceBox;
  int edge = firstEdge;
  for (int i = 0; i < polygon->LoopCount(); ++i) {
    const CLoop* source = polygon->GetLoop(i);
    CLoopEx* loop = face->GetLoopEx(face->AddLoop());
    CBox2<double> loopBox;
    for (int j = 0; j < source->CoedgeCount(); ++j) {
      const RefPtr<CCurve2d> curve(source->GetCurve(j)->Clone());
      loopBox.Add(curve->Box());
      loop->AddCurve(curve.Get(), edge++, true, false);
    }
    loop->SetBox(loopBox);
    faceBox.Add(loopBox);
  }
  face->SetBox(faceBox);
  plane->SetRangeU(faceBox.min.x, faceBox.max.x);
  plane->SetRangeV(faceBox.min.y, faceBox.max.y);
}

// The edges over a cap's curves, placed on the cap's plane: coedge j of loop i of the cap
// joined with position `position` of side face 2 + k.
void AddCapEdges(CBrepBody* body, int cap, const CPolygon* polygon, int position) {
  const CPlane* plane = static_cast<const CPlane*>(body->GetFace(cap)->Surface());
  int k = 0;
  for (int i = 0; i < polygon->LoopCount(); ++i) {
    const CLoop* loop = polygon->GetLoop(i);
    for (int j = 0; j < loop->CoedgeCount(); ++j, ++k) {
      const RefPtr<CCurve3d> curve(
          new CPlaneCurve3d(plane->Pos(), plane->DirU(), plane->DirV(), loop->GetCurve(j)));
      body->AddEdge(curve.Get(), cap, i, j, 2 + k, 0, position, false);
    }
  }
}

// Two arcs of one centre (within g_DistEpsilon) whose ends, taken at the start (or the end) of
// both, lie on one radius direction: the side surface between them is ruled there by a line.
bool ArcEndsOnOneRuling(const CCurve2d* bottom, const CCurve2d* top, bool atStart) {
  if (bottom->Type() != kCurve2dArc || top->Type() != kCurve2dArc) return false;
  const CArc2d* a = static_cast<const CArc2d*>(bottom);
  const CArc2d* b = static_cast<const CArc2d*>(top);
  const CVec2<double> centre = a->CenterPt();
  if ((b->CenterPt() - centre).SquareLength() > g_DistEpsilon * g_DistEpsilon) return false;
  const CVec2<double> w = (atStart ? a->StartPoint() : a->EndPoint()) - centre;
  const CVec2<double> u = (atStart ? b->StartPoint() : b->EndPoint()) - centre;
  const double cross = w.x * u.y - w.y * u.x;
  return cross * cross <= w.SquareLength() * u.SquareLength() * kRulingSine * kRulingSine;
}

int SurfaceType(const CBrepBody* body, int face) {
  const CSurface* surface = body->GetFace(face)->Surface();
  return surface ? surface->Type() : -1;
}

// Where the lateral edge between the faces before and after a corner is a straight line
// without intersecting their surfaces: a one-coedge loop (its seam), a short coedge after the
// corner, or a cone meeting a plane along one of its rulings.
bool IsStraightLateralEdge(const CBrepBody* body, int before, int after, const CCurve2d* bottomPrev,
                           const CCurve2d* topPrev, const CCurve2d* bottomNext,
                           const CCurve2d* topNext, int loopCoedges) {
  if (loopCoedges == 1) return true;
  if (bottomNext->Length() < kShortCoedgeLength && topNext->Length() < kShortCoedgeLength)
    return true;
  const int typeBefore = SurfaceType(body, before);
  const int typeAfter = SurfaceType(body, after);
  if (typeBefore == kSurfaceCone && typeAfter == kSurfacePlane)
    return ArcEndsOnOneRuling(bottomPrev, topPrev, false);
  if (typeBefore == kSurfacePlane && typeAfter == kSurfaceCone)
    return ArcEndsOnOneRuling(bottomNext, topNext, true);
  return false;
}

// The pcurve set on a lateral coedge, turned to run with the coedge.
void SetLateralPcurve(CFace* face, int position, const CCurve2d* pcurve) {
  CCoedgeEx* coedge = face ? face->GetCoedgeEx(0, position) : nullptr;
  if (!coedge || !pcurve) return;
  const RefPtr<CCurve2d> copy(pcurve->Clone());
  if (!coedge->GetEdgeSameDir()) copy->Reverse();
  coedge->SetCurve(copy.Get());
}

// The distance by which the top curve lies offset from the bottom curve, signed as the
// kernel's offset (positive to the left): for lines along the bottom line's left normal, for
// arcs the change of radius towards the arc's left.
bool OffsetDistance(const CCurve2d* bottom, const CCurve2d* top, double& distance) {
  if (bottom->Type() == kCurve2dLine) {
    const CVec2<double> p = bottom->StartPoint();
    const CVec2<double> q = top->StartPoint();
    const CVec2<double> d = static_cast<const CLine2d*>(bottom)->Dir();
    distance = (q.y - p.y) * d.x - (q.x - p.x) * d.y;
    return true;
  }
  if (bottom->Type() == kCurve2dArc && top->Type() == kCurve2dArc) {
    const CArc2d* a = static_cast<const CArc2d*>(bottom);
    distance = (a->Radius() - static_cast<const CArc2d*>(top)->Radius()) * a->ClockSign();
    return true;
  }
  return false;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Pieces and frusta

CBrepBody* SlopeEngine::BuildFrustumBodies(const CCoord3<double>& requestFrame, CPolygon* bottom,
                                           CPolygon* top, double h, bool simplifySmallArcs,
                                           bool* complete) {
  if (complete) *complete = true;
  if (!bottom || !top) return nullptr;
  std::vector<CPolygon*> bottomPieces;
  std::vector<CPolygon*> topPieces;
  ScopeGuard releasePieces([&] {
    ReleaseAll(bottomPieces);
    ReleaseAll(topPieces);
  });

  bool split = false;
  if (simplifySmallArcs) {
    CPolygon* chorded = bottom->Clone();
    ScopeGuard releaseChorded([&] { ReleaseObject(chorded); });
    CPolygon* chordedTop = SimplifySmallCornerArcs(chorded, top);
    ScopeGuard releaseChordedTop([&] { ReleaseObject(chordedTop); });
    if (chordedTop) {
      chorded->CreateConnectedPolygons(bottomPieces, true);
      chordedTop->CreateConnectedPolygons(topPieces, true);
      split = true;
    }
  }
  if (!split) {
    bottom->CreateConnectedPolygons(bottomPieces, true);
    top->CreateConnectedPolygons(topPieces, true);
  }
  if (bottomPieces.size() != topPieces.size()) return nullptr;

  std::vector<CBrepBody*> bodies;
  ScopeGuard releaseBodies([&] {
    for (CBrepBody*& body : bodies) ReleaseBody(body);
  });
  for (size_t i = 0; i < bottomPieces.size(); ++i) {
    CBrepBody* body = BuildFrustumBody(requestFrame, bottomPieces[i], topPieces[i], h);
    ScopeGuard releaseBody([&] { ReleaseBody(body); });
    if (!body) {
      if (complete) *complete = false;
      continue;
    }
    bodies.push_back(body);
    body = nullptr;
  }
  // The union is a new body: the pieces' tags would outlive them.
  if (faceTags)
    for (CBrepBody* body : bodies) faceTags->erase(body);
  releaseBodies.Dismiss();
  return UniteBodies(bodies);
}

CBrepBody* SlopeEngine::BuildFrustumBody(const CCoord3<double>& requestFrame, CPolygon* bottom,
                                         CPolygon* top, const double& h) {
  if (!bottom || !top || !PolygonsCorrespond(bottom, top)) return nullptr;
  const CCoord3<double> topFrame = RaiseFrame(requestFrame, h);
  CBrepBody* body = new CBrepBody();
  ScopeGuard releaseBody([&] { ReleaseBody(body); });

  // The map keeps the tags of this frustum only.
  if (faceTags) faceTags->clear();
  AddPolygonBaseFace(requestFrame, body, bottom);
  if (faceTags) AddFaceTag(*faceTags, body, kFaceTagBottom);
  AddFrustumTopFace(topFrame, body, top);
  if (faceTags) AddFaceTag(*faceTags, body, kFaceTagTop);
  if (!AddFrustumSideFaces(requestFrame, body, bottom, top, h)) return nullptr;
  AddFrustumBottomEdges(body, bottom);
  AddFrustumTopEdges(body, top);
  AddFrustumLateralEdges(requestFrame, topFrame, body, bottom, top);

  // Surfaces are shrunk to their faces only on a sound structure; the tolerance then measures
  // the gaps of the lateral edges.
  if (body->IsValid(0x1001)) {
    body->ShrinkSurfaces();
    body->CalDisEpsilon();
  }
  if (!body->IsValid(0x101F)) return nullptr;
  releaseBody.Dismiss();
  return body;
}

// -----------------------------------------------------------------------------------------------
// Small corner arcs

bool FindSmallCornerArcs(const CPolygon* bottom, const CPolygon* top, std::vector<CoedgeKey>& out) {
  if (!bottom || !top) return false;
  bool found = false;
  const int loops = std::min(bottom->LoopCount(), top->LoopCount());
  for (int i = 0; i < loops; ++i) {
    const CLoop* b = bottom->GetLoop(i);
    const CLoop* t = top->GetLoop(i);
    const int n = b->CoedgeCount();
    for (int j = 0; j < n; ++j) {
      const CCurve2d* arc = b->GetCurve(j);
      if (!arc || arc->Type() != kCurve2dArc) continue;
      const double length = arc->Length();
      if (length > kSmallArcLength) continue;
      const CCurve2d* above = t->GetCurve(j);
      if (!above || above->Length() > kSmallArcTopLength) continue;
      const CCurve2d* prev = b->GetCurve((j + n - 1) % n);
      const CCurve2d* next = b->GetCurve((j + 1) % n);
      if (!prev || !next || prev->Type() != kCurve2dLine || next->Type() != kCurve2dLine) continue;
      // A neighbour without length gives no ratio: such a corner is not a fillet.
      const double prevLength = prev->Length();
      const double nextLength = next->Length();
      if (!(prevLength > 0) || !(nextLength > 0)) continue;
      if (length / prevLength > g_DistEpsilon || length / nextLength > g_DistEpsilon) continue;
      out.push_back({i, j});
      found = true;
    }
  }
  return found;
}

CPolygon* SlopeEngine::SimplifySmallCornerArcs(CPolygon* bottom, CPolygon* top) {
  std::vector<CoedgeKey> keys;
  if (!FindSmallCornerArcs(bottom, top, keys)) return nullptr;

  // The distances of the pair as it stands, one per coedge, before any arc becomes a chord.
  std::vector<double> distances;
  for (int i = 0; i < bottom->LoopCount() && i < top->LoopCount(); ++i) {
    const CLoop* b = bottom->GetLoop(i);
    const CLoop* t = top->GetLoop(i);
    for (int j = 0; j < b->CoedgeCount(); ++j) {
      const CCurve2d* above = t->GetCurve(j);
      double d = 0;
      if (above && OffsetDistance(b->GetCurve(j), above, d)) distances.push_back(d);
    }
  }

  for (const CoedgeKey& key : keys) {
    const CCurve2d* arc = bottom->GetCurve(key.second, key.first);
    const RefPtr<CCurve2d> chord(new CLine2d(arc->StartPoint(), arc->EndPoint()));
    bottom->DeleteCurve(key.second, key.first);
    bottom->InsertCurve(key.second, chord.Get(), key.first, false);
  }

  CPolygon* newTop = nullptr;
  delete PolygonOffset(bottom, newTop, distances, kOffsetConnectSharp, 0.0001);
  return newTop;
}

// -----------------------------------------------------------------------------------------------
// Caps and edges

void SlopeEngine::AddPolygonBaseFace(const CCoord3<double>& baseFrame, CBrepBody* body,
                                     CPolygon* polygon) {
  AddCapFace(baseFrame, false, body, polygon, 0);
}

void SlopeEngine::AddFrustumTopFace(const CCoord3<double>& topFrame, CBrepBody* body,
                                    CPolygon* top) {
  AddCapFace(topFrame, true, body, top, top->CoedgeCount());
}

void SlopeEngine::AddFrustumBottomEdges(CBrepBody* body, CPolygon* bottom) {
  AddCapEdges(body, 0, bottom, 0);
}

void SlopeEngine::AddFrustumTopEdges(CBrepBody* body, CPolygon* top) {
  AddCapEdges(body, 1, top, 2);
}

void SlopeEngine::AddFrustumLateralEdges(const CCoord3<double>& baseFrame,
                                         const CCoord3<double>& topFrame, CBrepBody* body,
                                         CPolygon* bottom, CPolygon* top) {
  if (bottom->LoopCount() != top->LoopCount()) return;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(bottom->DistEpsilon());
  int off = 0;
  for (int i = 0; i < bottom->LoopCount(); ++i) {
    const CLoop* b = bottom->GetLoop(i);
    const CLoop* t = top->GetLoop(i);
    const int n = b->CoedgeCount();
    if (t->CoedgeCount() != n) return;
    for (int j = 0; j < n; ++j) {
      const int k = off + j;
      const int p = j == 0 ? n - 1 : j - 1;
      const int before = 2 + off + p;
      const int after = 2 + k;
      const CVec3<double> Pb = Place(baseFrame, b->GetCurve(j)->StartPoint());
      const CVec3<double> Pt = Place(topFrame, t->GetCurve(j)->StartPoint());
      RefPtr<CCurve3d> curve;
      if (!IsStraightLateralEdge(body, before, after, b->GetCurve(p), t->GetCurve(p),
                                 b->GetCurve(j), t->GetCurve(j), n))
        curve.Assign(IntersectLateralEdge(intersector, body, before, after, Pb, Pt));
      if (!curve) curve.Assign(new CLine3d(Pb, Pt));
      body->AddEdge(curve.Get(), before, 0, 1, after, 0, 3, false);
    }
    off += n;
  }
}

CCurve3d* SlopeEngine::IntersectLateralEdge(CSurfSurfIntersector& intersector, CBrepBody* body,
                                            int before, int after, const CVec3<double>& Pb,
                                            const CVec3<double>& Pt) {
  CFace* faceBefore = body->GetFace(before);
  CFace* faceAfter = body->GetFace(after);
  const CSurface* s1 = faceBefore ? faceBefore->Surface() : nullptr;
  const CSurface* s2 = faceAfter ? faceAfter->Surface() : nullptr;
  if (!s1 || !s2) return nullptr;
  // Two planes meet in the line through both corners.
  if (s1->Type() == kSurfacePlane && s2->Type() == kSurfacePlane) return nullptr;

  CSurfSurfInt* list = nullptr;
  ScopeGuard clearList([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  intersector.Intersect(s1, s2, &list);
  if (!list || list->kind != 0 || !intersector.TrimBounds(s1, s2, &list)) return nullptr;

  const double near2 = kLateralEndDistance * kLateralEndDistance;
  for (CSurfSurfInt* record = list; record; record = record->next) {
    if (record->kind != 0 || !record->curve) continue;
    const CVec3<double> start = record->curve->StartPoint();
    const CVec3<double> end = record->curve->EndPoint();
    const bool along = (start - Pb).SquareLength() <= near2 && (end - Pt).SquareLength() <= near2;
    const bool against = (start - Pt).SquareLength() <= near2 && (end - Pb).SquareLength() <= near2;
    if (!along && !against) continue;
    if (against) record->Reverse();
    SetLateralPcurve(faceBefore, 1, record->pcurve1);
    SetLateralPcurve(faceAfter, 3, record->pcurve2);
    return record->curve->Clone();
  }
  return nullptr;
}

}  // namespace ormo
