// Uniform offsets of random outlines against CGAL's straight-skeleton offset polygons (the same
// sharp-join offset, computed independently).

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_offset_polygons_from_polygon_with_holes_2.h>

#include <cmath>
#include <random>
#include <string>

#include "offset_fixtures.h"

namespace ormo::test {
namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon2 = CGAL::Polygon_2<K>;

// A star-shaped outline of n vertices about the origin, radii in [rmin, rmax] (mm).
std::vector<Pt> Star(std::mt19937& rng, int n, double rmin, double rmax) {
  std::uniform_real_distribution<double> radius(rmin, rmax), jitter(-0.3, 0.3);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    // Each vertex stays between 0.2 and 0.8 of its own slot of 1/n turn, so the angles strictly
    // increase and the outline runs counter-clockwise. Neighbours are at most 1.6 slots apart,
    // which for n = 4 is 144 degrees. Staying below a half turn keeps the origin inside and the
    // outline simple.
    double a = 2 * kPi * (i + 0.5 + jitter(rng)) / n;
    double r = radius(rng);
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

// Net enclosed area and number of boundary loops. Both stay zero when the offset vanishes.
struct Reference {
  double area = 0;
  int loops = 0;
};

// Positive delta shrinks the outline and negative delta grows it, as in PolygonOffset. The points
// must form a simple counter-clockwise polygon, which the skeleton construction requires.
Reference Cgal(const std::vector<Pt>& pts, double delta) {
  Polygon2 poly;
  for (const Pt& p : pts) poly.push_back(K::Point_2(p.x, p.y));
  Reference ref;
  if (delta > 0) {
    auto r = CGAL::create_interior_skeleton_and_offset_polygons_2(delta, poly);
    // An outline that splits gives several polygons here, and one that vanishes gives none.
    for (const auto& q : r) {
      ref.area += CGAL::to_double(q->area());
      ++ref.loops;
    }
  } else {
    auto r = CGAL::create_exterior_skeleton_and_offset_polygons_2(-delta, poly);
    // The first contour is the outer frame of the construction.
    for (size_t k = 1; k < r.size(); ++k) {
      // The remaining contours run clockwise, as holes in the frame, so their areas are negative
      // and subtracting them gives a positive total.
      ref.area -= CGAL::to_double(r[k]->area());
      ++ref.loops;
    }
  }
  return ref;
}

// PolygonOffset of p by delta matches the reference's area and loop count and is valid.
void ExpectLikeReference(const CPolygon& p, double delta, const Reference& ref,
                         const std::string& label) {
  CPolygon* out = nullptr;
  std::unique_ptr<COffsetCoedgeMap> map(
      PolygonOffset(const_cast<CPolygon*>(&p), out, delta, kOffsetConnectSharp, 1e-4));
  // Ownership is taken before the assertion, which returns from this function on failure. It does
  // not end the calling test, so the caller goes on to its next distance.
  Owned<CPolygon> owned(out);
  ASSERT_NE(map, nullptr) << label;
  // The tolerance is relative for areas above 1 and absolute below, so a vanished outline with
  // reference area 0 still has a usable bound.
  EXPECT_NEAR(out->Area(), ref.area, 1e-7 * std::max(1.0, std::fabs(ref.area))) << label;
  // A tiny extra or lost piece can hide within the area tolerance but still changes the loop
  // count.
  EXPECT_EQ(out->LoopCount(), ref.loops) << label;
  EXPECT_TRUE(out->IsValid(0x101F)) << label;
}

std::string Label(int k, double delta) {
  return "outline " + std::to_string(k) + " delta " + std::to_string(delta);
}

TEST(OffsetAgainstCgal, RandomStarOutlines) {
  std::mt19937 rng(7);
  int compared = 0;
  for (int k = 0; k < 60; ++k) {
    int n = 5 + k % 23;
    std::vector<Pt> pts = Star(rng, n, 1000, 5000);
    Owned<CPolygon> p = MakePolygon({Lines(pts)});
    for (double delta : {150.0, 500.0, 1100.0, 2000.0, -300.0, -1500.0}) {
      ExpectLikeReference(*p, delta, Cgal(pts, delta), Label(k, delta));
      ++compared;
    }
  }
  // 60 outlines times 6 distances: no case may be skipped.
  EXPECT_EQ(compared, 360);
}

TEST(OffsetAgainstCgal, LargeSpikyOutlines) {
  // Many events: thin spikes vanish, the core splits into pieces.
  for (int n : {64, 128, 256}) {
    // Seeding with n makes each size independent of the others, so changing the list of sizes
    // leaves the remaining outlines as they are.
    std::mt19937 rng(n);
    std::vector<Pt> pts = Star(rng, n, 3000, 5000);
    Owned<CPolygon> p = MakePolygon({Lines(pts)});
    for (double delta : {300.0, 800.0, -600.0}) {
      ExpectLikeReference(*p, delta, Cgal(pts, delta), Label(n, delta));
    }
  }
}

}  // namespace
}  // namespace ormo::test

namespace ormo::test {
namespace {

// A histogram outline: the bottom side, then columns of integer heights from right to left.
std::vector<Pt> Histogram(std::mt19937& rng, int columns, int maxHeight) {
  // Heights start at 1, so no column collapses onto the bottom side.
  std::uniform_int_distribution<int> h(1, maxHeight);
  std::vector<int> hs(columns);
  for (int& x : hs) x = h(rng);
  std::vector<Pt> pts = {{0, 0}, {double(columns), 0}};
  // Going from right to left keeps the outline counter-clockwise. Heights {2, 1} give (0,0),
  // (2,0), (2,1), (1,1), (1,2), (0,2).
  for (int c = columns - 1; c >= 0; --c) {
    pts.push_back({double(c + 1), double(hs[c])});
    pts.push_back({double(c), double(hs[c])});
  }
  // Drop the vertices in the middle of straight runs.
  std::vector<Pt> clean;
  int n = static_cast<int>(pts.size());
  for (int i = 0; i < n; ++i) {
    Pt a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
    if ((b - a).Length() < 1e-12) continue;
    // Columns of equal height put their shared corner in twice. The first copy goes here, because
    // the side after it has zero length and so a zero cross product, and the second goes by the
    // length test above.
    if (std::fabs((b - a).Cross(c - b)) < 1e-12) continue;
    clean.push_back(b);
  }
  return clean;
}

TEST(OffsetAgainstCgal, RectilinearOutlines) {
  std::mt19937 rng(11);
  for (int k = 0; k < 40; ++k) {
    std::vector<Pt> pts = Histogram(rng, 3 + k % 9, 6);
    Owned<CPolygon> p = MakePolygon({Lines(pts)});
    // With whole-number sides many events fall together: at 0.5 every spike one unit wide closes
    // at the same moment, while 0.25 stops before that.
    for (double delta : {0.25, 0.5, 1.0, 1.5, 2.5, -0.5, -1.0}) {
      ExpectLikeReference(*p, delta, Cgal(pts, delta), Label(k, delta));
    }
  }
}

}  // namespace
}  // namespace ormo::test

namespace ormo::test {
namespace {

using PolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

TEST(OffsetAgainstCgal, OutlinesWithHoles) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(-1500, 1500);
  for (int k = 0; k < 30; ++k) {
    std::vector<Pt> outer = Star(rng, 6 + k % 13, 3500, 5000);
    std::vector<LoopOutline> loops = {Lines(outer)};
    Polygon2 cOuter;
    for (const Pt& q : outer) cOuter.push_back(K::Point_2(q.x, q.y));
    PolygonWithHoles pwh(cOuter);
    // Up to three small clockwise holes about points far enough apart.
    std::vector<Pt> centres;
    for (int h = 0; h < 3; ++h) {
      Pt c(pos(rng), pos(rng));
      bool clear = true;
      // Hole radii reach at most 600, so centres more than 1300 apart leave over 100 between two
      // holes. A rejected centre is not drawn again, and the first is always accepted, so an
      // outline gets one to three holes.
      for (const Pt& o : centres) clear = clear && (o - c).Length() > 1300;
      if (!clear) continue;
      centres.push_back(c);
      std::vector<Pt> hole = Star(rng, 4 + (k + h) % 6, 200, 600);
      // Star runs counter-clockwise, while holes must run clockwise for CGAL and for the signed
      // areas to add up.
      std::reverse(hole.begin(), hole.end());
      for (Pt& q : hole) q += c;
      loops.push_back(Lines(hole));
      Polygon2 cHole;
      for (const Pt& q : hole) cHole.push_back(K::Point_2(q.x, q.y));
      pwh.add_hole(cHole);
    }
    Owned<CPolygon> p = MakePolygon(loops);
    for (double delta : {100.0, 350.0, 700.0, 1200.0}) {
      auto r = CGAL::create_interior_skeleton_and_offset_polygons_with_holes_2(delta, pwh);
      double area = 0;
      int count = 0;
      for (const auto& q : r) {
        // Hole areas are negative, so plain addition gives the net area: 100 with a hole of 10
        // sums to 90. Each hole also counts as a loop, so a piece with two holes counts three.
        area += CGAL::to_double(q->outer_boundary().area());
        ++count;
        for (auto h = q->holes_begin(); h != q->holes_end(); ++h) {
          area += CGAL::to_double(h->area());
          ++count;
        }
      }
      CPolygon* out = nullptr;
      std::unique_ptr<COffsetCoedgeMap> map(
          PolygonOffset(p.get(), out, delta, kOffsetConnectSharp, 1e-4));
      Owned<CPolygon> owned(out);
      ASSERT_NE(map, nullptr) << "outline " << k << " delta " << delta;
      EXPECT_NEAR(out->Area(), area, 1e-7 * std::max(1.0, std::fabs(area)))
          << "outline " << k << " delta " << delta;
      EXPECT_EQ(out->LoopCount(), count) << "outline " << k << " delta " << delta;
      EXPECT_TRUE(out->IsValid(0x101F)) << "outline " << k << " delta " << delta;
    }
  }
}

}  // namespace
}  // namespace ormo::test
