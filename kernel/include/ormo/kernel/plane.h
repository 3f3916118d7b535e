#pragma once

#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/plane_coef.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// A plane, type 200 (kSurfacePlane).
//
// The point at (u, v) is Pos() + u * DirU() + v * DirV(); the normal is DirU() x DirV(),
// normalised. With unit orthogonal axes (what every maker below builds) u and v are lengths
// (mm) from the origin along the axes, and the parameters of a point X are
// ((X - Pos) . DirU, (X - Pos) . DirV). Axes given to the constructors are kept as they are;
// for non-orthonormal axes GetProjectivePoint solves the 2x2 system of the orthogonal
// projection.
//
// Ranges: the makers (Create, Create3Point, CreateSlope, CreateByPoints) and the default
// constructor give [-1e100, 1e100] in both directions, the unbounded plane; boxes of such
// planes stay finite. GetNearestUV answers on the unbounded plane.
//
// Flip() (and its other name Negate()) reverses DirU and maps the u range [a, b] to [-b, -a]:
// the point set and the v parameters are unchanged and the normal is reversed.
// Transform keeps the parameters: the axes are mapped as vectors (a reflection reverses the
// normal, a scale lengthens the axes); a projective matrix is refused (false, unchanged).
// A plane whose axes are parallel or zero (a maker given a zero normal or collinear points)
// is still built; it reports IsDegenerate() and its normal is zero.
// Released with Free().
class ORMO_KERNEL_API CPlane : public CSurface {
 public:
  // A plane record: the frame's origin, X and Y (its Z is not read: the normal is X x Y) and
  // the two parameter intervals.
  struct PlaneStru {
    CCoord3<double> frame;
    CInterval<double> rangeU{-1e100, 1e100};
    CInterval<double> rangeV{-1e100, 1e100};
  };

  // The plane z = 0 with axes X and Y, unbounded.
  CPlane();
  CPlane(const CVec3<double>& origin, const CVec3<double>& xDir, const CVec3<double>& yDir,
         const CInterval<double>& rangeU, const CInterval<double>& rangeV);
  explicit CPlane(const PlaneStru& s);
  CPlane(const CPlane&) = default;

  int Type() const override { return kSurfacePlane; }
  CPlane* Clone() const override;
  // True when DirU x DirV vanishes (relative to |DirU| |DirV|).
  bool IsDegenerate() const override;

  // Makers: each sets the frame and the unbounded ranges, and returns false (with the plane
  // still set, degenerate) for degenerate input.
  //
  // Through point with the given normal. DirU = unit(Z x N) when |Z x N| > 1e-12 (N
  // normalised), else (1, 0, 0); DirV = N x DirU. So a vertical plane has DirV = +Z and a
  // horizontal one DirU = +X. False for a zero normal.
  bool Create(const CVec3<double>& point, const CVec3<double>& normal);
  // Origin p0, DirU = unit(p1 - p0), normal unit((p1 - p0) x (p2 - p0)), DirV = normal x DirU.
  // False for coincident or collinear points.
  bool Create3Point(const CVec3<double>& p0, const CVec3<double>& p1, const CVec3<double>& p2);
  // The plane through the line p0 -> p1 rising with gradient k to the left of p0 -> p1 (k > 0
  // rises to the left, k < 0 to the right): origin p0, DirU = unit(p1 - p0), DirV =
  // unit(Z x DirU + k Z) (made orthogonal to DirU when p0 -> p1 is not horizontal). The
  // normal DirU x DirV always points up. False when p0 -> p1 is zero or vertical.
  bool CreateSlope(const CVec3<double>& p0, const CVec3<double>& p1, double k);
  // The least-squares plane of the points (3 or more), normal oriented so that the points
  // turn counter-clockwise about it (the sense of their Newell normal); origin the foot of
  // the first point, DirU along the projection of the first side that has length. False for
  // fewer than three points, non-finite points or points on one line.
  bool CreateByPoints(const CVec3<double>* points, int count);
  bool CreateByPoints(const std::vector<CVec3<double>>& points);

  // Frame
  const CVec3<double>& Pos() const { return m_pos; }
  void SetPos(const CVec3<double>& p) { m_pos = p; }
  const CVec3<double>& DirU() const { return m_dirU; }
  void SetDirU(const CVec3<double>& d) { m_dirU = d; }
  const CVec3<double>& DirV() const { return m_dirV; }
  void SetDirV(const CVec3<double>& d) { m_dirV = d; }
  // Unit normal DirU x DirV (zero when degenerate); the same at every (u, v).
  CVec3<double> GetNormal() const;
  using CSurface::GetNormal;
  // (Pos, DirU, DirV, unit normal).
  CCoord3<double> GetCoordinate() const;
  // Pos, DirU and DirV from the frame's origin, X and Y; ranges unchanged.
  void SetCoordinate(const CCoord3<double>& frame);
  PlaneStru GetPlaneStru() const;
  // a x + b y + c z + d = 0 with (a, b, c) the unit normal; all zero when degenerate.
  void GetCoef(double& a, double& b, double& c, double& d) const;
  void GetCoef(CPlaneCoef& coef) const;

  // Plane parameters of the orthogonal projection of p, and of a direction.
  CVec2<double> GetProjectivePoint(const CVec3<double>& p) const;
  CVec2<double> GetProjectiveVt(const CVec3<double>& dir) const;

  // Evaluation
  using CSurface::GetPoint;
  CVec3<double> GetPoint(double u, double v) const override {
    return m_pos + m_dirU * u + m_dirV * v;
  }
  CVec3<double> GetDerU(double, double) const override { return m_dirU; }
  CVec3<double> GetDerV(double, double) const override { return m_dirV; }
  CVec3<double> GetNormal(double, double) const override { return GetNormal(); }

  using CSurface::GetNearestUV;
  // The parameters of the orthogonal projection; false only when degenerate.
  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;

  CBox3<double> Box() const override;

  void Flip() override;
  void Negate() { Flip(); }
  void Translate(const CVec3<double>& v) override { m_pos += v; }
  bool Transform(const CMatrix4<double>& m) override;
  // The plane moved by d along its unit normal; same axes and ranges.
  CSurface* Offset(double d) const override;

 private:
  void SetUnbounded();

  CVec3<double> m_pos{0, 0, 0};
  CVec3<double> m_dirU{1, 0, 0};
  CVec3<double> m_dirV{0, 1, 0};
};

}  // namespace ormo
