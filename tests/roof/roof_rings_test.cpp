// The skeleton's input: the footprint offset by its edge heights and cut into rings of straight
// records, arcs as chords.

#include <gtest/gtest.h>

#include <map>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/vec.h"
#include "roof_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using roof_test::AddHole;
using roof_test::Outline;
using roof_test::Rectangle;
using test::Owned;

// Records per footprint edge over all rings.
std::map<int, int> RecordsPerEdge(const CRoofBuilder& b) {
  std::map<int, int> count;
  for (const std::vector<tLine*>* ring : CRoofBuilderTestAccess::rings(b))
    for (const tLine* r : *ring) ++count[r->edgeIndex];
  return count;
}

std::unique_ptr<CRoofBuilder> Prepared(const CPolygon* footprint, std::vector<double> angles,
                                       std::vector<double> heights = {}) {
  if (heights.empty()) heights.assign(angles.size(), 0.0);
  auto b =
      std::make_unique<CRoofBuilder>(CCoord3<double>(), footprint, angles, heights, 0.2, 0, 0.0);
  CRoofBuilderTestAccess::calMinFascia(*b);
  EXPECT_TRUE(CRoofBuilderTestAccess::checkValidation(*b)) << b->getError();
  EXPECT_TRUE(CRoofBuilderTestAccess::createTPolygons(*b)) << b->getError();
  return b;
}

void AddLine(CLoop* loop, CVec2<double> a, CVec2<double> b) {
  loop->AddCurve(new CLine2d(a, b), false);
}

// Two half circles of length pi, the shortest curves of the outline: the first is cut into 10
// chords and each later sloped arc into one chord more.
TEST(RoofRings, ArcsAsLongAsTheShortestEdge) {
  Owned<CPolygon> footprint(new CPolygon);
  CLoop* loop = new CLoop;
  AddLine(loop, {0, 0}, {10, 0});
  loop->AddCurve(new CArc2d(CVec2<double>(10, 1), CVec2<double>(10, 0), CVec2<double>(10, 2), 1),
                 false);
  AddLine(loop, {10, 2}, {0, 2});
  loop->AddCurve(new CArc2d(CVec2<double>(0, 1), CVec2<double>(0, 2), CVec2<double>(0, 0), 1),
                 false);
  footprint->AddLoop(loop, true);
  auto b = Prepared(footprint.get(), {0.5, 0.5, 0.5, 0.5});
  std::map<int, int> count = RecordsPerEdge(*b);
  EXPECT_EQ(count[0], 1);
  EXPECT_EQ(count[1], 10);
  EXPECT_EQ(count[3], 11);
}

// Three shallow arcs of length 0.26 beside a line of 0.1: trunc(26.5) is capped at 10 for the
// first; the third gets 10 + 2.
TEST(RoofRings, ChordCountsOfShortArcs) {
  const double sagitta = 0.030801478722172856;  // 0.26 long over a chord of 0.25
  Owned<CPolygon> footprint(new CPolygon);
  CLoop* loop = new CLoop;
  AddLine(loop, {0, 0}, {10, 0});
  AddLine(loop, {10, 0}, {10, 5});
  AddLine(loop, {10, 5}, {9.9, 5});
  for (int i = 0; i < 3; ++i) {
    double x0 = 9.9 - 0.25 * i, x1 = x0 - 0.25;
    loop->AddCurve(new CArc2d(CVec2<double>(x0, 5), CVec2<double>(x1, 5),
                              CVec2<double>(0.5 * (x0 + x1), 5 + sagitta)),
                   false);
  }
  AddLine(loop, {9.15, 5}, {0, 5});
  AddLine(loop, {0, 5}, {0, 0});
  footprint->AddLoop(loop, true);
  ASSERT_NEAR(footprint->GetCurve(3, 0)->Length(), 0.26, 1e-12);
  auto b = Prepared(footprint.get(), std::vector<double>(8, 0.5));
  std::map<int, int> count = RecordsPerEdge(*b);
  EXPECT_EQ(count[3], 10);
  EXPECT_EQ(count[4], 11);
  EXPECT_EQ(count[5], 12);
}

TEST(RoofRings, VerticalArcIsOneChord) {
  Owned<CPolygon> footprint(roof_test::RectangleWithArc());
  auto b = Prepared(footprint.get(), {0.5, 1.57, 0.5, 0.5});
  EXPECT_EQ(RecordsPerEdge(*b)[1], 1);
}

// Height 1 at 45°: the slope reaches the footprint edge 1 above z = 0, so the edge moves out
// by 1.
TEST(RoofRings, HeightMovesItsEdgeOutward) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto b = Prepared(footprint.get(), std::vector<double>(4, kPi / 4), {1.0, 0, 0, 0});
  CPolygon* offset = CRoofBuilderTestAccess::offsetPolygon(*b);
  ASSERT_NE(offset, nullptr);
  EXPECT_NEAR(offset->GetCurve(0, 0)->StartPoint().y, -1.0, 1e-9);
  EXPECT_NEAR(offset->GetCurve(1, 0)->StartPoint().x, 10.0, 1e-9);
  EXPECT_NEAR(offset->GetCurve(2, 0)->StartPoint().y, 6.0, 1e-9);
  EXPECT_EQ(CRoofBuilderTestAccess::edges(*b)[0]->outlineCurve, offset->GetCurve(0, 0));
}

// A hole of vertical edges gets no ring (it is an opening); the others keep their indices.
TEST(RoofRings, AllVerticalHoleIsAGableLoop) {
  Owned<CPolygon> footprint(Rectangle(30, 12));
  AddHole(footprint.get(), {{4, 4}, {4, 8}, {8, 8}, {8, 4}});
  AddHole(footprint.get(), {{20, 4}, {20, 8}, {24, 8}, {24, 4}});
  std::vector<double> angles(12, 0.5);
  for (int i = 8; i < 12; ++i) angles[i] = 1.57;
  auto b = Prepared(footprint.get(), angles);
  EXPECT_EQ(CRoofBuilderTestAccess::rings(*b).size(), 2u);
  EXPECT_EQ(CRoofBuilderTestAccess::gableLoops(*b), std::vector<int>{2});
  EXPECT_EQ(CRoofBuilderTestAccess::rings(*b)[1]->front()->edgeIndex, 4);
}

}  // namespace
}  // namespace ormo
