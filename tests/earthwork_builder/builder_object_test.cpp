// Construction, tables, release and the face map of GEarthworkSlopeBuilder.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

static_assert(!std::is_copy_constructible_v<Builder>, "a copy would share owned objects");
static_assert(!std::is_copy_assignable_v<Builder>, "a copy would share owned objects");

// A quarter turn about z with an offset: local (1, 0, 0) lands on (100, 51, 3). Its origin, X and
// Y all differ from the identity, so a test can tell whether the builder took this frame or kept
// its default.
CCoord3<double> PlacedFrame() {
  CCoord3<double> frame;
  frame.origin = {100, 50, 3};
  frame.X = {0, 1, 0};
  frame.Y = {-1, 0, 0};
  frame.Z = {0, 0, 1};
  return frame;
}

// Exact comparison is enough here, because the frame is either copied or left at its default and
// no arithmetic touches it.
bool IsIdentity(const CCoord3<double>& f) {
  const CCoord3<double> identity;
  return f.origin == identity.origin && f.X == identity.X && f.Y == identity.Y && f.Z == identity.Z;
}

enum class Outline { kNull, kEmpty, kSquareWithTriangle };

// One row of constructor input with the outcome expected from it. The slope values are all -1 in
// these rows, so just their number matters.
struct ConstructorCase {
  const char* name;
  Outline outline;
  // Matches when there is one value for each coedge over all loops: 4 for the square and 3 for the
  // triangle make 7.
  int values;
  double height;
  Builder::EnErrorCode error;
  std::vector<std::size_t> tables;  // values per loop; empty when no tables are made
  // Stays true for a wrong count or height, since the frame is taken before those are refused.
  // Only the null polygon leaves the identity in place.
  bool frameCopied;
};

class ConstructorTest : public ::testing::TestWithParam<ConstructorCase> {};

// Runs the constructor alone, without a build. A refused input must leave both tables empty, and
// the caller's polygon must come out unchanged whatever the error.
TEST_P(ConstructorTest, ErrorTablesAndFrame) {
  const ConstructorCase& c = GetParam();
  Owned<CPolygon> polygon(c.outline == Outline::kNull    ? nullptr
                          : c.outline == Outline::kEmpty ? new CPolygon()
                                                         : test::MakeSquareWithTriangle());
  // Taken before the builder exists, so that the comparison at the end covers whatever the
  // constructor did to the polygon.
  const test::PolygonShape before = polygon ? test::ShapeOf(*polygon) : test::PolygonShape();
  Builder builder(PlacedFrame(), polygon.get(), std::vector<double>(c.values, -1.0), c.height,
                  nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);

  EXPECT_EQ(builder.getError(), c.error);
  // These two are ASSERT because the loop below indexes both tables by the expected number of
  // loops.
  ASSERT_EQ(access.Slopes().size(), c.tables.size());
  ASSERT_EQ(access.Angles().size(), c.tables.size());
  for (std::size_t i = 0; i < c.tables.size(); ++i) {
    EXPECT_EQ(access.Slopes()[i].size(), c.tables[i]);
    EXPECT_EQ(access.Angles()[i].size(), c.tables[i]);
  }
  EXPECT_EQ(IsIdentity(access.Frame()), !c.frameCopied);
  if (c.frameCopied) {
    EXPECT_EQ(access.Frame().origin, PlacedFrame().origin);
  }
  if (polygon) {
    EXPECT_TRUE(test::SameShape(test::ShapeOf(*polygon), before));
  }
  // The top polygon and the index map are results of a build, so both are still null here.
  EXPECT_EQ(builder.GetTopPolygon(), nullptr);
  EXPECT_EQ(builder.GetIndexMap(), nullptr);
}

// NaN makes both height <= 0 and height > 0 false, so a check written as the first form would let
// it through. Infinity passes height > 0 and needs a finiteness test of its own. Both must end in
// kHeightNotPositive.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Six and eight values sit one below and one above the matching count of seven. A polygon without
// loops and without values is not an error: the counts agree at 0 and there are simply no tables.
// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ConstructorTest,
    ::testing::Values(
        ConstructorCase{
            "SevenValues", Outline::kSquareWithTriangle, 7, 2.0, Builder::kNoError, {4, 3}, true},
        ConstructorCase{"SixValues",
                        Outline::kSquareWithTriangle,
                        6,
                        2.0,
                        Builder::kSlopeCountMismatch,
                        {},
                        true},
        ConstructorCase{"EightValues",
                        Outline::kSquareWithTriangle,
                        8,
                        2.0,
                        Builder::kSlopeCountMismatch,
                        {},
                        true},
        // The count is tested before the height.
        ConstructorCase{"EightValuesHeightZero",
                        Outline::kSquareWithTriangle,
                        8,
                        0.0,
                        Builder::kSlopeCountMismatch,
                        {},
                        true},
        ConstructorCase{"HeightZero",
                        Outline::kSquareWithTriangle,
                        7,
                        0.0,
                        Builder::kHeightNotPositive,
                        {},
                        true},
        ConstructorCase{"HeightMinusOne",
                        Outline::kSquareWithTriangle,
                        7,
                        -1.0,
                        Builder::kHeightNotPositive,
                        {},
                        true},
        ConstructorCase{"HeightNaN",
                        Outline::kSquareWithTriangle,
                        7,
                        kNaN,
                        Builder::kHeightNotPositive,
                        {},
                        true},
        ConstructorCase{"HeightInfinite",
                        Outline::kSquareWithTriangle,
                        7,
                        kInf,
                        Builder::kHeightNotPositive,
                        {},
                        true},
        ConstructorCase{"NullPolygon", Outline::kNull, 7, 2.0, Builder::kNullPolygon, {}, false},
        ConstructorCase{"ZeroLoops", Outline::kEmpty, 0, 2.0, Builder::kNoError, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The angle is atan(|value| / height). With height 2, the values -2 and 2 both give atan(1) = pi /
// 4, -1 gives atan(0.5), and 0 gives exactly 0, a vertical face.
TEST(EarthworkBuilderObject, AnglesFromTheVerticalIgnoreTheSign) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Builder builder(CCoord3<double>(), polygon.get(), {-2.0, 0.0, 2.0, -1.0}, 2.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_EQ(builder.getError(), Builder::kNoError);
  ASSERT_EQ(access.Angles().size(), 1u);
  const std::vector<double>& angles = access.Angles()[0];
  EXPECT_DOUBLE_EQ(angles[0], 0.7853981633974483);
  EXPECT_EQ(angles[1], 0.0);
  EXPECT_DOUBLE_EQ(angles[2], kPi / 4);
  EXPECT_DOUBLE_EQ(angles[3], std::atan(0.5));
  // The slope values are stored as given.
  EXPECT_EQ(access.Slopes()[0], (std::vector<double>{-2.0, 0.0, 2.0, -1.0}));
}

// The caller goes on owning both inputs and may free them before the builder, so the builder must
// hold its own objects. The curve pointers are compared too, because a copied polygon that shared
// its curves would still depend on the original.
TEST(EarthworkBuilderObject, CopiesThePolygonAndThePlane) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Owned<CPlane> plane(new CPlane());
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2.0, plane.get());
  GEarthworkSlopeBuilderTestAccess access(builder);
  ASSERT_NE(access.Prepared(), nullptr);
  ASSERT_NE(access.Bottom(), nullptr);
  EXPECT_NE(access.Prepared(), polygon.get());
  EXPECT_NE(access.Prepared()->GetCurve(0, 0), polygon->GetCurve(0, 0));
  EXPECT_NE(access.Bottom(), plane.get());
  // Different addresses with equal types and end points: a copy of the contents, not an empty
  // replacement.
  EXPECT_TRUE(test::SameShape(test::ShapeOf(*access.Prepared()), test::ShapeOf(*polygon)));
}

// Fills the per-loop data as a loop build does between its steps.
void FillLoopData(GEarthworkSlopeBuilderTestAccess& access, ssFace* skeletonFace) {
  // The objects are made with new and handed over to the builder's lists without a copy of the
  // pointers being kept here, so whatever the builder fails to release shows up as a leak.
  tLine* record = new tLine();
  access.Records().push_back(record);
  tPolygon* ring = new tPolygon();
  for (int i = 0; i < 3; ++i) {
    tLine* segment = new tLine();
    // Three separate segments, 1, 2 and 3 long. The ring owns its lines and they own their curves,
    // so releasing the ring has to reach two levels down.
    segment->segment = new CLine2d({0, 0}, {1.0 + i, 0});
    ring->ring.push_back(segment);
  }
  access.Rings().push_back(ring);
  GEarthworkSlopeBuilder::smallConeInfo cone;
  cone.arc = new CArc2d({0, 0}, 5.0, 0.0, kPi);
  access.SmallCones().push_back(cone);
  access.SupplyFaces().push_back({});
  // The casts only supply two distinct addresses as map keys. No CFace lies behind them, so they
  // must not be dereferenced.
  access.FaceMap().Set(reinterpret_cast<CFace*>(record), skeletonFace);
  access.ConeFaceMap().Set(reinterpret_cast<CFace*>(ring), skeletonFace);
  access.Loop2d() = new CLoopEx();
}

TEST(EarthworkBuilderObject, ClearDataReleasesThePerLoopData) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  // Lives on the stack while both maps point to it, so the clean-up must drop the map entries
  // without deleting what they refer to.
  ssFace skeletonFace;
  FillLoopData(access, &skeletonFace);

  EXPECT_EQ(access.ClearData(), nullptr);
  EXPECT_TRUE(access.Records().empty());
  EXPECT_TRUE(access.Rings().empty());
  EXPECT_TRUE(access.SmallCones().empty());
  EXPECT_TRUE(access.SupplyFaces().empty());
  EXPECT_TRUE(access.FaceMap().Empty());
  EXPECT_TRUE(access.ConeFaceMap().Empty());
  EXPECT_EQ(access.Loop2d(), nullptr);
  // A second clean-up finds nothing left.
  EXPECT_EQ(access.ClearData(), nullptr);
}

// A loop left by an exception still holds its records; the destructor releases them (the
// sanitizer run shows no leak).
TEST(EarthworkBuilderObject, DestructorReleasesALoopLeftUnfinished) {
  // The polygon and the skeleton face are declared outside the inner block because they have to
  // outlive the builder.
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  ssFace skeletonFace;
  {
    Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 2.0, nullptr);
    GEarthworkSlopeBuilderTestAccess access(builder);
    FillLoopData(access, &skeletonFace);
  }
  // The builder is gone by now, and the caller's polygon still has its four coedges: only the
  // builder's own data was released.
  EXPECT_EQ(polygon->CoedgeCount(), 4);
}

TEST(EarthworkBuilderObject, FaceMapKeepsInsertionOrderAndLookupsInsertNothing) {
  // Addresses from one array in falling order, so that address order and insertion order differ.
  CFace* faces[3];
  // Just the addresses of these elements are used: the pointers in the array are never read.
  ssFace skeletonFaces[3];
  // By address the order is b, c, a, but the insertion order is a, b, c. A map sorted by address
  // would therefore fail the order check below.
  CFace* const a = reinterpret_cast<CFace*>(&faces[2]);
  CFace* const b = reinterpret_cast<CFace*>(&faces[0]);
  CFace* const c = reinterpret_cast<CFace*>(&faces[1]);
  GEarthworkSlopeBuilder::FaceToSsFaceMap map;
  map.Set(a, &skeletonFaces[0]);
  // A null value still makes an entry. The later Set for b must fill that entry where it stands,
  // between a and c, and not append a new one.
  map.Set(b, nullptr);
  map.Set(c, &skeletonFaces[2]);
  map.Set(b, &skeletonFaces[1]);  // replaces in place

  std::vector<CFace*> order;
  for (const auto& entry : map) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<CFace*>{a, b, c}));
  EXPECT_EQ(map.Find(b), &skeletonFaces[1]);

  // An address outside the array above, so it cannot equal one of the stored keys. Find answers
  // null for it, and the size stays at 3 because a lookup must not create an entry.
  CFace* const missing = reinterpret_cast<CFace*>(&skeletonFaces[0]);
  EXPECT_EQ(map.Find(missing), nullptr);
  EXPECT_EQ(map.Size(), 3u);
  EXPECT_FALSE(map.Contains(missing));

  // Removing the first entry moves the others up. The order b, c and the lookup of c afterwards
  // show that positions and keys still agree.
  EXPECT_TRUE(map.Erase(a));
  EXPECT_FALSE(map.Erase(a));
  order.clear();
  for (const auto& entry : map) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<CFace*>{b, c}));
  EXPECT_EQ(map.Find(c), &skeletonFaces[2]);
}

}  // namespace
}  // namespace ormo
