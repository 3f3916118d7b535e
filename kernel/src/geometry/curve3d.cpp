// Defaults of CCurve3d, written with the evaluation virtuals only; each class replaces what it
// can do exactly.
#include "ormo/kernel/curve3d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curve3d_util.h"
#include "geometry/geom3d_util.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

CCurve3d::~CCurve3d() = default;

namespace {

// A unit tangent at t, looking a little into the curve when the derivative vanishes there
// (a NURBS whose first control points coincide). inward is +1 at the start, -1 at the end.
CVec3<double> UnitTangentAt(const CCurve3d& c, double t, int inward) {
  CVec3<double> d = geom::UnitOrZero(c.GetFirstDer(t));
  if (d.SquareLength() > 0) return d;
  double span = c.EndT() - c.StartT();
  for (double f = 1e-6; f < 0.6; f *= 10) {
    CVec3<double> q = c.GetPoint(t + inward * f * span);
    CVec3<double> chord = (q - c.GetPoint(t)) * double(inward);
    if (chord.SquareLength() > 0) return geom::UnitOrZero(chord);
  }
  return {0, 0, 0};
}

}  // namespace

CVec3<double> CCurve3d::StartVt() const { return UnitTangentAt(*this, StartT(), 1); }

CVec3<double> CCurve3d::EndVt() const { return UnitTangentAt(*this, EndT(), -1); }

double CCurve3d::GetCurvature(double t) const {
  CVec3<double> d1 = GetFirstDer(t), d2 = GetSecondDer(t);
  double l = d1.Length();
  if (!(l > 1e-300)) return 0;
  return (d1 ^ d2).Length() / (l * l * l);
}

double CCurve3d::Length() const { return Length(StartT(), EndT()); }

double CCurve3d::Length(double t0, double t1) const {
  if (t1 < t0) std::swap(t0, t1);
  double scale = 0;
  for (double t : {t0, 0.5 * (t0 + t1), t1}) {
    CVec3<double> p = GetPoint(t);
    scale = std::max({scale, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  }
  return geom::Integrate([this](double t) { return GetFirstDer(t).Length(); }, t0, t1, 1e-12, 16,
                         geom::LengthNoiseFloor(scale));
}

double CCurve3d::ApprLength() const {
  constexpr int kSegments = 32;
  double t0 = StartT(), t1 = EndT(), sum = 0;
  CVec3<double> prev = GetPoint(t0);
  for (int i = 1; i <= kSegments; ++i) {
    CVec3<double> p = GetPoint(t0 + (t1 - t0) * i / kSegments);
    sum += (p - prev).Length();
    prev = p;
  }
  return sum;
}

bool CCurve3d::IsClosed() const {
  double tol = EffectiveTolerance(g_DistEpsilon, 1.0);
  if (ApprLength() <= tol) return false;
  return (EndPoint() - StartPoint()).Length() <= tol;
}

bool CCurve3d::IsLine() const {
  return CalcCone(false).angle <= EffectiveTolerance(g_AngleEpsilon, 0.0);
}

CBox3<double> CCurve3d::Box() const {
  // Samples, grown by the largest chord between neighbours: a smooth curve between two
  // samples strays from their chord by much less than the chord's length.
  constexpr int kSamples = 64;
  CBox3<double> box;
  double t0 = StartT(), t1 = EndT(), grow = 0;
  CVec3<double> prev = GetPoint(t0);
  box.Add(prev);
  for (int i = 1; i <= kSamples; ++i) {
    CVec3<double> p = GetPoint(t0 + (t1 - t0) * i / kSamples);
    box.Add(p);
    grow = std::max(grow, (p - prev).Length() / 4);
    prev = p;
  }
  box.Enlarge(grow);
  return box;
}

CCurve3d* CCurve3d::Subdivide(double t) {
  if (!(t >= StartT() && t <= EndT())) return nullptr;
  CCurve3d* rest = Clone();
  if (!rest) return nullptr;
  rest->SetStartT(t);
  SetEndT(t);
  return rest;
}

void CCurve3d::Subdivide(double t, bool keepFirst) {
  if (!(t >= StartT() && t <= EndT())) return;
  if (keepFirst)
    SetEndT(t);
  else
    SetStartT(t);
}

bool CCurve3d::Subdivide(double t, CCurve3d*& first, CCurve3d*& second, double tol) const {
  first = second = nullptr;
  if (!(t > StartT() && t < EndT())) return false;
  double eps = EffectiveTolerance(tol, 1.0);
  if (Length(StartT(), t) <= eps || Length(t, EndT()) <= eps) return false;
  first = Clone();
  second = Clone();
  if (!first || !second) {
    if (first) first->Free();
    if (second) second->Free();
    first = second = nullptr;
    return false;
  }
  first->SetEndT(t);
  second->SetStartT(t);
  return true;
}

bool CCurve3d::CanSubdivide(double t) const {
  if (!(t > StartT() && t < EndT())) return false;
  double eps = EffectiveTolerance(g_DistEpsilon, 1.0);
  return Length(StartT(), t) > eps && Length(t, EndT()) > eps;
}

CurveCone CCurve3d::CalcCone(bool cheap) const {
  // Tangent samples; the axis is their mean direction (or, when they cancel, as for a full
  // circle, the normal of the plane they span). The angle is the largest sample angle plus
  // half the largest turn between neighbours, which covers the tangents between samples.
  const int n = cheap ? 16 : 64;
  double t0 = StartT(), t1 = EndT();
  std::vector<CVec3<double>> tangents;
  tangents.reserve(n + 1);
  CVec3<double> sum{0, 0, 0};
  for (int i = 0; i <= n; ++i) {
    double t = t0 + (t1 - t0) * i / n;
    CVec3<double> d = geom::UnitOrZero(GetFirstDer(t));
    if (i == 0 && d.SquareLength() == 0) d = StartVt();
    if (i == n && d.SquareLength() == 0) d = EndVt();
    tangents.push_back(d);
    sum += d;
  }
  CVec3<double> axis = geom::UnitOrZero(sum);
  if (sum.Length() < 1e-3 * (n + 1)) {
    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (const auto& d : tangents) {
      double c[3] = {d.x, d.y, d.z};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] += c[i] * c[j];
    }
    double values[3];
    CVec3<double> vectors[3];
    geom::SymmetricEigen3(m, values, vectors);
    axis = vectors[0];
  }
  CurveCone cone;
  cone.x = axis.x;
  cone.y = axis.y;
  cone.z = axis.z;
  double worst = 0, turn = 0;
  for (size_t i = 0; i < tangents.size(); ++i) {
    if (tangents[i].SquareLength() == 0) continue;
    worst = std::max(worst, geom::AngleBetween(tangents[i], axis));
    if (i > 0 && tangents[i - 1].SquareLength() > 0)
      turn = std::max(turn, geom::AngleBetween(tangents[i - 1], tangents[i]));
  }
  cone.angle = std::min(worst + turn / 2, kPi);
  return cone;
}

CNurbsCurve3d* CCurve3d::NurbsCurve() const { return nullptr; }

bool CurveProjection::SetOblique(const CVec3<double>& origin, const CVec3<double>& x,
                                 const CVec3<double>& y, const CVec3<double>& dir) {
  // p is carried along dir to p - dir (n . (p - o)) / (dir . n) on the plane, whose
  // coordinates (u, v) solve the Gram system of x and y.
  CVec3<double> n = x ^ y;
  double dn = dir * n;
  double xx = x * x, xy = x * y, yy = y * y, det = xx * yy - xy * xy;
  if (!(std::fabs(dn) > 1e-12 * dir.Length() * n.Length()) || !(det > 1e-24 * xx * yy) ||
      !std::isfinite(det) || !std::isfinite(dn))
    return false;
  CVec3<double> rx = x - n * ((dir * x) / dn), ry = y - n * ((dir * y) / dn);
  a = (rx * yy - ry * xy) / det;
  b = (ry * xx - rx * xy) / det;
  ea = -(a * origin);
  eb = -(b * origin);
  return true;
}

CCurve2d* CCurve3d::ProjectToPlane(const CPlane* plane) const {
  const CPlane& target = geom::PlaneOrXY(plane);
  CurveProjection map;
  if (!map.SetOblique(target.Pos(), target.DirU(), target.DirV(), target.DirU() ^ target.DirV()))
    return nullptr;
  return ProjectAffine(map, false);
}

CCurve2d* CCurve3d::ProjectAffine(const CurveProjection& map, bool exact) const {
  if (exact) return nullptr;
  CNurbsCurve3d* nurbs = NurbsCurve();
  if (!nurbs) return nullptr;
  CCurve2d* flat = nurbs->ProjectAffine(map, exact);
  nurbs->Free();
  return flat;
}

CCurve2d* ProjectToPlane(const CCurve3d* curve, const CPlane* plane) {
  return curve ? curve->ProjectToPlane(plane) : nullptr;
}

}  // namespace ormo

namespace ormo::geom {

CCurve2d* ScaledCopy(const CCurve2d& curve, double k) {
  CMatrix3<double> scale;
  scale(0, 0) = k;
  scale(1, 1) = k;
  CCurve2d* copy = curve.Clone();
  if (copy && copy->Transform(scale)) return copy;
  if (copy) copy->Free();
  return nullptr;
}

const CPlane& PlaneOrXY(const CPlane* plane) {
  static const CPlane xy;
  return plane ? *plane : xy;
}

double ParamAtLength(const CCurve3d& c, double t, double length, bool forward, double maxStep) {
  int dir = forward ? 1 : -1;
  return t + dir * StepForArcLength([&c](double a, double b) { return c.Length(a, b); },
                                    [&c](double s) { return c.GetFirstDer(s).Length(); }, t, length,
                                    dir, c.GetRange().Length(), maxStep);
}

double NearestParamExtended(const CCurve3d& c, const CVec3<double>& p) {
  double t0 = c.StartT(), t1 = c.EndT(), span = t1 - t0;
  double len = c.Length();
  double speedStart = c.GetFirstDer(t0).Length(), speedEnd = c.GetFirstDer(t1).Length();
  double lo = t0, hi = t1;
  if (speedStart > 1e-300) lo = t0 - std::min(len / speedStart, span);
  if (speedEnd > 1e-300) hi = t1 + std::min(len / speedEnd, span);
  auto search = [&c, &p](double a, double b) {
    return NearestParam([&c](double t) { return c.GetPoint(t); },
                        [&c](double t) { return c.GetFirstDer(t); },
                        [&c](double t) { return c.GetSecondDer(t); }, p, a, b, 96);
  };
  double far = search(lo, hi);
  if (lo == t0 && hi == t1) return far;
  // Extended by more than half a turn, a curve may pass through the same point twice (an
  // elliptical arc, a flat spiral): an answer within the range wins unless the extension is
  // nearer.
  double near = search(t0, t1);
  double slack = 1e-12 * (1 + (std::isfinite(len) ? len : 0.0));
  return (c.GetPoint(far) - p).Length() < (c.GetPoint(near) - p).Length() - slack ? far : near;
}

}  // namespace ormo::geom
