// The band assembly: one bottom-up pass over the gaps and bands of the offset intervals, the
// steps of one band, and the base and top faces of the body.
#include <utility>
#include <vector>

#include "earthwork_engine/corner_edges.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// The base plane before its loops exist reaches everywhere (mm); ShrinkSurfaces trims it.
constexpr double kUnbounded = 1e100;
// Margin of the top face's plane around the offset polygon (mm).
constexpr double kTopPlaneMargin = 5.0;

// Some coedge of the band changes at its start vertex or on itself.
bool HasChangingCoedge(const CoedgeStateMap& states) {
  for (const auto& entry : states)
    if (entry.second.cornerKind != kCornerKept || entry.second.edgeKind != kEdgeKept) return true;
  return false;
}

}  // namespace

BandTables::~BandTables() {
  ReleaseSurfaceTable(sideSurfaces);
  ReleaseSurfaceTable(extraSurfaces);
}

// -----------------------------------------------------------------------------------------------
// The pass

void SlopeEngine::AssembleBands(CBrepBody* body) {
  if (!body || intervals.empty() || !workingPolygon || !offsetPolygon) {
    ok = false;
    return;
  }
  for (const COffsetInterval* interval : intervals)
    if (!interval || !interval->StartPolygon() || !interval->EndPolygon()) {
      ok = false;
      return;
    }
  const size_t n = intervals.size();
  const bool atBase = intervals.front()->Start() < g_DistEpsilon;
  const bool atTop = 1.0 - intervals.back()->End() < g_DistEpsilon;
  CoedgeNumberMap topEdgePositions;
  CoedgeNumberMap facesBelow;
  CoedgeNumberMap gapFaces;

  // A first band starting at 0 binds its bottom edges to the base itself; otherwise the base
  // carries the working polygon and gap 0 rises from it.
  if (atBase)
    AddBasePlaneFace(frame, body);
  else
    AddPolygonBaseFace(frame, body, workingPolygon);

  // Steps m = 0 .. 2n: even m the gap k = m / 2 below interval k, odd m the band over interval
  // (m - 1) / 2.
  for (size_t m = 0; m <= 2 * n && ok; ++m) {
    if (m % 2 == 1) {
      intervalIndex = (m - 1) / 2;
      SetBandFrames();
      if (ok) AssembleBand(body, topEdgePositions, facesBelow);
      continue;
    }
    const size_t k = m / 2;
    if ((k == 0 && atBase) || (k == n && atTop)) continue;
    BuildGapFaces(body, topEdgePositions, facesBelow, gapFaces, k);
    if (k != 0) {
      topEdgePositions.clear();
      facesBelow.clear();
    }
    if (k != n) gapFaces.clear();
  }
  if (!ok) return;
  if (atTop) {
    intervalIndex = n - 1;
    SetBandFrames();
    AddTopCapOnBand(body, topEdgePositions, facesBelow);
  } else {
    AddTopCapOnGap(body, gapFaces);
  }
}

void SlopeEngine::AssembleBand(CBrepBody* body, CoedgeNumberMap& topEdgePositions,
                               CoedgeNumberMap& facesBelow) {
  BandTables tables;
  // The band maps hold this band's entries only, whichever step the band ends at: entries
  // left behind would reach the next band or the next polygon.
  ScopeGuard clearBandMaps([&] { ClearBandMaps(); });
  AssembleBandSteps(body, tables, topEdgePositions, facesBelow);
}

void SlopeEngine::AssembleBandSteps(CBrepBody* body, BandTables& t,
                                    CoedgeNumberMap& topEdgePositions,
                                    CoedgeNumberMap& facesBelow) {
  if (!body || !HasBand()) {
    ok = false;
    return;
  }
  ClassifyBandCorners(t.coedgeStates);
  ClassifyBandCoedges(t.coedgeStates);
  if (!ok) return;
  // A band in which nothing changes is no band this engine builds.
  if (!HasChangingCoedge(t.coedgeStates)) {
    ok = false;
    return;
  }
  BuildBandSideSurfaces(t.coedgeStates, t.sideSurfaces, t.extraSurfaces);
  if (!ok) return;
  ComputeCornerSeamPoints(t.coedgeStates, t.sideSurfaces);
  CheckSeamPointHeights();
  if (!ok) return;

  AlignCircleSeams(t.coedgeStates);
  RebuildCircleSurfaces(t.coedgeStates, t.sideSurfaces);
  AddBandFaces(body, t, facesBelow);
  BuildBandCornerEdges(t.coedgeStates, t.sideSurfaces, t.extraSurfaces, t.cornerRecords,
                       t.cornerPairs, t.crossRecords);
  if (!ok) return;

  CountCornerPieces(t);
  AddBandBottomEdges(body, t);
  CollectBottomPcurves(t);
  AddCornerEdges(body, t, t.crossRecords);
  if (!ok) return;

  if (intervalIndex == 0 && currentInterval->Start() < g_DistEpsilon)
    AddBaseFaceLoops(body, t.bottomEdges);

  RecordTopEdgePositions(t, topEdgePositions);
  NumberTopEdges(body, t);
  CheckSideChains(t);
  if (!ok) return;
  OrderSideChains(t);
  if (!ok) return;
  NumberCornerTopEdges(body, t);
  BuildBandFaceLoops(body, t);
}

void SlopeEngine::CheckSeamPointHeights() {
  const double bottom = HeightInFrame(frame, bandFrameA.origin) - g_DistEpsilon;
  const double top = HeightInFrame(frame, bandFrameB.origin) + g_DistEpsilon;
  for (const auto& entry : seamPoints) {
    const double z = HeightInFrame(frame, entry.second);
    if (!(z >= bottom && z <= top)) ok = false;
  }
}

std::pair<int, int> FaceBelowTopCoedge(const COffsetInterval& interval, const CoedgeKey& top,
                                         const CoedgeNumberMap& topEdgePositions,
                                         const CoedgeNumberMap& facesBelow) {
  CoedgeKey band;
  if (IntervalBandCoedge(interval, top, band))
    return {NumberOf(facesBelow, band), NumberOf(topEdgePositions, top)};
  // A top coedge that began at a corner inside the band: the extra face made just before the
  // side face of the next coedge carries its edge at position 2.
  CoedgeKey nextBand = kNoCoedge;
  IntervalBandCoedge(interval, NextCoedge(interval.EndPolygon(), top), nextBand);
  return {NumberOf(facesBelow, nextBand) - 1, 2};
}

// -----------------------------------------------------------------------------------------------
// Base and top faces

void SlopeEngine::AddBasePlaneFace(const CCoord3<double>& baseFrame, CBrepBody* body) {
  const RefPtr<CPlane> plane(new CPlane(baseFrame.origin, baseFrame.X, baseFrame.Y,
                                        CInterval<double>(-kUnbounded, kUnbounded),
                                        CInterval<double>(-kUnbounded, kUnbounded)));
  // The face's outward normal is opposite to the plane's: it faces down.
  body->AddFace(plane.Get(), false, false);
}

void SlopeEngine::AddBaseFaceLoops(CBrepBody* body, const CoedgeNumberMap& bottomEdges) {
  CFace* face = body->GetFace(0);
  if (!face || !workingPolygon) return;
  CBox2<double> faceBox;
  for (int i = 0; i < workingPolygon->LoopCount(); ++i) {
    const CLoop* source = workingPolygon->GetLoop(i);
    CLoopEx* loop = face->GetLoopEx(face->AddLoop());
    CBox2<double> loopBox;
    for (int j = 0; j < source->CoedgeCount(); ++j) {
      const RefPtr<CCurve2d> curve(source->GetCurve(j)->Clone());
      loopBox.Add(curve->Box());
      loop->AddCurve(curve.Get(), NumberOf(bottomEdges, {i, j}), true, false);
    }
    loop->SetBox(loopBox);
    faceBox.Add(loopBox);
  }
  face->SetBox(faceBox);
}

void SlopeEngine::AddTopCapOnBand(CBrepBody* body, const CoedgeNumberMap& topEdgePositions,
                                  const CoedgeNumberMap& facesBelow) {
  // The offset polygon is the last interval's end polygon, coedge for coedge.
  AddTopCap(body, [&](const CoedgeKey& k) {
    return FaceBelowTopCoedge(*currentInterval, k, topEdgePositions, facesBelow);
  });
}

void SlopeEngine::AddTopCapOnGap(CBrepBody* body, const CoedgeNumberMap& gapFaces) {
  const std::vector<int> faces = AddTopCap(
      body, [&](const CoedgeKey& k) { return std::make_pair(NumberOf(gapFaces, k), 3); });
  if (faceTags)
    for (size_t i = 0; i < faces.size(); ++i) AddFaceTag(*faceTags, body, kFaceTagTop);
}

std::vector<int> SlopeEngine::AddTopCap(
    CBrepBody* body, const std::function<std::pair<int, int>(const CoedgeKey&)>& below) {
  // One face per connected piece of the offset polygon (an outer loop and its holes): a face
  // bounds one region. The loops keep the polygon's order, so the edges are created in its
  // coedge order, the numbers the steps below predicted.
  std::vector<CPolygon*> pieces;
  std::vector<std::vector<int>> pieceLoops;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  if (!offsetPolygon->CreateConnectedPolygons(pieces, pieceLoops, false) || pieces.empty())
    return {};
  std::vector<int> pieceOfLoop(offsetPolygon->LoopCount(), 0);
  for (size_t p = 0; p < pieceLoops.size(); ++p)
    for (int l : pieceLoops[p])
      if (l >= 0 && l < offsetPolygon->LoopCount()) pieceOfLoop[l] = static_cast<int>(p);

  const CCoord3<double> topFrame = RaiseFrame(frame, height);
  std::vector<int> faces;
  for (const CPolygon* piece : pieces) {
    const RefPtr<CPlane> plane(new CPlane());
    plane->SetCoordinate(topFrame);
    const CBox2<double> box = piece->Box();
    plane->SetRangeU(box.min.x - kTopPlaneMargin, box.max.x + kTopPlaneMargin);
    plane->SetRangeV(box.min.y - kTopPlaneMargin, box.max.y + kTopPlaneMargin);
    faces.push_back(body->AddFace(plane.Get(), true, false));
  }

  std::vector<CBox2<double>> faceBoxes(faces.size());
  for (int i = 0; i < offsetPolygon->LoopCount(); ++i) {
    const int p = pieceOfLoop[i];
    const int f = faces[p];
    CFace* face = body->GetFace(f);
    const CLoop* source = offsetPolygon->GetLoop(i);
    const int l = face->AddLoop();
    CLoopEx* loop = face->GetLoopEx(l);
    CBox2<double> loopBox;
    for (int j = 0; j < source->CoedgeCount(); ++j) {
      const CCurve2d* curve = source->GetCurve(j);
      const RefPtr<CCurve3d> edgeCurve(
          new CPlaneCurve3d(topFrame.origin, topFrame.X, topFrame.Y, curve));
      const std::pair<int, int> under = below({i, j});
      const int e = body->AddEdge(edgeCurve.Get(), under.first, 0, under.second, f, l, j, false);
      const RefPtr<CCurve2d> pcurve(curve->Clone());
      loopBox.Add(pcurve->Box());
      loop->AddCurve(pcurve.Get(), e, true, false);
    }
    loop->SetBox(loopBox);
    faceBoxes[p].Add(loopBox);
  }
  for (size_t p = 0; p < faces.size(); ++p) body->GetFace(faces[p])->SetBox(faceBoxes[p]);
  return faces;
}

// -----------------------------------------------------------------------------------------------
// Helpers

CVec3<double> PointToFrameLocal(const CVec3<double>& p, const CCoord3<double>& f) {
  return f.WorldToLocal(p);
}

int GlobalCoedgeIndex(const CPolygon* polygon, const CoedgeKey& k) {
  int index = 0;
  for (int l = 0; l < k.first; ++l) index += LoopCoedgeCount(polygon, l);
  return index + k.second;
}

int NumberOf(const CoedgeNumberMap& table, const CoedgeKey& k) {
  const auto it = table.find(k);
  return it == table.end() ? 0 : it->second;
}

}  // namespace ormo
