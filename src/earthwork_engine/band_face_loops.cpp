// The loops of a band's faces: the pieces of each side of a side face put head to tail in its
// surface's (u, v), the top pieces of split coedges, and one loop per face in the positions its
// edges were registered with.
//
// In a side face's (u, v) the bottom runs along +u, the right chain up, the top back along -u
// and the left chain down; the corner edges themselves all run upwards, so the left chain's
// pcurves are reversed and its coedges run against their edges.
#include <cmath>
#include <vector>

#include "earthwork_engine/corner_edges.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Pieces of one side join when the end of one lies this many g_DistEpsilon from the start of
// the next (in (u, v)).
constexpr double kJoinFactor = 10.0;

using PcurveList = std::vector<PcurveEntry>;

bool JoinsAt(const CVec2<double>& a, const CVec2<double>& b) {
  const double tol = kJoinFactor * g_DistEpsilon;
  return (a - b).SquareLength() <= tol * tol;
}

// No other piece of the list ends where entry starts: entry may head what remains. A lone piece
// that is a point heads it too.
bool IsChainHead(const PcurveEntry& entry, const PcurveList& list) {
  if (list.size() == 1 && list.front().pcurve->Length() < g_DistEpsilon) return true;
  const CVec2<double> start = entry.pcurve->StartPoint();
  for (const PcurveEntry& other : list)
    if (other.edge != entry.edge && JoinsAt(other.pcurve->EndPoint(), start)) return false;
  return true;
}

// Takes the entries of chains at key out (clones of their pcurves, reversed first when
// reverse), leaving the key without entries. False when an entry has no pcurve.
bool TakeChain(PcurveChainMap& chains, const CoedgeKey& key, bool reverse, PcurveList& list) {
  const auto range = chains.equal_range(key);
  bool complete = true;
  for (auto it = range.first; it != range.second; ++it) {
    if (!it->second.pcurve) {
      complete = false;
      continue;
    }
    if (reverse) it->second.pcurve->Reverse();
    PcurveEntry clone;
    clone.edge = it->second.edge;
    clone.pcurve.Assign(it->second.pcurve->Clone());
    list.push_back(clone);
  }
  chains.erase(range.first, range.second);
  return complete;
}

// Puts the list back under key head first: each time the first remaining piece that heads the
// rest, which must start where the piece before it ended. False when no piece heads what
// remains or a piece does not join its predecessor (the remaining clones are released).
bool ReinsertHeadFirst(PcurveList list, PcurveChainMap& chains, const CoedgeKey& key) {
  bool first = true;
  CVec2<double> end;
  while (!list.empty()) {
    size_t head = 0;
    while (head < list.size() && !IsChainHead(list[head], list)) ++head;
    if (head == list.size()) return false;
    if (!first && !JoinsAt(end, list[head].pcurve->StartPoint())) return false;
    end = list[head].pcurve->EndPoint();
    first = false;
    chains.emplace(key, list[head]);
    list.erase(list.begin() + static_cast<long>(head));
  }
  return true;
}

// Appends a clone of pcurve along edge (sense: with the edge's direction).
void AddClone(CLoopEx* loop, const CCurve2d* pcurve, int edge, bool sense) {
  const RefPtr<CCurve2d> clone(pcurve->Clone());
  loop->AddCurve(clone.Get(), edge, sense, false);
}

// Appends the straight piece from a to b along edge.
void AddLine(CLoopEx* loop, const CVec2<double>& a, const CVec2<double>& b, int edge, bool sense) {
  const RefPtr<CCurve2d> line(new CLine2d(a, b));
  loop->AddCurve(line.Get(), edge, sense, false);
}

// The pieces of chains at key in table order.
PcurveList Entries(const PcurveChainMap& chains, const CoedgeKey& key) {
  PcurveList list;
  const auto range = chains.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) list.push_back(it->second);
  return list;
}

bool AllHavePcurves(const PcurveList& list) {
  for (const PcurveEntry& entry : list)
    if (!entry.pcurve) return false;
  return true;
}

// The loops of the face kinds. Each returns false, adding nothing, when a piece it needs is
// missing.

// Left chain, bottom, right chain, top.
bool BuildSideFaceLoop(CFace* face, const PcurveList& L, const PcurveList& R, int bottomEdge,
                       int topEdge) {
  if (L.empty() || R.empty() || !AllHavePcurves(L) || !AllHavePcurves(R)) return false;
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  for (const PcurveEntry& e : L) AddClone(loop, e.pcurve.Get(), e.edge, false);
  AddLine(loop, L.back().pcurve->EndPoint(), R.front().pcurve->StartPoint(), bottomEdge, true);
  for (const PcurveEntry& e : R) AddClone(loop, e.pcurve.Get(), e.edge, true);
  AddLine(loop, R.back().pcurve->EndPoint(), L.front().pcurve->StartPoint(), topEdge, false);
  return true;
}

// A face that closes inside the band: left chain, bottom, the first piece of the right chain.
bool BuildTriangleFaceLoop(CFace* face, const PcurveList& L, const PcurveList& R, int bottomEdge) {
  if (L.empty() || R.empty() || !AllHavePcurves(L) || !R.front().pcurve) return false;
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  for (const PcurveEntry& e : L) AddClone(loop, e.pcurve.Get(), e.edge, false);
  AddLine(loop, L.back().pcurve->EndPoint(), R.front().pcurve->StartPoint(), bottomEdge, true);
  AddClone(loop, R.front().pcurve.Get(), R.front().edge, true);
  return true;
}

// A full circle's face: its seam on both sides of the bottom and the top.
bool BuildCircleFaceLoop(CFace* face, const PcurveList& L, const PcurveList& R, int bottomEdge,
                         int topEdge) {
  if (L.empty() || R.empty() || !L.front().pcurve || !R.front().pcurve) return false;
  const CCurve2d* a = L.front().pcurve.Get();
  const CCurve2d* b = R.front().pcurve.Get();
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  AddClone(loop, a, L.front().edge, false);
  AddLine(loop, a->EndPoint(), b->StartPoint(), bottomEdge, true);
  AddClone(loop, b, R.front().edge, true);
  AddLine(loop, b->EndPoint(), a->StartPoint(), topEdge, false);
  return true;
}

// An extra face: the edge with the face before it (its stored pcurve reversed first), the edge
// with the face after it, the top edge.
bool BuildExtraFaceLoop(CFace* face, PcurveEntry* a, const PcurveEntry* b, int topEdge) {
  if (!a || !b || !a->pcurve || !b->pcurve) return false;
  a->pcurve->Reverse();
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  AddClone(loop, a->pcurve.Get(), a->edge, false);
  AddClone(loop, b->pcurve.Get(), b->edge, true);
  AddLine(loop, b->pcurve->EndPoint(), a->pcurve->StartPoint(), topEdge, false);
  return true;
}

bool BuildReversedLineExtraLoop(CFace* face, PcurveEntry* a, const PcurveEntry* b, int topEdge) {
  return BuildExtraFaceLoop(face, a, b, topEdge);
}

bool BuildNewCoedgeExtraLoop(CFace* face, PcurveEntry* a, const PcurveEntry* b, int topEdge) {
  return BuildExtraFaceLoop(face, a, b, topEdge);
}

// A split coedge's face: left chain, bottom, the right part (of two pieces the lower first),
// then the top pieces, each with its edge's direction where it rises in v.
bool BuildSplitFaceLoop(CFace* face, const PcurveList& L, const PcurveList& R,
                        const PcurveList& top, int bottomEdge) {
  if (L.empty() || R.empty() || !AllHavePcurves(L) || !AllHavePcurves(R) ||
      !AllHavePcurves(top))
    return false;
  PcurveList right = {R.front()};
  if (R.size() == 2) {
    const double v0 = R[0].pcurve->StartPoint().y;
    const double v1 = R[1].pcurve->StartPoint().y;
    right = v0 + g_DistEpsilon < v1 ? PcurveList{R[0], R[1]} : PcurveList{R[1], R[0]};
  }
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  for (const PcurveEntry& e : L) AddClone(loop, e.pcurve.Get(), e.edge, false);
  AddLine(loop, L.back().pcurve->EndPoint(), right.front().pcurve->StartPoint(), bottomEdge, true);
  for (const PcurveEntry& e : right) AddClone(loop, e.pcurve.Get(), e.edge, true);
  for (const PcurveEntry& e : top) {
    const CCurve2d* c = e.pcurve.Get();
    const CVec2<double> d = c->GetFirstDer(0.5 * (c->StartT() + c->EndT()));
    AddClone(loop, c, e.edge, d.y > g_DistEpsilon);
  }
  return true;
}

// The cap under which a circle closes: the circle in the cap's (u, v) (A seen from below).
bool BuildCircleCapLoop(CFace* face, const CCoord3<double>& A, const CCurve2d* circle,
                        int bottomEdge) {
  const RefPtr<CCurve2d> projected(
      ProjectCurve2d(A, circle, CCoord3<double>(A.origin, A.X, -A.Y, -A.Z), false));
  if (!projected) return false;
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  loop->AddCurve(projected.Get(), bottomEdge, true, false);
  return true;
}

// The cap over a loop that closes: its curves, backwards and reversed over a clockwise loop so
// that the cap's loop runs counter-clockwise.
void BuildCollapsedLoopCap(CFace* face, const CLoop* bottomLoop, int loopIndex,
                           const CoedgeNumberMap& bottomEdges) {
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  const int n = bottomLoop->CoedgeCount();
  const bool forward = bottomLoop->Area() >= -g_DistEpsilon;
  for (int c = 0; c < n; ++c) {
    const int j = forward ? c : n - 1 - c;
    const RefPtr<CCurve2d> clone(bottomLoop->GetCurve(j)->Clone());
    if (!forward) clone->Reverse();
    loop->AddCurve(clone.Get(), NumberOf(bottomEdges, {loopIndex, j}), forward, false);
  }
}

PcurveEntry* FindEntry(PcurveMap& table, const CoedgeKey& k) {
  const auto it = table.find(k);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Chains

void SlopeEngine::CheckSideChains(BandTables& t) {
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i) {
    if (IsCollapsingLoop(t.coedgeStates, i)) continue;
    for (int j = 0; j < LoopCoedgeCount(bandBottomPolygon, i); ++j) {
      const CoedgeKey k{i, j};
      if (!t.leftChains.count(k) || !t.rightChains.count(k) ||
          (StateOf(t.coedgeStates, k).edgeKind == kEdgeSplit && !t.topPieces.count(k))) {
        ok = false;
        return;
      }
    }
  }
}

void SlopeEngine::OrderSideChains(BandTables& t) {
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i) {
    if (IsCollapsingLoop(t.coedgeStates, i)) continue;
    for (int j = 0; j < LoopCoedgeCount(bandBottomPolygon, i); ++j) {
      const CoedgeKey k{i, j};
      const PcurveEntry* bottom = FindEntry(t.bottomPcurves, k);
      if (!bottom || !bottom->pcurve) {
        ok = false;
        return;
      }
      const double uB = bottom->pcurve->StartPoint().x;
      const double L = bottom->pcurve->Length();

      // Left chain: running down.
      PcurveList left;
      if (!TakeChain(t.leftChains, k, true, left) || !ReinsertHeadFirst(left, t.leftChains, k)) {
        ok = false;
        return;
      }

      // Right chain: on a closed surface a piece found at the start of the u range belongs at
      // the far end of the bottom, one period on.
      const auto range = t.rightChains.equal_range(k);
      for (auto it = range.first; it != range.second; ++it) {
        CRefPtr<CCurve2d>& pcurve = it->second.pcurve;
        if (!pcurve) continue;
        const CVec2<double> s = pcurve->StartPoint();
        if (s.x + g_DistEpsilon < uB) {
          const RefPtr<CCurve2d> moved(new CLine2d(s, pcurve->EndPoint()));
          moved->Move({L + uB - s.x, 0});
          pcurve = moved;
        }
      }
      PcurveList right;
      if (!TakeChain(t.rightChains, k, false, right) ||
          !ReinsertHeadFirst(right, t.rightChains, k)) {
        ok = false;
        return;
      }
    }
  }

  // The top pieces of split coedges, on the split coedge's side surface.
  for (const auto& [b, pieces] : splitPieces) {
    const CSurface* s = TableSurface(t.sideSurfaces, b);
    for (const CoedgeKey& piece : {pieces.first, pieces.second}) {
      const CCurve2d* curve = PolygonCurve(bandTopPolygon, piece);
      CVec2<double> uv0, uv1;
      if (!curve || !ParamsOn(s, bandFrameB.LocalToWorld(curve->StartPoint()), uv0) ||
          !ParamsOn(s, bandFrameB.LocalToWorld(curve->EndPoint()), uv1)) {
        ok = false;
        return;
      }
      PcurveEntry entry;
      entry.edge = NumberOf(t.topEdgeNumbers, piece);
      entry.pcurve.Assign(new CLine2d(uv0, uv1));
      t.topPieces.emplace(b, entry);
    }
  }
  // The top runs back along -u.
  for (const auto& entry : splitPieces) {
    const CoedgeKey& b = entry.first;
    const auto range = t.topPieces.equal_range(b);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.pcurve && it->second.pcurve->StartVt().x > g_DistEpsilon)
        it->second.pcurve->Reverse();
    PcurveList top;
    if (!TakeChain(t.topPieces, b, false, top) || !ReinsertHeadFirst(top, t.topPieces, b)) {
      ok = false;
      return;
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Loops

void SlopeEngine::BuildBandFaceLoops(CBrepBody* body, BandTables& t) {
  auto faceOf = [&](const CoedgeNumberMap& faces, const CoedgeKey& k) -> CFace* {
    const auto it = faces.find(k);
    return it == faces.end() ? nullptr : body->GetFace(it->second);
  };
  auto built = [&](bool result) {
    if (!result) ok = false;
  };
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i) {
    const int n = LoopCoedgeCount(bandBottomPolygon, i);
    const CoedgeKey first{i, 0};
    CFace* firstFace = faceOf(t.sideFaces, first);
    if (!firstFace) {
      ok = false;
      continue;
    }
    if (n == 1) {
      if (StateOf(t.coedgeStates, first).edgeKind == kEdgeVanishes)
        built(BuildCircleCapLoop(firstFace, bandFrameA, PolygonCurve(bandBottomPolygon, first),
                                 NumberOf(t.bottomEdges, first)));
      else
        built(BuildCircleFaceLoop(firstFace, Entries(t.leftChains, first),
                                  Entries(t.rightChains, first), NumberOf(t.bottomEdges, first),
                                  NumberOf(t.topEdges, first)));
      continue;
    }
    if (IsCollapsingLoop(t.coedgeStates, i)) {
      BuildCollapsedLoopCap(firstFace, bandBottomPolygon->GetLoop(i), i, t.bottomEdges);
      continue;
    }
    for (int j = 0; j < n; ++j) {
      const CoedgeKey k{i, j};
      const BandCoedgeState state = StateOf(t.coedgeStates, k);
      if (CFace* extra = faceOf(t.extraFaces, k)) {
        if (state.cornerKind == kCornerInserted)
          built(BuildNewCoedgeExtraLoop(extra, FindEntry(t.extraLeft, k),
                                        FindEntry(t.extraRight, k),
                                        NumberOf(t.newCoedgeTopEdges, k)));
        else if (state.edgeKind == kEdgeReversed)
          built(BuildReversedLineExtraLoop(extra, FindEntry(t.extraLeft, k),
                                           FindEntry(t.extraRight, k), NumberOf(t.topEdges, k)));
      }
      CFace* side = faceOf(t.sideFaces, k);
      if (!side) {
        ok = false;
        continue;
      }
      const PcurveList L = Entries(t.leftChains, k);
      const PcurveList R = Entries(t.rightChains, k);
      const int bottomEdge = NumberOf(t.bottomEdges, k);
      if (state.edgeKind == kEdgeVanishes || state.edgeKind == kEdgeReversed)
        built(BuildTriangleFaceLoop(side, L, R, bottomEdge));
      else if (state.edgeKind == kEdgeSplit)
        built(BuildSplitFaceLoop(side, L, R, Entries(t.topPieces, k), bottomEdge));
      else
        built(BuildSideFaceLoop(side, L, R, bottomEdge, NumberOf(t.topEdges, k)));
    }
  }
}

}  // namespace ormo
