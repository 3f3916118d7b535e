#include "archi/wall_layout.h"

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// One edge record: faces, loops, coedge positions, as in CEdge::EdgeStru.
struct EdgeRecord {
  int face0, face1, loop0, loop1, coedge0, coedge1;
};

// Wall with both ends.
constexpr EdgeRecord kRecordsFull[] = {
    {0, 4, 0, 0, 0, 0}, {2, 4, 0, 0, 0, 2}, {2, 5, 0, 0, 2, 2}, {0, 5, 0, 0, 2, 0},
    {0, 1, 0, 0, 1, 3}, {1, 2, 0, 0, 1, 3}, {2, 3, 0, 0, 1, 3}, {3, 0, 0, 0, 1, 3},
    {1, 4, 0, 0, 0, 3}, {3, 4, 0, 0, 0, 1}, {3, 5, 0, 0, 2, 3}, {1, 5, 0, 0, 2, 1},
};

// Zero height at the start: no start face, the start bottom cross shared by bottom and top.
constexpr EdgeRecord kRecordsNoStart[] = {
    {0, 3, 0, 0, 2, 0}, {1, 3, 0, 0, 0, 2}, {1, 4, 0, 0, 2, 2},
    {0, 4, 0, 0, 0, 0}, {1, 2, 0, 0, 1, 3}, {0, 2, 0, 0, 1, 1},
    {3, 4, 0, 0, 3, 1}, {2, 3, 0, 0, 0, 1}, {2, 4, 0, 0, 2, 3},
};

// Zero height at the end: no end face, the end bottom cross shared by bottom and top.
constexpr EdgeRecord kRecordsNoEnd[] = {
    {0, 3, 0, 0, 0, 0}, {2, 3, 0, 0, 2, 2}, {2, 4, 0, 0, 0, 2},
    {0, 4, 0, 0, 2, 0}, {0, 1, 0, 0, 1, 3}, {1, 2, 0, 0, 1, 1},
    {1, 3, 0, 0, 0, 3}, {3, 4, 0, 0, 1, 3}, {1, 4, 0, 0, 2, 1},
};

template <std::size_t N>
void AppendRecords(std::vector<CEdge::EdgeStru>& records, const EdgeRecord (&table)[N]) {
  for (const EdgeRecord& r : table) {
    CEdge::EdgeStru s;
    s.faceIndex[0] = r.face0;
    s.faceIndex[1] = r.face1;
    s.loopIndex[0] = r.loop0;
    s.loopIndex[1] = r.loop1;
    s.coedgeIndex[0] = r.coedge0;
    s.coedgeIndex[1] = r.coedge1;
    records.push_back(s);
  }
}

// One long edge over a side arc: the arc laid flat at h1, or the spiral from h1 to h2 whose
// radius at height h is r - s·(h - h0)·tanLean.
CCurve3d* SideEdgeCurve(bool sloped, double tanLean, const CArc2d* arc, double h1, double h2,
                        double h0) {
  if (!sloped) return new CPlaneCurve3d({0, 0, h1}, {1, 0, 0}, {0, 1, 0}, arc);
  const int s = arc->ClockSign();
  const double radius = arc->Radius() - s * (h1 - h0) * tanLean;
  const double length = arc->RotateAngle() * radius;
  return new CSpiralLine(WallArcFrame(arc, arc->StartPoint(), h1), radius,
                         CInterval<double>(0, length), s, (h2 - h1) / length,
                         s * (h1 - h2) * tanLean / length);
}

}  // namespace

WallFaceLoop LeftFaceLoop(bool startDegenerate, bool endDegenerate) {
  // Over the wall's end at the bottom, to its start, up, back over the end at the top.
  if (startDegenerate) return {3, {2, 3, 0, 1}, {true, false, false, false}, {3, 5, 0, -1}};
  return {endDegenerate ? 3 : 4, {0, 1, 2, 3}, {false, true, true, false}, {0, 4, 3, 7}};
}

WallFaceLoop RightFaceLoop(bool startDegenerate, bool endDegenerate) {
  if (endDegenerate) return {3, {2, 3, 0, 1}, {false, false, true, false}, {2, 5, 1, -1}};
  if (startDegenerate) return {3, {0, 1, 2, 3}, {true, true, false, false}, {1, 4, 2, -1}};
  return {4, {0, 1, 2, 3}, {true, true, false, false}, {1, 6, 2, 5}};
}

WallFaceLoop StartFaceLoop(bool endDegenerate) {
  if (endDegenerate) return {4, {0, 1, 2, 3}, {true, true, false, false}, {6, 5, 8, 4}};
  return {4, {0, 1, 2, 3}, {true, true, false, false}, {8, 5, 11, 4}};
}

WallFaceLoop EndFaceLoop(bool startDegenerate) {
  if (startDegenerate) return {4, {0, 1, 2, 3}, {false, true, true, false}, {7, 5, 8, 4}};
  return {4, {0, 1, 2, 3}, {false, true, true, false}, {9, 7, 10, 6}};
}

WallFaceLoop BottomFaceLoop(bool startDegenerate, bool endDegenerate) {
  // With a zero-height end the end crosses are numbered 7 (end) and 6 (start).
  if (startDegenerate || endDegenerate)
    return {4, {0, 1, 2, 3}, {true, true, false, false}, {0, 7, 1, 6}};
  return {4, {0, 1, 2, 3}, {true, true, false, false}, {0, 9, 1, 8}};
}

WallFaceLoop TopFaceLoop(bool startDegenerate, bool endDegenerate) {
  // At a zero-height end the top closes along the bottom cross there.
  if (startDegenerate) return {4, {0, 1, 2, 3}, {false, true, true, false}, {3, 6, 2, 8}};
  if (endDegenerate) return {4, {0, 1, 2, 3}, {false, true, true, false}, {3, 8, 2, 7}};
  return {4, {0, 1, 2, 3}, {false, true, true, false}, {3, 11, 2, 10}};
}

void AddCornerLoop(GBodyBuilder& builder, CBrepBody* body, int face, const CVec2<double>* corners,
                   const WallFaceLoop& loop) {
  CVec2<double> uv[4];
  bool senses[4];
  int edges[4];
  for (int i = 0; i < loop.n; ++i) {
    uv[i] = corners[loop.corners[i]];
    senses[i] = loop.senses[i];
    edges[i] = loop.edges[i];
  }
  builder.AddRectangleOutloop(body, face, uv, senses, edges, loop.n);
}

int AddTaggedFace(GBodyBuilder& builder, CBrepBody* body, CSurface* surface, int tag) {
  const int face = body->AddFace(surface, true, false);
  AddFaceTag(builder.FaceTags(), body, tag);
  return face;
}

void SetEdgeStru(std::vector<CEdge::EdgeStru>& records, bool startDegenerate, bool endDegenerate) {
  if (startDegenerate && endDegenerate) return;
  if (startDegenerate)
    AppendRecords(records, kRecordsNoStart);
  else if (endDegenerate)
    AppendRecords(records, kRecordsNoEnd);
  else
    AppendRecords(records, kRecordsFull);
}

void GetWallCorners(const std::vector<CCurve3d*>& longEdges, CVec3<double>* corners) {
  corners[0] = longEdges[0]->StartPoint();
  corners[1] = longEdges[0]->EndPoint();
  corners[3] = longEdges[1]->StartPoint();
  corners[2] = longEdges[1]->EndPoint();
  corners[7] = longEdges[2]->StartPoint();
  corners[6] = longEdges[2]->EndPoint();
  corners[4] = longEdges[3]->StartPoint();
  corners[5] = longEdges[3]->EndPoint();
}

void AddWallEdges(CBrepBody* body, std::vector<CCurve3d*>& curves, const CVec3<double>* corners,
                  bool startDegenerate, bool endDegenerate) {
  const CVec3<double>* p = corners;
  if (!startDegenerate) {
    curves.push_back(new CLine3d(p[0], p[4]));
    curves.push_back(new CLine3d(p[3], p[7]));
  }
  if (!endDegenerate) {
    curves.push_back(new CLine3d(p[2], p[6]));
    curves.push_back(new CLine3d(p[1], p[5]));
  }
  curves.push_back(new CLine3d(p[0], p[3]));
  curves.push_back(new CLine3d(p[1], p[2]));
  if (!endDegenerate) curves.push_back(new CLine3d(p[5], p[6]));
  if (!startDegenerate) curves.push_back(new CLine3d(p[4], p[7]));

  std::vector<CEdge::EdgeStru> records;
  records.reserve(12);
  SetEdgeStru(records, startDegenerate, endDegenerate);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    if (i < records.size())
      body->AddEdge(new CEdge(curves[i], records[i], false));
    else
      curves[i]->Free();  // no record: both ends degenerate, which callers never build
  }
}

void GetWallSideFace(CArc2d* arc, bool isLeft, double lean, double baseHeight, double topHeight,
                     CSurface*& surface, CCoord3<double>& frame, CArc2d*& topArc) {
  // The left side's surface runs against the wall, so that its normal points out of the wall.
  if (isLeft) arc->Reverse();
  if (DoubleIsEqual(lean, 0.0, g_AngleEpsilon)) {
    frame = CCoord3Identity();
    CCylinder::CylinderStru s;
    s.rangeV = CInterval<double>(-1e100, 1e100);
    surface = new CCylinder(s, arc);
    topArc = arc;
  } else {
    const CVec2<double> centre = arc->CenterPt();
    const int sense = (isLeft ? -1 : 1) * arc->ClockSign();
    const double radius = arc->Radius();
    // Signed apex height above the base circle: the radius shrinks by tan(lean) per unit of
    // height on the side the wall leans toward.
    const double apex = std::tan(kPi / 2 - lean) * sense * radius;
    arc->SetCenterPt({0, 0});
    CBevel::BevelStru s;
    s.frame = CCoord3<double>({centre.x, centre.y, baseHeight}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    s.height = apex;
    s.rangeV = CInterval<double>(0, topHeight - baseHeight);
    frame = s.frame;
    CBevel* bevel = new CBevel(s, arc);
    surface = bevel;
    const double span = topHeight - baseHeight;
    auto plan = [](const CVec3<double>& p) { return CVec2<double>{p.x, p.y}; };
    if (arc->IsClosed()) {
      const CVec3<double> p = bevel->GetPoint(arc->StartT(), span);
      const double r = (plan(p) - centre).Length();
      const double theta0 = arc->GetAngle(arc->StartT());
      const double a = sense * r * theta0;
      const double b = sense * r * (theta0 + 2 * kPi);
      topArc = new CArc2d(centre, r, CInterval<double>(std::min(a, b), std::max(a, b)), sense);
    } else {
      const CVec2<double> ps = plan(bevel->GetPoint(arc->StartT(), span));
      const CVec2<double> pe = plan(bevel->GetPoint(arc->EndT(), span));
      const CVec2<double> pm = plan(bevel->GetPoint((arc->StartT() + arc->EndT()) / 2, span));
      // Both top arcs run from the wall's start to its end.
      topArc = isLeft ? new CArc2d(pe, ps, pm) : new CArc2d(ps, pe, pm);
    }
    arc->SetCenterPt(centre);
  }
  if (isLeft) arc->Reverse();
}

WallSide::WallSide(CArc2d* sideArc, bool isLeft, double lean, double baseHeight, double topHeight)
    : arc(sideArc) {
  CSurface* made = nullptr;
  GetWallSideFace(arc, isLeft, lean, baseHeight, topHeight, made, frame, topArc);
  surface.Assign(made);
}

WallSide::~WallSide() {
  if (topArc != arc) ReleaseObject(topArc);
}

void AddBottomEdges(std::vector<CCurve3d*>& edges, bool sloped, double tanLean, CArc2d* left,
                    CArc2d* right, double startBottom, double endBottom) {
  const double h0 = std::min(startBottom, endBottom);
  edges.push_back(SideEdgeCurve(sloped, tanLean, left, startBottom, endBottom, h0));
  edges.push_back(SideEdgeCurve(sloped, tanLean, right, startBottom, endBottom, h0));
}

void AddTopEdges(std::vector<CCurve3d*>& edges, bool sloped, double tanLean, CArc2d* leftTop,
                 CArc2d* rightTop, double startTop, double endTop) {
  const double h0 = std::max(startTop, endTop);
  edges.push_back(SideEdgeCurve(sloped, tanLean, rightTop, startTop, endTop, h0));
  edges.push_back(SideEdgeCurve(sloped, tanLean, leftTop, startTop, endTop, h0));
}

CCoord3<double> WallArcFrame(const CArc2d* arc, const CVec2<double>& toward, double z) {
  const CVec2<double> c = arc->CenterPt();
  CVec3<double> x{toward.x - c.x, toward.y - c.y, 0};
  CVec3TryNormalize(x, 1e-12);
  const CVec3<double> zAxis{0, 0, 1};
  return CCoord3<double>({c.x, c.y, z}, x, zAxis ^ x, zAxis);
}

CSurface* CreateWallHelicoid(const CCoord3<double>& frame, double radius,
                             const CInterval<double>& range, int sign, double rise,
                             double radiusRate, double profileStart, double profileEnd) {
  // The kernel's helicoid measures its profile radially outward; to the left of a spiral
  // turning with sign s is outward for s = -1 and inward for s = +1.
  const double k = sign > 0 ? -1.0 : 1.0;
  CLine2d profile({k * profileStart, 0}, {k * profileEnd, 0});
  return new CHelicoid(frame, radius, range, sign, rise, radiusRate, &profile);
}

void ExtendSurfaceRangeV(CSurface* surface, double d) {
  const int type = surface->Type();
  if (type != kSurfacePlane && type != kSurfaceCylinder && type != kSurfaceCone) return;
  CInterval<double> range = surface->GetRangeV();
  if (d < 0)
    range.low += d;
  else
    range.high += d;
  surface->SetRangeV(range);
}

}  // namespace ormo
