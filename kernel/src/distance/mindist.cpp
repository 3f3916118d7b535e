// The nearest-point enquiries.
#include <limits>

#include "exact/nearest.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/surface.h"

namespace ormo {

namespace {

// Wraps the nearest-point searches for planar curves, space curves and surfaces in objects that
// hold the geometry and remember the last answer. Construction picks the caller's object or a
// private clone, a query stores parameter, point and distance, and destruction releases the clone.
// Until a query succeeds the distance is infinite.
constexpr double kNoDistance = std::numeric_limits<double>::infinity();

// Null means that no copy is owned, which the constructors and destructors rely on.
template <class T>
T* CopyIf(const T* object, bool keepCopy) {
  if (!keepCopy || !object) return nullptr;
  return static_cast<T*>(object->Clone());
}

}  // namespace

// Without a copy the caller's curve is only referenced, so it must outlive this object.
CCurve2dMindist::CCurve2dMindist(const CCurve2d* curve, bool keepCopy)
    : m_curve(curve), m_copy(CopyIf(curve, keepCopy)), m_distance(kNoDistance) {
  if (m_copy) m_curve = m_copy;
}

CCurve2dMindist::~CCurve2dMindist() {
  if (m_copy) m_copy->Free();
}

// Members change only after a successful search, so a failed query leaves the previous answer in
// place.
bool CCurve2dMindist::SetQueryPoint(const CVec2<double>& p) {
  dist::Nearest2 n;
  if (!m_curve || !dist::NearestOnCurve(*m_curve, p, n)) return false;
  m_t = n.t;
  m_point = n.point;
  m_distance = n.distance;
  return true;
}

CCurve3dMindist::CCurve3dMindist(const CCurve3d* curve, bool keepCopy)
    : m_curve(curve), m_copy(CopyIf(curve, keepCopy)), m_distance(kNoDistance) {
  if (m_copy) m_curve = m_copy;
}

CCurve3dMindist::~CCurve3dMindist() {
  if (m_copy) m_copy->Free();
}

bool CCurve3dMindist::SetQueryPoint(const CVec3<double>& p) {
  dist::Nearest3 n;
  if (!m_curve || !dist::NearestOnCurve(*m_curve, p, n)) return false;
  m_t = n.t;
  m_point = n.point;
  m_distance = n.distance;
  return true;
}

CSurfaceMindist::CSurfaceMindist(const CSurface* surface, bool keepCopy)
    : m_surface(surface), m_copy(CopyIf(surface, keepCopy)), m_distance(kNoDistance) {
  if (m_copy) m_surface = m_copy;
}

CSurfaceMindist::~CSurfaceMindist() {
  if (m_copy) m_copy->Free();
}

bool CSurfaceMindist::SetQueryPoint(const CVec3<double>& p) {
  dist::NearestUV n;
  if (!m_surface || !dist::NearestOnSurface(*m_surface, p, n)) return false;
  m_uv = {n.u, n.v};
  m_point = n.point;
  m_distance = n.distance;
  return true;
}

}  // namespace ormo
