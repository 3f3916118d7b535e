#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"

namespace ormo {

namespace {

// Edge index by vertex pair (smaller id, larger id).
using SectionEdgeMap = std::map<std::pair<int, int>, int>;

std::pair<int, int> VertexPair(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

void AddSectionEdge(CBrepBody& body, SectionEdgeMap& edges, const std::vector<CVec3<double>>& P,
                    int a, int b) {
  const std::pair<int, int> key = VertexPair(a, b);
  edges[key] = body.AddEdge(new CEdge(new CLine3d(P[key.first], P[key.second]), false));
}

// Side j (from -> to) of the face's loop: the coedge on the j-th boundary curve of the surface's
// parameter rectangle, bound to the edge of its two vertices on the first free side.
void LinkSectionCoedge(CBrepBody& body, const SectionEdgeMap& edges, int faceIndex, CLoopEx& loop,
                       const CPolygon& rectangle, int j, int from, int to) {
  auto* coedge = new CCoedgeEx(rectangle.GetCurve(j, 0), false);
  const int position = loop.AddCoedge(coedge);
  const int edgeIndex = edges.at(VertexPair(from, to));
  CEdge* edge = body.GetEdge(edgeIndex);
  const int side = edge->GetCoedgeIndex(0) == -1 ? 0 : 1;
  coedge->SetEdgeIndex(edgeIndex);
  edge->SetFaceIndex(side, faceIndex);
  edge->SetLoopIndex(side, 0);
  edge->SetCoedgeIndex(side, position);
  // Edges run from the smaller vertex id to the larger.
  coedge->SetEdgeSameDir(from < to);
}

// The face over w0 w1 w2 w3 (counter-clockwise seen from outside), ruled between the lines
// w0 -> w1 and w3 -> w2: a plane where the four corners lie in one. False when the corners make
// no surface (a side collapsed to a point).
bool AddSectionQuadFace(CBrepBody& body, const SectionEdgeMap& edges,
                        const std::vector<CVec3<double>>& P, int w0, int w1, int w2, int w3) {
  const CLine3d first(P[w0], P[w1]);
  const CLine3d second(P[w3], P[w2]);
  CPolygon* rectangle = new CPolygon();
  ScopeGuard releaseRectangle([&] { ReleaseObject(rectangle); });
  // The member of the same name in GArchiBodyBuilder rules NURBS curves; this is the kernel's.
  CSurface* surface = ormo::CreateRuledSurface(&first, &second, rectangle, false);
  if (!surface || rectangle->LoopCount() < 1 || rectangle->GetLoop(0)->CoedgeCount() != 4) {
    ReleaseObject(surface);
    return false;
  }
  auto* face = new CFace(surface, false);
  face->SetSameDir(true);
  const int faceIndex = body.AddFace(face);
  auto* loop = new CLoopEx();
  face->AddLoop(loop, true);
  const int sides[4][2] = {{w0, w1}, {w1, w2}, {w2, w3}, {w3, w0}};
  for (int j = 0; j < 4; ++j)
    LinkSectionCoedge(body, edges, faceIndex, *loop, *rectangle, j, sides[j][0], sides[j][1]);
  return true;
}

}  // namespace

CBrepBody* BuildStationPrism(const DitchSectionRow& row) {
  auto* body = new CBrepBody();
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  const int n = static_cast<int>(row.size());
  std::vector<CVec3<double>> P(4 * n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) P[4 * i + k] = row[i].Corner(k);

  SectionEdgeMap edges;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) AddSectionEdge(*body, edges, P, 4 * i + k, 4 * i + (k + 1) % 4);
    if (i < n - 1)
      for (int k = 0; k < 4; ++k) AddSectionEdge(*body, edges, P, 4 * i + k, 4 * (i + 1) + k);
  }
  // A section's corners turn counter-clockwise about its Z axis, which points along the row:
  // side k over corners k, k + 1 of two sections faces outwards, and so does each cap whose
  // corners turn about the outward end of the row.
  for (int i = 0; i + 1 < n; ++i) {
    for (int k = 0; k < 4; ++k) {
      const int w0 = 4 * i + k;
      const int w1 = 4 * i + (k + 1) % 4;
      if (!AddSectionQuadFace(*body, edges, P, w0, w1, w1 + 4, w0 + 4)) return nullptr;
    }
  }
  if (n > 1) {
    const int last = 4 * n - 4;
    if (!AddSectionQuadFace(*body, edges, P, 0, 3, 2, 1) ||
        !AddSectionQuadFace(*body, edges, P, last, last + 1, last + 2, last + 3))
      return nullptr;
  }
  CBrepBody* built = body;
  body = nullptr;
  return built;
}

CBrepBody* BuildBodyFromSectionRecords(const DitchSectionRow& row) {
  CBrepBody* body = BuildStationPrism(row);
  if (!body) return nullptr;
  body->CalDisEpsilon();
  body->ShrinkSurfaces();
  return body;
}

}  // namespace ormo
