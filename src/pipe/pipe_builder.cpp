#include <algorithm>
#include <limits>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/pipe.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// The union of two bodies as a new body, both released whatever happens; null when the union
// fails.
CBrepBody* MergeAndRelease(GBodyBuilder& merger, CBrepBody*& a, CBrepBody*& b) {
  ScopeGuard releaseA([&] { ReleaseAndForget(a); });
  ScopeGuard releaseB([&] { ReleaseAndForget(b); });
  return merger.MergeBody(std::vector<CBrepBody*>{a, b});
}

}  // namespace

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

void GPipeBodyBuilder::AddRefrigerantFlowSegment(const CVec2<double>& anchor, const CCurve3d* path,
                                                 const CVec3<double>& refDir, int connectType,
                                                 double shrinkDis) {
  if (m_headCount >= kMaxHeads || (m_headCount > 0 && !m_isRefrigerant)) return;
  std::unique_ptr<GPipeHead> head =
      GPipeHead::CreateTwinHead(anchor, path, refDir, connectType, shrinkDis);
  if (!head) return;
  m_isRefrigerant = true;
  m_heads[m_headCount++] = std::move(head);
}

CBrepBody* GPipeBodyBuilder::CreateJoint(int i, int transitionType, bool skipFacingTest) {
  // The joint works on copies, turned so that the main head meets it at the end of its path
  // and the branch head at the start of its path.
  GPipeHead main(*m_heads[0]);
  GPipeHead branch(*m_heads[i]);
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
  if (body) RecordShrinkDis(main, branch, i);
  return body;
}

CBody* GPipeBodyBuilder::CreatFlowFitting(int transitionType, bool skipFacingTest) {
  GBodyBuilder merger(true, true);
  if (m_headCount < 2) return nullptr;
  // One joint of head 0 with every other head, merged as they come; a joint that cannot be
  // built leaves no fitting.
  CBrepBody* body = nullptr;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  for (int i = 1; i < m_headCount; ++i) {
    CBrepBody* joint = CreateJoint(i, transitionType, skipFacingTest);
    if (!joint) return nullptr;
    body = body ? MergeAndRelease(merger, joint, body) : joint;
    if (!body) return nullptr;
  }

  // The joints end at different distances along the main pipe: the piece between the nearest
  // and the farthest end is filled. A filler that cannot be made or merged is left out.
  if (m_headCount > 2 && !DoubleIsEqual(m_minShrinkDis, m_maxShrinkDis, g_DistEpsilon)) {
    CBrepBody* filler = nullptr;
    ScopeGuard releaseFiller([&] { ReleaseObject(filler); });
    CreateShrinkBody(filler, m_minShrinkDis, m_maxShrinkDis);
    CBrepBody* merged = filler ? merger.MergeBody(std::vector<CBrepBody*>{body, filler}) : nullptr;
    if (merged) {
      ReleaseObject(body);
      body = merged;
    }
  }
  m_shrinkDis[0] = m_maxShrinkDis;
  body->CalDisEpsilon();
  releaseBody.Dismiss();
  return body;
}

void GPipeBodyBuilder::CreateShrinkBody(CBrepBody*& out, double minDis, double maxDis) {
  GPipeHead& head = *m_heads[0];
  // Head 0 meets the fitting at the start of its paths from here on (it stays turned).
  if (head.m_connectType == 1 || head.m_connectType == 3) head.Reverse();
  CBrepBody* filler = CreateMainFiller(head, m_isRefrigerant, minDis, maxDis);
  if (filler) out = filler;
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
