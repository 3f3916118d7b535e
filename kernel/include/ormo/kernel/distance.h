#pragma once

// Distance and extremal enquiries on curves and surfaces.
//
// Every search stays within the curve's or surface's parameter range (unlike GetNearestT and
// GetNearestUV, which answer on the unbounded carrier): the nearest point of a segment to a
// point beyond its end is that end. Lengths in mm, parameters the objects' own.
//
// The bool of the enquiry constructors says how the enquiry holds its geometry:
//   true   it keeps its own copy, so it stays valid whatever the caller does with the object
//          afterwards (and never releases the caller's object);
//   false  it borrows the caller's object, which must outlive the enquiry.
// Enquiries are plain objects, created and deleted by the caller. A query that cannot be
// answered (null geometry, NaN point) returns false and leaves the previous answer; before any
// successful query the answers are 0 and the distance is +infinity.
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CCurve2d;
class CCurve3d;
class CSurface;

// The point of a planar curve nearest to a query point.
class ORMO_KERNEL_API CCurve2dMindist {
 public:
  CCurve2dMindist(const CCurve2d* curve, bool keepCopy);
  ~CCurve2dMindist();
  CCurve2dMindist(const CCurve2dMindist&) = delete;
  CCurve2dMindist& operator=(const CCurve2dMindist&) = delete;

  bool SetQueryPoint(const CVec2<double>& p);
  double GetParam() const { return m_t; }
  double GetDistance() const { return m_distance; }
  CVec2<double> GetPoint() const { return m_point; }

 private:
  const CCurve2d* m_curve;
  CCurve2d* m_copy = nullptr;
  double m_t = 0;
  double m_distance;
  CVec2<double> m_point;
};

// The point of a space curve nearest to a query point.
class ORMO_KERNEL_API CCurve3dMindist {
 public:
  CCurve3dMindist(const CCurve3d* curve, bool keepCopy);
  ~CCurve3dMindist();
  CCurve3dMindist(const CCurve3dMindist&) = delete;
  CCurve3dMindist& operator=(const CCurve3dMindist&) = delete;

  bool SetQueryPoint(const CVec3<double>& p);
  double GetParam() const { return m_t; }
  double GetDistance() const { return m_distance; }
  CVec3<double> GetPoint() const { return m_point; }

 private:
  const CCurve3d* m_curve;
  CCurve3d* m_copy = nullptr;
  double m_t = 0;
  double m_distance;
  CVec3<double> m_point;
};

// The point of a surface, within its parameter box, nearest to a query point.
class ORMO_KERNEL_API CSurfaceMindist {
 public:
  CSurfaceMindist(const CSurface* surface, bool keepCopy);
  ~CSurfaceMindist();
  CSurfaceMindist(const CSurfaceMindist&) = delete;
  CSurfaceMindist& operator=(const CSurfaceMindist&) = delete;

  bool SetQueryPoint(const CVec3<double>& p);
  // The (u, v) of the nearest point.
  CVec2<double> GetParam() const { return m_uv; }
  void GetParam(double& u, double& v) const {
    u = m_uv.x;
    v = m_uv.y;
  }
  double GetDistance() const { return m_distance; }
  CVec3<double> GetPoint() const { return m_point; }

 private:
  const CSurface* m_surface;
  CSurface* m_copy = nullptr;
  CVec2<double> m_uv;
  double m_distance;
  CVec3<double> m_point;
};

// A point of a curve that is extremal along a direction, with its value point·direction.
struct ExtremalPoint {
  CVec3<double> point;
  double value = 0;
};

// The points of the curve (within its range) where point·direction is smallest (first) and
// largest (second); the direction need not be unit. Both are overwritten when they are found
// and left as they were otherwise. False for a null or unbounded curve, a zero direction or a
// curve that evaluates to NaN.
ORMO_KERNEL_API bool Curve3dExtremalPoints(const CCurve3d* curve, const CVec3<double>& direction,
                                           ExtremalPoint& first, ExtremalPoint& second);

// The minimum distance between two space curves within their ranges, with the closest points
// q1 on c1 and q2 on c2; tol is the accuracy asked of the distance (0 takes g_DistEpsilon).
// Returns -1 (and leaves q1, q2) for a null curve or a failed search.
ORMO_KERNEL_API double GeometryDistance(const CCurve3d* c1, const CCurve3d* c2, CVec3<double>& q1,
                                        CVec3<double>& q2, double tol);
// The same for planar curves.
ORMO_KERNEL_API double GeometryDistance(const CCurve2d* c1, const CCurve2d* c2, CVec2<double>& q1,
                                        CVec2<double>& q2, double tol);

// Kinds of curvature extrema.
enum EnCurvatureExtremumKind : int {
  kCurvatureInflection = 0,  // the signed curvature changes sign
  kCurvatureMaximum = 1,     // a local maximum of |curvature|
  kCurvatureMinimum = 2,     // a local minimum of |curvature|
  kCurvatureEnd = 3,         // an end of the curve's range
  kCurvatureJump = 4,        // the curvature jumps at a joint (a NURBS knot)
};

// One extremum: the parameter, the signed curvature there (1/mm) and its kind.
struct CurvatureExtremum {
  double t = 0;
  double curvature = 0;
  int kind = kCurvatureEnd;
};

// Appends the curvature extrema of a planar curve to extrema, by increasing parameter: the two
// ends (kind 3; a closed curve's seam is examined as an interior point too), the inflections,
// the local maxima and minima of |curvature|, and the jumps at joints. Curves of constant
// curvature (lines, arcs) have their ends only. tol is the accuracy of the parameters (length
// along the curve; 0 takes g_DistEpsilon). False for a null curve or an unbounded range.
ORMO_KERNEL_API bool CurvatureExtremals(const CCurve2d* curve, double tol,
                                        std::vector<CurvatureExtremum>& extrema);

}  // namespace ormo
