#pragma once

#include <cmath>
#include <initializer_list>

namespace ormo {

// The library's one definition of pi (the nearest double) and of a full turn, in radians.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// Plain 2-D and 3-D vectors and points, fields in order x, y(, z). Lengths in mm.
// They are structs with public fields so that records built by the host can hold them
// by value; the helpers that need a tolerance live with the builder frame.
template <class T>
struct CVec2 {
  T x{};
  T y{};

  constexpr CVec2() = default;
  constexpr CVec2(T x_, T y_) : x(x_), y(y_) {}

  constexpr CVec2 operator+(const CVec2& o) const { return {x + o.x, y + o.y}; }
  constexpr CVec2 operator-(const CVec2& o) const { return {x - o.x, y - o.y}; }
  constexpr CVec2 operator-() const { return {-x, -y}; }
  constexpr CVec2 operator*(T s) const { return {x * s, y * s}; }
  constexpr CVec2 operator/(T s) const { return {x / s, y / s}; }
  CVec2& operator+=(const CVec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  CVec2& operator-=(const CVec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  CVec2& operator*=(T s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const CVec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const CVec2& o) const { return !(*this == o); }

  // Dot product.
  constexpr T operator*(const CVec2& o) const { return x * o.x + y * o.y; }
  constexpr T Dot(const CVec2& o) const { return x * o.x + y * o.y; }
  // z of the 3-D cross product: positive when o lies to the left of this.
  constexpr T Cross(const CVec2& o) const { return x * o.y - y * o.x; }
  constexpr T SquareLength() const { return x * x + y * y; }
  T Length() const { return std::sqrt(x * x + y * y); }
  // This vector turned by +90 degrees.
  constexpr CVec2 Perp() const { return {-y, x}; }
};

template <class T>
constexpr CVec2<T> operator*(T s, const CVec2<T>& v) {
  return v * s;
}

template <class T>
struct CVec3 {
  T x{};
  T y{};
  T z{};

  constexpr CVec3() = default;
  constexpr CVec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

  constexpr CVec3 operator+(const CVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr CVec3 operator-(const CVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr CVec3 operator-() const { return {-x, -y, -z}; }
  constexpr CVec3 operator*(T s) const { return {x * s, y * s, z * s}; }
  constexpr CVec3 operator/(T s) const { return {x / s, y / s, z / s}; }
  CVec3& operator+=(const CVec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  CVec3& operator-=(const CVec3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  CVec3& operator*=(T s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const CVec3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const CVec3& o) const { return !(*this == o); }

  // Dot product.
  constexpr T operator*(const CVec3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr T Dot(const CVec3& o) const { return x * o.x + y * o.y + z * o.z; }
  // Cross product, right-handed.
  constexpr CVec3 operator^(const CVec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr CVec3 Cross(const CVec3& o) const { return *this ^ o; }
  constexpr T SquareLength() const { return x * x + y * y + z * z; }
  T Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr CVec2<T> XY() const { return {x, y}; }
};

template <class T>
constexpr CVec3<T> operator*(T s, const CVec3<T>& v) {
  return v * s;
}

// True when every coordinate is a finite number (no NaN, no infinity).
template <class T>
bool IsFinite(const CVec2<T>& v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
template <class T>
bool IsFinite(const CVec3<T>& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// True when every value is a finite number.
inline bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace ormo
