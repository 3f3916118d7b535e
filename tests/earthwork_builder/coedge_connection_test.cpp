// Joining consecutive coedges, the direction predicates of curves and the refit of surface
// ranges and edge curves.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;
using Pt = CVec2<double>;

// A builder whose members the predicates do not read.
class ConnectionTest : public ::testing::Test {
 protected:
  ConnectionTest()
      : polygon(test::MakeSquare(10.0)),
        builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr),
        access(builder) {}

  // A chain of two coedges on the segments a0 -> a1 and b0 -> b1.
  void Chain(Pt a0, Pt a1, Pt b0, Pt b1) {
    list.reset(new CCoedgeList());
    list->AddCurve(new CLine2d(a0, a1), false);
    list->AddCurve(new CLine2d(b0, b1), false);
  }
  CCoedge* A() const { return list->GetCoedge(0); }
  CCoedge* B() const { return list->GetCoedge(1); }
  Pt EndOfA() const { return A()->Curve()->EndPoint(); }
  Pt StartOfB() const { return B()->Curve()->StartPoint(); }

  Owned<CPolygon> polygon;
  Builder builder;
  GEarthworkSlopeBuilderTestAccess access;
  Owned<CCoedgeList> list;
};

::testing::AssertionResult Near(Pt p, Pt q, double tol = 1e-9) {
  if ((p - q).Length() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << p.x << ", " << p.y << ") is not (" << q.x << ", " << q.y << ")";
}

TEST_F(ConnectionTest, CoedgesThatMeetAreJoinedUnchanged) {
  Chain({0, 0}, {1, 0}, {1, 0}, {1, 1});
  EXPECT_TRUE(access.ConnectCoes(A(), B()));
  EXPECT_TRUE(access.ConnectCoes(A(), B(), true));
  EXPECT_TRUE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
  EXPECT_EQ(StartOfB(), Pt(1, 0));
  EXPECT_EQ(A()->Curve()->StartPoint(), Pt(0, 0));
  EXPECT_EQ(B()->Curve()->EndPoint(), Pt(1, 1));
}

TEST_F(ConnectionTest, RightAngleWithAGapMeetsAtTheCrossing) {
  Chain({0, 0}, {1, 0}, {1.1, 0.1}, {1.1, 1});
  EXPECT_TRUE(access.ConnectCoes(A(), B()));
  EXPECT_TRUE(Near(EndOfA(), {1.1, 0}));
  EXPECT_TRUE(Near(StartOfB(), {1.1, 0}));
  EXPECT_TRUE(Near(A()->Curve()->StartPoint(), {0, 0}));
}

TEST_F(ConnectionTest, ParallelAndOppositeEndsAreRefused) {
  Chain({0, 0}, {1, 0}, {1.1, 0}, {2, 0});
  EXPECT_FALSE(access.ConnectCoes(A(), B()));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
  Chain({0, 0}, {1, 0}, {1, 0.1}, {0, 0.1});
  EXPECT_FALSE(access.ConnectCoes(A(), B()));
  EXPECT_EQ(StartOfB(), Pt(1, 0.1));
}

TEST_F(ConnectionTest, ByEndFormJoinsCollinearEnds) {
  // The joint is the point of the overlap nearest to a's end (byEnd) or to b's start.
  Chain({0, 0}, {1, 0}, {1.1, 0}, {2, 0});
  CCurve2d* oldA = A()->Curve();
  EXPECT_TRUE(access.ConnectCoes(A(), B(), true));
  EXPECT_NE(A()->Curve(), oldA);  // trimmed copies replace the curves
  EXPECT_TRUE(Near(EndOfA(), {1, 0}));
  EXPECT_TRUE(Near(StartOfB(), {1, 0}));
  Chain({0, 0}, {1, 0}, {1.1, 0}, {2, 0});
  EXPECT_TRUE(access.ConnectCoes(A(), B(), false));
  EXPECT_TRUE(Near(EndOfA(), {1.1, 0}));
  EXPECT_TRUE(Near(StartOfB(), {1.1, 0}));
  // Parallel lines apart are tried and do not meet: nothing changes.
  Chain({0, 0}, {1, 0}, {1, 0.1}, {0, 0.1});
  EXPECT_FALSE(access.ConnectCoes(A(), B(), true));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
  EXPECT_EQ(StartOfB(), Pt(1, 0.1));
}

struct TangentCase {
  const char* name;
  double sine;   // of the angle between the ends
  double reach;  // how far a must be extended to the crossing, in gaps
  bool joined;
};

class NearlyTangentTest : public ConnectionTest,
                          public ::testing::WithParamInterface<TangentCase> {};

TEST_P(NearlyTangentTest, ExtensionIsBoundedByTheGap) {
  // a runs along y = 0 to (1, 0); b comes down at the given sine and crosses y = 0 at
  // x = 1 + reach * gap. Below sin 0.01 the curves are extended by at most 100 gaps and a
  // margin of a few ten-thousandths.
  const TangentCase& c = GetParam();
  const double gap = 0.001;
  const double cosine = std::sqrt(1 - c.sine * c.sine);
  const double x = c.reach * gap;
  // b's start S = X - s d with |S - (1, 0)| = gap: (x - s cos)^2 + (s sin)^2 = gap^2.
  const double s = x * cosine - std::sqrt(gap * gap - x * x * c.sine * c.sine);
  const Pt start{1 + x - s * cosine, s * c.sine};
  ASSERT_NEAR((start - Pt(1, 0)).Length(), gap, 1e-12);
  Chain({0, 0}, {1, 0}, start, start + Pt(cosine, -c.sine) * 2.0);
  EXPECT_EQ(access.ConnectCoes(A(), B()), c.joined);
  if (c.joined) {
    EXPECT_TRUE(Near(EndOfA(), {1 + x, 0}, 1e-7));
    EXPECT_TRUE(Near(StartOfB(), {1 + x, 0}, 1e-7));
  } else {
    EXPECT_EQ(EndOfA(), Pt(1, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(Sines, NearlyTangentTest,
                         ::testing::Values(TangentCase{"WithinTheBound", 0.005, 99.0, true},
                                           TangentCase{"BeyondTheBound", 0.005, 102.0, false},
                                           TangentCase{"SteeperReachesFarther", 0.02, 49.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  double length;  // of b; a is 1.25 times as long
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class JoinAtEverySizeTest : public ConnectionTest,
                            public ::testing::WithParamInterface<SizeCase> {};

// a runs along y = 0 to (1.25 L, 0); b crosses y = 0 at 60 degrees just past a's end, and starts
// 1.2e-6 before the crossing: the overshoot a trimmed intersection branch has. The by-end join
// compares within g_DistEpsilon times the shorter length, so at building sizes its tolerance
// (1.2e-4 for L = 120) is wider than an absolute extension margin of 0.0001; b's extended start
// then lay within it of a and was taken for the joint, leaving the ends 9e-5 apart. The joint is
// the crossing at every size, whichever end the overlap is measured from.
TEST_P(JoinAtEverySizeTest, ByEndJoinMeetsAtTheCrossing) {
  const double length = GetParam().length;
  const Pt d{0.5, -std::sqrt(0.75)};
  const Pt crossing{1.25 * length + 5e-7, 0};
  const Pt start = crossing - d * 1.2e-6;
  Chain({0, 0}, {1.25 * length, 0}, start, crossing + d * length);
  ASSERT_GT((start - EndOfA()).Length(), g_DistEpsilon);
  EXPECT_TRUE(access.ConnectCoes(A(), B(), true));
  EXPECT_TRUE(Near(EndOfA(), crossing, 1e-9 * length));
  EXPECT_TRUE(Near(StartOfB(), crossing, 1e-9 * length));
  Chain({0, 0}, {1.25 * length, 0}, start, crossing + d * length);
  EXPECT_TRUE(access.ConnectCoes(A(), B(), false));
  EXPECT_TRUE(Near(EndOfA(), crossing, 1e-9 * length));
  EXPECT_TRUE(Near(StartOfB(), crossing, 1e-9 * length));
}

INSTANTIATE_TEST_SUITE_P(Lengths, JoinAtEverySizeTest,
                         ::testing::Values(SizeCase{"Model12", 12}, SizeCase{"Model120", 120},
                                           SizeCase{"Model1200", 1200},
                                           SizeCase{"Model12000", 12000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, WithoutExtensionCurvesSharingBothEndsAreRefused) {
  Chain({0, 0}, {1, 0}, {0, 0}, {1, 0});
  EXPECT_FALSE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
  EXPECT_EQ(StartOfB(), Pt(0, 0));
}

TEST_F(ConnectionTest, WithoutExtensionOvershootIsTrimmedAtTheCrossing) {
  Chain({0, 0}, {1.05, 0}, {1, -0.05}, {1, 1});
  EXPECT_TRUE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_TRUE(Near(EndOfA(), {1, 0}));
  EXPECT_TRUE(Near(StartOfB(), {1, 0}));
}

TEST_F(ConnectionTest, WithoutExtensionCommonStartTrimsTheLongerCurve) {
  Chain({0, 0}, {1, 0}, {0, 0}, {2, 0});
  EXPECT_TRUE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_TRUE(Near(StartOfB(), {1, 0}));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
}

TEST_F(ConnectionTest, WithoutExtensionMissRestoresTheCurves) {
  Chain({0, 0}, {1, 0}, {2, 1}, {3, 1});
  EXPECT_FALSE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
  EXPECT_EQ(StartOfB(), Pt(2, 1));
}

// a, 0.0018 long, runs up to 1e-6 past the crossing with b, whose start lies 7e-4 beyond it:
// the inserted piece where two faces meet above a cone that closes below the top. A gap that
// wide on a curve that short is no joint: both are trimmed to the crossing.
TEST_F(ConnectionTest, WithoutExtensionShortCurveIsTrimmedAcrossAGapOfItsOwnSize) {
  Chain({0, 0}, {0, 0.0018 + 1e-6}, {7e-4, 0.0018}, {-48, 0.0018});
  EXPECT_TRUE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_TRUE(Near(EndOfA(), {0, 0.0018}, 1e-12));
  EXPECT_TRUE(Near(StartOfB(), {0, 0.0018}, 1e-12));
  EXPECT_EQ(B()->Curve()->EndPoint(), Pt(-48, 0.0018));
}

// Two crossings of the curves as they are (an arc dipping through a line) give no single joint:
// refused, nothing changes.
TEST_F(ConnectionTest, WithoutExtensionTwoCrossingsAreRefused) {
  list.reset(new CCoedgeList());
  list->AddCurve(new CLine2d({0, 0}, {1, 0}), false);
  list->AddCurve(new CArc2d(Pt(1, 0.05), Pt(0.1, 0.3), Pt(0.55, -0.2)), false);
  EXPECT_FALSE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_EQ(EndOfA(), Pt(1, 0));
  EXPECT_TRUE(Near(StartOfB(), {1, 0.05}, 1e-12));
}

class JoinWithoutExtensionAtEverySizeTest : public ConnectionTest,
                                            public ::testing::WithParamInterface<SizeCase> {};

// a runs along y = 0 past the crossing with b by 0.007; b, L long, starts 1e-6 above a and goes
// down at sine 0.94. Both lines are extended by g_DistEpsilon times the shorter length, which is
// also the tolerance they are met with: from L = 115 up b's extended start lies within it of a
// and is met there too, besides the crossing. The joint is the crossing at every size.
TEST_P(JoinWithoutExtensionAtEverySizeTest, JoinIsTheCrossing) {
  const double length = GetParam().length;
  const Pt d{0.35, -std::sqrt(1 - 0.35 * 0.35)};
  const Pt start{4.3 * length, 1e-6};
  const Pt crossing = start + d * (1e-6 / -d.y);
  Chain({0, 0}, {crossing.x + 0.007, 0}, start, start + d * length);
  EXPECT_TRUE(access.ConnectCoesWithoutExt(A(), B()));
  EXPECT_TRUE(Near(EndOfA(), crossing, 1e-9 * length));
  EXPECT_TRUE(Near(StartOfB(), crossing, 1e-9 * length));
}

INSTANTIATE_TEST_SUITE_P(Lengths, JoinWithoutExtensionAtEverySizeTest,
                         ::testing::Values(SizeCase{"Model11", 11.5}, SizeCase{"Model115", 115},
                                           SizeCase{"Model1150", 1150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, LoopWithoutExtensionTriesEveryPair) {
  // The first joint overshoots and is trimmed; the joint (4, 4) -> (0, 4) misses entirely.
  const std::vector<Pt> pts{{0, 0}, {4.05, 0}, {4, -0.05}, {4, 4}, {0, 4}, {0, 0}};
  Owned<CLoop> loop(new CLoop());
  loop->AddCurve(new CLine2d(pts[0], pts[1]), false);
  loop->AddCurve(new CLine2d(pts[2], pts[3]), false);
  loop->AddCurve(new CLine2d({1, 5}, {0, 5}), false);
  loop->AddCurve(new CLine2d({0, 4}, {0, 0}), false);
  EXPECT_FALSE(access.ConnectLoopWithoutExt(loop.get()));
  EXPECT_TRUE(Near(loop->GetCurve(0)->EndPoint(), {4, 0}));
  EXPECT_TRUE(Near(loop->GetCurve(1)->StartPoint(), {4, 0}));
  Owned<CLoop> empty(new CLoop());
  EXPECT_TRUE(access.ConnectLoopWithoutExt(empty.get()));
}

struct PointCase {
  const char* name;
  Pt point;
  bool on;
};

class PointOnCurveTest : public ConnectionTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointOnCurveTest, OvershootInParameterDistanceRelativeToLength) {
  // The line is 10 long; tolerance 0.01.
  Owned<CLine2d> line(new CLine2d({0, 0}, {10, 0}));
  EXPECT_EQ(access.PointOnCurve(GetParam().point, line.get(), 0.01), GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Points, PointOnCurveTest,
                         ::testing::Values(PointCase{"OvershootWithin", {10.005, 0}, true},
                                           PointCase{"OvershootBeyond", {10.02, 0}, false},
                                           // 0.05 off is 0.005 of the length.
                                           PointCase{"OffByHalfTheRelative", {5, 0.05}, true},
                                           PointCase{"OffByTwiceTheRelative", {5, 0.2}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionTest, SameUpDirsCountsLevelAsRising) {
  Owned<CLine3d> level(new CLine3d({0, 0, 1}, {1, 0, 1}));
  Owned<CLine3d> rising(new CLine3d({0, 0, 0}, {1, 0, 1}));
  Owned<CLine3d> falling(new CLine3d({0, 0, 1}, {1, 0, 0}));
  EXPECT_TRUE(access.SameUpDirs(level.get(), rising.get()));
  EXPECT_FALSE(access.SameUpDirs(level.get(), falling.get()));
  EXPECT_FALSE(access.SameUpDirs(rising.get(), falling.get()));
}

TEST_F(ConnectionTest, SameDirsOfPlanarCurves) {
  Owned<CLine2d> c1(new CLine2d({0, 0}, {1, 0}));
  Owned<CLine2d> same(new CLine2d({0, 0}, {1, 0}));
  Owned<CLine2d> reversed(new CLine2d({1, 0}, {0, 0}));
  // Head to tail: decided by the tangents at the common point (45 degrees).
  Owned<CLine2d> onward(new CLine2d({1, 0}, {2, 1}));
  Owned<CLine2d> backward(new CLine2d({2, 1}, {1, 0}));
  // Apart: decided by the tangents at the nearer end.
  Owned<CLine2d> parallel(new CLine2d({0, 1}, {1, 1}));
  Owned<CLine2d> antiparallel(new CLine2d({1, 1}, {0, 1}));
  EXPECT_TRUE(access.SameDirs(c1.get(), same.get()));
  EXPECT_FALSE(access.SameDirs(c1.get(), reversed.get()));
  EXPECT_TRUE(access.SameDirs(c1.get(), onward.get()));
  EXPECT_FALSE(access.SameDirs(c1.get(), backward.get()));
  EXPECT_TRUE(access.SameDirs(c1.get(), parallel.get()));
  EXPECT_FALSE(access.SameDirs(c1.get(), antiparallel.get()));
  EXPECT_FALSE(access.SameDirs(c1.get(), static_cast<CCurve2d*>(nullptr)));
}

TEST_F(ConnectionTest, SameDirsOfSpaceCurves) {
  Owned<CLine3d> c1(new CLine3d({0, 0, 0}, {1, 0, 0}));
  Owned<CLine3d> reversed(new CLine3d({1, 0, 0}, {0, 0, 0}));
  Owned<CLine3d> onward(new CLine3d({1, 0, 0}, {2, 0, 1}));
  Owned<CLine3d> backward(new CLine3d({2, 0, 1}, {1, 0, 0}));
  Owned<CLine3d> parallel(new CLine3d({0, 1, 1}, {1, 1, 1}));
  Owned<CLine3d> antiparallel(new CLine3d({1, 1, 1}, {0, 1, 1}));
  EXPECT_FALSE(access.SameDirs(c1.get(), reversed.get()));
  EXPECT_TRUE(access.SameDirs(c1.get(), onward.get()));
  EXPECT_FALSE(access.SameDirs(c1.get(), backward.get()));
  EXPECT_TRUE(access.SameDirs(c1.get(), parallel.get()));
  EXPECT_FALSE(access.SameDirs(c1.get(), antiparallel.get()));
}

// A face on the surface bounded by the rectangle [u0, u1] x [v0, v1] of its parameters.
CFace* RectangleFace(CSurface* surface, double u0, double u1, double v0, double v1) {
  CFace* face = new CFace(surface, false);
  const std::vector<Pt> pts{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  face->AddLoop(test::MakeLineLoop(pts));
  return face;
}

TEST_F(ConnectionTest, ShrinkFaceRangeFitsAPlaneToItsFace) {
  const double eps = g_DistEpsilon;
  CFace* face = RectangleFace(new CPlane(), 2, 5, 1, 3);
  Owned<CFace> hold(face);
  access.ShrinkFaceRange(face);
  const CBox2<double> range = face->Surface()->GetRangeUV();
  EXPECT_DOUBLE_EQ(range.min.x, 2 - eps);
  EXPECT_DOUBLE_EQ(range.max.x, 5 + eps);
  EXPECT_DOUBLE_EQ(range.min.y, 1 - eps);
  EXPECT_DOUBLE_EQ(range.max.y, 3 + eps);
}

TEST_F(ConnectionTest, ShrinkFaceRangeLeavesASurfaceTheFaceReachesOutOf) {
  // The unit cone has v in [0, 1]; a face reaching below z = 0 does not widen its v range
  // downward, so the face's box sticks out and the range stays.
  CFace* below = RectangleFace(new CBevel(), 1, 2, -0.5, 0.5);
  Owned<CFace> holdBelow(below);
  access.ShrinkFaceRange(below);
  EXPECT_DOUBLE_EQ(below->Surface()->StartV(), 0.0);
  EXPECT_DOUBLE_EQ(below->Surface()->EndV(), 1.0);
  EXPECT_DOUBLE_EQ(below->Surface()->StartU(), 0.0);
  EXPECT_DOUBLE_EQ(below->Surface()->EndU(), 2 * kPi);
  // Inside, the same cone is cut to the face.
  CFace* inside = RectangleFace(new CBevel(), 1, 2, 0.2, 0.5);
  Owned<CFace> holdInside(inside);
  access.ShrinkFaceRange(inside);
  EXPECT_NEAR(inside->Surface()->StartU(), 1 - g_DistEpsilon, 1e-12);
  EXPECT_NEAR(inside->Surface()->EndV(), 0.5 + g_DistEpsilon, 1e-12);
}

TEST_F(ConnectionTest, UpdateFaceRangeWidensAPlaneToItsCurves) {
  CPlane* plane = new CPlane();
  plane->SetRangeU(0, 1);
  plane->SetRangeV(0, 1);
  CFace* face = RectangleFace(plane, 0.5, 3, -2, 0.5);
  Owned<CFace> hold(face);
  access.UpdateFaceRange(face);
  const CBox2<double> range = face->Surface()->GetRangeUV();
  EXPECT_DOUBLE_EQ(range.min.x, 0.0);
  EXPECT_DOUBLE_EQ(range.max.x, 3.0);
  EXPECT_DOUBLE_EQ(range.min.y, -2.0);
  EXPECT_DOUBLE_EQ(range.max.y, 1.0);
}

TEST_F(ConnectionTest, UpdateEdgeCurveFollowsTheCoedgeInTheEdgeDirection) {
  // A unit square face on z = 0 in a body; its first coedge is moved to y = -0.5 and the edge
  // takes the image, running the way the old edge ran.
  CBrepBody* body = new CBrepBody();
  Owned<CBrepBody> hold(body);
  CFace* face = RectangleFace(new CPlane(), 0, 1, 0, 1);
  face->SetSameDir(true);
  access.AddNewFaceToBody(body, face, nullptr);
  CCoedgeEx* coedge = face->GetCoedgeEx(0, 0);
  CEdge* edge = body->GetEdge(coedge->GetEdgeIndex());
  const CVec3<double> oldTangent = edge->Curve()->StartVt();
  coedge->SetCurve(new CLine2d({-0.5, -0.5}, {1.5, -0.5}));
  access.UpdateEdgeCurve(coedge);
  const CCurve3d* curve = edge->Curve();
  EXPECT_NEAR(curve->Length(), 2.0, 1e-12);
  EXPECT_NEAR(curve->StartPoint().y, -0.5, 1e-12);
  EXPECT_GT(curve->StartVt() * oldTangent, 0.0);
}

}  // namespace
}  // namespace ormo
