#include "support/solid_checks.h"

#include <sstream>

#include "support/checks.h"

namespace ormo::test {

BrepOf::BrepOf(const CBody* body) {
  if (!body) return;
  if (body->Type() == CBody::kBodyBrep) {
    m_brep = static_cast<const CBrepBody*>(body);
    return;
  }
  m_owned = body->CreateBrepBody();
  m_brep = m_owned;
}

BrepOf::~BrepOf() {
  if (m_owned) m_owned->Free();
}

::testing::AssertionResult IsSolid(const CBody* body, const SolidSpec& spec) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  BrepOf brep(body);
  if (!brep.get()) return ::testing::AssertionFailure() << "no boundary representation";
  std::ostringstream report;
  const bool valid = brep->IsValid(0x101F, &report);
  const bool strict = brep->IsStrictlyValid(&report);
  const bool closed = brep->IsClosed();
  if (!valid || !strict || !closed)
    return ::testing::AssertionFailure() << "IsValid(0x101F) " << valid << ", IsStrictlyValid "
                                         << strict << ", IsClosed " << closed << "\n"
                                         << report.str();
  if (spec.faces >= 0 && brep->FaceCount() != spec.faces)
    return ::testing::AssertionFailure() << brep->FaceCount() << " faces, expected " << spec.faces;
  if (spec.edges >= 0 && brep->EdgeCount() != spec.edges)
    return ::testing::AssertionFailure() << brep->EdgeCount() << " edges, expected " << spec.edges;
  const ::testing::AssertionResult volume =
      NearRelative(brep->Volume(), spec.volume, spec.volumeTolerance);
  if (!volume) return ::testing::AssertionFailure() << "volume: " << volume.message();
  return ::testing::AssertionSuccess();
}

ErrorLog::ErrorLog() {
  ErrorCode::SetReleaseObserver([this](const ErrorCode& record) {
    if (record.code != 0) m_records.push_back({record.code, record.subCode, record.message});
  });
}

ErrorLog::~ErrorLog() { ErrorCode::SetReleaseObserver(nullptr); }

}  // namespace ormo::test
