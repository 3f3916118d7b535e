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
// 0 ... 9 (and before any fitting).
TEST(PipeGuards, ElevenSegments) {
  Owned<CPolygon> section = CircleSection(25);
  CoaxialPair paths(20);
  GPipeBodyBuilder builder;
  for (int i = 0; i < 11; ++i)
    test::Add(builder, {section.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(builder.GetShrinkDis(10), 0);
  EXPECT_EQ(builder.GetShrinkDis(-1), 0);
  EXPECT_EQ(builder.GetShrinkDis(9), 0);
  // Ten heads: three or more heads are not built yet.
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

// What is not built yet gives a null fitting: pipes that turn (with computed or given
// distances), curved transitions, a third head, a circle joined to a rectangle.
TEST(PipeGuards, NotBuiltYet) {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CPolygon> rectangle = RectangleSection(60, 40);
  CoaxialPair paths(20);
  Owned<CCurve3d> elbowBranch = LinePath({20, 0, 20}, {520, 0, 20});
  for (int given : {0, 2}) {
    GPipeBodyBuilder elbow;
    test::Add(elbow, {circle.get(), paths.mainPath.get(), {0, 1, 0}, 1 + given, {0, 0}, 50});
    test::Add(elbow, {circle.get(), elbowBranch.get(), {0, 1, 0}, given, {0, 0}, 50});
    EXPECT_EQ(elbow.CreatFlowFitting(0, false), nullptr) << given;
    EXPECT_EQ(elbow.CreatFlowFitting(0, true), nullptr) << given;
  }
  GPipeBodyBuilder curved;
  test::Add(curved, {circle.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  test::Add(curved, {circle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(curved.CreatFlowFitting(1, false), nullptr);
  // The same builder still makes the ruled joint.
  Owned<CBody> ruled(curved.CreatFlowFitting(0, false));
  EXPECT_TRUE(test::IsSolid(ruled.get(), {3, 3, kPi * 25 * 25 * 100, 1e-9}));

  GPipeBodyBuilder tee;
  for (int i = 0; i < 3; ++i) test::Add(tee, {circle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(tee.CreatFlowFitting(0, false), nullptr);

  GPipeBodyBuilder mixed;
  test::Add(mixed, {circle.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  test::Add(mixed, {rectangle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  EXPECT_EQ(mixed.CreatFlowFitting(0, false), nullptr);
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
