#pragma once

// Between our bodies and the Open CASCADE side of the Booleans: an operand is our body
// converted by the body bridge, with its faces and edges listed in our index order; a result
// comes back as a new CBrepBody with, per face and per edge, the (operand, index) it came from
// (properties of surviving faces and edges copied from the operands).
#include <vector>

#include "occt/occt_boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/track.h"

namespace ormo::boolean {

using Source = CTopolTrackBoolOperate::Source;

// False when the body cannot be converted.
bool ToOperand(const CBody& body, int number, occt::Operand& out);

// The result shape as our body (null for an absent part or a failed conversion); operands are
// indexed by their numbers (operands[number]) so that properties can be copied. isShell marks
// the body as an open shell.
CBrepBody* FromResult(const occt::Result& result, const std::vector<const CBody*>& operands,
                      bool isShell, std::vector<Source>& faceSources,
                      std::vector<Source>& edgeSources);

}  // namespace ormo::boolean
