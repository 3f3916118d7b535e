/*
 * Checks how ditch sections are gathered into a row with one section per plan position, and the
 * plan geometry helpers beside that. AddSectionRecord takes each record through the buckets, which
 * look up an earlier one close by in plan; the lower of the two stays, and row and buckets change
 * together, so each test starts both empty and passes them as a pair. Bucket entries hold an index
 * and a plan position, and are keyed by a band of x + y. The later tests cover the direct search
 * of a row, the overlap of two sections in plan and the cosine between vectors, without buckets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// The main road's section at (x, y, z) across the plan direction `across`.
DitchSectionRecord Section(double x, double y, double z, CVec2<double> across = {0, 1}) {
  return test::VerticalSection({x, y, z}, across);
}

constexpr double kTolerance = 0.0001;  // positions closer than 0.01 are one

// ---------------------------------------------------------------------------------------------
// Plan positions

struct NearnessCase {
  const char* name;
  CVec2<double> direction;  // unit
  // Chosen just either side of the limit 0.01: 0.0099 squared is 9.801e-5, below 0.0001, and
  // 0.0101 squared is 1.0201e-4, above it.
  double distance;          // mm
  // Expected row size after two additions: 1 when the second record meets the first, 2 when both
  // stand.
  size_t positions;
};

class SectionPositions : public ::testing::TestWithParam<NearnessCase> {};

// Nearness is a squared plan distance below the tolerance, whichever way the points lie from
// each other: across the diagonal bands of the buckets as well as along them.
TEST_P(SectionPositions, AreOneWhenCloserThanTheRootOfTheTolerance) {
  const NearnessCase& c = GetParam();
  SectionPointBuckets buckets(kTolerance);
  DitchSectionRow row;
  const CVec2<double> p{1234.5678, -987.6543};
  DitchSectionRecord first = Section(p.x, p.y, 0);
  DitchSectionRecord second =
      Section(p.x + c.direction.x * c.distance, p.y + c.direction.y * c.distance, 0);
  AddSectionRecord(buckets, row, first);
  AddSectionRecord(buckets, row, second);
  EXPECT_EQ(row.size(), c.positions);
}

// Keeps the diagonal directions at unit length, so that distance is the true plan distance. At
// 0.0099 the direction (+, +) changes x + y by about 0.014, while (+, -) leaves it as it was.
const double kHalfRoot2 = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Distances, SectionPositions,
    ::testing::Values(NearnessCase{"AlongXNear", {1, 0}, 0.0099, 1},
                      NearnessCase{"AlongXApart", {1, 0}, 0.0101, 2},
                      NearnessCase{"AlongYNear", {0, -1}, 0.0099, 1},
                      NearnessCase{"AlongYApart", {0, -1}, 0.0101, 2},
                      NearnessCase{"AcrossTheBandsNear", {kHalfRoot2, kHalfRoot2}, 0.0099, 1},
                      NearnessCase{"AcrossTheBandsApart", {kHalfRoot2, kHalfRoot2}, 0.0101, 2},
                      NearnessCase{"AlongABandNear", {kHalfRoot2, -kHalfRoot2}, 0.0099, 1},
                      NearnessCase{"AlongABandApart", {kHalfRoot2, -kHalfRoot2}, 0.0101, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, so it runs once under the bare suite name; the parameterised cases above are
// listed under the prefix Distances.
TEST(SectionPositions, TheLowerSectionStaysWhicheverCameFirst) {
  for (bool lowerFirst : {true, false}) {
    SCOPED_TRACE(lowerFirst ? "lower first" : "higher first");
    SectionPointBuckets buckets(kTolerance);
    DitchSectionRow row;
    DitchSectionRecord lower = Section(5000, 0, -500);
    // 0.005 away in plan, squared 2.5e-5, hence the same position; the 500 between the heights
    // plays no part in nearness and only decides which record stays.
    DitchSectionRecord higher = Section(5000.005, 0, 0);
    AddSectionRecord(buckets, row, lowerFirst ? lower : higher);
    AddSectionRecord(buckets, row, lowerFirst ? higher : lower);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].frame.origin.z, -500);
    // A record that takes another's place is no longer clean; one that stayed keeps its flag.
    EXPECT_EQ(row[0].split, lowerFirst);
  }
}

// Replacing is a removal followed by an append, not an overwrite in place: a, high, b becomes a,
// b, low. The row is therefore in order of arrival rather than along the road, and b moves from
// index 2 to 1 while low takes index 2.
TEST(SectionPositions, AReplacedSectionLeavesTheRowAndTheBuckets) {
  SectionPointBuckets buckets(kTolerance);
  DitchSectionRow row;
  DitchSectionRecord a = Section(0, 0, 0);
  DitchSectionRecord high = Section(5000, 0, 10);
  DitchSectionRecord b = Section(10000, 0, 0);
  DitchSectionRecord low = Section(5000, 0, -10);
  AddSectionRecord(buckets, row, a);
  AddSectionRecord(buckets, row, high);
  AddSectionRecord(buckets, row, b);
  AddSectionRecord(buckets, row, low);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].frame.origin.x, 0);
  EXPECT_EQ(row[1].frame.origin.x, 10000);
  EXPECT_EQ(row[2].frame.origin.z, -10);
  // One entry left at x = 5000: the replacing record's, numbered by the row size it met.
  int nearest = -1;
  ASSERT_TRUE(FindPointsNearInBuckets(buckets, buckets.Key({5000, 0}), {5000, 0}, nearest));
  EXPECT_EQ(nearest, 2);
  // An entry is erased by index and position together. That the search then fails proves high's
  // entry had gone too, since it stood at the same point; erasing again reports false.
  EXPECT_TRUE(EraseBucketEntry(buckets, 2, {5000, 0}));
  EXPECT_FALSE(FindPointsNearInBuckets(buckets, buckets.Key({5000, 0}), {5000, 0}, nearest));
  EXPECT_FALSE(EraseBucketEntry(buckets, 2, {5000, 0}));
}

// The two searches answer differently on the same entries. Squared distances from p are about
// 3.2e-5 for far and 2e-6 for close, both within 0.0001: the first search stops at far because it
// was inserted earlier, although its index is higher, and the other goes on to close.
TEST(SectionBuckets, KeepInsertionOrderAndFindTheNearest) {
  SectionPointBuckets buckets(kTolerance);
  const CVec2<double> p{100, 200};
  // Both in p's band: (x + y) is the same.
  const SectionBucketEntry far{7, 100.004, 199.996};
  const SectionBucketEntry close{3, 100.001, 199.999};
  buckets.Insert(buckets.Key({far.x, far.y}), far);
  buckets.Insert(buckets.Key({close.x, close.y}), close);
  SectionBucketEntry found;
  ASSERT_TRUE(FindFirstPointNearInBuckets(buckets, p, found));
  EXPECT_EQ(found.index, 7);
  int nearest = -1;
  ASSERT_TRUE(FindPointsNearInBuckets(buckets, buckets.Key(p), p, nearest));
  EXPECT_EQ(nearest, 3);
}

// Converting a double outside the range of int64_t is undefined in C++, so the key has to be
// clamped before the conversion. Records that far out must still find each other in the end
// bucket: b lies at a's plan position and, being lower, replaces it.
TEST(SectionBuckets, FarCoordinatesSaturateTheKey) {
  SectionPointBuckets buckets(kTolerance);
  EXPECT_EQ(buckets.Key({1e300, 1e300}), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(buckets.Key({-1e300, 0}), std::numeric_limits<int64_t>::min());
  DitchSectionRow row;
  DitchSectionRecord a = Section(1e300, 0, 0);
  DitchSectionRecord b = Section(1e300, 0, -1);
  AddSectionRecord(buckets, row, a);
  AddSectionRecord(buckets, row, b);
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].frame.origin.z, -1);
}

// NaN fails every ordered comparison and infinity passes a plain test for being positive, so each
// needs catching along with zero and negative values. With unusable buckets AddSectionRecord
// leaves even the row empty, so a caller gets no sections rather than unmerged ones.
TEST(SectionBuckets, ATolerenceWithoutACellFindsAndAddsNothing) {
  for (double tolerance : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(tolerance);
    SectionPointBuckets buckets(tolerance);
    EXPECT_FALSE(buckets.Usable());
    DitchSectionRow row;
    DitchSectionRecord a = Section(0, 0, 0);
    AddSectionRecord(buckets, row, a);
    EXPECT_TRUE(row.empty());
    SectionBucketEntry found;
    EXPECT_FALSE(FindFirstPointNearInBuckets(buckets, {0, 0}, found));
  }
}

TEST(FindSectionAtPoint, ComparesTheSquaredPlanDistanceWithTheTolerance) {
  DitchSectionRow row = {Section(0, 0, 0), Section(5000, 0, 3), Section(10000, 0, 0)};
  // Squared distances 8.1e-7 and 1.21e-6 against g_DistEpsilon = 1e-6; heights do not count.
  EXPECT_EQ(FindSectionAtPoint(row.begin(), row.end(), {5000.0009, 0}), row.begin() + 1);
  // A miss is reported as the end iterator, so a caller must compare before dereferencing. The
  // limit here is 0.001 in distance, ten times finer than the one the buckets above are given.
  EXPECT_EQ(FindSectionAtPoint(row.begin(), row.end(), {5000.0011, 0}), row.end());
}

// ---------------------------------------------------------------------------------------------
// Plan overlap

TEST(SectionOutlinesOverlap, NeverForParallelXAxes) {
  // Even coinciding sections count as not overlapping, since parallel axes rule it out before
  // position matters; the opposite direction below is parallel as well.
  EXPECT_FALSE(SectionOutlinesOverlap(Section(0, 0, 0), Section(0, 0, 0)));
  EXPECT_FALSE(SectionOutlinesOverlap(Section(0, 0, 0), Section(0, 0, 0, {0, -1})));
}

TEST(SectionOutlinesOverlap, CrossingSectionsOverlapAndApartOnesDoNot) {
  // Vertical sections are segments in plan: 3000 long across their X axes.
  const DitchSectionRecord across = Section(0, 0, 0, {0, 1});
  EXPECT_TRUE(SectionOutlinesOverlap(across, Section(0, 0, 0, {1, 1})));
  EXPECT_TRUE(SectionOutlinesOverlap(across, Section(1000, 0, 0, {1, 0})));
  // The plan lines still cross, but with the origins 5000 apart they do so beyond the reach of
  // segments 3000 long.
  EXPECT_FALSE(SectionOutlinesOverlap(across, Section(5000, 0, 0, {1, 1})));
}

// Rounding can carry the quotient for parallel vectors just past 1, where std::acos gives NaN. The
// bounds are checked exactly because EXPECT_DOUBLE_EQ alone would accept a value a few units in
// the last place above 1.
TEST(VectorCosine, IsClampedToPlusMinusOne) {
  const CVec3<double> v{0.1, 0.2, 0.3};
  EXPECT_LE(VectorCosine(v, v * 3.0), 1.0);
  EXPECT_GE(VectorCosine(v, v * -7.0), -1.0);
  EXPECT_DOUBLE_EQ(VectorCosine(v, v * 3.0), 1.0);
  EXPECT_DOUBLE_EQ(VectorCosine({1, 0, 0}, {0, 2, 0}), 0.0);
  EXPECT_DOUBLE_EQ(VectorCosine({1, 0, 0}, {1, 1, 0}), std::sqrt(0.5));
}

}  // namespace
}  // namespace ormo
