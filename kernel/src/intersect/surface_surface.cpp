// CSurfSurfIntersector, its records, their order and their trimming to the surfaces' bounds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/analytic.h"
#include "intersect/sampling.h"
#include "intersect/surface_pairs.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// The record holds one reference on each curve it stores. Null arguments are allowed and drop what
// was held, which is how ClearSurfSurfInt lets the curves go.
void CSurfSurfInt::SetCurves(CCurve3d* c3, CCurve2d* p1, CCurve2d* p2) {
  // New references first, so that storing a curve already held keeps it alive.
  if (c3) c3->Ref();
  if (p1) p1->Ref();
  if (p2) p2->Ref();
  if (curve) curve->Unref();
  if (pcurve1) pcurve1->Unref();
  if (pcurve2) pcurve2->Unref();
  curve = c3;
  pcurve1 = p1;
  pcurve2 = p2;
}

// All three curves turn together, so that the pcurves keep running the same way as the space
// curve.
void CSurfSurfInt::Reverse() {
  if (curve) curve->Reverse();
  if (pcurve1) pcurve1->Reverse();
  if (pcurve2) pcurve2->Reverse();
}

namespace isect {

CSurfSurfInt* CurveRecord(CCurve3d* c3, CCurve2d* p1, CCurve2d* p2) {
  CSurfSurfInt* r = new CSurfSurfInt;
  r->kind = 0;
  r->SetCurves(c3, p1, p2);
  return r;
}

CSurfSurfInt* PointRecord(const CVec3<double>& p, const CVec2<double>& uv1,
                          const CVec2<double>& uv2) {
  CSurfSurfInt* r = new CSurfSurfInt;
  r->kind = 2;
  r->point = p;
  r->uv1 = uv1;
  r->uv2 = uv2;
  return r;
}

CSurfSurfInt* ContactRecord() {
  CSurfSurfInt* r = new CSurfSurfInt;
  r->kind = 1;
  return r;
}

void FreeSurfaceRecords(SurfaceRecords& records) {
  for (CSurfSurfInt* r : records) {
    // ClearSurfSurfInt follows next to the end of the list. A record still linked to another in
    // this vector would take that one with it, and the loop would then free it a second time.
    r->next = nullptr;
    CSurfSurfIntersector::ClearSurfSurfInt(r);
  }
  records.clear();
}

CSurfSurfInt* LinkSurfaceRecords(SurfaceRecords& records) {
  // Kinds are not numbered in list order: curves (0) come first, then points (2), then contacts
  // (1).
  auto rank = [](const CSurfSurfInt* r) { return r->kind == 0 ? 0 : (r->kind == 2 ? 1 : 2); };
  auto length = [](const CSurfSurfInt* r) { return r->curve ? r->curve->Length() : 0.0; };
  auto less = [](const CVec3<double>& a, const CVec3<double>& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
  };
  // The sort is stable, so records that compare equal, such as contacts, keep the order in which
  // they were found.
  std::stable_sort(records.begin(), records.end(), [&](CSurfSurfInt* x, CSurfSurfInt* y) {
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    if (x->kind == 0 && x->curve && y->curve) {
      double lx = length(x), ly = length(y);
      if (lx != ly) return lx > ly;
      return less(x->curve->StartPoint(), y->curve->StartPoint());
    }
    if (x->kind == 2) return less(x->point, y->point);
    return false;
  });
  CSurfSurfInt* head = nullptr;
  // Linking from the back overwrites every next pointer, including stale ones from an earlier
  // list, and the last record ends with null. Ownership passes from the vector to the returned
  // list.
  for (size_t i = records.size(); i-- > 0;) {
    records[i]->next = head;
    head = records[i];
  }
  records.clear();
  return head;
}

// Takes ownership of all candidates: each is either moved to recs or freed, and the vector is left
// empty. Points and contacts are moved without comparison.
void AddNewRecords(SurfaceRecords& candidates, double tol, SurfaceRecords& recs) {
  for (CSurfSurfInt* r : candidates) {
    bool known = false;
    if (r->kind == 0 && r->curve) {
      CVec3<double> m = r->curve->GetPoint(r->curve->GetRange().Middle());
      // recs grows as the outer loop runs, so a candidate is also compared with the candidates
      // accepted before it.
      for (const CSurfSurfInt* k : recs) {
        if (k->kind != 0 || !k->curve) continue;
        double t = k->curve->GetNearestT(m, tol);
        // The nearest parameter must also fall in the held curve's range, so that a match on its
        // extension does not count.
        if (k->curve->GetRange().Contains(t, tol) && (k->curve->GetPoint(t) - m).Length() <= tol)
          known = true;
      }
    }
    if (known) {
      SurfaceRecords one{r};
      FreeSurfaceRecords(one);
    } else {
      recs.push_back(r);
    }
  }
  candidates.clear();
}

namespace {

constexpr int kTrimSamples = 64;

// The carrier parameters of a point on a surface; false when the surface cannot invert it.
bool CarrierUV(const CSurface& s, const CVec3<double>& p, CVec2<double>& uv) {
  double u, v;
  if (!s.GetNearestUV(p, u, v, 0.0)) return false;
  uv = {u, v};
  // Non-finite parameters count as a failed inversion, which keeps them out of the box tests and
  // pcurve searches.
  return std::isfinite(u) && std::isfinite(v);
}

bool InBox(const CSurface& s, const CVec2<double>& uv, double tol) {
  return s.GetRangeU().Contains(uv.x, tol) && s.GetRangeV().Contains(uv.y, tol);
}

// The pcurve parameter of the point of the 3-D curve at t; the pcurve follows the 3-D curve
// affinely over the record when nearest-point inversion is inconsistent.
double PcurveParam(const CCurve2d& pc, const CSurface& s, const CCurve3d& c, double t) {
  CVec2<double> uv;
  CInterval<double> rc = c.GetRange(), rp = pc.GetRange();
  // The affine estimate maps equal fractions: t = 2.5 in [0, 10] is a quarter of the way, which is
  // 2.5 on a pcurve range of [2, 4]. A zero-length curve maps to the pcurve's start.
  double frac = rc.Length() > 0 ? (t - rc.low) / rc.Length() : 0.0;
  double affine = rp.low + frac * rp.Length();
  if (!CarrierUV(s, c.GetPoint(t), uv)) return affine;
  double tp = pc.GetNearestT(uv, 0.0);
  // The nearest point is accepted only if it really lies on the pcurve, within a tolerance that
  // grows with uv. An inversion that lands elsewhere, such as a period away on a closed surface,
  // falls back to the affine estimate.
  if (!std::isfinite(tp) || (pc.GetPoint(tp) - uv).Length() > 1e-6 * (1 + uv.Length()))
    return affine;
  return tp;
}

// Replaces a kind-0 record by its pieces inside both boxes.
void TrimRecord(const CSurface& a, const CSurface& b, double tol, CSurfSurfInt* r,
                SurfaceRecords& out) {
  // Refers into the record's own curve, so r has to stay alive until the last piece is cloned.
  const CCurve3d& c = *r->curve;
  CInterval<double> rc = c.GetRange();
  auto inside = [&](double t) {
    CVec3<double> p = c.GetPoint(t);
    CVec2<double> ua, ub;
    // A point that either surface cannot invert counts as outside.
    return CarrierUV(a, p, ua) && CarrierUV(b, p, ub) && InBox(a, ua, tol) && InBox(b, ub, tol);
  };
  std::vector<std::pair<double, double>> pieces;
  Line3 line;
  Plane3 pa, pb;
  // A line on two planes is clipped exactly, which also serves unbounded lines that cannot be
  // sampled.
  if (GetLine3(c, line) && GetPlane3(a, pa) && GetPlane3(b, pb)) {
    double l1, h1, l2, h2;
    if (ClipLineToPlaneBox(pa, line, 0.0, l1, h1, tol) &&
        ClipLineToPlaneBox(pb, line, 0.0, l2, h2, tol)) {
      // The piece is the overlap of the two clips: [0, 5] and [3, 8] leave [3, 5]. When a clip
      // fails or the overlap is no longer than tol, no piece is added and the record disappears.
      double lo = std::max(l1, l2), hi = std::min(h1, h2);
      if (hi - lo > tol) pieces.push_back({lo, hi});
    }
  } else if (IsBounded(rc)) {
    // A run seen at a single sample is enough, since its ends are then refined by bisection; the
    // length test afterwards drops runs that merely graze a box.
    for (const auto& run : SampledRuns(inside, rc.low, rc.high, kTrimSamples, 1, false))
      if (c.Length(run.first, run.second) > tol) pieces.push_back(run);
  } else {
    // An unbounded curve outside the plane case is passed on whole, untrimmed.
    pieces.push_back({rc.low, rc.high});
  }
  // Nothing to cut: the record itself moves to out with its curves, and must not reach the release
  // at the end.
  if (pieces.size() == 1 && pieces[0].first <= rc.low && pieces[0].second >= rc.high) {
    out.push_back(r);
    return;
  }
  for (const auto& piece : pieces) {
    CCurve3d* c3 = c.Clone();
    c3->SetRange(piece.first, piece.second);
    CCurve2d* p1 = nullptr;
    CCurve2d* p2 = nullptr;
    if (r->pcurve1) {
      p1 = r->pcurve1->Clone();
      double s = PcurveParam(*r->pcurve1, a, c, piece.first);
      double e = PcurveParam(*r->pcurve1, a, c, piece.second);
      // The pcurve may run against the curve's parameter, so the two ends are put in ascending
      // order before they become a range.
      p1->SetRange(std::min(s, e), std::max(s, e));
    }
    if (r->pcurve2) {
      p2 = r->pcurve2->Clone();
      double s = PcurveParam(*r->pcurve2, b, c, piece.first);
      double e = PcurveParam(*r->pcurve2, b, c, piece.second);
      p2->SetRange(std::min(s, e), std::max(s, e));
    }
    out.push_back(CurveRecord(c3, p1, p2));
  }
  // The pieces own clones, so the source record can go. It is unlinked first because its old
  // neighbours are still handled by the caller.
  r->next = nullptr;
  CSurfSurfIntersector::ClearSurfSurfInt(r);
}

}  // namespace

void TrimRecordsToBounds(const CSurface& a, const CSurface& b, double tol, SurfaceRecords& recs) {
  SurfaceRecords out;
  for (CSurfSurfInt* r : recs) {
    if (r->kind == 0 && r->curve) {
      // TrimRecord takes over r and either puts it in out or frees it, so r must not be used after
      // the call.
      TrimRecord(a, b, tol, r, out);
    } else if (r->kind == 2 && !(InBox(a, r->uv1, tol) && InBox(b, r->uv2, tol))) {
      r->next = nullptr;
      CSurfSurfIntersector::ClearSurfSurfInt(r);
    } else {
      // Contacts, and curve records without a curve, have nothing to test and pass through
      // unchanged.
      out.push_back(r);
    }
  }
  recs.swap(out);
}

}  // namespace isect

int CSurfSurfIntersector::Intersect(const CSurface* s1, const CSurface* s2, CSurfSurfInt** list) {
  if (!list) return 0;
  *list = nullptr;
  if (!s1 || !s2 || s1->GetRangeU().IsEmpty() || s1->GetRangeV().IsEmpty() ||
      s2->GetRangeU().IsEmpty() || s2->GetRangeV().IsEmpty())
    return 0;
  isect::SurfaceRecords recs;
  bool complete = false;
  // The solvers run from special to general. MeetQuadrics may leave records in recs and still
  // report an incomplete result, in which case the last branch adds to them.
  if (isect::MeetPlanes(*s1, *s2, *this, recs) || isect::MeetPlaneQuadric(*s1, *s2, *this, recs)) {
    complete = true;
  } else if (isect::MeetQuadrics(*s1, *s2, *this, recs, complete) && complete) {
    // Closed form.
  } else {
    // The general solver, keeping the curves found in closed form (a common ruling) and
    // dropping its own copies of them.
    isect::SurfaceRecords general;
    // If the general solver fails, whatever it had gathered is freed, while the closed-form
    // records in recs are kept and returned.
    if (isect::MeetSurfacesGeneral(*s1, *s2, *this, general))
      isect::AddNewRecords(general, isect::UsableTolerance(m_distEpsilon), recs);
    else
      isect::FreeSurfaceRecords(general);
  }
  // Counted before linking, because LinkSurfaceRecords empties the vector.
  int n = static_cast<int>(recs.size());
  *list = isect::LinkSurfaceRecords(recs);
  return n;
}

// Replaces *list with the trimmed records and tells whether any curve is left. A false result can
// still come with points or contacts in the list, which the caller has to free.
bool CSurfSurfIntersector::TrimBounds(const CSurface* s1, const CSurface* s2, CSurfSurfInt** list) {
  if (!list || !*list || !s1 || !s2) return false;
  isect::SurfaceRecords recs;
  // All pointers are gathered before trimming starts, since trimming frees records and clears
  // their next links.
  for (CSurfSurfInt* r = *list; r; r = r->next) recs.push_back(r);
  isect::TrimRecordsToBounds(*s1, *s2, isect::UsableTolerance(m_distEpsilon), recs);
  bool curves =
      std::any_of(recs.begin(), recs.end(), [](const CSurfSurfInt* r) { return r->kind == 0; });
  *list = isect::LinkSurfaceRecords(recs);
  return curves;
}

void CSurfSurfIntersector::ClearSurfSurfInt(CSurfSurfInt* list) {
  while (list) {
    // next is read before the record is deleted. A null list is accepted and does nothing.
    CSurfSurfInt* next = list->next;
    list->SetCurves(nullptr, nullptr, nullptr);
    delete list;
    list = next;
  }
}

}  // namespace ormo
