#include <algorithm>
#include <array>

#include "archi/wall_layout.h"
#include "ormo/frame.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"

namespace ormo {
namespace {

CVec2<double> Plan(const CVec3<double>& p) { return {p.x, p.y}; }

// The face's 2-D box, the plane's ranges or a cylinder's or cone's heights from it, and the
// face's 3-D box from the surface.
void FitFaceRanges(CFace* face, const CBox2<double>& box) {
  face->SetBox(box);
  CSurface* surface = face->Surface();
  switch (surface->Type()) {
    case kSurfacePlane:
      surface->SetRangeU(box.min.x, box.max.x);
      surface->SetRangeV(box.min.y, box.max.y);
      break;
    case kSurfaceCylinder:
    case kSurfaceCone:
      surface->SetRangeV(box.min.y, box.max.y);
      break;
    default:
      break;
  }
  face->SetBox3d(surface->Box());
}

// A start or end face: the plane through p0, p1 and p2 (Create3Point), its loop the corners'
// projections.
void AddEndPlaneFace(GBodyBuilder& builder, CBrepBody* body, int tag, const CVec3<double>& p0,
                     const CVec3<double>& p1, const CVec3<double>& p2,
                     std::array<CVec3<double>, 4> loop, const WallFaceLoop& layout) {
  CPlane* plane = new CPlane;
  plane->Create3Point(p0, p1, p2);
  const int face = AddTaggedFace(builder, body, plane, tag);
  CVec2<double> uv[4];
  for (int i = 0; i < 4; ++i) uv[i] = plane->GetProjectivePoint(loop[i]);
  AddCornerLoop(builder, body, face, uv, layout);
}

// The level bottom or top: a plane at height z with the given second axis, bounded by the four
// curves (taken over) of the loop.
void AddLevelCap(GBodyBuilder& builder, CBrepBody* body, double z, double yAxis, int tag,
                 CCurve2d* const* curves, const WallFaceLoop& layout) {
  CPlane* plane = new CPlane({0, 0, z}, {1, 0, 0}, {0, yAxis, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  const int face = AddTaggedFace(builder, body, plane, tag);
  bool senses[4] = {layout.senses[0], layout.senses[1], layout.senses[2], layout.senses[3]};
  int edges[4] = {layout.edges[0], layout.edges[1], layout.edges[2], layout.edges[3]};
  AddOutLoop(body, face, curves, senses, edges, 4);
}

// The four corners of a side face on a surface whose second parameter is the height above
// z0, over the parameters u0 (the surface's start) and u1: bottom and top heights at each.
void SideCorners(double u0, double u1, double z0, double bottom0, double bottom1, double top1,
                 double top0, CVec2<double>* uv) {
  uv[0] = {u0, bottom0 - z0};
  uv[1] = {u1, bottom1 - z0};
  uv[2] = {u1, top1 - z0};
  uv[3] = {u0, top0 - z0};
}

// The parameter ranges of a helicoid face, corner by corner: (StartU, EndV), (StartU, StartV),
// (EndU, StartV), (EndU, EndV).
void HelicoidCorners(const CSurface* surface, CVec2<double>* uv) {
  uv[0] = {surface->StartU(), surface->EndV()};
  uv[1] = {surface->StartU(), surface->StartV()};
  uv[2] = {surface->EndU(), surface->StartV()};
  uv[3] = {surface->EndU(), surface->EndV()};
}

// The helicoid face under or over a sloped wall along one side arc: from the frame over the
// arc's centre at height z, its X toward the plan point `from`, along the arc, its radius at
// the frame height r', per unit of its parameter rising `rise` and growing `rate`; a wall
// wider than four times r' (width horizontal, mm) is carried on its middle line instead, the
// profile then running from -width/2 to width/2 in the same direction. Tagged, its loop the
// corners of its parameter ranges.
void AddSlopedCapFace(GBodyBuilder& builder, CBrepBody* body, const CArc2d* arc,
                      const CVec2<double>& from, double z, int sign, double radius,
                      double heightChange, double radiusChange, double profileEnd, double width,
                      int tag, const WallFaceLoop& loop) {
  double length = arc->RotateAngle() * radius;
  double rate = radiusChange / length;
  double profileStart = 0;
  if (width > 4 * radius) {
    const double middle = radius + width / 2;
    length *= middle / radius;
    rate *= radius / middle;
    radius = middle;
    profileStart -= profileEnd / 2;
    profileEnd /= 2;
  }
  CSurface* surface =
      CreateWallHelicoid(WallArcFrame(arc, from, z), radius, CInterval<double>(0, length), sign,
                         heightChange / length, rate, profileStart, profileEnd);
  const int face = AddTaggedFace(builder, body, surface, tag);
  CVec2<double> uv[4];
  HelicoidCorners(surface, uv);
  AddCornerLoop(builder, body, face, uv, loop);
}

}  // namespace

void AddLeftFace(GBodyBuilder& builder, CBrepBody* body, CArc2d* left, CSurface* surface,
                 const CCoord3<double>& frame, double startBottom, double startTop,
                 double endBottom, double endTop, bool startDegenerate, bool endDegenerate) {
  // Reversed, the left arc starts over the wall's end.
  left->Reverse();
  const double u0 = left->StartT();
  const double u1 = left->EndT();
  left->Reverse();
  const int face = AddTaggedFace(builder, body, surface, kFaceTagLeft);
  if (startDegenerate && endDegenerate) return;
  CVec2<double> uv[4];
  SideCorners(u0, u1, frame.origin.z, endBottom, startBottom, startTop, endTop, uv);
  AddCornerLoop(builder, body, face, uv, LeftFaceLoop(startDegenerate, endDegenerate));
}

void AddRightFace(GBodyBuilder& builder, CBrepBody* body, CArc2d* right, CSurface* surface,
                  const CCoord3<double>& frame, double startBottom, double startTop,
                  double endBottom, double endTop, bool startDegenerate, bool endDegenerate) {
  const int face = AddTaggedFace(builder, body, surface, kFaceTagRight);
  if (startDegenerate && endDegenerate) return;
  CVec2<double> uv[4];
  SideCorners(right->StartT(), right->EndT(), frame.origin.z, startBottom, endBottom, endTop,
              startTop, uv);
  AddCornerLoop(builder, body, face, uv, RightFaceLoop(startDegenerate, endDegenerate));
}

void AddStartFace(GBodyBuilder& builder, CBrepBody* body, CVec3<double>* corners,
                  bool startDegenerate, bool endDegenerate) {
  if (startDegenerate) return;
  const CVec3<double>* p = corners;
  AddEndPlaneFace(builder, body, kFaceTagStart, p[0], p[3], p[4], {p[0], p[3], p[7], p[4]},
                  StartFaceLoop(endDegenerate));
}

void AddEndFace(GBodyBuilder& builder, CBrepBody* body, CVec3<double>* corners,
                bool startDegenerate, bool endDegenerate) {
  if (endDegenerate) return;
  const CVec3<double>* p = corners;
  AddEndPlaneFace(builder, body, kFaceTagEnd, p[2], p[1], p[6], {p[2], p[1], p[5], p[6]},
                  EndFaceLoop(startDegenerate));
}

void AddBottomFace(GBodyBuilder& builder, CBrepBody* body, bool sloped, double tanLean,
                   CArc2d* left, CArc2d* right, double width, CVec3<double>* corners,
                   double startBottom, double endBottom, bool startDegenerate, bool endDegenerate) {
  const WallFaceLoop loop = BottomFaceLoop(startDegenerate, endDegenerate);
  if (sloped) {
    // From the end of the left side back to its start, across the wall to the right.
    const double h0 = std::min(startBottom, endBottom);
    const int s = left->ClockSign();
    const double radius = left->Radius() - (endBottom - h0) * s * tanLean;
    AddSlopedCapFace(builder, body, left, left->EndPoint(), endBottom, -s, radius,
                     startBottom - endBottom, (endBottom - startBottom) * s * tanLean, width, width,
                     kFaceTagBottom, loop);
    return;
  }
  // The plane faces down: its second axis is -Y, so plan y reads as -v.
  CMatrix3<double> mirror;
  mirror(1, 1) = -1;
  CCurve2d* leftCurve = left->Clone();
  leftCurve->Transform(mirror);
  right->Reverse();
  CCurve2d* rightCurve = right->Clone();
  right->Reverse();
  rightCurve->Transform(mirror);
  auto uv = [](const CVec3<double>& p) { return CVec2<double>{p.x, -p.y}; };
  CCurve2d* curves[4] = {leftCurve, new CLine2d(uv(corners[1]), uv(corners[2])), rightCurve,
                         new CLine2d(uv(corners[3]), uv(corners[0]))};
  AddLevelCap(builder, body, corners[0].z, -1, kFaceTagBottom, curves, loop);
}

void AddTopFace(GBodyBuilder& builder, CBrepBody* body, bool sloped, double tanLean,
                CArc2d* leftTop, CArc2d* rightTop, double width, CVec3<double>* corners,
                double startTop, double endTop, bool startDegenerate, bool endDegenerate) {
  const WallFaceLoop loop = TopFaceLoop(startDegenerate, endDegenerate);
  if (sloped) {
    // From the start of the left side along it, across the wall to the right.
    const double h1 = std::max(startTop, endTop);
    const int s = leftTop->ClockSign();
    const double radius = leftTop->Radius() - (startTop - h1) * s * tanLean;
    AddSlopedCapFace(builder, body, leftTop, leftTop->StartPoint(), startTop, s, radius,
                     endTop - startTop, (startTop - endTop) * s * tanLean, -width, width,
                     kFaceTagTop, loop);
    return;
  }
  leftTop->Reverse();
  CCurve2d* leftCurve = leftTop->Clone();
  leftTop->Reverse();
  CCurve2d* curves[4] = {leftCurve, new CLine2d(Plan(corners[4]), Plan(corners[7])),
                         rightTop->Clone(), new CLine2d(Plan(corners[6]), Plan(corners[5]))};
  AddLevelCap(builder, body, corners[4].z, 1, kFaceTagTop, curves, loop);
}

void RuledCorners(const CSurface* s, CVec2<double>* uv) {
  uv[0] = {s->StartU(), s->StartV()};
  uv[1] = {s->EndU(), s->StartV()};
  uv[2] = {s->EndU(), s->EndV()};
  uv[3] = {s->StartU(), s->EndV()};
}

void AddRuledSideLoop(GBodyBuilder& builder, CBrepBody* body, int face, const CVec2<double>* uv,
                      const WallFaceLoop& loop, int collapsedEdge, CVec2<double>* collapsedAt) {
  if (loop.n == 4) {
    AddCornerLoop(builder, body, face, uv, loop);
    return;
  }
  CVec2<double> p[4];
  for (int i = 0; i < 4; ++i) p[i] = uv[loop.corners[i]];
  bool senses[5] = {loop.senses[0], loop.senses[1], loop.senses[2], true, false};
  int edges[5] = {loop.edges[0], loop.edges[1], loop.edges[2], collapsedEdge, collapsedEdge};
  CCurve2d* curves[5] = {new CLine2d(p[0], p[1]), new CLine2d(p[1], p[2]), new CLine2d(p[2], p[3]),
                         new CLine2d(p[3], p[0]), new CLine2d(p[0], p[0])};
  AddOutLoop(body, face, curves, senses, edges, 5);
  *collapsedAt = p[0];
}

bool AddOutLoop(CBrepBody* body, int face, CCurve2d* const* curves, bool* const senses,
                int* const edges, int n) {
  auto releaseCurves = [&] {
    for (int i = 0; i < n; ++i) ReleaseObject(curves[i]);
  };
  if (!body) {
    releaseCurves();
    return false;
  }
  CFace* target = body->GetFace(face);
  CLoopEx* loop = target ? target->GetLoopEx(target->AddLoop()) : nullptr;
  if (!loop) {
    releaseCurves();
    return true;
  }
  for (int i = 0; i < n; ++i) loop->AddCurve(curves[i], edges[i], senses[i], false);
  FitFaceRanges(target, loop->Box());
  return true;
}

bool AddSeamRectangleOutLoop(CBrepBody* body, int face, CVec2<double>* uv, bool* senses,
                             int* edges) {
  if (!body) return false;
  CFace* target = body->GetFace(face);
  CLoopEx* loop = target ? target->GetLoopEx(target->AddLoop()) : nullptr;
  if (!loop) return true;
  // Bottom, seam, top, seam again (the seam bounds the face on both sides).
  const int edgeOf[4] = {edges[0], edges[2], edges[1], edges[2]};
  for (int i = 0; i < 4; ++i)
    loop->AddCurve(new CLine2d(uv[i], uv[(i + 1) % 4]), edgeOf[i], senses[i], false);
  CBox2<double> box;
  for (int i = 0; i < 4; ++i) box.Add(uv[i]);
  loop->SetBox(box);
  FitFaceRanges(target, box);
  return true;
}

}  // namespace ormo
