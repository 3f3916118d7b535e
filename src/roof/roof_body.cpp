// The closed roof slab from the open roof shell, by eave cut mode: plumb walls with a
// horizontal soffit cut (modes 0 and 1), walls square to the slopes (mode 2), or both shells
// cut back to z = 0 and joined by horizontal eave walls (zero fascia).

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

CBrepBody* CRoofBuilder::genBody(CBrepBody*& shell) {
  if (!shell) return nullptr;
  int faces = shell->FaceCount();
  shell->MergeFaces(m_eps, g_AngleEpsilon);
  shell->MergeEdges(m_eps, g_AngleEpsilon);
  if (shell->FaceCount() != faces) handleMergeNaming(shell);

  CRoofOffsetShell generator;
  bool zeroFascia = m_eaveCutMode != 0 && m_fasciaDepth < m_eps;
  CBrepBody* offset =
      generator.genOffsetShell(shell, m_thickness, m_eaveCutMode == 2 && !zeroFascia);
  if (!offset) {
    m_error = kBody;
    ReleaseAndForget(shell);
    return nullptr;
  }
  if (zeroFascia) {
    cutZeroFasica(offset);
    cutZeroFasica(shell);
    if (!offset->IsValid(0x101F) || !offset->IsStrictlyValid() || !shell->IsValid(0x101F) ||
        !shell->IsStrictlyValid()) {
      ReleaseAndForget(offset);
      ReleaseAndForget(shell);
      return nullptr;
    }
    genZeroFasciaBody(shell, offset);
  } else {
    bool walls =
        m_eaveCutMode < 2 ? genSideWallsPlumb(shell, offset) : genSideWallsSquare(shell, offset);
    ReleaseAndForget(offset);
    if (!walls) {
      m_error = kBody;
      ReleaseAndForget(shell);
      return nullptr;
    }
    if (m_eaveCutMode < 2) {
      genSupplyFacePlumb(shell);
      genEaveFacesPlumb(shell);
    } else {
      genSupplyFaceSquare(shell);
      genEaveFacesSquare(shell);
    }
  }
  if (shell && !handleArcGable(shell)) ReleaseAndForget(shell);
  if (shell && !handlePositiveHeight(shell)) ReleaseAndForget(shell);
  if (shell) shell->MergeFaces(g_DistEpsilon, g_AngleEpsilon);
  if (shell && !handleGableLoops(shell)) ReleaseAndForget(shell);
  if (shell && !zeroFascia) handleMirror(shell);
  return shell;
}

bool CRoofBuilder::genEaveFacesPlumb(CBrepBody*& body) { return genEaveFaces(body, false); }

bool CRoofBuilder::genEaveFacesSquare(CBrepBody*& body) { return genEaveFaces(body, true); }

// The slab is cut by the horizontal plane d below the lowest eave and raised so that the cut
// lies in z = 0. The faces the cut made are the eave faces.
bool CRoofBuilder::genEaveFaces(CBrepBody*& body, bool square) {
  if (!body) return false;
  double lowest = 0;
  for (const tLine* r : m_edges)
    if (r->edgeHeight < lowest) lowest = r->edgeHeight;
  double d = 0;
  if (square)
    d = m_minFascia;
  else if (m_eaveCutMode == 0)
    d = m_minVerticalThickness;
  else if (m_eaveCutMode == 1)
    d = std::fmin(m_fasciaDepth, m_minVerticalThickness);
  double z = lowest - d;
  CPlane plane;
  plane.Create(CVec3<double>(0, 0, z), CVec3<double>(0, 0, 1));
  CBooleanOperate boolean(true, true, true, true);
  boolean.SetDistEpsilon(g_DistEpsilon);
  CBrepBody* piece = nullptr;
  boolean.SplitPositiveBody(&plane, body, piece);
  ScopeGuard releasePiece([&] { ReleaseObject(piece); });
  if (!piece || !piece->IsStrictlyValid()) {
    if (!square) ReleaseAndForget(body);
    return false;
  }
  CBrepBody* cut = piece->CreateBrepBody(false);
  if (!cut) {
    if (!square) ReleaseAndForget(body);
    return false;
  }
  // The supply faces also stand for no footprint edge, but carry their own kind: they keep it.
  for (int f = 0; f < cut->FaceCount(); ++f) {
    CFace* face = cut->GetFace(f);
    roofFaceName name = ReadRoofFaceName(face);
    if (name.edgeIndex >= 0 || IsSupplyFaceName(name)) continue;
    WriteRoofFaceName(face, roofFaceName(-1, RoofFaceEave, -1, 0, false, 0));
  }
  // The edges the cut made carry no name. Ridges, hips and corners also have no footprint
  // edge index, but keep their kinds: only the unnamed edges become wall edges.
  if (!square) {
    for (int e = 0; e < cut->EdgeCount(); ++e) {
      CEdge* edge = cut->GetEdge(e);
      if (ReadRoofEdgeName(edge).edgeType != RoofEdgeUnnamed) continue;
      roofEdgeName name;
      name.edgeType = RoofEdgeWall;
      WriteRoofEdgeName(edge, name);
    }
  }
  body->Free();
  body = cut;
  body->Translate(CVec3<double>(0, 0, -z));
  topoNamingEaveFaces(body);
  return true;
}

// Stand-ins of later stages: each passes the body on when the footprint gives it nothing to
// do and fails otherwise, so that no feature of the input is silently dropped.


}  // namespace ormo
