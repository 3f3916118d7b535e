// GEarthworkSlopeBuilder: the records of the arc strips. For each arc, the planar facets of its
// chords are found and ordered from the arc's end towards its start, the edges that bound the
// strip are collected and chained from the anchor end (the arc's end point in a
// counter-clockwise loop, its start point in a clockwise one) and split into the near side,
// which rises from the anchor end, and the far side, which comes down to the arc's other end.
// The top edges between the two sides are dropped when the strip reaches the height.
//
// Faces are told apart by the source curves of their skeleton faces: every chord of one arc
// carries that arc as its outline curve. A face without a skeleton face, or whose skeleton face
// lacks its record or outline curve, belongs to no arc. Heights are compared within
// g_DistEpsilon; points by squared distances against the squared tolerance.

#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"

namespace ormo {

using Builder = GEarthworkSlopeBuilder;
using FaceMap = Builder::FaceToSsFaceMap;

const CCurve2d* SourceCurveOf(const ssFace* face) {
  return face && face->source ? face->source->outlineCurve : nullptr;
}

CFace* ConeFaceOfArc(const FaceMap& coneFaces, const CCurve2d* arc) {
  if (!arc) return nullptr;
  for (const FaceMap::Entry& entry : coneFaces)
    if (entry.first && SourceCurveOf(entry.second) == arc) return entry.first;
  return nullptr;
}

CEdge* EdgeOf(const CBrepBody& body, const CCoedge* coedge) {
  return coedge ? body.GetEdge(static_cast<const CCoedgeEx*>(coedge)->GetEdgeIndex()) : nullptr;
}

double ConeInfoOrderKey(double topHeight) { return std::floor(topHeight * 1e6 + 0.5); }

void SortConeInfos(std::vector<Builder::coneInfo>& infos) {
  std::stable_sort(infos.begin(), infos.end(),
                   [](const Builder::coneInfo& a, const Builder::coneInfo& b) {
                     return ConeInfoOrderKey(a.topHeight) < ConeInfoOrderKey(b.topHeight);
                   });
}

void ReleaseEdgeInfoCurves(Builder::edgeInfo& info) {
  ReleaseAndForget(info.planarCurve);
  ReleaseAndForget(info.coedgeCurve);
  ReleaseAndForget(info.curve);
}

void ReleaseConeInfoCurves(std::vector<Builder::coneInfo>& infos) {
  for (Builder::coneInfo& info : infos) {
    for (Builder::edgeInfo& record : info.farSide) ReleaseEdgeInfoCurves(record);
    for (Builder::edgeInfo& record : info.nearSide) ReleaseEdgeInfoCurves(record);
  }
}

StripSide SideByCoedgeIndex(int i, int j, int n, bool clockwise, double dS, double dE) {
  if (n >= 3) {
    const bool previous = j == (i + n - 1) % n;
    const bool next = j == (i + 1) % n;
    if (previous) return clockwise ? StripSide::kNear : StripSide::kFar;
    if (next) return clockwise ? StripSide::kFar : StripSide::kNear;
  }
  if (clockwise) return dS < dE ? StripSide::kNear : StripSide::kFar;
  return dE <= dS ? StripSide::kNear : StripSide::kFar;
}

namespace {

// What the steps of one arc read.
struct Strip {
  CBrepBody& body;
  const FaceMap& faceMap;
  const FaceMap& coneFaces;
  const CCurve2d* arc;
  double height;    // the builder's height (mm)
  bool clockwise;   // the current loop runs clockwise
  int coedgeCount;  // of the current loop
};

bool AtHeight(double z, double h, double tol) { return std::fabs(z - h) <= tol; }

bool BothAt(const CCurve3d& c, double h, double tol) {
  return AtHeight(c.StartPoint().z, h, tol) && AtHeight(c.EndPoint().z, h, tol);
}

bool IsFacetOf(const Strip& s, const CFace* face) {
  return face && SourceCurveOf(s.faceMap.Find(face)) == s.arc;
}

const CLoop* FirstLoop(const CFace* face) {
  return face && face->LoopCount() > 0 ? face->GetLoop(0) : nullptr;
}

bool Touch(const CCurve3d& a, const CCurve3d& b, double tol) {
  const CVec3<double> pa[2] = {a.StartPoint(), a.EndPoint()};
  const CVec3<double> pb[2] = {b.StartPoint(), b.EndPoint()};
  for (const CVec3<double>& p : pa)
    for (const CVec3<double>& q : pb)
      if ((p - q).SquareLength() <= tol * tol) return true;
  return false;
}

// The key of a facet: how far along the arc, from its end, the middle of its bottom chord lies
// (0 without a bottom chord, as if the facet lay at the arc's end).
double FacetKey(const Strip& s, const CFace* face) {
  const double eps = g_DistEpsilon;
  const CLoop* loop = FirstLoop(face);
  for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
    const CEdge* edge = EdgeOf(s.body, loop->GetCoedge(k));
    const CCurve3d* c = edge ? edge->Curve() : nullptr;
    if (!c || !BothAt(*c, 0, eps)) continue;
    const CVec3<double> mid = c->GetPoint((c->StartT() + c->EndT()) / 2);
    return std::fabs(s.arc->GetNearestT({mid.x, mid.y}, eps) - s.arc->EndT());
  }
  return 0;
}

// The arc's facets from its end towards its start. Equal keys keep the face order.
std::vector<CFace*> StripFacets(const Strip& s) {
  std::vector<std::pair<CFace*, double>> keyed;
  for (int i = 0; i < s.body.FaceCount(); ++i) {
    CFace* face = s.body.GetFace(i);
    if (IsFacetOf(s, face)) keyed.emplace_back(face, FacetKey(s, face));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<CFace*> facets;
  for (const auto& entry : keyed) facets.push_back(entry.first);
  return facets;
}

double StripTopHeight(const Strip& s, const std::vector<CFace*>& facets) {
  double top = 0;
  for (const CFace* face : facets) {
    const CLoop* loop = FirstLoop(face);
    for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
      const CEdge* edge = EdgeOf(s.body, loop->GetCoedge(k));
      if (!edge || !edge->Curve()) continue;
      top = std::max({top, edge->Curve()->StartPoint().z, edge->Curve()->EndPoint().z});
    }
  }
  return top;
}

// The edges of the facets whose other side is not a facet of the same arc (or is open), in
// facet order, then loop order, each once.
std::vector<CEdge*> StripBoundary(const Strip& s, const std::vector<CFace*>& facets) {
  std::vector<CEdge*> boundary;
  for (const CFace* face : facets) {
    const CLoop* loop = FirstLoop(face);
    for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
      const auto* coedge = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
      CEdge* edge = EdgeOf(s.body, coedge);
      if (!edge || !edge->Curve()) continue;
      const CCoedgeEx* twin = coedge->GetTwinCoedge();
      if (twin && IsFacetOf(s, twin->Face())) continue;
      if (std::find(boundary.begin(), boundary.end(), edge) == boundary.end())
        boundary.push_back(edge);
    }
  }
  return boundary;
}

// Moves the first edge of `list` that touches the chain's last edge within tol to the chain.
bool ExtendChain(std::vector<CEdge*>& chain, std::vector<CEdge*>& list, double tol) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!Touch(*chain.back()->Curve(), *(*it)->Curve(), tol)) continue;
    chain.push_back(*it);
    list.erase(it);
    return true;
  }
  return false;
}

// The boundary chained end to end from the edge rising at the anchor point. Bottom chords are
// dropped. False when no edge rises at the anchor (the list keeps the drop) or the edges cannot
// be joined, first within g_DistEpsilon and then within 0.001 of the arc's length, each for
// m + 5 passes (the list is restored).
bool ChainBoundary(std::vector<CEdge*>& boundary, const CVec2<double>& anchor, double arcLength) {
  const double eps = g_DistEpsilon;
  const std::vector<CEdge*> copy = boundary;
  boundary.erase(std::remove_if(boundary.begin(), boundary.end(),
                                [eps](CEdge* e) { return BothAt(*e->Curve(), 0, eps); }),
                 boundary.end());
  const auto atAnchor = [&](const CVec3<double>& p) {
    return (CVec2<double>{p.x, p.y} - anchor).SquareLength() <= eps * eps;
  };
  auto first = std::find_if(boundary.begin(), boundary.end(), [&](CEdge* e) {
    const CVec3<double> a = e->Curve()->StartPoint();
    const CVec3<double> b = e->Curve()->EndPoint();
    return (atAnchor(a) && b.z > eps) || (atAnchor(b) && a.z > eps);
  });
  if (first == boundary.end()) return false;
  std::vector<CEdge*> chain{*first};
  boundary.erase(first);
  const std::size_t m = boundary.size();
  const double tolerances[2] = {eps, arcLength * 0.001};
  for (const double tol : tolerances) {
    for (std::size_t passes = 0; !boundary.empty() && passes <= m + 5; ++passes)
      ExtendChain(chain, boundary, tol);
    if (boundary.empty()) break;
  }
  if (!boundary.empty()) {
    boundary = copy;
    return false;
  }
  boundary = std::move(chain);
  return true;
}

// The face across an edge, seen from the strip.
CFace* FaceAcross(const Strip& s, const CEdge* edge) {
  CFace* face0 = edge->GetFace(0);
  return IsFacetOf(s, face0) ? edge->GetFace(1) : face0;
}

// Near = the chain up to its highest edge, far = the rest, when the faces across the highest
// edge and the next one differ. An edge becomes the highest when one of its ends rises more
// than g_DistEpsilon above the highest point so far (from 0): a strip with no edge above 0 has
// none and the split fails.
bool SplitAtPeak(const Strip& s, const std::vector<CEdge*>& chain, std::vector<CEdge*>& near,
                 std::vector<CEdge*>& far) {
  const double eps = g_DistEpsilon;
  int k = -1;
  double best = 0;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const CCurve3d& c = *chain[i]->Curve();
    for (const double z : {c.StartPoint().z, c.EndPoint().z}) {
      if (z <= best + eps) continue;
      best = z;
      k = static_cast<int>(i);
    }
  }
  if (k < 0 || k + 1 >= static_cast<int>(chain.size())) return false;
  const auto peak = chain.begin() + k;
  if (FaceAcross(s, *peak) == FaceAcross(s, *(peak + 1))) return false;
  near.assign(chain.begin(), peak + 1);
  far.assign(peak + 1, chain.end());
  return true;
}

bool HasSource(const Strip& s, const CEdge* edge) {
  return SourceCurveOf(s.faceMap.Find(edge->GetFace(0))) != nullptr;
}

// Near = the run of chain edges across the same face as the first one; far = the edges after
// the last of that run. Edges whose face 0 belongs to nothing are passed over.
void SplitByFirstNeighbour(const Strip& s, const std::vector<CEdge*>& chain,
                           std::vector<CEdge*>& near, std::vector<CEdge*>& far) {
  near.assign(chain.begin(), chain.begin() + 1);
  far.clear();
  if (!HasSource(s, chain[0])) return;
  const CFace* first = FaceAcross(s, chain[0]);
  std::size_t last = 0;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    if (!HasSource(s, chain[i])) continue;
    if (FaceAcross(s, chain[i]) != first) break;
    near.push_back(chain[i]);
    last = i;
  }
  far.assign(chain.begin() + static_cast<std::ptrdiff_t>(last) + 1, chain.end());
}

// Near = the chain before its first top edge, far = the chain after it, reversed so that it also
// runs up from the bottom; then edges lying wholly at the bottom or the top are dropped from
// both. True (the strip reaches the top) when both sides keep edges.
bool SplitAtTop(const Strip& s, const std::vector<CEdge*>& chain, std::vector<CEdge*>& near,
                std::vector<CEdge*>& far) {
  const CBox3<double> box = s.body.Box();
  const double tol = std::min(0.01, (box.max.z - box.min.z) * g_DistEpsilon);
  const auto top = std::find_if(chain.begin(), chain.end(),
                                [&](CEdge* e) { return BothAt(*e->Curve(), box.max.z, tol); });
  if (top == chain.end()) return false;
  near.assign(chain.begin(), top);
  far.assign(chain.rbegin(), std::make_reverse_iterator(top + 1));
  if (near.empty() || far.empty()) return false;
  const auto flat = [&](CEdge* e) {
    return BothAt(*e->Curve(), 0, tol) || BothAt(*e->Curve(), box.max.z, tol);
  };
  for (std::vector<CEdge*>* side : {&near, &far})
    side->erase(std::remove_if(side->begin(), side->end(), flat), side->end());
  return !near.empty() && !far.empty();
}

// The boundary edges placed by the coedge indices of the faces they separate (the chain could
// not be made).
void ClassifyByCoedgeIndex(const Strip& s, const std::vector<CFace*>& facets,
                           std::vector<CEdge*>& near, std::vector<CEdge*>& far) {
  const CVec2<double> start = s.arc->StartPoint();
  const CVec2<double> end = s.arc->EndPoint();
  for (const CFace* face : facets) {
    const ssFace* own = s.faceMap.Find(face);
    const CLoop* loop = FirstLoop(face);
    if (!own || !loop) continue;
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const auto* coedge = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
      const CCoedgeEx* twin = coedge->GetTwinCoedge();
      const ssFace* other = twin ? s.faceMap.Find(twin->Face()) : nullptr;
      const CCurve2d* source = SourceCurveOf(other);
      CEdge* edge = EdgeOf(s.body, coedge);
      if (!source || source == s.arc || !edge || !edge->Curve()) continue;
      CCurve3dMindist nearest(edge->Curve(), false);
      nearest.SetQueryPoint({start.x, start.y, 0});
      const double dS = nearest.GetDistance();
      nearest.SetQueryPoint({end.x, end.y, 0});
      const double dE = nearest.GetDistance();
      const StripSide side = SideByCoedgeIndex(own->source->edgeIndex, other->source->edgeIndex,
                                               s.coedgeCount, s.clockwise, dS, dE);
      (side == StripSide::kNear ? near : far).push_back(edge);
    }
  }
}

// True when the edge, lying at the height, meets other edges of the side at both its ends.
bool TopEdgeHeld(const std::vector<CEdge*>& side, std::size_t i) {
  const double eps = g_DistEpsilon;
  const CCurve3d& c = *side[i]->Curve();
  const auto met = [&](const CVec3<double>& p) {
    for (std::size_t j = 0; j < side.size(); ++j) {
      if (j == i) continue;
      const CCurve3d& o = *side[j]->Curve();
      if ((o.StartPoint() - p).SquareLength() <= eps * eps ||
          (o.EndPoint() - p).SquareLength() <= eps * eps)
        return true;
    }
    return false;
  };
  return met(c.StartPoint()) && met(c.EndPoint());
}

// Orders a side into a chain from its last edge at the bottom: dangling top edges go first;
// joints are taken within g_DistEpsilon times the mean length of the two curves. At most the
// side's size + 1 passes; when the chain stops early the side keeps the edges not moved.
void OrderSide(const Strip& s, std::vector<CEdge*>& side) {
  if (side.size() <= 1) return;
  const double eps = g_DistEpsilon;
  for (std::size_t i = 0; i < side.size();) {
    if (BothAt(*side[i]->Curve(), s.height, eps) && !TopEdgeHeld(side, i)) {
      side.erase(side.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
      continue;
    }
    ++i;
  }
  const auto bottom = std::find_if(side.rbegin(), side.rend(), [eps](CEdge* e) {
    return AtHeight(e->Curve()->StartPoint().z, 0, eps) ||
           AtHeight(e->Curve()->EndPoint().z, 0, eps);
  });
  if (bottom == side.rend()) return;
  std::vector<CEdge*> chain{*bottom};
  side.erase(std::next(bottom).base());
  const std::size_t limit = side.size() + 2;
  for (std::size_t passes = 1; !side.empty() && passes <= limit; ++passes) {
    const CCurve3d& last = *chain.back()->Curve();
    auto next = std::find_if(side.begin(), side.end(), [&](CEdge* e) {
      return Touch(last, *e->Curve(), eps * (last.Length() + e->Curve()->Length()) / 2);
    });
    if (next == side.end()) break;
    chain.push_back(*next);
    side.erase(next);
  }
  if (side.empty()) side = std::move(chain);
}

// The record of one boundary edge. A neighbour facet of another arc is replaced by that arc's
// cone face; where that arc has none the facet stays.
Builder::edgeInfo EdgeRecord(const Strip& s, CEdge* edge) {
  Builder::edgeInfo info;
  if (edge->IsSideEmpty(0) || edge->IsSideEmpty(1)) {
    info.curve = edge->Curve()->Clone();
    return info;
  }
  const CCoedgeEx* coedge = edge->GetCoedge(0);
  if (!coedge || IsFacetOf(s, coedge->Face())) coedge = edge->GetCoedge(1);
  CFace* face = coedge ? coedge->Face() : nullptr;
  info.neighbourSkeletonFace = face ? s.faceMap.Find(face) : nullptr;
  const CCurve2d* source = SourceCurveOf(info.neighbourSkeletonFace);
  if (source && source->Type() == kCurve2dArc) {
    if (CFace* cone = ConeFaceOfArc(s.coneFaces, source)) face = cone;
  }
  info.neighbourFace = face;
  if (face && face->Surface() && face->Surface()->Type() == kSurfacePlane) {
    info.edge = edge;
    info.planarCurve = edge->Curve()->Clone();
  } else {
    info.curve = edge->Curve()->Clone();
  }
  if (coedge && coedge->Curve()) {
    info.coedgeCurve = coedge->Curve()->Clone();
    info.sameDir = coedge->GetEdgeSameDir();
  }
  return info;
}

// The two sides of one strip: by the chain and its splits, or by coedge index without a chain.
bool StripSides(const Strip& s, const std::vector<CFace*>& facets, double topHeight,
                std::vector<CEdge*>& near, std::vector<CEdge*>& far) {
  std::vector<CEdge*> chain = StripBoundary(s, facets);
  const CVec2<double> anchor = s.clockwise ? s.arc->StartPoint() : s.arc->EndPoint();
  if (!ChainBoundary(chain, anchor, s.arc->Length())) {
    ClassifyByCoedgeIndex(s, facets, near, far);
    OrderSide(s, far);
    OrderSide(s, near);
    return false;
  }
  if (s.height - topHeight > g_DistEpsilon) {
    if (!SplitAtPeak(s, chain, near, far)) SplitByFirstNeighbour(s, chain, near, far);
    return false;
  }
  return SplitAtTop(s, chain, near, far);
}

}  // namespace

double ChordFaceKey(CBrepBody& body, const FaceMap& faceMap, const CCurve2d* arc,
                    const CFace* face) {
  const Strip strip{body, faceMap, faceMap, arc, 0, false, 0};
  return FacetKey(strip, face);
}

Builder::edgeInfo StripEdgeRecord(CBrepBody& body, const FaceMap& faceMap, const FaceMap& coneFaces,
                                  const CCurve2d* arc, CEdge* edge) {
  const Strip strip{body, faceMap, coneFaces, arc, 0, false, 0};
  return EdgeRecord(strip, edge);
}

bool GEarthworkSlopeBuilder::GetConeInfos(CBrepBody*& body, FaceToSsFaceMap& faceMap,
                                          std::vector<coneInfo>& infos) {
  if (!body) return true;
  // Arcs are visited by their coedge index, largest first; faces of one arc keep map order.
  std::vector<FaceToSsFaceMap::Entry> pairs;
  for (const FaceToSsFaceMap::Entry& entry : faceMap)
    if (entry.first && entry.second) pairs.push_back(entry);
  const auto index = [](const ssFace* f) { return f->source ? f->source->edgeIndex : -1; };
  std::stable_sort(pairs.begin(), pairs.end(),
                   [&](const auto& a, const auto& b) { return index(a.second) > index(b.second); });

  const bool clockwise = m_curLoop && m_curLoop->ClockSign() == -1;
  const int n = m_curLoop ? m_curLoop->CoedgeCount() : 0;
  for (const FaceToSsFaceMap::Entry& pair : pairs) {
    const CCurve2d* arc = SourceCurveOf(pair.second);
    if (!arc || arc->Type() != kCurve2dArc) continue;
    if (std::any_of(infos.begin(), infos.end(), [arc](const coneInfo& i) { return i.arc == arc; }))
      continue;
    const Strip strip{*body, faceMap, m_coneFaceToSsFace, arc, m_height, clockwise, n};
    coneInfo info;
    info.arc = const_cast<CCurve2d*>(arc);
    const std::vector<CFace*> facets = StripFacets(strip);
    info.topHeight = StripTopHeight(strip, facets);
    std::vector<CEdge*> near;
    std::vector<CEdge*> far;
    info.reachesTop = StripSides(strip, facets, info.topHeight, near, far);
    info.face = ConeFaceOfArc(m_coneFaceToSsFace, arc);
    // An arc without a cone face gets no record (and no curves are copied for it).
    if (!info.face) continue;
    for (CEdge* edge : far) info.farSide.push_back(EdgeRecord(strip, edge));
    for (CEdge* edge : near) info.nearSide.push_back(EdgeRecord(strip, edge));
    infos.push_back(std::move(info));
  }
  SortConeInfos(infos);
  return true;
}

}  // namespace ormo
