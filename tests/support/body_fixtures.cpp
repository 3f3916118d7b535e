/*
 * Builds small bodies with known shape and checks bodies against known measures. The planar
 * fixtures pass vertex lists and index loops to one builder, which derives edges, planes and
 * parameter curves; the round ones add faces, loops and edges by hand. In both, loops name edges
 * by number before or after those edges exist, so the order of AddEdge calls must match the
 * numbers given to AddCurve. The checkers compare the kernel's results with Open CASCADE's and
 * report through gtest.
 */
#include "support/body_fixtures.h"

#include <cmath>
#include <map>
#include <sstream>
#include <utility>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"

namespace ormo::test {
namespace {

using V3 = CVec3<double>;

// One edge between vertices a < b and the places that use it. Side 0 is the first use met while
// walking the faces, side 1 the second; side 1 stays -1 on an open boundary.
struct EdgeRecord {
  int a;
  int b;
  int face[2] = {-1, -1};
  int loop[2] = {-1, -1};
  int coedge[2] = {-1, -1};
};

// The vector must not have zero length, as nothing guards the division.
V3 Unit(const V3& v) { return v / v.Length(); }

}  // namespace

// Works in two passes: the first numbers the edges and notes which face, loop and position uses
// each, the second creates the faces and loops with those numbers. Each face needs at least one
// loop, and its outer loop needs a first side of non-zero length and a non-zero area, or the
// plane's directions are undefined.
CBrepBody* BuildPlanarBody(const std::vector<V3>& vertices,
                           const std::vector<std::vector<std::vector<int>>>& faces,
                           EdgeBinding binding) {
  // Edges by first use, with their two sides.
  std::vector<EdgeRecord> edges;
  // Keyed by the ordered vertex pair, so both directions find the same edge. In the cube, the
  // bottom loop 0, 3, 2, 1 closes with 1 to 0 and the front starts with 0 to 1; both give key (0,
  // 1), edge 3, with faces 0 and 2 and positions 3 and 0.
  std::map<std::pair<int, int>, int> edgeOf;
  std::vector<std::vector<std::vector<int>>> coedgeEdge(faces.size());
  for (size_t f = 0; f < faces.size(); ++f) {
    coedgeEdge[f].resize(faces[f].size());
    for (size_t l = 0; l < faces[f].size(); ++l) {
      const auto& loop = faces[f][l];
      for (size_t k = 0; k < loop.size(); ++k) {
        int a = loop[k];
        int b = loop[(k + 1) % loop.size()];
        auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = edgeOf.find(key);
        if (it == edgeOf.end()) {
          it = edgeOf.emplace(key, static_cast<int>(edges.size())).first;
          edges.push_back({key.first, key.second});
        }
        EdgeRecord& e = edges[it->second];
        // There is room for two uses only: a third would overwrite side 1, so the input must not
        // share an edge among more than two sides.
        int side = e.face[0] < 0 ? 0 : 1;
        e.face[side] = static_cast<int>(f);
        e.loop[side] = static_cast<int>(l);
        e.coedge[side] = static_cast<int>(k);
        coedgeEdge[f][l].push_back(it->second);
      }
    }
  }
  CBrepBody* body = new CBrepBody();
  auto line = [&](const EdgeRecord& e) { return new CLine3d(vertices[e.a], vertices[e.b]); };
  // The first pass has already fixed all face, loop and coedge indices, which is what lets the
  // edges be added while the body has no faces.
  if (binding == EdgeBinding::kEdgesFirst)
    for (const EdgeRecord& e : edges)
      body->AddEdge(line(e), e.face[0], e.loop[0], e.coedge[0], e.face[1], e.loop[1], e.coedge[1],
                    false);
  for (size_t f = 0; f < faces.size(); ++f) {
    const auto& outer = faces[f][0];
    V3 o = vertices[outer[0]];
    // Newell's normal of the outer loop, outward.
    V3 n;
    for (size_t k = 0; k < outer.size(); ++k) {
      const V3& p = vertices[outer[k]];
      const V3& q = vertices[outer[(k + 1) % outer.size()]];
      // The sum is twice the loop's area along its normal, whichever corner comes first. For the
      // unit cube's top, 4, 5, 6, 7, only the side from (1, 1) to (0, 1) adds to z, 1 * 2, giving
      // (0, 0, 2).
      n += V3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
    }
    V3 u = Unit(vertices[outer[1]] - o);
    // Normal cross u, so that u cross v gives the outward normal back and the face can take sense
    // true.
    V3 v = Unit(n) ^ u;
    // The plane is practically unbounded; only the loops limit the face.
    CPlane* plane = new CPlane(o, u, v, {-1e100, 1e100}, {-1e100, 1e100});
    int fi = body->AddFace(plane, true, false);
    CFace* face = body->GetFace(fi);
    for (size_t l = 0; l < faces[f].size(); ++l) {
      const auto& loop = faces[f][l];
      CLoopEx* lx = face->GetLoopEx(face->AddLoop());
      for (size_t k = 0; k < loop.size(); ++k) {
        int a = loop[k];
        int b = loop[(k + 1) % loop.size()];
        CVec2<double> pa = plane->GetProjectivePoint(vertices[a]);
        CVec2<double> pb = plane->GetProjectivePoint(vertices[b]);
        // The edge's line runs from the lower index to the higher, so a < b tells whether the loop
        // follows it. The two faces at a cube edge run it in opposite directions and get opposite
        // senses.
        lx->AddCurve(new CLine2d(pa, pb), coedgeEdge[f][l][k], a < b, false);
      }
    }
  }
  if (binding == EdgeBinding::kAfterLoops)
    for (const EdgeRecord& e : edges)
      body->AddEdge(line(e), e.face[0], e.loop[0], e.coedge[0], e.face[1], e.loop[1], e.coedge[1],
                    false);
  // Passes the same indices as the other bindings, packed in a struct, with -1 kept for an absent
  // second side.
  if (binding == EdgeBinding::kEdgeStru)
    for (const EdgeRecord& e : edges) {
      CEdge::EdgeStru s;
      for (int i = 0; i < 2; ++i) {
        s.faceIndex[i] = e.face[i];
        s.loopIndex[i] = e.loop[i];
        s.coedgeIndex[i] = e.coedge[i];
      }
      body->AddEdge(new CEdge(line(e), s, false));
    }
  return body;
}

// Corners 0 to 3 go round the bottom counter-clockwise seen from above, and 4 to 7 lie over them
// in the same order. The bottom loop is therefore listed backwards, to be counter-clockwise from
// below.
CBrepBody* MakeCube(EdgeBinding binding, CVec3<double> o, double s) {
  std::vector<V3> p;
  for (double z : {0.0, s})
    for (auto [x, y] : {std::pair{0.0, 0.0}, {s, 0.0}, {s, s}, {0.0, s}})
      p.push_back(o + V3(x, y, z));
  return BuildPlanarBody(p,
                         {{{0, 3, 2, 1}},
                          {{4, 5, 6, 7}},
                          {{0, 1, 5, 4}},
                          {{1, 2, 6, 5}},
                          {{2, 3, 7, 6}},
                          {{3, 0, 4, 7}}},
                         binding);
}

// Corners 0 to 7 are the plate's, 8 to 11 the hole's at the bottom and 12 to 15 the hole's at the
// top. The walls of the hole list their corners so that their normals point into the hole, away
// from the material. The volume is 16 - 1 = 15.
CBrepBody* MakePlateWithHole() {
  std::vector<V3> p;
  for (double z : {0.0, 1.0})
    for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}})
      p.push_back({x, y, z});
  for (double z : {0.0, 1.0})
    for (auto [x, y] : {std::pair{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}})
      p.push_back({x, y, z});
  return BuildPlanarBody(p, {{{0, 3, 2, 1}, {8, 9, 10, 11}},
                             {{4, 5, 6, 7}, {12, 15, 14, 13}},
                             {{0, 1, 5, 4}},
                             {{1, 2, 6, 5}},
                             {{2, 3, 7, 6}},
                             {{3, 0, 4, 7}},
                             {{9, 8, 12, 13}},
                             {{10, 9, 13, 14}},
                             {{11, 10, 14, 15}},
                             {{8, 11, 15, 12}}});
}

CBrepBody* MakeTwoCubes() {
  CBrepBody* a = MakeCube();
  CBrepBody* b = MakeCube(EdgeBinding::kAfterLoops, {3, 0, 0});
  a->MergeBody(b);
  // After the merge b is still this function's to release; the caller receives only a.
  b->Free();
  return a;
}

// The split points 8 and 9 also appear in the front and back loops. Without them those faces would
// have the edges 4-5 and 6-7, which the two top halves do not use, and the body would not close.
CBrepBody* MakeSplitTopCube() {
  std::vector<V3> p;
  for (double z : {0.0, 1.0})
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
      p.push_back({x, y, z});
  p.push_back({0.5, 0, 1});
  p.push_back({0.5, 1, 1});
  return BuildPlanarBody(p, {{{0, 3, 2, 1}},
                             {{4, 8, 9, 7}},
                             {{8, 5, 6, 9}},
                             {{0, 1, 5, 8, 4}},
                             {{1, 2, 6, 5}},
                             {{2, 3, 7, 9, 6}},
                             {{3, 0, 4, 7}}});
}

// Only the edge 1-2 gets two sides; the other six keep -1 for the second, which is why the body is
// flagged as a shell.
CBrepBody* MakeTwoSquares() {
  CBrepBody* body =
      BuildPlanarBody({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                      {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}});
  body->SetIsShell(true);
  return body;
}

// The top and bottom faces meet directly in the edge 0-3, where the height is zero. The side
// triangles have area 4 * 2 / 2 = 4, so the volume at thickness 1 is 4.
CBrepBody* MakeZeroHeightStartWall() {
  // 0 left bottom start (= left top start), 1 left bottom end, 2 right bottom end, 3 right
  // bottom start (= right top start), 4 left top end, 5 right top end.
  return BuildPlanarBody(
      {{0, 1, 0}, {4, 1, 0}, {4, 0, 0}, {0, 0, 0}, {4, 1, 2}, {4, 0, 2}},
      {{{0, 4, 1}}, {{3, 2, 5}}, {{2, 1, 4, 5}}, {{0, 1, 2, 3}}, {{3, 5, 4, 0}}});
}

CBrepBody* MakeCylinder() { return MakeCylinder(1, 2); }

// The lateral face is unrolled to the rectangle [0, c] x [0, h], with u the arc length: c is about
// 6.283 for r = 1. The loops refer to edges 0, 1 and 2 before these exist, so the AddEdge calls
// must stay in the order bottom circle, top circle, seam.
CBrepBody* MakeCylinder(double r, double h) {
  const double c = 2 * kPi * r;
  CArc2d circle({0, 0}, r, 0.0, 2 * kPi);
  CBrepBody* body = new CBrepBody();
  int side = body->AddFace(
      new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, h}, &circle), true, false);
  CLoopEx* loop = body->GetFace(side)->GetLoopEx(body->GetFace(side)->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {c, 0}), 0, true, false);
  loop->AddCurve(new CLine2d({c, 0}, {c, h}), 2, true, false);
  // The loop runs the top from c back to 0, against the circle, hence the false sense.
  loop->AddCurve(new CLine2d({c, h}, {0, h}), 1, false, false);
  loop->AddCurve(new CLine2d({0, h}, {0, 0}), 2, false, false);
  // The plane's normal is +Z, so sense false turns the bottom face downwards while its circle
  // stays counter-clockwise in the plane's parameters.
  int bottom = body->AddFace(
      new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-2 * r, 2 * r}, {-2 * r, 2 * r}), false, false);
  body->GetFace(bottom)
      ->GetLoopEx(body->GetFace(bottom)->AddLoop())
      ->AddCurve(circle.Clone(), 0, true, false);
  int top = body->AddFace(
      new CPlane({0, 0, h}, {1, 0, 0}, {0, 1, 0}, {-2 * r, 2 * r}, {-2 * r, 2 * r}), true, false);
  body->GetFace(top)
      ->GetLoopEx(body->GetFace(top)->AddLoop())
      ->AddCurve(circle.Clone(), 1, true, false);
  body->AddEdge(new CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 0, bottom, 0,
                0, false);
  body->AddEdge(new CPlaneCurve3d({0, 0, h}, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 2, top, 0, 0,
                false);
  // The seam has the lateral face on both sides: coedge 1 goes up at u = c and coedge 3 comes down
  // at u = 0.
  body->AddEdge(new CLine3d({r, 0, 0}, {r, 0, h}), side, 0, 1, side, 0, 3, false);
  return body;
}

// At v = h the whole parameter line from u = c to u = 0 maps to the apex, so the lateral loop
// needs a side that has length in parameters but none in space. The volume is pi * 1 * 3 / 3 = pi.
CBrepBody* MakeCone() {
  const double r = 1, h = 3, c = 2 * kPi * r;
  CArc2d circle({0, 0}, r, 0.0, 2 * kPi);
  CBrepBody* body = new CBrepBody();
  int side = body->AddFace(new CBevel(CCoord3<double>(), h, {0, h}, &circle), true, false);
  CLoopEx* loop = body->GetFace(side)->GetLoopEx(body->GetFace(side)->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {c, 0}), 0, true, false);
  loop->AddCurve(new CLine2d({c, 0}, {c, h}), 1, true, false);
  loop->AddCurve(new CLine2d({c, h}, {0, h}), 2, true, false);
  // Gives the apex edge its second coedge, of opposite sense, so that it is used twice like the
  // other edges. It also shifts the seam's way down to coedge 4.
  loop->AddCurve(new CLine2d({0, h}, {0, h}), 2, false, false);
  loop->AddCurve(new CLine2d({0, h}, {0, 0}), 1, false, false);
  int base =
      body->AddFace(new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-2, 2}, {-2, 2}), false, false);
  body->GetFace(base)
      ->GetLoopEx(body->GetFace(base)->AddLoop())
      ->AddCurve(circle.Clone(), 0, true, false);
  body->AddEdge(new CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &circle), side, 0, 0, base, 0, 0,
                false);
  body->AddEdge(new CLine3d({r, 0, 0}, {0, 0, h}), side, 0, 1, side, 0, 4, false);
  body->AddEdge(new CLine3d({0, 0, h}, {0, 0, h}), side, 0, 2, side, 0, 3, false);
  return body;
}

// The nine points are the corners and side middles of a square around each circle, the first
// repeated at the end to close it.
CBrepBody* MakeNurbsFrustum(double r, double R, double h) {
  CNurbsSurface* side = new CNurbsSurface(2, 1, 9, 2);
  const double corner = std::sqrt(0.5);
  const double x[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, y[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  for (int i = 0; i < 9; ++i) {
    // Odd points are the square's corners and take the weight cos 45 degrees, which makes each
    // span an exact quarter circle. Halfway from (1, 0) to (0, 1), x is (1 + 1.4142) / 3.4142 =
    // 0.7071.
    const double w = i % 2 ? corner : 1.0;
    side->SetCtrlPt(i, 0, {r * x[i], r * y[i], 0, w});
    side->SetCtrlPt(i, 1, {R * x[i], R * y[i], h, w});
  }
  // Nine points of degree 2 need 9 + 2 + 1 = 12 knots; the doubled inner ones separate the four
  // quarters.
  const double knots[12] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  for (int k = 0; k < 12; ++k) side->SetKnotU(k, knots[k]);
  CBrepBody* body = new CBrepBody();
  auto disc = [&](double z, double radius, bool sense, int edge) {
    CInterval<double> box(-radius, radius);
    int f = body->AddFace(new CPlane({0, 0, z}, {1, 0, 0}, {0, 1, 0}, box, box), sense, false);
    CArc2d circle({0, 0}, radius, 0.0, 2 * kPi);
    // The circle is a local of this lambda, passed by address with a last argument of true, where
    // the heap-allocated curves elsewhere take false.
    body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop())->AddCurve(&circle, edge, true, true);
  };
  // The discs must be added first, bottom then top: the AddEdge calls below name them as faces 0
  // and 1.
  disc(0, r, false, 0);
  disc(h, R, true, 1);
  // Su x Sv points away from the axis: the lateral face keeps the surface's normal.
  int f = body->AddFace(side, true, false);
  CLoopEx* loop = body->GetFace(f)->GetLoopEx(body->GetFace(f)->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {4, 0}), 0, true, false);
  loop->AddCurve(new CLine2d({4, 0}, {4, 1}), 2, true, false);
  loop->AddCurve(new CLine2d({4, 1}, {0, 1}), 1, false, false);
  loop->AddCurve(new CLine2d({0, 1}, {0, 0}), 2, false, false);
  CArc2d bottom({0, 0}, r, 0.0, 2 * kPi), top({0, 0}, R, 0.0, 2 * kPi);
  body->AddEdge(new CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &bottom), 0, 0, 0, f, 0, 0,
                false);
  body->AddEdge(new CPlaneCurve3d({0, 0, h}, {1, 0, 0}, {0, 1, 0}, &top), 1, 0, 0, f, 0, 2, false);
  body->AddEdge(new CLine3d({r, 0, 0}, {R, 0, h}), f, 0, 1, f, 0, 3, false);
  body->CalDisEpsilon();
  return body;
}

::testing::AssertionResult IsValidClosedSolid(const CBrepBody& body) {
  // All four checks run even after one fails, so the message shows every verdict together.
  std::ostringstream report;
  bool valid = body.IsValid(0x101F, &report);
  bool strict = body.IsStrictlyValid(&report);
  bool closed = body.IsClosed();
  std::string occt;
  bool occtValid = CheckWithOcct(body, &occt);
  if (valid && strict && closed && occtValid) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "IsValid(0x101F) " << valid << ", IsStrictlyValid " << strict << ", IsClosed " << closed
         << ", Open CASCADE " << occtValid << "\n"
         << report.str() << occt;
}

::testing::AssertionResult IsOcctValid(const CBody& body) {
  std::string report;
  if (CheckWithOcct(body, &report)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << report;
}

::testing::AssertionResult HasVolume(const CBody& body, double expected, double relTol) {
  BodyMassProperties p, occt;
  if (!ComputeMassProperties(body, p)) return ::testing::AssertionFailure() << "no mass properties";
  if (!ComputeMassPropertiesThroughOcct(body, occt))
    return ::testing::AssertionFailure() << "no Open CASCADE mass properties";
  // Below 1 the tolerance becomes absolute: an expected volume of 0.5 with relTol 1e-6 allows
  // 1e-6, not 5e-7.
  double scale = std::max(std::fabs(expected), 1.0);
  if (std::fabs(p.volume - expected) > relTol * scale)
    return ::testing::AssertionFailure() << "volume " << p.volume << ", expected " << expected;
  if (std::fabs(occt.volume - expected) > relTol * scale)
    return ::testing::AssertionFailure()
           << "Open CASCADE volume " << occt.volume << ", expected " << expected;
  // Other body kinds have passed once the two mass-property volumes agree with the expected one.
  if (auto brep = dynamic_cast<const CBrepBody*>(&body)) {
    double ours = brep->Volume();
    if (std::fabs(ours - expected) > relTol * scale)
      return ::testing::AssertionFailure() << "our volume " << ours << ", expected " << expected;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasAreaAndCentroid(const CBody& body, double area,
                                              const CVec3<double>& centroid, double tol) {
  // Ours, then Open CASCADE's on the converted shape.
  for (bool occt : {false, true}) {
    BodyMassProperties p;
    if (!(occt ? ComputeMassPropertiesThroughOcct(body, p) : ComputeMassProperties(body, p)))
      return ::testing::AssertionFailure() << "no mass properties";
    double d = (p.centroid - centroid).Length();
    // The tolerance is relative for the area but an absolute distance for the centroid: with tol
    // 1e-6 and area 24, the area may be off by 2.4e-5 and the centroid by 1e-6.
    if (std::fabs(p.area - area) > tol * std::max(1.0, std::fabs(area)) || d > tol)
      return ::testing::AssertionFailure()
             << (occt ? "Open CASCADE: " : "") << "area " << p.area << " (expected " << area
             << "), centroid (" << p.centroid.x << ", " << p.centroid.y << ", " << p.centroid.z
             << ") off by " << d;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ormo::test
