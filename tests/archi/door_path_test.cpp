#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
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
  test::OwnedAll<CBrepBody> releaseLumps{lumps};
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(static_cast<CBrepBody*>(body.get()), lumps));
  EXPECT_EQ(lumps.size(), 1u);
}

// Sets of doors merged into one valid body: its counts and volume, and its lumps (connected
// pieces: doors that only touch along a line stay apart), each a valid solid. r2h = r^2 h of a
// door 1000 wide and 2000 high.
constexpr double kR2h = 1000.0 * 1000.0 * 2000.0;

struct DoorSetCase {
  const char* name;
  std::vector<Door> doors;
  int faces, edges;
  double volume;
  std::vector<test::SolidShape> lumps;  // in order
};

void PrintTo(const DoorSetCase& c, std::ostream* os) { *os << c.name; }

class DoorSet : public ::testing::TestWithParam<DoorSetCase> {};

TEST_P(DoorSet, MergedIntoLumpsOfOneValidBody) {
  const DoorSetCase& c = GetParam();
  std::vector<Door> doors = c.doors;
  Owned<CBody> body(
      GDoorPathBodyBuilder::CreatePathBody(doors.data(), static_cast<int>(doors.size())));
  ASSERT_TRUE(body);
  // Valid and closed: every edge, a shared hinge's included, has exactly two faces.
  EXPECT_TRUE(test::IsSolid(body.get(), {c.faces, c.edges, c.volume}));
  std::vector<CBrepBody*> lumps;
  test::OwnedAll<CBrepBody> releaseLumps{lumps};
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(static_cast<CBrepBody*>(body.get()), lumps));
  ASSERT_EQ(lumps.size(), c.lumps.size());
  for (size_t k = 0; k < lumps.size(); ++k)
    EXPECT_TRUE(test::IsSolid(lumps[k], c.lumps[k])) << "lump " << k;
}

// The first door of each set sweeps the first quadrant; a quarter cylinder has five faces and
// nine edges.
const Door kFirstQuadrant = MakeDoor({1000, 0, 0}, 1, kPi / 2);
const test::SolidShape kQuarter{5, 9, kPi / 4 * kR2h};

INSTANTIATE_TEST_SUITE_P(
    Sets, DoorSet,
    ::testing::Values(
        // Two swings about one hinge line: quarter cylinders of five faces and nine edges each.
        DoorSetCase{"OppositeQuadrantsTouchAlongTheHinge",
                    {kFirstQuadrant, MakeDoor({-1000, 0, 0}, 1, kPi / 2)},
                    10,
                    18,
                    kPi / 2 * kR2h,
                    {kQuarter, kQuarter}},
        DoorSetCase{"OppositeQuadrantsTheOtherWay",
                    {kFirstQuadrant, MakeDoor({0, -1000, 0}, -1, kPi / 2)},
                    10,
                    18,
                    kPi / 2 * kR2h,
                    {kQuarter, kQuarter}},
        // A half cylinder whose top, bottom and arc stay split at the shared leaf, gone itself:
        // eight faces, four vertices on each level, fourteen edges.
        DoorSetCase{"NeighbouringQuadrantsShareALeaf",
                    {kFirstQuadrant, MakeDoor({-1000, 0, 0}, -1, kPi / 2)},
                    8,
                    14,
                    kPi / 2 * kR2h,
                    {{8, 14, kPi / 2 * kR2h}}},
        // The two leaves of a double door meet at their free edges.
        DoorSetCase{"DoubleDoorLeavesTouchAtTheirEdges",
                    {kFirstQuadrant, MakeDoor({-1000, 0, 0}, -1, kPi / 2, {2000, 0, 0})},
                    10,
                    18,
                    kPi / 2 * kR2h,
                    {kQuarter, kQuarter}},
        DoorSetCase{"DisjointDoors",
                    {kFirstQuadrant, MakeDoor({1000, 0, 0}, -1, kPi / 3, {5000, 0, 0})},
                    10,
                    18,
                    (kPi / 4 + kPi / 6) * kR2h,
                    {kQuarter, {5, 9, kPi / 6 * kR2h}}},
        // A door in a frame turned about x: the swing happens in the plane normal to the axis.
        DoorSetCase{"TiltedAxis",
                    {Door{{100, 200, 300},
                          {1000, 0, 0},
                          {0, -2000 * std::sin(kPi / 7), 2000 * std::cos(kPi / 7)},
                          1,
                          kPi / 3}},
                    5,
                    9,
                    kPi / 6 * kR2h,
                    {{5, 9, kPi / 6 * kR2h}}}),
    [](const auto& info) { return std::string(info.param.name); });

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

}  // namespace
}  // namespace ormo
