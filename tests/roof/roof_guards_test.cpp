// Failures where a step would otherwise read past what it was given.

#include <gtest/gtest.h>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "roof_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using roof_test::AddHole;
using roof_test::MakeBuilder;
using roof_test::Rectangle;
using roof_test::RoofInput;
using test::Owned;

// An engine that has not run has no faces: no shell, error 11 (the tolerance ratio would
// divide by a zero diagonal).
TEST(RoofGuards, ShellWithoutSkeletonFacesIsError11) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  ASSERT_TRUE(CRoofBuilderTestAccess::prepare(*builder));
  EXPECT_EQ(CRoofBuilderTestAccess::genShell(*builder), nullptr);
  EXPECT_EQ(builder->getError(), CRoofBuilder::kShell);
}

struct Shells {
  Owned<CBrepBody> top;
  Owned<CBrepBody> under;
};

Shells MakeShells(CRoofBuilder& builder) {
  Shells s;
  EXPECT_TRUE(CRoofBuilderTestAccess::prepare(builder));
  EXPECT_TRUE(CRoofBuilderTestAccess::run(builder));
  s.top.reset(CRoofBuilderTestAccess::genShell(builder));
  CRoofOffsetShell generator;
  if (s.top) s.under.reset(generator.genOffsetShell(s.top.get(), 0.2, 0));
  return s;
}

// A top edge whose partner cannot be found on the underside stops the walls.
TEST(RoofGuards, WallWithoutPartnerFails) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  auto builder = MakeBuilder(footprint.get(), RoofInput());
  Shells s = MakeShells(*builder);
  ASSERT_NE(s.under, nullptr);
  for (int e = 0; e < s.under->EdgeCount(); ++e) {
    roofEdgeName n = ReadRoofEdgeName(s.under->GetEdge(e));
    if (n.edgeType != RoofEdgeBoundary) continue;
    n.edgeSerial = 1000;
    WriteRoofEdgeName(s.under->GetEdge(e), n);
    break;
  }
  CBrepBody* top = s.top.release();
  CBrepBody* under = s.under.release();
  EXPECT_FALSE(CRoofBuilderTestAccess::genSideWallsPlumb(*builder, top, under));
  EXPECT_EQ(under, nullptr);
  Owned<CBrepBody> release(top);
}

// Zero fascia pairs ring k of the top with ring k of the underside: a missing ring is error 19
// and both bodies are released.
TEST(RoofGuards, ZeroFasciaRingsThatDoNotPairAreError19) {
  Owned<CPolygon> plain(Rectangle(20, 12));
  Owned<CPolygon> holed(Rectangle(20, 12));
  AddHole(holed.get(), {{8, 4}, {8, 8}, {12, 8}, {12, 4}});
  auto plainBuilder = MakeBuilder(plain.get(), RoofInput());
  auto holedBuilder = MakeBuilder(holed.get(), RoofInput());
  Shells a = MakeShells(*plainBuilder);
  Shells b = MakeShells(*holedBuilder);
  ASSERT_NE(a.under, nullptr);
  ASSERT_NE(b.top, nullptr);
  CBrepBody* top = b.top.release();
  CBrepBody* under = a.under.release();
  EXPECT_EQ(CRoofBuilderTestAccess::genZeroFasciaBody(*holedBuilder, top, under), nullptr);
  EXPECT_EQ(top, nullptr);
  EXPECT_EQ(under, nullptr);
  EXPECT_EQ(holedBuilder->getError(), CRoofBuilder::kZeroFasciaBody);
}

// The arrow turns the working edge before the checks refuse it, and the refusal stays.
TEST(RoofGuards, RefusedArrowLeavesTheTurnedEdge) {
  Owned<CPolygon> footprint(Rectangle(10, 6));
  CRoofBuilder::slopeArrow arrow;
  arrow.edgeIndex = 0;
  arrow.point = CVec2<double>(2, 0);
  arrow.direction = CVec2<double>(-0.1, 1);
  arrow.angle = 0.5;
  CRoofBuilder builder(CCoord3<double>(), footprint.get(), {0.5, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, 0.2,
                       0, 0, {}, {arrow});
  EXPECT_EQ(builder.CreateRoof(), nullptr);
  EXPECT_EQ(builder.getError(), CRoofBuilder::kSlopeArrow);
  CCurve2d* edge = CRoofBuilderTestAccess::workPolygon(builder)->GetCurve(0, 0);
  EXPECT_GT(std::fabs(edge->StartVt().y), 1e-3);
  EXPECT_EQ(footprint->GetCurve(0, 0)->StartVt().y, 0);
  EXPECT_EQ(builder.CreateRoof(), nullptr);
}

// Stand-ins of later stages refuse what they cannot build yet instead of dropping it.
TEST(RoofGuards, UnbuiltFeaturesFail) {
  // Gables on line footprints, raised edges and lowered edges (single, neighbouring, or
  // stepping at both ends of an edge) are built (roof_gable_test.cpp).
  Owned<CPolygon> arc(roof_test::RectangleWithArc());
  auto builder = MakeBuilder(arc.get(), RoofInput());
  EXPECT_EQ(builder->CreateRoof(), nullptr);
  EXPECT_EQ(builder->getError(), CRoofBuilder::kArcEdges);
  // Vertical arcs bulging out of the roof (convex arc gables) are built: this footprint with
  // edge 1 vertical is Arcs/RoofConvexArcGables.SlopesRunOnToTheCylinder/HalfCircle.
}

}  // namespace
}  // namespace ormo

namespace ormo {
namespace {

using test::Owned;

Owned<CBrepBody> TopShell(CRoofBuilder& builder) {
  EXPECT_TRUE(CRoofBuilderTestAccess::prepare(builder));
  EXPECT_TRUE(CRoofBuilderTestAccess::run(builder));
  return Owned<CBrepBody>(CRoofBuilderTestAccess::genShell(builder));
}

// The open boundary as rings in the order each edge's end meets the next; a ring starts with
// its lowest-indexed boundary edge.
TEST(RoofLoops, OrderedOuterLoops) {
  Owned<CPolygon> footprint(roof_test::Rectangle(20, 12));
  roof_test::AddHole(footprint.get(), {{8, 4}, {8, 8}, {12, 8}, {12, 4}});
  auto builder = roof_test::MakeBuilder(footprint.get(), roof_test::RoofInput());
  Owned<CBrepBody> shell = TopShell(*builder);
  ASSERT_NE(shell, nullptr);
  std::vector<std::vector<CCoedgeEx*>> loops;
  ASSERT_TRUE(CRoofBuilderTestAccess::orderedLoops(*builder, shell.get(), loops));
  ASSERT_EQ(loops.size(), 2u);
  for (const auto& loop : loops) {
    ASSERT_EQ(loop.size(), 4u);
    for (size_t i = 0; i < loop.size(); ++i) {
      CCoedgeEx* c = loop[i];
      CCoedgeEx* next = loop[(i + 1) % loop.size()];
      CCurve3d* curve = shell->GetEdge(c->GetEdgeIndex())->Curve();
      CCurve3d* nextCurve = shell->GetEdge(next->GetEdgeIndex())->Curve();
      CVec3<double> end = c->GetEdgeSameDir() ? curve->EndPoint() : curve->StartPoint();
      CVec3<double> start =
          next->GetEdgeSameDir() ? nextCurve->StartPoint() : nextCurve->EndPoint();
      EXPECT_NEAR((end - start).Length(), 0, 1e-9);
    }
  }
  std::vector<std::vector<CCoedgeEx*>> none;
  EXPECT_FALSE(CRoofBuilderTestAccess::orderedLoops(*builder, nullptr, none));
}

// Names carried over from a body to one rebuilt from it: faces on the same surfaces, edges on
// the same curves.
TEST(RoofLoops, MatchFaceEdgeNamesCopiesByGeometry) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  auto builder = roof_test::MakeBuilder(footprint.get(), roof_test::RoofInput());
  Owned<CBrepBody> shell = TopShell(*builder);
  ASSERT_NE(shell, nullptr);
  CBrepBody* source = shell.get();
  CBrepBody* target = new CBrepBody(*source);
  Owned<CBrepBody> owned(target);
  for (int f = 0; f < target->FaceCount(); ++f) target->GetFace(f)->ClearProperties();
  for (int e = 0; e < target->EdgeCount(); ++e) target->GetEdge(e)->ClearProperties();
  CRoofBuilderTestAccess::matchFaceEdgeNames(*builder, source, target);
  for (int f = 0; f < target->FaceCount(); ++f)
    EXPECT_EQ(ReadRoofFaceName(target->GetFace(f)), ReadRoofFaceName(source->GetFace(f)));
  for (int e = 0; e < target->EdgeCount(); ++e)
    EXPECT_EQ(ReadRoofEdgeName(target->GetEdge(e)), ReadRoofEdgeName(source->GetEdge(e)));
}

// With arrows and ids, every footprint edge must name some face; without arrows the test
// always passes.
TEST(RoofLoops, FootprintCompleteness) {
  Owned<CPolygon> footprint(roof_test::Rectangle(10, 6));
  CRoofBuilder::slopeArrow arrow;
  arrow.edgeIndex = 0;
  arrow.point = CVec2<double>(5, 0);
  arrow.direction = CVec2<double>(0, 1);
  arrow.angle = 0.5;
  CRoofBuilder withArrow(CCoord3<double>(), footprint.get(), {0.5, 0.5, 0.5, 0.5}, {0, 0, 0, 0},
                         0.2, 0, 0, {1, 2, 3, 4}, {arrow});
  auto plain = roof_test::MakeBuilder(footprint.get(), roof_test::RoofInput());
  Owned<CBrepBody> shell = TopShell(*plain);
  ASSERT_NE(shell, nullptr);
  CBrepBody* body = shell.get();
  EXPECT_TRUE(CRoofBuilderTestAccess::checkFootprintCompleteness(withArrow, body));
  for (int f = 0; f < body->FaceCount(); ++f) {
    roofFaceName n = ReadRoofFaceName(body->GetFace(f));
    if (n.edgeIndex == 2) n.edgeIndex = 1;
    WriteRoofFaceName(body->GetFace(f), n);
  }
  EXPECT_TRUE(CRoofBuilderTestAccess::checkFootprintCompleteness(*plain, body));
  EXPECT_FALSE(CRoofBuilderTestAccess::checkFootprintCompleteness(withArrow, body));
  EXPECT_EQ(withArrow.getError(), CRoofBuilder::kFootprintNames);
}

}  // namespace
}  // namespace ormo
