#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "archi/elliptic_beam.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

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

// ---------------------------------------------------------------------------------------------
// EllipseBeam

// The messages, in the GBK code page.
const std::string kSelfIntersection =
    "\xbe\xd6\xb2\xbf\xb4\xe6\xd4\xda\xd7\xd4\xbd\xbb\xa3\xac\xd4\xec\xd0\xcd\xca\xa7\xb0\xdc!";
const std::string kSweepDeformed =
    "\xc8\xfd\xce\xac\xc9\xa8\xc3\xe8\xcc\xe5\xbe\xd6\xb2\xbf\xb4\xe6\xd4\xda\xb1\xe4"
    "\xd0\xce\xa3\xac\xd4\xec\xd0\xcd\xca\xa7\xb0\xdc!";

// A beam section: x across (towards the centre for a counter-clockwise arc), y up.
Owned<CPolygon> Section(double x0, double x1, double y0, double y1) {
  const V2 corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

CCoord3<double> At(double z) {
  CCoord3<double> f;
  f.origin = {0, 0, z};
  return f;
}

// A beam along a quarter turn, counter-clockwise (sense 1) or clockwise, with its section
// between x0 and x1 across the beam.
struct QuarterBeamCase {
  const char* name;
  int sense;
  double x0, x1;
};

// A flat beam on a circle of radius 5000 through a quarter turn: by Pappus, the section's area
// times the path of its centroid, at a - x_c from the centre (x_c measured towards it).
class CircleBeam : public ::testing::TestWithParam<QuarterBeamCase> {};

TEST_P(CircleBeam, SpiralSweep) {
  const QuarterBeamCase& c = GetParam();
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  // The quarter from the +x axis to the +y axis, or clockwise from +y to +x.
  const CEllipse2d arc({0, 0}, {1, 0}, 5000, 5000, c.sense == 1 ? 0 : kPi / 2,
                       c.sense == 1 ? kPi / 2 : 0, c.sense);
  Owned<CPolygon> section = Section(c.x0, c.x1, 0, 600);
  Owned<CBody> body(builder.EllipseBeam(section.get(), At(300), &arc, 300));
  ASSERT_TRUE(body);
  const double inward = c.sense * (c.x0 + c.x1) / 2;  // the centroid's distance towards the centre
  const double area = (c.x1 - c.x0) * 600;
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, kPi / 2 * area * (5000 - inward)}));
  // The beam lies over the quarter between the two axes, whichever way it runs.
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, 0, 1e-6);
  EXPECT_NEAR(box.min.y, 0, 1e-6);
  EXPECT_NEAR(box.min.z, 300, 1e-6);
  EXPECT_NEAR(box.max.z, 900, 1e-6);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(builder.FaceTags().empty());
  // The sweep reads the caller's section and leaves it where it was.
  EXPECT_EQ(section->Box().min, (V2{c.x0, 0}));
  EXPECT_EQ(section->Box().max, (V2{c.x1, 600}));
}

INSTANTIATE_TEST_SUITE_P(Beams, CircleBeam,
                         ::testing::Values(QuarterBeamCase{"Centred", 1, -200, 200},
                                           QuarterBeamCase{"Inside", 1, 0, 400},
                                           QuarterBeamCase{"ReachingFourFifths", 1, 3000, 4000},
                                           QuarterBeamCase{"ClockwiseCentred", -1, -200, 200},
                                           QuarterBeamCase{"ClockwiseReachingFourFifths", -1, -4000,
                                                           -3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A section swept along a helix of radius R rising c per radian through theta, held across
// the helix with x towards the axis and y along the binormal: the volume element is
// (1 - kappa x) dA ds, kappa = R / (R^2 + c^2), over the length theta sqrt(R^2 + c^2); x_c is the
// section's centroid towards the axis.
double HelicalBeamVolume(double R, double rise, double theta, double area, double xc) {
  const double c = rise / theta;
  const double pitch = R * R + c * c;
  return theta * std::sqrt(pitch) * area * (1 - R * xc / pitch);
}

// Both forms on rising circles of radius 5000, the section centred on the path or reaching from
// it towards the centre (the clockwise arc's centre lies on the section's -x side).
struct HelixCase {
  const char* name;
  CVec2<double> centre, axis;
  double startAngle, endAngle;  // radians
  int sense;
  bool frameForm;
  double x0, x1;
  double z0, z1;
};

void PrintTo(const HelixCase& c, std::ostream* os) { *os << c.name; }

class HelicalBeam : public ::testing::TestWithParam<HelixCase> {};

TEST_P(HelicalBeam, VolumeAlongTheHelix) {
  const HelixCase& c = GetParam();
  GArchiBodyBuilder builder;
  const CEllipse2d arc(c.centre, c.axis, 5000, 5000, c.startAngle, c.endAngle, c.sense);
  Owned<CPolygon> section = Section(c.x0, c.x1, 0, 600);
  Owned<CBody> body(c.frameForm ? builder.EllipseBeam(section.get(), At(c.z0), &arc, c.z1)
                                : builder.EllipseBeam(section.get(), &arc, c.z0, c.z1));
  ASSERT_TRUE(body);
  const double inward = c.sense * (c.x0 + c.x1) / 2;
  const double turn = std::fabs(c.endAngle - c.startAngle);
  EXPECT_TRUE(test::IsSolid(
      body.get(),
      {6, 12, HelicalBeamVolume(5000, c.z1 - c.z0, turn, (c.x1 - c.x0) * 600, inward)}));
  EXPECT_NEAR(body->Box().min.z, c.z0, 1e-6);
  EXPECT_TRUE(builder.FaceTags().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Beams, HelicalBeam,
    ::testing::Values(
        HelixCase{"Centred", {-3000, 2000}, {1, 0}, 0, kPi / 2, 1, true, -200, 200, 400, 2400},
        HelixCase{
            "TowardsTheCentre", {-3000, 2000}, {1, 0}, 0, kPi / 2, 1, true, 0, 400, 400, 2400},
        HelixCase{"TowardsTheCentreTwoElevations",
                  {-3000, 2000},
                  {1, 0},
                  0,
                  kPi / 2,
                  1,
                  false,
                  0,
                  400,
                  400,
                  2400},
        HelixCase{"ClockwiseTowardsTheCentre",
                  {-3000, 2000},
                  {1, 0},
                  kPi / 2,
                  0,
                  -1,
                  true,
                  -400,
                  0,
                  400,
                  2400},
        // 2.2 radians about an arc whose first axis is +y, rising 1500.
        HelixCase{"TurnedAxisTwoElevations",
                  {1000, -500},
                  {0, 1},
                  0.3,
                  2.5,
                  1,
                  false,
                  -200,
                  200,
                  100,
                  1600}),
    [](const auto& info) { return std::string(info.param.name); });

// The quarter of the ellipse a = 10000, b = 5000 from its first vertex: its sharpest radius is
// b^2 / a = 2500 at the start.
CEllipse2d QuarterEllipse() { return CEllipse2d({0, 0}, {1, 0}, 10000, 5000, 0, kPi / 2, 1); }

// The quarter ellipse's length, by Gauss-Legendre quadrature over 64 pieces. The sweeps along
// its lifted NURBS path hold their closed-form volumes within 2e-9 (tolerance 1e-7 below); the
// beams have six faces (the section's four sides and the two ends) and twelve edges.
double QuarterEllipseLength(double a, double b) {
  const double x[] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                      0.8611363115940526};
  const double w[] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                      0.3478548451374538};
  const int pieces = 64;
  const double h = kPi / 2 / pieces;
  double length = 0;
  for (int k = 0; k < pieces; ++k)
    for (int i = 0; i < 4; ++i) {
      const double t = (k + 0.5) * h + x[i] * h / 2;
      length += w[i] * h / 2 * std::hypot(a * std::sin(t), b * std::cos(t));
    }
  return length;
}

// A beam along the quarter ellipse, run counter-clockwise from the first vertex or clockwise
// back to it, its section between x0 and x1 across the path (x towards the centre for the
// counter-clockwise arc) and y0 and y1 up, starting at z0 and rising by rise. A planar sweep
// with the section across the path: the area times the length of the centroid's path, L - x_c
// times the tangent's turn (a quarter turn). Along the lifted path the sweep keeps the
// section's angle to the vertical: the path starts level, so every section stands in the
// vertical plane across the path and a rising beam is the flat beam sheared upwards, of the
// same volume (Cavalieri). Its ends lie in the planes x = 0 and y = 0.
struct EllipseBeamCase {
  const char* name;
  int sense;
  double x0, x1, y0, y1;
  double z0, rise;
};

void PrintTo(const EllipseBeamCase& c, std::ostream* os) { *os << c.name; }

class QuarterEllipseBeam : public ::testing::TestWithParam<EllipseBeamCase> {};

TEST_P(QuarterEllipseBeam, AlongTheNurbsPath) {
  const EllipseBeamCase& c = GetParam();
  GArchiBodyBuilder builder;
  const CEllipse2d arc =
      c.sense == 1 ? QuarterEllipse() : CEllipse2d({0, 0}, {1, 0}, 10000, 5000, kPi / 2, 0, -1);
  Owned<CPolygon> section = Section(c.x0, c.x1, c.y0, c.y1);
  Owned<CBody> body(builder.EllipseBeam(section.get(), At(c.z0), &arc, c.z0 + c.rise));
  ASSERT_TRUE(body);
  const double area = (c.x1 - c.x0) * (c.y1 - c.y0);
  const double inward = c.sense * (c.x0 + c.x1) / 2;
  EXPECT_TRUE(test::IsSolid(
      body.get(), {6, 12, area * (QuarterEllipseLength(10000, 5000) - inward * kPi / 2), 1e-7}));
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.x, 0, 1e-3);
  EXPECT_NEAR(box.min.y, 0, 1e-3);
  EXPECT_NEAR(box.min.z, c.z0 + c.y0, 1e-3);
  EXPECT_NEAR(box.max.z, c.z0 + c.rise + c.y1, 1e-3);
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_EQ(section->Box().min, (V2{c.x0, c.y0}));
  EXPECT_EQ(section->Box().max, (V2{c.x1, c.y1}));
}

INSTANTIATE_TEST_SUITE_P(
    Beams, QuarterEllipseBeam,
    ::testing::Values(
        // Flat, the section on the centre's side (+x, or -x for the clockwise arc).
        EllipseBeamCase{"Counterclockwise", 1, 0, 2000, 0, 400, 0, 0},
        EllipseBeamCase{"Clockwise", -1, -2000, 0, 0, 400, 0, 0},
        EllipseBeamCase{"RisingCentred", 1, -300, 300, 0, 500, 200, 1000},
        EllipseBeamCase{"RisingTowardsTheCentre", 1, 0, 600, -250, 250, 200, 1000},
        EllipseBeamCase{"RisingSteeplyTowardsTheCentre", 1, 0, 600, -250, 250, 200, 4000}),
    [](const auto& info) { return std::string(info.param.name); });

struct BeamErrorCase {
  const char* name;
  bool circle;     // the circle of radius 5000, else the quarter ellipse
  int sense;       // of the circle
  bool frameForm;  // EllipseBeam with the frame, else with the two elevations
  double x0, x1, y0, y1;
  double rise;
  const std::string* message;  // null: the beam is built
  double volume = 0;           // of the built beam, the closed form
};

void PrintTo(const BeamErrorCase& c, std::ostream* os) { *os << c.name; }

class BeamError : public ::testing::TestWithParam<BeamErrorCase> {};

TEST_P(BeamError, SectionAgainstTheCurvature) {
  const BeamErrorCase& c = GetParam();
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  const CEllipse2d circle({0, 0}, {1, 0}, 5000, 5000, 0, kPi / 2, c.sense);
  const CEllipse2d ellipse = QuarterEllipse();
  const CEllipse2d* arc = c.circle ? &circle : &ellipse;
  Owned<CPolygon> section = Section(c.x0, c.x1, c.y0, c.y1);
  Owned<CBody> body(c.frameForm ? builder.EllipseBeam(section.get(), At(0), arc, c.rise)
                                : builder.EllipseBeam(section.get(), arc, 0, c.rise));
  if (!c.message) {
    EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, c.volume, 1e-7}));
    EXPECT_TRUE(log.Records().empty());
    return;
  }
  EXPECT_FALSE(body);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Last().code, 3);
  EXPECT_EQ(log.Last().message, *c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Beams, BeamError,
    ::testing::Values(
        BeamErrorCase{"CircleSixFifths", true, 1, true, 3000, 6000, 0, 600, 0, &kSelfIntersection},
        BeamErrorCase{"CircleSixFifthsTwoElevations", true, 1, false, 3000, 6000, 0, 600, 0,
                      &kSelfIntersection},
        // Clockwise: the radius comes out -5000 and the -x side faces the centre. Clockwise from
        // the angle 0 to pi / 2 is three quarters of a turn: by Pappus, the section's centroid
        // runs 3 pi / 2 at 5000 - 3500.
        BeamErrorCase{"ClockwiseFourFifths", true, -1, true, -4000, -3000, 0, 600, 0, nullptr,
                      3 * kPi / 2 * (1000.0 * 600.0) * (5000 - 3500)},
        BeamErrorCase{"ClockwiseSixFifths", true, -1, true, -6000, -3000, 0, 600, 0,
                      &kSelfIntersection},
        BeamErrorCase{"EllipsePastItsSharpestRadius", false, 1, true, 0, 3000, 0, 400, 0,
                      &kSelfIntersection},
        // Within 2500 across, but its top corner lies 2828 from the lifted path.
        BeamErrorCase{"EllipseDeformed", false, 1, true, 0, 2000, 0, 2000, 1000, &kSweepDeformed},
        BeamErrorCase{"EllipseDeformedTwoElevations", false, 1, false, 0, 2000, 0, 2000, 1000,
                      &kSweepDeformed},
        // Hanging below the path: the frame form measures the larger of |y|, the other the top.
        // Built, it is the flat beam sheared upwards (Cavalieri): the area times the centroid's
        // plan path, L - 1000 times the quarter turn.
        BeamErrorCase{"HangingDeformed", false, 1, true, 0, 2000, -2000, 0, 1000, &kSweepDeformed},
        BeamErrorCase{"HangingTwoElevations", false, 1, false, 0, 2000, -2000, 0, 1000, nullptr,
                      2000.0 * 2000.0 * (QuarterEllipseLength(10000, 5000) - 1000 * kPi / 2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EllipseBeam, NullOrBadInput) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  const CEllipse2d arc = QuarterEllipse();
  Owned<CPolygon> section = Section(-200, 200, 0, 400);
  Owned<CPolygon> empty(new CPolygon);
  const V2 bowTie[] = {{-200, 0}, {200, 400}, {200, 0}, {-200, 400}};
  Owned<CPolygon> crossed(new CPolygon(bowTie, 4));
  EXPECT_EQ(builder.EllipseBeam(nullptr, At(0), &arc, 0), nullptr);
  EXPECT_EQ(builder.EllipseBeam(section.get(), At(0), nullptr, 0), nullptr);
  EXPECT_EQ(builder.EllipseBeam(section.get(), nullptr, 0, 0), nullptr);
  EXPECT_EQ(builder.EllipseBeam(empty.get(), &arc, 0, 0), nullptr);
  EXPECT_EQ(builder.EllipseBeam(crossed.get(), &arc, 0, 0), nullptr);
  EXPECT_TRUE(log.Records().empty());
}

}  // namespace
}  // namespace ormo
