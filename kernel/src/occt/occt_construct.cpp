/*
 * Builds bodies by turning chains of curves into Open CASCADE edges, wires and planar faces,
 * passing those to the sweep and revolve routines, and converting the resulting shape back.
 * Offsets, solids between copies and meshes start instead from an existing body converted to a
 * shape. A null shape is the failure signal throughout: a helper that can't finish returns one,
 * and its caller tests for it before the next step. Nothing is kept between calls, and a finished
 * body leaves as a plain pointer that is neither stored nor deleted here.
 */
#include "occt/occt_construct.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <Precision.hxx>
#include <ShapeFix_Face.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>

#include <cmath>

#include "occt/body_bridge.h"
#include "occt/curve3d_convert.h"
#include "occt/occt_shells.h"
#include "occt/occt_sweep.h"
#include "ormo/kernel/brep.h"

namespace ormo::occt {

namespace {

gp_Pnt Point(const CVec3<double>& p) { return gp_Pnt(p.x, p.y, p.z); }
gp_Vec Vector(const CVec3<double>& v) { return gp_Vec(v.x, v.y, v.z); }

// The edge of a bounded space curve over its range; null on failure.
TopoDS_Edge MakeEdge(const CCurve3d& curve) {
  Curve3dToOcc conv = ToOcc(curve);
  // The negated comparison also refuses NaN limits and ranges of no length: 0 to 5 passes, 3 to 3
  // gives a null edge.
  if (conv.IsNull() || Precision::IsInfinite(conv.first) || Precision::IsInfinite(conv.last) ||
      !(conv.last > conv.first))
    return TopoDS_Edge();
  BRepBuilderAPI_MakeEdge make(conv.curve, conv.first, conv.last);
  return make.IsDone() ? make.Edge() : TopoDS_Edge();
}

// The wire of a chain of curves, edges in the chain's order; null on failure.
TopoDS_Wire MakeWire(const std::vector<const CCurve3d*>& chain) {
  // Asking an empty wire builder for its wire would throw, so an empty chain ends here as an
  // ordinary null.
  if (chain.empty()) return TopoDS_Wire();
  BRepBuilderAPI_MakeWire make;
  for (const CCurve3d* c : chain) {
    if (!c) return TopoDS_Wire();
    TopoDS_Edge edge = MakeEdge(*c);
    if (edge.IsNull()) return TopoDS_Wire();
    // Add joins the edge to the wire where their end vertices coincide, so each curve must touch
    // what has already been added. A gap leaves the builder not done, which the next test turns
    // into a null wire.
    make.Add(edge);
    if (!make.IsDone()) return TopoDS_Wire();
  }
  return make.Wire();
}

// The planar face bounded by the section's loops, the outer one first; holes oriented by the
// shape healing so that they cut the face.
TopoDS_Face MakeSection(const std::vector<CurveLoop>& section) {
  if (section.empty()) return TopoDS_Face();
  TopoDS_Wire outer = MakeWire(section[0]);
  if (outer.IsNull()) return TopoDS_Face();
  // Standard_True accepts planar wires only, so a twisted outer loop fails here and no curved
  // surface is fitted through it.
  BRepBuilderAPI_MakeFace make(outer, Standard_True);
  if (!make.IsDone()) return TopoDS_Face();
  for (size_t l = 1; l < section.size(); ++l) {
    TopoDS_Wire hole = MakeWire(section[l]);
    if (hole.IsNull()) return TopoDS_Face();
    make.Add(hole);
  }
  if (!make.IsDone()) return TopoDS_Face();
  // Add takes each hole in the direction its curves run. If the outer loop and a hole both run
  // counter-clockwise, FixOrientation reverses the hole, so callers need not prepare loop
  // directions.
  ShapeFix_Face fix(make.Face());
  fix.FixOrientation();
  return fix.Face();
}

CBrepBody* ToBody(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return nullptr;
  ShapeBody converted = FromShape(shape);
  // A conversion that yields no body skips this step and returns null, so callers see a failed
  // construction and a failed conversion alike.
  if (converted.body) converted.body->CalDisEpsilon();
  return converted.body;
}

SweepFrame Frame(bool fixedBinormal, const CVec3<double>& binormal) {
  SweepFrame f;
  f.fixedBinormal = fixedBinormal;
  // gp_Dir throws on a zero vector, so binormal is read only when it is used; with fixedBinormal
  // false, callers may pass zeros.
  if (fixedBinormal) f.binormal = gp_Dir(binormal.x, binormal.y, binormal.z);
  return f;
}

}  // namespace

CBrepBody* SweepSolid(const std::vector<CurveLoop>& section,
                      const std::vector<const CCurve3d*>& path, bool fixedBinormal,
                      const CVec3<double>& binormal) {
  try {
    TopoDS_Face face = MakeSection(section);
    TopoDS_Wire spine = MakeWire(path);
    if (face.IsNull() || spine.IsNull()) return nullptr;
    return ToBody(SweepFace(face, spine, Frame(fixedBinormal, binormal)));
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

CBrepBody* SweepShell(const CurveLoop& profile, const std::vector<const CCurve3d*>& path,
                      const CVec3<double>& binormal) {
  try {
    // The profile stays a wire and no face is made from it, so it may be open or leave its plane.
    // A zero binormal throws inside Frame and comes back as null through the catch.
    TopoDS_Wire wire = MakeWire(profile);
    TopoDS_Wire spine = MakeWire(path);
    if (wire.IsNull() || spine.IsNull()) return nullptr;
    return ToBody(SweepWire(wire, spine, Frame(true, binormal)));
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

CBrepBody* RevolveSolid(const std::vector<CurveLoop>& section, const CVec3<double>& axisPoint,
                        const CVec3<double>& axisDir, double angle) {
  try {
    TopoDS_Face face = MakeSection(section);
    // gp_Dir normalises the axis, so (0,0,5) turns the section just as (0,0,1) does; only a
    // direction without length is refused.
    if (face.IsNull() || !(axisDir.Length() > 0)) return nullptr;
    gp_Ax1 axis(Point(axisPoint), gp_Dir(axisDir.x, axisDir.y, axisDir.z));
    return ToBody(RevolveFace(face, axis, angle));
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

CBrepBody* HelicalSweepSolid(const std::vector<CurveLoop>& section, const CCoord3<double>& frame,
                             double a, double b, double angle, double rise) {
  try {
    TopoDS_Face face = MakeSection(section);
    if (face.IsNull()) return nullptr;
    // Z is kept exactly and X is made perpendicular to it: Z (0,0,1) with X (1,0,1) gives the X
    // axis (1,0,0). Y follows by the right-hand rule, so the frame's own Y is not read; parallel X
    // and Z throw.
    gp_Ax3 axes(Point(frame.origin), gp_Dir(frame.Z.x, frame.Z.y, frame.Z.z),
                gp_Dir(frame.X.x, frame.X.y, frame.X.z));
    TopoDS_Wire spine = HelixPath(axes, a, b, angle, rise);
    if (spine.IsNull()) return nullptr;
    return ToBody(SweepFace(face, spine, Frame(true, frame.Z)));
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

CBrepBody* OffsetShellFaces(const CBrepBody& shell, double distance) {
  BodyShape converted = ToShape(shell);
  if (converted.IsNull()) return nullptr;
  return ToBody(OffsetFaces(converted.shape, distance));
}

CBrepBody* SolidBetweenCopies(const CBrepBody& shell, const CVec3<double>& a,
                              const CVec3<double>& b) {
  BodyShape converted = ToShape(shell);
  if (converted.IsNull()) return nullptr;
  // The shape and gp_Vec arguments select the overload that works on shapes, so this is not a
  // recursive call.
  return ToBody(SolidBetweenCopies(converted.shape, Vector(a), Vector(b)));
}

bool MeshBody(const CBody& body, double linear, double angular, bool relative,
              std::vector<double>& vertices, std::vector<double>& normals,
              std::vector<int>& triangles) {
  // The outputs are emptied first and filled only after triangulation succeeds, so a failure
  // leaves them empty, without old or partial data.
  vertices.clear();
  normals.clear();
  triangles.clear();
  BodyShape converted = ToShape(body);
  if (converted.IsNull()) return false;
  TriangleMesh mesh;
  if (!Triangulate(converted.shape, linear, angular, relative, mesh)) return false;
  vertices = std::move(mesh.vertices);
  normals = std::move(mesh.normals);
  triangles = std::move(mesh.triangles);
  return true;
}

}  // namespace ormo::occt
