#pragma once

#include "ormo/kernel/vec.h"

namespace ormo {

// 3x3 and 4x4 matrices, row-major, row-vector convention: a point p is the row (p.x, p.y, 1)
// or (p.x, p.y, p.z, 1) times the matrix, so the translation is the last row. Entry (i, j)
// is m[i * n + j]. A default matrix is the identity.
template <class T>
struct CMatrix3 {
  T m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  constexpr T& operator()(int i, int j) { return m[i * 3 + j]; }
  constexpr const T& operator()(int i, int j) const { return m[i * 3 + j]; }

  // The 2-D affine image of a point: (x, y, 1) times the matrix, divided by the weight.
  CVec2<T> TransformPoint(const CVec2<T>& p) const {
    T w = p.x * m[2] + p.y * m[5] + m[8];
    return {(p.x * m[0] + p.y * m[3] + m[6]) / w, (p.x * m[1] + p.y * m[4] + m[7]) / w};
  }
  // The linear part applied to a direction (no translation).
  CVec2<T> TransformVector(const CVec2<T>& v) const {
    return {v.x * m[0] + v.y * m[3], v.x * m[1] + v.y * m[4]};
  }
  // Plain product this x o.
  CMatrix3 operator*(const CMatrix3& o) const {
    CMatrix3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        T s = 0;
        for (int k = 0; k < 3; ++k) s += (*this)(i, k) * o(k, j);
        r(i, j) = s;
      }
    return r;
  }
};

template <class T>
struct CMatrix4 {
  T m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  constexpr T& operator()(int i, int j) { return m[i * 4 + j]; }
  constexpr const T& operator()(int i, int j) const { return m[i * 4 + j]; }

  // (p, 1) times the matrix, divided by the resulting weight.
  CVec3<T> TransformPoint(const CVec3<T>& p) const {
    T w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
    T inv = T(1) / w;
    return {(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]) * inv,
            (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]) * inv,
            (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]) * inv};
  }
  // The linear part applied to a direction (no translation, no weight).
  CVec3<T> TransformVector(const CVec3<T>& v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
  }
  // Determinant of the upper-left 3x3 block: negative for a reflection.
  T LinearDeterminant() const {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
  }
  // Plain product this x o: applying the result is applying this, then o.
  CMatrix4 operator*(const CMatrix4& o) const {
    CMatrix4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        T s = 0;
        for (int k = 0; k < 4; ++k) s += (*this)(i, k) * o(k, j);
        r(i, j) = s;
      }
    return r;
  }

  static CMatrix4 Translation(const CVec3<T>& v) {
    CMatrix4 r;
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
  }
};

}  // namespace ormo
