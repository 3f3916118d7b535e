/*
 * Keeps the host's parameter-log callbacks, one slot per setter; FireParaLog reads a slot only
 * when its guard fires, so a callback set while a logged method runs still applies to that call.
 */
#include "frame/param_log.h"

namespace ormo {

ParaLogCallbacks g_ParaLogFuncs{};

// Passing null empties the slot, and FireParaLog then returns without calling.
void GEN_PARALOG_IN_Quorlin1Func(ParaLogCallback1 callback) {
  std::get<0>(g_ParaLogFuncs) = callback;
}
void GEN_PARALOG_IN_Quorlin2Func(ParaLogCallback2 callback) {
  std::get<1>(g_ParaLogFuncs) = callback;
}
void GEN_PARALOG_IN_Quorlin3Func(ParaLogCallback3 callback) {
  std::get<2>(g_ParaLogFuncs) = callback;
}
void GEN_PARALOG_IN_Quorlin4Func(ParaLogCallback4 callback) {
  std::get<3>(g_ParaLogFuncs) = callback;
}
void GEN_PARALOG_IN_Quorlin5Func(ParaLogCallback5 callback) {
  std::get<4>(g_ParaLogFuncs) = callback;
}
void GEN_PARALOG_IN_Quorlin6Func(ParaLogCallback6 callback) {
  std::get<5>(g_ParaLogFuncs) = callback;
}

}  // namespace ormo
