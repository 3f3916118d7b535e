// StepOffset_A: the offset followed from 0 to 1, its intervals around the events and their maps.

#include <gtest/gtest.h>

#include <cmath>

#include "offset_fixtures.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::test {
namespace {

// Counter-clockwise, so coedges 0 to 3 are the bottom, right, top and left sides, and a positive
// distance moves each of them into the square.
const std::vector<Pt> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const double kSqrt2 = std::sqrt(2.0);

// Keeps the result and the intervals of one run together. Each run needs a fresh one, because
// StepOffset_A appends to the list it is given and would mix in the intervals of an earlier run.
struct Stepped {
  Owned<CPolygon> result;
  IntervalList intervals;
};

// Takes ownership of the returned polygon at once; a failed run leaves result null, which is why
// the tests assert on it before they look at anything else.
void Step(const CPolygon& p, const std::vector<double>& d, double tau, Stepped& out) {
  out.result.reset(StepOffset_A(const_cast<CPolygon*>(&p), d, out.intervals.list, tau));
}

// Counts over all loops, so the two quadrilaterals of the Split case give 8.
int Count(const CPolygon& p) { return p.CoedgeCount(); }

// A square [0, 100]^2 with its corners (100, 0) and (100, 100) cut by chamfers of sizes a1 and
// a2 (legs along the sides); with distance 10 a chamfer of size a vanishes at t = a (1 + 1/√2)
// / 10.
Owned<CPolygon> TwoChamfers(double a1, double a2) {
  // Six coedges: bottom, first chamfer, right, second chamfer, top, left. Callers therefore pass
  // six distances, all 10, since the vanishing time above holds for that distance alone.
  return MakePolygon(
      {Lines({{0, 0}, {100 - a1, 0}, {100, a1}, {100, 100 - a2}, {100 - a2, 100}, {0, 100}})});
}
// The inverse of the vanishing time above: the size of a chamfer that is gone at t when all sides
// move by 10. For t = 0.3 it is 3 / 1.7071, about 1.757.
double ChamferSize(double t) { return 10 * t / (1 + kSqrt2 / 2); }

// Every outline of the table with its distances and its event times.
struct StepCase {
  // Becomes part of the test's name in gtest, so it has to be unique and made of letters, digits
  // or underscores.
  const char* name;
  std::vector<LoopOutline> loops;
  // One per coedge, loop after loop in the order of the loops. Positive moves an edge into the
  // region, so a clockwise hole grows with a positive distance and shrinks with a negative one.
  std::vector<double> distances;
  // Ascending, since entry k is compared with interval k.
  std::vector<double> events;  // the events, one per interval at tau = 0.001
  int finalCoedges;
  // A negative value means that the area is not compared.
  double finalArea;
};

std::vector<StepCase> Cases() {
  std::vector<StepCase> cases;
  // The chamfer has legs of 1 and every side moves by 3, so it is gone at 1.7071 / 3, about 0.569.
  // What remains is the square [3, 7]^2 with area 16.
  cases.push_back({"Collapse",
                   {Lines({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}})},
                   {3, 3, 3, 3, 3},
                   {(1 + kSqrt2 / 2) / 3},
                   4,
                   16});
  // Only the upper top side moves, from y = 3 down to y = 1. It passes the lower top side at y = 2
  // when t = 0.5, where the riser between them has length zero and then turns round. The area ends
  // at 5 * 1 + 5 * 2 = 15.
  cases.push_back({"Reversal",
                   {Lines({{0, 0}, {10, 0}, {10, 2}, {5, 2}, {5, 3}, {0, 3}})},
                   {0, 0, 0, 0, 2, 0},
                   {0.5},
                   6,
                   15});
  // The bottom is two collinear lines and only the second one moves. They come apart as soon as t
  // exceeds 0, so the event is at 0 itself and a connector makes the sixth coedge. The area loses
  // 5 * 2.
  cases.push_back({"ConnectorAtStart",
                   {Lines({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})},
                   {0, 2, 0, 0, 0},
                   {0},
                   6,
                   90});
  // The notch's sides run 1 across and 7 down, so its tip drops by sqrt(50) = 5 sqrt(2) per unit
  // of offset while the bottom rises by 1. The gap of 3 closes at 3 / (1 + 5 sqrt(2)), about
  // 0.372.
  cases.push_back({"Split",
                   {Lines({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 3}, {4, 10}, {0, 10}})},
                   std::vector<double>(7, 1),
                   {3 / (1 + 5 * kSqrt2)},
                   8,
                   // Two quadrilaterals between y = 1 and y = 9 under the notch's offset sides.
                   -1});
  // The rounded corner has radius 1 - 2t, which reaches zero at 0.5. The four lines go on to the
  // square [2, 8]^2.
  cases.push_back(
      {"ArcCloses",
       {Curves({LineOf({0, 0}, {10, 0}), LineOf({10, 0}, {10, 9}), ArcOf({9, 9}, 1, 0, kPi / 2, 1),
                LineOf({9, 10}, {0, 10}), LineOf({0, 10}, {0, 0})})},
       std::vector<double>(5, 2),
       {0.5},
       4,
       36});
  // The hole is clockwise, so -4 shrinks it: its radius is 2 - 4t, zero at 0.5. The outline stands
  // still and keeps its area of 400.
  cases.push_back({"HoleVanishes",
                   {Lines({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), Circle({10, 10}, 2, -1)},
                   {0, 0, 0, 0, -4},
                   {0.5},
                   4,
                   400});
  // The hole's leftmost point is at 2.5 - 2t and the left side at 2t, so they touch at t = 0.625.
  // The area is worked out in HoleCircleMergesWithOutline.
  cases.push_back({"HoleMerges",
                   {Lines(kSquare), Circle({3, 5}, 0.5, -1)},
                   std::vector<double>(5, 2),
                   {0.625},
                   6,
                   -1});
  // Opposite sides are 10 apart and close by 20 per unit of t, so nothing is left after 0.5. The
  // result is an empty polygon, not null.
  cases.push_back({"Vanishes", {Lines(kSquare)}, std::vector<double>(4, 10), {0.5}, 0, 0});
  return cases;
}

class StepOffsetCase : public ::testing::TestWithParam<StepCase> {};

// The rules every interval list keeps: order, brackets, gaps, fields, maps and the chained
// maps equal to PolygonOffset's.
TEST_P(StepOffsetCase, IntervalsBracketEvents) {
  const StepCase& c = GetParam();
  Owned<CPolygon> p = MakePolygon(c.loops);
  const double tau = 0.001;
  Stepped st;
  Step(*p, c.distances, tau, st);
  ASSERT_NE(st.result, nullptr);
  const auto& ivs = st.intervals.list;
  // Has to stop the test on a mismatch, since the loop below indexes the events by interval.
  ASSERT_EQ(ivs.size(), c.events.size());
  // The polygon that enters the current interval: the input for the first one, then the end
  // polygon of the interval before. It only borrows, so the input and the interval list must stay
  // alive during the walk.
  const CPolygon* below = p.get();
  for (size_t k = 0; k < ivs.size(); ++k) {
    const COffsetInterval& iv = *ivs[k];
    double t = c.events[k];
    // Nothing lies before t = 0, so an event there cannot be bracketed from below and its interval
    // has to start at exactly 0. Any other event must lie strictly inside its interval.
    if (t == 0) {
      EXPECT_EQ(iv.Start(), 0);
    } else {
      EXPECT_LT(iv.Start(), t);
    }
    EXPECT_LT(t, iv.End());
    // The small slack absorbs rounding in the subtraction; an interval is at most one step wide.
    EXPECT_LE(iv.End() - iv.Start(), tau + 1e-15);
    EXPECT_DOUBLE_EQ(iv.Weight(), iv.End() - iv.Start());
    if (k > 0) {
      // Neighbouring intervals stay at least a step apart; events too close for that have to share
      // one interval, as CloseEventsShareAnInterval shows.
      EXPECT_GE(iv.Start() - ivs[k - 1]->End(), tau - 1e-15);
    }
    // The start polygon has the loops and coedges of the polygon below the interval.
    ASSERT_NE(iv.StartPolygon(), nullptr);
    ASSERT_NE(iv.EndPolygon(), nullptr);
    ASSERT_EQ(iv.StartPolygon()->LoopCount(), below->LoopCount());
    for (int l = 0; l < below->LoopCount(); ++l) {
      ASSERT_EQ(iv.StartPolygon()->GetLoop(l)->CoedgeCount(), below->GetLoop(l)->CoedgeCount());
      for (int i = 0; i < below->GetLoop(l)->CoedgeCount(); ++i) {
        // No event lies between the polygon below and the start of the interval, so every coedge
        // keeps its index and the start map is the identity.
        EXPECT_EQ(Init(*iv.StartMap(), l, i), CoedgeIndexStru(l, i));
      }
    }
    // The end map leads from the numbering below the interval to that of the end polygon. This is
    // what lets the end maps of successive intervals be chained.
    EXPECT_EQ(iv.EndMap()->InitLoopCount(), below->LoopCount());
    EXPECT_EQ(iv.EndMap()->OffsetLoopCount(), iv.EndPolygon()->LoopCount());
    below = iv.EndPolygon();
  }
  // The result is numbered like the last end polygon.
  ASSERT_EQ(st.result->LoopCount(), below->LoopCount());
  for (int l = 0; l < below->LoopCount(); ++l) {
    EXPECT_EQ(st.result->GetLoop(l)->CoedgeCount(), below->GetLoop(l)->CoedgeCount());
  }
  EXPECT_EQ(Count(*st.result), c.finalCoedges);
  if (c.finalArea >= 0) {
    EXPECT_NEAR(st.result->Area(), c.finalArea, 1e-9);
  }
  // The empty result of the Vanishes case has to pass this check as well.
  EXPECT_TRUE(st.result->IsValid(0x101F));

  // PolygonOffset gives the same polygon and the chained maps.
  CPolygon* out = nullptr;
  // The same offset in one call. It must give the same vertices in the same loop order, and a map
  // that equals the interval maps applied one after the other.
  std::unique_ptr<COffsetCoedgeMap> map(
      PolygonOffset(p.get(), out, c.distances, kOffsetConnectSharp, g_DistEpsilon));
  Owned<CPolygon> owned(out);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(out->LoopCount(), st.result->LoopCount());
  for (int l = 0; l < out->LoopCount(); ++l) EXPECT_TRUE(LoopIs(*out, l, Vertices(*st.result, l)));
  std::vector<CoedgeIndexStru> chained = Chain(*p, ivs);
  // Runs through the coedges of all loops without restarting, the same flat order as the
  // distances.
  int k = 0;
  for (int l = 0; l < p->LoopCount(); ++l) {
    for (int i = 0; i < p->GetLoop(l)->CoedgeCount(); ++i, ++k) {
      EXPECT_EQ(Image(*map, l, i), chained[k]) << "coedge (" << l << ", " << i << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Events, StepOffsetCase, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The sides only shorten from 10 to 8; no coedge appears, vanishes or splits, so no interval is
// reported.
TEST(StepOffset, NoEventNoInterval) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare)});
  Stepped st;
  Step(*p, {1, 1, 1, 1}, 0.001, st);
  ASSERT_NE(st.result, nullptr);
  EXPECT_TRUE(st.intervals.list.empty());
  EXPECT_TRUE(LoopIs(*st.result, 0, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
  EXPECT_TRUE(st.result->IsValid(0x101F));
}

TEST(StepOffset, CollapseMaps) {
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}})});
  Stepped st;
  Step(*p, std::vector<double>(5, 3), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  EXPECT_EQ(Count(*iv.StartPolygon()), 5);
  EXPECT_EQ(Count(*iv.EndPolygon()), 4);
  const COffsetCoedgeMap& m = *iv.EndMap();
  // Image leads from the old coedge to the new one and Init leads back. The chamfer, coedge 2, has
  // no image, and the coedges after it move down by one: old 3 becomes 2, so Init of 2 is 3.
  EXPECT_EQ(Image(m, 0, 0), CoedgeIndexStru(0, 0));
  EXPECT_EQ(Image(m, 0, 1), CoedgeIndexStru(0, 1));
  EXPECT_EQ(Image(m, 0, 2), CoedgeIndexStru(-1, -1));
  EXPECT_EQ(Image(m, 0, 3), CoedgeIndexStru(0, 2));
  EXPECT_EQ(Image(m, 0, 4), CoedgeIndexStru(0, 3));
  EXPECT_EQ(Init(m, 0, 2), CoedgeIndexStru(0, 3));
  EXPECT_TRUE(LoopIs(*st.result, 0, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}));
  // The polygons of the interval are members of the family at s and e.
  double s = iv.Start(), e = iv.End();
  // The first corner joins two sides that both move by 3, so at time t it is at (3t, 3t). This
  // shows that the polygons are taken at s and e exactly, not at the event.
  EXPECT_VEC_NEAR(iv.StartPolygon()->GetCurve(0, 0)->StartPoint(), Pt(3 * s, 3 * s), 1e-9);
  EXPECT_VEC_NEAR(iv.EndPolygon()->GetCurve(0, 0)->StartPoint(), Pt(3 * e, 3 * e), 1e-9);
}

TEST(StepOffset, ReversedLineRunsBack) {
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 2}, {5, 2}, {5, 3}, {0, 3}})});
  Stepped st;
  Step(*p, {0, 0, 0, 0, 2, 0}, 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  EXPECT_EQ(Count(*iv.StartPolygon()), 6);
  EXPECT_EQ(Count(*iv.EndPolygon()), 6);
  // The riser passes through length zero but is not dropped: it keeps its index and its image on
  // both sides of the event.
  EXPECT_EQ(Image(*iv.EndMap(), 0, 3), CoedgeIndexStru(0, 3));
  // GetCurve takes the coedge first and the loop second, the reverse of Image, Init and
  // CoedgeIndexStru.
  const CCurve2d* before = iv.StartPolygon()->GetCurve(3, 0);
  const CCurve2d* after = iv.EndPolygon()->GetCurve(3, 0);
  // Opposite unit tangents sum to zero, so a small sum means that the line has turned round.
  EXPECT_LE((before->StartVt() + after->StartVt()).SquareLength(), 1e-8);
  const CCurve2d* last = st.result->GetCurve(3, 0);
  // The riser ran up from (5, 2) to (5, 3) in the input; its upper end has followed the moving
  // side down to y = 1.
  EXPECT_VEC_NEAR(last->StartPoint(), Pt(5, 2), 1e-12);
  EXPECT_VEC_NEAR(last->EndPoint(), Pt(5, 1), 1e-12);
  EXPECT_VEC_NEAR(last->StartVt(), Pt(0, -1), 1e-12);
  EXPECT_TRUE(LoopIs(*st.result, 0, {{0, 0}, {10, 0}, {10, 2}, {5, 2}, {5, 1}, {0, 1}}));
}

TEST(StepOffset, ConnectorAtStartHasNoSource) {
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})});
  Stepped st;
  Step(*p, {0, 2, 0, 0, 0}, 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  EXPECT_EQ(iv.Start(), 0);
  // An interval starting at 0 starts from the input itself.
  EXPECT_TRUE(LoopIs(*iv.StartPolygon(), 0, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_EQ(Count(*iv.EndPolygon()), 6);
  // The connector is new at index 1, so it has no source coedge, and the line that moved, formerly
  // 1, is pushed to index 2.
  EXPECT_EQ(Init(*iv.EndMap(), 0, 1), CoedgeIndexStru(-1, -1));
  EXPECT_EQ(Image(*iv.EndMap(), 0, 1), CoedgeIndexStru(0, 2));
  EXPECT_TRUE(LoopIs(*st.result, 0, {{0, 0}, {5, 0}, {5, 2}, {10, 2}, {10, 10}, {0, 10}}));
  EXPECT_EQ(st.result->GetCurve(1, 0)->Type(), kCurve2dLine);
}

TEST(StepOffset, SplitMakesTwoLoops) {
  Owned<CPolygon> p =
      MakePolygon({Lines({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 3}, {4, 10}, {0, 10}})});
  Stepped st;
  Step(*p, std::vector<double>(7, 1), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  const double t = 3 / (1 + 5 * kSqrt2);
  EXPECT_LT(iv.Start(), t);
  EXPECT_GT(iv.End(), t);
  const CPolygon& end = *iv.EndPolygon();
  ASSERT_EQ(end.LoopCount(), 2);
  const COffsetCoedgeMap& m = *iv.EndMap();
  std::vector<CoedgeIndexStru> loop0, loop1;
  for (int c = 0; c < end.GetLoop(0)->CoedgeCount(); ++c) loop0.push_back(Init(m, 0, c));
  for (int c = 0; c < end.GetLoop(1)->CoedgeCount(); ++c) loop1.push_back(Init(m, 1, c));
  using V = std::vector<CoedgeIndexStru>;
  // The bottom side is cut in two and so is the source of the first coedge in both loops. Loop 0
  // is the left part, with the notch's left side (4); loop 1 is the right part, with the notch's
  // right side (3).
  EXPECT_EQ(loop0, (V{{0, 0}, {0, 4}, {0, 5}, {0, 6}}));
  EXPECT_EQ(loop1, (V{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  // A split coedge has two pieces but only one image, the piece in the first loop.
  EXPECT_EQ(Image(m, 0, 0), CoedgeIndexStru(0, 0));
  // Both pieces lie on the moved bottom line, and the first holds its start.
  double e = iv.End();
  for (int l = 0; l < 2; ++l) {
    EXPECT_NEAR(end.GetCurve(0, l)->StartPoint().y, e, 1e-12);
    EXPECT_NEAR(end.GetCurve(0, l)->EndPoint().y, e, 1e-12);
  }
  EXPECT_VEC_NEAR(end.GetCurve(0, 0)->StartPoint(), Pt(e, e), 1e-12);
  // Both parts are counter-clockwise loops.
  EXPECT_GT(end.GetLoop(0)->Area(), 0);
  EXPECT_GT(end.GetLoop(1)->Area(), 0);
}

TEST(StepOffset, ArcClosesWithoutConnector) {
  Owned<CPolygon> p = MakePolygon(
      {Curves({LineOf({0, 0}, {10, 0}), LineOf({10, 0}, {10, 9}), ArcOf({9, 9}, 1, 0, kPi / 2, 1),
               LineOf({9, 10}, {0, 10}), LineOf({0, 10}, {0, 0})})});
  Stepped st;
  Step(*p, std::vector<double>(5, 2), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  EXPECT_EQ(Count(*iv.StartPolygon()), 5);
  EXPECT_EQ(Image(*iv.EndMap(), 0, 2), CoedgeIndexStru(-1, -1));
  // The right and top sides meet directly at (8, 8); a leftover arc or connector would show up as
  // a fifth vertex.
  EXPECT_TRUE(LoopIs(*st.result, 0, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}));
}

TEST(StepOffset, HoleCircleVanishes) {
  Owned<CPolygon> p =
      MakePolygon({Lines({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), Circle({10, 10}, 2, -1)});
  Stepped st;
  Step(*p, {0, 0, 0, 0, -4}, 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  EXPECT_EQ(st.intervals.list[0]->StartPolygon()->LoopCount(), 2);
  EXPECT_EQ(st.intervals.list[0]->EndPolygon()->LoopCount(), 1);
  // Loop 1 is gone as a whole, so its single coedge has no image in the end polygon.
  EXPECT_EQ(Image(*st.intervals.list[0]->EndMap(), 1, 0), CoedgeIndexStru(-1, -1));
  EXPECT_NEAR(st.result->Area(), 400, 1e-9);
}

TEST(StepOffset, HoleCircleMergesWithOutline) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare), Circle({3, 5}, 0.5, -1)});
  Stepped st;
  Step(*p, std::vector<double>(5, 2), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  EXPECT_LT(iv.Start(), 0.625);
  EXPECT_GT(iv.End(), 0.625);
  const CPolygon& end = *iv.EndPolygon();
  ASSERT_EQ(end.LoopCount(), 1);
  ASSERT_EQ(end.GetLoop(0)->CoedgeCount(), 6);
  using V = std::vector<CoedgeIndexStru>;
  V sources;
  for (int c = 0; c < 6; ++c) sources.push_back(Init(*iv.EndMap(), 0, c));
  // The hole's circle is spliced into the left side, which therefore appears twice, before and
  // after it.
  EXPECT_EQ(sources, (V{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 3}}));
  // The upper piece of the left side comes first; the circle opened into one arc.
  EXPECT_GT(end.GetCurve(3, 0)->StartPoint().y, end.GetCurve(5, 0)->StartPoint().y);
  EXPECT_EQ(end.GetCurve(4, 0)->Type(), kCurve2dArc);
  EXPECT_FALSE(end.GetCurve(4, 0)->IsClosed());
  EXPECT_EQ(Image(*iv.EndMap(), 1, 0), CoedgeIndexStru(0, 4));
  // Of the two pieces of the left side, the image is the first one, at index 3 and not 5.
  EXPECT_EQ(Image(*iv.EndMap(), 0, 3), CoedgeIndexStru(0, 3));
  // Final: the square [2, 8]^2 minus the disc of radius 2.5 about (3, 5) inside it.
  double r = 2.5, h = 1;  // the disc reaches 1.5 beyond x = 2
  // The part of the disc left of x = 2, cut off by a chord at distance h from the centre: about
  // 4.954. The disc's area is about 19.635, so the result has about 36 - 14.681 = 21.319.
  double segment = r * r * std::acos(h / r) - h * std::sqrt(r * r - h * h);
  EXPECT_NEAR(st.result->Area(), 36 - (kPi * r * r - segment), 1e-9);
}

TEST(StepOffset, CloseEventsShareAnInterval) {
  // The two chamfers vanish 0.0004 apart: closer than the coarse step of 0.001, so one interval
  // must cover both, but four times the fine step of 0.0001, so there each gets its own.
  Owned<CPolygon> p = TwoChamfers(ChamferSize(0.3), ChamferSize(0.3004));
  std::vector<double> d(6, 10);
  Stepped coarse;
  Step(*p, d, 0.001, coarse);
  ASSERT_NE(coarse.result, nullptr);
  ASSERT_EQ(coarse.intervals.list.size(), 1u);
  EXPECT_LT(coarse.intervals.list[0]->Start(), 0.3);
  EXPECT_GT(coarse.intervals.list[0]->End(), 0.3004);
  Stepped fine;
  Step(*p, d, 0.0001, fine);
  ASSERT_NE(fine.result, nullptr);
  ASSERT_EQ(fine.intervals.list.size(), 2u);
  const auto& f = fine.intervals.list;
  EXPECT_LT(f[0]->Start(), 0.3);
  EXPECT_GT(f[0]->End(), 0.3);
  EXPECT_LT(f[1]->Start(), 0.3004);
  EXPECT_GT(f[1]->End(), 0.3004);
  EXPECT_GE(f[1]->Start() - f[0]->End(), 0.0001);
  // One answer whatever the step.
  ASSERT_EQ(Count(*coarse.result), Count(*fine.result));
  for (int l = 0; l < coarse.result->LoopCount(); ++l) {
    EXPECT_TRUE(LoopIs(*fine.result, l, Vertices(*coarse.result, l)));
  }
}

TEST(StepOffset, EarlyVanishingStartsAboveZero) {
  Owned<CPolygon> p = TwoChamfers(ChamferSize(0.0002), ChamferSize(0.5));
  Stepped st;
  Step(*p, std::vector<double>(6, 10), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 2u);
  // The event at 0.0002 is nearer to 0 than the step is wide. The interval may still not start at
  // 0, which is kept for events at 0 itself; it starts halfway to the event.
  EXPECT_NEAR(st.intervals.list[0]->Start(), 0.0001, 1e-9);
  EXPECT_GT(st.intervals.list[0]->Start(), 0);
}

TEST(StepOffset, ZeroLengthCoedgeVanishesAtStart) {
  // A zero-length line at (10, 0) between the bottom and the right side, shrinking.
  Owned<CPolygon> p(new CPolygon());
  int l = p->AddLoop();
  p->AddCurve(new CLine2d(Pt(0, 0), Pt(10, 0)), l, false);
  // Two equal end points give no direction, so the line is built from a point, a unit direction
  // and an empty parameter range. At 45 degrees to both neighbours it acts as a chamfer of size 0,
  // which vanishes at t = 0.
  p->AddCurve(new CLine2d(Pt(10, 0), Pt(1, 1) / std::sqrt(2.0), CInterval<double>(0, 0)), l, false);
  p->AddCurve(new CLine2d(Pt(10, 0), Pt(10, 10)), l, false);
  p->AddCurve(new CLine2d(Pt(10, 10), Pt(0, 10)), l, false);
  p->AddCurve(new CLine2d(Pt(0, 10), Pt(0, 0)), l, false);
  Stepped st;
  Step(*p, std::vector<double>(5, 1), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  EXPECT_EQ(st.intervals.list[0]->Start(), 0);
  // The start polygon at 0 is the input itself, so it still holds the zero-length line; only the
  // end polygon has lost it.
  EXPECT_EQ(Count(*st.intervals.list[0]->StartPolygon()), 5);
  EXPECT_EQ(Image(*st.intervals.list[0]->EndMap(), 0, 1), CoedgeIndexStru(-1, -1));
  EXPECT_TRUE(LoopIs(*st.result, 0, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}));
}

TEST(StepOffset, EverythingVanishes) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare)});
  Stepped st;
  Step(*p, std::vector<double>(4, 10), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  // Vanishing is a valid outcome and gives an empty polygon, whereas null is kept for failure.
  EXPECT_TRUE(st.result->IsEmpty());
  ASSERT_EQ(st.intervals.list.size(), 1u);
  EXPECT_LT(st.intervals.list[0]->Start(), 0.5);
  EXPECT_GT(st.intervals.list[0]->End(), 0.5);
  EXPECT_EQ(st.intervals.list[0]->EndPolygon()->LoopCount(), 0);
}

// A circular segment (an arc and its chord) offset inward: the chord rises while the arc
// shrinks, and where the chord's line becomes tangent to the circle the segment is gone. Radius
// 10 m, chord 6 m from the centre; both move by 3 m, so they touch at t = (10 - 6) / 6.
TEST(StepOffset, SegmentWhoseCarriersPartVanishes) {
  // Here half is 8000, and the arc runs over the top from (8000, 6000) to (-8000, 6000). At t =
  // 2/3 the radius and the chord's height are both 8000; after that the line and the circle have
  // no common point from which vertices could be made.
  const double r = 10000, h = 6000, half = std::sqrt(r * r - h * h);
  const double a0 = std::atan2(h, half);
  Owned<CPolygon> p =
      MakePolygon({Curves({ArcOf({0, 0}, r, a0, kPi - 2 * a0, 1), LineOf({-half, h}, {half, h})})});
  for (double tau : {0.001, 0.0001}) {
    Stepped st;
    Step(*p, {3000, 3000}, tau, st);
    ASSERT_NE(st.result, nullptr) << tau;
    EXPECT_TRUE(st.result->IsEmpty()) << tau;
    ASSERT_EQ(st.intervals.list.size(), 1u) << tau;
    const COffsetInterval& iv = *st.intervals.list[0];
    EXPECT_LT(iv.Start(), 4.0 / 6);
    EXPECT_GT(iv.End(), 4.0 / 6);
    EXPECT_EQ(iv.EndPolygon()->LoopCount(), 0) << tau;
  }
}

TEST(StepOffset, FailureAppendsNothing) {
  Owned<CPolygon> p = MakePolygon({Lines(kSquare)});
  IntervalList list;
  // A placeholder without polygons or maps, there only to be counted: a list that was not empty
  // before shows both a failed call that appends and one that clears.
  list.list.push_back(new COffsetInterval(0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  // In turn: no polygon, too few distances, a step of zero and a step that is not a number.
  EXPECT_EQ(StepOffset_A(nullptr, {}, list.list, 0.001), nullptr);
  EXPECT_EQ(StepOffset_A(p.get(), {1, 1}, list.list, 0.001), nullptr);
  EXPECT_EQ(StepOffset_A(p.get(), {1, 1, 1, 1}, list.list, 0), nullptr);
  EXPECT_EQ(StepOffset_A(p.get(), {1, 1, 1, 1}, list.list, std::nan("")), nullptr);
  // Its two diagonals cross at (5, 5).
  Owned<CPolygon> bowtie = MakePolygon({Lines({{0, 0}, {10, 10}, {10, 0}, {0, 10}})});
  EXPECT_EQ(StepOffset_A(bowtie.get(), {1, 1, 1, 1}, list.list, 0.001), nullptr);
  EXPECT_EQ(list.list.size(), 1u);
}

TEST(StepOffset, AppendsWithoutClearing) {
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}})});
  IntervalList list;
  Owned<CPolygon> first(StepOffset_A(p.get(), std::vector<double>(5, 3), list.list, 0.001));
  Owned<CPolygon> second(StepOffset_A(p.get(), std::vector<double>(5, 3), list.list, 0.001));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each call adds its one interval behind those already there, so a caller who reuses a list has
  // to empty it.
  EXPECT_EQ(list.list.size(), 2u);
}

// Intervals and the result are independent: they can go in any order.
TEST(StepOffset, IntervalsAndResultReleaseInAnyOrder) {
  Owned<CPolygon> p = MakePolygon({Lines({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}})});
  for (int order = 0; order < 2; ++order) {
    // A plain vector and a raw result, since the test itself decides when each is released:
    // intervals with delete, the polygon with Free.
    std::vector<COffsetInterval*> list;
    CPolygon* result = StepOffset_A(p.get(), std::vector<double>(5, 3), list, 0.001);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(list.size(), 1u);
    const CCurve2d* a = list[0]->EndPolygon()->GetCurve(0, 0);
    // The result, both polygons of the interval and the input must each own their curves; a shared
    // curve would be left dangling by whichever owner goes first.
    EXPECT_NE(a, result->GetCurve(0, 0));
    EXPECT_NE(a, list[0]->StartPolygon()->GetCurve(0, 0));
    EXPECT_NE(a, p->GetCurve(0, 0));
    if (order == 0) {
      for (COffsetInterval* iv : list) delete iv;
      EXPECT_TRUE(LoopIs(*result, 0, {{3, 3}, {7, 3}, {7, 7}, {3, 7}}));
      result->Free();
    } else {
      result->Free();
      EXPECT_EQ(Count(*list[0]->EndPolygon()), 4);
      for (COffsetInterval* iv : list) delete iv;
    }
  }
  // The input has survived two runs and both orders of release unchanged.
  EXPECT_TRUE(LoopIs(*p, 0, {{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}}));
}

}  // namespace
}  // namespace ormo::test

namespace ormo::test {
namespace {

// Two notches from the left and the right whose tips meet head-on: the loop is cut at the two
// vertices into a lower and an upper loop, and no coedge is split.
TEST(StepOffset, TipsMeetingPinchWithoutSplit) {
  // The tips at (6, 5) and (4, 5) are 2 apart. Coedges 2 and 3 form the right notch, 7 and 8 the
  // left one.
  Owned<CPolygon> p = MakePolygon({Lines(
      {{0, 0}, {10, 0}, {10, 4}, {6, 5}, {10, 6}, {10, 10}, {0, 10}, {0, 6}, {4, 5}, {0, 4}})});
  Stepped st;
  Step(*p, std::vector<double>(10, 1), 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  // The tips move towards each other at 1 / sin(atan(1/4)) per unit of offset.
  double t = 1 / std::sqrt(17.0);
  EXPECT_LT(iv.Start(), t);
  EXPECT_GT(iv.End(), t);
  ASSERT_EQ(iv.EndPolygon()->LoopCount(), 2);
  using V = std::vector<CoedgeIndexStru>;
  V lower, upper;
  for (int c = 0; c < iv.EndPolygon()->GetLoop(0)->CoedgeCount(); ++c) {
    lower.push_back(Init(*iv.EndMap(), 0, c));
  }
  for (int c = 0; c < iv.EndPolygon()->GetLoop(1)->CoedgeCount(); ++c) {
    upper.push_back(Init(*iv.EndMap(), 1, c));
  }
  // Each of the ten sources appears once across the two loops, which shows that the cut went
  // through the vertices. The lower loop passes from the right notch (2) straight to the left one
  // (8).
  EXPECT_EQ(lower, (V{{0, 0}, {0, 1}, {0, 2}, {0, 8}, {0, 9}}));
  EXPECT_EQ(upper, (V{{0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}));
  EXPECT_TRUE(st.result->IsValid(0x101F));
}

}  // namespace
}  // namespace ormo::test

namespace ormo::test {
namespace {

// A major circular segment whose chord moves outwards: the chord shrinks until it touches the
// circle, and the arc's ends meet into one full circle.
TEST(StepOffset, ArcEndsMeetIntoCircle) {
  // The arc sweeps 300 degrees from -60 to 240 degrees, and the chord closes it at the bottom, at
  // y = -8.66.
  const double r = 10;
  Owned<CPolygon> p =
      MakePolygon({Curves({ArcOf({0, 0}, r, -kPi / 3, 5 * kPi / 3, 1),
                           LineOf({r * std::cos(4 * kPi / 3), r * std::sin(4 * kPi / 3)},
                                  {r * std::cos(-kPi / 3), r * std::sin(-kPi / 3)})})});
  Stepped st;
  // Only the chord moves, by 2 out of the region, so the arc keeps its radius of 10.
  Step(*p, {0, -2}, 0.001, st);
  ASSERT_NE(st.result, nullptr);
  ASSERT_EQ(st.intervals.list.size(), 1u);
  const COffsetInterval& iv = *st.intervals.list[0];
  // About (10 - 8.66) / 2 = 0.67, when the chord's length has shrunk to zero.
  double t = (r - r * std::sin(kPi / 3)) / 2;  // the chord reaches the bottom of the circle
  EXPECT_LT(iv.Start(), t);
  EXPECT_GT(iv.End(), t);
  ASSERT_EQ(iv.EndPolygon()->LoopCount(), 1);
  ASSERT_EQ(iv.EndPolygon()->GetLoop(0)->CoedgeCount(), 1);
  EXPECT_TRUE(iv.EndPolygon()->GetCurve(0, 0)->IsClosed());
  // The arc keeps its index when it closes into a full circle, while the chord has no image.
  EXPECT_EQ(Image(*iv.EndMap(), 0, 0), CoedgeIndexStru(0, 0));
  EXPECT_EQ(Image(*iv.EndMap(), 0, 1), CoedgeIndexStru(-1, -1));
  EXPECT_NEAR(st.result->Area(), kPi * r * r, 1e-9);
}

}  // namespace
}  // namespace ormo::test
