/*
 * Builds the surface swept by straight lines between two space curves, or between a point and a
 * curve, and fills the caller's polygon with its four-sided outline in the surface's (u, v). Every
 * entry point ends in Make, which validates the corners, then tries a plane, then a cylinder or
 * cone, and falls back to the general ruled surface. The outline runs along the first curve,
 * across, back along the second and across again, and is kept counter-clockwise for the plane,
 * cylinder and cone. Unusable input gives null.
 */
#include "ormo/kernel/ruled_builder.h"

#include <cmath>
#include <memory>

#include "construct/construct_internal.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;
using construct::Unit;

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Lets unique_ptr end its hold on a reference-counted object through Free instead of delete.
struct Release {
  void operator()(CReferenced* p) const {
    if (p) p->Free();
  }
};

// A circular arc in space: centre, unit axis about which it turns counter-clockwise, radius,
// unit direction from the centre to its start, and the angle it spans.
struct Circle {
  Vec3 centre, axis, start;
  double radius = 0, sweep = 0;
};

// Succeeds only for a plane curve whose 2D base is an arc; on false, out may be partly filled.
bool AsCircle(const CCurve3d& c, Circle& out) {
  if (c.Type() != kCurve3dArc && c.Type() != kCurve3dPlaneCurve) return false;
  const CPlaneCurve3d& p = static_cast<const CPlaneCurve3d&>(c);
  const CCurve2d* base = p.GetCurve2d();
  if (!base || base->Type() != kCurve2dArc) return false;
  const CArc2d& arc = *static_cast<const CArc2d*>(base);
  if (!(arc.Radius() > 0)) return false;
  out.centre = p.Origin() + p.XAxis() * arc.CenterPt().x + p.YAxis() * arc.CenterPt().y;
  // A clockwise arc gets the opposite axis, so the turn about the axis is counter-clockwise for
  // both kinds.
  out.axis = Unit(p.XAxis() ^ p.YAxis()) * static_cast<double>(arc.ClockSign());
  out.radius = arc.Radius();
  // Arcs are parameterised by arc length, so length over radius is the angle: a range of 6 at
  // radius 2 spans 3 radians.
  out.sweep = (arc.EndT() - arc.StartT()) / arc.Radius();
  out.start = Unit(c.StartPoint() - out.centre);
  return out.axis.SquareLength() > 0 && out.start.SquareLength() > 0;
}

// The boundary's corners in space, in loop order.
struct Corners {
  Vec3 w[4];
};

Corners CornersOf(const CCurve3d& first, const CCurve3d& second) {
  // The second curve's end comes before its start, because the loop returns along it.
  return {{first.StartPoint(), first.EndPoint(), second.EndPoint(), second.StartPoint()}};
}

// The sides are handed over to the loop; callers do not free them afterwards.
void FillLoop(CPolygon* boundary, CCurve2d* sides[4]) {
  CLoop* loop = new CLoop;
  for (int k = 0; k < 4; ++k) loop->AddCurve(sides[k], false);
  boundary->AddLoop(loop, true);
}

void StraightLoop(CPolygon* boundary, const Vec2 uv[4]) {
  CCurve2d* sides[4];
  for (int k = 0; k < 4; ++k) sides[k] = new CLine2d(uv[k], uv[(k + 1) % 4]);
  FillLoop(boundary, sides);
}

// Twice the signed area, positive when counter-clockwise: the unit square gives 2. Only the sign
// is used.
double LoopArea(const Vec2 uv[4]) {
  double a = 0;
  for (int k = 0; k < 4; ++k) a += uv[k].Cross(uv[(k + 1) % 4]);
  return a;
}

// Both curves and the straight sides in one plane: the plane through w0 turning the loop
// counter-clockwise about its normal, and the loop as the curves' projections.
CSurface* PlanarFace(const CCurve3d& first, const CCurve3d& second, CPolygon* boundary,
                     double tol) {
  const Corners c = CornersOf(first, second);
  // Newell's normal over the corners and the curves' middle points (arcs bulge).
  auto mid = [](const CCurve3d& k) { return k.GetPoint(0.5 * (k.StartT() + k.EndT())); };
  // Corners alone can enclose nothing: an arc and its chord share both ends, so only the arc's
  // middle point gives the normal a length.
  std::vector<Vec3> p{c.w[0], mid(first), c.w[1], c.w[2], mid(second), c.w[3]};
  Vec3 n{0, 0, 0};
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec3 &a = p[i], &b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  // The vector's length is twice an area, not a distance, so a length tolerance would wrongly
  // reject small faces.
  n = Unit(n, 1e-300);
  if (n.SquareLength() == 0) return nullptr;
  for (const Vec3& q : p)
    if (std::fabs((q - p[0]) * n) > tol) return nullptr;
  // Seven inner samples per curve catch one that leaves the plane between its ends and its middle.
  for (const CCurve3d* k : {&first, &second})
    for (int i = 1; i < 8; ++i) {
      double t = k->StartT() + (k->EndT() - k->StartT()) * i / 8.0;
      if (std::fabs((k->GetPoint(t) - p[0]) * n) > tol) return nullptr;
    }
  // First axis along the first side that has length.
  Vec3 u{0, 0, 0};
  // A point or a closed curve as the first curve makes w0 and w1 coincide, so the search moves on
  // to the next side.
  for (int k = 0; k < 4 && u.SquareLength() == 0; ++k) {
    Vec3 d = c.w[(k + 1) % 4] - c.w[k];
    u = Unit(d - n * (d * n), tol);
  }
  if (u.SquareLength() == 0) return nullptr;
  // The ranges start out huge and are cut down to the outline's box once the loop exists. Until
  // release, each early return frees the plane.
  std::unique_ptr<CPlane, Release> plane(new CPlane(
      c.w[0], u, n ^ u, CInterval<double>(-1e100, 1e100), CInterval<double>(-1e100, 1e100)));
  CCurve2d* bottom = first.ProjectToPlane(plane.get());
  CCurve2d* top = second.ProjectToPlane(plane.get());
  if (!bottom || !top) {
    if (bottom) bottom->Free();
    if (top) top->Free();
    return nullptr;
  }
  // The projection runs from w3 to w2 like its curve, but the loop needs w2 to w3.
  top->Reverse();
  CCurve2d* sides[4] = {
      bottom, new CLine2d(plane->GetProjectivePoint(c.w[1]), plane->GetProjectivePoint(c.w[2])),
      top, new CLine2d(plane->GetProjectivePoint(c.w[3]), plane->GetProjectivePoint(c.w[0]))};
  FillLoop(boundary, sides);
  CBox2<double> box = boundary->Box();
  plane->SetRangeU(CInterval<double>(box.min.x, box.max.x));
  plane->SetRangeV(CInterval<double>(box.min.y, box.max.y));
  return plane.release();
}

// Two arcs on one axis spanning the same angle from the same start angle: the cylinder or
// cone through them, u along the arcs (arc length at the first one's radius), v the height.
CSurface* CoaxialFace(const CCurve3d& first, const CCurve3d& second, CPolygon* boundary,
                      double tol) {
  Circle a, b;
  if (!AsCircle(first, a) || !AsCircle(second, b)) return nullptr;
  Vec3 offset = b.centre - a.centre;
  // Signed: negative when the second arc lies on the side the first one's axis points away from.
  double h = offset * a.axis;
  // Angle differences are multiplied by the larger radius to compare them as distances: 0.001
  // radians at radius 1000 is a gap of 1.
  if ((a.axis - b.axis).Length() > 1e-9 || (offset - a.axis * h).Length() > tol ||
      std::fabs(h) <= tol || std::fabs(a.sweep - b.sweep) * std::max(a.radius, b.radius) > tol ||
      (a.start - b.start).Length() * std::max(a.radius, b.radius) > tol)
    return nullptr;
  CCoord3<double> frame(a.centre, a.start, a.axis ^ a.start, a.axis);
  const double U = a.sweep * a.radius;
  CArc2d base({0, 0}, a.radius, CInterval<double>(0, U), 1);
  CInterval<double> heights(std::min(0.0, h), std::max(0.0, h));
  // The second cone argument is the apex height, where the radius reaches zero: radii 4 and 2 at h
  // = 3 give 3 * 4 / 2 = 6. A larger second radius puts the apex on the other side, and near-equal
  // radii would divide by almost zero, hence the cylinder.
  CSurface* s = std::fabs(a.radius - b.radius) <= tol
                    ? static_cast<CSurface*>(
                          new CCylinder(frame.X, frame.Y, frame.Z, frame.origin, heights, &base))
                    : new CBevel(frame, h * a.radius / (a.radius - b.radius), heights, &base);
  Vec2 uv[4] = {{0, 0}, {U, 0}, {U, h}, {0, h}};
  // The area has the sign of h. With U = 6 and h = -2 the sum is -24; negating u makes it 24.
  if (LoopArea(uv) < 0) {
    // Turned over, u runs the other way: the same corners at -u.
    s->Flip();
    for (Vec2& p : uv) p.x = -p.x;
  }
  StraightLoop(boundary, uv);
  return s;
}

// Shared by all overloads; v is 0 on the first curve and 1 on the second.
CSurface* Make(const CCurve3d* first, const CCurve3d* second, double v0, double v1,
               CPolygon* boundary) {
  if (!first || !second || !boundary) return nullptr;
  boundary->Clear();
  const Corners c = CornersOf(*first, *second);
  CBox3<double> box;
  for (const Vec3& p : c.w) {
    if (!Finite(p)) return nullptr;
    box.Add(p);
  }
  const double tol = EffectiveTolerance(g_DistEpsilon, box.Diagonal());
  // Written as negated comparisons so that NaN is refused too.
  if (!(box.Diagonal() > tol) || !std::isfinite(v0) || !std::isfinite(v1) || !(v1 > v0))
    return nullptr;
  // The plane, cylinder and cone take no v range and span the whole strip, so a partial range must
  // go to the ruled surface.
  const bool whole = v0 == 0 && v1 == 1;
  if (whole) {
    if (CSurface* s = PlanarFace(*first, *second, boundary, tol)) return s;
    boundary->Clear();
    if (CSurface* s = CoaxialFace(*first, *second, boundary, tol)) return s;
    boundary->Clear();
  }
  CRuledSurface* s = new CRuledSurface(first, second);
  const double u0 = s->StartU(), u1 = s->EndU();
  // An empty parameter range would give an outline without width.
  if (!(u1 > u0)) {
    s->Free();
    return nullptr;
  }
  s->SetRangeV(CInterval<double>(v0, v1));
  Vec2 uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  StraightLoop(boundary, uv);
  return s;
}

// A curve of no length at the point, over the given curve's parameter range.
CLine3d PointCurve(const Vec3& p, const CCurve3d& like) {
  // Sharing the other curve's range pairs the point with each of its parameters.
  return CLine3d(p, Vec3{0, 0, 0}, like.GetRange());
}

}  // namespace

CSurface* CreateRuledSurface(const CCurve3d* first, const CCurve3d* second, CPolygon* boundary,
                             bool) {
  return Make(first, second, 0.0, 1.0, boundary);
}

// The range is in v, so 0.25 to 0.75 keeps the middle half of the strip. The unnamed flags have no
// effect.
CSurface* CreateRuledSurface(const CCurve3d* first, const CCurve3d* second,
                             const CInterval<double>& range, bool, CPolygon* boundary, bool) {
  return Make(first, second, range.low, range.high, boundary);
}

// The point stands in for the first curve, so the surface narrows to it at v = 0 in the ruled
// form.
CSurface* CreateRuledSurface(const CVec3<double>& point, const CCurve3d* curve,
                             CPolygon* boundary) {
  if (!curve || !Finite(point)) return nullptr;
  CLine3d p = PointCurve(point, *curve);
  return Make(&p, curve, 0.0, 1.0, boundary);
}

// Here the point is the second curve, which reverses the loop's sense relative to the point-first
// overload.
CSurface* CreateRuledSurface(const CCurve3d* curve, const CVec3<double>& point,
                             CPolygon* boundary) {
  if (!curve || !Finite(point)) return nullptr;
  CLine3d p = PointCurve(point, *curve);
  return Make(curve, &p, 0.0, 1.0, boundary);
}

}  // namespace ormo
