// Crossing and containment checks of polygons and loops (mask bit 0x0010 and the strict
// checks), decided on the curves: large-radius arcs close to other curves, neighbours meeting
// again after their joint, touching and crossing at vertices, and vertices within and beyond
// the tolerance of another curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spiral2d.h"
#include "polygon_shapes.h"
#include "support/owned.h"

namespace ormo {
namespace {

using P = CVec2<double>;

// The relative tolerance of the crossing checks: 1e-9 of the polygon's box diagonal.
constexpr double kRelTol = 1e-9;

using test::LoopOf;
using test::PolygonOf;
using test::Square;

// Appends lines through the points to the loop, from its current end.
void AddLines(CLoop* loop, std::vector<P> pts) {
  for (size_t k = 0; k + 1 < pts.size(); ++k)
    loop->AddCurve(new CLine2d(pts[k], pts[k + 1]), false);
}

// The arc of radius r about (0, -sqrt(r^2 - l^2)) from (l, 0) over the top to (-l, 0): a rise of
// about l^2 / 2r above the chord.
CArc2d* FlatArc(double r, double l) {
  double cy = -std::sqrt(r * r - l * l);
  return new CArc2d(P(0, cy), r, std::atan2(-cy, l), std::atan2(-cy, -l), 1);
}

// A sliver under an arc of radius 1e8 mm over 10 m (rise 0.125 mm): from the arc's left end a
// line up to 0.01 mm under the apex, a line along it for 2 m and back down to the arc's right
// end. The polyline of the arc cuts 0.0075 mm under it where the horizontal line is only
// 0.005 mm away; the curves never come closer than that.
CPolygon* LargeArcOverALine() {
  CArc2d* arc = FlatArc(1e8, 5000);
  double rise = arc->GetPoint(arc->GetRange().Middle()).y;
  CLoop* loop = new CLoop();
  loop->AddCurve(arc, false);
  AddLines(loop, {arc->EndPoint(), {-1000, rise - 0.01}, {1000, rise - 0.01}, arc->StartPoint()});
  return PolygonOf({loop});
}

// A crescent between arcs of radius 1e7 and 1.005e7 mm over one chord of 10 m: 0.006 mm wide in
// the middle, far less than the 0.078 mm by which a chord of a quarter of the outer arc cuts
// under it. The inner arc comes in two pieces, cut off the middle.
CPolygon* LargeArcCrescent() {
  CArc2d* inner = FlatArc(1.005e7, 5000);
  inner->Reverse();
  CCurve2d* rest = inner->Subdivide(inner->StartT() + 3700);
  CLoop* loop = new CLoop();
  loop->AddCurve(FlatArc(1e7, 5000), false);
  loop->AddCurve(inner, false);
  loop->AddCurve(rest, false);
  return PolygonOf({loop});
}

// A line into (0, 0) from the right, then an arc of radius 1000 mm leaving (0, 0) back to the
// right at angle (degrees) and turning left. At -0.5 degrees the arc dips under the line and
// crosses it again 17.45 mm from the joint (0.04 mm deep); at +0.5 it leaves above. Lines close
// the loop round the left.
CLoop* ArcAfterLine(double angle) {
  double a = angle * kPi / 180;
  P centre(-1000 * std::sin(a), 1000 * std::cos(a));
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d(P(500, 0), P(0, 0)), false);
  CArc2d* arc = new CArc2d(centre, 1000, a - kPi / 2, a + kPi / 2, 1);
  loop->AddCurve(arc, false);
  AddLines(loop, {arc->EndPoint(), {-500, 2000}, {-500, -500}, {500, -500}, {500, 0}});
  return loop;
}

// Two lobes joined at the origin: on the right an arc from (500, 500) round to (500, -500), on
// the left one from (-500, 500) round to (-500, -500), joined by diagonals crossing at the
// origin (pinched false) or by four lines meeting there (pinched true).
CPolygon* FigureEight(bool pinched) {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CArc2d(P(500, 0), 500, kPi / 2, -kPi / 2, -1), false);
  if (pinched)
    AddLines(loop, {{500, -500}, {0, 0}, {-500, 500}});
  else
    AddLines(loop, {{500, -500}, {-500, 500}});
  loop->AddCurve(new CArc2d(P(-500, 0), 500, kPi / 2, 3 * kPi / 2, 1), false);
  if (pinched)
    AddLines(loop, {{-500, -500}, {0, 0}, {500, 500}});
  else
    AddLines(loop, {{-500, -500}, {500, 500}});
  return PolygonOf({loop});
}

// One loop of two squares of 1000 mm touching at the corner (1000, 1000), both counter-clockwise.
CPolygon* SquaresPinched() {
  return PolygonOf({LoopOf({{0, 0},
                            {1000, 0},
                            {1000, 1000},
                            {2000, 1000},
                            {2000, 2000},
                            {1000, 2000},
                            {1000, 1000},
                            {0, 1000}})});
}

// A cubic closed by the chord from (1000, 0) to (0, 0); twisted, it makes a loop over the chord
// and crosses itself.
CPolygon* CubicOverChord(bool twisted) {
  std::vector<NurbsCtrlPt2d> pts{{0, 0, 1}, {1500, 1000, 1}, {-500, 1000, 1}, {1000, 0, 1}};
  if (!twisted) pts = {{0, 0, 1}, {0, 1000, 1}, {1000, 1000, 1}, {1000, 0, 1}};
  CLoop* loop = new CLoop();
  loop->AddCurve(new CNurbsCurve2d(3, pts, {0, 0, 0, 0, 1, 1, 1, 1}), false);
  loop->AddCurve(new CLine2d(P(1000, 0), P(0, 0)), false);
  return PolygonOf({loop});
}

struct CrossCase {
  const char* name;
  std::function<CPolygon*()> make;
  bool valid;  // IsValid(0x0010)
};

class SimplicityTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(SimplicityTest, SimplicityBit) {
  CPolygon* p = GetParam().make();
  std::ostringstream report;
  EXPECT_EQ(p->IsValid(0x0010, &report), GetParam().valid) << report.str();
  EXPECT_TRUE(p->IsValid(0x0003));
  if (!GetParam().valid) {
    EXPECT_NE(report.str().find("loops cross"), std::string::npos) << report.str();
    EXPECT_FALSE(p->IsStrictlyValid());
  }
  // Moving far from the origin changes nothing, and neither does reversing a single loop.
  if (p->LoopCount() == 1) {
    p->Reverse();
    EXPECT_EQ(p->IsValid(0x0010), GetParam().valid) << "reversed";
  }
  p->Move(P(3e5, -2e5));
  EXPECT_EQ(p->IsValid(0x0010), GetParam().valid) << "moved";
  p->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, SimplicityTest,
    ::testing::Values(
        CrossCase{"LargeArcOverALine", LargeArcOverALine, true},
        CrossCase{"LargeArcCrescent", LargeArcCrescent, true},
        CrossCase{"ArcLeavingItsLine", [] { return PolygonOf({ArcAfterLine(0.5)}); }, true},
        CrossCase{"ArcCrossingItsLineAgain", [] { return PolygonOf({ArcAfterLine(-0.5)}); }, false},
        CrossCase{"FigureEight", [] { return FigureEight(false); }, false},
        CrossCase{"FigureEightThroughAVertex", [] { return FigureEight(true); }, false},
        CrossCase{"SquaresTouchingAtACorner", SquaresPinched, true},
        CrossCase{"IslandsTouchingAtACorner",
                  [] {
                    return PolygonOf({Square(0, 0, 1000), Square(1000, 1000, 1000)});
                  },
                  true},
        CrossCase{"IslandsSharingAnEdge",
                  [] {
                    return PolygonOf({Square(0, 0, 1000), Square(1000, 200, 1000)});
                  },
                  false},
        CrossCase{
            "HoleTouchingTheOuterEdge",
            [] {
              return PolygonOf({Square(0, 0, 1000), LoopOf({{500, 0}, {300, 400}, {700, 400}})});
            },
            true},
        CrossCase{
            "HoleTouchingTheOuterCorner",
            [] {
              return PolygonOf({Square(0, 0, 1000), LoopOf({{0, 0}, {100, 300}, {300, 100}})});
            },
            true},
        CrossCase{"HoleCircleTangentInside",
                  [] {
                    CLoop* outer = new CLoop();
                    outer->AddCurve(new CArc2d(P(0, 0), 1000, kPi / 2, kPi / 2, 1), false);
                    CLoop* hole = new CLoop();
                    hole->AddCurve(new CArc2d(P(600, 0), 400, kPi, kPi, -1), false);
                    return PolygonOf({outer, hole});
                  },
                  true},
        CrossCase{"CubicArch", [] { return CubicOverChord(false); }, true},
        CrossCase{"CubicTwisted", [] { return CubicOverChord(true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A notch from the top of a 1000 mm square, or a triangular hole, whose apex comes down to
// height depth * tolerance over the bottom edge (negative: under it).
struct NearCase {
  const char* name;
  double depth;  // in tolerances
  bool valid;
};

class NearToleranceTest : public ::testing::TestWithParam<NearCase> {};

double Tolerance(const CPolygon& p) { return kRelTol * p.Box().Diagonal(); }

TEST_P(NearToleranceTest, NotchApexOverTheBottomEdge) {
  // The box of the square alone fixes the tolerance: the apex stays inside it or dips by a
  // few tolerances, which moves the diagonal by far less than its last digits matter.
  double tol = kRelTol * std::hypot(1000.0, 1000.0);
  double y = GetParam().depth * tol;
  CPolygon* p = PolygonOf(
      {LoopOf({{0, 0}, {1000, 0}, {1000, 1000}, {600, 1000}, {500, y}, {400, 1000}, {0, 1000}})});
  EXPECT_NEAR(Tolerance(*p), tol, 1e-3 * tol);
  EXPECT_EQ(p->IsValid(0x0010), GetParam().valid);
  EXPECT_EQ(p->GetLoop(0)->IsStrictlyValid(), GetParam().valid);
  p->Free();
}

TEST_P(NearToleranceTest, HoleApexOverTheOuterEdge) {
  double tol = kRelTol * std::hypot(1000.0, 1000.0);
  double y = GetParam().depth * tol;
  CPolygon* p = PolygonOf({Square(0, 0, 1000), LoopOf({{500, y}, {300, 400}, {700, 400}})});
  EXPECT_EQ(p->IsValid(0x0010), GetParam().valid);
  p->Free();
}

INSTANTIATE_TEST_SUITE_P(Depths, NearToleranceTest,
                         ::testing::Values(NearCase{"ClearByTwo", 2.0, true},
                                           NearCase{"TouchingByHalf", 0.5, true},
                                           NearCase{"UnderByHalf", -0.5, true},
                                           NearCase{"UnderByTwo", -2.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sliver under an arc of radius 1e8 mm over its 10 m chord, and a triangular hole whose top
// vertex lies 0.002 mm under the arc, where a polyline of the arc would pass under the vertex.
CPolygon* SliverWithHole() {
  CArc2d* arc = FlatArc(1e8, 5000);
  CLoop* outer = new CLoop();
  outer->AddCurve(arc, false);
  outer->AddCurve(new CLine2d(arc->EndPoint(), arc->StartPoint()), false);
  double top = arc->GetPoint(arc->GetRange().Middle() - 1000).y - 0.002;
  return PolygonOf({outer, LoopOf({{-1000, top}, {-900, 0.05}, {-1100, 0.05}})});
}

TEST(Containment, HoleCloseUnderALargeArc) {
  CPolygon* p = SliverWithHole();
  test::Owned<CPolygon> releaseP(p);
  std::ostringstream report;
  EXPECT_TRUE(p->IsValid(0x101F, &report)) << report.str();
  EXPECT_TRUE(p->IsStrictlyValid());
  EXPECT_TRUE(p->IsConnectedPolygon());
  std::vector<CPolygon*> pieces;
  std::vector<std::vector<int>> loops;
  ASSERT_TRUE(p->CreateConnectedPolygons(pieces, loops, true));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(loops[0], (std::vector<int>{0, 1}));
  for (CPolygon* piece : pieces) piece->Free();
}

TEST(Containment, HoleAndIslandUnderALargeArc) {
  // The same with a second outer loop (an island) beside the sliver: each becomes a piece of
  // its own, the hole with the sliver.
  CPolygon* p = SliverWithHole();
  test::Owned<CPolygon> releaseP(p);
  p->AddLoop(Square(0, 2000, 500), true);
  EXPECT_TRUE(p->IsValid(0x101F));
  std::vector<CPolygon*> pieces;
  std::vector<std::vector<int>> loops;
  ASSERT_TRUE(p->CreateConnectedPolygons(pieces, loops, false));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(loops[0], (std::vector<int>{0, 1}));
  EXPECT_EQ(loops[1], (std::vector<int>{2}));
  for (CPolygon* piece : pieces) piece->Free();
}

TEST(LoopCrossing, StrictLoopChecksUseTheCurves) {
  CLoop* crossing = ArcAfterLine(-0.5);
  std::ostringstream report;
  EXPECT_FALSE(crossing->IsStrictlyValid(&report));
  EXPECT_NE(report.str().find("crosses itself"), std::string::npos);
  CLoop* leaving = ArcAfterLine(0.5);
  EXPECT_TRUE(leaving->IsStrictlyValid());
  CPolygon* sliver = LargeArcOverALine();
  EXPECT_TRUE(sliver->GetLoop(0)->IsStrictlyValid());
  crossing->Free();
  leaving->Free();
  sliver->Free();
}

// A ring of 1024 teeth (4096 coedges of lines and arcs); pushing one tip across its
// neighbour's flank is found among them.
TEST(LoopCrossing, OneCrossingAmongThousandsOfCoedges) {
  auto ring = [](bool bent) {
    const int teeth = 1024;
    const double rOut = 10000, rIn = 9900, pitch = 2 * kPi / teeth;
    auto at = [](double r, double a) { return P(r * std::cos(a), r * std::sin(a)); };
    CLoop* loop = new CLoop();
    for (int k = 0; k < teeth; ++k) {
      double a0 = k * pitch, a1 = a0 + 0.5 * pitch, a2 = a0 + pitch;
      // The bent tooth's tip reaches past the start of the next tooth.
      double tip = bent && k == 500 ? a2 + 0.2 * pitch : a1;
      loop->AddCurve(new CLine2d(at(rIn, a0), at(rOut, a0)), false);
      loop->AddCurve(new CArc2d(P(0, 0), rOut, a0, tip, 1), false);
      loop->AddCurve(new CLine2d(at(rOut, tip), at(rIn, a1)), false);
      loop->AddCurve(new CArc2d(P(0, 0), rIn, a1, a2, 1), false);
    }
    return PolygonOf({loop});
  };
  CPolygon* good = ring(false);
  CPolygon* bent = ring(true);
  EXPECT_EQ(good->CoedgeCount(), 4096);
  EXPECT_TRUE(good->IsValid(0x101F));
  EXPECT_FALSE(bent->IsValid(0x0010));
  good->Free();
  bent->Free();
}

// Random outlines of lines against every pair of their segments: points sorted by angle about
// their centre (simple), the same with two neighbours swapped (mostly crossing) and points in
// random order (mostly crossing). Generic points: no three on a line, no vertex on a segment.
TEST(LoopCrossing, RandomOutlinesAgreeWithEverySegmentPair) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coord(0, 1000);
  auto orient = [](const P& a, const P& b, const P& c) { return (b - a).Cross(c - a); };
  int simple = 0, crossing = 0;
  for (int round = 0; round < 300; ++round) {
    int n = 5 + static_cast<int>(random() % (round < 280 ? 40 : 400));
    std::vector<P> pts(n);
    for (P& q : pts) q = P(coord(random), coord(random));
    int kind = round % 3;
    if (kind < 2) {
      P c(0, 0);
      for (const P& q : pts) c = c + q / n;
      std::sort(pts.begin(), pts.end(), [&](const P& a, const P& b) {
        return std::atan2(a.y - c.y, a.x - c.x) < std::atan2(b.y - c.y, b.x - c.x);
      });
      if (kind == 1) std::swap(pts[random() % n], pts[random() % n]);
    }
    bool expected = true;
    for (int i = 0; i < n && expected; ++i)
      for (int j = i + 2; j < n && expected; ++j) {
        if (i == 0 && j == n - 1) continue;
        const P &a = pts[i], &b = pts[(i + 1) % n], &c = pts[j], &d = pts[(j + 1) % n];
        if (orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0)
          expected = false;
      }
    CPolygon* p = PolygonOf({LoopOf(pts)});
    EXPECT_EQ(p->IsValid(0x0010), expected) << "round " << round << ", " << n << " points";
    (expected ? simple : crossing)++;
    p->Free();
  }
  // Both verdicts occur often enough to mean something.
  EXPECT_GT(simple, 60);
  EXPECT_GT(crossing, 60);
}

// n random corners in the square of 1000 mm, in the order of their angles about their centroid.
std::vector<P> StarCorners(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> coord(0, 1000);
  std::vector<P> pts(n);
  for (P& q : pts) q = P(coord(random), coord(random));
  P c(0, 0);
  for (const P& q : pts) c = c + q / n;
  std::sort(pts.begin(), pts.end(), [&](const P& a, const P& b) {
    return std::atan2(a.y - c.y, a.x - c.x) < std::atan2(b.y - c.y, b.x - c.x);
  });
  return pts;
}

// Random star outlines whose sides bulge into arcs (a sagitta of up to 0.4 of the chord, to
// either side) against a fine polyline of the arcs: 512 chords per arc, 1e-3 mm or closer to
// the arcs, every pair of chords of different arcs tested (those of one arc never cross).
TEST(LoopCrossing, RandomArcOutlinesAgreeWithFinePolylines) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> bulge(-0.4, 0.4);
  auto orient = [](const P& a, const P& b, const P& c) { return (b - a).Cross(c - a); };
  int simple = 0, crossing = 0;
  for (int round = 0; round < 60; ++round) {
    int n = 4 + static_cast<int>(random() % 9);
    std::vector<P> pts = StarCorners(random, n);
    CLoop* loop = new CLoop();
    struct Chord {
      P a, b;
      int arc;
    };
    std::vector<Chord> chords;
    for (int k = 0; k < n; ++k) {
      P a = pts[k], b = pts[(k + 1) % n];
      P mid = (a + b) * 0.5 + (b - a).Perp() * bulge(random);
      CArc2d* arc = new CArc2d(a, b, mid);
      loop->AddCurve(arc, false);
      const int m = 512;
      for (int i = 0; i < m; ++i) {
        double t0 = arc->StartT() + (arc->EndT() - arc->StartT()) * i / m;
        double t1 = arc->StartT() + (arc->EndT() - arc->StartT()) * (i + 1) / m;
        // The polygon's own points at the ends, so that neighbours share them exactly.
        chords.push_back({i == 0 ? a : arc->GetPoint(t0), i == m - 1 ? b : arc->GetPoint(t1), k});
      }
    }
    std::sort(chords.begin(), chords.end(), [](const Chord& x, const Chord& y) {
      return std::min(x.a.x, x.b.x) < std::min(y.a.x, y.b.x);
    });
    bool expected = true;
    for (size_t i = 0; i < chords.size() && expected; ++i) {
      const Chord& u = chords[i];
      double right = std::max(u.a.x, u.b.x);
      for (size_t j = i + 1; j < chords.size() && expected; ++j) {
        const Chord& v = chords[j];
        if (std::min(v.a.x, v.b.x) > right) break;
        if (u.arc == v.arc) continue;
        if (orient(u.a, u.b, v.a) * orient(u.a, u.b, v.b) < 0 &&
            orient(v.a, v.b, u.a) * orient(v.a, v.b, u.b) < 0)
          expected = false;
      }
    }
    CPolygon* p = PolygonOf({loop});
    EXPECT_EQ(p->IsValid(0x0010), expected) << "round " << round << ", " << n << " arcs";
    (expected ? simple : crossing)++;
    p->Free();
  }
  EXPECT_GT(simple, 10);
  EXPECT_GT(crossing, 10);
}

// Random star outlines whose sides are free-form curves (cubics through the corners and two
// wobbling points between, so that some turn back and cross themselves or their neighbours)
// and spirals, against a fine polyline of the curves: 256 chords per side, every two chords
// that are not neighbours tested. The free-form sides are cut into pieces by their tangent
// cones, whose boxes and hulls decide most pairs without the intersector.
TEST(LoopCrossing, RandomFreeFormOutlinesAgreeWithFinePolylines) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> wobble(-0.35, 0.35);
  auto orient = [](const P& a, const P& b, const P& c) { return (b - a).Cross(c - a); };
  int simple = 0, crossing = 0;
  for (int round = 0; round < 40; ++round) {
    int n = 3 + static_cast<int>(random() % 6);
    std::vector<P> pts = StarCorners(random, n);
    CLoop* loop = new CLoop();
    struct Chord {
      P a, b;
      int index;  // along the whole loop
    };
    std::vector<Chord> chords;
    const int m = 256;
    for (int k = 0; k < n; ++k) {
      P a = pts[k], b = pts[(k + 1) % n], d = b - a;
      CCurve2d* curve = nullptr;
      if (k % 3 == 2 && k + 1 < n) {
        // A spiral from a about a centre on the chord's left, over the chord's angle seen from
        // there, its radius growing or shrinking by up to half; it ends where the next side
        // starts.
        double r = 0.5 * d.Length() * (1 + std::fabs(wobble(random)));
        P centre = a + d.Perp() / d.Length() * r;
        P x = (a - centre) / r;
        CCoord3<double> frame(CVec3<double>(centre.x, centre.y, 0), CVec3<double>(x.x, x.y, 0),
                              CVec3<double>(-x.y, x.x, 0), CVec3<double>(0, 0, 1));
        curve = new CSpiralLine2d(frame, r, r * (1 + wobble(random)), 1.2, 1);
        pts[k + 1] = b = curve->EndPoint();
      } else {
        P q[4] = {a, a + d * 0.33 + d.Perp() * wobble(random),
                  a + d * 0.67 + d.Perp() * wobble(random), b};
        P tangents[4] = {P(0, 0), P(0, 0), P(0, 0), P(0, 0)};
        double params[4] = {0, 1, 2, 3};
        curve = new CNurbsCurve2d(4, q, tangents, params);
      }
      loop->AddCurve(curve, false);
      for (int i = 0; i < m; ++i) {
        double t0 = curve->StartT() + (curve->EndT() - curve->StartT()) * i / m;
        double t1 = curve->StartT() + (curve->EndT() - curve->StartT()) * (i + 1) / m;
        chords.push_back(
            {i == 0 ? a : curve->GetPoint(t0), i == m - 1 ? b : curve->GetPoint(t1), k * m + i});
      }
    }
    const int total = n * m;
    bool expected = true;
    for (size_t i = 0; i < chords.size() && expected; ++i)
      for (size_t j = i + 1; j < chords.size() && expected; ++j) {
        const Chord& u = chords[i];
        const Chord& v = chords[j];
        int gap = std::abs(u.index - v.index);
        if (gap <= 1 || gap == total - 1) continue;
        if (orient(u.a, u.b, v.a) * orient(u.a, u.b, v.b) < 0 &&
            orient(v.a, v.b, u.a) * orient(v.a, v.b, u.b) < 0)
          expected = false;
      }
    CPolygon* p = PolygonOf({loop});
    EXPECT_EQ(p->IsValid(0x0010), expected) << "round " << round << ", " << n << " sides";
    (expected ? simple : crossing)++;
    p->Free();
  }
  EXPECT_GT(simple, 5);
  EXPECT_GT(crossing, 5);
}

}  // namespace
}  // namespace ormo
