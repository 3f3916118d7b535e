#pragma once

// Solids and target shells of the attachment tests. Lengths in mm; every fixture is a new body
// owned by the caller (release with Free(), or hold it in an Owned).
#include <vector>

#include "ormo/kernel/brep.h"
#include "support/owned.h"

namespace ormo::test {

using Body = Owned<CBrepBody>;

// The box [x0, x0 + dx] x [y0, y0 + dy] x [z0, z0 + dz]: faces bottom (0), top (1), front
// (y min), right (x max), back, left; 12 edges, numbered by first use along that face order.
CBrepBody* MakeBox(double x0, double y0, double z0, double dx, double dy, double dz);

// The box [0, 2000] x [0, 1000] x [0, 1000] with faces split along x = 1000, as a union of two
// boxes leaves them: with splitWalls false only the top is split (faces bottom, top x < 1000,
// top x > 1000, front, right, back, left); with true the bottom, front and back are split too
// (faces bottom left, bottom right, top left, top right, front left, front right, back left,
// back right, right, left).
CBrepBody* MakeSplitBox(bool splitWalls);

// The box [0, 2000] x [0, 1000] x [0, 1000] whose top front edge is split at x = 1000: the top
// (face 1) meets the front wall (face 2) along two coedges. Faces as MakeBox; 13 edges.
CBrepBody* MakeBoxWithSplitTopEdge();

// The box [0, 2000] x [0, 1000] x [0, 1000] whose front wall is two coplanar faces, split at
// x = 1000 (as a union leaves them): faces bottom, top, front left, front right, right, back,
// left; 15 edges.
CBrepBody* MakeBoxWithSplitFrontWall();

// The right prism over a counter-clockwise plan outline from z0 to z1: faces bottom (0), top
// (1), then one wall per outline side in order.
CBrepBody* MakePrism(const std::vector<CVec2<double>>& outline, double z0, double z1);

// The frustum of a pyramid over a counter-clockwise plan outline: the bottom outline at z0, the
// top one shrunk towards the outline's centroid by the factor at z1. Faces as MakePrism; its
// walls lean, so they share no direction.
CBrepBody* MakePyramidFrustum(const std::vector<CVec2<double>>& outline, double shrink, double z0,
                              double z1);

// The solid between a bottom outline at z0 and a top outline at z1 (counter-clockwise, the same
// number of corners, side k of one parallel to side k of the other, so that every wall is
// planar): faces as MakePrism.
CBrepBody* MakeLoft(const std::vector<CVec2<double>>& bottom, const std::vector<CVec2<double>>& top,
                    double z0, double z1);

// The frustum over the square [0, 2000]^2 at z = 0 with the top [500, 1500]^2 at z = 1000, whose
// top front edge is split at x = 1000: the top (face 1) meets the front wall (face 2) along two
// coedges. Faces as MakeBox; 13 edges.
CBrepBody* MakeFrustumWithSplitTopEdge();

// The same face described the other way: its surface flipped (u negated), its parameter curves
// mirrored to match and every loop reversed, so that the loops run as a face's must and the
// sense (and every coedge's flag) is the other one. The body stays the same solid.
void TurnFaceParameters(CFace* face);

// The wedge under the square [0, 2000]^2 at z = 1000 down to the ridge (500, 1000, 0) -> (1500,
// 1000, 0): faces top (0), front (y + z = 1000), right triangle, back (y - z = 1000), left
// triangle; the triangles meet the top along an edge and narrow to a ridge end away from it.
// Its cross-section at height z is [500 - z / 2, 1500 + z / 2] x [1000 - z, 1000 + z].
CBrepBody* MakeWedge();

// The block over [0, 2000] x [0, 1000] with a half round end (the half cylinder of radius 500
// about the vertical through (2000, 500), x >= 2000) from z = 0 to 1000, whose left wall leans
// in to x = lean at the top: faces bottom (0), top (1), front (2), the half cylinder (3), back
// (4), left (5); 12 edges.
CBrepBody* MakeRoundedBlock(double lean);

// A circular cylinder of radius r about the vertical through (cx, cy) from z0 to z1: faces
// lateral (0, on a CCylinder over a counter-clockwise circle), bottom (1), top (2); edges bottom
// circle, top circle, seam.
CBrepBody* MakeRoundColumn(double cx, double cy, double r, double z0, double z1);

// One planar face over the corners (in the order given; the face's normal is the side from
// which they turn counter-clockwise), flagged as a shell.
CBrepBody* MakePatch(const std::vector<CVec3<double>>& corners);

// One planar face over the outer corners with holes, each hole's corners in the opposite turn
// to the outer ones; flagged as a shell.
CBrepBody* MakePatchWithHoles(const std::vector<CVec3<double>>& outer,
                              const std::vector<std::vector<CVec3<double>>>& holes);

// The patch of the plane z = gx x + gy y + c over the plan rectangle [x0, x1] x [y0, y1],
// facing up (normalUp) or down.
CBrepBody* MakeSlopedPatch(double x0, double y0, double x1, double y1, double gx, double gy,
                           double c, bool normalUp);

// The open shell of the walls of a square pyramid frustum about the vertical axis: the square
// of half side a at z0 and of half side b at z1, four trapezoids facing out, open at both ends
// (two boundary loops).
CBrepBody* MakeOpenFrustumTube(double a, double b, double z0, double z1);

}  // namespace ormo::test
