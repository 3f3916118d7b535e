#pragma once

// Outlines for the comparison with an independent straight skeleton and for the benchmark:
// seeded random families and the classic degenerate families. Outer rings run
// counter-clockwise and holes clockwise; coordinates in mm.

#include <cstdint>
#include <string>
#include <vector>

#include "ormo/kernel/vec.h"

namespace ormo::test {

using Pts = std::vector<CVec2<double>>;

// Signed area, counter-clockwise positive.
double PlanArea(const Pts& pts);

// The diagonal of the points' axis-aligned box.
double BoxDiagonal(const Pts& pts);

struct Shape {
  std::string name;
  Pts outer;
  std::vector<Pts> holes;
};

// Star-shaped about the origin: n vertices at sorted random angles with radii in
// [0.5, 1] * radius.
Pts RandomStar(uint32_t seed, int n, double radius = 1000);
// A comb: a base bar with `teeth` upright teeth of random widths, gaps and lengths.
Pts RandomComb(uint32_t seed, int teeth, double size = 1000);
// A random simple polygon of n vertices in a square (counter-clockwise).
Pts RandomSimple(uint32_t seed, int n, double size = 1000);
// Holes that fit inside the circle of radius r about c (clockwise), count of them.
std::vector<Pts> RandomHoles(uint32_t seed, int count, const CVec2<double>& c, double r);

Pts RegularPolygon(int n, double radius = 1000, double phase = 0);
// A star with k points: tips at radius, notches at ratio * radius, equal angles.
Pts SymmetricStar(int k, double ratio = 0.5, double radius = 1000);
// A rim with `spokes` equal spokes between sector-shaped holes.
Shape Wheel(int spokes, double radius = 1000);
// The largest radius of a circle about c inside the polygon (distance to its nearest edge).
double InscribedRadius(const Pts& outer, const CVec2<double>& c);

// Star-shaped footprints as users draw them: n vertices at the angles 2*pi*i/n about the origin
// with radii uniform in [rMin, rMax] (mm).
Pts RadialStar(uint32_t seed, int n, double rMin = 5000, double rMax = 10000);
// count (1 or 2) axis-parallel rectangular holes (clockwise) inside the circle of radius r
// about the origin.
std::vector<Pts> RectangleHoles(uint32_t seed, int count, double r);
// An orthogonal stepped footprint: `columns` columns side by side, each with its own bottom
// and top step (on a 10 mm grid, so steps of equal height recur), and `holes` rectangular
// courtyards in the band that every column spans.
Shape SteppedFootprint(uint32_t seed, int columns, int holes);
// The five-point ring (0,0) (x,y) (10000,0) (10000,6000) (0,6000) whose bottom vertex (x, y)
// turns by `turn` rad from the bottom edge's line: reflex for turn > 0, convex for turn < 0.
Pts NearCollinearRing(double x, double turn);
// A courtyard: the annulus sector between radii r and R over `sweep` rad whose inner arc, which
// the wavefront meets concave, is cut into `chords` chords (the outer arc into as many).
Pts ChordedCourtyard(int chords, double r = 8000, double R = 20000, double sweep = 2.0);

// Chords per corner arc of ChordedRoundedSquare, as the earthwork builder cuts an arc.
constexpr int kChordsPerArc = 25;
// The square of half side `half` about c with its corners rounded by r (r < half), counter-
// clockwise from the start of the bottom edge: per corner k its straight edge (at index
// k * (kChordsPerArc + 1)), then the corner arc's kChordsPerArc chords, whose ends crowd toward
// the arc's ends as the builder places them (end i at the fraction
// (sin(2 (i pi / 50 - pi / 4)) + 1) / 2 of the quarter turn).
Pts ChordedRoundedSquare(const CVec2<double>& c, double half, double r);

// The degenerate families: regular polygons, symmetric stars, wheels, nearly collinear
// vertices, parallel edges, pseudo-split and double-split shapes.
std::vector<Shape> DegenerateShapes();

}  // namespace ormo::test
