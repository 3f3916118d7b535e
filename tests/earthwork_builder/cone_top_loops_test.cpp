// Special loops of a cone face, on a synthetic face: a cone (or cylinder) whose loop holds the
// two v-bounds of the parameter rectangle u in [0, 4], v in [0, 5], and hand-made side chains.

#include <gtest/gtest.h>

#include <vector>

#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Curves = std::vector<CCurve2d*>;

CLine2d* Line(double x0, double y0, double x1, double y1) {
  return new CLine2d({x0, y0}, {x1, y1});
}

// Releases the chains' curves at the end of a test.
struct Chains {
  Curves first;
  Curves second;
  ~Chains() {
    for (CCurve2d* c : first) ReleaseObject(c);
    for (CCurve2d* c : second) ReleaseObject(c);
  }
};

class SpecialLoopTest : public ::testing::Test {
 protected:
  void Make(bool cylinder) {
    CArc2d base({0, 0}, 10, 0, 1, 1);
    CSurface* surface = nullptr;
    if (cylinder)
      surface = new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 5}, &base);
    else
      surface = new CBevel(CCoord3<double>(), 20.0, {0, 5}, &base);
    face.reset(new CFace(surface, false));
    auto* l = new CLoopEx();
    l->AddCurve(Line(0, 0, 4, 0), -1, true, false);
    l->AddCurve(Line(4, 5, 0, 5), -1, true, false);
    face->AddLoop(l, true);
    loop = face->GetLoopEx(0);
  }
  void SetUp() override { Make(false); }

  // The loop's two curves are still the rectangle's bottom and top.
  void ExpectUntouched() {
    ASSERT_EQ(face->LoopCount(), 1);
    const CLoopEx* l = face->GetLoopEx(0);
    ASSERT_EQ(l->CoedgeCount(), 2);
    EXPECT_NEAR((l->GetCurve(0)->StartPoint() - CVec2<double>{0, 0}).Length(), 0, 1e-12);
    EXPECT_NEAR((l->GetCurve(0)->EndPoint() - CVec2<double>{4, 0}).Length(), 0, 1e-12);
    EXPECT_NEAR((l->GetCurve(1)->StartPoint() - CVec2<double>{4, 5}).Length(), 0, 1e-12);
    EXPECT_NEAR((l->GetCurve(1)->EndPoint() - CVec2<double>{0, 5}).Length(), 0, 1e-12);
  }

  GEarthworkSlopeBuilder builder{CCoord3<double>(), nullptr, {}, 5.0, nullptr};
  GEarthworkSlopeBuilderTestAccess access{builder};
  Owned<CFace> face;
  CLoopEx* loop = nullptr;
};

// The far side: a full-height curve at u = 0 and two pieces meeting at a break (2, 3) below the
// top; the near side: one full-height curve at u = 4.
void MultiBreakSides(Chains& c) {
  c.first = {Line(0, 5, 0, 0), Line(2.5, 2, 1, 5), Line(3, 5, 1.5, 2)};
  c.second = {Line(4, 0, 4, 5)};
}

TEST_F(SpecialLoopTest, MultiBreakOfThreeFarCurvesBuildsAStrictlyValidLoopOfSeven) {
  Chains c;
  MultiBreakSides(c);
  ASSERT_TRUE(access.MultiBreak(c.first, c.second, face.get(), loop));
  ASSERT_EQ(face->LoopCount(), 1);
  EXPECT_EQ(loop, face->GetLoopEx(0));
  ASSERT_EQ(loop->CoedgeCount(), 7);
  EXPECT_TRUE(loop->IsStrictlyValid());
  // The two pieces are cut back to the break.
  EXPECT_NEAR((loop->GetCurve(1)->EndPoint() - CVec2<double>{2, 3}).Length(), 0, 1e-9);
  EXPECT_NEAR((loop->GetCurve(2)->StartPoint() - CVec2<double>{2, 3}).Length(), 0, 1e-9);
  // The enclosed area: the rectangle less the notch (3,5)-(2,3)-(1,5).
  EXPECT_NEAR(std::fabs(loop->Area()), 20 - 2, 1e-9);
}

TEST_F(SpecialLoopTest, MultiBreakOfOneFarCurveAndThreeNearOnesIsNotBuilt) {
  Chains c;
  MultiBreakSides(c);
  std::swap(c.first, c.second);
  EXPECT_FALSE(access.MultiBreak(c.first, c.second, face.get(), loop));
  ExpectUntouched();
}

TEST_F(SpecialLoopTest, MultiBreakWhoseFirstCurveMissesTheRangeLeavesTheLoop) {
  Chains c;
  MultiBreakSides(c);
  c.first[0]->SetEndT(c.first[0]->EndT() / 2);  // ends at v = 2.5
  EXPECT_FALSE(access.MultiBreak(c.first, c.second, face.get(), loop));
  ExpectUntouched();
}

// Sides that each classify (a full-height curve with a piece on the left, a connected chain on
// the right) are still refused on a cylinder, and when a piece of one crosses the other side.
TEST_F(SpecialLoopTest, TopArcNeverOnACylinderNorWithSidesThatCross) {
  struct Case {
    const char* name;
    bool cylinder;
    double pieceEndU;
    bool cross;
  };
  for (const Case& k : {Case{"Cylinder", true, 1, false}, Case{"Crossing", false, 3.8, true}}) {
    Make(k.cylinder);
    Chains c;
    c.first = {Line(0, 0, 0, 5), Line(0.5, 5, k.pieceEndU, 4)};
    c.second = {Line(4, 0, 3.5, 3), Line(3.4, 2.5, 4, 5)};
    EXPECT_EQ(ClassifySide(c.first, 0, 5), 2) << k.name;
    EXPECT_EQ(ClassifySide(c.second, 0, 5), 1) << k.name;
    EXPECT_EQ(ListsCross(c.first, c.second), k.cross) << k.name;
    EXPECT_FALSE(access.TopArc(c.first, c.second, face.get(), loop)) << k.name;
    ExpectUntouched();
  }
}

// Pieces that do not lie along the rectangle's sides give a loop that Repair closes but that
// crosses itself: refused, and the loop gets its two curves back.
TEST_F(SpecialLoopTest, TopArcLoopThatCrossesItselfIsRefused) {
  Chains c;
  c.first = {Line(0, 0, 0, 5), Line(0.5, 5, 1, 4)};
  c.second = {Line(4, 0, 3.5, 3), Line(3.4, 2.5, 4, 5)};
  EXPECT_FALSE(access.TopArc(c.first, c.second, face.get(), loop));
  ExpectUntouched();
}

TEST_F(SpecialLoopTest, TwoPiecesNeverWithOneCurveASide) {
  Chains c;
  c.first = {Line(0, 5, 0, 0)};
  c.second = {Line(4, 0, 4, 5)};
  std::vector<GEarthworkSlopeBuilder::edgeInfo> infos(1);
  EXPECT_FALSE(access.TwoPieces(c.first, c.second, infos, infos, face.get(), loop));
  ExpectUntouched();
}

TEST_F(SpecialLoopTest, NoVariantLeavesTheLoopAndTheCallersCurves) {
  Chains c;
  c.first = {Line(0, 5, 0, 0)};
  c.second = {Line(4, 0, 4, 5)};
  const CCurve2d* f = c.first[0];
  std::vector<GEarthworkSlopeBuilder::edgeInfo> infos(1);
  EXPECT_FALSE(access.getSpecialLoop(c.first, c.second, infos, infos, face.get(), loop));
  ExpectUntouched();
  ASSERT_EQ(c.first.size(), 1u);
  EXPECT_EQ(c.first[0], f);
  EXPECT_NEAR(c.first[0]->StartPoint().y, 5, 1e-12);
}

TEST_F(SpecialLoopTest, GetSpecialLoopTakesTheBreakOnCopies) {
  Chains c;
  MultiBreakSides(c);
  const double end = c.first[2]->EndT();
  std::vector<GEarthworkSlopeBuilder::edgeInfo> none;
  ASSERT_TRUE(access.getSpecialLoop(c.first, c.second, none, none, face.get(), loop));
  EXPECT_EQ(loop->CoedgeCount(), 7);
  EXPECT_EQ(c.first[2]->EndT(), end);  // the caller's curve was not trimmed
}

// Records whose own 3-D curves run from z0 up to z1 (released with the fixture).
struct SideRecords {
  std::vector<GEarthworkSlopeBuilder::edgeInfo> infos;
  explicit SideRecords(double z0, double z1) {
    infos.resize(1);
    infos[0].curve = new CLine3d({0, 0, z0}, {1, 0, z1});
  }
  ~SideRecords() {
    for (auto& info : infos) ReleaseObject(info.curve);
  }
};

// The far side comes down the left edge in two pieces, listed from the bottom; the near side
// goes up the right edge. The near side's 3-D record reaches nearTop.
struct TwoPiecesCase {
  const char* name;
  double nearTop;
  bool built;
};

TEST_F(SpecialLoopTest, TwoPiecesJoinsTwoFullHeightChainsOnly) {
  access.MutableHeight() = 5;
  for (const TwoPiecesCase& k : {TwoPiecesCase{"FullHeight", 5, true},
                                 TwoPiecesCase{"NearSideShortOfTheHeight", 4, false}}) {
    Make(false);
    Chains c;
    c.first = {Line(0, 2.5, 0, 0), Line(0, 5, 0, 2.5)};
    c.second = {Line(4, 0, 4, 5)};
    SideRecords far(0, 5);
    SideRecords near(k.nearTop, 0);
    ASSERT_EQ(access.TwoPieces(c.first, c.second, far.infos, near.infos, face.get(), loop), k.built)
        << k.name;
    if (!k.built) {
      ExpectUntouched();
      continue;
    }
    ASSERT_EQ(loop->CoedgeCount(), 5);
    EXPECT_TRUE(loop->IsStrictlyValid());
    EXPECT_NEAR(loop->Area(), 20, 1e-9);
    EXPECT_NEAR((loop->GetCurve(1)->StartPoint() - CVec2<double>{4, 0}).Length(), 0, 1e-12);
    EXPECT_NEAR((loop->GetCurve(3)->StartPoint() - CVec2<double>{0, 5}).Length(), 0, 1e-12);
  }
}

TEST(SpecialLoopSteps, SideClassification) {
  struct Case {
    const char* name;
    Curves side;
    int kind;
  };
  std::vector<Case> cases = {
      {"SingleFullHeightCurve", {Line(0, 0, 0, 5)}, 0},
      {"ConnectedChain", {Line(0, 0, 1, 3), Line(0.9, 2.5, 0, 5)}, 1},
      {"ConnectedChainShort", {Line(0, 0, 1, 3), Line(0.9, 2.5, 0, 4)}, 0},
      {"OnlyFirstPairMeets", {Line(0, 0, 1, 3), Line(0.9, 2.5, 0, 5), Line(2, 0, 2, 1)}, 0},
      {"ApartMiddleSpans", {Line(0, 4, 0.5, 5), Line(1, 0, 1, 5), Line(2, 5, 2.5, 4)}, 2},
      {"ApartNoneSpans", {Line(0, 4, 0.5, 5), Line(1, 0, 1, 4), Line(2, 5, 2.5, 4)}, 0},
      {"Empty", {}, 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(ClassifySide(c.side, 0, 5), c.kind) << c.name;
    for (CCurve2d* curve : c.side) ReleaseObject(curve);
  }
}

TEST(SpecialLoopSteps, ListsCrossIgnoresTheSameCurveInBothLists) {
  Owned<CLine2d> a(Line(0, 0, 0, 5));
  Owned<CLine2d> b(Line(1, 0, 1, 5));
  Owned<CLine2d> across(Line(-1, 1, 2, 1));
  EXPECT_FALSE(ListsCross({a.get()}, {a.get()}));
  EXPECT_FALSE(ListsCross({a.get()}, {b.get()}));
  EXPECT_FALSE(ListsCross({}, {b.get()}));
  EXPECT_TRUE(ListsCross({a.get(), b.get()}, {a.get(), across.get()}));
}

TEST(SpecialLoopSteps, TrimmingCutsMeetingCurvesAndLeavesASingleCurve) {
  Owned<CLine2d> one(Line(0, 0, 0, 5));
  Curves single = {one.get()};
  TrimChain(single);
  EXPECT_EQ(one->StartT(), 0);
  EXPECT_NEAR(one->EndT(), 5, 1e-12);
  Owned<CLine2d> a(Line(0, 0, 2, 2));
  Owned<CLine2d> b(Line(0, 2, 2, 0));
  Curves pair = {a.get(), b.get()};
  TrimChain(pair);
  EXPECT_NEAR((a->EndPoint() - CVec2<double>{1, 1}).Length(), 0, 1e-12);
  EXPECT_NEAR((b->StartPoint() - CVec2<double>{1, 1}).Length(), 0, 1e-12);
}

TEST(SpecialLoopSteps, OnLeftComparesTheFirstStartPoints) {
  GEarthworkSlopeBuilder builder{CCoord3<double>(), nullptr, {}, 5.0, nullptr};
  GEarthworkSlopeBuilderTestAccess access(builder);
  Owned<CLine2d> a(Line(0, 0, 0, 5));
  Owned<CLine2d> b(Line(1, 0, 1, 5));
  Curves left = {a.get()};
  Curves right = {b.get()};
  Curves empty;
  EXPECT_TRUE(access.OnLeft(left, right));
  EXPECT_FALSE(access.OnLeft(right, left));
  EXPECT_FALSE(access.OnLeft(left, left));
  EXPECT_FALSE(access.OnLeft(empty, right));
}

TEST(SpecialLoopSteps, SideChainIn3dRunsFromTheBaseToTheHeight) {
  GEarthworkSlopeBuilder builder{CCoord3<double>(), nullptr, {}, 5.0, nullptr};
  GEarthworkSlopeBuilderTestAccess access(builder);
  access.MutableHeight() = 5;
  Owned<CLine3d> down(new CLine3d({0, 0, 5}, {1, 0, 0}));
  EXPECT_TRUE(access.CheckSideChain3d({down.get()}));
  Owned<CLine3d> shortOne(new CLine3d({0, 0, 4}, {1, 0, 0}));
  EXPECT_FALSE(access.CheckSideChain3d({shortOne.get()}));
  // Two pieces that touch end to start, and two that cross once.
  Owned<CLine3d> lower(new CLine3d({0, 0, 0}, {0, 0, 2}));
  Owned<CLine3d> upper(new CLine3d({0, 0, 2}, {1, 0, 5}));
  EXPECT_TRUE(access.CheckSideChain3d({lower.get(), upper.get()}));
  Owned<CLine3d> crossing(new CLine3d({-1, 0, -4}, {1, 0, 6}));
  EXPECT_TRUE(access.CheckSideChain3d({lower.get(), crossing.get()}));
  // A gap between the pieces.
  Owned<CLine3d> apart(new CLine3d({0.5, 0, 2}, {1, 0, 5}));
  EXPECT_FALSE(access.CheckSideChain3d({lower.get(), apart.get()}));
  EXPECT_FALSE(access.CheckSideChain3d({}));
}

}  // namespace
}  // namespace ormo
