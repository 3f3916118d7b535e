// The roofs that bypass the skeleton: the flat slab over a footprint of vertical edges and the
// conical roof over one full circle, against closed-form volumes, with their names.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using roof_test::AddHole;
using roof_test::EdgesNameTheirFaces;
using roof_test::HasNoNames;
using roof_test::MakeBuilder;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;

const double kVertical = 1.5708;

// The first face of the body with that name's kind and footprint edge, or null.
CFace* FaceNamed(const CBrepBody* body, RoofFaceType kind, int edgeIndex) {
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = ReadRoofFaceName(body->GetFace(f));
    if (n.faceType == kind && n.edgeIndex == edgeIndex) return body->GetFace(f);
  }
  return nullptr;
}

// ---- Flat roof ----

RoofInput FlatInput(int edges) {
  RoofInput in;
  in.angles.assign(edges, kVertical);
  in.thickness = 0.3;
  return in;
}

TEST(RoofFlat, SquareSlabIsNamedByNormalAndEdge) {
  Owned<CPolygon> footprint(Rectangle(10, 10));
  auto builder = MakeBuilder(footprint.get(), FlatInput(4));
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 10 * 10 * 0.3}));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, 0, 1e-9);
  EXPECT_NEAR(box.max.z, 0.3, 1e-9);
  CFace* top = FaceNamed(body.get(), RoofFaceSlope, -1);
  CFace* bottom = FaceNamed(body.get(), RoofFaceBottom, 0);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(ReadRoofFaceName(top), roofFaceName(0, RoofFaceSlope, -1, 10, true, 0));
  EXPECT_EQ(ReadRoofFaceName(bottom), roofFaceName(0, RoofFaceBottom, 0, 10, true, 0));
  EXPECT_GT(top->Box3d(true).min.z, 0.3 - 1e-9);
  EXPECT_LT(bottom->Box3d(true).max.z, 1e-9);
  for (int i = 0; i < 4; ++i) {
    CFace* side = FaceNamed(body.get(), RoofFaceSide, i);
    ASSERT_NE(side, nullptr) << i;
    EXPECT_EQ(ReadRoofFaceName(side), roofFaceName(i + 2, RoofFaceSide, i, 10 + i, false, 0));
  }
  // Edge 2 runs from (10, 10) to (0, 10): its wall stands at y = 10.
  CBox3<double> wall = FaceNamed(body.get(), RoofFaceSide, 2)->Box3d(true);
  EXPECT_NEAR(wall.min.y, 10, 1e-9);
  EXPECT_NEAR(wall.max.y, 10, 1e-9);
  for (int e = 0; e < body->EdgeCount(); ++e) {
    roofEdgeName name = ReadRoofEdgeName(body->GetEdge(e));
    EXPECT_EQ(name.edgeType, RoofEdgeWall) << e;
    EXPECT_EQ(name.edgeIndex, -1) << e;
    EXPECT_EQ(name.edgeSerial, -1) << e;
  }
  EXPECT_TRUE(EdgesNameTheirFaces(body.get()));
}

TEST(RoofFlat, WithoutIdsNothingIsNamed) {
  Owned<CPolygon> footprint(Rectangle(10, 10));
  RoofInput in = FlatInput(4);
  in.withIds = false;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 30}));
  EXPECT_TRUE(HasNoNames(body.get()));
}

TEST(RoofFlat, HoleIsAnOpeningNamedByItsEdges) {
  Owned<CPolygon> footprint(Rectangle(10, 10));
  AddHole(footprint.get(), {{4, 4}, {4, 6}, {6, 6}, {6, 4}});
  auto builder = MakeBuilder(footprint.get(), FlatInput(8));
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {10, 24, (100 - 4) * 0.3}));
  for (int i = 4; i < 8; ++i) {
    CFace* side = FaceNamed(body.get(), RoofFaceSide, i);
    ASSERT_NE(side, nullptr) << i;
    EXPECT_EQ(ReadRoofFaceName(side), roofFaceName(i + 2, RoofFaceSide, i, 10 + i, false, 0));
    CBox3<double> box = side->Box3d(true);
    EXPECT_GE(box.min.x, 4 - 1e-9);
    EXPECT_LE(box.max.x, 6 + 1e-9);
  }
  EXPECT_TRUE(EdgesNameTheirFaces(body.get()));
}

// A vertical full circle: the slab is a disk, its wall named by the circle.
TEST(RoofFlat, VerticalCircleIsADisk) {
  Owned<CPolygon> footprint(new CPolygon);
  footprint->AddLoop();
  footprint->AddCurve(new CArc2d(CVec2<double>(1, 2), 5.0, 0.0, kTwoPi, 1), 0, false);
  auto builder = MakeBuilder(footprint.get(), FlatInput(1));
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {3, -1, 25 * kPi * 0.3}));
  CFace* wall = FaceNamed(body.get(), RoofFaceSide, 0);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(ReadRoofFaceName(wall), roofFaceName(2, RoofFaceSide, 0, 10, false, 0));
  EXPECT_NE(FaceNamed(body.get(), RoofFaceSlope, -1), nullptr);
  EXPECT_NE(FaceNamed(body.get(), RoofFaceBottom, 0), nullptr);
  EXPECT_TRUE(EdgesNameTheirFaces(body.get()));
}

// Heights on a flat roof are ignored: the slab is the same.
TEST(RoofFlat, EdgeHeightsAreIgnored) {
  Owned<CPolygon> footprint(Rectangle(10, 10));
  RoofInput in = FlatInput(4);
  in.heights = {1, 0, -1, 0};
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 30}));
}

// A slab that is not strictly valid is not returned; the general pipeline then refuses the
// thickness.
TEST(RoofFlat, ThicknessWithoutSizeFallsToTheChecks) {
  Owned<CPolygon> footprint(Rectangle(10, 10));
  for (double t : {0.0, -0.3, std::numeric_limits<double>::quiet_NaN()}) {
    RoofInput in = FlatInput(4);
    in.thickness = t;
    auto builder = MakeBuilder(footprint.get(), in);
    EXPECT_EQ(builder->CreateRoof(), nullptr) << t;
    EXPECT_EQ(builder->getError(), CRoofBuilder::kThickness) << t;
  }
}

// ---- Single-circle roof ----

const double kSlope = 0.5;
const double kK = std::tan(kSlope);
const double kT = 0.3;
const double kD = kT / std::cos(kSlope);  // vertical thickness

CPolygon* Circle(CVec2<double> centre, double radius) {
  CPolygon* polygon = new CPolygon;
  polygon->AddLoop();
  polygon->AddCurve(new CArc2d(centre, radius, 0.0, kTwoPi, 1), 0, false);
  return polygon;
}

struct CircleCase {
  std::string name;
  int mode;
  double fascia;
  CVec2<double> centre;
  bool hole;
  double angle;
  int faces;
  double volume;
  double zmin;
  double zmax;
};

class RoofCircle : public ::testing::TestWithParam<CircleCase> {};

TEST_P(RoofCircle, ConeSlabIsClosedAndNamed) {
  const CircleCase& cc = GetParam();
  Owned<CPolygon> footprint(Circle(cc.centre, 5));
  if (cc.hole)
    AddHole(footprint.get(), {{cc.centre.x - 1, cc.centre.y - 1},
                              {cc.centre.x - 1, cc.centre.y + 1},
                              {cc.centre.x + 1, cc.centre.y + 1},
                              {cc.centre.x + 1, cc.centre.y - 1}});
  RoofInput in;
  in.angles.assign(footprint->CoedgeCount(), cc.angle);
  in.thickness = kT;
  in.mode = cc.mode;
  in.fascia = cc.fascia;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {cc.faces, -1, cc.volume}));
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, cc.zmin, 1e-5);
  if (!std::isnan(cc.zmax)) {
    EXPECT_NEAR(box.max.z, cc.zmax, 1e-5);
  }
  // The cone and the underside stand for the circle; the band is an eave face.
  EXPECT_EQ(ReadRoofFaceName(body->GetFace(0)), roofFaceName(0, RoofFaceSlope, 0, 10, false, 0));
  EXPECT_EQ(ReadRoofFaceName(body->GetFace(1)), roofFaceName(1, RoofFaceBottom, 0, 10, false, 0));
  EXPECT_EQ(ReadRoofFaceName(body->GetFace(2)), roofFaceName(2, RoofFaceEave, -1, 0, false, 0));
  EXPECT_TRUE(EdgesNameTheirFaces(body.get()));
  for (int f = 0; f < body->FaceCount(); ++f)
    EXPECT_NE(ReadRoofFaceName(body->GetFace(f)).faceType, RoofFaceUnnamed) << f;
  // The base circles stand for the circle (the fascia cut takes the underside's away); seams,
  // apex and cut edges are wall edges. A hole's rims stand for its edges.
  int circles = 0;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    roofEdgeName name = ReadRoofEdgeName(body->GetEdge(e));
    if (name.edgeType == RoofEdgeBoundary && name.edgeIndex == 0) {
      ++circles;
      EXPECT_TRUE(body->GetEdge(e)->Curve()->IsClosed()) << e;
    } else if (name.edgeType == RoofEdgeBoundary) {
      EXPECT_TRUE(cc.hole) << e;
      EXPECT_GE(name.edgeIndex, 1) << e;
      EXPECT_LE(name.edgeIndex, 4) << e;
    } else if (!cc.hole) {
      EXPECT_EQ(name.edgeType, RoofEdgeWall) << e;
    }
  }
  EXPECT_EQ(circles, cc.mode == 1 ? 1 : 2);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();  // the box's top unchecked
const double kV0 = 25 * kPi * kD;
const double kC1 = kD - 0.2;
const double kV1 =
    0.2 * 25 * kPi + kPi * (25 * kC1 - 5 * kC1 * kC1 / kK + kC1 * kC1 * kC1 / (3 * kK * kK));
const double kV2 =
    25 * kPi * kD - 2 * kPi * (5 - kT * std::sin(kSlope) / 3) * kT * kT * std::tan(kSlope) / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, RoofCircle,
    ::testing::Values(
        CircleCase{"Plumb", 0, 0, {0, 0}, false, kSlope, 3, kV0, -kD, 5 * kK},
        CircleCase{"Fascia", 1, 0.2, {0, 0}, false, kSlope, 4, kV1, -0.2, 5 * kK},
        CircleCase{"Square", 2, 0.5, {0, 0}, false, kSlope, 3, kV2, -kT* std::cos(kSlope), 5 * kK},
        CircleCase{"OffCentre", 0, 0, {3, -2}, false, kSlope, 3, kV0, -kD, 5 * kK},
        CircleCase{"Hole", 0, 0, {0, 0}, true, kSlope, -1, kD*(25 * kPi - 4), -kD, kNaN},
        CircleCase{"Negative", 0, 0, {0, 0}, false, -kSlope, 3, kV0, -2 * kD - 5 * kK, -kD}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using roof_test::AddHole;
using roof_test::MakeBuilder;
using roof_test::RoofInput;
using test::Owned;

const double kCone = 0.5;  // slope of the circle roofs below

// The circle of radius 5 about centre at 0.5 rad, t = 0.3, edge ids from 10.
std::unique_ptr<CRoofBuilder> CircleRoof(const CPolygon* footprint, int mode, double fascia) {
  RoofInput in;
  in.angles.assign(footprint->CoedgeCount(), kCone);
  in.thickness = 0.3;
  in.mode = mode;
  in.fascia = fascia;
  return MakeBuilder(footprint, in);
}

CPolygon* Disk(CVec2<double> centre) {
  CPolygon* polygon = new CPolygon;
  polygon->AddLoop();
  polygon->AddCurve(new CArc2d(centre, 5.0, 0.0, kTwoPi, 1), 0, false);
  return polygon;
}

// The cone's face runs round its parameter rectangle with a zero-length coedge at the apex; the
// seam is used twice by it and the apex is a zero-length edge. The underside is the cone's copy
// turned over, the band a ruled surface.
TEST(RoofCircleFaces, ConeUndersideAndBand) {
  Owned<CPolygon> footprint(Disk({0, 0}));
  auto builder = CircleRoof(footprint.get(), 0, 0);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  ASSERT_EQ(body->FaceCount(), 3);
  CFace* cone = body->GetFace(0);
  EXPECT_EQ(cone->Surface()->Type(), kSurfaceCone);
  EXPECT_TRUE(cone->GetSameDir());
  EXPECT_EQ(body->GetFace(1)->Surface()->Type(), kSurfaceCone);
  EXPECT_FALSE(body->GetFace(1)->GetSameDir());
  EXPECT_EQ(body->GetFace(2)->Surface()->Type(), kSurfaceRuled);
  ASSERT_EQ(cone->LoopCount(), 1);
  CLoopEx* loop = cone->GetLoopEx(0);
  ASSERT_EQ(loop->CoedgeCount(), 5);
  EXPECT_LT(loop->GetCurve(3)->Length(), 1e-12);
  EXPECT_EQ(loop->GetCoedgeEx(1)->GetEdgeIndex(), loop->GetCoedgeEx(4)->GetEdgeIndex());
  EXPECT_NE(loop->GetCoedgeEx(1)->GetEdgeSameDir(), loop->GetCoedgeEx(4)->GetEdgeSameDir());
  CEdge* apex = loop->GetCoedgeEx(2)->Edge();
  ASSERT_NE(apex, nullptr);
  EXPECT_EQ(loop->GetCoedgeEx(3)->Edge(), apex);
  EXPECT_LT(apex->Curve()->Length(), 1e-12);
  CVec3<double> top = apex->Curve()->StartPoint();
  EXPECT_NEAR(top.x, 0, 1e-9);
  EXPECT_NEAR(top.y, 0, 1e-9);
  EXPECT_NEAR(top.z, 5 * std::tan(kCone), 1e-9);
  // The base circle of the cone is a plane curve at z = 0, shared with the band.
  CEdge* rim = loop->GetCoedgeEx(0)->Edge();
  EXPECT_EQ(rim->Curve()->Type(), kCurve3dPlaneCurve);
  EXPECT_NEAR(rim->Curve()->StartPoint().z, 0, 1e-12);
  EXPECT_EQ(rim->GetFace(1), body->GetFace(2));
}

// A circle off the local origin: the apex stands above its centre.
TEST(RoofCircleFaces, ApexAboveTheCentre) {
  Owned<CPolygon> footprint(Disk({3, -2}));
  auto builder = CircleRoof(footprint.get(), 0, 0);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  CEdge* apex = body->GetFace(0)->GetCoedgeEx(0, 2)->Edge();
  ASSERT_NE(apex, nullptr);
  CVec3<double> top = apex->Curve()->StartPoint();
  EXPECT_NEAR(top.x, 3, 1e-9);
  EXPECT_NEAR(top.y, -2, 1e-9);
  EXPECT_NEAR(top.z, 5 * std::tan(kCone), 1e-9);
  CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, -2, 1e-6);
  EXPECT_NEAR(box.max.y, 3, 1e-6);
}

// A fascia shallower than the vertical thickness cuts the slab's lower part off: the new
// horizontal face is an eave face, and the edges of the cut are wall edges.
TEST(RoofCircleFaces, FasciaCutMakesAnEaveFace) {
  Owned<CPolygon> footprint(Disk({0, 0}));
  auto builder = CircleRoof(footprint.get(), 1, 0.2);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  ASSERT_EQ(body->FaceCount(), 4);
  CFace* cut = body->GetFace(3);
  EXPECT_EQ(cut->Surface()->Type(), kSurfacePlane);
  EXPECT_NEAR(cut->Box3d(true).min.z, -0.2, 1e-9);
  EXPECT_NEAR(cut->Box3d(true).max.z, -0.2, 1e-9);
  EXPECT_EQ(ReadRoofFaceName(cut), roofFaceName(3, RoofFaceEave, -1, 0, false, 0));
}

// The hole is cut out as a gable opening: one vertical wall per hole edge, named by it.
TEST(RoofCircleFaces, HoleWallsAreNamedByTheHoleEdges) {
  Owned<CPolygon> footprint(Disk({0, 0}));
  AddHole(footprint.get(), {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
  auto builder = CircleRoof(footprint.get(), 0, 0);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  ASSERT_EQ(CRoofBuilderTestAccess::gableLoops(*builder), std::vector<int>{1});
  for (int i = 1; i <= 4; ++i) {
    int walls = 0;
    for (int f = 0; f < body->FaceCount(); ++f) {
      roofFaceName n = ReadRoofFaceName(body->GetFace(f));
      if (n.faceType != RoofFaceSide || n.edgeIndex != i) continue;
      ++walls;
      EXPECT_EQ(n.edgeId, 10 + i);
      EXPECT_EQ(body->GetFace(f)->Surface()->Type(), kSurfacePlane);
      CBox3<double> box = body->GetFace(f)->Box3d(true);
      EXPECT_LE(std::fmax(std::fabs(box.min.x), std::fabs(box.min.y)), 1 + 1e-9);
      EXPECT_LE(std::fmax(std::fabs(box.max.x), std::fabs(box.max.y)), 1 + 1e-9);
    }
    EXPECT_EQ(walls, 1) << i;
  }
}

TEST(RoofCircleFaces, WithoutIdsNothingIsNamed) {
  Owned<CPolygon> footprint(Disk({0, 0}));
  RoofInput in;
  in.angles = {kCone};
  in.thickness = 0.3;
  in.withIds = false;
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {3, -1, 25 * kPi * 0.3 / std::cos(kCone)}));
  EXPECT_TRUE(roof_test::HasNoNames(body.get()));
}

// The circle roofs at the sizes users give: radius 5 m, 300 mm slab, in each cut mode.
TEST(RoofCircleFaces, AtMillimetres) {
  Owned<CPolygon> footprint(new CPolygon);
  footprint->AddLoop();
  footprint->AddCurve(new CArc2d(CVec2<double>(0, 0), 5000.0, 0.0, kTwoPi, 1), 0, false);
  const double k = std::tan(kCone), d = 300 / std::cos(kCone), c = d - 200;
  const double r = 5000, t = 300;
  struct Case {
    int mode;
    double fascia;
    int faces;
    double volume;
  };
  for (const Case& m :
       {Case{0, 0, 3, kPi * r * r * d},
        Case{1, 200, 4,
             200 * kPi * r * r + kPi * (r * r * c - r * c * c / k + c * c * c / (3 * k * k))},
        Case{2, 500, 3,
             kPi * r * r * d - 2 * kPi * (r - t * std::sin(kCone) / 3) * t * t * k / 2}}) {
    RoofInput in;
    in.angles = {kCone};
    in.thickness = t;
    in.mode = m.mode;
    in.fascia = m.fascia;
    auto builder = MakeBuilder(footprint.get(), in);
    Owned<CBrepBody> body(builder->CreateRoof());
    ASSERT_NE(body, nullptr) << m.mode << " " << builder->getError();
    EXPECT_TRUE(test::IsSolid(body.get(), {m.faces, -1, m.volume})) << m.mode;
    EXPECT_NEAR(body->Box().max.z, r * k, 1e-6 * r) << m.mode;
  }
}

// The roof is placed by the frame like every other: the apex over the frame's origin.
TEST(RoofCircleFaces, FramePlacesTheRoof) {
  Owned<CPolygon> footprint(Disk({0, 0}));
  RoofInput in;
  in.angles = {kCone};
  in.thickness = 0.3;
  in.frame = CCoord3<double>(CVec3<double>(100, 200, 50), CVec3<double>(0, 1, 0),
                             CVec3<double>(-1, 0, 0), CVec3<double>(0, 0, 1));
  auto builder = MakeBuilder(footprint.get(), in);
  Owned<CBrepBody> body(builder->CreateRoof());
  ASSERT_NE(body, nullptr) << builder->getError();
  EXPECT_TRUE(test::IsSolid(body.get(), {3, -1, 25 * kPi * 0.3 / std::cos(kCone)}));
  CVec3<double> top = body->GetFace(0)->GetCoedgeEx(0, 2)->Edge()->Curve()->StartPoint();
  EXPECT_NEAR(top.x, 100, 1e-9);
  EXPECT_NEAR(top.y, 200, 1e-9);
  EXPECT_NEAR(top.z, 50 + 5 * std::tan(kCone), 1e-9);
}

// When the circle roof cannot be built, the general pipeline takes the footprint and names
// the fault: an angle of 0 (no cone) fails its angle range, a slab without thickness its
// thickness check. A trim plane above the whole roof keeps nothing: no body, and the general
// pipeline, which cannot build a sloped full circle, refuses it too.
TEST(RoofCircleFaces, FailedCircleRoofFallsToTheGeneralPipeline) {
  Owned<CPolygon> footprint(Disk({0, 0}));
  struct Case {
    double angle;
    double thickness;
    int mode;
    double fascia;
    int error;
  };
  for (const Case& c : {Case{0.0, 0.3, 0, 0, CRoofBuilder::kSlopeAngle},
                        Case{kCone, 0.0, 0, 0, CRoofBuilder::kThickness},
                        Case{kCone, std::nan(""), 0, 0, CRoofBuilder::kThickness},
                        Case{kCone, 0.3, 1, -10, CRoofBuilder::kArcEdges}}) {
    RoofInput in;
    in.angles = {c.angle};
    in.thickness = c.thickness;
    in.mode = c.mode;
    in.fascia = c.fascia;
    auto builder = MakeBuilder(footprint.get(), in);
    EXPECT_EQ(builder->CreateRoof(), nullptr) << c.angle << " " << c.thickness;
    EXPECT_EQ(builder->getError(), c.error) << c.angle << " " << c.thickness;
  }
}

}  // namespace
}  // namespace ormo
