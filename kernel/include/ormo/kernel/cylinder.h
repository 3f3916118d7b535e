#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo {

// A general cylinder, type 201 (kSurfaceCylinder): a planar curve d swept along Z.
//
// The point at (u, v) is O + d(u).x X + d(u).y Y + v Z: u is the directrix's own parameter (an
// arc length over lines and arcs) and v the height along Z (mm). The u range is the
// directrix's range (set it through SetRangeU or on GetDirectrix() directly); the v range is
// the cylinder's. Over a line the cylinder is a plane.
// Normal dP/du x dP/dv, so over a counter-clockwise circle about the origin it points out.
// Flip reverses the directrix (u -> -u, same point set, normal reversed).
// GetNearestUV answers on the unbounded carrier: u is the directrix's GetNearestT of the
// point's plan position (arcs: the full circle, lines: the unbounded line), v its height.
// IsClosedU is the directrix's IsClosed. ExtendSurface lengthens the directrix with its own
// Extend (an arc stops at the full circle; a closed one is left alone) and v by the length.
// Offset(d) is the cylinder over the directrix offset by d to the normal's side (lines and
// arcs; null otherwise). See CSweptSurface for ownership and Transform.
class ORMO_KERNEL_API CCylinder : public CSweptSurface {
 public:
  // The cylinder record: X, Y, Z axes, origin, height range.
  struct CylinderStru {
    CVec3<double> X{1, 0, 0};
    CVec3<double> Y{0, 1, 0};
    CVec3<double> Z{0, 0, 1};
    CVec3<double> origin{0, 0, 0};
    CInterval<double> rangeV;
  };

  // Unit circle about the origin, heights [0, 1].
  CCylinder();
  CCylinder(const CVec3<double>& xDir, const CVec3<double>& yDir, const CVec3<double>& zDir,
            const CVec3<double>& origin, const CInterval<double>& rangeV,
            const CCurve2d* directrix);
  CCylinder(const CylinderStru& s, const CCurve2d* directrix);
  CCylinder(const CCylinder&) = default;

  int Type() const override { return kSurfaceCylinder; }
  CCylinder* Clone() const override;
  CylinderStru GetCylinderStru() const;

  CVec3<double> GetPoint(double u, double v) const override;
  CVec3<double> GetDerU(double u, double v) const override;
  CVec3<double> GetDerV(double u, double v) const override;
  using CSurface::GetPoint;

  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;
  using CSurface::GetNearestUV;

  CBox3<double> Box() const override;
  void Flip() override { m_directrix->Reverse(); }
  CSurface* Offset(double d) const override;
};

}  // namespace ormo
