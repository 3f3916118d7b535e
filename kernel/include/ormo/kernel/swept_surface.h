#pragma once

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/surface.h"

namespace ormo {

// The common part of the surfaces made by moving a planar curve in a frame: CCylinder, CBevel
// (cones), CTorus and CHelicoid. It holds the placement frame (origin, X, Y, Z; unit and
// orthogonal as the callers build them, right- or left-handed) and the surface's own copy of
// the 2-D curve it sweeps (its directrix; a helicoid's profile).
//
// Ownership: the constructors and SetDirectrix copy the curve they are given, so the caller
// releases its curve at once; GetDirectrix returns the surface's copy, never null, which
// callers may edit in place (its range is the surface's range in that direction). A null
// curve is replaced by a zero-length line; a zero-length or degenerate directrix, or a flat
// frame, makes the surface report IsDegenerate().
// Transform accepts similarities: the frame is rotated or reflected (kept unit), the
// directrix and the lengths of the surface scale with the map, so parameters scale with
// lengths; other maps return false and change nothing. A reflection keeps the parameters
// (for scale 1) and so reverses the normal relative to the mirrored surface.
class ORMO_KERNEL_API CSweptSurface : public CSurface {
 public:
  ~CSweptSurface() override;

  // Frame
  const CVec3<double>& Origin() const { return m_frame.origin; }
  const CVec3<double>& DirX() const { return m_frame.X; }
  const CVec3<double>& DirY() const { return m_frame.Y; }
  const CVec3<double>& DirZ() const { return m_frame.Z; }
  const CCoord3<double>& GetCoordinate() const { return m_frame; }
  void SetCoordinate(const CCoord3<double>& frame) { m_frame = frame; }

  // The swept 2-D curve, owned by the surface.
  CCurve2d* GetDirectrix() const { return m_directrix; }
  // Replaces it by a copy of curve; false (unchanged) for null.
  bool SetDirectrix(const CCurve2d* curve);

  bool IsDegenerate() const override;
  void Translate(const CVec3<double>& v) override { m_frame.origin += v; }
  bool Transform(const CMatrix4<double>& m) override;

  // The range in the directrix's direction is the directrix's range; the other is the
  // surface's own. A closed directrix closes its direction.
  CInterval<double> GetRangeU() const override;
  CInterval<double> GetRangeV() const override;
  void SetRangeU(const CInterval<double>& r) override;
  void SetRangeV(const CInterval<double>& r) override;
  using CSurface::SetRangeU;
  using CSurface::SetRangeV;
  bool IsClosedU() const override;
  bool IsClosedV() const override;

  // The directrix lengthened with its own Extend (an arc stops at the full circle, a closed
  // one is left alone), the other direction by the length; LimitExtension then applies the
  // class's own bounds.
  CSurface* ExtendSurface(int option, double length) const override;

  // The world point of frame coordinates (x, y, z), and of a vector.
  CVec3<double> Place(double x, double y, double z) const {
    return m_frame.origin + m_frame.X * x + m_frame.Y * y + m_frame.Z * z;
  }
  CVec3<double> Lift(double x, double y, double z) const {
    return m_frame.X * x + m_frame.Y * y + m_frame.Z * z;
  }
  // Frame coordinates of a world point (exact for a unit orthogonal frame).
  CVec3<double> Local(const CVec3<double>& p) const;

 protected:
  // alongU: the directrix gives u (cylinder, cone, helicoid) or v (torus); range is the
  // surface's own range in the other direction.
  CSweptSurface(const CCoord3<double>& frame, bool alongU, const CInterval<double>& range,
                const CCurve2d* directrix);
  CSweptSurface(const CSweptSurface& o);
  CSweptSurface& operator=(const CSweptSurface& o);

  // The part of a scaling Transform that each class adds: scale its own lengths by k (> 0).
  // The frame, the directrix and the surface's own range are done by Transform.
  virtual void ScaleLengths(double k);
  // Bounds an extended copy (a cone's apex, a torus's full turn); the copy was made from this.
  virtual void LimitExtension(CSweptSurface& copy, int option) const;

  CCoord3<double> m_frame;
  CCurve2d* m_directrix = nullptr;
  bool m_alongU = true;
};

}  // namespace ormo
