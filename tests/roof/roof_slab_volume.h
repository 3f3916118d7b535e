#pragma once

// An independent volume of a roof slab over a footprint made of axis-aligned strips: the
// integral of max(0, top - bottom) where top and bottom are envelopes of planes. Along x the
// integrand is piecewise linear with its kinks where two of the planes meet, so it is
// integrated exactly between those points; along y the result is piecewise quadratic and
// Simpson's rule on a fine grid leaves an error far below 1e-9 relative.

#include <functional>
#include <vector>

#include "ormo/kernel/value_types.h"

namespace ormo::roof_test {

// z = a x + b y + c.
struct SlabPlane {
  double a = 0, b = 0, c = 0;
  double At(double x, double y) const { return a * x + b * y + c; }
};

// The slope plane of the footprint edge p -> q of a counter-clockwise outline: zero on the
// edge, rising at tan(angle) to its left, lowered by `drop`.
SlabPlane EdgePlane(const CVec2<double>& p, const CVec2<double>& q, double angle, double drop = 0);
// The plane of a square eave wall through that edge: z = -cot(angle) * distance inside.
SlabPlane SquareWallPlane(const CVec2<double>& p, const CVec2<double>& q, double angle);

struct SlabStrip {
  double y0, y1, x0, x1;
};

using SlabHeight = std::function<double(double x, double y)>;

double SlabVolume(const std::vector<SlabStrip>& strips, const SlabHeight& top,
                  const SlabHeight& bottom, const std::vector<SlabPlane>& planes);

// The underside's vertical offset of a face at `angle` under thickness t, truncated to 1e-5 mm
// as the underside stores it.
double TruncatedOffset(double t, double angle);

// The area of RectangleWithArcs(convex, !convex) shrunk by t: bounded by y = t, y = 6 - t, the
// line edge moved in by t and the arc moved in by t (radius R - t for the convex arc about
// (8, 3), R + t for the concave one about (-4, 3)).
using AreaOfT = double (*)(double);
// The area between the convex arc (R = sqrt 13 about (8, 3)) and its chord x = 10.
double ConvexArcSegment();
// The area that the concave arc (R = 5 about (-4, 3)) cuts from the rectangle.
double ConcaveArcSegment();
AreaOfT ArcFootprintShrunkArea(bool convex);
// The integral of A(t) over [0, w] by Simpson's rule on 2000 intervals (A smooth: exact far
// below 1e-9 relative). For a slab whose thickness at distance d inside the outline is
// min(w, d) / k, the volume is this integral over k.
double IntegralOfArea(AreaOfT area, double w);

}  // namespace ormo::roof_test
