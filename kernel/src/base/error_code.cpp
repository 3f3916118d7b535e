#include "ormo/kernel/error_code.h"

#include <utility>

namespace ormo {

namespace {
ErrorCode::ReleaseObserver& Observer() {
  static ErrorCode::ReleaseObserver observer;
  return observer;
}
}  // namespace

ErrorCode::~ErrorCode() {
  // The destructor must not throw: an observer that does is dropped silently.
  if (auto& observer = Observer()) {
    try {
      observer(*this);
    } catch (...) {
    }
  }
}

void ErrorCode::SetReleaseObserver(ReleaseObserver observer) { Observer() = std::move(observer); }

}  // namespace ormo
