#pragma once

#include <functional>
#include <string>

#include "ormo/kernel/export.h"

namespace ormo {

// The error record of one builder call. The library fills the fields itself; the record
// never reaches the host and is released through this destructor when the call ends.
//   code: 0 when made; 2 invalid input (with a sub-code or a message); 3 construction failed.
//   flag: false when made.
//   message: empty when made; when set, a Chinese text in the GBK code page, kept byte for byte.
//   subCode: set together with code 2; numbered per method.
struct ORMO_KERNEL_API ErrorCode {
  int code = 0;
  bool flag = false;
  std::string message;
  int subCode = 0;

  ErrorCode() = default;
  ErrorCode(const ErrorCode&) = default;
  ErrorCode& operator=(const ErrorCode&) = default;
  ~ErrorCode();

  // A process-wide observer that the destructor hands every released record to, before the
  // record is destroyed. Null by default (then the destructor does nothing else); installed by
  // tests only, since this is the one way to see the codes of rejected input.
  using ReleaseObserver = std::function<void(const ErrorCode&)>;
  static void SetReleaseObserver(ReleaseObserver observer);
};

// The tolerance record handed to the parameter-log callbacks, by value.
struct ErrorSystem {
  double distEpsilon = 0;      // 1000 * g_DistEpsilon
  double angleEpsilon = 0;     // 20 * g_AngleEpsilon
  double parallelEpsilon = 0;  // g_ParallelEpsilon
  double reserved = 0;         // always 0
};

}  // namespace ormo
