// The body checks of the builders' round bodies (CalDisEpsilon and the coedge bit of IsValid)
// against plain sampling, edge by edge on perturbed copies (support/sampled_deviation.h): spiral
// flights on helicoids and cylinders over spirals, a leaning sloped arc wall on cones and
// helicoids, windows on ruled surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/sampled_deviation.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

struct RoundBody {
  const char* name;
  std::function<CBody*(GArchiBodyBuilder&)> build;
  V3 axis;
  int stride = 1;  // every stride-th edge is perturbed
};

CPolygon* Opening(bool arched) {
  CPolygon* section = new CPolygon();
  CLoop* loop = section->GetLoop(section->AddLoop());
  loop->AddCurve(new CLine2d(V2(-400, 0), V2(400, 0)), false);
  loop->AddCurve(new CLine2d(V2(400, 0), V2(400, 1200)), false);
  if (arched)
    loop->AddCurve(new CArc2d(V2(0, 1200), 400, CInterval<double>(0, 400 * kPi), 1), false);
  else
    loop->AddCurve(new CLine2d(V2(400, 1200), V2(-400, 1200)), false);
  loop->AddCurve(new CLine2d(V2(-400, 1200), V2(-400, 0)), false);
  return section;
}

CBody* Window(GArchiBodyBuilder& b, bool arched) {
  Owned<CPolygon> section(Opening(arched));
  CArc2d arc(V2(0, 0), 5000, 0.0, kPi / 2, 1);
  const V3 point(5000 * std::cos(kPi / 5), 5000 * std::sin(kPi / 5), 900);
  return b.WindowBody(CCoord3<double>(), &arc, 100, 200, section.get(), point, 0);
}

class CheckSampling : public ::testing::TestWithParam<RoundBody> {};

TEST_P(CheckSampling, ChecksAgreeWithSampling) {
  GArchiBodyBuilder builder;
  Owned<CBody> body(GetParam().build(builder));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->Type(), CBody::kBodyBrep);
  EXPECT_TRUE(test::ChecksAgreeWithSampling(*static_cast<CBrepBody*>(body.get()), GetParam().axis,
                                            GetParam().stride));
}

INSTANTIATE_TEST_SUITE_P(
    Builders, CheckSampling,
    ::testing::Values(
        // Three treads over a quarter turn about (500, -300).
        RoundBody{"SpiralFlight",
                  [](GArchiBodyBuilder& b) {
                    return b.SpiralFlight(V2(500, -300), 1000, 150, 800, 800, 0.5 * kPi, 0, 540,
                                          false, 180, false, true);
                  },
                  {500, -300, 0},
                  5},
        // Growing radius, clockwise, a foot block and the slab measured across the pitch.
        RoundBody{"GrowingSpiralFlight",
                  [](GArchiBodyBuilder& b) {
                    return b.SpiralFlight(V2(0, 0), 1000, 150, 700, 1100, 0.6 * kPi, 0, 540, true,
                                          180, true, false);
                  },
                  {0, 0, 0},
                  7},
        RoundBody{"LeaningSlopedArcWall",
                  [](GArchiBodyBuilder& b) {
                    CArc2d arc(V2(0, 0), 5000, 0.0, kPi / 2, 1);
                    return b.WallBody(&arc, 120, 240, 0.1, 0, 3000, 500, 3500);
                  },
                  {0, 0, 0}},
        // Level at the bottom: the plane there faces down, its arcs' frames up.
        RoundBody{"LeaningArcWallSlopedTop",
                  [](GArchiBodyBuilder& b) {
                    CArc2d arc(V2(0, 0), 5000, 0.0, kPi / 2, 1);
                    return b.WallBody(&arc, 120, 240, 0.1, 0, 3000, 0, 3500);
                  },
                  {0, 0, 0}},
        RoundBody{"Window", [](GArchiBodyBuilder& b) { return Window(b, false); }, {0, 0, 0}},
        RoundBody{
            "ArchedWindow", [](GArchiBodyBuilder& b) { return Window(b, true); }, {0, 0, 0}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
