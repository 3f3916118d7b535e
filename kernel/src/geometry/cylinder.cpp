/*
 * Sweeps a plane curve along the Z axis of a frame: u runs along the directrix and v counts
 * multiples of Z. Points are built in frame coordinates, where the directrix supplies x and y and
 * v supplies z, and are then carried into space. The nearest-point search goes the other way,
 * which splits it into a 2-D search and a plain read of z.
 */
#include "ormo/kernel/cylinder.h"

#include <cmath>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/arc2d.h"

namespace ormo {

namespace {

// The struct lists its axes before the origin, while the frame takes the origin first.
CCoord3<double> FrameOf(const CCylinder::CylinderStru& s) {
  return CCoord3<double>(s.origin, s.X, s.Y, s.Z);
}

}  // namespace

CCylinder::CCylinder()
    : CCylinder(CylinderStru{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1}}, nullptr) {
  CArc2d unit;
  SetDirectrix(&unit);
}

CCylinder::CCylinder(const CVec3<double>& xDir, const CVec3<double>& yDir,
                     const CVec3<double>& zDir, const CVec3<double>& origin,
                     const CInterval<double>& rangeV, const CCurve2d* directrix)
    : CSweptSurface(CCoord3<double>(origin, xDir, yDir, zDir), true, rangeV, directrix) {}

CCylinder::CCylinder(const CylinderStru& s, const CCurve2d* directrix)
    : CSweptSurface(FrameOf(s), true, s.rangeV, directrix) {}

CCylinder* CCylinder::Clone() const { return new CCylinder(*this); }

CCylinder::CylinderStru CCylinder::GetCylinderStru() const {
  return CylinderStru{m_frame.X, m_frame.Y, m_frame.Z, m_frame.origin, GetRangeV()};
}

CVec3<double> CCylinder::GetPoint(double u, double v) const {
  CVec2<double> d = m_directrix->GetPoint(u);
  return Place(d.x, d.y, v);
}

CVec3<double> CCylinder::GetDerU(double u, double) const {
  CVec2<double> d = m_directrix->GetFirstDer(u);
  return Lift(d.x, d.y, 0);
}

CVec3<double> CCylinder::GetDerV(double, double) const { return m_frame.Z; }

bool CCylinder::GetNearestUV(const CVec3<double>& p, double& u, double& v, double tol) const {
  if (IsDegenerate()) return false;
  if (!IsFinite(p)) return false;
  CVec3<double> q = Local(p);
  u = m_directrix->GetNearestT({q.x, q.y}, tol);
  // v is not clamped, so a point beyond the swept height yields a v outside GetRangeV().
  v = q.z;
  return true;
}

CBox3<double> CCylinder::Box() const {
  CBox2<double> b = m_directrix->Box();
  // The rulings are straight, so the two end sections bound everything between them.
  return geom::SectionsBox(*this, b, 1, StartV(), b, 1, EndV());
}

CSurface* CCylinder::Offset(double d) const {
  if (!std::isfinite(d)) return nullptr;
  // The normal is the directrix's right normal (d' x Z), so the surface moves to the
  // directrix's right: a 2-D offset of -d.
  CCylinder* copy = Clone();
  if (!copy->m_directrix->Offset(-d)) {
    // The caller receives just a null pointer, so the failed copy has to be released here.
    copy->Free();
    return nullptr;
  }
  return copy;
}

}  // namespace ormo
