// CFaceFaceIntersector: the surfaces' intersection cut to the parts inside both faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/analytic.h"
#include "intersect/regions.h"
#include "intersect/surface_pairs.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/matrix.h"

namespace ormo {

namespace {

using classify::Loops;

// The parameter of a pcurve at the point of the 3-D curve at t: the pcurve follows the curve
// over the record, affinely where inversion on the pcurve does not answer.
double OnPcurve(const CCurve2d& pc, const CSurface& s, const CCurve3d& c, double t) {
  CInterval<double> rc = c.GetRange(), rp = pc.GetRange();
  // A range of no length gives fraction 0 instead of a division by zero. For a curve over 0..10
  // and a pcurve over 0..4, t = 2.5 gives 0.25 and the affine guess 1.0.
  double frac = rc.Length() > 0 ? (t - rc.low) / rc.Length() : 0.0;
  double affine = rp.low + frac * rp.Length();
  double u, v;
  if (!s.GetNearestUV(c.GetPoint(t), u, v, 0.0)) return affine;
  CVec2<double> uv(u, v);
  double tp = pc.GetNearestT(uv, 0.0);
  // The inverted parameter is used only if it is finite, in range and its point really lands on
  // uv. On a periodic surface, for example, uv may come back a whole period away from the pcurve,
  // and the distance test then falls back to the affine guess.
  if (!std::isfinite(tp) || !rp.Contains(tp, 1e-9 * (1 + rp.Length())) ||
      (pc.GetPoint(tp) - uv).Length() > 1e-6 * (1 + uv.Length()))
    return affine;
  // The range test allows a little slack, so the result may still lie just outside.
  return isect::Clamp(tp, rp);
}

// The 3-D parameters where a record's pcurve crosses a face's boundary.
void BoundaryCuts(const CSurfSurfInt& r, const CCurve2d& pc, const CSurface& s, const Loops& face,
                  double tol, std::vector<double>& cuts) {
  bool touch = false;
  std::vector<classify::CurvePiece> pieces = classify::CutCurve(pc, face, tol, &touch);
  for (const classify::CurvePiece& p : pieces) {
    // Adjoining pieces report their common end twice, and the curve's own ends come up again;
    // CutRecord skips the empty gaps this leaves.
    for (double tau : {p.t0, p.t1}) {
      CVec3<double> q = s.GetPoint(pc.GetPoint(tau));
      // The way back leads through space, since the pcurve and the curve need not share a
      // parametrisation.
      double t = r.curve->GetNearestT(q, tol);
      if (std::isfinite(t)) cuts.push_back(isect::Clamp(t, r.curve->GetRange()));
    }
  }
}

// Callers read 0 as outside and anything else as inside or on the boundary.
int Where(const Loops& face, const CCurve2d& pc, const CSurface& s, const CCurve3d& c, double t,
          double tol) {
  return classify::PointInLoops(face, pc.GetPoint(OnPcurve(pc, s, c, t)), tol, nullptr);
}

// Cuts the curve wherever either face's boundary crosses it. Between neighbouring cuts no boundary
// is crossed, so testing the middle decides the whole piece. The record r is only read: results
// are clones or new points, and the caller still has to release r.
void CutRecord(CSurfSurfInt* r, const CFace& f1, const CFace& f2, double tol,
               isect::SurfaceRecords& out) {
  const CSurface& s1 = *f1.Surface();
  const CSurface& s2 = *f2.Surface();
  Loops l1 = classify::LoopsOf(f1), l2 = classify::LoopsOf(f2);
  const CCurve3d& c = *r->curve;
  CInterval<double> rc = c.GetRange();
  // With the range ends as cuts, a curve that crosses no boundary is still tested as one piece.
  std::vector<double> cuts = {rc.low, rc.high};
  BoundaryCuts(*r, *r->pcurve1, s1, l1, tol, cuts);
  BoundaryCuts(*r, *r->pcurve2, s2, l2, tol, cuts);
  std::sort(cuts.begin(), cuts.end());
  // Keep the pieces whose middles lie inside or on both faces; neighbours join.
  std::vector<std::pair<double, double>> kept;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    double a = cuts[k], b = cuts[k + 1];
    double eps = 1e-12 * (1 + std::fabs(a) + std::fabs(b));
    // Repeated cuts are skipped here. For cuts 0, 2, 2, 5, 10 the pieces tested are 0..2, 2..5 and
    // 5..10; if only the last two pass, they join into 2..10.
    if (!(b - a > eps)) continue;
    double m = 0.5 * (a + b);
    if (Where(l1, *r->pcurve1, s1, c, m, tol) == 0 || Where(l2, *r->pcurve2, s2, c, m, tol) == 0)
      continue;
    if (!kept.empty() && kept.back().second >= a - eps)
      kept.back().second = b;
    else
      kept.push_back({a, b});
  }
  if (kept.empty()) {
    // The faces may still touch at one point of the curve: at a cut inside both.
    for (double t : cuts) {
      // The cuts are sorted, so the lowest parameter that suits both faces gives the point, and
      // the search ends there.
      if (Where(l1, *r->pcurve1, s1, c, t, tol) != 0 &&
          Where(l2, *r->pcurve2, s2, c, t, tol) != 0) {
        out.push_back(isect::PointRecord(c.GetPoint(t),
                                         r->pcurve1->GetPoint(OnPcurve(*r->pcurve1, s1, c, t)),
                                         r->pcurve2->GetPoint(OnPcurve(*r->pcurve2, s2, c, t))));
        break;
      }
    }
    return;
  }
  for (const auto& piece : kept) {
    // The length is measured in space, not in the parameter, so that it compares with the
    // tolerance.
    if (c.Length(piece.first, piece.second) <= tol) {
      double t = 0.5 * (piece.first + piece.second);
      out.push_back(isect::PointRecord(c.GetPoint(t),
                                       r->pcurve1->GetPoint(OnPcurve(*r->pcurve1, s1, c, t)),
                                       r->pcurve2->GetPoint(OnPcurve(*r->pcurve2, s2, c, t))));
      continue;
    }
    // Intersect releases r after this call, so the pieces need curves of their own.
    CCurve3d* c3 = c.Clone();
    c3->SetRange(piece.first, piece.second);
    CCurve2d* p1 = r->pcurve1->Clone();
    CCurve2d* p2 = r->pcurve2->Clone();
    double a1 = OnPcurve(*r->pcurve1, s1, c, piece.first),
           b1 = OnPcurve(*r->pcurve1, s1, c, piece.second);
    double a2 = OnPcurve(*r->pcurve2, s2, c, piece.first),
           b2 = OnPcurve(*r->pcurve2, s2, c, piece.second);
    // A pcurve may run against the curve: a1 = 7 and b1 = 3 must become the range 3..7.
    p1->SetRange(std::min(a1, b1), std::max(a1, b1));
    p2->SetRange(std::min(a2, b2), std::max(a2, b2));
    out.push_back(isect::CurveRecord(c3, p1, p2));
  }
}

// Two faces on one plane meet when their regions overlap: the second face's loops are carried
// into the first plane's parameters.
bool CoplanarFacesMeet(const CFace& f1, const CFace& f2, double tol) {
  isect::Plane3 a, b;
  if (!isect::GetPlane3(*f1.Surface(), a) || !isect::GetPlane3(*f2.Surface(), b)) return false;
  // The affine map (u2, v2) -> (u1, v1), row-vector convention.
  CVec2<double> o = a.UV(b.o), x = a.UVDir(b.x), y = a.UVDir(b.y);
  // The rows are the images of b's two axes and its origin, so (u2, v2, 1) * m = u2 * x + v2 * y +
  // o. With o = (5,0), x = (0,1) and y = (-1,0), the point (2,3) goes to (2,2).
  CMatrix3<double> m;
  m(0, 0) = x.x;
  m(0, 1) = x.y;
  m(0, 2) = 0;
  m(1, 0) = y.x;
  m(1, 1) = y.y;
  m(1, 2) = 0;
  m(2, 0) = o.x;
  m(2, 1) = o.y;
  m(2, 2) = 1;
  CPolygon* second = f2.CreateFacePolygon();
  if (!second) return false;
  bool meet = false;
  if (second->Transform(m)) {
    CPolygon* first = f1.CreateFacePolygon();
    if (first) {
      Loops la = classify::LoopsOf(*first), lb = classify::LoopsOf(*second);
      // Both directions are needed: when one face lies wholly within the other, only one of them
      // finds a boundary inside. A shared edge or corner counts as meeting.
      classify::CurveSides sa = classify::ClassifyLoops(la, lb, tol);
      classify::CurveSides sb = classify::ClassifyLoops(lb, la, tol);
      meet = sa.inside || sa.on || sa.touch || sb.inside || sb.on || sb.touch;
      first->Free();
    }
  }
  second->Free();
  return meet;
}

}  // namespace

int CFaceFaceIntersector::Intersect(const CFace* f1, const CFace* f2, CFaceFaceInt** list) {
  if (!list) return 0;
  *list = nullptr;
  if (!f1 || !f2 || !f1->Surface() || !f2->Surface() || f1->IsEmpty() || f2->IsEmpty()) return 0;
  double tol = isect::UsableTolerance(m_distEpsilon);
  CSurfSurfIntersector ss;
  // The surface intersector gets the tolerances as the user set them; tol serves the face tests
  // here.
  ss.m_distEpsilon = m_distEpsilon;
  ss.m_angleEpsilon = m_angleEpsilon;
  ss.m_parallelEpsilon = m_parallelEpsilon;
  CSurfSurfInt* raw = nullptr;
  ss.Intersect(f1->Surface(), f2->Surface(), &raw);
  isect::SurfaceRecords out;
  Loops l1 = classify::LoopsOf(*f1), l2 = classify::LoopsOf(*f2);
  // Each record is detached before it is judged, because ClearSurfSurfInt takes a list and would
  // otherwise reach the records still to be visited.
  for (CSurfSurfInt* r = raw; r;) {
    CSurfSurfInt* next = r->next;
    r->next = nullptr;
    if (r->kind == 0 && r->curve && r->pcurve1 && r->pcurve2) {
      CutRecord(r, *f1, *f2, tol, out);
      CSurfSurfIntersector::ClearSurfSurfInt(r);
    } else if (r->kind == 2) {
      // A single point stays if it is inside or on both faces. The record itself moves to out, so
      // it must not be released here.
      if (classify::PointInLoops(l1, r->uv1, tol, nullptr) != 0 &&
          classify::PointInLoops(l2, r->uv2, tol, nullptr) != 0)
        out.push_back(r);
      else
        CSurfSurfIntersector::ClearSurfSurfInt(r);
    } else {
      // A contact: the faces meet when their regions on the common surface overlap.
      if (CoplanarFacesMeet(*f1, *f2, tol))
        out.push_back(r);
      else
        CSurfSurfIntersector::ClearSurfSurfInt(r);
    }
    r = next;
  }
  // Counts the records kept, taken before out is handed over for linking; one surface curve may
  // have given several or none.
  int n = static_cast<int>(out.size());
  *list = isect::LinkSurfaceRecords(out);
  return n;
}

// Both kinds of list are built of the same records, so the release is shared.
void CFaceFaceIntersector::ClearFaceFaceInt(CFaceFaceInt* list) {
  CSurfSurfIntersector::ClearSurfSurfInt(list);
}

}  // namespace ormo
