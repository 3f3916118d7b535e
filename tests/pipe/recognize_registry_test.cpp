#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/recognize_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::Fitting;
using test::LinePath;
using test::Owned;
using V3 = CVec3<double>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The straight two-head fitting of two 50 mm pipes 20 mm apart (computed distances): the body
// is the cylinder of radius 25 from z = -40 to 60.
Fitting StraightPair() {
  Owned<CPolygon> circle = CircleSection(25);
  test::CoaxialPair paths(20);
  Fitting f;
  f.Add({circle.get(), paths.mainPath.get(), {0, 1, 0}, 1});
  f.Add({circle.get(), paths.branchPath.get(), {0, 1, 0}, 0});
  return f;
}
const double kStraightVolume = kPi * 25 * 25 * 100;

// ---------------------------------------------------------------------------------------------
// The registry

// A second description under a stored id is refused and the first kept; neither call takes over
// the caller's segments (they are released by the test: a double release shows under ASan).
TEST(PipeRegistry, AddDataKeepsTheFirstAndCopies) {
  CPipeBodyRecognize registry;
  Fitting first = test::GivenTee();
  Fitting second = StraightPair();
  ASSERT_TRUE(registry.AddData(5, first.list()));
  EXPECT_FALSE(registry.AddData(5, second.list()));
  EXPECT_EQ(registry.GetPipeConstructParamCount(), 1u);
  CPipeBodyRecognize::Description stored;
  registry.GetPipeConstructParam(5, stored);
  ASSERT_EQ(stored.size(), 3u);
  for (size_t i = 0; i < stored.size(); ++i) {
    // Copies: other objects with the same values.
    EXPECT_NE(stored[i], first.segments[i].get());
    EXPECT_NE(stored[i]->m_pPath, first.segments[i]->m_pPath);
    EXPECT_EQ(stored[i]->m_connectType, first.segments[i]->m_connectType);
    EXPECT_EQ(stored[i]->m_shrinkDis, first.segments[i]->m_shrinkDis);
  }
  // The caller's segments are intact after the registry is gone.
  registry.ClearData();
  EXPECT_EQ(first.segments[2]->m_pPath->EndPoint().x, 500);
}

TEST(PipeRegistry, IdsAscendingAndClearing) {
  CPipeBodyRecognize registry;
  Fitting f = StraightPair();
  for (int id : {7, 3, 11, 5}) ASSERT_TRUE(registry.AddData(id, f.list()));
  EXPECT_EQ(registry.GetIdVec(), (std::vector<int>{3, 5, 7, 11}));
  EXPECT_EQ(registry.GetPipeConstructParamCount(), 4u);

  EXPECT_FALSE(registry.ClearData(4));
  EXPECT_TRUE(registry.ClearData(7));
  EXPECT_FALSE(registry.ClearData(7));
  EXPECT_EQ(registry.GetIdVec(), (std::vector<int>{3, 5, 11}));

  // An unknown id leaves the output as it is.
  CPipeBodyRecognize::Description out{nullptr, nullptr};
  registry.GetPipeConstructParam(7, out);
  EXPECT_EQ(out, (CPipeBodyRecognize::Description{nullptr, nullptr}));

  registry.ClearData();
  EXPECT_EQ(registry.GetPipeConstructParamCount(), 0u);
  EXPECT_TRUE(registry.GetIdVec().empty());
  // Usable again after clearing.
  EXPECT_TRUE(registry.AddData(7, f.list()));
}

// A stored id gives -1 and found false, whatever the description; matrix and the registry are
// left alone.
TEST(PipeRegistry, StoredIdGivesMinusOne) {
  CPipeBodyRecognize registry;
  Fitting f = test::GivenTee();
  ASSERT_TRUE(registry.AddData(1, f.list()));
  CMatrix4<double> matrix;
  matrix(3, 0) = 42;
  bool found = true;
  EXPECT_EQ(registry.GetSamePipeBody(1, f.list(), matrix, found), -1);
  EXPECT_FALSE(found);
  EXPECT_EQ(matrix(3, 0), 42);
  EXPECT_EQ(registry.GetPipeConstructParamCount(), 1u);
}

// One segment never matches: each call stores it under its own id.
TEST(PipeRegistry, OneSegmentIsStored) {
  CPipeBodyRecognize registry;
  Fitting f = test::GivenTee();
  f.segments.resize(1);
  CMatrix4<double> matrix;
  bool found = true;
  EXPECT_EQ(registry.GetSamePipeBody(1, f.list(), matrix, found), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(registry.GetSamePipeBody(2, f.list(), matrix, found), 2);
  EXPECT_FALSE(found);
  EXPECT_EQ(registry.GetIdVec(), (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------------------------
// Descriptions the registry refuses: AddData false, GetSamePipeBody -1, nothing stored

struct BadDescription {
  const char* name;
  void (*spoil)(Fitting& f, CPipeBodyRecognize::Description& list);
};

class PipeRegistryRefuses : public ::testing::TestWithParam<BadDescription> {};

TEST_P(PipeRegistryRefuses, Description) {
  Fitting f = test::GivenTee();
  CPipeBodyRecognize::Description list = f.list();
  GetParam().spoil(f, list);
  CPipeBodyRecognize registry;
  Fitting good = test::GivenTee();
  ASSERT_TRUE(registry.AddData(1, good.list()));
  EXPECT_FALSE(registry.AddData(2, list));
  CMatrix4<double> matrix;
  bool found = true;
  EXPECT_EQ(registry.GetSamePipeBody(3, list, matrix, found), -1);
  EXPECT_FALSE(found);
  EXPECT_EQ(registry.GetIdVec(), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(
    Bad, PipeRegistryRefuses,
    ::testing::Values(
        BadDescription{"Empty", [](Fitting&, CPipeBodyRecognize::Description& l) { l.clear(); }},
        BadDescription{"NullSegment",
                       [](Fitting&, CPipeBodyRecognize::Description& l) { l[1] = nullptr; }},
        BadDescription{"NullSection",
                       [](Fitting& f, CPipeBodyRecognize::Description&) {
                         f.segments[2]->m_pSection->Free();
                         f.segments[2]->m_pSection = nullptr;
                       }},
        BadDescription{"NullPath",
                       [](Fitting& f, CPipeBodyRecognize::Description&) {
                         f.segments[0]->m_pPath->Free();
                         f.segments[0]->m_pPath = nullptr;
                       }},
        BadDescription{"SectionWithoutLoop",
                       [](Fitting& f, CPipeBodyRecognize::Description&) {
                         f.segments[1]->m_pSection->Free();
                         f.segments[1]->m_pSection = new CPolygon();
                       }},
        BadDescription{"PathNotANumber",
                       [](Fitting& f, CPipeBodyRecognize::Description&) {
                         f.segments[1]->m_pPath->Free();
                         f.segments[1]->m_pPath = new CLine3d({0, 0, 0}, {kNaN, 0, 0});
                       }},
        BadDescription{
            "AnchorNotANumber",
            [](Fitting& f, CPipeBodyRecognize::Description&) { f.segments[0]->m_anchor.x = kNaN; }},
        BadDescription{
            "RefDirNotANumber",
            [](Fitting& f, CPipeBodyRecognize::Description&) { f.segments[2]->m_refDir.z = kNaN; }},
        BadDescription{"ShrinkNotANumber",
                       [](Fitting& f, CPipeBodyRecognize::Description&) {
                         f.segments[2]->m_shrinkDis = kNaN;
                       }},
        BadDescription{"LengthFactorInfinite",
                       [](Fitting& f, CPipeBodyRecognize::Description&) {
                         f.segments[0]->m_lengthFactor = std::numeric_limits<double>::infinity();
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Bodies of stored descriptions

TEST(PipeRegistryBody, StoredFittingIsBuilt) {
  CPipeBodyRecognize registry;
  Fitting f = StraightPair();
  ASSERT_TRUE(registry.AddData(1, f.list()));
  EXPECT_EQ(registry.GetBody(2, 0), nullptr);
  EXPECT_EQ(registry.GetBody(2, CMatrix4<double>(), 0), nullptr);
  Owned<CBody> body(registry.GetBody(1, 0));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, kStraightVolume, 1e-9}));
  // A new body each time, the caller's.
  Owned<CBody> again(registry.GetBody(1, 0));
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), body.get());
}

// More than ten segments is more than the builder takes: null, not the fitting of ten.
TEST(PipeRegistryBody, ElevenSegmentsGiveNull) {
  CPipeBodyRecognize registry;
  Fitting f = StraightPair();
  Fitting pair = StraightPair();
  for (int i = 0; i < 9; ++i) f.Add({pair.segments[1]->m_pSection, pair.segments[1]->m_pPath});
  ASSERT_EQ(f.segments.size(), 11u);
  ASSERT_TRUE(registry.AddData(1, f.list()));
  EXPECT_EQ(registry.GetBody(1, 0), nullptr);
}

// The box of a body moved by m, from the corners of the box of the unmoved body when m only
// permutes and flips axes.
CBox3<double> MovedBox(const CBox3<double>& box, const CMatrix4<double>& m) {
  CBox3<double> out;
  for (int i = 0; i < 8; ++i) {
    const V3 corner{i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                    i & 4 ? box.max.z : box.min.z};
    out.Add(m.TransformPoint(corner));
  }
  return out;
}

struct MovedBodyCase {
  const char* name;
  double rowScale;  // each row of the linear part scaled by this (1 + 1e-7: off unit length)
  bool mirror;
};

class PipeRegistryMovedBody : public ::testing::TestWithParam<MovedBodyCase> {};

// GetBody(id, m) is GetBody(id) moved by m: a quarter turn about x (or its mirror image) and a
// translation, which map the cylinder's box onto the box of the moved cylinder. Rows a hair off
// unit length, as a matrix found by recognition may be, still move the body.
TEST_P(PipeRegistryMovedBody, SameAsTheBodyMoved) {
  const MovedBodyCase& c = GetParam();
  CPipeBodyRecognize registry;
  Fitting f = StraightPair();
  ASSERT_TRUE(registry.AddData(1, f.list()));
  CMatrix4<double> m = test::RotationThenTranslation({1, 0, 0}, kPi / 2, {1000, -500, 250});
  if (c.mirror) m = test::Mirror({0, 0, 1}, {0, 0, 0}) * m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) *= c.rowScale;
  Owned<CBody> plain(registry.GetBody(1, 0));
  Owned<CBody> moved(registry.GetBody(1, m, 0));
  ASSERT_TRUE(plain && moved);
  EXPECT_TRUE(test::IsSolid(moved.get(), {3, 3, kStraightVolume, 1e-9}));
  const CBox3<double> expected = MovedBox(plain->Box(), m);
  const CBox3<double> box = moved->Box();
  EXPECT_VEC_NEAR(box.min, expected.min, 1e-4);
  EXPECT_VEC_NEAR(box.max, expected.max, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Matrices, PipeRegistryMovedBody,
                         ::testing::Values(MovedBodyCase{"Exact", 1, false},
                                           MovedBodyCase{"RowsOffUnit", 1 + 1e-7, false},
                                           MovedBodyCase{"MirrorRowsOffUnit", 1 - 1e-7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A matrix that is no motion (a scaling by 2) is refused: null, never the unmoved body.
TEST(PipeRegistryBody, NoMotionOrOutOfRangeGivesNull) {
  CPipeBodyRecognize registry;
  Fitting f = StraightPair();
  ASSERT_TRUE(registry.AddData(1, f.list()));
  CMatrix4<double> scaling;
  for (int i = 0; i < 3; ++i) scaling(i, i) = 2;
  EXPECT_EQ(registry.GetBody(1, scaling, 0), nullptr);
  // A motion out of the modeling range: null too.
  EXPECT_EQ(
      registry.GetBody(1, CMatrix4<double>::Translation({2 * kModelCoordinateLimit, 0, 0}), 0),
      nullptr);
}

}  // namespace
}  // namespace ormo
