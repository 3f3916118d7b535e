#pragma once

#include <array>
#include <iosfwd>
#include <map>
#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/plane_coef.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

// The body kinds other than CBrepBody: polyhedra (planar facets with straight edges), cuboids
// and straight extrusions of a planar polygon. Each answers the CBody operations natively where
// that is cheap (Box, IsEmpty, IsClosed, Transform, Clone) and otherwise through its B-rep
// (CreateBrepBody: a new body owned by the caller). Lengths in mm; released with Free().

class CPolyhedralFace;
class CPolyhedralLoop;
class CPolyhedronBody;

// A vertex of a polyhedral body: a point and its own distance tolerance.
class ORMO_KERNEL_API CPolyhedralVertex : public CTopology {
 public:
  explicit CPolyhedralVertex(const CVec3<double>& point) : m_point(point) {}
  const CVec3<double>& Point() const { return m_point; }
  void SetPoint(const CVec3<double>& p) { m_point = p; }
  // The vertex's own tolerance (mm); 0 until set. AddVertex merges within
  // max(body tolerance, this).
  double GetDistEpsilon() const { return m_distEps; }
  void SetDistEpsilon(double tol);
  // Position in the body's vertex list.
  int GetIndex() const { return m_index; }

 private:
  friend class CPolyhedronBody;
  CVec3<double> m_point;
  double m_distEps = 0.0;
  int m_index = -1;
  CPolyhedronBody* m_body = nullptr;
};

// A directed edge of one facet loop, from its start vertex to its end vertex. The vertices
// belong to the body; the edge refers to them. Its twin is the edge of the neighbouring facet
// that runs the other way (SetTwinEdges).
class ORMO_KERNEL_API CPolyhedralEdge : public CTopology {
 public:
  CPolyhedralEdge(CPolyhedralVertex* start, CPolyhedralVertex* end) : m_start(start), m_end(end) {}
  CPolyhedralVertex* GetStartVertex() const { return m_start; }
  CPolyhedralVertex* GetEndVertex() const { return m_end; }
  void SetStartVertex(CPolyhedralVertex* v) { m_start = v; }
  void SetEndVertex(CPolyhedralVertex* v) { m_end = v; }
  CPolyhedralEdge* GetTwinEdge() const { return m_twin; }
  void SetTwinEdge(CPolyhedralEdge* twin) { m_twin = twin; }
  CPolyhedralLoop* Loop() const { return m_loop; }

 private:
  friend class CPolyhedralLoop;
  CPolyhedralVertex* m_start;
  CPolyhedralVertex* m_end;
  CPolyhedralEdge* m_twin = nullptr;
  CPolyhedralLoop* m_loop = nullptr;
};

// A closed loop of edges of one facet; edge i ends where edge i + 1 starts.
class ORMO_KERNEL_API CPolyhedralLoop : public CTopology {
 public:
  // Appends edge (taken over); returns its index, -1 for null.
  int AddEdge(CPolyhedralEdge* edge);
  int EdgeCount() const { return static_cast<int>(m_edges.size()); }
  CPolyhedralEdge* GetEdge(int index) const;
  CPolyhedralFace* Face() const { return m_face; }

 private:
  friend class CPolyhedralFace;
  friend class CPolyhedronBody;
  std::vector<CRefPtr<CPolyhedralEdge>> m_edges;
  CPolyhedralFace* m_face = nullptr;
};

// A planar facet: an outer loop, counter-clockwise seen from outside, then holes.
class ORMO_KERNEL_API CPolyhedralFace : public CTopology {
 public:
  // Appends a new empty loop and returns it.
  CPolyhedralLoop* AddLoop();
  // Appends loop (taken over); returns its index, -1 for null.
  int AddLoop(CPolyhedralLoop* loop);
  int LoopCount() const { return static_cast<int>(m_loops.size()); }
  CPolyhedralLoop* GetLoop(int index) const;
  // The facet's plane with a unit normal pointing out of the body (CalFacesPlaneCoef).
  const CPlaneCoef& GetPlaneCoef() const { return m_plane; }
  void SetPlaneCoef(const CPlaneCoef& plane) { m_plane = plane; }
  int GetIndex() const { return m_index; }

 private:
  friend class CPolyhedronBody;
  std::vector<CRefPtr<CPolyhedralLoop>> m_loops;
  CPlaneCoef m_plane;
  int m_index = -1;
};

// A body of planar facets. Type 1301.
//
// Vertices merge: AddVertex returns the existing vertex when the point lies within
// max(body tolerance, that vertex's tolerance) of one already added. Facets are built loop by
// loop from edges between those vertices; SetTwinEdges pairs each edge with the edge of another
// facet running the other way, and CalFacesPlaneCoef fits the facets' planes. The body must
// pass IsStrictlyValid (every edge paired, planar facets, positive volume) to be usable.
// CreateBrepBody: one face per facet in facet order (a plane through the facet), edges by
// first use; a track records facet i for face i.
class ORMO_KERNEL_API CPolyhedronBody : public CBody {
 public:
  CPolyhedronBody();
  // A body with an n-sided bottom and top joined by n side faces; the arguments in this order:
  // count, top corners, bottom corners, both counter-clockwise seen from above. Facets: bottom,
  // top, then side i over bottom edge i -> i + 1.
  CPolyhedronBody(int n, const CVec3<double>* top, const CVec3<double>* bottom);
  // A deep copy.
  CPolyhedronBody(const CPolyhedronBody& other);
  CPolyhedronBody& operator=(const CPolyhedronBody&) = delete;
  ~CPolyhedronBody() override;
  int Type() const override { return kBodyPolyhedron; }
  CPolyhedronBody* Clone() const override;

  // Vertices
  // Keeps vertex lookup fast; AddVertex keeps the index current afterwards.
  void BuildVertexKDTree();
  // The vertex at point: an existing one within the tolerance, or a new one.
  CPolyhedralVertex* AddVertex(const CVec3<double>& point);
  int VertexCount() const { return static_cast<int>(m_vertices.size()); }
  CPolyhedralVertex* GetVertex(int index) const;

  // Facets
  // Appends a new empty facet and returns it.
  CPolyhedralFace* AddFace();
  // Appends face (taken over); returns its index, -1 for null.
  int AddFace(CPolyhedralFace* face);
  int FaceCount() const { return static_cast<int>(m_faces.size()); }
  CPolyhedralFace* GetFace(int index) const;

  // Pairs each edge with the edge of another facet from its end to its start. False when
  // strict and some edge stays unpaired (the pairs found are kept either way).
  bool SetTwinEdges(bool strict);
  // Fits each facet's plane (unit normal, oriented by the facet's outer loop); normalize is
  // accepted for the callers' form (the normal is always unit). False when a facet has no
  // plane.
  bool CalFacesPlaneCoef(bool normalize);

  // CBody
  CBox3<double> Box() const override;
  bool IsEmpty() const override { return m_faces.empty(); }
  bool IsClosed() const override;
  bool IsStrictlyValid(std::ostream* stream = nullptr) const override;
  bool Transform(const CMatrix4<double>& m) override;
  CBrepBody* CreateBrepBody(CTopolTrack* track) const override;
  using CBody::CreateBrepBody;

 private:
  std::vector<CRefPtr<CPolyhedralVertex>> m_vertices;
  std::vector<CRefPtr<CPolyhedralFace>> m_faces;
  // Indexes vertex v in the cube of side m_cell that holds it.
  void IndexVertex(CPolyhedralVertex* v);

  // Vertex lookup: the vertices by the cube of side m_cell (mm, at least the largest merging
  // distance) they lie in, so that a point's partners lie in the 27 cubes around its own.
  std::map<std::array<long long, 3>, std::vector<CPolyhedralVertex*>> m_cells;
  double m_cell = 0.0;
  double m_vertexReach = 0.0;  // the largest vertex tolerance

  friend class CPolyhedralVertex;
};

// A box: a frame and its extents along the frame's axes (one corner at the frame's origin).
// Type 1302. CreateBrepBody faces: bottom, top, then the sides over the base edges 0->1, 1->2,
// 2->3, 3->0 (base corners o, o + sx X, o + sx X + sy Y, o + sy Y). Transform keeps it a cuboid
// (a reflection makes the frame left-handed, which the B-rep orients).
class ORMO_KERNEL_API CCuboidBody : public CBody {
 public:
  // An axis-aligned box in the frame: corner at its origin, extents size along X, Y, Z.
  CCuboidBody(const CCoord3<double>& frame, const CVec3<double>& size);
  // From 8 corners: bottom 0..3 then top 4..7 in the same order. Corner 0 is the origin and
  // 0->1, 0->3, 0->4 the axes; corners that do not form a box make a body that fails IsValid.
  explicit CCuboidBody(const CVec3<double>* corners8);
  // The axis-aligned box.
  explicit CCuboidBody(const CBox3<double>& box);
  int Type() const override { return kBodyCuboid; }
  CCuboidBody* Clone() const override;

  const CCoord3<double>& Frame() const { return m_frame; }
  const CVec3<double>& Size() const { return m_size; }
  // The 8 corners in the constructor's order.
  std::vector<CVec3<double>> Corners() const;
  double Volume() const;

  CBox3<double> Box() const override;
  bool IsEmpty() const override { return false; }
  bool IsClosed() const override { return true; }
  bool IsValid(int mask, std::ostream* stream = nullptr, void* reserved = nullptr) const override;
  bool Transform(const CMatrix4<double>& m) override;
  CBrepBody* CreateBrepBody(CTopolTrack* track) const override;
  using CBody::CreateBrepBody;

 private:
  CCoord3<double> m_frame;
  CVec3<double> m_size;
  std::vector<CVec3<double>> m_corners;  // as given by the 8-corner form, else empty
};

// A polygon in a frame's XY plane extruded along the frame's Z by height. Type 1303.
// The frame's Z need not be normal to its XY plane: the volume is |area| * |height| *
// |Z . (X x Y)|, the area taken in the frame's XY coordinates. CreateBrepBody faces: 0 the base
// (sense false for an upward extrusion), 1 the top, then one side per coedge, loop by loop.
class ORMO_KERNEL_API CExtrudedBody : public CBody {
 public:
  // callerKeeps true: the body stores its own copy and the section stays the caller's; false:
  // the body takes the polygon over and releases it.
  CExtrudedBody(const CCoord3<double>& frame, double height, CPolygon* polygon, bool callerKeeps);
  CExtrudedBody(const CExtrudedBody& other);
  int Type() const override { return kBodyExtruded; }
  CExtrudedBody* Clone() const override;

  const CCoord3<double>& Frame() const { return m_frame; }
  double Height() const { return m_height; }
  const CPolygon* Section() const { return m_polygon.Get(); }
  double Volume() const;

  CBox3<double> Box() const override;
  bool IsEmpty() const override;
  bool IsClosed() const override { return !IsEmpty(); }
  bool Transform(const CMatrix4<double>& m) override;
  CBrepBody* CreateBrepBody(CTopolTrack* track) const override;
  using CBody::CreateBrepBody;

 private:
  CCoord3<double> m_frame;
  double m_height;
  CRefPtr<CPolygon> m_polygon;
};

}  // namespace ormo
