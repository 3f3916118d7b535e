#pragma once

// The steps every Boolean operation shares: its history, copies of operands, the retry with a
// widened tolerance and the conversion of results.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/analytic.h"
#include "occt/boolean_bridge.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"

namespace ormo {

// The steps shared by the operations, with access to the operator's history.
struct BooleanRun {
  CBooleanOperate& op;
  // The fuzzy value of the last step run (mm).
  double fuzzy = 0;
  // Set when a result was refused for the gaps between its faces and edges (see Convert): the
  // operation then fails.
  bool refused = false;

  // Starts an operation's history for count result bodies.
  void Begin(int count) {
    op.ClearHistory();
    if (!op.m_keepHistory) return;
    op.m_history = new CTopolTrackBoolOperate;
    op.m_history->ResizeTopolTrackStru(count);
    op.m_historyBodies.assign(count, nullptr);
  }

  // Starts the history again for as many result bodies, dropping what was recorded.
  void Restart() { Begin(static_cast<int>(op.m_historyBodies.size())); }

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
    fuzzy = tol;
    if (step(tol)) return true;
    double factor = op.m_flow.retryFactor;
    if (!(factor > 1.0) || !std::isfinite(factor)) return false;
    fuzzy = tol * factor;
    return step(fuzzy);
  }

  // The widest gap a result of the last step may leave between its faces and their edges (its
  // tolerance, mm): ten times what the step allowed, the fuzzy value and the operands' own
  // tolerances, and the rounding of coordinates of the result's size. Open CASCADE's fitted
  // intersections stay within a few times that; a fuzzy cut that glues an intersection line to
  // an edge it meets only at its ends leaves faces far off their edges (tens of mm for 0.3), a
  // body valid only under its own coarse tolerance and of the wrong volume.
  double GapBound(const std::vector<const CBody*>& operands, const CBrepBody& result) const {
    double own = 0;
    for (const CBody* o : operands)
      if (o && o->Type() == CBody::kBodyBrep)
        own = std::max(own, static_cast<const CBrepBody*>(o)->DistEpsilon());
    CBox3<double> box = result.Box();
    double size = box.IsEmpty() ? 0 : (box.max - box.min).Length();
    return 10 * (fuzzy + std::max(own, g_DistEpsilon)) + 1e-9 * size;
  }

  CBrepBody* Convert(int k, const occt::ResultPtr& r, const std::vector<const CBody*>& operands,
                     bool isShell, bool newEdgesAfterTheirOperands = false) {
    std::vector<occt::Source> faces, edges;
    CBrepBody* body = occt::ToBody(r, operands, isShell, faces, edges, newEdgesAfterTheirOperands);
    if (body && !(body->DistEpsilon() <= GapBound(operands, *body))) {
      body->Free();
      refused = true;
      return nullptr;
    }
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
