// GEarthworkSlopeBuilder: supply planes between a cone face and a neighbour that do not meet in
// a usable curve. The plane passes through the low end of the edge the two faces shared (moved
// to a body vertex above the base when that end floats) with a normal chosen among candidate
// directions by cutting both surfaces with a trial plane for each: the best candidate cuts both
// from the base to the top with the two top ends closest together. Every plane is remembered so
// that the gap met again from its other side gets exactly the same plane.

#include <cfloat>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/swept_surface.h"

namespace ormo {

using Builder = GEarthworkSlopeBuilder;

namespace {

constexpr double kUnitFloor = 2.220446049250313e-16;

CVec3<double> Unit(CVec3<double> v) {
  CVec3Normalize(v, kUnitFloor);
  return v;
}

CVec3<double> Flat(const CVec2<double>& v) { return {v.x, v.y, 0}; }

// The parameter of the curve nearest to (x, y) and the nearest point.
double NearestParam(const CCurve2d& curve, const CVec3<double>& p, CVec2<double>* at = nullptr) {
  CCurve2dMindist nearest(&curve, false);
  nearest.SetQueryPoint({p.x, p.y});
  if (at) *at = nearest.GetPoint();
  return nearest.GetParam();
}

CVec3<double> LowerEnd(const CCurve3d& c) {
  return c.EndPoint().z <= c.StartPoint().z ? c.EndPoint() : c.StartPoint();
}
CVec3<double> HigherEnd(const CCurve3d& c) {
  return c.EndPoint().z > c.StartPoint().z ? c.EndPoint() : c.StartPoint();
}

// Where a cone or plane surface has its frame; (0, 0, 0) for other surfaces.
CVec3<double> FrameOrigin(const CSurface* surface) {
  if (const auto* swept = dynamic_cast<const CSweptSurface*>(surface))
    return swept->GetCoordinate().origin;
  if (const auto* plane = dynamic_cast<const CPlane*>(surface))
    return plane->GetCoordinate().origin;
  return {0, 0, 0};
}

bool IsArc(const CCurve2d* c) { return c && c->Type() == kCurve2dArc; }
CVec2<double> CentreOf(const CCurve2d* c) { return static_cast<const CArc2d*>(c)->CenterPt(); }

// A nearly straight curve, or a plane curve on an elliptical base, is measured on the line
// between its ends.
double DistanceToSection(const CCurve3d& curve, const CVec3<double>& p) {
  bool straight = curve.CalcCone(false).angle < 0.001;
  if (const auto* pc = dynamic_cast<const CPlaneCurve3d*>(&curve))
    straight = straight || (pc->GetCurve2d() && pc->GetCurve2d()->Type() == kCurve2dEllipse);
  CCurve3d* probe = straight ? new CLine3d(curve.StartPoint(), curve.EndPoint()) : curve.Clone();
  CCurve3dMindist nearest(probe, false);
  nearest.SetQueryPoint(p);
  const double d = nearest.GetDistance();
  ReleaseObject(probe);
  return d;
}

// One section curve of a surface-plane intersection: the only record's curve, or of the curve
// records the one nearest to p (strictly nearer replaces). The result's own curve, not a copy.
CCurve3d* PickSectionCurve(const CSurfSurfInt* hits, const CVec3<double>& p) {
  if (!hits) return nullptr;
  if (!hits->next) return hits->curve;
  CCurve3d* best = nullptr;
  double bestDistance = DBL_MAX;
  for (const CSurfSurfInt* hit = hits; hit; hit = hit->next) {
    if (hit->kind != 0 || !hit->curve) continue;
    const double d = DistanceToSection(*hit->curve, p);
    if (d < bestDistance) {
      best = hit->curve;
      bestDistance = d;
    }
  }
  return best;
}

// The candidates of two arcs p, q (in that order) about point.
void ArcPairCandidates(const CCurve2d* p, const CCurve2d* q, const CVec3<double>& point,
                       std::vector<CVec3<double>>& out) {
  const CVec3<double> at{point.x, point.y, 0};
  const CVec3<double> u = Unit(Flat(CentreOf(p)) - at);
  const CVec3<double> w = Unit(Flat(CentreOf(q)) - at);
  const double cross = u.Cross(w).SquareLength();
  const bool parallel = !(cross > u.SquareLength() * w.SquareLength() * 1e-12);
  out.push_back(Unit(parallel ? CVec3<double>{-w.y, w.x, 0} : w - u));
  out.push_back(Unit(w - u));
  out.push_back({-w.y, w.x, 0});
  out.push_back({-u.y, u.x, 0});
  out.push_back({-w.y, w.x, 0});
}

// The direction in the trial plane's horizontal through the two slopes' rise rates.
CVec3<double> SlopeRateCandidate(const CVec2<double>& dA, const CVec2<double>& dB, double aA,
                                 double aB, int clockSign) {
  const double ratio = std::tan(aB) / std::tan(aA);
  const CVec3<double> v = Unit(Flat(dB * ratio - dA));
  return clockSign == -1 ? CVec3<double>{-v.y, v.x, 0} : CVec3<double>{v.y, -v.x, 0};
}

// The direction across the two surfaces' own intersection curve at its point nearest to point,
// pointing from there towards the curve's middle; false without a curve record.
bool IntersectionCandidate(const CSurface* s1, const CSurface* s2, const CVec3<double>& point,
                           CVec3<double>& out) {
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CSurfSurfInt* hits = nullptr;
  ScopeGuard clear([&hits] { CSurfSurfIntersector::ClearSurfSurfInt(hits); });
  intersector.Intersect(s1, s2, &hits);
  if (!hits || !hits->curve) return false;
  const CCurve3d& c = *hits->curve;
  CCurve3dMindist nearest(&c, false);
  nearest.SetQueryPoint(point);
  const double t = nearest.GetParam();
  const CVec3<double> P = c.GetPoint(t);
  const CVec3<double> M = c.GetPoint((c.StartT() + c.EndT()) / 2);
  // The tangent is made unit so that the projection removes exactly its own component.
  CVec3<double> T = Unit(c.GetFirstDer(t));
  if (T.z < 0) T = T * -1.0;
  const CVec3<double> d = M - P;
  out = Unit(d - T * d.Dot(T));
  return true;
}

// The candidates of a pair that is not two arcs: around the plan tangents and the arc's centre.
void MixedCandidates(const CCurve2d* cA, const CVec2<double>& dA, const CVec2<double>& dB,
                     const CVec2<double>& nearestOnA, const CEdge* edge,
                     std::vector<CVec3<double>>& out) {
  CVec2<double> s = dA + dB;
  if (std::fabs(std::atan2(dA.Cross(dB), dA.Dot(dB))) - kPi / 2 > g_DistEpsilon) s = {s.y, -s.x};
  out.push_back(Unit(Flat(s)));
  out.push_back(Flat(dA - dB));
  if (!IsArc(cA)) return;
  const CVec2<double> centre = CentreOf(cA);
  const CVec3<double> c = Unit(Flat(centre - nearestOnA));
  out.push_back({c.x, c.y, 0});
  out.push_back({-c.y, c.x, 0});
  if (!edge || !edge->Curve()) return;
  const CVec3<double> H = HigherEnd(*edge->Curve());
  const CVec3<double> L = LowerEnd(*edge->Curve());
  const CVec3<double> ch = Unit(CVec3<double>{centre.x, centre.y, 0} - H);
  out.push_back({-ch.y, ch.x, 0});
  const CVec3<double> g = Unit(H - L);
  const CVec3<double> h = Unit({centre.x - H.x, centre.y - H.y, 0});
  out.push_back(g.Cross(h));
}

// Both end points of every edge curve, start first, in edge order.
template <typename Visit>
void ForEachEdgeEnd(const CBrepBody& body, Visit visit) {
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* e = body.GetEdge(i);
    if (!e || !e->Curve()) continue;
    visit(e, e->Curve()->StartPoint());
    visit(e, e->Curve()->EndPoint());
  }
}

bool Within(const CVec3<double>& a, const CVec3<double>& b) {
  return (a - b).SquareLength() <= g_DistEpsilon * g_DistEpsilon;
}

// The plane value a x + b y + c z + d of p.
double PlaneValue(const double (&k)[4], const CVec3<double>& p) {
  return k[0] * p.x + k[1] * p.y + k[2] * p.z + k[3];
}

}  // namespace

void AdjustSupplyTilt(const CBrepBody& body, const CEdge& edge, const CVec3<double>& point,
                      CVec3<double>& normal) {
  CCoedge* c0 = edge.GetCoedge(0);
  if (!c0) return;
  CCoedge* before = c0->GetPrevCoedge();
  before = before ? before->GetPrevCoedge() : nullptr;
  CCoedge* after = c0->GetNextCoedge();
  after = after ? after->GetNextCoedge() : nullptr;
  CEdge* e1 = EdgeOf(body, before);
  CEdge* e2 = EdgeOf(body, after);
  if (!e1 || !e2) return;
  CPlane plane;
  if (!plane.Create(point, normal)) return;
  double k[4];
  plane.GetCoef(k[0], k[1], k[2], k[3]);
  auto adjust = [&](const CEdge* e) {
    if (!e->Curve()) return;
    const CVec3<double> H = HigherEnd(*e->Curve());
    const CVec3<double> L = LowerEnd(*e->Curve());
    if (DoubleIsEqual(H.z, 0, g_DistEpsilon)) return;
    const double vH = PlaneValue(k, H);
    if (!(vH * PlaneValue(k, L) < 0)) return;
    const double dist = (plane.GetPoint(plane.GetProjectivePoint(H)) - H).Length();
    normal.z = vH <= 0 ? dist / H.z + 0.0001 : -dist / H.z - 0.0001;
  };
  adjust(e1);
  if (after != before) adjust(e2);
}

ssFace* Builder::SkeletonFaceOf(CFace* face, bool coneMapFirst) {
  const FaceToSsFaceMap& a = coneMapFirst ? m_coneFaceToSsFace : m_faceToSsFace;
  const FaceToSsFaceMap& b = coneMapFirst ? m_faceToSsFace : m_coneFaceToSsFace;
  ssFace* found = a.Find(face);
  return found ? found : b.Find(face);
}

CSurface* Builder::GenSupplySurface(CBrepBody*& body, CEdge* edge, CCurve3d* curve,
                                    CFace*& coneFace, CFace*& otherFace) {
  CVec3<double> point{0, 0, 0};
  CVec3<double> normal{0, 0, 0};
  const bool reused = GenSupplySurfacePosDir(body, edge, curve, coneFace, otherFace, point, normal);
  auto* plane = new CPlane();
  // A zero normal makes no plane: the caller gets null, intersects nothing and no gap is
  // recorded.
  if (!plane->Create(point, normal)) {
    ReleaseObject(plane);
    return nullptr;
  }
  if (!reused) RecordSupplyGap(body, coneFace, otherFace, point, normal);
  return plane;
}

bool Builder::GenSupplySurfacePosDir(CBrepBody*& body, CEdge*& edge, CCurve3d*& curve,
                                     CFace*& coneFace, CFace*& otherFace, CVec3<double>& point,
                                     CVec3<double>& normal) {
  const double eps = g_DistEpsilon;
  // The low end of the cut edge.
  const CCurve3d* cut = edge && edge->Curve() ? edge->Curve() : curve;
  point = cut ? LowerEnd(*cut) : CVec3<double>{0, 0, 0};
  // A low end above the base moves to the nearest body vertex above it off the other face.
  if (body && body->EdgeCount() > 0 && point.z > eps) {
    const CVec3<double> P = point;
    double best = DBL_MAX;
    ForEachEdgeEnd(*body, [&](CEdge* e, const CVec3<double>& q) {
      if (e->GetFace(0) == otherFace || e->GetFace(1) == otherFace) return;
      const double d = (P - q).Length();
      if (d < best && q.z > eps) {
        point = q;
        best = d;
      }
    });
  }
  // The same gap met before: its plane.
  const CSurface* s1 = coneFace ? coneFace->Surface() : nullptr;
  const CSurface* s2 = otherFace ? otherFace->Surface() : nullptr;
  for (const supplyFaceInfo& r : m_supplyFaceInfos) {
    const CSurface* r1 = r.firstFace ? r.firstFace->Surface() : nullptr;
    const CSurface* r2 = r.secondFace ? r.secondFace->Surface() : nullptr;
    // A record whose face was replaced names no surface any more and matches nothing.
    if (!r1 || !r2 || !((r1 == s1 && r2 == s2) || (r1 == s2 && r2 == s1))) continue;
    bool match = Within(r.point, point);
    if (!match && r.nearestEdge && r.nearestEdge->Curve())
      match = Within(r.nearestEdge->Curve()->StartPoint(), point) ||
              Within(r.nearestEdge->Curve()->EndPoint(), point);
    if (!match) continue;
    point = r.point;
    normal = r.normal;
    return true;
  }
  normal = CalSupplySufaceNormal(coneFace, otherFace, point, edge);
  if (point.z > eps) {
    const ssFace* fA = SkeletonFaceOf(coneFace, false);
    const ssFace* fB = SkeletonFaceOf(otherFace, false);
    const CCurve2d* cA = SourceCurveOf(fA);
    const CCurve2d* cB = SourceCurveOf(fB);
    if (!cA || !cB) return false;
    // Coaxial arcs, and pairs of the same type other than lines and arcs, stay vertical.
    bool untilted = false;
    if (cA->Type() == cB->Type()) {
      if (IsArc(cA)) {
        const double r =
            static_cast<const CArc2d*>(cA)->Radius() + static_cast<const CArc2d*>(cB)->Radius();
        untilted = (CentreOf(cA) - CentreOf(cB)).Length() / r <= eps;
      } else {
        untilted = cA->Type() != kCurve2dLine;
      }
    }
    if (!untilted) normal.z = -0.03;
  }
  if (body && edge) AdjustSupplyTilt(*body, *edge, point, normal);
  CVec3Normalize(normal, kUnitFloor);
  return false;
}

void Builder::RecordSupplyGap(const CBrepBody* body, CFace* coneFace, CFace* otherFace,
                              const CVec3<double>& point, const CVec3<double>& normal) {
  const CCurve2d* arc = SourceCurveOf(m_coneFaceToSsFace.Find(coneFace));
  const CCurve2d* other = SourceCurveOf(SkeletonFaceOf(otherFace, true));
  if (!arc || !other) return;
  supplyFaceInfo record;
  const double t = NearestParam(*arc, point);
  const bool nearStart = arc->EndT() - t > t - arc->StartT();
  record.firstFace = nearStart ? otherFace : coneFace;
  record.secondFace = nearStart ? coneFace : otherFace;
  record.point = point;
  record.normal = normal;
  double best = DBL_MAX;
  for (int i = 0; body && i < body->EdgeCount(); ++i) {
    CEdge* e = body->GetEdge(i);
    if (!e || !e->Curve()) continue;
    const double ds = (point - e->Curve()->StartPoint()).Length();
    const double de = (point - e->Curve()->EndPoint()).Length();
    if (ds < best) {
      best = ds;
      record.nearestEdge = e;
    }
    if (de < best) {
      best = de;
      record.nearestEdge = e;
    }
  }
  if (record.nearestEdge) {
    const CCurve3d& c = *record.nearestEdge->Curve();
    record.atStart = (point - c.EndPoint()).Length() > (point - c.StartPoint()).Length();
  }
  m_supplyFaceInfos.push_back(record);
}

CVec3<double> Builder::CalSupplySufaceNormal(CFace* coneFace, CFace* otherFace, CVec3<double> point,
                                             CEdge* edge) {
  const ssFace* fA = m_coneFaceToSsFace.Find(coneFace);
  const ssFace* fB = SkeletonFaceOf(otherFace, true);
  const CCurve2d* cA = SourceCurveOf(fA);
  const CCurve2d* cB = SourceCurveOf(fB);
  // A face without its skeleton record has no plan curve to aim by: no normal.
  if (!coneFace || !otherFace || !cA || !cB || !coneFace->Surface() || !otherFace->Surface())
    return {0, 0, 0};
  const double aA = fA->source->angle;
  const double aB = fB->source->angle;
  CVec2<double> nearestOnA;
  const double tA = NearestParam(*cA, point, &nearestOnA);
  const double tB = NearestParam(*cB, point);
  const bool swapped = tA - cA->StartT() < cA->EndT() - tA;
  const CCurve2d* p = swapped ? cB : cA;
  const CCurve2d* q = swapped ? cA : cB;
  const CVec2<double> dA = cA->GetFirstDer(tA);
  const CVec2<double> dB = cB->GetFirstDer(tB);
  std::vector<CVec3<double>> candidates;
  if (IsArc(p) && IsArc(q)) {
    ArcPairCandidates(p, q, point, candidates);
    const int clockSign = m_curLoop ? m_curLoop->ClockSign() : 1;
    candidates.push_back(SlopeRateCandidate(dA, dB, aA, aB, clockSign));
    CVec3<double> across;
    if (IntersectionCandidate(coneFace->Surface(), otherFace->Surface(), point, across))
      candidates.push_back(across);
    const CVec3<double> a =
        CVec3<double>{FrameOrigin(coneFace->Surface()).x, FrameOrigin(coneFace->Surface()).y,
                      coneFace->Surface()->Box().max.z} -
        point;
    const CVec3<double> b =
        CVec3<double>{FrameOrigin(otherFace->Surface()).x, FrameOrigin(otherFace->Surface()).y,
                      otherFace->Surface()->Box().max.z} -
        point;
    candidates.push_back(Unit(swapped ? b.Cross(a) : a.Cross(b)));
  } else {
    MixedCandidates(cA, dA, dB, nearestOnA, edge, candidates);
  }
  CVec3<double> chosen = ChooseSupplyNormal(coneFace, otherFace, point, candidates);
  CVec3Normalize(chosen, kUnitFloor);
  return chosen;
}

CVec3<double> Builder::ChooseSupplyNormal(CFace* coneFace, CFace* otherFace,
                                          const CVec3<double>& point,
                                          const std::vector<CVec3<double>>& candidates) {
  if (candidates.empty()) return {0, 0, 0};
  const double eps = g_DistEpsilon;
  CSurface* s1 = coneFace->Surface()->Clone();
  CSurface* s2 = otherFace->Surface()->Clone();
  ScopeGuard release([&] {
    ReleaseObject(s1);
    ReleaseObject(s2);
  });
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(eps);
  CCurvCurvIntersector curves;
  curves.SetDistEpsilon(eps);
  auto qualifies = [&](const CCurve3d* c) {
    return c && m_height - HigherEnd(*c).z <= eps && LowerEnd(*c).z <= eps;
  };
  CVec3<double> result = candidates.front();
  double best = DBL_MAX;
  for (const CVec3<double>& n : candidates) {
    CPlane trial;
    if (!trial.Create(point, n)) continue;
    CSurfSurfInt* hits1 = nullptr;
    CSurfSurfInt* hits2 = nullptr;
    ScopeGuard clear([&] {
      CSurfSurfIntersector::ClearSurfSurfInt(hits1);
      CSurfSurfIntersector::ClearSurfSurfInt(hits2);
    });
    intersector.Intersect(s1, &trial, &hits1);
    intersector.Intersect(s2, &trial, &hits2);
    const CCurve3d* c1 = PickSectionCurve(hits1, point);
    const CCurve3d* c2 = PickSectionCurve(hits2, point);
    if (!qualifies(c1) || !qualifies(c2)) continue;
    CCurve3dInt* meets = nullptr;
    const int count = curves.Intersect(c1, c2, &meets);
    CCurvCurvIntersector::ClearCCurve3dInt(meets);
    if (count > 1) continue;
    const double d = (HigherEnd(*c1) - HigherEnd(*c2)).Length();
    if (best - d > eps) {
      result = n;
      best = d;
    }
  }
  return result;
}

bool Builder::setSupplyFacesInfos(CEdge* const edge) {
  for (supplyFaceInfo& r : m_supplyFaceInfos)
    if (r.nearestEdge == edge) r.nearestEdge = nullptr;
  return true;
}

}  // namespace ormo
