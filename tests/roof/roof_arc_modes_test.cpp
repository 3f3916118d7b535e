// Sloped arc roofs in the square eave cut and among mixed slopes: the cone carried on into the
// underside, the walls and the eave cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "roof_slab_volume.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using roof_test::MakeBuilder;
using roof_test::RectangleWithArcs;
using roof_test::RoofInput;
using test::Owned;

const double k30 = kPi / 6;
const double k45 = kPi / 4;
const double kV30 = 0.23094;  // the underside's vertical offset at 30°, t = 0.2

// Square cut at 30° with a 0.3 fascia. Every wall stands square to its slope (a plane, or over
// the arc the cone through the footprint arc whose rulings are square to the slope cone's), so at
// distance d inside the outline the slab reaches from z = tan 30° d down to
// max(tan 30° d - v, -cot 30° d): thickness min(w, d) / (sin 30° cos 30°), w = v sin 30° cos 30°.
// The lowest point, the underside's corner at -v cos² 30°, lies on the eave cut, which then
// takes nothing away: V = integral over [0, w] of the shrunk footprint's area / (sin cos).
class RoofArcSquareCut : public ::testing::TestWithParam<bool> {};

TEST_P(RoofArcSquareCut, WallConeSquareToTheSlope) {
  bool convex = GetParam();
  Owned<CPolygon> footprint(RectangleWithArcs(convex, !convex));
  RoofInput in;
  in.mode = 2;
  in.fascia = 0.3;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  const double sc = std::sin(k30) * std::cos(k30);
  double volume =
      roof_test::IntegralOfArea(roof_test::ArcFootprintShrunkArea(convex), kV30 * sc) / sc;
  EXPECT_TRUE(test::IsSolid(body.get(), {12, -1, volume, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  EXPECT_EQ(arcs.slopeCones, 1);
  EXPECT_EQ(arcs.coneEdges, roof_test::ArcEdgeBits(convex, !convex));
  EXPECT_EQ(arcs.bottomCones, 1);
  EXPECT_EQ(arcs.coneWalls, 1);
  EXPECT_EQ(arcs.cylinderWalls, 0);
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-6);
  // The wall cone meets the slope cone along the footprint arc at a right angle.
  int arcEdges = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    const CFace* a = edge->GetFace(0);
    const CFace* b = edge->GetFace(1);
    if (!a || !b || a->Surface()->Type() != kSurfaceCone || b->Surface()->Type() != kSurfaceCone)
      continue;
    roofFaceName na = ReadRoofFaceName(a), nb = ReadRoofFaceName(b);
    if (na.faceType + nb.faceType != RoofFaceSlope + RoofFaceSide) continue;
    CInterval<double> r = edge->Curve()->GetRange();
    CVec3<double> p = edge->Curve()->GetPoint(0.5 * (r.low + r.high));
    CVec3<double> n[2];
    for (int k = 0; k < 2; ++k) {
      const CSurface* s = (k ? b : a)->Surface();
      CVec2<double> uv = s->GetNearestUV(p, 1e-9);
      n[k] = s->GetNormal(uv.x, uv.y);
      n[k] = n[k] * (1.0 / n[k].Length());
    }
    EXPECT_NEAR(n[0].Dot(n[1]), 0, 1e-6);
    ++arcEdges;
  }
  EXPECT_EQ(arcEdges, 1);
}

INSTANTIATE_TEST_SUITE_P(Arcs, RoofArcSquareCut, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "convex" : "concave");
                         });

// Mixed slopes: the convex arc at 45° in a 30° roof, plumb cut. The top is the lower envelope of
// the slopes, tan a_i times the distance to edge i (for the arc: to the arc itself); the underside
// that of the slopes lowered by their own vertical offsets (0.23094 and 0.28284), cut at the
// smallest, -0.23094, where the eave cut lies (the cone's underside dips below it in a strip
// along the arc). The integrand has kinks only along the hips, so Simpson's rule on a fine grid
// converges to 2e-8.
double MixedConvexArcSlab() {
  const double t30 = std::tan(k30), v30 = kV30, v45 = 0.28284, r0 = std::sqrt(13.0);
  const double span = std::asin(3 / r0);
  auto thickness = [&](double x, double y) {
    double a = std::atan2(y - 3, x - 8), r = std::hypot(x - 8, y - 3);
    double arc = std::fabs(a) <= span ? std::fabs(r0 - r)
                                      : std::min(std::hypot(x - 10, y), std::hypot(x - 10, y - 6));
    double planes = t30 * std::min({y, 6 - y, x});
    double top = std::min(planes, arc);
    double bottom = std::max(std::min(planes - v30, arc - v45), -v30);
    return top - bottom;
  };
  auto simpson = [](int n, double a, double b, const std::function<double(double)>& f) {
    double h = (b - a) / n, sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(a + h * i);
    return sum * h / 3;
  };
  return simpson(600, 0, 6, [&](double y) {
    double x1 = 8 + std::sqrt(13 - (y - 3) * (y - 3));
    return simpson(2000, 0, x1, [&](double x) { return thickness(x, y); });
  });
}

TEST(RoofArcMixed, SteeperConvexArc) {
  Owned<CPolygon> footprint(RectangleWithArcs(true, false));
  RoofInput in;
  in.angles = {k30, kPi / 4, k30, k30};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  // Within the deviation of the fitted plane-cone hips.
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, MixedConvexArcSlab(), 2e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  EXPECT_EQ(arcs.slopeCones, 1);
  EXPECT_EQ(arcs.coneEdges, roof_test::ArcEdgeBits(true, false));
  EXPECT_EQ(arcs.bottomCones, 1);
  EXPECT_EQ(arcs.cylinderWalls, 1);
  EXPECT_NEAR(body->Box().min.z, 0, 1e-6);
}

// The concave arc at 45° in a 30° roof (plumb cut): the arc is the circle of radius 5 about
// (-4, 3), and every point of the footprint lies within its span, so the arc's slope is
// tan 45° (r - 5). Top and underside as for the convex arc; the eave cut at -0.23094 again trims
// the cone's deeper underside along the arc. The thickness along a row y is smooth between the
// points where another slope takes over (hips, the cut): those are found by bisection and each
// piece integrated by five-point Gauss-Legendre; the rows by Simpson's rule (100 intervals
// agree with 50 to 3e-10).
double MixedConcaveArcSlab() {
  const double t30 = std::tan(k30), v30 = kV30, v45 = 0.28284;
  struct Sample {
    double thickness;
    int branches;  // which slope is lowest on top, which below, whether the cut takes over
  };
  auto at = [&](double x, double y) {
    double arc = std::hypot(x + 4, y - 3) - 5;
    double lines[3] = {t30 * y, t30 * (6 - y), t30 * (10 - x)};
    int i = static_cast<int>(std::min_element(lines, lines + 3) - lines);
    double planes = lines[i];
    double under = std::min(planes - v30, arc - v45);
    int branches = i + 3 * (planes <= arc) + 6 * (planes - v30 <= arc - v45) + 12 * (under >= -v30);
    return Sample{std::min(planes, arc) - std::max(under, -v30), branches};
  };
  const double node[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                          0.9061798459386640};
  const double weight[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                            0.2369268850561891, 0.2369268850561891};
  auto row = [&](double y) {
    double a = -4 + std::sqrt(25 - (y - 3) * (y - 3)), b = 10;
    const int n = 400;
    std::vector<double> cuts = {a};
    for (int k = 0; k < n; ++k) {
      double lo = a + (b - a) * k / n, hi = a + (b - a) * (k + 1) / n;
      int from = at(lo, y).branches;
      if (at(hi, y).branches == from) continue;
      for (int it = 0; it < 60; ++it) {
        double m = 0.5 * (lo + hi);
        (at(m, y).branches == from ? lo : hi) = m;
      }
      cuts.push_back(0.5 * (lo + hi));
    }
    cuts.push_back(b);
    double sum = 0;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      double c = 0.5 * (cuts[k] + cuts[k + 1]), h = 0.5 * (cuts[k + 1] - cuts[k]);
      for (int g = 0; g < 5; ++g) sum += weight[g] * h * at(c + h * node[g], y).thickness;
    }
    return sum;
  };
  // Symmetric about y = 3.
  const int m = 100;
  double h = 3.0 / m, sum = row(0) + row(3);
  for (int i = 1; i < m; ++i) sum += (i % 2 ? 4 : 2) * row(h * i);
  return 2 * sum * h / 3;
}

TEST(RoofArcMixed, SteeperConcaveArc) {
  Owned<CPolygon> footprint(RectangleWithArcs(false, true));
  RoofInput in;
  in.angles = {k30, k30, k30, kPi / 4};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  // Within the deviation of the fitted plane-cone hips.
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, MixedConcaveArcSlab(), 2e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  EXPECT_EQ(arcs.slopeCones, 1);
  EXPECT_EQ(arcs.coneEdges, roof_test::ArcEdgeBits(false, true));
  EXPECT_EQ(arcs.bottomCones, 1);
  EXPECT_EQ(arcs.cylinderWalls, 1);
  EXPECT_NEAR(body->Box().min.z, 0, 1e-6);
}

// Edge heights beside a sloped arc. The slab keeps its vertical offset v over the whole
// footprint, so V = v (60 + S) at any heights (S the convex arc's segment).
struct ArcHeightsCase {
  const char* name;
  std::vector<double> heights;
};

// The convex arc's roof at the given edge heights; null with the builder's error on failure.
Owned<CBrepBody> ConvexArcRoofAt(const std::vector<double>& heights, int& error) {
  Owned<CPolygon> footprint(RectangleWithArcs(true, false));
  RoofInput in;
  in.heights = heights;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  error = builder->getError();
  return body;
}

class RoofArcHeights : public ::testing::TestWithParam<ArcHeightsCase> {};

TEST_P(RoofArcHeights, LoweredEdgeBesideTheArc) {
  int error = 0;
  Owned<CBrepBody> body = ConvexArcRoofAt(GetParam().heights, error);
  ASSERT_NE(body.get(), nullptr) << error;
  EXPECT_TRUE(
      test::IsSolid(body.get(), {-1, -1, kV30 * (60 + roof_test::ConvexArcSegment()), 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  EXPECT_EQ(arcs.slopeCones, 1);
  EXPECT_EQ(arcs.coneEdges, roof_test::ArcEdgeBits(true, false));
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, RoofArcHeights,
    ::testing::Values(ArcHeightsCase{"arcLowered", {0, -0.3, 0, 0}},
                      // The arc lowered with a neighbour alike: the steps stand in line walls.
                      ArcHeightsCase{"arcAndTheEdgeAfter", {0, -0.3, -0.3, 0}},
                      ArcHeightsCase{"arcAndTheEdgeBefore", {-0.3, -0.3, 0, 0}},
                      // Steps through the lowered arc's eave. The deeper line's lowering takes
                      // the cone's own joint below the hip into one line with the hip: the two
                      // are separate fits of one plane-cone section, whose tangents differ by
                      // 1.2e-6 where they meet at 0.3 / 0.6 (the shell was left open, 11).
                      ArcHeightsCase{"arcAndADeeperEdgeAfter", {0, -0.3, -0.35, 0}},
                      ArcHeightsCase{"arcAndAnEdgeAfterTwiceAsDeep", {0, -0.3, -0.6, 0}},
                      ArcHeightsCase{"arcAndAnEdgeBeforeTwiceAsDeep", {-0.6, -0.3, 0, 0}},
                      ArcHeightsCase{"arcAndAnEdgeAfterAMetreDeep", {0, -0.3, -1, 0}},
                      ArcHeightsCase{"arcAndAnEdgeBeforeAMetreDeep", {-1, -0.3, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line edge lowered beside a level arc (the convex one as edge 1, or the concave one as edge
// 3). The height step bends the lowered face's joint with the arc onto the cylinder over the arc
// eave: from the arc's end, where the ring's moved line cut it, down the arc's circle to the
// lowered edge's corner, a plane curve over an ellipse in the lowered slope's plane, on both
// shells. Its wall is the vertical cylinder over the footprint arc, and the body's face merge
// joins it to the level arc's wall: one cylinder wall, named after the arc, reaching from the
// level eave down to the lowered one. V = v (60 + S) for the convex arc, v (60 - S') for the
// concave one, whatever the heights.
struct ArcStepCase {
  const char* name;
  bool convex;
  double angle;
  std::vector<double> heights;
  int lowered;    // the lowered line edge
  int stepIndex;  // the footprint edge the step's joint is named after (the first of the pair)
};

// The highest and the lowest point of a face's boundary vertices.
CInterval<double> FaceHeights(const CFace* face) {
  CInterval<double> z(1e300, -1e300);
  const CLoopEx* loop = face->GetLoopEx(0);
  for (int c = 0; c < loop->CoedgeCount(); ++c) {
    double h = face->Surface()->GetPoint(loop->GetCoedge(c)->StartPoint()).z;
    z = CInterval<double>(std::fmin(z.low, h), std::fmax(z.high, h));
  }
  return z;
}

// The planar wall named after footprint edge `index`; null when there is none.
const CFace* PlaneWallOf(const CBrepBody* body, int index) {
  for (int f = 0; f < body->FaceCount(); ++f) {
    const CFace* face = body->GetFace(f);
    roofFaceName n = ReadRoofFaceName(face);
    if (n.faceType == RoofFaceSide && n.edgeIndex == index &&
        face->Surface()->Type() == kSurfacePlane)
      return face;
  }
  return nullptr;
}

class RoofArcHeightStep : public ::testing::TestWithParam<ArcStepCase> {};

TEST_P(RoofArcHeightStep, StepWallThroughTheArcEave) {
  const ArcStepCase& c = GetParam();
  const double drop = -c.heights[c.lowered];
  const double v = roof_test::TruncatedOffset(0.2, c.angle);
  const int arc = c.convex ? 1 : 3;
  Owned<CPolygon> footprint(RectangleWithArcs(c.convex, !c.convex));
  RoofInput in;
  in.angle = c.angle;
  in.heights = c.heights;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  double segment = c.convex ? roof_test::ConvexArcSegment() : -roof_test::ConcaveArcSegment();
  // The faces and edges of the same roof over the rectangle: the arc's wall takes the place of
  // the plane wall over the arc's chord.
  EXPECT_TRUE(test::IsSolid(body.get(), {12, 26, v * (60 + segment), 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  EXPECT_EQ(arcs.slopeCones, 1);
  EXPECT_EQ(arcs.coneEdges, roof_test::ArcEdgeBits(c.convex, !c.convex));
  EXPECT_EQ(arcs.bottomCones, 1);
  EXPECT_EQ(arcs.cylinderWalls, 1);
  // Heights within 1e-5, as over lines: the eave cut lies the offset's truncation (2.7e-6 at
  // 45°) off the lowest eave.
  const double level = 1e-5;
  EXPECT_NEAR(body->Box().min.z, 0, level);

  // One cylinder wall over the whole arc, the arc's: from the lowered eave's underside up to the
  // level eave.
  for (int f = 0; f < body->FaceCount(); ++f) {
    const CFace* face = body->GetFace(f);
    if (face->Surface()->Type() != kSurfaceCylinder) continue;
    roofFaceName n = ReadRoofFaceName(face);
    EXPECT_EQ(n.faceType, RoofFaceSide);
    EXPECT_EQ(n.edgeIndex, arc);
    EXPECT_EQ(n.edgeId, 10 + arc);
    CInterval<double> z = FaceHeights(face);
    EXPECT_NEAR(z.low, 0, level);
    EXPECT_NEAR(z.high, drop + v, level);
  }

  // The step's joints, on the top and on the underside: negative-height edges down the arc's
  // circle between the cylinder wall and the lowered edge's faces, named after the step.
  const CVec2<double> centre = c.convex ? CVec2<double>(8, 3) : CVec2<double>(-4, 3);
  const double radius = c.convex ? std::sqrt(13.0) : 5.0;
  int joints = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    const CEdge* edge = body->GetEdge(e);
    CInterval<double> r = edge->Curve()->GetRange();
    bool onCircle = true;
    for (double t : {r.low, 0.5 * (r.low + r.high), r.high}) {
      CVec3<double> p = edge->Curve()->GetPoint(t);
      onCircle = onCircle && std::fabs((CVec2<double>(p.x, p.y) - centre).Length() - radius) < 1e-6;
    }
    roofEdgeName n = ReadRoofEdgeName(edge);
    if (!onCircle || n.edgeType != RoofEdgeNegativeHeight) continue;
    ++joints;
    EXPECT_EQ(n.edgeIndex, c.stepIndex);
    roofFaceName a = n.face1, b = n.face2;
    if (a.faceType == RoofFaceSide) std::swap(a, b);
    EXPECT_TRUE(a.faceType == RoofFaceSlope || a.faceType == RoofFaceBottom) << a.faceType;
    EXPECT_EQ(a.edgeIndex, c.lowered);
    EXPECT_EQ(b.faceType, RoofFaceSide);
    EXPECT_EQ(b.edgeIndex, arc);
    double fall = std::fabs(edge->Curve()->StartPoint().z - edge->Curve()->EndPoint().z);
    EXPECT_NEAR(fall, drop, 1e-6);
  }
  EXPECT_EQ(joints, 2);

  // The wall along the lowered edge is that of the same roof over the rectangle.
  Owned<CPolygon> rectangle(roof_test::Rectangle(10, 6));
  auto overLines = MakeBuilder(rectangle.get(), in);
  Owned<CBrepBody> lines(overLines->CreateRoof());
  ASSERT_NE(lines.get(), nullptr) << overLines->getError();
  const CFace* wall = PlaneWallOf(body.get(), c.lowered);
  const CFace* reference = PlaneWallOf(lines.get(), c.lowered);
  ASSERT_NE(wall, nullptr);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(ReadRoofFaceName(wall), ReadRoofFaceName(reference));
  EXPECT_EQ(wall->GetLoopEx(0)->CoedgeCount(), reference->GetLoopEx(0)->CoedgeCount());
  EXPECT_NEAR(FaceHeights(wall).low, FaceHeights(reference).low, 1e-9);
  EXPECT_NEAR(FaceHeights(wall).high, FaceHeights(reference).high, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, RoofArcHeightStep,
    ::testing::Values(ArcStepCase{"afterTheArc", true, k30, {0, 0, -0.3, 0}, 2, 1},
                      ArcStepCase{"beforeTheArc", true, k30, {-0.3, 0, 0, 0}, 0, 0},
                      ArcStepCase{"afterTheArcDeeper", true, k30, {0, 0, -1, 0}, 2, 1},
                      ArcStepCase{"afterTheArc45", true, k45, {0, 0, -0.3, 0}, 2, 1},
                      // The wall's seam at the arc eave's end split the joint's branch.
                      ArcStepCase{"beforeTheArc45", true, k45, {-0.3, 0, 0, 0}, 0, 0},
                      ArcStepCase{"beforeTheConcaveArc", false, k30, {0, 0, -0.3, 0}, 2, 2},
                      ArcStepCase{"afterTheConcaveArc", false, k30, {-0.3, 0, 0, 0}, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The convex-arc roofs drawn in millimetres, 10 m x 6 m: the footprint, the thickness and the
// heights 1000 times those of the unit tests, the same body up to scale. The strict checks
// integrate the cone's fitted parameter curves at coordinates in the tens of thousands; that
// integration settles relative to the size of its terms, so a body costs about 0.2 s here
// (seconds when it refined every knot span to the end).
struct ArcScaleCase {
  const char* name;
  std::vector<double> heights;  // at x1
  int edges;                    // the step's joints and corner lines add four
};

class RoofArcAtBuildingSize : public ::testing::TestWithParam<ArcScaleCase> {};

TEST_P(RoofArcAtBuildingSize, MatchesTheUnitRoof) {
  const double k = 1000;
  Owned<CPolygon> footprint(RectangleWithArcs(true, false, k));
  RoofInput in;
  in.thickness = 0.2 * k;
  for (double h : GetParam().heights) in.heights.push_back(h * k);
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body.get(), nullptr) << builder->getError();
  const double volume = k * k * k * kV30 * (60 + roof_test::ConvexArcSegment());
  EXPECT_TRUE(test::IsSolid(body.get(), {12, GetParam().edges, volume, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  roof_test::ArcFaces arcs = roof_test::CountArcFaces(body.get());
  EXPECT_EQ(arcs.slopeCones, 1);
  EXPECT_EQ(arcs.bottomCones, 1);
  EXPECT_EQ(arcs.cylinderWalls, 1);
}

INSTANTIATE_TEST_SUITE_P(Arcs, RoofArcAtBuildingSize,
                         ::testing::Values(ArcScaleCase{"level", {0, 0, 0, 0}, 22},
                                           ArcScaleCase{"stepAfterTheArc", {0, 0, -0.3, 0}, 26}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
