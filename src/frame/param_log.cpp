#include "frame/param_log.h"

namespace ormo {

ParaLogCallback1 g_ParaLog1Func = nullptr;
ParaLogCallback2 g_ParaLog2Func = nullptr;
ParaLogCallback3 g_ParaLog3Func = nullptr;
ParaLogCallback4 g_ParaLog4Func = nullptr;
ParaLogCallback5 g_ParaLog5Func = nullptr;
ParaLogCallback6 g_ParaLog6Func = nullptr;

void GEN_PARALOG_IN_Quorlin1Func(ParaLogCallback1 callback) { g_ParaLog1Func = callback; }
void GEN_PARALOG_IN_Quorlin2Func(ParaLogCallback2 callback) { g_ParaLog2Func = callback; }
void GEN_PARALOG_IN_Quorlin3Func(ParaLogCallback3 callback) { g_ParaLog3Func = callback; }
void GEN_PARALOG_IN_Quorlin4Func(ParaLogCallback4 callback) { g_ParaLog4Func = callback; }
void GEN_PARALOG_IN_Quorlin5Func(ParaLogCallback5 callback) { g_ParaLog5Func = callback; }
void GEN_PARALOG_IN_Quorlin6Func(ParaLogCallback6 callback) { g_ParaLog6Func = callback; }

}  // namespace ormo
