// The offset shell's moved faces trimmed again: every coedge of a moved face that has a twin
// takes the intersection of its face's surface with the twin's, and both are joined with their
// neighbours along those new curves.

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

CSurface* TwinSurface(CCoedgeEx* c) {
  CCoedgeEx* w = c ? c->GetTwinCoedge() : nullptr;
  return w && w->Face() ? w->Face()->Surface() : nullptr;
}

// The outward normal of the face at the middle of the coedge.
CVec3<double> OutwardNormalAt(CFace* face, CCoedge* c) {
  CInterval<double> r = c->Curve()->GetRange();
  CVec2<double> uv = c->Curve()->GetPoint(0.5 * (r.low + r.high));
  CVec3<double> n = face->Surface()->GetNormal(uv.x, uv.y);
  double l = n.Length();
  if (l > 0) n = n * (1.0 / l);
  return face->GetSameDir() ? n : n * -1.0;
}

// The branch whose parameter curve on the first surface lies nearest both ends of k: the
// larger of the two distances decides, the first branch on ties.
CSurfSurfInt* ChooseBranch(CSurfSurfInt* list, CCurve2d* k) {
  if (!list || !list->next) return list;
  CSurfSurfInt* best = nullptr;
  double bestDistance = 0;
  for (CSurfSurfInt* r = list; r; r = r->next) {
    if (r->kind != 0 || !r->pcurve1) continue;
    CCurve2dMindist dist(r->pcurve1, true);
    dist.SetQueryPoint(k->StartPoint());
    double d = dist.GetDistance();
    dist.SetQueryPoint(k->EndPoint());
    d = std::max(d, dist.GetDistance());
    if (!best || d < bestDistance) {
      best = r;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

// First-step extension length of a connection (see connectCoesByFaceIntEx).
double ConnectionExtension(CCoedge* a, CCoedge* b, bool flag) {
  CCurve2d* ca = a->Curve();
  CCurve2d* cb = b->Curve();
  CVec2<double> u, v;
  if (flag) {
    CCurve2dMindist dist(ca, true);
    dist.SetQueryPoint(cb->StartPoint());
    u = ca->GetFirstDer(dist.GetParam());
    v = cb->StartVt();
  } else {
    CCurve2dMindist dist(cb, true);
    dist.SetQueryPoint(ca->EndPoint());
    u = ca->EndVt();
    v = cb->GetFirstDer(dist.GetParam());
  }
  double lu = u.Length(), lv = v.Length();
  double c = lu > 0 && lv > 0 ? std::clamp(u.Dot(v) / (lu * lv), -1.0, 1.0) : 1.0;
  double g = (ca->EndPoint() - cb->StartPoint()).Length();
  return g / std::max(0.01, std::sqrt(1 - c * c)) + 0.0001;
}

namespace {

// Two lines meet at the crossing of their carriers: a ends and b starts there, even when that
// lies behind a's start or beyond b's end (the range then runs backwards: the coedge between
// them collapsed, and the collapse step removes it). False for parallel lines.
bool JoinCarriers(CCoedge* a, CCoedge* b) {
  CCurve2d* ca = a->Curve();
  CCurve2d* cb = b->Curve();
  CVec2<double> da = ca->StartVt(), db = cb->StartVt();
  double den = da.x * db.y - da.y * db.x;
  if (std::fabs(den) < 1e-12) return false;
  CVec2<double> w = cb->StartPoint() - ca->StartPoint();
  double s = (w.x * db.y - w.y * db.x) / den;
  double u = (w.x * da.y - w.y * da.x) / den;
  ca->SetEndT(ca->StartT() + s);
  cb->SetStartT(cb->StartT() + u);
  return true;
}

// The intersection curve of a plane enlarged without bound spans about 1e100: keep the stretch
// beside the old curve, lengthened on both sides by the old length plus a margin, so that the
// joins that follow compute their crossings at the curves' own scale.
void BoundNear(CCurve2d* fresh, const CCurve2d* old) {
  if (!old) return;
  // A closed intersection (the ellipse where a plane meets a steeper cone) keeps the arc beside
  // the old curve, its seam opposite: the joins then cross the neighbours there, never on the
  // ellipse's mirror arc across the cone's axis.
  if (fresh->Type() == kCurve2dEllipse) {
    double period = kTwoPi * static_cast<const CEllipse2d*>(fresh)->Radius();
    CInterval<double> r = old->GetRange();
    double tm = fresh->GetNearestT(old->GetPoint(0.5 * (r.low + r.high)), g_DistEpsilon);
    double lo = tm - 0.5 * period, hi = tm + 0.5 * period;
    fresh->SetRange(lo, hi);
    double t0 = std::clamp(fresh->GetNearestT(old->StartPoint(), g_DistEpsilon), lo, hi);
    double t1 = std::clamp(fresh->GetNearestT(old->EndPoint(), g_DistEpsilon), lo, hi);
    double margin = 0.1 * period;
    fresh->SetRange(std::max(lo, std::min(t0, t1) - margin),
                    std::min(hi, std::max(t0, t1) + margin));
    return;
  }
  if (fresh->Type() != kCurve2dLine) return;
  double t0 = fresh->GetNearestT(old->StartPoint(), g_DistEpsilon);
  double t1 = fresh->GetNearestT(old->EndPoint(), g_DistEpsilon);
  double margin = std::fabs(t1 - t0) + old->Length() + 1.0;
  double lo = std::max(fresh->StartT(), std::min(t0, t1) - margin);
  double hi = std::min(fresh->EndT(), std::max(t0, t1) + margin);
  if (lo < hi) fresh->SetRange(lo, hi);
}

// Of the final crossings of a' and b', the one nearest the old curves' joint: on b' nearest
// b's start (flag true) or on a' nearest a's end; the first on ties.
const CCurvCurvInt* NearestCrossing(const CCurvCurvInt* list, CCoedge* a, CCoedge* b, bool flag) {
  const CCurvCurvInt* pick = list;
  double ref = flag ? b->Curve()->StartT() : a->Curve()->EndT();
  for (const CCurvCurvInt* r = list->next; r; r = r->next)
    if (std::fabs((flag ? r->t2 : r->t1) - ref) < std::fabs((flag ? pick->t2 : pick->t1) - ref))
      pick = r;
  return pick;
}

// a' ends and b' starts at the crossing, and the coedges take them over.
void JoinAt(CCoedge* a, CCoedge* b, CCurve2d*& na, CCurve2d*& nb, const CCurvCurvInt* r) {
  na->SetEndT(r->t1);
  nb->SetStartT(r->t2);
  a->SetCurve(na);
  b->SetCurve(nb);
  na = nb = nullptr;
}

}  // namespace

bool IsInverted(const CCurve2d* c) { return c && c->EndT() < c->StartT() - g_DistEpsilon; }

double CRoofOffsetShell::CalcOffsetExtendLength(CFace* f1, CFace* f2, CCoedge* c1, CCoedge* c2) {
  if (!f1 || !f2 || !c1 || !c2 || !c1->Curve() || !c2->Curve() || !f1->Surface() || !f2->Surface())
    return 0.0001;
  double c = std::clamp(OutwardNormalAt(f1, c1).Dot(OutwardNormalAt(f2, c2)), -1.0, 1.0);
  if (c <= -1.0) return 0.0001;  // opposite faces: no finite bisector
  return std::sqrt(1 - c * c) * std::fabs(m_thickness) / (c + 1) + 0.0001;
}

void CRoofOffsetShell::calIntCurve(CCoedgeEx* c, CCurve2d** onFace, CCurve2d** onTwinFace) {
  CCoedgeEx* w = c ? c->GetTwinCoedge() : nullptr;
  if (!w || !c->Face() || !w->Face() || !c->Curve()) return;
  CFace* f = c->Face();
  CFace* g = w->Face();
  double ext = std::max(m_thickness, CalcOffsetExtendLength(f, g, c, w));
  double first = f->Surface()->Type() == kSurfacePlane ? 1e100 : ext;
  CSurface* s1 = ExtendSurfaceRange(f->Surface(), 5, first);
  CSurface* s2 = ExtendSurfaceRange(g->Surface(), 5, ext);
  CSurfSurfInt* list = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(s1);
    ReleaseObject(s2);
    CSurfSurfIntersector::ClearSurfSurfInt(list);
  });
  if (!s1 || !s2) return;
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  intersector.Intersect(s1, s2, &list);
  CSurfSurfInt* best = nullptr;
  double bestDistance = 0;
  for (CSurfSurfInt* r = list; r; r = r->next) {
    if (r->kind != 0 || !r->pcurve1 || !r->pcurve2) continue;
    CCurve2dMindist dist(r->pcurve1, true);
    dist.SetQueryPoint(c->Curve()->StartPoint());
    if (!best || dist.GetDistance() < bestDistance) {
      best = r;
      bestDistance = dist.GetDistance();
    }
  }
  if (!best) return;
  *onFace = best->pcurve1->Clone();
  *onTwinFace = best->pcurve2->Clone();
}

// An enlarged copy of a face surface for the connection: a plane grows by
// max(t / cos(tilt) + 1, ext) and raises ext to it (by ext alone when `fixed`); a cone or
// cylinder has its base arc widened by 1.5 ext on both sides and, with widenV, its v range by
// t / cos + 1.
CSurface* EnlargedFaceSurface(CSurface* s, double thickness, bool widenV, double& ext, bool fixed) {
  if (!s) return nullptr;
  if (s->Type() == kSurfacePlane) {
    if (fixed) return ExtendSurfaceRange(s, 5, ext);
    CVec3<double> n = s->GetNormal(0, 0);
    double cosTilt = std::cos(CVec3Angle(n, CVec3<double>(0, 0, 1)));
    double d = std::fabs(cosTilt) > 1e-12 ? std::max(thickness / cosTilt + 1, ext) : ext;
    ext = d;
    return ExtendSurfaceRange(s, 5, d);
  }
  if (s->Type() != kSurfaceCone) return s->Clone();
  CBevel* cone = static_cast<CBevel*>(s);
  CBevel::BevelStru st = cone->GetBevelStru();
  CCurve2d* base = cone->GetBaseCurve()->Clone();
  double turn = kTwoPi;
  if (base->Type() == kCurve2dArc) turn = kTwoPi * static_cast<CArc2d*>(base)->Radius();
  CInterval<double> u =
      GrowWithinTurn(CInterval<double>(base->StartT(), base->EndT()), turn, 1.5 * ext, 1.5 * ext);
  base->SetStartT(u.low);
  base->SetEndT(u.high);
  CVec3<double> n = s->GetNormal(0, 0);
  double nz = n.Length() > 0 ? n.z / n.Length() : 1.0;
  double l = std::fabs(nz) > 1e-12 ? thickness / nz + 1 : 1;
  if (!widenV) {
  } else if (st.height > 0) {
    st.rangeV.low -= l;
    st.rangeV.high = std::min(st.height, st.rangeV.high + l);
  } else {
    st.rangeV.low = std::max(st.height, st.rangeV.low - l);
    st.rangeV.high += l;
  }
  CSurface* out = new CBevel(st, base);
  base->Free();
  return out;
}

CSurface* CRoofOffsetShell::EnlargedCopy(CSurface* s, double& ext, bool fixed) {
  return EnlargedFaceSurface(s, m_thickness, true, ext, fixed);
}

// The new curve of x from its surface against o (the twin's, or the one standing in for it),
// trimmed at its outer end against the outer neighbour: `start` true trims x's start (x is a,
// the neighbour its previous), false its end (x is b, the neighbour its next). Null when the
// surfaces miss.
CCurve2d* FaceIntersectionCurve(CCoedgeEx* x, CSurface* o, double thickness, bool widenV,
                                double& ext, bool start) {
  CFace* face = x->Face();
  if (!face || !face->Surface() || !o) return nullptr;
  CSurface* s = EnlargedFaceSurface(face->Surface(), thickness, widenV, ext, !start);
  CSurface* so = EnlargedFaceSurface(o, thickness, widenV, ext, false);
  CSurfSurfInt* list = nullptr;
  CCurve3d* curve3 = nullptr;
  CSurface* outer = nullptr;
  CCurvSurfInt* hits = nullptr;
  CCurve2d* fresh = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(s);
    ReleaseObject(so);
    ReleaseObject(curve3);
    ReleaseObject(outer);
    CSurfSurfIntersector::ClearSurfSurfInt(list);
    CCurvSurfIntersector::ClearCurvSurfInt(hits);
  });
  if (!s || !so) return nullptr;
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = g_DistEpsilon;
  intersector.Intersect(s, so, &list);
  CSurfSurfInt* branch = ChooseBranch(list, x->Curve());
  if (!branch || branch->kind != 0 || !branch->pcurve1) return nullptr;
  fresh = branch->pcurve1->Clone();
  if (branch->curve) curve3 = branch->curve->Clone();
  CCoedgeEx* prev = static_cast<CCoedgeEx*>(x->GetPrevCoedge());
  CCoedgeEx* next = static_cast<CCoedgeEx*>(x->GetNextCoedge());
  if (!correctCurveDirection(prev->Curve(), fresh, next->Curve()) &&
      !isSameDirection(x->Curve(), fresh)) {
    fresh->Reverse();
    if (curve3) curve3->Reverse();
  }
  if (fresh->Type() == kCurve2dEllipse) {
    // A closed ellipse reaches both of the coedge's ends either way round: the direction tests
    // above cannot tell. Bounded beside the coedge, it runs the way the coedge runs.
    BoundNear(fresh, x->Curve());
    const CCurve2d* old = x->Curve();
    if ((fresh->StartPoint() - old->StartPoint()).Length() >
        (fresh->StartPoint() - old->EndPoint()).Length()) {
      fresh->Reverse();
      if (curve3) curve3->Reverse();
    }
  }
  CCoedgeEx* neighbour = start ? prev : next;
  CSurface* across = TwinSurface(neighbour);
  if (!across) {
    // The outer neighbour lies on the open boundary: meet its lengthened copy.
    CCurve2d* copy = neighbour->Curve()->Clone();
    copy->Extend(ext, start);
    CCurvCurvInt* crossings = nullptr;
    CCurvCurvIntersector cc;
    cc.m_distEpsilon = g_DistEpsilon;
    cc.Intersect(copy, fresh, &crossings);
    CVec2<double> ref = start ? neighbour->Curve()->EndPoint() : neighbour->Curve()->StartPoint();
    const CCurvCurvInt* pick = crossings;
    for (const CCurvCurvInt* r = crossings; r; r = r->next)
      if ((r->point2 - ref).Length() < (pick->point2 - ref).Length()) pick = r;
    if (pick) start ? fresh->SetStartT(pick->t2) : fresh->SetEndT(pick->t2);
    CCurvCurvIntersector::ClearCurvCurvInt(crossings);
    copy->Free();
    return fresh;
  }
  if (!curve3) return fresh;
  outer = ExtendSurfaceRange(across, 5, ext);
  if (!outer) return fresh;
  CCurvSurfIntersector cs;
  cs.m_distEpsilon = g_DistEpsilon;
  cs.Intersect(curve3, outer, &hits);
  if (!hits) return fresh;
  double t = 0;
  if (!hits->next) {
    CVec2<double> uv = s->GetNearestUV(curve3->GetPoint(hits->t), g_DistEpsilon);
    t = fresh->GetNearestT(uv, g_DistEpsilon);
  } else {
    CEdge* edge = x->Edge();
    if (!edge || !edge->Curve()) return fresh;
    bool along = x->GetEdgeSameDir();
    CVec3<double> ref = (start == along) ? edge->Curve()->StartPoint() : edge->Curve()->EndPoint();
    const CCurvSurfInt* pick = hits;
    for (const CCurvSurfInt* r = hits; r; r = r->next)
      if ((r->point - ref).Length() < (pick->point - ref).Length()) pick = r;
    CVec2<double> uv = face->Surface()->GetNearestUV(curve3->GetPoint(pick->t), g_DistEpsilon);
    t = fresh->GetNearestT(uv, g_DistEpsilon);
    if (start) {
      CCurvCurvInt* crossings = nullptr;
      CCurvCurvIntersector cc;
      cc.m_distEpsilon = g_DistEpsilon;
      cc.Intersect(prev->Curve(), fresh, &crossings);
      double t0 = t;
      t = 0;
      double best = 1e300;
      for (const CCurvCurvInt* r = crossings; r; r = r->next)
        if (std::fabs(r->t2 - t0) < best) {
          best = std::fabs(r->t2 - t0);
          t = r->t2;
        }
      CCurvCurvIntersector::ClearCurvCurvInt(crossings);
    }
  }
  start ? fresh->SetStartT(t) : fresh->SetEndT(t);
  return fresh;
}

bool CRoofOffsetShell::connectCoesByFaceIntEx(CCoedgeEx* a, CCoedgeEx* b, bool flag) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  if (a->Curve()->Type() == kCurve2dLine && b->Curve()->Type() == kCurve2dLine)
    return connectCoesByCurveInt(a, b, true) || JoinCarriers(a, b);
  double ext = ConnectionExtension(a, b, flag);
  CCurve2d* na = nullptr;
  CCurve2d* nb = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(na);
    ReleaseObject(nb);
  });
  if (CSurface* o = TwinSurface(a)) {
    na = FaceIntersectionCurve(a, o, m_thickness, true, ext, true);
  } else {
    na = a->Curve()->Clone();
    na->Extend(ext, true);
  }
  if (CSurface* o = TwinSurface(b)) {
    nb = FaceIntersectionCurve(b, o, m_thickness, true, ext, false);
  } else {
    nb = b->Curve()->Clone();
    nb->Extend(ext, false);
  }
  if (!na || !nb) return false;
  CCurvCurvInt* crossings = nullptr;
  CCurvCurvIntersector cc;
  cc.m_distEpsilon = g_DistEpsilon;
  cc.Intersect(na, nb, &crossings);
  ScopeGuard clear([&] { CCurvCurvIntersector::ClearCurvCurvInt(crossings); });
  if (!crossings) return false;
  JoinAt(a, b, na, nb, NearestCrossing(crossings, a, b, flag));
  return true;
}

// Joins c with both neighbours, in the other order when the first fails.
bool CRoofOffsetShell::ReconnectBothSides(CCoedgeEx* c) {
  CCoedgeEx* prev = static_cast<CCoedgeEx*>(c->GetPrevCoedge());
  CCoedgeEx* next = static_cast<CCoedgeEx*>(c->GetNextCoedge());
  bool ok1 = connectCoesByFaceIntEx(prev, c, false);
  bool ok2 = connectCoesByFaceIntEx(c, next, true);
  if (ok1 && ok2) return true;
  return connectCoesByFaceIntEx(c, next, true) && connectCoesByFaceIntEx(prev, c, false);
}

// The direction a coedge of the offset shell must keep: that of its copy in the top shell
// (same face, same position: nothing is deleted before the re-trimming). Its own curve may
// already have been passed by its neighbours when its edge collapses, and then runs backwards.
CCurve2d* CRoofOffsetShell::TopCurve(CCoedgeEx* c) {
  CFace* face = c->Face();
  if (m_topShell && face && face->GetIndex() < m_topShell->FaceCount()) {
    CLoopEx* loop = m_topShell->GetFace(face->GetIndex())->GetLoopEx(0);
    if (loop && c->GetIndex() < loop->CoedgeCount())
      return loop->GetCoedgeEx(c->GetIndex())->Curve();
  }
  return c->Curve();
}

bool CRoofOffsetShell::updateCoedgesByFaceInt(std::vector<bool>& moved,
                                              std::vector<bool>& touched) {
  if (!m_offsetShell) return false;
  int faces = std::min<int>(static_cast<int>(moved.size()), m_offsetShell->FaceCount());
  for (int i = 0; i < faces; ++i) {
    if (!moved[i]) continue;
    touched[i] = true;
    CLoopEx* loop = m_offsetShell->GetFace(i)->GetLoopEx(0);
    if (!loop) continue;
    for (int j = 0; j < loop->CoedgeCount(); ++j) {
      CCoedgeEx* c = loop->GetCoedgeEx(j);
      CCoedgeEx* w = c->GetTwinCoedge();
      if (!w) continue;
      CCurve2d* r1 = nullptr;
      CCurve2d* r2 = nullptr;
      calIntCurve(c, &r1, &r2);
      if (!r1 || !r2) {
        ReleaseObject(r1);
        ReleaseObject(r2);
        continue;
      }
      if (!isSameDirection(TopCurve(c), r1)) r1->Reverse();
      BoundNear(r1, c->Curve());
      c->SetCurve(r1);
      if (!ReconnectBothSides(c)) {
        r2->Free();
        return false;
      }
      if (!isSameDirection(TopCurve(w), r2)) r2->Reverse();
      BoundNear(r2, w->Curve());
      w->SetCurve(r2);
      if (!ReconnectBothSides(w)) return false;
      if (w->Face() && w->Face()->GetIndex() < static_cast<int>(touched.size()))
        touched[w->Face()->GetIndex()] = true;
    }
    loop->Repair(g_DistEpsilon);
  }
  for (int i = 0; i < faces; ++i) {
    if (!moved[i]) continue;
    touched[i] = true;
    CLoopEx* loop = m_offsetShell->GetFace(i)->GetLoopEx(0);
    for (int j = 0; loop && j < loop->CoedgeCount(); ++j) {
      CCoedgeEx* c = loop->GetCoedgeEx(j);
      updateEdgeCurveByImage(c);
      if (CCoedgeEx* w = c->GetTwinCoedge()) {
        CCoedgeEx* wp = static_cast<CCoedgeEx*>(w->GetPrevCoedge());
        CCoedgeEx* wn = static_cast<CCoedgeEx*>(w->GetNextCoedge());
        updateEdgeCurveByImage(wp);
        updateEdgeCurveByImage(wn);
      }
    }
  }
  return true;
}

bool CRoofOffsetShell::trimMovedFaces(std::vector<bool>& moved) {
  if (!m_offsetShell) return false;
  std::vector<bool> marks(moved.size(), false);
  if (!updateCoedgesByFaceInt(moved, marks)) return false;
  handleCollapsedEdges(marks);
  handleEdgeCrossings();
  updateFaceEdges(moved);
  handleCorners(marks);
  for (int f = 0; f < m_offsetShell->FaceCount(); ++f) {
    CFace* face = m_offsetShell->GetFace(f);
    updateFaceSurface(face);
  }
  return true;
}

}  // namespace ormo

namespace ormo {

// The builder's form of the connection through surfaces, for cone and cylinder faces of the
// top shell: lines are only lengthened, a coedge without a twin meets the surface of `face`
// (when given), and of several final crossings one lying on `face`'s last loop is preferred.
bool CRoofBuilder::connectCoesByFaceInt(CCoedgeEx* a, CCoedgeEx* b, bool flag, CFace* face) {
  if (!a || !b || !a->Curve() || !b->Curve()) return false;
  ShrinkFaceSurface(a->Face());
  if (a->Curve()->Type() == kCurve2dLine && b->Curve()->Type() == kCurve2dLine)
    return connectCoes(a, b, true);
  double ext = ConnectionExtension(a, b, flag);
  auto stand = [&](CCoedgeEx* x) -> CSurface* {
    CCoedgeEx* w = x->GetTwinCoedge();
    if (w && w->Face()) return w->Face()->Surface();
    return face ? face->Surface() : nullptr;
  };
  auto fresh = [&](CCoedgeEx* x, bool start) -> CCurve2d* {
    if (x->Curve()->Type() != kCurve2dLine) {
      if (CSurface* o = stand(x))
        if (CCurve2d* k = FaceIntersectionCurve(x, o, m_thickness, false, ext, start)) return k;
      return x->Curve()->Clone();
    }
    CCurve2d* k = x->Curve()->Clone();
    k->Extend(ext, start);
    return k;
  };
  CCurve2d* na = fresh(a, true);
  CCurve2d* nb = fresh(b, false);
  CCurvCurvInt* crossings = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(na);
    ReleaseObject(nb);
    CCurvCurvIntersector::ClearCurvCurvInt(crossings);
  });
  na->Extend(ext, true);
  nb->Extend(ext, false);
  CCurvCurvIntersector cc;
  cc.m_distEpsilon = g_DistEpsilon;
  cc.Intersect(na, nb, &crossings);
  if (!crossings) return false;
  const CCurvCurvInt* pick = nullptr;
  if (crossings->next && face && face->LoopCount() > 0 && a->Face()) {
    CLoop* loop = face->GetLoop(face->LoopCount() - 1);
    for (const CCurvCurvInt* r = crossings; r && !pick; r = r->next) {
      CVec3<double> p = a->Face()->Surface()->GetPoint(na->GetPoint(r->t1));
      CVec2<double> uv = face->Surface()->GetNearestUV(p, g_DistEpsilon);
      for (int i = 0; i < loop->CoedgeCount() && !pick; ++i) {
        CCurve2dMindist dist(loop->GetCurve(i), true);
        dist.SetQueryPoint(uv);
        if (dist.GetDistance() < g_DistEpsilon) pick = r;
      }
    }
  }
  JoinAt(a, b, na, nb, pick ? pick : NearestCrossing(crossings, a, b, flag));
  return true;
}

}  // namespace ormo
