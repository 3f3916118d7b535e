// The slope down to an inclined plane built face by face: the base outline on the plane, the
// outline traced at the top, and one side face per top coedge between them. Faces and edges
// are numbered in advance (bottom_plane_slopes.h) so that every edge names both of its sides,
// side faces added later included, when it is added.
#include "earthwork_engine/bottom_plane_slopes.h"
#include "earthwork_engine/side_surfaces.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"

namespace ormo {
namespace {

// The numbering of one direct body, and the two outlines it joins.
struct DirectLayout {
  const CCoord3<double>& baseFrame;  // the bottom plane's frame (base outline's (u, v))
  CCoord3<double> topFrame;          // the request frame at the top level
  const CLoop* base;
  const CLoop* top;
  const std::vector<int>& edgeOf;
  int n0;  // base coedges
  int n;   // top coedges

  int Next(int k) const { return (k + 1) % n; }
  int Prev(int k) const { return (k + n - 1) % n; }
  bool IsConnector(int k) const { return edgeOf[k] < 0; }
  int LateralEdge(int k) const { return n0 + k; }
  int TopEdge(int k) const { return n0 + n + k; }
  int TopFace() const { return n + 1; }
  // The base edge whose start vertex the lateral edge at top coedge k's start runs from.
  int LateralBaseEdge(int k) const { return IsConnector(k) ? edgeOf[Next(k)] : edgeOf[k]; }

  CVec3<double> BasePoint(const CVec2<double>& p) const {
    return PointToFrameGlobal({p.x, p.y, 0}, baseFrame);
  }
  CVec3<double> TopPoint(const CVec2<double>& p) const {
    return PointToFrameGlobal({p.x, p.y, 0}, topFrame);
  }
  CVec3<double> BaseStart(int e) const { return BasePoint(base->GetCurve(e)->StartPoint()); }
  CVec3<double> BaseEnd(int e) const { return BasePoint(base->GetCurve(e)->EndPoint()); }
  CVec3<double> TopStart(int k) const { return TopPoint(top->GetCurve(k)->StartPoint()); }
  CVec3<double> TopEnd(int k) const { return TopPoint(top->GetCurve(k)->EndPoint()); }
};

// The maps describe one closed layout: every top coedge traces a base edge or joins two traces
// (never two joins in a row), and every base edge is traced by the coedge its map names.
bool IsConsistentLayout(const DirectLayout& L, const std::vector<int>& coedgeOf) {
  if (L.n < 1 || L.n0 < 1 || static_cast<int>(L.edgeOf.size()) != L.n ||
      static_cast<int>(coedgeOf.size()) != L.n0)
    return false;
  for (int k = 0; k < L.n; ++k) {
    const int e = L.edgeOf[k];
    if (e >= L.n0 || e < -1) return false;
    if (e < 0 && L.IsConnector(L.Next(k))) return false;
  }
  for (int e = 0; e < L.n0; ++e)
    if (coedgeOf[e] < 0 || coedgeOf[e] >= L.n || L.edgeOf[coedgeOf[e]] != e) return false;
  return true;
}

void AddSlopeBaseFace(CBrepBody* body, const DirectLayout& L, const std::vector<int>& coedgeOf) {
  CPlane::PlaneStru record;
  record.frame = L.baseFrame;
  const RefPtr<CPlane> plane(new CPlane(record));
  const int f = body->AddFace(plane.Get(), false, false);
  CFace* face = body->GetFace(f);
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  CBox2<double> box;
  for (int j = 0; j < L.n0; ++j) {
    const RefPtr<CCurve2d> c(L.base->GetCurve(j)->Clone());
    const RefPtr<CCurve3d> edge(PlaceOnPlane(*plane.Get(), c.Get()));
    // The base position (1) of the side face whose top coedge traces base edge j.
    const int number = body->AddEdge(edge.Get(), coedgeOf[j] + 1, 0, 1, f, 0, j, false);
    loop->AddCurve(c.Get(), number, true, false);
    box.Add(c->Box());
  }
  loop->SetBox(box);
  face->SetBox(box);
  plane->SetRangeU(box.min.x, box.max.x);
  plane->SetRangeV(box.min.y, box.max.y);
}

void AddSlopeLateralEdges(CBrepBody* body, const DirectLayout& L) {
  for (int k = 0; k < L.n; ++k) {
    const int p = L.Prev(k);
    const RefPtr<CCurve3d> line(new CLine3d(L.BaseStart(L.LateralBaseEdge(k)), L.TopStart(k)));
    // The right lateral of the face before (position 2 of a quad, 1 of a triangle) and the
    // left lateral (position 0) of face k + 1.
    body->AddEdge(line.Get(), p + 1, 0, L.IsConnector(p) ? 1 : 2, k + 1, 0, 0, false);
  }
}

// The side surface of top coedge k: a plane through the base edge and its trace (or through
// the base vertex and a connecting line), a ruled surface from a base curve to an arc trace.
CSurface* MakeSlopeSideSurface(const DirectLayout& L, int k) {
  const CCurve2d* t = L.top->GetCurve(k);
  CSurface* surface = nullptr;
  if (t->Type() == kCurve2dArc) {
    if (L.IsConnector(k)) return nullptr;
    CPlane::PlaneStru baseRecord;
    baseRecord.frame = L.baseFrame;
    const CPlane basePlane(baseRecord);
    CPlane::PlaneStru topRecord;
    topRecord.frame = L.topFrame;
    const CPlane topPlane(topRecord);
    const RefPtr<CCurve3d> c1(PlaceOnPlane(basePlane, L.base->GetCurve(L.edgeOf[k])));
    const RefPtr<CCurve3d> c2(PlaceOnPlane(topPlane, t));
    surface = new CRuledSurface(c1.Get(), c2.Get());
    return surface;
  }
  const CLine3d top(L.TopStart(k), L.TopEnd(k));
  if (L.IsConnector(k)) {
    PlaneThroughPointAndLine(L.BaseStart(L.edgeOf[L.Next(k)]), &top, &surface);
  } else {
    const int e = L.edgeOf[k];
    const CLine3d base(L.BaseStart(e), L.BaseEnd(e));
    PlaneThroughTwoLines(&base, &top, &surface);
  }
  return surface;
}

// The (u, v) of a corner on a planar side surface.
CVec2<double> PlaneParameters(const CSurface* surface, const CVec3<double>& P) {
  const CPlane* plane = static_cast<const CPlane*>(surface);
  const CVec3<double> r = P - plane->Pos();
  return {r * plane->DirU(), r * plane->DirV()};
}

// The loop of side face k: corners T0, Q0, Q1, T1 of a quad (T0, Q, T1 of a triangle), each
// curve a parameter line bound to its edge.
void AddSlopeSideFaceLoop(CBrepBody* body, const DirectLayout& L, int k, CSurface* surface) {
  const int f = body->AddFace(surface, true, false);
  CFace* face = body->GetFace(f);
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  std::vector<CVec2<double>> corners;
  if (surface->Type() != kSurfacePlane) {
    // A ruled face spans its whole parameter rectangle: base at the start of v, trace at its end.
    const CInterval<double> u = surface->GetRangeU();
    const CInterval<double> v = surface->GetRangeV();
    corners = {{u.low, v.high}, {u.low, v.low}, {u.high, v.low}, {u.high, v.high}};
  } else if (L.IsConnector(k)) {
    corners = {PlaneParameters(surface, L.TopStart(k)),
               PlaneParameters(surface, L.BaseStart(L.edgeOf[L.Next(k)])),
               PlaneParameters(surface, L.TopEnd(k))};
  } else {
    const int e = L.edgeOf[k];
    corners = {PlaneParameters(surface, L.TopStart(k)), PlaneParameters(surface, L.BaseStart(e)),
               PlaneParameters(surface, L.BaseEnd(e)), PlaneParameters(surface, L.TopEnd(k))};
  }
  std::vector<std::pair<int, bool>> edges;  // edge number and sense, by position
  edges.emplace_back(L.LateralEdge(k), false);
  if (!L.IsConnector(k)) edges.emplace_back(L.edgeOf[k], true);
  edges.emplace_back(L.LateralEdge(L.Next(k)), true);
  edges.emplace_back(L.TopEdge(k), false);
  const size_t m = corners.size();
  CBox2<double> box;
  for (size_t i = 0; i < m; ++i) {
    const RefPtr<CCurve2d> line(new CLine2d(corners[i], corners[(i + 1) % m]));
    loop->AddCurve(line.Get(), edges[i].first, edges[i].second, false);
    box.Add(line->Box());
  }
  loop->SetBox(box);
  face->SetBox(box);
}

bool AddSlopeSideFaces(CBrepBody* body, const DirectLayout& L) {
  AddSlopeLateralEdges(body, L);
  std::vector<RefPtr<CSurface>> surfaces;
  for (int k = 0; k < L.n; ++k) {
    surfaces.emplace_back(MakeSlopeSideSurface(L, k));
    if (!surfaces.back() || surfaces.back()->IsDegenerate()) return false;
  }
  for (int k = 0; k < L.n; ++k) AddSlopeSideFaceLoop(body, L, k, surfaces[k].Get());
  return true;
}

void AddSlopeTopFace(CBrepBody* body, const DirectLayout& L) {
  const RefPtr<CPlane> plane(new CPlane());
  plane->SetCoordinate(L.topFrame);
  const CBox2<double> outlineBox = L.top->Box();
  plane->SetRangeU(outlineBox.min.x - 5.0, outlineBox.max.x + 5.0);
  plane->SetRangeV(outlineBox.min.y - 5.0, outlineBox.max.y + 5.0);
  const int f = body->AddFace(plane.Get(), true, false);
  CFace* face = body->GetFace(f);
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  CBox2<double> box;
  for (int k = 0; k < L.n; ++k) {
    // The face keeps its own copy: the outline stays the caller's.
    const RefPtr<CCurve2d> c(L.top->GetCurve(k)->Clone());
    const RefPtr<CCurve3d> edge(PlaceOnPlane(*plane.Get(), c.Get()));
    const int position = L.IsConnector(k) ? 2 : 3;
    const int number = body->AddEdge(edge.Get(), k + 1, 0, position, f, 0, k, false);
    loop->AddCurve(c.Get(), number, true, false);
    box.Add(c->Box());
  }
  loop->SetBox(box);
  face->SetBox(box);
}

}  // namespace

CBrepBody* BuildSlopeBodyFromSurfaces(const CCoord3<double>& frame, const CPlane* plane,
                                      const CPolygon* projectedBase, const CPolygon* topOutline,
                                      double height, const std::vector<int>& edgeOf,
                                      const std::vector<int>& coedgeOf) {
  if (!plane || !projectedBase || !topOutline || projectedBase->LoopCount() != 1 ||
      topOutline->LoopCount() != 1)
    return nullptr;
  const CCoord3<double> baseFrame = plane->GetCoordinate();
  const DirectLayout layout{baseFrame,
                            FrameAtLevel(frame, height),
                            projectedBase->GetLoop(0),
                            topOutline->GetLoop(0),
                            edgeOf,
                            projectedBase->GetLoop(0)->CoedgeCount(),
                            topOutline->GetLoop(0)->CoedgeCount()};
  if (!IsConsistentLayout(layout, coedgeOf)) return nullptr;

  CBrepBody* body = new CBrepBody();
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  AddSlopeBaseFace(body, layout, coedgeOf);
  if (!AddSlopeSideFaces(body, layout)) return nullptr;
  AddSlopeTopFace(body, layout);
  body->ShrinkSurfaces();
  body->CalDisEpsilon();
  if (!body->IsValid(0x101F)) return nullptr;
  releaseBody.Dismiss();
  return body;
}

}  // namespace ormo
