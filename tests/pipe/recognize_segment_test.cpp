#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/recognize_test_access.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Access = CPipeBodyRecognizeTestAccess;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// ---------------------------------------------------------------------------------------------
// The tests of one pair of segments

enum class Section { kCircle, kTwoArcCircle, kRectangle, kRectangleShortSideFirst };
enum class Path { kLine, kPlanarLine, kPlanarArc, kArc };

// One segment's values, set one at a time from the defaults: a circle of radius 10 on a 100 mm
// line along +x, type 2, nothing shrunk.
struct Values {
  Section section = Section::kCircle;
  double size = 10;  // mm, radius, or the width of a 40 x 20 rectangle
  Path path = Path::kLine;
  V2 anchor{0, 0};
  V3 refDir{0, 1, 0};
  double shrink = 0;
  double factor = 1;
  bool scale = true;
  Values& Sec(Section s) { return section = s, *this; }
  Values& Size(double s) { return size = s, *this; }
  Values& On(Path p) { return path = p, *this; }
  Values& Anchor(V2 a) { return anchor = a, *this; }
  Values& Ref(V3 r) { return refDir = r, *this; }
  Values& Shrink(double s) { return shrink = s, *this; }
  Values& Factor(double f) { return factor = f, *this; }
  Values& Scale(bool s) { return scale = s, *this; }
};

Owned<CPolygon> MakeSection(const Values& v) {
  const double w = v.size * 4, h = 20;
  switch (v.section) {
    case Section::kCircle:
      return test::CircleSection(v.size);
    case Section::kTwoArcCircle:
      return test::CircleSection(v.size, 0, {0, 0}, 2);
    case Section::kRectangle:
      return test::RectangleSection(w, h);
    case Section::kRectangleShortSideFirst: {
      // The same rectangle, its loop starting at the lower right corner (a short side first).
      const V2 corners[4] = {{w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}};
      return Owned<CPolygon>(new CPolygon(corners, 4));
    }
  }
  return nullptr;
}

Owned<CCurve3d> MakePath(Path p) {
  const V3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
  switch (p) {
    case Path::kLine:
      return Owned<CCurve3d>(new CLine3d(o, {100, 0, 0}));
    case Path::kPlanarLine: {
      const CLine2d line({0, 0}, {100, 0});
      return Owned<CCurve3d>(new CPlaneCurve3d(o, x, y, &line));
    }
    case Path::kPlanarArc:
      return Owned<CCurve3d>(new CPlaneCurve3d(o, x, y, {0, 0}, 100, {0, 100}, 1));
    case Path::kArc: {
      const CArc2d arc({0, 0}, 100, {0, 100}, 1);
      return Owned<CCurve3d>(new CArc3d(o, x, y, &arc));
    }
  }
  return nullptr;
}

std::unique_ptr<CPipeConstructParam> MakeSegment(const Values& v) {
  Owned<CPolygon> section = MakeSection(v);
  Owned<CCurve3d> path = MakePath(v.path);
  return std::make_unique<CPipeConstructParam>(section.get(), v.anchor, path.get(), v.refDir, 2,
                                               v.shrink, v.factor, v.scale);
}

struct PairCase {
  const char* name;
  Values a, b;
  bool same;
};

class SegmentPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(SegmentPair, Compared) {
  const PairCase& c = GetParam();
  const auto a = MakeSegment(c.a);
  const auto b = MakeSegment(c.b);
  EXPECT_EQ(Access::IsSame(*a, *b), c.same);
  EXPECT_EQ(Access::IsSame(*b, *a), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentPair,
    ::testing::Values(
        PairCase{"Alike", Values(), Values(), true},
        // Radii within 1e-6 of each other.
        PairCase{"RadiiWithin", Values(), Values().Size(10.0000005), true},
        PairCase{"RadiiApart", Values(), Values().Size(10.00001), false},
        PairCase{"CircleOfTwoArcs", Values().Sec(Section::kTwoArcCircle),
                 Values().Sec(Section::kTwoArcCircle), false},
        PairCase{"CircleAndRectangle", Values(), Values().Sec(Section::kRectangle), false},
        PairCase{"Rectangles", Values().Sec(Section::kRectangle), Values().Sec(Section::kRectangle),
                 true},
        PairCase{"RectangleWider", Values().Sec(Section::kRectangle),
                 Values().Sec(Section::kRectangle).Size(10.00001), false},
        // The first two sides in order: long then short against short then long.
        PairCase{"RectangleStartingElsewhere", Values().Sec(Section::kRectangle),
                 Values().Sec(Section::kRectangleShortSideFirst), false},
        PairCase{"LineAndPlanarLine", Values(), Values().On(Path::kPlanarLine), true},
        PairCase{"PlanarLines", Values().On(Path::kPlanarLine), Values().On(Path::kPlanarLine),
                 true},
        PairCase{"LineAndArc", Values(), Values().On(Path::kPlanarArc), false},
        PairCase{"PlanarLineAndArc", Values().On(Path::kPlanarLine), Values().On(Path::kArc),
                 false},
        PairCase{"PlanarArcs", Values().On(Path::kPlanarArc), Values().On(Path::kPlanarArc), true},
        PairCase{"Arcs", Values().On(Path::kArc), Values().On(Path::kArc), true},
        // Only the kinds count: a planar arc and a space arc are other kinds.
        PairCase{"PlanarArcAndArc", Values().On(Path::kPlanarArc), Values().On(Path::kArc), false},
        PairCase{"ShrinkWithin", Values().Shrink(40), Values().Shrink(40 + 5e-7), true},
        PairCase{"ShrinkApart", Values().Shrink(40), Values().Shrink(40 + 2e-6), false},
        // Anchors by their squared distance, 1e-12.
        PairCase{"AnchorsWithin", Values().Anchor({3, 4}), Values().Anchor({3 + 5e-7, 4}), true},
        PairCase{"AnchorsApart", Values().Anchor({3, 4}), Values().Anchor({3, 4 + 2e-6}), false},
        PairCase{"LengthFactorsApart", Values(), Values().Factor(1 + 2e-6), false},
        PairCase{"ScalingDiffers", Values(), Values().Scale(false), false},
        // Reference directions are compared by the motion, but each must be unit.
        PairCase{"OtherReferenceDirection", Values(), Values().Ref({0, 0, 1}), true},
        PairCase{"ReferenceDirectionNotUnit", Values(), Values().Ref({0, 1.001, 0}), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Matchings

// Pairs (i, perm[i]).
CPipeBodyRecognize::Matching AsMatching(const std::vector<size_t>& perm) {
  CPipeBodyRecognize::Matching m;
  for (size_t i = 0; i < perm.size(); ++i) m.push_back({i, perm[i]});
  return m;
}

TEST(PipeMatchings, TwoSegmentsPairBothWays) {
  const auto all = Access::GenMatchPair(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], AsMatching({0, 1}));
  EXPECT_EQ(all[1], AsMatching({1, 0}));
}

// Segment 0 stays with segment 0; the rest in ascending lexicographic order, (n - 1)! of them.
TEST(PipeMatchings, MoreSegmentsKeepTheMainHead) {
  EXPECT_EQ(Access::GenMatchPair(0).size(), 0u);
  EXPECT_EQ(Access::GenMatchPair(1), std::vector<CPipeBodyRecognize::Matching>{AsMatching({0})});
  const auto three = Access::GenMatchPair(3);
  EXPECT_EQ(three, (std::vector<CPipeBodyRecognize::Matching>{AsMatching({0, 1, 2}),
                                                              AsMatching({0, 2, 1})}));
  const auto five = Access::GenMatchPair(5);
  ASSERT_EQ(five.size(), 24u);
  EXPECT_EQ(five.front(), AsMatching({0, 1, 2, 3, 4}));
  EXPECT_EQ(five.back(), AsMatching({0, 4, 3, 2, 1}));
  for (size_t k = 0; k < five.size(); ++k) {
    EXPECT_EQ(five[k][0], (std::pair<size_t, size_t>{0, 0}));
    if (k > 0) {
      EXPECT_LT(five[k - 1], five[k]);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The linear map

// No vector at all fixes nothing; a basis of zero unit vectors (their raw vectors independent)
// is singular: false, and the rotation is left as it was rather than filled with entries that
// are not finite.
TEST(PipeRotation, NoVectorsOrSingularBasisFail) {
  CMatrix3<double> r;
  r(0, 1) = 7;
  const CMatrix3<double> before = r;
  const std::vector<V3> none;
  EXPECT_FALSE(Access::CanGetRotateMatrix(none, none, none, none, r));
  const std::vector<V3> zeros(3, V3(0, 0, 0));
  const std::vector<V3> raw = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
  EXPECT_FALSE(Access::CanGetRotateMatrix(zeros, zeros, raw, raw, r));
  for (int k = 0; k < 9; ++k) EXPECT_EQ(r.m[k], before.m[k]);
}

// One direction alone: a rotation taking it onto its partner (about a perpendicular chosen the
// same way on both sides).
TEST(PipeRotation, OneDirection) {
  const std::vector<V3> u = {{1, 0, 0}};
  const std::vector<V3> v = {{0, 1, 0}};
  CMatrix3<double> r;
  ASSERT_TRUE(Access::CanGetRotateMatrix(u, v, u, v, r));
  const V3 image{r(0, 0), r(0, 1), r(0, 2)};  // (1, 0, 0) R is the first row
  EXPECT_NEAR((image - v[0]).Length(), 0, 1e-12);
}

// Triple determinants that differ in size: false.
TEST(PipeRotation, TriplesOfOtherVolumeFail) {
  const std::vector<V3> u = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<V3> v = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<V3> rawV = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1.001}};
  CMatrix3<double> r;
  EXPECT_TRUE(Access::CanGetRotateMatrix(u, v, u, v, r));
  EXPECT_FALSE(Access::CanGetRotateMatrix(u, v, u, rawV, r));
}

}  // namespace
}  // namespace ormo
