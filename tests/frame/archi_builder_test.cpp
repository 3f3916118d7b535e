/*
 * Checks the builder's settings and its face-tag map without running any modelling operation. A
 * builder copies its two tolerances from the kernel globals when it is constructed, so the test
 * that changes those globals does so under a scope object that puts them back. The map is keyed by
 * body address, which lets the addresses of two plain ints serve as keys. The free tag functions
 * work on the map that a builder hands out by reference.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ormo/archi_builder.h"

namespace ormo {
namespace {

// Distinct keys for the tag map; the bodies are never dereferenced.
int g_bodyA = 0;
int g_bodyB = 0;
CBody* const kBodyA = reinterpret_cast<CBody*>(&g_bodyA);
CBody* const kBodyB = reinterpret_cast<CBody*>(&g_bodyB);

// Restores the kernel's tolerances after a test changes them.
class ToleranceScope {
 public:
  // Both globals are read here, so declare the object before the first assignment to either of
  // them.
  ToleranceScope() : m_dist(g_DistEpsilon), m_parallel(g_ParallelEpsilon) {}
  ~ToleranceScope() {
    g_DistEpsilon = m_dist;
    g_ParallelEpsilon = m_parallel;
  }

 private:
  double m_dist, m_parallel;
};

TEST(ArchiBuilder, CopiesTheKernelTolerancesAtConstruction) {
  ToleranceScope restore;
  g_DistEpsilon = 0.25;
  g_ParallelEpsilon = 0.125;
  GArchiBodyBuilder builder;
  g_DistEpsilon = 1.0;  // later changes of the globals do not reach the builder
  EXPECT_EQ(builder.GetDistEpsilon(), 0.25);
  EXPECT_EQ(builder.GetParallelEpsilon(), 0.125);
}

TEST(ArchiBuilder, TolerancesSetAndGet) {
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.GetDistEpsilon(), g_DistEpsilon);
  EXPECT_EQ(builder.SetDistEpsilon(0.5), g_DistEpsilon);
  // A setter returns the value it replaces, so this call yields the 0.5 stored just above.
  EXPECT_EQ(builder.SetDistEpsilon(-1.0), 0.5);  // not validated
  EXPECT_EQ(builder.GetDistEpsilon(), -1.0);
  builder.SetParallelEpsilon(1e-3);
  EXPECT_EQ(builder.GetParallelEpsilon(), 1e-3);
}

TEST(ArchiBuilder, DefaultBuilderRecordsTags) {
  GArchiBodyBuilder builder;
  EXPECT_FALSE(builder.IsTagSuppressed());
  EXPECT_TRUE(builder.SecondFlag());
  // The argument reads the other way round from the getter: false makes IsTagSuppressed() true,
  // and SecondFlag() stays true in both cases.
  GArchiBodyBuilder quiet(false);
  EXPECT_TRUE(quiet.IsTagSuppressed());
  EXPECT_TRUE(quiet.SecondFlag());
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(ArchiBuilder, CopyAndMoveAreMemberwise) {
  GArchiBodyBuilder builder(false);
  builder.SetDistEpsilon(0.5);
  builder.SetParallelEpsilon(0.25);
  AddFaceTag(builder.FaceTags(), kBodyA, kFaceTagTop);

  GArchiBodyBuilder copy(builder);
  EXPECT_EQ(copy.GetDistEpsilon(), 0.5);
  EXPECT_EQ(copy.GetParallelEpsilon(), 0.25);
  EXPECT_TRUE(copy.IsTagSuppressed());
  EXPECT_EQ(copy.FaceTags(), builder.FaceTags());

  GArchiBodyBuilder assigned;
  assigned = builder;
  EXPECT_EQ(assigned.GetDistEpsilon(), 0.5);
  EXPECT_TRUE(assigned.IsTagSuppressed());

  GArchiBodyBuilder moved(std::move(copy));
  EXPECT_EQ(moved.GetParallelEpsilon(), 0.25);
  EXPECT_EQ(moved.FaceTags().at(kBodyA), std::vector<int>{kFaceTagTop});
  GArchiBodyBuilder moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_EQ(moveAssigned.GetDistEpsilon(), 0.5);
  EXPECT_EQ(moveAssigned.FaceTags().size(), 1u);
}

TEST(FaceTags, AddAndSet) {
  GArchiBodyBuilder builder;
  FaceTagMap& tags = builder.FaceTags();
  AddFaceTag(tags, kBodyA, kFaceTagBottom);  // a body without a list gets one
  EXPECT_EQ(tags.at(kBodyA), std::vector<int>{1});
  AddFaceTag(tags, kBodyA, kFaceTagTop);
  AddFaceTag(tags, kBodyA, kFaceTagSide);
  EXPECT_EQ(tags.at(kBodyA), (std::vector<int>{1, 2, 4}));

  SetFaceTags(tags, kBodyB, {kFaceTagStart, kFaceTagEnd, kFaceTagLeft, kFaceTagRight});
  // Fixes both the numeric values of the four constants and the order of the list, which is the
  // order given.
  EXPECT_EQ(tags.at(kBodyB), (std::vector<int>{0x14, 0x24, 0x44, 0x84}));
  SetFaceTags(tags, kBodyA, {});  // replaced by an empty list, which stays
  ASSERT_EQ(tags.count(kBodyA), 1u);
  EXPECT_TRUE(tags.at(kBodyA).empty());
  EXPECT_EQ(tags.size(), 2u);
}

}  // namespace
}  // namespace ormo
