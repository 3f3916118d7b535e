// The planar ditch loft: a clipped top face and its clipped offset that differ by one corner
// (a strip corner cut off one of them) are joined by one loft whose vertex correspondence pairs
// the vertices standing at the same strip corner.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/plane_coef.h"

namespace ormo {

namespace {

// On the bottom face two vertices whose distances to the next side differ by no more than this
// keep their first order (mm).
constexpr double kBottomRankTolerance = 1e-8;

// |a x + b y + c z + d| of plane k for every vertex.
std::vector<double> SideDistances(const std::vector<CVec3<double>>& vertices, const CPlane& plane) {
  CPlaneCoef coef;
  plane.GetCoef(coef);
  std::vector<double> distances;
  for (const CVec3<double>& p : vertices)
    distances.push_back(std::fabs(coef.a * p.x + coef.b * p.y + coef.c * p.z + coef.d));
  return distances;
}

// The frame of a face on a plane (origin and axes of its (u, v)), false when it is not on one.
bool PlaneFaceFrame(const CBrepBody& body, CFace*& face, CCoord3<double>& frame) {
  face = body.GetFace(0);
  if (!face || !face->Surface() || face->Surface()->Type() != kSurfacePlane) return false;
  frame = static_cast<const CPlane*>(face->Surface())->GetCoordinate();
  return true;
}

// The ranking of face 0's vertices on the strip of the given width.
bool RankFaceVertices(const CVec2<double>& start, const CVec2<double>& end, double width,
                      const CBox3<double>& box, const CBrepBody& body, double tolerance,
                      SideRanking& ranking) {
  std::vector<CVec3<double>> vertices;
  if (!FaceLoopVertices(body, 0, vertices) || vertices.size() < 2) return false;
  const StripPlanes planes(start, end, box, width);
  ranking = RankVerticesBySide(vertices, planes, tolerance);
  return true;
}

}  // namespace

bool FaceLoopVertices(const CBrepBody& body, int faceIndex, std::vector<CVec3<double>>& vertices) {
  const CFace* face = body.GetFace(faceIndex);
  if (!face || face->LoopCount() < 1) return false;
  const CLoopEx* loop = face->GetLoopEx(0);
  for (int i = 0; i < loop->CoedgeCount(); ++i) {
    const CCoedgeEx* coedge = loop->GetCoedgeEx(i);
    const CEdge* edge = coedge ? body.GetEdge(coedge->GetEdgeIndex()) : nullptr;
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    if (!curve) return false;
    vertices.push_back(coedge->GetEdgeSameDir() ? curve->StartPoint() : curve->EndPoint());
  }
  return true;
}

SideRanking RankVerticesBySide(const std::vector<CVec3<double>>& vertices,
                               const StripPlanes& planes, double tolerance) {
  std::vector<std::vector<double>> distances;
  for (int k = 0; k < StripPlanes::kSideCount; ++k)
    distances.push_back(SideDistances(vertices, planes.Side(k)));
  SideRanking ranking(StripPlanes::kSideCount, std::vector<int>(vertices.size()));
  for (int i = 0; i < StripPlanes::kSideCount; ++i) {
    std::vector<int>& list = ranking[i];
    std::iota(list.begin(), list.end(), 0);
    const std::vector<double>& di = distances[i];
    std::stable_sort(list.begin(), list.end(), [&di](int a, int b) { return di[a] < di[b]; });
  }
  for (int i = 0; i < StripPlanes::kSideCount; ++i) {
    std::vector<int>& list = ranking[i];
    if (list.size() < 2) continue;
    // The second of the two nearest goes first when it is the farther from the next side: the
    // nearer one then stands second, at the corner shared with that side.
    const std::vector<double>& next = distances[(i + 1) % StripPlanes::kSideCount];
    if (next[list[1]] - next[list[0]] > tolerance) std::swap(list[0], list[1]);
  }
  return ranking;
}

std::vector<CVec2<int>> MatchDitchCorners(const SideRanking& top, const SideRanking& bottom) {
  std::vector<CVec2<int>> pairs;
  for (int i = 1; i <= StripPlanes::kSideCount; ++i) {
    const int p = i - 1;
    const int k = i % StripPlanes::kSideCount;
    const int tc = top[p][1], tn = top[k][0];
    const int bc = bottom[p][1], bn = bottom[k][0];
    if (tn == tc && bn == bc) {
      pairs.push_back({tc, bc});
    } else if (tn != tc && bn == bc) {
      // The top face has the corner cut: both its vertices there meet the bottom's corner.
      pairs.push_back({tc, bc});
      pairs.push_back({tn, bc});
    } else if (tn == tc && bn != bc) {
      if (bn == bottom[p][0] && bottom[k][1] == bc) {
        // The bottom's two side lists hold the same two vertices in turned order.
        pairs.push_back({tc, bottom[p][0]});
      } else {
        pairs.push_back({tc, bc});
        pairs.push_back({tc, bn});
      }
    }
    // Both faces cut at the corner: their vertices there pair through the neighbouring corners.
  }
  return pairs;
}

void OrientCornerPairs(std::vector<CVec2<int>>& pairs) {
  const size_t m = pairs.size();
  for (size_t c = 0; c < m; ++c) {
    if (pairs[c].x != 0 && pairs[(c + 1) % m].x < pairs[c].x) {
      std::reverse(pairs.begin(), pairs.end());
      return;
    }
  }
}

void LoftPlanarDitchFaces(const CVec2<double>& start, const CVec2<double>& end, double topWidth,
                          double bottomWidth, const CBrepBody& shell, const CBrepBody& top,
                          const CBrepBody& bottom, CBrepBody& result, int& status) {
  CFace* topFace = nullptr;
  CFace* bottomFace = nullptr;
  CCoord3<double> topFrame, bottomFrame;
  SideRanking topRanking, bottomRanking;
  const CBox3<double> box = shell.Box();
  if (!PlaneFaceFrame(top, topFace, topFrame) || !PlaneFaceFrame(bottom, bottomFace, bottomFrame) ||
      !RankFaceVertices(start, end, topWidth, box, top, 0.0, topRanking) ||
      !RankFaceVertices(start, end, bottomWidth, box, bottom, kBottomRankTolerance,
                        bottomRanking)) {
    status = 10;
    return;
  }
  std::vector<CVec2<int>> pairs = MatchDitchCorners(topRanking, bottomRanking);
  OrientCornerPairs(pairs);

  GBodyBuilder builder(true, true);
  CBrepBody* loft = builder.LoftBody(topFrame, topFace, bottomFrame, bottomFace, {pairs}, nullptr);
  ScopeGuard releaseLoft([&] { ReleaseObject(loft); });
  if (!loft) {
    status = 10;
    return;
  }
  result.MergeBody(loft);
}

}  // namespace ormo
