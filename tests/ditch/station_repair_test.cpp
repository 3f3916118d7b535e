#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/vec.h"

namespace ormo {
namespace {

// The main road along the x axis: 3000 wide at the top, 1000 at the bottom, 1000 deep.
const RegularRecordContext kRoad{{0, 1, 0}, 3000, 1100, 100, 1000};
const StationContext kAxis{{0, 0}, {1, 0}};

// A regular section of the main road at p.
DitchSectionRecord Regular(const CVec3<double>& p) {
  DitchSectionRecord r;
  MakeRegularRecordAt(kRoad, r, p);
  return r;
}

// A vertical section at (x, y, z) across the plan direction `across` (not regular).
DitchSectionRecord Across(double x, double y, double z, CVec2<double> across, bool fixed) {
  DitchSectionRecord r = test::VerticalSection({x, y, z}, across);
  r.split = false;
  r.fixed = fixed;
  return r;
}

std::vector<double> OriginXs(const DitchSectionRow& list) {
  std::vector<double> xs;
  for (const DitchSectionRecord& r : list) xs.push_back(r.frame.origin.x);
  return xs;
}

void ExpectCorners(const DitchSectionRecord& r, const CVec2<double> (&expected)[4], double tol) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.corners[k].x, expected[k].x, tol) << "corner " << k;
    EXPECT_NEAR(r.corners[k].y, expected[k].y, tol) << "corner " << k;
  }
}

const CVec2<double> kNominal[4] = {{1500, 0}, {-1500, 0}, {-500, -1000}, {500, -1000}};

// ---------------------------------------------------------------------------------------------
// Regular sections

TEST(RegularRecord, IsTheNominalTrapezoidStandingAcrossTheSegment) {
  DitchSectionRecord r = Regular({2500, 40, 7});
  EXPECT_EQ(r.frame.origin, (CVec3<double>{2500, 40, 7}));
  EXPECT_EQ(r.frame.X, (CVec3<double>{0, 1, 0}));
  EXPECT_EQ(r.frame.Y, (CVec3<double>{0, 0, 1}));
  EXPECT_EQ(r.frame.Z, (CVec3<double>{1, 0, 0}));
  ExpectCorners(r, kNominal, 0.0);
  EXPECT_FALSE(r.fixed);
  EXPECT_FALSE(r.regular);

  // Made from a record: its origin, fixed flag and source curve stay, every other field is new.
  DitchSectionRecord source = Across(100, 200, 300, {1, 1}, true);
  source.curveStart = {1, 2, 3};
  source.curveEnd = {4, 5, 6};
  source.split = true;
  DitchSectionRecord made;
  MakeRegularRecord(kRoad, made, source);
  EXPECT_EQ(made.frame.origin, source.frame.origin);
  EXPECT_EQ(made.frame.X, (CVec3<double>{0, 1, 0}));
  EXPECT_TRUE(made.fixed);
  EXPECT_TRUE(made.regular);
  EXPECT_FALSE(made.split);
  EXPECT_EQ(made.curveStart, source.curveStart);
  EXPECT_EQ(made.curveEnd, source.curveEnd);
  ExpectCorners(made, kNominal, 0.0);
  // In place.
  MakeRegularRecord(kRoad, source, source);
  EXPECT_TRUE(source.regular);
  EXPECT_EQ(source.frame.X, (CVec3<double>{0, 1, 0}));
}

TEST(RegularRecord, FollowsATurnedSegment) {
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  const RegularRecordContext turned{{-s, c, 0}, 3000, 1100, 100, 1000};
  DitchSectionRecord r;
  MakeRegularRecordAt(turned, r, {0, 0, 0});
  EXPECT_NEAR(r.frame.Z.x, c, 1e-15);
  EXPECT_NEAR(r.frame.Z.y, s, 1e-15);
  EXPECT_NEAR(r.frame.X.x, -s, 1e-15);
  EXPECT_NEAR(r.frame.X.y, c, 1e-15);
}

// ---------------------------------------------------------------------------------------------
// Sort by station

TEST(SortByStation, OrdersByTheTopMidpointNotTheOrigin) {
  DitchSectionRow list = {Regular({3000, 0, 0}), Regular({1000, 500, 0}), Regular({2000, 0, 0})};
  // A record whose origin lies at station 0 but whose top corners are slid 2500 along the
  // segment (in its Z direction the corners are not; so the frame is turned): put the corners
  // 2500 ahead through a frame with X along the segment.
  DitchSectionRecord slid = Regular({0, 0, 0});
  slid.frame.X = {1, 0, 0};
  slid.frame.Z = {0, -1, 0};
  slid.corners[0] = {3000, 0};
  slid.corners[1] = {2000, 0};
  list.push_back(slid);
  SortRecordsByStation(list, kAxis);
  EXPECT_EQ(OriginXs(list), (std::vector<double>{1000, 2000, 0, 3000}));
  EXPECT_TRUE(RecordStationLess(kAxis, list[0], list[1]));
  EXPECT_FALSE(RecordStationLess(kAxis, list[1], list[0]));
}

// Records with equal keys may end in either order: the test only asks for both to be there.
TEST(SortByStation, KeepsRecordsOfEqualKeysAndSortsUnsetOnesLast) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  DitchSectionRow list = {Regular({nan, 0, 0}), Regular({500, 300, 1}), Regular({0, 0, 0}),
                          Regular({500, -300, 2})};
  SortRecordsByStation(list, kAxis);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].frame.origin.x, 0);
  std::vector<double> middle{list[1].frame.origin.z, list[2].frame.origin.z};
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle, (std::vector<double>{1, 2}));
  EXPECT_TRUE(std::isnan(list[3].frame.origin.x));
}

// ---------------------------------------------------------------------------------------------
// Alignment of an end record

TEST(AlignRecordToNeighbour, TakesTheNeighboursCrossDirectionAndWidths) {
  DitchSectionRecord r = Regular({0, 0, 5});
  DitchSectionRecord nb = Across(1000, 0, 0, {1, 1}, true);
  nb.corners[0] = {2000, 0};
  nb.corners[1] = {-2000, 0};
  nb.corners[2] = {-700, -1000};
  nb.corners[3] = {700, -1000};
  AlignRecordToNeighbour(kRoad, r, nb);
  const double h = std::sqrt(0.5);
  EXPECT_EQ(r.frame.origin, (CVec3<double>{0, 0, 5}));
  EXPECT_EQ(r.frame.Y, (CVec3<double>{0, 0, 1}));
  EXPECT_NEAR(r.frame.X.x, h, 1e-15);
  EXPECT_NEAR(r.frame.X.y, h, 1e-15);
  EXPECT_NEAR(r.frame.Z.x, h, 1e-15);
  EXPECT_NEAR(r.frame.Z.y, -h, 1e-15);
  const CVec2<double> widths[4] = {{2000, 0}, {-2000, 0}, {-700, -1000}, {700, -1000}};
  ExpectCorners(r, widths, 1e-9);
}

// A neighbour whose cross axis is r's up axis gives no frame: r is left as it was.
TEST(AlignRecordToNeighbour, LeavesTheRecordWhenTheNeighbourStandsAlongItsUpAxis) {
  DitchSectionRecord r = Regular({0, 0, 0});
  DitchSectionRecord nb = Regular({1000, 0, 0});
  nb.frame.X = {0, 0, 1};
  const DitchSectionRecord before = r;
  AlignRecordToNeighbour(kRoad, r, nb);
  EXPECT_EQ(r.frame.X, before.frame.X);
  EXPECT_EQ(r.frame.Z, before.frame.Z);
  ExpectCorners(r, kNominal, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Overlapping records

struct OverlapCase {
  const char* name;
  bool fixedA, fixedB;
  bool fixBoth;
  size_t kept;
  bool regular;  // the kept records became regular sections
};

class OverlappingPair : public ::testing::TestWithParam<OverlapCase> {};

// Two sections crossing each other at the origin in plan.
TEST_P(OverlappingPair, IsResolvedByWhichRecordsAreFixed) {
  const OverlapCase& c = GetParam();
  DitchSectionRow list = {Across(0, 0, 0, {0, 1}, c.fixedA), Across(0, 0, 0, {1, 1}, c.fixedB)};
  ASSERT_TRUE(SectionOutlinesOverlap(list[0], list[1]));
  ResolveOverlappingRecords(kRoad, list, c.fixBoth);
  ASSERT_EQ(list.size(), c.kept);
  for (const DitchSectionRecord& r : list) EXPECT_EQ(r.regular, c.regular);
  if (c.kept == 1) {
    EXPECT_TRUE(list[0].fixed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlappingPair,
    ::testing::Values(OverlapCase{"BothFixedStayWithoutFixBoth", true, true, false, 2, false},
                      OverlapCase{"BothFixedBecomeRegular", true, true, true, 2, true},
                      OverlapCase{"OnlyFirstFixedLosesTheSecond", true, false, true, 1, false},
                      OverlapCase{"OnlySecondFixedLosesTheFirst", false, true, false, 1, false},
                      OverlapCase{"NeitherFixedLosesBoth", false, false, true, 0, false}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

// The regular forms take part in the later pairs: B crosses C only in its original slant.
TEST(OverlappingRecords, RegularisedRecordsAreTestedAgainInTheirNewForm) {
  const DitchSectionRow list = {Across(0, 0, 0, {0, 1}, true), Across(0, 0, 0, {1, 1}, true),
                                Across(800, 800, 0, {1, -1}, false)};
  ASSERT_TRUE(SectionOutlinesOverlap(list[1], list[2]));
  ASSERT_FALSE(SectionOutlinesOverlap(list[0], list[2]));

  DitchSectionRow kept = list;
  ResolveOverlappingRecords(kRoad, kept, false);
  EXPECT_EQ(kept.size(), 2u);  // C goes against the fixed slanted B

  DitchSectionRow fixedBoth = list;
  ResolveOverlappingRecords(kRoad, fixedBoth, true);
  ASSERT_EQ(fixedBoth.size(), 3u);
  EXPECT_TRUE(fixedBoth[0].regular);
  EXPECT_TRUE(fixedBoth[1].regular);
  EXPECT_FALSE(fixedBoth[2].regular);
}

// B is marked by the pairs with A and with F (and their reverses): it goes once, and the others
// keep their order.
TEST(OverlappingRecords, ARecordMarkedByManyPairsGoesOnce) {
  DitchSectionRow list = {Across(0, 0, 0, {0, 1}, true), Across(0, 0, 0, {1, 1}, false),
                          Across(500, 500, 0, {1, -1}, true), Across(6000, 0, 0, {0, 1}, false)};
  ASSERT_TRUE(SectionOutlinesOverlap(list[1], list[2]));
  ResolveOverlappingRecords(kRoad, list, false);
  EXPECT_EQ(OriginXs(list), (std::vector<double>{0, 500, 6000}));
}

// Records whose plan outlines meet but whose Z axes are parallel (one turned over) do not
// conflict.
TEST(OverlappingRecords, ParallelZAxesDoNotConflict) {
  DitchSectionRecord a = Across(0, 0, 0, {0, 1}, false);
  DitchSectionRecord b = Across(0, 0, 0, {1, 1}, false);
  b.frame.Z = a.frame.Z * -1.0;
  DitchSectionRow list = {a, b};
  ResolveOverlappingRecords(kRoad, list, true);
  EXPECT_EQ(list.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Twisted records

// Of two records, the second's cross axis against the first's up axis: the vectors (1, 1, 0) and
// (1, 0, 1) meet at exactly 60 degrees (cosine 1 / sqrt(4)).
TEST(TwistedRecords, TwoRecordsBecomeRegularOnlyBeyondSixtyDegrees) {
  for (double rise : {1.0, 0.9}) {
    SCOPED_TRACE(rise);
    DitchSectionRecord a = Across(0, 0, 0, {0, 1}, true);
    DitchSectionRecord b = Across(1000, 0, 0, {0, 1}, true);
    a.frame.Y = {1, 0, 1};
    b.frame.X = {1, rise, 0};
    DitchSectionRow list = {a, b};
    const bool beyond = RecordAxesCosine(a, b) > 0.5;
    EXPECT_EQ(beyond, rise < 1.0);
    RegularizeTwistedRecords(kRoad, list);
    EXPECT_EQ(list[0].regular, beyond);
    EXPECT_EQ(list[1].regular, beyond);
  }
  EXPECT_EQ(RecordAxesCosine(Across(0, 0, 0, {0, 1}, true), Across(0, 0, 0, {1, 1}, true)), 0.0);
}

TEST(TwistedRecords, APlaneRectangularBandHasNoDefect) {
  EXPECT_NEAR(QuadAngleDefect(Regular({0, 0, 0}), Regular({1000, 0, 0})), 0.0, 1e-12);
  // A band rising along the ditch stays plane.
  EXPECT_NEAR(QuadAngleDefect(Regular({0, 0, 0}), Regular({1000, 0, 300})), 0.0, 1e-12);
  DitchSectionRow list = {Regular({0, 0, 0}), Regular({1000, 0, 0}), Regular({2000, 0, 100})};
  for (DitchSectionRecord& r : list) r.fixed = true;
  RegularizeTwistedRecords(kRoad, list);
  for (const DitchSectionRecord& r : list) EXPECT_FALSE(r.regular);
}

TEST(TwistedRecords, VertexAngleIsTheAngleAtTheMiddlePoint) {
  EXPECT_NEAR(VertexAngle({1, 0, 0}, {0, 0, 0}, {0, 5, 0}), kPi / 2, 1e-15);
  EXPECT_NEAR(VertexAngle({1, 0, 0}, {0, 0, 0}, {-3, 0, 0}), kPi, 1e-15);
  EXPECT_NEAR(VertexAngle({1, 0, 0}, {0, 0, 0}, {2, 0, 0}), 0.0, 1e-15);
  // Coinciding points have no angle.
  EXPECT_TRUE(std::isnan(VertexAngle({0, 0, 0}, {0, 0, 0}, {1, 0, 0})));
}

// The third section turned by 180 degrees about the vertical: its corner 0 lies on the side of
// the second's corner 1, the band crosses itself and the turned record is replaced; turned first,
// the first record is replaced.
TEST(TwistedRecords, ASectionTurnedOverIsReplaced) {
  for (int turned : {0, 2}) {
    SCOPED_TRACE(turned);
    DitchSectionRow list = {Across(0, 0, 0, {0, 1}, true), Across(1000, 0, 0, {0, 1}, true),
                            Across(2000, 0, 0, {0, 1}, true)};
    list[turned] = Across(turned * 1000.0, 0, 0, {0, -1}, true);
    const double defect =
        turned == 0 ? QuadAngleDefect(list[0], list[1]) : QuadAngleDefect(list[2], list[1]);
    EXPECT_GT(defect, 1.0);
    RegularizeTwistedRecords(kRoad, list);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(list[k].regular, k == turned) << k;
    EXPECT_EQ(list[turned].frame.X, (CVec3<double>{0, 1, 0}));
    EXPECT_EQ(list[turned].frame.origin.x, turned * 1000.0);
  }
}

struct TwistCase {
  const char* name;
  double a, b;
  int replaced;  // offset in the triple, -1 none
};

class TwistDecision : public ::testing::TestWithParam<TwistCase> {};

// The two defects at exactly the threshold are handled differently, as the repair pass was
// written: a = 0.15 with b below replaces the middle record (not the first), b = 0.15 with a
// below replaces the middle record (not the third). A NaN defect (coinciding corners) matches
// no case unless a is at or above the threshold.
TEST_P(TwistDecision, PicksTheRecordToReplace) {
  EXPECT_EQ(TwistedRecordToReplace(GetParam().a, GetParam().b), GetParam().replaced);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, TwistDecision,
    ::testing::Values(
        TwistCase{"BothBelow", 0.1, 0.1, -1}, TwistCase{"FirstAbove", 0.2, 0.1, 0},
        TwistCase{"FirstAtThreshold", 0.15, 0.1, 1}, TwistCase{"BothAbove", 0.2, 0.2, 1},
        TwistCase{"BothAtThreshold", 0.15, 0.15, 1}, TwistCase{"SecondAbove", 0.1, 0.2, 2},
        TwistCase{"SecondAtThreshold", 0.1, 0.15, 1}, TwistCase{"FirstNaN", kNaN, 0.2, -1},
        TwistCase{"SecondNaN", 0.1, kNaN, -1}, TwistCase{"FirstAboveSecondNaN", 0.2, kNaN, 1}),
    [](const ::testing::TestParamInfo<TwistCase>& info) { return std::string(info.param.name); });

// A section whose two top corners coincide has no corner angles: its defect is NaN and nothing
// is replaced because of it.
TEST(TwistedRecords, CoincidingTopCornersGiveNoDefectAndChangeNothing) {
  DitchSectionRow list = {Regular({0, 0, 0}), Regular({1000, 0, 0}), Regular({2000, 0, 0})};
  list[0].corners[0] = list[0].corners[1] = {0, 0};
  EXPECT_TRUE(std::isnan(QuadAngleDefect(list[0], list[1])));
  RegularizeTwistedRecords(kRoad, list);
  for (const DitchSectionRecord& r : list) EXPECT_FALSE(r.regular);
}

// ---------------------------------------------------------------------------------------------
// Endpoint stations

// A record at station x (height z) made from the curve between stations c0 and c1 (height zc,
// lateral offset y: the feet lie on the centre line).
DitchSectionRecord FromCurve(double x, double z, double c0, double c1, double zc, bool fixed,
                             bool regular, double y = 700) {
  DitchSectionRecord r = Regular({x, 0, z});
  r.fixed = fixed;
  r.regular = regular;
  r.curveStart = {c0, y, zc};
  r.curveEnd = {c1, -y, zc};
  return r;
}

struct EndpointCase {
  const char* name;
  double p0, p1;  // prev's curve
  double c0, c1;  // cur's curve (start, end)
  double n0, n1;  // next's curve
  std::vector<double> inserted;
};

class EndpointCandidates : public ::testing::TestWithParam<EndpointCase> {};

// Prev at station 50, cur at 250, next at 450, all at height 0: the candidates are the ends of
// cur's curve, or the ends of the neighbours' curves that reach into cur's interval.
TEST_P(EndpointCandidates, FollowHowTheCurveIntervalsLie) {
  const EndpointCase& c = GetParam();
  SectionPointBuckets buckets(0.0001);
  const EndpointStationContext context{kRoad, kAxis, &buckets};
  DitchSectionRow list = {FromCurve(50, 0, c.p0, c.p1, 0, true, true),
                          FromCurve(250, 0, c.c0, c.c1, 0, true, true),
                          FromCurve(450, 0, c.n0, c.n1, 0, true, true)};
  EXPECT_TRUE(InsertEndpointStations(context, list));
  std::vector<double> expected{50, 250, 450};
  expected.insert(expected.end(), c.inserted.begin(), c.inserted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(OriginXs(list), expected);
  for (const DitchSectionRecord& r : list) {
    EXPECT_EQ(r.frame.origin.y, 0.0);  // at the feet
    if (r.frame.origin.x != 50 && r.frame.origin.x != 250 && r.frame.origin.x != 450) {
      EXPECT_FALSE(r.regular);
      EXPECT_FALSE(r.fixed);
      EXPECT_EQ(r.frame.X, (CVec3<double>{0, 1, 0}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndpointCandidates,
    ::testing::Values(EndpointCase{"Between", 0, 100, 200, 300, 400, 500, {200, 300}},
                      EndpointCase{"CurveReversed", 0, 100, 300, 200, 400, 500, {200, 300}},
                      EndpointCase{"OverlapsNext", 0, 100, 200, 300, 280, 500, {200, 280}},
                      EndpointCase{"OverlapsPrev", 0, 220, 200, 300, 400, 500, {220, 300}},
                      EndpointCase{"OverlapsBoth", 0, 220, 200, 300, 280, 500, {220, 280}}),
    [](const ::testing::TestParamInfo<EndpointCase>& info) {
      return std::string(info.param.name);
    });

struct HeightCase {
  const char* name;
  double zPrev, zNext;  // neighbours' origins
  double zCurve;        // both ends of cur's curve, so both candidates
  double zPrevCurve;    // prev's curve, reaching into cur's interval (candidate 1)
  size_t count;
};

class EndpointHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(EndpointHeights, RejectCandidatesFarAboveOrBelow) {
  const HeightCase& c = GetParam();
  SectionPointBuckets buckets(0.0001);
  const EndpointStationContext context{kRoad, kAxis, &buckets};
  DitchSectionRow list = {FromCurve(50, c.zPrev, 0, 220, c.zPrevCurve, true, true),
                          FromCurve(250, 0, 200, 300, c.zCurve, true, true),
                          FromCurve(450, c.zNext, 400, 500, 0, true, true)};
  EXPECT_EQ(InsertEndpointStations(context, list), c.count > 3);
  EXPECT_EQ(list.size(), c.count);
}

// Candidate 1 is the end of prev's curve at 220 (height zPrevCurve), candidate 2 the end of cur's
// curve at 300 (height zCurve).
INSTANTIATE_TEST_SUITE_P(
    Cases, EndpointHeights,
    ::testing::Values(HeightCase{"AboveBothNeighbours", 0, 0, 10.5, 10.5, 3},
                      HeightCase{"AboveOneNeighbourOnly", 0, 1.5, 10.5, 10.5, 5},
                      HeightCase{"BelowBothNeighbours", 20, 20, 9.5, 9.5, 3},
                      HeightCase{"BelowOneNeighbourOnly", 20, 19, 9.5, 9.5, 5},
                      HeightCase{"AboveTheRecordsCurve", 0, 0, 0, 5, 4},
                      HeightCase{"WithinOneOfTheRecordsCurve", 0, 0, 0, 1, 5}),
    [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.name); });

TEST(EndpointStations, OnlyInnerRegularFixedRecordsGetThem) {
  SectionPointBuckets buckets(0.0001);
  const EndpointStationContext context{kRoad, kAxis, &buckets};
  for (bool regular : {false, true}) {
    for (bool fixed : {false, true}) {
      if (regular && fixed) continue;
      DitchSectionRow list = {FromCurve(450, 0, 400, 500, 0, true, true),
                              FromCurve(250, 0, 200, 300, 0, fixed, regular),
                              FromCurve(50, 0, 0, 100, 0, true, true)};
      EXPECT_FALSE(InsertEndpointStations(context, list));
      // Only sorted.
      EXPECT_EQ(OriginXs(list), (std::vector<double>{50, 250, 450}));
    }
  }
  // Fewer than three records: only sorted.
  DitchSectionRow two = {FromCurve(450, 0, 400, 500, 0, true, true),
                         FromCurve(50, 0, 0, 100, 0, true, true)};
  EXPECT_FALSE(InsertEndpointStations(context, two));
  EXPECT_EQ(OriginXs(two), (std::vector<double>{50, 450}));
}

TEST(SourceStationInterval, TakesTheStationsOfTheCurveEnds) {
  const SourceInterval forward = SourceStationInterval(kAxis, FromCurve(0, 0, 200, 300, 0, 1, 1));
  EXPECT_EQ(forward.min, 200);
  EXPECT_EQ(forward.max, 300);
  EXPECT_TRUE(forward.startIsLow);
  const SourceInterval back = SourceStationInterval(kAxis, FromCurve(0, 0, 300, 200, 0, 1, 1));
  EXPECT_EQ(back.min, 200);
  EXPECT_EQ(back.max, 300);
  EXPECT_FALSE(back.startIsLow);
}

// A record near an existing station replaces it only when the existing one lies higher.
TEST(InsertRecordKeepingLowest, KeepsTheLowerOfTwoAtOnePosition) {
  SectionPointBuckets buckets(0.0001);
  DitchSectionRow list;
  InsertRecordKeepingLowest(buckets, list, Regular({100, 0, 5}));
  InsertRecordKeepingLowest(buckets, list, Regular({100.005, 0, 7}));  // higher: dropped
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].frame.origin.z, 5);
  InsertRecordKeepingLowest(buckets, list, Regular({100, 0.005, 3}));  // lower: replaces
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].frame.origin.z, 3);
  InsertRecordKeepingLowest(buckets, list, Regular({100.02, 0, 9}));  // 0.02 away: its own
  EXPECT_EQ(list.size(), 2u);
}

// An endpoint station at an existing record's position: the lower of the two stays.
TEST(EndpointStations, ACandidateAtAnExistingStationKeepsTheLowerRecord) {
  for (double z : {-2.0, 2.0}) {
    SCOPED_TRACE(z);
    SectionPointBuckets buckets(0.0001);
    const EndpointStationContext context{kRoad, kAxis, &buckets};
    DitchSectionRow list = {FromCurve(50, 0, 0, 100, 0, true, true),
                            FromCurve(250, 0, 200, 300, 0, true, true),
                            FromCurve(450, 0, 400, 500, 0, true, true), Regular({300, 0, z})};
    list[2].regular = false;  // the second inner record gets no stations of its own
    buckets.Insert(buckets.Key({300, 0}), SectionBucketEntry{3, 300, 0});
    EXPECT_TRUE(InsertEndpointStations(context, list));  // 200 is new
    EXPECT_EQ(OriginXs(list), (std::vector<double>{50, 200, 250, 300, 450}));
    EXPECT_EQ(list[3].frame.origin.z, std::min(z, 0.0));
  }
}

// ---------------------------------------------------------------------------------------------
// Redundant records

TEST(RedundantRecords, TheMiddleOfThreeInLineGoes) {
  DitchSectionRow list = {Regular({0, 0, 0}), Regular({1000, 0, 10}), Regular({2000, 0, 20})};
  EXPECT_TRUE(IsRedundantRecord(list[1], list[0], list[2]));
  DropRedundantRecords(list);
  EXPECT_EQ(OriginXs(list), (std::vector<double>{0, 2000}));
  // The ends stay whatever they are: two records are left alone.
  DropRedundantRecords(list);
  EXPECT_EQ(list.size(), 2u);
}

// Each record is judged against its neighbours as the list was: of five in line, the three inner
// ones go, and the first and last stay.
TEST(RedundantRecords, NeighboursAreThoseOfTheListAsItWas) {
  DitchSectionRow list;
  for (int i = 0; i < 5; ++i) list.push_back(Regular({i * 1000.0, 0, 0}));
  DropRedundantRecords(list);
  EXPECT_EQ(OriginXs(list), (std::vector<double>{0, 4000}));
}

TEST(RedundantRecords, ABendOrATiltKeepsTheRecord) {
  // Top mid-point off the line through its neighbours'.
  DitchSectionRow bent = {Regular({0, 0, 0}), Regular({1000, 0, 50}), Regular({2000, 0, 0})};
  DropRedundantRecords(bent);
  EXPECT_EQ(bent.size(), 3u);
  // An up axis tilted by more than the tolerance.
  DitchSectionRow tilted = {Regular({0, 0, 0}), Regular({1000, 0, 0}), Regular({2000, 0, 0})};
  tilted[1].frame.Y = {0, std::sin(0.02), std::cos(0.02)};
  EXPECT_FALSE(IsRedundantRecord(tilted[1], tilted[0], tilted[2]));
  // Within it (1 - cos 0.01 = 5e-5).
  tilted[1].frame.Y = {0, std::sin(0.01), std::cos(0.01)};
  EXPECT_TRUE(IsRedundantRecord(tilted[1], tilted[0], tilted[2]));
  // A neighbour at the same top mid-point has no direction.
  EXPECT_FALSE(IsRedundantRecord(Regular({0, 0, 0}), Regular({0, 0, 0}), Regular({100, 0, 0})));
}

}  // namespace
}  // namespace ormo
