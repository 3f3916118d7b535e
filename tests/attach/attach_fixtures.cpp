#include "attach/attach_fixtures.h"

#include <cmath>
#include <utility>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "support/body_fixtures.h"

namespace ormo::test {
namespace {

using V3 = CVec3<double>;

// Faces bottom, top, then one wall per side of an n-gon whose bottom corners are 0 .. n - 1 and
// top corners n .. 2n - 1.
std::vector<std::vector<std::vector<int>>> PrismFaces(int n) {
  std::vector<int> bottom, top;
  for (int k = n - 1; k >= 0; --k) bottom.push_back(k);
  for (int k = 0; k < n; ++k) top.push_back(n + k);
  std::vector<std::vector<std::vector<int>>> faces{{bottom}, {top}};
  for (int k = 0; k < n; ++k) {
    const int j = (k + 1) % n;
    faces.push_back({{k, j, n + j, n + k}});
  }
  return faces;
}

}  // namespace

CBrepBody* MakeBox(double x0, double y0, double z0, double dx, double dy, double dz) {
  return MakePrism({{x0, y0}, {x0 + dx, y0}, {x0 + dx, y0 + dy}, {x0, y0 + dy}}, z0, z0 + dz);
}

CBrepBody* MakeSplitBox(bool splitWalls) {
  // Bottom corners 0 .. 5 and top corners 6 .. 11: x = 0, 1000, 2000 along y = 0, then back
  // along y = 1000.
  std::vector<V3> p;
  for (double z : {0.0, 1000.0})
    for (auto [x, y] : {std::pair{0.0, 0.0},
                        {1000.0, 0.0},
                        {2000.0, 0.0},
                        {2000.0, 1000.0},
                        {1000.0, 1000.0},
                        {0.0, 1000.0}})
      p.push_back({x, y, z});
  std::vector<std::vector<std::vector<int>>> faces;
  if (splitWalls) {
    faces = {{{0, 5, 4, 1}}, {{1, 4, 3, 2}},   {{6, 7, 10, 11}}, {{7, 8, 9, 10}}, {{0, 1, 7, 6}},
             {{1, 2, 8, 7}}, {{4, 5, 11, 10}}, {{3, 4, 10, 9}},  {{2, 3, 9, 8}},  {{5, 0, 6, 11}}};
  } else {
    faces = {{{0, 5, 4, 3, 2, 1}}, {{6, 7, 10, 11}},       {{7, 8, 9, 10}}, {{0, 1, 2, 8, 7, 6}},
             {{2, 3, 9, 8}},       {{3, 4, 5, 11, 10, 9}}, {{5, 0, 6, 11}}};
  }
  return BuildPlanarBody(p, faces);
}

CBrepBody* MakeBoxWithSplitTopEdge() {
  std::vector<V3> p;
  for (double z : {0.0, 1000.0})
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2000.0, 0.0}, {2000.0, 1000.0}, {0.0, 1000.0}})
      p.push_back({x, y, z});
  p.push_back({1000, 0, 1000});  // 8, on the top front edge
  return BuildPlanarBody(p, {{{0, 3, 2, 1}},
                             {{4, 8, 5, 6, 7}},
                             {{0, 1, 5, 8, 4}},
                             {{1, 2, 6, 5}},
                             {{2, 3, 7, 6}},
                             {{3, 0, 4, 7}}});
}

CBrepBody* MakeBoxWithSplitFrontWall() {
  std::vector<V3> p;
  for (double z : {0.0, 1000.0})
    for (auto [x, y] : {std::pair{0.0, 0.0}, {2000.0, 0.0}, {2000.0, 1000.0}, {0.0, 1000.0}})
      p.push_back({x, y, z});
  p.push_back({1000, 0, 0});     // 8, on the bottom front edge
  p.push_back({1000, 0, 1000});  // 9, on the top front edge
  return BuildPlanarBody(p, {{{0, 3, 2, 1, 8}},
                             {{4, 9, 5, 6, 7}},
                             {{0, 8, 9, 4}},
                             {{8, 1, 5, 9}},
                             {{1, 2, 6, 5}},
                             {{2, 3, 7, 6}},
                             {{3, 0, 4, 7}}});
}

CBrepBody* MakePrism(const std::vector<CVec2<double>>& outline, double z0, double z1) {
  return MakePyramidFrustum(outline, 1.0, z0, z1);
}

CBrepBody* MakePyramidFrustum(const std::vector<CVec2<double>>& outline, double shrink, double z0,
                              double z1) {
  CVec2<double> centre{0, 0};
  for (const auto& p : outline) centre += p;
  centre = centre * (1.0 / outline.size());
  std::vector<V3> vertices;
  for (const auto& p : outline) vertices.push_back({p.x, p.y, z0});
  for (const auto& p : outline) {
    const CVec2<double> q = centre + (p - centre) * shrink;
    vertices.push_back({q.x, q.y, z1});
  }
  return BuildPlanarBody(vertices, PrismFaces(static_cast<int>(outline.size())));
}

CBrepBody* MakeRoundColumn(double cx, double cy, double r, double z0, double z1) {
  const double h = z1 - z0, c = 2 * M_PI * r;
  const V3 o{cx, cy, z0};
  CArc2d circle({0, 0}, r, 0.0, 2 * M_PI);
  auto* body = new CBrepBody();
  const int side = body->AddFace(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, o, {0, h}, &circle),
                                 true, false);
  CLoopEx* loop = body->GetFace(side)->GetLoopEx(body->GetFace(side)->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {c, 0}), 0, true, false);
  loop->AddCurve(new CLine2d({c, 0}, {c, h}), 2, true, false);
  loop->AddCurve(new CLine2d({c, h}, {0, h}), 1, false, false);
  loop->AddCurve(new CLine2d({0, h}, {0, 0}), 2, false, false);
  const double R = 2 * r;
  const int bottom =
      body->AddFace(new CPlane(o, {1, 0, 0}, {0, 1, 0}, {-R, R}, {-R, R}), false, false);
  body->GetFace(bottom)
      ->GetLoopEx(body->GetFace(bottom)->AddLoop())
      ->AddCurve(circle.Clone(), 0, true, false);
  const V3 t{cx, cy, z1};
  const int top = body->AddFace(new CPlane(t, {1, 0, 0}, {0, 1, 0}, {-R, R}, {-R, R}), true, false);
  body->GetFace(top)
      ->GetLoopEx(body->GetFace(top)->AddLoop())
      ->AddCurve(circle.Clone(), 1, true, false);
  body->AddEdge(new CPlaneCurve3d(o, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 0, bottom, 0, 0,
                false);
  body->AddEdge(new CPlaneCurve3d(t, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 2, top, 0, 0, false);
  body->AddEdge(new CLine3d(o + V3{r, 0, 0}, t + V3{r, 0, 0}), side, 0, 1, side, 0, 3, false);
  return body;
}

CBrepBody* MakePatch(const std::vector<CVec3<double>>& corners) {
  std::vector<int> loop;
  for (int k = 0; k < static_cast<int>(corners.size()); ++k) loop.push_back(k);
  CBrepBody* body = BuildPlanarBody(corners, {{loop}});
  body->SetIsShell(true);
  return body;
}

CBrepBody* MakeSlopedPatch(double x0, double y0, double x1, double y1, double gx, double gy,
                           double c, bool normalUp) {
  auto at = [&](double x, double y) { return V3{x, y, gx * x + gy * y + c}; };
  std::vector<V3> corners{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
  if (!normalUp) std::swap(corners[1], corners[3]);
  return MakePatch(corners);
}

CBrepBody* MakeOpenFrustumTube(double a, double b, double z0, double z1) {
  const std::vector<V3> vertices{{-a, -a, z0}, {a, -a, z0}, {a, a, z0}, {-a, a, z0},
                                 {-b, -b, z1}, {b, -b, z1}, {b, b, z1}, {-b, b, z1}};
  std::vector<std::vector<std::vector<int>>> walls;
  for (int k = 0; k < 4; ++k) walls.push_back({{k, (k + 1) % 4, 4 + (k + 1) % 4, 4 + k}});
  CBrepBody* body = BuildPlanarBody(vertices, walls);
  body->SetIsShell(true);
  return body;
}

}  // namespace ormo::test
