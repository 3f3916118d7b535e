// The extension through the aided plane, for solids whose walls do not share one direction.
// Not written yet: each member sets code 51 and gives its failure value, so that a run that
// needs it ends with 51. The classification answers mode -1, which keeps the 51.
#include "attach/attach_internal.h"

namespace ormo {

CPlane* GAttachmentBuilder::CreatAidedPlane(CBox3<double>& /*box*/) {
  m_errorCode = kAttachProcessFailed;
  return nullptr;
}

CBrepBody* GAttachmentBuilder::CreatExtendNewBody(const CBrepBody* /*body*/, CPlane* /*aidedPlane*/,
                                                  int /*faceIndex*/, double /*extrudeLen*/,
                                                  bool& retry) {
  retry = false;
  m_errorCode = kAttachProcessFailed;
  return nullptr;
}

EnCoverMode GAttachmentBuilder::GetTargetAttachmentBoundaryPositionExtend() {
  m_errorCode = kAttachProcessFailed;
  return kCoverUnclassified;
}

}  // namespace ormo
