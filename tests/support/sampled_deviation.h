#pragma once

// How far coedge images stray from their edges, measured by plain sampling: the reference for
// CalDisEpsilon and for the coedge bit of IsValid (0x0004), which skip samples where the
// geometry proves them near. Bodies are perturbed edge by edge (turned and scaled about a
// vertical axis, lifted, their pcurves moved), within and beyond the tolerance, and the checks
// must agree with the sampling on every copy.
#include <gtest/gtest.h>

#include "ormo/kernel/brep.h"

namespace ormo::test {

// The tolerance as measured by sampling every coedge: the flagged ends, 23 samples between
// through the nearest points, and the joints of consecutive edges; at least g_DistEpsilon.
double SampledTolerance(const CBrepBody& body);

// The coedge bit by sampling: each image's ends at its edge's flagged ends and five samples
// (one for a line on a plane along a line) within tol of the edge; a closed edge's middle
// sample runs along it as its flag says.
bool SampledCoedgesOnEdges(const CBrepBody& body, double tol);

// For every perturbation and every edge (every stride-th one) of a copy of body (valid, with
// round parts turning about the vertical line through axis): IsValid(0x0004) and CalDisEpsilon
// agree with the sampling (the tolerance but for the rounding of coordinates of the body's
// size). Fails as well when no copy was invalid or every one was.
::testing::AssertionResult ChecksAgreeWithSampling(const CBrepBody& body, const CVec3<double>& axis,
                                                   int stride = 1);

}  // namespace ormo::test
