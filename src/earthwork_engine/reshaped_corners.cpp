// Corners where the band's top outline differs from its bottom outline by more than the offset:
// a line whose image runs the other way, a vertex at which a new top coedge begins, a coedge
// that splits where it touches another splitting coedge, and a vertex that runs into the inside
// of a splitting coedge K. Besides corner records they file the pairs of edges around an extra
// face and cross edges between a side face and K's face:
//   reversed line     key -> P to X;  pair {prev face with T, X to the image's start;
//                                           T with next face, X to the image's end}
//   inserted top edge pair {prev face with T, P to the new coedge's start;
//                           T with the current face, P to its end}
//   split edge        key -> upward corner;  (key, K) tags (3, 3) from its lowest point up
//   touch at start    key -> upward corner below X;  (key, K) tags (0, 3) above X
//   touch at end      key -> upward corner;  (key, K) tags (2, 3) above X
// T is the extra surface of key, X the seam point of key (reversed line) or of K (touches).
#include "earthwork_engine/corner_edges.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// The cross record of an edge between the key's face and K's face.
void FileCrossRecord(CrossRecordMap& records, const CoedgeKey& key, const CoedgeKey& K, int tagA,
                     int tagB, const CornerEdgeCurves& edge) {
  if (!edge.IsComplete()) return;
  crossEdgeInfo record;
  record.tagA = tagA;
  record.tagB = tagB;
  record.pcurveA = edge.pcurve1;
  record.pcurveB = edge.pcurve2;
  record.curve = edge.curve;
  records.emplace(CrossKey(key, K), record);
}

// The pair of edges around an extra face, filed only when both are complete.
void FileCornerPair(CornerPairMap& pairs, const CoedgeKey& key, const CoedgeKey& keyA1,
                    const CoedgeKey& keyB1, const CornerEdgeCurves& first, const CoedgeKey& keyA2,
                    const CoedgeKey& keyB2, const CornerEdgeCurves& second) {
  if (!first.IsComplete() || !second.IsComplete()) return;
  pairs.emplace(
      key, std::make_pair(CornerRecord(keyA1, keyB1, first), CornerRecord(keyA2, keyB2, second)));
}

}  // namespace

void SlopeEngine::BuildCornerAtReversedEdge(const CoedgeKey& key, const SurfaceTable& sideSurfaces,
                                            const SurfaceTable& extraSurfaces,
                                            CornerRecordMap& cornerRecords,
                                            CornerPairMap& cornerPairs, double tol) {
  // The line shrinks to nothing at X, then grows again the other way up to its image.
  const CVec3<double>* seam = FindSeamPoint(key);
  const CCurve2d* bottom = PolygonCurve(bandBottomPolygon, key);
  CoedgeKey image;
  if (!seam || !bottom || !BandImage(key, image)) return;
  const CVec3<double> X = *seam;
  const CoedgeKey p = PrevCoedge(bandBottomPolygon, key);
  const CoedgeKey n = NextCoedge(bandBottomPolygon, key);
  const CSurface* Sprev = TableSurface(sideSurfaces, p);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  const CSurface* Snext = TableSurface(sideSurfaces, n);
  const CSurface* T = TableSurface(extraSurfaces, key);
  const CVec3<double> P = bandFrameA.LocalToWorld(bottom->StartPoint());
  const CCurve2d* top = PolygonCurve(bandTopPolygon, image);
  const CVec3<double> Qs = bandFrameB.LocalToWorld(top->StartPoint());
  const CVec3<double> Qe = bandFrameB.LocalToWorld(top->EndPoint());

  CornerEdgeCurves below;
  BuildCornerEdgeBetweenPoints(Sprev, Scur, below, P, X, tol);
  FileCornerRecord(cornerRecords, key, p, key, below);
  CornerEdgeCurves toStart, toEnd;
  BuildCornerEdgeBetweenPoints(Sprev, T, toStart, X, Qs, tol);
  BuildCornerEdgeBetweenPoints(T, Snext, toEnd, X, Qe, tol);
  FileCornerPair(cornerPairs, key, p, key, toStart, key, n, toEnd);
}

void SlopeEngine::BuildCornerAtInsertedTopEdge(const CoedgeKey& key,
                                               const SurfaceTable& sideSurfaces,
                                               const SurfaceTable& extraSurfaces,
                                               CornerPairMap& cornerPairs, const CVec3<double>& P) {
  const auto partner = cornerPartners.find(key);
  if (partner == cornerPartners.end()) return;
  const CCurve2d* inserted = PolygonCurve(bandTopPolygon, partner->second);
  const CSurface* Sprev = TableSurface(sideSurfaces, PrevCoedge(bandBottomPolygon, key));
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  const CSurface* T = TableSurface(extraSurfaces, key);
  if (!inserted || !Sprev || !Scur || !T) return;
  // The extra face is the triangle from P up to the new coedge: straight edges to its ends.
  const CVec3<double> Qs = bandFrameB.LocalToWorld(inserted->StartPoint());
  const CVec3<double> Qe = bandFrameB.LocalToWorld(inserted->EndPoint());
  CornerEdgeCurves toStart, toEnd;
  MakeStraightCornerEdge(Sprev, T, P, Qs, toStart);
  MakeStraightCornerEdge(T, Scur, P, Qe, toEnd);
  FileCornerPair(cornerPairs, key, PrevCoedge(bandBottomPolygon, key), key, toStart, key, key,
                 toEnd);
}

bool SlopeEngine::BuildCornerAtSplitEdge(const CoedgeKey& key, const CoedgeStateMap& coedgeStates,
                                         const SurfaceTable& sideSurfaces,
                                         CornerRecordMap& cornerRecords,
                                         CrossRecordMap& crossRecords) {
  const auto partner = touchPartners.find(key);
  if (partner == touchPartners.end() || StateOf(coedgeStates, key).edgeKind != kEdgeSplit ||
      StateOf(coedgeStates, partner->second).edgeKind != kEdgeSplit) {
    ok = false;
    return false;
  }
  const CoedgeKey K = partner->second;
  const CoedgeKey p = PrevCoedge(bandBottomPolygon, key);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  const CSurface* SK = TableSurface(sideSurfaces, K);

  CornerEdgeCurves corner;
  IntersectSideSurfacesUpward(TableSurface(sideSurfaces, p), Scur, corner);
  FileCornerRecord(cornerRecords, key, p, key, corner);

  // The two splitting faces meet along a curve that the face of key keeps from its lowest
  // point on, running with increasing u on key's surface.
  CornerEdgeCurves cross;
  IntersectSideSurfacesUpward(Scur, SK, cross);
  if (!cross.IsComplete()) return true;
  if (cross.pcurve1->StartVt().x > g_DistEpsilon) cross.Reverse();
  ExtremalPoint lowest, highest;
  lowest.value = 1e100;
  highest.value = -1e100;
  // A cut at an unknown point would keep an arbitrary piece of the curve.
  if (!Curve3dExtremalPoints(cross.curve.Get(), frame.Z, lowest, highest)) {
    ok = false;
    return false;
  }
  CutCornerEdgeAtPoint(Scur, SK, cross, lowest.point, false);
  FileCrossRecord(crossRecords, key, K, 3, 3, cross);
  return true;
}

void SlopeEngine::BuildCornerAtTouchingVertex(const CoedgeKey& key,
                                              const CoedgeStateMap& coedgeStates,
                                              const SurfaceTable& sideSurfaces,
                                              CornerRecordMap& cornerRecords,
                                              CrossRecordMap& crossRecords) {
  const CoedgeKey p = PrevCoedge(bandBottomPolygon, key);
  const CoedgeKey n = NextCoedge(bandBottomPolygon, key);
  const CSurface* Sprev = TableSurface(sideSurfaces, p);
  const CSurface* Scur = TableSurface(sideSurfaces, key);
  // The splitting coedge K that the vertex runs into and its seam point X.
  auto touched = [&](const CoedgeKey& vertexKey, CoedgeKey& K) -> const CVec3<double>* {
    const auto partner = cornerPartners.find(vertexKey);
    if (partner == cornerPartners.end()) return nullptr;
    K = partner->second;
    return FindSeamPoint(K);
  };
  CoedgeKey K;
  if (StateOf(coedgeStates, key).cornerKind == kCornerOnSplitEdge) {
    // The start vertex: below X the corner of prev and key, above it key's face meets K's.
    const CVec3<double>* X = touched(key, K);
    if (!X) return;
    const CSurface* SK = TableSurface(sideSurfaces, K);
    CornerEdgeCurves cross, corner;
    IntersectSideSurfacesUpward(Scur, SK, cross);
    CutCornerEdgeAtPoint(Scur, SK, cross, *X, false);
    FileCrossRecord(crossRecords, key, K, 0, 3, cross);
    IntersectSideSurfacesUpward(Sprev, Scur, corner);
    CutCornerEdgeAtPoint(Sprev, Scur, corner, *X, true);
    FileCornerRecord(cornerRecords, key, p, key, corner);
  } else if (StateOf(coedgeStates, n).cornerKind == kCornerOnSplitEdge) {
    // The end vertex: the corner at the start is whole; key's face meets K's above X.
    CornerEdgeCurves corner, cross;
    IntersectSideSurfacesUpward(Sprev, Scur, corner);
    FileCornerRecord(cornerRecords, key, p, key, corner);
    const CVec3<double>* X = touched(n, K);
    if (!X) return;
    const CSurface* SK = TableSurface(sideSurfaces, K);
    IntersectSideSurfacesUpward(Scur, SK, cross);
    CutCornerEdgeAtPoint(Scur, SK, cross, *X, false);
    FileCrossRecord(crossRecords, key, K, 2, 3, cross);
  }
}

}  // namespace ormo
