#pragma once

// The six-face body layout shared by the arc walls, the cut arc walls, the curved walls and the
// helicoid slopes, and the builders of its faces and edges.
//
// Coordinates are the wall's local ones: the plan is the XY plane, heights are Z (mm); angles in
// radians. A wall runs along its base curve from its start to its end; left is the side to the
// left of that direction, and a positive lean tilts the faces toward the left as they rise.
// Offsets and widths here are horizontal, measured in the plan at one height: the side arcs lie
// at the horizontal offsets of walls/walls_internal.h (HorizontalOffsets, the caller's
// perpendicular ones divided by cos(lean)), and a width is the plan distance between the two
// side arcs (SideArcsWidth), never the thickness perpendicular to leaning faces.
//
// Corners, in this order in an array of eight points:
//   P0 left bottom start   P1 left bottom end   P2 right bottom end   P3 right bottom start
//   P4 left top start      P5 left top end      P6 right top end      P7 right top start
// A zero-height start (startDegenerate) has P4 = P0, P7 = P3 and no start face; a zero-height
// end (endDegenerate) has P5 = P1, P6 = P2 and no end face. Never both on a built wall.
//
// Faces in creation order, with their role tags: left side 0x44, start 0x14, right side 0x84,
// end 0x24, bottom 1, top 2 (the missing end face left out of the numbering). Edges in creation
// order: left bottom P0->P1, right bottom P3->P2, right top P7->P6, left top P4->P5, then the
// lines P0->P4, P3->P7 (start verticals), P2->P6, P1->P5 (end verticals), P0->P3, P1->P2
// (bottom crosses), P5->P6, P4->P7 (top crosses), each vertical or top cross left out at a
// zero-height end (a curved wall, whose side faces lie on ruled surfaces, adds their collapsed
// rulings there as zero-length edges after these). Every face has one loop; the loops, coedge by
// coedge, in edge numbers of a wall with both ends: left 0, 4, 3, 7; start 8, 5, 11, 4; right 1, 6,
// 2, 5; end 9, 7, 10, 6; bottom 0, 9, 1, 8; top 3, 11, 2, 10. Every face's surface normal points
// out of the body and every outer loop runs counter-clockwise in the surface's parameters.
//
// Side surfaces. The side of a plan arc is a cylinder (no lean) or a cone whose radius at height
// baseHeight + z is r - s·z·tan(lean), s being the arc's clock sign in the wall's direction.
// Their first parameter is the side arc's parameter (the arc as handed to the surface: reversed
// for the left side) and their second the height above the surface frame's origin z (0 for a
// cylinder, the wall's lowest bottom for a cone).
//
// Ownership: everything these functions create is new; surfaces go to CBrepBody::AddFace, edge
// curves to the caller's list (and from there to the body's edges), loop curves to the faces.
// The caller's arcs are changed while a function runs (reversed, moved) and restored before it
// returns. Nothing reports a failure: a failed step shows in the finished body's validity check.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

// Topology (wall_layout.cpp)

// Appends the edge records (faces, loops, coedge positions) of the layout, one per edge in edge
// order: twelve, nine with one zero-height end, none with both. The list is not cleared first.
void SetEdgeStru(std::vector<CEdge::EdgeStru>& records, bool startDegenerate, bool endDegenerate);

// The loop of one face of the layout: n coedges (3 on a side face at a zero-height end, else
// 4), coedge i running from corner corners[i] to corner corners[(i + 1) % n] of the face's four
// corners, bound to edges[i] with senses[i]. A side face's corners, in its surface's parameters
// (first parameter along the side as the surface runs, second upward): 0 bottom at the first
// parameter's start, 1 bottom at its end, 2 top at its end, 3 top at its start; the left side's
// surface runs against the wall, so its start lies over the wall's end. A cap's or an end
// face's corners are the loop's points in order.
struct WallFaceLoop {
  int n;
  int corners[4];
  bool senses[4];
  int edges[4];
};
WallFaceLoop LeftFaceLoop(bool startDegenerate, bool endDegenerate);
WallFaceLoop RightFaceLoop(bool startDegenerate, bool endDegenerate);
WallFaceLoop StartFaceLoop(bool endDegenerate);
WallFaceLoop EndFaceLoop(bool startDegenerate);
WallFaceLoop BottomFaceLoop(bool startDegenerate, bool endDegenerate);
WallFaceLoop TopFaceLoop(bool startDegenerate, bool endDegenerate);

// Adds to face the loop of straight segments between the given four corners that `loop` names
// (GBodyBuilder::AddRectangleOutloop).
void AddCornerLoop(GBodyBuilder& builder, CBrepBody* body, int face, const CVec2<double>* corners,
                   const WallFaceLoop& loop);

// Adds a face on surface (taken over, its normal pointing out of the body) and appends its tag
// to the builder's face-tag map under body, whatever the builder's flags; the face's index.
int AddTaggedFace(GBodyBuilder& builder, CBrepBody* body, CSurface* surface, int tag);

// The corners P0..P7 from the four long edge curves (left bottom, right bottom, right top, left
// top): each curve's start and end.
void GetWallCorners(const std::vector<CCurve3d*>& longEdges, CVec3<double>* corners);

// Appends the straight edges of the layout to the four long edge curves (left bottom, right
// bottom, right top, left top), then adds every edge to the body with its record.
void AddWallEdges(CBrepBody* body, std::vector<CCurve3d*>& curves, const CVec3<double>* corners,
                  bool startDegenerate, bool endDegenerate);

// Side surfaces and edge curves (wall_layout.cpp)

// The side surface of one wall side, on the side's plan arc at baseHeight (the wall's lowest
// bottom) up to topHeight (its highest top). surface is new (the caller's); frame its placement
// (heights are measured from its origin z); topArc the side's plan arc at topHeight, running
// from the wall's start to its end: the input arc itself without lean, else a new arc.
void GetWallSideFace(CArc2d* arc, bool isLeft, double lean, double baseHeight, double topHeight,
                     CSurface*& surface, CCoord3<double>& frame, CArc2d*& topArc);

// GetWallSideFace's results for one build: the surface held by reference (a face that takes it
// keeps it alive), the top arc released with the holder when it is a new arc.
struct WallSide {
  WallSide(CArc2d* arc, bool isLeft, double lean, double baseHeight, double topHeight);
  ~WallSide();
  WallSide(const WallSide&) = delete;
  WallSide& operator=(const WallSide&) = delete;

  CArc2d* arc;
  RefPtr<CSurface> surface;
  CCoord3<double> frame;
  CArc2d* topArc = nullptr;
};

// Appends the left, then the right bottom edge curve: arcs laid flat at startBottom, or spirals
// from startBottom to endBottom (sloped) following the lean. The arcs are at min(startBottom,
// endBottom).
void AddBottomEdges(std::vector<CCurve3d*>& edges, bool sloped, double tanLean, CArc2d* left,
                    CArc2d* right, double startBottom, double endBottom);

// Appends the right, then the left top edge curve; the arcs are the sides' top arcs, at
// max(startTop, endTop).
void AddTopEdges(std::vector<CCurve3d*>& edges, bool sloped, double tanLean, CArc2d* leftTop,
                 CArc2d* rightTop, double startTop, double endTop);

// The frame of a spiral or helicoid over an arc: origin above the arc's centre at height z, X
// toward the plan point `toward` (normalised with the tolerance 1e-12), Z up, Y = Z x X.
CCoord3<double> WallArcFrame(const CArc2d* arc, const CVec2<double>& toward, double z);

// The helicoid under or over a sloped wall: the segment from (profileStart, 0) to (profileEnd, 0)
// across the wall, its first coordinate measured to the left of the spiral's direction, carried
// along the spiral of the given frame, start radius, range, sign, rise and radius change.
CSurface* CreateWallHelicoid(const CCoord3<double>& frame, double radius,
                             const CInterval<double>& range, int sign, double rise,
                             double radiusRate, double profileStart, double profileEnd);

// Faces (wall_faces.cpp). Each adds its face with AddFace(surface, true, false) and appends the
// face's tag to the builder's face-tag map under body, whatever the builder's flags.

// The horizontal distance between a wall's two side arcs, which share their centre (mm).
inline double SideArcsWidth(const CArc2d* left, const CArc2d* right) {
  return std::fabs(left->Radius() - right->Radius());
}

void AddLeftFace(GBodyBuilder& builder, CBrepBody* body, CArc2d* left, CSurface* surface,
                 const CCoord3<double>& frame, double startBottom, double startTop,
                 double endBottom, double endTop, bool startDegenerate, bool endDegenerate);
void AddRightFace(GBodyBuilder& builder, CBrepBody* body, CArc2d* right, CSurface* surface,
                  const CCoord3<double>& frame, double startBottom, double startTop,
                  double endBottom, double endTop, bool startDegenerate, bool endDegenerate);
// Nothing when startDegenerate.
void AddStartFace(GBodyBuilder& builder, CBrepBody* body, CVec3<double>* corners,
                  bool startDegenerate, bool endDegenerate);
// Nothing when endDegenerate.
void AddEndFace(GBodyBuilder& builder, CBrepBody* body, CVec3<double>* corners,
                bool startDegenerate, bool endDegenerate);
// A helicoid when sloped, its profile width (SideArcsWidth of the side arcs) across the wall,
// else a plane facing down.
void AddBottomFace(GBodyBuilder& builder, CBrepBody* body, bool sloped, double tanLean,
                   CArc2d* left, CArc2d* right, double width, CVec3<double>* corners,
                   double startBottom, double endBottom, bool startDegenerate, bool endDegenerate);
// A helicoid when sloped, its profile width across the wall, else a plane facing up.
void AddTopFace(GBodyBuilder& builder, CBrepBody* body, bool sloped, double tanLean,
                CArc2d* leftTop, CArc2d* rightTop, double width, CVec3<double>* corners,
                double startTop, double endTop, bool startDegenerate, bool endDegenerate);

// Loops (wall_faces.cpp)

// Adds to face one loop of the n curves (taken over), curve i bound to edges[i] with senses[i],
// then fits the face's boxes and a plane's, cylinder's or cone's ranges to the loop. False only
// for a null body; true without adding anything when the face is missing.
bool AddOutLoop(CBrepBody* body, int face, CCurve2d* const* curves, bool* const senses,
                int* const edges, int n);

// The four corners of a surface's parameter box in the order of a wall face's loop: (StartU,
// StartV), (EndU, StartV), (EndU, EndV), (StartU, EndV).
void RuledCorners(const CSurface* s, CVec2<double>* uv);

// The loop of a side face on its ruled surface, through the surface's parameter corners uv
// (corner order as WallFaceLoop's side faces) in the layout's order. At a zero-height end the
// layout gives the face three sides, closing from its third corner straight back to its first,
// a line across the face's parameters; on a ruled surface, whose second parameter runs along
// the rulings and not up the side, that line would cut the face in two and leave the side's top
// (or bottom) edge off it. There the bottom and the top meet and the ruling between them has
// collapsed to a point: the third coedge runs along the isoline to the fourth corner (the
// side's edge itself), and the collapsed ruling from the fourth corner back to the first is the
// zero-length edge collapsedEdge, used a second time by a pcurve of no length at the first
// corner (the kernel's degenerate edge). The point where the ruling collapsed, in the surface's
// parameters, goes to *collapsedAt (left alone with four sides).
void AddRuledSideLoop(GBodyBuilder& builder, CBrepBody* body, int face, const CVec2<double>* uv,
                      const WallFaceLoop& loop, int collapsedEdge, CVec2<double>* collapsedAt);

// The four-sided loop of a face on a closed surface whose seam bounds it twice: uv[0] -> uv[1]
// on edges[0], uv[1] -> uv[2] on the seam edges[2], uv[2] -> uv[3] on edges[1], uv[3] -> uv[0] on
// the seam again. Boxes and ranges as AddOutLoop; false only for a null body.
bool AddSeamRectangleOutLoop(CBrepBody* body, int face, CVec2<double>* uv, bool* senses,
                             int* edges);

// Surface ranges (wall_layout.cpp)

// Moves one end of the V interval of a plane, cylinder or cone by d: the lower end when d < 0,
// else the upper one. Other surfaces are left alone.
void ExtendSurfaceRangeV(CSurface* surface, double d);

}  // namespace ormo
