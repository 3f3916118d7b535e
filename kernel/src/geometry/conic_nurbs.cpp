// NURBS forms of lines and arcs.
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"

namespace ormo {

CNurbsCurve2d* CLine2d::NurbsCurve(const CInterval<double>&) const { return nullptr; }

CNurbsCurve2d* CArc2d::NurbsCurve(const CInterval<double>&) const { return nullptr; }

}  // namespace ormo
