// Geometry of the closed-form loops and small cones (cone_solids.h).

#include "earthwork_builder/cone_solids.h"

#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

CVec3<double> AtBottom(const CVec2<double>& p) { return {p.x, p.y, 0}; }

}  // namespace

ClosedFormShape ShapeOfLoop(const CLoop& loop) {
  const int n = loop.CoedgeCount();
  if (n < 1 || n > 2) return ClosedFormShape::kOther;
  int arcs = 0;
  for (int j = 0; j < n; ++j) {
    const CCurve2d* curve = loop.GetCurve(j);
    if (!curve) return ClosedFormShape::kOther;
    if (curve->Type() == kCurve2dArc)
      ++arcs;
    else if (curve->Type() != kCurve2dLine)
      return ClosedFormShape::kOther;
  }
  if (n == 1) return arcs == 1 ? ClosedFormShape::kSingleArc : ClosedFormShape::kOther;
  if (arcs == 2) return ClosedFormShape::kDoubleArc;
  // A loop of two lines arrives here with arcs == 0 and is kOther.
  return arcs == 1 ? ClosedFormShape::kLineArc : ClosedFormShape::kOther;
}

// A sense of 0 gives true on outer and inner loops alike.
bool FaceMovesRight(bool outer, int sense) { return outer ? sense != -1 : sense != 1; }

CPlane* LineSlopeFace(const CCurve2d& line, double beta, bool movesRight) {
  const CVec3<double> p0 = AtBottom(line.StartPoint());
  const CVec3<double> p1 = AtBottom(line.EndPoint());
  CPlane* plane = new CPlane();
  bool made = false;
  if (kPi / 2 - beta >= kVerticalNeighbourAngle) {
    // The sloped plane's normal leans back over the line as the face steepens.
    const CVec2<double> d = line.StartVt();
    // For a line along +x that moves right, the normal is (0, 1, 0), the left side. This branch
    // also avoids the tangent, which grows without bound as beta goes to 0.
    CVec3<double> n = movesRight ? CVec3<double>{-d.y, d.x, 0} : CVec3<double>{d.y, -d.x, 0};
    CVec3Normalize(n, DBL_EPSILON);
    made = plane->Create(p0, n);
  } else {
    // With H = 2000 and |s| = 1000 the gradient is 2; it is passed as -2 when the face moves
    // right.
    const double gradient = std::tan(kPi / 2 - beta);
    made = plane->CreateSlope(p0, p1, movesRight ? -gradient : gradient);
  }
  if (!made) ReleaseAndForget(plane);
  return plane;
}

CPlane* ChordPlane(const CCurve2d& arc) {
  const CVec2<double> m = (arc.StartPoint() + arc.EndPoint()) * 0.5;
  const CVec2<double> p = arc.GetPoint((arc.StartT() + arc.EndT()) / 2);
  // For the arc from (1, 0) over (0, 1) to (-1, 0), m is (0, 0) and p is (0, 1), so the normal is
  // (0, -1).
  CVec2<double> d = m - p;
  CVec2Normalize(d, DBL_EPSILON);
  CPlane* plane = new CPlane();
  if (!plane->Create(AtBottom(m), {d.x, d.y, 0})) ReleaseAndForget(plane);
  return plane;
}

bool BulgesLeft(const CCurve2d& arc) {
  const CVec2<double> s = arc.StartPoint();
  const CVec2<double> e = arc.EndPoint();
  const CVec2<double> m = arc.GetPoint((arc.StartT() + arc.EndT()) / 2);
  // The angle has the sign of the cross product. For the arc from (1, 0) over (0, 1) to (-1, 0)
  // the cross is -2 and the dot 2, giving -pi/4: the middle lies to the right.
  return std::atan2((e - s).Cross(m - s), (e - s) * (m - s)) > 0;
}

CBevel* ArcConeSurface(const CArc2d& arc, double gamma, double height) {
  const double r = arc.Radius();
  const double apex = std::tan(gamma) * r;
  const CVec2<double> c = arc.CenterPt();
  CVec2<double> u = arc.GetPoint((arc.StartT() + arc.EndT()) / 2) - c;
  CVec2Normalize(u, DBL_EPSILON);
  // A quarter turn counter-clockwise from u, so that x ^ y points up and the cone rises from z =
  // 0.
  CVec2<double> v{-u.y, u.x};
  CVec2Normalize(v, DBL_EPSILON);
  const CVec3<double> x{u.x, u.y, 0};
  const CVec3<double> y{v.x, v.y, 0};
  const CCoord3<double> frame(AtBottom(c), x, y, x ^ y);
  CArc2d* circle = new CArc2d(CVec2<double>(0, 0), r, 0.0, 6.283185307179586, 1);
  ScopeGuard releaseCircle([&circle] { ReleaseObject(circle); });
  // With r = 1000 and tan(gamma) = 2 the apex is at 2000: a height of 1500 cuts the cone there,
  // while at 3000 the range ends at the apex.
  const CInterval<double> range(0, apex <= height ? apex : height);
  CBevel* cone = new CBevel(frame, apex, range, circle);
  if (cone->IsDegenerate()) ReleaseAndForget(cone);
  return cone;
}

CCurve3d* CurveThroughPoint(CSurfSurfInt* list, const CVec3<double>& q) {
  // A single record is returned without testing its distance to q.
  if (list && !list->next) return list->kind == 0 ? list->curve : nullptr;
  for (CSurfSurfInt* record = list; record; record = record->next) {
    CCurve3d* c = record->curve;
    if (record->kind != 0 || !c) continue;
    const double t = c->GetNearestT(q, g_DistEpsilon);
    const double length = c->Length();
    // The parameter tolerance is absolute but the distance is relative: a curve of length 5000
    // accepts q within 5. A zero length is ruled out before the division.
    if (c->StartT() - t <= 0.001 && t - c->EndT() <= 0.001 && length > 0 &&
        (q - c->GetPoint(t)).Length() / length < 0.001)
      return c;
  }
  return nullptr;
}

bool IsReflexCorner(const CCurve2d& first, const CCurve2d& second, bool outer) {
  const CVec2<double> u = first.EndVt();
  const CVec2<double> w = second.StartVt();
  const double k = u.Cross(w);
  const double eps = g_DistEpsilon;
  // Compares the squared sine of the turn with eps squared, so the lengths of the tangents do not
  // matter. A zero tangent gives 0 > 0 and counts as no corner.
  if (!(k * k > u.SquareLength() * w.SquareLength() * eps * eps)) return false;
  return outer ? k < 0 : k > 0;
}

CBrepBody* WideningPiece(const CArc2d& arc, double s, double height) {
  const CVec2<double> c = arc.CenterPt();
  const double r = arc.Radius();
  return GBodyBuilder(true, true).TruncedConeBody({c.x, c.y, height}, r + s, AtBottom(c), r);
}

CBrepBody* NarrowingPiece(const CArc2d& arc, double s, double height, double minTopRadius) {
  const CVec2<double> c = arc.CenterPt();
  const double r = arc.Radius();
  const double d = r - s;
  GBodyBuilder builder(true, true);
  if (d > minTopRadius) return builder.TruncedConeBody(AtBottom(c), r, {c.x, c.y, height}, d);
  // With r = 3, s = 4 and height 6 the apex is at 4.5, below the top. When minTopRadius rejects a
  // positive d it lies above: s = 1 gives 18.
  const double apex = DoubleIsEqual(d, 0.0, g_DistEpsilon) ? height : height * r / s;
  return builder.ConeBody(AtBottom(c), {c.x, c.y, apex}, r);
}

}  // namespace ormo
