#pragma once

// The attachment builder's shared model and the map of the files that define it.
//
// Model. The solid has a planar attach face F with outward normal n (the plane's normal,
// negated when the face's sense is false). The target is an open shell. The attach direction
// d is used as given. The solid is extended through F along d (or, when the walls around F
// share one direction, along that direction), past the target, and the extended copy is cut
// by the target shell; what stays on the solid's side of the shell is the result.
//
// Planar geometry of the attach face (the projected target boundary, the chains, the attach
// face's loops) lives in the parameter frame of F's plane: origin Pos, axes DirU and DirV.
// The target's boundary loops are its free edges walked head to tail; each boundary edge
// carries a flag telling whether its curve runs against the walk.
//
// Run. CreateAttachment checks the input (attach_run.cpp), walks and projects the target
// boundary (target_boundary.cpp), tests whether the solid already meets the target, decides
// the cover mode (cover_mode.cpp) with the extended solid (extrude_body.cpp) and runs the
// process of that mode (cover_processes.cpp, prism_process.cpp, partial_cover.cpp), which
// writes the tracking record (attach_tracking.cpp, partial_tracking.cpp).
//
// Files:
//   attach_builder.cpp   construction, destruction, TopotrackInputsClear, the setters
//   attach_run.cpp       CreateAttachment, the input checks, CheckInitialIntersect,
//                        PartCoverProcessExtend
//   target_boundary.cpp  the boundary walk of the target shell and the three projections
//   cover_mode.cpp       CalcCoverMode and what it relies on (extrusion length, aided plane of
//                        the extrudable case, chains, polygon positions, ConnectCurves)
//   cover_extend.cpp     the cover mode of the solid extended through the aided plane (does
//                        the target cut every side face clean across?)
//   extrude_body.cpp     IsNeighborFacesExtrudable and the extrusion of the walls
//   extend_body.cpp      ExtendBody and the aided-plane extension, side face by side face
//   extend_curves.cpp    its curve work: trimming between neighbours, the closing-off test
//                        that moves the aided plane, cuts by points, rebuilt edge curves
//   cover_processes.cpp  SubtractByTarget, CheckTargetShellDir, TargetCoverAttachProcess
//   prism_process.cpp    cover mode 2: the prism raised on the attach face over the projected
//                        target boundary, with its synthetic track, cut and united
//   attach_unions.cpp    the union of the solid with its attached parts, and the part of a
//                        piece in front of the attach face (the shell on the attach plane)
//   shell_split.cpp      the curtains raised on the chains and the tracked split of the solid
//                        into inside and outside pieces
//   partial_cover.cpp    cover modes 3 and 4: the split, the inside pieces extended and cut by
//                        the target, the unions, the merges at the end of modes 2 to 4
//   attach_tracking.cpp  the records of the target-covers-face and face-covers-target cases:
//                        the merges, the unite walk, the prism's side faces
//   partial_tracking.cpp the records of the partial covers: the walks through the outside
//                        unions, the cuts and the curtain splits
//
// Ownership: every function that returns a body, polygon, plane or chain returns a new object
// owned by the caller (released with Free()), or null; arguments stay the caller's.

#include <vector>

#include "ormo/attachment.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/track.h"

namespace ormo {

// Attempts at a curtain that cuts the body, each with the chain's ends lengthened further.
constexpr int kMaxSplitShellAttempts = 10;

// Attempts of ExtendBody at the aided-plane extension. Each attempt that asks for another has
// moved the plane back before a side face's closing point; an attempt that then fails before
// any trimming leaves the request standing, and the same attempt would be made for ever.
constexpr int kMaxExtendAttempts = 20;

// Validity mask of the input checks: structure, closure, edge geometry, orientation,
// simplicity and the closure of a solid.
constexpr int kAttachValidMask = 0x101F;

// Every non-null element is released through Free() and set to null, then the vector is
// emptied (its capacity stays).
template <class T>
void DestroyObjects(std::vector<T*>& objects) {
  for (T*& object : objects) {
    if (object) object->Free();
    object = nullptr;
  }
  objects.clear();
}

// The (operand, source index) pair of face or edge id of result body 0 in the Boolean record
// a track starts with; (-1, -1), as for an entity the operation made, when the track is null,
// starts with another record, or has no such entry.
CTopolTrackBoolOperate::Source TrackFacePair(const CTopolTrack* track, int id);
CTopolTrackBoolOperate::Source TrackEdgePair(const CTopolTrack* track, int id);

// The record a track starts with when it is of the given type, else null.
template <class Record>
const Record* FirstRecordOf(const CTopolTrack* track, int type) {
  const CTopolTrackBase* front = track ? track->Front() : nullptr;
  if (!front || front->Type() != type) return nullptr;
  return static_cast<const Record*>(front);
}
inline const CTopolTrackBoolOperate* BoolRecordOf(const CTopolTrack* track) {
  return FirstRecordOf<CTopolTrackBoolOperate>(track, kTrackBoolOperate);
}

// Track k of a list, or null past its ends.
inline CTopolTrack* TrackAt(const std::vector<CTopolTrack*>& tracks, int k) {
  return k >= 0 && k < static_cast<int>(tracks.size()) ? tracks[k] : nullptr;
}

// A coedge of a face as the face's own kind (every coedge of a face is a CCoedgeEx).
inline CCoedgeEx* AsCoedgeEx(CCoedge* coedge) { return static_cast<CCoedgeEx*>(coedge); }

// The face on the other side of a face's coedge (its twin's face), or null on a free edge.
CFace* FaceAcross(CCoedge* coedge);

// The outward normal of a planar face: its plane's normal, negated when the face's sense is
// false. Zero for a face that is not on a plane.
CVec3<double> PlanarFaceOutwardNormal(const CFace* face);

// Do the faces around the planar face form the walls of one prism or cylinder? dir gets the
// average of the walls' directions (pointing out through the face, not normalised). A wall
// given by a plane adds the cross product of its normal with the next wall's; a cylinder adds
// its axis. False when a face across an edge is missing or the directions are not parallel.
bool IsNeighborFacesExtrudable(const CFace* face, CVec3<double>& dir);

}  // namespace ormo
