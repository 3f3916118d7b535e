#pragma once

// Checkers of attachment results: where result faces and edges lie, and the records of the
// target-covers-face and face-covers-target cases.
#include <gtest/gtest.h>

#include <vector>

#include "attach/attach_fixtures.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/track.h"
#include "ormo/kernel/value_types.h"

namespace ormo::test {

// A new track of one Boolean record whose result body 0 has these face and edge sources
// (operand, index), as a Boolean or a split would leave it; the caller owns it.
CTopolTrack* BoolTrack(const std::vector<CTopolTrackBoolOperate::Source>& faces,
                       const std::vector<CTopolTrackBoolOperate::Source>& edges);

// The output of a run: the result pointer starts at a sentinel that no body has, and Untouched
// holds while the run has left it and the track as they were (as a failing run must).
struct RunOutput {
  static CBrepBody* Sentinel();
  ::testing::AssertionResult Untouched() const;

  CBrepBody* raw = Sentinel();
  CTopolTrack track;
};

// A test on the solid and the target shell that its case makes (solid(), target()), both moved
// by the case's move.
template <class Case>
class MovedSolidAndTargetTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = this->GetParam();
    solid.reset(c.solid());
    target.reset(c.target());
    solid->Translate(c.move);
    target->Translate(c.move);
  }

  Body solid;
  Body target;
};

// Points of a result that must lie on their source within this distance (mm).
constexpr double kOnTolerance = 1e-6;

// Does every edge curve of the face lie on the surface (its ends and its middle)?
::testing::AssertionResult FaceLiesOn(const CBrepBody& body, int face, const CSurface* surface);
// Does the edge (its ends and middle) lie on the curve's carrier?
::testing::AssertionResult EdgeLiesOn(const CBrepBody& body, int edge, const CCurve3d* source);

// The numbers that any edit of the body in place would change: counts, volume, every surface's
// parameter box with its corner points, every edge curve's range and ends, every coedge curve's
// range and ends. Equal fingerprints: the body was not touched.
std::vector<double> Fingerprint(const CBrepBody& body);

// The track holds one attachment record of the target-covers-face case for the result: one
// entry per face and edge; one face from each target face, lying on it; every
// other face on the solid's face it names, each solid face but the attach face exactly once
// (nothing is merged); solid edges lie on the edges they name, new edges on the target.
void ExpectTargetCoverRecord(const CTopolTrack& track, const CBrepBody& solid, int attachFace,
                             const CBrepBody& target, const CBrepBody& result);

// Two builders on the same input, one given a track and one not, both return the code (a
// success, or a code that comes with the body) and give the same body (counts and volume);
// only the tracked one adds a record.
void ExpectSameBodyWithoutTrack(const CBrepBody& solid, int attachFace, const CBrepBody& target,
                                CVec3<double> dir, int code = 0);

// How many result faces (and, where not -1, edges) an attachment record gives each source.
struct CoverRecordShape {
  int solidFaces;   // source 0
  int targetFaces;  // source 1
  int sideFaces;    // source 2, each naming the target boundary edge it was raised from
  int solidEdges = -1;
  int targetEdges = -1;
};

// The track holds one attachment record of cover modes 2 to 4 for the result: one entry per
// face and edge; solid faces lie on the solid's face they name, target faces on the target's;
// every side face (a prism wall or a curtain face) names a distinct boundary edge of the target
// that lies on it; solid and target edges lie on the edges they name, the others are new
// (-1, -1); the faces and edges of each source are as many as shape says.
void ExpectAttachCoverRecord(const CTopolTrack& track, const CBrepBody& solid,
                             const CBrepBody& target, const CBrepBody& result,
                             const CoverRecordShape& shape);

}  // namespace ormo::test
