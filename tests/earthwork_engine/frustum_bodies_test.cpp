// Frusta over offsets without topology events: the numbering of faces and edges, tags,
// closed-form volumes (prismatoids, cones, annuli, random convex outlines), side surfaces and
// their corner parameters, lateral edges, small corner arcs, and the union of pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/closed_forms.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

CCoord3<double> Upright() { return CCoord3<double>(); }
CCoord3<double> Tilted() { return test::TiltedFrame(); }

// The kernel's offset of the polygon by one value per coedge (positive to the left).
CPolygon* Offset(CPolygon* polygon, const std::vector<double>& values) {
  CPolygon* out = nullptr;
  delete PolygonOffset(polygon, out, values, kOffsetConnectSharp, g_DistEpsilon);
  return out;
}

std::vector<double> Scaled(const std::vector<double>& values, double t) {
  std::vector<double> scaled;
  for (double v : values) scaled.push_back(v * t);
  return scaled;
}

// The volume of the slope over the polygon: its height times the mean area of the offset at
// t in [0, 1], by five-point Gauss-Legendre quadrature of the kernel's offsets (exact for the
// quadratic areas of line outlines, to rounding for smooth ones with arcs).
double SlopeVolumeByQuadrature(CPolygon* polygon, const std::vector<double>& values, double h) {
  const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                       0.9061798459386640};
  const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                       0.2369268850561891, 0.2369268850561891};
  double mean = 0;
  for (int i = 0; i < 5; ++i) {
    Owned<CPolygon> level(Offset(polygon, Scaled(values, (x[i] + 1) / 2)));
    if (!level) return -1;
    mean += w[i] / 2 * level->Area();
  }
  return h * mean;
}

// Global coedge k of the polygon.
const CCurve2d* CurveOf(const CPolygon& polygon, int k) {
  int loop = 0, position = 0;
  polygon.GlobalIndexToLocal(k, loop, position);
  return polygon.GetCurve(position, loop);
}

class Frusta : public ::testing::Test {
 protected:
  // The frustum between the polygon and its offset by the values, h above it.
  CBrepBody* Frustum(const CCoord3<double>& frame, CPolygon* polygon,
                     const std::vector<double>& values, double h) {
    Owned<CPolygon> top(Offset(polygon, values));
    EXPECT_NE(top, nullptr);
    if (!top) return nullptr;
    return engine.BuildFrustumBody(frame, polygon, top.get(), h);
  }

  FaceTagMap tags;
  SlopeEngine engine{&tags};
};

// A body the engine made, released with its tags.
struct EngineBody {
  SlopeEngine& engine;
  CBrepBody* body;
  EngineBody(const EngineBody&) = delete;
  EngineBody& operator=(const EngineBody&) = delete;
  ~EngineBody() { engine.ReleaseBody(body); }
  CBrepBody* operator->() const { return body; }
  CBrepBody* get() const { return body; }
};

// ---------------------------------------------------------------------------------------------
// One frustum in a frame

struct FrameCase {
  const char* name;
  CCoord3<double> (*frame)();
};

class FrustumInFrame : public Frusta, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrustumInFrame, SquareNumberingAndTags) {
  const CCoord3<double> frame = GetParam().frame();
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  Owned<CPolygon> top(Offset(square.get(), {-1, -1, -1, -1}));
  EngineBody body{engine, engine.BuildFrustumBody(frame, square.get(), top.get(), 10)};
  const double volume = 10.0 / 6 * (100.0 * 100 + 4 * 101.0 * 101 + 102.0 * 102);
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), volume, 1e-9));
  EXPECT_EQ(body->FaceCount(), 6);
  ASSERT_EQ(body->EdgeCount(), 12);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[body.get()], (std::vector<int>{1, 2, 4, 4, 4, 4}));
  for (int k = 0; k < 4; ++k) {
    // Edges k and 4 + k run along bottom and top coedge k; 8 + k rises straight from the start
    // of bottom coedge k to the start of top coedge k.
    const V3 b0 = frame.LocalToWorld(CurveOf(*square, k)->StartPoint());
    const V3 t0 = RaiseFrame(frame, 10).LocalToWorld(CurveOf(*top, k)->StartPoint());
    const V3 t1 = RaiseFrame(frame, 10).LocalToWorld(CurveOf(*top, k)->EndPoint());
    EXPECT_NEAR((body->GetEdge(k)->Curve()->StartPoint() - b0).Length(), 0, 1e-9) << k;
    EXPECT_NEAR((body->GetEdge(4 + k)->Curve()->EndPoint() - t1).Length(), 0, 1e-9) << k;
    const CCurve3d* lateral = body->GetEdge(8 + k)->Curve();
    EXPECT_EQ(lateral->Type(), kCurve3dLine) << k;
    EXPECT_NEAR((lateral->StartPoint() - b0).Length(), 0, 1e-9) << k;
    EXPECT_NEAR((lateral->EndPoint() - t0).Length(), 0, 1e-9) << k;
  }
}

TEST_P(FrustumInFrame, CircleWideningIsAConeBasedOnTop) {
  const CCoord3<double> frame = GetParam().frame();
  Owned<CPolygon> circle(test::PolygonOf({test::CircleLoop({3, -2}, 5, 0.7)}));
  EngineBody body{engine, Frustum(frame, circle.get(), {-2}, 4)};
  // 4 pi / 3 (25 + 35 + 49) = 4 pi / 3 * 109.
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), test::FrustumVolume(5, 7, 4), 1e-6));
  EXPECT_EQ(body->FaceCount(), 3);
  EXPECT_EQ(body->EdgeCount(), 3);
  const CSurface* side = body->GetFace(2)->Surface();
  ASSERT_EQ(side->Type(), kSurfaceCone);
  const CBevel::BevelStru cone = static_cast<const CBevel*>(side)->GetBevelStru();
  EXPECT_NEAR((cone.frame.origin - RaiseFrame(frame, 4).LocalToWorld(V3{3, -2, 0})).Length(), 0,
              1e-9);
  EXPECT_NEAR(cone.height, -4.0 * 7 / 2, 1e-9);
  EXPECT_NEAR(cone.rangeV.low, -4, 1e-9);
  EXPECT_NEAR(cone.rangeV.high, 0, 1e-9);
  // The seam is one straight edge used twice by the side face.
  EXPECT_EQ(body->GetEdge(2)->Curve()->Type(), kCurve3dLine);
  EXPECT_EQ(body->GetEdge(2)->GetFaceIndex(0), 2);
  EXPECT_EQ(body->GetEdge(2)->GetFaceIndex(1), 2);
}

TEST_P(FrustumInFrame, EqualRadiiMakeACylinder) {
  const CCoord3<double> frame = GetParam().frame();
  Owned<CPolygon> circle(test::PolygonOf({test::CircleLoop({0, 0}, 5, 0)}));
  EngineBody body{engine, Frustum(frame, circle.get(), {0}, 4)};
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), kPi * 25 * 4, 1e-6));
  const CSurface* side = body->GetFace(2)->Surface();
  ASSERT_EQ(side->Type(), kSurfaceCylinder);
  const CCylinder::CylinderStru cylinder = static_cast<const CCylinder*>(side)->GetCylinderStru();
  EXPECT_NEAR(cylinder.rangeV.low, 0, 1e-9);
  EXPECT_NEAR(cylinder.rangeV.high, 4, 1e-9);
}

TEST_P(FrustumInFrame, AnnulusWithAShrinkingHole) {
  const CCoord3<double> frame = GetParam().frame();
  // The hole runs clockwise: its value -1 moves it to its right, towards its centre.
  CLoop* hole = test::CircleLoop({0, 0}, 5, 0);
  hole->Reverse();
  Owned<CPolygon> annulus(test::PolygonOf({test::CircleLoop({0, 0}, 10, 0), hole}));
  EngineBody body{engine, Frustum(frame, annulus.get(), {-2, -1}, 4)};
  // 4 pi / 3 (364 - 61) = 404 pi.
  ASSERT_TRUE(test::IsSolidCheckedByOcct(
      body.get(), test::FrustumVolume(10, 12, 4) - test::FrustumVolume(5, 4, 4), 1e-6));
  EXPECT_EQ(body->FaceCount(), 4);
  EXPECT_EQ(tags[body.get()], (std::vector<int>{1, 2, 4, 4}));
}

// A rounded rectangle W x D with corner radius r (four lines and four tangent arcs) running out
// by d: at t its offset is the rounded rectangle (W + 2 d t) x (D + 2 d t) of radius r + d t.
TEST_P(FrustumInFrame, RoundedRectangleOfEightCoedges) {
  const CCoord3<double> frame = GetParam().frame();
  const double W = 300, D = 200, r = 40, d = 15, h = 60;
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({r, 0}, {W - r, 0}), false);
  loop->AddCurve(new CArc2d({W - r, r}, r, -kPi / 2, 0, 1), false);
  loop->AddCurve(new CLine2d({W, r}, {W, D - r}), false);
  loop->AddCurve(new CArc2d({W - r, D - r}, r, 0, kPi / 2, 1), false);
  loop->AddCurve(new CLine2d({W - r, D}, {r, D}), false);
  loop->AddCurve(new CArc2d({r, D - r}, r, kPi / 2, kPi, 1), false);
  loop->AddCurve(new CLine2d({0, D - r}, {0, r}), false);
  loop->AddCurve(new CArc2d({r, r}, r, kPi, 3 * kPi / 2, 1), false);
  Owned<CPolygon> rounded(test::PolygonOf({loop}));
  EngineBody body{engine, Frustum(frame, rounded.get(), std::vector<double>(8, -d), h)};
  const double volume =
      h * (W * D + (W + D) * d + 4.0 / 3 * d * d - (4 - kPi) * (r * r + r * d + d * d / 3));
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(), volume, 1e-6));
  EXPECT_EQ(body->FaceCount(), 8 + 2);
  EXPECT_EQ(body->EdgeCount(), 3 * 8);
  // Tangent joins: every lateral edge is a ruling of the cone beside it.
  for (int e = 16; e < 24; ++e) EXPECT_EQ(body->GetEdge(e)->Curve()->Type(), kCurve3dLine) << e;
}

INSTANTIATE_TEST_SUITE_P(Frames, FrustumInFrame,
                         ::testing::Values(FrameCase{"Upright", Upright},
                                           FrameCase{"Tilted", Tilted}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Random convex outlines: V = H (A0 + P0 d / 2 + d^2 sum(tan(phi_i / 2)) / 3), phi_i the
// exterior angles, for every side running out by d.

struct RandomCase {
  const char* name;
  unsigned seed;
  int vertices;
};

class RandomConvexFrusta : public Frusta, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RandomConvexFrusta, PrismatoidVolume) {
  const RandomCase& c = GetParam();
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Vertices on an ellipse at increasing angles, no two closer than a fortieth of a turn's
  // share: a strictly convex outline with sides of a few mm at least.
  const double a = 2000 + 3000 * unit(random), b = 1000 + 2000 * unit(random);
  std::vector<double> angles;
  const double share = 2 * kPi / c.vertices;
  for (int i = 0; i < c.vertices; ++i) angles.push_back(share * (i + 0.1 + 0.8 * unit(random)));
  std::vector<V2> points;
  for (double t : angles) points.push_back({a * std::cos(t), b * std::sin(t)});
  Owned<CPolygon> outline(test::LinePolygon(points));
  const double d = 50 + 400 * unit(random), h = 500 + 2000 * unit(random);

  double perimeter = 0, tangents = 0;
  const int n = static_cast<int>(points.size());
  for (int i = 0; i < n; ++i) {
    const V2 e0 = points[i] - points[(i + n - 1) % n];
    const V2 e1 = points[(i + 1) % n] - points[i];
    perimeter += e1.Length();
    const double phi = std::atan2(e0.x * e1.y - e0.y * e1.x, e0 * e1);
    tangents += std::tan(phi / 2);
  }
  const double area = outline->Area();
  const double volume = h * (area + perimeter * d / 2 + d * d * tangents / 3);
  for (const CCoord3<double>& frame : {Upright(), Tilted()}) {
    EngineBody body{engine, Frustum(frame, outline.get(), std::vector<double>(n, -d), h)};
    EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), volume, 1e-9));
    if (body.get()) {
      EXPECT_EQ(body->FaceCount(), n + 2);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, RandomConvexFrusta,
    ::testing::Values(RandomCase{"Triangle", 1, 3}, RandomCase{"Hexagon", 2, 6},
                      RandomCase{"Sixteen", 3, 16}, RandomCase{"TwentyTwo", 4, 22},
                      RandomCase{"FortyOne", 5, 41}, RandomCase{"Seventy", 6, 70}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Side surfaces and their corners

TEST_F(Frusta, VerticalSidePlaneSpansAboveAndBelow) {
  // Side 0 keeps its place (value 0) while its neighbours move in: its top line, straight
  // above it, is the shorter one, and its plane stands upright.
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  Owned<CPolygon> top(Offset(square.get(), {0, 2, 2, 2}));
  const double h = 10;
  Owned<CBrepBody> body(new CBrepBody());
  ASSERT_TRUE(engine.AddFrustumPlaneSideFace(Upright(), RaiseFrame(Upright(), h), body.get(), 0, 0,
                                             square.get(), top.get()));
  const CPlane* plane = static_cast<const CPlane*>(body->GetFace(0)->Surface());
  EXPECT_NEAR((plane->DirU() - V3{1, 0, 0}).Length(), 0, 1e-12);
  EXPECT_NEAR((plane->GetNormal() - V3{0, -1, 0}).Length(), 0, 1e-12);
  // u over the corners 0, 2, 98 and 100, v over [0, h], both widened 1.3 times.
  EXPECT_NEAR(plane->GetRangeU().low, -15, 1e-9);
  EXPECT_NEAR(plane->GetRangeU().high, 115, 1e-9);
  EXPECT_NEAR(plane->GetRangeV().low, -0.15 * h, 1e-9);
  EXPECT_NEAR(plane->GetRangeV().high, 1.15 * h, 1e-9);
}

struct ConeCase {
  const char* name;
  double r1, r2;        // bottom and top radii
  double apex;          // expected apex height, from the reference circle
  double v0, v1;        // expected V range: the bottom corners at v0, the top ones at v1
  double originHeight;  // of the reference circle's centre above the bottom plane
};

class FrustumCone : public Frusta, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(FrustumCone, ReferenceCircleIsTheLargerOne) {
  const ConeCase& c = GetParam();
  const double h = 4;
  const CCoord3<double> frame = Tilted();
  Owned<CPolygon> bottom(test::PolygonOf({test::CircleLoop({1, 2}, c.r1, 0.3)}));
  Owned<CPolygon> top(test::PolygonOf({test::CircleLoop({1, 2}, c.r2, 0.3)}));
  V2 corners[4];
  Owned<CSurface> surface(
      engine.MakeFrustumConeSurface(frame, 0, 0, bottom.get(), top.get(), h, corners));
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->Type(), kSurfaceCone);
  const CBevel::BevelStru cone = static_cast<const CBevel*>(surface.get())->GetBevelStru();
  EXPECT_NEAR(cone.height, c.apex, 1e-9);
  EXPECT_NEAR(cone.rangeV.low, c.v0, 1e-12);
  EXPECT_NEAR(cone.rangeV.high, c.v1, 1e-12);
  EXPECT_NEAR((cone.frame.origin - frame.LocalToWorld(V3{1, 2, c.originHeight})).Length(), 0, 1e-9);
  EXPECT_EQ(corners[0].y, c.v0);
  EXPECT_EQ(corners[1].y, c.v0);
  EXPECT_EQ(corners[2].y, c.v1);
  EXPECT_EQ(corners[3].y, c.v1);
  // A full circle: the seam's start parameter at the start corners, its end parameter at the
  // end corners, so the loop spans the whole circle of the reference radius.
  const double R = std::max(c.r1, c.r2);
  EXPECT_NEAR(corners[1].x - corners[0].x, 2 * kPi * R, 1e-9);
  EXPECT_NEAR(corners[3].x - corners[2].x, 2 * kPi * R, 1e-9);
  EXPECT_NEAR(corners[0].x, corners[2].x, 1e-9);
  // Each corner's (u, v) lies on its arc's placed start point.
  const V3 start = frame.LocalToWorld(V3{1 + c.r1 * std::cos(0.3), 2 + c.r1 * std::sin(0.3), 0});
  EXPECT_NEAR((surface->GetPoint(corners[0].x, corners[0].y) - start).Length(), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Radii, FrustumCone,
                         ::testing::Values(ConeCase{"Narrowing", 7, 5, 4.0 * 7 / 2, 0, 4, 0},
                                           ConeCase{"Widening", 5, 7, -4.0 * 7 / 2, -4, 0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frusta, NearlyEqualRadiiMakeACylinder) {
  Owned<CPolygon> bottom(test::PolygonOf({test::CircleLoop({0, 0}, 5, 0)}));
  Owned<CPolygon> top(test::PolygonOf({test::CircleLoop({0, 0}, 5 + g_DistEpsilon / 2, 0)}));
  Owned<CBrepBody> body(new CBrepBody());
  ASSERT_TRUE(
      engine.AddFrustumArcSideFace(Upright(), body.get(), 0, 0, bottom.get(), top.get(), 3.0));
  const CSurface* surface = body->GetFace(0)->Surface();
  ASSERT_EQ(surface->Type(), kSurfaceCylinder);
  const CCylinder::CylinderStru cylinder =
      static_cast<const CCylinder*>(surface)->GetCylinderStru();
  EXPECT_EQ(cylinder.rangeV.low, 0);
  EXPECT_EQ(cylinder.rangeV.high, 3);
}

TEST(ParamOnBaseCurve, SeamByDirection) {
  const CArc2d circle({0, 0}, 2, 0.0, 2 * kPi, 1);
  // At the seam: the start parameter for a curve starting there, the end for one ending there.
  EXPECT_EQ(ParamOnBaseCurve(&circle, {2, 0}, {0, 1}), circle.StartT());
  EXPECT_EQ(ParamOnBaseCurve(&circle, {2, 0}, {0, -1}), circle.EndT());
  EXPECT_NEAR(ParamOnBaseCurve(&circle, {0, 2}, {-1, 0}), kPi, 1e-12);
  // An open arc has no seam: its end is its end.
  const CArc2d arc({0, 0}, 2, 0.0, kPi, 1);
  EXPECT_NEAR(ParamOnBaseCurve(&arc, {-2, 0}, {0, 1}), 2 * kPi, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Lateral edges

// A line from (0, 0) to (40, 0), a quarter circle tangent to it up to (50, 10), a line of the
// given length turning left by 45 degrees from the arc's end, then back by (0, 40).
CPolygon* ArcThenTurningLine(double length) {
  const V2 c{50, 10};
  const V2 d = c + V2{-1, 1} * (length / std::sqrt(2.0));
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {40, 0}), false);
  loop->AddCurve(new CArc2d({40, 10}, 10, -kPi / 2, 0, 1), false);
  loop->AddCurve(new CLine2d(c, d), false);
  loop->AddCurve(new CLine2d(d, {0, 40}), false);
  loop->AddCurve(new CLine2d({0, 40}, {0, 0}), false);
  return test::PolygonOf({loop});
}

struct LateralCase {
  const char* name;
  double length;     // of the line after the arc
  bool straightAtC;  // the lateral edge where that line starts
};

class LateralEdges : public Frusta, public ::testing::WithParamInterface<LateralCase> {};

TEST_P(LateralEdges, StraightWhereARulingOrAShortLineAllows) {
  const LateralCase& c = GetParam();
  Owned<CPolygon> outline(ArcThenTurningLine(c.length));
  // Running out by 0.093 lengthens the 0.4 line to about 0.45 at the top.
  const std::vector<double> values(5, -0.093);
  const double h = 2;
  Owned<CPolygon> top(Offset(outline.get(), values));
  ASSERT_NE(top, nullptr);
  if (c.length < 0.5) {
    EXPECT_NEAR(CurveOf(*top, 2)->Length(), 0.45, 0.005);
  }
  EngineBody body{engine, engine.BuildFrustumBody(Upright(), outline.get(), top.get(), h)};
  ASSERT_TRUE(test::IsSolidCheckedByOcct(body.get(),
                                         SlopeVolumeByQuadrature(outline.get(), values, h), 1e-6));
  const int N = 5;
  // At the tangent join (40, 0) the plane meets the cone along a ruling.
  EXPECT_EQ(body->GetEdge(2 * N + 1)->Curve()->Type(), kCurve3dLine);
  // At (50, 10) the join turns: the cone meets the plane in a curve, unless the line after it
  // is short at both ends.
  EXPECT_EQ(body->GetEdge(2 * N + 2)->Curve()->Type() == kCurve3dLine, c.straightAtC);
  EXPECT_LE(body->DistEpsilon(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Lines, LateralEdges,
                         ::testing::Values(LateralCase{"ShortLine", 0.4, true},
                                           LateralCase{"LongLine", 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Small corner arcs

// A square of side 100 m whose corner at (100 m, 0) is rounded by a quarter circle of the given
// length; the fillet is coedge 1.
CPolygon* FilletedSquare(double arcLength) {
  const double s = 100000, r = 2 * arcLength / kPi;
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {s - r, 0}), false);
  loop->AddCurve(new CArc2d({s - r, r}, r, -kPi / 2, 0, 1), false);
  loop->AddCurve(new CLine2d({s, r}, {s, s}), false);
  loop->AddCurve(new CLine2d({s, s}, {0, s}), false);
  loop->AddCurve(new CLine2d({0, s}, {0, 0}), false);
  return test::PolygonOf({loop});
}

TEST_F(Frusta, SmallFilletBecomesAChord) {
  Owned<CPolygon> bottom(FilletedSquare(0.05));
  const std::vector<double> values(5, -0.005);
  Owned<CPolygon> top(Offset(bottom.get(), values));
  std::vector<CoedgeKey> keys;
  EXPECT_TRUE(FindSmallCornerArcs(bottom.get(), top.get(), keys));
  EXPECT_EQ(keys, (std::vector<CoedgeKey>{{0, 1}}));

  Owned<CPolygon> chorded(bottom->Clone());
  Owned<CPolygon> newTop(engine.SimplifySmallCornerArcs(chorded.get(), top.get()));
  ASSERT_NE(newTop, nullptr);
  const CCurve2d* chord = chorded->GetCurve(1, 0);
  ASSERT_EQ(chord->Type(), kCurve2dLine);
  EXPECT_NEAR((chord->StartPoint() - bottom->GetCurve(1, 0)->StartPoint()).Length(), 0, 1e-12);
  EXPECT_NEAR((chord->EndPoint() - bottom->GetCurve(1, 0)->EndPoint()).Length(), 0, 1e-12);
  // The new top: every coedge a line, the chord's 0.005 outside it, the sides where they were.
  ASSERT_EQ(newTop->CoedgeCount(), 5);
  EXPECT_TRUE(newTop->IsOnlyLines());
  const CLine2d* line = static_cast<const CLine2d*>(chord);
  const V2 q = newTop->GetCurve(1, 0)->StartPoint() - line->Pos();
  EXPECT_NEAR(q.y * line->Dir().x - q.x * line->Dir().y, -0.005, 1e-9);
  EXPECT_NEAR(newTop->GetCurve(0, 0)->StartPoint().y, -0.005, 1e-9);

  // The frusta with and without the simplification: planes only, or a cone at the corner.
  EngineBody simplified{engine,
                        engine.BuildFrustumBodies(Upright(), bottom.get(), top.get(), 1, true)};
  ASSERT_TRUE(test::IsSolidWithVolume(simplified.get(), chorded->Area() + 0.005 * 4e5, 1e-6));
  EXPECT_TRUE(simplified->AllPlanes());
  EngineBody exact{engine, engine.BuildFrustumBodies(Upright(), bottom.get(), top.get(), 1, false)};
  ASSERT_TRUE(test::IsSolidWithVolume(exact.get(), bottom->Area() + 0.005 * 4e5, 1e-6));
  EXPECT_FALSE(exact->AllPlanes());
  // The caller's polygons are not changed.
  EXPECT_EQ(bottom->GetCurve(1, 0)->Type(), kCurve2dArc);
}

TEST_F(Frusta, LargerFilletStays) {
  Owned<CPolygon> bottom(FilletedSquare(0.07));
  Owned<CPolygon> top(Offset(bottom.get(), std::vector<double>(5, -0.005)));
  ASSERT_LE(CurveOf(*top, 1)->Length(), 0.1);
  std::vector<CoedgeKey> keys;
  EXPECT_FALSE(FindSmallCornerArcs(bottom.get(), top.get(), keys));
  EXPECT_EQ(engine.SimplifySmallCornerArcs(bottom.get(), top.get()), nullptr);
  EXPECT_EQ(bottom->GetCurve(1, 0)->Type(), kCurve2dArc);
}

TEST(FindSmallCornerArcs, NeighbourWithoutLengthIsNoFillet) {
  // A zero-length arc between a zero-length line and a long one: no ratio to take, no fillet.
  const V2 p{100000, 0};
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, p), false);
  loop->AddCurve(new CLine2d(p, p), false);
  loop->AddCurve(new CArc2d(V2{100000, 1}, 1, -kPi / 2, -kPi / 2 + 1e-300, 1), false);
  loop->AddCurve(new CLine2d(p, {0, 100000}), false);
  loop->AddCurve(new CLine2d({0, 100000}, {0, 0}), false);
  Owned<CPolygon> polygon(test::PolygonOf({loop}));
  Owned<CPolygon> same(polygon->Clone());
  std::vector<CoedgeKey> keys;
  EXPECT_FALSE(FindSmallCornerArcs(polygon.get(), same.get(), keys));
  EXPECT_TRUE(keys.empty());
}

// ---------------------------------------------------------------------------------------------
// Pieces

TEST_F(Frusta, EachFrustumKeepsOnlyItsOwnTags) {
  Owned<CPolygon> first(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  Owned<CPolygon> second(test::LinePolygon({{0, 0}, {10, 0}, {5, 8}}));
  EngineBody a{engine, Frustum(Upright(), first.get(), {-1, -1, -1, -1}, 2)};
  EngineBody b{engine, Frustum(Upright(), second.get(), {-1, -1, -1}, 2)};
  ASSERT_NE(a.get(), nullptr);
  ASSERT_NE(b.get(), nullptr);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[b.get()], (std::vector<int>{1, 2, 4, 4, 4}));
}

TEST_F(Frusta, PiecesAreUnitedAndLeaveNoTags) {
  Owned<CPolygon> bottom(test::PolygonOf(
      {test::LineLoop({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), test::CircleLoop({100, 0}, 10, 0)}));
  Owned<CPolygon> top(Offset(bottom.get(), {-1, -1, -1, -1, -2}));
  EngineBody body{engine, engine.BuildFrustumBodies(Upright(), bottom.get(), top.get(), 5, false)};
  const double square = 5.0 / 6 * (400 + 4 * 21.0 * 21 + 22.0 * 22);
  EXPECT_TRUE(
      test::IsSolidCheckedByOcct(body.get(), square + test::FrustumVolume(10, 12, 5), 1e-6));
  // The pieces' tags went with the pieces; the union is a new body.
  EXPECT_TRUE(tags.empty());
}

TEST_F(Frusta, InvalidSecondPieceIsLeftOut) {
  Owned<CPolygon> bottom(
      test::PolygonOf({test::LineLoop({{0, 0}, {20, 0}, {20, 20}, {0, 20}}),
                       test::LineLoop({{300, 0}, {320, 0}, {320, 20}, {300, 20}})}));
  // The second top loop crosses itself (its last corner dropped below its first side): its
  // top face fails the simplicity check whatever the tolerance.
  Owned<CPolygon> top(
      test::PolygonOf({test::LineLoop({{-1, -1}, {21, -1}, {21, 21}, {-1, 21}}),
                       test::LineLoop({{299, -1}, {321, -1}, {321, 21}, {305, -10}})}));
  EngineBody body{engine, engine.BuildFrustumBodies(Upright(), bottom.get(), top.get(), 5, false)};
  EXPECT_TRUE(test::IsSolidWithVolume(body.get(), 5.0 / 6 * (400 + 4 * 21.0 * 21 + 22.0 * 22)));
  EXPECT_TRUE(tags.empty());
}

TEST_F(Frusta, PolygonsThatDoNotCorrespondGiveNothing) {
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  Owned<CPolygon> triangle(test::LinePolygon({{0, 0}, {10, 0}, {5, 8}}));
  Owned<CPolygon> circle(test::PolygonOf({test::CircleLoop({0, 0}, 5, 0)}));
  Owned<CPolygon> line(test::PolygonOf({test::LineLoop({{0, 0}, {10, 0}, {10, 10}})}));
  EXPECT_EQ(engine.BuildFrustumBody(Upright(), square.get(), triangle.get(), 2), nullptr);
  // One coedge each, but an arc below a line.
  Owned<CPolygon> oneLine(new CPolygon());
  oneLine->AddLoop();
  oneLine->AddCurve(new CLine2d({0, 0}, {1, 0}), 0, false);
  EXPECT_EQ(engine.BuildFrustumBody(Upright(), circle.get(), oneLine.get(), 2), nullptr);
  EXPECT_EQ(engine.BuildFrustumBodies(Upright(), square.get(), nullptr, 2, false), nullptr);
  EXPECT_TRUE(tags.empty());
}

}  // namespace
}  // namespace ormo
