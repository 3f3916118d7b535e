// GBodyBuilder: the loft between two planar polygons with a vertex correspondence.
#include <cmath>

#include "construct/construct_internal.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace construct {

std::vector<int> LoopWalk(const std::vector<int>& indices, int n) {
  std::vector<int> walk;
  for (int i : indices) {
    if (i < 0 || i >= n) return {};
    if (walk.empty() || walk.back() != i) walk.push_back(i);
  }
  while (walk.size() > 1 && walk.front() == walk.back()) walk.pop_back();
  if (static_cast<int>(walk.size()) != n) return {};
  if (n < 3) return {};
  int step = ((walk[1] - walk[0]) % n + n) % n;
  if (step != 1 && step != n - 1) return {};
  for (int k = 0; k < n; ++k)
    if (((walk[(k + 1) % n] - walk[k]) % n + n) % n != step) return {};
  return walk;
}

bool LoopCorners(const CCoord3<double>& frame, const CPolygon& polygon,
                 std::vector<CVec3<double>>& corners) {
  CLoop* loop = polygon.GetLoop(0);
  if (!loop || loop->CoedgeCount() < 3) return false;
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CCurve2d* c = loop->GetCurve(k);
    if (!c || c->Type() != kCurve2dLine) return false;
    corners.push_back(frame.LocalToWorld(c->StartPoint()));
  }
  return true;
}

}  // namespace construct

// Faces: 0 the cap of polygon 1, 1 the cap of polygon 2, then one side per consecutive pair of
// correspondences (the last pair joined back to the first): a quadrilateral, or a triangle where
// one index repeats; planar where the corners allow, ruled otherwise. The correspondence must
// walk both loops once round in steps of one; an empty list pairs vertex i with vertex i.
CBrepBody* GBodyBuilder::LoftBody(const CCoord3<double>& f1, CPolygon* p1,
                                  const CCoord3<double>& f2, CPolygon* p2,
                                  const std::vector<std::vector<CVec2<int>>>& vertexMatches,
                                  CTopolTrack*) {
  if (!p1 || !p2 || p1->LoopCount() != 1 || p2->LoopCount() != 1 || vertexMatches.size() > 1)
    return nullptr;
  std::vector<CVec3<double>> a, b;
  if (!construct::LoopCorners(f1, *p1, a) || !construct::LoopCorners(f2, *p2, b)) return nullptr;
  const int n1 = static_cast<int>(a.size()), n2 = static_cast<int>(b.size());
  std::vector<CVec2<int>> pairs;
  if (vertexMatches.empty() || vertexMatches[0].empty()) {
    if (n1 != n2) return nullptr;
    for (int i = 0; i < n1; ++i) pairs.push_back({i, i});
  } else {
    pairs = vertexMatches[0];
  }
  std::vector<int> tops, bottoms;
  for (const CVec2<int>& p : pairs) {
    tops.push_back(p.x);
    bottoms.push_back(p.y);
  }
  std::vector<int> walkA = construct::LoopWalk(tops, n1);
  std::vector<int> walkB = construct::LoopWalk(bottoms, n2);
  if (walkA.empty() || walkB.empty()) return nullptr;

  std::vector<CVec3<double>> points(a);
  points.insert(points.end(), b.begin(), b.end());
  std::vector<std::vector<int>> faces;
  faces.push_back(walkA);
  std::vector<int> cap2;
  for (auto it = walkB.rbegin(); it != walkB.rend(); ++it) cap2.push_back(n1 + *it);
  faces.push_back(cap2);
  const size_t m = pairs.size();
  for (size_t c = 0; c < m; ++c) {
    const CVec2<int>& p = pairs[c];
    const CVec2<int>& q = pairs[(c + 1) % m];
    if (p.x == q.x && p.y == q.y) continue;
    faces.push_back({q.x, p.x, n1 + p.y, n1 + q.y});
  }
  CBrepBody* body = construct::BuildPolyhedron(points, faces, false, true);
  if (body && body->FaceCount() != static_cast<int>(faces.size())) {
    body->Free();
    return nullptr;
  }
  return body;
}

}  // namespace ormo
