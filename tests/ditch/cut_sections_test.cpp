#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/line3d.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

// Flat ground over the main road's top strip, x from xs.front() to xs.back(), one rectangle per
// interval of xs, facing up. At the positions listed in `tees` the edge across the strip is cut
// in two at y = 0 (the faces on both sides keep a fifth corner there): no edge at that position
// spans the strip, so its section is unclean.
CBrepBody* TeeGround(const std::vector<double>& xs, const std::set<int>& tees,
                     const test::GroundHeight& height = test::FlatHeight) {
  std::vector<CVec3<double>> vertices;
  std::vector<int> low, high, mid;
  for (size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    low.push_back(static_cast<int>(vertices.size()));
    vertices.push_back({x, -1500, height(x, -1500)});
    high.push_back(static_cast<int>(vertices.size()));
    vertices.push_back({x, 1500, height(x, 1500)});
    mid.push_back(-1);
    if (tees.count(static_cast<int>(i))) {
      mid.back() = static_cast<int>(vertices.size());
      vertices.push_back({x, 0, height(x, 0)});
    }
  }
  std::vector<std::vector<std::vector<int>>> faces;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    std::vector<int> loop = {low[i], low[i + 1]};
    if (mid[i + 1] >= 0) loop.push_back(mid[i + 1]);
    loop.push_back(high[i + 1]);
    loop.push_back(high[i]);
    if (mid[i] >= 0) loop.push_back(mid[i]);
    faces.push_back({loop});
  }
  CBrepBody* ground = test::BuildPlanarBody(vertices, faces);
  ground->SetIsShell(true);
  return ground;
}

// The unclean sections' indices in the row.
std::vector<int> UncleanIndices(const DitchSectionRow& row) {
  std::vector<int> unclean;
  for (size_t i = 0; i < row.size(); ++i)
    if (!row[i].split) unclean.push_back(static_cast<int>(i));
  return unclean;
}

// A ground piece with its call closure and its sections.
struct Sectioned {
  explicit Sectioned(CBrepBody* ground) : work(ground), piece(road.Values(*work)) {
    SectionPointBuckets buckets(road.tolerance);
    sections = piece.CollectEdgeSections(*work, buckets);
  }
  MainRoad road;
  Owned<CBrepBody> work;
  DitchPiece piece;
  DitchSectionRow sections;
};

// ---------------------------------------------------------------------------------------------
// Cut sections

// Between a clean section at x = 3000 and an unclean one at 7000 on one flat face: half way
// from the clean one's edge towards the other edge of the face (4000 away), across the ditch
// like the clean section, on the face's normal, with the clean section's widths and the depth.
TEST(CutSection, StandsHalfWayAcrossTheFaceFromTheCleanNeighbour) {
  struct Case {
    int m, j;
    bool forward;
    double x;
  };
  Sectioned s(TeeGround({0, 3000, 7000, 10000}, {}));
  ASSERT_EQ(s.sections.size(), 4u);
  for (const Case& c : {Case{1, 2, true, 5000}, Case{2, 1, false, 5000}, Case{0, 1, true, 1500},
                        Case{3, 2, false, 8500}}) {
    SCOPED_TRACE(c.m);
    DitchSectionRecord cut;
    ASSERT_TRUE(s.piece.MakeCutSection(*s.work, s.sections, c.m, c.j, c.forward, cut));
    EXPECT_NEAR((cut.frame.origin - CVec3<double>{c.x, 0, 0}).Length(), 0, 1e-9);
    EXPECT_NEAR((cut.frame.X - s.sections[c.j].frame.X).Length(), 0, 1e-12);
    EXPECT_NEAR((cut.frame.Y - CVec3<double>{0, 0, 1}).Length(), 0, 1e-12);
    // Z along the ditch towards its end: the cut plane's normal.
    EXPECT_NEAR((cut.frame.Z - CVec3<double>{1, 0, 0}).Length(), 0, 1e-12);
    const CVec2<double> corners[4] = {{1500, 0}, {-1500, 0}, {-500, -1000}, {500, -1000}};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR((cut.corners[k] - corners[k]).Length(), 0, 1e-9) << k;
  }
}

// The cut face must be flatter than |N.z| = 0.1: the face between x = 3000 and 6000 rises along
// the ditch so that its normal's z is just above or just below 0.1.
TEST(CutSection, FailsOnASteepFace) {
  for (double nz : {0.1 + 1e-6, 0.1 - 1e-6}) {
    SCOPED_TRACE(nz);
    const double rise = std::sqrt(1 - nz * nz) / nz;  // tan of the face's slope
    auto height = [rise](double x, double) {
      return x <= 3000 ? 0.0 : (std::min(x, 6000.0) - 3000) * rise;
    };
    Sectioned s(test::GridGround({0, 3000, 6000, 10000}, {-1500, 1500}, height));
    ASSERT_EQ(s.sections.size(), 4u);
    DitchSectionRecord cut;
    EXPECT_EQ(s.piece.MakeCutSection(*s.work, s.sections, 2, 1, false, cut), nz > 0.1);
    EXPECT_EQ(s.piece.MakeCutSection(*s.work, s.sections, 1, 2, true, cut), nz > 0.1);
  }
}

// The face beside the neighbour must reach 1000 along the ditch: 999.9 is too short.
TEST(CutSection, FailsWhenTheNearestOtherEdgeIsCloserThanOneThousand) {
  struct Case {
    double length;
    bool made;
  };
  for (const Case& c : {Case{1000, true}, Case{999.9, false}}) {
    SCOPED_TRACE(c.length);
    Sectioned s(TeeGround({0, 3000, 3000 + c.length, 10000}, {}));
    ASSERT_EQ(s.sections.size(), 4u);
    EXPECT_NEAR(s.piece.NearestFaceEdgeOffset(*s.work, 1, {0, 0, 1}, s.sections[1].frame.origin,
                                              *s.sections[1].edge),
                c.length, 1e-9);
    DitchSectionRecord cut;
    EXPECT_EQ(s.piece.MakeCutSection(*s.work, s.sections, 2, 1, false, cut), c.made);
  }
}

// A triangle beside the neighbour's edge has no other edge that keeps clear of it: the offset
// is 100.0, below the 1000.0 that a cut needs, so the cut always fails.
TEST(CutSection, NoOtherEdgeGivesOneHundredAndFails) {
  Owned<CBrepBody> ground(test::BuildPlanarBody(
      {{0, -1500, 0}, {3000, -1500, 0}, {3000, 1500, 0}, {0, 1500, 0}, {9000, 0, 0}},
      {{{0, 1, 2, 3}}, {{1, 4, 2}}}));
  ground->SetIsShell(true);
  Sectioned s(ground.release());
  // The sections at x = 0 and at 3000 (the tip's two edges meet the centre plane at 9000).
  ASSERT_GE(s.sections.size(), 2u);
  ASSERT_NEAR(s.sections[1].frame.origin.x, 3000, 1e-9);
  const CEdge& shared = *s.sections[1].edge;
  const int triangle = shared.GetFaceIndex(0) == 1 ? 1 : shared.GetFaceIndex(1);
  ASSERT_EQ(triangle, 1);
  EXPECT_EQ(s.piece.NearestFaceEdgeOffset(*s.work, triangle, {0, 0, 1}, s.sections[1].frame.origin,
                                          shared),
            100.0);
  DitchSectionRecord cut;
  DitchSectionRow row = {s.sections[1], s.sections[1]};
  row[0].edge = s.work->GetEdge(s.work->GetFace(1)->GetLoopEx(0)->GetCoedgeEx(0)->GetEdgeIndex());
  EXPECT_FALSE(s.piece.MakeCutSection(*s.work, row, 0, 1, false, cut));
}

// A neighbour on the ground's boundary (one face) cannot be cut beside; bad indices neither.
TEST(CutSection, FailsBesideABoundaryEdgeOrOutsideTheRow) {
  Sectioned s(TeeGround({0, 3000, 7000, 10000}, {}));
  DitchSectionRecord cut;
  EXPECT_FALSE(s.piece.MakeCutSection(*s.work, s.sections, 1, 0, false, cut));
  EXPECT_FALSE(s.piece.MakeCutSection(*s.work, s.sections, 1, 4, true, cut));
  EXPECT_FALSE(s.piece.MakeCutSection(*s.work, s.sections, -1, 0, true, cut));
}

// When the two edges share no face, the cut face is the neighbour's face nearer start (forward)
// or the other one (backward): sample points on the far edges of the two faces.
TEST(CutSection, ChoosesTheFaceNearerTheStartWithoutASharedFace) {
  Sectioned s(TeeGround({0, 3000, 6000, 10000}, {}));
  ASSERT_EQ(s.sections.size(), 4u);
  const CEdge& e = *s.sections[2].edge;  // at x = 6000, between faces 1 and 2
  CVec3<double> p;
  ASSERT_TRUE(s.piece.FaceSamplePoint(*s.work, 1, e, p));
  EXPECT_NE(p.x, 6000);
  EXPECT_EQ(s.piece.ChooseCutFace(*s.work, e), 1);
  // Section 0 (x = 0) and section 2 share no face: forward takes face 1 and cuts at 4500,
  // backward face 2 and cuts at 8000.
  DitchSectionRecord cut;
  ASSERT_TRUE(s.piece.MakeCutSection(*s.work, s.sections, 0, 2, true, cut));
  EXPECT_NEAR(cut.frame.origin.x, 4500, 1e-9);
  ASSERT_TRUE(s.piece.MakeCutSection(*s.work, s.sections, 0, 2, false, cut));
  EXPECT_NEAR(cut.frame.origin.x, 8000, 1e-9);
}

TEST(CutSection, CurvesShareAnEndPointWithinOneTenth) {
  CLine3d a({0, 0, 0}, {1000, 0, 0});
  CLine3d b({1000.09, 0, 0}, {1000, 2000, 0});
  CLine3d c({1000.11, 0, 0}, {1000, 2000, 0});
  CLine3d d({0, 0.05, 0}, {-10, 0, 0});
  EXPECT_TRUE(CurvesShareEndPoint(a, b));
  EXPECT_FALSE(CurvesShareEndPoint(a, c));
  EXPECT_TRUE(CurvesShareEndPoint(a, d));
}

// ---------------------------------------------------------------------------------------------
// Pieces around unclean sections

// A flat strip ground with unclean sections at the listed positions; every way of cutting it
// gives the trapezoidal prism over the whole length. The end sections take their flags from the
// boundary edges (one face spans each end here), so an unclean end section is marked by hand.
struct UncleanRow {
  const char* name;
  std::vector<double> xs;
  std::set<int> tees;
  std::set<int> marked = {};
  std::vector<double> cuts = {};  // where the piece is cut along the ditch
};

void PrintTo(const UncleanRow& row, std::ostream* os) { *os << row.name; }

// Whether some edge of the body ends in the plane x = const (the parts' union keeps the seams
// where they were cut).
bool HasVertexAtX(const CBody* body, double x) {
  const auto* brep = static_cast<const CBrepBody*>(body);
  for (int i = 0; brep && i < brep->EdgeCount(); ++i) {
    const CCurve3d* curve = brep->GetEdge(i)->Curve();
    if (curve &&
        (std::fabs(curve->StartPoint().x - x) < 1e-6 || std::fabs(curve->EndPoint().x - x) < 1e-6))
      return true;
  }
  return false;
}

class AroundUncleanSections : public ::testing::TestWithParam<UncleanRow> {};

TEST_P(AroundUncleanSections, GiveThePrismOverTheWholeLength) {
  const UncleanRow& c = GetParam();
  Sectioned s(TeeGround(c.xs, c.tees));
  ASSERT_EQ(s.sections.size(), c.xs.size());
  ASSERT_EQ(UncleanIndices(s.sections), std::vector<int>(c.tees.begin(), c.tees.end()));
  for (int i : c.marked) s.sections[i].split = false;
  const std::vector<int> unclean = UncleanIndices(s.sections);
  Owned<CBrepBody> ground(s.work->Clone());
  Owned<CBody> ditch(
      unclean.size() == 1
          ? s.piece.BuildAroundUncleanSection(s.work.get(), s.sections, unclean.front(),
                                              ground.get())
          : s.piece.BuildAroundUncleanSections(s.work.get(), s.sections, ground.get()));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), s.road.PrismVolume(), 6, 1e-8));
  for (double x : c.cuts) EXPECT_TRUE(HasVertexAtX(ditch.get(), x)) << "no cut at " << x;
  // And through CreateDitchBody, which tries the offset ditch on the whole piece first.
  if (!c.marked.empty()) return;
  GArchiBodyBuilder builder;
  const MainRoad& d = s.road;
  Owned<CBody> whole(builder.CreateDitchBody(ground.get(), d.start, d.end, d.depth, d.coreWidth,
                                             d.topMargin, d.bottomMargin, d.tolerance));
  EXPECT_TRUE(test::IsDitchSolid(whole.get(), d.PrismVolume(), 6, 1e-8));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AroundUncleanSections,
    ::testing::Values(
        // One unclean section: cut once ahead of it (near the start of the row) ...
        UncleanRow{"FirstOfFour", {0, 2500, 5000, 10000}, {}, {0}, {1250}},
        UncleanRow{"ThirdOfFive", {0, 2500, 5000, 7500, 10000}, {2}, {}, {6250}},
        // ... once behind it (near the end) ...
        UncleanRow{"LastOfThree", {0, 5000, 10000}, {}, {2}, {7500}},
        UncleanRow{"FourthOfFive", {0, 2500, 5000, 7500, 10000}, {3}, {}, {6250}},
        // ... on both sides (inside the row), or not at all (the middle of three).
        UncleanRow{
            "FourthOfSeven", {0, 1500, 3000, 5000, 7000, 8500, 10000}, {3}, {}, {4000, 6000}},
        UncleanRow{"MiddleOfThree", {0, 5000, 10000}, {1}},
        // Several: cuts beside each run of clean sections between them ...
        UncleanRow{"SecondAndSixthOfSeven",
                   {0, 1500, 3000, 5000, 7000, 8500, 10000},
                   {1, 5},
                   {},
                   {2250, 7750}},
        UncleanRow{"ThirdAndFourthOfSeven",
                   {0, 1500, 3000, 5000, 7000, 8500, 10000},
                   {2, 3},
                   {},
                   {2250, 6000}},
        // ... none when no clean section stands apart: the face-by-face ditch.
        UncleanRow{"SecondAndThirdOfFour", {0, 3000, 7000, 10000}, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The face-by-face ditch that a row of two sections goes to changes the ground it is given,
// never the piece: the caller's ground (through the entry points, the clipped clone).
TEST(AroundUncleanSection, ShortRowsGoToTheFaceByFaceDitchOfTheGround) {
  Sectioned s(TeeGround({0, 5000, 10000}, {1}));
  DitchSectionRow two = {s.sections[0], s.sections[1]};
  two[1].split = false;
  Owned<CBrepBody> ground(TeeGround({0, 10000}, {}));
  Owned<CBody> ditch(s.piece.BuildAroundUncleanSection(s.work.get(), two, 1, ground.get()));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), s.road.PrismVolume(), 6));
  EXPECT_EQ(s.work->FaceCount(), 2);
}

// A cut that cannot be made (the face ahead of the unclean section is 900 long) sends the whole
// piece to the fallback chain.
TEST(AroundUncleanSection, AFailedCutFallsBackOnTheWholePiece) {
  Sectioned s(TeeGround({0, 2500, 5000, 5900, 10000}, {2}));
  ASSERT_EQ(UncleanIndices(s.sections), std::vector<int>{2});
  DitchSectionRecord cut;
  ASSERT_FALSE(s.piece.MakeCutSection(*s.work, s.sections, 2, 3, true, cut));
  Owned<CBody> ditch(s.piece.BuildAroundUncleanSection(s.work.get(), s.sections, 2, nullptr));
  EXPECT_TRUE(test::IsDitchSolid(ditch.get(), s.road.PrismVolume(), 6, 1e-8));
}

// Where the rows above are cut: half way across the faces beside the clean neighbours.
TEST(AroundUncleanSection, CutsStandHalfWayAcrossTheNeighbouringFaces) {
  struct Cut {
    int m, j;
    bool forward;
    double x;
  };
  const std::vector<double> xs = {0, 1500, 3000, 5000, 7000, 8500, 10000};
  Sectioned inside(TeeGround(xs, {3}));
  Sectioned two(TeeGround(xs, {1, 5}));
  for (auto [s, cut] :
       {std::pair{&inside, Cut{3, 2, false, 4000}}, std::pair{&inside, Cut{3, 4, true, 6000}},
        std::pair{&two, Cut{1, 2, true, 2250}}, std::pair{&two, Cut{5, 4, false, 7750}}}) {
    DitchSectionRecord made;
    ASSERT_TRUE(s->piece.MakeCutSection(*s->work, s->sections, cut.m, cut.j, cut.forward, made));
    EXPECT_NEAR(made.frame.origin.x, cut.x, 1e-9);
  }
}

}  // namespace
}  // namespace ormo
