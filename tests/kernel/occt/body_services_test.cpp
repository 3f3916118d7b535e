#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "occt/body_bridge.h"
#include "occt/occt_props.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/closed_forms.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::FrustumArea;
using test::FrustumCentroid;
using test::FrustumVolume;
using test::Owned;
using V3 = CVec3<double>;

CBody* Box(const V3& corner) {
  return new CCuboidBody(CBox3<double>(corner, corner + V3{400, 300, 2800}));
}
CBody* NearBox() { return Box({100, 200, 300}); }
CBody* FarBox() { return Box({1e7, -2e7, 3e6}); }

CBody* TiltedCylinder() {
  return GBodyBuilder(true, true).TruncedConeBody({0, 0, 0}, 700, {1000, -2000, 2000}, 700);
}

CBody* ConeFrustum() {
  return GBodyBuilder(true, true).TruncedConeBody({100, 200, 300}, 1000, {100, 200, 3300}, 2000);
}

CBody* NurbsFrustum() { return test::MakeNurbsFrustum(300, 700, 900); }

// The full ring swept by a disc of radius 500 round a circle of radius 5000 about Z.
CBody* TorusRing() {
  CPolygon disc;
  disc.AddCurve(new CArc2d({0, 0}, 500, CInterval<double>(0, 2 * kPi * 500), 1), disc.AddLoop(),
                false);
  return GBodyBuilder(true, true)
      .SpiralBody(&disc, CCoord3<double>(), 5000, 5000, 2 * kPi, 0, false, nullptr);
}

// A wall 4000 long and 200 thick whose top is twisted: corner heights 2000, 3000, 1500 and 2500
// over the floor at 500, the top a bilinear patch.
CBody* TwistedWall() {
  const V3 d{std::sqrt(0.5), std::sqrt(0.5), 0}, n{-d.y, d.x, 0};
  const V3 ls = V3{0, 0, 500} + n * 100.0, le = ls + d * 4000.0;
  const V3 rs = ls - n * 200.0, re = le - n * 200.0;
  auto at = [](const V3& p, double z) { return V3{p.x, p.y, z}; };
  V3 bottom[4] = {at(rs, 500), at(re, 500), at(le, 500), at(ls, 500)};
  V3 top[4] = {at(rs, 2500), at(re, 3500), at(le, 2000), at(ls, 3000)};
  return GBodyBuilder(true, true).HexahedronBody(top, bottom);
}

// The area of the twisted top: the bilinear height z(s, t) over the 4000 x 200 plan, by
// Gauss-Legendre quadrature (20 points across, 200 pieces of 20 along).
double TwistedTopArea() {
  static const double x[10] = {0.0765265211334973, 0.2277858511416451, 0.3737060887154195,
                               0.5108670019508271, 0.6360536807265150, 0.7463319064601508,
                               0.8391169718222188, 0.9122344282513259, 0.9639719272779138,
                               0.9931285991850949};
  static const double w[10] = {0.1527533871307258, 0.1491729864726037, 0.1420961093183820,
                               0.1316886384491766, 0.1181945319615184, 0.1019301198172404,
                               0.0832767415767048, 0.0626720483341091, 0.0406014298003869,
                               0.0176140071391521};
  const double L = 4000, W = 200, z00 = 2000, z10 = 3000, z11 = 1500, z01 = 2500;
  double total = 0;
  for (int piece = 0; piece < 200; ++piece)
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const double s = (piece + 0.5 + 0.5 * (i < 10 ? -x[i] : x[i - 10])) / 200;
        const double t = 0.5 + 0.5 * (j < 10 ? -x[j] : x[j - 10]);
        const double zs = ((z10 - z00) * (1 - t) + (z11 - z01) * t) / L;
        const double zt = ((z01 - z00) * (1 - s) + (z11 - z10) * s) / W;
        total += w[i % 10] * w[j % 10] * std::sqrt(1 + zs * zs + zt * zt);
      }
  return total * L * W / 200 / 4;
}

struct MassCase {
  const char* name;
  CBody* (*make)();
  double volume;         // mm^3
  double area;           // mm^2
  V3 centroid;           // of the volume; not checked when NaN
  double tolerance;      // relative, on the volume and the area; times the size on the centroid
  double areaTolerance;  // relative
  int adaptiveFaces;     // faces Open CASCADE integrates by its adaptive rule
  // Our own integration, relative on the volume and the area, times the size on the centroid.
  double ourTolerance = 1e-11;
};

class MassPropertiesTest : public ::testing::TestWithParam<MassCase> {};

// Our integration of the body itself, then Open CASCADE's of the converted shape.
TEST_P(MassPropertiesTest, ClosedForms) {
  const MassCase& c = GetParam();
  Owned<CBody> body(c.make());
  ASSERT_TRUE(body);
  BodyMassProperties p;
  ASSERT_TRUE(ComputeMassProperties(*body, p));
  EXPECT_NEAR_REL(p.volume, c.volume, c.ourTolerance);
  EXPECT_NEAR_REL(p.area, c.area, c.ourTolerance);
  if (!std::isnan(c.centroid.x)) {
    EXPECT_NEAR((p.centroid - c.centroid).Length(), 0, c.ourTolerance * std::cbrt(c.volume));
  }
  // BodyVolume refines only what the volume needs, which may take other rules.
  EXPECT_NEAR_REL(BodyVolume(*body), p.volume, c.ourTolerance);
  EXPECT_EQ(BodyArea(*body), p.area);
  ASSERT_TRUE(ComputeMassPropertiesThroughOcct(*body, p));
  EXPECT_NEAR_REL(p.volume, c.volume, c.tolerance);
  EXPECT_NEAR_REL(p.area, c.area, c.areaTolerance);
  if (!std::isnan(c.centroid.x)) {
    EXPECT_NEAR((p.centroid - c.centroid).Length(), 0, c.tolerance * std::cbrt(c.volume));
  }
  EXPECT_EQ(BodyVolumeThroughOcct(*body), p.volume);
  EXPECT_EQ(BodyAreaThroughOcct(*body), p.area);
  occt::BodyShape shape = occt::ToShape(*body);
  ASSERT_FALSE(shape.IsNull());
  int adaptive = 0;
  for (const TopoDS_Face& f : shape.faces) adaptive += occt::NeedsAdaptiveIntegration(f);
  EXPECT_EQ(adaptive, c.adaptiveFaces);
}

const double kBoxVolume = 400.0 * 300 * 2800;
const double kBoxArea = 2 * (400.0 * 300 + 400.0 * 2800 + 300.0 * 2800);

INSTANTIATE_TEST_SUITE_P(
    Bodies, MassPropertiesTest,
    ::testing::Values(
        MassCase{"Box", NearBox, kBoxVolume, kBoxArea, V3{300, 350, 1700}, 1e-12, 1e-12, 0},
        // Far from the origin the integrands are taken about the body's own vertices.
        MassCase{"FarBox", FarBox, kBoxVolume, kBoxArea, V3{1e7 + 200, -2e7 + 150, 3e6 + 1400},
                 1e-9, 1e-9, 0},
        MassCase{"TiltedCylinder", TiltedCylinder, kPi * 700 * 700 * 3000,
                 2 * kPi * 700 * 700 + 2 * kPi * 700 * 3000, V3{500, -1000, 1000}, 1e-9, 1e-9, 0},
        MassCase{"ConeFrustum", ConeFrustum, FrustumVolume(1000, 2000, 3000),
                 FrustumArea(1000, 2000, 3000),
                 V3{100, 200, 300 + FrustumCentroid(1000, 2000, 3000)}, 1e-9, 1e-9, 0},
        // Pappus: the section's area times its centroid's path, the perimeter times the path.
        MassCase{"TorusRing", TorusRing, kPi * 500 * 500 * 2 * kPi * 5000,
                 2 * kPi * 500 * 2 * kPi * 5000, V3{0, 0, 0}, 1e-9, 1e-9, 0},
        // A whole turn through four rational spans: the fixed rule reads it 0.8 % off.
        MassCase{"NurbsFrustum", NurbsFrustum, FrustumVolume(300, 700, 900),
                 FrustumArea(300, 700, 900), V3{0, 0, FrustumCentroid(300, 700, 900)}, 1e-7, 1e-7,
                 1},
        // The twisted top is one polynomial span: the fixed rule is exact on the volume. Open
        // CASCADE's area rules (fixed or adaptive) fall short on so steep a twist, the fixed one
        // by about 3e-5 of the whole.
        MassCase{"TwistedWall", TwistedWall, 4000.0 * 200 * (2000 + 3000 + 1500 + 2500) / 4,
                 4000 * 2500.0 + 4000 * 2000.0 + 2 * 200 * 2250.0 + 4000 * 200 + TwistedTopArea(),
                 V3{NAN, NAN, NAN}, 1e-9, 1e-4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case through our integration and through Open CASCADE's.
struct MassPath {
  const char* name;
  bool (*properties)(const CBody&, BodyMassProperties&);
  double (*volume)(const CBody&);
  double (*area)(const CBody&);
};

const MassPath kPaths[] = {
    {"Ours", ComputeMassProperties, BodyVolume, BodyArea},
    {"OpenCascade", ComputeMassPropertiesThroughOcct, BodyVolumeThroughOcct, BodyAreaThroughOcct}};

TEST(MassProperties, ShellsAndEmptyBodies) {
  for (const MassPath& path : kPaths) {
    SCOPED_TRACE(path.name);
    // A shell has no volume; its centroid is that of its faces.
    Owned<CBrepBody> squares(test::MakeTwoSquares());
    BodyMassProperties p;
    ASSERT_TRUE(path.properties(*squares, p));
    EXPECT_EQ(p.volume, 0.0);
    EXPECT_NEAR_REL(p.area, 2.0, 1e-12);
    EXPECT_NEAR((p.centroid - V3{1, 0.5, 0}).Length(), 0, 1e-12);
    EXPECT_EQ(path.volume(*squares), 0.0);
    // An empty body: nothing to integrate.
    CBrepBody empty;
    path.properties(empty, p);
    EXPECT_EQ(p.volume, 0.0);
    EXPECT_EQ(p.area, 0.0);
    EXPECT_EQ(path.area(empty), 0.0);
  }
}

TEST(MassProperties, ReversedNurbsFrustumIsNegative) {
  Owned<CBrepBody> frustum(test::MakeNurbsFrustum(300, 700, 900));
  for (int f = 0; f < frustum->FaceCount(); ++f) frustum->GetFace(f)->Reverse();
  for (const MassPath& path : kPaths) {
    SCOPED_TRACE(path.name);
    EXPECT_NEAR_REL(path.volume(*frustum), -FrustumVolume(300, 700, 900), 1e-7);
    EXPECT_NEAR_REL(path.area(*frustum), FrustumArea(300, 700, 900), 1e-7);
  }
}

}  // namespace
}  // namespace ormo
