#include <gtest/gtest.h>

#include <cmath>

#include "ditch/ditch_grounds.h"
#include "ormo/archi_builder.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

TEST(Ditch2, FlatTwoFaceGround) {
  Owned<CBrepBody> ground(test::TwoFaceGround());
  GArchiBodyBuilder builder;
  Owned<CBody> ditch(builder.Ditch2(ground.get(), {0, 0}, {10000, 0}, 1000, 800, 1100, 100, 0.0001));
  ASSERT_NE(ditch, nullptr);
  ASSERT_EQ(ditch->Type(), CBody::kBodyBrep);
  auto* brep = static_cast<CBrepBody*>(ditch.get());
  EXPECT_TRUE(test::IsSolidWithVolume(brep, (3000.0 + 1000.0) / 2 * 1000.0 * 10000.0));
  EXPECT_EQ(brep->FaceCount(), 6);
}

}  // namespace
}  // namespace ormo
