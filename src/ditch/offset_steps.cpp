// The slab of one face over the kernel's stepped offset (see Offset bodies in ditch_internal.h).
//
// The offset of the face's polygon from t = 0 to t = 1 changes its coedges only inside the
// intervals that StepOffset_A hands out; in the gaps between them the polygon keeps its coedges
// and every coedge moves along its own line. So the slab is built from stages at depths
// distance * t below the face: a bridge across each gap, ruled coedge by coedge between the
// polygons at its two ends, and a prism of the end polygon across each interval.
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The surface moved down to depth (mm) along Nd: a new surface.
CSurface* SurfaceAtDepth(const CSurface& surface, const FaceNormals& normals, double depth) {
  CSurface* moved = surface.Clone();
  moved->Translate(normals.Nd * depth);
  return moved;
}

// A gap whose two stages lie at one depth (an interval that starts at t = 0, or one that ends at
// t = 1) holds nothing to bridge.
bool GapHasHeight(double ta, double tb, double distance) {
  return IsOffsetDistance((tb - ta) * distance);
}

// The stage polygon as connected pieces (one outer loop with its holes each), with the input
// loops of each: a polygon that the offset has parted into islands makes a face of several
// outer loops, which no solid can be bounded by.
struct StagePieces {
  std::vector<CPolygon*> pieces;
  std::vector<std::vector<int>> loops;

  explicit StagePieces(const CPolygon& polygon) {
    if (!polygon.CreateConnectedPolygons(pieces, loops, true)) pieces.clear();
  }
  StagePieces(const StagePieces&) = delete;
  StagePieces& operator=(const StagePieces&) = delete;
  ~StagePieces() { ReleaseAll(pieces); }
};

// The lumps joined into one body without a Boolean (they are apart); null when one is missing.
// Takes the lumps.
CBody* JoinLumps(std::vector<CBrepBody*>& lumps) {
  CBrepBody* joined = nullptr;
  bool complete = true;
  for (CBrepBody*& lump : lumps) {
    if (!lump) {
      complete = false;
    } else if (!joined) {
      joined = lump;
      lump = nullptr;
    } else {
      joined->MergeBody(lump);
    }
  }
  ReleaseAll(lumps);
  lumps.clear();
  if (!complete) ReleaseAndForget(joined);
  return joined;
}

// The prism of one connected polygon on surface at depth distance * e, swept up by distance * w.
CBrepBody* PrismOfPiece(CPolygon* polygon, const CSurface& surface, double e, double w,
                        double distance, const FaceNormals& normals, const CFace& face) {
  GBodyBuilder builder(true, true);
  CSurface* moved = SurfaceAtDepth(surface, normals, distance * e);
  CBrepBody* shell = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(moved);
    ReleaseObject(shell);
  });
  if (!builder.CreateShell(shell, moved, polygon, face.GetSameDir(), false)) return nullptr;
  return builder.TranslateShellBody(shell, {0, 0, 0}, normals.Nu * (distance * w));
}

// The bridge between two connected polygons whose loops correspond one for one.
CBrepBody* BridgeOfPiece(CPolygon* pa, double ta, CPolygon* pb, double tb,
                         const COffsetCoedgeMap& map, const CSurface& surface, double distance,
                         const FaceNormals& normals, OffsetMode mode) {
  GArchiBodyBuilder builder(true);
  CSurface* nearSurface = SurfaceAtDepth(surface, normals, distance * ta);
  CSurface* farSurface = SurfaceAtDepth(surface, normals, distance * tb);
  CBrepBody* shellA = nullptr;
  CBrepBody* shellB = nullptr;
  CBrepBody* bridge = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(nearSurface);
    ReleaseObject(farSurface);
    ReleaseObject(shellA);
    ReleaseObject(shellB);
    ReleaseObject(bridge);
  });
  // The cap nearer the face faces towards it, the farther one away from it.
  const bool farSense = normals.MovedSense(distance);
  if (!builder.CreateShell(shellA, nearSurface, pa, !farSense, false) ||
      !builder.CreateShell(shellB, farSurface, pb, farSense, false))
    return nullptr;
  bridge = CloseOffsetSlab(*shellA, *shellB, map, false, mode);
  if (!bridge || !bridge->IsValid(0x101F)) return nullptr;
  CBrepBody* result = bridge;
  bridge = nullptr;
  return result;
}

}  // namespace

CBody* CreateOffsetFaceShell(const COffsetInterval& interval, const CSurface& surface,
                             double distance, const FaceNormals& normals, const CFace& face) {
  if (!interval.EndPolygon()) return nullptr;
  StagePieces stage(*interval.EndPolygon());
  std::vector<CBrepBody*> prisms;
  for (CPolygon* piece : stage.pieces)
    prisms.push_back(
        PrismOfPiece(piece, surface, interval.End(), interval.Weight(), distance, normals, face));
  return JoinLumps(prisms);
}

CBody* BuildOffsetStageBridge(CPolygon* pa, double ta, CPolygon* pb, double tb,
                              const COffsetCoedgeMap* map, const CSurface& surface, double distance,
                              const FaceNormals& normals, OffsetMode mode) {
  if (!pa || !pb || !map || pa->LoopCount() != pb->LoopCount()) return nullptr;
  if (pa->IsConnectedPolygon())
    return BridgeOfPiece(pa, ta, pb, tb, *map, surface, distance, normals, mode);
  // One bridge per island of pa, down to the same loops of pb (loop l of pa is bridged to loop
  // l of pb), with the part of the map that pairs their coedges.
  StagePieces stage(*pa);
  std::vector<CBrepBody*> bridges;
  for (size_t p = 0; p < stage.pieces.size(); ++p) {
    const std::vector<int>& loops = stage.loops[p];
    CPolygon* below = new CPolygon();
    ScopeGuard releaseBelow([&] { ReleaseObject(below); });
    for (int l : loops) below->AddLoop(pb->GetLoop(l)->Clone(), true);
    COffsetCoedgeMap part;
    part.Resize(stage.pieces[p], below);
    for (size_t k = 0; k < loops.size(); ++k)
      for (int i = 0; i < pa->GetLoop(loops[k])->CoedgeCount(); ++i) {
        CoedgeIndexStru partner(-1, -1);
        if (map->GetCOffsetCoedge(loops[k], i, partner))
          part.SetCOffsetCoedge(static_cast<int>(k), i, {static_cast<int>(k), partner.second});
      }
    bridges.push_back(
        BridgeOfPiece(stage.pieces[p], ta, below, tb, part, surface, distance, normals, mode));
  }
  return JoinLumps(bridges);
}

CBody* StepOffsetFacePiece(CPolygon* polygon, const std::vector<double>& distances, double distance,
                           const CFace& face, double diag, OffsetMode mode) {
  if (!polygon || !face.Surface() || !IsOffsetDistance(distance)) return nullptr;
  std::vector<COffsetInterval*> intervals;
  CPolygon* final = StepOffset_A(polygon, distances, intervals, 0.05);
  CSurface* extended = nullptr;
  std::vector<CBody*> pieces;
  CBody* united = nullptr;
  ScopeGuard release([&] {
    CleanupOffsetIntervals(intervals, final);
    ReleaseObject(extended);
    ReleaseAll(pieces);
    ReleaseObject(united);
  });
  const FaceNormals normals(*face.Surface());
  extended = ExtendSurfaceAllSides(face.Surface(), diag);
  if (!extended) return nullptr;

  // Each stage: the last interval whose end polygon is left, or the face itself.
  CPolygon* stage = polygon;
  double stageT = 0.0;
  for (const COffsetInterval* interval : intervals) {
    const bool left = interval->EndPolygon() && !interval->EndPolygon()->IsEmpty();
    if (left) {
      CBody* prism = CreateOffsetFaceShell(*interval, *extended, distance, normals, face);
      if (!prism) return nullptr;
      pieces.push_back(prism);
    }
    if (GapHasHeight(stageT, interval->Start(), distance)) {
      CBody* bridge =
          BuildOffsetStageBridge(stage, stageT, interval->StartPolygon(), interval->Start(),
                                 interval->StartMap(), *extended, distance, normals, mode);
      if (!bridge) return nullptr;
      pieces.push_back(bridge);
    }
    if (left) {
      stage = interval->EndPolygon();
      stageT = interval->End();
    }
  }
  // The gap above the last interval down to the full offset, which keeps the last interval's
  // coedges one for one; nothing when the face has shrunk away.
  if (final && !final->IsEmpty() && !intervals.empty()) {
    CPolygon* last = intervals.back()->EndPolygon();
    const double lastT = intervals.back()->End();
    if (last && GapHasHeight(lastT, 1.0, distance)) {
      COffsetCoedgeMap identity;
      identity.InitOneToOneMap(last);
      CBody* bridge = BuildOffsetStageBridge(last, lastT, final, 1.0, &identity, *extended,
                                             distance, normals, mode);
      if (!bridge) return nullptr;
      pieces.push_back(bridge);
    }
  }
  CBooleanOperate op(true, true, true, true);
  for (const CBody* piece : pieces) UniteInto(op, united, piece);
  CBody* result = united;
  united = nullptr;
  return result;
}

}  // namespace ormo
