// CoedgeListOffset: open chains moved by one distance.

#include <gtest/gtest.h>

#include "offset_fixtures.h"

namespace ormo::test {
namespace {

// (0,0) -> (10,0), a counter-clockwise quarter arc about (10, 5) to (15, 5), then up to (15, 10).
Owned<CCoedgeList> Chain() {
  Owned<CCoedgeList> list(new CCoedgeList());
  list->AddCurve(new CLine2d(Pt(0, 0), Pt(10, 0)), false);
  list->AddCurve(new CArc2d(Pt(10, 5), 5, CInterval<double>(-kPi / 2 * 5, 0), 1), false);
  list->AddCurve(new CLine2d(Pt(15, 5), Pt(15, 10)), false);
  return list;
}

// Lines through the points in order.
Owned<CCoedgeList> LineChain(const std::vector<Pt>& pts) {
  Owned<CCoedgeList> list(new CCoedgeList());
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    list->AddCurve(new CLine2d(pts[i], pts[i + 1]), false);
  }
  return list;
}

struct ChainResult {
  Owned<CCoedgeList> out;
  std::unique_ptr<COffsetCoedgeMap> map;
};

ChainResult OffsetChain(CCoedgeList* list, double d) {
  CCoedgeList* out = nullptr;
  ChainResult r;
  r.map.reset(CoedgeListOffset(list, out, d, kOffsetConnectSharp, 1e-4));
  r.out.reset(out);
  return r;
}

TEST(CoedgeListOffset, LeftByTwo) {
  Owned<CCoedgeList> list = Chain();
  ChainResult r = OffsetChain(list.get(), 2);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 3);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->StartPoint(), Pt(0, 2), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->EndPoint(), Pt(10, 2), 1e-12);
  ASSERT_EQ(r.out->GetCurve(1)->Type(), kCurve2dArc);
  EXPECT_NEAR(static_cast<const CArc2d*>(r.out->GetCurve(1))->Radius(), 3, 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->EndPoint(), Pt(13, 5), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->StartPoint(), Pt(13, 5), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->EndPoint(), Pt(13, 10), 1e-12);
  EXPECT_EQ(Image(*r.map, 0, 1), CoedgeIndexStru(0, 1));
}

TEST(CoedgeListOffset, RightByTwo) {
  Owned<CCoedgeList> list = Chain();
  ChainResult r = OffsetChain(list.get(), -2);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 3);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->StartPoint(), Pt(0, -2), 1e-12);
  EXPECT_NEAR(static_cast<const CArc2d*>(r.out->GetCurve(1))->Radius(), 7, 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->StartPoint(), Pt(17, 5), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->EndPoint(), Pt(17, 10), 1e-12);
}

TEST(CoedgeListOffset, ArcVanishesAndNeighboursMeet) {
  Owned<CCoedgeList> list = Chain();
  ChainResult r = OffsetChain(list.get(), 6);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 2);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->StartPoint(), Pt(0, 6), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->EndPoint(), Pt(9, 6), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->StartPoint(), Pt(9, 6), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->EndPoint(), Pt(9, 10), 1e-12);
  EXPECT_EQ(Image(*r.map, 0, 1), CoedgeIndexStru(-1, -1));
  EXPECT_EQ(Image(*r.map, 0, 2), CoedgeIndexStru(0, 1));
  EXPECT_EQ(Init(*r.map, 0, 1), CoedgeIndexStru(0, 2));
  EXPECT_EQ(r.map->InitLoopCount(), 1);
  EXPECT_EQ(r.map->OffsetLoopCount(), 1);
  // Runs like the chain.
  EXPECT_GT(r.out->GetCurve(0)->StartVt().x, 0);
  EXPECT_GT(r.out->GetCurve(1)->StartVt().y, 0);
}

TEST(CoedgeListOffset, CollinearLinesStayJoined) {
  Owned<CCoedgeList> list = LineChain({{0, 0}, {5, 0}, {10, 0}});
  ChainResult r = OffsetChain(list.get(), 1);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 2);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->StartPoint(), Pt(0, 1), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->EndPoint(), Pt(5, 1), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->EndPoint(), Pt(10, 1), 1e-12);
}

TEST(CoedgeListOffset, ClosedChainCountsAsOpen) {
  // A square chain: its ends are offset along their own normals and not joined.
  Owned<CCoedgeList> list = LineChain({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  ChainResult r = OffsetChain(list.get(), 1);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 4);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->StartPoint(), Pt(0, 1), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(3)->EndPoint(), Pt(1, 0), 1e-12);
}

TEST(CoedgeListOffset, LineBetweenParallelNeighboursTurnsOver) {
  // A U-turn: the middle line shrinks by 2d, reaches zero at d = 1 and then runs back down
  // between the two parallel sides, which are kept even though they have crossed.
  Owned<CCoedgeList> list = LineChain({{0, 0}, {10, 0}, {10, 2}, {0, 2}});
  ChainResult r = OffsetChain(list.get(), 1.5);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 3);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->StartPoint(), Pt(0, 1.5), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->StartPoint(), Pt(8.5, 1.5), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->EndPoint(), Pt(8.5, 0.5), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(1)->StartVt(), Pt(0, -1), 1e-12);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->EndPoint(), Pt(0, 0.5), 1e-12);
  EXPECT_EQ(Image(*r.map, 0, 1), CoedgeIndexStru(0, 1));
}

TEST(CoedgeListOffset, EverythingVanishesLeavesAnEmptyList) {
  // A counter-clockwise quarter arc of radius 2 offset to its left by 3: it closes on the way.
  Owned<CCoedgeList> list(new CCoedgeList());
  list->AddCurve(new CArc2d(Pt(0, 0), 2, CInterval<double>(0, kPi), 1), false);
  ChainResult r = OffsetChain(list.get(), 3);
  ASSERT_NE(r.map, nullptr);
  ASSERT_NE(r.out, nullptr);
  EXPECT_EQ(r.out->CoedgeCount(), 0);
  EXPECT_EQ(r.map->InitLoopCount(), 1);
  EXPECT_EQ(r.map->OffsetLoopCount(), 1);
  EXPECT_EQ(Image(*r.map, 0, 0), CoedgeIndexStru(-1, -1));
}

TEST(CoedgeListOffset, FullCircleStaysOneArc) {
  // A counter-clockwise circle of radius 10 starting at (10, 0): to the left (inwards) by 3 and
  // to the right by 2, each one full arc from the start moved along the normal back to it.
  Owned<CCoedgeList> list(new CCoedgeList());
  list->AddCurve(new CArc2d(Pt(0, 0), 10, CInterval<double>(0, kTwoPi * 10), 1), false);
  for (double d : {3.0, -2.0}) {
    ChainResult r = OffsetChain(list.get(), d);
    ASSERT_NE(r.map, nullptr) << d;
    ASSERT_EQ(r.out->CoedgeCount(), 1) << d;
    const auto* arc = dynamic_cast<const CArc2d*>(r.out->GetCurve(0));
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->Radius(), 10 - d, 1e-12);
    EXPECT_NEAR(arc->RotateAngle(), kTwoPi, 1e-12);
    EXPECT_EQ(arc->ClockSign(), 1);
    EXPECT_VEC_NEAR(arc->StartPoint(), Pt(10 - d, 0), 1e-9);
    EXPECT_VEC_NEAR(arc->EndPoint(), Pt(10 - d, 0), 1e-9);
    EXPECT_EQ(Image(*r.map, 0, 0), CoedgeIndexStru(0, 0));
    EXPECT_EQ(Init(*r.map, 0, 0), CoedgeIndexStru(0, 0));
  }
  // Beyond its radius it closes.
  ChainResult gone = OffsetChain(list.get(), 12);
  ASSERT_NE(gone.map, nullptr);
  EXPECT_EQ(gone.out->CoedgeCount(), 0);
  EXPECT_EQ(Image(*gone.map, 0, 0), CoedgeIndexStru(-1, -1));
}

TEST(CoedgeListOffset, FullCircleBetweenLines) {
  // A line to (10, 0), a clockwise circle of radius 5 about (10, -5) back to (10, 0), a line on:
  // to the left by 1 the circle grows to radius 6 and the lines meet it where they cross it.
  Owned<CCoedgeList> list(new CCoedgeList());
  list->AddCurve(new CLine2d(Pt(0, 0), Pt(10, 0)), false);
  list->AddCurve(
      new CArc2d(Pt(10, -5), 5, CInterval<double>(-kPi / 2 * 5, -kPi / 2 * 5 + kTwoPi * 5), -1),
      false);
  list->AddCurve(new CLine2d(Pt(10, 0), Pt(20, 0)), false);
  ChainResult r = OffsetChain(list.get(), 1);
  ASSERT_NE(r.map, nullptr);
  ASSERT_EQ(r.out->CoedgeCount(), 3);
  EXPECT_VEC_NEAR(r.out->GetCurve(0)->EndPoint(), Pt(10, 1), 1e-9);
  const auto* arc = dynamic_cast<const CArc2d*>(r.out->GetCurve(1));
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->Radius(), 6, 1e-12);
  EXPECT_NEAR(arc->RotateAngle(), kTwoPi, 1e-9);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->StartPoint(), Pt(10, 1), 1e-9);
  EXPECT_VEC_NEAR(r.out->GetCurve(2)->EndPoint(), Pt(20, 1), 1e-9);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Image(*r.map, 0, i), CoedgeIndexStru(0, i));
    EXPECT_EQ(Init(*r.map, 0, i), CoedgeIndexStru(0, i));
  }
}

TEST(CoedgeListOffset, Failures) {
  CCoedgeList* out = reinterpret_cast<CCoedgeList*>(0x1);
  EXPECT_EQ(CoedgeListOffset(nullptr, out, 1, kOffsetConnectSharp, 1e-4), nullptr);
  EXPECT_EQ(out, nullptr);
  Owned<CCoedgeList> empty(new CCoedgeList());
  EXPECT_EQ(CoedgeListOffset(empty.get(), out, 1, kOffsetConnectSharp, 1e-4), nullptr);
  Owned<CCoedgeList> list = Chain();
  EXPECT_EQ(CoedgeListOffset(list.get(), out, 1, static_cast<OffsetConnectOption>(3), 1e-4),
            nullptr);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace ormo::test
