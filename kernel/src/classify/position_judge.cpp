// CPositionJudge: the planar classifications.
#include <cmath>
#include <limits>

#include "exact/analytic.h"
#include "exact/nearest.h"
#include "intersect/regions.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"

namespace ormo {

using classify::CurveSides;
using classify::Loops;

// Classifies points, curves, loops and polygons in the plane against one another, within a
// tolerance taken from the judge. Polygons become loops, and the region helpers report which parts
// of a boundary lie inside, outside or on the other region; those flags are then reduced to one
// position code. Polygon and loop pairs share the same reduction. Queries keep no state between
// calls, and unusable input gives a failure code, except in the point-line test, which answers
// kPtOnLine.
CPositionJudge::CPositionJudge(double distEpsilon) : m_distEpsilon(distEpsilon) {}

namespace {

double Usable(double tol) { return isect::UsableTolerance(tol); }

bool UsablePolygon(const CPolygon* p) { return p && p->LoopCount() > 0 && !p->IsEmpty(); }

// Polygon-polygon codes from how each boundary lies against the other region.
EnPolygonPolygonPosition Combine(const CurveSides& a, const CurveSides& b) {
  if (a.failed || b.failed) return kPolygonsFailed;
  // Neither boundary leaves the other, so the two coincide.
  if (!a.inside && !a.outside && !b.inside && !b.outside) return kPolygonsEqual;
  if ((a.inside && a.outside) || (b.inside && b.outside)) return kPolygonsCross;
  bool contact = a.on || a.touch || b.on || b.touch;
  // For a inside b, a must have no part outside b, and b's boundary no part inside a. A unit
  // square well within a larger one gives a.inside and b.outside, with no contact, hence
  // kPolygonInside.
  if (!a.outside && !b.inside && (a.inside || a.on))
    return contact ? kPolygonInsideTouching : kPolygonInside;
  if (!b.outside && !a.inside && (b.inside || b.on))
    return contact ? kPolygonContainsTouching : kPolygonContains;
  if (!a.inside && !b.inside) {
    // Tested before touch, so a shared stretch of boundary outranks contact at single points.
    if (a.on || b.on) return kPolygonsEdgeContact;
    if (a.touch || b.touch) return kPolygonsPointContact;
    return kPolygonsDisjoint;
  }
  // Reached only when both boundaries have parts inside the other region and neither has a part
  // outside.
  return kPolygonsCross;
}

}  // namespace

EnPtPosition CPositionJudge::GetPointPolygonPosition(const CVec2<double>& p,
                                                     const CPolygon* polygon, double tol,
                                                     int* onCoedge) const {
  // Set before the checks, so a failed call also leaves -1.
  if (onCoedge) *onCoedge = -1;
  if (!polygon || !IsFinite(p)) return kPtPositionFailed;
  // A negative tol selects the judge's own tolerance.
  double t = Usable(tol < 0 ? m_distEpsilon : tol);
  // The cast requires the enumerators to keep the same numeric values as the codes of
  // PointInLoops.
  return static_cast<EnPtPosition>(
      classify::PointInLoops(classify::LoopsOf(*polygon), p, t, onCoedge));
}

EnPtCurvePosition CPositionJudge::GetPointCurvePosition(const CVec2<double>& p,
                                                        const CCurve2d* curve, bool carrier) const {
  if (!curve || !IsFinite(p) || curve->GetRange().IsEmpty()) return kPtCurveFailed;
  double tol = Usable(m_distEpsilon);
  dist::Nearest2 n;
  if (!dist::NearestOnCurve(*curve, p, n)) return kPtCurveFailed;
  if (n.distance <= tol) {
    // The start is tested first, so where both ends lie within the tolerance of p, as at the seam
    // of a closed curve, the answer is kPtAtStart.
    if ((p - curve->StartPoint()).Length() <= tol) return kPtAtStart;
    if ((p - curve->EndPoint()).Length() <= tol) return kPtAtEnd;
    return kPtOnInterior;
  }
  if (carrier) {
    // The carrier: the unbounded line, the full circle, or the curve continued by its own
    // projection (which may leave the range).
    double t = curve->GetNearestT(p, tol);
    // The parameter is accepted only after evaluating the curve there, since a projection may be
    // non-finite or still lie away from p.
    if (std::isfinite(t) && (curve->GetPoint(t) - p).Length() <= tol) return kPtOnCarrier;
  }
  return kPtOffCurve;
}

int CPositionJudge::GetPointLinePosition(const CVec2<double>& p, const CCurve2d* line) const {
  if (!line || !IsFinite(p)) return kPtOnLine;
  double tol = Usable(m_distEpsilon);
  CVec2<double> p0, d;
  isect::Line2 l;
  if (isect::GetLine2(*line, l)) {
    p0 = l.p0;
    d = l.d;
  } else {
    // Another curve: the side of its tangent line at the point nearest to p.
    dist::Nearest2 n;
    if (!dist::NearestOnCurve(*line, p, n)) return kPtOnLine;
    p0 = n.point;
    d = line->GetFirstDer(n.t);
    double len = d.Length();
    if (!(len > 0)) return kPtOnLine;
    // With unit length, the cross product below is a distance that can be compared with tol.
    d = d / len;
  }
  if (!(d.SquareLength() > 0)) return kPtOnLine;
  // Positive on the left of the direction: with d = (1, 0), p0 = (0, 0) and p = (5, 2), s is 2, so
  // p is left of the line.
  double s = d.Cross(p - p0);
  if (s > tol) return kPtLeftOfLine;
  if (s < -tol) return kPtRightOfLine;
  return kPtOnLine;
}

EnCurvePolygonPosition CPositionJudge::GetCurvePolygonPosition(const CCurve2d* curve,
                                                               const CPolygon* polygon) const {
  if (!curve || !UsablePolygon(polygon)) return kCurvePolygonFailed;
  CurveSides s =
      classify::ClassifyCurve(*curve, classify::LoopsOf(*polygon), Usable(m_distEpsilon));
  if (s.failed) return kCurvePolygonFailed;
  if (!s.inside && !s.outside) return kCurveOnBoundary;
  if (s.inside && s.outside) return kCurveCrossing;
  // From here exactly one of inside and outside is set, so testing inside alone decides the side.
  bool touching = s.touch || s.on;
  if (s.inside) return touching ? kCurveInsideTouching : kCurveInside;
  return touching ? kCurveOutsideTouching : kCurveOutside;
}

EnPolygonPolygonPosition CPositionJudge::GetPolygonPosition(const CPolygon* a,
                                                            const CPolygon* b) const {
  if (!UsablePolygon(a) || !UsablePolygon(b)) return kPolygonsFailed;
  double tol = Usable(m_distEpsilon);
  Loops la = classify::LoopsOf(*a), lb = classify::LoopsOf(*b);
  // Both directions are needed: a's boundary is outside b both when a surrounds b and when they
  // are apart, and only b's boundary against a tells these cases apart.
  return Combine(classify::ClassifyLoops(la, lb, tol), classify::ClassifyLoops(lb, la, tol));
}

EnLoopLoopPosition CPositionJudge::GetLoopLoopPosition(const CCoedgeList* a, const CCoedgeList* b,
                                                       bool /*asRegions*/) const {
  if (!a || !b || a->CoedgeCount() == 0 || b->CoedgeCount() == 0) return kPolygonsFailed;
  double tol = Usable(m_distEpsilon);
  // Each loop stands as a region of its own, so the polygon rules apply unchanged.
  Loops la = {a}, lb = {b};
  return Combine(classify::ClassifyLoops(la, lb, tol), classify::ClassifyLoops(lb, la, tol));
}

EnLoopAxisPosition CPositionJudge::GetLoopAxisPosition(const CCoedgeList* loop,
                                                       const CCurve2d* line) const {
  isect::Line2 l;
  if (!loop || !line || loop->CoedgeCount() == 0 || !isect::GetLine2(*line, l) ||
      !(l.d.SquareLength() > 0))
    return kLoopAxisFailed;
  double tol = Usable(m_distEpsilon);
  // Starts as an inverted, infinite range; if no curve narrows it, the finiteness check below
  // reports failure.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (int i = 0; i < loop->CoedgeCount(); ++i)
    if (const CCurve2d* c = loop->GetCurve(i)) classify::SignedExtent(*c, l.p0, l.d, lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return kLoopAxisFailed;
  // Touching the axis still counts as one side: an extent of 0 to 5 is left, while -3 to 2 is
  // across. A loop within the tolerance on both sides is reported as left, because this test comes
  // first.
  if (lo >= -tol) return kLoopLeftOfAxis;
  if (hi <= tol) return kLoopRightOfAxis;
  return kLoopAcrossAxis;
}

}  // namespace ormo
