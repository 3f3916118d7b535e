// COffsetCoedgeMap and COffsetInterval as plain records.

#include <gtest/gtest.h>

#include "offset_fixtures.h"

namespace ormo::test {
namespace {

// Checks the two-way index records between input and offset coedges, and the interval that carries
// two such maps with their polygons. The directions are stored separately: GetCOffsetCoedge goes
// from input to offset, GetInitCoedge from offset to input. A lookup that finds nothing returns
// false and overwrites its result with (-1, -1).
TEST(OffsetCoedgeMap, SizedFromPolygonsWithEmptyRecords) {
  Owned<CPolygon> a =
      MakePolygon({Lines({{0, 0}, {1, 0}, {1, 1}}), Lines({{5, 5}, {6, 5}, {6, 6}, {5, 6}})});
  Owned<CPolygon> b = MakePolygon({Lines({{0, 0}, {1, 0}, {1, 1}, {0, 1}})});
  COffsetCoedgeMap m;
  m.Resize(a.get(), b.get());
  EXPECT_EQ(m.InitLoopCount(), 2);
  EXPECT_EQ(m.InitCoedgeCount(0), 3);
  EXPECT_EQ(m.InitCoedgeCount(1), 4);
  EXPECT_EQ(m.InitCoedgeCount(2), 0);
  EXPECT_EQ(m.OffsetLoopCount(), 1);
  EXPECT_EQ(m.OffsetCoedgeCount(0), 4);
  // Starts from (7, 7) so that a getter leaving its argument untouched would be caught; (1, 2) is
  // in range, but its record is still empty.
  CoedgeIndexStru r(7, 7);
  EXPECT_FALSE(m.GetCOffsetCoedge(1, 2, r));
  EXPECT_EQ(r, CoedgeIndexStru(-1, -1));
}

TEST(OffsetCoedgeMap, SettersTouchOneRecord) {
  Owned<CPolygon> a = MakePolygon({Lines({{0, 0}, {1, 0}, {1, 1}})});
  COffsetCoedgeMap m;
  m.InitOneToOneMap(a.get());
  EXPECT_EQ(Image(m, 0, 2), CoedgeIndexStru(0, 2));
  // Only the forward record changes: input 1 now names offset 0, while offset 1 still names input
  // 1. Callers must update both sides themselves.
  EXPECT_TRUE(m.SetCOffsetCoedge(0, 1, {0, 0}));
  EXPECT_EQ(Image(m, 0, 1), CoedgeIndexStru(0, 0));
  EXPECT_EQ(Init(m, 0, 1), CoedgeIndexStru(0, 1));
  EXPECT_TRUE(m.SetInitCoedge(0, 2, {-1, -1}));
  CoedgeIndexStru r;
  EXPECT_FALSE(m.GetInitCoedge(0, 2, r));
  EXPECT_EQ(r, CoedgeIndexStru(-1, -1));
  EXPECT_FALSE(m.SetCOffsetCoedge(0, 3, {0, 0}));
  EXPECT_FALSE(m.SetInitCoedge(-1, 0, {0, 0}));
}

TEST(OffsetCoedgeMap, OutOfRangeGettersAnswerNone) {
  COffsetCoedgeMap m;
  CoedgeIndexStru r(3, 4);
  EXPECT_FALSE(m.GetCOffsetCoedge(0, 0, r));
  EXPECT_EQ(r, CoedgeIndexStru(-1, -1));
  r = {3, 4};
  EXPECT_FALSE(m.GetInitCoedge(-1, 0, r));
  EXPECT_EQ(r, CoedgeIndexStru(-1, -1));
  // GetInitCoedge takes offset indices, so coedge 1 is past the end of the one-coedge offset loop,
  // though the input loop has two.
  m.Resize(std::vector<int>{2}, std::vector<int>{1});
  r = {3, 4};
  EXPECT_FALSE(m.GetInitCoedge(0, 1, r));
  EXPECT_EQ(r, CoedgeIndexStru(-1, -1));
}

TEST(OffsetCoedgeMap, CopyIsIndependent) {
  Owned<CPolygon> a = MakePolygon({Lines({{0, 0}, {1, 0}, {1, 1}})});
  COffsetCoedgeMap m;
  m.InitOneToOneMap(a.get());
  COffsetCoedgeMap copy(m);
  // Here the copy is changed, below the source of an assignment, so shared storage would show
  // either way.
  EXPECT_TRUE(copy.SetCOffsetCoedge(0, 0, {-1, -1}));
  EXPECT_EQ(Image(m, 0, 0), CoedgeIndexStru(0, 0));
  COffsetCoedgeMap assigned;
  assigned = m;
  m.SetCOffsetCoedge(0, 2, {0, 1});
  EXPECT_EQ(Image(assigned, 0, 2), CoedgeIndexStru(0, 2));
  // Resizing after the identity empties every record.
  m.Resize(a.get(), a.get());
  EXPECT_EQ(Image(m, 0, 0), CoedgeIndexStru(-1, -1));
}

TEST(OffsetInterval, OwnsWhatItIsGiven) {
  Owned<CPolygon> a = MakePolygon({Lines({{0, 0}, {1, 0}, {1, 1}})});
  // Separate clones, because the interval deletes both polygons; passing one pointer twice would
  // free it twice.
  auto* start = a->Clone();
  auto* end = a->Clone();
  auto* sm = new COffsetCoedgeMap();
  auto* em = new COffsetCoedgeMap();
  sm->InitOneToOneMap(start);
  em->InitOneToOneMap(end);
  auto* iv = new COffsetInterval(0.2, 0.3, 0.1, start, end, sm, em);
  EXPECT_EQ(iv->Start(), 0.2);
  EXPECT_EQ(iv->End(), 0.3);
  EXPECT_EQ(iv->Weight(), 0.1);
  EXPECT_EQ(iv->StartPolygon(), start);
  EXPECT_EQ(iv->EndMap(), em);
  delete iv;  // releases both polygons and maps (checked under the sanitizers)
  COffsetInterval empty(0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(empty.StartPolygon(), nullptr);
}

}  // namespace
}  // namespace ormo::test
