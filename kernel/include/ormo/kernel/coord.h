#pragma once

#include "ormo/kernel/matrix.h"
#include "ormo/kernel/vec.h"

namespace ormo {

// A frame: origin, then the X, Y and Z axes. Local coordinates (u, v, w) stand for the point
// origin + u*X + v*Y + w*Z. The default frame is the identity (origin 0, unit axes). The kernel
// does not normalise the axes; the builders check them (unit, orthogonal, right-handed).
template <class T>
class CCoord3 {
 public:
  CVec3<T> origin{0, 0, 0};
  CVec3<T> X{1, 0, 0};
  CVec3<T> Y{0, 1, 0};
  CVec3<T> Z{0, 0, 1};

  constexpr CCoord3() = default;
  constexpr CCoord3(const CVec3<T>& o, const CVec3<T>& x, const CVec3<T>& y, const CVec3<T>& z)
      : origin(o), X(x), Y(y), Z(z) {}

  // The world point of local coordinates (u, v, w).
  constexpr CVec3<T> LocalToWorld(const CVec3<T>& p) const {
    return origin + X * p.x + Y * p.y + Z * p.z;
  }
  constexpr CVec3<T> LocalToWorld(const CVec2<T>& p) const { return origin + X * p.x + Y * p.y; }
  // Local coordinates of a world point, by projection on the axes (exact for orthonormal axes).
  constexpr CVec3<T> WorldToLocal(const CVec3<T>& p) const {
    CVec3<T> d = p - origin;
    return {d * X, d * Y, d * Z};
  }
  // The matrix whose rows are X, Y, Z and origin: local coordinates to world coordinates.
  CMatrix4<T> ToWorldMatrix() const {
    CMatrix4<T> r;
    const CVec3<T>* rows[4] = {&X, &Y, &Z, &origin};
    for (int i = 0; i < 4; ++i) {
      r(i, 0) = rows[i]->x;
      r(i, 1) = rows[i]->y;
      r(i, 2) = rows[i]->z;
      r(i, 3) = i == 3 ? T(1) : T(0);
    }
    return r;
  }
};

}  // namespace ormo
