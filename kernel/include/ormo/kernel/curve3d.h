#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CNurbsCurve3d;
class CPlane;

// An affine map of space onto a plane's 2-D coordinates: p -> (a . p + ea, b . p + eb).
// Orthogonal and oblique projections onto planes are such maps (see Projection).
struct CurveProjection {
  CVec3<double> a{1, 0, 0};
  CVec3<double> b{0, 1, 0};
  double ea = 0;
  double eb = 0;

  CVec2<double> Point(const CVec3<double>& p) const { return {a * p + ea, b * p + eb}; }
  CVec2<double> Vector(const CVec3<double>& v) const { return {a * v, b * v}; }
  // The projection along dir onto the plane through origin spanned by x and y, in the plane's
  // coordinates (u, v) of origin + u x + v y. False (map unchanged) when dir is parallel to the
  // plane or x and y are parallel.
  bool SetOblique(const CVec3<double>& origin, const CVec3<double>& x, const CVec3<double>& y,
                  const CVec3<double>& dir);
};

// Type codes of the space curves, read through CCurve3d::Type().
enum EnCurve3dType : int {
  kCurve3dLine = 100,
  kCurve3dNurbs = 101,
  kCurve3dPlaneCurve = 102,
  kCurve3dEllipse = 103,
  kCurve3dSpiral = 104,
  kCurve3dArc = 106,
};

// A space curve over a parameter range [StartT, EndT]. The rules of CCurve2d hold: lines and
// arcs by arc length, unit end tangents, fixed parameter origins, Reverse maps [a, b] to
// [-b, -a], the same Subdivide keep-sides. Curvature is unsigned. Transform handles reflections.
// Released with Free() (see CReferenced for the counting rule); Clone() is a deep copy of the
// same type, parameterisation and properties (CGeometry). Constructors never throw:
// degenerate input gives a curve that reports IsDegenerate(); data that is not finite (a point,
// axis or radius that is NaN or infinite, a range end that is NaN) is degenerate input.
class ORMO_KERNEL_API CCurve3d : public CGeometry {
 public:
  ~CCurve3d() override;

  virtual int Type() const = 0;
  virtual CCurve3d* Clone() const = 0;
  virtual bool IsDegenerate() const { return false; }

  // Evaluation
  virtual CVec3<double> GetPoint(double t) const = 0;
  virtual CVec3<double> GetFirstDer(double t) const = 0;
  virtual CVec3<double> GetSecondDer(double t) const = 0;
  CVec3<double> StartPoint() const { return GetPoint(StartT()); }
  CVec3<double> EndPoint() const { return GetPoint(EndT()); }
  virtual CVec3<double> StartVt() const;
  virtual CVec3<double> EndVt() const;
  virtual double GetCurvature(double t) const;

  // Range. Virtual so that a curve placed from a 2-D curve (CPlaneCurve3d) follows the range
  // of its base curve when a caller edits that curve in place.
  virtual CInterval<double> GetRange() const { return m_range; }
  CInterval<double> Range() const { return GetRange(); }
  double StartT() const { return GetRange().low; }
  double EndT() const { return GetRange().high; }
  virtual void SetRange(const CInterval<double>& range) { m_range = range; }
  void SetRange(double t0, double t1) { SetRange(CInterval<double>(t0, t1)); }
  void SetStartT(double t) { SetRange(CInterval<double>(t, EndT())); }
  void SetEndT(double t) { SetRange(CInterval<double>(StartT(), t)); }

  // Lengths (mm)
  virtual double Length() const;
  virtual double Length(double t0, double t1) const;
  virtual double ApprLength() const;
  virtual bool IsClosed() const;
  virtual bool IsLine() const;

  // Projection: the parameter of the nearest point, possibly outside the range (lines: the
  // unbounded carrier; arcs: the full circle; others: the range extended by extrapolation).
  // A non-finite point gives StartT.
  virtual double GetNearestT(const CVec3<double>& p, double tol) const = 0;

  // Editing, in place
  virtual void Reverse() = 0;
  virtual void Extend(double length, bool atEnd) = 0;
  virtual void Translate(const CVec3<double>& v) = 0;
  virtual bool Transform(const CMatrix4<double>& m) = 0;

  // Boxes
  virtual CBox3<double> Box() const;

  // Splitting
  // Keeps [start, t] and returns a new curve over [t, end]; null when t is outside the range.
  virtual CCurve3d* Subdivide(double t);
  // keepFirst true keeps [start, t], false keeps [t, end]; nothing when t is outside the range.
  virtual void Subdivide(double t, bool keepFirst);
  // The curve split at t into two new curves; this curve is left untouched.
  virtual bool Subdivide(double t, CCurve3d*& first, CCurve3d*& second, double tol) const;
  virtual bool CanSubdivide(double t) const;

  virtual CNurbsCurve3d* NurbsCurve() const;
  virtual CurveCone CalcCone(bool cheap) const;

  // Orthogonal projection into the plane's (u, v), or onto z = 0 when plane is null: lines stay
  // lines, a circle in a parallel plane stays an arc and becomes an ellipse otherwise, NURBS
  // stay NURBS, other curves become NURBS fits. New curve; null for a degenerate plane.
  CCurve2d* ProjectToPlane(const CPlane* plane) const;
  // The image under an affine projection map: exact for lines (a line, by its own arc length),
  // planar curves (their base curve's affine image) and NURBS (control points mapped); other
  // curves give the image of their NURBS form, or null when exact is true. New curve.
  virtual CCurve2d* ProjectAffine(const CurveProjection& map, bool exact) const;

 protected:
  CCurve3d() = default;
  CCurve3d(const CCurve3d&) = default;
  explicit CCurve3d(const CInterval<double>& range) : m_range(range) {}

  CInterval<double> m_range;
};

// Free form of CCurve3d::ProjectToPlane.
ORMO_KERNEL_API CCurve2d* ProjectToPlane(const CCurve3d* curve, const CPlane* plane);

}  // namespace ormo
