#pragma once

// The ditch builders' shared model: the strip, the section records and their plan-position
// buckets, and the closure of one CreateDitchBody call with its stages.
//
// A ditch runs along the plan segment start -> end. u is the unit plan direction of the segment,
// n = (-u.y, u.x, 0) its left normal, and the position of a point p along the ditch is
// (p - start) . u in plan. The strip of width w is the vertical prism over the plan rectangle
// start - o, end - o, end + o, start + o with o = n * w / 2; the ground is clipped to the strip
// of the top width coreWidth + 2 topMargin, and the ditch bottom is bottomWidth = coreWidth +
// 2 bottomMargin wide. Lengths in mm.
//
// A section is a quadrilateral across the ditch in a local frame: its corners [0] top on the +X
// side, [1] top on the -X side, [2] bottom on the -X side, [3] bottom on the +X side, given in the
// frame's (X, Y) coordinates, so that they turn counter-clockwise about the frame's Z axis,
// which points along the ditch towards its end. A row of sections, ordered along the ditch,
// lofts into a closed polyhedral body (BuildBodyFromSectionRecords) whose sides join corner k of
// one section to corner k of the next; that order makes its faces face outwards.
//
// Files:
//   strip.cpp             StripPlanes, ClipBodyToStrip, ExtendSurfaceAllSides
//   section_records.cpp   DitchSectionRecord, SectionPointBuckets and the plan-position search,
//                         SectionOutlinesOverlap, VectorCosine
//   section_assembly.cpp  BuildBodyFromSectionRecords
//   edge_sections.cpp     DitchValues, DitchPiece: the sections taken where ground edges cross
//                         the centre plane
//   section_loft.cpp      DitchPiece: the loft of a row and the fallback chain
//   ditch_body.cpp        GArchiBodyBuilder::CreateDitchBody
//   ditch_walls.cpp       the strip's side edges, swept and ruled side walls
//   ditch_extrude.cpp     GArchiBodyBuilder::CreateDitchBodyByExtrude: the slab cut by the walls
//   ditch_entry.cpp       GArchiBodyBuilder::Ditch2, both Ditch overloads, the core-plane trim
//   ditch_offset_walls.cpp the offset ditch's walls: step groups, their sweeps, the split
//   ditch_offset.cpp      GArchiBodyBuilder::CreateDitchBodyByOffset: the floor, the walls of
//                         each side, the offset top body cut by them
//   cut_sections.cpp      DitchPiece: the vertical cuts around unclean sections and the
//                         pieces between them
//   face_ditch.h/.cpp     GArchiBodyBuilder::CreateDitchByEachFace: the ditch under each
//                         ground face on its own, the pieces united
//   offset_body.cpp       GArchiBodyBuilder::CreateOffsetBody, CreateOffsetBodyByFace: the
//                         per-coedge distances and the offset route of one face
//   offset_side_faces.cpp BuildOffsetSideFaces, CloseOffsetSlab: the side faces between a face
//                         and its moved copy, the slab closed by them
//   offset_steps.cpp      StepOffsetFacePiece: the slab of one face over the stepped offset
//   shell_loops.cpp       ClipAndClassifyDitchSides: ditch shells clipped, their boundary loops
//   planar_loft.cpp       LoftPlanarDitchFaces: two planar faces lofted through matched corners
//   shell_ditch.cpp       GArchiBodyBuilder::CreateDitchByOffset, DitchSingle: the ruled side
//                         band between the clipped ground and its clipped offset
//   point_buckets.h/.cpp  the point-bucket maps of the plan positions and of the vertices
//
// Ownership: every function that returns a body or surface returns a new object owned by the
// caller (released with Free()), or null; arguments stay the caller's unless a function says
// that it consumes them.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ditch/point_buckets.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

// ---------------------------------------------------------------------------------------------
// The strip (strip.cpp)

// The four vertical side planes of the strip of the given width about start -> end, in the
// order start side (through the strip's corners left and right of start), right side, end side,
// left side; right and left looking from start to end from above. Each plane's normal points
// out of the strip, its origin is the middle of its side at the height of the box's centre, and
// its ranges reach past every corner of the box.
class StripPlanes {
 public:
  static constexpr int kStart = 0, kRight = 1, kEnd = 2, kLeft = 3, kSideCount = 4;

  StripPlanes(const CVec2<double>& start, const CVec2<double>& end, const CBox3<double>& box,
              double width);
  ~StripPlanes();
  StripPlanes(const StripPlanes&) = delete;
  StripPlanes& operator=(const StripPlanes&) = delete;

  const CPlane& Side(int k) const { return *m_planes[k]; }
  // The part of body behind all four planes: one SplitNegativeShell per plane in side order,
  // mode kKeepOnPlaneAlong, the first cut that leaves nothing ending the clip with its result
  // (null or an empty body, which the caller then owns). Consumes body.
  CBrepBody* Cut(CBrepBody* body) const;

 private:
  CPlane* m_planes[kSideCount] = {};
};

// The part of body inside the strip of the given width about start -> end, or null. Consumes
// body: it is released in every case. One cut per side of the rectangle (the start side, the
// right side, the end side, the left side), each keeping the part behind a vertical plane whose
// normal points out of the strip; the first cut that leaves nothing ends the clip and its
// result (null or an empty body, which the caller then owns) is returned.
CBrepBody* ClipBodyToStrip(const CVec2<double>& start, const CVec2<double>& end, CBrepBody* body,
                           double width);

// The vertical plane through the ditch axis (start, plan direction u) at the height of the box's
// centre: origin the plan foot of the box centre on the axis, X = (u, 0), Y = (0, 0, -1) (its
// normal is the left normal), both ranges [-d, d] with d the box's diagonal. A new plane.
CPlane* NewAxisPlane(const CVec2<double>& start, const CVec2<double>& u, const CBox3<double>& box);

// The surface lengthened by distance on all four sides (u end, v end, u start, v start in that
// order), a new surface; null as soon as one step fails.
CSurface* ExtendSurfaceAllSides(const CSurface* surface, double distance);

// ---------------------------------------------------------------------------------------------
// Section records (section_records.cpp)

// One cross-section of a ditch. Copied member by member.
struct DitchSectionRecord {
  CCoord3<double> frame;       // origin on the ground; X, Y, Z orthonormal, right-handed
  CVec2<double> corners[4];    // in (X, Y) of frame, in the corner order above
  bool fixed = false;          // made on a ground edge or at the end of a profile curve
  CVec3<double> curveStart{};  // ends of the curve the section was made from
  CVec3<double> curveEnd{};
  bool regular = false;   // a standard vertical section of the station-record ditch
  bool split = false;     // a clean section (see CreateDitchBody); false where it replaced another
  CEdge* edge = nullptr;  // the ground edge it was made from; not owned

  // Corner k in space.
  CVec3<double> Corner(int k) const { return frame.LocalToWorld(corners[k]); }
};

using DitchSectionRow = std::vector<DitchSectionRecord>;

// One stored plan position: the row size when it was inserted and the point.
struct SectionBucketEntry {
  int index = 0;
  double x = 0;
  double y = 0;
};

// Plan positions bucketed by the diagonal band x + y: the key of (x, y) is floor((x + y) /
// cell). Two points are at one position when their squared plan distance is below the tolerance
// (the squared distance against the unsquared tolerance: 0.0001 means closer than 0.01). The
// cell is sqrt(2) times the larger of the tolerance and its square root, so that every point
// near p lies in the band of p or in one of its two neighbours. Equal keys keep their entries in
// insertion order.
class SectionPointBuckets {
 public:
  // A tolerance that is not positive and finite gives no usable cells (Usable() is false) and
  // every search finds nothing.
  explicit SectionPointBuckets(double tolerance);

  static bool IsUsableTolerance(double tolerance);
  bool Usable() const { return m_invCell > 0.0; }
  double Tolerance() const { return m_tolerance; }
  // The key of a plan point; saturated at the ends of the 64-bit range.
  int64_t Key(const CVec2<double>& p) const;
  bool IsNear(const SectionBucketEntry& entry, const CVec2<double>& p) const;

  void Insert(int64_t key, const SectionBucketEntry& entry) { m_buckets.Insert(key, entry); }
  // The entries under key (null when there are none).
  std::vector<SectionBucketEntry>* Bucket(int64_t key) { return m_buckets.Bucket(key); }
  // The entries near p in the buckets key - 1, key and key + 1, in that order (each bucket in
  // insertion order); none when the buckets are not usable.
  std::vector<SectionBucketEntry> NearEntries(int64_t key, const CVec2<double>& p) const;

 private:
  PointBucketMap<SectionBucketEntry> m_buckets;
  double m_tolerance;
  double m_invCell = 0.0;
};

// Every near entry of the buckets key - 1, key and key + 1; nearest gets the index of the one
// nearest to p. False when there is none (nearest unchanged).
bool FindPointsNearInBuckets(SectionPointBuckets& buckets, int64_t key, const CVec2<double>& p,
                             int& nearest);
// The first near entry of the buckets key - 1, key, key + 1 (in that order, each in insertion
// order).
bool FindFirstPointNearInBuckets(SectionPointBuckets& buckets, const CVec2<double>& p,
                                 SectionBucketEntry& found);
// Erases the first entry with this index among those with the key of p.
bool EraseBucketEntry(SectionPointBuckets& buckets, int index, const CVec2<double>& p);
// Appends record to row unless a section stands at its plan position already; of two at one
// position the lower one stays (a record that takes the place of a higher one loses `split`).
void AddSectionRecord(SectionPointBuckets& buckets, DitchSectionRow& row,
                      DitchSectionRecord& record);
// The first record whose origin has the plan position p (squared plan distance within
// g_DistEpsilon), or last.
DitchSectionRow::iterator FindSectionAtPoint(DitchSectionRow::iterator first,
                                             DitchSectionRow::iterator last,
                                             const CVec2<double>& p);
// Whether the plan quadrilaterals of two sections meet; never for parallel X axes.
bool SectionOutlinesOverlap(const DitchSectionRecord& a, const DitchSectionRecord& b);
// (a . b) / sqrt(|a|^2 |b|^2), clamped to [-1, 1].
double VectorCosine(const CVec3<double>& a, const CVec3<double>& b);

// ---------------------------------------------------------------------------------------------
// Polyhedral assembly (section_assembly.cpp)

// The closed polyhedral body through the row: vertex 4i + k is corner k of section i. Edges:
// per section its four section edges, then (but after the last) its four longitudinal edges to
// the next; faces: the four sides between each pair of consecutive sections (side k over corners
// k and k + 1), then the first and the last cap. One section gives its four edges and no face;
// none an empty body. Null when a side's corners make no ruled surface. The body's tolerance is
// fitted to its gaps and its surfaces shrunk to its faces.
CBrepBody* BuildBodyFromSectionRecords(const DitchSectionRow& row);
// The same body as built, its tolerance and surfaces left as they are: the station-record
// ditch's prism (the coedge from the lower to the higher vertex id runs with its edge).
CBrepBody* BuildStationPrism(const DitchSectionRow& row);

// ---------------------------------------------------------------------------------------------
// One CreateDitchBody call (edge_sections.cpp, section_loft.cpp)

// The ditch parameters with the values derived from them and from the ground piece.
struct DitchValues {
  CVec2<double> start, end;
  double depth = 0, coreWidth = 0, topMargin = 0, bottomMargin = 0, tolerance = 0;
  double topWidth = 0, bottomWidth = 0;
  CVec2<double> u;    // unit plan direction; zero for a segment shorter than DBL_EPSILON
  double length = 0;  // |end - start|, 0 with u
  CVec3<double> n;    // (-u.y, u.x, 0)
  CBox3<double> box;  // of the ground piece
  double diag = 0;    // the box's diagonal

  DitchValues(const CVec2<double>& start, const CVec2<double>& end, double depth, double coreWidth,
              double topMargin, double bottomMargin, double tolerance, const CBrepBody& ground);
  // (p - start) . u in plan.
  double Along(const CVec3<double>& p) const;
};

// A ground edge on the boundary of the piece, with the width it covers across the ditch.
struct BoundaryEdge {
  CEdge* edge = nullptr;
  double extent = 0;
};

// The closure of one CreateDitchBody call: its values, its Boolean operator and the centre plane
// (vertical, through the ditch axis at the height of the box centre, normal n, both ranges
// [-diag, diag]).
class DitchPiece {
 public:
  explicit DitchPiece(const DitchValues& values);
  ~DitchPiece();
  DitchPiece(const DitchPiece&) = delete;
  DitchPiece& operator=(const DitchPiece&) = delete;

  const DitchValues& Values() const { return m_values; }
  const CPlane& CentrePlane() const { return *m_centre; }
  CBooleanOperate& Operator() { return m_op; }

  // Edge sections (edge_sections.cpp)
  // The plan width a curve covers across the ditch: the spread of its extreme points along n (0
  // when they cannot be found).
  double EdgeLateralExtent(const CCurve3d* curve) const;
  // The section where the chord of curve (extended by the segment length at both ends) crosses
  // the centre plane, on the faces' surfaces s0 and s1 (either may be null). False when the chord
  // misses the plane or BuildEdgeSection makes none.
  bool MakeEdgeSection(const CCurve3d* curve, const CSurface* s0, const CSurface* s1,
                       DitchSectionRecord& section) const;
  // The section at chord parameter t: frame at the chord point with X across the ditch along
  // the chord and Y the mean upward normal of the faces; the widths follow the chord's slant and
  // the depth is taken along the faces' normal. False (section unchanged) for a chord that runs
  // along the ditch or straight up, and for corners that are not finite.
  bool BuildEdgeSection(double t, const CLine3d& chord, const CSurface* s0, const CSurface* s1,
                        DitchSectionRecord& section) const;
  // Whether the strip's front (back) end is spanned by the boundary edges of one face: walks
  // the boundary edges sorted along the ditch from the first (last) one until their extents
  // sum to the top width within 0.1. Sorts edges.
  std::pair<bool, bool> BoundaryRunFlags(std::vector<BoundaryEdge>& edges) const;
  // Every section of the piece's edges, sorted along the ditch, with the end sections' `split`
  // set by BoundaryRunFlags.
  DitchSectionRow CollectEdgeSections(const CBrepBody& work, SectionPointBuckets& buckets) const;

  // Section loft and fallback chain (section_loft.cpp)
  // The ditch lofted through the row and cut by the piece swept down; the fallback chain's
  // body when the row or the result does not suit. Null for fewer than two sections or a null
  // or empty piece.
  CBody* BuildDitchFromSections(DitchSectionRow& row, CBrepBody* piece);
  // The extrusion or offset ditch of the piece when strictly valid, else the face-by-face one.
  CBody* FallbackDitch(CBrepBody* piece);
  bool SectionsUsable(const DitchSectionRow& row, CBrepBody* piece) const;
  static bool AnySectionsOverlap(const DitchSectionRow& row);
  // Turns the end sections into the planes of their neighbours and marks them clean.
  bool SquareEndSections(DitchSectionRow& row) const;
  // a takes b's X axis (and b's widths and the depth) when their X axes differ.
  void AlignSectionTo(DitchSectionRecord& a, const DitchSectionRecord& b) const;
  // Adds a copy of each end section moved outwards, beyond the ground.
  void ExtendEndSections(DitchSectionRow& row) const;
  // Drops the interior sections that lie on the line through their neighbours.
  static void DropCollinearSections(DitchSectionRow& row);

  // Cuts around unclean sections (cut_sections.cpp). A cut section stands between an unclean
  // section m and its clean neighbour j, on the ground face f between them: it lies half way
  // from j's edge towards the nearest other edge of f, across the ditch like j (X) and on f's
  // normal (Y), so that the piece on j's side is lofted and the piece around m falls back. The
  // plane of a cut (through its origin, spanned by X and Y) has its normal along the ditch
  // towards end.

  // The point of face `face` of work that stands for it beside the edge ej: the start point of
  // the first edge of its loop 0 other than ej, or that edge's end point when the start lies
  // within 0.1 of an end of ej. False when the face has no such edge.
  bool FaceSamplePoint(const CBrepBody& work, int face, const CEdge& ej, CVec3<double>& p) const;
  // The face of ej (0 or 1) whose sample point lies nearer start along the ditch, the second
  // on a tie or when the first has no sample point; the face's index in work, -1 when ej has no
  // second face.
  int ChooseCutFace(const CBrepBody& work, const CEdge& ej) const;
  // Across ej within the face (w = N x ej's tangent at its start, unit), the distance from
  // origin of the nearest point of the other edges of face `face` that share no end point with
  // ej, among those below the box's diagonal; 100.0 when there is none.
  double NearestFaceEdgeOffset(const CBrepBody& work, int face, const CVec3<double>& N,
                               const CVec3<double>& origin, const CEdge& ej) const;
  // The cut section between sections m (unclean) and j of the row, for a cut whose piece on
  // j's side lies towards end (forward) or towards start. False (cut unchanged) when j's edge
  // has no face on one side, there is no cut face, the cut face is steep (|N.z| <= 0.1) or its
  // nearest other edge lies closer than 1000.0 (always so when it has none).
  bool MakeCutSection(const CBrepBody& work, const DitchSectionRow& sections, int m, int j,
                      bool forward, DitchSectionRecord& cut) const;
  // The parts of body on the two sides of the cut's plane: ahead towards end, behind towards
  // start (null where nothing lies). False when the kernel cannot cut.
  bool SplitAtCut(const DitchSectionRecord& cut, const CBody* body, CBrepBody*& ahead,
                  CBrepBody*& behind);
  // The piece with one unclean section m among the sections: cut once beside it (at its ends
  // of the row) or on both sides (inside the row), the clean side lofted and the part around
  // m by the fallback chain, the parts united. ground goes to the face-by-face ditch for rows
  // of fewer than three, or three with m in the middle; a failed cut section gives the fallback
  // chain on the whole piece.
  CBody* BuildAroundUncleanSection(CBrepBody* work, DitchSectionRow& sections, int m,
                                   CBrepBody* ground);
  // The piece with two or more unclean sections: cut beside each run of unclean sections, the
  // parts built from their rows in order along the ditch and united; the face-by-face ditch of
  // ground when no cut section can be made.
  CBody* BuildAroundUncleanSections(CBrepBody* work, DitchSectionRow& sections, CBrepBody* ground);

 private:
  DitchValues m_values;
  CBooleanOperate m_op;
  CPlane* m_centre = nullptr;
};

// Lines, and curves placed on a plane from a 2-D line (edge_sections.cpp).
bool IsStraightCurve(const CCurve3d& curve);

// Whether some end point of one curve lies within 0.1 of an end point of the other
// (cut_sections.cpp).
bool CurvesShareEndPoint(const CCurve3d& a, const CCurve3d& b);

// ---------------------------------------------------------------------------------------------
// Ditch by extrusion (ditch_walls.cpp, ditch_extrude.cpp)
//
// The ground is swept straight down by depth into a slab, and the slab is cut by a left and a
// right side wall, each an open shell that runs along the ground edges lying on that long side
// of the strip: swept as a straight profile across the path (the wall segment from the bottom
// edge up and out to the top edge, lengthened beyond both ends), or ruled between the top and
// bottom edges when no sweep succeeds.
//
// Which piece of the slab a wall keeps follows from the kernel's rules: a swept shell's normal is
// the profile's direction in space crossed with the path's tangent, the profile's x axis lies to
// the left of the path (reference direction up), and ShellSplitBody puts the piece on the
// shell's normal side first. Every path runs along u, and both walls' profiles run from the top
// of the slope down into the ditch (the bottom profile reversed, the top profile as given), so
// both normals point to the right of the path: the left wall's up into the ditch, which is its
// first piece, the right wall's down and away from the ditch, which is its second piece. A ruled
// wall (bottom line first, top line second, both along u; normal d/du x d/dv) has the same
// normals.

// Ground edges on one long side of the strip. They point into the body they were collected from
// and own nothing.
using SideEdgeList = std::vector<CEdge*>;

// Appends to left and right the edges of body that run along the left and the right long side of
// the strip of the given width about the axis through start with left normal n: the two points
// of the edge's curve that are extreme across the axis lie within 0.1 of each other across it,
// and the second (leftmost) lies within 0.1 of +width/2 (left) or of -width/2 (right).
void CollectStripSideEdges(const CVec2<double>& start, const CVec2<double>& n,
                           const CBrepBody& body, double width, SideEdgeList& left,
                           SideEdgeList& right);
// Sorts edges by the position along u (from start, in plan) of the midpoint of their curves' end
// points; equal keys keep no defined order.
void SortEdgesAlongAxis(const CVec2<double>& start, const CVec2<double>& u, SideEdgeList& edges);

// What the wall builders know of the ditch.
struct DitchWallContext {
  double depth = 0;
  CVec2<double> start;
  CVec2<double> u;  // unit plan direction of the axis
  double topWidth = 0, bottomWidth = 0;

  CVec2<double> LeftNormal() const { return {-u.y, u.x}; }
};

// The context of the ditch along start -> end (u zero for a segment shorter than DBL_EPSILON).
DitchWallContext MakeDitchWallContext(const CVec2<double>& start, const CVec2<double>& end,
                                      double depth, double coreWidth, double topMargin,
                                      double bottomMargin);
// CollectStripSideEdges about the context's axis, both lists then put in axis order.
void CollectSortedSideEdges(const DitchWallContext& context, const CBrepBody& body, double width,
                            SideEdgeList& left, SideEdgeList& right);

// The wall profile: the open segment (run, rise) * [-stretch, 1 + stretch], run = direction *
// (topWidth - bottomWidth) / 2 (negated for the right wall, side false), rise = direction *
// depth; through its points the other way round when reversed. direction is +1 for a profile
// placed on bottom edges and -1 on top edges. A new list owned by the caller.
CCoedgeList* DitchWallProfile(const DitchWallContext& context, bool side, int direction,
                              double stretch, bool reversed);
// Appends to path the wall's path along the edges in list order, each run along u: straight
// edges by their chords between the remembered ends, curved edges by two chords through the
// points at arc lengths 0, L/2 and L; the first piece lengthened at its start and the last at
// its end by five lengths of their edge (a list of one edge: at its start only). Edges without
// length are left out. The pieces are new curves owned by the caller.
void DitchWallPath(const DitchWallContext& context, const SideEdgeList& edges,
                   std::vector<CCurve3d*>& path);
// Appends to path the chords of the edges in list order, each run along u: the first from its
// start moved back by startExtension along it to its end, then from each remembered end to the
// next edge's end, the last lengthened by endExtension along its chord (a single edge: both
// extensions). Chords without length are left out. New lines owned by the caller.
void DitchWallChordPath(const DitchWallContext& context, const SideEdgeList& edges,
                        double startExtension, double endExtension, std::vector<CCurve3d*>& path);
// One swept wall shell, or null (no edges, a failed sweep).
CBrepBody* SweepDitchWall(const DitchWallContext& context, const SideEdgeList& edges, bool side,
                          int direction, double stretch, bool reversed);
// A wall of ruled faces between the paired top and bottom edges, lengthened by five lengths at
// both ends of the chain and stitched into one shell; null for lists of different lengths, no
// edges, a pair whose pushed-apart lines run in opposite directions, or a face that does not
// stitch.
CBrepBody* RuleDitchWall(const CVec2<double>& start, const CVec2<double>& u,
                         const SideEdgeList& top, const SideEdgeList& bottom);

// How a ruled wall joins its pairs of lines.
struct RuledWallForm {
  double push = 0.5;  // both lines pushed apart by this part of their offset
  // A line starting further from the previous line's end than the faces' stitch (0.2 mm)
  // closes starts at that end.
  bool bridgeGaps = false;
};
// The ruled wall in the given form: RuleDitchWall is {0.5, false}. Null as well when a face
// does not stitch to the faces before it (the wall would stop short).
CBrepBody* RuleDitchWallPairs(const CVec2<double>& start, const CVec2<double>& u,
                              const SideEdgeList& top, const SideEdgeList& bottom,
                              const RuledWallForm& form);

// The sweep that the wall builder tries (SweepDitchWall; tests count the attempts).
using DitchWallSweep =
    std::function<CBrepBody*(const DitchWallContext& context, const SideEdgeList& edges, bool side,
                             int direction, double stretch, bool reversed)>;
// The wall of one side (true: left): for stretches 3.0 - 0.2 i, i = 0 ... 14, the sweep along
// the bottom edges (reversed profile), then along the top edges; the ruled wall when all 30
// fail. Null when top is empty or nothing succeeds.
CBrepBody* BuildDitchWall(const DitchWallContext& context, const SideEdgeList& top,
                          const SideEdgeList& bottom, bool side, const DitchWallSweep& sweep);

// The extrusion ditch with the given wall sweep (CreateDitchBodyByExtrude passes
// SweepDitchWall). ground is read, never changed.
CBody* ExtrudeDitch(CBrepBody* ground, const CVec2<double>& start, const CVec2<double>& end,
                    double depth, double coreWidth, double topMargin, double bottomMargin,
                    const DitchWallSweep& sweep);
// The part of the slab between the walls that exist (either may be null): the first piece of
// the left wall's split, then the second piece of the right wall's, cut with the fuzzy value
// 0.3, or once more without it when the faces of that piece do not meet their edges within 0.3;
// a clone of the slab when neither wall exists and noSideEdges. Null when a kept piece is
// missing or does not fit its edges.
CBrepBody* CutSlabByWalls(const CBrepBody& slab, const CBody* left, const CBody* right,
                          bool noSideEdges);

// ---------------------------------------------------------------------------------------------
// Ditch by offset body (ditch_offset_walls.cpp, ditch_offset.cpp; the bridging ruled wall and
// the chord sweep in ditch_walls.cpp)
//
// On ground whose faces are all planar the slab is the top strip's offset body (each face moved
// depth along its downward normal), so the ditch bottom keeps the ground's shape. Its walls join
// the ground edges on a long side of the top strip to the edges on that side of the floor: the
// downward faces of the offset body of the bottom strip. Walls are ruled between both chains,
// or swept along the chords of one chain; the profiles and the side each wall keeps are those
// of the extrusion ditch, and a wall that does not cut the body keeps it whole.

// A side edge list split where the ground steps: a step lies after edge i - 1 when edge i is
// parallel to it and starts more than 1 mm away from its end across the edges.
struct DitchStepGroups {
  bool stepless = true;
  std::vector<SideEdgeList> groups;  // each in axis order; one group, the whole list, if stepless
};

// The end points of edge's curve, the one further along u (from start, in plan) first, the end
// point on a tie.
std::pair<CVec3<double>, CVec3<double>> EdgeEndsAlongAxis(const CVec2<double>& start,
                                                          const CVec2<double>& u,
                                                          const CEdge& edge);
// The step groups of edges (in axis order). gapsWithinOne is set to false when two consecutive
// edges lie more than 1 mm apart (and left as it is otherwise). Edges without length take no
// part in the step test.
DitchStepGroups SplitEdgeChainAtSteps(const CVec2<double>& start, const CVec2<double>& u,
                                      const SideEdgeList& edges, bool& gapsWithinOne);
// Removes the edges shorter than 2 depth; the others keep their order.
void RemoveShortEdges(double depth, SideEdgeList& edges);

// The ruled wall of two stepless chains: RuleDitchWallPairs with the lines pushed apart by 0.2
// of their offset and gaps bridged.
CBrepBody* RuleDitchWallBridgingGaps(const CVec2<double>& start, const CVec2<double>& u,
                                     const SideEdgeList& top, const SideEdgeList& bottom);
// One wall shell swept with the profile of SweepDitchWall along DitchWallChordPath, or null;
// null as well when a chord does not run along the axis (up a vertical step, or back).
CBrepBody* SweepDitchWallAlongChords(const DitchWallContext& context, const SideEdgeList& edges,
                                     bool side, int direction, double stretch, bool reversed,
                                     double startExtension, double endExtension);

// The face that joins, across a step of the ground, the end edge of one group's swept wall
// (through end, its path running along tangent there) to the start edge of the next group's
// (through start), both free edges of wall, oriented as the wall before it: a one-face shell, or
// null when either edge is missing or they are in line.
CBrepBody* BridgeDitchWallStep(const CBrepBody& wall, const CVec3<double>& end,
                               const CVec3<double>& tangent, const CVec3<double>& start);

// The chord sweep that the offset ditch's walls try (SweepDitchWallAlongChords; tests record the
// attempts).
using DitchChordSweep = std::function<CBrepBody*(
    const DitchWallContext& context, const SideEdgeList& edges, bool side, int direction,
    double stretch, bool reversed, double startExtension, double endExtension)>;

// The first wall that the sweep gives for the stretches 3.0 - 0.2 i, i = 0 ... 9; null after ten
// failures.
CBrepBody* SweepDitchWallWithRetries(const DitchWallContext& context, const SideEdgeList& edges,
                                     bool side, int direction, bool reversed, double startExtension,
                                     double endExtension, const DitchChordSweep& sweep);
// The wall of step groups: without steps the one group's wall, lengthened by ten lengths of its
// first and last edges; with steps one wall per group, lengthened only at the chain's two ends,
// the walls united as shells and joined across each step (BridgeDitchWallStep) where they do
// not meet. Null for an empty group or when a group's wall, a union or a join fails.
CBrepBody* SweepDitchWallByGroups(const DitchWallContext& context, const DitchStepGroups& groups,
                                  bool side, int direction, bool reversed,
                                  const DitchChordSweep& sweep);
// The wall of the edges at least 2 depth long (edges loses the others), lengthened by ten lengths
// of its first and last edges; null when none is left.
CBrepBody* SweepDitchWallWithoutShortEdges(const DitchWallContext& context, SideEdgeList& edges,
                                           bool side, int direction, bool reversed,
                                           const DitchChordSweep& sweep);

// One side's edges (in axis order) with their step groups and gap flag.
struct DitchSideChain {
  SideEdgeList edges;
  DitchStepGroups groups;
  bool gapsWithinOne = true;
};
DitchSideChain MakeDitchSideChain(const DitchWallContext& context, SideEdgeList edges);

// The wall of one side (true: left) from the top and floor chains: ruled when both are
// stepless, otherwise the first of the sweeps by groups and without short edges, the top chain's
// before the bottom one's when the top is stepless and the bottom is not, or when only the
// bottom has a gap over 1 mm; the bottom chain's first in every other case. Null when all fail.
// The chains' edge lists may lose their short edges.
CBrepBody* PairedDitchWall(const DitchWallContext& context, DitchSideChain& top,
                           DitchSideChain& bottom, bool side, const DitchChordSweep& sweep);
// The wall of one side from the top chain alone: swept by groups, else without short edges.
CBrepBody* TopOnlyDitchWall(const DitchWallContext& context, DitchSideChain& top, bool side,
                            const DitchChordSweep& sweep);

// The part of body between the walls that exist: each connected piece of the left wall splits
// it in turn keeping the normal side (a wall that does not cut keeps it whole), then each piece
// of the right wall keeping the other side. A clone of body when neither wall exists and neither
// side had edges, or when no piece was applied. Null when a split fails (a split that left
// nothing on the kept side makes the next one fail), when a piece of a wall in several pieces
// leaves the body whole (it runs along part of the side only), or when neither wall exists but
// a side had edges.
CBody* SplitBodyByDitchWalls(CBooleanOperate& op, const CBrepBody* left, const CBrepBody* right,
                             const CBody* body, bool leftFlag, bool rightFlag);

// A clone of body without its faces that do not point down by more than 1 degree (the normal at
// the centre of each face's surface range), nor the edges they leave unused; a shell.
CBrepBody* KeepDownwardFaces(const CBrepBody& body);
// Fewer than two connected pieces.
bool IsSingleConnectedBody(const CBrepBody& body);
// The floor of the bottom strip's offset body: its downward faces, reduced to the piece of
// greatest area when they fall into pieces and that one has over 90 % of their area.
CBrepBody* DitchFloor(const CBrepBody& bottomBody);

// The offset ditch with the given chord sweep (CreateDitchBodyByOffset passes
// SweepDitchWallAlongChords); builder makes the offset bodies. ground is read, never changed.
CBody* OffsetDitch(GArchiBodyBuilder& builder, CBrepBody* ground, const CVec2<double>& start,
                   const CVec2<double>& end, double depth, double coreWidth, double topMargin,
                   double bottomMargin, const DitchChordSweep& sweep);

// ---------------------------------------------------------------------------------------------
// Ditch by offset shell (shell_loops.cpp, planar_loft.cpp, shell_ditch.cpp)
//
// No Boolean on solids: the ground shell inside the top strip is the ditch's top, the kernel's
// offset of the ground (OffsetShell by depth) inside a strip is its bottom, and a ruled side
// band closes the space between them. The band pairs the boundaries curve by curve, so both
// clipped shells have their free boundary curves ordered into loops anchored at the same place:
// the curve in the strip's right side plane that reaches furthest back towards start (on ground
// that does not reach that plane, the curve nearest to it). The loop leaves the anchor at its
// other end, follows the boundary and ends with the anchor, so that the i-th curves of the top
// and bottom loops face each other. End points within 0.1 mm of each other are one vertex.

// A piece's boundary curve with the vertex ids of its start and end points.
struct BoundaryCurveRecord {
  CCurve3d* curve = nullptr;  // an edge curve of the piece; not owned
  int startId = 0;
  int endId = 0;
};

// A boundary loop: curves in walking order, each with true when the loop runs along it from its
// start point to its end point. The curves belong to the piece's edges.
using BoundaryLoop = std::vector<std::pair<CCurve3d*, bool>>;

// Boundary end points by position in space: the key of p is floor((x + y + z) / (sqrt(3) 0.1)),
// so every point within 0.1 of p (squared distance below 0.01) has the key of p or a neighbour.
struct VertexBucketEntry {
  int id = 0;
  CVec3<double> point;
};
using VertexBuckets3d = PointBucketMap<VertexBucketEntry>;
int64_t VertexBucketKey(const CVec3<double>& p);
// The id of the entry nearest to p among those within 0.1 of it in the buckets key - 1, key and
// key + 1 (the first of equal distances); false, id unchanged, when there is none.
bool FindPointNearInBuckets3d(const VertexBuckets3d& buckets, int64_t key, const CVec3<double>& p,
                              int& id);

// The boundary curves of a piece by vertex id: each record is entered under its start id, then
// under its end id (a closed curve twice under one id); entries of one id keep their order.
class BoundaryCurveLinks {
 public:
  void Add(const BoundaryCurveRecord& record);
  // The records entered under id (null when there are none).
  const std::vector<BoundaryCurveRecord>* At(int id) const;
  // Two per record.
  size_t EntryCount() const { return m_entries; }

 private:
  std::unordered_map<int, std::vector<BoundaryCurveRecord>> m_links;
  size_t m_entries = 0;
};

// The curve that follows current on the boundary, leaving it at its end (forward) or its start:
// the first record entered under that vertex other than current (and its duplicates, the
// records with both ids of current), with true when it starts there; (null, false) for none.
// The record lives in links.
std::pair<const BoundaryCurveRecord*, bool> NextBoundaryCurve(const BoundaryCurveLinks& links,
                                                              const BoundaryCurveRecord& current,
                                                              bool forward);
// The loop walked from start in the direction forward until the walk comes back to start's
// curve (which it then ends with) or the chain ends; a walk longer than the links' entry count
// gives up. An empty walk gives the single pair (start's curve, forward).
BoundaryLoop WalkBoundaryLoop(const BoundaryCurveLinks& links, const BoundaryCurveRecord& start,
                              bool forward);

// The part of body inside the strip of the given width (StripPlanes::Cut), or null when a cut
// leaves nothing (no body, or one without faces); consumes body. Appends the clipped body's
// connected pieces to pieces (the caller's, to release) and one loop per piece to loops, and
// adds to sideCounters[1] the number of piece edges that lie in the right side plane
// (sideCounters counts start, right, end, left; it is lengthened to four when shorter). On a
// null result nothing is appended.
CBrepBody* ClipAndClassifyDitchSides(const CVec2<double>& start, const CVec2<double>& end,
                                     CBrepBody* body, double width,
                                     std::vector<BoundaryLoop>& loops,
                                     std::vector<CBrepBody*>& pieces,
                                     std::vector<int>& sideCounters);

// The box of the start and end points of every edge curve of body; the inverted box (minimum
// +inf, maximum -inf) for a body without edges.
CBox3<double> BoxOfEdgeEndPoints(const CBrepBody* body);

// Whether a band face whose surface has the normal N at the point P (both at the centre of its
// parameter box) takes the surface's normal as its outward normal.
using BandSenseRule = std::function<bool(const CVec3<double>& P, const CVec3<double>& N)>;
// CreateDitchByOffset's rule: true when N points away from the ditch's centre line in plan;
// across the centre line (N perpendicular to that direction within g_DistEpsilon, as at the
// ditch's ends) when N points away from boxCentre.
BandSenseRule CentreLineSenseRule(const CVec2<double>& start, const CVec2<double>& end,
                                  const CVec3<double>& boxCentre);
// DitchSingle's rule: true when N points away from centre.
BandSenseRule BoxCentreSenseRule(const CVec3<double>& centre);

// The side faces between a top and a bottom loop of equal length m: face j ruled from bottom
// curve j to top curve j (each taken along its loop), coedges 0 the bottom curve (edge 3j + 1),
// 1 the end connector (edge (3j + 3) mod 3m), 2 the top curve (edge 3j + 2) and 3 the start
// connector (edge 3j), the connectors lines from bottom to top. The curve edges keep one free
// side each, to be stitched to the shells. Null for loops of different lengths or none, a pair
// without a curve, or a face whose surface cannot be made. builder adds the loops of faces on
// ruled surfaces.
CBrepBody* BuildRuledSideBand(GBodyBuilder& builder, const BoundaryLoop& topLoop,
                              const BoundaryLoop& bottomLoop, const BandSenseRule& sense);

// Sews the clipped top and bottom shells onto the bands in result (within 0.1 mm) and makes it a
// solid; false when that is no valid closed body of positive volume (a band that does not meet
// a shell's boundary leaves it open).
bool StitchDitchBody(CBrepBody& result, const CBrepBody& top, const CBrepBody& bottom);

// Corner matching for the planar loft: which vertex of the top face joins which of the bottom.
// V[i] is the start of coedge i of loop 0 of the face. For each strip side i the vertices are
// ranked by their distance to side plane i, and the two nearest are ordered so that the second
// is the nearer to side i + 1 (mod 4): it is the vertex at the corner between sides i and i + 1.
// tolerance is the difference of distances to side i + 1 by which the second must be farther
// than the first to be swapped in front of it (0 on the top face, 1e-8 on the bottom).
using SideRanking = std::vector<std::vector<int>>;  // four lists of vertex indices
SideRanking RankVerticesBySide(const std::vector<CVec3<double>>& vertices,
                               const StripPlanes& planes, double tolerance);
// The corner pairs (x a top vertex, y a bottom vertex) of the rankings: per corner between sides
// i - 1 and i (i = 1 ... 4) one pair, or two where one face has two vertices at the corner, or
// none where both have.
std::vector<CVec2<int>> MatchDitchCorners(const SideRanking& top, const SideRanking& bottom);
// Reverses the pairs at the first place where a top index other than 0 is followed (cyclically)
// by a smaller one; pairs without such a place are left as they are.
void OrientCornerPairs(std::vector<CVec2<int>>& pairs);
// The vertices of loop 0 of face faceIndex of body: the start of each coedge along its edge.
// False when the face, its loop, an edge or a curve is missing.
bool FaceLoopVertices(const CBrepBody& body, int faceIndex, std::vector<CVec3<double>>& vertices);

// The trench of two planar faces that differ by one corner (DitchSingle's loft branch): face 0
// of top (the clipped ground, corners ranked on the topWidth strip) lofted to face 0 of bottom
// (the clipped offset, ranked on the bottomWidth strip) through the matched corners, the strips'
// planes sized to shell's box. DitchSingle ranks the bottom on the strip it clipped the bottom
// to, the top width's. The loft is merged into result; status becomes 10 when face 0 of either
// is not on a plane or the loft cannot be made.
void LoftPlanarDitchFaces(const CVec2<double>& start, const CVec2<double>& end, double topWidth,
                          double bottomWidth, const CBrepBody& shell, const CBrepBody& top,
                          const CBrepBody& bottom, CBrepBody& result, int& status);

// CreateDitchByOffset and DitchSingle on builder (AddRectangleOutloop), with offset in place of
// the builder's OffsetShell (tests give offsets of chosen tolerance). Both read ground (shell)
// only and return a new body, never null: the ditch, or an empty body on failure (including
// input outside the modeling range and a depth that is not positive). SingleShellDitch sets
// status to 10 when it aborts (see DitchSingle).
using DitchShellOffset = std::function<CBrepBody*(CBrepBody* shell, double distance)>;
CBrepBody* OffsetShellDitch(GBodyBuilder& builder, CBrepBody* ground, const CVec2<double>& start,
                            const CVec2<double>& end, double depth, double topWidth,
                            double bottomWidth, const DitchShellOffset& offset);
CBrepBody* SingleShellDitch(GBodyBuilder& builder, CBrepBody* shell, const CVec2<double>& start,
                            const CVec2<double>& end, double depth, double topWidth,
                            double bottomWidth, int& status, const DitchShellOffset& offset);

// ---------------------------------------------------------------------------------------------
// Core-plane trim (ditch_entry.cpp)

// When the core strip is one planar face and the clipped ground has two faces: the part of the
// ditch under the core plane moved by depth along its normal, in trimmed; true when the cut ran.
// False, trimmed untouched, in every other case.
bool TrimDitchByCorePlane(CBooleanOperate& op, const CBrepBody* clipped, const CBrepBody* core,
                          double depth, const CBody* ditch, CBrepBody** trimmed);

// ---------------------------------------------------------------------------------------------
// Pieces united in order, vertical faces (ditch_entry.cpp)

// Erases from body the faces whose surface normal at the middle of their parameter box has a z
// within g_DistEpsilon of zero; returns how many.
int EraseVerticalFaces(CBrepBody& body);

// Unites piece into accumulated with op: a clone of piece when accumulated is null, else the
// union, which replaces (and releases) accumulated; a union that fails leaves accumulated as it
// was, so that piece is missing from it. piece stays the caller's.
void UniteInto(CBooleanOperate& op, CBody*& accumulated, const CBody* piece);

// ---------------------------------------------------------------------------------------------
// Offset bodies (offset_body.cpp, offset_side_faces.cpp, offset_steps.cpp)
//
// The slab of a face F is the solid between F and its copy moved down along its normal by
// distance (mm). N is the normal of F's surface at the centre of its parameter range, Nu the one
// of N and -N that points up (N when N.z >= 0) and Nd = -Nu. The moved copy lies on F's surface
// extended on all sides by D (the diagonal of the body's box) and translated by distance * Nd;
// its boundary is F's polygon offset in the surface's (u, v) with one distance per coedge (loop
// 0 first, coedges in loop order), chosen so that each moved edge lies vertically below its edge
// (a free edge: the side face is vertical) or on the line where the moved face meets the moved
// copy of the face across the edge (a mitre). Side faces join each edge to its partner in the
// moved polygon, found through the coedge map of the offset; an edge that the offset lets vanish
// gets a triangle to the vertex where its neighbours meet.
//
// Orientation: the slab's cap on F faces along Nu and its moved cap along Nd (the other way
// round for a negative distance, which moves F up), whatever the sense of F, and each side face
// traverses its edges against the caps, so every slab faces outwards. When the plain offset cannot
// be used, the stepped offset builds the slab stage by stage: a prism per interval of the kernel's
// stepped offset and a bridge across each gap between intervals, at depths distance * t below F (t
// the fraction of the full offset) for faces facing up and down alike.
//
// A face counts as vertical when the z component of its unit normal is within g_AngleEpsilon
// of zero (within that angle of a vertical plane): it has no downward normal, and the distances
// of its neighbours' edges would grow without bound towards it.

// The two callers differ in the rule at edges whose other face is vertical, curved or bounded by
// curves, and in the side-face test of vanished edges.
enum class OffsetMode {
  kBody,  // CreateOffsetBody: a = 0 against vertical faces, mitre against any other face; the
          // triangle of a vanished edge must be planar and valid
  kFace,  // CreateOffsetBodyByFace: a vertical wall unless the other face is a non-vertical
          // plane bounded by straight edges; triangles untested
};

// The unit normal of the surface at the centre of its parameter range; zero where it has none.
CVec3<double> SurfaceCentreNormal(const CSurface& surface);

// N, Nu and Nd of a surface (see above). Zero vectors when the surface has no normal there.
struct FaceNormals {
  CVec3<double> N, Nu, Nd;
  explicit FaceNormals(const CSurface& surface);
  // The face is not vertical (and has a normal).
  bool HasDownward() const;
  // The sense of the copy moved by distance * Nd, facing away from the face (along Nd for a
  // positive distance); the face's own cap of the slab takes the other sense.
  bool MovedSense(double distance) const { return (N.z < 0) == (distance > 0); }
};

// A distance that moves a face: finite and longer than the distance tolerance.
bool IsOffsetDistance(double distance);

// Whether a unit normal belongs to a vertical face (see above).
bool IsVerticalNormal(const CVec3<double>& normal);
// Every coedge of loop 0 of face has an edge of body whose curve is straight (IsStraightCurve);
// true for a loop 0 without coedges.
bool OuterLoopEdgesAreLines(const CFace& face, const CBrepBody& body);
// A plane (type 200) that is not vertical.
bool IsNonVerticalPlane(const CSurface* surface);

// The distances that the polygon offset takes (kernel sign: positive moves a coedge to its left
// in (u, v)), one per coedge of face in its loop order. False (distances cleared) when a coedge
// has no edge or curve, or a distance is not finite.
bool OffsetCoedgeDistances(const CBrepBody& body, const CFace& face, double distance,
                           OffsetMode mode, std::vector<double>& distances);

// The slab of face faceIndex of body by the offset route, with the stepped offset as fallback;
// null when it fails. kBody also requires a side-face slab to pass IsValid(0x101F), kFace both
// shells to have one face. builder makes the moved shell.
CBody* OffsetFaceSlab(GBodyBuilder& builder, const CBrepBody& body, int faceIndex, double distance,
                      OffsetMode mode);
// CreateOffsetBodyByFace: the face swept straight down when its outer loop is not all straight
// or some coedge is neither a line nor an arc; otherwise OffsetFaceSlab in kFace mode. Null for a
// null body, a bad index, a vertical face, or when the slab fails.
CBody* OffsetOneFace(GBodyBuilder& builder, CBrepBody* body, int faceIndex, double distance);

// Adds to body the side faces between the one-face shells a and b, sewn in with StitchShells
// (tolerance 0.2). a's coedges are walked: fromStart true when a holds the polygon before the
// offset (partners by GetCOffsetCoedge), false when it holds the offset polygon (partners by
// GetInitCoedge). A coedge with a partner gets the face ruled between its edge and the
// partner's; one without gets the triangle to the start vertex of the next coedge's partner.
// False when the shells' faces or loops do not match, when a loop of a has no coedge with a
// partner, when a side face cannot be made, or (kBody) when a triangle is not a valid plane
// face; the side faces sewn before the failure stay in body.
bool BuildOffsetSideFaces(CBrepBody* body, const CBrepBody* a, const CBrepBody* b,
                          const COffsetCoedgeMap* map, bool fromStart, OffsetMode mode);

// The solid between two one-face cap shells (the cap on or nearer the face, and the moved one),
// map having the near cap's polygon on its initial side: both caps and the side faces, walked
// from the far cap when fromFar (it has more coedges), else from the near cap; made a solid,
// surfaces trimmed to their faces. Null when the side faces fail. The caps stay the caller's.
CBrepBody* CloseOffsetSlab(const CBrepBody& nearCap, const CBrepBody& farCap,
                           const COffsetCoedgeMap& map, bool fromFar, OffsetMode mode);

// The fallback slab of face (of the body whose box diagonal is diag) over the stepped offset of
// polygon (the face's loops) with the kernel-signed distances: a prism per interval whose end
// polygon is not empty, a bridge from the last stage before each interval to its start polygon
// and from the last interval to the final polygon, united in order. Null without intervals or
// when a prism or bridge cannot be made.
CBody* StepOffsetFacePiece(CPolygon* polygon, const std::vector<double>& distances, double distance,
                           const CFace& face, double diag, OffsetMode mode);
// The prism of one interval: its end polygon on surface moved down to distance * e, swept up by
// distance * w along Nu; one lump per island when the offset has parted the polygon. Null when
// a piece cannot be placed or swept.
CBody* CreateOffsetFaceShell(const COffsetInterval& interval, const CSurface& surface,
                             double distance, const FaceNormals& normals, const CFace& face);
// The closed piece between polygon pa on surface moved down to distance * ta and pb moved down
// to distance * tb (ta < tb), its side faces paired by map (pa's coedges on its initial side,
// loop l of pa bridged to loop l of pb); one lump per island of pa. Null when the loop counts
// differ, a cap or a side face cannot be made or a lump fails IsValid(0x101F).
CBody* BuildOffsetStageBridge(CPolygon* pa, double ta, CPolygon* pb, double tb,
                              const COffsetCoedgeMap* map, const CSurface& surface, double distance,
                              const FaceNormals& normals, OffsetMode mode);

// ---------------------------------------------------------------------------------------------
// Station records (station_records.cpp: records from ground edges and profile curves;
// station_repair.cpp: the passes that put a record list in order)
//
// The station-record ditch describes its trench by a list of section records placed along the
// centre segment: where an edge of the clipped ground crosses the vertical centre plane P0
// (normal n) and at samples along the ground's profile curves in P0. For a point p, lat(p) is
// its signed plan offset from the centre line through start (along n) and sta(p) its station
// (along u); its foot is its plan projection onto the centre line, at its own height. The top
// mid-point of a record is the midpoint of its world corners 0 and 1.

// The centre line: start and the unit plan direction u.
struct StationContext {
  CVec2<double> start;
  CVec2<double> u;

  CVec3<double> N() const { return {-u.y, u.x, 0}; }
  CVec3<double> U() const { return {u.x, u.y, 0}; }
  double Lateral(const CVec3<double>& p) const;
  double Station(const CVec3<double>& p) const;
  CVec3<double> Foot(const CVec3<double>& p) const;
};

// What a section across an edge crossing needs: the top width w = coreWidth + 2 topMargin, the
// margins, the depth and the tolerance of the intersections, and the centre line.
struct CrossingContext {
  double w = 0, depth = 0, topMargin = 0, bottomMargin = 0, tolerance = 0;
  StationContext axis;
};

// One gathering of records: the clipped ground, the centre plane P0, the Boolean operator of the
// call (its section splits), the station buckets, the box of the caller's ground (its side
// planes reach its diagonal about its mid height), the clipped ground's diagonal (the ranges of
// the section planes), the segment's end and the longest chord between two profile samples.
struct GatheringContext {
  const CBrepBody* clipped = nullptr;
  const CPlane* centre = nullptr;
  CBooleanOperate* op = nullptr;
  CrossingContext crossing;
  SectionPointBuckets* buckets = nullptr;
  CBox3<double> groundBox;
  double diag = 0;
  CVec2<double> end;
  double sampleStep = 0;

  const StationContext& Axis() const { return crossing.axis; }
  double Tolerance() const { return crossing.tolerance; }
};

// The part of the clipped ground behind P0 (its cut face lies in P0) and the centre line.
struct ProfileContext {
  const CBrepBody* half = nullptr;
  StationContext axis;
  double tolerance = 0;
};

// A ground profile curve in P0 with the surface of its ground face; neither is owned.
struct ProfileCurve {
  const CCurve3d* curve = nullptr;
  const CSurface* surface = nullptr;
};

// Appends the records where the edges of the clipped ground cross P0, edge by edge. A straight
// edge gives at most one record, kept when no station is near its top mid-point or when it lies
// lower than the record there (at heights within 0.1 it replaces it only when its cross axis is
// no further from perpendicular to the segment); another edge gives up to two, each dropped
// when a station is near it.
void GatherCrossingRecords(const GatheringContext& context, DitchSectionRow& list);
// Appends r with the entry of its top mid-point m unless a station is near m.
void AddRecordUnlessNear(SectionPointBuckets& buckets, DitchSectionRow& list,
                         const DitchSectionRecord& r);
// The rule of a straight edge's record r: appended when no station is near its top mid-point
// m; otherwise it takes the place of the record there when that one lies higher, unless both
// are at one height within 0.1 and r's cross axis is further from perpendicular to the
// segment (larger |cos| against u) than the old one's.
void AddCrossingRecord(SectionPointBuckets& buckets, DitchSectionRow& list,
                       const DitchSectionRecord& r, const CVec2<double>& u);
// The records of c's first two crossings of P0 (intersector tolerance `tolerance`), appended
// to out; false when c does not meet P0. A crossing that makes no record adds nothing.
bool BuildCrossingRecords(const CrossingContext& context, const CPlane& centre, const CCurve3d& c,
                          const CSurface* s0, const CSurface* s1, DitchSectionRow& out);
// The record at parameter t of c between faces on s0 and s1 (either may be null): origin on
// the curve, Y the mean upward normal, X along the curve's tangent (or its chord, for a line or
// a tangent along the segment), widths widened by 1 / sin of the angle to the faces' along
// direction in plan and to the vertical; `fixed` set. False (r unchanged) where no width
// across the trench exists (the cross direction runs along the trench or straight up), for an
// edge without faces and for a frame or corner that is not finite.
bool MakeCrossingRecord(const CrossingContext& context, DitchSectionRecord& r, double t,
                        const CCurve3d& c, const CSurface* s0, const CSurface* s1);
// The edges of the half that lie in P0, each with the surface of its face closer to horizontal
// (the ground face, not the cut face); edges between two vertical faces are left out.
void CollectProfileCurves(const ProfileContext& context, std::vector<ProfileCurve>& out);
// The number of segments a profile curve is sampled in: 1 for a straight curve, else
// ceil(chord / sampleStep); -1 (no samples) for a sampleStep that is not positive and finite,
// a chord within g_DistEpsilon of 0 (a closed curve) or a count beyond the int range.
int ProfileSegmentCount(const CCurve3d& c, double sampleStep);
// Appends a record at every sample of every profile curve that has no station near it: the
// section across the ground in the plane through the sample perpendicular to the profile,
// its cross axis the summed chords of the ground's section edges between the side planes.
void GatherStationRecords(const GatheringContext& context,
                          const std::vector<ProfileCurve>& profiles, DitchSectionRow& list);

// p + s d with s = normal . (q - p) / (d . normal); the NaN point for a line parallel to the
// plane.
CVec3<double> IntersectLinePlane(const CVec3<double>& p, const CVec3<double>& d,
                                 const CVec3<double>& q, const CVec3<double>& normal);
// frame's axes (origin kept) with Z the unit direction ((0, 0, 1) for a zero one), Y = Z x up
// (horizontal; (0, +-1, 0) for a vertical Z) and X = Y x Z.
void MakeFrameFromDirection(CCoord3<double>& frame, const CVec3<double>& direction);
// a . b / sqrt(|a|^2 |b|^2), clamped to [-1, 1].
double CVec2CosAngle(const CVec2<double>& a, const CVec2<double>& b);
// p in the (X, Y) coordinates of the record's frame.
CVec2<double> WorldToRecordLocal(const CVec3<double>& p, const DitchSectionRecord& record);
// The midpoint of the record's world corners 0 and 1.
CVec3<double> RecordTopMidpoint(const DitchSectionRecord& record);

// What a regular section needs: n and the nominal trapezoid.
struct RegularRecordContext {
  CVec3<double> n;
  double w = 0, topMargin = 0, bottomMargin = 0, depth = 0;
};

// A regular section at r's origin: vertical, across the segment, the nominal trapezoid; keeps
// r's `fixed`, `curveStart` and `curveEnd`, sets `regular`.
void MakeRegularRecord(const RegularRecordContext& context, DitchSectionRecord& out,
                       const DitchSectionRecord& r);
// A regular section at p, neither `fixed` nor `regular`.
void MakeRegularRecordAt(const RegularRecordContext& context, DitchSectionRecord& out,
                         const CVec3<double>& p);
// Ascending by the station of the top mid-point (not stable).
void SortRecordsByStation(DitchSectionRow& list, const StationContext& context);
bool RecordStationLess(const StationContext& context, const DitchSectionRecord& a,
                       const DitchSectionRecord& b);
// r keeps its origin and Y; its X follows nb's X projected across r's Y, and it takes nb's top
// and bottom widths and the depth. r is unchanged when nb's X is parallel to r's Y.
void AlignRecordToNeighbour(const RegularRecordContext& context, DitchSectionRecord& r,
                            const DitchSectionRecord& nb);
// Of each pair that overlaps in plan with Z axes not parallel: two `fixed` records become
// regular (fixBoth) or stay; otherwise the records that are not `fixed` are removed.
void ResolveOverlappingRecords(const RegularRecordContext& context, DitchSectionRow& list,
                               bool fixBoth);
// Regular sections in place of records whose band with a neighbour twists (angle defect of the
// top corners of 0.15 or more), and of both records of a two-record list whose axes disagree.
void RegularizeTwistedRecords(const RegularRecordContext& context, DitchSectionRow& list);
// Which record of the triple i, i + 1, i + 2 the defects a (i against i + 1) and b (i + 2
// against i + 1) replace: 0, 1 or 2, -1 for none (a NaN defect matches no case).
int TwistedRecordToReplace(double a, double b);
// |sum of the corner angles - 2 pi| of the quadrilateral p0, p1, q1, q0 of top corners.
double QuadAngleDefect(const DitchSectionRecord& p, const DitchSectionRecord& q);
// The angle at b between a - b and c - b; NaN when a or c coincides with b.
double VertexAngle(const CVec3<double>& a, const CVec3<double>& b, const CVec3<double>& c);
// |cos| between b's X axis and a's Y axis.
double RecordAxesCosine(const DitchSectionRecord& a, const DitchSectionRecord& b);

// The station interval of a record's source curve, and whether its start is the low end.
struct SourceInterval {
  double min = 0, max = 0;
  bool startIsLow = true;
};
SourceInterval SourceStationInterval(const StationContext& context, const DitchSectionRecord& r);
// What InsertEndpointStations needs.
struct EndpointStationContext {
  RegularRecordContext regular;
  StationContext axis;
  SectionPointBuckets* buckets = nullptr;
};
// Regular records at the feet of the ends of the source curves of the inner records that are
// `regular` and `fixed`, unless the foot lies more than 10 above (or below) both neighbours or
// more than 1 above both ends of the record's curve; then sorts the list. True when it grew.
bool InsertEndpointStations(const EndpointStationContext& context, DitchSectionRow& list);
// Appends r unless a station is near its plan origin; of two records at one position the lower
// stays (AddSectionRecord).
void InsertRecordKeepingLowest(SectionPointBuckets& buckets, DitchSectionRow& list,
                               const DitchSectionRecord& r);
// Drops the inner records whose up axes agree with both neighbours' and whose top mid-point
// lies on the line through theirs; the first and last stay.
void DropRedundantRecords(DitchSectionRow& list);
bool IsRedundantRecord(const DitchSectionRecord& cur, const DitchSectionRecord& prev,
                       const DitchSectionRecord& next);

// ---------------------------------------------------------------------------------------------
// Station prism and ground column (station_prism.cpp)
//
// The station-record ditch is the intersection of the prism lofted through its records with the
// ground column: the solid swept by the ground surface from its place straight down.

// The ground column of body: its connected pieces once its vertical faces are erased, each swept
// from its place moved by from to its place moved by to (TranslateShellBody on a local builder),
// merged into one body without a Boolean (one lump per piece); with fewer than two pieces the
// whole body, vertical faces included, swept at once. A piece whose sweep fails is left out;
// null when every sweep fails.
CBody* MakeGroundColumn(const CBrepBody* body, const CVec3<double>& from, const CVec3<double>& to);
// lump becomes merged when merged is null; otherwise its faces and edges are copied into merged
// without a Boolean (CBrepBody::MergeBody) and lump is released. Takes lump (null is skipped).
void MergeLumpInto(CBrepBody*& merged, CBrepBody* lump);
// The connected pieces of a copy of body without its vertical faces (surface normal's z within
// g_DistEpsilon of zero at the middle of the parameter box); new bodies owned by the caller.
std::vector<CBrepBody*> EraseVerticalFacesAndDecompose(const CBrepBody& body);
// Corners 0 and 1 of every record that lie inside column are moved up along the record's Y to
// the ground (RayHitOnBody); a corner whose hit lies at its own height within g_DistEpsilon
// stays.
void LiftBuriedTopCorners(DitchSectionRow& list, const CBody* column, const CBrepBody& ground);
// Inside or on the boundary of body (tolerance g_DistEpsilon).
bool PointInBody(const CVec3<double>& p, const CBody* body);
// The point where the ray from p along direction meets the surface of the last face of ground
// (in face order) whose surface it meets, at that surface's first meeting; p when it meets none.
CVec3<double> RayHitOnBody(const CBrepBody& ground, const CVec3<double>& p,
                           const CVec3<double>& direction);
// Every record replaced by its regular section, the redundant ones dropped, and the station
// prism through the rest.
CBrepBody* BuildRegularPrism(DitchSectionRow& list, const RegularRecordContext& context);

// ---------------------------------------------------------------------------------------------
// The station-record ditch (single_ditch.cpp)

// The faces of body that are vertical (as EraseVerticalFaces has them) and that the segment
// start -> end raised to the height of the face's middle does not meet (intersector tolerance
// `tolerance`), ascending.
std::vector<int> VerticalFacesOffTheCentreLine(const CBrepBody& body, const CVec2<double>& start,
                                               const CVec2<double>& end, double tolerance);

// min - tol <= p <= max + tol on each axis.
bool BoxContainsPoint(const CBox3<double>& box, const CVec3<double>& p, double tol);
// Corner k of the record in space.
inline CVec3<double> RecordCornerToWorld(const DitchSectionRecord& record, int k) {
  return record.Corner(k);
}
// |sta(second origin) - sta(second-to-last origin)|; 0 for fewer than four records.
double RecordSpan(const StationContext& axis, const DitchSectionRow& list);
// Whether the plan outlines of two different records meet.
bool AnyRecordsOverlap(const DitchSectionRow& list);

// What the end extension needs: the centre line, the segment's length and end, the clipped
// ground's box and the caller's ground box, and the height of the clipped box's middle.
struct EndExtensionContext {
  StationContext axis;
  CVec2<double> end;
  double length = 0;
  CBox3<double> clippedBox;
  CBox3<double> groundBox;
};
// A copy of the first record moved back (against its along direction) and one of the last moved
// forward, put before and after them: to the segment's start and end plus half its length when
// the start (end) lies within the caller's ground box (the clipped box), else by the larger of
// half the clipped box's diagonal and a tenth of the records' span. Nothing for an empty list.
void ExtendEndRecords(const EndExtensionContext& context, DitchSectionRow& list);
// The minimum spacing of records along the segment: 40, or 0.001 of the span beyond 40000.
double MinimumRecordSpacing(const StationContext& axis, const DitchSectionRow& list);
// Of two neighbours closer than the minimum spacing along the segment, the second goes unless
// only it is fixed.
void ThinRecords(const StationContext& axis, DitchSectionRow& list);
// Every record of a list of 20 or more replaced by its regular section (true), a shorter list
// left alone.
bool RegularizeLongList(const RegularRecordContext& regular, DitchSectionRow& list);
// Each top corner moved `factor` times its distance from its bottom corner along their line
// (outwards for a positive factor): 2.5 lengthens the side lines to 3.5 times, -0.7 pulls them
// back to 0.3 of that.
void MoveTopCornersAlongSides(DitchSectionRow& list, double factor);

// The list after its repair passes lengthened past both ends (ExtendEndRecords), thinned, made
// regular when it is long, its side lines lengthened upwards 3.5 times so that the ground column
// alone cuts the ditch's top, overlapping records that are not fixed dropped, and the top
// corners pulled back to 1.05 times their first distance where records still overlap.
void ShapeStationRecords(const RegularRecordContext& regular, const EndExtensionContext& ends,
                         DitchSectionRow& list);

}  // namespace ormo
