#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/recognize_fixtures.h"
#include "pipe/recognize_test_access.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::Fitting;
using test::LinePath;
using test::Owned;
using Access = CPipeBodyRecognizeTestAccess;
using V3 = CVec3<double>;

// An oblique unit axis.
const V3 kAxis = V3(1, 2, 3) * (1 / std::sqrt(14.0));
const V3 kShift{1000, -500, 250};

CMatrix4<double> Rotated30() { return test::RotationThenTranslation(kAxis, kPi / 6, kShift); }
// A mirror plane oblique to every axis and away from the origin.
CMatrix4<double> Mirrored() {
  return test::Mirror(V3(1, 2, -0.5) * (1 / std::sqrt(5.25)), {100, 0, 30});
}

// Every connection point of the stored fitting, moved by m, is the candidate's.
::testing::AssertionResult PointsMapped(const Fitting& stored, const Fitting& candidate,
                                        const CMatrix4<double>& m) {
  for (size_t i = 0; i < stored.segments.size(); ++i) {
    const CPipeConstructParam& s = *stored.segments[i];
    if (s.m_connectType != 2 && s.m_connectType != 3) continue;
    const V3 moved = m.TransformPoint(test::ConnectionPoint(s));
    const V3 target = test::ConnectionPoint(*candidate.segments[i]);
    if ((moved - target).Length() > g_DistEpsilon)
      return ::testing::AssertionFailure()
             << "segment " << i << " lands " << (moved - target).Length() << " mm off";
  }
  return ::testing::AssertionSuccess();
}

// Every entry of m within tol of expected's.
::testing::AssertionResult MatrixNear(const CMatrix4<double>& m, const CMatrix4<double>& expected,
                                      double tol) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(m(i, j) - expected(i, j)) <= tol))
        return ::testing::AssertionFailure()
               << "entry (" << i << ", " << j << "): " << m(i, j) << " for " << expected(i, j);
  return ::testing::AssertionSuccess();
}

// A registry holding stored under id 1, asked for candidate under id 2.
struct Lookup {
  CPipeBodyRecognize registry;
  CMatrix4<double> matrix;
  bool found = false;
  int id = 0;
  Lookup(const Fitting& stored, const Fitting& candidate) {
    if (registry.AddData(1, stored.list()))
      id = registry.GetSamePipeBody(2, candidate.list(), matrix, found);
  }
};

// The rows of the upper 3x3 are orthonormal within tol.
::testing::AssertionResult Orthonormal(const CMatrix4<double>& m, double tol) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double dot = m(i, 0) * m(j, 0) + m(i, 1) * m(j, 1) + m(i, 2) * m(j, 2);
      if (std::fabs(dot - (i == j ? 1 : 0)) > tol)
        return ::testing::AssertionFailure() << "rows " << i << ", " << j << ": " << dot;
    }
  return ::testing::AssertionSuccess();
}

struct MotionCase {
  const char* name;
  CMatrix4<double> (*motion)();
  double determinant;
};

class PipeRecognition : public ::testing::TestWithParam<MotionCase> {};

// The tee moved by a rotation, or by a reflection (its directions are not coplanar, so a triple
// fixes the map), is found: the matrix is the motion and carries the stored connection points
// onto the candidate's.
TEST_P(PipeRecognition, MovedTeeIsFound) {
  const MotionCase& c = GetParam();
  const CMatrix4<double> motion = c.motion();
  Fitting stored = test::GivenTee();
  Fitting candidate = test::Moved(stored, motion);
  Lookup lookup(stored, candidate);
  ASSERT_EQ(lookup.id, 1);
  EXPECT_TRUE(lookup.found);
  EXPECT_EQ(lookup.registry.GetIdVec(), std::vector<int>{1});  // nothing stored
  const CMatrix4<double>& m = lookup.matrix;
  EXPECT_NEAR(m.LinearDeterminant(), c.determinant, 1e-6);
  EXPECT_TRUE(Orthonormal(m, 1e-6));
  EXPECT_TRUE(PointsMapped(stored, candidate, m));
  EXPECT_TRUE(MatrixNear(m, motion, 1e-6));
}

INSTANTIATE_TEST_SUITE_P(Motions, PipeRecognition,
                         ::testing::Values(MotionCase{"Rotation", Rotated30, 1},
                                           MotionCase{"Reflection", Mirrored, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The elbow of a main pipe up the z axis to the origin (type 3, 60) and a branch along +x
// (type 2, 50), radius 25.
Fitting GivenElbow() {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  Fitting f;
  f.Add({circle.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60});
  f.Add({circle.get(), branchPath.get(), {0, 1, 0}, 2, {0, 0}, 50});
  return f;
}

// The host's reuse: the stored elbow's body moved by the matrix found is the body built in
// place. The ruled elbow's rulings lie in the planes y = v, its slice there (a + b) w with w the
// half width: V = (a + b) pi r^2 / 2, with a = 60 and b = 50.
TEST_P(PipeRecognition, MovedElbowBodyIsReused) {
  const MotionCase& c = GetParam();
  Fitting stored = GivenElbow();
  Fitting candidate = test::Moved(stored, c.motion());
  Lookup lookup(stored, candidate);
  ASSERT_EQ(lookup.id, 1);
  EXPECT_NEAR(lookup.matrix.LinearDeterminant(), c.determinant, 1e-6);
  CPipeBodyRecognize& registry = lookup.registry;
  Owned<CBody> reused(registry.GetBody(1, lookup.matrix, 0));
  ASSERT_TRUE(registry.AddData(3, candidate.list()));
  Owned<CBody> built(registry.GetBody(3, 0));
  ASSERT_TRUE(reused && built);
  EXPECT_TRUE(test::IsSolid(reused.get(), {-1, -1, (60 + 50) * kPi * 25 * 25 / 2, 1e-9}));
  EXPECT_VEC_NEAR(reused->Box().min, built->Box().min, 1e-6);
  EXPECT_VEC_NEAR(reused->Box().max, built->Box().max, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Near misses: one value of the rotated tee changed just within or just beyond the tolerances

struct NearCase {
  const char* name;
  test::TeeShape shape;
  bool found;
};

class PipeNearMiss : public ::testing::TestWithParam<NearCase> {};

TEST_P(PipeNearMiss, Compared) {
  const NearCase& c = GetParam();
  Fitting stored = test::GivenTee();
  Fitting candidate = test::Moved(test::GivenTee(c.shape), Rotated30());
  CPipeBodyRecognize registry;
  ASSERT_TRUE(registry.AddData(1, stored.list()));
  CMatrix4<double> m;
  m(3, 0) = 42;
  bool found = !c.found;
  EXPECT_EQ(registry.GetSamePipeBody(2, candidate.list(), m, found), c.found ? 1 : 2);
  EXPECT_EQ(found, c.found);
  if (c.found) {
    EXPECT_TRUE(PointsMapped(stored, candidate, m));
  } else {
    EXPECT_EQ(m(3, 0), 42);  // left alone
    EXPECT_EQ(registry.GetIdVec(), (std::vector<int>{1, 2}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tee, PipeNearMiss,
    ::testing::Values(
        // Head radius, by 1e-6.
        NearCase{"RadiusWithin", {25.0000005, 0, 0}, true},
        NearCase{"RadiusBeyond", {25.00001, 0, 0}, false},
        // The main path a hair longer: its connection point (type 3, 60 from the end) moves.
        // Squared chords agree within 1e-6 mm^2: 1e-9 mm passes, 2e-6 mm does not.
        NearCase{"PathLengthWithin", {25, 1e-9, 0}, true},
        NearCase{"PathLengthBeyond", {25, 2e-6, 0}, false},
        // The branch turned out of square with the main pipe.
        NearCase{"AngleWithin", {25, 0, 1e-11}, true},
        NearCase{"AngleBeyond", {25, 0, 1e-7}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Segment order and connection ends

// A reducer: 50 mm into 30 mm, both distances given.
Fitting Reducer(bool branchFirst) {
  Owned<CPolygon> large = CircleSection(25);
  Owned<CPolygon> small = CircleSection(15);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 20}, {0, 0, 520});
  Fitting f;
  const test::Segment main{large.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60};
  const test::Segment branch{small.get(), branchPath.get(), {0, 1, 0}, 2, {0, 0}, 40};
  f.Add(branchFirst ? branch : main);
  f.Add(branchFirst ? main : branch);
  return f;
}

// Two segments pair crosswise too: the same reducer listed branch first is found, by the
// identity.
TEST(PipeRecognitionOrder, TwoSegmentsInTheOtherOrder) {
  Fitting stored = Reducer(false);
  Fitting candidate = Reducer(true);
  Lookup lookup(stored, candidate);
  EXPECT_EQ(lookup.id, 1);
  EXPECT_TRUE(lookup.found);
  EXPECT_TRUE(MatrixNear(lookup.matrix, CMatrix4<double>(), 1e-9));
}

// With three segments segment 0 stays segment 0: the tee listed branch first is another
// fitting (stored), while the run and the branch may change places.
TEST(PipeRecognitionOrder, ThreeSegmentsKeepTheMainHead) {
  Fitting stored = test::GivenTee();
  Fitting branchFirst = test::GivenTee();
  std::swap(branchFirst.segments[0], branchFirst.segments[2]);
  Fitting runLast = test::GivenTee();
  std::swap(runLast.segments[1], runLast.segments[2]);
  CPipeBodyRecognize registry;
  ASSERT_TRUE(registry.AddData(1, stored.list()));
  CMatrix4<double> m;
  bool found = true;
  EXPECT_EQ(registry.GetSamePipeBody(2, branchFirst.list(), m, found), 2);
  EXPECT_FALSE(found);
  EXPECT_EQ(registry.GetSamePipeBody(3, runLast.list(), m, found), 1);
  EXPECT_TRUE(found);
}

// Five heads: the main pipe up the z axis and four branches in the plane z = 0 with given
// distances 10 ... 40. Listed in another order and rotated, the search passes over the
// matchings whose pairs fail (distances differ) to the one that pairs them right.
TEST(PipeRecognitionOrder, FiveHeadsInAnotherOrder) {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Fitting stored;
  stored.Add({circle.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60});
  const double degrees[4] = {0, 70, 150, 250};
  for (int k = 0; k < 4; ++k) {
    const double a = degrees[k] * kPi / 180;
    Owned<CCurve3d> path = LinePath({0, 0, 0}, {500 * std::cos(a), 500 * std::sin(a), 0});
    stored.Add({circle.get(), path.get(), {0, 0, 1}, 2, {0, 0}, 10.0 * (k + 1)});
  }
  const CMatrix4<double> motion = Rotated30();
  Fitting moved = test::Moved(stored, motion);
  Fitting candidate;
  for (size_t k : {0, 3, 1, 4, 2}) candidate.segments.push_back(std::move(moved.segments[k]));
  Lookup lookup(stored, candidate);
  EXPECT_EQ(lookup.id, 1);
  EXPECT_TRUE(lookup.found);
  EXPECT_TRUE(MatrixNear(lookup.matrix, motion, 1e-6));
}

// Types 2 and 3 alike: the branch given by a path that ends at the fitting (type 3) has the
// same connection point and inward direction as the one starting there (type 2).
TEST(PipeRecognitionOrder, ConnectionAtEitherEnd) {
  Fitting stored = Reducer(false);
  Fitting candidate = Reducer(false);
  Owned<CCurve3d> reversed = LinePath({0, 0, 520}, {0, 0, 20});
  candidate.segments[1]->m_pPath->Free();
  candidate.segments[1]->m_pPath = reversed.release();
  candidate.segments[1]->m_connectType = 3;
  Lookup lookup(stored, candidate);
  EXPECT_EQ(lookup.id, 1);
  EXPECT_TRUE(lookup.found);
  EXPECT_TRUE(MatrixNear(lookup.matrix, CMatrix4<double>(), 1e-9));
}

// The stored ids are visited ascending: of two equal fittings the lower id is found.
TEST(PipeRecognitionOrder, LowestIdFirst) {
  Fitting stored = test::GivenTee();
  Fitting candidate = test::Moved(stored, Rotated30());
  CPipeBodyRecognize registry;
  ASSERT_TRUE(registry.AddData(9, stored.list()));
  ASSERT_TRUE(registry.AddData(4, stored.list()));
  ASSERT_TRUE(registry.AddData(6, Reducer(false).list()));
  CMatrix4<double> m;
  bool found = false;
  EXPECT_EQ(registry.GetSamePipeBody(10, candidate.list(), m, found), 4);
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------------------------
// No connection point

// Ten heads of computed distances (types 0 and 1) give no connection point: no matching can
// give a motion, so the fitting is stored; every matching of the ten passes the per-segment
// tests, and the search ends at once instead of trying 9! of them.
TEST(PipeRecognitionNoPoints, TenComputedHeadsAreNotMatched) {
  Owned<CPolygon> circle = CircleSection(25);
  Fitting f;
  for (int k = 0; k < 10; ++k) {
    const double a = kTwoPi * k / 10;
    Owned<CCurve3d> path = LinePath({0, 0, 0}, {500 * std::cos(a), 500 * std::sin(a), 0});
    f.Add({circle.get(), path.get(), {0, 0, 1}, 0});
  }
  CPipeBodyRecognize registry;
  ASSERT_TRUE(registry.AddData(1, f.list()));
  CMatrix4<double> m;
  bool found = true;
  EXPECT_EQ(registry.GetSamePipeBody(2, f.list(), m, found), 2);
  EXPECT_FALSE(found);
  // One matching by itself: no point, no motion.
  const auto identity = Access::GenMatchPair(3).front();
  Fitting three;
  for (int k = 0; k < 3; ++k) three.Add({circle.get(), f.segments[k]->m_pPath, {0, 0, 1}, 1});
  EXPECT_FALSE(Access::CalMatrix(m, three.list(), three.list(), identity));
}

}  // namespace
}  // namespace ormo
