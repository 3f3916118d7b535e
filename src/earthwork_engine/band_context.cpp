// The current band of the assembly: its frames and polygons, the images of its coedges, the
// band maps and the tables of surfaces keyed by bottom coedge.
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// Works from intervalIndex, so the pass sets that index before each call. Interval bounds are
// fractions of the full height: with height 2000, start 0.25 and end 0.75, the frames lie at 500
// and 1500 and bandHeight is 1000.
void SlopeEngine::SetBandFrames() {
  currentInterval = intervalIndex < intervals.size() ? intervals[intervalIndex] : nullptr;
  if (!currentInterval) {
    // Clearing the polygons makes HasBand false, so no step can go on with the previous band's
    // geometry.
    bandBottomPolygon = nullptr;
    bandTopPolygon = nullptr;
    bandHeight = 0;
    ok = false;
    return;
  }
  const double s = currentInterval->Start();
  const double e = currentInterval->End();
  bandFrameA = RaiseFrame(frame, height * s);
  bandFrameB = RaiseFrame(frame, height * e);
  bandBottomPolygon = currentInterval->StartPolygon();
  bandTopPolygon = currentInterval->EndPolygon();
  bandHeight = (e - s) * height;
}

bool SlopeEngine::HasBand() const { return currentInterval && bandBottomPolygon && bandTopPolygon; }

bool SlopeEngine::BandImage(const CoedgeKey& k, CoedgeKey& image) const {
  image = kNoCoedge;
  if (!currentInterval || !IntervalImage(*currentInterval, k, image)) return false;
  // An image outside the top polygon (a map that does not fit it) is no image.
  if (!PolygonCurve(bandTopPolygon, image)) {
    // ClassifyCornerTouch reads the image without testing the result, so a rejected index must not
    // stay in it.
    image = kNoCoedge;
    return false;
  }
  return true;
}

// The pointer refers to the entry in seamPoints and must not be kept past ClearBandMaps.
const CVec3<double>* SlopeEngine::FindSeamPoint(const CoedgeKey& k) const {
  const auto it = seamPoints.find(k);
  return it == seamPoints.end() ? nullptr : &it->second;
}

void SlopeEngine::RecordSeamPoint(const CoedgeKey& k, const CVec3<double>& p) {
  // The first point recorded for a coedge stays; emplace ignores later ones.
  seamPoints.emplace(k, p);
}

void SlopeEngine::ClearBandMaps() {
  cornerPartners.clear();
  touchPartners.clear();
  splitPieces.clear();
  seamPoints.clear();
}

// -----------------------------------------------------------------------------------------------
// Coedges of a polygon

CCurve2d* PolygonCurve(const CPolygon* polygon, const CoedgeKey& k) {
  if (!polygon || k.first < 0 || k.first >= polygon->LoopCount()) return nullptr;
  const CLoop* loop = polygon->GetLoop(k.first);
  if (!loop || k.second < 0 || k.second >= loop->CoedgeCount()) return nullptr;
  return loop->GetCurve(k.second);
}

int LoopCoedgeCount(const CPolygon* polygon, int loop) {
  if (!polygon || loop < 0 || loop >= polygon->LoopCount()) return 0;
  const CLoop* l = polygon->GetLoop(loop);
  // A count of 0 ends loops over the coedges at once and makes PrevCoedge and NextCoedge return
  // kNoCoedge before they divide by it.
  return l ? l->CoedgeCount() : 0;
}

CoedgeKey PrevCoedge(const CPolygon* polygon, const CoedgeKey& k) {
  const int n = LoopCoedgeCount(polygon, k.first);
  if (n == 0) return kNoCoedge;
  // Adding n keeps the remainder from going negative: in a loop of 4, coedge 0 gives (0 - 1 + 4) %
  // 4 = 3.
  return {k.first, (k.second - 1 + n) % n};
}

CoedgeKey NextCoedge(const CPolygon* polygon, const CoedgeKey& k) {
  const int n = LoopCoedgeCount(polygon, k.first);
  if (n == 0) return kNoCoedge;
  return {k.first, (k.second + 1) % n};
}

// -----------------------------------------------------------------------------------------------
// Band tables

BandCoedgeState StateOf(const CoedgeStateMap& states, const CoedgeKey& key) {
  const auto it = states.find(key);
  return it == states.end() ? BandCoedgeState() : it->second;
}

void StoreSurface(SurfaceTable& table, const CoedgeKey& k, CSurface* surface) {
  if (!surface) return;
  // The table takes over the surface. Under a key already present the earlier one stays and the
  // new one is freed, so the caller must not use its pointer afterwards.
  if (!table.emplace(k, surface).second) surface->Free();
}

void ReleaseSurfaceTable(SurfaceTable& table) {
  for (auto& entry : table) ReleaseObject(entry.second);
  table.clear();
}

// The table keeps ownership. RebuildCircleSurfaces replaces entries, so a pointer fetched before
// it may be stale.
CSurface* TableSurface(const SurfaceTable& table, const CoedgeKey& k) {
  const auto it = table.find(k);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace ormo
