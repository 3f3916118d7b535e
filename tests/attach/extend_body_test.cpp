// The extension through the aided plane: a solid whose walls share no direction (slanted
// walls, a half cylinder beside planar walls, triangular walls) is continued to the aided
// plane beyond the target, re-trimming its side faces on a copy, and then cut by the target.
// A side face that closes off before the plane moves the plane back and tries again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "attach/attach_checks.h"
#include "attach/attach_fixtures.h"
#include "attach/attach_test_access.h"
#include "ormo/attachment.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/track.h"
#include "support/solid_checks.h"

namespace ormo::test {
namespace {

using Access = GAttachmentBuilderTestAccess;

// The volume of a frustum of height h between parallel faces of areas a1 and a2 (mm^3).
double Frustum(double h, double a1, double a2) { return h / 3 * (a1 + a2 + std::sqrt(a1 * a2)); }

// The square frustum over [0, 2000]^2 from z = 0 to 1000 whose walls, continued, meet at the
// apex height (mm): its side at height z is 2000 (1 - z / apex).
CBrepBody* SquareFrustum(double apex) {
  return MakePyramidFrustum({{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}, 1 - 1000 / apex, 0, 1000);
}
double SquareFrustumVolume(double apex, double h) {
  const double side = 2000 * (1 - h / apex);
  return Frustum(h, 2000.0 * 2000.0, side * side);
}
// Walls whose top is half the base: they meet at z = 2000, beyond the aided plane.
constexpr double kSlanted = 2000;
// Walls that meet at z = 1102.5, between a flat target at z = 1100 and the aided plane 5 % of
// the way from the top beyond it (1105).
constexpr double kNarrowing = 1102.5;

// A flat target patch over the plan rectangle at height z, facing down.
std::function<CBrepBody*()> Flat(double x0, double y0, double x1, double y1, double z) {
  return [=] { return MakeSlopedPatch(x0, y0, x1, y1, 0, 0, z, false); };
}
const auto kCovering = Flat(-1000, -1000, 3000, 3000, 1500);

// The wedge's cross-section at height z is (1000 + z) x 2z.
double WedgeVolume(double h) { return 1000 * h * h + 2 * h * h * h / 3; }
// The rounded block: the half disc of radius 500 and the rectangle whose left side leans in by
// 0.2 per mm of height.
double RoundedBlockVolume(double h) {
  return h * (kPi * 500 * 500 / 2 + 2000.0 * 1000) - 1000 * 0.2 * h * h / 2;
}

// The body with one face described the other way (TurnFaceParameters).
CBrepBody* Turned(CBrepBody* body, int face) {
  TurnFaceParameters(body->GetFace(face));
  return body;
}

struct ExtendCase {
  const char* name;
  std::function<CBrepBody*()> solid;
  std::function<CBrepBody*()> target;
  int attachFace;      // the top
  CVec3<double> move;  // solid and target moved together
  int faces;
  int edges;
  double volume;  // mm^3, closed form
};

class ExtendCoverTest : public ::testing::TestWithParam<ExtendCase> {};

// The solid continued through its top to the target, the target face on top, traced back face
// by face and edge by edge; the caller's solid is left as it was.
TEST_P(ExtendCoverTest, ResultEndsOnTheTarget) {
  const ExtendCase& c = GetParam();
  Body solid(c.solid()), target(c.target());
  solid->Translate(c.move);
  target->Translate(c.move);
  const std::vector<double> before = Fingerprint(*solid);

  GAttachmentBuilder builder(solid.get(), c.attachFace, target.get(), {0, 0, 1});
  CBrepBody* raw = nullptr;
  CTopolTrack track;
  ASSERT_EQ(builder.CreateAttachment(&raw, &track), kAttachSuccess);
  Body result(raw);
  ASSERT_TRUE(IsSolid(result.get(), {c.faces, c.edges, c.volume}));
  ExpectTargetCoverRecord(track, *solid, c.attachFace, *target, *result);
  EXPECT_EQ(Fingerprint(*solid), before);
}

INSTANTIATE_TEST_SUITE_P(
    Solids, ExtendCoverTest,
    ::testing::Values(
        // The walls continued to z = 1500 leave a 500 x 500 top.
        ExtendCase{"SlantedWalls",
                   [] { return SquareFrustum(kSlanted); },
                   kCovering,
                   1,
                   {},
                   6,
                   12,
                   Frustum(1500, 2000.0 * 2000, 500.0 * 500)},
        ExtendCase{"SlantedWallsFarFromOrigin",
                   [] { return SquareFrustum(kSlanted); },
                   kCovering,
                   1,
                   {3.0e6, -2.0e6, 4.0e5},
                   6,
                   12,
                   Frustum(1500, 2000.0 * 2000, 500.0 * 500)},
        // The target already cuts through the walls: the extension starts from the solid's own
        // box and the cut is lower.
        ExtendCase{"TargetThroughSlantedWalls",
                   [] { return SquareFrustum(kSlanted); },
                   Flat(-1000, -1000, 3000, 3000, 900),
                   1,
                   {},
                   6,
                   12,
                   SquareFrustumVolume(kSlanted, 900)},
        // The walls meet before the aided plane: the plane moves to 0.2 before that point, the
        // second attempt succeeds, and the target cuts below it.
        ExtendCase{"NarrowingWallsRetried",
                   [] { return SquareFrustum(kNarrowing); },
                   Flat(-1000, -1000, 3000, 3000, 1100),
                   1,
                   {},
                   6,
                   12,
                   SquareFrustumVolume(kNarrowing, 1100)},
        // The triangular walls' neighbours meet only at the ridge ends, away from the top.
        ExtendCase{"TriangularWalls", MakeWedge, kCovering, 0, {}, 5, 9, WedgeVolume(1500)},
        // The half cylinder grows with the walls; its top arc is trimmed on the aided plane.
        ExtendCase{"HalfCylinderBesideLeaningWall",
                   [] { return MakeRoundedBlock(200); },
                   kCovering,
                   1,
                   {},
                   6,
                   12,
                   RoundedBlockVolume(1500)},
        // Two coedges of the top against the front wall collapse into one edge on the plane.
        ExtendCase{"RunOfTwoCoedges",
                   MakeFrustumWithSplitTopEdge,
                   kCovering,
                   1,
                   {},
                   6,
                   12,
                   Frustum(1500, 2000.0 * 2000, 500.0 * 500)},
        // With the other sense on the front wall its coedges of the run come in the top's
        // order; with it on the top, the aided plane faces against its normal.
        ExtendCase{"RunOfTwoCoedgesOnATurnedWall",
                   [] { return Turned(MakeFrustumWithSplitTopEdge(), 2); },
                   kCovering,
                   1,
                   {},
                   6,
                   12,
                   Frustum(1500, 2000.0 * 2000, 500.0 * 500)},
        ExtendCase{"TurnedTop",
                   [] { return Turned(MakeFrustumWithSplitTopEdge(), 1); },
                   kCovering,
                   1,
                   {},
                   6,
                   12,
                   Frustum(1500, 2000.0 * 2000, 500.0 * 500)}),
    [](const auto& info) { return std::string(info.param.name); });

// The extended copy itself: the walls reach the aided plane, the attach face lies on it, the
// body is strictly valid, and one attempt does it.
TEST(ExtendBody, SlantedWallsReachTheAidedPlane) {
  Body solid(SquareFrustum(kSlanted)), target(kCovering());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  const double plane = Access::AidedPlane(builder)->Pos().z;
  // 5 % of the box's height [1000, 1500] beyond the target.
  EXPECT_DOUBLE_EQ(plane, 1500 + 0.05 * 500);
  const std::vector<double> before = Fingerprint(*solid);
  Body extended(Access::RunExtendBody(builder));
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(Access::ExtendAttempts(builder), 1);
  EXPECT_TRUE(extended->IsStrictlyValid());
  ASSERT_TRUE(IsSolid(extended.get(), {6, 12, SquareFrustumVolume(kSlanted, plane)}));
  EXPECT_TRUE(FaceLiesOn(*extended, 1, Access::AidedPlane(builder)));
  EXPECT_EQ(Fingerprint(*solid), before);
}

// Two coedges of the top against the front wall: the first takes the wall's new top edge on
// the plane, the second shrinks to a point at its end, on both faces, and so does its edge.
TEST(ExtendBody, RunCollapsesIntoItsFirstCoedge) {
  Body solid(MakeFrustumWithSplitTopEdge()), target(kCovering());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  const double plane = Access::AidedPlane(builder)->Pos().z;
  Body extended(Access::RunExtendBody(builder));
  ASSERT_TRUE(IsSolid(extended.get(), {6, 13, SquareFrustumVolume(kSlanted, plane)}));
  // The top's two coedges on the front wall, in the top's order.
  const CLoop* top = extended->GetFace(1)->GetLoop(0);
  const auto* first = static_cast<const CCoedgeEx*>(top->GetCoedge(0));
  const auto* second = static_cast<const CCoedgeEx*>(top->GetCoedge(1));
  ASSERT_EQ(first->GetTwinCoedge()->Face(), extended->GetFace(2));
  ASSERT_EQ(second->GetTwinCoedge()->Face(), extended->GetFace(2));
  // The wall continued to the plane is 2000 - plane wide there.
  EXPECT_NEAR(first->Edge()->Curve()->Length(), 2000 - plane, 1e-9);
  EXPECT_NEAR(second->Edge()->Curve()->Length(), 0, 1e-12);
  EXPECT_NEAR(second->Curve()->Length(), 0, 1e-12);
  EXPECT_NEAR(second->GetTwinCoedge()->Curve()->Length(), 0, 1e-12);
  EXPECT_NEAR((first->Curve()->EndPoint() - second->Curve()->StartPoint()).Length(), 0, 1e-9);
  EXPECT_NEAR(second->Edge()->Curve()->StartPoint().z, plane, 1e-9);
}

// The half cylinder is lengthened along its axis to the plane; its top arc lies there, on its
// radius, between the two walls' continued edges.
TEST(ExtendBody, HalfCylinderGrowsToThePlane) {
  Body solid(MakeRoundedBlock(200)), target(kCovering());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  const double plane = Access::AidedPlane(builder)->Pos().z;
  Body extended(Access::RunExtendBody(builder));
  ASSERT_TRUE(IsSolid(extended.get(), {6, 12, RoundedBlockVolume(plane)}));
  const CFace* round = extended->GetFace(3);
  EXPECT_GE(round->Surface()->EndV(), plane - 1e-9);
  for (int e : {5, 8, 10}) {
    SCOPED_TRACE("edge " + std::to_string(e));
    const CCurve3d* curve = extended->GetEdge(e)->Curve();
    // The rulings run up to the plane; the arc lies on it.
    const CVec3<double> end = e == 5 ? curve->StartPoint() : curve->EndPoint();
    EXPECT_NEAR(end.z, plane, 1e-9);
    EXPECT_NEAR(std::hypot(end.x - 2000, end.y - 500), 500, 1e-9);
  }
  const CCurve3d* arc = extended->GetEdge(5)->Curve();
  EXPECT_NEAR(arc->Length(), kPi * 500, 1e-6);
}

// Walls of one direction take the extrusion, whatever the aided plane.
TEST(ExtendBody, SharedWallDirectionExtrudes) {
  Body solid(MakeBox(0, 0, 0, 2000, 1000, 1000)), target(kCovering());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  Body extended(Access::RunExtendBody(builder));
  EXPECT_EQ(Access::ExtendAttempts(builder), 0);
  ASSERT_TRUE(
      IsSolid(extended.get(), {6, 12, 2000.0 * 1000 * (1000 + Access::ExtrudeLen(builder))}));
}

// The first attempt finds the walls meeting at the apex (1000, 1000, 1102.5) before the
// plane; the segment from the solid's corner to it crosses the target, so the plane moves to
// 0.2 before the apex and the next attempt reaches it.
TEST(ExtendBody, NarrowingWallMovesThePlaneBeforeItsApex) {
  Body solid(SquareFrustum(kNarrowing)), target(Flat(-1000, -1000, 3000, 3000, 1100)());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  EXPECT_DOUBLE_EQ(Access::AidedPlane(builder)->Pos().z, 1105);
  const double apex = kNarrowing;
  bool retry = false;
  EXPECT_EQ(Access::ExtendOnce(builder, retry), nullptr);
  EXPECT_TRUE(retry);
  const CVec3<double> moved = Access::AidedPlane(builder)->Pos();
  EXPECT_NEAR((moved - CVec3<double>{1000, 1000, apex - 0.2}).Length(), 0, 1e-6);

  Body extended(Access::ExtendOnce(builder, retry));
  ASSERT_NE(extended, nullptr);
  EXPECT_FALSE(retry);
  EXPECT_EQ(Access::ErrorCode(builder), kAttachSuccess);
  ASSERT_TRUE(IsSolid(extended.get(), {6, 12, SquareFrustumVolume(apex, apex - 0.2), 1e-5}));
}

// Walls that meet before the plane where the target cannot reach them (z = 1102.5 below the
// target at 1500): no retry, code 50.
TEST(ExtendBody, NarrowingWallAwayFromTheTargetFails) {
  Body solid(SquareFrustum(kNarrowing)), target(kCovering());
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {0, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  const CVec3<double> plane = Access::AidedPlane(builder)->Pos();
  EXPECT_EQ(Access::RunExtendBody(builder), nullptr);
  EXPECT_EQ(Access::ExtendAttempts(builder), 1);
  EXPECT_EQ(Access::ErrorCode(builder), kAttachNotPossible);
  EXPECT_EQ(Access::AidedPlane(builder)->Pos(), plane);

  GAttachmentBuilder run(solid.get(), 1, target.get(), {0, 0, 1});
  RunOutput out;
  EXPECT_EQ(run.CreateAttachment(&out.raw, &out.track), kAttachNotPossible);
  EXPECT_TRUE(out.Untouched());
}

// A block whose front and back walls lean in (its top is [0, 2000] x [450, 550]) and whose
// left and right walls stand upright, so that each of those narrows to a point at z = 1111.1;
// the attach direction (1, 0, 1) tilts the aided plane. The right wall moves the plane back
// before its point, then the left wall does, and the plane so moved passes under the front
// wall's right end: that wall can no longer be trimmed, the request for another attempt
// stands, and every further attempt fails the same way.
CBrepBody* RidgeBlock() {
  return MakeLoft({{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}},
                  {{0, 450}, {2000, 450}, {2000, 550}, {0, 550}}, 0, 1000);
}

TEST(ExtendBody, RetriesStopAfterTwentyAttempts) {
  Body solid(RidgeBlock()), target(Flat(-1000, -1000, 3000, 2000, 1050)());
  const std::vector<double> before = Fingerprint(*solid);
  GAttachmentBuilder builder(solid.get(), 1, target.get(), {1, 0, 1});
  ASSERT_TRUE(Access::PrepareExtension(builder));
  EXPECT_EQ(Access::RunExtendBody(builder), nullptr);
  EXPECT_EQ(Access::ExtendAttempts(builder), kMaxExtendAttempts);
  EXPECT_EQ(Access::ErrorCode(builder), kAttachNotPossible);
  // Moved twice, to 0.2 · (1, 0, 1) before the left wall's point (0, 500, 1111.1).
  const CPlane* plane = Access::AidedPlane(builder);
  EXPECT_NEAR(plane->Pos().x + plane->Pos().z, 1000 / 0.9 - 0.4, 1e-6);
  EXPECT_EQ(Fingerprint(*solid), before);

  // The classification tries twice only, and ends with no extended body: code 50.
  GAttachmentBuilder run(solid.get(), 1, target.get(), {1, 0, 1});
  CBrepBody* raw = nullptr;
  EXPECT_EQ(run.CreateAttachment(&raw, nullptr), kAttachNotPossible);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(Fingerprint(*solid), before);
}

// A target that meets every extended wall along its whole width covers the solid (mode 1);
// one over half of it leaves the front and back walls partly uncovered and the left wall
// untouched (mode 3). Both already cut through the walls, so both are extended.
TEST(ExtendedCover, TargetAcrossEveryWallCovers) {
  Body solid(SquareFrustum(kSlanted));
  Body whole(Flat(-1000, -1000, 3000, 3000, 900)()), half(Flat(1000, -1000, 3000, 3000, 900)());
  GAttachmentBuilder covered(solid.get(), 1, whole.get(), {0, 0, 1});
  EXPECT_EQ(Access::Classify(covered), kCoverTargetCoversAttach);
  GAttachmentBuilder partial(solid.get(), 1, half.get(), {0, 0, 1});
  EXPECT_EQ(Access::Classify(partial), kCoverPartial);

  // Wall by wall on the extended solid: front (2), right (3), back (4), left (5).
  const CBrepBody* extended = Access::ExtendBody(partial);
  ASSERT_NE(extended, nullptr);
  for (int f = 2; f <= 5; ++f) {
    SCOPED_TRACE("wall " + std::to_string(f));
    EXPECT_TRUE(Access::CoversSideFace(covered, Access::ExtendBody(covered)->GetFace(f)));
    EXPECT_EQ(Access::CoversSideFace(partial, extended->GetFace(f)), f == 3);
  }
  EXPECT_FALSE(Access::CoversSideFace(partial, nullptr));
}

// The aided plane passes through the corner of the enlarged box farthest along the attach
// direction, taken as exactly +Z when it is that within the tolerance, and faces along the
// direction once the attach face's sense is applied.
TEST(AidedPlane, ThroughTheFarthestCornerOfTheEnlargedBox) {
  Body solid(MakeRoundedBlock(200)), target(kCovering());
  struct Case {
    int face;
    CVec3<double> dir;
    CVec3<double> corner;
    CVec3<double> normal;  // unit
  };
  const double tilt = 1e-8;  // within the tolerance of +Z
  for (const Case& c :
       {Case{1, {tilt, 0, 1}, {-5, -5, 105}, CVec3<double>{tilt, 0, 1} * (1 / std::hypot(tilt, 1))},
        Case{1, {1, 0, 1}, {105, -5, 105}, CVec3<double>{1, 0, 1} * std::sqrt(0.5)},
        // The bottom's sense is false: the plane's normal is the direction reversed.
        Case{0, {0, 0, -1}, {-5, -5, -5}, {0, 0, 1}}}) {
    GAttachmentBuilder builder(solid.get(), c.face, target.get(), c.dir);
    ASSERT_TRUE(Access::CheckAttachFace(builder));
    CBox3<double> box;
    box.Add(CVec3<double>{0, 0, 0});
    box.Add(CVec3<double>{100, 100, 100});
    Owned<CPlane> plane(Access::MakeAidedPlane(builder, box));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->Pos(), c.corner);
    EXPECT_NEAR((plane->GetNormal() - c.normal).Length(), 0, 1e-12);
    EXPECT_EQ(box.min, (CVec3<double>{-5, -5, -5}));
    const double d = 110 * std::sqrt(3.0);
    EXPECT_DOUBLE_EQ(plane->EndU(), 5 * d);
    EXPECT_DOUBLE_EQ(plane->StartV(), -5 * d);
  }
}

// The curve work of the extension, on a line of 1000 mm and crossing lines.
TEST(ExtendCurves, CutsByPoints) {
  Body solid(SquareFrustum(kSlanted)), target(kCovering());
  GAttachmentBuilder b(solid.get(), 1, target.get(), {0, 0, 1});
  CLine2d line({0, 0}, {1000, 0});
  // Coinciding points leave the curve as it is (true); a point off it fails.
  EXPECT_TRUE(Access::CutByPoints(b, &line, {300, 0}, {300, 0}));
  EXPECT_DOUBLE_EQ(line.Length(), 1000);
  EXPECT_FALSE(Access::CutByPoints(b, &line, {300, 1}, {700, 0}));
  // Points in either order keep the stretch between them and the curve's direction.
  EXPECT_TRUE(Access::CutByPoints(b, &line, {700, 0}, {300, 0}));
  EXPECT_EQ(line.StartPoint(), (CVec2<double>{300, 0}));
  EXPECT_EQ(line.EndPoint(), (CVec2<double>{700, 0}));

  // In space, coinciding points are no stretch.
  CLine3d edge({0, 0, 0}, {0, 0, 1000});
  EXPECT_FALSE(Access::CutByPoints(b, &edge, {0, 0, 200}, {0, 0, 200}));
  EXPECT_TRUE(Access::CutByPoints(b, &edge, {0, 0, 200}, {0, 0, 900}));
  EXPECT_DOUBLE_EQ(edge.Length(), 700);
}

TEST(ExtendCurves, NeighboursCrossUnlessTheyOnlyShareTheirFarEnds) {
  Body solid(SquareFrustum(kSlanted)), target(kCovering());
  GAttachmentBuilder b(solid.get(), 1, target.get(), {0, 0, 1});
  CVec2<double> point;
  // before runs up from the apex, after comes back down to it: a triangle.
  const CLine2d up({500, 0}, {0, 1000}), down({1000, 1000}, {500, 0});
  EXPECT_FALSE(Access::NeighboursCross(b, &up, &down, point));
  // Converging walls cross between their ends.
  const CLine2d left({0, 0}, {600, 1200}), right({400, 1200}, {1000, 0});
  EXPECT_TRUE(Access::NeighboursCross(b, &left, &right, point));
  EXPECT_NEAR((point - CVec2<double>{500, 1000}).Length(), 0, 1e-9);
  // Parallel walls never do.
  const CLine2d a({0, 0}, {0, 1000}), c({1000, 1000}, {1000, 0});
  EXPECT_FALSE(Access::NeighboursCross(b, &a, &c, point));
}

// Of a line's crossings with a half circle, the one first or last along the circle.
TEST(ExtendCurves, IntersectionByParameterOnTheSecondCurve) {
  Body solid(SquareFrustum(kSlanted)), target(kCovering());
  GAttachmentBuilder b(solid.get(), 1, target.get(), {0, 0, 1});
  const CLine2d chord({-2000, 300}, {2000, 300});
  const CArc2d upper({0, 0}, 500, 0, kPi);  // counter-clockwise from (500, 0)
  double t = 0, s = 0;
  ASSERT_TRUE(Access::IntersectionAlong(b, &chord, &upper, t, s, false));
  EXPECT_NEAR((chord.GetPoint(t) - CVec2<double>{400, 300}).Length(), 0, 1e-9);
  EXPECT_NEAR((upper.GetPoint(s) - CVec2<double>{400, 300}).Length(), 0, 1e-9);
  ASSERT_TRUE(Access::IntersectionAlong(b, &chord, &upper, t, s, true));
  EXPECT_NEAR((chord.GetPoint(t) - CVec2<double>{-400, 300}).Length(), 0, 1e-9);
  const CLine2d above({-2000, 600}, {2000, 600});
  EXPECT_FALSE(Access::IntersectionAlong(b, &above, &upper, t, s, false));
}

TEST(ExtendCurves, TwinFaceIsTheFaceAcross) {
  Body solid(SquareFrustum(kSlanted)), target(kCovering());
  GAttachmentBuilder b(solid.get(), 1, target.get(), {0, 0, 1});
  CCoedge* top = solid->GetFace(1)->GetLoop(0)->GetCoedge(0);
  CCoedgeEx* twin = nullptr;
  EXPECT_EQ(Access::TwinFace(b, top, &twin), solid->GetFace(2));  // the front wall
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->Face(), solid->GetFace(2));
  EXPECT_EQ(Access::TwinFace(b, nullptr, &twin), nullptr);
  EXPECT_EQ(twin, nullptr);
}

}  // namespace
}  // namespace ormo::test
