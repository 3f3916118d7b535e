#pragma once

// Booleans, plane and shell splits and sewing on Open CASCADE shapes, with the history of every
// result face and edge: the operand and the index (in our numbering) of the input face or edge
// it came from, or (-1, -1) for what the operation made.
//
// Operands come with their faces and edges listed in our index order (what the body bridge
// gives). Results are shapes whose faces are already in our result order: connected pieces one
// after another, ordered by their first face; within a piece the faces of operand 0 in their
// index order (pieces of one face together), then operand 1, then new faces. Every entry
// catches Standard_Failure and reports false.
#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <utility>
#include <vector>

#include "occt/boolean_bridge.h"

namespace ormo::occt {

struct ShapeOrigin {
  ShapeOrigin() = default;
  ShapeOrigin(int op, int idx) : operand(op), index(idx) {}

  int operand = -1;
  int index = -1;
  // The other operand's face or edge when the sub-shape is the image of one of each (edges
  // where the operands touch); -1 otherwise.
  int otherOperand = -1;
  int otherIndex = -1;
  // The (operand, index) pairs of further operands, when more than two give the sub-shape (an
  // edge where several bodies of a union meet); in the order the operands were collected.
  std::vector<std::pair<int, int>> more;

  // The index of the face or edge of operand op that the sub-shape comes from; -1 when it comes
  // from none of op's.
  int IndexIn(int op) const {
    if (op < 0) return -1;
    if (operand == op) return index;
    if (otherOperand == op) return otherIndex;
    for (const auto& m : more)
      if (m.first == op) return m.second;
    return -1;
  }
};
using OriginMap = NCollection_DataMap<TopoDS_Shape, ShapeOrigin, TopTools_ShapeMapHasher>;

struct Operand {
  TopoDS_Shape shape;
  std::vector<TopoDS_Shape> faces;  // face i of our body (null where none)
  std::vector<TopoDS_Shape> edges;  // edge i of our body (null where none)
  int number = 0;                   // the operand number in the history
};

struct Result {
  TopoDS_Shape shape;  // null when the part is absent
  OriginMap origins;   // result faces and edges -> origin; absent entries are new
};

// The Boolean of two operands (numbers 0 and 1), fuzzy value fuzzy (mm).
bool RunBoolean(BooleanKind kind, const Operand& a, const Operand& b, double fuzzy, Result& out);

// The union of any number of operands in one fuse (the first as its argument, the others as its
// tools), fuzzy value fuzzy (mm). The result's faces follow the order above with the operands
// ranked by their numbers (operand 0, then 1, 2, ..., then new faces).
bool RunFuseAll(const std::vector<const Operand*>& operands, double fuzzy, Result& out);

// The same fuse and nothing else: no history, no order; the number of faces of its result, -1
// when it fails. What a caller of Open CASCADE itself would run (the benchmarks compare with it).
int RunFuseOnly(const std::vector<const Operand*>& operands, double fuzzy);

// The parts of a body on the two sides of the plane through origin with the given normal (the
// positive side is the normal's). Faces of the body lying in the plane go to a side by the
// modes of CBooleanOperate::ShellOnPlaneChooseMode (0 drop, 1 normal along the plane's, 2
// against it). A solid body gives solid parts with new cap faces; an open shell gives shells.
bool RunPlaneSplit(const Operand& body, const gp_Pnt& origin, const gp_Dir& normal, double fuzzy,
                   int positiveMode, int negativeMode, Result& positive, Result& negative);

// A body cut by an open shell: the pieces on the shell's normal side and the others. cut tells
// whether the shell cut the body at all (when it did not, both results are empty).
bool RunShellSplit(const Operand& shell, const Operand& body, double fuzzy, Result& normalSide,
                   Result& otherSide, bool& cut);

// The side of the shell's normal that a shape lies on, by the normal at the shell point nearest
// to a point inside it: +1 the normal side, -1 the other, 0 when undecided.
int SideOfShell(const TopoDS_Shape& shell, const TopoDS_Shape& shape);

// The union of two open shells (see CShellShellBooleanOperate).
bool RunShellShellUnion(const Operand& a, const Operand& b, double fuzzy, Result& out);

// The faces of shell sewn to body along coincident edges (within tol); sewn counts the shell
// faces that were joined to the body or to each other.
bool RunSew(const Operand& body, const Operand& shell, double tol, Result& out, int& sewn);

// The faces of a result shape reordered by the rule above (pieces rebuilt in that order).
TopoDS_Shape OrderFaces(const TopoDS_Shape& shape, const OriginMap& origins);

}  // namespace ormo::occt
