/*
 * Sweeps planar sections along paths, revolves them about an axis, and builds helical paths. Each
 * sweep or revolution asks the Open CASCADE operation which faces every section edge generated,
 * turns those answers into a face list and gives it to ReorderFaces, which rebuilds the shape in
 * that order. A section with holes is swept wire by wire into separate solids, and the inner ones
 * are cut from the outer one. Faces are recognised by identity (IsSame) throughout, so the lists
 * must come from the same operation as the shape they order.
 */
#include "occt/occt_sweep.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <cmath>
#include <memory>

#include "ormo/kernel/vec.h"

namespace ormo::occt {

namespace {

// The wires of a face in its own order, the outer wire moved to the front.
std::vector<TopoDS_Wire> FaceWires(const TopoDS_Face& face) {
  std::vector<TopoDS_Wire> wires;
  // OuterWire can give a null wire; the wires then stay in the face's own order. Callers rely on
  // the outer wire being at index 0.
  TopoDS_Wire outer = BRepTools::OuterWire(face);
  if (!outer.IsNull()) wires.push_back(outer);
  for (TopoDS_Iterator it(face); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_WIRE) continue;
    if (!outer.IsNull() && it.Value().IsSame(outer)) continue;
    wires.push_back(TopoDS::Wire(it.Value()));
  }
  return wires;
}

// The edges of a wire in the order they were put into it.
std::vector<TopoDS_Edge> WireEdges(const TopoDS_Wire& wire) {
  std::vector<TopoDS_Edge> edges;
  // TopoDS_Iterator applies the wire's orientation to each edge, so an edge's flag tells how it
  // runs within the wire. SweepWire depends on that when it takes the profile's direction.
  for (TopoDS_Iterator it(wire); it.More(); it.Next())
    if (it.Value().ShapeType() == TopAbs_EDGE) edges.push_back(TopoDS::Edge(it.Value()));
  return edges;
}

// The number of rings in a sweep, one per path edge. An edge that the path uses twice counts
// twice.
int PathEdgeCount(const TopoDS_Wire& path) {
  int n = 0;
  for (TopExp_Explorer e(path, TopAbs_EDGE); e.More(); e.Next()) ++n;
  return n;
}

// The centre is weighted by area, so it depends on the whole face and not on where its vertices
// lie.
gp_Pnt FaceCentre(const TopoDS_Shape& face) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(face, props);
  return props.CentreOfMass();
}

// Must run before Build, since mode and transition steer how the pipe is computed.
void Configure(BRepOffsetAPI_MakePipeShell& pipe, const SweepFrame& frame) {
  if (frame.fixedBinormal)
    pipe.SetMode(frame.binormal);
  else
    pipe.SetMode(Standard_False);
  pipe.SetTransitionMode(BRepBuilderAPI_RightCorner);
}

// One swept wire: the pipe with its side faces, ring by ring, edge by edge.
struct SweptWire {
  // Kept after the build because the callers still fetch the swept shape from it.
  std::unique_ptr<BRepOffsetAPI_MakePipeShell> pipe;
  std::vector<std::vector<TopoDS_Face>> sides;  // [edge][ring]
};

bool SweepOne(const TopoDS_Wire& wire, const TopoDS_Wire& path, const SweepFrame& frame, bool solid,
              SweptWire& out) {
  out.pipe = std::make_unique<BRepOffsetAPI_MakePipeShell>(path);
  Configure(*out.pipe, frame);
  // The two false flags tell the pipe neither to move the section into contact with the path nor
  // to turn it square to the path; it is swept from where the caller placed it.
  out.pipe->Add(wire, Standard_False, Standard_False);
  out.pipe->Build();
  if (!out.pipe->IsDone()) return false;
  // MakeSolid adds the caps and fails on a section that is not closed. It comes before the
  // Generated queries and before anyone reads Shape.
  if (solid && !out.pipe->MakeSolid()) return false;
  int rings = PathEdgeCount(path);
  for (const TopoDS_Edge& edge : WireEdges(wire)) {
    std::vector<TopoDS_Face> faces;
    for (TopTools_ListIteratorOfListOfShape it(out.pipe->Generated(edge)); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_FACE) faces.push_back(TopoDS::Face(it.Value()));
    // The callers index every list up to the path's edge count, so a different number of faces is
    // a failure. Four section edges along a path of three edges must give four lists of three
    // faces.
    if (static_cast<int>(faces.size()) != rings) return false;
    out.sides.push_back(std::move(faces));
  }
  return true;
}

// The two caps of a swept solid: its faces that no section edge generated, the one nearer the
// path's start first.
bool FindCaps(const TopoDS_Shape& solid, const SweptWire& swept, const gp_Pnt& start,
              TopoDS_Face& first, TopoDS_Face& last) {
  // The map compares with IsSame and so ignores orientation: a side face is found even if the
  // solid holds it reversed.
  TopTools_IndexedMapOfShape sides;
  for (const auto& edgeFaces : swept.sides)
    for (const TopoDS_Face& f : edgeFaces) sides.Add(f);
  std::vector<TopoDS_Face> caps;
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next())
    if (!sides.Contains(e.Current())) caps.push_back(TopoDS::Face(e.Current()));
  // With any other count the leftover faces cannot be taken as a start and an end cap.
  if (caps.size() != 2) return false;
  // For a section centred on the start of a straight path of length 10 the distances are 0 and 10;
  // if the far cap was explored first, 10 > 0 swaps them.
  if (FaceCentre(caps[0]).Distance(start) > FaceCentre(caps[1]).Distance(start))
    std::swap(caps[0], caps[1]);
  first = caps[0];
  last = caps[1];
  return true;
}

gp_Pnt PathStart(const TopoDS_Wire& path) {
  TopoDS_Vertex v0, v1;
  TopExp::Vertices(path, v0, v1);
  if (!v0.IsNull()) return BRep_Tool::Pnt(v0);
  // A closed path has no free ends: take the first vertex of the first edge.
  TopExp_Explorer e(path, TopAbs_EDGE);
  // A path without edges gives the origin.
  if (!e.More()) return gp_Pnt();
  // The last argument takes the edge's orientation into account, so v0 is where travel begins even
  // on a reversed edge.
  TopExp::Vertices(TopoDS::Edge(e.Current()), v0, v1, Standard_True);
  return BRep_Tool::Pnt(v0);
}

// The faces a face became in the result of a Boolean: its modified pieces, or the face itself
// when it survived unchanged.
void Images(BRepAlgoAPI_BooleanOperation& op, const TopoDS_Shape& result, const TopoDS_Face& f,
            const TopTools_IndexedMapOfShape& resultFaces, std::vector<TopoDS_Face>& out) {
  // A face that was split contributes several entries to the list, and a deleted face contributes
  // none.
  const TopTools_ListOfShape& modified = op.Modified(f);
  if (!modified.IsEmpty()) {
    for (TopTools_ListIteratorOfListOfShape it(modified); it.More(); it.Next())
      if (it.Value().ShapeType() == TopAbs_FACE && resultFaces.Contains(it.Value()))
        out.push_back(TopoDS::Face(it.Value()));
    return;
  }
  if (!op.IsDeleted(f) && resultFaces.Contains(f)) out.push_back(f);
  (void)result;
}

}  // namespace

TopoDS_Shape ReorderFaces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& order) {
  if (shape.IsNull()) return TopoDS_Shape();
  try {
    TopTools_IndexedMapOfShape all;
    std::vector<TopoDS_Face> oriented;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
      // A face met twice is kept once, with the orientation of its first occurrence. Map and
      // vector grow together, so map index i + 1 belongs to oriented[i].
      if (all.Contains(e.Current())) continue;
      all.Add(e.Current());
      oriented.push_back(TopoDS::Face(e.Current()));
    }
    std::vector<bool> used(oriented.size(), false);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    auto take = [&](int index) {
      // Rejects faces that are not in the shape and faces already placed, so duplicates in the
      // order do no harm.
      if (index < 0 || used[index]) return;
      used[index] = true;
      builder.Add(shell, oriented[index]);
    };
    // FindIndex counts from 1 and gives 0 for an unknown face, which becomes -1 here. The listed
    // face serves as a key; the one added comes from the shape and has the shape's orientation.
    for (const TopoDS_Face& f : order) take(all.FindIndex(f) - 1);
    for (size_t i = 0; i < oriented.size(); ++i) take(static_cast<int>(i));
    bool isSolid = false;
    // The explorer also finds a solid nested in a compound, so a Boolean result wrapped that way
    // comes back as a plain solid.
    for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) isSolid = true;
    if (!isSolid) {
      // The builder does not set the closed flag, so it is worked out from the shell's edges.
      shell.Closed(BRep_Tool::IsClosed(shell));
      return shell;
    }
    shell.Closed(Standard_True);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
  } catch (const Standard_Failure&) {
    return TopoDS_Shape();
  }
}

TopoDS_Shape SweepFace(const TopoDS_Face& section, const TopoDS_Wire& path,
                       const SweepFrame& frame) {
  if (section.IsNull() || path.IsNull()) return TopoDS_Shape();
  try {
    std::vector<TopoDS_Wire> wires = FaceWires(section);
    if (wires.empty()) return TopoDS_Shape();
    std::vector<SweptWire> swept(wires.size());
    for (size_t w = 0; w < wires.size(); ++w)
      if (!SweepOne(wires[w], path, frame, true, swept[w])) return TopoDS_Shape();
    TopoDS_Shape outer = swept[0].pipe->Shape();
    TopoDS_Face first, last;
    if (!FindCaps(outer, swept[0], PathStart(path), first, last)) return TopoDS_Shape();
    int rings = PathEdgeCount(path);

    if (wires.size() == 1) {
      std::vector<TopoDS_Face> order{first, last};
      // The lists are stored by edge and then by ring, but the order wants ring first. With four
      // edges, edge k of ring j lands at 2 + 4j + k: edge 1 of ring 1 becomes face 7.
      for (int j = 0; j < rings; ++j)
        for (const auto& edgeFaces : swept[0].sides) order.push_back(edgeFaces[j]);
      return ReorderFaces(outer, order);
    }

    // Holes: the solids swept by the inner wires are cut out of the outer one; the coplanar
    // caps merge into caps with holes, and the history gives every face its place again.
    BRep_Builder builder;
    TopoDS_Compound tools;
    builder.MakeCompound(tools);
    for (size_t w = 1; w < swept.size(); ++w) builder.Add(tools, swept[w].pipe->Shape());
    BRepAlgoAPI_Cut cut(outer, tools);
    if (!cut.IsDone()) return TopoDS_Shape();
    TopoDS_Shape result = cut.Shape();
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(result, TopAbs_FACE, resultFaces);
    std::vector<TopoDS_Face> order;
    Images(cut, result, first, resultFaces, order);
    Images(cut, result, last, resultFaces, order);
    // Each cap should survive as one piece; a cap that the holes split would add further entries
    // and break the fixed places of the first two faces.
    if (order.size() != 2) return TopoDS_Shape();
    // The sides of the inner solids become the walls of the holes, so their images are looked up
    // in the same way as those of the outer solid.
    for (int j = 0; j < rings; ++j)
      for (const SweptWire& s : swept)
        for (const auto& edgeFaces : s.sides) Images(cut, result, edgeFaces[j], resultFaces, order);
    return ReorderFaces(result, order);
  } catch (const Standard_Failure&) {
    return TopoDS_Shape();
  }
}

TopoDS_Shape SweepWire(const TopoDS_Wire& profile, const TopoDS_Wire& path,
                       const SweepFrame& frame) {
  if (profile.IsNull() || path.IsNull()) return TopoDS_Shape();
  try {
    SweptWire swept;
    if (!SweepOne(profile, path, frame, false, swept)) return TopoDS_Shape();
    std::vector<TopoDS_Face> order;
    int rings = PathEdgeCount(path);
    for (int j = 0; j < rings; ++j)
      for (const auto& edgeFaces : swept.sides) order.push_back(edgeFaces[j]);
    TopoDS_Shape shell = swept.pipe->Shape();
    // The shell is consistently oriented; one face tells whether it faces the right way.
    std::vector<TopoDS_Edge> edges = WireEdges(profile);
    // Guards edges[0] and order[0]. A non-empty order also means the path has an edge, so the
    // explorer below has a current one.
    if (edges.empty() || order.empty()) return TopoDS_Shape();
    gp_Pnt m;
    gp_Vec d;
    BRepAdaptor_Curve ce(edges[0]);
    ce.D1(0.5 * (ce.FirstParameter() + ce.LastParameter()), m, d);
    // The adaptor differentiates along the curve and ignores the edge's orientation, so a reversed
    // edge needs its tangent flipped.
    if (edges[0].Orientation() == TopAbs_REVERSED) d.Reverse();
    TopExp_Explorer pe(path, TopAbs_EDGE);
    BRepAdaptor_Curve cp(TopoDS::Edge(pe.Current()));
    gp_Pnt p0;
    gp_Vec t0;
    bool pathForward = pe.Current().Orientation() != TopAbs_REVERSED;
    // Travel along a reversed path edge starts at its last parameter.
    cp.D1(pathForward ? cp.FirstParameter() : cp.LastParameter(), p0, t0);
    if (!pathForward) t0.Reverse();
    // A profile along X swept along Z wants X × Z, which is -Y.
    gp_Vec want = d.Crossed(t0);
    TopoDS_Face first;
    // The face is taken from the shell and not from the list, because its orientation within the
    // shell is what counts.
    for (TopExp_Explorer e(shell, TopAbs_FACE); e.More(); e.Next())
      if (e.Current().IsSame(order[0])) first = TopoDS::Face(e.Current());
    if (first.IsNull()) return TopoDS_Shape();
    BRepAdaptor_Surface surface(first);
    // The middle of the first profile edge lies on the first side face; projecting it gives the
    // parameters at which to take the normal.
    GeomAPI_ProjectPointOnSurf projection(m, BRep_Tool::Surface(first));
    if (projection.NbPoints() == 0) return TopoDS_Shape();
    double u, v;
    projection.LowerDistanceParameters(u, v);
    gp_Pnt q;
    gp_Vec du, dv;
    surface.D1(u, v, q, du, dv);
    gp_Vec n = du.Crossed(dv);
    if (first.Orientation() == TopAbs_REVERSED) n.Reverse();
    // Reversing the shell reaches every face, because the explorer in ReorderFaces combines the
    // shell's orientation with each face's.
    if (n.Dot(want) < 0) shell.Reverse();
    return ReorderFaces(shell, order);
  } catch (const Standard_Failure&) {
    return TopoDS_Shape();
  }
}

TopoDS_Shape RevolveFace(const TopoDS_Face& section, const gp_Ax1& axis, double angle) {
  // The negated comparison rejects NaN as well as zero.
  if (section.IsNull() || !(std::fabs(angle) > 0) || !std::isfinite(angle)) return TopoDS_Shape();
  try {
    // A negative angle becomes a positive turn about the opposite axis: -90° about Z is 90° about
    // -Z. The section stays the start cap.
    gp_Ax1 a = angle < 0 ? axis.Reversed() : axis;
    double turn = std::fabs(angle);
    // Turns beyond a full one are cut to 2π, so 3π gives a closed ring without caps.
    bool full = turn >= 2 * kPi - 1e-12;
    BRepPrimAPI_MakeRevol revol(section, a, full ? 2 * kPi : turn, Standard_True);
    if (!revol.IsDone()) return TopoDS_Shape();
    TopoDS_Shape solid = revol.Shape();
    std::vector<TopoDS_Face> order;
    if (!full) {
      if (revol.FirstShape().IsNull() || revol.LastShape().IsNull()) return TopoDS_Shape();
      for (TopExp_Explorer e(revol.FirstShape(), TopAbs_FACE); e.More(); e.Next())
        order.push_back(TopoDS::Face(e.Current()));
      for (TopExp_Explorer e(revol.LastShape(), TopAbs_FACE); e.More(); e.Next())
        order.push_back(TopoDS::Face(e.Current()));
    }
    // The number of faces per edge is not checked here: an edge lying on the axis sweeps no face
    // and adds nothing.
    for (const TopoDS_Wire& wire : FaceWires(section))
      for (const TopoDS_Edge& edge : WireEdges(wire))
        for (TopTools_ListIteratorOfListOfShape it(revol.Generated(edge)); it.More(); it.Next())
          if (it.Value().ShapeType() == TopAbs_FACE) order.push_back(TopoDS::Face(it.Value()));
    return ReorderFaces(solid, order);
  } catch (const Standard_Failure&) {
    return TopoDS_Shape();
  }
}

TopoDS_Wire HelixPath(const gp_Ax3& frame, double radius, double angle, double rise) {
  return HelixPath(frame, radius, radius, angle, rise);
}

TopoDS_Wire HelixPath(const gp_Ax3& frame, double radius, double radiusY, double angle,
                      double rise) {
  // Written as negations so that NaN fails too. Rise may be zero or negative.
  if (!(radius > 0) || !(radiusY > 0) || !(std::fabs(angle) > 0) || !std::isfinite(angle) ||
      !std::isfinite(rise) || !std::isfinite(radius) || !std::isfinite(radiusY))
    return TopoDS_Wire();
  try {
    // The base curve about Z with its parameter u0 on the frame's X axis, turning
    // counter-clockwise with u. An ellipse whose major axis is Y starts a quarter turn early.
    Handle(Geom_Curve) base;
    double u0 = 0;
    gp_Dir x = frame.XDirection(), z = frame.Direction();
    gp_Dir y = z.Crossed(x);
    if (radius == radiusY) {
      base = new Geom_Circle(gp_Ax2(frame.Location(), z, x), radius);
    } else if (radius > radiusY) {
      base = new Geom_Ellipse(gp_Ax2(frame.Location(), z, x), radius, radiusY);
    } else {
      // Open CASCADE requires the major radius first. With Y as the major axis the ellipse's
      // second axis is z × y = -x, so at -π/2 the point is -radius times -x, on the positive X
      // axis.
      base = new Geom_Ellipse(gp_Ax2(frame.Location(), z, y), radiusY, radius);
      u0 = -kPi / 2;
    }
    TopoDS_Edge edge;
    if (rise == 0) {
      if (angle > 0)
        edge = BRepBuilderAPI_MakeEdge(base, u0, u0 + angle);
      else
        edge = TopoDS::Edge(BRepBuilderAPI_MakeEdge(base, u0 + angle, u0).Edge().Reversed());
    } else {
      Handle(Geom_Surface) carrier;
      if (radius == radiusY)
        carrier = new Geom_CylindricalSurface(frame, radius);
      else
        carrier = new Geom_SurfaceOfLinearExtrusion(base, gp_Vec(z));
      // A straight line in the carrier's parameters (turn, height) is a helix in space. Its
      // direction is normalised, so the line's parameter is length in that plane: turn 3 and rise
      // 4 give direction (0.6, 0.8) and length 5, ending at (u0 + 3, 4).
      gp_Vec2d along(angle, rise);
      Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(u0, 0), gp_Dir2d(along));
      edge = BRepBuilderAPI_MakeEdge(line, carrier, 0.0, along.Magnitude());
      // The edge so far has just its curve on the carrier; the sweep and the curve adaptors need a
      // 3D curve, which is computed here.
      if (!BRepLib::BuildCurves3d(edge, 1e-7)) return TopoDS_Wire();
    }
    if (edge.IsNull()) return TopoDS_Wire();
    return BRepBuilderAPI_MakeWire(edge).Wire();
  } catch (const Standard_Failure&) {
    return TopoDS_Wire();
  }
}

}  // namespace ormo::occt
