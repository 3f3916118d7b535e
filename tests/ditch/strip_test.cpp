#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/plane.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

// The box [x0, x1] x [y0, y1] x [z0, z1] as a solid of six planar faces.
CBrepBody* Box(double x0, double x1, double y0, double y1, double z0, double z1) {
  const std::vector<CVec3<double>> v = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                        {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  return test::BuildPlanarBody(v, {{{0, 3, 2, 1}},
                                   {{4, 5, 6, 7}},
                                   {{0, 1, 5, 4}},
                                   {{1, 2, 6, 5}},
                                   {{2, 3, 7, 6}},
                                   {{3, 0, 4, 7}}});
}

TEST(ClipBodyToStrip, KeepsThePartInsideTheStrip) {
  Owned<CBrepBody> solid(
      ClipBodyToStrip({0, 0}, {10000, 0}, Box(-2000, 12000, -3000, 3000, -500, 0), 3000));
  EXPECT_TRUE(test::IsDitchSolid(solid.get(), 10000.0 * 3000 * 500, 6));
  EXPECT_TRUE(test::HasBox(solid.get(), {{0, -1500, -500}, {10000, 1500, 0}}, 1e-9));
  // An open ground keeps its faces inside the strip, cut at its sides.
  Owned<CBrepBody> shell(ClipBodyToStrip({0, 0}, {10000, 0}, test::TwoFaceGround(), 3000));
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->FaceCount(), 2);
  EXPECT_TRUE(shell->IsValid(0x101F));
  EXPECT_TRUE(test::HasBox(shell.get(), {{0, -1500, 0}, {10000, 1500, 0}}, 1e-9));
}

// The strip runs along the segment whichever way it points.
TEST(ClipBodyToStrip, FollowsASlantedSegment) {
  Owned<CBrepBody> solid(
      ClipBodyToStrip({1000, -1000}, {7000, 7000}, Box(-5000, 15000, -5000, 15000, 0, 100), 2000));
  // 10000 long and 2000 wide.
  EXPECT_TRUE(test::IsDitchSolid(solid.get(), 10000.0 * 2000 * 100, 6));
}

// The body is consumed whether anything is left or not (the leak checker sees the rest).
TEST(ClipBodyToStrip, ABodyOutsideTheStripGivesNothing) {
  CBrepBody* outside = ClipBodyToStrip({0, 0}, {10000, 0}, Box(0, 10000, 4000, 9000, 0, 100), 3000);
  EXPECT_TRUE(outside == nullptr || outside->IsEmpty());
  if (outside) outside->Free();
  EXPECT_EQ(ClipBodyToStrip({0, 0}, {10000, 0}, nullptr, 3000), nullptr);
}

// A plane that counts its live copies and fails the extension on one side.
class FailingPlane : public CPlane {
 public:
  FailingPlane(int failOption, std::vector<int>* asked)
      : CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 10}, {0, 20}),
        m_failOption(failOption),
        m_asked(asked) {
    ++s_live;
  }
  FailingPlane(const FailingPlane& other)
      : CPlane(other), m_failOption(other.m_failOption), m_asked(other.m_asked) {
    ++s_live;
  }
  ~FailingPlane() override { --s_live; }

  CSurface* ExtendSurface(int option, double length) const override {
    m_asked->push_back(option);
    if (option == m_failOption) return nullptr;
    Owned<CSurface> plain(CPlane::ExtendSurface(option, length));
    auto* copy = new FailingPlane(*this);
    copy->SetRangeU(plain->GetRangeU());
    copy->SetRangeV(plain->GetRangeV());
    return copy;
  }

  static int s_live;

 private:
  int m_failOption;
  std::vector<int>* m_asked;
};

int FailingPlane::s_live = 0;

TEST(ExtendSurfaceAllSides, LengthensEverySide) {
  const CPlane plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 10}, {0, 20});
  Owned<CSurface> extended(ExtendSurfaceAllSides(&plane, 5));
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->Type(), kSurfacePlane);
  EXPECT_EQ(extended->GetRangeU(), (CInterval<double>{-5, 15}));
  EXPECT_EQ(extended->GetRangeV(), (CInterval<double>{-5, 25}));
  EXPECT_EQ(ExtendSurfaceAllSides(nullptr, 5), nullptr);
}

// The four steps run u end, v end, u start, v start; the first that fails ends the chain, and
// every intermediate surface is released.
TEST(ExtendSurfaceAllSides, NullAsSoonAsOneStepFails) {
  const std::vector<int> order = {CSurface::kExtendUEnd, CSurface::kExtendVEnd,
                                  CSurface::kExtendUStart, CSurface::kExtendVStart};
  for (size_t failing = 0; failing <= order.size(); ++failing) {
    SCOPED_TRACE(failing);
    std::vector<int> asked;
    {
      const FailingPlane plane(failing < order.size() ? order[failing] : -1, &asked);
      Owned<CSurface> extended(ExtendSurfaceAllSides(&plane, 5));
      EXPECT_EQ(extended == nullptr, failing < order.size());
      EXPECT_EQ(FailingPlane::s_live, extended ? 2 : 1);
    }
    EXPECT_EQ(FailingPlane::s_live, 0);
    EXPECT_EQ(asked,
              std::vector<int>(order.begin(), order.begin() + std::min(failing + 1, order.size())));
  }
}

}  // namespace
}  // namespace ormo
