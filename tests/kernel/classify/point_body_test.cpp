/*
 * Checks how CPositionJudge places a 3D point relative to a solid, and a parameter-space point
 * relative to one face. Expected codes cover inside, boundary and outside, plus a failure code for
 * a null body. The cube cases run from a table; the cylinder and the plate with a hole add curved
 * and pierced shapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/position.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

struct BodyPointCase {
  const char* name;
  V3 p;
  int expected;
};

class PointInCube : public ::testing::TestWithParam<BodyPointCase> {};

TEST_P(PointInCube, Position) {
  test::Owned<CBrepBody> cube(test::MakeCube());
  CPositionJudge judge;
  // Sets the kernel's distance tolerance explicitly; the other tests here run with the judge's
  // default.
  judge.SetDistEpsilon(g_DistEpsilon);
  EXPECT_EQ(judge.GetPointBodyPosition(GetParam().p, cube.get()), GetParam().expected);
}

// The boundary cases cover a face, an edge and a vertex, which all share one code. The last case
// lies straight below the cube, within its x and y range, so only z tells it apart from an inside
// point.
INSTANTIATE_TEST_SUITE_P(UnitCube, PointInCube,
                         ::testing::Values(BodyPointCase{"Inside", V3(0.3, 0.4, 0.5), kPtInside},
                                           BodyPointCase{"OnFace", V3(0.5, 0.5, 1), kPtOnBoundary},
                                           BodyPointCase{"OnEdge", V3(1, 0.5, 0), kPtOnBoundary},
                                           BodyPointCase{"AtVertex", V3(1, 1, 1), kPtOnBoundary},
                                           BodyPointCase{"Outside", V3(1.5, 0.5, 0.5), kPtOutside},
                                           BodyPointCase{"OutsideInBoxPlane", V3(0.5, 0.5, -2),
                                                         kPtOutside}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointInBody, CylinderAndPlate) {
  test::Owned<CBrepBody> cyl(test::MakeCylinder());
  CPositionJudge judge;
  EXPECT_EQ(judge.GetPointBodyPosition(V3(0.2, 0.1, 1.0), cyl.get()), kPtInside);
  // The distance from the axis is sqrt(0.64 + 0.64), about 1.13, beyond the radius of 1, although
  // x and y are each below 1. A test against the bounding box alone would get this wrong.
  EXPECT_EQ(judge.GetPointBodyPosition(V3(0.8, 0.8, 1.0), cyl.get()), kPtOutside);
  EXPECT_EQ(judge.GetPointBodyPosition(V3(1, 0, 1.0), cyl.get()), kPtOnBoundary);
  test::Owned<CBrepBody> plate(test::MakePlateWithHole());
  EXPECT_EQ(judge.GetPointBodyPosition(V3(2, 2, 0.5), plate.get()), kPtOutside);  // the hole
  EXPECT_EQ(judge.GetPointBodyPosition(V3(0.5, 0.5, 0.5), plate.get()), kPtInside);
  EXPECT_EQ(judge.GetPointBodyPosition(V3(0.5, 0.5, 0.5), nullptr), kPtPositionFailed);
}

TEST(PointInFace, ParameterSpace) {
  test::Owned<CBrepBody> cube(test::MakeCube());
  const CFace* top = cube->GetFace(1);
  CPositionJudge judge;
  // The face's own loop in its plane's (u, v): the unit square from its first corner.
  V2 inside(0.5, 0.5);
  EXPECT_EQ(judge.GetPointPolygonPosition(inside, top), kPtInside);
  EXPECT_EQ(judge.GetPointPolygonPosition(V2(2, 2), top), kPtOutside);
  // The loop's start point is already in the face's (u, v), so it can be passed on without
  // conversion.
  EXPECT_EQ(judge.GetPointPolygonPosition(top->GetLoop(0)->StartPoint(), top), kPtOnBoundary);
}

}  // namespace
}  // namespace ormo
