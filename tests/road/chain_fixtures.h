#pragma once

// Planar chains of lines and arcs for the smoothing tests, and what a test reads off a chain:
// its joints' gaps and turns. Millimetre scale.
#include <vector>

#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"
#include "support/owned.h"

namespace ormo::test {

using Vec2 = CVec2<double>;

// The unit vector at angle a (radians, counter-clockwise from +X).
Vec2 Heading(double a);

// A chain that starts at a point heading along a direction and grows by lines and arcs.
class ChainBuilder {
 public:
  ChainBuilder(const Vec2& start, double heading);
  // A line of length (mm) turning by turn (radians, counter-clockwise) at its start.
  ChainBuilder& Line(double length, double turn = 0);
  // An arc of radius r (mm) sweeping sweep (radians; positive counter-clockwise) turning by
  // turn at its start.
  ChainBuilder& Arc(double r, double sweep, double turn = 0);
  // The chain; the builder is empty afterwards.
  Owned<CCoedgeList> Build();

 private:
  Owned<CCoedgeList> m_list;
  Vec2 m_point;
  double m_heading;
};

// One joint of a chain: the gap (mm) between curve i's end and curve i + 1's start, the
// signed sine of the turn there and the cosine (dot of the unit tangents), and where it is.
struct JointReading {
  double gap;
  double sine;
  double cosine;
  Vec2 at;
};
std::vector<JointReading> ReadJoints(const CCoedgeList& list);

// The points of the joints after the given curves of a chain (curve i's end point).
std::vector<Vec2> JointPoints(const CCoedgeList& list, const std::vector<int>& after);

// The curve types of a chain, in order (1 line, 2 arc).
std::vector<int> CurveTypes(const CCoedgeList& list);

// Sum of the curves' lengths (mm).
double ChainLength(const CCoedgeList& list);

// The chain is connected within g_DistEpsilon at every joint and tangent-continuous
// (|sine| <= 1e-9, cosine > 0) at every joint but those at the given points, which must turn by
// more than the limit (a sine; a turn of 90 degrees or more always does). Fails the test with
// the joint's index and reading otherwise.
void ExpectG1Except(const CCoedgeList& list, const std::vector<Vec2>& corners, double limit);

// Two chains with the same curves: types, ranges and ends within tol (mm).
void ExpectSameChain(const CCoedgeList& a, const CCoedgeList& b, double tol = 1e-12);

}  // namespace ormo::test
