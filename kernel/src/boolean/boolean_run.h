#pragma once

// The steps every Boolean operation shares: its history, copies of operands, the retry with a
// widened tolerance and the conversion of results.
#include <cmath>
#include <vector>

#include "exact/analytic.h"
#include "occt/boolean_bridge.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/track.h"

namespace ormo {

// The steps shared by the operations, with access to the operator's history.
struct BooleanRun {
  CBooleanOperate& op;

  // Starts an operation's history for count result bodies.
  void Begin(int count) {
    op.ClearHistory();
    if (!op.m_keepHistory) return;
    op.m_history = new CTopolTrackBoolOperate;
    op.m_history->ResizeTopolTrackStru(count);
    op.m_historyBodies.assign(count, nullptr);
  }

  void Record(int k, const CBrepBody* body, const std::vector<occt::Source>& faces,
              const std::vector<occt::Source>& edges) {
    if (!op.m_history || !body) return;
    op.m_historyBodies[k] = body;
    op.m_history->ResizeTopolTrackStruForOneBody(k, static_cast<int>(faces.size()),
                                                 static_cast<int>(edges.size()));
    for (size_t i = 0; i < faces.size(); ++i)
      op.m_history->RecordFace(k, static_cast<int>(i), faces[i].operand, faces[i].index);
    for (size_t i = 0; i < edges.size(); ++i)
      op.m_history->RecordEdge(k, static_cast<int>(i), edges[i].operand, edges[i].index);
  }

  // A B-rep copy of an operand whose faces and edges all come from that operand.
  CBrepBody* Copy(int k, const CBody* body, int operand) {
    CBrepBody* copy = body->CreateBrepBody(false);
    if (!copy) return nullptr;
    std::vector<occt::Source> faces(copy->FaceCount()), edges(copy->EdgeCount());
    for (int i = 0; i < copy->FaceCount(); ++i) faces[i] = {operand, i};
    for (int i = 0; i < copy->EdgeCount(); ++i) edges[i] = {operand, i};
    Record(k, copy, faces, edges);
    return copy;
  }

  // Runs the Open CASCADE step with the operator's tolerance and, when it fails and the retry
  // factor asks for it, once more with the tolerance widened.
  template <class Step>
  bool WithRetry(const Step& step) {
    double tol = isect::UsableTolerance(op.m_distEpsilon);
    if (step(tol)) return true;
    double factor = op.m_flow.retryFactor;
    return factor > 1.0 && std::isfinite(factor) && step(tol * factor);
  }

  CBrepBody* Convert(int k, const occt::ResultPtr& r, const std::vector<const CBody*>& operands,
                     bool isShell, bool newEdgesAfterTheirOperands = false) {
    std::vector<occt::Source> faces, edges;
    CBrepBody* body = occt::ToBody(r, operands, isShell, faces, edges, newEdgesAfterTheirOperands);
    Record(k, body, faces, edges);
    return body;
  }
};

// The union of two or more bodies in one Open CASCADE fuse, with the operator's tolerance and
// retry: body k is operand k of the history, and the result's faces and edges are numbered by
// source as for two operands (lump by lump; body 0's faces in index order, then body 1's, ...;
// the edges likewise, a new edge right after those of the highest body whose faces it bounds,
// as when the bodies are united one at a time). Null when a body cannot be converted or the
// fuse fails.
CBrepBody* UniteAll(CBooleanOperate& op, const std::vector<const CBody*>& bodies);

}  // namespace ormo
