#include <algorithm>
#include <array>

#include "archi/wall_layout.h"
#include "ormo/frame.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"

namespace ormo {
namespace {

CVec2<double> Plan(const CVec3<double>& p) { return {p.x, p.y}; }

int AddTaggedFace(GBodyBuilder& builder, CBrepBody* body, CSurface* surface, int tag) {
  const int face = body->AddFace(surface, true, false);
  AddFaceTag(builder.FaceTags(), body, tag);
  return face;
}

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
                     std::array<CVec3<double>, 4> loop, bool* senses, int* edges) {
  CPlane* plane = new CPlane;
  plane->Create3Point(p0, p1, p2);
  const int face = AddTaggedFace(builder, body, plane, tag);
  CVec2<double> uv[4];
  for (int i = 0; i < 4; ++i) uv[i] = plane->GetProjectivePoint(loop[i]);
  builder.AddRectangleOutloop(body, face, uv, senses, edges, 4);
}

// The level bottom or top: a plane at height z with the given second axis, bounded by the four
// curves (taken over).
void AddLevelCap(GBodyBuilder& builder, CBrepBody* body, double z, double yAxis, int tag,
                 CCurve2d* const* curves, bool* senses, int* edges) {
  CPlane* plane = new CPlane({0, 0, z}, {1, 0, 0}, {0, yAxis, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  const int face = AddTaggedFace(builder, body, plane, tag);
  AddOutLoop(body, face, curves, senses, edges, 4);
}

// The parameter ranges of a helicoid face, corner by corner: (StartU, EndV), (StartU, StartV),
// (EndU, StartV), (EndU, EndV).
void HelicoidCorners(const CSurface* surface, CVec2<double>* uv) {
  uv[0] = {surface->StartU(), surface->EndV()};
  uv[1] = {surface->StartU(), surface->StartV()};
  uv[2] = {surface->EndU(), surface->StartV()};
  uv[3] = {surface->EndU(), surface->EndV()};
}

// The helicoid under or over a sloped wall along one side arc: from the frame at `from` along
// the arc, its radius at the frame height r', per unit of its parameter rising `rise` and
// growing `rate`; a wall thicker than four times r' is carried on its middle line instead,
// the profile then running from -thickness/2 to thickness/2 in the same direction.
CSurface* SlopedCap(const CArc2d* arc, const CCoord3<double>& frame, int sign, double radius,
                    double heightChange, double radiusChange, double profileEnd, double thickness) {
  double length = arc->RotateAngle() * radius;
  double rate = radiusChange / length;
  double profileStart = 0;
  if (thickness > 4 * radius) {
    const double middle = radius + thickness / 2;
    length *= middle / radius;
    rate *= radius / middle;
    radius = middle;
    profileStart -= profileEnd / 2;
    profileEnd /= 2;
  }
  return CreateWallHelicoid(frame, radius, CInterval<double>(0, length), sign,
                            heightChange / length, rate, profileStart, profileEnd);
}

}  // namespace

void AddLeftFace(GBodyBuilder& builder, CBrepBody* body, CArc2d* left, CSurface* surface,
                 const CCoord3<double>& frame, double startBottom, double startTop,
                 double endBottom, double endTop, bool startDegenerate, bool endDegenerate) {
  // Reversed, the left arc starts over the wall's end.
  left->Reverse();
  const double u0 = left->StartT();
  const double u1 = left->EndT();
  const double z0 = frame.origin.z;
  const int face = AddTaggedFace(builder, body, surface, kFaceTagLeft);
  if (!startDegenerate) {
    CVec2<double> uv[4] = {
        {u0, endBottom - z0}, {u1, startBottom - z0}, {u1, startTop - z0}, {u0, endTop - z0}};
    bool senses[4] = {false, true, true, false};
    int edges[4] = {0, 4, 3, 7};
    builder.AddRectangleOutloop(body, face, uv, senses, edges, endDegenerate ? 3 : 4);
  } else if (!endDegenerate) {
    CVec2<double> uv[3] = {{u1, startTop - z0}, {u0, endTop - z0}, {u0, endBottom - z0}};
    bool senses[3] = {true, false, false};
    int edges[3] = {3, 5, 0};
    builder.AddRectangleOutloop(body, face, uv, senses, edges, 3);
  }
  left->Reverse();
}

void AddRightFace(GBodyBuilder& builder, CBrepBody* body, CArc2d* right, CSurface* surface,
                  const CCoord3<double>& frame, double startBottom, double startTop,
                  double endBottom, double endTop, bool startDegenerate, bool endDegenerate) {
  const double u0 = right->StartT();
  const double u1 = right->EndT();
  const double z0 = frame.origin.z;
  const int face = AddTaggedFace(builder, body, surface, kFaceTagRight);
  if (!endDegenerate) {
    CVec2<double> uv[4] = {
        {u0, startBottom - z0}, {u1, endBottom - z0}, {u1, endTop - z0}, {u0, startTop - z0}};
    bool senses[4] = {true, true, false, false};
    int edges[4] = {1, startDegenerate ? 4 : 6, 2, 5};
    builder.AddRectangleOutloop(body, face, uv, senses, edges, startDegenerate ? 3 : 4);
  } else if (!startDegenerate) {
    CVec2<double> uv[3] = {{u1, endTop - z0}, {u0, startTop - z0}, {u0, startBottom - z0}};
    bool senses[3] = {false, false, true};
    int edges[3] = {2, 5, 1};
    builder.AddRectangleOutloop(body, face, uv, senses, edges, 3);
  }
}

void AddStartFace(GBodyBuilder& builder, CBrepBody* body, CVec3<double>* corners,
                  bool startDegenerate, bool endDegenerate) {
  if (startDegenerate) return;
  const CVec3<double>* p = corners;
  bool senses[4] = {true, true, false, false};
  int edges[4] = {endDegenerate ? 6 : 8, 5, endDegenerate ? 8 : 11, 4};
  AddEndPlaneFace(builder, body, kFaceTagStart, p[0], p[3], p[4], {p[0], p[3], p[7], p[4]}, senses,
                  edges);
}

void AddEndFace(GBodyBuilder& builder, CBrepBody* body, CVec3<double>* corners,
                bool startDegenerate, bool endDegenerate) {
  if (endDegenerate) return;
  const CVec3<double>* p = corners;
  bool senses[4] = {false, true, true, false};
  int edges[4] = {9, 7, 10, 6};
  if (startDegenerate) {
    edges[0] = 7;
    edges[1] = 5;
    edges[2] = 8;
    edges[3] = 4;
  }
  AddEndPlaneFace(builder, body, kFaceTagEnd, p[2], p[1], p[6], {p[2], p[1], p[5], p[6]}, senses,
                  edges);
}

void AddBottomFace(GBodyBuilder& builder, CBrepBody* body, bool sloped, double tanLean,
                   CArc2d* left, CArc2d* right, double thickness, CVec3<double>* corners,
                   double startBottom, double endBottom, bool startDegenerate, bool endDegenerate) {
  const bool bothEnds = !startDegenerate && !endDegenerate;
  int edges[4] = {0, bothEnds ? 9 : 7, 1, bothEnds ? 8 : 6};
  bool senses[4] = {true, true, false, false};
  if (sloped) {
    // From the end of the left side back to its start, across the wall to the right.
    const double h0 = std::min(startBottom, endBottom);
    const int s = left->ClockSign();
    const double radius = left->Radius() - (endBottom - h0) * s * tanLean;
    const CCoord3<double> frame = WallArcFrame(left, left->EndPoint(), endBottom);
    CSurface* surface = SlopedCap(left, frame, -s, radius, startBottom - endBottom,
                                  (endBottom - startBottom) * s * tanLean, thickness, thickness);
    const int face = AddTaggedFace(builder, body, surface, kFaceTagBottom);
    CVec2<double> uv[4];
    HelicoidCorners(surface, uv);
    builder.AddRectangleOutloop(body, face, uv, senses, edges, 4);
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
  AddLevelCap(builder, body, corners[0].z, -1, kFaceTagBottom, curves, senses, edges);
}

void AddTopFace(GBodyBuilder& builder, CBrepBody* body, bool sloped, double tanLean,
                CArc2d* leftTop, CArc2d* rightTop, double thickness, CVec3<double>* corners,
                double startTop, double endTop, bool startDegenerate, bool endDegenerate) {
  int edges[4] = {3, 11, 2, 10};
  if (startDegenerate) {
    edges[1] = 6;
    edges[3] = 8;
  } else if (endDegenerate) {
    edges[1] = 8;
    edges[3] = 7;
  }
  bool senses[4] = {false, true, true, false};
  if (sloped) {
    // From the start of the left side along it, across the wall to the right.
    const double h1 = std::max(startTop, endTop);
    const int s = leftTop->ClockSign();
    const double radius = leftTop->Radius() - (startTop - h1) * s * tanLean;
    const CCoord3<double> frame = WallArcFrame(leftTop, leftTop->StartPoint(), startTop);
    CSurface* surface = SlopedCap(leftTop, frame, s, radius, endTop - startTop,
                                  (startTop - endTop) * s * tanLean, -thickness, thickness);
    const int face = AddTaggedFace(builder, body, surface, kFaceTagTop);
    CVec2<double> uv[4];
    HelicoidCorners(surface, uv);
    builder.AddRectangleOutloop(body, face, uv, senses, edges, 4);
    return;
  }
  leftTop->Reverse();
  CCurve2d* leftCurve = leftTop->Clone();
  leftTop->Reverse();
  CCurve2d* curves[4] = {leftCurve, new CLine2d(Plan(corners[4]), Plan(corners[7])),
                         rightTop->Clone(), new CLine2d(Plan(corners[6]), Plan(corners[5]))};
  AddLevelCap(builder, body, corners[4].z, 1, kFaceTagTop, curves, senses, edges);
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
