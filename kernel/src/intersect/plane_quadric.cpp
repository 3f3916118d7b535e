// A plane against a cylinder over an arc or a right circular cone, in closed form: the circle
// of a plane across the axis, and the rulings of a plane along the axis (cylinder) or through
// the apex (cone). Other sections go to the general solver.
#include <cmath>
#include <vector>

#include "intersect/quadric.h"
#include "intersect/surface_pairs.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane_curve3d.h"

namespace ormo::isect {

bool GetQuadric(const CSurface& s, Quadric& out) {
  const CSweptSurface* swept = nullptr;
  const CCurve2d* directrix = nullptr;
  if (s.Type() == kSurfaceCylinder) {
    const auto* cyl = dynamic_cast<const CCylinder*>(&s);
    if (!cyl) return false;
    swept = cyl;
    directrix = cyl->GetDirectrix();
    out.cone = false;
  } else if (s.Type() == kSurfaceCone) {
    const auto* cone = dynamic_cast<const CBevel*>(&s);
    double r, h;
    if (!cone || !cone->IsCircular(r, h)) return false;
    swept = cone;
    directrix = cone->GetBaseCurve();
    out.cone = true;
    out.h = h;
  } else {
    return false;
  }
  if (s.IsDegenerate() || !directrix || !GetCircle2(*directrix, out.arc)) return false;
  const CCoord3<double>& f = swept->GetCoordinate();
  auto unit = [](const CVec3<double>& v) { return std::fabs(v.Length() - 1) <= 1e-9; };
  if (!unit(f.X) || !unit(f.Y) || !unit(f.Z) || std::fabs(f.X * f.Y) > 1e-9 ||
      std::fabs(f.X * f.Z) > 1e-9 || std::fabs(f.Y * f.Z) > 1e-9)
    return false;
  out.surface = &s;
  out.o = f.origin;
  out.x = f.X;
  out.y = f.Y;
  out.z = f.Z;
  out.c = out.cone ? CVec2<double>() : out.arc.c;
  out.R = out.arc.r;
  out.rangeV = s.GetRangeV();
  if (out.cone && !(std::fabs(out.h) > 0 && std::isfinite(out.h))) return false;
  return true;
}

namespace {

// The records of one pair, with the plane's and the quadric's curves kept apart so that the
// caller's operand order can be restored.
struct Pieces {
  std::vector<CSurfSurfInt*> records;
  bool planeFirst = true;
  void Add(CCurve3d* c3, CCurve2d* onPlane, CCurve2d* onQuadric) {
    records.push_back(planeFirst ? CurveRecord(c3, onPlane, onQuadric)
                                 : CurveRecord(c3, onQuadric, onPlane));
  }
  void AddPoint(const CVec3<double>& p, const CVec2<double>& uvPlane,
                const CVec2<double>& uvQuadric) {
    records.push_back(planeFirst ? PointRecord(p, uvPlane, uvQuadric)
                                 : PointRecord(p, uvQuadric, uvPlane));
  }
};

// The circle where a plane across the axis cuts the surface, at height v0.
void CircleSection(const Plane3& pl, const Quadric& q, double v0, double tol, Pieces& out) {
  double r0 = q.RadiusAt(v0);
  if (!q.rangeV.Contains(v0, tol)) return;
  v0 = Clamp(v0, q.rangeV);
  CInterval<double> ru = q.arc.range;
  if (std::fabs(r0) <= tol) {
    CVec3<double> apex = q.Axis(v0);
    out.AddPoint(apex, pl.UV(apex), CVec2<double>(ru.low, v0));
    return;
  }
  // The directrix at height v0: the same arc with its radius scaled (a cone's circle at v0
  // keeps the angles of the base circle; its parameters scale with the radius).
  const CCurve2d* d = static_cast<const CSweptSurface*>(q.surface)->GetDirectrix();
  CArc2d* level = static_cast<CArc2d*>(d->Clone());
  if (q.cone) {
    if (r0 < 0) {
      // Past the apex the circle turns half a turn; leave it to the general solver.
      level->Free();
      return;
    }
    level->SetRadius(r0);
  }
  CPlaneCurve3d* c3 = new CPlaneCurve3d(q.o + q.z * v0, q.x, q.y, level);
  level->Free();
  // On the plane: the same circle in the plane's parameters, turning the way it turns about
  // the plane's normal.
  CVec3<double> n = q.x ^ q.y;
  int sense = q.arc.s * ((n * pl.n) >= 0 ? 1 : -1);
  CVec2<double> centre = pl.UV(q.Axis(v0));
  CVec2<double> a = pl.UV(c3->StartPoint()), b = pl.UV(c3->EndPoint());
  CCurve2d* onPlane = c3->IsClosed() ? static_cast<CCurve2d*>(new CArc2d(centre, a, a, sense))
                                     : new CArc2d(centre, a, b, sense);
  CLine2d* onQuadric = new CLine2d(CVec2<double>(ru.low, v0), CVec2<double>(ru.high, v0));
  out.Add(c3, onPlane, onQuadric);
}

// The rulings through the points where the plane cuts the circle of the surface at height
// level, each continued over the surface's v range (through the apex of a cone).
void RulingSection(const Plane3& pl, const Quadric& q, double level, double tol, Pieces& out) {
  double r = q.RadiusAt(level);
  // The plane's trace in the frame's 2-D coordinates at that height: a·x + b·y + k = 0.
  double a = pl.n * q.x, b = pl.n * q.y;
  double k = pl.n * (q.o + q.z * level - pl.o);
  double m = std::hypot(a, b);
  if (!(m > 0) || !(r > 0)) return;
  CVec2<double> nrm(a / m, b / m);
  CVec2<double> centre = q.c;
  double delta = (nrm * centre) + k / m;
  if (std::fabs(delta) > r + tol) return;
  CVec2<double> foot = centre - nrm * delta;
  double disc = r * r - delta * delta;
  double half = disc > 0 ? std::sqrt(disc) : 0.0;
  std::vector<CVec2<double>> points;
  // A plane that stays within tol of the surface between its two rulings touches it along one:
  // judged on the gap r - |delta| (the sagitta), not on the half chord, which grows with the
  // square root of the rounding of delta and splits a tangent ruling in two at large radii.
  if (r - std::fabs(delta) <= 0.5 * tol || half <= 0.5 * tol) {
    CVec2<double> w = foot - centre;
    double wl = w.Length();
    points.push_back(wl > 0 ? centre + w * (r / wl) : foot);
  } else {
    points.push_back(foot + nrm.Perp() * half);
    points.push_back(foot - nrm.Perp() * half);
  }
  for (const CVec2<double>& p : points) {
    double u;
    CVec2<double> w = p - centre;
    if (!q.arc.ParamOfAngle(std::atan2(w.y, w.x), tol, u)) continue;
    double v0 = q.rangeV.low, v1 = q.rangeV.high;
    if (!IsBounded(q.rangeV)) continue;
    CVec3<double> p0 = q.Point(u, v0), p1 = q.Point(u, v1);
    CLine3d* c3 = new CLine3d(p0, p1);
    out.Add(c3, new CLine2d(pl.UV(p0), pl.UV(p1)),
            new CLine2d(CVec2<double>(u, v0), CVec2<double>(u, v1)));
  }
}

bool PlaneAgainstQuadric(const Plane3& pl, const Quadric& q, const CIntersectTolerance& tols,
                         Pieces& out) {
  double tol = UsableTolerance(tols.m_distEpsilon);
  double par = std::max(tols.m_parallelEpsilon, 0.0);
  double nz = pl.n * q.z;
  if ((pl.n ^ q.z).Length() <= par) {
    // Across the axis: one circle (or the apex).
    double v0 = (pl.n * (pl.o - q.o)) / nz;
    CircleSection(pl, q, v0, tol, out);
    return true;
  }
  if (!q.cone && std::fabs(nz) <= par) {
    RulingSection(pl, q, 0.0, tol, out);
    return true;
  }
  if (q.cone && std::fabs(pl.Signed(q.Apex())) <= tol) {
    // Through the apex: the rulings, or only the apex when the plane misses the cone.
    double level = std::fabs(q.h) > 1e-9 ? 0.0 : q.rangeV.Middle();
    size_t before = out.records.size();
    RulingSection(pl, q, level, tol, out);
    if (out.records.size() == before && q.rangeV.Contains(q.h, tol)) {
      double u = q.arc.range.low;
      out.AddPoint(q.Apex(), pl.UV(q.Apex()), CVec2<double>(u, q.h));
    }
    return true;
  }
  return false;
}

}  // namespace

bool MeetPlaneQuadric(const CSurface& a, const CSurface& b, const CIntersectTolerance& tols,
                      SurfaceRecords& out) {
  Plane3 pl;
  Quadric q;
  Pieces pieces;
  if (GetPlane3(a, pl) && GetQuadric(b, q)) {
    pieces.planeFirst = true;
  } else if (GetPlane3(b, pl) && GetQuadric(a, q)) {
    pieces.planeFirst = false;
  } else {
    return false;
  }
  // Skew plane axes would need a general pcurve.
  if (std::fabs(pl.x.Length() - 1) > 1e-9 || std::fabs(pl.y.Length() - 1) > 1e-9 ||
      std::fabs(pl.x * pl.y) > 1e-9)
    return false;
  if (!PlaneAgainstQuadric(pl, q, tols, pieces)) {
    FreeSurfaceRecords(pieces.records);
    return false;
  }
  // The plane's box cuts the curves and drops points outside it; the quadric's ranges are
  // respected by construction.
  double tol = UsableTolerance(tols.m_distEpsilon);
  if (IsBounded(pl.rangeU) || IsBounded(pl.rangeV)) {
    SurfaceRecords kept;
    for (CSurfSurfInt* r : pieces.records) {
      if (r->kind == 2 && !InPlaneBox(pl, pl.UV(r->point), tol)) {
        SurfaceRecords one{r};
        FreeSurfaceRecords(one);
      } else {
        kept.push_back(r);
      }
    }
    pieces.records.swap(kept);
    TrimRecordsToBounds(a, b, tol, pieces.records);
  }
  out.insert(out.end(), pieces.records.begin(), pieces.records.end());
  return true;
}

}  // namespace ormo::isect
