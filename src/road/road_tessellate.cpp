// The faceting of BuildRoadEx: the exact faceting when it works, a tessellation of the lofted
// body when it does not, and the unfaceted body when neither gives a B-rep.
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/mesh.h"
#include "road/road_facet.h"

namespace ormo {

namespace {

// The mesh's deflections: 500 mm across a face, pi/4 between neighbouring triangles.
constexpr double kMeshLinearDeflection = 500.0;
constexpr double kMeshAngularDeflection = 0.7853981633974483;

// The B-rep of a candidate polyhedron, or null (none, or no conversion).
CBrepBody* BrepOf(const CPolyhedronBody* candidate) {
  return candidate ? candidate->CreateBrepBody(nullptr) : nullptr;
}

}  // namespace

CPolyhedronBody* PolyhedronFromMesh(const std::vector<float>& vertices,
                                    const std::vector<int>& triangles, double tol) {
  if (vertices.size() % 3 != 0 || triangles.size() % 3 != 0) return nullptr;
  CPolyhedronBody* body = new CPolyhedronBody();
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  body->SetDistEpsilon(tol);
  body->BuildVertexKDTree();
  // Mesh vertex i is polyhedral vertex at(i): points that coincide share one vertex.
  std::vector<CPolyhedralVertex*> byIndex;
  byIndex.reserve(vertices.size() / 3);
  for (size_t i = 0; i < vertices.size(); i += 3) {
    CPolyhedralVertex* v =
        body->AddVertex({static_cast<double>(vertices[i]), static_cast<double>(vertices[i + 1]),
                         static_cast<double>(vertices[i + 2])});
    if (!v) return nullptr;
    v->SetDistEpsilon(tol + kFacetVertexMargin);
    byIndex.push_back(v);
  }
  for (size_t t = 0; t < triangles.size(); t += 3) {
    CPolyhedralVertex* corner[3] = {byIndex.at(triangles[t]), byIndex.at(triangles[t + 1]),
                                    byIndex.at(triangles[t + 2])};
    CPolyhedralLoop* loop = body->AddFace()->AddLoop();
    for (int k = 0; k < 3; ++k) loop->AddEdge(new CPolyhedralEdge(corner[k], corner[(k + 1) % 3]));
  }
  CPolyhedronBody* result = body;
  body = nullptr;
  return result;
}

CPolyhedronBody* TessellateLoftBody(const CBrepBody& loftBody) {
  std::vector<float> vertices, normals;
  std::vector<int> triangles;
  const CMeshParameter mesh(kMeshLinearDeflection, kMeshAngularDeflection, kDiscreteAbsolute);
  if (!mesh.GetMeshAndLines(&loftBody, vertices, normals, triangles, nullptr, 0, nullptr))
    return nullptr;
  CPolyhedronBody* body = PolyhedronFromMesh(vertices, triangles, loftBody.DistEpsilon());
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  if (!body) return nullptr;
  body->CalFacesPlaneCoef(true);
  if (!body->IsStrictlyValid(nullptr)) return nullptr;
  CPolyhedronBody* result = body;
  body = nullptr;
  return result;
}

bool FacetLoftBodyEx(CBrepBody* loftBody, CBody** out) {
  if (!loftBody || !out) return false;
  *out = nullptr;
  // The conversion takes the lofted body over, whether it succeeds or not.
  ScopeGuard releaseLofted([&] { ReleaseObject(loftBody); });
  CPolyhedronBody* tessellated = nullptr;
  CPolyhedronBody* exact = nullptr;
  ScopeGuard releaseCandidates([&] {
    ReleaseObject(tessellated);
    ReleaseObject(exact);
  });
  // The tolerance the exact faceting computes serves the tessellation as well.
  loftBody->CalDisEpsilon();
  tessellated = TessellateLoftBody(*loftBody);
  if (!FacetLoftBody(loftBody, &exact, nullptr)) exact = nullptr;
  ReleaseAndForget(loftBody);
  CBrepBody* result = BrepOf(exact);
  if (!result) result = BrepOf(tessellated);
  *out = result;
  return result != nullptr;
}

CBrepBody* FacetRoadBodyEx(CBrepBody*& lofted) {
  if (!lofted) return nullptr;
  CBrepBody* unfaceted = lofted->Clone();
  ScopeGuard releaseUnfaceted([&] { ReleaseObject(unfaceted); });
  // Handed over before the call, so that nothing is released twice if the faceting throws.
  CBrepBody* handedOver = lofted;
  lofted = nullptr;
  CBody* faceted = nullptr;
  if (FacetLoftBodyEx(handedOver, &faceted) && faceted && faceted->Type() == CBody::kBodyBrep)
    return static_cast<CBrepBody*>(faceted);
  ReleaseObject(faceted);
  CBrepBody* result = unfaceted;
  unfaceted = nullptr;
  return result;
}

}  // namespace ormo
