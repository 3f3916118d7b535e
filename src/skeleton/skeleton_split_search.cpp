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
//
// Cheaper floors come first: from the distance to the opposite edge's line, from the first ray
// parameter of its region, and, on inputs whose edges' regions spread little beyond their ends,
// from the distance to the edge itself, which square cells over the input answer for the edges
// near the vertex at once.

#include <algorithm>
#include <limits>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// How many edges on each side of a reflex vertex along its ring are tried first.
constexpr size_t kRingTrials = 4;

// The distance from p to the edge between its start and end points.
double SegmentDistance(const CVec2<double>& p, const SplitEdge& e) {
  const CVec2<double> d = e.endPoint - e.startPoint;
  const double dd = d.SquareLength();
  const double t = dd > 0 ? std::clamp((p - e.startPoint).Dot(d) / dd, 0.0, 1.0) : 0.0;
  return (e.startPoint + d * t - p).Length();
}

}  // namespace

std::unique_ptr<SplitSearch> Engine::MakeSplitSearch() const {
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
  // The spread of each edge's region: beyond its start (end) the region's test admits points
  // X = S + s·u + d·n (u along the edge, n its inner normal, d the distance from its line) with
  // -s (s - length) at most d·|a| / c + margin / c, a and c the parts of the vertex's unit
  // bisector along u and n; so X lies within (1 + |a| / c + 1)·(|d| + margin) of the edge.
  constexpr double kMaxSpread = 8;
  search->spread.assign(n, kInf);
  for (int i = 0; i < n; ++i) {
    const SplitEdge& e = search->edges[i];
    const CVec2<double> inner(-e.dir.y, e.dir.x);
    double g = 0;
    for (const CVec2<double>* bisector : {&e.startBisector, &e.endBisector}) {
      const double length = bisector->Length();
      if (!(length * length > 0.5)) {
        g = kInf;
        break;
      }
      const double c = bisector->Dot(inner) / length;
      const double a = bisector->Dot(e.dir) / length;
      g = c > 0.05 ? std::max(g, std::fabs(a) / c) : kInf;
    }
    if (std::isfinite(g)) search->spread[i] = g + 2;
  }
  // Cells for inputs large enough to pay, about one per four edges.
  double lo[2] = {kInf, kInf};
  double hi[2] = {-kInf, -kInf};
  for (const SplitEdge& e : search->edges) {
    for (const CVec2<double>* p : {&e.startPoint, &e.endPoint}) {
      lo[0] = std::min(lo[0], p->x);
      lo[1] = std::min(lo[1], p->y);
      hi[0] = std::max(hi[0], p->x);
      hi[1] = std::max(hi[1], p->y);
    }
  }
  const double side = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const int cells = std::min(256, static_cast<int>(std::sqrt(n / 4.0)));
  // Where many edges spread wide (sharp reflex corners), cells do not pay.
  const auto wide = std::count_if(search->spread.begin(), search->spread.end(),
                                  [](double g) { return !(g <= kMaxSpread); });
  if (n >= 64 && cells >= 2 && std::isfinite(side) && side > 0 && 4 * wide <= n) {
    search->cellSize = side / cells;
    search->origin = CVec2<double>(lo[0], lo[1]);
    search->columns = static_cast<int>((hi[0] - lo[0]) / search->cellSize) + 1;
    search->rows = static_cast<int>((hi[1] - lo[1]) / search->cellSize) + 1;
    std::vector<std::vector<int>> lists(search->columns * search->rows);
    size_t listed = 0;
    for (int i = 0; i < n && search->cellSize > 0; ++i) {
      const SplitEdge& e = search->edges[i];
      if (!(search->spread[i] <= kMaxSpread) || !std::isfinite(e.startPoint.x + e.startPoint.y) ||
          !std::isfinite(e.endPoint.x + e.endPoint.y)) {
        search->wideEdges.push_back(i);
        continue;
      }
      search->maxSpread = std::max(search->maxSpread, search->spread[i]);
      auto cell = [&](double x, double o, int count) {
        return std::clamp(static_cast<int>((x - o) / search->cellSize), 0, count - 1);
      };
      const int c0 = cell(std::min(e.startPoint.x, e.endPoint.x), lo[0], search->columns);
      const int c1 = cell(std::max(e.startPoint.x, e.endPoint.x), lo[0], search->columns);
      const int r0 = cell(std::min(e.startPoint.y, e.endPoint.y), lo[1], search->rows);
      const int r1 = cell(std::max(e.startPoint.y, e.endPoint.y), lo[1], search->rows);
      listed += static_cast<size_t>(c1 - c0 + 1) * static_cast<size_t>(r1 - r0 + 1);
      // Long slanted edges would fill too many cells: then every edge is visited.
      if (listed > 16 * static_cast<size_t>(n)) {
        search->cellSize = 0;
        break;
      }
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) lists[r * search->columns + c].push_back(i);
      }
    }
    if (search->cellSize > 0) {
      search->cellStart.push_back(0);
      for (const std::vector<int>& list : lists) {
        search->cellEdges.insert(search->cellEdges.end(), list.begin(), list.end());
        search->cellStart.push_back(static_cast<int>(search->cellEdges.size()));
      }
    } else {
      search->wideEdges.clear();
    }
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

bool Engine::SplitRegion(const SplitRay& ray, const SplitEdge& opposite, double& lo,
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

double Engine::SplitHeightFloor(const SplitRay& ray, const SplitEdge& opposite, double lo,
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
  // Beside an edge that stands still the split point is built on the other edge.
  const bool still1 = ray.k1 > kStandingSlope;
  const bool still2 = ray.k2 > kStandingSlope;
  double floor = kInf;
  for (int side = 0; side < 2; ++side) {
    if (still1 != still2) {
      if ((side == 1) != still1) continue;
    } else if (!tie && (side == 1) != (c2 < c1)) {
      continue;
    }
    const CVec2<double>& uc = side == 0 ? ray.u1 : ray.u2;
    const double ac = side == 0 ? ray.a1 : ray.a2;
    const double K =
        DoubleIsEqual(opposite.angle, ac, m_parallelEpsilon) ? T : (side == 0 ? ray.k1 : ray.k2);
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

// One reflex vertex's split search: its trials, each decided once, the candidates found so far
// and the lowest candidate, which only falls.
struct Engine::LowSplitTrials {
  LowSplitTrials(Engine& engine, const SplitSearch& search, ssVertex* prev, ssVertex* v,
                 ssVertex* next, double lowest)
      : engine(engine),
        search(search),
        prev(prev),
        v(v),
        next(next),
        lowest(lowest),
        decided(engine.m_inputCount, 0) {}

  // v's bisector ray as the height floors read it (false when v has no split frame).
  bool MakeRay();
  // Candidates clearly above this are sorted behind the lowest and never read.
  double Threshold() const { return lowest + 2 * engine.m_distEpsilon + 1e-9 * std::fabs(lowest); }
  // Position i holds a trial: an edge of the wavefront that is not one of v's own.
  bool IsTrial(int i) const;
  // The trial at position i is against the input edge as it stands in the input.
  bool InputEdge(int i) const;
  void MakeTrial(int i);
  // Left out when its region test cannot pass or its own floor lies above the threshold.
  void Decide(int i);
  // First the edges of v's own ring next to it, which often hold the lowest candidate.
  void DecideRingNeighbours();
  // The bound of the cheap floor along the ray (rayRate 0: none).
  void SetRayBound();
  // How far from v an edge of the given spread and slope can hold a candidate below the
  // threshold.
  double ReachOf(double spread, double slope) const;
  // The positions to weigh: those listed in the cells near v (true), or every one (false).
  bool PositionsToWeigh(std::vector<int>& order);
  // The cheap floor of position i's trial (0 without one); false when it lies above the
  // threshold.
  bool CheapFloor(int i, double& floor) const;
  // Weighs the trials left in order: those whose floors stay below the threshold go to open.
  // False when floors stopped paying (nearly every one below it): then every trial is made.
  bool OpenTrials(const std::vector<int>& order, bool near,
                  std::vector<std::pair<double, int>>& open);
  // Makes the open trials, lowest floor first, while their floors stay below the threshold.
  void MakeOpenTrials(std::vector<std::pair<double, int>>& open);
  // The candidates into out in the order of their trials, as SplitCandidates gives them; false
  // when a trial was left out.
  bool Finish(std::vector<ssVertex*>& out);

  Engine& engine;
  const SplitSearch& search;
  ssVertex* prev;
  ssVertex* v;
  ssVertex* next;
  double lowest;
  SplitFrame frame;
  SplitRay ray;
  std::vector<std::pair<int, ssVertex*>> found;
  std::vector<char> decided;
  bool complete = true;
  std::vector<ssVertex*> one;
  // The cheap floor (SetRayBound): a candidate of height h lies within the ray tolerance of
  // the ray's line at a parameter in [-m_distEpsilon, (h + rayAllowance) / rayRate].
  double offMax = 0;
  double scaleMax = 0;
  double rayRate = 0;
  double rayAllowance = 0;
  double inverseRate = 0;
  double allowancePerRate = 0;
  double regionMargin = 0;
  double bLength = 0;
};

bool Engine::LowSplitTrials::MakeRay() {
  if (!engine.MakeSplitFrame(prev, v, next, frame)) return false;
  const double eps = engine.m_distEpsilon;
  ray.point = v->point;
  ray.bisector = v->bisector;
  ray.u1 = frame.L1.Dir();
  ray.u2 = frame.L2.Dir();
  ray.a1 = v->leftEdge->source->angle;
  ray.a2 = v->rightEdge->source->angle;
  ray.k1 = v->leftEdge->slope;
  ray.k2 = v->rightEdge->slope;
  ray.margin = 2 * eps + 1e-9 * (1 + std::fabs(v->point.x) + std::fabs(v->point.y));
  ray.scale = 1 + std::fabs(v->point.x) + std::fabs(v->point.y) +
              (std::isfinite(engine.m_diagonal) ? engine.m_diagonal : 0);
  return true;
}

bool Engine::LowSplitTrials::IsTrial(int i) const {
  ssVertex* w = engine.m_vertices[i];
  if (w == prev || w == v) return false;
  ssEdge* e = w->rightEdge;
  return e && e->start && e->end;
}

bool Engine::LowSplitTrials::InputEdge(int i) const {
  ssEdge* e = engine.m_vertices[i]->rightEdge;
  return e == engine.m_edges[i] && e->start == e->initialStart && e->end == e->initialEnd;
}

void Engine::LowSplitTrials::MakeTrial(int i) {
  one.clear();
  ssEdge* e = engine.m_vertices[i]->rightEdge;
  if (InputEdge(i)) {
    engine.TrySplit(frame, prev, v, next, e, engine.m_opposites[i], one);
  } else {
    engine.TrySplit(frame, prev, v, next, e, MakeOppositeLines(e), one);
  }
  for (ssVertex* c : one) {
    lowest = std::min(lowest, c->height);
    found.emplace_back(i, c);
  }
}

void Engine::LowSplitTrials::Decide(int i) {
  if (decided[i]) return;
  decided[i] = 1;
  if (!IsTrial(i)) return;
  double floor = 0;
  if (InputEdge(i)) {
    double lo = 0;
    double hi = 0;
    if (!engine.SplitRegion(ray, search.edges[i], lo, hi)) return;
    floor = engine.SplitHeightFloor(ray, search.edges[i], lo, hi);
  }
  if (floor > Threshold()) {
    complete = false;
    return;
  }
  MakeTrial(i);
}

void Engine::LowSplitTrials::DecideRingNeighbours() {
  const int vi = search.index.at(v);
  const int ringBegin = search.ringBegin[vi];
  const int ringSize = search.ringSize[vi];
  for (int d = 1; d <= static_cast<int>(kRingTrials) && d < ringSize; ++d) {
    Decide(ringBegin + (vi - ringBegin + d) % ringSize);
    Decide(ringBegin + (vi - ringBegin - d + ringSize) % ringSize);
  }
}

void Engine::LowSplitTrials::SetRayBound() {
  // A candidate of height h lies within the ray tolerance of the ray's line at a parameter in
  // [-m_distEpsilon, t(h)], t(h) = (h + allowance) / rate, with the rate and the allowance of
  // SplitHeightFloor bounded over all opposite edges (the edge of v that a split point is built
  // on makes a sine of at least half the sine between v's two edges with the opposite line),
  // and at most h / T (plus the ray tolerance) from the opposite edge's line: the least h for
  // which the ray can come that close is a floor.
  const CVec2<double>& b = ray.bisector;
  const double s12 = std::fabs(ray.u1.Cross(ray.u2));
  const double kMax = std::max({ray.k1, ray.k2, search.maxSlope});
  const double tk = search.maxSlope + kMax;
  scaleMax = ray.scale + search.maxBase;
  offMax = 4 * engine.m_distEpsilon + 1e-12 * scaleMax;
  const double rateMin = std::min({ray.k1, ray.k2, search.minSlope}) *
                         std::min(std::fabs(ray.u1.Cross(b)), std::fabs(ray.u2.Cross(b)));
  rayRate = 0;
  rayAllowance = 0;
  if (s12 > 1e-3 && b.SquareLength() > 0.5 && std::isfinite(tk) && std::isfinite(scaleMax)) {
    const double placeMax = 4e-12 * scaleMax / (s12 * s12);
    rayRate = rateMin * (1 - 1e-12) - 1e-12 * tk;
    rayAllowance = tk * (offMax + placeMax) + kMax * offMax;
  }
  inverseRate = rayRate > 0 ? 1 / rayRate : 0;
  allowancePerRate = rayAllowance * inverseRate;
  regionMargin = 2 * (ray.margin + 1e-9 * scaleMax);
  bLength = b.Length();
}

double Engine::LowSplitTrials::ReachOf(double spread, double slope) const {
  // A candidate of height h over edge e lies at most max(t(h), m_distEpsilon)·|b| plus the
  // ray tolerance from v, and at most spread·(h / T + margin) from e.
  const double thr = Threshold();
  const double along = std::max((thr + rayAllowance) * inverseRate, engine.m_distEpsilon) * bLength;
  const double r = along + 2 * offMax + spread * (thr / slope + regionMargin);
  return r * (1 + 1e-9) + 1e-9 * scaleMax;
}

bool Engine::LowSplitTrials::PositionsToWeigh(std::vector<int>& order) {
  // An edge farther from v than its reach has no candidate below the threshold. The cells near
  // v list every edge that may be closer; the others' trials are left out.
  const int n = engine.m_inputCount;
  if (search.cellSize > 0 && rayRate > 0 && std::isfinite(Threshold()) && IsFinite(ray.point)) {
    const double radius = ReachOf(search.maxSpread, search.minSlope);
    auto cell = [&](double x, double o, int count) {
      const double c = std::floor((x - o) / search.cellSize);
      return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(count - 1)));
    };
    const int c0 = cell(ray.point.x - radius, search.origin.x, search.columns);
    const int c1 = cell(ray.point.x + radius, search.origin.x, search.columns);
    const int r0 = cell(ray.point.y - radius, search.origin.y, search.rows);
    const int r1 = cell(ray.point.y + radius, search.origin.y, search.rows);
    if (std::isfinite(radius) &&
        4 * (c1 - c0 + 1) * (r1 - r0 + 1) <= search.columns * search.rows) {
      std::vector<char> listed(n, 0);
      for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
          const int k = r * search.columns + c;
          for (int j = search.cellStart[k]; j < search.cellStart[k + 1]; ++j) {
            const int i = search.cellEdges[j];
            if (!listed[i]) order.push_back(i);
            listed[i] = 1;
          }
        }
      }
      order.insert(order.end(), search.wideEdges.begin(), search.wideEdges.end());
      std::sort(order.begin(), order.end());
      size_t undecided = 0;
      for (int i = 0; i < n; ++i) undecided += !decided[i];
      size_t visited = 0;
      for (int i : order) visited += !decided[i];
      if (visited < undecided) complete = false;
      return true;
    }
  }
  order.resize(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  return false;
}

bool Engine::LowSplitTrials::CheapFloor(int i, double& floor) const {
  floor = 0;
  if (!(rayRate > 0)) return true;
  const CVec2<double>& b = ray.bisector;
  const SplitEdge& e = search.edges[i];
  const double ce = e.dir.Cross(ray.point - e.base);
  const double se = e.dir.Cross(b);
  // The distance from the line at the ray's start, and how fast the ray nears the line.
  const double d0 = std::fabs(ce - engine.m_distEpsilon * se);
  const double nearing = ce * se < 0 ? std::fabs(se) : 0.0;
  const double reach = d0 - 2 * offMax - nearing * allowancePerRate;
  if (!(reach > 0)) return true;
  // floor = reach / per - 1e-9 * scaleMax, compared without the division first.
  const double per = (e.inverseSlope + nearing * inverseRate) * (1 + 1e-9);
  if (reach > (Threshold() + 1e-9 * scaleMax) * per * (1 + 1e-12)) return false;
  floor = reach / per - 1e-9 * scaleMax;
  return true;
}

bool Engine::LowSplitTrials::OpenTrials(const std::vector<int>& order, bool near,
                                        std::vector<std::pair<double, int>>& open) {
  // First the cheap floor, then, while that lies below the lowest candidate, the trial's own
  // floor. Where nearly every own floor lies below it (many edges reached at one height, as in
  // symmetric outlines), floors do not pay.
  bool weigh = true;
  size_t weighed = 0;
  size_t under = 0;
  for (int i : order) {
    if (decided[i]) continue;
    if (!weigh) return false;
    double floor = 0;
    // The floor reads the input's edges alone: whether the trial exists at all matters only
    // when it is left out or made.
    if (!CheapFloor(i, floor) || floor > Threshold() ||
        (near && std::isfinite(search.spread[i]) &&
         SegmentDistance(ray.point, search.edges[i]) >
             ReachOf(search.spread[i], search.edges[i].slope))) {
      if (complete && IsTrial(i)) complete = false;
      continue;
    }
    if (!IsTrial(i)) continue;
    if (InputEdge(i)) {
      double lo = 0;
      double hi = 0;
      if (!engine.SplitRegion(ray, search.edges[i], lo, hi)) continue;
      // The region's first parameter bounds the height with the cheap floor's rate and
      // allowance; only below the threshold is the trial's own floor worth its cost.
      const double regionFloor = rayRate > 0 ? rayRate * std::max(lo, 0.0) - rayAllowance : 0.0;
      floor = regionFloor > Threshold() ? regionFloor
                                        : engine.SplitHeightFloor(ray, search.edges[i], lo, hi);
      const bool below = !(floor > Threshold());
      if (std::isfinite(Threshold())) {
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
  return true;
}

void Engine::LowSplitTrials::MakeOpenTrials(std::vector<std::pair<double, int>>& open) {
  std::sort(open.begin(), open.end());
  for (const auto& [floor, i] : open) {
    if (floor > Threshold()) {
      // Sorted, every later floor lies above too.
      complete = false;
      break;
    }
    MakeTrial(i);
  }
}

bool Engine::LowSplitTrials::Finish(std::vector<ssVertex*>& out) {
  auto byTrial = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(found.begin(), found.end(), byTrial)) {
    std::stable_sort(found.begin(), found.end(), byTrial);
  }
  for (const auto& f : found) out.push_back(f.second);
  return complete;
}

bool Engine::LowSplitCandidates(ssVertex* prev, ssVertex* v, ssVertex* next, double lowest,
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
  // Each trial that SplitCandidates makes is decided once: left out when its region test
  // cannot pass, or when a floor under its candidates' heights lies clearly above the lowest
  // candidate so far (which only falls, so a trial left out stays out); made otherwise.
  LowSplitTrials trials(*this, *data, prev, v, next, lowest);
  if (!trials.MakeRay()) return true;
  trials.DecideRingNeighbours();
  trials.SetRayBound();
  std::vector<int> order;
  const bool near = trials.PositionsToWeigh(order);
  std::vector<std::pair<double, int>> open;
  open.reserve(m_inputCount);
  if (!trials.OpenTrials(order, near, open)) {
    // Every trial is made after all, in its order.
    for (const auto& f : trials.found) delete f.second;
    SplitCandidates(prev, v, next, out);
    return true;
  }
  trials.MakeOpenTrials(open);
  return trials.Finish(out);
}

}  // namespace ormo
