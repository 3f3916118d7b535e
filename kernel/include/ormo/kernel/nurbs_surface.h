#pragma once

#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/nurbs_ctrl_pt.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// A rational B-spline surface, type 206 (kSurfaceNurbs).
//
// Record: degrees du and dv, nu x nv control points with separate weights (Cartesian, not
// premultiplied), control point (i, j) the i-th along u and the j-th along v, and two full
// clamped knot vectors of nu + du + 1 and nv + dv + 1 values. The point at (u, v) is
// sum N_i(u) M_j(v) w_ij P_ij / sum N_i(u) M_j(v) w_ij; the parameters are the splines' own.
// Building by parts: CNurbsSurface(du, dv, nu, nv) makes the control points at the origin
// with weight 1 and uniform clamped knots on [0, 1] x [0, 1]; SetCtrlPt and SetKnotU/V fill
// the record. Every edit of the record resets the ranges to the knot ranges; an invalid record
// makes the surface degenerate (it evaluates to the origin) until it is valid again.
// SetRangeU/V and ExtendSurface change the ranges only: beyond the knot ranges the end
// polynomial pieces are continued. Flip negates u (knots and control columns reversed).
// Transform maps the control points by any affine map. GetNearestUV searches the parameter
// box. Released with Free().
class ORMO_KERNEL_API CNurbsSurface : public CSurface {
 public:
  CNurbsSurface();
  CNurbsSurface(int du, int dv, int nu, int nv);
  CNurbsSurface(const CNurbsSurface&) = default;

  int Type() const override { return kSurfaceNurbs; }
  CNurbsSurface* Clone() const override;
  bool IsDegenerate() const override { return !m_valid; }

  // Record
  int DegreeU() const { return m_du; }
  int DegreeV() const { return m_dv; }
  int CtrlPtCountU() const { return m_nu; }
  int CtrlPtCountV() const { return m_nv; }
  const std::vector<double>& KnotsU() const { return m_knotsU; }
  const std::vector<double>& KnotsV() const { return m_knotsV; }
  NurbsCtrlPt3d GetCtrlPt(int i, int j) const { return m_points[Index(i, j)]; }
  // False for indices out of range.
  bool SetCtrlPt(int i, int j, const NurbsCtrlPt3d& p);
  bool SetKnotU(int i, double value);
  bool SetKnotV(int i, double value);
  // The count in one direction (points kept where they exist, new ones at the origin with
  // weight 1) and uniform clamped knots over [0, 1] in that direction; false for a count not
  // above the degree.
  bool SetCtrlPtCountU(int n);
  bool SetCtrlPtCountV(int n);

  CVec3<double> GetPoint(double u, double v) const override;
  CVec3<double> GetDerU(double u, double v) const override;
  CVec3<double> GetDerV(double u, double v) const override;
  void Evaluate(double u, double v, CVec3<double>& point, CVec3<double>& derU,
                CVec3<double>& derV) const override;
  using CSurface::GetPoint;

  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;
  using CSurface::GetNearestUV;

  CBox3<double> Box() const override;
  void Flip() override;
  void Translate(const CVec3<double>& v) override;
  bool Transform(const CMatrix4<double>& m) override;

 private:
  int Index(int i, int j) const { return i * m_nv + j; }
  // Point and first derivatives at (u, v); false where the weight is not positive.
  bool Eval(double u, double v, CVec3<double>& p, CVec3<double>& su, CVec3<double>& sv) const;
  void Revalidate();

  int m_du = 0, m_dv = 0, m_nu = 0, m_nv = 0;
  std::vector<double> m_knotsU, m_knotsV;
  std::vector<NurbsCtrlPt3d> m_points;
  bool m_valid = false;
};

}  // namespace ormo
