// Shell unions and stitching.
#include "boolean/boolean_run.h"
#include "exact/analytic.h"
#include "occt/boolean_bridge.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"

namespace ormo {

CBrepBody* CShellShellBooleanOperate::Unite(const CBody* a, const CBody* b,
                                            const std::vector<int>* /*indexList*/) {
  BooleanRun run{*this};
  run.Begin(1);
  bool ua = a && !a->IsEmpty(), ub = b && !b->IsEmpty();
  if (!ua && !ub) return nullptr;
  if (!ua || !ub) {
    CBrepBody* copy = run.Copy(0, ua ? a : b, ua ? 0 : 1);
    if (copy) copy->SetIsShell(true);
    return copy;
  }
  occt::OperandPtr oa = occt::PrepareOperand(*a, 0), ob = occt::PrepareOperand(*b, 1);
  if (!oa || !ob) return nullptr;
  occt::ResultPtr r;
  if (!run.WithRetry([&](double t) { return occt::ShellUnion(*oa, *ob, t, r); })) return nullptr;
  return run.Convert(0, r, {a, b}, true);
}

bool StitchShells(CBrepBody* body, const CBody* shell, double tol,
                  const std::vector<int>* /*indexList*/, bool copy) {
  if (!body || !shell || shell->IsEmpty()) return false;
  // The shell's faces are always read; copy false is the callers' "move" form, which leaves the
  // shell to its owner all the same (it is released by the caller afterwards).
  (void)copy;
  occt::OperandPtr ob = occt::PrepareOperand(*body, 0), os = occt::PrepareOperand(*shell, 1);
  if (!ob || !os) return false;
  occt::ResultPtr r;
  int sewn = 0;
  if (!occt::Sew(*ob, *os, isect::UsableTolerance(tol), r, sewn) || sewn <= 0) return false;
  std::vector<occt::Source> faces, edges;
  CBrepBody* result = occt::ToBody(r, {body, shell}, false, faces, edges);
  if (!result) return false;
  // The body takes the sewn faces in place: its old content goes, the result's comes in.
  for (int i = body->FaceCount() - 1; i >= 0; --i) body->EraseFace(i);
  for (int i = body->EdgeCount() - 1; i >= 0; --i) body->DeleteEdge(i);
  body->MergeBody(result);
  body->SetIsShell(result->IsShell());
  result->Free();
  return true;
}

}  // namespace ormo
