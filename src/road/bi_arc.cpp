// Bi-arcs: two circular arcs from p0 (tangent t0) to p1 (tangent t1) that meet tangentially,
// and the ray crossing that places every arc centre of the smoothing.
//
// The joint: with inner control points C1 = p0 + d t0 and C3 = p1 - d t1 at one distance d
// from the ends, the arcs meet at C2 = (C1 + C3) / 2 with tangent C3 - C1 there when
// |C3 - C1| = 2d. Squared, with v = p0 - p1, that is a d^2 + b d + c = 0 with
// a = 2 (t0.t1 - 1), b = 2 (t0 + t1).v and c = |v|^2. For unit tangents that are not equal a < 0
// < c, so the root taken, (-b - sqrt(b^2 - 4ac)) / 2a, is the positive one; for equal tangents
// the equation is linear and p1 must lie ahead of p0 (b < 0). Each arc C0-C1-C2 and C2-C3-C4 is
// a rational quadratic whose middle weight is the sine of half the angle at its middle control
// point (the cosine of half the arc's sweep).
#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/road.h"
#include "road/smoothing.h"

namespace ormo {

int IntersectTwoRays2d(const CVec2<double>& p0, const CVec2<double>& d0, const CVec2<double>& p1,
                       const CVec2<double>& d1, CVec2<double>& result, double tolerance) {
  const double c = d1.Cross(p0 - p1);
  const double k = d0.Cross(d1);
  if (std::fabs(k) < tolerance) {
    // Parallel: the feet of each point halfway towards the other line's point tell coincident
    // lines (the feet meet) from distinct ones.
    const CVec2<double> q0 = p0 + d0 * ((d0 * (p1 - p0)) / 2);
    const CVec2<double> q1 = p1 + d1 * ((d1 * (p0 - p1)) / 2);
    if ((q0 - q1).SquareLength() < tolerance * tolerance) {
      result = (q0 + q1) / 2.0;
      return 4;
    }
    return 2;
  }
  result = p0 + d0 * (c / k);
  return 1;
}

namespace {

// sin(theta / 2) for the angle theta between a and b at a control point: the middle weight of
// the rational quadratic arc over it. A control leg of zero length (a bi-arc of zero size) gives
// weight 1, a straight span, instead of 0 / 0.
double MiddleWeight(const CVec2<double>& a, const CVec2<double>& b) {
  const double lengths = a.Length() * b.Length();
  const double cosine = lengths > 0 ? std::clamp((a * b) / lengths, -1.0, 1.0) : -1.0;
  return std::sqrt((1 - cosine) / 2);
}

// The distance d of the inner control points; false when it has no finite value.
bool JointDistance(const CVec2<double>& p0, const CVec2<double>& t0, const CVec2<double>& p1,
                   const CVec2<double>& t1, double& d) {
  const CVec2<double> v = p0 - p1;
  const double a = 2 * (t0 * t1 - 1);
  const double b = 2 * ((t0 + t1) * v);
  const double c = v * v;
  double root;
  if (std::fabs(a) < kEqualTangentLimit) {
    if (!(b < 0)) return false;
    root = -c / b;
  } else {
    // A negative discriminant (tangents that are not unit) gives NaN here.
    root = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
  }
  if (!std::isfinite(root)) return false;
  d = root;
  return true;
}

// The arc of a bi-arc from a, leaving along the direction of toward - a, to b; null where it has
// no finite centre or radius. Its sense is that of the turn from a to b about the centre.
CArc2d* BiArcPiece(const CVec2<double>& a, const CVec2<double>& toward, const CVec2<double>& b) {
  CVec2<double> u = toward - a;
  CVec2Normalize(u, kShortVector);
  CVec2<double> centre;
  if (!ArcCentre(a, u, b, centre)) return nullptr;
  const int direction = (a - centre).Cross(b - centre) < 0 ? -1 : 1;
  CArc2d* arc = new CArc2d(centre, a, b, direction);
  if (arc->IsDegenerate()) {
    arc->Free();
    return nullptr;
  }
  return arc;
}

}  // namespace

bool SolveBiArcJoint(const CVec2<double>& p0, const CVec2<double>& t0, const CVec2<double>& p1,
                     const CVec2<double>& t1, double u0, double u1, double knots[8],
                     double controlPoints[15], double& d) {
  if (!JointDistance(p0, t0, p1, t1, d)) return false;
  const CVec2<double> c1 = p0 + t0 * d;
  const CVec2<double> c3 = p1 - t1 * d;
  const CVec2<double> c2 = (c1 + c3) / 2.0;
  const CVec2<double> points[5] = {p0, c1, c2, c3, p1};
  const double weights[5] = {1.0, MiddleWeight(p0 - c1, c2 - c1), 1.0,
                             MiddleWeight(p1 - c3, c2 - c3), 1.0};
  for (int i = 0; i < 5; ++i) {
    controlPoints[3 * i] = points[i].x * weights[i];
    controlPoints[3 * i + 1] = points[i].y * weights[i];
    controlPoints[3 * i + 2] = weights[i];
  }
  const double l1 = (c2 - p0).Length();
  const double l2 = (p1 - c2).Length();
  // Both chords vanish only for a bi-arc of zero size; its joint knot is the middle then.
  const double share = l1 + l2 > 0 ? l1 / (l1 + l2) : 0.5;
  const double k = u0 + (u1 - u0) * share;
  const double values[8] = {u0, u0, u0, k, k, u1, u1, u1};
  std::copy(values, values + 8, knots);
  return true;
}

bool FitBiArc(const CVec2<double>& p0, const CVec2<double>& t0, const CVec2<double>& p1,
              const CVec2<double>& t1, CArc2d*& arc1, CArc2d*& arc2) {
  arc1 = arc2 = nullptr;
  double knots[8] = {};
  double homogeneous[15] = {};
  double d = 0;
  // A joint without a solution leaves the control points zero: the arcs then have no centre
  // and the fitting fails below.
  SolveBiArcJoint(p0, t0, p1, t1, 0.0, 1.0, knots, homogeneous, d);
  CVec2<double> c[5];
  for (int i = 0; i < 5; ++i) {
    const double w = homogeneous[3 * i + 2];
    if (w != 0) c[i] = {homogeneous[3 * i] / w, homogeneous[3 * i + 1] / w};
  }
  CArc2d* first = BiArcPiece(c[0], c[1], c[2]);
  ScopeGuard releaseFirst([&] { ReleaseObject(first); });
  CArc2d* second = BiArcPiece(c[2], c[3], c[4]);
  ScopeGuard releaseSecond([&] { ReleaseObject(second); });
  if (!first || !second) return false;
  arc1 = first;
  arc2 = second;
  first = second = nullptr;
  return true;
}

bool GPavement::BiArcFitting(CVec2<double> p0, CVec2<double> t0, CVec2<double> p1, CVec2<double> t1,
                             CArc2d*& arc1, CArc2d*& arc2) {
  return FitBiArc(p0, t0, p1, t1, arc1, arc2);
}

}  // namespace ormo
