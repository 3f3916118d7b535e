// The processes of cover modes 3 and 4 and the tracking steps of their inside pieces. Not
// written yet: each sets code 51 and returns false, writing nothing to the result or the record.
#include "attach/attach_internal.h"

namespace ormo {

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

bool GAttachmentBuilder::FaceFromInsideBodysProcess(int /*resultIndex*/, int /*id*/, int /*step*/,
                                                    CTopolTrackAttachment* /*record*/) {
  m_errorCode = kAttachProcessFailed;
  return false;
}

bool GAttachmentBuilder::EdgeFromInsideBodysProcess(int /*resultIndex*/, int /*id*/, int /*step*/,
                                                    CTopolTrackAttachment* /*record*/) {
  m_errorCode = kAttachProcessFailed;
  return false;
}

}  // namespace ormo
