#pragma once

// Checkers of wall bodies and shells beside the shared solid checkers: open shells, face-role
// tags.
#include <gtest/gtest.h>

#include <vector>

#include "ormo/archi_builder.h"
#include "support/solid_checks.h"

namespace ormo::test {

// A valid open shell (support/body_checks.h), not closed, with the face count.
::testing::AssertionResult IsExpectedShell(const CBody* body, int faces);

// The tags the builder keeps for body, in face order.
::testing::AssertionResult HasTags(const GArchiBodyBuilder& builder, const CBody* body,
                                   const std::vector<int>& tags);

}  // namespace ormo::test
