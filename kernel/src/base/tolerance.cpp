/*
 * Defines the shared, changeable tolerances, all starting at 1e-6, and unset log-level hooks.
 */
#include "ormo/kernel/tolerance.h"

namespace ormo {

double g_DistEpsilon = 1e-6;
double g_AngleEpsilon = 1e-6;
double g_ParallelEpsilon = 1e-6;
double g_DefaultDistEpsilon = 1e-6;

SetLogLevelFunc g_SetLogLevelPtr = nullptr;
GetLogLevelFunc g_GetLogLevelPtr = nullptr;

}  // namespace ormo
