#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// A planar curve placed on a plane in space, type 102 (kCurve3dPlaneCurve).
//
// The point at t is O + c(t).x X + c(t).y Y, with c the base 2-D curve and (O, X, Y) the plane
// (Z = X x Y). The parameter is that of the base curve, so over a line or an arc it is an arc
// length when X and Y are unit and orthogonal, which is what the constructors expect.
// Ownership: the constructors and SetCurve2d take their own copy of the base curve (the caller
// keeps and releases its curve); GetCurve2d returns that copy, which callers may edit in place:
// the range of this curve is always the range of its base curve.
// Reverse, SetRange, IsClosed and IsLine are those of the base curve; Extend is the base
// curve's too, by the base length that adds the asked length in space (the same length when X
// and Y are unit and orthogonal). Transform
// accepts similarities: the axes are rotated or reflected (kept unit) and the base curve is
// scaled with the map, so parameters scale with lengths; other maps return false unchanged.
// GetNearestT is the base curve's for the point projected into the plane. A null, zero-length or
// degenerate base curve, or parallel axes, make the curve degenerate (a null base is replaced
// by a zero-length line at the origin). Released with Free().
class ORMO_KERNEL_API CPlaneCurve3d : public CCurve3d {
 public:
  // A zero-length line at the origin of the plane z = 0.
  CPlaneCurve3d();
  CPlaneCurve3d(const CVec3<double>& origin, const CVec3<double>& xAxis, const CVec3<double>& yAxis,
                const CCurve2d* curve);
  // An arc on the plane: CArc2d(centre, radius, range, sign), range in arc length (the angle
  // times the radius).
  CPlaneCurve3d(const CVec3<double>& origin, const CVec3<double>& xAxis, const CVec3<double>& yAxis,
                const CVec2<double>& centre, double radius, const CInterval<double>& range,
                int sign);
  CPlaneCurve3d(const CPlaneCurve3d& o);
  CPlaneCurve3d& operator=(const CPlaneCurve3d& o);
  ~CPlaneCurve3d() override;

  int Type() const override { return kCurve3dPlaneCurve; }
  CPlaneCurve3d* Clone() const override;
  bool IsDegenerate() const override;

  // The plane
  const CVec3<double>& Origin() const { return m_origin; }
  const CVec3<double>& XAxis() const { return m_x; }
  const CVec3<double>& YAxis() const { return m_y; }
  // (O, X, Y, X x Y).
  CCoord3<double> GetCoordinate() const;
  void SetCoordinate(const CCoord3<double>& frame);

  // The base curve, owned by this curve; never null.
  CCurve2d* GetCurve2d() const { return m_curve; }
  // Replaces the base curve by a copy of curve; false (nothing changes) for a curve this
  // class does not accept (null; a CArc3d accepts arcs only).
  virtual bool SetCurve2d(const CCurve2d* curve);

  CInterval<double> GetRange() const override { return m_curve->GetRange(); }
  void SetRange(const CInterval<double>& range) override { m_curve->SetRange(range); }
  using CCurve3d::SetRange;

  CVec3<double> GetPoint(double t) const override { return Place(m_curve->GetPoint(t)); }
  CVec3<double> GetFirstDer(double t) const override { return Lift(m_curve->GetFirstDer(t)); }
  CVec3<double> GetSecondDer(double t) const override { return Lift(m_curve->GetSecondDer(t)); }
  CVec3<double> StartVt() const override;
  CVec3<double> EndVt() const override;
  double GetCurvature(double t) const override;

  double Length() const override;
  double Length(double t0, double t1) const override;
  double ApprLength() const override;
  bool IsClosed() const override { return m_curve->IsClosed(); }
  bool IsLine() const override { return m_curve->IsLine(); }

  double GetNearestT(const CVec3<double>& p, double tol) const override;

  void Reverse() override { m_curve->Reverse(); }
  void Extend(double length, bool atEnd) override;
  void Translate(const CVec3<double>& v) override { m_origin += v; }
  bool Transform(const CMatrix4<double>& m) override;

  CBox3<double> Box() const override;
  // The base curve's NURBS form placed on the plane; the same parameters.
  CNurbsCurve3d* NurbsCurve() const override;
  // The base curve's cone, its axis placed on the plane.
  CurveCone CalcCone(bool cheap) const override;
  CCurve2d* ProjectAffine(const CurveProjection& map, bool exact) const override;

  // A point of the base curve's plane placed in space, and a vector.
  CVec3<double> Place(const CVec2<double>& p) const { return m_origin + m_x * p.x + m_y * p.y; }
  CVec3<double> Lift(const CVec2<double>& v) const { return m_x * v.x + m_y * v.y; }
  // Coordinates in the plane of the orthogonal projection of p.
  CVec2<double> Flatten(const CVec3<double>& p) const;
  // True when X and Y are unit and orthogonal (within 1e-12).
  bool IsOrthonormal() const;

 protected:
  // Takes ownership of curve (not null).
  void Adopt(CCurve2d* curve);

 private:
  CVec3<double> m_origin{0, 0, 0};
  CVec3<double> m_x{1, 0, 0};
  CVec3<double> m_y{0, 1, 0};
  CCurve2d* m_curve = nullptr;
};

}  // namespace ormo
