// The codes of CreateAttachment, each from the smallest input that gives it. A failure leaves
// the caller's result pointer and track untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/track.h"
#include "support/body_fixtures.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

// A boundary-representation body that reports another body kind.
class OtherKindBody : public CBrepBody {
 public:
  int Type() const override { return kBodyPolyhedron; }
};

// The solid of most cases: 2000 x 1000 x 1000 on z = 0, attach face 1 (the top).
CBrepBody* Box() { return MakeBox(0, 0, 0, 2000, 1000, 1000); }
// A roof plane over all of the box's top, rising along x and y.
CBrepBody* Roof() { return MakeSlopedPatch(-1000, -1000, 3000, 2000, 0.1, 0.05, 1500, true); }
// A flat patch over the plan rectangle at height z, facing down.
CBrepBody* Flat(double x0, double y0, double x1, double y1, double z) {
  return MakeSlopedPatch(x0, y0, x1, y1, 0, 0, z, false);
}

CBrepBody* BoxWithoutBottom() {
  CBrepBody* box = Box();
  box->EraseFace(0);
  return box;
}

CBrepBody* RoofWithOpenLoop() {
  CBrepBody* roof = Roof();
  roof->GetFace(0)->GetLoop(0)->GetCoedge(0)->Move({10, 0});
  return roof;
}

CBrepBody* EmptyShell() {
  auto* shell = new CBrepBody();
  shell->SetIsShell(true);
  return shell;
}

// The plane y = 500, standing along the attach direction over the box.
CBrepBody* VerticalPatch() {
  return MakePatch({{-1000, 500, 1200}, {3000, 500, 1200}, {3000, 500, 2000}, {-1000, 500, 2000}});
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct CodeCase {
  const char* name;
  std::function<CBrepBody*()> solid;
  int attachFace;
  std::function<CBrepBody*()> target;
  CVec3<double> dir;
  int code;
};

class AttachCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(AttachCodeTest, Code) {
  const CodeCase& c = GetParam();
  Body solid(c.solid ? c.solid() : nullptr);
  Body target(c.target ? c.target() : nullptr);
  GAttachmentBuilder builder(solid.get(), c.attachFace, target.get(), c.dir);
  RunOutput out;
  EXPECT_EQ(builder.CreateAttachment(&out.raw, &out.track), c.code);
  if (c.code == kAttachSuccess) {
    Body result(out.raw);
    EXPECT_NE(result, nullptr);
    EXPECT_EQ(out.track.TrackStruCount(), 1);
  } else {
    EXPECT_TRUE(out.Untouched());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AttachCodeTest,
    ::testing::Values(
        // The solid.
        CodeCase{"NullSolidWhateverElse", nullptr, -1, nullptr, {0, 0, 0}, kAttachNullSolid},
        CodeCase{"OtherBodyKindBeforeValidity",
                 [] { return new OtherKindBody(); },
                 0,
                 Roof,
                 {0, 0, 1},
                 kAttachSolidNotBrep},
        CodeCase{"OpenSolid", BoxWithoutBottom, 0, Roof, {0, 0, 1}, kAttachInvalidSolid},
        // The attach face and its neighbours.
        CodeCase{"FaceIndexMinusOne", Box, -1, Roof, {0, 0, 1}, kAttachFaceIndexOutOfRange},
        CodeCase{"FaceIndexEqualToCount", Box, 6, Roof, {0, 0, 1}, kAttachFaceIndexOutOfRange},
        CodeCase{"CylindricalAttachFace",
                 [] { return MakeRoundColumn(0, 0, 400, 0, 1000); },
                 0,
                 Roof,
                 {0, 0, 1},
                 kAttachFaceNotPlane},
        CodeCase{"ConeNeighbour",
                 [] { return MakeCone(); },
                 1,
                 Roof,
                 {0, 0, -1},
                 kAttachNeighbourUnsupported},
        // The target, before the direction is looked at.
        CodeCase{"NullTarget", Box, 1, nullptr, {0, 0, 0}, kAttachTargetEmpty},
        CodeCase{"TargetWithoutFaces", Box, 1, EmptyShell, {0, 0, 0}, kAttachTargetEmpty},
        CodeCase{
            "InvalidTargetFace", Box, 1, RoofWithOpenLoop, {0, 0, 0}, kAttachTargetFaceInvalid},
        // The direction against the outward normal (0, 0, 1), as given.
        CodeCase{"DirectionExactlyPointOne", Box, 1, Roof, {0, 0, 0.1}, kAttachSuccess},
        CodeCase{"DirectionJustBelow", Box, 1, Roof, {0, 0, 0.0999}, kAttachDirectionNotOutward},
        CodeCase{"ShortDirectionTestsItsLength", Box, 1, Roof, {0, 0, 0.5}, kAttachSuccess},
        CodeCase{"SteepDirectionBelowPointOne",
                 Box,
                 1,
                 Roof,
                 {0.995, 0, 0.0995},
                 kAttachDirectionNotOutward},
        CodeCase{"DirectionInwards", Box, 1, Roof, {0, 0, -1}, kAttachDirectionNotOutward},
        CodeCase{"DirectionNotANumber", Box, 1, Roof, {0, 0, kNaN}, kAttachDirectionNotOutward},
        // Where the target lies.
        CodeCase{"TargetWhollyBehind",
                 Box,
                 1,
                 [] { return Flat(-1000, -1000, 3000, 2000, -500); },
                 {0, 0, 1},
                 kAttachProcessFailed},
        // Boxes that touch pass the first test: the run goes on to the classification, where
        // the projections only share an edge (no usable overlap).
        CodeCase{"BoxesTouchingPass",
                 Box,
                 1,
                 [] { return Flat(2000, 0, 4000, 1000, 0); },
                 {0, 0, 1},
                 kAttachNotPossible},
        CodeCase{"BoxesOneStepApart",
                 Box,
                 1,
                 [] { return Flat(std::nextafter(2000.0, 3000.0), 0, 4000, 1000, 0); },
                 {0, 0, 1},
                 kAttachProcessFailed},
        CodeCase{"TargetBeside",
                 Box,
                 1,
                 [] { return Flat(3000, 0, 5000, 1000, 1500); },
                 {0, 0, 1},
                 kAttachNotPossible},
        // Walls that seem to share a direction but cannot carry the face: no extruded copy
        // (the front wall is wider than the split top), or a copy that fails the validity
        // check (a wall across the coplanar other half of the top would be lengthened
        // sideways). No usable overlap either way.
        CodeCase{"WallWiderThanAttachFace",
                 [] { return MakeSplitBox(false); },
                 1,
                 Roof,
                 {0, 0, 1},
                 kAttachNotPossible},
        CodeCase{"CoplanarNeighbourBreaksTheCopy",
                 [] { return MakeSplitBox(true); },
                 2,
                 Roof,
                 {0, 0, 1},
                 kAttachNotPossible},
        // The target's boundary.
        CodeCase{"ClosedTarget",
                 Box,
                 1,
                 [] { return MakeBox(-1000, -1000, 1500, 4000, 3000, 500); },
                 {0, 0, 1},
                 kAttachTargetBoundaryUnusable},
        CodeCase{"ProjectedBoundaryDegenerate",
                 Box,
                 1,
                 VerticalPatch,
                 {0, 0, 1},
                 kAttachTargetBoundaryUnusable},
        // A prism is raised on the top over the target's outline.
        CodeCase{"AttachFaceCoversTarget",
                 Box,
                 1,
                 [] { return Flat(500, 250, 1500, 750, 1500); },
                 {0, 0, 1},
                 kAttachSuccess},
        // The target's outline lies over the top but the target itself inside the solid: the
        // prism raised on the top has nothing in front of the target.
        CodeCase{"AttachFaceCoversTargetInsideTheSolid",
                 Box,
                 1,
                 [] { return Flat(500, 250, 1500, 750, 900); },
                 {0, 0, 1},
                 kAttachProcessFailed},
        // The target covers part of the top: the solid is split under the target's edge.
        CodeCase{"PartialCover",
                 Box,
                 1,
                 [] { return Flat(1000, -1000, 3000, 2000, 1500); },
                 {0, 0, 1},
                 kAttachSuccess},
        CodeCase{
            "LeaningWallsPartlyCovered",
            [] {
              return MakePyramidFrustum({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 0.5, 0, 1000);
            },
            1,
            [] { return Flat(1000, -1000, 3000, 3000, 900); },
            {0, 0, 1},
            kAttachSuccess},
        // Walls that lean are extended through the aided plane and cut by the roof.
        CodeCase{
            "LeaningWalls",
            [] {
              return MakePyramidFrustum({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, 0.8, 0, 1000);
            },
            1,
            Roof,
            {0, 0, 1},
            kAttachSuccess}),
    [](const auto& info) { return std::string(info.param.name); });

// Every input passes, but there is nowhere to put the body: 51 and no process runs.
TEST(AttachCodes, NullResultPointer) {
  Body box(Box()), roof(Roof());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  CTopolTrack track;
  EXPECT_EQ(builder.CreateAttachment(nullptr, &track), kAttachProcessFailed);
  EXPECT_EQ(track.TrackStruCount(), 0);
}

TEST(AttachCodes, SetAttachDirReplacesTheDirection) {
  Body box(Box()), roof(Roof());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 0.05});
  builder.SetAttachDir({0, 0, 1});
  CBrepBody* raw = nullptr;
  EXPECT_EQ(builder.CreateAttachment(&raw, nullptr), kAttachSuccess);
  Body result(raw);
  EXPECT_NE(result, nullptr);
}

// A partial cover with no chains over the attach face (here: no projected boundary at all).
TEST(AttachCodes, PartialCoverWithoutChains) {
  Body box(Box()), roof(Roof());
  GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
  ASSERT_TRUE(Access::CheckInputData(builder));
  CBrepBody* raw = nullptr;
  EXPECT_FALSE(Access::PartCoverProcessExtend(builder, &raw, nullptr));
  EXPECT_EQ(Access::ErrorCode(builder), kAttachProcessFailed);
  EXPECT_EQ(raw, nullptr);
}

TEST(AttachCodes, NeighbourCylinderOnAnArcPasses) {
  Body column(MakeRoundColumn(0, 0, 400, 0, 1000));
  Body roof(Roof());
  GAttachmentBuilder builder(column.get(), 2, roof.get(), {0, 0, 1});
  EXPECT_TRUE(Access::CheckAttachFace(builder));
}

TEST(AttachCodes, AttachFaceWithOnlyFreeEdgesPasses) {
  Body patch(MakePatch({{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}}));
  Body roof(Roof());
  GAttachmentBuilder builder(patch.get(), 0, roof.get(), {0, 0, 1});
  EXPECT_TRUE(Access::CheckAttachFace(builder));
}

// The checks of CreateAttachment as one call; it clears the code first.
TEST(AttachCodes, CheckInputDataRunsTheChecksInOrder) {
  Body box(Box()), roof(Roof()), behind(Flat(-1000, -1000, 3000, 2000, -500));
  GAttachmentBuilder good(box.get(), 1, roof.get(), {0, 0, 1});
  EXPECT_TRUE(Access::CheckInputData(good));
  EXPECT_EQ(Access::ErrorCode(good), kAttachSuccess);
  GAttachmentBuilder bad(box.get(), 1, behind.get(), {0, 0, 0.05});
  EXPECT_FALSE(Access::CheckInputData(bad));
  EXPECT_EQ(Access::ErrorCode(bad), kAttachDirectionNotOutward);
}

}  // namespace
}  // namespace ormo::test
