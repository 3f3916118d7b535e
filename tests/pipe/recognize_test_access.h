/*
 * Forwards calls to private static members of CPipeBodyRecognize, which must name this struct as a
 * friend, so renaming it or moving it out of the namespace breaks the access.
 */
#pragma once

// The private members of CPipeBodyRecognize that the tests reach directly.
#include <vector>

#include "ormo/pipe.h"

namespace ormo {

// Access is checked where an alias is declared, so tests can name the private nested types through
// these public ones.
struct CPipeBodyRecognizeTestAccess {
  using Description = CPipeBodyRecognize::Description;
  using Matching = CPipeBodyRecognize::Matching;
  using Vectors = std::vector<CVec3<double>>;

  static bool IsSame(const CPipeConstructParam& a, const CPipeConstructParam& b) {
    return CPipeBodyRecognize::IsSame(a, b);
  }
  static bool IsSame(CMatrix4<double>& m, const Description& a, const Description& b) {
    return CPipeBodyRecognize::IsSame(m, a, b);
  }
  // The list starts empty on every call, so results never accumulate between calls.
  static std::vector<Matching> GenMatchPair(size_t n) {
    std::vector<Matching> out;
    CPipeBodyRecognize::GenMatchPair(out, n);
    return out;
  }
  static bool CalMatrix(CMatrix4<double>& m, const Description& a, const Description& b,
                        const Matching& matching) {
    return CPipeBodyRecognize::CalMatrix(m, a, b, matching);
  }
  static bool CanGetRotateMatrix(const Vectors& u, const Vectors& v, const Vectors& ur,
                                 const Vectors& vr, CMatrix3<double>& r) {
    return CPipeBodyRecognize::CanGetRotateMatrix(u, v, ur, vr, r);
  }
};

}  // namespace ormo
