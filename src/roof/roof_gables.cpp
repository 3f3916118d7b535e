// Gables: the faces of vertical footprint edges leave the shell, and inner loops made only of
// vertical edges are cut out of the slab as openings with vertical walls.

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

// A vertical footprint edge gives an almost vertical skeleton face, which the roof does not
// keep: the face leaves the shell, and the edges around the opening become gable edges named
// after the face's footprint edge and their place in its loop. The side walls close the
// opening later. Face k of the shell is skeleton face k, less the faces erased before it.
CBrepBody* CRoofBuilder::genGable(CBrepBody* shell) {
  if (!shell) return nullptr;
  const std::vector<ssFace*>& faces = m_skeleton->m_faces;
  int erased = 0;
  for (size_t k = 0; k < faces.size(); ++k) {
    if (!faces[k]->source || !faces[k]->source->vertical) continue;
    int index = static_cast<int>(k) - erased;
    CFace* face = shell->GetFace(index);
    if (!face) continue;
    int edgeIndex = ReadRoofFaceName(face).edgeIndex;
    CLoopEx* loop = face->GetLoopEx(0);
    for (int p = 0; loop && p < loop->CoedgeCount(); ++p) {
      CEdge* edge = shell->GetEdge(face->GetCoedgeEx(0, p)->GetEdgeIndex());
      if (!edge) continue;
      roofEdgeName name = ReadRoofEdgeName(edge);
      name.edgeType = RoofEdgeGable;
      name.edgeIndex = edgeIndex;
      name.position = p;
      WriteRoofEdgeName(edge, name);
    }
    shell->EraseFace(index);
    ++erased;
  }
  shell->CalDisEpsilon();
  return shell;
}

namespace {

// The projection of a wall's plan curve against a footprint record's curve: parallel lines, or
// arcs on one circle, whose start, end and middle lie on the record's curve.
bool ProjectionLiesOn(CCurve2d* plan, CCurve2d* curve, double eps) {
  if (plan->Type() == kCurve2dLine && curve->Type() == kCurve2dLine) {
    CVec2<double> d1 = plan->EndPoint() - plan->StartPoint();
    CVec2<double> d2 = curve->EndPoint() - curve->StartPoint();
    double cross = d1.Cross(d2);
    if (cross * cross > d1.SquareLength() * d2.SquareLength() * eps * eps) return false;
  } else if (plan->Type() == kCurve2dArc && curve->Type() == kCurve2dArc) {
    const CArc2d* a = static_cast<const CArc2d*>(plan);
    const CArc2d* b = static_cast<const CArc2d*>(curve);
    if ((a->CenterPt() - b->CenterPt()).Length() > eps) return false;
    if (std::fabs(a->Radius() - b->Radius()) > eps) return false;
  }
  CInterval<double> range = plan->GetRange();
  CVec2<double> mid = plan->GetPoint(0.5 * (range.low + range.high));
  return isPointOnCurve2d(plan->StartPoint(), curve, eps) &&
         isPointOnCurve2d(plan->EndPoint(), curve, eps) && isPointOnCurve2d(mid, curve, eps);
}

// The planar walls the side-wall step stood on the chords of a vertical arc.
void EraseArcWalls(CBrepBody* body, int edgeIndex) {
  for (int f = body->FaceCount() - 1; f >= 0; --f) {
    CFace* face = body->GetFace(f);
    roofFaceName name = ReadRoofFaceName(face);
    if (face->Surface() && face->Surface()->Type() == kSurfacePlane &&
        name.faceType == RoofFaceSide && name.edgeIndex == edgeIndex)
      body->EraseFace(f);
  }
}

bool ShareAnEnd(const CEdge* a, const CEdge* b, double eps) {
  CVec3<double> a0 = a->Curve()->StartPoint(), a1 = a->Curve()->EndPoint();
  CVec3<double> b0 = b->Curve()->StartPoint(), b1 = b->Curve()->EndPoint();
  double e2 = eps * eps;
  return (a1 - b0).SquareLength() <= e2 || (a1 - b1).SquareLength() <= e2 ||
         (a0 - b0).SquareLength() <= e2 || (a0 - b1).SquareLength() <= e2;
}

// The edges around the opening the walls left, in the order they follow one another from the
// first wall edge. Edges whose both faces went (orphans) are no part of it. False when there
// is no wall edge to start from or the edges do not chain.
bool ChainOpening(CBrepBody* body, double eps, std::vector<CEdge*>& chain) {
  std::vector<CEdge*> open;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if (!edge->Curve() || edge->IsOrphan()) continue;
    if (edge->IsSideEmpty(0) || edge->IsSideEmpty(1)) open.push_back(edge);
  }
  std::vector<bool> taken(open.size(), false);
  for (size_t i = 0; i < open.size() && chain.empty(); ++i) {
    if (ReadRoofEdgeName(open[i]).edgeType != RoofEdgeWall) continue;
    chain.push_back(open[i]);
    taken[i] = true;
  }
  if (chain.empty()) return false;
  for (size_t pass = 0; chain.size() < open.size(); ++pass) {
    if (pass > open.size() + 2) return false;
    for (size_t i = 0; i < open.size(); ++i) {
      if (taken[i] || !ShareAnEnd(chain.back(), open[i], eps)) continue;
      chain.push_back(open[i]);
      taken[i] = true;
      break;
    }
  }
  return true;
}

// The wall's loop on the cylinder: one coedge per chained edge, each running on from the one
// before, counter-clockwise in the cylinder's parameters. Edges and curves in loop order; false
// when an edge does not lie on the cylinder.
bool WallCurves(const std::vector<CEdge*>& chain, CCylinder* cylinder, double eps,
                std::vector<CEdge*>& edges, std::vector<CCurve2d*>& curves) {
  for (CEdge* edge : chain) {
    CCurve3d* copy = edge->Curve()->Clone();
    CCurve2d* pre = CPreimageCurve2d::CreatePreimageCurve(cylinder, copy, eps);
    copy->Free();
    if (!pre) return false;
    edges.push_back(edge);
    curves.push_back(pre);
  }
  double e2 = 100 * eps * eps;
  auto meets = [&](const CVec2<double>& p, CCurve2d* c) {
    return (p - c->StartPoint()).SquareLength() <= e2 || (p - c->EndPoint()).SquareLength() <= e2;
  };
  if (curves.size() > 1 && !meets(curves[0]->EndPoint(), curves[1])) curves[0]->Reverse();
  for (size_t i = 1; i < curves.size(); ++i)
    if ((curves[i]->StartPoint() - curves[i - 1]->EndPoint()).SquareLength() > e2)
      curves[i]->Reverse();
  double area = 0;  // twice the signed area of the loop's vertices
  for (size_t i = 0; i < curves.size(); ++i)
    area += curves[i]->StartPoint().Cross(curves[i]->EndPoint());
  if (area < 0) {
    std::reverse(edges.begin(), edges.end());
    std::reverse(curves.begin(), curves.end());
    for (CCurve2d* c : curves) c->Reverse();
  }
  return true;
}

// The cylinder's face closing the opening along the chained edges, each edge's free side
// taking the wall; the wall takes the cylinder over. Null when the loop cannot be made.
CFace* CylinderWall(CBrepBody* body, const std::vector<CEdge*>& chain, CCylinder* cylinder,
                    double eps) {
  std::vector<CEdge*> edges;
  std::vector<CCurve2d*> curves;
  if (!WallCurves(chain, cylinder, eps, edges, curves)) {
    for (CCurve2d* c : curves) c->Free();
    return nullptr;
  }
  CLoopEx* loop = new CLoopEx;
  int index = body->FaceCount();
  for (size_t k = 0; k < curves.size(); ++k) {
    CEdge* edge = edges[k];
    CVec3<double> start = cylinder->GetPoint(curves[k]->StartPoint());
    bool sameDir = (start - edge->Curve()->StartPoint()).Length() <
                   (start - edge->Curve()->EndPoint()).Length();
    int position = loop->AddCurve(curves[k], edge->GetIndex(), sameDir, false);
    edge->SetSide(edge->IsSideEmpty(0) ? 0 : 1, index, 0, position);
  }
  CFace* wall = new CFace(cylinder, false);
  wall->AddLoop(loop, true);
  body->AddFace(wall);
  return wall;
}

}  // namespace

// The footprint edge of loop l under a wall the cut made: its first coedge whose edge is at
// least m_eps long once projected onto z = 0 (a vertical edge projects to a point, which lies
// on two hole edges), matched against loop l's records in order; −1 when none matches.
int CRoofBuilder::gableLoopEdgeOf(CBrepBody* body, CFace* face, int loop) {
  CPlane ground;
  ground.Create(CVec3<double>(0, 0, 0), CVec3<double>(0, 0, 1));
  CLoopEx* outer = face->GetLoopEx(0);
  for (int c = 0; outer && c < outer->CoedgeCount(); ++c) {
    CEdge* edge = body->GetEdge(outer->GetCoedgeEx(c)->GetEdgeIndex());
    if (!edge || !edge->Curve()) continue;
    CCurve2d* plan = ProjectToPlane(edge->Curve(), &ground);
    ScopeGuard releasePlan([&] { ReleaseObject(plan); });
    if (!plan || plan->Length() < m_eps) continue;
    for (const tLine* r : m_edges)
      if (r->loopIndex == loop && ProjectionLiesOn(plan, r->curve, m_eps)) return r->edgeIndex;
    return -1;
  }
  return -1;
}

// Names of a body just cut by loop l: the new faces are side walls of the footprint edge they
// stand on; a new horizontal edge is a gable edge of the wall it bounds, the others are wall
// edges. Faces and edges that carry names keep them.
void CRoofBuilder::nameGableLoopCut(CBrepBody* body, int loop) {
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    if (ReadRoofFaceName(face).faceType != RoofFaceUnnamed) continue;
    int e = gableLoopEdgeOf(body, face, loop);
    int id = e >= 0 && !m_edgeIds.empty() ? m_edgeIds[e] : 0;
    WriteRoofFaceName(face, roofFaceName(f, RoofFaceSide, e, id, false, 0));
  }
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if (ReadRoofEdgeName(edge).edgeType != RoofEdgeUnnamed || !edge->Curve()) continue;
    roofEdgeName name;
    name.edgeSerial = e;
    double z0 = edge->Curve()->StartPoint().z, z1 = edge->Curve()->EndPoint().z;
    double tol = m_eps > 0 ? m_eps : std::fmax(std::fabs(z0) * 1e-12, 1e-12);
    if (std::fabs(z0 - z1) <= tol) {
      name.edgeType = RoofEdgeGable;
      roofFaceName f0 = ReadRoofFaceName(edge->GetFace(0));
      name.edgeIndex =
          f0.faceType == RoofFaceSide ? f0.edgeIndex : ReadRoofFaceName(edge->GetFace(1)).edgeIndex;
    } else {
      name.edgeType = RoofEdgeWall;
    }
    name.face1 = ReadRoofFaceName(edge->GetFace(0));
    name.face2 = ReadRoofFaceName(edge->GetFace(1));
    WriteRoofEdgeName(edge, name);
  }
}

// Each inner loop of vertical edges is cut out of the slab by the prism over it, the height of
// the body; a loop whose cut fails is skipped. The body is checked before and after.
bool CRoofBuilder::handleGableLoops(CBrepBody*& body) {
  if (!body) return false;
  if (m_gableLoops.empty()) return true;
  if (!body->IsValid(0x101F)) {
    ReleaseAndForget(body);
    return false;
  }
  CBooleanOperate boolean(true, true, true, true);
  boolean.SetDistEpsilon(m_eps);
  for (int l : m_gableLoops) {
    CLoop* hole = m_workPolygon->GetLoop(l);
    if (!hole) continue;
    CPolygon* outline = new CPolygon;
    CBrepBody* tool = nullptr;
    CBrepBody* result = nullptr;
    CBrepBody* cut = nullptr;
    ScopeGuard release([&] {
      ReleaseObject(outline);
      ReleaseObject(tool);
      ReleaseObject(result);
      ReleaseObject(cut);
    });
    CLoop* copy = hole->Clone();
    copy->Reverse();
    outline->AddLoop(copy, true);
    CBox3<double> box = body->Box();
    GBodyBuilder builder(true, true);
    tool = builder.ExtrudeBody(CCoord3<double>(), outline, CVec3<double>(0, 0, 1),
                               box.max.z - box.min.z, nullptr);
    if (tool) result = boolean.Subtract(body, tool, nullptr);
    if (result) cut = result->CreateBrepBody(false);
    if (!cut) continue;
    matchFaceEdgeNames(body, cut);
    nameGableLoopCut(cut, l);
    ReleaseAndForget(body);
    body = cut;
    cut = nullptr;
  }
  if (!body->IsStrictlyValid()) {
    ReleaseAndForget(body);
    return false;
  }
  return true;
}

// Vertical arc edges: the walls the side-wall step stood on the arc's chords give way to the
// arc itself. A concave arc cuts away the circular segment between arc and chord.
bool CRoofBuilder::handleArcGable(CBrepBody*& body) {
  if (!body) return false;
  for (tLine* r : m_edges) {
    if (!r->vertical || !r->curve || r->curve->Type() != kCurve2dArc) continue;
    CCurve2d* arc = r->outlineCurve ? r->outlineCurve : r->curve;
    CVec2<double> S = arc->StartPoint(), E = arc->EndPoint();
    CInterval<double> range = arc->GetRange();
    CVec2<double> M = arc->GetPoint(0.5 * (range.low + range.high));
    double s = std::atan2((E - S).Cross(M - S), (E - S).Dot(M - S));
    r->arcConvex = (r->loopIndex == 0 && s <= 0) || (r->loopIndex > 0 && s > 0);
    if (r->arcConvex)
      handleConvexArcGable(body, r);
    else
      handleConcaveArcGable(body, r);
    if (!body) return false;
  }
  if (body->IsStrictlyValid()) return true;
  ReleaseAndForget(body);
  return false;
}

// The wall of a convex arc runs on the vertical cylinder over the arc: the planar walls on its
// chords go, the faces around the opening run on to the cylinder, and the cylinder's face
// closes the opening along their new edges.
bool CRoofBuilder::handleConvexArcGable(CBrepBody*& body, tLine* arc) {
  CCurve2d* curve = arc->outlineCurve ? arc->outlineCurve : arc->curve;
  if (!curve || curve->Type() != kCurve2dArc) return false;
  EraseArcWalls(body, arc->edgeIndex);
  std::vector<CEdge*> chain;
  if (!ChainOpening(body, m_eps, chain)) return false;
  CBox3<double> box = body->Box();
  double dz = box.max.z - box.min.z;
  // The cylinder over the arc in plan coordinates (the same surface as in the arc's own frame):
  // over an arc running counter-clockwise about its centre its normal points away from it.
  CCylinder* cylinder =
      new CCylinder(CVec3<double>(1, 0, 0), CVec3<double>(0, 1, 0), CVec3<double>(0, 0, 1),
                    CVec3<double>(0, 0, 0), CInterval<double>(-1.5 * dz, 1.5 * dz), curve);
  ScopeGuard releaseCylinder([&] { ReleaseObject(cylinder); });
  if (!arc->arcConvex) cylinder->Flip();
  double reach = 2 * static_cast<const CArc2d*>(curve)->Radius();
  for (CEdge* edge : chain) {
    if (retrimAgainstCylinder(edge, cylinder, reach)) continue;
    ReleaseAndForget(body);  // a face around the opening misses the cylinder
    return false;
  }
  CFace* wall = CylinderWall(body, chain, cylinder, m_eps);
  if (!wall) {
    ReleaseAndForget(body);
    return false;
  }
  cylinder = nullptr;  // the wall holds it
  WriteRoofFaceName(wall, roofFaceName(-1, RoofFaceSide, arc->edgeIndex, 0, false, 0));
  body->ClearValidStates();
  return body->IsStrictlyValid();
}

// The face of an edge around the opening runs on to the cylinder: its coedge takes the curve
// where the face's surface, enlarged by reach on every side, meets the cylinder (of several
// branches the one nearest both ends of the coedge), and its neighbours are joined to it.
// False when the surface misses the cylinder.
bool CRoofBuilder::retrimAgainstCylinder(CEdge* edge, CCylinder* cylinder, double reach) {
  CCoedgeEx* c = SomeCoedge(edge);
  if (!c || !c->Face() || !c->Curve()) return false;
  CSurface* enlarged = ExtendSurfaceRange(c->Face()->Surface(), 5, reach);
  CSurfSurfInt* list = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(enlarged);
    CSurfSurfIntersector::ClearSurfSurfInt(list);
  });
  if (!enlarged) return false;
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  intersector.Intersect(enlarged, cylinder, &list);
  CCurve2d* best = nullptr;
  double bestReach = 0;
  for (CSurfSurfInt* b = list; b; b = b->next) {
    if (b->kind != 0 || !b->pcurve1) continue;
    CCurve2dMindist dist(b->pcurve1, false);
    double far = 0;
    for (const CVec2<double>& p : {c->Curve()->StartPoint(), c->Curve()->EndPoint()}) {
      if (!dist.SetQueryPoint(p)) continue;
      far = std::fmax(far, dist.GetDistance());
    }
    if (!best || far < bestReach) {
      best = b->pcurve1;
      bestReach = far;
    }
  }
  if (!best) return false;
  CCurve2d* k = best->Clone();
  // The new curve runs the way the old one ran: from nearest its start to nearest its end.
  // Where the footprint arc meets its neighbour tangentially the curve leaves the old coedge's
  // end square to it, and the tangent test alone is undecided there.
  CCurve2dMindist along(k, false);
  along.SetQueryPoint(c->Curve()->StartPoint());
  double t0 = along.GetParam();
  along.SetQueryPoint(c->Curve()->EndPoint());
  double t1 = along.GetParam();
  if (std::fabs(t1 - t0) > m_eps ? t1 < t0 : !isSameDirection(c->Curve(), k)) k->Reverse();
  c->SetCurve(k);
  CCoedgeEx* prev = static_cast<CCoedgeEx*>(c->GetPrevCoedge());
  CCoedgeEx* next = static_cast<CCoedgeEx*>(c->GetNextCoedge());
  connectCoesByFaceInt(prev, c, false, nullptr);
  connectCoesByFaceInt(c, next, true, nullptr);
  updateEdgeCurve(prev);
  // The edge has lost its wall: it becomes the image of the new curve and runs with it.
  if (CCurve3d* image = CImageCurve3d::CreateImageCurve(c->Curve(), c->Face()->Surface(), false)) {
    edge->SetCurve(image);
    c->SetEdgeSameDir(true);
  }
  updateEdgeCurve(next);
  return true;
}

// The material between a concave arc and its chord is cut away by the circular segment,
// extruded over the body's height; faces and edges the cut made take the arc's index.
bool CRoofBuilder::handleConcaveArcGable(CBrepBody*& body, tLine* r) {
  CCurve2d* arc = r->outlineCurve ? r->outlineCurve : r->curve;
  CPolygon* segment = new CPolygon;
  CBrepBody* tool = nullptr;
  CBrepBody* result = nullptr;
  CBrepBody* cut = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(segment);
    ReleaseObject(tool);
    ReleaseObject(result);
    ReleaseObject(cut);
  });
  CLoop* loop = new CLoop;
  loop->AddCurve(arc->Clone(), false);
  loop->AddCurve(new CLine2d(arc->EndPoint(), arc->StartPoint()), false);
  if (loop->ClockSign() < 0) loop->Reverse();
  segment->AddLoop(loop, true);
  CBox3<double> box = body->Box();
  double dz = box.max.z - box.min.z;
  GBodyBuilder builder(true, true);
  tool = builder.ExtrudeBody(CCoord3<double>(), segment, CVec3<double>(0, 0, 1), 1.2 * dz, nullptr);
  if (tool) {
    tool->Translate(CVec3<double>(0, 0, box.min.z - 0.1 * dz));
    CBooleanOperate boolean(true, true, true, true);
    boolean.SetDistEpsilon(m_eps);
    result = boolean.Subtract(body, tool, nullptr);
  }
  if (result) cut = result->CreateBrepBody(false);
  if (!cut) {
    ReleaseAndForget(body);
    return false;
  }
  matchFaceEdgeNames(body, cut);
  for (int f = 0; f < cut->FaceCount(); ++f) {
    CFace* face = cut->GetFace(f);
    if (ReadRoofFaceName(face).faceType != RoofFaceUnnamed) continue;
    WriteRoofFaceName(face, roofFaceName(-1, RoofFaceSide, r->edgeIndex, 0, false, 0));
  }
  for (int e = 0; e < cut->EdgeCount(); ++e) {
    CEdge* edge = cut->GetEdge(e);
    if (ReadRoofEdgeName(edge).edgeType != RoofEdgeUnnamed) continue;
    roofFaceName f0 = ReadRoofFaceName(edge->GetFace(0));
    roofFaceName f1 = ReadRoofFaceName(edge->GetFace(1));
    auto sloped = [](const roofFaceName& n) {
      return n.faceType == RoofFaceSlope || n.faceType == RoofFaceBottom;
    };
    roofEdgeName name;
    name.edgeIndex = r->edgeIndex;
    if (sloped(f0) || sloped(f1))
      name.edgeType = RoofEdgeGable;
    else if (f0.faceType == RoofFaceSide && f1.faceType == RoofFaceSide)
      name.edgeType = RoofEdgeWall;
    name.face1 = f0;
    name.face2 = f1;
    WriteRoofEdgeName(edge, name);
  }
  ReleaseAndForget(body);
  body = cut;
  cut = nullptr;
  return true;
}

}  // namespace ormo
