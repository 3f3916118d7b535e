// Trimming planes at straight corners of the outer loop: the slope planes of supporting lines
// whose top line no longer bounds the top polygon on its own, and the side test of a curve
// against a line that decides it.
//
// A supporting line of the outer loop (FindSupportingLines) has the whole loop near its corners
// on its left. When its counterpart at the top is still a line running the same way and both of
// its top neighbours stay on that line's left (or on it), the slope face of the edge bounds the
// body by itself and no plane is needed. When a top neighbour reaches across the top line's
// carrier, the band assembly closes the corner by other faces, and the plane of the edge's slope
// face trims whatever lies outside it (the final cut keeps the plane's negative side, the inside
// of the slope).
#include <algorithm>
#include <cmath>
#include <vector>

#include "earthwork_engine/bottom_plane_slopes.h"
#include "earthwork_engine/side_surfaces.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Squared distance (unit tangents) within which two lines run the same way, or one runs exactly
// against the other.
constexpr double kSameDirectionSquared = 0.0001;

// Half-extent of the parameter range that stands for a line's unbounded carrier.
constexpr double kUnboundedRange = 1e100;

// A point of a polygon placed in the frame.
CVec3<double> Place(const CCoord3<double>& f, const CVec2<double>& p) {
  return PointToFrameGlobal({p.x, p.y, 0}, f);
}

// A bottom line whose top curve runs against it (the reversed line of an offset).
bool RunsAgainstItsBottom(const CCurve2d* bottom, const CCurve2d* top) {
  if (bottom->Type() != kCurve2dLine) return false;
  return (bottom->StartVt() + top->StartVt()).SquareLength() <= kSameDirectionSquared;
}

// The side code of the position answers seen on a curve's pieces.
int SideCode(bool left, bool right) {
  if (left && right) return kCurveSideCrossing;
  if (left) return kCurveSideLeft;
  if (right) return kCurveSideRight;
  return kCurveSideOn;
}

}  // namespace

int ClassifyCurveSide(const CCurve2d* a, const CLine2d* b) {
  if (!a || !b) return kCurveSideUnknown;
  RefPtr<CCurve2d> carrier(b->Clone());
  carrier->SetRange(-kUnboundedRange, kUnboundedRange);
  const CInterval<double> range = a->GetRange();
  const CPositionJudge judge;

  CCurvCurvIntersector intersector;
  CCurvCurvInt* list = nullptr;
  ScopeGuard clearList([&] { CCurvCurvIntersector::ClearCurvCurvInt(list); });
  intersector.Intersect(a, carrier.Get(), &list);

  if (!list) {
    switch (judge.GetPointLinePosition(a->GetPoint((range.low + range.high) / 2), b)) {
      case kPtLeftOfLine:
        return kCurveSideLeft;
      case kPtRightOfLine:
        return kCurveSideRight;
      case kPtOnLine:
        return kCurveSideOn;
      default:
        return kCurveSideUnknown;
    }
  }

  // The crossings cut a into pieces that each lie on one side (or on the line): the middle of
  // each piece tells its side. Overlaps lie on the line and count for neither side.
  std::vector<double> cuts = {range.low, range.high};
  for (const CCurvCurvInt* r = list; r; r = r->next)
    if (r->kind == 0) cuts.push_back(r->t1);
  std::sort(cuts.begin(), cuts.end());
  bool left = false;
  bool right = false;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const int position = judge.GetPointLinePosition(a->GetPoint((cuts[i] + cuts[i + 1]) / 2), b);
    left = left || position == kPtLeftOfLine;
    right = right || position == kPtRightOfLine;
  }
  return SideCode(left, right);
}

bool SlopeEngine::ChainedCounterpart(const CoedgeKey& k, CoedgeKey& counterpart) const {
  return ChainIntervalMaps(intervals, k, counterpart);
}

void SlopeEngine::CollectCutPlanes() {
  // A single frustum (no interval) is bounded by its own side faces.
  if (intervals.empty() || !workingPolygon || workingPolygon->LoopCount() == 0) return;
  std::vector<int> supporting;
  FindSupportingLines(workingPolygon->GetLoop(0), supporting);
  const CCoord3<double> topFrame = RaiseFrame(frame, height);

  for (const int i : supporting) {
    CoedgeKey t;
    if (!ChainedCounterpart({0, i}, t)) continue;
    // The top line is the counterpart in whichever loop of the offset it lies (an outer loop
    // that splits hands some of its lines to later loops).
    const CCurve2d* B = PolygonCurve(workingPolygon, {0, i});
    const CCurve2d* T = PolygonCurve(offsetPolygon, t);
    if (!B || !T || B->Type() != kCurve2dLine || T->Type() != kCurve2dLine) continue;
    if ((B->StartVt() - T->StartVt()).SquareLength() > kSameDirectionSquared) continue;
    bool neighboursOnLeft = false;
    if (!CheckCutCorner({0, i}, neighboursOnLeft) || neighboursOnLeft) continue;

    const CLine3d bottom(Place(frame, B->StartPoint()), Place(frame, B->EndPoint()));
    const CLine3d top(Place(topFrame, T->StartPoint()), Place(topFrame, T->EndPoint()));
    CSurface* plane = nullptr;
    PlaneThroughTwoLines(&bottom, &top, &plane);
    // No plane where the top line starts on the bottom line's carrier (nothing to trim).
    if (plane) cutPlanes.push_back(static_cast<CPlane*>(plane));
  }
}

bool SlopeEngine::CheckCutCorner(const CoedgeKey& key, bool& neighboursOnLeft) {
  const int n = LoopCoedgeCount(workingPolygon, 0);
  const int i = key.second;
  if (n == 0 || i < 0 || i >= n) return false;
  const int p = (i - 1 + n) % n;
  const int q = (i + 1) % n;
  const CoedgeKey P{key.first, p};
  const CoedgeKey C{key.first, i};
  const CoedgeKey N{key.first, q};
  CoedgeKey Pt, Ct, Nt;
  if (!ChainedCounterpart(P, Pt) || !ChainedCounterpart(C, Ct) || !ChainedCounterpart(N, Nt))
    return false;

  // A level edge before a widening one whose top successor lies further on: the corner was
  // rebuilt by the offset, and its top line no longer ends where the bottom corner rises.
  const bool valuesKnown = static_cast<size_t>(std::max(i, q)) < slopes.size();
  if (valuesKnown && Ct.second == i && Nt.second > q && slopes[q] < -g_DistEpsilon &&
      std::fabs(slopes[i]) <= g_DistEpsilon)
    return false;

  const CCurve2d* Bp = PolygonCurve(workingPolygon, P);
  const CCurve2d* Bc = PolygonCurve(workingPolygon, C);
  const CCurve2d* Bq = PolygonCurve(workingPolygon, N);
  const CCurve2d* Tp = PolygonCurve(offsetPolygon, Pt);
  const CCurve2d* Tc = PolygonCurve(offsetPolygon, Ct);
  const CCurve2d* Tq = PolygonCurve(offsetPolygon, Nt);
  if (!Bp || !Bc || !Bq || !Tp || !Tc || !Tq) return false;
  if (RunsAgainstItsBottom(Bp, Tp) || RunsAgainstItsBottom(Bc, Tc) || RunsAgainstItsBottom(Bq, Tq))
    return false;

  if (Tc->Type() != kCurve2dLine) return true;
  const CLine2d* topLine = static_cast<const CLine2d*>(Tc);
  const int r1 = ClassifyCurveSide(Tp, topLine);
  const int r2 = ClassifyCurveSide(Tq, topLine);
  const auto leftOrOn = [](int r) { return r == kCurveSideLeft || r == kCurveSideOn; };
  neighboursOnLeft = leftOrOn(r1) && leftOrOn(r2);
  return true;
}

}  // namespace ormo
