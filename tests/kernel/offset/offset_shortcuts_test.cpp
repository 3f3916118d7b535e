// The offset engine's shortcuts for outlines of lines (the event search over the two ends of its
// range, the search kept between searches, crossings looked for only where events changed
// edges) against the engine without them, on outlines larger than the digest tests hold: the
// same clusters at the same times, bit for bit, and the same pieces, maps and intervals.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "offset/offset_convert.h"
#include "offset/offset_steps.h"
#include "offset_fixtures.h"

namespace ormo::test {
namespace {

using wavefront::EngineOptions;
using wavefront::MapData;
using wavefront::Piece;
using wavefront::PieceLoop;
using wavefront::StepInterval;
using wavefront::StepRun;

struct ShortcutCase {
  const char* name;
  int vertices;
  int lobes;
  double amplitude;  // of the lobes about a radius of 4000 mm (mm)
  double noise;      // mm
  double distance;   // mm, inward
  double vary;       // distances spread by this fraction along the outline
  int holes;         // square holes growing into the region
  double tolerance;  // the engine's length tolerance (mm)
};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

// A wavy outline of lines about the origin, with square holes (clockwise) inside it.
std::vector<PieceLoop> Outline(const ShortcutCase& c, std::vector<double>& distances) {
  std::mt19937 rng(c.vertices * 31 + c.lobes);
  std::uniform_real_distribution<double> noise(-c.noise, c.noise), vary(1 - c.vary, 1 + c.vary);
  std::vector<Pt> pts;
  for (int i = 0; i < c.vertices; ++i) {
    double a = 2 * kPi * i / c.vertices;
    double r = 4000 + c.amplitude * std::sin(c.lobes * a) + noise(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<LoopOutline> loops{Lines(pts)};
  for (int h = 0; h < c.holes; ++h) {
    double a = 2 * kPi * (h + 0.5) / c.holes, s = 180;
    Pt q{2600 * std::cos(a), 2600 * std::sin(a)};
    loops.push_back(
        Lines({{q.x - s, q.y - s}, {q.x - s, q.y + s}, {q.x + s, q.y + s}, {q.x + s, q.y - s}}));
  }
  Owned<CPolygon> p = MakePolygon(loops);
  std::vector<PieceLoop> pieces;
  EXPECT_TRUE(wavefront::ToPieces(p.get(), pieces));
  distances.clear();
  for (size_t l = 0; l < pieces.size(); ++l) {
    for (size_t i = 0; i < pieces[l].size(); ++i) {
      distances.push_back(c.distance * vary(rng) * (l == 0 ? 1 : -0.5));
    }
  }
  return pieces;
}

void ExpectSamePieces(const std::vector<PieceLoop>& a, const std::vector<PieceLoop>& b,
                      const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t l = 0; l < a.size(); ++l) {
    ASSERT_EQ(a[l].size(), b[l].size()) << what << " loop " << l;
    for (size_t i = 0; i < a[l].size(); ++i) {
      const Piece& x = a[l][i];
      const Piece& y = b[l][i];
      EXPECT_TRUE(x.a == y.a && x.b == y.b && x.dir == y.dir && x.arc == y.arc && x.id == y.id)
          << what << " loop " << l << " piece " << i;
    }
  }
}

void ExpectSameMap(const MapData& a, const MapData& b, const std::string& what) {
  EXPECT_EQ(a.init, b.init) << what;
  EXPECT_EQ(a.offset, b.offset) << what;
}

class OffsetShortcuts : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(OffsetShortcuts, SameRunAsWithout) {
  const ShortcutCase& c = GetParam();
  std::vector<double> d;
  std::vector<PieceLoop> loops = Outline(c, d);
  EngineOptions fast, slow;
  fast.lengthTol = slow.lengthTol = c.tolerance;
  slow.shortcuts = false;
  StepRun a(fast), b(slow);
  ASSERT_TRUE(a.Run(loops, d)) << static_cast<int>(a.Error());
  ASSERT_TRUE(b.Run(loops, d)) << static_cast<int>(b.Error());
  // Events happen, the offset keeps a core.
  ASSERT_GT(a.EventTimes().size(), 10u);
  EXPECT_EQ(a.EventTimes(), b.EventTimes());
  std::vector<PieceLoop> fa, fb;
  ASSERT_TRUE(a.Final(fa));
  ASSERT_TRUE(b.Final(fb));
  ASSERT_FALSE(fa.empty());
  ExpectSamePieces(fa, fb, "final");
  ExpectSameMap(a.Composed(), b.Composed(), "composed map");
  std::vector<StepInterval> ia, ib;
  ASSERT_TRUE(a.Intervals(0.001, ia));
  ASSERT_TRUE(b.Intervals(0.001, ib));
  ASSERT_EQ(ia.size(), ib.size());
  for (size_t k = 0; k < ia.size(); ++k) {
    std::string at = "interval " + std::to_string(k);
    EXPECT_EQ(ia[k].s, ib[k].s) << at;
    EXPECT_EQ(ia[k].e, ib[k].e) << at;
    ExpectSamePieces(ia[k].start, ib[k].start, at + " start");
    ExpectSamePieces(ia[k].end, ib[k].end, at + " end");
    ExpectSameMap(ia[k].endMap, ib[k].endMap, at + " end map");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, OffsetShortcuts,
    ::testing::Values(ShortcutCase{"Wavy300", 300, 5, 700, 40, 800, 0, 0, 1e-4},
                      ShortcutCase{"Spiky400", 400, 7, 700, 90, 900, 0, 0, 1e-4},
                      ShortcutCase{"VaryingDistances350", 350, 3, 700, 40, 900, 0.4, 0, 1e-4},
                      ShortcutCase{"FineTolerance300", 300, 5, 700, 40, 800, 0, 0, 1e-9},
                      // Necks that close: the outline splits into its lobes.
                      ShortcutCase{"SplitLobes300", 300, 3, 3300, 30, 900, 0, 0, 1e-4},
                      ShortcutCase{"SplitLobesVarying240", 240, 4, 3300, 30, 1000, 0.3, 0, 1e-4},
                      // Holes between the lobes that the outline reaches.
                      ShortcutCase{"HolesMerging250", 250, 5, 1200, 30, 1100, 0.2, 5, 1e-4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
