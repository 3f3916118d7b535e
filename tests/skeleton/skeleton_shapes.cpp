#include "skeleton_shapes.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/point_generators_2.h>
#include <CGAL/random_polygon_2.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace ormo::test {
namespace {

double Uniform(std::mt19937& random, double lo, double hi) {
  return lo + (hi - lo) * (random() / 4294967296.0);
}

Pts Reversed(Pts pts) {
  std::reverse(pts.begin(), pts.end());
  return pts;
}

Pts Counterclockwise(Pts pts) { return PlanArea(pts) < 0 ? Reversed(pts) : pts; }

double SegmentDistance(const CVec2<double>& p, const CVec2<double>& a, const CVec2<double>& b) {
  CVec2<double> d = b - a;
  double t = d.SquareLength() > 0 ? std::clamp((p - a).Dot(d) / d.SquareLength(), 0.0, 1.0) : 0;
  return (a + d * t - p).Length();
}

}  // namespace

double PlanArea(const Pts& pts) {
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    a += pts[i].x * pts[(i + 1) % pts.size()].y - pts[(i + 1) % pts.size()].x * pts[i].y;
  }
  return a / 2;
}

double BoxDiagonal(const Pts& pts) {
  double lo[2] = {1e300, 1e300};
  double hi[2] = {-1e300, -1e300};
  for (const CVec2<double>& p : pts) {
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.y);
  }
  return std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
}

Pts RandomStar(uint32_t seed, int n, double radius) {
  std::mt19937 random(seed);
  // Jittered angles keep the vertices apart and in order.
  Pts pts;
  for (int i = 0; i < n; ++i) {
    double angle = 2 * kPi * (i + Uniform(random, 0.1, 0.9)) / n;
    double r = radius * Uniform(random, 0.5, 1.0);
    pts.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return pts;
}

Pts RandomComb(uint32_t seed, int teeth, double size) {
  std::mt19937 random(seed);
  // Tooth i spans [a[i], b[i]] along x; the gaps between teeth are random too.
  std::vector<double> a;
  std::vector<double> b;
  double x = 0;
  for (int i = 0; i < teeth; ++i) {
    a.push_back(x);
    x += Uniform(random, 0.2, 1.0) * size / teeth;
    b.push_back(x);
    if (i + 1 < teeth) x += Uniform(random, 0.2, 1.0) * size / teeth;
  }
  double base = Uniform(random, 0.05, 0.3) * size;
  Pts pts = {{0, 0}, {x, 0}};
  for (int i = teeth - 1; i >= 0; --i) {
    double top = base + Uniform(random, 0.2, 1.0) * size;
    pts.push_back({b[i], top});
    pts.push_back({a[i], top});
    if (i > 0) {
      pts.push_back({a[i], base});
      pts.push_back({b[i - 1], base});
    }
  }
  // The first tooth starts at x = 0, so its top-left corner runs straight down to (0, 0).
  return Counterclockwise(pts);
}

Pts RandomSimple(uint32_t seed, int n, double size) {
  using K = CGAL::Exact_predicates_inexact_constructions_kernel;
  CGAL::Random random(static_cast<int>(seed));
  std::vector<K::Point_2> points;
  CGAL::Random_points_in_square_2<K::Point_2> generator(size / 2, random);
  CGAL::random_polygon_2(n, std::back_inserter(points), generator);
  Pts pts;
  for (const K::Point_2& p : points) pts.push_back({p.x(), p.y()});
  return Counterclockwise(pts);
}

std::vector<Pts> RandomHoles(uint32_t seed, int count, const CVec2<double>& c, double r) {
  std::vector<Pts> holes;
  for (int i = 0; i < count; ++i) {
    CVec2<double> centre = c;
    double size = 0.55 * r;
    if (count > 1) {
      double angle = 2 * kPi * i / count;
      centre = c + CVec2<double>(std::cos(angle), std::sin(angle)) * (0.5 * r);
      size = 0.4 * r * std::sin(kPi / count) / (1 + std::sin(kPi / count));
    }
    Pts star = RandomStar(seed * 31 + i, 5 + static_cast<int>((seed + i) % 6), size);
    for (CVec2<double>& p : star) p += centre;
    holes.push_back(Reversed(star));
  }
  return holes;
}

Pts RegularPolygon(int n, double radius, double phase) {
  Pts pts;
  for (int i = 0; i < n; ++i) {
    double angle = phase + 2 * kPi * i / n;
    pts.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return pts;
}

Pts SymmetricStar(int k, double ratio, double radius) {
  Pts pts;
  for (int i = 0; i < 2 * k; ++i) {
    double angle = kPi * i / k;
    double r = i % 2 ? ratio * radius : radius;
    pts.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return pts;
}

Shape Wheel(int spokes, double radius) {
  Shape wheel;
  wheel.name = "Wheel" + std::to_string(spokes);
  wheel.outer = RegularPolygon(2 * spokes, radius);
  double inner = 0.3 * radius;
  double outer = 0.85 * radius;
  // The spokes keep a constant angular width of a quarter of a sector.
  double sector = 2 * kPi / spokes;
  for (int i = 0; i < spokes; ++i) {
    double a0 = i * sector + sector / 8;
    double a1 = (i + 1) * sector - sector / 8;
    Pts hole = {{inner * std::cos(a0), inner * std::sin(a0)},
                {inner * std::cos(a1), inner * std::sin(a1)},
                {outer * std::cos(a1), outer * std::sin(a1)},
                {outer * std::cos(a0), outer * std::sin(a0)}};
    wheel.holes.push_back(Reversed(hole));
  }
  return wheel;
}

double InscribedRadius(const Pts& outer, const CVec2<double>& c) {
  double r = 1e300;
  for (size_t i = 0; i < outer.size(); ++i) {
    r = std::min(r, SegmentDistance(c, outer[i], outer[(i + 1) % outer.size()]));
  }
  return r;
}

Pts RadialStar(uint32_t seed, int n, double rMin, double rMax) {
  std::mt19937 random(seed);
  Pts pts;
  for (int i = 0; i < n; ++i) {
    double angle = 2 * kPi * i / n;
    double r = Uniform(random, rMin, rMax);
    pts.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return pts;
}

std::vector<Pts> RectangleHoles(uint32_t seed, int count, double r) {
  std::mt19937 random(seed * 7919u + 11u);
  auto rectangle = [](double cx, double cy, double hw, double hh) {
    // Clockwise.
    return Pts{{cx - hw, cy - hh}, {cx - hw, cy + hh}, {cx + hw, cy + hh}, {cx + hw, cy - hh}};
  };
  std::vector<Pts> holes;
  if (count <= 1) {
    // Corners within 0.6 r of the origin.
    double cx = Uniform(random, -0.15, 0.15) * r;
    double cy = Uniform(random, -0.15, 0.15) * r;
    holes.push_back(
        rectangle(cx, cy, Uniform(random, 0.1, 0.3) * r, Uniform(random, 0.1, 0.3) * r));
    return holes;
  }
  // Side by side along x, corners within 0.9 r of the origin and 0.1 r apart at least.
  for (double side : {-1.0, 1.0}) {
    double cx = side * 0.42 * r;
    holes.push_back(rectangle(cx, Uniform(random, -0.1, 0.1) * r, Uniform(random, 0.1, 0.3) * r,
                              Uniform(random, 0.1, 0.35) * r));
  }
  return holes;
}

Shape SteppedFootprint(uint32_t seed, int columns, int holes) {
  std::mt19937 random(seed * 104729u + 3u);
  auto grid = [&](double lo, double hi) { return 10 * std::round(Uniform(random, lo, hi) / 10); };
  // Column i spans [x[i], x[i + 1]], from bottom[i] up to top[i].
  std::vector<double> x = {0};
  for (int i = 0; i < columns; ++i) x.push_back(x.back() + grid(2000, 6000));
  std::vector<double> bottom;
  std::vector<double> top;
  for (int i = 0; i < columns; ++i) {
    bottom.push_back(grid(0, 3000));
    top.push_back(grid(9000, 12000));
  }
  Shape shape;
  shape.name = "stepped seed " + std::to_string(seed);
  Pts& pts = shape.outer;
  // Counter-clockwise: along the bottom steps left to right, back along the top steps.
  for (int i = 0; i < columns; ++i) {
    if (i == 0 || bottom[i] != bottom[i - 1]) pts.push_back({x[i], bottom[i]});
    if (i + 1 == columns || bottom[i] != bottom[i + 1]) pts.push_back({x[i + 1], bottom[i]});
  }
  for (int i = columns - 1; i >= 0; --i) {
    if (i + 1 == columns || top[i] != top[i + 1]) pts.push_back({x[i + 1], top[i]});
    if (i == 0 || top[i] != top[i - 1]) pts.push_back({x[i], top[i]});
  }
  // Courtyards in the band 4000 to 8000 that every column spans, in slots along x.
  const double width = x.back();
  for (int k = 0; k < holes; ++k) {
    double lo = width * (k + 0.15) / holes;
    double hi = width * (k + 0.85) / holes;
    double x0 = grid(lo, (lo + hi) / 2 - 300);
    double x1 = grid((lo + hi) / 2 + 300, hi);
    double y0 = grid(4000, 5500);
    double y1 = grid(6500, 8000);
    shape.holes.push_back({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  }
  return shape;
}

Pts NearCollinearRing(double x, double turn) {
  // The bottom edge runs from (0, 0) to (10000, 0); the vertex sits above the chord by
  // the height that makes its turn `turn`: the two half edges each rise or fall by turn / 2
  // against the chord, so y = tan(turn / 2) * x * (10000 - x) / 10000 to first order. The
  // exact turn follows from the two slopes.
  double y = 0;
  if (turn != 0) {
    // Solve atan(y / x) + atan(y / (10000 - x)) = turn for y by bisection (monotone in y).
    double lo = 0;
    double hi = std::fabs(turn) * 10000;
    for (int k = 0; k < 200; ++k) {
      double mid = (lo + hi) / 2;
      double t = std::atan(mid / x) + std::atan(mid / (10000 - x));
      (t < std::fabs(turn) ? lo : hi) = mid;
    }
    y = turn > 0 ? (lo + hi) / 2 : -(lo + hi) / 2;
  }
  return {{0, 0}, {x, y}, {10000, 0}, {10000, 6000}, {0, 6000}};
}

Pts ChordedCourtyard(int chords, double r, double R, double sweep) {
  // Counter-clockwise: the outer arc from angle 0 to sweep, then the inner arc back.
  Pts pts;
  double a0 = 0.5 * kPi - sweep / 2;
  for (int i = 0; i <= chords; ++i) {
    double a = a0 + sweep * i / chords;
    pts.push_back({R * std::cos(a), R * std::sin(a)});
  }
  for (int i = chords; i >= 0; --i) {
    double a = a0 + sweep * i / chords;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

Pts ChordedRoundedSquare(const CVec2<double>& c, double half, double r) {
  const CVec2<double> centres[4] = {{c.x + half - r, c.y - half + r},
                                    {c.x + half - r, c.y + half - r},
                                    {c.x - half + r, c.y + half - r},
                                    {c.x - half + r, c.y - half + r}};
  Pts pts;
  for (int k = 0; k < 4; ++k) {
    const double start = -kPi / 2 + k * kPi / 2;
    // The straight edge ends where the corner's arc starts; it starts where the last arc ended.
    const CVec2<double> before = centres[(k + 3) % 4];
    pts.push_back({before.x + r * std::cos(start), before.y + r * std::sin(start)});
    for (int i = 0; i < kChordsPerArc; ++i) {
      const double f = (std::sin(2 * (i * (kPi / 50) - kPi / 4)) + 1) / 2;
      const double a = start + f * kPi / 2;
      pts.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
    }
  }
  return pts;
}

std::vector<Shape> DegenerateShapes() {
  std::vector<Shape> shapes;
  for (int n : {3, 4, 5, 6, 7, 8, 12, 16, 32, 64, 100}) {
    shapes.push_back({"Regular" + std::to_string(n), RegularPolygon(n, 1000, 0.1), {}});
  }
  for (int k : {3, 4, 5, 6, 8, 12, 16, 32}) {
    shapes.push_back({"Star" + std::to_string(k), SymmetricStar(k), {}});
  }
  shapes.push_back(Wheel(16));
  shapes.push_back(Wheel(128));

  // Nearly collinear vertices: each side of a square cut into five pieces whose inner ends
  // step alternately in and out by a tiny offset.
  for (double offset : {1e-9, 1e-5, 1e-2}) {
    Pts pts;
    Pts corners = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (int s = 0; s < 4; ++s) {
      CVec2<double> a = corners[s];
      CVec2<double> b = corners[(s + 1) % 4];
      CVec2<double> normal = (b - a).Perp() / 1000;
      for (int j = 0; j < 5; ++j) {
        double sign = j == 0 ? 0 : (j % 2 ? 1 : -1);
        pts.push_back(a + (b - a) * (j / 5.0) + normal * (sign * offset));
      }
    }
    char name[64];
    std::snprintf(name, sizeof(name), "NearlyCollinear%g", offset);
    std::string clean = name;
    std::replace(clean.begin(), clean.end(), '-', 'm');
    std::replace(clean.begin(), clean.end(), '.', 'p');
    shapes.push_back({clean, pts, {}});
  }

  // Parallel edges.
  shapes.push_back({"Rectangle", {{0, 0}, {1000, 0}, {1000, 100}, {0, 100}}, {}});
  shapes.push_back(
      {"Corridor",
       {{0, 0}, {900, 0}, {900, 900}, {0, 900}, {0, 800}, {800, 800}, {800, 100}, {0, 100}},
       {}});
  shapes.push_back({"HShape",
                    {{0, 0},
                     {200, 0},
                     {200, 400},
                     {600, 400},
                     {600, 0},
                     {800, 0},
                     {800, 1000},
                     {600, 1000},
                     {600, 600},
                     {200, 600},
                     {200, 1000},
                     {0, 1000}},
                    {}});
  shapes.push_back({"Stairs",
                    {{0, 0},
                     {1000, 0},
                     {1000, 200},
                     {800, 200},
                     {800, 400},
                     {600, 400},
                     {600, 600},
                     {400, 600},
                     {400, 800},
                     {200, 800},
                     {200, 1000},
                     {0, 1000}},
                    {}});
  shapes.push_back({"Frame",
                    {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}},
                    {{{200, 200}, {200, 800}, {800, 800}, {800, 200}}}});

  // Pseudo-split: two reflex notch tips that meet each other head on.
  shapes.push_back({"PseudoSplit",
                    {{0, 0},
                     {450, 0},
                     {500, 300},
                     {550, 0},
                     {1000, 0},
                     {1000, 1000},
                     {550, 1000},
                     {500, 700},
                     {450, 1000},
                     {0, 1000}},
                    {}});
  // Double split: the four reflex corners of a cross reach its centre together.
  shapes.push_back({"Cross",
                    {{300, 0},
                     {700, 0},
                     {700, 300},
                     {1000, 300},
                     {1000, 700},
                     {700, 700},
                     {700, 1000},
                     {300, 1000},
                     {300, 700},
                     {0, 700},
                     {0, 300},
                     {300, 300}},
                    {}});
  // Two notches that split the opposite edge at the same point from both sides.
  shapes.push_back(
      {"DoubleSplit",
       {{0, 0}, {1000, 0}, {1000, 1000}, {600, 1000}, {500, 400}, {400, 1000}, {0, 1000}},
       {}});
  shapes.push_back({"Plus",
                    {{400, 0},
                     {600, 0},
                     {600, 400},
                     {1000, 400},
                     {1000, 600},
                     {600, 600},
                     {600, 1000},
                     {400, 1000},
                     {400, 600},
                     {0, 600},
                     {0, 400},
                     {400, 400}},
                    {}});
  return shapes;
}

}  // namespace ormo::test
