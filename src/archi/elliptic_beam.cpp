// GArchiBodyBuilder: beams swept along an elliptic plan arc while rising linearly.
#include "archi/elliptic_beam.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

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

// The beam of both EllipseBeam forms. sided: the frame form, whose tests look at the side of
// the section that lies towards the centre of curvature; the form with two elevations looks at
// the section's +x side only.
CBody* BuildEllipseBeam(const CPolygon* section, const CEllipse2d* arc, double z0, double z1,
                        bool sided) {
  ErrorCode error;
  if (!section || !arc || !section->IsValid(0x101F) || section->IsEmpty()) return nullptr;
  if (!IsModelBox(section->Box()) || !IsModelCurve(arc) || !IsModelCoordinate(z0) ||
      !IsModelCoordinate(z1) || !IsModelLength(z1 - z0))
    return nullptr;
  CInterval<double> ix, iy;
  if (!ProjectPolygonToXAxis(section, ix) || !ProjectPolygonToYAxis(section, iy)) {
    error.code = 2;
    error.subCode = 1;
    return nullptr;
  }
  // The section must not reach past the plan arc's centre of curvature.
  const double r = EllipseArcMinCurvatureRadius(arc);
  const bool crossing = sided ? (r > 0 && ix.high - r > 1e-12) || (r <= 0 && r - ix.low > 1e-12)
                              : ix.high - r > 1e-12;
  if (crossing) {
    error.code = 3;
    error.message = kMsgLocalSelfIntersection;
    return nullptr;
  }
  // The kernel's sweeps read the section and leave it as it is.
  CPolygon* shape = const_cast<CPolygon*>(section);
  GBodyBuilder builder(true, true);
  const double a = arc->MajorRadius(), b = arc->MinorRadius();
  if (std::fabs(a - b) < g_DistEpsilon) {
    // A circle: the spiral sweep, starting on the axis from the centre to the arc's start. The
    // start angle is the arc's own (t0 / a turning counter-clockwise, -t0 / a clockwise).
    const double start = arc->GetAngle(arc->StartT());
    const CVec2<double> u = arc->XAxis();
    const CVec3<double> x{u.x * std::cos(start) - u.y * std::sin(start),
                          u.y * std::cos(start) + u.x * std::sin(start), 0};
    const CVec3<double> z{0, 0, 1};
    const CCoord3<double> frame({arc->CenterPt().x, arc->CenterPt().y, z0}, x, z ^ x, z);
    return builder.SpiralBody(shape, frame, a, b, std::fabs(arc->EndT() - arc->StartT()) / a,
                              z1 - z0, arc->Orientation() != 1, nullptr);
  }
  CNurbsCurve3d* path = MakeNurbsPath3d(arc, z0, z1);
  if (!path) return nullptr;
  ScopeGuard releasePath([&] { path->Free(); });
  // Nor past the lifted path's, measured from the path to the section's farthest corner on the
  // inner side.
  const double r3 = MinCurvatureRadius(path);
  double m, reach;
  if (sided) {
    m = arc->Orientation() == 1 ? ix.high : -ix.low;
    const double up = std::max(std::fabs(iy.low), std::fabs(iy.high));
    reach = std::sqrt(up * up + m * m);
  } else {
    m = ix.high;
    reach = std::sqrt(iy.high * iy.high + m * m);
  }
  if (m > 1e-12 && reach - r3 > 1e-12) {
    error.code = 3;
    error.message = kMsgSweepDeformed;
    return nullptr;
  }
  return builder.SweepBody(shape, std::vector<CCurve3d*>{path}, CVec3<double>{0, 0, 1},
                           kSweepKeepReference, nullptr);
}

}  // namespace

CBody* GArchiBodyBuilder::EllipseBeam(const CPolygon* section, const CCoord3<double>& frame,
                                      const CEllipse2d* arc, double z1) {
  return BuildEllipseBeam(section, arc, frame.origin.z, z1, true);
}

CBody* GArchiBodyBuilder::EllipseBeam(const CPolygon* section, const CEllipse2d* arc, double z0,
                                      double z1) {
  return BuildEllipseBeam(section, arc, z0, z1, false);
}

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
