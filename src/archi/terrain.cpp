// GArchiBodyBuilder: terrain bodies, a sampled surface closed by vertical sides and a bottom.
//
// Numbering, fixed before anything is built (nu, nv samples along u and v; cell (i, j) has
// number k = j (nu - 1) + i; N = 2 (nu - 1)(nv - 1)):
//   faces  2k lower triangle P(i, j), P(i + 1, j), P(i, j + 1); 2k + 1 upper triangle
//          P(i, j + 1), P(i + 1, j), P(i + 1, j + 1); N front (row 0), N + 1 back (row nv - 1),
//          N + 2 left (column 0), N + 3 right (column nu - 1), N + 4 bottom;
//   edges  row edges P(i, j) -> P(i + 1, j) at j (nu - 1) + i; column edges P(i, j) -> P(i, j + 1)
//          at R + i (nv - 1) + j with R = nv (nu - 1); diagonals P(i + 1, j) -> P(i, j + 1) at
//          D + k with D = R + nu (nv - 1); then the vertical edges V0..V3 at the corners (0, 0),
//          (nu - 1, 0), (nu - 1, nv - 1), (0, nv - 1) and the bottom edges B0..B3 round the base.
// Every face has one loop (loop 0) of straight segments in its plane; a lower triangle's loop
// runs row edge, diagonal, column edge (coedges 0, 1, 2), an upper triangle's diagonal, column
// edge, row edge.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

using Grid = std::vector<std::vector<CVec3<double>>>;

// 7.5 degrees: neighbouring triangles of the sampled grid turn by no more than this.
constexpr double kLandAngleTolerance = 0.1308996938995747;

// The most grid cells a terrain body is built of (half a million triangles, about 1.5 GB of
// faces and a few seconds): a chord tolerance far below the surface's size asks for more.
constexpr double kMaxLandCells = 250000;

// The index of the row edge (i, j), of the column edge (i, j) and of the diagonal of cell k.
struct LandNumbering {
  int nu;
  int nv;
  int Row(int i, int j) const { return j * (nu - 1) + i; }
  int Column(int i, int j) const { return nv * (nu - 1) + i * (nv - 1) + j; }
  int Diagonal(int k) const { return nv * (nu - 1) + nu * (nv - 1) + k; }
  int Cell(int i, int j) const { return j * (nu - 1) + i; }
  int Lower(int i, int j) const { return 2 * Cell(i, j); }
  int Upper(int i, int j) const { return 2 * Cell(i, j) + 1; }
  // The first side face (front); back, left, right and bottom follow.
  int Sides() const { return 2 * (nu - 1) * (nv - 1); }
};

void SetSides(CEdge::EdgeStru& record, int face0, int coedge0, int face1, int coedge1) {
  record.faceIndex[0] = face0;
  record.faceIndex[1] = face1;
  record.loopIndex[0] = 0;
  record.loopIndex[1] = 0;
  record.coedgeIndex[0] = coedge0;
  record.coedgeIndex[1] = coedge1;
}

void AddLineEdge(CBrepBody* body, const CVec3<double>& p, const CVec3<double>& q,
                 const CEdge::EdgeStru& record) {
  body->AddEdge(new CEdge(new CLine3d(p, q), record, false));
}

// A planar face on the plane through p0, p1, p2 (origin p0) whose loop runs through the images
// of the points in order, coedge k on edges[k] with senses[k]; the plane's ranges become the
// loop's box.
void AddPlanarFace(CBrepBody* body, const CVec3<double>& p0, const CVec3<double>& p1,
                   const CVec3<double>& p2, bool sense, const std::vector<CVec3<double>>& points,
                   const std::vector<int>& edges, const std::vector<bool>& senses) {
  CPlane* plane = new CPlane;
  plane->Create3Point(p0, p1, p2);
  const int f = body->AddFace(plane, sense, false);
  CFace* face = body->GetFace(f);
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  const int n = static_cast<int>(points.size());
  for (int k = 0; k < n; ++k) {
    const CVec2<double> a = plane->GetProjectivePoint(points[k]);
    const CVec2<double> b = plane->GetProjectivePoint(points[(k + 1) % n]);
    loop->AddCurve(new CLine2d(a, b), edges[k], senses[k], false);
  }
  const CBox2<double> box = loop->Box();
  plane->SetRangeU(box.min.x, box.max.x);
  plane->SetRangeV(box.min.y, box.max.y);
}

}  // namespace

CBody* GArchiBodyBuilder::CreateLandBody(CNurbsSurface* surface, double zb, double factor) {
  if (!surface) return nullptr;
  const CBox3<double> box = surface->Box();
  // Within the modeling range: the surface, and the solid down to its bottom.
  if (!IsModelBox(box) || !IsModelCoordinate(zb) || !IsModelLength(box.max.z - zb)) return nullptr;
  const CVec3<double> extent = box.max - box.min;
  const double largest = std::max({std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z)});

  std::set<double> us, vs;
  CIntSurface* sampler = buildIntSurface(surface);
  ScopeGuard releaseSampler([&] {
    if (sampler) sampler->Release(1);
  });
  if (!sampler || !sampler->GetSampleParams(factor * largest, kLandAngleTolerance, us, vs))
    return nullptr;
  const int nu = static_cast<int>(us.size());
  const int nv = static_cast<int>(vs.size());
  // A direction with a single sample leaves no cell to triangulate.
  if (nu < 2 || nv < 2) return nullptr;
  if (static_cast<double>(nu - 1) * (nv - 1) > kMaxLandCells) return nullptr;

  Grid grid;
  grid.reserve(nv);
  double lowest = HUGE_VAL;
  for (double v : vs) {
    std::vector<CVec3<double>> row;
    row.reserve(nu);
    for (double u : us) {
      row.push_back(surface->GetPoint(u, v));
      lowest = std::min(lowest, row.back().z);
    }
    grid.push_back(std::move(row));
  }
  // A bottom at or above a sample folds the sides through the surface; our validity check does
  // not test faces against each other, so such a bottom is refused here.
  if (!(zb < lowest)) return nullptr;

  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  AddEdgesForLandBody(body, nu, nv, grid);
  AddFacesForLandBody(body, nu, nv, grid);
  AddSideEdgesAndFacesForLandBody(body, nu, nv, grid, zb);

  // With u and v turning clockwise seen from above every face points inwards: turning them all
  // over keeps the numbering and makes the solid face outwards.
  if (body->Volume() < 0)
    for (int f = 0; f < body->FaceCount(); ++f) body->GetFace(f)->Reverse();

  body->CalDisEpsilon();
  if (!body->IsValid(0x1F, &std::cout)) return nullptr;
  releaseBody.Dismiss();
  return body;
}

void GArchiBodyBuilder::AddEdgesForLandBody(CBrepBody* body, int nu, int nv, Grid& grid) {
  const LandNumbering n{nu, nv};
  const int front = n.Sides(), back = front + 1, left = front + 2, right = front + 3;
  CEdge::EdgeStru record;
  // Row edges: row 0 on the front, the interior rows, the last row on the back.
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu - 1; ++i) {
      if (j == 0)
        SetSides(record, n.Lower(i, 0), 0, front, i);
      else if (j == nv - 1)
        SetSides(record, back, i, n.Upper(i, nv - 2), 2);
      else
        SetRowEdgeStru(record, i, nu - 1, j + 1, 0);
      AddLineEdge(body, grid[j][i], grid[j][i + 1], record);
    }
  // Column edges: column 0 on the left, the interior columns, the last column on the right.
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv - 1; ++j) {
      if (i == 0)
        SetSides(record, n.Lower(0, j), 2, left, j);
      else if (i == nu - 1)
        SetSides(record, right, j, n.Upper(nu - 2, j), 1);
      else
        SetColEdgeStru(record, i, nu - 1, j + 1, 0);
      AddLineEdge(body, grid[j][i], grid[j + 1][i], record);
    }
  // Diagonals, cell by cell.
  for (int j = 0; j < nv - 1; ++j)
    for (int i = 0; i < nu - 1; ++i) {
      SetBelEdgeStru(record, i, nu - 1, j + 1, 0);
      AddLineEdge(body, grid[j][i + 1], grid[j + 1][i], record);
    }
}

void GArchiBodyBuilder::AddFacesForLandBody(CBrepBody* body, int nu, int nv, Grid& grid) {
  const LandNumbering n{nu, nv};
  for (int j = 0; j < nv - 1; ++j)
    for (int i = 0; i < nu - 1; ++i) {
      const int k = n.Cell(i, j);
      const CVec3<double>& p00 = grid[j][i];
      const CVec3<double>& p10 = grid[j][i + 1];
      const CVec3<double>& p01 = grid[j + 1][i];
      const CVec3<double>& p11 = grid[j + 1][i + 1];
      AddPlanarFace(body, p00, p10, p01, true, {p00, p10, p01},
                    {n.Row(i, j), n.Diagonal(k), n.Column(i, j)}, {true, true, false});
      AddPlanarFace(body, p01, p10, p11, true, {p01, p10, p11},
                    {n.Diagonal(k), n.Column(i + 1, j), n.Row(i, j + 1)}, {false, true, false});
    }
}

void GArchiBodyBuilder::AddSideEdgesAndFacesForLandBody(CBrepBody* body, int nu, int nv, Grid& grid,
                                                        double zb) {
  const LandNumbering n{nu, nv};
  const int front = n.Sides(), back = front + 1, left = front + 2, right = front + 3;
  const int bottom = front + 4;
  auto under = [zb](const CVec3<double>& p) { return CVec3<double>{p.x, p.y, zb}; };
  const CVec3<double> p00 = grid[0][0], p10 = grid[0][nu - 1];
  const CVec3<double> p01 = grid[nv - 1][0], p11 = grid[nv - 1][nu - 1];
  const CVec3<double> b00 = under(p00), b10 = under(p10), b01 = under(p01), b11 = under(p11);

  const int e = body->EdgeCount();
  const int v0 = e, v1 = e + 1, v2 = e + 2, v3 = e + 3;
  const int e0 = e + 4, e1 = e + 5, e2 = e + 6, e3 = e + 7;
  CEdge::EdgeStru record;
  SetSides(record, front, nu + 1, left, nv + 1);
  AddLineEdge(body, b00, p00, record);
  SetSides(record, front, nu - 1, right, nv + 1);
  AddLineEdge(body, b10, p10, record);
  SetSides(record, back, nu - 1, right, nv - 1);
  AddLineEdge(body, b11, p11, record);
  SetSides(record, back, nu + 1, left, nv - 1);
  AddLineEdge(body, b01, p01, record);
  SetSides(record, front, nu, bottom, 0);
  AddLineEdge(body, b00, b10, record);
  SetSides(record, right, nv, bottom, 1);
  AddLineEdge(body, b10, b11, record);
  SetSides(record, back, nu, bottom, 2);
  AddLineEdge(body, b11, b01, record);
  SetSides(record, left, nv, bottom, 3);
  AddLineEdge(body, b01, b00, record);

  // A side's loop runs along the grid points of its row (alongRow) or column, then down the
  // vertical edge at its end, back along the bottom edge and up the vertical edge at its start.
  struct Closing {
    int edge;
    bool sense;
  };
  auto addSide = [&](const CVec3<double>& q0, const CVec3<double>& q1, const CVec3<double>& q2,
                     bool faceSense, bool alongRow, int line, const CVec3<double>& endBottom,
                     const CVec3<double>& startBottom, Closing down, Closing base, Closing up) {
    const int count = alongRow ? nu : nv;
    std::vector<CVec3<double>> points;
    std::vector<int> edges;
    std::vector<bool> senses;
    for (int k = 0; k < count; ++k) {
      points.push_back(alongRow ? grid[line][k] : grid[k][line]);
      if (k == count - 1) break;
      edges.push_back(alongRow ? n.Row(k, line) : n.Column(line, k));
      senses.push_back(true);
    }
    points.insert(points.end(), {endBottom, startBottom});
    edges.insert(edges.end(), {down.edge, base.edge, up.edge});
    senses.insert(senses.end(), {down.sense, base.sense, up.sense});
    AddPlanarFace(body, q0, q1, q2, faceSense, points, edges, senses);
  };
  addSide(b00, p00, b10, false, true, 0, b10, b00, {v1, false}, {e0, false}, {v0, true});
  addSide(b01, p01, b11, true, true, nv - 1, b11, b01, {v2, false}, {e2, true}, {v3, true});
  addSide(b00, p00, b01, true, false, 0, b01, b00, {v3, false}, {e3, true}, {v0, true});
  addSide(b10, p10, b11, false, false, nu - 1, b11, b10, {v2, false}, {e1, false}, {v1, true});
  AddPlanarFace(body, b00, b10, b01, false, {b00, b10, b11, b01}, {e0, e1, e2, e3},
                {true, true, true, true});
}

void GArchiBodyBuilder::SetBelEdgeStru(CEdge::EdgeStru& record, int a, int b, int c, int) {
  const int m = (c - 1) * b + a;
  SetSides(record, 2 * m + 1, 0, 2 * m, 1);
}

void GArchiBodyBuilder::SetColEdgeStru(CEdge::EdgeStru& record, int a, int b, int c, int) {
  const int m = (c - 1) * b + a;
  SetSides(record, 2 * m, 2, 2 * m - 1, 1);
}

void GArchiBodyBuilder::SetRowEdgeStru(CEdge::EdgeStru& record, int a, int b, int c, int) {
  const int m = (c - 1) * b + a;
  SetSides(record, 2 * m, 0, 2 * (m - b) + 1, 2);
}

void GArchiBodyBuilder::CalcBottomPolygonElev(const CCoord3<double>& frame, CPolygon* polygon,
                                              CPlane& plane, double& low, double& high) {
  low = 1e100;
  high = frame.origin.z;
  RefPtr<CPolygon> projected(ProjectPolygon(frame, polygon, plane.GetCoordinate()));
  if (!projected) return;
  for (int l = 0; l < projected->LoopCount(); ++l) {
    const CLoop* loop = projected->GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      CPlaneCurve3d* curve =
          new CPlaneCurve3d(plane.Pos(), plane.DirU(), plane.DirV(), loop->GetCurve(k));
      ScopeGuard releaseCurve([&] { curve->Free(); });
      ExtremalPoint lowest, highest;
      if (!Curve3dExtremalPoints(curve, CVec3<double>{0, 0, 1}, lowest, highest)) continue;
      low = std::min(low, lowest.point.z);
      high = std::max(high, highest.point.z);
    }
  }
}

}  // namespace ormo
