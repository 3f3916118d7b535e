// CRoofOffsetShell: the underside of the roof slab, every top face moved down by the slab
// thickness along its normal. The whole shell moves by the vertical offset most faces share;
// in the square cut its boundary edges are then re-cut square to the top faces.

#include <climits>
#include <cmath>
#include <map>

#include "ormo/frame.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

CRoofOffsetShell::~CRoofOffsetShell() { ReleaseAndForget(m_topShell); }

bool HasCurvedFace(const CBrepBody* body) {
  for (int f = 0; f < body->FaceCount(); ++f)
    if (body->GetFace(f)->Surface()->Type() != kSurfacePlane) return true;
  return false;
}

CBrepBody* CRoofOffsetShell::genOffsetShell(CBrepBody* shell, double thickness, int squareCut) {
  if (!shell) return nullptr;
  ReleaseAndForget(m_topShell);
  m_topShell = new CBrepBody(*shell);
  m_thickness = thickness;
  m_squareCut = squareCut;
  CBrepBody* result = squareCut ? genOffsetShellSquare() : genOffsetShellPlumb();
  if (!result) return nullptr;
  result->ClearValidStates();
  // The square cut re-trims each face's boundary coedges on its own, through intersections of
  // fitted curves where a cone takes part: both coedges of a corner edge reach the same point
  // only within the intersector's deviation (5e-6 beside a concave arc), above the tolerance
  // the roof shell came with. The shell's tolerance is taken from its edges before the check.
  if (squareCut && HasCurvedFace(result)) result->CalDisEpsilon();
  if (!result->IsStrictlyValid()) {
    result->Free();
    m_offsetShell = nullptr;
    return nullptr;
  }
  result->CalDisEpsilon();
  return result;
}

long long FaceOffsetUnits(double thickness, double cosTilt) {
  double value = thickness / cosTilt * -100000.0;
  if (!(value > static_cast<double>(LLONG_MIN))) return LLONG_MIN;
  if (value >= static_cast<double>(LLONG_MAX)) return LLONG_MAX;
  return static_cast<long long>(value);
}

long long CommonOffsetOf(const std::vector<long long>& values) {
  if (values.empty()) return 0;
  std::map<long long, int> counts;
  long long common = values[0];
  for (long long v : values) {
    int count = ++counts[v];
    if (count >= counts[common]) common = v;
  }
  return common;
}

bool CRoofOffsetShell::hasMovedFaces() const {
  for (long long v : m_faceOffsets)
    if (v != m_commonOffset) return true;
  return false;
}

bool CRoofOffsetShell::offsetFaces(std::vector<bool>& moved) {
  m_offsetShell = m_topShell->Clone();
  for (int i = 0; i < m_offsetShell->EdgeCount(); ++i)
    m_offsetShell->GetEdge(i)->CopyPropertiesFrom(*m_topShell->GetEdge(i));
  for (int i = 0; i < m_offsetShell->FaceCount(); ++i) {
    CFace* face = m_offsetShell->GetFace(i);
    face->CopyPropertiesFrom(*m_topShell->GetFace(i));
    roofFaceName name = ReadRoofFaceName(face);
    name.faceType = RoofFaceBottom;
    WriteRoofFaceName(face, name);
  }
  m_faceOffsets.clear();
  for (int i = 0; i < m_topShell->FaceCount(); ++i) {
    CSurface* s = m_topShell->GetFace(i)->Surface();
    CBox2<double> r = s->GetRangeUV();
    CVec3<double> n = s->GetNormal(0.5 * (r.min.x + r.max.x), 0.5 * (r.min.y + r.max.y));
    double z = n.Length() > 0 ? n.z / n.Length() : 0.0;
    z = std::fmax(-1.0, std::fmin(1.0, z));
    m_faceOffsets.push_back(FaceOffsetUnits(m_thickness, std::cos(std::acos(z))));
  }
  m_commonOffset = CommonOffsetOf(m_faceOffsets);
  m_offsetShell->Translate(CVec3<double>(0, 0, m_commonOffset * 1e-5));
  moved.clear();
  for (int i = 0; i < m_offsetShell->FaceCount(); ++i) {
    long long d = m_faceOffsets[i] - m_commonOffset;
    CFace* face = m_offsetShell->GetFace(i);
    CSurface* s = face->Surface();
    bool flag = false;
    // A plumb cut moves a cone down as a plane is moved: the same surface as its offset along
    // the normal, but its base arc stays plumb under the footprint arc, where the cylinder wall
    // meets it (the offset would pull the arc in by the difference of the offsets).
    bool plumbCone = s->Type() == kSurfaceCone && !m_squareCut;
    if (d != 0 && (s->Type() == kSurfacePlane || plumbCone)) {
      s->Translate(CVec3<double>(0, 0, d * 1e-5));
      flag = true;
    } else if (d != 0 && s->Type() == kSurfaceCone) {
      CBox2<double> r = s->GetRangeUV();
      CVec3<double> n = s->GetNormal(0.5 * (r.min.x + r.max.x), 0.5 * (r.min.y + r.max.y));
      double a = CVec3Angle(n, CVec3<double>(0, 0, 1));
      if (CSurface* moved = s->Offset(std::cos(a) * d * 1e-5)) {
        face->SetSurface(moved);
        flag = true;
      }
    }
    moved.push_back(flag);
  }
  return true;
}

bool CRoofOffsetShell::connectCoesByCurveInt(CCoedge* a, CCoedge* b, bool flag) {
  return ConnectCoedgeCurves(a, b, flag, false);
}

bool CRoofOffsetShell::connectCoesWithoutExtCopy(CCoedge* a, CCoedge* b) {
  return ConnectCoedgesWithoutExtension(a, b, false);
}

CBrepBody* CRoofOffsetShell::genOffsetShellPlumb() {
  if (!m_topShell) return nullptr;
  std::vector<bool> moved;
  offsetFaces(moved);
  if (hasMovedFaces()) {
    if (!trimMovedFaces(moved)) {
      ReleaseAndForget(m_offsetShell);
      return nullptr;
    }
    closeOpenEdges();
  }
  return m_offsetShell;
}

CBrepBody* CRoofOffsetShell::genOffsetShellSquare() {
  if (!m_topShell) return nullptr;
  std::vector<bool> moved;
  offsetFaces(moved);
  // Pairs in edge order, so that a rebuild cuts them in the same order.
  std::vector<int> pairs;
  for (int i = 0; i < m_topShell->EdgeCount(); ++i) {
    CEdge* top = m_topShell->GetEdge(i);
    if (ReadRoofEdgeName(top).edgeType != RoofEdgeBoundary) continue;
    m_offsetShell->GetEdge(i)->CopyPropertiesFrom(*top);
    pairs.push_back(i);
  }
  // A re-trimming that fails does not stop the square form: the validity check of the
  // finished shell judges it.
  if (hasMovedFaces()) trimMovedFaces(moved);
  for (int i : pairs) squareCutPair(i, i);
  if (hasMovedFaces()) closeOpenEdges();
  return m_offsetShell;
}

// The offset boundary edge is moved into the plane that holds the top boundary edge and the
// top face's normal, so that the wall between them stands square to the slope.
void CRoofOffsetShell::squareCutPair(int offsetEdge, int topEdge) {
  CEdge* eO = m_offsetShell->GetEdge(offsetEdge);
  CEdge* eT = m_topShell->GetEdge(topEdge);
  CCoedgeEx* cO = SomeCoedge(eO);
  CCoedgeEx* cT = SomeCoedge(eT);
  if (!cO || !cT || !cO->Face() || !cT->Face() || !eT->Curve()) return;
  CFace* fO = cO->Face();
  CFace* fT = cT->Face();
  CCurve3d* topCurve = eT->Curve();
  bool along = cT->GetEdgeSameDir();
  CVec3<double> p = along ? topCurve->StartPoint() : topCurve->EndPoint();
  CVec3<double> d = along ? topCurve->StartVt() : topCurve->EndVt() * -1.0;
  CVec3<double> n = fT->Surface()->GetNormal(0, 0);
  CVec3<double> m = d.Cross(n);
  if (!eO->Curve()) return;
  // A line eave is cut by the plane through the top edge that holds the top face's normal; an
  // arc eave by the cone through the slope's base circle whose rulings stand square to the
  // slope's, long enough to reach the underside.
  CSurface* cut = nullptr;
  if (eO->Curve()->Type() == kCurve3dLine) {
    if (m.Length() <= 2.220446049250313e-16) return;
    CPlane* plane = new CPlane;
    plane->Create(p, m * (1.0 / m.Length()));
    cut = plane;
  } else if (fT->Surface()->Type() == kSurfaceCone) {
    CBevel* cone = static_cast<CBevel*>(fT->Surface()->Clone());
    double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, n.z / n.Length())));
    cone->SetHeight(-std::tan(kPi / 2 - theta) * cone->GetHeight() / std::tan(theta));
    CInterval<double> v = cone->GetRangeV();
    double widen = 1.5 * m_thickness * std::cos(theta);
    cone->SetRangeV(v.low - widen, v.high + widen);
    cut = cone;
  } else {
    return;
  }
  ScopeGuard releaseCut([&] { cut->Free(); });
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  CSurfSurfInt* list = nullptr;
  intersector.Intersect(fO->Surface(), cut, &list);
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  // A cut plane that misses the offset face leaves the pair as it is.
  if (!list || list->kind != 0 || !list->pcurve1) return;
  CCurve2d* fresh = list->pcurve1->Clone();
  CCurve2d* current = cO->Curve();
  CVec2<double> a = current->StartVt(), b = fresh->StartVt();
  if (std::fabs(std::atan2(a.x * b.y - a.y * b.x, a.Dot(b))) > kPi / 2) fresh->Reverse();
  // The carrier is unbounded: keep the stretch beside the old coedge, which the joins then
  // carry to the neighbours. Those end where the plumb underside had its boundary, short of
  // the square cut, so the joins extend them.
  double t0 = fresh->GetNearestT(current->StartPoint(), g_DistEpsilon);
  double t1 = fresh->GetNearestT(current->EndPoint(), g_DistEpsilon);
  fresh->SetRange(t0, t1);
  cO->SetCurve(fresh);
  CCoedgeEx* prev = static_cast<CCoedgeEx*>(cO->GetPrevCoedge());
  CCoedgeEx* next = static_cast<CCoedgeEx*>(cO->GetNextCoedge());
  connectCoesByCurveInt(prev, cO, true);
  connectCoesByCurveInt(cO, next, true);
  RebuildEdgeByImage(prev);
  RebuildEdgeByImage(cO);
  RebuildEdgeByImage(next);
}

}  // namespace ormo
