// The Boolean operator's side of the body bridge.
#include "occt/boolean_bridge.h"

#include <Standard_Failure.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "occt/body_bridge.h"
#include "occt/occt_boolean.h"
#include "ormo/kernel/brep.h"

namespace ormo::occt {

namespace {

// Runs a step that fills results, handing them out only when it succeeded.
template <class Step>
bool Run(const Step& step, std::initializer_list<ResultPtr*> outs) {
  std::vector<std::shared_ptr<Result>> made;
  // Each caller's pointer is nulled before the step runs, so a failed run cannot leave a result
  // from an earlier call in place. The steps fill writable Results, which callers later see only
  // as const.
  for (ResultPtr* o : outs) {
    *o = nullptr;
    made.push_back(std::make_shared<Result>());
  }
  bool ok = false;
  try {
    ok = step(made);
  } catch (const Standard_Failure&) {
    ok = false;
  }
  // Up to here the results are held only in made, so an operation with two parts hands out both or
  // neither.
  if (!ok) return false;
  size_t i = 0;
  for (ResultPtr* o : outs) *o = made[i++];
  return true;
}

}  // namespace

OperandPtr PrepareOperand(const CBody& body, int number) {
  BodyShape bs = ToShape(body);
  if (bs.IsNull()) return nullptr;
  auto out = std::make_shared<Operand>();
  out->shape = bs.shape;
  out->number = number;
  out->faces.assign(bs.faces.begin(), bs.faces.end());
  out->edges.assign(bs.edges.begin(), bs.edges.end());
  return out;
}

bool Boolean(BooleanKind kind, const Operand& a, const Operand& b, double fuzzy, ResultPtr& out) {
  return Run([&](auto& r) { return RunBoolean(kind, a, b, fuzzy, *r[0]); }, {&out});
}

bool FuseAll(const std::vector<const Operand*>& operands, double fuzzy, ResultPtr& out) {
  return Run([&](auto& r) { return RunFuseAll(operands, fuzzy, *r[0]); }, {&out});
}

int FuseOnly(const std::vector<const Operand*>& operands, double fuzzy) {
  return RunFuseOnly(operands, fuzzy);
}

bool PlaneSplit(const Operand& body, const CVec3<double>& origin, const CVec3<double>& normal,
                double fuzzy, int positiveMode, int negativeMode, ResultPtr& positive,
                ResultPtr& negative) {
  // The order of the outs list fixes the meaning of r[0] and r[1], so the positive part has to
  // come first in both places.
  return Run(
      [&](auto& r) {
        // gp_Dir normalises the vector and raises a Standard_Failure for a zero one. Building it
        // inside the step lets Run turn that into false.
        return RunPlaneSplit(body, gp_Pnt(origin.x, origin.y, origin.z),
                             gp_Dir(normal.x, normal.y, normal.z), fuzzy, positiveMode,
                             negativeMode, *r[0], *r[1]);
      },
      {&positive, &negative});
}

bool ShellSplit(const Operand& shell, const Operand& body, double fuzzy, ResultPtr& normalSide,
                ResultPtr& otherSide, bool& cut) {
  // Unlike the parts, cut goes straight to the step by reference. Clearing it first gives a
  // defined value even when the step throws before setting it.
  cut = false;
  return Run([&](auto& r) { return RunShellSplit(shell, body, fuzzy, *r[0], *r[1], cut); },
             {&normalSide, &otherSide});
}

int ShellSide(const Operand& shell, const Operand& body) {
  return SideOfShell(shell.shape, body.shape);
}

bool ShellUnion(const Operand& a, const Operand& b, double fuzzy, ResultPtr& out) {
  return Run([&](auto& r) { return RunShellShellUnion(a, b, fuzzy, *r[0]); }, {&out});
}

bool Sew(const Operand& body, const Operand& shell, double tol, ResultPtr& out, int& sewn) {
  // Written directly by the step like cut above, so it starts at zero for a run that ends early.
  sewn = 0;
  return Run([&](auto& r) { return RunSew(body, shell, tol, *r[0], sewn); }, {&out});
}

CBrepBody* ToBody(const ResultPtr& part, const std::vector<const CBody*>& operands, bool isShell,
                  std::vector<Source>& faceSources, std::vector<Source>& edgeSources,
                  bool newEdgesAfterTheirOperands) {
  // Cleared before the null checks, so both lists are empty whenever null is returned.
  faceSources.clear();
  edgeSources.clear();
  if (!part || part->shape.IsNull()) return nullptr;
  ShapeSources src;
  // Each operand gets an entry, null when it is not a Brep body, because the position in this list
  // is the operand number. Skipping one would shift the numbers after it.
  for (const CBody* b : operands)
    src.operands.push_back(b && b->Type() == CBody::kBodyBrep ? static_cast<const CBrepBody*>(b)
                                                              : nullptr);
  src.orderEdgesBySource = true;
  src.newEdgesAfterTheirOperands = newEdgesAfterTheirOperands;
  const Result& result = *part;
  // On entry operand holds the preferred operand, on return the one chosen. For a face with
  // sources (0, 4) and (1, 2), asking with operand 1 gives index 2 of operand 1, while asking with
  // operand 2 falls back to (0, 4).
  src.find = [&result](const TopoDS_Shape& sub, int& operand, int& index) {
    const ShapeOrigin* o = result.origins.Seek(sub);
    // A negative operand marks geometry the operation itself made, which has no source to report.
    if (!o || o->operand < 0) return false;
    // The preferred operand where it is among the sources, else the first source.
    int preferred = o->IndexIn(operand);
    if (preferred >= 0) {
      index = preferred;
      return true;
    }
    index = o->index;
    operand = o->operand;
    return true;
  };
  // The lookup refers to result by reference, which part keeps alive during this call.
  ShapeBody sb = FromShape(result.shape, &src);
  if (!sb.body) return nullptr;
  for (const auto& s : sb.faceSources) faceSources.push_back({s.operand, s.index});
  for (const auto& s : sb.edgeSources) edgeSources.push_back({s.operand, s.index});
  if (isShell) sb.body->SetIsShell(true);
  return sb.body;
}

}  // namespace ormo::occt
