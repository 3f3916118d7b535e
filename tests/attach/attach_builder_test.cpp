// The builder object and the cover-mode-1 process on extended bodies that give no usable cut.
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/track.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

static_assert(!std::is_copy_constructible_v<GAttachmentBuilder>);
static_assert(!std::is_copy_assignable_v<GAttachmentBuilder>);

TEST(AttachBuilder, DestroyObjectsReleasesEveryElementOnce) {
  std::vector<CCurve2d*> curves{new CLine2d({0, 0}, {1, 0}), nullptr, new CLine2d({0, 0}, {0, 1})};
  const size_t capacity = curves.capacity();
  DestroyObjects(curves);
  EXPECT_TRUE(curves.empty());
  EXPECT_EQ(curves.capacity(), capacity);
  DestroyObjects(curves);  // nothing left to release
}

// The same builder, after a failed and after a successful run, releases what it made (the
// extended solid, the aided plane, the projection, the tracks) and nothing of the caller's.
TEST(AttachBuilder, DestructorLeavesTheCallersObjects) {
  Body box(MakeBox(0, 0, 0, 2000, 1000, 1000));
  Body roof(MakeSlopedPatch(-1000, -1000, 3000, 2000, 0.1, 0.05, 1500, true));
  CBrepBody* raw = nullptr;
  CTopolTrack track;
  {
    GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
    ASSERT_EQ(builder.CreateAttachment(&raw, &track), kAttachSuccess);
  }
  Body result(raw);
  EXPECT_TRUE(box->IsValid(0x101F));
  EXPECT_TRUE(roof->IsValid(0x101F));
  EXPECT_TRUE(result->IsValid(0x101F));
  ASSERT_EQ(track.TrackStruCount(), 1);
  {
    // A partial cover whose curtain never cuts the solid (it widens too fast below its top).
    Body wide(MakePyramidFrustum(
        {{-10000, -10000}, {10000, -10000}, {10000, 10000}, {-10000, 10000}}, 0.05, 0, 1000));
    Body half(MakeSlopedPatch(-15000, -15000, 0, 15000, 0, 0, 1300, false));
    GAttachmentBuilder builder(wide.get(), 1, half.get(), {0, 0, 1});
    CBrepBody* none = nullptr;
    EXPECT_EQ(builder.CreateAttachment(&none, &track), kAttachProcessFailed);
    EXPECT_EQ(none, nullptr);
  }
  EXPECT_EQ(track.TrackStruCount(), 1);
}

// The cut in cover mode 1 from an extended body that gives none: a missing body, an empty one
// (the cut of nothing is nothing), or a broken one (its cut fails the validity check). Code 51
// and a null result, the cut released, no record.
TEST(AttachBuilder, CutWithoutUsableBody) {
  Body box(MakeBox(0, 0, 0, 2000, 1000, 1000));
  Body split(MakeSplitBox(true));
  Body roof(MakeSlopedPatch(-1000, -1000, 3000, 2000, 0.1, 0.05, 1500, true));
  struct Case {
    const char* name;
    std::function<CBrepBody*(GAttachmentBuilder&)> extended;
  };
  const Case cases[] = {
      {"Missing", [](GAttachmentBuilder&) { return nullptr; }},
      {"Empty", [](GAttachmentBuilder&) { return new CBrepBody(); }},
      // The split box's top left half extruded across its coplanar neighbour.
      {"Broken",
       [&](GAttachmentBuilder& b) {
         return Access::Extrude(b, split.get(), split->GetFace(2), {0, 0, 1}, 5000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GAttachmentBuilder builder(box.get(), 1, roof.get(), {0, 0, 1});
    static char sentinel;
    CBrepBody* raw = reinterpret_cast<CBrepBody*>(&sentinel);
    CTopolTrack track;
    EXPECT_FALSE(Access::RunTargetCover(builder, c.extended(builder), &raw, &track));
    EXPECT_EQ(Access::ErrorCode(builder), kAttachProcessFailed);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(track.TrackStruCount(), 0);
  }
}

}  // namespace
}  // namespace ormo::test
