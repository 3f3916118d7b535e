// GEarthworkSlopeBuilder: loops built from kernel primitives instead of on the skeleton.
//
// - All values 0: the loop's plane face extruded straight up by H.
// - One arc (a circle): a frustum about its centre, widening on an outer loop, narrowing on a
//   hole (a full cone when it closes at or below H).
// - An arc and a line: the arc's piece cut by the line's own slope face.
// - Two arcs: each arc's piece cut by its chord plane, the two united or one subtracted from the
//   other, by the arcs' turning senses.
// A loop is outer when it runs counter-clockwise (the current loop is not yet reversed here).
// Any failed step releases what it made and gives null: the loop then goes to the skeleton.

#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "earthwork_builder/cone_solids.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// Tolerance of the cuts and Booleans of the closed-form loops (mm).
constexpr double kSpecialLoopTolerance = 0.001;

// The part of `body` on the negative side of `plane`, as a new body; null when the split fails
// or leaves nothing there. body and plane stay the caller's.
CBrepBody* NegativePart(CBooleanOperate& op, const CPlane& plane, const CBrepBody& body) {
  CBrepBody* part = nullptr;
  if (!op.SplitNegativeBody(&plane, &body, part) || !part) return nullptr;
  CBrepBody* result = part->CreateBrepBody(false);
  ReleaseObject(part);
  return result;
}

// The piece cut by the arc's chord plane, keeping the arc's segment; the piece is released.
CBrepBody* ChordCut(CBooleanOperate& op, CBrepBody* piece, const CArc2d& arc) {
  ScopeGuard releasePiece([&piece] { ReleaseObject(piece); });
  if (!piece) return nullptr;
  CPlane* plane = ChordPlane(arc);
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  return plane ? NegativePart(op, *plane, *piece) : nullptr;
}

// The result of a Boolean made into a body; the result is released.
CBrepBody* AsBody(CBrepBody* result) {
  if (!result) return nullptr;
  CBrepBody* body = result->CreateBrepBody(false);
  ReleaseObject(result);
  return body;
}

const CArc2d& ArcOf(const CLoop& loop, int j) {
  return *static_cast<const CArc2d*>(loop.GetCurve(j));
}

}  // namespace

CBrepBody* GEarthworkSlopeBuilder::HandleSpecialLoop(int loop) {
  if (!m_curLoop || loop < 0 || loop >= static_cast<int>(m_loopSlopes.size())) return nullptr;
  const std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  if (static_cast<int>(slopes.size()) != m_curLoop->CoedgeCount()) return nullptr;
  bool allZero = true;
  for (double s : slopes) allZero = allZero && DoubleIsEqual(s, 0.0, g_DistEpsilon);
  if (allZero) return HandleSpecialLoop_Extrude(loop);
  switch (ShapeOfLoop(*m_curLoop)) {
    case ClosedFormShape::kSingleArc:
      return HandleSpecialLoop_SingleArc(loop);
    case ClosedFormShape::kLineArc:
      return HandleSpecialLoop_LineArc(loop);
    case ClosedFormShape::kDoubleArc:
      return HandleSpecialLoop_DoubleArc(loop);
    case ClosedFormShape::kOther:
      break;
  }
  return nullptr;
}

CBrepBody* GEarthworkSlopeBuilder::HandleSpecialLoop_Extrude(int loop) {
  if (!m_curLoop || m_curLoop->CoedgeCount() == 0) return nullptr;
  CPlane* plane = new CPlane();
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  if (!plane->Create({0, 0, 0}, {0, 0, 1})) return nullptr;
  CFace* face = new CFace(plane, false);
  plane = nullptr;
  ScopeGuard releaseFace([&face] { ReleaseObject(face); });
  CLoop* copy = m_curLoop->Clone();
  // A hole's face runs the other way, so that the hole's own solid is extruded.
  if (loop != 0) copy->Reverse();
  face->AddLoop(copy, true);
  CBrepBody* body = AsBody(GBodyBuilder(true, true).ExtrudeBody(face, {0, 0, 1}, m_height));
  if (!body) return nullptr;
  HandleSmallCones(body);
  return body;
}

CBrepBody* GEarthworkSlopeBuilder::HandleSpecialLoop_SingleArc(int loop) {
  const CArc2d& arc = ArcOf(*m_curLoop, 0);
  const double s = std::fabs(m_loopSlopes[static_cast<std::size_t>(loop)][0]);
  CBrepBody* body = m_curLoop->ClockSign() == 1 ? WideningPiece(arc, s, m_height)
                                                : NarrowingPiece(arc, s, m_height, g_DistEpsilon);
  if (!body) return nullptr;
  HandleSmallCones(body);
  return body;
}

CBrepBody* GEarthworkSlopeBuilder::HandleSpecialLoop_LineArc(int loop) {
  const int a = m_curLoop->GetCurve(0)->Type() == kCurve2dArc ? 0 : 1;
  const CArc2d& arc = ArcOf(*m_curLoop, a);
  const CCurve2d& line = *m_curLoop->GetCurve(1 - a);
  const std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  const double sa = std::fabs(slopes[static_cast<std::size_t>(a)]);
  const double sl = std::fabs(slopes[static_cast<std::size_t>(1 - a)]);
  const int sense = m_curLoop->ClockSign();
  const bool outer = sense == 1;

  CBrepBody* piece = outer ? WideningPiece(arc, sa, m_height) : NarrowingPiece(arc, sa, m_height);
  ScopeGuard releasePiece([&piece] { ReleaseObject(piece); });
  if (!piece) return nullptr;
  // The line's own slope face; the solid lies on the side it moves away from.
  CPlane* plane = LineSlopeFace(line, std::atan(sl / m_height), FaceMovesRight(outer, sense));
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  if (!plane) return nullptr;
  if (outer) plane->Flip();
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(kSpecialLoopTolerance);
  CBrepBody* body = NegativePart(op, *plane, *piece);
  if (!body) return nullptr;
  body->MergeEdges(g_DistEpsilon, g_AngleEpsilon, nullptr);
  body->MergeFaces(g_DistEpsilon, g_AngleEpsilon, nullptr);
  return body;
}

CBrepBody* GEarthworkSlopeBuilder::HandleSpecialLoop_DoubleArc(int loop) {
  const std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  const bool outer = m_curLoop->ClockSign() == 1;
  // The first arc turns with the loop: counter-clockwise on an outer loop, clockwise on a hole.
  const int wanted = outer ? 1 : -1;
  const int first = ArcOf(*m_curLoop, 0).ClockSign() == wanted ? 0 : 1;
  const int second = 1 - first;
  const CArc2d& a1 = ArcOf(*m_curLoop, first);
  const CArc2d& a2 = ArcOf(*m_curLoop, second);
  const double s1 = std::fabs(slopes[static_cast<std::size_t>(first)]);
  const double s2 = std::fabs(slopes[static_cast<std::size_t>(second)]);

  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(kSpecialLoopTolerance);
  CBrepBody* p1 = nullptr;
  CBrepBody* p2 = nullptr;
  ScopeGuard releasePieces([&p1, &p2] {
    ReleaseObject(p1);
    ReleaseObject(p2);
  });
  p1 = ChordCut(op, outer ? WideningPiece(a1, s1, m_height) : NarrowingPiece(a1, s1, m_height), a1);
  if (!p1) return nullptr;
  const bool secondWidens = a2.ClockSign() == 1;
  p2 = ChordCut(
      op, secondWidens ? WideningPiece(a2, s2, m_height) : NarrowingPiece(a2, s2, m_height), a2);
  if (!p2) return nullptr;
  // A second arc turning with the first adds its segment; one turning against it takes its
  // segment away.
  const bool unite = secondWidens == outer;
  CBrepBody* body = AsBody(unite ? op.Unite(p1, p2, 0) : op.Subtract(p1, p2, 0));
  if (!body) return nullptr;
  body->MergeFaces(g_DistEpsilon, g_AngleEpsilon, nullptr);
  return body;
}

}  // namespace ormo
