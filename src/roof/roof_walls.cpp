// Side walls between the roof shell and its underside: one wall per open boundary coedge of the
// top shell, standing on the top edge and its partner edge of the underside, its corner edges
// shared with the neighbouring walls. Where the underside has a step edge lying in the wall,
// the wall takes the step into its boundary.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

int FreeSide(const CEdge* edge) { return edge->IsSideEmpty(0) ? 0 : 1; }

bool SameEnds(const CVec2<double>& a0, const CVec2<double>& a1, const CVec2<double>& b0,
              const CVec2<double>& b1, double tol) {
  double t2 = tol * tol;
  return ((a0 - b0).SquareLength() <= t2 && (a1 - b1).SquareLength() <= t2) ||
         ((a0 - b1).SquareLength() <= t2 && (a1 - b0).SquareLength() <= t2);
}

bool SameEnds(const CCurve3d* a, const CCurve3d* b, double tol) {
  double t2 = tol * tol;
  CVec3<double> a0 = a->StartPoint(), a1 = a->EndPoint(), b0 = b->StartPoint(), b1 = b->EndPoint();
  return ((a0 - b0).SquareLength() <= t2 && (a1 - b1).SquareLength() <= t2) ||
         ((a0 - b1).SquareLength() <= t2 && (a1 - b0).SquareLength() <= t2);
}

// The underside edge the top edge of name `serial` was copied to: an open edge of an
// underside face carrying the serial. The position of its coedge in the copied offset loop
// (found by its face's footprint edge and its pcurve's ends) updates `position`.
CCoedgeEx* FindPartner(CBrepBody* merged, int serial, const std::vector<CCoedgeEx*>& offsetLoop,
                       int& position) {
  for (int e = 0; e < merged->EdgeCount(); ++e) {
    CEdge* edge = merged->GetEdge(e);
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    CCoedgeEx* c = SomeCoedge(edge);
    CFace* face = edge->GetFace(edge->IsSideEmpty(0) ? 1 : 0);
    if (!c || !face || !c->Curve()) continue;
    if (ReadRoofFaceName(face).faceType != RoofFaceBottom) continue;
    if (ReadRoofEdgeName(edge).edgeSerial != serial) continue;
    int index = ReadRoofFaceName(face).edgeIndex;
    for (size_t q = 0; q < offsetLoop.size(); ++q) {
      CCoedgeEx* candidate = offsetLoop[q];
      if (!candidate->Face() || !candidate->Curve()) continue;
      if (ReadRoofFaceName(candidate->Face()).edgeIndex != index) continue;
      if (!SameEnds(candidate->Curve()->StartPoint(), candidate->Curve()->EndPoint(),
                    c->Curve()->StartPoint(), c->Curve()->EndPoint(), g_DistEpsilon))
        continue;
      position = static_cast<int>(q);
      break;
    }
    return c;
  }
  return nullptr;
}

// The merged body's edge on the same two points as the underside edge of the loop coedge.
CEdge* NeighbourEdge(CBrepBody* merged, CBrepBody* offset, CCoedgeEx* c) {
  CEdge* source = c ? offset->GetEdge(c->GetEdgeIndex()) : nullptr;
  if (!source || !source->Curve()) return nullptr;
  for (int e = 0; e < merged->EdgeCount(); ++e) {
    CEdge* edge = merged->GetEdge(e);
    if (edge->Curve() && SameEnds(edge->Curve(), source->Curve(), g_DistEpsilon)) return edge;
  }
  return nullptr;
}

// A step of the underside joins faces at different heights (an offset join); a top edge that
// is shared or lowered never takes one, a gable edge only its own.
bool StepRule(const roofEdgeName& a, const roofEdgeName& b) {
  if (b.edgeType != RoofEdgeOffsetJoin) return false;
  if (a.edgeType == RoofEdgeShared || a.edgeType == RoofEdgeNegativeHeight) return false;
  return a.edgeType != RoofEdgeGable || a.edgeSerial == b.edgeSerial;
}

double DistanceToSurface(const CSurface* s, const CVec3<double>& p) {
  if (s->Type() == kSurfacePlane) {
    const CPlane* plane = static_cast<const CPlane*>(s);
    return (plane->GetPoint(plane->GetProjectivePoint(p)) - p).Length();
  }
  CSurfaceMindist dist(s, true);
  if (!dist.SetQueryPoint(p)) return 1e300;
  return dist.GetDistance();
}

bool OnSurface(const CEdge* edge, const CSurface* s) {
  return edge && edge->Curve() &&
         DistanceToSurface(s, edge->Curve()->StartPoint()) < g_DistEpsilon &&
         DistanceToSurface(s, edge->Curve()->EndPoint()) < g_DistEpsilon;
}

// A corner coedge of a wall: the neighbouring wall's corner edge when it exists (run the other
// way), else a new edge named as a wall edge.
void BindCorner(CBrepBody* merged, CFace* face, CCoedgeEx* c) {
  CCurve3d* image = CImageCurve3d::CreateImageCurve(c->Curve(), face->Surface(), false);
  if (!image) return;
  double tol = merged->DistEpsilon() + 1e-6;
  for (int e = 0; e < merged->EdgeCount(); ++e) {
    CEdge* edge = merged->GetEdge(e);
    if (!edge->Curve() || !SameEnds(edge->Curve(), image, tol)) continue;
    image->Free();
    c->SetEdgeIndex(e);
    c->SetEdgeSameDir(false);
    edge->SetSide(FreeSide(edge), face->GetIndex(), 0, c->GetIndex());
    return;
  }
  CEdge* edge = new CEdge(image, false);
  edge->SetSide(0, face->GetIndex(), 0, c->GetIndex());
  int index = merged->AddEdge(edge);
  roofEdgeName name;
  name.edgeSerial = index;
  name.edgeType = RoofEdgeWall;
  WriteRoofEdgeName(edge, name);
  c->SetEdgeIndex(index);
  c->SetEdgeSameDir(true);
}

void BindToEdge(CCoedgeEx* c, CEdge* edge, bool sameDir, int faceIndex) {
  edge->SetSide(FreeSide(edge), faceIndex, 0, c->GetIndex());
  c->SetEdgeIndex(edge->GetIndex());
  c->SetEdgeSameDir(sameDir);
}

// The step binding: the coedge runs as the step edge's existing coedge does.
void BindStep(CCoedgeEx* c, CEdge* step, int faceIndex) {
  CCoedgeEx* existing = SomeCoedge(step);
  BindToEdge(c, step, existing ? existing->GetEdgeSameDir() : true, faceIndex);
}

// The cone through the base circle of the slope cone on T's face whose rulings stand square to
// the slope's, its V range widened by 1.5 thicknesses (along the rulings) at both ends; null
// when T's face is not a cone.
CSurface* SquareArcCone(const CEdge* T, double thickness) {
  CFace* face = T->GetFace(0) ? T->GetFace(0) : T->GetFace(1);
  if (!face || face->Surface()->Type() != kSurfaceCone) return nullptr;
  CBevel* cone = static_cast<CBevel*>(face->Surface()->Clone());
  CVec3<double> n = cone->GetNormal(0, 0);
  double theta = std::acos(std::clamp(n.z / n.Length(), -1.0, 1.0));
  cone->SetHeight(-std::tan(kPi / 2 - theta) * cone->GetHeight() / std::tan(theta));
  CInterval<double> v = cone->GetRangeV();
  double widen = std::cos(theta) * thickness * 1.5;
  cone->SetRangeV(v.low - widen, v.high + widen);
  return cone;
}

bool IsTopEdge(const CEdge* edge) {
  if (ReadRoofEdgeName(edge).edgeType != RoofEdgeBoundary) return false;
  for (int side = 0; side < 2; ++side) {
    const CFace* face = edge->GetFace(side);
    if (face && ReadRoofFaceName(face).faceType == RoofFaceSlope) return true;
  }
  return false;
}

bool IsArcEdge(const CEdge* edge) {
  const CCurve3d* curve = edge->Curve();
  return curve->Type() == kCurve3dPlaneCurve &&
         static_cast<const CPlaneCurve3d*>(curve)->GetCurve2d()->Type() == kCurve2dArc;
}

// The corner of two square walls where one stands over an arc edge and the other over a line:
// the arc's square cone meets the line's wall plane (through the corner's two ends and along
// the line) in a conic, which the straight corner line leaves. The conic from `from` to `to`,
// or null when the corner is not of that kind or the conic is not found (the straight line
// then stays).
CCurve3d* SquareArcCorner(CBrepBody* merged, CEdge* T, const CVec3<double>& top,
                          const CVec3<double>& from, const CVec3<double>& to, double thickness) {
  CEdge* other = nullptr;
  for (int e = 0; e < merged->EdgeCount() && !other; ++e) {
    CEdge* edge = merged->GetEdge(e);
    if (edge == T || !edge->Curve() || !IsTopEdge(edge)) continue;
    const CCurve3d* c = edge->Curve();
    if ((c->StartPoint() - top).Length() <= g_DistEpsilon ||
        (c->EndPoint() - top).Length() <= g_DistEpsilon)
      other = edge;
  }
  if (!other) return nullptr;
  CEdge* arc = IsArcEdge(T) ? T : IsArcEdge(other) ? other : nullptr;
  CEdge* line = arc == T ? other : T;
  if (!arc || line->Curve()->Type() != kCurve3dLine) return nullptr;
  CSurface* cone = SquareArcCone(arc, thickness);
  if (!cone) return nullptr;
  ScopeGuard releaseCone([&] { cone->Free(); });
  CVec3<double> along = line->Curve()->EndPoint() - line->Curve()->StartPoint();
  CVec3<double> normal = (to - from).Cross(along);
  if (normal.Length() <= g_DistEpsilon * along.Length()) return nullptr;
  CPlane plane;
  plane.Create(from, normal * (1.0 / normal.Length()));
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  CSurfSurfInt* list = nullptr;
  intersector.Intersect(cone, &plane, &list);
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  const double reach = 10 * g_DistEpsilon;
  for (CSurfSurfInt* r = list; r; r = r->next) {
    if (r->kind != 0 || !r->curve) continue;
    double t0 = r->curve->GetNearestT(from, g_DistEpsilon);
    double t1 = r->curve->GetNearestT(to, g_DistEpsilon);
    if ((r->curve->GetPoint(t0) - from).Length() > reach ||
        (r->curve->GetPoint(t1) - to).Length() > reach || std::fabs(t1 - t0) <= 0)
      continue;
    CCurve3d* conic = r->curve->Clone();
    conic->SetRange(std::fmin(t0, t1), std::fmax(t0, t1));
    if (t0 > t1) conic->Reverse();
    return conic;
  }
  return nullptr;
}

// The turn of the plan path s -> m -> e: positive when m lies left of the chord.
double PlanTurn(const CVec3<double>& s, const CVec3<double>& m, const CVec3<double>& e) {
  CVec3<double> u = e - s, w = m - s;
  return std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
}

// The vertical cylinder over `base` in `frame` at the heights `v`, its directrix running round
// the circle as the underside edge does in plan. The middle of a counter-clockwise arc lies
// right of its chord (turn < 0), so a base of the same sense as the turn's sign runs against
// the edge and is reversed.
CCylinder* PlumbArcWall(const CCoord3<double>& frame, const CCurve2d* base,
                        const CInterval<double>& v, double turn, int sense) {
  CCylinder* wall = new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, v, base);
  if ((turn <= 0 && sense == -1) || (turn > 0 && sense == 1)) wall->Flip();
  return wall;
}

// The footprint arc whose circle the curve's plan lies on; null when there is none.
const tLine* FootprintArcUnder(const std::vector<tLine*>& edges, const CCurve3d* curve,
                               double eps) {
  for (const tLine* r : edges)
    if (r->curve && r->curve->Type() == kCurve2dArc &&
        LiesOnCircle(static_cast<const CArc2d*>(r->curve), curve, eps))
      return r;
  return nullptr;
}

}  // namespace

// The wall over an arc edge. Plumb offsets keep the radius: a vertical cylinder over the top
// arc, as high as 1.5 times the largest drop to the partner and the steps. Square offsets
// change it: the cone through the slope's base circle whose rulings stand square to the
// slope's.
CSurface* ArcWallSurface(CEdge* O, CEdge* T, CEdge* P, CEdge* N, double thickness, double eps) {
  if (!O || !T || O->Curve()->Type() != kCurve3dPlaneCurve ||
      T->Curve()->Type() != kCurve3dPlaneCurve)
    return nullptr;
  const CPlaneCurve3d* oc = static_cast<const CPlaneCurve3d*>(O->Curve());
  const CPlaneCurve3d* tc = static_cast<const CPlaneCurve3d*>(T->Curve());
  if (oc->GetCurve2d()->Type() != kCurve2dArc || tc->GetCurve2d()->Type() != kCurve2dArc)
    return nullptr;
  const CArc2d* oArc = static_cast<const CArc2d*>(oc->GetCurve2d());
  const CArc2d* tArc = static_cast<const CArc2d*>(tc->GetCurve2d());
  double tol =
      g_DistEpsilon != 0 ? g_DistEpsilon : std::fmax(1e-12 * std::fabs(oArc->Radius()), 1e-12);
  if (std::fabs(tArc->Radius() - oArc->Radius()) > tol) return SquareArcCone(T, thickness);
  CCoord3<double> frame = tc->GetCoordinate();
  CCurve2d* base = tArc->Clone();
  double grow = std::fabs(tArc->Length() - oArc->Length());
  if (grow > eps) {
    base->Extend(grow, true);
    base->Extend(grow, false);
  }
  double zT = tc->StartPoint().z;
  double h = std::fabs(zT - oc->StartPoint().z);
  for (CEdge* step : {P, N})
    if (step && step->Curve())
      h = std::max({h, std::fabs(zT - step->Curve()->StartPoint().z),
                    std::fabs(zT - step->Curve()->EndPoint().z)});
  CInterval<double> r = base->GetRange();
  double turn = PlanTurn(oc->StartPoint(), oc->GetPoint(0.5 * (r.low + r.high)), oc->EndPoint());
  CCylinder* wall =
      PlumbArcWall(frame, base, CInterval<double>(-1.5 * h, 1.5 * h), turn, tArc->ClockSign());
  base->Free();
  return wall;
}

bool LiesOnCircle(const CArc2d* circle, const CCurve3d* curve, double eps) {
  CInterval<double> r = curve->GetRange();
  for (double t : {r.low, 0.5 * (r.low + r.high), r.high}) {
    CVec3<double> p = curve->GetPoint(t);
    CVec2<double> plan(p.x, p.y);
    if (std::fabs((plan - circle->CenterPt()).Length() - circle->Radius()) > eps) return false;
  }
  return true;
}

CSurface* SteppedArcWallSurface(const CArc2d* circle, CEdge* O, CEdge* T, double eps) {
  if (!circle || !O || !T || !O->Curve() || !T->Curve()) return nullptr;
  const CCurve3d* oc = O->Curve();
  const CCurve3d* tc = T->Curve();
  if (!LiesOnCircle(circle, oc, eps) || !LiesOnCircle(circle, tc, eps)) return nullptr;
  CVec3<double> s = oc->StartPoint(), e = oc->EndPoint();
  CInterval<double> r = oc->GetRange();
  double turn = PlanTurn(s, oc->GetPoint(0.5 * (r.low + r.high)), e);
  // The circle's arc under O, running as O does: counter-clockwise when O's middle lies right
  // of its chord.
  int sense = turn > 0 ? -1 : 1;
  CArc2d base(circle->CenterPt(), CVec2<double>(s.x, s.y), CVec2<double>(e.x, e.y), sense);
  double low = std::fmin(std::fmin(s.z, e.z), std::fmin(tc->StartPoint().z, tc->EndPoint().z));
  double high = std::fmax(std::fmax(s.z, e.z), std::fmax(tc->StartPoint().z, tc->EndPoint().z));
  double margin = 0.5 * (high - low);
  return PlumbArcWall(CCoord3<double>(), &base, CInterval<double>(low - margin, high + margin),
                      turn, sense);
}

namespace {

// The wall's boundary curves in loop order and where its special coedges sit.
struct WallCurves {
  std::vector<CCurve3d*> curves;
  bool frontStep = false;
  bool backStep = false;
};

// In the square cut, the corner lines (those not replaced by steps) beside an arc wall become
// the conics where the arc's wall cone meets the line's wall plane. Both walls of a corner
// compute the same conic, so the second finds the first's corner edge by its ends.
void SquareArcCorners(CBrepBody* merged, CEdge* T, WallCurves& wall, double thickness) {
  size_t n = wall.curves.size();
  size_t rising = wall.frontStep ? 2 : 1;
  size_t falling = wall.backStep ? n - 2 : n - 1;
  for (size_t k : {rising, falling}) {
    CCurve3d*& corner = wall.curves[k];
    bool up = corner->EndPoint().z > corner->StartPoint().z;
    CVec3<double> top = up ? corner->EndPoint() : corner->StartPoint();
    CCurve3d* conic =
        SquareArcCorner(merged, T, top, corner->StartPoint(), corner->EndPoint(), thickness);
    if (!conic) continue;
    corner->Free();
    corner = conic;
  }
}

}  // namespace

bool CRoofBuilder::genSideWallsPlumb(CBrepBody*& top, CBrepBody*& offset) {
  if (!top || !offset) return false;
  std::vector<std::vector<CCoedgeEx*>> topLoops, offsetLoops;
  getBothOrderLoop(top, offset, topLoops, offsetLoops);
  for (int f = 0; f < offset->FaceCount(); ++f) offset->GetFace(f)->Reverse();
  top->MergeBody(offset);
  // The underside keeps its own faces and edges while the walls look up their neighbours.
  ScopeGuard releaseOffset([&] { ReleaseAndForget(offset); });
  CBrepBody* merged = top;
  for (size_t k = 0; k < topLoops.size(); ++k) {
    std::vector<CCoedgeEx*> offsetLoop =
        k < offsetLoops.size() ? offsetLoops[k] : std::vector<CCoedgeEx*>();
    int p = 0;
    for (CCoedgeEx* t : topLoops[k]) {
      if (!addSideWall(merged, offset, t, offsetLoop, p)) return false;
    }
  }
  merged->SetIsShell(false);
  return true;
}

// One wall on top coedge t; false when t has no partner on the underside or the wall cannot be
// built on it.
bool CRoofBuilder::addSideWall(CBrepBody* merged, CBrepBody* offset, CCoedgeEx* t,
                               const std::vector<CCoedgeEx*>& offsetLoop, int& p) {
  CEdge* T = merged->GetEdge(t->GetEdgeIndex());
  if (!T || !T->Curve()) return false;
  roofEdgeName A = ReadRoofEdgeName(T);
  CCoedgeEx* o = FindPartner(merged, A.edgeSerial, offsetLoop, p);
  CEdge* O = o ? merged->GetEdge(o->GetEdgeIndex()) : nullptr;
  if (!O || !O->Curve()) return false;
  int count = static_cast<int>(offsetLoop.size());
  CEdge* P = count ? NeighbourEdge(merged, offset, offsetLoop[(p + count - 1) % count]) : nullptr;
  CEdge* N = count ? NeighbourEdge(merged, offset, offsetLoop[(p + 1) % count]) : nullptr;

  WallCurves wall;
  ScopeGuard releaseCurves([&] { ReleaseAll(wall.curves); });
  CCurve3d* bottom = O->Curve()->Clone();
  if (!o->GetEdgeSameDir()) bottom->Reverse();
  CCurve3d* upper = T->Curve()->Clone();
  if (t->GetEdgeSameDir()) upper->Reverse();
  wall.curves = {bottom, new CLine3d(bottom->EndPoint(), upper->StartPoint()), upper,
                 new CLine3d(upper->EndPoint(), bottom->StartPoint())};
  CSurface* surface = nullptr;
  // A piece of an arc eave that a height step bent down the arc's circle stands over that
  // footprint arc, and its wall carries the arc's index.
  const tLine* steppedArc = nullptr;
  if (T->Curve()->Type() == kCurve3dPlaneCurve) {
    surface = ArcWallSurface(O, T, P, N, m_thickness, m_eps);
    if (!surface && m_eaveCutMode < 2) {
      steppedArc = FootprintArcUnder(m_edges, T->Curve(), m_eps);
      if (steppedArc)
        surface = SteppedArcWallSurface(static_cast<const CArc2d*>(steppedArc->curve), O, T, m_eps);
    }
  } else {
    CVec3<double> starts[4];
    for (int i = 0; i < 4; ++i) starts[i] = wall.curves[i]->StartPoint();
    CPlane* plane = new CPlane;
    plane->CreateByPoints(starts, 4);
    surface = plane;
  }
  if (!surface) return false;
  ScopeGuard releaseSurface([&] { ReleaseObject(surface); });
  if (N && OnSurface(N, surface) && StepRule(A, ReadRoofEdgeName(N))) {
    CCurve3d* step = N->Curve()->Clone();
    if (step->StartPoint().z < step->EndPoint().z) step->Reverse();
    wall.curves.insert(wall.curves.begin() + 1, step);
    wall.curves[2]->Free();
    wall.curves[2] = new CLine3d(step->EndPoint(), upper->StartPoint());
    wall.frontStep = true;
  }
  if (P && OnSurface(P, surface) && StepRule(A, ReadRoofEdgeName(P))) {
    CCurve3d* step = P->Curve()->Clone();
    if (step->EndPoint().z < step->StartPoint().z) step->Reverse();
    size_t last = wall.curves.size() - 1;
    wall.curves[last]->Free();
    wall.curves[last] = new CLine3d(upper->EndPoint(), step->StartPoint());
    wall.curves.push_back(step);
    wall.backStep = true;
  }

  if (m_eaveCutMode == 2) SquareArcCorners(merged, T, wall, m_thickness);

  CFace* face = new CFace(surface, false);
  surface = nullptr;
  CLoopEx* loop = new CLoopEx;
  for (CCurve3d* curve : wall.curves) {
    CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(face->Surface(), curve, g_DistEpsilon);
    if (!pcurve) {
      loop->Free();
      face->Free();
      return false;
    }
    loop->AddCurve(pcurve, -1, true, false);
  }
  face->AddLoop(loop, true);
  updateFaceSurface(face);
  int faceIndex = merged->AddFace(face);
  A = ReadRoofEdgeName(T);
  int index = steppedArc ? steppedArc->edgeIndex : A.edgeIndex;
  int id = (index != -1 && !m_edgeIds.empty()) ? m_edgeIds[index] : 0;
  WriteRoofFaceName(face, roofFaceName(faceIndex, RoofFaceSide, index, id, false, A.position));

  CLoopEx* bound = face->GetLoopEx(0);
  int n = bound->CoedgeCount();
  BindToEdge(bound->GetCoedgeEx(0), O, o->GetEdgeSameDir(), faceIndex);
  int corner = 1;
  if (wall.frontStep) {
    BindStep(bound->GetCoedgeEx(1), N, faceIndex);
    corner = 2;
  }
  BindCorner(merged, face, bound->GetCoedgeEx(corner));
  BindToEdge(bound->GetCoedgeEx(corner + 1), T, !t->GetEdgeSameDir(), faceIndex);
  BindCorner(merged, face, bound->GetCoedgeEx(wall.backStep ? n - 2 : n - 1));
  if (wall.backStep) BindStep(bound->GetCoedgeEx(n - 1), P, faceIndex);
  return true;
}

bool CRoofBuilder::genSideWallsSquare(CBrepBody*& top, CBrepBody*& offset) {
  if (!top || !offset) return false;
  if (!genSideWallsPlumb(top, offset)) return false;
  // Square corners beside a cone meet the underside within the deviation of its fitted
  // re-trimming (see genOffsetShell): the slab's tolerance comes from its edges.
  if (HasCurvedFace(top)) top->CalDisEpsilon();
  return true;
}

}  // namespace ormo
