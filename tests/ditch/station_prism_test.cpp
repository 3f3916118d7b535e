#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/body_services.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

// The main road along the x axis: 3000 wide at the top, 1000 at the bottom, 1000 deep.
const RegularRecordContext kRoad{{0, 1, 0}, 3000, 1100, 100, 1000};
const StationContext kAxis{{0, 0}, {1, 0}};
// The trapezoid's area.
constexpr double kSectionArea = (3000.0 + 1000.0) / 2 * 1000;

// A vertical main-road section at (x, 0, z), across the plan direction `across`.
DitchSectionRecord At(double x, double z = 0, CVec2<double> across = {0, 1}, bool fixed = false) {
  DitchSectionRecord r = test::VerticalSection({x, 0, z}, across);
  r.fixed = fixed;
  return r;
}

DitchSectionRow Row(const std::vector<double>& xs) {
  DitchSectionRow row;
  for (double x : xs) row.push_back(At(x));
  return row;
}

std::vector<double> OriginXs(const DitchSectionRow& list) {
  std::vector<double> xs;
  for (const DitchSectionRecord& r : list) xs.push_back(r.frame.origin.x);
  return xs;
}

// ---------------------------------------------------------------------------------------------
// The station prism

// N sections: 4 (N - 1) sides and two ends, 4 N section edges and 4 (N - 1) joining edges, every
// edge between two faces; the prism of the trapezoid over the row's length.
class StationPrism : public ::testing::TestWithParam<int> {};

TEST_P(StationPrism, HasTheTopologyOfTheRow) {
  const int n = GetParam();
  std::vector<double> xs;
  for (int i = 0; i < n; ++i) xs.push_back(10000.0 * i / (n - 1));
  Owned<CBrepBody> prism(BuildStationPrism(Row(xs)));
  ASSERT_NE(prism, nullptr);
  EXPECT_EQ(prism->FaceCount(), 4 * (n - 1) + 2);
  EXPECT_EQ(prism->EdgeCount(), 4 * n + 4 * (n - 1));
  for (int i = 0; i < prism->EdgeCount(); ++i) {
    EXPECT_GE(prism->GetEdge(i)->GetFaceIndex(0), 0) << "edge " << i;
    EXPECT_GE(prism->GetEdge(i)->GetFaceIndex(1), 0) << "edge " << i;
  }
  EXPECT_TRUE(test::IsDitchSolid(prism.get(), kSectionArea * 10000, 6, 1e-9));
}

INSTANTIATE_TEST_SUITE_P(Sections, StationPrism, ::testing::Values(2, 3, 5));

// Face 1 is the -X side wall between sections 0 and 1 over the global corners 1, 2, 6, 5: its
// last coedge runs from 5 back to 1, against the edge that runs from 1 to 5.
TEST(StationPrism, ACoedgeFromTheHigherCornerRunsAgainstItsEdge) {
  Owned<CBrepBody> prism(BuildStationPrism(Row({0, 10000})));
  ASSERT_NE(prism, nullptr);
  const CFace* face = prism->GetFace(1);
  const CCoedgeEx* back = face->GetCoedgeEx(0, 3);
  const CCoedgeEx* down = face->GetCoedgeEx(0, 0);
  EXPECT_FALSE(back->GetEdgeSameDir());
  EXPECT_TRUE(down->GetEdgeSameDir());  // 1 -> 2
  const CCurve3d* edge = prism->GetEdge(back->GetEdgeIndex())->Curve();
  const DitchSectionRow row = Row({0, 10000});
  EXPECT_LT((edge->StartPoint() - row[0].Corner(1)).Length(), 1e-9);
  EXPECT_LT((edge->EndPoint() - row[1].Corner(1)).Length(), 1e-9);
}

// The fallback prism: the middle record, turned, becomes regular like the others and then lies
// on the line through them, so it is dropped and two sections remain.
TEST(RegularPrism, DropsTheMiddleOfThreeRegularSections) {
  DitchSectionRow list = {At(0), At(5000, 0, {0.3, 1}), At(10000)};
  Owned<CBrepBody> prism(BuildRegularPrism(list, kRoad));
  EXPECT_EQ(list.size(), 2u);
  for (const DitchSectionRecord& r : list) EXPECT_TRUE(r.regular);
  EXPECT_TRUE(test::IsDitchSolid(prism.get(), kSectionArea * 10000, 6, 1e-9));
  ASSERT_NE(prism, nullptr);
  EXPECT_EQ(prism->FaceCount(), 6);
}

// ---------------------------------------------------------------------------------------------
// The ground column

TEST(GroundColumn, OnePieceIsSweptWhole) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBody> column(MakeGroundColumn(ground.get(), {0, 0, 0}, {0, 0, -500}));
  ASSERT_NE(column, nullptr);
  EXPECT_TRUE(column->IsStrictlyValid());
  EXPECT_NEAR(BodyVolume(*column), 14000.0 * 6000 * 500, 1e-3);
}

// Two pieces are swept one by one and copied into one body: two lumps, the sum of their volumes.
TEST(GroundColumn, TwoPiecesGiveTwoLumps) {
  Owned<CBrepBody> ground(test::TwoPieceGround());
  std::vector<CBrepBody*> pieces = EraseVerticalFacesAndDecompose(*ground);
  test::OwnedAll<CBrepBody> holdPieces{pieces};
  EXPECT_EQ(pieces.size(), 2u);
  Owned<CBody> column(MakeGroundColumn(ground.get(), {0, 0, 0}, {0, 0, -500}));
  ASSERT_NE(column, nullptr);
  std::vector<CBrepBody*> lumps;
  test::OwnedAll<CBrepBody> hold{lumps};
  CBrepBody::DecomposedIntoConnectedBodys(static_cast<const CBrepBody*>(column.get()), lumps);
  ASSERT_EQ(lumps.size(), 2u);
  for (CBrepBody* lump : lumps) EXPECT_TRUE(test::IsDitchSolid(lump, 7000.0 * 6000 * 500, 6));
  EXPECT_NEAR(BodyVolume(*column), 2 * 7000.0 * 6000 * 500, 1e-3);
}

TEST(GroundColumn, ErasingTheVerticalFacesOfABoxLeavesTwoPieces) {
  Owned<CBrepBody> box(test::BoxBody(1000, 1000, 100));
  std::vector<CBrepBody*> pieces = EraseVerticalFacesAndDecompose(*box);
  test::OwnedAll<CBrepBody> hold{pieces};
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0]->FaceCount(), 1);
  EXPECT_EQ(box->FaceCount(), 6);  // the box itself is left as it was
}

TEST(PointInBody, CountsTheBoundaryAsInside) {
  Owned<CBrepBody> box(test::BoxBody(1000, 1000, 100));
  EXPECT_TRUE(PointInBody({500, 500, 50}, box.get()));
  EXPECT_TRUE(PointInBody({500, 500, 100}, box.get()));
  EXPECT_FALSE(PointInBody({500, 500, 101}, box.get()));
  EXPECT_FALSE(PointInBody({500, 500, 50}, nullptr));
}

// The last face in face order whose surface the ray meets gives the hit, wherever the point
// lies over the ground; a ray that meets no surface gives its start.
TEST(RayHitOnBody, TheLastFaceMetWins) {
  Owned<CBrepBody> ground(test::TwoPieceGround());
  const CVec3<double> hit = RayHitOnBody(*ground, {1000, 0, -50}, {0, 0, 1});
  EXPECT_NEAR(hit.z, 100, 1e-9);
  EXPECT_NEAR(hit.x, 1000, 1e-9);
  const CVec3<double> missed = RayHitOnBody(*ground, {1000, 0, -50}, {1, 0, 0});
  EXPECT_EQ(missed.z, -50);
  EXPECT_EQ(missed.x, 1000);
}

// Corner 0 under the ground moves up along Y to it; a corner on the ground stays.
TEST(LiftBuriedTopCorners, MovesBuriedCornersUpToTheGround) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBody> column(MakeGroundColumn(ground.get(), {0, 0, 0}, {0, 0, -20000}));
  DitchSectionRow list = {At(1000, -100), At(3000, 0)};
  LiftBuriedTopCorners(list, column.get(), *ground);
  EXPECT_NEAR(list[0].Corner(0).z, 0, 1e-9);
  EXPECT_NEAR(list[0].Corner(1).z, 0, 1e-9);
  EXPECT_NEAR(list[0].corners[0].x, 1500, 1e-9);
  EXPECT_NEAR(list[0].corners[0].y, 100, 1e-9);
  EXPECT_NEAR(list[0].corners[3].y, -1000, 1e-12);  // the bottom stays
  EXPECT_EQ(list[1].corners[0].y, 0);
  EXPECT_EQ(list[1].corners[1].y, 0);
}

// ---------------------------------------------------------------------------------------------
// End extension, thinning, long lists, side lines

TEST(RecordSpan, ReadsTheSecondAndTheSecondToLast) {
  EXPECT_EQ(RecordSpan(kAxis, Row({0, 100, 1100})), 0);
  EXPECT_EQ(RecordSpan(kAxis, Row({-500, 0, 1000, 1500})), 1000);
  EXPECT_EQ(MinimumRecordSpacing(kAxis, Row({-500, 0, 1000, 1500})), 40);
  EXPECT_EQ(MinimumRecordSpacing(kAxis, Row({-500, 0, 40000, 40500})), 40);
  EXPECT_NEAR(MinimumRecordSpacing(kAxis, Row({-500, 0, 50000, 50500})), 50, 1e-12);
}

struct ThinCase {
  const char* name;
  bool firstFixed, secondFixed;
  std::vector<double> kept;
};

class Thinning : public ::testing::TestWithParam<ThinCase> {};

// Neighbours 30 apart, closer than the minimum spacing 40 of a span of 1000.
TEST_P(Thinning, DropsOneOfTwoCloseNeighbours) {
  const ThinCase& c = GetParam();
  DitchSectionRow list = {At(-500, 0, {0, 1}, true), At(0, 0, {0, 1}, c.firstFixed),
                          At(30, 0, {0, 1}, c.secondFixed), At(1000, 0, {0, 1}, true),
                          At(1500, 0, {0, 1}, true)};
  ThinRecords(kAxis, list);
  EXPECT_EQ(OriginXs(list), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Thinning,
    ::testing::Values(ThinCase{"FreeThenFixed", false, true, {-500, 30, 1000, 1500}},
                      ThinCase{"BothFixed", true, true, {-500, 0, 1000, 1500}},
                      ThinCase{"BothFree", false, false, {-500, 0, 1000, 1500}},
                      ThinCase{"FixedThenFree", true, false, {-500, 0, 1000, 1500}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Thinning, ARowOfCloseRecordsKeepsEveryFortieth) {
  DitchSectionRow list;
  for (int i = 0; i <= 100; ++i) list.push_back(At(10.0 * i));
  ThinRecords(kAxis, list);
  EXPECT_EQ(OriginXs(list), (std::vector<double>{0,   40,  80,  120, 160, 200, 240, 280, 320,
                                                 360, 400, 440, 480, 520, 560, 600, 640, 680,
                                                 720, 760, 800, 840, 880, 920, 960, 1000}));
}

TEST(LongLists, TwentyRecordsBecomeRegularNineteenDoNot) {
  for (int n : {19, 20}) {
    DitchSectionRow list;
    for (int i = 0; i < n; ++i) list.push_back(At(100.0 * i, 0, {0.2, 1}));
    EXPECT_EQ(RegularizeLongList(kRoad, list), n == 20);
    for (const DitchSectionRecord& r : list) {
      EXPECT_EQ(r.regular, n == 20) << n;
      EXPECT_NEAR(std::fabs(r.frame.X.y), n == 20 ? 1.0 : 1 / std::sqrt(1.04), 1e-12) << n;
    }
  }
}

// The distance of each top corner from its bottom corner, over the nominal one.
std::vector<double> SideLengthRatios(const DitchSectionRow& list) {
  const double nominal = std::hypot(1000.0, 1000.0);
  std::vector<double> ratios;
  for (const DitchSectionRecord& r : list) {
    ratios.push_back((r.Corner(0) - r.Corner(3)).Length() / nominal);
    ratios.push_back((r.Corner(1) - r.Corner(2)).Length() / nominal);
  }
  return ratios;
}

TEST(SideLines, LengthenedThreeAndAHalfTimesAndPulledBackToOnePointOhFive) {
  DitchSectionRow list = Row({0, 10000});
  MoveTopCornersAlongSides(list, 2.5);
  for (double ratio : SideLengthRatios(list)) EXPECT_NEAR(ratio, 3.5, 1e-12);
  EXPECT_NEAR(list[0].corners[0].x, 1500 + 2.5 * 1000, 1e-9);
  EXPECT_NEAR(list[0].corners[0].y, 2500, 1e-9);
  MoveTopCornersAlongSides(list, -0.7);
  for (double ratio : SideLengthRatios(list)) EXPECT_NEAR(ratio, 1.05, 1e-12);
}

const CBox3<double> kGroundBox{{-2000, -3000, 0}, {12000, 3000, 0}};

EndExtensionContext Ends(const CBox3<double>& clipped, const CBox3<double>& ground) {
  return {kAxis, {10000, 0}, 10000, clipped, ground};
}

// The start lies in the caller's ground box and the end in the clipped box: the end copies go
// back (forward) by half the segment plus the first (last) record's distance from start (end).
TEST(EndExtension, CopiesReachPastBothEndsByHalfTheSegment) {
  DitchSectionRow list = {At(1000, 0, {0, 1}, true), At(9000)};
  ExtendEndRecords(Ends(kGroundBox, kGroundBox), list);
  EXPECT_EQ(OriginXs(list), (std::vector<double>{1000 - 6000, 1000, 9000, 9000 + 6000}));
  EXPECT_TRUE(list.front().fixed);  // a copy keeps every field but its origin
  EXPECT_EQ(list.front().corners[2].x, list[1].corners[2].x);
}

// Outside, the copies move by the larger of half the clipped box's diagonal and a tenth of the
// span; the start is tested against the caller's ground box, the end against the clipped box.
TEST(EndExtension, OutsideTheBoxesCopiesMoveByTheExtension) {
  const CBox3<double> clipped{{0, -1500, 0}, {8000, 1500, 0}};  // diagonal 8544.0
  const double ext = 0.5 * clipped.Diagonal();
  DitchSectionRow list = {At(1000), At(9000)};
  ExtendEndRecords(Ends(clipped, kGroundBox), list);
  EXPECT_NEAR(list.front().frame.origin.x, 1000 - 6000, 1e-9);  // start in the ground box
  EXPECT_NEAR(list.back().frame.origin.x, 9000 + ext, 1e-9);    // end off the clipped box
  const CBox3<double> east{{500, -3000, 0}, {12000, 3000, 0}};
  DitchSectionRow other = {At(1000), At(9000)};
  ExtendEndRecords(Ends(kGroundBox, east), other);
  EXPECT_NEAR(other.front().frame.origin.x, 1000 - 0.5 * kGroundBox.Diagonal(), 1e-9);
  EXPECT_NEAR(other.back().frame.origin.x, 9000 + 6000, 1e-9);
  DitchSectionRow empty;
  ExtendEndRecords(Ends(kGroundBox, kGroundBox), empty);
  EXPECT_TRUE(empty.empty());
}

// Without overlaps the side lines stay 3.5 times as long; two fixed records that overlap stay
// (fixed records are not dropped) and pull every top back to 1.05 times.
TEST(ShapeStationRecords, PullsBackOnlyWhereRecordsStillOverlap) {
  DitchSectionRow apart = {At(1000, 0, {0, 1}, true), At(9000, 0, {0, 1}, true)};
  ShapeStationRecords(kRoad, Ends(kGroundBox, kGroundBox), apart);
  ASSERT_EQ(apart.size(), 4u);
  for (double ratio : SideLengthRatios(apart)) EXPECT_NEAR(ratio, 3.5, 1e-9);

  DitchSectionRow crossing = {At(1000, 0, {0.5, 1}, true), At(1200, 0, {-0.5, 1}, true),
                              At(9000, 0, {0, 1}, true)};
  ASSERT_TRUE(SectionOutlinesOverlap(crossing[0], crossing[1]));
  ShapeStationRecords(kRoad, Ends(kGroundBox, kGroundBox), crossing);
  ASSERT_EQ(crossing.size(), 5u);
  for (double ratio : SideLengthRatios(crossing)) EXPECT_NEAR(ratio, 1.05, 1e-9);
}

TEST(AnyRecordsOverlap, ComparesEveryPair) {
  EXPECT_FALSE(AnyRecordsOverlap(Row({0, 5000, 10000})));
  DitchSectionRow list = {At(0), At(5000), At(10000, 0, {0.5, 1}), At(10200, 0, {-0.5, 1})};
  EXPECT_TRUE(AnyRecordsOverlap(list));
  EXPECT_FALSE(AnyRecordsOverlap({}));
}

TEST(BoxContainsPoint, TakesTheToleranceOnEveryAxis) {
  const CBox3<double> box{{0, 0, 0}, {1, 1, 1}};
  EXPECT_TRUE(BoxContainsPoint(box, {1, 1, 1}, 0));
  EXPECT_FALSE(BoxContainsPoint(box, {1.1, 0.5, 0.5}, 0));
  EXPECT_TRUE(BoxContainsPoint(box, {1.1, 0.5, 0.5}, 0.2));
  EXPECT_FALSE(BoxContainsPoint(box, {0.5, 0.5, -0.3}, 0.2));
}

}  // namespace
}  // namespace ormo
