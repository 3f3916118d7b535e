#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"

namespace ormo {

std::vector<int> VerticalFacesOffTheCentreLine(const CBrepBody& body, const CVec2<double>& start,
                                               const CVec2<double>& end, double tolerance) {
  std::vector<int> missed;
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CSurface* surface = body.GetFace(i)->Surface();
    if (!surface) continue;
    const CBox2<double> range = surface->GetRangeUV();
    const double uc = (range.min.x + range.max.x) / 2, vc = (range.min.y + range.max.y) / 2;
    const CVec3<double> normal = surface->GetNormal(uc, vc);
    if (!DoubleIsEqual(normal.z, 0.0, g_DistEpsilon)) continue;
    // The centre line raised to the height of the face's middle.
    const double z = surface->GetPoint(uc, vc).z;
    const CLine3d line({start.x, start.y, z}, {end.x, end.y, z});
    CCurvSurfIntersector intersector;
    intersector.SetDistEpsilon(tolerance);
    CCurvSurfInt* hits = nullptr;
    const int count = intersector.Intersect(&line, surface, &hits);
    CCurvSurfIntersector::ClearCurvSurfInt(hits);
    if (count == 0) missed.push_back(i);
  }
  return missed;
}

namespace {

// body as a boundary representation: itself when it is one, else its conversion (body
// released).
CBrepBody* AsBrep(CBody* body) {
  if (!body) return nullptr;
  if (body->Type() == CBody::kBodyBrep) return static_cast<CBrepBody*>(body);
  CBrepBody* converted = body->CreateBrepBody(nullptr);
  ReleaseObject(body);
  return converted;
}

}  // namespace

CBody* GArchiBodyBuilder::Ditch(CBrepBody* ground, const CVec2<double>& start,
                                const CVec2<double>& end, double depth, double coreWidth,
                                double topMargin, double bottomMargin, double sampleStep,
                                double tolerance, double reserved) {
  if (!ground || !IsModelPoint(start) || !IsModelPoint(end)) return nullptr;
  // The tolerance is the intersector's and SingleDitch's bucket cell: it must be usable.
  if (!SectionPointBuckets::IsUsableTolerance(tolerance)) return nullptr;
  auto whole = [&] {
    return SingleDitch(ground, start, end, depth, coreWidth, topMargin, bottomMargin, sampleStep,
                       tolerance, reserved);
  };
  CBrepBody* clipped = ClipBodyToStrip(start, end, ground->Clone(), coreWidth + 2 * topMargin);
  ScopeGuard releaseClipped([&] { ReleaseObject(clipped); });
  if (!clipped || clipped->IsEmpty()) return nullptr;

  // Vertical faces that the centre line crosses belong to the trench's ends; those it misses
  // only part the ground into pieces.
  const std::vector<int> missed = VerticalFacesOffTheCentreLine(*clipped, start, end, tolerance);
  if (missed.empty()) return whole();
  for (size_t k = 0; k < missed.size(); ++k) clipped->EraseFace(missed[k] - static_cast<int>(k));
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CBrepBody::DecomposedIntoConnectedBodys(clipped, pieces);

  // The pieces' ditches lie apart: their faces are copied into one body, one lump each.
  CBrepBody* merged = nullptr;
  ScopeGuard releaseMerged([&] { ReleaseObject(merged); });
  for (CBrepBody*& piece : pieces) {
    CBrepBody* ditch = AsBrep(SingleDitch(piece, start, end, depth, coreWidth, topMargin,
                                          bottomMargin, sampleStep, tolerance, reserved));
    ReleaseAndForget(piece);
    MergeLumpInto(merged, ditch);
  }
  if (!merged) return whole();
  CBody* result = merged;
  merged = nullptr;
  return result;
}

CBody* GArchiBodyBuilder::DitchMultiple(CBrepBody* ground, const CVec2<double>& start,
                                        const CVec2<double>& end, double depth, double topWidth,
                                        double bottomWidth) {
  CBody* result = new CBrepBody();
  ScopeGuard releaseResult([&] { ReleaseObject(result); });
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(m_distEpsilon);
  int status = 0;
  if (!ground) return new CBrepBody();
  for (int i = 0; i < ground->FaceCount(); ++i) {
    CBrepBody* shell = ground->GetFace(i)->CreateShell(false);
    ScopeGuard releaseShell([&] { ReleaseObject(shell); });
    CBody* piece =
        shell ? DitchSingle(shell, start, end, depth, topWidth, bottomWidth, status) : nullptr;
    ScopeGuard releasePiece([&] { ReleaseObject(piece); });
    if (status == 10) return new CBrepBody();
    // A union with a null or empty piece is a copy of the union so far.
    if (CBody* united = op.Unite(result, piece, nullptr)) {
      ReleaseObject(result);
      result = united;
    }
  }
  CBody* out = result;
  result = nullptr;
  return out;
}

}  // namespace ormo
