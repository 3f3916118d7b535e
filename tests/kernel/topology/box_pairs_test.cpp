// The pairs of overlapping boxes, swept through buckets or through the tree when the sweep meets
// too many boxes along its axis: every overlapping pair exactly once, against every pair.
#include "topology/box_pairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ormo/kernel/vec.h"

namespace ormo {
namespace {

using Box = CBox2<double>;
using P = CVec2<double>;

Box Around(const P& a, const P& b) {
  Box box;
  box.Add(a);
  box.Add(b);
  return box;
}

// The boxes of the segments of an outline of n points on a wavy circle.
std::vector<Box> Outline(int n) {
  std::vector<P> pts;
  for (int i = 0; i < n; ++i) {
    double a = kTwoPi * i / n, r = 1000 + 200 * std::sin(7 * a);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(Around(pts[i], pts[(i + 1) % n]));
  return boxes;
}

// A comb of n teeth along x, each running the whole width: every box overlaps every other one
// along x and few along y, so the sweep runs along y.
std::vector<Box> Comb(int n) {
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(Around({0, 10.0 * i}, {1000, 10.0 * i + 4}));
  return boxes;
}

// Segments from near the centre out to a circle in every direction: their boxes all meet about
// the centre along both axes, past the sweep's budget.
std::vector<Box> Fan(int n) {
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) {
    double a = kTwoPi * i / n;
    boxes.push_back(
        Around({3 * std::cos(a), 3 * std::sin(a)}, {1000 * std::cos(a), 1000 * std::sin(a)}));
  }
  return boxes;
}

// Random boxes with some empty ones among them.
std::vector<Box> Scattered(int n) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coord(0, 1000), size(0, 60);
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) {
    P a(coord(random), coord(random));
    boxes.push_back(i % 9 == 4 ? Box() : Around(a, a + P(size(random), size(random))));
  }
  return boxes;
}

struct PairsCase {
  const char* name;
  std::function<std::vector<Box>()> make;
};

class BoxPairsTest : public ::testing::TestWithParam<PairsCase> {};

TEST_P(BoxPairsTest, EveryOverlappingPairOnce) {
  std::vector<Box> boxes = GetParam().make();
  const int n = static_cast<int>(boxes.size());
  std::set<std::pair<int, int>> expected;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (!boxes[i].IsEmpty() && !boxes[j].IsEmpty() && boxes[i].Intersects(boxes[j]))
        expected.insert({i, j});
  std::set<std::pair<int, int>> found;
  int visits = 0;
  bool stopped = planar::AnyBoxPair(
      n, [&](int i) -> const Box& { return boxes[i]; },
      [&](int i, int j) {
        EXPECT_LT(i, j);
        found.insert({i, j});
        ++visits;
        return false;
      });
  EXPECT_FALSE(stopped);
  EXPECT_EQ(visits, static_cast<int>(found.size())) << "a pair visited twice";
  EXPECT_EQ(found, expected);
  // Stopping at the first pair.
  int calls = 0;
  bool any = planar::AnyBoxPair(
      n, [&](int i) -> const Box& { return boxes[i]; }, [&](int, int) { return ++calls > 0; });
  EXPECT_EQ(any, !expected.empty());
  EXPECT_EQ(calls, expected.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BoxPairsTest,
    ::testing::Values(PairsCase{"Few", [] { return Outline(12); }},
                      PairsCase{"Outline", [] { return Outline(500); }},
                      PairsCase{"Comb", [] { return Comb(300); }},
                      PairsCase{"Fan", [] { return Fan(300); }},
                      PairsCase{"Scattered", [] { return Scattered(800); }},
                      PairsCase{"OnePoint",
                                [] {
                                  return std::vector<Box>(40, Around({5, 5}, {5, 5}));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
