#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "frame/messages.h"
#include "frame/param_log.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"

namespace ormo {

namespace {

// The ditch logger: callback 5 with the result and every parameter, at each exit.
template <class... Args>
auto DitchParamLogGuard(CBody*& result, const GArchiBodyBuilder& builder, Args&... args) {
  return ArmParaLog<5>(result, kDitchTexts, builder, args...);
}

}  // namespace

int EraseVerticalFaces(CBrepBody& body) {
  std::vector<int> vertical;
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CSurface* surface = body.GetFace(i)->Surface();
    if (!surface) continue;
    if (DoubleIsEqual(SurfaceCentreNormal(*surface).z, 0.0, g_DistEpsilon)) vertical.push_back(i);
  }
  // Each erase shifts the later faces down by one.
  for (size_t k = 0; k < vertical.size(); ++k) body.EraseFace(vertical[k] - static_cast<int>(k));
  return static_cast<int>(vertical.size());
}

void UniteInto(CBooleanOperate& op, CBody*& accumulated, const CBody* piece) {
  if (!piece) return;
  if (!accumulated) {
    accumulated = piece->Clone();
    return;
  }
  if (CBody* joined = op.Unite(accumulated, piece, nullptr)) {
    ReleaseObject(accumulated);
    accumulated = joined;
  }
}

bool TrimDitchByCorePlane(CBooleanOperate& op, const CBrepBody* clipped, const CBrepBody* core,
                          double depth, const CBody* ditch, CBrepBody** trimmed) {
  if (!ditch || !core || core->IsEmpty()) return false;
  if (core->FaceCount() != 1 || !clipped || clipped->FaceCount() != 2) return false;
  const CSurface* plane = core->GetFace(0)->Surface();
  if (!plane || plane->Type() != kSurfacePlane) return false;
  const CBox2<double> range = plane->GetRangeUV();
  const CVec3<double> normal =
      plane->GetNormal((range.min.x + range.max.x) / 2, (range.min.y + range.max.y) / 2);
  const double diagonal = std::hypot(range.max.x - range.min.x, range.max.y - range.min.y);
  CSurface* extended = ExtendSurfaceAllSides(plane, 5 * diagonal);
  ScopeGuard releaseExtended([&] { ReleaseObject(extended); });
  if (!extended) return false;
  extended->Translate(normal * depth);
  return op.SplitNegativeBody(extended, ditch, trimmed);
}

CBody* GArchiBodyBuilder::Ditch2(CBrepBody* ground, const CVec2<double>& start,
                                 const CVec2<double>& end, double depth, double coreWidth,
                                 double topMargin, double bottomMargin, double tolerance) {
  if (!ground) return nullptr;
  // The squared length against the linear tolerance: closer than sqrt(g_DistEpsilon).
  if (DoubleIsEqual((start - end).SquareLength(), 0.0, g_DistEpsilon)) return nullptr;
  // Sides flatter than 10 degrees are refused. Only a ratio below the tangent refuses: a ratio
  // that is not a number (no depth, equal margins) or infinite (equal margins) passes.
  if (std::tan(0.17453292519943295) > depth / std::fabs(topMargin - bottomMargin)) return nullptr;
  if (!SectionPointBuckets::IsUsableTolerance(tolerance)) return nullptr;

  CBrepBody* clipped = ClipBodyToStrip(start, end, ground->Clone(), coreWidth + 2 * topMargin);
  ScopeGuard releaseClipped([&] { ReleaseObject(clipped); });
  if (!clipped || clipped->IsEmpty()) return nullptr;
  clipped->MergeEdges(g_DistEpsilon, g_AngleEpsilon, nullptr);
  CBooleanOperate op(true, true, true, true);
  CBrepBody* core = ClipBodyToStrip(start, end, clipped->Clone(), coreWidth);
  ScopeGuard releaseCore([&] { ReleaseObject(core); });

  const int verticalFaces = EraseVerticalFaces(*clipped);
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CBrepBody::DecomposedIntoConnectedBodys(clipped, pieces);

  if (pieces.size() <= 1) {
    ReleaseAll(pieces);
    pieces.clear();
    CBody* ditch =
        CreateDitchBody(clipped, start, end, depth, coreWidth, topMargin, bottomMargin, tolerance);
    ScopeGuard releaseDitch([&] { ReleaseObject(ditch); });
    // The trim applies to a ground that had no vertical faces.
    CBrepBody* trimmed = nullptr;
    if (verticalFaces == 0 && TrimDitchByCorePlane(op, clipped, core, depth, ditch, &trimmed)) {
      ReleaseObject(ditch);
      ditch = trimmed;
    }
    CBody* result = ditch;
    ditch = nullptr;
    return result;
  }

  // One ditch per piece, united in order; a piece without a ditch, or a ditch that the union
  // cannot join, is left out.
  CBody* united = nullptr;
  ScopeGuard releaseUnited([&] { ReleaseObject(united); });
  for (CBrepBody*& piece : pieces) {
    CBody* ditch =
        CreateDitchBody(piece, start, end, depth, coreWidth, topMargin, bottomMargin, tolerance);
    ScopeGuard releaseDitch([&] { ReleaseObject(ditch); });
    ReleaseAndForget(piece);
    if (ditch) UniteInto(op, united, ditch);
  }
  CBody* result = united;
  united = nullptr;
  return result;
}

CBody* GArchiBodyBuilder::Ditch(CBrepBody* ground, const CVec2<double>& start,
                                const CVec2<double>& end, double depth, double topWidth,
                                double bottomWidth) {
  // 200 and 100 are fixed lengths in the caller's units: the bottom is bottomWidth wide and the
  // strip topWidth.
  const double coreWidth = bottomWidth - 200;
  return Ditch2(ground, start, end, depth, coreWidth, (topWidth - coreWidth) / 2, 100, 0.0001);
}

CBody* GArchiBodyBuilder::Ditch(CBrepBody* ground, const CVec2<double>& start,
                                const CVec2<double>& end, double depth, double coreWidth,
                                double topMargin, double bottomMargin, double reserved,
                                double tolerance) {
  CBody* result = nullptr;
  auto logGuard = DitchParamLogGuard(result, *this, ground, start, end, depth, coreWidth, topMargin,
                                     bottomMargin, reserved, tolerance);
  result = Ditch2(ground, start, end, depth, coreWidth, topMargin, bottomMargin, tolerance);
  return result;
}

}  // namespace ormo
