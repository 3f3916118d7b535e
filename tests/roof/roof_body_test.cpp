// Roof bodies against closed-form volumes: validity, closedness, counts, names.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ormo/kernel/geometry.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/body_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using roof_test::AddHole;
using roof_test::CountFaces;
using roof_test::HasNoNames;
using roof_test::HasRoofNames;
using roof_test::MakeBuilder;
using roof_test::Outline;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;

// Builds roof slabs from small footprints and compares volume, height range, face and edge counts
// and topology names with values worked out by hand. A test sets up the footprint and RoofInput
// first, hands them to MakeBuilder, calls CreateRoof and keeps the returned body in an Owned
// pointer before measuring it. The names are read back from the faces and edges of the finished
// body, so geometry and naming are checked on one result. The constants here describe a 30° roof
// of thickness 0.2 and feed the expected values further down, so changing the angle or thickness
// means reworking them together.
const double kAngle30 = kPi / 6;
const double k30 = std::tan(kAngle30);
// For thickness 0.2 this is 0.2 / cos 30° = 0.23094, the slab's thickness measured vertically.
// Expected values built on it are good to about 1e-5, which is why the tolerances against closed
// forms are no tighter.
const double v30 = 0.23094;  // the underside's vertical offset at 30°, truncated to 1e-5 mm

// Volume of a 10 x 6 hip slab whose top and underside outlines at the base plane are w apart
// horizontally, per unit of slope: the prismatoid of the rectangle and its w-inset.
double HipSlab(double w) { return 60 * w - 16 * w * w + 4 * w * w * w / 3; }

// One cut mode with its expected result. Volume and zmax are given for scale 1; the test
// multiplies lengths by scale and the volume by its cube, while the face and edge counts stay as
// they are.
struct BodyCase {
  std::string name;
  // 0 cuts the eave vertically, 1 leaves a vertical fascia with a level strip behind it, 2 cuts
  // square to the slope.
  int mode;
  // In mode 1 this is the height of the vertical wall at the eave; from the vertical offset v30
  // upwards it makes no difference to the body.
  double fascia;
  double scale;
  int faces;
  int edges;
  double volume;  // at scale 1
  double zmax;    // at scale 1
};

class RoofHipBody : public ::testing::TestWithParam<BodyCase> {};

// 10 x 6 at 30°, t = 0.2, in each eave cut mode; the cases scaled by 1000 keep their counts.
TEST_P(RoofHipBody, ClosedNamedSlab) {
  const BodyCase& c = GetParam();
  Owned<CPolygon> footprint(Rectangle(10, 6, c.scale));
  RoofInput in;
  in.mode = c.mode;
  in.fascia = c.fascia * c.scale;
  in.thickness = 0.2 * c.scale;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  // ASSERT leaves the test here, so the dereferences below are not reached with a null body.
  ASSERT_NE(body, nullptr) << builder->getError();
  double s3 = c.scale * c.scale * c.scale;
  EXPECT_TRUE(test::IsSolid(body.get(), {c.faces, c.edges, c.volume * s3, 1e-5}));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-5 * c.scale);
  EXPECT_NEAR(box.max.z, c.zmax * c.scale, 1e-5 * c.scale);
  EXPECT_TRUE(HasRoofNames(body.get(), 4));
  // The walls number four in each of these modes; the 13th face of the fascia cases is the level
  // eave face.
  EXPECT_EQ(CountFaces(body.get(), RoofFaceSide), 4);
}

const double w1 = (v30 - 0.1) / k30;
// The square cut's horizontal width, thickness times sin 30°: 0.23094 * 0.5 * 0.86603 = 0.1.
const double wSquare = v30 * std::sin(kAngle30) * std::cos(kAngle30);
INSTANTIATE_TEST_SUITE_P(
    Modes, RoofHipBody,
    ::testing::Values(BodyCase{"Plumb", 0, 0, 1, 12, 22, 60 * v30, 1.96299},
                      BodyCase{"PlumbFasciaAboveThickness", 1, 0.5, 1, 12, 22, 60 * v30, 1.96299},
                      BodyCase{"Fascia", 1, 0.1, 1, 13, 26, 6 + k30* HipSlab(w1), 1.83205},
                      BodyCase{"Square", 2, 0.3, 1, 12, 22,
                               HipSlab(wSquare) / (std::sin(kAngle30) * std::cos(kAngle30)),
                               std::tan(kAngle30) * 3 + 0.2 * std::cos(kAngle30)},
                      BodyCase{"PlumbScaled", 0, 0, 1000, 12, 22, 60 * v30, 1.96299},
                      BodyCase{"FasciaScaled", 1, 0.1, 1000, 13, 26, 6 + k30* HipSlab(w1), 1.83205},
                      BodyCase{"SquareScaled", 2, 0.3, 1000, 12, 22,
                               HipSlab(wSquare) / (std::sin(kAngle30) * std::cos(kAngle30)),
                               std::tan(kAngle30) * 3 + 0.2 * std::cos(kAngle30)}),
    [](const auto& info) { return info.param.name; });

// Checks the complete name of each face, then sorts the edges by type. The edge index is taken
// from the name itself, so the comparison ties the id to it: edge 2 must carry 12.
TEST(RoofBody, HipRoofNames) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr);
  int slopes = 0, bottoms = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = builder->getRoofFaceTopoName(body->GetFace(f));
    if (n.faceType == RoofFaceSlope) {
      ++slopes;
      EXPECT_EQ(n,
                roofFaceName(n.faceIndex, RoofFaceSlope, n.edgeIndex, 10 + n.edgeIndex, false, 0));
      EXPECT_EQ(n.faceIndex, n.edgeIndex);  // one skeleton face per edge, in edge order
    } else if (n.faceType == RoofFaceBottom) {
      ++bottoms;
      EXPECT_EQ(n,
                roofFaceName(n.edgeIndex, RoofFaceBottom, n.edgeIndex, 10 + n.edgeIndex, false, 0));
    } else {
      // Whatever is neither slope nor underside must be a wall, whose face index is its position
      // in the body rather than its footprint edge.
      EXPECT_EQ(n, roofFaceName(f, RoofFaceSide, n.edgeIndex, 10 + n.edgeIndex, false, 0));
    }
  }
  EXPECT_EQ(slopes, 4);
  EXPECT_EQ(bottoms, 4);
  // The three kinds add up to the 22 edges of the plumb slab. A shell has one ridge and four hips,
  // so two shells share 10 edges.
  int shared = 0, boundary = 0, wall = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    roofEdgeName n = builder->getRoofEdgeTopoName(body->GetEdge(e));
    if (n.edgeType == RoofEdgeShared) ++shared;
    if (n.edgeType == RoofEdgeBoundary) {
      ++boundary;
      // An eave carries the footprint edge of the slope or underside face it bounds.
      EXPECT_GE(n.edgeIndex, 0);
      // An eave also borders a wall, so this requires the roof face, not the wall, to stand first
      // in the edge's name.
      bool ownFace = n.face1.edgeIndex == n.edgeIndex &&
                     (n.face1.faceType == RoofFaceSlope || n.face1.faceType == RoofFaceBottom);
      EXPECT_TRUE(ownFace) << "edge " << e;
    }
    if (n.edgeType == RoofEdgeWall) ++wall;
  }
  EXPECT_EQ(shared, 10);   // ridge and hips, top and underside
  EXPECT_EQ(boundary, 8);  // eaves, top and underside
  EXPECT_EQ(wall, 4);      // vertical corners
}

// The fascia shape has slope, underside, wall and eave faces, so the check for absent names covers
// these four kinds at once.
TEST(RoofBody, WithoutIdsCarriesNoName) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.withIds = false;
  in.mode = 1;
  in.fascia = 0.1;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(HasNoNames(body.get()));
  // The same slab as with ids: leaving the names out changes no geometry.
  EXPECT_TRUE(test::IsSolid(body.get(), {13, 26, 6 + k30 * HipSlab(w1), 1e-5}));
}

// The level eave strip is a single ring around the building, not one face per footprint edge. It
// has an outer and an inner loop, and its name has face index -1 and the first edge's index and
// id.
TEST(RoofBody, FasciaEaveFace) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.mode = 1;
  in.fascia = 0.1;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr);
  int eaves = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    roofFaceName n = ReadRoofFaceName(face);
    if (n.faceType != RoofFaceEave) continue;
    ++eaves;
    EXPECT_EQ(n, roofFaceName(-1, RoofFaceEave, 0, 10, false, 0));
    EXPECT_EQ(face->LoopCount(), 2);
    // Ring area is 60 - (10 - 2w)(6 - 2w) = 32w - 4w², about 7.0517 for w1. The absolute value
    // leaves the sign of the area out of the check.
    EXPECT_NEAR(std::fabs(face->Area()), 32 * w1 - 4 * w1 * w1, 1e-5);
  }
  EXPECT_EQ(eaves, 1);
}

// A fascia of 0.5 exceeds the vertical offset 0.23094, so no level strip is left and the cut is
// plumb.
TEST(RoofBody, ModeOneWithWideFasciaEqualsModeZero) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput zero;
  RoofInput wide;
  wide.mode = 1;
  wide.fascia = 0.5;
  auto b0 = MakeBuilder(footprint.get(), zero);
  auto b1 = MakeBuilder(footprint.get(), wide);
  Owned<CBrepBody> body0(b0->CreateRoof());
  Owned<CBrepBody> body1(b1->CreateRoof());
  ASSERT_NE(body0, nullptr);
  ASSERT_NE(body1, nullptr);
  EXPECT_EQ(body0->FaceCount(), body1->FaceCount());
  EXPECT_EQ(body0->EdgeCount(), body1->EdgeCount());
  // Two computed bodies are compared, not a body and a rounded constant, so the tolerance can be
  // far tighter than 1e-5.
  EXPECT_NEAR(body0->Volume(), body1->Volume(), 1e-9);
  // Names are compared position by position, so both modes must also produce their faces in the
  // same order.
  for (int f = 0; f < body0->FaceCount(); ++f)
    EXPECT_EQ(ReadRoofFaceName(body0->GetFace(f)), ReadRoofFaceName(body1->GetFace(f)));
}

// The parameter is the scale; lengths grow with it, the area with its square and the volume with
// its cube.
class RoofZeroFascia : public ::testing::TestWithParam<double> {};

// Mode 1 without fascia: both shells end at z = 0, joined there by the eave faces; the case
// scaled by 1000 keeps its counts.
TEST_P(RoofZeroFascia, ZeroFascia) {
  const double scale = GetParam();
  Owned<CPolygon> footprint(Rectangle(10, 6, scale));
  RoofInput in;
  in.mode = 1;
  in.fascia = 0;
  in.thickness = 0.2 * scale;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  // With no wall the underside runs down the whole offset: 0.23094 / 0.57735 = 0.4.
  double w = v30 / k30;
  double s3 = scale * scale * scale;
  // Four slopes, four undersides and one eave ring make 9 faces; two outlines of 4 edges and two
  // sets of 5 ridge and hip edges make 18.
  EXPECT_TRUE(test::IsSolid(body.get(), {9, 18, k30 * HipSlab(w) * s3, 1e-5}));
  EXPECT_TRUE(HasRoofNames(body.get(), 4, RoofFaceEave));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-6 * scale);
  EXPECT_NEAR(box.max.z, 1.73205 * scale, 1e-5 * scale);
  double eaveArea = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    roofFaceName n = ReadRoofFaceName(face);
    if (n.faceType != RoofFaceEave) continue;
    EXPECT_EQ(n.edgeId, 0);
    EXPECT_EQ(face->Surface()->Type(), kSurfacePlane);
    // Upper and lower bounds both at zero mean the eave face is level and lies in the base plane.
    EXPECT_NEAR(face->Box3d(true).max.z, 0, 1e-9 * scale);
    EXPECT_NEAR(face->Box3d(true).min.z, 0, 1e-9 * scale);
    eaveArea += std::fabs(face->Area());
  }
  // The ring between 10 x 6 and its 0.4 inset: 60 - 9.2 * 5.2 = 12.16.
  EXPECT_NEAR(eaveArea, 12.16 * scale * scale, 1e-4 * scale * scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoofZeroFascia, ::testing::Values(1.0, 1000.0));

// Square cut: every wall stands square to the slope face of its footprint edge.
TEST(RoofBody, SquareWallsStandSquareToTheSlopes) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.mode = 2;
  in.fascia = 0.3;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  int walls = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName wall = ReadRoofFaceName(body->GetFace(f));
    if (wall.faceType != RoofFaceSide) continue;
    // Pairs a wall with the slope of the same footprint edge. The final count of 4 keeps the test
    // from passing when no pair was found.
    for (int g = 0; g < body->FaceCount(); ++g) {
      roofFaceName slope = ReadRoofFaceName(body->GetFace(g));
      if (slope.faceType != RoofFaceSlope || slope.edgeIndex != wall.edgeIndex) continue;
      // The cast is unchecked, so the test depends on wall and slope surfaces being planes.
      CVec3<double> a = static_cast<CPlane*>(body->GetFace(f)->Surface())->GetNormal();
      CVec3<double> b = static_cast<CPlane*>(body->GetFace(g)->Surface())->GetNormal();
      EXPECT_NEAR(a.Dot(b), 0, 1e-9);
      ++walls;
    }
  }
  EXPECT_EQ(walls, 4);
}

// A negative angle flips the roof below the base plane: the counts and volume match the plumb
// slab, and z runs from -1.96299 to 0.
TEST(RoofBody, NegativeAnglesMirror) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.angle = -kAngle30;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {12, 22, 60 * v30, 1e-5}));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, -1.96299, 1e-5);
  EXPECT_NEAR(box.max.z, 0, 1e-6);
}

TEST(RoofBody, PlacedByFrame) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  // Local x points along world y and local y along world -x. The 10 side therefore spans y 200 to
  // 210, the 6 side spans x 94 to 100, and heights start at 5.
  in.frame = CCoord3<double>(CVec3<double>(100, 200, 5), CVec3<double>(0, 1, 0),
                             CVec3<double>(-1, 0, 0), CVec3<double>(0, 0, 1));
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {12, 22, 60 * v30, 1e-5}));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, 94, 1e-6);
  EXPECT_NEAR(box.max.x, 100, 1e-6);
  EXPECT_NEAR(box.min.y, 200, 1e-6);
  EXPECT_NEAR(box.max.y, 210, 1e-6);
  EXPECT_NEAR(box.min.z, 5, 1e-6);
  EXPECT_NEAR(box.max.z, 6.96299, 1e-5);
}

// The slopes of the two eave pieces beside the bump lie in one plane and merge.
TEST(RoofBody, BumpMergesCollinearEaves) {
  Owned<CPolygon> footprint(
      Outline({{0, 0}, {4, 0}, {4, -1}, {6, -1}, {6, 0}, {10, 0}, {10, 6}, {0, 6}}));
  RoofInput in;
  // At 45° the vertical offset is 0.2 / cos 45° = 0.28284. The 2 x 1 bump raises the footprint
  // area from 60 to 62.
  in.angle = kPi / 4;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, 62 * 0.28284, 1e-5}));
  EXPECT_TRUE(HasRoofNames(body.get(), 8));
  int merged = 0;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    roofFaceName n = ReadRoofFaceName(face);
    // Only a slope made from several eaves has subFlag set. Here footprint edges 0 and 4 both lie
    // on y = 0, and their slopes join above the bump's ridge.
    if (n.faceType != RoofFaceSlope || !n.subFlag) continue;
    ++merged;
    std::vector<int> subIndices;
    CLoopEx* loop = face->GetLoopEx(0);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      // Coedges hold an index into the body's edge list, so the edge name has to be looked up
      // through the body.
      CEdge* edge = body->GetEdge(loop->GetCoedgeEx(c)->GetEdgeIndex());
      roofEdgeName en = ReadRoofEdgeName(edge);
      if (en.edgeType == RoofEdgeBoundary) subIndices.push_back(en.subIndex);
    }
    // Sorted because the loop may start at either eave; what matters is that the two pieces have
    // distinct sub-indices 0 and 1.
    std::sort(subIndices.begin(), subIndices.end());
    EXPECT_EQ(subIndices, (std::vector<int>{0, 1}));
  }
  EXPECT_EQ(merged, 1);
}

// A footprint and its net area, the outline less the hole.
struct AreaCase {
  std::string name;
  std::vector<CVec2<double>> outline;
  std::vector<CVec2<double>> hole;  // clockwise; empty for none
  double area;
};

class RoofPlanBody : public ::testing::TestWithParam<AreaCase> {};

// With one slope everywhere the slab is the footprint swept by the vertical offset.
TEST_P(RoofPlanBody, VolumeIsAreaTimesOffset) {
  const AreaCase& c = GetParam();
  Owned<CPolygon> footprint(Outline(c.outline));
  if (!c.hole.empty()) AddHole(footprint.get(), c.hole);
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, c.area * v30, 1e-5}));
  // The footprint's own coedge count includes the hole, so the holed shape expects names for 8
  // edges and the L for 6.
  EXPECT_TRUE(HasRoofNames(body.get(), footprint->CoedgeCount()));
}

// The same outlines in the other cut modes: valid closed named solids, lighter than the plumb
// slab.
TEST_P(RoofPlanBody, OtherModesAreValidNamedSolids) {
  const AreaCase& c = GetParam();
  Owned<CPolygon> footprint(Outline(c.outline));
  if (!c.hole.empty()) AddHole(footprint.get(), c.hole);
  // Fascia below the plumb offset, square cut, and no fascia at all.
  for (auto [mode, fascia] : {std::pair{1, 0.1}, std::pair{2, 0.3}, std::pair{1, 0.0}}) {
    RoofInput in;
    in.mode = mode;
    in.fascia = fascia;
    auto builder = MakeBuilder(footprint.get(), in);
    Owned<CBrepBody> body(builder->CreateRoof());
    ASSERT_NE(body, nullptr) << "mode " << mode << " fascia " << fascia << ": "
                             << builder->getError();
    EXPECT_TRUE(test::IsValidClosedSolid(*body));
    // Both cuts remove material at the eaves, so the plumb volume is an upper bound.
    EXPECT_LT(body->Volume(), c.area * v30 + 1e-9);
    // Without a fascia no walls remain, so the eave type is passed in place of the side type.
    EXPECT_TRUE(HasRoofNames(body.get(), footprint->CoedgeCount(),
                             fascia == 0 ? RoofFaceEave : RoofFaceSide));
  }
}

// The L is 10 * 4 + 4 * 6 = 64; the holed rectangle is 20 * 12 - 4 * 4 = 224.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RoofPlanBody,
    ::testing::Values(
        AreaCase{"LShape", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, {}, 64},
        AreaCase{
            "Hole", {{0, 0}, {20, 0}, {20, 12}, {0, 12}}, {{8, 4}, {8, 8}, {12, 8}, {12, 4}}, 224}),
    [](const auto& info) { return info.param.name; });

TEST(RoofBody, HoleWallsCarryHoleEdges) {
  Owned<CPolygon> footprint(Rectangle(20, 12));
  AddHole(footprint.get(), {{8, 4}, {8, 8}, {12, 8}, {12, 4}});
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  std::vector<int> holeWalls;
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = ReadRoofFaceName(body->GetFace(f));
    // Edge numbers run on from the outer loop, 0 to 3, into the hole, 4 to 7.
    if (n.faceType == RoofFaceSide && n.edgeIndex >= 4) holeWalls.push_back(n.edgeIndex);
  }
  std::sort(holeWalls.begin(), holeWalls.end());
  EXPECT_EQ(holeWalls, (std::vector<int>{4, 5, 6, 7}));
}

// One builder is run twice, so anything the first run leaves behind must not change the second
// body. The two results are owned separately.
TEST(RoofBody, SecondRunGivesTheSameBody) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  RoofInput in;
  in.mode = 1;
  in.fascia = 0.1;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> first(builder->CreateRoof());
  Owned<CBrepBody> second(builder->CreateRoof());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Equal counts are asserted first because the loops below index both bodies with the first one's
  // range.
  ASSERT_EQ(first->FaceCount(), second->FaceCount());
  ASSERT_EQ(first->EdgeCount(), second->EdgeCount());
  EXPECT_NEAR(first->Volume(), second->Volume(), 1e-12);
  for (int f = 0; f < first->FaceCount(); ++f)
    EXPECT_EQ(ReadRoofFaceName(first->GetFace(f)), ReadRoofFaceName(second->GetFace(f)));
  for (int e = 0; e < first->EdgeCount(); ++e)
    EXPECT_EQ(ReadRoofEdgeName(first->GetEdge(e)), ReadRoofEdgeName(second->GetEdge(e)));
}

}  // namespace
}  // namespace ormo
