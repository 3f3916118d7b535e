// GEarthworkSlopeBuilder: special loops of a cone face. The face's loop holds the two v-bounds of
// its parameter rectangle; the two sides of the former facet strip come as chains of parameter
// curves. Three arrangements are built here: a side in three pieces of which two meet at a break
// (MultiBreak), sides that reach the cone's top with pieces between full-height curves (TopArc),
// and two full-height chains (TwoPieces). Each works on copies of the side curves and leaves the
// loop as it was when it fails. In the parameter plane x is u (around the axis), y is v.

#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"

namespace ormo {

using Builder = GEarthworkSlopeBuilder;
using Curves = std::vector<CCurve2d*>;

namespace {

template <typename T>
void ReleaseAll(std::vector<T*>& list) {
  for (T*& c : list) {
    ReleaseObject(c);
    c = nullptr;
  }
  list.clear();
}

void CloneInto(const Curves& in, Curves& out) {
  for (const CCurve2d* c : in) out.push_back(c ? c->Clone() : nullptr);
}

// The first intersection of two planar curves (parameters on each); false when they miss.
bool FirstMeeting(const CCurve2d* a, const CCurve2d* b, double* ta = nullptr,
                  double* tb = nullptr) {
  if (!a || !b) return false;
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CCurvCurvInt* hits = nullptr;
  intersector.Intersect(a, b, &hits);
  const bool met = hits != nullptr;
  if (met && ta) *ta = hits->t1;
  if (met && tb) *tb = hits->t2;
  CCurvCurvIntersector::ClearCurvCurvInt(hits);
  return met;
}

// The lowest and highest of the end points of a chain's first and last curves by key (v in the
// parameter plane, z in space).
template <typename P, typename Key>
void ChainExtremes(const P& S0, const P& E0, const P& Sn, const P& En, Key key, P& lowest,
                   P& highest) {
  P a = key(En) <= key(S0) ? En : S0;
  P b = key(Sn) <= key(E0) ? Sn : E0;
  lowest = key(b) <= key(a) ? b : a;
  a = key(S0) <= key(En) ? En : S0;
  b = key(E0) <= key(Sn) ? Sn : E0;
  highest = key(a) <= key(b) ? b : a;
}

double V(const CVec2<double>& p) { return p.y; }
double Z(const CVec3<double>& p) { return p.z; }

bool Spans(double low, double high, double v0, double v1) {
  return low - v0 <= g_DistEpsilon && v1 - high <= g_DistEpsilon;
}

bool CurveSpans(const CCurve2d* c, double v0, double v1) {
  const double a = c->StartPoint().y;
  const double b = c->EndPoint().y;
  return Spans(std::min(a, b), std::max(a, b), v0, v1);
}

int SpanningIndex(const Curves& side, double v0, double v1) {
  for (size_t i = 0; i < side.size(); ++i)
    if (CurveSpans(side[i], v0, v1)) return static_cast<int>(i);
  return -1;
}

Curves AllBut(const Curves& side, const CCurve2d* curve) {
  Curves out;
  for (CCurve2d* c : side)
    if (c != curve) out.push_back(c);
  return out;
}

void SortByStartU(Curves& list) {
  std::stable_sort(list.begin(), list.end(), [](const CCurve2d* a, const CCurve2d* b) {
    return a->StartPoint().x < b->StartPoint().x;
  });
}

void SortByBoxU(Curves& list) {
  std::stable_sort(list.begin(), list.end(), [](const CCurve2d* a, const CCurve2d* b) {
    return a->Box().min.x < b->Box().min.x;
  });
}

// The loop emptied and rebuilt from the curves (the loop takes its own references).
void ResetLoop(CLoopEx& loop, const Curves& curves) {
  loop.Clear(true, true);
  for (CCurve2d* c : curves) loop.AddCurve(c, -1, true, false);
}

// Curve copies of the loop's coedges, in order.
Curves LoopCurveCopies(const CLoopEx& loop) {
  Curves out;
  for (int k = 0; k < loop.CoedgeCount(); ++k)
    out.push_back(loop.GetCurve(k) ? loop.GetCurve(k)->Clone() : nullptr);
  return out;
}

// Closes the rebuilt loop; on failure it gets the saved curves back. The saved copies are
// released either way. A loop that closes but crosses itself is refused too: the special loops
// skip the general completion, so the face would keep it as it is.
bool RepairOrRestore(CLoopEx& loop, Curves& saved) {
  const bool ok = loop.Repair(g_DistEpsilon) && loop.IsStrictlyValid();
  if (!ok) ResetLoop(loop, saved);
  ReleaseAll(saved);
  return ok;
}

// A piece of side between full-height curves: the loop's last curve ends at the point nearest the
// piece's start (measured on base, or on the last curve itself), the piece goes in, and a copy
// of base resumes past the piece.
void InsertPiece(CLoopEx& loop, const CCurve2d& base, CCurve2d* piece, int before,
                 bool measureOnBase) {
  CCurve2d* last = loop.GetCurve(loop.CoedgeCount() - 1);
  CCurve2dMindist nearest(measureOnBase ? &base : last, true);
  nearest.SetQueryPoint(piece->StartPoint());
  last->SetEndT(nearest.GetParam());
  const double resume = last->EndT() + (piece->EndPoint() - piece->StartPoint()).Length();
  loop.InsertCurve(loop.CoedgeCount() - before, piece, true);
  CCurve2d* rest = base.Clone();
  rest->SetStartT(resume);
  loop.InsertCurve(loop.CoedgeCount() - before, rest, false);
}

// The 3-D curves of a side's records: the edge's curve when the record still has its edge, else
// its own curve; reversed where the record runs against it.
std::vector<CCurve3d*> SideChain3d(const std::vector<Builder::edgeInfo>& infos) {
  std::vector<CCurve3d*> out;
  for (const Builder::edgeInfo& info : infos) {
    const CCurve3d* from = nullptr;
    if (info.edge && !info.taken && info.edge->Curve())
      from = info.edge->Curve();
    else if (info.curve)
      from = info.curve;
    if (!from) continue;
    CCurve3d* copy = from->Clone();
    if (info.sameDir) copy->Reverse();
    out.push_back(copy);
  }
  return out;
}

}  // namespace

// A curve of one list meets a curve of the other that is not the same object.
bool ListsCross(const Curves& a, const Curves& b) {
  for (const CCurve2d* x : a)
    for (const CCurve2d* y : b)
      if (y != x && FirstMeeting(y, x)) return true;
  return false;
}

// Kind 1: a chain whose consecutive curves all meet, spanning v0 to v1; kind 2: curves apart of
// which one spans it. 0 for anything else (a single curve, a mixed chain, no span).
int ClassifySide(const Curves& side, double v0, double v1) {
  if (side.size() < 2) return 0;
  bool every = true;
  bool any = false;
  for (size_t i = 0; i + 1 < side.size(); ++i) {
    const bool met = FirstMeeting(side[i], side[i + 1]);
    every = every && met;
    any = any || met;
  }
  if (any) {
    if (!every) return 0;
    CVec2<double> low;
    CVec2<double> high;
    ChainExtremes(side.front()->StartPoint(), side.front()->EndPoint(), side.back()->StartPoint(),
                  side.back()->EndPoint(), V, low, high);
    return Spans(low.y, high.y, v0, v1) ? 1 : 0;
  }
  return SpanningIndex(side, v0, v1) >= 0 ? 2 : 0;
}

// Consecutive curves that meet are cut back to their first meeting point.
void TrimChain(Curves& side) {
  for (size_t i = 0; i + 1 < side.size(); ++i) {
    double ta = 0;
    double tb = 0;
    if (!FirstMeeting(side[i], side[i + 1], &ta, &tb)) continue;
    side[i]->SetEndT(ta);
    side[i + 1]->SetStartT(tb);
  }
}

bool Builder::OnLeft(Curves& a, Curves& b) {
  if (a.empty() || b.empty() || !a.front() || !b.front()) return false;
  return a.front()->StartPoint().x < b.front()->StartPoint().x;
}

bool Builder::getSpecialLoop(Curves& first, Curves& second, const std::vector<edgeInfo>& firstInfos,
                             const std::vector<edgeInfo>& secondInfos, CFace* face,
                             CLoopEx*& loop) {
  using Variant = bool (Builder::*)(Curves&, Curves&, const std::vector<edgeInfo>&,
                                    const std::vector<edgeInfo>&, CFace*, CLoopEx*&);
  const Variant variants[] = {&Builder::getSpecialLoop_MultiBreak, &Builder::getSpecialLoop_TopArc,
                              &Builder::getSpecialLoop_TwoPieces};
  for (Variant variant : variants) {
    Curves a;
    Curves b;
    ScopeGuard release([&] {
      ReleaseAll(a);
      ReleaseAll(b);
    });
    CloneInto(first, a);
    CloneInto(second, b);
    if ((this->*variant)(a, b, firstInfos, secondInfos, face, loop)) return true;
  }
  return false;
}

bool Builder::getSpecialLoop_MultiBreak(Curves& first, Curves& second, const std::vector<edgeInfo>&,
                                        const std::vector<edgeInfo>&, CFace* face, CLoopEx*& loop) {
  const bool threeFirst = first.size() == 3 && second.size() == 1;
  const bool threeSecond = first.size() == 1 && second.size() == 3;
  if ((!threeFirst && !threeSecond) || !face || !loop || loop->CoedgeCount() < 2) return false;
  const double va = loop->GetCurve(0)->StartPoint().y;
  const double vb = loop->GetCurve(1)->StartPoint().y;
  const double vmin = std::min(va, vb);
  const double vmax = std::max(va, vb);
  auto spans = [&](const CCurve2d* c) {
    const double a = c->StartPoint().y;
    const double b = c->EndPoint().y;
    return DoubleIsEqual(std::min(a, b), vmin, g_DistEpsilon) &&
           DoubleIsEqual(std::max(a, b), vmax, g_DistEpsilon);
  };
  // One far curve against three near ones is recognised but not built.
  if (threeSecond) return false;
  CCurve2d* F0 = first[0];
  CCurve2d* F1 = first[1];
  CCurve2d* F2 = first[2];
  CCurve2d* S = second[0];
  if (!spans(F0) || !spans(S) || FirstMeeting(F0, F1)) return false;
  Curves list;
  ScopeGuard releaseList([&list] { ReleaseAll(list); });
  CCurve2d* f2 = F2->Clone();
  CCurve2d* f1 = F1->Clone();
  list.push_back(new CLine2d(S->EndPoint(), F2->StartPoint()));
  double t2 = 0;
  double t1 = 0;
  if (!FirstMeeting(f2, f1, &t2, &t1)) {
    ReleaseObject(f2);
    ReleaseObject(f1);
    return false;
  }
  f2->SetEndT(t2);
  f1->SetStartT(t1);
  list.push_back(f2);
  list.push_back(f1);
  list.push_back(new CLine2d(f1->EndPoint(), F0->StartPoint()));
  list.push_back(F0->Clone());
  list.push_back(new CLine2d(F0->EndPoint(), S->StartPoint()));
  list.push_back(S->Clone());
  // The loop keeps copies of its own, so that releasing it never reaches the list's curves.
  auto* built = new CLoopEx();
  for (CCurve2d* c : list) built->AddCurve(c, -1, true, true);
  if (!built->IsStrictlyValid()) {
    ReleaseObject(built);
    return false;
  }
  face->DeleteLoop(0);
  face->AddLoop(built, true);
  loop = built;
  return true;
}

bool Builder::getSpecialLoop_TopArc(Curves& first, Curves& second, const std::vector<edgeInfo>&,
                                    const std::vector<edgeInfo>&, CFace* face, CLoopEx*& loop) {
  if (!face || !face->Surface() || face->Surface()->Type() != kSurfaceCone) return false;
  if (!loop || loop->CoedgeCount() < 2 || !loop->GetCurve(0) || !loop->GetCurve(1)) return false;
  const CVec2<double> s0 = loop->GetCurve(0)->StartPoint();
  const CVec2<double> s1 = loop->GetCurve(1)->StartPoint();
  const double v0 = s1.y < s0.y ? s1.y : s0.y;  // B0's v
  const double v1 = s1.y < s0.y ? s0.y : s1.y;  // T0's v
  if (ListsCross(first, second)) return false;
  int kindFirst = ClassifySide(first, v0, v1);
  int kindSecond = ClassifySide(second, v0, v1);
  if (!kindFirst || !kindSecond) return false;
  Curves L = first;
  Curves R = second;
  int kindL = kindFirst;
  int kindR = kindSecond;
  if (!OnLeft(first, second)) {
    std::swap(L, R);
    std::swap(kindL, kindR);
  }
  if (!((kindL == 2 && kindR == 1) || (kindL == 1 && kindR == 2) || (kindL == 2 && kindR == 2)))
    return false;
  Curves saved = {loop->GetCurve(0)->Clone(), loop->GetCurve(1)->Clone()};
  const CCurve2d& b = *saved[0];
  if (kindL == 2 && kindR == 2) {
    Curves M = {L[SpanningIndex(L, v0, v1)], R[SpanningIndex(R, v0, v1)]};
    Curves N = AllBut(L, M[0]);
    for (CCurve2d* c : AllBut(R, M[1])) N.push_back(c);
    SortByBoxU(M);
    SortByBoxU(N);
    for (CCurve2d* n : N) InsertPiece(*loop, b, n, 2, false);
    loop->InsertCurve(loop->CoedgeCount() - 2, M[1], true);
    loop->AddCurve(M[0], -1, true, true);
    return RepairOrRestore(*loop, saved);
  }
  // One side of full-height curves with pieces between them, the other a connected chain.
  Curves& pieces = kindL == 2 ? L : R;
  Curves& chain = kindL == 2 ? R : L;
  CCurve2d* F = pieces[SpanningIndex(pieces, v0, v1)];
  Curves rest = AllBut(pieces, F);
  SortByStartU(rest);
  for (CCurve2d* c : rest) InsertPiece(*loop, b, c, 1, true);
  TrimChain(chain);
  if (kindL == 2) {
    for (CCurve2d* c : chain) loop->InsertCurve(loop->CoedgeCount() - 1, c, true);
    loop->AddCurve(F, -1, true, true);
  } else {
    loop->InsertCurve(loop->CoedgeCount() - 1, F, true);
    for (CCurve2d* c : chain) loop->AddCurve(c, -1, true, true);
  }
  return RepairOrRestore(*loop, saved);
}

bool Builder::CheckSideChain3d(const std::vector<CCurve3d*>& chain) {
  const double eps = g_DistEpsilon;
  if (chain.empty()) return false;
  CVec3<double> low;
  CVec3<double> high;
  ChainExtremes(chain.front()->StartPoint(), chain.front()->EndPoint(), chain.back()->StartPoint(),
                chain.back()->EndPoint(), Z, low, high);
  if (low.z > eps || m_height - high.z > eps) return false;
  CCurvCurvIntersector intersector;
  intersector.SetDistEpsilon(eps);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    if ((chain[i]->EndPoint() - chain[i + 1]->StartPoint()).SquareLength() <= eps * eps) continue;
    CCurve3dInt* hits = nullptr;
    intersector.Intersect(chain[i], chain[i + 1], &hits);
    const bool once = hits && !hits->next;
    CCurvCurvIntersector::ClearCCurve3dInt(hits);
    if (!once) return false;
  }
  return true;
}

bool Builder::getSpecialLoop_TwoPieces(Curves& first, Curves& second,
                                       const std::vector<edgeInfo>& firstInfos,
                                       const std::vector<edgeInfo>& secondInfos, CFace* face,
                                       CLoopEx*& loop) {
  if (first.empty() || second.empty() || firstInfos.empty() || secondInfos.empty()) return false;
  if (first.size() == 1 && second.size() == 1) return false;
  if (!face || !face->Surface() || !loop || loop->CoedgeCount() < 2) return false;
  std::vector<CCurve3d*> firstChain = SideChain3d(firstInfos);
  std::vector<CCurve3d*> secondChain = SideChain3d(secondInfos);
  ScopeGuard releaseChains([&] {
    ReleaseAll(firstChain);
    ReleaseAll(secondChain);
  });
  if (!CheckSideChain3d(firstChain) || !CheckSideChain3d(secondChain)) return false;
  // Orient: the far side runs the other way round the loop; the side that ends nearer the
  // loop's rising edge becomes the second.
  const CSurface& surface = *face->Surface();
  const CVec3<double> P0 = surface.GetPoint(loop->GetCurve(0)->StartPoint());
  const CVec3<double> P1 = surface.GetPoint(loop->GetCurve(1)->StartPoint());
  const double e = first.back()->EndPoint().x;
  const double s = second.front()->StartPoint().x;
  std::reverse(first.begin(), first.end());
  const bool lower = P1.z < P0.z;
  Curves a = first;
  Curves b = second;
  if ((lower && e < s) || (!lower && s < e)) std::swap(a, b);
  TrimChain(a);
  TrimChain(b);
  Curves saved = LoopCurveCopies(*loop);
  const double start = loop->GetCurve(0)->StartPoint().y;
  Curves* before = nullptr;
  Curves* after = nullptr;
  if (DoubleIsEqual(start, a.front()->StartPoint().y, g_DistEpsilon)) {
    before = &a;
    after = &b;
  } else if (DoubleIsEqual(start, b.front()->StartPoint().y, g_DistEpsilon)) {
    before = &b;
    after = &a;
  } else {
    ReleaseAll(saved);
    return false;
  }
  for (CCurve2d* c : *before) loop->InsertCurve(loop->CoedgeCount() - 1, c, true);
  for (CCurve2d* c : *after) loop->AddCurve(c, -1, true, true);
  return RepairOrRestore(*loop, saved);
}

}  // namespace ormo
