// The union of many bodies in one fuse.
#include "boolean/boolean_run.h"
#include "occt/boolean_bridge.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"

namespace ormo {

// Prepares each body as an operand numbered by its position, fuses them all in one step and
// converts the result, giving up at the first null, empty or unconvertible body.
CBrepBody* UniteAll(CBooleanOperate& op, const std::vector<const CBody*>& bodies) {
  BooleanRun run{op};
  run.Begin(1);
  if (bodies.size() < 2) return nullptr;
  std::vector<occt::OperandPtr> prepared;
  std::vector<const occt::Operand*> operands;
  prepared.reserve(bodies.size());
  for (size_t k = 0; k < bodies.size(); ++k) {
    if (!bodies[k] || bodies[k]->IsEmpty()) return nullptr;
    prepared.push_back(occt::PrepareOperand(*bodies[k], static_cast<int>(k)));
    if (!prepared.back()) return nullptr;
    // Only borrowed pointers, so prepared has to live until the fuse returns.
    operands.push_back(prepared.back().get());
  }
  occt::ResultPtr r;
  if (!run.WithRetry([&](double tol) { return occt::FuseAll(operands, tol, r); })) return nullptr;
  bool shells = true;
  // A single body that is not a shell makes the result a non-shell.
  for (const CBody* b : bodies) shells = shells && b->IsShell();
  return run.Convert(0, r, bodies, shells, true);
}

}  // namespace ormo
