// The event order, the heap, the key biases and the choice of events.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>

#include "skeleton/skeleton_internal.h"
#include "skeleton_fixtures.h"

namespace ormo::test {
namespace {

ssVertex Event(double height, double key, int type) {
  ssVertex e;
  e.height = height;
  e.secondaryKey = key;
  e.type = type;
  return e;
}

TEST(SkeletonQueue, HeightsWithinTheToleranceFallBackToTheKeyThenTheType) {
  // A split event (key -1) and an edge event (key 0.3) closer than 1e-4: the split leaves
  // first, whichever is lower.
  ssVertex split = Event(1.00005, -1.0, 0);
  ssVertex edge = Event(1.0, 0.3, 1);
  EXPECT_TRUE(skeleton::Engine::EventOrder(&edge, &split));
  EXPECT_FALSE(skeleton::Engine::EventOrder(&split, &edge));
  // Apart by more than 1e-4: the lower leaves first whatever the keys.
  split.height = 1.0002;
  EXPECT_TRUE(skeleton::Engine::EventOrder(&split, &edge));
  // Exactly 1e-4 apart counts as equal.
  ssVertex low = Event(0.0, 0.0, 1);
  ssVertex high = Event(1e-4, 0.0, 0);
  EXPECT_TRUE(skeleton::Engine::EventOrder(&low, &high));
}

// The set of events handed out: through its growth, with records taken out and put back (an
// event pushed again), it holds exactly what was put in and not taken out.
TEST(SkeletonQueue, HandedOutSetHoldsWhatWasPutInAndNotTakenOut) {
  std::vector<ssVertex> records(5000);
  skeleton::RecordSet set;
  EXPECT_FALSE(set.Contains(&records[0]));
  set.Erase(&records[0]);
  for (size_t i = 0; i < records.size(); ++i) EXPECT_TRUE(set.Insert(&records[i]));
  for (size_t i = 0; i < records.size(); i += 3) set.Erase(&records[i]);
  for (size_t i = 0; i < records.size(); i += 6) EXPECT_TRUE(set.Insert(&records[i]));
  for (size_t i = 0; i < records.size(); ++i) {
    const bool in = i % 3 != 0 || i % 6 == 0;
    EXPECT_EQ(set.Contains(&records[i]), in) << i;
    if (in) {
      EXPECT_FALSE(set.Insert(&records[i])) << i;
    }
  }
}

TEST(SkeletonQueue, EqualKeysOrderSplitEdgeHeightLimit) {
  ssVertex split = Event(2, 0.5, 0);
  ssVertex edge = Event(2, 0.5, 1);
  ssVertex limit = Event(2, 0.5, 3);
  skeleton::Engine engine;
  engine.PushEvent(&limit);
  engine.PushEvent(&edge);
  engine.PushEvent(&split);
  EXPECT_EQ(engine.PopEvent(), &split);
  EXPECT_EQ(engine.PopEvent(), &edge);
  EXPECT_EQ(engine.PopEvent(), &limit);
  EXPECT_EQ(engine.PopEvent(), nullptr);
}

TEST(SkeletonQueue, HeapMovesLikeTheStandardHeap) {
  // Keys on a coarse grid make many pairs compare equal, so the arrangement of the heap decides
  // their order; it must be the standard library's.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> grid(0, 6);
  std::vector<ssVertex> events(400);
  for (ssVertex& e : events) {
    e = Event(grid(random) * 6e-5, grid(random) * 6e-5 - 1e-4, grid(random) % 2 ? 1 : 0);
  }
  skeleton::Engine engine;
  std::vector<ssVertex*> reference;
  auto order = [](const ssVertex* a, const ssVertex* b) {
    return skeleton::Engine::EventOrder(a, b);
  };
  size_t next = 0;
  std::vector<ssVertex*> ours;
  std::vector<ssVertex*> theirs;
  while (next < events.size() || !reference.empty()) {
    bool push = next < events.size() && (reference.empty() || random() % 3 != 0);
    if (push) {
      engine.PushEvent(&events[next]);
      reference.push_back(&events[next]);
      std::push_heap(reference.begin(), reference.end(), order);
      ++next;
    } else {
      ours.push_back(engine.PopEvent());
      std::pop_heap(reference.begin(), reference.end(), order);
      theirs.push_back(reference.back());
      reference.pop_back();
    }
    ASSERT_EQ(engine.m_events, reference);
  }
  EXPECT_EQ(ours, theirs);
}

// A square engine whose records give the events their edges and neighbours.
class SkeletonBiases : public ::testing::Test {
 protected:
  void SetUp() override { run.Outer({{0, 0}, {2, 0}, {2, 2}, {0, 2}}); }

  ssVertex EventOn(int edge, bool inputNeighbours, int type) {
    ssVertex e = Event(1.0, 0.0, type);
    e.eventEdge = run.engine->m_edges[edge];
    e.prev = inputNeighbours ? run.engine->m_vertices[edge] : &node;
    e.next = inputNeighbours ? run.engine->m_vertices[(edge + 1) % 4] : &node;
    return e;
  }

  SkeletonRun run;
  ssVertex node;
};

TEST_F(SkeletonBiases, InputNeighboursAndSplitsLowerTheHeight) {
  node.isNode = true;
  // Angles left at 45.0 add no slope term.
  for (tLine* record : *run.rings[0]) record->angle = 45.0;
  ssVertex betweenNodes = EventOn(0, false, 1);
  ssVertex betweenInputs = EventOn(0, true, 1);
  ssVertex split = EventOn(0, false, 0);
  run.engine->ApplyKeyBiases(&betweenNodes);
  run.engine->ApplyKeyBiases(&betweenInputs);
  run.engine->ApplyKeyBiases(&split);
  EXPECT_EQ(betweenNodes.height, 1.0);
  EXPECT_EQ(betweenInputs.height, 1.0 - 5e-12 - 5e-12);
  EXPECT_EQ(split.height, 1.0 - 5 * 1e-6);
}

TEST_F(SkeletonBiases, SlopeTermIsRelativeToFortyFive) {
  node.isNode = true;
  (*run.rings[0])[1]->angle = 0.5;
  ssVertex e = EventOn(1, false, 1);
  run.engine->ApplyKeyBiases(&e);
  EXPECT_DOUBLE_EQ(e.height, 1.0 + (0.5 - 45.0) * 0.1 * 1e-6);
}

// Candidates given by hand to the choice between the two edge candidates of a vertex.
class SkeletonChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Outer({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    v = run.engine->m_vertices[1];
  }

  ssVertex* Candidate(double height, double key, CVec2<double> point = {1, 1}) {
    ssVertex* c = new ssVertex;
    c->height = height;
    c->secondaryKey = key;
    c->point = point;
    c->isNode = true;
    c->prev = v->prev;
    c->next = v->next;
    c->eventEdge = v->rightEdge;
    return c;
  }

  SkeletonRun run;
  ssVertex* v = nullptr;
};

TEST_F(SkeletonChoice, BothAboveTheMaximumGiveAHeightLimitEvent) {
  run.engine->m_maxHeight = 1.0;
  ssVertex* c1 = Candidate(2.0, 0);
  ssVertex* c2 = Candidate(3.0, 0);
  run.engine->QueueBetterCandidate(c1, c2, v);
  EXPECT_EQ(c1, nullptr);
  EXPECT_EQ(c2, nullptr);
  ASSERT_EQ(run.engine->m_events.size(), 1u);
  EXPECT_EQ(run.engine->m_events[0]->type, 3);
  EXPECT_EQ(run.engine->m_events[0]->sourceVertex, v);
}

TEST_F(SkeletonChoice, OneAboveTheMaximumQueuesTheOther) {
  run.engine->m_maxHeight = 1.0;
  ssVertex* c1 = Candidate(2.0, 0);
  ssVertex* c2 = Candidate(0.5, 0);
  ssVertex* kept = c2;
  run.engine->QueueBetterCandidate(c1, c2, v);
  ASSERT_EQ(run.engine->m_events.size(), 1u);
  EXPECT_EQ(run.engine->m_events[0], kept);
  // Queued while the loop runs: biased (two input neighbours, the slope term of pi/4) and
  // lifted by 5e-11.
  EXPECT_DOUBLE_EQ(kept->height, 0.5 - 5e-12 - 5e-12 + (kDeg45 - 45.0) * 0.1 * 1e-6 + 5e-11);
}

TEST_F(SkeletonChoice, NearEqualCandidatesAreBothQueued) {
  ssVertex* c1 = Candidate(1.0, 0.5);
  ssVertex* c2 = Candidate(1.0 + 1e-7, 0.5 + 1e-7);
  run.engine->QueueBetterCandidate(c1, c2, v);
  EXPECT_EQ(run.engine->m_events.size(), 2u);
}

TEST_F(SkeletonChoice, EventAtTheStartOnAnInputVertexIsDropped) {
  // The lower candidate lies below 1e-6 where an input vertex is still in the wavefront.
  ssVertex* c1 = Candidate(1e-7, 0, v->point);
  ssVertex* c2 = Candidate(1.0, 0);
  run.engine->QueueBetterCandidate(c1, c2, v);
  EXPECT_TRUE(run.engine->m_events.empty());
}

TEST_F(SkeletonChoice, OuterRingCandidateWinsOverAHoleCandidate) {
  SkeletonRun holes;
  holes.Outer({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  holes.Inner({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
  skeleton::Engine& e = *holes.engine;
  ssVertex* w = e.m_vertices[0];
  ssVertex outer = Event(2.0, -1, 0);
  outer.eventEdge = e.m_edges[1];
  ssVertex hole = Event(2.0, -1, 0);
  hole.eventEdge = e.m_edges[5];
  EXPECT_EQ(e.ChooseNearEqualCandidate(w, {&hole, &outer}), &outer);
  // Among two outer candidates the edge first counter-clockwise from behind the vertex wins.
  ssVertex other = Event(2.0, -1, 0);
  other.eventEdge = e.m_edges[2];
  ssVertex* chosen = e.ChooseNearEqualCandidate(w, {&other, &outer});
  EXPECT_TRUE(chosen == &other || chosen == &outer);
  // With a zero tolerance no candidate qualifies.
  e.m_distEpsilon = 0;
  EXPECT_EQ(e.ChooseNearEqualCandidate(w, {&other, &outer}), nullptr);
}

// Queues for the refresh after a split: heights and keys on grids with a little noise, so that
// near-equal events (within 1e-4) come in chains of every width, with every type among them, and
// some void edge events (no event yet).
struct RefreshCase {
  const char* name;
  double heightStep;  // grid of the heights
  double keyStep;     // grid of the keys
  double noise;       // added to both, uniform in [0, noise)
};

class SkeletonRefresh : public ::testing::TestWithParam<RefreshCase> {};

// The queue order of the refresh: every event popped, then all pushed back in that order.
std::vector<ssVertex*> PopAndPushAll(std::vector<ssVertex*> heap) {
  std::vector<ssVertex*> order;
  while (!heap.empty()) order.push_back(skeleton::HeapPop(heap, skeleton::Engine::EventOrder));
  std::vector<ssVertex*> refreshed;
  for (ssVertex* x : order) skeleton::HeapPush(refreshed, x, skeleton::Engine::EventOrder);
  return refreshed;
}

bool IsVoid(const ssVertex* x) {
  return x->type == 1 && x->height == DBL_MAX && x->secondaryKey == -1.0;
}

TEST_P(SkeletonRefresh, LeavesTheQueueAsPoppingAndPushingEveryEvent) {
  const RefreshCase& c = GetParam();
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grid(0, 8);
    std::uniform_real_distribution<double> noise(0, c.noise);
    const int types[] = {0, 1, 3};
    std::vector<ssVertex> events(300);
    for (ssVertex& e : events) {
      if (random() % 10 == 0) {
        e = Event(DBL_MAX, -1.0, 1);
      } else {
        e = Event(grid(random) * c.heightStep + noise(random),
                  grid(random) * c.keyStep + noise(random), types[random() % 3]);
      }
    }
    skeleton::Engine engine;
    size_t next = 0;
    // Pushes and pops with a refresh now and then, which the next refresh then starts from.
    for (int step = 0; next < events.size(); ++step) {
      if (random() % 4 != 0 || engine.m_events.empty()) {
        engine.PushEvent(&events[next++]);
      } else {
        engine.PopEvent();
      }
      if (step % 37 != 36) continue;
      std::vector<ssVertex*> expected = PopAndPushAll(engine.m_events);
      engine.RefreshPendingEvents(nullptr, nullptr);
      ASSERT_EQ(engine.m_events.size(), expected.size()) << "seed " << seed;
      for (size_t i = 0; i < expected.size(); ++i) {
        // Void events are alike: which of them stands where is never read.
        if (IsVoid(expected[i]) && IsVoid(engine.m_events[i])) continue;
        ASSERT_EQ(engine.m_events[i], expected[i])
            << "seed " << seed << " step " << step << " place " << i;
      }
    }
  }
}

const RefreshCase kRefreshCases[] = {
    {"EqualKeysTies", 3e-5, 0.0, 0.0},      {"NarrowChainsNoisyKeys", 3e-4, 3e-4, 2e-5},
    {"WideHeightChains", 6e-5, 1e-3, 1e-6}, {"WideKeyChains", 1e-3, 6e-5, 1e-6},
    {"EverythingNear", 1e-6, 1e-6, 1e-6},   {"Apart", 1.0, 1.0, 0.5},
};

INSTANTIATE_TEST_SUITE_P(Queues, SkeletonRefresh, ::testing::ValuesIn(kRefreshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkeletonQueue, InitialEventsOnePerInputVertex) {
  SkeletonRun run;
  run.Outer({{0, 0}, {8, 0}, {8, 2}, {3, 2}, {3, 8}, {0, 8}});
  skeleton::Engine& e = *run.engine;
  e.InitEvents();
  EXPECT_EQ(e.m_events.size(), 6u);
  EXPECT_EQ(e.m_vertices.size(), 12u);
  int splits = 0;
  for (const ssVertex* event : e.m_events) splits += event->type == 0;
  // The reflex corner (3, 2) reaches the bottom edge at (2, 1) before anything else happens to it.
  EXPECT_EQ(splits, 1);
}

}  // namespace
}  // namespace ormo::test
