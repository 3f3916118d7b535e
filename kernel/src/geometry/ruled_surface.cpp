#include "ormo/kernel/ruled_surface.h"

#include <cmath>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/line3d.h"

namespace ormo {

namespace {

CCurve3d* CopyOrEmpty(const CCurve3d* c) {
  CCurve3d* copy = c ? c->Clone() : nullptr;
  return copy ? copy : new CLine3d();
}

}  // namespace

CRuledSurface::CRuledSurface(const CCurve3d* c1, const CCurve3d* c2)
    : m_c1(CopyOrEmpty(c1)), m_c2(CopyOrEmpty(c2)), m_nullInput(!c1 || !c2) {
  CInterval<double> r1 = m_c1->GetRange(), r2 = m_c2->GetRange();
  m_rangeV = CInterval<double>(0, 1);
  if (r1.Length() > 0 || !(r2.Length() > 0)) {
    m_rangeU = r1;
    m_base1 = r1.low;
    m_base2 = r2.low;
    m_ratio = r1.Length() > 0 ? r2.Length() / r1.Length() : 1.0;
  } else {
    // c1 is a point (a zero range): u runs over c2's range.
    m_rangeU = r2;
    m_base1 = m_base2 = r2.low;
    m_ratio = 1.0;
  }
}

CRuledSurface::CRuledSurface(const CRuledSurface& o)
    : CSurface(o),
      m_c1(CopyOrEmpty(o.m_c1)),
      m_c2(CopyOrEmpty(o.m_c2)),
      m_base1(o.m_base1),
      m_base2(o.m_base2),
      m_ratio(o.m_ratio),
      m_nullInput(o.m_nullInput) {}

CRuledSurface::~CRuledSurface() {
  m_c1->Free();
  m_c2->Free();
}

CRuledSurface* CRuledSurface::Clone() const { return new CRuledSurface(*this); }

bool CRuledSurface::IsDegenerate() const {
  // One side may shrink to a point (a cone-like surface); both may not.
  bool point1 = !(m_c1->ApprLength() > 0), point2 = !(m_c2->ApprLength() > 0);
  for (const CCurve3d* c : {m_c1, m_c2})
    if (!IsFinite(c->StartPoint()) || !IsFinite(c->EndPoint())) return true;
  return m_nullInput || (point1 && point2) || !std::isfinite(m_ratio) || geom::HasNaN(m_rangeU) ||
         geom::HasNaN(m_rangeV);
}

bool CRuledSurface::IsClosedU() const {
  if (!m_c1->IsClosed() || !m_c2->IsClosed()) return false;
  CInterval<double> r1 = m_c1->GetRange();
  return m_rangeU.low <= r1.low && m_rangeU.high >= r1.high;
}

CVec3<double> CRuledSurface::GetPoint(double u, double v) const {
  return m_c1->GetPoint(u) * (1 - v) + m_c2->GetPoint(Tau(u)) * v;
}

CVec3<double> CRuledSurface::GetDerU(double u, double v) const {
  return m_c1->GetFirstDer(u) * (1 - v) + m_c2->GetFirstDer(Tau(u)) * (v * m_ratio);
}

CVec3<double> CRuledSurface::GetDerV(double u, double) const {
  return m_c2->GetPoint(Tau(u)) - m_c1->GetPoint(u);
}

bool CRuledSurface::GetNearestUV(const CVec3<double>& p, double& u, double& v, double) const {
  if (IsDegenerate()) return false;
  return geom::NearestUV(*this, p, u, v, GetRangeUV(), 32);
}

CBox3<double> CRuledSurface::Box() const {
  // Linear in v: the surface lies in the hull of its two boundary curves over the u range.
  CCurve3d* a = m_c1->Clone();
  CCurve3d* b = m_c2->Clone();
  a->SetRange(m_rangeU);
  b->SetRange(CInterval<double>(Tau(m_rangeU.low), Tau(m_rangeU.high)));
  CBox3<double> box;
  for (double v : {m_rangeV.low, m_rangeV.high}) {
    CBox3<double> ba = a->Box(), bb = b->Box();
    // (1 - v) A + v B lies in the box of the corners of the scaled boxes.
    for (double x : {ba.min.x, ba.max.x})
      for (double y : {ba.min.y, ba.max.y})
        for (double z : {ba.min.z, ba.max.z})
          for (double x2 : {bb.min.x, bb.max.x})
            for (double y2 : {bb.min.y, bb.max.y})
              for (double z2 : {bb.min.z, bb.max.z})
                box.Add(CVec3<double>(x, y, z) * (1 - v) + CVec3<double>(x2, y2, z2) * v);
  }
  a->Free();
  b->Free();
  return box;
}

void CRuledSurface::Flip() {
  m_c1->Reverse();
  m_c2->Reverse();
  m_base1 = -m_base1;
  m_base2 = -m_base2;
  m_rangeU = CInterval<double>(-m_rangeU.high, -m_rangeU.low);
}

void CRuledSurface::Translate(const CVec3<double>& v) {
  m_c1->Translate(v);
  m_c2->Translate(v);
}

bool CRuledSurface::Transform(const CMatrix4<double>& m) {
  CCurve3d* a = m_c1->Clone();
  CCurve3d* b = m_c2->Clone();
  CInterval<double> r1 = a->GetRange(), r2 = b->GetRange();
  if (!a->Transform(m) || !b->Transform(m)) {
    a->Free();
    b->Free();
    return false;
  }
  // A curve's parameters move affinely under a transform (they scale with lengths on lines,
  // arcs and spirals and stay on NURBS): carry the surface's u and tau along. A point (a
  // zero-length line) has a zero range: its parameter does not matter and is kept.
  CInterval<double> n1 = a->GetRange(), n2 = b->GetRange();
  double k1 = r1.Length() > 0 ? n1.Length() / r1.Length() : 1.0;
  double k2 = r2.Length() > 0 ? n2.Length() / r2.Length() : 1.0;
  if (!(k1 > 0) || !std::isfinite(k1) || !(k2 > 0) || !std::isfinite(k2)) {
    a->Free();
    b->Free();
    return false;
  }
  auto map1 = [&](double t) { return n1.low + (t - r1.low) * k1; };
  auto map2 = [&](double t) { return n2.low + (t - r2.low) * k2; };
  m_rangeU = CInterval<double>(map1(m_rangeU.low), map1(m_rangeU.high));
  double base2 = map2(m_base2);
  m_base1 = map1(m_base1);
  m_base2 = base2;
  m_ratio = m_ratio * k2 / k1;
  m_c1->Free();
  m_c2->Free();
  m_c1 = a;
  m_c2 = b;
  return true;
}

CSurface* CreateFilletSurface(const CCurve3d* first, const CCurve3d* second) {
  if (!first || !second) return nullptr;
  return new CRuledSurface(first, second);
}

}  // namespace ormo
