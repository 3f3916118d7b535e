// The faces and edges of one band: extra and side faces, the bottom edges shared with the step
// below, the corner edges from the band's corner records with the loop positions they take,
// and the numbers of the top edges that the step above will create.
#include <algorithm>
#include <cmath>

#include "earthwork_engine/corner_edges.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// A face on a clone of the surface (the body takes the clone over).
int AddFaceOnClone(CBrepBody* body, const CSurface* surface, bool sense) {
  const RefPtr<CSurface> clone(surface->Clone());
  return body->AddFace(clone.Get(), sense, false);
}

// An edge on a clone of curve joining position p0 of face f0 and position p1 of face f1 (loop 0
// of each); -1 without a curve.
int AddEdgeOnClone(CBrepBody* body, const CCurve3d* curve, int f0, int p0, int f1, int p1) {
  if (!curve) return -1;
  const RefPtr<CCurve3d> clone(curve->Clone());
  return body->AddEdge(clone.Get(), f0, 0, p0, f1, 0, p1, false);
}

PcurveEntry EntryOf(int edge, const CRefPtr<CCurve2d>& pcurve) {
  PcurveEntry entry;
  entry.edge = edge;
  if (pcurve) entry.pcurve.Assign(pcurve->Clone());
  return entry;
}

// The frame whose XY plane is A's seen from below: a circle placed in A, expressed in it, is
// the curve of the horizontal cap under which that circle closes.
CCoord3<double> FlippedFrame(const CCoord3<double>& A) {
  return CCoord3<double>(A.origin, A.X, -A.Y, -A.Z);
}

// The closed generating circle of a cylinder or of a cone with an apex at a distance, or null.
const CArc2d* GeneratingCircle(const CSurface* s) {
  const CCurve2d* directrix = nullptr;
  if (s->Type() == kSurfaceCylinder) {
    directrix = static_cast<const CCylinder*>(s)->GetDirectrix();
  } else if (s->Type() == kSurfaceCone) {
    const CBevel* cone = static_cast<const CBevel*>(s);
    if (!(std::fabs(cone->GetBevelStru().height) > g_DistEpsilon)) return nullptr;
    directrix = cone->GetBaseCurve();
  }
  if (!directrix || directrix->Type() != kCurve2dArc || !directrix->IsClosed()) return nullptr;
  return static_cast<const CArc2d*>(directrix);
}

bool Near2d(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Faces

void SlopeEngine::AddBandFaces(CBrepBody* body, BandTables& t, CoedgeNumberMap& facesBelow) {
  t.firstFace = body->FaceCount();
  for (int l = 0; l < bandBottomPolygon->LoopCount(); ++l) {
    const int n = LoopCoedgeCount(bandBottomPolygon, l);
    const CoedgeKey first{l, 0};
    if (n == 1 || (n > 1 && IsCollapsingLoop(t.coedgeStates, l))) {
      // One face for the loop: a circle's side face, the cap under which a circle closes (its
      // plane faces down), or the cap over a loop that closes (its plane faces up, the face
      // down).
      const CSurface* surface = TableSurface(t.sideSurfaces, first);
      if (!surface) {
        ok = false;
        return;
      }
      const bool circle = n == 1;
      const int S = AddFaceOnClone(body, surface, circle);
      t.sideFaces[first] = S;
      if (circle && StateOf(t.coedgeStates, first).edgeKind != kEdgeVanishes) facesBelow[first] = S;
      continue;
    }
    for (int j = 0; j < n; ++j) {
      const CoedgeKey k{l, j};
      const CSurface* side = TableSurface(t.sideSurfaces, k);
      const CSurface* extra = TableSurface(t.extraSurfaces, k);
      const bool reversed = StateOf(t.coedgeStates, k).edgeKind == kEdgeReversed;
      // A reversed line's top edge lies on its extra face.
      if (!side || (reversed && !extra)) {
        ok = false;
        return;
      }
      int F = -1;
      if (extra) {
        F = AddFaceOnClone(body, extra, true);
        t.extraFaces[k] = F;
      }
      const int S = AddFaceOnClone(body, side, true);
      t.sideFaces[k] = S;
      facesBelow[k] = reversed ? F : S;
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Bottom edges

void SlopeEngine::CountCornerPieces(BandTables& t) {
  t.cornerPieceCounts.clear();
  const CPolygon* bottom = bandBottomPolygon;
  for (int l = 0; l < bottom->LoopCount(); ++l)
    for (int j = 0; j < LoopCoedgeCount(bottom, l); ++j)
      t.cornerPieceCounts[{l, j}] = static_cast<int>(t.cornerRecords.count({l, j}));
  for (int l = 0; l < bottom->LoopCount(); ++l)
    for (int j = 0; j < LoopCoedgeCount(bottom, l); ++j) {
      const CoedgeKey k{l, j};
      // The edge between an extra face and the face after it heads that face's left chain.
      const auto pair = t.cornerPairs.find(k);
      if (pair != t.cornerPairs.end()) ++t.cornerPieceCounts[pair->second.second.keyB];
      // The edge with the split coedge's face joins the left chain.
      if (StateOf(t.coedgeStates, k).cornerKind == kCornerOnSplitEdge) ++t.cornerPieceCounts[k];
    }
}

void SlopeEngine::AddBandBottomEdges(CBrepBody* body, BandTables& t) {
  const CPolygon* bottom = bandBottomPolygon;
  const CCoord3<double>& A = bandFrameA;
  const bool atBase = currentInterval->Start() < g_DistEpsilon;
  const int N = bottom->CoedgeCount();
  // The gap below has one face per coedge, in coedge order, just before the band's faces.
  auto gapFace = [&](const CoedgeKey& k) { return t.firstFace - N + GlobalCoedgeIndex(bottom, k); };
  auto S = [&](const CoedgeKey& k) { return NumberOf(t.sideFaces, k); };
  auto addEdge = [&](const CoedgeKey& k, CCurve3d* curve, int f0, int p0, int f1, int l1,
                     int p1) {
    const RefPtr<CCurve3d> held(curve);
    t.bottomEdges[k] = body->AddEdge(held.Get(), f0, 0, p0, f1, l1, p1, false);
  };

  for (int i = 0; i < bottom->LoopCount(); ++i) {
    const int n = LoopCoedgeCount(bottom, i);
    const CoedgeKey first{i, 0};
    if (n == 1) {
      const CCurve2d* circle = PolygonCurve(bottom, first);
      if (StateOf(t.coedgeStates, first).edgeKind == kEdgeVanishes) {
        // On the cap facing down: the circle in the cap's own (u, v).
        const RefPtr<CCurve2d> projected(
            ProjectCurve2d(A, circle, FlippedFrame(A), false));
        if (!projected) {
          ok = false;
          return;
        }
        const CCoord3<double> flipped = FlippedFrame(A);
        addEdge(first, new CPlaneCurve3d(flipped.origin, flipped.X, flipped.Y, projected.Get()),
                S(first), 0, gapFace(first), 0, 3);
      } else {
        addEdge(first, new CPlaneCurve3d(A.origin, A.X, A.Y, circle), S(first), 1,
                atBase ? 0 : gapFace(first), atBase ? i : 0, atBase ? 0 : 3);
      }
      continue;
    }
    if (IsCollapsingLoop(t.coedgeStates, i)) {
      // The cap's loop runs backwards over a clockwise loop.
      const int S0 = S(first);
      const bool clockwise = bottom->GetLoop(i)->Area() < -g_DistEpsilon;
      for (int j = 0; j < n; ++j) {
        const CoedgeKey k{i, j};
        addEdge(k, new CPlaneCurve3d(A.origin, A.X, A.Y, PolygonCurve(bottom, k)), S0,
                clockwise ? n - 1 - j : j, gapFace(k), 0, 3);
      }
      continue;
    }
    for (int j = 0; j < n; ++j) {
      const CoedgeKey k{i, j};
      addEdge(k, new CPlaneCurve3d(A.origin, A.X, A.Y, PolygonCurve(bottom, k)), S(k),
              NumberOf(t.cornerPieceCounts, k), atBase ? 0 : gapFace(k), atBase ? i : 0,
              atBase ? j : 3);
    }
  }
}

void SlopeEngine::CollectBottomPcurves(BandTables& t) {
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i) {
    if (IsCollapsingLoop(t.coedgeStates, i)) continue;
    for (int j = 0; j < LoopCoedgeCount(bandBottomPolygon, i); ++j) {
      const CoedgeKey k{i, j};
      PcurveEntry entry;
      entry.edge = NumberOf(t.bottomEdges, k);
      const CSurface* s = TableSurface(t.sideSurfaces, k);
      if (s) entry.pcurve.Assign(BottomPcurveOnSurface(PolygonCurve(bandBottomPolygon, k), s));
      t.bottomPcurves[k] = entry;
    }
  }
}

CCurve2d* SlopeEngine::BottomPcurveOnSurface(const CCurve2d* curve, const CSurface* s) const {
  if (!curve || !s) return nullptr;
  CVec2<double> uvS, uvE;
  if (!ParamsOn(s, bandFrameA.LocalToWorld(curve->StartPoint()), uvS) ||
      !ParamsOn(s, bandFrameA.LocalToWorld(curve->EndPoint()), uvE))
    return nullptr;
  // On a closed circle an end at the seam could take either end of the u range: the curve
  // starting there takes its start, the curve ending there its end.
  const CArc2d* circle = GeneratingCircle(s);
  if (circle && curve->Type() == kCurve2dArc) {
    const RefPtr<CArc2d> clone(static_cast<CArc2d*>(curve->Clone()));
    clone->SetCenterPt({0, 0});
    // A cone's circle is the larger of its two: compared at its radius, the ends keep their
    // angles.
    clone->SetRadius(circle->Radius());
    if (Near2d(circle->StartPoint(), clone->StartPoint(), g_DistEpsilon)) uvS.x = circle->StartT();
    if (Near2d(circle->StartPoint(), clone->EndPoint(), g_DistEpsilon)) uvE.x = circle->EndT();
    if (uvE.x + g_DistEpsilon < uvS.x) uvE.x = circle->EndT();
  }
  return new CLine2d(uvS, uvE);
}

// -----------------------------------------------------------------------------------------------
// Corner edges

namespace {

// What the corner edges are made in: the body, the band's tables, the cross records and the
// band's success flag.
struct CornerEdgeContext {
  CBrepBody* body;
  BandTables& t;
  const CrossRecordMap& crossRecords;
  bool& ok;
};

int SideFace(const CornerEdgeContext& c, const CoedgeKey& k) { return NumberOf(c.t.sideFaces, k); }

int PieceCount(const CornerEdgeContext& c, const CoedgeKey& k) {
  return NumberOf(c.t.cornerPieceCounts, k);
}

// Every edge made here is filed under the coedge whose corner made it; -1 (no curve) fails
// the band.
int MadeEdge(CornerEdgeContext& c, const CoedgeKey& key, int e) {
  if (e < 0) c.ok = false;
  c.t.cornerEdges.emplace(key, e);
  return e;
}

// Record r gives edge e on (f1, p1) and (f2, p2); its pcurves go to the right chain of the
// face before the corner and the left chain of the face after it.
void AddEdgeFromRecord(CornerEdgeContext& c, const CoedgeKey& key, const cornerEdgeInfo& r, int f1,
                       int p1, int f2, int p2) {
  const int e = MadeEdge(c, key, AddEdgeOnClone(c.body, r.curve.Get(), f1, p1, f2, p2));
  c.t.rightChains.emplace(r.keyA, EntryOf(e, r.pcurveA));
  c.t.leftChains.emplace(r.keyB, EntryOf(e, r.pcurveB));
}

const cornerEdgeInfo* FirstCornerRecord(const CornerEdgeContext& c, const CoedgeKey& key) {
  const auto it = c.t.cornerRecords.find(key);
  return it == c.t.cornerRecords.end() ? nullptr : &it->second;
}

const crossEdgeInfo* FirstCrossRecord(const CornerEdgeContext& c, const CoedgeKey& key,
                                      const CoedgeKey& other) {
  const auto it = c.crossRecords.find({key, other});
  return it == c.crossRecords.end() ? nullptr : &it->second;
}

bool PartnerOf(const CoedgeKeyMap& map, const CoedgeKey& key, CoedgeKey& partner) {
  const auto it = map.find(key);
  if (it == map.end()) return false;
  partner = it->second;
  return true;
}

// The ordinary corner of key: one edge, or the edge that closes a face above (or at the end
// of) the corner edge and then the corner edge. Two records make a single edge when the first
// ends on the band's top (frameB's z = 0). Clears ok without a record.
void AddOrdinaryCornerEdges(CornerEdgeContext& c, const CoedgeKey& key,
                            const CCoord3<double>& bandFrameB) {
  const auto range = c.t.cornerRecords.equal_range(key);
  const int count = static_cast<int>(std::distance(range.first, range.second));
  if (count == 0) {
    c.ok = false;
    return;
  }
  const cornerEdgeInfo& r1 = range.first->second;
  const cornerEdgeInfo& last = std::prev(range.second)->second;
  const bool single =
      count == 1 ||
      (count == 2 && r1.curve &&
       std::fabs(PointToFrameLocal(r1.curve->EndPoint(), bandFrameB).z) < g_DistEpsilon);
  if (count == 2)
    AddEdgeFromRecord(c, key, r1, SideFace(c, r1.keyB), single ? 0 : 1, SideFace(c, r1.keyA),
                      PieceCount(c, r1.keyA) + (single ? 2 : 1));
  AddEdgeFromRecord(c, key, last, SideFace(c, last.keyB),
                    PieceCount(c, last.keyB) - (single ? 1 : 2), SideFace(c, last.keyA),
                    PieceCount(c, last.keyA) + (single ? 1 : 2));
}

}  // namespace

void SlopeEngine::AddCornerEdges(CBrepBody* body, BandTables& t, CrossRecordMap crossRecords) {
  const CPolygon* bottom = bandBottomPolygon;
  CornerEdgeContext c{body, t, crossRecords, ok};
  for (int i = 0; i < bottom->LoopCount() && ok; ++i) {
    const int n = LoopCoedgeCount(bottom, i);
    if (n == 1) {
      // A circle's seam, used by its face on both sides.
      const CoedgeKey k{i, 0};
      const int edgeKind = StateOf(t.coedgeStates, k).edgeKind;
      const cornerEdgeInfo* r = FirstCornerRecord(c, k);
      if (edgeKind != kEdgeVanishes && edgeKind != kEdgeCircleChange && r)
        AddEdgeFromRecord(c, k, *r, SideFace(c, k), 0, SideFace(c, k), 2);
      continue;
    }
    if (IsCollapsingLoop(t.coedgeStates, i)) continue;
    for (int j = 0; j < n && ok; ++j) {
      const CoedgeKey key{i, j};
      const CoedgeKey prev = PrevCoedge(bottom, key);
      const CoedgeKey next = NextCoedge(bottom, key);
      const BandCoedgeState state = StateOf(t.coedgeStates, key);
      if (state.cornerKind == kCornerInserted) {
        AddNewCoedgeCornerEdges(body, t, key);
        continue;
      }
      if (state.edgeKind == kEdgeReversed) AddNewCoedgeCornerEdges(body, t, key);
      if (!ok) return;

      CoedgeKey K;
      if (state.cornerKind == kCornerOnSplitEdge) {
        // The start vertex runs into split coedge K: the edge with K's face above the touch,
        // then the corner edge below it.
        const cornerEdgeInfo* r = FirstCornerRecord(c, key);
        const crossEdgeInfo* x =
            PartnerOf(cornerPartners, key, K) ? FirstCrossRecord(c, key, K) : nullptr;
        if (!r || !x) {
          ok = false;
          return;
        }
        const int e1 = MadeEdge(c, key,
                                AddEdgeOnClone(c.body, x->curve.Get(), SideFace(c, key), 0,
                                               SideFace(c, K), PieceCount(c, K) + 4));
        t.leftChains.emplace(key, EntryOf(e1, x->pcurveA));
        t.topPieces.emplace(K, EntryOf(e1, x->pcurveB));
        const int e2 = MadeEdge(c, key,
                                AddEdgeOnClone(c.body, r->curve.Get(), SideFace(c, prev),
                                               PieceCount(c, prev) + 1, SideFace(c, key), 1));
        t.leftChains.emplace(key, EntryOf(e2, r->pcurveB));
        t.rightChains.emplace(r->keyA, EntryOf(e2, r->pcurveA));
        continue;
      }
      const bool endTouches = StateOf(t.coedgeStates, next).cornerKind == kCornerOnSplitEdge;
      const bool splitTouched =
          state.edgeKind == kEdgeSplit && touchPartners.count(key) && !crossRecords.empty();
      if (endTouches || splitTouched) {
        // The corner edge at the start, then the edge with the face of split coedge K: K runs
        // into the end vertex, or key splits where it touches K.
        const cornerEdgeInfo* r = FirstCornerRecord(c, key);
        const bool found =
            endTouches ? PartnerOf(cornerPartners, next, K) : PartnerOf(touchPartners, key, K);
        const crossEdgeInfo* x = found ? FirstCrossRecord(c, key, K) : nullptr;
        if (!r || !x) {
          ok = false;
          return;
        }
        const int e1 = MadeEdge(c, key,
                                AddEdgeOnClone(c.body, r->curve.Get(), SideFace(c, prev),
                                               PieceCount(c, prev) + 1, SideFace(c, key), 0));
        t.leftChains.emplace(key, EntryOf(e1, r->pcurveB));
        t.rightChains.emplace(r->keyA, EntryOf(e1, r->pcurveA));
        if (endTouches) {
          const int e2 = MadeEdge(
              c, key,
              AddEdgeOnClone(c.body, x->curve.Get(), SideFace(c, key), PieceCount(c, key) + 2,
                             SideFace(c, K), PieceCount(c, K) + 3));
          t.rightChains.emplace(key, EntryOf(e2, x->pcurveA));
          t.topPieces.emplace(K, EntryOf(e2, x->pcurveB));
        } else {
          const int e2 = MadeEdge(
              c, key,
              AddEdgeOnClone(c.body, x->curve.Get(), SideFace(c, key), PieceCount(c, key) + 4,
                             SideFace(c, K), PieceCount(c, K) + 3));
          t.topPieces.emplace(key, EntryOf(e2, x->pcurveA));
          t.topPieces.emplace(K, EntryOf(e2, x->pcurveB));
        }
        continue;
      }

      // The ordinary corner.
      AddOrdinaryCornerEdges(c, key, bandFrameB);
    }
  }
}

void SlopeEngine::AddNewCoedgeCornerEdges(CBrepBody* body, BandTables& t, const CoedgeKey& key) {
  const auto pair = t.cornerPairs.find(key);
  const auto extra = t.extraFaces.find(key);
  if (pair == t.cornerPairs.end() || extra == t.extraFaces.end()) {
    ok = false;
    return;
  }
  const cornerEdgeInfo& r1 = pair->second.first;
  const cornerEdgeInfo& r2 = pair->second.second;
  const int F = extra->second;
  // Above a reversed line the face before also has the corner edge below the seam point.
  const int delta = StateOf(t.coedgeStates, key).edgeKind == kEdgeReversed ? 1 : 0;
  const int J1 = NumberOf(t.cornerPieceCounts, r1.keyA);
  const int e1 = AddEdgeOnClone(body, r1.curve.Get(), F, 0, NumberOf(t.sideFaces, r1.keyA),
                                J1 + delta + 1);
  t.cornerEdges.emplace(key, e1);
  t.rightChains.emplace(r1.keyA, EntryOf(e1, r1.pcurveA));
  t.extraLeft[key] = EntryOf(e1, r1.pcurveB);
  const int e2 =
      AddEdgeOnClone(body, r2.curve.Get(), NumberOf(t.sideFaces, r2.keyB), 0, F, 1);
  t.cornerEdges.emplace(key, e2);
  t.extraRight[key] = EntryOf(e2, r2.pcurveA);
  t.leftChains.emplace(r2.keyB, EntryOf(e2, r2.pcurveB));
  if (e1 < 0 || e2 < 0) ok = false;
}

// -----------------------------------------------------------------------------------------------
// Top edges

void SlopeEngine::RecordTopEdgePositions(const BandTables& t,
                                         CoedgeNumberMap& topEdgePositions) const {
  const CPolygon* top = bandTopPolygon;
  for (int k = 0; k < top->LoopCount(); ++k)
    for (int l = 0; l < LoopCoedgeCount(top, k); ++l) {
      const CoedgeKey topKey{k, l};
      CoedgeKey b;
      IntervalBandCoedge(*currentInterval, topKey, b);
      const int nL = static_cast<int>(t.leftChains.count(b));
      const int nR = static_cast<int>(t.rightChains.count(b));
      const int edgeKind = StateOf(t.coedgeStates, b).edgeKind;
      int position = nL + 1 + nR;
      if (edgeKind == kEdgeReversed) {
        // On the extra face above the seam point.
        position = 2;
      } else if (edgeKind == kEdgeSplit) {
        const auto pieces = splitPieces.find(b);
        if (pieces == splitPieces.end()) continue;
        if (pieces->second.first == topKey)
          position = nL + nR + 4;
        else if (pieces->second.second == topKey)
          position = nL + nR + 1;
        else
          continue;
      }
      topEdgePositions.emplace(topKey, position);
    }
}

namespace {

// The number the band's p-th top coedge's edge will get: the band's last edge is its last
// corner edge, and the step above creates the top edges next, in the top polygon's order.
void NumberTopCoedges(const CBrepBody* body, const BandTables& t, const CPolygon* top,
                      CoedgeNumberMap& numbers) {
  int last = body->EdgeCount() - 1;
  if (!t.cornerEdges.empty()) {
    last = 0;
    for (const auto& entry : t.cornerEdges) last = std::max(last, entry.second);
  }
  int p = 0;
  for (int k = 0; k < top->LoopCount(); ++k)
    for (int l = 0; l < LoopCoedgeCount(top, k); ++l) numbers[{k, l}] = last + 1 + p++;
}

}  // namespace

void SlopeEngine::NumberTopEdges(const CBrepBody* body, BandTables& t) const {
  NumberTopCoedges(body, t, bandTopPolygon, t.topEdgeNumbers);
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i)
    for (int j = 0; j < LoopCoedgeCount(bandBottomPolygon, i); ++j) {
      CoedgeKey image;
      BandImage({i, j}, image);
      t.topEdges[{i, j}] = NumberOf(t.topEdgeNumbers, image);
    }
}

void SlopeEngine::NumberCornerTopEdges(const CBrepBody* body, BandTables& t) const {
  CoedgeNumberMap numbers;
  NumberTopCoedges(body, t, bandTopPolygon, numbers);
  for (const auto& [k, partner] : cornerPartners) t.newCoedgeTopEdges[k] = NumberOf(numbers, partner);
}

}  // namespace ormo
