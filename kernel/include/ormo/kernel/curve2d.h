#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CNurbsCurve2d;

// Type codes of the planar curves, read through CCurve2d::Type().
enum EnCurve2dType : int {
  kCurve2dLine = 1,
  kCurve2dArc = 2,
  kCurve2dNurbs = 3,
  kCurve2dEllipse = 4,
  kCurve2dSpiral = 5,
};

// The tangent cone of a curve: a unit axis and the largest angle (radians) between a tangent of
// the curve and that axis. 0 for a line. See CCurve2d::CalcCone.
struct CurveCone {
  double x = 0;
  double y = 0;
  double z = 0;
  double angle = 0;
};

// A planar curve over a parameter range [StartT, EndT].
//
// Parameterisation: lines and arcs are parameterised by arc length, so their first derivative
// has length 1; other curves give their true derivative. StartVt and EndVt are unit tangents for
// every curve. Trimming, extending or subdividing never moves the parameter origin: a point
// keeps its parameter.
//
// Reverse maps the range [a, b] to [-b, -a]: the point at -t is the old point at t.
// Subdivide keep-sides: Subdivide(t, true) keeps [start, t], Subdivide(t, false) keeps [t, end];
// the one-argument Subdivide(t) keeps [start, t] and returns a new curve over [t, end].
// GetNearestT may answer outside the range: lines project onto the unbounded carrier, arcs onto
// the full circle (the parameter nearest to the range's middle), other curves onto the range
// extended by extrapolation.
// Curvature is signed: positive when the curve turns left (counter-clockwise).
// Transform applies a 2-D affine map in the row-vector convention; parameters scale with
// lengths; a map that is not a similarity returns false on arcs and ellipses and changes nothing.
//
// Ownership: curves are created with new and released with Free(); Clone() gives an independent
// deep copy of the same type and parameterisation. Constructors never throw: degenerate input
// gives a curve that reports IsDegenerate().
class ORMO_KERNEL_API CCurve2d : public CReferenced {
 public:
  ~CCurve2d() override;

  virtual int Type() const = 0;
  virtual CCurve2d* Clone() const = 0;
  // True for a curve built from degenerate input (zero radius, zero axis, ...).
  virtual bool IsDegenerate() const { return false; }

  // Evaluation
  virtual CVec2<double> GetPoint(double t) const = 0;
  virtual CVec2<double> GetFirstDer(double t) const = 0;
  virtual CVec2<double> GetSecondDer(double t) const = 0;
  CVec2<double> StartPoint() const { return GetPoint(StartT()); }
  CVec2<double> EndPoint() const { return GetPoint(EndT()); }
  // Unit tangents at the ends (zero for a zero-length line).
  virtual CVec2<double> StartVt() const;
  virtual CVec2<double> EndVt() const;
  virtual double GetCurvature(double t) const;
  double StartCurvature() const { return GetCurvature(StartT()); }
  double EndCurvature() const { return GetCurvature(EndT()); }

  // Range
  CInterval<double> GetRange() const { return m_range; }
  CInterval<double> Range() const { return m_range; }
  double StartT() const { return m_range.low; }
  double EndT() const { return m_range.high; }
  virtual void SetRange(const CInterval<double>& range) { m_range = range; }
  void SetRange(double t0, double t1) { SetRange(CInterval<double>(t0, t1)); }
  void SetStartT(double t) { SetRange(CInterval<double>(t, m_range.high)); }
  void SetEndT(double t) { SetRange(CInterval<double>(m_range.low, t)); }

  // Lengths (mm)
  virtual double Length() const;
  virtual double Length(double t0, double t1) const;
  // A cheap estimate, exact for lines and arcs; used for zero-length tests.
  virtual double ApprLength() const;
  // A full circle, or a curve whose ends meet within g_DistEpsilon.
  virtual bool IsClosed() const;
  // Straight: a line, or a curve whose tangent cone is within g_AngleEpsilon.
  virtual bool IsLine() const;

  // Projection
  virtual double GetNearestT(const CVec2<double>& p, double tol) const = 0;
  // Foot of the perpendicular from p on the carrier; false when there is none.
  virtual bool GetPerpPt(const CVec2<double>& p, CVec2<double>& foot, double tol) const;

  // Editing, in place
  virtual void Reverse() = 0;
  // Lengthens by a length (mm) at the end (true) or the start (false); an arc stops at the
  // full circle.
  virtual void Extend(double length, bool atEnd) = 0;
  // Extends both ends far, to stand for the unbounded carrier: a line to [-1e100, 1e100], an
  // arc to the full circle keeping its start.
  virtual void DoubleExtend() = 0;
  virtual void Move(const CVec2<double>& v) = 0;
  void Translate(const CVec2<double>& v) { Move(v); }
  // Rotation about a pivot, counter-clockwise positive (radians).
  virtual void Rotate(const CVec2<double>& pivot, double angle);
  virtual bool Transform(const CMatrix3<double>& m) = 0;
  // Re-expresses the curve in the frame with origin c and unit X axis x (Y = x turned +90°).
  virtual void ResetCoordinate(const CVec2<double>& c, const CVec2<double>& x);
  // Mirror in the plane: negates the first coordinate and, when keepLoopSense is true, reverses
  // the curve so that a loop keeps its orientation.
  virtual void OverTurn(bool keepLoopSense);
  // Moves the curve by d to its left (to its right for d < 0); false when it cannot.
  virtual bool Offset(double d);

  // Boxes
  virtual CBox2<double> Box() const;
  virtual CBox2<double> Box(const CInterval<double>& range) const;

  // Splitting
  virtual CCurve2d* Subdivide(double t);
  virtual void Subdivide(double t, bool keepFirst);
  // False at an end (within g_DistEpsilon in length) or outside the range.
  virtual bool CanSubdivide(double t) const;

  // Exact NURBS form of the whole curve or of a range; parameters preserved. New object.
  virtual CNurbsCurve2d* NurbsCurve() const;
  virtual CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const;
  // The tangent cone; with cheap = false the angle is at most 10 % too large, never too small.
  virtual CurveCone CalcCone(bool cheap) const;

 protected:
  CCurve2d() = default;
  CCurve2d(const CCurve2d&) = default;
  explicit CCurve2d(const CInterval<double>& range) : m_range(range) {}

  CInterval<double> m_range;
};

}  // namespace ormo
