#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// A straight planar line (type 1): the point at t is Pos + t·Dir.
//
// Dir is a unit vector, so the parameter is the signed distance (mm) from the base point Pos
// along the line: t = (p - Pos)·Dir. The first derivative is Dir. A segment made from two points
// has its base point at the start and the range [0, |end - start|]. A zero-length line is legal:
// its direction is (0, 0) and every parameter gives the base point. Ranges up to ±1e100 stand
// for the unbounded carrier and stay finite in lengths and boxes.
// Reverse negates Dir and keeps Pos, mapping [a, b] to [-b, -a]. GetNearestT projects onto the
// unbounded carrier. IsDegenerate() is true for a zero direction over a range of non-zero length
// (a line given a zero direction) and for data that is not finite.
class ORMO_KERNEL_API CLine2d : public CCurve2d {
 public:
  // The zero-length line at the origin.
  CLine2d() = default;
  CLine2d(const CVec2<double>& start, const CVec2<double>& end);
  // Base point, direction (normalised here) and range in distance from the base point.
  CLine2d(const CVec2<double>& point, const CVec2<double>& direction,
          const CInterval<double>& range);

  int Type() const override { return kCurve2dLine; }
  CCurve2d* Clone() const override { return new CLine2d(*this); }
  bool IsDegenerate() const override;

  // Carrier
  CVec2<double> Pos() const { return m_pos; }
  void SetPos(const CVec2<double>& p) { m_pos = p; }
  // The unit direction (zero for a zero-length line).
  CVec2<double> Dir() const { return m_dir; }
  // Normalised here; a zero vector makes the line zero-length in direction.
  void SetDir(const CVec2<double>& d);
  // Lengthens (or shortens) to end parameter t.
  void SetRangeMax(double t) { SetEndT(t); }
  // Moves the start point to p keeping the end point and its parameter: the direction becomes
  // unit(end - p) and the base point is placed so that the end keeps its parameter.
  void SetStartPt(const CVec2<double>& p);
  // 1 when p lies left of the direction, 0 on the carrier within tol, -1 right.
  int CalPtPosition(const CVec2<double>& p, double tol) const;

  // Evaluation
  CVec2<double> GetPoint(double t) const override { return m_pos + m_dir * t; }
  CVec2<double> GetFirstDer(double) const override { return m_dir; }
  CVec2<double> GetSecondDer(double) const override { return {0, 0}; }
  CVec2<double> StartVt() const override { return m_dir; }
  CVec2<double> EndVt() const override { return m_dir; }
  double GetCurvature(double) const override { return 0; }

  double Length() const override;
  double Length(double t0, double t1) const override;
  double ApprLength() const override { return Length(); }
  bool IsClosed() const override { return false; }
  bool IsLine() const override { return true; }

  double GetNearestT(const CVec2<double>& p, double tol) const override;
  bool GetPerpPt(const CVec2<double>& p, CVec2<double>& foot, double tol) const override;

  // Editing
  void Reverse() override;
  void Extend(double length, bool atEnd) override;
  // The range becomes [-1e100, 1e100].
  void DoubleExtend() override;
  void Move(const CVec2<double>& v) override { m_pos += v; }
  bool Transform(const CMatrix3<double>& m) override;
  // The carrier moves by d along the left normal; false, the line unchanged, for a zero-length
  // line or a distance that is not a number or takes the line beyond the finite plane.
  bool Offset(double d) override;

  CBox2<double> Box(const CInterval<double>& range) const override;
  using CCurve2d::Box;
  // Degree 1, two control points, knots {t0, t0, t1, t1}: the same parameters.
  CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const override;
  using CCurve2d::NurbsCurve;
  CurveCone CalcCone(bool cheap) const override;

 private:
  CVec2<double> m_pos;
  CVec2<double> m_dir;
};

}  // namespace ormo
