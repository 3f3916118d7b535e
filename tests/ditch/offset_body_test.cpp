#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;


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
  ASSERT_TRUE(OffsetCoedgeDistances(*face, *face->GetFace(0), d, OffsetMode::kBody, distances));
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
  EXPECT_TRUE(test::IsDitchSolid(
      slabs.get(),
      test::RidgeSectionArea(c.run1, c.gamma1, c.run2, c.gamma2, c.distance) * c.length, -1));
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
        RidgeCase{"SteepAndShallowNormalsDown", 2000, 45 * kDeg, 3500, 15 * kDeg, 6000, 300, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RidgeOffset, TheSymmetricGableHasItsClosedForm) {
  // The expression of the section agrees with 2 w l d / cos(gamma) where the faces are equal.
  const RidgeCase c{"", 3000, 30 * kDeg, 3000, 30 * kDeg, 8000, 200, false};
  EXPECT_NEAR(test::RidgeSectionArea(c.run1, c.gamma1, c.run2, c.gamma2, c.distance) * c.length,
              2 * 3000.0 * 8000 * 200 / std::cos(30 * kDeg), 1e-3);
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
    ASSERT_TRUE(OffsetCoedgeDistances(*face, *face->GetFace(0), d, OffsetMode::kFace, distances));
    ASSERT_EQ(distances.size(), 4u);
    const CLoopEx* loop = face->GetFace(0)->GetLoopEx(0);
    for (int k = 0; k < 4; ++k) {
      const CCurve3d* curve = face->GetEdge(loop->GetCoedgeEx(k)->GetEdgeIndex())->Curve();
      const double z0 = curve->StartPoint().z, z1 = curve->EndPoint().z;
      double expected = 0;                                         // along the slope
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

// Which rule an edge takes, seen on the ridge coedge of RidgeBody's face 0 (it rises at gamma1
// to the ridge; across the ridge the neighbour, when there is one, falls at gamma2).
enum class Neighbour {
  kNone,      // face 0 alone: the ridge is a free edge
  kPlane,     // the other ridge face
  kNotLines,  // the other ridge face with an eave that is a spline (its loop is not all lines)
  kVertical,  // a vertical face hanging from the ridge
};

struct EdgeRuleCase {
  const char* name;
  Neighbour neighbour;
  OffsetMode mode;
  int rule;  // 0: no distance, 1: vertical wall d tan(gamma1), 2: mitre d tan((g1 + g2) / 2)
};

class EdgeRules : public ::testing::TestWithParam<EdgeRuleCase> {};

TEST_P(EdgeRules, TheRidgeCoedgeTakesItsRule) {
  const EdgeRuleCase& c = GetParam();
  const double run = 3000, g1 = 40 * kDeg, g2 = 20 * kDeg, length = 5000, d = 200;
  Owned<CBrepBody> body;
  if (c.neighbour == Neighbour::kVertical) {
    const double z1 = -run * std::tan(g1);
    body.reset(test::BuildPlanarBody({{0, -run, z1},
                                      {length, -run, z1},
                                      {length, 0, 0},
                                      {0, 0, 0},
                                      {length, 0, -1000},
                                      {0, 0, -1000}},
                                     {{{0, 1, 2, 3}}, {{3, 2, 4, 5}}}));
  } else {
    body.reset(test::RidgeBody(run, g1, run, g2, length));
    if (c.neighbour == Neighbour::kNone) body->EraseFace(1);
  }
  if (c.neighbour == Neighbour::kNotLines) {
    // The far eave of face 1 as a straight spline: the same points, not a line to the rule.
    const CLoopEx* loop = body->GetFace(1)->GetLoopEx(0);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      CEdge* edge = body->GetEdge(loop->GetCoedgeEx(k)->GetEdgeIndex());
      const CVec3<double> ends[2] = {edge->Curve()->StartPoint(), edge->Curve()->EndPoint()};
      if (ends[0].y > run - 1 && ends[1].y > run - 1) edge->SetCurve(CreateNurbs3d(1, ends, 2));
    }
    ASSERT_FALSE(OuterLoopEdgesAreLines(*body->GetFace(1), *body));
  }
  std::vector<double> distances;
  ASSERT_TRUE(OffsetCoedgeDistances(*body, *body->GetFace(0), d, c.mode, distances));
  const CLoopEx* loop = body->GetFace(0)->GetLoopEx(0);
  int ridge = -1;
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CCurve3d* curve = body->GetEdge(loop->GetCoedgeEx(k)->GetEdgeIndex())->Curve();
    if (std::fabs(curve->StartPoint().y) < 1e-9 && std::fabs(curve->EndPoint().y) < 1e-9) ridge = k;
  }
  ASSERT_GE(ridge, 0);
  // The ridge is face 0's upper edge: a positive distance moves it inwards, downhill.
  const double expected[3] = {0, d * std::tan(g1), d * std::tan((g1 + g2) / 2)};
  EXPECT_NEAR(distances[ridge], expected[c.rule], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, EdgeRules,
    ::testing::Values(EdgeRuleCase{"FreeEdgeBody", Neighbour::kNone, OffsetMode::kBody, 1},
                      EdgeRuleCase{"FreeEdgeFace", Neighbour::kNone, OffsetMode::kFace, 1},
                      EdgeRuleCase{"PlaneBody", Neighbour::kPlane, OffsetMode::kBody, 2},
                      EdgeRuleCase{"PlaneFace", Neighbour::kPlane, OffsetMode::kFace, 2},
                      EdgeRuleCase{"NotLinesBody", Neighbour::kNotLines, OffsetMode::kBody, 2},
                      EdgeRuleCase{"NotLinesFace", Neighbour::kNotLines, OffsetMode::kFace, 1},
                      EdgeRuleCase{"VerticalBody", Neighbour::kVertical, OffsetMode::kBody, 0},
                      EdgeRuleCase{"VerticalFace", Neighbour::kVertical, OffsetMode::kFace, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OffsetBody, ANearlyVerticalFaceIsSkippedAndItsNeighbourKeepsItsEdge) {
  // A face within g_AngleEpsilon of vertical would move its horizontal edges by d / tan(1e-7)
  // in its plane; it is a vertical face: skipped, and the horizontal face next to it keeps the
  // common edge in place, so the body's slab is the horizontal face's prism.
  const double a = 2000, b = 1000, d = 300, lean = 1000 * std::tan(0.5 * g_AngleEpsilon);
  Owned<CBrepBody> body(test::BuildPlanarBody(
      {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {a, b + lean, 1000}, {0, b + lean, 1000}},
      {{{0, 1, 2, 3}}, {{3, 2, 4, 5}}}));
  body->SetIsShell(true);
  ASSERT_FALSE(FaceNormals(*body->GetFace(1)->Surface()).HasDownward());
  Owned<CBody> slab(OffsetBody(body.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), a * b * d, 6));
  GArchiBodyBuilder builder;
  EXPECT_EQ(OffsetOneFace(builder, body.get(), 1, d), nullptr);
}

TEST(OffsetBody, ANegativeDistanceMovesTheFacesUp) {
  // Both slabs of the box then lie above their faces: the bottom one inside the box, the top one
  // on it; each still faces outwards.
  const double w = 3000, dd = 2000, h = 1000, d = -250;
  Owned<CBrepBody> box(test::BoxBody(w, dd, h));
  Owned<CBody> slabs(OffsetBody(box.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(slabs.get(), 2 * w * dd * -d, -1));
  EXPECT_TRUE(test::HasBox(slabs.get(), {{0, 0, 0}, {w, dd, h - d}}, 1e-6));
}

// The face of a horizontal one-face shell on z = 0 bounded by polygon (a new body).
CBrepBody* PlaneFace(CPolygon* polygon) {
  GBodyBuilder builder(true, true);
  CPlane plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1e5, 1e5}, {-1e5, 1e5});
  CBrepBody* face = nullptr;
  builder.CreateShell(face, &plane, polygon, true, false);
  return face;
}

TEST(OffsetBody, AFaceWithAnArcInItsOuterLoopIsSweptStraightDown) {
  // A 4000 x 2000 rectangle whose far side is a half circle of radius 2000 outwards.
  const double d = 400;
  Owned<CPolygon> outline(new CPolygon());
  outline->AddLoop();
  outline->AddCurve(new CLine2d({0, 0}, {4000, 0}), 0, false);
  outline->AddCurve(new CLine2d({4000, 0}, {4000, 2000}), 0, false);
  outline->AddCurve(new CArc2d({2000, 2000}, {4000, 2000}, {0, 2000}, 1), 0, false);
  outline->AddCurve(new CLine2d({0, 2000}, {0, 0}), 0, false);
  Owned<CBrepBody> face(PlaneFace(outline.get()));
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(OuterLoopEdgesAreLines(*face->GetFace(0), *face));
  const double area = 4000 * 2000 + kPi * 2000 * 2000 / 2;
  Owned<CBody> swept(OffsetFace(face.get(), 0, d));
  EXPECT_TRUE(test::IsDitchSolid(swept.get(), area * d, 6, 1e-6));
  EXPECT_TRUE(test::HasBox(swept.get(), {{0, 0, -d}, {4000, 4000, 0}}, 1e-6));
  // The whole-body offset moves every edge of a horizontal face by nothing: the same prism.
  Owned<CBody> offset(OffsetBody(face.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(offset.get(), area * d, 6, 1e-6));
}

TEST(OffsetBody, ACoedgeThatIsNeitherLineNorArcIsSweptByTheFaceAlone) {
  // A rectangle with an elliptical hole: the polygon offset cannot move an ellipse. The face
  // alone is swept straight down; the whole-body offset has no slab for it and gives nothing.
  const double d = 400, a = 800, b = 500;
  Owned<CPolygon> outline(new CPolygon());
  outline->AddLoop();
  const CVec2<double> corners[4] = {{0, 0}, {4000, 0}, {4000, 2000}, {0, 2000}};
  for (int i = 0; i < 4; ++i)
    outline->AddCurve(new CLine2d(corners[i], corners[(i + 1) % 4]), 0, false);
  outline->AddLoop();
  outline->AddCurve(new CEllipse2d({2000, 1000}, {1, 0}, a, b, 0.0, 2 * kPi, -1), 1, false);
  Owned<CBrepBody> face(PlaneFace(outline.get()));
  ASSERT_NE(face, nullptr);
  ASSERT_TRUE(OuterLoopEdgesAreLines(*face->GetFace(0), *face));
  Owned<CBody> swept(OffsetFace(face.get(), 0, d));
  EXPECT_TRUE(test::IsDitchSolid(swept.get(), (4000 * 2000 - kPi * a * b) * d, -1, 1e-6));
  EXPECT_EQ(Owned<CBody>(OffsetBody(face.get(), d)), nullptr);
}

TEST(OffsetBody, AnEdgeThatShrinksAwayGetsATriangleToTheMeetingVertex) {
  // The top of a hip: a trapezoid whose sides all fall at 60 degrees. Against each of them the
  // top's edges move inwards by the mitre d tan(30 degrees); the short side (100 between base
  // angles of 60 degrees) shrinks by 2 d tan^2(30 degrees) = 133.3 and vanishes, so the moved
  // face is a triangle and the short side's side face a triangle down to its apex.
  const double d = 200, slope = 60 * kDeg, base = 2000, shortSide = 100;
  const double rise = (base - shortSide) / 2 * std::tan(60 * kDeg);
  const std::vector<CVec2<double>> top = {
      {-base / 2, 0}, {base / 2, 0}, {shortSide / 2, rise}, {-shortSide / 2, rise}};
  Owned<CBrepBody> hip(test::HipBody(top, 1000, slope));
  Owned<CBody> slab(OffsetFace(hip.get(), 0, d));
  ASSERT_NE(slab, nullptr);
  // The moved corners: the base and the legs moved inwards by a meet at qa, qb and the apex.
  const double a = d * std::tan(slope / 2);
  const double s = std::sin(60 * kDeg), c = std::cos(60 * kDeg);
  // The left leg through (-base/2, 0) rising at 60 degrees, moved inwards (to +x) by a: points
  // p with (p - A) . (s, -c) = a. The base moved up by a: y = a.
  auto onLegs = [&](double y, double sign) { return sign * (-base / 2 + (a + c * y) / s); };
  const CVec2<double> qA{onLegs(a, 1), a}, qB{onLegs(a, -1), a};
  // The legs meet on x = 0.
  const double apexY = (base / 2 * s - a) / c;
  const CVec2<double> apex{0, apexY};
  const std::vector<CVec2<double>> moved = {qA, qB, apex};
  std::vector<CVec2<double>> middle = {(top[0] + qA) * 0.5, (top[1] + qB) * 0.5,
                                       (top[2] + apex) * 0.5, (top[3] + apex) * 0.5};
  // A prismatoid: planar sides between two parallel caps.
  const double volume =
      d / 6 *
      (test::ShoelaceArea(top) + test::ShoelaceArea(moved) + 4 * test::ShoelaceArea(middle));
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), volume, -1));
  const auto* brep = static_cast<const CBrepBody*>(slab.get());
  int triangles = 0;
  for (int f = 0; f < brep->FaceCount(); ++f)
    if (brep->GetFace(f)->GetLoop(0)->CoedgeCount() == 3) ++triangles;
  // The moved cap and the side face of the vanished edge.
  EXPECT_EQ(brep->FaceCount(), 6);
  EXPECT_EQ(triangles, 2);
}

TEST(OffsetBody, AHoleAboveAPitGrowsDownwards) {
  // A flat square face of side w at z = 0 with a square hole of side h, the hole's edges falling
  // into a pit at beta. Each hole edge is a convex edge between the face and a pit face: its
  // mitre a = d tan(beta / 2) moves it away from the hole, so the hole widens to h + 2a at depth
  // d while the free outer edges stand vertically: the slab is the box less a frustum.
  const double w = 4000, h = 1000, beta = 50 * kDeg, pitDepth = 300, d = 250;
  const double r = pitDepth / std::tan(beta), a = d * std::tan(beta / 2);
  std::vector<CVec3<double>> v = {
      {-w / 2, -w / 2, 0}, {w / 2, -w / 2, 0}, {w / 2, w / 2, 0}, {-w / 2, w / 2, 0}};
  const CVec2<double> corner[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const CVec2<double>& c : corner) v.push_back({c.x * h / 2, c.y * h / 2, 0});
  for (const CVec2<double>& c : corner)
    v.push_back({c.x * (h / 2 - r), c.y * (h / 2 - r), -pitDepth});
  std::vector<std::vector<std::vector<int>>> faces = {{{0, 1, 2, 3}, {7, 6, 5, 4}}};
  for (int i = 0; i < 4; ++i) faces.push_back({{4 + i, 4 + (i + 1) % 4, 8 + (i + 1) % 4, 8 + i}});
  Owned<CBrepBody> pit(test::BuildPlanarBody(v, faces));
  pit->SetIsShell(true);
  Owned<CBody> slab(OffsetFace(pit.get(), 0, d));
  const double top = h * h, bottom = (h + 2 * a) * (h + 2 * a);
  const double frustum = d / 3 * (top + bottom + std::sqrt(top * bottom));
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), w * w * d - frustum, -1));
  EXPECT_TRUE(test::HasBox(slab.get(), {{-w / 2, -w / 2, -d}, {w / 2, w / 2, 0}}, 1e-6));
}

TEST(OffsetBody, InputWithoutASlab) {
  Owned<CBrepBody> face(test::GridGround({0, 1000}, {0, 1000}));
  // A single vertical face.
  Owned<CBrepBody> wall(test::BuildPlanarBody(
      {{0, 0, 0}, {1000, 0, 0}, {1000, 0, 500}, {0, 0, 500}}, {{{0, 1, 2, 3}}}));
  wall->SetIsShell(true);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.CreateOffsetBody(nullptr, 100), nullptr);
  EXPECT_EQ(Owned<CBody>(builder.CreateOffsetBody(wall.get(), 100)), nullptr);
  EXPECT_EQ(Owned<CBody>(builder.CreateOffsetBody(face.get(), nan)), nullptr);
  EXPECT_EQ(Owned<CBody>(builder.CreateOffsetBody(face.get(), 0)), nullptr);
  EXPECT_EQ(OffsetOneFace(builder, nullptr, 0, 100), nullptr);
  EXPECT_EQ(OffsetOneFace(builder, face.get(), -1, 100), nullptr);
  EXPECT_EQ(OffsetOneFace(builder, face.get(), 1, 100), nullptr);
  EXPECT_EQ(OffsetOneFace(builder, wall.get(), 0, 100), nullptr);
  EXPECT_EQ(OffsetOneFace(builder, face.get(), 0, nan), nullptr);
  // The caller's body is read only.
  EXPECT_EQ(face->FaceCount(), 1);
  EXPECT_TRUE(face->IsValid(0x101F));
}

TEST(OffsetBody, FaceTests) {
  CPlane tilted({0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {-1, 1}, {-1, 1});
  CPlane vertical({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-1, 1}, {-1, 1});
  CPlane nearlyVertical({0, 0, 0}, {1, 0, 0}, {0, 1e-7, 1}, {-1, 1}, {-1, 1});
  EXPECT_TRUE(IsNonVerticalPlane(&tilted));
  EXPECT_FALSE(IsNonVerticalPlane(&vertical));
  EXPECT_FALSE(IsNonVerticalPlane(&nearlyVertical));
  EXPECT_FALSE(IsNonVerticalPlane(nullptr));
  Owned<CBrepBody> cylinder(test::CylinderGround(50000, {0, 1000}, {-500, 500}));
  EXPECT_FALSE(IsNonVerticalPlane(cylinder->GetFace(0)->Surface()));
  EXPECT_FALSE(OuterLoopEdgesAreLines(*cylinder->GetFace(0), *cylinder));
  Owned<CBrepBody> face(test::GridGround({0, 1000}, {0, 1000}));
  EXPECT_TRUE(OuterLoopEdgesAreLines(*face->GetFace(0), *face));
}

}  // namespace
}  // namespace ormo
