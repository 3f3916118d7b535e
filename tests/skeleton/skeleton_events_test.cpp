// The event loop and its handlers, and the guards that keep every run finite and sound.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "skeleton_fixtures.h"

namespace ormo::test {
namespace {

TEST(SkeletonEvents, EmptyQueueReturnsAtOnce) {
  skeleton::Engine engine;
  engine.ProcessEvents();
  EXPECT_TRUE(engine.m_arcs.empty());
}

TEST(SkeletonEvents, TriangleCollapsesInOneEvent) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  e.InitEvents();
  ssVertex* first = e.PopEvent();
  ASSERT_EQ(first->type, 1);
  e.HandleEdgeEvent(first);
  ASSERT_EQ(e.m_arcs.size(), 3u);
  for (const ssArc& arc : e.m_arcs) {
    EXPECT_FALSE(arc.first->isNode);
    EXPECT_EQ(arc.second, first);
  }
  EXPECT_TRUE(first->processed);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(e.m_vertices[i]->processed);
    EXPECT_FALSE(e.m_edges[i]->active);
  }
  EXPECT_TRUE(e.m_active.empty());
  // The loop's other events find their vertices gone.
  e.ProcessEvents();
  EXPECT_EQ(e.m_arcs.size(), 3u);
}

TEST(SkeletonEvents, TwoVertexLoopClosesWithOneArc) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  ssVertex* v = e.m_vertices[0];
  ssVertex* p = e.m_vertices[1];
  v->prev = v->next = p;
  ssVertex* c1 = new ssVertex;
  ssVertex* c2 = new ssVertex;
  e.QueueBetterCandidate(c1, c2, v);
  EXPECT_EQ(c1, nullptr);
  EXPECT_EQ(c2, nullptr);
  ASSERT_EQ(e.m_arcs.size(), 1u);
  // Both are input vertices: stored from the one the arc ends at.
  EXPECT_EQ(e.m_arcs[0], ssArc(v, p));
  EXPECT_TRUE(v->processed);
  EXPECT_TRUE(p->processed);
  EXPECT_EQ(e.m_active.size(), 2u);
  EXPECT_TRUE(e.m_events.empty());
}

TEST(SkeletonEvents, HeightLimitOfAConsumedVertexDoesNothing) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  e.m_maxHeight = 1;
  ssVertex* h = e.MakeHeightLimitEvent(e.m_vertices[0]);
  e.m_vertices.push_back(h);
  EXPECT_EQ(h->type, 3);
  EXPECT_EQ(h->eventEdge, e.m_vertices[0]->leftEdge);
  EXPECT_NEAR(h->point.x, 1, 1e-12);
  EXPECT_NEAR(h->point.y, 1, 1e-12);
  e.m_vertices[0]->processed = true;
  e.HandleHeightLimitEvent(h);
  EXPECT_TRUE(e.m_arcs.empty());
  EXPECT_EQ(e.m_active[0], e.m_vertices[0]);
  // An infinite maximum makes no height-limit event.
  e.m_maxHeight = std::numeric_limits<double>::infinity();
  EXPECT_EQ(e.MakeHeightLimitEvent(e.m_vertices[1]), nullptr);
}

TEST(SkeletonEvents, StoppedReflexVertexStaysInsideTheOutline) {
  // The reflex corner (3, 2) travels along (-1, -1) / sqrt 2; at height 0.5 it stands at
  // (2.5, 1.5), inside the outline.
  SkeletonRun run;
  run.Outer({{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}});
  skeleton::Engine& e = *run.engine;
  e.m_maxHeight = 0.5;
  OwnedVertex h(e.MakeHeightLimitEvent(e.m_vertices[3]));
  EXPECT_NEAR(h->point.x, 2.5, 1e-12);
  EXPECT_NEAR(h->point.y, 1.5, 1e-12);
}

TEST(SkeletonEvents, EventWithoutAPointIsDropped) {
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  ssVertex* event = e.EdgeCandidate(e.m_vertices[0], e.m_vertices[1], true);
  event->height = DBL_MAX;
  e.m_vertices.push_back(event);
  e.HandleEdgeEvent(event);
  EXPECT_TRUE(e.m_arcs.empty());
  EXPECT_EQ(e.m_active.size(), 4u);
}

TEST(SkeletonEvents, RepeatedRetryEndsWithinTheBudget) {
  // An edge event whose point lies on its own left end (within the tolerance, and within it
  // of a right end that has left the wavefront) is pushed again a little higher each time.
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  ssVertex* a = e.m_vertices[0];
  ssVertex* b = e.m_vertices[2];
  b->point = {1.5e-6, 0};
  b->isNode = true;
  b->processed = true;
  e.RemoveActive(b);
  ssVertex* event = new ssVertex;
  event->prev = a;
  event->next = b;
  event->point = {0.75e-6, 0};
  event->eventEdge = a->rightEdge;
  event->isNode = true;
  event->height = 1;
  e.m_vertices.push_back(event);
  e.PushEvent(event);
  e.ProcessEvents();
  EXPECT_TRUE(e.m_events.empty());
  EXPECT_NEAR(event->height, 1 + e.EventBudget() * e.m_distEpsilon, 1e-9);
}

TEST(SkeletonEvents, ZeroToleranceLeavesTiedVerticesWithoutEvents) {
  // With a tolerance of 0 the choice among candidates of equal height finds none: the vertex
  // gets no event instead of a missing one, and the run, left with its vertices, says so.
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  e.m_distEpsilon = 0;
  ssVertex* v = e.m_vertices[0];
  OwnedVertex c1(e.EdgeCandidate(v->prev, v, true));
  OwnedVertex c2(e.EdgeCandidate(v, v->next, false));
  ASSERT_EQ(c1->height, c2->height);
  EXPECT_EQ(e.ComputeVertexEvent(v->prev, v, v->next), nullptr);
  EXPECT_FALSE(e.ExtractSkeleton(DBL_MAX));
  EXPECT_EQ(e.m_faces.size(), 4u);
  EXPECT_EQ(e.m_active.size(), 4u);
}

TEST(SkeletonEvents, NodeWithoutEventEdgeEndsTheHeightPass) {
  // The full run reports success all the same; the nodes after it keep their 3-D point.
  SkeletonRun run;
  run.Outer({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
  EXPECT_TRUE(run.Full());
  skeleton::Engine& e = *run.engine;
  ssVertex* node = nullptr;
  for (const ssArc& arc : e.m_arcs) {
    if (arc.second->isNode) {
      node = arc.second;
      break;
    }
  }
  ASSERT_NE(node, nullptr);
  node->eventEdge = nullptr;
  node->point3d = {7, 7, 7};
  EXPECT_FALSE(e.ComputeHeights());
  EXPECT_EQ(node->point3d, CVec3<double>(7, 7, 7));
  EXPECT_FALSE(e.ComputeClippedHeights());
}

// Outlines the callers should not hand in; the runs must still end, one face per edge, and the
// full run must report that it did not finish. (Clipped, a clockwise ring is an outward band.)
struct BadOutlineCase {
  const char* name;
  Pts outline;
};

class SkeletonBadOutline : public ::testing::TestWithParam<BadOutlineCase> {};

TEST_P(SkeletonBadOutline, RunEnds) {
  SkeletonRun run;
  run.Outer(GetParam().outline);
  EXPECT_FALSE(run.Full());
  EXPECT_EQ(run.engine->m_faces.size(), GetParam().outline.size());
  SkeletonRun clipped;
  clipped.Outer(GetParam().outline);
  clipped.Clipped(1.0);
  EXPECT_EQ(clipped.engine->m_faces.size(), GetParam().outline.size());
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Outlines, SkeletonBadOutline,
    ::testing::Values(BadOutlineCase{"BowTie", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}},
                      BadOutlineCase{"Clockwise", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
                      BadOutlineCase{"RepeatedPoint", {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}},
                      BadOutlineCase{"NotANumber", {{0, 0}, {4, 0}, {kNaN, 4}, {0, 4}}},
                      BadOutlineCase{"Segment", {{0, 0}, {4, 0}}},
                      BadOutlineCase{"Point", {{1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkeletonEvents, SplitOfAPieceAfterTheOppositeEdgeLostBothEnds) {
  // The edge (-329.6, 279.8) -> (-322.9, -220.1) is split early; both of its ends then leave
  // the wavefront, and the reflex corner (43.1, 160.6) still splits the piece that remains.
  Pts outline = {
      {-213.00673019140959, -129.65209828689694}, {-243.13064152374864, -22.89468003436923},
      {18.232990521937609, -301.93075770512223},  {288.59946830198169, -227.1456983871758},
      {232.69262351095676, -48.187290318310261},  {43.106282129883766, 160.64072027802467},
      {471.86185233294964, 350.98779667168856},   {-330.82902897149324, 365.63752638176084},
      {-329.64579155668616, 279.78779701516032},  {-322.9064317420125, -220.05562763661146}};
  SkeletonRun run;
  run.Outer(outline);
  run.Full();
  EXPECT_TRUE(FacesAreSound(*run.engine, 1e-6 * 1000)) << DescribeFaces(*run.engine);
  double sum = 0;
  for (const ssFace* f : run.engine->m_faces) sum += PlanArea(FaceLoop(*f, 1e-3));
  EXPECT_NEAR(sum, PlanArea(outline), 1e-6 * PlanArea(outline));
}

// The full run reports a run that did not finish; its faces stay readable.
TEST(SkeletonRunReport, FaceLeftOpenIsReported) {
  // The L-shape's reflex corner given no bisector does not move and finds no split: the faces
  // around the corner stay open.
  const Pts L = {{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}};
  SkeletonRun run;
  run.Outer(L);
  skeleton::Engine& e = *run.engine;
  e.m_vertices[3]->bisector = {0, 0};
  EXPECT_FALSE(e.ExtractSkeleton(DBL_MAX));
  EXPECT_FALSE(e.FacesClose());
  ASSERT_EQ(e.m_faces.size(), L.size());
  for (size_t i = 0; i < L.size(); ++i) {
    EXPECT_EQ(e.m_faces[i]->arcs[0].first, e.m_vertices[i]);
    EXPECT_EQ(e.m_faces[i]->arcs[0].second, e.m_vertices[(i + 1) % L.size()]);
  }
  // Untouched, the same outline finishes.
  SkeletonRun sound;
  sound.Outer(L);
  EXPECT_TRUE(sound.Full());
}

TEST(SkeletonRunReport, FaceFoldedOverItsEdgeIsReported) {
  // A square whose last face is given an arc that takes it back across its input edge: the
  // arcs still chain, but clockwise.
  SkeletonRun run;
  run.Outer({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  ASSERT_TRUE(run.Full());
  skeleton::Engine& e = *run.engine;
  ssFace& face = *e.m_faces[3];
  ASSERT_TRUE(e.FaceCloses(face));
  ssVertex* apex = face.arcs[1].first->isNode ? face.arcs[1].first : face.arcs[1].second;
  ssVertex* mirrored = skeleton::Engine::CopyVertex(apex);
  e.m_vertices.push_back(mirrored);
  mirrored->point3d = {-1, 1, 1};
  for (ssArc& arc : face.arcs) {
    if (arc.first == apex) arc.first = mirrored;
    if (arc.second == apex) arc.second = mirrored;
  }
  EXPECT_FALSE(e.FaceCloses(face));
}

}  // namespace
}  // namespace ormo::test
