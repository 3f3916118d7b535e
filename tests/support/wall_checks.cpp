/*
 * Checks a wall's shell and the face tags its builder holds, stopping at the first mismatch and
 * saying what was found.
 */
#include "support/wall_checks.h"

#include <sstream>
#include <string>

#include "ormo/kernel/body_services.h"
#include "support/body_checks.h"

namespace ormo::test {

::testing::AssertionResult IsExpectedShell(const CBody* body, int faces) {
  if (!body) return ::testing::AssertionFailure() << "no body";
  // The holder must outlive every use of brep below, as it may own the conversion.
  BrepOf brep(body);
  const ::testing::AssertionResult shell = IsValidShell(brep.get());
  if (!shell) return shell;
  if (brep->IsClosed()) return ::testing::AssertionFailure() << "closed";
  if (brep->FaceCount() != faces)
    return ::testing::AssertionFailure() << brep->FaceCount() << " faces, expected " << faces;
  std::string report;
  // Open CASCADE gets the body itself, not the conversion tested above.
  if (!CheckWithOcct(*body, &report))
    return ::testing::AssertionFailure() << "Open CASCADE's analyzer: " << report;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasTags(const GArchiBodyBuilder& builder, const CBody* body,
                                   const std::vector<int>& tags) {
  auto print = [](const std::vector<int>& v) {
    std::ostringstream s;
    s << std::hex << "(";
    for (std::size_t i = 0; i < v.size(); ++i) s << (i ? ", 0x" : "0x") << v[i];
    s << ")";
    return s.str();
  };
  // The map's key is a non-const pointer; the cast serves the lookup by address and changes
  // nothing in the body.
  auto it = builder.FaceTags().find(const_cast<CBody*>(body));
  if (it == builder.FaceTags().end())
    return ::testing::AssertionFailure() << "no tags for the body, expected " << print(tags);
  // Vector comparison covers count, order and values alike.
  if (it->second != tags)
    return ::testing::AssertionFailure()
           << "tags " << print(it->second) << ", expected " << print(tags);
  return ::testing::AssertionSuccess();
}

}  // namespace ormo::test
