#include "ditch/point_buckets.h"

#include <cmath>
#include <limits>

namespace ormo {

int64_t BucketKey(double sum, double invCell) {
  const double band = std::floor(sum * invCell);
  // 2^63 as a double; beyond it (and for NaN) the conversion would be undefined.
  constexpr double kLimit = 9223372036854775808.0;
  if (!(band < kLimit)) return band > 0 ? std::numeric_limits<int64_t>::max() : 0;
  if (!(band >= -kLimit)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(band);
}

std::vector<int64_t> BucketNeighbourhood(int64_t key) {
  std::vector<int64_t> keys;
  if (key > std::numeric_limits<int64_t>::min()) keys.push_back(key - 1);
  keys.push_back(key);
  if (key < std::numeric_limits<int64_t>::max()) keys.push_back(key + 1);
  return keys;
}

}  // namespace ormo
