// Faces of the offset shell whose outer loop crosses itself after the moves: a coedge c runs
// across other coedges of its loop and cuts the face into regions. The longest run stays in
// the face, every other region becomes a new face closed by its piece of c, and c's twin is cut
// so that every region's piece gets its own shared edge.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

CCoedgeEx* Next(CCoedgeEx* c) { return static_cast<CCoedgeEx*>(c->GetNextCoedge()); }
CCoedgeEx* Prev(CCoedgeEx* c) { return static_cast<CCoedgeEx*>(c->GetPrevCoedge()); }

bool Crosses(const CCurve2d* a, const CCurve2d* b) {
  CCurvCurvInt* list = nullptr;
  CCurvCurvIntersector cc;
  cc.m_distEpsilon = g_DistEpsilon;
  cc.Intersect(a, b, &list);
  bool any = list != nullptr;
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  return any;
}

// Trims `first` to end and `second` to start at their first crossing; false when they miss.
bool MeetAt(CCurve2d* first, CCurve2d* second) {
  CCurvCurvInt* list = nullptr;
  CCurvCurvIntersector cc;
  cc.m_distEpsilon = g_DistEpsilon;
  cc.Intersect(first, second, &list);
  bool any = list != nullptr;
  if (any) {
    first->SetEndT(list->t1);
    second->SetStartT(list->t2);
  }
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  return any;
}

// The coedges of c's loop whose curves meet c's, from c's next around to c's previous.
std::vector<CCoedgeEx*> CrossingList(CCoedgeEx* c) {
  std::vector<CCoedgeEx*> list;
  for (CCoedgeEx* q = Next(c); q && q != c; q = Next(q))
    if (Crosses(c->Curve(), q->Curve())) list.push_back(q);
  return list;
}

int RunLength(CCoedgeEx* a, CCoedgeEx* b) {
  int n = 0;
  for (CCoedgeEx* q = a; q != b && n < 1000000; q = Next(q)) ++n;
  return n;
}

// The longest run goes last, reversed, so that it reads (end, start) and stays in the face.
void OrderPairs(std::vector<CCoedgeEx*>& list) {
  size_t pairs = list.size() / 2;
  size_t best = 0;
  int bestLength = -1;
  for (size_t i = 0; i < pairs; ++i) {
    int length = RunLength(list[2 * i], list[2 * i + 1]);
    if (length > bestLength) {
      best = i;
      bestLength = length;
    }
  }
  std::swap(list[2 * best], list[2 * (pairs - 1)]);
  std::swap(list[2 * best + 1], list[2 * (pairs - 1) + 1]);
  std::swap(list[2 * (pairs - 1)], list[2 * (pairs - 1) + 1]);
}

// The image of the curve on the surface, reversed when its start tangent differs from `old`'s.
CCurve3d* OrientedImage(CCurve2d* curve, CSurface* surface, const CCurve3d* old) {
  CCurve3d* image = CImageCurve3d::CreateImageCurve(curve, surface, false);
  if (image && old) {
    CVec3<double> d = image->StartVt() - old->StartVt();
    if (d.SquareLength() > g_DistEpsilon * g_DistEpsilon) image->Reverse();
  }
  return image;
}

// The side of the edge that names the face.
int SideOf(const CEdge* edge, int face) { return edge->GetFaceIndex(0) == face ? 0 : 1; }

}  // namespace

// One region per pair but the last becomes a new face; the last pair's run stays in F, closed
// by c. False (F unchanged) when the last pair cannot be joined to c.
bool CRoofOffsetShell::splitAtCrossing(CFace* F, CCoedgeEx* c, std::vector<CCoedgeEx*>& list,
                                       std::vector<CrossingRecord>& records) {
  CCoedgeEx* tw = c->GetTwinCoedge();
  if (!tw || !tw->Face()) return false;
  CrossingRecord record;
  record.T = tw->Face();
  record.tw = tw;
  int fIndex = F->GetIndex();
  size_t pairs = list.size() / 2;
  for (size_t i = 0; i + 1 < pairs; ++i) {
    CCoedgeEx* a = list[2 * i];
    CCoedgeEx* b = list[2 * i + 1];
    int newIndex = m_offsetShell->FaceCount();
    CFace* face = new CFace(F->Surface()->Clone(), false);
    face->CopyPropertiesFrom(*F);
    CLoopEx* loop = new CLoopEx;
    // Slots pointed at the new face, with what they held, to restore an abandoned pair.
    struct Slot {
      CEdge* edge;
      int side, coedge;
    };
    std::vector<Slot> saved;
    for (CCoedgeEx* q = a;; q = Next(q)) {
      if (CEdge* e = q->Edge()) {
        int side = SideOf(e, fIndex);
        saved.push_back({e, side, e->GetCoedgeIndex(side)});
        e->SetFaceIndex(side, newIndex);
        e->SetCoedgeIndex(side, loop->CoedgeCount());
      }
      loop->AddCurve(q->Curve()->Clone(), q->GetEdgeIndex(), q->GetEdgeSameDir(), false);
      if (q == b) break;
    }
    CCoedgeEx* f = loop->GetCoedgeEx(0);
    CCoedgeEx* l = loop->GetCoedgeEx(loop->CoedgeCount() - 1);
    CCurve2d* cc = c->Curve()->Clone();
    bool ok = MeetAt(cc, f->Curve());
    if (ok) {
      CCurve2d* swapped = l->Curve();
      ok = MeetAt(swapped, cc);
    }
    CCurve3d* closing =
        ok ? OrientedImage(cc, face->Surface(), c->Edge() ? c->Edge()->Curve() : nullptr) : nullptr;
    if (!closing) {
      for (const Slot& s : saved) {
        s.edge->SetFaceIndex(s.side, fIndex);
        s.edge->SetCoedgeIndex(s.side, s.coedge);
      }
      cc->Free();
      loop->Free();
      face->Free();
      continue;
    }
    // The new loop's coedges reach their edges by index: the face is not in the shell yet.
    for (CCoedgeEx* k : {f, l})
      if (CEdge* e = m_offsetShell->GetEdge(k->GetEdgeIndex()))
        if (CCurve3d* image = OrientedImage(k->Curve(), F->Surface(), e->Curve()))
          e->SetCurve(image);
    int edgeIndex = m_offsetShell->EdgeCount();
    int last = loop->AddCurve(cc, edgeIndex, true, false);
    face->AddLoop(loop, true);
    m_offsetShell->AddFace(face);
    CEdge* edge = new CEdge(closing, false);
    edge->SetSide(0, newIndex, 0, last);
    m_offsetShell->AddEdge(edge);
    WriteOwnEdgeName(edge, edgeIndex, RoofEdgeOffsetTrim);
    record.faces.push_back(face);
    record.pieces.push_back(loop->GetCoedgeEx(last));
    // The run now lives in the new face; take it out of F.
    std::vector<int> remove;
    for (CCoedgeEx* q = a;; q = Next(q)) {
      remove.push_back(q->GetIndex());
      if (q == b) break;
    }
    CLoopEx* fLoop = F->GetLoopEx(0);
    for (auto it = remove.rbegin(); it != remove.rend(); ++it) {
      CCoedgeEx* q = fLoop->GetCoedgeEx(*it);
      int e = q->GetEdgeIndex();
      q->SetEdgeIndex(-1);
      fLoop->DeleteCoedge(*it);
      (void)e;
    }
  }
  CCoedgeEx* y = list[list.size() - 2];
  CCoedgeEx* x = list[list.size() - 1];
  if (!MeetAt(y->Curve(), c->Curve()) || !MeetAt(c->Curve(), x->Curve())) {
    if (!record.faces.empty()) records.push_back(record);
    return !record.faces.empty();
  }
  for (CCoedgeEx* k : {c, y, x})
    if (CEdge* e = k->Edge())
      if (CCurve3d* image = OrientedImage(k->Curve(), F->Surface(), e->Curve())) e->SetCurve(image);
  CLoopEx* fLoop = F->GetLoopEx(0);
  for (CCoedgeEx* q = Prev(x) == c ? Prev(c) : Prev(x); q != y && q != c;) {
    CCoedgeEx* before = Prev(q);
    if (CEdge* e = q->Edge()) e->ClearSide(SideOf(e, fIndex));
    q->SetEdgeIndex(-1);
    fLoop->DeleteCoedge(q->GetIndex());
    q = before;
  }
  record.faces.push_back(F);
  record.pieces.push_back(c);
  records.push_back(record);
  return true;
}

void CRoofOffsetShell::handleEdgeCrossings() {
  if (!m_offsetShell) return;
  // Every pass that splits adds a face; a shell cannot split more often than it has coedges.
  int budget = 4 * (m_offsetShell->EdgeCount() + 1);
  for (int pass = 0; pass < budget; ++pass) {
    std::vector<CrossingRecord> records;
    int faces = m_offsetShell->FaceCount();
    for (int f = 0; f < faces; ++f) {
      CFace* F = m_offsetShell->GetFace(f);
      CLoopEx* loop = F->GetLoopEx(0);
      for (int j = 0; loop && j < loop->CoedgeCount(); ++j) {
        CCoedgeEx* c = loop->GetCoedgeEx(j);
        std::vector<CCoedgeEx*> list = CrossingList(c);
        if (list.size() % 2 != 0 || list.size() < 4 || !c->GetTwinCoedge()) continue;
        OrderPairs(list);
        // A split that could not be made leaves the loop as it was: go on past c rather than
        // walking back to it.
        if (splitAtCrossing(F, c, list, records)) j = -1;
      }
    }
    if (records.empty()) return;
    insertCrossingEdges(records);
  }
}

void CRoofOffsetShell::insertCrossingEdges(std::vector<CrossingRecord>& records) {
  for (CrossingRecord& r : records) {
    CLoopEx* tLoop = r.T->GetLoopEx(0);
    CSurface* tSurface = r.T->Surface();
    for (size_t i = 0; i < r.faces.size(); ++i) {
      CFace* face = r.faces[i];
      CCoedgeEx* piece = r.pieces[i];
      CCoedgeEx* tw = r.tw;
      if (!piece->Curve() || !tw->Curve()) continue;
      CCurve3d* image = CImageCurve3d::CreateImageCurve(piece->Curve(), face->Surface(), false);
      if (!image) continue;
      CCurve2d* onT = CPreimageCurve2d::CreatePreimageCurve(tSurface, image, g_DistEpsilon);
      image->Free();
      if (!onT) continue;
      double t0 = tw->Curve()->GetNearestT(onT->StartPoint(), g_DistEpsilon);
      double t1 = tw->Curve()->GetNearestT(onT->EndPoint(), g_DistEpsilon);
      onT->Free();
      double lo = std::fmin(t0, t1), hi = std::fmax(t0, t1);
      double S = tw->Curve()->StartT(), E = tw->Curve()->EndT();
      auto near = [](double a, double b) {
        double tol = g_DistEpsilon > 0 ? g_DistEpsilon : std::fmax(std::fabs(b) * 1e-12, 1e-12);
        return std::fabs(a - b) <= tol;
      };
      bool atS = near(lo, S), atE = near(hi, E);
      if (atS && atE) {
        // The piece covers the whole twin: the two only need to share one edge.
        if (CEdge* e = tw->Edge()) {
          int side = SideOf(e, r.T->GetIndex()) == 0 ? 1 : 0;
          if (CEdge* old = piece->Edge())
            if (old != e) old->ClearSide(SideOf(old, face->GetIndex()));
          e->SetSide(side, face->GetIndex(), 0, piece->GetIndex());
          piece->SetEdgeIndex(e->GetIndex());
          piece->SetEdgeSameDir(!tw->GetEdgeSameDir());
        }
        continue;
      }
      CCurve3d* oldEdge =
          tw->Edge() && tw->Edge()->Curve() ? tw->Edge()->Curve()->Clone() : nullptr;
      auto copy = [&](double a, double b) {
        CCurve2d* k = tw->Curve()->Clone();
        k->SetRange(a, b);
        return k;
      };
      CCoedgeEx* middle = new CCoedgeEx(copy(lo, hi), false);
      CCoedgeEx* rest = nullptr;
      int twIndex = tw->GetIndex();
      if (!atS && !atE && std::fabs(E - hi) < std::fabs(S - lo)) {
        tw->Curve()->SetRange(S, lo);
        rest = new CCoedgeEx(copy(hi, E), false);
        tLoop->InsertCoedge(twIndex + 1, middle);
        tLoop->InsertCoedge(twIndex + 2, rest);
      } else if (!atS && !atE) {
        tw->Curve()->SetRange(hi, E);
        rest = new CCoedgeEx(copy(S, lo), false);
        tLoop->InsertCoedge(twIndex, middle);
        tLoop->InsertCoedge(twIndex, rest);
      } else if (!atS) {
        tw->Curve()->SetRange(S, lo);
        tLoop->InsertCoedge(twIndex + 1, middle);
      } else {
        tw->Curve()->SetRange(hi, E);
        tLoop->InsertCoedge(twIndex, middle);
      }
      if (CEdge* e = tw->Edge())
        if (CCurve3d* k = OrientedImage(tw->Curve(), tSurface, oldEdge)) e->SetCurve(k);
      ReleaseObject(oldEdge);
      auto bind = [&](CCoedgeEx* k, int otherFace, int otherPosition) {
        CCurve3d* curve = CImageCurve3d::CreateImageCurve(k->Curve(), tSurface, false);
        if (!curve) return -1;
        CEdge* edge = new CEdge(curve, false);
        edge->SetSide(0, r.T->GetIndex(), 0, k->GetIndex());
        if (otherFace >= 0) edge->SetSide(1, otherFace, 0, otherPosition);
        int index = m_offsetShell->AddEdge(edge);
        k->SetEdgeIndex(index);
        k->SetEdgeSameDir(true);
        WriteOwnEdgeName(edge, index, RoofEdgeOffsetTrim);
        return index;
      };
      // The piece leaves the edge it was made with (a closing edge, or c's own edge now left
      // to the rest of tw) and shares the middle edge with the twin's new coedge.
      if (CEdge* old = piece->Edge()) old->ClearSide(SideOf(old, face->GetIndex()));
      int middleEdge = bind(middle, face->GetIndex(), piece->GetIndex());
      if (middleEdge >= 0) {
        piece->SetEdgeIndex(middleEdge);
        piece->SetEdgeSameDir(false);
      }
      if (rest) bind(rest, -1, -1);
    }
  }
}

}  // namespace ormo
