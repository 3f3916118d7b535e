/*
 * Accumulates axis-aligned bounds in two and three dimensions, with each axis handled
 * independently. Points and boxes are folded in through Add, after which the queries read the two
 * corners directly; nothing is cached. IsEmpty guards the operations that would go wrong on
 * inverted corners. T must be a floating-point type, since the empty state relies on a real
 * infinity.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "ormo/kernel/vec.h"

namespace ormo {

// Axis-aligned boxes by their min and max corners. A default box is empty (min +infinity,
// max -infinity) and grows by union with points and boxes. Diagonal() of an empty box is 0.
template <class T>
struct CBox2 {
  CVec2<T> min{std::numeric_limits<T>::infinity(), std::numeric_limits<T>::infinity()};
  CVec2<T> max{-std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity()};

  constexpr CBox2() = default;
  constexpr CBox2(const CVec2<T>& lo, const CVec2<T>& hi) : min(lo), max(hi) {}

  // The comparison is strict, so a single point or a flat box (min equal to max) is not empty.
  constexpr bool IsEmpty() const { return max.x < min.x || max.y < min.y; }
  void Add(const CVec2<T>& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  void Add(const CBox2& b) {
    // Adding a default box's corners, +infinity then -infinity, would stretch this box over the
    // whole plane.
    if (b.IsEmpty()) return;
    Add(b.min);
    Add(b.max);
  }
  // Grows the box by d on every side.
  void Enlarge(T d) {
    // Without this, an inverted box such as min 1, max 0 would become 0 to 1 with d = 1 and stop
    // being empty.
    if (IsEmpty()) return;
    min = {min.x - d, min.y - d};
    max = {max.x + d, max.y + d};
  }
  constexpr bool Contains(const CVec2<T>& p, T tol = 0) const {
    return p.x >= min.x - tol && p.x <= max.x + tol && p.y >= min.y - tol && p.y <= max.y + tol;
  }
  constexpr bool Intersects(const CBox2& b, T tol = 0) const {
    // Touching counts: with max.x = 1, b.min.x = 1.5 and tol = 0.5, 1.5 > 1.5 is false, so x does
    // not separate the boxes.
    return !(b.min.x > max.x + tol || b.max.x < min.x - tol || b.min.y > max.y + tol ||
             b.max.y < min.y - tol);
  }
  T Diagonal() const { return IsEmpty() ? T(0) : std::hypot(max.x - min.x, max.y - min.y); }
  // Needs a non-empty box: on a default one, infinity minus infinity gives NaN.
  CVec2<T> Center() const { return (min + max) * T(0.5); }
};

template <class T>
struct CBox3 {
  CVec3<T> min{std::numeric_limits<T>::infinity(), std::numeric_limits<T>::infinity(),
               std::numeric_limits<T>::infinity()};
  CVec3<T> max{-std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
               -std::numeric_limits<T>::infinity()};

  constexpr CBox3() = default;
  constexpr CBox3(const CVec3<T>& lo, const CVec3<T>& hi) : min(lo), max(hi) {}

  // One inverted axis is enough to make the box empty.
  constexpr bool IsEmpty() const { return max.x < min.x || max.y < min.y || max.z < min.z; }
  void Add(const CVec3<T>& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  void Add(const CBox3& b) {
    if (b.IsEmpty()) return;
    Add(b.min);
    Add(b.max);
  }
  void Enlarge(T d) {
    if (IsEmpty()) return;
    min = {min.x - d, min.y - d, min.z - d};
    max = {max.x + d, max.y + d, max.z + d};
  }
  constexpr bool Contains(const CVec3<T>& p, T tol = 0) const {
    return p.x >= min.x - tol && p.x <= max.x + tol && p.y >= min.y - tol && p.y <= max.y + tol &&
           p.z >= min.z - tol && p.z <= max.z + tol;
  }
  constexpr bool Intersects(const CBox3& b, T tol = 0) const {
    return !(b.min.x > max.x + tol || b.max.x < min.x - tol || b.min.y > max.y + tol ||
             b.max.y < min.y - tol || b.min.z > max.z + tol || b.max.z < min.z - tol);
  }
  // Length of the diagonal; computed by scaled hypot so that 1e100-wide boxes stay finite.
  T Diagonal() const {
    // The infinite corners of a default box would otherwise give an infinite length.
    if (IsEmpty()) return T(0);
    return std::hypot(max.x - min.x, std::hypot(max.y - min.y, max.z - min.z));
  }
  CVec3<T> Center() const { return (min + max) * T(0.5); }
};

}  // namespace ormo
