/*
 * Puts a row of trench cross-section records in order along the trench and repairs it. Records
 * that overlap, twist against a neighbour or add nothing are swapped for an upright trapezoid at
 * the same origin or taken out, and extra trapezoids go in where source curves end. The functions
 * work in place on one list. The twist, endpoint and redundancy passes find neighbours by index,
 * so the list has to be in station order before they run.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/vec.h"

namespace ormo {

namespace {

const CVec3<double> kUp{0, 0, 1};

// The twist threshold of a band between two records, in radians.
constexpr double kTwistDefect = 0.15;

// The sort key of a record: twice the station of its top mid-point plus start . u; a key that
// is not a number sorts last, so that the ordering stays strict.
double StationKey(const StationContext& context, const DitchSectionRecord& r) {
  const CVec3<double> k0 = r.Corner(0), k1 = r.Corner(1);
  // Subtracting start once, not twice, shifts each key by the same amount, so the order holds but
  // a key is no distance. With u = (1, 0), start.x = 10 and a mid-point at x = 13, the key is 26 -
  // 10 = 16, not the station 3.
  const double key =
      (k0.x + k1.x - context.start.x) * context.u.x + (k0.y + k1.y - context.start.y) * context.u.y;
  return std::isnan(key) ? std::numeric_limits<double>::infinity() : key;
}

// Whether |c| is 1 within 0.0001.
bool UnitWithin(double c) { return std::fabs(1 - std::fabs(c)) <= 0.0001; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Regular sections

void MakeRegularRecordAt(const RegularRecordContext& context, DitchSectionRecord& out,
                         const CVec3<double>& p) {
  DitchSectionRecord r;
  r.frame.origin = p;
  r.frame.Y = kUp;
  // X comes out as the horizontal part of context.n, so corners 0 and 3 lie on the side n points
  // to. For n = (0, 1, 0), Z is (1, 0, 0) and X is (0, 1, 0).
  r.frame.Z = context.n ^ kUp;
  CVec3Normalize(r.frame.Z, DBL_EPSILON);
  r.frame.X = kUp ^ r.frame.Z;
  CVec3Normalize(r.frame.X, DBL_EPSILON);
  const double h = context.w / 2;
  // The margins count once per side: w = 2, topMargin = 0.3 and bottomMargin = 0.1 give a half
  // width of 1 at the top and 0.8 at the bottom.
  const double hb = h - context.topMargin + context.bottomMargin;
  r.corners[0] = {h, 0};
  r.corners[1] = {-h, 0};
  r.corners[2] = {-hb, -context.depth};
  r.corners[3] = {hb, -context.depth};
  out = r;
}

void MakeRegularRecord(const RegularRecordContext& context, DitchSectionRecord& out,
                       const DitchSectionRecord& r) {
  // Built apart from out because callers pass the same record as out and r; writing straight into
  // out would lose the curve ends and the fixed flag before they are copied.
  DitchSectionRecord made;
  MakeRegularRecordAt(context, made, r.frame.origin);
  made.fixed = r.fixed;
  made.curveStart = r.curveStart;
  made.curveEnd = r.curveEnd;
  made.regular = true;
  out = made;
}

// ---------------------------------------------------------------------------------------------
// Order and the ends

bool RecordStationLess(const StationContext& context, const DitchSectionRecord& a,
                       const DitchSectionRecord& b) {
  return StationKey(context, a) < StationKey(context, b);
}

void SortRecordsByStation(DitchSectionRow& list, const StationContext& context) {
  std::sort(list.begin(), list.end(),
            [&](const DitchSectionRecord& a, const DitchSectionRecord& b) {
              return RecordStationLess(context, a, b);
            });
}

void AlignRecordToNeighbour(const RegularRecordContext& context, DitchSectionRecord& r,
                            const DitchSectionRecord& nb) {
  // r keeps its origin and its Y; its new X is the neighbour's X projected square to that Y. If
  // the two are parallel there is no such direction, and r stays untouched.
  CVec3<double> Z = nb.frame.X ^ r.frame.Y;
  if (CVec3Normalize(Z, DBL_EPSILON) == 0.0) return;
  CVec3<double> X = r.frame.Y ^ Z;
  if (CVec3Normalize(X, DBL_EPSILON) == 0.0) return;
  const double tw = (nb.Corner(0) - nb.Corner(1)).Length();
  const double bw = (nb.Corner(2) - nb.Corner(3)).Length();
  r.frame.X = X;
  r.frame.Z = Z;
  r.corners[0] = {tw / 2, 0};
  r.corners[1] = {-tw / 2, 0};
  r.corners[2] = {-bw / 2, -context.depth};
  r.corners[3] = {bw / 2, -context.depth};
}

// ---------------------------------------------------------------------------------------------
// Overlaps and twists

void ResolveOverlappingRecords(const RegularRecordContext& context, DitchSectionRow& list,
                               bool fixBoth) {
  const size_t count = list.size();
  // Marks are applied only after both loops, so indices stay valid, and a record already marked
  // still counts against the others.
  std::vector<bool> marked(count, false);
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < count; ++j) {
      if (i == j) continue;
      DitchSectionRecord& a = list[i];
      DitchSectionRecord& b = list[j];
      if (!SectionOutlinesOverlap(a, b)) continue;
      if (DoubleIsEqual(std::fabs(VectorCosine(a.frame.Z, b.frame.Z)), 1.0, g_DistEpsilon))
        continue;
      if (a.fixed && b.fixed) {
        // Two fixed records are never removed. Once regularized they share the same Z, so the
        // mirrored visit (j, i) stops at the parallel test above.
        if (fixBoth) {
          MakeRegularRecord(context, a, a);
          MakeRegularRecord(context, b, b);
        }
      } else if (a.fixed) {
        marked[j] = true;
      } else if (b.fixed) {
        marked[i] = true;
      } else {
        marked[i] = marked[j] = true;
      }
    }
  }
  DitchSectionRow kept;
  kept.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (!marked[i]) kept.push_back(list[i]);
  list.swap(kept);
}

// The result is an offset into a triple of records, or -1 for none. Defects 0.3 and 0.05 blame the
// first (0), 0.05 and 0.3 the last (2), and 0.3 twice the middle one they share (1). A defect of
// exactly 0.15 picks the middle too.
int TwistedRecordToReplace(double a, double b) {
  if (a < kTwistDefect && b < kTwistDefect) return -1;
  if (a >= kTwistDefect) return (a > kTwistDefect && b < kTwistDefect) ? 0 : 1;
  if (a < kTwistDefect && b >= kTwistDefect) return b > kTwistDefect ? 2 : 1;
  return -1;  // a is not a number
}

void RegularizeTwistedRecords(const RegularRecordContext& context, DitchSectionRow& list) {
  if (list.size() == 2 && RecordAxesCosine(list[0], list[1]) > 0.5) {
    MakeRegularRecord(context, list[0], list[0]);
    MakeRegularRecord(context, list[1], list[1]);
  }
  // Writing i + 2 < size() keeps the unsigned arithmetic from wrapping on lists shorter than two.
  // A replacement is made in place, so the next triple is measured against the new record.
  for (size_t i = 0; i + 2 < list.size(); ++i) {
    const double a = QuadAngleDefect(list[i], list[i + 1]);
    const double b = QuadAngleDefect(list[i + 2], list[i + 1]);
    const int which = TwistedRecordToReplace(a, b);
    if (which < 0) continue;
    DitchSectionRecord& replaced = list[i + which];
    MakeRegularRecord(context, replaced, replaced);
  }
}

double VertexAngle(const CVec3<double>& a, const CVec3<double>& b, const CVec3<double>& c) {
  return std::acos(VectorCosine(a - b, c - b));
}

// The angles of a flat convex quad add up to a full turn, and a quad bent out of its plane falls
// short of it; the shortfall measures the twist. Only the top corners count, and swapping p and q
// gives the same value.
double QuadAngleDefect(const DitchSectionRecord& p, const DitchSectionRecord& q) {
  const CVec3<double> P0 = p.Corner(0), P1 = p.Corner(1), Q1 = q.Corner(1), Q0 = q.Corner(0);
  const double sum = VertexAngle(P0, P1, Q1) + VertexAngle(P1, Q1, Q0) + VertexAngle(Q1, Q0, P0) +
                     VertexAngle(Q0, P0, P1);
  return std::fabs(sum - kTwoPi);
}

double RecordAxesCosine(const DitchSectionRecord& a, const DitchSectionRecord& b) {
  return std::fabs(VectorCosine(b.frame.X, a.frame.Y));
}

// ---------------------------------------------------------------------------------------------
// Stations at the ends of source curves

SourceInterval SourceStationInterval(const StationContext& context, const DitchSectionRecord& r) {
  const double sS = context.Station(context.Foot(r.curveStart));
  const double sE = context.Station(context.Foot(r.curveEnd));
  SourceInterval interval;
  interval.min = std::min(sS, sE);
  interval.max = std::max(sS, sE);
  // When both ends have the same station, the start counts as the low end.
  interval.startIsLow = DoubleIsEqual(interval.min - sS, 0.0, g_DistEpsilon);
  return interval;
}

void InsertRecordKeepingLowest(SectionPointBuckets& buckets, DitchSectionRow& list,
                               const DitchSectionRecord& r) {
  DitchSectionRecord record = r;
  AddSectionRecord(buckets, list, record);
}

namespace {

// The low and the high end of a record's source curve.
struct SourceEnds {
  CVec3<double> low, high;
};

SourceEnds EndsOf(const DitchSectionRecord& r, const SourceInterval& interval) {
  if (interval.startIsLow) return {r.curveStart, r.curveEnd};
  return {r.curveEnd, r.curveStart};
}

// Whether an endpoint station at q suits the record cur between prev and next: not more than 10
// above or below both neighbours, and not more than 1 above both ends of cur's curve.
bool EndpointCandidateFits(const CVec3<double>& q, const DitchSectionRecord& cur,
                           const DitchSectionRecord& prev, const DitchSectionRecord& next) {
  // Both neighbours must be exceeded to reject: with origins at 100 and 104, a candidate at 112
  // passes and one at 115 does not.
  const double zp = prev.frame.origin.z, zn = next.frame.origin.z;
  if (q.z > zp + 10 && q.z > zn + 10) return false;
  if (zp - 10 > q.z && zn - 10 > q.z) return false;
  if (q.z > cur.curveStart.z + 1 && q.z > cur.curveEnd.z + 1) return false;
  return true;
}

}  // namespace

bool InsertEndpointStations(const EndpointStationContext& context, DitchSectionRow& list) {
  // Neighbours are read from this snapshot because the insertions below change list.
  const DitchSectionRow copy = list;
  const size_t N = copy.size();
  const StationContext& axis = context.axis;
  for (size_t i = 1; N >= 3 && i + 1 < N; ++i) {
    const DitchSectionRecord& cur = copy[i];
    const DitchSectionRecord& prev = copy[i - 1];
    const DitchSectionRecord& next = copy[i + 1];
    if (!(cur.regular && cur.fixed)) continue;
    const SourceInterval p = SourceStationInterval(axis, prev);
    const SourceInterval nx = SourceStationInterval(axis, next);
    const SourceInterval c = SourceStationInterval(axis, cur);
    // If prev's curve spans stations 0 to 5 and cur's 4 to 9, they overlap and the first candidate
    // is prev's high end at 5; if prev's stops at 4, it is cur's own low end.
    const SourceEnds pe = EndsOf(prev, p), ne = EndsOf(next, nx), ce = EndsOf(cur, c);
    // Where cur's curve ends, or where a neighbour's curve that overlaps it begins or ends.
    const CVec3<double> candidates[2] = {
        axis.Foot(c.min >= p.max ? ce.low : pe.high),
        axis.Foot(nx.min >= c.max ? ce.high : ne.low),
    };
    for (const CVec3<double>& q : candidates) {
      if (!EndpointCandidateFits(q, cur, prev, next)) continue;
      DitchSectionRecord r;
      MakeRegularRecordAt(context.regular, r, q);
      InsertRecordKeepingLowest(*context.buckets, list, r);
    }
  }
  SortRecordsByStation(list, axis);
  // Compares lengths only, so insertions that leave the count unchanged report false.
  return list.size() > N;
}

// ---------------------------------------------------------------------------------------------
// Redundant records

bool IsRedundantRecord(const DitchSectionRecord& cur, const DitchSectionRecord& prev,
                       const DitchSectionRecord& next) {
  // A cosine within 0.0001 of 1 allows a tilt of about 0.8 degrees between the Y axes.
  if (!UnitWithin(prev.frame.Y * cur.frame.Y) || !UnitWithin(next.frame.Y * cur.frame.Y))
    return false;
  const CVec3<double> m = RecordTopMidpoint(cur);
  CVec3<double> d1 = RecordTopMidpoint(prev) - m;
  CVec3<double> d2 = RecordTopMidpoint(next) - m;
  CVec3Normalize(d1, DBL_EPSILON);
  CVec3Normalize(d2, DBL_EPSILON);
  return UnitWithin(d1 * d2);
}

void DropRedundantRecords(DitchSectionRow& list) {
  const size_t N = list.size();
  if (N <= 2) return;
  std::vector<bool> redundant(N, false);
  bool any = false;
  // Each record is judged against its neighbours in the unthinned list, so five records in a
  // straight, evenly tilted run shrink to the first and last, which are never tested.
  for (size_t i = 1; i + 1 < N; ++i) {
    redundant[i] = IsRedundantRecord(list[i], list[i - 1], list[i + 1]);
    any = any || redundant[i];
  }
  if (!any) return;
  DitchSectionRow kept;
  kept.reserve(N);
  for (size_t i = 0; i < N; ++i)
    if (!redundant[i]) kept.push_back(list[i]);
  list.swap(kept);
}

}  // namespace ormo
