#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::LinePath;
using test::Owned;
using test::RectangleSection;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The head's section curve i at parameter t, placed in space by its section plane.
V3 Placed(const GPipeHead& head, int i, double t) {
  return head.m_pSectionPlane->GetPoint(head.m_sectionCurves[i]->GetPoint(t));
}

// The section curves as a loop, for its orientation and closure.
Owned<CLoop> SectionLoop(const GPipeHead& head) {
  Owned<CLoop> loop(new CLoop());
  for (const RefPtr<CCurve2d>& c : head.m_sectionCurves) loop->AddCurve(c->Clone(), false);
  return loop;
}

// ---------------------------------------------------------------------------------------------
// A plain head

TEST(PlainHead, CircleCentredOnItsPlane) {
  // A circle about (100, 50) whose anchor is its centre, on a path along +x ending at (0, 0,
  // 0) (type 1), the section's y axis up.
  Owned<CPolygon> section = CircleSection(25, 0, {100, 50});
  Owned<CCurve3d> path = LinePath({-500, 0, 0}, {0, 0, 0});
  std::unique_ptr<GPipeHead> head =
      GPipeHead::CreatePlainHead(section.get(), {100, 50}, path.get(), {0, 0, 1}, 1, 7, 2, false);
  ASSERT_TRUE(head);
  ASSERT_EQ(head->m_sectionCurves.size(), 1u);
  const auto* arc = static_cast<const CArc2d*>(head->m_sectionCurves[0].Get());
  EXPECT_VEC_NEAR(arc->CenterPt(), V2(0, 0), 1e-12);
  EXPECT_TRUE(head->IsCircle());
  EXPECT_FALSE(head->IsRectangle());
  EXPECT_EQ(head->m_sectionSize, 50);
  EXPECT_EQ(head->m_jointLength, 100);
  EXPECT_EQ(head->m_shrinkDis, 7);
  EXPECT_EQ(head->m_connectType, 1);
  EXPECT_FALSE(head->m_scaleBySize);
  EXPECT_FALSE(head->m_isTwin);
  // U = refDir x tangent, V = refDir, normal the tangent; the centre sits on the path end.
  const CPlane& plane = *head->m_pSectionPlane;
  EXPECT_VEC_NEAR(plane.Pos(), V3(0, 0, 0), 1e-12);
  EXPECT_VEC_NEAR(plane.DirU(), V3(0, 1, 0), 1e-12);
  EXPECT_VEC_NEAR(plane.DirV(), V3(0, 0, 1), 1e-12);
  EXPECT_VEC_NEAR(plane.GetNormal(), V3(1, 0, 0), 1e-12);
  // The box relative to the centre, and the plane's ranges twice it.
  EXPECT_VEC_NEAR(head->m_sectionBox.min, V2(-25, -25), 1e-9);
  EXPECT_VEC_NEAR(head->m_sectionBox.max, V2(25, 25), 1e-9);
  EXPECT_NEAR(plane.StartU(), -50, 1e-9);
  EXPECT_NEAR(plane.EndV(), 50, 1e-9);
  EXPECT_VEC_NEAR(head->m_pCenterPath->EndPoint(), V3(0, 0, 0), 1e-12);
  EXPECT_VEC_NEAR(head->m_pPath->EndPoint(), V3(0, 0, 0), 1e-12);
}

TEST(PlainHead, AnchorAwayFromTheCentre) {
  // The anchor (0, 25) is the top of a circle about the origin: the path runs along the top
  // and the section centre, with the centre path, 25 below it.
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  std::unique_ptr<GPipeHead> head = test::Head(section.get(), path.get(), 0, {0, 1, 0}, {0, 25});
  ASSERT_TRUE(head);
  EXPECT_VEC_NEAR(head->m_pSectionPlane->Pos(), V3(0, -25, 0), 1e-12);
  EXPECT_VEC_NEAR(head->m_pCenterPath->StartPoint(), V3(0, -25, 0), 1e-12);
  EXPECT_VEC_NEAR(head->m_pCenterPath->EndPoint(), V3(0, -25, 500), 1e-12);
  EXPECT_VEC_NEAR(head->m_pPath->StartPoint(), V3(0, 0, 0), 1e-12);
  // The section's top point lies on the path.
  EXPECT_VEC_NEAR(Placed(*head, 0, 25 * kPi / 2), V3(0, 0, 0), 1e-12);
}

TEST(PlainHead, RectangleAndGeneralSections) {
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  Owned<CPolygon> rectangle = RectangleSection(60, 40, {10, 20});
  std::unique_ptr<GPipeHead> head = test::Head(rectangle.get(), path.get(), 0, {0, 1, 0}, {10, 20});
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->IsRectangle());
  EXPECT_FALSE(head->IsCircle());
  EXPECT_VEC_NEAR(head->m_sectionCurves[0]->StartPoint(), V2(-30, -20), 1e-12);
  EXPECT_EQ(head->m_sectionSize, 60);
  // A triangle: the centre of its box, the longest side as its size.
  const V2 corners[3] = {{0, 0}, {40, 0}, {0, 30}};
  Owned<CPolygon> triangle(new CPolygon(corners, 3));
  head = test::Head(triangle.get(), path.get(), 0);
  ASSERT_TRUE(head);
  EXPECT_FALSE(head->IsRectangle());
  EXPECT_FALSE(head->IsCircle());
  EXPECT_VEC_NEAR(head->m_sectionCurves[0]->StartPoint(), V2(-20, -15), 1e-12);
  EXPECT_NEAR(head->m_sectionSize, 50, 1e-12);
  EXPECT_VEC_NEAR(head->m_pSectionPlane->Pos(), V3(20, 15, 0), 1e-12);
}

// refDir is used as its unit component across the path: a longer, leaning refDir gives the
// plane of the unit one.
TEST(PlainHead, LeaningReferenceDirection) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  std::unique_ptr<GPipeHead> head = test::Head(section.get(), path.get(), 0, {0, 2, 0.5});
  ASSERT_TRUE(head);
  EXPECT_VEC_NEAR(head->m_pSectionPlane->DirV(), V3(0, 1, 0), 1e-12);
  EXPECT_VEC_NEAR(head->m_pSectionPlane->DirU(), V3(1, 0, 0), 1e-12);
}

// Circles of arcs of one centre and radius count whether or not they close.
TEST(PlainHead, IncompleteCircleOfEqualArcs) {
  Owned<CPolygon> section = CircleSection(25, 0, {0, 0}, 4);
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  std::unique_ptr<GPipeHead> head = test::Head(section.get(), path.get(), 0);
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->IsCircle());
  head->m_sectionCurves.pop_back();  // three quarters
  EXPECT_TRUE(head->IsCircle());
  EXPECT_EQ(head->GetHeadSize(), 50);
  head->m_sectionCurves.emplace_back(new CArc2d(V2(0, 0), 25.01, 0.0, kPi / 2));
  EXPECT_FALSE(head->IsCircle());
  head->m_sectionCurves.back().Assign(new CArc2d(V2(0.01, 0), 25, 0.0, kPi / 2));
  EXPECT_FALSE(head->IsCircle());
  head->m_sectionCurves.back().Assign(new CLine2d(V2(25, 0), V2(0, 25)));
  EXPECT_FALSE(head->IsCircle());
}

// Reverse: the head from the other end of its path. Once: the type swaps end, the centre path
// runs back, the normal turns over, the section stays in place and runs counter-clockwise.
// Twice: all as before.
TEST(PlainHead, ReverseTwiceRestores) {
  Owned<CPolygon> section = RectangleSection(60, 40, {5, 0});
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  for (int type : {0, 1, 2, 3}) {
    std::unique_ptr<GPipeHead> head = test::Head(section.get(), path.get(), type);
    ASSERT_TRUE(head);
    const GPipeHead before(*head);
    head->Reverse();
    EXPECT_EQ(head->m_connectType, type ^ 1);
    EXPECT_VEC_NEAR(head->m_pCenterPath->StartVt(), -before.m_pCenterPath->StartVt(), 1e-12);
    EXPECT_VEC_NEAR(head->m_pSectionPlane->GetNormal(), -before.m_pSectionPlane->GetNormal(),
                    1e-12);
    Owned<CLoop> loop = SectionLoop(*head);
    EXPECT_EQ(loop->ClockSign(), 1);
    EXPECT_TRUE(loop->IsClosed());
    // Corner k of the reversed loop is corner (4 - k) mod 4 of the original.
    for (int k = 0; k < 4; ++k)
      EXPECT_VEC_NEAR(Placed(*head, k, head->m_sectionCurves[k]->StartT()),
                      Placed(before, (4 - k) % 4, before.m_sectionCurves[(4 - k) % 4]->StartT()),
                      1e-12);
    head->Reverse();
    EXPECT_EQ(head->m_connectType, type);
    EXPECT_VEC_NEAR(head->m_pCenterPath->StartPoint(), before.m_pCenterPath->StartPoint(), 1e-12);
    EXPECT_VEC_NEAR(head->m_pCenterPath->StartVt(), before.m_pCenterPath->StartVt(), 1e-12);
    EXPECT_VEC_NEAR(head->m_pSectionPlane->DirU(), before.m_pSectionPlane->DirU(), 1e-12);
    EXPECT_VEC_NEAR(head->m_pSectionPlane->DirV(), before.m_pSectionPlane->DirV(), 1e-12);
    EXPECT_EQ(head->m_pSectionPlane->StartU(), before.m_pSectionPlane->StartU());
    for (int k = 0; k < 4; ++k)
      EXPECT_VEC_NEAR(head->m_sectionCurves[k]->StartPoint(),
                      before.m_sectionCurves[k]->StartPoint(), 1e-12);
  }
}

// The deep copy owns its objects: releasing the original leaves the copy whole (ASan).
TEST(PlainHead, CopyIsDeep) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {0, 0, 500});
  std::unique_ptr<GPipeHead> head = test::Head(section.get(), path.get(), 0);
  ASSERT_TRUE(head);
  GPipeHead copy(*head);
  EXPECT_NE(copy.m_pSectionPlane.Get(), head->m_pSectionPlane.Get());
  EXPECT_NE(copy.m_sectionCurves[0].Get(), head->m_sectionCurves[0].Get());
  head.reset();
  section.reset();
  path.reset();
  EXPECT_VEC_NEAR(copy.m_pCenterPath->EndPoint(), V3(0, 0, 500), 1e-12);
  EXPECT_VEC_NEAR(Placed(copy, 0, 0), V3(25, 0, 0), 1e-12);
}

// SetShrinkDis places the plane across the centre path dis from the connection end.
TEST(PlainHead, ShrinkDistanceMovesThePlane) {
  Owned<CPolygon> section = CircleSection(25);
  Owned<CCurve3d> path = LinePath({0, 0, 0}, {300, 400, 0});
  for (int type : {0, 1}) {
    std::unique_ptr<GPipeHead> head = test::Head(section.get(), path.get(), type, {0, 0, 1});
    ASSERT_TRUE(head);
    head->SetShrinkDis(100);
    EXPECT_EQ(head->m_shrinkDis, 100);
    EXPECT_VEC_NEAR(head->m_pSectionPlane->Pos(), type == 0 ? V3(60, 80, 0) : V3(240, 320, 0),
                    1e-9);
    EXPECT_VEC_NEAR(head->m_pSectionPlane->GetNormal(), V3(0.6, 0.8, 0), 1e-12);
    EXPECT_VEC_NEAR(head->m_pSectionPlane->DirV(), V3(0, 0, 1), 1e-12);
  }
}

// ---------------------------------------------------------------------------------------------
// Segments that make no head

enum class SectionKind { kCircle, kNull, kNoLoop, kEmptyLoop, kOpen, kClockwise, kBowTie, kHuge };
enum class PathKind { kLine, kNull, kZeroLength, kNaN };

struct BadSegmentCase {
  const char* name;
  SectionKind section = SectionKind::kCircle;
  PathKind path = PathKind::kLine;
  V3 refDir{0, 1, 0};
  int connectType = 0;
  double shrinkDis = 0;
  double lengthFactor = 1;
  V2 anchor{0, 0};
};

Owned<CPolygon> MakeSection(SectionKind kind) {
  switch (kind) {
    case SectionKind::kCircle:
      return CircleSection(25);
    case SectionKind::kNull:
      return nullptr;
    case SectionKind::kNoLoop:
      return Owned<CPolygon>(new CPolygon());
    case SectionKind::kEmptyLoop: {
      Owned<CPolygon> p(new CPolygon());
      p->AddLoop();
      return p;
    }
    case SectionKind::kOpen: {
      Owned<CPolygon> p(new CPolygon());
      p->AddLoop();
      p->AddCurve(new CLine2d(V2(0, 0), V2(40, 0)), 0, false);
      p->AddCurve(new CLine2d(V2(40, 0), V2(40, 30)), 0, false);
      return p;
    }
    case SectionKind::kClockwise: {
      const V2 corners[4] = {{0, 0}, {0, 40}, {60, 40}, {60, 0}};
      return Owned<CPolygon>(new CPolygon(corners, 4));
    }
    case SectionKind::kBowTie: {
      const V2 corners[4] = {{0, 0}, {60, 40}, {60, 0}, {0, 40}};
      return Owned<CPolygon>(new CPolygon(corners, 4));
    }
    case SectionKind::kHuge:
      return RectangleSection(2 * kModelSizeLimit, 40);
  }
  return nullptr;
}

Owned<CCurve3d> MakePath(PathKind kind) {
  switch (kind) {
    case PathKind::kLine:
      return LinePath({0, 0, 0}, {0, 0, 500});
    case PathKind::kNull:
      return nullptr;
    case PathKind::kZeroLength:
      return LinePath({0, 0, 0}, {0, 0, 0});
    case PathKind::kNaN:
      return LinePath({0, 0, 0}, {0, kNaN, 500});
  }
  return nullptr;
}

class BadSegment : public ::testing::TestWithParam<BadSegmentCase> {};

TEST_P(BadSegment, MakesNoHead) {
  const BadSegmentCase& c = GetParam();
  Owned<CPolygon> section = MakeSection(c.section);
  Owned<CCurve3d> path = MakePath(c.path);
  EXPECT_FALSE(GPipeHead::CreatePlainHead(section.get(), c.anchor, path.get(), c.refDir,
                                          c.connectType, c.shrinkDis, c.lengthFactor, true));
  // Through the builder: no head, so one good head is not enough for a fitting.
  GPipeBodyBuilder builder;
  Owned<CPolygon> good = CircleSection(25);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, -20});
  builder.AddFlowSegment(good.get(), {0, 0}, mainPath.get(), {0, 1, 0}, 1, 0, true);
  builder.AddFlowSegment(section.get(), c.anchor, path.get(), c.refDir, c.connectType, c.shrinkDis,
                         c.lengthFactor, true);
  EXPECT_EQ(builder.CreatFlowFitting(0, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, BadSegment,
    ::testing::Values(
        BadSegmentCase{"NullSection", SectionKind::kNull},
        BadSegmentCase{"NoLoop", SectionKind::kNoLoop},
        BadSegmentCase{"EmptyLoop", SectionKind::kEmptyLoop},
        BadSegmentCase{"OpenLoop", SectionKind::kOpen},
        BadSegmentCase{"ClockwiseLoop", SectionKind::kClockwise},
        BadSegmentCase{"SelfCrossingLoop", SectionKind::kBowTie},
        BadSegmentCase{"SectionBeyondTheModelingRange", SectionKind::kHuge},
        BadSegmentCase{"NullPath", SectionKind::kCircle, PathKind::kNull},
        BadSegmentCase{"ZeroLengthPath", SectionKind::kCircle, PathKind::kZeroLength},
        BadSegmentCase{"NaNPath", SectionKind::kCircle, PathKind::kNaN},
        BadSegmentCase{"ZeroRefDir", SectionKind::kCircle, PathKind::kLine, {0, 0, 0}},
        BadSegmentCase{"NaNRefDir", SectionKind::kCircle, PathKind::kLine, {0, kNaN, 0}},
        BadSegmentCase{"RefDirAlongThePath", SectionKind::kCircle, PathKind::kLine, {0, 0, -2}},
        BadSegmentCase{"ConnectTypeFour", SectionKind::kCircle, PathKind::kLine, {0, 1, 0}, 4},
        BadSegmentCase{"ConnectTypeUnset", SectionKind::kCircle, PathKind::kLine, {0, 1, 0}, -1},
        BadSegmentCase{
            "NaNShrinkDistance", SectionKind::kCircle, PathKind::kLine, {0, 1, 0}, 2, kNaN},
        BadSegmentCase{"InfiniteLengthFactor",
                       SectionKind::kCircle,
                       PathKind::kLine,
                       {0, 1, 0},
                       0,
                       0,
                       HUGE_VAL},
        BadSegmentCase{
            "NaNAnchor", SectionKind::kCircle, PathKind::kLine, {0, 1, 0}, 0, 0, 1, {kNaN, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
