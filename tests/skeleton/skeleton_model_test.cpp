// Rings, input bisectors, convexity and the active list.

#include <gtest/gtest.h>

#include <cmath>

#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"
#include "skeleton_fixtures.h"

namespace ormo::test {
namespace {

// Checks what the engine holds once rings have been added: linked vertices and edges, unit
// bisectors, convexity flags, the diagonal and the active list. Rings normally go in through
// SkeletonRun, and the tests then read the engine's fields directly, so they depend on its storage
// order: vertex i starts edge i, and later rings follow earlier ones. The remaining tests call
// small engine helpers on their own, or run the skeleton to see how empty input and shared lines
// behave.
const Pts kSquare = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

void ExpectVec(const CVec2<double>& actual, const CVec2<double>& expected, double tol = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

// The vector must not be zero, since its length is the divisor.
CVec2<double> UnitOf(CVec2<double> v) { return v / v.Length(); }

TEST(SkeletonRings, CounterClockwiseSquareHasInwardDiagonals) {
  SkeletonRun run;
  run.Outer(kSquare);
  const skeleton::Engine& e = *run.engine;
  // The size checks are ASSERTs because the loop below indexes these containers; a failure ends
  // the test before any read out of range.
  ASSERT_EQ(e.m_inputCount, 4);
  ASSERT_EQ(e.m_vertices.size(), 4u);
  ASSERT_EQ(e.m_edges.size(), 4u);
  EXPECT_DOUBLE_EQ(e.m_diagonal, 2 * std::sqrt(2.0));
  ASSERT_EQ(e.m_active.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const ssVertex* v = e.m_vertices[i];
    EXPECT_EQ(e.m_active[i], v);
    EXPECT_TRUE(v->convex);
    EXPECT_FALSE(v->isNode);
    ExpectVec(v->bisector, UnitOf(CVec2<double>(1, 1) - v->point));
    EXPECT_EQ(v->rightEdge, e.m_edges[i]);
    // Adding 3 modulo 4 steps back one place without going negative: i = 0 gives 3, the edge that
    // closes the ring.
    EXPECT_EQ(v->leftEdge, e.m_edges[(i + 3) % 4]);
    EXPECT_EQ(v->next, e.m_vertices[(i + 1) % 4]);
    EXPECT_EQ(v->prev, e.m_vertices[(i + 3) % 4]);
    EXPECT_EQ(e.m_edges[i]->ring, 0);
    EXPECT_EQ(e.m_edges[i]->initialStart, v);
    EXPECT_EQ(e.m_edges[i]->source, (*run.rings[0])[i]);
  }
}

TEST(SkeletonRings, ClockwiseSquareGrowsOutward) {
  SkeletonRun run;
  run.Outer({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
  for (const ssVertex* v : run.engine->m_vertices) {
    EXPECT_FALSE(v->convex);
    // To the left of each edge, that is away from the square.
    ExpectVec(v->bisector, UnitOf(v->point - CVec2<double>(1, 1)));
  }
}

TEST(SkeletonRings, CollinearMiddleVertexMovesAlongTheLeftNormal) {
  SkeletonRun run;
  // The edges meeting at (1, 0) are parallel but rise at 30 and 60 degrees, so their offset lines
  // never cross and cannot define a bisector. The expected direction is the left normal of (1, 0),
  // which is (0, 1).
  run.Outer({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}},
            {Deg(30), Deg(60), Deg(45), Deg(45), Deg(45)});
  const ssVertex* middle = run.engine->m_vertices[1];
  EXPECT_TRUE(middle->convex);
  ExpectVec(middle->bisector, {0, 1});
}

TEST(SkeletonRings, LeftTurnWithTwoSlopesWeighsTheBisector) {
  // From direction (1, 0) at 30 degrees to (0, 1) at 60 degrees: k = tan 60 / tan 30 = 3.
  SkeletonRun run;
  run.Outer({{-2, 0}, {0, 0}, {0, 2}, {-2, 2}}, {Deg(30), Deg(60), Deg(45), Deg(45)});
  const ssVertex* corner = run.engine->m_vertices[1];
  EXPECT_TRUE(corner->convex);
  // Per unit of height the bottom edge moves up by 1 / tan 30 = 1.732 and the right edge moves
  // left by 1 / tan 60 = 0.577. The corner therefore travels along (-0.577, 1.732), which is (-1,
  // 3) before scaling to unit length.
  ExpectVec(corner->bisector, CVec2<double>(-1, 3) / std::sqrt(10.0), 1e-12);
}

TEST(SkeletonRings, HolesTakeTheNextRingIndexAndKeepTheOuterDiagonal) {
  SkeletonRun run;
  run.Outer({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // Holes are listed clockwise, so the left of each edge faces away from the hole.
  run.Inner({{2, 2}, {2, 3}, {3, 3}, {3, 2}});
  run.Inner({{6, 6}, {6, 9}, {9, 9}, {9, 6}});
  const skeleton::Engine& e = *run.engine;
  ASSERT_EQ(e.m_inputCount, 12);
  EXPECT_EQ(e.m_edges[0]->ring, 0);
  EXPECT_EQ(e.m_edges[4]->ring, 1);
  EXPECT_EQ(e.m_edges[8]->ring, 2);
  EXPECT_DOUBLE_EQ(e.m_diagonal, 10 * std::sqrt(2.0));
  // The first hole vertex closes its own ring.
  EXPECT_EQ(e.m_vertices[4]->prev, e.m_vertices[7]);
  EXPECT_EQ(e.m_vertices[7]->next, e.m_vertices[4]);
  EXPECT_EQ(e.m_active.size(), 12u);
}

TEST(SkeletonRings, HoleOnAnEmptyEngineSetsTheDiagonal) {
  SkeletonRun run;
  run.Inner({{0, 0}, {0, 3}, {4, 3}, {4, 0}});
  // The index is 1 even with no outer ring present, so ring 0 stays reserved for the outer
  // outline.
  EXPECT_EQ(run.engine->m_edges[0]->ring, 1);
  EXPECT_DOUBLE_EQ(run.engine->m_diagonal, 5.0);
}

TEST(SkeletonRings, RejectedRingsAddNothing) {
  skeleton::Engine engine;
  engine.AddOuterPolygon(nullptr);
  engine.AddInnerPolygon(nullptr);
  std::vector<tLine*> empty;
  engine.AddOuterPolygon(&empty);
  // An empty ring leaves the diagonal finite.
  EXPECT_EQ(engine.m_diagonal, 0.0);
  std::vector<tLine*> broken = {new tLine, new tLine};
  engine.AddOuterPolygon(&broken);
  EXPECT_EQ(engine.m_inputCount, 0);
  EXPECT_TRUE(engine.m_vertices.empty());
  DestroyTLineVector(broken);
  EXPECT_TRUE(broken.empty());
  // A run on an empty engine gives no faces.
  EXPECT_TRUE(engine.ExtractSkeleton(DBL_MAX));
  EXPECT_TRUE(engine.m_faces.empty());
}

TEST(SkeletonRings, OuterRingAfterAnotherRingIsRejected) {
  SkeletonRun run;
  run.Inner({{0, 0}, {0, 3}, {4, 3}, {4, 0}});
  run.Outer(kSquare);
  // The count stays at the hole's four vertices: an outer ring is accepted only before other
  // rings.
  EXPECT_EQ(run.engine->m_inputCount, 4);
  EXPECT_EQ(run.engine->m_edges.back()->ring, 1);
}

TEST(SkeletonRings, ActiveListEdits) {
  SkeletonRun run;
  run.Outer(kSquare);
  skeleton::Engine& e = *run.engine;
  ssVertex* v0 = e.m_vertices[0];
  ssVertex* v2 = e.m_vertices[2];
  ssVertex outsider;
  e.ReplaceActive(&outsider, v0);  // absent: no change
  EXPECT_EQ(e.m_active.size(), 4u);
  e.ReplaceActive(v2, nullptr);  // null replacement removes
  ASSERT_EQ(e.m_active.size(), 3u);
  // The list is now v0, v1, v3, so the later entries have moved up and kept their order.
  EXPECT_EQ(e.m_active[2], e.m_vertices[3]);
  e.InsertActiveBefore(v2, e.m_vertices[3]);
  EXPECT_EQ(e.m_active[2], v2);
  e.InsertActiveBefore(&outsider, &outsider);  // before a vertex not in the list: nothing
  e.RemoveActive(&outsider);
  EXPECT_EQ(e.m_active.size(), 4u);
  e.ReplaceActive(v0, &outsider);
  EXPECT_EQ(e.m_active[0], &outsider);
  // The outsider is a local destroyed before run, so v0 goes back in to avoid leaving the engine a
  // dangling pointer.
  e.ReplaceActive(&outsider, v0);
  EXPECT_EQ(e.m_active[0], v0);
}

TEST(SkeletonRings, IsLeftIsStrict) {
  // The point lies only 1e-9 off the line, so a distance tolerance of that size would fail here.
  EXPECT_TRUE(skeleton::Engine::IsLeft({0, 0}, {1, 0}, {5, 1e-9}));
  EXPECT_FALSE(skeleton::Engine::IsLeft({0, 0}, {1, 0}, {5, -1e-9}));
  EXPECT_FALSE(skeleton::Engine::IsLeft({0, 0}, {1, 0}, {5, 0}));
}

TEST(SkeletonRings, CopyVertexLeavesTheEventFieldsFresh) {
  ssVertex v;
  v.point = {1, 2};
  v.height = 3;
  v.secondaryKey = 4;
  v.isNode = true;
  // Type 3 and the self-pointer differ from the expected 1 and null, so copying either field would
  // show.
  v.type = 3;
  v.sourceVertex = &v;
  OwnedVertex c(skeleton::Engine::CopyVertex(&v));
  EXPECT_EQ(c->point, v.point);
  EXPECT_EQ(c->height, 3);
  EXPECT_EQ(c->secondaryKey, 4);
  EXPECT_TRUE(c->isNode);
  EXPECT_EQ(c->type, 1);
  EXPECT_EQ(c->sourceVertex, nullptr);
}

TEST(SkeletonRings, DeletingTheEngineReleasesSharedLinesOnce) {
  // Runs with events make descendant edges that share their input edge's line; the engine and
  // the rings are released once each (checked under the sanitizers).
  SkeletonRun run;
  run.Outer({{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}});
  EXPECT_TRUE(run.Full());
  // More than the six input edges proves that descendants were made; without them the release of
  // shared lines would go untested.
  EXPECT_GT(run.engine->m_edges.size(), 6u);
}

}  // namespace
}  // namespace ormo::test
