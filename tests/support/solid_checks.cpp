#include "support/solid_checks.h"

#include "ormo/kernel/body_services.h"
#include "support/body_checks.h"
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

::testing::AssertionResult IsSolid(const CBody* body, const SolidShape& expected) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  BrepOf brep(body);
  const ::testing::AssertionResult solid =
      IsSolidWithVolume(brep.get(), expected.volume, expected.volumeTolerance);
  if (!solid) return solid;
  if (expected.faces >= 0 && brep->FaceCount() != expected.faces)
    return ::testing::AssertionFailure()
           << brep->FaceCount() << " faces, expected " << expected.faces;
  if (expected.edges >= 0 && brep->EdgeCount() != expected.edges)
    return ::testing::AssertionFailure()
           << brep->EdgeCount() << " edges, expected " << expected.edges;
  // IsSolidWithVolume ran the analyzer on the boundary representation; a body of another
  // kind is converted by the bridge on its own as well.
  std::string report;
  if (brep.get() != body && !CheckWithOcct(*body, &report))
    return ::testing::AssertionFailure() << "Open CASCADE's analyzer: " << report;
  // The kernel's volume of the body itself (bodies of other kinds have their own closed forms),
  // and Open CASCADE's integration of the converted shape, an independent measure.
  const ::testing::AssertionResult ours =
      NearRelative(BodyVolume(*body), expected.volume, expected.volumeTolerance);
  if (!ours) return ::testing::AssertionFailure() << "BodyVolume: " << ours.message();
  const ::testing::AssertionResult occt =
      NearRelative(BodyVolumeThroughOcct(*body), expected.volume, expected.volumeTolerance);
  if (!occt) return ::testing::AssertionFailure() << "Open CASCADE's volume: " << occt.message();
  return ::testing::AssertionSuccess();
}

ErrorLog::ErrorLog() {
  ErrorCode::SetReleaseObserver([this](const ErrorCode& record) {
    if (record.code != 0) m_records.push_back({record.code, record.subCode, record.message});
  });
}

ErrorLog::~ErrorLog() { ErrorCode::SetReleaseObserver(nullptr); }

}  // namespace ormo::test
