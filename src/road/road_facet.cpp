// The exact faceting of a lofted road: one facet per cap, one triangle, planar quadrilateral or
// pair of triangles per side face, all on the loft's own corner points.
#include "road/road_facet.h"

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane_coef.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"

namespace ormo {

namespace {

using Points = std::vector<CVec3<double>>;

// The facets of one side face: its points already led by the lowest one.
bool AddSideFaceFacets(const Points& p, double tol, int face, CPolyhedronBody& body,
                       FaceMap* facetMap) {
  std::vector<Points> facets;
  if (p.size() == 3) {
    facets.push_back(p);
  } else if (p.size() == 4) {
    // Four corners of a side face need not lie in one plane when the sections differ or turn, so
    // the fit's deviation decides between one facet and two. Splitting from p[0] makes the
    // diagonal depend on the lowest point and not on where the loop happens to start.
    double deviation = 0;
    CPlaneCoef::CalPlaneCoef(p.data(), 4, deviation);
    if (deviation < tol)
      facets.push_back(p);
    else
      facets = {{p[0], p[1], p[2]}, {p[0], p[2], p[3]}};
  } else {
    // The count here can be lower than the face's coedge count, because short edges give no point:
    // four coedges with one short edge still make a triangle, three with one short edge leave two
    // points and fail.
    return false;
  }
  for (const Points& corners : facets) {
    const CPolyhedralFace* facet = AddFacet(body, corners);
    if (!facet) return false;
    // Several facets may map to one face. If face 2 is planar and face 3 is not, the entries are 2
    // -> 2, 3 -> 3 and 4 -> 3.
    if (facetMap) (*facetMap)[facet->GetIndex()] = face;
  }
  return true;
}

}  // namespace

bool FaceLoopPoints(const CFace* face, Points& points) {
  points.clear();
  if (!face || face->LoopCount() != 1) return false;
  const CBrepBody* body = face->Body();
  if (!body || body->Type() != CBody::kBodyBrep) return false;
  const double tol = body->DistEpsilon();
  const CLoopEx* loop = face->GetLoopEx(0);
  const int n = loop->CoedgeCount();
  const bool sense = face->GetSameDir();
  for (int i = 0; i < n; ++i) {
    // Outwards the loop runs forwards on a face of sense true, backwards otherwise; each coedge
    // then starts at its curve's start when it runs along the curve in that direction.
    const CCoedgeEx* coedge = loop->GetCoedgeEx(sense ? i : n - 1 - i);
    const CEdge* edge = coedge ? coedge->Edge() : nullptr;
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    if (!curve) return false;
    // A collapsed edge is skipped without losing its corner, since the next coedge's start stands
    // for it.
    if (curve->Length() < tol) continue;
    const CVec3<double> start = curve->StartPoint();
    const CVec3<double> end = curve->EndPoint();
    if ((end - start).Length() < tol) return false;
    // With sense false the loop is walked backwards, so a coedge that follows its curve is left at
    // the curve's start and entered at its end; the end is then the point to take.
    const bool along = coedge->GetEdgeSameDir() == sense;
    points.push_back(along ? start : end);
  }
  return true;
}

bool RotateToLowestPoint(Points& points) {
  const double eps = g_DistEpsilon;
  auto within = [eps](const CVec3<double>& a, const CVec3<double>& b) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
           std::fabs(a.z - b.z) <= eps;
  };
  const int n = static_cast<int>(points.size());
  // Every pair is compared, not just neighbours. This also settles the z case below: points that
  // agree in x and y must differ in z by more than eps.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (within(points[i], points[j])) return false;
  int low = 0;
  for (int i = 1; i < n; ++i) {
    // For (5,0,0), (5,4,0), (0,3,0), (0,1,0), low goes 0, 0, 2, 3, and the rotated list is
    // (0,1,0), (5,0,0), (5,4,0), (0,3,0).
    const CVec3<double> d = points[i] - points[low];
    // x decides unless the two lie within eps; then y, then z.
    if (std::fabs(d.x) > eps) {
      if (d.x < 0) low = i;
    } else if (std::fabs(d.y) > eps) {
      if (d.y < 0) low = i;
    } else if (d.z < 0) {
      low = i;
    }
  }
  // A rotation keeps the cyclic order, so the facet still faces outwards.
  std::rotate(points.begin(), points.begin() + low, points.end());
  return true;
}

CPolyhedralFace* AddFacet(CPolyhedronBody& body, const Points& points) {
  if (points.empty()) return nullptr;
  const double tol = body.DistEpsilon() + kFacetVertexMargin;
  std::vector<CPolyhedralVertex*> vertices;
  for (const CVec3<double>& p : points) {
    CPolyhedralVertex* v = body.AddVertex(p);
    if (!v) return nullptr;
    v->SetDistEpsilon(tol);
    if (!vertices.empty() && vertices.back() == v) return nullptr;
    vertices.push_back(v);
  }
  // The face is added only once all its vertices are accepted, so a rejected point uses up no
  // facet index.
  CPolyhedralFace* facet = body.AddFace();
  CPolyhedralLoop* loop = facet->AddLoop();
  const size_t n = vertices.size();
  for (size_t i = 0; i < n; ++i) {
    CPolyhedralVertex* start = vertices[i];
    CPolyhedralVertex* end = vertices[(i + 1) % n];
    // This catches the last point merging into the first, which the check above cannot see, and a
    // single point, whose only edge would run from the vertex to itself.
    if (start == end) return nullptr;
    loop->AddEdge(new CPolyhedralEdge(start, end));
  }
  return facet;
}

bool AddCapFacet(const CBrepBody& loftBody, int index, CPolyhedronBody& body) {
  const CFace* face = loftBody.GetFace(index);
  // The surface type is checked because the cap becomes a single facet whose points get no
  // coplanarity test of their own.
  if (!face || !face->Surface() || face->Surface()->Type() != kSurfacePlane) return false;
  if (face->LoopCount() != 1 || face->GetLoop(0)->CoedgeCount() < 1) return false;
  Points points;
  return FaceLoopPoints(face, points) && AddFacet(body, points) != nullptr;
}

bool AddSideFacets(const CBrepBody& loftBody, CPolyhedronBody& body, FaceMap* facetMap) {
  const double tol = loftBody.DistEpsilon();
  Points points;
  for (int f = 2; f < loftBody.FaceCount(); ++f) {
    const CFace* face = loftBody.GetFace(f);
    if (face->LoopCount() != 1) return false;
    const int coedges = face->GetLoop(0)->CoedgeCount();
    if (coedges != 3 && coedges != 4) return false;
    if (!FaceLoopPoints(face, points) || !RotateToLowestPoint(points) ||
        !AddSideFaceFacets(points, tol, f, body, facetMap))
      return false;
  }
  return true;
}

bool FacetLoftBody(CBrepBody* loftBody, CPolyhedronBody** out, FaceMap* facetMap) {
  if (facetMap) facetMap->clear();
  if (!loftBody || !out) return false;
  *out = nullptr;
  CPolyhedronBody* body = new CPolyhedronBody();
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  // The tolerance must be set before any facet is added, because AddFacet derives each vertex's
  // merging distance from it.
  body->SetDistEpsilon(loftBody->CalDisEpsilon());
  body->BuildVertexKDTree();
  // The order fixes the facet indices: the caps must come first to be facets 0 and 1, which
  // FacetRoadBody writes into the map as constants.
  if (!AddCapFacet(*loftBody, 0, *body) || !AddCapFacet(*loftBody, 1, *body) ||
      !AddSideFacets(*loftBody, *body, facetMap)) {
    if (facetMap) facetMap->clear();
    return false;
  }
  // Twinning waits until all facets are in, as an edge's partner may belong to a facet added
  // later.
  body->SetTwinEdges(false);
  body->CalFacesPlaneCoef(true);
  if (!body->IsStrictlyValid(nullptr)) {
    if (facetMap) facetMap->clear();
    return false;
  }
  *out = body;
  // Clearing the pointer keeps the scope guard from releasing the body just handed out.
  body = nullptr;
  return true;
}

CBrepBody* FacetRoadBody(CBrepBody*& lofted, FaceMap* facetMap, FaceMap* rebuiltMap) {
  if (facetMap) facetMap->clear();
  if (rebuiltMap) rebuiltMap->clear();
  CPolyhedronBody* facets = nullptr;
  ScopeGuard releaseFacets([&] { ReleaseObject(facets); });
  const bool ok = FacetLoftBody(lofted, &facets, facetMap);
  // The loft is released on success and failure alike; the nulled reference keeps the caller's own
  // guard from releasing it again.
  ReleaseAndForget(lofted);
  if (!ok || !facets) return nullptr;
  // The caps are facets 0 and 1, made from faces 0 and 1: without them in the map the host's
  // record would lose the faces at the road's ends.
  if (facetMap) {
    (*facetMap)[0] = 0;
    (*facetMap)[1] = 1;
  }
  CTopolTrack conversion;
  CBrepBody* rebuilt = facets->CreateBrepBody(rebuiltMap ? &conversion : nullptr);
  if (!rebuilt || !rebuiltMap) return rebuilt;
  const CTopolTrackBase* record = conversion.Back();
  if (record && record->Type() == kTrackConversion) {
    const std::vector<int>& sources =
        static_cast<const CTopolTrackConversion*>(record)->GetFaceMap();
    // The index is the new face and the value its source facet; a negative value gives no entry.
    // Sources {0, 1, 2, -1} map faces 0 to 2 and leave face 3 out.
    for (int face = 0; face < static_cast<int>(sources.size()); ++face)
      if (sources[face] >= 0) (*rebuiltMap)[face] = sources[face];
  }
  return rebuilt;
}

}  // namespace ormo
