/*
 * Builds, checks and moves solids made of flat facets, and converts them to and from the form with
 * surfaces and curves. Faces hold loops, loops hold directed edges, and edges point at vertices
 * that AddVertex shares between facets by merging close points through a grid of cubes. Pairing,
 * closure and conversion compare vertex pointers, not coordinates, so neighbouring facets must
 * take their corners from the same body. Adding a face neither pairs its edges nor fits its plane:
 * SetTwinEdges and CalFacesPlaneCoef have to run once the facets are complete. The grid is keyed
 * by position, so it must be rebuilt after vertices move.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "topology/brep_internal.h"

namespace ormo {

namespace {

using V3 = CVec3<double>;

// The outward normal of a facet from its outer loop (Newell's method), not normalised.
// Whether every edge of the facet has both vertices.
bool HasVertices(const CPolyhedralFace& f) {
  for (int l = 0; l < f.LoopCount(); ++l)
    for (int i = 0; i < f.GetLoop(l)->EdgeCount(); ++i) {
      const CPolyhedralEdge* e = f.GetLoop(l)->GetEdge(i);
      if (!e->GetStartVertex() || !e->GetEndVertex()) return false;
    }
  // A face without loops also ends here, so callers still have to check that loop 0 exists.
  return true;
}

// Sums one cross term per edge, which gives a vector of twice the loop's area along its normal,
// even if some corners are collinear. The unit square (0,0), (1,0), (1,1), (0,1) at z = 0 gets its
// only nonzero term from the third edge, (1 - 0) * (1 + 1) = 2, hence (0, 0, 2). Vertices are
// dereferenced unchecked, so HasVertices must hold first.
V3 NewellNormal(const CPolyhedralLoop& loop) {
  V3 n;
  for (int i = 0; i < loop.EdgeCount(); ++i) {
    const V3& p = loop.GetEdge(i)->GetStartVertex()->Point();
    const V3& q = loop.GetEdge(i)->GetEndVertex()->Point();
    n += V3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
  }
  return n;
}

}  // namespace

// Loops and faces

int CPolyhedralLoop::AddEdge(CPolyhedralEdge* edge) {
  // Null is refused with -1; otherwise the result is the edge's index in the loop. Edges are
  // expected in traversal order, each ending at the vertex where the next one starts.
  if (!edge) return -1;
  edge->m_loop = this;
  m_edges.emplace_back(edge);
  return EdgeCount() - 1;
}

CPolyhedralEdge* CPolyhedralLoop::GetEdge(int index) const {
  return index >= 0 && index < EdgeCount() ? m_edges[index].Get() : nullptr;
}

CPolyhedralLoop* CPolyhedralFace::AddLoop() {
  CPolyhedralLoop* loop = new CPolyhedralLoop();
  AddLoop(loop);
  return loop;
}

// The order of adding matters: loop 0 is taken as the outer boundary when planes are fitted and
// when the body is converted.
int CPolyhedralFace::AddLoop(CPolyhedralLoop* loop) {
  if (!loop) return -1;
  loop->m_face = this;
  m_loops.emplace_back(loop);
  return LoopCount() - 1;
}

CPolyhedralLoop* CPolyhedralFace::GetLoop(int index) const {
  return index >= 0 && index < LoopCount() ? m_loops[index].Get() : nullptr;
}

void CPolyhedralVertex::SetDistEpsilon(double tol) {
  m_distEps = tol;
  // The body keeps the largest vertex tolerance so that AddVertex searches far enough to find this
  // vertex. Lowering a tolerance leaves the reach as it is, which only widens the search. The grid
  // is not rebuilt here; AddVertex does that when the reach has outgrown the cubes.
  if (m_body && tol > m_body->m_vertexReach) m_body->m_vertexReach = tol;
}

// CPolyhedronBody

CPolyhedronBody::CPolyhedronBody() = default;

// Makes a prism-like body from two rings of n corners, where top[i] stands over bottom[i]. Fewer
// than three corners or a null array leaves the body empty.
CPolyhedronBody::CPolyhedronBody(int n, const CVec3<double>* top, const CVec3<double>* bottom) {
  if (n < 3 || !top || !bottom) return;
  std::vector<CPolyhedralVertex*> b, t;
  for (int i = 0; i < n; ++i) b.push_back(AddVertex(bottom[i]));
  for (int i = 0; i < n; ++i) t.push_back(AddVertex(top[i]));
  auto facet = [&](const std::vector<CPolyhedralVertex*>& corners) {
    CPolyhedralLoop* loop = AddFace()->AddLoop();
    for (size_t i = 0; i < corners.size(); ++i)
      loop->AddEdge(new CPolyhedralEdge(corners[i], corners[(i + 1) % corners.size()]));
  };
  // The bottom ring runs backwards so that each shared edge is used once in each direction. The
  // side facet i runs b[i] to b[i+1] where the bottom runs b[i+1] to b[i], and t[i+1] to t[i]
  // where the top runs t[i] to t[i+1].
  facet(std::vector<CPolyhedralVertex*>(b.rbegin(), b.rend()));
  facet(t);
  for (int i = 0; i < n; ++i) facet({b[i], b[(i + 1) % n], t[(i + 1) % n], t[i]});
  SetTwinEdges(false);
  CalFacesPlaneCoef(true);
}

// Makes a deep copy in which edges refer to the new vertices and twins to the new edges, with two
// maps translating the old pointers.
CPolyhedronBody::CPolyhedronBody(const CPolyhedronBody& other)
    : CBody(other), m_vertexReach(other.m_vertexReach) {
  std::map<const CPolyhedralVertex*, CPolyhedralVertex*> vmap;
  for (const auto& v : other.m_vertices) {
    // Vertices are copied directly, not through AddVertex, which could merge two that lie within
    // tolerance and so change the indices and the topology.
    CPolyhedralVertex* copy = new CPolyhedralVertex(*v);
    copy->m_index = static_cast<int>(m_vertices.size());
    copy->m_body = this;
    m_vertices.emplace_back(copy);
    vmap[v.Get()] = copy;
  }
  std::map<const CPolyhedralEdge*, CPolyhedralEdge*> emap;
  for (const auto& f : other.m_faces) {
    CPolyhedralFace* face = AddFace();
    face->SetPlaneCoef(f->GetPlaneCoef());
    face->CopyPropertiesFrom(*f);
    for (int l = 0; l < f->LoopCount(); ++l) {
      CPolyhedralLoop* loop = face->AddLoop();
      const CPolyhedralLoop* src = f->GetLoop(l);
      for (int i = 0; i < src->EdgeCount(); ++i) {
        const CPolyhedralEdge* e = src->GetEdge(i);
        CPolyhedralEdge* copy =
            new CPolyhedralEdge(vmap[e->GetStartVertex()], vmap[e->GetEndVertex()]);
        loop->AddEdge(copy);
        emap[e] = copy;
      }
    }
  }
  // Twins wait for a second pass because an edge's twin may belong to a face that had not been
  // copied yet.
  for (auto& [src, copy] : emap)
    if (src->GetTwinEdge()) copy->SetTwinEdge(emap[src->GetTwinEdge()]);
  BuildVertexKDTree();
}

CPolyhedronBody::~CPolyhedronBody() {
  // A vertex may be held elsewhere and outlive the body; clearing the pointer keeps its
  // SetDistEpsilon from writing to a destroyed body.
  for (auto& v : m_vertices) v->m_body = nullptr;
}

CPolyhedronBody* CPolyhedronBody::Clone() const { return new CPolyhedronBody(*this); }

namespace {

// The index of the cube of side cell along one axis holding x; coordinates far beyond any
// cell count share the outermost cubes (still correct, since candidates are measured).
long long CellIndex(double x, double cell) {
  // Rounding down, not towards zero, keeps cubes the same size around the origin: with cell 0.001,
  // x = -0.0005 gives -1 and x = 0.0005 gives 0. The clamp comes before the cast because
  // converting a double outside the range of long long is undefined, and it leaves room for
  // AddVertex to step one cube further.
  return static_cast<long long>(std::max(-4e18, std::min(4e18, std::floor(x / cell))));
}

}  // namespace

void CPolyhedronBody::BuildVertexKDTree() {
  m_cells.clear();
  // Cubes no smaller than the merging distance; 1 um keeps the index coarse for the kernel's
  // usual tolerance of 1e-6 mm without making far vertices neighbours.
  m_cell = std::max({DistEpsilon(), m_vertexReach, 1e-3});
  for (const auto& v : m_vertices) IndexVertex(v.Get());
}

// Files the vertex under its present position and the present m_cell, so a later change of either
// needs a full rebuild.
void CPolyhedronBody::IndexVertex(CPolyhedralVertex* v) {
  const CVec3<double>& p = v->Point();
  m_cells[{CellIndex(p.x, m_cell), CellIndex(p.y, m_cell), CellIndex(p.z, m_cell)}].push_back(v);
}

// Returns the nearest existing vertex within tolerance, or a new one if there is none, so callers
// must not assume that the vertex count grows. A point with a non-finite coordinate gives null.
CPolyhedralVertex* CPolyhedronBody::AddVertex(const CVec3<double>& point) {
  if (!IsFinite(point)) return nullptr;
  double bodyTol = DistEpsilon();
  double reach = std::max(bodyTol, m_vertexReach);
  // Cubes must be at least as wide as the reach, or looking one cube to either side would miss
  // candidates. The negated comparison also rebuilds when the reach is NaN.
  if (!(m_cell > 0) || !(reach <= m_cell)) BuildVertexKDTree();
  // Per axis the point's own cube, and a neighbour where the point lies within reach of the
  // face between them: most points have only their own cube to search.
  long long first[3], last[3];
  const double c[3] = {point.x, point.y, point.z};
  for (int a = 0; a < 3; ++a) {
    first[a] = last[a] = CellIndex(c[a], m_cell);
    const double low = static_cast<double>(first[a]) * m_cell;
    // With cell 0.001 and reach 1e-6, x = 0.0020005 falls in cube 2, only 5e-7 above its lower
    // face, so cubes 1 and 2 are both searched on this axis.
    if (c[a] - low <= reach) --first[a];
    if (low + m_cell - c[a] <= reach) ++last[a];
  }
  CPolyhedralVertex* best = nullptr;
  double bestDist = INFINITY;
  for (long long i = first[0]; i <= last[0]; ++i)
    for (long long j = first[1]; j <= last[1]; ++j)
      for (long long k = first[2]; k <= last[2]; ++k) {
        auto it = m_cells.find({i, j, k});
        if (it == m_cells.end()) continue;
        for (CPolyhedralVertex* candidate : it->second) {
          double d = (candidate->Point() - point).Length();
          // Each candidate is measured against the larger of the body's tolerance and its own, so
          // a loose vertex attracts points from further away than a tight one. On equal distances
          // the first one found stays.
          if (d <= std::max(bodyTol, candidate->GetDistEpsilon()) && d < bestDist) {
            best = candidate;
            bestDist = d;
          }
        }
      }
  if (best) return best;
  CPolyhedralVertex* v = new CPolyhedralVertex(point);
  // The index is read before the vertex is stored, so it equals the position it is about to take.
  v->m_index = VertexCount();
  v->m_body = this;
  m_vertices.emplace_back(v);
  IndexVertex(v);
  return v;
}

CPolyhedralVertex* CPolyhedronBody::GetVertex(int index) const {
  return index >= 0 && index < VertexCount() ? m_vertices[index].Get() : nullptr;
}

CPolyhedralFace* CPolyhedronBody::AddFace() {
  CPolyhedralFace* face = new CPolyhedralFace();
  AddFace(face);
  return face;
}

int CPolyhedronBody::AddFace(CPolyhedralFace* face) {
  if (!face) return -1;
  face->m_index = FaceCount();
  m_faces.emplace_back(face);
  Touch();
  return face->m_index;
}

CPolyhedralFace* CPolyhedronBody::GetFace(int index) const {
  return index >= 0 && index < FaceCount() ? m_faces[index].Get() : nullptr;
}

// Links each edge to one that runs between the same two vertices the other way. Existing links are
// all dropped first, so it can be run again after facets change. If not strict, it returns true
// even when edges stay unpaired.
bool CPolyhedronBody::SetTwinEdges(bool strict) {
  std::multimap<std::pair<const void*, const void*>, CPolyhedralEdge*> byEnds;
  std::vector<CPolyhedralEdge*> all;
  for (const auto& f : m_faces)
    for (int l = 0; l < f->LoopCount(); ++l)
      for (int i = 0; i < f->GetLoop(l)->EdgeCount(); ++i) {
        CPolyhedralEdge* e = f->GetLoop(l)->GetEdge(i);
        e->SetTwinEdge(nullptr);
        all.push_back(e);
        byEnds.emplace(std::make_pair(e->GetStartVertex(), e->GetEndVertex()), e);
      }
  bool paired = true;
  for (CPolyhedralEdge* e : all) {
    if (e->GetTwinEdge()) continue;
    auto range = byEnds.equal_range(std::make_pair(e->GetEndVertex(), e->GetStartVertex()));
    CPolyhedralEdge* twin = nullptr;
    // Several edges may share the same ends, so one that already has a twin is passed over. The
    // test against e itself matters for an edge whose start and end coincide, since it finds
    // itself under the reversed key.
    for (auto it = range.first; it != range.second && !twin; ++it)
      if (it->second != e && !it->second->GetTwinEdge()) twin = it->second;
    if (!twin) {
      paired = false;
      continue;
    }
    e->SetTwinEdge(twin);
    twin->SetTwinEdge(e);
  }
  return paired || !strict;
}

// Fits a plane to the corners of each outer loop; holes do not take part. One bad facet does not
// stop the loop: the others still get their planes and the result is false.
bool CPolyhedronBody::CalFacesPlaneCoef(bool) {
  bool ok = true;
  for (const auto& f : m_faces) {
    const CPolyhedralLoop* loop = HasVertices(*f) ? f->GetLoop(0) : nullptr;
    std::vector<V3> pts;
    if (loop)
      for (int i = 0; i < loop->EdgeCount(); ++i)
        pts.push_back(loop->GetEdge(i)->GetStartVertex()->Point());
    double deviation = 0;
    CPlaneCoef plane =
        CPlaneCoef::CalPlaneCoef(pts.data(), static_cast<int>(pts.size()), deviation);
    // Orient by the loop: the fitted normal follows the point order, checked against Newell's.
    if (plane.IsValid() && loop && plane.Normal() * NewellNormal(*loop) < 0)
      plane = CPlaneCoef{-plane.a, -plane.b, -plane.c, -plane.d};
    f->SetPlaneCoef(plane);
    ok = ok && plane.IsValid();
  }
  return ok;
}

// Takes only the start vertices of edges, which in a closed loop covers every corner. Vertices
// that no facet uses do not enlarge the box.
CBox3<double> CPolyhedronBody::Box() const {
  CBox3<double> box;
  for (const auto& f : m_faces)
    for (int l = 0; l < f->LoopCount(); ++l)
      for (int i = 0; i < f->GetLoop(l)->EdgeCount(); ++i)
        if (const CPolyhedralVertex* v = f->GetLoop(l)->GetEdge(i)->GetStartVertex())
          box.Add(v->Point());
  return box;
}

// Counts directed edges by their vertex pairs and requires each to occur exactly once, with its
// reverse also exactly once. It does not read the twin links, so it works before SetTwinEdges has
// run.
bool CPolyhedronBody::IsClosed() const {
  if (m_faces.empty()) return false;
  std::map<std::pair<const void*, const void*>, int> count;
  for (const auto& f : m_faces)
    for (int l = 0; l < f->LoopCount(); ++l)
      for (int i = 0; i < f->GetLoop(l)->EdgeCount(); ++i) {
        const CPolyhedralEdge* e = f->GetLoop(l)->GetEdge(i);
        ++count[{e->GetStartVertex(), e->GetEndVertex()}];
      }
  for (const auto& [ends, n] : count) {
    auto back = count.find({ends.second, ends.first});
    if (n != 1 || back == count.end() || back->second != 1) return false;
  }
  return true;
}

// Goes from cheap checks to costly ones and stops at the first fault, which is written to the
// stream if there is one. A facet number of -1 marks a fault of the whole body. The later steps
// rely on the earlier ones, as points are read only once the vertices are known to exist.
bool CPolyhedronBody::IsStrictlyValid(std::ostream* stream) const {
  auto fault = [&](const char* text, int f) {
    if (stream) *stream << "facet " << f << ": " << text << '\n';
    return false;
  };
  if (m_faces.empty()) return fault("no facet", -1);
  double tol = DistEpsilon();
  for (const auto& f : m_faces) {
    if (f->LoopCount() == 0) return fault("no loop", f->GetIndex());
    std::vector<V3> pts;
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CPolyhedralLoop* loop = f->GetLoop(l);
      int n = loop->EdgeCount();
      if (n < 3) return fault("loop of fewer than three edges", f->GetIndex());
      for (int i = 0; i < n; ++i) {
        const CPolyhedralEdge* e = loop->GetEdge(i);
        if (!e->GetStartVertex() || !e->GetEndVertex() || e->GetStartVertex() == e->GetEndVertex())
          return fault("degenerate edge", f->GetIndex());
        // The joint must be the same vertex object; two vertices at equal coordinates do not count
        // as joined.
        if (e->GetEndVertex() != loop->GetEdge((i + 1) % n)->GetStartVertex())
          return fault("loop not closed", f->GetIndex());
        // Corners of all loops are collected, so a hole lying off the plane of the outer loop is
        // also reported as not planar.
        pts.push_back(e->GetStartVertex()->Point());
      }
    }
    double deviation = 0;
    CPlaneCoef plane =
        CPlaneCoef::CalPlaneCoef(pts.data(), static_cast<int>(pts.size()), deviation);
    if (!plane.IsValid() || deviation > tol) return fault("not planar", f->GetIndex());
  }
  if (!IsClosed()) return fault("edges not paired", -1);
  // The remaining checks are left to the converted body, which exists only for this test and is
  // released afterwards.
  CBrepBody* brep = CreateBrepBody(false);
  bool ok = brep && brep->IsStrictlyValid(stream);
  if (brep) brep->Free();
  return ok;
}

// Refuses a map that is not rigid before anything has changed. Vertices are shared, so moving each
// one once moves all the facets.
bool CPolyhedronBody::Transform(const CMatrix4<double>& m) {
  if (!brep::IsRigid(m)) return false;
  for (auto& v : m_vertices) v->SetPoint(m.TransformPoint(v->Point()));
  if (m.LinearDeterminant() < 0) {
    // A reflection turns every loop inside out: run each one backwards.
    for (auto& f : m_faces)
      for (int l = 0; l < f->LoopCount(); ++l) {
        CPolyhedralLoop* loop = f->GetLoop(l);
        // Both steps are needed: reversing the order of AB, BC, CA gives CA, BC, AB, and swapping
        // the ends then gives AC, CB, BA, a closed loop the other way round. Every edge is
        // swapped, so twins still run opposite to each other.
        std::reverse(loop->m_edges.begin(), loop->m_edges.end());
        for (auto& e : loop->m_edges) {
          CPolyhedralVertex* start = e->GetStartVertex();
          e->SetStartVertex(e->GetEndVertex());
          e->SetEndVertex(start);
        }
      }
  }
  // The grid still files the vertices under their old positions, and the stored planes belong to
  // the old place, so both are computed anew.
  BuildVertexKDTree();
  CalFacesPlaneCoef(true);
  Touch();
  return true;
}

// Gives each facet a plane and each pair of opposite edges one shared line edge. A facet with too
// few outer edges, a missing vertex or no usable normal releases the partial body and returns
// null.
CBrepBody* CPolyhedronBody::CreateBrepBody(CTopolTrack* track) const {
  std::vector<int> faceSources;
  CBrepBody* body = new CBrepBody();
  body->SetDistEpsilon(DistEpsilon());
  body->CopyPropertiesFrom(*this);
  // Edges by first use, in the direction of that use.
  std::map<std::pair<const void*, const void*>, int> edgeOf;
  for (const auto& f : m_faces) {
    const CPolyhedralLoop* outer = f->GetLoop(0);
    if (!outer || outer->EdgeCount() < 3 || !HasVertices(*f)) {
      body->Free();
      return nullptr;
    }
    V3 n = f->GetPlaneCoef().IsValid() ? f->GetPlaneCoef().Normal() : NewellNormal(*outer);
    double ln = n.Length();
    if (!(ln > 0)) {
      body->Free();
      return nullptr;
    }
    n = n / ln;
    V3 o = outer->GetEdge(0)->GetStartVertex()->Point();
    V3 d = outer->GetEdge(0)->GetEndVertex()->Point() - o;
    // Removing the part of the first edge along n leaves an axis lying in the plane. Together with
    // n ^ u it forms a right-handed frame, so the plane's normal is n. A first edge of no length,
    // or one parallel to n, leaves no axis and the conversion fails.
    V3 u = d - n * (d * n);
    if (!(u.Length() > 0)) {
      body->Free();
      return nullptr;
    }
    u = u / u.Length();
    CPlane* plane = new CPlane(o, u, n ^ u, {-1e100, 1e100}, {-1e100, 1e100});
    int fi = body->AddFace(plane, true, false);
    CFace* face = body->GetFace(fi);
    face->CopyPropertiesFrom(*f);
    faceSources.push_back(f->GetIndex());
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CPolyhedralLoop* src = f->GetLoop(l);
      int li = face->AddLoop();
      CLoopEx* loop = face->GetLoopEx(li);
      for (int i = 0; i < src->EdgeCount(); ++i) {
        const CPolyhedralEdge* e = src->GetEdge(i);
        const V3& a = e->GetStartVertex()->Point();
        const V3& b = e->GetEndVertex()->Point();
        auto key = std::make_pair<const void*, const void*>(e->GetStartVertex(), e->GetEndVertex());
        auto back = edgeOf.find({key.second, key.first});
        int ei;
        bool sameDir;
        // The second use, in the opposite direction, takes the free side 1 of the edge made by the
        // first. A further use between the same vertices finds that side taken, or no reversed
        // key, and gets an edge of its own.
        if (back != edgeOf.end() && body->GetEdge(back->second)->IsSideEmpty(1)) {
          ei = back->second;
          sameDir = false;
          // CoedgeCount is read before AddCurve below, so it is the index that the new coedge will
          // have; adding the curve first would make the edge point one too far.
          body->GetEdge(ei)->SetSide(1, fi, li, loop->CoedgeCount());
        } else {
          ei = body->AddEdge(new CLine3d(a, b), fi, li, loop->CoedgeCount(), -1, -1, -1, false);
          edgeOf[key] = ei;
          sameDir = true;
        }
        // The 2-D line follows the loop from a to b even where the shared edge runs the other way;
        // sameDir records that difference.
        loop->AddCurve(new CLine2d(plane->GetProjectivePoint(a), plane->GetProjectivePoint(b)), ei,
                       sameDir, false);
      }
    }
  }
  body->CalDisEpsilon();
  RecordConversion(track, faceSources);
  return body;
}

// The primitive form of any body.

namespace {

// A flat surface: a plane, or a cylinder over a line (the plane that the line sweeps).
bool IsFlat(const CSurface* surface) {
  // A cylinder's type is checked before the cast, and its directrix may be null, which counts as
  // not flat.
  if (!surface) return false;
  if (surface->Type() == kSurfacePlane) return true;
  if (surface->Type() != kSurfaceCylinder) return false;
  const CCurve2d* directrix = static_cast<const CCylinder*>(surface)->GetDirectrix();
  return directrix && directrix->Type() == kCurve2dLine;
}

}  // namespace

// Returns a polyhedron if all faces are flat and all edges are straight lines, and otherwise the
// converted body itself, as also when it has no faces. Null means that the conversion failed.
CBody* CBody::CreatePrimitiveBody() const {
  CBrepBody* brep = CreateBrepBody(false);
  if (!brep) return nullptr;
  bool faceted = brep->FaceCount() > 0;
  for (int f = 0; f < brep->FaceCount() && faceted; ++f) {
    const CFace* face = brep->GetFace(f);
    faceted = IsFlat(face->Surface());
    for (int l = 0; l < face->LoopCount() && faceted; ++l)
      for (int k = 0; k < face->GetLoop(l)->CoedgeCount() && faceted; ++k) {
        const CEdge* e = face->GetCoedgeEx(l, k)->Edge();
        faceted = e && e->Curve() && e->Curve()->Type() == kCurve3dLine;
      }
  }
  if (!faceted) return brep;
  // Facets follow the faces; each loop runs through the starts of its coedges' traversals.
  CPolyhedronBody* poly = new CPolyhedronBody();
  // Must come before the first AddVertex, which merges corners by this tolerance.
  poly->SetDistEpsilon(brep->DistEpsilon());
  for (int f = 0; f < brep->FaceCount(); ++f) {
    const CFace* face = brep->GetFace(f);
    CPolyhedralFace* facet = poly->AddFace();
    facet->CopyPropertiesFrom(*face);
    for (int l = 0; l < face->LoopCount(); ++l) {
      const CLoopEx* loop = face->GetLoopEx(l);
      std::vector<CPolyhedralVertex*> corners;
      int n = loop->CoedgeCount();
      for (int i = 0; i < n; ++i) {
        // The outward traversal runs backwards on a face of sense false.
        int k = face->GetSameDir() ? i : n - 1 - i;
        const CCoedgeEx* c = loop->GetCoedgeEx(k);
        const CCurve3d* curve = c->Edge()->Curve();
        // A coedge's traversal starts at the edge's start if both flags agree. If both are false,
        // the coedge runs against the edge and the loop is walked backwards, so the two reversals
        // cancel.
        bool along = c->GetEdgeSameDir() == face->GetSameDir();
        CPolyhedralVertex* v = poly->AddVertex(along ? curve->StartPoint() : curve->EndPoint());
        // Corners merged by AddVertex would give an edge of no length, so repeats in a row are
        // dropped here, and a last corner equal to the first is dropped after the loop.
        if (!v || (!corners.empty() && corners.back() == v)) continue;
        corners.push_back(v);
      }
      if (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
      CPolyhedralLoop* pl = facet->AddLoop();
      for (size_t i = 0; i < corners.size(); ++i)
        pl->AddEdge(new CPolyhedralEdge(corners[i], corners[(i + 1) % corners.size()]));
    }
  }
  poly->SetTwinEdges(false);
  poly->CalFacesPlaneCoef(true);
  // The polyhedron has its own vertices and copied properties by now, so the intermediate body can
  // go.
  brep->Free();
  return poly;
}

}  // namespace ormo
