// Cover mode 1 end to end: a solid under a target that covers its attach face is extruded
// through the face past the target, cut there, and every face and edge of the result is traced
// back to the solid or the target.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "ormo/attachment.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/track.h"
#include "support/solid_checks.h"

namespace ormo::test {
namespace {

// The roof plane of every case: z = 0.1 x + 0.05 y + c, over [-1000, 3000] x [-1000, 2000];
// c = 1500 above the solids, 700 through the box.
constexpr double kGx = 0.1, kGy = 0.05, kAbove = 1500, kThrough = 700;
double RoofHeight(double x, double y, double c = kAbove) { return kGx * x + kGy * y + c; }

struct CoverCase {
  const char* name;
  std::function<CBrepBody*()> solid;
  int attachFace;
  bool roofUp;         // the target's normal points up (else down)
  double roofHeight;   // c of the roof plane
  CVec3<double> move;  // solid and target moved together
  int faces;
  int edges;
  double volume;  // mm^3: the footprint times the roof height at its centroid
};

// A solid standing on z = 0 under a planar roof: the volume under the plane over a plan region
// is the area times the plane's height at the region's centroid.
const double kBoxArea = 2000.0 * 1000.0;
const double kBoxVolume = kBoxArea * (RoofHeight(1000, 500) - 0);
const double kCutBoxVolume = kBoxArea * (RoofHeight(1000, 500, kThrough) - 0);
// The regular hexagon of circumradius 600 about (1000, 500).
std::vector<CVec2<double>> Hexagon() {
  std::vector<CVec2<double>> p;
  for (int k = 0; k < 6; ++k)
    p.push_back({1000 + 600 * std::cos(k * kPi / 3), 500 + 600 * std::sin(k * kPi / 3)});
  return p;
}
const double kHexagonVolume = 3 * std::sqrt(3.0) / 2 * 600 * 600 * RoofHeight(1000, 500);
const double kColumnVolume = kPi * 400 * 400 * RoofHeight(1000, 500);

class TargetCoverTest : public ::testing::TestWithParam<CoverCase> {
 protected:
  void SetUp() override {
    const CoverCase& c = GetParam();
    solid.reset(c.solid());
    roof.reset(MakeSlopedPatch(-1000, -1000, 3000, 2000, kGx, kGy, c.roofHeight, c.roofUp));
    solid->Translate(c.move);
    roof->Translate(c.move);
  }

  Body solid;
  Body roof;
};

TEST_P(TargetCoverTest, ResultEndsOnTheTarget) {
  const CoverCase& c = GetParam();
  GAttachmentBuilder builder(solid.get(), c.attachFace, roof.get(), {0, 0, 1});
  CBrepBody* raw = nullptr;
  CTopolTrack track;
  ASSERT_EQ(builder.CreateAttachment(&raw, &track), kAttachSuccess);
  Body result(raw);
  ASSERT_TRUE(IsSolid(result.get(), {c.faces, c.edges, c.volume}));

  ExpectTargetCoverRecord(track, *solid, c.attachFace, *roof, *result);
}

TEST_P(TargetCoverTest, NullTrackGivesTheSameBody) {
  ExpectSameBodyWithoutTrack(*solid, GetParam().attachFace, *roof, {0, 0, 1});
}

INSTANTIATE_TEST_SUITE_P(
    Solids, TargetCoverTest,
    ::testing::Values(
        CoverCase{"Box",
                  [] { return MakeBox(0, 0, 0, 2000, 1000, 1000); },
                  1,
                  true,
                  kAbove,
                  {},
                  6,
                  12,
                  kBoxVolume},
        CoverCase{"BoxUnderDownwardTarget",
                  [] { return MakeBox(0, 0, 0, 2000, 1000, 1000); },
                  1,
                  false,
                  kAbove,
                  {},
                  6,
                  12,
                  kBoxVolume},
        CoverCase{"BoxFarFromOrigin",
                  [] { return MakeBox(0, 0, 0, 2000, 1000, 1000); },
                  1,
                  true,
                  kAbove,
                  {3.0e6, -2.0e6, 4.0e5},
                  6,
                  12,
                  kBoxVolume},
        // The roof already cuts through the box: it is extruded from its own box and cut lower.
        CoverCase{"RoofThroughTheBox",
                  [] { return MakeBox(0, 0, 0, 2000, 1000, 1000); },
                  1,
                  false,
                  kThrough,
                  {},
                  6,
                  12,
                  kCutBoxVolume},
        // Two coplanar front walls stay two faces: this mode merges nothing.
        CoverCase{"BoxWithSplitFrontWall",
                  MakeBoxWithSplitFrontWall,
                  1,
                  true,
                  kAbove,
                  {},
                  7,
                  15,
                  kBoxVolume},
        // Two coedges of the top against one front wall move up as one run; the cut gives the
        // wall one new top edge.
        CoverCase{
            "RunOfTwoCoedges", MakeBoxWithSplitTopEdge, 1, true, kAbove, {}, 6, 12, kBoxVolume},
        CoverCase{"HexagonalPrism",
                  [] { return MakePrism(Hexagon(), 0, 800); },
                  1,
                  false,
                  kAbove,
                  {},
                  8,
                  18,
                  kHexagonVolume},
        CoverCase{"RoundColumn",
                  [] { return MakeRoundColumn(1000, 500, 400, 0, 1200); },
                  2,
                  true,
                  kAbove,
                  {},
                  3,
                  3,
                  kColumnVolume}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
