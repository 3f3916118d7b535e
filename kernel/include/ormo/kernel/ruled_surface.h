#pragma once

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// The ruled surface between two space curves, type 209 (kSurfaceRuled).
//
// The point at (u, v) is (1 - v) c1(u) + v c2(tau(u)): u runs over c1's parameter range as it
// was when the surface was made, c2's range mapped linearly onto it by tau; v runs over [0, 1]
// from c1 (the base curve, at the start of the v range) to c2 (the top curve, at its end). The
// surface's own ranges start as c1's range and [0, 1]; SetRangeU/V, SubdivideU/V and
// ExtendSurface change them without moving tau (the curves are evaluated beyond their ranges
// where an extended range asks for it).
// Ownership: the constructor copies both curves; Curve1 and Curve2 give the copies. Null
// curves are replaced by zero-length lines and make the surface degenerate.
// Flip negates u: both curves are reversed and tau follows, so the point set is unchanged.
// Transform transforms both curves; a map they refuse returns false and changes nothing.
// GetNearestUV searches the parameter box. IsClosedU when both curves are closed over their
// whole ranges. Released with Free().
class ORMO_KERNEL_API CRuledSurface : public CSurface {
 public:
  CRuledSurface(const CCurve3d* c1, const CCurve3d* c2);
  CRuledSurface(const CRuledSurface& o);
  CRuledSurface& operator=(const CRuledSurface&) = delete;
  ~CRuledSurface() override;

  int Type() const override { return kSurfaceRuled; }
  CRuledSurface* Clone() const override;
  bool IsDegenerate() const override;

  const CCurve3d* Curve1() const { return m_c1; }
  const CCurve3d* Curve2() const { return m_c2; }
  // c2's parameter at u.
  double Tau(double u) const { return m_base2 + (u - m_base1) * m_ratio; }

  bool IsClosedU() const override;

  CVec3<double> GetPoint(double u, double v) const override;
  CVec3<double> GetDerU(double u, double v) const override;
  CVec3<double> GetDerV(double u, double v) const override;
  using CSurface::GetPoint;

  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;
  using CSurface::GetNearestUV;

  CBox3<double> Box() const override;
  void Flip() override;
  void Translate(const CVec3<double>& v) override;
  bool Transform(const CMatrix4<double>& m) override;

 private:
  CCurve3d* m_c1 = nullptr;
  CCurve3d* m_c2 = nullptr;
  // tau(u) = m_base2 + (u - m_base1) * m_ratio.
  double m_base1 = 0;
  double m_base2 = 0;
  double m_ratio = 1;
};

// The surface joining two closed curves: a CRuledSurface with the first curve on the start-v
// side and the second on the end-v side, closed in u, its seam through the curves' start
// points; both curves run with increasing u. Null for a null curve. New surface.
ORMO_KERNEL_API CSurface* CreateFilletSurface(const CCurve3d* first, const CCurve3d* second);

}  // namespace ormo
