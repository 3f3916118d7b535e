/*
 * Keeps an ordered list of loops as one planar region and edits, measures, checks and splits it.
 * Loops are held by reference count, and each carries a back link to its polygon and its own
 * index, which InsertLoop, SetLoop and RemoveLoopAt keep equal to its place in the list. A loop
 * owned elsewhere is detached first, its side bindings being saved before and restored after the
 * move. The checks and the splitting rest on the sign of each loop's area: positive for outer
 * loops, negative for holes, with containment decided by planar::LoopRegion.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "topology/planar.h"

namespace ormo {

CPolygon::CPolygon() = default;

// The loops are cloned, so the copy can be edited without touching the other polygon. The index is
// read before the loop is appended, when the list size equals its future place. Only a box set
// through SetBox is carried over; a computed one is worked out again on demand.
CPolygon::CPolygon(const CPolygon& other) : CTopology(other) {
  m_loops.reserve(other.m_loops.size());
  for (const auto& l : other.m_loops) {
    CLoop* copy = l->Clone();
    copy->m_polygon = this;
    copy->m_index = static_cast<int>(m_loops.size());
    m_loops.emplace_back(copy);
  }
  if (other.m_boxState == kBoxStored) {
    m_box = other.m_box;
    m_boxState = kBoxStored;
  }
}

// A loop may outlive the polygon when someone else holds a reference, so its back link is cleared
// here rather than left dangling.
CPolygon::~CPolygon() {
  for (auto& l : m_loops) {
    l->m_polygon = nullptr;
    l->m_index = -1;
  }
}

CPolygon* CPolygon::Clone() const { return new CPolygon(*this); }

CLoop* CPolygon::NewLoop() const { return new CLoopEx(); }

void CPolygon::Renumber(int from) {
  for (int i = std::max(from, 0); i < LoopCount(); ++i) m_loops[i]->m_index = i;
}

CRefPtr<CLoop> CPolygon::RemoveLoopAt(int index) {
  CRefPtr<CLoop> loop;
  if (index < 0 || index >= LoopCount()) return loop;
  // The hook runs while the loop is still in the list and index still names it.
  OnLoopRemoving(index);
  loop = m_loops[index];
  m_loops.erase(m_loops.begin() + index);
  loop->m_polygon = nullptr;
  loop->m_index = -1;
  Renumber(index);
  Touch();
  return loop;
}

// The bindings are looked up by the loop's index in its old polygon, so they must be read before
// the removal. The reference RemoveLoopAt returns is dropped here, so the caller must hold one of
// its own or the loop could be destroyed.
void CPolygon::DetachForMove(CLoop* loop, std::vector<CCoedgeList::SideBinding>& bindings) {
  CPolygon* old = loop->m_polygon;
  if (!old) return;
  bindings.clear();
  for (int k = 0; k < loop->CoedgeCount(); ++k)
    bindings.push_back(old->BindingOf(loop->m_index, k));
  old->RemoveLoopAt(loop->m_index);
}

// Bindings apply by position, so a list whose length differs from the coedge count is ignored.
// That also covers a loop that had no polygon before, whose list is empty.
void CPolygon::RebindLoop(int index, const std::vector<CCoedgeList::SideBinding>& bindings) {
  const CLoop* loop = GetLoop(index);
  if (!loop || static_cast<int>(bindings.size()) != loop->CoedgeCount()) return;
  for (int k = 0; k < loop->CoedgeCount(); ++k)
    if (bindings[k].body) Rebind(index, k, bindings[k]);
}

int CPolygon::InsertLoop(int index, CLoop* loop) {
  if (!loop || index < 0 || index > LoopCount()) return -1;
  // Keeps the loop alive while detaching drops the old polygon's reference.
  CRefPtr<CLoop> hold(loop);
  std::vector<CCoedgeList::SideBinding> bindings;
  if (CPolygon* old = loop->m_polygon) {
    // Moving a loop between polygons (or within this one): detach it without retiring it.
    if (old == this && loop->m_index < index) --index;
    // With loops A B C D, moving B to index 3 has turned index into 2 by now; once B is out, the
    // list is A C D and B lands between C and D.
    DetachForMove(loop, bindings);
  }
  // AdoptLoop may hand back another object, which then takes the loop's place while the one passed
  // in is retired. Callers should therefore fetch the loop again by the returned index instead of
  // keeping their pointer.
  CLoop* stored = AdoptLoop(loop);
  if (stored != loop) Retire(loop);
  m_loops.insert(m_loops.begin() + index, CRefPtr<CLoop>(stored));
  stored->m_polygon = this;
  // Numbers the new loop as well as those pushed back by it, before the hook and the rebinding use
  // the index.
  Renumber(index);
  OnLoopInserted(index);
  RebindLoop(index, bindings);
  Touch();
  return index;
}

// Without takeOver a clone is inserted and the caller's loop stays where it is.
int CPolygon::AddLoop(CLoop* loop, bool takeOver) {
  if (!loop) return -1;
  if (!takeOver) return InsertLoop(LoopCount(), loop->Clone());
  return InsertLoop(LoopCount(), loop);
}

int CPolygon::AddLoop() { return InsertLoop(LoopCount(), NewLoop()); }

CLoop* CPolygon::GetLoop(int index) const {
  if (index < 0 || index >= LoopCount()) return nullptr;
  return m_loops[index].Get();
}

CLoopEx* CPolygon::GetLoopEx(int index) const { return dynamic_cast<CLoopEx*>(GetLoop(index)); }

// An index equal to the loop count appends, and setting a loop to the place it already holds does
// nothing.
bool CPolygon::SetLoop(int index, CLoop* loop) {
  if (!loop || index < 0 || index > LoopCount()) return false;
  if (index == LoopCount()) return InsertLoop(index, loop) >= 0;
  if (loop == m_loops[index].Get()) return true;
  CRefPtr<CLoop> hold(loop);
  std::vector<CCoedgeList::SideBinding> bindings;
  if (CPolygon* old = loop->m_polygon) {
    // Take the loop out of wherever it is first; this may shift index.
    if (old == this && loop->m_index < index) --index;
    // Taking a loop from this same polygon shortens the list: with A B C, putting A at index 2
    // leaves B C with index 1, so C is replaced and the result is B A.
    DetachForMove(loop, bindings);
    if (index >= LoopCount()) {
      index = InsertLoop(LoopCount(), loop);
      RebindLoop(index, bindings);
      return index >= 0;
    }
  }
  OnLoopReplacing(index);
  // This reference keeps the replaced loop alive until it has been unlinked and retired, even
  // after its slot is overwritten.
  CRefPtr<CLoop> previous = m_loops[index];
  previous->m_polygon = nullptr;
  previous->m_index = -1;
  Retire(previous.Get());
  CLoop* stored = AdoptLoop(loop);
  if (stored != loop) Retire(loop);
  m_loops[index].Assign(stored);
  stored->m_polygon = this;
  stored->m_index = index;
  RebindLoop(index, bindings);
  Touch();
  return true;
}

// Unlike RemoveLoopAt, which hands the loop back for further use, this also retires it.
bool CPolygon::DeleteLoop(int index) {
  CRefPtr<CLoop> loop = RemoveLoopAt(index);
  if (!loop) return false;
  Retire(loop.Get());
  return true;
}

int CPolygon::CoedgeCount() const {
  int n = 0;
  for (const auto& l : m_loops) n += l->CoedgeCount();
  return n;
}

// Counts coedges through the loops in order: with loops of 4 and 3 coedges, global 5 becomes loop
// 1, position 1. The outputs are left unchanged when the index is out of range.
bool CPolygon::GlobalIndexToLocal(int global, int& loop, int& position) const {
  if (global < 0) return false;
  for (int i = 0; i < LoopCount(); ++i) {
    int n = m_loops[i]->CoedgeCount();
    if (global < n) {
      loop = i;
      position = global;
      return true;
    }
    global -= n;
  }
  return false;
}

int CPolygon::AddCurve(CCurve2d* curve, int loop, bool copy) {
  CLoop* l = GetLoop(loop);
  if (!l || !curve) return -1;
  return l->AddCurve(curve, copy);
}

int CPolygon::InsertCurve(int position, CCurve2d* curve, int loop, bool copy) {
  CLoop* l = GetLoop(loop);
  if (!l || !curve) return -1;
  return l->InsertCurve(position, curve, copy);
}

bool CPolygon::DeleteCurve(int position, int loop) {
  CLoop* l = GetLoop(loop);
  return l && l->DeleteCoedge(position);
}

CCurve2d* CPolygon::GetCurve(int position, int loop) const {
  CLoop* l = GetLoop(loop);
  return l ? l->GetCurve(position) : nullptr;
}

void CPolygon::Reverse() {
  for (auto& l : m_loops) l->Reverse();
  Touch();
}

// Deletes from the end, so no remaining loop has to be renumbered.
void CPolygon::Clear(bool) {
  while (LoopCount() > 0) DeleteLoop(LoopCount() - 1);
}

void CPolygon::Move(const CVec2<double>& offset) {
  for (auto& l : m_loops) l->Move(offset);
  Touch();
}

// The curves are turned directly, not through a method of the loop, so every loop is touched once
// all curves are in place.
void CPolygon::Rotate(const CVec2<double>& centre, double angle) {
  for (auto& l : m_loops)
    for (int i = 0; i < l->CoedgeCount(); ++i)
      if (CCurve2d* c = l->GetCurve(i)) c->Rotate(centre, angle);
  for (auto& l : m_loops) l->Touch();
}

bool CPolygon::Repair(double tol) {
  bool ok = true;
  // Repair stands before the && so that the remaining loops are still repaired after one has
  // failed.
  for (auto& l : m_loops) ok = l->Repair(tol) && ok;
  return ok;
}

// The areas are signed, so clockwise holes subtract: a 10 by 10 outer loop with a 2 by 2 hole
// gives 100 - 4 = 96.
double CPolygon::Area() const {
  double a = 0.0;
  for (const auto& l : m_loops) a += l->Area();
  return a;
}

bool CPolygon::IsEmpty() const { return CoedgeCount() == 0; }

CBox2<double> CPolygon::Box() const {
  // A box given to SetBox is returned as it stands, without being compared with the loops.
  if (m_boxState != kBoxNone) return m_box;
  CBox2<double> box;
  for (const auto& l : m_loops) box.Add(l->Box());
  m_box = box;
  m_boxState = kBoxComputed;
  return m_box;
}

void CPolygon::SetBox(const CBox2<double>& box) {
  m_box = box;
  m_boxState = kBoxStored;
}

double CPolygon::CalLoopDistEpsilon() {
  double tol = g_DistEpsilon;
  for (auto& l : m_loops) tol = std::max(tol, l->CalDistEpsilon());
  return tol;
}

double CPolygon::DistEpsilon() const {
  double tol = g_DistEpsilon;
  for (const auto& l : m_loops) tol = std::max(tol, l->DistEpsilon());
  return tol;
}

// A null curve makes the answer false, while a polygon without coedges gives true.
bool CPolygon::IsOnlyLines() const {
  for (const auto& l : m_loops)
    for (int i = 0; i < l->CoedgeCount(); ++i) {
      const CCurve2d* c = l->GetCurve(i);
      if (!c || c->Type() != kCurve2dLine) return false;
    }
  return true;
}

bool CPolygon::IsRectangle(double angleTol) const {
  return LoopCount() == 1 && m_loops[0]->IsRectangle(angleTol);
}

bool CPolygon::Degenerated(double sizeFactor, double areaTol) const {
  if (IsEmpty()) return true;
  double minSide = sizeFactor * g_DistEpsilon;
  for (const auto& l : m_loops) {
    if (l->CoedgeCount() == 0) continue;
    // Written as a negated comparison so that a NaN area also counts as degenerate.
    if (!(std::fabs(l->Area()) > areaTol)) return true;
    CBox2<double> b = l->Box();
    if (b.IsEmpty() || b.max.x - b.min.x < minSide || b.max.y - b.min.y < minSide) return true;
  }
  return false;
}

namespace {

// The orientation of a loop from its area alone (closed by the chord when open).
int LoopSign(const CLoop& loop) {
  double a = loop.Area();
  double d = loop.Box().Diagonal();
  // The limit grows with the loop's size: a 3 by 4 rectangle has diagonal 5, so areas up to 25e-12
  // count as undetermined. Callers must handle 0 as well as the two signs.
  if (!std::isfinite(a) || std::fabs(a) <= 1e-12 * d * d) return 0;
  return a > 0 ? 1 : -1;
}

}  // namespace

// Mask bit 0x0001 reports broken structure, 0x0002 gaps, 0x0008 orientation, 0x0010 crossings and
// stray holes. Structure is examined whatever the mask, because the later tests use the curves
// without checking for null.
bool CPolygon::CheckLoops(int mask, std::ostream* stream, bool strict, double tol) const {
  bool ok = true;
  auto fault = [&](int loop, const char* text) {
    ok = false;
    if (stream) *stream << "loop " << loop << ": " << text << '\n';
  };
  int n = LoopCount();
  bool structural = true;
  for (int i = 0; i < n; ++i) {
    const CLoop* l = m_loops[i].Get();
    bool bad = l->CoedgeCount() == 0;
    for (int k = 0; k < l->CoedgeCount() && !bad; ++k) {
      const CCoedge* c = l->GetCoedge(k);
      bad = !c->Curve() || c->List() != l || c->GetIndex() != k;
    }
    bad = bad || l->Polygon() != this || l->GetIndex() != i;
    if (bad) {
      structural = false;
      if (mask & 0x0001) fault(i, "empty, null curve or broken back link");
    }
  }
  // The geometric bits need curves everywhere.
  if (!structural) {
    // When a geometric test was asked for but cannot be run, the result is false even if no fault
    // was reported.
    if (!(mask & 0x001E)) return ok;
    if (stream) *stream << "polygon: geometry not checked\n";
    return false;
  }

  if (mask & 0x0002) {
    for (int i = 0; i < n; ++i) {
      const CLoop* l = m_loops[i].Get();
      double t = tol > 0 ? tol : l->DistEpsilon();
      int m = l->CoedgeCount();
      for (int k = 0; k < m; ++k) {
        // The modulo joins the last coedge to the first, so an open loop shows up as a gap; a
        // single coedge is compared with its own start.
        double d = (l->GetCoedge(k)->EndPoint() - l->GetCoedge((k + 1) % m)->StartPoint()).Length();
        if (!(d <= EffectiveTolerance(t, 1.0))) {
          fault(i, "gap between consecutive curves");
          break;
        }
      }
    }
  }
  if (!(mask & (0x0008 | 0x0010)) && !strict) return ok;

  std::vector<const CCoedgeList*> loops(n);
  std::vector<int> signs(n);
  for (int i = 0; i < n; ++i) {
    loops[i] = m_loops[i].Get();
    signs[i] = LoopSign(*m_loops[i]);
  }
  double eps = 1e-9 * planar::LoopsScale(loops);
  std::vector<std::unique_ptr<planar::LoopRegion>> regions;  // made when first asked
  // A region is built once per containing loop and reused, since the tests below may ask about the
  // same loop many times.
  auto inside = [&](int a, int b) {
    if (regions.empty()) regions.resize(n);
    if (!regions[b]) regions[b] = std::make_unique<planar::LoopRegion>(*loops[b]);
    return regions[b]->Contains(*loops[a], eps);
  };

  if (mask & 0x0008) {
    if (n > 0 && signs[0] != 1) fault(0, "outer loop not counter-clockwise");
    for (int i = 1; i < n; ++i) {
      if (signs[i] == 0) {
        fault(i, "orientation undetermined");
      } else if (signs[i] > 0) {
        // A counter-clockwise loop is an island if it lies at even depth. Inside a hole of the
        // outer loop it has depth 2 and passes; directly inside the outer loop it has depth 1 and
        // is reported.
        int depth = 0;
        for (int j = 0; j < n; ++j)
          if (j != i && inside(i, j)) ++depth;
        if (depth % 2 == 1) fault(i, "hole not clockwise");
      }
    }
  }
  if (mask & 0x0010) {
    // Index -1 is given because a crossing is not tied to one loop.
    if (planar::LoopsCross(loops, eps)) fault(-1, "loops cross");
    for (int i = 1; i < n; ++i) {
      if (signs[i] >= 0) continue;
      bool contained = false;
      // Loop 0 counts as an outer loop whatever its sign, so a wrongly turned outer loop does not
      // make its holes look stray.
      for (int j = 0; j < n && !contained; ++j)
        if (j != i && (signs[j] > 0 || j == 0) && inside(i, j)) contained = true;
      if (!contained) fault(i, "hole outside every outer loop");
    }
  }
  if (strict) {
    for (int i = 0; i < n; ++i)
      if (signs[i] == 0) fault(i, "zero area");
  }
  return ok;
}

bool CPolygon::IsValid(int mask, std::ostream* stream, void*) const {
  return CheckLoops(mask, stream, false, 0.0);
}

bool CPolygon::IsStrictlyValid(std::ostream* stream) const {
  return CheckLoops(0x101F, stream, true, 0.0);
}

// Judges by orientation alone: no loop after the first may be counter-clockwise. Whether the holes
// lie inside the first loop is not tested.
bool CPolygon::IsConnectedPolygon() const {
  if (LoopCount() == 0) return false;
  for (int i = 1; i < LoopCount(); ++i)
    if (LoopSign(*m_loops[i]) > 0) return false;
  return true;
}

namespace {

// A copy of loop of the same run-time class whose coedges share the curves of loop.
CLoop* SharedCopy(const CLoop& loop) {
  CLoop* copy = dynamic_cast<const CLoopEx*>(&loop) ? new CLoopEx() : new CLoop();
  copy->SetDistEpsilon(loop.DistEpsilon());
  for (int k = 0; k < loop.CoedgeCount(); ++k) {
    const CCoedge* c = loop.GetCoedge(k);
    // Edge index and direction are carried over where the coedge has them; a plain coedge becomes
    // a CCoedgeEx without them.
    auto ex = dynamic_cast<const CCoedgeEx*>(c);
    copy->AddCoedge(ex ? new CCoedgeEx(c->Curve(), ex->GetEdgeIndex(), ex->GetEdgeSameDir(), false)
                       : new CCoedgeEx(c->Curve(), false));
  }
  return copy;
}

}  // namespace

// Results are appended to both lists, which are not cleared first. Each piece is a new polygon
// handed to the caller, and its index list names the source loops in the piece's own order, outer
// loop first.
bool CPolygon::CreateConnectedPolygons(std::vector<CPolygon*>& pieces,
                                       std::vector<std::vector<int>>& loopIndices,
                                       bool copy) const {
  int n = LoopCount();
  if (n == 0) return false;
  auto makeLoop = [&](int i) { return copy ? m_loops[i]->Clone() : SharedCopy(*m_loops[i]); };
  std::vector<std::vector<int>> groups;
  if (IsConnectedPolygon()) {
    groups.emplace_back();
    for (int i = 0; i < n; ++i) groups.back().push_back(i);
  } else {
    std::vector<int> signs(n);
    std::vector<const CCoedgeList*> loops(n);
    for (int i = 0; i < n; ++i) {
      signs[i] = LoopSign(*m_loops[i]);
      loops[i] = m_loops[i].Get();
    }
    double eps = 1e-9 * planar::LoopsScale(loops);
    std::vector<int> owner(n, -1);  // group of each loop
    for (int i = 0; i < n; ++i) {
      // Loop 0 starts a group whatever its sign, which guarantees that group 0 exists for holes
      // without an owner. Loops of undetermined orientation become pieces of their own.
      if (i == 0 || signs[i] >= 0) {
        owner[i] = static_cast<int>(groups.size());
        groups.push_back({i});
      }
    }
    for (int i = 1; i < n; ++i) {
      if (owner[i] >= 0) continue;
      int best = -1;
      double bestArea = INFINITY;
      for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        int outer = groups[g][0];
        double a = std::fabs(m_loops[outer]->Area());
        // The smallest containing outer loop wins: a hole inside an island of area 16 within an
        // outer loop of area 100 goes to the island. Comparing areas first avoids preparing
        // regions that could not win.
        if (a < bestArea && planar::LoopRegion(*loops[outer]).Contains(*loops[i], eps)) {
          best = g;
          bestArea = a;
        }
      }
      // A hole inside no outer loop stays with the first piece.
      owner[i] = best >= 0 ? best : 0;
    }
    for (int i = 1; i < n; ++i)
      if (signs[i] < 0 && i != 0) groups[owner[i]].push_back(i);
    // The sort skips the first entry so that the outer loop stays loop 0 of its piece.
    for (auto& g : groups) std::sort(g.begin() + 1, g.end());
  }
  for (const auto& g : groups) {
    CPolygon* piece = new CPolygon();
    // makeLoop has already produced a fresh loop, so the piece takes it over instead of cloning it
    // again.
    for (int i : g) piece->AddLoop(makeLoop(i), true);
    pieces.push_back(piece);
    loopIndices.push_back(g);
  }
  return true;
}

bool CPolygon::CreateConnectedPolygons(std::vector<CPolygon*>& pieces, bool copy) const {
  std::vector<std::vector<int>> lists;
  return CreateConnectedPolygons(pieces, lists, copy);
}

}  // namespace ormo
