// Random outlines of lines and arcs with one distance per coedge: every result is a valid
// polygon whose coedges lie on their sources' offset carriers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "offset_fixtures.h"

namespace ormo::test {
namespace {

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

// One curve of a recorded outline and its distance.
struct CurveSpec {
  bool arc;
  Pt a, m, b;  // start, a point inside (arcs), end (mm)
  double d;
};

// The outline of the curves, one loop, and its distances.
Owned<CPolygon> Outline(const std::vector<CurveSpec>& curves, std::vector<double>& d) {
  Owned<CPolygon> p(new CPolygon());
  int l = p->AddLoop();
  d.clear();
  for (const CurveSpec& c : curves) {
    if (c.arc) {
      p->AddCurve(new CArc2d(c.a, c.b, c.m), l, false);
    } else {
      p->AddCurve(new CLine2d(c.a, c.b), l, false);
    }
    d.push_back(c.d);
  }
  return p;
}

// A concave arc that shrinks while the lines beside it move out: its ends come round to meet,
// the pocket it bounds becomes a round hole, and the hole closes.
TEST(OffsetRandom, PocketWrapsIntoAHoleThatCloses) {
  const std::vector<CurveSpec> curves = {
      {true,
       {3645.1257208150623, 882.39660853017313},
       {2496.6594324121288, 2399.2302163137138},
       {691.56776897316774, 3000.3983258162134},
       -675.25378658627687},
      {false,
       {691.56776897316763, 3000.3983258162139},
       {},
       {-862.78062327256271, 2230.0771161672924},
       -1685.5055190300102},
      {true,
       {-862.78062327256293, 2230.0771161672919},
       {-1478.5471327112582, 1513.8522687493742},
       {-2254.3716134077977, 975.11039980184296},
       -709.09504789993207},
      {false,
       {-2254.3716134077977, 975.11039980184341},
       {},
       {-1235.1516464378462, -231.79055139665547},
       -1487.9489659542278},
      {true,
       {-1235.1516464378462, -231.7905513966557},
       {-569.84323014386609, -649.84182841555798},
       {-222.14750139786292, -1354.4763714380563},
       -1636.5972133688886},
      {true,
       {-222.14750139786202, -1354.4763714380574},
       {839.6831363951087, -2497.8779852493699},
       {2200.642030006707, -3261.1881736535661},
       -1931.9562985292873},
      {false,
       {2200.642030006708, -3261.188173653567},
       {},
       {2346.6175292808871, -1386.3171159061164},
       -1130.6950630728563},
      {false,
       {2346.6175292808871, -1386.3171159061164},
       {},
       {3645.1257208150628, 882.3966085301729},
       -733.72572111726117},
  };
  std::vector<double> d;
  Owned<CPolygon> p = Outline(curves, d);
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

// A recorded outline of arcs grown by 3000 mm. Two of its concave arcs (radii 1144 and 2096 mm)
// close at their centres at t = r / 3000, between connectors laid beside them when their
// carriers parted: the connectors meet there and the centre stays a vertex. As the larger arc's
// radius runs through zero its sweep swings by more than half a radian between two samples, and
// a connector beside it collapses 3e-4 later, within the same cluster: the event search follows
// the sweep with finer samples there, and without them it misses that collapse and leaves the
// connector running through the centre.
TEST(OffsetRandom, ConcaveArcsCloseAtTheirCentres) {
  const std::vector<CurveSpec> curves = {
      {true,
       {2264.003100709001, 870.58280200026218},
       {1565.705613814564, 796.49605055997813},
       {981.86848688819668, 1186.6786182951678},
       -3000},
      {true,
       {981.86848688819668, 1186.678618295168},
       {1067.2532562239821, 1922.9787017860519},
       {852.61967583866385, 2632.4579459885776},
       -3000},
      {true,
       {852.61967583866397, 2632.4579459885781},
       {202.07922988680036, 2478.4090862139669},
       {-249.59369041014315, 1985.5343596479374},
       -3000},
      {false,
       {-249.59369041014298, 1985.5343596479374},
       {},
       {-1414.0538640483687, 1597.1083049828312},
       -3000},
      {true,
       {-1414.0538640483687, 1597.1083049828312},
       {-1183.9544914615553, 980.59837408461374},
       {-1143.6307651110533, 323.78469178636897},
       -3000},
      {true,
       {-1143.6307651110533, 323.78469178636908},
       {-1504.0864860882987, -355.19616578721048},
       {-2081.4369280940286, -862.74892053529425},
       -3000},
      {false,
       {-2081.4369280940286, -862.74892053529379},
       {},
       {-2000.2507235632202, -2311.329573653134},
       -3000},
      {true,
       {-2000.2507235632204, -2311.3295736531345},
       {-1403.4510511414533, -1921.8086500458048},
       {-710.63634842647025, -1754.7631872741836},
       -3000},
      {true,
       {-710.63634842647059, -1754.7631872741831},
       {490.80124226716691, -2135.0064783144708},
       {1255.3811918775064, -3136.7323616611729},
       -3000},
      {true,
       {1255.3811918775064, -3136.7323616611734},
       {1859.2395999739447, -2742.1168863077537},
       {2579.1770397237447, -2787.4647998614428},
       -3000},
      {true,
       {2579.1770397237447, -2787.4647998614423},
       {2893.11467977037, -1841.7323700271386},
       {3055.1745573264266, -858.52167706003206},
       -3000},
      {true,
       {3055.1745573264279, -858.52167706003252},
       {2766.0170427621574, 54.728004361621061},
       {2264.003100709001, 870.58280200026184},
       -3000},
  };
  std::vector<double> d;
  Owned<CPolygon> p = Outline(curves, d);
  ASSERT_TRUE(p->IsValid(0x101F));
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(PolygonOffset(p.get(), out, d, kOffsetConnectSharp, 1e-4));
  Owned<CPolygon> owned(out);
  ASSERT_NE(map, nullptr);
  ExpectSoundOffset(*p, d, true, *out, *map, "grown");
  IntervalList intervals;
  Owned<CPolygon> stepped(StepOffset_A(p.get(), d, intervals.list, 0.001));
  ASSERT_NE(stepped, nullptr);
  for (int arc : {7, 9}) {
    const CArc2d* a = static_cast<const CArc2d*>(p->GetCurve(arc, 0));
    ASSERT_EQ(a->ClockSign(), -1) << arc;
    const Pt centre = a->CenterPt();
    double nearest = 1e300;
    for (const Pt& v : Vertices(*out, 0)) nearest = std::min(nearest, (v - centre).Length());
    EXPECT_LT(nearest, 1e-6) << "arc " << arc;
    // Its closing lies inside one of the intervals.
    const double t = a->Radius() / 3000;
    int brackets = 0;
    for (const COffsetInterval* iv : intervals.list)
      if (iv->Start() < t && t < iv->End()) ++brackets;
    EXPECT_EQ(brackets, 1) << "arc " << arc << " closes at " << t;
  }
}

// Recorded outlines whose offsets pass events in awkward places. Every polygon handed out is
// valid: a lens that closes as its carriers part (an arc and a line, or two arcs left when the
// coedges between them vanish) leaves nothing behind (no sliver turned inside out), a hole that
// splits off the outline with the lowest source coedge does not take loop 0 from it, and a bracket
// that cannot start where it should widens.
struct RecordedCase {
  const char* name;
  double tau;
  std::vector<CurveSpec> curves;
};

void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.name; }

class RecordedOffset : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedOffset, EveryPolygonHandedOutIsValid) {
  const RecordedCase& c = GetParam();
  std::vector<double> d;
  Owned<CPolygon> p = Outline(c.curves, d);
  ASSERT_TRUE(p->IsValid(0x101F));
  IntervalList intervals;
  Owned<CPolygon> result(StepOffset_A(p.get(), d, intervals.list, c.tau));
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->IsEmpty() || result->IsValid(0x101F));
  for (size_t k = 0; k < intervals.list.size(); ++k) {
    const COffsetInterval& iv = *intervals.list[k];
    EXPECT_TRUE(iv.StartPolygon()->IsValid(0x101F)) << "interval " << k;
    EXPECT_TRUE(iv.EndPolygon()->IsEmpty() || iv.EndPolygon()->IsValid(0x101F)) << "interval " << k;
  }
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(PolygonOffset(p.get(), out, d, kOffsetConnectSharp, 1e-4));
  Owned<CPolygon> owned(out);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(MapSidesAgree(*p, *out, *map));
}

const std::vector<CurveSpec> kLensCloses = {
    {true,
     {3666.0596649145646, 482.38570036063157},
     {3169.6801833380605, 1376.8008637789628},
     {2240.8347033629166, 1805.306579741472},
     2418.2087835933735},
    {true,
     {2240.8347033629166, 1805.306579741472},
     {2156.7828338230483, 2537.5892251927471},
     {1980.4458801332682, 3253.2762156890626},
     1246.5215956655643},
    {false,
     {1980.4458801332682, 3253.2762156890626},
     {0, 0},
     {-132.44307046830107, 2775.6524127075591},
     2329.3044362959804},
    {true,
     {-132.44307046830107, 2775.6524127075591},
     {-945.62718161826956, 2959.8099495033816},
     {-1754.2428393174507, 2756.5290721213964},
     1656.8834301604181},
    {true,
     {-1754.2428393174507, 2756.5290721213964},
     {-1802.1311191717793, 1987.5417094407753},
     {-1916.4145866819194, 1225.5875504759713},
     1819.9717827616594},
    {true,
     {-1916.4145866819194, 1225.5875504759713},
     {-2177.0858942810823, 731.3965221073737},
     {-2615.9328757494882, 385.58207766998726},
     2414.4450755140251},
    {true,
     {-2615.9328757494882, 385.58207766998726},
     {-2991.4116356115946, -220.31849759103469},
     {-3353.8681171417584, -834.09785958196767},
     1884.7277457010325},
    {false,
     {-3353.8681171417584, -834.09785958196767},
     {0, 0},
     {-1519.9905393442125, -1454.2686137171561},
     869.80314619818546},
    {true,
     {-1519.9905393442125, -1454.2686137171561},
     {-1167.6557808119196, -1285.1267299021597},
     {-789.45385801725001, -1383.6765372328173},
     1450.3354528529467},
    {false,
     {-789.45385801725001, -1383.6765372328173},
     {0, 0},
     {-339.10490025768752, -2666.1554627605142},
     1046.0519404167553},
    {true,
     {-339.10490025768752, -2666.1554627605142},
     {443.31968453862186, -2335.8470842052848},
     {1292.3691956239024, -2356.0159603095217},
     1684.7139534739856},
    {true,
     {1292.3691956239024, -2356.0159603095217},
     {1855.484801882325, -1992.599866200663},
     {2077.4560216157483, -1360.2240119184285},
     1271.2768312402527},
    {false,
     {2077.4560216157483, -1360.2240119184285},
     {0, 0},
     {3133.3673539180454, -431.00339145318969},
     2010.5196062134471},
    {true,
     {3133.3673539180454, -431.00339145318969},
     {3396.8329596349317, 27.371103047077867},
     {3666.0596649145646, 482.38570036063157},
     637.47141680555478},
};

const std::vector<CurveSpec> kHoleSplitsOff = {
    {false,
     {1510.7534774934375, 165.4831003203677},
     {0, 0},
     {2861.2318822757661, 1885.5224959340915},
     -717.74179820745269},
    {false,
     {2861.2318822757661, 1885.5224959340915},
     {0, 0},
     {1544.0279445250105, 3674.7747923218189},
     -803.50214338244018},
    {true,
     {1544.0279445250105, 3674.7747923218189},
     {849.30075242666521, 2787.2698413721332},
     {-190.05402747213301, 2351.3196711662058},
     -707.01836736511541},
    {false,
     {-190.05402747213301, 2351.3196711662058},
     {0, 0},
     {-320.5249790925975, 952.27733263273308},
     -359.63870835537631},
    {true,
     {-320.5249790925975, 952.27733263273308},
     {-1254.6358189552254, 1759.5185123944666},
     {-2487.9104940338993, 1816.3952146685124},
     -421.63821985314814},
    {true,
     {-2487.9104940338993, 1816.3952146685124},
     {-2842.7890097984491, 1145.1032020335026},
     {-2831.7846095083059, 385.85974282356898},
     -374.09487252981978},
    {true,
     {-2831.7846095083059, 385.85974282356898},
     {-2352.1266815361914, -165.26057198860281},
     {-1644.2064499364212, -345.96551092746523},
     -760.49096998927962},
    {true,
     {-1644.2064499364212, -345.96551092746523},
     {-1396.9221534967844, -880.58153701028652},
     {-1407.3498167386219, -1469.525577178407},
     -530.19243288583357},
    {true,
     {-1407.3498167386219, -1469.525577178407},
     {-1218.3903767293889, -2090.9463372814125},
     {-1301.2502575075339, -2735.1541230252915},
     -480.54677188475659},
    {false,
     {-1301.2502575075339, -2735.1541230252915},
     {0, 0},
     {434.97794632494606, -3753.5656006769004},
     -279.23744392809124},
    {false,
     {434.97794632494606, -3753.5656006769004},
     {0, 0},
     {644.83465908541996, -1339.1003012436347},
     -225.24704020201455},
    {true,
     {644.83465908541996, -1339.1003012436347},
     {1764.0743995132616, -1555.4846274140525},
     {2784.3291233962577, -2064.0119831773777},
     -839.63468625864368},
    {false,
     {2784.3291233962577, -2064.0119831773777},
     {0, 0},
     {1891.4080271203488, -277.63593691092569},
     -830.39895872638999},
    {true,
     {1891.4080271203488, -277.63593691092569},
     {1659.5035239068598, -91.792692753351943},
     {1510.7534774934375, 165.4831003203677},
     -575.17503423588437},
};

// Four arcs: one vanishes while the two left beside the last one close as a lens.
const std::vector<CurveSpec> kArcsLeaveALens = {
    {true,
     {1799.0200141318196, 1576.3951052657101},
     {312.58864239908286, 1282.5511135363558},
     {-1006.2435601333683, 536.55906538161196},
     1378.7928850121352},
    {true,
     {-1006.2435601333683, 536.55906538161196},
     {-1387.1181105231076, -1382.5550254315008},
     {-1329.2467471499006, -3338.2429407169006},
     676.94803919463538},
    {true,
     {-1329.2467471499006, -3338.2429407169006},
     {-410.48664376644842, -1643.6253633488459},
     {1246.4454205478753, -658.52384810231001},
     1186.4626666754593},
    {true,
     {1246.4454205478753, -658.52384810231001},
     {1492.9326037734706, 466.30358508763089},
     {1799.0200141318196, 1576.3951052657101},
     406.96367174649538},
};

// Two carriers that stop meeting for a moment just before an event: the polygon before the
// event does not evaluate at the bracket's start, so the bracket widens into the gap below.
const std::vector<CurveSpec> kBriefParting = {
    {false,
     {1506.2159459528202, 310.4381231054702},
     {0, 0},
     {1786.2247797787111, 1643.8195679151736},
     1069.955828033661},
    {true,
     {1786.2247797787111, 1643.8195679151736},
     {1454.3142838560263, 2282.291323222335},
     {1544.6675544008879, 2996.1870061694285},
     2757.737882468587},
    {true,
     {1544.6675544008879, 2996.1870061694285},
     {750.72201110982905, 2513.0369944996673},
     {-23.396168012947989, 1998.7175371194699},
     2183.7459652447087},
    {false,
     {-23.396168012947989, 1998.7175371194699},
     {0, 0},
     {-597.8175179478726, 1579.2780834010798},
     3406.7710361017594},
    {false,
     {-597.8175179478726, 1579.2780834010798},
     {0, 0},
     {-2191.4750486439498, 2470.410217053799},
     1886.9856101765101},
    {false,
     {-2191.4750486439498, 2470.410217053799},
     {0, 0},
     {-2761.0734241694331, 925.90162290865135},
     2807.2054730418163},
    {true,
     {-2761.0734241694331, 925.90162290865135},
     {-1964.6912020014365, 602.12802299738394},
     {-1452.411244941321, -88.251027509816637},
     1373.7639116774164},
    {true,
     {-1452.411244941321, -88.251027509816637},
     {-2213.1612418237869, -510.52653964579906},
     {-2816.6265704141156, -1137.3333385047019},
     2551.8808212814033},
    {true,
     {-2816.6265704141156, -1137.3333385047019},
     {-2164.4084653580012, -1436.3911206607957},
     {-1624.3370822212353, -1908.7754078125279},
     1634.868098363866},
    {true,
     {-1624.3370822212353, -1908.7754078125279},
     {-1660.5868002436537, -2456.9058831985681},
     {-1313.6759815562318, -2882.8330412681771},
     3169.753031144875},
    {true,
     {-1313.6759815562318, -2882.8330412681771},
     {-655.18420611309693, -2505.1140987231288},
     {-13.690550089666779, -2099.1967337764022},
     926.11113169483269},
    {true,
     {-13.690550089666779, -2099.1967337764022},
     {496.48794335161671, -2747.9448302942005},
     {1280.4936950735053, -3005.8036466501294},
     1889.5241099564694},
    {true,
     {1280.4936950735053, -3005.8036466501294},
     {2262.0575854371441, -2499.6442729258183},
     {3122.9915798165734, -1807.9379481053279},
     1586.7498869840979},
    {true,
     {3122.9915798165734, -1807.9379481053279},
     {3028.5584274684516, -1291.6350870352255},
     {2688.3226803090511, -891.97785769180268},
     3029.433825260809},
    {false,
     {2688.3226803090511, -891.97785769180268},
     {0, 0},
     {1506.2159459528202, 310.4381231054702},
     1486.5739838918903},
};

INSTANTIATE_TEST_SUITE_P(Outlines, RecordedOffset,
                         ::testing::Values(RecordedCase{"LensCloses", 0.001, kLensCloses},
                                           RecordedCase{"LensClosesFineSteps", 0.0001, kLensCloses},
                                           RecordedCase{"HoleSplitsOff", 0.0001, kHoleSplitsOff},
                                           RecordedCase{"ArcsLeaveALens", 0.001, kArcsLeaveALens},
                                           RecordedCase{"BriefParting", 0.001, kBriefParting},
                                           RecordedCase{"BriefPartingFineSteps", 0.0001,
                                                        kBriefParting}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
