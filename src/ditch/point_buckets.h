#pragma once

// Point buckets: points stored under an int64_t key, the floor of a coordinate sum (x + y for
// plan positions, x + y + z for vertices) divided by a cell width. The cell is chosen wide
// enough that every point near p has the key of p or one of its two neighbours, so a search
// visits three buckets. Entries of one key keep their insertion order (a hash map of vectors,
// never a multimap, whose order of equal keys differs between standard libraries), so that
// every search gives the same answer on every platform.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ormo {

// floor(sum * invCell) as a key, saturated at the ends of the 64-bit range; NaN gives 0 (the
// conversion of such values would be undefined).
int64_t BucketKey(double sum, double invCell);
// The keys key - 1, key and key + 1 that exist in the 64-bit range, in that order.
std::vector<int64_t> BucketNeighbourhood(int64_t key);

template <class Entry>
class PointBucketMap {
 public:
  void Insert(int64_t key, const Entry& entry) { m_buckets[key].push_back(entry); }
  // The entries under key (null when there are none).
  std::vector<Entry>* Bucket(int64_t key) {
    auto found = m_buckets.find(key);
    return found == m_buckets.end() ? nullptr : &found->second;
  }
  // The entries of the buckets key - 1, key and key + 1 for which near(entry) holds, in that
  // order of buckets and in insertion order within each.
  template <class Near>
  std::vector<Entry> NearEntries(int64_t key, const Near& near) const {
    std::vector<Entry> found;
    for (int64_t k : BucketNeighbourhood(key)) {
      auto bucket = m_buckets.find(k);
      if (bucket == m_buckets.end()) continue;
      for (const Entry& entry : bucket->second)
        if (near(entry)) found.push_back(entry);
    }
    return found;
  }

 private:
  std::unordered_map<int64_t, std::vector<Entry>> m_buckets;
};

// The entry of entries with the smallest squareDistance(entry); of equal distances the first.
// False (nearest unchanged) for no entries.
template <class Entry, class SquareDistance>
bool NearestEntry(const std::vector<Entry>& entries, const SquareDistance& squareDistance,
                  Entry& nearest) {
  if (entries.empty()) return false;
  nearest = *std::min_element(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return squareDistance(a) < squareDistance(b);
  });
  return true;
}

}  // namespace ormo
