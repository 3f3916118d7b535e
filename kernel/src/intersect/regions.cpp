/*
 * Sums the signed angle that boundary curves sweep around a point, and builds every inside,
 * outside or boundary decision on that sum. PointInLoops first looks for a boundary curve within
 * tol and adds up WindingAngle over the loops when there is none. CutCurve splits a curve at its
 * meetings with the loops and asks PointInLoops about a middle point of the pieces, and
 * ClassifyCurve and ClassifyLoops reduce the pieces to flags. SignedExtent stands apart and
 * measures a curve against a line. The loops are borrowed pointers, so they must outlive the
 * calls.
 */
#include "intersect/regions.h"

#include <algorithm>
#include <cmath>

#include "exact/analytic.h"
#include "exact/nearest.h"
#include "intersect/sampling.h"
#include "ormo/kernel/intersect.h"

namespace ormo::classify {

using isect::Circle2;

namespace {

// Signed and in the range -pi to pi, positive when b lies counter-clockwise of a as seen from p.
// With p at the origin, a = (1, 0) and b = (0, 1), the cross product is 1 and the dot product 0,
// which gives pi/2.
double ChordAngle(const CVec2<double>& a, const CVec2<double>& b, const CVec2<double>& p) {
  CVec2<double> u = a - p, v = b - p;
  return std::atan2(u.Cross(v), u * v);
}

// The winding angle of a general curve over [a, b], by chords that are close enough to the
// curve that the point cannot lie between chord and curve.
double PieceAngle(const CCurve2d& c, double a, double b, const CVec2<double>& p, int depth) {
  CVec2<double> pa = c.GetPoint(a), pb = c.GetPoint(b);
  double dev = 0;
  for (double f : {0.25, 0.5, 0.75}) {
    CVec2<double> q = c.GetPoint(a + f * (b - a));
    // Curve and chord are compared at equal fractions, so uneven parameter speed also counts as
    // deviation. That can cause more splitting, but does not make a bent piece look straighter.
    dev = std::max(dev, (q - (pa + (pb - pa) * f)).Length());
  }
  // The distance of p from the chord, which the piece must not reach.
  CVec2<double> ab = pb - pa;
  double len2 = ab.SquareLength();
  // A piece that ends where it starts has no chord direction; its gap is then the distance from p
  // to that point.
  double s = len2 > 0 ? std::clamp((p - pa) * ab / len2, 0.0, 1.0) : 0.0;
  double gap = (pa + ab * s - p).Length();
  // The chord stands in for the piece once p is more than four deviations away: a deviation of 0.1
  // needs a gap above 0.4. The depth limit ends the recursion when p lies on the curve, where the
  // gap shrinks along with the deviation.
  if (depth >= 40 || dev * 4 < gap) return ChordAngle(pa, pb, p);
  double m = 0.5 * (a + b);
  return PieceAngle(c, a, m, p, depth + 1) + PieceAngle(c, m, b, p, depth + 1);
}

}  // namespace

Loops LoopsOf(const CPolygon& polygon) {
  Loops loops;
  for (int i = 0; i < polygon.LoopCount(); ++i)
    if (const CLoop* l = polygon.GetLoop(i)) loops.push_back(l);
  return loops;
}

double WindingAngle(const CCurve2d& c, const CVec2<double>& p) {
  CInterval<double> r = c.GetRange();
  if (r.IsEmpty()) return 0;
  CVec2<double> a = c.StartPoint(), b = c.EndPoint();
  if (c.Type() == kCurve2dLine) return ChordAngle(a, b, p);
  Circle2 circle;
  if (isect::GetCircle2(c, circle)) {
    bool inDisk = (p - circle.c).Length() < circle.r;
    // A full circle has a zero-length chord and no usable side test, so it is settled by the disk
    // alone.
    if (c.IsClosed()) return inDisk ? circle.s * kTwoPi : 0.0;
    double w = ChordAngle(a, b, p);
    // Between the chord and the arc the arc's loop (arc, then the chord back) winds once about
    // the point, in the arc's sense.
    CVec2<double> m = c.GetPoint(r.Middle());
    double sideP = (b - a).Cross(p - a), sideM = (b - a).Cross(m - a);
    // Example: a counter-clockwise arc from (1, 0) through 270 degrees to (0, -1), seen from the
    // origin. The chord gives -pi/2, the origin and the arc's middle are on the same side of the
    // chord, and adding a full turn gives the true 3pi/2.
    if (inDisk && ((sideP > 0) == (sideM > 0))) w += circle.s * kTwoPi;
    return w;
  }
  const int start = 16;
  double sum = 0;
  for (int k = 0; k < start; ++k) {
    double t0 = r.low + r.Length() * k / start;
    // The last piece ends exactly at r.high, so rounding leaves no gap in the sum at the curve's
    // end.
    double t1 = k + 1 == start ? r.high : r.low + r.Length() * (k + 1) / start;
    sum += PieceAngle(c, t0, t1, p, 0);
  }
  return sum;
}

int PointInLoops(const Loops& loops, const CVec2<double>& p, double tol, int* onCoedge) {
  if (onCoedge) *onCoedge = -1;
  int global = 0;
  for (const CCoedgeList* loop : loops) {
    // The global index advances over coedges without a curve too, so it stays a plain position
    // across all loops. The first coedge within tol wins, even if a later one is nearer.
    for (int i = 0; i < loop->CoedgeCount(); ++i, ++global) {
      const CCurve2d* c = loop->GetCurve(i);
      dist::Nearest2 n;
      if (c && dist::NearestOnCurve(*c, p, n) && n.distance <= tol) {
        if (onCoedge) *onCoedge = global;
        return 2;
      }
    }
  }
  // Reached only when no curve passes within tol of p, which is what WindingAngle requires of its
  // point.
  double sum = 0;
  for (const CCoedgeList* loop : loops)
    for (int i = 0; i < loop->CoedgeCount(); ++i)
      if (const CCurve2d* c = loop->GetCurve(i)) sum += WindingAngle(*c, p);
  // Around closed loops the sum is close to a multiple of 2pi, so pi splits zero from one turn
  // with wide room for rounding. The sign does not matter, and a clockwise hole cancels its outer
  // loop: 2pi - 2pi = 0 is outside.
  return std::fabs(sum) > kPi ? 1 : 0;
}

std::vector<CurvePiece> CutCurve(const CCurve2d& curve, const Loops& loops, double tol,
                                 bool* touch) {
  std::vector<CurvePiece> pieces;
  if (touch) *touch = false;
  CInterval<double> r = curve.GetRange();
  if (r.IsEmpty()) return pieces;
  // The range ends are cuts from the start, so a curve that meets nothing still yields one piece.
  std::vector<double> cuts = {r.low, r.high};
  std::vector<std::pair<double, double>> overlaps;
  CCurvCurvIntersector isect;
  isect.m_distEpsilon = tol;
  for (const CCoedgeList* loop : loops) {
    for (int i = 0; i < loop->CoedgeCount(); ++i) {
      const CCurve2d* b = loop->GetCurve(i);
      if (!b) continue;
      CCurvCurvInt* list = nullptr;
      isect.Intersect(&curve, b, &list);
      for (CCurvCurvInt* h = list; h; h = h->next) {
        if (touch) *touch = true;
        cuts.push_back(h->t1);
        // An overlap contributes both of its ends as cuts, and its span is remembered to settle
        // the pieces within it.
        if (h->kind == 1) {
          cuts.push_back(h->t1End);
          overlaps.push_back({h->t1, h->t1End});
        }
      }
      CCurvCurvIntersector::ClearCurvCurvInt(list);
    }
  }
  // Meetings arrive in loop order, not along the curve, and the pieces below are read off
  // neighbouring cuts.
  std::sort(cuts.begin(), cuts.end());
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    double a = cuts[k], b = cuts[k + 1];
    // Pieces shorter than the rounding of their own parameters are not pieces.
    double minPiece = 1e-12 * (1 + std::fabs(a) + std::fabs(b));
    // Also drops the empty gap between equal cuts, as when two coedges report the same meeting at
    // their shared corner.
    if (!(b - a > minPiece)) continue;
    double m = 0.5 * (a + b);
    bool inOverlap = std::any_of(overlaps.begin(), overlaps.end(),
                                 [&](const auto& o) { return m >= o.first && m <= o.second; });
    // A curve that touches the boundary at 0.4 of [0, 1] and is inside on both sides gives two
    // pieces of class 1, which become one over [0, 1]; the meeting then shows in touch alone.
    int pos = inOverlap ? 2 : PointInLoops(loops, curve.GetPoint(m), tol, nullptr);
    // Neighbouring pieces of one class are one piece.
    if (!pieces.empty() && pieces.back().position == pos && pieces.back().t1 >= a - minPiece)
      pieces.back().t1 = b;
    else
      pieces.push_back({a, b, pos});
  }
  // A range too short to hold a piece is still classified, by its start point, so a non-empty
  // range never returns an empty vector.
  if (pieces.empty())
    pieces.push_back({r.low, r.high, PointInLoops(loops, curve.GetPoint(r.low), tol, nullptr)});
  return pieces;
}

CurveSides ClassifyCurve(const CCurve2d& curve, const Loops& loops, double tol) {
  CurveSides out;
  if (curve.GetRange().IsEmpty()) {
    out.failed = true;
    return out;
  }
  std::vector<CurvePiece> pieces = CutCurve(curve, loops, tol, &out.touch);
  // A curve shrunk to a point on the boundary is reported as touch, because on promises a piece of
  // positive length.
  bool zeroLength = pieces.size() == 1 && !(pieces[0].t1 > pieces[0].t0);
  for (const CurvePiece& p : pieces) {
    if (p.position == 1)
      out.inside = true;
    else if (p.position == 0)
      out.outside = true;
    else if (zeroLength)
      out.touch = true;
    else
      out.on = true;
  }
  return out;
}

CurveSides ClassifyLoops(const Loops& curves, const Loops& region, double tol) {
  CurveSides all;
  for (const CCoedgeList* loop : curves) {
    for (int i = 0; i < loop->CoedgeCount(); ++i) {
      const CCurve2d* c = loop->GetCurve(i);
      if (!c) continue;
      // Flags accumulate with OR, so a failed curve leaves the findings of the others in place and
      // failed must be read alongside them.
      CurveSides s = ClassifyCurve(*c, region, tol);
      all.inside |= s.inside;
      all.outside |= s.outside;
      all.on |= s.on;
      all.touch |= s.touch;
      all.failed |= s.failed;
    }
  }
  return all;
}

// lo and hi are widened, not set: the caller initialises them, and may pass the same pair for
// several curves to get their joint extent.
void SignedExtent(const CCurve2d& c, const CVec2<double>& p0, const CVec2<double>& d, double& lo,
                  double& hi) {
  auto s = [&](double t) { return d.Cross(c.GetPoint(t) - p0); };
  CInterval<double> r = c.GetRange();
  std::vector<double> ts = {r.low, r.high};
  Circle2 circle;
  if (c.Type() == kCurve2dLine) {
    // The ends are the extremes.
  } else if (isect::GetCircle2(c, circle)) {
    // A circle is farthest from the line where its radius is parallel to the line's normal, in
    // either sense. For d = (1, 0) these are the angles pi/2 and 3pi/2, and those the arc has no
    // parameter for are passed over.
    double phi = std::atan2(d.x, -d.y);  // the direction of the left normal (-d.y, d.x)
    for (double a : {phi, phi + kPi}) {
      double t;
      if (circle.ParamOfAngle(a, 0.0, t)) ts.push_back(t);
    }
  } else {
    const int n = 128;
    auto ds = [&](double t) { return d.Cross(c.GetFirstDer(t)); };
    double step = r.Length() / n, prev = ds(r.low);
    for (int i = 1; i <= n && step > 0; ++i) {
      double t = i == n ? r.high : r.low + step * i, cur = ds(t);
      // The distance is extreme where its derivative changes sign; prev is the derivative at t -
      // step, which Bisect needs as the sign of the lower end.
      if ((prev < 0) != (cur < 0)) ts.push_back(isect::Bisect(ds, t - step, t, prev));
      prev = cur;
    }
  }
  for (double t : ts) {
    double v = s(t);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

}  // namespace ormo::classify
