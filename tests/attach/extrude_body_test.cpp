// The extrusion case: a solid whose walls around the attach face share one direction is
// lengthened through that face, on a copy, by moving the face along the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/plane.h"
#include "support/body_fixtures.h"
#include "support/solid_checks.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

std::vector<CVec2<double>> Hexagon() {
  std::vector<CVec2<double>> p;
  for (int k = 0; k < 6; ++k)
    p.push_back({600 * std::cos(k * kPi / 3), 600 * std::sin(k * kPi / 3)});
  return p;
}
const double kHexagonArea = 3 * std::sqrt(3.0) / 2 * 600 * 600;

struct ExtrudeCase {
  const char* name;
  std::function<CBrepBody*()> solid;
  int face;
  CVec3<double> dir;  // the walls' direction, out through the face
  int faces;
  int edges;
  double area;    // mm^2 of the attach face
  double height;  // mm, of the solid along dir
};

class ExtrudeTest : public ::testing::TestWithParam<ExtrudeCase> {};

TEST_P(ExtrudeTest, WallsLengthenWithTheFace) {
  const ExtrudeCase& c = GetParam();
  Body solid(c.solid());
  Body roof(MakeSlopedPatch(-5000, -5000, 5000, 5000, 0, 0, 3000, false));
  GAttachmentBuilder builder(solid.get(), c.face, roof.get(), c.dir);
  const CFace* face = solid->GetFace(c.face);

  CVec3<double> dir;
  ASSERT_TRUE(Access::IsExtrudable(face, dir));
  EXPECT_NEAR((dir - c.dir).Length(), 0, 1e-12);

  const double len = 750;
  Body extended(Access::Extrude(builder, solid.get(), face, dir, len));
  ASSERT_TRUE(IsSolid(extended.get(), {c.faces, c.edges, c.area * (c.height + len)}));
  // The solid itself is untouched, and the face moved by len along the walls.
  EXPECT_TRUE(IsSolid(solid.get(), {c.faces, c.edges, c.area * c.height}));
  const auto* before = static_cast<const CPlane*>(face->Surface());
  const auto* after = static_cast<const CPlane*>(extended->GetFace(c.face)->Surface());
  EXPECT_NEAR((after->Pos() - before->Pos()) * c.dir, len, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Solids, ExtrudeTest,
    ::testing::Values(
        ExtrudeCase{"BoxTop",
                    [] { return MakeBox(0, 0, 0, 2000, 1000, 1000); },
                    1,
                    {0, 0, 1},
                    6,
                    12,
                    2000.0 * 1000,
                    1000},
        ExtrudeCase{"BoxWall",
                    [] { return MakeBox(0, 0, 0, 2000, 1000, 1000); },
                    3,
                    {1, 0, 0},
                    6,
                    12,
                    1000.0 * 1000,
                    2000},
        ExtrudeCase{"HexagonalPrismCap",
                    [] { return MakePrism(Hexagon(), -400, 400); },
                    1,
                    {0, 0, 1},
                    8,
                    18,
                    kHexagonArea,
                    800},
        ExtrudeCase{"RoundColumnTop",
                    [] { return MakeRoundColumn(0, 0, 400, 0, 1200); },
                    2,
                    {0, 0, 1},
                    3,
                    3,
                    kPi * 400 * 400,
                    1200},
        ExtrudeCase{"RoundColumnBottom",
                    [] { return MakeRoundColumn(0, 0, 400, 0, 1200); },
                    1,
                    {0, 0, -1},
                    3,
                    3,
                    kPi * 400 * 400,
                    1200},
        // Two coedges of the top lie against the front wall: they move together as one run.
        ExtrudeCase{
            "RunOfTwoCoedges", MakeBoxWithSplitTopEdge, 1, {0, 0, 1}, 6, 13, 2000.0 * 1000, 1000},
        // The outer walls and the hole's walls both lengthen (a 4 x 4 x 1 plate).
        ExtrudeCase{"PlateWithHole",
                    [] { return MakePlateWithHole(); },
                    1,
                    {0, 0, 1},
                    10,
                    24,
                    4.0 * 4 - 1.0 * 1,
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Extrude, WallsWithoutCommonDirection) {
  struct Case {
    const char* name;
    std::function<CBrepBody*()> solid;
    int face;
  };
  const Case cases[] = {
      {"LeaningWalls",
       [] {
         return MakePyramidFrustum({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, 0.8, 0, 1000);
       },
       1},
      {"ConeAroundTheBase", [] { return MakeCone(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body solid(c.solid());
    CVec3<double> dir{7, 7, 7};
    EXPECT_FALSE(Access::IsExtrudable(solid->GetFace(c.face), dir));
  }
}

// A wall wider than the attach face (the top is split, the front wall is not) is not bounded
// by two walls along the direction beside the face: no copy.
TEST(Extrude, WallWiderThanTheFace) {
  Body solid(MakeSplitBox(false));
  Body roof(MakeSlopedPatch(-5000, -5000, 5000, 5000, 0, 0, 3000, false));
  GAttachmentBuilder builder(solid.get(), 1, roof.get(), {0, 0, 1});
  CVec3<double> dir;
  ASSERT_TRUE(Access::IsExtrudable(solid->GetFace(1), dir));
  EXPECT_EQ(Access::Extrude(builder, solid.get(), solid->GetFace(1), dir, 500), nullptr);
}

}  // namespace
}  // namespace ormo::test
