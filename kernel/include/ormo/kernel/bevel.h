#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo {

class CArc2d;

// A cone or sloping surface over a planar curve, type 203 (kSurfaceCone).
//
// Two forms, both with v the height along Z above the frame's origin (mm) and u the base
// curve's own parameter (an arc length over lines and arcs):
// - Apex form, CBevel(frame, h, v range, base): O + (1 - v/h) (d(u).x X + d(u).y Y) + v Z. The
//   base curve lies at v = 0 and the apex at v = h, on the Z axis; h is signed: positive when
//   the apex lies above the base, negative below. For a circle of radius R about the origin
//   the radius at height v is R (1 - v/h). h = 0 or an infinite h makes the surface degenerate
//   (a cylinder is a CCylinder).
// - Angle form, CBevel(frame, SlopeAngle{a}, v range, base): O + d(u) + v (tan(a) nL(u) + Z)
//   with nL the unit left normal of the base curve: the surface leans by a from the vertical
//   towards the curve's left as it rises (away from it for a < 0). Over a counter-clockwise
//   arc about the origin it is the cone of apex height R / tan(a); over a line, a plane.
//   |a| >= pi/2 makes it degenerate.
// Normal dP/du x dP/dv: over a counter-clockwise circle about the origin with h > 0 it points
// out and up. Flip reverses the base curve (u -> -u; the angle form also negates a, so the
// point set is unchanged and the normal reversed).
// GetNearestUV answers on the unbounded carrier (both nappes of a circular cone, in closed
// form; otherwise by a Gauss-Newton search started from the point's height and plan position).
// ExtendSurface never extends v past the apex (also that of an angle form over an arc about
// any centre) and leaves a closed base curve alone; u is lengthened by the base curve's
// Extend. Offset(d) is the parallel cone (same frame, same
// angle, base curve offset) for a circular cone or an angle-form surface over a line or arc;
// null otherwise. See CSweptSurface for ownership and Transform (h scales with the map).
class ORMO_KERNEL_API CBevel : public CSweptSurface {
 public:
  // The cone record: frame (origin, X, Y, Z), signed apex height h, V interval.
  struct BevelStru {
    CCoord3<double> frame;
    double height = 1;
    CInterval<double> rangeV;
  };
  // The slope angle (radians) of the angle form; a type of its own because the apex and angle
  // forms otherwise take the same arguments.
  struct SlopeAngle {
    double angle = 0;
  };

  // The cone over the unit circle about the origin with apex at height 1, v in [0, 1].
  CBevel();
  CBevel(const CCoord3<double>& frame, double h, const CInterval<double>& rangeV,
         const CCurve2d* base);
  CBevel(const BevelStru& s, const CCurve2d* base);
  CBevel(const CCoord3<double>& frame, SlopeAngle angle, const CInterval<double>& rangeV,
         const CCurve2d* base);
  CBevel(const CBevel&) = default;

  int Type() const override { return kSurfaceCone; }
  CBevel* Clone() const override;
  bool IsDegenerate() const override;
  BevelStru GetBevelStru() const;

  bool IsAngleForm() const { return m_byAngle; }
  // The apex form's h (the construction value); for the angle form the apex height of the
  // equivalent cone when the base is an arc about the origin, else 0.
  double GetHeight() const;
  // Sets the apex form's h (the angle form becomes the apex form).
  void SetHeight(double h);
  // The angle form's slope angle (radians); 0 for the apex form.
  double GetSlopeAngle() const { return m_byAngle ? m_angle : 0.0; }
  // True for a right circular cone about the frame's Z axis: an arc base centred at the origin
  // (within 1e-9 of its radius) with a finite apex. R, the base radius, and h, the apex height.
  bool IsCircular(double& radius, double& apexHeight) const;
  // The base curve (same object as GetDirectrix()).
  CCurve2d* GetBaseCurve() const { return m_directrix; }

  CVec3<double> GetPoint(double u, double v) const override;
  CVec3<double> GetDerU(double u, double v) const override;
  CVec3<double> GetDerV(double u, double v) const override;
  using CSurface::GetPoint;

  bool GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const override;
  using CSurface::GetNearestUV;

  CBox3<double> Box() const override;
  void Flip() override;
  CSurface* Offset(double d) const override;

 protected:
  void ScaleLengths(double k) override;
  // v does not pass the apex.
  void LimitExtension(CSweptSurface& copy, int option) const override;
  // The height of the apex: the apex form's h, or for the angle form over an arc (about any
  // centre) the height where its radius reaches zero; false when there is none.
  bool ApexHeight(double& apex) const;

 private:
  // The factor 1 - v/h of the apex form (1 when h is unusable).
  double Shrink(double v) const;

  bool m_byAngle = false;
  double m_height = 1;
  double m_angle = 0;
};

}  // namespace ormo
