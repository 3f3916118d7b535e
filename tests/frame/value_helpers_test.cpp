/*
 * These tests pin down what the scalar, vector, frame and matrix helpers do right at their
 * tolerance edges, and what they leave in their output when they fail. Scalar comparisons run from
 * a table of cases, while the other tests build their own inputs and can run in any order. The 4x4
 * tests mostly start from one shared sample matrix, returned by value so that each can change its
 * copy. The last test combines frame building, inversion and point transforms, so a fault in one
 * of those can show up there too.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "ormo/frame.h"

namespace ormo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the comparison table. In each row equal is true exactly when compare is 0, so the two
// functions have to agree on what counts as equal.
struct ScalarCase {
  const char* name;
  double a, b, tol;
  bool equal;   // DoubleIsEqual
  // The sign tells whether a lies below (-1) or above (1) b. A NaN also yields -1, so -1 alone
  // doesn't prove that a is smaller.
  int compare;  // DoubleCompare
};

class ScalarComparison : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarComparison, EqualAndCompare) {
  const ScalarCase& c = GetParam();
  EXPECT_EQ(DoubleIsEqual(c.a, c.b, c.tol), c.equal);
  EXPECT_EQ(DoubleCompare(c.a, c.b, c.tol), c.compare);
}

// With a = 1e6 the default tolerance is 1e6 * 1e-12 = 1e-6, so a gap of 5e-7 passes and one of
// 2e-6 fails. The lambda turns each row's name into the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScalarComparison,
                         ::testing::Values(
                             // Tolerance 0: max(|a| * 1e-12, 1e-12).
                             ScalarCase{"DefaultFloorAccepts", 0, 5e-13, 0, true, 0},
                             ScalarCase{"DefaultFloorRejects", 0, 2e-12, 0, false, -1},
                             ScalarCase{"DefaultScalesWithFirst", 1e6, 1e6 + 5e-7, 0, true, 0},
                             ScalarCase{"DefaultScaledRejects", 1e6, 1e6 + 2e-6, 0, false, -1},
                             ScalarCase{"CompareNearlyEqual", 1, 1 + 1e-13, 0, true, 0},
                             // A difference equal to the tolerance counts as equal.
                             ScalarCase{"InclusiveAtTolerance", 1.0, 1.5, 0.5, true, 0},
                             ScalarCase{"CompareGreater", 2, 1, 0.5, false, 1},
                             ScalarCase{"CompareLess", 1, 2, 0.5, false, -1},
                             ScalarCase{"NotANumberIsNeverEqual", kNaN, 1, 0.5, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the first case the squared distance 9 + 16 = 25 meets 5 * 5 = 25, which shows that the bound
// is inclusive. The scalar default would give 1e-6 at 1e6 and accept the 1e-9 gap, but here a
// tolerance of 0 rejects it.
TEST(PointComparison, AbsoluteSquaredDistance) {
  EXPECT_TRUE(CVec2IsEqual({0, 0}, {3, 4}, 5));  // exactly at the tolerance
  EXPECT_FALSE(CVec2IsEqual({0, 0}, {3, 4}, 4.999));
  EXPECT_TRUE(CVec3IsEqual({1e6, 0, 0}, {1e6, 0, 0}, 0));  // 0: exact equality, no default
  EXPECT_FALSE(CVec3IsEqual({1e6, 0, 0}, {1e6 + 1e-9, 0, 0}, 0));
  EXPECT_TRUE(CVec3IsEqual({0, 0, 0}, {0, 1e-7, 1e-7}, 1e-6));
}

// Opposite directions count as parallel, and so does a zero vector, so a caller that needs a real
// direction must check the length separately. For {1, 0, 0} and {1, 1e-7, 0} the sine is about
// 1e-7, inside 1e-6. A NaN component must give false.
TEST(Parallel, SineAgainstTolerance) {
  const CVec3<double> a(1, 2, 3);
  EXPECT_TRUE(CVec3IsParallel(a, -a, 1e-12));
  EXPECT_TRUE(CVec3IsParallel(a, {0, 0, 0}, 1e-12));
  EXPECT_TRUE(CVec3IsParallel({1, 0, 0}, {1, 1e-7, 0}, 1e-6));
  EXPECT_FALSE(CVec3IsParallel({1, 0, 0}, {1, 1e-5, 0}, 1e-6));
  EXPECT_FALSE(CVec3IsParallel({1, 0, 0}, {kNaN, 0, 0}, 1e-6));
}

TEST(FrameTests, UnitOrthogonalRightHanded) {
  const CCoord3<double> identity = CCoord3Identity();
  EXPECT_EQ(identity.origin, CVec3<double>(0, 0, 0));
  EXPECT_EQ(identity.X, CVec3<double>(1, 0, 0));
  EXPECT_EQ(identity.Y, CVec3<double>(0, 1, 0));
  EXPECT_EQ(identity.Z, kWorldUp);
  EXPECT_TRUE(CCoord3IsUnit(identity, 0));
  EXPECT_TRUE(CCoord3IsOrthogonal(identity, 0));
  EXPECT_TRUE(CCoord3IsRightHanded(identity));

  CCoord3<double> longZ = identity;
  // Z is too long by 1e-7, which lies between the two tolerances tried next.
  longZ.Z = {0, 0, 1 + 1e-7};
  EXPECT_TRUE(CCoord3IsUnit(longZ, 1e-6));
  EXPECT_FALSE(CCoord3IsUnit(longZ, 1e-8));

  // No relative default: a tolerance of 0 accepts exact zeros only.
  CCoord3<double> skew = identity;
  // X dot Y is 1e-20 here. It fails against 0 and passes against 1e-20, so the bound is inclusive.
  skew.Y = {1e-20, 1, 0};
  EXPECT_FALSE(CCoord3IsOrthogonal(skew, 0));
  EXPECT_TRUE(CCoord3IsOrthogonal(skew, 1e-20));
  skew.Y = {-1e-7, 1, 0};
  EXPECT_TRUE(CCoord3IsOrthogonal(skew, 1e-6));

  // X cross Y points along +Z, so a Z of -1 gives a triple product of -1. The flat frame below
  // gives 0, which must not pass as right-handed either.
  CCoord3<double> left = identity;
  left.Z = {0, 0, -1};
  EXPECT_FALSE(CCoord3IsRightHanded(left));
  CCoord3<double> flat = identity;
  flat.Z = {0, 0, 0};
  EXPECT_FALSE(CCoord3IsRightHanded(flat));
}

// CVec3Normalize and CVec2Normalize return the length the vector had before the call. Below the
// tolerance they return 0 and clear the vector, so the original direction is lost.
TEST(Normalize, LengthRule) {
  CVec3<double> v(3, 4, 0);
  EXPECT_EQ(CVec3Normalize(v, 1e-6), 5.0);
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_DOUBLE_EQ(v.y, 0.8);
  EXPECT_EQ(v.z, 0.0);

  CVec3<double> atTolerance(0, 2, 0);  // exactly as long as the tolerance: normalised
  EXPECT_EQ(CVec3Normalize(atTolerance, 2.0), 2.0);
  EXPECT_EQ(atTolerance, CVec3<double>(0, 1, 0));

  // The length is about 1.41e-7, below 1e-6, so both components are wiped although neither was
  // zero.
  CVec3<double> shortOne(1e-7, 1e-7, 0);
  EXPECT_EQ(CVec3Normalize(shortOne, 1e-6), 0.0);
  EXPECT_EQ(shortOne, CVec3<double>(0, 0, 0));

  // Tolerance 0 on the zero vector: stays the zero vector rather than turning into NaNs.
  CVec3<double> zero;
  EXPECT_EQ(CVec3Normalize(zero, 0.0), 0.0);
  EXPECT_EQ(zero, CVec3<double>(0, 0, 0));

  CVec2<double> w(0, -7);
  EXPECT_EQ(CVec2Normalize(w, DBL_EPSILON), 7.0);
  EXPECT_EQ(w, CVec2<double>(0, -1));
  CVec2<double> tiny(1e-17, 0);
  EXPECT_EQ(CVec2Normalize(tiny, DBL_EPSILON), 0.0);
  EXPECT_EQ(tiny, CVec2<double>(0, 0));
}

// The Try forms report failure through their result and keep the input. Their edge also differs
// from the plain forms: a length equal to the tolerance is refused here but normalised there. The
// 2D default tolerance must lie between 1e-13 and 2e-12 for these cases to hold.
TEST(Normalize, TryLeavesShortVectorsUnchanged) {
  CVec2<double> tooShort(1e-13, 0);
  EXPECT_FALSE(CVec2TryNormalize(tooShort));
  EXPECT_EQ(tooShort, CVec2<double>(1e-13, 0));
  CVec2<double> longEnough(2e-12, 0);
  EXPECT_TRUE(CVec2TryNormalize(longEnough));
  EXPECT_EQ(longEnough, CVec2<double>(1, 0));

  CVec3<double> atTolerance(0, 0, 0.5);  // |v|^2 == tol^2: too short
  EXPECT_FALSE(CVec3TryNormalize(atTolerance, 0.5));
  EXPECT_EQ(atTolerance, CVec3<double>(0, 0, 0.5));
  CVec3<double> v(0, 0, -3);
  EXPECT_TRUE(CVec3TryNormalize(v, 1e-12));
  EXPECT_EQ(v, CVec3<double>(0, 0, -1));
  // A NaN length must count as a failure, and the vector keeps its NaN instead of being cleared.
  CVec3<double> notANumber(kNaN, 0, 0);
  EXPECT_FALSE(CVec3TryNormalize(notANumber, 1e-12));
  EXPECT_TRUE(std::isnan(notANumber.x));
}

// Lengths cancel out: {1, 1, 0} and {-2, -2, 0} have dot product -4 and length product 4, so the
// quotient is -1 and the angle kPi.
TEST(Angle, ClampedArcCosine) {
  EXPECT_DOUBLE_EQ(CVec3Angle({1, 0, 0}, {0, 5, 0}), kPi / 2);
  EXPECT_DOUBLE_EQ(CVec3Angle({1, 1, 0}, {-2, -2, 0}), kPi);
  // The quotient may round just past 1 for equal directions; it is clamped.
  const CVec3<double> a(0.1, 0.2, 0.3);
  // The bound is as loose as 1e-7 because arc cosine magnifies rounding near 1: a quotient short
  // by 1.1e-16 already gives an angle of about 1.5e-8.
  const double angle = CVec3Angle(a, a * 3.0);
  EXPECT_FALSE(std::isnan(angle));
  EXPECT_NEAR(angle, 0.0, 1e-7);
}

// X keeps the direction of the first vector. The second only has to lie off that line: {1, 1, 0}
// loses its part along X and becomes {0, 1, 0}.
TEST(FrameFromOriginXY, OrthonormalRightHanded) {
  CCoord3<double> f;
  EXPECT_TRUE(CCoord3FromOriginXY(f, {1, 2, 3}, {2, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(f.origin, CVec3<double>(1, 2, 3));
  EXPECT_EQ(f.X, CVec3<double>(1, 0, 0));
  EXPECT_EQ(f.Y, CVec3<double>(0, 1, 0));
  EXPECT_EQ(f.Z, CVec3<double>(0, 0, 1));
}

// A false result still overwrites the frame. With parallel inputs X is a unit vector while Y and Z
// are zero, and with a zero X the origin is stored all the same. A caller must therefore check the
// result before using the axes.
TEST(FrameFromOriginXY, FailureForms) {
  CCoord3<double> parallel;
  EXPECT_FALSE(CCoord3FromOriginXY(parallel, {0, 0, 0}, {2, 0, 0}, {-3, 0, 0}));
  EXPECT_EQ(parallel.X, CVec3<double>(1, 0, 0));
  EXPECT_EQ(parallel.Y, CVec3<double>(0, 0, 0));
  EXPECT_EQ(parallel.Z, CVec3<double>(0, 0, 0));

  CCoord3<double> zeroX;
  EXPECT_FALSE(CCoord3FromOriginXY(zeroX, {5, 0, 0}, {0, 0, 0}, {0, 1, 0}));
  EXPECT_EQ(zeroX.origin, CVec3<double>(5, 0, 0));
  EXPECT_EQ(zeroX.X, CVec3<double>(0, 0, 0));
}

CMatrix4<double> Sample4() {
  CMatrix4<double> m;
  // Entries are stored row by row, with the translation 7, -8, 9 in the last row, so points
  // multiply from the left as row vectors. The determinant is about 2.35, so the matrix can be
  // inverted.
  const double entries[16] = {2, 0.1, 0, 0, 0.3, 1.0 / 3, 0.2, 0, 0, 0.5, 4, 0, 7, -8, 9, 1};
  std::memcpy(m.m, entries, sizeof entries);
  return m;
}

// Each entry may differ from the identity by at most DBL_EPSILON, about 2.2e-16, bound included.
// The default constructor gives the identity, so resetting m leaves one entry off at a time.
TEST(Matrix4, IdentityBounds) {
  CMatrix4<double> m;
  EXPECT_TRUE(CMatrix4IsIdentity(m));
  m(0, 1) = 1e-16;
  EXPECT_TRUE(CMatrix4IsIdentity(m));
  m = CMatrix4<double>();
  m(0, 0) = 1 + DBL_EPSILON;
  EXPECT_TRUE(CMatrix4IsIdentity(m));
  m(0, 0) = 1 + 5e-16;  // stored as 1 + 2 * DBL_EPSILON
  EXPECT_FALSE(CMatrix4IsIdentity(m));
  m = CMatrix4<double>();
  m(3, 2) = 1e-15;
  EXPECT_FALSE(CMatrix4IsIdentity(m));
}

TEST(Matrix4, MultiplyIdentityShortCuts) {
  const CMatrix4<double> rhs = Sample4();
  CMatrix4<double> m = rhs;
  CMatrix4<double> nearIdentity;
  // This is small enough to count as the identity. A full product would put 0.5 * 1e-17 = 5e-18
  // into entry (2, 0) where the sample has 0, so the byte comparison shows that the multiplication
  // was skipped.
  nearIdentity(1, 0) = 1e-17;
  CMatrix4Multiply(m, nearIdentity);
  EXPECT_EQ(std::memcmp(m.m, rhs.m, sizeof m.m), 0);

  CMatrix4Multiply(nearIdentity, rhs);  // an identity m becomes a bit-exact copy of rhs
  EXPECT_EQ(std::memcmp(nearIdentity.m, rhs.m, sizeof rhs.m), 0);

  CMatrix4<double> product = Sample4();
  // The result is m * rhs, written into m. With row vectors that applies the sample first and the
  // translation after it; the other order would give 9.6 at (3, 0) instead of 8.
  CMatrix4<double>& returned = CMatrix4Multiply(product, CMatrix4<double>::Translation({1, 2, 3}));
  EXPECT_EQ(&returned, &product);
  EXPECT_EQ(product(3, 0), 8.0);  // the translation row moved by (1, 2, 3)
  EXPECT_EQ(product(3, 1), -6.0);
  EXPECT_EQ(product(0, 0), 2.0);
}

TEST(Matrix4, InverseByCofactors) {
  CMatrix4<double> m = Sample4();
  bool ok = false;
  CMatrix4Inverse(m, &ok);
  EXPECT_TRUE(ok);
  const CMatrix4<double> product = Sample4() * m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-14);
  // Inverting the inverse must lead back to the sample. The bound is wider than above because the
  // rounding of two inversions adds up.
  CMatrix4Inverse(m, nullptr);  // the flag is optional
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k], Sample4().m[k], 1e-13);
}

// The inversion must not leave a half-written matrix behind. ok starts as true so that the test
// sees it being cleared.
TEST(Matrix4, SingularInverseLeavesMatrix) {
  CMatrix4<double> m = Sample4();
  for (int j = 0; j < 4; ++j) m(2, j) = 0;  // flattens z: determinant exactly 0
  const CMatrix4<double> before = m;
  bool ok = true;
  CMatrix4Inverse(m, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(std::memcmp(m.m, before.m, sizeof m.m), 0);
}

// The weight comes out as 2, so the moved point (4, 4, 6) is halved to (2, 2, 3).
TEST(Matrix4, TransformPointDividesByWeight) {
  CMatrix4<double> m = CMatrix4<double>::Translation({1, 0, 0});
  m(3, 3) = 2;
  CVec3<double> out;
  CVec3<double>& returned = CVec3TransformByMatrix4(out, {3, 4, 6}, m);
  EXPECT_EQ(&returned, &out);
  EXPECT_EQ(out, CVec3<double>(2, 2, 3));
}

// The 3x3 identity check is far looser than the 4x4 one: it accepts 1e-12, which the 4x4 check
// would reject.
TEST(Matrix3, IdentityMultiplyInverse) {
  CMatrix3<double> m;
  m(2, 1) = 1e-12;
  EXPECT_TRUE(CMatrix3IsIdentity(m));
  m(2, 1) = 2e-12;
  EXPECT_FALSE(CMatrix3IsIdentity(m));

  CMatrix3<double> a;
  const double entries[9] = {2, 1, 0, -1, 3, 0.5, 4, 0, 1};
  std::memcpy(a.m, entries, sizeof entries);
  CMatrix3<double> nearIdentity;
  nearIdentity(0, 2) = 5e-13;
  CMatrix3<double> untouched = a;  // an identity rhs leaves m as it was
  EXPECT_EQ(&CMatrix3Multiply(untouched, nearIdentity), &untouched);
  EXPECT_EQ(std::memcmp(untouched.m, a.m, sizeof a.m), 0);
  CMatrix3Multiply(nearIdentity, a);
  EXPECT_EQ(std::memcmp(nearIdentity.m, a.m, sizeof a.m), 0);

  // The determinant of a is 9, so the inverse exists. Unlike the 4x4 call, this one takes no
  // success flag.
  CMatrix3<double> inverse = a;
  EXPECT_EQ(&CMatrix3Inverse(inverse), &inverse);
  CMatrix3<double> product = a;
  CMatrix3Multiply(product, inverse);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-15);
}

// The vectors given for a are not unit length, so the transform relies on the frame builder to
// normalise them. Frame b permutes the world axes: its X, Y and Z run along world z, x and y.
TEST(FrameTransform, LocalToLocal) {
  CCoord3<double> a;
  CCoord3FromOriginXY(a, {100, -50, 20}, {1, 1, 0}, {-1, 1, 1});
  CCoord3<double> b;
  CCoord3FromOriginXY(b, {-30, 400, 0}, {0, 0, 1}, {1, 0, 0});

  CMatrix4<double> self;
  EXPECT_TRUE(CCoord3GetTransform(a, a, self));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(self(i, j), i == j ? 1.0 : 0.0, 1e-12);

  // From the identity frame: world coordinates into b's, M(b)^-1.
  CMatrix4<double> fromWorld;
  // The world point (x, y, z) becomes (z, x + 30, y - 400) in b, so the world origin lands at (0,
  // 30, -400).
  CCoord3GetTransform(CCoord3Identity(), b, fromWorld);
  CMatrix4<double> inverse = b.ToWorldMatrix();
  CMatrix4Inverse(inverse, nullptr);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(fromWorld.m[k], inverse.m[k], 1e-12);

  // A point given in a's coordinates lands at the same world point from b's coordinates.
  CMatrix4<double> aToB;
  CCoord3GetTransform(a, b, aToB);
  const CVec3<double> p(12, -7, 30);
  CVec3<double> q;
  CVec3TransformByMatrix4(q, p, aToB);
  EXPECT_TRUE(CVec3IsEqual(b.LocalToWorld(q), a.LocalToWorld(p), 1e-9));
}

}  // namespace
}  // namespace ormo
