// The Boolean steps that join attached parts to the solid: the union of a base with its parts
// one after another (one track per union, so that a walk's step names the part), the one-face
// shell on the attach face's plane, and the part of each piece in front of the attach face.
#include <gtest/gtest.h>

#include <vector>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/frame.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/track.h"
#include "support/solid_checks.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

class AttachUnions : public ::testing::Test {
 protected:
  AttachUnions() : builder(solid.get(), 1, target.get(), {0, 0, 1}) {}

  Body solid{MakeBox(0, 0, 0, 2000, 2000, 1000)};
  Body target{MakeSlopedPatch(500, 750, 1500, 1250, 0, 0, 1300, false)};
  GAttachmentBuilder builder;
};

// base u a u (nothing) u b: the volumes add up, and a face of b walks back to b's union.
TEST_F(AttachUnions, PartsUnitedInOrder) {
  Body a(MakeBox(0, 0, 1000, 500, 500, 500));
  Body b(MakeBox(1500, 1500, 1000, 500, 500, 200));
  std::vector<CBrepBody*> parts{a.get(), nullptr, b.get()};
  Body united(Access::UniteParts(builder, solid->Clone(), parts));
  ASSERT_TRUE(IsSolid(united.get(),
                      {-1, -1, 2000.0 * 2000 * 1000 + 500.0 * 500 * 500 + 500.0 * 500 * 200}));
  const std::vector<CTopolTrack*>& tracks = Access::Inputs(builder).uniteTracks;
  ASSERT_EQ(tracks.size(), 3u);
  for (const CTopolTrack* t : tracks) EXPECT_NE(t, nullptr);
  int fromB = 0;
  for (int f = 0; f < united->FaceCount(); ++f) {
    if (!FaceLiesOn(*united, f, b->GetFace(1)->Surface())) continue;
    int operand = -2, step = -2;
    EXPECT_EQ(Access::FaceUniteWalk(builder, f, operand, step), 1);  // b's top
    EXPECT_EQ(operand, 1);
    EXPECT_EQ(step, 2);
    ++fromB;
  }
  EXPECT_EQ(fromB, 1);
}

// No base, or no parts: nothing, and no union is tracked; the base is taken over either way.
TEST_F(AttachUnions, NothingToUnite) {
  Body a(MakeBox(0, 0, 1000, 500, 500, 500));
  std::vector<CBrepBody*> parts{a.get()}, none;
  EXPECT_EQ(Access::UniteParts(builder, nullptr, parts), nullptr);
  EXPECT_EQ(Access::UniteParts(builder, solid->Clone(), none), nullptr);
  EXPECT_TRUE(Access::Inputs(builder).uniteTracks.empty());
}

// The shell lies on the attach face's plane, 10 mm past its range on every side, and faces out
// of the solid whichever way the face is described.
TEST_F(AttachUnions, AttachFaceShellFacesOut) {
  solid->ShrinkSurfaces();
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned top" : "top");
    Body box(solid->Clone());
    CFace* top = box->GetFace(1);
    if (turned) TurnFaceParameters(top);
    Access::SetAttachFace(builder, top);
    Body shell(Access::AttachFaceShell(builder));
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->IsShell());
    ASSERT_EQ(shell->FaceCount(), 1);
    const CFace* face = shell->GetFace(0);
    EXPECT_EQ(face->GetSameDir(), top->GetSameDir());
    EXPECT_TRUE(CVec3IsEqual(PlanarFaceOutwardNormal(face), {0, 0, 1}, 1e-12));
    EXPECT_TRUE(FaceLiesOn(*shell, 0, top->Surface()));
    const CSurface* s = top->Surface();
    const CBox2<double> uv = face->Box();
    EXPECT_NEAR(uv.min.x, s->StartU() - 10, 1e-9);
    EXPECT_NEAR(uv.max.x, s->EndU() + 10, 1e-9);
    EXPECT_NEAR(uv.min.y, s->StartV() - 10, 1e-9);
    EXPECT_NEAR(uv.max.y, s->EndV() + 10, 1e-9);
  }
}

// On a plane of practically unbounded range the shell keeps to the footprint of what it is to
// cover, 10 mm beyond it.
TEST_F(AttachUnions, AttachFaceShellKeepsToTheCover) {
  Access::SetAttachFace(builder, solid->GetFace(1));  // the plane spans 1e100 each way
  const CBox3<double> cover({500, 600, 800}, {1500, 1400, 1300});
  Body shell(Access::AttachFaceShell(builder, cover));
  ASSERT_NE(shell, nullptr);
  const CBox3<double> box = shell->Box();
  EXPECT_NEAR(box.min.x, 490, 1e-9);
  EXPECT_NEAR(box.max.x, 1510, 1e-9);
  EXPECT_NEAR(box.min.y, 590, 1e-9);
  EXPECT_NEAR(box.max.y, 1410, 1e-9);
  EXPECT_NEAR(box.min.z, 1000, 1e-9);
  EXPECT_NEAR(box.max.z, 1000, 1e-9);
}

// A piece through the attach face keeps its part in front of it; a piece wholly behind adds an
// empty part and a null track in its place; a missing piece adds nothing. On a plane bounded near
// the face and on one bounded far away alike.
TEST_F(AttachUnions, PartsInFrontOfTheAttachFace) {
  for (bool shrunk : {false, true}) {
    SCOPED_TRACE(shrunk ? "plane bounded at the face" : "plane of range 1e100");
    GAttachmentBuilder b(solid.get(), 1, target.get(), {0, 0, 1});
    if (shrunk) solid->ShrinkSurfaces();
    Access::SetAttachFace(b, solid->GetFace(1));
    Body through(MakeBox(500, 500, 800, 1000, 1000, 500));
    Body behind(MakeBox(0, 0, 0, 1000, 1000, 500));
    std::vector<CBrepBody*> pieces{through.get(), nullptr, behind.get()}, parts;
    ASSERT_TRUE(Access::PartsAbove(b, pieces, parts));
    ASSERT_EQ(parts.size(), 2u);
    Body part(parts[0]);
    EXPECT_EQ(parts[1], nullptr);
    ASSERT_TRUE(IsSolid(part.get(), {6, 12, 1000.0 * 1000 * 300}));
    // One track per part: none for the empty one.
    ASSERT_EQ(Access::Inputs(b).additionalBodyTracks.size(), 2u);
    EXPECT_EQ(Access::Inputs(b).additionalBodyTracks[1], nullptr);
    // The part's face on the attach plane comes from the shell (operand 0).
    const CTopolTrack* track = Access::Inputs(b).additionalBodyTracks[0];
    int onShell = 0;
    for (int f = 0; f < part->FaceCount(); ++f)
      if (TrackFacePair(track, f).operand == 0) {
        ++onShell;
        EXPECT_TRUE(FaceLiesOn(*part, f, solid->GetFace(1)->Surface()));
      }
    EXPECT_EQ(onShell, 1);
  }
}

// Nothing to cut, or no shell to cut with: false and no part.
TEST_F(AttachUnions, NoPartsWithoutPiecesOrShell) {
  Body piece(MakeBox(500, 500, 800, 1000, 1000, 500));
  std::vector<CBrepBody*> none, pieces{piece.get()}, parts;
  Access::SetAttachFace(builder, solid->GetFace(1));
  EXPECT_FALSE(Access::PartsAbove(builder, none, parts));
  Access::SetAttachFace(builder, nullptr);
  EXPECT_FALSE(Access::PartsAbove(builder, pieces, parts));
  EXPECT_TRUE(parts.empty());
  EXPECT_TRUE(Access::Inputs(builder).additionalBodyTracks.empty());
}

}  // namespace
}  // namespace ormo::test
