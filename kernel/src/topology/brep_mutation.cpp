/*
 * Edges record, for two sides, the face, loop and position of the coedge lying there, and this
 * code keeps those records true while the topology changes. The face hooks describe a change as a
 * batch of old and new slots, which RemapSlots applies to the edges. Insert and reverse hooks
 * expect the loop already changed, while the removing and replacing hooks need the old contents
 * still in place. Erasing a face or edge also shifts the stored indices above it, so that index
 * and list position stay equal.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "ormo/kernel/brep.h"
#include "topology/brep_internal.h"

namespace ormo {

namespace brep {

// Works in two passes: sides are matched against their old slots first and written afterwards, so
// a slot just written can't be mistaken for the old slot of a later move. The edge is found
// through the coedge, which must therefore still hold its edge index. A coedge without an edge, or
// one that no side names, is skipped.
void RemapSlots(CBrepBody& body, const CFace& face, const std::vector<SlotMove>& moves) {
  struct Change {
    CEdge* edge;
    int side;
    int loop;
    int position;
  };
  std::vector<Change> changes;
  // Each edge side moves once: the sides already moved, for a lookup in log time.
  std::set<std::pair<const CEdge*, int>> moved;
  int f = face.GetIndex();
  for (const SlotMove& m : moves) {
    CEdge* edge = body.GetEdge(m.coedge->GetEdgeIndex());
    if (!edge) continue;
    for (int s = 0; s < 2; ++s) {
      if (edge->GetFaceIndex(s) != f || edge->GetLoopIndex(s) != m.loop ||
          edge->GetCoedgeIndex(s) != m.position)
        continue;
      if (!moved.insert({edge, s}).second) continue;
      changes.push_back({edge, s, m.newLoop, m.newPosition});
      break;
    }
  }
  for (const Change& c : changes) {
    // A negative new loop means the coedge is leaving, so its side is emptied.
    if (c.loop < 0)
      c.edge->ClearSide(c.side);
    else {
      c.edge->SetLoopIndex(c.side, c.loop);
      c.edge->SetCoedgeIndex(c.side, c.position);
    }
  }
}

void MapCoedgeEdges(CBrepBody& body, const std::function<int(int)>& map) {
  for (int f = 0; f < body.FaceCount(); ++f) {
    CFace* face = body.GetFace(f);
    for (int l = 0; l < face->LoopCount(); ++l) {
      CLoopEx* loop = face->GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        CCoedgeEx* c = loop->GetCoedgeEx(k);
        c->SetEdgeIndex(map(c->GetEdgeIndex()));
      }
    }
  }
}

// The moves that empty the sides of the coedges of loop index of face (resolved first).
void LeaveLoop(CBrepBody& body, const CFace& face, int index, std::vector<SlotMove>& moves) {
  const CLoopEx* gone = face.GetLoopEx(index);
  for (int p = 0; p < gone->CoedgeCount(); ++p) {
    body.ResolveEdge(gone->GetCoedgeEx(p)->GetEdgeIndex());
    moves.push_back({gone->GetCoedgeEx(p), index, p, -1, -1});
  }
}

}  // namespace brep

// Face hooks: keep the edge slots of the body right while loops and coedges change.

void CFace::OnCoedgeInserted(int loop, int position) {
  // A face outside a body has no edge slots to maintain.
  if (!m_body || m_index < 0) return;
  CLoopEx* l = GetLoopEx(loop);
  std::vector<brep::SlotMove> moves;
  // The list already holds the new coedge, so the one now at p was at p - 1. The new coedge itself
  // gets no side here.
  for (int p = position + 1; p < l->CoedgeCount(); ++p)
    moves.push_back({l->GetCoedgeEx(p), loop, p - 1, loop, p});
  brep::RemapSlots(*m_body, *this, moves);
}

void CFace::OnCoedgeRemoving(int loop, int position) {
  if (!m_body || m_index < 0) return;
  CLoopEx* l = GetLoopEx(loop);
  CCoedgeEx* gone = l->GetCoedgeEx(position);
  m_body->ResolveEdge(gone->GetEdgeIndex());
  std::vector<brep::SlotMove> moves{{gone, loop, position, -1, -1}};
  // Removing position 1 of 4 empties its side and moves 2 to 1 and 3 to 2.
  for (int p = position + 1; p < l->CoedgeCount(); ++p)
    moves.push_back({l->GetCoedgeEx(p), loop, p, loop, p - 1});
  brep::RemapSlots(*m_body, *this, moves);
}

void CFace::OnLoopInserted(int index) {
  if (!m_body || m_index < 0) return;
  std::vector<brep::SlotMove> moves;
  for (int i = index + 1; i < LoopCount(); ++i) {
    CLoopEx* l = GetLoopEx(i);
    for (int p = 0; p < l->CoedgeCount(); ++p) moves.push_back({l->GetCoedgeEx(p), i - 1, p, i, p});
  }
  brep::RemapSlots(*m_body, *this, moves);
}

void CFace::OnLoopRemoving(int index) {
  if (!m_body || m_index < 0) return;
  std::vector<brep::SlotMove> moves;
  brep::LeaveLoop(*m_body, *this, index, moves);
  // Later loops join the same batch, so an edge shared by the removed loop and a later one has
  // both sides matched before either is written.
  for (int i = index + 1; i < LoopCount(); ++i) {
    CLoopEx* l = GetLoopEx(i);
    for (int p = 0; p < l->CoedgeCount(); ++p) moves.push_back({l->GetCoedgeEx(p), i, p, i - 1, p});
  }
  brep::RemapSlots(*m_body, *this, moves);
}

void CFace::OnLoopReplacing(int index) {
  if (!m_body || m_index < 0) return;
  std::vector<brep::SlotMove> moves;
  brep::LeaveLoop(*m_body, *this, index, moves);
  brep::RemapSlots(*m_body, *this, moves);
}

CCoedgeList::SideBinding CFace::BindingOf(int loop, int position) const {
  CCoedgeList::SideBinding b;
  const CCoedgeEx* c = GetCoedgeEx(loop, position);
  CEdge* edge = m_body && c ? m_body->GetEdge(c->GetEdgeIndex()) : nullptr;
  if (!edge) return b;
  // Comparing the coedge itself, not just the face, picks the right side when both sides of an
  // edge lie on this face.
  for (int s = 0; s < 2; ++s)
    if (edge->GetFaceIndex(s) == m_index && edge->GetCoedge(s) == c) {
      b.body = m_body;
      b.edge = edge->GetIndex();
      b.side = s;
      break;
    }
  return b;
}

void CFace::Rebind(int loop, int position, const CCoedgeList::SideBinding& binding) {
  // The binding holds an edge index, which means something only in the body it was taken from.
  if (!m_body || binding.body != m_body || m_index < 0) return;
  CEdge* edge = m_body->GetEdge(binding.edge);
  const CCoedgeEx* c = GetCoedgeEx(loop, position);
  // Only the side emptied by the move, and only for the coedge that still names the edge.
  if (!edge || !c || c->GetEdgeIndex() != binding.edge || !edge->IsSideEmpty(binding.side)) return;
  edge->SetSide(binding.side, m_index, loop, position);
}

void CFace::OnLoopReversed(int loop) {
  if (!m_body || m_index < 0) return;
  CLoopEx* l = GetLoopEx(loop);
  int n = l->CoedgeCount();
  std::vector<brep::SlotMove> moves;
  // The loop is already reversed: with n = 4, the coedge now at 0 was at 3.
  for (int p = 0; p < n; ++p) moves.push_back({l->GetCoedgeEx(p), loop, n - 1 - p, loop, p});
  brep::RemapSlots(*m_body, *this, moves);
}

// Erase and delete

bool CBrepBody::EraseFace(int index) {
  CFace* face = GetFace(index);
  if (!face) return false;
  for (auto& e : m_edges) {
    for (int s = 0; s < 2; ++s) {
      int f = e->GetFaceIndex(s);
      if (f == index)
        e->ClearSide(s);
      else if (f > index)
        e->SetFaceIndex(s, f - 1);
    }
  }
  // Keeps the face alive after the list drops its reference, as it is still detached and retired
  // below.
  CRefPtr<CFace> hold(face);
  m_faces.erase(m_faces.begin() + index);
  face->m_body = nullptr;
  face->m_index = -1;
  Retire(face);
  for (int i = index; i < FaceCount(); ++i) m_faces[i]->m_index = i;
  Touch();
  return true;
}

bool CBrepBody::DeleteEdge(int index) {
  CEdge* edge = GetEdge(index);
  if (!edge) return false;
  CRefPtr<CEdge> hold(edge);
  // Remove the coedges its sides name; each removal updates the slots of the others, the
  // second side of a seam included.
  for (int s = 0; s < 2; ++s) {
    CCoedgeEx* c = brep::ResolveSide(*this, *edge, s);
    if (!c) continue;
    CLoopEx* loop = c->Loop();
    if (loop) loop->DeleteCoedge(c->GetIndex());
    edge->ClearSide(s);
  }
  // The edge leaves the list only after its coedges are removed, because the hooks look edges up
  // by index and would otherwise reach its successor.
  m_edges.erase(m_edges.begin() + index);
  edge->m_body = nullptr;
  edge->m_index = -1;
  Retire(edge);
  for (int i = index; i < EdgeCount(); ++i) m_edges[i]->m_index = i;
  // With index 4, a coedge naming 7 now names 6, one still naming 4 gets -1, and 3 or -1 stay as
  // they are.
  brep::MapCoedgeEdges(*this, [index](int e) { return e == index ? -1 : e > index ? e - 1 : e; });
  Touch();
  return true;
}

// Only kBoxNone is passed down to the faces; any other state is set on the body alone.
void CBrepBody::SetBox3dState(int state) {
  CBody::SetBox3dState(state);
  if (state == kBoxNone)
    for (auto& f : m_faces) f->SetBox3dState(kBoxNone);
}

void CBrepBody::SetBoxState(int state) {
  CBody::SetBoxState(state);
  if (state == kBoxNone)
    for (auto& f : m_faces) f->SetBoxState(kBoxNone);
}

}  // namespace ormo
