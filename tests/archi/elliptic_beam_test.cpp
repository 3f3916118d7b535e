#include <gtest/gtest.h>

#include <cmath>

#include "archi/elliptic_beam.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// The smallest radius of curvature of a plan arc

struct RadiusCase {
  const char* name;
  double a, b;
  double startAngle, endAngle;  // radians
  int sense;
  double radius;  // signed, the closed form
};

class PlanArcRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(PlanArcRadius, SmallestRadius) {
  const RadiusCase& c = GetParam();
  const CEllipse2d arc({100, -50}, {1, 0}, c.a, c.b, c.startAngle, c.endAngle, c.sense);
  EXPECT_NEAR(EllipseArcMinCurvatureRadius(&arc), c.radius, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Arcs, PlanArcRadius,
                         ::testing::Values(
                             // Through the angle 0 or pi: the vertex on the first axis, b^2 / a.
                             RadiusCase{"FullEllipse", 10, 5, 0, 2 * kPi, 1, 5.0 * 5 / 10},
                             RadiusCase{"ThroughPi", 10, 5, 0.5, 3.5, 1, 5.0 * 5 / 10},
                             RadiusCase{"ThroughZero", 10, 5, -0.5, 0.5, 1, 5.0 * 5 / 10},
                             // Between the vertices the sharper end decides: at angle t the
                             // curvature is a b / (a^2 sin^2 t + b^2 cos^2 t)^(3/2).
                             RadiusCase{"QuarterToThreeQuarters", 10, 5, kPi / 4, 3 * kPi / 4, 1,
                                        std::pow(100 * 0.5 + 25 * 0.5, 1.5) / 50},
                             RadiusCase{"Circle", 5, 5, 0.3, 2.0, 1, 5},
                             RadiusCase{"ClockwiseCircle", 5, 5, 0.3, 2.0, -1, -5},
                             RadiusCase{"ClockwiseEllipse", 10, 5, 0, 2 * kPi, -1, -5.0 * 5 / 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The lifted path

// The plan point of the path at t lies on the ellipse (x/a)^2 + (y/b)^2 = 1 about its centre.
double EllipseResidual(const V3& p, const V2& centre, double a, double b) {
  const double x = (p.x - centre.x) / a, y = (p.y - centre.y) / b;
  return x * x + y * y - 1;
}

TEST(NurbsPath, ShortArcIsSplitAndJoinedBeforeLifting) {
  // A 60 degree arc has three control points in its NURBS form.
  const CEllipse2d arc({0, 0}, {1, 0}, 10, 5, 0, kPi / 3, 1);
  Owned<CNurbsCurve3d> path(MakeNurbsPath3d(&arc, 100, 400));
  ASSERT_TRUE(path);
  const int n = path->CtrlPtCount();
  ASSERT_GE(n, 4);
  EXPECT_EQ(path->GetCtrlPt(0).z, 100);
  EXPECT_EQ(path->GetCtrlPt(1).z, 100);
  EXPECT_EQ(path->GetCtrlPt(n - 2).z, 400);
  EXPECT_EQ(path->GetCtrlPt(n - 1).z, 400);
  EXPECT_NEAR(path->StartPoint().z, 100, 1e-12);
  EXPECT_NEAR(path->EndPoint().z, 400, 1e-12);
  // The plan stays on the ellipse, from its start to its end.
  for (int i = 0; i <= 10; ++i) {
    const double t = path->StartT() + (path->EndT() - path->StartT()) * i / 10;
    EXPECT_NEAR(EllipseResidual(path->GetPoint(t), {0, 0}, 10, 5), 0, 1e-9) << "t = " << t;
  }
  EXPECT_NEAR(path->StartPoint().x, 10, 1e-9);
  EXPECT_NEAR(path->EndPoint().x, 10 * std::cos(kPi / 3), 1e-9);
  // Level at both ends.
  EXPECT_NEAR(path->StartVt().z, 0, 1e-12);
  EXPECT_NEAR(path->EndVt().z, 0, 1e-12);
}

TEST(NurbsPath, HeightsFollowTheControlPolygon) {
  const CEllipse2d arc({50, 20}, {0, 1}, 1000, 600, 0.2, 4.0, 1);
  Owned<CNurbsCurve3d> path(MakeNurbsPath3d(&arc, 0, 900));
  ASSERT_TRUE(path);
  const int n = path->CtrlPtCount();
  ASSERT_GE(n, 4);
  double total = 0;
  for (int i = 2; i <= n - 2; ++i) {
    const NurbsCtrlPt3d p = path->GetCtrlPt(i), q = path->GetCtrlPt(i - 1);
    total += std::hypot(p.x - q.x, p.y - q.y);
  }
  double run = 0;
  for (int i = 2; i <= n - 2; ++i) {
    const NurbsCtrlPt3d p = path->GetCtrlPt(i), q = path->GetCtrlPt(i - 1);
    run += std::hypot(p.x - q.x, p.y - q.y);
    EXPECT_NEAR(p.z, 900 * run / total, 1e-9);
  }
  EXPECT_NEAR(
      EllipseResidual(path->GetPoint((path->StartT() + path->EndT()) / 2), {50, 20}, 600, 1000), 0,
      1e-9);
}

TEST(NurbsPath, NullArc) { EXPECT_EQ(MakeNurbsPath3d(nullptr, 0, 1), nullptr); }

// ---------------------------------------------------------------------------------------------
// The smallest sampled radius of a space curve

TEST(MinCurvatureRadius, StraightAndCircular) {
  const CLine3d line(V3{0, 0, 0}, V3{10, 3, 4});
  EXPECT_EQ(MinCurvatureRadius(&line), 1e100);
  const CArc2d planArc({0, 0}, 250, 0.0, 2.0, 1);
  const CArc3d arc(V3{0, 0, 100}, V3{1, 0, 0}, V3{0, 1, 0}, &planArc);
  EXPECT_NEAR(MinCurvatureRadius(&arc), 250, 1e-9);
  EXPECT_EQ(MinCurvatureRadius(nullptr), 1e100);
}

}  // namespace
}  // namespace ormo
