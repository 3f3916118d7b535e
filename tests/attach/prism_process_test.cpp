// Cover mode 2 end to end: the target's outline projects inside the attach face, so a prism is
// raised on the face over that outline, cut by the target and united with the solid; every face
// and edge of the result is traced back to the solid, the target, or the target boundary edge
// a side wall was raised from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/track.h"
#include "support/solid_checks.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;
using V3 = CVec3<double>;
using Pair = CTopolTrackBoolOperate::Source;

// The solid of every case: 2000 x 2000 x 1000 on z = 0, attach face 1 (the top, z = 1000).
CBrepBody* Block() { return MakeBox(0, 0, 0, 2000, 2000, 1000); }
constexpr double kBlockVolume = 2000.0 * 2000.0 * 1000.0;
constexpr double kTop = 1000;

// The horizontal rectangle [x0, x1] x [y0, y1] at height z, facing down or up.
CBrepBody* Flat(double x0, double y0, double x1, double y1, double z, bool up = false) {
  return MakeSlopedPatch(x0, y0, x1, y1, 0, 0, z, up);
}

// Corners of a plan outline at height z, in the turn given (counter-clockwise faces up).
std::vector<V3> AtHeight(const std::vector<CVec2<double>>& plan, double z, bool reverse) {
  std::vector<V3> out;
  for (const auto& p : plan) out.push_back({p.x, p.y, z});
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}
std::vector<CVec2<double>> Square(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

// A star of 2n corners about (1000, 1000), radii alternating R and r: area n R r sin(pi / n).
constexpr double kStarR = 700, kStarr = 350;
std::vector<CVec2<double>> Star(int n) {
  std::vector<CVec2<double>> p;
  for (int k = 0; k < 2 * n; ++k) {
    const double a = k * kPi / n, r = k % 2 ? kStarr : kStarR;
    p.push_back({1000 + r * std::cos(a), 1000 + r * std::sin(a)});
  }
  return p;
}
double StarArea(int n) { return n * kStarR * kStarr * std::sin(kPi / n); }

// The frame [500, 1500]^2 with the hole [800, 1200]^2 at z = 1300, facing down.
CBrepBody* FrameTarget() {
  return MakePatchWithHoles(AtHeight(Square(500, 500, 1000), 1300, true),
                            {AtHeight(Square(800, 800, 400), 1300, false)});
}

struct PrismCase {
  const char* name;
  std::function<CBrepBody*()> target;
  V3 dir;
  V3 move;  // solid and target moved together
  int faces;
  int edges;
  double volume;  // mm^3: the solid plus the prism up to the target
  CoverRecordShape record;
  std::function<CBrepBody*()> solid = Block;
};

using PrismProcessTest = MovedSolidAndTargetTest<PrismCase>;

TEST_P(PrismProcessTest, PrismReachesTheTarget) {
  const PrismCase& c = GetParam();
  GAttachmentBuilder builder(solid.get(), 1, target.get(), c.dir);
  ASSERT_EQ(Access::Classify(builder), kCoverAttachCoversTarget);
  GAttachmentBuilder run(solid.get(), 1, target.get(), c.dir);
  CBrepBody* raw = nullptr;
  CTopolTrack track;
  ASSERT_EQ(run.CreateAttachment(&raw, &track), kAttachSuccess);
  Body result(raw);
  ASSERT_TRUE(IsSolid(result.get(), {c.faces, c.edges, c.volume}));
  ExpectAttachCoverRecord(track, *solid, *target, *result, c.record);
}

TEST_P(PrismProcessTest, NullTrackGivesTheSameBody) {
  ExpectSameBodyWithoutTrack(*solid, 1, *target, GetParam().dir);
}

const double kRectangle = 1000.0 * 500.0;

INSTANTIATE_TEST_SUITE_P(
    Targets, PrismProcessTest,
    ::testing::Values(
        PrismCase{"Rectangle",
                  [] { return Flat(500, 750, 1500, 1250, 1300); },
                  {0, 0, 1},
                  {},
                  11,
                  24,
                  kBlockVolume + kRectangle*(1300 - kTop),
                  {6, 1, 4}},
        // The same shell facing the other way is kept on the other side: the same body.
        PrismCase{"RectangleFacingUp",
                  [] { return Flat(500, 750, 1500, 1250, 1300, true); },
                  {0, 0, 1},
                  {},
                  11,
                  24,
                  kBlockVolume + kRectangle*(1300 - kTop),
                  {6, 1, 4}},
        PrismCase{"RectangleFarFromOrigin",
                  [] { return Flat(500, 750, 1500, 1250, 1300); },
                  {0, 0, 1},
                  {3.0e6, -2.0e6, 4.0e5},
                  11,
                  24,
                  kBlockVolume + kRectangle*(1300 - kTop),
                  {6, 1, 4}},
        // The prism under a plane has the height of the plane at the outline's centroid.
        PrismCase{"SlopedRectangle",
                  [] { return MakeSlopedPatch(500, 750, 1500, 1250, 0.1, 0.05, 1200, false); },
                  {0, 0, 1},
                  {},
                  11,
                  24,
                  kBlockVolume + kRectangle*(0.1 * 1000 + 0.05 * 1000 + 1200 - kTop),
                  {6, 1, 4}},
        // The target dips under the attach face: only the wedge in front of the face is kept,
        // the wall raised from the target edge behind the face is cut away.
        PrismCase{"TargetThroughTheAttachFace",
                  [] { return MakeSlopedPatch(500, 750, 1500, 1250, 0.2, 0, kTop - 200, false); },
                  {0, 0, 1},
                  {},
                  10,
                  21,
                  kBlockVolume + 500.0 * (0.2 * 500 * 500 / 2),
                  {6, 1, 3}},
        // Walls that lean share no direction: the classification of a solid that already
        // meets the target extends it through the aided plane, and the prism stands on the top
        // all the same.
        PrismCase{
            "LeaningWallsThroughTheTarget",
            [] { return MakeSlopedPatch(500, 750, 1500, 1250, 0.2, 0, kTop - 200, false); },
            {0, 0, 1},
            {},
            10,
            21,
            kTop / 3 * (2000.0 * 2000 + 1600.0 * 1600 + 2000.0 * 1600) +
                500.0 * (0.2 * 500 * 500 / 2),
            {6, 1, 3},
            [] {
              return MakePyramidFrustum({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 0.8, 0, kTop);
            }},
        // A slanting direction raises a slanting prism of the same base and height.
        PrismCase{"SlantingDirection",
                  [] { return Flat(500, 750, 1500, 1250, 1300); },
                  {0.3, -0.2, 1},
                  {},
                  11,
                  24,
                  kBlockVolume + kRectangle*(1300 - kTop),
                  {6, 1, 4}},
        // The hole of the outline is a hole of the prism, its walls raised from the hole's
        // edges; the top of the block shows inside it as a face of its own.
        PrismCase{"FrameWithHole",
                  FrameTarget,
                  {0, 0, 1},
                  {},
                  16,
                  36,
                  kBlockVolume + (1000.0 * 1000 - 400.0 * 400) * (1300 - kTop),
                  {7, 1, 8}},
        // Non-convex outlines of 24 and 70 sides.
        PrismCase{"Star24",
                  [] { return MakePatch(AtHeight(Star(12), 1400, true)); },
                  {0, 0, 1},
                  {},
                  6 + 24 + 1,
                  12 + 3 * 24,
                  kBlockVolume + StarArea(12) * (1400 - kTop),
                  {6, 1, 24}},
        PrismCase{"Star70",
                  [] { return MakePatch(AtHeight(Star(35), 1400, true)); },
                  {0, 0, 1},
                  {},
                  6 + 70 + 1,
                  12 + 3 * 70,
                  kBlockVolume + StarArea(35) * (1400 - kTop),
                  {6, 1, 70}},
        // The outline runs along two walls of the block: the prism's walls there merge into
        // the block's, which keep their source.
        PrismCase{"FlushWithTwoWalls",
                  [] { return Flat(0, 0, 1000, 500, 1300); },
                  {0, 0, 1},
                  {},
                  9,
                  21,
                  kBlockVolume + kRectangle*(1300 - kTop),
                  {6, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The prism's faces are the caps, then one side per projected coedge in order: the synthetic
// track says so, and each side stands on the target edge its map names.
TEST(PrismProcess, SideFacesStandOnTheirTargetEdges) {
  struct Outline {
    const char* name;
    std::function<CBrepBody*()> target;
    double area;
  };
  for (const Outline& o :
       {Outline{"rectangle", [] { return Flat(500, 750, 1500, 1250, 1300); }, kRectangle},
        Outline{"frame", FrameTarget, 1000.0 * 1000 - 400.0 * 400}}) {
    SCOPED_TRACE(o.name);
    Body solid(Block()), target(o.target());
    GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
    ASSERT_EQ(Access::Classify(builder), kCoverAttachCoversTarget);
    std::vector<CTopolTrack*> tracks;
    std::vector<std::map<int, CEdge*>> sides;
    Body prism(Access::RaisePrism(builder, tracks, sides));
    ScopeGuard releaseTracks([&] {
      for (CTopolTrack* t : tracks) delete t;
    });
    const int sideCount = target->EdgeCount();
    ASSERT_TRUE(
        IsSolid(prism.get(), {2 + sideCount, 3 * sideCount, o.area * Access::ExtrudeLen(builder)}));
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(sides.size(), 1u);
    ASSERT_EQ(static_cast<int>(sides[0].size()), sideCount);
    std::set<const CEdge*> named;
    for (int f = 0; f < prism->FaceCount(); ++f) {
      SCOPED_TRACE("prism face " + std::to_string(f));
      const Pair pair = TrackFacePair(tracks[0], f);
      if (f < 2) {
        EXPECT_EQ(pair, (Pair{1, 0}));
        EXPECT_EQ(sides[0].count(f), 0u);
        continue;
      }
      EXPECT_EQ(pair, (Pair{0, f}));
      ASSERT_EQ(sides[0].count(f), 1u);
      const CEdge* edge = sides[0][f];
      ASSERT_EQ(edge->Body(), target.get());
      EXPECT_TRUE(named.insert(edge).second);
      // The edge lies in the side's plane: the wall was raised from it.
      const CSurface* wall = prism->GetFace(f)->Surface();
      for (double s : {0.0, 0.5, 1.0}) {
        const CCurve3d* c = edge->Curve();
        const V3 p = c->GetPoint(c->StartT() + s * (c->EndT() - c->StartT()));
        EXPECT_LE((wall->GetPoint(wall->GetNearestUV(p, 1e-9)) - p).Length(), kOnTolerance);
      }
    }
  }
}

// An extrusion that did not give every coedge a face of its own: the caps are recorded, the
// sides name nothing rather than the wrong edges. A null extrusion adds nothing.
TEST(PrismProcess, ConvertWithoutAFacePerCoedgeNamesNoSide) {
  Body solid(Block()), target(Flat(500, 750, 1500, 1250, 1300));
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_EQ(Access::Classify(builder), kCoverAttachCoversTarget);
  std::vector<CTopolTrack*> tracks;
  std::vector<std::map<int, CEdge*>> sides;
  ScopeGuard releaseTracks([&] {
    for (CTopolTrack* t : tracks) delete t;
  });
  EXPECT_EQ(Access::ConvertExtrude(builder, nullptr, tracks, sides), nullptr);
  EXPECT_TRUE(tracks.empty());
  EXPECT_TRUE(sides.empty());

  std::vector<CVec2<double>> hexagon;
  for (int k = 0; k < 6; ++k)
    hexagon.push_back({1000 + 400 * std::cos(k * kPi / 3), 1000 + 400 * std::sin(k * kPi / 3)});
  Body other(MakePrism(hexagon, 1000, 1200));
  Body copy(Access::ConvertExtrude(builder, other.get(), tracks, sides));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), other.get());
  EXPECT_EQ(copy->FaceCount(), 8);
  ASSERT_EQ(tracks.size(), 1u);
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_TRUE(sides[0].empty());
  EXPECT_EQ(TrackFacePair(tracks[0], 1), (Pair{1, 0}));
  for (int f = 2; f < 8; ++f) EXPECT_EQ(TrackFacePair(tracks[0], f), (Pair{-1, -1}));
}

// A process that ends without a body gives 51, leaves the caller's pointer alone and adds no
// record: no prism (no length to raise it by), or a union with a solid that is not closed.
TEST(PrismProcess, NoBodyNoResult) {
  Body solid(Block()), target(Flat(500, 750, 1500, 1250, 1300));
  Body open(Block());
  open->EraseFace(0);
  for (bool openSolid : {false, true}) {
    SCOPED_TRACE(openSolid ? "open solid" : "no prism");
    GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
    ASSERT_EQ(Access::Classify(builder), kCoverAttachCoversTarget);
    if (openSolid)
      Access::SetSolid(builder, open.get());
    else
      Access::SetExtrudeLen(builder, 0);
    RunOutput out;
    EXPECT_FALSE(Access::RunAttachCover(builder, &out.raw, &out.track));
    EXPECT_EQ(Access::ErrorCode(builder), kAttachProcessFailed);
    EXPECT_TRUE(out.Untouched());
  }
}

}  // namespace
}  // namespace ormo::test
