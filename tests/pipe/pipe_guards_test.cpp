#include <gtest/gtest.h>

#include <stdexcept>

#include "ormo/kernel/line3d.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::CoaxialPair;
using test::LinePath;
using test::Owned;
using test::RectangleSection;
using V3 = CVec3<double>;

// Ten heads at most: an eleventh segment makes no head, and GetShrinkDis answers 0 outside
// 0 ... 9 (and before any fitting). All eleven lie on one pipe: head 0, turned to meet the
// others, runs back along the same axis into them (a pipe joined to itself), so its first
// joint already fails and the fitting is null.
TEST(PipeGuards, ElevenSegments) {
  Owned<CPolygon> section = CircleSection(25);
  CoaxialPair paths(20);
  GPipeBodyBuilder builder;
  for (int i = 0; i < 11; ++i)
    test::Add(builder, {section.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(builder.GetShrinkDis(10), 0);
  EXPECT_EQ(builder.GetShrinkDis(-1), 0);
  EXPECT_EQ(builder.GetShrinkDis(9), 0);
  EXPECT_EQ(builder.CreatFlowFitting(0, false), nullptr);
  EXPECT_EQ(builder.GetShrinkDis(10), 0);
}

TEST(PipeGuards, FewerThanTwoHeads) {
  Owned<CPolygon> section = CircleSection(25);
  CoaxialPair paths(20);
  GPipeBodyBuilder none;
  EXPECT_EQ(none.CreatFlowFitting(0, false), nullptr);
  GPipeBodyBuilder one;
  test::Add(one, {section.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  // A segment that makes no head (a null path) leaves one head.
  test::Add(one, {section.get(), nullptr, {0, 1, 0}, 0});
  EXPECT_EQ(one.CreatFlowFitting(0, false), nullptr);
  EXPECT_EQ(one.GetShrinkDis(0), 0);
}

// Given distances that leave the sections within 1 mm, or put the branch section behind the
// main one, make no joint; skipping the facing test does not turn the joint inside out.
TEST(PipeGuards, SectionsThatDoNotStandApart) {
  Owned<CPolygon> section = CircleSection(25);
  CoaxialPair paths(0.5);
  GPipeBodyBuilder close;
  test::Add(close, {section.get(), paths.mainPath.get(), {0, 1, 0}, 3, {0, 0}, 0});
  test::Add(close, {section.get(), paths.branchPath.get(), {0, 1, 0}, 2, {0, 0}, 0});
  EXPECT_EQ(close.CreatFlowFitting(0, false), nullptr);
  EXPECT_EQ(close.CreatFlowFitting(0, true), nullptr);

  // Main plane at z = 100, branch plane at z = 0.5 - 100.
  GPipeBodyBuilder crossed;
  test::Add(crossed, {section.get(), paths.mainPath.get(), {0, 1, 0}, 3, {0, 0}, -100});
  test::Add(crossed, {section.get(), paths.branchPath.get(), {0, 1, 0}, 2, {0, 0}, -100});
  EXPECT_EQ(crossed.CreatFlowFitting(0, false), nullptr);
  EXPECT_EQ(crossed.CreatFlowFitting(0, true), nullptr);
}

// A path whose evaluation throws once armed: the exception is raised inside the joint (the
// shrink distances read the centre paths), after the heads were made.
int g_evaluationsLeft = 0;  // 0: never throws

void Evaluate() {
  if (g_evaluationsLeft > 0 && --g_evaluationsLeft == 0) throw std::runtime_error("injected");
}

class ThrowingLine : public CLine3d {
 public:
  using CLine3d::CLine3d;
  CLine3d* Clone() const override { return new ThrowingLine(*this); }
  CVec3<double> GetPoint(double t) const override {
    Evaluate();
    return CLine3d::GetPoint(t);
  }
  CVec3<double> GetFirstDer(double t) const override {
    Evaluate();
    return CLine3d::GetFirstDer(t);
  }
};

TEST(PipeGuards, ExceptionInsideTheJointGivesNull) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> mainPath(new ThrowingLine(V3(0, 0, -500), V3(0, 0, 0)));
  Owned<CCurve3d> branchPath(new ThrowingLine(V3(0, 0, 20), V3(0, 0, 520)));
  int failed = 0;
  for (int k = 1; k < 100; ++k) {
    GPipeBodyBuilder builder;
    g_evaluationsLeft = 0;
    test::Add(builder, {section.get(), mainPath.get(), {0, 1, 0}, 1});
    test::Add(builder, {section.get(), branchPath.get(), {0, 1, 0}, 0});
    g_evaluationsLeft = k;
    CBody* fitting = nullptr;
    EXPECT_NO_THROW(fitting = builder.CreatFlowFitting(0, false)) << k;
    const bool thrown = g_evaluationsLeft == 0;
    g_evaluationsLeft = 0;
    Owned<CBody> body(fitting);
    if (!thrown) {
      // Past the last evaluation: the joint is built.
      EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kPi * 25 * 25 * 100, 1e-9}));
      break;
    }
    EXPECT_EQ(fitting, nullptr) << k;
    ++failed;
  }
  EXPECT_GE(failed, 4) << failed;  // both ends, both planes
}

}  // namespace
}  // namespace ormo
