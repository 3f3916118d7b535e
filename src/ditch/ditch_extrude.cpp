// The extrusion ditch: the ground swept down by the depth into a slab, cut by the two side walls.
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The side edges of the lowered bottom strip (at the bottom width) and of the ground (at the
// top width), each list in axis order.
struct DitchSideEdges {
  SideEdgeList bottomLeft, bottomRight, topLeft, topRight;
};

DitchSideEdges CollectDitchSideEdges(const DitchWallContext& context, const CBrepBody& bottomStrip,
                                     const CBrepBody& ground) {
  DitchSideEdges sides;
  CollectSortedSideEdges(context, bottomStrip, context.bottomWidth, sides.bottomLeft,
                         sides.bottomRight);
  CollectSortedSideEdges(context, ground, context.topWidth, sides.topLeft, sides.topRight);
  return sides;
}

// The fuzzy value of the walls' cuts (mm).
constexpr double kWallCutTolerance = 0.3;
// ShellSplitBody's mode in which a wall that does not cut the body gives no piece at all.
constexpr int kNoPieceUncut = 3;

// The piece of the slab between the walls that exist, cut with the given fuzzy value: the first
// piece of the left wall's split, then the second piece of the right wall's (see
// ditch_internal.h); null when a kept piece is missing.
CBrepBody* CutSlabAt(const CBrepBody& slab, const CBody* left, const CBody* right,
                     double tolerance) {
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(tolerance);
  CBrepBody* first[2] = {nullptr, nullptr};
  CBrepBody* second[2] = {nullptr, nullptr};
  ScopeGuard releasePieces([&] {
    ReleaseObject(first[0]);
    ReleaseObject(first[1]);
    ReleaseObject(second[0]);
    ReleaseObject(second[1]);
  });
  auto keep = [](CBrepBody*& piece) {
    CBrepBody* kept = piece;
    piece = nullptr;
    return kept;
  };
  if (left && right) {
    op.ShellSplitBody(left, &slab, first, kNoPieceUncut);
    if (!first[0]) return nullptr;
    op.ShellSplitBody(right, first[0], second, kNoPieceUncut);
    return keep(second[1]);
  }
  if (left) {
    op.ShellSplitBody(left, &slab, first, kNoPieceUncut);
    return keep(first[0]);
  }
  op.ShellSplitBody(right, &slab, first, kNoPieceUncut);
  return keep(first[1]);
}

// Whether the faces of a cut piece meet their edges within the cut's fuzzy value (the piece's
// tolerance is its largest gap between face boundaries and edges).
bool FitsItsEdges(const CBrepBody* piece) {
  return piece && piece->DistEpsilon() <= kWallCutTolerance;
}

}  // namespace

CBrepBody* CutSlabByWalls(const CBrepBody& slab, const CBody* left, const CBody* right,
                          bool noSideEdges) {
  if (!left && !right) return noSideEdges ? slab.Clone() : nullptr;
  // 0.3 lets a wall that runs through an edge of the slab (a straight ground edge on the strip's
  // side) cut it cleanly despite the sweep's rounding.
  CBrepBody* cut = CutSlabAt(slab, left, right, kWallCutTolerance);
  if (FitsItsEdges(cut)) return cut;
  ReleaseAndForget(cut);
  // A wall swept along the chords of a curved edge passes within 0.3 of that edge near the
  // chords' ends only; there the fuzzy cut glues the wall's intersection line to the edge and
  // leaves faces whose boundaries lie far off their edges (tens of mm under a gently curved
  // ground). Such a piece is valid only under its own coarse tolerance and has the wrong
  // volume: cut again as given.
  cut = CutSlabAt(slab, left, right, g_DistEpsilon);
  if (FitsItsEdges(cut)) return cut;
  ReleaseAndForget(cut);
  return nullptr;
}

CBody* ExtrudeDitch(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
                    double depth, double coreWidth, double topMargin, double bottomMargin,
                    const DitchWallSweep& sweep) {
  if (!ground || ground->IsEmpty()) return nullptr;
  const DitchWallContext context =
      MakeDitchWallContext(start, end, depth, coreWidth, topMargin, bottomMargin);

  // The bottom edges come from a lowered copy of the ground clipped to the bottom width; the
  // caller's ground gives the top edges and the slab and is not changed.
  CBrepBody* bottomStrip = ClipBodyToStrip(start, end, ground->Clone(), context.bottomWidth);
  ScopeGuard releaseBottomStrip([&] { ReleaseObject(bottomStrip); });
  if (!bottomStrip || bottomStrip->IsEmpty()) return nullptr;
  bottomStrip->Translate({0, 0, -depth});
  const DitchSideEdges sides = CollectDitchSideEdges(context, *bottomStrip, *ground);

  CBrepBody* left = BuildDitchWall(context, sides.topLeft, sides.bottomLeft, true, sweep);
  CBrepBody* right = BuildDitchWall(context, sides.topRight, sides.bottomRight, false, sweep);
  CBrepBody* slab = nullptr;
  ScopeGuard releaseWallsAndSlab([&] {
    ReleaseObject(left);
    ReleaseObject(right);
    ReleaseObject(slab);
  });
  {
    GBodyBuilder builder(true, true);
    slab = builder.TranslateShellBody(ground, {0, 0, 0}, {0, 0, -depth});
  }
  const bool bothSides = !sides.topLeft.empty() && !sides.topRight.empty();
  if (bothSides && (!left || !right)) return nullptr;
  if (!slab || !slab->IsValid(0x101F)) return nullptr;
  return CutSlabByWalls(*slab, left, right, sides.topLeft.empty() && sides.topRight.empty());
}

CBody* GArchiBodyBuilder::CreateDitchBodyByExtrude(CBrepBody* ground, const CVec2<double>& start,
                                                   const CVec2<double>& end, double depth,
                                                   double coreWidth, double topMargin,
                                                   double bottomMargin) {
  return ExtrudeDitch(ground, start, end, depth, coreWidth, topMargin, bottomMargin,
                      SweepDitchWall);
}

}  // namespace ormo
