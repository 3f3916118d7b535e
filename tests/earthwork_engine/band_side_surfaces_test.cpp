// The side and extra surfaces of a band on the band fixtures: which coedges get which
// surface, and that each surface carries its face between the band's bottom and top curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "earthwork_engine/band_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::BandRun;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

std::string KeyText(const CoedgeKey& k) {
  return "(" + std::to_string(k.first) + "," + std::to_string(k.second) + ")";
}

// The (u, v) of the surface point nearest to p, and whether that point is p (within tol) and
// lies inside the surface's parameter box (within tol; only v at a cone's apex, where every u
// gives the same point).
::testing::AssertionResult CoversPoint(const CSurface& surface, const V3& p, double tol,
                                       bool apex = false) {
  double u = 0, v = 0;
  if (!surface.GetNearestUV(p, u, v, 1e-12)) return ::testing::AssertionFailure() << "no (u, v)";
  const double d = (surface.GetPoint(u, v) - p).Length();
  const bool inside = (apex || (u >= surface.StartU() - tol && u <= surface.EndU() + tol)) &&
                      v >= surface.StartV() - tol && v <= surface.EndV() + tol;
  if (d <= tol && inside) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "point (" << p.x << ", " << p.y << ", " << p.z << ") at distance " << d
         << ", (u, v) = (" << u << ", " << v << ") in [" << surface.StartU() << ", "
         << surface.EndU() << "] x [" << surface.StartV() << ", " << surface.EndV() << "]";
}

// Points of the curve at fractions of its range, placed in the frame.
std::vector<V3> Placed(const CCoord3<double>& frame, const CCurve2d& curve) {
  std::vector<V3> points;
  for (double f : {0.0, 0.1, 0.5, 0.9, 1.0})
    points.push_back(
        frame.LocalToWorld(curve.GetPoint(curve.StartT() + f * (curve.EndT() - curve.StartT()))));
  return points;
}

V3 Normal(const CSurface& plane) { return static_cast<const CPlane&>(plane).GetNormal(); }

// ---------------------------------------------------------------------------------------------
// Every fixture, upright and in a tilted frame far from the origin

struct SurfacesCase {
  const char* name;
  int fixture;
  bool tilted;
};

void PrintTo(const SurfacesCase& c, std::ostream* os) { *os << c.name; }

class BandSideSurfaces : public ::testing::TestWithParam<SurfacesCase> {};

// Each coedge with a face in the band has a side surface through its bottom curve; those that
// reach the top also pass through their image (or both split pieces); caps and the circle that
// opens (its surface comes after its seam is aligned) are the exceptions.
TEST_P(BandSideSurfaces, FacesBetweenBottomAndTop) {
  const SurfacesCase& c = GetParam();
  const CCoord3<double> frame = c.tilted ? test::TiltedFrame() : CCoord3<double>();
  BandRun run(test::GetBandFixture(c.fixture), frame);
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  const CCoord3<double>& A = run.engine.bandFrameA;
  const CCoord3<double>& B = run.engine.bandFrameB;
  const double tol = 1e-7;
  for (int l = 0; l < run.Bottom()->LoopCount(); ++l) {
    const int n = run.Bottom()->GetLoop(l)->CoedgeCount();
    const bool cap = run.engine.IsCollapsingLoop(run.states, l);
    for (int j = 0; j < n; ++j) {
      const CoedgeKey k{l, j};
      const BandCoedgeState state = run.states[k];
      const CSurface* surface = TableSurface(run.sideSurfaces, k);
      if (cap || (n == 1 && state.edgeKind == kEdgeCircleChange)) {
        EXPECT_EQ(surface != nullptr, cap && j == 0) << KeyText(k);
        continue;
      }
      ASSERT_NE(surface, nullptr) << KeyText(k);
      for (const V3& p : Placed(A, *run.BottomCurve(k)))
        EXPECT_TRUE(CoversPoint(*surface, p, tol)) << KeyText(k);
      std::vector<CoedgeKey> tops;
      CoedgeKey image;
      if (state.edgeKind == kEdgeKept && run.engine.BandImage(k, image)) tops = {image};
      if (state.edgeKind == kEdgeSplit)
        tops = {run.engine.splitPieces[k].first, run.engine.splitPieces[k].second};
      for (const CoedgeKey& top : tops)
        for (const V3& p : Placed(B, *run.TopCurve(top)))
          EXPECT_TRUE(CoversPoint(*surface, p, tol)) << KeyText(k) << " top " << KeyText(top);
      // A face that ends in a point ends at its seam point.
      if (state.edgeKind == kEdgeVanishes || state.edgeKind == kEdgeReversed) {
        const V3* X = run.engine.FindSeamPoint(k);
        ASSERT_NE(X, nullptr) << KeyText(k);
        EXPECT_TRUE(CoversPoint(*surface, *X, tol, surface->Type() == kSurfaceCone)) << KeyText(k);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BandSideSurfaces,
    ::testing::Values(SurfacesCase{"F1", 1, false}, SurfacesCase{"F2", 2, false},
                      SurfacesCase{"F3", 3, false}, SurfacesCase{"F4", 4, false},
                      SurfacesCase{"F5", 5, false}, SurfacesCase{"F6", 6, false},
                      SurfacesCase{"F7", 7, false}, SurfacesCase{"F8", 8, false},
                      SurfacesCase{"F9", 9, false}, SurfacesCase{"F1Tilted", 1, true},
                      SurfacesCase{"F2Tilted", 2, true}, SurfacesCase{"F3Tilted", 3, true},
                      SurfacesCase{"F4Tilted", 4, true}, SurfacesCase{"F5Tilted", 5, true},
                      SurfacesCase{"F8Tilted", 8, true}, SurfacesCase{"F9Tilted", 9, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Caps of loops that close inside the band

TEST(BandSideSurfaces, ClosingCircleIsCappedFromAbove) {
  BandRun run(test::GetBandFixture(7));
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  const CSurface* cap = TableSurface(run.sideSurfaces, {1, 0});
  ASSERT_NE(cap, nullptr);
  ASSERT_EQ(cap->Type(), kSurfacePlane);
  EXPECT_VEC_NEAR(Normal(*cap), (V3{0, 0, -1}), 1e-12);
  const double s = run.engine.currentInterval->Start();
  EXPECT_NEAR(static_cast<const CPlane*>(cap)->Pos().z, 10 * s, 1e-12);
  // Over the circle's box: u along X, v along -Y.
  const double r = 5 - 10 * s;
  EXPECT_NEAR(cap->StartU(), 50 - r, 1e-9);
  EXPECT_NEAR(cap->EndU(), 50 + r, 1e-9);
  EXPECT_NEAR(cap->StartV(), -50 - r, 1e-9);
  EXPECT_NEAR(cap->EndV(), -50 + r, 1e-9);
  EXPECT_TRUE(run.engine.seamPoints.empty());
  EXPECT_TRUE(run.extraSurfaces.empty());
}

TEST(BandSideSurfaces, CollapsingLoopIsOneCapOverTheBottom) {
  for (int fixture : {6, 9}) {
    BandRun run(test::GetBandFixture(fixture));
    run.SelectBand(0);
    run.RunToSeamPoints();
    ASSERT_TRUE(run.engine.ok) << fixture;
    const CSurface* cap = TableSurface(run.sideSurfaces, {1, 0});
    ASSERT_NE(cap, nullptr) << fixture;
    ASSERT_EQ(cap->Type(), kSurfacePlane);
    EXPECT_VEC_NEAR(Normal(*cap), (V3{0, 0, 1}), 1e-12);
    const CBox2<double> box = run.Bottom()->Box();
    EXPECT_DOUBLE_EQ(cap->StartU(), box.min.x);
    EXPECT_DOUBLE_EQ(cap->EndU(), box.max.x);
    EXPECT_DOUBLE_EQ(cap->StartV(), box.min.y);
    EXPECT_DOUBLE_EQ(cap->EndV(), box.max.y);
    EXPECT_NEAR(box.min.x, -0.5, 1e-3);
    for (int j = 1; j < 4; ++j) EXPECT_EQ(run.sideSurfaces.count({1, j}), 0u) << fixture;
    EXPECT_TRUE(run.engine.seamPoints.empty());
  }
}

// The outer circle of F9 stays a full circle: a cone between its bottom and top circles.
TEST(BandSideSurfaces, FullCircleGetsACone) {
  BandRun run(test::GetBandFixture(9));
  run.SelectBand(0);
  run.RunToSeamPoints();
  const CSurface* cone = TableSurface(run.sideSurfaces, {0, 0});
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->Type(), kSurfaceCone);
  for (const V3& p : Placed(run.engine.bandFrameA, *run.BottomCurve({0, 0})))
    EXPECT_TRUE(CoversPoint(*cone, p, 1e-7));
  for (const V3& p : Placed(run.engine.bandFrameB, *run.TopCurve({0, 0})))
    EXPECT_TRUE(CoversPoint(*cone, p, 1e-7));
}

// ---------------------------------------------------------------------------------------------
// Extra surfaces

// The connector at (5, 0) gets the vertical triangle from the corner up to it: x = 5.
TEST(BandSideSurfaces, InsertedCornerGetsAnExtraPlane) {
  BandRun run(test::GetBandFixture(5));
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  EXPECT_EQ(run.extraSurfaces.size(), 1u);
  const CSurface* extra = TableSurface(run.extraSurfaces, {0, 1});
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->Type(), kSurfacePlane);
  EXPECT_NEAR(std::fabs(Normal(*extra).x), 1, 1e-12);
  EXPECT_NEAR(static_cast<const CPlane*>(extra)->Pos().x, 5, 1e-12);
  // It covers the corner and the connector, lengthened at both ends.
  EXPECT_TRUE(CoversPoint(*extra, V3{5, 0, 0}, 1e-9));
  const CCurve2d* connector = run.TopCurve(run.engine.cornerPartners[{0, 1}]);
  for (const V3& p : Placed(run.engine.bandFrameB, *connector))
    EXPECT_TRUE(CoversPoint(*extra, p, 1e-9));
  EXPECT_NE(TableSurface(run.sideSurfaces, {0, 1}), nullptr);
}

// The reversed line: below its seam point the side face, above it the extra face, both on the
// line's vertical plane x = 5.
TEST(BandSideSurfaces, ReversedLineSplitsAtItsSeamPoint) {
  BandRun run(test::GetBandFixture(3));
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  const CSurface* side = TableSurface(run.sideSurfaces, {0, 3});
  const CSurface* extra = TableSurface(run.extraSurfaces, {0, 3});
  ASSERT_NE(side, nullptr);
  ASSERT_NE(extra, nullptr);
  const V3* X = run.engine.FindSeamPoint({0, 3});
  ASSERT_NE(X, nullptr);
  for (const CSurface* plane : {side, extra}) {
    ASSERT_EQ(plane->Type(), kSurfacePlane);
    EXPECT_NEAR(std::fabs(Normal(*plane).x), 1, 1e-9);
    EXPECT_NEAR(static_cast<const CPlane*>(plane)->Pos().x, 5, 1e-9);
    EXPECT_TRUE(CoversPoint(*plane, *X, 1e-9));
  }
  for (const V3& p : Placed(run.engine.bandFrameA, *run.BottomCurve({0, 3})))
    EXPECT_TRUE(CoversPoint(*side, p, 1e-9));
  for (const V3& p : Placed(run.engine.bandFrameB, *run.TopCurve({0, 3})))
    EXPECT_TRUE(CoversPoint(*extra, p, 1e-9));
}

// The arc that closes to its centre: a cone whose apex is its seam point.
TEST(BandSideSurfaces, ClosingArcIsAConeToItsCentre) {
  BandRun run(test::GetBandFixture(2));
  run.SelectBand(0);
  run.RunToSeamPoints();
  ASSERT_TRUE(run.engine.ok);
  const CSurface* surface = TableSurface(run.sideSurfaces, {0, 2});
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->Type(), kSurfaceCone);
  const CBevel* cone = static_cast<const CBevel*>(surface);
  double radius = 0, apex = 0;
  ASSERT_TRUE(cone->IsCircular(radius, apex));
  const CBevel::BevelStru stru = cone->GetBevelStru();
  const V3* X = run.engine.FindSeamPoint({0, 2});
  ASSERT_NE(X, nullptr);
  EXPECT_VEC_NEAR(stru.frame.origin + stru.frame.Z * apex, *X, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Lengthening towards touching corners

// With a touch at the start of coedge 0, the last coedge of the loop (whose next is coedge 0)
// is lengthened past its end, and coedge 0 before its start.
TEST(BandSideSurfaces, LastCoedgeLengthensTowardsCoedgeZero) {
  for (const bool touch : {false, true}) {
    BandRun run(test::GetBandFixture(1));
    run.SelectBand(0);
    run.Classify();
    ASSERT_TRUE(run.engine.ok);
    if (touch) run.states[{0, 0}].cornerKind = kCornerTouch;
    run.BuildSurfaces();
    ASSERT_TRUE(run.engine.ok);
    const CCoord3<double>& A = run.engine.bandFrameA;
    const CCurve2d* last = run.BottomCurve({0, 4});
    const CCurve2d* first = run.BottomCurve({0, 0});
    // Half the lengthening beyond each end.
    const V2 pastLast = last->EndPoint() + last->EndVt() * (last->Length() / 20);
    const V2 beforeFirst = first->StartPoint() - first->StartVt() * (first->Length() / 20);
    EXPECT_EQ(CoversPoint(*TableSurface(run.sideSurfaces, {0, 4}), A.LocalToWorld(pastLast), 1e-9),
              touch);
    EXPECT_EQ(
        CoversPoint(*TableSurface(run.sideSurfaces, {0, 0}), A.LocalToWorld(beforeFirst), 1e-9),
        touch);
    // Coedge 1 is neither after nor before the touch.
    const CCurve2d* second = run.BottomCurve({0, 1});
    const V2 beforeSecond = second->StartPoint() - second->StartVt() * (second->Length() / 20);
    EXPECT_FALSE(
        CoversPoint(*TableSurface(run.sideSurfaces, {0, 1}), A.LocalToWorld(beforeSecond), 1e-9));
  }
}

}  // namespace
}  // namespace ormo
