#pragma once

// Checkers of constructed bodies: closed solids with closed-form volumes, open shells, face
// normals. Each prints what is wrong.
#include <gtest/gtest.h>

#include "ormo/kernel/brep.h"

namespace ormo::test {

// Not null, a valid closed solid (IsValidClosedSolid: IsValid(0x101F), IsStrictlyValid,
// IsClosed and Open CASCADE's analyzer), its enclosed volume (our own faces, divergence
// theorem) within relTol of volume (mm^3).
::testing::AssertionResult IsSolidWithVolume(const CBrepBody* body, double volume,
                                             double relTol = 1e-9);

// IsSolidWithVolume, and Open CASCADE's volume through the bridge within relTol as well.
::testing::AssertionResult IsSolidCheckedByOcct(const CBrepBody* body, double volume,
                                                double relTol = 1e-9);

// Not null, flagged as a shell, IsValid(0x101F) and IsStrictlyValid.
::testing::AssertionResult IsValidShell(const CBrepBody* body);
// IsValidShell, and Open CASCADE's analyzer on the shape the bridge makes of it.
::testing::AssertionResult IsShellCheckedByOcct(const CBrepBody* body);

// The outward unit normal of face `face` at the middle of its parameter box (the surface's
// normal, turned over when the face's sense is false), and the point there.
CVec3<double> FaceNormal(const CBrepBody& body, int face, CVec3<double>* point = nullptr);

}  // namespace ormo::test
