#pragma once

// The polygons the editing tests start from and what they expect of an edited loop: a
// 1000 mm square (counter-clockwise from the origin) whose chosen sides are arcs bulging
// outwards by 200 mm, and curve-by-curve descriptions of a loop. Millimetre scale.
#include <vector>

#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"
#include "support/owned.h"

namespace ormo::test {

using Vec2 = CVec2<double>;

constexpr double kSquareSide = 1000;  // mm
constexpr double kSideBulge = 200;    // mm, height of an arc side over its chord

// The square's corners: side k runs from corner k to corner k + 1 (mod 4).
Vec2 SquareCorner(int k);

// Which square, and how its loop is laid out.
struct SquareFixture {
  int firstSide = 0;        // the side that is curve 0; the loop runs on counter-clockwise
  unsigned arcSides = 0;    // bit k: side k is an arc bulging outwards
  unsigned nurbsSides = 0;  // bit k: side k is the NURBS form of its line
  bool emptyLoop = false;   // a second, empty loop
  bool circle = false;      // instead: one loop of one full circle, radius 500 mm
};

// One curve as a test expects it: kind (curve type code), ends, and for an arc its centre,
// radius (mm) and sense (+1 counter-clockwise).
struct CurveSpec {
  int kind;
  Vec2 start, end;
  Vec2 centre;
  double radius;
  int sense;
};
using Outline = std::vector<CurveSpec>;

CurveSpec LineSpec(const Vec2& a, const Vec2& b);
CurveSpec ArcSpec(const Vec2& a, const Vec2& b, const Vec2& centre, double radius, int sense);
// The minor arc from a to b standing height (mm) over its chord, bulging to the left (side +1)
// or the right (-1) of a->b: centre and radius from the sagitta.
CurveSpec SagittaArc(const Vec2& a, const Vec2& b, double height, int side);
// The centre of the circle through three points.
Vec2 Circumcentre(const Vec2& a, const Vec2& b, const Vec2& c);

Owned<CPolygon> MakeSquare(const SquareFixture& f);
// Loop 0 of MakeSquare(f), curve by curve.
Outline SquareOutline(const SquareFixture& f);
// The square's enclosed area (mm^2): the square plus a circular segment per arc side.
double SquareArea(const SquareFixture& f);

// The outline translated, or rotated counter-clockwise by angle (radians) about centre.
Outline Moved(const Outline& o, const Vec2& offset);
Outline Rotated(const Outline& o, const Vec2& centre, double angle);
// The outline with spec inserted before position, with positions [first, last) removed, or
// with count positions from first replaced by specs.
Outline With(Outline o, int position, const CurveSpec& spec);
Outline Without(Outline o, int first, int last);
Outline Replaced(Outline o, int first, int count, const std::vector<CurveSpec>& specs);

// Loop loop of polygon matches the outline (kinds, ends, arc circles and senses).
::testing::AssertionResult MatchesOutline(const CPolygon& polygon, int loop, const Outline& o);

}  // namespace ormo::test
