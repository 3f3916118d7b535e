// Preparation of the working polygon before its stepped offset: degenerate loops, short curves
// and continuing neighbours go, values and the index map following every change; then the
// vertex-on-edge check. Also the line tests of the trimming planes.
#include <algorithm>
#include <cmath>

#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// A curve shorter than this (mm) is absorbed into a following line longer than it.
constexpr double kShortCurveLength = 0.1;

// Erases count values from index first on, as far as the list reaches.
void EraseValues(std::vector<double>& values, size_t first, size_t count) {
  first = std::min(first, values.size());
  count = std::min(count, values.size() - first);
  values.erase(values.begin() + first, values.begin() + first + count);
}

// Neighbours with equal slope values (within g_AngleEpsilon, the frame's default when it is 0)
// may be merged.
bool SameSlope(const std::vector<double>& values, size_t i, size_t j) {
  return i < values.size() && j < values.size() &&
         DoubleIsEqual(values[i], values[j], g_AngleEpsilon);
}

}  // namespace

void SlopeEngine::PrepareWorkingPolygon() {
  RemoveDegenerateLoops(workingPolygon, slopes);
  AbsorbShortCurves(workingPolygon, slopes);
  MergeContinuingCurves(workingPolygon, slopes);
}

void SlopeEngine::RemoveDegenerateLoops(CPolygon* polygon, std::vector<double>& values) {
  if (!polygon) return;
  size_t first = 0;
  for (int l = 0; l < polygon->LoopCount();) {
    const CLoop* loop = polygon->GetLoop(l);
    const int count = loop->CoedgeCount();
    // A counter-clockwise loop stays however small: only holes and undetermined loops without
    // area go.
    if (loop->ClockSign() != kCounterClockwise && std::fabs(loop->Area()) < g_DistEpsilon) {
      polygon->DeleteLoop(l);
      polygon->CalLoopDistEpsilon();
      EraseValues(values, first, count);
      if (buildMap) UpdateMapForDeletedLoop(l);
      continue;
    }
    first += count;
    ++l;
  }
}

void SlopeEngine::AbsorbShortCurves(CPolygon* polygon, std::vector<double>& values) {
  if (!polygon) return;
  size_t first = 0;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    CLoop* loop = polygon->GetLoop(l);
    for (int i = 0; i + 1 < loop->CoedgeCount();) {
      const CCurve2d* shortCurve = loop->GetCurve(i);
      const CCurve2d* next = loop->GetCurve(i + 1);
      if (shortCurve && next && shortCurve->Length() < kShortCurveLength &&
          next->Length() > kShortCurveLength && next->Type() == kCurve2dLine) {
        // The line takes over the short curve's start and keeps its own value.
        CLine2d* line = static_cast<CLine2d*>(next->Clone());
        line->SetStartPt(shortCurve->StartPoint());
        loop->GetCoedge(i + 1)->SetCurve(line);
        polygon->DeleteCurve(i, l);
        EraseValues(values, first + i, 1);
        if (buildMap) UpdateMapForDeletedCurve(l, i);
        continue;
      }
      ++i;
    }
    first += loop->CoedgeCount();
  }
}

CurveMergeOption SlopeEngine::ContinuingCurvesOption() {
  CurveMergeOption option;
  option.mode = 2;
  option.distTol = g_DistEpsilon;
  option.angleTol = g_AngleEpsilon;
  option.allowClosed = false;
  option.absorbZeroLength = false;
  option.checkTangent = true;
  return option;
}

void SlopeEngine::MergeContinuingCurves(CPolygon* polygon, std::vector<double>& values) {
  if (!polygon) return;
  const CurveMerger merger(ContinuingCurvesOption());
  size_t first = 0;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    CLoop* loop = polygon->GetLoop(l);
    for (int i = 0; i + 1 < loop->CoedgeCount();) {
      CCurve2d* merged = nullptr;
      if (SameSlope(values, first + i, first + i + 1) &&
          merger.MergeCurves(loop->GetCurve(i), loop->GetCurve(i + 1), merged) && merged) {
        loop->GetCoedge(i)->SetCurve(merged);
        loop->DeleteCoedge(i + 1);
        EraseValues(values, first + i + 1, 1);
        if (buildMap) UpdateMapForMergedCurve(l, i, false);
        continue;
      }
      ++i;
    }
    // The closing pair: a loop that starts in the middle of a side starts at that side's start.
    const int m = loop->CoedgeCount();
    CCurve2d* merged = nullptr;
    if (m > 1 && SameSlope(values, first + m - 1, first) &&
        merger.MergeCurves(loop->GetCurve(m - 1), loop->GetCurve(0), merged) && merged) {
      loop->GetCoedge(0)->SetCurve(merged);
      loop->DeleteCoedge(m - 1);
      EraseValues(values, first + m - 1, 1);
      if (buildMap) UpdateMapForMergedCurve(l, m - 1, true);
    }
    first += loop->CoedgeCount();
  }
}

void SlopeEngine::CheckVertexOnEdge() {
  if (!workingPolygon) return;
  std::vector<CVec2<double>> vertices;
  std::vector<const CCurve2d*> curves;
  for (int l = 0; l < workingPolygon->LoopCount(); ++l) {
    const CLoop* loop = workingPolygon->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      const CCurve2d* curve = loop->GetCurve(c);
      if (!curve) continue;
      vertices.push_back(curve->StartPoint());
      curves.push_back(curve);
    }
  }
  const double tol = g_DistEpsilon;
  for (const CCurve2d* curve : curves) {
    // A vertex farther than tol from the curve's box cannot lie on it.
    CBox2<double> box = curve->Box();
    box.Enlarge(tol);
    const CInterval<double> range = curve->GetRange();
    for (const CVec2<double>& p : vertices) {
      if (!box.Contains(p, 0.0)) continue;
      const double t = curve->GetNearestT(p, tol);
      // Strictly inside the range, in parameter units: a vertex at an end is a joint.
      if (t > range.low + tol && t < range.high - tol &&
          (curve->GetPoint(t) - p).SquareLength() < tol * tol) {
        ok = false;
        return;
      }
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Index map upkeep

void SlopeEngine::InitIndexMap(const CPolygon* polygon, CoedgeKeyMap& map) {
  if (!polygon) return;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const int count = polygon->GetLoop(l)->CoedgeCount();
    for (int c = 0; c < count; ++c) map.emplace(CoedgeKey{l, c}, CoedgeKey{l, c});
  }
}

void SlopeEngine::UpdateMapForDeletedCurve(int loop, int index) {
  for (auto& entry : indexMap) {
    CoedgeKey& value = entry.second;
    if (value.first != loop) continue;
    if (value.second > index)
      --value.second;
    else if (value.second == index)
      value = kNoCoedge;
  }
}

void SlopeEngine::UpdateMapForDeletedLoop(int loop) {
  for (auto& entry : indexMap) {
    CoedgeKey& value = entry.second;
    if (value.first > loop)
      --value.first;
    else if (value.first == loop)
      value = kNoCoedge;
  }
}

void SlopeEngine::UpdateMapForMergedCurve(int loop, int index, bool wrap) {
  for (auto& entry : indexMap) {
    CoedgeKey& value = entry.second;
    if (value.first != loop) continue;
    if (wrap) {
      if (value.second == index) value.second = 0;
    } else if (value.second >= index + 1) {
      // The merged-away coedge's entries now name the merged coedge.
      --value.second;
    }
  }
}

// -----------------------------------------------------------------------------------------------
// Line tests

void FindSupportingLines(const CCoedgeList* loop, std::vector<int>& out) {
  if (!loop) return;
  const int n = loop->CoedgeCount();
  const CBox2<double> box = loop->Box();
  const double tol = g_DistEpsilon;
  for (int i = 0; i < n; ++i) {
    const CCurve2d* curve = loop->GetCurve(i);
    const CCurve2d* previous = loop->GetCurve((i + n - 1) % n);
    const CCurve2d* next = loop->GetCurve((i + 1) % n);
    if (!curve || !previous || !next || curve->Type() != kCurve2dLine) continue;
    const CLine2d* line = static_cast<const CLine2d*>(curve);
    const CVec2<double> d = line->Dir();
    // Left turns at both ends: the loop stays on the line's left near its corners.
    if (!(previous->EndVt().Cross(d) > tol && d.Cross(next->StartVt()) > tol)) continue;
    const double tol2 = d.SquareLength() * tol * tol;
    const CVec2<double> start = line->StartPoint();
    bool taken;
    if (d.y * d.y <= tol2)
      taken = DoubleIsEqual(start.y, box.min.y, tol) || DoubleIsEqual(start.y, box.max.y, tol);
    else if (d.x * d.x <= tol2)
      taken = DoubleIsEqual(start.x, box.min.x, tol) || DoubleIsEqual(start.x, box.max.x, tol);
    else
      taken = IsLoopOnOneSide(loop, line);
    if (taken) out.push_back(i);
  }
}

bool IsLoopOnOneSide(const CCoedgeList* loop, const CLine2d* line) {
  CPositionJudge judge;
  judge.SetDistEpsilon(g_DistEpsilon);
  const EnLoopAxisPosition position = judge.GetLoopAxisPosition(loop, line);
  return position == kLoopLeftOfAxis || position == kLoopRightOfAxis;
}

}  // namespace ormo
