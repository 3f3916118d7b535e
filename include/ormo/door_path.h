#pragma once

// GDoorPathBodyBuilder: the volume that door leaves sweep when they swing open.
//
// A door turns about its hinge axis: the leaf vector runs from the hinge point to the leaf's
// free edge (its length is the swing radius), the height vector along the axis (its length is
// the door's height). The swing volume is the pie slice between the closed leaf and the leaf
// opened by the swing angle, extruded along the axis over the height. Lengths in mm, angles in
// radians.
//
// CreatePathBody merges the slices of several doors into one body, a new body owned by the
// caller, or null; the array stays the caller's and is not changed. A door whose slice cannot
// be made (a leaf or height without length, values outside the modeling range of
// ormo/frame.h, an angle outside (0, 2 pi), a sense other than +1 or -1, a slice that fails
// IsValid(0x101F): a leaf along the axis, or a swing so close to a full turn that the two
// leaves meet) is left out; a merged body that fails the check gives null. Nothing is logged
// and no error record is kept.

#include "ormo/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;
class CBrepBody;

class ORMO_API GDoorPathBodyBuilder {
 public:
  // One door.
  struct CDoorInfo {
    CVec3<double> origin;  // the hinge point, the foot of the axis
    CVec3<double> leaf;    // from the hinge to the closed leaf's free edge; |leaf| the radius
    CVec3<double> height;  // the hinge axis; |height| the door's height
    int sense;             // +1 or -1: which way the leaf turns about the axis
    double angle;          // the swing angle (radians)
  };

  // The merged swing volume of count doors; null for count <= 0, a null array or when no
  // door gives a slice.
  static CBody* CreatePathBody(CDoorInfo* doors, int count);

 private:
  // The swing volume of one door, or null.
  static CBrepBody* CreateSingleDoorBody(CDoorInfo* door);
};

}  // namespace ormo
