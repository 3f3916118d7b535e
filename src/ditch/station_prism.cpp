#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/position.h"

namespace ormo {

std::vector<CBrepBody*> EraseVerticalFacesAndDecompose(const CBrepBody& body) {
  CBrepBody* copy = body.Clone();
  ScopeGuard releaseCopy([&] { ReleaseObject(copy); });
  std::vector<CBrepBody*> pieces;
  if (!copy) return pieces;
  EraseVerticalFaces(*copy);
  CBrepBody::DecomposedIntoConnectedBodys(copy, pieces);
  return pieces;
}

void MergeLumpInto(CBrepBody*& merged, CBrepBody* lump) {
  if (!lump) return;
  if (!merged) {
    merged = lump;
    return;
  }
  merged->MergeBody(lump);
  ReleaseObject(lump);
}

CBody* MakeGroundColumn(const CBrepBody* body, const CVec3<double>& from, const CVec3<double>& to) {
  if (!body) return nullptr;
  std::vector<CBrepBody*> pieces = EraseVerticalFacesAndDecompose(*body);
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  GArchiBodyBuilder local(true);
  // A ground that stays one piece is swept whole: its vertical faces become walls of the column
  // instead of leaving slits in it.
  if (pieces.size() < 2) return local.TranslateShellBody(const_cast<CBrepBody*>(body), from, to);

  // Pieces apart from each other (the vertical faces between them are gone) are swept one by
  // one and their columns copied into one body as separate lumps.
  CBrepBody* column = nullptr;
  ScopeGuard releaseColumn([&] { ReleaseObject(column); });
  for (CBrepBody* piece : pieces) MergeLumpInto(column, local.TranslateShellBody(piece, from, to));
  CBrepBody* result = column;
  column = nullptr;
  return result;
}

bool PointInBody(const CVec3<double>& p, const CBody* body) {
  if (!body) return false;
  CPositionJudge judge;
  judge.SetDistEpsilon(g_DistEpsilon);
  const EnPtPosition position = judge.GetPointBodyPosition(p, body);
  return position == kPtInside || position == kPtOnBoundary;
}

CVec3<double> RayHitOnBody(const CBrepBody& ground, const CVec3<double>& p,
                           const CVec3<double>& direction) {
  const CLine3d ray(p, direction, CInterval<double>(0, 1e100));
  CCurvSurfIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  double t = 0;
  for (int i = 0; i < ground.FaceCount(); ++i) {
    const CSurface* surface = ground.GetFace(i)->Surface();
    if (!surface) continue;
    CCurvSurfInt* hits = nullptr;
    // A later face that the ray meets overrides an earlier one.
    if (intersector.Intersect(&ray, surface, &hits) > 0 && hits) t = hits->t;
    CCurvSurfIntersector::ClearCurvSurfInt(hits);
  }
  return ray.GetPoint(t);
}

void LiftBuriedTopCorners(DitchSectionRow& list, const CBody* column, const CBrepBody& ground) {
  for (DitchSectionRecord& r : list) {
    for (int k = 0; k < 2; ++k) {
      const CVec3<double> P = r.Corner(k);
      if (!PointInBody(P, column)) continue;
      const CVec3<double> H = RayHitOnBody(ground, P, r.frame.Y);
      if (DoubleIsEqual(std::fabs(H.z - P.z), 0.0, g_DistEpsilon)) continue;
      r.corners[k] = WorldToRecordLocal(H, r);
    }
  }
}

CBrepBody* BuildRegularPrism(DitchSectionRow& list, const RegularRecordContext& context) {
  for (DitchSectionRecord& r : list) {
    const DitchSectionRecord source = r;
    MakeRegularRecord(context, r, source);
  }
  DropRedundantRecords(list);
  return BuildStationPrism(list);
}

}  // namespace ormo
