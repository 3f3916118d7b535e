#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/face_ditch.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_services.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

constexpr double kDegree = kPi / 180;

CBody* EachFace(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.CreateDitchByEachFace(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                       d.bottomMargin, d.tolerance);
}

// The face context of the main road over the box of ground.
struct FaceContext {
  FaceContext(const MainRoad& d, const CBrepBody& ground) : context(d.Values(ground)) {}
  FaceDitchContext context;
};

// One planar face over the plan rectangle [x0, x1] x [y0, y1] on the plane through the origin
// with the given height function (affine), facing up.
CBrepBody* PlaneFace(double x0, double x1, double y0, double y1,
                     const test::GroundHeight& height = test::FlatHeight) {
  return test::GridGround({x0, x1}, {y0, y1}, height);
}

// ---------------------------------------------------------------------------------------------
// End to end

// Ditch2 on ground of a single horizontal face: the clipped ground is one face, which goes to
// the face-by-face ditch; its slab is trimmed to the trapezoid (the face reaches the top strip).
TEST(FaceDitch, Ditch2OnFlatGroundOfOneFace) {
  Owned<CBrepBody> ground(PlaneFace(-2000, 12000, -3000, 3000));
  const MainRoad d;
  GArchiBodyBuilder builder;
  Owned<CBody> ditch(builder.Ditch2(ground.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                    d.bottomMargin, d.tolerance));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 2.0e10, 6));
  EXPECT_TRUE(test::HasBox(ditch.get(), {{0, -1500, -1000}, {10000, 1500, 0}}, 1e-6));
  EXPECT_EQ(ground->FaceCount(), 1);
}

// The same body wherever the strip lies in plan.
class PlacedFaceDitch : public ::testing::TestWithParam<test::PlacedStrip> {};

TEST_P(PlacedFaceDitch, IsTheTrapezoidalPrism) {
  EXPECT_TRUE(test::BuildsTheStripDitch(GetParam(), [](CBrepBody* ground, const MainRoad& d) {
    Owned<CBrepBody> copy(ground->Clone());
    return EachFace(copy.get(), d);
  }));
}

INSTANTIATE_TEST_SUITE_P(Strips, PlacedFaceDitch, ::testing::ValuesIn(test::StripPlacements()),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing but vertical faces: they are erased from the body given, and nothing is left to dig.
TEST(FaceDitch, GroundOfOnlyVerticalFacesGivesNothingAndLosesThem) {
  Owned<CBrepBody> walls(test::BuildPlanarBody({{0, -1500, -1000},
                                                {10000, -1500, -1000},
                                                {10000, -1500, 0},
                                                {0, -1500, 0},
                                                {0, 1500, -1000},
                                                {10000, 1500, -1000},
                                                {10000, 1500, 0},
                                                {0, 1500, 0}},
                                               {{{0, 1, 2, 3}}, {{5, 4, 7, 6}}}));
  walls->SetIsShell(true);
  ASSERT_EQ(walls->FaceCount(), 2);
  EXPECT_EQ(Owned<CBody>(EachFace(walls.get(), MainRoad())), nullptr);
  EXPECT_EQ(walls->FaceCount(), 0);
}

TEST(FaceDitch, NullForNoGroundOrNoFaces) {
  EXPECT_EQ(EachFace(nullptr, MainRoad()), nullptr);
  Owned<CBrepBody> empty(new CBrepBody());
  EXPECT_EQ(EachFace(empty.get(), MainRoad()), nullptr);
}

// A segment without a direction has no strip: null, and the ground keeps its faces.
TEST(FaceDitch, NullForASegmentWithoutDirection) {
  for (const CVec2<double>& end :
       {CVec2<double>{0, 0}, CVec2<double>{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    MainRoad d;
    d.end = end;
    Owned<CBrepBody> ground(PlaneFace(0, 10000, -1500, 1500));
    EXPECT_EQ(Owned<CBody>(EachFace(ground.get(), d)), nullptr);
    EXPECT_EQ(ground->FaceCount(), 1);
  }
}

// A piece that misses the core strip (|y| <= 400) adds nothing, the other one is dug.
TEST(FaceDitch, APieceBesideTheCoreStripAddsNothing) {
  const MainRoad d;
  Owned<CBrepBody> ground(PlaneFace(0, 10000, -1500, 1500));
  Owned<CBrepBody> beside(PlaneFace(0, 10000, 3000, 4000));
  EXPECT_EQ(Owned<CBody>(EachFace(beside.get(), d)), nullptr);
  ground->MergeBody(beside.get());
  EXPECT_TRUE(
      test::IsDitchSolid(Owned<CBody>(EachFace(ground.get(), d)).get(), d.PrismVolume(), 6));
}

// Two faces of a crease along the ditch (each inside the top strip): the pieces of both faces
// are united into one trench.
TEST(FaceDitch, FacePiecesAreUnited) {
  const MainRoad d;
  Owned<CBrepBody> ground(test::GridGround({0, 4000, 10000}, {-1500, 1500}));
  EXPECT_TRUE(
      test::IsDitchSolid(Owned<CBody>(EachFace(ground.get(), d)).get(), d.PrismVolume(), 6));
}

// ---------------------------------------------------------------------------------------------
// Planar faces

// Inside the bottom strip the slab is not trimmed: the face's box moved down by the depth.
TEST(FaceDitch, AFaceInsideTheBottomStripKeepsItsSlab) {
  const MainRoad d;
  Owned<CBrepBody> ground(PlaneFace(0, 10000, -400, 400));
  Owned<CBody> ditch(EachFace(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 10000.0 * 800 * d.depth, 6));
  EXPECT_TRUE(test::HasBox(ditch.get(), {{0, -400, -1000}, {10000, 400, 0}}, 1e-6));
}

// Reaching 0.01 beyond half the bottom width (500), the slab is cut by the trapezoid: the slab's
// rectangle loses a corner triangle of legs 0.01 on each side at the bottom (the trapezoid's
// sides fall at 45 degrees to 500 from the axis at the depth).
TEST(FaceDitch, AFaceJustBeyondTheBottomStripIsTrimmedToTheTrapezoid) {
  const MainRoad d;
  const double half = d.BottomWidth() / 2 + 0.01;
  Owned<CBrepBody> ground(PlaneFace(0, 10000, -half, half));
  FaceContext c(d, *ground);
  Owned<CBrepBody> shell(ground->GetFace(0)->CreateShell(true));
  EXPECT_TRUE(FaceLeavesBottomStrip(c.context, *shell));
  const double area = 2 * half * d.depth - 2 * (0.5 * 0.01 * 0.01);
  EXPECT_TRUE(
      test::IsDitchSolid(Owned<CBody>(EachFace(ground.get(), d)).get(), area * 10000, -1, 1e-12));
}

// Exactly at half the bottom width the face stays inside the bottom strip.
TEST(FaceDitch, TheBottomStripEndsAtHalfTheBottomWidth) {
  const MainRoad d;
  Owned<CBrepBody> ground(PlaneFace(0, 10000, -500, 500));
  FaceContext c(d, *ground);
  Owned<CBrepBody> shell(ground->GetFace(0)->CreateShell(true));
  EXPECT_FALSE(FaceLeavesBottomStrip(c.context, *shell));
}

// A face wider than the top strip is cut to the whole trapezoid over its length.
TEST(FaceDitch, AWideFaceIsCutToTheTrapezoid) {
  const MainRoad d;
  Owned<CBrepBody> ground(PlaneFace(0, 10000, -3000, 3000));
  Owned<CBody> ditch(EachFace(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
  EXPECT_TRUE(test::HasMainRoadWalls(*static_cast<const CBrepBody*>(ditch.get()),
                                     CCoord3<double>({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1})));
}

// Tilted across the axis by theta, the face's widths are measured in its own plane: the top
// edge spans 3000 / cos(theta) on the face, which is the plan width 3000, and the trapezoid
// 3000 / cos(theta) and 1000 / cos(theta) wide lies depth deep along the face's normal.
TEST(FaceDitch, AFaceTiltedAcrossTheAxisTakesItsWidthsInItsPlane) {
  const MainRoad d;
  const double theta = 20 * kDegree;
  Owned<CBrepBody> ground(
      PlaneFace(0, 10000, -3000, 3000, [theta](double, double y) { return y * std::tan(theta); }));
  Owned<CBody> ditch(EachFace(ground.get(), d));
  const double area = (d.TopWidth() + d.BottomWidth()) / 2 / std::cos(theta) * d.depth;
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), area * 10000, 6));
  ASSERT_NE(ditch, nullptr);
  // The top edge's ends lie on the face at y = -+1500 in plan (the highest point is the left
  // one), so they are 3000 / cos(theta) apart on it.
  const CBox3<double> box = ditch->Box();
  EXPECT_NEAR(box.min.y, -1500, 1e-6);
  EXPECT_NEAR(box.max.y, 1500, 1e-6);
  EXPECT_NEAR(box.max.z, 1500 * std::tan(theta), 1e-6);
}

// The record's corners: the trapezoid in its frame.
TEST(FaceDitch, FaceSectionRecordIsTheTrapezoid) {
  const DitchSectionRecord r =
      MakeFaceSectionRecord({0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {5, 0, 2}, 3000, 1000, 1000);
  EXPECT_EQ(r.frame.origin, CVec3<double>(5, 0, 2));
  const CVec2<double> expected[4] = {{1500, 0}, {-1500, 0}, {-500, -1000}, {500, -1000}};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.corners[k], expected[k]) << k;
  EXPECT_FALSE(r.fixed);
  EXPECT_FALSE(r.split);
  EXPECT_EQ(r.edge, nullptr);
}

// When the face's slab cannot be made, its shell is swept straight down by |N.z| depth: a face
// rising at 60 degrees along the ditch sinks by half the depth.
TEST(FaceDitch, AFaceWhoseSlabFailsSinksByItsNormalsRise) {
  const MainRoad d;
  const double slope = 60 * kDegree;
  Owned<CBrepBody> ground(
      PlaneFace(0, 1000, -400, 400, [slope](double x, double) { return x * std::tan(slope); }));
  FaceContext c(d, *ground);
  int calls = 0;
  c.context.builders.faceSlab = [&calls](CBrepBody*, int) -> CBody* {
    ++calls;
    return nullptr;
  };
  Owned<CBody> piece(BuildFaceDitchPiece(c.context, ground.get(), 0));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(test::IsDitchSolid(piece.get(), 1000.0 * 800 * (d.depth / 2), -1));
  ASSERT_NE(piece, nullptr);
  EXPECT_NEAR(piece->Box().min.z, -d.depth / 2, 1e-6);
  EXPECT_NEAR(piece->Box().max.z, 1000 * std::tan(slope), 1e-6);
}

// A face within g_AngleEpsilon of vertical has no width in its own plane: no piece rather than
// widths divided by nearly zero (CreateDitchByEachFace erases such faces before).
TEST(FaceDitch, ANearlyVerticalFaceGivesNoPiece) {
  const MainRoad d;
  const double lean = 0.5 * g_AngleEpsilon;
  Owned<CBrepBody> ground(test::BuildPlanarBody(
      {{0, 0, 0}, {1000, 0, 0}, {1000, lean * 1000, 1000}, {0, lean * 1000, 1000}},
      {{{0, 1, 2, 3}}}));
  ground->SetIsShell(true);
  FaceContext c(d, *ground);
  EXPECT_EQ(Owned<CBody>(BuildFaceDitchPiece(c.context, ground.get(), 0)), nullptr);
  EXPECT_EQ(Owned<CBody>(BuildFaceDitchPiece(c.context, ground.get(), 1)), nullptr);
  EXPECT_EQ(Owned<CBody>(BuildFaceDitchPiece(c.context, nullptr, 0)), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Curved faces

// A cylinder face of the ground across the strip; the offset-shell ditch is replaced by a box
// carrying the given tolerance.
class CurvedFace : public ::testing::Test {
 protected:
  void SetUp() override {
    ground.reset(test::CylinderGround(50000, {0, 10000}, {-1500, 1500}));
    ASSERT_NE(ground, nullptr);
    ASSERT_EQ(ground->FaceCount(), 1);
  }
  CBody* PieceWithOffsetTolerance(double tolerance) {
    FaceContext c(d, *ground);
    c.context.builders.offsetShellDitch = [tolerance](CBrepBody*) -> CBody* {
      CBrepBody* box = test::BoxBody(10, 10, 10);
      box->SetDistEpsilon(tolerance);
      return box;
    };
    return BuildFaceDitchPiece(c.context, ground.get(), 0);
  }

  MainRoad d;
  Owned<CBrepBody> ground;
};

TEST_F(CurvedFace, AnOffsetDitchExactlyOneHundredLooseIsAccepted) {
  Owned<CBody> piece(PieceWithOffsetTolerance(100.0));
  ASSERT_NE(piece, nullptr);
  EXPECT_NEAR(BodyVolume(*piece), 1000.0, 1e-6);
}

TEST_F(CurvedFace, AnOffsetDitchLooserThanOneHundredGivesWayToTheExtrusionDitch) {
  Owned<CBody> piece(PieceWithOffsetTolerance(std::nextafter(100.0, 200.0)));
  Owned<CBrepBody> shell(ground->GetFace(0)->CreateShell(true));
  GArchiBodyBuilder builder;
  Owned<CBody> extruded(builder.CreateDitchBodyByExtrude(shell.get(), d.start, d.end, d.depth,
                                                         d.coreWidth, d.topMargin, d.bottomMargin));
  ASSERT_NE(extruded, nullptr);
  EXPECT_TRUE(test::IsDitchSolid(piece.get(), BodyVolume(*extruded), -1, 1e-6));
}

// Through the default builders: the offset-shell ditch of the curved face, close to the prism
// (the ground sags by at most 22.5 mm across the strip).
TEST_F(CurvedFace, IsDugByTheOffsetShellDitch) {
  Owned<CBody> ditch(EachFace(ground.get(), d));
  ASSERT_NE(ditch, nullptr);
  EXPECT_TRUE(ditch->IsValid(0x101F));
  EXPECT_NEAR(BodyVolume(*ditch), d.PrismVolume(), 0.01 * d.PrismVolume());
}

}  // namespace
}  // namespace ormo
