// GEarthworkSlopeBuilder: the creating method, the simple build's wrapper around the per-loop
// build and the placement of the result in the frame's coordinates.

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

CBrepBody* GEarthworkSlopeBuilder::CreateEarchworkSlope(bool reverse) {
  // Validation and preprocessing change the prepared polygon, the lists and the height in
  // place, and the build consumes them: a builder builds once.
  if (m_buildStarted) return nullptr;
  m_buildStarted = true;

  if (!CheckValidation()) return ClearData();
  PreProccessing();
  DetermineEWSType();
  m_reversed = reverse;

  // Slope type 0, an inclined bottom plane, is prepared above but not built: null, error 0.
  CBrepBody* body = m_type == 1 ? CreateSimpleEWS() : nullptr;
  ScopeGuard releaseBody([&body] { ReleaseAndForget(body); });
  HandleTransform(body);
  if (body && !body->IsStrictlyValid(nullptr)) return nullptr;
  releaseBody.Dismiss();
  return body;
}

CBrepBody* GEarthworkSlopeBuilder::CreateSimpleEWS() {
  PreSimple();
  CBrepBody* body = GenBasicBody();
  if (!body) {
    m_error = kLoopBuildFailed;
    return nullptr;
  }
  ScopeGuard releaseBody([&body] { ReleaseAndForget(body); });
  PostSimple(body);
  releaseBody.Dismiss();
  return body;
}

void GEarthworkSlopeBuilder::PreSimple() {
  ReleaseAndForget(m_workPolygon);
  m_workPolygon = m_polygon->Clone();
  // A bottom plane still held here was prepared as inclined but lies within the parallel
  // tolerance of horizontal.
  if (m_bottomPlane) m_bottomZ = m_bottomPlane->GetCoordinate().origin.z;
}

void GEarthworkSlopeBuilder::PostSimple(CBrepBody*& body) {
  if (!body) return;
  if (m_bottomPlane) body->Translate({0, 0, m_bottomZ});
  // Back by the plan shift that the inclined preparation applied to the outline.
  if (m_workPlane) body->Translate({m_lowestPoint.x, m_lowestPoint.y, 0});
}

void GEarthworkSlopeBuilder::HandleTransform(CBrepBody*& body) {
  if (!body) return;
  for (int i = 0; i < body->FaceCount(); ++i)
    if (CFace* face = body->GetFace(i)) face->SetBox3dState(0);
  body->SetBox3dState(0);
  CMatrix4<double> toWorld;
  CCoord3GetTransform(m_localFrame, CCoord3Identity(), toWorld);
  body->Transform(toWorld);
}

}  // namespace ormo
