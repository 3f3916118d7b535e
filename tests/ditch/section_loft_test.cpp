#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

// The main road's section at (x, y, z) across the plan direction `across`.
DitchSectionRecord Section(double x, double z = 0, CVec2<double> across = {0, 1}, double y = 0) {
  return test::VerticalSection({x, y, z}, across);
}

std::vector<double> OriginsX(const DitchSectionRow& row) {
  std::vector<double> xs;
  for (const DitchSectionRecord& r : row) xs.push_back(r.frame.origin.x);
  return xs;
}

// The flat two-face ground clipped to the main road's strip, as Ditch2 hands it on.
class SectionLoft : public ::testing::Test {
 protected:
  SectionLoft()
      : work(test::GridGround({0, 5000, 10000}, {-1500, 1500})), piece(road.Values(*work)) {}

  MainRoad road;
  Owned<CBrepBody> work;
  DitchPiece piece;
};

TEST_F(SectionLoft, ThreeCleanSectionsLoftIntoTheDitch) {
  DitchSectionRow row = {Section(0), Section(5000), Section(10000)};
  Owned<CBody> ditch(piece.BuildDitchFromSections(row, work.get()));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), road.PrismVolume(), 6));
}

// Each of these rows goes to the fallback chain, whose offset ditch builds the same body on this
// all-planar piece.
TEST_F(SectionLoft, RowsThatDoNotSuitGoToTheFallback) {
  DitchSectionRow two = {Section(0), Section(10000)};
  EXPECT_TRUE(test::IsDitchSolid(Owned<CBody>(piece.BuildDitchFromSections(two, work.get())).get(),
                                 road.PrismVolume(), 6));
  DitchSectionRow uncleanInside = {Section(0), Section(5000), Section(10000)};
  uncleanInside[1].split = false;
  EXPECT_TRUE(test::IsDitchSolid(
      Owned<CBody>(piece.BuildDitchFromSections(uncleanInside, work.get())).get(),
      road.PrismVolume(), 6));
  // Sections beside the ground: the loft misses the swept ground.
  DitchSectionRow beside = {Section(0, 0, {0, 1}, 9000), Section(5000, 0, {0, 1}, 9000),
                            Section(10000, 0, {0, 1}, 9000)};
  EXPECT_TRUE(test::IsDitchSolid(
      Owned<CBody>(piece.BuildDitchFromSections(beside, work.get())).get(), road.PrismVolume(), 6));
  EXPECT_TRUE(test::IsDitchSolid(Owned<CBody>(piece.FallbackDitch(work.get())).get(),
                                 road.PrismVolume(), 6));
  // No row or no piece gives nothing; a piece of one face goes to the face-by-face ditch.
  DitchSectionRow one = {Section(0)};
  EXPECT_EQ(Owned<CBody>(piece.BuildDitchFromSections(one, work.get())), nullptr);
  DitchSectionRow three = {Section(0), Section(5000), Section(10000)};
  EXPECT_EQ(Owned<CBody>(piece.BuildDitchFromSections(three, nullptr)), nullptr);
  Owned<CBrepBody> oneFace(test::GridGround({0, 10000}, {-1500, 1500}));
  EXPECT_TRUE(
      test::IsDitchSolid(Owned<CBody>(piece.BuildDitchFromSections(three, oneFace.get())).get(),
                         road.PrismVolume(), 6));
}

TEST_F(SectionLoft, SectionsCloserThanTenAlongTheDitchAreUnusable) {
  EXPECT_TRUE(piece.SectionsUsable({Section(0), Section(10), Section(10000)}, work.get()));
  EXPECT_FALSE(piece.SectionsUsable({Section(0), Section(9.99), Section(10000)}, work.get()));
  // Apart across the ditch does not count.
  EXPECT_FALSE(piece.SectionsUsable({Section(0), Section(5, 0, {0, 1}, 3000)}, work.get()));
  EXPECT_TRUE(piece.SectionsUsable({Section(0)}, work.get()));
}

TEST_F(SectionLoft, OverlappingSectionsAreUnusable) {
  // Turned by 45 degrees, the middle section's outline crosses its neighbour's in plan.
  EXPECT_FALSE(
      piece.SectionsUsable({Section(0), Section(500, 0, {1, 1}), Section(10000)}, work.get()));
  EXPECT_TRUE(
      piece.SectionsUsable({Section(0), Section(5000, 0, {1, 1}), Section(10000)}, work.get()));
}

TEST_F(SectionLoft, PiecesThatAreNotOnePlanarBodyAreUnusable) {
  const DitchSectionRow row = {Section(0), Section(5000), Section(10000)};
  Owned<CBrepBody> curved(test::MakeCylinder());
  EXPECT_FALSE(piece.SectionsUsable(row, curved.get()));
  Owned<CBrepBody> apart(test::GridGround({0, 4000}, {-1500, 1500}));
  Owned<CBrepBody> far(test::GridGround({6000, 10000}, {-1500, 1500}));
  apart->MergeBody(far.get());
  EXPECT_FALSE(piece.SectionsUsable(row, apart.get()));
}

TEST_F(SectionLoft, CollinearInteriorSectionsAreDropped) {
  DitchSectionRow straight = {Section(0), Section(3000), Section(5000), Section(10000)};
  DitchPiece::DropCollinearSections(straight);
  EXPECT_EQ(OriginsX(straight), (std::vector<double>{0, 10000}));
  // Along a slope the origins are still on one line.
  DitchSectionRow sloped = {Section(0, 0), Section(5000, 500), Section(10000, 1000)};
  DitchPiece::DropCollinearSections(sloped);
  EXPECT_EQ(OriginsX(sloped), (std::vector<double>{0, 10000}));
  // A kink stays; the ends always do.
  DitchSectionRow kinked = {Section(0, 0), Section(5000, 0), Section(10000, 1000)};
  DitchPiece::DropCollinearSections(kinked);
  EXPECT_EQ(OriginsX(kinked), (std::vector<double>{0, 5000, 10000}));
}

struct ExtendCase {
  const char* name;
  CVec2<double> start, end;
  std::vector<double> row;       // origins along x
  std::vector<double> extended;  // origins along x after the extension
};

class ExtendEndSections : public ::testing::TestWithParam<ExtendCase> {};

// An end of the segment on the ground puts the copy half the segment's length past it; one off
// the ground puts it max(3000, a tenth of the row's span) past the end section.
TEST_P(ExtendEndSections, MovesCopiesPastTheEnds) {
  const ExtendCase& c = GetParam();
  Owned<CBrepBody> ground(test::GridGround({0, 50000}, {-1500, 1500}));
  MainRoad road;
  road.start = c.start;
  road.end = c.end;
  const DitchPiece piece(road.Values(*ground));
  DitchSectionRow row;
  for (double x : c.row) row.push_back(Section(x));
  piece.ExtendEndSections(row);
  const std::vector<double> xs = OriginsX(row);
  ASSERT_EQ(xs.size(), c.extended.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.extended[i], 1e-9) << i;
  // The copies keep their sections.
  EXPECT_EQ(row.front().corners[2], row[1].corners[2]);
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendEndSections,
                         ::testing::Values(
                             // L = 10000: 5000 past each end.
                             ExtendCase{"BothEndsOnTheGround",
                                        {0, 0},
                                        {10000, 0},
                                        {0, 5000, 10000},
                                        {-5000, 0, 5000, 10000, 15000}},
                             ExtendCase{"EndOffTheGround",
                                        {0, 0},
                                        {60000, 0},
                                        {0, 5000, 10000},
                                        {-30000, 0, 5000, 10000, 13000}},
                             ExtendCase{"LongRowOffTheGround",
                                        {-10000, 0},
                                        {60000, 0},
                                        {0, 20000, 40000},
                                        {-4000, 0, 20000, 40000, 44000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SectionLoft, EndSectionsAreSquaredToTheirNeighbours) {
  DitchSectionRow row = {Section(0, 0, {0.2, 1}), Section(5000), Section(10000, 0, {-0.3, 1})};
  row[1].corners[0] = {1400, 0};
  row[1].corners[1] = {-1400, 0};
  row.front().split = row.back().split = false;
  ASSERT_TRUE(piece.SquareEndSections(row));
  for (const DitchSectionRecord* end : {&row.front(), &row.back()}) {
    EXPECT_NEAR(end->frame.X.y, 1, 1e-12);
    EXPECT_NEAR(end->frame.Y.z, 1, 1e-12);
    EXPECT_NEAR(end->frame.Z.x, 1, 1e-12);
    EXPECT_TRUE(end->split);
  }
  // The first takes the middle section's widths and the ditch's depth.
  EXPECT_EQ(row.front().corners[0], (CVec2<double>{1400, 0}));
  EXPECT_EQ(row.front().corners[2], (CVec2<double>{-500, -1000}));
  // Rows of two are left alone.
  DitchSectionRow two = {Section(0, 0, {0.2, 1}), Section(5000)};
  EXPECT_FALSE(piece.SquareEndSections(two));
  EXPECT_NEAR(two.front().frame.X.x, 0.2 / std::hypot(0.2, 1), 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Ground pieces through CreateDitchBody

// Up to 12 faces the sections describe the ground; from 13 on the piece goes to the fallback
// chain, whose offset ditch builds the same body. A single planar face goes to the face-by-face
// ditch, whose slab of the one face is the same prism.
TEST(CreateDitchBody, FaceCountDecidesTheRoad) {
  const MainRoad d;
  for (int faces : {12, 13, 1}) {
    SCOPED_TRACE(faces);
    std::vector<double> xs;
    for (int i = 0; i <= faces; ++i) xs.push_back(10000.0 * i / faces);
    Owned<CBrepBody> work(test::GridGround(xs, {-1500, 1500}));
    GArchiBodyBuilder builder;
    Owned<CBody> ditch(builder.CreateDitchBody(work.get(), d.start, d.end, d.depth, d.coreWidth,
                                               d.topMargin, d.bottomMargin, d.tolerance));
    EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
    EXPECT_EQ(work->FaceCount(), faces);
  }
}

TEST(CreateDitchBody, NullForNoGroundOrABadTolerance) {
  const MainRoad d;
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.CreateDitchBody(nullptr, d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                    d.bottomMargin, d.tolerance),
            nullptr);
  Owned<CBrepBody> empty(new CBrepBody());
  EXPECT_EQ(builder.CreateDitchBody(empty.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                    d.bottomMargin, d.tolerance),
            nullptr);
  Owned<CBrepBody> work(test::GridGround({0, 5000, 10000}, {-1500, 1500}));
  EXPECT_EQ(builder.CreateDitchBody(work.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                    d.bottomMargin, 0.0),
            nullptr);
}

}  // namespace
}  // namespace ormo
