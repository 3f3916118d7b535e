// Edge heights: faces of lowered edges run on down their slope; a roof raised beyond its
// footprint is cut back by the vertical prism over it.

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

// The vertical prism over the outline grown by 10·g_DistEpsilon, from half the body's height
// below it to one and a half above: it holds everything over the footprint and a strip of
// 10·g_DistEpsilon beyond it. Null when the outline does not offset or extrude.
CBrepBody* FootprintPrism(CPolygon* outline, const CBox3<double>& box) {
  CPolygon* grown = nullptr;
  COffsetCoedgeMap* map =
      PolygonOffset(outline, grown, -10 * g_DistEpsilon, kOffsetConnectSharp, 0.0001);
  ScopeGuard release([&] {
    ReleaseObject(grown);
    delete map;
  });
  if (!grown) return nullptr;
  double dz = box.max.z - box.min.z;
  GBodyBuilder builder(true, true);
  CBrepBody* prism =
      builder.ExtrudeBody(CCoord3<double>(), grown, CVec3<double>(0, 0, 1), 2 * dz, nullptr);
  if (prism) prism->Translate(CVec3<double>(0, 0, box.min.z - 0.5 * dz));
  return prism;
}

bool IsHorizontal(const CEdge* edge) {
  if (!edge->Curve()) return false;
  CVec3<double> t = edge->Curve()->StartVt();
  double len = t.Length();
  return len > 0 && std::fabs(t.z / len) <= g_DistEpsilon;
}

// Faces and edges the cut made carry no name: the faces are side walls without a footprint
// edge; a horizontal new edge on a slope or underside takes that face's footprint edge. Named
// faces (eaves and supply faces too) and named edges (ridges, hips) keep their names.
void NamePrismCut(CBrepBody* body) {
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    if (ReadRoofFaceName(face).faceType != RoofFaceUnnamed) continue;
    WriteRoofFaceName(face, roofFaceName(-1, RoofFaceSide, -1, 0, false, 0));
  }
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if (ReadRoofEdgeName(edge).edgeType != RoofEdgeUnnamed || !IsHorizontal(edge)) continue;
    for (int side = 0; side < 2; ++side) {
      roofFaceName face = ReadRoofFaceName(edge->GetFace(side));
      if (face.faceType != RoofFaceSlope && face.faceType != RoofFaceBottom) continue;
      roofEdgeName name;
      name.edgeIndex = face.edgeIndex;
      WriteRoofEdgeName(edge, name);
      break;
    }
  }
}

}  // namespace

// Raised edges (and slope arrows) move the roof's start beyond the footprint; what stands
// outside the prism over the footprint is cut away and vertical side faces close it there.
bool CRoofBuilder::handlePositiveHeight(CBrepBody*& body) {
  if (!body) return false;
  if (!m_hasEdgeHeights) return true;
  CBrepBody* prism = FootprintPrism(m_workPolygon, body->Box());
  CBrepBody* result = nullptr;
  CBrepBody* cut = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(prism);
    ReleaseObject(result);
    ReleaseObject(cut);
  });
  if (prism) {
    CBooleanOperate boolean(true, true, true, true);
    boolean.SetDistEpsilon(g_DistEpsilon);
    result = boolean.Intersect(body, prism, nullptr);
  }
  if (result && result->IsStrictlyValid()) cut = result->CreateBrepBody(false);
  if (cut) cut->MergeEdges(g_DistEpsilon, g_AngleEpsilon, nullptr);
  if (!cut || !cut->IsStrictlyValid()) {
    ReleaseAndForget(body);
    return false;
  }
  matchFaceEdgeNames(body, cut);
  NamePrismCut(cut);
  ReleaseAndForget(body);
  body = cut;
  cut = nullptr;
  return true;
}

}  // namespace ormo
