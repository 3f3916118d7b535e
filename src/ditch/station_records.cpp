#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"

namespace ormo {

namespace {

const CVec3<double> kUp{0, 0, 1};

CVec2<double> Plan(const CVec3<double>& p) { return {p.x, p.y}; }

bool IsFinite(const CVec3<double>& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const CCoord3<double>& f) {
  return IsFinite(f.origin) && IsFinite(f.X) && IsFinite(f.Y) && IsFinite(f.Z);
}

// Whether |c| lies within g_DistEpsilon of 1, or is not a number: 1 / sqrt(1 - c^2) has no
// finite value.
bool NearlyOne(double c) { return !(std::fabs(c) < 1.0 - g_DistEpsilon); }

// The three widths divided by sqrt(1 - c^2) unless c is 0: widths measured at a slant of
// cosine c to the direction they are wanted in.
struct SectionWidths {
  double w, topMargin, bottomMargin;

  void Widen(double c) {
    if (DoubleIsEqual(std::fabs(c), 0.0, g_DistEpsilon)) return;
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    w /= s;
    topMargin /= s;
    bottomMargin /= s;
  }
  double Top() const { return w / 2; }
  double Bottom() const { return w / 2 - topMargin + bottomMargin; }
};

// The unit normal of surface at the parameters nearest to p, turned upwards; false when p has
// no nearest parameters.
bool UpwardNormalAt(const CSurface& surface, const CVec3<double>& p, CVec3<double>& normal,
                    bool unit) {
  double su = 0, sv = 0;
  if (!surface.GetNearestUV(p, su, sv, g_DistEpsilon)) return false;
  normal = surface.GetNormal(su, sv);
  if (normal.z < 0) normal = -normal;
  if (unit) CVec3Normalize(normal, DBL_EPSILON);
  return true;
}

// The along-trench direction in the tangent plane of the upward unit normal N: n projected
// into the plane, crossed with N.
CVec3<double> AlongTrenchInPlane(const CVec3<double>& N, const CVec3<double>& n) {
  CVec3<double> across = N ^ (n ^ N);
  CVec3Normalize(across, DBL_EPSILON);
  return across ^ N;
}

// Sets r's corners from world points; false when one is not finite.
bool SetWorldCorners(DitchSectionRecord& r, const CVec3<double> (&points)[4]) {
  for (int k = 0; k < 4; ++k) {
    r.corners[k] = WorldToRecordLocal(points[k], r);
    if (!std::isfinite(r.corners[k].x) || !std::isfinite(r.corners[k].y)) return false;
  }
  return true;
}

// The curve parameters of the first two crossings of c with surface, at the given intersector
// tolerance (0: the intersector's default); kind0Only keeps the entries of kind 0 alone and
// every one of them.
std::vector<double> CrossingParameters(const CCurve3d& c, const CSurface& surface, double tolerance,
                                       bool kind0Only) {
  CCurvSurfIntersector intersector;
  if (tolerance > 0) intersector.SetDistEpsilon(tolerance);
  CCurvSurfInt* hits = nullptr;
  ScopeGuard clearHits([&] { CCurvSurfIntersector::ClearCurvSurfInt(hits); });
  intersector.Intersect(&c, &surface, &hits);
  std::vector<double> params;
  for (const CCurvSurfInt* hit = hits; hit; hit = hit->next) {
    if (kind0Only) {
      if (hit->kind == 0) params.push_back(hit->t);
    } else if (params.size() < 2) {
      params.push_back(hit->t);
    }
  }
  return params;
}

// The cross direction of the ground's section at one sample: the chords of the section edges
// between the two side planes at lo and hi (made symmetric about the centre line when they lie
// on both sides of it), each turned to the left of the trench, summed. Zero when no edge of the
// piece lies in the section plane through p with normal direction D.
struct SectionEdge {
  const CCurve3d* curve;
  double sA, sB;
};

CVec3<double> SectionCrossDirection(const GatheringContext& g, const CBrepBody& piece,
                                    const CVec3<double>& p, const CVec3<double>& D) {
  const StationContext& axis = g.Axis();
  const CVec3<double> n = axis.N();
  const double tol = g.Tolerance();
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  std::vector<SectionEdge> items;
  for (int i = 0; i < piece.EdgeCount(); ++i) {
    const CEdge* edge = piece.GetEdge(i);
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    if (!curve) continue;
    ExtremalPoint f1, f2;
    if (!Curve3dExtremalPoints(curve, D, f1, f2)) continue;
    if (!(std::fabs((f1.point - p) * D) <= tol && std::fabs((f2.point - p) * D) <= tol)) continue;
    ExtremalPoint q1, q2;
    if (!Curve3dExtremalPoints(curve, n, q1, q2)) continue;
    const double sA = axis.Lateral(q1.point), sB = axis.Lateral(q2.point);
    lo = std::min({lo, sA, sB});
    hi = std::max({hi, sA, sB});
    items.push_back({curve, sA, sB});
  }
  if (items.empty()) return {0, 0, 0};

  double lim = std::max(std::fabs(lo), std::fabs(hi));
  if (hi * lo < 0) {
    lim = std::min(std::fabs(lo), std::fabs(hi));
    lo = -lim;
    hi = lim;
  }
  // Vertical planes along the segment at the lateral offsets lo and hi, over the caller's ground.
  const double reach = g.groundBox.Diagonal();
  const CVec2<double> mid = (axis.start + g.end) * 0.5;
  const CVec2<double> lateral{-axis.u.y, axis.u.x};
  CPlane sides[2];
  const double offsets[2] = {lo, hi};
  for (int k = 0; k < 2; ++k) {
    const CVec2<double> at = mid + lateral * offsets[k];
    sides[k].SetPos({at.x, at.y, g.groundBox.Center().z});
    sides[k].SetDirU(axis.U());
    sides[k].SetDirV(kUp);
    sides[k].SetRangeU(-reach, reach);
    sides[k].SetRangeV(-reach, reach);
  }

  CVec3<double> total{0, 0, 0};
  for (const SectionEdge& item : items) {
    if (!(lo - tol <= item.sB && item.sA <= hi + tol)) continue;
    std::vector<double> params{item.curve->StartT()};
    for (const CPlane& side : sides) {
      const std::vector<double> hits = CrossingParameters(*item.curve, side, 0.0, true);
      params.insert(params.end(), hits.begin(), hits.end());
    }
    params.push_back(item.curve->EndT());
    std::sort(params.begin(), params.end());
    CVec3<double> sum{0, 0, 0};
    for (size_t k = 0; k + 1 < params.size(); ++k) {
      const double ta = params[k], tb = params[k + 1];
      if (!(std::fabs(axis.Lateral(item.curve->GetPoint((ta + tb) / 2))) <= lim)) continue;
      CVec3<double> v = item.curve->GetPoint(tb) - item.curve->GetPoint(ta);
      if (v * n < 0) v = -v;
      sum += v;
    }
    if (sum * n < 0) sum = -sum;
    total += sum;
  }
  return total;
}

// The record at sample p of a profile curve on surface s, or false when it has none: the
// section plane is perpendicular to the ground profile at p; the corners are the nominal
// trapezoid's (widened by the cross axis' rise), slid along the segment onto that plane.
bool MakeStationRecord(const GatheringContext& g, const CVec3<double>& p, const CSurface& s,
                       DitchSectionRecord& r) {
  const StationContext& axis = g.Axis();
  const CVec3<double> n = axis.N();
  CVec3<double> N;
  if (!UpwardNormalAt(s, p, N, false)) return false;
  const CVec3<double> D = n ^ N;  // the profile's direction at p, not normalised

  CCoord3<double> F;
  F.origin = p;
  MakeFrameFromDirection(F, D);
  const CPlane section(p, F.X, F.Y, {-g.diag, g.diag}, {-g.diag, g.diag});
  CBrepBody* piece = nullptr;
  ScopeGuard releasePiece([&] { ReleaseObject(piece); });
  g.op->SplitNegativeShell(&section, g.clipped, &piece, 1);
  const CBrepBody& cut = piece ? *piece : *g.clipped;

  CVec3<double> X = SectionCrossDirection(g, cut, p, D);
  CVec3Normalize(X, DBL_EPSILON);
  if (!(X.SquareLength() > DBL_EPSILON * DBL_EPSILON)) return false;

  DitchSectionRecord made;
  made.frame.origin = p;
  made.frame.X = X;
  made.frame.Z = D;
  CVec3Normalize(made.frame.Z, DBL_EPSILON);
  made.frame.Y = made.frame.Z ^ X;
  CVec3Normalize(made.frame.Y, DBL_EPSILON);

  const double c2 = VectorCosine(X, kUp);
  if (NearlyOne(c2)) return false;
  SectionWidths widths{g.crossing.w, g.crossing.topMargin, g.crossing.bottomMargin};
  widths.Widen(c2);
  const double h = widths.Top(), hb = widths.Bottom();
  const CVec3<double> U = axis.U(), Z = made.frame.Z, down{0, 0, g.crossing.depth};
  const CVec3<double> points[4] = {IntersectLinePlane(p + n * h, U, p, Z),
                                   IntersectLinePlane(p - n * h, U, p, Z),
                                   IntersectLinePlane(p - n * hb - down, U, p, Z),
                                   IntersectLinePlane(p + n * hb - down, U, p, Z)};
  if (!IsFinite(made.frame) || !SetWorldCorners(made, points)) return false;
  r = made;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Value operations

double StationContext::Lateral(const CVec3<double>& p) const {
  return (p.x - start.x) * -u.y + (p.y - start.y) * u.x;
}

double StationContext::Station(const CVec3<double>& p) const {
  return (p.x - start.x) * u.x + (p.y - start.y) * u.y;
}

CVec3<double> StationContext::Foot(const CVec3<double>& p) const {
  const double lat = Lateral(p);
  return {p.x + lat * u.y, p.y - lat * u.x, p.z};
}

CVec3<double> IntersectLinePlane(const CVec3<double>& p, const CVec3<double>& d,
                                 const CVec3<double>& q, const CVec3<double>& normal) {
  const double s = (normal * (q - p)) / (d * normal);
  if (!std::isfinite(s)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan};
  }
  return p + d * s;
}

void MakeFrameFromDirection(CCoord3<double>& frame, const CVec3<double>& direction) {
  CVec3<double> Z = direction;
  if (CVec3Normalize(Z, DBL_EPSILON) == 0.0) Z = kUp;
  CVec3<double> Y = Z ^ kUp;
  if (CVec3Normalize(Y, DBL_EPSILON) == 0.0)
    Y = Z.z > 0 ? CVec3<double>{0, 1, 0} : CVec3<double>{0, -1, 0};
  CVec3<double> X = Y ^ Z;
  CVec3Normalize(X, DBL_EPSILON);
  frame.X = X;
  frame.Y = Y;
  frame.Z = Z;
}

double CVec2CosAngle(const CVec2<double>& a, const CVec2<double>& b) {
  const double c = (a * b) / std::sqrt(a.SquareLength() * b.SquareLength());
  if (c > 1.0) return 1.0;
  if (c < -1.0) return -1.0;
  return c;
}

CVec2<double> WorldToRecordLocal(const CVec3<double>& p, const DitchSectionRecord& record) {
  const CVec3<double> d = p - record.frame.origin;
  return {record.frame.X * d, record.frame.Y * d};
}

CVec3<double> RecordTopMidpoint(const DitchSectionRecord& record) {
  return (record.Corner(0) + record.Corner(1)) * 0.5;
}

// ---------------------------------------------------------------------------------------------
// Records across edge crossings

bool MakeCrossingRecord(const CrossingContext& context, DitchSectionRecord& r, double t,
                        const CCurve3d& c, const CSurface* s0, const CSurface* s1) {
  const CVec3<double> n = context.axis.N();
  // Chord and tangent, both turned to the left of the trench.
  const CVec3<double> a = c.StartPoint(), b = c.EndPoint();
  CVec3<double> dc = b - a;
  if (dc * n < 0) dc = -dc;
  CVec3Normalize(dc, DBL_EPSILON);
  const CVec3<double> P = c.GetPoint(t);
  CVec3<double> T = c.GetFirstDer(t);
  if (T * n < 0) T = -T;
  CVec3Normalize(T, DBL_EPSILON);

  // An edge without faces has no up direction.
  if (!s0 && !s1) return false;
  CVec3<double> g0{0, 0, 0}, g1 = kUp, Nsum{0, 0, 0};
  if (s0) {
    CVec3<double> N0;
    if (!UpwardNormalAt(*s0, P, N0, true)) return false;
    g0 = AlongTrenchInPlane(N0, n);
    Nsum = N0;
  }
  if (s1) {
    CVec3<double> N1;
    if (!UpwardNormalAt(*s1, P, N1, true)) return false;
    g1 = AlongTrenchInPlane(N1, n);
    Nsum = Nsum + N1;
  }
  CVec3<double> Y = Nsum;
  CVec3Normalize(Y, DBL_EPSILON);

  // The cross direction: the tangent of a curved edge unless it runs along the trench in plan.
  CVec2<double> planT{T.x, T.y};
  CVec2Normalize(planT, DBL_EPSILON);
  const bool tangentAlong = DoubleIsEqual(std::fabs(planT * context.axis.u), 1.0, g_DistEpsilon);
  const CVec3<double> X0 = (c.Type() != kCurve3dLine && !tangentAlong) ? T : dc;

  // The more nearly horizontal along-trench direction (g0 on a tie; g1 when there is no face 0).
  CVec3<double> g = g0;
  if (!s0 || std::fabs(VectorCosine(g0, kUp)) > std::fabs(VectorCosine(g1, kUp))) g = g1;

  // Widths across g in plan, then horizontal widths.
  const double c1 = CVec2CosAngle({g.x, g.y}, {X0.x, X0.y});
  const double c2 = VectorCosine(X0, kUp);
  if (NearlyOne(c1) || NearlyOne(c2)) return false;
  SectionWidths widths{context.w, context.topMargin, context.bottomMargin};
  widths.Widen(c1);
  widths.Widen(c2);
  const double h = widths.Top(), hb = widths.Bottom();

  DitchSectionRecord made;
  made.fixed = true;
  made.frame.origin = P;
  made.frame.Y = Y;
  made.frame.Z = X0 ^ Y;
  CVec3Normalize(made.frame.Z, DBL_EPSILON);
  made.frame.X = Y ^ made.frame.Z;
  CVec3Normalize(made.frame.X, DBL_EPSILON);
  const CVec3<double> depth = Y * context.depth;
  const CVec3<double> points[4] = {P + X0 * h, P - X0 * h, P - X0 * hb - depth,
                                   P + X0 * hb - depth};
  if (!IsFinite(made.frame) || made.frame.X.SquareLength() == 0.0 || !SetWorldCorners(made, points))
    return false;
  made.curveStart = a;
  made.curveEnd = b;
  r = made;
  return true;
}

void AddRecordUnlessNear(SectionPointBuckets& buckets, DitchSectionRow& list,
                         const DitchSectionRecord& r) {
  const CVec2<double> m = Plan(RecordTopMidpoint(r));
  const int64_t key = buckets.Key(m);
  int nearest = -1;
  if (!buckets.Usable() || FindPointsNearInBuckets(buckets, key, m, nearest)) return;
  buckets.Insert(key, SectionBucketEntry{static_cast<int>(list.size()), m.x, m.y});
  list.push_back(r);
}

void AddCrossingRecord(SectionPointBuckets& buckets, DitchSectionRow& list,
                       const DitchSectionRecord& r, const CVec2<double>& u) {
  if (!buckets.Usable()) return;
  const CVec3<double> m3 = RecordTopMidpoint(r);
  const CVec2<double> m = Plan(m3);
  int nearest = -1;
  if (FindPointsNearInBuckets(buckets, buckets.Key(m), m, nearest)) {
    SectionBucketEntry entry;
    if (!FindFirstPointNearInBuckets(buckets, m, entry)) return;
    const CVec2<double> at{entry.x, entry.y};
    auto old = FindSectionAtPoint(list.begin(), list.end(), at);
    if (old == list.end() || !(old->frame.origin.z > m3.z)) return;
    const bool sameHeight = DoubleIsEqual(std::fabs(old->frame.origin.z - m3.z), 0.0, 0.1);
    if (sameHeight && std::fabs(CVec2CosAngle(Plan(r.frame.X), u)) >
                          std::fabs(CVec2CosAngle(Plan(old->frame.X), u)))
      return;
    EraseBucketEntry(buckets, entry.index, at);
    list.erase(old);
    if (FindPointsNearInBuckets(buckets, buckets.Key(m), m, nearest)) return;
  }
  buckets.Insert(buckets.Key(m), SectionBucketEntry{static_cast<int>(list.size()), m.x, m.y});
  list.push_back(r);
}

bool BuildCrossingRecords(const CrossingContext& context, const CPlane& centre, const CCurve3d& c,
                          const CSurface* s0, const CSurface* s1, DitchSectionRow& out) {
  const std::vector<double> params = CrossingParameters(c, centre, context.tolerance, false);
  if (params.empty()) return false;
  for (double t : params) {
    DitchSectionRecord r;
    if (MakeCrossingRecord(context, r, t, c, s0, s1)) out.push_back(r);
  }
  return true;
}

void GatherCrossingRecords(const GatheringContext& context, DitchSectionRow& list) {
  const StationContext& axis = context.Axis();
  const CBrepBody& clipped = *context.clipped;
  for (int i = 0; i < clipped.EdgeCount(); ++i) {
    const CEdge* edge = clipped.GetEdge(i);
    const CCurve3d* c = edge ? edge->Curve() : nullptr;
    if (!c) continue;
    ExtremalPoint e1, e2;
    if (!Curve3dExtremalPoints(c, axis.N(), e1, e2)) continue;
    const double l1 = axis.Lateral(e1.point), l2 = axis.Lateral(e2.point);
    // Too narrow across the centre line, or wholly on one side of it.
    if (!(std::fabs(l1 - l2) >= context.Tolerance())) continue;
    if (l1 * l2 > 0 && std::min(std::fabs(l1), std::fabs(l2)) > g_DistEpsilon) continue;
    const CFace* f0 = edge->GetFace(0);
    const CFace* f1 = edge->GetFace(1);
    const CSurface* s0 = f0 ? f0->Surface() : nullptr;
    const CSurface* s1 = f1 ? f1->Surface() : nullptr;
    DitchSectionRow tmp;
    if (!BuildCrossingRecords(context.crossing, *context.centre, *c, s0, s1, tmp)) continue;
    if (c->Type() == kCurve3dLine) {
      if (!tmp.empty()) AddCrossingRecord(*context.buckets, list, tmp.front(), axis.u);
    } else {
      for (const DitchSectionRecord& r : tmp) AddRecordUnlessNear(*context.buckets, list, r);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records along the profile curves

void CollectProfileCurves(const ProfileContext& context, std::vector<ProfileCurve>& out) {
  const CBrepBody& half = *context.half;
  for (int i = 0; i < half.EdgeCount(); ++i) {
    const CEdge* edge = half.GetEdge(i);
    const CCurve3d* c = edge ? edge->Curve() : nullptr;
    if (!c) continue;
    ExtremalPoint e1, e2;
    if (!Curve3dExtremalPoints(c, context.axis.N(), e1, e2)) continue;
    if (!(std::fabs(context.axis.Lateral(e1.point)) <= context.tolerance &&
          std::fabs(context.axis.Lateral(e2.point)) <= context.tolerance))
      continue;
    // How nearly horizontal each face is at the curve's start (0 for a missing face).
    const CVec3<double> p = c->StartPoint();
    double cosines[2] = {0, 0};
    const CSurface* surfaces[2] = {nullptr, nullptr};
    for (int k = 0; k < 2; ++k) {
      const CFace* face = edge->GetFace(k);
      surfaces[k] = face ? face->Surface() : nullptr;
      CVec3<double> N;
      if (surfaces[k] && UpwardNormalAt(*surfaces[k], p, N, false))
        cosines[k] = std::fabs(VectorCosine(N, kUp));
    }
    if (DoubleIsEqual(cosines[0], 0.0, g_DistEpsilon) &&
        DoubleIsEqual(cosines[1], 0.0, g_DistEpsilon))
      continue;
    out.push_back({c, cosines[1] > cosines[0] ? surfaces[1] : surfaces[0]});
  }
}

int ProfileSegmentCount(const CCurve3d& c, double sampleStep) {
  if (IsStraightCurve(c)) return 1;
  const double chord = (c.EndPoint() - c.StartPoint()).Length();
  // A closed curve's ends meet: its chord is 0 up to rounding.
  if (!(std::isfinite(sampleStep) && sampleStep > 0) || !(chord > g_DistEpsilon)) return -1;
  const double count = std::ceil(chord / sampleStep);
  if (!(count <= INT_MAX)) return -1;
  return static_cast<int>(count);
}

void GatherStationRecords(const GatheringContext& context,
                          const std::vector<ProfileCurve>& profiles, DitchSectionRow& list) {
  SectionPointBuckets& buckets = *context.buckets;
  if (!buckets.Usable()) return;
  for (const ProfileCurve& profile : profiles) {
    if (!profile.curve || !profile.surface) continue;
    const CCurve3d& c = *profile.curve;
    const int nseg = ProfileSegmentCount(c, context.sampleStep);
    if (nseg < 0) continue;
    const double t0 = c.StartT(), t1 = c.EndT();
    const double step = (t1 - t0) / nseg;
    for (int i = 0; i <= nseg; ++i) {
      const CVec3<double> p = c.GetPoint(t0 + i * step);
      const CVec2<double> m = Plan(p);
      const int64_t key = buckets.Key(m);
      int nearest = -1;
      if (FindPointsNearInBuckets(buckets, key, m, nearest)) continue;
      // The station is taken even when the sample yields no record.
      buckets.Insert(key, SectionBucketEntry{static_cast<int>(list.size()), m.x, m.y});
      DitchSectionRecord r;
      if (!MakeStationRecord(context, p, *profile.surface, r)) continue;
      r.fixed = i == 0 || i == nseg;
      r.curveStart = c.StartPoint();
      r.curveEnd = c.EndPoint();
      list.push_back(r);
    }
  }
}

}  // namespace ormo
