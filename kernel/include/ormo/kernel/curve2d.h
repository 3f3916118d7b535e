#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/referenced.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CNurbsCurve2d;

// Type codes of the planar curves, read through CCurve2d::Type().
enum EnCurve2dType : int {
  kCurve2dLine = 1,     // CLine2d
  kCurve2dArc = 2,      // CArc2d
  kCurve2dNurbs = 3,    // CNurbsCurve2d, the free-form plan curve
  kCurve2dEllipse = 4,  // CEllipse2d, an elliptical arc
  kCurve2dSpiral = 5,   // CSpiralLine2d
};

// The tangent cone of a curve: a unit axis and the largest angle (radians) between a tangent of
// the curve and that axis. 0 for a line; at least half the sweep for an arc. See CalcCone.
struct CurveCone {
  double x = 0;
  double y = 0;
  double z = 0;
  double angle = 0;
};

// A planar curve over a parameter range [StartT, EndT]. Lengths in mm, angles in radians.
//
// Parameterisation: lines and arcs are parameterised by arc length, so their first derivative
// has length 1; other curves give their true derivative. StartVt and EndVt are unit tangents for
// every curve (zero for a zero-length line). SetRange, SetStartT, SetEndT, Extend and Subdivide
// never move the parameter origin: a point keeps its parameter.
//
// Reverse maps the range [a, b] to [-b, -a]: the point at -t is the old point at t.
// Subdivide keep-sides: Subdivide(t, true) keeps [start, t], Subdivide(t, false) keeps [t, end];
// the one-argument Subdivide(t) keeps [start, t] and returns a new curve over [t, end].
// GetNearestT may answer outside the range: lines project onto the unbounded carrier, arcs onto
// the full circle (the parameter nearest to the range's middle, within half a turn of it), other
// curves onto the range extended by extrapolation by up to its own length on each side.
// Curvature is signed: positive when the curve turns left (counter-clockwise).
// Transform applies a 2-D affine map in the row-vector convention ((x, y, 1) times the matrix);
// on lines, arcs and ellipses parameters scale with lengths; a map that is not a similarity
// returns false on arcs and ellipses and changes nothing (convert with NurbsCurve first); a
// projective or singular map returns false on every curve.
// CalcCone: the returned half-angle is never too small; it is exact for lines and arcs and at
// most 10 % too large for other curves.
//
// Ownership: curves are created with new and released with Free() (see CReferenced for the
// counting rule); Clone() gives an independent deep copy of the same type, parameterisation and
// properties. Constructors never throw: degenerate input gives a curve that reports
// IsDegenerate(); data that is not finite (a point, axis or radius that is NaN or infinite, a
// range end that is NaN) is degenerate input for every class.
class ORMO_KERNEL_API CCurve2d : public CGeometry {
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
  // Signed curvature at t: positive when the curve turns left.
  virtual double GetCurvature(double t) const;
  double StartCurvature() const { return GetCurvature(StartT()); }
  double EndCurvature() const { return GetCurvature(EndT()); }

  // Range
  CInterval<double> GetRange() const { return m_range; }
  CInterval<double> Range() const { return m_range; }
  double StartT() const { return m_range.low; }
  double EndT() const { return m_range.high; }
  // Trims or extends to the range; the parameter origin stays where it is.
  virtual void SetRange(const CInterval<double>& range) { m_range = range; }
  void SetRange(double t0, double t1) { SetRange(CInterval<double>(t0, t1)); }
  void SetStartT(double t) { SetRange(CInterval<double>(t, m_range.high)); }
  void SetEndT(double t) { SetRange(CInterval<double>(m_range.low, t)); }

  // Lengths (mm)
  virtual double Length() const;
  // Length between two parameters, non-negative in either order.
  virtual double Length(double t0, double t1) const;
  // A cheap estimate, exact for lines and arcs; used for zero-length tests.
  virtual double ApprLength() const;
  // A full circle, or a curve of non-zero length whose ends meet within g_DistEpsilon.
  virtual bool IsClosed() const;
  // Straight: a line, or a curve whose tangent cone is within g_AngleEpsilon.
  virtual bool IsLine() const;

  // Projection
  // Parameter of the point of the curve nearest to p; may lie outside the range (see above).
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
  // Re-expresses the curve in the frame with origin c and unit X axis x (Y = x turned +90°);
  // parameters unchanged. A zero x changes nothing.
  virtual void ResetCoordinate(const CVec2<double>& c, const CVec2<double>& x);
  // Mirror in the plane: negates the first coordinate and, when keepLoopSense is true, reverses
  // the curve so that a loop keeps its orientation.
  virtual void OverTurn(bool keepLoopSense);
  // Moves the curve by d to its left (to its right for d < 0); false, and the curve unchanged,
  // when it cannot. Lines and arcs only (an arc's radius becomes R - ClockSign * d); the other
  // curves return false.
  virtual bool Offset(double d);

  // Boxes: the bounding box over the own range or over a given range.
  virtual CBox2<double> Box() const;
  virtual CBox2<double> Box(const CInterval<double>& range) const;

  // Splitting
  // Keeps [start, t] and returns a new curve over [t, end]; null when t is outside the range.
  virtual CCurve2d* Subdivide(double t);
  // keepFirst true keeps [start, t], false keeps [t, end]; nothing when t is outside the range.
  virtual void Subdivide(double t, bool keepFirst);
  // False at an end (within g_DistEpsilon in length) or outside the range.
  virtual bool CanSubdivide(double t) const;

  // NURBS form of the whole curve or of a range, same range; new object, null on failure.
  // Exact (rational) for lines, arcs, ellipses and NURBS; the points at the span knots keep
  // their parameters, between them the rational parameter of a conic differs from arc length.
  // A spiral's is a fit within 1e-9 of its length.
  virtual CNurbsCurve2d* NurbsCurve() const;
  virtual CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const;
  // The tangent cone; cheap selects a coarser bound (at most 50 % too large).
  virtual CurveCone CalcCone(bool cheap) const;

 protected:
  CCurve2d() = default;
  CCurve2d(const CCurve2d&) = default;
  explicit CCurve2d(const CInterval<double>& range) : m_range(range) {}

  CInterval<double> m_range;
};

}  // namespace ormo
