#pragma once

#include <iosfwd>
#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/topology.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

// Planar topology: coedges on 2-D curves, chains of coedges, closed loops and polygons (ordered
// lists of loops). A face (brep.h) is a polygon in its surface's (u, v) plane.
//
// Units and orientation. Coordinates in mm (or the surface's parameters for a face). Areas are
// signed, counter-clockwise positive. A polygon's outer loops run counter-clockwise and its holes
// clockwise; the loop added first is the outer one, and further outer loops (islands) are
// allowed. ClockSign is +1 counter-clockwise, -1 clockwise and 0 for an open, undetermined or
// zero-area chain (|area| <= 1e-12 of the squared box diagonal).
//
// Ownership. The last bool of every form that adds a curve is `copy`: true stores a clone of the
// caller's curve (the caller keeps and releases its own), false takes the curve over by holding
// a counted reference, so a curve appended to two lists with false stays usable in both.
// AddCoedge, InsertCoedge, AddCoedgeList and CPolygon::AddLoop(loop, true) take their argument.
// Detached coedges and loops and replaced curves stay alive, with null back links, until the
// top-level owner is released (see CTopology). Every coedge the kernel creates is a CCoedgeEx.
//
// Navigation is cyclic: the last coedge's next is the first, and a one-coedge loop is its own
// successor. A bad index gives null or false and changes nothing.
//
// Tolerances. The loop tolerance (CalDistEpsilon) is the largest gap between consecutive
// coedges, floored at g_DistEpsilon; closure and connection tests use it. A tolerance of 0 means
// the relative tolerance of tolerance.h.

class CCoedgeList;
class CLoop;
class CLoopEx;
class CPolygon;
class CFace;
class CEdge;
class CBrepBody;

// One 2-D curve of a chain. Move and Reverse act on the curve in place.
class ORMO_KERNEL_API CCoedge : public CTopology {
 public:
  CCoedge();
  // A coedge on curve: copy true keeps its own clone, false takes curve over. Null allowed.
  CCoedge(CCurve2d* curve, bool copy);
  // A detached deep copy (the curve cloned).
  CCoedge(const CCoedge& other);
  CCoedge& operator=(const CCoedge&) = delete;
  ~CCoedge() override;
  virtual CCoedge* Clone() const;

  // The 2-D curve (in a face: in the surface's (u, v)).
  CCurve2d* Curve() const { return m_curve.Get(); }
  // Takes over curve; the old one is kept alive by the keeper. SetCurve(Curve()) does nothing.
  void SetCurve(CCurve2d* curve);
  // End points of the curve; (0, 0) without a curve.
  CVec2<double> StartPoint() const;
  CVec2<double> EndPoint() const;

  // The list holding this coedge, null once detached.
  CCoedgeList* List() const { return m_list; }
  // Position in the list, current after every insert and delete; -1 when detached.
  int GetIndex() const { return m_index; }
  virtual CCoedge* GetNextCoedge() const;
  virtual CCoedge* GetPrevCoedge() const;

  // Translates the curve in its plane.
  virtual void Move(const CVec2<double>& v);
  // Reverses the curve (a CCoedgeEx also toggles its same-direction flag).
  virtual void Reverse();

 protected:
  CTopology* Owner() const override;

 private:
  friend class CCoedgeList;
  CRefPtr<CCurve2d> m_curve;
  CCoedgeList* m_list = nullptr;
  int m_index = -1;
};

// A coedge of a face: its curve in the surface's (u, v), the index of its edge in the body and
// whether the curve's image runs along the edge's 3-D curve.
//
// Edge index: negative means none; -1 (and 0 before the edge exists) serve as placeholders.
// Nothing is checked when it is set: the edge may be added later.
class ORMO_KERNEL_API CCoedgeEx : public CCoedge {
 public:
  CCoedgeEx();
  CCoedgeEx(CCurve2d* curve, bool copy);
  CCoedgeEx(CCurve2d* curve, int edgeIndex, bool sameDir, bool copy);
  // A detached deep copy; a plain coedge gives edge -1, same direction true.
  explicit CCoedgeEx(const CCoedge& other);
  CCoedgeEx(const CCoedgeEx& other);
  CCoedgeEx* Clone() const override;

  int GetEdgeIndex() const { return m_edgeIndex; }
  void SetEdgeIndex(int index) { m_edgeIndex = index; }
  bool GetEdgeSameDir() const { return m_sameDir; }
  void SetEdgeSameDir(bool sameDir) { m_sameDir = sameDir; }
  void Reverse() override;

  // The loop holding this coedge, null once detached or in a plain list.
  CLoopEx* Loop() const;
  // The face, body and edge reached through the back links; null where a link is missing.
  CFace* Face() const;
  CBrepBody* Body() const;
  CEdge* Edge() const;
  // The coedge on the other side of the edge, or null. For a seam or a zero-length edge used
  // twice by one loop it is the other coedge of that loop.
  CCoedgeEx* GetTwinCoedge() const;
  // Face index, loop index and coedge position, in that order (the name lists them the other
  // way round); each -1 where it is not known.
  void GetIndexOfEdgeLoopFace(int& face, int& loop, int& coedge) const;

 private:
  int m_edgeIndex = -1;
  bool m_sameDir = true;
};

// A chain of coedges. An open chain is closed by its chord for Area.
class ORMO_KERNEL_API CCoedgeList : public CTopology {
 public:
  // The edge side bound to a coedge, as a face records it before the coedge moves and restores
  // it afterwards (see InsertAt).
  struct SideBinding {
    const void* body = nullptr;  // the body of the face the coedge came from
    int edge = -1;               // the edge whose side named the coedge
    int side = -1;               // that side, 0 or 1
  };

  CCoedgeList();
  // The open chain of lines through the n points.
  CCoedgeList(const CVec2<double>* points, int n);
  // A deep copy: coedges and curves cloned, same run-time class of coedge.
  CCoedgeList(const CCoedgeList& other);
  CCoedgeList& operator=(const CCoedgeList&) = delete;
  ~CCoedgeList() override;
  // A deep copy that the caller may modify and release.
  virtual CCoedgeList* Clone() const;

  // Building. Each returns the new coedge's position, or -1 (null argument, bad index).
  // AddCoedge and InsertCoedge given a coedge that a list holds move it: it is taken out of
  // that list first, and moving within one body it keeps its edge side (brep.h).
  int AddCurve(CCurve2d* curve, bool copy);
  int AddCoedge(CCoedge* coedge);
  // Moves every coedge of list to the end of this one and takes the emptied list over.
  int AddCoedgeList(CCoedgeList* list);
  // Inserts before index; index == CoedgeCount() appends.
  int InsertCurve(int index, CCurve2d* curve, bool copy);
  int InsertCoedge(int index, CCoedge* coedge);
  // Removes the coedge; later coedges shift down. The coedge stays alive with the keeper.
  bool DeleteCoedge(int index);
  // Detaches every coedge. The coedges (and their curves) are released with the keeper; the
  // flags are accepted for the callers' forms and do not change that.
  void Clear(bool releaseCoedges = true, bool releaseCurves = true);

  // Navigation
  int CoedgeCount() const { return static_cast<int>(m_coedges.size()); }
  CCoedge* GetCoedge(int index) const;
  CCurve2d* GetCurve(int index) const;
  // Start of the first curve, end of the last; (0, 0) when empty.
  CVec2<double> StartPoint() const;
  CVec2<double> EndPoint() const;
  int IndexOf(const CCoedge* coedge) const;

  // Editing
  // Reverses the order and every curve.
  virtual void Reverse();
  void Move(const CVec2<double>& v);

  // Measures
  // The tight box of the curves, cached; SetBox stores the caller's box.
  CBox2<double> Box() const;
  void SetBox(const CBox2<double>& box);
  // Signed area enclosed (open chains closed by the chord), exact for lines, arcs and ellipses.
  double Area() const;
  int ClockSign() const;
  double Length() const;
  // Recomputes the loop tolerance: the largest gap between consecutive coedges (the wrap-around
  // joint included for a loop), floored at g_DistEpsilon.
  double CalDistEpsilon();
  // The last computed loop tolerance; g_DistEpsilon before the first computation.
  double DistEpsilon() const;
  void SetDistEpsilon(double tol) { m_distEps = tol; }
  // Every joint, the last-to-first one included, within the tolerance; false when empty.
  virtual bool IsClosed() const;
  // Consecutive coedges meet within the tolerance (the wrap-around joint not tested).
  virtual bool IsConnected() const;
  // Closed, not self-crossing, non-zero area. One terse line per fault to stream.
  virtual bool IsStrictlyValid(std::ostream* stream = nullptr) const;
  // Verdicts are not cached; kept for the callers' forms.
  void ClearValidStates() {}

 protected:
  CTopology* Owner() const override { return nullptr; }
  // The coedge actually stored for coedge (a loop of a face converts plain coedges).
  virtual CCoedge* Adopt(CCoedge* coedge) { return coedge; }
  // Hooks around edits, for the owner's cross-references.
  virtual void OnCoedgeInserted(int /*index*/) {}
  virtual void OnCoedgeRemoving(int /*index*/) {}
  virtual void OnReversed() {}
  // The binding of a moving coedge: empty for lists outside faces.
  virtual SideBinding BindingOf(int /*index*/) const { return SideBinding(); }
  virtual void Rebind(int /*index*/, const SideBinding& /*binding*/) {}
  // Inserts without retiring anything. A coedge held by a list is taken out of it first; a
  // coedge moving within one body keeps its edge side, which follows it to its new place.
  int InsertAt(int index, CCoedge* coedge);
  // Removes without retiring; the caller keeps the returned coedge alive.
  CRefPtr<CCoedge> RemoveAt(int index);
  void Renumber(int from);

  std::vector<CRefPtr<CCoedge>> m_coedges;
  mutable CBox2<double> m_box;
  double m_distEps = -1.0;

  friend class CPolygon;
  friend class CCoedge;
};

// A closed chain of coedges.
class ORMO_KERNEL_API CLoop : public CCoedgeList {
 public:
  CLoop();
  // The closed loop of lines p_i -> p_(i+1 mod n), in this order.
  CLoop(const CVec2<double>* points, int n);
  CLoop(const CLoop& other);
  CLoop* Clone() const override;

  // Closes the gaps above tol between consecutive curves by trimming or extending both curves
  // to their intersection near the joint, or by moving a line's end onto its neighbour. Never
  // changes the coedge count. True when every gap is then within max(tol, g_DistEpsilon); the
  // loop tolerance is recomputed.
  bool Repair(double tol);
  // Arcs of one centre and radius that make one full circle.
  bool IsCircle() const;
  // Four lines, each turning by a right angle (within angleTol, radians) to the next, closed.
  bool IsRectangle(double angleTol) const;

  // The polygon holding the loop, null when free-standing or detached.
  CPolygon* Polygon() const { return m_polygon; }
  // Position in the polygon; -1 when free-standing or detached.
  int GetIndex() const { return m_index; }

 protected:
  CTopology* Owner() const override;
  void OnCoedgeInserted(int index) override;
  void OnCoedgeRemoving(int index) override;
  void OnReversed() override;
  SideBinding BindingOf(int index) const override;
  void Rebind(int index, const SideBinding& binding) override;

 private:
  friend class CPolygon;
  CPolygon* m_polygon = nullptr;
  int m_index = -1;
};

// A loop of a face: every coedge is a CCoedgeEx.
class ORMO_KERNEL_API CLoopEx : public CLoop {
 public:
  CLoopEx();
  // Copies a plain loop, converting its coedges (edge -1, same direction true).
  explicit CLoopEx(const CLoop& other);
  CLoopEx(const CLoopEx& other);
  CLoopEx* Clone() const override;

  // Appends a coedge that runs along edge edgeIndex of the body (sameDir true: with the edge's
  // direction) on curve (copy as above). The edge may not exist yet. Returns the position.
  int AddCurve(CCurve2d* curve, int edgeIndex, bool sameDir, bool copy);
  using CCoedgeList::AddCurve;
  CCoedgeEx* GetCoedgeEx(int index) const;
  // The face holding the loop, null when detached or in a plain polygon.
  CFace* Face() const;

 protected:
  CCoedge* Adopt(CCoedge* coedge) override;
};

// An ordered list of loops: the region inside the outer loops and outside the holes.
//
// Positions. The global coedge index runs loop after loop, then coedge after coedge. The curve
// forms take the curve position first and the loop index second.
//
// Validity masks (IsValid). A bit that does not apply passes:
//   0x0001 structure: no null curve, no empty loop, back links right;
//   0x0002 closure: consecutive curves meet within the loop tolerance;
//   0x0008 orientation: loop 0 counter-clockwise; a counter-clockwise loop lies inside an even
//          number of other loops (an island), a hole's clockwise sense is tested by 0x0010;
//   0x0010 simplicity: no loop crosses itself or another loop; every clockwise loop other than
//          loop 0 lies inside a counter-clockwise loop. Decided on the curves, within 1e-9 of
//          the box diagonal: loops may touch (vertices at one place, a vertex or a curve resting
//          on a curve from one side) but not pass over one another there, overlap along more
//          than that tolerance, or meet a neighbouring coedge again away from their joint;
//   0x1000 passes for polygons (it is the closure of a body).
// An empty polygon passes every mask, and so does a tiny valid one.
class ORMO_KERNEL_API CPolygon : public CTopology {
 public:
  CPolygon();
  // One closed loop of lines through the n points.
  CPolygon(const CVec2<double>* points, int n);
  // A deep copy; the loops keep their run-time classes.
  CPolygon(const CPolygon& other);
  CPolygon& operator=(const CPolygon&) = delete;
  ~CPolygon() override;
  virtual CPolygon* Clone() const;

  // Loops
  // takeOver true takes loop (the polygon releases it), false adds a copy. Returns the index.
  // A face given a plain CLoop moves its coedges into a new CLoopEx (plain coedges become
  // CCoedgeEx with edge -1, same direction true); the emptied loop stays with the keeper.
  int AddLoop(CLoop* loop, bool takeOver = true);
  // Appends a new empty loop and returns its index.
  int AddLoop();
  int LoopCount() const { return static_cast<int>(m_loops.size()); }
  CLoop* GetLoop(int index) const;
  // The loop as a CLoopEx, or null (every loop of a face is one).
  CLoopEx* GetLoopEx(int index) const;
  // Replaces loop index by loop (taken over); the old loop stays alive with the keeper.
  // index == LoopCount() appends, so SetLoop(0, loop) also installs the only loop of a polygon
  // whose loops were all deleted.
  bool SetLoop(int index, CLoop* loop);
  // Removes loop index; later loops shift down.
  bool DeleteLoop(int index);
  // Inserts loop (taken over) before index; index == LoopCount() appends. Returns the index.
  // A loop held by a polygon is taken out of it first; moving within one body, its coedges keep
  // their edge sides.
  int InsertLoop(int index, CLoop* loop);
  // Total number of coedges.
  int CoedgeCount() const;
  // Loop and position of global coedge index; false when out of range.
  bool GlobalIndexToLocal(int global, int& loop, int& position) const;

  // Curves by position
  // Appends curve to loop and returns its position, or -1.
  int AddCurve(CCurve2d* curve, int loop, bool copy);
  // Places curve at position in loop, moving later curves on; position == count appends.
  int InsertCurve(int position, CCurve2d* curve, int loop, bool copy);
  bool DeleteCurve(int position, int loop);
  CCurve2d* GetCurve(int position, int loop) const;

  // Editing
  // Reverses every loop.
  virtual void Reverse();
  // Detaches every loop (released with the keeper).
  void Clear(bool release = true);
  void Move(const CVec2<double>& offset);
  // Rotates counter-clockwise by angle (radians) about centre.
  void Rotate(const CVec2<double>& centre, double angle);
  // Applies a 2-D affine map (row-vector convention). Lines and NURBS map exactly; an arc or
  // ellipse under a map that is not a similarity becomes its NURBS form. False (nothing
  // changed) for a singular map or a curve that cannot be mapped.
  bool Transform(const CMatrix3<double>& m);
  // Closes the gaps of every loop (CLoop::Repair); true when every loop is then closed.
  bool Repair(double tol);

  // Measures
  // Signed sum of the loops' areas (holes negative).
  double Area() const;
  // No loop, or no coedge.
  bool IsEmpty() const;
  CBox2<double> Box() const;
  void SetBox(const CBox2<double>& box);
  // Recomputes every loop's tolerance; returns the largest.
  double CalLoopDistEpsilon();
  // The largest loop tolerance; g_DistEpsilon for an empty polygon.
  double DistEpsilon() const;
  // Every curve is a line (type 1).
  bool IsOnlyLines() const;
  // One loop, and it is a rectangle within the angle tolerance (radians).
  bool IsRectangle(double angleTol) const;
  // Empty, or some loop with |area| <= areaTol, or a loop box side under
  // sizeFactor * g_DistEpsilon.
  bool Degenerated(double sizeFactor, double areaTol) const;

  // Validity: the mask bits above. One terse line per fault to stream, nothing when valid.
  virtual bool IsValid(int mask, std::ostream* stream = nullptr, void* reserved = nullptr) const;
  // Every bit, plus a non-zero area per loop. Not cached.
  virtual bool IsStrictlyValid(std::ostream* stream = nullptr) const;
  void ClearValidStates() {}

  // Connected pieces
  // One outer loop with the holes inside it.
  bool IsConnectedPolygon() const;
  // Appends new polygons (owned by the caller), each an outer loop followed by the holes inside
  // it in input order (a hole goes to the smallest outer loop containing it), ordered by their
  // outer loop's input index; loopIndices gets each piece's input loop indices. A connected
  // polygon gives one copy in input loop order. Curves and coedge order never change: copy true
  // clones the curves, false shares them by reference. False for an empty polygon.
  bool CreateConnectedPolygons(std::vector<CPolygon*>& pieces,
                               std::vector<std::vector<int>>& loopIndices, bool copy) const;
  bool CreateConnectedPolygons(std::vector<CPolygon*>& pieces, bool copy) const;

 protected:
  // The loop actually stored for loop (a face converts plain loops into CLoopEx).
  virtual CLoop* AdoptLoop(CLoop* loop) { return loop; }
  virtual CLoop* NewLoop() const;
  // Hooks around edits, for a face's edge slots.
  virtual void OnLoopInserted(int /*index*/) {}
  virtual void OnLoopRemoving(int /*index*/) {}
  // Before loop index is replaced in place (SetLoop): later loops keep their indices.
  virtual void OnLoopReplacing(int /*index*/) {}
  virtual void OnCoedgeInserted(int /*loop*/, int /*position*/) {}
  virtual void OnCoedgeRemoving(int /*loop*/, int /*position*/) {}
  // After a loop's coedge order was reversed (position k moved to n - 1 - k).
  virtual void OnLoopReversed(int /*loop*/) {}
  // The edge side bound to a coedge before it moves, and its restoration at the new place (a
  // face's; see CCoedgeList::SideBinding).
  virtual CCoedgeList::SideBinding BindingOf(int /*loop*/, int /*position*/) const {
    return CCoedgeList::SideBinding();
  }
  virtual void Rebind(int /*loop*/, int /*position*/, const CCoedgeList::SideBinding& /*b*/) {}
  // Takes loop out of the polygon holding it, keeping its coedges' edge sides in bindings.
  static void DetachForMove(CLoop* loop, std::vector<CCoedgeList::SideBinding>& bindings);
  void RebindLoop(int index, const std::vector<CCoedgeList::SideBinding>& bindings);
  void Renumber(int from);
  // Removes loop index without retiring it; the caller keeps the returned loop alive.
  CRefPtr<CLoop> RemoveLoopAt(int index);
  // Checks the planar bits of mask on the loops, with tol as the closure tolerance when > 0.
  bool CheckLoops(int mask, std::ostream* stream, bool strict, double tol) const;

  std::vector<CRefPtr<CLoop>> m_loops;
  mutable CBox2<double> m_box;

  friend class CLoop;
  friend class CCoedgeList;
};

// The polygon placed by the source frame, projected along the target frame's Z into its XY plane
// and expressed in its 2-D coordinates. Lines stay lines; arcs stay arcs between parallel planes
// and become ellipses otherwise. Loops are not re-oriented. Null for a null polygon or a source
// plane perpendicular to the target (within g_ParallelEpsilon). New polygon, owned by the caller.
ORMO_KERNEL_API CPolygon* ProjectPolygon(const CCoord3<double>& source, const CPolygon* polygon,
                                         const CCoord3<double>& target);
// The exact extent of the polygon along x (y), arc extremes included; false for a null or empty
// polygon.
ORMO_KERNEL_API bool ProjectPolygonToXAxis(const CPolygon* polygon, CInterval<double>& extent);
ORMO_KERNEL_API bool ProjectPolygonToYAxis(const CPolygon* polygon, CInterval<double>& extent);

}  // namespace ormo
