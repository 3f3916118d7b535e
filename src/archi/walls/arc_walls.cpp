// Arc walls that lean or slope, assembled face by face on the six-face wall layout; full
// circles of constant height as a ring of four faces; full circles whose heights change as two
// united halves.

#include <algorithm>
#include <cmath>
#include <vector>

#include "archi/wall_layout.h"
#include "archi/walls/walls_internal.h"
#include "frame/messages.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"

namespace ormo {
namespace {

// Both circles' faces of the ring: the loop of the side face on its cone, from the points of
// the ordinary side face, bound to the bottom circle, the seam, the top circle and the seam.
void AddRingSideLoop(GBodyBuilder& builder, CBrepBody* body, int face, CArc2d* arc, bool isLeft,
                     double z0, double bottom, double top, int bottomEdge, int topEdge,
                     int seamEdge) {
  // The left circle's surface runs against the wall: its bottom and top run against their
  // edges, the seam along it at the circle's start.
  if (isLeft) arc->Reverse();
  CVec2<double> uv[4] = {{arc->StartT(), bottom - z0},
                         {arc->EndT(), bottom - z0},
                         {arc->EndT(), top - z0},
                         {arc->StartT(), top - z0}};
  bool senses[4] = {!isLeft, true, isLeft, false};
  int edges[4] = {bottomEdge, seamEdge, topEdge, seamEdge};
  builder.AddRectangleOutloop(body, face, uv, senses, edges, 4);
  if (isLeft) arc->Reverse();
}

// One circle of the ring's bottom or top as a loop of its own.
void AddCircleLoop(CFace* face, CCurve2d* circle, int edge, bool sense) {
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  loop->AddCurve(circle, edge, sense, false);
}

// The plane of the ring's bottom (facing down: second axis -Y) or top, with its two circles:
// the outer one first. Boxes from the outer loop.
void AddRingCap(GBodyBuilder& builder, CBrepBody* body, double z, bool bottom, CCurve2d* outer,
                int outerEdge, bool outerSense, CCurve2d* inner, int innerEdge, bool innerSense) {
  CPlane* plane = new CPlane({0, 0, z}, {1, 0, 0}, {0, bottom ? -1.0 : 1.0, 0}, {-1e100, 1e100},
                             {-1e100, 1e100});
  CFace* face =
      body->GetFace(AddTaggedFace(builder, body, plane, bottom ? kFaceTagBottom : kFaceTagTop));
  AddCircleLoop(face, outer, outerEdge, outerSense);
  AddCircleLoop(face, inner, innerEdge, innerSense);
  const CBox2<double> box = face->GetLoop(0)->Box();
  face->SetBox(box);
  plane->SetRangeU(box.min.x, box.max.x);
  plane->SetRangeV(box.min.y, box.max.y);
  face->SetBox3d(plane->Box());
}

CVec3<double> Lifted(const CVec2<double>& p, double z) { return {p.x, p.y, z}; }

}  // namespace

bool CanBuildArcWallSlopeTest(double innerRadius, double signedLean, double startBottom,
                              double startTop, double endBottom, double endTop) {
  if (signedLean <= 1e-12) return true;
  const double span = std::max(startTop, endTop) - std::min(startBottom, endBottom);
  return !(span > std::tan(kPi / 2 - signedLean) * innerRadius - 1e-12);
}

int ArcWallFaceRole(const CFace* face, const CVec2<double>& centre, int clockSign) {
  const CSurface* surface = face->Surface();
  const CVec2<double> mid = face->Box().Center();
  const CVec3<double> p = surface->GetPoint(mid.x, mid.y);
  CVec3<double> normal = surface->GetNormal(mid.x, mid.y);
  if (!face->GetSameDir()) normal = normal * -1.0;
  // The wall's direction at p, and its left.
  const CVec2<double> radial{p.x - centre.x, p.y - centre.y};
  const CVec3<double> along =
      CVec3<double>{-radial.y, radial.x, 0} * static_cast<double>(clockSign);
  const CVec3<double> leftward = CVec3<double>{0, 0, 1} ^ along;
  const int type = surface->Type();
  if (type == kSurfaceCylinder || type == kSurfaceCone)
    return normal * leftward > 0 ? kFaceTagLeft : kFaceTagRight;
  const double alongLength = along.Length();
  const double vertical = std::fabs(normal.z) * alongLength;
  const double lengthwise = std::fabs(normal * along);
  if (vertical >= lengthwise) return normal.z < 0 ? kFaceTagBottom : kFaceTagTop;
  return normal * along < 0 ? kFaceTagStart : kFaceTagEnd;
}

bool GArchiBodyBuilder::CanBuildArcWall(CArc2d* arc, double leftOffset, double thickness,
                                        double lean, double startBottom, double startTop,
                                        double endBottom, double endTop) {
  if (!WallValuesAccepted(arc, leftOffset, thickness, lean, startBottom, startTop, endBottom,
                          endTop))
    return false;
  if (std::fabs(lean) > 1e-12) {
    // The inner side's radius as the builder's offset side arcs have it (CArc2d::Offset).
    const HorizontalOffsets offsets = WallHorizontalOffsets(leftOffset, thickness, lean);
    const int s = arc->ClockSign();
    const double r = arc->Radius();
    const double inner = std::min(r - s * offsets.left, r - s * offsets.right);
    return CanBuildArcWallSlopeTest(inner, s * lean, startBottom, startTop, endBottom, endTop);
  }
  return true;
}

CBrepBody* GArchiBodyBuilder::BuildBrepWallBody(CArc2d* left, CArc2d* right, double lean,
                                                double startBottom, double startTop,
                                                double endBottom, double endTop) {
  ErrorCode error;
  auto equal = [](double a, double b) { return DoubleIsEqual(a, b, g_DistEpsilon); };
  if (!DoubleIsEqual(lean, 0.0, g_AngleEpsilon)) {
    const int s = left->ClockSign();
    const double rmin = std::min(left->Radius(), right->Radius());
    if (!CanBuildArcWallSlopeTest(rmin, s * lean, startBottom, startTop, endBottom, endTop))
      return RejectInput(error, 4);
    if (equal(startBottom, endBottom) && equal(startTop, endTop) && left->IsClosed())
      return BuildClosedArcBrepWallBody(left, right, lean, startBottom, startTop, endBottom,
                                        endTop);
  }

  const bool bottomSloped = !equal(startBottom, endBottom);
  const bool topSloped = !equal(startTop, endTop);
  if (!bottomSloped) endBottom = startBottom;
  if (!topSloped) endTop = startTop;
  const bool startDegenerate = equal(startBottom, startTop);
  const bool endDegenerate = equal(endBottom, endTop);
  if (startDegenerate) startTop = startBottom;
  if (endDegenerate) endTop = endBottom;
  if (startDegenerate && endDegenerate) return RejectInput(error, kMsgZeroExtrudeHeight);
  const double h0 = std::min(startBottom, endBottom);
  const double h1 = std::max(startTop, endTop);
  const double tanLean = std::tan(lean);

  if (left->IsClosed() && (bottomSloped || topSloped) && !startDegenerate && !endDegenerate) {
    // A full circle whose heights change: two halves, the first up to the middle heights.
    CCurve2d* left2 = left->Subdivide(left->GetRange().Middle());
    CCurve2d* right2 = right->Subdivide(right->GetRange().Middle());
    ScopeGuard releaseHalves([&] {
      ReleaseObject(left2);
      ReleaseObject(right2);
    });
    CArc2d* secondLeft = dynamic_cast<CArc2d*>(left2);
    CArc2d* secondRight = dynamic_cast<CArc2d*>(right2);
    if (!secondLeft || !secondRight) return nullptr;
    const double hm = (startBottom + endBottom) / 2;
    const double hmt = (startTop + endTop) / 2;
    // The half whose lowest bottom is hm gets its arcs at that height.
    const double rL = left->Radius() - left->ClockSign() * (hm - h0) * tanLean;
    const double rR = right->Radius() - right->ClockSign() * (hm - h0) * tanLean;
    if (startBottom > endBottom) {
      left->SetRadius(rL);
      right->SetRadius(rR);
    } else {
      secondLeft->SetRadius(rL);
      secondRight->SetRadius(rR);
    }
    CBrepBody* first = BuildBrepWallBody(left, right, lean, startBottom, startTop, hm, hmt);
    if (!first) return nullptr;
    ScopeGuard releaseFirst([&] { ReleaseTaggedBody(FaceTags(), first); });
    const std::vector<int> firstTags = FaceTags()[first];
    CBrepBody* second =
        BuildBrepWallBody(secondLeft, secondRight, lean, hm, hmt, endBottom, endTop);
    if (!second) return nullptr;
    ScopeGuard releaseSecond([&] { ReleaseTaggedBody(FaceTags(), second); });
    const std::vector<int> secondTags = FaceTags()[second];
    return UniteWallHalves(first, firstTags, second, secondTags, left->CenterPt(),
                           left->ClockSign());
  }

  // Face-by-face assembly on the six-face layout.
  const WallSide leftSide(left, true, lean, h0, h1);
  const WallSide rightSide(right, false, lean, h0, h1);
  CArc2d* leftTop = leftSide.topArc;
  CArc2d* rightTop = rightSide.topArc;

  std::vector<CCurve3d*> curves;
  curves.reserve(12);
  AddBottomEdges(curves, bottomSloped, tanLean, left, right, startBottom, endBottom);
  AddTopEdges(curves, topSloped, tanLean, leftTop, rightTop, startTop, endTop);
  CVec3<double> corners[8];
  GetWallCorners(curves, corners);

  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(FaceTags(), body); });
  FaceTags().clear();
  AddLeftFace(*this, body, left, leftSide.surface.Get(), leftSide.frame, startBottom, startTop,
              endBottom, endTop, startDegenerate, endDegenerate);
  AddStartFace(*this, body, corners, startDegenerate, endDegenerate);
  AddRightFace(*this, body, right, rightSide.surface.Get(), rightSide.frame, startBottom, startTop,
               endBottom, endTop, startDegenerate, endDegenerate);
  AddEndFace(*this, body, corners, startDegenerate, endDegenerate);
  const double width = SideArcsWidth(left, right);
  AddBottomFace(*this, body, bottomSloped, tanLean, left, right, width, corners, startBottom,
                endBottom, startDegenerate, endDegenerate);
  AddTopFace(*this, body, topSloped, tanLean, leftTop, rightTop, width, corners, startTop, endTop,
             startDegenerate, endDegenerate);
  AddWallEdges(body, curves, corners, startDegenerate, endDegenerate);
  return CheckedWallBody(body);
}

CBrepBody* GArchiBodyBuilder::UniteWallHalves(CBrepBody* first, const std::vector<int>& firstTags,
                                              CBrepBody* second, const std::vector<int>& secondTags,
                                              const CVec2<double>& centre, int clockSign) {
  CBooleanOperate unite(true, true, true, true);
  CBrepBody* result = unite.Unite(first, second, 0);
  if (!result) return nullptr;
  FaceTags().clear();
  for (int i = 0; i < result->FaceCount(); ++i) {
    int source = 0;
    int index = 0;
    unite.GetFaceSourceIndex(0, i, &source, &index);
    const std::vector<int>* tags = source == 0 ? &firstTags : source == 1 ? &secondTags : nullptr;
    if (tags && index >= 0 && index < static_cast<int>(tags->size()))
      AddFaceTag(FaceTags(), result, (*tags)[index]);
    else
      // A face that the union made without a source gets the tag of its role, so that the
      // list stays as long as the face list.
      AddFaceTag(FaceTags(), result, ArcWallFaceRole(result->GetFace(i), centre, clockSign));
  }
  return result;
}

CBrepBody* GArchiBodyBuilder::BuildClosedArcBrepWallBody(CArc2d* left, CArc2d* right, double lean,
                                                         double startBottom, double startTop,
                                                         double endBottom, double endTop) {
  // Clockwise arcs, the outer circle handled first as A.
  const bool swapped = left->ClockSign() == 1;
  CArc2d* a = left;
  CArc2d* b = right;
  if (swapped) {
    left->Reverse();
    right->Reverse();
    a = right;
    b = left;
    lean = -lean;
  }
  ScopeGuard restoreArcs([&] {
    if (!swapped) return;
    left->Reverse();
    right->Reverse();
  });

  const WallSide sideA(a, true, lean, startBottom, startTop);
  const WallSide sideB(b, false, lean, startBottom, startTop);
  CArc2d* topA = sideA.topArc;
  CArc2d* topB = sideB.topArc;
  const CVec3<double> qa0 = Lifted(a->StartPoint(), startBottom);
  const CVec3<double> qa1 = Lifted(topA->StartPoint(), startTop);
  const CVec3<double> qb0 = Lifted(b->StartPoint(), startBottom);
  const CVec3<double> qb1 = Lifted(topB->StartPoint(), startTop);

  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(FaceTags(), body); });
  FaceTags().clear();
  // Face 0 on A's cone, face 1 on B's: bottom circle, seam, top circle, seam.
  const int faceA =
      AddTaggedFace(*this, body, sideA.surface.Get(), swapped ? kFaceTagRight : kFaceTagLeft);
  AddRingSideLoop(*this, body, faceA, a, true, sideA.frame.origin.z, startBottom, startTop, 0, 3,
                  4);
  const int faceB =
      AddTaggedFace(*this, body, sideB.surface.Get(), swapped ? kFaceTagLeft : kFaceTagRight);
  AddRingSideLoop(*this, body, faceB, b, false, sideB.frame.origin.z, startBottom, startTop, 1, 2,
                  5);

  // The bottom faces down: plan y reads as -v.
  CMatrix3<double> mirror;
  mirror(1, 1) = -1;
  CCurve2d* outerBottom = a->Clone();
  outerBottom->Transform(mirror);
  CCurve2d* innerBottom = b->Clone();
  innerBottom->Reverse();
  innerBottom->Transform(mirror);
  AddRingCap(*this, body, startBottom, true, outerBottom, 0, true, innerBottom, 1, false);
  CCurve2d* outerTop = topA->Clone();
  outerTop->Reverse();
  AddRingCap(*this, body, startTop, false, outerTop, 3, false, topB->Clone(), 2, true);

  std::vector<CCurve3d*> curves;
  AddBottomEdges(curves, false, 0, a, b, startBottom, endBottom);
  AddTopEdges(curves, false, 0, topA, topB, startTop, endTop);
  body->AddEdge(curves[0], faceA, 0, 0, 2, 0, 0, false);
  body->AddEdge(curves[1], faceB, 0, 0, 2, 1, 0, false);
  body->AddEdge(curves[2], faceB, 0, 2, 3, 1, 0, false);
  body->AddEdge(curves[3], faceA, 0, 2, 3, 0, 0, false);
  body->AddEdge(new CLine3d(qa0, qa1), faceA, 0, 1, faceA, 0, 3, false);
  body->AddEdge(new CLine3d(qb0, qb1), faceB, 0, 1, faceB, 0, 3, false);

  return CheckedWallBody(body);
}

}  // namespace ormo
