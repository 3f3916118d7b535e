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

void ReleaseSides(std::vector<Side>& sides) {
  for (Side& s : sides)
    if (s.surface) s.surface->Free();
  sides.clear();
}

}  // namespace

CBrepBody* AssembleSections(GBodyHelper& helper, const CSurface* s0, const CSurface* s1,
                            const std::vector<SectionRing>& rings, bool caps,
                            const std::function<bool(const CSurface&, const CCurve2d&)>& sense) {
  const CSurface* surface[2] = {s0, s1};
  if (!s0 || !s1 || rings.empty()) return nullptr;
  // Global numbering of the pairs, ring after ring.
  std::vector<int> first;
  int n = 0;
  for (const SectionRing& r : rings) {
    if (r.curves[0].empty() || r.curves[0].size() != r.curves[1].size()) return nullptr;
    if (caps && !r.closed) return nullptr;
    first.push_back(n);
    n += static_cast<int>(r.curves[0].size());
  }
  auto start = [&](int s, const CCurve2d* c) { return surface[s]->GetPoint(c->StartPoint()); };
  auto end = [&](int s, const CCurve2d* c) { return surface[s]->GetPoint(c->EndPoint()); };

  // Caps: loops counter-clockwise in (u, v); a section that runs clockwise in its surface is
  // put on the surface turned over (u negated) with its curves mirrored, which keeps every
  // point and direction in space.
  bool mirrored[2] = {false, false};
  bool capSense[2] = {true, true};
  CSurface* capSurface[2] = {nullptr, nullptr};
  auto releaseCaps = [&]() {
    for (CSurface*& c : capSurface)
      if (c) c->Free(), c = nullptr;
  };
  if (caps) {
    for (int s = 0; s < 2; ++s) {
      double area = 0;
      for (const SectionRing& r : rings) {
        CLoop loop;
        for (const CCurve2d* c : r.curves[s]) loop.AddCurve(const_cast<CCurve2d*>(c), true);
        area += loop.Area();
      }
      if (!(std::fabs(area) > 1e-12) || !std::isfinite(area)) return nullptr;
      mirrored[s] = area < 0;
    }
    // The body lies on the side of each cap towards the other section.
    double score[2] = {0, 0};
    for (const SectionRing& r : rings)
      for (size_t j = 0; j < r.curves[0].size(); ++j) {
        Vec3 p = start(0, r.curves[0][j]), q = start(1, r.curves[1][j]);
        Vec3 n0 =
            surface[0]->GetNormal(r.curves[0][j]->StartPoint().x, r.curves[0][j]->StartPoint().y);
        Vec3 n1 =
            surface[1]->GetNormal(r.curves[1][j]->StartPoint().x, r.curves[1][j]->StartPoint().y);
        score[0] += (mirrored[0] ? -1.0 : 1.0) * (n0 * (q - p));
        score[1] += (mirrored[1] ? -1.0 : 1.0) * (n1 * (p - q));
      }
    for (int s = 0; s < 2; ++s) {
      if (!(std::fabs(score[s]) > 0) || !std::isfinite(score[s])) return nullptr;
      capSense[s] = score[s] < 0;
    }
    // Both caps face away from the body only when they face opposite ways along the sides.
    if (capSense[0] == capSense[1]) return nullptr;
    for (int s = 0; s < 2; ++s) {
      capSurface[s] = helper.CapSurface(s);
      if (!capSurface[s]) {
        releaseCaps();
        return nullptr;
      }
      if (mirrored[s]) capSurface[s]->Flip();
    }
  }

  // Side surfaces, in pair order.
  std::vector<Side> sides;
  for (const SectionRing& r : rings)
    for (size_t j = 0; j < r.curves[0].size(); ++j) {
      Side side;
      side.surface = helper.CreateSideSurface(const_cast<CCurve2d*>(r.curves[0][j]),
                                              const_cast<CCurve2d*>(r.curves[1][j]), side.corners);
      double a = side.surface ? QuadArea(side.corners) : 0;
      if (!side.surface || !(std::fabs(a) > 0) || !std::isfinite(a)) {
        if (side.surface) side.surface->Free();
        ReleaseSides(sides);
        releaseCaps();
        return nullptr;
      }
      side.ccw = a > 0;
      // The bottom coedge runs along its edge in a counter-clockwise side and against it in a
      // clockwise one, and must traverse the edge opposite to the cap.
      if (caps)
        side.sense = side.ccw ? !capSense[0] : capSense[0];
      else
        side.sense = sense(*side.surface, *r.curves[0][j]);
      sides.push_back(side);
    }

  CBrepBody* body = new CBrepBody;
  const int base = caps ? 2 : 0;
  if (caps) {
    body->AddFace(capSurface[0], capSense[0], false);
    body->AddFace(capSurface[1], capSense[1], false);
    capSurface[0] = capSurface[1] = nullptr;
  }
  for (Side& s : sides) {
    body->AddFace(s.surface, s.sense, false);
    s.surface = nullptr;
  }

  // Edge indices: cap-0 edges 0..n-1, cap-1 edges n..2n-1, lateral edges at each pair's start
  // 2n..3n-1, then one more lateral edge at the end of each open ring.
  std::vector<int> ringEnd(rings.size(), -1);
  int extra = 3 * n;
  for (size_t r = 0; r < rings.size(); ++r)
    if (!rings[r].closed) ringEnd[r] = extra++;
  auto lateralAfter = [&](size_t r, size_t j) {
    size_t m = rings[r].curves[0].size();
    if (j + 1 < m) return 2 * n + first[r] + static_cast<int>(j) + 1;
    return rings[r].closed ? 2 * n + first[r] : ringEnd[r];
  };

  // Loops: caps ring by ring, then each side.
  if (caps)
    for (int s = 0; s < 2; ++s) {
      CFace* cap = body->GetFace(s);
      for (size_t r = 0; r < rings.size(); ++r) {
        CLoopEx* loop = cap->GetLoopEx(cap->AddLoop());
        for (size_t j = 0; j < rings[r].curves[s].size(); ++j) {
          CCurve2d* pc = rings[r].curves[s][j]->Clone();
          if (mirrored[s]) pc->OverTurn(false);
          loop->AddCurve(pc, s * n + first[r] + static_cast<int>(j), true, false);
        }
      }
    }
  int g = 0;
  for (size_t r = 0; r < rings.size(); ++r)
    for (size_t j = 0; j < rings[r].curves[0].size(); ++j, ++g) {
      const Side& side = sides[g];
      CFace* face = body->GetFace(base + g);
      CLoopEx* loop = face->GetLoopEx(face->AddLoop());
      const double* c = side.corners;
      Vec2 q[4] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
      int bottom = g, top = n + g, before = 2 * n + g, after = lateralAfter(r, j);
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

  // Edges, in index order.
  auto fail = [&]() {
    body->Free();
    return nullptr;
  };
  for (int s = 0; s < 2; ++s) {
    g = 0;
    for (size_t r = 0; r < rings.size(); ++r)
      for (size_t j = 0; j < rings[r].curves[s].size(); ++j, ++g) {
        CCurve3d* curve = helper.CapCurve3d(s, rings[r].curves[s][j]);
        if (!curve) return fail();
        bool ccw = sides[g].ccw;
        int position = s == 0 ? (ccw ? 0 : 3) : (ccw ? 2 : 1);
        if (caps)
          body->AddEdge(curve, s, static_cast<int>(r), static_cast<int>(j), base + g, 0, position,
                        false);
        else
          body->AddEdge(curve, base + g, 0, position, -1, -1, -1, false);
      }
  }
  g = 0;
  for (size_t r = 0; r < rings.size(); ++r) {
    size_t m = rings[r].curves[0].size();
    for (size_t j = 0; j < m; ++j, ++g) {
      CCurve3d* curve = helper.CreateSideEdgeCurve(start(0, rings[r].curves[0][j]),
                                                   start(1, rings[r].curves[1][j]));
      if (!curve) return fail();
      int f0 = base + g, c0 = sides[g].ccw ? 3 : 0;
      int f1 = -1, l1 = -1, c1 = -1;
      if (j > 0 || rings[r].closed) {
        int prev = j > 0 ? g - 1 : g + static_cast<int>(m) - 1;
        f1 = base + prev;
        l1 = 0;
        c1 = sides[prev].ccw ? 1 : 2;
      }
      body->AddEdge(curve, f0, 0, c0, f1, l1, c1, false);
    }
  }
  g = 0;
  for (size_t r = 0; r < rings.size(); ++r) {
    size_t m = rings[r].curves[0].size();
    g += static_cast<int>(m);
    if (rings[r].closed) continue;
    int last = g - 1;
    CCurve3d* curve = helper.CreateSideEdgeCurve(end(0, rings[r].curves[0][m - 1]),
                                                 end(1, rings[r].curves[1][m - 1]));
    if (!curve) return fail();
    body->AddEdge(curve, base + last, 0, sides[last].ccw ? 1 : 2, -1, -1, -1, false);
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
