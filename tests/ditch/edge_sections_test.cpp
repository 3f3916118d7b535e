#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

// The main-road ditch over the flat two-face ground, and the ground's plane z = 0.
class EdgeSections : public ::testing::Test {
 protected:
  EdgeSections() : ground(test::TwoFaceGround()), piece(road.Values(*ground)) {}

  // The section of a chord from p to q, on the ground's plane only (a boundary edge).
  bool SectionOf(const CVec3<double>& p, const CVec3<double>& q, DitchSectionRecord& section,
                 const CSurface* s1 = nullptr) const {
    const CLine3d chord(p, q);
    const double t = chord.GetNearestT({p.x, 0, p.z}, 1e-9);
    return piece.BuildEdgeSection(t, chord, &flat, s1, section);
  }

  MainRoad road;
  Owned<CBrepBody> ground;
  DitchPiece piece;
  CPlane flat{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1e5, 1e5}, {-1e5, 1e5}};
};

TEST_F(EdgeSections, AcrossFlatGroundTheSectionIsTheTrapezoid) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "chord from left to right" : "chord from right to left");
    CVec3<double> p{5000, -1500, 0}, q{5000, 1500, 0};
    if (reversed) std::swap(p, q);
    DitchSectionRecord s;
    ASSERT_TRUE(SectionOf(p, q, s));
    EXPECT_TRUE(s.fixed);
    // X across the ditch to its left, Y up, Z along the ditch.
    EXPECT_EQ(s.frame.origin, (CVec3<double>{5000, 0, 0}));
    EXPECT_EQ(s.frame.X, (CVec3<double>{0, 1, 0}));
    EXPECT_EQ(s.frame.Y, (CVec3<double>{0, 0, 1}));
    EXPECT_EQ(s.frame.Z, (CVec3<double>{1, 0, 0}));
    const CVec2<double> corners[4] = {{1500, 0}, {-1500, 0}, {-500, -1000}, {500, -1000}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.corners[k], corners[k]) << "corner " << k;
  }
}

// A chord that crosses the ditch at 45 degrees in plan: the widths along it grow by sqrt(2), so
// that the section still spans the strip across the ditch.
TEST_F(EdgeSections, ASlantedChordKeepsThePlanWidths) {
  DitchSectionRecord s;
  ASSERT_TRUE(SectionOf({3500, -1500, 0}, {6500, 1500, 0}, s));
  const CVec3<double> n{0, 1, 0};
  const double across[4] = {1500, -1500, -500, 500};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR((s.Corner(k) - s.frame.origin) * n, across[k], 1e-9) << "corner " << k;
  EXPECT_NEAR(s.Corner(2).z, -1000, 1e-9);
}

// An edge between two faces that meet at a ridge across the ditch: the section's Y is their
// mean normal and the depth grows by the angle between a face and the mean.
TEST_F(EdgeSections, ARidgeTakesTheMeanNormal) {
  const double slope = 0.1;
  CPlane up({0, 0, 0}, {1, 0, slope}, {0, 1, 0}, {-1e5, 1e5}, {-1e5, 1e5});
  CPlane down({0, 0, 0}, {1, 0, -slope}, {0, 1, 0}, {-1e5, 1e5}, {-1e5, 1e5});
  const CLine3d chord({0, -1500, 0}, {0, 1500, 0});
  DitchSectionRecord s;
  ASSERT_TRUE(piece.BuildEdgeSection(1500, chord, &up, &down, s));
  EXPECT_NEAR(s.frame.Y.x, 0, 1e-12);
  EXPECT_NEAR(s.frame.Y.z, 1, 1e-12);
  // 1 / cos of the faces' angle with the vertical mean.
  EXPECT_NEAR(-s.corners[2].y, 1000 * std::sqrt(1 + slope * slope), 1e-9);
}

TEST_F(EdgeSections, NoSectionWithoutAWidthAcrossTheDitch) {
  DitchSectionRecord s;
  s.corners[0] = {7, 7};
  const DitchSectionRecord before = s;
  // Along the ditch, or within g_DistEpsilon of its direction: no width across it.
  EXPECT_FALSE(SectionOf({0, 0, 0}, {1000, 0, 0}, s));
  EXPECT_FALSE(SectionOf({0, -0.05, 0}, {1000, 0.05, 0}, s));
  // Straight up.
  const CLine3d up({5000, 0, -100}, {5000, 0, 100});
  EXPECT_FALSE(piece.BuildEdgeSection(100, up, &flat, nullptr, s));
  // An edge on no face.
  const CLine3d across({5000, -1500, 0}, {5000, 1500, 0});
  EXPECT_FALSE(piece.BuildEdgeSection(1500, across, nullptr, nullptr, s));
  EXPECT_EQ(s.corners[0], before.corners[0]);
  EXPECT_FALSE(s.fixed);
}

TEST_F(EdgeSections, NoSectionWithCornersThatAreNotFinite) {
  MainRoad nanDepth;
  nanDepth.depth = std::numeric_limits<double>::quiet_NaN();
  const DitchPiece nanPiece(nanDepth.Values(*ground));
  const CLine3d chord({5000, -1500, 0}, {5000, 1500, 0});
  DitchSectionRecord s;
  EXPECT_FALSE(nanPiece.BuildEdgeSection(1500, chord, &flat, nullptr, s));
}

// The chord is extended by the segment's length at both ends: an edge that stops short of the
// centre plane still gives the section where its line crosses it.
TEST_F(EdgeSections, TheExtendedChordMeetsTheCentrePlane) {
  const CLine3d shortEdge({3000, -1500, 0}, {3000, -500, 0});
  DitchSectionRecord s;
  ASSERT_TRUE(piece.MakeEdgeSection(&shortEdge, &flat, nullptr, s));
  EXPECT_EQ(s.frame.origin, (CVec3<double>{3000, 0, 0}));
  const CLine3d alongside({3000, -1000, 0}, {4000, -1000, 0});
  EXPECT_FALSE(piece.MakeEdgeSection(&alongside, &flat, nullptr, s));
}

TEST_F(EdgeSections, LateralExtentIsThePlanWidthAcross) {
  const CLine3d slanted({0, -1000, 0}, {2000, 500, 300});
  EXPECT_DOUBLE_EQ(piece.EdgeLateralExtent(&slanted), 1500);
  const CLine3d along({0, -1000, 0}, {2000, -1000, 300});
  EXPECT_DOUBLE_EQ(piece.EdgeLateralExtent(&along), 0);
  EXPECT_EQ(piece.EdgeLateralExtent(nullptr), 0);
}

// ---------------------------------------------------------------------------------------------
// The sections of a ground piece

struct CleanCase {
  const char* name;
  double excess;  // how much wider than the top width the middle edge is (mm)
  bool clean;
};

class CleanSections : public ::testing::TestWithParam<CleanCase> {};

// A straight edge is a clean section when it spans the top width within 1.0.
TEST_P(CleanSections, SpanTheTopWidthWithinOne) {
  const CleanCase& c = GetParam();
  const double half = (3000 + c.excess) / 2;
  Owned<CBrepBody> work(test::GridGround({0, 5000, 10000}, {-half, half}));
  const DitchPiece piece(MainRoad().Values(*work));
  SectionPointBuckets buckets(0.0001);
  const DitchSectionRow row = piece.CollectEdgeSections(*work, buckets);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[1].frame.origin.x, 5000);
  EXPECT_EQ(row[1].split, c.clean);
  EXPECT_EQ(row[1].edge->GetIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, CleanSections,
                         ::testing::Values(CleanCase{"Exact", 0, true},
                                           CleanCase{"WiderByOne", 1.0, true},
                                           CleanCase{"WiderByMoreThanOne", 1.01, false},
                                           CleanCase{"NarrowerByMoreThanOne", -1.01, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A step down across the ditch: the top and the foot of the step cross the centre plane at one
// plan position, and the lower edge's section takes the place of the upper one's.
TEST(CleanSections, OfTwoEdgesAtOnePlanPositionTheLowerStays) {
  const std::vector<CVec3<double>> v = {
      {0, -1500, 0},       {5000, -1500, 0},   {5000, 1500, 0},      {0, 1500, 0},
      {5000, -1500, -500}, {5000, 1500, -500}, {10000, -1500, -500}, {10000, 1500, -500}};
  Owned<CBrepBody> work(test::BuildPlanarBody(v, {{{0, 1, 2, 3}}, {{2, 1, 4, 5}}, {{4, 6, 7, 5}}}));
  work->SetIsShell(true);
  const DitchPiece piece(MainRoad().Values(*work));
  SectionPointBuckets buckets(0.0001);
  const DitchSectionRow row = piece.CollectEdgeSections(*work, buckets);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[1].frame.origin, (CVec3<double>{5000, 0, -500}));
  EXPECT_FALSE(row[1].split);
}

TEST(CleanSections, TheEndsAreCleanWhenOneFaceSpansThem) {
  struct Ground {
    const char* name;
    std::vector<double> ys;
    bool clean;
  };
  // The second ground is split along the ditch: two faces meet each end of the strip.
  for (const Ground& g : {Ground{"one face across", {-1500, 1500}, true},
                          Ground{"two faces across", {-1500, 0, 1500}, false}}) {
    SCOPED_TRACE(g.name);
    Owned<CBrepBody> work(test::GridGround({0, 5000, 10000}, g.ys));
    const DitchPiece piece(MainRoad().Values(*work));
    std::vector<BoundaryEdge> boundary;
    for (int i = 0; i < work->EdgeCount(); ++i) {
      CEdge* edge = work->GetEdge(i);
      const double extent = piece.EdgeLateralExtent(edge->Curve());
      if (edge->GetFaceIndex(1) < 0 && extent > g_DistEpsilon) boundary.push_back({edge, extent});
    }
    const std::pair<bool, bool> runs = piece.BoundaryRunFlags(boundary);
    EXPECT_EQ(runs.first, g.clean);
    EXPECT_EQ(runs.second, g.clean);
    // Sorted along the ditch.
    EXPECT_EQ(boundary.front().edge->Curve()->StartPoint().x, 0);
    EXPECT_EQ(boundary.back().edge->Curve()->StartPoint().x, 10000);
  }
  const DitchPiece piece(MainRoad().Values(*Owned<CBrepBody>(test::TwoFaceGround())));
  std::vector<BoundaryEdge> none;
  EXPECT_EQ(piece.BoundaryRunFlags(none), std::make_pair(true, true));
}

}  // namespace
}  // namespace ormo
