#include "ormo/kernel/plane_curve3d.h"

#include <algorithm>
#include <cmath>

#include "geometry/curve2d_internal.h"
#include "geometry/curve3d_util.h"
#include "geometry/geom3d_util.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"

namespace ormo {

CPlaneCurve3d::CPlaneCurve3d() : m_curve(new CLine2d()) {}

CPlaneCurve3d::CPlaneCurve3d(const CVec3<double>& origin, const CVec3<double>& xAxis,
                             const CVec3<double>& yAxis, const CCurve2d* curve)
    : m_origin(origin), m_x(xAxis), m_y(yAxis) {
  CCurve2d* copy = curve ? curve->Clone() : nullptr;
  m_curve = copy ? copy : new CLine2d();
}

CPlaneCurve3d::CPlaneCurve3d(const CVec3<double>& origin, const CVec3<double>& xAxis,
                             const CVec3<double>& yAxis, const CVec2<double>& centre, double radius,
                             const CInterval<double>& range, int sign)
    : m_origin(origin), m_x(xAxis), m_y(yAxis), m_curve(new CArc2d(centre, radius, range, sign)) {}

CPlaneCurve3d::CPlaneCurve3d(const CPlaneCurve3d& o)
    : CCurve3d(o), m_origin(o.m_origin), m_x(o.m_x), m_y(o.m_y) {
  CCurve2d* copy = o.m_curve->Clone();
  m_curve = copy ? copy : new CLine2d();
}

CPlaneCurve3d& CPlaneCurve3d::operator=(const CPlaneCurve3d& o) {
  if (this == &o) return *this;
  CCurve2d* copy = o.m_curve->Clone();
  if (!copy) return *this;
  CCurve3d::operator=(o);
  m_origin = o.m_origin;
  m_x = o.m_x;
  m_y = o.m_y;
  Adopt(copy);
  return *this;
}

CPlaneCurve3d::~CPlaneCurve3d() { m_curve->Free(); }

void CPlaneCurve3d::Adopt(CCurve2d* curve) {
  if (curve == m_curve) return;
  if (m_curve) m_curve->Free();
  m_curve = curve;
}

CPlaneCurve3d* CPlaneCurve3d::Clone() const { return new CPlaneCurve3d(*this); }

bool CPlaneCurve3d::IsDegenerate() const {
  // A zero-length base (the stand-in for a null one) is degenerate, as a zero-length line is.
  return m_curve->IsDegenerate() || !(m_curve->ApprLength() > 0) ||
         (m_x ^ m_y).SquareLength() == 0 || !IsFinite(m_origin) || !IsFinite(m_x) || !IsFinite(m_y);
}

CCoord3<double> CPlaneCurve3d::GetCoordinate() const {
  return CCoord3<double>(m_origin, m_x, m_y, m_x ^ m_y);
}

void CPlaneCurve3d::SetCoordinate(const CCoord3<double>& frame) {
  m_origin = frame.origin;
  m_x = frame.X;
  m_y = frame.Y;
}

bool CPlaneCurve3d::SetCurve2d(const CCurve2d* curve) {
  if (!curve) return false;
  CCurve2d* copy = curve->Clone();
  if (!copy) return false;
  Adopt(copy);
  return true;
}

bool CPlaneCurve3d::IsOrthonormal() const {
  return std::fabs(m_x * m_x - 1) <= 1e-12 && std::fabs(m_y * m_y - 1) <= 1e-12 &&
         std::fabs(m_x * m_y) <= 1e-12;
}

CVec2<double> CPlaneCurve3d::Flatten(const CVec3<double>& p) const {
  CVec3<double> d = p - m_origin;
  if (IsOrthonormal()) return {d * m_x, d * m_y};
  double xx = m_x * m_x, xy = m_x * m_y, yy = m_y * m_y, bx = d * m_x, by = d * m_y;
  double det = xx * yy - xy * xy;
  if (!(std::fabs(det) > 1e-300)) return {0, 0};
  return {(bx * yy - by * xy) / det, (by * xx - bx * xy) / det};
}

CVec3<double> CPlaneCurve3d::StartVt() const { return geom::UnitOrZero(Lift(m_curve->StartVt())); }

CVec3<double> CPlaneCurve3d::EndVt() const { return geom::UnitOrZero(Lift(m_curve->EndVt())); }

double CPlaneCurve3d::GetCurvature(double t) const {
  if (IsOrthonormal()) return std::fabs(m_curve->GetCurvature(t));
  return CCurve3d::GetCurvature(t);
}

double CPlaneCurve3d::Length() const { return Length(StartT(), EndT()); }

double CPlaneCurve3d::Length(double t0, double t1) const {
  if (IsOrthonormal()) return m_curve->Length(t0, t1);
  return CCurve3d::Length(t0, t1);
}

double CPlaneCurve3d::ApprLength() const {
  if (IsOrthonormal()) return m_curve->ApprLength();
  return CCurve3d::ApprLength();
}

double CPlaneCurve3d::GetNearestT(const CVec3<double>& p, double tol) const {
  // With unit orthogonal axes the distance to a point of the plane splits into the distance
  // in the plane and the height above it, so the base curve's answer is the answer.
  if (!IsFinite(p)) return StartT();
  if (IsOrthonormal()) return m_curve->GetNearestT(Flatten(p), tol);
  return geom::NearestParamExtended(*this, p);
}

void CPlaneCurve3d::Extend(double length, bool atEnd) {
  if (IsOrthonormal() || IsDegenerate() || !std::isfinite(length) || length == 0) {
    m_curve->Extend(length, atEnd);
    return;
  }
  // On skew axes a length in the plane's coordinates is not a length in space: rescale the
  // base length by the ratio the last trial showed until the added length in space matches.
  // The base curve itself is extended at the end (callers may hold it).
  double before = Length(), planar = length, chosen = length;
  for (int it = 0; it < 8; ++it) {
    CCurve2d* trial = m_curve->Clone();
    trial->Extend(planar, atEnd);
    CPlaneCurve3d placed(m_origin, m_x, m_y, trial);
    trial->Free();
    double added = placed.Length() - before;
    chosen = planar;
    if (std::fabs(added - length) <= 1e-12 * (1 + std::fabs(length))) break;
    // A base curve that stops (an arc at its full circle) gains nothing more.
    if (!(std::fabs(added) > 0) || !std::isfinite(added)) break;
    double next = planar * length / added;
    if (!std::isfinite(next) || next == planar) break;
    planar = next;
  }
  m_curve->Extend(chosen, atEnd);
}

bool CPlaneCurve3d::Transform(const CMatrix4<double>& m) {
  double k = geom::SimilarityScale(m);
  if (!(k > 0)) return false;
  if (k != 1) {
    // Scaled about the plane's origin, whose image below stays the origin.
    CCurve2d* scaled = geom::ScaledCopy(*m_curve, k);
    if (!scaled) return false;
    Adopt(scaled);
  }
  m_origin = m.TransformPoint(m_origin);
  m_x = m.TransformVector(m_x) / k;
  m_y = m.TransformVector(m_y) / k;
  return true;
}

CBox3<double> CPlaneCurve3d::Box() const {
  // The 2-D box's corners placed on the plane: the curve lies in that parallelogram.
  CBox2<double> b = m_curve->Box();
  CBox3<double> box;
  if (b.IsEmpty()) return box;
  box.Add(Place(b.min));
  box.Add(Place(b.max));
  box.Add(Place({b.min.x, b.max.y}));
  box.Add(Place({b.max.x, b.min.y}));
  return box;
}

CNurbsCurve3d* CPlaneCurve3d::NurbsCurve() const {
  CNurbsCurve2d* flat = m_curve->NurbsCurve();
  if (!flat) return nullptr;
  CNurbsCurve3d* c = CNurbsCurve3d::FromPlanar(*flat, m_origin, m_x, m_y);
  flat->Free();
  return c;
}

CurveCone CPlaneCurve3d::CalcCone(bool cheap) const {
  CurveCone c = m_curve->CalcCone(cheap);
  CVec3<double> axis = geom::UnitOrZero(Lift({c.x, c.y}));
  c.x = axis.x;
  c.y = axis.y;
  c.z = axis.z;
  return c;
}

CCurve2d* CPlaneCurve3d::ProjectAffine(const CurveProjection& map, bool exact) const {
  // The base curve's coordinates go to the target's by an affine map of the plane.
  CVec2<double> ex = map.Vector(m_x), ey = map.Vector(m_y), o = map.Point(m_origin);
  geom::Affine2 planar{ex.x, ex.y, ey.x, ey.y, o.x, o.y};
  return geom::AffineImage(*m_curve, planar, exact);
}

}  // namespace ormo
