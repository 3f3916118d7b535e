#pragma once

// The pipe fitting's inner model: the pipe head (one pipe end as the fitting sees it) and the
// joint helper (the two heads of one joint while it is built).
//
// A head's section curves are centred on the origin of its section plane: the plane origin is
// the section centre in space, its U and V axes the section's x and y axes, its normal the
// path direction at the connection. The centre path is the pipe's path moved to run through
// the section centre. Within a joint the heads are copies turned so that the main head meets
// the joint at the end of its centre path (its plane normal points into the joint) and the
// branch head at the start of its centre path (its normal points out of the joint).
//
// A joint (CreateJointBody):
//   1. shrink distances: both section planes move back along the centre paths, by half a
//      common length when the pipes continue in one line, else by the stepping search in the
//      plane of the two paths, which moves each section back until their section lines are
//      clear of each other;
//   2. common axis: both sections are turned so that their V axes lie along nM x nB, the line
//      the two section planes meet in (the main V axis when they are parallel);
//   3. pairing: the main and branch curves are split at each other's start directions and
//      paired by the rays through their middles (any sections), or paired side by side
//      (rectangles); a twin joint pairs circle k of one head with circle k of the other;
//   4. one transition surface per pair, the main curve at v = vmin and the branch curve at
//      v = vmax, u running along the pair: ruled, or (curved transitions, and sections in one
//      plane) a cubic sweep whose v curves leave the main cap along its normal nM and reach
//      the branch cap along nB;
//   5. the body: face 0 the main cap, face 1 the branch cap, face 2 + i the side of pair i;
//      edge i the main curve of pair i, n + i its branch curve, 2n + i the ruling at the start
//      of pair i (shared with side face 1 + i, the previous one). A twin joint is two such
//      bodies copied into one (two lumps).
// A fitting of three or more heads merges its joints and fills the main pipe between the
// smallest and the largest main shrink distance (CreateMainFiller).
//
// Files:
//   construct_param.cpp   CPipeConstructParam
//   pipe_head.cpp         GPipeHead: the plain and the twin head, its copy, Reverse, the
//                         section tests
//   shrink_distance.cpp   ProcessShrinkDis (pipes in one line), SetShrinkDis
//   turning_search.cpp    the stepping search of pipes that turn: StepDecision,
//                         GetJointPlane, LeftOfLine, RightOfLine
//   section_pairing.cpp   ResetSectionDir, LocateCurveByRay, SplitSection, SameDirection and
//                         the pairings MatchRectangleCurves, MatchSectionCurves
//   joint_surfaces.cpp    CreateTransitionSurfaces
//   cubic_transition.cpp  CreateNurbsSurface, ConstructTransitionCurve
//   joint_brep.cpp        MakeJointBrep
//   pipe_joint.cpp        CreateJointBody, CreateJointBodySafe
//   main_filler.cpp       CreateMainFiller
//   pipe_builder.cpp      GPipeBodyBuilder
// The recognition of stored fittings (CPipeBodyRecognize) has its own files and private
// header: recognize_internal.h.
//
// Ownership: a head owns its curves, plane and paths (held by RefPtr); curves moved into a
// pairing or a list are held there. Every body returned is new and owned by the caller.

#include <memory>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_ctrl_pt.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

using CurveList = std::vector<RefPtr<CCurve2d>>;
using SurfaceList = std::vector<RefPtr<CSurface>>;

// A main-section curve and the branch-section curve that one transition surface joins, each in
// its own section plane.
struct CurvePair {
  RefPtr<CCurve2d> main;
  RefPtr<CCurve2d> branch;
};
using CurvePairList = std::vector<CurvePair>;

class GPipeHead {
 public:
  // A plain head from a flow segment's values (see GPipeBodyBuilder::AddFlowSegment for the
  // values that make none): null when they do not describe a pipe end.
  static std::unique_ptr<GPipeHead> CreatePlainHead(const CPolygon* section,
                                                    const CVec2<double>& anchor,
                                                    const CCurve3d* path,
                                                    const CVec3<double>& refDir, int connectType,
                                                    double shrinkDis, double lengthFactor,
                                                    bool scaleBySize);
  // A twin (refrigerant) head: two circles of radius 5 about (-7.5, 0) and (7.5, 0), size and
  // joint length 25, no scaling by size; null for the values that make no plain head (path,
  // refDir, connection type, shrink distance, anchor).
  static std::unique_ptr<GPipeHead> CreateTwinHead(const CVec2<double>& anchor,
                                                   const CCurve3d* path,
                                                   const CVec3<double>& refDir, int connectType,
                                                   double shrinkDis);

  // The deep copy: every curve, the plane and both paths cloned.
  GPipeHead(const GPipeHead& other);
  GPipeHead& operator=(const GPipeHead&) = delete;
  ~GPipeHead() = default;

  // The head seen from the other end of its path: connection type 0 <-> 1, 2 <-> 3, the
  // centre path reversed, the plane's U axis (and so its normal) negated, the section curves
  // mirrored into the new plane coordinates and their order reversed, so that the section
  // stays in place in space and runs counter-clockwise in the plane. The twin loops are left
  // as they are: each circle keeps its coordinates, so the two change sides in space (the
  // pair is symmetric, and circle k still meets circle k of a head that faces it).
  void Reverse();

  // Section tests (pipe_head.cpp).
  // Arcs of the first arc's radius and centre (they need not close the circle); true for a
  // twin head.
  bool IsCircle() const;
  // Four lines whose opposite sides run opposite ways and whose first two sides are square.
  bool IsRectangle() const;
  // The section centre in the section's coordinates: a circle's centre, the middle of a
  // rectangle's diagonal, else the middle of the section box.
  CVec2<double> CalCenter() const;
  // A circle's diameter, else the length of the longest section curve (0 without curves).
  double GetHeadSize() const;

  // Shrink distance (shrink_distance.cpp): the plane moves to the point of the centre path
  // dis from the connection end, across the path there, its V axis kept as close as possible.
  void SetShrinkDis(double dis);
  // The same for any plane and path parameter t: origin the path point, normal the tangent,
  // V the old V made square to it; false where the path has no tangent there or the old V
  // runs along it (the plane is set all the same).
  static bool StandAcrossPath(CPlane& plane, const CCurve3d& path, double t);

  // Section turning and splitting (section_pairing.cpp).
  // The plane's V axis becomes dir (a unit vector in the plane); the curves are re-expressed
  // so that they stay in place, and the parameter ranges follow.
  void ResetSectionDir(const CVec3<double>& dir);
  // The index of the first section curve (in list order) met by the ray from the centre along
  // dir, t its parameter there; -1 when the ray meets none.
  int LocateCurveByRay(const CVec2<double>& dir, double& t) const;
  // Splits the curve the ray along dir meets, inserting the second part after it; false when
  // the ray meets none, or meets it at (or within the distance tolerance of) an end.
  bool SplitSection(const CVec2<double>& dir);
  // a and b, normalised, lie less than tol apart.
  static bool SameDirection(const CVec2<double>& a, const CVec2<double>& b, double tol);

  CurveList m_twinLoop0;  // twin head: one circle of radius 5 at (-7.5, 0); empty otherwise
  CurveList m_twinLoop1;  // twin head: one circle of radius 5 at (7.5, 0); empty otherwise
  bool m_scaleBySize = true;
  bool m_isTwin = false;
  RefPtr<CCurve3d> m_pCenterPath;  // the path moved to run through the section centre
  RefPtr<CPlane> m_pSectionPlane;  // origin the section centre, axes the section's x and y
  double m_shrinkDis = 0;          // mm; a joint replaces it by the distance it applies
  int m_connectType = 0;
  CBox2<double> m_sectionBox;  // the section's box relative to its centre
  double m_jointLength = 0;    // lengthFactor x section size (mm)
  double m_sectionSize = 0;    // mm, GetHeadSize
  RefPtr<CCurve3d> m_pPath;    // the segment's path
  CurveList m_sectionCurves;   // loop 0 of the section, centred on the origin

  static constexpr double kTwinSize = 25;           // mm, size and joint length of a twin head
  static constexpr double kTwinRadius = 5;          // mm
  static constexpr double kTwinCentreOffset = 7.5;  // mm, the circles' centres at (-+7.5, 0)

 private:
  GPipeHead() = default;
  // The twin head's two circles (pipe_head.cpp).
  void CreateRefrigerantSection();
  // Moves the plain head's plane to the connection and builds its centre path; false when the
  // path has no tangent there or refDir none across it.
  bool PlaceSection(const CVec2<double>& centre, const CVec2<double>& anchor,
                    const CVec3<double>& refDir);
};

// The two heads of one joint and the joint's options. The heads are not owned.
class GPipeJointHelper {
 public:
  virtual ~GPipeJointHelper() = default;

  // The joint as a new body owned by the caller, or null; every exception of the joint is
  // caught here and gives null (the only catch of the library).
  CBrepBody* CreateJointBodySafe(bool skipFacingTest);
  // The joint into out; false (out null) when it cannot be built (pipe_joint.cpp).
  bool CreateJointBody(CBrepBody*& out, bool skipFacingTest);

  // The main end tangent and the branch start tangent of the centre paths agree.
  bool IsStraight() const;
  // Both shrink distances (shrink_distance.cpp); false when they cannot be found.
  bool ProcessShrinkDis(double& mainDis, double& branchDis);

  // The stepping search of pipes that turn (turning_search.cpp).
  // What the two section lines ask for: 0 they are clear, 1 the main section moves back (the
  // branch line reaches behind it), 2 the branch section moves on (the main line reaches into
  // the branch pipe), 3 both (clear, but nearer than (k + 1) x the larger joint length, k the
  // cosine of the turn). The parameters are not read; mainMayMove and branchMayMove say
  // whether a section has not yet passed the middle of its path.
  int StepDecision(const CLine2d* mainLine, const CLine2d* branchLine, double mainT, double branchT,
                   bool mainMayMove, bool branchMayMove) const;
  // The plane of the search, a new plane owned by the caller: through the middle of the two
  // section centres, spanned by the main normal and the turning direction (with parallel
  // normals: the offset across them, else the plane of a planar centre path, else a plane
  // through the main normal); ranges [-10000, 10000].
  CPlane* GetJointPlane() const;

  // Pairs the sections (a twin joint: circle twinIndex of each head) and spans one surface
  // per pair (joint_surfaces.cpp): the lists hold, index for index, the surfaces made and the
  // curves of every pair. False when the sections cannot be paired.
  bool CreateTransitionSurfaces(SurfaceList& surfaces, CurveList& mainCurves,
                                CurveList& branchCurves, int twinIndex);
  // Both sections rectangles: main side u with branch side (j - k + u) mod 4, where k is the
  // longer of the main sides 0 and 1 and j the branch side the ray through the middle of main
  // side k meets. Empties both curve lists; false (lists untouched) when the ray meets none.
  bool MatchRectangleCurves(CurvePairList& pairs);
  // Each section split at the other's start directions, then every main curve paired with the
  // branch curve that the ray through its middle meets. Empties the main list; false when a
  // ray meets no branch curve or a branch curve is left unpaired.
  bool MatchSectionCurves(CurvePairList& pairs);

  // The cubic transition of one pair (cubic_transition.cpp): a new NURBS surface of degree
  // (the pair's, 3), u along the pair, row j the cubic ConstructTransitionCurve from control
  // point j of the main curve on the main plane to control point j of the branch curve on the
  // branch plane, all over the v range [0, the longest of those spans]; null when the pair
  // has no NURBS form.
  CSurface* CreateNurbsSurface(const CCurve2d* mainCurve, const CCurve2d* branchCurve) const;

  // The body from the two planes and n pairs with one surface each (joint_brep.cpp); false
  // (out null) for no pair, lists of different lengths, a missing surface or boundary curve.
  bool MakeJointBrep(CBrepBody*& out, const CPlane* mainPlane, const CPlane* branchPlane,
                     const CurveList& mainCurves, const CurveList& branchCurves,
                     const SurfaceList& surfaces);

  bool m_isTwin = false;      // the branch head's
  bool m_scaleBySize = true;  // the branch head's
  bool m_twoHeads = true;     // the fitting has at most two heads
  int m_transitionType = 0;   // 0 ruled, else curved
  GPipeHead* m_pMainHead = nullptr;
  GPipeHead* m_pBranchHead = nullptr;
  int m_sideCount = 1;  // pairs of the joint body, set by MakeJointBrep
  int m_rowCount = 1;   // surfaces per pair, set by MakeJointBrep

 private:
  // The shrink distances of two pipes that turn: the stepping search in their common plane
  // (turning_search.cpp).
  bool TurningShrinkDis(double& mainDis, double& branchDis) const;
  // One tube of the joint: the surfaces of the pairs (twin index for a twin joint) and their
  // body (pipe_joint.cpp).
  bool CreateTubeBody(CBrepBody*& out, int twinIndex);
};

// The curve as a planar curve placed on a plane (type 102, and the arcs in space, type 106,
// which are such curves too), or null.
const CPlaneCurve3d* AsPlanarCurve(const CCurve3d& curve);

// Section planes in one plane: parallel normals, and the origins coincide or lie in one plane
// (joint_surfaces.cpp).
bool SectionsInOnePlane(const CPlane& a, const CPlane& b);

// p lies left, or right, of the directed line (its start point and start direction) by more
// than the distance tolerance.
bool LeftOfLine(const CLine2d* line, const CVec2<double>& p);
bool RightOfLine(const CLine2d* line, const CVec2<double>& p);

// The cubic from A to B that leaves A along nA and arrives at B along nB (unit normals), a new
// curve (cubic_transition.cpp): control points A, A + lA nA, B - lB nB, B, with lA and lB half
// the distances from A and B to where the two tangent lines meet (d / 3 each for parallel
// normals), weights running from A's to B's in thirds, knots 0, 0, 0, 0, d, d, d, d for
// d = |B - A|; between points closer than the distance tolerance, A, A, B, B over [0, 1].
CNurbsCurve3d* ConstructTransitionCurve(const NurbsCtrlPt3d& a, const NurbsCtrlPt3d& b,
                                        const CVec3<double>& nA, const CVec3<double>& nB);

// The filler piece of a fitting's main pipe between the main shrink distances minDis and
// maxDis (main_filler.cpp), a new body or null. head is the builder's head 0 turned to meet
// the fitting at the start of its paths (its plane normal points into the main pipe); twin
// fills both circles of a twin head. A straight centre path gives the section extruded along
// the normal from minDis to maxDis; a planar curve is trimmed in place to [start + minDis,
// start + maxDis] and the section swept along it; any other path gives none.
CBrepBody* CreateMainFiller(GPipeHead& head, bool twin, double minDis, double maxDis);

}  // namespace ormo
