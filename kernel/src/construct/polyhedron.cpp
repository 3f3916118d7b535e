#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "construct/construct_internal.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::construct {

namespace {

using Vec3 = CVec3<double>;

// Newell's normal of a cycle of points: twice the vector area.
Vec3 Newell(const std::vector<Vec3>& p) {
  Vec3 n{0, 0, 0};
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec3& a = p[i];
    const Vec3& b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

double Triple(const Vec3& a, const Vec3& b, const Vec3& c) { return a * (b ^ c); }

// Six times the signed volume enclosed by the faces (fans from each face's first corner;
// four-corner faces average both diagonals, which is exact for the ruled patch).
double SixVolume(const std::vector<Vec3>& pts, const std::vector<std::vector<int>>& faces) {
  double v = 0;
  for (const auto& f : faces) {
    if (f.size() == 4) {
      const Vec3 &a = pts[f[0]], &b = pts[f[1]], &c = pts[f[2]], &d = pts[f[3]];
      v += 0.5 * (Triple(a, b, c) + Triple(a, c, d) + Triple(a, b, d) + Triple(b, c, d));
      continue;
    }
    for (size_t k = 1; k + 1 < f.size(); ++k) v += Triple(pts[f[0]], pts[f[k]], pts[f[k + 1]]);
  }
  return v;
}

}  // namespace

CVec3<double> Unit(const CVec3<double>& v, double tol) {
  double l = v.Length();
  if (!(l > tol) || !std::isfinite(l)) return {0, 0, 0};
  return v / l;
}

CBrepBody* BuildPolyhedron(const std::vector<CVec3<double>>& points,
                           const std::vector<std::vector<int>>& faces, bool shell, bool orient) {
  CBox3<double> box;
  for (const Vec3& p : points) {
    if (!IsFinite(p)) return nullptr;
    box.Add(p);
  }
  const double tol = EffectiveTolerance(g_DistEpsilon, box.Diagonal());

  // Merge coincident corners.
  std::vector<Vec3> pts;
  std::vector<int> id(points.size(), -1);
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = 0; j < pts.size() && id[i] < 0; ++j)
      if ((pts[j] - points[i]).SquareLength() <= tol * tol) id[i] = static_cast<int>(j);
    if (id[i] < 0) {
      id[i] = static_cast<int>(pts.size());
      pts.push_back(points[i]);
    }
  }
  std::vector<std::vector<int>> clean;
  for (const auto& f : faces) {
    std::vector<int> c;
    for (int k : f) {
      if (k < 0 || k >= static_cast<int>(points.size())) return nullptr;
      if (c.empty() || c.back() != id[k]) c.push_back(id[k]);
    }
    while (c.size() > 1 && c.front() == c.back()) c.pop_back();
    if (c.size() >= 3) clean.push_back(std::move(c));
  }
  if (clean.empty()) return nullptr;
  const double six = SixVolume(pts, clean);
  // A solid thinner than the tolerance over its whole extent encloses nothing.
  const double size = box.Diagonal();
  if (!shell && !(std::fabs(six) > 6 * tol * size * size)) return nullptr;
  if (orient && six < 0)
    for (auto& f : clean) std::reverse(f.begin(), f.end());

  CBrepBody* body = new CBrepBody;
  // Edges by unordered corner pair: index, first corner of its direction, sides used.
  struct EdgeUse {
    int index;
    int from;
    int uses;
  };
  std::map<std::pair<int, int>, EdgeUse> edges;
  for (const auto& f : clean) {
    std::vector<Vec3> p;
    for (int k : f) p.push_back(pts[k]);
    Vec3 n = Unit(Newell(p));
    if (n.SquareLength() == 0) continue;  // corners on one line: no area
    double deviation = 0;
    for (const Vec3& q : p) deviation = std::max(deviation, std::fabs((q - p[0]) * n));

    const int m = static_cast<int>(f.size());
    std::vector<CVec2<double>> uv(m);
    int faceIndex = -1;
    if (deviation <= tol) {
      Vec3 u = Unit(p[1] - p[0]);
      Vec3 v = n ^ u;
      CInterval<double> ru(1e300, -1e300), rv(1e300, -1e300);
      for (int k = 0; k < m; ++k) {
        uv[k] = {(p[k] - p[0]) * u, (p[k] - p[0]) * v};
        ru.Unite(uv[k].x);
        rv.Unite(uv[k].y);
      }
      faceIndex = body->AddFace(new CPlane(p[0], u, v, ru, rv), true, false);
    } else if (m == 4) {
      // The ruled patch between the first side and the opposite one, both run the same way.
      CLine3d first(p[0], p[1]);
      CLine3d opposite(p[3], p[2]);
      CRuledSurface* ruled = new CRuledSurface(&first, &opposite);
      double u0 = ruled->StartU(), u1 = ruled->EndU();
      uv = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
      Vec3 centre = ruled->GetNormal(0.5 * (u0 + u1), 0.5);
      faceIndex = body->AddFace(ruled, centre * n > 0, false);
    } else {
      body->Free();
      return nullptr;
    }
    CFace* face = body->GetFace(faceIndex);
    CLoopEx* loop = face->GetLoopEx(face->AddLoop());
    for (int k = 0; k < m; ++k) {
      int a = f[k], b = f[(k + 1) % m];
      auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = edges.find(key);
      int e;
      bool same;
      if (it == edges.end()) {
        e = body->AddEdge(new CLine3d(pts[a], pts[b]), false);
        edges[key] = {e, a, 1};
        same = true;
      } else {
        if (++it->second.uses > 2) {
          body->Free();
          return nullptr;
        }
        e = it->second.index;
        same = it->second.from == a;
      }
      int pos = loop->AddCurve(new CLine2d(uv[k], uv[(k + 1) % m]), e, same, false);
      CEdge* edge = body->GetEdge(e);
      edge->SetSide(edge->IsSideEmpty(0) ? 0 : 1, faceIndex, 0, pos);
    }
  }
  if (body->IsEmpty()) {
    body->Free();
    return nullptr;
  }
  body->SetIsShell(shell);
  body->CalDisEpsilon();
  // Corners that cross each other give faces that do not close up into a solid.
  if (!shell && !body->IsValid(0x101F)) {
    body->Free();
    return nullptr;
  }
  return body;
}

}  // namespace ormo::construct
