#pragma once

// Intersections of curves, surfaces and faces, and their result records.
//
// Every intersector is a local object. Its tolerances are public fields, set from the kernel's
// globals at construction and changed directly or through the setters:
//   m_distEpsilon      points closer than this meet (mm); default g_DistEpsilon
//   m_angleEpsilon     directions closer than this angle are tangent (radians); g_AngleEpsilon
//   m_parallelEpsilon  lines whose unit directions have a cross product below this are parallel
//                      (the sine of the angle); default g_ParallelEpsilon
//
// Results are singly linked lists of records allocated by the intersector. A list belongs to
// the caller and is released with the intersector's matching Clear... function (a static
// member, so any intersector or the class name may call it); null means "no intersection".
// Records are plain structs whose fields callers read and write.
//
// Kinds and order, one rule for every list:
//   CCurvCurvInt, CCurve3dInt  kind 0 a point {t1, point1, t2, point2};
//                              kind 1 an overlap {t1 .. t1End on the first curve, t2 .. t2End
//                              the matching parameters on the second, point1 and point2 at the
//                              overlap's start}. t1 < t1End always; t2End < t2 when the curves
//                              run opposite ways. Records by increasing t1.
//   CCurvSurfInt               kind 0 a hit {t, (u, v), point}; kind 1 an overlap: the curve
//                              lies in the surface from t to tEnd, (u, v) and point at t, (uEnd,
//                              vEnd) at tEnd. Records by increasing curve parameter.
//   CSurfSurfInt, CFaceFaceInt kind 0 a curve {curve, pcurve1, pcurve2}; kind 1 a contact
//                              that gives no usable curve (coincident surfaces, a tangency that
//                              is not a line); kind 2 an isolated point {point, uv1, uv2}.
//                              Curve records first, by decreasing 3-D length (ties by the
//                              smaller start point, x then y then z), then points, then
//                              contacts.
//
// Parameters are always the kernel's own: curve parameters of the curves given, (u, v) of the
// surfaces given (plane: origin + u·X + v·Y; cylinder and cone: u along the directrix, v the
// height along the axis), whatever algorithm ran underneath. Curves and surfaces are taken
// within their parameter ranges, within m_distEpsilon at the ends; ranges of +-1e100 stand for
// unbounded carriers. Results do not depend on the order in which the objects sit in memory.
//
// Result geometry keeps its type where the geometry allows: two planes meet in a CLine3d whose
// pcurves are CLine2d; a plane across the axis of a cylinder or cone meets it in a
// CPlaneCurve3d over a CArc2d, with a CLine2d (constant v) on the quadric; a plane along a
// ruling meets it in a CLine3d. Other curves are CPlaneCurve3d over an ellipse or NURBS
// curves.
//
// Nothing throws: bad input (null, NaN, degenerate geometry) gives an empty list.
#include <set>

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CCurve2d;
class CCurve3d;
class CSurface;
class CFace;

// One meeting of two planar curves.
struct CCurvCurvInt {
  int kind = 0;          // 0 a point, 1 an overlap
  double t1 = 0;         // parameter on the first curve (an overlap's start)
  double t1End = 0;      // an overlap's end on the first curve; = t1 for a point
  CVec2<double> point1;  // the first curve's point at t1
  double t2 = 0;         // parameter on the second curve at the point of t1
  double t2End = 0;      // the second curve's parameter at the point of t1End
  CVec2<double> point2;  // the second curve's point at t2
  CCurvCurvInt* next = nullptr;
};

// One meeting of two space curves; the fields of CCurvCurvInt in 3-D.
struct CCurve3dInt {
  int kind = 0;
  double t1 = 0;
  double t1End = 0;
  CVec3<double> point1;
  double t2 = 0;
  double t2End = 0;
  CVec3<double> point2;
  CCurve3dInt* next = nullptr;
};

// One meeting of a space curve and a surface.
struct CCurvSurfInt {
  int kind = 0;     // 0 a hit, 1 the curve lies in the surface from t to tEnd
  double t = 0;     // parameter on the curve
  double tEnd = 0;  // end of an overlap; = t for a hit
  double u = 0;     // surface parameters of the point at t
  double v = 0;
  double uEnd = 0;  // surface parameters at tEnd
  double vEnd = 0;
  CVec3<double> point;  // the curve's point at t
  CCurvSurfInt* next = nullptr;
};

// One branch of the intersection of two surfaces (or two faces).
//
// The three curves are each held by one reference: ClearSurfSurfInt Unref()s them and never
// deletes them directly. A caller that takes a curve out for good Ref()s it (or clones it);
// a caller that builds records of its own stores curves through SetCurves, which takes the
// references, so that a curve handed both to a record and to an edge is not released twice.
struct ORMO_KERNEL_API CSurfSurfInt {
  int kind = 0;                 // 0 a curve, 1 a contact without a usable curve, 2 a point
  CCurve3d* curve = nullptr;    // the 3-D intersection curve (kind 0)
  CCurve2d* pcurve1 = nullptr;  // the same as a curve in the first surface's (u, v)
  CCurve2d* pcurve2 = nullptr;  // the same in the second surface's (u, v)
  CVec3<double> point;          // the point of a kind-2 record
  CVec2<double> uv1;            // its parameters on the first surface
  CVec2<double> uv2;            // and on the second
  CSurfSurfInt* next = nullptr;

  CSurfSurfInt() = default;
  CSurfSurfInt(const CSurfSurfInt&) = delete;
  CSurfSurfInt& operator=(const CSurfSurfInt&) = delete;

  // Stores the three curves (any may be null), taking a reference on each and letting go of
  // those held before.
  void SetCurves(CCurve3d* c3, CCurve2d* p1, CCurve2d* p2);
  // Reverses the 3-D curve and both pcurves together.
  void Reverse();
};

// Face intersections use the surface record; the curves are trimmed to both faces.
using CFaceFaceInt = CSurfSurfInt;

// A planar curve prepared for repeated intersection: its box and its pieces are computed once.
// The wrapper refers to the curve, which must outlive it. Released with Release().
class ORMO_KERNEL_API CIntCurve2d {
 public:
  explicit CIntCurve2d(const CCurve2d* curve);
  virtual ~CIntCurve2d();
  CIntCurve2d(const CIntCurve2d&) = delete;
  CIntCurve2d& operator=(const CIntCurve2d&) = delete;

  // Deletes the wrapper; the argument is kept for the callers' form and has no other effect.
  virtual void Release(int flag = 1);
  const CCurve2d* GetCurve() const { return m_curve; }
  // The curve's box over its range, computed once.
  const CBox2<double>& Box() const { return m_box; }

 private:
  const CCurve2d* m_curve;
  CBox2<double> m_box;
};

// A new wrapper of the curve; null for a null curve.
ORMO_KERNEL_API CIntCurve2d* buildIntCurve2d(const CCurve2d* curve);

// A space curve held by a surface wrapper (its boundary curves).
class ORMO_KERNEL_API CIntCurve3d {
 public:
  // Takes over the curve.
  explicit CIntCurve3d(CCurve3d* curve);
  virtual ~CIntCurve3d();
  CIntCurve3d(const CIntCurve3d&) = delete;
  CIntCurve3d& operator=(const CIntCurve3d&) = delete;

  virtual void Release(int flag = 1);
  // The wrapper's curve; it lives as long as the wrapper: callers clone it to keep it.
  CCurve3d* GetCurve() const { return m_curve; }

 private:
  CCurve3d* m_curve;
};

// A surface prepared for sampling and boundary queries. It refers to the surface, which must
// outlive it. Released with Release().
class ORMO_KERNEL_API CIntSurface {
 public:
  explicit CIntSurface(const CSurface* surface);
  virtual ~CIntSurface();
  CIntSurface(const CIntSurface&) = delete;
  CIntSurface& operator=(const CIntSurface&) = delete;

  virtual void Release(int flag = 1);
  const CSurface* GetSurface() const { return m_surface; }

  // Fills u and v with the parameter values at which the surface must be sampled so that the
  // triangles of the grid stay within chordTol (mm) of the surface and neighbouring triangles
  // turn by no more than angleTol (radians). Both sets hold the range ends. False for a
  // surface without a finite range, or a tolerance that is not a positive finite number (the
  // sets are left as they were).
  bool GetSampleParams(double chordTol, double angleTol, std::set<double>& u,
                       std::set<double>& v) const;

  // The boundary curves of the parameter rectangle, owned by the wrapper:
  //   k = 0: v = vmin, u increasing;   1: u = umin, v increasing;
  //   k = 2: v = vmax, u increasing;   3: u = umax, v increasing.
  // Null for another k. The curves keep the types of the surface's iso-curves (lines on planes
  // and rulings, plane curves at constant height on cylinders and cones, NURBS otherwise).
  CIntCurve3d* BoundaryCurve(int k);

 private:
  const CSurface* m_surface;
  CIntCurve3d* m_boundary[4] = {nullptr, nullptr, nullptr, nullptr};
};

// A new wrapper of the surface; null for a null surface.
ORMO_KERNEL_API CIntSurface* buildIntSurface(const CSurface* surface);

// The tolerance fields shared by the intersectors.
struct ORMO_KERNEL_API CIntersectTolerance {
  CIntersectTolerance();

  double m_distEpsilon;
  double m_angleEpsilon;
  double m_parallelEpsilon;

  void SetDistEpsilon(double d) { m_distEpsilon = d; }
  void SetAngleEpsilon(double a) { m_angleEpsilon = a; }
  void SetParallelEpsilon(double p) { m_parallelEpsilon = p; }
  double GetDistEpsilon() const { return m_distEpsilon; }
  double GetAngleEpsilon() const { return m_angleEpsilon; }
  double GetParallelEpsilon() const { return m_parallelEpsilon; }
};

// Curve/curve intersections. Lines and arcs meet exactly in closed form; other planar curves
// and space curves other than lines go through the general solver. Returns the number of
// records put in *list (0 and null when the curves do not meet or an argument is null).
class ORMO_KERNEL_API CCurvCurvIntersector : public CIntersectTolerance {
 public:
  int Intersect(const CCurve2d* c1, const CCurve2d* c2, CCurvCurvInt** list);
  int Intersect(const CIntCurve2d* c1, const CIntCurve2d* c2, CCurvCurvInt** list);
  int Intersect(const CCurve3d* c1, const CCurve3d* c2, CCurve3dInt** list);

  static void ClearCurvCurvInt(CCurvCurvInt* list);
  static void ClearCCurve3dInt(CCurve3dInt* list);
};

// Curve/surface intersections: the curve within its range against the surface within its
// parameter ranges (the untrimmed surface, not a face). Lines against planes, cylinders and
// cones are solved in closed form, other curves against planes by their signed distance, and
// everything else by the general solver.
class ORMO_KERNEL_API CCurvSurfIntersector : public CIntersectTolerance {
 public:
  int Intersect(const CCurve3d* curve, const CSurface* surface, CCurvSurfInt** list);

  static void ClearCurvSurfInt(CCurvSurfInt* list);
};

// Surface/surface intersections, within both parameter ranges. Plane/plane and plane/cylinder
// or plane/cone over circles are solved in closed form; every other pair goes through the
// general solver. Results are clipped to the parameter boxes of both surfaces; an unbounded
// direction (a range beyond +-1e50) is clipped to ten times the box of the bounded operands,
// or, when both are unbounded, left at +-1e100 about the point of the result nearest to the
// surfaces' origins.
class ORMO_KERNEL_API CSurfSurfIntersector : public CIntersectTolerance {
 public:
  int Intersect(const CSurface* s1, const CSurface* s2, CSurfSurfInt** list);

  // Trims the kind-0 records of a list made for (s1, s2) to the parameter boxes of both
  // surfaces (a curve leaving and re-entering them gives one record per piece), dropping those
  // that vanish and the points (kind 2) outside either box; contacts stay. The list is
  // re-ordered by the rule above. False when no kind-0 record remains.
  bool TrimBounds(const CSurface* s1, const CSurface* s2, CSurfSurfInt** list);

  static void ClearSurfSurfInt(CSurfSurfInt* list);
};

// Face/face intersections: the surfaces' intersection trimmed to the parts inside both faces.
// The list is non-empty exactly when the faces meet.
class ORMO_KERNEL_API CFaceFaceIntersector : public CIntersectTolerance {
 public:
  int Intersect(const CFace* f1, const CFace* f2, CFaceFaceInt** list);

  static void ClearFaceFaceInt(CFaceFaceInt* list);
};

}  // namespace ormo
