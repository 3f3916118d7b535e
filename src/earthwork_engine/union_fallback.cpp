// The last builder of the slope chain: a stack of frusta between the polygons of the kernel's
// stepped offset, united into one body.
//
// The stepped offset brackets every topology event in an interval [s, e]; between intervals
// the offset keeps its loops and coedges, so a frustum joins the end polygon of one interval to
// the start polygon of the next. Each frustum of the stack starts where the last one built
// ended (b, a fraction of the height) and rises to the end of the current interval, with the
// polygon at the end of the previous interval as its bottom and the polygon at the start of the
// current one as its top; the last reaches the full height and the offset polygon. Steps shorter
// than a fiftieth of a percent of the height, or than 10 mm, are not built: their height goes
// to the next frustum. The result is coarser than the band assembly's body (each frustum's side
// faces run straight across the events it skips) but is made of pieces that always build.
//
// The driver accepts this body without a tolerance test, so a stack with a piece missing is no
// result: a frustum that cannot be built, or a union that fails, gives no body at all, and so
// does a result that fails the validity check.
#include <algorithm>
#include <vector>

#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Step of the stepped offset (fraction of the height); no finer retry here.
constexpr double kUnionStepTolerance = 0.001;
// Steps (fractions of the height) below which no frustum of its own is built, and the smallest
// frustum height (mm).
constexpr double kShortStep = 0.002;
constexpr double kShortStepHeight = 10.0;
// Gaps between intervals below this (fraction of the height) are closed by merging them.
constexpr double kCloseGap = 0.001;
// An interval ending above this reaches the full height.
constexpr double kNearlyFull = 0.999;
// A failed union is retried once at this multiple of the tolerance.
constexpr double kUnionRetryFactor = 2.0;

bool IsEmptyPolygon(const CPolygon* polygon) { return !polygon || polygon->IsEmpty(); }

// The running union of the frusta built so far, with the end parameter of each interval
// examined and whether a frustum was built for the step ending there. Releases what it holds.
class FrustumStack {
 public:
  FrustumStack(SlopeEngine& engine, const CCoord3<double>& frame, double height)
      : m_engine(engine), m_frame(frame), m_height(height) {}
  FrustumStack(const FrustumStack&) = delete;
  FrustumStack& operator=(const FrustumStack&) = delete;
  ~FrustumStack() { m_engine.ReleaseBody(m_union); }

  // The end of the latest interval whose step was built, or 0: where the next frustum starts.
  double Base() const {
    for (size_t i = m_built.size(); i-- > 0;)
      if (m_built[i]) return m_ends[i];
    return 0.0;
  }
  void Examined(double end, bool built) {
    m_ends.push_back(end);
    m_built.push_back(built);
  }
  // Adds the frustum from bottom, placed at base·H, to top at top·H. False, the stack being
  // lost, when the frustum cannot be built whole or the union fails.
  bool Add(CPolygon* bottom, CPolygon* top, double base, double topParam) {
    CBrepBody* frustum = m_engine.BuildCompleteFrusta(RaiseFrame(m_frame, base * m_height), bottom,
                                                      top, (topParam - base) * m_height);
    ScopeGuard releaseFrustum([&] { m_engine.ReleaseBody(frustum); });
    if (!frustum) {
      m_engine.ReleaseBody(m_union);
      return false;
    }
    if (!m_union) {
      m_union = frustum;
      frustum = nullptr;
      return true;
    }
    CBooleanOperate boolean(true, true, true, true);
    boolean.ControlFlow().retryFactor = kUnionRetryFactor;
    CBrepBody* united = boolean.Unite(m_union, frustum, 0);
    m_engine.ReleaseBody(m_union);
    m_union = united;
    return m_union != nullptr;
  }
  // The union (null without one); the stack holds nothing afterwards.
  CBrepBody* Take() {
    CBrepBody* body = m_union;
    m_union = nullptr;
    return body;
  }

 private:
  SlopeEngine& m_engine;
  const CCoord3<double> m_frame;
  const double m_height;
  CBrepBody* m_union = nullptr;
  std::vector<double> m_ends;
  std::vector<bool> m_built;
};

// The interval [a.s, b.e] over a's start polygon and b's end polygon (copies), with a's weight
// and copies of a's maps.
COffsetInterval* JoinIntervals(const COffsetInterval& a, const COffsetInterval& b) {
  CPolygon* start = nullptr;
  CPolygon* end = nullptr;
  COffsetCoedgeMap* startMap = nullptr;
  COffsetCoedgeMap* endMap = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(start);
    ReleaseObject(end);
    delete startMap;
    delete endMap;
  });
  if (a.StartPolygon()) start = a.StartPolygon()->Clone();
  if (b.EndPolygon()) end = b.EndPolygon()->Clone();
  if (a.StartMap()) startMap = new COffsetCoedgeMap(*a.StartMap());
  if (a.EndMap()) endMap = new COffsetCoedgeMap(*a.EndMap());
  COffsetInterval* joined =
      new COffsetInterval(a.Start(), b.End(), a.Weight(), start, end, startMap, endMap);
  release.Dismiss();
  return joined;
}

// Neighbours that continue each other in both polygons at the same places become one curve in
// both, so that the two polygons still correspond coedge by coedge. Loops and coedges that
// only one of them has are left alone.
void MergeContinuingPairs(const CurveMerger& merger, CPolygon* below, CPolygon* above) {
  if (!below || !above) return;
  const int loops = std::min(below->LoopCount(), above->LoopCount());
  for (int l = 0; l < loops; ++l) {
    CLoop* A = below->GetLoop(l);
    CLoop* B = above->GetLoop(l);
    for (int i = 0; i + 1 < B->CoedgeCount() && i + 1 < A->CoedgeCount();) {
      CCurve2d* mergedA = nullptr;
      CCurve2d* mergedB = nullptr;
      ScopeGuard releaseMerged([&] {
        ReleaseObject(mergedA);
        ReleaseObject(mergedB);
      });
      if (!merger.MergeCurves(A->GetCurve(i), A->GetCurve(i + 1), mergedA) || !mergedA ||
          !merger.MergeCurves(B->GetCurve(i), B->GetCurve(i + 1), mergedB) || !mergedB) {
        ++i;
        continue;
      }
      A->GetCoedge(i)->SetCurve(mergedA);
      mergedA = nullptr;
      A->DeleteCoedge(i + 1);
      B->GetCoedge(i)->SetCurve(mergedB);
      mergedB = nullptr;
      B->DeleteCoedge(i + 1);
    }
  }
}

}  // namespace

CBrepBody* SlopeEngine::StepOffsetUnionFallback(const CCoord3<double>& requestFrame,
                                                CPolygon* polygon, std::vector<double> values,
                                                double h) {
  // Values that do not follow the coedges cannot be offset.
  if (!polygon || values.size() != static_cast<size_t>(polygon->CoedgeCount())) return nullptr;
  if (buildMap) InitIndexMap(polygon, indexMap);
  std::vector<COffsetInterval*> local;
  CPolygon* offset = nullptr;
  ScopeGuard releaseOffset([&] { CleanupOffsetIntervals(local, offset); });
  offset = m_stepOffset(polygon, values, local, kUnionStepTolerance);
  CBrepBody* body = StackOffsetFrusta(requestFrame, polygon, offset, local, h);
  if (body && !body->IsValid(0x101F)) ReleaseBody(body);
  return body;
}

CBrepBody* SlopeEngine::StackOffsetFrusta(const CCoord3<double>& requestFrame, CPolygon* polygon,
                                          CPolygon* offset, std::vector<COffsetInterval*>& list,
                                          double h) {
  if (!polygon || !offset) return nullptr;
  if (list.empty()) {
    if (offset->IsEmpty() || !offset->IsValid(0x101F)) return nullptr;
    if (buildMap) WriteIndexMapToCoedgeMap();
    return BuildCompleteFrusta(requestFrame, polygon, offset, h);
  }
  for (const COffsetInterval* interval : list)
    if (!interval) return nullptr;
  // The map follows the events as the kernel reported them, before any interval is merged.
  if (buildMap)
    for (const COffsetInterval* interval : list)
      if (interval->EndMap()) AdvanceIndexMap(indexMap, *interval->EndMap());
  MergeCloseIntervals(list);
  if (list.empty()) return nullptr;

  FrustumStack stack(*this, requestFrame, h);
  const COffsetInterval& first = *list.front();
  const double e0 = first.End();
  // Below the first event the slope runs from the polygon to the first interval's start polygon,
  // taken up to the interval's end.
  if (first.Start() > g_DistEpsilon) {
    if (!stack.Add(polygon, first.StartPolygon(), 0.0, e0)) return nullptr;
    stack.Examined(e0, true);
  } else {
    stack.Examined(e0, false);
  }

  if (list.size() == 1) {
    // An event next to the base or to the top: one frustum over the whole height.
    if (e0 < kShortStep) return BuildCompleteFrusta(requestFrame, first.EndPolygon(), offset, h);
    if (1.0 - e0 < kShortStep)
      return BuildCompleteFrusta(requestFrame, polygon, first.StartPolygon(), h);
    // Everything vanishes in the interval: the frustum below it is the whole slope.
    if (IsEmptyPolygon(first.EndPolygon()) && IsEmptyPolygon(offset))
      return BuildCompleteFrusta(requestFrame, polygon, first.StartPolygon(), h * e0);
    // Above the interval up to the offset, from the top of the frustum below, or from the base
    // when there is none (an interval starting at 0), so that the slope stands on its polygon.
    const double base = stack.Base();
    if (!stack.Add(first.EndPolygon(), offset, base, 1.0)) return nullptr;
    return stack.Take();
  }

  for (size_t k = 1; k < list.size(); ++k) {
    const COffsetInterval& previous = *list[k - 1];
    const COffsetInterval& current = *list[k];
    const double step = current.End() - previous.End();
    if (step > kShortStep && step * h > kShortStepHeight) {
      const double base = stack.Base();
      const double top = current.End() > kNearlyFull ? 1.0 : current.End();
      if (!stack.Add(previous.EndPolygon(), current.StartPolygon(), base, top)) return nullptr;
      stack.Examined(current.End(), true);
    } else {
      stack.Examined(current.End(), false);
    }
  }

  const COffsetInterval& last = *list.back();
  const double base = stack.Base();
  if ((last.End() > kNearlyFull && 1.0 - base < kCloseGap) || IsEmptyPolygon(last.EndPolygon()) ||
      IsEmptyPolygon(offset))
    return stack.Take();
  if (!stack.Add(last.EndPolygon(), offset, base, 1.0)) return nullptr;
  return stack.Take();
}

CBrepBody* SlopeEngine::BuildCompleteFrusta(const CCoord3<double>& requestFrame, CPolygon* bottom,
                                            CPolygon* top, double h) {
  bool complete = true;
  CBrepBody* body = BuildFrustumBodies(requestFrame, bottom, top, h, true, &complete);
  if (body && !complete) ReleaseBody(body);
  return body;
}

void SlopeEngine::MergeCloseIntervals(std::vector<COffsetInterval*>& list) {
  if (list.size() < 2) return;
  std::vector<COffsetInterval*> out;
  out.reserve(list.size());
  // Intervals move from the list to out one by one (their entries nulled), so that each is
  // owned by exactly one of them whenever an exception passes.
  ScopeGuard releaseOut([&] {
    for (COffsetInterval* interval : out) delete interval;
  });
  for (size_t i = 0; i < list.size();) {
    COffsetInterval* a = list[i];
    COffsetInterval* b = i + 1 < list.size() ? list[i + 1] : nullptr;
    const bool close = a && b &&
                       (b->Start() - a->End() < kCloseGap || IsEmptyPolygon(b->StartPolygon()) ||
                        IsEmptyPolygon(a->EndPolygon()));
    if (!close) {
      out.push_back(a);
      list[i] = nullptr;
      ++i;
      continue;
    }
    // The merged interval is not compared again with the one after it.
    out.push_back(JoinIntervals(*a, *b));
    delete a;
    list[i] = nullptr;
    delete b;
    list[i + 1] = nullptr;
    i += 2;
  }
  if (out.size() > 1) {
    const CurveMerger merger(ContinuingCurvesOption());
    for (size_t k = 0; k + 1 < out.size(); ++k)
      if (out[k] && out[k + 1])
        MergeContinuingPairs(merger, out[k]->EndPolygon(), out[k + 1]->StartPolygon());
  }
  list.swap(out);
  out.clear();
  releaseOut.Dismiss();
}

}  // namespace ormo
