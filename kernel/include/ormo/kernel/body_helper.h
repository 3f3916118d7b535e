#pragma once

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CCoedgeList;
class CCurve2d;
class CCurve3d;
class CPlane;
class CPolygon;
class CSurface;
class GBodyBuilder;

// The section protocol of the builder's straight extrusion (GBodyBuilder::ExtrudeStraight).
//
// A helper describes a solid between two sections: section i is polygon i given in the (u, v)
// of surface i (for planes: the plane's 2-D coordinates). The extrusion asks, in this order:
//  1. GetSectionCount() (must be 2);
//  2. GetPolygon(0), GetPolygon(1), GetSurface(0), GetSurface(1): the two polygons must have the
//     same loop count and the same coedge count loop by loop; coedge k of loop l of polygon 0
//     corresponds to coedge k of loop l of polygon 1;
//  3. for every corresponding pair, SideFace(c0, c1): a pair answering false gets no side face and
//     its coedges are left out of both caps (the base answers false when both curves have zero
//     length);
//  4. for every kept pair, loop by loop, CreateSideSurface(c0, c1, corners): the side surface,
//     with corners receiving the (u, v) of the side face's corners in loop order: c0's start,
//     c0's end, c1's end, c1's start (corners[0], corners[1] the first corner, and so on);
//  5. CreateSideEdgeCurve(p, q) for each lateral edge, from section 0's vertex p to section 1's
//     vertex q, at the start of every kept pair;
//  6. CapSurface(i) for the caps and CapCurve3d(i, c) for their edges.
// The extrusion decides every face's sense from the geometry, so the sections may run either
// way round in their surfaces and the side corners may come clockwise.
//
// Slots. Section polygon 0 and 1 and plane 0 and 1, in this order, null after construction.
// GetPolygon(i) and GetSurface(i) (i = 0, 1) return section polygon i and plane i. The helper
// owns what its slots hold: SetPolygon releases the polygon it replaces, and the destructor
// releases the polygons and planes left in the slots.
//
// Every returned surface or curve is new and owned by the caller, null on failure.
class ORMO_KERNEL_API GBodyHelper {
 public:
  GBodyHelper();
  GBodyHelper(const GBodyHelper&) = delete;
  GBodyHelper& operator=(const GBodyHelper&) = delete;
  virtual ~GBodyHelper();

  // The number of sections; the straight extrusion needs 2.
  virtual int GetSectionCount() = 0;
  // A copy of surface i, for the cap of section i.
  virtual CSurface* CapSurface(int section);
  // The 3-D image of a curve of section i on surface i.
  virtual CCurve3d* CapCurve3d(int section, const CCurve2d* curve);
  // The side surface between two corresponding curves and the (u, v) of its four corners.
  virtual CSurface* CreateSideSurface(CCurve2d* curve0, CCurve2d* curve1, double corners[8]) = 0;
  // Whether two corresponding curves bound a side face.
  virtual bool SideFace(const CCurve2d* curve0, const CCurve2d* curve1);
  // The lateral edge curve from p (on section 0) to q (on section 1).
  virtual CCurve3d* CreateSideEdgeCurve(const CVec3<double>& p, const CVec3<double>& q) = 0;
  // Section polygon i (not a copy; null for another index).
  virtual CPolygon* GetPolygon(int i);
  // The polygon the sections were made from; the base gives section polygon 0.
  virtual CPolygon* GetOriginPolygon();
  // Puts polygon (taken over) into slot i, releasing the one there; other indices release polygon.
  virtual void SetPolygon(int i, CPolygon* polygon);
  // Surface i: the base gives plane i.
  virtual CSurface* GetSurface(int i);

  // A plane frame for coplanar points: origin at point 0, X along point 1 - point 0, Z the
  // Newell normal of the points in their order (so the points turn counter-clockwise about Z),
  // Y = Z x X; u and v the ranges of the points' plane coordinates. False (outputs unchanged)
  // for fewer than three points, points without a normal, or points farther than g_DistEpsilon
  // from the plane.
  static bool CreatePlaneFromPt(int count, const CVec3<double>* points, CCoord3<double>& frame,
                                CInterval<double>& u, CInterval<double>& v);

 protected:
  CPolygon* m_polygons[2] = {nullptr, nullptr};
  CPlane* m_planes[2] = {nullptr, nullptr};
};

// The helper of a straight extrusion along a direction: the profile, placed in the frame's XY
// plane, swept by length along the unit direction (negative lengths sweep backwards).
//
// Section 0 is the profile on the plane of the frame's origin, X and Y; section 1 the same
// profile on that plane moved by length * unit(dir). CreateSideSurface(curve, second, corners)
// gives the surface that the extrusion sweeps from the curve: a plane for a line, a cylinder over
// the curve otherwise, with u the curve's parameter and v the distance along the direction; the
// second curve is not read (it may be null) and the corners are (t0, 0), (t1, 0), (t1, length),
// (t0, length) for the curve's range [t0, t1]. Lateral edges are lines.
// The profile is copied; the builder argument is reserved (null in every call).
class ORMO_KERNEL_API GExtrudeHelper : public GBodyHelper {
 public:
  GExtrudeHelper(const CCoord3<double>& frame, CCoedgeList* profile, const CVec3<double>& dir,
                 double length, GBodyBuilder* builder = nullptr);
  ~GExtrudeHelper() override;

  int GetSectionCount() override { return 2; }
  CSurface* CreateSideSurface(CCurve2d* curve0, CCurve2d* curve1, double corners[8]) override;
  CCurve3d* CreateSideEdgeCurve(const CVec3<double>& p, const CVec3<double>& q) override;

  const CCoord3<double>& Frame() const { return m_frame; }
  // The unit direction (zero when the given one had no length).
  const CVec3<double>& Direction() const { return m_dir; }
  double Length() const { return m_length; }
  // The helper's copy of the profile (null when none was given).
  CCoedgeList* Profile() const { return m_profile; }

 private:
  CCoord3<double> m_frame;
  CVec3<double> m_dir;
  double m_length;
  CCoedgeList* m_profile = nullptr;
};

// The helper of a ruled solid between two surfaces, each bounded by a polygon in its own (u, v):
// section i is polygon i on surface i. The side surface of two corresponding curves is the
// ruled surface between their images (a plane when those are coplanar lines, see
// CreateRuledSurface), lateral edges are lines, and the caps lie on the two surfaces. Section
// curves may be lines, arcs or free-form curves. The helper keeps its own copies of the surfaces
// and the polygons.
class ORMO_KERNEL_API GRuledHelper : public GBodyHelper {
 public:
  GRuledHelper(const CSurface* surface0, const CSurface* surface1, const CPolygon* polygon0,
               const CPolygon* polygon1);
  ~GRuledHelper() override;

  int GetSectionCount() override { return 2; }
  CSurface* CreateSideSurface(CCurve2d* curve0, CCurve2d* curve1, double corners[8]) override;
  CCurve3d* CreateSideEdgeCurve(const CVec3<double>& p, const CVec3<double>& q) override;
  CSurface* GetSurface(int i) override;

 private:
  CSurface* m_surfaces[2] = {nullptr, nullptr};
};

// Band polygons about a planar curve.
class ORMO_KERNEL_API GPolygonBuilder {
 public:
  // The closed band between the curve offset by +left (to its left) and by -right (to its
  // right), with CCurve2d::Offset. An open curve gives one counter-clockwise loop: the right
  // offset forward, the end line, the left offset backward, the start line. A full circle gives
  // two circular loops: the outer circle counter-clockwise first, then the inner circle
  // clockwise. A new polygon owned by the caller; null for a null curve, a band of no width
  // (left + right <= g_DistEpsilon) or an offset that fails.
  static CPolygon* CreatePolygon(const CCurve2d* curve, double left, double right);
};

}  // namespace ormo
