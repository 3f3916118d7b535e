#pragma once

// Shell operations of the body builder in Open CASCADE terms: offsets of shells, solids between
// two copies of a shell, and triangle meshes. The callers convert our bodies to shapes and the
// results back; every entry catches Standard_Failure and returns a null shape or false.
#include <TopoDS_Shape.hxx>
#include <gp_Vec.hxx>

#include <vector>

namespace ormo::occt {

// The shell (or solid) with every face moved by `distance` (mm) along its outward normal, the
// neighbours re-intersected where they meet. Faces keep their order: face i of the result is the
// image of face i of the input. Null when the offset fails or does not give one face per input
// face.
TopoDS_Shape OffsetFaces(const TopoDS_Shape& shell, double distance);

// The solid between the shell moved by `a` and the shell moved by `b`, closed by the faces that
// the shell's free edges sweep from the one copy to the other. Faces in order: the copy moved by
// a (face by face as in the shell), the copy moved by b, then one side face per free edge in the
// order of first use. Null when the copies coincide or the faces do not close into a solid.
TopoDS_Shape SolidBetweenCopies(const TopoDS_Shape& shell, const gp_Vec& a, const gp_Vec& b);

// A triangle mesh of a shape. Deflections: `linear` is the largest distance (mm, or a fraction
// of the shape's size when `relative`) between a triangle and its face, `angular` the largest
// angle (radians) between the normals of neighbouring triangles. Vertices are shared within a
// face and not between faces; triangles run counter-clockwise seen from outside (from the side
// the face's outward normal points to); normals are the faces' outward unit normals at the
// vertices. The output vectors are cleared first. False when the shape is null or empty or a
// face cannot be meshed.
struct TriangleMesh {
  std::vector<double> vertices;  // x, y, z per vertex (mm)
  std::vector<double> normals;   // x, y, z per vertex
  std::vector<int> triangles;    // three vertex indices per triangle
};
bool Triangulate(const TopoDS_Shape& shape, double linear, double angular, bool relative,
                 TriangleMesh& mesh);

}  // namespace ormo::occt
