// End-to-end slope solids of outlines with arcs: each arc's strip of facets restored as one cone
// face, the body valid, closed and of the exact volume (a chorded body would be about 1e-4
// smaller).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "strip_fixtures.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

CPolygon* RoundedSquare(double scale) {
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  test::ScalePolygon(*polygon, scale);
  return polygon;
}
CPolygon* RoundedSquare() { return RoundedSquare(1); }
CPolygon* RoundedSquareMillimetres() { return RoundedSquare(1000); }

// Straight sides of 10, width 4, semicircular ends of radius 2.
CPolygon* Stadium() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {10, 0}), false);
  loop->AddCurve(new CArc2d({10, 2}, {10, 0}, {10, 4}, 1), false);
  loop->AddCurve(new CLine2d({10, 4}, {0, 4}), false);
  loop->AddCurve(new CArc2d({0, 2}, {0, 4}, {0, 0}, 1), false);
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(loop);
  return polygon;
}

// [0, 20]^2 less [10, 20]^2, its reflex corner (10, 10) rounded by a clockwise arc of radius 2
// about (12, 12).
CPolygon* FilletedL() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {20, 0}), false);
  loop->AddCurve(new CLine2d({20, 0}, {20, 10}), false);
  loop->AddCurve(new CLine2d({20, 10}, {12, 10}), false);
  loop->AddCurve(new CArc2d({12, 12}, {12, 10}, {10, 12}, -1), false);
  loop->AddCurve(new CLine2d({10, 12}, {10, 20}), false);
  loop->AddCurve(new CLine2d({10, 20}, {0, 20}), false);
  loop->AddCurve(new CLine2d({0, 20}, {0, 0}), false);
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(loop);
  return polygon;
}

// A square with a clockwise rounded-square hole; values per loop.
CPolygon* SquareWithRoundedHole(double size, double x0, double side, double r) {
  CPolygon* polygon = test::MakeSquare(size);
  CLoop* hole = test::MakeRoundedSquareLoop(x0, side, r);
  hole->Reverse();
  polygon->AddLoop(hole);
  return polygon;
}
// [0, 100]^2 with a 20 x 20 hole of corner radius 4 that stays open up to the height.
CPolygon* OpenHole() { return SquareWithRoundedHole(100, 40, 20, 4); }
// [0, 20]^2 with a 4 x 4 hole of corner radius 1.5 whose corner cones end at their apexes.
CPolygon* ClosingHole() { return SquareWithRoundedHole(20, 8, 4, 1.5); }

std::vector<double> LoopValues(double outer, double hole) {
  std::vector<double> values(4, outer);
  values.resize(12, hole);
  return values;
}

struct ArcBodyCase {
  const char* name;
  CPolygon* (*outline)();
  std::vector<double> values;
  double height;
  int faces;
  int cones;
  double volume;
};

class ArcBodyTest : public ::testing::TestWithParam<ArcBodyCase> {};

TEST_P(ArcBodyTest, ConeFacesInAValidClosedBodyOfTheExactVolume) {
  const ArcBodyCase& c = GetParam();
  Owned<CPolygon> polygon(c.outline());
  Owned<CBrepBody> body(
      test::BuildCheckedSlope(polygon.get(), c.values, c.height, c.faces, c.volume, 1e-6));
  ASSERT_NE(body.get(), nullptr);
  int cones = 0;
  for (int i = 0; i < body->FaceCount(); ++i) {
    const int type = body->GetFace(i)->Surface()->Type();
    EXPECT_TRUE(type == kSurfacePlane || type == kSurfaceCone) << i << ": " << type;
    if (type == kSurfaceCone) ++cones;
  }
  EXPECT_EQ(cones, c.cones);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, ArcBodyTest,
    ::testing::Values(
        // 4 planes, 4 cones, bottom and top: the prism 10 x 10 x 2 less the corners, the side
        // wedges and the cone quarters, V = 192 + 38 pi / 3.
        ArcBodyCase{"RoundedSquare", RoundedSquare, std::vector<double>(8, -1.0), 2, 10, 4,
                    192 + 38 * kPi / 3},
        ArcBodyCase{"RoundedSquareMillimetres", RoundedSquareMillimetres,
                    std::vector<double>(8, -1000.0), 2000, 10, 4, (192 + 38 * kPi / 3) * 1e9},
        ArcBodyCase{"Stadium", Stadium, std::vector<double>(4, -1.0), 2, 6, 2, 100 + 38 * kPi / 3},
        // One narrowing cone in the reflex corner.
        ArcBodyCase{"FilletedL", FilletedL, std::vector<double>(7, -1.0), 2, 9, 1,
                    2062.0 / 3 - 7 * kPi / 6},
        // The prism's 102013.33 less the void: the hole shrinks by 2 over 10 and its corners
        // from radius 4 to 2.
        ArcBodyCase{"OpenHole", OpenHole, LoopValues(-1, -2), 10, 14, 4,
                    306040.0 / 3 - (2880 + 280 * kPi / 3)},
        // The outer prismatoid (20^2 to 22^2 over 10) less the void: the corners shrink from 1.5
        // at 0.25 per unit height to their apexes at z = 6, the hole closes at z = 8.
        ArcBodyCase{"ClosingHole", ClosingHole, LoopValues(-1, -2.5), 10, 14, 4,
                    13240.0 / 3 - (74.0 / 3 + 4.5 * kPi)}),
    [](const auto& info) { return std::string(info.param.name); });

// The top outline: each line and each arc moved out by 1, the arcs to radius 3; each input
// coedge maps to the one above it and back.
TEST(ArcTopPolygonTest, RoundedSquareTopHasItsArcsAboveTheInputArcs) {
  Owned<CPolygon> polygon(RoundedSquare());
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(8, -1.0), 2, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  const CPolygon* top = builder.GetTopPolygon();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->LoopCount(), 1);
  ASSERT_EQ(top->GetLoop(0)->CoedgeCount(), 8);
  int arcs = 0;
  for (int j = 0; j < 8; ++j) {
    const CCurve2d* c = top->GetLoop(0)->GetCurve(j);
    if (c->Type() != kCurve2dArc) continue;
    ++arcs;
    EXPECT_NEAR(static_cast<const CArc2d*>(c)->Radius(), 3, 1e-9);
  }
  EXPECT_EQ(arcs, 4);
  std::unique_ptr<COffsetCoedgeMap> map(builder.GetIndexMap());
  ASSERT_NE(map, nullptr);
  for (int j = 0; j < 8; ++j) {
    const CCurve2d* input = polygon->GetLoop(0)->GetCurve(j);
    CoedgeIndexStru to;
    ASSERT_TRUE(map->GetCOffsetCoedge(0, j, to)) << j;
    CoedgeIndexStru back;
    ASSERT_TRUE(map->GetInitCoedge(to.first, to.second, back)) << j;
    EXPECT_TRUE(back == (CoedgeIndexStru{0, j})) << j;
    const CCurve2d* above = top->GetLoop(to.first)->GetCurve(to.second);
    ASSERT_EQ(above->Type(), input->Type()) << j;
    if (input->Type() == kCurve2dArc) {
      EXPECT_LT((static_cast<const CArc2d*>(above)->CenterPt() -
                 static_cast<const CArc2d*>(input)->CenterPt())
                    .Length(),
                1e-9)
          << j;
    }
  }
}

// A cone ending at its apex: the apex is an edge of zero length that its face uses twice.
TEST(ArcBodyEdgesTest, ClosingConesUseTheirApexEdgeTwice) {
  Owned<CPolygon> polygon(ClosingHole());
  Builder builder(CCoord3<double>(), polygon.get(), LoopValues(-1, -2.5), 10, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr);
  int apexes = 0;
  for (int i = 0; i < body->EdgeCount(); ++i) {
    const CEdge* edge = body->GetEdge(i);
    if (edge->Curve()->Length() > 1e-9) continue;
    ++apexes;
    ASSERT_EQ(edge->GetFaceIndex(0), edge->GetFaceIndex(1));
    EXPECT_EQ(body->GetFace(edge->GetFaceIndex(0))->Surface()->Type(), kSurfaceCone);
    EXPECT_NEAR(edge->Curve()->StartPoint().z, 6, 1e-9);
  }
  EXPECT_EQ(apexes, 4);
}

}  // namespace
}  // namespace ormo
