// Random outlines of lines and arcs with one distance per coedge: every result is a valid
// polygon whose coedges lie on their sources' offset carriers.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "offset_fixtures.h"

namespace ormo::test {
namespace {

// A star outline whose sides are lines or arcs bulging by up to a fifth of their chord.
Owned<CPolygon> BulgedStar(std::mt19937& rng, int n, double rmin, double rmax) {
  std::uniform_real_distribution<double> radius(rmin, rmax), jitter(-0.3, 0.3), bulge(-0.2, 0.2);
  std::uniform_int_distribution<int> coin(0, 2);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * kPi * (i + 0.5 + jitter(rng)) / n;
    double r = radius(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  Owned<CPolygon> p(new CPolygon());
  int l = p->AddLoop();
  for (int i = 0; i < n; ++i) {
    Pt a = pts[i], b = pts[(i + 1) % n];
    double h = bulge(rng) * (b - a).Length();
    if (coin(rng) == 0 || std::fabs(h) < 1) {
      p->AddCurve(new CLine2d(a, b), l, false);
      continue;
    }
    // The arc through a, b and the point at sagitta h left of the chord's middle.
    Pt m = (a + b) / 2 + (b - a).Perp() / (b - a).Length() * h;
    p->AddCurve(new CArc2d(a, b, m), l, false);
  }
  return p;
}

// The loops sampled densely (arcs every 0.005 rad) do not cross themselves or each other: an
// independent simplicity test. Adjacent curves that cross again after their shared vertex count
// as crossing; crossings of the samples within 0.5 mm of a vertex are sampling artefacts where
// curves meet at a shallow angle and are not counted.
bool SampledSimple(const CPolygon& p) {
  std::vector<std::vector<Pt>> rings;
  std::vector<Pt> joints;
  for (int l = 0; l < p.LoopCount(); ++l) {
    std::vector<Pt> pts;
    const CLoop* loop = p.GetLoop(l);
    for (int i = 0; i < loop->CoedgeCount(); ++i) {
      const CCurve2d* c = loop->GetCurve(i);
      joints.push_back(c->StartPoint());
      int samples = 1;
      if (c->Type() == kCurve2dArc) {
        double sweep = static_cast<const CArc2d*>(c)->RotateAngle();
        samples = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) / 0.005)));
      }
      for (int k = 0; k < samples; ++k) {
        pts.push_back(c->GetPoint(c->StartT() + (c->EndT() - c->StartT()) * k / samples));
      }
    }
    rings.push_back(pts);
  }
  auto side = [](Pt a, Pt b, Pt c) { return (b - a).Cross(c - a); };
  auto crossing = [&](Pt a, Pt b, Pt c, Pt d) {
    double s1 = side(a, b, c), s2 = side(a, b, d);
    if (!(s1 * s2 < 0 && side(c, d, a) * side(c, d, b) < 0)) return false;
    Pt x = c + (d - c) * (s1 / (s1 - s2));
    for (const Pt& j : joints) {
      if ((x - j).Length() < 0.5) return false;
    }
    return true;
  };
  for (size_t r = 0; r < rings.size(); ++r) {
    int n = static_cast<int>(rings[r].size());
    for (size_t q = r; q < rings.size(); ++q) {
      int m = static_cast<int>(rings[q].size());
      for (int i = 0; i < n; ++i) {
        Pt a = rings[r][i], b = rings[r][(i + 1) % n];
        CBox2<double> box;
        box.Add(a);
        box.Add(b);
        for (int j = q == r ? i + 2 : 0; j < m; ++j) {
          if (q == r && i == 0 && j == n - 1) continue;
          Pt c = rings[q][j], d = rings[q][(j + 1) % m];
          CBox2<double> other;
          other.Add(c);
          other.Add(d);
          if (!box.Intersects(other)) continue;
          if (crossing(a, b, c, d)) return false;
        }
      }
    }
  }
  return true;
}

// Coedge c of loop l of out lies on the carrier of its source moved by the source's distance.
::testing::AssertionResult OnOffsetCarrier(const CPolygon& in, const CPolygon& out,
                                           const COffsetCoedgeMap& map,
                                           const std::vector<double>& d, int l, int c) {
  CoedgeIndexStru src;
  if (!map.GetInitCoedge(l, c, src)) {
    // A connector: a line.
    if (out.GetCurve(c, l)->Type() != kCurve2dLine) {
      return ::testing::AssertionFailure() << "connector (" << l << ", " << c << ") not a line";
    }
    return ::testing::AssertionSuccess();
  }
  int flat = 0;
  for (int k = 0; k < src.first; ++k) flat += in.GetLoop(k)->CoedgeCount();
  flat += src.second;
  const CCurve2d* a = in.GetCurve(src.second, src.first);
  const CCurve2d* b = out.GetCurve(c, l);
  if (a->Type() != b->Type()) return ::testing::AssertionFailure() << "type changed";
  if (a->Type() == kCurve2dLine) {
    const CLine2d* la = static_cast<const CLine2d*>(a);
    Pt n = la->Dir().Perp();
    for (Pt q : {b->StartPoint(), b->EndPoint()}) {
      double off = (q - la->StartPoint()) * n;
      if (std::fabs(off - d[flat]) > 1e-6) {
        return ::testing::AssertionFailure()
               << "line (" << l << ", " << c << ") at " << off << ", expected " << d[flat];
      }
    }
    return ::testing::AssertionSuccess();
  }
  const CArc2d* aa = static_cast<const CArc2d*>(a);
  const CArc2d* ab = static_cast<const CArc2d*>(b);
  double r = aa->Radius() - aa->ClockSign() * d[flat];
  if ((aa->CenterPt() - ab->CenterPt()).Length() > 1e-9 || std::fabs(ab->Radius() - r) > 1e-6 ||
      ab->ClockSign() != aa->ClockSign()) {
    return ::testing::AssertionFailure()
           << "arc (" << l << ", " << c << ") radius " << ab->Radius() << ", expected " << r;
  }
  return ::testing::AssertionSuccess();
}

// The two sides of the map agree: an input coedge that some result coedge comes from names
// one of those coedges, and one that none comes from names none.
::testing::AssertionResult MapSidesAgree(const CPolygon& in, const CPolygon& out,
                                         const COffsetCoedgeMap& map) {
  for (int l = 0; l < in.LoopCount(); ++l) {
    for (int c = 0; c < in.GetLoop(l)->CoedgeCount(); ++c) {
      CoedgeIndexStru image, back;
      bool named = map.GetCOffsetCoedge(l, c, image);
      if (named &&
          (!map.GetInitCoedge(image.first, image.second, back) || back != CoedgeIndexStru(l, c))) {
        return ::testing::AssertionFailure() << "(" << l << ", " << c << ") names a coedge of "
                                             << "another source";
      }
      if (named) continue;
      for (int k = 0; k < out.LoopCount(); ++k) {
        for (int j = 0; j < out.GetLoop(k)->CoedgeCount(); ++j) {
          if (map.GetInitCoedge(k, j, back) && back == CoedgeIndexStru(l, c)) {
            return ::testing::AssertionFailure() << "(" << l << ", " << c << ") names nothing but "
                                                 << "(" << k << ", " << j << ") comes from it";
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The checks of a result that every accepted offset passes: simple, on the offset carriers,
// both sides of the map agreeing, growing keeps the input inside and shrinking stays inside it.
void ExpectSoundOffset(const CPolygon& p, const std::vector<double>& d, bool grows,
                       const CPolygon& out, const COffsetCoedgeMap& map, const char* what) {
  EXPECT_TRUE(SampledSimple(out)) << what;
  for (int l = 0; l < out.LoopCount(); ++l) {
    for (int c = 0; c < out.GetLoop(l)->CoedgeCount(); ++c) {
      EXPECT_TRUE(OnOffsetCarrier(p, out, map, d, l, c)) << what;
    }
  }
  EXPECT_TRUE(MapSidesAgree(p, out, map)) << what;
  if (grows) {
    EXPECT_GT(out.Area(), p.Area()) << what;
  } else {
    EXPECT_LT(out.Area(), p.Area()) << what;
  }
}

// One distance per coedge, drawn between a fifth of scale and scale.
std::vector<double> RandomDistances(std::mt19937& rng, int n, double scale) {
  std::uniform_real_distribution<double> dist(0.2 * scale, scale);
  std::vector<double> d(n);
  for (double& x : d) x = dist(rng);
  return d;
}

TEST(OffsetRandom, BulgedOutlinesWithMixedDistances) {
  std::mt19937 rng(3);
  const int count = 80;
  int ran = 0, refused = 0;
  for (int k = 0; k < count; ++k) {
    Owned<CPolygon> p = BulgedStar(rng, 5 + k % 14, 1000, 4000);
    if (!p->IsValid(0x101F) || !SampledSimple(*p)) continue;
    int n = p->CoedgeCount();
    for (double scale : {300.0, 900.0, -700.0}) {
      std::vector<double> d = RandomDistances(rng, n, scale);
      CPolygon* out = nullptr;
      std::unique_ptr<COffsetCoedgeMap> map(
          PolygonOffset(p.get(), out, d, kOffsetConnectSharp, 1e-4));
      Owned<CPolygon> owned(out);
      if (!map) {
        // The engine may refuse a configuration it cannot resolve; it must be rare.
        ++refused;
        ++ran;
        continue;
      }
      std::string what = "outline " + std::to_string(k) + " scale " + std::to_string(scale);
      ExpectSoundOffset(*p, d, scale < 0, *out, *map, what.c_str());
      ++ran;
    }
  }
  EXPECT_GT(ran, 150);
  EXPECT_LE(refused, ran / 50) << refused << " of " << ran << " refused";
}

// Offsets by up to half the outline's size, where events crowd: collapses next to arcs that
// close, concave arcs wrapping round into holes, tips whose sides cross, carriers that part
// within a step of another event. The kernel may refuse a configuration it cannot resolve, but
// rarely: the refusals are counted among the inputs that it accepts as valid polygons (an
// offset by nothing succeeds), which must themselves be nearly all of them.
TEST(OffsetRandom, CrowdedEventsRarelyRefused) {
  std::mt19937 rng(11);
  const int count = 160;
  int outlines = 0, invalid = 0, ran = 0, refused = 0;
  for (int k = 0; k < count; ++k) {
    Owned<CPolygon> p = BulgedStar(rng, 6 + k % 12, 1000, 4000);
    if (!p->IsValid(0x101F) || !SampledSimple(*p)) continue;
    ++outlines;
    int n = p->CoedgeCount();
    CPolygon* same = nullptr;
    std::unique_ptr<COffsetCoedgeMap> accepted(
        PolygonOffset(p.get(), same, std::vector<double>(n, 0.0), kOffsetConnectSharp, 1e-4));
    Owned<CPolygon> ownedSame(same);
    if (!accepted) {
      ++invalid;
      continue;
    }
    for (double scale : {2000.0, -2000.0}) {
      std::vector<double> d = RandomDistances(rng, n, scale);
      CPolygon* out = nullptr;
      std::unique_ptr<COffsetCoedgeMap> map(
          PolygonOffset(p.get(), out, d, kOffsetConnectSharp, 1e-4));
      Owned<CPolygon> owned(out);
      ++ran;
      if (!map) {
        ++refused;
        continue;
      }
      std::string what = "outline " + std::to_string(k) + " scale " + std::to_string(scale);
      ExpectSoundOffset(*p, d, scale < 0, *out, *map, what.c_str());
    }
  }
  EXPECT_GT(outlines, 140);
  EXPECT_LE(invalid, outlines / 20) << invalid << " of " << outlines << " outlines refused";
  EXPECT_GT(ran, 280);
  EXPECT_LE(refused, ran / 200) << refused << " of " << ran << " offsets refused";
}

// A concave arc that shrinks while the lines beside it move out: its ends come round to meet,
// the pocket it bounds becomes a round hole, and the hole closes.
TEST(OffsetRandom, PocketWrapsIntoAHoleThatCloses) {
  struct CurveSpec {
    bool arc;
    Pt a, m, b;  // start, a point inside (arcs), end (mm)
    double d;
  };
  const std::vector<CurveSpec> curves = {
      {true, {3645.1257208150623, 882.39660853017313}, {2496.6594324121288, 2399.2302163137138},
       {691.56776897316774, 3000.3983258162134}, -675.25378658627687},
      {false, {691.56776897316763, 3000.3983258162139}, {}, {-862.78062327256271, 2230.0771161672924},
       -1685.5055190300102},
      {true, {-862.78062327256293, 2230.0771161672919}, {-1478.5471327112582, 1513.8522687493742},
       {-2254.3716134077977, 975.11039980184296}, -709.09504789993207},
      {false, {-2254.3716134077977, 975.11039980184341}, {}, {-1235.1516464378462, -231.79055139665547},
       -1487.9489659542278},
      {true, {-1235.1516464378462, -231.7905513966557}, {-569.84323014386609, -649.84182841555798},
       {-222.14750139786292, -1354.4763714380563}, -1636.5972133688886},
      {true, {-222.14750139786202, -1354.4763714380574}, {839.6831363951087, -2497.8779852493699},
       {2200.642030006707, -3261.1881736535661}, -1931.9562985292873},
      {false, {2200.642030006708, -3261.188173653567}, {}, {2346.6175292808871, -1386.3171159061164},
       -1130.6950630728563},
      {false, {2346.6175292808871, -1386.3171159061164}, {}, {3645.1257208150628, 882.3966085301729},
       -733.72572111726117},
  };
  Owned<CPolygon> p(new CPolygon());
  int l = p->AddLoop();
  std::vector<double> d;
  for (const CurveSpec& c : curves) {
    if (c.arc) {
      p->AddCurve(new CArc2d(c.a, c.b, c.m), l, false);
    } else {
      p->AddCurve(new CLine2d(c.a, c.b), l, false);
    }
    d.push_back(c.d);
  }
  IntervalList intervals;
  Owned<CPolygon> result(StepOffset_A(p.get(), d, intervals.list, 0.001));
  ASSERT_NE(result, nullptr);
  // Some interval ends with the pocket as a hole of its own: one clockwise circle.
  int hole = -1;
  for (size_t k = 0; k < intervals.list.size() && hole < 0; ++k) {
    const CPolygon& end = *intervals.list[k]->EndPolygon();
    for (int i = 0; i < end.LoopCount(); ++i) {
      const CLoop* loop = end.GetLoop(i);
      if (loop->CoedgeCount() == 1 && loop->GetCurve(0)->Type() == kCurve2dArc &&
          loop->Area() < 0) {
        hole = static_cast<int>(k);
      }
    }
  }
  ASSERT_GE(hole, 0);
  ASSERT_LT(hole + 1, static_cast<int>(intervals.list.size()));
  EXPECT_EQ(intervals.list[hole + 1]->EndPolygon()->LoopCount(), 1);
  EXPECT_EQ(result->LoopCount(), 1);
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(PolygonOffset(p.get(), out, d, kOffsetConnectSharp, 1e-4));
  Owned<CPolygon> owned(out);
  ASSERT_NE(map, nullptr);
  ExpectSoundOffset(*p, d, true, *out, *map, "pocket");
}

}  // namespace
}  // namespace ormo::test
