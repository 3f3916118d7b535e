#pragma once

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// A straight space curve, type 100 (kCurve3dLine).
//
// The point at parameter t is Pos() + t * Dir() with a unit direction, so the parameter is the
// signed distance (mm) from the base point and GetFirstDer is the unit direction everywhere.
// A segment p -> q has base point p and range [0, |q - p|]; ranges such as [-1e100, 1e100]
// stand for the unbounded line, and lengths and boxes stay finite for them.
// A zero-length line is legal: its direction is (0, 0, 0), every parameter gives the base
// point, its length is 0 and IsDegenerate() is true. A line is never closed, not even at
// zero length.
//
// Editing: SetStartT / SetEndT / Extend keep the base point (the parameter origin); Reverse
// negates the direction and maps [a, b] to [-b, -a], keeping the base point; Transform applies
// an affine map (reflections and scales included: the range scales by the stretch of the
// direction) and returns false for a projective matrix, leaving the line unchanged.
// GetNearestT projects onto the unbounded carrier, so it may answer outside the range.
// Released with Free().
class ORMO_KERNEL_API CLine3d : public CCurve3d {
 public:
  // The zero-length line at the origin.
  CLine3d();
  // The segment p -> q.
  CLine3d(const CVec3<double>& p, const CVec3<double>& q);
  // The line through point along direction (normalised here) over range.
  CLine3d(const CVec3<double>& point, const CVec3<double>& direction,
          const CInterval<double>& range);
  CLine3d(const CLine3d&) = default;

  int Type() const override { return kCurve3dLine; }
  CLine3d* Clone() const override;
  // True when the direction is zero (a zero-length line).
  bool IsDegenerate() const override;

  // Base point and unit direction.
  const CVec3<double>& Pos() const { return m_pos; }
  void SetPos(const CVec3<double>& p) { m_pos = p; }
  const CVec3<double>& Dir() const { return m_dir; }
  // Sets the direction, normalised (zero stays zero); the range is kept.
  void SetDir(const CVec3<double>& d);

  CVec3<double> GetPoint(double t) const override { return m_pos + m_dir * t; }
  CVec3<double> GetFirstDer(double) const override { return m_dir; }
  CVec3<double> GetSecondDer(double) const override { return {0, 0, 0}; }
  CVec3<double> StartVt() const override { return m_dir; }
  CVec3<double> EndVt() const override { return m_dir; }
  double GetCurvature(double) const override { return 0; }

  double Length() const override;
  double Length(double t0, double t1) const override;
  double ApprLength() const override { return Length(); }
  bool IsClosed() const override { return false; }
  bool IsLine() const override { return true; }

  double GetNearestT(const CVec3<double>& p, double tol) const override;

  void Reverse() override;
  void Extend(double length, bool atEnd) override;
  void Translate(const CVec3<double>& v) override { m_pos += v; }
  bool Transform(const CMatrix4<double>& m) override;

  CBox3<double> Box() const override;
  CNurbsCurve3d* NurbsCurve() const override;
  CurveCone CalcCone(bool cheap) const override;
  CCurve2d* ProjectAffine(const CurveProjection& map, bool exact) const override;

 private:
  CVec3<double> m_pos{0, 0, 0};
  CVec3<double> m_dir{0, 0, 0};
};

}  // namespace ormo
