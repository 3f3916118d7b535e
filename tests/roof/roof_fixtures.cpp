/*
 * Checks the names stored on roof faces and edges, and makes the footprints and builders that the
 * roof tests start from. HasRoofNames needs a kind on every face and passing EdgesNameTheirFaces
 * before it looks for the footprint edges. The name checks return a result that describes the
 * first failure, while CountArcFaces records its own expectations as it counts. Polygons are
 * returned as raw new objects, which the tests hold in an owner.
 */
#include "roof_fixtures.h"

#include "ormo/kernel/geometry.h"

namespace ormo::roof_test {

::testing::AssertionResult HasRoofNames(const CBrepBody* body, int footprintEdges,
                                        RoofFaceType wallKind) {
  for (int f = 0; f < body->FaceCount(); ++f)
    if (ReadRoofFaceName(body->GetFace(f)).faceType == RoofFaceUnnamed)
      return ::testing::AssertionFailure() << "face " << f << " has no kind";
  ::testing::AssertionResult edges = EdgesNameTheirFaces(body);
  if (!edges) return edges;
  for (RoofFaceType kind : {RoofFaceSlope, RoofFaceBottom, wallKind}) {
    for (int i = 0; i < footprintEdges; ++i) {
      bool found = false;
      for (int f = 0; f < body->FaceCount() && !found; ++f) {
        roofFaceName n = ReadRoofFaceName(body->GetFace(f));
        found = n.faceType == kind && n.edgeIndex == i;
      }
      // Runs only when no face of this kind carries index i itself. An edge named for footprint
      // edge i then counts if the face on either side has the kind, whatever index that face has.
      for (int e = 0; e < body->EdgeCount() && !found; ++e) {
        CEdge* edge = body->GetEdge(e);
        if (ReadRoofEdgeName(edge).edgeIndex != i) continue;
        for (int side = 0; side < 2; ++side)
          found = found || ReadRoofFaceName(edge->GetFace(side)).faceType == kind;
      }
      if (!found)
        return ::testing::AssertionFailure()
               << "footprint edge " << i << " has no face of kind " << kind;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult EdgesNameTheirFaces(const CBrepBody* body) {
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    roofEdgeName name = ReadRoofEdgeName(edge);
    // Order matters: face1 belongs to side 0 and face2 to side 1, so swapped names fail.
    if (name.face1 != ReadRoofFaceName(edge->GetFace(0)) ||
        name.face2 != ReadRoofFaceName(edge->GetFace(1)))
      return ::testing::AssertionFailure() << "edge " << e << " does not name its faces";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasNoNames(const CBrepBody* body) {
  auto named = [](const CGeometry* g) {
    // Geometry may have no property set at all, hence the first test. The key's presence alone
    // counts, whatever name it holds.
    return g->GetGeometryProperis() && g->GetGeometryProperis()->Has(kRoofNameKey);
  };
  for (int f = 0; f < body->FaceCount(); ++f)
    if (named(body->GetFace(f))) return ::testing::AssertionFailure() << "face " << f;
  for (int e = 0; e < body->EdgeCount(); ++e)
    if (named(body->GetEdge(e))) return ::testing::AssertionFailure() << "edge " << e;
  return ::testing::AssertionSuccess();
}

int CountFaces(const CBrepBody* body, RoofFaceType kind) {
  int n = 0;
  for (int f = 0; f < body->FaceCount(); ++f)
    n += ReadRoofFaceName(body->GetFace(f)).faceType == kind;
  return n;
}

CPolygon* Outline(const std::vector<CVec2<double>>& points) {
  return new CPolygon(points.data(), static_cast<int>(points.size()));
}

void AddHole(CPolygon* polygon, const std::vector<CVec2<double>>& points) {
  CLoop* loop = new CLoop(points.data(), static_cast<int>(points.size()));
  polygon->AddLoop(loop, true);
}

CPolygon* Rectangle(double w, double h, double s) {
  // Edge i starts at corner i: for 10 x 10, edge 1 runs from (10, 0) to (10, 10).
  return Outline({{0, 0}, {w * s, 0}, {w * s, h * s}, {0, h * s}});
}

std::unique_ptr<CRoofBuilder> MakeBuilder(const CPolygon* footprint, const RoofInput& in) {
  int n = footprint ? footprint->CoedgeCount() : 0;
  // Only an empty list is filled in; a given one is passed on even if its length differs from n. A
  // null footprint gives n = 0.
  std::vector<double> angles = in.angles.empty() ? std::vector<double>(n, in.angle) : in.angles;
  std::vector<double> heights = in.heights.empty() ? std::vector<double>(n, 0.0) : in.heights;
  std::vector<int> ids;
  if (in.withIds)
    for (int i = 0; i < n; ++i) ids.push_back(10 + i);
  return std::make_unique<CRoofBuilder>(in.frame, footprint, angles, heights, in.thickness, in.mode,
                                        in.fascia, ids);
}

// Matches the 1 << edge of CountArcFaces: edge 1 gives 2, edge 3 gives 8, both give 10.
int ArcEdgeBits(bool convex, bool concave) { return (convex ? 2 : 0) | (concave ? 8 : 0); }

ArcFaces CountArcFaces(const CBrepBody* body) {
  ArcFaces n;
  for (int f = 0; f < body->FaceCount(); ++f) {
    const CFace* face = body->GetFace(f);
    roofFaceName name = ReadRoofFaceName(face);
    int kind = face->Surface()->Type();
    int edge = name.edgeIndex;
    if (name.faceType == RoofFaceSlope && kind == kSurfaceCone) {
      ++n.slopeCones;
      // The range test keeps the shift valid; a cone outside it is still counted but sets no bit.
      if (edge >= 0 && edge < 4) n.coneEdges |= 1 << edge;
      // Expects ids from 10, so the builder needs withIds. A mismatch is reported and the count
      // goes on.
      EXPECT_EQ(name, roofFaceName(edge, RoofFaceSlope, edge, 10 + edge, false, 0));
    }
    if (name.faceType == RoofFaceBottom && kind == kSurfaceCone) ++n.bottomCones;
    if (name.faceType == RoofFaceSide && (kind == kSurfaceCylinder || kind == kSurfaceCone)) {
      ++(kind == kSurfaceCylinder ? n.cylinderWalls : n.coneWalls);
      EXPECT_TRUE(edge == 1 || edge == 3) << edge;
    }
  }
  return n;
}

}  // namespace ormo::roof_test
