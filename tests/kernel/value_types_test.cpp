/*
 * Fixes the conventions that code using the value types relies on: points are row vectors
 * multiplied from the left, boxes start empty and grow by Add, huge ranges stay finite, and
 * vectors keep a plain layout.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "ormo/kernel/value_types.h"

namespace ormo {
namespace {

TEST(ValueTypes, FrameMatrixUsesRowVectors) {
  // The frame has its origin at (5, 0, 0), x along world y and y along world -x. Local (1, 2, 3)
  // is 5 - 2 in x, 1 in y and 3 in z, so (3, 1, 3).
  CCoord3<double> frame({5, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  CMatrix4<double> m = frame.ToWorldMatrix();
  CVec3<double> p = m.TransformPoint({1, 2, 3});
  EXPECT_EQ(p, CVec3<double>(3, 1, 3));
  EXPECT_EQ(frame.LocalToWorld({1, 2, 3}), p);
  EXPECT_EQ(frame.WorldToLocal(p), CVec3<double>(1, 2, 3));
  // Translation sits in the last row.
  EXPECT_EQ(m(3, 0), 5.0);
  EXPECT_EQ(m(0, 3), 0.0);
}

TEST(ValueTypes, ProductAppliesLeftFactorFirst) {
  CMatrix4<double> move = CMatrix4<double>::Translation({1, 0, 0});
  CMatrix4<double> quarterTurn;  // about Z: (x, y) -> (-y, x)
  quarterTurn(0, 0) = 0;
  quarterTurn(0, 1) = 1;
  quarterTurn(1, 0) = -1;
  quarterTurn(1, 1) = 0;
  // The origin moves to (1, 0, 0) and then turns to (0, 1, 0). In the other order the turn would
  // leave it in place and the result would be (1, 0, 0).
  CVec3<double> p = (move * quarterTurn).TransformPoint({0, 0, 0});
  EXPECT_EQ(p, CVec3<double>(0, 1, 0));
  EXPECT_LT(CMatrix4<double>().LinearDeterminant() * -1, 0.0);
}

TEST(ValueTypes, EmptyBoxGrowsToThePointsBox) {
  CBox3<double> box;
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(box.Diagonal(), 0.0);
  box.Add({1, -2, 3});
  box.Add({-1, 2, 0});
  EXPECT_EQ(box.min, CVec3<double>(-1, -2, 0));
  EXPECT_EQ(box.max, CVec3<double>(1, 2, 3));
  CBox2<double> flat;
  flat.Add(CBox2<double>());  // an empty box adds nothing
  EXPECT_TRUE(flat.IsEmpty());
  flat.Add({0, 0});
  flat.Add({3, 4});
  EXPECT_EQ(flat.Diagonal(), 5.0);
}

TEST(ValueTypes, HugeBoxesStayFinite) {
  // Each side is 2e100 long and its square 4e200, still within the range of a double.
  CBox3<double> box({-1e100, -1e100, -1e100}, {1e100, 1e100, 1e100});
  EXPECT_TRUE(std::isfinite(box.Diagonal()));
  CInterval<double> range(-1e100, 1e100);
  EXPECT_TRUE(std::isfinite(range.Length()));
  EXPECT_EQ(range.Middle(), 0.0);
}

TEST(ValueTypes, VectorsAreStructs) {
  // Signature texts of the logged methods spell "const struct ormo::CVec2<double> &".
  static_assert(std::is_standard_layout_v<CVec2<double>>);
  static_assert(std::is_trivially_copyable_v<CVec3<double>>);
  CVec2<double> a{1, 0}, b{0, 1};
  EXPECT_EQ(a.Cross(b), 1.0);
  EXPECT_EQ((CVec3<double>{1, 0, 0} ^ CVec3<double>{0, 1, 0}), CVec3<double>(0, 0, 1));
}

}  // namespace
}  // namespace ormo
