#pragma once

#include <iosfwd>
#include <vector>

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/topology.h"
#include "ormo/kernel/track.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

// Boundary-representation topology: faces (polygons in their surfaces' (u, v)), edges (3-D
// curves with two sides) and bodies that own them, plus the base CBody of every body kind.
//
// Orientation.
//  - A face's loops run counter-clockwise in (u, v) (outer) and clockwise (holes), whatever the
//    face's sense. The sense (SetSameDir) is true when the outward normal is the surface's normal.
//  - A coedge's flag (CCoedgeEx::SetEdgeSameDir) is true when its pcurve's image runs along its
//    edge's curve. Its outward traversal is its pcurve direction, reversed when the face's sense
//    is false; the two coedges of an interior edge traverse it oppositely. So a coedge added to a
//    face of sense true next to an existing coedge takes (that flag XOR its face's sense).
//  - CFace::Reverse toggles the sense only; loops, pcurves and coedge flags stay.
//  - Transform with a negative determinant toggles every face's sense; surfaces and curves keep
//    their transformed axes and the pcurves stay.
//
// Numbering. Faces and edges are dense, numbered from 0 in creation order, and know their own
// index. An edge side is (face, loop, coedge position), -1 in all three when empty; a step that
// attaches a coedge to an existing edge takes side 0 when it is empty, else side 1.
//  - EraseFace(i) shifts later faces down, empties every edge side naming face i and decrements
//    sides naming later faces. It never deletes an edge and never compacts slots.
//  - DeleteEdge(i) removes the coedges named by its non-empty sides (when they still carry i),
//    shifts later edges down and decrements every coedge's edge index above i; a coedge still
//    naming i gets -1. Clear the sides first to keep the coedges.
//  - Inserting or deleting coedges or loops in a face of a body updates the affected edges'
//    slots; a deleted coedge's side becomes empty. A coedge or loop moved within the body
//    (AddCoedge, InsertCoedge, InsertLoop or SetLoop of one that a face of the body holds) keeps
//    its edge sides, which follow it to its new face, loop and position.
//  - The loop and coedge slots of a side are hints: every reader (GetCoedge, GetFace,
//    GetTwinCoedge, validity, Clone, the bridge) tries the hint, searches the side's face for the
//    coedge carrying the edge's index when it misses (for a seam: the coedge the other side does
//    not use) and writes the result back. Slots written by the caller are accepted.
//  - A bad index makes GetFace/GetEdge return null and EraseFace/DeleteEdge return false.
//
// Forward references. AddEdge, CLoopEx::AddCurve and the Set...Index calls check nothing: they
// may name faces, loops, coedges or edges that do not exist yet. Resolution happens on reading
// and in IsValid. AddEdge leaves the coedges alone; they carry their edge index and sense.
//
// Seam and zero-length edges are legal. A seam is used twice by one loop (both sides name the
// same face and loop) with opposite coedge flags. A zero-length edge (a cone's apex) may be used
// by a non-degenerate pcurve whose image is a point and by a zero-length pcurve, flags true and
// false; validity checks it only for image against point.
//
// Orphans. An edge with both sides empty and no coedge naming it is an orphan. Orphans are legal;
// validity, IsClosed, CalDisEpsilon, Box, the bridge and the decomposition ignore them. Clone,
// the copy constructor and MergeBody keep them; MergeFaces and MergeEdges purge them.
//
// Properties (CGeometry) of faces, edges and bodies: copied by Clone, the copy constructors,
// CFace::Clone, MergeBody, the decomposition, CreateBrepBody of a B-rep, CreateShell(true) and
// the bridge with a source map; kept by Transform, Translate, CFace::Reverse and EraseFace (on
// the detached face); MergeFaces and MergeEdges keep the survivor's.
//
// Shell flag. A new CBrepBody is a solid. SetClosed(b) is SetIsShell(!b). IsClosed() is computed
// (every non-orphan edge has two coedges) and ignores the flag.
//
// Ownership. The last bool of AddFace(surface, ...), AddEdge(curve, ...), CFace(surface, ...) and
// CEdge(curve, ...) is `copy`: true stores a clone, false takes the argument over (a counted
// reference). AddFace(CFace*) and AddEdge(CEdge*) take their argument. Erased faces, deleted
// edges and coedges, and curves and surfaces replaced by SetCurve/SetSurface stay alive with null
// back links until the body is released.
//
// Validity masks (IsValid); the bits hold for bodies, faces and polygons, and a bit that does not
// apply passes:
//   0x0001 structure: indices resolve; coedge -> edge and edge side -> coedge agree; at most two
//          coedges per edge; back links; no null curve or surface; no empty loop;
//   0x0002 closure of loops: consecutive pcurves meet in (u, v) within the body's tolerance
//          mapped to (u, v) (for a polygon, within its loop tolerance);
//   0x0004 edge geometry: pcurve images lie on their edge curves (ends and samples within the
//          body's DistEpsilon) in the flagged direction; consecutive coedges meet in 3-D;
//   0x0008 orientation: outer loops counter-clockwise, holes clockwise; a face has one outer
//          loop, loop 0 (a polygon may hold islands, a face may not); opposite traversals on
//          interior edges;
//   0x0010 simplicity: no loop crosses itself or another loop; every hole lies inside an outer
//          loop (the polygon rules of polygon.h, in (u, v));
//   0x1000 closure of the body: unless flagged a shell, it has a face and every non-orphan edge
//          has two coedges; a solid of planar faces that passed every other check also
//          encloses a volume: its size exceeds 1e-12 of the cube of the box diagonal, so that
//          coincident faces of opposite senses (a body of no thickness) do not pass. Inside
//          out passes. (On curved faces the quadrature costs many times the check: there
//          IsStrictlyValid tells.)
// No bit compares pcurves with surface ranges. The stream gets one terse line per fault and
// nothing when the object is valid. Verdicts are not cached (ClearValidStates does nothing).
// IsStrictlyValid adds, for a solid, a positive enclosed volume computed on our own faces (not
// inside out), and that no loop has zero area in (u, v); it does not test faces against each
// other for self-intersection.

class CBody;
class CBrepBody;
class CEdge;

// A face: a polygon in its surface's (u, v), the surface, and the sense flag.
class ORMO_KERNEL_API CFace : public CPolygon {
 public:
  CFace();
  // A face on surface: copy true stores a clone, false takes surface over.
  CFace(CSurface* surface, bool copy);
  // A detached deep copy: loops, surface, sense and properties.
  CFace(const CFace& other);
  ~CFace() override;
  CFace* Clone() const override;

  CSurface* Surface() const { return m_surface.Get(); }
  // Takes over surface; the old one stays alive with the keeper.
  void SetSurface(CSurface* surface);
  bool GetSameDir() const { return m_sameDir; }
  void SetSameDir(bool sameDir) { m_sameDir = sameDir; }
  // Turns the face over: toggles the sense only.
  void Reverse() override;

  // The body holding the face, or null.
  CBrepBody* Body() const { return m_body; }
  // Sets the back link only: SetBody(nullptr) detaches a face that no body holds yet.
  void SetBody(CBrepBody* body) { m_body = body; }
  // Position in the body, current after every erase; -1 when detached.
  int GetIndex() const { return m_index; }

  // The face's loops as a new CPolygon in (u, v), owned by the caller.
  CPolygon* CreateFacePolygon() const;
  // A new one-face shell body of the face, flagged as a shell and owned by the caller: face 0 is
  // a copy of this face, with one edge per coedge in loop order: a copy of the body's edge, or,
  // for a face outside a body (or a coedge without an edge), the pcurve's image, a zero-length
  // line where that image is one point (a cone's apex). A seam stays one edge: a coedge whose
  // image runs back along an earlier one of its loop shares that edge (flag false), and so do
  // the two uses of an apex point. copyProperties copies the properties of the face and its
  // edges. Null only when some pcurve has no image at all.
  CBrepBody* CreateShell(bool copyProperties) const;

  // The 3-D box: recompute true computes and stores it; false returns the stored box (computed
  // when there is none).
  CBox3<double> Box3d(bool recompute) const;
  void SetBox3d(const CBox3<double>& box);

  // Validity of the face alone (its loops in (u, v)), and with edge geometry when in a body.
  bool IsValid(int mask, std::ostream* stream = nullptr, void* reserved = nullptr) const override;
  bool IsStrictlyValid(std::ostream* stream = nullptr) const override;

  // Typed loop access: every loop of a face is a CLoopEx.
  CLoopEx* GetLoopEx(int index) const { return static_cast<CLoopEx*>(GetLoop(index)); }
  CCoedgeEx* GetCoedgeEx(int loop, int position) const;

 protected:
  CTopology* Owner() const override;
  CLoop* AdoptLoop(CLoop* loop) override;
  CLoop* NewLoop() const override;
  void OnLoopInserted(int index) override;
  void OnLoopRemoving(int index) override;
  void OnCoedgeInserted(int loop, int position) override;
  void OnCoedgeRemoving(int loop, int position) override;
  void OnLoopReversed(int loop) override;
  void OnLoopReplacing(int index) override;
  CCoedgeList::SideBinding BindingOf(int loop, int position) const override;
  void Rebind(int loop, int position, const CCoedgeList::SideBinding& binding) override;

 private:
  friend class CBrepBody;
  CRefPtr<CSurface> m_surface;
  bool m_sameDir = true;
  CBrepBody* m_body = nullptr;
  int m_index = -1;
  mutable CBox3<double> m_box3d;
};

// An edge: a 3-D curve and two sides, each (face, loop, coedge position), -1 when empty.
class ORMO_KERNEL_API CEdge : public CTopology {
 public:
  // Six ints in order: face of side 0, face of side 1, loop of side 0, loop of side 1, coedge
  // position in side 0's loop, coedge position in side 1's loop.
  struct EdgeStru {
    int faceIndex[2] = {-1, -1};
    int loopIndex[2] = {-1, -1};
    int coedgeIndex[2] = {-1, -1};
  };

  CEdge();
  // An edge on curve with empty sides; copy true stores a clone, false takes curve over.
  explicit CEdge(CCurve3d* curve, bool copy = false);
  CEdge(CCurve3d* curve, const EdgeStru& sides, bool copy);
  // A detached copy: curve cloned, sides and properties copied.
  CEdge(const CEdge& other);
  CEdge& operator=(const CEdge&) = delete;
  ~CEdge() override;
  virtual CEdge* Clone() const;

  CCurve3d* Curve() const { return m_curve.Get(); }
  // Takes over curve; the old one stays alive with the keeper. SetCurve(Curve()) does nothing.
  void SetCurve(CCurve3d* curve);

  // Sides; side is 0 or 1, anything else is ignored (getters give -1).
  int GetFaceIndex(int side) const;
  int GetLoopIndex(int side) const;
  int GetCoedgeIndex(int side) const;
  void SetFaceIndex(int side, int face);
  void SetLoopIndex(int side, int loop);
  void SetCoedgeIndex(int side, int coedge);
  void SetSide(int side, int face, int loop, int coedge);
  void ClearSide(int side) { SetSide(side, -1, -1, -1); }
  bool IsSideEmpty(int side) const { return GetFaceIndex(side) < 0; }
  EdgeStru GetEdgeStru() const;
  void SetEdgeStru(const EdgeStru& sides);

  // The face and the coedge of a side in the body (null: boundary or no body). GetCoedge resolves
  // the slots (see Numbering) and writes the result back.
  CFace* GetFace(int side) const;
  CCoedgeEx* GetCoedge(int side) const;
  // Both sides empty and no coedge of the body naming this edge.
  bool IsOrphan() const;

  // The body holding the edge, or null; SetBody sets the back link only.
  CBrepBody* Body() const { return m_body; }
  void SetBody(CBrepBody* body) { m_body = body; }
  // Position in the body; -1 when detached.
  int GetIndex() const { return m_index; }

 protected:
  CTopology* Owner() const override;

 private:
  friend class CBrepBody;
  CRefPtr<CCurve3d> m_curve;
  EdgeStru m_sides;
  CBrepBody* m_body = nullptr;
  int m_index = -1;
};

class CPolyhedronBody;

// The base of every body kind.
//
// Type codes: 1308 CBrepBody, 1301 CPolyhedronBody, 1302 CCuboidBody, 1303 CExtrudedBody.
// Kinds without their own form of an operation answer it through CreateBrepBody.
class ORMO_KERNEL_API CBody : public CTopology {
 public:
  enum EnBodyType : int {
    kBodyPolyhedron = 1301,
    kBodyCuboid = 1302,
    kBodyExtruded = 1303,
    kBodyBrep = 1308,
  };

  CBody() = default;
  CBody(const CBody& other);
  ~CBody() override;

  virtual int Type() const = 0;
  virtual CBody* Clone() const = 0;
  // The tight axis-aligned box (empty for an empty body).
  virtual CBox3<double> Box() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsClosed() const = 0;
  virtual bool IsValid(int mask, std::ostream* stream = nullptr, void* reserved = nullptr) const;
  virtual bool IsStrictlyValid(std::ostream* stream = nullptr) const;
  // In place, row-vector convention; a reflection is allowed. False (body unchanged) for a
  // matrix whose linear part is not orthogonal.
  virtual bool Transform(const CMatrix4<double>& m) = 0;
  virtual bool Translate(const CVec3<double>& v);
  // Merging of faces and edges; false when nothing merged (and for kinds without faces to
  // merge). A B-rep body merges within at least its own DistEpsilon; two faces merge only when
  // the merged loops close within that distance. With a track, MergeFaces appends a
  // CTopolTrackMergeFaces record (per new face its candidates, the survivor first; per new edge
  // the edge before) and MergeEdges a CTopolTrackMergeEdges record (per new edge its candidates).
  virtual bool MergeFaces(double dist, double angle, CTopolTrack* track = nullptr);
  virtual bool MergeEdges(double dist, double angle, CTopolTrack* track = nullptr);
  // A new B-rep body of this body, owned by the caller, or null. With a track it appends a
  // CTopolTrackConversion record: per new face, the facet (or face) it came from. The bool and
  // int forms are the callers' "no track" forms.
  virtual CBrepBody* CreateBrepBody(CTopolTrack* track) const = 0;
  CBrepBody* CreateBrepBody(bool track = false) const;
  CBrepBody* CreateBrepBody(int track) const;
  // The kernel's primitive form of the body, owned by the caller: a CPolyhedronBody when every
  // face is planar (a plane, or a cylinder over a line) with straight edges, else a B-rep copy;
  // the volume is the same. Null when the body has no B-rep form. The original stays the
  // caller's.
  virtual CBody* CreatePrimitiveBody() const;

  // Open shell (true) or closed solid (false, the default).
  bool IsShell() const { return m_isShell; }
  virtual void SetIsShell(bool isShell) { m_isShell = isShell; }
  void SetClosed(bool closed) { SetIsShell(!closed); }

  // The body's distance tolerance (mm): g_DistEpsilon until computed or set.
  double DistEpsilon() const;
  void SetDistEpsilon(double tol) { m_distEps = tol; }
  virtual double CalDisEpsilon();

  // Verdicts are not cached; kept for the callers' forms.
  void ClearValidStates() {}

 protected:
  // Appends the conversion record of faceSources (new face i came from faceSources[i]).
  static void RecordConversion(CTopolTrack* track, const std::vector<int>& faceSources);

  bool m_isShell = false;
  double m_distEps = -1.0;
};

// A body of faces and edges, built face by face (see the conventions above).
class ORMO_KERNEL_API CBrepBody : public CBody {
 public:
  CBrepBody();
  // A deep copy keeping every index, slot, flag and property.
  CBrepBody(const CBrepBody& other);
  CBrepBody& operator=(const CBrepBody&) = delete;
  ~CBrepBody() override;
  int Type() const override { return kBodyBrep; }
  CBrepBody* Clone() const override;

  // Construction (brep_build.cpp). Each returns the new index, or -1 for a null argument.
  // A face on surface; sense true where the surface's normal points out of the body.
  int AddFace(CSurface* surface, bool sense, bool copy);
  // Appends face (taken over) and sets its body and index.
  int AddFace(CFace* face);
  // Appends edge (taken over); its sides are kept as they are.
  int AddEdge(CEdge* edge);
  // Binds curve to coedge c0 of loop l0 of face f0 and to coedge c1 of loop l1 of face f1.
  int AddEdge(CCurve3d* curve, int f0, int l0, int c0, int f1, int l1, int c1, bool copy);
  // An edge with both sides empty, to be set later.
  int AddEdge(CCurve3d* curve, bool copy);
  int AddEdge(CCurve3d* curve, const int faces[2], const int loops[2], const int positions[2],
              bool copy);
  // A line edge from p to q with the sides (face, loop, coedge) of side 0, then of side 1.
  int AddEdge(const CVec3<double>& p, const CVec3<double>& q, int f0, int l0, int c0, int f1,
              int l1, int c1);

  // Navigation
  int FaceCount() const { return static_cast<int>(m_faces.size()); }
  int EdgeCount() const { return static_cast<int>(m_edges.size()); }
  CFace* GetFace(int index) const;
  CEdge* GetEdge(int index) const;

  // Mutation (brep_mutation.cpp); see Numbering and Ownership above.
  // Removes face index: later faces shift down (their indices follow), every edge side naming
  // it is emptied and sides naming later faces drop by one; no edge is deleted. The face stays
  // alive with a null body link. False (nothing changed) for a bad index.
  bool EraseFace(int index);
  // Removes edge index and the coedges its sides still bind (the loop closes over each: the
  // predecessor's successor becomes the coedge after it); later edges and every coedge's edge
  // index above it drop by one, a coedge still naming it gets -1. Clear the sides first to keep
  // the coedges. The edge stays alive with a null body link. False for a bad index.
  bool DeleteEdge(int index);
  // Resolves both sides of edge index against the faces (see Numbering); false for a bad index.
  bool ResolveEdge(int index) const;
  // Drops the cached boxes of the body and of every face.
  void SetBox3dState(int state) override;
  void SetBoxState(int state) override;

  // Whole-body operations (brep_whole.cpp, brep_merge.cpp)
  // Appends copies of other's faces (k -> FaceCount() + k) and edges (j -> EdgeCount() + j),
  // shifting their indices and copying properties. The shell flag stays; the tolerance becomes
  // the larger one. other is unchanged. False for null or this.
  bool MergeBody(const CBrepBody* other);
  // Faces merge when they share an edge, lie on one surface within (dist, angle) and their
  // outward normals agree, and when the result is one outer loop with its holes; the shared
  // edges go. Planes merge whatever their frames (a plane seen from its back, with the other
  // sense, included): the other face's pcurves are carried into the survivor's (u, v) by the
  // affine map between the frames, which must keep its arcs arcs. Other surfaces must share
  // their parameterisation up to a shift of (u, v): the shift that carries the shared edge's
  // pcurves onto each other must give the same points and normals over both faces (cylinders
  // and cones of one axis and directrix circle, whatever their origins along the axis; not two
  // cylinders whose seams lie at different angles). Edges merge when they run between the
  // same two faces, meet at an end used by no other edge (they follow each other in both faces
  // at that joint), and continue each other (collinear lines, co-circular arcs in one plane;
  // other curves, and seams, are left as they are). In both, the lower index survives and
  // keeps its properties, indices are compacted and orphans purged. Faces without a surface or
  // with a coedge without a curve are left alone. dist is at least the body's tolerance. True
  // when something merged.
  bool MergeFaces(double dist, double angle, CTopolTrack* track = nullptr) override;
  bool MergeEdges(double dist, double angle, CTopolTrack* track = nullptr) override;
  // A rigid motion, a reflection included (which toggles every face's sense); surfaces and edge
  // curves are mapped once each, pcurves and properties stay. Refused (false, unchanged) for a
  // linear part that is not orthogonal within 1e-9.
  bool Transform(const CMatrix4<double>& m) override;
  bool Translate(const CVec3<double>& v) override;
  // New bodies (owned by the caller), one per set of faces connected through shared edges,
  // ordered by their lowest face index; each keeps the relative order of its faces and edges,
  // their properties and the flags. An empty body gives none. The second form gives, per piece,
  // the source face and edge indices.
  static bool DecomposedIntoConnectedBodys(const CBrepBody* body, std::vector<CBrepBody*>& pieces);
  static bool DecomposedIntoConnectedBodys(const CBrepBody* body, std::vector<CBrepBody*>& pieces,
                                           std::vector<std::vector<int>>& faceSources,
                                           std::vector<std::vector<int>>& edgeSources);
  // Total face area (mm^2), by quadrature on our own faces.
  double SurfaceArea() const;
  // Signed enclosed volume (mm^3) by the divergence theorem on our own faces.
  double Volume() const;
  // Every face lies on a plane.
  bool AllPlanes() const;

  // Measures
  bool IsEmpty() const override { return m_faces.empty(); }
  bool IsClosed() const override;
  // The tight box: the edge curves' boxes, plus sampled boxes of faces on surfaces other than
  // planes, cylinders and cones. Cached.
  CBox3<double> Box() const override;

  // Tolerance and repair (brep_whole.cpp)
  // max(g_DistEpsilon, largest pcurve-image-to-edge distance, largest 3-D gap between
  // consecutive coedges); stored as DistEpsilon.
  double CalDisEpsilon() override;
  // Re-resolves every index, snaps edge ends lying within the tolerance of a common vertex,
  // recomputes the tolerance; true when 0x101F then holds.
  bool FixBREP();
  // Sets each surface's range to its face's (u, v) box; the parameterisation never moves.
  void ShrinkSurfaces();

  // Validity (brep_validity.cpp): the mask bits above.
  bool IsValid(int mask, std::ostream* stream = nullptr, void* reserved = nullptr) const override;
  bool IsStrictlyValid(std::ostream* stream = nullptr) const override;

  // A clone; a track gets the identity conversion.
  CBrepBody* CreateBrepBody(CTopolTrack* track) const override;
  using CBody::CreateBrepBody;

 private:
  friend class CFace;
  friend class CEdge;
  // Validity of one face of this body with the body's tolerances.
  bool CheckFace(const CFace& face, int mask, std::ostream* stream) const;
  // IsValid; volume, when given, receives the enclosed volume where 0x1000 computed it (NaN
  // where it did not).
  bool CheckBody(int mask, std::ostream* stream, double* volume) const;
  // Merges the two faces of edge e into the lower-indexed one when they qualify; sources
  // follow the faces.
  bool MergeFacesAcross(int e, double dist, double angle,
                        std::vector<std::vector<int>>& faceSources);
  // Removes the orphan edges in one pass; sources (per edge) follow the kept edges.
  void PurgeOrphans(std::vector<std::vector<int>>& sources);

  std::vector<CRefPtr<CFace>> m_faces;
  std::vector<CRefPtr<CEdge>> m_edges;
  mutable CBox3<double> m_box;
};

}  // namespace ormo
