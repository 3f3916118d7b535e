// The processes of cover modes 2 to 4. Not written yet: each sets code 51 and returns false,
// writing nothing to the result.
#include "attach/attach_internal.h"

namespace ormo {

bool GAttachmentBuilder::AttachCoverTargetProcess(CBrepBody** /*result*/, CTopolTrack* /*track*/) {
  m_errorCode = kAttachProcessFailed;
  return false;
}

bool GAttachmentBuilder::InitialIntersectPartCoverProcess(CBrepBody** /*result*/,
                                                          CTopolTrack* /*track*/) {
  m_errorCode = kAttachProcessFailed;
  return false;
}

bool GAttachmentBuilder::InitialSeparatedPartCoverProcess(CBrepBody** /*result*/,
                                                          CTopolTrack* /*track*/) {
  m_errorCode = kAttachProcessFailed;
  return false;
}

}  // namespace ormo
