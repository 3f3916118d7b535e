// The open shell of slope faces that one loop's skeleton gives: planar faces on the slope planes
// of their edges, shared edges matched, open edges exactly along the bottom and top outlines.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;
using Pts = std::vector<CVec2<double>>;

struct ShellCase {
  const char* name;
  Pts outer;                   // counter-clockwise, mm
  Pts hole;                    // clockwise; empty for none
  std::vector<double> values;  // per edge of the outer loop, then of the hole
  double height;               // mm
  int loop;                    // the loop whose shell is built
};

CPolygon* MakePolygon(const ShellCase& c) {
  CPolygon* polygon = new CPolygon(c.outer.data(), static_cast<int>(c.outer.size()));
  if (!c.hole.empty()) polygon->AddLoop(test::MakeLineLoop(c.hole));
  return polygon;
}

// One edge of the loop with its value, and the side its face moves to as it rises: outward for
// the outer loop, into the hole for a hole.
struct LoopEdge {
  CVec2<double> p0;
  CVec2<double> p1;
  double offset;       // |value| (mm)
  CVec2<double> side;  // unit, horizontal
};

std::vector<LoopEdge> EdgesOf(const ShellCase& c) {
  const Pts& pts = c.loop == 0 ? c.outer : c.hole;
  const std::size_t first = c.loop == 0 ? 0 : c.outer.size();
  std::vector<LoopEdge> edges;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const CVec2<double> p0 = pts[i];
    const CVec2<double> p1 = pts[(i + 1) % pts.size()];
    CVec2<double> d = p1 - p0;
    d *= 1.0 / d.Length();
    // The right of a counter-clockwise outer edge is outside; the right of a clockwise hole
    // edge is inside the hole.
    const CVec2<double> side{d.y, -d.x};
    edges.push_back({p0, p1, std::fabs(c.values[first + i]), side});
  }
  return edges;
}

// The top outline of a convex loop: consecutive offset lines meet (the loops here stay convex).
double TopPerimeter(const std::vector<LoopEdge>& edges) {
  std::vector<CVec2<double>> corners;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const LoopEdge& a = edges[(i + edges.size() - 1) % edges.size()];
    const LoopEdge& b = edges[i];
    const CVec2<double> pa = a.p0 + a.side * a.offset;
    const CVec2<double> da = a.p1 - a.p0;
    const CVec2<double> pb = b.p0 + b.side * b.offset;
    const CVec2<double> db = b.p1 - b.p0;
    const double t = (pb - pa).Cross(db) / da.Cross(db);
    corners.push_back(pa + da * t);
  }
  double perimeter = 0;
  for (std::size_t i = 0; i < corners.size(); ++i)
    perimeter += (corners[(i + 1) % corners.size()] - corners[i]).Length();
  return perimeter;
}

double PlaneDistance(const CPlane& plane, const CVec3<double>& p) {
  return std::fabs((p - plane.Pos()) * plane.GetNormal());
}

class ShellTest : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ShellTest, FacesOnTheirSlopePlanesAndOpenAlongBothOutlines) {
  const ShellCase& c = GetParam();
  Owned<CPolygon> polygon(MakePolygon(c));
  Builder builder(CCoord3<double>(), polygon.get(), c.values, c.height, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CBrepBody> shell(access.PolyhedronOfLoop(c.loop));
  ASSERT_TRUE(test::IsValidShell(shell.get()));
  EXPECT_LE(shell->DistEpsilon(), 1.0);

  const std::vector<LoopEdge> edges = EdgesOf(c);
  ASSERT_EQ(shell->FaceCount(), static_cast<int>(edges.size()));
  const double size = (c.outer[2] - c.outer[0]).Length();
  const double tol = 1e-9 * size + 1e-9;
  const double h = c.height;

  std::vector<bool> seen(edges.size(), false);
  for (int f = 0; f < shell->FaceCount(); ++f) {
    const CFace* face = shell->GetFace(f);
    ASSERT_EQ(face->Surface()->Type(), kSurfacePlane);
    const CPlane& plane = *static_cast<const CPlane*>(face->Surface());
    // Planar: every edge of the face lies in its plane.
    int bottomEdge = -1;
    for (int k = 0; k < face->GetLoop(0)->CoedgeCount(); ++k) {
      const CEdge* edge = shell->GetEdge(face->GetCoedgeEx(0, k)->GetEdgeIndex());
      ASSERT_NE(edge, nullptr);
      const CVec3<double> s = edge->Curve()->StartPoint();
      const CVec3<double> e = edge->Curve()->EndPoint();
      EXPECT_LE(PlaneDistance(plane, s), tol) << "face " << f;
      EXPECT_LE(PlaneDistance(plane, e), tol) << "face " << f;
      if (std::fabs(s.z) <= tol && std::fabs(e.z) <= tol) bottomEdge = edge->GetIndex();
    }
    ASSERT_GE(bottomEdge, 0) << "face " << f << " has no bottom edge";
    const CCurve3d* bottom = shell->GetEdge(bottomEdge)->Curve();
    const CVec3<double> m3 = bottom->GetPoint((bottom->StartT() + bottom->EndT()) / 2);
    const CVec2<double> middle{m3.x, m3.y};
    std::size_t k = 0;
    while (k < edges.size() && ((edges[k].p0 + edges[k].p1) * 0.5 - middle).Length() > tol) ++k;
    ASSERT_LT(k, edges.size()) << "face " << f << " is not over an edge of the loop";
    EXPECT_FALSE(seen[k]);
    seen[k] = true;

    // The plane holds the edge and its parallel |value| to the side at the height.
    const LoopEdge& edge = edges[k];
    const CVec2<double> q0 = edge.p0 + edge.side * edge.offset;
    const CVec2<double> q1 = edge.p1 + edge.side * edge.offset;
    EXPECT_LE(PlaneDistance(plane, {edge.p0.x, edge.p0.y, 0}), tol) << c.name << " face " << f;
    EXPECT_LE(PlaneDistance(plane, {edge.p1.x, edge.p1.y, 0}), tol) << c.name << " face " << f;
    EXPECT_LE(PlaneDistance(plane, {q0.x, q0.y, h}), tol) << c.name << " face " << f;
    EXPECT_LE(PlaneDistance(plane, {q1.x, q1.y, h}), tol) << c.name << " face " << f;

    // The outward normal, out of the loop's body: down and outward on the outer loop (the body
    // lies inside and above), up and away from the hole on a hole (its body fills the hole).
    const double sign = c.loop == 0 ? 1.0 : -1.0;
    const double r = std::sqrt(h * h + edge.offset * edge.offset);
    const CVec3<double> expected{sign * edge.side.x * h / r, sign * edge.side.y * h / r,
                                 -sign * edge.offset / r};
    const CVec3<double> normal = test::FaceNormal(*shell, f);
    EXPECT_NEAR((normal - expected).Length(), 0.0, 1e-9) << c.name << " face " << f;
  }

  // Open edges lie on the bottom or the top and add up to the two outlines.
  double bottomLength = 0;
  double topLength = 0;
  for (int i = 0; i < shell->EdgeCount(); ++i) {
    const CEdge* edge = shell->GetEdge(i);
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    const CVec3<double> s = edge->Curve()->StartPoint();
    const CVec3<double> e = edge->Curve()->EndPoint();
    if (std::fabs(s.z) <= tol && std::fabs(e.z) <= tol) {
      bottomLength += edge->Curve()->Length();
    } else {
      EXPECT_NEAR(s.z, h, tol) << "open edge " << i;
      EXPECT_NEAR(e.z, h, tol) << "open edge " << i;
      topLength += edge->Curve()->Length();
    }
  }
  double perimeter = 0;
  for (const LoopEdge& edge : edges) perimeter += (edge.p1 - edge.p0).Length();
  EXPECT_NEAR(bottomLength, perimeter, tol * 10);
  EXPECT_NEAR(topLength, TopPerimeter(edges), tol * 10);
}

const Pts kSquare10{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Pts kSquare100{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const Pts kRect{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
const Pts kRectMm{{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}};
const Pts kHole{{40, 40}, {40, 60}, {60, 60}, {60, 40}};

INSTANTIATE_TEST_SUITE_P(
    Loops, ShellTest,
    ::testing::Values(
        ShellCase{"Square", kSquare10, {}, {-1, -1, -1, -1}, 1, 0},
        // Gradient 10: a cotangent written for the tangent would put the top 100 outside.
        ShellCase{"SteepSquare", kSquare100, {}, {-1, -1, -1, -1}, 10, 0},
        ShellCase{"MixedRectangle", kRect, {}, {-1, -2, -1, -2}, 2, 0},
        ShellCase{"MixedRectangleMillimetres", kRectMm, {}, {-1000, -2000, -1000, -2000}, 2000, 0},
        ShellCase{"VerticalEdge", kSquare10, {}, {0, -1, -1, -1}, 1, 0},
        ShellCase{"SquareHole", kSquare100, kHole, {-1, -1, -1, -1, -2, -2, -2, -2}, 4, 1},
        ShellCase{
            "SquareHoleVerticalEdge", kSquare100, kHole, {-1, -1, -1, -1, 0, -2, -2, -2}, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArcShellTest, OneFacePerChordAndOpenOnlyAtBottomAndTop) {
  // Four lines and an arc bulging out of the outline: 4 + 25 planar faces.
  Owned<CPolygon> polygon(new CPolygon());
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {10, 0}), false);
  loop->AddCurve(new CLine2d({10, 0}, {10, 6}), false);
  loop->AddCurve(new CArc2d({5, 6}, {10, 6}, {0, 6}, 1), false);
  loop->AddCurve(new CLine2d({0, 6}, {-1, 3}), false);
  loop->AddCurve(new CLine2d({-1, 3}, {0, 0}), false);
  polygon->AddLoop(loop);
  const double height = 2.0;
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -1, -1, -1, -1}, height, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CBrepBody> shell(access.PolyhedronOfLoop(0));
  ASSERT_TRUE(test::IsValidShell(shell.get()));
  EXPECT_LE(shell->DistEpsilon(), 1.0);
  EXPECT_EQ(shell->FaceCount(), 29);
  for (int i = 0; i < shell->EdgeCount(); ++i) {
    const CEdge* edge = shell->GetEdge(i);
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    const double z0 = edge->Curve()->StartPoint().z;
    const double z1 = edge->Curve()->EndPoint().z;
    const bool bottom = std::fabs(z0) <= 1e-9 && std::fabs(z1) <= 1e-9;
    const bool top = std::fabs(z0 - height) <= 1e-9 && std::fabs(z1 - height) <= 1e-9;
    EXPECT_TRUE(bottom || top) << "open edge " << i << " at z " << z0 << ", " << z1;
  }
}

struct OutlineCase {
  const char* name;
  std::vector<CVec2<double>> outer;  // counter-clockwise, mm
  double value;                      // every edge
  double height;                     // mm
};

std::vector<CVec2<double>> RegularPolygon(int n, double radius) {
  std::vector<CVec2<double>> pts;
  for (int i = 0; i < n; ++i)
    pts.push_back({radius * std::cos(kTwoPi * i / n), radius * std::sin(kTwoPi * i / n)});
  return pts;
}

// A comb: teeth of the given width and depth along the top of a base strip.
std::vector<CVec2<double>> Comb(int teeth, double width, double depth) {
  std::vector<CVec2<double>> pts{{0, 0}, {2 * teeth * width, 0}};
  for (int i = teeth; i > 0; --i) {
    const double x = 2 * i * width;
    pts.push_back({x, width + depth});
    pts.push_back({x - width, width + depth});
    pts.push_back({x - width, width});
    pts.push_back({x - 2 * width, width});
  }
  pts.back().y = width + depth;  // the last tooth's outer side reaches the top
  return pts;
}

class OutlineShellTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineShellTest, EveryFaceOnItsSlopePlaneAndOpenOnlyAtBottomAndTop) {
  const OutlineCase& c = GetParam();
  Owned<CPolygon> polygon(new CPolygon(c.outer.data(), static_cast<int>(c.outer.size())));
  const std::size_t n = c.outer.size();
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(n, c.value), c.height,
                  nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_TRUE(access.Prepare());
  ASSERT_EQ(access.Working()->GetLoop(0)->CoedgeCount(), static_cast<int>(n));
  ASSERT_TRUE(access.RunLoop(0));
  Owned<CBrepBody> shell(access.GenPolyhedron());
  access.EndLoop();
  ASSERT_TRUE(test::IsValidShell(shell.get()));
  EXPECT_LE(shell->DistEpsilon(), 1.0);
  EXPECT_EQ(shell->FaceCount(), static_cast<int>(n));

  const double tol = 1e-9 * (c.outer[0] - c.outer[n / 2]).Length();
  const double offset = std::fabs(c.value);
  std::vector<int> faces(n, 0);
  for (int f = 0; f < shell->FaceCount(); ++f) {
    const CPlane& plane = *static_cast<const CPlane*>(shell->GetFace(f)->Surface());
    // The face lies over the outline edge under the middle of its bottom edge (collinear
    // edges share one slope plane).
    const CFace* face = shell->GetFace(f);
    CVec2<double> middle{1e300, 1e300};
    for (int j = 0; j < face->GetLoop(0)->CoedgeCount(); ++j) {
      const CCurve3d* curve = shell->GetEdge(face->GetCoedgeEx(0, j)->GetEdgeIndex())->Curve();
      if (std::fabs(curve->StartPoint().z) > tol || std::fabs(curve->EndPoint().z) > tol) continue;
      const CVec3<double> m = curve->GetPoint((curve->StartT() + curve->EndT()) / 2);
      middle = {m.x, m.y};
    }
    for (std::size_t k = 0; k < n; ++k) {
      const CVec2<double> p0 = c.outer[k];
      const CVec2<double> p1 = c.outer[(k + 1) % n];
      if (((p0 + p1) * 0.5 - middle).Length() > tol) continue;
      CVec2<double> d = p1 - p0;
      d *= 1.0 / d.Length();
      const CVec2<double> q = p0 + CVec2<double>{d.y, -d.x} * offset;
      EXPECT_LE(PlaneDistance(plane, {p0.x, p0.y, 0}), tol) << "face " << f;
      EXPECT_LE(PlaneDistance(plane, {p1.x, p1.y, 0}), tol) << "face " << f;
      EXPECT_LE(PlaneDistance(plane, {q.x, q.y, c.height}), tol) << "face " << f;
      ++faces[k];
    }
  }
  for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(faces[k], 1) << "edge " << k;
  for (int i = 0; i < shell->EdgeCount(); ++i) {
    const CEdge* edge = shell->GetEdge(i);
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    const double z0 = edge->Curve()->StartPoint().z;
    const double z1 = edge->Curve()->EndPoint().z;
    const bool bottom = std::fabs(z0) <= tol && std::fabs(z1) <= tol;
    const bool top = std::fabs(z0 - c.height) <= tol && std::fabs(z1 - c.height) <= tol;
    EXPECT_TRUE(bottom || top) << "open edge " << i << " at z " << z0 << ", " << z1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, OutlineShellTest,
    ::testing::Values(
        OutlineCase{"LShape",
                    {{0, 0}, {6000, 0}, {6000, 2000}, {2000, 2000}, {2000, 5000}, {0, 5000}},
                    -500,
                    1000},
        OutlineCase{"Regular24", RegularPolygon(24, 5000), -1000, 1500},
        // Notches narrower than twice the offset close over at the top.
        OutlineCase{"Comb", Comb(8, 1000, 3000), -800, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoleShellTest, HoleClosingBelowTheHeightIsOpenOnlyAtTheBottom) {
  // The 20 x 20 hole moves in by 20 over the height 4: its faces meet at z = 2 in a point.
  Owned<CPolygon> polygon(test::MakeSquare(100.0));
  polygon->AddLoop(test::MakeLineLoop({{40, 40}, {40, 60}, {60, 60}, {60, 40}}));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -1, -1, -1, -20, -20, -20, -20}, 4.0,
                  nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CBrepBody> shell(access.PolyhedronOfLoop(1));
  ASSERT_TRUE(test::IsValidShell(shell.get()));
  EXPECT_EQ(shell->FaceCount(), 4);
  double open = 0;
  for (int i = 0; i < shell->EdgeCount(); ++i) {
    const CEdge* edge = shell->GetEdge(i);
    EXPECT_LE(std::fmax(edge->Curve()->StartPoint().z, edge->Curve()->EndPoint().z), 2 + 1e-9);
    if (edge->IsSideEmpty(0) || edge->IsSideEmpty(1)) {
      EXPECT_NEAR(edge->Curve()->StartPoint().z, 0.0, 1e-9);
      EXPECT_NEAR(edge->Curve()->EndPoint().z, 0.0, 1e-9);
      open += edge->Curve()->Length();
    }
  }
  EXPECT_NEAR(open, 4 * 20.0, 1e-9);
}

}  // namespace
}  // namespace ormo
