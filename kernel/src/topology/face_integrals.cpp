#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/nurbs_surface.h"
#include "topology/brep_internal.h"
#include "topology/planar.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

bool IsAnalytic(const CSurface& s) {
  int t = s.Type();
  return t == kSurfacePlane || t == kSurfaceCylinder || t == kSurfaceCone;
}

// The interior knots of a B-spline surface in each direction: across them the integrands are
// only piecewise smooth, so the quadrature splits there. Empty for every other surface.
struct SurfaceBreaks {
  std::vector<double> u, v;
  bool Empty() const { return u.empty() && v.empty(); }
};

void InteriorKnots(const std::vector<double>& knots, std::vector<double>& out) {
  if (knots.size() < 2) return;
  for (size_t i = 1; i + 1 < knots.size(); ++i)
    if (knots[i] > knots.front() && knots[i] < knots.back() &&
        (out.empty() || knots[i] > out.back()))
      out.push_back(knots[i]);
}

SurfaceBreaks BreaksOf(const CSurface& s) {
  SurfaceBreaks b;
  if (s.Type() != kSurfaceNurbs) return b;
  const auto& n = static_cast<const CNurbsSurface&>(s);
  InteriorKnots(n.KnotsU(), b.u);
  InteriorKnots(n.KnotsV(), b.v);
  return b;
}

// Appends to `out` the parameters in (t0, t1) where the pcurve's coordinate `axis` (0 = u,
// 1 = v) crosses one of the sorted values: exactly on lines, by sampling and bisection on
// other curves. Bounded by kMaxBreaks.
constexpr size_t kMaxBreaks = 4096;

void CrossingParams(const CCurve2d& c, double t0, double t1, int axis,
                    const std::vector<double>& values, std::vector<double>& out) {
  if (values.empty()) return;
  auto coord = [&](double t) { return axis == 0 ? c.GetPoint(t).x : c.GetPoint(t).y; };
  const int samples = c.Type() == kCurve2dLine ? 1 : 64;
  double ta = t0, ca = coord(t0);
  for (int i = 1; i <= samples; ++i) {
    double tb = i == samples ? t1 : t0 + (t1 - t0) * i / samples, cb = coord(tb);
    double lo = std::min(ca, cb), hi = std::max(ca, cb);
    auto first = std::upper_bound(values.begin(), values.end(), lo);
    for (auto it = first; it != values.end() && *it < hi && out.size() < kMaxBreaks; ++it) {
      double a = ta, b = tb, fa = ca - *it;
      if (c.Type() == kCurve2dLine) {
        out.push_back(ta + (tb - ta) * (*it - ca) / (cb - ca));
        continue;
      }
      for (int k = 0; k < 60 && b - a > 1e-15 * (std::fabs(a) + 1); ++k) {
        double m = 0.5 * (a + b), fm = coord(m) - *it;
        if ((fm < 0) == (fa < 0)) {
          a = m;
          fa = fm;
        } else {
          b = m;
        }
      }
      out.push_back(0.5 * (a + b));
    }
    ta = tb;
    ca = cb;
  }
}

// The integral over the face's (u, v) region of integrand(u, v), by Green's theorem: the region
// integral equals the boundary integral of -G du with G(u, v) = integral from v0 to v of the
// integrand. Outer loops counter-clockwise and holes clockwise give the region's value.
// linePieces: the Gauss pieces along a straight pcurve. On a B-spline surface both integrals
// split at the knot lines they cross, so that each Gauss piece sees one polynomial piece.
template <class F>
double RegionIntegral(const CPolygon& polygon, double v0, int linePieces,
                      const SurfaceBreaks& breaks, const F& integrand) {
  // Inner integral over [v0, v]: two pieces, or one per knot span crossed.
  std::vector<double> cuts;
  auto inner = [&](double u, double v) {
    cuts.clear();
    double lo = std::min(v0, v), hi = std::max(v0, v);
    if (breaks.v.empty()) {
      cuts = {v0, 0.5 * (v0 + v), v};
    } else {
      cuts.push_back(lo);
      for (auto it = std::upper_bound(breaks.v.begin(), breaks.v.end(), lo);
           it != breaks.v.end() && *it < hi; ++it)
        cuts.push_back(*it);
      cuts.push_back(hi);
    }
    double g = 0.0;
    for (size_t q = 1; q < cuts.size(); ++q) {
      double a = cuts[q - 1], b = cuts[q], m = 0.5 * (a + b), r = 0.5 * (b - a), piece = 0.0;
      for (int j = 0; j < 10; ++j)
        piece += planar::kGaussWeights[j] * integrand(u, m + r * planar::kGaussNodes[j]);
      g += piece * r;
    }
    return v >= v0 || breaks.v.empty() ? g : -g;
  };
  double total = 0.0;
  std::vector<double> ts;
  for (int l = 0; l < polygon.LoopCount(); ++l) {
    const CLoop* loop = polygon.GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCurve2d* c = loop->GetCurve(k);
      if (!c) continue;
      double t0 = c->StartT();
      double t1 = c->EndT();
      if (!(t1 > t0) || !std::isfinite(t1 - t0)) continue;
      if (c->Type() == kCurve2dLine && std::fabs(c->EndPoint().x - c->StartPoint().x) == 0.0)
        continue;
      int pieces = c->Type() == kCurve2dLine ? linePieces : 16;
      ts = {t0};
      if (!breaks.Empty()) {
        CrossingParams(*c, t0, t1, 0, breaks.u, ts);
        CrossingParams(*c, t0, t1, 1, breaks.v, ts);
        std::sort(ts.begin() + 1, ts.end());
      }
      ts.push_back(t1);
      for (size_t s = 1; s < ts.size(); ++s) {
        double a = ts[s - 1], b = ts[s];
        if (!(b > a)) continue;
        // Without knots the curve keeps its fixed pieces; between knots a line needs one, a
        // curve its share of sixteen.
        int n = pieces;
        if (!breaks.Empty())
          n = c->Type() == kCurve2dLine
                  ? 1
                  : std::max(1, static_cast<int>(std::ceil(16 * (b - a) / (t1 - t0))));
        double h = (b - a) / n;
        for (int p = 0; p < n; ++p) {
          double mid = a + (p + 0.5) * h;
          for (int i = 0; i < 10; ++i) {
            double t = mid + 0.5 * h * planar::kGaussNodes[i];
            double du = c->GetFirstDer(t).x;
            if (du == 0.0) continue;
            CVec2<double> uv = c->GetPoint(t);
            total -= planar::kGaussWeights[i] * 0.5 * h * inner(uv.x, uv.y) * du;
          }
        }
      }
    }
  }
  return total;
}

double PlaneArea(const CPolygon& polygon) { return polygon.Area(); }

}  // namespace

namespace brep {

CVec3<double> ImagePoint(const CSurface& surface, const CCurve2d& pcurve, double t) {
  CVec2<double> uv = pcurve.GetPoint(t);
  return surface.GetPoint(uv.x, uv.y);
}

double FaceVolumeTerm(const CFace& face, const CVec3<double>& origin) {
  const CSurface* s = face.Surface();
  if (!s) return 0.0;
  double sign = face.GetSameDir() ? 1.0 : -1.0;
  if (s->Type() == kSurfacePlane) {
    V3 o = s->GetPoint(0, 0) - origin;
    V3 n = s->GetDerU(0, 0) ^ s->GetDerV(0, 0);
    return sign * (o * n) / 3.0 * PlaneArea(face);
  }
  double v0 = face.Box().Center().y;
  if (!std::isfinite(v0)) return 0.0;
  auto f = [s, &origin](double u, double v) {
    V3 p = s->GetPoint(u, v) - origin;
    return p * (s->GetDerU(u, v) ^ s->GetDerV(u, v)) / 3.0;
  };
  return sign * RegionIntegral(face, v0, IsAnalytic(*s) ? 2 : 16, BreaksOf(*s), f);
}

double FaceArea(const CFace& face) {
  const CSurface* s = face.Surface();
  if (!s) return 0.0;
  if (s->Type() == kSurfacePlane)
    return (s->GetDerU(0, 0) ^ s->GetDerV(0, 0)).Length() * PlaneArea(face);
  double v0 = face.Box().Center().y;
  if (!std::isfinite(v0)) return 0.0;
  auto f = [s](double u, double v) { return (s->GetDerU(u, v) ^ s->GetDerV(u, v)).Length(); };
  return RegionIntegral(face, v0, IsAnalytic(*s) ? 2 : 16, BreaksOf(*s), f);
}

CBox3<double> FaceBox(const CFace& face) {
  CBox3<double> box;
  const CSurface* s = face.Surface();
  if (!s) return box;
  const CBrepBody* body = face.Body();
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoopEx* loop = face.GetLoopEx(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCoedgeEx* c = loop->GetCoedgeEx(k);
      const CEdge* e = body ? body->GetEdge(c->GetEdgeIndex()) : nullptr;
      if (e && e->Curve()) {
        box.Add(e->Curve()->Box());
      } else if (c->Curve()) {
        std::vector<planar::Pt> pts;
        planar::SampleCurve(*c->Curve(), pts, true);
        for (const auto& p : pts) box.Add(s->GetPoint(p.x, p.y));
      }
    }
  }
  if (!IsAnalytic(*s)) {
    // Bulges between the boundary curves: sample the surface inside the face.
    CBox2<double> uv = face.Box();
    std::vector<std::vector<planar::Pt>> rings;
    for (int l = 0; l < face.LoopCount(); ++l)
      rings.push_back(planar::LoopPolyline(*face.GetLoop(l)));
    const int n = 16;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        planar::Pt p{uv.min.x + (uv.max.x - uv.min.x) * i / n,
                     uv.min.y + (uv.max.y - uv.min.y) * j / n};
        int w = 0;
        for (const auto& r : rings) w += planar::WindingNumber(r, p);
        if (w != 0) box.Add(s->GetPoint(p.x, p.y));
      }
  }
  return box;
}

bool CheckLooseFace(const CFace& face, int mask, std::ostream* stream, bool strict) {
  bool ok = true;
  if (!face.Surface() && (mask & 0x0001)) {
    ok = false;
    if (stream) *stream << "face: no surface\n";
  }
  if (strict) return face.CPolygon::IsStrictlyValid(stream) && ok;
  return face.CPolygon::IsValid(mask, stream) && ok;
}

}  // namespace brep

double CBrepBody::Volume() const {
  // Measured from a point among the body's edges: the faces of fitted edges leave slivers
  // between them, and the flux of the position through them grows with the distance from the
  // point it is measured from.
  V3 origin{0, 0, 0};
  int ends = 0;
  for (const auto& e : m_edges) {
    const CCurve3d* c = e ? e->Curve() : nullptr;
    if (!c) continue;
    const V3 p = c->StartPoint();
    if (!IsFinite(p)) continue;
    origin = origin + p;
    ++ends;
  }
  if (ends > 0) origin = origin * (1.0 / ends);
  double v = 0.0;
  for (const auto& f : m_faces) v += brep::FaceVolumeTerm(*f, origin);
  return v;
}

double CBrepBody::SurfaceArea() const {
  double a = 0.0;
  for (const auto& f : m_faces) a += brep::FaceArea(*f);
  return a;
}

CBox3<double> CBrepBody::Box() const {
  if (m_box3dState != kBoxNone) return m_box;
  CBox3<double> box;
  std::vector<bool> used(m_edges.size(), false);
  for (const auto& f : m_faces) {
    const CSurface* s = f->Surface();
    for (int l = 0; l < f->LoopCount(); ++l) {
      const CLoopEx* loop = f->GetLoopEx(l);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        int e = loop->GetCoedgeEx(k)->GetEdgeIndex();
        if (e >= 0 && e < EdgeCount()) used[e] = true;
      }
    }
    if (s && !IsAnalytic(*s)) box.Add(f->Box3d(true));
  }
  for (int e = 0; e < EdgeCount(); ++e) {
    const CEdge* edge = m_edges[e].Get();
    bool orphan = !used[e] && edge->IsSideEmpty(0) && edge->IsSideEmpty(1);
    if (!orphan && edge->Curve()) box.Add(edge->Curve()->Box());
  }
  m_box = box;
  m_box3dState = kBoxComputed;
  return m_box;
}

}  // namespace ormo
