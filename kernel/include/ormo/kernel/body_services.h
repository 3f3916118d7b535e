#pragma once

// Services on bodies behind an OCCT-free interface: mass properties (by the kernel's own
// integration, Open CASCADE's on request), a second validity opinion and BREP files for
// viewing. The Open CASCADE services convert the body through the kernel's bridge (any body
// kind, through its CreateBrepBody); a body that does not convert gives false (and zero
// values). Lengths in mm.
#include <string>

#include "ormo/kernel/export.h"
#include "ormo/kernel/vec.h"

namespace ormo {

class CBody;
class CBrepBody;

struct BodyMassProperties {
  double volume = 0;       // mm^3, signed: an inside-out solid has a negative volume
  double area = 0;         // mm^2, the total face area
  CVec3<double> centroid;  // of the volume (of the faces for a shell)
};

// Volume, area and centroid of the body by the kernel's own integration, without building an
// Open CASCADE shape or a copy: B-rep bodies face by face (planes in closed form, other faces
// by Gauss rules on pieces split at knots and every eighth of a turn), boxes, polyhedra and
// extruded bodies from their own data. Volumes to rounding on planar, quadric and polynomial
// B-spline faces, within about 1e-11 on the others; areas and centroids alike (faces whose
// area integrand no fixed rule integrates exactly are refined until the rule settles). The
// memory taken is a counter per edge (the closedness test), the time a small fraction of the
// body's construction. A solid has a volume when it is not flagged a shell and every edge has
// two faces; otherwise the volume is 0 and the centroid that of the faces. Open CASCADE's
// integration serves only a body with a face our integration cannot (a coedge without a
// pcurve, a loop open in parameter space by more than about 1e-6 of the face); false when that
// fails too. BodyVolume integrates only what the volume needs (its value may differ from
// ComputeMassProperties' in the last digits); BodyArea is ComputeMassProperties' area.
ORMO_KERNEL_API bool ComputeMassProperties(const CBody& body, BodyMassProperties& properties);
ORMO_KERNEL_API double BodyVolume(const CBody& body);
ORMO_KERNEL_API double BodyArea(const CBody& body);

// The same by Open CASCADE's integration of the converted shape, face by face with its Gauss
// rules (fixed on analytic and one-span faces, adaptive on piecewise and rational ones): an
// independent second opinion for tests. Its rules fall short on faces bounded by or lying on
// B-spline curves of several spans (up to about 1e-2 relative) and on steeply twisted patches.
// False when the body does not convert.
ORMO_KERNEL_API bool ComputeMassPropertiesThroughOcct(const CBody& body,
                                                      BodyMassProperties& properties);
ORMO_KERNEL_API double BodyVolumeThroughOcct(const CBody& body);
ORMO_KERNEL_API double BodyAreaThroughOcct(const CBody& body);

// Open CASCADE's analyzer on the converted shape, plus a free-edge check and a positive volume
// for the solids of a body that is not flagged a shell. report gets one terse line per fault.
ORMO_KERNEL_API bool CheckWithOcct(const CBody& body, std::string* report = nullptr);

// The body converted to an Open CASCADE shape and back: a new body owned by the caller, with the
// faces lump by lump and the edges by first use, properties copied; null on failure. For tests
// and benchmarks of the bridge.
ORMO_KERNEL_API CBrepBody* CopyThroughOcct(const CBody& body);

// Writes the converted body as an Open CASCADE BREP file. False on failure.
ORMO_KERNEL_API bool WriteBrepFile(const CBody& body, const std::string& path);

}  // namespace ormo
