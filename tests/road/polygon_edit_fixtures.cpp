/*
 * Builds the starting polygons of the editing tests and, apart from them, plain descriptions of
 * the loops a test expects. MakeSquare and SquareOutline read the same SquareFixture, walk the
 * sides in the same order and let an arc bit win over a NURBS bit, so a change to one needs the
 * same change in the other. Tests derive the expected loop from an outline with the small editing
 * functions, which work on copies, and MatchesOutline compares it with the real polygon.
 */
#include <gtest/gtest.h>

#include "road/polygon_edit_fixtures.h"

#include <cmath>
#include <sstream>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/vec.h"

namespace ormo::test {
namespace {

constexpr double kCircleRadius = 500;  // mm

// A positive angle turns counter-clockwise: (1, 0) about the origin by a quarter turn gives (0,
// 1).
Vec2 Rotate(const Vec2& p, const Vec2& centre, double angle) {
  Vec2 d = p - centre;
  return centre + Vec2(d.x * std::cos(angle) - d.y * std::sin(angle),
                       d.x * std::sin(angle) + d.y * std::cos(angle));
}

// The arc side k: outward is the right of a counter-clockwise side.
CurveSpec ArcSide(int k) {
  return SagittaArc(SquareCorner(k), SquareCorner(k + 1), kSideBulge, -1);
}

double Distance(const Vec2& a, const Vec2& b) { return (a - b).Length(); }

}  // namespace

Vec2 SquareCorner(int k) {
  // Created on the first call, so constants in other source files can use the corners while they
  // are being initialised.
  static const Vec2 corners[4] = {
      {0, 0}, {kSquareSide, 0}, {kSquareSide, kSquareSide}, {0, kSquareSide}};
  // The remainder of a negative k is negative in C++, hence the added 4: k = -1 gives corner 3,
  // and k = 4 gives corner 0.
  return corners[((k % 4) + 4) % 4];
}

CurveSpec LineSpec(const Vec2& a, const Vec2& b) { return {kCurve2dLine, a, b, {0, 0}, 0, 0}; }

CurveSpec ArcSpec(const Vec2& a, const Vec2& b, const Vec2& centre, double radius, int sense) {
  return {kCurve2dArc, a, b, centre, radius, sense};
}

// For (1000, 0) to (1000, 1000), height 200 and side -1, the radius is (250000 + 40000) / 400 =
// 725 and the centre lies 525 mm left of the chord, at (475, 500). The ends must differ and height
// must not be zero, as both are divided by.
CurveSpec SagittaArc(const Vec2& a, const Vec2& b, double height, int side) {
  Vec2 d = b - a;
  double chord = d.Length();
  Vec2 bulge = Vec2(-d.y, d.x) * (side / chord);
  double radius = (chord * chord / 4 + height * height) / (2 * height);
  // The centre lies across the chord from the bulge; a minor arc turns away from its bulge.
  return ArcSpec(a, b, (a + b) * 0.5 - bulge * (radius - height), radius, -side);
}

// Solves with a as the origin. d is zero for collinear points, which therefore must not be passed.
Vec2 Circumcentre(const Vec2& a, const Vec2& b, const Vec2& c) {
  Vec2 ab = b - a, ac = c - a;
  double d = 2 * ab.Cross(ac);
  return a + Vec2(ac.y * ab.SquareLength() - ab.y * ac.SquareLength(),
                  ab.x * ac.SquareLength() - ac.x * ab.SquareLength()) /
                 d;
}

Owned<CPolygon> MakeSquare(const SquareFixture& f) {
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop();
  if (f.circle) {
    // Equal start and end angles stand for the full turn, so the curve starts and ends at (500,
    // 0).
    polygon->AddCurve(new CArc2d(Vec2(0, 0), kCircleRadius, 0.0, 0.0, 1), 0, false);
    return polygon;
  }
  for (int i = 0; i < 4; ++i) {
    // With firstSide = 2 the sides come in the order 2, 3, 0, 1.
    int k = (f.firstSide + i) % 4;
    Vec2 a = SquareCorner(k), b = SquareCorner(k + 1);
    CCurve2d* curve;
    if (f.arcSides & (1u << k)) {
      CurveSpec s = ArcSide(k);
      curve = new CArc2d(s.centre, a, b, s.sense);
    } else if (f.nurbsSides & (1u << k)) {
      // The local line only serves to produce the NURBS form; the polygon receives the returned
      // curve.
      CLine2d line(a, b);
      curve = line.NurbsCurve();
    } else {
      curve = new CLine2d(a, b);
    }
    polygon->AddCurve(curve, 0, false);
  }
  // Becomes loop 1. The circle fixture has returned above and never gets it.
  if (f.emptyLoop) polygon->AddLoop();
  return polygon;
}

Outline SquareOutline(const SquareFixture& f) {
  if (f.circle) {
    Vec2 p(kCircleRadius, 0);
    return {ArcSpec(p, p, Vec2(0, 0), kCircleRadius, 1)};
  }
  Outline o;
  for (int i = 0; i < 4; ++i) {
    int k = (f.firstSide + i) % 4;
    Vec2 a = SquareCorner(k), b = SquareCorner(k + 1);
    if (f.arcSides & (1u << k))
      o.push_back(ArcSide(k));
    else if (f.nurbsSides & (1u << k))
      o.push_back({kCurve2dNurbs, a, b, {0, 0}, 0, 0});
    else
      o.push_back(LineSpec(a, b));
  }
  return o;
}

double SquareArea(const SquareFixture& f) {
  if (f.circle) return kPi * kCircleRadius * kCircleRadius;
  // Segment of half-angle alpha over a chord of the side: r^2 (2 alpha - sin 2 alpha) / 2.
  double r = (kSquareSide * kSquareSide / 4 + kSideBulge * kSideBulge) / (2 * kSideBulge);
  // Half the chord over the radius: 500 / 725 gives about 0.761 rad, and a segment of about 137500
  // mm^2. NURBS sides are straight and add nothing.
  double alpha = std::asin(kSquareSide / 2 / r);
  double segment = r * r * (2 * alpha - std::sin(2 * alpha)) / 2;
  double area = kSquareSide * kSquareSide;
  for (int k = 0; k < 4; ++k)
    if (f.arcSides & (1u << k)) area += segment;
  return area;
}

Outline Moved(const Outline& o, const Vec2& offset) {
  Outline out = o;
  for (CurveSpec& s : out) {
    s.start += offset;
    s.end += offset;
    if (s.kind == kCurve2dArc) s.centre += offset;
  }
  return out;
}

Outline Rotated(const Outline& o, const Vec2& centre, double angle) {
  Outline out = o;
  for (CurveSpec& s : out) {
    // Radius and sense stay as they are, because a rotation changes neither.
    s.start = Rotate(s.start, centre, angle);
    s.end = Rotate(s.end, centre, angle);
    if (s.kind == kCurve2dArc) s.centre = Rotate(s.centre, centre, angle);
  }
  return out;
}

Outline With(Outline o, int position, const CurveSpec& spec) {
  o.insert(o.begin() + position, spec);
  return o;
}

Outline Without(Outline o, int first, int last) {
  o.erase(o.begin() + first, o.begin() + last);
  return o;
}

// specs may be shorter or longer than count, so later curves can change their index.
Outline Replaced(Outline o, int first, int count, const std::vector<CurveSpec>& specs) {
  o.erase(o.begin() + first, o.begin() + first + count);
  o.insert(o.begin() + first, specs.begin(), specs.end());
  return o;
}

::testing::AssertionResult MatchesOutline(const CPolygon& polygon, int loop, const Outline& o) {
  CLoop* l = polygon.GetLoop(loop);
  if (!l) return ::testing::AssertionFailure() << "no loop " << loop;
  // Must come before the loop below, which indexes o by the polygon's curve count.
  if (l->CoedgeCount() != static_cast<int>(o.size()))
    return ::testing::AssertionFailure() << l->CoedgeCount() << " curves, expected " << o.size();
  // 1e-9 relative to the square: the rebuilt curves are exact up to rounding.
  const double tol = 1e-9 * kSquareSide;
  for (int i = 0; i < l->CoedgeCount(); ++i) {
    const CCurve2d* c = l->GetCurve(i);
    const CurveSpec& s = o[i];
    // Collects all differences of one curve; the first curve that differs ends the comparison.
    std::ostringstream why;
    if (c->Type() != s.kind) why << "type " << c->Type() << " instead of " << s.kind;
    if (Distance(c->StartPoint(), s.start) > tol)
      why << " start (" << c->StartPoint().x << ", " << c->StartPoint().y << ")";
    if (Distance(c->EndPoint(), s.end) > tol)
      why << " end (" << c->EndPoint().x << ", " << c->EndPoint().y << ")";
    if (c->Type() == kCurve2dArc && s.kind == kCurve2dArc) {
      const auto* arc = static_cast<const CArc2d*>(c);
      // Far centres of almost straight arcs carry the digits of their distance.
      double circleTol = tol * (1 + s.radius / kSquareSide);
      // The tolerance is 1.725e-6 mm for a radius of 725 mm and about 0.001 mm for one of 1e6 mm.
      if (Distance(arc->CenterPt(), s.centre) > circleTol)
        why << " centre (" << arc->CenterPt().x << ", " << arc->CenterPt().y << ")";
      if (std::fabs(arc->Radius() - s.radius) > circleTol) why << " radius " << arc->Radius();
      if (arc->ClockSign() != s.sense) why << " sense " << arc->ClockSign();
    }
    if (!why.str().empty())
      return ::testing::AssertionFailure() << "curve " << i << ":" << why.str();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ormo::test
