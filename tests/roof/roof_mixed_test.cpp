#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"
namespace ormo {
namespace {
using roof_test::MakeBuilder;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;
TEST(RoofMixedScratch, Rect) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  for (int mode : {0, 1, 2}) {
    RoofInput in;
    in.mode = mode;
    in.fascia = 0.3;
    in.angles = {kPi / 6, kPi / 4, kPi / 6, kPi / 4};
    auto builder = MakeBuilder(footprint.get(), in);
    Owned<CBrepBody> body(builder->CreateRoof());
    printf("mode %d body %p err %d\n", mode, (void*)body.get(), builder->getError());
    if (body) {
      printf(" faces %d edges %d\n", body->FaceCount(), body->EdgeCount());
      EXPECT_TRUE(test::IsSolid(body.get(), {body->FaceCount(), body->EdgeCount(), 14.39576, 1e-6}));
    }
  }
}
}  // namespace
}  // namespace ormo
