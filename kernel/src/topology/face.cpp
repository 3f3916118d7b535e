/*
 * Implements the face, a polygon of loops in the parameter plane of a surface, and the edge, a 3D
 * curve that records by index which coedge lies on each of its two sides. A face turns every loop
 * it adopts into a CLoopEx, so its coedges can carry edge numbers. Edge sides are plain indices
 * that gain meaning through the owning body, so lookups from an edge to its face or coedge give
 * null without one.
 */
#include <algorithm>
#include <cmath>

#include "ormo/kernel/brep.h"
#include "topology/brep_internal.h"

namespace ormo {

CFace::CFace() = default;

CFace::CFace(CSurface* surface, bool copy)
    : m_surface(surface ? (copy ? surface->Clone() : surface) : nullptr) {}

// The surface is cloned, so the copies share no geometry. As with the 2D box, only a 3D box that
// was set explicitly is carried over.
CFace::CFace(const CFace& other)
    : CPolygon(other),
      m_surface(other.m_surface ? other.m_surface->Clone() : nullptr),
      m_sameDir(other.m_sameDir) {
  if (other.m_box3dState == kBoxStored) {
    m_box3d = other.m_box3d;
    m_box3dState = kBoxStored;
  }
}

CFace::~CFace() = default;

CFace* CFace::Clone() const { return new CFace(*this); }

CTopology* CFace::Owner() const { return m_body; }

void CFace::SetSurface(CSurface* surface) {
  // Setting the same surface again must stop here, or the surface being kept would be retired.
  if (surface == m_surface.Get()) return;
  Retire(m_surface.Get());
  m_surface.Assign(surface);
  Touch();
}

void CFace::Reverse() { m_sameDir = !m_sameDir; }

CLoop* CFace::NewLoop() const { return new CLoopEx(); }

CLoop* CFace::AdoptLoop(CLoop* loop) {
  if (dynamic_cast<CLoopEx*>(loop)) return loop;
  // A plain loop's coedges move into a new CLoopEx; the emptied loop stays with the keeper.
  CLoopEx* ex = new CLoopEx();
  ex->SetDistEpsilon(loop->DistEpsilon());
  // Adding a coedge to the new loop takes it out of the old one, so index 0 is the next coedge
  // each time and the loop ends.
  while (loop->CoedgeCount() > 0) {
    CCoedge* c = loop->GetCoedge(0);
    ex->AddCoedge(c);
  }
  return ex;
}

CCoedgeEx* CFace::GetCoedgeEx(int loop, int position) const {
  CLoopEx* l = GetLoopEx(loop);
  return l ? l->GetCoedgeEx(position) : nullptr;
}

// Builds a plain polygon from clones of the loops, so changes to the result do not reach the face.
CPolygon* CFace::CreateFacePolygon() const {
  CPolygon* polygon = new CPolygon();
  for (int i = 0; i < LoopCount(); ++i) polygon->AddLoop(GetLoop(i)->Clone(), true);
  return polygon;
}

// With recompute, even a box set by SetBox3d is replaced by the computed one.
CBox3<double> CFace::Box3d(bool recompute) const {
  if (!recompute && m_box3dState != kBoxNone) return m_box3d;
  m_box3d = brep::FaceBox(*this);
  m_box3dState = kBoxComputed;
  return m_box3d;
}

void CFace::SetBox3d(const CBox3<double>& box) {
  m_box3d = box;
  m_box3dState = kBoxStored;
}

// A face in a body is checked by that body; a loose one is checked on its own.
bool CFace::IsValid(int mask, std::ostream* stream, void*) const {
  if (m_body) return m_body->CheckFace(*this, mask, stream);
  return brep::CheckLooseFace(*this, mask, stream, false);
}

bool CFace::IsStrictlyValid(std::ostream* stream) const {
  if (m_body) return m_body->CheckFace(*this, 0x001F, stream) && CheckLoops(0, stream, true, 0.0);
  return brep::CheckLooseFace(*this, 0x001F, stream, true);
}

// CEdge

CEdge::CEdge() = default;

CEdge::CEdge(CCurve3d* curve, bool copy)
    : m_curve(curve ? (copy ? curve->Clone() : curve) : nullptr) {}

CEdge::CEdge(CCurve3d* curve, const EdgeStru& sides, bool copy) : CEdge(curve, copy) {
  m_sides = sides;
}

CEdge::CEdge(const CEdge& other)
    : CTopology(other),
      m_curve(other.m_curve ? other.m_curve->Clone() : nullptr),
      m_sides(other.m_sides) {}

CEdge::~CEdge() = default;

CEdge* CEdge::Clone() const { return new CEdge(*this); }

CTopology* CEdge::Owner() const { return m_body; }

void CEdge::SetCurve(CCurve3d* curve) {
  if (curve == m_curve.Get()) return;
  Retire(m_curve.Get());
  m_curve.Assign(curve);
  Touch();
}

// A side other than 0 or 1 gives -1, and the setters below ignore it.
int CEdge::GetFaceIndex(int side) const {
  return side == 0 || side == 1 ? m_sides.faceIndex[side] : -1;
}
int CEdge::GetLoopIndex(int side) const {
  return side == 0 || side == 1 ? m_sides.loopIndex[side] : -1;
}
int CEdge::GetCoedgeIndex(int side) const {
  return side == 0 || side == 1 ? m_sides.coedgeIndex[side] : -1;
}

void CEdge::SetFaceIndex(int side, int face) {
  if (side == 0 || side == 1) m_sides.faceIndex[side] = face;
}
void CEdge::SetLoopIndex(int side, int loop) {
  if (side == 0 || side == 1) m_sides.loopIndex[side] = loop;
}
void CEdge::SetCoedgeIndex(int side, int coedge) {
  if (side == 0 || side == 1) m_sides.coedgeIndex[side] = coedge;
}

// Writes the edge's own record only; the coedge's edge number is not touched.
void CEdge::SetSide(int side, int face, int loop, int coedge) {
  SetFaceIndex(side, face);
  SetLoopIndex(side, loop);
  SetCoedgeIndex(side, coedge);
}

CEdge::EdgeStru CEdge::GetEdgeStru() const { return m_sides; }

void CEdge::SetEdgeStru(const EdgeStru& sides) { m_sides = sides; }

CFace* CEdge::GetFace(int side) const {
  if (!m_body) return nullptr;
  return m_body->GetFace(GetFaceIndex(side));
}

CCoedgeEx* CEdge::GetCoedge(int side) const {
  if (!m_body || m_index < 0 || (side != 0 && side != 1)) return nullptr;
  return brep::ResolveSide(*m_body, const_cast<CEdge&>(*this), side);
}

// Empty sides alone are not enough: a coedge may still name this edge, so every coedge of the body
// is searched. Without a body, empty sides decide.
bool CEdge::IsOrphan() const {
  if (!IsSideEmpty(0) || !IsSideEmpty(1)) return false;
  if (!m_body || m_index < 0) return true;
  for (int f = 0; f < m_body->FaceCount(); ++f) {
    const CFace* face = m_body->GetFace(f);
    for (int l = 0; l < face->LoopCount(); ++l) {
      const CLoopEx* loop = face->GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k)
        if (loop->GetCoedgeEx(k)->GetEdgeIndex() == m_index) return false;
    }
  }
  return true;
}

}  // namespace ormo
