/*
 * Checks that the record read from a surface or spiral holds enough to build an equal one. Each
 * surface case makes an original, reads its record back and constructs a second surface from it;
 * the shared test then compares type, ranges and a grid of points. The cylinder, cone and torus
 * records do not stand alone: the profile curve is read separately and passed beside them. The
 * last test sets a plane's frame directly and reads it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/torus.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;

// A frame turned about Z and tilted, away from the origin.
CCoord3<double> TiltedFrame() {
  // x and y are unit vectors at right angles: their dot product is -cst + cst = 0, and the squared
  // length of y is t * t + w * w = 1. With x ^ y as third axis the frame is right-handed, and
  // since it is neither aligned with the world axes nor at the origin, a swapped or dropped
  // component shows up.
  double c = std::cos(0.7), s = std::sin(0.7), t = std::cos(0.3), w = std::sin(0.3);
  V3 x(c, s, 0), y(-s * t, c * t, w);
  return CCoord3<double>(V3(3, -2, 5), x, y, x ^ y);
}

// A surface and the surface rebuilt from the record read back from it.
struct RecordCase {
  const char* name;
  // Returns the original first and the rebuilt one second, both allocated with new; the test takes
  // ownership of the pair.
  std::function<std::pair<CSurface*, CSurface*>()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, RebuildsTheSameSurface) {
  auto made = GetParam().make();
  Owned<CSurface> original(made.first), rebuilt(made.second);
  EXPECT_EQ(rebuilt->Type(), original->Type());
  EXPECT_EQ(rebuilt->GetRangeU(), original->GetRangeU());
  EXPECT_EQ(rebuilt->GetRangeV(), original->GetRangeV());
  // Five steps each way include both ends of the ranges, where a wrong start or direction would be
  // plain.
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      double u = original->StartU() + (original->EndU() - original->StartU()) * i / 4;
      double v = original->StartV() + (original->EndV() - original->StartV()) * j / 4;
      EXPECT_VEC_NEAR(rebuilt->GetPoint(u, v), original->GetPoint(u, v), 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, RecordTest,
    ::testing::Values(RecordCase{"Plane",
                                 [] {
                                   CCoord3<double> f = TiltedFrame();
                                   auto* p =
                                       new CPlane(f.origin, f.X, f.Y, CInterval<double>(-1, 2),
                                                  CInterval<double>(0, 3));
                                   // The explicit template arguments convert both pointers to the
                                   // base type the test expects.
                                   return std::make_pair<CSurface*, CSurface*>(
                                       p, new CPlane(p->GetPlaneStru()));
                                 }},
                      RecordCase{"Cylinder",
                                 [] {
                                   CCoord3<double> f = TiltedFrame();
                                   // The arc is local to the lambda while the surface outlives it,
                                   // so the surface cannot depend on this object staying alive.
                                   // The off-centre arc and the -1 make a lost centre or sense
                                   // visible.
                                   CArc2d arc(V2(1, 0), 2.0, 0.5, 2.5, -1);
                                   auto* c = new CCylinder(f.X, f.Y, f.Z, f.origin,
                                                           CInterval<double>(-1, 4), &arc);
                                   return std::make_pair<CSurface*, CSurface*>(
                                       c, new CCylinder(c->GetCylinderStru(), c->GetDirectrix()));
                                 }},
                      RecordCase{"Cone",
                                 [] {
                                   // A full turn, so the grid also samples both ends of the closed
                                   // direction.
                                   CArc2d circle(V2(0, 0), 2.0, 0.0, 2 * kPi, 1);
                                   auto* b = new CBevel(TiltedFrame(), -3.0,
                                                        CInterval<double>(0, 2), &circle);
                                   return std::make_pair<CSurface*, CSurface*>(
                                       b, new CBevel(b->GetBevelStru(), b->GetBaseCurve()));
                                 }},
                      RecordCase{"Torus",
                                 [] {
                                   CCoord3<double> f = TiltedFrame();
                                   // A quarter circle that starts at (1.5 - 1.5, 0) = (0, 0) and
                                   // ends at (1.5, -1.5).
                                   CArc2d meridian(V2(1.5, 0), 1.5, kPi, 1.5 * kPi, 1);
                                   CTorus::TorusStru s{
                                       f.origin, f.X, f.Y, f.Z, 8.0, -1, CInterval<double>(2, 20)};
                                   auto* t = new CTorus(s, &meridian);
                                   return std::make_pair<CSurface*, CSurface*>(
                                       t, new CTorus(t->GetTorusStru(), t->GetDirectrix()));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Records, SpiralRebuildsTheSameCurve) {
  CSpiralLine spiral(TiltedFrame(), 2.0, CInterval<double>(-1, 9), -1, 0.3, 0.15);
  // The spiral's record is enough by itself; no separate curve is passed.
  CSpiralLine rebuilt(spiral.GetSpiralLineStru());
  EXPECT_EQ(rebuilt.GetRange(), spiral.GetRange());
  for (int i = 0; i <= 10; ++i) {
    double t = spiral.StartT() + (spiral.EndT() - spiral.StartT()) * i / 10;
    EXPECT_VEC_NEAR(rebuilt.GetPoint(t), spiral.GetPoint(t), 1e-12);
  }
}

TEST(Records, PlaneFrameSetAndReadBack) {
  CPlane plane;
  CCoord3<double> f = TiltedFrame();
  plane.SetCoordinate(f);
  CCoord3<double> back = plane.GetCoordinate();
  EXPECT_VEC_NEAR(back.origin, f.origin, 0);
  EXPECT_VEC_NEAR(back.X, f.X, 0);
  EXPECT_VEC_NEAR(back.Y, f.Y, 0);
  // X and Y must come back exactly, while Z is allowed rounding because it is compared with a
  // product computed here.
  EXPECT_VEC_NEAR(back.Z, f.X ^ f.Y, 1e-15);
  EXPECT_VEC_NEAR(plane.GetPoint(2, -3), f.origin + f.X * 2 - f.Y * 3, 1e-14);
  EXPECT_VEC_NEAR(plane.GetNormal(), f.Z, 1e-15);
}

}  // namespace
}  // namespace ormo
