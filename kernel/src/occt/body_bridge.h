#pragma once

// The one bridge between our bodies and Open CASCADE shapes, both ways, with index maps.
//
// Body -> shape. Edge ends meeting at the loops' joints become shared vertices (merged within
// the body tolerance). Every edge gets its 3-D curve (converted with its parameter map) and
// one pcurve per coedge carried into OCCT's (u, v), then BRepLib::SameParameter; a seam
// becomes a closed edge with two pcurves. A zero-length edge whose pcurve has length becomes a
// degenerated edge; coedges whose pcurve has zero length are dropped, and orphan edges are
// skipped (their map entries stay null). Each face is built FORWARD with its wire edges FORWARD
// where the coedge's flag is true, then reversed when its sense is false, and reversed once more
// when the surface's parameter map flips the normal (its wires are then added reversed, so that
// they run counter-clockwise in OCCT's (u, v)). Loop 0 is the outer wire. Faces connected
// through edges make a shell; a closed shell of a body that is not flagged a shell makes a
// solid. Several lumps make a compound. A face without its surface, a coedge without its
// pcurve or a used edge without its curve gives a null shape.
//
// Shape -> body. Faces come lump by lump (solids, then free shells, then free faces), edges by
// first use (or by source, see ShapeSources); the outer wire comes first and coedges follow wire
// order. A degenerated edge becomes a zero-length line used twice by its face: by its pcurve (flag
// true) and by a zero-length pcurve after it (flag false). An edge that the shape shares between
// lumps (two solids touching along a line), or that one solid uses four times or more (its boundary
// pinched along a line), becomes one edge per lump and, within a solid, per pair of faces that
// bound one wedge of material (occt/edge_copies.h), so that every edge has two faces. The body
// is flagged a shell unless every lump is a closed solid. With sources, each face and edge gets the
// properties of its source and the (operand, index) pair of it; -1 for what the operation made.
//
// Every entry catches Standard_Failure and reports a null result.
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/export.h"

namespace ormo::occt {

struct BodyShape {
  TopoDS_Shape shape;              // null on failure
  std::vector<TopoDS_Face> faces;  // by our face index, as oriented in the shape
  std::vector<TopoDS_Edge> edges;  // by our edge index; null for skipped edges
  bool approximate = false;        // some geometry was fitted rather than converted exactly

  bool IsNull() const { return shape.IsNull(); }
};

ORMO_KERNEL_API BodyShape ToShape(const CBrepBody& body);
// Any body kind, through its CreateBrepBody (the maps refer to that B-rep).
ORMO_KERNEL_API BodyShape ToShape(const CBody& body);

// Where the faces and edges of a shape came from.
struct ShapeSources {
  std::vector<const CBrepBody*> operands;  // for the properties; may hold nulls
  // The (operand, index) of a face or edge of the shape; false for one the operation made. On
  // entry operand holds the operand preferred where the sub-shape comes from both (-1: none).
  std::function<bool(const TopoDS_Shape& sub, int& operand, int& index)> find;
  // Number the edges by source instead of by first use, lump by lump (the lump of the face
  // that first uses an edge): those of operand 0 by their index there, then those of operand
  // 1 (then 2, 3, ...), then the new ones; ties (the pieces and copies of one edge) by first
  // use.
  bool orderEdgesBySource = false;
  // With orderEdgesBySource: a new edge comes right after the edges of the highest operand
  // whose faces it bounds (before those of the next operand) instead of after all, as in a
  // union of many bodies made one body at a time.
  bool newEdgesAfterTheirOperands = false;
};

struct ShapeBody {
  struct Source {
    int operand = -1;
    int index = -1;
  };
  CBrepBody* body = nullptr;  // owned by the caller; null on failure
  std::vector<TopoDS_Face> faces;
  std::vector<TopoDS_Edge> edges;
  std::vector<Source> faceSources;
  std::vector<Source> edgeSources;
};

ORMO_KERNEL_API ShapeBody FromShape(const TopoDS_Shape& shape,
                                    const ShapeSources* sources = nullptr);

// The sources of a shape made from one body by ToShape: every face and edge maps back to its
// own index in operand 0.
ORMO_KERNEL_API ShapeSources SourcesOf(const CBrepBody& body, const BodyShape& converted);

}  // namespace ormo::occt
