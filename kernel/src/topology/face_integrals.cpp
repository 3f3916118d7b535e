// The face integrals of face_integrals.h, and the face boxes and loose-face checks of
// brep_internal.h.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "topology/brep_internal.h"
#include "topology/face_integrals.h"
#include "topology/planar.h"

namespace ormo {
namespace {

using V3 = CVec3<double>;

bool IsAnalytic(const CSurface& s) {
  int t = s.Type();
  return t == kSurfacePlane || t == kSurfaceCylinder || t == kSurfaceCone;
}

// Appends to `out` the parameters in (t0, t1) where the pcurve's coordinate `axis` (0 = u,
// 1 = v) crosses one of the sorted values: exactly on lines, by sampling and bisection on
// other curves. Bounded by kMaxBreaks.
constexpr size_t kMaxBreaks = 1 << 16;

void CrossingParams(const CCurve2d& c, double t0, double t1, int axis,
                    const std::vector<double>& values, std::vector<double>& out) {
  if (values.empty()) return;
  auto coord = [&](double t) { return axis == 0 ? c.GetPoint(t).x : c.GetPoint(t).y; };
  const bool line = c.Type() == kCurve2dLine;
  const int samples = line ? 1 : 64;
  double ta = t0, ca = coord(t0);
  for (int i = 1; i <= samples; ++i) {
    double tb = i == samples ? t1 : t0 + (t1 - t0) * i / samples, cb = coord(tb);
    double lo = std::min(ca, cb), hi = std::max(ca, cb);
    auto first = std::upper_bound(values.begin(), values.end(), lo);
    for (auto it = first; it != values.end() && *it < hi && out.size() < kMaxBreaks; ++it) {
      if (line) {
        out.push_back(ta + (tb - ta) * (*it - ca) / (cb - ca));
        continue;
      }
      double a = ta, b = tb, fa = ca - *it;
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

// Walks the boundary of a region of the (u, v) plane: calls along(curve, t0, t1) for every
// curve of every loop, then for the chord that closes a loop whose last curve ends a little off
// its first one's start. False when a curve is null or a loop leaves a gap larger than about
// 1e-6 of the region's size (the walk goes on, chords closing the gaps).
template <class Along>
bool WalkLoops(const CPolygon& polygon, const Along& along) {
  const CBox2<double> box = polygon.Box();
  const double gapAllowed = 1e-6 * ((box.max - box.min).Length() + 1);
  bool closed = true;
  for (int l = 0; l < polygon.LoopCount(); ++l) {
    const CLoop* loop = polygon.GetLoop(l);
    const int n = loop->CoedgeCount();
    if (n == 0) continue;
    CVec2<double> start, end;
    for (int k = 0; k < n; ++k) {
      const CCurve2d* c = loop->GetCurve(k);
      if (!c) return false;
      const double t0 = c->StartT(), t1 = c->EndT();
      if (k == 0) start = c->GetPoint(t0);
      end = c->GetPoint(t1);
      if (t1 > t0 && std::isfinite(t1 - t0)) along(*c, t0, t1);
    }
    const double gap = (end - start).Length();
    if (!(gap <= gapAllowed)) closed = false;
    if (gap > 0 && std::isfinite(gap)) {
      const CLine2d chord(end, start);
      along(chord, chord.StartT(), chord.EndT());
    }
  }
  return closed;
}

// The boundary of a face: its loops, or for a face without loops its surface's parameter box.
// False as for WalkLoops, or for a face without loops on an unbounded surface.
template <class Along>
bool WalkFace(const CFace& face, const Along& along) {
  if (face.LoopCount() > 0) return WalkLoops(face, along);
  const CBox2<double> r = face.Surface()->GetRangeUV();
  if (!IsFinite(r.min) || !IsFinite(r.max)) return false;
  const CVec2<double> corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
  for (int k = 0; k < 4; ++k) {
    const CLine2d side(corners[k], corners[(k + 1) % 4]);
    along(side, side.StartT(), side.EndT());
  }
  return true;
}

// The parameters at which a pcurve from t0 to t1 is split: its own breaks and where it crosses
// the surface's break lines; t0 and t1 included.
void PcurvePieces(const CCurve2d& c, double t0, double t1, const brep::SurfacePieces& pieces,
                  std::vector<double>& ts) {
  ts.clear();
  ts.push_back(t0);
  brep::CurveBreaks(c, t0, t1, ts);
  CrossingParams(c, t0, t1, 0, pieces.u, ts);
  CrossingParams(c, t0, t1, 1, pieces.v, ts);
  std::sort(ts.begin() + 1, ts.end());
  ts.push_back(t1);
}

// Adds w times the integrands at (u, v) of surface s about o.
void AddDensity(brep::Moments& m, const CSurface& s, double u, double v, const V3& o, double w) {
  V3 p, du, dv;
  s.Evaluate(u, v, p, du, dv);
  p = p - o;
  const V3 n = du ^ dv;
  const double a = n.Length() * w, pn = (p * n) * w;
  m.area += a;
  m.volume += pn / 3;
  m.areaMoment = m.areaMoment + p * a;
  m.volumeMoment = m.volumeMoment + p * (pn / 4);
}

void AddScaled(brep::Moments& total, const brep::Moments& m, double k) {
  total.area += m.area * k;
  total.volume += m.volume * k;
  total.areaMoment = total.areaMoment + m.areaMoment * k;
  total.volumeMoment = total.volumeMoment + m.volumeMoment * k;
}

bool AllFinite(const brep::Moments& m) {
  return std::isfinite(m.area) && std::isfinite(m.volume) && IsFinite(m.areaMoment) &&
         IsFinite(m.volumeMoment);
}

// When the integrands are not exact for the Gauss rules, each piece is halved until the rule
// on the whole and on its halves agree (relative to the integrals' size: kSettled), at most
// kMaxHalvings times: the error of the ten-point rule on a smooth piece falls a thousandfold
// with each halving, so the halves then hold to rounding.
constexpr double kSettled = 1e-13;
constexpr int kMaxHalvings = 10;
constexpr int kFaceHalvings = 1024;  // per face boundary integral
constexpr int kInnerHalvings = 16;   // per inner integral

// What a refinement must settle: the volume always, the area when it is wanted; `length` turns
// an area into a volume scale (mm). `halvings` counts down the halvings left to the integral
// (a face's boundary integral, or one inner integral), so that a piece that never settles (a
// singular point of the surface) costs a bounded time.
struct Settling {
  bool area;
  double length;
  int halvings;

  bool Settled(const brep::Moments& whole, const brep::Moments& halves) const {
    const double a = std::fabs(halves.area);
    if (area && !(std::fabs(whole.area - halves.area) <= kSettled * a)) return false;
    return std::fabs(whole.volume - halves.volume) <=
           kSettled * (std::fabs(halves.volume) + a * length);
  }
};

// The rule over [a, b] of f(t), a function giving the integrands per unit t.
template <class F>
brep::Moments RuleOver(const F& f, double a, double b, const brep::GaussRule& rule) {
  brep::Moments sum;
  const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
  for (int i = 0; i < rule.count; ++i)
    AddScaled(sum, f(mid + half * rule.nodes[i]), rule.weights[i] * half);
  return sum;
}

// The integral over [a, b] of f by the rule, halved until it settles; whole is the rule over
// [a, b].
template <class F>
brep::Moments Refined(const F& f, double a, double b, const brep::GaussRule& rule,
                      Settling& settling, const brep::Moments& whole, int depth) {
  const double m = 0.5 * (a + b);
  const brep::Moments left = RuleOver(f, a, m, rule), right = RuleOver(f, m, b, rule);
  brep::Moments halves = left;
  halves += right;
  if (depth == 0 || --settling.halvings < 0 || settling.Settled(whole, halves)) return halves;
  brep::Moments sum = Refined(f, a, m, rule, settling, left, depth - 1);
  sum += Refined(f, m, b, rule, settling, right, depth - 1);
  return sum;
}

// The face's integrals on a curved surface: the loop integral of -G du, G(u, v) the integral of
// the integrands from v0 to v, each split into the surface's pieces. Where the integrands are
// not exact for the rules (SurfacePieces), the pieces are refined until they settle.
class CurvedFace {
 public:
  CurvedFace(const CSurface& s, const CBox2<double>& region, const V3& o, bool area)
      : m_s(s),
        m_o(o),
        m_pieces(brep::PiecesOf(s, region)),
        m_v0(region.Center().y),
        m_refine(!m_pieces.alongU.volume || (area && !m_pieces.alongU.area)),
        m_refineInner(!m_pieces.alongV.volume || (area && !m_pieces.alongV.area)),
        m_inner(brep::Gauss(m_refineInner ? 10 : m_pieces.innerPoints)),
        m_settling{area, Length(s, region, o), kFaceHalvings} {}

  void Along(const CCurve2d& c, double t0, double t1) {
    // A straight pcurve along v adds nothing: du is 0 along it.
    if (c.Type() == kCurve2dLine && c.EndPoint().x - c.StartPoint().x == 0.0) return;
    PcurvePieces(c, t0, t1, m_pieces, m_ts);
    const brep::GaussRule rule = brep::Gauss(10);
    auto integrand = [&](double t) {
      const double du = c.GetFirstDer(t).x;
      brep::Moments g;
      if (du == 0.0) return g;
      const CVec2<double> uv = c.GetPoint(t);
      AddScaled(g, Inner(uv.x, uv.y), -du);
      return g;
    };
    for (size_t s = 1; s < m_ts.size(); ++s) {
      const double a = m_ts[s - 1], b = m_ts[s];
      if (!(b > a)) continue;
      const brep::Moments whole = RuleOver(integrand, a, b, rule);
      m_total += m_refine ? Refined(integrand, a, b, rule, m_settling, whole, kMaxHalvings) : whole;
    }
  }

  const brep::Moments& Total() const { return m_total; }

 private:
  // A length scale of the face about o: the reach of its region's image from o.
  static double Length(const CSurface& s, const CBox2<double>& r, const V3& o) {
    const V3 a = s.GetPoint(r.min.x, r.min.y), b = s.GetPoint(r.max.x, r.max.y);
    const V3 c = s.GetPoint(r.Center().x, r.Center().y);
    const double length = (a - o).Length() + (b - o).Length() + (c - o).Length();
    return std::isfinite(length) ? length : 0.0;
  }

  // The integrals from v0 to v at u.
  brep::Moments Inner(double u, double v) {
    const double lo = std::min(m_v0, v), hi = std::max(m_v0, v);
    m_cuts.clear();
    m_cuts.push_back(lo);
    for (auto it = std::upper_bound(m_pieces.v.begin(), m_pieces.v.end(), lo);
         it != m_pieces.v.end() && *it < hi; ++it)
      m_cuts.push_back(*it);
    m_cuts.push_back(hi);
    brep::Moments g;
    auto density = [&](double w) {
      brep::Moments d;
      AddDensity(d, m_s, u, w, m_o, 1.0);
      return d;
    };
    Settling relative{m_settling.area, m_settling.length, kInnerHalvings};
    for (size_t q = 1; q < m_cuts.size(); ++q) {
      const double a = m_cuts[q - 1], b = m_cuts[q];
      if (m_refineInner) {
        g += Refined(density, a, b, m_inner, relative, RuleOver(density, a, b, m_inner),
                     kMaxHalvings);
        continue;
      }
      const double m = 0.5 * (a + b), r = 0.5 * (b - a);
      for (int j = 0; j < m_inner.count; ++j)
        AddDensity(g, m_s, u, m + r * m_inner.nodes[j], m_o, m_inner.weights[j] * r);
    }
    if (v >= m_v0) return g;
    brep::Moments negated;
    AddScaled(negated, g, -1.0);
    return negated;
  }

  const CSurface& m_s;
  const V3 m_o;
  const brep::SurfacePieces m_pieces;
  const double m_v0;
  const bool m_refine, m_refineInner;  // along u (the boundary integral), along v
  const brep::GaussRule m_inner;
  Settling m_settling;
  brep::Moments m_total;
  std::vector<double> m_ts, m_cuts;
};

// The moments of a region of the (u, v) plane up to first order (its area and the integrals of
// u and of v), from its boundary: the loop integrals of -v du, -u v du and -v^2 / 2 du, taken
// about (uc, vc) to keep their digits. Exact on lines; Gauss rules on the pieces of curves.
struct RegionMoments {
  double uc = 0, vc = 0;
  double area = 0, u = 0, v = 0;

  // Takes (uc, vc) at the start of the first curve.
  void Centre(const CPolygon& polygon) {
    if (polygon.LoopCount() == 0 || polygon.GetLoop(0)->CoedgeCount() == 0) return;
    const CCurve2d* c = polygon.GetLoop(0)->GetCurve(0);
    const CVec2<double> start = c ? c->GetPoint(c->StartT()) : CVec2<double>();
    if (!IsFinite(start)) return;
    uc = start.x;
    vc = start.y;
  }

  void Along(const CCurve2d& c, double t0, double t1) {
    if (c.Type() == kCurve2dLine) {
      const CVec2<double> p = c.GetPoint(t0), q = c.GetPoint(t1);
      Segment(p.x - uc, p.y - vc, q.x - uc, q.y - vc);
      return;
    }
    m_ts.clear();
    m_ts.push_back(t0);
    brep::CurveBreaks(c, t0, t1, m_ts);
    m_ts.push_back(t1);
    const brep::GaussRule rule = brep::Gauss(10);
    for (size_t s = 1; s < m_ts.size(); ++s) {
      const double mid = 0.5 * (m_ts[s - 1] + m_ts[s]), half = 0.5 * (m_ts[s] - m_ts[s - 1]);
      for (int i = 0; i < rule.count; ++i) {
        const double t = mid + half * rule.nodes[i];
        const CVec2<double> p = c.GetPoint(t);
        const double x = p.x - uc, y = p.y - vc, w = rule.weights[i] * half * c.GetFirstDer(t).x;
        area -= w * y;
        u -= w * x * y;
        v -= w * 0.5 * y * y;
      }
    }
  }

  // The integrals along the segment from (x1, y1) to (x2, y2), in closed form.
  void Segment(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    area -= dx * (y1 + 0.5 * dy);
    u -= dx * (x1 * y1 + 0.5 * (x1 * dy + y1 * dx) + dx * dy / 3);
    v -= 0.5 * dx * (y1 * y1 + y1 * dy + dy * dy / 3);
  }

 private:
  std::vector<double> m_ts;
};

// The face's integrals on a plane o + u U + v V: the region's moments placed in space. The
// position is affine in (u, v) and the normal constant, so the first-order moments are all.
brep::Moments PlaneFace(const CSurface& s, const RegionMoments& r, const V3& o, double sign) {
  const V3 U = s.GetDerU(0, 0), V = s.GetDerV(0, 0), N = U ^ V;
  const V3 q = s.GetPoint(r.uc, r.vc) - o;
  const double size = N.Length(), qn = q * N;
  // The integral of (p - o) over the region, per unit du dv.
  const V3 first = q * r.area + U * r.u + V * r.v;
  brep::Moments m;
  m.area = size * r.area;
  m.volume = sign * qn * r.area / 3;
  m.areaMoment = first * size;
  m.volumeMoment = first * (sign * qn / 4);
  return m;
}
}  // namespace

namespace brep {

CVec3<double> ImagePoint(const CSurface& surface, const CCurve2d& pcurve, double t) {
  CVec2<double> uv = pcurve.GetPoint(t);
  return surface.GetPoint(uv.x, uv.y);
}

bool RegionArea(const CPolygon& polygon, double& area, CVec2<double>& first) {
  RegionMoments r;
  r.Centre(polygon);
  const bool served =
      WalkLoops(polygon, [&r](const CCurve2d& c, double t0, double t1) { r.Along(c, t0, t1); });
  area = r.area;
  first = {r.u + r.uc * r.area, r.v + r.vc * r.area};
  return served && std::isfinite(area) && IsFinite(first);
}

bool FaceMoments(const CFace& face, const CVec3<double>& o, Quantities quantities, Moments& out) {
  out = Moments();
  const CSurface* s = face.Surface();
  if (!s || s->IsDegenerate()) return false;
  const double sign = face.GetSameDir() ? 1.0 : -1.0;
  bool served = false;
  if (s->Type() == kSurfacePlane) {
    RegionMoments r;
    r.Centre(face);
    served = WalkFace(face, [&r](const CCurve2d& c, double t0, double t1) { r.Along(c, t0, t1); });
    out = PlaneFace(*s, r, o, sign);
  } else {
    const CBox2<double> region = face.LoopCount() > 0 ? face.Box() : s->GetRangeUV();
    if (!IsFinite(region.min) || !IsFinite(region.max)) return false;
    CurvedFace curved(*s, region, o, quantities == Quantities::kAll);
    auto along = [&curved](const CCurve2d& c, double t0, double t1) { curved.Along(c, t0, t1); };
    served = WalkFace(face, along);
    out = curved.Total();
    out.volume *= sign;
    out.volumeMoment = out.volumeMoment * sign;
  }
  if (AllFinite(out)) return served;
  out = Moments();
  return false;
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
