#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

constexpr double kPi = 3.14159265358979323846;

// The shoelace area of a closed plan polygon (counter-clockwise positive).
double ShoelaceArea(const std::vector<CVec2<double>>& p) {
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const CVec2<double>& a = p[i];
    const CVec2<double>& b = p[(i + 1) % p.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

// The number of faces of body whose outward normal is horizontal (a vertical side face).
int VerticalFaceCount(const CBrepBody& body) {
  int count = 0;
  for (int f = 0; f < body.FaceCount(); ++f)
    if (std::fabs(test::FaceNormal(body, f).z) < 1e-9) ++count;
  return count;
}

CBody* OffsetBody(CBrepBody* body, double distance) {
  GArchiBodyBuilder builder;
  return builder.CreateOffsetBody(body, distance);
}

CBody* OffsetFace(CBrepBody* body, int face, double distance) {
  GArchiBodyBuilder builder;
  return OffsetOneFace(builder, body, face, distance);
}

// ---------------------------------------------------------------------------------------------
// Horizontal faces

TEST(OffsetBody, AHorizontalFaceWithFreeEdgesGivesAStraightPrism) {
  // Every edge takes the vertical-wall rule and lies in a horizontal face: no distance, so the
  // slab is the face swept down by the distance. Faces: one per edge and the two caps.
  const double a = 4000, b = 2500, d = 300;
  Owned<CBrepBody> face(test::GridGround({0, a}, {0, b}));
  std::vector<double> distances;
  ASSERT_TRUE(
      OffsetCoedgeDistances(*face, *face->GetFace(0), d, OffsetMode::kBody, distances));
  EXPECT_EQ(distances, std::vector<double>(4, 0.0));
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "CreateOffsetBody" : "CreateOffsetBodyByFace");
    Owned<CBody> slab(whole ? OffsetBody(face.get(), d) : OffsetFace(face.get(), 0, d));
    EXPECT_TRUE(test::IsDitchSolid(slab.get(), a * b * d, 4 + 2));
    EXPECT_TRUE(test::HasBox(slab.get(), {{0, 0, -d}, {a, b, 0}}, 1e-6));
  }
}

TEST(OffsetBody, AClosedBoxGivesTheSlabsUnderItsTopAndItsBottom) {
  // The vertical faces are skipped; the top and bottom faces border them, so their edges keep
  // their places (a = 0) and each moves straight along its downward normal: the top face into
  // the box, the bottom face out of it.
  const double w = 3000, dd = 2000, h = 1000, d = 250;
  Owned<CBrepBody> box(test::BoxBody(w, dd, h));
  Owned<CBody> slabs(OffsetBody(box.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(slabs.get(), 2 * w * dd * d, -1));
  EXPECT_TRUE(test::HasBox(slabs.get(), {{0, 0, -d}, {w, dd, h}}, 1e-6));
  std::vector<CBrepBody*> lumps;
  ASSERT_TRUE(CBrepBody::DecomposedIntoConnectedBodys(static_cast<CBrepBody*>(slabs.get()), lumps));
  EXPECT_EQ(lumps.size(), 2u);
  for (CBrepBody* lump : lumps) {
    EXPECT_TRUE(test::IsDitchSolid(lump, w * dd * d, 6));
    lump->Free();
  }
}

TEST(OffsetBody, TheFlatTwoFaceGroundGivesABox) {
  // The main road's ground offset by the ditch's depth: the prism of its plan, one box once the
  // coplanar halves are merged.
  const double depth = 1000;
  Owned<CBrepBody> ground(test::TwoFaceGround());
  Owned<CBody> slab(OffsetBody(ground.get(), depth));
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), 14000.0 * 6000.0 * depth, 6));
  EXPECT_TRUE(test::HasBox(slab.get(), {{-2000, -3000, -depth}, {12000, 3000, 0}}, 1e-6));
}

// ---------------------------------------------------------------------------------------------
// Tilted faces and ridges

// A ridge along x: the faces of RidgeBody, their slab's expected cross-section in (y, z).
struct RidgeCase {
  const char* name;
  double run1, gamma1, run2, gamma2;  // mm, radians
  double length, distance;            // mm
  bool mirrored;                      // surface normals down, senses false
};

// The cross-section of the united slabs: the roof line from eave to eave, then back along the
// moved faces: vertically below each eave, and where the two moved faces meet below the ridge.
double RidgeSectionArea(const RidgeCase& c) {
  const CVec2<double> n1{-std::sin(c.gamma1), std::cos(c.gamma1)};  // upward normals in (y, z)
  const CVec2<double> n2{std::sin(c.gamma2), std::cos(c.gamma2)};
  const CVec2<double> e1{-c.run1, -c.run1 * std::tan(c.gamma1)};
  const CVec2<double> e2{c.run2, -c.run2 * std::tan(c.gamma2)};
  // The moved lines p . n = -distance (the ridge at the origin); their meeting point.
  const double det = n1.x * n2.y - n1.y * n2.x;
  const CVec2<double> m{(-c.distance * n2.y + c.distance * n1.y) / det,
                        (-c.distance * n1.x + c.distance * n2.x) / det};
  const CVec2<double> e1Below{e1.x, e1.y - c.distance / std::cos(c.gamma1)};
  const CVec2<double> e2Below{e2.x, e2.y - c.distance / std::cos(c.gamma2)};
  // Clockwise in (y, z): eave, ridge, eave, then below.
  return -ShoelaceArea({e1, {0, 0}, e2, e2Below, m, e1Below});
}

class RidgeOffset : public ::testing::TestWithParam<RidgeCase> {};

TEST_P(RidgeOffset, TheSlabsMeetBelowTheRidgeAndStandUnderTheEaves) {
  const RidgeCase& c = GetParam();
  Owned<CBrepBody> ridge(test::RidgeBody(c.run1, c.gamma1, c.run2, c.gamma2, c.length));
  if (c.mirrored) test::MirrorInY(ridge.get());
  Owned<CBody> slabs(OffsetBody(ridge.get(), c.distance));
  // The mirror swaps the two sides.
  const double run1 = c.mirrored ? c.run2 : c.run1, run2 = c.mirrored ? c.run1 : c.run2;
  const double low = std::min(-c.run1 * std::tan(c.gamma1) - c.distance / std::cos(c.gamma1),
                              -c.run2 * std::tan(c.gamma2) - c.distance / std::cos(c.gamma2));
  EXPECT_TRUE(test::IsDitchSolid(slabs.get(), RidgeSectionArea(c) * c.length, -1));
  EXPECT_TRUE(test::HasBox(slabs.get(), {{0, -run1, low}, {c.length, run2, 0}}, 1e-6));
  // Eaves and gable ends stand vertically over their moved copies.
  if (slabs) {
    EXPECT_GE(VerticalFaceCount(*static_cast<CBrepBody*>(slabs.get())), 2 + 4);
  }
}

constexpr double kDeg = kPi / 180;

INSTANTIATE_TEST_SUITE_P(
    Ridges, RidgeOffset,
    ::testing::Values(
        // V = 2 w l d / cos(gamma): the slabs of two faces of slope gamma whose moved faces
        // meet vertically below the ridge.
        RidgeCase{"SymmetricGable", 3000, 30 * kDeg, 3000, 30 * kDeg, 8000, 200, false},
        RidgeCase{"SymmetricGableNormalsDown", 3000, 30 * kDeg, 3000, 30 * kDeg, 8000, 200, true},
        RidgeCase{"SteepAndShallow", 2000, 45 * kDeg, 3500, 15 * kDeg, 6000, 300, false},
        RidgeCase{"SteepAndShallowNormalsDown", 2000, 45 * kDeg, 3500, 15 * kDeg, 6000, 300,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RidgeOffset, TheSymmetricGableHasItsClosedForm) {
  // The expression of the section agrees with 2 w l d / cos(gamma) where the faces are equal.
  const RidgeCase c{"", 3000, 30 * kDeg, 3000, 30 * kDeg, 8000, 200, false};
  EXPECT_NEAR(RidgeSectionArea(c) * c.length, 2 * 3000.0 * 8000 * 200 / std::cos(30 * kDeg),
              1e-3);
}

TEST(OffsetBody, ATiltedFaceKeepsSlopeEdgesAndStandsUnderItsHorizontalEdges) {
  // One face rising at gamma across y. Its edges along the slope have t = 0 and distance 0; its
  // horizontal edges move downhill by d tan(gamma) in its plane: the offset grows the face at
  // its lower edge (-a) and shrinks it at its upper edge (+a), whichever way its surface faces
  // (the loops of a face run counter-clockwise about its surface's normal, so the converted sign
  // follows the face and not the surface).
  const double gamma = 30 * kDeg, d = 200, a = d * std::tan(gamma);
  const double length = 5000, run = 3000;
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "normal down" : "normal up");
    // Face 0 of a ridge rises from y = -run to the ridge at y = 0.
    Owned<CBrepBody> face(test::RidgeBody(run, gamma, run, gamma, length));
    face->EraseFace(1);
    if (mirrored) test::MirrorInY(face.get());
    std::vector<double> distances;
    ASSERT_TRUE(
        OffsetCoedgeDistances(*face, *face->GetFace(0), d, OffsetMode::kFace, distances));
    ASSERT_EQ(distances.size(), 4u);
    const CLoopEx* loop = face->GetFace(0)->GetLoopEx(0);
    for (int k = 0; k < 4; ++k) {
      const CCurve3d* curve = face->GetEdge(loop->GetCoedgeEx(k)->GetEdgeIndex())->Curve();
      const double z0 = curve->StartPoint().z, z1 = curve->EndPoint().z;
      double expected = 0;                                     // along the slope
      if (std::fabs(z0 - z1) < 1e-9) expected = z0 < -1 ? -a : a;  // lower or upper edge
      EXPECT_NEAR(distances[k], expected, 1e-9) << "coedge " << k;
    }
    Owned<CBody> slab(OffsetFace(face.get(), 0, d));
    EXPECT_TRUE(test::IsDitchSolid(slab.get(), length * run * d / std::cos(gamma), -1));
    // Every side face stands vertically: a horizontal free edge over its moved copy, and each
    // slope edge in its vertical plane.
    if (slab) {
      EXPECT_EQ(VerticalFaceCount(*static_cast<CBrepBody*>(slab.get())), 4);
    }
  }
}

}  // namespace
}  // namespace ormo
