// The events of a band's coedges: at each coedge's start vertex (cornerKind) and on the coedge
// itself (edgeKind), found by comparing the band's bottom polygon with its top polygon through
// the interval's maps; the seams of full circles from band to band.
#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// A coedge and its image whose unit start tangents sum to at most this squared length run
// nearly opposite ways (0.1 squared, as the threshold has always been written)...
constexpr double kOppositeTangents = 0.010000000000000002;
// ... and two lines within this of exactly opposite are a reversed line.
constexpr double kReversedLineTangents = 1e-8;
// A band that starts within this of t = 0 starts at the base: nothing may vanish in it.
constexpr double kBaseStart = 1e-12;
// A line whose length changes by more than this fraction is stretched.
constexpr double kStretch = 0.1;
// A vertex touches a coedge nearer than this fraction of the coedge's length, and touches it
// near an end within min(kTouchEnd, that distance) of the end.
constexpr double kTouchFraction = 0.1;
constexpr double kTouchEnd = 0.1;
// A coedge touches another nearer than this fraction of the polygon's box diagonal.
constexpr double kTouchedFraction = 1e-3;
// Below this length the direction towards a seam point counts as none.
constexpr double kUnitLength = 2.220446049250313e-16;

double SquaredDistance(const CVec2<double>& a, const CVec2<double>& b) {
  return (a - b).SquareLength();
}

// Farther than r from both ends of the curve (squared distances against r^2).
bool AwayFromEnds(const CCurve2d& curve, const CVec2<double>& q, double r) {
  return SquaredDistance(q, curve.StartPoint()) > r * r &&
         SquaredDistance(q, curve.EndPoint()) > r * r;
}

double ParamSpan(const CCurve2d& curve) { return std::fabs(curve.EndT() - curve.StartT()); }

// The order of two split pieces P, Q along the source curve c: true when Q comes first.
// Lines compare their start points along c's direction; arcs compare the middles of the
// pieces, brought onto c's circle, by their parameters on c.
bool QComesFirst(const CCurve2d& c, const CCurve2d& P, const CCurve2d& Q, bool& known) {
  known = true;
  if (P.Type() == kCurve2dLine)
    return (Q.StartPoint() - P.StartPoint()) * c.StartVt() <= g_DistEpsilon;
  if (P.Type() == kCurve2dArc && Q.Type() == kCurve2dArc && c.Type() == kCurve2dArc) {
    const CArc2d& arc = static_cast<const CArc2d&>(c);
    auto onSource = [&](const CCurve2d& piece) {
      const CArc2d& a = static_cast<const CArc2d&>(piece);
      const CVec2<double> centre = a.CenterPt();
      const CVec2<double> mid = a.GetPoint(a.GetRange().Middle());
      return centre + (mid - centre) * (arc.Radius() / a.Radius());
    };
    const double tP = c.GetNearestT(onSource(P), g_DistEpsilon);
    const double tQ = c.GetNearestT(onSource(Q), g_DistEpsilon);
    return tQ <= tP + g_DistEpsilon;
  }
  known = false;
  return false;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Corners

void SlopeEngine::ClassifyBandCorners(CoedgeStateMap& coedgeStates) {
  if (!HasBand()) {
    ok = false;
    return;
  }
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i) {
    const int n = LoopCoedgeCount(bandBottomPolygon, i);
    for (int j = 0; j < n; ++j) {
      const CoedgeKey key{i, j};
      BandCoedgeState& state = coedgeStates[key];
      CoedgeKey a, b;
      const bool hasA = BandImage(key, a);
      const bool hasB = BandImage(PrevCoedge(bandBottomPolygon, key), b);
      if (!hasA || !hasB) {
        state.cornerKind = kCornerLost;
        continue;
      }
      // One top coedge between the images: inserted when nothing of the band comes to it (a
      // one-coedge loop, whose image is its own neighbour, lands here too).
      const int m = LoopCoedgeCount(bandTopPolygon, a.first);
      if (a.first == b.first && (b.second + 2) % m == a.second) {
        const CoedgeKey between{a.first, (a.second - 1 + m) % m};
        CoedgeKey band;
        if (IntervalBandCoedge(*currentInterval, between, band)) {
          state.cornerKind = kCornerLost;
        } else {
          state.cornerKind = kCornerInserted;
          cornerPartners[key] = between;
        }
        continue;
      }
      int kind = kCornerKept;
      ClassifyCornerTouch(key, kind);
      state.cornerKind = kind;
    }
  }
}

void SlopeEngine::ClassifyCornerTouch(const CoedgeKey& key, int& kind) {
  CoedgeKey a, b;
  BandImage(key, a);
  BandImage(PrevCoedge(bandBottomPolygon, key), b);
  if (a.first >= 0 && b.first < bandTopPolygon->LoopCount() && a.first == b.first) {
    const int n = LoopCoedgeCount(bandTopPolygon, a.first);
    if (n > 0 && (a.second == (b.second + 1) % n || b.second == (a.second + 1) % n)) {
      kind = kCornerKept;
      return;
    }
  }
  int touch = 0;
  CoedgeKey other;
  kind = kCornerKept;
  if (!FindVertexTouch(key, touch, other)) return;
  if (touch == 0) {
    kind = kCornerTouch;
    return;
  }
  int pieces[4];
  if (FindSplitPieces(currentInterval, other, pieces)) {
    kind = kCornerOnSplitEdge;
    cornerPartners[key] = other;
  }
}

bool SlopeEngine::FindVertexTouch(const CoedgeKey& key, int& kind, CoedgeKey& other) {
  if (IsFullCircleChange(key)) {
    kind = 0;
    return true;
  }
  const CCurve2d* c = PolygonCurve(bandBottomPolygon, key);
  if (!c) return false;
  const CVec2<double> p = c->StartPoint();
  const int n = LoopCoedgeCount(bandBottomPolygon, key.first);
  for (int l = 0; l < n; ++l) {
    // The coedge itself and its predecessor share the vertex.
    if (l == key.second || (l + 1) % n == key.second) continue;
    const CCurve2d* curve = PolygonCurve(bandBottomPolygon, {key.first, l});
    if (!curve) continue;
    const double d = curve->Length() * kTouchFraction;
    CVec2<double> q1, q2;
    const double distance = GeometryDistance(c, curve, q1, q2, g_DefaultDistEpsilon);
    if (distance < 0 || !(distance < d)) continue;
    if (SquaredDistance(q1, p) > g_DistEpsilon * g_DistEpsilon) continue;
    const double r = std::min(kTouchEnd, d);
    kind = AwayFromEnds(*curve, q2, r) ? 1 : 0;
    if (kind == 1) other = {key.first, l};
    return true;
  }
  return false;
}

// -----------------------------------------------------------------------------------------------
// Coedges

void SlopeEngine::ClassifyBandCoedges(CoedgeStateMap& coedgeStates) {
  if (!HasBand()) {
    ok = false;
    return;
  }
  for (int i = 0; i < bandBottomPolygon->LoopCount(); ++i) {
    const int n = LoopCoedgeCount(bandBottomPolygon, i);
    for (int j = 0; j < n; ++j) {
      const CoedgeKey key{i, j};
      BandCoedgeState& state = coedgeStates[key];
      CoedgeKey a;
      if (!BandImage(key, a)) {
        // The band at the base starts on the working polygon itself: a coedge cannot vanish
        // before it has a face below the band.
        if (std::fabs(currentInterval->Start()) <= kBaseStart) {
          ok = false;
          return;
        }
        state.edgeKind = kEdgeVanishes;
        continue;
      }
      const CCurve2d* c = PolygonCurve(bandBottomPolygon, key);
      const CCurve2d* t = PolygonCurve(bandTopPolygon, a);
      // A full circle has no start tangent of its own (its seam is arbitrary), so a change
      // between circle and arc is decided before the tangents are compared.
      if (IsFullCircleChange(key)) {
        state.edgeKind = kEdgeCircleChange;
        continue;
      }
      const double opposite = (c->StartVt() + t->StartVt()).SquareLength();
      if (opposite <= kOppositeTangents) {
        // Only a line can run the other way after the offset.
        if (c->Type() != kCurve2dLine || t->Type() != kCurve2dLine ||
            opposite > kReversedLineTangents) {
          ok = false;
          return;
        }
        state.edgeKind = kEdgeReversed;
        continue;
      }
      int pieces[4];
      if (FindSplitPieces(currentInterval, key, pieces)) {
        splitPieces[key] = {{pieces[0], pieces[1]}, {pieces[2], pieces[3]}};
        state.edgeKind = kEdgeSplit;
        CoedgeKey other;
        if (FindTouchedCoedge(bandBottomPolygon, key, other)) touchPartners[key] = other;
        continue;
      }
      // A line that keeps its direction but jumps into another loop with another length is
      // not one coedge carried up the band.
      if (IsLineStretched(c, t) && a.first != i) {
        ok = false;
        return;
      }
      state.edgeKind = kEdgeKept;
    }
  }
}

bool SlopeEngine::IsFullCircleChange(const CoedgeKey& key) const {
  CoedgeKey image;
  if (!BandImage(key, image)) return false;
  return IsOneFullCircle(PolygonCurve(bandBottomPolygon, key), PolygonCurve(bandTopPolygon, image));
}

bool SlopeEngine::IsOneFullCircle(const CCurve2d* a, const CCurve2d* b) {
  if (!a || !b || a->Type() != kCurve2dArc) return false;
  const double ra = static_cast<const CArc2d*>(a)->Radius();
  const bool fullA = ParamSpan(*a) > 2.0 * kPi * ra - g_DistEpsilon;
  bool fullB = false;
  if (b->Type() == kCurve2dArc) {
    const double rb = static_cast<const CArc2d*>(b)->Radius();
    fullB = ParamSpan(*b) > (2.0 * kPi - g_AngleEpsilon) * rb;
  }
  return fullA != fullB;
}

bool SlopeEngine::IsCollapsingLoop(CoedgeStateMap& coedgeStates, int loop) const {
  const int n = LoopCoedgeCount(bandBottomPolygon, loop);
  for (int j = 0; j < n; ++j)
    if (coedgeStates[{loop, j}].edgeKind != kEdgeVanishes) return false;
  return true;
}

bool FindTouchedCoedge(const CPolygon* polygon, const CoedgeKey& key, CoedgeKey& other) {
  const CCurve2d* c = PolygonCurve(polygon, key);
  if (!c) return false;
  const double near = polygon->Box().Diagonal() * kTouchedFraction;
  for (int k = 0; k < polygon->LoopCount(); ++k) {
    const int n = LoopCoedgeCount(polygon, k);
    for (int l = 0; l < n; ++l) {
      if (CoedgeKey{k, l} == key) continue;
      const CCurve2d* curve = PolygonCurve(polygon, {k, l});
      if (!curve) continue;
      CVec2<double> q1, q2;
      const double distance = GeometryDistance(c, curve, q1, q2, g_DefaultDistEpsilon);
      if (distance < 0 || !(distance < near)) continue;
      if (AwayFromEnds(*curve, q2, g_DistEpsilon)) {
        other = {k, l};
        return true;
      }
    }
  }
  return false;
}

bool FindSplitPieces(const COffsetInterval* interval, const CoedgeKey& key, int pieces[4]) {
  if (!interval) return false;
  const CCurve2d* c = PolygonCurve(interval->StartPolygon(), key);
  const CPolygon* end = interval->EndPolygon();
  if (!c || !end) return false;
  std::vector<CoedgeKey> found;
  for (int l = 0; l < end->LoopCount(); ++l) {
    const int n = LoopCoedgeCount(end, l);
    for (int m = 0; m < n; ++m) {
      CoedgeKey band;
      if (IntervalBandCoedge(*interval, {l, m}, band) && band == key) found.push_back({l, m});
    }
  }
  if (found.size() != 2) return false;
  const CCurve2d* P = PolygonCurve(end, found[0]);
  const CCurve2d* Q = PolygonCurve(end, found[1]);
  bool known = false;
  const bool swap = QComesFirst(*c, *P, *Q, known);
  if (!known) return false;
  const CoedgeKey& first = swap ? found[1] : found[0];
  const CoedgeKey& second = swap ? found[0] : found[1];
  pieces[0] = first.first;
  pieces[1] = first.second;
  pieces[2] = second.first;
  pieces[3] = second.second;
  return true;
}

bool IsLineStretched(const CCurve2d* a, const CCurve2d* b) {
  if (!a || !b || a->Type() != kCurve2dLine || b->Type() != kCurve2dLine) return false;
  if (SquaredDistance(a->StartVt(), b->StartVt()) > g_DistEpsilon * g_DistEpsilon) return false;
  const double la = a->Length();
  const double lb = b->Length();
  return std::fabs(la - lb) > kStretch * std::max(la, lb);
}

// -----------------------------------------------------------------------------------------------
// Circles

void SlopeEngine::AlignCircleSeams(CoedgeStateMap& coedgeStates) {
  if (!HasBand()) return;
  // A circle that forms in the band (an arc whose ends meet) starts where they met, at the
  // seam point, so that its face opens there.
  for (const auto& [key, state] : coedgeStates) {
    if (state.edgeKind != kEdgeCircleChange) continue;
    CoedgeKey image;
    const CVec3<double>* p = FindSeamPoint(key);
    if (!p || !BandImage(key, image)) continue;
    CCoedge* target = bandTopPolygon->GetLoop(image.first)->GetCoedge(image.second);
    const CCurve2d* C = target->Curve();
    // Only a full circle can start anywhere: an open image keeps its ends.
    if (!C || C->Type() != kCurve2dArc || !C->IsClosed()) continue;
    const CArc2d& circle = *static_cast<const CArc2d*>(C);
    const CVec3<double> local = bandFrameA.WorldToLocal(*p);
    CVec2<double> u = CVec2<double>{local.x, local.y} - circle.CenterPt();
    CVec2Normalize(u, kUnitLength);
    const CVec2<double> q = circle.CenterPt() + u * circle.Radius();
    if (SquaredDistance(q, circle.StartPoint()) <= g_DistEpsilon * g_DistEpsilon) continue;
    StartCircleAt(target, circle.GetNearestT(q, g_DistEpsilon));
  }
  AlignSeamsFrom(intervalIndex, false);
}

void SlopeEngine::RebuildCircleSurfaces(CoedgeStateMap& coedgeStates, SurfaceTable& sideSurfaces) {
  if (!HasBand()) {
    ok = false;
    return;
  }
  for (const auto& [key, state] : coedgeStates) {
    if (state.edgeKind != kEdgeCircleChange) continue;
    CoedgeKey image;
    if (!BandImage(key, image)) continue;
    const auto it = sideSurfaces.find(key);
    if (it != sideSurfaces.end()) {
      ReleaseObject(it->second);
      sideSurfaces.erase(it);
    }
    CSurface* surface = nullptr;
    MakeSideSurface(bandFrameA, PolygonCurve(bandBottomPolygon, key),
                    PolygonCurve(bandTopPolygon, image), &surface, bandHeight);
    if (!surface) {
      ok = false;
      return;
    }
    sideSurfaces[key] = surface;
  }
}

}  // namespace ormo
