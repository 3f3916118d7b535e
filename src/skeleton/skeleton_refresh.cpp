// The refresh of the event queue after a split: every queued event is popped in queue order and
// pushed back in that order, and the split and height-limit events that now neighbour the two
// new vertices take them as their links.
//
// The queue order compares heights, then secondary keys, then types, each pair of keys counting
// as equal when closer than the queue tolerance; the heap's own moves then decide among events
// that compare equal, so the refresh must make the very moves of those pops and pushes. It makes
// them on integer codes instead of records, and only as far as they can matter:
//
// - Codes. Events closer than the tolerance in height form chains. A chain no wider than the
//   tolerance compares its members by key, and a chain of keys no wider than it by type, so
//   within it the order is a strict weak order, and across chains it is by height: each event
//   gets a code, and "comes after" is "has a larger code". A wider chain, where closeness does
//   not carry over, gets one code marked loose, whose members are compared by their keys.
// - Ties. Events of distinct codes leave the queue in the order of their codes whatever the
//   heap's arrangement; only among equal codes (and within loose chains) do the moves decide.
//   Every event of a code above the highest such tie comes after all the tied ones, so the heap
//   moves of the tied ones depend only on where those others stand, not on which is where: they
//   are simulated as placeholders, and leave the queue in the order of their codes.
// - Void events (edge events without an event: height DBL_MAX, key -1) are placeholders
//   for the same reason; popped, they do nothing, and the refresh changes none of their links,
//   so which of them stands where in the queue is never read.
// Both shortcuts rest on the codes rising along every path down the heap; where they do not
// (or a key is NaN, or an event does not come before the void ones), the moves are made on the
// records' keys.

#include <algorithm>
#include <cstdint>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

constexpr uint64_t kPlaceholder = ~uint64_t(0);

bool Tight(double lo, double hi) { return !(hi - lo > kQueueTolerance); }

// A queued event: its keys, its place in the queue and its code.
struct Item {
  double height;
  double key;
  int type;
  uint32_t place;
  uint32_t code;
};

// An edge event without an event: height DBL_MAX, key -1, an edge event.
bool IsVoid(const Item& item) {
  return item.type == ssVertex::kEdgeEvent && item.height == DBL_MAX && item.key == -1.0;
}

// Pops every word of a heap in heap order, as HeapPop would, until the top is a placeholder.
// Placeholders come after every other word and a placeholder's subtree holds placeholders only,
// so a hole that reaches two placeholder children stops there: the moves below it would only
// trade placeholder for placeholder.
template <class After>
void PopUntilPlaceholder(std::vector<uint64_t>& heap, After after, std::vector<uint64_t>& out) {
  size_t len = heap.size();
  while (len > 0 && heap[0] != kPlaceholder) {
    out.push_back(heap[0]);
    const uint64_t last = heap[len - 1];
    --len;
    if (len == 0) break;
    // The hole left by the top moves down, into the right child unless the right child comes
    // after the left one (a lone left child at the end is taken); then the former last word
    // goes into the hole and rises.
    size_t hole = 0;
    for (;;) {
      const size_t right = 2 * hole + 2;
      if (right < len) {
        const size_t child = after(heap[right], heap[right - 1]) ? right - 1 : right;
        // The child taken is a placeholder only when both are.
        const uint64_t moved = heap[child];
        if (moved == kPlaceholder) break;
        heap[hole] = moved;
        hole = child;
      } else {
        if (right == len && heap[right - 1] != kPlaceholder) {
          heap[hole] = heap[right - 1];
          hole = right - 1;
        }
        break;
      }
    }
    HeapSiftUp(heap, hole, last, after);
  }
}

// Gives the items (sorted by height) their codes, in code order; returns the highest code that
// is tied or loose (-1 when none) and marks the loose codes.
int64_t AssignCodes(std::vector<Item>& items, std::vector<char>& loose) {
  const size_t m = items.size();
  int64_t highestTie = -1;
  uint32_t code = 0;
  auto byKey = [](const Item& a, const Item& b) { return a.key < b.key; };
  auto byType = [](const Item& a, const Item& b) { return a.type < b.type; };
  for (size_t i = 0; i < m;) {
    size_t j = i + 1;
    while (j < m && Tight(items[j - 1].height, items[j].height)) ++j;
    bool wide = !Tight(items[i].height, items[j - 1].height);
    if (!wide && j - i > 1) {
      std::sort(items.begin() + i, items.begin() + j, byKey);
      for (size_t a = i; a < j && !wide;) {
        size_t b = a + 1;
        while (b < j && Tight(items[b - 1].key, items[b].key)) ++b;
        wide = !Tight(items[a].key, items[b - 1].key);
        a = b;
      }
    }
    if (wide) {
      for (size_t a = i; a < j; ++a) items[a].code = code;
      loose.push_back(1);
      highestTie = code;
      ++code;
      i = j;
      continue;
    }
    // Runs of keys no wider than the tolerance, in key order; within a run the type decides.
    for (size_t a = i; a < j;) {
      size_t b = a + 1;
      while (b < j && Tight(items[b - 1].key, items[b].key)) ++b;
      std::sort(items.begin() + a, items.begin() + b, byType);
      for (size_t k = a; k < b; ++k) {
        if (k > a) {
          if (items[k - 1].type != items[k].type) {
            loose.push_back(0);
            ++code;
          } else {
            highestTie = code;
          }
        }
        items[k].code = code;
      }
      loose.push_back(0);
      ++code;
      a = b;
    }
    i = j;
  }
  return highestTie;
}

// The queued events as items in place order. The void events serve as placeholders (voids)
// only when every other event comes before them; where some do not (a stop at the height
// DBL_MAX), the void events are coded like the others. False when a key is NaN: codes need
// none. The records are read once.
bool CollectItems(const std::vector<ssVertex*>& events, std::vector<Item>& items,
                  std::vector<ssVertex*>& voids) {
  const size_t n = events.size();
  items.reserve(n);
  bool coded = true;
  bool voidsLast = true;
  std::vector<uint32_t> voidPlaces;
  for (size_t i = 0; i < n; ++i) {
    const ssVertex* x = events[i];
    const Item item{x->height, x->secondaryKey, x->type, static_cast<uint32_t>(i), 0};
    if (IsVoid(item)) {
      voidPlaces.push_back(item.place);
      continue;
    }
    voidsLast = voidsLast && EventKeysAfter(DBL_MAX, -1.0, ssVertex::kEdgeEvent, item.height,
                                            item.key, item.type);
    coded = coded && !std::isnan(item.height) && !std::isnan(item.key);
    items.push_back(item);
  }
  for (uint32_t place : voidPlaces) {
    if (voidsLast) {
      voids.push_back(events[place]);
    } else {
      items.push_back({DBL_MAX, -1.0, ssVertex::kEdgeEvent, place, 0});
    }
  }
  return coded;
}

// Codes the items (sorted by height first); false when the codes do not rise along every path
// down the heap of n places, which the shortcuts need.
bool CodeItems(size_t n, std::vector<Item>& items, std::vector<char>& loose, int64_t& highestTie) {
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.height < b.height; });
  highestTie = AssignCodes(items, loose);
  // They rise when every parent comes no later than its children (a chain of near-equal events
  // that has since left the queue may have broken that).
  std::vector<uint32_t> codeAt(n, UINT32_MAX);
  for (const Item& item : items) codeAt[item.place] = item.code;
  for (size_t i = 1; i < n; ++i) {
    if (!(codeAt[(i - 1) / 2] <= codeAt[i])) return false;
  }
  return true;
}

// The pop order and the queue that pushing in that order makes, as places before the refresh,
// from the codes.
void CodedOrder(const std::vector<ssVertex*>& events, const std::vector<Item>& items,
                const std::vector<char>& loose, int64_t highestTie, std::vector<uint32_t>& popOrder,
                std::vector<uint32_t>& arrangement) {
  const size_t n = events.size();
  // Words: the code, then a bit for a loose code, then the place; placeholders above every
  // code. Words of different codes compare by their codes, words of one code are equal but
  // in a loose code, whose events compare by their keys.
  constexpr uint64_t kLooseBit = uint64_t(1) << 32;
  bool anyLoose = false;
  std::vector<uint64_t> heap(n, kPlaceholder);
  for (const Item& item : items) {
    if (static_cast<int64_t>(item.code) > highestTie) continue;
    const bool isLoose = loose[item.code] != 0;
    anyLoose = anyLoose || isLoose;
    heap[item.place] = (uint64_t(item.code) << 33) | (isLoose ? kLooseBit : 0) | item.place;
  }
  auto after = [&](uint64_t a, uint64_t b) {
    if (((a ^ b) >> 32) == 0 && (a & kLooseBit) && a != kPlaceholder) {
      const ssVertex* x = events[uint32_t(a)];
      const ssVertex* y = events[uint32_t(b)];
      return EventKeysAfter(x->height, x->secondaryKey, x->type, y->height, y->secondaryKey,
                            y->type);
    }
    return (a >> 32) > (b >> 32);
  };
  std::vector<uint64_t> tied;
  tied.reserve(n);
  PopUntilPlaceholder(heap, after, tied);
  for (uint64_t w : tied) popOrder.push_back(uint32_t(w));
  if (anyLoose) {
    std::vector<uint64_t> pushed;
    pushed.reserve(tied.size());
    for (uint64_t w : tied) HeapPush(pushed, w, after);
    for (uint64_t w : pushed) arrangement.push_back(uint32_t(w));
  } else {
    // Pushed in the order they left, by rising codes, each stays where it is put.
    arrangement = popOrder;
  }
  // The events above the ties in the order of their codes, then the void ones.
  for (const Item& item : items) {
    if (static_cast<int64_t>(item.code) <= highestTie) continue;
    popOrder.push_back(item.place);
    arrangement.push_back(item.place);
  }
}

// The same by the moves themselves on the records' keys.
void SimulatedOrder(const std::vector<ssVertex*>& events, std::vector<uint32_t>& popOrder,
                    std::vector<uint32_t>& arrangement) {
  const size_t n = events.size();
  struct Slot {
    double height;
    double key;
    int type;
    uint32_t place;
  };
  auto after = [](const Slot& a, const Slot& b) {
    return EventKeysAfter(a.height, a.key, a.type, b.height, b.key, b.type);
  };
  std::vector<Slot> heap(n);
  for (size_t i = 0; i < n; ++i) {
    const ssVertex* x = events[i];
    heap[i] = {x->height, x->secondaryKey, x->type, static_cast<uint32_t>(i)};
  }
  std::vector<Slot> pushed;
  pushed.reserve(n);
  while (!heap.empty()) {
    Slot top = HeapPop(heap, after);
    popOrder.push_back(top.place);
    HeapPush(pushed, top, after);
  }
  for (const Slot& slot : pushed) arrangement.push_back(slot.place);
}

// Split and height-limit events that now neighbour P1 or P2 take them, in queue order.
void RelinkNeighbours(const std::vector<ssVertex*>& events, const std::vector<uint32_t>& popOrder,
                      ssVertex* P1, ssVertex* P2) {
  for (uint32_t place : popOrder) {
    ssVertex* x = events[place];
    if ((x->type != ssVertex::kHeightLimitEvent && x->type != ssVertex::kSplitEvent) ||
        !x->sourceVertex)
      continue;
    const ssVertex* src = x->sourceVertex;
    for (ssVertex* P : {P1, P2}) {
      if (!P) continue;
      if (src->prev == P) {
        x->prev = P;
        if (x->leftEdge) x->leftEdge->start = P;
      }
      if (src->next == P) {
        x->next = P;
        if (x->rightEdge) x->rightEdge->end = P;
      }
    }
  }
}

}  // namespace

void Engine::RefreshPendingEvents(ssVertex* P1, ssVertex* P2) {
  const size_t n = m_events.size();
  std::vector<Item> items;
  std::vector<ssVertex*> voids;
  bool coded = CollectItems(m_events, items, voids);
  std::vector<char> loose;
  int64_t highestTie = -1;
  if (coded) coded = CodeItems(n, items, loose, highestTie);

  // The pop order and the queue that pushing in that order makes, as places before the refresh.
  std::vector<uint32_t> popOrder;
  std::vector<uint32_t> arrangement;
  popOrder.reserve(n);
  arrangement.reserve(n);
  if (coded) {
    CodedOrder(m_events, items, loose, highestTie, popOrder, arrangement);
  } else {
    SimulatedOrder(m_events, popOrder, arrangement);
    voids.clear();
  }
  RelinkNeighbours(m_events, popOrder, P1, P2);

  std::vector<ssVertex*> refreshed;
  refreshed.reserve(n);
  for (uint32_t place : arrangement) refreshed.push_back(m_events[place]);
  refreshed.insert(refreshed.end(), voids.begin(), voids.end());
  m_events.swap(refreshed);
}

}  // namespace ormo
