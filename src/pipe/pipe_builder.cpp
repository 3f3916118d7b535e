#include <algorithm>
#include <limits>

#include "ormo/pipe.h"
#include "pipe/pipe_internal.h"

namespace ormo {

// The largest main distance starts below every distance, so that a main pipe lengthened to meet
// the fitting (a negative distance) reports that length and not 0.
GPipeBodyBuilder::GPipeBodyBuilder()
    : m_minShrinkDis(std::numeric_limits<double>::infinity()),
      m_maxShrinkDis(-std::numeric_limits<double>::infinity()) {}

GPipeBodyBuilder::~GPipeBodyBuilder() = default;

void GPipeBodyBuilder::AddFlowSegment(const CPolygon* section, const CVec2<double>& anchor,
                                      const CCurve3d* path, const CVec3<double>& refDir,
                                      int connectType, double shrinkDis, double lengthFactor,
                                      bool scaleBySize) {
  // Ten heads at most: a further segment makes no head and writes nothing.
  if (m_headCount >= kMaxHeads) return;
  std::unique_ptr<GPipeHead> head = GPipeHead::CreatePlainHead(
      section, anchor, path, refDir, connectType, shrinkDis, lengthFactor, scaleBySize);
  if (!head) return;
  m_heads[m_headCount++] = std::move(head);
}

void GPipeBodyBuilder::AddFlowSegment(const CPolygon* section, const CVec2<double>& anchor,
                                      const CCurve3d* path, const CVec3<double>& refDir,
                                      int connectType, double shrinkDis, bool scaleBySize) {
  AddFlowSegment(section, anchor, path, refDir, connectType, shrinkDis, 1.0, scaleBySize);
}

CBody* GPipeBodyBuilder::CreatFlowFitting(int transitionType, bool skipFacingTest) {
  if (m_headCount < 2) return nullptr;
  // Three or more heads merge their joints and add a filler piece of the main pipe where the
  // joints end at different distances along it; not built yet.
  if (m_headCount > 2) return nullptr;

  // The joint works on copies, turned so that the main head meets it at the end of its path
  // and the branch head at the start of its path.
  GPipeHead main(*m_heads[0]);
  GPipeHead branch(*m_heads[1]);
  if (main.m_connectType != 1 && main.m_connectType != 3) main.Reverse();
  if (branch.m_connectType == 1 || branch.m_connectType == 3) branch.Reverse();
  GPipeJointHelper joint;
  joint.m_isTwin = branch.m_isTwin;
  joint.m_scaleBySize = branch.m_scaleBySize;
  joint.m_twoHeads = m_headCount <= 2;
  joint.m_transitionType = transitionType;
  joint.m_pMainHead = &main;
  joint.m_pBranchHead = &branch;

  CBrepBody* body = joint.CreateJointBodySafe(skipFacingTest);
  if (!body) return nullptr;
  RecordShrinkDis(main, branch, 1);
  m_shrinkDis[0] = m_maxShrinkDis;
  body->CalDisEpsilon();
  return body;
}

double GPipeBodyBuilder::GetShrinkDis(int i) const {
  return i >= 0 && i < kMaxHeads ? m_shrinkDis[i] : 0.0;
}

void GPipeBodyBuilder::RecordShrinkDis(const GPipeHead& main, const GPipeHead& branch, int i) {
  m_minShrinkDis = std::min(m_minShrinkDis, main.m_shrinkDis);
  m_maxShrinkDis = std::max(m_maxShrinkDis, main.m_shrinkDis);
  if (i >= 0 && i < kMaxHeads) m_shrinkDis[i] = branch.m_shrinkDis;
}

}  // namespace ormo
