// The split by curtain shells: a curtain raised on a chain of the projected target boundary,
// lengthened until it cuts the solid; the tracked split of pieces into outside and inside
// ones, with pieces that fall apart and pieces the curtain misses; every piece's faces walked
// back to the solid or to the curtain that made them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/track.h"
#include "support/owned.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;
using V3 = CVec3<double>;
using Chain = Owned<CCoedgeList>;

CBrepBody* Block() { return MakeBox(0, 0, 0, 2000, 2000, 1000); }
CBrepBody* LeftHalfApart() { return MakeSlopedPatch(-500, -500, 1000, 2500, 0, 0, 1300, false); }
CBrepBody* Frustum() {
  return MakePyramidFrustum({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}, 0.5, 0,
                            1000);
}
// Its top [-500, 500]^2 at z = 1000 over a base [-10000, 10000]^2.
CBrepBody* WideFrustum() {
  return MakePyramidFrustum({{-10000, -10000}, {10000, -10000}, {10000, 10000}, {-10000, 10000}},
                            0.05, 0, 1000);
}
CBrepBody* OverNegativeX() { return MakeSlopedPatch(-1500, -1500, 0, 1500, 0, 0, 1300, false); }

// The U over [0, 2000]^2 from z = 0 to 1000 open towards +y: the notch [600, 1400] x [800,
// 2000] between two prongs.
CBrepBody* U() {
  return MakePrism({{0, 0},
                    {2000, 0},
                    {2000, 2000},
                    {1400, 2000},
                    {1400, 800},
                    {600, 800},
                    {600, 2000},
                    {0, 2000}},
                   0, 1000);
}
CBrepBody* OverPositiveY() { return MakeSlopedPatch(-500, 1200, 2500, 2500, 0, 0, 1300, false); }

// A point of the horizontal attach face's plane in the plane's own (u, v).
CVec2<double> ToPlane(const CFace* face, double x, double y) {
  const auto* plane = static_cast<const CPlane*>(face->Surface());
  const V3 d = V3{x, y, plane->Pos().z} - plane->Pos();
  return {d * plane->DirU(), d * plane->DirV()};
}

// The chain of lines through plan points, in the attach face's (u, v).
CCoedgeList* ChainOver(const CFace* face, const std::vector<CVec2<double>>& plan) {
  std::vector<CVec2<double>> uv;
  for (const auto& p : plan) uv.push_back(ToPlane(face, p.x, p.y));
  return new CCoedgeList(uv.data(), static_cast<int>(uv.size()));
}

// A builder on the solid's top with its classification and chains made.
struct Prepared {
  Prepared(CBrepBody* s, CBrepBody* t) : solid(s), target(t), builder(s, 1, t, {0, 0, 1}) {
    mode = Access::Classify(builder);
    chains = Access::PrepareChains(builder);
  }
  Body solid;
  Body target;
  GAttachmentBuilder builder;
  int mode = -2;
  bool chains = false;
};

// The end extension of the split: a share of the attach face's size in its plane.
double EndExtension(const CFace* face, bool extrudable) {
  return face->Box().Diagonal() * (extrudable ? 0.1 : 0.5);
}

// The box a chain spans across the attach direction, in plan.
CBox2<double> PlanBox(const CBrepBody& shell) {
  const CBox3<double> b = shell.Box();
  return CBox2<double>({b.min.x, b.min.y}, {b.max.x, b.max.y});
}

// An open chain is lengthened by 1 mm at each end, then by the end extension at each later
// attempt: a block's curtain cuts at once; the frustum widens below its top, so its curtain
// needs the second attempt.
TEST(ShellSplit, CurtainLengthenedUntilItCuts) {
  struct Case {
    const char* name;
    std::function<CBrepBody*()> solid;
    std::function<CBrepBody*()> target;
    bool extrudable;
    int attempts;
    double x;  // the chain's plan position x = const
  };
  for (const Case& c : {Case{"Block", Block, LeftHalfApart, true, 1, 1000},
                        Case{"Frustum", Frustum, OverNegativeX, false, 2, 0}}) {
    SCOPED_TRACE(c.name);
    Prepared p(c.solid(), c.target());
    ASSERT_TRUE(p.chains);
    const CCoedgeList* chain = Access::Chains(p.builder)[0];
    const std::vector<double> before = {chain->Box().min.x, chain->Box().min.y, chain->Box().max.x,
                                        chain->Box().max.y};
    const CFace* top = p.solid->GetFace(1);
    const double ext = EndExtension(top, c.extrudable);
    Body curtain(Access::Curtain(p.builder, p.solid.get(), chain, ext));
    ASSERT_NE(curtain, nullptr);
    const double grown = 1 + (c.attempts - 1) * ext;
    const CBox3<double> face = top->Box3d(true);
    const CBox2<double> plan = PlanBox(*curtain);
    EXPECT_NEAR(plan.min.x, c.x, 1e-6);
    EXPECT_NEAR(plan.max.x, c.x, 1e-6);
    EXPECT_NEAR(plan.min.y, face.min.y - grown, 1e-6);
    EXPECT_NEAR(plan.max.y, face.max.y + grown, 1e-6);
    // The curtain stands from behind the solid to past the target, along the direction.
    const double len = Access::ExtrudeLen(p.builder);
    EXPECT_NEAR(curtain->Box().min.z, 1000 - len, 1e-6);
    EXPECT_NEAR(curtain->Box().max.z, 1000 + 1.5 * len, 1e-6);
    // The builder's chain stays as it was.
    EXPECT_EQ(before, (std::vector<double>{chain->Box().min.x, chain->Box().min.y,
                                           chain->Box().max.x, chain->Box().max.y}));
  }
}

// Ten lengthenings do not reach across the base of a frustum that widens fast: no curtain.
TEST(ShellSplit, CurtainThatNeverCutsIsNone) {
  Prepared p(WideFrustum(), MakeSlopedPatch(-15000, -15000, 0, 15000, 0, 0, 1300, false));
  ASSERT_EQ(p.mode, kCoverPartialSeparated);
  ASSERT_TRUE(p.chains);
  const double ext = EndExtension(p.solid->GetFace(1), false);
  EXPECT_EQ(Access::Curtain(p.builder, p.solid.get(), Access::Chains(p.builder)[0], ext), nullptr);
  // Split by it, the solid gives 51 and the lists keep nothing of the split.
  std::vector<CBrepBody*> inside, outside;
  OwnedAll<CBrepBody> hold{inside}, holdOut{outside};
  EXPECT_FALSE(Access::Split(p.builder, p.solid.get(), inside, outside));
  EXPECT_EQ(Access::ErrorCode(p.builder), kAttachProcessFailed);
  EXPECT_TRUE(inside.empty());
  EXPECT_EQ(outside.size(), 1u);  // the uncut clone, the caller's
}

// A closed chain is never lengthened: its tube cuts the block as it is, or not at all.
TEST(ShellSplit, ClosedChainIsNeverLengthened) {
  Prepared p(Block(), LeftHalfApart());
  const CFace* top = p.solid->GetFace(1);
  Chain inner(ChainOver(top, {{500, 500}, {1500, 500}, {1500, 1500}, {500, 1500}, {500, 500}}));
  ASSERT_TRUE(inner->IsClosed());
  Body tube(Access::Curtain(p.builder, p.solid.get(), inner.get(), 200));
  ASSERT_NE(tube, nullptr);
  const CBox2<double> plan = PlanBox(*tube);
  EXPECT_NEAR(plan.min.x, 500, 1e-6);
  EXPECT_NEAR(plan.max.x, 1500, 1e-6);
  EXPECT_NEAR(plan.min.y, 500, 1e-6);
  EXPECT_NEAR(plan.max.y, 1500, 1e-6);
  Chain beside(ChainOver(top, {{2500, 500}, {3500, 500}, {3500, 1500}, {2500, 1500}, {2500, 500}}));
  EXPECT_EQ(Access::Curtain(p.builder, p.solid.get(), beside.get(), 200), nullptr);
}

// An arc is lengthened no further than its full turn: the half circle of radius 300 over the
// wide frustum's top misses at first, then closes into a round tube that cuts.
TEST(ShellSplit, ArcStopsAtItsFullTurn) {
  Prepared p(WideFrustum(), MakeSlopedPatch(-15000, -15000, 0, 15000, 0, 0, 1300, false));
  const CFace* top = p.solid->GetFace(1);
  Chain arc(new CCoedgeList());
  arc->AddCurve(new CArc2d(ToPlane(top, 0, 0), 300, 0, kPi), false);
  Body tube(Access::Curtain(p.builder, p.solid.get(), arc.get(), EndExtension(top, false)));
  ASSERT_NE(tube, nullptr);
  const CBox2<double> plan = PlanBox(*tube);
  EXPECT_NEAR(plan.min.x, -300, 1e-6);
  EXPECT_NEAR(plan.max.x, 300, 1e-6);
  EXPECT_NEAR(plan.min.y, -300, 1e-6);
  EXPECT_NEAR(plan.max.y, 300, 1e-6);
}

// The curtain y = 1200 across the U, facing -y (chain along +x): the base is the outside part;
// the inside part falls apart into the two prongs, each with a track of its own cut from the
// split's. Walked back, every face of a piece lies on the U's face or on the curtain.
class UnderTheProngs : public ::testing::Test {
 protected:
  UnderTheProngs() : p(U(), OverPositiveY()) {
    const CFace* top = p.solid->GetFace(1);
    Chain along(ChainOver(top, {{-100, 1200}, {4100, 1200}}));
    curtain.reset(Access::Curtain(p.builder, p.solid.get(), along.get(), 0));
  }

  // Each face of the piece with its split track lies where the track says.
  void ExpectPieceWalksBack(const CBrepBody& piece, CTopolTrack* split) {
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(static_cast<int>(BoolRecordOf(split)->GetFaceMapOfOutBody(0).size()),
              piece.FaceCount());
    for (int f = 0; f < piece.FaceCount(); ++f) {
      SCOPED_TRACE("face " + std::to_string(f));
      CTopolTrack* at = split;
      int operand = -1;
      const int id = Access::FaceSplitWalk(p.builder, f, at, operand);
      ASSERT_TRUE(operand == 0 || operand == 1);
      const CBrepBody& from = operand == 1 ? *p.solid : *curtain;
      ASSERT_GE(id, 0);
      ASSERT_LT(id, from.FaceCount());
      EXPECT_TRUE(FaceLiesOn(piece, f, from.GetFace(id)->Surface()));
    }
  }

  Prepared p;
  Body curtain;
};

TEST_F(UnderTheProngs, InsidePartFallsApartIntoPieces) {
  ASSERT_NE(curtain, nullptr);
  std::vector<CBrepBody*> inside, outside{p.solid->Clone()};
  OwnedAll<CBrepBody> hold{inside}, holdOut{outside};
  std::map<CBrepBody*, CTopolTrack*> tracks;
  ASSERT_TRUE(Access::SplitPieces(p.builder, curtain.get(), inside, outside, tracks));
  ASSERT_EQ(outside.size(), 1u);
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_NEAR(outside[0]->Volume(), (2000.0 * 800 + 2 * 600.0 * 400) * 1000, 1e-3);
  for (CBrepBody* prong : inside) {
    EXPECT_NEAR(prong->Volume(), 600.0 * 800 * 1000, 1e-3);
    ExpectPieceWalksBack(*prong, tracks[prong]);
  }
  EXPECT_NE(tracks[inside[0]], tracks[inside[1]]);
  ExpectPieceWalksBack(*outside[0], tracks[outside[0]]);
}

// The same curtain turned round puts the two prongs outside: an outside part must hold
// together, so the split fails and the U stays in its list, unsplit.
TEST_F(UnderTheProngs, OutsidePartMustHoldTogether) {
  Chain back(ChainOver(p.solid->GetFace(1), {{4100, 1200}, {-100, 1200}}));
  Body turned(Access::Curtain(p.builder, p.solid.get(), back.get(), 0));
  ASSERT_NE(turned, nullptr);
  CBrepBody* whole = p.solid->Clone();
  std::vector<CBrepBody*> inside, outside{whole};
  OwnedAll<CBrepBody> hold{inside}, holdOut{outside};
  std::map<CBrepBody*, CTopolTrack*> tracks;
  EXPECT_FALSE(Access::SplitPieces(p.builder, turned.get(), inside, outside, tracks));
  EXPECT_TRUE(inside.empty());
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0], whole);
}

// Every inside piece there was meets the curtain, also those after a piece that fell apart
// into several at its place; a piece the curtain misses stays at its place, uncut.
TEST_F(UnderTheProngs, EveryInsidePieceMeetsTheCurtain) {
  ASSERT_NE(curtain, nullptr);
  CBrepBody* missed = MakeBox(2500, 3000, 0, 1000, 500, 1000);
  CBrepBody* crossed = MakeBox(2500, 1000, 0, 1000, 400, 1000);
  std::vector<CBrepBody*> inside{missed, p.solid->Clone(), crossed}, outside;
  OwnedAll<CBrepBody> hold{inside}, holdOut{outside};
  std::map<CBrepBody*, CTopolTrack*> tracks;
  ASSERT_TRUE(Access::SplitPieces(p.builder, curtain.get(), inside, outside, tracks));
  ASSERT_EQ(inside.size(), 4u);  // the missed box, the two prongs, the crossed box's inner part
  EXPECT_EQ(inside[0], missed);
  EXPECT_EQ(tracks[missed], nullptr);
  EXPECT_NEAR(inside[3]->Volume(), 1000.0 * 200 * 1000, 1e-3);
  ASSERT_EQ(outside.size(), 2u);  // the U's base, the crossed box's outer part
  EXPECT_NEAR(outside[1]->Volume(), 1000.0 * 200 * 1000, 1e-3);
}

// The comb over the block: four curtains give two inside pieces (under the prongs) and three
// outside ones; every face of every piece walks back through its fathers to the block or to
// the curtain that made it, and a curtain face names the target edge under its chain.
TEST(ShellSplit, PiecesWalkBackToTheSolidOrTheirCurtain) {
  const std::vector<CVec2<double>> plan{{400, -500},  {800, -500},  {800, 2100},  {1200, 2100},
                                        {1200, -500}, {1600, -500}, {1600, 2500}, {400, 2500}};
  std::vector<V3> corners;
  for (auto it = plan.rbegin(); it != plan.rend(); ++it) corners.push_back({it->x, it->y, 1300});
  Prepared p(Block(), MakePatch(corners));
  ASSERT_EQ(p.mode, kCoverPartial);
  ASSERT_EQ(Access::Chains(p.builder).size(), 4u);
  std::vector<CBrepBody*> inside, outside;
  OwnedAll<CBrepBody> hold{inside}, holdOut{outside};
  ASSERT_TRUE(Access::Split(p.builder, p.solid.get(), inside, outside));
  ASSERT_EQ(inside.size(), 2u);
  ASSERT_EQ(outside.size(), 3u);
  const TopotrackInputs& in = Access::Inputs(p.builder);
  ASSERT_EQ(in.insideSplitTracks.size(), 2u);
  ASSERT_EQ(in.outsideSplitTracks.size(), 3u);
  ASSERT_EQ(in.sideFaceEdgeMaps.size(), 4u);
  double total = 0;
  for (auto* list : {&inside, &outside}) {
    const auto& splits = list == &inside ? in.insideSplitTracks : in.outsideSplitTracks;
    for (size_t k = 0; k < list->size(); ++k) {
      const CBrepBody& piece = *(*list)[k];
      total += piece.Volume();
      if (list == &inside) {
        EXPECT_NEAR(piece.Volume(), 400.0 * 2000 * 1000, 1e-3);
      }
      for (int f = 0; f < piece.FaceCount(); ++f) {
        SCOPED_TRACE("piece " + std::to_string(k) + " face " + std::to_string(f));
        CTopolTrack* at = splits[k];
        int operand = -1;
        const int id = Access::FaceSplitWalk(p.builder, f, at, operand);
        if (operand == 1) {
          EXPECT_TRUE(FaceLiesOn(piece, f, p.solid->GetFace(id)->Surface()));
          continue;
        }
        ASSERT_EQ(operand, 0);
        const int edge = Access::CurtainEdgeOf(p.builder, at, id, 0);
        ASSERT_GE(edge, 0);
        // The target edge stands under the curtain face: the face's plane holds it.
        const CCurve3d* under = p.target->GetEdge(edge)->Curve();
        const CSurface* surface = piece.GetFace(f)->Surface();
        const V3 mid = under->GetPoint(0.5 * (under->StartT() + under->EndT()));
        EXPECT_NEAR((surface->GetPoint(surface->GetNearestUV(mid, 1e-9)) - mid).Length(), 0, 1e-6);
      }
    }
  }
  EXPECT_NEAR(total, 2000.0 * 2000 * 1000, 1e-2);
}

// No chain, no curtain: nothing lies under the target (-1) and the outside pieces are
// released. A null body splits nothing.
TEST(ShellSplit, NothingUnderTheTarget) {
  Body solid(Block()), target(LeftHalfApart());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_EQ(Access::Classify(builder), kCoverPartial);  // the block's chains come later
  ASSERT_TRUE(Access::Chains(builder).empty());
  std::vector<CBrepBody*> inside, outside;
  EXPECT_FALSE(Access::Split(builder, nullptr, inside, outside));
  EXPECT_FALSE(Access::Split(builder, solid.get(), inside, outside));
  EXPECT_EQ(Access::ErrorCode(builder), kAttachUnclassified);
  EXPECT_TRUE(inside.empty());
  EXPECT_TRUE(outside.empty());
}

}  // namespace
}  // namespace ormo::test
