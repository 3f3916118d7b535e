#include "topology/planar.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spiral2d.h"
#include "topology/face_integrals.h"

namespace ormo::planar {
namespace {

// The rounding of a Gauss sum relative to the sum of its terms' sizes: a few hundred units in
// the last place, for the ten products per piece and the pieces added up.
constexpr double kAreaRoundingRatio = 1e-13;

// Half the integral of p x p' over [t0, t1] by 10-point Gauss rules on equal pieces, and in
// magnitude the same sum taken over the absolute values of the products, the size of the terms
// that cancel in it.
double AreaQuadrature(const CCurve2d& c, double t0, double t1, int pieces, double& magnitude) {
  double sum = 0.0;
  double size = 0.0;
  double h = (t1 - t0) / pieces;
  for (int k = 0; k < pieces; ++k) {
    double a = t0 + k * h;
    double mid = a + 0.5 * h;
    double part = 0.0;
    double partSize = 0.0;
    for (int i = 0; i < 10; ++i) {
      double t = mid + 0.5 * h * kGaussNodes[i];
      Pt p = c.GetPoint(t);
      Pt d = c.GetFirstDer(t);
      part += kGaussWeights[i] * (p.x * d.y - p.y * d.x);
      partSize += kGaussWeights[i] * (std::fabs(p.x * d.y) + std::fabs(p.y * d.x));
    }
    sum += part * 0.5 * h;
    size += partSize * 0.5 * std::fabs(h);
  }
  magnitude = 0.5 * size;
  return 0.5 * sum;
}

double Orient(const Pt& a, const Pt& b, const Pt& c) { return (b - a).Cross(c - a); }

double SegmentDistance(const Pt& p, const Pt& a, const Pt& b) {
  Pt ab = b - a;
  double l2 = ab.SquareLength();
  double t = l2 > 0 ? std::clamp((p - a) * ab / l2, 0.0, 1.0) : 0.0;
  return (a + ab * t - p).Length();
}

// The area terms of arcs and spirals in closed form: for P = c + r(t) D(phi(t)), with D turning
// at the rate phi' and D x dD/dphi = X x Y (the cross product of the frame's axes),
// integral of P x dP = c x (P1 - P0) + (X x Y) integral of r^2 phi' dt. False for other curves
// and degenerate ones.
bool ClosedAreaTerm(const CCurve2d& curve, double t0, double t1, double& term) {
  const int type = curve.Type();
  if (type != kCurve2dArc && type != kCurve2dSpiral) return false;
  Pt a = curve.StartPoint();
  Pt b = curve.EndPoint();
  if (auto arc = type == kCurve2dArc ? dynamic_cast<const CArc2d*>(&curve) : nullptr) {
    double r = arc->Radius();
    if (!(r > 0) || !std::isfinite(r)) return false;
    // phi' = s / r and r constant: r^2 phi' (t1 - t0) = s r (t1 - t0).
    term = 0.5 * (arc->CenterPt().Cross(b - a) + arc->ClockSign() * r * (t1 - t0));
    return std::isfinite(term);
  }
  if (auto spiral = type == kCurve2dSpiral ? dynamic_cast<const CSpiralLine2d*>(&curve) : nullptr) {
    CSpiralLine2d::SpiralLine2dStru s = spiral->GetSpiralLine2dStru();
    double r0 = s.startRadius, k = s.growth;
    if (!(r0 > 0) || !std::isfinite(r0) || !std::isfinite(k)) return false;
    // phi' = sense / r0, r = r0 + k t.
    double squares = r0 * r0 * (t1 - t0) + r0 * k * (t1 * t1 - t0 * t0) +
                     k * k * (t1 * t1 * t1 - t0 * t0 * t0) / 3;
    term = 0.5 * (s.centre.Cross(b - a) + s.xAxis.Cross(s.yAxis) * (s.direction / r0) * squares);
    return std::isfinite(term);
  }
  return false;
}

}  // namespace

CBox2<double> CurveBox(const CCurve2d& curve) {
  if (typeid(curve) != typeid(CLine2d)) return curve.Box();
  // A line's box from the points GetPoint gives at the ends of its range, as its Box has it.
  const CLine2d& line = static_cast<const CLine2d&>(curve);
  CBox2<double> box;
  box.Add(line.Pos() + line.Dir() * line.StartT());
  box.Add(line.Pos() + line.Dir() * line.EndT());
  return box;
}

double CurveAreaTerm(const CCurve2d& curve) {
  double t0 = curve.StartT();
  double t1 = curve.EndT();
  if (!std::isfinite(t0) || !std::isfinite(t1)) return 0.0;
  // The kernel's own lines without the virtual calls: the points GetPoint gives.
  if (typeid(curve) == typeid(CLine2d)) {
    const CLine2d& line = static_cast<const CLine2d&>(curve);
    return 0.5 * (line.Pos() + line.Dir() * t0).Cross(line.Pos() + line.Dir() * t1);
  }
  if (curve.Type() == kCurve2dLine) {
    Pt a = curve.StartPoint();
    Pt b = curve.EndPoint();
    return 0.5 * a.Cross(b);
  }
  if (t1 == t0) return 0.0;
  double closed = 0;
  if (ClosedAreaTerm(curve, t0, t1, closed)) return closed;
  // Piece by piece between the curve's knots (and eighths of a turn), where the integrand is
  // one smooth piece: across a knot of a C1 spline refining would converge slowly.
  std::vector<double> ends{t0};
  brep::CurveBreaks(curve, t0, t1, ends);
  ends.push_back(t1);
  // A piece has settled when two refinements agree to 1e-15 of the result, or to the rounding
  // of the terms it is summed from: far from the origin p x p' is a large product that cancels
  // to a small term, and its rounding never falls below 1e-15 of that term however fine the
  // pieces (the refinement would run to its end on every piece).
  double total = 0.0;
  for (size_t s = 1; s < ends.size(); ++s) {
    double magnitude = 0.0;
    double prev = AreaQuadrature(curve, ends[s - 1], ends[s], 1, magnitude);
    for (int pieces = 2; pieces <= 1024; pieces *= 2) {
      double next = AreaQuadrature(curve, ends[s - 1], ends[s], pieces, magnitude);
      const double change = std::fabs(next - prev);
      const bool settled = change <= 1e-15 * std::max(1.0, std::fabs(next)) ||
                           change <= kAreaRoundingRatio * magnitude;
      prev = next;
      if (settled) break;
    }
    total += prev;
  }
  return total;
}

void SampleCurve(const CCurve2d& curve, std::vector<Pt>& out, bool withStart) {
  double t0 = curve.StartT();
  double t1 = curve.EndT();
  if (withStart) out.push_back(curve.StartPoint());
  if (curve.Type() == kCurve2dLine || !(t1 > t0) || !std::isfinite(t1 - t0)) {
    out.push_back(curve.EndPoint());
    return;
  }
  // Depth-first bisection of four initial pieces, at most 2^9 pieces each.
  struct Piece {
    double a;
    double b;
    int depth;
  };
  std::vector<Piece> stack;
  for (int k = 3; k >= 0; --k)
    stack.push_back({t0 + (t1 - t0) * k / 4, t0 + (t1 - t0) * (k + 1) / 4, 0});
  while (!stack.empty()) {
    Piece p = stack.back();
    stack.pop_back();
    Pt pa = curve.GetPoint(p.a);
    Pt pb = curve.GetPoint(p.b);
    Pt pm = curve.GetPoint(0.5 * (p.a + p.b));
    Pt da = curve.GetFirstDer(p.a);
    Pt db = curve.GetFirstDer(p.b);
    double chord = (pb - pa).Length();
    double dev = SegmentDistance(pm, pa, pb);
    double la = da.Length();
    double lb = db.Length();
    double turn = (la > 0 && lb > 0) ? std::acos(std::clamp(da * db / (la * lb), -1.0, 1.0)) : 0;
    if (p.depth < 9 && (turn > 0.1 || dev > 0.01 * chord)) {
      double m = 0.5 * (p.a + p.b);
      stack.push_back({m, p.b, p.depth + 1});
      stack.push_back({p.a, m, p.depth + 1});
      continue;
    }
    out.push_back(pb);
  }
}

std::vector<Pt> LoopPolyline(const CCoedgeList& loop) {
  std::vector<Pt> pts;
  for (int i = 0; i < loop.CoedgeCount(); ++i) {
    const CCurve2d* c = loop.GetCurve(i);
    if (!c) continue;
    SampleCurve(*c, pts, pts.empty());
  }
  // Drop the closing point when it repeats the first one.
  if (pts.size() > 1 && (pts.back() - pts.front()).SquareLength() == 0.0) pts.pop_back();
  return pts;
}

int WindingNumber(const std::vector<Pt>& ring, const Pt& p) {
  int w = 0;
  size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt& a = ring[i];
    const Pt& b = ring[(i + 1) % n];
    if (a.y <= p.y) {
      if (b.y > p.y && Orient(a, b, p) > 0) ++w;
    } else if (b.y <= p.y && Orient(a, b, p) < 0) {
      --w;
    }
  }
  return w;
}

}  // namespace ormo::planar
