#include "ormo/kernel/swept_surface.h"

#include <cmath>

#include "geometry/geom3d_util.h"
#include "ormo/kernel/line2d.h"

namespace ormo {

namespace {

CCurve2d* CopyOrEmpty(const CCurve2d* curve) {
  CCurve2d* copy = curve ? curve->Clone() : nullptr;
  return copy ? copy : new CLine2d();
}

}  // namespace

CSweptSurface::CSweptSurface(const CCoord3<double>& frame, const CInterval<double>& u,
                             const CInterval<double>& v, const CCurve2d* directrix)
    : CSurface(u, v), m_frame(frame), m_directrix(CopyOrEmpty(directrix)) {}

CSweptSurface::CSweptSurface(const CSweptSurface& o)
    : CSurface(o), m_frame(o.m_frame), m_directrix(CopyOrEmpty(o.m_directrix)) {}

CSweptSurface& CSweptSurface::operator=(const CSweptSurface& o) {
  if (this == &o) return *this;
  CCurve2d* copy = CopyOrEmpty(o.m_directrix);
  CSurface::operator=(o);
  m_frame = o.m_frame;
  m_directrix->Free();
  m_directrix = copy;
  return *this;
}

CSweptSurface::~CSweptSurface() { m_directrix->Free(); }

bool CSweptSurface::SetDirectrix(const CCurve2d* curve) {
  if (!curve) return false;
  CCurve2d* copy = curve->Clone();
  if (!copy) return false;
  m_directrix->Free();
  m_directrix = copy;
  return true;
}

bool CSweptSurface::IsDegenerate() const {
  // A zero-length directrix (the stand-in for a null one) sweeps no area.
  if (m_directrix->IsDegenerate() || !(m_directrix->ApprLength() > 0)) return true;
  const CVec3<double>& x = m_frame.X;
  const CVec3<double>& y = m_frame.Y;
  const CVec3<double>& z = m_frame.Z;
  return !(std::fabs((x ^ y) * z) > 1e-12) || !geom::IsFinite(m_frame.origin);
}

CVec3<double> CSweptSurface::Local(const CVec3<double>& p) const {
  // Cramer's rule on [X Y Z] (x, y, z) = p - O; the plain dot products for a unit orthogonal
  // frame.
  CVec3<double> d = p - m_frame.origin;
  const CVec3<double>& x = m_frame.X;
  const CVec3<double>& y = m_frame.Y;
  const CVec3<double>& z = m_frame.Z;
  double det = (x ^ y) * z;
  if (std::fabs(det - 1) <= 1e-14 || std::fabs(det + 1) <= 1e-14) {
    if (std::fabs(x * y) <= 1e-14 && std::fabs(x * z) <= 1e-14 && std::fabs(y * z) <= 1e-14)
      return {d * x, d * y, d * z};
  }
  if (!(std::fabs(det) > 1e-300)) return {0, 0, 0};
  return {(d ^ y) * z / det, (x ^ d) * z / det, (x ^ y) * d / det};
}

bool CSweptSurface::Transform(const CMatrix4<double>& m) {
  double k = geom::SimilarityScale(m);
  if (!(k > 0)) return false;
  if (k != 1) {
    CMatrix3<double> scale;
    scale(0, 0) = k;
    scale(1, 1) = k;
    CCurve2d* copy = m_directrix->Clone();
    if (!copy || !copy->Transform(scale)) {
      if (copy) copy->Free();
      return false;
    }
    m_directrix->Free();
    m_directrix = copy;
    ScaleLengths(k);
  }
  m_frame.origin = m.TransformPoint(m_frame.origin);
  m_frame.X = m.TransformVector(m_frame.X) / k;
  m_frame.Y = m.TransformVector(m_frame.Y) / k;
  m_frame.Z = m.TransformVector(m_frame.Z) / k;
  return true;
}

}  // namespace ormo
