// The joint stages that are not built yet. Each fails, so that the joint, and with it the
// fitting, is null rather than a wrong body.
#include "pipe/pipe_internal.h"

namespace ormo {

// Pipes that turn: the stepping search in the plane of the two paths.
bool GPipeJointHelper::TurningShrinkDis(double& /*mainDis*/, double& /*branchDis*/) {
  return false;
}

// The cubic transition of one pair, used for curved transitions and for coplanar sections.
CSurface* GPipeJointHelper::CreateNurbsSurface(const CCurve2d* /*mainCurve*/,
                                               const CCurve2d* /*branchCurve*/) {
  return nullptr;
}

}  // namespace ormo
