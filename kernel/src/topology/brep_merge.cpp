// MergeFaces and MergeEdges: neighbouring faces on one surface become one face, consecutive
// edges that continue each other between the same faces become one edge. Both are conservative:
// a merge whose result would not be one face with its holes, whose loops would not close within
// the merge distance (at least the body's tolerance), or whose curves are not of a kind that
// merges exactly (lines, arcs), is not made.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "topology/brep_internal.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;
using P2 = CVec2<double>;

// The outward normal of a face at a parameter point.
V3 OutwardNormal(const CFace& f, const P2& uv) {
  V3 n = f.Surface()->GetNormal(uv.x, uv.y);
  return f.GetSameDir() ? n : -n;
}

// Whether the face has a surface and loops whose coedges all have curves: what a merge reads.
bool SoundFace(const CFace& f) {
  if (!f.Surface() || f.LoopCount() == 0) return false;
  for (int l = 0; l < f.LoopCount(); ++l) {
    const CLoopEx* loop = f.GetLoopEx(l);
    if (!loop || loop->CoedgeCount() == 0) return false;
    for (int k = 0; k < loop->CoedgeCount(); ++k)
      if (!loop->GetCurve(k)) return false;
  }
  return true;
}

// Parameter points spread over a face's (u, v) box: its corners, the middles of its sides and
// its centre. Empty for a box that is not finite.
std::vector<P2> BoxSamples(const CFace& f) {
  CBox2<double> b = f.Box();
  std::vector<P2> out;
  if (b.IsEmpty() || !IsFinite(b.min) || !IsFinite(b.max)) return out;
  for (double s : {0.0, 0.5, 1.0})
    for (double t : {0.0, 0.5, 1.0})
      out.push_back({b.min.x + s * (b.max.x - b.min.x), b.min.y + t * (b.max.y - b.min.y)});
  return out;
}

// The map from b's (u, v) to a's (u, v) when both faces lie on one surface (within dist, angle)
// with agreeing outward normals; false otherwise.
//  - Planes: the affine map between the two frames (exact for coplanar planes, whatever their
//    axes); when the frames face opposite ways (the senses differ) it reverses orientation.
//  - Other surfaces must share their parameterisation up to a shift of the parameters: the
//    shift that carries the shared edge's pcurve on b (cb) onto its twin on a (ca), under which
//    both surfaces give the same points and normals over both faces' boxes (a cylinder cut in
//    two along a circle, each part with its own origin, for instance). The senses are equal.
bool SameSurface(const CFace& a, const CFace& b, const CCoedgeEx& ca, const CCoedgeEx& cb,
                 double dist, double angle, CMatrix3<double>& map) {
  const CSurface* sa = a.Surface();
  const CSurface* sb = b.Surface();
  if (!sa || !sb || sa->Type() != sb->Type()) return false;
  double cosTol = std::cos(std::max(angle, 1e-12));
  map = CMatrix3<double>();
  std::vector<P2> onA = BoxSamples(a);
  std::vector<P2> onB = BoxSamples(b);
  if (onA.empty() || onB.empty()) return false;
  if (sa->Type() == kSurfacePlane) {
    auto pa = static_cast<const CPlane*>(sa);
    auto pb = static_cast<const CPlane*>(sb);
    if (pa->IsDegenerate() || pb->IsDegenerate()) return false;
    V3 na = pa->GetNormal() * (a.GetSameDir() ? 1.0 : -1.0);
    V3 nb = pb->GetNormal() * (b.GetSameDir() ? 1.0 : -1.0);
    if (!(na * nb >= cosTol)) return false;
    // b's face lies in a's plane.
    V3 unit = pa->GetNormal();
    for (const P2& uv : onB)
      if (!(std::fabs((pb->GetPoint(uv.x, uv.y) - pa->Pos()) * unit) <= dist)) return false;
    map = brep::PlaneParamMap(*pb, *pa);
    double det = map(0, 0) * map(1, 1) - map(0, 1) * map(1, 0);
    // The orientation of the map must agree with the senses (a plane seen from its back).
    return std::isfinite(det) && det != 0 && (det > 0) == (a.GetSameDir() == b.GetSameDir());
  }
  // One parameterisation up to a shift d: the point of b at uv is the point of a at uv + d.
  // The twins traverse the shared edge oppositely, so ca starts where cb ends.
  if (a.GetSameDir() != b.GetSameDir() || !ca.Curve() || !cb.Curve()) return false;
  P2 d = ca.StartPoint() - cb.EndPoint();
  double scale = 1 + std::max(a.Box().Diagonal(), b.Box().Diagonal());
  if (!IsFinite(d)) return false;
  if (!((ca.EndPoint() - cb.StartPoint() - d).Length() <= 1e-9 * scale)) return false;
  if (d.Length() <= 1e-12 * scale) d = P2(0, 0);
  for (const P2& uv : onB) {
    P2 q = uv + d;
    if (!((sa->GetPoint(q.x, q.y) - sb->GetPoint(uv.x, uv.y)).Length() <= dist)) return false;
    if (!(OutwardNormal(a, q) * OutwardNormal(b, uv) >= cosTol)) return false;
  }
  for (const P2& uv : onA) {
    P2 q = uv - d;
    if (!((sa->GetPoint(uv.x, uv.y) - sb->GetPoint(q.x, q.y)).Length() <= dist)) return false;
    if (!(OutwardNormal(a, uv) * OutwardNormal(b, q) >= cosTol)) return false;
  }
  map(2, 0) = d.x;
  map(2, 1) = d.y;
  return true;
}

bool IsIdentity(const CMatrix3<double>& m) {
  CMatrix3<double> id;
  for (int i = 0; i < 9; ++i)
    if (m.m[i] != id.m[i]) return false;
  return true;
}

// The curve made of a followed by b when they continue each other exactly (collinear lines,
// co-circular arcs of one sense); null otherwise. New curve.
CCurve2d* JoinCurves(const CCurve2d& a, const CCurve2d& b, double dist, double angle) {
  if ((a.EndPoint() - b.StartPoint()).Length() > dist) return nullptr;
  if (a.Type() == kCurve2dLine && b.Type() == kCurve2dLine) {
    P2 da = static_cast<const CLine2d&>(a).Dir();
    P2 db = static_cast<const CLine2d&>(b).Dir();
    if (da * db < std::cos(std::max(angle, 1e-12))) return nullptr;
    P2 s = a.StartPoint();
    P2 e = b.EndPoint();
    // The far end must lie on a's carrier.
    if (std::fabs(da.Cross(e - s)) > dist) return nullptr;
    return new CLine2d(s, e);
  }
  if (a.Type() == kCurve2dArc && b.Type() == kCurve2dArc) {
    auto& x = static_cast<const CArc2d&>(a);
    auto& y = static_cast<const CArc2d&>(b);
    if (x.ClockSign() != y.ClockSign() || (x.CenterPt() - y.CenterPt()).Length() > dist ||
        std::fabs(x.Radius() - y.Radius()) > dist)
      return nullptr;
    double sweep = x.RotateAngle() + y.RotateAngle();
    if (sweep > 2 * kPi + 1e-12) return nullptr;
    CArc2d* joined = static_cast<CArc2d*>(x.Clone());
    joined->SetEndT(x.StartT() + sweep * x.Radius());
    return joined;
  }
  return nullptr;
}

// b's base curve expressed in a's plane, when both plane curves lie in one plane; null otherwise.
CCurve2d* InPlaneOf(const CPlaneCurve3d& a, const CPlaneCurve3d& b, double dist, double angle) {
  CCoord3<double> fa = a.GetCoordinate();
  CCoord3<double> fb = b.GetCoordinate();
  V3 na = fa.X ^ fa.Y;
  V3 nb = fb.X ^ fb.Y;
  if (std::fabs(na * nb) < std::cos(std::max(angle, 1e-12)) * na.Length() * nb.Length())
    return nullptr;
  if (std::fabs((fb.origin - fa.origin) * na) > dist * na.Length()) return nullptr;
  CMatrix3<double> m;
  V3 d = fb.origin - fa.origin;
  m(0, 0) = fb.X * fa.X;
  m(0, 1) = fb.X * fa.Y;
  m(1, 0) = fb.Y * fa.X;
  m(1, 1) = fb.Y * fa.Y;
  m(2, 0) = d * fa.X;
  m(2, 1) = d * fa.Y;
  CCurve2d* c = b.GetCurve2d()->Clone();
  if (!c->Transform(m)) {
    c->Free();
    return nullptr;
  }
  return c;
}

// The 3-D curve made of a and b meeting at a's end (atEnd) or start, in a's direction; null
// unless they are collinear lines or co-circular arcs in one plane.
CCurve3d* JoinEdgeCurves(const CCurve3d& a, const CCurve3d& b, bool atEnd, double dist,
                         double angle) {
  V3 joint = atEnd ? a.EndPoint() : a.StartPoint();
  bool bStarts = (b.StartPoint() - joint).Length() <= dist;
  if (!bStarts && (b.EndPoint() - joint).Length() > dist) return nullptr;
  if (a.Type() == kCurve3dLine && b.Type() == kCurve3dLine) {
    V3 far = bStarts ? b.EndPoint() : b.StartPoint();
    V3 da = static_cast<const CLine3d&>(a).Dir();
    V3 db = (far - joint);
    double l = db.Length();
    if (!(l > dist)) return nullptr;
    db = db / l;
    if ((atEnd ? da * db : -(da * db)) < std::cos(std::max(angle, 1e-12))) return nullptr;
    return atEnd ? new CLine3d(a.StartPoint(), far) : new CLine3d(far, a.EndPoint());
  }
  if (a.Type() == kCurve3dPlaneCurve && b.Type() == kCurve3dPlaneCurve) {
    auto& pa = static_cast<const CPlaneCurve3d&>(a);
    CRefPtr<CCurve2d> cb(InPlaneOf(pa, static_cast<const CPlaneCurve3d&>(b), dist, angle));
    if (!cb) return nullptr;
    // b must continue a: starting at a's end, or ending at a's start.
    if (bStarts != atEnd) cb->Reverse();
    const CCurve2d& ca = *pa.GetCurve2d();
    CRefPtr<CCurve2d> joined(atEnd ? JoinCurves(ca, *cb, dist, angle)
                                   : JoinCurves(*cb, ca, dist, angle));
    if (!joined) return nullptr;
    CCoord3<double> f = pa.GetCoordinate();
    return new CPlaneCurve3d(f.origin, f.X, f.Y, joined.Get());
  }
  return nullptr;
}

// The end of an edge that a coedge reaches last along its pcurve direction.
V3 CoedgeEnd(const CEdge& e, const CCoedgeEx& c) {
  return c.GetEdgeSameDir() ? e.Curve()->EndPoint() : e.Curve()->StartPoint();
}

// Whether the image of pcurve on surface runs along curve (rather than against it), judged at
// a quarter of the way, which tells the two directions apart on closed curves too.
bool RunsAlong(const CSurface& surface, const CCurve2d& pcurve, const CCurve3d& curve) {
  V3 p =
      brep::ImagePoint(surface, pcurve, pcurve.StartT() + 0.25 * (pcurve.EndT() - pcurve.StartT()));
  V3 along = curve.GetPoint(curve.StartT() + 0.25 * (curve.EndT() - curve.StartT()));
  V3 against = curve.GetPoint(curve.StartT() + 0.75 * (curve.EndT() - curve.StartT()));
  return (p - along).Length() <= (p - against).Length();
}

}  // namespace

void CBrepBody::PurgeOrphans(std::vector<std::vector<int>>& sources) {
  int ne = EdgeCount();
  std::vector<bool> used(ne, false);
  for (const auto& f : m_faces)
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CLoopEx* loop = f->GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        int e = loop->GetCoedgeEx(k)->GetEdgeIndex();
        if (e >= 0 && e < ne) used[e] = true;
      }
    }
  // One pass: the kept edges move down, every coedge's edge index follows.
  std::vector<int> newIndex(ne, -1);
  std::vector<CRefPtr<CEdge>> kept;
  std::vector<std::vector<int>> keptSources;
  for (int e = 0; e < ne; ++e) {
    CEdge* edge = m_edges[e].Get();
    if (!used[e] && edge->IsSideEmpty(0) && edge->IsSideEmpty(1)) {
      edge->m_body = nullptr;
      edge->m_index = -1;
      Retire(edge);
      continue;
    }
    newIndex[e] = static_cast<int>(kept.size());
    edge->m_index = newIndex[e];
    kept.push_back(m_edges[e]);
    if (e < static_cast<int>(sources.size())) keptSources.push_back(sources[e]);
  }
  if (static_cast<int>(kept.size()) == ne) return;
  m_edges.swap(kept);
  sources.swap(keptSources);
  brep::MapCoedgeEdges(*this, [&](int e) { return e >= 0 && e < ne ? newIndex[e] : e; });
  Touch();
}

bool CBrepBody::MergeFacesAcross(int e, double dist, double angle,
                                 std::vector<std::vector<int>>& faceSources) {
  CEdge* edge = GetEdge(e);
  CCoedgeEx* c0 = edge->GetCoedge(0);
  CCoedgeEx* c1 = edge->GetCoedge(1);
  if (!c0 || !c1) return false;
  int fa = std::min(edge->GetFaceIndex(0), edge->GetFaceIndex(1));
  int fb = std::max(edge->GetFaceIndex(0), edge->GetFaceIndex(1));
  if (fa == fb) return false;
  CFace* a = GetFace(fa);
  CFace* b = GetFace(fb);
  if (!SoundFace(*a) || !SoundFace(*b)) return false;
  CMatrix3<double> map;
  const CCoedgeEx* onA = edge->GetFaceIndex(0) == fa ? c0 : c1;
  const CCoedgeEx* onB = onA == c0 ? c1 : c0;
  if (!SameSurface(*a, *b, *onA, *onB, dist, angle, map)) return false;
  // b seen from a's side: its coedges are turned round when the senses differ.
  bool flip = a->GetSameDir() != b->GetSameDir();
  // The edges between a and b are dropped; the other coedges are chained across them.
  auto between = [&](const CEdge* x) {
    if (!x) return false;
    int g0 = x->GetFaceIndex(0), g1 = x->GetFaceIndex(1);
    return (g0 == fa && g1 == fb) || (g0 == fb && g1 == fa);
  };
  auto shared = [&](const CCoedgeEx* c) { return between(GetEdge(c->GetEdgeIndex())); };
  // The next coedge along the outward traversal of its face (its loop order when the face's
  // sense is true, the reverse order otherwise).
  auto outward = [](const CCoedgeEx* c) -> const CCoedgeEx* {
    const CFace* f = c->Face();
    if (!f) return nullptr;
    return static_cast<const CCoedgeEx*>(f->GetSameDir() ? c->GetNextCoedge() : c->GetPrevCoedge());
  };
  std::vector<const CCoedgeEx*> kept;
  std::set<int> sharedEdges;
  for (CFace* f : {a, b})
    for (int l = 0; l < f->LoopCount(); ++l)
      for (int k = 0; k < f->GetLoop(l)->CoedgeCount(); ++k) {
        const CCoedgeEx* c = f->GetCoedgeEx(l, k);
        if (shared(c))
          sharedEdges.insert(c->GetEdgeIndex());
        else
          kept.push_back(c);
      }
  auto next = [&](const CCoedgeEx* c) -> const CCoedgeEx* {
    const CCoedgeEx* n = outward(c);
    for (size_t guard = 0; n && shared(n) && guard <= 2 * kept.size() + 8; ++guard) {
      const CCoedgeEx* t = n->GetTwinCoedge();
      n = t ? outward(t) : nullptr;
    }
    return n && !shared(n) ? n : nullptr;
  };
  // New loops in a's (u, v), built along the outward traversal.
  std::vector<CLoopEx*> loops;
  std::set<const CCoedgeEx*> done;
  bool ok = !kept.empty();
  for (const CCoedgeEx* start : kept) {
    if (!ok) break;
    if (done.count(start)) continue;
    std::vector<CRefPtr<CCoedgeEx>> chain;
    const CCoedgeEx* c = start;
    for (size_t guard = 0; guard <= kept.size(); ++guard) {
      done.insert(c);
      CRefPtr<CCoedgeEx> copy(c->Clone());
      if (c->Face() == b) {
        if (!IsIdentity(map) && !copy->Curve()->Transform(map)) ok = false;
        if (flip) copy->Reverse();
      }
      chain.push_back(copy);
      c = next(c);
      if (!c || c == start) break;
    }
    if (c != start) ok = false;
    // A face of sense false holds its loops against the outward traversal.
    if (!a->GetSameDir()) std::reverse(chain.begin(), chain.end());
    CLoopEx* loop = new CLoopEx();
    for (auto& x : chain) loop->AddCoedge(x.Get());
    // Where a coedge of a meets one of b the two faces' pcurves may part by up to the body's
    // tolerance: the new loop is judged closed (and its sense read) within its own gaps, which
    // must stay within the merge distance.
    if (!(loop->CalDistEpsilon() <= dist)) ok = false;
    loops.push_back(loop);
  }
  int outer = -1;
  if (ok) {
    for (size_t i = 0; i < loops.size(); ++i) {
      int sign = loops[i]->ClockSign();
      if (sign == 0) ok = false;
      if (sign > 0) outer = outer < 0 ? static_cast<int>(i) : -2;
    }
    if (outer < 0) ok = false;
  }
  if (!ok) {
    for (CLoopEx* l : loops) l->Free();
    return false;
  }
  std::rotate(loops.begin(), loops.begin() + outer, loops.begin() + outer + 1);
  // Install: a loses its loops, b is left without any (MergeFaces removes it once all merges
  // are made, so that face indices stay put meanwhile), the shared edges become orphans.
  for (int x : sharedEdges)
    if (CEdge* edge = GetEdge(x)) {
      edge->ClearSide(0);
      edge->ClearSide(1);
    }
  while (a->LoopCount() > 0) a->DeleteLoop(a->LoopCount() - 1);
  while (b->LoopCount() > 0) b->DeleteLoop(b->LoopCount() - 1);
  for (CLoopEx* l : loops) {
    int li = a->AddLoop(l, true);
    for (int k = 0; k < l->CoedgeCount(); ++k) {
      CEdge* ex = GetEdge(l->GetCoedgeEx(k)->GetEdgeIndex());
      if (!ex) continue;
      int s = ex->IsSideEmpty(0) ? 0 : 1;
      ex->SetSide(s, fa, li, k);
    }
  }
  // An empty source list marks b as merged away.
  faceSources[fa].insert(faceSources[fa].end(), faceSources[fb].begin(), faceSources[fb].end());
  std::sort(faceSources[fa].begin(), faceSources[fa].end());
  faceSources[fb].clear();
  return true;
}

bool CBrepBody::MergeFaces(double dist, double angle, CTopolTrack* track) {
  dist = std::max(dist, DistEpsilon());
  std::vector<std::vector<int>> faceSources(FaceCount());
  for (int f = 0; f < FaceCount(); ++f) faceSources[f] = {f};
  std::vector<std::vector<int>> edgeSources(EdgeCount());
  for (int e = 0; e < EdgeCount(); ++e) edgeSources[e] = {e};
  bool merged = false;
  // Edges stay put while faces merge (the shared ones become orphans), so one pass visits each
  // edge once; a merge can enable another only through an edge already passed, hence the passes.
  // A merge rebuilds the loops of both faces, so within a pass a face takes part in one merge
  // only: a row of k mergeable strips joins pairwise in about log2(k) passes at a cost of
  // k log k coedges, where joining them one by one onto a growing face would cost k^2.
  std::vector<char> mergedThisPass;
  for (int pass = 0, limit = FaceCount(); pass <= limit; ++pass) {
    bool any = false;
    mergedThisPass.assign(FaceCount(), 0);
    for (int e = 0; e < EdgeCount(); ++e) {
      const CEdge* edge = GetEdge(e);
      const int f0 = edge->GetFaceIndex(0), f1 = edge->GetFaceIndex(1);
      if (f0 < 0 || f1 < 0 || f0 >= FaceCount() || f1 >= FaceCount()) continue;
      if (mergedThisPass[f0] || mergedThisPass[f1]) {
        any = true;  // looked at again in the next pass
        continue;
      }
      if (MergeFacesAcross(e, dist, angle, faceSources)) {
        any = merged = true;
        mergedThisPass[std::min(f0, f1)] = 1;
      }
    }
    if (!any) break;
  }
  // The faces merged away leave in one pass: the kept ones move down, every edge side follows.
  const int nf = FaceCount();
  std::vector<int> newIndex(nf, -1);
  std::vector<CRefPtr<CFace>> keptFaces;
  std::vector<std::vector<int>> keptSources;
  for (int f = 0; f < nf; ++f) {
    CFace* face = m_faces[f].Get();
    if (faceSources[f].empty()) {
      face->m_body = nullptr;
      face->m_index = -1;
      Retire(face);
      continue;
    }
    newIndex[f] = static_cast<int>(keptFaces.size());
    face->m_index = newIndex[f];
    keptFaces.push_back(m_faces[f]);
    keptSources.push_back(faceSources[f]);
  }
  if (static_cast<int>(keptFaces.size()) < nf) {
    m_faces.swap(keptFaces);
    faceSources.swap(keptSources);
    for (auto& edge : m_edges)
      for (int s = 0; s < 2; ++s) {
        const int f = edge->GetFaceIndex(s);
        if (f < 0) continue;
        if (f >= nf || newIndex[f] < 0)
          edge->ClearSide(s);
        else
          edge->SetFaceIndex(s, newIndex[f]);
      }
    Touch();
  }
  PurgeOrphans(edgeSources);
  if (track) {
    auto record = new CTopolTrackMergeFaces();
    record->Resize(FaceCount(), EdgeCount());
    for (int f = 0; f < FaceCount(); ++f)
      for (int c : faceSources[f]) record->AddFaceCandidate(f, c);
    for (int e = 0; e < EdgeCount(); ++e) record->RecordEdge(e, edgeSources[e].front());
    track->AddTrackStru(record);
  }
  SetBox3dState(kBoxNone);
  return merged;
}

bool CBrepBody::MergeEdges(double dist, double angle, CTopolTrack* track) {
  dist = std::max(dist, DistEpsilon());
  std::vector<std::vector<int>> sources(EdgeCount());
  for (int e = 0; e < EdgeCount(); ++e) sources[e] = {e};
  int before = EdgeCount();
  PurgeOrphans(sources);
  bool merged = EdgeCount() < before;
  for (int pass = 0, limit = EdgeCount(); pass < limit; ++pass) {
    bool any = false;
    // After a merge the kept edge is examined again (it may join its next neighbour too); each
    // merge removes an edge, so the scan ends.
    for (int e1 = 0; e1 < EdgeCount(); ++e1) {
      bool here = false;
      int again = e1;
      CEdge* a = GetEdge(e1);
      if (!a->Curve() || a->GetFaceIndex(0) == a->GetFaceIndex(1)) continue;
      CCoedgeEx* ca[2] = {a->GetCoedge(0), a->GetCoedge(1)};
      if (!ca[0]) continue;
      // The candidate: the edge of the coedge after (or before) a's coedge in its face.
      for (int dir = 0; dir < 2 && !here; ++dir) {
        auto step = [dir](const CCoedgeEx* c) {
          return static_cast<CCoedgeEx*>(dir == 0 ? c->GetNextCoedge() : c->GetPrevCoedge());
        };
        CCoedgeEx* n0 = step(ca[0]);
        int e2 = n0 ? n0->GetEdgeIndex() : -1;
        CEdge* b = GetEdge(e2);
        if (!b || e2 == e1 || !b->Curve()) continue;
        // The same two faces, and consecutive in the other face too (the vertex between them is
        // used by no other edge).
        int fa0 = a->GetFaceIndex(0), fa1 = a->GetFaceIndex(1);
        int fb0 = b->GetFaceIndex(0), fb1 = b->GetFaceIndex(1);
        if (!((fa0 == fb0 && fa1 == fb1) || (fa0 == fb1 && fa1 == fb0))) continue;
        CCoedgeEx* cb[2] = {b->GetCoedge(0), b->GetCoedge(1)};
        // Pair each coedge of a with the coedge of b in the same face.
        if (cb[0] && ca[0]->Face() != cb[0]->Face()) std::swap(cb[0], cb[1]);
        if (cb[0] != n0 || !ca[1] != !cb[1]) continue;
        // The joint is the end of a's curve that the coedge of a reaches last (dir 0) or first.
        bool atEnd = (dir == 0) == ca[0]->GetEdgeSameDir();
        V3 joint = atEnd ? a->Curve()->EndPoint() : a->Curve()->StartPoint();
        CRefPtr<CCurve3d> curve(JoinEdgeCurves(*a->Curve(), *b->Curve(), atEnd, dist, angle));
        if (!curve) continue;
        // In each face the two coedges follow each other at that joint (then no other edge
        // meets there); the first of them in loop order takes the joined pcurve.
        struct Plan {
          CCoedgeEx* first;
          CCoedgeEx* second;
          CRefPtr<CCurve2d> pcurve;
        };
        std::vector<Plan> plans;
        bool ok = true;
        auto at = [&](const CEdge& e, const CCoedgeEx& c) {
          return (CoedgeEnd(e, c) - joint).Length() <= dist;
        };
        for (int s = 0; s < 2 && ok; ++s) {
          if (!ca[s]) continue;
          CCoedgeEx* first = nullptr;
          CCoedgeEx* second = nullptr;
          if (ca[s]->GetNextCoedge() == cb[s] && at(*a, *ca[s])) {
            first = ca[s];
            second = cb[s];
          } else if (cb[s]->GetNextCoedge() == ca[s] && at(*b, *cb[s])) {
            first = cb[s];
            second = ca[s];
          }
          if (!first || !first->Curve() || !second->Curve() || !first->Face()->Surface()) {
            ok = false;
            break;
          }
          CRefPtr<CCurve2d> pc(JoinCurves(*first->Curve(), *second->Curve(),
                                          1e-9 * (1 + first->Curve()->EndPoint().Length()) + dist,
                                          angle));
          if (!pc) ok = false;
          plans.push_back({first, second, pc});
        }
        if (!ok) continue;
        int keep = std::min(e1, e2);
        int drop = std::max(e1, e2);
        CEdge* kept = GetEdge(keep);
        kept->SetCurve(curve.Get());
        for (Plan& p : plans) {
          CFace* face = p.first->Face();
          const CSurface* s = face->Surface();
          CLoopEx* loop = p.first->Loop();
          loop->DeleteCoedge(p.second->GetIndex());
          p.first->SetCurve(p.pcurve.Get());
          p.first->SetEdgeIndex(keep);
          p.first->SetEdgeSameDir(RunsAlong(*s, *p.pcurve, *curve));
          int fi = face->GetIndex();
          int side = kept->GetFaceIndex(0) == fi   ? 0
                     : kept->GetFaceIndex(1) == fi ? 1
                     : kept->IsSideEmpty(0)        ? 0
                                                   : 1;
          kept->SetSide(side, fi, loop->GetIndex(), p.first->GetIndex());
        }
        // The dropped edge is left an orphan (its coedges are gone) and purged at the end, so
        // that edge indices stay put meanwhile.
        CEdge* gone = GetEdge(drop);
        gone->ClearSide(0);
        gone->ClearSide(1);
        sources[keep].insert(sources[keep].end(), sources[drop].begin(), sources[drop].end());
        std::sort(sources[keep].begin(), sources[keep].end());
        sources[drop].clear();
        here = any = merged = true;
        again = keep;
      }
      if (here) e1 = again - 1;
    }
    if (!any) break;
  }
  PurgeOrphans(sources);
  if (track) {
    auto record = new CTopolTrackMergeEdges();
    record->Resize(EdgeCount());
    for (int e = 0; e < EdgeCount(); ++e)
      for (int c : sources[e]) record->AddEdgeCandidate(e, c);
    track->AddTrackStru(record);
  }
  SetBox3dState(kBoxNone);
  return merged;
}

}  // namespace ormo
