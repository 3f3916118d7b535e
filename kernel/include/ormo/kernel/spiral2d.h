#pragma once

#include "ormo/kernel/coord.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"

namespace ormo {

// A planar spiral whose radius changes linearly with the parameter (type 5).
//
// In its frame (centre c, unit axes X, Y of the plane) the point at t is
// c + r(t)·(cos φ·X + sin φ·Y) with r(t) = r0 + k·t and φ = s·t/r0: r0 is the radius at
// parameter 0, k the radius change per unit parameter (RadiusCoef), s the sense (+1
// counter-clockwise, -1 clockwise). So the spiral reaches the frame's X axis at parameter 0, and
// the parameter is the arc length of the circle of radius r0 (not the spiral's length). With
// k = 0 it is an arc. Frames are given as CCoord3 of which only the origin's and the axes' x, y
// are used.
// Reverse flips s and k (the point at -t is the old point at t). GetNearestT searches the range
// extended by its own length on each side. Transform accepts similarities only. Offset returns
// false. NurbsCurve is a cubic fit with the spiral's parameters within 1e-9 of its length.
// r0 not positive and finite, or zero axes, make the spiral degenerate.
class ORMO_KERNEL_API CSpiralLine2d : public CCurve2d {
 public:
  // The record of a spiral: centre, x axis, y axis, radius at parameter 0, range, sense, growth
  // (radius change per unit parameter).
  struct SpiralLine2dStru {
    CVec2<double> centre;
    CVec2<double> xAxis{1, 0};
    CVec2<double> yAxis{0, 1};
    double startRadius = 1;
    double startParam = 0;
    double endParam = 0;
    int direction = 1;
    double growth = 0;
  };

  CSpiralLine2d();
  // Starts on the frame's X axis at radius rStart and turns by angle (radians, > 0) in the
  // sense of sign while the radius runs linearly to rEnd: range [0, rStart·angle].
  CSpiralLine2d(const CCoord3<double>& frame, double rStart, double rEnd, double angle, int sign);
  // Radius r0 at parameter 0, the given range, sense and radius change per unit parameter.
  CSpiralLine2d(const CCoord3<double>& frame, double r0, const CInterval<double>& range, int sign,
                double radiusRate);
  explicit CSpiralLine2d(const SpiralLine2dStru& s);

  int Type() const override { return kCurve2dSpiral; }
  CCurve2d* Clone() const override { return new CSpiralLine2d(*this); }
  bool IsDegenerate() const override;

  // Record
  // The frame: origin (c, 0), axes (X, 0), (Y, 0) and +Z.
  CCoord3<double> Coord() const;
  // The radius at parameter 0.
  double Radius() const { return m_r0; }
  int ClockSign() const { return m_sense; }
  double RadiusCoef() const { return m_rate; }
  SpiralLine2dStru GetSpiralLine2dStru() const;
  // The radius at t.
  double RadiusAt(double t) const { return m_r0 + m_rate * t; }

  // Evaluation
  CVec2<double> GetPoint(double t) const override;
  CVec2<double> GetFirstDer(double t) const override;
  CVec2<double> GetSecondDer(double t) const override;

  double GetNearestT(const CVec2<double>& p, double tol) const override;

  // Editing
  void Reverse() override;
  // Lengthens along the spiral by a length (mm); negative lengths shorten.
  void Extend(double length, bool atEnd) override;
  // Each end extended by the spiral's own length (not beyond the centre).
  void DoubleExtend() override;
  void Move(const CVec2<double>& v) override { m_center += v; }
  bool Transform(const CMatrix3<double>& m) override;

  CNurbsCurve2d* NurbsCurve(const CInterval<double>& range) const override;
  using CCurve2d::NurbsCurve;

 private:
  CVec2<double> Dir(double t) const;  // cos φ·X + sin φ·Y

  CVec2<double> m_center;
  CVec2<double> m_x{1, 0};
  CVec2<double> m_y{0, 1};
  double m_r0 = 1;
  double m_rate = 0;
  int m_sense = 1;
};

}  // namespace ormo
