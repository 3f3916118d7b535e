// Arc walls whose top or bottom is cut by planes that tilt across the wall, assembled face by
// face on the six-face wall layout. A cut side takes its edges from the plane's intersections
// with the two side surfaces; a kept side is the ordinary arc wall's.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "archi/wall_layout.h"
#include "archi/walls/walls_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"

namespace ormo {
namespace {

// Indices of the four intersection records.
enum { kBottomLeft = 0, kBottomRight = 1, kTopLeft = 2, kTopRight = 3 };

// The record of a kept side's edge: its 3-D curve and its straight image on the side surface.
CSurfSurfInt* KeptSideRecord(CCurve3d* curve, const CVec2<double>& from, const CVec2<double>& to) {
  CSurfSurfInt* record = new CSurfSurfInt;
  record->kind = 0;
  record->SetCurves(curve, nullptr, new CLine2d(from, to));
  return record;
}

// A face on surface whose four-sided loop is two records' curves joined by segments: first,
// first end -> second start, second, second end -> first start; the edges and senses those of
// the layout's loop. The face's index.
int AddJoinedFace(GBodyBuilder& builder, CBrepBody* body, CSurface* surface, int tag,
                  CCurve2d* first, CCurve2d* second, const WallFaceLoop& loop) {
  const int face = AddTaggedFace(builder, body, surface, tag);
  CCurve2d* curves[4] = {first, new CLine2d(first->EndPoint(), second->StartPoint()), second,
                         new CLine2d(second->EndPoint(), first->StartPoint())};
  bool senses[4] = {loop.senses[0], loop.senses[1], loop.senses[2], loop.senses[3]};
  int edges[4] = {loop.edges[0], loop.edges[1], loop.edges[2], loop.edges[3]};
  AddOutLoop(body, face, curves, senses, edges, 4);
  return face;
}

// The single intersection curve of the cutting plane a and the side surface b, turned to run
// along dir; its 3-D curve joins the edge list.
bool IntersectAlong(CSurfSurfIntersector& intersector, const CSurface* a, const CVec3<double>& dir,
                    const CSurface* b, CSurfSurfInt*& record, std::vector<CCurve3d*>& curves) {
  intersector.Intersect(a, b, &record);
  if (!record || record->next || record->kind != 0 || !record->curve || !record->pcurve1 ||
      !record->pcurve2)
    return false;
  if ((record->curve->EndPoint() - record->curve->StartPoint()) * dir <= 0) record->Reverse();
  curves.push_back(record->curve);
  return true;
}

// The cutting plane of one side: through the base surface's points at the wall's two ends
// (heights measured from z0, the surface's base), along the chord dir between them.
CPlane* CuttingPlane(CSurface* baseSurface, const CArc2d* arc, double z0, double startHeight,
                     double endHeight, const CVec3<double>& normal, bool bottom,
                     CVec3<double>& dir) {
  const CVec3<double> g0 = baseSurface->GetPoint(arc->StartT(), startHeight - z0);
  const CVec3<double> g1 = baseSurface->GetPoint(arc->EndT(), endHeight - z0);
  dir = g1 - g0;
  CVec3Normalize(dir, DBL_EPSILON);
  return CreateCuttingPlane(dir, g0, normal, bottom);
}

// What the faces of a cut wall are made from: the four intersection records, the side
// surfaces, the cutting planes (null where that side is kept), the side arcs at the bottom and
// top, and the heights and slopes of a kept bottom or top.
struct CutWallFaces {
  CSurfSurfInt* const* records;
  CSurface* leftSurface;
  CSurface* rightSurface;
  CSurface* bottomPlane;
  CSurface* topPlane;
  CArc2d* c1;
  CArc2d* c2;
  CArc2d* leftTop;
  CArc2d* rightTop;
  bool slopedBottom;
  bool slopedTop;
  double tanLean;
  double startBottom;
  double endBottom;
  double startTop;
  double endTop;
};

// The six faces on the wall layout (left, start, right, end, bottom, top), a cut side's face
// bounded by its two intersection curves, then the edges; null when a side face's loop is not
// strictly valid or the body fails its check.
CBrepBody* AssembleCutWall(GBodyBuilder& builder, const CutWallFaces& w,
                           std::vector<CCurve3d*>& curves, CVec3<double>* corners) {
  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(builder.FaceTags(), body); });
  builder.FaceTags().clear();

  w.records[kBottomLeft]->pcurve2->Reverse();
  const int leftFace =
      AddJoinedFace(builder, body, w.leftSurface, kFaceTagLeft, w.records[kBottomLeft]->pcurve2,
                    w.records[kTopLeft]->pcurve2, LeftFaceLoop(false, false));
  if (!body->GetFace(leftFace)->IsStrictlyValid()) return nullptr;
  AddStartFace(builder, body, corners, false, false);
  w.records[kTopRight]->pcurve2->Reverse();
  const int rightFace =
      AddJoinedFace(builder, body, w.rightSurface, kFaceTagRight, w.records[kBottomRight]->pcurve2,
                    w.records[kTopRight]->pcurve2, RightFaceLoop(false, false));
  if (!body->GetFace(rightFace)->IsStrictlyValid()) return nullptr;
  AddEndFace(builder, body, corners, false, false);
  if (w.bottomPlane) {
    w.records[kBottomRight]->pcurve1->Reverse();
    AddJoinedFace(builder, body, w.bottomPlane, kFaceTagBottom, w.records[kBottomLeft]->pcurve1,
                  w.records[kBottomRight]->pcurve1, BottomFaceLoop(false, false));
  } else {
    AddBottomFace(builder, body, w.slopedBottom, w.tanLean, w.c1, w.c2, SideArcsWidth(w.c1, w.c2),
                  corners, w.startBottom, w.endBottom, false, false);
  }
  if (w.topPlane) {
    w.records[kTopLeft]->pcurve1->Reverse();
    AddJoinedFace(builder, body, w.topPlane, kFaceTagTop, w.records[kTopLeft]->pcurve1,
                  w.records[kTopRight]->pcurve1, TopFaceLoop(false, false));
  } else {
    AddTopFace(builder, body, w.slopedTop, w.tanLean, w.leftTop, w.rightTop,
               SideArcsWidth(w.c1, w.c2), corners, w.startTop, w.endTop, false, false);
  }
  AddWallEdges(body, curves, corners, false, false);
  return CheckedWallBody(body);
}

}  // namespace

CBody* GArchiBodyBuilder::CutBrepWallBody(CArc2d* arc, const HorizontalOffsets& offsets,
                                          double lean, double startBottom, double startTop,
                                          double endBottom, double endTop, bool keepTop,
                                          bool keepBottom, const CVec3<double>& topNormal,
                                          const CVec3<double>& bottomNormal) {
  auto equal = [](double a, double b) { return DoubleIsEqual(a, b, g_DistEpsilon); };
  if (equal(startBottom, startTop) || equal(endBottom, endTop)) return nullptr;
  CCurve2d* left = arc->Clone();
  CCurve2d* right = arc->Clone();
  ScopeGuard releaseSides([&] {
    ReleaseObject(left);
    ReleaseObject(right);
  });
  if (!left->Offset(offsets.left) || !right->Offset(offsets.right)) return nullptr;
  CArc2d* c1 = static_cast<CArc2d*>(left);
  CArc2d* c2 = static_cast<CArc2d*>(right);
  const bool slopedBottom = !equal(startBottom, endBottom);
  const bool slopedTop = !equal(startTop, endTop);
  const double lo = std::min(startBottom, endBottom);
  const double hi = std::max(startTop, endTop);
  const double tanLean = std::tan(lean);

  CSurfSurfIntersector intersector;
  CSurfSurfInt* records[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<CCurve3d*> curves;
  curves.reserve(12);
  // The side surfaces of the base arc and both sides; their top arcs go with the holders.
  const WallSide baseSide(arc, false, lean, lo, hi);
  const WallSide leftSide(c1, true, lean, lo, hi);
  const WallSide rightSide(c2, false, lean, lo, hi);
  CSurface* baseSurface = baseSide.surface.Get();
  CSurface* leftSurface = leftSide.surface.Get();
  CSurface* rightSurface = rightSide.surface.Get();
  CArc2d* leftTop = leftSide.topArc;
  CArc2d* rightTop = rightSide.topArc;
  // The records hold their curves by reference, as do the loops and edges that share them, so
  // clearing the records releases nothing that a face or an edge still uses.
  ScopeGuard releaseCutWallData([&] {
    for (CSurfSurfInt*& record : records) {
      CSurfSurfIntersector::ClearSurfSurfInt(record);
      record = nullptr;
    }
  });
  const double z0 = baseSide.frame.origin.z;
  const double reach = 100 * std::fabs(hi - lo);

  // The start and end parameters of the left side in the direction of its surface.
  c1->Reverse();
  const double u0 = c1->StartT();
  const double u1 = c1->EndT();
  c1->Reverse();
  const double t0 = c2->StartT();
  const double t1 = c2->EndT();

  RefPtr<CSurface> bottomPlane;
  if (!keepBottom) {
    CVec3<double> dir;
    bottomPlane.Assign(
        CuttingPlane(baseSurface, arc, z0, startBottom, endBottom, bottomNormal, true, dir));
    if (bottomPlane) {
      ExtendSurfaceRangeV(leftSurface, -reach);
      ExtendSurfaceRangeV(rightSurface, -reach);
      if (!IntersectAlong(intersector, bottomPlane.Get(), dir, leftSurface, records[kBottomLeft],
                          curves) ||
          !IntersectAlong(intersector, bottomPlane.Get(), dir, rightSurface, records[kBottomRight],
                          curves))
        return nullptr;
    }
  }
  if (!bottomPlane) {
    AddBottomEdges(curves, slopedBottom, tanLean, c1, c2, startBottom, endBottom);
    records[kBottomLeft] = KeptSideRecord(curves[0], {u1, startBottom - z0}, {u0, endBottom - z0});
    records[kBottomRight] = KeptSideRecord(curves[1], {t0, startBottom - z0}, {t1, endBottom - z0});
  }
  RefPtr<CSurface> topPlane;
  if (!keepTop) {
    CVec3<double> dir;
    topPlane.Assign(CuttingPlane(baseSurface, arc, z0, startTop, endTop, topNormal, false, dir));
    if (topPlane) {
      ExtendSurfaceRangeV(leftSurface, reach);
      ExtendSurfaceRangeV(rightSurface, reach);
      if (!IntersectAlong(intersector, topPlane.Get(), dir, rightSurface, records[kTopRight],
                          curves) ||
          !IntersectAlong(intersector, topPlane.Get(), dir, leftSurface, records[kTopLeft], curves))
        return nullptr;
    }
  }
  if (!topPlane) {
    AddTopEdges(curves, slopedTop, tanLean, leftTop, rightTop, startTop, endTop);
    records[kTopRight] = KeptSideRecord(curves[2], {t0, startTop - z0}, {t1, endTop - z0});
    records[kTopLeft] = KeptSideRecord(curves[3], {u1, startTop - z0}, {u0, endTop - z0});
  }
  CVec3<double> corners[8];
  GetWallCorners(curves, corners);

  const CutWallFaces faces{records,        leftSurface,  rightSurface, bottomPlane.Get(),
                           topPlane.Get(), c1,           c2,           leftTop,
                           rightTop,       slopedBottom, slopedTop,    tanLean,
                           startBottom,    endBottom,    startTop,     endTop};
  return AssembleCutWall(*this, faces, curves, corners);
}

}  // namespace ormo
