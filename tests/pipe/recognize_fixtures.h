#pragma once

// Fitting descriptions for the recognition tests (mm): owned segments, rigid motions and the
// connection points worked out from the geometry.
#include <memory>
#include <vector>

#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"

namespace ormo::test {

using V3 = CVec3<double>;

// A description the test owns, and the pointer list the registry reads.
struct Fitting {
  std::vector<std::unique_ptr<CPipeConstructParam>> segments;
  void Add(const Segment& s);
  CPipeBodyRecognize::Description list() const;
};

// Row-vector rigid motions: the rotation by angle (radians) about the unit axis through the
// origin, then the translation; the reflection in the plane through point with unit normal n.
CMatrix4<double> RotationThenTranslation(const V3& axis, double angle, const V3& translation);
CMatrix4<double> Mirror(const V3& n, const V3& point);

// A copy of the fitting moved by m: paths transformed, reference directions by the linear part.
Fitting Moved(const Fitting& f, const CMatrix4<double>& m);

// The tee of three 25 mm heads with given distances: the main pipe up the z axis to the origin
// (type 3, 60), the run on from z = 20 (type 2, 40), the branch along +x (type 2, 50), y the
// reference direction. The shape's values change one thing each: the branch radius, the main
// path's end (its length), the branch's turn from +x towards -z (radians).
struct TeeShape {
  double branchRadius = 25;
  double mainEnd = 0;
  double branchTurn = 0;
};
Fitting GivenTee(const TeeShape& shape = {});

// The connection point of a segment of type 2 or 3, from its path (the fitting's own points).
V3 ConnectionPoint(const CPipeConstructParam& s);

}  // namespace ormo::test
