// The surfaces that carry a band's faces: one side surface per bottom coedge with a face in
// the band, and the extra surfaces of the triangles in front of inserted coedges and of the
// parts of reversed lines above their seam points.
#include <cmath>

#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

// Curves lengthened by a tenth of their length where a neighbour's corner needs room.
constexpr double kLengthening = 0.1;

bool IsTouchCorner(int cornerKind) {
  return cornerKind == kCornerTouch || cornerKind == kCornerOnSplitEdge;
}

// The horizontal plane of frame A over the box [x0, x1] x [y0, y1] given in A's coordinates.
CPlane* UpwardCap(const CCoord3<double>& A, const CBox2<double>& box) {
  return new CPlane(A.origin, A.X, A.Y, CInterval<double>(box.min.x, box.max.x),
                    CInterval<double>(box.min.y, box.max.y));
}

// The horizontal plane facing down (normal -A.Z) over the curve: its axes A.X and -A.Y, its
// ranges the curve's box in the frame those axes span.
CPlane* DownwardCapOver(const CCoord3<double>& A, const CCurve2d* curve) {
  const CCoord3<double> flipped(A.origin, A.X, -A.Y, -A.Z);
  CCurve2d* projected = ProjectCurve2d(A, curve, flipped, false);
  if (!projected) return nullptr;
  const CBox2<double> box = projected->Box();
  projected->Free();
  return new CPlane(A.origin, A.X, -A.Y, CInterval<double>(box.min.x, box.max.x),
                    CInterval<double>(box.min.y, box.max.y));
}

// The surfaces of one band, built coedge by coedge; each Build... returns false when its step
// fails (the caller clears ok).
class BandSurfaceBuilder {
 public:
  BandSurfaceBuilder(SlopeEngine& engine, CoedgeStateMap& states, SurfaceTable& side,
                     SurfaceTable& extra)
      : m_engine(engine), m_states(states), m_side(side), m_extra(extra) {}

  // A loop of one closed curve: a face up to its image, or a cap where it closes.
  bool BuildClosedCurve(int loop);
  bool BuildCoedge(const CoedgeKey& k);

 private:
  const CCurve2d* Bottom(const CoedgeKey& k) const {
    return PolygonCurve(m_engine.bandBottomPolygon, k);
  }
  const CCurve2d* Image(const CoedgeKey& k) const {
    CoedgeKey image;
    return m_engine.BandImage(k, image) ? PolygonCurve(m_engine.bandTopPolygon, image) : nullptr;
  }
  bool Store(SurfaceTable& table, const CoedgeKey& k, CSurface* surface) {
    if (!surface) return false;
    StoreSurface(table, k, surface);
    return true;
  }
  bool SideBetween(const CoedgeKey& k, const CCurve2d* bottom, const CCurve2d* top) {
    CSurface* surface = nullptr;
    MakeSideSurface(m_engine.bandFrameA, bottom, top, &surface, m_engine.bandHeight);
    return Store(m_side, k, surface);
  }
  bool SideToPoint(const CoedgeKey& k, const CVec3<double>& X) {
    CSurface* surface = nullptr;
    MakeSurfaceToPoint(m_engine.bandFrameA, Bottom(k), X, &surface);
    return Store(m_side, k, surface);
  }
  bool ExtraFromPoint(const CoedgeKey& k, const CVec3<double>& P, const CCurve2d* top) {
    CSurface* surface = nullptr;
    MakePlaneFromPoint(m_engine.bandFrameB, P, top, &surface);
    return Store(m_extra, k, surface);
  }

  bool BuildInsertedCorner(const CoedgeKey& k);
  bool BuildKept(const CoedgeKey& k, int cornerKind, int nextCornerKind);
  bool BuildVanishing(const CoedgeKey& k);
  bool BuildReversed(const CoedgeKey& k);
  bool BuildSplit(const CoedgeKey& k);
  bool BuildCircleChange(const CoedgeKey& k, int cornerKind, int nextCornerKind);

  SlopeEngine& m_engine;
  CoedgeStateMap& m_states;
  SurfaceTable& m_side;
  SurfaceTable& m_extra;
};

bool BandSurfaceBuilder::BuildClosedCurve(int loop) {
  const CoedgeKey k{loop, 0};
  switch (m_states[k].edgeKind) {
    case kEdgeKept: {
      const CCurve2d* image = Image(k);
      return image && SideBetween(k, Bottom(k), image);
    }
    case kEdgeVanishes:
      // The circle closes inside the band: its hole is capped from above.
      return Store(m_side, k, DownwardCapOver(m_engine.bandFrameA, Bottom(k)));
    default:
      // A circle opening into an arc gets its surface once its seam is aligned.
      return true;
  }
}

bool BandSurfaceBuilder::BuildCoedge(const CoedgeKey& k) {
  const BandCoedgeState state = m_states[k];
  const int nextCornerKind = m_states[NextCoedge(m_engine.bandBottomPolygon, k)].cornerKind;
  if (state.cornerKind == kCornerInserted && !BuildInsertedCorner(k)) return false;
  switch (state.edgeKind) {
    case kEdgeKept:
      return BuildKept(k, state.cornerKind, nextCornerKind);
    case kEdgeVanishes:
      return BuildVanishing(k);
    case kEdgeReversed:
      return BuildReversed(k);
    case kEdgeSplit:
      return BuildSplit(k);
    case kEdgeCircleChange:
      return BuildCircleChange(k, state.cornerKind, nextCornerKind);
    default:
      return true;
  }
}

// The triangle from the coedge's start vertex up to the inserted top coedge, whose line is
// lengthened at both ends so that the plane covers the triangle's corners.
bool BandSurfaceBuilder::BuildInsertedCorner(const CoedgeKey& k) {
  const auto partner = m_engine.cornerPartners.find(k);
  if (partner == m_engine.cornerPartners.end()) return false;
  const CCurve2d* inserted = PolygonCurve(m_engine.bandTopPolygon, partner->second);
  if (!inserted) return false;
  CCurve2d* T = inserted->Clone();
  ScopeGuard releaseT([&] { ReleaseObject(T); });
  T->Extend(T->Length() * kLengthening, true);
  T->Extend(T->Length() * kLengthening, false);
  const CVec3<double> P = m_engine.bandFrameA.LocalToWorld(Bottom(k)->StartPoint());
  return ExtraFromPoint(k, P, T);
}

// The face up to the image; lengthened before its start when its own start vertex touches a
// coedge, else past its end when the next one's does, so that the corner curves there reach
// the touched face.
bool BandSurfaceBuilder::BuildKept(const CoedgeKey& k, int cornerKind, int nextCornerKind) {
  const CCurve2d* image = Image(k);
  if (!image) return false;
  CCurve2d* C = Bottom(k)->Clone();
  ScopeGuard releaseC([&] { ReleaseObject(C); });
  const double t0 = C->StartT();
  const double t1 = C->EndT();
  const double delta = std::fabs(t1 - t0) * kLengthening;
  if (IsTouchCorner(cornerKind))
    C->SetRange(t0 - delta, t1);
  else if (IsTouchCorner(nextCornerKind))
    C->SetRange(t0, t1 + delta);
  return SideBetween(k, C, image);
}

// The face from the coedge up to the point where it closes.
bool BandSurfaceBuilder::BuildVanishing(const CoedgeKey& k) {
  m_engine.ComputeVanishingSeamPoint(m_engine.workingPolygon, k);
  const CVec3<double>* X = m_engine.FindSeamPoint(k);
  return X && SideToPoint(k, *X);
}

// The face pinched at the seam point: below it up to the point, above it (the extra face) from
// the point to the reversed image.
bool BandSurfaceBuilder::BuildReversed(const CoedgeKey& k) {
  m_engine.ComputeReversedLineSeamPoint(k);
  if (!m_engine.ok) return false;
  const CVec3<double>* X = m_engine.FindSeamPoint(k);
  const CCurve2d* image = Image(k);
  if (!X || !image) return false;
  const CVec3<double> point = *X;
  return SideToPoint(k, point) && ExtraFromPoint(k, point, image);
}

// One face up to both pieces: the surface through the coedge and the pieces joined.
bool BandSurfaceBuilder::BuildSplit(const CoedgeKey& k) {
  const auto pieces = m_engine.splitPieces.find(k);
  if (pieces == m_engine.splitPieces.end()) return false;
  CCurve2d* M = nullptr;
  ScopeGuard releaseM([&] { ReleaseObject(M); });
  MergeCurvePair(PolygonCurve(m_engine.bandTopPolygon, pieces->second.first),
                 PolygonCurve(m_engine.bandTopPolygon, pieces->second.second), &M);
  return M && SideBetween(k, Bottom(k), M);
}

// The face between the arc and its image, one of them a full circle; the open one lengthened
// towards a vertex that runs into a coedge.
bool BandSurfaceBuilder::BuildCircleChange(const CoedgeKey& k, int cornerKind, int nextCornerKind) {
  const CCurve2d* image = Image(k);
  if (!image) return false;
  CCurve2d* B0 = Bottom(k)->Clone();
  CCurve2d* T0 = image->Clone();
  ScopeGuard release([&] {
    ReleaseObject(B0);
    ReleaseObject(T0);
  });
  for (CCurve2d* curve : {B0, T0}) {
    if (curve->IsClosed()) continue;
    if (cornerKind == kCornerOnSplitEdge)
      curve->Extend(curve->Length() * kLengthening, false);
    else if (nextCornerKind == kCornerOnSplitEdge)
      curve->Extend(curve->Length() * kLengthening, true);
  }
  return SideBetween(k, B0, T0);
}

}  // namespace

void SlopeEngine::BuildBandSideSurfaces(CoedgeStateMap& coedgeStates, SurfaceTable& sideSurfaces,
                                        SurfaceTable& extraSurfaces) {
  if (!HasBand()) {
    ok = false;
    return;
  }
  BandSurfaceBuilder builder(*this, coedgeStates, sideSurfaces, extraSurfaces);
  // Loops and coedges in order: a vanishing coedge may take the seam point of the one before.
  for (int l = 0; l < bandBottomPolygon->LoopCount(); ++l) {
    const int n = LoopCoedgeCount(bandBottomPolygon, l);
    if (n == 1) {
      if (!builder.BuildClosedCurve(l)) {
        ok = false;
        return;
      }
      continue;
    }
    if (n >= 2 && IsCollapsingLoop(coedgeStates, l)) {
      // The whole loop closes inside the band: one cap over the band's bottom, facing up.
      StoreSurface(sideSurfaces, {l, 0}, UpwardCap(bandFrameA, bandBottomPolygon->Box()));
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!builder.BuildCoedge({l, i})) {
        ok = false;
        return;
      }
    }
  }
}

}  // namespace ormo
