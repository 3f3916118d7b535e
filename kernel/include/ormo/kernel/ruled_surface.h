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
// surface's own ranges start as c1's range (c2's when c1 is a point: a zero-length line) and
// [0, 1]; SetRangeU/V, SubdivideU/V and
// ExtendSurface change them without moving tau (the curves are evaluated beyond their ranges
// where an extended range asks for it).
// Ownership: the constructor copies both curves; Curve1 and Curve2 give the copies. Null
// curves are replaced by zero-length lines and make the surface degenerate, as do two curves
// of zero length; one of zero length (a point) is legal.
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
  bool m_nullInput = false;
};

class CNurbsCurve3d;
class CPolygon;

// Ruled faces for the construction of bodies. Each returns a new surface (released with Free())
// or null, and adds to W (when not null) one loop of four coedges: the face boundary in the
// surface's (u, v), running w0 -> w1, w1 -> w2, w2 -> w3, w3 -> w0, where c1 runs w0 -> w1 and
// c2 runs w3 -> w2 (so coedge 0 lies along c1 at the start of v, coedge 2 along c2, reversed,
// at its end). The surface's normal is dP/du x dP/dv with u along c1 and v from c1 to c2, so
// the loop runs counter-clockwise about it.
//
// Two coplanar planar curves (lines, arcs, plane curves in one plane within g_DistEpsilon) give
// a CPlane (200) through them, its sides 0 and 2 the curves' preimages and its sides 1 and 3
// lines; otherwise a CRuledSurface (209) with W its parameter rectangle. The last bool is not
// used (pass false). Null for null or degenerate curves.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CCurve3d* c1, const CCurve3d* c2, CPolygon* W,
                                             bool reserved = false);

// The same from a bottom curve to a top curve, v running over the fraction range of the rulings
// (the interval [0, 1]: the whole from bottom to top). With analytic true the result is
// recognised: a plane (200) for coplanar curves, a CCylinder (201) for two equal coaxial arcs
// in parallel planes, one above the other, a CBevel (203) for coaxial arcs of different radii;
// their u runs along the bottom arc from 0 (arc length) and v along the axis from the bottom
// (height, the fraction times the distance of the arcs' planes); otherwise, and always with
// analytic false, a CRuledSurface.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CCurve3d* bottom, const CCurve3d* top,
                                             const CInterval<double>& rangeV, bool analytic,
                                             CPolygon* W, bool reserved = false);

// A point and a curve: the point on the start-v side (point first) or the end-v side (point
// last). W's degenerate side (zero length in space) is coedge 0 (point first) or 2 (point
// last). A point coplanar with a planar curve (any point with a line) gives a plane, its
// degenerate side a zero-length line at the point; otherwise a CRuledSurface from the point.
// Null for a null or degenerate curve or a point on the curve's line.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CVec3<double>& point, const CCurve3d* c,
                                             CPolygon* W);
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CCurve3d* c, const CVec3<double>& point,
                                             CPolygon* W);

// The NURBS surface ruled between two compatible NURBS curves (same degree, knots and count,
// as MatchTwoNurbsCurve makes them): degree p x 1, control row 0 from a and row 1 from b, u the
// curves' parameter and v in [0, 1]. Null when the curves are not compatible.
ORMO_KERNEL_API CSurface* CreateRuledSurface(const CNurbsCurve3d* a, const CNurbsCurve3d* b);

// The surface joining two closed curves: a CRuledSurface with the first curve on the start-v
// side and the second on the end-v side, closed in u, its seam through the curves' start
// points; both curves run with increasing u. Null for a null curve. New surface.
ORMO_KERNEL_API CSurface* CreateFilletSurface(const CCurve3d* first, const CCurve3d* second);

}  // namespace ormo
