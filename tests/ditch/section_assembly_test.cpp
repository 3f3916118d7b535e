#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

// The main road's section at x, turned by `turn` (radians) about the vertical: 3000 wide at
// the top, 1000 at the bottom, 1000 deep.
DitchSectionRecord SectionAt(double x, double turn = 0) {
  return test::VerticalSection({x, 0, 0}, {-std::sin(turn), std::cos(turn)});
}

constexpr double kSectionArea = (3000.0 + 1000.0) / 2 * 1000.0;

// Every edge has a coedge on each side, in two different faces, running opposite ways (every
// face has sense true, so the coedges' flags differ).
::testing::AssertionResult EdgesJoinTwoFacesOppositely(const CBrepBody& body) {
  for (int i = 0; i < body.EdgeCount(); ++i) {
    const CEdge* edge = body.GetEdge(i);
    const CCoedgeEx* a = edge->GetCoedge(0);
    const CCoedgeEx* b = edge->GetCoedge(1);
    if (!a || !b) return ::testing::AssertionFailure() << "edge " << i << " has a free side";
    if (edge->GetFaceIndex(0) == edge->GetFaceIndex(1))
      return ::testing::AssertionFailure() << "edge " << i << " joins a face to itself";
    if (a->GetEdgeSameDir() == b->GetEdgeSameDir())
      return ::testing::AssertionFailure() << "edge " << i << " is run the same way twice";
  }
  return ::testing::AssertionSuccess();
}

int VertexCount(const CBrepBody& body) {
  std::set<std::tuple<double, double, double>> points;
  for (int i = 0; i < body.EdgeCount(); ++i)
    for (const CVec3<double>& p :
         {body.GetEdge(i)->Curve()->StartPoint(), body.GetEdge(i)->Curve()->EndPoint()})
      points.insert({p.x, p.y, p.z});
  return static_cast<int>(points.size());
}

TEST(SectionAssembly, TwoSectionsMakeAHexahedron) {
  Owned<CBrepBody> body(BuildBodyFromSectionRecords({SectionAt(0), SectionAt(2500)}));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(VertexCount(*body), 8);
  EXPECT_EQ(body->EdgeCount(), 12);
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_TRUE(EdgesJoinTwoFacesOppositely(*body));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), kSectionArea * 2500));
  // Faces: the top (side 0 over corners 0 and 1), the -X side, the bottom, the +X side, then the
  // cap at the first section (facing back along the row) and at the last.
  const CVec3<double> outward[6] = {{0, 0, 1}, {0, -1, 0}, {0, 0, -1},
                                    {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    const CVec3<double> n = test::FaceNormal(*body, f);
    // The sloped sides lean out by 45 degrees.
    EXPECT_GT(n * outward[f], 0.7) << "face " << f;
  }
}

struct RowCase {
  const char* name;
  int sections;
};

class SectionRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(SectionRows, FourSidesPerGapAndTwoCaps) {
  const int n = GetParam().sections;
  DitchSectionRow row;
  for (int i = 0; i < n; ++i) row.push_back(SectionAt(1000.0 * i * i));
  Owned<CBrepBody> body(BuildBodyFromSectionRecords(row));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->FaceCount(), 4 * (n - 1) + 2);
  EXPECT_EQ(body->EdgeCount(), 4 * n + 4 * (n - 1));
  EXPECT_TRUE(EdgesJoinTwoFacesOppositely(*body));
  const double length = 1000.0 * (n - 1) * (n - 1);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), kSectionArea * length));
}

INSTANTIATE_TEST_SUITE_P(Lengths, SectionRows,
                         ::testing::Values(RowCase{"Three", 3}, RowCase{"Five", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SectionAssembly, OneSectionGivesItsEdgesAndNoFace) {
  Owned<CBrepBody> one(BuildBodyFromSectionRecords({SectionAt(0)}));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->EdgeCount(), 4);
  EXPECT_EQ(one->FaceCount(), 0);
  Owned<CBrepBody> none(BuildBodyFromSectionRecords({}));
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_EQ(none->EdgeCount(), 0);
}

// Sections turned against each other make sides that are not plane: they lie on ruled
// surfaces.
TEST(SectionAssembly, TurnedSectionsMakeRuledSides) {
  Owned<CBrepBody> body(
      BuildBodyFromSectionRecords({SectionAt(0), SectionAt(3000, 0.2), SectionAt(6000)}));
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->AllPlanes());
  EXPECT_TRUE(EdgesJoinTwoFacesOppositely(*body));
  EXPECT_TRUE(test::IsValidClosedSolid(*body));
}

// A section whose bottom corners meet gives a side without extent, on which no surface can
// stand: no body rather than one with a hole.
TEST(SectionAssembly, ACollapsedSideGivesNoBody) {
  DitchSectionRecord pointed = SectionAt(2000);
  pointed.corners[2] = pointed.corners[3] = {0, -1000};
  EXPECT_EQ(BuildBodyFromSectionRecords({SectionAt(0), pointed}), nullptr);
}

}  // namespace
}  // namespace ormo
