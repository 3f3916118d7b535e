#pragma once

// GArchiBodyBuilder: the builder of the library's architectural bodies.
//
// The host constructs a builder, calls creating methods and destroys it. Lengths in mm, angles
// in radians. A creating method returns a new body owned by the caller, or null on failure;
// objects passed in stay the caller's unless the method says otherwise. Every creating method
// models within the modeling range of ormo/frame.h (coordinates within 100 km of the origin,
// sizes and curve lengths up to 10 km, positive sizes above the distance tolerance) and returns
// null for input outside it, values that are not finite numbers included. The detail of a
// failure stays inside the call (an error record released on return); the methods throw
// nothing of their own, while exceptions of the kernel and the standard containers pass
// through after every temporary has been released.
//
// Tolerances: the distance and parallel tolerances are copied from the kernel's g_DistEpsilon
// and g_ParallelEpsilon when the builder is constructed; the setters do not validate.
//
// Face-role tags (see ormo/frame.h) of the latest call's bodies are left in the base builder's
// face-tag map, FaceTags(), until a later call clears or overwrites them. A default builder
// records tags (its tag-suppression flag is clear).
//
// Some methods are logged through the parameter-log callbacks of ormo/param_log.h.
//
// Threads. A builder keeps no state outside itself, so builders on different threads run
// independently and give the same bodies as one thread would; one builder is used by one
// thread at a time. Process-wide settings are read while builders run and must not be
// written then: the kernel's tolerance globals g_DistEpsilon, g_ParallelEpsilon and
// g_AngleEpsilon, the parameter-log callbacks, the kernel's log-level hooks g_SetLogLevelPtr
// and g_GetLogLevelPtr, and the error-record observer (ErrorCode::SetReleaseObserver): set them
// before the threads start. Kernel objects (bodies, curves, surfaces, polygons) count their
// references in plain ints and fill caches (boxes) on first use, so an object is never shared
// between threads that run at once, not even for reading: give each thread its own copy
// (Clone) or hand an object over and stop using it.
//
// Members are defined by family: the frame (construction, tolerances) in src/frame/;
// the element methods in their subsystems' folders.

#include <functional>
#include <vector>

#include "ormo/export.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/param_log.h"

namespace ormo {

class CArc2d;
class CBody;
class CBrepBody;
class CCoedgeList;
class CCurve2d;
class CEllipse2d;
class CLine2d;
class CNurbsCurve2d;
class CNurbsCurve3d;
class CNurbsSurface;
class COffsetCoedgeMap;
class EarthworkSlopeContext;
class CPlane;
class CPolygon;
class CSurface;
struct HorizontalOffsets;

class ORMO_API GArchiBodyBuilder : public GBodyBuilder {
 public:
  // Frame (src/frame/archi_builder.cpp)

  // The base is GBodyBuilder(recordTags, true): true records face tags.
  explicit GArchiBodyBuilder(bool recordTags = true);
  GArchiBodyBuilder(const GArchiBodyBuilder&);
  GArchiBodyBuilder(GArchiBodyBuilder&&) noexcept;
  GArchiBodyBuilder& operator=(const GArchiBodyBuilder&);
  GArchiBodyBuilder& operator=(GArchiBodyBuilder&&) noexcept;
  ~GArchiBodyBuilder();

  double GetDistEpsilon() const;
  // Stores the distance tolerance (mm) and returns the former one.
  double SetDistEpsilon(double distEpsilon);
  double GetParallelEpsilon() const;
  void SetParallelEpsilon(double parallelEpsilon);

  // Columns, thickness bodies and windows (src/archi/columns.cpp, thickness_body.cpp,
  // window_body.cpp)
  //
  // A column stands on the frame's origin O and rises along the frame's Z axis (tilted when
  // Z.z < 1) up to the world elevation top. The axis counts as vertical when Z.z equals 1
  // within g_AngleEpsilon. None of these methods records face tags.
  //
  // The section (in the frame's XY plane) extruded from O to the top elevation; on a tilted
  // frame the base is the section projected onto the horizontal plane through O and the prism
  // leans along Z. A CExtrudedBody; null for a null, empty or invalid section (crossing
  // itself, its outer loop clockwise), O.z >= top or an axis that does not point up.
  CBody* UniformColumn(const CCoord3<double>& frame, CPolygon* section, double top);
  // A round column of radius r1 at O and r2 at the top elevation (radii perpendicular to the
  // axis): a frustum on a vertical frame; on a tilted one the part of the cone (or cylinder,
  // r1 = r2) about the axis between the horizontal planes z = O.z and z = top. On a vertical
  // frame a top below O hangs the frustum from O down to the top elevation (r1 at O, r2 at the
  // top); a tilted frame needs a top above O. Codes: 2 with sub-code 2 for r1 not a positive
  // size of the modeling range, sub-code 3 for r2 likewise; 2 for a frame, or a top, outside
  // the range or a top within the distance tolerance of O.z; 3 "cannot build the column" when
  // the tilt plus the cone's half angle reach 90 degrees.
  CBody* VariantCircleColumn(const CCoord3<double>& frame, double r1, double r2, double top);
  // An elliptic column: semi-axes a1, b1 (along X, Y) at O and a2, b2 at the axis point of
  // elevation top; the end faces are parallel to the frame's XY plane. Three faces (bottom,
  // top, side) and three edges (the two ellipses, the seam). Null for a horizontal axis, an
  // axis that does not reach the top elevation going forward, or a semi-axis that is not
  // positive.
  CBody* VariantEllipseColumn(const CCoord3<double>& frame, double a1, double b1, double a2,
                              double b2, double top);
  // A four-sided column from four bottom and four top corners (frame XY coordinates, both
  // turning the same way), horizontal bottom and top at O.z and top: each corner line runs
  // from the bottom corner at O to the top corner at the axis point of elevation top. A
  // CPolyhedronBody, its corners counter-clockwise seen from above. Code 2 (no sub-code) for
  // O.z >= top, a horizontal axis or a horizontal corner line, null corner arrays, values
  // outside the modeling range, or corners whose bottom or top repeats a corner (two within
  // the distance tolerance), crosses itself, encloses nothing or turns the other way from the
  // other.
  CBody* VariantRectangleColunm(const CCoord3<double>& frame, CVec2<double>* const bottom,
                                CVec2<double>* const topCorners, double top);
  // A slab over a planar surface: the plan outline (placed at planOrigin in the world XY
  // plane) projected onto the plane, extruded between offsets[0] and offsets[1] along the
  // direction (the plane's normal when null), always towards the normal's side. Null for a
  // surface that is not a plane, a null outline or null offsets, a slab of no thickness
  // (|offsets[1] - offsets[0]| times the direction's length within the distance tolerance) or
  // a failed projection.
  CBody* ThicknessBody(const CVec2<double>& planOrigin, CPolygon* outline, CSurface* surface,
                       double* const offsets, CVec3<double>* direction);
  // A window opening through an arc wall: the ruled solid between the wall's faces at offsets
  // d1 and d1 - d2 from the reference arc (an arc in the frame's XY plane, the wall rising
  // along Z), bounded by the section (x along the arc, y up, origin at the placement point,
  // which lies on the reference surface for side 0 and on the face at d1 for side 1). Codes:
  // 2 "invalid input" (null arc or section, invalid section, d2 <= the distance tolerance,
  // side not 0 or 1, values outside the modeling range); 3 "arc offset failed"; 3 "wall face
  // degenerate" for an offset radius below 1e5 g_DistEpsilon. Null without a code for a section
  // as wide as the wall's circle.
  CBody* WindowBody(const CCoord3<double>& frame, const CArc2d* arc, double d1, double d2,
                    const CPolygon* section, const CVec3<double>& point, int side);

  // Terrain bodies (src/archi/terrain.cpp)
  //
  // The closed solid under a terrain surface down to the bottom elevation zb: the surface
  // sampled on a grid (chord tolerance factor times the largest extent of its box, angle
  // tolerance 7.5 degrees), two planar triangles per cell, four vertical sides and a bottom.
  // Faces: 2k and 2k + 1 the triangles of cell k (cells row by row), then front, back, left,
  // right and bottom. Null for a null surface, a factor that is not a positive finite number
  // (the sampler refuses such a chord tolerance), fewer than two samples in a direction, more
  // than 250000 cells (a factor far too small for the surface), a bottom not below every
  // sample, or a body that fails IsValid(0x1F) (reported on standard output).
  CBody* CreateLandBody(CNurbsSurface* surface, double zb, double factor);

  // Piles and beams (src/archi/pile.cpp, elliptic_beam.cpp)
  //
  // A pile of stadium section (W wide, L + W long, round ends) with a bottom fillet of
  // radius R: flat top at local height H + R, vertical sides from R to H + R, a quarter-round
  // fillet down to the flat bottom at 0. Ten faces tagged top, eight sides, bottom; twenty
  // edges; placed by the frame. Code 2 with sub-code 2 for W - 2R <= 1e-12; null when the body
  // fails IsValid(0x101F) (as a round pile of L = 0 may).
  CBody* CylindricalPile(const CCoord3<double>& frame, double W, double L, double H, double R);
  // A beam sweeping the section (x across the beam, towards the centre of curvature for an
  // arc of orientation 1, y up) along the plan arc while rising from z0 (the frame's origin z
  // for the first form) to z1: a spiral sweep on a circle (the section held across the rising
  // helix), a sweep along the lifted NURBS path otherwise (the path starts level, and the
  // section stays upright along it). Codes: 2 with sub-code 1 when the section's extent cannot
  // be measured; 3 "local self-intersection" when the section reaches past the plan arc's
  // centre of curvature; 3 "swept body deformed" when it reaches past the lifted path's. Null
  // for a null, invalid or empty section or a null arc. No face tags.
  CBody* EllipseBeam(const CPolygon* section, const CCoord3<double>& frame, const CEllipse2d* arc,
                     double z1);
  CBody* EllipseBeam(const CPolygon* section, const CEllipse2d* arc, double z0, double z1);

  // Walls (src/archi/walls/walls.cpp, cut_walls.cpp, arc_walls.cpp)
  //
  // A wall along a plan curve (lines, arcs, free-form curves and elliptical arcs), in the
  // curve's own coordinates (plan = XY) or placed in a frame (local point times the rows X, Y,
  // Z, origin). leftOffset: the left face's distance from the curve, perpendicular to the face,
  // positive to the left of the curve's direction; the right face lies at leftOffset -
  // thickness, and thickness must be a positive size (with a negative one the right face would
  // lie left of the left face: null). Both are measured perpendicular to the leaning faces: in
  // the plan the faces lie at leftOffset / cos(lean) and thickness / cos(lean) apart. lean: the
  // faces' angle from the vertical in (-pi/2, pi/2), positive toward the left. Heights at the
  // curve's start and end. The curve
  // stays the caller's; null on any rejected value or failed step. Lines and upright level arcs
  // record face tags while the tag-suppression flag is clear; arc walls that lean or slope, curved
  // walls and cut arc walls always record theirs (left 0x44, right 0x84, start 0x14, end 0x24,
  // bottom 1, top 2).
  CBody* WallBody(CCurve2d* curve, double leftOffset, double thickness, double lean,
                  double startBottom, double startTop, double endBottom, double endTop);
  CBody* WallBody(const CCoord3<double>& frame, CCurve2d* curve, double leftOffset,
                  double thickness, double lean, double startBottom, double startTop,
                  double endBottom, double endTop);
  // The wall from height 0 at the start (endBottom at the end) up to startHeight (endBottom +
  // endHeight), its top and bottom cut by planes through the wall's centre line that tilt only
  // across the wall (the normals' components along the wall are dropped; either orientation
  // may be given). keepTop / keepBottom leave that side uncut. Lines and arcs only; null for
  // a left-handed frame.
  CBody* WallBody(const CCoord3<double>& frame, CCurve2d* curve, double leftOffset,
                  double thickness, double lean, double startHeight, double endHeight,
                  double endBottom, bool keepTop, bool keepBottom, const CVec3<double>& topNormal,
                  const CVec3<double>& bottomNormal);
  // Whether WallBody can build the wall along this arc as a leaning or sloped arc wall: false
  // for rejected values and for a wall leaning so far toward the centre that its inner side
  // passes the apex of its cone within the wall's height.
  static bool CanBuildArcWall(CArc2d* arc, double leftOffset, double thickness, double lean,
                              double startBottom, double startTop, double endBottom, double endTop);

  // Wall shells (src/archi/walls/wall_shells.cpp)
  //
  // Open shells of one face of a wall: a plan profile in the frame's XY plane swept between
  // two heights measured from the frame's origin along the sweep direction. One face per curve;
  // the caller keeps its arguments; null on failure, never a shell without faces.
  // A connected chain swept along dir from h0 to h1.
  CBody* WallShell(const CCoedgeList* profile, double h0, double h1, const CVec3<double>& dir,
                   const CCoord3<double>& frame);
  // One curve swept along the frame's Z axis from h0 to h1.
  CBody* WallShell(const CCurve2d* curve, double h0, double h1, const CCoord3<double>& frame);
  // One curve swept along dir, bottom and top heights linear from the curve's start to its end.
  CBody* WallShell(const CCurve2d* curve, double startBottom, double endBottom, double startTop,
                   double endTop, const CVec3<double>& dir, const CCoord3<double>& frame);
  // One curve on the bevel surface of the given slope angle (radians from the vertical,
  // leaning to the curve's left as it rises), trimmed by the four heights. Null for a slope
  // outside (-pi/2, pi/2): at a right angle the surface lies flat.
  CBody* WallShell(const CCurve2d* curve, double startBottom, double endBottom, double startTop,
                   double endTop, double angle, const CCoord3<double>& frame);

  // Helicoid slopes (src/archi/helicoid_slopes.cpp)
  //
  // The graded slope of a ramp winding round a plan arc (XY plane, mm): the ramp below, a band
  // of the given width whose left border lies leftOffset to the left of the arc, its elevation
  // linear along the arc; the top level above; on each side a slope from the ramp's border up
  // to the top, leftSlopeWidth / rightSlopeWidth wide at the start and proportional to the depth
  // along the arc; vertical faces at both ends. Six faces tagged left 0x44, start 0x14, right
  // 0x84, end 0x24, bottom 1, top 2 (no end face where the ramp meets the top). The arc is
  // cloned, never changed. Full circles come as two united halves (their tags by face source)
  // or, level, from EarthworkSlope (four faces: bottom, top, outer, inner side).
  //
  // Level top T = startElevation + startDepth. A descending request is built reversed (start
  // and end, left and right swapped; the log shows the swapped values); a ramp rising above T
  // stops where it meets T. Codes 2 with sub-codes 1 (more than a full turn), 5 (startDepth),
  // 6 (width), 7 / 8 (a negative slope width), 2 (a slope's top edge past the arc's centre);
  // 3 "cannot build" for a side without slope whose top edge would lie on the centre. Logged
  // through callback 4 on every exit.
  CBrepBody* HelicoidSlope(CArc2d* arc, double leftOffset, double startElevation,
                           double endElevation, double startDepth, double width,
                           double leftSlopeWidth, double rightSlopeWidth);
  // The same with a sloping top: startElevation + startDepth at the start, endElevation +
  // endDepth at the end, the slope widths scaled by endDepth / startDepth at the end (endDepth 0:
  // the top meets the ramp at the end). A level top is the seven-value form (logged by both);
  // a full circle whose ends overlap is built as two united halves. Code 2 "invalid input",
  // not logged, for a null arc, width or startDepth below the tolerance, a negative endDepth
  // or slope width, or values outside the modeling range; code 2 "cannot build" for a border
  // or top edge radius below the tolerance. Logged through callback 6 otherwise.
  CBrepBody* HelicoidSlope(CArc2d* arc, double leftOffset, double width, double startElevation,
                           double endElevation, double startDepth, double endDepth,
                           double leftSlopeWidth, double rightSlopeWidth);

  // Stair flights (src/archi/straight_flight.cpp, spiral_flight.cpp)
  //
  // Neither fills an error record or fires a log callback: every failure is a null body.
  //
  // A straight flight over a trapezoidal footprint (first loop: four coedges, a pair of
  // parallel opposite edges) on a plane whose normal is +Z: treads, risers and a sloped slab
  // of thickness t under them, rising by height from the start edge to the far edge, extruded
  // across the width between the vertical planes on the two other edges. The start edge is
  // coedge startEdge when that is 0 or 2 and edges 0 and 2 are parallel, or 3 and edges 3 and 1
  // are; any other value (1, negative, 4 or more) starts on edge 0 when only edges 0 and 2 are
  // parallel and on edge 1 otherwise. n = height / riser treads (a quotient within 1e-12 below a
  // whole number counts as that number), each riser height / n. verticalThickness: t is measured
  // vertically, else perpendicular to the underside. topTreadOutside: the run holds n - 1
  // treads and the topmost lies beyond the far edge. Faces: the two side caps (tags 0x14,
  // 0x24), then one face per profile edge (tag 4). A rectangular footprint gives the kernel's
  // primitive form of the body and leaves the tag map empty. Null for a null footprint or
  // plane, t or riser below 1, riser above height, a plane not facing up, no parallel pair,
  // n < 1 (n < 2 with the top tread outside) or more than 10000 treads. The builder's
  // tag-suppression flag and extrusion helper are as they were on return.
  CBody* TrapezoidFlight(CPolygon* footprint, CPlane* plane, double thickness, double riser,
                         double height, int startEdge, bool verticalThickness,
                         bool topTreadOutside);
  // A spiral flight about the vertical axis through the plan centre, from the bottom to the
  // top elevation: N treads (height / riser rounded to the nearest, halves up; each riser
  // rises (top - bottom) / N), each a wedge between the inner and the outer spiral edge on a
  // helicoidal slab. The inner radius runs linearly with the angle from startRadius to
  // endRadius; the outer one is width further out. A positive angle turns counter-clockwise
  // seen from above unless clockwise is set; a negative one turns the other way. The lowest
  // riser starts at the bottom elevation, the top of the last tread is the top elevation and
  // the slab's underside starts tv below the bottom (tv = thickness, or thickness measured
  // perpendicular to the walking line's pitch when verticalThickness is false). footBlock
  // adds a flat piece of slab one tread long before the first tread. Faces: five per tread
  // (soffit 1, tread top 2, inner and outer side 4, riser 0x14), then the foot block's five
  // (1, 2, 4, 4, 0x14) or the start face (0x14), then the end face (0x24). Null for an angle
  // of 0, a width, thickness, radius or riser not above 0, top not above bottom, fewer than
  // one or more than 10000 treads, a flight of a full turn or more whose riser and slab do
  // not fit under the turn above, or a body that fails IsValid(0x101F).
  CBody* SpiralFlight(const CVec2<double>& centre, double width, double thickness,
                      double startRadius, double endRadius, double angle, double bottom, double top,
                      bool clockwise, int riser, bool footBlock, bool verticalThickness);

  // Earthwork slopes (src/archi/earthwork_slope.cpp; the bodies come from the slope engine,
  // ormo/earthwork_engine.h)
  //
  // The solid rising from a planar outline (the polygon in the frame's XY plane: lines and
  // arcs, outer loops counter-clockwise, holes clockwise) by height along the frame's Z axis,
  // each edge running out horizontally at the full height by its own offset (mm): one value
  // per coedge, loop by loop, signed as the kernel's offset (positive to the left of the
  // coedge), so negative values widen the slope as it rises. Planar side faces over lines,
  // conical ones over arcs. Each connected piece of the outline (an outer loop with its holes)
  // gets its own body. The frame, outline and values stay the caller's and are not changed.
  // Codes (code 2): sub-code 8 a frame whose axes are not unit, orthogonal and right-handed
  // within the distance tolerance, or whose origin lies outside the modeling range; 2 a null
  // polygon, one failing IsValid(0x101F) or one outside the range; 3 a height not above
  // g_DistEpsilon or above 10 km (its magnitude in the forms with outputs), NaN included; 5
  // (per-edge form with outputs) an outline that is not exactly one connected piece. Null
  // without a code for an outline of area below 1e-12, an empty one, one with curves other
  // than lines and arcs, a null value array or a value that is not an offset of the range
  // (finite, at most 10 km), a null output pointer, and when no piece can be built. The engine
  // records its tags (1 bottom, 2 top, 4 side) under bodies it releases: none is left under a
  // returned body.
  //
  // Every piece's slope, united (m_distEpsilon) into a new body; a piece that cannot be built
  // is left out. Logged through callback 1.
  CBrepBody* EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon, double height,
                            double* slopes);
  // The same with one value for every edge. Logged through callback 2 (after callback 1 of the
  // per-edge form).
  CBrepBody* EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon, double height,
                            double slope);
  // The slope of a single connected piece with its top outline and coedge map: *topPolygon a
  // new copy of the top face (a CFace, its loops in the top plane's (u, v)), written only while
  // it is null, so set it to null first; *coedgeMap a new map from the outline's coedges to the
  // top outline's ((-1, -1) for none). A negative height builds the slope downward, mirrored in
  // the frame's XY plane. Neither output is touched when the input is rejected. Logged through
  // callback 1 (the outputs are not passed to it).
  CBrepBody* EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon, double height,
                            double* slopes, CPolygon** topPolygon, COffsetCoedgeMap** coedgeMap);
  // The same with one value for every edge; not logged itself.
  CBrepBody* EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon, double height,
                            double slope, CPolygon** topPolygon, COffsetCoedgeMap** coedgeMap);
  // The slope between the outline placed on a bottom plane and the level `height` (an absolute
  // z), each edge given by its angle from the vertical (radians, one per coedge, loop by loop):
  // over a rise h an edge runs out tan(angle) h horizontally, to the left of its coedge for a
  // positive angle (a mound narrows as it rises). A horizontal plane (normal along Z within
  // g_DistEpsilon) turns the angles into offsets tan(angle) (height - plane z) and builds the
  // per-edge form from the plane up (its callback 1 fires first, its codes are its own). Any
  // other plane: each loop, projected onto the plane along its normal, is built up to the top
  // (a plane reaching the top under the outline is built 100 mm higher and cut back); outer
  // loops are united, holes subtracted, and the result's faces tagged 2 (horizontal top), 1 (on
  // the plane) or 4 (others). Codes (code 2): 8 and 2 as above; 4 a top not above the frame's
  // origin by g_DistEpsilon (or not a coordinate of the modeling range), a horizontal plane
  // above the top, an inclined plane rising above the top by g_DistEpsilon under the outline; 5
  // an angle with |angle| + g_DistEpsilon >= pi / 2 or not a number. Null without a code for a
  // degenerate outline (as above), a null angle array, a plane that is degenerate or not finite,
  // and when a loop's body or the union fails. The plane and the angles are read, never written.
  // Logged through callback 3.
  CBrepBody* EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon, CPlane& bottomPlane,
                            double height, double* angles);

  // Ditches (src/ditch/)
  //
  // A ditch is a trench solid along the plan segment start -> end (x, y) hanging under the
  // surface of the ground body: its top follows the ground inside the strip of the top width
  // coreWidth + 2 topMargin centred on the segment, its bottom, coreWidth + 2 bottomMargin wide,
  // lies depth under the ground (measured along the ground's normal), and its long sides slope
  // between them. tolerance merges plan positions of sections (squared distances below it) and
  // is the intersections' tolerance. The ground stays the caller's and is never changed (only
  // CreateDitchByEachFace changes the body it is given, and CreateDitchBody where it hands its
  // ground on to it); every method returns a new body or
  // null, and fills no error record. Nested builders run on local builders constructed with
  // true, whose tolerances are the kernel's globals; this builder's tolerances are not read.
  //
  // The validated ditch: null for a null ground, start and end closer than sqrt(g_DistEpsilon),
  // sides flatter than 10 degrees (depth / |topMargin - bottomMargin| below tan 10 degrees;
  // equal margins always pass), a tolerance that is not positive and finite, a ground with
  // nothing inside the strip, and when no connected piece of the clipped ground gives a body
  // (the pieces' ditches are united).
  CBody* Ditch2(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
                double depth, double coreWidth, double topMargin, double bottomMargin,
                double tolerance);
  // Ditch2 with coreWidth = bottomWidth - 200, topMargin = (topWidth - coreWidth) / 2,
  // bottomMargin = 100 and tolerance 0.0001.
  CBody* Ditch(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
               double depth, double topWidth, double bottomWidth);
  // Ditch2 with its tolerance the last value, logged through parameter-log callback 5
  // (ormo/param_log.h); reserved is logged and not used.
  CBody* Ditch(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
               double depth, double coreWidth, double topMargin, double bottomMargin,
               double reserved, double tolerance);
  // The station-record ditch: the ground clipped to the strip of the top width, the vertical
  // faces that the centre line (raised to each face's middle) does not cross erased, and
  // SingleDitch run on each connected piece that remains; the pieces' ditches are copied into
  // one body without a Boolean (one lump each). SingleDitch on the whole ground when no such
  // face is found or no piece gives a ditch. Null for a null ground, a tolerance that is not
  // positive and finite, end points outside the modeling range and a ground with nothing inside
  // the strip. reserved is not read.
  CBody* Ditch(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
               double depth, double coreWidth, double topMargin, double bottomMargin,
               double sampleStep, double tolerance, double reserved);
  // The ditch of one ground piece from cross-section records: where the ground's edges cross the
  // vertical plane through the segment and at samples of the ground's profile in that plane
  // (curved profiles at chords of at most sampleStep), sorted, repaired and thinned, lengthened
  // past both ends, lofted into a prism whose top reaches above the ground, and intersected with
  // the ground swept down (the column). The prism of regular vertical sections when that gives
  // no valid solid. Null for a null ground, start and end closer than sqrt(g_DistEpsilon) or
  // outside the modeling range, a tolerance that is not positive and finite, nothing of the
  // ground in the strip, fewer than two records, and when neither prism gives a valid solid.
  // reserved is not read. ground is read, never changed.
  CBody* SingleDitch(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
                     double depth, double coreWidth, double topMargin, double bottomMargin,
                     double sampleStep, double tolerance, double reserved);
  // The ditch of one connected piece of clipped ground: sections where its edges cross the
  // vertical plane through the segment, lofted and cut by the ground swept down; the fallback
  // builders below where the sections do not suit, and where only some sections do not span the
  // strip cleanly, the piece cut by vertical planes beside them and its parts built each by the
  // method that suits it and united. A ground of one planar face, and a row of sections too short
  // to cut, go to CreateDitchByEachFace on ground itself, which erases ground's vertical faces
  // (the entry points pass their clipped copy, which has none). Null for a null or empty ground
  // or a tolerance that is not positive and finite.
  CBody* CreateDitchBody(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
                         double depth, double coreWidth, double topMargin, double bottomMargin,
                         double tolerance);
  // The ditch of a connected piece of clipped ground (of any surfaces) as the ground swept down
  // by depth into a slab, cut by the two side walls that run along the ground edges on the
  // strip's long sides; a copy of the slab when no ground edge lies on either side. Null for a
  // null or empty ground, nothing of it inside the bottom strip, a slab that is not valid, or a
  // side with ground edges whose wall cannot be built. ground is read, never changed.
  CBody* CreateDitchBodyByExtrude(CBrepBody* ground, const CVec2<double>& start,
                                  const CVec2<double>& end, double depth, double coreWidth,
                                  double topMargin, double bottomMargin);
  // The ditch of a connected piece of clipped ground whose faces are all planar: the ground
  // inside the top strip moved depth along its downward normals (CreateOffsetBody on this
  // builder), so that the bottom keeps the ground's shape, cut by two side walls from the ground
  // edges on the strip's long sides to the edges of the bottom strip's offset floor. A copy of
  // that offset body when the margins are equal (within g_DistEpsilon), the bottom is the wider,
  // or no side has edges. Null for a null or empty ground, a depth that is not positive, nothing
  // of the ground inside the core, top or bottom strip, a top strip without offset body, or a
  // side with edges whose wall cannot be built or does not split the body. ground is read, never
  // changed.
  CBody* CreateDitchBodyByOffset(CBrepBody* ground, const CVec2<double>& start,
                                 const CVec2<double>& end, double depth, double coreWidth,
                                 double topMargin, double bottomMargin);
  // The ditch under a ground shell (of any surfaces) without a Boolean on solids: the ground
  // inside the top strip is its top, the ground moved depth along its normals (OffsetShell on
  // this builder) and clipped to the bottom strip its bottom, joined by ruled side faces between
  // their boundaries. Never null: an empty body (IsEmpty) when the ditch cannot be built (the
  // strip misses the ground, the offset fails or is looser than 10000 times the ground's
  // tolerance, the two boundaries do not match, or input outside the modeling range or a depth
  // that is not positive). tolerance is not read. ground is read, never changed.
  CBody* CreateDitchByOffset(CBrepBody* ground, const CVec2<double>& start,
                             const CVec2<double>& end, double depth, double coreWidth,
                             double topMargin, double bottomMargin, double tolerance);
  // The ditch under each face of the ground on its own, the pieces united: a planar face moved
  // depth along its downward normal into a slab (trimmed to the ditch's trapezoid cross-section
  // where it reaches beyond the bottom strip), a curved face by the offset-shell ditch, else the
  // extrusion ditch, else its shell swept straight down. Changes ground: its vertical faces
  // (surface normal's z within g_DistEpsilon of zero at the middle of the parameter box) are
  // erased from it. Connected pieces of the rest that miss the core strip, and face pieces that
  // are not valid or that the union cannot join, are left out. Null for a null ground, one
  // without faces, or when no face gives a piece.
  CBody* CreateDitchByEachFace(CBrepBody* ground, const CVec2<double>& start,
                               const CVec2<double>& end, double depth, double coreWidth,
                               double topMargin, double bottomMargin, double tolerance);

  // Offset bodies (src/ditch/offset_body.cpp). The union of the slabs of every non-vertical face
  // of body: each face moved down along its normal by distance (mm), its edges kept vertically
  // above the moved edges at free edges and mitred against the moved neighbour elsewhere (an
  // edge against a vertical face moves straight along the normal), and the space between the
  // face and its moved copy filled. Vertical faces (within g_AngleEpsilon) are skipped. Null for
  // a null body, a body without non-vertical faces, or when the slab of any face cannot be made.
  // body is read, never changed.
  CBody* CreateOffsetBody(CBrepBody* body, double distance);

 private:
  friend struct GArchiBodyBuilderTestAccess;

  // Terrain bodies (src/archi/terrain.cpp). grid[j][i] is the surface point at (u_i, v_j).
  void AddEdgesForLandBody(CBrepBody* body, int nu, int nv,
                           std::vector<std::vector<CVec3<double>>>& grid);
  void AddFacesForLandBody(CBrepBody* body, int nu, int nv,
                           std::vector<std::vector<CVec3<double>>>& grid);
  void AddSideEdgesAndFacesForLandBody(CBrepBody* body, int nu, int nv,
                                       std::vector<std::vector<CVec3<double>>>& grid, double zb);
  // The edge records of the diagonal, the interior column edge and the interior row edge of
  // cell (a, c - 1), b cells per row; the last argument is not used.
  void SetBelEdgeStru(CEdge::EdgeStru& record, int a, int b, int c, int unused);
  void SetColEdgeStru(CEdge::EdgeStru& record, int a, int b, int c, int unused);
  void SetRowEdgeStru(CEdge::EdgeStru& record, int a, int b, int c, int unused);
  // The elevation range of the polygon (placed by the frame) projected onto the plane: low its
  // lowest point (1e100 when there is none), high its highest but never below the frame's
  // origin z.
  void CalcBottomPolygonElev(const CCoord3<double>& frame, CPolygon* polygon, CPlane& plane,
                             double& low, double& high);

  // Earthwork slopes (src/archi/earthwork_slope.cpp)
  // The sub-code of the first failed check of the frame (8), the polygon (2) and the height
  // (3: not above g_DistEpsilon or above 10 km); 0 when all pass.
  int EarthworkSlopeInputFault(const CCoord3<double>& frame, const CPolygon* polygon,
                               double height) const;
  // The polygon's connected pieces (new polygons, the caller's) and, in the same order, the
  // values of their coedges taken from slopes (one per coedge of the polygon).
  static void SplitSlopePolygon(CPolygon* polygon, std::vector<CPolygon*>& pieces, double* slopes,
                                std::vector<std::vector<double>>& pieceSlopes);
  // A new body of the bodies' union (m_distEpsilon), null for none or a failed union; every
  // body is released with its tags and the list emptied.
  CBrepBody* UniteConnectedEarthworkSlopeBodys(std::vector<CBrepBody*>& bodies);
  // The sub-code of the first failed check of the frame (8) and the polygon (2), the first two
  // checks of EarthworkSlopeInputFault; 0 when both pass.
  int EarthworkSlopeOutlineFault(const CCoord3<double>& frame, const CPolygon* polygon) const;
  // Slopes down to an inclined plane (src/archi/earthwork_slope_to_plane.cpp).
  // The result of the loops' bodies: the outer bodies united (m_distEpsilon), the holes (one
  // body, or the merge of several) subtracted; null when the lists do not hold one body per
  // loop, there is no outer body, or a Boolean fails. Clears the tag map; releases every loop
  // polygon and body and empties the lists.
  CBrepBody* ProcessEarthworkBodys(std::vector<CPolygon*>& loops, std::vector<CBody*>& outer,
                                   std::vector<CBody*>& inner);
  // The body of every loop on the inclined plane up to top (cut back at the top cap when
  // given), combined; null as soon as a loop fails.
  CBrepBody* BuildEarthworkSlopeLoops(EarthworkSlopeContext& context, const CCoord3<double>& frame,
                                      CPolygon* polygon, CPlane& bottomPlane, double low,
                                      double top, const CPlane* topCap, double* angles);
  // Records the face tags of a slope down to the plane: 2 a planar face facing along the frame's
  // Z, 1 a planar face facing down the plane's normal, 4 every other face.
  void TagEarthworkSlopeToPlane(CBrepBody* body, const CCoord3<double>& frame,
                                const CPlane& bottomPlane);

  // Walls below the entry points. The entry points check the values once (WallValuesAccepted)
  // and turn the caller's perpendicular leftOffset and thickness into horizontal offsets
  // (WallHorizontalOffsets, src/archi/walls/walls_internal.h); every member below takes those,
  // or side arcs already at them.

  // Straight and extruded arc walls (src/archi/walls/walls.cpp)
  void GetLineWallPts(CLine2d* line, const CVec2<double>& startPoint, const CVec2<double>& endPoint,
                      double lean, double startBottom, double startTop, double endBottom,
                      double endTop, CVec3<double>* bottom, CVec3<double>* top);
  CBody* StraightWallBody(CLine2d* line, const HorizontalOffsets& offsets, double lean,
                          double startBottom, double startTop, double endBottom, double endTop);
  CBody* ArcWallBody(CArc2d* arc, const HorizontalOffsets& offsets, double lean, double startBottom,
                     double startTop, double endBottom, double endTop);

  // Arc wall bodies (src/archi/walls/arc_walls.cpp), between the side arcs left and right.
  CBrepBody* BuildBrepWallBody(CArc2d* left, CArc2d* right, double lean, double startBottom,
                               double startTop, double endBottom, double endTop);
  CBrepBody* BuildClosedArcBrepWallBody(CArc2d* left, CArc2d* right, double lean,
                                        double startBottom, double startTop, double endBottom,
                                        double endTop);
  // The union of the two halves of a full circle, with the halves' tags by face source.
  CBrepBody* UniteWallHalves(CBrepBody* first, const std::vector<int>& firstTags, CBrepBody* second,
                             const std::vector<int>& secondTags, const CVec2<double>& centre,
                             int clockSign);

  // Helicoid slopes (src/archi/helicoid_slopes.cpp). The union of two halves of a ring made by
  // first and second, in this order, with the halves' tags by face source (UniteWallHalves);
  // null, the face-tag map cleared, when a half or the union fails. The halves are released.
  CBrepBody* UniteSlopeHalves(const std::function<CBrepBody*()>& first,
                              const std::function<CBrepBody*()>& second,
                              const CVec2<double>& centre, int clockSign);

  // Curved walls (src/archi/walls/curved_walls.cpp). At a zero-height end both side faces'
  // rulings collapse to points: zero-length edges 9 and 10 after the layout's nine.
  CBrepBody* CreateCurvedWallBody(CCurve2d* curve, const HorizontalOffsets& offsets, double lean,
                                  double startBottom, double startTop, double endBottom,
                                  double endTop);
  // leftCurve and rightCurve: the curve's offsets by the horizontal offsets.
  CBrepBody* BuildBrepBodyForCurvedWall(CCurve2d* curve, CCurve2d* leftCurve, CCurve2d* rightCurve,
                                        double lean, double startBottom, double startTop,
                                        double endBottom, double endTop);
  CBrepBody* BuildBrepBodyForClosedAndEndAlignedWall(CNurbsSurface** surfaces,
                                                     CNurbsCurve3d** curves,
                                                     CVec3<double>* corners);
  CNurbsCurve2d* MakeVariableOffsetPlanarCurve(CCurve2d* base, CCurve2d* offset, double h0,
                                               double h1, double lean, double refHeight);
  CNurbsCurve3d* LiftPlanarCurveByHeight(CNurbsCurve2d* curve, double h0, double h1);
  CNurbsSurface* CreateRuledSurface(CNurbsCurve3d* a, CNurbsCurve3d* b);

  // Cut walls (src/archi/walls/cut_walls.cpp, cut_arc_walls.cpp)
  CBody* CutPolyWallBody(CLine2d* line, const HorizontalOffsets& offsets, double lean,
                         double startBottom, double startTop, double endBottom, double endTop,
                         bool keepTop, bool keepBottom, const CVec3<double>& topNormal,
                         const CVec3<double>& bottomNormal);
  CBody* CutBrepWallBody(CArc2d* arc, const HorizontalOffsets& offsets, double lean,
                         double startBottom, double startTop, double endBottom, double endTop,
                         bool keepTop, bool keepBottom, const CVec3<double>& topNormal,
                         const CVec3<double>& bottomNormal);

  // Offset bodies (src/ditch/offset_body.cpp). The slab of face faceIndex alone: a vertical wall
  // under every edge except against a non-vertical plane bounded by straight edges (a mitre),
  // or the face swept straight down by distance when its outer loop is not all straight or a
  // coedge is neither a line nor an arc. Null for a null body, a bad index, a vertical face or
  // when the slab fails. tolerance is not read.
  CBody* CreateOffsetBodyByFace(CBrepBody* body, int faceIndex, double distance, double tolerance);

  // Ditches (src/ditch/shell_ditch.cpp). The ditch of one face shell of the ground, as
  // CreateDitchByOffset, with the ground and its offset both clipped to the top width (vertical
  // sides); two planar clipped faces that differ by one corner are lofted instead, their corners
  // matched on the top width's strip (bottomWidth is only checked). Never null: an empty body on
  // failure, and status set to 10 (never to anything else, never reset) when the ditch aborts:
  // the loft fails, or the boundaries fall into different numbers of loops or loops of
  // different lengths. shell is read, never changed.
  CBody* DitchSingle(CBrepBody* shell, const CVec2<double>& start, const CVec2<double>& end,
                     double depth, double topWidth, double bottomWidth, int& status);
  // The ditch under each face of the ground by DitchSingle on its one-face shell, the pieces
  // united in face order with m_distEpsilon (a piece the union cannot join is left out). Never
  // null: an empty body for a null ground or one without faces, and a new empty body as soon as
  // DitchSingle aborts (status 10).
  CBody* DitchMultiple(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
                       double depth, double topWidth, double bottomWidth);

  double m_distEpsilon;      // mm; g_DistEpsilon at construction
  double m_parallelEpsilon;  // sine of an angle; g_ParallelEpsilon at construction
};

}  // namespace ormo
