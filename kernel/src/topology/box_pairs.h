#pragma once

// Pairs of overlapping boxes among many. The boxes go into a static tree (each node splits its
// boxes at the median centre along its longer side), and every box is run down the tree, so
// that n boxes cost about n log n plus the number of overlapping pairs, whether the boxes are
// spread evenly, clustered or long and thin. Closed boxes: touching boxes overlap.
#include <algorithm>
#include <vector>

#include "ormo/kernel/box.h"

namespace ormo::planar {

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
  struct Node {
    CBox2<double> box;
    int first = 0;  // range of order[] under the node
    int last = 0;
    int child = -1;  // first of two children, -1 for a leaf
  };
  constexpr int kLeaf = 8;
  std::vector<int> order;
  order.reserve(n);
  std::vector<CVec2<double>> centre(n);  // doubled centres
  for (int i = 0; i < n; ++i) {
    if (box(i).IsEmpty()) continue;
    order.push_back(i);
    centre[i] = box(i).min + box(i).max;
  }
  std::vector<Node> nodes;
  nodes.reserve(4 * order.size() / kLeaf + 2);
  nodes.push_back({CBox2<double>(), 0, static_cast<int>(order.size()), -1});
  // Nodes are split in creation order, so a parent always precedes its children.
  for (size_t k = 0; k < nodes.size(); ++k) {
    int first = nodes[k].first, last = nodes[k].last;
    CBox2<double> all;
    for (int m = first; m < last; ++m) all.Add(box(order[m]));
    nodes[k].box = all;
    if (last - first <= kLeaf) continue;
    bool alongX = all.max.x - all.min.x >= all.max.y - all.min.y;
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
        if (j > i && box(j).Intersects(b) && visit(i, j)) return true;
      }
    }
  }
  return false;
}

}  // namespace ormo::planar
