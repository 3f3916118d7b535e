// The offset ditch: the top strip's offset body cut by side walls that join the ground edges on
// the strip's long sides to the edges of the floor under the bottom strip.
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// sin 1 degree: a floor face points down by more than this.
constexpr double kDownwardSine = 0.0174524064373;

// A floor piece that holds more than this part of the floor's area replaces the floor.
constexpr double kMainFloorShare = 0.9;

// The B-rep of a body that the offset builders made (they always deliver one).
const CBrepBody* AsBrep(const CBody* body) {
  return body && body->Type() == CBody::kBodyBrep ? static_cast<const CBrepBody*>(body) : nullptr;
}

// The ground clipped to the strip of the given width; null when nothing of it lies inside.
CBrepBody* ClipGroundToWidth(const CBrepBody& ground, const CVec2<double>& start,
                             const CVec2<double>& end, double width) {
  CBrepBody* strip = ClipBodyToStrip(start, end, ground.Clone(), width);
  if (strip && strip->IsEmpty()) ReleaseAndForget(strip);
  return strip;
}

// The two walls with the side flags: whether each side had edges to build its wall on.
struct DitchWalls {
  CBrepBody* left = nullptr;
  CBrepBody* right = nullptr;
  bool leftFlag = false, rightFlag = false;

  DitchWalls() = default;
  DitchWalls(const DitchWalls&) = delete;
  DitchWalls& operator=(const DitchWalls&) = delete;
  ~DitchWalls() {
    ReleaseObject(left);
    ReleaseObject(right);
  }
  // Either side had edges and its wall could not be built.
  bool MissingOnAFlaggedSide() const { return leftFlag && rightFlag && (!left || !right); }
};

// The walls from the top strip's edges and the floor's, when the bottom strip has a connected
// offset body. The side flags tell whether the floor has edges on each side.
void PairedDitchWalls(const DitchWallContext& context, const CBrepBody& topStrip,
                      const CBrepBody& bottomBody, const DitchChordSweep& sweep,
                      DitchWalls& walls) {
  CBrepBody* floor = DitchFloor(bottomBody);
  ScopeGuard releaseFloor([&] { ReleaseObject(floor); });
  SideEdgeList topLeft, topRight, bottomLeft, bottomRight;
  CollectSortedSideEdges(context, topStrip, context.topWidth, topLeft, topRight);
  CollectSortedSideEdges(context, *floor, context.bottomWidth, bottomLeft, bottomRight);
  walls.leftFlag = !bottomLeft.empty();
  walls.rightFlag = !bottomRight.empty();
  DitchSideChain floorLeft = MakeDitchSideChain(context, std::move(bottomLeft));
  DitchSideChain floorRight = MakeDitchSideChain(context, std::move(bottomRight));
  DitchSideChain groundLeft = MakeDitchSideChain(context, std::move(topLeft));
  DitchSideChain groundRight = MakeDitchSideChain(context, std::move(topRight));
  walls.left = PairedDitchWall(context, groundLeft, floorLeft, true, sweep);
  walls.right = PairedDitchWall(context, groundRight, floorRight, false, sweep);
}

// The walls from the top strip's edges alone. The side flags tell whether it has edges on each
// side.
void TopOnlyDitchWalls(const DitchWallContext& context, const CBrepBody& topStrip,
                       const DitchChordSweep& sweep, DitchWalls& walls) {
  SideEdgeList topLeft, topRight;
  CollectSortedSideEdges(context, topStrip, context.topWidth, topLeft, topRight);
  walls.leftFlag = !topLeft.empty();
  walls.rightFlag = !topRight.empty();
  DitchSideChain groundLeft = MakeDitchSideChain(context, std::move(topLeft));
  DitchSideChain groundRight = MakeDitchSideChain(context, std::move(topRight));
  walls.left = TopOnlyDitchWall(context, groundLeft, true, sweep);
  walls.right = TopOnlyDitchWall(context, groundRight, false, sweep);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The floor

CBrepBody* KeepDownwardFaces(const CBrepBody& body) {
  CBrepBody* floor = body.Clone();
  for (int i = floor->FaceCount() - 1; i >= 0; --i) {
    const CFace* face = floor->GetFace(i);
    CVec3<double> normal =
        face->Surface() ? SurfaceCentreNormal(*face->Surface()) : CVec3<double>{};
    if (!face->GetSameDir()) normal = normal * -1.0;
    if (normal.z > 0 || -normal.z <= kDownwardSine) floor->EraseFace(i);
  }
  // The erased faces leave their own edges unused: they bound no floor face, so that they must
  // not be taken for the floor's side edges.
  for (int e = floor->EdgeCount() - 1; e >= 0; --e)
    if (floor->GetEdge(e)->IsOrphan()) floor->DeleteEdge(e);
  floor->SetIsShell(true);
  return floor;
}

bool IsSingleConnectedBody(const CBrepBody& body) {
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CBrepBody::DecomposedIntoConnectedBodys(&body, pieces);
  return pieces.size() < 2;
}

CBrepBody* DitchFloor(const CBrepBody& bottomBody) {
  CBrepBody* floor = KeepDownwardFaces(bottomBody);
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CBrepBody::DecomposedIntoConnectedBodys(floor, pieces);
  if (pieces.size() < 2) return floor;
  // A small separate floor piece (under a step of the ground) is left out: the walls follow the
  // main piece's edges.
  const double area = floor->SurfaceArea();
  const CBrepBody* main = nullptr;
  double mainArea = 0;
  for (const CBrepBody* piece : pieces) {
    const double a = piece->SurfaceArea();
    if (a > mainArea) {
      main = piece;
      mainArea = a;
    }
  }
  if (main && mainArea > kMainFloorShare * area) {
    ReleaseObject(floor);
    floor = main->Clone();
  }
  return floor;
}

// ---------------------------------------------------------------------------------------------
// The ditch

CBody* OffsetDitch(GArchiBodyBuilder& builder, CBrepBody* ground, const CVec2<double>& start,
                   const CVec2<double>& end, double depth, double coreWidth, double topMargin,
                   double bottomMargin, const DitchChordSweep& sweep) {
  if (!ground || ground->IsEmpty() || !(depth > 0)) return nullptr;
  const DitchWallContext context =
      MakeDitchWallContext(start, end, depth, coreWidth, topMargin, bottomMargin);
  CBrepBody* core = nullptr;
  CBrepBody* topStrip = nullptr;
  CBrepBody* bottomStrip = nullptr;
  CBody* topBody = nullptr;
  CBody* bottomBody = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(core);
    ReleaseObject(topStrip);
    ReleaseObject(bottomStrip);
    ReleaseObject(topBody);
    ReleaseObject(bottomBody);
  });
  // Ground that misses the core strip has no ditch, whatever lies beside it.
  core = ClipGroundToWidth(*ground, start, end, coreWidth);
  if (!core) return nullptr;
  topStrip = ClipGroundToWidth(*ground, start, end, context.topWidth);
  if (!topStrip) return nullptr;
  topBody = builder.CreateOffsetBody(topStrip, depth);
  if (!topBody) return nullptr;
  // Vertical or overhanging sides: the offset body is the ditch.
  if (DoubleIsEqual(context.topWidth - context.bottomWidth, 0, g_DistEpsilon) ||
      context.bottomWidth > context.topWidth)
    return topBody->Clone();

  bottomStrip = ClipGroundToWidth(*ground, start, end, context.bottomWidth);
  if (!bottomStrip) return nullptr;
  bottomBody = builder.CreateOffsetBody(bottomStrip, depth);
  const CBrepBody* bottomBrep = AsBrep(bottomBody);
  CBooleanOperate op(true, true, true, true);
  DitchWalls walls;
  if (bottomBrep && IsSingleConnectedBody(*bottomBrep))
    PairedDitchWalls(context, *topStrip, *bottomBrep, sweep, walls);
  else
    TopOnlyDitchWalls(context, *topStrip, sweep, walls);
  if (walls.MissingOnAFlaggedSide()) return nullptr;
  topBody->MergeFaces(g_DistEpsilon, g_AngleEpsilon, nullptr);
  return SplitBodyByDitchWalls(op, walls.left, walls.right, topBody, walls.leftFlag,
                               walls.rightFlag);
}

CBody* GArchiBodyBuilder::CreateDitchBodyByOffset(CBrepBody* ground, const CVec2<double>& start,
                                                  const CVec2<double>& end, double depth,
                                                  double coreWidth, double topMargin,
                                                  double bottomMargin) {
  return OffsetDitch(*this, ground, start, end, depth, coreWidth, topMargin, bottomMargin,
                     SweepDitchWallAlongChords);
}

}  // namespace ormo
