/*
 * Runs the kernel's shell operations on small bodies whose volumes, areas and face counts can be
 * worked out by hand: a cube split by an open shell, shells and solids split by a plane, two
 * shells united, and a face stitched back onto an open box. A shell's normal decides which part of
 * a body counts as its front or outside, so the orientation chosen when a shell is built drives
 * the expected values. Output pointers are reused between calls, so an earlier result has to be in
 * its Owned holder before the next call writes to the same variable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;

// The square [x0, x1] x [y0, y1] at height z as a one-face shell; up true makes its normal +z.
CBrepBody* FlatShell(double x0, double y0, double x1, double y1, double z, bool up) {
  std::vector<V3> v = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
  // Seen from above, 0, 1, 2, 3 runs counter-clockwise and gives +z. The other list starts at the
  // same corner and runs backwards, which turns the normal to -z without moving a point.
  std::vector<int> loop = up ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 3, 2, 1};
  CBrepBody* b = test::BuildPlanarBody(v, {{loop}});
  // A single face encloses no volume, so the body is marked as an open shell.
  b->SetIsShell(true);
  return b;
}

TEST(ShellSplit, OpenShellCutsBoxIntoNormalSideAndRest) {
  Owned<CBrepBody> cube(test::MakeCube());
  // The shell reaches from -1 to 2 and overhangs the unit cube on all four sides, so the cut goes
  // right through. At z = 0.4 it leaves 0.4 below and 1 - 0.4 = 0.6 above.
  Owned<CBrepBody> shell(FlatShell(-1, -1, 2, 2, 0.4, true));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ASSERT_TRUE(op.ShellSplitBody(shell.get(), cube.get(), parts, 3));
  Owned<CBrepBody> front(parts[0]), back(parts[1]);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(front.get(), 0.6));  // above the shell, its normal side
  EXPECT_TRUE(test::IsSolidCheckedByOcct(back.get(), 0.4));
  // The shell turned over swaps the parts.
  Owned<CBrepBody> down(FlatShell(-1, -1, 2, 2, 0.4, false));
  // The first two parts already belong to front and back, so the array can be written again.
  ASSERT_TRUE(op.ShellSplitBody(down.get(), cube.get(), parts, 3));
  Owned<CBrepBody> f2(parts[0]), b2(parts[1]);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(f2.get(), 0.4));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(b2.get(), 0.6));
}

// The last argument decides what happens to a body the shell never reaches (here z = 3 against a
// cube ending at z = 1): 3 yields no part at all, 1 puts the whole cube in slot 0, and 2 puts it
// in slot 1.
TEST(ShellSplit, ShellMissingTheBodyByMode) {
  Owned<CBrepBody> cube(test::MakeCube());
  Owned<CBrepBody> shell(FlatShell(-1, -1, 2, 2, 3, true));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ASSERT_TRUE(op.ShellSplitBody(shell.get(), cube.get(), parts, 3));
  EXPECT_EQ(parts[0], nullptr);
  EXPECT_EQ(parts[1], nullptr);
  ASSERT_TRUE(op.ShellSplitBody(shell.get(), cube.get(), parts, 1));
  Owned<CBrepBody> first(parts[0]);
  EXPECT_EQ(parts[1], nullptr);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(first.get(), 1));
  ASSERT_TRUE(op.ShellSplitBody(shell.get(), cube.get(), parts, 2));
  Owned<CBrepBody> second(parts[1]);
  // Slot 0 still held the cube from the call before, so a null here shows that the call also
  // clears the slot it doesn't fill.
  EXPECT_EQ(parts[0], nullptr);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(second.get(), 1));
}

TEST(ShellSplit, OutsideAndInside) {
  Owned<CBrepBody> cube(test::MakeCube());
  Owned<CBrepBody> shell(FlatShell(-1, -1, 2, 2, 0.25, true));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* out = nullptr;
  ASSERT_TRUE(op.GetBodyOutsideShell(shell.get(), cube.get(), out));
  Owned<CBrepBody> outside(out);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(outside.get(), 0.75));
  ASSERT_TRUE(op.GetBodyInsideShell(shell.get(), cube.get(), &out));
  Owned<CBrepBody> inside(out);
  // The part behind the upward normal is the slab from z = 0 to z = 0.25, with volume 1 x 1 x
  // 0.25.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(inside.get(), 0.25));
}

// A body the shell misses lies on one side of it, read at the shell's point nearest to it: the
// whole body is outside (on the normal side) or inside, and the other call gives nothing.
struct MissCase {
  const char* name;
  double z;      // the flat shell's height, above or below the unit cube
  bool up;       // its normal +z
  bool outside;  // the cube lies on the normal side
};

class ShellMissingTheBody : public ::testing::TestWithParam<MissCase> {};

// Asks for both sides of the same shell and expects the intact cube from one call and null from
// the other. Both calls must still return true, because an empty side is a valid answer and not a
// failure.
TEST_P(ShellMissingTheBody, WholeOnItsSide) {
  const MissCase& c = GetParam();
  Owned<CBrepBody> cube(test::MakeCube());
  Owned<CBrepBody> shell(FlatShell(-1, -1, 2, 2, c.z, c.up));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* out = nullptr;
  ASSERT_TRUE(op.GetBodyOutsideShell(shell.get(), cube.get(), &out));
  Owned<CBrepBody> outside(out);
  // Reuses the pointer that outside now owns. For the cases where the cube is outside, this call
  // has to write null, or both holders would own the same body.
  ASSERT_TRUE(op.GetBodyInsideShell(shell.get(), cube.get(), &out));
  Owned<CBrepBody> inside(out);
  const CBrepBody* whole = c.outside ? outside.get() : inside.get();
  EXPECT_TRUE(test::IsSolidCheckedByOcct(whole, 1));
  ASSERT_NE(whole, nullptr);
  // Six faces and twelve edges are the counts of an uncut cube, so the shell has left no extra
  // edges on it.
  EXPECT_EQ(whole->FaceCount(), 6);
  EXPECT_EQ(whole->EdgeCount(), 12);
  EXPECT_EQ(c.outside ? inside.get() : outside.get(), nullptr);
}

// Height and facing are combined in all four ways. For example, a shell at z = 5 facing up points
// away from the cube, so the cube is inside; turned down at the same height it faces the cube,
// which is then outside.
INSTANTIATE_TEST_SUITE_P(
    Sides, ShellMissingTheBody,
    ::testing::Values(MissCase{"BehindAShellAboveFacingUp", 5, true, false},
                      MissCase{"InFrontOfAShellBelowFacingUp", -5, true, true},
                      MissCase{"InFrontOfAShellAboveFacingDown", 5, false, true},
                      MissCase{"BehindAShellBelowFacingDown", -5, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellPlaneSplit, GroundOfTwoTriangles) {
  // All four corners satisfy z = y / 2, so the two triangles lie in one sloping plane and share
  // the diagonal from (0, 0, 0) to (2, 2, 1).
  std::vector<V3> v = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 1}};
  Owned<CBrepBody> ground(test::BuildPlanarBody(v, {{{0, 1, 2}}, {{0, 2, 3}}}));
  ground->SetIsShell(true);
  CPlane plane;
  // The first argument is a point on the plane and the second its normal, so this is x = 1 with
  // the positive side towards larger x.
  plane.Create(V3(1, 0, 0), V3(1, 0, 0));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* pos = nullptr;
  CBrepBody* neg = nullptr;
  ASSERT_TRUE(op.SplitShell(&plane, ground.get(), pos, neg, 2, 1));
  Owned<CBrepBody> p(pos), n(neg);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(test::IsValidShell(p.get()));
  EXPECT_TRUE(test::IsValidShell(n.get()));
  // The plane x = 1 crosses both triangles, so each side holds a piece of both. The count is a
  // lower bound, which leaves room for a finer division.
  EXPECT_GE(p->FaceCount(), 2);
  EXPECT_GE(n->FaceCount(), 2);
  for (int i = 0; i < p->FaceCount(); ++i) EXPECT_GE(p->GetFace(i)->Box3d(true).min.x, 1 - 1e-9);
  for (int i = 0; i < n->FaceCount(); ++i) EXPECT_LE(n->GetFace(i)->Box3d(true).max.x, 1 + 1e-9);
  CBrepBody* half = nullptr;
  ASSERT_TRUE(op.SplitNegativeShell(&plane, ground.get(), &half, 1));
  Owned<CBrepBody> h(half);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->FaceCount(), n->FaceCount());
}

TEST(ShellUnion, CrossingStrips) {
  // A horizontal strip facing up and a vertical strip facing +x, crossing along x = 0, z = 0.
  std::vector<V3> hv = {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
  // The order of these corners gives the normal: (0, 1, 0) x (0, 0, 2) = (2, 0, 0), which points
  // along +x.
  std::vector<V3> vv = {{0, 0, -1}, {0, 1, -1}, {0, 1, 1}, {0, 0, 1}};
  Owned<CBrepBody> h(test::BuildPlanarBody(hv, {{{0, 1, 2, 3}}}));
  Owned<CBrepBody> vert(test::BuildPlanarBody(vv, {{{0, 1, 2, 3}}}));
  h->SetIsShell(true);
  vert->SetIsShell(true);
  CShellShellBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> u(op.Unite(h.get(), vert.get()));
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(test::IsValidShell(u.get()));
  // The horizontal strip's half on the vertical one's normal side (x > 0) and the vertical's
  // half above the horizontal one (z > 0).
  ASSERT_EQ(u->FaceCount(), 2);
  CBox3<double> box = u->Box();
  // Before the union the strips reached down to x = -1 and z = -1. Minimums of 0 show that the
  // half behind each strip's partner has been dropped.
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 1, 1e-9);
  EXPECT_NEAR(box.min.z, 0, 1e-9);
  EXPECT_NEAR(box.max.z, 1, 1e-9);
}

TEST(ShellUnion, ShellsApartStayTogetherInOneBody) {
  Owned<CBrepBody> a(FlatShell(0, 0, 1, 1, 0, true));
  Owned<CBrepBody> b(FlatShell(3, 0, 4, 1, 0, true));
  CShellShellBooleanOperate op(true, true, true, true);
  Owned<CBrepBody> u(op.Unite(a.get(), b.get()));
  EXPECT_TRUE(test::IsValidShell(u.get()));
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->FaceCount(), 2);
  // Two separate unit squares, 1 + 1 = 2, so neither was trimmed or lost.
  EXPECT_NEAR(u->SurfaceArea(), 2, 1e-9);
  // a is operand 0, b operand 1.
  int source = -2, index = -2;
  ASSERT_TRUE(op.GetFaceSourceIndex(0, 0, &source, &index));
  EXPECT_EQ(source, 0);
  ASSERT_TRUE(op.GetFaceSourceIndex(0, 1, &source, &index));
  EXPECT_EQ(source, 1);
  EXPECT_EQ(index, 0);
}

TEST(Stitch, SixFacesOfABoxMakeAClosedSolid) {
  Owned<CBrepBody> cube(test::MakeCube());
  CBrepBody* missing = cube->GetFace(1)->CreateShell(true);  // the top, as its own shell
  Owned<CBrepBody> top(missing);
  Owned<CBrepBody> open(cube->Clone());
  // Removing the same face that was copied into top leaves five faces with one square opening,
  // which top fits exactly.
  open->EraseFace(1);
  open->SetIsShell(true);
  // The first shell is changed in place and receives the new face; once closed, it has to pass as
  // a solid of volume 1.
  ASSERT_TRUE(StitchShells(open.get(), top.get(), 0.2, nullptr, true));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(open.get(), 1));
  EXPECT_EQ(open->FaceCount(), 6);
  EXPECT_EQ(top->FaceCount(), 1);  // the shell stays the caller's
  Owned<CBrepBody> far(FlatShell(5, 5, 6, 6, 0, true));
  Owned<CBrepBody> again(cube->Clone());
  // The far square starts at x = 5 and y = 5, well away from the cube, so there is nothing to join
  // and the call reports false.
  EXPECT_FALSE(StitchShells(again.get(), far.get(), 0.2, nullptr, true));
}

TEST(ShellPlaneSplit, SolidsSplitLikeBodies) {
  Owned<CBrepBody> cube(test::MakeCube());
  CPlane plane;
  // The plane z = 0.75 faces up, so the positive part is the top slab of 0.25 and the negative
  // part the remaining 0.75.
  plane.Create(V3(0, 0, 0.75), V3(0, 0, 1));
  CBooleanOperate op(true, true, true, true);
  CBrepBody* pos = nullptr;
  CBrepBody* neg = nullptr;
  ASSERT_TRUE(op.SplitShell(&plane, cube.get(), &pos, &neg, 2, 1));
  Owned<CBrepBody> p(pos), n(neg);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(p.get(), 0.25));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(n.get(), 0.75));
}

// The square lies entirely in the cutting plane, so position alone can't assign it to a side; the
// mode and the direction of its normal decide.
TEST(ShellPlaneSplit, FacesInThePlaneGoByMode) {
  Owned<CBrepBody> up(FlatShell(0, 0, 2, 2, 0, true));
  Owned<CBrepBody> down(FlatShell(0, 0, 2, 2, 0, false));
  CPlane plane;
  plane.Create(V3(0, 0, 0), V3(0, 0, 1));
  CBooleanOperate op(true, true, true, true);
  // Mode 1 keeps the faces whose normal runs along the plane's, mode 2 the others.
  CBrepBody* out = nullptr;
  ASSERT_TRUE(op.SplitNegativeShell(&plane, up.get(), &out, 1));
  Owned<CBrepBody> kept(out);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->FaceCount(), 1);
  EXPECT_NEAR(kept->SurfaceArea(), 4, 1e-9);
  ASSERT_TRUE(op.SplitNegativeShell(&plane, down.get(), &out, 1));
  // The variable still pointed at the body held by kept, so this also shows that an empty result
  // is written as null.
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(op.SplitNegativeShell(&plane, down.get(), &out, 2));
  Owned<CBrepBody> other(out);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->FaceCount(), 1);
}

}  // namespace
}  // namespace ormo
