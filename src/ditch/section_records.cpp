/*
 * Collects section records into a row that keeps one record per plan position, and supplies the
 * geometric tests made on such records. Each record's plan position is also filed in buckets keyed
 * by x + y, so a new record is compared with three buckets instead of the whole row. Buckets and
 * row have to change together: a record that gives way to a lower one leaves both before the new
 * one enters both.
 */
#include <algorithm>
#include <cmath>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"

namespace ormo {

namespace {

CVec2<double> Plan(const CVec3<double>& p) { return {p.x, p.y}; }

double SquarePlanDistance(const SectionBucketEntry& entry, const CVec2<double>& p) {
  const double dx = entry.x - p.x;
  const double dy = entry.y - p.y;
  return dx * dx + dy * dy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Buckets

SectionPointBuckets::SectionPointBuckets(double tolerance) : m_tolerance(tolerance) {
  // Zero would divide by zero below, and a NaN or infinite tolerance gives no usable band width.
  if (!IsUsableTolerance(tolerance)) return;
  // Near means a plan distance below sqrt(tolerance), which moves x + y by less than sqrt(2)
  // times that: a band that wide keeps every near point within one band of p. Below a
  // tolerance of 1 the tolerance itself would make bands far narrower than the nearness radius,
  // and a near point could lie many bands away.
  const double radius = std::max(tolerance, std::sqrt(tolerance));
  // A tolerance of 0.01 gives radius 0.1 and bands about 0.141 wide; a tolerance of 4 gives radius
  // 4, although near then means closer than 2.
  m_invCell = 1.0 / (std::sqrt(2.0) * radius);
}

bool SectionPointBuckets::IsUsableTolerance(double tolerance) {
  return std::isfinite(tolerance) && tolerance > 0.0;
}

int64_t SectionPointBuckets::Key(const CVec2<double>& p) const {
  return BucketKey(p.x + p.y, m_invCell);
}

bool SectionPointBuckets::IsNear(const SectionBucketEntry& entry, const CVec2<double>& p) const {
  // The tolerance is compared with the squared distance, and strictly: at tolerance 4, a point
  // exactly 2 away is not near.
  return SquarePlanDistance(entry, p) < m_tolerance;
}

std::vector<SectionBucketEntry> SectionPointBuckets::NearEntries(int64_t key,
                                                                 const CVec2<double>& p) const {
  if (!Usable()) return {};
  return m_buckets.NearEntries(key, [&](const SectionBucketEntry& e) { return IsNear(e, p); });
}

// key must be the key of p, since only that bucket and its two neighbours are searched. nearest
// keeps its value when nothing is near.
bool FindPointsNearInBuckets(SectionPointBuckets& buckets, int64_t key, const CVec2<double>& p,
                             int& nearest) {
  SectionBucketEntry found;
  if (!NearestEntry(
          buckets.NearEntries(key, p),
          [&p](const SectionBucketEntry& e) { return SquarePlanDistance(e, p); }, found))
    return false;
  nearest = found.index;
  return true;
}

// Takes the first near entry in bucket order, lowest band first, which need not be the closest
// one.
bool FindFirstPointNearInBuckets(SectionPointBuckets& buckets, const CVec2<double>& p,
                                 SectionBucketEntry& found) {
  const std::vector<SectionBucketEntry> near = buckets.NearEntries(buckets.Key(p), p);
  if (near.empty()) return false;
  found = near.front();
  return true;
}

// p must be the position the entry was stored with, because its key selects the only bucket
// searched. The remaining entries keep their order.
bool EraseBucketEntry(SectionPointBuckets& buckets, int index, const CVec2<double>& p) {
  if (!buckets.Usable()) return false;
  std::vector<SectionBucketEntry>* bucket = buckets.Bucket(buckets.Key(p));
  if (!bucket) return false;
  auto found = std::find_if(bucket->begin(), bucket->end(),
                            [index](const SectionBucketEntry& e) { return e.index == index; });
  if (found == bucket->end()) return false;
  bucket->erase(found);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Rows

void AddSectionRecord(SectionPointBuckets& buckets, DitchSectionRow& row,
                      DitchSectionRecord& record) {
  // Without a usable tolerance nothing is added and the record stays as it was.
  if (!buckets.Usable()) return;
  const CVec2<double> p = Plan(record.frame.origin);
  const int64_t key = buckets.Key(p);
  int nearest = -1;
  if (FindPointsNearInBuckets(buckets, key, p, nearest)) {
    // The mark is set on the caller's record even when it is not stored. Inside a row, a record
    // without split makes the loft give way to the fallback.
    record.split = false;
    SectionBucketEntry entry;
    if (!FindFirstPointNearInBuckets(buckets, p, entry)) return;
    const CVec2<double> at{entry.x, entry.y};
    auto stored = FindSectionAtPoint(row.begin(), row.end(), at);
    if (stored == row.end()) return;
    // Of two sections at one plan position the lower one stays.
    if (stored->frame.origin.z <= record.frame.origin.z) return;
    // The stored position is used here, not p: the two may be near each other and still have
    // different keys.
    EraseBucketEntry(buckets, entry.index, at);
    row.erase(stored);
    if (FindPointsNearInBuckets(buckets, key, p, nearest)) return;
  }
  buckets.Insert(key, SectionBucketEntry{static_cast<int>(row.size()), p.x, p.y});
  // A replacement goes to the end of the row too, not into the slot of the section it replaced.
  row.push_back(record);
}

// Compares the squared plan distance with the tolerance and ignores height; returns last when no
// section matches.
DitchSectionRow::iterator FindSectionAtPoint(DitchSectionRow::iterator first,
                                             DitchSectionRow::iterator last,
                                             const CVec2<double>& p) {
  return std::find_if(first, last, [&p](const DitchSectionRecord& r) {
    return DoubleIsEqual((Plan(r.frame.origin) - p).SquareLength(), 0.0, g_DistEpsilon);
  });
}

// ---------------------------------------------------------------------------------------------
// Plan overlap and cosines

bool SectionOutlinesOverlap(const DitchSectionRecord& a, const DitchSectionRecord& b) {
  // Sections with parallel X axes count as not overlapping, whatever their outlines.
  if (CVec3IsParallel(a.frame.X, b.frame.X, g_AngleEpsilon)) return false;
  auto planQuad = [](const DitchSectionRecord& r) {
    CVec2<double> points[4];
    for (int k = 0; k < 4; ++k) points[k] = Plan(r.Corner(k));
    auto* quad = new CPolygon(points, 4);
    // A negative area means the corners run clockwise in plan; reversing gives both outlines the
    // same sense before they are compared.
    if (quad->Area() < 0) quad->Reverse();
    return quad;
  };
  CPolygon* quadA = planQuad(a);
  ScopeGuard releaseA([&] { ReleaseObject(quadA); });
  CPolygon* quadB = planQuad(b);
  ScopeGuard releaseB([&] { ReleaseObject(quadB); });
  CPositionJudge judge(g_DistEpsilon);
  return judge.GetPolygonPosition(quadA, quadB) != kPolygonsDisjoint;
}

// Rounding can push the quotient slightly past 1 or -1, where an arc cosine is undefined, hence
// the clamping. Both vectors must be non-zero: 0 / 0 is NaN, which passes both comparisons and is
// returned.
double VectorCosine(const CVec3<double>& a, const CVec3<double>& b) {
  const double c = (a * b) / std::sqrt(a.SquareLength() * b.SquareLength());
  if (c > 1.0) return 1.0;
  if (c < -1.0) return -1.0;
  return c;
}

}  // namespace ormo
