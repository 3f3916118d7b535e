/*
 * Checks the state a GBodyBuilder holds: two flags, a helper pointer and a table of face tags
 * keyed by body. Copying and moving transfer the flags and tags but leave the helper behind. No
 * body is built here.
 */
#include <gtest/gtest.h>

#include <utility>

#include "ormo/kernel/body_builder.h"

namespace ormo {
namespace {

// Keys and a helper slot value; none is dereferenced.
int g_objects[2] = {0, 0};
CBody* const kBody = reinterpret_cast<CBody*>(&g_objects[0]);
GBodyHelper* const kHelper = reinterpret_cast<GBodyHelper*>(&g_objects[1]);

TEST(BodyBuilderState, FlagsFromTheConstructor) {
  // The first argument is the opposite of suppression: true leaves tags on, false suppresses them.
  // The second argument is reported back as it was given.
  GBodyBuilder recording(true, false);
  EXPECT_FALSE(recording.IsTagSuppressed());
  EXPECT_FALSE(recording.SecondFlag());
  GBodyBuilder quiet(false, true);
  EXPECT_TRUE(quiet.IsTagSuppressed());
  EXPECT_TRUE(quiet.SecondFlag());
  quiet.SetTagSuppressed(false);
  EXPECT_FALSE(quiet.IsTagSuppressed());
  EXPECT_EQ(quiet.Helper(), nullptr);
}

TEST(BodyBuilderState, CopiesKeepTagsButNotTheHelper) {
  GBodyBuilder builder(false, true);
  builder.SetHelper(kHelper);
  builder.FaceTags()[kBody] = {1, 2, 4};

  GBodyBuilder copy(builder);
  EXPECT_EQ(copy.Helper(), nullptr);
  EXPECT_TRUE(copy.IsTagSuppressed());
  EXPECT_EQ(copy.FaceTags(), builder.FaceTags());

  GBodyBuilder target(true, false);
  target = builder;
  // The target had no helper before the assignment and must not pick up the one set on builder.
  EXPECT_EQ(target.Helper(), nullptr);
  EXPECT_TRUE(target.SecondFlag());
  EXPECT_EQ(target.FaceTags().size(), 1u);

  GBodyBuilder moved(std::move(copy));
  EXPECT_EQ(moved.Helper(), nullptr);
  EXPECT_EQ(moved.FaceTags().at(kBody).size(), 3u);
  target.SetHelper(kHelper);
  // The source has no helper here, so a plain member-wise move would overwrite the target's
  // pointer with null.
  target = std::move(moved);
  EXPECT_EQ(target.Helper(), kHelper);  // the target keeps its own helper
}

TEST(BodyBuilderState, EraseFaceTagsOfAReleasedBody) {
  GBodyBuilder builder(true, true);
  builder.FaceTags()[kBody] = {1};
  builder.EraseFaceTags(kBody);
  EXPECT_TRUE(builder.FaceTags().empty());
  builder.EraseFaceTags(kBody);  // no entry: nothing happens
}

}  // namespace
}  // namespace ormo
