#pragma once

// Roads: road bodies lofted between two cross-sections along a path of space curves, and
// pavements along a planar centre line.
//
// Contents
//   RoadParams          the numbers a road derives from its sections, frames and path
//   ProcessPath         the host's path turned into a spine the loft can follow
//   BuildRoad           the road body, with the record of the faces it created
//   BuildRoadEx         the road body without a record
//   GPavement           a pavement outline along a planar centre line; its centre-line smoothing
//   CoedgeListSmoothG1  a planar chain of lines and arcs made tangent-continuous at small turns
//   CPolygonOperator    an interactive editor of a polygon of lines and arcs
//
// Sections and frames. A section is a CPolygon of one loop of lines (the kernel's spine loft
// takes no other) in the XY plane of its frame; the start frame's origin lies on the path's
// first start point and the end frame's on its last end point, its Z axis pointing along the
// road (the path must leave the start section and enter the end section forwards). Lengths in
// mm; the thresholds below (0.006 width, 2 / width, 1e-12) assume millimetre input, road
// widths of thousands.
//
// Ownership. The sections, frames, path and track stay the caller's and are never changed. A
// body or spine curve handed out is new and the caller's (released with Free()). Failures show
// in the result: false with an empty spine, or a LoftErrorCode other than 0.

#include <vector>

#include "ormo/export.h"
#include "ormo/kernel/spine_loft.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CBody;
class CCoedge;
class CCoedgeList;
class CCurve2d;
class CCurve3d;
class CLine2d;
class CPolygon;
class CTopolTrack;

// The numbers of one road, derived by BuildRoad and BuildRoadEx and read by ProcessPath.
//
// The sines belong to the angle between a section frame's Z axis and the path's tangent at
// that end: |Z x t| for unit tangents. They are taken only when Z.t is at least
// 8.72664625997054e-07 at both ends; that margin is compared with Z.t as it stands, so a frame
// whose Z axis is not of unit length scales it (hosts may rely on this).
struct ORMO_API RoadParams {
  // Width 0, identity frames, no sections, sines 0.
  RoadParams();

  double width;                // the larger X extent (mm) of the two sections' boxes
  CCoord3<double> startFrame;  // copy of the start section's frame
  CCoord3<double> endFrame;    // copy of the end section's frame
  CPolygon* startSection;      // the caller's, not owned
  CPolygon* endSection;        // the caller's, not owned
  double startSine;            // sine of the angle between startFrame.Z and the start tangent
  double endSine;              // sine of the angle between endFrame.Z and the end tangent
};

// The spine a road lofts along, from the host's path (the path is never changed):
//  - a one-curve path between parallel section planes is cloned as it is;
//  - a one-curve path whose sections reach across each other's planes is split at the middle
//    of its parameter range, and the halves are processed as a two-curve path;
//  - a segment too short for the room the road's half width needs at its joints (or shorter
//    than 0.006 width) is bridged, with its short neighbours, by one cubic NURBS joined
//    tangent-continuously to the curves before and after it; the first and the last segment are
//    never bridged;
//  - a NURBS piece whose curvature in plan (across the spine's reference direction) peaks above
//    2 / width is split at its sharpest point;
//  - a first or last segment no longer than the room its section needs is lengthened at its
//    outer end.
// True with spine holding new curves (the caller's); false with spine empty for an empty path,
// a null curve, a width that is negative or not a number, a sine that is not a number, a joint
// that turns back on itself (its half-angle's tangent below 1e-12) or has no tangent, a degree
// above 3, or a kernel step that fails. Every curve made is released on failure.
ORMO_API bool ProcessPath(const std::vector<CCurve3d*>& path, const RoadParams& params,
                          std::vector<CCurve3d*>& spine);

// The road body lofted from startSection to endSection along the path's spine, with the parts
// that the spine's end extensions added cut off behind the section planes. loftIndexPairs go
// to the kernel's spine loft unchanged (empty: vertex i with vertex i).
//
// Codes: 0 with *body the new body; 1 for a failure detected here; any other value is the spine
// loft's own code, passed through. *body is left untouched when the input is refused (a null
// section or body pointer, an empty path or a null curve in it, a section failing
// IsValid(0x101F), a frame origin farther than g_DistEpsilon from its path end); otherwise it is
// null on every failure.
//
// faceted asks for the lofted body rebuilt from planar facets on the loft's own corner points:
// one facet per end face, and per side face a triangle, a planar quadrilateral or two triangles
// split along the diagonal from its lowest point (smallest x, then y, then z). A lofted body that
// cannot be faceted so (a side face of more than four edges, say) fails with 1.
//
// With a track, one created-face record (type 0) is appended to it, mapping every face of the
// result that comes from the loft to the two section coedges it was lofted between (caps:
// cap 0 and 1); faces made by the trimming cuts have no entry. The record stays in the track
// even when its final check fails (code 1, no body).
ORMO_API LoftErrorCode BuildRoad(CPolygon* startSection, CPolygon* endSection,
                                 const CCoord3<double>& startFrame, const CCoord3<double>& endFrame,
                                 const std::vector<CCurve3d*>& path,
                                 const std::vector<std::vector<CVec2<int>>>& loftIndexPairs,
                                 CBody** body, bool faceted, CTopolTrack* track);

// BuildRoad without a record. A faceted request whose exact faceting fails falls back to a
// tessellation of the lofted body, and when that fails too, to the unfaceted body.
ORMO_API LoftErrorCode BuildRoadEx(CPolygon* startSection, CPolygon* endSection,
                                   const CCoord3<double>& startFrame,
                                   const CCoord3<double>& endFrame,
                                   const std::vector<CCurve3d*>& path,
                                   const std::vector<std::vector<CVec2<int>>>& loftIndexPairs,
                                   CBody** body, bool faceted);

// Pavements and centre-line smoothing.
//
// A centre line is a CCoedgeList of planar lines and arcs (mm). The turn at a joint is the sine
// of the angle between the incoming and the outgoing unit tangent, counter-clockwise positive;
// a joint that turns back (by 90 degrees or more) always counts as a sharp turn, whatever its
// sine. Smoothing rebuilds a chain so that each joint turning by less than an angle limit
// becomes tangent-continuous, with a fillet arc, a bi-arc (two arcs meeting tangentially), an
// arc replacing the next curve or a straight continuation; joints turning by more stay corners.
//
// Ownership. A list written through an out-pointer is new and the caller's (released with
// Free()); it may share some curves with the input list, as counted references, so either list
// can be released first. The input list keeps its curves, with one stated exception: a list of
// exactly three curves whose middle joint is smoothed has its third curve cut in place to its
// second half (SetStartT at the middle of its parameter range), the output's bi-arc ending at
// that middle. Null lists, and lists with a coedge that has no curve, give false.
class ORMO_API GPavement {
 public:
  // A clone of path (the caller keeps its own; null stays null), the widths (mm, to the left
  // and the right of the direction of travel) and the distance tolerance (mm) stored as given;
  // the angle limit sin 5 degrees. Nothing is validated.
  GPavement(CCoedgeList* path, double leftWidth, double rightWidth, double tolerance);
  // Releases the clone of the path.
  ~GPavement();
  // The pavement owns its path: it is never copied.
  GPavement(const GPavement&) = delete;
  GPavement& operator=(const GPavement&) = delete;

  // Stores the angle limit (a sine; default 0.08715574274765818, sin 5 degrees) and returns the
  // former one. No range check.
  double SetAngleEpsilon(double sine);

  // The pavement outline (pavement.cpp): the smoothed centre line offset by the left width to
  // its left and by the right width to its right, the two offsets closed into one polygon:
  //  - a closed centre line (its ends within the tolerance, 0 meaning max(d 1e-12, 1e-12) for
  //    ends d apart, its end tangents agreeing and more than one curve) gives a ring: the right
  //    offset as one loop and the reversed left offset as the other, each closed by a line where
  //    its ends do not meet; one loop when one offset vanished;
  //  - when one offset vanished, the other is closed by the lines through the centre line's
  //    ends, cut where they cross; they are the caps;
  //  - otherwise a straight cap across each end joins the offsets: the start cap runs from the
  //    left edge to the right edge, the end cap from the right edge to the left edge. The curves
  //    of an offset that run beyond a cap are removed and the rest joined to the cap by a line;
  //    where the two caps cross inside the pavement they are joined at the crossing and the
  //    offset on that side is dropped.
  // The polygon is reversed where its area came out negative. Widths (mm) go to the offsetting as
  // given (a negative width offsets to the other side). A new polygon, the caller's; *startCap
  // and *endCap (either may be null) receive its coedges on the caps, and stay untouched for a
  // ring. Null, with both untouched, for a centre line without curves, with a coedge that has
  // no curve or outside the modeling range, when both offsets vanish, and for an outline that
  // does not close or leaves the modeling range (a width that is not a number). May be called
  // again: each call gives a new polygon.
  CPolygon* CreatePavement(CCoedge** startCap, CCoedge** endCap);

  // The chain made tangent-continuous at the joints turning by less than the angle limit
  // (smoothing.cpp). One curve is cloned. Two lines turning by a sine strictly between
  // 0.0001745328365898309 and the limit get a fillet arc tangent to both at half the shorter
  // line's length from the corner; a line or an arc with an arc turning by less than the limit
  // become a bi-arc from the first start to the last end; any other pair is cloned. Three or
  // more curves are rebuilt joint by joint: a joint turning by more than the limit keeps its
  // corner; after a smaller turn the next curve is replaced by an arc tangent to the chain and
  // ending where it ends, or by a straight continuation when that end lies within the tolerance
  // of the tangent line; the last but one curve becomes a bi-arc onto the last curve unless both
  // its joints are smooth already. An arc replacing a curve leaves the next one by the turn it
  // took, mirrored, so turns of alternating sense can add up to a corner; the last joint is
  // smoothed only by that bi-arc. *out is a new list; a three-curve input may be cut (see
  // above). True unless a list pointer is null or a coedge has no curve.
  bool Smooth(CCoedgeList* in, CCoedgeList** out);

  // The chain rebuilt with the fixed limit sin 5 degrees (smoothing_rebuild.cpp): a joint
  // turning by more keeps its corner; by less, the next curve is replaced by a straight
  // continuation when its end lies within tolerance (mm) of the tangent line, otherwise by an
  // arc tangent to the chain (a last line continues straight). *out is a new list; in is not
  // changed. True unless a list pointer is null or a coedge has no curve.
  static bool Smooth(CCoedgeList* in, CCoedgeList** out, double tolerance);

 private:
  friend struct GPavementTestAccess;

  // The three-or-more-curve rebuild of the member Smooth, appended to out (smoothing.cpp).
  bool CreatCoedgeListWithG1(CCoedgeList* in, CCoedgeList*& out);
  // The two arcs from p0 (unit tangent t0) to p1 (unit tangent t1) meeting tangentially, new;
  // false, both null, when either arc has no finite centre or radius (bi_arc.cpp).
  bool BiArcFitting(CVec2<double> p0, CVec2<double> t0, CVec2<double> p1, CVec2<double> t1,
                    CArc2d*& arc1, CArc2d*& arc2);
  // A chain of tangent arcs no longer than 70 x tolerance (mm) each, with fillets at turns of
  // 90 degrees or more (smoothing_rebuild.cpp). Not used by the pavement.
  bool Smooth2(CCoedgeList* in, CCoedgeList** out, double tolerance);

  // The stages of CreatePavement. Lists handed to the two assembling members are taken over:
  // those used become loops of the polygon, the others are released.
  // The clone of the path ends where it starts (within the tolerance) with agreeing tangents,
  // and has more than one curve (pavement_ends.cpp).
  bool IsClosedPath();
  // The ring of a closed centre line; null when neither list has a curve (pavement_ends.cpp).
  CPolygon* GetConnectedPathPavement(CCoedgeList* rightList, CCoedgeList* leftList);
  // The survivor closed by the lines through the ends of centre; other is not read
  // (pavement_ends.cpp).
  CPolygon* IsOnePathDegeneratePavement(CCoedgeList* centre, CCoedgeList* other,
                                        CCoedgeList* survivor, CCoedge** startCap,
                                        CCoedge** endCap);
  // The curves of the left list (reversed: from the end cap to the start cap) and of the right
  // list that run beyond a cap line removed, the rest joined to the cap's edge point; false for
  // a null argument (pavement_corners.cpp).
  bool RemoveSharpCorner(CCoedgeList*& leftList, CCoedgeList*& rightList, CLine2d* startCapLine,
                         CLine2d* endCapLine);

  CCoedgeList* m_path;    // clone of the centre line, owned
  double m_leftWidth;     // mm, left of the direction of travel
  double m_rightWidth;    // mm, right of it
  double m_tolerance;     // mm; the tangent-line distance of the smoothing
  double m_angleEpsilon;  // the smoothing's angle limit, a sine
};

// The member GPavement::Smooth with the given tolerance (mm) and angle limit (a sine), run on
// in itself (a three-curve list may be cut, see above); the result's loop tolerance is then
// computed (CalDistEpsilon). out receives a new list, the caller's; whatever it pointed to is
// not released. False, out untouched, where the member Smooth refuses the list.
ORMO_API bool CoedgeListSmoothG1(CCoedgeList* in, CCoedgeList*& out, double tolerance,
                                 double angleEpsilon);

// An editor of a planar polygon of lines and arcs, addressed by loop index and curve index, in
// that order (CPolygon's own curve members take the curve position first).
//
// The editor works on its own clone of the polygon it is given and hands back clones, so the
// caller's polygon is never changed. Curve positions are 0-based; vertex v of a loop is the
// start of curve v, and vertex n (n curves) the end of the last one. Vertex and shape edits
// rebuild the curves next to the edited place so that the loop stays joined end to start; the
// first and the last curve of a loop are not neighbours of each other here. AppendCurve,
// InsertCurve and DeleteCurve change only the addressed position. Lengths in mm.
//
// Failure. An edit that does not apply returns false (AppendCurve: -1) and leaves the working
// copy exactly as it was: a missing loop or curve, an index outside the loop, a curve of a type
// the edit does not handle, a point that is not a number or lies outside the modeling range, a
// handle other than 0, 1 and 2, a split point at an end of the curve, and a rebuilt curve that
// cannot be made (an arc through coincident points, a curve whose ends coincide). Nothing is
// done on the way to such a refusal.
class ORMO_API CPolygonOperator {
 public:
  // Works on a clone of polygon (the caller keeps its own; null gives an editor without a
  // polygon, on which every edit fails).
  explicit CPolygonOperator(CPolygon* polygon);
  // Releases the working copy.
  virtual ~CPolygonOperator();
  // The editor owns its working copy: it is never copied.
  CPolygonOperator(const CPolygonOperator&) = delete;
  CPolygonOperator& operator=(const CPolygonOperator&) = delete;

  // Curves (polygon_operator.cpp). Both take curve over: on failure it is released. A null
  // curve, one the kernel calls degenerate or one with an end outside the modeling range is
  // refused.
  // Appends curve to the loop; CPolygon::AddCurve's result (the position, or -1).
  int AppendCurve(int loopIndex, CCurve2d* curve);
  // Places curve at curveIndex (curveIndex == n appends), moving the later curves on.
  bool InsertCurve(int loopIndex, int curveIndex, CCurve2d* curve);
  // Removes the curve; its neighbours are not changed.
  bool DeleteCurve(int loopIndex, int curveIndex);

  // Vertices (polygon_operator_vertex.cpp).
  // A curve from the loop's last point E to point: a line after a line; after an arc, the arc
  // bulging to the left of E->point whose height is a third of its chord. The loop needs a
  // curve.
  bool AppendVertex(int loopIndex, const CVec2<double>& point);
  // Splits the curve at the new vertex point: two lines, or two arcs keeping the old arc's
  // height-to-chord ratio and bulging to its side.
  bool InsertVertex(int loopIndex, int curveIndex, const CVec2<double>& point);
  // Splits the curve at its point nearest to point; the outline keeps its shape.
  bool SplitCurve(int loopIndex, int curveIndex, const CVec2<double>& point);
  // Removes vertex v (0 <= v <= n): v = 0 and v = n remove the first and the last curve; an
  // inner vertex joins its two curves into one line.
  bool DeleteVertex(int loopIndex, int vertexIndex);
  // Moves the start (handle 0), the middle (1) or the end (2) of the curve to point, and
  // rebuilds the neighbours that share the moved ends. A line dragged by its middle is
  // translated; an arc dragged by its middle keeps its ends and passes through point. An arc
  // whose three points come out (nearly) collinear becomes an almost straight arc.
  bool MoveVertex(int loopIndex, int curveIndex, int handle, const CVec2<double>& point);

  // Shapes (polygon_operator.cpp).
  // Replaces an arc by its chord.
  bool ConvertArcToLine(int loopIndex, int curveIndex);
  // Replaces a line by the arc from its start through point to its end.
  bool ConvertLineToArc(int loopIndex, int curveIndex, const CVec2<double>& point);

  // The whole polygon (polygon_operator.cpp). An offset, centre or angle that is not a number,
  // or a result outside the modeling range, changes nothing.
  virtual void Move(const CVec2<double>& offset);
  // Rotates counter-clockwise by angle (radians) about centre.
  virtual void Rotate(const CVec2<double>& centre, double angle);

  // A new clone of the working copy, the caller's (null without a polygon); the editor keeps
  // its copy, so later edits do not change the clone.
  CPolygon* GetModifiedPolygon();

 private:
  // The working copy's curve (not a copy); null when missing.
  CCurve2d* GetCurve(int loopIndex, int curveIndex);
  // The loop's curves (not copies); empty for a missing loop.
  void GetCurves(int loopIndex, std::vector<CCurve2d*>& curves);
  // A new curve like curve with its end (start) moved to point: a line, or the arc through the
  // old arc's mid point; null for a null curve or another type.
  CCurve2d* EditPreviousCurve(CCurve2d* curve, const CVec2<double>& point);
  CCurve2d* EditNextCurve(CCurve2d* curve, const CVec2<double>& point);

  CPolygon* m_polygon;  // the working copy, owned
};

}  // namespace ormo
