#pragma once

// The Booleans, plane and shell splits, shell unions and sewing of Open CASCADE, declared without
// its types for the Boolean operator: operands are our bodies prepared once (converted by the
// body bridge, with their faces and edges in our index order), results are parts that become
// new bodies of ours with, per face and per edge, the (operand, index) it came from (-1, -1 for
// what the operation made) and the properties of its source. Result faces are in the order of
// occt_boolean.h. Every entry returns false (or null) on failure and never throws.
#include <memory>
#include <vector>

#include "ormo/kernel/track.h"
#include "ormo/kernel/value_types.h"

namespace ormo {
class CBody;
class CBrepBody;
}  // namespace ormo

namespace ormo::occt {

struct Operand;  // occt_boolean.h
struct Result;
using OperandPtr = std::shared_ptr<const Operand>;
using ResultPtr = std::shared_ptr<const Result>;
using Source = CTopolTrackBoolOperate::Source;

enum class BooleanKind { kFuse, kCommon, kCut };

// The body as operand `number` of the history; null when it cannot be converted.
OperandPtr PrepareOperand(const CBody& body, int number);

// The Boolean of operands 0 and 1 with the fuzzy value fuzzy (mm).
bool Boolean(BooleanKind kind, const Operand& a, const Operand& b, double fuzzy, ResultPtr& out);
// The union of two or more operands (numbered 0, 1, 2, ... in the history, in list order) in
// one fuse, with the fuzzy value fuzzy (mm).
bool FuseAll(const std::vector<const Operand*>& operands, double fuzzy, ResultPtr& out);
// That fuse alone, with no history and no result body: the number of faces of its result, -1
// when it fails. What a caller of Open CASCADE itself would run, for the benchmarks to compare.
int FuseOnly(const std::vector<const Operand*>& operands, double fuzzy);
// The parts on the two sides of the plane through origin with the unit normal (see
// RunPlaneSplit in occt_boolean.h for the modes).
bool PlaneSplit(const Operand& body, const CVec3<double>& origin, const CVec3<double>& normal,
                double fuzzy, int positiveMode, int negativeMode, ResultPtr& positive,
                ResultPtr& negative);
// The body cut by an open shell: the parts on the shell's normal side and on the other; cut
// false (both parts empty) when the shell misses it.
bool ShellSplit(const Operand& shell, const Operand& body, double fuzzy, ResultPtr& normalSide,
                ResultPtr& otherSide, bool& cut);
// The side of the shell's normal a body lies on: +1 the normal side, -1 the other, 0 undecided.
int ShellSide(const Operand& shell, const Operand& body);
// The union of two open shells.
bool ShellUnion(const Operand& a, const Operand& b, double fuzzy, ResultPtr& out);
// The faces of the shell sewn to the body within tol; sewn counts the faces joined.
bool Sew(const Operand& body, const Operand& shell, double tol, ResultPtr& out, int& sewn);

// The part as a new body of ours (null for an absent part or a failed conversion), with the
// source of each face and edge; operands[number] gives the properties. isShell flags the body
// as an open shell. Edges are numbered by source (see ShapeSources in body_bridge.h); with
// newEdgesAfterTheirOperands a new edge follows the edges of the highest operand whose faces
// it bounds.
CBrepBody* ToBody(const ResultPtr& part, const std::vector<const CBody*>& operands, bool isShell,
                  std::vector<Source>& faceSources, std::vector<Source>& edgeSources,
                  bool newEdgesAfterTheirOperands = false);

}  // namespace ormo::occt
