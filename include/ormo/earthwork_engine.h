#pragma once

// The offset-band earthwork slope engine: the context of one slope request, which the
// earthwork-slope entry points of GArchiBodyBuilder drive, and the clean-up of the kernel's
// stepped-offset results, which the ditch code shares.
//
// The model. A request gives a frame F (origin O, unit orthogonal right-handed axes X, Y, Z),
// a polygon of lines and arcs in F's XY plane, a height H and one slope value per coedge, loop
// by loop and coedge by coedge within each loop. The value of a coedge is the horizontal
// distance (mm) by which its edge is offset at the full height, signed as the kernel's offset
// (ormo/kernel/offset.h): positive to the left of the coedge, so that on a valid polygon (outer
// loops counter-clockwise, holes clockwise) negative values widen the slope as it rises. The
// slope body stands on the polygon at O and rises along Z; at height t·H (0 <= t <= 1) it is
// bounded by the polygon offset by t times the values, and its top face is the full offset at
// height H. Line edges give planar side faces, arc edges conical (or, at a zero slope,
// cylindrical) ones.
//
// The builders. Each connected polygon of a request goes through three builders in a fixed
// order, the first acceptable body winning: the engine's own band construction over the
// kernel's stepped offset intervals, the skeleton-based earthwork slope builder, and a union
// of stepped frusta. A body is acceptable when its distance tolerance (CBody::DistEpsilon) is
// at most 1.0 mm; the union's body is always accepted. BuildSlopeWithFallbacks finally cuts a
// body that the skeleton-based builder did not make by the trimming planes that the band
// construction collected at straight corners of the outer loop; BuildSlopeWithCoedgeMap makes
// no cut and reports the top polygon and the bottom-to-top coedge map instead. Both fallbacks
// receive the caller's polygon and values, not the engine's prepared copies. A builder that is
// not available makes no body, and the chain moves on.
//
// Face-role tags. The band construction records the tags of the faces it creates (1 bottom,
// 2 top, 4 side) in the owner's face-tag map, which it clears first; a body that the engine
// releases has its tags erased.
//
// Ownership and failure. The polygon and the values stay the caller's and are never changed.
// Every body, polygon and map returned is new and owned by the caller (bodies and polygons are
// released with Free(), maps deleted). Failure is a null body; the engine records no error
// code and throws nothing of its own, while exceptions of the kernel and of the standard
// containers pass through after every temporary has been released. Planes collected for one
// polygon never reach the next: none is left when a driver returns.
//
// One context serves one request, on the caller's thread: construct it on the builder's tag
// map, run each connected polygon through a driver, destroy it. The engine's state and stages
// live behind this class (src/earthwork_engine/slope_engine.h).

#include <memory>
#include <vector>

#include "ormo/export.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBrepBody;
class COffsetCoedgeMap;
class COffsetInterval;
class CPlane;
class CPolygon;
class CReferenced;
class SlopeEngine;

class ORMO_API EarthworkSlopeContext {
 public:
  // The context records face tags into faceTags (the builder's map; null records none).
  explicit EarthworkSlopeContext(FaceTagMap* faceTags);
  EarthworkSlopeContext(const EarthworkSlopeContext&) = delete;
  EarthworkSlopeContext& operator=(const EarthworkSlopeContext&) = delete;
  // Empties the engine's lists and maps; releases no body or polygon handed out.
  ~EarthworkSlopeContext();

  // Input checks and splits

  // True when every curve of every loop is a line (type 1) or an arc (type 2); a polygon without
  // loops and a loop without coedges pass. False for a null polygon.
  static bool IsLineArcPolygon(const CPolygon* polygon);
  // For each loop in order, a new one-loop polygon holding a copy of it turned counter-clockwise:
  // appended to loops, with kept false when the loop ran clockwise (it was reversed), true
  // otherwise (also for an undetermined sense). The new polygons are the caller's.
  static void SplitIntoOrientedLoops(const CPolygon* polygon, std::vector<CPolygon*>& loops,
                                     std::vector<bool>& kept);
  // Splits body by the plane and keeps one side: with up = (the plane's normal z >=
  // -g_AngleEpsilon), the part on the normal's side when keepSide == up, else the other part.
  // The old body is released; when the kept side holds nothing the body becomes null. A failed
  // split, a null body or a null plane leaves the body as it was.
  void CutBodyByPlane(CBrepBody*& body, const CPlane* plane, bool keepSide);

  // Drivers: the slope body of one connected polygon, or null when every builder fails.

  // The driver of the entry points without outputs; the result is cut by the collected
  // trimming planes unless the skeleton-based builder made it.
  CBrepBody* BuildSlopeWithFallbacks(const CCoord3<double>& frame, CPolygon* polygon,
                                     std::vector<double> slopes, double height);
  // The driver of the entry point with outputs, built for |height|; a negative height mirrors
  // the finished body in the frame's XY plane (z -> 2 O.z - z on an upright frame), so that the
  // slope runs down from the polygon. *coedgeMap always receives a new map from the polygon's
  // coedges to the top polygon's ((-1, -1) where a coedge has no counterpart); it starts
  // one-to-one and stays so when no body is made. *topPolygon receives the top polygon: the
  // skeleton-based builder's, or else a copy of the body's last face on a plane at height
  // |height| whose normal is +-Z (a CFace; its loops in the plane's (u, v)); null without one.
  // A null output pointer is not written (its object is not made).
  CBrepBody* BuildSlopeWithCoedgeMap(const CCoord3<double>& frame, CPolygon* polygon,
                                     std::vector<double> slopes, double height,
                                     CPolygon** topPolygon, COffsetCoedgeMap** coedgeMap);

  // Slopes down to an inclined bottom plane, one loop at a time: polygon holds one loop turned
  // counter-clockwise, angles points at its first angle (radians from the vertical, one per
  // coedge: an edge's face runs out tan(angle) per unit of rise, to the left of the coedge for
  // a positive angle), kept is false for a loop that was reversed (its angles are then used
  // negated and in reverse order). The base is the loop projected onto the bottom plane along
  // the plane's normal; the body rises from it to the level topLevel (an absolute z). The
  // caller's angles and plane are read, never written. A new body owned by the caller, or null
  // (not one loop, an angle that is not finite, a body that cannot be made); no tags recorded.

  // Any loop of lines and arcs; lowLevel lies below the plane under the outline.
  CBrepBody* BuildSlopeToPlaneGeneral(const CCoord3<double>& frame, CPolygon* polygon,
                                      const CPlane& bottomPlane, double lowLevel, double topLevel,
                                      const double* angles, bool kept);
  // A convex loop of lines.
  CBrepBody* BuildSlopeToPlaneConvex(const CCoord3<double>& frame, CPolygon* polygon,
                                     const CPlane& bottomPlane, double topLevel,
                                     const double* angles, bool kept);

 private:
  friend struct EarthworkSlopeContextTestAccess;
  std::unique_ptr<SlopeEngine> m_engine;
};

// A clean-up action for guards over the results of StepOffset_A: deletes every interval of the
// list and sets its entry to null (the list keeps its length, and a second run deletes nothing
// twice), then releases object through Free() when it is not null (the offset polygon).
ORMO_API void CleanupOffsetIntervals(std::vector<COffsetInterval*>& intervals, CReferenced* object);

}  // namespace ormo
