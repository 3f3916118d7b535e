// The surface wrapper: sampling parameters and boundary curves.
#include <algorithm>
#include <cmath>

#include "exact/analytic.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/surface.h"

namespace ormo {

namespace {

// Sample lines across the other direction along which a direction's breaks are gathered.
constexpr int kAcross = 5;
constexpr int kMaxDepth = 16;
constexpr size_t kMaxValues = 100000;

double Angle(const CVec3<double>& a, const CVec3<double>& b) {
  double la = a.Length(), lb = b.Length();
  if (!(la > 0) || !(lb > 0)) return 0;
  return std::atan2((a ^ b).Length(), a * b);
}

// Splits [a, b] of the iso-curve at fixed `other` until each piece stays within chordTol of
// its chord and its tangents and normals turn by at most angleTol; the break values go to out.
void Subdivide(const CSurface& s, bool alongU, double other, double a, double b, double chordTol,
               double angleTol, int depth, std::set<double>& out) {
  auto point = [&](double t) { return alongU ? s.GetPoint(t, other) : s.GetPoint(other, t); };
  auto tangent = [&](double t) { return alongU ? s.GetDerU(t, other) : s.GetDerV(other, t); };
  auto normal = [&](double t) { return alongU ? s.GetNormal(t, other) : s.GetNormal(other, t); };
  double m = 0.5 * (a + b);
  CVec3<double> pa = point(a), pb = point(b);
  // The deviation is measured at the quarter points too, so that an S-shaped piece whose
  // middle lies on the chord is still split.
  double dev = 0;
  for (double f : {0.25, 0.5, 0.75}) {
    CVec3<double> q = point(a + f * (b - a));
    CVec3<double> c = pa + (pb - pa) * f;
    dev = std::max(dev, (q - c).Length());
  }
  double turn = std::max(Angle(tangent(a), tangent(b)), Angle(normal(a), normal(b)));
  if (depth >= kMaxDepth || out.size() >= kMaxValues || (dev <= chordTol && turn <= angleTol)) {
    out.insert(b);
    return;
  }
  Subdivide(s, alongU, other, a, m, chordTol, angleTol, depth + 1, out);
  Subdivide(s, alongU, other, m, b, chordTol, angleTol, depth + 1, out);
}

void SampleDirection(const CSurface& s, bool alongU, double chordTol, double angleTol,
                     std::set<double>& out) {
  CInterval<double> r = alongU ? s.GetRangeU() : s.GetRangeV();
  CInterval<double> o = alongU ? s.GetRangeV() : s.GetRangeU();
  out.insert(r.low);
  out.insert(r.high);
  if (s.Type() == kSurfacePlane || !(r.high > r.low)) return;
  for (int i = 0; i < kAcross; ++i) {
    double other = o.low + (o.high - o.low) * i / (kAcross - 1);
    // The deviation at the quarter points splits a closed iso-curve, whose chord is a point.
    Subdivide(s, alongU, other, r.low, r.high, chordTol, angleTol, 0, out);
  }
}

// The iso-curve of a swept surface at height v over the directrix range: the directrix placed
// at that height, scaled towards a cone's apex or moved by an angle-form surface's lean.
CCurve3d* SweptLevel(const CSweptSurface& s, double v) {
  CCurve2d* level = s.GetDirectrix()->Clone();
  bool ok = true;
  if (const auto* cone = dynamic_cast<const CBevel*>(&s)) {
    if (cone->IsAngleForm()) {
      ok = level->Offset(v * std::tan(cone->GetSlopeAngle()));
    } else {
      double f = 1 - v / cone->GetHeight();
      CMatrix3<double> m;
      m(0, 0) = f;
      m(1, 1) = f;
      ok = f > 0 && level->Transform(m);
    }
  }
  CCurve3d* c = nullptr;
  if (ok) {
    const CCoord3<double>& f = s.GetCoordinate();
    c = new CPlaneCurve3d(f.origin + f.Z * v, f.X, f.Y, level);
  }
  level->Free();
  return c;
}

// The boundary k of the parameter box, by the iso-curve of the surface's own kind.
CCurve3d* IsoCurve(const CSurface& s, int k) {
  CInterval<double> ru = s.GetRangeU(), rv = s.GetRangeV();
  bool alongU = k == 0 || k == 2;
  double fixed = k == 0 ? rv.low : k == 1 ? ru.low : k == 2 ? rv.high : ru.high;
  CVec3<double> a = alongU ? s.GetPoint(ru.low, fixed) : s.GetPoint(fixed, rv.low);
  CVec3<double> b = alongU ? s.GetPoint(ru.high, fixed) : s.GetPoint(fixed, rv.high);
  int type = s.Type();
  // Straight iso-curves: every side of a plane, the rulings of swept and ruled surfaces.
  if (type == kSurfacePlane ||
      (!alongU && (type == kSurfaceCylinder || type == kSurfaceCone || type == kSurfaceRuled)))
    return new CLine3d(a, b);
  if (const auto* swept = dynamic_cast<const CSweptSurface*>(&s)) {
    if (type == kSurfaceCylinder || type == kSurfaceCone) {
      // Over the directrix's range, which is the surface's u range (a cone's level circle
      // scales its parameters with its radius).
      return SweptLevel(*swept, fixed);
    }
  }
  if (const auto* ruled = dynamic_cast<const CRuledSurface*>(&s)) {
    // The base and top curves themselves (v = 0 and v = 1).
    if (fixed == 0.0) {
      CCurve3d* c = ruled->Curve1()->Clone();
      c->SetRange(ru);
      return c;
    }
    if (fixed == 1.0) {
      CCurve3d* c = ruled->Curve2()->Clone();
      double t0 = ruled->Tau(ru.low), t1 = ruled->Tau(ru.high);
      if (t0 > t1) {
        c->Free();
        return nullptr;
      }
      c->SetRange(t0, t1);
      return c;
    }
  }
  // Other surfaces: the image of the parameter box's side.
  CVec2<double> p0 = alongU ? CVec2<double>(ru.low, fixed) : CVec2<double>(fixed, rv.low);
  CVec2<double> p1 = alongU ? CVec2<double>(ru.high, fixed) : CVec2<double>(fixed, rv.high);
  CLine2d side(p0, p1);
  return CImageCurve3d::CreateImageCurve(&side, &s, false);
}

}  // namespace

CIntCurve3d::CIntCurve3d(CCurve3d* curve) : m_curve(curve) {}

CIntCurve3d::~CIntCurve3d() {
  if (m_curve) m_curve->Free();
}

void CIntCurve3d::Release(int /*flag*/) { delete this; }

CIntSurface::CIntSurface(const CSurface* surface) : m_surface(surface) {}

CIntSurface::~CIntSurface() {
  for (CIntCurve3d*& b : m_boundary) {
    if (b) b->Release(1);
    b = nullptr;
  }
}

void CIntSurface::Release(int /*flag*/) { delete this; }

bool CIntSurface::GetSampleParams(double chordTol, double angleTol, std::set<double>& u,
                                  std::set<double>& v) const {
  if (!m_surface) return false;
  CInterval<double> ru = m_surface->GetRangeU(), rv = m_surface->GetRangeV();
  if (!isect::IsBounded(ru) || !isect::IsBounded(rv) || ru.IsEmpty() || rv.IsEmpty()) return false;
  // A tolerance that is not a positive number cannot be met by any grid.
  if (!(chordTol > 0) || !(angleTol > 0) || !std::isfinite(chordTol) || !std::isfinite(angleTol))
    return false;
  SampleDirection(*m_surface, true, chordTol, angleTol, u);
  SampleDirection(*m_surface, false, chordTol, angleTol, v);
  return true;
}

CIntCurve3d* CIntSurface::BoundaryCurve(int k) {
  if (!m_surface || k < 0 || k > 3) return nullptr;
  if (!m_boundary[k]) {
    CCurve3d* c = IsoCurve(*m_surface, k);
    if (c) m_boundary[k] = new CIntCurve3d(c);
  }
  return m_boundary[k];
}

CIntSurface* buildIntSurface(const CSurface* surface) {
  return surface ? new CIntSurface(surface) : nullptr;
}

}  // namespace ormo
