#pragma once

// Ownership of kernel objects in tests: a unique_ptr that releases through Free().
#include <memory>
#include <vector>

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

// std::vector<CBrepBody*> lumps; OwnedAll<CBrepBody> releaseLumps{lumps}; every element the
// vector holds at the end of the scope released with Free(), for lists that a call fills.
template <class T>
struct OwnedAll {
  std::vector<T*>& objects;
  OwnedAll(const OwnedAll&) = delete;
  OwnedAll& operator=(const OwnedAll&) = delete;
  ~OwnedAll() {
    for (T* p : objects)
      if (p) p->Free();
  }
};

}  // namespace ormo::test
