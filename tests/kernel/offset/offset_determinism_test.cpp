// The offsets' output, bit for bit, on seeded random outlines: per group of outlines one digest
// of everything PolygonOffset and StepOffset_A hand out (curve kinds, end points, centres and
// radii printed with %.17g, both sides of every map, the intervals' parameters), against the
// digest recorded from the engine as it stood before its event search was made faster. A
// change that only makes the engine faster must leave every digest as it is; one that changes
// results on purpose records new digests. On a mismatch the test prints the digest it got, and
// with ORMO_OFFSET_DUMP=<folder> set it writes the text the digest is taken over, one file per
// group, so that two builds can be compared line by line.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "offset_fixtures.h"

namespace ormo::test {
namespace {

// The text the digest is taken over.
class Dump {
 public:
  void Text(const char* s) { m_out += s; }
  void Number(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, " %.17g", x);
    m_out += buf;
  }
  void Count(long x) {
    char buf[24];
    std::snprintf(buf, sizeof buf, " %ld", x);
    m_out += buf;
  }
  void Point(const Pt& p) {
    Number(p.x);
    Number(p.y);
  }
  void Polygon(const CPolygon* p) {
    if (!p) {
      Text(" null\n");
      return;
    }
    Text(" loops");
    Count(p->LoopCount());
    Text("\n");
    for (int l = 0; l < p->LoopCount(); ++l) {
      const CLoop* loop = p->GetLoop(l);
      for (int c = 0; c < loop->CoedgeCount(); ++c) {
        const CCurve2d* curve = loop->GetCurve(c);
        Text(curve->Type() == kCurve2dArc    ? "  arc"
             : curve->Type() == kCurve2dLine ? "  line"
                                             : "  other");
        Point(curve->StartPoint());
        Point(curve->EndPoint());
        if (curve->Type() == kCurve2dArc) {
          const CArc2d* arc = static_cast<const CArc2d*>(curve);
          Point(arc->CenterPt());
          Number(arc->Radius());
          Count(arc->ClockSign());
          Number(arc->RotateAngle());
        }
        Text("\n");
      }
    }
  }
  void Map(const COffsetCoedgeMap* m) {
    if (!m) {
      Text(" no map\n");
      return;
    }
    // One side: per loop its records, read by the getter of that side.
    auto side = [&](const char* name, int loops, int (COffsetCoedgeMap::*count)(int) const,
                    bool (COffsetCoedgeMap::*get)(int, int, CoedgeIndexStru&) const) {
      Text(name);
      for (int l = 0; l < loops; ++l) {
        Text(" |");
        for (int c = 0; c < (m->*count)(l); ++c) {
          CoedgeIndexStru r;
          (m->*get)(l, c, r);
          Count(r.first);
          Count(r.second);
        }
      }
    };
    side(" init", m->InitLoopCount(), &COffsetCoedgeMap::InitCoedgeCount,
         &COffsetCoedgeMap::GetCOffsetCoedge);
    side("\n offset", m->OffsetLoopCount(), &COffsetCoedgeMap::OffsetCoedgeCount,
         &COffsetCoedgeMap::GetInitCoedge);
    Text("\n");
  }
  const std::string& Str() const { return m_out; }

 private:
  std::string m_out;
};

uint64_t Fnv(const std::string& s) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : s) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Both entry points on one outline with one distance per coedge.
void Record(Dump& dump, CPolygon* p, const std::vector<double>& d) {
  dump.Text("input");
  dump.Polygon(p);
  dump.Text("distances");
  for (double x : d) dump.Number(x);
  dump.Text("\npolygon offset");
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(PolygonOffset(p, out, d, kOffsetConnectSharp, 1e-4));
  Owned<CPolygon> owned(out);
  dump.Polygon(out);
  dump.Map(map.get());
  for (double tau : {0.001, 0.0001}) {
    dump.Text("stepped offset");
    dump.Number(tau);
    IntervalList intervals;
    Owned<CPolygon> result(StepOffset_A(p, d, intervals.list, tau));
    dump.Polygon(result.get());
    dump.Count(static_cast<long>(intervals.list.size()));
    dump.Text(" intervals\n");
    for (const COffsetInterval* iv : intervals.list) {
      dump.Text("interval");
      dump.Number(iv->Start());
      dump.Number(iv->End());
      dump.Number(iv->Weight());
      dump.Text("\n start");
      dump.Polygon(iv->StartPolygon());
      dump.Text(" end");
      dump.Polygon(iv->EndPolygon());
      dump.Text(" start map");
      dump.Map(iv->StartMap());
      dump.Text(" end map");
      dump.Map(iv->EndMap());
    }
  }
}

// Star outlines of lines and arcs, distances per coedge at each scale.
void BulgedGroup(Dump& dump, unsigned seed, int count, int nBase, int nSpread,
                 const std::vector<double>& scales) {
  std::mt19937 rng(seed);
  for (int k = 0; k < count; ++k) {
    Owned<CPolygon> p = BulgedStar(rng, nBase + k % nSpread, 1000, 4000);
    if (!p->IsValid(0x101F)) continue;
    for (double scale : scales)
      Record(dump, p.get(), RandomDistances(rng, p->CoedgeCount(), scale));
  }
}

// A clockwise square hole of half side h about c.
void AddSquareHole(CPolygon& p, Pt c, double h) {
  int l = p.AddLoop();
  Pt pts[4] = {{c.x - h, c.y - h}, {c.x - h, c.y + h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}};
  for (int i = 0; i < 4; ++i) p.AddCurve(new CLine2d(pts[i], pts[(i + 1) % 4]), l, false);
}

// A star outline with round and square holes; holes shrink or grow, the outline shrinks.
void HolesGroup(Dump& dump, unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> where(-1400, 1400), size(120, 450), unit(0, 1);
  std::uniform_int_distribution<int> holes(1, 3);
  for (int k = 0; k < count; ++k) {
    Owned<CPolygon> p = BulgedStar(rng, 6 + k % 10, 2800, 4000);
    std::vector<std::pair<Pt, double>> placed;
    int m = holes(rng);
    for (int h = 0; h < m; ++h) {
      Pt c{where(rng), where(rng)};
      double r = size(rng);
      bool clear = true;
      for (const auto& [q, s] : placed) clear = clear && (c - q).Length() > 1.5 * (r + s) + 200;
      if (!clear) continue;
      placed.push_back({c, r});
      if (unit(rng) < 0.5) {
        int l = p->AddLoop();
        p->AddCurve(ArcOf(c, r, 0, 2 * kPi, -1).get(), l, true);
      } else {
        AddSquareHole(*p, c, r);
      }
    }
    if (!p->IsValid(0x101F)) continue;
    int n = p->CoedgeCount();
    int outer = p->GetLoop(0)->CoedgeCount();
    for (double scale : {400.0, 1200.0}) {
      std::vector<double> d = RandomDistances(rng, n, scale);
      // Holes: some grow into the region, some shrink away.
      double sign = unit(rng) < 0.5 ? 1 : -1;
      for (int i = outer; i < n; ++i) d[i] *= sign * 0.5;
      Record(dump, p.get(), d);
    }
  }
}

// Wavy outlines of many lines, like the benchmark's, with one distance for all and with
// distances that vary along the outline.
void WavyGroup(Dump& dump, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-40, 40), vary(0.6, 1.4);
  for (int n : {24, 64, 160}) {
    for (int lobes : {3, 5, 7}) {
      std::vector<Pt> pts;
      for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n;
        double r = 4000 + 800 * std::sin(lobes * a) + noise(rng);
        pts.push_back({r * std::cos(a), r * std::sin(a)});
      }
      Owned<CPolygon> p = MakePolygon({Lines(pts)});
      if (!p->IsValid(0x101F)) continue;
      for (double d : {800.0, 1900.0}) {
        Record(dump, p.get(), std::vector<double>(static_cast<size_t>(n), d));
      }
      std::vector<double> d(static_cast<size_t>(n));
      for (double& x : d) x = 900 * vary(rng);
      Record(dump, p.get(), d);
    }
  }
}

struct DigestCase {
  const char* name;
  void (*run)(Dump&);
  uint64_t digest;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

class OffsetDigest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(OffsetDigest, OutputAsRecorded) {
  const DigestCase& c = GetParam();
  Dump dump;
  c.run(dump);
  if (const char* folder = std::getenv("ORMO_OFFSET_DUMP")) {
    std::ofstream(std::string(folder) + "/" + c.name + ".txt") << dump.Str();
  }
  uint64_t got = Fnv(dump.Str());
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016" PRIx64 "ull", got);
  EXPECT_EQ(got, c.digest) << c.name << " digest " << hex;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, OffsetDigest,
    ::testing::Values(
        DigestCase{"BulgedMixed",
                   [](Dump& d) {
                     BulgedGroup(d, 101, 70, 5, 14, {300, 900, -700});
                   },
                   0x008d5445bd22f155ull},
        DigestCase{"BulgedCrowded",
                   [](Dump& d) {
                     BulgedGroup(d, 202, 70, 6, 12, {2000, -2000});
                   },
                   0x69bb57d40c2b7e65ull},
        DigestCase{"Holes", [](Dump& d) { HolesGroup(d, 303, 70); }, 0x05688e03bbd2e033ull},
        DigestCase{"Wavy", [](Dump& d) { WavyGroup(d, 404); }, 0xdf5d7928608570e5ull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
