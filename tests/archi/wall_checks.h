#pragma once

// Checkers of the wall suites: a body's validity (our check and Open CASCADE's analyzer),
// closedness, counts, volume and face-role tags, and the error records the builders release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"

namespace ormo::test {

// What a solid body must be.
struct SolidExpectation {
  int faces = -1;  // -1: not checked
  int edges = -1;
  double volume = 0;             // closed form
  double volumeTolerance = 1e-9;  // relative
};

// The body valid by IsValid(0x101F) and Open CASCADE's analyzer, closed, with the expected
// counts and volume (our divergence-theorem volume, cross-checked by Open CASCADE's).
::testing::AssertionResult IsExpectedSolid(const CBody* body, const SolidExpectation& expected);

// A valid open shell: IsValid(0x1F), flagged as a shell, not closed, with the face count.
::testing::AssertionResult IsExpectedShell(const CBody* body, int faces);

// The tags the builder keeps for body, in face order.
::testing::AssertionResult HasTags(const GArchiBodyBuilder& builder, const CBody* body,
                                   const std::vector<int>& tags);

// The body as a boundary representation (itself, or a new conversion kept by the holder).
class BrepView {
 public:
  explicit BrepView(const CBody* body);
  ~BrepView();
  BrepView(const BrepView&) = delete;
  BrepView& operator=(const BrepView&) = delete;
  const CBrepBody* get() const { return m_brep; }
  const CBrepBody* operator->() const { return m_brep; }

 private:
  const CBrepBody* m_brep = nullptr;
  CBrepBody* m_owned = nullptr;
};

// The fields of one released error record (a copy of an ErrorCode would be reported again when
// it is destroyed, so the fields are kept instead).
struct ReportedError {
  int code = 0;
  bool flag = false;
  std::string message;
  int subCode = 0;
};

// Collects the error records released while it lives.
class ErrorRecords {
 public:
  ErrorRecords();
  ~ErrorRecords();
  ErrorRecords(const ErrorRecords&) = delete;
  ErrorRecords& operator=(const ErrorRecords&) = delete;

  // Records with a code other than 0, in release order.
  const std::vector<ReportedError>& Reported() const { return m_reported; }
  // The last record with a code, or one of code 0.
  ReportedError Last() const;
  void Clear() { m_reported.clear(); }

 private:
  std::vector<ReportedError> m_reported;
};

// Releases a body and drops its tags from the builder's map.
void ReleaseBody(GArchiBodyBuilder& builder, CBody* body);

}  // namespace ormo::test
