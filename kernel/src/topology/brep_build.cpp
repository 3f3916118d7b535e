/*
 * Implements the generic body operations by converting to a temporary B-rep, asking it and freeing
 * it, and then the B-rep body itself: copying, adding faces and edges, lookup and closedness.
 * Faces and edges refer to one another by index, and each holds a back pointer to its body and its
 * own index, which adding, copying and destruction keep in step with the two arrays. An edge side
 * stores face, loop and coedge numbers only as hints, which ResolveSide checks and repairs on
 * demand.
 */
#include <algorithm>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "topology/brep_internal.h"

namespace ormo {

// CBody

CBody::CBody(const CBody& other)
    : CTopology(other), m_isShell(other.m_isShell), m_distEps(other.m_distEps) {}

CBody::~CBody() = default;

bool CBody::IsValid(int mask, std::ostream* stream, void*) const {
  CBrepBody* brep = CreateBrepBody(false);
  if (!brep) return false;
  bool ok = brep->IsValid(mask, stream);
  brep->Free();
  return ok;
}

bool CBody::IsStrictlyValid(std::ostream* stream) const {
  CBrepBody* brep = CreateBrepBody(false);
  if (!brep) return false;
  bool ok = brep->IsStrictlyValid(stream);
  brep->Free();
  return ok;
}

bool CBody::Translate(const CVec3<double>& v) {
  return Transform(CMatrix4<double>::Translation(v));
}

bool CBody::MergeFaces(double, double, CTopolTrack*) { return false; }

bool CBody::MergeEdges(double, double, CTopolTrack*) { return false; }

// The flag is ignored; the typed null selects the track overload, so no conversion record is made.
CBrepBody* CBody::CreateBrepBody(bool) const {
  return CreateBrepBody(static_cast<CTopolTrack*>(nullptr));
}

CBrepBody* CBody::CreateBrepBody(int) const {
  return CreateBrepBody(static_cast<CTopolTrack*>(nullptr));
}

// Entry i of faceSources is the source face of result face i. A null track makes this a no-op.
void CBody::RecordConversion(CTopolTrack* track, const std::vector<int>& faceSources) {
  if (!track) return;
  auto record = new CTopolTrackConversion();
  record->Resize(static_cast<int>(faceSources.size()));
  for (size_t i = 0; i < faceSources.size(); ++i)
    record->RecordFace(static_cast<int>(i), faceSources[i]);
  track->AddTrackStru(record);
}

// A negative m_distEps means unset and falls back to the global tolerance; zero counts as set.
double CBody::DistEpsilon() const { return m_distEps >= 0 ? m_distEps : g_DistEpsilon; }

// The computed value is stored, so later DistEpsilon calls return it; if the conversion fails, the
// stored value stays as it was.
double CBody::CalDisEpsilon() {
  CBrepBody* brep = CreateBrepBody(false);
  if (!brep) return DistEpsilon();
  m_distEps = brep->CalDisEpsilon();
  brep->Free();
  return m_distEps;
}

// CBrepBody: life cycle

CBrepBody::CBrepBody() = default;

// Cloning in array order gives each copy the index of its original, so index references between
// faces and edges hold in the new body too.
CBrepBody::CBrepBody(const CBrepBody& other) : CBody(other) {
  m_faces.reserve(other.m_faces.size());
  for (const auto& f : other.m_faces) {
    CFace* copy = f->Clone();
    copy->m_body = this;
    copy->m_index = static_cast<int>(m_faces.size());
    m_faces.emplace_back(copy);
  }
  m_edges.reserve(other.m_edges.size());
  for (const auto& e : other.m_edges) {
    CEdge* copy = e->Clone();
    copy->m_body = this;
    copy->m_index = static_cast<int>(m_edges.size());
    m_edges.emplace_back(copy);
  }
}

// Faces and edges are reference counted and may outlive the body, so their back pointers are
// cleared here to keep them from dangling.
CBrepBody::~CBrepBody() {
  for (auto& f : m_faces) {
    f->m_body = nullptr;
    f->m_index = -1;
  }
  for (auto& e : m_edges) {
    e->m_body = nullptr;
    e->m_index = -1;
  }
}

CBrepBody* CBrepBody::Clone() const { return new CBrepBody(*this); }

CBrepBody* CBrepBody::CreateBrepBody(CTopolTrack* track) const {
  std::vector<int> identity(FaceCount());
  for (int i = 0; i < FaceCount(); ++i) identity[i] = i;
  RecordConversion(track, identity);
  return Clone();
}

// Construction

int CBrepBody::AddFace(CSurface* surface, bool sense, bool copy) {
  if (!surface) return -1;
  CFace* face = new CFace(surface, copy);
  face->SetSameDir(sense);
  return AddFace(face);
}

int CBrepBody::AddFace(CFace* face) {
  if (!face) return -1;
  // Adding a face twice returns its existing index. The slot itself is compared as well, since a
  // matching body and index alone do not prove that the array still holds this face.
  if (face->m_body == this && face->m_index >= 0 && face->m_index < FaceCount() &&
      m_faces[face->m_index].Get() == face)
    return face->m_index;
  face->m_body = this;
  face->m_index = FaceCount();
  m_faces.emplace_back(face);
  Touch();
  return face->m_index;
}

int CBrepBody::AddEdge(CEdge* edge) {
  if (!edge) return -1;
  if (edge->m_body == this && edge->m_index >= 0 && edge->m_index < EdgeCount() &&
      m_edges[edge->m_index].Get() == edge)
    return edge->m_index;
  edge->m_body = this;
  edge->m_index = EdgeCount();
  m_edges.emplace_back(edge);
  Touch();
  return edge->m_index;
}

int CBrepBody::AddEdge(CCurve3d* curve, int f0, int l0, int c0, int f1, int l1, int c1, bool copy) {
  if (!curve) return -1;
  CEdge* edge = new CEdge(curve, copy);
  edge->SetSide(0, f0, l0, c0);
  edge->SetSide(1, f1, l1, c1);
  return AddEdge(edge);
}

int CBrepBody::AddEdge(CCurve3d* curve, bool copy) {
  if (!curve) return -1;
  return AddEdge(new CEdge(curve, copy));
}

int CBrepBody::AddEdge(CCurve3d* curve, const int faces[2], const int loops[2],
                       const int positions[2], bool copy) {
  if (!curve || !faces || !loops || !positions) return -1;
  return AddEdge(curve, faces[0], loops[0], positions[0], faces[1], loops[1], positions[1], copy);
}

CFace* CBrepBody::GetFace(int index) const {
  if (index < 0 || index >= FaceCount()) return nullptr;
  return m_faces[index].Get();
}

CEdge* CBrepBody::GetEdge(int index) const {
  if (index < 0 || index >= EdgeCount()) return nullptr;
  return m_edges[index].Get();
}

// True means only that the edge exists; either side may remain unresolved. Side 0 goes first, so
// that side 1 sees its repaired hint when both lie on one face.
bool CBrepBody::ResolveEdge(int index) const {
  CEdge* edge = GetEdge(index);
  if (!edge) return false;
  brep::ResolveSide(*this, *edge, 0);
  brep::ResolveSide(*this, *edge, 1);
  return true;
}

// Counts coedges per edge, which must be two. A box has 12 edges used twice each; without one
// face, four of them count 1 and the result is false. A seam used twice by one face passes.
bool CBrepBody::IsClosed() const {
  if (m_faces.empty()) return false;
  std::vector<int> users(m_edges.size(), 0);
  for (const auto& f : m_faces)
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CLoopEx* loop = f->GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        int e = loop->GetCoedgeEx(k)->GetEdgeIndex();
        if (e >= 0 && e < EdgeCount()) ++users[e];
      }
    }
  for (int e = 0; e < EdgeCount(); ++e) {
    const CEdge* edge = m_edges[e].Get();
    // An edge without coedges is ignored only if both sides are empty; one whose side still names
    // a face makes the body open.
    bool orphan = users[e] == 0 && edge->IsSideEmpty(0) && edge->IsSideEmpty(1);
    if (!orphan && users[e] != 2) return false;
  }
  return true;
}

bool CBrepBody::AllPlanes() const {
  for (const auto& f : m_faces)
    if (!f->Surface() || f->Surface()->Type() != kSurfacePlane) return false;
  return !m_faces.empty();
}

namespace brep {

CCoedgeEx* ResolveSide(const CBrepBody& body, CEdge& edge, int side) {
  int f = edge.GetFaceIndex(side);
  CFace* face = body.GetFace(f);
  if (!face) return nullptr;
  int e = edge.GetIndex();
  auto carries = [e](const CCoedgeEx* c) { return c && c->GetEdgeIndex() == e; };
  CCoedgeEx* hint = face->GetCoedgeEx(edge.GetLoopIndex(side), edge.GetCoedgeIndex(side));
  // The other side's coedge when it is on the same face and its hint holds.
  int other = 1 - side;
  // Keeps the two sides of a seam edge from resolving to the same coedge.
  CCoedgeEx* taken = nullptr;
  if (edge.GetFaceIndex(other) == f) {
    CCoedgeEx* h = face->GetCoedgeEx(edge.GetLoopIndex(other), edge.GetCoedgeIndex(other));
    if (carries(h)) taken = h;
  }
  // If both hints name one coedge, side 0 keeps it and side 1 searches on. With coedges at
  // positions 2 and 5 of loop 0 and both hints at 2, side 0 returns 2 and side 1 is rewritten to
  // 5.
  if (carries(hint) && !(hint == taken && side == 1)) return hint;
  for (int l = 0; l < face->LoopCount(); ++l) {
    CLoopEx* loop = face->GetLoopEx(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      CCoedgeEx* c = loop->GetCoedgeEx(k);
      // If the other side's coedge is the only one carrying this edge, the search ends in null and
      // the hint stays unchanged.
      if (!carries(c) || c == taken) continue;
      edge.SetLoopIndex(side, l);
      edge.SetCoedgeIndex(side, k);
      return c;
    }
  }
  return nullptr;
}

}  // namespace brep
}  // namespace ormo
