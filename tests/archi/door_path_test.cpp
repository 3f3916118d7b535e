#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/door_path.h"
#include "ormo/kernel/brep.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;
using Door = GDoorPathBodyBuilder::CDoorInfo;

constexpr double kPi = 3.14159265358979323846;

// A door at the origin, 1000 wide and 2000 high, closed along leaf.
Door MakeDoor(const V3& leaf, int sense, double angle, const V3& origin = {0, 0, 0}) {
  return Door{origin, leaf, {0, 0, 2000}, sense, angle};
}

TEST(DoorPath, NothingToBuild) {
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(nullptr, 0), nullptr);
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(nullptr, -3), nullptr);
  Door door = MakeDoor({1000, 0, 0}, 1, kPi / 2);
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(&door, 0), nullptr);
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(nullptr, 2), nullptr);
}

struct SwingCase {
  const char* name;
  int sense;
  double ymin, ymax;  // the quadrant the leaf sweeps
};

class DoorSwing : public ::testing::TestWithParam<SwingCase> {};

TEST_P(DoorSwing, QuarterCylinder) {
  const SwingCase& c = GetParam();
  Door door = MakeDoor({1000, 0, 0}, c.sense, kPi / 2);
  const Door copy = door;
  Owned<CBody> body(GDoorPathBodyBuilder::CreatePathBody(&door, 1));
  ASSERT_TRUE(body);
  // The sector extruded: the two ends, the closed leaf, the arc and the open leaf.
  EXPECT_TRUE(test::IsSolid(body.get(), {5, 9, kPi / 4 * 1000.0 * 1000.0 * 2000.0}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 1000, 1e-9);
  EXPECT_NEAR(box.min.y, c.ymin, 1e-9);
  EXPECT_NEAR(box.max.y, c.ymax, 1e-9);
  EXPECT_NEAR(box.min.z, 0, 1e-9);
  EXPECT_NEAR(box.max.z, 2000, 1e-9);
  // The caller's record is left as it was.
  EXPECT_EQ(door.leaf, copy.leaf);
  EXPECT_EQ(door.sense, copy.sense);
}

INSTANTIATE_TEST_SUITE_P(Senses, DoorSwing,
                         ::testing::Values(SwingCase{"Counterclockwise", 1, 0, 1000},
                                           SwingCase{"Clockwise", -1, -1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoorPath, OverlappingDoorsMergeIntoOneBody) {
  // 0 to 90 degrees and 45 to 135 degrees: together the sector 0 to 135 degrees.
  const double c = std::cos(kPi / 4) * 1000;
  Door doors[] = {MakeDoor({1000, 0, 0}, 1, kPi / 2), MakeDoor({c, c, 0}, 1, kPi / 2)};
  Owned<CBody> body(GDoorPathBodyBuilder::CreatePathBody(doors, 2));
  ASSERT_TRUE(body);
  // The faces are split where the other door's begin (coplanar pieces are not merged): three
  // pieces of 45 degrees each of the top, the bottom and the arc, and the two outer leaves; the
  // leaves inside run across the top and bottom as edges. Five vertices on each level.
  EXPECT_TRUE(test::IsSolid(body.get(),
                            {3 + 3 + 3 + 2, 7 + 7 + 5, 3 * kPi / 8 * 1000.0 * 1000.0 * 2000.0}));
  // The merged body's tolerance is the one its geometry gives.
  const CBrepBody* merged = static_cast<const CBrepBody*>(body.get());
  Owned<CBrepBody> copy(merged->Clone());
  EXPECT_EQ(merged->DistEpsilon(), copy->CalDisEpsilon());
  std::vector<CBrepBody*> lumps;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(static_cast<CBrepBody*>(body.get()), lumps));
  EXPECT_EQ(lumps.size(), 1u);
  for (CBrepBody* lump : lumps) lump->Free();
}

// Two swings about one hinge line: the first sweeps the first quadrant.
struct HingeCase {
  const char* name;
  V3 leaf;  // the second door's closed leaf
  int sense;
  int lumps;  // quarter cylinders touching only along the hinge stay apart
  int faces, edges;
};

class SharedHinge : public ::testing::TestWithParam<HingeCase> {};

TEST_P(SharedHinge, MergedSwingsAreValid) {
  const HingeCase& c = GetParam();
  Door doors[] = {MakeDoor({1000, 0, 0}, 1, kPi / 2), MakeDoor(c.leaf, c.sense, kPi / 2)};
  Owned<CBody> body(GDoorPathBodyBuilder::CreatePathBody(doors, 2));
  ASSERT_TRUE(body);
  // Valid and closed: every edge, the hinge's included, has exactly two faces.
  EXPECT_TRUE(
      test::IsSolid(body.get(), {c.faces, c.edges, 2 * (kPi / 4 * 1000.0 * 1000.0 * 2000.0)}));
  std::vector<CBrepBody*> lumps;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(static_cast<CBrepBody*>(body.get()), lumps));
  EXPECT_EQ(static_cast<int>(lumps.size()), c.lumps);
  for (CBrepBody* lump : lumps) {
    EXPECT_TRUE(test::IsSolid(lump, {c.faces / c.lumps, c.edges / c.lumps,
                                     2 * (kPi / 4 * 1000.0 * 1000.0 * 2000.0) / c.lumps}));
    lump->Free();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Swings, SharedHinge,
    ::testing::Values(
        // Two quarter cylinders of five faces and nine edges each.
        HingeCase{"OppositeQuadrantsTouchAlongTheHinge", {-1000, 0, 0}, 1, 2, 10, 18},
        HingeCase{"OppositeQuadrantsTheOtherWay", {0, -1000, 0}, -1, 2, 10, 18},
        // A half cylinder whose top, bottom and arc stay split at the shared leaf, gone
        // itself: eight faces, four vertices on each level, fourteen edges.
        HingeCase{"NeighbouringQuadrantsShareALeaf", {-1000, 0, 0}, -1, 1, 8, 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoorPath, DisjointDoorsAreLumpsOfOneBody) {
  Door doors[] = {MakeDoor({1000, 0, 0}, 1, kPi / 2),
                  MakeDoor({1000, 0, 0}, -1, kPi / 3, {5000, 0, 0})};
  Owned<CBody> body(GDoorPathBodyBuilder::CreatePathBody(doors, 2));
  ASSERT_TRUE(body);
  const double r2h = 1000.0 * 1000.0 * 2000.0;
  EXPECT_TRUE(test::IsSolid(body.get(), {2 * 5, 2 * 9, kPi / 4 * r2h + kPi / 6 * r2h}));
}

// Doors that only touch stay lumps of one valid body: the two leaves of a double door meet at
// their free edges, a pair of doors on one hinge meets along the hinge.
TEST(DoorPath, TouchingDoorsStayValid) {
  const double quarter = kPi / 4 * 1000.0 * 1000.0 * 2000.0;
  Door doubleDoor[] = {MakeDoor({1000, 0, 0}, 1, kPi / 2),
                       MakeDoor({-1000, 0, 0}, -1, kPi / 2, {2000, 0, 0})};
  Owned<CBody> leaves(GDoorPathBodyBuilder::CreatePathBody(doubleDoor, 2));
  ASSERT_TRUE(leaves);
  EXPECT_TRUE(test::IsSolid(leaves.get(), {10, 18, 2 * quarter}));
  Door oneHinge[] = {MakeDoor({1000, 0, 0}, 1, kPi / 2), MakeDoor({-1000, 0, 0}, 1, kPi / 2)};
  Owned<CBody> hinged(GDoorPathBodyBuilder::CreatePathBody(oneHinge, 2));
  ASSERT_TRUE(hinged);
  EXPECT_TRUE(test::IsSolid(hinged.get(), {10, 18, 2 * quarter}));
}

TEST(DoorPath, DoorsWithoutASliceAreLeftOut) {
  Door doors[] = {MakeDoor({0, 0, 0}, 1, kPi / 2),     // no leaf
                  MakeDoor({1000, 0, 0}, 0, kPi / 2),  // no sense
                  MakeDoor({1000, 0, 0}, 1, 0),        // no swing
                  MakeDoor({1000, 0, 0}, 1, kPi / 2)};
  Owned<CBody> body(GDoorPathBodyBuilder::CreatePathBody(doors, 4));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {5, 9, kPi / 4 * 1000.0 * 1000.0 * 2000.0}));
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(doors, 3), nullptr);
  Door none = MakeDoor({1000, 0, 0}, 1, 2 * kPi);
  EXPECT_EQ(GDoorPathBodyBuilder::CreatePathBody(&none, 1), nullptr);
}

TEST(DoorPath, TiltedAxis) {
  // A door in a frame turned about x: the swing happens in the plane normal to the axis.
  const double t = kPi / 7;
  Door door{
      {100, 200, 300}, {1000, 0, 0}, {0, -2000 * std::sin(t), 2000 * std::cos(t)}, 1, kPi / 3};
  Owned<CBody> body(GDoorPathBodyBuilder::CreatePathBody(&door, 1));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {5, 9, kPi / 6 * 1000.0 * 1000.0 * 2000.0}));
}

}  // namespace
}  // namespace ormo
