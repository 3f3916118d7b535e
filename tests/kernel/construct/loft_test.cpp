#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec2 = CVec2<double>;
using Pairs = std::vector<CVec2<int>>;

double Shoelace(const std::vector<Vec2>& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += p[i].Cross(p[(i + 1) % p.size()]);
  return a / 2;
}

// Between parallel planes h apart with sides ruled between corresponding corners, the section
// area is quadratic in the height, so Simpson's rule is exact: h/6 (A1 + 4 Am + A2), Am the
// area of the polygon through the middles of the corresponding corners.
double Prismatoid(const std::vector<Vec2>& a, const std::vector<Vec2>& b, const Pairs& pairs,
                  double h) {
  std::vector<Vec2> mid;
  for (const CVec2<int>& p : pairs) mid.push_back((a[p.x] + b[p.y]) * 0.5);
  return h / 6 * (std::fabs(Shoelace(a)) + 4 * std::fabs(Shoelace(mid)) + std::fabs(Shoelace(b)));
}

CCoord3<double> At(double z) { return CCoord3<double>({0, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

struct LoftCase {
  const char* name;
  std::vector<Vec2> top, bottom;  // mm; top at z = 0, bottom at z = -3000
  Pairs pairs;
  int faces;
};

class LoftTest : public ::testing::TestWithParam<LoftCase> {};

TEST_P(LoftTest, ClosedBodyWithSimpsonVolume) {
  const LoftCase& c = GetParam();
  Owned<CPolygon> top(new CPolygon(c.top.data(), static_cast<int>(c.top.size())));
  Owned<CPolygon> bottom(new CPolygon(c.bottom.data(), static_cast<int>(c.bottom.size())));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(
      builder.LoftBody(At(0), top.get(), At(-3000), bottom.get(), {c.pairs}, nullptr));
  Pairs pairs = c.pairs;
  if (pairs.empty())
    for (int i = 0; i < static_cast<int>(c.top.size()); ++i) pairs.push_back({i, i});
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), Prismatoid(c.top, c.bottom, pairs, 3000)));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->FaceCount(), c.faces);
  // Face 0 is the first polygon's cap (at z = 0, facing up out of the body), face 1 the second.
  EXPECT_NEAR(test::FaceNormal(*body, 0).z, 1, 1e-12);
  EXPECT_NEAR(test::FaceNormal(*body, 1).z, -1, 1e-12);
  EXPECT_EQ(body->GetFace(0)->Surface()->Type(), kSurfacePlane);
}

const std::vector<Vec2> kBig{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}};
const std::vector<Vec2> kSmall{{-500, -500}, {500, -500}, {500, 500}, {-500, 500}};
const std::vector<Vec2> kTriangle{{-800, -700}, {900, -600}, {0, 900}};
const std::vector<Vec2> kPentagon{
    {-1000, -1000}, {1000, -1000}, {1000, 400}, {400, 1000}, {-1000, 1000}};

INSTANTIATE_TEST_SUITE_P(
    Sections, LoftTest,
    ::testing::Values(
        LoftCase{"Frustum", kBig, kSmall, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 6},
        LoftCase{"DefaultPairs", kBig, kSmall, {}, 6},
        LoftCase{"SquareToTriangle", kBig, kTriangle, {{0, 0}, {1, 1}, {2, 2}, {3, 2}}, 6},
        LoftCase{"Backwards", kBig, kSmall, {{0, 0}, {3, 3}, {2, 2}, {1, 1}}, 6},
        LoftCase{"CornerCut", kPentagon, kBig, {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoftBody, SquareFrustumVolume) {
  Owned<CPolygon> top(new CPolygon(kBig.data(), 4));
  Owned<CPolygon> bottom(new CPolygon(kSmall.data(), 4));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(builder.LoftBody(At(0), top.get(), At(3000), bottom.get(),
                                         {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, nullptr));
  double a1 = 4e6, a2 = 1e6, h = 3000;
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), h / 3 * (a1 + a2 + std::sqrt(a1 * a2))));
}

TEST(LoftBody, TriangleSideHasThreeEdges) {
  Owned<CPolygon> top(new CPolygon(kBig.data(), 4));
  Owned<CPolygon> bottom(new CPolygon(kTriangle.data(), 3));
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(builder.LoftBody(At(0), top.get(), At(-3000), bottom.get(),
                                         {{{0, 0}, {1, 1}, {2, 2}, {3, 2}}}, nullptr));
  ASSERT_TRUE(body);
  // Sides: pair 0-1, 1-2, 2-3 (vertex 2 of the triangle meets the square's edge 2-3), 3-0.
  EXPECT_EQ(body->GetFace(2)->CoedgeCount(), 4);
  EXPECT_EQ(body->GetFace(4)->CoedgeCount(), 3);
}

TEST(LoftBody, BadCorrespondence) {
  Owned<CPolygon> top(new CPolygon(kBig.data(), 4));
  Owned<CPolygon> bottom(new CPolygon(kTriangle.data(), 3));
  GBodyBuilder builder(true, true);
  // Skips a vertex; runs out of range; pairs by default with unequal counts.
  EXPECT_EQ(
      builder.LoftBody(At(0), top.get(), At(-1), bottom.get(), {{{0, 0}, {2, 1}, {3, 2}}}, nullptr),
      nullptr);
  EXPECT_EQ(builder.LoftBody(At(0), top.get(), At(-1), bottom.get(),
                             {{{0, 0}, {1, 1}, {2, 5}, {3, 2}}}, nullptr),
            nullptr);
  EXPECT_EQ(builder.LoftBody(At(0), top.get(), At(-1), bottom.get(), {}, nullptr), nullptr);
  EXPECT_EQ(builder.LoftBody(At(0), nullptr, At(-1), bottom.get(), {}, nullptr), nullptr);
}

}  // namespace
}  // namespace ormo
