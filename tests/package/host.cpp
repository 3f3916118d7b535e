// A host program that uses only the installed headers and libraries.
#include <cstdio>

#include "ormo/archi_builder.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/value_types.h"

int main() {
  ormo::CBox3<double> box;
  box.Add({0, 0, 0});
  box.Add({3, 4, 0});
  ormo::ErrorCode error;
  error.code = 2;
  ormo::GArchiBodyBuilder builder;
  ormo::GEN_PARALOG_IN_Quorlin1Func(nullptr);
  // SetDistEpsilon returns the value it replaces, here the default, so it must run before
  // GetDistEpsilon is read; && keeps that order.
  bool ok = box.Diagonal() == 5.0 && ormo::g_DistEpsilon > 0 &&
            builder.SetDistEpsilon(0.5) == ormo::g_DistEpsilon && builder.GetDistEpsilon() == 0.5;
  ormo::GEarthworkSlopeBuilder slope(ormo::CCoord3<double>(), nullptr, {}, 1.0, nullptr);
  // A null polygon does not throw: the builder keeps an error code, and creating the slope then
  // gives null.
  ok = ok && slope.getError() == ormo::GEarthworkSlopeBuilder::kNullPolygon &&
       slope.CreateEarchworkSlope(false) == nullptr;
  std::printf("host: %s\n", ok ? "ok" : "failed");
  return ok ? 0 : 1;
}
