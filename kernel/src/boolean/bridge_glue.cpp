// The Booleans' side of the body bridge.
#include "boolean/bridge_glue.h"

#include "occt/body_bridge.h"

namespace ormo::boolean {

// Carries bodies across to Open CASCADE and back: one function fills an operand from a converted
// shape and its face and edge lists, the other rebuilds a body and traces its faces and edges to
// their sources through the origins stored with the result.
bool ToOperand(const CBody& body, int number, occt::Operand& out) {
  occt::BodyShape bs = occt::ToShape(body);
  if (bs.IsNull()) return false;
  out.shape = bs.shape;
  out.number = number;
  out.faces.assign(bs.faces.begin(), bs.faces.end());
  out.edges.assign(bs.edges.begin(), bs.edges.end());
  return true;
}

CBrepBody* FromResult(const occt::Result& result, const std::vector<const CBody*>& operands,
                      bool isShell, std::vector<Source>& faceSources,
                      std::vector<Source>& edgeSources) {
  // Cleared before the null check, so a failed conversion leaves no stale sources with the caller.
  faceSources.clear();
  edgeSources.clear();
  if (result.shape.IsNull()) return nullptr;
  occt::ShapeSources src;
  // A null or non-B-rep operand still takes a slot, which keeps positions equal to operand
  // numbers.
  for (const CBody* b : operands)
    src.operands.push_back(b && b->Type() == CBody::kBodyBrep ? static_cast<const CBrepBody*>(b)
                                                              : nullptr);
  // A sub-shape without a recorded operand returns false and leaves operand and index untouched.
  src.find = [&result](const TopoDS_Shape& sub, int& operand, int& index) {
    const occt::ShapeOrigin* o = result.origins.Seek(sub);
    if (!o || o->operand < 0) return false;
    operand = o->operand;
    index = o->index;
    return true;
  };
  occt::ShapeBody sb = occt::FromShape(result.shape, &src);
  if (!sb.body) return nullptr;
  for (const auto& s : sb.faceSources) faceSources.push_back({s.operand, s.index});
  for (const auto& s : sb.edgeSources) edgeSources.push_back({s.operand, s.index});
  if (isShell) sb.body->SetIsShell(true);
  return sb.body;
}

}  // namespace ormo::boolean
