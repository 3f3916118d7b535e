/*
 * Builds the solids and target shells that the attachment tests run on. Planar bodies are given as
 * a corner list and, for each face, loops of corner indices, which BuildPlanarBody turns into a
 * body; boxes, prisms and frustums all pass through MakeLoft and PrismFaces. The two bodies with a
 * cylindrical face are put together by hand from surfaces, parameter curves and edges. Tests pick
 * faces by index, so the order in which faces are listed or added is part of each fixture's
 * contract.
 */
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
  // The bottom runs backwards so that it faces down when the outline is counter-clockwise: for n =
  // 4 it is 3, 2, 1, 0 and the top 4, 5, 6, 7.
  for (int k = n - 1; k >= 0; --k) bottom.push_back(k);
  for (int k = 0; k < n; ++k) top.push_back(n + k);
  std::vector<std::vector<std::vector<int>>> faces{{bottom}, {top}};
  for (int k = 0; k < n; ++k) {
    // Wraps the last wall back to the first corner: for n = 4, k = 3 gives 3, 0, 4, 7.
    const int j = (k + 1) % n;
    faces.push_back({{k, j, n + j, n + k}});
  }
  return faces;
}

// The solid over four bottom corners (0 .. 3) and four top corners (4 .. 7), as MakePrism
// numbers them, whose top front edge 4 -> 5 is split at its middle (corner 8).
CBrepBody* WithSplitTopEdge(std::vector<V3> p) {
  // Appended last so that corners 0 to 7 keep their numbers; p must therefore hold exactly eight.
  // The top passes 4, 8, 5 and the front wall 5, 8, 4, so both faces share the two half edges.
  p.push_back((p[4] + p[5]) * 0.5);
  return BuildPlanarBody(p, {{{0, 3, 2, 1}},
                             {{4, 8, 5, 6, 7}},
                             {{0, 1, 5, 8, 4}},
                             {{1, 2, 6, 5}},
                             {{2, 3, 7, 6}},
                             {{3, 0, 4, 7}}});
}

}  // namespace

// dx, dy and dz are extents, not the far corner: y0 = -1000 with dy = 3000 ends at y = 2000. They
// must be positive, or the outline or the height turns over and the faces point inwards.
CBrepBody* MakeBox(double x0, double y0, double z0, double dx, double dy, double dz) {
  return MakePrism({{x0, y0}, {x0 + dx, y0}, {x0 + dx, y0 + dy}, {x0, y0 + dy}}, z0, z0 + dz);
}

// The top is two coplanar halves in both variants, but their indices differ: the half from x = 0
// to 1000 is face 1 of 7 with whole walls and face 2 of 10 with split ones.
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
    // The whole front and back walls still pass through corners 7 and 10, because each top half
    // needs an edge of its own with them.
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
  return WithSplitTopEdge(p);
}

// The front is two coplanar faces, 2 and 3, that meet in the edge 8 -> 9. The top stays one face,
// with two collinear front edges that each border a different wall.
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

// Scales the top outline about the mean of the corners, which need not be the centre of area. With
// shrink 0.8 on a 2000 x 1000 rectangle at the origin, the centre is (1000, 500) and corner (0, 0)
// moves to (200, 100). The outline must not be empty.
CBrepBody* MakePyramidFrustum(const std::vector<CVec2<double>>& outline, double shrink, double z0,
                              double z1) {
  CVec2<double> centre{0, 0};
  for (const auto& p : outline) centre += p;
  centre = centre * (1.0 / outline.size());
  std::vector<CVec2<double>> top;
  for (const auto& p : outline) top.push_back(centre + (p - centre) * shrink);
  return MakeLoft(outline, top, z0, z1);
}

// Wall k joins sides k of both outlines, so they need equally many corners in matching order; the
// face list is sized from the bottom alone.
CBrepBody* MakeLoft(const std::vector<CVec2<double>>& bottom, const std::vector<CVec2<double>>& top,
                    double z0, double z1) {
  std::vector<V3> vertices;
  for (const auto& p : bottom) vertices.push_back({p.x, p.y, z0});
  for (const auto& p : top) vertices.push_back({p.x, p.y, z1});
  return BuildPlanarBody(vertices, PrismFaces(static_cast<int>(bottom.size())));
}

// Every wall leans in by 500 over the height of 1000, and the added corner falls on (1000, 500,
// 1000).
CBrepBody* MakeFrustumWithSplitTopEdge() {
  return WithSplitTopEdge({{0, 0, 0},
                           {2000, 0, 0},
                           {2000, 2000, 0},
                           {0, 2000, 0},
                           {500, 500, 1000},
                           {1500, 500, 1000},
                           {1500, 1500, 1000},
                           {500, 1500, 1000}});
}

// Gives the face mirrored parameters while it keeps its place and outward side. The steps belong
// together: a mirror reverses the turning direction of the loops, so they are reversed back, and
// the sense flag is toggled to make up for the flipped surface.
void TurnFaceParameters(CFace* face) {
  face->Surface()->Flip();
  CMatrix3<double> mirror;
  mirror(0, 0) = -1;
  face->Transform(mirror);
  for (int l = 0; l < face->LoopCount(); ++l) face->GetLoop(l)->Reverse();
  face->SetSameDir(!face->GetSameDir());
  // A box kept from before the mirror would no longer fit the moved curves.
  face->SetBoxState(0);
}

// The top is face 0, and all four walls lean outwards as they rise: two four-sided ones along the
// ridge and a triangle at each end.
CBrepBody* MakeWedge() {
  // Top corners 0 .. 3, the bottom ridge 4 -> 5 along x.
  const std::vector<V3> p{{0, 0, 1000},    {2000, 0, 1000}, {2000, 2000, 1000},
                          {0, 2000, 1000}, {500, 1000, 0},  {1500, 1000, 0}};
  return BuildPlanarBody(
      p, {{{0, 1, 2, 3}}, {{1, 0, 4, 5}}, {{2, 1, 5}}, {{4, 3, 2, 5}}, {{4, 0, 3}}});
}

// A block whose end at x = 2000 is a half cylinder and whose opposite wall has its top edge moved
// to x = lean; 0 makes that wall vertical. lean must stay below 2000, or the straight top edges
// vanish. Faces are bottom, top, front, cylinder, back, leaning wall.
CBrepBody* MakeRoundedBlock(double lean) {
  const double h = 1000, r = 500, u = r * kPi / 2;  // the half circle spans [-u, u]
  const V3 b0{0, 0, 0}, b1{2000, 0, 0}, b2{2000, 1000, 0}, b3{0, 1000, 0};
  const V3 t0{lean, 0, h}, t1{2000, 0, h}, t2{2000, 1000, h}, t3{lean, 1000, h};
  const CArc2d half({2000, 500}, r, -kPi / 2, kPi / 2);
  const V3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
  auto* body = new CBrepBody();
  // Faces and their loops: (pcurve, edge, runs along the edge).
  struct Use {
    CCurve2d* curve;
    int edge;
    bool along;
  };
  // Loops run counter-clockwise in the surface's own parameters, not as seen from outside. That is
  // why the bottom, whose sense is false, uses edges 0 to 3 in the same direction as the walls do,
  // while the top and the walls use theirs in opposite directions.
  auto face = [&](CSurface* surface, bool sense, std::vector<Use> loop) {
    const int f = body->AddFace(surface, sense, false);
    CLoopEx* l = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
    for (const Use& use : loop) l->AddCurve(use.curve, use.edge, use.along, false);
  };
  using L = CLine2d;
  // Bottom and top in plan coordinates.
  face(new CPlane(b0, X, Y, {-1e100, 1e100}, {-1e100, 1e100}), false,
       {{new L({0, 0}, {2000, 0}), 0, true},
        {half.Clone(), 1, true},
        {new L({2000, 1000}, {0, 1000}), 2, true},
        {new L({0, 1000}, {0, 0}), 3, true}});
  face(new CPlane({0, 0, h}, X, Y, {-1e100, 1e100}, {-1e100, 1e100}), true,
       {{new L({lean, 0}, {2000, 0}), 4, true},
        {half.Clone(), 5, true},
        {new L({2000, 1000}, {lean, 1000}), 6, true},
        {new L({lean, 1000}, {lean, 0}), 7, true}});
  // Front (x, z) and back (2000 - x, z).
  face(new CPlane(b0, X, Z, {-1e100, 1e100}, {-1e100, 1e100}), true,
       {{new L({0, 0}, {2000, 0}), 0, true},
        {new L({2000, 0}, {2000, h}), 8, true},
        {new L({2000, h}, {lean, h}), 4, false},
        {new L({lean, h}, {0, 0}), 9, true}});
  // The same half circle about its own origin, since the cylinder's origin already places it at
  // (2000, 500). The cylinder's first parameter is arc length, so it ends at u = 785.4 and not at
  // an angle.
  const CArc2d directrix({0, 0}, r, -kPi / 2, kPi / 2);
  face(new CCylinder(X, Y, Z, {2000, 500, 0}, {0, h}, &directrix), true,
       {{new L({-u, 0}, {u, 0}), 1, true},
        {new L({u, 0}, {u, h}), 10, true},
        {new L({u, h}, {-u, h}), 5, false},
        {new L({-u, h}, {-u, 0}), 8, false}});
  // The first axis points along -x to make the normal face +y, so the top corner at x = lean has
  // the parameter 2000 - lean.
  face(new CPlane(b2, X * -1.0, Z, {-1e100, 1e100}, {-1e100, 1e100}), true,
       {{new L({0, 0}, {2000, 0}), 2, true},
        {new L({2000, 0}, {2000 - lean, h}), 11, true},
        {new L({2000 - lean, h}, {0, h}), 6, false},
        {new L({0, h}, {0, 0}), 10, false}});
  // The leaning wall from b3 towards b0 (u) and up its slope (v).
  const V3 up = (t3 - b3) * (1.0 / (t3 - b3).Length());
  const double slope = (t3 - b3).Length();
  face(new CPlane(b3, Y * -1.0, up, {-1e100, 1e100}, {-1e100, 1e100}), true,
       {{new L({0, 0}, {1000, 0}), 3, true},
        {new L({1000, 0}, {1000, slope}), 9, false},
        {new L({1000, slope}, {0, slope}), 7, false},
        {new L({0, slope}, {0, 0}), 11, false}});
  // Position in this list is the edge number used in the loops above, and each curve's direction
  // must agree with their flags. Edge 9 runs down from t0 to b0, while 8, 10 and 11 run up.
  const std::vector<CCurve3d*> edges{new CLine3d(b0, b1), new CPlaneCurve3d({0, 0, 0}, X, Y, &half),
                                     new CLine3d(b2, b3), new CLine3d(b3, b0),
                                     new CLine3d(t0, t1), new CPlaneCurve3d({0, 0, h}, X, Y, &half),
                                     new CLine3d(t2, t3), new CLine3d(t3, t0),
                                     new CLine3d(b1, t1), new CLine3d(t0, b0),
                                     new CLine3d(b2, t2), new CLine3d(b3, t3)};
  // Each edge's two uses, found in the loops.
  for (int e = 0; e < static_cast<int>(edges.size()); ++e) {
    // Each row is face, loop, coedge. Faces are scanned in rising order, so edge 4 gets (1, 0, 0)
    // from the top and (2, 0, 2) from the front wall.
    int sides[2][3] = {{-1, -1, -1}, {-1, -1, -1}}, n = 0;
    for (int f = 0; f < body->FaceCount(); ++f) {
      const CLoop* loop = body->GetFace(f)->GetLoop(0);
      for (int k = 0; k < loop->CoedgeCount() && n < 2; ++k)
        if (static_cast<const CCoedgeEx*>(loop->GetCoedge(k))->GetEdgeIndex() == e) {
          sides[n][0] = f, sides[n][1] = 0, sides[n][2] = k;
          ++n;
        }
    }
    body->AddEdge(edges[e], sides[0][0], sides[0][1], sides[0][2], sides[1][0], sides[1][1],
                  sides[1][2], false);
  }
  return body;
}

// Faces are side 0, bottom 1 and top 2; edges are the bottom circle 0, the top circle 1 and the
// seam 2.
CBrepBody* MakeRoundColumn(double cx, double cy, double r, double z0, double z1) {
  const double h = z1 - z0, c = 2 * kPi * r;
  const V3 o{cx, cy, z0};
  CArc2d circle({0, 0}, r, 0.0, 2 * kPi);
  auto* body = new CBrepBody();
  const int side = body->AddFace(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, o, {0, h}, &circle),
                                 true, false);
  CLoopEx* loop = body->GetFace(side)->GetLoopEx(body->GetFace(side)->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {c, 0}), 0, true, false);
  // The side is unrolled into a rectangle of width c, so the seam appears twice: upwards at u = c
  // and downwards at u = 0.
  loop->AddCurve(new CLine2d({c, 0}, {c, h}), 2, true, false);
  loop->AddCurve(new CLine2d({c, h}, {0, h}), 1, false, false);
  loop->AddCurve(new CLine2d({0, h}, {0, 0}), 2, false, false);
  // Half the size of the cap planes' parameter box, twice the radius so that the circle lies well
  // inside it.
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
  // The numbers after each curve are face, loop and coedge of its two uses, and follow the order
  // of the AddCurve calls above. The seam has the side face on both sides, as coedges 1 and 3.
  body->AddEdge(new CPlaneCurve3d(o, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 0, bottom, 0, 0,
                false);
  body->AddEdge(new CPlaneCurve3d(t, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 2, top, 0, 0, false);
  body->AddEdge(new CLine3d(o + V3{r, 0, 0}, t + V3{r, 0, 0}), side, 0, 1, side, 0, 3, false);
  return body;
}

CBrepBody* MakePatch(const std::vector<CVec3<double>>& corners) {
  return MakePatchWithHoles(corners, {});
}

CBrepBody* MakePatchWithHoles(const std::vector<CVec3<double>>& outer,
                              const std::vector<std::vector<CVec3<double>>>& holes) {
  // Loop 0 is the outer boundary and each hole adds one more, numbered on from it: four outer
  // corners and a triangular hole give 0, 1, 2, 3 and 4, 5, 6. Corner order is kept as given.
  std::vector<CVec3<double>> corners = outer;
  std::vector<std::vector<int>> loops(1);
  for (int k = 0; k < static_cast<int>(outer.size()); ++k) loops[0].push_back(k);
  for (const auto& hole : holes) {
    loops.emplace_back();
    for (const auto& p : hole) {
      loops.back().push_back(static_cast<int>(corners.size()));
      corners.push_back(p);
    }
  }
  CBrepBody* body = BuildPlanarBody(corners, {loops});
  // A single face leaves its edges free on one side, so the body is marked as a shell.
  body->SetIsShell(true);
  return body;
}

// c is the height of the plane at x = y = 0, not at a corner: slopes 0.1 and 0.05 with c = 1500
// give 1350 at (-1000, -1000).
CBrepBody* MakeSlopedPatch(double x0, double y0, double x1, double y1, double gx, double gy,
                           double c, bool normalUp) {
  auto at = [&](double x, double y) { return V3{x, y, gx * x + gy * y + c}; };
  std::vector<V3> corners{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
  // Swapping the second and fourth corners reverses the loop and keeps its start, which turns the
  // normal down.
  if (!normalUp) std::swap(corners[1], corners[3]);
  return MakePatch(corners);
}

// a and b are half widths at z0 and z1. The walls use the same corner numbering as PrismFaces but
// have no bottom or top before them, so wall k is face k, and the four edges at each end stay
// free.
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
