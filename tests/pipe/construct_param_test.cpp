/*
 * Checks that a pipe segment holds its own clones of the section and path it is given, next to
 * plain settings kept by value. Clone repeats this for a new segment, which the caller must
 * release. The tests change or release the originals before reading the copies, so a shared
 * pointer would show up as a wrong value or a use after release.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::LinePath;
using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

TEST(FlowSegment, Defaults) {
  const CPipeConstructParam segment;
  EXPECT_EQ(segment.m_pSection, nullptr);
  EXPECT_EQ(segment.m_pPath, nullptr);
  EXPECT_EQ(segment.m_anchor, V2(0, 0));
  EXPECT_EQ(segment.m_refDir, V3(0, 0, 0));
  // The default is -1 and not 0, which is itself a value callers pass.
  EXPECT_EQ(segment.m_connectType, -1);
  EXPECT_EQ(segment.m_shrinkDis, 0);
  EXPECT_EQ(segment.m_lengthFactor, 0);
  EXPECT_TRUE(segment.m_scaleBySize);
  // Cloning must cope with a segment whose section and path are both null.
  std::unique_ptr<CPipeConstructParam> clone(segment.Clone());
  EXPECT_EQ(clone->m_pSection, nullptr);
  EXPECT_EQ(clone->m_connectType, -1);
}

// The segment owns clones: releasing and changing the caller's objects afterwards leaves it
// unchanged, and so does releasing the segment for its clone (ASan).
TEST(FlowSegment, OwnsFreshCopies) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  auto segment = std::make_unique<CPipeConstructParam>(section.get(), V2(1, 2), path.get(),
                                                       V3(0, 1, 0), 3, 40, 1.5, false);
  ASSERT_NE(segment->m_pSection, nullptr);
  ASSERT_NE(segment->m_pPath, nullptr);
  EXPECT_NE(segment->m_pSection, section.get());
  EXPECT_NE(segment->m_pPath, path.get());
  // Moved before it is released: a shared path would now end at z = 1500 instead of 500.
  path->Translate({0, 0, 1000});
  section.reset();
  path.reset();
  EXPECT_VEC_NEAR(segment->m_pPath->EndPoint(), V3(0, 0, 500), 1e-12);
  // A circle of radius 25 is a single curve, so its length is the whole circumference, about
  // 157.08.
  EXPECT_NEAR(segment->m_pSection->GetCurve(0, 0)->Length(), 2 * kPi * 25, 1e-12);

  std::unique_ptr<CPipeConstructParam> clone(segment->Clone());
  EXPECT_NE(clone->m_pSection, segment->m_pSection);
  EXPECT_NE(clone->m_pPath, segment->m_pPath);
  EXPECT_EQ(clone->m_anchor, V2(1, 2));
  EXPECT_EQ(clone->m_refDir, V3(0, 1, 0));
  EXPECT_EQ(clone->m_connectType, 3);
  EXPECT_EQ(clone->m_shrinkDis, 40);
  EXPECT_EQ(clone->m_lengthFactor, 1.5);
  EXPECT_FALSE(clone->m_scaleBySize);
  // Released before the last checks, so the clone's path and section must not depend on the
  // segment it came from.
  segment.reset();
  EXPECT_VEC_NEAR(clone->m_pPath->EndPoint(), V3(0, 0, 500), 1e-12);
  EXPECT_EQ(clone->m_pSection->CoedgeCount(), 1);
}

// A null section or path leaves that field null; Clone clones what is set.
TEST(FlowSegment, NullSectionOrPath) {
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  // One pointer is null and the other set, so Clone has to test them separately; the second half
  // of the test swaps the roles.
  const CPipeConstructParam segment(nullptr, V2(0, 0), path.get(), V3(0, 1, 0), 0, 0, 1, true);
  EXPECT_EQ(segment.m_pSection, nullptr);
  ASSERT_NE(segment.m_pPath, nullptr);
  std::unique_ptr<CPipeConstructParam> clone(segment.Clone());
  EXPECT_EQ(clone->m_pSection, nullptr);
  ASSERT_NE(clone->m_pPath, nullptr);
  EXPECT_NE(clone->m_pPath, segment.m_pPath);
  Owned<CPolygon> section = CircleSection(25);
  const CPipeConstructParam noPath(section.get(), V2(0, 0), nullptr, V3(0, 1, 0), 0, 0, 1, true);
  EXPECT_EQ(noPath.m_pPath, nullptr);
  std::unique_ptr<CPipeConstructParam> noPathClone(noPath.Clone());
  EXPECT_NE(noPathClone->m_pSection, nullptr);
  EXPECT_EQ(noPathClone->m_pPath, nullptr);
}

}  // namespace
}  // namespace ormo
