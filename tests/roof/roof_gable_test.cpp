// Gables: vertical footprint edges whose faces leave the roof and whose openings the side walls
// close; edge heights and slope arrows end to end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using roof_test::CountFaces;
using roof_test::HasRoofNames;
using roof_test::MakeBuilder;
using roof_test::Outline;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;

const double kAngle30 = kPi / 6;
const double v30 = 0.23094;  // the underside's vertical offset at 30°, truncated to 1e-5 mm
const double kGable = 1.5708;

// Every edge left with the index of a gable edge is a gable edge of that index.
int CountGableEdges(const CRoofBuilder& builder, const CBrepBody* body, int edgeIndex) {
  int n = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    roofEdgeName name = builder.getRoofEdgeTopoName(body->GetEdge(e));
    if (name.edgeType == RoofEdgeGable && name.edgeIndex == edgeIndex) ++n;
  }
  return n;
}

// 10 x 6, long edges at 30°, short edges vertical: a gable roof. The walls of the gables stand
// still, so the ridge runs from gable to gable, the plan keeps its whole area (V = 60·v) and
// the two rake walls of a gable lie in one vertical plane: the final merge makes them one
// pentagon named Side with the short edge's index. Top and underside rakes (two each) are
// gable edges of that index.
TEST(RoofGable, GableRoof) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.angles = {kAngle30, kGable, kAngle30, kGable};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {8, -1, 60 * v30, 1e-6}));
  EXPECT_TRUE(HasRoofNames(body.get(), 4));
  EXPECT_EQ(CountFaces(body.get(), RoofFaceSlope), 2);
  EXPECT_EQ(CountFaces(body.get(), RoofFaceBottom), 2);
  EXPECT_EQ(CountFaces(body.get(), RoofFaceSide), 4);
  int rakes[2] = {0, 0};
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = builder->getRoofFaceTopoName(body->GetFace(f));
    if (n.faceType == RoofFaceSlope || n.faceType == RoofFaceBottom) {
      EXPECT_TRUE(n.edgeIndex == 0 || n.edgeIndex == 2) << "face " << f;
    }
    if (n.faceType == RoofFaceSide && (n.edgeIndex == 1 || n.edgeIndex == 3))
      ++rakes[n.edgeIndex / 2];
  }
  EXPECT_EQ(rakes[0], 1);
  EXPECT_EQ(rakes[1], 1);
  EXPECT_EQ(CountGableEdges(*builder, body.get(), 1), 4);
  EXPECT_EQ(CountGableEdges(*builder, body.get(), 3), 4);
}

struct GableCase {
  const char* name;
  std::vector<CVec2<double>> outline;
  std::vector<double> angles;  // 30° unless vertical
  double area;
  int faces;
  std::vector<int> gables;  // the vertical edges
};

class RoofGables : public ::testing::TestWithParam<GableCase> {};

// Each gable's slope face leaves the shell (no slope or underside face carries its index), one
// wall per gable closes the opening, every edge that bordered the removed face is a gable edge
// of its index, and uniform slopes give V = A·v.
TEST_P(RoofGables, WallsCloseTheOpenings) {
  const GableCase& c = GetParam();
  Owned<CPolygon> footprint(Outline(c.outline));
  RoofInput in;
  in.angles = c.angles;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  int n = static_cast<int>(c.outline.size());
  EXPECT_TRUE(test::IsSolid(body.get(), {c.faces, -1, c.area * v30, 1e-6}));
  EXPECT_TRUE(HasRoofNames(body.get(), n));
  int g = static_cast<int>(c.gables.size());
  EXPECT_EQ(CountFaces(body.get(), RoofFaceSlope), n - g);
  EXPECT_EQ(CountFaces(body.get(), RoofFaceBottom), n - g);
  for (int gable : c.gables) {
    int walls = 0;
    for (int f = 0; f < body->FaceCount(); ++f) {
      roofFaceName name = builder->getRoofFaceTopoName(body->GetFace(f));
      if (name.edgeIndex != gable) continue;
      EXPECT_EQ(name.faceType, RoofFaceSide) << "face " << f;
      ++walls;
    }
    EXPECT_EQ(walls, 1) << "gable " << gable;
    // A triangle's two rakes, on the top shell and on the underside.
    EXPECT_EQ(CountGableEdges(*builder, body.get(), gable), 4) << "gable " << gable;
  }
}

const double a = kAngle30;
INSTANTIATE_TEST_SUITE_P(
    Footprints, RoofGables,
    ::testing::Values(
        GableCase{"OneGable", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {a, kGable, a, a}, 60, 10, {1}},
        GableCase{"TwoGables", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {a, kGable, a, kGable}, 60, 8,
                  {1, 3}},
        GableCase{"LShape",
                  {{10, 4}, {4, 4}, {4, 10}, {0, 10}, {0, 0}, {10, 0}},
                  {a, a, kGable, a, a, kGable},
                  64,
                  14,
                  {2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The position a rake edge carries is its coedge's place in the removed face's loop: the two
// rakes of one gable triangle carry two different positions.
TEST(RoofGable, RakesCarryTheirPositionInTheRemovedFace) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.angles = {kAngle30, kGable, kAngle30, kAngle30};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  std::vector<int> positions;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    roofEdgeName name = builder->getRoofEdgeTopoName(body->GetEdge(e));
    if (name.edgeType == RoofEdgeGable) positions.push_back(name.position);
  }
  ASSERT_EQ(positions.size(), 4u);
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions[0], positions[1]);  // top and underside copy of one rake
  EXPECT_EQ(positions[2], positions[3]);
  EXPECT_NE(positions[0], positions[2]);
  EXPECT_GT(positions[0], 0);  // position 0 is the eave, which left with the face
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using roof_test::MakeBuilder;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;

const double kAngle45 = kPi / 4;
const double v45 = 0.28284;
const double d45 = 0.2 / std::cos(kAngle45);

// Edge 0 raised by 1: the slope starts on the moved edge below the footprint's edge and the
// prism over the footprint, grown by 10·g_DistEpsilon, cuts it back; a 1e-5 strip beyond edge 0
// stays. The cut wall along edge 0 is a side face of no footprint edge; its upper edges on the
// slope and the underside carry edge 0.
TEST(RoofHeights, RaisedEdgeIsCutByTheFootprintPrism) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.angle = kAngle45;
  in.heights = {1.0, 0, 0, 0};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, v45 * (60 + 10 * 1e-5), 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-5);  // v45 is truncated
  EXPECT_NEAR(box.max.z, 3.5 + d45, 1e-5);
  EXPECT_NEAR(box.min.y, -1e-5, 1e-7);
  int walls = 0, tops = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    roofFaceName n = builder->getRoofFaceTopoName(face);
    CBox3<double> fb = face->Box3d(true);
    bool alongEdge0 = fb.max.y - fb.min.y < 1e-9 && std::fabs(fb.min.y + 1e-5) < 1e-7;
    if (!alongEdge0) continue;
    EXPECT_EQ(n.faceType, RoofFaceSide);
    EXPECT_EQ(n.edgeIndex, -1);
    ++walls;
    CLoopEx* loop = face->GetLoopEx(0);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CEdge* edge = body->GetEdge(loop->GetCoedgeEx(c)->GetEdgeIndex());
      CBox3<double> eb = edge->Curve()->Box();
      if (eb.min.z > 0.5 && eb.max.z - eb.min.z < 1e-9) {
        EXPECT_EQ(builder->getRoofEdgeTopoName(edge).edgeIndex, 0);
        ++tops;
      }
    }
  }
  EXPECT_EQ(walls, 1);
  EXPECT_EQ(tops, 2);  // on the slope and on the underside of edge 0
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

// An arrow on edge 0 along its left normal turns nothing and sets edge 0's slope to 45°: the
// body is the one that 45° on edge 0 gives (same volume, faces, names); the grown prism of the
// raised-edge cut removes nothing.
TEST(RoofArrows, NormalArrowEqualsTheSlope) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  const double a30 = kPi / 6, a45 = kPi / 4;
  CRoofBuilder::slopeArrow arrow;
  arrow.edgeIndex = 0;
  arrow.point = CVec2<double>(5, 0);
  arrow.direction = CVec2<double>(0, 1);
  arrow.angle = a45;
  CRoofBuilder withArrow(CCoord3<double>(), footprint.get(), {a30, a30, a30, a30}, {0, 0, 0, 0},
                         0.2, 0, 0, {1, 2, 3, 4}, {arrow});
  CRoofBuilder plain(CCoord3<double>(), footprint.get(), {a45, a30, a30, a30}, {0, 0, 0, 0}, 0.2,
                     0, 0, {1, 2, 3, 4});
  Owned<CBrepBody> a(withArrow.CreateRoof());
  Owned<CBrepBody> b(plain.CreateRoof());
  ASSERT_NE(a, nullptr) << withArrow.getError();
  ASSERT_NE(b, nullptr) << plain.getError();
  double volume = BodyVolume(*b);
  EXPECT_TRUE(test::IsSolid(a.get(), {b->FaceCount(), b->EdgeCount(), volume, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(a.get(), 4));
  std::vector<roofFaceName> na, nb;
  for (int f = 0; f < a->FaceCount(); ++f) na.push_back(withArrow.getRoofFaceTopoName(a->GetFace(f)));
  for (int f = 0; f < b->FaceCount(); ++f) nb.push_back(plain.getRoofFaceTopoName(b->GetFace(f)));
  auto order = [](const roofFaceName& x, const roofFaceName& y) {
    return std::make_tuple(x.faceType, x.edgeIndex, x.faceIndex) <
           std::make_tuple(y.faceType, y.edgeIndex, y.faceIndex);
  };
  std::sort(na.begin(), na.end(), order);
  std::sort(nb.begin(), nb.end(), order);
  EXPECT_EQ(na, nb);
}

// Edge 0 of the footprint bends by a little at (5, 0) into edge 1; an arrow at the far half of
// edge 0 turns it about its end until it lines up with edge 1, at edge 1's slope. The two
// slopes then lie in one plane, the final merge makes one face of them and of their
// undersides and walls, and edge 0's index is left on no face: with ids that is error 25.
// Without ids the same roof is built and unchecked: the turned outline (0, −0.5), (5, 0),
// (10, 0.5), (10, 6), (0, 6) has area 60, so V = 60·v. Without the arrow every edge keeps
// its faces.
TEST(RoofArrows, EdgeTurnedIntoLineWithItsNeighbourLosesItsFaces) {
  Owned<CPolygon> footprint(roof_test::Outline({{0, 0}, {5, 0}, {10, 0.5}, {10, 6}, {0, 6}}));
  const double a30 = kPi / 6;
  const std::vector<double> angles(5, a30), heights(5, 0);
  const std::vector<int> ids = {1, 2, 3, 4, 5};
  CRoofBuilder::slopeArrow arrow;
  arrow.edgeIndex = 0;
  arrow.point = CVec2<double>(4, 0);
  arrow.direction = CVec2<double>(-0.5, 5) * (1 / std::hypot(0.5, 5.0));
  arrow.angle = a30;
  CRoofBuilder named(CCoord3<double>(), footprint.get(), angles, heights, 0.2, 0, 0, ids, {arrow});
  EXPECT_EQ(named.CreateRoof(), nullptr);
  EXPECT_EQ(named.getError(), CRoofBuilder::kFootprintNames);
  CRoofBuilder unnamed(CCoord3<double>(), footprint.get(), angles, heights, 0.2, 0, 0, {}, {arrow});
  Owned<CBrepBody> turned(unnamed.CreateRoof());
  ASSERT_NE(turned, nullptr) << unnamed.getError();
  EXPECT_TRUE(test::IsSolid(turned.get(), {-1, -1, 60 * 0.23094, 1e-6}));
  CRoofBuilder plain(CCoord3<double>(), footprint.get(), angles, heights, 0.2, 0, 0, ids);
  Owned<CBrepBody> body(plain.CreateRoof());
  ASSERT_NE(body, nullptr) << plain.getError();
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 5));
  EXPECT_LT(turned->FaceCount(), body->FaceCount());
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

// 20 x 12 at 30° with a 4 x 4 hole of vertical edges (x 8–12, y 1–5): the hole gets no ring
// and is cut out of the slab. Its four walls are side faces of the hole's edges (4..7) with
// their ids; the rims of the opening carry the hole edge beneath them. V = (240 − 16)·v.
TEST(RoofGableLoops, HoleOfVerticalEdgesIsCutOut) {
  Owned<CPolygon> footprint(roof_test::Rectangle(20, 12));
  roof_test::AddHole(footprint.get(), {{8, 1}, {8, 5}, {12, 5}, {12, 1}});
  roof_test::RoofInput in;
  const double a = kPi / 6, g = 1.5708;
  in.angles = {a, a, a, a, g, g, g, g};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {16, -1, 224 * 0.23094, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 8));
  std::vector<int> walls(8, 0), rims(8, 0);
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = builder->getRoofFaceTopoName(body->GetFace(f));
    if (n.edgeIndex < 4) continue;
    EXPECT_EQ(n.faceType, RoofFaceSide);
    EXPECT_EQ(n.edgeId, 10 + n.edgeIndex);
    ++walls[n.edgeIndex];
  }
  for (int e = 0; e < body->EdgeCount(); ++e) {
    roofEdgeName n = builder->getRoofEdgeTopoName(body->GetEdge(e));
    // The rims are new edges; whether the name transfer takes them for boundary edges of the
    // hole depends on scale, so they are told by their index (and from the vertical corners by
    // their extent in plan).
    CVec3<double> d = body->GetEdge(e)->Curve()->EndPoint() - body->GetEdge(e)->Curve()->StartPoint();
    if (n.edgeIndex >= 4 && std::hypot(d.x, d.y) > 1e-6) ++rims[n.edgeIndex];
  }
  for (int i = 4; i < 8; ++i) {
    EXPECT_EQ(walls[i], 1) << "hole edge " << i;
    EXPECT_EQ(rims[i], 2) << "hole edge " << i;  // on the slope and on the underside
  }
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

// Edge 0 lowered by 1 at 45°: its face runs on down its slope to the footprint edge at z = −1,
// the joints with its neighbours get new negative-height edges, and uniform slopes still give
// V = A·v with z from 0 to 3.5 + d.
TEST(RoofHeights, LoweredEdgeRunsOnDownItsSlope) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  roof_test::RoofInput in;
  in.angle = kPi / 4;
  in.heights = {-1.0, 0, 0, 0};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, 60 * 0.28284, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-5);
  EXPECT_NEAR(box.max.z, 3.5 + 0.2 / std::cos(kPi / 4), 1e-5);
  int joints = 0;
  for (int e = 0; e < body->EdgeCount(); ++e)
    if (builder->getRoofEdgeTopoName(body->GetEdge(e)).edgeType == RoofEdgeNegativeHeight)
      ++joints;
  EXPECT_GT(joints, 0);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

struct HeightCase {
  const char* name;
  std::vector<double> heights;  // one per edge: of the 10 x 6 rectangle, or of the regular
                                // polygon of that many sides inscribed in a circle of radius 10
  bool regular = false;
  std::vector<CVec2<double>> points = {};  // else this outline
};

// 20 x 10 whose bottom side bends up to (10, 1): a reflex corner of 11.4°, where the wall of
// one edge meets the other's lowered eave far beyond its joint with the hip.
const std::vector<CVec2<double>> kBentBottom = {{0, 0}, {10, 1}, {20, 0}, {20, 10}, {0, 10}};

class RoofLoweredEdges : public ::testing::TestWithParam<HeightCase> {};

// Uniform slopes in mode 0 give V = A·v whatever the (non-positive) heights.
TEST_P(RoofLoweredEdges, VolumeIsAreaTimesOffset) {
  const HeightCase& c = GetParam();
  int n = static_cast<int>(c.heights.size());
  std::vector<CVec2<double>> points = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
  if (!c.points.empty()) points = c.points;
  if (c.regular) {
    points.clear();
    for (int i = 0; i < n; ++i)
      points.emplace_back(10 * std::cos(kTwoPi * i / n), 10 * std::sin(kTwoPi * i / n));
  }
  double area = 0;
  for (int i = 0; i < n; ++i) area += points[i].Cross(points[(i + 1) % n]) / 2;
  Owned<CPolygon> footprint(roof_test::Outline(points));
  roof_test::RoofInput in;
  in.angle = kPi / 4;
  in.heights = c.heights;
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, area * 0.28284, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), n));
}

INSTANTIATE_TEST_SUITE_P(
    Heights, RoofLoweredEdges,
    ::testing::Values(HeightCase{"One", {-1, 0, 0, 0}}, HeightCase{"Opposite", {-0.5, 0, -0.5, 0}},
                      HeightCase{"OppositeDifferent", {-0.5, 0, -1, 0}},
                      HeightCase{"Neighbours", {-1, -1, 0, 0}},
                      HeightCase{"NeighboursDifferent", {-0.5, -1, 0, 0}},
                      HeightCase{"ThreeInARow", {-1, -1, -1, 0}},
                      HeightCase{"All", {-1, -1, -1, -1}},
                      HeightCase{"Falling", {-0.3, -0.6, -0.9, -1.2}},
                      HeightCase{"ShallowNeighbours", {-0.3, -0.3, 0, 0}},
                      HeightCase{"ShallowStep", {-0.3, -0.6, 0, 0}},
                      // Edge 1 steps up from both neighbours.
                      HeightCase{"SteppedBothEnds", {-1, -0.5, -1, 0}},
                      // Hips at 108° and 120° corners.
                      HeightCase{"PentagonPair", {-1, -1, 0, 0, 0}, true},
                      HeightCase{"PentagonRun", {-0.5, -0.5, -0.5, 0, 0}, true},
                      HeightCase{"PentagonAll", {-1, -1, -1, -1, -1}, true},
                      HeightCase{"PentagonStep", {-1, -0.5, 0, 0, 0}, true},
                      HeightCase{"PentagonSteps", {-1, -1, -1, -1, -0.5}, true},
                      HeightCase{"HexagonAlternate", {-1, 0, -1, 0, -1, 0}, true},
                      HeightCase{"HexagonPairs", {-1, -1, 0, -0.5, -0.5, 0}, true},
                      HeightCase{"ReflexAfter", {0, -0.5, 0, 0, 0}, false, kBentBottom},
                      HeightCase{"ReflexBefore", {-0.5, 0, 0, 0, 0}, false, kBentBottom},
                      HeightCase{"ReflexStepUp", {-1, -0.25, 0, 0, 0}, false, kBentBottom},
                      HeightCase{"ReflexStepDown", {-0.25, -1, 0, 0, 0}, false, kBentBottom}),
    [](const auto& info) { return std::string(info.param.name); });

// Two neighbouring edges lowered alike: the second face's lowering finds the first one's joint
// running on from their hip and makes the hip one shared edge down to the footprint corner,
// where no one-sided joint is left: the slab's hip of faces 0 and 1 ends over the corner
// (10, 0), and its only negative-height edges are the joints with the unlowered neighbours at
// x = 0 and y = 6.
TEST(RoofLoweredEdges, NeighboursShareTheirHipDownToTheCorner) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  roof_test::RoofInput in;
  in.angle = kPi / 4;
  in.heights = {-1, -1, 0, 0};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  int hips = 0, joints = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    roofEdgeName n = builder->getRoofEdgeTopoName(edge);
    CVec3<double> a = edge->Curve()->StartPoint(), b = edge->Curve()->EndPoint();
    if (n.edgeType == RoofEdgeNegativeHeight) {
      bool atX0 = std::fabs(a.x) < 1e-6 && std::fabs(b.x) < 1e-6;
      bool atY6 = std::fabs(a.y - 6) < 1e-6 && std::fabs(b.y - 6) < 1e-6;
      EXPECT_TRUE(atX0 || atY6) << "edge " << e;
      ++joints;
    }
    bool slopes = n.face1.faceType == RoofFaceSlope && n.face2.faceType == RoofFaceSlope;
    int f1 = n.face1.edgeIndex, f2 = n.face2.edgeIndex;
    if (!slopes || std::min(f1, f2) != 0 || std::max(f1, f2) != 1) continue;
    ++hips;
    auto plan = [](const CVec3<double>& p) { return std::hypot(p.x - 10, p.y); };
    EXPECT_LT(std::fmin(plan(a), plan(b)), 1e-6);
  }
  EXPECT_EQ(hips, 1);
  EXPECT_GT(joints, 0);
}

// Every pattern of the depths 0, 0.5 and 1 on a regular pentagon at 45° (hips at 108°
// corners): runs of lowered edges at one depth, steps between neighbours of different depths,
// lone edges. V = A·v for each, with every footprint edge named. The joints the lowering
// deletes shift the later edges, and the side walls pair top and underside edges by serial:
// a serial taken twice left a wall without its partner.
TEST(RoofLoweredEdges, EveryDepthPatternOnAPentagon) {
  const int n = 5;
  std::vector<CVec2<double>> points;
  for (int i = 0; i < n; ++i)
    points.emplace_back(10 * std::cos(kTwoPi * i / n), 10 * std::sin(kTwoPi * i / n));
  double area = 0;
  for (int i = 0; i < n; ++i) area += points[i].Cross(points[(i + 1) % n]) / 2;
  Owned<CPolygon> footprint(roof_test::Outline(points));
  for (int code = 0; code < 243; ++code) {
    roof_test::RoofInput in;
    in.angle = kPi / 4;
    std::string pattern;
    for (int i = 0, c = code; i < n; ++i, c /= 3) {
      in.heights.push_back(-0.5 * (c % 3));
      pattern += " " + std::to_string(c % 3);
    }
    auto builder = roof_test::MakeBuilder(footprint.get(), in);
    Owned<CBrepBody> body(builder->CreateRoof());
    ASSERT_NE(body, nullptr) << "depths (x 0.5)" << pattern << ": " << builder->getError();
    EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, area * 0.28284, 1e-6})) << pattern;
    EXPECT_TRUE(roof_test::HasRoofNames(body.get(), n)) << pattern;
  }
}

// Heights that are all ≥ 0, or a lowering below g_DistEpsilon, leave the shell as it is.
TEST(RoofLoweredEdges, ShallowOrNoLoweringLeavesTheShell) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  for (double h : {0.0, 0.5, -0.5 * g_DistEpsilon}) {
    roof_test::RoofInput in;
    in.heights = {h, 0, 0, 0};
    auto builder = roof_test::MakeBuilder(footprint.get(), in);
    ASSERT_TRUE(CRoofBuilderTestAccess::prepare(*builder));
    ASSERT_TRUE(CRoofBuilderTestAccess::run(*builder));
    Owned<CBrepBody> shell(CRoofBuilderTestAccess::genShell(*builder));
    ASSERT_NE(shell, nullptr);
    int faces = shell->FaceCount(), edges = shell->EdgeCount();
    std::vector<CVec3<double>> ends;
    for (int e = 0; e < edges; ++e) ends.push_back(shell->GetEdge(e)->Curve()->StartPoint());
    EXPECT_EQ(CRoofBuilderTestAccess::handleNegativeHeight(*builder, shell.get()), shell.get());
    EXPECT_EQ(shell->FaceCount(), faces);
    ASSERT_EQ(shell->EdgeCount(), edges);
    for (int e = 0; e < edges; ++e)
      EXPECT_EQ((shell->GetEdge(e)->Curve()->StartPoint() - ends[e]).Length(), 0) << h;
  }
}

// A lowering that leaves the shell open releases it and stops the request with kShell, not with
// a null body and no error: edge 0 is lowered as usual, and the eave of edge 2 (far from it) is
// moved off its neighbours' ends first, so the final check finds the gap.
TEST(RoofLoweredEdges, OpenShellAfterTheLoweringStopsWithShellError) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  roof_test::RoofInput in;
  in.heights = {-1, 0, 0, 0};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  ASSERT_TRUE(CRoofBuilderTestAccess::prepare(*builder));
  ASSERT_TRUE(CRoofBuilderTestAccess::run(*builder));
  Owned<CBrepBody> shell(CRoofBuilderTestAccess::genShell(*builder));
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(builder->getError(), CRoofBuilder::kNoError);
  CFace* far = nullptr;
  for (int f = 0; f < shell->FaceCount(); ++f)
    if (ReadRoofFaceName(shell->GetFace(f)).edgeIndex == 2) far = shell->GetFace(f);
  ASSERT_NE(far, nullptr);
  far->GetLoopEx(0)->GetCoedgeEx(0)->Curve()->Move(CVec2<double>(0, 0.5));
  EXPECT_EQ(CRoofBuilderTestAccess::handleNegativeHeight(*builder, shell.release()), nullptr);
  EXPECT_EQ(builder->getError(), CRoofBuilder::kShell);
}

// A raised edge's cut back to the footprint that leaves nothing (here the body stands 1 m beside
// the prism over the footprint) releases the body and stops the request with kBody.
TEST(RoofHeights, FailedCutToTheFootprintStopsWithBodyError) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  roof_test::RoofInput raised;
  raised.heights = {1, 0, 0, 0};
  auto builder = roof_test::MakeBuilder(footprint.get(), raised);
  ASSERT_TRUE(CRoofBuilderTestAccess::prepare(*builder));
  ASSERT_EQ(builder->getError(), CRoofBuilder::kNoError);
  roof_test::RoofInput flat;
  auto other = roof_test::MakeBuilder(footprint.get(), flat);
  CBrepBody* body = other->CreateRoof();
  ASSERT_NE(body, nullptr);
  body->Translate(CVec3<double>(1000, 0, 0));
  EXPECT_FALSE(CRoofBuilderTestAccess::handlePositiveHeight(*builder, body));
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(builder->getError(), CRoofBuilder::kBody);
  Owned<CBrepBody> left(body);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

// 10 x 6 whose edge at x = 0 is a vertical arc centred at (−4, 3), radius 5, bulging into the
// roof: the walls on its chords give way to the cut along the arc. The plan loses the circular
// segment of the arc, 25·(α − sin α)/2 with α = 2·asin(3/5), so V = v·(60 − that).
TEST(RoofArcGables, ConcaveArcCutsTheCircularSegment) {
  Owned<CPolygon> footprint(new CPolygon);
  CLoop* loop = new CLoop;
  loop->AddCurve(new CLine2d(CVec2<double>(0, 0), CVec2<double>(10, 0)), false);
  loop->AddCurve(new CLine2d(CVec2<double>(10, 0), CVec2<double>(10, 6)), false);
  loop->AddCurve(new CLine2d(CVec2<double>(10, 6), CVec2<double>(0, 6)), false);
  loop->AddCurve(new CArc2d(CVec2<double>(-4, 3), CVec2<double>(0, 6), CVec2<double>(0, 0), -1),
                 false);
  footprint->AddLoop(loop, true);
  roof_test::RoofInput in;
  in.angles = {kPi / 6, kPi / 6, kPi / 6, 1.5708};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  double alpha = 2 * std::asin(3.0 / 5.0);
  double segment = 25 * (alpha - std::sin(alpha)) / 2;
  EXPECT_NEAR(segment, 4.08753, 1e-5);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, 0.23094 * (60 - segment), 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  // The arc's slope faces left with the gable; what stands along the arc is side wall.
  int walls = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = builder->getRoofFaceTopoName(body->GetFace(f));
    if (n.edgeIndex != 3) continue;
    EXPECT_EQ(n.faceType, RoofFaceSide) << "face " << f;
    ++walls;
  }
  EXPECT_GE(walls, 1);
  // The edges the cut made along the arc (both ends on its circle, apart in plan) carry the
  // arc's index; the corner edges at (0, 0) and (0, 6) and edge 0's eaves kept their names.
  int alongArc = 0, corners = 0, eaves = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    auto onCircle = [](const CVec3<double>& p) {
      return std::fabs(std::hypot(p.x + 4, p.y - 3) - 5) < 1e-6;
    };
    CVec3<double> a = edge->Curve()->StartPoint(), b = edge->Curve()->EndPoint();
    roofEdgeName n = builder->getRoofEdgeTopoName(edge);
    bool corner = std::hypot(a.x - b.x, a.y - b.y) < 1e-6;
    if (onCircle(a) && onCircle(b) && corner) {
      EXPECT_EQ(n.edgeType, RoofEdgeWall) << "edge " << e;
      EXPECT_EQ(n.edgeIndex, -1) << "edge " << e;
      ++corners;
    }
    if (onCircle(a) && onCircle(b) && !corner) {
      EXPECT_EQ(n.edgeIndex, 3) << "edge " << e;
      ++alongArc;
    }
    bool eaveOf0 = std::fabs(a.y) < 1e-9 && std::fabs(b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
    if (eaveOf0 && std::fabs(a.x - b.x) > 1) {
      EXPECT_EQ(n.edgeIndex, 0) << "edge " << e;
      ++eaves;
    }
  }
  EXPECT_GE(alongArc, 2);  // on the slope and on the underside
  EXPECT_EQ(corners, 2);
  EXPECT_GE(eaves, 1);
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

struct ConvexArcCase {
  const char* name;
  double centreX;  // of the arc from (10, 0) to (10, 6) centred at y = 3, bulging out of the 10 x 6
  double angle;    // of the other edges
  double v;        // the underside's vertical offset at that angle (thickness 0.2·scale),
                   // truncated to 1e-5 mm
  bool mirrored = false;  // edge 3 too is such an arc, mirrored about x = 5
  double scale = 1;
};

// The plan area between the arc of a case and its chord.
double SegmentArea(const ConvexArcCase& c) {
  double r = std::hypot(10 - c.centreX, 3);
  double alpha = 2 * std::asin(3 / r);
  return r * r * (alpha - std::sin(alpha)) / 2;
}

class RoofConvexArcGables : public ::testing::TestWithParam<ConvexArcCase> {};

// A vertical arc bulging out: the chord walls give way to a cylinder wall over the arc, named
// Side with the arc's index, and the slopes and undersides run on to it, so the plan gains the
// circular segment: V = v·(60 + segment) (at scale s, s³ times that with v the offset of
// thickness 0.2·s). The two rakes on each side stay gable edges of the arc, now on the cylinder,
// and the ridge runs on to the cylinder. The half circle meets the eaves tangentially.
TEST_P(RoofConvexArcGables, SlopesRunOnToTheCylinder) {
  const ConvexArcCase& c = GetParam();
  const double s = c.scale;
  auto at = [s](double x, double y) { return CVec2<double>(x * s, y * s); };
  Owned<CPolygon> footprint(new CPolygon);
  CLoop* loop = new CLoop;
  loop->AddCurve(new CLine2d(at(0, 0), at(10, 0)), false);
  loop->AddCurve(new CArc2d(at(c.centreX, 3), at(10, 0), at(10, 6), 1), false);
  loop->AddCurve(new CLine2d(at(10, 6), at(0, 6)), false);
  if (c.mirrored)
    loop->AddCurve(new CArc2d(at(10 - c.centreX, 3), at(0, 6), at(0, 0), 1), false);
  else
    loop->AddCurve(new CLine2d(at(0, 6), at(0, 0)), false);
  footprint->AddLoop(loop, true);
  roof_test::RoofInput in;
  in.thickness = 0.2 * s;
  in.angles = {c.angle, 1.5708, c.angle, c.mirrored ? 1.5708 : c.angle};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  int arcs = c.mirrored ? 2 : 1;
  double volume = c.v * (60 + arcs * SegmentArea(c)) * s * s;
  EXPECT_TRUE(test::IsSolid(body.get(), {12 - 2 * arcs, -1, volume, 1e-6}));
  EXPECT_TRUE(roof_test::HasRoofNames(body.get(), 4));
  std::vector<int> arcEdges = {1};
  if (c.mirrored) arcEdges.push_back(3);
  for (int arc : arcEdges) {
    int cylinders = 0;
    for (int f = 0; f < body->FaceCount(); ++f) {
      CFace* face = body->GetFace(f);
      roofFaceName n = builder->getRoofFaceTopoName(face);
      if (n.edgeIndex != arc) continue;
      EXPECT_EQ(n.faceType, RoofFaceSide) << "face " << f;
      EXPECT_EQ(face->Surface()->Type(), kSurfaceCylinder) << "face " << f;
      ++cylinders;
    }
    EXPECT_EQ(cylinders, 1) << "arc " << arc;
    EXPECT_EQ(CountGableEdges(*builder, body.get(), arc), 4) << "arc " << arc;
  }
  CBox3<double> box = body->Box();
  double radius = std::hypot(10 - c.centreX, 3);
  EXPECT_NEAR(box.max.x, (c.centreX + radius) * s, 1e-6 * s);
  if (c.mirrored) {
    EXPECT_NEAR(box.min.x, (10 - c.centreX - radius) * s, 1e-6 * s);
  }
}

// A cylinder that the faces around the opening do not reach, even enlarged by its diameter (an
// arc of radius 1 far off the gable at x = 10 of a built gable roof): the retrimming has no
// curve to go on with, so the body is released and the step fails.
TEST(RoofArcGables, ConvexCylinderOutOfReachReleasesTheBody) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  roof_test::RoofInput in;
  in.angles = {kPi / 6, 1.5708, kPi / 6, kPi / 6};
  auto builder = roof_test::MakeBuilder(footprint.get(), in);
  CBrepBody* body = builder->CreateRoof();
  ASSERT_NE(body, nullptr) << builder->getError();
  Owned<CArc2d> far(
      new CArc2d(CVec2<double>(60, 3), CVec2<double>(60, 2), CVec2<double>(60, 4), 1));
  tLine arc;
  arc.curve = arc.outlineCurve = far.get();
  arc.vertical = true;
  arc.loopIndex = 0;
  arc.edgeIndex = 1;
  EXPECT_FALSE(CRoofBuilderTestAccess::handleConvexArcGable(*builder, body, &arc));
  Owned<CBrepBody> left(body);
  EXPECT_EQ(body, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, RoofConvexArcGables,
    ::testing::Values(ConvexArcCase{"Flat", 8, kPi / 6, 0.23094},
                      ConvexArcCase{"HalfCircle", 10, 0.5, 0.22789},
                      ConvexArcCase{"Steep", 8, kPi / 4, 0.28284},
                      ConvexArcCase{"BothEnds", 8, kPi / 6, 0.23094, true},
                      ConvexArcCase{"BothEndsHalfCircles", 10, 0.5, 0.22789, true},
                      ConvexArcCase{"Metres", 8, kPi / 6, 230.9401, false, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
