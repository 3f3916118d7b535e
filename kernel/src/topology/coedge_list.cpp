/*
 * Keeps an ordered chain of coedges and answers geometric questions about it: box, signed area,
 * length, connectedness. Adding goes through InsertAt and taking out through RemoveAt, which
 * together keep each coedge's m_list and m_index equal to its real place. Both call hooks that do
 * their work in a loop: CLoop passes them to its polygon under the loop's own index, so that edge
 * sides can follow the coedges. CLoopEx also swaps plain coedges for CCoedgeEx on the way in. The
 * queries read the coedges' 2D curves, and two ends count as joined when their distance is within
 * the list's tolerance.
 */
#include <algorithm>
#include <cmath>
#include <ostream>
#include <typeinfo>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "topology/planar.h"

namespace ormo {

// CCoedgeList

CCoedgeList::CCoedgeList() = default;

// Clones each coedge and fills the vector directly, so no insertion hook runs for the copy. A box
// set by SetBox is carried over; one that was merely computed is left to be worked out again.
CCoedgeList::CCoedgeList(const CCoedgeList& other) : CTopology(other), m_distEps(other.m_distEps) {
  m_coedges.reserve(other.m_coedges.size());
  for (const auto& c : other.m_coedges) {
    CCoedge* copy = c->Clone();
    copy->m_list = this;
    copy->m_index = static_cast<int>(m_coedges.size());
    m_coedges.emplace_back(copy);
  }
  if (other.m_boxState == kBoxStored) {
    m_box = other.m_box;
    m_boxState = kBoxStored;
  }
}

// A coedge may outlive the list through another reference, so its back pointer is cleared here and
// cannot point at a destroyed list.
CCoedgeList::~CCoedgeList() {
  for (auto& c : m_coedges) {
    c->m_list = nullptr;
    c->m_index = -1;
  }
}

CCoedgeList* CCoedgeList::Clone() const { return new CCoedgeList(*this); }

void CCoedgeList::Renumber(int from) {
  for (int i = std::max(from, 0); i < CoedgeCount(); ++i) m_coedges[i]->m_index = i;
}

// Puts the coedge at index, taking it out of its former list first, and returns the place where it
// ended up, or -1 for a null coedge or an index outside 0 to CoedgeCount().
int CCoedgeList::InsertAt(int index, CCoedge* coedge) {
  if (!coedge || index < 0 || index > CoedgeCount()) return -1;
  if (coedge->m_list == this && coedge->m_index == index) return index;
  // Removal below drops the old list's reference, and this one keeps the coedge alive until the
  // new list holds it.
  CRefPtr<CCoedge> hold(coedge);
  SideBinding binding;
  if (CCoedgeList* old = coedge->m_list) {
    int at = coedge->m_index;
    // Removing an earlier entry shifts the target down by one: moving coedge 1 to index 3 in a
    // list of four inserts at 2 and returns 2.
    if (old == this && at < index) --index;
    // The edge side is looked up before the removal, while the old position still names this
    // coedge.
    binding = old->BindingOf(at);
    old->RemoveAt(at);
  }
  CCoedge* stored = Adopt(coedge);
  if (stored != coedge) Retire(coedge);
  m_coedges.insert(m_coedges.begin() + index, CRefPtr<CCoedge>(stored));
  stored->m_list = this;
  Renumber(index);
  // The hook runs after Renumber, so the owner meets the final numbering; the saved side is bound
  // again only after that.
  OnCoedgeInserted(index);
  if (binding.body) Rebind(index, binding);
  Touch();
  return index;
}

// Hands the list's reference to the caller, or an empty pointer for a bad index. The hook comes
// first because it needs the coedge still at its old position.
CRefPtr<CCoedge> CCoedgeList::RemoveAt(int index) {
  CRefPtr<CCoedge> coedge;
  if (index < 0 || index >= CoedgeCount()) return coedge;
  OnCoedgeRemoving(index);
  coedge = m_coedges[index];
  m_coedges.erase(m_coedges.begin() + index);
  coedge->m_list = nullptr;
  coedge->m_index = -1;
  Renumber(index);
  Touch();
  return coedge;
}

int CCoedgeList::AddCurve(CCurve2d* curve, bool copy) {
  if (!curve) return -1;
  return InsertAt(CoedgeCount(), new CCoedgeEx(curve, copy));
}

int CCoedgeList::AddCoedge(CCoedge* coedge) { return InsertAt(CoedgeCount(), coedge); }

int CCoedgeList::AddCoedgeList(CCoedgeList* list) {
  // Adding a list to itself is refused: the loop below would move coedges within the same list and
  // never empty it.
  if (!list || list == this) return -1;
  int first = CoedgeCount();
  // Each coedge moves as by AddCoedge (keeping its edge side within one body).
  while (list->CoedgeCount() > 0)
    if (InsertAt(CoedgeCount(), list->GetCoedge(0)) < 0) break;
  Retire(list);
  return first;
}

int CCoedgeList::InsertCurve(int index, CCurve2d* curve, bool copy) {
  // The index is checked before the new coedge is allocated, so a bad index creates nothing.
  if (!curve || index < 0 || index > CoedgeCount()) return -1;
  return InsertAt(index, new CCoedgeEx(curve, copy));
}

int CCoedgeList::InsertCoedge(int index, CCoedge* coedge) { return InsertAt(index, coedge); }

bool CCoedgeList::DeleteCoedge(int index) {
  CRefPtr<CCoedge> c = RemoveAt(index);
  if (!c) return false;
  Retire(c.Get());
  return true;
}

void CCoedgeList::Clear(bool, bool) {
  while (CoedgeCount() > 0) DeleteCoedge(CoedgeCount() - 1);
}

CCoedge* CCoedgeList::GetCoedge(int index) const {
  if (index < 0 || index >= CoedgeCount()) return nullptr;
  return m_coedges[index].Get();
}

CCurve2d* CCoedgeList::GetCurve(int index) const {
  CCoedge* c = GetCoedge(index);
  return c ? c->Curve() : nullptr;
}

CVec2<double> CCoedgeList::StartPoint() const {
  return m_coedges.empty() ? CVec2<double>() : m_coedges.front()->StartPoint();
}

CVec2<double> CCoedgeList::EndPoint() const {
  return m_coedges.empty() ? CVec2<double>() : m_coedges.back()->EndPoint();
}

int CCoedgeList::IndexOf(const CCoedge* coedge) const {
  if (coedge && coedge->m_list == this) return coedge->m_index;
  return -1;
}

// Both the order and each coedge are turned, so ends still meet starts: A to B, B to C becomes C
// to B, B to A.
void CCoedgeList::Reverse() {
  std::reverse(m_coedges.begin(), m_coedges.end());
  for (auto& c : m_coedges) c->Reverse();
  Renumber(0);
  OnReversed();
  Touch();
}

void CCoedgeList::Move(const CVec2<double>& v) {
  for (auto& c : m_coedges) c->Move(v);
  Touch();
}

// Returns the kept box, whether set or computed, and otherwise joins the curve boxes, passing over
// coedges without a curve.
CBox2<double> CCoedgeList::Box() const {
  if (m_boxState != kBoxNone) return m_box;
  CBox2<double> box;
  for (const auto& c : m_coedges)
    if (c->Curve()) box.Add(planar::CurveBox(*c->Curve()));
  m_box = box;
  m_boxState = kBoxComputed;
  return m_box;
}

void CCoedgeList::SetBox(const CBox2<double>& box) {
  m_box = box;
  m_boxState = kBoxStored;
}

double CCoedgeList::Area() const {
  double area = 0.0;
  bool any = false;
  for (const auto& c : m_coedges) {
    if (!c->Curve()) continue;
    area += planar::CurveAreaTerm(*c->Curve());
    any = true;
  }
  if (!any) return 0.0;
  // An open chain is closed by its chord.
  CVec2<double> s = StartPoint();
  CVec2<double> e = EndPoint();
  // This is the area term of the straight segment from end to start; it is zero when the two
  // coincide.
  area += 0.5 * e.Cross(s);
  return area;
}

int CCoedgeList::ClockSign() const {
  if (m_coedges.empty() || !IsClosed()) return 0;
  double a = Area();
  CBox2<double> box = Box();
  double d = box.Diagonal();
  // The limit grows with the square of the box diagonal, so the test does not depend on scale: a
  // diagonal of 10 gives 1e-10.
  if (!std::isfinite(a) || std::fabs(a) <= 1e-12 * d * d) return 0;
  return a > 0 ? 1 : -1;
}

double CCoedgeList::Length() const {
  double l = 0.0;
  for (const auto& c : m_coedges)
    if (c->Curve()) l += c->Curve()->Length();
  return l;
}

// Sets the tolerance to the widest finite gap between neighbours, but not below g_DistEpsilon.
double CCoedgeList::CalDistEpsilon() {
  double gap = 0.0;
  int n = CoedgeCount();
  // Only a loop also measures the gap from its last coedge back to its first; an open chain has no
  // such joint.
  bool wrap = dynamic_cast<CLoop*>(this) != nullptr;
  for (int i = 0; i < n; ++i) {
    if (i + 1 == n && !wrap) break;
    CCoedge* a = m_coedges[i].Get();
    CCoedge* b = m_coedges[(i + 1) % n].Get();
    if (!a->Curve() || !b->Curve()) continue;
    double d = (a->EndPoint() - b->StartPoint()).Length();
    if (std::isfinite(d)) gap = std::max(gap, d);
  }
  m_distEps = std::max(gap, g_DistEpsilon);
  return m_distEps;
}

// A negative m_distEps means that no tolerance has been set, and the global one applies.
double CCoedgeList::DistEpsilon() const { return m_distEps >= 0 ? m_distEps : g_DistEpsilon; }

bool CCoedgeList::IsConnected() const {
  double tol = DistEpsilon();
  for (int i = 0; i + 1 < CoedgeCount(); ++i) {
    CCoedge* a = m_coedges[i].Get();
    CCoedge* b = m_coedges[i + 1].Get();
    if (!a->Curve() || !b->Curve()) return false;
    double d = (a->EndPoint() - b->StartPoint()).Length();
    // Written as a negated comparison so that a NaN distance counts as a gap.
    if (!(d <= EffectiveTolerance(tol, 1.0))) return false;
  }
  return true;
}

bool CCoedgeList::IsClosed() const {
  if (m_coedges.empty() || !IsConnected()) return false;
  // IsConnected compares pairs only, so a list with a single coedge gets its curve checked here.
  if (!m_coedges.back()->Curve() || !m_coedges.front()->Curve()) return false;
  double d = (EndPoint() - StartPoint()).Length();
  return d <= EffectiveTolerance(DistEpsilon(), 1.0);
}

bool CCoedgeList::IsStrictlyValid(std::ostream* stream) const {
  bool ok = true;
  auto fault = [&](const char* text) {
    ok = false;
    if (stream) *stream << text << '\n';
  };
  if (m_coedges.empty()) {
    fault("loop: empty");
    return false;
  }
  for (const auto& c : m_coedges)
    if (!c->Curve()) {
      fault("loop: coedge without curve");
      return false;
    }
  if (!IsClosed()) fault("loop: not closed");
  std::vector<const CCoedgeList*> loops{this};
  if (planar::LoopsCross(loops, 1e-9 * planar::LoopsScale(loops))) fault("loop: crosses itself");
  if (ClockSign() == 0) fault("loop: zero area");
  return ok;
}

// CLoop

CLoop::CLoop() = default;

CLoop::CLoop(const CLoop& other) : CCoedgeList(other) {}

CLoop* CLoop::Clone() const { return new CLoop(*this); }

CTopology* CLoop::Owner() const { return m_polygon; }

void CLoop::OnCoedgeInserted(int index) {
  if (m_polygon && m_index >= 0) m_polygon->OnCoedgeInserted(m_index, index);
}

void CLoop::OnReversed() {
  if (m_polygon && m_index >= 0) m_polygon->OnLoopReversed(m_index);
}

void CLoop::OnCoedgeRemoving(int index) {
  if (m_polygon && m_index >= 0) m_polygon->OnCoedgeRemoving(m_index, index);
}

CCoedgeList::SideBinding CLoop::BindingOf(int index) const {
  return m_polygon && m_index >= 0 ? m_polygon->BindingOf(m_index, index) : SideBinding();
}

void CLoop::Rebind(int index, const SideBinding& binding) {
  if (m_polygon && m_index >= 0) m_polygon->Rebind(m_index, index, binding);
}

// CLoopEx

CLoopEx::CLoopEx() = default;

CLoopEx::CLoopEx(const CLoop& other) : CLoop() {
  m_distEps = other.DistEpsilon();
  for (int i = 0; i < other.CoedgeCount(); ++i) {
    CCoedge* c = other.GetCoedge(i);
    CCoedgeEx* copy = new CCoedgeEx(*c);
    InsertAt(CoedgeCount(), copy);
  }
}

CLoopEx::CLoopEx(const CLoopEx& other) : CLoop(other) {}

CLoopEx* CLoopEx::Clone() const { return new CLoopEx(*this); }

int CLoopEx::AddCurve(CCurve2d* curve, int edgeIndex, bool sameDir, bool copy) {
  if (!curve) return -1;
  return InsertAt(CoedgeCount(), new CCoedgeEx(curve, edgeIndex, sameDir, copy));
}

// The static cast relies on Adopt, which lets nothing but CCoedgeEx into this kind of loop.
CCoedgeEx* CLoopEx::GetCoedgeEx(int index) const {
  return static_cast<CCoedgeEx*>(GetCoedge(index));
}

CFace* CLoopEx::Face() const { return dynamic_cast<CFace*>(Polygon()); }

CCoedge* CLoopEx::Adopt(CCoedge* coedge) {
  // The kernel's own coedges are CCoedgeEx exactly: told by their type before any cast.
  if (typeid(*coedge) == typeid(CCoedgeEx) || dynamic_cast<CCoedgeEx*>(coedge)) return coedge;
  // A plain coedge becomes a CCoedgeEx sharing its curve (edge -1, same direction true).
  return new CCoedgeEx(coedge->Curve(), false);
}

}  // namespace ormo
