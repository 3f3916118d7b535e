/*
 * Builds small faces, a sewn two-triangle ground and primitives, runs them through offsetting,
 * solid building and triangulation, and compares the results with closed-form values. Face order
 * is checked as well as shape, because callers can then match result faces to input faces by
 * index. The mesh tests measure triangles with their own volume and area sums, so they do not lean
 * on OCCT's property code. Failing input is expected to give a null shape or a false return, not
 * an exception.
 */
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "ormo/kernel/vec.h"

#include "occt/occt_props.h"
#include "occt/occt_shells.h"
#include "shape_queries.h"
#include "support/checks.h"

namespace ormo::occt {
namespace {

using test::Centre;
using test::Faces;

// Close() adds the last edge, so callers do not repeat the first point. The points must be
// coplanar: converting the maker to a face throws when no face could be built.
TopoDS_Face Polygon(std::vector<gp_Pnt> points) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const gp_Pnt& p : points) polygon.Add(p);
  polygon.Close();
  return BRepBuilderAPI_MakeFace(polygon.Wire());
}

// Two triangles over the square [0, 1000]^2 with a ridge along the diagonal, facing up.
TopoDS_Shape RidgeGround() {
  // Each Polygon call makes its own edge from (0, 0, 0) to (1000, 1000, 300). Sewing joins the two
  // into one shared edge, which makes the triangles a connected shell.
  BRepBuilderAPI_Sewing sewing;
  sewing.Add(Polygon({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0), gp_Pnt(1000, 1000, 300)}));
  sewing.Add(Polygon({gp_Pnt(0, 0, 0), gp_Pnt(1000, 1000, 300), gp_Pnt(0, 1000, 0)}));
  sewing.Perform();
  return sewing.SewedShape();
}

TEST(OcctShells, OffsetOneFaceAlongItsNormal) {
  TopoDS_Face square =
      Polygon({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0), gp_Pnt(1000, 1000, 0), gp_Pnt(0, 1000, 0)});
  // A negative distance moves against the face normal, so the upward square lands at z = -200.
  TopoDS_Shape offset = OffsetFaces(square, -200.0);
  ASSERT_FALSE(offset.IsNull());
  std::vector<TopoDS_Face> faces = Faces(offset);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(Centre(faces[0]).Z(), -200.0, 1e-6);
  EXPECT_TRUE(ShapeIsValid(offset));
}

TEST(OcctShells, OffsetGroundKeepsFaceOrder) {
  TopoDS_Shape ground = RidgeGround();
  std::vector<TopoDS_Face> before = Faces(ground);
  TopoDS_Shape offset = OffsetFaces(ground, -200.0);
  ASSERT_FALSE(offset.IsNull());
  std::vector<TopoDS_Face> after = Faces(offset);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // Face i moved down below face i, on the same side of the diagonal.
    gp_Pnt b = Centre(before[i]), a = Centre(after[i]);
    // In plan the triangles' centroids are near (667, 333) and (333, 667), so the sign of X - Y
    // identifies a face and would expose a swapped order.
    EXPECT_LT(a.Z(), b.Z());
    EXPECT_EQ(a.X() > a.Y(), b.X() > b.Y());
  }
  EXPECT_TRUE(OffsetFaces(TopoDS_Shape(), 1.0).IsNull());
  EXPECT_TRUE(OffsetFaces(ground, std::nan("")).IsNull());
}

TEST(OcctShells, SolidBetweenCopiesOfOneFace) {
  TopoDS_Face square =
      Polygon({gp_Pnt(0, 0, 0), gp_Pnt(1000, 0, 0), gp_Pnt(1000, 1000, 0), gp_Pnt(0, 1000, 0)});
  TopoDS_Shape solid = SolidBetweenCopies(square, gp_Vec(0, 0, 0), gp_Vec(0, 0, -1000));
  ASSERT_FALSE(solid.IsNull());
  EXPECT_TRUE(ShapeIsValid(solid));
  EXPECT_NEAR_REL(ShapeVolume(solid), 1000.0 * 1000.0 * 1000.0, 1e-9);
  std::vector<TopoDS_Face> faces = Faces(solid);
  ASSERT_EQ(faces.size(), 6u);
  // The caps come first, in the order of the two vectors: face 0 is the copy at z = 0, face 1 the
  // copy at z = -1000. The four sides follow.
  EXPECT_NEAR(Centre(faces[0]).Z(), 0.0, 1e-6);
  EXPECT_NEAR(Centre(faces[1]).Z(), -1000.0, 1e-6);
  // Equal vectors put both copies in one place, enclosing nothing, so no solid results.
  EXPECT_TRUE(SolidBetweenCopies(square, gp_Vec(0, 0, 1), gp_Vec(0, 0, 1)).IsNull());
}

TEST(OcctShells, SolidUnderRidgeGround) {
  TopoDS_Shape ground = RidgeGround();
  double d = 250.0;
  TopoDS_Shape solid = SolidBetweenCopies(ground, gp_Vec(0, 0, 0), gp_Vec(0, 0, -d));
  ASSERT_FALSE(solid.IsNull());
  EXPECT_TRUE(ShapeIsValid(solid));
  // A vertical prism under a graph surface: plan area times the depth.
  EXPECT_NEAR_REL(ShapeVolume(solid), 1000.0 * 1000.0 * d, 1e-9);
  // Two triangles on top, two below, and one wall for each side of the square. The shared diagonal
  // is interior and gets no wall.
  EXPECT_EQ(Faces(solid).size(), 2u + 2u + 4u);
  // Inside exactly between the surface and its copy.
  auto inside = [&](double x, double y, double z) {
    BRepClass3d_SolidClassifier classifier(solid, gp_Pnt(x, y, z), 1e-7);
    return classifier.State() == TopAbs_IN;
  };
  double ridge = 300.0 * 0.75;  // the surface height at (750, 750)
  // The surface is at 225 and its copy at 225 - 250 = -25, so 224 and -24 are inside while 226 and
  // -26 are outside.
  EXPECT_TRUE(inside(750, 750, ridge - 1));
  EXPECT_FALSE(inside(750, 750, ridge + 1));
  EXPECT_TRUE(inside(750, 750, ridge - d + 1));
  EXPECT_FALSE(inside(750, 750, ridge - d - 1));
}

// Signed volume of a closed triangle mesh by the divergence theorem (positive when the
// triangles wind counter-clockwise seen from outside).
double MeshVolume(const TriangleMesh& m) {
  double v = 0;
  // Writing t + 2 < size() instead of t < size() - 2 avoids unsigned wrap-around on an empty mesh,
  // and an incomplete last triple is skipped.
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    const double* a = &m.vertices[3 * m.triangles[t]];
    const double* b = &m.vertices[3 * m.triangles[t + 1]];
    const double* c = &m.vertices[3 * m.triangles[t + 2]];
    // a . (b x c) / 6 is the signed volume of the tetrahedron from the origin to the triangle. The
    // parts outside the body cancel only if the mesh is closed; otherwise the sum depends on where
    // the origin lies.
    v += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
          a[2] * (b[0] * c[1] - b[1] * c[0])) /
         6;
  }
  return v;
}

// Sums half the cross product of two sides of each triangle. It ignores winding, so a flipped
// triangle shows up in MeshVolume but not here.
double MeshArea(const TriangleMesh& m) {
  double s = 0;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    gp_Vec a(m.vertices[3 * m.triangles[t]], m.vertices[3 * m.triangles[t] + 1],
             m.vertices[3 * m.triangles[t] + 2]);
    gp_Vec b(m.vertices[3 * m.triangles[t + 1]], m.vertices[3 * m.triangles[t + 1] + 1],
             m.vertices[3 * m.triangles[t + 1] + 2]);
    gp_Vec c(m.vertices[3 * m.triangles[t + 2]], m.vertices[3 * m.triangles[t + 2] + 1],
             m.vertices[3 * m.triangles[t + 2] + 2]);
    s += (b - a).Crossed(c - a).Magnitude() / 2;
  }
  return s;
}

TEST(OcctShells, TriangulateBoxClosedAndOutward) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(1000.0, 2000.0, 3000.0).Shape();
  TriangleMesh mesh;
  ASSERT_TRUE(Triangulate(box, 500.0, kPi / 4, false, mesh));
  EXPECT_NEAR_REL(MeshArea(mesh), 2 * (1000.0 * 2000 + 2000.0 * 3000 + 1000.0 * 3000), 1e-12);
  EXPECT_NEAR_REL(MeshVolume(mesh), 1000.0 * 2000 * 3000, 1e-12);
  EXPECT_EQ(mesh.vertices.size(), mesh.normals.size());
  // Every edge used twice once the vertices are merged by position.
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](int i) {
    auto key =
        std::make_tuple(std::lround(mesh.vertices[3 * i]), std::lround(mesh.vertices[3 * i + 1]),
                        std::lround(mesh.vertices[3 * i + 2]));
    // The corners lie 1000 or more apart, so rounding to whole units merges only coincident
    // vertices. A known position keeps its id; a new one takes the next number.
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> uses;
  for (size_t t = 0; t < mesh.triangles.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      int a = id(mesh.triangles[t + k]), b = id(mesh.triangles[t + (k + 1) % 3]);
      // Ordering the pair counts both directions of travel as one edge. A count of 1 would mean a
      // gap, above 2 an overlap.
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  for (const auto& u : uses) EXPECT_EQ(u.second, 2);
  // Normals point out of the box.
  for (size_t i = 0; i < mesh.normals.size(); i += 3) {
    gp_Vec n(mesh.normals[i], mesh.normals[i + 1], mesh.normals[i + 2]);
    // r runs from the box's centre (500, 1000, 1500) to the vertex. On the face x = 1000 the
    // outward normal (1, 0, 0) gives a dot product of 500; an inward one gives -500.
    gp_Vec r(mesh.vertices[i] - 500, mesh.vertices[i + 1] - 1000, mesh.vertices[i + 2] - 1500);
    EXPECT_GT(n.Dot(r), 0);
  }
}

TEST(OcctShells, TriangulateCylinderWithinDeflection) {
  TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1000.0, 2000.0).Shape();
  TriangleMesh mesh;
  ASSERT_TRUE(Triangulate(cylinder, 10.0, 0.5, false, mesh));
  for (size_t i = 0; i < mesh.vertices.size(); i += 3) {
    double r = std::hypot(mesh.vertices[i], mesh.vertices[i + 1]);
    EXPECT_LE(r, 1000.0 + 1e-6);
  }
  // A chord with a sag of 10 on radius 1000 spans about 0.283 rad, and the inscribed polygon then
  // keeps about 0.987 of the circle's area, so 0.97 leaves some room.
  EXPECT_GT(MeshVolume(mesh), 0.97 * kPi * 1000.0 * 1000.0 * 2000.0);
  EXPECT_FALSE(Triangulate(TopoDS_Shape(), 1.0, 1.0, false, mesh));
  // The mesh still held the cylinder's triangles before the failed call, so this shows that
  // failure empties the output.
  EXPECT_TRUE(mesh.triangles.empty());
}

}  // namespace
}  // namespace ormo::occt
