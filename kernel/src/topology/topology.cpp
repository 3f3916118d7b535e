/*
 * Follows the owner chain upwards from a topology object, either to find its topmost owner, to
 * reset the box states of the object and its owners to kBoxNone, or to park a retired object in a
 * list that the topmost owner creates on first use.
 */
#include "ormo/kernel/topology.h"

namespace ormo {

CTopology::CTopology(const CTopology& other)
    : CGeometry(other), m_boxState(kBoxNone), m_box3dState(kBoxNone) {}

CTopology& CTopology::operator=(const CTopology& other) {
  CGeometry::operator=(other);
  return *this;
}

CTopology::~CTopology() = default;

CTopology* CTopology::Keeper() {
  CTopology* top = this;
  // The owner chain is at most coedge -> loop -> face -> body; the bound guards bad links.
  for (int i = 0; i < 16; ++i) {
    CTopology* up = top->Owner();
    if (!up) break;
    top = up;
  }
  return top;
}

void CTopology::Touch() {
  CTopology* t = this;
  for (int i = 0; i < 16 && t; ++i) {
    t->m_boxState = kBoxNone;
    t->m_box3dState = kBoxNone;
    t = t->Owner();
  }
}

void CTopology::Retire(CReferenced* obj) {
  if (!obj) return;
  CTopology* keeper = Keeper();
  // The keeper is kept out of its own list, where it would refer to itself.
  if (obj == keeper) return;
  if (!keeper->m_retired) keeper->m_retired.reset(new std::vector<CRefPtr<CReferenced>>());
  keeper->m_retired->emplace_back(obj);
}

}  // namespace ormo
