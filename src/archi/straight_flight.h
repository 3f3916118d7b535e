#pragma once

// GFlightHelper: the sections of a straight stair flight for the kernel's straight extrusion
// (GBodyBuilder::ExtrudeStraight).
//
// The footprint is a planar quadrilateral on a horizontal plane (normal +Z) with a pair of
// parallel opposite edges; one of them is the start edge, at the foot of the flight, the other
// the far edge. The corners c0..c3 are ordered so that c0->c1 is the start edge, c2->c3 the far
// edge (running the other way) and c1->c2, c3->c0 the two side edges.
//
// Flight frame: origin c0, X the horizontal run direction (perpendicular to the far edge,
// pointing at it), Y up, Z = X x Y across the width. The step profile is a closed polygon of
// lines in the frame's XY plane (x along the run, y up, mm): the sloped underside, the vertical
// top end, n treads and n - 1 risers, and the vertical start line from the lowest tread down to
// the underside's foot. It is carried across the width (along Z) onto the two vertical planes
// standing on the side edges: plane 0 on c3->c0, plane 1 on c1->c2. Section i is the carried
// profile in plane i's 2-D coordinates.
//
// Ownership: the sections and planes live in the base's slots and are released with the
// helper. Surfaces and curves that the extrusion asks for are new and the caller's.
// Failure shows as false (InitFlight, GetTrapezoidCorners) or null.

#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/coord.h"
#include "ormo/kernel/vec.h"

namespace ormo {

class CPolygon;
class CPlane;

class GFlightHelper : public GBodyHelper {
 public:
  GFlightHelper();
  ~GFlightHelper() override;

  // Validates, lays out the profile, fills the flight frame, the two planes and the two
  // sections. The arguments are those of GArchiBodyBuilder::TrapezoidFlight.
  bool InitFlight(CPolygon* footprint, CPlane* plane, double thickness, double riser, double height,
                  int startEdge, bool verticalThickness, bool topTreadOutside);

  // The four start points of the first loop's coedges, ordered so that corners 0 -> 1 are the
  // start edge; false for a loop without four coedges or without a parallel opposite pair.
  static bool GetTrapezoidCorners(CPolygon* footprint, CVec2<double> corners[4], int startEdge);
  // The direction a0 -> a1 and the direction b1 -> b0 are parallel and point the same way.
  static bool AreOppositeEdgesParallel(const CVec2<double>& a0, const CVec2<double>& a1,
                                       const CVec2<double>& b0, const CVec2<double>& b1);
  // The step profile for run L', height H, n treads of depth g and risers h, vertical
  // thickness t; a new polygon owned by the caller, null when it cannot be made.
  static CPolygon* CreateStepProfile(double run, double height, int n, double tread, double riser,
                                     double thickness);

  int GetSectionCount() override { return 2; }
  // The cylinder over curve0 carried into the flight frame's XY plane, swept along the width,
  // with the four corners (t0, z), (t1, z), (t1, z'), (t0, z') of the side face.
  CSurface* CreateSideSurface(CCurve2d* curve0, CCurve2d* curve1, double corners[8]) override;
  CCurve3d* CreateSideEdgeCurve(const CVec3<double>& p, const CVec3<double>& q) override;

  const CCoord3<double>& FlightFrame() const { return m_frame; }

 private:
  CCoord3<double> m_frame;  // the identity until InitFlight succeeds
};

}  // namespace ormo
