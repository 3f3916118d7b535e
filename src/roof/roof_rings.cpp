// The footprint as the skeleton engine's input: edges with a height moved outward, one ring of
// straight records per loop (arcs cut into chords), and the engine run.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

bool CRoofBuilder::createTPolygons() {
  m_rings.clear();
  if (!offsetPolygon()) return false;
  return genTPolygons();
}

// An edge of height h moves outward by h / tan(angle), so that its slope, rising from z = 0
// at the moved edge, passes through the footprint edge at height h. The kernel's offset moves
// an edge to its left for a positive distance; the roof region lies to the left of every
// loop, so every loop gets -d.
// A lowered edge (h < 0) moves inward, and where its neighbours move further than it (or the
// corners are sharp enough) they may close over a short edge before the move ends: at z = 0 the
// edge has no length left, the skeleton there would have no face for it and the lowering could
// not run one down to the footprint, so the footprint is refused (the offset has fewer edges).
bool CRoofBuilder::offsetPolygon() {
  std::vector<double> distances;
  bool allZero = true;
  for (const tLine* r : m_edges) {
    double d = r->edgeHeight / std::tan(r->angle);
    distances.push_back(-d);
    if (!(std::fabs(d) <= g_DistEpsilon)) allZero = false;
  }
  for (double d : distances) {
    if (!std::isfinite(d)) {
      m_error = kOffsetPolygon;
      return false;
    }
  }
  if (allZero) {
    m_offsetPolygon = m_workPolygon->Clone();
  } else {
    CPolygon* out = nullptr;
    COffsetCoedgeMap* map =
        PolygonOffset(m_workPolygon, out, distances, kOffsetConnectSharp, 0.0001);
    ScopeGuard release([&] {
      ReleaseObject(out);
      delete map;
    });
    if (!map || !out || out->CoedgeCount() != m_workPolygon->CoedgeCount()) {
      m_error = kOffsetPolygon;
      return false;
    }
    CPolygon* offset = new CPolygon;
    for (int l = 0; l < m_workPolygon->LoopCount(); ++l) {
      CLoop* loop = new CLoop;
      for (int j = 0; j < m_workPolygon->GetLoop(l)->CoedgeCount(); ++j) {
        CoedgeIndexStru index(-1, -1);
        CCurve2d* curve = nullptr;
        if (map->GetCOffsetCoedge(l, j, index)) curve = out->GetCurve(index.second, l);
        if (!curve) {
          loop->Free();
          offset->Free();
          m_error = kOffsetPolygon;
          return false;
        }
        loop->AddCurve(curve->Clone(), false);
      }
      offset->AddLoop(loop, true);
    }
    m_offsetPolygon = offset;
  }
  int i = 0;
  for (int l = 0; l < m_offsetPolygon->LoopCount(); ++l) {
    CLoop* loop = m_offsetPolygon->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) m_edges[i++]->outlineCurve = loop->GetCurve(c);
  }
  return true;
}

namespace {

tLine* RingRecord(const tLine* r, const CVec2<double>& from, const CVec2<double>& to) {
  tLine* record = new tLine;
  record->curve = r->curve;
  record->outlineCurve = r->outlineCurve;
  record->angle = r->angle;
  record->vertical = r->vertical;
  record->edgeHeight = r->edgeHeight;
  record->loopIndex = r->loopIndex;
  record->edgeIndex = r->edgeIndex;
  record->segment = new CLine2d(from, to);
  return record;
}

// An arc is convex when it bulges out of the roof region: to the right of its chord on the
// outline, to the left on a hole.
bool ArcConvex(const CCurve2d* arc, int loopIndex) {
  CVec2<double> s = arc->StartPoint(), e = arc->EndPoint();
  CInterval<double> r = arc->GetRange();
  CVec2<double> m = arc->GetPoint(0.5 * (r.low + r.high));
  CVec2<double> u = e - s, w = m - s;
  double phi = std::atan2(u.x * w.y - u.y * w.x, u.Dot(w));
  return (loopIndex == 0 && phi <= 0) || (loopIndex > 0 && phi > 0);
}

}  // namespace

bool CRoofBuilder::genTPolygons() {
  int k = m_footprint->LoopCount() > 0 ? m_footprint->GetLoop(0)->CoedgeCount() : 0;
  for (int l = 1; l < m_footprint->LoopCount(); ++l) {
    int count = m_footprint->GetLoop(l)->CoedgeCount();
    bool allVertical = true;
    for (int i = k; i < k + count; ++i) allVertical = allVertical && m_edges[i]->vertical;
    if (allVertical || count == 0) m_gableLoops.push_back(l);
    k += count;
  }
  k = 0;
  int arcs = 0;
  for (int l = 0; l < m_footprint->LoopCount(); ++l) {
    int count = m_footprint->GetLoop(l)->CoedgeCount();
    if (std::find(m_gableLoops.begin(), m_gableLoops.end(), l) != m_gableLoops.end()) {
      k += count;
      continue;
    }
    std::vector<tLine*>* ring = new std::vector<tLine*>;
    for (int c = 0; c < count; ++c, ++k) {
      tLine* r = m_edges[k];
      CCurve2d* src = r->outlineCurve;
      if (!src) continue;
      if (src->Type() == kCurve2dLine) {
        ring->push_back(RingRecord(r, src->StartPoint(), src->EndPoint()));
      } else if (src->Type() == kCurve2dArc && r->vertical) {
        tLine* record = RingRecord(r, src->StartPoint(), src->EndPoint());
        record->arcConvex = ArcConvex(src, r->loopIndex);
        ring->push_back(record);
      } else if (src->Type() == kCurve2dArc) {
        int n = std::min(10, static_cast<int>(10 * src->Length() / m_minEdgeLength + 0.5)) + arcs;
        ++arcs;
        CInterval<double> range = src->GetRange();
        double dt = std::fabs(range.high - range.low) / std::max(n, 1);
        bool convex = ArcConvex(src, r->loopIndex);
        for (int s = 0; s < n; ++s) {
          tLine* record = RingRecord(r, src->GetPoint(range.low + s * dt),
                                     src->GetPoint(range.low + (s + 1) * dt));
          record->arcConvex = convex;
          ring->push_back(record);
        }
      }
    }
    m_rings.push_back(ring);
  }
  return true;
}

bool CRoofBuilder::addPolygons() {
  m_skeleton = new ssSkeleton;
  if (m_rings.empty()) return true;
  m_skeleton->AddOuterPolygon(m_rings[0]);
  for (size_t i = 1; i < m_rings.size(); ++i) m_skeleton->AddInnerPolygon(m_rings[i]);
  return true;
}

// A run that does not finish leaves open or missing faces: no shell is built from them.
bool CRoofBuilder::extractSkeleton() {
  if (m_skeleton->ExtractSkeleton(DBL_MAX)) return true;
  m_error = kShell;
  return false;
}

}  // namespace ormo
