#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "archi/archi_test_access.h"
#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/body_services.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The station-record ditch of the main road through the seven-value Ditch.
CBody* StationDitch(CBrepBody* ground, const MainRoad& d, double sampleStep = 1000,
                    double reserved = 0) {
  GArchiBodyBuilder builder;
  return builder.Ditch(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin, d.bottomMargin,
                       sampleStep, d.tolerance, reserved);
}

CBody* Single(CBrepBody* ground, const MainRoad& d, double sampleStep = 1000) {
  GArchiBodyBuilder builder;
  return builder.SingleDitch(ground, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                             d.bottomMargin, sampleStep, d.tolerance, 0);
}

const CBrepBody* Brep(const Owned<CBody>& body) {
  return static_cast<const CBrepBody*>(body.get());
}

// A vertical face (one face shell) standing along the ditch at y = 1000 over x in [0, 1000],
// z in [-50, 50]: inside the strip, off the centre line.
CBrepBody* WallAlongTheDitch() {
  Owned<CBrepBody> box(test::BoxBody(1000, 1, 100));
  CBrepBody* wall = box->GetFace(2)->CreateShell(false);  // the face y = 0
  wall->Translate({0, 1000, -50});
  return wall;
}

// ---------------------------------------------------------------------------------------------
// The seven-value Ditch end to end

// On flat ground the trench is the trapezoidal prism (3000 + 1000) / 2 * 1000 * 10000; on ground
// inclined along or across the ditch its sections stand on the ground and their depth is taken
// along the ground's normal, so the volume grows by sqrt(1 + 0.1^2) as in the section-loft
// ditch. Six faces once coplanar neighbours are merged.
struct GroundCase {
  const char* name;
  CVec2<double> gradient;  // dz/dx, dz/dy
};

class StationDitchOnPlanes : public ::testing::TestWithParam<GroundCase> {};

TEST_P(StationDitchOnPlanes, IsThePrismUnderTheGround) {
  const CVec2<double> g = GetParam().gradient;
  Owned<CBrepBody> ground(
      test::TwoFaceGround([g](double x, double y) { return g.x * x + g.y * y; }));
  Owned<CBrepBody> before(ground->Clone());
  const MainRoad d;
  const double volume = d.PrismVolume() * std::sqrt(1 + g * g);
  Owned<CBody> ditch(StationDitch(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), volume, 6, 1e-9));
  EXPECT_TRUE(test::IsUnchanged(*ground, *before));
  // The ground has no vertical face: the seven-value form is SingleDitch on the whole ground.
  Owned<CBody> single(Single(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(single.get(), volume, 6, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Grounds, StationDitchOnPlanes,
                         ::testing::Values(GroundCase{"Flat", {0, 0}},
                                           GroundCase{"InclinedAlong", {0.1, 0}},
                                           GroundCase{"InclinedAcross", {0, 0.1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StationDitch, ReservedHasNoEffect) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  const MainRoad d;
  for (double reserved : {0.0, -1.0, 1e9, kNaN}) {
    Owned<CBody> ditch(StationDitch(ground.get(), d, 1000, reserved));
    EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6, 1e-9)) << reserved;
  }
}

// A vertical face off the centre line parts the ground: it is erased, each piece gets its own
// ditch, and the two are copied into one body as two lumps of half the prism each.
TEST(StationDitch, PiecesApartGiveOneLumpEach) {
  Owned<CBrepBody> ground(test::TwoPieceGround());
  Owned<CBrepBody> wall(WallAlongTheDitch());
  ground->MergeBody(wall.get());
  const MainRoad d;
  Owned<CBody> ditch(StationDitch(ground.get(), d));
  ASSERT_NE(ditch, nullptr);
  EXPECT_TRUE(ditch->IsStrictlyValid());
  EXPECT_NEAR(BodyVolume(*ditch), d.PrismVolume(), 1e-9 * d.PrismVolume());
  std::vector<CBrepBody*> lumps;
  CBrepBody::DecomposedIntoConnectedBodys(Brep(ditch), lumps);
  test::OwnedAll<CBrepBody> hold{lumps};
  ASSERT_EQ(lumps.size(), 2u);
  for (CBrepBody* lump : lumps) EXPECT_TRUE(test::IsDitchSolid(lump, d.PrismVolume() / 2, 6, 1e-9));
}

TEST(VerticalFaces, TheCentreLineKeepsTheFacesItCrosses) {
  // The box [0, 10000] x [-1500, 1500] x [-500, 0]: the centre line crosses its end faces x = 0
  // and x = 10000 and runs beside its long sides y = -1500 and y = 1500 (faces 2 and 4).
  Owned<CBrepBody> box(test::BoxBody(10000, 3000, 500));
  box->Translate({0, -1500, -500});
  const MainRoad d;
  EXPECT_EQ(VerticalFacesOffTheCentreLine(*box, d.start, d.end, d.tolerance),
            (std::vector<int>{2, 4}));
  // A flat ground has no vertical face to erase.
  Owned<CBrepBody> ground(test::TwoFaceGround());
  EXPECT_TRUE(VerticalFacesOffTheCentreLine(*ground, d.start, d.end, d.tolerance).empty());
}

// ---------------------------------------------------------------------------------------------
// Input that gives no ditch

struct NullCase {
  const char* name;
  CVec2<double> start, end;
  double tolerance;
};

class StationDitchInput : public ::testing::TestWithParam<NullCase> {};

TEST_P(StationDitchInput, GivesNull) {
  const NullCase& c = GetParam();
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBrepBody> before(ground->Clone());
  MainRoad d;
  d.start = c.start;
  d.end = c.end;
  d.tolerance = c.tolerance;
  Owned<CBody> seven(StationDitch(ground.get(), d));
  Owned<CBody> single(Single(ground.get(), d));
  EXPECT_EQ(seven, nullptr);
  EXPECT_EQ(single, nullptr);
  EXPECT_TRUE(test::IsUnchanged(*ground, *before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationDitchInput,
    ::testing::Values(NullCase{"StartIsEnd", {5000, 0}, {5000, 0}, 0.0001},
                      NullCase{"ZeroTolerance", {0, 0}, {10000, 0}, 0},
                      NullCase{"NegativeTolerance", {0, 0}, {10000, 0}, -1},
                      NullCase{"NaNTolerance", {0, 0}, {10000, 0}, kNaN},
                      NullCase{"InfiniteTolerance", {0, 0}, {10000, 0}, kInf},
                      NullCase{"NaNStart", {kNaN, 0}, {10000, 0}, 0.0001},
                      NullCase{"InfiniteEnd", {0, 0}, {kInf, 0}, 0.0001},
                      NullCase{"StripMissesTheGround", {0, 50000}, {10000, 50000}, 0.0001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StationDitchInput, NullGround) {
  EXPECT_EQ(Owned<CBody>(StationDitch(nullptr, MainRoad())), nullptr);
  EXPECT_EQ(Owned<CBody>(Single(nullptr, MainRoad())), nullptr);
}

// A piece inside the strip that the centre plane does not meet (y in [200, 1500]) has no
// crossing and no profile: fewer than two records.
TEST(StationDitchInput, APieceOffTheCentrePlaneHasNoRecords) {
  Owned<CBrepBody> ground(test::GridGround({-2000, 12000}, {200, 3000}));
  Owned<CBody> ditch(Single(ground.get(), MainRoad()));
  EXPECT_EQ(ditch, nullptr);
}

// ---------------------------------------------------------------------------------------------
// DitchMultiple

CBody* Multiple(CBrepBody* ground, double topWidth = 3000, double bottomWidth = 1000) {
  GArchiBodyBuilder builder;
  const MainRoad d;
  return GArchiBodyBuilderTestAccess::DitchMultiple(builder, ground, d.start, d.end, d.depth,
                                                    topWidth, bottomWidth);
}

TEST(DitchMultiple, AGroundWithoutFacesGivesAnEmptyBody) {
  Owned<CBrepBody> empty(new CBrepBody());
  for (CBrepBody* ground : {empty.get(), static_cast<CBrepBody*>(nullptr)}) {
    Owned<CBody> ditch(Multiple(ground));
    ASSERT_NE(ditch, nullptr);
    EXPECT_TRUE(ditch->IsEmpty());
  }
}

// Each face's shell gives the box of the top width under its part of the strip (the ground and
// its offset both clipped to the top width); the two boxes meet at x = 5000 and unite.
TEST(DitchMultiple, UnitesThePiecesOfTheFaces) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBody> ditch(Multiple(ground.get()));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 3000.0 * 1000 * 10000, 6, 1e-9));
}

// A face that gives no piece (off the strip) leaves the union so far as it is.
TEST(DitchMultiple, AFaceWithoutAPieceIsLeftOut) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBrepBody> far(test::GridGround({0, 1000}, {40000, 41000}));
  ground->MergeBody(far.get());
  Owned<CBody> ditch(Multiple(ground.get()));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), 3000.0 * 1000 * 10000, 6, 1e-9));
}

}  // namespace
}  // namespace ormo
