#pragma once

#include <map>
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;
class CBrepBody;
class CCoedgeList;
class CCurve2d;
class CCurve3d;
class CFace;
class CPolygon;
class CSurface;
class CTopolTrack;
class GBodyHelper;

// How a section turns along a sweep path.
enum EnSweepType : int {
  // The section keeps its angle to the reference direction; path corners are mitred.
  kSweepKeepReference = 0,
};

// Face-role tags per body: one int per face, in face order (the i-th tag belongs to face i).
// Keyed by the body's address, so a body that is released must have its entry erased
// (EraseFaceTags) or a later body at the same address would inherit its tags.
using FaceTagMap = std::map<CBody*, std::vector<int>>;

// The kernel's solid and shell builder.
//
// Flags. GBodyBuilder(recordTags, second): the tag-suppression flag is !recordTags; while it is
// clear, the builder's own construction operations record face-role tags into the face-tag
// map. Of those operations only ExtrudeStraight records tags: it clears the whole map, then
// records 0x14 (cap 0), 0x24 (cap 1) and 4 for every side face under the new body. The second
// flag is only stored and read back (it is handed on to the parameter-log callbacks of the
// library's builders).
//
// Extrusion helper. The slot holds the GBodyHelper that the straight extrusion asks for its
// sections; the caller installs it for one call and keeps ownership. The builder never
// releases it, and a copy of the builder starts without one.
//
// Copy and move are member-wise (flags and face-tag map), except the helper slot, which
// neither is copied nor moved: the target keeps its own.
//
// Results. Every construction returns a new CBrepBody (type 1308) owned by the caller, or null
// on failure (null, non-finite or degenerate input, a failed kernel step); Open CASCADE
// exceptions never escape. The inputs stay the caller's unless a member says otherwise, and are
// never changed. Lengths in mm, angles in radians. Track arguments and trailing flags named
// reserved are accepted for the callers' forms and change nothing (no record is made).
//
// Face orders.
//  - ExtrudeBody, ExtrudeSingeBody, ExtrudeStraight: face 0 the cap of the first section (the
//    given polygon in the frame's XY plane), face 1 the other cap, then one side face per
//    section coedge, loop by loop in coedge order; a coedge without length (in both sections)
//    gets no side face and is left out of the caps. Edges: the cap-0 edges in that order, the
//    cap-1 edges, then the lateral edges at each coedge's start. Caps and sides face outward,
//    whichever way the polygon runs and whichever sign the length has.
//  - ExtrudeShellBody: face j stands on coedge j; edges as above without caps, plus, for an open
//    chain, the lateral edge at the chain's end.
//  - LoftBody: face 0 the cap of polygon 1, face 1 the cap of polygon 2, then one side per
//    consecutive pair of vertex correspondences.
//  - Primitive solids: see each member.
// Open shells are flagged as shells (CBody::IsShell).
//
// Normals of open shells.
//  - ExtrudeShellBody and ExtrudeSingleShellStraight: each face's outward normal points to the
//    right of its profile curve as seen from the frame's +Z (tangent x Z), whatever the sign of
//    the direction or the length; counter-clockwise chains so face outwards.
//  - SweepShellBody: the normal is the profile's direction in space crossed with the path's
//    tangent.
//  - CreateShell, CreateShellImpl: the face's sense is the orientation argument (true: the
//    outward normal is the surface's normal).
//
// Section frames of sweeps. At a path point of unit tangent t, with the reference direction r:
// x = unit(r x t) (to the left of the path), y = r made perpendicular to t, and the section
// (given in (x, y)) moves along x x y = t. SpiralBody uses r = the frame's Z, so for a
// counter-clockwise turn x points to the centre. SweepBody with a reference places the section
// so at the path's start and then keeps its angle to r along the path (x stays unit(r x t)):
// a section upright at a level start stays upright where the path rises. The SweepBody form without
// a reference places the section at the path's start with x = the world X axis made perpendicular
// to the start tangent (the world Y axis when X runs along it), y = t x x, and carries it with a
// frame that turns as little as the path allows (exact for round sections); the form with a frame
// takes the section in that frame's XY plane instead. Swept solids: face 0 the start cap, face 1
// the end cap, then the side faces ring by ring along the path (one ring per path curve; within a
// ring loop by loop, coedge by coedge).
//
// OffsetShell. A positive distance moves every face against its outward normal (into the
// material: down for a ground shell whose faces face up); faces keep their order; the result's
// DistEpsilon is its real gap size (CalDisEpsilon), so a caller can reject a poor offset.
//
// MergeBody and MergeBrepBody: the union of the list as one body, several lumps where the
// bodies are apart (when no two boxes meet, the bodies are added without a Boolean; otherwise
// all are united in one Boolean); bodies that touch only along a line or at a point stay lumps
// of their own, each with its own copy of the common edge, so that every edge has two faces;
// null for an empty list or a failed union. Faces and edges are numbered by source as the
// Boolean operations number them, with the list's bodies in list order as the operands: lump
// by lump (lumps in the order of their first faces), within a lump the faces of the first body
// in its index order (pieces of one face together), then those of the next body, and so on; the
// edges likewise, a new edge (where bodies cross) right after those of the last body whose
// faces it bounds. Faces and edges keep the properties of their sources. The inputs stay the
// caller's. (CBrepBody::MergeBody, which copies faces in without a Boolean, is a different
// operation.)
class ORMO_KERNEL_API GBodyBuilder {
 public:
  GBodyBuilder(bool recordTags, bool second);
  GBodyBuilder(const GBodyBuilder& other);
  GBodyBuilder(GBodyBuilder&& other) noexcept;
  GBodyBuilder& operator=(const GBodyBuilder& other);
  GBodyBuilder& operator=(GBodyBuilder&& other) noexcept;
  ~GBodyBuilder();

  // Flags
  bool IsTagSuppressed() const { return m_tagSuppressed; }
  void SetTagSuppressed(bool suppressed) { m_tagSuppressed = suppressed; }
  bool SecondFlag() const { return m_secondFlag; }

  // Extrusion helper slot (not owned; null by default).
  GBodyHelper* Helper() const { return m_helper; }
  void SetHelper(GBodyHelper* helper) { m_helper = helper; }

  // Face-role tags, kept until a later call clears or overwrites them.
  FaceTagMap& FaceTags() { return m_faceTags; }
  const FaceTagMap& FaceTags() const { return m_faceTags; }
  // Removes the tags of one body (call it when that body is released).
  void EraseFaceTags(CBody* body) { m_faceTags.erase(body); }

  // Extrusions (extrude.cpp)
  // The solid between the installed helper's two sections (see GBodyHelper for the protocol);
  // null without a helper. Records tags while the suppression flag is clear.
  CBrepBody* ExtrudeStraight();
  // The polygon placed in the frame's XY plane, extruded along unit(direction) by length
  // (negative: backwards). Holes give openings.
  CBrepBody* ExtrudeBody(const CCoord3<double>& frame, CPolygon* polygon,
                         const CVec3<double>& direction, double length, CTopolTrack* track);
  // The loops of a planar face extruded along unit(direction) by distance.
  CBrepBody* ExtrudeBody(const CFace* face, const CVec3<double>& direction, double distance);
  // The profile placed in the frame's XY plane extended by (to - from) along the frame's Z (the
  // base lies in the frame's XY plane; from and to give only the extent). Takes the profile: it
  // is released, also on failure.
  CBrepBody* ExtrudeSingeBody(CCoord3<double>& frame, CPolygon* profile, double from, double to);

  // Shells (shells.cpp)
  // The open shell that the chain (open or closed) placed in the frame sweeps along
  // unit(dir) over length (negative: backwards). Null for a chain with a coedge of no length.
  CBrepBody* ExtrudeShellBody(const CCoord3<double>& frame, CCoedgeList* profile,
                              const CVec3<double>& dir, double length);
  // With a GExtrudeHelper installed: the one face of the curve's extrusion trimmed by four
  // heights along the helper's direction, in the order start bottom, end bottom, end top,
  // start top (a side of no height is left out).
  CBrepBody* ExtrudeSingleShellStraight(CCurve2d* curve, double heights[4]);
  // Puts on body one face on (a copy of) surface bounded by (a copy of) polygon, given in the
  // surface's (u, v), with the given sense; one edge per coedge (the image of the pcurve), a
  // coedge running back along another of its loop sharing that edge (a seam). Flags the body
  // as a shell. False (body unchanged) for null input or a curve without an image.
  bool CreateShellImpl(CBrepBody* body, CSurface* surface, CPolygon* polygon, bool sense,
                       bool reserved);
  // A new one-face shell of the same; out is null when it fails.
  bool CreateShell(CBrepBody*& out, CSurface* surface, CPolygon* polygon, bool orientation,
                   bool reserved);
  // The solid between the shell moved by a and the shell moved by b. Faces: the copy moved by
  // a, the copy moved by b, then the side faces over the shell's free edges.
  CBrepBody* TranslateShellBody(CBody* shell, const CVec3<double>& a, const CVec3<double>& b);
  // A new shell at the given offset (see OffsetShell above).
  CBrepBody* OffsetShell(CBrepBody* shell, double distance);
  // Adds to the face one loop of the n straight segments uv[i] -> uv[i + 1 mod n], the i-th
  // bound to edge index edges[i] with sense senses[i]; the edges may be added before or after.
  bool AddRectangleOutloop(CBrepBody* body, int face, CVec2<double>* uv, bool* senses, int* edges,
                           int n);

  // Primitive solids (primitives.cpp). No tags are recorded for them.
  // The truncated cone between the circles about centreA and centreB, perpendicular to the
  // line joining them (a cylinder for equal radii, a cone for a zero radius). Faces: the disc at
  // A, the disc at B, the lateral face; edges: circle at A, circle at B, seam.
  CBrepBody* TruncedConeBody(const CVec3<double>& centreA, double radiusA,
                             const CVec3<double>& centreB, double radiusB);
  // The cone of the base circle about baseCentre (perpendicular to the axis) and the apex.
  // Faces: the base disc, the lateral face; edges: base circle, seam, apex (zero length).
  CBrepBody* ConeBody(const CVec3<double>& baseCentre, const CVec3<double>& apex, double radius);
  // Solids of corner points: four bottom corners counter-clockwise seen from above, then the
  // corners above them (a wall box of any plan direction). Faces: bottom, top, then the sides
  // over the bottom edges 0->1, 1->2, 2->3, 3->0; planar where the corners allow, ruled
  // otherwise; a side that collapses is left out. Clockwise corners give the same solid. Null
  // when the corners bound no solid (no height anywhere, a plan that crosses itself, a top
  // turned round over its bottom).
  CBrepBody* AxisAlignedBox(CVec3<double>* corners8);
  // Four bottom corners, then the two top corners (right, left) standing over the bottom edge's
  // end or its start; the other end has no height.
  CBrepBody* WedgeBox(CVec3<double>* corners6);
  // Four top corners and four bottom corners, each in the order above.
  CBrepBody* HexahedronBody(CVec3<double>* top4, CVec3<double>* bottom4);

  // Merging (merge.cpp)
  CBrepBody* MergeBody(const std::vector<CBody*>& bodies);
  CBrepBody* MergeBody(const std::vector<CBrepBody*>& bodies);
  CBrepBody* MergeBrepBody(const std::vector<CBody*>& bodies);
  CBrepBody* MergeBrepBody(const std::vector<CBrepBody*>& bodies);

  // Sweeps and lofts (sweep.cpp, loft.cpp)
  // The section swept round the frame's Z axis along the ellipse of radii a (along X) and b
  // (along Y; the circle when a = b) through sweep (0, 2 pi] while rising by rise, starting on
  // the frame's X axis; reversed turns clockwise about Z.
  CBrepBody* SpiralBody(CPolygon* section, const CCoord3<double>& frame, double a, double b,
                        double sweep, double rise, bool reversed, CTopolTrack* track);
  // The section swept along the connected path, turned about it by the reference direction.
  CBrepBody* SweepBody(CPolygon* section, const std::vector<CCurve3d*>& path,
                       const CVec3<double>& refDir, EnSweepType type, CTopolTrack* track);
  // The section swept along the path without a reference (see Section frames above).
  CBrepBody* SweepBody(CPolygon* section, const std::vector<CCurve3d*>& path, CTopolTrack* track);
  // The section, given in the frame's XY plane, swept along the path.
  CBrepBody* SweepBody(const CCoord3<double>& frame, CPolygon* section,
                       const std::vector<CCurve3d*>& path, CTopolTrack* track);
  // The open shell swept by the profile chain (x across the path, y along the reference).
  CBrepBody* SweepShellBody(CCoedgeList* profile, const std::vector<CCurve3d*>& path,
                            const CVec3<double>& refDir, EnSweepType type, CTopolTrack* track);
  // The closed body lofted between two planar polygons (each one loop of lines, in its frame's
  // XY plane; vertex i the start of coedge i) with the vertex correspondence: one list of pairs
  // (x a vertex of polygon 1, y a vertex of polygon 2) that walks both loops once round in
  // steps of one, an index repeating where a vertex meets an edge; an empty list pairs vertex i
  // with vertex i. Sides are planar where their corners allow, ruled otherwise.
  CBrepBody* LoftBody(const CCoord3<double>& f1, CPolygon* p1, const CCoord3<double>& f2,
                      CPolygon* p2, const std::vector<std::vector<CVec2<int>>>& vertexMatches,
                      CTopolTrack* track);

 protected:
  GBodyHelper* m_helper = nullptr;
  FaceTagMap m_faceTags;
  bool m_tagSuppressed;
  bool m_secondFlag;
};

}  // namespace ormo
