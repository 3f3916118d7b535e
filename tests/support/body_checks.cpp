/*
 * Turns checks of a built body into gtest results that carry the reason for a failure. The two
 * checkers ending in CheckedByOcct first run their plain counterparts and go on to Open CASCADE
 * only when those pass, so null bodies are rejected in one place. Normals are sampled separately,
 * straight from a face's surface, with the face's sense applied.
 */
#include "support/body_checks.h"

#include <cmath>
#include <sstream>

#include "ormo/kernel/body_services.h"
#include "support/body_fixtures.h"
#include "support/checks.h"

namespace ormo::test {

::testing::AssertionResult IsSolidWithVolume(const CBrepBody* body, double volume, double relTol) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  ::testing::AssertionResult valid = IsValidClosedSolid(*body);
  if (!valid) return valid;
  ::testing::AssertionResult near = NearRelative(body->Volume(), volume, relTol);
  if (!near) return ::testing::AssertionFailure() << "volume: " << near.message();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsSolidCheckedByOcct(const CBrepBody* body, double volume,
                                                double relTol) {
  // IsSolidWithVolume has run Open CASCADE's analyzer too (IsValidClosedSolid).
  ::testing::AssertionResult ours = IsSolidWithVolume(body, volume, relTol);
  // A null body has already failed here, so the dereference below is reached only with a body.
  if (!ours) return ours;
  ::testing::AssertionResult near = NearRelative(BodyVolumeThroughOcct(*body), volume, relTol);
  if (!near) return ::testing::AssertionFailure() << "Open CASCADE's volume: " << near.message();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsValidShell(const CBrepBody* body) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  std::ostringstream report;
  bool shell = body->IsShell();
  // Both validity checks run before the verdict is formed, so one failure message holds the
  // findings of both.
  bool valid = body->IsValid(0x101F, &report);
  bool strict = body->IsStrictlyValid(&report);
  if (shell && valid && strict) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "IsShell " << shell << ", IsValid(0x101F) " << valid
                                       << ", IsStrictlyValid " << strict << "\n"
                                       << report.str();
}

::testing::AssertionResult IsShellCheckedByOcct(const CBrepBody* body) {
  ::testing::AssertionResult ours = IsValidShell(body);
  if (!ours) return ours;
  std::string report;
  if (!CheckWithOcct(*body, &report))
    return ::testing::AssertionFailure() << "Open CASCADE's analyzer: " << report;
  return ::testing::AssertionSuccess();
}

CVec3<double> FaceNormal(const CBrepBody& body, int face, CVec3<double>* point) {
  const CFace* f = body.GetFace(face);
  // A zero vector stands for a missing face or surface, and *point is then left unwritten.
  if (!f || !f->Surface()) return {0, 0, 0};
  CBox2<double> box = f->Box();
  // The middle of the box need not lie on the trimmed face: for a plate with a central hole it
  // falls in the hole.
  CVec2<double> c = box.Center();
  CVec3<double> n = f->Surface()->GetNormal(c.x, c.y);
  if (point) *point = f->Surface()->GetPoint(c.x, c.y);
  return f->GetSameDir() ? n : n * -1.0;
}

}  // namespace ormo::test
