#pragma once

#include "ormo/kernel/export.h"

namespace ormo {

// The kernel's global tolerances, plain mutable doubles read where they are used (tests may
// set them, 0 included). Lengths in mm, angles in radians.
//
// A tolerance of 0 is legal everywhere in the kernel: comparisons then fall back to
// max(|a| * 1e-12, 1e-12), relative to the first value compared.
ORMO_KERNEL_API extern double g_DistEpsilon;      // distance tolerance; default 1e-6
ORMO_KERNEL_API extern double g_AngleEpsilon;     // angle tolerance; default 1e-6
ORMO_KERNEL_API extern double g_ParallelEpsilon;  // parallelism (sine of the angle); default 1e-6
ORMO_KERNEL_API extern double
    g_DefaultDistEpsilon;  // tolerance of distance enquiries; default 1e-6

// Log-level hooks, null by default; the host installs them. A logged library method calls
// g_SetLogLevelPtr on entry when it is set, and fires its parameter-log callback only when
// g_GetLogLevelPtr is set and returns 0.
using SetLogLevelFunc = void (*)();
using GetLogLevelFunc = long (*)();
ORMO_KERNEL_API extern SetLogLevelFunc g_SetLogLevelPtr;
ORMO_KERNEL_API extern GetLogLevelFunc g_GetLogLevelPtr;

// A tolerance as the kernel uses it: tol itself, or max(|a| * 1e-12, 1e-12) when tol is 0.
inline double EffectiveTolerance(double tol, double a) {
  if (tol != 0.0) return tol;
  double t = (a < 0 ? -a : a) * 1e-12;
  return t < 1e-12 ? 1e-12 : t;
}

}  // namespace ormo
