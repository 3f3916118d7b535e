// Topology changes after moved faces of the offset shell were trimmed again: an edge that
// shrank away leaves the faces across its neighbours to meet along a new shared edge, and a
// corner that straightened out leaves the faces across it to meet along a new edge from the
// corner to where their other edges cross.

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

// Null for a null coedge, for one without a twin and for a twin without a face, so callers can
// compare the results without testing each step.
CFace* FaceAcross(CCoedgeEx* c) {
  CCoedgeEx* w = c ? c->GetTwinCoedge() : nullptr;
  return w ? w->Face() : nullptr;
}

// Keeps one record per pair of faces across, in either order: a collapse offered as (A, B) from
// one face and as (B, A) from another must give a single new edge. The faces are looked up again
// through the twins on each call, not stored in the record.
void Offer(std::vector<CollapseRecord>& records, const CollapseRecord& r) {
  CFace* a = FaceAcross(r.before);
  CFace* b = FaceAcross(r.after);
  for (const CollapseRecord& old : records) {
    CFace* oa = FaceAcross(old.before);
    CFace* ob = FaceAcross(old.after);
    if ((oa == a && ob == b) || (oa == b && ob == a)) return;
  }
  records.push_back(r);
}

// The parameter on `on` of the first crossing of `first` lengthened at its end with `second`
// lengthened at its start, both by CalcExtendLength; false when they do not cross. `onFirst`
// says which of the two curves is the new one.
bool ExtendedCrossing(CCurve2d* first, CCurve2d* second, bool onFirst, double& t) {
  // Clones are lengthened so that the curves in use keep their ranges. The parameter found on a
  // clone is later set on the original curve, which relies on Extend leaving the parametrisation
  // as it is.
  double l = CalcExtendLength(first, second);
  CCurve2d* a = first->Clone();
  CCurve2d* b = second->Clone();
  a->Extend(l, true);
  b->Extend(l, false);
  CCurvCurvInt* list = nullptr;
  CCurvCurvIntersector cc;
  cc.m_distEpsilon = g_DistEpsilon;
  cc.Intersect(a, b, &list);
  bool found = list != nullptr;
  // The parameter has to be read before the list is released on the next line; `t` stays untouched
  // when there is no crossing.
  if (found) t = onFirst ? list->t1 : list->t2;
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  a->Free();
  b->Free();
  return found;
}

// Positive when v points to the left of u: for u = (1, 0) and v = (0, 1) it gives 1, for v = (0,
// -1) it gives -1.
double Cross(const CVec2<double>& u, const CVec2<double>& v) { return u.x * v.y - u.y * v.x; }

// The coedge at `index` of the loop, or the first one without an edge when that one has one.
CCoedgeEx* NewCoedgeAt(CLoopEx* loop, int index) {
  // A negative edge index marks a coedge that has no edge yet. The search below covers the case
  // where the new coedge is not at the index it was inserted at.
  if (index >= 0 && index < loop->CoedgeCount() && loop->GetCoedgeEx(index)->GetEdgeIndex() < 0)
    return loop->GetCoedgeEx(index);
  for (int i = 0; i < loop->CoedgeCount(); ++i)
    if (loop->GetCoedgeEx(i)->GetEdgeIndex() < 0) return loop->GetCoedgeEx(i);
  return nullptr;
}

void RebuildEdgeFromPcurve(CCoedgeEx* c) { RebuildEdgeByImage(c); }

bool Collapsed(const CCurve2d* c) { return IsInverted(c) || c->Length() < g_DistEpsilon; }

// The length, negative for a range that runs backwards.
double SignedLength(const CCurve2d* c) { return IsInverted(c) ? -c->Length() : c->Length(); }

}  // namespace

// Walks the outer loop pair by pair. A pair that can be joined moves the walk on; otherwise the
// shorter coedge of the two is removed, and the pair that becomes adjacent is tried in the next
// step. Each removal between two coedges with twins is offered as a record, from which
// handleCollapsedEdges builds the new edge.
void CRoofOffsetShell::removeCollapsedEdges(CFace* face, std::vector<CollapseRecord>& records) {
  if (!face || !m_offsetShell) return;
  CLoopEx* loop = face->GetLoopEx(0);
  if (!loop || loop->CoedgeCount() == 0) return;
  CCoedgeEx* first = loop->GetCoedgeEx(0);
  CCoedgeEx* last = loop->GetCoedgeEx(loop->CoedgeCount() - 1);
  CCoedgeEx* c = first;
  int steps = 0;
  while (first != last) {
    CCoedgeEx* n = static_cast<CCoedgeEx*>(c->GetNextCoedge());
    // A coedge whose range runs backwards was passed by its neighbours: it cannot be joined.
    bool joined =
        !Collapsed(c->Curve()) && !Collapsed(n->Curve()) && connectCoesByCurveInt(c, n, true);
    if (joined) {
      // Inverted coedges count as negative, so they go before short ones that still run forwards:
      // with -3 against 2, c is removed. On a tie c goes as well.
      c = n;
    } else if (SignedLength(c->Curve()) <= SignedLength(n->Curve())) {
      // The neighbours are fetched and offered before the removal, while c still links them.
      // Stepping back to p afterwards lets p be tried against n.
      CCoedgeEx* p = static_cast<CCoedgeEx*>(c->GetPrevCoedge());
      if (p->GetTwinCoedge() && n->GetTwinCoedge()) Offer(records, {face, p, n});
      // `first` and `last` bound the walk, so they must move off a coedge that is about to be
      // removed.
      if (c == last) last = p;
      if (c->GetEdgeIndex() >= 0)
        m_offsetShell->DeleteEdge(c->GetEdgeIndex());
      else
        loop->DeleteCoedge(c->GetIndex());
      if (c == first) first = n;
      c = p;
    } else {
      // Here c stays where it is, and the next step tries it against nn.
      CCoedgeEx* nn = static_cast<CCoedgeEx*>(n->GetNextCoedge());
      if (c->GetTwinCoedge() && nn->GetTwinCoedge()) Offer(records, {face, c, nn});
      if (n == last) last = c;
      if (n->GetEdgeIndex() >= 0)
        m_offsetShell->DeleteEdge(n->GetEdgeIndex());
      else
        loop->DeleteCoedge(n->GetIndex());
    }
    ++steps;
    // The step limit shrinks with the loop: with 4 coedges left the walk stops at the seventh step
    // at the latest, even if c has not reached `last`.
    if (loop->CoedgeCount() < 2 || steps > loop->CoedgeCount() + 2 || c == last) break;
  }
  if (loop->CoedgeCount() < 2) return;
  // The walk ends at `last`, so the pair that closes the loop is joined separately. A failure here
  // deletes the tail's edge without offering a record.
  CCoedgeEx* tail = loop->GetCoedgeEx(loop->CoedgeCount() - 1);
  if (!connectCoesByCurveInt(tail, loop->GetCoedgeEx(0), true) && tail->GetEdgeIndex() >= 0)
    m_offsetShell->DeleteEdge(tail->GetEdgeIndex());
}

// One side of a collapse: the new curve runs between `before` and `after` of the loop and is
// inserted at `index`; false when its ends do not come out in order.
static bool InsertBetween(CLoopEx* loop, CCurve2d* curve, CCurve2d* before, CCurve2d* after,
                          CCurve2d* reference, int index) {
  // The new curve has to turn left from the reference. With the reference along (1, 0), a curve
  // starting along (0, -1) gives a cross product of -1 and is reversed.
  if (Cross(reference->StartVt(), curve->StartVt()) < 0) curve->Reverse();
  double t1 = 0, t2 = 0;
  // t1 is where `before` meets the new curve and t2 where the new curve meets `after`, both
  // measured on the new curve. On failure nothing has been inserted, and the caller releases the
  // curve.
  if (!ExtendedCrossing(before, curve, false, t1) || !ExtendedCrossing(curve, after, true, t2) ||
      !(t1 < t2))
    return false;
  curve->SetStartT(t1);
  curve->SetEndT(t2);
  loop->InsertCurve(index, curve, false);
  loop->Repair(g_DistEpsilon);
  return true;
}

// Works in two passes: all marked faces are trimmed first, so that duplicate records from
// different faces can be dropped, and only then are the new edges built.
void CRoofOffsetShell::handleCollapsedEdges(std::vector<bool>& marks) {
  if (!m_offsetShell) return;
  std::vector<CollapseRecord> records;
  for (int f = 0; f < m_offsetShell->FaceCount() && f < static_cast<int>(marks.size()); ++f)
    if (marks[f]) removeCollapsedEdges(m_offsetShell->GetFace(f), records);
  for (const CollapseRecord& r : records) {
    CCoedgeEx* tA = r.before->GetTwinCoedge();
    CCoedgeEx* tB = r.after->GetTwinCoedge();
    if (!tA || !tB || !tA->Face() || !tB->Face()) continue;
    CFace* fA = tA->Face();
    CFace* fB = tB->Face();
    // A twin runs against its coedge, so tA starts at the gap and tB ends there. The new side
    // therefore belongs between pA and tA on one face, and between tB and nB on the other.
    CCoedgeEx* pA = static_cast<CCoedgeEx*>(tA->GetPrevCoedge());
    CCoedgeEx* nB = static_cast<CCoedgeEx*>(tB->GetNextCoedge());
    // Both surfaces are extended first, so that their intersection can reach the neighbouring
    // curves.
    double d = CalcOffsetExtendLength(fA, fB, pA, nB);
    if (CSurface* s = ExtendSurfaceRange(fA->Surface(), 5, d)) fA->SetSurface(s);
    if (CSurface* s = ExtendSurfaceRange(fB->Surface(), 5, d)) fB->SetSurface(s);
    CSurfSurfInt* list = nullptr;
    ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
    CSurfSurfIntersector intersector;
    intersector.m_distEpsilon = g_DistEpsilon;
    intersector.Intersect(fA->Surface(), fB->Surface(), &list);
    if (!list || list->kind != 0 || !list->pcurve1 || !list->pcurve2) continue;
    // The intersection list is released at the end of each pass, so the loops get clones.
    CCurve2d* cA = list->pcurve1->Clone();
    CCurve2d* cB = list->pcurve2->Clone();
    CLoopEx* loopA = fA->GetLoopEx(0);
    CLoopEx* loopB = fB->GetLoopEx(0);
    // Inserting at tA's own index puts the curve before it, and at tB's index plus one after it:
    // with both at 2, the new curves go in at 2 and 3.
    int iA = tA->GetIndex();
    int iB = tB->GetIndex() + 1;
    if (!InsertBetween(loopA, cA, pA->Curve(), tA->Curve(), pA->Curve(), iA)) cA->Free();
    if (!InsertBetween(loopB, cB, tB->Curve(), nB->Curve(), tB->Curve(), iB)) cB->Free();
    CCoedgeEx* kA = NewCoedgeAt(loopA, iA);
    CCoedgeEx* kB = NewCoedgeAt(loopB, iB);
    if (!kA || !kB) continue;
    // The edge curve is made from kA's pcurve, so kA runs along it and kB, on the face opposite,
    // against it.
    CCurve3d* image = CImageCurve3d::CreateImageCurve(kA->Curve(), fA->Surface(), false);
    if (!image) continue;
    CEdge* edge = new CEdge(image, false);
    edge->SetSide(0, fA->GetIndex(), 0, kA->GetIndex());
    edge->SetSide(1, fB->GetIndex(), 0, kB->GetIndex());
    int index = m_offsetShell->AddEdge(edge);
    kA->SetEdgeIndex(index);
    kA->SetEdgeSameDir(true);
    kB->SetEdgeIndex(index);
    kB->SetEdgeSameDir(false);
    WriteOwnEdgeName(edge, index, RoofEdgeShared);
  }
}

// Straightened corner at c's end V: the edges ep (before c's twin) and eq (after n's twin) are
// cut at their crossing W, and the faces across get the new edge W-V.
void CRoofOffsetShell::straightenCorner(CFace* F, CCoedgeEx* c) {
  CCoedgeEx* n = static_cast<CCoedgeEx*>(c->GetNextCoedge());
  CEdge* ce = c->Edge();
  if (!ce || !ce->Curve() || !c->Curve() || !n->Curve()) return;
  // V is the end of c in walking direction, which is the start of the edge curve when c runs
  // against it.
  CVec3<double> V = c->GetEdgeSameDir() ? ce->Curve()->EndPoint() : ce->Curve()->StartPoint();
  double e2 = g_DistEpsilon * g_DistEpsilon;
  if ((c->Curve()->StartVt() - n->Curve()->StartVt()).SquareLength() > e2) return;
  CCoedgeEx* tc = c->GetTwinCoedge();
  CCoedgeEx* tn = n->GetTwinCoedge();
  if (!tc || !tn || !tc->Face() || !tn->Face()) return;
  CFace* Tc = tc->Face();
  CFace* Tn = tn->Face();
  // On the faces across, p is the coedge arriving at V and q the one leaving it.
  CCoedgeEx* p = static_cast<CCoedgeEx*>(tc->GetPrevCoedge());
  CCoedgeEx* q = static_cast<CCoedgeEx*>(tn->GetNextCoedge());
  CEdge* ep = p->Edge();
  CEdge* eq = q->Edge();
  if (!ep || !eq || !ep->Curve() || !eq->Curve()) return;
  CCurve3d* a = ep->Curve()->Clone();
  CCurve3d* b = eq->Curve()->Clone();
  // Lengthened both ways, since W may lie beyond the present ends of either edge.
  a->Extend(1e100, true);
  a->Extend(1e100, false);
  b->Extend(1e100, true);
  b->Extend(1e100, false);
  CCurve3dInt* list = nullptr;
  CCurvCurvIntersector cc;
  cc.m_distEpsilon = g_DistEpsilon;
  cc.Intersect(a, b, &list);
  bool found = list != nullptr;
  double t = found ? list->t1 : 0, u = found ? list->t2 : 0;
  CCurvCurvIntersector::ClearCCurve3dInt(list);
  a->Free();
  b->Free();
  if (!found) return;
  auto equal = [](double x, double y) {
    // The relative tolerance applies only when g_DistEpsilon is not positive: x = 1000 gives 1e-9,
    // and x = 0 gives the floor of 1e-12.
    double tol = g_DistEpsilon > 0 ? g_DistEpsilon : std::max(std::fabs(x) * 1e-12, 1e-12);
    return std::fabs(x - y) <= tol;
  };
  // A crossing at an end of ep leaves nothing to cut off, so the corner stays as it is.
  if (equal(t, ep->Curve()->StartT()) || equal(t, ep->Curve()->EndT())) return;
  CCurve3d* cutP = ep->Curve()->Clone();
  // The flags for p and q are opposite because p keeps the part that ends at W, while q keeps the
  // part that starts there.
  cutP->Subdivide(t, !p->GetEdgeSameDir());
  CCurve3d* cutQ = eq->Curve()->Clone();
  cutQ->Subdivide(u, q->GetEdgeSameDir());
  ep->SetCurve(cutP);
  eq->SetCurve(cutQ);
  auto repcurve = [](CCoedgeEx* k, CFace* face, CCurve3d* curve) {
    CCurve2d* pc = CPreimageCurve2d::CreatePreimageCurve(face->Surface(), curve, g_DistEpsilon);
    if (!pc) return;
    CVec2<double> s = k->Curve()->StartVt(), r = pc->StartVt();
    // A preimage follows the edge curve, which may run against the coedge. More than a quarter
    // turn between the old and new start directions means it must be reversed: (1, 0) against (-1,
    // 0.1) is about 174 degrees.
    if (std::fabs(std::atan2(Cross(s, r), s.Dot(r))) > kPi / 2) pc->Reverse();
    k->SetCurve(pc);
  };
  repcurve(p, Tc, cutP);
  repcurve(q, Tn, cutQ);
  CVec3<double> W = p->GetEdgeSameDir() ? cutP->EndPoint() : cutP->StartPoint();
  CLine3d* line = new CLine3d(W, V);
  CCurve2d* onTc = CPreimageCurve2d::CreatePreimageCurve(Tc->Surface(), line, g_DistEpsilon);
  CCurve2d* onTn = CPreimageCurve2d::CreatePreimageCurve(Tn->Surface(), line, g_DistEpsilon);
  if (!onTc || !onTn) {
    ReleaseObject(onTc);
    ReleaseObject(onTn);
    line->Free();
    return;
  }
  // On Tc the new side runs from W, where p ends, to V, where tc starts. On Tn it runs from V,
  // where tn ends, to W, where q starts.
  onTn->Reverse();
  CLoopEx* loopC = Tc->GetLoopEx(0);
  CLoopEx* loopN = Tn->GetLoopEx(0);
  int iC = p->GetIndex() + 1;
  int iN = q->GetIndex();
  CCoedgeEx* kC = new CCoedgeEx(onTc, false);
  CCoedgeEx* kN = new CCoedgeEx(onTn, false);
  loopC->InsertCoedge(iC, kC);
  loopN->InsertCoedge(iN, kN);
  CEdge* edge = new CEdge(line, false);
  edge->SetSide(0, Tc->GetIndex(), 0, kC->GetIndex());
  edge->SetSide(1, Tn->GetIndex(), 0, kN->GetIndex());
  int index = m_offsetShell->AddEdge(edge);
  kC->SetEdgeIndex(index);
  kC->SetEdgeSameDir(true);
  kN->SetEdgeIndex(index);
  kN->SetEdgeSameDir(false);
  loopC->Repair(g_DistEpsilon);
  loopN->Repair(g_DistEpsilon);
  RebuildEdgeFromPcurve(static_cast<CCoedgeEx*>(p->GetNextCoedge()));
  RebuildEdgeFromPcurve(static_cast<CCoedgeEx*>(q->GetNextCoedge()));
  RebuildEdgeFromPcurve(tc);
  RebuildEdgeFromPcurve(tn);
  // Inserting kC and kN can shift tc and tn within their loops, so the edges of c and n need the
  // new index in the slot that does not belong to F. If p was at 1, tc moves from 2 to 3.
  if (CEdge* e = c->Edge())
    e->SetCoedgeIndex(e->GetFaceIndex(0) == F->GetIndex() ? 1 : 0, tc->GetIndex());
  if (CEdge* e = n->Edge())
    e->SetCoedgeIndex(e->GetFaceIndex(0) == F->GetIndex() ? 1 : 0, tn->GetIndex());
  CVec2<double> uv = F->Surface()->GetNearestUV(V, g_DistEpsilon);
  c->Curve()->SetEndT(c->Curve()->GetNearestT(uv, g_DistEpsilon));
  // n starts at the point nearest to c's trimmed end rather than to V itself, so that the two meet
  // on F.
  n->Curve()->SetStartT(n->Curve()->GetNearestT(c->Curve()->EndPoint(), g_DistEpsilon));
}

void CRoofOffsetShell::handleCorners(std::vector<bool>& marks) {
  if (!m_offsetShell) return;
  for (int f = 0; f < m_offsetShell->FaceCount() && f < static_cast<int>(marks.size()); ++f) {
    if (!marks[f]) continue;
    CFace* F = m_offsetShell->GetFace(f);
    CLoopEx* loop = F->GetLoopEx(0);
    int count = loop ? loop->CoedgeCount() : 0;
    for (int j = 0; j < count && j < loop->CoedgeCount(); ++j)
      straightenCorner(F, loop->GetCoedgeEx(j));
  }
  // Merging waits until all corners are done, because `marks` is indexed by face number and
  // merging can change the numbering.
  updateFaceSurfaces(m_offsetShell);
  m_offsetShell->MergeFaces(g_DistEpsilon, g_AngleEpsilon);
  m_offsetShell->MergeEdges(g_DistEpsilon, g_AngleEpsilon);
}

}  // namespace ormo
