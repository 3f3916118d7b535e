// The underside of the slab: vertical offsets per face, the common one, and the shell moved.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using roof_test::MakeBuilder;
using roof_test::Outline;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;

TEST(RoofOffsets, FaceOffsetUnits) {
  EXPECT_EQ(FaceOffsetUnits(0.2, std::cos(kPi / 6)), -23094);
  // A thick slab on a steep face: far beyond the int32 range, kept exact in 64 bits.
  EXPECT_EQ(FaceOffsetUnits(1000, 1e-4), -1000000000000LL);
  EXPECT_LT(FaceOffsetUnits(1000, 1e-4), INT_MIN);
}

// Equally frequent values: the one whose last occurrence comes later wins.
TEST(RoofOffsets, CommonOffsetTies) {
  EXPECT_EQ(CommonOffsetOf({-5, -7, -5, -7}), -7);
  EXPECT_EQ(CommonOffsetOf({-5, -7, -7, -5}), -5);
  EXPECT_EQ(CommonOffsetOf({-5, -7, -7}), -7);
  EXPECT_EQ(CommonOffsetOf({}), 0);
}

// One slope everywhere: the underside is the top shell translated by the truncated offset,
// with every face an underside and every edge name copied.
TEST(RoofOffsets, EqualSlopesTranslateTheShell) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  ASSERT_TRUE(CRoofBuilderTestAccess::prepare(*builder));
  ASSERT_TRUE(CRoofBuilderTestAccess::run(*builder));
  Owned<CBrepBody> top(CRoofBuilderTestAccess::genShell(*builder));
  ASSERT_NE(top, nullptr);
  CRoofOffsetShell generator;
  Owned<CBrepBody> under(generator.genOffsetShell(top.get(), 0.2, 0));
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(generator.commonOffset(), -23094);
  ASSERT_EQ(under->FaceCount(), top->FaceCount());
  ASSERT_EQ(under->EdgeCount(), top->EdgeCount());
  for (int f = 0; f < under->FaceCount(); ++f) {
    roofFaceName n = ReadRoofFaceName(under->GetFace(f));
    roofFaceName t = ReadRoofFaceName(top->GetFace(f));
    EXPECT_EQ(n.faceType, RoofFaceBottom);
    EXPECT_EQ(n.edgeIndex, t.edgeIndex);
  }
  for (int e = 0; e < under->EdgeCount(); ++e) {
    EXPECT_EQ(ReadRoofEdgeName(under->GetEdge(e)), ReadRoofEdgeName(top->GetEdge(e)));
    CVec3<double> d =
        under->GetEdge(e)->Curve()->StartPoint() - top->GetEdge(e)->Curve()->StartPoint();
    EXPECT_NEAR(d.Length(), 0.23094, 1e-12);
    EXPECT_NEAR(d.z, -0.23094, 1e-12);
  }
}

// Mixed slopes: the faces of the other offset are trimmed again, and the slab is closed in the
// plumb and the square mode alike.
TEST(RoofOffsets, MixedSlopesGiveClosedSlabs) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  for (int mode : {0, 2}) {
    RoofInput in;
    in.mode = mode;
    in.fascia = 0.3;
    in.angles = {kPi / 6, kPi / 4, kPi / 6, kPi / 4};
    auto builder = MakeBuilder(footprint.get(), in);
    Owned<CBrepBody> body(builder->CreateRoof());
    ASSERT_NE(body, nullptr) << "mode " << mode << " error " << builder->getError();
    EXPECT_EQ(builder->getError(), CRoofBuilder::kNoError);
    EXPECT_TRUE(body->IsClosed()) << "mode " << mode;
  }
}

}  // namespace
}  // namespace ormo
