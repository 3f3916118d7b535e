// The kernel's fuzzy shell split on the crest ground, where the extrusion ditch found it gluing
// an intersection line to an edge it meets only near its ends: the split must fail or give
// pieces that fit their edges, never a piece valid only under its own coarse tolerance.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

// The extrusion ditch's slab of the crest clipped to the strip and its left wall, swept along
// the chords of the bottom edges (the wall the ditch builds there first).
struct CrestCut {
  Owned<CBrepBody> slab, wall;

  CrestCut() {
    const MainRoad d;
    Owned<CBrepBody> ground(test::CrestGround());
    if (!ground) return;
    Owned<CBrepBody> strip(ClipBodyToStrip(d.start, d.end, ground->Clone(), d.TopWidth()));
    if (!strip) return;
    DitchWallSweep capture = [&](const DitchWallContext& context, const SideEdgeList& edges,
                                 bool side, int direction, double stretch, bool reversed) {
      CBrepBody* w = SweepDitchWall(context, edges, side, direction, stretch, reversed);
      if (w && side && !wall) wall.reset(w->Clone());
      return w;
    };
    Owned<CBody> ditch(ExtrudeDitch(strip.get(), d.start, d.end, d.depth, d.coreWidth, d.topMargin,
                                    d.bottomMargin, capture));
    GBodyBuilder builder(true, true);
    slab.reset(builder.TranslateShellBody(strip.get(), {0, 0, 0}, {0, 0, -d.depth}));
  }
};

TEST(FuzzyShellSplit, AGlueOffTheEdgesFailsInsteadOfGivingABody) {
  CrestCut c;
  ASSERT_NE(c.slab, nullptr);
  ASSERT_NE(c.wall, nullptr);

  // As given the split is clean, and our volume and Open CASCADE's agree.
  CBooleanOperate exact(true, true, true, true);
  CBrepBody* parts[2] = {nullptr, nullptr};
  ASSERT_TRUE(exact.ShellSplitBody(c.wall.get(), c.slab.get(), parts, 3));
  Owned<CBrepBody> kept(parts[0]), rest(parts[1]);
  ASSERT_NE(kept, nullptr);
  EXPECT_LE(kept->DistEpsilon(), 1e-3);
  EXPECT_TRUE(kept->IsStrictlyValid());
  EXPECT_NEAR(kept->Volume(), BodyVolumeThroughOcct(*kept), 1e-6 * kept->Volume());

  // With 0.3 the solver glues the wall's intersection line to the slab's top edge near the
  // chords' ends, which leaves faces tens of mm off their edges: the split now fails (or would
  // have to give pieces that fit their edges).
  CBooleanOperate fuzzy(true, true, true, true);
  fuzzy.SetDistEpsilon(0.3);
  CBrepBody* glued[2] = {nullptr, nullptr};
  bool ran = fuzzy.ShellSplitBody(c.wall.get(), c.slab.get(), glued, 3);
  Owned<CBrepBody> g0(glued[0]), g1(glued[1]);
  if (!ran) {
    EXPECT_EQ(g0, nullptr);
    EXPECT_EQ(g1, nullptr);
    int source = 0, index = 0;
    EXPECT_FALSE(fuzzy.GetFaceSourceIndex(0, 0, &source, &index));
  }
  for (const CBrepBody* piece : {g0.get(), g1.get()}) {
    if (!piece) continue;
    EXPECT_LE(piece->DistEpsilon(), 3.0);
    EXPECT_NEAR(piece->Volume(), BodyVolumeThroughOcct(*piece), 1e-6 * piece->Volume());
  }
}

}  // namespace
}  // namespace ormo
