// Weighted bisectors, edge candidates and split candidates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton_fixtures.h"

namespace ormo::test {
namespace {

// A square 4 x 4 whose first two vertices the tests move and steer by hand.
class SkeletonEdgeCandidate : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    a = run.engine->m_vertices[0];
    b = run.engine->m_vertices[1];
  }

  OwnedVertex Candidate(bool atB) { return OwnedVertex(run.engine->EdgeCandidate(a, b, atB)); }

  SkeletonRun run;
  ssVertex* a = nullptr;
  ssVertex* b = nullptr;
};

TEST_F(SkeletonEdgeCandidate, SameDirectionMeetsAtTheVertexAhead) {
  a->bisector = b->bisector = {1, 0};
  OwnedVertex own = Candidate(true);
  OwnedVertex other = Candidate(false);
  EXPECT_EQ(own->point, b->point);
  EXPECT_EQ(own->secondaryKey, 0.0);
  EXPECT_EQ(other->point, b->point);
  EXPECT_EQ(other->secondaryKey, 4.0);
  EXPECT_EQ(own->type, 1);
  EXPECT_TRUE(own->isNode);
  EXPECT_EQ(own->prev, a);
  EXPECT_EQ(own->next, b);
  EXPECT_EQ(own->eventEdge, a->rightEdge);
}

TEST_F(SkeletonEdgeCandidate, TowardsEachOtherMeetsInTheMiddle) {
  a->bisector = {1, 0};
  b->bisector = {-1, 0};
  OwnedVertex c = Candidate(true);
  EXPECT_EQ(c->point, CVec2<double>(2, 0));
  EXPECT_EQ(c->secondaryKey, 4.0);
  // Next to an arc the event is at b's point.
  CArc2d arc({2, -10}, 10, CInterval<double>(0, 1), 1);
  (*run.rings[0])[0]->curve = &arc;
  c = Candidate(true);
  EXPECT_EQ(c->point, b->point);
  (*run.rings[0])[0]->curve = nullptr;
}

TEST_F(SkeletonEdgeCandidate, VertexMadeHigherUpIsWhereTheyMeet) {
  // b was made at height 5: a, still rising from the outline, reaches it there.
  a->bisector = {1, 0};
  b->bisector = {-1, 0};
  b->height = 5;
  OwnedVertex c = Candidate(true);
  EXPECT_EQ(c->point, b->point);
}

TEST_F(SkeletonEdgeCandidate, DivergingRaysHaveNoEvent) {
  a->bisector = {-0.6, 0.8};
  b->bisector = {0.6, 0.8};
  OwnedVertex c = Candidate(true);
  EXPECT_EQ(c->height, DBL_MAX);
}

TEST_F(SkeletonEdgeCandidate, CrossingRaysGiveTheHeightOverTheEdge) {
  OwnedVertex c = Candidate(true);
  EXPECT_NEAR(c->point.x, 2, 1e-12);
  EXPECT_NEAR(c->point.y, 2, 1e-12);
  EXPECT_NEAR(c->height, 2, 1e-12);
  // The distance b travels to the event.
  EXPECT_NEAR(c->secondaryKey, 2 * std::sqrt(2.0), 1e-12);
}

// A vertex between two collinear edges of different slopes.
class SkeletonCollinearBisector : public ::testing::Test {
 protected:
  ssVertex* Middle(double a1, double a2) {
    run.Outer({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, {a1, a2, kDeg45, kDeg45, kDeg45});
    return run.engine->m_vertices[1];
  }

  SkeletonRun run;
};

TEST_F(SkeletonCollinearBisector, SteeperRightEdgeRunsAlongTheEdges) {
  ssVertex* v = Middle(Deg(30), Deg(60));
  CVec2<double> b = run.engine->WeightedBisector(v);
  // The rotated construction, turned back for a2 > a1: almost along the edges, into the region.
  EXPECT_GT(b.x, 1 - 1e-12);
  EXPECT_GT(b.y, 0);
  EXPECT_LT(b.y, 1e-6);
}

TEST_F(SkeletonCollinearBisector, SteeperLeftEdgeRunsBack) {
  ssVertex* v = Middle(Deg(60), Deg(30));
  CVec2<double> b = run.engine->WeightedBisector(v);
  EXPECT_LT(b.x, -1 + 1e-12);
  EXPECT_GT(b.y, 0);
}

TEST_F(SkeletonCollinearBisector, CollinearModeMovesPerpendicular) {
  ssVertex* v = Middle(Deg(30), Deg(60));
  run.engine->SetCollinearMode(1);
  CVec2<double> b = run.engine->WeightedBisectorVertical(v);
  EXPECT_NEAR(b.x, 0, 1e-15);
  EXPECT_NEAR(b.y, 1, 1e-15);
}

TEST_F(SkeletonCollinearBisector, PerpendicularFlagOfTheEventEdge) {
  ssVertex* v = Middle(Deg(30), Deg(60));
  (*run.rings[0])[0]->perpendicular = true;
  v->eventEdge = run.engine->m_edges[0];
  CVec2<double> b = run.engine->WeightedBisector(v);
  EXPECT_NEAR(b.y, 1, 1e-15);
  // Without an event edge the flag reads as clear.
  v->eventEdge = nullptr;
  b = run.engine->WeightedBisector(v);
  EXPECT_GT(b.x, 1 - 1e-12);
}

TEST(SkeletonSplitCandidates, ReflexCornerOfAnLShape) {
  // Arms 2 and 3 wide; the reflex corner (3, 2) reaches the bottom edge at (2, 1).
  SkeletonRun run;
  run.Outer({{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}});
  skeleton::Engine& e = *run.engine;
  ssVertex* v = e.m_vertices[3];
  ASSERT_FALSE(v->convex);
  std::vector<ssVertex*> out;
  OwnedVertices releaseOut{out};
  e.SplitCandidate(v->prev, v, v->next, e.m_vertices[0], out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0]->point.x, 2, 1e-12);
  EXPECT_NEAR(out[0]->point.y, 1, 1e-12);
  EXPECT_NEAR(out[0]->height, 1, 1e-12);
  EXPECT_EQ(out[0]->eventEdge, e.m_edges[0]);
  EXPECT_EQ(out[0]->sourceVertex, v);
  EXPECT_EQ(out[0]->secondaryKey, -1.0);
  // The left edge's end rays do not enclose the point where the corner would meet it.
  std::vector<ssVertex*> left;
  OwnedVertices releaseLeft{left};
  e.SplitCandidate(v->prev, v, v->next, e.m_vertices[5], left);
  EXPECT_TRUE(left.empty());
  // All of them: only the bottom edge is reachable.
  std::vector<ssVertex*> all;
  OwnedVertices releaseAll{all};
  e.SplitCandidates(v->prev, v, v->next, all);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->eventEdge, e.m_edges[0]);
  // A split no lower than the input's diagonal is dropped.
  e.m_diagonal = 0.5;
  std::vector<ssVertex*> low;
  OwnedVertices releaseLow{low};
  e.SplitCandidates(v->prev, v, v->next, low);
  EXPECT_TRUE(low.empty());
}

TEST(SkeletonSplitCandidates, ConvexVerticesHaveNone) {
  SkeletonRun run;
  run.Outer({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}});
  skeleton::Engine& e = *run.engine;
  std::vector<ssVertex*> out;
  OwnedVertices releaseOut{out};
  for (ssVertex* v : std::vector<ssVertex*>(e.m_vertices)) {
    e.SplitCandidates(v->prev, v, v->next, out);
  }
  EXPECT_TRUE(out.empty());
}

TEST(SkeletonSplitCandidates, OppositeLineRunsAgainstTheVertexEdges) {
  SkeletonRun run;
  run.Outer({{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}});
  skeleton::Engine& e = *run.engine;
  // The incoming edge (8, 2) -> (3, 2) runs opposite to the bottom edge: no reversal.
  CLine2d out({3, 2}, {3, 8});
  CLine2d in({8, 2}, {3, 2});
  CLine2d bottom({0, 0}, {8, 0});
  CLine2d* opposite = &bottom;
  EXPECT_FALSE(e.OrientOppositeLine(&out, &in, opposite));
  // The top edge (3, 8) -> (0, 8) runs the same way as the incoming edge: reversed.
  CLine2d top({3, 8}, {0, 8});
  opposite = &top;
  EXPECT_TRUE(e.OrientOppositeLine(&out, &in, opposite));
  EXPECT_NEAR(top.Dir().x, 1, 1e-15);
}

// The initial events with the split search (InitEvents) and with every split trial made (the
// same steps, with no search prepared), field for field, on seeded outlines of each family and
// both equal and mixed slopes.
struct SearchFamily {
  const char* name;
  std::function<Shape(uint32_t)> make;
};

class SkeletonSplitSearch : public ::testing::TestWithParam<SearchFamily> {};

std::vector<double> SearchAngles(size_t n, bool mixed) {
  static const double kCycle[] = {30, 45, 60, 20, 50, 35};
  std::vector<double> angles(n, kDeg45);
  if (mixed) {
    for (size_t i = 0; i < n; ++i) angles[i] = Deg(kCycle[i % 6]);
  }
  return angles;
}

void AddShape(SkeletonRun& run, const Shape& shape, bool mixed) {
  run.Outer(shape.outer, SearchAngles(shape.outer.size(), mixed));
  for (const Pts& hole : shape.holes) run.Inner(hole, SearchAngles(hole.size(), mixed));
}

// InitEvents' steps without the search: every vertex's event from all its trials.
std::vector<ssVertex*> EventsWithEveryTrial(skeleton::Engine& e) {
  std::vector<ssVertex*> events;
  for (int i = 0; i < e.m_inputCount; ++i) {
    ssVertex* v = e.m_vertices[i];
    ssVertex* x = e.ComputeVertexEvent(v->prev, v, v->next);
    if (!x || e.m_maxHeight + skeleton::kInitialCapMargin <= x->height) {
      delete x;
      x = e.MakeHeightLimitEvent(v);
    } else if (x->eventEdge && x->eventEdge->line) {
      x->eventEdge->range = x->eventEdge->line->GetRange();
    }
    if (!x) continue;
    e.ApplyKeyBiases(x);
    e.m_vertices.push_back(x);
    events.push_back(x);
  }
  return events;
}

TEST_P(SkeletonSplitSearch, InitialEventsAsWithEveryTrial) {
  const SearchFamily& family = GetParam();
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const Shape shape = family.make(seed);
    for (bool mixed : {false, true}) {
      SkeletonRun searched;
      SkeletonRun every;
      AddShape(searched, shape, mixed);
      AddShape(every, shape, mixed);
      skeleton::Engine& a = *searched.engine;
      skeleton::Engine& b = *every.engine;
      a.InitEvents();
      std::vector<ssVertex*> expected = EventsWithEveryTrial(b);
      const std::vector<ssVertex*> got(a.m_vertices.begin() + a.m_inputCount, a.m_vertices.end());
      ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
      auto edgeIndex = [](const skeleton::Engine& e, const ssEdge* edge) {
        return std::find(e.m_edges.begin(), e.m_edges.end(), edge) - e.m_edges.begin();
      };
      for (size_t k = 0; k < got.size(); ++k) {
        const ssVertex& x = *got[k];
        const ssVertex& y = *expected[k];
        SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + (mixed ? " mixed" : "") +
                     " event " + std::to_string(k));
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.height, y.height);
        EXPECT_EQ(x.secondaryKey, y.secondaryKey);
        EXPECT_EQ(x.point.x, y.point.x);
        EXPECT_EQ(x.point.y, y.point.y);
        EXPECT_EQ(edgeIndex(a, x.eventEdge), edgeIndex(b, y.eventEdge));
      }
      if (HasFailure()) return;
    }
  }
}

const SearchFamily kSearchFamilies[] = {
    {"Stars",
     [](uint32_t s) {
       return Shape{"", RandomStar(s, 8 + 7 * (s % 20)), {}};
     }},
    {"HoledStars",
     [](uint32_t s) {
       Pts outer = RandomStar(s + 500, 10 + s % 30);
       return Shape{"", outer, RandomHoles(s, 1 + s % 4, {0, 0}, InscribedRadius(outer, {0, 0}))};
     }},
    {"Combs",
     [](uint32_t s) {
       return Shape{"", RandomComb(s, 2 + s % 40), {}};
     }},
    {"Simple",
     [](uint32_t s) {
       return Shape{"", RandomSimple(s, 6 + 3 * (s % 25)), {}};
     }},
    {"SymmetricStars",
     [](uint32_t s) {
       return Shape{"", SymmetricStar(3 + s % 40), {}};
     }},
};

INSTANTIATE_TEST_SUITE_P(Families, SkeletonSplitSearch, ::testing::ValuesIn(kSearchFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo::test
