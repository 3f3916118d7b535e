// Closing the offset shell where an open (eave) edge of one face ends short of, or past, the
// neighbouring face's boundary: the neighbour gets a new boundary coedge along the vertical cut
// through the open edge's end, so that the two faces meet there again (a step of the
// underside, named as an offset join).

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

// The tolerance is absolute, g_DistEpsilon, and serves angles in radians as well as heights. Only
// when that is not positive does it fall back to a relative one, scaled by a alone and never below
// 1e-12.
bool EqualWithin(double a, double b) {
  double tol = g_DistEpsilon > 0 ? g_DistEpsilon : std::fmax(std::fabs(a) * 1e-12, 1e-12);
  return std::fabs(a - b) <= tol;
}

// The tilt is read from the normal at parameter (0, 0): 0 for a level face, pi/2 for an upright
// one. A normal of zero length counts as level, and the clamp keeps rounding from pushing acos out
// of its domain.
double SlopeAngle(const CSurface* s) {
  CVec3<double> n = s->GetNormal(0, 0);
  double l = n.Length();
  return std::acos(std::fmax(-1.0, std::fmin(1.0, l > 0 ? n.z / l : 1.0)));
}

double LowerZ(const CCurve3d* c) {
  CVec3<double> s = c->StartPoint(), e = c->EndPoint();
  return e.z <= s.z ? e.z : s.z;
}

}  // namespace

// Either direction matches, since two faces may run along the same stretch in opposite senses.
// Only the ends are compared, not the shape between them; a missing edge or curve counts as
// different.
bool EdgesHaveSameEnds(const CEdge* a, const CEdge* b) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  double t2 = g_DistEpsilon * g_DistEpsilon;
  CVec3<double> a0 = a->Curve()->StartPoint(), a1 = a->Curve()->EndPoint();
  CVec3<double> b0 = b->Curve()->StartPoint(), b1 = b->Curve()->EndPoint();
  return ((a0 - b0).SquareLength() <= t2 && (a1 - b1).SquareLength() <= t2) ||
         ((a0 - b1).SquareLength() <= t2 && (a1 - b0).SquareLength() <= t2);
}

// Returns 1 when a's image lies lower, -1 when b's does, and 0 when the heights agree, the slopes
// are equal or something is missing. With lower ends at -0.3 for a and -0.2 for b the result is 1.
int CompareLowerEdges(CCoedgeEx* a, CCoedgeEx* b) {
  if (!a || !b || !a->Face() || !b->Face() || !a->Curve() || !b->Curve()) return 0;
  CSurface* sa = a->Face()->Surface();
  CSurface* sb = b->Face()->Surface();
  if (EqualWithin(SlopeAngle(sa), SlopeAngle(sb))) return 0;
  // Each coedge is lifted onto its own face's surface instead of reading the shared edge, because
  // faces moved by different amounts put the two sides of one edge at different heights.
  CCurve3d* ia = CImageCurve3d::CreateImageCurve(a->Curve(), sa, false);
  CCurve3d* ib = CImageCurve3d::CreateImageCurve(b->Curve(), sb, false);
  ScopeGuard release([&] {
    ReleaseObject(ia);
    ReleaseObject(ib);
  });
  if (!ia || !ib) return 0;
  double za = LowerZ(ia), zb = LowerZ(ib);
  if (EqualWithin(za, zb)) return 0;
  return za < zb ? 1 : -1;
}

// The vertical cut through the open edge's end: a plane for a line, the vertical cylinder over
// the arc's full circle for a plane curve; null for another curve.
CSurface* CRoofOffsetShell::VerticalCut(CEdge* edge, CFace* face, const CVec3<double>& p,
                                        const CVec3<double>& d) {
  CCurve3d* curve = edge->Curve();
  if (curve->Type() == kCurve3dLine) {
    // The direction is turned a quarter in plan and its z dropped, so the plane is vertical and
    // holds d. For d = (3, 4, 0.5), l is 5 and n becomes (0.8, -0.6, 0).
    CVec3<double> n(d.y, -d.x, 0);
    double l = std::sqrt(d.x * d.x + d.y * d.y);
    n = l < 2.220446049250313e-16 ? CVec3<double>(0, 0, 0) : n * (1.0 / l);
    CPlane* plane = new CPlane;
    plane->Create(p, n);
    return plane;
  }
  if (curve->Type() != kCurve3dPlaneCurve) return nullptr;
  CPlaneCurve3d* pc = static_cast<CPlaneCurve3d*>(curve);
  if (!pc->GetCurve2d() || pc->GetCurve2d()->Type() != kCurve2dArc) return nullptr;
  double theta = SlopeAngle(face->Surface());
  CCoord3<double> frame = pc->GetCoordinate();
  CCurve2d* directrix = pc->GetCurve2d()->Clone();
  // The range runs by arc length, so a radius of 2 gives 0 to about 12.57. Changing the clone
  // leaves the edge's own curve at its old range.
  directrix->SetStartT(0);
  directrix->SetEndT(kTwoPi * static_cast<CArc2d*>(directrix)->Radius());
  CInterval<double> range(-(m_thickness * std::cos(theta)) - 1.0, 1.0);
  CSurface* cylinder = new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, range, directrix);
  directrix->Free();
  return cylinder;
}

// G's new boundary coedge beside `tw` (its twin side of the coedge next to the open coedge c):
// before tw when `before`, else after it.
void CRoofOffsetShell::joinAtOpenEdge(CCoedgeEx* c, CCoedgeEx* tw, bool before) {
  CEdge* eC = c->Edge();
  CFace* G = tw->Face();
  if (!eC || !eC->Curve() || !G || !G->Surface()) return;
  CCurve3d* k = eC->Curve();
  bool along = c->GetEdgeSameDir();
  CVec3<double> P, D;
  // P is the end of c that touches the neighbour, in c's walking direction: its start when before,
  // else its end. D keeps the curve's own sense even where c runs against it, because the new
  // coedge's direction is settled separately below.
  if (before) {
    P = along ? k->StartPoint() : k->EndPoint();
    D = along ? k->StartVt() : k->EndVt();
  } else {
    P = along ? k->EndPoint() : k->StartPoint();
    D = along ? k->EndVt() : k->StartVt();
  }
  CSurface* cut = VerticalCut(eC, c->Face(), P, D);
  if (!cut) return;
  CSurfSurfInt* list = nullptr;
  ScopeGuard release([&] {
    cut->Free();
    CSurfSurfIntersector::ClearSurfSurfInt(list);
  });
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  intersector.Intersect(G->Surface(), cut, &list);
  if (!list || list->kind == 1 || list->kind == 2) return;
  CSurfSurfInt* pick = nullptr;
  // A cut can meet the surface in several branches. The one whose farther distance from tw's two
  // ends is smallest wins: distances 0.1 and 3 lose to 0.5 and 0.6, so touching one end is not
  // enough.
  double bestDistance = 0;
  for (CSurfSurfInt* r = list; r; r = r->next) {
    if (r->kind != 0 || !r->pcurve1) continue;
    CCurve2dMindist dist(r->pcurve1, true);
    dist.SetQueryPoint(tw->Curve()->StartPoint());
    double d = dist.GetDistance();
    dist.SetQueryPoint(tw->Curve()->EndPoint());
    d = std::fmax(d, dist.GetDistance());
    if (!pick || d < bestDistance) {
      pick = r;
      bestDistance = d;
    }
  }
  if (!pick) return;
  // The guard clears the intersection list on return, so the loop needs a curve of its own.
  CCurve2d* fresh = pick->pcurve1->Clone();
  CCoedgeEx* twPrev = static_cast<CCoedgeEx*>(tw->GetPrevCoedge());
  CCoedgeEx* twNext = static_cast<CCoedgeEx*>(tw->GetNextCoedge());
  if (before) {
    if (!correctCurveDirection(twPrev->Curve(), fresh, tw->Curve()) &&
        !isLeftTurn(fresh, tw->Curve()))
      fresh->Reverse();
  } else {
    if (!correctCurveDirection(tw->Curve(), fresh, twNext->Curve()) &&
        !isLeftTurn(tw->Curve(), fresh))
      fresh->Reverse();
  }
  CLoopEx* loop = G->GetLoopEx(0);
  CCoedgeEx* added = new CCoedgeEx(fresh, false);
  int at = tw->GetIndex();
  if (before) {
    // The loop is closed, so the place before coedge 0 is also the end of the list; appending
    // there leaves the existing indices unchanged.
    if (at == 0)
      loop->AddCoedge(added);
    else
      loop->InsertCoedge(at, added);
  } else {
    loop->InsertCoedge(at + 1, added);
  }
  CCoedgeEx* prev = static_cast<CCoedgeEx*>(added->GetPrevCoedge());
  CCoedgeEx* next = static_cast<CCoedgeEx*>(added->GetNextCoedge());
  // The joins come before the image is made, so that the edge's 3D curve follows the coedge as
  // joined to its neighbours.
  connectCoesByCurveInt(prev, added, false);
  connectCoesByCurveInt(added, next, true);
  CCurve3d* image = CImageCurve3d::CreateImageCurve(added->Curve(), G->Surface(), false);
  if (!image) return;
  CEdge* edge = new CEdge(image, false);
  // Only the neighbour's side is filled, so the new edge is itself a boundary edge of the
  // underside.
  edge->SetSide(0, G->GetIndex(), 0, added->GetIndex());
  int index = m_offsetShell->AddEdge(edge);
  added->SetEdgeIndex(index);
  added->SetEdgeSameDir(true);
  // The joins may have changed the neighbours' 2D curves too, so their edges are brought back in
  // line with them.
  updateEdgeCurveByImage(prev);
  updateEdgeCurveByImage(next);
  WriteOwnEdgeName(edge, index, RoofEdgeOffsetJoin);
}

void CRoofOffsetShell::closeOpenEdges() {
  if (!m_offsetShell) return;
  for (int f = 0; f < m_offsetShell->FaceCount(); ++f) {
    CLoopEx* loop = m_offsetShell->GetFace(f)->GetLoopEx(0);
    // The count is read again on each pass because a join inserts coedges into loops.
    for (int j = 0; loop && j < loop->CoedgeCount(); ++j) {
      CCoedgeEx* c = loop->GetCoedgeEx(j);
      CEdge* e = c->Edge();
      if (!e || (e->GetCoedgeIndex(0) >= 0 && e->GetCoedgeIndex(1) >= 0)) continue;
      CCoedgeEx* p = static_cast<CCoedgeEx*>(c->GetPrevCoedge());
      if (CCoedgeEx* tp = p->GetTwinCoedge()) {
        // Twins run in opposite directions, so the start of c lies at the start of tp, and the
        // neighbour's boundary goes on from there in the coedge before tp. At the other end it is
        // the one after tn.
        CCoedgeEx* q = static_cast<CCoedgeEx*>(tp->GetPrevCoedge());
        // Matching ends mean the boundaries already meet. Otherwise the join is made only where
        // the neighbour's side is the lower one; a result of 0 or 1 leaves its loop as it is.
        if (!EdgesHaveSameEnds(e, q->Edge()) && CompareLowerEdges(p, tp) == -1)
          joinAtOpenEdge(c, tp, true);
      }
      CCoedgeEx* n = static_cast<CCoedgeEx*>(c->GetNextCoedge());
      if (CCoedgeEx* tn = n->GetTwinCoedge()) {
        CCoedgeEx* q = static_cast<CCoedgeEx*>(tn->GetNextCoedge());
        if (!EdgesHaveSameEnds(e, q->Edge()) && CompareLowerEdges(n, tn) == -1)
          joinAtOpenEdge(c, tn, false);
      }
    }
  }
}

}  // namespace ormo
