#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "topology/brep_internal.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

// A distance compared with the tolerance, with room for the rounding of coordinates of size p.
bool Within(double d, double tol, const V3& p) {
  double size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0});
  return d <= tol * (1 + 1e-9) + 1e-12 * size;
}

class Reporter {
 public:
  explicit Reporter(std::ostream* stream) : m_stream(stream) {}
  template <class... Args>
  void Fault(const Args&... args) {
    m_ok = false;
    if (!m_stream) return;
    (*m_stream << ... << args);
    *m_stream << '\n';
  }
  bool Ok() const { return m_ok; }
  std::ostream* Stream() const { return m_stream; }
  void Fail() { m_ok = false; }

 private:
  std::ostream* m_stream;
  bool m_ok = true;
};

// Whether the face has a surface and every loop and coedge is sound in itself.
bool FaceStructure(const CFace& face, int f, Reporter& r) {
  bool ok = true;
  if (!face.Surface()) {
    r.Fault("face ", f, ": no surface");
    ok = false;
  }
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoop* loop = face.GetLoop(l);
    if (!brep::Exactly<CLoopEx>(*loop) || loop->Polygon() != &face || loop->GetIndex() != l) {
      r.Fault("face ", f, " loop ", l, ": broken back link");
      ok = false;
      continue;
    }
    if (loop->CoedgeCount() == 0) {
      r.Fault("face ", f, " loop ", l, ": empty");
      ok = false;
    }
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCoedge* c = loop->GetCoedge(k);
      if (!c->Curve() || c->List() != loop || c->GetIndex() != k || !brep::Exactly<CCoedgeEx>(*c)) {
        r.Fault("face ", f, " loop ", l, " coedge ", k, ": no curve or broken back link");
        ok = false;
      }
    }
  }
  return ok;
}

// The ends of the coedges of faces in (u, v) and their images, found once for the joint
// checks and the coedge checks. Faces are added in turn; Of(slot) views the ends of the face
// added as that slot, loop l's coedge k at At(l, k).
class FaceEnds {
 public:
  struct End {
    CVec2<double> uv0, uv1;  // pcurve start and end
    V3 p0, p1;               // their images
  };
  class View {
   public:
    const End& At(int l, int k) const { return m_ends[m_loops[l] + k]; }

   private:
    friend class FaceEnds;
    View(const End* ends, const int* loops) : m_ends(ends), m_loops(loops) {}
    const End* m_ends;
    const int* m_loops;
  };

  // Room for the given numbers of faces, loops and coedges.
  FaceEnds(int faces, int loops, int coedges) : m_faceLoops(faces + 1, -1) {
    m_loopStart.reserve(loops);
    m_ends.reserve(coedges);
  }

  void Add(int slot, const CFace& face) {
    const CSurface& s = *face.Surface();
    m_faceLoops[slot] = static_cast<int>(m_loopStart.size());
    for (int l = 0; l < face.LoopCount(); ++l) {
      const CLoop* loop = face.GetLoop(l);
      const size_t first = m_ends.size();
      const int n = loop->CoedgeCount();
      m_loopStart.push_back(static_cast<int>(first));
      for (int k = 0; k < n; ++k) {
        const CCurve2d& c = *loop->GetCurve(k);
        End e;
        e.uv0 = c.StartPoint();
        e.uv1 = c.EndPoint();
        e.p0 = s.GetPoint(e.uv0.x, e.uv0.y);
        m_ends.push_back(e);
      }
      // An end where the next pcurve starts exactly has that start's image.
      for (int k = 0; k < n; ++k) {
        End& e = m_ends[first + k];
        const End& next = m_ends[first + (k + 1) % n];
        e.p1 = e.uv1 == next.uv0 ? next.p0 : s.GetPoint(e.uv1.x, e.uv1.y);
      }
    }
  }
  // Valid until the next Add.
  View Of(int slot) const { return View(m_ends.data(), m_loopStart.data() + m_faceLoops[slot]); }

 private:
  std::vector<int> m_faceLoops;  // first loop of each slot
  std::vector<int> m_loopStart;  // first end of each loop
  std::vector<End> m_ends;
};

// 0x0002 of a structurally sound face: consecutive pcurves meet in (u, v) within the 3-D
// tolerance mapped through the surface's derivatives at the joint.
void FaceClosure(const CFace& face, const FaceEnds::View& ends, int f, double tol, Reporter& r) {
  const CSurface& s = *face.Surface();
  for (int l = 0; l < face.LoopCount(); ++l) {
    int n = face.GetLoop(l)->CoedgeCount();
    for (int k = 0; k < n; ++k) {
      CVec2<double> a = ends.At(l, k).uv1;
      const FaceEnds::End& next = ends.At(l, (k + 1) % n);
      CVec2<double> b = next.uv0;
      // Pcurves that meet exactly leave no gap, whatever the surface's scale there.
      if (a == b) continue;
      double m = std::max(s.GetDerU(b.x, b.y).Length(), s.GetDerV(b.x, b.y).Length());
      double gap = (a - b).Length() * m;
      if (!Within(gap, tol, next.p0)) {
        r.Fault("face ", f, " loop ", l, " coedge ", k, ": gap of ", gap, " in (u, v)");
        break;
      }
    }
  }
}

// 0x0008 for the loops of a face beyond the polygon rules: a face is connected, so loop 0 is its
// only outer loop and every other loop is a hole. A polygon may hold islands; a face may not
// (an island is a face of its own).
void FaceOuterLoop(const CFace& face, int f, Reporter& r) {
  for (int l = 1; l < face.LoopCount(); ++l)
    if (face.GetLoop(l)->ClockSign() > 0) r.Fault("face ", f, " loop ", l, ": a second outer loop");
}

// 0x1000 for a closed solid of planar faces that is sound otherwise: it encloses a volume, of
// either sign. Coincident faces of opposite senses close and orient a body of no thickness,
// which bounds nothing; rounding leaves its volume within a few units of 1e-16 of the cube of
// its size, so what does not pass 1e-12 of that cube (a slab 1e-12 of its size thick) is taken
// for none. An inside-out body passes (IsStrictlyValid tells it apart). On planes the volume
// comes in closed form at a fraction of the cost of the other checks; on curved faces the
// quadrature would cost many times the whole check, so there IsStrictlyValid decides alone.
// NaN when not computed.
double EnclosesVolume(const CBrepBody& body, Reporter& r) {
  for (int f = 0; f < body.FaceCount(); ++f)
    if (body.GetFace(f)->Surface()->Type() != kSurfacePlane) return std::nan("");
  double v = body.Volume();
  CBox3<double> box = body.Box();
  double size = box.IsEmpty() ? 0 : (box.max - box.min).Length();
  if (!(std::fabs(v) > 1e-12 * size * size * size)) r.Fault("body: encloses no volume (", v, ")");
  return v;
}

// Whether an edge's curve, from e0 to e1, is no longer than tol: its chord first (the curve is
// at least as long).
bool NoLongerThan(const CCurve3d& c, const V3& e0, const V3& e1, double tol) {
  if ((e1 - e0).Length() > tol) return false;
  return !(c.Length() > tol);
}

// 0x0004 for one coedge of a face in a body, its ends' images given: its image lies on its
// edge's curve in the flagged direction. A zero-length edge is compared with its point only.
void CoedgeGeometry(const CSurface& s, const CCoedgeEx& c, const FaceEnds::End& ends,
                    const CEdge& edge, const V3& e0, const V3& e1, int f, double tol, Reporter& r) {
  const CCurve2d& pc = *c.Curve();
  const CCurve3d* ec = edge.Curve();
  if (!ec) return;
  double t0 = pc.StartT();
  double t1 = pc.EndT();
  bool simple =
      pc.Type() == kCurve2dLine && s.Type() == kSurfacePlane && ec->Type() == kCurve3dLine;
  int samples = simple ? 1 : 5;
  if (NoLongerThan(*ec, e0, e1, tol)) {
    for (int i = 0; i <= samples + 1; ++i) {
      V3 p = i == 0             ? ends.p0
             : i == samples + 1 ? ends.p1
                                : brep::ImagePoint(s, pc, t0 + (t1 - t0) * i / (samples + 1));
      if (!Within((p - e0).Length(), tol, p)) {
        r.Fault("face ", f, " edge ", edge.GetIndex(), ": image off its zero-length edge");
        return;
      }
    }
    return;
  }
  const V3& p0 = ends.p0;
  const V3& p1 = ends.p1;
  bool same = c.GetEdgeSameDir();
  const V3& q0 = same ? e0 : e1;
  const V3& q1 = same ? e1 : e0;
  double d0 = (p0 - q0).Length(), d1 = (p1 - q1).Length();
  if (!Within(d0, tol, p0) || !Within(d1, tol, p1)) {
    r.Fault("face ", f, " edge ", edge.GetIndex(), ": coedge ends off the edge ends (flag ",
            same ? "true" : "false", ")");
    return;
  }
  // A straight image whose ends lie within the tolerance of the edge's ends lies within it all
  // along (see IsStraightCoedge); an image on the edge by construction lies within its bound.
  // The middle of a closed edge is always sampled, for the direction.
  bool closed = (e0 - e1).Length() <= tol;
  double bound = 0;
  if (d0 <= tol && d1 <= tol && brep::IsStraightCoedge(s, pc, *ec)) return;
  if (!closed && ((brep::ImageOnEdge(s, pc, *ec, bound) && bound <= tol) ||
                  (brep::TurnsOnEdge(s, pc, *ec, same, bound) && bound <= tol)))
    return;
  // A sample within the tolerance of some point of the curve passes without the search for the
  // nearest one.
  for (int i = 1; i <= samples; ++i) {
    double t = t0 + (t1 - t0) * i / (samples + 1);
    V3 p = brep::ImagePoint(s, pc, t);
    double at = 0;
    bool direction = i == (samples + 1) / 2 && closed;
    double d = direction ? brep::NearestDistance(*ec, p, tol, &at)
                         : brep::SampleDistance(*ec, p, static_cast<double>(i) / (samples + 1),
                                                same, tol, tol);
    if (!Within(d, tol, p)) {
      r.Fault("face ", f, " edge ", edge.GetIndex(), ": image ", d, " off the edge curve");
      return;
    }
    if (direction) {
      // A closed edge: the direction comes from the tangents.
      CVec2<double> uv = pc.GetPoint(t);
      CVec2<double> d2 = pc.GetFirstDer(t);
      V3 image = s.GetDerU(uv.x, uv.y) * d2.x + s.GetDerV(uv.x, uv.y) * d2.y;
      double dot = image * ec->GetFirstDer(at);
      if ((dot > 0) != same) {
        r.Fault("face ", f, " edge ", edge.GetIndex(), ": coedge runs against its flag");
        return;
      }
    }
  }
}

// 0x0004 for the joints of a face's loops: consecutive coedges meet in 3-D.
void FaceJoints3d(const CFace& face, const FaceEnds::View& ends, int f, double tol, Reporter& r) {
  for (int l = 0; l < face.LoopCount(); ++l) {
    int n = face.GetLoop(l)->CoedgeCount();
    for (int k = 0; k < n; ++k) {
      const V3& pa = ends.At(l, k).p1;
      const V3& pb = ends.At(l, (k + 1) % n).p0;
      if (!Within((pa - pb).Length(), tol, pa)) {
        r.Fault("face ", f, " loop ", l, " coedge ", k, ": gap of ", (pa - pb).Length(), " in 3-D");
        break;
      }
    }
  }
}

// A coedge naming an edge: where it sits (face slot, loop, position).
struct Use {
  const CCoedgeEx* coedge;
  const CFace* face;
  int slot;
  int loop;
  int position;
};

// The coedges that name one edge: the first two, and how many there are.
struct Users {
  Use use[2] = {{nullptr, nullptr, 0, 0, 0}, {nullptr, nullptr, 0, 0, 0}};
  size_t n = 0;

  void push_back(const Use& u) {
    if (n < 2) use[n] = u;
    ++n;
  }
  size_t size() const { return n; }
  bool empty() const { return n == 0; }
  const Use* begin() const { return use; }
  const Use* end() const { return use + std::min<size_t>(n, 2); }
  const Use& operator[](size_t i) const { return use[i]; }
};

}  // namespace

bool CBrepBody::CheckFace(const CFace& face, int mask, std::ostream* stream) const {
  Reporter r(stream);
  Reporter quiet(nullptr);
  int f = face.GetIndex();
  if (!FaceStructure(face, f, (mask & 0x0001) ? r : quiet)) return (mask & 0x0001) == 0;
  double tol = DistEpsilon();
  FaceEnds all(1, face.LoopCount(), 0);
  all.Add(0, face);
  FaceEnds::View ends = all.Of(0);
  if (mask & 0x0002) FaceClosure(face, ends, f, tol, r);
  if (mask & 0x0018) {
    std::ostream* out = r.Stream();
    if (!face.CheckLoops(mask & 0x0018, out, false, 1.0)) r.Fail();
  }
  if (mask & 0x0008) FaceOuterLoop(face, f, r);
  if (mask & 0x0004) {
    const CSurface& s = *face.Surface();
    for (int l = 0; l < face.LoopCount(); ++l) {
      const CLoopEx* loop = face.GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        const CCoedgeEx* c = loop->GetCoedgeEx(k);
        const CEdge* edge = GetEdge(c->GetEdgeIndex());
        if (edge && edge->Curve())
          CoedgeGeometry(s, *c, ends.At(l, k), *edge, edge->Curve()->StartPoint(),
                         edge->Curve()->EndPoint(), f, tol, r);
      }
    }
    FaceJoints3d(face, ends, f, tol, r);
  }
  return r.Ok();
}

bool CBrepBody::IsValid(int mask, std::ostream* stream, void*) const {
  return CheckBody(mask, stream, nullptr);
}

bool CBrepBody::CheckBody(int mask, std::ostream* stream, double* volume) const {
  if (volume) *volume = std::nan("");
  Reporter r(stream);
  // Structural faults are reported under 0x0001 only; the other bits check what is sound.
  Reporter quiet(nullptr);
  Reporter& structure = (mask & 0x0001) ? r : quiet;
  int nf = FaceCount();
  int ne = EdgeCount();
  std::vector<Users> users(ne);
  std::vector<bool> faceSound(nf, false);
  int coedges = 0;  // of the sound faces
  for (int f = 0; f < nf; ++f) {
    const CFace* face = m_faces[f].Get();
    if (face->Body() != this || face->GetIndex() != f)
      structure.Fault("face ", f, ": broken back link");
    faceSound[f] = FaceStructure(*face, f, structure);
    if (!faceSound[f]) continue;
    for (int l = 0; l < face->LoopCount(); ++l) {
      const CLoopEx* loop = face->GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        const CCoedgeEx* c = loop->GetCoedgeEx(k);
        int e = c->GetEdgeIndex();
        ++coedges;
        if (e < 0 || e >= ne)
          structure.Fault("face ", f, " loop ", l, " coedge ", k, ": edge index ", e,
                          " out of range");
        else
          users[e].push_back({c, face, f, l, k});
      }
    }
  }
  std::vector<bool> orphan(ne, false);
  for (int e = 0; e < ne; ++e) {
    const CEdge* edge = m_edges[e].Get();
    if (!edge->Curve() || edge->Body() != this || edge->GetIndex() != e)
      structure.Fault("edge ", e, ": no curve or broken back link");
    if (users[e].empty() && edge->IsSideEmpty(0) && edge->IsSideEmpty(1)) {
      orphan[e] = true;
      continue;
    }
    if (users[e].size() > 2) structure.Fault("edge ", e, ": used by ", users[e].size(), " coedges");
    const CCoedgeEx* bound[2] = {nullptr, nullptr};
    for (int s = 0; s < 2; ++s) {
      if (edge->IsSideEmpty(s)) continue;
      bound[s] = edge->GetCoedge(s);
      if (!bound[s])
        structure.Fault("edge ", e, " side ", s, ": names no coedge of face ",
                        edge->GetFaceIndex(s));
    }
    for (const Use& u : users[e])
      if (u.coedge != bound[0] && u.coedge != bound[1])
        structure.Fault("edge ", e, ": a coedge of face ", u.face->GetIndex(), " is on no side");
  }

  double tol = DistEpsilon();
  // The coedge ends' images of the sound faces, shared by the joint and coedge checks.
  int loops = 0;
  for (int f = 0; f < nf; ++f) loops += faceSound[f] ? m_faces[f]->LoopCount() : 0;
  FaceEnds ends(nf, loops, coedges);
  if (mask & 0x0006)
    for (int f = 0; f < nf; ++f)
      if (faceSound[f]) ends.Add(f, *m_faces[f]);
  for (int f = 0; f < nf; ++f) {
    if (!faceSound[f]) continue;
    const CFace& face = *m_faces[f];
    if (mask & 0x0002) FaceClosure(face, ends.Of(f), f, tol, r);
    if ((mask & 0x0018) && !face.CheckLoops(mask & 0x0018, r.Stream(), false, 1.0)) {
      r.Fail();
      if (r.Stream()) *r.Stream() << "face " << f << ": loops\n";
    }
    if (mask & 0x0008) FaceOuterLoop(face, f, r);
    if (mask & 0x0004) FaceJoints3d(face, ends.Of(f), f, tol, r);
  }
  for (int e = 0; e < ne; ++e) {
    const CEdge& edge = *m_edges[e];
    if (orphan[e] || !edge.Curve()) continue;
    const V3 e0 = edge.Curve()->StartPoint(), e1 = edge.Curve()->EndPoint();
    if (mask & 0x0004)
      for (const Use& u : users[e])
        CoedgeGeometry(*u.face->Surface(), *u.coedge, ends.Of(u.slot).At(u.loop, u.position), edge,
                       e0, e1, u.face->GetIndex(), tol, r);
    if ((mask & 0x0008) && users[e].size() == 2 && !NoLongerThan(*edge.Curve(), e0, e1, tol)) {
      bool t0 = users[e][0].coedge->GetEdgeSameDir() == users[e][0].face->GetSameDir();
      bool t1 = users[e][1].coedge->GetEdgeSameDir() == users[e][1].face->GetSameDir();
      if (t0 == t1) r.Fault("edge ", e, ": both coedges traverse it the same way");
    }
  }
  if ((mask & 0x1000) && !m_isShell) {
    if (nf == 0) r.Fault("body: no face");
    for (int e = 0; e < ne; ++e)
      if (!orphan[e] && users[e].size() != 2)
        r.Fault("edge ", e, ": ", users[e].size(), " coedge(s) in a solid");
    if (r.Ok()) {
      double v = EnclosesVolume(*this, r);
      if (volume) *volume = v;
    }
  }
  return r.Ok();
}

bool CBrepBody::IsStrictlyValid(std::ostream* stream) const {
  double v = 0;
  if (!CheckBody(0x101F, stream, &v)) return false;
  if (std::isnan(v) && !m_isShell) v = Volume();
  for (const auto& f : m_faces)
    if (!f->CheckLoops(0, stream, true, 1.0)) return false;
  if (!m_isShell && !(v > 0)) {
    if (stream) *stream << "body: enclosed volume " << v << " is not positive\n";
    return false;
  }
  return true;
}

}  // namespace ormo
