/*
 * Holds what surfaces made from a planar directrix and a frame have in common: ownership of the
 * curve, ranges, extension, local coordinates and transformation. One parameter direction, chosen
 * by m_alongU, reads and writes its range in the directrix, and the other uses the range stored in
 * the base class. The directrix pointer is never null, because a missing curve is replaced by a
 * default line, so methods use it unchecked. Derived classes adjust the common steps through
 * LimitExtension and ScaleLengths.
 */
#include "ormo/kernel/swept_surface.h"

#include <cmath>

#include "geometry/curve3d_util.h"
#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/line2d.h"

namespace ormo {

namespace {

CCurve2d* CopyOrEmpty(const CCurve2d* curve) {
  CCurve2d* copy = curve ? curve->Clone() : nullptr;
  return copy ? copy : new CLine2d();
}

}  // namespace

CSweptSurface::CSweptSurface(const CCoord3<double>& frame, bool alongU,
                             const CInterval<double>& range, const CCurve2d* directrix)
    : CSurface(range, range),
      m_frame(frame),
      m_directrix(CopyOrEmpty(directrix)),
      m_alongU(alongU) {}

CSweptSurface::CSweptSurface(const CSweptSurface& o)
    : CSurface(o),
      m_frame(o.m_frame),
      m_directrix(CopyOrEmpty(o.m_directrix)),
      m_alongU(o.m_alongU) {}

CSweptSurface& CSweptSurface::operator=(const CSweptSurface& o) {
  if (this == &o) return *this;
  // The new curve is cloned before the old one is freed, so a clone that throws leaves this
  // surface intact.
  CCurve2d* copy = CopyOrEmpty(o.m_directrix);
  CSurface::operator=(o);
  m_frame = o.m_frame;
  m_alongU = o.m_alongU;
  m_directrix->Free();
  m_directrix = copy;
  return *this;
}

CSweptSurface::~CSweptSurface() { m_directrix->Free(); }

bool CSweptSurface::SetDirectrix(const CCurve2d* curve) {
  if (!curve) return false;
  // Cloning first also allows the argument to be this surface's own directrix. On failure the old
  // curve stays.
  CCurve2d* copy = curve->Clone();
  if (!copy) return false;
  m_directrix->Free();
  m_directrix = copy;
  return true;
}

CInterval<double> CSweptSurface::GetRangeU() const {
  return m_alongU ? m_directrix->GetRange() : m_rangeU;
}

CInterval<double> CSweptSurface::GetRangeV() const {
  return m_alongU ? m_rangeV : m_directrix->GetRange();
}

void CSweptSurface::SetRangeU(const CInterval<double>& r) {
  if (m_alongU)
    m_directrix->SetRange(r);
  else
    m_rangeU = r;
}

void CSweptSurface::SetRangeV(const CInterval<double>& r) {
  if (m_alongU)
    m_rangeV = r;
  else
    m_directrix->SetRange(r);
}

bool CSweptSurface::IsClosedU() const { return m_alongU && m_directrix->IsClosed(); }

bool CSweptSurface::IsClosedV() const { return !m_alongU && m_directrix->IsClosed(); }

CSurface* CSweptSurface::ExtendSurface(int option, double length) const {
  if (option < kExtendNone || option > kExtendAll || std::isnan(length)) return nullptr;
  // The cast relies on every derived Clone returning a CSweptSurface.
  auto* copy = static_cast<CSweptSurface*>(Clone());
  if (!copy) return nullptr;
  geom::ExtendSides sides(option);
  bool atStart = m_alongU ? sides.uStart : sides.vStart;
  bool atEnd = m_alongU ? sides.uEnd : sides.vEnd;
  geom::ExtendCurve(*copy->m_directrix, atStart, atEnd, length);
  // The flags pick the direction that the directrix does not cover; otherwise its range would grow
  // twice. LimitExtension comes last so that it sees the full growth and can cut it back.
  geom::ExtendRanges(*copy, option, length, !m_alongU, m_alongU);
  LimitExtension(*copy, option);
  return copy;
}

void CSweptSurface::LimitExtension(CSweptSurface&, int) const {}

void CSweptSurface::ScaleLengths(double) {}

bool CSweptSurface::IsDegenerate() const {
  // A zero-length directrix (the stand-in for a null one) sweeps no area.
  if (m_directrix->IsDegenerate() || !(m_directrix->ApprLength() > 0)) return true;
  const CVec3<double>& x = m_frame.X;
  const CVec3<double>& y = m_frame.Y;
  const CVec3<double>& z = m_frame.Z;
  // The absolute value of the triple product admits left-handed frames; the negated comparison
  // also catches NaN axes.
  return !(std::fabs((x ^ y) * z) > 1e-12) || !IsFinite(m_frame.origin) ||
         geom::HasNaN(GetRangeU()) || geom::HasNaN(GetRangeV());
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
  // With X = (2, 0, 0), unit Y and Z, and d = (4, 1, 0), det is 2 and the result is (2, 1, 0),
  // whereas dot products would give 8 for x.
  return {(d ^ y) * z / det, (x ^ d) * z / det, (x ^ y) * d / det};
}

bool CSweptSurface::Transform(const CMatrix4<double>& m) {
  double k = geom::SimilarityScale(m);
  if (!(k > 0)) return false;
  if (k != 1) {
    // Scaling the curve is the step that can fail, so it comes before any member changes.
    CCurve2d* scaled = geom::ScaledCopy(*m_directrix, k);
    if (!scaled) return false;
    m_directrix->Free();
    m_directrix = scaled;
    // The directrix brings its own scaled range; only the other direction's range is scaled here.
    CInterval<double>& own = m_alongU ? m_rangeV : m_rangeU;
    own = CInterval<double>(own.low * k, own.high * k);
    ScaleLengths(k);
  }
  m_frame.origin = m.TransformPoint(m_frame.origin);
  m_frame.X = m.TransformVector(m_frame.X) / k;
  m_frame.Y = m.TransformVector(m_frame.Y) / k;
  m_frame.Z = m.TransformVector(m_frame.Z) / k;
  return true;
}

}  // namespace ormo
