// GEarthworkSlopeBuilder: the curve where an arc's cone meets a neighbour face of its former
// strip. The surfaces are intersected, the branches cut to the slope's height range (z in
// [0, height]) and the branch that takes the place of the strip's old edge with that neighbour
// is chosen: among the branches passing the edge's low end, the one nearest the edge's middle.
// Where the cone and the neighbour do not meet properly (no intersection, coaxial cones, a
// branch that misses the top or leaves the strip) a supply plane goes between them and both are
// cut by it instead.
//
// Every list of branches owns its curves; the lists are released on every path.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "earthwork_builder/cone_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"

namespace ormo {

namespace {

// Three parallel lists of branches: on the first surface, on the second, in space.
struct Branches {
  std::vector<CCurve2d*> on1;
  std::vector<CCurve2d*> on2;
  std::vector<CCurve3d*> curves;
  Branches() = default;
  Branches(const Branches&) = delete;
  Branches& operator=(const Branches&) = delete;
  ~Branches() {
    for (CCurve2d* c : on1) ReleaseObject(c);
    for (CCurve2d* c : on2) ReleaseObject(c);
    for (CCurve3d* c : curves) ReleaseObject(c);
  }
};

// The curve records at the head of the list, cloned (a record missing a curve is passed over).
void TakeBranches(const CSurfSurfInt* hits, Branches& branches) {
  for (const CSurfSurfInt* hit = hits; hit && hit->kind == 0; hit = hit->next) {
    if (!hit->curve || !hit->pcurve1 || !hit->pcurve2) continue;
    branches.on1.push_back(hit->pcurve1->Clone());
    branches.on2.push_back(hit->pcurve2->Clone());
    branches.curves.push_back(hit->curve->Clone());
  }
}

// The list of the surfaces' intersection trimmed to both parameter boxes; null for none.
CSurfSurfInt* IntersectTrimmed(const CSurface* a, const CSurface* b, bool defaultTolerance) {
  if (!a || !b) return nullptr;
  CSurfSurfIntersector intersector;
  if (!defaultTolerance) intersector.SetDistEpsilon(g_DistEpsilon);
  CSurfSurfInt* hits = nullptr;
  intersector.Intersect(a, b, &hits);
  if (hits) intersector.TrimBounds(a, b, &hits);
  return hits;
}

CVec3<double> LowEnd(const CCurve3d& c) {
  return c.EndPoint().z < c.StartPoint().z ? c.EndPoint() : c.StartPoint();
}

double Distance(const CCurve3d& c, const CVec3<double>& p) {
  CCurve3dMindist nearest(&c, false);
  nearest.SetQueryPoint(p);
  return nearest.GetDistance();
}

// The curve a branch is measured on: its chord when it is nearly straight (tangent cone below
// 0.001) or a plane curve over an ellipse; else a copy. Owned by the caller.
CCurve3d* MeasuringCurve(const CCurve3d& c) {
  bool straight = c.CalcCone(false).angle < 0.001;
  if (c.Type() == kCurve3dPlaneCurve) {
    const CCurve2d* base = static_cast<const CPlaneCurve3d&>(c).GetCurve2d();
    straight = straight || (base && base->Type() == 4);
  }
  if (straight) return new CLine3d(c.StartPoint(), c.EndPoint());
  return c.Clone();
}

// A horizontal plane at height z, normal up.
CPlane* LevelPlane(double z) {
  CPlane* plane = new CPlane();
  plane->Create({0, 0, z}, {0, 0, 1});
  if (plane->GetNormal().z < 0) plane->Flip();
  return plane;
}

// The pieces of c between its meetings with the plane that lie strictly above (keepAbove) or
// below it, new curves appended to pieces.
void PiecesBeside(const CCurve3d& c, const CPlane& plane, bool keepAbove,
                  std::vector<CCurve3d*>& pieces) {
  std::vector<double> ts{c.StartT()};
  CCurvSurfIntersector intersector;
  intersector.SetDistEpsilon(g_DistEpsilon);
  CCurvSurfInt* hits = nullptr;
  intersector.Intersect(&c, &plane, &hits);
  for (const CCurvSurfInt* hit = hits; hit; hit = hit->next) ts.push_back(hit->t);
  CCurvSurfIntersector::ClearCurvSurfInt(hits);
  ts.push_back(c.EndT());
  const double level = plane.Pos().z;
  for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
    const double a = ts[k];
    const double b = ts[k + 1];
    const double m = (a + b) / 2;
    if (DoubleIsEqual(m, c.StartT(), g_DistEpsilon) || DoubleIsEqual(m, c.EndT(), g_DistEpsilon))
      continue;
    const double z = c.GetPoint(m).z;
    if (keepAbove ? !(z > level) : !(z < level)) continue;
    CCurve3d* piece = c.Clone();
    piece->Subdivide(a, false);
    piece->Subdivide(b, true);
    pieces.push_back(piece);
  }
}

// Two arcs of the cone-face map's records about one axis: their centres' distance is nothing
// against the sum of their radii.
bool Coaxial(const ssFace* a, const ssFace* b) {
  const CCurve2d* ca = SourceCurveOf(a);
  const CCurve2d* cb = SourceCurveOf(b);
  if (!ca || !cb || ca->Type() != kCurve2dArc || cb->Type() != kCurve2dArc) return false;
  const auto& arcA = static_cast<const CArc2d&>(*ca);
  const auto& arcB = static_cast<const CArc2d&>(*cb);
  const double d = (arcA.CenterPt() - arcB.CenterPt()).Length();
  return DoubleIsEqual(d / (arcA.Radius() + arcB.Radius()), 0, g_DistEpsilon);
}

}  // namespace

void GEarthworkSlopeBuilder::GetClosestCurves(CCurve3d* reference, std::vector<CCurve2d*>& params,
                                              std::vector<CCurve3d*>& curves, CCurve2d*& param,
                                              CCurve3d*& curve3d) {
  const std::size_t n = std::min(params.size(), curves.size());
  if (!reference || n == 0) return;
  if (n == 1) {
    if (!params[0] || !curves[0]) return;
    param = params[0]->Clone();
    curve3d = curves[0]->Clone();
    return;
  }
  const double eps = g_DistEpsilon;
  const double tolLen = reference->Length() * eps;
  const CVec3<double> low = LowEnd(*reference);
  const CVec3<double> middle = reference->GetPoint((reference->StartT() + reference->EndT()) / 2);
  int nearestCandidate = -1;
  double candidateDistance = DBL_MAX;
  int nearestScreened = -1;
  double screenedDistance = DBL_MAX;
  for (std::size_t k = 0; k < n; ++k) {
    if (!curves[k] || !params[k] || curves[k]->Length() - tolLen <= eps) continue;
    CCurve3d* measure = MeasuringCurve(*curves[k]);
    const double fromLow = Distance(*measure, low);
    ReleaseObject(measure);
    if (fromLow < screenedDistance) {
      screenedDistance = fromLow;
      nearestScreened = static_cast<int>(k);
    }
    if (!(fromLow < tolLen)) continue;
    const double fromMiddle = Distance(*curves[k], middle);
    if (fromMiddle < candidateDistance) {
      candidateDistance = fromMiddle;
      nearestCandidate = static_cast<int>(k);
    }
  }
  const int chosen = nearestCandidate >= 0 ? nearestCandidate : nearestScreened;
  if (chosen < 0) return;
  param = params[static_cast<std::size_t>(chosen)]->Clone();
  curve3d = curves[static_cast<std::size_t>(chosen)]->Clone();
}

void GEarthworkSlopeBuilder::TrimIntCurvesViaTopBottom(CSurface* const surface1,
                                                       CSurface* const surface2,
                                                       std::vector<CCurve2d*>& params1,
                                                       std::vector<CCurve2d*>& params2,
                                                       std::vector<CCurve3d*>& curves) {
  for (CCurve2d*& c : params1) ReleaseAndForget(c);
  for (CCurve2d*& c : params2) ReleaseAndForget(c);
  params1.clear();
  params2.clear();
  CPlane* top = LevelPlane(m_height);
  CPlane* bottom = LevelPlane(0);
  ScopeGuard releasePlanes([&] {
    ReleaseObject(top);
    ReleaseObject(bottom);
  });
  std::vector<CCurve3d*> trimmed;
  for (CCurve3d* c : curves) {
    if (!c) continue;
    std::vector<CCurve3d*> below;
    PiecesBeside(*c, *top, false, below);
    for (CCurve3d* piece : below) {
      PiecesBeside(*piece, *bottom, true, trimmed);
      ReleaseObject(piece);
    }
  }
  for (CCurve3d*& c : curves) ReleaseAndForget(c);
  curves = std::move(trimmed);
  for (CCurve3d* c : curves) {
    CSurface* s1 = surface1 ? surface1->Clone() : nullptr;
    CSurface* s2 = surface2 ? surface2->Clone() : nullptr;
    CCurve3d* copy = c->Clone();
    params1.push_back(s1 ? CPreimageCurve2d::CreatePreimageCurve(s1, copy, g_DistEpsilon)
                         : nullptr);
    params2.push_back(s2 ? CPreimageCurve2d::CreatePreimageCurve(s2, copy, g_DistEpsilon)
                         : nullptr);
    ReleaseObject(copy);
    ReleaseObject(s1);
    ReleaseObject(s2);
  }
}

bool GEarthworkSlopeBuilder::NeedSubFace(CSurfSurfInt*& result, CFace*& coneFace, double maxZ,
                                         double topHeight, CFace* neighbourFace, CCurve3d* curve,
                                         CEdge* edge) {
  const double eps = g_DistEpsilon;
  const double h = m_height;
  if (!coneFace || !coneFace->Surface()) return false;
  // Two coaxial cones meet in circles or not at all: a supply plane goes between them.
  const ssFace* ownSkeleton = m_coneFaceToSsFace.Find(coneFace);
  const ssFace* otherSkeleton = m_coneFaceToSsFace.Find(neighbourFace);
  if (ownSkeleton && otherSkeleton && Coaxial(ownSkeleton, otherSkeleton)) return true;
  const CSurface& coneSurface = *coneFace->Surface();
  if (coneSurface.Type() == kSurfaceCone) {
    if (std::fabs(coneSurface.EndV() - coneSurface.StartV()) < h - eps) return false;
    const double apex = static_cast<const CBevel&>(coneSurface).GetBevelStru().height;
    if (apex > 0 && h - maxZ > eps) return false;
    if (!(apex > 0) && h - topHeight > eps) return false;
  }
  const CSurface* other = neighbourFace ? neighbourFace->Surface() : nullptr;
  const bool planar = other && other->Type() == kSurfacePlane;
  if (planar && h - neighbourFace->Box3d(true).max.z > eps) return false;
  if (result && result->kind == 2) return true;

  Branches branches;
  TakeBranches(result, branches);
  CCurve3d* reference = curve ? curve : (edge ? edge->Curve() : nullptr);
  CCurve2d* p = nullptr;
  CCurve3d* c = nullptr;
  GetClosestCurves(reference, branches.on1, branches.curves, p, c);
  ScopeGuard releaseChoice([&] {
    ReleaseObject(p);
    ReleaseObject(c);
  });
  if (!c) return false;
  const double top = std::fmax(c->StartPoint().z, c->EndPoint().z);
  // The strip reached the top and the branch does not.
  if (h - topHeight <= eps && h - top > eps) return true;
  // A straight line reaching the top: the ruling of a tangent contact.
  if (c->Type() == kCurve3dLine && h - top <= eps) return false;
  if (edge && edge->Curve() && planar && coneSurface.Type() == kSurfaceCone && h - top <= eps) {
    const double low = LowEnd(*edge->Curve()).z;
    if (low > 2 * eps && c->Box().min.z - low <= eps) return false;
  }
  return BranchLeavesTheStrip(coneFace, reference, edge, branches.on1, branches.on2,
                              branches.curves, p, c);
}

// The tests of a chosen branch c (p on the cone) that still call for a supply plane: it ends on
// the cone face's bottom outside its u span, two branches span the face, its plan crosses the
// loop's outline, or the neighbour's coedges cannot be joined to it. Releases p and c.
bool GEarthworkSlopeBuilder::BranchLeavesTheStrip(CFace* coneFace, CCurve3d* reference, CEdge* edge,
                                                  std::vector<CCurve2d*>& coneList,
                                                  std::vector<CCurve2d*>& otherList,
                                                  std::vector<CCurve3d*>& curves, CCurve2d*& p,
                                                  CCurve3d*& c) {
  const double eps = g_DistEpsilon;
  bool need = false;
  CPlane* topPlane = LevelPlane(m_height);
  CCurvSurfIntersector touch;
  touch.SetDistEpsilon(0.1);
  CCurvSurfInt* touches = nullptr;
  touch.Intersect(c, topPlane, &touches);
  const bool touchesTop = touches != nullptr;
  CCurvSurfIntersector::ClearCurvSurfInt(touches);
  ReleaseObject(topPlane);

  const CLoop* loop = coneFace->GetLoop(0);
  if (loop && loop->CoedgeCount() >= 2) {
    const CVec2<double> s0 = loop->GetCurve(0)->StartPoint();
    const CVec2<double> s1 = loop->GetCurve(1)->StartPoint();
    const double vmin = std::fmin(s0.y, s1.y);
    const double vmax = std::fmax(s0.y, s1.y);
    const double uA = s0.x;
    const double uB = loop->GetCurve(0)->EndPoint().x;
    if (!touchesTop && p) {
      const CVec2<double> a = p->StartPoint();
      const CVec2<double> b = p->EndPoint();
      const auto outside = [&](double u) { return u <= uA + eps || u >= uB - eps; };
      if (a.y <= vmin + eps && b.y <= vmin + eps)
        need = true;
      else if (a.y <= vmin + eps)
        need = outside(b.x);
      else if (b.y <= vmin + eps)
        need = outside(a.x);
    }
    if (coneList.size() == 2 && !touchesTop && coneList[0] && coneList[1]) {
      CBox2<double> box = coneList[0]->Box();
      const CBox2<double> second = coneList[1]->Box();
      box.Add(second.min);
      box.Add(second.max);
      if ((box.min.x <= uA + 0.1 && box.max.x >= uB - 0.1) || box.max.y >= vmax - eps ||
          box.min.y <= vmin + eps)
        need = true;
    }
  }
  ReleaseAndForget(p);

  // The branch's plan, from the reference's low end on, against the loop's outline.
  if (reference && m_curLoop) {
    CCurve3d* cut = c->Clone();
    CCurve3dMindist nearest(cut, false);
    nearest.SetQueryPoint(LowEnd(*reference));
    cut->Subdivide(nearest.GetParam(), cut->StartPoint().z > cut->EndPoint().z);
    CCurve2d* plan = cut->ProjectToPlane(nullptr);
    CPolygon* outline = new CPolygon();
    CLoop* copy = m_curLoop->Clone();
    if (copy->ClockSign() == -1) copy->Reverse();
    outline->AddLoop(copy, true);
    if (plan && CPositionJudge().GetCurvePolygonPosition(plan, outline) == 0) need = true;
    ReleaseObject(plan);
    ReleaseObject(outline);
    ReleaseObject(cut);
  }

  // The neighbour's coedges must join the branch's curve on the neighbour.
  if (edge) {
    ReleaseAndForget(c);
    CCurve2d* q = nullptr;
    GetClosestCurves(reference, otherList, curves, q, c);
    CCoedgeEx* coedge = edge->GetCoedge(0) ? edge->GetCoedge(0) : edge->GetCoedge(1);
    if (q && coedge && coedge->Curve() && coedge->Loop()) {
      if (!SameDirs(coedge->Curve(), q)) q->Reverse();
      CLoopEx* trial = coedge->Loop()->Clone();
      CCoedge* same = trial->GetCoedge(coedge->GetIndex());
      same->SetCurve(q);
      q = nullptr;
      if (!ConnectCoes(same->GetPrevCoedge(), same) || !ConnectCoes(same, same->GetNextCoedge()))
        need = true;
      ReleaseObject(trial);
    }
    ReleaseObject(q);
  }
  ReleaseAndForget(c);
  return need;
}

void GEarthworkSlopeBuilder::CalIntersections(CBrepBody*& body, CFace*& coneFace,
                                              CFace*& neighbourFace, CEdge* edge, CCurve3d* curve,
                                              FaceToSsFaceMap&, double maxZ, double topHeight,
                                              CCurve2d*& coneCurve, CCurve2d*& neighbourCurve,
                                              CCurve3d*& curve3d) {
  if (!curve && (!edge || !edge->Curve())) return;
  if (!coneFace || !coneFace->Surface() || !neighbourFace || !neighbourFace->Surface()) return;
  const CSurface* other = neighbourFace->Surface();
  CSurface* s2 = nullptr;
  if (other->Type() == kSurfacePlane) {
    // A plane that ends well below the top is widened a little, one near the top without bound.
    if (m_height - neighbourFace->Box3d(true).max.z > 0.1) {
      s2 = other->Clone();
      const double grow = 0.1 * (s2->EndV() - s2->StartV());
      s2->SetRangeV(s2->StartV() - grow, s2->EndV() + grow);
    } else {
      CSurface* copy = other->Clone();
      s2 = copy->ExtendSurface(CSurface::kExtendAll, 1e100);
      ReleaseObject(copy);
    }
  } else {
    s2 = other->Clone();
  }
  CSurface* s1 = coneFace->Surface()->Clone();
  CSurfSurfInt* hits = nullptr;
  ScopeGuard release([&] {
    CSurfSurfIntersector::ClearSurfSurfInt(hits);
    ReleaseObject(s1);
    ReleaseObject(s2);
  });
  hits = IntersectTrimmed(s1, s2, false);
  const bool needSub =
      !hits || NeedSubFace(hits, coneFace, maxZ, topHeight, neighbourFace, curve, edge);
  if (needSub) {
    CSurfSurfIntersector::ClearSurfSurfInt(hits);
    ReleaseAndForget(s2);
    s2 = GenSupplySurface(body, edge, curve, coneFace, neighbourFace);
    hits = IntersectTrimmed(s1, s2, false);
  }
  Branches branches;
  TakeBranches(hits, branches);
  CSurfSurfIntersector::ClearSurfSurfInt(hits);
  hits = nullptr;
  TrimIntCurvesViaTopBottom(s1, s2, branches.on1, branches.on2, branches.curves);
  CCurve3d* reference = curve ? curve : edge->Curve();
  GetClosestCurves(reference, branches.on1, branches.curves, coneCurve, curve3d);
  ReleaseAndForget(curve3d);
  if (!needSub) {
    GetClosestCurves(reference, branches.on2, branches.curves, neighbourCurve, curve3d);
    ReleaseAndForget(curve3d);
    return;
  }
  // The neighbour's side comes from the supply plane.
  CSurface* s3 = other->Clone();
  ScopeGuard releaseS3([&s3] { ReleaseObject(s3); });
  if (s3->Type() == kSurfacePlane) s3->SetRangeU(s3->StartU() - 1000, s3->EndU() + 1000);
  hits = IntersectTrimmed(s3, s2, true);
  if (!hits) {
    ReleaseAndForget(coneCurve);
    return;
  }
  std::vector<CCurve2d*> params;
  std::vector<CCurve3d*> curves;
  for (const CSurfSurfInt* hit = hits; hit; hit = hit->next) {
    params.push_back(hit->pcurve1);
    curves.push_back(hit->curve);
  }
  GetClosestCurves(reference, params, curves, neighbourCurve, curve3d);
  ReleaseAndForget(curve3d);
}

}  // namespace ormo
