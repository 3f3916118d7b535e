// The attachment record of cover mode 1: every face and edge of the cut follows the single
// subtraction record. The shell (the target) is operand 0 there and the extended solid, whose
// face and edge indices are the solid's, operand 1; entities the cut made are operand -1.
#include "attach/attach_internal.h"
#include "ormo/kernel/track.h"

namespace ormo {

void GAttachmentBuilder::BuildTargetCoverAttachTopolTrack(CTopolTrack* track) {
  const std::vector<CTopolTrack*>& subtractTracks = m_topotrackInputs.subtractTracks;
  if (!track || subtractTracks.empty() || !subtractTracks.front()) return;
  const CTopolTrackBase* front = subtractTracks.front()->Front();
  if (!front || front->Type() != kTrackBoolOperate) return;
  const auto* cut = static_cast<const CTopolTrackBoolOperate*>(front);
  const auto& faces = cut->GetFaceMapOfOutBody(0);
  const auto& edges = cut->GetEdgeMapOfOutBody(0);

  auto* record = new CTopolTrackAttachment();
  record->ResizeTopolTrackStru(static_cast<int>(faces.size()), static_cast<int>(edges.size()));
  for (size_t i = 0; i < faces.size(); ++i) {
    const CTopolTrackBoolOperate::Source& s = faces[i];
    const int source = s.operand == -1 ? kAttachFaceNone : (s.operand + 1) % 2;
    record->RecordFace(static_cast<int>(i), source, 0, s.index);
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    const CTopolTrackBoolOperate::Source& s = edges[i];
    const int source = s.operand == -1 ? kAttachEdgeNew : (s.operand + 1) % 2;
    record->RecordEdge(static_cast<int>(i), source, 0, s.index);
  }
  track->AddTrackStru(record);
}

}  // namespace ormo
