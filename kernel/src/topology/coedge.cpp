/*
 * Holds a coedge's 2D curve and its place in a list, and for the extended coedge ties it to an
 * edge by index and direction flag. Neighbours are found through the list, while the edge is
 * reached by climbing from loop to face to body and looking the index up there. A lookup gives
 * null where a link of that chain is absent, so edge queries need a coedge already placed in a
 * body.
 */
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

CCurve2d* TakeOrClone(CCurve2d* curve, bool copy) {
  if (!curve) return nullptr;
  return copy ? curve->Clone() : curve;
}

}  // namespace

CCoedge::CCoedge() = default;

CCoedge::CCoedge(CCurve2d* curve, bool copy) : m_curve(TakeOrClone(curve, copy)) {}

CCoedge::CCoedge(const CCoedge& other)
    : CTopology(other), m_curve(other.m_curve ? other.m_curve->Clone() : nullptr) {}

CCoedge::~CCoedge() = default;

CCoedge* CCoedge::Clone() const { return new CCoedge(*this); }

void CCoedge::SetCurve(CCurve2d* curve) {
  // Setting the curve already held must do nothing, or it would be retired while still in use.
  if (curve == m_curve.Get()) return;
  Retire(m_curve.Get());
  m_curve.Assign(curve);
  if (m_list) m_list->Touch();
}

CVec2<double> CCoedge::StartPoint() const {
  return m_curve ? m_curve->StartPoint() : CVec2<double>();
}

CVec2<double> CCoedge::EndPoint() const { return m_curve ? m_curve->EndPoint() : CVec2<double>(); }

CCoedge* CCoedge::GetNextCoedge() const {
  if (!m_list || m_index < 0) return nullptr;
  int n = m_list->CoedgeCount();
  return m_list->GetCoedge((m_index + 1) % n);
}

CCoedge* CCoedge::GetPrevCoedge() const {
  if (!m_list || m_index < 0) return nullptr;
  int n = m_list->CoedgeCount();
  // Adding n keeps the dividend from going negative: with n = 4, index 0 gives 3.
  return m_list->GetCoedge((m_index + n - 1) % n);
}

void CCoedge::Move(const CVec2<double>& v) {
  if (m_curve) m_curve->Move(v);
  if (m_list) m_list->Touch();
}

void CCoedge::Reverse() {
  if (m_curve) m_curve->Reverse();
}

CTopology* CCoedge::Owner() const { return m_list; }

// CCoedgeEx

CCoedgeEx::CCoedgeEx() = default;

CCoedgeEx::CCoedgeEx(CCurve2d* curve, bool copy) : CCoedge(curve, copy) {}

CCoedgeEx::CCoedgeEx(CCurve2d* curve, int edgeIndex, bool sameDir, bool copy)
    : CCoedge(curve, copy), m_edgeIndex(edgeIndex), m_sameDir(sameDir) {}

// A plain coedge leaves the edge index and flag at their defaults; an extended one passed by base
// reference keeps both.
CCoedgeEx::CCoedgeEx(const CCoedge& other) : CCoedge(other) {
  if (auto ex = dynamic_cast<const CCoedgeEx*>(&other)) {
    m_edgeIndex = ex->m_edgeIndex;
    m_sameDir = ex->m_sameDir;
  }
}

CCoedgeEx::CCoedgeEx(const CCoedgeEx& other)
    : CCoedge(other), m_edgeIndex(other.m_edgeIndex), m_sameDir(other.m_sameDir) {}

CCoedgeEx* CCoedgeEx::Clone() const { return new CCoedgeEx(*this); }

void CCoedgeEx::Reverse() {
  CCoedge::Reverse();
  // The edge's own curve is not turned, so the flag must flip with the pcurve.
  m_sameDir = !m_sameDir;
}

CLoopEx* CCoedgeEx::Loop() const { return dynamic_cast<CLoopEx*>(List()); }

CFace* CCoedgeEx::Face() const {
  CLoopEx* loop = Loop();
  return loop ? loop->Face() : nullptr;
}

CBrepBody* CCoedgeEx::Body() const {
  CFace* face = Face();
  return face ? face->Body() : nullptr;
}

CEdge* CCoedgeEx::Edge() const {
  CBrepBody* body = Body();
  return body ? body->GetEdge(m_edgeIndex) : nullptr;
}

CCoedgeEx* CCoedgeEx::GetTwinCoedge() const {
  CEdge* edge = Edge();
  if (!edge) return nullptr;
  for (int side = 0; side < 2; ++side) {
    // Matching the coedge itself, not its face, also separates the two uses of a seam within one
    // face.
    if (edge->GetCoedge(side) == this) return edge->GetCoedge(1 - side);
  }
  return nullptr;
}

void CCoedgeEx::GetIndexOfEdgeLoopFace(int& face, int& loop, int& coedge) const {
  face = -1;
  loop = -1;
  coedge = GetIndex();
  CLoopEx* l = Loop();
  if (!l) {
    // Outside a loop all three outputs are -1, even if the coedge has an index in a plain list.
    coedge = -1;
    return;
  }
  loop = l->GetIndex();
  CFace* f = l->Face();
  if (f) face = f->GetIndex();
}

}  // namespace ormo
