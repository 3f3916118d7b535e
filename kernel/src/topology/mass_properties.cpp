// Mass properties of bodies of every kind by our own integration: B-rep bodies face by face,
// polyhedral bodies and boxes facet by facet (tetrahedra from a reference point), extruded
// bodies from their section. Nothing is copied or converted, so the memory taken stays a few
// values per face (a counter per edge for the closedness test).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "topology/face_integrals.h"

namespace ormo {

namespace brep {

CVec3<double> ReferencePoint(const CBrepBody& body) {
  // Measured from a point among the body's edges: the faces of fitted edges leave slivers
  // between them, and the flux of the position through them grows with the distance from the
  // point it is measured from.
  CVec3<double> sum{0, 0, 0};
  int ends = 0;
  for (int e = 0; e < body.EdgeCount(); ++e) {
    const CCurve3d* c = body.GetEdge(e) ? body.GetEdge(e)->Curve() : nullptr;
    if (!c) continue;
    const CVec3<double> p = c->StartPoint();
    if (!IsFinite(p)) continue;
    sum = sum + p;
    ++ends;
  }
  return ends > 0 ? sum * (1.0 / ends) : sum;
}

bool BodyMoments(const CBrepBody& body, Quantities quantities, CVec3<double>& o, Moments& out) {
  o = ReferencePoint(body);
  out = Moments();
  bool served = true;
  for (int f = 0; f < body.FaceCount(); ++f) {
    Moments m;
    served = FaceMoments(*body.GetFace(f), o, quantities, m) && served;
    out += m;
  }
  return served;
}

}  // namespace brep

double CBrepBody::Volume() const {
  CVec3<double> o;
  brep::Moments m;
  brep::BodyMoments(*this, brep::Quantities::kVolume, o, m);
  return m.volume;
}

double CBrepBody::SurfaceArea() const {
  CVec3<double> o;
  brep::Moments m;
  brep::BodyMoments(*this, brep::Quantities::kAll, o, m);
  return m.area;
}

namespace {

using V3 = CVec3<double>;

// The properties from moments about o: the volume and its centroid for a closed solid, the
// faces' centroid otherwise (and no volume).
bool FromMoments(const brep::Moments& m, const V3& o, bool solid, BodyMassProperties& p) {
  p.area = m.area;
  p.volume = solid ? m.volume : 0.0;
  if (solid && m.volume != 0)
    p.centroid = o + m.volumeMoment * (1.0 / m.volume);
  else if (m.area != 0)
    p.centroid = o + m.areaMoment * (1.0 / m.area);
  else
    p.centroid = o;
  return std::isfinite(p.area) && std::isfinite(p.volume) && IsFinite(p.centroid);
}

// Adds one planar facet, its loops given as point lists (outer counter-clockwise seen from
// outside, holes the other way), by triangles fanned from each loop's first point: the
// tetrahedra on o for the volume terms, the triangles' areas along the facet's normal for the
// area terms.
void AddFacet(const std::vector<std::vector<V3>>& loops, const V3& o, brep::Moments& m) {
  V3 normal;
  for (const auto& loop : loops)
    for (size_t i = 1; i + 1 < loop.size(); ++i)
      normal = normal + ((loop[i] - loop[0]) ^ (loop[i + 1] - loop[0]));
  const double twice = normal.Length();
  const V3 unit = twice > 0 ? normal * (1.0 / twice) : normal;
  for (const auto& loop : loops)
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
      const V3 a = loop[0] - o, b = loop[i] - o, c = loop[i + 1] - o;
      const double six = a * (b ^ c);
      const double area = 0.5 * (((b - a) ^ (c - a)) * unit);
      m.volume += six / 6;
      m.volumeMoment = m.volumeMoment + (a + b + c) * (six / 24);
      m.area += area;
      m.areaMoment = m.areaMoment + (a + b + c) * (area / 3);
    }
}

// Whether every facet edge runs the other way in exactly one other facet: by the twins when
// SetTwinEdges paired them all, else by a sorted list of the edges' vertex pairs.
bool IsClosedPolyhedron(const CPolyhedronBody& body) {
  if (body.IsEmpty()) return false;
  bool paired = true;
  size_t edges = 0;
  for (int f = 0; f < body.FaceCount(); ++f)
    for (int l = 0; l < body.GetFace(f)->LoopCount(); ++l) {
      const CPolyhedralLoop* loop = body.GetFace(f)->GetLoop(l);
      edges += loop->EdgeCount();
      for (int i = 0; i < loop->EdgeCount() && paired; ++i) {
        const CPolyhedralEdge* e = loop->GetEdge(i);
        const CPolyhedralEdge* t = e->GetTwinEdge();
        paired = t && t->GetTwinEdge() == e && t->GetStartVertex() == e->GetEndVertex() &&
                 t->GetEndVertex() == e->GetStartVertex();
      }
    }
  if (paired) return true;
  using Ends = std::pair<const void*, const void*>;
  std::vector<Ends> ends;
  ends.reserve(edges);
  for (int f = 0; f < body.FaceCount(); ++f)
    for (int l = 0; l < body.GetFace(f)->LoopCount(); ++l) {
      const CPolyhedralLoop* loop = body.GetFace(f)->GetLoop(l);
      for (int i = 0; i < loop->EdgeCount(); ++i)
        ends.push_back({loop->GetEdge(i)->GetStartVertex(), loop->GetEdge(i)->GetEndVertex()});
    }
  std::sort(ends.begin(), ends.end());
  for (size_t i = 0; i < ends.size(); ++i) {
    if (i + 1 < ends.size() && ends[i + 1] == ends[i]) return false;
    if (!std::binary_search(ends.begin(), ends.end(), Ends{ends[i].second, ends[i].first}))
      return false;
  }
  return true;
}

bool PolyhedronProperties(const CPolyhedronBody& body, BodyMassProperties& p) {
  V3 o;
  int count = 0;
  for (int i = 0; i < body.VertexCount(); ++i) {
    o = o + body.GetVertex(i)->Point();
    ++count;
  }
  if (count > 0) o = o * (1.0 / count);
  brep::Moments m;
  std::vector<std::vector<V3>> loops;
  for (int f = 0; f < body.FaceCount(); ++f) {
    const CPolyhedralFace* face = body.GetFace(f);
    loops.assign(face->LoopCount(), {});
    for (int l = 0; l < face->LoopCount(); ++l) {
      const CPolyhedralLoop* loop = face->GetLoop(l);
      for (int i = 0; i < loop->EdgeCount(); ++i) {
        const CPolyhedralVertex* v = loop->GetEdge(i)->GetStartVertex();
        if (!v) return false;
        loops[l].push_back(v->Point());
      }
    }
    AddFacet(loops, o, m);
  }
  return FromMoments(m, o, !body.IsShell() && IsClosedPolyhedron(body), p);
}

// A box in closed form: the parallelepiped on the edges a = sx X, b = sy Y, c = sz Z, oriented
// as CCuboidBody::CreateBrepBody orients it (a left-handed frame is turned outwards, a negative
// size turns it inside out).
bool CuboidProperties(const CCuboidBody& body, BodyMassProperties& p) {
  const CCoord3<double>& f = body.Frame();
  const V3& size = body.Size();
  const V3 a = f.X * size.x, b = f.Y * size.y, c = f.Z * size.z;
  const double turn = (f.X ^ f.Y) * f.Z > 0 ? 1.0 : -1.0;
  p.volume = body.IsShell() ? 0.0 : turn * (a * (b ^ c));
  p.area = 2 * ((a ^ b).Length() + (b ^ c).Length() + (c ^ a).Length());
  p.centroid = f.origin + (a + b + c) * 0.5;
  return std::isfinite(p.area) && std::isfinite(p.volume) && IsFinite(p.centroid);
}

// The side of a prism over a section curve: the integral of |c'(t) x rise| with c' placed in
// the frame's XY plane, exact on lines, by Gauss rules on the curve's pieces otherwise.
double SideArea(const CCurve2d& c, const CCoord3<double>& f, const V3& rise) {
  const double t0 = c.StartT(), t1 = c.EndT();
  if (!(t1 > t0)) return 0.0;
  auto placed = [&](const CVec2<double>& d) { return f.X * d.x + f.Y * d.y; };
  if (c.Type() == kCurve2dLine) return (placed(c.GetPoint(t1) - c.GetPoint(t0)) ^ rise).Length();
  std::vector<double> ts{t0};
  brep::CurveBreaks(c, t0, t1, ts);
  ts.push_back(t1);
  const brep::GaussRule rule = brep::Gauss(10);
  double area = 0;
  for (size_t s = 1; s < ts.size(); ++s) {
    const double mid = 0.5 * (ts[s - 1] + ts[s]), half = 0.5 * (ts[s] - ts[s - 1]);
    for (int i = 0; i < rule.count; ++i)
      area += rule.weights[i] * half *
              (placed(c.GetFirstDer(mid + half * rule.nodes[i])) ^ rise).Length();
  }
  return area;
}

// A prism: the section's area and first moments placed in the frame, the volume |A h det|
// with det = Z . (X x Y), the centroid the section's lifted half way, the sides over the
// section's curves.
bool ExtrudedProperties(const CExtrudedBody& body, BodyMassProperties& p) {
  const CPolygon* section = body.Section();
  if (!section || section->IsEmpty()) return false;
  double area = 0;
  CVec2<double> first;
  if (!brep::RegionArea(*section, area, first) || area == 0) return false;
  const CCoord3<double>& f = body.Frame();
  const V3 rise = f.Z * body.Height();
  p.volume = body.IsShell() ? 0.0 : body.Volume();
  p.centroid = f.LocalToWorld(first * (1.0 / area)) + rise * 0.5;
  p.area = 2 * std::fabs(area) * (f.X ^ f.Y).Length();
  for (int l = 0; l < section->LoopCount(); ++l)
    for (int k = 0; k < section->GetLoop(l)->CoedgeCount(); ++k)
      if (const CCurve2d* c = section->GetLoop(l)->GetCurve(k)) p.area += SideArea(*c, f, rise);
  return std::isfinite(p.area) && std::isfinite(p.volume) && IsFinite(p.centroid);
}

}  // namespace

namespace brep {

bool OwnMassProperties(const CBody& body, Quantities quantities, BodyMassProperties& properties) {
  properties = BodyMassProperties();
  bool ok = false;
  switch (body.Type()) {
    case CBody::kBodyBrep: {
      const auto& brep = static_cast<const CBrepBody&>(body);
      V3 o;
      Moments m;
      ok = !brep.IsEmpty() && BodyMoments(brep, quantities, o, m) &&
           FromMoments(m, o, !brep.IsShell() && brep.IsClosed(), properties);
      break;
    }
    case CBody::kBodyPolyhedron:
      ok = PolyhedronProperties(static_cast<const CPolyhedronBody&>(body), properties);
      break;
    case CBody::kBodyCuboid:
      ok = CuboidProperties(static_cast<const CCuboidBody&>(body), properties);
      break;
    case CBody::kBodyExtruded:
      ok = ExtrudedProperties(static_cast<const CExtrudedBody&>(body), properties);
      break;
    default:
      break;
  }
  if (!ok) properties = BodyMassProperties();
  return ok;
}

}  // namespace brep

}  // namespace ormo
