// The general curve/curve solver, the end tests and the assembly of result lists; one template
// serves planar and space curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/analytic.h"
#include "exact/nearest.h"
#include "intersect/curve_pairs.h"
#include "intersect/sampling.h"

namespace ormo::isect {

namespace {

// Both curves are cut into this many chords, so MeetGeneralT samples 97 points on each and
// compares 96 * 96 = 9216 chord pairs. Doubling the number quadruples those pairs.
constexpr int kSegments = 96;

// Picks the nearest-point result struct that goes with a curve type. The primary template has no
// body, so using it with another curve type fails to compile.
template <class Curve>
struct NearestOf;
template <>
struct NearestOf<CCurve2d> {
  using Type = dist::Nearest2;
};
template <>
struct NearestOf<CCurve3d> {
  using Type = dist::Nearest3;
};

// Runs of samples of a lying on b become overlaps; the run's ends are refined by bisection.
template <class Curve>
void FindOverlaps(const Curve& a, const Curve& b, const CInterval<double>& wa, double tol,
                  Meetings& out) {
  using Nearest = typename NearestOf<Curve>::Type;
  // A failed projection counts as off the curve, and tb is written only when the point is
  // accepted.
  auto on = [&](double t, double* tb) {
    Nearest n;
    if (!dist::NearestOnCurve(b, a.GetPoint(t), n) || n.distance > tol) return false;
    if (tb) *tb = n.t;
    return true;
  };
  for (const auto& run :
       SampledRuns([&](double t) { return on(t, nullptr); }, wa.low, wa.high, kSegments, 2, true)) {
    double ts = 0, te = 0;
    on(run.first, &ts);
    on(run.second, &te);
    // Only a's parameters are in rising order; te is below ts where b runs against a.
    out.overlaps.push_back({run.first, run.second, ts, te});
  }
}

template <class Curve>
void MeetGeneralT(const Curve& a, const Curve& b, double tol, Meetings& out) {
  using Vec = decltype(a.GetPoint(0.0));
  CInterval<double> wa = SampleWindow(a, b);
  CInterval<double> wb = SampleWindow(b, a);
  std::vector<Vec> pa(kSegments + 1), pb(kSegments + 1);
  std::vector<double> sa(kSegments), sb(kSegments);
  double ha = (wa.high - wa.low) / kSegments, hb = (wb.high - wb.low) / kSegments;
  for (int i = 0; i <= kSegments; ++i) {
    pa[i] = a.GetPoint(wa.low + ha * i);
    pb[i] = b.GetPoint(wb.low + hb * i);
  }
  // The sag of each chord from its arc, measured at the middle and doubled for safety.
  for (int i = 0; i < kSegments; ++i) {
    // For a chord from (0,0) to (2,0) whose arc passes (1,0.1) at mid-parameter, the sag is 2 *
    // 0.1 = 0.2.
    sa[i] = 2 * (a.GetPoint(wa.low + ha * (i + 0.5)) - (pa[i] + pa[i + 1]) * 0.5).Length();
    sb[i] = 2 * (b.GetPoint(wb.low + hb * (i + 0.5)) - (pb[i] + pb[i + 1]) * 0.5).Length();
  }
  // The record may already hold points from other solvers, so only those added here are counted:
  // five start the overlap search, four do not. Repeated hits on one crossing count too.
  size_t before = out.points.size();
  for (int i = 0; i < kSegments; ++i) {
    for (int j = 0; j < kSegments; ++j) {
      double s, t;
      ClosestOnSegments(pa[i], pa[i + 1], pb[j], pb[j + 1], s, t);
      Vec p = pa[i] + (pa[i + 1] - pa[i]) * s, q = pb[j] + (pb[j + 1] - pb[j]) * t;
      // With tol 0.01 and sags 0.2 and 0, chords up to 0.21 apart stay candidates. Without the
      // sags, curves that meet off their chords would be skipped.
      if ((p - q).Length() > tol + sa[i] + sb[j]) continue;
      // The chord fractions are read as parameter fractions, which is exact only for even
      // parametrisation but good enough for a seed. On a window 0..96, i = 10 and s = 0.5 give t1
      // = 10.5.
      double t1 = wa.low + ha * (i + s), t2 = wb.low + hb * (j + t);
      // Refinement gets the curves' full ranges, not the sampling windows. Neighbouring chord
      // pairs may converge to the same crossing; FinishT merges such repeats.
      if (RefinePair<Curve, Vec>(a, b, a.GetRange(), b.GetRange(), t1, t2, tol))
        out.points.push_back({t1, t2, 1});
    }
  }
  // Many seeds converging along a stretch mean that the curves run together there.
  if (out.points.size() - before > 4) FindOverlaps(a, b, wa, tol, out);
}

template <class Curve>
void MeetEndsT(const Curve& a, const Curve& b, double tol, Meetings& out) {
  using Nearest = typename NearestOf<Curve>::Type;
  for (double e : {a.StartT(), a.EndT()}) {
    if (std::fabs(e) >= kUnbounded) continue;
    Nearest n;
    if (dist::NearestOnCurve(b, a.GetPoint(e), n) && n.distance <= tol)
      out.points.push_back({e, n.t, 0});
  }
  // The roles swap but the order of the fields does not: t1 belongs to a, so here the projected
  // parameter comes first and the end second.
  for (double e : {b.StartT(), b.EndT()}) {
    if (std::fabs(e) >= kUnbounded) continue;
    Nearest n;
    if (dist::NearestOnCurve(a, b.GetPoint(e), n) && n.distance <= tol)
      out.points.push_back({n.t, e, 0});
  }
}

// A result list under construction: released with its records unless handed on.
template <class Record>
struct RecordList {
  Record* head = nullptr;
  RecordList() = default;
  // Two copies would share one head and delete each node twice.
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  ~RecordList() {
    while (head) {
      Record* next = head->next;
      delete head;
      head = next;
    }
  }
  // Clearing head leaves the destructor nothing to free; the caller owns the chain from here on.
  Record* Release() {
    Record* h = head;
    head = nullptr;
    return h;
  }
};

template <class Record, class Curve>
Record* FinishT(const Curve& a, const Curve& b, double tol, Meetings& m) {
  // The distance test catches points just outside the interval, and those at the seam of a closed
  // curve, where the parameters are far apart but the points coincide.
  auto insideOverlap = [&](const PointMeeting& p) {
    auto q = a.GetPoint(p.t1);
    for (const OverlapMeeting& o : m.overlaps) {
      if (p.t1 >= o.t1 && p.t1 <= o.t1End) return true;
      if ((q - a.GetPoint(o.t1)).Length() <= tol || (q - a.GetPoint(o.t1End)).Length() <= tol)
        return true;
    }
    return false;
  };
  std::vector<PointMeeting> points;
  // A stable sort keeps points of equal t1 in the order they were found, and among equal ranks the
  // first one survives the merge.
  std::stable_sort(m.points.begin(), m.points.end(),
                   [](const PointMeeting& x, const PointMeeting& y) { return x.t1 < y.t1; });
  for (const PointMeeting& p : m.points) {
    if (insideOverlap(p)) continue;
    auto q = a.GetPoint(p.t1);
    bool merged = false;
    for (PointMeeting& k : points) {
      // Each point is compared with the kept ones, not with its predecessor, so chains do not
      // collapse. With tol 0.01 and equal ranks, points at 0, 0.008 and 0.016 along both curves
      // leave 0 and 0.016.
      if ((a.GetPoint(k.t1) - q).Length() <= tol &&
          (b.GetPoint(k.t2) - b.GetPoint(p.t2)).Length() <= tol) {
        // A tested curve end (rank 0) replaces a computed crossing, so the end's own parameter is
        // reported. The replacement can upset the order by t1, hence the second sort of points
        // below.
        if (p.rank < k.rank) k = p;
        merged = true;
        break;
      }
    }
    if (!merged) points.push_back(p);
  }
  std::sort(m.overlaps.begin(), m.overlaps.end(),
            [](const OverlapMeeting& x, const OverlapMeeting& y) { return x.t1 < y.t1; });
  // Interleave points and overlaps by t1. The records are filled before any is allocated,
  // so that a curve whose evaluation throws leaves nothing behind.
  std::sort(points.begin(), points.end(),
            [](const PointMeeting& x, const PointMeeting& y) { return x.t1 < y.t1; });
  std::vector<Record> records;
  records.reserve(points.size() + m.overlaps.size());
  size_t ip = 0, io = 0;
  while (ip < points.size() || io < m.overlaps.size()) {
    Record r;
    // The size checks come first so that neither vector is read past its end. On equal t1 the
    // overlap goes before the point.
    if (io >= m.overlaps.size() || (ip < points.size() && points[ip].t1 < m.overlaps[io].t1)) {
      const PointMeeting& p = points[ip++];
      r.kind = 0;
      r.t1 = r.t1End = p.t1;
      r.t2 = r.t2End = p.t2;
    } else {
      const OverlapMeeting& o = m.overlaps[io++];
      r.kind = 1;
      r.t1 = o.t1;
      r.t1End = o.t1End;
      r.t2 = o.t2;
      r.t2End = o.t2End;
    }
    r.point1 = a.GetPoint(r.t1);
    r.point2 = b.GetPoint(r.t2);
    records.push_back(r);
  }
  // Linked from the last record back, each node owned by the list as soon as it exists.
  RecordList<Record> list;
  // Prepending in reverse yields ascending t1. If an allocation throws, the list's destructor
  // frees the nodes made so far.
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    Record* node = new Record(*r);
    node->next = list.head;
    list.head = node;
  }
  return list.Release();
}

}  // namespace

void MeetGeneral(const CCurve2d& a, const CCurve2d& b, double tol, Meetings& out) {
  MeetGeneralT(a, b, tol, out);
}
void MeetGeneral(const CCurve3d& a, const CCurve3d& b, double tol, Meetings& out) {
  MeetGeneralT(a, b, tol, out);
}
void MeetEnds(const CCurve2d& a, const CCurve2d& b, double tol, Meetings& out) {
  MeetEndsT(a, b, tol, out);
}
void MeetEnds(const CCurve3d& a, const CCurve3d& b, double tol, Meetings& out) {
  MeetEndsT(a, b, tol, out);
}
// Sorts the points and overlaps of m in place; the caller owns the returned list.
CCurvCurvInt* FinishMeetings(const CCurve2d& a, const CCurve2d& b, double tol, Meetings& m) {
  return FinishT<CCurvCurvInt>(a, b, tol, m);
}
CCurve3dInt* FinishMeetings(const CCurve3d& a, const CCurve3d& b, double tol, Meetings& m) {
  return FinishT<CCurve3dInt>(a, b, tol, m);
}

}  // namespace ormo::isect
