#pragma once

// Ground bodies and checkers for the ditch tests. Grounds are open shells of planar rectangles
// over a plan grid, faces facing up; each is a new body owned by the caller (release with
// Free()). Lengths in mm.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/kernel/brep.h"
#include "support/owned.h"

namespace ormo::test {

// The height of the ground at a plan point.
using GroundHeight = std::function<double(double x, double y)>;

inline double FlatHeight(double, double) { return 0.0; }

// One rectangle per grid cell [xs[i], xs[i + 1]] x [ys[j], ys[j + 1]], cells row by row (y
// outer), corners lifted to height(x, y): every cell must be planar (height affine over it).
CBrepBody* GridGround(const std::vector<double>& xs, const std::vector<double>& ys,
                      const GroundHeight& height = FlatHeight);

// The ground of the main-road case: x in [-2000, 12000] split at x = 5000, y in [-3000, 3000]:
// two rectangles sharing an edge across a ditch along the x axis.
CBrepBody* TwoFaceGround(const GroundHeight& height = FlatHeight);

// Two faces that do not touch: x in [-2000, 5000] at height 0 and x in [5000, 12000] at height
// 100, y in [-3000, 3000]: a ground of two connected pieces.
CBrepBody* TwoPieceGround();

// A ground on the horizontal cylinder of the given radius whose top is the x axis (the ground's
// height at y is sqrt(radius^2 - y^2) - radius), faces facing up: one face per interval of
// `across` (y positions, ascending) and of `along` (x positions, ascending). Faces lie on
// cylinder surfaces; edges along x are lines, edges across are arcs.
CBrepBody* CylinderGround(double radius, const std::vector<double>& along,
                          const std::vector<double>& across);
// The height of that ground at y.
double CylinderHeight(double radius, double y);
// The cylinder of radius 200 m turned across the ditch (its axis along y), over x in [-2000,
// 12000] split at x = 5000, y in [-3000, 3000]: the ground rises and falls along the ditch, its
// rulings run across.
CBrepBody* CrestGround();

// The main-road ditch: from (0, 0) to (10000, 0), depth 1000, coreWidth 800, topMargin 1100,
// bottomMargin 100, tolerance 0.0001, so 3000 wide at the top and 1000 at the bottom.
struct MainRoad {
  CVec2<double> start{0, 0};
  CVec2<double> end{10000, 0};
  double depth = 1000, coreWidth = 800, topMargin = 1100, bottomMargin = 100;
  double tolerance = 0.0001;

  double TopWidth() const { return coreWidth + 2 * topMargin; }
  double BottomWidth() const { return coreWidth + 2 * bottomMargin; }
  // The trapezoidal prism's volume over the segment's length (mm^3).
  double PrismVolume() const {
    return (TopWidth() + BottomWidth()) / 2 * depth * (end - start).Length();
  }
  DitchValues Values(const CBrepBody& ground) const {
    return DitchValues(start, end, depth, coreWidth, topMargin, bottomMargin, tolerance, ground);
  }
};

// The main road's ground and segment placed by a rigid motion in plan: a ditch must not change
// with it.
struct PlacedStrip {
  const char* name;
  double angle;          // radians, about the z axis
  CVec3<double> offset;  // mm
  bool reversed;         // the segment from end to start

  // The placement: origin offset, axes turned by angle.
  CCoord3<double> Frame() const;
  // The main road with its segment placed.
  MainRoad Road() const;
};
// Along x, reversed, far from the origin, rotated by 30 degrees, rotated and reversed.
std::vector<PlacedStrip> StripPlacements();

// The plan point p placed by place.
CVec2<double> PlanPoint(const CCoord3<double>& place, const CVec2<double>& p);

// The main road's strip exactly, one face: x in [0, 10000], y in [-1500, 1500].
CBrepBody* StripGround();

// A builder of the main road's ditch under ground, which stays the caller's.
using MainRoadBuilder = std::function<CBody*(CBrepBody* ground, const MainRoad& d)>;
// The ditch that build makes under StripGround with it and the segment placed by c: the
// trapezoidal prism (IsDitchSolid with 6 faces), the main road's walls, the strip's box when c
// does not turn it, and the ground left unchanged.
::testing::AssertionResult BuildsTheStripDitch(const PlacedStrip& c, const MainRoadBuilder& build);

// The main road's two walls, in the frame place: faces on both sides whose outward normal points
// outwards and down at 45 degrees, every point at |y| = 500 + (z + 1000) across the ditch.
::testing::AssertionResult HasMainRoadWalls(const CBrepBody& ditch, const CCoord3<double>& place);
// The same faces and edges as before, every edge with the same end points.
::testing::AssertionResult IsUnchanged(const CBrepBody& body, const CBrepBody& before);

// The wall context of the main road along the x axis: 3000 wide at the top, 1000 at the bottom,
// 1000 deep.
DitchWallContext MainRoadWalls();

// A body that holds free edges (no faces) on the given curves, which it takes over.
class EdgeBody {
 public:
  explicit EdgeBody(const std::vector<CCurve3d*>& curves);
  CBrepBody& Body() { return *m_body; }
  // Its edges in their order.
  SideEdgeList Edges() const;

 private:
  Owned<CBrepBody> m_body;
};

// A new line from p to q.
CCurve3d* Line(const CVec3<double>& p, const CVec3<double>& q);

// The points of a face that lie on its surface: the start of every coedge and the middle of its
// parameter box.
std::vector<CVec3<double>> FaceSamples(const CBrepBody& body, int face);

// A vertical section of the main road standing at origin across the plan direction `across`
// (its X axis, normalised here; Z = X x up then points along the ditch): 3000 wide at the top,
// 1000 at the bottom, 1000 deep, marked clean.
DitchSectionRecord VerticalSection(const CVec3<double>& origin, CVec2<double> across = {0, 1});

// Bodies for the offset tests (new, owned by the caller; planar faces, senses true: each face's
// plane normal is its outward normal).

// The closed box [0, w] x [0, d] x [0, h].
CBrepBody* BoxBody(double w, double d, double h);
// An open shell of two planes meeting in a ridge along x over [0, length] at y = 0, z = 0,
// falling to the eaves at y = -run1 (slope gamma1, radians) and at y = +run2 (slope gamma2):
// face 0 on the -y side, face 1 on the +y side, both facing up; eaves and gable ends free.
CBrepBody* RidgeBody(double run1, double gamma1, double run2, double gamma2, double length);
// The body mirrored in the plane y = 0: the same faces with their senses turned over (each
// surface's normal now points into the body, each face's sense is false). The body is changed.
void MirrorInY(CBrepBody* body);
// A flat top face at height `height` on the counter-clockwise plan outline `top` (convex or not,
// straight edges) and, below each of its edges, a face falling outwards at the slope angle
// `slope` (radians) down to z = 0, the neighbours meeting along hip lines: an open shell whose
// face 0 is the top. The foot outline is the top outline offset outwards by height / tan(slope).
CBrepBody* HipBody(const std::vector<CVec2<double>>& top, double height, double slope);

// The shoelace area of a closed plan polygon (counter-clockwise positive).
double ShoelaceArea(const std::vector<CVec2<double>>& polygon);
// The cross-section (in the plane x = const) of the united slabs of RidgeBody(run1, gamma1,
// run2, gamma2, ...) moved by distance: the roof line from eave to eave, then back along the
// moved faces, vertically below each eave and through the point where the two moved faces meet
// below the ridge.
double RidgeSectionArea(double run1, double gamma1, double run2, double gamma2, double distance);

// A valid closed solid of boundary representation (ours and Open CASCADE's analyzer), its
// volume within relTol of volume by both, and `faces` faces once coplanar neighbours are merged
// on a copy (MergeFaces with g_DistEpsilon, g_AngleEpsilon); faces -1 leaves it unchecked.
::testing::AssertionResult IsDitchSolid(const CBody* body, double volume, int faces,
                                        double relTol = 1e-9);
// The body's box equals box within tol on every side.
::testing::AssertionResult HasBox(const CBody* body, const CBox3<double>& box, double tol);

}  // namespace ormo::test
