#include "ormo/kernel/spine_loft.h"

#include <cmath>
#include <map>
#include <memory>

#include "construct/construct_internal.h"
#include "geometry/bspline.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;
using construct::Unit;

struct Release {
  void operator()(CReferenced* p) const {
    if (p) p->Free();
  }
};
template <class T>
using Own = std::unique_ptr<T, Release>;

// A right-handed orthonormal frame as three columns.
struct Frame {
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Vec3 Apply(const Vec3& l) const { return x * l.x + y * l.y + z * l.z; }
  Vec3 Local(const Vec3& w) const { return {w * x, w * y, w * z}; }
};

bool MakeFrame(const CCoord3<double>& c, Frame& f) {
  if (!IsFinite(c.origin) || !IsFinite(c.X) || !IsFinite(c.Y)) return false;
  f.x = Unit(c.X, 1e-300);
  f.z = Unit(c.X ^ c.Y, 1e-300);
  if (f.x.SquareLength() == 0 || f.z.SquareLength() == 0) return false;
  f.y = f.z ^ f.x;
  return true;
}

// Rotation of v about the unit axis by angle (Rodrigues).
Vec3 Rotate(const Vec3& v, const Vec3& axis, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return v * c + (axis ^ v) * s + axis * ((axis * v) * (1 - c));
}

// Carries a frame from one path sample to the next without twisting it: the double reflection
// of Wang, Juettler, Zheng and Liu, "Computation of rotation minimizing frames" (ACM TOG 27,
// 2008); across a corner (no step in position) the least rotation of the tangent.
Frame Carry(const Frame& f, const Vec3& p0, const Vec3& t0, const Vec3& p1, const Vec3& t1) {
  auto reflect = [](const Vec3& v, const Vec3& n, double nn) { return v - n * (2 * (n * v) / nn); };
  Vec3 v1 = p1 - p0;
  double c1 = v1 * v1;
  Frame g = f;
  if (c1 > 1e-24 * std::max(1.0, p0 * p0)) {
    Vec3 tl = reflect(t0, v1, c1);
    Vec3 v2 = t1 - tl;
    double c2 = v2 * v2;
    for (Vec3* a : {&g.x, &g.y, &g.z}) {
      *a = reflect(*a, v1, c1);
      if (c2 > 1e-24) *a = reflect(*a, v2, c2);
    }
    return g;
  }
  Vec3 axis = t0 ^ t1;
  double s = axis.Length(), c = t0 * t1;
  if (!(s > 1e-15)) return g;
  axis = axis / s;
  double angle = std::atan2(s, c);
  for (Vec3* a : {&g.x, &g.y, &g.z}) *a = Rotate(*a, axis, angle);
  return g;
}

// Axis and angle of the rotation whose matrix has the columns of the end frame expressed in the
// carried frame: D = carried^T end.
void AxisAngle(const Frame& carried, const Frame& end, Vec3& axis, double& angle) {
  double m[3][3];
  const Vec3* e[3] = {&end.x, &end.y, &end.z};
  const Vec3* c[3] = {&carried.x, &carried.y, &carried.z};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = *c[i] * *e[j];
  double trace = m[0][0] + m[1][1] + m[2][2];
  angle = std::acos(std::max(-1.0, std::min(1.0, 0.5 * (trace - 1))));
  axis = {m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]};
  if (axis.Length() > 1e-12) {
    axis = Unit(axis);
    return;
  }
  if (angle < 1e-9) {
    axis = {0, 0, 1};
    angle = 0;
    return;
  }
  // A half turn: the axis is the column of D + I of largest length.
  Vec3 best{0, 0, 0};
  for (int j = 0; j < 3; ++j) {
    Vec3 col{m[0][j] + (j == 0), m[1][j] + (j == 1), m[2][j] + (j == 2)};
    if (col.Length() > best.Length()) best = col;
  }
  axis = Unit(best);
}

// One sample of the spine: position, unit tangent, fraction of the arc length, and the frame.
struct Sample {
  Vec3 p, t;
  double sigma = 0;
  Frame frame;
};

// The samples of every spine curve, with frames carried from f0. A line needs only its ends
// unless the sections change or turn along it (dense); a curve gets a sample per 1/64 of a half
// turn of its tangent, and every curve one per 1/64 of a half turn of the sections' own turn
// over its share of the arc length.
bool SampleSpine(const std::vector<CCurve3d*>& spine, const std::vector<double>& lengths,
                 double total, double turnOfSections, bool dense, const Frame& f0,
                 std::vector<std::vector<Sample>>& samples) {
  samples.assign(spine.size(), {});
  const double step = kPi / 64;
  double before = 0;
  for (size_t k = 0; k < spine.size(); ++k) {
    const CCurve3d* c = spine[k];
    int n = 2;
    if (!c->IsLine()) {
      double turn = 0;
      Vec3 prev = Unit(c->GetFirstDer(c->StartT()), 1e-300);
      for (int i = 1; i <= 32; ++i) {
        Vec3 t = Unit(c->GetFirstDer(c->StartT() + (c->EndT() - c->StartT()) * i / 32), 1e-300);
        turn += std::acos(std::max(-1.0, std::min(1.0, prev * t)));
        prev = t;
      }
      n = std::max(9, static_cast<int>(std::ceil(turn / step)) + 1);
    } else if (dense) {
      n = 9;
    }
    n += static_cast<int>(std::ceil(turnOfSections * lengths[k] / total / step));
    n = std::min(n, 257);
    for (int i = 0; i < n; ++i) {
      double t = c->StartT() + (c->EndT() - c->StartT()) * i / (n - 1);
      Sample s;
      s.p = i == 0 ? c->StartPoint() : (i == n - 1 ? c->EndPoint() : c->GetPoint(t));
      s.t = Unit(c->GetFirstDer(t), 1e-300);
      if (s.t.SquareLength() == 0 || !IsFinite(s.p)) return false;
      double along = i == 0 ? 0 : (i == n - 1 ? lengths[k] : c->Length(c->StartT(), t));
      s.sigma = (before + along) / total;
      samples[k].push_back(s);
    }
    before += lengths[k];
  }
  Frame carried = f0;
  const Sample* previous = nullptr;
  for (auto& curve : samples)
    for (Sample& s : curve) {
      if (previous) carried = Carry(carried, previous->p, previous->t, s.p, s.t);
      s.frame = carried;
      previous = &s;
    }
  return true;
}

// The rail through the points: a line when they lie on one, else the cubic interpolating them
// at the samples' arc fractions (the same parameters for every rail of a spine curve).
CCurve3d* Rail(const std::vector<Vec3>& pts, const std::vector<Sample>& at, double tol) {
  Vec3 d = Unit(pts.back() - pts.front(), 1e-300);
  bool straight = d.SquareLength() > 0;
  for (const Vec3& p : pts) {
    Vec3 r = p - pts.front();
    straight = straight && (r - d * (r * d)).Length() <= tol;
  }
  if (straight) return new CLine3d(pts.front(), pts.back());
  std::vector<double> params, flat;
  for (size_t i = 0; i < pts.size(); ++i) {
    params.push_back(at[i].sigma);
    flat.insert(flat.end(), {pts[i].x, pts[i].y, pts[i].z});
  }
  bspline::Spline spline;
  if (!bspline::Interpolate(3, 3, params, flat, spline)) return nullptr;
  std::vector<NurbsCtrlPt3d> ctrl;
  for (int i = 0; i < spline.Count(); ++i) {
    const double* q = spline.Pt(i);
    ctrl.push_back({q[0], q[1], q[2], 1.0});
  }
  return new CNurbsCurve3d(spline.degree, ctrl, spline.knots);
}

// The corners (x, y) of a section's single loop of lines, in the frame's XY plane.
bool SectionCorners(const CPolygon* section, std::vector<Vec2>& corners) {
  if (!section || section->LoopCount() != 1) return false;
  const CLoop* loop = section->GetLoop(0);
  if (!loop || loop->CoedgeCount() < 3) return false;
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CCurve2d* c = loop->GetCurve(k);
    if (!c || c->Type() != kCurve2dLine) return false;
    Vec2 p = c->StartPoint();
    if (!IsFinite(p)) return false;
    corners.push_back(p);
  }
  return true;
}

// Edges of the loft by the points they join; a coedge that uses one records its side.
class EdgeBook {
 public:
  explicit EdgeBook(CBrepBody* body) : m_body(body) {}
  // A new edge on curve (taken over); its index.
  int Add(CCurve3d* curve) { return m_body->AddEdge(curve, false); }
  // Records that coedge `position` of loop 0 of face `face` runs along edge `e`.
  void Use(int e, int face, int position) {
    CEdge* edge = m_body->GetEdge(e);
    edge->SetSide(edge->IsSideEmpty(0) ? 0 : 1, face, 0, position);
  }

 private:
  CBrepBody* m_body;
};

// What the stages of CreateLoftBody hand on. Section corners are in their frames' (x, y);
// ring holds the kept correspondences (start corner, end corner), m of them.
struct LoftPlan {
  std::vector<Vec2> a, b;  // corners of the start and end sections
  Frame f0, f1;            // the start and end frames
  std::vector<CVec2<int>> ring;
  int m = 0;
  std::vector<double> lengths;  // of the spine curves, mm
  double total = 0;             // the spine's length, mm
  double tol = 0;
  Vec3 o0, o1;  // the frames' origins off the spine's ends, in the frames
  std::vector<std::vector<Sample>> samples;
  // rails[k][c] along spine curve k, all with the same parameters (the arc fraction).
  std::vector<std::vector<Own<CCurve3d>>> rails;
  int K = 0;  // spine curves
  // Section edges at the junctions (j = 0 the start, K the end): from corner c to corner c + 1;
  // -1 where they meet. Rail edges by curve and correspondence.
  std::vector<std::vector<int>> section, railEdge;

  // Corner c at junction j.
  Vec3 Corner(int c, int j) const {
    return j < K ? rails[j][c]->StartPoint() : rails[K - 1][c]->EndPoint();
  }
};

// The correspondences: the caller's, or corner to corner when none are given; each side must
// walk once round its section. Pairs repeated one after the other add nothing.
bool MatchCorners(const std::vector<std::vector<CVec2<int>>>& given, LoftPlan& plan) {
  if (given.size() > 1) return false;
  std::vector<CVec2<int>> pairs;
  if (given.empty() || given[0].empty()) {
    if (plan.a.size() != plan.b.size()) return false;
    for (int i = 0; i < static_cast<int>(plan.a.size()); ++i) pairs.push_back({i, i});
  } else {
    pairs = given[0];
  }
  std::vector<int> tops, bottoms;
  for (const CVec2<int>& p : pairs) tops.push_back(p.x), bottoms.push_back(p.y);
  std::vector<int> walkA = construct::LoopWalk(tops, static_cast<int>(plan.a.size()));
  std::vector<int> walkB = construct::LoopWalk(bottoms, static_cast<int>(plan.b.size()));
  if (walkA.empty() || walkB.empty()) return false;
  std::vector<CVec2<int>>& ring = plan.ring;
  for (const CVec2<int>& p : pairs)
    if (ring.empty() || ring.back().x != p.x || ring.back().y != p.y) ring.push_back(p);
  while (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
    ring.pop_back();
  plan.m = static_cast<int>(ring.size());
  return true;
}

// The spine: connected curves of length, each longer than the tolerance of the whole.
bool MeasureSpine(const std::vector<CCurve3d*>& spine, LoftPlan& plan) {
  if (spine.empty()) return false;
  for (size_t k = 0; k < spine.size(); ++k) {
    const CCurve3d* c = spine[k];
    if (!c) return false;
    double l = c->Length();
    if (!std::isfinite(l) || !IsFinite(c->StartPoint()) || !IsFinite(c->EndPoint())) return false;
    if (k > 0 && (c->StartPoint() - spine[k - 1]->EndPoint()).Length() >
                     10 * EffectiveTolerance(g_DistEpsilon, plan.total + l))
      return false;
    plan.lengths.push_back(l);
    plan.total += l;
  }
  plan.tol = EffectiveTolerance(g_DistEpsilon, plan.total);
  if (!(plan.total > plan.tol)) return false;
  for (double l : plan.lengths)
    if (!(l > plan.tol)) return false;
  return true;
}

// Samples along the spine with frames carried from the start frame, then turned so that the
// last one meets the end frame: the rotation left at the end is spread over the arc length.
bool CarryFrames(const std::vector<CCurve3d*>& spine, const CCoord3<double>& startFrame,
                 const CCoord3<double>& endFrame, LoftPlan& plan) {
  const double tol = plan.tol;
  plan.o0 = plan.f0.Local(startFrame.origin - spine.front()->StartPoint());
  plan.o1 = plan.f1.Local(endFrame.origin - spine.back()->EndPoint());
  bool morph = (plan.o0 - plan.o1).Length() > tol;
  for (const CVec2<int>& p : plan.ring) morph = morph || (plan.a[p.x] - plan.b[p.y]).Length() > tol;
  Vec3 axis;
  double angle = 0;
  if (!SampleSpine(spine, plan.lengths, plan.total, 0, morph, plan.f0, plan.samples)) return false;
  AxisAngle(plan.samples.back().back().frame, plan.f1, axis, angle);
  double reach = std::max(plan.o0.Length(), plan.o1.Length());
  for (const Vec2& p : plan.a) reach = std::max(reach, p.Length());
  for (const Vec2& p : plan.b) reach = std::max(reach, p.Length());
  if (angle * (reach + 1) > tol) {
    // The sections turn: sample every curve by the turn too (lines included), then carry again.
    if (!SampleSpine(spine, plan.lengths, plan.total, angle, true, plan.f0, plan.samples))
      return false;
    AxisAngle(plan.samples.back().back().frame, plan.f1, axis, angle);
  } else {
    angle = 0;
  }
  for (auto& curve : plan.samples)
    for (Sample& s : curve) {
      Frame g = s.frame;
      s.frame.x = g.Apply(Rotate({1, 0, 0}, axis, s.sigma * angle));
      s.frame.y = g.Apply(Rotate({0, 1, 0}, axis, s.sigma * angle));
      s.frame.z = g.Apply(Rotate({0, 0, 1}, axis, s.sigma * angle));
    }
  plan.K = static_cast<int>(plan.samples.size());
  return true;
}

// The path of each correspondence: its section point interpolated from the start section to
// the end section and placed in the turning frame, fitted along every spine curve.
bool BuildRails(LoftPlan& plan) {
  auto at = [&](int c, const Sample& s) {
    Vec3 start = plan.o0 + Vec3{plan.a[plan.ring[c].x].x, plan.a[plan.ring[c].x].y, 0};
    Vec3 end = plan.o1 + Vec3{plan.b[plan.ring[c].y].x, plan.b[plan.ring[c].y].y, 0};
    return s.p + s.frame.Apply(start * (1 - s.sigma) + end * s.sigma);
  };
  plan.rails.resize(plan.K);
  for (int k = 0; k < plan.K; ++k)
    for (int c = 0; c < plan.m; ++c) {
      std::vector<Vec3> pts;
      for (const Sample& s : plan.samples[k]) pts.push_back(at(c, s));
      CCurve3d* rail = Rail(pts, plan.samples[k], plan.tol);
      if (!rail) return false;
      plan.rails[k].emplace_back(rail);
    }
  return true;
}

// The section edges at the junctions (none where two corners meet), then the rail edges.
void AddLoftEdges(LoftPlan& plan, EdgeBook& edges) {
  const int K = plan.K, m = plan.m;
  plan.section.assign(K + 1, std::vector<int>(m, -1));
  for (int j = 0; j <= K; ++j)
    for (int c = 0; c < m; ++c) {
      Vec3 p = plan.Corner(c, j), q = plan.Corner((c + 1) % m, j);
      if ((q - p).Length() > plan.tol) plan.section[j][c] = edges.Add(new CLine3d(p, q));
    }
  plan.railEdge.assign(K, std::vector<int>(m));
  for (int k = 0; k < K; ++k)
    for (int c = 0; c < m; ++c) plan.railEdge[k][c] = edges.Add(plan.rails[k][c]->Clone());
}

// A cap on its frame's plane at junction j: the start section in walk order (forward), the end
// section backwards.
void AddCap(const LoftPlan& plan, const CCoord3<double>& frame, const Frame& axes,
            const std::vector<Vec2>& pts, int j, bool forward, CBrepBody* body, EdgeBook& edges) {
  const int m = plan.m;
  // Corners in the traversal order of the loop, with the section edge between each pair.
  std::vector<Vec2> uv;
  std::vector<int> edge;
  std::vector<bool> along;
  for (int i = 0; i < m; ++i) {
    int c = forward ? i : m - 1 - i;
    if (plan.section[j][c] < 0) continue;
    int from = forward ? c : (c + 1) % m;
    int index = j == 0 ? plan.ring[from].x : plan.ring[from].y;
    uv.push_back(pts[index]);
    edge.push_back(plan.section[j][c]);
    along.push_back(forward);
  }
  double area = 0;
  for (size_t i = 0; i < uv.size(); ++i) area += uv[i].Cross(uv[(i + 1) % uv.size()]);
  CPlane* plane = new CPlane(frame.origin, axes.x, axes.y, CInterval<double>(-1e100, 1e100),
                             CInterval<double>(-1e100, 1e100));
  // Loops run counter-clockwise in (u, v); the sense keeps the traversal.
  bool ccw = area > 0;
  int f = body->AddFace(plane, ccw, false);
  CLoopEx* loop = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
  const int n = static_cast<int>(uv.size());
  for (int i = 0; i < n; ++i) {
    int k = ccw ? i : n - 1 - i;
    Vec2 p = uv[k], q = uv[(k + 1) % n];
    int pos = loop->AddCurve(ccw ? new CLine2d(p, q) : new CLine2d(q, p), edge[k],
                             ccw ? along[k] : !along[k], false);
    edges.Use(edge[k], f, pos);
  }
}

// Sides: spine curve by spine curve, pair by pair, ruled between the two rails. False when a
// ruled surface cannot be made.
bool AddSides(const LoftPlan& plan, CBrepBody* body, EdgeBook& edges) {
  for (int k = 0; k < plan.K; ++k)
    for (int c = 0; c < plan.m; ++c) {
      int d = (c + 1) % plan.m;
      CPolygon boundary;
      CSurface* surface =
          CreateRuledSurface(plan.rails[k][c].get(), plan.rails[k][d].get(), &boundary, false);
      const CLoop* w = boundary.GetLoop(0);
      if (!surface || !w || w->CoedgeCount() != 4) {
        if (surface) surface->Free();
        return false;
      }
      bool planar = surface->Type() == kSurfacePlane;
      int f = body->AddFace(surface, true, false);
      CLoopEx* loop = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
      // w0 -> w1 along rail c, w1 -> w2 the section at the curve's end, w2 -> w3 rail d
      // backward, w3 -> w0 the section at its start backward.
      const int edge[4] = {plan.railEdge[k][c], plan.section[k + 1][c], plan.railEdge[k][d],
                           plan.section[k][c]};
      const bool along[4] = {true, true, false, false};
      for (int i = 0; i < 4; ++i) {
        const CCurve2d* pc = w->GetCurve(i);
        if (edge[i] >= 0) {
          edges.Use(edge[i], f, loop->AddCurve(pc->Clone(), edge[i], along[i], false));
          continue;
        }
        // The side narrows to a point. A plane simply leaves the corner out; a curved side
        // keeps its parameter line there, on an edge of no length, and closes on it.
        if (planar) continue;
        Vec3 p = surface->GetPoint(pc->StartPoint());
        int z = edges.Add(new CLine3d(p, p));
        edges.Use(z, f, loop->AddCurve(pc->Clone(), z, true, false));
        Vec2 end = pc->EndPoint();
        edges.Use(z, f, loop->AddCurve(new CLine2d(end, end), z, false, false));
      }
    }
  return true;
}

}  // namespace

CSpineLoft::CSpineLoft(CPolygon* startSection, CPolygon* endSection,
                       const CCoord3<double>* startLoftFrame, const CCoord3<double>* endLoftFrame,
                       const std::vector<CCurve3d*>& spine,
                       const std::vector<std::vector<CVec2<int>>>& loftIndexPairs)
    : m_start(startSection),
      m_end(endSection),
      m_framesGiven(startLoftFrame && endLoftFrame),
      m_spine(spine),
      m_pairs(loftIndexPairs) {
  if (startLoftFrame) m_startFrame = *startLoftFrame;
  if (endLoftFrame) m_endFrame = *endLoftFrame;
}

CSpineLoft::~CSpineLoft() = default;

CBrepBody* CSpineLoft::CreateLoftBody() {
  auto fail = [this](LoftErrorCode code) -> CBrepBody* {
    m_error = code;
    return nullptr;
  };
  LoftPlan plan;
  if (!SectionCorners(m_start, plan.a) || !SectionCorners(m_end, plan.b) || !m_framesGiven ||
      !MakeFrame(m_startFrame, plan.f0) || !MakeFrame(m_endFrame, plan.f1))
    return fail(kLoftInvalidInput);
  if (!MatchCorners(m_pairs, plan)) return fail(kLoftUnmatchedSections);
  if (!MeasureSpine(m_spine, plan) || !CarryFrames(m_spine, m_startFrame, m_endFrame, plan) ||
      !BuildRails(plan))
    return fail(kLoftSpineFailure);

  Own<CBrepBody> body(new CBrepBody);
  EdgeBook edges(body.get());
  AddLoftEdges(plan, edges);
  AddCap(plan, m_startFrame, plan.f0, plan.a, 0, true, body.get(), edges);
  AddCap(plan, m_endFrame, plan.f1, plan.b, plan.K, false, body.get(), edges);
  if (!AddSides(plan, body.get(), edges)) return fail(kLoftInvalidResult);

  // Every face was laid out in one sense of traversal; turn the body out if it came inside out.
  if (body->Volume() < 0)
    for (int f = 0; f < body->FaceCount(); ++f) body->GetFace(f)->Reverse();
  body->ShrinkSurfaces();
  body->CalDisEpsilon();
  if (!body->IsValid(0x101F) || !(body->Volume() > 0)) return fail(kLoftInvalidResult);
  m_error = kLoftOk;
  return body.release();
}

bool CSpineLoft::EstimateReferenceV(const std::vector<CCurve3d*>& spine, CVec3<double>& refV) {
  if (spine.empty()) return false;
  std::vector<Vec3> points;
  double total = 0;
  bool steep = false;
  const double angleTol = std::max(g_AngleEpsilon, 1e-12);
  for (const CCurve3d* c : spine) {
    if (!c) return false;
    double l = c->Length();
    if (!std::isfinite(l)) return false;
    total += l;
    for (int i = 0; i <= 16; ++i) {
      double t = c->StartT() + (c->EndT() - c->StartT()) * i / 16;
      Vec3 p = c->GetPoint(t);
      if (!IsFinite(p)) return false;
      points.push_back(p);
      Vec3 d = Unit(c->GetFirstDer(t), 1e-300);
      if (d.SquareLength() > 0 && (d ^ Vec3{0, 0, 1}).Length() <= angleTol) steep = true;
    }
  }
  if (!(total > EffectiveTolerance(g_DistEpsilon, total))) return false;
  if (!steep) {
    refV = {0, 0, 1};
    return true;
  }
  CPlane plane;
  Vec3 n{1, 0, 0};
  if (plane.CreateByPoints(points)) {
    n = plane.GetNormal();
    if (n.z < 0 || (n.z == 0 && n.x < 0) || (n.z == 0 && n.x == 0 && n.y < 0)) n = n * -1.0;
  }
  refV = n;
  return true;
}

}  // namespace ormo
