// Exact NURBS forms of lines and arcs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve2d_internal.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"

namespace ormo {

CNurbsCurve2d* CLine2d::NurbsCurve(const CInterval<double>& range) const {
  if (!(range.high > range.low)) return nullptr;
  CVec2<double> p0 = GetPoint(range.low), p1 = GetPoint(range.high);
  auto* c = new CNurbsCurve2d(1, {{p0.x, p0.y, 1}, {p1.x, p1.y, 1}},
                              {range.low, range.low, range.high, range.high});
  if (c->IsDegenerate()) {
    c->Free();
    return nullptr;
  }
  return c;
}

// One rational quadratic span per quarter turn or less (The NURBS Book, A7.1): the middle
// control point lies on the bisector at r / cos(θ/2) with weight cos(θ/2). The knots are the
// arc-length parameters of the span ends.
CNurbsCurve2d* CArc2d::NurbsCurve(const CInterval<double>& range) const {
  if (IsDegenerate() || !(range.high > range.low)) return nullptr;
  double sweep = (range.high - range.low) / m_radius;
  if (!std::isfinite(sweep) || sweep > 4096 * kPi / 2) return nullptr;
  int spans = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2) - 1e-9)));
  double step = sweep / spans, w = std::cos(step / 2);
  std::vector<NurbsCtrlPt2d> pts;
  std::vector<double> knots(3, range.low);
  double phi0 = GetAngle(range.low);
  CVec2<double> p0 = GetPoint(range.low);
  pts.push_back({p0.x, p0.y, 1});
  for (int i = 0; i < spans; ++i) {
    double mid = phi0 + m_sign * (i + 0.5) * step;
    double t1 =
        i + 1 == spans ? range.high : range.low + (range.high - range.low) * (i + 1) / spans;
    CVec2<double> m = m_center + CVec2<double>(std::cos(mid), std::sin(mid)) * (m_radius / w);
    CVec2<double> e = GetPoint(t1);
    pts.push_back({m.x, m.y, w});
    pts.push_back({e.x, e.y, 1});
    knots.insert(knots.end(), i + 1 == spans ? 3 : 2, t1);
  }
  auto* c = new CNurbsCurve2d(2, pts, knots);
  if (c->IsDegenerate()) {
    c->Free();
    return nullptr;
  }
  return c;
}

}  // namespace ormo
