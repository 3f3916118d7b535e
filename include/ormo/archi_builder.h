#pragma once

// GArchiBodyBuilder: the builder of the library's architectural bodies.
//
// The host constructs a builder, calls creating methods and destroys it. Lengths in mm, angles
// in radians. A creating method returns a new body owned by the caller, or null on failure;
// objects passed in stay the caller's unless the method says otherwise. The detail of a
// failure stays inside the call (an error record released on return); the methods throw
// nothing of their own, while exceptions of the kernel and the standard containers pass
// through after every temporary has been released.
//
// Tolerances: the distance and parallel tolerances are copied from the kernel's g_DistEpsilon
// and g_ParallelEpsilon when the builder is constructed; the setters do not validate.
//
// Face-role tags (see ormo/frame.h) of the latest call's bodies are left in the base builder's
// face-tag map, FaceTags(), until a later call clears or overwrites them. A default builder
// records tags (its tag-suppression flag is clear).
//
// Some methods are logged through the parameter-log callbacks of ormo/param_log.h.
//
// Members are defined by family: the frame (construction, tolerances) in src/frame/;
// the element methods in their subsystems' folders.

#include "ormo/export.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/param_log.h"

namespace ormo {

class CArc2d;
class CBody;
class CBrepBody;
class CCoedgeList;
class CCurve2d;
class CLine2d;
class CNurbsCurve2d;
class CNurbsCurve3d;
class CNurbsSurface;

class ORMO_API GArchiBodyBuilder : public GBodyBuilder {
 public:
  // Frame (src/frame/archi_builder.cpp)

  // The base is GBodyBuilder(recordTags, true): true records face tags.
  explicit GArchiBodyBuilder(bool recordTags = true);
  GArchiBodyBuilder(const GArchiBodyBuilder&);
  GArchiBodyBuilder(GArchiBodyBuilder&&) noexcept;
  GArchiBodyBuilder& operator=(const GArchiBodyBuilder&);
  GArchiBodyBuilder& operator=(GArchiBodyBuilder&&) noexcept;
  ~GArchiBodyBuilder();

  double GetDistEpsilon() const;
  // Stores the distance tolerance (mm) and returns the former one.
  double SetDistEpsilon(double distEpsilon);
  double GetParallelEpsilon() const;
  void SetParallelEpsilon(double parallelEpsilon);

  // Walls (src/archi/walls/walls.cpp, cut_walls.cpp, arc_walls.cpp)
  //
  // A wall along a plan curve (lines, arcs, free-form curves and elliptical arcs), in the
  // curve's own coordinates (plan = XY) or placed in a frame (local point times the rows X, Y,
  // Z, origin). leftOffset: the left face's distance from the curve, perpendicular to the face,
  // positive to the left of the curve's direction; the right face lies at leftOffset -
  // thickness. lean: the faces' angle from the vertical in (-pi/2, pi/2), positive toward the
  // left. Heights at the curve's start and end. The curve stays the caller's; null on any
  // rejected value or failed step. Lines and upright level arcs record face tags while the
  // tag-suppression flag is clear; arc walls that lean or slope, curved walls and cut arc walls
  // always record theirs (left 0x44, right 0x84, start 0x14, end 0x24, bottom 1, top 2).
  CBody* WallBody(CCurve2d* curve, double leftOffset, double thickness, double lean,
                  double startBottom, double startTop, double endBottom, double endTop);
  CBody* WallBody(const CCoord3<double>& frame, CCurve2d* curve, double leftOffset,
                  double thickness, double lean, double startBottom, double startTop,
                  double endBottom, double endTop);
  // The wall from height 0 at the start (endBottom at the end) up to startHeight (endBottom +
  // endHeight), its top and bottom cut by planes through the wall's centre line that tilt only
  // across the wall (the normals' components along the wall are dropped; either orientation
  // may be given). keepTop / keepBottom leave that side uncut. Lines and arcs only; null for
  // a left-handed frame.
  CBody* WallBody(const CCoord3<double>& frame, CCurve2d* curve, double leftOffset,
                  double thickness, double lean, double startHeight, double endHeight,
                  double endBottom, bool keepTop, bool keepBottom, const CVec3<double>& topNormal,
                  const CVec3<double>& bottomNormal);
  // Whether WallBody can build the wall along this arc as a leaning or sloped arc wall: false
  // for rejected values and for a wall leaning so far toward the centre that its inner side
  // passes the apex of its cone within the wall's height.
  static bool CanBuildArcWall(CArc2d* arc, double leftOffset, double thickness, double lean,
                              double startBottom, double startTop, double endBottom,
                              double endTop);

  // Wall shells (src/archi/walls/wall_shells.cpp)
  //
  // Open shells of one face of a wall: a plan profile in the frame's XY plane swept between
  // two heights measured from the frame's origin along the sweep direction. One face per curve;
  // the caller keeps its arguments; null on failure.
  // A connected chain swept along dir from h0 to h1.
  CBody* WallShell(const CCoedgeList* profile, double h0, double h1, const CVec3<double>& dir,
                   const CCoord3<double>& frame);
  // One curve swept along the frame's Z axis from h0 to h1.
  CBody* WallShell(const CCurve2d* curve, double h0, double h1, const CCoord3<double>& frame);
  // One curve swept along dir, bottom and top heights linear from the curve's start to its end.
  CBody* WallShell(const CCurve2d* curve, double startBottom, double endBottom, double startTop,
                   double endTop, const CVec3<double>& dir, const CCoord3<double>& frame);
  // One curve on the bevel surface of the given slope angle (radians, leaning to the curve's
  // left as it rises), trimmed by the four heights.
  CBody* WallShell(const CCurve2d* curve, double startBottom, double endBottom, double startTop,
                   double endTop, double angle, const CCoord3<double>& frame);

 private:
  // Straight and extruded arc walls (src/archi/walls/walls.cpp)
  void GetLineWallPts(CLine2d* line, const CVec2<double>& startPoint,
                      const CVec2<double>& endPoint, double lean, double startBottom,
                      double startTop, double endBottom, double endTop, CVec3<double>* bottom,
                      CVec3<double>* top);
  CBody* StraightWallBody(CLine2d* line, double leftOffset, double thickness, double lean,
                          double startBottom, double startTop, double endBottom, double endTop);
  CBody* ArcWallBody(CArc2d* arc, double leftOffset, double thickness, double lean,
                     double startBottom, double startTop, double endBottom, double endTop);

  // Arc wall bodies (src/archi/walls/arc_walls.cpp)
  CBrepBody* BuildBrepWallBody(CArc2d* left, CArc2d* right, double thickness, double lean,
                               double startBottom, double startTop, double endBottom,
                               double endTop);
  CBrepBody* BuildClosedArcBrepWallBody(CArc2d* left, CArc2d* right, double thickness,
                                        double lean, double startBottom, double startTop,
                                        double endBottom, double endTop);
  // The union of the two halves of a full circle, with the halves' tags by face source.
  CBrepBody* UniteWallHalves(CBrepBody* first, const std::vector<int>& firstTags,
                             CBrepBody* second, const std::vector<int>& secondTags,
                             const CVec2<double>& centre, int clockSign);

  // Curved walls (src/archi/walls/curved_walls.cpp)
  CBrepBody* CreateCurvedWallBody(CCurve2d* curve, double leftOffset, double thickness,
                                  double lean, double startBottom, double startTop,
                                  double endBottom, double endTop);
  CBrepBody* BuildBrepBodyForCurvedWall(CCurve2d* curve, CCurve2d* leftCurve,
                                        CCurve2d* rightCurve, double thickness, double lean,
                                        double startBottom, double startTop, double endBottom,
                                        double endTop);
  CBrepBody* BuildBrepBodyForClosedAndEndAlignedWall(CNurbsSurface** surfaces,
                                                     CNurbsCurve3d** curves,
                                                     CVec3<double>* corners);
  CNurbsCurve2d* MakeVariableOffsetPlanarCurve(CCurve2d* base, CCurve2d* offset, double h0,
                                               double h1, double lean, double refHeight);
  CNurbsCurve3d* LiftPlanarCurveByHeight(CNurbsCurve2d* curve, double h0, double h1);
  CNurbsSurface* CreateRuledSurface(CNurbsCurve3d* a, CNurbsCurve3d* b);

  // Cut walls (src/archi/walls/cut_walls.cpp, cut_arc_walls.cpp)
  CBody* CutPolyWallBody(CLine2d* line, double leftOffset, double thickness, double lean,
                         double startBottom, double startTop, double endBottom, double endTop,
                         bool keepTop, bool keepBottom, const CVec3<double>& topNormal,
                         const CVec3<double>& bottomNormal);
  CBody* CutBrepWallBody(CArc2d* arc, double leftOffset, double thickness, double lean,
                         double startBottom, double startTop, double endBottom, double endTop,
                         bool keepTop, bool keepBottom, const CVec3<double>& topNormal,
                         const CVec3<double>& bottomNormal);

  double m_distEpsilon;      // mm; g_DistEpsilon at construction
  double m_parallelEpsilon;  // sine of an angle; g_ParallelEpsilon at construction
};

}  // namespace ormo
