#pragma once

#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

// The kernel's Boolean operator on bodies.
class ORMO_KERNEL_API CBooleanOperate {
 public:
  // Flow-control settings of the Boolean operator. The library's builders pass a
  // default-constructed record by value to their parameter-log callbacks, so the field order
  // and the defaults belong to the callback interface. Only retryFactor has an effect: when
  // an operation fails it is retried once with the tolerance multiplied by this factor, if the
  // factor exceeds 1.0. Every other field is reserved and has no effect.
  struct FlowControl {
    double reservedDouble0 = 0.0;
    int reservedInt0 = 0;
    bool reservedFlag0 = true;
    int reservedInt1 = 5;
    int reservedWord0 = 0;
    int reservedWord1 = 0;
    bool reservedFlag1 = true;
    double reservedDouble1 = 2.5;
    double reservedDouble2 = 1.0;
    bool reservedFlag2 = true;
    int reservedInt2 = 13;
    double reservedDouble3 = 1.3;
    double reservedDouble4 = 1.0;
    bool reservedFlag3 = false;
    int checkMask = 0x101F;  // a validity-check mask; reserved
    double reservedDouble5 = 1.0;
    double reservedDouble6 = 1.0;
    bool reservedFlag4 = true;
    bool reservedFlag5 = true;
    int reservedInt3 = 0;
    double retryFactor = 1.0;
    bool reservedFlag6 = true;
    bool reservedFlag7 = true;
    bool reservedFlag8 = true;
  };
};

class CCoedgeList;
class CPolygon;

// Booleans of planar chains against polygons.
//
// Intersect appends to chains the parts of L that lie inside P or on its boundary (P's region
// by the non-zero winding rule), each a new CCoedgeList owned by the caller: the curves of L
// trimmed to the parts, in L's direction and in L's order from its start. A closed L that lies
// wholly inside gives one closed chain; for a closed L the part that runs through L's start is
// one chain, the first. False (nothing appended) for a null or empty L or P.
class ORMO_KERNEL_API CCoedgeListPolyBoolOperator {
 public:
  explicit CCoedgeListPolyBoolOperator(double distEpsilon = g_DistEpsilon)
      : m_distEpsilon(distEpsilon) {}
  void SetDistEpsilon(double tol) { m_distEpsilon = tol; }

  // The third argument is kept for the callers' form (they pass 0).
  bool Intersect(const CCoedgeList* L, const CPolygon* P, const void* reserved,
                 std::vector<CCoedgeList*>& chains) const;

 private:
  double m_distEpsilon;
};

}  // namespace ormo
