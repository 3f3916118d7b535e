#include <cmath>
#include <memory>

#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

struct CurveDeleter {
  void operator()(CCurve2d* c) const { c->Free(); }
};
using CurvePtr = std::unique_ptr<CCurve2d, CurveDeleter>;

// A copy of the curve moved by d to its left (to its right for d < 0), or null.
CurvePtr Offset(const CCurve2d& curve, double d) {
  CurvePtr c(curve.Clone());
  if (!c || (d != 0 && !c->Offset(d))) return nullptr;
  return c;
}

}  // namespace

CPolygon* GPolygonBuilder::CreatePolygon(const CCurve2d* curve, double left, double right) {
  if (!curve || !std::isfinite(left) || !std::isfinite(right)) return nullptr;
  if (left + right <= EffectiveTolerance(g_DistEpsilon, 0.0)) return nullptr;
  CurvePtr l = Offset(*curve, left);
  CurvePtr r = Offset(*curve, -right);
  if (!l || !r) return nullptr;

  CPolygon* polygon = new CPolygon;
  if (curve->IsClosed()) {
    // Two circles: the one that runs counter-clockwise round the band's outside first.
    CLoop* a = new CLoop;
    a->AddCurve(l.release(), false);
    CLoop* b = new CLoop;
    b->AddCurve(r.release(), false);
    if (std::fabs(a->Area()) < std::fabs(b->Area())) std::swap(a, b);
    if (a->Area() < 0) a->Reverse();
    if (b->Area() > 0) b->Reverse();
    polygon->AddLoop(a, true);
    polygon->AddLoop(b, true);
    return polygon;
  }
  // Right offset forward, across at the end, left offset backward, across at the start.
  CVec2<double> rs = r->StartPoint(), re = r->EndPoint();
  CVec2<double> ls = l->StartPoint(), le = l->EndPoint();
  l->Reverse();
  CLoop* loop = new CLoop;
  loop->AddCurve(r.release(), false);
  loop->AddCurve(new CLine2d(re, le), false);
  loop->AddCurve(l.release(), false);
  loop->AddCurve(new CLine2d(ls, rs), false);
  polygon->AddLoop(loop, true);
  return polygon;
}

}  // namespace ormo
