#pragma once

#include <algorithm>

namespace ormo {

// A closed parameter interval [low, high]. Curve and surface ranges may be as wide as
// +-1e100, which stands for an unbounded carrier; Length() is then 2e100, still finite.
template <class T>
struct CInterval {
  T low{};
  T high{};

  constexpr CInterval() = default;
  constexpr CInterval(T lo, T hi) : low(lo), high(hi) {}

  constexpr T Low() const { return low; }
  constexpr T High() const { return high; }
  constexpr T Length() const { return high - low; }
  constexpr T Middle() const { return low / 2 + high / 2; }
  constexpr bool IsEmpty() const { return high < low; }
  constexpr bool Contains(T t, T tol = 0) const { return t >= low - tol && t <= high + tol; }
  constexpr bool operator==(const CInterval& o) const { return low == o.low && high == o.high; }
  constexpr bool operator!=(const CInterval& o) const { return !(*this == o); }
  void Unite(T t) {
    low = std::min(low, t);
    high = std::max(high, t);
  }
};

}  // namespace ormo
