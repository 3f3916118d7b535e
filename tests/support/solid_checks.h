#pragma once

// Checkers of the bodies the builders return, and of the error records they release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"

namespace ormo::test {

// What a solid must be; -1 leaves a count unchecked.
struct SolidShape {
  int faces = -1;
  int edges = -1;
  double volume = 0;              // mm^3, the closed form
  double volumeTolerance = 1e-6;  // relative
};

// The body (converted to a boundary representation when it is of another kind) passes
// IsSolidWithVolume (support/body_checks.h), has the counts asked for, has the volume by
// BodyVolume of the body itself, and passes Open CASCADE's analyzer with the same volume through
// the bridge (CheckWithOcct, BodyVolumeThroughOcct).
::testing::AssertionResult IsSolid(const CBody* body, const SolidShape& expected);

// The body as a boundary representation: itself, or a conversion this holder releases.
class BrepOf {
 public:
  explicit BrepOf(const CBody* body);
  ~BrepOf();
  BrepOf(const BrepOf&) = delete;
  BrepOf& operator=(const BrepOf&) = delete;
  const CBrepBody* get() const { return m_brep; }
  const CBrepBody* operator->() const { return m_brep; }

 private:
  const CBrepBody* m_brep = nullptr;
  CBrepBody* m_owned = nullptr;
};

// The fields of one released error record.
struct ReleasedError {
  int code = 0;
  int subCode = 0;
  std::string message;
};

// Collects, while it lives, the error records released with a code other than 0.
class ErrorLog {
 public:
  ErrorLog();
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  const std::vector<ReleasedError>& Records() const { return m_records; }
  // The last record with a code, or an empty one (code 0).
  ReleasedError Last() const { return m_records.empty() ? ReleasedError() : m_records.back(); }
  void Clear() { m_records.clear(); }

 private:
  std::vector<ReleasedError> m_records;
};

}  // namespace ormo::test
