/*
 * Evaluates an ellipse in space from a centre, two orthogonal unit axes and semi-axes a and b,
 * with t equal to the angle times a, signed by m_sign. The constructors make the axes orthonormal
 * once, and the evaluators and the box build on them directly. Nearest-point search and extension
 * work on t in space, whereas NURBS conversion and projection go through a plane curve that
 * carries an equivalent 2-D ellipse.
 */
#include "ormo/kernel/ellipse3d.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve2d_internal.h"
#include "geometry/curve3d_util.h"
#include "geometry/geom3d_util.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The unit X axis and the unit Y axis made orthogonal to it.
void OrthonormalAxes(const CVec3<double>& x, const CVec3<double>& y, CVec3<double>& ux,
                     CVec3<double>& uy) {
  ux = geom::UnitOrZero(x);
  // Removes the part of y along ux before normalising: x = (1, 0, 0) and y = (1, 1, 0) give uy =
  // (0, 1, 0). If nothing is left, uy becomes zero and IsDegenerate reports it.
  uy = geom::UnitOrZero(y - ux * (y * ux));
}

}  // namespace

CEllipse3d::CEllipse3d() : CCurve3d(CInterval<double>(0, kTwoPi)) {}

CEllipse3d::CEllipse3d(const CVec3<double>& centre, const CVec3<double>& xAxis,
                       const CVec3<double>& yAxis, double a, double b, double startAngle,
                       double endAngle, int sign)
    : m_centre(centre), m_a(a), m_b(b), m_sign(sign < 0 ? -1 : 1) {
  OrthonormalAxes(xAxis, yAxis, m_x, m_y);
  double sweep = geom::NormalizeSweep(m_sign * (endAngle - startAngle));
  // Starts the range where GetAngle returns startAngle: a = 3, sign -1 and startAngle 0.5 give t0
  // = -1.5, and -(-1.5) / 3 is 0.5.
  double t0 = m_sign * a * startAngle;
  m_range = CInterval<double>(t0, t0 + a * sweep);
}

CEllipse3d::CEllipse3d(const CVec3<double>& centre, const CVec3<double>& xAxis,
                       const CVec3<double>& yAxis, double a, double b,
                       const CInterval<double>& range, int sign)
    : CCurve3d(range), m_centre(centre), m_a(a), m_b(b), m_sign(sign < 0 ? -1 : 1) {
  OrthonormalAxes(xAxis, yAxis, m_x, m_y);
}

CEllipse3d* CEllipse3d::Clone() const { return new CEllipse3d(*this); }

bool CEllipse3d::IsDegenerate() const {
  return !(m_a > 0 && m_b > 0 && std::isfinite(m_a) && std::isfinite(m_b)) ||
         m_x.SquareLength() == 0 || m_y.SquareLength() == 0 || !IsFinite(m_centre) ||
         !IsFinite(m_x) || !IsFinite(m_y) || geom::HasNaN(m_range);
}

CCoord3<double> CEllipse3d::GetCoordinate() const {
  // Taking the cross product keeps the frame right-handed even after Transform has reflected m_x
  // and m_y.
  return CCoord3<double>(m_centre, m_x, m_y, m_x ^ m_y);
}

double CEllipse3d::GetAngle(double t) const { return m_a > 0 ? m_sign * t / m_a : 0.0; }

CVec3<double> CEllipse3d::GetPoint(double t) const {
  double phi = GetAngle(t);
  return m_centre + m_x * (m_a * std::cos(phi)) + m_y * (m_b * std::sin(phi));
}

CVec3<double> CEllipse3d::GetFirstDer(double t) const {
  if (!(m_a > 0)) return {0, 0, 0};
  // The speed is 1 where the curve crosses its Y axis and b / a where it crosses its X axis, so t
  // is arc length just when a equals b.
  double phi = GetAngle(t), k = m_sign / m_a;
  return (m_x * (-m_a * std::sin(phi)) + m_y * (m_b * std::cos(phi))) * k;
}

CVec3<double> CEllipse3d::GetSecondDer(double t) const {
  if (!(m_a > 0)) return {0, 0, 0};
  double phi = GetAngle(t), k = 1 / (m_a * m_a);
  return (m_x * (-m_a * std::cos(phi)) + m_y * (-m_b * std::sin(phi))) * k;
}

bool CEllipse3d::IsClosed() const {
  if (IsDegenerate()) return false;
  return EndT() - StartT() >= (kTwoPi - EffectiveTolerance(g_AngleEpsilon, 0.0)) * m_a;
}

double CEllipse3d::GetNearestT(const CVec3<double>& p, double) const {
  if (IsDegenerate()) return StartT();
  if (IsClosed()) {
    // One turn about the middle already covers the whole curve; a wider window would repeat
    // points.
    double mid = m_range.Middle(), half = kPi * m_a;
    return geom::NearestParam(
        [this](double t) { return GetPoint(t); }, [this](double t) { return GetFirstDer(t); },
        [this](double t) { return GetSecondDer(t); }, p, mid - half, mid + half, 96);
  }
  return geom::NearestParamExtended(*this, p);
}

void CEllipse3d::Reverse() {
  m_sign = -m_sign;
  // Negated together with the sign, the range still covers the same angles, but the old end is now
  // the start.
  m_range = CInterval<double>(-m_range.high, -m_range.low);
}

void CEllipse3d::Extend(double length, bool atEnd) {
  // Unlike a longer positive length, a zero, negative or NaN one leaves the range alone, as does
  // an ellipse that is already closed.
  if (IsDegenerate() || !(length > 0) || IsClosed()) return;
  // room is what is left of one turn, in units of t: a = 2 and a range of length 10 leave 12.57 -
  // 10 = 2.57. It limits both the search and the growth, so the curve does not run over itself.
  double full = kTwoPi * m_a, room = full - (EndT() - StartT());
  if (!(room > 0)) return;
  double t = atEnd ? geom::ParamAtLength(*this, EndT(), length, true, room)
                   : geom::ParamAtLength(*this, StartT(), length, false, room);
  double grow = std::min(std::fabs(t - (atEnd ? EndT() : StartT())), room);
  if (atEnd)
    m_range.high += grow;
  else
    m_range.low -= grow;
}

bool CEllipse3d::Transform(const CMatrix4<double>& m) {
  double k = geom::SimilarityScale(m);
  if (!(k > 0)) return false;
  m_centre = m.TransformPoint(m_centre);
  // The map stretches a unit axis by k, so the division restores its length while a, b and the
  // range take up the scale. A reflection needs no change of m_sign, because m_y is stored and
  // reflected in its own right.
  m_x = m.TransformVector(m_x) / k;
  m_y = m.TransformVector(m_y) / k;
  m_a *= k;
  m_b *= k;
  m_range = CInterval<double>(m_range.low * k, m_range.high * k);
  return true;
}

CBox3<double> CEllipse3d::Box() const {
  CBox3<double> box;
  box.Add(StartPoint());
  box.Add(EndPoint());
  if (IsDegenerate()) return box;
  // Per coordinate, the extremes of a cos(phi) X_k + b sin(phi) Y_k lie at
  // phi = atan2(b Y_k, a X_k) and that angle plus pi; keep those inside the swept range.
  double p0 = GetAngle(StartT()), p1 = GetAngle(EndT());
  double lo = std::min(p0, p1), hi = std::max(p0, p1);
  double xs[3] = {m_x.x, m_x.y, m_x.z}, ys[3] = {m_y.x, m_y.y, m_y.z};
  for (int k = 0; k < 3; ++k) {
    double base = std::atan2(m_b * ys[k], m_a * xs[k]);
    for (int j = 0; j < 2; ++j) {
      double phi = base + j * kPi;
      // The representative of phi at or above lo; a sweep of a full turn holds every extreme.
      if (hi - lo < kTwoPi) {
        // For lo = 4 and phi = 1, ceil(3 / 6.28) = 1 moves phi to 7.28, which counts if hi reaches
        // that far. One candidate is enough, since in less than a full turn the next copy lies
        // beyond hi.
        phi += kTwoPi * std::ceil((lo - phi) / kTwoPi);
        if (phi > hi) continue;
      }
      box.Add(m_centre + m_x * (m_a * std::cos(phi)) + m_y * (m_b * std::sin(phi)));
    }
  }
  return box;
}

CPlaneCurve3d CEllipse3d::AsPlaneCurve() const {
  // Same semi-axes, range and sign, with local x and y standing for m_x and m_y, so a given t
  // means the same point on both curves.
  CEllipse2d flat(CVec2<double>(0, 0), CVec2<double>(1, 0), m_a, m_b, GetRange(), m_sign);
  return CPlaneCurve3d(m_centre, m_x, m_y, &flat);
}

CNurbsCurve3d* CEllipse3d::NurbsCurve() const {
  if (IsDegenerate()) return nullptr;
  return AsPlaneCurve().NurbsCurve();
}

CCurve2d* CEllipse3d::ProjectAffine(const CurveProjection& map, bool exact) const {
  if (IsDegenerate()) return nullptr;
  return AsPlaneCurve().ProjectAffine(map, exact);
}

}  // namespace ormo
