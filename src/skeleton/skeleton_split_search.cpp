// The search for the split candidates that can decide a reflex vertex's initial event.
//
// A reflex vertex is tried against every input edge, but its event is chosen among the
// candidates of nearly the lowest height only: a candidate more than the engine tolerance above
// the lowest one is sorted behind it and never read. Each trial therefore first gets a cheap
// floor under the height of any candidate it could give; trials whose floor lies clearly above
// the lowest candidate found so far are not made. The floors are rigorous with wide margins for
// rounding, so a trial left out never held a candidate that the choice would have read.
//
// The floor. The split point P lies on the vertex's bisector ray v + t·b (within the ray
// tolerance) and in the region that the opposite edge sweeps, which bounds its ray parameter t
// from below (the same half-planes as the trial's region test). P also lies on the weighted
// bisector of the opposite edge's line and the vertex's edge c closer to perpendicular to it,
// where the height over the opposite edge equals K_c times the distance from c's line; v lies on
// c's line, so the height is K_c·|u_c × b|·t. Where that bisector crosses the ray clearly (it is
// one of two lines, by the orientation of the opposite edge, so both are taken), t is known up
// to the rounding of the crossing; elsewhere only the region's bound on t is used.

#include <algorithm>
#include <limits>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// How many edges on each side of a reflex vertex along its ring are tried first.
constexpr size_t kRingTrials = 4;

}  // namespace

std::unique_ptr<SplitSearch> ssSkeleton::MakeSplitSearch() const {
  auto search = std::make_unique<SplitSearch>();
  const int n = m_inputCount;
  search->edges.resize(n);
  search->ringBegin.resize(n);
  search->ringSize.resize(n);
  search->minSlope = kInf;
  search->maxSlope = 0;
  for (int i = 0; i < n; ++i) {
    const OppositeLines& lines = m_opposites[i];
    const ssEdge* edge = m_edges[i];
    SplitEdge& e = search->edges[i];
    e.base = lines.forward.Pos();
    e.dir = lines.forward.Dir();
    e.slope = lines.slope;
    e.inverseSlope = 1 / lines.slope;
    e.angle = edge->source->angle;
    e.startPoint = edge->start->point;
    e.startBisector = edge->start->bisector;
    e.endPoint = edge->end->point;
    e.endBisector = edge->end->bisector;
    search->minSlope = std::min(search->minSlope, lines.slope);
    search->maxSlope = std::max(search->maxSlope, lines.slope);
    search->maxBase = std::max(search->maxBase, std::fabs(e.base.x) + std::fabs(e.base.y));
    search->index.emplace(m_vertices[i], i);
  }
  // Rings are runs of positions with one ring index.
  for (int begin = 0; begin < n;) {
    int end = begin + 1;
    while (end < n && m_edges[end]->ring == m_edges[begin]->ring) ++end;
    for (int i = begin; i < end; ++i) {
      search->ringBegin[i] = begin;
      search->ringSize[i] = end - begin;
    }
    begin = end;
  }
  return search;
}

bool ssSkeleton::SplitRegion(const SplitRay& ray, const SplitEdge& opposite, double& lo,
                             double& hi) const {
  const CVec2<double>& b = ray.bisector;
  // The trial's own first test: no candidate against a line parallel to the ray.
  if (Parallel2d(opposite.dir, b, m_parallelEpsilon)) return false;
  lo = -m_distEpsilon;
  hi = kInf;
  if (!(b.SquareLength() > 0.5)) return true;
  // The interval of ray parameters that the region test can pass, computed as the trial
  // computes it (without its bound from the side of the line's crossing, which only narrows
  // it): when it is empty, so is the trial's.
  const double margin = ray.margin;
  auto keep = [&](double c, double s) { KeepAboveMargin(c, s, margin, lo, hi); };
  const CVec2<double>& dir = opposite.dir;
  keep(dir.Cross(ray.point - opposite.base), dir.Cross(b));
  if (opposite.endBisector.SquareLength() > 0.5) {
    keep(opposite.endBisector.Cross(ray.point - opposite.endPoint), opposite.endBisector.Cross(b));
  }
  if (opposite.startBisector.SquareLength() > 0.5) {
    keep(-opposite.startBisector.Cross(ray.point - opposite.startPoint),
         -opposite.startBisector.Cross(b));
  }
  return lo < hi;
}

double ssSkeleton::SplitHeightFloor(const SplitRay& ray, const SplitEdge& opposite, double lo,
                                    double hi) const {
  const CVec2<double>& b = ray.bisector;
  if (!(b.SquareLength() > 0.5)) return 0;
  const CVec2<double>& uo = opposite.dir;
  const CVec2<double>& base = opposite.base;
  const double ce = uo.Cross(ray.point - base);
  const double se = uo.Cross(b);
  // Lengths of the configuration (mm) and the rounding allowances, each far above the rounding
  // it covers: the split point lies within `off` of the ray's line (the crossing tolerance of
  // nearly parallel lines included), and the weighted bisector through the crossing of the two
  // lines lies within `place` of where it should (the crossing's rounding grows with the
  // inverse square of the sine between the lines) and turned by less than 1e-12.
  const double scale = ray.scale + std::fabs(base.x) + std::fabs(base.y);
  const double off = 4 * m_distEpsilon + 1e-12 * scale;
  const double T = opposite.slope;
  if (!std::isfinite(T) || !std::isfinite(ce)) return 0;
  // The edge the split point is built on: the one closer to perpendicular to the opposite
  // edge; near a tie both.
  const double c1 = std::fabs(ray.u1.Dot(uo));
  const double c2 = std::fabs(uo.Dot(ray.u2));
  const bool tie = std::fabs(c1 - c2) <= 1e-6;
  double floor = kInf;
  for (int side = 0; side < 2; ++side) {
    if (!tie && (side == 1) != (c2 < c1)) continue;
    const CVec2<double>& uc = side == 0 ? ray.u1 : ray.u2;
    const double ac = side == 0 ? ray.a1 : ray.a2;
    const double K = DoubleIsEqual(opposite.angle, ac, m_parallelEpsilon)
                         ? T
                         : (side == 0 ? ray.k1 : ray.k2);
    const double sc = uc.Cross(b);
    const double rate = K * std::fabs(sc);
    const double sine = std::fabs(uc.Cross(uo));
    if (!(sine > 1e-6) || !std::isfinite(rate)) return 0;
    const double place = 1e-12 * scale / (sine * sine);
    // At the ray's parameter t of the split point, the weighted bisector's equation
    // ±T·(ce + t·se) = K·t·sc holds within E0 + E1·|t|.
    const double E0 = 2 * (T + K) * (off + place);
    const double E1 = 4e-12 * (T + K);
    double tLow = kInf;
    for (double sign : {1.0, -1.0}) {
      double num = sign * T * ce;
      double den = K * sc - sign * T * se;
      if (den < 0) {
        num = -num;
        den = -den;
      }
      // Within the ray tolerance behind v: a height of nearly nothing.
      if (lo < 0 && std::fabs(num) <= E0 + (den + E1) * -lo) tLow = 0;
      // Ahead of v: |num - den·t| <= E0 + E1·t.
      double from = std::max(lo, 0.0);
      double to = hi;
      if (num - E0 > 0) from = std::max(from, (num - E0) / (den + E1));
      if (den > E1) {
        to = std::min(to, (num + E0) / (den - E1));
      } else if (num + E0 < 0) {
        continue;
      }
      if (from <= to) tLow = std::min(tLow, from);
    }
    if (tLow == kInf) continue;
    floor = std::min(floor, rate * tLow - (T + K) * (off + place + 1e-12 * tLow) -
                                1e-12 * rate * tLow - K * off);
  }
  return std::max(floor, 0.0);
}

bool ssSkeleton::LowSplitCandidates(ssVertex* prev, ssVertex* v, ssVertex* next, double lowest,
                                    std::vector<ssVertex*>& out) {
  if (v->convex || m_inputCount == 0) return true;
  // The search reads the opposite lines that InitEvents makes of the input's edges; without
  // them every trial is made.
  const SplitSearch* data = m_splitSearchData.get();
  if (!data || m_opposites.size() != static_cast<size_t>(m_inputCount) ||
      data->edges.size() != static_cast<size_t>(m_inputCount) ||
      data->index.find(v) == data->index.end()) {
    SplitCandidates(prev, v, next, out);
    return true;
  }
  const SplitSearch& search = *data;
  SplitFrame frame;
  if (!MakeSplitFrame(prev, v, next, frame)) return true;
  SplitRay ray;
  ray.point = v->point;
  ray.bisector = v->bisector;
  ray.u1 = frame.L1.Dir();
  ray.u2 = frame.L2.Dir();
  ray.a1 = v->leftEdge->source->angle;
  ray.a2 = v->rightEdge->source->angle;
  ray.k1 = std::tan(ray.a1);
  ray.k2 = std::tan(ray.a2);
  ray.margin = 2 * m_distEpsilon + 1e-9 * (1 + std::fabs(v->point.x) + std::fabs(v->point.y));
  ray.scale = 1 + std::fabs(v->point.x) + std::fabs(v->point.y) +
              (std::isfinite(m_diagonal) ? m_diagonal : 0);
  const CVec2<double>& b = ray.bisector;

  // Each trial that SplitCandidates makes is decided once: left out when its region test
  // cannot pass, or when a floor under its candidates' heights lies clearly above the lowest
  // candidate so far (which only falls, so a trial left out stays out); made otherwise.
  std::vector<std::pair<int, ssVertex*>> found;
  std::vector<char> decided(m_inputCount, 0);
  bool complete = true;
  std::vector<ssVertex*> one;
  auto threshold = [&]() { return lowest + 2 * m_distEpsilon + 1e-9 * std::fabs(lowest); };
  auto isTrial = [&](int i) {
    ssVertex* w = m_vertices[i];
    if (w == prev || w == v) return false;
    ssEdge* e = w->rightEdge;
    return e && e->start && e->end;
  };
  auto inputEdge = [&](int i) {
    ssEdge* e = m_vertices[i]->rightEdge;
    return e == m_edges[i] && e->start == e->initialStart && e->end == e->initialEnd;
  };
  auto makeTrial = [&](int i) {
    one.clear();
    ssEdge* e = m_vertices[i]->rightEdge;
    if (inputEdge(i)) {
      TrySplit(frame, prev, v, next, e, m_opposites[i], one);
    } else {
      TrySplit(frame, prev, v, next, e, MakeOppositeLines(e), one);
    }
    for (ssVertex* c : one) {
      lowest = std::min(lowest, c->height);
      found.emplace_back(i, c);
    }
  };
  auto decide = [&](int i) {
    if (decided[i]) return;
    decided[i] = 1;
    if (!isTrial(i)) return;
    double floor = 0;
    if (inputEdge(i)) {
      double lo = 0;
      double hi = 0;
      if (!SplitRegion(ray, search.edges[i], lo, hi)) return;
      floor = SplitHeightFloor(ray, search.edges[i], lo, hi);
    }
    if (floor > threshold()) {
      complete = false;
      return;
    }
    makeTrial(i);
  };
  auto finish = [&]() {
    // The candidates in the order of their trials, as SplitCandidates gives them.
    auto byTrial = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(found.begin(), found.end(), byTrial)) {
      std::stable_sort(found.begin(), found.end(), byTrial);
    }
    for (const auto& f : found) out.push_back(f.second);
    return complete;
  };

  // First the edges of v's own ring next to it, which often hold the lowest candidate.
  const int vi = search.index.at(v);
  const int ringBegin = search.ringBegin[vi];
  const int ringSize = search.ringSize[vi];
  for (int d = 1; d <= static_cast<int>(kRingTrials) && d < ringSize; ++d) {
    decide(ringBegin + (vi - ringBegin + d) % ringSize);
    decide(ringBegin + (vi - ringBegin - d + ringSize) % ringSize);
  }

  // A cheap floor for every other trial. A candidate of height h lies within the ray tolerance
  // of the ray's line at a parameter in [-m_distEpsilon, t(h)], t(h) = (h + allowance) / rate,
  // with the rate and the allowance of SplitHeightFloor bounded over all opposite edges (the
  // edge of v that a split point is built on makes a sine of at least half the sine between
  // v's two edges with the opposite line), and at most h / T (plus the ray tolerance) from the
  // opposite edge's line: the least h for which the ray can come that close is a floor.
  const double s12 = std::fabs(ray.u1.Cross(ray.u2));
  const double kMax = std::max({ray.k1, ray.k2, search.maxSlope});
  const double tk = search.maxSlope + kMax;
  const double scaleMax = ray.scale + search.maxBase;
  const double offMax = 4 * m_distEpsilon + 1e-12 * scaleMax;
  const double rateMin = std::min({ray.k1, ray.k2, search.minSlope}) *
                         std::min(std::fabs(ray.u1.Cross(b)), std::fabs(ray.u2.Cross(b)));
  double rayRate = 0;  // 0: no bound along the ray
  double rayAllowance = 0;
  if (s12 > 1e-3 && b.SquareLength() > 0.5 && std::isfinite(tk) && std::isfinite(scaleMax)) {
    const double placeMax = 4e-12 * scaleMax / (s12 * s12);
    rayRate = rateMin * (1 - 1e-12) - 1e-12 * tk;
    rayAllowance = tk * (offMax + placeMax) + kMax * offMax;
  }
  const double inverseRate = rayRate > 0 ? 1 / rayRate : 0;
  const double allowancePerRate = rayAllowance * inverseRate;
  // The other trials: first the cheap floor, then, while that lies below the lowest candidate,
  // the trial's own floor; those still below it are made lowest floor first, each only while
  // its floor stays below the lowest candidate so far. Where nearly every own floor lies below
  // it (many edges reached at one height, as in symmetric outlines), floors do not pay: the
  // remaining trials are made as they come, and those found open before on their floors.
  std::vector<std::pair<double, int>> open;
  open.reserve(m_inputCount);
  bool weigh = true;
  size_t weighed = 0;
  size_t under = 0;
  for (int i = 0; i < m_inputCount; ++i) {
    if (decided[i]) continue;
    if (!weigh) {
      if (isTrial(i)) makeTrial(i);
      continue;
    }
    double floor = 0;
    if (rayRate > 0) {
      const SplitEdge& e = search.edges[i];
      const double ce = e.dir.Cross(ray.point - e.base);
      const double se = e.dir.Cross(b);
      // The distance from the line at the ray's start, and how fast the ray nears the line.
      const double d0 = std::fabs(ce - m_distEpsilon * se);
      const double nearing = ce * se < 0 ? std::fabs(se) : 0.0;
      const double reach = d0 - 2 * offMax - nearing * allowancePerRate;
      if (reach > 0) {
        // floor = reach / per - 1e-9 * scaleMax, compared without the division first.
        const double per = (e.inverseSlope + nearing * inverseRate) * (1 + 1e-9);
        if (reach > (threshold() + 1e-9 * scaleMax) * per * (1 + 1e-12)) {
          if (complete && isTrial(i)) complete = false;
          continue;
        }
        floor = reach / per - 1e-9 * scaleMax;
      }
    }
    // The floor reads the input's edges alone: whether the trial exists at all matters only
    // when it is left out or made.
    if (floor > threshold()) {
      if (complete && isTrial(i)) complete = false;
      continue;
    }
    if (!isTrial(i)) continue;
    if (inputEdge(i)) {
      double lo = 0;
      double hi = 0;
      if (!SplitRegion(ray, search.edges[i], lo, hi)) continue;
      floor = SplitHeightFloor(ray, search.edges[i], lo, hi);
      const bool below = !(floor > threshold());
      if (std::isfinite(threshold())) {
        ++weighed;
        under += below;
        weigh = weighed < 32 || 10 * under < 9 * weighed;
      }
      if (!below) {
        complete = false;
        continue;
      }
    }
    open.emplace_back(floor, i);
  }
  if (weigh) std::sort(open.begin(), open.end());
  for (const auto& [floor, i] : open) {
    if (floor > threshold()) {
      complete = false;
      // Sorted, every later floor lies above too.
      if (weigh) break;
      continue;
    }
    makeTrial(i);
  }
  return finish();
}

}  // namespace ormo
