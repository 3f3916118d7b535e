// Walls whose top or bottom is cut by planes that tilt across the wall: the entry point, the
// cutting plane and the straight cut wall as a hexahedron.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "archi/walls/walls_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"

namespace ormo {
namespace {

// The wall's four heights, as MakeCylinderThroughPoints reads them.
struct WallHeights {
  double startTop, startBottom, endTop, endBottom;
};

// The plane of one wall side through P0 (start), P1 (end) and P2 (above P0) as a cylinder over
// a straight profile: u along P0 -> P1, v along P0 -> P2, far beyond the wall's height.
CCylinder* MakeCylinderThroughPoints(const WallHeights& h, const CVec3<double>& p0,
                                     const CVec3<double>& p1, const CVec3<double>& p2) {
  CVec3<double> u = p1 - p0;
  const double length = CVec3Normalize(u, DBL_EPSILON);
  CVec3<double> v = p2 - p0;
  CVec3Normalize(v, DBL_EPSILON);
  const CVec3<double> w = v ^ u;
  const double e = std::max(h.endTop - h.endBottom, h.startTop - h.startBottom);
  CLine2d profile({0, 0}, {length, 0});
  return new CCylinder(u, w, v, p0, CInterval<double>(-100 * e, 100 * e), &profile);
}

// The ends of the single intersection curve of a and b, first the one that dir points away
// from. False (ends unchanged) unless the intersection is exactly one curve.
bool IntersectSurfacesEndPoints(const CSurface* a, const CVec3<double>& dir, const CSurface* b,
                                CVec3<double>& first, CVec3<double>& second) {
  CSurfSurfIntersector intersector;
  CSurfSurfInt* result = nullptr;
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(result); });
  intersector.Intersect(a, b, &result);
  if (!result || result->next || result->kind != 0 || !result->curve) return false;
  const CVec3<double> s = result->curve->StartPoint();
  const CVec3<double> e = result->curve->EndPoint();
  if ((e - s) * dir > 0) {
    first = s;
    second = e;
  } else {
    first = e;
    second = s;
  }
  return true;
}

}  // namespace

CPlane* CreateCuttingPlane(const CVec3<double>& along, const CVec3<double>& point,
                           CVec3<double> normal, bool bottom) {
  if (bottom ? normal.z > 0 : normal.z < 0) normal = normal * -1.0;
  const CVec3<double> m = along ^ (normal ^ along);
  // A normal along the wall leaves nothing across it; such a side stays uncut.
  if (!(m.Length() > 1e-12 * normal.Length())) return nullptr;
  CPlane* plane = new CPlane;
  plane->Create(point, m);
  return plane;
}

CBody* GArchiBodyBuilder::WallBody(const CCoord3<double>& frame, CCurve2d* curve, double leftOffset,
                                   double thickness, double lean, double startHeight,
                                   double endHeight, double endBottom, bool keepTop,
                                   bool keepBottom, const CVec3<double>& topNormal,
                                   const CVec3<double>& bottomNormal) {
  const double eps = g_DistEpsilon;
  const double endTop = endBottom + endHeight;
  const bool flatBottom = DoubleIsEqual(0, endBottom, eps);
  const bool flatTop = DoubleIsEqual(startHeight, endTop, eps);
  if (!CCoord3IsRightHanded(frame) || !IsModelFrame(frame)) return nullptr;
  // The wall from 0 up to startHeight at the start and from endBottom to endTop at the end: the
  // checks of every wall (heights, a curve of no length, the lean, the modeling range).
  if (!WallValuesAccepted(curve, leftOffset, thickness, lean, 0, startHeight, endBottom, endTop))
    return nullptr;

  // A closed curve cannot be cut where the wall slopes.
  if (curve->IsClosed()) {
    if (!flatBottom) keepBottom = true;
    if (!flatTop) keepTop = true;
  }
  // Not in the original checks: a normal that is not one would leave its side uncut as if it
  // lay along the wall.
  if ((!keepTop && !IsFinite(topNormal)) || (!keepBottom && !IsFinite(bottomNormal)))
    return nullptr;
  const CVec3<double> up{0, 0, 1};
  const bool plain =
      (keepBottom || (flatBottom && (bottomNormal - up).SquareLength() <= eps * eps)) &&
      (keepTop || (flatTop && (topNormal - up).SquareLength() <= eps * eps));

  // A leaning wall whose end bottom lies below its start: its plan lies at that lower bottom.
  CCurve2d* working = curve;
  CCurve2d* clone = nullptr;
  ScopeGuard releaseClone([&] { ReleaseObject(clone); });
  if (!DoubleIsEqual(lean, 0, g_AngleEpsilon) && endBottom < -eps) {
    clone = curve->Clone();
    working = clone;
    const int type = clone->Type();
    if ((type == kCurve2dLine || type == kCurve2dArc) && !clone->Offset(std::tan(lean) * endBottom))
      return nullptr;
  }

  CBody* body = nullptr;
  if (plain) {
    body = WallBody(working, leftOffset, thickness, lean, 0, startHeight, endBottom, endTop);
  } else {
    const HorizontalOffsets offsets = WallHorizontalOffsets(leftOffset, thickness, lean);
    if (working->Type() == kCurve2dLine)
      body = CutPolyWallBody(static_cast<CLine2d*>(working), offsets, lean, 0, startHeight,
                             endBottom, endTop, keepTop, keepBottom, topNormal, bottomNormal);
    else if (working->Type() == kCurve2dArc)
      body = CutBrepWallBody(static_cast<CArc2d*>(working), offsets, lean, 0, startHeight,
                             endBottom, endTop, keepTop, keepBottom, topNormal, bottomNormal);
  }
  if (!body) return nullptr;
  if (!body->Transform(frame.ToWorldMatrix())) {
    ReleaseTaggedBody(FaceTags(), body);
    return nullptr;
  }
  return body;
}

CBody* GArchiBodyBuilder::CutPolyWallBody(CLine2d* line, const HorizontalOffsets& offsets,
                                          double lean, double startBottom, double startTop,
                                          double endBottom, double endTop, bool keepTop,
                                          bool keepBottom, const CVec3<double>& topNormal,
                                          const CVec3<double>& bottomNormal) {
  const CVec2<double> dir = line->Dir();
  const CVec2<double> n{-dir.y, dir.x};
  const CVec2<double> s = line->StartPoint();
  const CVec2<double> e = line->EndPoint();
  const CVec2<double> a = s + n * offsets.left;
  const CVec2<double> b = e + n * offsets.left;
  const CVec2<double> ar = a - n * offsets.width;
  const CVec2<double> br = b - n * offsets.width;
  CVec3<double> lb[2], lt[2], rb[2], rt[2], cb[2], ct[2];
  GetLineWallPts(line, a, b, lean, startBottom, startTop, endBottom, endTop, lb, lt);
  GetLineWallPts(line, ar, br, lean, startBottom, startTop, endBottom, endTop, rb, rt);
  GetLineWallPts(line, s, e, lean, startBottom, startTop, endBottom, endTop, cb, ct);
  const WallHeights heights{startTop, startBottom, endTop, endBottom};

  RefPtr<CSurface> leftSide, rightSide;
  auto makeSides = [&] {
    if (leftSide) return;
    leftSide.Assign(MakeCylinderThroughPoints(heights, lb[0], lb[1], lt[0]));
    rightSide.Assign(MakeCylinderThroughPoints(heights, rb[0], rb[1], rt[0]));
  };
  auto direction = [](const CVec3<double>& p, const CVec3<double>& q) {
    CVec3<double> t = q - p;
    CVec3Normalize(t, DBL_EPSILON);
    return t;
  };
  if (!keepBottom) {
    const CVec3<double> t = direction(cb[0], cb[1]);
    RefPtr<CSurface> plane(CreateCuttingPlane(t, cb[0], bottomNormal, true));
    if (plane) {
      makeSides();
      if (!IntersectSurfacesEndPoints(plane.Get(), t, leftSide.Get(), lb[0], lb[1]) ||
          !IntersectSurfacesEndPoints(plane.Get(), t, rightSide.Get(), rb[0], rb[1]))
        return nullptr;
    }
  }
  if (!keepTop) {
    const CVec3<double> t = direction(ct[0], ct[1]);
    RefPtr<CSurface> plane(CreateCuttingPlane(t, ct[0], topNormal, false));
    if (plane) {
      makeSides();
      if (!IntersectSurfacesEndPoints(plane.Get(), t, leftSide.Get(), lt[0], lt[1]) ||
          !IntersectSurfacesEndPoints(plane.Get(), t, rightSide.Get(), rt[0], rt[1]))
        return nullptr;
    }
  }
  CVec3<double> top[4] = {rt[0], rt[1], lt[1], lt[0]};
  CVec3<double> bottom[4] = {rb[0], rb[1], lb[1], lb[0]};
  for (int i = 0; i < 4; ++i)
    if (bottom[i].z > top[i].z) return nullptr;
  return HexahedronBody(top, bottom);
}

}  // namespace ormo
