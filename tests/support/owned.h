#pragma once

// Ownership of kernel objects in tests: a unique_ptr that releases through Free().
#include <memory>

namespace ormo::test {

struct FreeDeleter {
  template <class T>
  void operator()(T* p) const {
    if (p) p->Free();
  }
};

// Owned<CArc2d> a(new CArc2d(...)); released with Free() at the end of the scope.
template <class T>
using Owned = std::unique_ptr<T, FreeDeleter>;

}  // namespace ormo::test
