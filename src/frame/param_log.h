#pragma once

// The frame of a logged method: how it calls the entry hook and arms the log guard that fires
// its parameter-log callback at every exit.
//
// A logged method reads:
//
//   CBrepBody* GArchiBodyBuilder::EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon,
//                                                double height, double slope) {
//     CBrepBody* result = nullptr;
//     auto logGuard = ArmParaLog<2>(result, kEarthworkSlopeOneSlopeTexts, *this, frame, polygon,
//                                   height, slope);
//     ErrorCode error;
//     ...                // temporaries and their guards
//     result = ...;
//     return result;
//   }
//
// Order, and why:
// - ArmParaLog first calls the kernel's g_SetLogLevelPtr when it is set, then arms the guard
//   before anything else of the method is made. A method that rejects input before this line
//   fires nothing at all.
// - The result variable is declared before the guard, so it outlives it, and assigned before
//   every return: the callback receives what it holds when the guard fires (null on failure or
//   when an exception propagates).
// - The ErrorCode and every temporary come after the guard, so they are released (and their
//   guards have fired) before the callback runs.
// - The guard refers to the argument variables themselves: a method that changes one of its
//   by-value arguments after arming (swaps two elevations, say) logs the changed value. Only
//   lvalues can be passed; an argument the callback wants in another form (the pair of an
//   array and its count, a pointer to a plane passed by reference) is made as a local first.
// - When the guard fires, callback N is read from its global; it is called only when it is
//   set and g_GetLogLevelPtr is set and returns 0. ErrorSystem and FlowControl are made then.

#include <tuple>
#include <utility>

#include "frame/messages.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/param_log.h"

namespace ormo {

// The six callback pointers, entry N - 1 for callback N; null until the host sets them
// (src/frame/param_log.cpp).
using ParaLogCallbacks = std::tuple<ParaLogCallback1, ParaLogCallback2, ParaLogCallback3,
                                    ParaLogCallback4, ParaLogCallback5, ParaLogCallback6>;
extern ParaLogCallbacks g_ParaLogFuncs;

// The fourth argument of every callback.
constexpr int kParaLogCode = 51;

// The tolerance record of the callbacks, from the kernel's globals as they are now.
inline ErrorSystem MakeErrorSystem() {
  return ErrorSystem{1000.0 * g_DistEpsilon, 20.0 * g_AngleEpsilon, g_ParallelEpsilon, 0.0};
}

// Calls callback N when it is set and the kernel's get-log-level hook is set and returns 0.
template <int N, class Result, class... Args>
void FireParaLog(Result* result, const ParaLogTexts& texts, const GArchiBodyBuilder& builder,
                 const Args&... args) {
  const auto callback = std::get<N - 1>(g_ParaLogFuncs);
  if (callback == nullptr || g_GetLogLevelPtr == nullptr || g_GetLogLevelPtr() != 0) return;
  callback(result, texts.name, texts.signature, kParaLogCode, MakeErrorSystem(),
           CBooleanOperate::FlowControl(), builder.GetDistEpsilon(), builder.GetParallelEpsilon(),
           builder.IsTagSuppressed(), builder.SecondFlag(), args...);
}

// Calls the kernel's set-log-level hook when it is set, then returns the armed log guard of
// callback N. Every parameter is held by reference; see the top of this file.
template <int N, class Result, class... Args>
auto ArmParaLog(Result*& result, const ParaLogTexts& texts, const GArchiBodyBuilder& builder,
                Args&... args) {
  if (g_SetLogLevelPtr) g_SetLogLevelPtr();
  std::tuple<Args&...> arguments(args...);
  return ScopeGuard([&result, &texts, &builder, arguments] {
    std::apply([&](const Args&... a) { FireParaLog<N>(result, texts, builder, a...); }, arguments);
  });
}

// The texts must outlive the guard: only the constants of frame/messages.h are passed.
template <int N, class Result, class... Args>
auto ArmParaLog(Result*& result, const ParaLogTexts&& texts, const GArchiBodyBuilder& builder,
                Args&... args) = delete;

}  // namespace ormo
