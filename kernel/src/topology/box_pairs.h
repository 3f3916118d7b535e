#pragma once

// Pairs of overlapping boxes among many. The boxes are swept along the axis where they are
// thinnest against the spread of them all: put into as many buckets along it as there are
// boxes by their low side (a counting sort), each box is paired with those after it whose low
// bucket is at most its high one. On outlines of short curves that costs about n plus a few
// neighbours per box. Where the sweep meets too many boxes whose buckets meet (a comb of long
// teeth along its axis, say), the rest goes to a static tree (each node splits its boxes at the
// median centre along its longer side, and every box is run down the tree), which costs about
// n log n plus the number of overlapping pairs whether the boxes are spread evenly, clustered
// or long and thin. Closed boxes: touching boxes overlap.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ormo/kernel/box.h"

namespace ormo::planar {

namespace box_pairs_detail {

// Calls visit(i, j) with i < j for every overlapping pair of the boxes listed in order (none
// empty) but those skip(i, j) names, through the tree; true as soon as visit returns true.
template <class BoxOf, class Visit, class Skip>
bool TreePairs(int n, std::vector<int> order, BoxOf& box, Visit& visit, Skip&& skip) {
  struct Node {
    CBox2<double> box;
    int first = 0;  // range of order[] under the node
    int last = 0;
    int child = -1;  // first of two children, -1 for a leaf
  };
  constexpr int kLeaf = 8;
  std::vector<CVec2<double>> centre(n);  // doubled centres
  for (int i : order) centre[i] = box(i).min + box(i).max;
  std::vector<Node> nodes;
  nodes.reserve(4 * order.size() / kLeaf + 2);
  nodes.push_back({CBox2<double>(), 0, static_cast<int>(order.size()), -1});
  // Nodes are split in creation order, so a parent always precedes its children.
  for (size_t k = 0; k < nodes.size(); ++k) {
    int first = nodes[k].first, last = nodes[k].last;
    CBox2<double> spread;
    for (int m = first; m < last; ++m) spread.Add(box(order[m]));
    nodes[k].box = spread;
    if (last - first <= kLeaf) continue;
    bool alongX = spread.max.x - spread.min.x >= spread.max.y - spread.min.y;
    int mid = first + (last - first) / 2;
    std::nth_element(order.begin() + first, order.begin() + mid, order.begin() + last,
                     [&](int a, int b) {
                       return alongX ? centre[a].x < centre[b].x : centre[a].y < centre[b].y;
                     });
    nodes[k].child = static_cast<int>(nodes.size());
    nodes.push_back({CBox2<double>(), first, mid, -1});
    nodes.push_back({CBox2<double>(), mid, last, -1});
  }
  std::vector<int> stack;
  for (int i : order) {
    const CBox2<double>& b = box(i);
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Node& node = nodes[stack.back()];
      stack.pop_back();
      if (!node.box.Intersects(b)) continue;
      if (node.child >= 0) {
        stack.push_back(node.child);
        stack.push_back(node.child + 1);
        continue;
      }
      for (int m = node.first; m < node.last; ++m) {
        int j = order[m];
        if (j > i && box(j).Intersects(b) && !skip(i, j) && visit(i, j)) return true;
      }
    }
  }
  return false;
}

}  // namespace box_pairs_detail

// Calls visit(i, j) with i < j once for each two of the n boxes box(0) .. box(n - 1) that
// overlap, in no fixed order, until visit returns true; returns true when it did. box(i)
// returns a reference that stays valid during the call. Empty boxes overlap nothing.
template <class BoxOf, class Visit>
bool AnyBoxPair(int n, BoxOf&& box, Visit&& visit) {
  // Few boxes: every pair.
  if (n <= 16) {
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (!box(i).IsEmpty() && !box(j).IsEmpty() && box(i).Intersects(box(j)) && visit(i, j))
          return true;
    return false;
  }
  std::vector<int> live;
  live.reserve(n);
  CBox2<double> spread;
  double sumX = 0, sumY = 0;
  for (int i = 0; i < n; ++i) {
    const CBox2<double>& b = box(i);
    if (b.IsEmpty()) continue;
    live.push_back(i);
    spread.Add(b);
    sumX += b.max.x - b.min.x;
    sumY += b.max.y - b.min.y;
  }
  const int count = static_cast<int>(live.size());
  if (count < 2) return false;
  // Along x when the boxes cover the spread in x less densely than the spread in y.
  const double width = spread.max.x - spread.min.x, height = spread.max.y - spread.min.y;
  const bool alongX = sumX * height <= sumY * width;
  const double origin = alongX ? spread.min.x : spread.min.y;
  const double length = alongX ? width : height;
  const double scale = count / length;
  auto bucket = [&](double v) {
    double b = (v - origin) * scale;
    return b < count ? static_cast<int>(b) : count - 1;
  };
  if (!(length > 0) || !std::isfinite(scale) || !std::isfinite(length)) {
    return box_pairs_detail::TreePairs(n, live, box, visit, [](int, int) { return false; });
  }
  // The boxes in order of the bucket of their low side along the axis (buckets of the spread's
  // length over the count): two boxes that overlap along the axis come in an order where the
  // later one's low bucket is at most the earlier one's high bucket.
  std::vector<int> first(count + 1, 0), order(count), low(count);
  for (int k = 0; k < count; ++k) {
    const CBox2<double>& b = box(live[k]);
    low[k] = bucket(alongX ? b.min.x : b.min.y);
    ++first[low[k] + 1];
  }
  for (int q = 0; q < count; ++q) first[q + 1] += first[q];
  std::vector<int> fill(first.begin(), first.end() - 1);
  std::vector<int> bucketAt(count);
  for (int k = 0; k < count; ++k) {
    int at = fill[low[k]]++;
    order[at] = live[k];
    bucketAt[at] = low[k];
  }
  // The sweep's budget of pairs whose buckets meet.
  long budget = 16L * count + 256;
  for (int k = 0; k < count; ++k) {
    const int i = order[k];
    const CBox2<double>& b = box(i);
    const int high = bucket(alongX ? b.max.x : b.max.y);
    for (int m = k + 1; m < count && bucketAt[m] <= high; ++m) {
      if (--budget < 0) {
        // Every pair with a box before k was visited, and so were those of k with the boxes
        // before m: the tree visits the rest.
        std::vector<int> rank(n, -1);
        for (int r = 0; r < count; ++r) rank[order[r]] = r;
        auto seen = [&](int u, int v) {
          int lo = std::min(rank[u], rank[v]), hi = std::max(rank[u], rank[v]);
          return lo < k || (lo == k && hi < m);
        };
        return box_pairs_detail::TreePairs(n, live, box, visit, seen);
      }
      const int j = order[m];
      if (b.Intersects(box(j)) && visit(std::min(i, j), std::max(i, j))) return true;
    }
  }
  return false;
}

}  // namespace ormo::planar
