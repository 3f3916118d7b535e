// The surface wrapper: sampling parameters and boundary curves.
#include <algorithm>
#include <cmath>

#include "intersect/analytic.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"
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
    // Start from a few pieces, so that a closed iso-curve is not mistaken for its chord.
    const int start = 4;
    for (int k = 0; k < start; ++k) {
      double a = r.low + (r.high - r.low) * k / start;
      double b = k + 1 == start ? r.high : r.low + (r.high - r.low) * (k + 1) / start;
      Subdivide(s, alongU, other, a, b, chordTol, angleTol, 0, out);
    }
  }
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
  double chord = chordTol > 0 ? chordTol : 1e-3 * m_surface->Box().Diagonal() + 1e-12;
  double angle = angleTol > 0 ? angleTol : isect::kPi / 24;
  SampleDirection(*m_surface, true, chord, angle, u);
  SampleDirection(*m_surface, false, chord, angle, v);
  return true;
}

CIntSurface* buildIntSurface(const CSurface* surface) {
  return surface ? new CIntSurface(surface) : nullptr;
}

}  // namespace ormo
