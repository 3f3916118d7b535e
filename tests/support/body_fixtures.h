#pragma once

// Small bodies shared by the topology, bridge and Boolean tests. Every fixture is a new body
// owned by the caller (release with Free()). Lengths in mm; faces' senses are true (outward
// normals are the surfaces' normals) unless stated.
#include <gtest/gtest.h>

#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/vec.h"

namespace ormo::test {

// How a face-by-face build binds its edges.
enum class EdgeBinding {
  kAfterLoops,  // loops first, then AddEdge(curve, f0, l0, c0, f1, l1, c1, false)
  kEdgesFirst,  // AddEdge with forward references to faces and loops added afterwards
  kEdgeStru,    // loops first, then AddEdge(new CEdge(curve, EdgeStru, false))
};

// A body of planar faces from vertices and, per face, its loops of vertex indices (outer loop
// counter-clockwise seen from outside, holes clockwise). Each face's plane has its origin at the
// first corner, DirU along the first side and the outward normal; edges are lines numbered by
// first use and run from the lower vertex index to the higher.
CBrepBody* BuildPlanarBody(const std::vector<CVec3<double>>& vertices,
                           const std::vector<std::vector<std::vector<int>>>& faces,
                           EdgeBinding binding = EdgeBinding::kAfterLoops);

// The axis-aligned cube [o, o + size]^3: faces bottom, top, front (y min), right (x max), back,
// left; 12 edges.
CBrepBody* MakeCube(EdgeBinding binding = EdgeBinding::kAfterLoops, CVec3<double> origin = {},
                    double size = 1.0);
// A 4 x 4 x 1 plate with a 1 x 1 square hole through its middle: 10 faces, 24 edges.
CBrepBody* MakePlateWithHole();
// Two disjoint unit cubes at the origin and at (3, 0, 0): 12 faces, 24 edges.
CBrepBody* MakeTwoCubes();
// The unit cube whose top is split along x = 0.5 into two rectangles: 7 faces, 15 edges (the
// front and back top edges are split).
CBrepBody* MakeSplitTopCube();
// Two unit squares in z = 0 sharing the edge x = 1, flagged as a shell: 2 faces, 7 edges.
CBrepBody* MakeTwoSquares();
// A wall 4 long, 1 thick, whose height runs from 0 at its start (x = 0) to 2 at its end: five
// faces (no start face), nine edges; the left and right faces are triangles.
CBrepBody* MakeZeroHeightStartWall();

// A cylinder of radius r and height h about the Z axis with one seam at x = r: faces lateral
// (on a CCylinder over a counter-clockwise circle), bottom (sense false), top; edges bottom
// circle, top circle, seam. Without arguments r = 1, h = 2.
CBrepBody* MakeCylinder();
CBrepBody* MakeCylinder(double r, double h);
// A cone r = 1, h = 3 about the Z axis: faces lateral (a CBevel with its apex above) and base
// (sense false); edges base circle, seam, and the zero-length apex edge, used by the apex line
// of the lateral loop and by a zero-length pcurve after it.
CBrepBody* MakeCone();
// The frustum of radii r (bottom, z = 0) and R (top, z = h) about the Z axis whose lateral face
// is a rational NURBS: the quadratic circle of nine points and four knot spans in u, linear in
// v, u in [0, 4] from +X counter-clockwise. Faces bottom disc (sense false), top disc, lateral;
// edges bottom circle, top circle, seam at +X.
CBrepBody* MakeNurbsFrustum(double r, double R, double h);

// Checks IsValid(0x101F), IsStrictlyValid, IsClosed and Open CASCADE's verdict on the converted
// body (CheckWithOcct), printing the reports.
::testing::AssertionResult IsValidClosedSolid(const CBrepBody& body);

// Open CASCADE's verdict on any body kind (CheckWithOcct), with its report.
::testing::AssertionResult IsOcctValid(const CBody& body);
// The volume of any body kind by the kernel's mass properties and by Open CASCADE's, each within
// relTol of expected (relative, at least 1 mm^3 of scale); for a B-rep Volume() as well.
::testing::AssertionResult HasVolume(const CBody& body, double expected, double relTol);
// The total face area and the centroid by the kernel's mass properties and by Open CASCADE's.
::testing::AssertionResult HasAreaAndCentroid(const CBody& body, double area,
                                              const CVec3<double>& centroid, double tol);

}  // namespace ormo::test
