#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/plane_coef.h"
#include "support/checks.h"

namespace ormo {
namespace {

TEST(PlaneCoef, SideOfPlaneIsTheSignedDistance) {
  CPlaneCoef z2{0, 0, 1, -2};  // z = 2
  EXPECT_EQ(CPlaneCoef::SideOfPlane(z2, {5, 7, 3}, 1e-6), 1.0);
  EXPECT_EQ(CPlaneCoef::SideOfPlane(z2, {5, 7, 0.5}, 1e-6), -1.5);
  EXPECT_EQ(CPlaneCoef::SideOfPlane(z2, {5, 7, 2 + 1e-9}, 1e-6), 2 + 1e-9 - 2);  // as it is
  EXPECT_EQ(CPlaneCoef::Side(z2, {0, 0, 3}, 1e-6), PlaneSide::Positive);
  EXPECT_EQ(CPlaneCoef::Side(z2, {0, 0, 1}, 1e-6), PlaneSide::Negative);
  EXPECT_EQ(CPlaneCoef::Side(z2, {0, 0, 2 + 1e-9}, 1e-6), PlaneSide::On);
  EXPECT_EQ(CPlaneCoef::Side(z2, {0, 0, 2}, 0), PlaneSide::On);
  EXPECT_EQ(static_cast<int>(PlaneSide::Negative), -1);
}

TEST(PlaneCoef, FitOfCoplanarPointsHasNoDeviation) {
  // A counter-clockwise square seen from +Z, lifted to z = 2.
  CVec3<double> pts[4] = {{0, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}};
  double dev = -1;
  CPlaneCoef c = CPlaneCoef::CalPlaneCoef(pts, 4, dev);
  EXPECT_NEAR(c.a, 0, 1e-15);
  EXPECT_NEAR(c.b, 0, 1e-15);
  EXPECT_NEAR(c.c, 1, 1e-15);
  EXPECT_NEAR(c.d, -2, 1e-14);
  EXPECT_NEAR(dev, 0, 1e-14);
  // Clockwise order turns the normal down.
  CVec3<double> cw[4] = {pts[3], pts[2], pts[1], pts[0]};
  EXPECT_NEAR(CPlaneCoef::CalPlaneCoef(cw, 4, dev).c, -1, 1e-15);
}

TEST(PlaneCoef, FitOfATetrahedron) {
  // The regular tetrahedron (1,1,1), (1,-1,-1), (-1,1,-1), (-1,-1,1): its scatter is isotropic,
  // so every plane through the centroid fits equally; each vertex lies 1 from the best plane
  // that has the axis normals, and no plane does better than deviation 1.
  // A flattened one has a unique fit: (±1, 0, ±h), (0, ±1, ∓h) about z = 0 has deviation h.
  const double h = 0.25;
  CVec3<double> pts[4] = {{1, 0, h}, {0, 1, -h}, {-1, 0, h}, {0, -1, -h}};
  double dev = 0;
  CPlaneCoef c = CPlaneCoef::CalPlaneCoef(pts, 4, dev);
  EXPECT_NEAR(std::fabs(c.c), 1, 1e-14);
  EXPECT_NEAR(c.d, 0, 1e-14);
  EXPECT_NEAR_REL(dev, h, 1e-12);
  EXPECT_GT(c.c, 0);  // counter-clockwise about +Z
}

TEST(PlaneCoef, DegenerateInputGivesNoPlane) {
  double dev = 5;
  CVec3<double> two[2] = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(CPlaneCoef::CalPlaneCoef(two, 2, dev).IsValid());
  EXPECT_EQ(dev, 0);
  CVec3<double> same[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  EXPECT_FALSE(CPlaneCoef::CalPlaneCoef(same, 3, dev).IsValid());
  EXPECT_FALSE(CPlaneCoef::CalPlaneCoef(nullptr, 3, dev).IsValid());
  // Collinear points: some plane through the line, deviation 0.
  CVec3<double> line[3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
  CPlaneCoef c = CPlaneCoef::CalPlaneCoef(line, 3, dev);
  EXPECT_TRUE(c.IsValid());
  EXPECT_NEAR(dev, 0, 1e-14);
}

}  // namespace
}  // namespace ormo
