// GArchiBodyBuilder: beams swept along an elliptic plan arc while rising linearly.
#include "archi/elliptic_beam.h"

#include <cmath>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"

namespace ormo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// The angle brought into [0, 2 pi] with a slack of 1e-12 either side; an angle already within
// the slack is left alone. Far angles are first reduced by whole turns, so the loops below run
// at most once or twice.
double IntoOneTurn(double angle) {
  if (!std::isfinite(angle)) return angle;
  if (std::fabs(angle) > 64 * kTwoPi) angle = std::fmod(angle, kTwoPi);
  while (angle < -1e-12) angle += kTwoPi;
  while (angle > kTwoPi + 1e-12) angle -= kTwoPi;
  return angle;
}

}  // namespace

double EllipseArcMinCurvatureRadius(const CEllipse2d* arc) {
  if (!arc) return 1e100;
  const double a = arc->MajorRadius();
  const double s = IntoOneTurn(arc->StartT() / a);
  const double e = IntoOneTurn(arc->EndT() / a);
  // Through the angle 0 (the range wraps) or through pi: the sharpest point is the vertex on
  // the first axis.
  if (s - e > 1e-12 || (kPi - s > 1e-12 && e - kPi > 1e-12)) return 1 / arc->GetCurvature(0.0);
  const double k0 = arc->StartCurvature();
  const double k1 = arc->EndCurvature();
  return 1 / (k0 - k1 > 1e-12 ? k0 : k1);
}

CNurbsCurve3d* MakeNurbsPath3d(const CEllipse2d* arc, double z0, double z1) {
  if (!arc) return nullptr;
  const double t0 = arc->StartT(), t1 = arc->EndT();
  CNurbsCurve2d* plan = arc->NurbsCurve(CInterval<double>(t0, t1));
  ScopeGuard releasePlan([&] { ReleaseObject(plan); });
  if (!plan || plan->CtrlPtCount() == 0) return nullptr;
  // Too few control points to keep two level ones at each end: split at the middle and join.
  if (plan->CtrlPtCount() < 4) {
    const double mid = (t0 + t1) / 2;
    ReleaseAndForget(plan);
    plan = arc->NurbsCurve(CInterval<double>(t0, mid));
    CNurbsCurve2d* second = arc->NurbsCurve(CInterval<double>(mid, t1));
    ScopeGuard releaseSecond([&] { ReleaseObject(second); });
    if (!plan || !second || !plan->MergeCurve_G1(second, g_DistEpsilon)) return nullptr;
  }
  const int n = plan->CtrlPtCount();
  const std::vector<NurbsCtrlPt2d>& points = plan->CtrlPts();
  auto leg = [&points](int i) {
    return std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  };
  // The plan length of the control polygon without its first and last legs.
  double length = 0;
  for (int i = 2; i <= n - 2; ++i) length += leg(i);
  if (!(std::fabs(length) >= 1e-12)) return nullptr;

  const int degree = plan->Degree();
  const std::vector<double>& knots = plan->Knots();
  if (static_cast<int>(knots.size()) != n + degree + 1) return nullptr;
  CNurbsCurve3d* path = new CNurbsCurve3d(degree, n);
  double run = 0;
  for (int i = 0; i < n; ++i) {
    // The last two are set to z1 exactly; the run reaches the length there only up to rounding.
    double z = z0;
    if (i >= n - 2) {
      z = z1;
    } else if (i >= 2) {
      run += leg(i);
      z = z0 + (z1 - z0) * run / length;
    }
    path->SetCtrlPt(i, {points[i].x, points[i].y, z, points[i].weight});
  }
  for (int j = 0; j < n + degree + 1; ++j) path->SetKnot(j, knots[j]);
  return path;
}

double MinCurvatureRadius(const CCurve3d* curve) {
  if (!curve) return 1e100;
  const CInterval<double> range = curve->GetRange();
  const double step = (range.high - range.low) / 99;
  double radius = 1e100;
  for (int i = 0; i < 100; ++i) {
    const double t = i == 99 ? range.high : range.low + i * step;
    const double k = curve->GetCurvature(t);
    if (std::fabs(k) > 1e-12 && radius - 1 / k > 1e-12) radius = 1 / k;
  }
  return radius;
}

}  // namespace ormo
