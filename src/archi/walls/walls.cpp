// Walls along lines and arcs: the dispatch by curve type, the straight walls (box, slab, wedge,
// hexahedron) and the upright level arc wall as an extruded annulus sector.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "archi/walls/walls_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {
namespace {

CVec3<double> Lifted(const CVec2<double>& p, double z) { return {p.x, p.y, z}; }

}  // namespace

bool WallValuesAccepted(const CCurve2d* curve, double leftOffset, double thickness, double lean,
                        double startBottom, double startTop, double endBottom, double endTop) {
  if (!curve) return false;
  // Not in the original checks: values that are not numbers would pass every comparison, and
  // values outside the modeling range give bodies that no longer hold their tolerance. A wall
  // has a positive thickness: with a negative one the right face would lie left of the left.
  for (double height : {startBottom, startTop, endBottom, endTop})
    if (!IsModelCoordinate(height)) return false;
  if (!IsModelCurve(curve) || !IsModelLength(leftOffset) || !IsModelSize(thickness) ||
      !IsModelLength(startTop - startBottom) || !IsModelLength(endTop - endBottom))
    return false;
  const double curveLength = curve->ApprLength();
  if (std::fabs(startTop - startBottom) < g_DistEpsilon &&
      std::fabs(endTop - endBottom) < g_DistEpsilon)
    return false;
  if (DoubleCompare(startBottom, startTop, g_DistEpsilon) == 1 ||
      DoubleCompare(endBottom, endTop, g_DistEpsilon) == 1)
    return false;
  if (!(curveLength < -g_DistEpsilon || curveLength > g_DistEpsilon)) return false;
  if (!(DoubleCompare(lean, kPi / 2, g_AngleEpsilon) == -1 &&
        DoubleCompare(lean, -kPi / 2, g_AngleEpsilon) == 1))
    return false;
  // The horizontal offsets, and how far the lean carries the faces over the wall's height,
  // stay within the range too.
  const HorizontalOffsets offsets = WallHorizontalOffsets(leftOffset, thickness, lean);
  const double rise = std::max(std::fabs(startTop - startBottom), std::fabs(endTop - endBottom)) +
                      std::fabs(endBottom - startBottom);
  return IsModelLength(offsets.left) && IsModelSize(offsets.width) &&
         IsModelLength(std::tan(lean) * rise);
}

CBody* GArchiBodyBuilder::WallBody(CCurve2d* curve, double leftOffset, double thickness,
                                   double lean, double startBottom, double startTop,
                                   double endBottom, double endTop) {
  if (!WallValuesAccepted(curve, leftOffset, thickness, lean, startBottom, startTop, endBottom,
                          endTop))
    return nullptr;
  const HorizontalOffsets offsets = WallHorizontalOffsets(leftOffset, thickness, lean);
  switch (curve->Type()) {
    case kCurve2dLine:
      return StraightWallBody(static_cast<CLine2d*>(curve), offsets, lean, startBottom, startTop,
                              endBottom, endTop);
    case kCurve2dArc:
      return ArcWallBody(static_cast<CArc2d*>(curve), offsets, lean, startBottom, startTop,
                         endBottom, endTop);
    case kCurve2dNurbs:
    case kCurve2dEllipse:
      return CreateCurvedWallBody(curve, offsets, lean, startBottom, startTop, endBottom, endTop);
    default:
      return nullptr;
  }
}

CBody* GArchiBodyBuilder::WallBody(const CCoord3<double>& frame, CCurve2d* curve, double leftOffset,
                                   double thickness, double lean, double startBottom,
                                   double startTop, double endBottom, double endTop) {
  if (!IsModelFrame(frame)) return nullptr;
  CBody* body =
      WallBody(curve, leftOffset, thickness, lean, startBottom, startTop, endBottom, endTop);
  if (!body) return nullptr;
  // A frame that is no rigid motion cannot place the body; a body left where it was built
  // would be a wrong answer.
  if (!body->Transform(frame.ToWorldMatrix())) {
    ReleaseTaggedBody(FaceTags(), body);
    return nullptr;
  }
  return body;
}

void GArchiBodyBuilder::GetLineWallPts(CLine2d* line, const CVec2<double>& startPoint,
                                       const CVec2<double>& endPoint, double lean,
                                       double startBottom, double startTop, double endBottom,
                                       double endTop, CVec3<double>* bottom, CVec3<double>* top) {
  const CVec2<double> dir = line->Dir();
  const CVec2<double> u = CVec2<double>{-dir.y, dir.x} * std::tan(lean);
  const CVec2<double>& p = startPoint;
  const CVec2<double>& q = endPoint;
  // The plan points lie at the lower bottom; every other corner shifts by u per unit of height
  // above it.
  if (endBottom - startBottom > 1e-12) {
    bottom[0] = Lifted(p, startBottom);
    bottom[1] = Lifted(q + u * (endBottom - startBottom), endBottom);
    top[0] = Lifted(p + u * (startTop - startBottom), startTop);
    top[1] = Lifted(q + u * (endTop - startBottom), endTop);
  } else {
    bottom[0] = Lifted(p + u * (startBottom - endBottom), startBottom);
    bottom[1] = Lifted(q, endBottom);
    top[0] = Lifted(p + u * (startTop - endBottom), startTop);
    top[1] = Lifted(q + u * (endTop - endBottom), endTop);
  }
}

CBody* GArchiBodyBuilder::StraightWallBody(CLine2d* line, const HorizontalOffsets& offsets,
                                           double lean, double startBottom, double startTop,
                                           double endBottom, double endTop) {
  const CVec2<double> dir = line->Dir();
  const CVec2<double> n{-dir.y, dir.x};
  const CVec2<double> ls = line->StartPoint() + n * offsets.left;
  const CVec2<double> le = line->EndPoint() + n * offsets.left;
  const CVec2<double> rs = ls - n * offsets.width;
  const CVec2<double> re = le - n * offsets.width;
  auto equal = [](double a, double b) { return DoubleIsEqual(a, b, g_DistEpsilon); };
  const bool upright = DoubleIsEqual(lean, 0.0, g_AngleEpsilon);
  const bool levelBottom = equal(startBottom, endBottom);
  const bool levelTop = equal(startTop, endTop);

  if (startTop - startBottom >= g_DistEpsilon && endTop - endBottom >= g_DistEpsilon &&
      levelBottom && levelTop && upright) {
    CVec3<double> corners[8] = {Lifted(rs, startBottom), Lifted(re, endBottom),
                                Lifted(le, endBottom),   Lifted(ls, startBottom),
                                Lifted(rs, startTop),    Lifted(re, endTop),
                                Lifted(le, endTop),      Lifted(ls, startTop)};
    if (IsTagSuppressed()) return new CCuboidBody(corners);
    return AxisAlignedBox(corners);
  }

  if ((levelBottom && levelTop) || upright) {
    // The left face, swept horizontally across the wall.
    const double t = std::tan(lean);
    CVec3<double> a = Lifted(ls, startBottom);
    CVec3<double> b = Lifted(le, endBottom);
    CVec3<double> c = Lifted(le, endTop);
    CVec3<double> d = Lifted(ls, startTop);
    if (!upright) {
      c = c + Lifted(n * ((endTop - endBottom) * t), 0);
      d = d + Lifted(n * ((startTop - startBottom) * t), 0);
    }
    CPlane plane;
    if (!plane.Create3Point(a, b, c)) plane.Create3Point(a, b, d);
    const CVec2<double> profilePoints[4] = {
        plane.GetProjectivePoint(a), plane.GetProjectivePoint(b), plane.GetProjectivePoint(c),
        plane.GetProjectivePoint(d)};
    CPolygon* profile = new CPolygon(profilePoints, 4);
    const CVec2<double> across = (rs - ls) * (1.0 / offsets.width);
    CCoord3<double> frame(plane.Pos(), plane.DirU(), plane.DirV(), Lifted(across, 0));
    CBody* body = ExtrudeSingeBody(frame, profile, 0, offsets.width);
    if (body && !IsTagSuppressed()) {
      // Base, cap, then one face per profile edge of non-zero length.
      FaceTags().clear();
      AddFaceTag(FaceTags(), body, kFaceTagLeft);
      AddFaceTag(FaceTags(), body, kFaceTagRight);
      AddFaceTag(FaceTags(), body, kFaceTagBottom);
      if (!CVec2IsEqual(profilePoints[1], profilePoints[2], g_DistEpsilon))
        AddFaceTag(FaceTags(), body, kFaceTagEnd);
      AddFaceTag(FaceTags(), body, kFaceTagTop);
      if (!CVec2IsEqual(profilePoints[3], profilePoints[0], g_DistEpsilon))
        AddFaceTag(FaceTags(), body, kFaceTagStart);
    }
    return body;
  }

  // Heights that change along a leaning wall: a wedge or a hexahedron of the eight corners.
  CVec3<double> lb[2], lt[2], rb[2], rt[2];
  GetLineWallPts(line, ls, le, lean, startBottom, startTop, endBottom, endTop, lb, lt);
  GetLineWallPts(line, rs, re, lean, startBottom, startTop, endBottom, endTop, rb, rt);
  if (std::fabs(startTop - startBottom) <= DBL_EPSILON) {
    if (std::fabs(endTop - endBottom) <= DBL_EPSILON) return nullptr;
    CVec3<double> corners[6] = {rb[0], rb[1], lb[1], lb[0], rt[1], lt[1]};
    return WedgeBox(corners);
  }
  if (std::fabs(endTop - endBottom) <= DBL_EPSILON) {
    CVec3<double> corners[6] = {rb[0], rb[1], lb[1], lb[0], rt[0], lt[0]};
    return WedgeBox(corners);
  }
  CVec3<double> top[4] = {rt[0], rt[1], lt[1], lt[0]};
  CVec3<double> bottom[4] = {rb[0], rb[1], lb[1], lb[0]};
  return HexahedronBody(top, bottom);
}

CBody* GArchiBodyBuilder::ArcWallBody(CArc2d* arc, const HorizontalOffsets& offsets, double lean,
                                      double startBottom, double startTop, double endBottom,
                                      double endTop) {
  // The sides are held by reference: the profile shares them and is released by the extrusion.
  RefPtr<CCurve2d> left(arc->Clone());
  RefPtr<CCurve2d> right(arc->Clone());
  if (!left->Offset(offsets.left) || !right->Offset(offsets.right)) return nullptr;
  CArc2d* c1 = static_cast<CArc2d*>(left.Get());
  CArc2d* c2 = static_cast<CArc2d*>(right.Get());

  auto equal = [](double a, double b) { return DoubleIsEqual(a, b, g_DistEpsilon); };
  if (!(equal(startBottom, endBottom) && equal(startTop, endTop) &&
        DoubleIsEqual(lean, 0.0, g_AngleEpsilon)))
    return BuildBrepWallBody(c1, c2, lean, startBottom, startTop, endBottom, endTop);

  // Upright and level: the annulus sector between the two sides, extruded.
  c1->Reverse();
  CPolygon* profile = new CPolygon;
  bool leftFirst = true;
  const bool closed = c1->IsClosed();
  if (closed) {
    // Two circles; the counter-clockwise one is the outer loop and goes first.
    leftFirst = c1->ClockSign() == 1;
    CLoop* leftLoop = new CLoop;
    leftLoop->AddCurve(c1, false);
    CLoop* rightLoop = new CLoop;
    rightLoop->AddCurve(c2, false);
    profile->AddLoop(leftFirst ? leftLoop : rightLoop, true);
    profile->AddLoop(leftFirst ? rightLoop : leftLoop, true);
  } else {
    CLoop* loop = new CLoop;
    loop->AddCurve(c1, false);
    loop->AddCurve(new CLine2d(c1->EndPoint(), c2->StartPoint()), false);
    loop->AddCurve(c2, false);
    loop->AddCurve(new CLine2d(c2->EndPoint(), c1->StartPoint()), false);
    profile->AddLoop(loop, true);
  }
  CCoord3<double> frame({0, 0, startBottom}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  CBody* body = ExtrudeSingeBody(frame, profile, startBottom, startTop);
  if (body && !IsTagSuppressed()) {
    FaceTags().clear();
    AddFaceTag(FaceTags(), body, kFaceTagBottom);
    AddFaceTag(FaceTags(), body, kFaceTagTop);
    if (closed) {
      AddFaceTag(FaceTags(), body, leftFirst ? kFaceTagLeft : kFaceTagRight);
      AddFaceTag(FaceTags(), body, leftFirst ? kFaceTagRight : kFaceTagLeft);
    } else {
      AddFaceTag(FaceTags(), body, kFaceTagLeft);
      AddFaceTag(FaceTags(), body, kFaceTagStart);
      AddFaceTag(FaceTags(), body, kFaceTagRight);
      AddFaceTag(FaceTags(), body, kFaceTagEnd);
    }
  }
  return body;
}

}  // namespace ormo
