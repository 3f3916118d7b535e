// Bodies that are broken although each of their faces and edges is sound on its own: the body
// check must reject them, since builders take IsValid(0x101F) as the word that a body is good.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;

// A closed body of two faces on one plane, of opposite senses, sharing the four edges of the
// square (side mm) spanned by o, o + a, o + a + b, o + b: closed and consistently oriented, but
// of no thickness.
CBrepBody* CoincidentSquares(const V3& o, const V3& a, const V3& b) {
  return test::BuildPlanarBody({o, o + a, o + a + b, o + b}, {{{0, 1, 2, 3}}, {{3, 2, 1, 0}}});
}

struct FlatCase {
  const char* name;
  V3 origin, a, b;
};

class NoThickness : public ::testing::TestWithParam<FlatCase> {};

TEST_P(NoThickness, EnclosesNothingAndIsRejected) {
  const FlatCase& c = GetParam();
  Owned<CBrepBody> body(CoincidentSquares(c.origin, c.a, c.b));
  ASSERT_NE(body, nullptr);
  body->CalDisEpsilon();
  // Every face, loop and edge is sound; only the closure of the body fails.
  EXPECT_TRUE(body->IsValid(0x001F));
  std::ostringstream why;
  EXPECT_FALSE(body->IsValid(0x101F, &why));
  EXPECT_NE(why.str().find("encloses no volume"), std::string::npos) << why.str();
  EXPECT_FALSE(body->IsStrictlyValid());
  EXPECT_FALSE(CheckWithOcct(*body));
  // Flagged as a shell it is two faces back to back, which a shell may be.
  body->SetIsShell(true);
  EXPECT_TRUE(body->IsValid(0x101F));
}

INSTANTIATE_TEST_SUITE_P(
    Squares, NoThickness,
    ::testing::Values(FlatCase{"Level", {0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}},
                      FlatCase{"Tilted", {0, 0, 0}, {600, 0, 800}, {0, 1000, 0}},
                      FlatCase{"FarAway", {4e7, -3e7, 2e5}, {1000, 0, 0}, {0, 600, 800}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoThickness, AThinSlabStillPasses) {
  // 1 µm over 10 m: 1e-7 of its size thick, far above what rounding leaves of nothing.
  const double t = 1e-3;
  std::vector<V3> v = {{0, 0, 0}, {10000, 0, 0}, {10000, 10000, 0}, {0, 10000, 0},
                       {0, 0, t}, {10000, 0, t}, {10000, 10000, t}, {0, 10000, t}};
  Owned<CBrepBody> slab(test::BuildPlanarBody(v, {{{3, 2, 1, 0}},
                                                  {{4, 5, 6, 7}},
                                                  {{0, 1, 5, 4}},
                                                  {{1, 2, 6, 5}},
                                                  {{2, 3, 7, 6}},
                                                  {{3, 0, 4, 7}}}));
  ASSERT_NE(slab, nullptr);
  slab->CalDisEpsilon();
  EXPECT_TRUE(slab->IsValid(0x101F));
  EXPECT_TRUE(slab->IsStrictlyValid());
  EXPECT_NEAR(slab->Volume(), 10000.0 * 10000.0 * t, 1e-6);
}

TEST(NoThickness, InsideOutStillPassesTheClosure) {
  // Orientation as a whole is IsStrictlyValid's to tell; the closure asks only for a volume.
  Owned<CBrepBody> cube(test::MakeCube(test::EdgeBinding::kAfterLoops, {0, 0, 0}, 1000));
  for (int f = 0; f < cube->FaceCount(); ++f) cube->GetFace(f)->Reverse();
  EXPECT_TRUE(cube->IsValid(0x101F));
  EXPECT_FALSE(cube->IsStrictlyValid());
}

// Two 1000 x 1000 squares 1000 apart: a polygon with an island.
Owned<CPolygon> TwoSquares() {
  CVec2<double> p[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  CVec2<double> q[4] = {{2000, 0}, {3000, 0}, {3000, 1000}, {2000, 1000}};
  Owned<CPolygon> polygon(new CPolygon(p, 4));
  CPolygon island(q, 4);
  polygon->AddLoop(static_cast<CLoop*>(island.GetLoop(0)->Clone()));
  return polygon;
}

TEST(TwoOuterLoops, APolygonMayHoldIslands) {
  Owned<CPolygon> polygon = TwoSquares();
  EXPECT_TRUE(polygon->IsValid(0x001F));
}

TEST(TwoOuterLoops, AFaceMayNot) {
  // The prism over both squares: its caps are faces with two outer loops each. Every edge and
  // loop is sound and the volume is right, but a face is one connected region.
  Owned<CPolygon> polygon = TwoSquares();
  GBodyBuilder builder(false, false);
  Owned<CBrepBody> body(
      builder.ExtrudeBody(CCoord3<double>(), polygon.get(), {0, 0, 1}, 100, nullptr));
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->GetFace(0)->LoopCount(), 2);
  EXPECT_NEAR(body->Volume(), 2 * 1000.0 * 1000.0 * 100.0, 1e-3);
  std::ostringstream why;
  EXPECT_FALSE(body->IsValid(0x101F, &why));
  EXPECT_NE(why.str().find("a second outer loop"), std::string::npos) << why.str();
  EXPECT_FALSE(body->IsValid(0x0008));
  EXPECT_TRUE(body->IsValid(0x1017));
  EXPECT_FALSE(body->GetFace(0)->IsValid(0x0008));
  EXPECT_FALSE(CheckWithOcct(*body));
}

TEST(TwoOuterLoops, AFaceWithAHolePasses) {
  Owned<CBrepBody> plate(test::MakePlateWithHole());
  ASSERT_NE(plate, nullptr);
  plate->CalDisEpsilon();
  EXPECT_TRUE(plate->IsValid(0x101F));
  EXPECT_TRUE(plate->IsStrictlyValid());
}

}  // namespace
}  // namespace ormo
