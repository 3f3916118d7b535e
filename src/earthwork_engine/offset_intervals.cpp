// The stepped offset intervals of the working polygon, their circle seams and the index map's
// advance through them.
#include <cmath>

#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Step tolerances (fractions of the full height) of the stepped offset and of its retry.
constexpr double kOffsetStep = 0.001;
constexpr double kFinerOffsetStep = 0.0001;

bool IsClosedArc(const CCurve2d* curve) {
  return curve && curve->Type() == kCurve2dArc && curve->IsClosed();
}

// Moves the seam of the full circle on target to the point nearest the start of the closed arc
// below it (taken at the circle's radius), unless they already agree.
void AlignSeamToClosedArc(const CArc2d& below, CCoedge* target) {
  const CArc2d& circle = *static_cast<const CArc2d*>(target->Curve());
  CArc2d reference(below);
  reference.SetRadius(circle.Radius());
  const CVec2<double> start = reference.StartPoint();
  if ((circle.StartPoint() - start).SquareLength() <= g_DistEpsilon * g_DistEpsilon) return;
  StartCircleAt(target, circle.GetNearestT(start, g_DistEpsilon));
}

// An open arc below a full circle: the circle's seam goes to the middle of the shorter way
// between the arc's ends, which for an arc about to close is the gap where its ends meet, so
// that the side face between them does not twist.
void AlignSeamToOpenArc(const CArc2d& below, CCoedge* target) {
  const CArc2d& circle = *static_cast<const CArc2d*>(target->Curve());
  const double ra = below.Radius();
  const double rb = circle.Radius();
  const bool belowFull = below.GetRange().Length() > 2.0 * kPi * ra - g_DistEpsilon;
  const bool circleFull = circle.GetRange().Length() > (2.0 * kPi - g_AngleEpsilon) * rb;
  if (belowFull == circleFull) return;
  CArc2d reference(below);
  reference.SetRadius(rb);
  const double t0 = circle.GetNearestT(reference.StartPoint(), g_DistEpsilon);
  const double t1 = circle.GetNearestT(reference.EndPoint(), g_DistEpsilon);
  double m = (t0 + t1) / 2.0;
  // The two ends project within half a turn of the circle's middle; for an arc longer than half
  // a turn their mean lies on the wrong side.
  if (kPi * rb <= std::fabs(t0 - t1)) m -= std::fabs(circle.GetRange().Length()) / 2.0;
  StartCircleAt(target, m);
}

// Seams inside one interval: each coedge of the start polygon against its image; an open arc
// below a full circle only with openArcs.
void AlignSeamsInInterval(const COffsetInterval& interval, bool openArcs) {
  const CPolygon* start = interval.StartPolygon();
  const CPolygon* end = interval.EndPolygon();
  if (!start || !end) return;
  for (int l = 0; l < start->LoopCount(); ++l) {
    const CLoop* loop = start->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CoedgeKey image;
      if (!IntervalImage(interval, {l, c}, image) || image.first >= end->LoopCount()) continue;
      CCoedge* target = end->GetLoop(image.first)->GetCoedge(image.second);
      const CCurve2d* a = loop->GetCurve(c);
      if (!target || !IsClosedArc(target->Curve()) || !a || a->Type() != kCurve2dArc) continue;
      const CArc2d& below = *static_cast<const CArc2d*>(a);
      if (a->IsClosed())
        AlignSeamToClosedArc(below, target);
      else if (openArcs)
        AlignSeamToOpenArc(below, target);
    }
  }
}

// Seams across a gap: the polygons on both sides have the same loops and coedges.
void AlignSeamsAcrossGap(const CPolygon* below, const CPolygon* above) {
  if (!below || !above) return;
  for (int l = 0; l < below->LoopCount() && l < above->LoopCount(); ++l) {
    const CLoop* lower = below->GetLoop(l);
    const CLoop* upper = above->GetLoop(l);
    for (int c = 0; c < lower->CoedgeCount() && c < upper->CoedgeCount(); ++c) {
      const CCurve2d* a = lower->GetCurve(c);
      CCoedge* target = upper->GetCoedge(c);
      if (IsClosedArc(a) && target && IsClosedArc(target->Curve()))
        AlignSeamToClosedArc(*static_cast<const CArc2d*>(a), target);
    }
  }
}

}  // namespace

void StartCircleAt(CCoedge* target, double t) {
  const CCurve2d* curve = target ? target->Curve() : nullptr;
  if (!curve || curve->Type() != kCurve2dArc) return;
  CArc2d* moved = static_cast<CArc2d*>(curve->Clone());
  moved->SetRange(t, t + 2.0 * kPi * moved->Radius());
  target->SetCurve(moved);
}

void SlopeEngine::ComputeOffsetIntervals() {
  offsetPolygon = m_stepOffset(workingPolygon, slopes, intervals, kOffsetStep);
  if (HasSeparatedIntervals(intervals)) return;
  ReleaseOffsetResults();
  offsetPolygon = m_stepOffset(workingPolygon, slopes, intervals, kFinerOffsetStep);
  // The retry's results stay either way; the bands cannot be assembled across touching
  // intervals.
  if (!HasSeparatedIntervals(intervals)) ok = false;
}

bool HasSeparatedIntervals(const std::vector<COffsetInterval*>& intervals) {
  const double tol = g_DistEpsilon * g_DistEpsilon;
  for (size_t i = 0; i + 1 < intervals.size(); ++i) {
    const COffsetInterval* a = intervals[i];
    const COffsetInterval* b = intervals[i + 1];
    if (a && b && std::fabs(a->End() - b->Start()) < tol) return false;
  }
  return true;
}

bool IntervalImage(const COffsetInterval& interval, const CoedgeKey& k, CoedgeKey& image) {
  image = kNoCoedge;
  // An interval starting at 0 has the working polygon itself as its start polygon.
  CoedgeKey source = k;
  if (interval.Start() >= g_DistEpsilon) {
    const COffsetCoedgeMap* startMap = interval.StartMap();
    if (!startMap || !startMap->GetInitCoedge(k.first, k.second, source)) return false;
  }
  const COffsetCoedgeMap* endMap = interval.EndMap();
  if (!endMap || !endMap->GetCOffsetCoedge(source.first, source.second, image) || image.first < 0 ||
      image.second < 0) {
    image = kNoCoedge;
    return false;
  }
  return true;
}

bool IntervalBandCoedge(const COffsetInterval& interval, const CoedgeKey& top, CoedgeKey& band) {
  band = kNoCoedge;
  CoedgeKey source;
  const COffsetCoedgeMap* endMap = interval.EndMap();
  if (!endMap || !endMap->GetInitCoedge(top.first, top.second, source)) return false;
  if (interval.Start() >= g_DistEpsilon) {
    const COffsetCoedgeMap* startMap = interval.StartMap();
    if (!startMap || !startMap->GetCOffsetCoedge(source.first, source.second, source)) return false;
  }
  if (source.first < 0 || source.second < 0) return false;
  band = source;
  return true;
}

void SlopeEngine::AlignIntervalSeams() { AlignSeamsFrom(0, true); }

void SlopeEngine::AlignSeamsFrom(size_t first, bool openArcs) {
  for (size_t i = first; i < intervals.size(); ++i) {
    const COffsetInterval* interval = intervals[i];
    if (!interval) continue;
    AlignSeamsInInterval(*interval, openArcs);
    if (std::fabs(1.0 - interval->End()) <= g_DistEpsilon) continue;
    // The polygon above the gap: the next interval's start, or the full offset.
    const CPolygon* above = offsetPolygon;
    if (i + 1 < intervals.size())
      above = intervals[i + 1] ? intervals[i + 1]->StartPolygon() : nullptr;
    AlignSeamsAcrossGap(interval->EndPolygon(), above);
  }
}

void SlopeEngine::AdvanceIndexMap(CoedgeKeyMap& map, const COffsetCoedgeMap& endMap) {
  // Looking every value up once moves each entry once, whatever the order of the records.
  for (auto& entry : map) {
    CoedgeKey& value = entry.second;
    if (value.first < 0 || value.first >= endMap.InitLoopCount() || value.second < 0 ||
        value.second >= endMap.InitCoedgeCount(value.first))
      continue;
    CoedgeKey record;
    endMap.GetCOffsetCoedge(value.first, value.second, record);
    value = record;
  }
}

}  // namespace ormo
