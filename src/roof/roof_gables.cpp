// Gables: the faces of vertical footprint edges leave the shell, and inner loops made only of
// vertical edges are cut out of the slab as openings with vertical walls.

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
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

// The wall of a convex arc runs on a cylinder that the neighbouring faces are re-trimmed
// against; not built: the body is released, so the roof is refused rather than left on chords.
bool CRoofBuilder::handleConvexArcGable(CBrepBody*& body, tLine* /*arc*/) {
  ReleaseAndForget(body);
  return false;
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
