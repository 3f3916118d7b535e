#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

CBody* ByOffset(CBrepBody* ground, const MainRoad& d) {
  GArchiBodyBuilder builder;
  return builder.CreateDitchBodyByOffset(ground, d.start, d.end, d.depth, d.coreWidth,
                                         d.topMargin, d.bottomMargin);
}

TEST(OffsetDitch, Flat) {
  Owned<CBrepBody> ground(test::GridGround({0, 10000}, {-1500, 1500}));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume(), 6));
}

TEST(OffsetDitch, Inclined) {
  Owned<CBrepBody> ground(test::GridGround({0, 10000}, {-1500, 1500}, [](double x, double y) { return 0.05 * x + 0.02 * y; }));
  const MainRoad d;
  Owned<CBody> ditch(ByOffset(ground.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), d.PrismVolume() * std::sqrt(1 + 0.05 * 0.05 + 0.02 * 0.02), 6));
}

}  // namespace
}  // namespace ormo
