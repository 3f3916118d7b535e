#pragma once

// Services on bodies that need Open CASCADE, behind an OCCT-free interface: mass properties,
// a second validity opinion and BREP files for viewing. Each converts the body through the
// kernel's bridge (any body kind, through its CreateBrepBody); a body that does not convert
// gives false (and zero values). Lengths in mm.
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

// Volume, area and centroid of the converted shape, integrated face by face: volumes to
// rounding on planar and analytic faces and within about 1e-8 relative on B-spline ones; areas
// alike, except on steeply twisted B-spline patches (some 1e-5 there). False when the body does
// not convert. BodyVolume and BodyArea integrate only what they return.
ORMO_KERNEL_API bool ComputeMassProperties(const CBody& body, BodyMassProperties& properties);
ORMO_KERNEL_API double BodyVolume(const CBody& body);
ORMO_KERNEL_API double BodyArea(const CBody& body);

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
