#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "archi/cap_loft.h"
#include "archi/cap_sections.h"
#include "ormo/column_cap.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;
using Layer = GColumnCapBuilder::GLayer;

// The square of half side a about c, counter-clockwise from its lower left corner.
CPolygon* Square(double a, V2 c = {0, 0}) {
  const V2 p[4] = {c + V2{-a, -a}, c + V2{a, -a}, c + V2{a, a}, c + V2{-a, a}};
  return new CPolygon(p, 4);
}

// The rectangle [x0, x1] x [y0, y1], counter-clockwise.
CPolygon* Rectangle(double x0, double y0, double x1, double y1) {
  const V2 p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return new CPolygon(p, 4);
}

// The regular polygon of n corners at radius r, the first at angle start.
std::vector<V2> RegularCorners(int n, double r, double start) {
  std::vector<V2> p;
  for (int k = 0; k < n; ++k)
    p.push_back({r * std::cos(start + 2 * kPi * k / n), r * std::sin(start + 2 * kPi * k / n)});
  return p;
}

CPolygon* Regular(int n, double r, double start) {
  const std::vector<V2> p = RegularCorners(n, r, start);
  return new CPolygon(p.data(), n);
}

// The circle of radius r about the origin as one full arc starting on +X.
CPolygon* Circle(double r) {
  CPolygon* polygon = new CPolygon;
  polygon->AddCurve(new CArc2d(V2{0, 0}, r, {0, 2 * kPi * r}, 1), polygon->AddLoop(), false);
  return polygon;
}

// The frustum between squares of half sides a0 and a1, h high: h / 3 (A0 + A1 + sqrt(A0 A1)).
double SquareFrustum(double a0, double a1, double h) {
  const double A0 = 4 * a0 * a0, A1 = 4 * a1 * a1;
  return h / 3 * (A0 + A1 + std::sqrt(A0 * A1));
}

// The shoelace area of a closed polygon.
double Area(const std::vector<V2>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const V2& u = p[i];
    const V2& v = p[(i + 1) % p.size()];
    a += u.x * v.y - u.y * v.x;
  }
  return a / 2;
}

// The loft between two polygons of straight pieces whose matched corners are pairs (lower[k],
// upper[k]): every section is the polygon of the corners interpolated linearly, so its area is
// quadratic in the height and Simpson's rule is exact (the prismatoid formula).
double Prismatoid(const std::vector<V2>& lower, const std::vector<V2>& upper, double h) {
  std::vector<V2> middle;
  for (size_t k = 0; k < lower.size(); ++k) middle.push_back((lower[k] + upper[k]) * 0.5);
  return h / 6 * (Area(lower) + 4 * Area(middle) + Area(upper));
}

// The loft of ruled faces between matched pieces (lower[k], upper[k]), h high. A ruled face
// pairs the points of its two pieces at equal parameters of their NURBS forms, each taken
// linearly onto [0, 1]; the section at the fraction s of the height is then the curve
// (1 - s) lower(t) + s upper(t), whose area is quadratic in s, so Simpson's rule is exact.
// The areas are Green's integrals (x y' - y x') / 2 over the pieces, by Gauss-Legendre.
double RuledLoft(const std::vector<const CCurve2d*>& lower,
                 const std::vector<const CCurve2d*>& upper, double h) {
  constexpr int kSpans = 64;
  const double nodes[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                           0.9061798459386640};
  const double weights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                             0.2369268850561891, 0.2369268850561891};
  double area[3] = {0, 0, 0};  // at s = 0, 1/2, 1
  for (size_t k = 0; k < lower.size(); ++k) {
    Owned<CNurbsCurve2d> a(lower[k]->NurbsCurve()), b(upper[k]->NurbsCurve());
    const double a0 = a->StartT(), da = a->EndT() - a0, b0 = b->StartT(), db = b->EndT() - b0;
    for (int i = 0; i < kSpans; ++i)
      for (int q = 0; q < 5; ++q) {
        const double t = (i + 0.5 + nodes[q] / 2) / kSpans, w = weights[q] / 2 / kSpans;
        const V2 p = a->GetPoint(a0 + t * da), dp = a->GetFirstDer(a0 + t * da) * da;
        const V2 r = b->GetPoint(b0 + t * db), dr = b->GetFirstDer(b0 + t * db) * db;
        for (int j = 0; j < 3; ++j) {
          const double s = j / 2.0;
          const V2 c = p * (1 - s) + r * s, dc = dp * (1 - s) + dr * s;
          area[j] += w * (c.x * dc.y - c.y * dc.x) / 2;
        }
      }
  }
  return h / 6 * (area[0] + 4 * area[1] + area[2]);
}

// The point of the square of half side a (about the origin) in the direction of angle t.
V2 OnSquare(double a, double t) {
  const V2 d{std::cos(t), std::sin(t)};
  return d * (a / std::max(std::fabs(d.x), std::fabs(d.y)));
}

// The point of the regular polygon (n corners at radius r, the first at start) at angle t.
V2 OnRegular(int n, double r, double start, double t) {
  const double step = 2 * kPi / n;
  const double k = std::floor((t - start) / step);
  const double a = start + k * step;
  const V2 p{r * std::cos(a), r * std::sin(a)}, q{r * std::cos(a + step), r * std::sin(a + step)};
  // The line p -> q met by the ray at angle t.
  const V2 d{std::cos(t), std::sin(t)}, e = q - p;
  const double s = (p.x * e.y - p.y * e.x) / (d.x * e.y - d.y * e.x);
  return d * s;
}

// ---------------------------------------------------------------------------------------------
// Rejected input

constexpr int kAllLayers = -1;

struct NullCase {
  const char* name;
  std::function<std::vector<CPolygon*>()> sections;  // one per layer, elevations 0, 1000, ...
  int n;                                             // layers handed over (-1: all)
  bool nullArray = false;
  double elevation = 0;  // added to the first layer's
};

class ColumnCapNullTest : public ::testing::TestWithParam<NullCase> {};

TEST_P(ColumnCapNullTest, GivesNoBody) {
  const NullCase& c = GetParam();
  test::ErrorLog log;
  std::vector<CPolygon*> sections = c.sections();
  std::vector<Layer> layers;
  for (size_t i = 0; i < sections.size(); ++i) layers.push_back({1000.0 * i, sections[i]});
  if (!layers.empty()) layers[0].elevation += c.elevation;
  const int n = c.n == kAllLayers ? static_cast<int>(layers.size()) : c.n;
  EXPECT_EQ(
      GColumnCapBuilder::CreateBody(c.nullArray ? nullptr : layers.data(), n, {0, 0}, nullptr, 0),
      nullptr);
  EXPECT_TRUE(log.Records().empty());
  for (CPolygon* p : sections) ReleaseObject(p);
}

INSTANTIATE_TEST_SUITE_P(
    Rejected, ColumnCapNullTest,
    ::testing::Values(
        NullCase{"NullArray",
                 [] {
                   return std::vector<CPolygon*>{Square(500), Square(600)};
                 },
                 2, true},
        NullCase{"NoLayer", [] { return std::vector<CPolygon*>{}; }, 0},
        NullCase{"OneLayer", [] { return std::vector<CPolygon*>{Square(500)}; }, 1},
        NullCase{"NegativeCount",
                 [] {
                   return std::vector<CPolygon*>{Square(500), Square(600)};
                 },
                 -2},
        NullCase{"NullSection",
                 [] {
                   return std::vector<CPolygon*>{Square(500), nullptr};
                 },
                 kAllLayers},
        NullCase{"EmptySection",
                 [] {
                   return std::vector<CPolygon*>{new CPolygon, Square(500)};
                 },
                 kAllLayers},
        NullCase{"NaNElevation",
                 [] {
                   return std::vector<CPolygon*>{Square(500), Square(600)};
                 },
                 kAllLayers, false, NAN},
        // The triangle lies beside the axis: the ray through the middle of its first edge
        // meets nothing of the square, which does not surround the axis either.
        NullCase{"SectionBesideTheAxis",
                 [] {
                   const V2 t[3] = {{1000, 100}, {2000, 100}, {1500, 900}};
                   return std::vector<CPolygon*>{new CPolygon(t, 3), Square(300, {1500, 500})};
                 },
                 kAllLayers},
        // Outlines running clockwise would turn the cap inside out.
        NullCase{"ClockwiseSections",
                 [] {
                   const V2 a[4] = {{-500, -500}, {-500, 500}, {500, 500}, {500, -500}};
                   const V2 b[4] = {{-700, -700}, {-700, 700}, {700, 700}, {700, -700}};
                   return std::vector<CPolygon*>{new CPolygon(a, 4), new CPolygon(b, 4)};
                 },
                 kAllLayers},
        NullCase{"RectanglesBesideTheAxis",
                 [] {
                   return std::vector<CPolygon*>{Rectangle(1000, 1000, 2000, 2000),
                                                 Rectangle(-3000, 1000, -2000, 2000)};
                 },
                 -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Frustums and lofts

TEST(ColumnCap, FrustumOfTwoSquares) {
  // A 1 x 1 square at 0 under a 2 x 2 square at 1.
  Owned<CPolygon> lower(Square(0.5)), upper(Square(1));
  Layer layers[2] = {{0, lower.get()}, {1, upper.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullptr, 0));
  ASSERT_TRUE(cap);
  EXPECT_TRUE(test::IsSolid(cap.get(), {6, 12, 1.0 / 3 * (1 + 4 + std::sqrt(1.0 * 4))}));
  const CBrepBody* body = static_cast<const CBrepBody*>(cap.get());
  // Faces: bottom 0 (facing down), sides 1 to 4, top 5.
  ASSERT_EQ(body->GetFace(0)->Surface()->Type(), kSurfacePlane);
  EXPECT_NEAR(static_cast<const CPlane*>(body->GetFace(0)->Surface())->Pos().z, 0, 1e-15);
  EXPECT_FALSE(body->GetFace(0)->GetSameDir());
  for (int f = 1; f <= 4; ++f) EXPECT_EQ(body->GetFace(f)->Surface()->Type(), kSurfaceNurbs);
  ASSERT_EQ(body->GetFace(5)->Surface()->Type(), kSurfacePlane);
  EXPECT_NEAR(static_cast<const CPlane*>(body->GetFace(5)->Surface())->Pos().z, 1, 1e-15);
  EXPECT_TRUE(body->GetFace(5)->GetSameDir());
  // Edges: 0 to 3 at the bottom, 4 to 7 at the top, 8 to 11 vertical.
  for (int e = 0; e < 12; ++e) {
    const CCurve3d* curve = body->GetEdge(e)->Curve();
    const double z0 = e < 4 ? 0 : 1, z1 = e < 8 ? z0 : 1;
    EXPECT_NEAR(curve->StartPoint().z, e < 8 ? z0 : 0, 1e-12) << e;
    EXPECT_NEAR(curve->EndPoint().z, z1, 1e-12) << e;
  }
  // The sides each edge names (face, loop 0, coedge position): a bottom edge lies below side
  // face j + 1 at its coedge 0, a top edge above it at coedge 2, and vertical edge j is coedge
  // 1 (the end) of side face j and coedge 3 (the start) of side face j + 1, wrapping.
  for (int j = 0; j < 4; ++j) {
    const int side = 1 + j, before = 1 + (j + 3) % 4;
    const CEdge* bottom = body->GetEdge(j);
    const CEdge* top = body->GetEdge(4 + j);
    const CEdge* vertical = body->GetEdge(8 + j);
    const int expected[3][2][2] = {
        {{0, j}, {side, 0}}, {{side, 2}, {5, j}}, {{before, 1}, {side, 3}}};
    const CEdge* edges[3] = {bottom, top, vertical};
    for (int k = 0; k < 3; ++k)
      for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(edges[k]->GetFaceIndex(s), expected[k][s][0]) << j << " " << k << " " << s;
        EXPECT_EQ(edges[k]->GetLoopIndex(s), 0);
        EXPECT_EQ(edges[k]->GetCoedgeIndex(s), expected[k][s][1]) << j << " " << k << " " << s;
      }
  }
}

TEST(ColumnCap, FrustumPlacedAtThePosition) {
  // Millimetre scale, far from the origin: the sections are relative to the position.
  Owned<CPolygon> lower(Square(400)), upper(Square(600));
  Layer layers[2] = {{3000, lower.get()}, {3500, upper.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {2e5, -1e5}, nullptr, 0));
  ASSERT_TRUE(cap);
  EXPECT_TRUE(test::IsSolid(cap.get(), {6, 12, SquareFrustum(400, 600, 500)}));
  const CBox3<double> box = cap->Box();
  EXPECT_NEAR(box.min.x, 2e5 - 600, 1e-6);
  EXPECT_NEAR(box.max.y, -1e5 + 600, 1e-6);
  EXPECT_NEAR(box.min.z, 3000, 1e-9);
  EXPECT_NEAR(box.max.z, 3500, 1e-9);
}

TEST(ColumnCap, LayersGivenTopDownTurnEveryFace) {
  Owned<CPolygon> lower(Square(400)), upper(Square(600));
  Layer down[2] = {{500, upper.get()}, {0, lower.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(down, 2, {0, 0}, nullptr, 0));
  ASSERT_TRUE(cap);
  EXPECT_TRUE(test::IsSolid(cap.get(), {6, 12, SquareFrustum(400, 600, 500)}));
  // Face 0 is the first layer's, now on top and facing up; the side faces turned over too.
  const CBrepBody* body = static_cast<const CBrepBody*>(cap.get());
  EXPECT_TRUE(body->GetFace(0)->GetSameDir());
  EXPECT_NEAR(static_cast<const CPlane*>(body->GetFace(0)->Surface())->Pos().z, 500, 1e-15);
  for (int f = 1; f <= 4; ++f) EXPECT_FALSE(body->GetFace(f)->GetSameDir());
  EXPECT_FALSE(body->GetFace(5)->GetSameDir());
}

TEST(ColumnCap, EqualLayersAreSeparated) {
  // Two layers of one elevation and one area: the second is raised by 10 g_DistEpsilon in the
  // caller's array, leaving a slab that thin.
  Owned<CPolygon> a(Square(500)), b(Square(500)), c(Square(300));
  Layer layers[2] = {{1000, a.get()}, {1000, b.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullptr, 0));
  EXPECT_EQ(layers[0].elevation, 1000);
  EXPECT_EQ(layers[1].elevation, 1000 + 10 * g_DistEpsilon);
  ASSERT_TRUE(cap);
  EXPECT_NEAR_REL(static_cast<const CBrepBody*>(cap.get())->Volume(), 1e6 * 10 * g_DistEpsilon,
                  1e-6);
  // A different area at the same elevation is left where it is.
  Layer flat[2] = {{1000, a.get()}, {1000, c.get()}};
  Owned<CBody> ring(GColumnCapBuilder::CreateBody(flat, 2, {0, 0}, nullptr, 0));
  EXPECT_EQ(flat[1].elevation, 1000);
}

TEST(ColumnCap, OctagonUnderASquareSplitsBoth) {
  // Different edge counts: the square is cut along the octagon's eight corner directions and
  // the octagon along the square's four; twelve matched pieces, all straight.
  const double a = 500, r = 800, start = kPi / 8, h = 1200;
  Owned<CPolygon> lower(Square(a)), upper(Regular(8, r, start));
  Layer layers[2] = {{0, lower.get()}, {h, upper.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullptr, 0));
  ASSERT_TRUE(cap);
  std::vector<double> angles;
  for (int k = 0; k < 8; ++k) angles.push_back(start + k * kPi / 4);
  for (int k = 0; k < 4; ++k) angles.push_back(kPi / 4 + k * kPi / 2);
  std::sort(angles.begin(), angles.end());
  std::vector<V2> bottom, top;
  for (double t : angles) {
    bottom.push_back(OnSquare(a, t));
    top.push_back(OnRegular(8, r, start, t));
  }
  EXPECT_TRUE(test::IsSolid(cap.get(), {12 + 2, 36, Prismatoid(bottom, top, h)}));
}

TEST(ColumnCap, SquareUnderACircle) {
  // The circle (one arc) is cut at the square's four corner directions, the square at the
  // circle's start direction: five pieces each, joined by ruled faces of lines and arcs.
  Owned<CPolygon> lower(Square(500)), upper(Circle(800));
  Layer layers[2] = {{0, lower.get()}, {1000, upper.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullptr, 0));
  ASSERT_TRUE(cap);
  // The pieces in walking order from the circle's start direction: the lower half of the
  // square's right edge under the arc up to 45 degrees, then the top, left and bottom edges
  // under the quarter arcs, then the upper half of the right edge under the last eighth.
  const double a = 500, R = 800;
  const std::vector<V2> corners = {{a, 0}, {a, a}, {-a, a}, {-a, -a}, {a, -a}, {a, 0}};
  const std::vector<double> angles = {0, kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4, 2 * kPi};
  std::vector<Owned<CCurve2d>> lines, arcs;
  std::vector<const CCurve2d*> bottom, top;
  for (size_t k = 0; k + 1 < corners.size(); ++k) {
    lines.emplace_back(new CLine2d(corners[k], corners[k + 1]));
    arcs.emplace_back(new CArc2d(V2{0, 0}, R, {R * angles[k], R * angles[k + 1]}, 1));
    bottom.push_back(lines.back().get());
    top.push_back(arcs.back().get());
  }
  const double volume = RuledLoft(bottom, top, 1000);
  // Our faces integrate to the reference; Open CASCADE's fixed-order rule to some 1e-8.
  EXPECT_TRUE(test::IsSolid(cap.get(), {7, 15, volume, 1e-7}));
  EXPECT_NEAR_REL(static_cast<const CBrepBody*>(cap.get())->Volume(), volume, 1e-10);
  EXPECT_GT(volume, 1000.0 * 1000 * 1000);
  EXPECT_LT(volume, kPi * 800 * 800 * 1000);
  const CBox3<double> box = cap->Box();
  EXPECT_NEAR(box.max.z, 1000, 1e-9);
  EXPECT_NEAR(box.max.x, 800, 1e-6);
}

TEST(ColumnCap, CircleUnderACircleIsAConeFrustum) {
  // One arc each: one ruled face closed on its own vertical edge (a seam), V = pi h / 3
  // (r^2 + r R + R^2).
  const double r = 300, R = 700, h = 900;
  Owned<CPolygon> lower(Circle(r)), upper(Circle(R));
  Layer layers[2] = {{0, lower.get()}, {h, upper.get()}};
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, {500, 500}, nullptr, 0));
  ASSERT_TRUE(cap);
  const double volume = kPi * h / 3 * (r * r + r * R + R * R);
  const CBrepBody* body = static_cast<const CBrepBody*>(cap.get());
  EXPECT_EQ(body->FaceCount(), 3);
  EXPECT_EQ(body->EdgeCount(), 3);
  EXPECT_TRUE(test::IsSolidWithVolume(body, volume));
  // The ruled face is rational and runs round a whole turn through four knot spans.
  EXPECT_TRUE(CheckWithOcct(*cap));
  EXPECT_NEAR_REL(BodyVolume(*cap), volume, 1e-7);
}

TEST(ColumnCap, MiddleLayerTakesTheCommonRefinement) {
  // An octagon under a square under the same square: the middle square is cut into twelve
  // pieces by the first segment and left whole by the second, so its edges are the twelve
  // pieces and each upper side face runs over three of them.
  const double a = 500, r = 800, start = kPi / 8;
  Owned<CPolygon> octagon(Regular(8, r, start)), middle(Square(a)), top(Square(a));
  Layer layers[3] = {{0, octagon.get()}, {800, middle.get()}, {1500, top.get()}};
  GCapLoftBuilder loft(layers, 3, {0, 0});
  Owned<CBrepBody> body(loft.BuildCap());
  ASSERT_TRUE(body);
  ASSERT_EQ(loft.SharedCurves().size(), 1u);
  EXPECT_EQ(loft.SharedCurves()[0].size(), 12u);
  EXPECT_EQ(loft.FaceOffsets(), (std::vector<int>{1, 13, 17, 18}));
  EXPECT_EQ(loft.HorizontalEdgeOffsets(), (std::vector<int>{0, 12, 24, 28}));
  EXPECT_EQ(loft.VerticalEdgeOffsets(), (std::vector<int>{28, 40, 44}));
  for (int f = 13; f < 17; ++f) EXPECT_EQ(body->GetFace(f)->GetLoop(0)->CoedgeCount(), 3 + 3);
  std::vector<double> angles;
  for (int k = 0; k < 8; ++k) angles.push_back(start + k * kPi / 4);
  for (int k = 0; k < 4; ++k) angles.push_back(kPi / 4 + k * kPi / 2);
  std::sort(angles.begin(), angles.end());
  std::vector<V2> lower, upper;
  for (double t : angles) {
    lower.push_back(OnRegular(8, r, start, t));
    upper.push_back(OnSquare(a, t));
  }
  const double volume = Prismatoid(lower, upper, 800) + 4 * a * a * 700;
  EXPECT_TRUE(test::IsSolid(body.get(), {18, 44, volume}));

  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 3, {0, 0}, nullptr, 0));
  EXPECT_TRUE(test::IsSolid(cap.get(), {18, 44, volume}));
}

// ---------------------------------------------------------------------------------------------
// Clipping

// A cap of two square layers about a centre, clipped by rectangles in world plan coordinates:
// the part inside their union over the whole height.
struct ClipCase {
  const char* name;
  double lowerHalfSide, upperHalfSide, height;  // mm; the lower layer at 0
  bool topDown;                                 // the layers given from the top
  V2 centre;
  std::vector<std::array<double, 4>> clips;  // x0, y0, x1, y1
  int faces, edges;
  double volume;
  double minX, maxX;  // the body's plan extent in x
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClippedCap : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClippedCap, PartInsideTheClips) {
  const ClipCase& c = GetParam();
  Owned<CPolygon> lower(Square(c.lowerHalfSide)), upper(Square(c.upperHalfSide));
  Layer layers[2] = {{0, lower.get()}, {c.height, upper.get()}};
  if (c.topDown) std::swap(layers[0], layers[1]);
  std::vector<Owned<CPolygon>> owned;
  std::vector<CPolygon*> clips;
  for (const auto& r : c.clips) {
    owned.emplace_back(Rectangle(r[0], r[1], r[2], r[3]));
    clips.push_back(owned.back().get());
  }
  Owned<CBody> cap(GColumnCapBuilder::CreateBody(layers, 2, c.centre, clips.data(),
                                                 static_cast<int>(clips.size())));
  ASSERT_TRUE(cap);
  EXPECT_TRUE(test::IsSolid(cap.get(), {c.faces, c.edges, c.volume}));
  const CBox3<double> box = cap->Box();
  EXPECT_NEAR(box.min.x, c.minX, 1e-6);
  EXPECT_NEAR(box.max.x, c.maxX, 1e-6);
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  EXPECT_NEAR(box.max.z, c.height, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClippedCap,
    ::testing::Values(
        // The frustum about (1000, 2000) cut to the half x >= 1000: half the volume, the full
        // height. Half a square frustum: the bottom, the top, three sides and the cut, twelve
        // edges.
        ClipCase{"OneClipCutsOverTheWholeHeight",
                 400,
                 600,
                 500,
                 false,
                 {1000, 2000},
                 {{1000, 0, 5000, 5000}},
                 6,
                 12,
                 SquareFrustum(400, 600, 500) / 2,
                 1000,
                 1600},
        // The prisms run downwards from above the first layer.
        ClipCase{"ClipsOfLayersTopDown",
                 400,
                 600,
                 500,
                 true,
                 {0, 0},
                 {{0, -5000, 5000, 5000}},
                 6,
                 12,
                 SquareFrustum(400, 600, 500) / 2,
                 0,
                 600},
        // Two overlapping quadrant-sized clips cover three quarters of the cap: an L-shaped
        // prism of six sides, the bottom and the top, six vertices on each level.
        ClipCase{"TwoClipsCutToTheirUnion",
                 400,
                 400,
                 300,
                 false,
                 {0, 0},
                 {{0, -1000, 1000, 1000}, {-1000, 0, 1000, 1000}},
                 8,
                 18,
                 0.75 * 800 * 800 * 300,
                 -400,
                 400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnCap, ClipBesideTheCapLeavesNothing) {
  Owned<CPolygon> lower(Square(400)), upper(Square(600));
  Layer layers[2] = {{0, lower.get()}, {500, upper.get()}};
  Owned<CPolygon> clip(Rectangle(5000, 5000, 6000, 6000));
  CPolygon* nullClip[1] = {nullptr};
  CPolygon* clips[1] = {clip.get()};
  EXPECT_EQ(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, clips, 1), nullptr);
  EXPECT_EQ(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullClip, 1), nullptr);
  // A count of clips without the array to read them from.
  EXPECT_EQ(GColumnCapBuilder::CreateBody(layers, 2, {0, 0}, nullptr, 1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Section matching

struct SegmentFixture {
  Owned<CPolygon> lower, upper;
  Layer a, b;
  GCapSegment segment;
  SegmentFixture(CPolygon* l, CPolygon* u, double z0 = 0, double z1 = 1000)
      : lower(l), upper(u), a{z0, l}, b{z1, u}, segment({0, 0}, a, b) {}
};

TEST(CapSections, SquaresPairTheSidesThatFaceTheSameWay) {
  SegmentFixture f(Square(400), Square(600));
  ASSERT_TRUE(f.segment.BuildSegment());
  const std::vector<GCapMatch>& m = f.segment.m_matches;
  ASSERT_EQ(m.size(), 4u);
  // The lower edge 0 is shorter than the upper edge 1: the walk starts on lower edge 1.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(m[k].lowerEdge, (k + 1) % 4);
    EXPECT_EQ(m[k].upperEdge, (k + 1) % 4);
  }
  ASSERT_EQ(f.segment.m_verticalEdges.size(), 4u);
  // The vertical edge of match 0 joins the corners (400, -400, 0) and (600, -600, 1000).
  EXPECT_NEAR((f.segment.m_verticalEdges[0]->StartPoint() - V3{400, -400, 0}).Length(), 0, 1e-12);
  EXPECT_NEAR((f.segment.m_verticalEdges[0]->EndPoint() - V3{600, -600, 1000}).Length(), 0, 1e-12);
}

TEST(CapSections, RectangleUnderAnOctagonMatchesTwelvePieces) {
  SegmentFixture f(Square(500), Regular(8, 800, kPi / 8));
  ASSERT_TRUE(f.segment.BuildSegment());
  EXPECT_EQ(f.segment.m_lower->PieceCount(), 12u);
  EXPECT_EQ(f.segment.m_upper->PieceCount(), 12u);
  ASSERT_EQ(f.segment.m_matches.size(), 12u);
  // Each square edge is cut twice (at the octagon corners 22.5 degrees either side of its
  // middle), each octagon edge once at most. The walk starts on the lower edge 0 piece 0 and
  // pairs every piece with the one in the same directions.
  for (const GCapMatch& match : f.segment.m_matches) {
    const CCurve2d* lower = f.segment.LowerPiece(match).piece;
    const CCurve2d* upper = f.segment.UpperPiece(match).piece;
    const V2 a = lower->StartPoint(), b = upper->StartPoint();
    EXPECT_NEAR(std::atan2(a.y, a.x), std::atan2(b.y, b.x), 1e-9);
  }
  EXPECT_EQ(f.segment.m_matches[0].lowerEdge, 0u);
  EXPECT_EQ(f.segment.m_matches[0].lowerPiece, 0u);
}

TEST(CapSections, CornerDirectionOnACornerDoesNotSplit) {
  Owned<CPolygon> square(Square(500));
  Layer layer{0, square.get()};
  GCapSection section(layer);
  EXPECT_FALSE(section.SplitPieceOnRay({std::sqrt(0.5), std::sqrt(0.5)}));
  EXPECT_EQ(section.PieceCount(), 4u);
  EXPECT_TRUE(section.SplitPieceOnRay({1, 0}));
  EXPECT_EQ(section.PieceCount(), 5u);
  EXPECT_EQ(section.m_edges[1].pieces.size(), 2u);
  EXPECT_NEAR((section.m_edges[1].pieces[0].piece->EndPoint() - V2{500, 0}).Length(), 0, 1e-12);
  // The ray through a corner meets two edges: the later one wins.
  double t = 0;
  size_t edge = 9, piece = 9;
  ASSERT_TRUE(section.FindPieceOnRay({-std::sqrt(0.5), std::sqrt(0.5)}, t, edge, piece));
  EXPECT_EQ(edge, 3u);
  EXPECT_EQ(piece, 0u);
}

TEST(CapSections, EqualEdgeCountsMatchEdgeToEdge) {
  // Two triangles, the upper one turned: no splitting, the walk starts at the upper edge hit
  // through the middle of the lower edge 0.
  SegmentFixture f(Regular(3, 500, kPi / 2), Regular(3, 900, kPi / 2 + 2 * kPi / 3 + 0.2));
  ASSERT_TRUE(f.segment.BuildSegment());
  const std::vector<GCapMatch>& m = f.segment.m_matches;
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(f.segment.m_lower->PieceCount(), 3u);
  EXPECT_EQ(f.segment.m_upper->PieceCount(), 3u);
  // The lower edge 0 runs from 90 to 210 degrees (its middle in the direction of 150); the
  // upper corners lie at 221.5, 341.5 and 101.5 degrees, so 150 degrees falls on upper edge 2.
  EXPECT_EQ(m[0].upperEdge, 2u);
  EXPECT_EQ(m[1].upperEdge, 0u);
  EXPECT_EQ(m[2].upperEdge, 1u);
}

TEST(CapSections, PieceCountsThatDifferAreNotPaired) {
  // Equal edge counts are not split by the matching; a lower section cut once more than the
  // upper one would leave an upper piece unmatched or matched twice, so nothing is paired.
  SegmentFixture f(Regular(3, 500, kPi / 2), Regular(3, 900, kPi / 2));
  ASSERT_TRUE(f.segment.m_lower->SplitPieceOnRay({0, -1}));
  ASSERT_EQ(f.segment.m_lower->PieceCount(), 4u);
  std::vector<GCapMatch> matches;
  EXPECT_FALSE(f.segment.MatchSectionsGeneral(matches));
  EXPECT_TRUE(matches.empty());
  EXPECT_FALSE(f.segment.BuildSegment());
  EXPECT_TRUE(f.segment.m_verticalEdges.empty());
}

TEST(CapSections, RuledSurfaceOfParallelLines) {
  // Two parallel lines at elevations 0 and 3 directly above each other: V knots 0, 0, 3, 3.
  SegmentFixture f(Square(1), Square(1), 0, 3);
  const CLine2d lower(V2{0, 0}, V2{2, 0}), upper(V2{0, 0}, V2{2, 0});
  Owned<CNurbsSurface> surface(f.segment.MakeCapSideSurface(&lower, &upper));
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->DegreeU(), 1);
  EXPECT_EQ(surface->DegreeV(), 1);
  EXPECT_EQ(surface->KnotsV(), (std::vector<double>{0, 0, 3, 3}));
  EXPECT_EQ(surface->KnotsU(), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_NEAR((surface->GetPoint(1, 3) - V3{2, 0, 3}).Length(), 0, 1e-12);
  EXPECT_NEAR((surface->GetPoint(0.5, 1.5) - V3{1, 0, 1.5}).Length(), 0, 1e-12);
}

}  // namespace
}  // namespace ormo
