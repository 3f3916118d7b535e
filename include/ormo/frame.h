#pragma once

// The builder frame's small tools: tolerance comparisons and operations on the kernel's value
// types, the scope guard with its release actions, the holder of reference-counted objects and
// the face-role tag operations. Every subsystem of the library uses them; the comparisons also
// appear inline in many algorithms and must give the same answers there.
//
// Conventions:
// - Lengths in mm, angles in radians. Comparisons are inclusive at the tolerance.
// - A tolerance of exactly 0 given to DoubleIsEqual or DoubleCompare means
//   max(|a| * 1e-12, 1e-12), scaled by the first argument only. The point comparisons are
//   absolute (squared distance against the squared tolerance; 0 means exact equality).
// - Matrices are row-major with the row-vector convention: a point is the row (x, y, z, 1)
//   times the matrix, the translation is the last row.
// - Nothing here allocates, holds state or throws. Failure shows in the result: a vector too
//   short to normalise (zero vector and 0, or false and the vector unchanged), a singular 4x4
//   matrix (flag false, matrix unchanged), a frame that fails a test (false).

#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

// ---------------------------------------------------------------------------------------------
// Comparisons

// |a - b| <= tol; tol 0 means max(|a| * 1e-12, 1e-12).
inline bool DoubleIsEqual(double a, double b, double tol) {
  const double t = EffectiveTolerance(tol, a);
  return a > b ? t >= a - b : t >= b - a;
}

// 0 when a and b are equal under DoubleIsEqual's rule, else 1 when a > b and -1 when a < b.
inline int DoubleCompare(double a, double b, double tol) {
  const double t = EffectiveTolerance(tol, a);
  if (a > b) return t >= a - b ? 0 : 1;
  return t >= b - a ? 0 : -1;
}

// |a - b|^2 <= tol^2.
inline bool CVec2IsEqual(const CVec2<double>& a, const CVec2<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

inline bool CVec3IsEqual(const CVec3<double>& a, const CVec3<double>& b, double tol) {
  return (a - b).SquareLength() <= tol * tol;
}

// |a x b|^2 <= |a|^2 |b|^2 tol^2: the sine of the angle is at most tol. Opposite directions and
// the zero vector count as parallel; a component that is not a number makes it false.
inline bool CVec3IsParallel(const CVec3<double>& a, const CVec3<double>& b, const double& tol) {
  return (a ^ b).SquareLength() <= a.SquareLength() * b.SquareLength() * tol * tol;
}

// | |X| - 1 | <= tol, then the same for Y and Z.
inline bool CCoord3IsUnit(const CCoord3<double>& f, double tol) {
  return std::fabs(f.X.Length() - 1.0) <= tol && std::fabs(f.Y.Length() - 1.0) <= tol &&
         std::fabs(f.Z.Length() - 1.0) <= tol;
}

// X.Y, X.Z and Y.Z each in [-tol, tol], in that order; no relative default, axes as given.
inline bool CCoord3IsOrthogonal(const CCoord3<double>& f, const double& tol) {
  auto nearZero = [&tol](double d) { return d > 0 ? tol >= d : tol >= -d; };
  return nearZero(f.X * f.Y) && nearZero(f.X * f.Z) && nearZero(f.Y * f.Z);
}

// (X x Y).Z > 0, strictly: false for a left-handed frame and for a zero axis.
inline bool CCoord3IsRightHanded(const CCoord3<double>& f) { return ((f.X ^ f.Y) * f.Z) > 0; }

// ---------------------------------------------------------------------------------------------
// Modeling range
//
// Every creating method of the builders models within one range of lengths and coordinates
// (mm) and returns null for input outside it:
// - a coordinate (a frame's or a plan's origin, a point, an elevation, the points of the curves,
//   outlines and surfaces passed in) lies within +-kModelCoordinateLimit, 100 km about the
//   origin: a site placed in a local survey grid fits, and doubles still resolve about 1.5e-8
//   mm there, well below the distance tolerance;
// - a size (a length, radius, thickness, width, depth, offset, the rise between two elevations,
//   the extent of an outline or surface, the length of a curve) is at most kModelSizeLimit,
//   10 km, beyond any building element and most sites; a size that must be positive also
//   exceeds the distance tolerance g_DistEpsilon.
// A value that is not a finite number lies outside. Angles, counts and factors are only
// required to be finite (each method states its own bounds).

constexpr double kModelCoordinateLimit = 1e8;  // mm
constexpr double kModelSizeLimit = 1e7;        // mm

// |c| <= kModelCoordinateLimit; false for a value that is not a number.
inline bool IsModelCoordinate(double c) {
  return c >= -kModelCoordinateLimit && c <= kModelCoordinateLimit;
}
// |s| <= kModelSizeLimit: a signed length, 0 included (an offset).
inline bool IsModelLength(double s) { return s >= -kModelSizeLimit && s <= kModelSizeLimit; }
// g_DistEpsilon < s <= kModelSizeLimit: a size that must be positive.
inline bool IsModelSize(double s) { return s > g_DistEpsilon && s <= kModelSizeLimit; }
inline bool IsModelPoint(const CVec2<double>& p) {
  return IsModelCoordinate(p.x) && IsModelCoordinate(p.y);
}
inline bool IsModelPoint(const CVec3<double>& p) {
  return IsModelCoordinate(p.x) && IsModelCoordinate(p.y) && IsModelCoordinate(p.z);
}
// A frame within the range: its origin a model point and its axes finite.
inline bool IsModelFrame(const CCoord3<double>& f) {
  return IsModelPoint(f.origin) && IsFinite(f.X) && IsFinite(f.Y) && IsFinite(f.Z);
}
// The box of a curve, an outline or a surface passed in: not empty, its corners model points
// and its extents at most kModelSizeLimit.
inline bool IsModelBox(const CBox2<double>& b) {
  return !b.IsEmpty() && IsModelPoint(b.min) && IsModelPoint(b.max) &&
         b.max.x - b.min.x <= kModelSizeLimit && b.max.y - b.min.y <= kModelSizeLimit;
}
inline bool IsModelBox(const CBox3<double>& b) {
  return !b.IsEmpty() && IsModelPoint(b.min) && IsModelPoint(b.max) &&
         b.max.x - b.min.x <= kModelSizeLimit && b.max.y - b.min.y <= kModelSizeLimit &&
         b.max.z - b.min.z <= kModelSizeLimit;
}

// A curve passed in: its box a model box (above) and its length at most kModelSizeLimit.
inline bool IsModelCurve(const CCurve2d* curve) {
  return curve && IsModelBox(curve->Box()) && curve->ApprLength() <= kModelSizeLimit;
}

// ---------------------------------------------------------------------------------------------
// Vector and frame operations

// Normalises v in place and returns its former length L. When L < tol (or L is 0 or not a
// number) v becomes the zero vector and 0 is returned; a length equal to tol is normalised.
inline double CVec3Normalize(CVec3<double>& v, double tol) {
  const double length = v.Length();
  // A zero length with tol 0 would otherwise turn the vector into NaNs.
  if (!(length >= tol) || length == 0.0) {
    v = {0, 0, 0};
    return 0.0;
  }
  v *= 1.0 / length;
  return length;
}

inline double CVec2Normalize(CVec2<double>& v, double tol) {
  const double length = v.Length();
  if (!(length >= tol) || length == 0.0) {
    v = {0, 0};
    return 0.0;
  }
  v *= 1.0 / length;
  return length;
}

// False with v unchanged when |v|^2 <= tol^2 (or |v| is not a number); else normalised, true.
inline bool CVec3TryNormalize(CVec3<double>& v, double tol) {
  const double square = v.SquareLength();
  if (!(square > tol * tol)) return false;
  v *= 1.0 / std::sqrt(square);
  return true;
}

// Fixed floor: false with v unchanged when |v|^2 <= 1e-24 (a length of at most 1e-12).
inline bool CVec2TryNormalize(CVec2<double>& v) {
  const double square = v.SquareLength();
  if (!(square > 1e-24)) return false;
  v *= 1.0 / std::sqrt(square);
  return true;
}

// The angle between a and b in [0, pi]: acos of a.b / sqrt(|a|^2 |b|^2), clamped to [-1, 1].
// Not defined for a zero vector.
inline double CVec3Angle(const CVec3<double>& a, const CVec3<double>& b) {
  double c = (a * b) / std::sqrt(a.SquareLength() * b.SquareLength());
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return std::acos(c);
}

// The world up direction.
constexpr CVec3<double> kWorldUp{0, 0, 1};

// The identity frame: origin 0 and the unit axes.
inline CCoord3<double> CCoord3Identity() { return CCoord3<double>(); }

// An orthonormal right-handed frame from an origin and two directions: X = xDir normalised,
// Z = xDir x yDir normalised, Y = Z x X. Both normalisations use DBL_EPSILON. False when X had
// zero length (Z then stays unnormalised) or Z had zero length; out is written in every case.
inline bool CCoord3FromOriginXY(CCoord3<double>& out, const CVec3<double>& origin,
                                const CVec3<double>& xDir, const CVec3<double>& yDir) {
  out.origin = origin;
  out.X = xDir;
  out.Y = yDir;
  out.Z = xDir ^ yDir;
  bool ok = CVec3Normalize(out.X, DBL_EPSILON) != 0.0;
  if (ok) ok = CVec3Normalize(out.Z, DBL_EPSILON) != 0.0;
  out.Y = out.Z ^ out.X;
  return ok;
}

// out = the row (p, 1) times m, divided by the resulting weight (the weight is not tested).
inline CVec3<double>& CVec3TransformByMatrix4(CVec3<double>& out, const CVec3<double>& p,
                                              const CMatrix4<double>& m) {
  out = m.TransformPoint(p);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Matrix operations (in place, returning the matrix)

// |m00 - 1|, |m11 - 1|, |m22 - 1|, |m33 - 1| each below 2 * DBL_EPSILON, in that order, and the
// sum of the squares of the twelve other entries at most (2 * DBL_EPSILON)^2. The diagonal
// bound is exclusive: a diagonal entry stored as 1 + 2 * DBL_EPSILON is not an identity's.
inline bool CMatrix4IsIdentity(const CMatrix4<double>& m) {
  constexpr double kBound = 2.0 * DBL_EPSILON;
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(m(i, i) - 1.0) < kBound)) return false;
  double square = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (i != j) square += m(i, j) * m(i, j);
  return square <= kBound * kBound;
}

// Every entry within 1e-12 of the identity's.
inline bool CMatrix3IsIdentity(const CMatrix3<double>& m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!(std::fabs(m(i, j) - (i == j ? 1.0 : 0.0)) <= 1e-12)) return false;
  return true;
}

// m := m x rhs. An identity rhs leaves m untouched; an identity m becomes an exact copy of rhs.
inline CMatrix4<double>& CMatrix4Multiply(CMatrix4<double>& m, const CMatrix4<double>& rhs) {
  if (CMatrix4IsIdentity(rhs)) return m;
  if (CMatrix4IsIdentity(m)) {
    m = rhs;
    return m;
  }
  m = m * rhs;
  return m;
}

inline CMatrix3<double>& CMatrix3Multiply(CMatrix3<double>& m, const CMatrix3<double>& rhs) {
  if (CMatrix3IsIdentity(rhs)) return m;
  if (CMatrix3IsIdentity(m)) {
    m = rhs;
    return m;
  }
  m = m * rhs;
  return m;
}

// The inverse by cofactors (adjugate times 1/determinant). A determinant of exactly 0 leaves m
// unchanged and reports false; *ok is written only when ok is non-null.
inline CMatrix4<double>& CMatrix4Inverse(CMatrix4<double>& m, bool* ok) {
  const double* a = m.m;
  // 2x2 minors of the upper two rows (s) and of the lower two rows (c).
  const double s0 = a[0] * a[5] - a[4] * a[1];
  const double s1 = a[0] * a[6] - a[4] * a[2];
  const double s2 = a[0] * a[7] - a[4] * a[3];
  const double s3 = a[1] * a[6] - a[5] * a[2];
  const double s4 = a[1] * a[7] - a[5] * a[3];
  const double s5 = a[2] * a[7] - a[6] * a[3];
  const double c5 = a[10] * a[15] - a[14] * a[11];
  const double c4 = a[9] * a[15] - a[13] * a[11];
  const double c3 = a[9] * a[14] - a[13] * a[10];
  const double c2 = a[8] * a[15] - a[12] * a[11];
  const double c1 = a[8] * a[14] - a[12] * a[10];
  const double c0 = a[8] * a[13] - a[12] * a[9];
  const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (det == 0.0) {
    if (ok) *ok = false;
    return m;
  }
  const double k = 1.0 / det;
  CMatrix4<double> r;
  r.m[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
  r.m[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
  r.m[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
  r.m[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
  r.m[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
  r.m[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
  r.m[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
  r.m[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
  r.m[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
  r.m[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
  r.m[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
  r.m[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
  r.m[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
  r.m[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
  r.m[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
  r.m[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
  m = r;
  if (ok) *ok = true;
  return m;
}

// Adjugate times 1/determinant; the determinant is not tested (a singular matrix gives entries
// that are not finite).
inline CMatrix3<double>& CMatrix3Inverse(CMatrix3<double>& m) {
  const double* a = m.m;
  const double c00 = a[4] * a[8] - a[5] * a[7];
  const double c01 = a[5] * a[6] - a[3] * a[8];
  const double c02 = a[3] * a[7] - a[4] * a[6];
  const double k = 1.0 / (a[0] * c00 + a[1] * c01 + a[2] * c02);
  CMatrix3<double> r;
  r.m[0] = c00 * k;
  r.m[1] = (a[2] * a[7] - a[1] * a[8]) * k;
  r.m[2] = (a[1] * a[5] - a[2] * a[4]) * k;
  r.m[3] = c01 * k;
  r.m[4] = (a[0] * a[8] - a[2] * a[6]) * k;
  r.m[5] = (a[2] * a[3] - a[0] * a[5]) * k;
  r.m[6] = c02 * k;
  r.m[7] = (a[1] * a[6] - a[0] * a[7]) * k;
  r.m[8] = (a[0] * a[4] - a[1] * a[3]) * k;
  m = r;
  return m;
}

// The matrix that maps coordinates local to frame a into coordinates local to frame b:
// M(a) x M(b)^-1, where M(f) has the rows X, Y, Z, origin and the last column (0, 0, 0, 1).
// With b the identity frame it maps a-local coordinates into world coordinates. Always true
// (a frame b with dependent axes is not reported).
inline bool CCoord3GetTransform(const CCoord3<double>& a, const CCoord3<double>& b,
                                CMatrix4<double>& out) {
  CMatrix4<double> toB = b.ToWorldMatrix();
  CMatrix4Inverse(toB, nullptr);
  out = a.ToWorldMatrix();
  CMatrix4Multiply(out, toB);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Scope guard

// Runs one clean-up action when the enclosing scope ends, on a normal exit and while an
// exception propagates. The action is a lambda that captures references only (the variables
// of the enclosing function and its this), so it sees their values when it fires, not when the
// guard was armed, and arming copies nothing but references. Guards of one scope fire in the
// reverse order of arming, each exactly once. The destructor never throws: an exception
// thrown by the action is caught and dropped. Dismiss() disarms the guard.
//
//   CPolygon* piece = ...;
//   ScopeGuard releasePiece([&] { ReleaseObject(piece); });
template <class F>
class ScopeGuard {
 public:
  explicit ScopeGuard(F action) : m_action(std::move(action)) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
  ~ScopeGuard() {
    if (!m_active) return;
    m_active = false;
    try {
      m_action();
    } catch (...) {
    }
  }

  void Dismiss() { m_active = false; }
  bool IsActive() const { return m_active; }

 private:
  F m_action;
  bool m_active = true;
};

// Release actions for guards, on kernel objects released through their virtual Free().

// Free() of the object, skipped when it is null.
template <class T>
void ReleaseObject(T* object) {
  if (object) object->Free();
}

// Free() of the object when it is non-null, then the variable is set to null, so that code
// running later in the same function sees it gone.
template <class T>
void ReleaseAndForget(T*& object) {
  if (!object) return;
  object->Free();
  object = nullptr;
}

// Free() of every non-null element; the vector itself is left to its own destructor.
template <class T>
void ReleaseAll(const std::vector<T*>& objects) {
  for (T* object : objects)
    if (object) object->Free();
}

// ---------------------------------------------------------------------------------------------
// Reference-counted holder

// Holds one reference-counted kernel object: Ref() when it stores a non-null pointer, Unref()
// when it drops it (destructor included, which never throws).
template <class T>
using RefPtr = CRefPtr<T>;

// Stores object in holder: nothing happens when it is the object already held; otherwise the
// new object's Ref() is taken before the former object's Unref() is given.
template <class T>
RefPtr<T>& RefPtrAssign(RefPtr<T>& holder, std::common_type_t<T>* object) {
  holder.Assign(object);
  return holder;
}

// ---------------------------------------------------------------------------------------------
// Face-role tags
//
// One int per created face, kept per body in the builder's FaceTagMap (GBodyBuilder::FaceTags)
// in face order. Bits: 0x1 bottom, 0x2 top, 0x4 side, 0x10 start, 0x20 end, 0x40 left,
// 0x80 right. A method that records tags first clears the whole map, then appends one tag per
// face. A method that releases a tagged body erases its entry (ReleaseTaggedBody), so that a
// later body at the same address does not inherit stale tags.

constexpr int kFaceTagBottom = 0x1;
constexpr int kFaceTagTop = 0x2;
constexpr int kFaceTagSide = 0x4;
constexpr int kFaceTagStart = 0x14;  // side + start
constexpr int kFaceTagEnd = 0x24;    // side + end
constexpr int kFaceTagLeft = 0x44;   // side + left
constexpr int kFaceTagRight = 0x84;  // side + right

// Appends tag to the body's list, inserting an empty list when the body has none.
inline void AddFaceTag(FaceTagMap& tags, CBody* body, int tag) { tags[body].push_back(tag); }

// Replaces the body's list (inserted when missing) by the given tags; an empty vector leaves
// an empty list.
inline void SetFaceTags(FaceTagMap& tags, CBody* body, std::vector<int> faceTags) {
  tags[body] = std::move(faceTags);
}

// Erases the body's tags from a FaceTagMap, then Free() and null, as ReleaseAndForget.
template <class TagMap, class T>
void ReleaseTaggedBody(TagMap& tags, T*& body) {
  if (!body) return;
  tags.erase(body);
  ReleaseAndForget(body);
}

}  // namespace ormo
