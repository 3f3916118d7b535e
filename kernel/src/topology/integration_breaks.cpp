// Where the face integrals split curves and surfaces, so that each Gauss rule sees one smooth
// piece that turns by at most an eighth of a turn.
#include <algorithm>
#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/torus.h"
#include "topology/face_integrals.h"

namespace ormo::brep {
namespace {

constexpr double kEighthTurn = kPi / 4;  // rad

// No more pieces than this per curve or surface direction: past it the pieces grow longer.
constexpr int kMaxSteps = 1 << 16;

// Equal steps over (t0, t1) so that no step is longer than `step` (a length in parameter units).
void EqualSteps(double t0, double t1, double step, std::vector<double>& out) {
  const double span = std::fabs(t1 - t0);
  if (!(step > 0) || !std::isfinite(span) || !std::isfinite(step)) return;
  const double count = std::min<double>(kMaxSteps, std::ceil(span / step));
  const int n = static_cast<int>(count);
  for (int i = 1; i < n; ++i) out.push_back(t0 + (t1 - t0) * i / n);
}

// The knots strictly inside (t0, t1), each once; rational splines get their spans halved, the
// quotient being less smooth than a polynomial piece.
void KnotBreaks(const std::vector<double>& knots, bool rational, double t0, double t1,
                std::vector<double>& out) {
  double previous = t0;
  auto add = [&](double k) {
    if (!(k > t0 && k < t1)) return;
    if (!out.empty() && !(k > out.back())) return;
    if (rational) out.push_back(0.5 * (previous + k));
    out.push_back(k);
    previous = k;
  };
  for (double k : knots) add(k);
  if (rational && t1 > previous) out.push_back(0.5 * (previous + t1));
}

}  // namespace

namespace {

// What splits a curve: nothing on a line; on arcs, ellipses and spirals, whose parameter is an
// angle times a radius, steps of an eighth of a turn at that radius; on B-splines their knots.
// Curves of any other kind take sixteen equal steps.
struct SplitRule {
  bool straight = false;
  double turnRadius = 0;
  const std::vector<double>* knots = nullptr;
  bool rational = false;
};

SplitRule RuleOf(const CCurve2d& c) {
  switch (c.Type()) {
    case kCurve2dLine:
      return {true};
    case kCurve2dArc:
      return {false, static_cast<const CArc2d&>(c).Radius()};
    case kCurve2dEllipse:
      return {false, static_cast<const CEllipse2d&>(c).Radius()};
    case kCurve2dSpiral:
      return {false, static_cast<const CSpiralLine2d&>(c).Radius()};
    case kCurve2dNurbs: {
      const auto& n = static_cast<const CNurbsCurve2d&>(c);
      return {false, 0, &n.Knots(), n.IsRational()};
    }
    default:
      return {};
  }
}

SplitRule RuleOf(const CCurve3d& c) {
  switch (c.Type()) {
    case kCurve3dLine:
      return {true};
    case kCurve3dArc:
    case kCurve3dPlaneCurve: {
      const CCurve2d* base = static_cast<const CPlaneCurve3d&>(c).GetCurve2d();
      return base ? RuleOf(*base) : SplitRule{true};
    }
    case kCurve3dEllipse:
      return {false, static_cast<const CEllipse3d&>(c).MajorRadius()};
    case kCurve3dSpiral:
      return {false, static_cast<const CSpiralLine&>(c).Radius()};
    case kCurve3dNurbs: {
      const auto& n = static_cast<const CNurbsCurve3d&>(c);
      return {false, 0, &n.Knots(), n.IsRational()};
    }
    default:
      return {};
  }
}

void Split(const SplitRule& rule, double t0, double t1, std::vector<double>& out) {
  if (rule.straight) return;
  if (t1 < t0) std::swap(t0, t1);
  const size_t first = out.size();
  if (rule.knots)
    KnotBreaks(*rule.knots, rule.rational, t0, t1, out);
  else
    EqualSteps(t0, t1, rule.turnRadius > 0 ? rule.turnRadius * kEighthTurn : (t1 - t0) / 16, out);
  std::sort(out.begin() + first, out.end());
}

}  // namespace

void CurveBreaks(const CCurve2d& curve, double t0, double t1, std::vector<double>& out) {
  Split(RuleOf(curve), t0, t1, out);
}

void CurveBreaks(const CCurve3d& curve, double t0, double t1, std::vector<double>& out) {
  Split(RuleOf(curve), t0, t1, out);
}

namespace {

// The breaks of a ruled surface along u: those of its first curve, and those of its second
// taken back through tau.
void RuledBreaks(const CRuledSurface& s, double u0, double u1, std::vector<double>& out) {
  if (s.Curve1()) CurveBreaks(*s.Curve1(), u0, u1, out);
  const double t0 = s.Tau(u0), t1 = s.Tau(u1), ratio = s.Tau(1) - s.Tau(0);
  if (s.Curve2() && ratio != 0 && std::isfinite(ratio)) {
    std::vector<double> second;
    CurveBreaks(*s.Curve2(), t0, t1, second);
    for (double t : second) out.push_back(u0 + (t - t0) / ratio);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// How the weights vary: along u (between the control points of a row of constant j), along v,
// and the ratio of the largest to the smallest. A direction along which they are constant
// keeps the surface polynomial there.
struct Weights {
  bool alongU = false, alongV = false;
  double ratio = 1;
};
Weights WeightsOf(const CNurbsSurface& n) {
  Weights w;
  double lo = HUGE_VAL, hi = 0;
  for (int i = 0; i < n.CtrlPtCountU(); ++i)
    for (int j = 0; j < n.CtrlPtCountV(); ++j) {
      const double weight = n.GetCtrlPt(i, j).weight;
      if (i > 0 && weight != n.GetCtrlPt(0, j).weight) w.alongU = true;
      if (j > 0 && weight != n.GetCtrlPt(i, 0).weight) w.alongV = true;
      lo = std::min(lo, weight);
      hi = std::max(hi, weight);
    }
  w.ratio = lo > 0 ? hi / lo : HUGE_VAL;
  return w;
}

// Weights within this ratio of each other keep a rational span's denominator far from zero:
// the ten-point rule on its halves integrates the volume to rounding (checked against the
// refined rule on the offset curves of free-form walls: 2e-16). Stronger weights are refined.
constexpr double kMildWeights = 4;

}  // namespace

namespace {

template <class Points>
bool MildWeights(const Points& points) {
  double lo = HUGE_VAL, hi = 0;
  for (const auto& p : points) {
    lo = std::min(lo, p.weight);
    hi = std::max(hi, p.weight);
  }
  return points.empty() || (lo > 0 && hi <= kMildWeights * lo);
}

// A curve whose pieces the rules integrate to rounding, and whose speed they integrate so too
// (a line, or an arc whose speed is constant).
bool PolynomialOrTrigonometric(const CCurve2d& c) {
  switch (c.Type()) {
    case kCurve2dLine:
    case kCurve2dArc:
    case kCurve2dEllipse:
    case kCurve2dSpiral:
      return true;
    case kCurve2dNurbs:
      return MildWeights(static_cast<const CNurbsCurve2d&>(c).CtrlPts());
    default:
      return false;
  }
}
bool PolynomialOrTrigonometric(const CCurve3d* c) {
  if (!c) return true;
  switch (c->Type()) {
    case kCurve3dArc:
    case kCurve3dPlaneCurve: {
      const CCurve2d* base = static_cast<const CPlaneCurve3d*>(c)->GetCurve2d();
      return !base || PolynomialOrTrigonometric(*base);
    }
    case kCurve3dNurbs:
      return MildWeights(static_cast<const CNurbsCurve3d*>(c)->CtrlPts());
    default:
      return true;
  }
}
bool ConstantSpeed(const CCurve2d& c) {
  return c.Type() == kCurve2dLine || c.Type() == kCurve2dArc;
}

}  // namespace

SurfacePieces PiecesOf(const CSurface& surface, const CBox2<double>& region) {
  SurfacePieces p;
  const double u0 = region.min.x, u1 = region.max.x, v0 = region.min.y, v1 = region.max.y;
  switch (surface.Type()) {
    case kSurfacePlane:
      p.innerPoints = 2;
      p.alongU = p.alongV = {true, true};
      break;
    case kSurfaceCylinder: {
      // O + d(u) + v Z: the integrands are of degree at most 1 in v; the area's is the speed
      // of d.
      const CCurve2d& d = *static_cast<const CCylinder&>(surface).GetDirectrix();
      CurveBreaks(d, u0, u1, p.u);
      p.innerPoints = 1;
      p.alongU = {PolynomialOrTrigonometric(d), ConstantSpeed(d)};
      p.alongV = {true, true};
      break;
    }
    case kSurfaceCone: {
      // Both forms are linear in v, the normal's length too: degree at most 3 in v. The angle
      // form leans along the base curve's unit normal, which is no polynomial on a free-form
      // base.
      const auto& b = static_cast<const CBevel&>(surface);
      const CCurve2d& d = *b.GetBaseCurve();
      CurveBreaks(d, u0, u1, p.u);
      // The apex, where the normal's length turns back.
      const double h = b.GetHeight();
      if (h > v0 && h < v1) p.v.push_back(h);
      p.innerPoints = 2;
      p.alongU = {b.IsAngleForm() ? ConstantSpeed(d) : PolynomialOrTrigonometric(d),
                  ConstantSpeed(d)};
      p.alongV = {true, true};
      break;
    }
    case kSurfaceTorus: {
      const auto& t = static_cast<const CTorus&>(surface);
      const CCurve2d& meridian = *t.GetDirectrix();
      EqualSteps(u0, u1, t.Radius() * kEighthTurn, p.u);
      CurveBreaks(meridian, v0, v1, p.v);
      p.innerPoints = meridian.Type() == kCurve2dLine ? 2 : 10;
      p.alongU = {true, true};
      p.alongV = {PolynomialOrTrigonometric(meridian), ConstantSpeed(meridian)};
      break;
    }
    case kSurfaceHelicoid: {
      // The area's integrand is the root of a quadratic in the radius: no rule is exact on it.
      const auto& h = static_cast<const CHelicoid&>(surface);
      CurveBreaks(*h.GetProfile(), u0, u1, p.u);
      EqualSteps(v0, v1, h.Radius() * kEighthTurn, p.v);
      p.alongU = {PolynomialOrTrigonometric(*h.GetProfile()), false};
      p.alongV = {true, false};
      break;
    }
    case kSurfaceNurbs: {
      // Polynomial spans of degree d in v (weights constant along v): the volume's moment is
      // of degree 4 d - 1 there, which the rule of 2 d points integrates exactly (ten points
      // up to d = 5).
      const auto& n = static_cast<const CNurbsSurface&>(surface);
      const Weights w = WeightsOf(n);
      KnotBreaks(n.KnotsU(), w.alongU, u0, u1, p.u);
      KnotBreaks(n.KnotsV(), w.alongV, v0, v1, p.v);
      p.innerPoints = w.alongV || n.DegreeV() > 2 ? 10 : 2 * n.DegreeV();
      const bool mild = w.ratio <= kMildWeights;
      p.alongU = {(!w.alongU || mild) && n.DegreeU() <= 5, false};
      p.alongV = {(!w.alongV || mild) && n.DegreeV() <= 5, false};
      break;
    }
    case kSurfaceRuled: {
      // (1 - v) c1 + v c2: the volume's moment is of degree 3 in v.
      const auto& r = static_cast<const CRuledSurface&>(surface);
      RuledBreaks(r, u0, u1, p.u);
      p.innerPoints = 2;
      p.alongU = {PolynomialOrTrigonometric(r.Curve1()) && PolynomialOrTrigonometric(r.Curve2()),
                  false};
      p.alongV = {true, false};
      break;
    }
    default:
      EqualSteps(u0, u1, (u1 - u0) / 8, p.u);
      EqualSteps(v0, v1, (v1 - v0) / 8, p.v);
      break;
  }
  return p;
}

namespace {

constexpr double kNodes1[1] = {0.0};
constexpr double kWeights1[1] = {2.0};
constexpr double kNodes2[2] = {-0.5773502691896257, 0.5773502691896257};
constexpr double kWeights2[2] = {1.0, 1.0};
constexpr double kNodes3[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
constexpr double kWeights3[3] = {0.5555555555555556, 0.8888888888888888, 0.5555555555555556};
constexpr double kNodes4[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                               0.8611363115940526};
constexpr double kWeights4[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                 0.3478548451374538};
constexpr double kNodes5[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                               0.9061798459386640};
constexpr double kWeights5[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                 0.4786286704993665, 0.2369268850561891};
constexpr double kNodes10[10] = {-0.9739065285171717, -0.8650633666889845, -0.6794095682990244,
                                 -0.4333953941292472, -0.1488743389816312, 0.1488743389816312,
                                 0.4333953941292472,  0.6794095682990244,  0.8650633666889845,
                                 0.9739065285171717};
constexpr double kWeights10[10] = {0.0666713443086881, 0.1494513491505806, 0.2190863625159820,
                                   0.2692667193099963, 0.2955242247147529, 0.2955242247147529,
                                   0.2692667193099963, 0.2190863625159820, 0.1494513491505806,
                                   0.0666713443086881};

}  // namespace

GaussRule Gauss(int n) {
  switch (n) {
    case 1:
      return {kNodes1, kWeights1, 1};
    case 2:
      return {kNodes2, kWeights2, 2};
    case 3:
      return {kNodes3, kWeights3, 3};
    case 4:
      return {kNodes4, kWeights4, 4};
    case 5:
      return {kNodes5, kWeights5, 5};
    default:
      return {kNodes10, kWeights10, 10};
  }
}

}  // namespace ormo::brep
