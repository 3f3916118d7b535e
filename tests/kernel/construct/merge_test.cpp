#include <gtest/gtest.h>

#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

Owned<CBrepBody> Cube(double x, double y, double z, double size) {
  return Owned<CBrepBody>(test::MakeCube(test::EdgeBinding::kAfterLoops, {x, y, z}, size));
}

TEST(MergeBody, DisjointCubesBecomeLumps) {
  Owned<CBrepBody> a = Cube(0, 0, 0, 1000), b = Cube(3000, 0, 0, 1000);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> merged(builder.MergeBody(std::vector<CBody*>{a.get(), b.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(merged.get(), 2e9));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->FaceCount(), 12);
  std::vector<CBrepBody*> lumps;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(merged.get(), lumps));
  EXPECT_EQ(lumps.size(), 2u);
  for (CBrepBody* l : lumps) l->Free();
  // The inputs stay as they were.
  EXPECT_EQ(a->FaceCount(), 6);
  EXPECT_TRUE(test::IsSolidWithVolume(b.get(), 1e9));
}

TEST(MergeBody, OverlappingCubesAreUnited) {
  Owned<CBrepBody> a = Cube(0, 0, 0, 1000), b = Cube(500, 500, 500, 1000);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> merged(builder.MergeBody(std::vector<CBrepBody*>{a.get(), b.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(merged.get(), 2e9 - 500.0 * 500 * 500));
  // Three bodies, the third apart from the union of the first two.
  Owned<CBrepBody> c = Cube(5000, 0, 0, 1000);
  Owned<CBrepBody> all(builder.MergeBrepBody(std::vector<CBody*>{a.get(), b.get(), c.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(all.get(), 3e9 - 500.0 * 500 * 500));
}

TEST(MergeBody, EmptyAndNullLists) {
  GBodyBuilder builder(true, true);
  EXPECT_EQ(builder.MergeBody(std::vector<CBody*>{}), nullptr);
  EXPECT_EQ(builder.MergeBrepBody(std::vector<CBrepBody*>{}), nullptr);
  EXPECT_EQ(builder.MergeBody(std::vector<CBody*>{nullptr}), nullptr);
  Owned<CBrepBody> a = Cube(0, 0, 0, 1000);
  Owned<CBrepBody> one(builder.MergeBrepBody(std::vector<CBody*>{nullptr, a.get()}));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(one.get(), 1e9));
  EXPECT_NE(one.get(), a.get());
}

}  // namespace
}  // namespace ormo
