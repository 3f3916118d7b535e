#pragma once

// Sweeps and revolutions of planar sections, in Open CASCADE terms, for the construction
// operations of the body builder. The callers place the section themselves (its plane across
// the path at the path's start) and convert the results back into our bodies; these functions
// only sweep and put the faces of the result in a fixed order.
//
// Face order of every solid made here: the start cap, the end cap, then the side faces ring by
// ring along the path (path edge by path edge, in wire order), and within a ring section wire by
// section wire (the outer wire first, then the holes, in the face's order) and edge by edge in
// wire order. A revolution through a full turn has no caps and starts with the side faces.
// Open profiles give open shells in the same side order, every face's normal the profile's
// direction crossed with the path's tangent.
//
// Corners between path edges are mitred: each ring is cut where it meets the next one, so a
// straight section swept along two lines at a right angle fills the L exactly.
// Every entry catches Standard_Failure and returns a null shape.
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>

#include <vector>

namespace ormo::occt {

// How the section turns along the path.
struct SweepFrame {
  // True: the section keeps its angle to `binormal` (a constant binormal direction).
  // False: a corrected Frenet frame, which turns the section as little as the path allows.
  bool fixedBinormal = false;
  gp_Dir binormal{0, 0, 1};
};

// The solid swept by the planar face `section` along `path`. Null on failure.
TopoDS_Shape SweepFace(const TopoDS_Face& section, const TopoDS_Wire& path,
                       const SweepFrame& frame);

// The shell swept by the wire `profile` (open or closed) along `path`. Null on failure.
TopoDS_Shape SweepWire(const TopoDS_Wire& profile, const TopoDS_Wire& path,
                       const SweepFrame& frame);

// The solid swept by `section` about `axis` through `angle` (radians, counter-clockwise about the
// axis for a positive angle). Null on failure.
TopoDS_Shape RevolveFace(const TopoDS_Face& section, const gp_Ax1& axis, double angle);

// The helix (or circular arc when rise is 0) of radius `radius` about the Z axis of `frame`,
// starting on its X axis and turning through `angle` (radians; negative turns clockwise about Z)
// while rising by `rise` along Z. With a second radius the path runs on the ellipse of radius
// `radius` along X and `radiusY` along Y. Null on failure.
TopoDS_Wire HelixPath(const gp_Ax3& frame, double radius, double angle, double rise);
TopoDS_Wire HelixPath(const gp_Ax3& frame, double radius, double radiusY, double angle,
                      double rise);

// A copy of `shape` (a solid, or a shell) with its faces in the order given, followed by any
// faces of the shape not listed, in exploration order. Faces are matched with IsSame and keep
// their orientation in the shape. A solid stays a solid, a shell a shell. Null on failure.
TopoDS_Shape ReorderFaces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& order);

}  // namespace ormo::occt
