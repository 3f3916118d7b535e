// GEarthworkSlopeBuilder: the loop's body from the skeleton's faces. Each skeleton face becomes
// one planar face on the slope plane of its record, its boundary chained into a polygon and
// carried into the plane's (u, v); the faces are sewn into an open shell whose open edges are
// the loop's bottom and top outlines.
//
// Slope planes. The first pair of a skeleton face is its input edge in the ring's direction.
// CreateSlope rises to the left of that pair with gradient tan(angle), normal up; Init reversed
// the loop, so the outer loop's ring runs clockwise and its faces rise outward, and the plane is
// flipped (normal down and out of the loop's body). A hole's ring runs counter-clockwise: its
// faces rise into the hole with the normal up, out of the hole's own body.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// A vertex the chaining can use: it has both wavefront edges, each with its record.
bool HasEdgeRecords(const ssVertex* v) {
  return v && v->leftEdge && v->rightEdge && v->leftEdge->source && v->rightEdge->source;
}

bool NextToVerticalFace(const ssVertex& v) {
  const bool ownVertical =
      !v.isNode && v.eventEdge && v.eventEdge->source && v.eventEdge->source->vertical;
  return ownVertical || v.leftEdge->source->vertical || v.rightEdge->source->vertical;
}

// The tolerance with which the chain's last point meets vertex v of the pair (v, other).
double ChainTolerance(const ssVertex& v, const ssVertex& other, double eventTolerance) {
  double tol = v.isNode ? eventTolerance : 0.001;
  // A vertical face's vertices may lean off the vertical by up to 0.0001 rad.
  if (NextToVerticalFace(v))
    tol = std::fmax(std::tan(0.0001) * (v.point3d - other.point3d).Length(), tol);
  return tol;
}

// The (u, v) of each polygon point on the plane: along the horizontal of the plane's normal for
// a slope plane (so a point keeps its plan offset from the edge), the nearest point for a
// vertical plane. A point whose line misses the plane has no parameters.
std::vector<bool> PlaneParameters(const CPlane& plane, bool vertical,
                                  const std::vector<CVec3<double>>& points,
                                  std::vector<CVec2<double>>& uvs) {
  std::vector<bool> found(points.size(), false);
  uvs.assign(points.size(), CVec2<double>());
  const CVec3<double> m = plane.GetNormal();
  CVec3<double> h{m.x, m.y, 0};
  CVec3Normalize(h, DBL_EPSILON);
  CSurfaceMindist nearest(&plane, true);
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (vertical) {
      if (!nearest.SetQueryPoint(points[k])) continue;
      uvs[k] = nearest.GetParam();
      found[k] = true;
      continue;
    }
    CLine3d line(points[k], h, CInterval<double>(-1e100, 1e100));
    CCurvSurfIntersector intersector;
    CCurvSurfInt* hits = nullptr;
    intersector.Intersect(&line, &plane, &hits);
    ScopeGuard clearHits([&hits] { CCurvSurfIntersector::ClearCurvSurfInt(hits); });
    if (!hits) continue;
    uvs[k] = {hits->u, hits->v};
    found[k] = true;
  }
  return found;
}

}  // namespace

bool ChainSkeletonFace(const ssFace& face, std::vector<CVec3<double>>& points,
                       std::vector<std::size_t>* arcsOfSides) {
  points.clear();
  if (arcsOfSides) arcsOfSides->clear();
  const std::vector<ssArc>& arcs = face.arcs;
  const std::size_t n = arcs.size();
  if (n == 0 || !arcs[0].first || !arcs[0].second) return false;

  double shortest = DBL_MAX;
  for (std::size_t i = 1; i < n; ++i) {
    if (!arcs[i].first || !arcs[i].second) continue;
    const double d = (arcs[i].first->point3d - arcs[i].second->point3d).Length();
    if (d >= 1e-6 && d < shortest) shortest = d;
  }
  const double tol = std::fmax(g_DistEpsilon, 0.002 * shortest);

  std::vector<bool> used(n, false);
  points.push_back(arcs[0].first->point3d);
  points.push_back(arcs[0].second->point3d);
  if (arcsOfSides) arcsOfSides->push_back(0);
  used[0] = true;
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  for (std::size_t passes = 1;; ++passes) {
    if ((points.front() - points.back()).SquareLength() <= eps2) return true;
    for (std::size_t i = 1; i < n; ++i) {
      if (used[i]) continue;
      const ssVertex* u = arcs[i].first;
      const ssVertex* v = arcs[i].second;
      if (!HasEdgeRecords(u) || !HasEdgeRecords(v)) continue;
      const CVec3<double> last = points.back();
      if (CVec3IsEqual(last, u->point3d, ChainTolerance(*u, *v, tol))) {
        points.push_back(v->point3d);
      } else if (CVec3IsEqual(last, v->point3d, ChainTolerance(*v, *u, tol))) {
        points.push_back(u->point3d);
      } else {
        continue;
      }
      used[i] = true;
      if (arcsOfSides) arcsOfSides->push_back(i);
      break;
    }
    if (passes > n + 2) {
      points.clear();
      if (arcsOfSides) arcsOfSides->clear();
      return false;
    }
  }
}

std::vector<std::vector<const ssFace*>> FacesAcrossPairs(const std::vector<ssFace*>& faces,
                                                         const std::vector<bool>& placed) {
  // The faces holding each pair, by its two vertices in address order.
  using Key = std::pair<const ssVertex*, const ssVertex*>;
  const auto keyOf = [](const ssArc& arc) {
    return std::less<const ssVertex*>()(arc.first, arc.second) ? Key(arc.first, arc.second)
                                                               : Key(arc.second, arc.first);
  };
  std::map<Key, std::vector<const ssFace*>> holders;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (!faces[f] || f >= placed.size() || !placed[f]) continue;
    for (const ssArc& arc : faces[f]->arcs)
      if (arc.first && arc.second && arc.first != arc.second)
        holders[keyOf(arc)].push_back(faces[f]);
  }
  std::vector<std::vector<const ssFace*>> across(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (!faces[f] || f >= placed.size() || !placed[f]) continue;
    across[f].assign(faces[f]->arcs.size(), nullptr);
    for (std::size_t i = 0; i < faces[f]->arcs.size(); ++i) {
      const ssArc& arc = faces[f]->arcs[i];
      if (!arc.first || !arc.second || arc.first == arc.second) continue;
      const std::vector<const ssFace*>& found = holders.at(keyOf(arc));
      // Exactly this face and one other; a pair held twice by one face or by three faces
      // names no neighbour.
      if (found.size() != 2) continue;
      const ssFace* other = found[0] == faces[f] ? found[1] : found[0];
      if (other != faces[f]) across[f][i] = other;
    }
  }
  return across;
}

CBrepBody* GEarthworkSlopeBuilder::GenBody() {
  CBrepBody* body = GenPolyhedron();
  if (!body) return nullptr;
  // A released body leaves no face behind in the face maps.
  const auto dropBody = [this, &body] {
    if (!body) return;
    ReleaseAndForget(body);
    m_faceToSsFace.Clear();
    m_coneFaceToSsFace.Clear();
  };
  ScopeGuard releaseBody(dropBody);
  if (!HealCollinearShell(body)) return nullptr;
  if (!HandleArc(body, m_faceToSsFace)) return nullptr;
  if (!GenBottomAndTopCap(body)) dropBody();
  if (!HandleSmallCones(body)) return nullptr;
  releaseBody.Dismiss();
  return body;
}

// Every skeleton face is placed first and the faces are then added in the engine's order. The
// looser tolerances of the edge search reach farther than the spacing of the nodes where many
// events meet (a small chorded corner's apex puts nodes within 1e-4 of each other), so a coedge
// whose own neighbour is not in the body yet would take another face's open edge there; it
// is steered to the skeleton face that shares its boundary pair instead.
CBrepBody* GEarthworkSlopeBuilder::GenPolyhedron() {
  if (!m_skeleton) return nullptr;
  const std::vector<ssFace*>& skeletonFaces = m_skeleton->m_faces;
  const std::size_t count = skeletonFaces.size();
  std::vector<CFace*> faces(count, nullptr);
  ScopeGuard releaseFaces([&faces] { ReleaseAll(faces); });
  std::vector<std::vector<std::size_t>> arcsOfSides(count);
  std::vector<std::vector<std::size_t>> sidesOfCoedges(count);
  std::vector<bool> placed(count, false);
  std::vector<CVec3<double>> points;
  for (std::size_t f = 0; f < count; ++f) {
    ssFace* skeletonFace = skeletonFaces[f];
    if (!skeletonFace) continue;
    // A face without its record, or one that does not chain, cannot be placed.
    if (!skeletonFace->source || !ChainSkeletonFace(*skeletonFace, points, &arcsOfSides[f])) {
      m_error = kPolyhedronChain;
      return nullptr;
    }
    faces[f] = NewSlopeFace(skeletonFace, points, &sidesOfCoedges[f]);
    placed[f] = faces[f] != nullptr;
  }
  const std::vector<std::vector<const ssFace*>> acrossPairs =
      FacesAcrossPairs(skeletonFaces, placed);

  CBrepBody* body = new CBrepBody();
  ScopeGuard releaseBody([&body] { ReleaseAndForget(body); });
  std::vector<const ssFace*> across;
  for (std::size_t f = 0; f < count; ++f) {
    if (!faces[f]) continue;
    across.clear();
    for (std::size_t side : sidesOfCoedges[f]) {
      const std::size_t arc = side < arcsOfSides[f].size() ? arcsOfSides[f][side] : SIZE_MAX;
      across.push_back(arc < acrossPairs[f].size() ? acrossPairs[f][arc] : nullptr);
    }
    CFace* face = faces[f];
    faces[f] = nullptr;
    AddNewFaceToBody(body, face, skeletonFaces[f], &across);
    m_faceToSsFace.Set(face, skeletonFaces[f]);
  }
  body->SetIsShell(true);
  body->CalDisEpsilon();
  if (body->DistEpsilon() > kLargestLoopBodyTolerance || !body->IsStrictlyValid(nullptr))
    return nullptr;
  releaseBody.Dismiss();
  return body;
}

// The planar face of one chained skeleton face, or null when nothing of it is left in the
// plane's parameters (a face collapsed to a point or a line).
CFace* GEarthworkSlopeBuilder::NewSlopeFace(ssFace* skeletonFace,
                                            const std::vector<CVec3<double>>& points,
                                            std::vector<std::size_t>* segments) {
  if (segments) segments->clear();
  const tLine& record = *skeletonFace->source;
  CVec3<double> a = skeletonFace->arcs[0].first->point3d;
  CVec3<double> b = skeletonFace->arcs[0].second->point3d;
  // The input edge did not survive the engine's clean-up: its segment still lies at z = 0.
  const bool onBottom =
      DoubleIsEqual(a.z, 0.0, g_DistEpsilon) && DoubleIsEqual(b.z, 0.0, g_DistEpsilon);
  if (!onBottom && record.segment) {
    const CVec2<double> s = record.segment->StartPoint();
    const CVec2<double> e = record.segment->EndPoint();
    a = {s.x, s.y, 0};
    b = {e.x, e.y, 0};
  }

  CPlane* plane = new CPlane();
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  const int sense = m_curLoop ? m_curLoop->ClockSign() : 1;
  if (!record.vertical) {
    if (!plane->CreateSlope(a, b, std::tan(record.angle))) return nullptr;
    if (sense != 1) plane->Flip();
  } else {
    const CVec3<double> d = b - a;
    CVec2<double> n = sense == 1 ? CVec2<double>{d.y, -d.x} : CVec2<double>{-d.y, d.x};
    CVec2Normalize(n, DBL_EPSILON);
    if (!plane->Create(a, {n.x, n.y, 0})) return nullptr;
  }

  std::vector<CVec2<double>> uvs;
  const std::vector<bool> placed = PlaneParameters(*plane, record.vertical, points, uvs);
  CLoopEx* loop = new CLoopEx();
  ScopeGuard releaseLoop([&loop] { ReleaseObject(loop); });
  const double eps = g_DistEpsilon;
  std::vector<std::size_t> sides;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if ((points[k] - points[k + 1]).SquareLength() <= eps * eps) continue;
    if (!placed[k] || !placed[k + 1]) continue;
    if ((uvs[k] - uvs[k + 1]).Length() < 2 * eps) continue;
    loop->AddCurve(new CLine2d(uvs[k], uvs[k + 1]), -1, true, false);
    sides.push_back(k);
  }
  if (loop->CoedgeCount() == 0) return nullptr;
  // Repair keeps the coedges; Reverse turns their order around.
  loop->Repair(eps);
  if (loop->ClockSign() == -1) {
    loop->Reverse();
    std::reverse(sides.begin(), sides.end());
  }

  CFace* face = new CFace(plane, false);
  plane = nullptr;
  ScopeGuard releaseFace([&face] { ReleaseObject(face); });
  face->SetSameDir(true);
  face->AddLoop(loop, true);
  loop = nullptr;
  ShrinkFaceRange(face);
  releaseFace.Dismiss();
  if (segments) *segments = std::move(sides);
  return face;
}

}  // namespace ormo
