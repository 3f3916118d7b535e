/*
 * Turns the wall tests' questions about a body, its tags and the released errors into assertion
 * results that carry their own failure text. The body checks go through a view that borrows a
 * boundary representation or converts to one, and they stop at the first failed stage. The error
 * collector works by installing an observer for its lifetime.
 */
#include "archi/wall_checks.h"

#include <cmath>
#include <sstream>

#include "support/checks.h"

namespace ormo::test {

BrepView::BrepView(const CBody* body) {
  if (!body) return;
  if (body->Type() == CBody::kBodyBrep) {
    m_brep = static_cast<const CBrepBody*>(body);
  } else {
    // Only a conversion is stored in m_owned, so the destructor never frees the caller's body. A
    // borrowed body must outlive the view.
    m_owned = body->CreateBrepBody();
    m_brep = m_owned;
  }
}

BrepView::~BrepView() {
  if (m_owned) m_owned->Free();
}

::testing::AssertionResult IsExpectedSolid(const CBody* body, const SolidExpectation& expected) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  BrepView brep(body);
  if (!brep.get()) return ::testing::AssertionFailure() << "no boundary representation";
  std::ostringstream report;
  // All three checks run before any is judged, so a failure message shows every result along with
  // what both validity checks wrote.
  const bool valid = brep->IsValid(0x101F, &report);
  const bool strict = brep->IsStrictlyValid(&report);
  const bool closed = brep->IsClosed();
  if (!valid || !strict || !closed)
    return ::testing::AssertionFailure() << "IsValid(0x101F) " << valid << ", IsStrictlyValid "
                                         << strict << ", IsClosed " << closed << "\n"
                                         << report.str();
  if (expected.faces >= 0 && brep->FaceCount() != expected.faces)
    return ::testing::AssertionFailure()
           << brep->FaceCount() << " faces, expected " << expected.faces;
  if (expected.edges >= 0 && brep->EdgeCount() != expected.edges)
    return ::testing::AssertionFailure()
           << brep->EdgeCount() << " edges, expected " << expected.edges;
  const ::testing::AssertionResult volume =
      NearRelative(brep->Volume(), expected.volume, expected.volumeTolerance);
  if (!volume) return ::testing::AssertionFailure() << "volume: " << volume.message();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsExpectedShell(const CBody* body, int faces) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  BrepView brep(body);
  std::ostringstream report;
  if (!brep->IsValid(0x1F, &report))
    return ::testing::AssertionFailure() << "IsValid(0x1F) false\n" << report.str();
  if (!brep->IsShell()) return ::testing::AssertionFailure() << "not flagged as a shell";
  if (brep->IsClosed()) return ::testing::AssertionFailure() << "closed";
  if (brep->FaceCount() != faces)
    return ::testing::AssertionFailure() << brep->FaceCount() << " faces, expected " << faces;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasTags(const GArchiBodyBuilder& builder, const CBody* body,
                                   const std::vector<int>& tags) {
  // Prints tags in hexadecimal, so 1 and 20 come out as (0x1, 0x14) and an empty list as ().
  auto print = [](const std::vector<int>& v) {
    std::ostringstream s;
    s << std::hex << "(";
    for (std::size_t i = 0; i < v.size(); ++i) s << (i ? ", 0x" : "0x") << v[i];
    s << ")";
    return s.str();
  };
  // The map's key is a non-const pointer; the cast serves the lookup by address and the body is
  // not changed.
  auto it = builder.FaceTags().find(const_cast<CBody*>(body));
  if (it == builder.FaceTags().end())
    return ::testing::AssertionFailure() << "no tags for the body, expected " << print(tags);
  // The whole vectors are compared, so a changed face order fails as well as a wrong tag.
  if (it->second != tags)
    return ::testing::AssertionFailure() << "tags " << print(it->second) << ", expected "
                                         << print(tags);
  return ::testing::AssertionSuccess();
}

ErrorRecords::ErrorRecords() {
  // The observer captures this, so it must be removed before the object is gone. Keep one
  // collector alive at a time: the destructor sets no observer rather than restoring an earlier
  // one.
  ErrorCode::SetReleaseObserver([this](const ErrorCode& record) {
    if (record.code != 0)
      m_reported.push_back({record.code, record.flag, record.message, record.subCode});
  });
}

ErrorRecords::~ErrorRecords() { ErrorCode::SetReleaseObserver(nullptr); }

ReportedError ErrorRecords::Last() const {
  // Stored codes are never 0, so a result of code 0 means nothing was reported.
  if (m_reported.empty()) return ReportedError();
  return m_reported.back();
}

void ReleaseBody(GArchiBodyBuilder& builder, CBody* body) {
  if (!body) return;
  // Erased while the pointer is still valid: an entry left behind could be taken for the tags of a
  // later body at the same address.
  builder.EraseFaceTags(body);
  body->Free();
}

}  // namespace ormo::test
