#pragma once

// Parameter logging: the host may install one callback per logged method of
// GArchiBodyBuilder and observe each of its calls.
//
// Callback n fires at every exit of its method, by return or by exception, when it is set and
// the kernel's g_GetLogLevelPtr is set and returns 0; on entry the method calls the kernel's
// g_SetLogLevelPtr when that is set. Every callback returns void and receives, in order:
//    1. CBody*        the method's result as it exits (null on failure or exception)
//    2. const char*   the method's qualified name, e.g. "ormo::GArchiBodyBuilder::EarthworkSlope"
//    3. const char*   the method's full signature text
//    4. int           always 51
//    5. ErrorSystem   {1000 * g_DistEpsilon, 20 * g_AngleEpsilon, g_ParallelEpsilon, 0}
//    6. CBooleanOperate::FlowControl, default-constructed
//    7. double        the builder's distance tolerance
//    8. double        the builder's parallel tolerance
//    9. bool, 10. bool  the base builder's two flags (tag suppression, second flag)
// then the method's own arguments, listed per callback below. Arrays arrive as the pointer the
// host gave with their entry count; nothing is copied. The objects passed stay the caller's
// and are valid only during the callback, which must not throw (an exception it throws is
// dropped).
//
// The callbacks are plain process-wide pointers, null until the host sets them; a setter
// replaces the previous pointer and null switches the callback off. The library never resets
// them. They are not synchronised: set them before calling the builders.

#include <utility>

#include "ormo/export.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CBody;
class CBrepBody;
class CPlane;
class CPolygon;

// Callback 1: EarthworkSlope with one slope offset per edge (also its form with the top
// polygon and coedge map outputs, which are not passed): frame, polygon, height, then the
// slope array with the polygon's coedge count (0 for a null polygon).
using ParaLogCallback1 = void (*)(CBody*, const char*, const char*, int, ErrorSystem,
                                  CBooleanOperate::FlowControl, double, double, bool, bool,
                                  const CCoord3<double>&, CPolygon*, double,
                                  std::pair<double*, int>);

// Callback 2: EarthworkSlope with one slope offset: frame, polygon, height, slope.
using ParaLogCallback2 = void (*)(CBody*, const char*, const char*, int, ErrorSystem,
                                  CBooleanOperate::FlowControl, double, double, bool, bool,
                                  const CCoord3<double>&, CPolygon*, double, double);

// Callback 3: EarthworkSlope down to a bottom plane: frame, polygon, the plane, height, then
// the angle array with the polygon's coedge count (0 for a null polygon).
using ParaLogCallback3 = void (*)(CBody*, const char*, const char*, int, ErrorSystem,
                                  CBooleanOperate::FlowControl, double, double, bool, bool,
                                  const CCoord3<double>&, CPolygon*, CPlane*, double,
                                  std::pair<double*, int>);

// Callback 4: HelicoidSlope with seven values: the arc, then the seven values in order.
using ParaLogCallback4 = void (*)(CBody*, const char*, const char*, int, ErrorSystem,
                                  CBooleanOperate::FlowControl, double, double, bool, bool, CArc2d*,
                                  double, double, double, double, double, double, double);

// Callback 5: the logged Ditch: the ground body, the two plan points, the six values in order.
using ParaLogCallback5 = void (*)(CBody*, const char*, const char*, int, ErrorSystem,
                                  CBooleanOperate::FlowControl, double, double, bool, bool,
                                  CBrepBody*, const CVec2<double>&, const CVec2<double>&, double,
                                  double, double, double, double, double);

// Callback 6: HelicoidSlope with eight values: the arc, then the eight values in order.
using ParaLogCallback6 = void (*)(CBody*, const char*, const char*, int, ErrorSystem,
                                  CBooleanOperate::FlowControl, double, double, bool, bool, CArc2d*,
                                  double, double, double, double, double, double, double, double);

// Setters of callbacks 1 to 6; null switches the callback off.
ORMO_API void GEN_PARALOG_IN_Quorlin1Func(ParaLogCallback1 callback);
ORMO_API void GEN_PARALOG_IN_Quorlin2Func(ParaLogCallback2 callback);
ORMO_API void GEN_PARALOG_IN_Quorlin3Func(ParaLogCallback3 callback);
ORMO_API void GEN_PARALOG_IN_Quorlin4Func(ParaLogCallback4 callback);
ORMO_API void GEN_PARALOG_IN_Quorlin5Func(ParaLogCallback5 callback);
ORMO_API void GEN_PARALOG_IN_Quorlin6Func(ParaLogCallback6 callback);

}  // namespace ormo
