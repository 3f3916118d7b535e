// Edge heights: faces of lowered edges run on down their slope; a roof raised beyond its
// footprint is cut back by the vertical prism over it.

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
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"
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

// The branch of an intersection whose curve on the first (onFirst) or second surface lies
// nearest to p; ties keep the earlier branch. Null when the list is empty or has no curves.
CCurve2d* NearestBranch(CSurfSurfInt* list, bool onFirst, const CVec2<double>& p) {
  CCurve2d* best = nullptr;
  double bestDistance = 0;
  int count = 0;
  for (CSurfSurfInt* b = list; b; b = b->next) {
    CCurve2d* c = onFirst ? b->pcurve1 : b->pcurve2;
    if (b->kind != 0 || !c) continue;
    ++count;
    CCurve2dMindist dist(c, false);
    if (!dist.SetQueryPoint(p)) continue;
    double d = (dist.GetPoint() - p).Length();
    if (!best || d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

// The intersection of two surfaces with its list released by the guard the caller holds.
CSurfSurfInt* IntersectSurfaces(CSurface* a, CSurface* b, double tol) {
  CSurfSurfInt* list = nullptr;
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = tol;
  intersector.Intersect(a, b, &list);
  return list;
}

CCoedgeEx* PrevCoedge(CCoedgeEx* c) { return static_cast<CCoedgeEx*>(c->GetPrevCoedge()); }
CCoedgeEx* NextCoedge(CCoedgeEx* c) { return static_cast<CCoedgeEx*>(c->GetNextCoedge()); }

// The edge of a re-curved coedge: a one-sided edge (a joint of a lowered face) becomes the
// image of the coedge and runs with it; a shared edge keeps its own direction.
void RecurveEdge(CCoedgeEx* m) {
  CEdge* edge = m->Edge();
  if (!edge || !m->Face() || !m->Curve()) return;
  if (m->GetTwinCoedge()) {
    RebuildEdgeFromCoedge(m);
    return;
  }
  CCurve3d* image = CImageCurve3d::CreateImageCurve(m->Curve(), m->Face()->Surface(), false);
  if (!image) return;
  edge->SetCurve(image);
  m->SetEdgeSameDir(true);
}

double LowerZ(const CEdge* edge) {
  return std::fmin(edge->Curve()->StartPoint().z, edge->Curve()->EndPoint().z);
}

// A joint of a lowered face lies on the line its neighbour's edge runs on, so the crossing test
// of the direction meets an overlap there and may answer either way. The joint runs from the
// end of the coedge before it to the start of the one after it: where it runs the other way at
// the point nearest the latter, it is turned.
void RunTowards(CCurve2d* k, const CVec2<double>& from, const CVec2<double>& to) {
  CVec2<double> chord = to - from;
  if (chord.Length() <= g_DistEpsilon) return;
  CVec2<double> tangent = k->GetFirstDer(k->GetNearestT(to, g_DistEpsilon));
  if (tangent.Dot(chord) < 0) k->Reverse();
}

// How far apart the unit tangents of two coedges that run on may lie where they meet. Over
// lines they agree to rounding. On a cone the two pieces of one plane-cone section (the hip and
// the joint the cone's own lowering made below it) are separate fits, whose tangents at the
// common point differ by the fits' slope error: 1.2e-6 on the 10 x 6 roof with the arc lowered
// by 0.3 and the line after it by 0.6, where a bound of g_DistEpsilon left the joint standing
// and the shell open.
constexpr double kRunOnTangent = 1e-4;

// Two coedges of one loop run on in one direction where they meet.
bool RunOnStraight(CCoedgeEx* a, CCoedgeEx* b) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  CVec2<double> d = a->Curve()->EndVt() - b->Curve()->StartVt();
  return d.SquareLength() <= kRunOnTangent * kRunOnTangent;
}

// The middle of an edge lies on a surface within tol.
bool EdgeOnSurface(const CEdge* edge, const CSurface* surface, double tol) {
  if (!edge || !edge->Curve() || !surface) return false;
  CInterval<double> r = edge->Curve()->GetRange();
  CSurfaceMindist dist(surface, false);
  return dist.SetQueryPoint(edge->Curve()->GetPoint(0.5 * (r.low + r.high))) &&
         dist.GetDistance() <= tol;
}

// Two lines of a loop that run on nearly straight meet where their carriers cross: a's end and
// b's start move there. The crossing of the bounded curves may lie far beyond both (a reflex
// corner of a fraction of a degree puts it millimetres away for a step of a hundredth), beyond
// the reach of the general join's extension. False for other curves, parallel carriers, or a
// crossing that would turn either line round.
bool MeetOnCarriers(CCurve2d* a, CCurve2d* b) {
  if (a->Type() != kCurve2dLine || b->Type() != kCurve2dLine) return false;
  CVec2<double> a0 = a->StartPoint(), da = a->EndPoint() - a0;
  CVec2<double> b0 = b->StartPoint(), db = b->EndPoint() - b0;
  double det = da.Cross(db);
  if (std::fabs(det) <= 1e-12 * da.Length() * db.Length()) return false;
  CVec2<double> x = a0 + da * ((b0 - a0).Cross(db) / det);
  double ta = a->GetNearestT(x, g_DistEpsilon), tb = b->GetNearestT(x, g_DistEpsilon);
  if (!(ta > a->StartT() + g_DistEpsilon) || !(tb < b->EndT() - g_DistEpsilon)) return false;
  a->SetEndT(ta);
  b->SetStartT(tb);
  return true;
}

// The vertical wall through a record's eave: the plane through a line, or the cylinder over a
// whole turn of an arc eave's circle in the eave's own frame, dz above and below it. The turn is
// centred on the eave, so that its seam lies across the circle: a seam at the eave's end would
// split the wall's intersection with the lowered face there, where the step's joint starts, and
// the branch nearest that point could be the one running the wrong way. Null for other curves
// or a line without a horizontal direction.
CSurface* StepWall(const CCurve3d* curve, double dz) {
  if (curve->Type() == kCurve3dLine) {
    CInterval<double> range = curve->GetRange();
    CVec3<double> mid = curve->GetPoint(0.5 * (range.low + range.high));
    CPlane* plane = new CPlane;
    if (plane->Create(mid, curve->StartVt().Cross(CVec3<double>(0, 0, 1)))) return plane;
    ReleaseObject(plane);
    return nullptr;
  }
  if (curve->Type() != kCurve3dPlaneCurve) return nullptr;
  const CPlaneCurve3d* onPlane = static_cast<const CPlaneCurve3d*>(curve);
  if (onPlane->GetCurve2d()->Type() != kCurve2dArc) return nullptr;
  CCurve2d* circle = onPlane->GetCurve2d()->Clone();
  ScopeGuard releaseCircle([&] { ReleaseObject(circle); });
  CInterval<double> eave = circle->GetRange();
  double middle = 0.5 * (eave.low + eave.high), half = kPi * static_cast<CArc2d*>(circle)->Radius();
  circle->SetRange(CInterval<double>(middle - half, middle + half));
  CCoord3<double> frame = onPlane->GetCoordinate();
  return new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, CInterval<double>(-dz, dz), circle);
}

}  // namespace

// The face of a record in the shell: the first face named after its footprint edge, with the
// first coedge of its outer loop (the skeleton face's first segment, the eave).
bool CRoofBuilder::recordFace(CBrepBody* shell, const tLine* r, CFace*& face, CCoedgeEx*& c) {
  for (int f = 0; f < shell->FaceCount(); ++f) {
    CFace* candidate = shell->GetFace(f);
    if (ReadRoofFaceName(candidate).edgeIndex != r->edgeIndex) continue;
    CLoopEx* loop = candidate->GetLoopEx(0);
    if (!loop || loop->CoedgeCount() == 0) return false;
    face = candidate;
    c = loop->GetCoedgeEx(0);
    return true;
  }
  return false;
}

// A joint of the lowered face F with its neighbour: the new coedge on the line where F's
// enlarged surface S meets the neighbour's Sn, from the end of p to c (before) or from c to the
// start of n (after), on a new one-sided edge named as a negative-height joint.
void CRoofBuilder::addLoweringJoint(CBrepBody* shell, CFace* F, CSurface* S, CSurface* Sn,
                                    CCoedgeEx* c, CCoedgeEx* neighbour, bool before) {
  CSurfSurfInt* list = before ? IntersectSurfaces(Sn, S, g_DistEpsilon)
                              : IntersectSurfaces(S, Sn, g_DistEpsilon);
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  if (!list || list->kind != 0) return;
  CVec2<double> at = before ? neighbour->Curve()->EndPoint() : neighbour->Curve()->StartPoint();
  CCurve2d* branch = NearestBranch(list, !before, at);
  if (!branch) return;
  CCurve2d* k = branch->Clone();
  CLoopEx* loop = F->GetLoopEx(0);
  if (before) {
    if (!correctCurveDirection(neighbour->Curve(), k, c->Curve()) &&
        !isSameDirection(k, c->Curve()))
      k->Reverse();
    RunTowards(k, neighbour->Curve()->EndPoint(), c->Curve()->StartPoint());
    k->SetStartT(k->GetNearestT(neighbour->Curve()->EndPoint(), g_DistEpsilon));
  } else {
    if (!correctCurveDirection(c->Curve(), k, neighbour->Curve()) &&
        !isSameDirection(c->Curve(), k))
      k->Reverse();
    RunTowards(k, c->Curve()->EndPoint(), neighbour->Curve()->StartPoint());
    k->SetEndT(k->GetNearestT(neighbour->Curve()->StartPoint(), g_DistEpsilon));
  }
  CCoedgeEx* joint = new CCoedgeEx(k, -1, true, false);
  int position = before ? loop->AddCoedge(joint) : loop->InsertCoedge(c->GetIndex() + 1, joint);
  joint = loop->GetCoedgeEx(position);
  if (before)
    connectCoes(joint, c, true);
  else
    connectCoes(c, joint, true);
  CCurve3d* image = CImageCurve3d::CreateImageCurve(joint->Curve(), S, false);
  if (!image) return;
  CEdge* edge = new CEdge(image, false);
  edge->SetSide(0, F->GetIndex(), 0, joint->GetIndex());
  int index = shell->AddEdge(edge);
  joint->SetEdgeIndex(index);
  joint->SetEdgeSameDir(true);
  WriteOwnEdgeName(edge, index, RoofEdgeNegativeHeight);
}

// The neighbour across a joint of the lowered face (p before c, n after it) that was lowered
// itself already carries a joint of its own on the same line, running on from its twin: that
// edge goes and the twin takes the whole line on the neighbour's enlarged surface, from where
// the neighbour's joint started (ended) to where the twin ended (started). False when the
// surfaces do not meet, which ends the lowering of this face; true when nothing was to do.
bool CRoofBuilder::straightenLoweringJoint(CBrepBody* shell, CSurface* S, CSurface* Sn,
                                           CCoedgeEx* joint, bool before) {
  CCoedgeEx* twin = joint->GetTwinCoedge();
  if (!twin) return true;
  CCoedgeEx* other = before ? PrevCoedge(twin) : NextCoedge(twin);
  if (!other || !other->Edge() || other->GetTwinCoedge()) return true;
  if (!(before ? RunOnStraight(other, twin) : RunOnStraight(twin, other))) return true;
  // The neighbour's joint lies on this face's surface too: the line of S and Sn carries both.
  if (!EdgeOnSurface(other->Edge(), S, m_looseEps)) return true;
  CSurfSurfInt* list =
      before ? IntersectSurfaces(Sn, S, g_DistEpsilon) : IntersectSurfaces(S, Sn, g_DistEpsilon);
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  CVec2<double> at = before ? other->Curve()->EndPoint() : other->Curve()->StartPoint();
  CCurve2d* branch = NearestBranch(list, before, at);
  if (!branch) return false;
  CCurve2d* k = branch->Clone();
  if (!isSameDirection(other->Curve(), k)) k->Reverse();
  CVec2<double> from = before ? other->Curve()->StartPoint() : twin->Curve()->StartPoint();
  CVec2<double> to = before ? twin->Curve()->EndPoint() : other->Curve()->EndPoint();
  RunTowards(k, from, to);
  k->SetRange(
      CInterval<double>(k->GetNearestT(from, g_DistEpsilon), k->GetNearestT(to, g_DistEpsilon)));
  shell->DeleteEdge(other->GetEdgeIndex());
  twin->SetCurve(k);
  updateEdgeCurve(twin);
  updateCoedgeByEdge(joint);
  return true;
}

// The face of a lowered edge runs on down its slope by d = −h / sin(angle), so that it meets
// the footprint edge at depth h; the joints with the neighbours get new coedges down to there.
void CRoofBuilder::lowerFace(CBrepBody* shell, const tLine* r, CFace* F, CCoedgeEx* c) {
  double h = r->edgeHeight;
  double d = -h / std::sin(r->angle);
  CCoedgeEx* p = PrevCoedge(c);
  CCoedgeEx* n = NextCoedge(c);
  CCoedgeEx* pt = p->GetTwinCoedge();
  CCoedgeEx* nt = n->GetTwinCoedge();
  if (!pt || !nt || !pt->Face() || !nt->Face()) return;
  CFace* Fp = pt->Face();
  CFace* Fn = nt->Face();
  ShrinkFaceSurface(F);
  ShrinkFaceSurface(Fp);
  ShrinkFaceSurface(Fn);
  CSurface* S = ExtendSurfaceRange(F->Surface(), 5, d);
  CSurface* Sp = ExtendSurfaceRange(Fp->Surface(), 5, d);
  CSurface* Sn = ExtendSurfaceRange(Fn->Surface(), 5, d);
  ScopeGuard release([&] {
    ReleaseObject(S);
    ReleaseObject(Sp);
    ReleaseObject(Sn);
  });
  if (!S || !Sp || !Sn) return;
  // The eave moves outward (to the right of the loop's direction) in the face's parameters.
  CInterval<double> range = c->Curve()->GetRange();
  CVec2<double> w = c->Curve()->GetFirstDer(0.5 * (range.low + range.high));
  w = CVec2<double>(w.y, -w.x);
  bool line = r->outlineCurve && r->outlineCurve->Type() == kCurve2dLine;
  CCurve2d* moved = c->Curve()->Clone();
  moved->Move(w * (line ? d : std::fabs(h)));
  c->SetCurve(moved);
  bool reached = straightenLoweringJoint(shell, S, Sp, p, true);
  if (reached && LowerZ(p->Edge()) > h + g_DistEpsilon)
    addLoweringJoint(shell, F, S, Sp, c, p, true);
  else if (reached)
    connectCoes(p, c, true);  // p runs down to the moved eave already: the eave starts there
  n = NextCoedge(c);
  reached = reached && straightenLoweringJoint(shell, S, Sn, n, false);
  if (reached && LowerZ(n->Edge()) > h + g_DistEpsilon)
    addLoweringJoint(shell, F, S, Sn, c, n, false);
  else if (reached)
    connectCoes(c, n, true);
  F->SetSurface(S->Clone());
  ShrinkFaceSurface(F);
  if (CCurve3d* image = CImageCurve3d::CreateImageCurve(c->Curve(), S, false))
    c->Edge()->SetCurve(image);
}

// The joint between the faces of record i and its successor j where their heights differ: the
// higher face's joint coedge is re-curved to end on the vertical wall through the lower
// record's eave.
void CRoofBuilder::heightStep(const tLine* ri, CFace* F, CCoedgeEx* c,
                              const tLine* rj, CFace* Fn, CCoedgeEx* cn) {
  bool iLower = !(ri->edgeHeight > rj->edgeHeight);
  CCoedgeEx* through = iLower ? cn : c;
  CFace* face = iLower ? F : Fn;
  CCurve3d* curve = through->Edge() ? through->Edge()->Curve() : nullptr;
  CBrepBody* shell = face->Body();
  if (!curve || !shell) return;
  CBox3<double> box = shell->Box();
  CSurface* wall = StepWall(curve, box.max.z - box.min.z);
  ScopeGuard releaseWall([&] { ReleaseObject(wall); });
  if (!wall) return;
  CSurfSurfInt* list = IntersectSurfaces(wall, face->Surface(), m_eps);
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  CCoedgeEx* m = iLower ? NextCoedge(c) : PrevCoedge(cn);
  CVec2<double> at = iLower ? m->Curve()->EndPoint() : m->Curve()->StartPoint();
  CCurve2d* branch = NearestBranch(list, false, at);
  if (!branch) return;  // the wall misses the face: no step
  CCurve2d* k = branch->Clone();
  if (iLower) {
    if (!isLeftTurn(c->Curve(), k)) k->Reverse();
    k->SetEndT(k->GetNearestT(m->Curve()->EndPoint(), g_DistEpsilon));
    m->SetCurve(k);
    // Where the two footprint edges run nearly straight on, the wall meets the lower eave's
    // carrier beyond the end the lowering gave it: the eave is lengthened to meet it there,
    // at the lines' crossing, however far (a fraction of a degree puts it millimetres away).
    if (!connectCoesWithoutExt(c, m) && !MeetOnCarriers(c->Curve(), m->Curve()))
      connectCoes(c, m, true);
    updateEdgeCurve(c);
    RecurveEdge(m);
  } else {
    if (!isLeftTurn(k, cn->Curve())) k->Reverse();
    k->SetStartT(k->GetNearestT(m->Curve()->StartPoint(), g_DistEpsilon));
    m->SetCurve(k);
    if (!connectCoesWithoutExt(m, cn) && !MeetOnCarriers(m->Curve(), cn->Curve()))
      connectCoes(m, cn, true);
    RecurveEdge(m);
    updateEdgeCurve(cn);
  }
  if (CEdge* edge = m->Edge()) {
    roofEdgeName name = ReadRoofEdgeName(edge);
    name.edgeIndex = ReadRoofFaceName(F).edgeIndex;
    name.edgeType = RoofEdgeNegativeHeight;
    WriteRoofEdgeName(edge, name);
  }
}

// Lowered edges: their faces run on down the slope (first pass), then the joints between
// neighbours of different heights get their steps (second pass), highest records first.
CBrepBody* CRoofBuilder::handleNegativeHeight(CBrepBody* shell) {
  if (!shell) return nullptr;
  bool any = false;
  for (const tLine* r : m_edges) any = any || r->edgeHeight < -g_DistEpsilon;
  if (!any) return shell;
  std::vector<int> order(m_edges.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return m_edges[a]->edgeHeight > m_edges[b]->edgeHeight;
  });
  for (int i : order) {
    const tLine* r = m_edges[i];
    CFace* F = nullptr;
    CCoedgeEx* c = nullptr;
    if (r->edgeHeight <= -m_eps && recordFace(shell, r, F, c)) lowerFace(shell, r, F, c);
  }
  int N = static_cast<int>(m_edges.size());
  for (int i : order) {
    const tLine* ri = m_edges[i];
    const tLine* rj = m_edges[(i + 1) % N];
    CFace *F = nullptr, *Fn = nullptr;
    CCoedgeEx *c = nullptr, *cn = nullptr;
    if (!recordFace(shell, ri, F, c) || !recordFace(shell, rj, Fn, cn)) continue;
    double tol = g_DistEpsilon > 0 ? g_DistEpsilon
                                   : std::fmax(std::fabs(ri->edgeHeight) * 1e-12, 1e-12);
    bool lowered = ri->edgeHeight <= -m_eps || rj->edgeHeight <= -m_eps;
    if (lowered && std::fabs(ri->edgeHeight - rj->edgeHeight) > tol)
      heightStep(ri, F, c, rj, Fn, cn);
  }
  // The straightening deletes edges and shifts the later ones down, so a joint made after it
  // would take the serial of one made before (the side walls pair the top and the underside
  // edges by serial): every edge takes its final index, as the shell's edges had before.
  for (int e = 0; e < shell->EdgeCount(); ++e) {
    roofEdgeName name = ReadRoofEdgeName(shell->GetEdge(e));
    if (name.edgeSerial == e) continue;
    name.edgeSerial = e;
    WriteRoofEdgeName(shell->GetEdge(e), name);
  }
  // A shell the lowering left open is an invalid shell: the request stops with kShell, never
  // with a null body and no error.
  shell->ClearValidStates();
  if (!shell->IsStrictlyValid()) {
    m_error = kShell;
    ReleaseObject(shell);
    return nullptr;
  }
  return shell;
}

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
  // The body was built and the cut back to the footprint failed: kBody, as for the other
  // failures of building the body from the shell.
  if (!cut || !cut->IsStrictlyValid()) {
    m_error = kBody;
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
