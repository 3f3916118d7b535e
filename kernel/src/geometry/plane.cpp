/*
 * Represents a plane as an origin, two direction vectors and a parameter range for each, and
 * builds it from a normal, points or a slope. The directions need not be unit or perpendicular, so
 * the normal comes from their cross product and parameters are found by solving a small linear
 * system. The Create methods first reset the ranges to unbounded and overwrite the old plane even
 * on failure, typically leaving a zero direction that IsDegenerate detects.
 */
#include "ormo/kernel/plane.h"

#include <algorithm>
#include <cmath>

#include "geometry/geom3d_util.h"

namespace ormo {

namespace {

// A large finite limit rather than infinity, since infinity times a zero direction component would
// be NaN.
constexpr double kUnbounded = 1e100;

}  // namespace

CPlane::CPlane()
    : CSurface(CInterval<double>(-kUnbounded, kUnbounded),
               CInterval<double>(-kUnbounded, kUnbounded)) {}

CPlane::CPlane(const CVec3<double>& origin, const CVec3<double>& xDir, const CVec3<double>& yDir,
               const CInterval<double>& rangeU, const CInterval<double>& rangeV)
    : CSurface(rangeU, rangeV), m_pos(origin), m_dirU(xDir), m_dirV(yDir) {}

CPlane::CPlane(const PlaneStru& s)
    : CSurface(s.rangeU, s.rangeV), m_pos(s.frame.origin), m_dirU(s.frame.X), m_dirV(s.frame.Y) {}

CPlane* CPlane::Clone() const { return new CPlane(*this); }

// Comparing the cross product with the product of the lengths tests the angle alone: perpendicular
// directions of length 1000 and 0.001 pass. A zero direction or a NaN fails the negated
// comparison.
bool CPlane::IsDegenerate() const {
  double n = (m_dirU ^ m_dirV).Length();
  double scale = m_dirU.Length() * m_dirV.Length();
  return !(n > 1e-12 * scale) || !std::isfinite(n) || !IsFinite(m_pos) || geom::HasNaN(m_rangeU) ||
         geom::HasNaN(m_rangeV);
}

void CPlane::SetUnbounded() {
  m_rangeU = CInterval<double>(-kUnbounded, kUnbounded);
  m_rangeV = CInterval<double>(-kUnbounded, kUnbounded);
}

// DirU is made horizontal, and DirV = n x DirU makes DirU x DirV equal the normal. Normal (1, 0,
// 0) gives DirU (0, 1, 0) and DirV (0, 0, 1).
bool CPlane::Create(const CVec3<double>& point, const CVec3<double>& normal) {
  SetUnbounded();
  m_pos = point;
  CVec3<double> n = geom::UnitOrZero(normal);
  CVec3<double> zxn = CVec3<double>(0, 0, 1) ^ n;
  // The cross product vanishes for a vertical normal, so X is used instead. Normal (0, 0, -1) then
  // gives DirV (0, -1, 0), which still yields a downward normal.
  m_dirU = zxn.Length() > 1e-12 ? geom::UnitOrZero(zxn) : CVec3<double>(1, 0, 0);
  m_dirV = n ^ m_dirU;
  return n.SquareLength() > 0 && IsFinite(point);
}

// DirU points from p0 to p1, and the normal follows the turn p0, p1, p2, so swapping p1 and p2
// flips the plane.
bool CPlane::Create3Point(const CVec3<double>& p0, const CVec3<double>& p1,
                          const CVec3<double>& p2) {
  SetUnbounded();
  m_pos = p0;
  CVec3<double> a = p1 - p0, b = p2 - p0;
  m_dirU = geom::UnitOrZero(a);
  CVec3<double> n = a ^ b;
  // Collinear within a relative 1e-12 of the sides' lengths: no plane.
  bool ok = n.Length() > 1e-12 * a.Length() * b.Length() && m_dirU.SquareLength() > 0;
  // A zero normal makes DirV zero too, so a refused plane also reads as degenerate.
  n = ok ? geom::UnitOrZero(n) : CVec3<double>(0, 0, 0);
  m_dirV = n ^ m_dirU;
  return ok && m_dirV.SquareLength() > 0;
}

// The plane contains the line from p0 to p1 and rises by k per unit of horizontal distance to its
// left. A vertical line has no left side and is refused.
bool CPlane::CreateSlope(const CVec3<double>& p0, const CVec3<double>& p1, double k) {
  SetUnbounded();
  m_pos = p0;
  const CVec3<double> z(0, 0, 1);
  m_dirU = geom::UnitOrZero(p1 - p0);
  CVec3<double> left = geom::UnitOrZero(z ^ m_dirU);
  if (left.SquareLength() == 0 || !std::isfinite(k)) {
    m_dirV = {0, 0, 0};
    return false;
  }
  CVec3<double> w = left + z * k;
  // Removing the part along DirU makes DirV perpendicular without leaving the plane. For a line
  // along X and k = 1, w is (0, 1, 1) and DirV about (0, 0.707, 0.707).
  m_dirV = geom::UnitOrZero(w - m_dirU * (w * m_dirU));
  return m_dirV.SquareLength() > 0;
}

bool CPlane::CreateByPoints(const std::vector<CVec3<double>>& points) {
  return CreateByPoints(points.data(), static_cast<int>(points.size()));
}

bool CPlane::CreateByPoints(const CVec3<double>* points, int count) {
  SetUnbounded();
  m_dirU = {1, 0, 0};
  // DirV stays zero until the last step, so each early return leaves a degenerate plane.
  m_dirV = {0, 0, 0};
  if (!points || count < 3) return false;
  for (int i = 0; i < count; ++i)
    if (!IsFinite(points[i])) return false;
  m_pos = points[0];
  // Points on one line have no plane: every point lies within a relative 1e-12 of the line
  // from the first point to the point farthest from it.
  int far = 0;
  for (int i = 1; i < count; ++i)
    if ((points[i] - points[0]).SquareLength() > (points[far] - points[0]).SquareLength()) far = i;
  CVec3<double> axis = geom::UnitOrZero(points[far] - points[0]);
  double reach = (points[far] - points[0]).Length(), off = 0;
  // The axis has unit length, so the cross product's length is the distance from the line.
  for (int i = 1; i < count; ++i) off = std::max(off, ((points[i] - points[0]) ^ axis).Length());
  if (!(off > 1e-12 * reach)) return false;
  // The least-squares plane, oriented by the turn of the points.
  double deviation = 0;
  CPlaneCoef coef = CPlaneCoef::CalPlaneCoef(points, count, deviation);
  CVec3<double> n = geom::UnitOrZero(coef.Normal());
  if (n.SquareLength() == 0) return false;
  // Foot of the first point; DirU along the first side that survives the projection.
  m_pos = points[0] - n * CPlaneCoef::SideOfPlane(coef, points[0], 0);
  m_dirU = {0, 0, 0};
  // A point equal to the first one, or directly above it along the normal, projects to a zero side
  // and is skipped.
  for (int i = 1; i < count && m_dirU.SquareLength() == 0; ++i) {
    CVec3<double> side = points[i] - points[0];
    side = side - n * (side * n);
    if (side.Length() > 1e-12 * reach) m_dirU = geom::UnitOrZero(side);
  }
  m_dirV = n ^ m_dirU;
  return m_dirV.SquareLength() > 0;
}

CVec3<double> CPlane::GetNormal() const {
  if (IsDegenerate()) return {0, 0, 0};
  return geom::UnitOrZero(m_dirU ^ m_dirV);
}

CCoord3<double> CPlane::GetCoordinate() const {
  return CCoord3<double>(m_pos, m_dirU, m_dirV, GetNormal());
}

void CPlane::SetCoordinate(const CCoord3<double>& frame) {
  m_pos = frame.origin;
  m_dirU = frame.X;
  m_dirV = frame.Y;
}

CPlane::PlaneStru CPlane::GetPlaneStru() const {
  PlaneStru s;
  s.frame = GetCoordinate();
  s.rangeU = GetRangeU();
  s.rangeV = GetRangeV();
  return s;
}

void CPlane::GetCoef(CPlaneCoef& coef) const { GetCoef(coef.a, coef.b, coef.c, coef.d); }

// Gives a x + b y + c z + d = 0 with a unit normal: a horizontal plane at height 5 facing up has d
// = -5. A degenerate plane gives four zeros.
void CPlane::GetCoef(double& a, double& b, double& c, double& d) const {
  CVec3<double> n = GetNormal();
  a = n.x;
  b = n.y;
  c = n.z;
  d = n.SquareLength() > 0 ? -(n * m_pos) : 0.0;
}

CVec2<double> CPlane::GetProjectiveVt(const CVec3<double>& dir) const {
  // Normal equations of dir ~ u DirU + v DirV; exact dot products for orthonormal axes.
  double uu = m_dirU * m_dirU, uv = m_dirU * m_dirV, vv = m_dirV * m_dirV;
  double bu = dir * m_dirU, bv = dir * m_dirV;
  if (uu == 1 && vv == 1 && uv == 0) return {bu, bv};
  // Cramer's rule for scaled or skew axes. DirU (2, 0, 0), DirV (0, 1, 0) and dir (6, 3, 0) give
  // uu = 4, vv = 1, bu = 12, bv = 3, hence u = 3 and v = 3.
  double det = uu * vv - uv * uv;
  if (!(std::fabs(det) > 1e-300)) return {0, 0};
  return {(bu * vv - bv * uv) / det, (bv * uu - bu * uv) / det};
}

CVec2<double> CPlane::GetProjectivePoint(const CVec3<double>& p) const {
  return GetProjectiveVt(p - m_pos);
}

// The foot of the perpendicular is not clamped, so u and v may lie outside the ranges.
bool CPlane::GetNearestUV(const CVec3<double>& p, double& u, double& v, double) const {
  if (IsDegenerate() || !IsFinite(p)) return false;
  CVec2<double> uv = GetProjectivePoint(p);
  u = uv.x;
  v = uv.y;
  return true;
}

// The bounded plane is a parallelogram, so its four corners determine the box.
CBox3<double> CPlane::Box() const {
  CBox3<double> box;
  box.Add(GetPoint(StartU(), StartV()));
  box.Add(GetPoint(EndU(), StartV()));
  box.Add(GetPoint(EndU(), EndV()));
  box.Add(GetPoint(StartU(), EndV()));
  return box;
}

// Mirroring the range along with DirU keeps the same points while the normal reverses: range 1 to
// 4 becomes -4 to -1.
void CPlane::Flip() {
  m_dirU = -m_dirU;
  m_rangeU = CInterval<double>(-m_rangeU.high, -m_rangeU.low);
}

// All images are computed and tested before any is stored, so a refusal leaves the plane whole.
// Directions may lose unit length or perpendicularity here.
bool CPlane::Transform(const CMatrix4<double>& m) {
  if (!geom::IsAffine(m)) return false;
  CVec3<double> pos = m.TransformPoint(m_pos);
  CVec3<double> u = m.TransformVector(m_dirU), v = m.TransformVector(m_dirV);
  if (!IsFinite(pos) || !IsFinite(u) || !IsFinite(v)) return false;
  m_pos = pos;
  m_dirU = u;
  m_dirV = v;
  return true;
}

// The caller owns the copy. The normal has unit length, so d is a true distance, positive toward
// DirU x DirV.
CSurface* CPlane::Offset(double d) const {
  if (IsDegenerate() || !std::isfinite(d)) return nullptr;
  CPlane* p = Clone();
  p->m_pos += GetNormal() * d;
  return p;
}

}  // namespace ormo
