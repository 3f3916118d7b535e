/*
 * Maps, projects, merges, samples and intersects planar curves. Projection between planes is
 * reduced to a 2-D affine map by CarryMap, and AffineImage then picks the way to apply it by curve
 * type, keeping the type where it can. Sampling halves pieces of the parameter range recursively
 * until they are flat enough. Curves returned are new objects owned by the caller, and the inputs
 * stay unchanged.
 */
#include "ormo/kernel/curve_utils.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace geom {

// The rows are the images of the x axis, the y axis and the origin, which is the layout for row
// vectors multiplied from the left. The third column keeps what the default constructor puts
// there.
CMatrix3<double> ToMatrix(const Affine2& m) {
  CMatrix3<double> r;
  r(0, 0) = m.a;
  r(0, 1) = m.b;
  r(1, 0) = m.c;
  r(1, 1) = m.d;
  r(2, 0) = m.e;
  r(2, 1) = m.f;
  return r;
}

namespace {

// The ellipse (or circle) c + A·(cos ψ, sin ψ), ψ = ψref + s·t/R over [t0, t1], mapped by m. The
// image is c' + M·(cos ψ, sin ψ) with M = L·A; its axes are the eigenvectors of M·Mᵀ (semi-axes the
// square roots of the eigenvalues), and its angle θ runs as θ0 + ε·ψ with ε the sign of det M, so
// the new parameter is linear in the old one.
CCurve2d* EllipseImage(const CVec2<double>& c, const CVec2<double>& a1, const CVec2<double>& a2,
                       double psiRef, int s, double R, const CInterval<double>& range,
                       const Affine2& m) {
  CVec2<double> m1 = m.Vector(a1), m2 = m.Vector(a2);
  // p, q, r are the entries of the symmetric matrix M·Mᵀ, with q off the diagonal. Its eigenvalues
  // are mean ± disc, and rounding may push the smaller one just below zero, hence the max before
  // the root.
  double p = m1.x * m1.x + m2.x * m2.x, q = m1.x * m1.y + m2.x * m2.y,
         r = m1.y * m1.y + m2.y * m2.y;
  double mean = (p + r) / 2, disc = std::hypot((p - r) / 2, q);
  double l1 = mean + disc, l2 = std::max(mean - disc, 0.0);
  double a = std::sqrt(l1), b = std::sqrt(l2);
  // An image squeezed to a segment has no usable minor axis; the division by b below relies on
  // this test.
  if (!(b > 1e-12 * a) || !std::isfinite(a)) return nullptr;
  // Both vectors are eigenvectors for l1, but either may vanish: p = 4, q = 0, r = 1 gives (3, 0)
  // and (0, 0). The longer one is the accurate choice. For a circle both are zero and any
  // direction serves, so that of m1 is used.
  CVec2<double> u0(l1 - r, q), u1(q, l1 - p);
  CVec2<double> u = UnitOrZero(u0.SquareLength() > u1.SquareLength() ? u0 : u1);
  if (u.x == 0 && u.y == 0) u = UnitOrZero(m1);
  double eps = m1.Cross(m2) < 0 ? -1 : 1;
  // The angle of m1, the image of the point at ψ = 0, on the new axes.
  double theta0 = std::atan2((m1 * u.Perp()) / b, (m1 * u) / a);
  // Parameters are angles times the major radius. A unit arc with s = 1 and ψref = 0 over [0, 1],
  // stretched by 2 along x, has a = 2, b = 1, θ0 = 0 and the new range [0, 2].
  auto map = [&](double t) { return s * a * (eps * theta0 + psiRef) + a / R * t; };
  CInterval<double> span(map(range.low), map(range.high));
  int sense = static_cast<int>(eps) * s;
  // A circle again (an ellipse mapped back, say): the arc whose angle is measured from u.
  if (a - b <= 1e-9 * a) return new CArc2d(m.Point(c), a, span, sense, std::atan2(u.y, u.x));
  return new CEllipse2d(m.Point(c), u, a, b, span, sense);
}

}  // namespace

CCurve2d* AffineImage(const CCurve2d& curve, const Affine2& m, bool exact) {
  double norm = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
  // Dividing out the squared norm makes the test independent of scale: a uniform scaling by 1e-9
  // passes, while squeezing one axis by 1e-13 counts as singular.
  if (!(std::fabs(m.Det()) > 1e-12 * norm * norm) || curve.IsDegenerate()) return nullptr;
  double k, angle;
  bool mirror;
  bool similar = ToSimilarity(m, k, angle, mirror);
  int type = curve.Type();
  // These cases stay within the curve's own type, so a transformed clone is enough. A similarity
  // keeps arcs and spirals what they are; lines and NURBS curves survive any affine map.
  if (similar || type == kCurve2dLine || type == kCurve2dNurbs) {
    CCurve2d* r = curve.Clone();
    if (r->Transform(ToMatrix(m))) return r;
    r->Free();
    return nullptr;
  }
  if (type == kCurve2dArc) {
    const auto& arc = static_cast<const CArc2d&>(curve);
    double rad = arc.Radius();
    return EllipseImage(arc.CenterPt(), {rad, 0}, {0, rad}, arc.RefAngle(), arc.ClockSign(), rad,
                        arc.GetRange(), m);
  }
  if (type == kCurve2dEllipse) {
    const auto& e = static_cast<const CEllipse2d&>(curve);
    return EllipseImage(e.CenterPt(), e.XAxis() * e.MajorRadius(),
                        e.XAxis().Perp() * e.MinorRadius(), 0, e.ClockSign(), e.MajorRadius(),
                        e.GetRange(), m);
  }
  // What is left is a type whose image under a shear or uneven scaling has no form of its own
  // here. Its NURBS form is mapped instead, unless the caller insists on an exact result.
  if (exact) return nullptr;
  CNurbsCurve2d* fit = curve.NurbsCurve();
  if (fit && fit->Transform(ToMatrix(m))) return fit;
  if (fit) fit->Free();
  return nullptr;
}

}  // namespace geom

// Returns one curve covering both when second continues first. The checks run from general to
// specific: gap, lengths, tangents, then the carrier line or circle. The result is a clone of
// first with its end moved, so position, radius and start come from first and deviations of second
// within tolerance are dropped.
bool CurveMerger::MergeCurves(const CCurve2d* first, const CCurve2d* second, CCurve2d*& out) const {
  out = nullptr;
  if (!first || !second || first->IsDegenerate() || second->IsDegenerate()) return false;
  CVec2<double> end = first->EndPoint();
  double dist = EffectiveTolerance(m_option.distTol, end.Length());
  double ang = EffectiveTolerance(m_option.angleTol, 0);
  if ((second->StartPoint() - end).Length() > dist) return false;
  if (first->Length() <= dist) return false;
  // Handled before the tangent and type checks, so a tiny second piece of any type is absorbed
  // whatever its direction.
  if (second->Length() <= dist) {
    if (!m_option.absorbZeroLength) return false;
    out = first->Clone();
    return true;
  }
  CVec2<double> ta = first->EndVt(), tb = second->StartVt();
  // Applies even with checkTangent off: a second curve that doubles back or leaves at a right
  // angle is never merged.
  if (!(ta * tb > 0)) return false;
  if (m_option.checkTangent && std::atan2(std::fabs(ta.Cross(tb)), ta * tb) > ang) return false;
  int t1 = first->Type(), t2 = second->Type();
  bool lines = m_option.mode == 0 || m_option.mode == 2;
  bool arcs = m_option.mode == 1 || m_option.mode == 2;
  if (t1 == kCurve2dLine && t2 == kCurve2dLine && lines) {
    const auto* l = static_cast<const CLine2d*>(first);
    CVec2<double> e2 = second->EndPoint();
    // The end of second must lie on the infinite line of first. Its start is already known to be
    // near, so both ends are covered.
    if (std::fabs(l->Dir().Cross(e2 - l->Pos())) > dist) return false;
    CCurve2d* r = first->Clone();
    r->SetEndT(l->GetNearestT(e2, dist));
    out = r;
    return true;
  }
  if (t1 == kCurve2dArc && t2 == kCurve2dArc && arcs) {
    const auto* a = static_cast<const CArc2d*>(first);
    const auto* b = static_cast<const CArc2d*>(second);
    if (a->ClockSign() != b->ClockSign() || (a->CenterPt() - b->CenterPt()).Length() > dist ||
        std::fabs(a->Radius() - b->Radius()) > dist)
      return false;
    // Parameters on an arc are lengths, so the spans add up directly. With radius 10 and an angle
    // tolerance of 0.01 a sum from 62.73 counts as closed, and 63 is cut to the full 62.83 so that
    // the arc does not overlap itself.
    double span = a->Length() + b->Length(), full = kTwoPi * a->Radius();
    if (span >= (kTwoPi - ang) * a->Radius()) {
      if (!m_option.allowClosed) return false;
      span = std::min(span, full);
    }
    CCurve2d* r = first->Clone();
    r->SetEndT(first->StartT() + span);
    out = r;
    return true;
  }
  return false;
}

namespace {

// The affine map of 2-D coordinates in src's XY plane, carried along dir onto tgt's XY plane, to
// tgt's 2-D coordinates; false when dir is parallel to that plane.
bool CarryMap(const CCoord3<double>& src, const CCoord3<double>& tgt, const CVec3<double>& dir,
              geom::Affine2& m) {
  // Only the line along dir matters, not its length or sign, because dir is divided by dn below.
  // The threshold is relative to the length of dir for the same reason.
  CVec3<double> n = geom::UnitOrZero(tgt.X ^ tgt.Y);
  double dn = dir * n;
  if (!(std::fabs(dn) > 1e-12 * dir.Length()) || !std::isfinite(dn)) return false;
  auto carry = [&](const CVec3<double>& p) {  // world point onto tgt's plane, in tgt's 2-D
    // For the target plane z = 0, dir (1, 0, -1) and p (0, 0, 5), dn is -1 and q becomes (5, 0,
    // 0).
    CVec3<double> q = p - dir * (((p - tgt.origin) * n) / dn);
    CVec3<double> d = q - tgt.origin;
    return CVec2<double>(d * tgt.X, d * tgt.Y);
  };
  // An affine map is fixed by the images of the origin and the two unit points, so three carried
  // points suffice. Subtracting o leaves the linear part.
  CVec2<double> o = carry(src.origin);
  CVec2<double> x = carry(src.origin + src.X) - o, y = carry(src.origin + src.Y) - o;
  m = {x.x, x.y, y.x, y.y, o.x, o.y};
  return true;
}

}  // namespace

CCurve2d* ProjectCurve2d(const CCoord3<double>& from, const CCurve2d* curve,
                         const CCoord3<double>& to, bool exact) {
  // The normal of the target plane as direction makes this the perpendicular projection.
  return OrientProjectCurve2d(from, curve, to, to.X ^ to.Y, exact);
}

CCurve2d* OrientProjectCurve2d(const CCoord3<double>& src, const CCurve2d* curve,
                               const CCoord3<double>& tgt, const CVec3<double>& dir, bool exact) {
  geom::Affine2 m;
  if (!curve || !CarryMap(src, tgt, dir, m)) return nullptr;
  return geom::AffineImage(*curve, m, exact);
}

namespace {

double DistanceToSegment(const CVec2<double>& q, const CVec2<double>& a, const CVec2<double>& b) {
  CVec2<double> d = b - a;
  double l2 = d.SquareLength();
  // Clamping keeps the foot point on the segment, and a segment of zero length is treated as the
  // point a.
  double f = l2 > 0 ? std::clamp((q - a) * d / l2, 0.0, 1.0) : 0.0;
  return (q - (a + d * f)).Length();
}

struct Sampler {
  const CCurve2d& curve;
  double chordTol, angleTol;
  std::vector<double>& ts;
  size_t reserve = 0;  // samples still owed to later pieces and to open recursion levels
  static constexpr size_t kMaxSamples = 100000;

  bool Flat(double a, double b) const {
    CVec2<double> pa = curve.GetPoint(a), pb = curve.GetPoint(b);
    // The quarter points catch an S-shaped piece whose middle happens to lie on the chord.
    for (double f : {0.25, 0.5, 0.75})
      if (DistanceToSegment(curve.GetPoint(a + (b - a) * f), pa, pb) > chordTol) return false;
    CVec2<double> ta = geom::UnitOrZero(curve.GetFirstDer(a));
    CVec2<double> tb = geom::UnitOrZero(curve.GetFirstDer(b));
    return std::atan2(std::fabs(ta.Cross(tb)), ta * tb) <= angleTol;
  }

  // Appends only the end b, since a is already in the list. Going left before right therefore
  // yields increasing parameters without repeats at the joints.
  void Refine(double a, double b, int depth) {
    // Once the budget is nearly used up, each open piece adds just its end. At most 30 right
    // halves can be waiting at depth 30, which the 32 covers, so the total stays within
    // kMaxSamples.
    if (depth <= 0 || ts.size() + reserve + 32 >= kMaxSamples || Flat(a, b)) {
      ts.push_back(b);
      return;
    }
    double m = 0.5 * (a + b);
    Refine(a, m, depth - 1);
    Refine(m, b, depth - 1);
  }
};

}  // namespace

bool Curve2dDiscreteInfo(const CCurve2d* curve, std::vector<CurvePoint2d>& samples, double chordTol,
                         double angleTol, int minCount, bool withDerivatives) {
  samples.clear();
  if (!curve || curve->IsDegenerate()) return false;
  double t0 = curve->StartT(), t1 = curve->EndT();
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 >= t0)) return false;
  std::vector<double> ts = {t0};
  // A minCount of 5 gives 4 starting pieces and so at least 5 samples.
  int pieces = std::clamp(minCount - 1, 1, 99000);
  Sampler s{*curve, EffectiveTolerance(chordTol, curve->Box().Diagonal()),
            EffectiveTolerance(angleTol, 0), ts};
  if (t1 > t0) {
    for (int i = 0; i < pieces; ++i) {
      // Both ends come from the same formula, so neighbouring pieces meet at the same parameter,
      // and the last one ends exactly at t1.
      double a = t0 + (t1 - t0) * i / pieces,
             b = i + 1 == pieces ? t1 : t0 + (t1 - t0) * (i + 1) / pieces;
      s.reserve = pieces - i - 1;
      s.Refine(a, b, 30);
    }
  } else {
    // A range of zero length still yields two samples, both at the same parameter.
    ts.push_back(t1);
  }
  samples.resize(ts.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    CurvePoint2d& p = samples[i];
    p.t = ts[i];
    p.point = curve->GetPoint(p.t);
    if (withDerivatives) {
      p.d1 = curve->GetFirstDer(p.t);
      p.d2 = curve->GetSecondDer(p.t);
      p.k = curve->GetCurvature(p.t);
    }
  }
  return true;
}

// Solves l1.Pos + s·d1 = l2.Pos + s2·d2 by crossing with d2 and with d1. From (0, 0) along x and
// (3, -2) along y, the result is s = 3, s2 = 2. The lines are taken as infinite, so the caller
// must compare s and s2 with the ranges; for parallel lines both stay untouched.
bool LineLineInter(const CLine2d& l1, const CLine2d& l2, double& s, double& s2) {
  CVec2<double> d1 = l1.Dir(), d2 = l2.Dir();
  double cross = d1.Cross(d2);
  if (!(std::fabs(cross) > EffectiveTolerance(g_ParallelEpsilon, 0))) return false;
  CVec2<double> w = l2.Pos() - l1.Pos();
  s = w.Cross(d2) / cross;
  s2 = w.Cross(d1) / cross;
  return true;
}

}  // namespace ormo
