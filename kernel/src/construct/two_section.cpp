#include <cmath>
#include <memory>

#include "construct/construct_internal.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::construct {

namespace {

using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

// Twice the signed area of the quadrilateral of side corners.
double QuadArea(const double c[8]) {
  double a = 0;
  for (int k = 0; k < 4; ++k) {
    int n = (k + 1) % 4;
    a += c[2 * k] * c[2 * n + 1] - c[2 * n] * c[2 * k + 1];
  }
  return a;
}

struct Side {
  CSurface* surface = nullptr;
  double corners[8] = {};
  bool ccw = true;
  bool sense = true;
};

// What the stages of AssembleSections hand on: the pairs numbered ring after ring, the caps
// and the sides. Surfaces not yet given to the body are released with it.
struct Assembly {
  GBodyHelper& helper;
  const CSurface* surface[2];
  const std::vector<SectionRing>& rings;
  bool caps;
  std::vector<int> first;  // global index of each ring's first pair
  int n = 0;               // pairs in all
  bool mirrored[2] = {false, false};
  bool capSense[2] = {true, true};
  CSurface* capSurface[2] = {nullptr, nullptr};
  std::vector<Side> sides;
  std::vector<int> ringEnd;  // the lateral edge at the end of each open ring, -1 for a closed one

  Assembly(GBodyHelper& h, const CSurface* s0, const CSurface* s1,
           const std::vector<SectionRing>& r, bool c)
      : helper(h), surface{s0, s1}, rings(r), caps(c) {}
  ~Assembly() {
    for (CSurface* c : capSurface)
      if (c) c->Free();
    for (Side& side : sides)
      if (side.surface) side.surface->Free();
  }
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  Vec3 Start(int s, const CCurve2d* c) const { return surface[s]->GetPoint(c->StartPoint()); }
  Vec3 End(int s, const CCurve2d* c) const { return surface[s]->GetPoint(c->EndPoint()); }
  int FaceBase() const { return caps ? 2 : 0; }
  // The lateral edge at the end of pair j of ring r.
  int LateralAfter(size_t r, size_t j) const {
    size_t m = rings[r].curves[0].size();
    if (j + 1 < m) return 2 * n + first[r] + static_cast<int>(j) + 1;
    return rings[r].closed ? 2 * n + first[r] : ringEnd[r];
  }
};

// Global numbering of the pairs, ring after ring; false when the sections do not pair up.
bool NumberPairs(Assembly& a) {
  for (const SectionRing& r : a.rings) {
    if (r.curves[0].empty() || r.curves[0].size() != r.curves[1].size()) return false;
    if (a.caps && !r.closed) return false;
    a.first.push_back(a.n);
    a.n += static_cast<int>(r.curves[0].size());
  }
  return true;
}

// Caps: loops counter-clockwise in (u, v); a section that runs clockwise in its surface is
// put on the surface turned over (u negated) with its curves mirrored, which keeps every
// point and direction in space. The body lies on the side of each cap towards the other
// section. False for a section of no area or caps that do not face away from each other.
bool OrientCaps(Assembly& a) {
  for (int s = 0; s < 2; ++s) {
    double area = 0;
    for (const SectionRing& r : a.rings) {
      CLoop loop;
      for (const CCurve2d* c : r.curves[s]) loop.AddCurve(const_cast<CCurve2d*>(c), true);
      area += loop.Area();
    }
    if (!(std::fabs(area) > 1e-12) || !std::isfinite(area)) return false;
    a.mirrored[s] = area < 0;
  }
  double score[2] = {0, 0};
  for (const SectionRing& r : a.rings)
    for (size_t j = 0; j < r.curves[0].size(); ++j) {
      Vec3 p = a.Start(0, r.curves[0][j]), q = a.Start(1, r.curves[1][j]);
      Vec3 n0 =
          a.surface[0]->GetNormal(r.curves[0][j]->StartPoint().x, r.curves[0][j]->StartPoint().y);
      Vec3 n1 =
          a.surface[1]->GetNormal(r.curves[1][j]->StartPoint().x, r.curves[1][j]->StartPoint().y);
      score[0] += (a.mirrored[0] ? -1.0 : 1.0) * (n0 * (q - p));
      score[1] += (a.mirrored[1] ? -1.0 : 1.0) * (n1 * (p - q));
    }
  for (int s = 0; s < 2; ++s) {
    if (!(std::fabs(score[s]) > 0) || !std::isfinite(score[s])) return false;
    a.capSense[s] = score[s] < 0;
  }
  // Both caps face away from the body only when they face opposite ways along the sides.
  return a.capSense[0] != a.capSense[1];
}

bool MakeCapSurfaces(Assembly& a) {
  for (int s = 0; s < 2; ++s) {
    a.capSurface[s] = a.helper.CapSurface(s);
    if (!a.capSurface[s]) return false;
    if (a.mirrored[s]) a.capSurface[s]->Flip();
  }
  return true;
}

// Side surfaces, in pair order; false for a side the helper cannot make or of no area.
bool MakeSides(Assembly& a, const std::function<bool(const CSurface&, const CCurve2d&)>& sense) {
  for (const SectionRing& r : a.rings)
    for (size_t j = 0; j < r.curves[0].size(); ++j) {
      Side side;
      side.surface =
          a.helper.CreateSideSurface(const_cast<CCurve2d*>(r.curves[0][j]),
                                     const_cast<CCurve2d*>(r.curves[1][j]), side.corners);
      double area = side.surface ? QuadArea(side.corners) : 0;
      if (!side.surface || !(std::fabs(area) > 0) || !std::isfinite(area)) {
        if (side.surface) side.surface->Free();
        return false;
      }
      side.ccw = area > 0;
      // The bottom coedge runs along its edge in a counter-clockwise side and against it in a
      // clockwise one, and must traverse the edge opposite to the cap.
      if (a.caps)
        side.sense = side.ccw ? !a.capSense[0] : a.capSense[0];
      else
        side.sense = sense(*side.surface, *r.curves[0][j]);
      a.sides.push_back(side);
    }
  return true;
}

// The faces (caps first), which take over the surfaces.
CBrepBody* AddFaces(Assembly& a) {
  CBrepBody* body = new CBrepBody;
  if (a.caps) {
    body->AddFace(a.capSurface[0], a.capSense[0], false);
    body->AddFace(a.capSurface[1], a.capSense[1], false);
    a.capSurface[0] = a.capSurface[1] = nullptr;
  }
  for (Side& s : a.sides) {
    body->AddFace(s.surface, s.sense, false);
    s.surface = nullptr;
  }
  return body;
}

// Edge indices: cap-0 edges 0..n-1, cap-1 edges n..2n-1, lateral edges at each pair's start
// 2n..3n-1, then one more lateral edge at the end of each open ring.
void NumberRingEnds(Assembly& a) {
  a.ringEnd.assign(a.rings.size(), -1);
  int extra = 3 * a.n;
  for (size_t r = 0; r < a.rings.size(); ++r)
    if (!a.rings[r].closed) a.ringEnd[r] = extra++;
}

// The cap loops, ring by ring.
void AddCapLoops(const Assembly& a, CBrepBody* body) {
  for (int s = 0; s < 2; ++s) {
    CFace* cap = body->GetFace(s);
    for (size_t r = 0; r < a.rings.size(); ++r) {
      CLoopEx* loop = cap->GetLoopEx(cap->AddLoop());
      for (size_t j = 0; j < a.rings[r].curves[s].size(); ++j) {
        CCurve2d* pc = a.rings[r].curves[s][j]->Clone();
        if (a.mirrored[s]) pc->OverTurn(false);
        loop->AddCurve(pc, s * a.n + a.first[r] + static_cast<int>(j), true, false);
      }
    }
  }
}

// Each side's loop: the quadrilateral of its corners, counter-clockwise in (u, v).
void AddSideLoops(const Assembly& a, CBrepBody* body) {
  int g = 0;
  for (size_t r = 0; r < a.rings.size(); ++r)
    for (size_t j = 0; j < a.rings[r].curves[0].size(); ++j, ++g) {
      const Side& side = a.sides[g];
      CFace* face = body->GetFace(a.FaceBase() + g);
      CLoopEx* loop = face->GetLoopEx(face->AddLoop());
      const double* c = side.corners;
      Vec2 q[4] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
      int bottom = g, top = a.n + g, before = 2 * a.n + g, after = a.LateralAfter(r, j);
      if (side.ccw) {
        loop->AddCurve(new CLine2d(q[0], q[1]), bottom, true, false);
        loop->AddCurve(new CLine2d(q[1], q[2]), after, true, false);
        loop->AddCurve(new CLine2d(q[2], q[3]), top, false, false);
        loop->AddCurve(new CLine2d(q[3], q[0]), before, false, false);
      } else {
        loop->AddCurve(new CLine2d(q[0], q[3]), before, true, false);
        loop->AddCurve(new CLine2d(q[3], q[2]), top, true, false);
        loop->AddCurve(new CLine2d(q[2], q[1]), after, false, false);
        loop->AddCurve(new CLine2d(q[1], q[0]), bottom, false, false);
      }
    }
}

// The section-0 edges, then the section-1 edges; false when the helper makes no curve.
bool AddSectionEdges(const Assembly& a, CBrepBody* body) {
  const int base = a.FaceBase();
  for (int s = 0; s < 2; ++s) {
    int g = 0;
    for (size_t r = 0; r < a.rings.size(); ++r)
      for (size_t j = 0; j < a.rings[r].curves[s].size(); ++j, ++g) {
        CCurve3d* curve = a.helper.CapCurve3d(s, a.rings[r].curves[s][j]);
        if (!curve) return false;
        bool ccw = a.sides[g].ccw;
        int position = s == 0 ? (ccw ? 0 : 3) : (ccw ? 2 : 1);
        if (a.caps)
          body->AddEdge(curve, s, static_cast<int>(r), static_cast<int>(j), base + g, 0, position,
                        false);
        else
          body->AddEdge(curve, base + g, 0, position, -1, -1, -1, false);
      }
  }
  return true;
}

// The lateral edges at every pair's start, then those at the end of each open ring.
bool AddLateralEdges(const Assembly& a, CBrepBody* body) {
  const int base = a.FaceBase();
  int g = 0;
  for (size_t r = 0; r < a.rings.size(); ++r) {
    size_t m = a.rings[r].curves[0].size();
    for (size_t j = 0; j < m; ++j, ++g) {
      CCurve3d* curve = a.helper.CreateSideEdgeCurve(a.Start(0, a.rings[r].curves[0][j]),
                                                     a.Start(1, a.rings[r].curves[1][j]));
      if (!curve) return false;
      int f0 = base + g, c0 = a.sides[g].ccw ? 3 : 0;
      int f1 = -1, l1 = -1, c1 = -1;
      if (j > 0 || a.rings[r].closed) {
        int prev = j > 0 ? g - 1 : g + static_cast<int>(m) - 1;
        f1 = base + prev;
        l1 = 0;
        c1 = a.sides[prev].ccw ? 1 : 2;
      }
      body->AddEdge(curve, f0, 0, c0, f1, l1, c1, false);
    }
  }
  g = 0;
  for (size_t r = 0; r < a.rings.size(); ++r) {
    size_t m = a.rings[r].curves[0].size();
    g += static_cast<int>(m);
    if (a.rings[r].closed) continue;
    int last = g - 1;
    CCurve3d* curve = a.helper.CreateSideEdgeCurve(a.End(0, a.rings[r].curves[0][m - 1]),
                                                   a.End(1, a.rings[r].curves[1][m - 1]));
    if (!curve) return false;
    body->AddEdge(curve, base + last, 0, a.sides[last].ccw ? 1 : 2, -1, -1, -1, false);
  }
  return true;
}

}  // namespace

CBrepBody* AssembleSections(GBodyHelper& helper, const CSurface* s0, const CSurface* s1,
                            const std::vector<SectionRing>& rings, bool caps,
                            const std::function<bool(const CSurface&, const CCurve2d&)>& sense) {
  if (!s0 || !s1 || rings.empty()) return nullptr;
  Assembly a(helper, s0, s1, rings, caps);
  if (!NumberPairs(a)) return nullptr;
  if (caps && (!OrientCaps(a) || !MakeCapSurfaces(a))) return nullptr;
  if (!MakeSides(a, sense)) return nullptr;

  CBrepBody* body = AddFaces(a);
  NumberRingEnds(a);
  if (caps) AddCapLoops(a, body);
  AddSideLoops(a, body);
  if (!AddSectionEdges(a, body) || !AddLateralEdges(a, body)) {
    body->Free();
    return nullptr;
  }
  body->SetIsShell(!caps);
  body->ShrinkSurfaces();
  body->CalDisEpsilon();
  return body;
}

CBrepBody* BuildTwoSectionSolid(GBodyHelper& helper) {
  if (helper.GetSectionCount() != 2) return nullptr;
  CPolygon* polygon[2] = {helper.GetPolygon(0), helper.GetPolygon(1)};
  CSurface* surface[2] = {helper.GetSurface(0), helper.GetSurface(1)};
  if (!polygon[0] || !polygon[1] || !surface[0] || !surface[1]) return nullptr;
  int loops = polygon[0]->LoopCount();
  if (loops == 0 || loops != polygon[1]->LoopCount()) return nullptr;
  std::vector<SectionRing> rings;
  for (int l = 0; l < loops; ++l) {
    CLoop* a = polygon[0]->GetLoop(l);
    CLoop* b = polygon[1]->GetLoop(l);
    if (!a || !b || a->CoedgeCount() != b->CoedgeCount()) return nullptr;
    SectionRing ring;
    ring.closed = true;
    for (int k = 0; k < a->CoedgeCount(); ++k) {
      CCurve2d* c0 = a->GetCurve(k);
      CCurve2d* c1 = b->GetCurve(k);
      if (!c0 || !c1) return nullptr;
      if (!helper.SideFace(c0, c1)) continue;
      ring.curves[0].push_back(c0);
      ring.curves[1].push_back(c1);
    }
    if (ring.curves[0].empty()) return nullptr;
    rings.push_back(std::move(ring));
  }
  return AssembleSections(helper, surface[0], surface[1], rings, true, nullptr);
}

}  // namespace ormo::construct
