// Whole-body operations of CBrepBody: merging bodies, transforms, decomposition, tolerance,
// repair and surface trimming; and the one-face shell of a face.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"
#include "topology/brep_internal.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

// Every coedge of a face with its loop and position.
template <class F>
void ForEachCoedge(const CFace& face, const F& f) {
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoopEx* loop = face.GetLoopEx(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) f(l, k, *loop->GetCoedgeEx(k));
  }
}

// The inverse of a rigid motion.
CMatrix4<double> RigidInverse(const CMatrix4<double>& m) {
  CMatrix4<double> r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r(i, j) = m(j, i);
  for (int j = 0; j < 3; ++j)
    r(3, j) = -(m(3, 0) * r(0, j) + m(3, 1) * r(1, j) + m(3, 2) * r(2, j));
  return r;
}

}  // namespace

namespace brep {

// Whether the linear part of m is orthogonal (a rotation or a reflection) and m is affine.
bool IsRigid(const CMatrix4<double>& m) {
  if (m(0, 3) != 0 || m(1, 3) != 0 || m(2, 3) != 0 || m(3, 3) != 1) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = m(i, 0) * m(j, 0) + m(i, 1) * m(j, 1) + m(i, 2) * m(j, 2);
      if (!(std::fabs(dot - (i == j ? 1.0 : 0.0)) <= 1e-9)) return false;
    }
  for (int k = 0; k < 16; ++k)
    if (!std::isfinite(m.m[k])) return false;
  return true;
}

CMatrix3<double> PlaneParamMap(const CPlane& from, const CPlane& onto) {
  CVec2<double> o = onto.GetProjectivePoint(from.Pos());
  CVec2<double> ex = onto.GetProjectivePoint(from.Pos() + from.DirU()) - o;
  CVec2<double> ey = onto.GetProjectivePoint(from.Pos() + from.DirV()) - o;
  return geom::ToMatrix(geom::Affine2{ex.x, ex.y, ey.x, ey.y, o.x, o.y});
}

}  // namespace brep

int CBrepBody::AddEdge(const CVec3<double>& p, const CVec3<double>& q, int f0, int l0, int c0,
                       int f1, int l1, int c1) {
  return AddEdge(new CLine3d(p, q), f0, l0, c0, f1, l1, c1, false);
}

// Merging and transforms

bool CBrepBody::MergeBody(const CBrepBody* other) {
  if (!other || other == this) return false;
  int f0 = FaceCount();
  int e0 = EdgeCount();
  for (const auto& f : other->m_faces) {
    CFace* copy = f->Clone();
    ForEachCoedge(*copy, [&](int, int, const CCoedgeEx& c) {
      if (c.GetEdgeIndex() >= 0) const_cast<CCoedgeEx&>(c).SetEdgeIndex(c.GetEdgeIndex() + e0);
    });
    AddFace(copy);
  }
  for (const auto& e : other->m_edges) {
    CEdge* copy = e->Clone();
    for (int s = 0; s < 2; ++s)
      if (copy->GetFaceIndex(s) >= 0) copy->SetFaceIndex(s, copy->GetFaceIndex(s) + f0);
    AddEdge(copy);
  }
  m_distEps = std::max(DistEpsilon(), other->DistEpsilon());
  SetBox3dState(kBoxNone);
  return true;
}

bool CBrepBody::Transform(const CMatrix4<double>& m) {
  if (!brep::IsRigid(m)) return false;
  // Shared geometry is mapped once.
  std::vector<CSurface*> surfaces;
  std::vector<CCurve3d*> curves;
  std::set<const void*> seen;
  for (auto& f : m_faces)
    if (f->Surface() && seen.insert(f->Surface()).second) surfaces.push_back(f->Surface());
  for (auto& e : m_edges)
    if (e->Curve() && seen.insert(e->Curve()).second) curves.push_back(e->Curve());
  CMatrix4<double> back = RigidInverse(m);
  size_t doneS = 0;
  while (doneS < surfaces.size() && surfaces[doneS]->Transform(m)) ++doneS;
  size_t doneC = 0;
  if (doneS == surfaces.size())
    while (doneC < curves.size() && curves[doneC]->Transform(m)) ++doneC;
  if (doneS < surfaces.size() || doneC < curves.size()) {
    // Undo what was mapped: the body is left as it was.
    for (size_t i = 0; i < doneS; ++i) surfaces[i]->Transform(back);
    for (size_t i = 0; i < doneC; ++i) curves[i]->Transform(back);
    return false;
  }
  if (m.LinearDeterminant() < 0)
    for (auto& f : m_faces) f->SetSameDir(!f->GetSameDir());
  SetBox3dState(kBoxNone);
  return true;
}

bool CBrepBody::Translate(const CVec3<double>& v) {
  if (!IsFinite(v)) return false;
  std::set<const void*> seen;
  for (auto& f : m_faces)
    if (f->Surface() && seen.insert(f->Surface()).second) f->Surface()->Translate(v);
  for (auto& e : m_edges)
    if (e->Curve() && seen.insert(e->Curve()).second) e->Curve()->Translate(v);
  SetBox3dState(kBoxNone);
  return true;
}

// Decomposition

bool CBrepBody::DecomposedIntoConnectedBodys(const CBrepBody* body,
                                             std::vector<CBrepBody*>& pieces) {
  std::vector<std::vector<int>> faces;
  std::vector<std::vector<int>> edges;
  return DecomposedIntoConnectedBodys(body, pieces, faces, edges);
}

bool CBrepBody::DecomposedIntoConnectedBodys(const CBrepBody* body, std::vector<CBrepBody*>& pieces,
                                             std::vector<std::vector<int>>& faceSources,
                                             std::vector<std::vector<int>>& edgeSources) {
  if (!body) return false;
  int nf = body->FaceCount();
  int ne = body->EdgeCount();
  if (nf == 0) return true;
  // Faces of each edge, from the coedges and from the sides.
  std::vector<std::vector<int>> edgeFaces(ne);
  for (int f = 0; f < nf; ++f)
    ForEachCoedge(*body->GetFace(f), [&](int, int, const CCoedgeEx& c) {
      int e = c.GetEdgeIndex();
      if (e >= 0 && e < ne) edgeFaces[e].push_back(f);
    });
  for (int e = 0; e < ne; ++e)
    for (int s = 0; s < 2; ++s) {
      int f = body->GetEdge(e)->GetFaceIndex(s);
      if (f >= 0 && f < nf) edgeFaces[e].push_back(f);
    }
  std::vector<int> parent(nf);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (int e = 0; e < ne; ++e)
    for (size_t i = 1; i < edgeFaces[e].size(); ++i) {
      int a = find(edgeFaces[e][0]);
      int b = find(edgeFaces[e][i]);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  // Pieces in the order of their lowest face.
  std::map<int, int> pieceOfRoot;
  std::vector<int> pieceOfFace(nf);
  std::vector<std::vector<int>> pieceFaces;
  for (int f = 0; f < nf; ++f) {
    int r = find(f);
    auto it = pieceOfRoot.find(r);
    if (it == pieceOfRoot.end()) {
      it = pieceOfRoot.emplace(r, static_cast<int>(pieceFaces.size())).first;
      pieceFaces.emplace_back();
    }
    pieceOfFace[f] = it->second;
    pieceFaces[it->second].push_back(f);
  }
  std::vector<std::vector<int>> pieceEdges(pieceFaces.size());
  for (int e = 0; e < ne; ++e)
    if (!edgeFaces[e].empty()) pieceEdges[pieceOfFace[edgeFaces[e][0]]].push_back(e);
  for (size_t p = 0; p < pieceFaces.size(); ++p) {
    std::vector<int> newFace(nf, -1);
    std::vector<int> newEdge(ne, -1);
    for (size_t i = 0; i < pieceFaces[p].size(); ++i)
      newFace[pieceFaces[p][i]] = static_cast<int>(i);
    for (size_t i = 0; i < pieceEdges[p].size(); ++i)
      newEdge[pieceEdges[p][i]] = static_cast<int>(i);
    CBrepBody* piece = new CBrepBody();
    piece->m_isShell = body->m_isShell;
    piece->m_distEps = body->m_distEps;
    piece->CopyPropertiesFrom(*body);
    for (int f : pieceFaces[p]) {
      CFace* copy = body->GetFace(f)->Clone();
      ForEachCoedge(*copy, [&](int, int, const CCoedgeEx& c) {
        int e = c.GetEdgeIndex();
        const_cast<CCoedgeEx&>(c).SetEdgeIndex(e >= 0 && e < ne ? newEdge[e] : -1);
      });
      piece->AddFace(copy);
    }
    for (int e : pieceEdges[p]) {
      CEdge* copy = body->GetEdge(e)->Clone();
      for (int s = 0; s < 2; ++s) {
        int f = copy->GetFaceIndex(s);
        if (f >= 0 && f < nf && newFace[f] >= 0)
          copy->SetFaceIndex(s, newFace[f]);
        else
          copy->ClearSide(s);
      }
      piece->AddEdge(copy);
    }
    pieces.push_back(piece);
    faceSources.push_back(pieceFaces[p]);
    edgeSources.push_back(pieceEdges[p]);
  }
  return true;
}

// Tolerance, repair and trimming

double CBrepBody::CalDisEpsilon() {
  double worst = 0.0;
  auto note = [&](double d) {
    if (std::isfinite(d)) worst = std::max(worst, d);
  };
  // The ends of every edge, found once: (start, end).
  std::vector<std::pair<V3, V3>> ends(m_edges.size());
  for (size_t e = 0; e < m_edges.size(); ++e)
    if (const CCurve3d* c = m_edges[e]->Curve()) ends[e] = {c->StartPoint(), c->EndPoint()};
  // The end of an edge that a coedge reaches first (start) or last (end).
  auto first = [&](const CCoedgeEx& c) {
    const auto& p = ends[c.GetEdgeIndex()];
    return c.GetEdgeSameDir() ? p.first : p.second;
  };
  auto last = [&](const CCoedgeEx& c) {
    const auto& p = ends[c.GetEdgeIndex()];
    return c.GetEdgeSameDir() ? p.second : p.first;
  };
  struct Start {
    CVec2<double> uv;
    V3 image;
    bool known = false;
  };
  std::vector<Start> starts;
  for (const auto& f : m_faces) {
    const CSurface* s = f->Surface();
    if (!s) continue;
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CLoopEx* loop = f->GetLoopEx(l);
      int n = loop->CoedgeCount();
      // The pcurves' starts and their images; an end where the next pcurve starts exactly has
      // that start's image.
      starts.assign(n, {});
      for (int k = 0; k < n; ++k)
        if (const CCurve2d* pc = loop->GetCoedgeEx(k)->Curve()) {
          CVec2<double> uv = pc->StartPoint();
          starts[k] = {uv, s->GetPoint(uv.x, uv.y), true};
        }
      auto endImage = [&](int k, const CCurve2d& pc) {
        CVec2<double> uv = pc.EndPoint();
        const Start& next = starts[(k + 1) % n];
        return next.known && next.uv == uv ? next.image : s->GetPoint(uv.x, uv.y);
      };
      for (int k = 0; k < n; ++k) {
        const CCoedgeEx* c = loop->GetCoedgeEx(k);
        const CEdge* e = GetEdge(c->GetEdgeIndex());
        const CCurve2d* pc = c->Curve();
        if (!e || !e->Curve() || !pc) continue;
        const CCurve3d& ec = *e->Curve();
        // Image against the edge: the flagged ends and 23 samples between, as densely as Open
        // CASCADE's analyzer looks and among them the points of the validity check (0x0004,
        // every fourth), so that the body is valid within the tolerance computed here and a
        // fitted pcurve's largest deviation is not missed. A sample within the global tolerance
        // of the curve cannot raise the result, so a point of the curve that near is enough,
        // and none is needed where every point is that near: a straight coedge strays farthest
        // at an end, and an image that lies on the edge by construction strays by rounding.
        note((starts[k].image - first(*c)).Length());
        note((endImage(k, *pc) - last(*c)).Length());
        double bound = 0;
        bool sampled =
            !brep::IsStraightCoedge(*s, *pc, ec) &&
            !(brep::ImageOnEdge(*s, *pc, ec, bound) && bound <= g_DistEpsilon) &&
            !(brep::TurnsOnEdge(*s, *pc, ec, c->GetEdgeSameDir(), bound) && bound <= g_DistEpsilon);
        for (int i = 1; i <= 23 && sampled; ++i) {
          V3 p = brep::ImagePoint(*s, *pc, pc->StartT() + (pc->EndT() - pc->StartT()) * i / 24);
          note(brep::SampleDistance(ec, p, i / 24.0, c->GetEdgeSameDir(), g_DistEpsilon,
                                    g_DistEpsilon));
        }
        // The joint with the next coedge, through the flags of both, and in (u, v) as the
        // face closure check maps it (a Boolean's fitted pcurves may meet less closely there
        // than their edges do).
        const CCoedgeEx* next = loop->GetCoedgeEx((k + 1) % n);
        const CEdge* en = GetEdge(next->GetEdgeIndex());
        if (en && en->Curve()) note((last(*c) - first(*next)).Length());
        if (next->Curve()) {
          const CVec2<double> b = next->StartPoint();
          const double m = std::max(s->GetDerU(b.x, b.y).Length(), s->GetDerV(b.x, b.y).Length());
          note((c->EndPoint() - b).Length() * m);
        }
      }
    }
  }
  m_distEps = std::max(g_DistEpsilon, worst);
  return m_distEps;
}

bool CBrepBody::FixBREP() {
  // Indices and back links.
  for (int f = 0; f < FaceCount(); ++f) {
    m_faces[f]->m_body = this;
    m_faces[f]->m_index = f;
  }
  for (int e = 0; e < EdgeCount(); ++e) {
    m_edges[e]->m_body = this;
    m_edges[e]->m_index = e;
    ResolveEdge(e);
  }
  // Vertices: the edge ends that meet at the joints of the loops, grouped.
  double tol = DistEpsilon();
  int ne = EdgeCount();
  std::vector<int> parent(2 * ne);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  auto endId = [](int e, bool atEnd) { return 2 * e + (atEnd ? 1 : 0); };
  for (const auto& f : m_faces)
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CLoopEx* loop = f->GetLoopEx(l);
      int n = loop->CoedgeCount();
      for (int k = 0; k < n; ++k) {
        const CCoedgeEx* a = loop->GetCoedgeEx(k);
        const CCoedgeEx* b = loop->GetCoedgeEx((k + 1) % n);
        int ea = a->GetEdgeIndex();
        int eb = b->GetEdgeIndex();
        if (ea < 0 || ea >= ne || eb < 0 || eb >= ne) continue;
        int x = find(endId(ea, a->GetEdgeSameDir()));
        int y = find(endId(eb, !b->GetEdgeSameDir()));
        if (x != y) parent[x] = y;
      }
    }
  std::vector<V3> sum(2 * ne, V3());
  std::vector<int> count(2 * ne, 0);
  auto endPoint = [&](int id) {
    const CCurve3d* c = m_edges[id / 2]->Curve();
    return id % 2 ? c->EndPoint() : c->StartPoint();
  };
  for (int id = 0; id < 2 * ne; ++id) {
    if (!m_edges[id / 2]->Curve()) continue;
    sum[find(id)] += endPoint(id);
    ++count[find(id)];
  }
  // Snap the ends of lines to their vertex when they lie within the tolerance of it.
  for (int e = 0; e < ne; ++e) {
    auto line = dynamic_cast<CLine3d*>(m_edges[e]->Curve());
    if (!line) continue;
    V3 p[2] = {line->StartPoint(), line->EndPoint()};
    bool moved = false;
    for (int end = 0; end < 2; ++end) {
      int r = find(endId(e, end == 1));
      if (count[r] < 2) continue;
      V3 v = sum[r] / static_cast<double>(count[r]);
      double d = (v - p[end]).Length();
      if (d > 0 && d <= tol) {
        p[end] = v;
        moved = true;
      }
    }
    if (moved) {
      // Keep the start parameter: the new line runs from p0 over the length to p1.
      double t0 = line->StartT();
      V3 dir = p[1] - p[0];
      double len = dir.Length();
      if (len > 0) {
        line->SetDir(dir / len);
        line->SetPos(p[0] - line->Dir() * t0);
        line->SetRange(t0, t0 + len);
      } else {
        line->SetPos(p[0] - line->Dir() * t0);
        line->SetRange(t0, t0);
      }
    }
  }
  SetBox3dState(kBoxNone);
  CalDisEpsilon();
  return IsValid(0x101F);
}

void CBrepBody::ShrinkSurfaces() {
  // A surface shared by several faces gets the union of their boxes.
  std::map<CSurface*, CBox2<double>> boxes;
  for (const auto& f : m_faces) {
    if (!f->Surface()) continue;
    f->SetBoxState(kBoxNone);
    CBox2<double> b = f->Box();
    if (b.IsEmpty()) continue;
    boxes[f->Surface()].Add(b);
  }
  for (auto& [surface, box] : boxes) {
    surface->SetRangeU(CInterval<double>(box.min.x, box.max.x));
    surface->SetRangeV(CInterval<double>(box.min.y, box.max.y));
  }
  SetBox3dState(kBoxNone);
}

// The one-face shell of a face

namespace {

// The zero-length line at the image of a pcurve whose image is one point (a cone's apex line, a
// zero-length pcurve); null when the image has length.
CCurve3d* PointImage(const CCurve2d& pcurve, const CSurface& surface, double tol) {
  V3 p = brep::ImagePoint(surface, pcurve, pcurve.StartT());
  for (double s : {0.25, 0.5, 0.75, 1.0}) {
    V3 q =
        brep::ImagePoint(surface, pcurve, pcurve.StartT() + s * (pcurve.EndT() - pcurve.StartT()));
    if (!((q - p).Length() <= tol)) return nullptr;
  }
  return new CLine3d(p, p);
}

// Whether curve runs along other backwards: the same point set between the same ends, swapped.
bool RunsBack(const CCurve3d& curve, const CCurve3d& other, double tol) {
  if (!((curve.StartPoint() - other.EndPoint()).Length() <= tol) ||
      !((curve.EndPoint() - other.StartPoint()).Length() <= tol))
    return false;
  for (double s : {0.25, 0.5, 0.75}) {
    V3 p = curve.GetPoint(curve.StartT() + s * (curve.EndT() - curve.StartT()));
    double t = std::clamp(other.GetNearestT(p, tol), other.StartT(), other.EndT());
    if (!std::isfinite(t) || !((other.GetPoint(t) - p).Length() <= tol)) return false;
  }
  return true;
}

}  // namespace

CBrepBody* CFace::CreateShell(bool copyProperties) const {
  CBrepBody* shell = new CBrepBody();
  shell->SetIsShell(true);
  CFace* face = Clone();
  if (!copyProperties) face->ClearProperties();
  shell->AddFace(face);
  double tol = m_body ? m_body->DistEpsilon() : g_DistEpsilon;
  std::map<int, int> newIndex;  // source edge -> shell edge (a seam stays one edge)
  for (int l = 0; l < face->LoopCount(); ++l) {
    CLoopEx* loop = face->GetLoopEx(l);
    std::vector<int> images;  // shell edges made from pcurve images in this loop
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      CCoedgeEx* c = loop->GetCoedgeEx(k);
      int source = c->GetEdgeIndex();
      const CEdge* edge = m_body ? m_body->GetEdge(source) : nullptr;
      auto it = edge ? newIndex.find(source) : newIndex.end();
      if (it != newIndex.end()) {
        CEdge* e = shell->GetEdge(it->second);
        e->SetSide(1, 0, l, k);
        c->SetEdgeIndex(it->second);
        continue;
      }
      CEdge* e = nullptr;
      if (edge && edge->Curve()) {
        e = edge->Clone();
        if (!copyProperties) e->ClearProperties();
      } else if (c->Curve() && Surface()) {
        // The image of the pcurve, which runs with it (a point for a degenerate pcurve).
        CRefPtr<CCurve3d> image(PointImage(*c->Curve(), *Surface(), tol));
        if (!image) image.Assign(CImageCurve3d::CreateImageCurve(c->Curve(), Surface(), false));
        if (image) {
          // The second use of a seam (or of a point) in this loop runs back along the first.
          int partner = -1;
          for (int x : images)
            if (shell->GetEdge(x)->IsSideEmpty(1) &&
                RunsBack(*image, *shell->GetEdge(x)->Curve(), tol))
              partner = x;
          if (partner >= 0) {
            shell->GetEdge(partner)->SetSide(1, 0, l, k);
            c->SetEdgeIndex(partner);
            c->SetEdgeSameDir(false);
            continue;
          }
          e = new CEdge(image.Get());
          c->SetEdgeSameDir(true);
        }
      }
      if (!e) {
        shell->Free();
        return nullptr;
      }
      e->ClearSide(0);
      e->ClearSide(1);
      e->SetSide(0, 0, l, k);
      int idx = shell->AddEdge(e);
      c->SetEdgeIndex(idx);
      if (edge)
        newIndex[source] = idx;
      else
        images.push_back(idx);
    }
  }
  shell->SetDistEpsilon(tol);
  return shell;
}

}  // namespace ormo
