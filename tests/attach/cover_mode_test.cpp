// The cover-mode classification and the geometry it prepares: the extrusion length, the aided
// plane of the extrudable case, the chains of the projected target boundary over the attach
// face, and the greedy chaining of curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

CBrepBody* Box() { return MakeBox(0, 0, 0, 2000, 1000, 1000); }
CBrepBody* LeaningBox() {
  return MakePyramidFrustum({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, 0.8, 0, 1000);
}
// A flat patch facing down over the plan rectangle at height z.
std::function<CBrepBody*()> Flat(double x0, double y0, double x1, double y1, double z) {
  return [=] { return MakeSlopedPatch(x0, y0, x1, y1, 0, 0, z, false); };
}

struct ModeCase {
  const char* name;
  std::function<CBrepBody*()> solid;
  std::function<CBrepBody*()> target;
  int mode;
  bool extended;  // an extended solid is made
};

class CoverModeTest : public ::testing::TestWithParam<ModeCase> {};

// The box's top [0, 2000] x [0, 1000] at z = 1000 against the target's outline seen from above.
TEST_P(CoverModeTest, Mode) {
  const ModeCase& c = GetParam();
  Body solid(c.solid()), target(c.target());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  EXPECT_EQ(Access::Classify(builder), c.mode);
  EXPECT_EQ(Access::ExtendBody(builder) != nullptr, c.extended);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, CoverModeTest,
    ::testing::Values(
        // The target contains the face (2), contains it touching (5), or equals it (7).
        ModeCase{"TargetContains", Box, Flat(-1000, -1000, 3000, 2000, 1500), 1, true},
        ModeCase{"TargetContainsTouching", Box, Flat(0, -1000, 3000, 2000, 1500), 1, true},
        ModeCase{"TargetEqual", Box, Flat(0, 0, 2000, 1000, 1500), 1, true},
        // The target lies inside (3), or inside touching (4).
        ModeCase{"TargetInside", Box, Flat(500, 250, 1500, 750, 1500), 2, true},
        ModeCase{"TargetInsideTouching", Box, Flat(0, 250, 1500, 750, 1500), 2, true},
        // The outlines cross (0).
        ModeCase{"Crossing", Box, Flat(1000, -1000, 3000, 2000, 1500), 3, true},
        // Apart (1), sharing an edge (6), touching in a corner (8): no usable overlap.
        ModeCase{"Apart", Box, Flat(3000, 0, 5000, 1000, 1500), 0, true},
        ModeCase{"EdgeContact", Box, Flat(2000, 0, 4000, 1000, 1500), 0, true},
        ModeCase{"PointContact", Box, Flat(2000, 1000, 4000, 2000, 1500), 0, true},
        // Walls that lean: apart from the target with chains over the face, the partial cover
        // is decided before any extension.
        ModeCase{"LeaningWallsApartWithChains", LeaningBox, Flat(1000, -1000, 3000, 2000, 1500), 4,
                 false},
        // Covered all over: no chains, so the solid is extended through the aided plane, and
        // the target cuts every extended wall clean across.
        ModeCase{"LeaningWallsCovered", LeaningBox, Flat(-1000, -1000, 3000, 2000, 1500), 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverMode, FailedPolygonClassificationIsUnclassified) {
  Body box(Box()), roof(Flat(-1000, -1000, 3000, 2000, 1500)());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  const CVec2<double> square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  CPolygon polygon(square, 4);
  EXPECT_EQ(Access::PolygonPosition(builder, nullptr, &polygon), kCoverUnclassified);
}

// Apart from the target the extrusion length is the diagonal of the attach face's box and the
// target's; touching it, of the solid's box and the target's. The aided plane passes through
// the extruded attach face, facing along the walls.
TEST(CoverMode, ExtrusionLengthAndAidedPlane) {
  struct Case {
    double roofHeight;
    bool touching;
    double zLow;  // of the box that gives the length
  };
  for (const Case& c : {Case{1500, false, 1000}, Case{700, true, 0}}) {
    SCOPED_TRACE(c.roofHeight);
    Body box(Box());
    Body roof(MakeSlopedPatch(-1000, -1000, 3000, 2000, 0.1, 0.05, c.roofHeight, true));
    GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
    EXPECT_EQ(Access::Classify(builder), kCoverTargetCoversAttach);
    EXPECT_EQ(Access::IsInitialIntersect(builder), c.touching);
    // The roof's box rises from c - 150 at (-1000, -1000) to c + 400 at (3000, 2000).
    const double zHigh = std::max(1000.0, c.roofHeight + 400);
    const double len =
        std::sqrt(4000.0 * 4000 + 3000.0 * 3000 + (zHigh - c.zLow) * (zHigh - c.zLow));
    EXPECT_NEAR(Access::ExtrudeLen(builder), len, 1e-9 * len);
    const CPlane* plane = Access::AidedPlane(builder);
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->Pos().z, 1000 + len, 1e-9 * len);
    EXPECT_NEAR(plane->GetNormal().z, 1.0, 1e-12);
    const CBox3<double> extended = Access::ExtendBody(builder)->Box();
    EXPECT_NEAR(plane->GetRangeU().high, 5 * extended.Diagonal(), 1e-9 * len);
    EXPECT_NEAR(plane->GetRangeV().low, -5 * extended.Diagonal(), 1e-9 * len);
  }
}

// The target's boundary inside the attach face: one chain along x = 1000 across the box's top,
// each of its coedges over the target edge it came from.
TEST(CoverMode, ChainsOverTheAttachFace) {
  Body box(Box()), half(Flat(1000, -1000, 3000, 2000, 1500)());
  GAttachmentBuilder builder(box.get(), 1, half.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckInputData(builder));
  ASSERT_TRUE(Access::CalcBoundary(builder));
  ASSERT_TRUE(Access::CanSuccessAttach(builder));
  ASSERT_EQ(Access::Chains(builder).size(), 1u);
  const CCoedgeList* chain = Access::Chains(builder)[0];
  ASSERT_EQ(chain->CoedgeCount(), 1);
  EXPECT_NEAR(chain->StartPoint().x, 1000, 1e-9);
  EXPECT_NEAR(chain->EndPoint().x, 1000, 1e-9);
  EXPECT_NEAR(std::fabs(chain->EndPoint().y - chain->StartPoint().y), 1000, 1e-9);
  ASSERT_EQ(Access::ChainEdges(builder).size(), 1u);
  const CEdge* edge = Access::ChainEdges(builder).at(chain->GetCoedge(0));
  EXPECT_NEAR(edge->Curve()->StartPoint().x, 1000, 1e-9);
  EXPECT_NEAR(edge->Curve()->EndPoint().x, 1000, 1e-9);
}

// Greedy chaining with a joint tolerance of 0.1 mm, squared distances compared.
struct ChainCase {
  const char* name;
  std::vector<std::pair<CVec2<double>, CVec2<double>>> lines;
  std::vector<int> coedges;                                   // per chain
  std::vector<std::pair<CVec2<double>, CVec2<double>>> ends;  // per chain: start, end
};

class ConnectCurvesTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ConnectCurvesTest, Chains) {
  const ChainCase& c = GetParam();
  Body box(Box()), roof(Flat(-1000, -1000, 3000, 2000, 1500)());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  std::vector<CCurve2d*> curves;
  for (const auto& line : c.lines) curves.push_back(new CLine2d(line.first, line.second));
  std::vector<CCoedgeList*> chains;
  ASSERT_TRUE(Access::ConnectCurves(builder, curves, chains));
  EXPECT_TRUE(curves.empty());
  ASSERT_EQ(chains.size(), c.coedges.size());
  for (size_t k = 0; k < chains.size(); ++k) {
    EXPECT_EQ(chains[k]->CoedgeCount(), c.coedges[k]);
    EXPECT_NEAR((chains[k]->StartPoint() - c.ends[k].first).Length(), 0, 1e-12);
    EXPECT_NEAR((chains[k]->EndPoint() - c.ends[k].second).Length(), 0, 1e-12);
  }
  DestroyObjects(chains);
}

INSTANTIATE_TEST_SUITE_P(
    Joints, ConnectCurvesTest,
    ::testing::Values(
        ChainCase{"ExactlyPointOneApart",
                  {{{0, 0}, {1000, 0}}, {{1000, 0.1}, {2000, 0.1}}},
                  {2},
                  {{{0, 0}, {2000, 0.1}}}},
        ChainCase{"SlightlyFarther",
                  {{{0, 0}, {1000, 0}}, {{1000, 0.1000001}, {2000, 0.1}}},
                  {1, 1},
                  {{{0, 0}, {1000, 0}}, {{1000, 0.1000001}, {2000, 0.1}}}},
        // End to end: reversed and appended; start to start: reversed and put first; start to
        // end: put first.
        ChainCase{"EveryJoint",
                  {{{0, 0}, {1000, 0}},
                   {{2000, 0}, {1000, 0}},
                   {{0, 0}, {0, 500}},
                   {{-500, 500}, {0, 500}}},
                  {4},
                  {{{-500, 500}, {2000, 0}}}},
        // A closed chain takes nothing more, although the next curve starts at its corner.
        ChainCase{"ClosedChainTakesNoMore",
                  {{{0, 0}, {1000, 0}},
                   {{1000, 0}, {0, 1000}},
                   {{0, 1000}, {0, 0}},
                   {{0, 0}, {-1000, 0}}},
                  {3, 1},
                  {{{0, 0}, {0, 0}}, {{0, 0}, {-1000, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverMode, ConnectNothing) {
  Body box(Box()), roof(Flat(-1000, -1000, 3000, 2000, 1500)());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  std::vector<CCurve2d*> curves;
  std::vector<CCoedgeList*> chains;
  EXPECT_FALSE(Access::ConnectCurves(builder, curves, chains));
  EXPECT_TRUE(chains.empty());
}

}  // namespace
}  // namespace ormo::test
