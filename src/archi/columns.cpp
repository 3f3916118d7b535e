// GArchiBodyBuilder: columns. Each stands on the frame's origin O and rises along the frame's Z
// axis to the world elevation top; none records face tags.
#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"

namespace ormo {

namespace {

// The axis counts as vertical when its z component is 1 within the angle tolerance.
bool IsVerticalAxis(const CVec3<double>& z) { return DoubleIsEqual(z.z, 1.0, g_AngleEpsilon); }

// How the plan of four corners turns: 1 for a simple counter-clockwise quadrilateral, -1 for a
// clockwise one, 0 for one that crosses itself, encloses nothing or repeats a corner (a side
// of no length bounds no face of the prism).
int PlanTurn(const CVec3<double>* corners) {
  CVec2<double> plan[4];
  for (int i = 0; i < 4; ++i) plan[i] = {corners[i].x, corners[i].y};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (CVec2IsEqual(plan[i], plan[j], g_DistEpsilon)) return 0;
  CPolygon quadrilateral(plan, 4);
  if (quadrilateral.IsValid(0x101F)) return 1;
  quadrilateral.Reverse();
  return quadrilateral.IsValid(0x101F) ? -1 : 0;
}

}  // namespace

CBody* GArchiBodyBuilder::UniformColumn(const CCoord3<double>& frame, CPolygon* section,
                                        double top) {
  const double rise = top - frame.origin.z;
  if (!section || !(rise > 0) || !IsModelFrame(frame) || !IsModelCoordinate(top) ||
      !IsModelSize(rise))
    return nullptr;
  // An empty, crossing or clockwise section makes a prism that is no solid.
  if (section->IsEmpty() || !IsModelBox(section->Box()) || !section->IsValid(0x101F))
    return nullptr;
  if (IsVerticalAxis(frame.Z)) return new CExtrudedBody(frame, rise, section, true);
  // A horizontal or downward axis never reaches the top elevation.
  if (!(frame.Z.z > 0)) return nullptr;
  // The base is the section seen from above at O; the prism leans along the tilted axis and
  // reaches the top elevation after rise / Z.z along it.
  CCoord3<double> base(frame.origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  CPolygon* projected = ProjectPolygon(frame, section, base);
  if (!projected) return nullptr;
  // Seen from above, the XY plane of a left-handed frame runs the other way round.
  if ((frame.X ^ frame.Y).z < 0) projected->Reverse();
  base.Z = frame.Z;
  return new CExtrudedBody(base, rise / std::fabs(frame.Z.z), projected, false);
}

CBody* GArchiBodyBuilder::VariantCircleColumn(const CCoord3<double>& frame, double r1, double r2,
                                              double top) {
  ErrorCode error;
  // A radius outside the modeling range counts as one that is not positive.
  if (!IsModelSize(r1)) {
    error.code = 2;
    error.subCode = 2;
    return nullptr;
  }
  if (!IsModelSize(r2)) {
    error.code = 2;
    error.subCode = 3;
    return nullptr;
  }
  const CVec3<double>& o = frame.origin;
  const CVec3<double>& z = frame.Z;
  if (!IsModelFrame(frame) || !IsModelCoordinate(top) || !IsModelSize(std::fabs(top - o.z))) {
    error.code = 2;
    return nullptr;
  }
  // On a vertical axis a top below O gives the frustum hanging from O down to the top
  // elevation: the radii stay at their ends.
  if (IsVerticalAxis(z)) return TruncedConeBody(o, r1, o + z * (top - o.z), r2);

  // Tilted: the part of the cone (or cylinder) about the axis between the horizontal planes
  // z = O.z and z = top, the radii r1 at O and r2 at the axis point of elevation top measured
  // across the axis. An axis at 90 degrees or more from the vertical meets no horizontal plane
  // in a closed curve.
  auto cannotBuild = [&error]() -> CBody* {
    error.code = 3;
    error.message = kMsgColumnCannotBuild;
    return nullptr;
  };
  const double c = z.z;
  if (!(c > m_parallelEpsilon)) return cannotBuild();
  const double s = std::sqrt(std::max(0.0, 1 - c * c));
  const double d = top - o.z;
  if (!(d > m_distEpsilon) || !std::isfinite(d)) return nullptr;
  const double length = d / c;  // along the axis from O to the top elevation

  CBrepBody* solid = nullptr;
  if (std::fabs(r1 - r2) <= g_DistEpsilon) {
    // Equal radii put the apex at infinity: the cylinder about the axis, its end discs past
    // both planes (a disc of radius r reaches r s / c along the axis beyond where its centre
    // crosses a plane).
    const double beyond = r1 * s / c + r1;
    solid = TruncedConeBody(o - z * beyond, r1, o + z * (length + beyond), r1);
  } else {
    const double a = r1 * length / (r1 - r2);  // from O to the apex, signed
    const CVec3<double> apex = o + z * a;
    const double h = std::sqrt(r1 * r1 + a * a);
    const double p = r1 / h, q = std::fabs(a) / h;  // sine and cosine of the half angle
    const double lean = q * c - p * s;              // cosine of half angle plus tilt
    if (!(lean > 0)) return cannotBuild();
    // The base disc lies wholly beyond the far plane (below O when the apex is above, above
    // the top otherwise), so that both planes cross the whole lateral surface and neither
    // touches the base circle: a disc that only touches the plane at its rim point leaves the
    // intersection a tangency, which fails or splits the base at some tilts. A disc at axis
    // distance D from the apex reaches D (c - s tan(half angle)) = D lean / q along the
    // vertical towards the apex; the far plane lies `reach` from the apex along the vertical.
    const double reach = r1 > r2 ? a * c : (length - a) * c;
    const double clearance = std::max(r1, r2);
    const double distance = (reach + clearance) * q / lean;  // apex to base disc, on the axis
    const double rho = distance * p / q;
    if (!(rho > 0) || !std::isfinite(rho) || !std::isfinite(distance)) return cannotBuild();
    const CVec3<double> base = apex - z * (r1 > r2 ? distance : -distance);
    solid = ConeBody(base, apex, rho);
  }
  if (!solid) return nullptr;
  ScopeGuard releaseSolid([&] { solid->Free(); });
  // The slab between the two elevations, wider than the solid: a cylinder's sides run along
  // the whole slab at its box's extremes, and a wall touching them there would split them.
  CBox3<double> box = solid->Box();
  box.Enlarge(std::max(r1, r2));
  CCuboidBody* slab =
      new CCuboidBody(CCoord3<double>({box.min.x, box.min.y, o.z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
                      {box.max.x - box.min.x, box.max.y - box.min.y, d});
  ScopeGuard releaseSlab([&] { slab->Free(); });
  CBooleanOperate boolean(true, true, true, true);
  return boolean.Intersect(solid, slab, 0);
}

CBody* GArchiBodyBuilder::VariantEllipseColumn(const CCoord3<double>& frame, double a1, double b1,
                                               double a2, double b2, double top) {
  const CVec3<double>& o = frame.origin;
  // The axis length from O to the elevation top; the end faces face away from each other only
  // when it is positive.
  const double along = (top - o.z) / frame.Z.z;
  if (!IsModelFrame(frame) || !IsModelCoordinate(top) ||
      !(std::fabs(frame.Z.z) > m_parallelEpsilon) || !(along * frame.Z.Length() > m_distEpsilon) ||
      !IsModelSize(along * frame.Z.Length()))
    return nullptr;
  for (double semiAxis : {a1, b1, a2, b2})
    if (!IsModelSize(semiAxis)) return nullptr;
  // Unit axes of the end planes, so that the planes' parameters are the ellipses' lengths.
  CVec3<double> x = frame.X;
  CVec3<double> y = frame.Y;
  if (!CVec3TryNormalize(x, 1e-12)) return nullptr;
  y -= x * (y * x);
  if (!CVec3TryNormalize(y, 1e-12)) return nullptr;
  // The faces' senses take X, Y and Z right-handed; in a left-handed frame Y is turned over,
  // which leaves every ellipse as it is.
  if ((x ^ y) * frame.Z < 0) y = y * -1.0;
  const CVec3<double> t = o + frame.Z * along;

  CEllipse3d* bottomCurve = new CEllipse3d(o, x, y, a1, b1, 0.0, kTwoPi, 1);
  CEllipse3d* topCurve = new CEllipse3d(t, x, y, a2, b2, 0.0, kTwoPi, 1);
  CLine3d* seam = new CLine3d(bottomCurve->StartPoint(), topCurve->StartPoint());
  CSurface* side = CreateFilletSurface(bottomCurve, topCurve);
  if (!side) {
    bottomCurve->Free();
    topCurve->Free();
    seam->Free();
    return nullptr;
  }
  CPlane* bottomPlane = new CPlane(o, x, y, {-a1, a1}, {-b1, b1});
  CPlane* topPlane = new CPlane(t, x, y, {-a2, a2}, {-b2, b2});

  CBrepBody* body = new CBrepBody;
  const int f0 = body->AddFace(bottomPlane, false, false);
  body->GetFace(f0)
      ->GetLoopEx(body->GetFace(f0)->AddLoop())
      ->AddCurve(new CEllipse2d({0, 0}, {1, 0}, a1, b1, 0.0, kTwoPi, 1), 0, true, false);
  const int f1 = body->AddFace(topPlane, true, false);
  body->GetFace(f1)
      ->GetLoopEx(body->GetFace(f1)->AddLoop())
      ->AddCurve(new CEllipse2d({0, 0}, {1, 0}, a2, b2, 0.0, kTwoPi, 1), 1, true, false);
  // The side runs round its parameter rectangle: the bottom ellipse along v start, the seam up
  // at u end, the top ellipse back along v end, the seam down at u start.
  const double ua = side->StartU(), ub = side->EndU(), va = side->StartV(), vb = side->EndV();
  const int f2 = body->AddFace(side, true, false);
  CLoopEx* loop = body->GetFace(f2)->GetLoopEx(body->GetFace(f2)->AddLoop());
  loop->AddCurve(new CLine2d({ua, va}, {ub, va}), 0, true, false);
  loop->AddCurve(new CLine2d({ub, va}, {ub, vb}), 2, true, false);
  loop->AddCurve(new CLine2d({ub, vb}, {ua, vb}), 1, false, false);
  loop->AddCurve(new CLine2d({ua, vb}, {ua, va}), 2, false, false);

  body->AddEdge(bottomCurve, f0, 0, 0, f2, 0, 0, false);
  body->AddEdge(topCurve, f1, 0, 0, f2, 0, 2, false);
  body->AddEdge(seam, f2, 0, 1, f2, 0, 3, false);
  return body;
}

CBody* GArchiBodyBuilder::VariantRectangleColunm(const CCoord3<double>& frame,
                                                 CVec2<double>* const bottom,
                                                 CVec2<double>* const topCorners, double top) {
  ErrorCode error;
  const CVec3<double>& o = frame.origin;
  if (!(o.z < top) || !IsModelFrame(frame) || !IsModelCoordinate(top) || !IsModelSize(top - o.z) ||
      !bottom || !topCorners) {
    error.code = 2;
    return nullptr;
  }
  CBox2<double> plan;
  for (int i = 0; i < 4; ++i) {
    if (!IsModelPoint(bottom[i]) || !IsModelPoint(topCorners[i])) {
      error.code = 2;
      return nullptr;
    }
    plan.Add(bottom[i]);
    plan.Add(topCorners[i]);
  }
  if (!IsModelBox(plan)) {
    error.code = 2;
    return nullptr;
  }
  CVec3<double> lower[4], upper[4];
  if (IsVerticalAxis(frame.Z)) {
    const CVec3<double> t{o.x, o.y, top};
    for (int i = 0; i < 4; ++i) {
      lower[i] = o + frame.X * bottom[i].x + frame.Y * bottom[i].y;
      upper[i] = t + frame.X * topCorners[i].x + frame.Y * topCorners[i].y;
    }
  } else {
    // On a tilted frame each corner line, from the bottom corner at O to the top corner at
    // the axis point of elevation top, is cut by the two horizontal planes, so the ends are
    // level.
    if (!(std::fabs(frame.Z.z) > m_parallelEpsilon)) {
      error.code = 2;
      return nullptr;
    }
    const CVec3<double> t = o + frame.Z * ((top - o.z) / frame.Z.z);
    for (int i = 0; i < 4; ++i) {
      const CVec3<double> p = o + frame.X * bottom[i].x + frame.Y * bottom[i].y;
      const CVec3<double> q = t + frame.X * topCorners[i].x + frame.Y * topCorners[i].y;
      const CLine3d line(p, q);
      const CVec3<double>& s = line.Pos();
      const CVec3<double>& v = line.Dir();
      if (!(std::fabs(v.z) > m_parallelEpsilon)) {
        error.code = 2;
        return nullptr;
      }
      lower[i] = line.GetPoint((o.z - s.z) / v.z);
      upper[i] = line.GetPoint((top - s.z) / v.z);
    }
  }
  // The polyhedron takes its corners counter-clockwise seen from above: clockwise ones (given
  // so, or turned over by a frame whose XY plane faces down) are taken in the other order, and
  // corners whose bottom or top crosses itself or encloses nothing make no solid.
  const int turn = PlanTurn(lower);
  if (turn == 0 || PlanTurn(upper) != turn) {
    error.code = 2;
    return nullptr;
  }
  if (turn < 0) {
    std::swap(lower[1], lower[3]);
    std::swap(upper[1], upper[3]);
  }
  return new CPolyhedronBody(4, upper, lower);
}

}  // namespace ormo
