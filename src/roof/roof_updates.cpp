// Keeping a face's three descriptions of its edges in agreement: coedge curves in (u, v),
// edge curves in space, and the surface's parameter range.

#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

// Grows or trims a face's surface to its coedge curves, and derives edge curves from coedge curves
// or the reverse. The range functions share one option code: 0 is a plain clone, 1 and 2 move the
// low and high end of u, 3 and 4 those of v, 5 moves all four, and other values give null. They
// return a new surface, which updateFaceSurface hands to the face; ShrinkFaceSurface runs that
// growth first and then cuts in place. Edge rebuilding reads the coedge curve and the surface, so
// both have to be settled before it runs, as in connectLoopEx and updateFaceEdges.
bool BadOption(int option) { return option < 0 || option > 5; }

// All four sides, one after another in the given order, each on the result of the one before.
template <class Surface, class Extend>
CSurface* ExtendAllSides(const Surface* surface, const int (&order)[4], double length,
                         Extend extend) {
  CSurface* s = surface->Clone();
  for (int side : order) {
    CSurface* next = extend(static_cast<Surface*>(s), side, length);
    // Each step yields a separate surface, so the previous one is released here and only the last
    // is left to the caller.
    s->Free();
    s = next;
  }
  return s;
}

}  // namespace

CSurface* ExtendPlaneRange(CPlane* plane, int option, double length) {
  if (!plane || BadOption(option)) return nullptr;
  if (option == 0) return plane->Clone();
  CPlane::PlaneStru s = plane->GetPlaneStru();
  // With u in [0, 10] and length 2, option 1 gives [-2, 10], option 2 gives [0, 12] and option 5
  // gives [-2, 12].
  if (option == 1 || option == 5) s.rangeU.low -= length;
  if (option == 2 || option == 5) s.rangeU.high += length;
  if (option == 3 || option == 5) s.rangeV.low -= length;
  if (option == 4 || option == 5) s.rangeV.high += length;
  return new CPlane(s);
}

CSurface* ExtendCylinderRange(CCylinder* cylinder, int option, double length) {
  if (!cylinder || BadOption(option)) return nullptr;
  if (option == 0) return cylinder->Clone();
  // Option 5 comes back into this function once per side with options 1 to 4, so the recursion is
  // one level deep.
  if (option == 5) return ExtendAllSides(cylinder, {1, 2, 3, 4}, length, ExtendCylinderRange);
  CCylinder::CylinderStru st = cylinder->GetCylinderStru();
  // The u range follows the directrix, so options 1 and 2 lengthen a clone of that curve, while v
  // is a plain interval in the struct.
  CCurve2d* base = cylinder->GetDirectrix()->Clone();
  if (option == 1) base->Extend(length, false);
  if (option == 2) base->Extend(length, true);
  if (option == 3) st.rangeV.low -= length;
  if (option == 4) st.rangeV.high += length;
  CSurface* out = new CCylinder(st, base);
  base->Free();
  return out;
}

// The cone's v stops at its apex: above the base for h > 0 (v end), below it for h <= 0 (v
// start); its base arc keeps within one turn, from 0 to 2 pi r.
// The seam of a cone's base circle lies at t = 0 of the turn [0, turn]; a flipped cone's
// clockwise base runs at negative t, in the turn [-turn, 0] (or further whole turns down). A range
// grows by `before` and `after` up to the seam of the turn that holds it, never past it.
CInterval<double> GrowWithinTurn(CInterval<double> range, double turn, double before,
                                 double after) {
  // The tolerance keeps a start a hair below 0 in the turn [0, turn]; floor alone would put it in
  // [-turn, 0] and cut the high end back to 0. For turn 10 and range [-3, -1] the seam is
  // floor(-0.3) * 10 = -10, so growing by 5 both ways gives [-8, 0].
  double seam = range.low >= -g_DistEpsilon ? 0.0 : std::floor(range.low / turn) * turn;
  return CInterval<double>(std::max(seam, range.low - before),
                           std::min(seam + turn, range.high + after));
}

CSurface* ExtendConeRange(CBevel* cone, int option, double length) {
  if (!cone || BadOption(option)) return nullptr;
  if (option == 0) return cone->Clone();
  if (option == 5) return ExtendAllSides(cone, {2, 1, 4, 3}, length, ExtendConeRange);
  CBevel::BevelStru st = cone->GetBevelStru();
  double h = st.height;
  CCurve2d* base = cone->GetBaseCurve()->Clone();
  double turn = kTwoPi;
  // An arc base is measured by arc length, so a full turn is 2 pi r; any other base keeps the
  // plain 2 pi.
  if (base->Type() == kCurve2dArc) turn = kTwoPi * static_cast<CArc2d*>(base)->Radius();
  if (option == 1 || option == 2) {
    CInterval<double> u = GrowWithinTurn(CInterval<double>(base->StartT(), base->EndT()), turn,
                                         option == 1 ? length : 0, option == 2 ? length : 0);
    base->SetStartT(u.low);
    base->SetEndT(u.high);
  }
  // The apex lies at v = h, and only the side facing it is clamped. With h = -5, low = -4 and
  // length 3 the result is max(-5, -7) = -5; with h = 5 and high = 4, option 4 likewise stops at
  // 5.
  if (option == 3)
    st.rangeV.low = h > 0 ? st.rangeV.low - length : std::max(h, st.rangeV.low - length);
  if (option == 4)
    st.rangeV.high = h > 0 ? std::min(h, st.rangeV.high + length) : st.rangeV.high + length;
  CSurface* out = new CBevel(st, base);
  base->Free();
  return out;
}

CSurface* ExtendSurfaceRange(CSurface* surface, int option, double length) {
  if (!surface) return nullptr;
  // A length within tolerance of zero yields a clone whatever the option is, so even an option
  // outside 0 to 5 does not give null here.
  if (length >= -g_DistEpsilon && length <= g_DistEpsilon) return surface->Clone();
  switch (surface->Type()) {
    case kSurfacePlane:
      return ExtendPlaneRange(static_cast<CPlane*>(surface), option, length);
    case kSurfaceCylinder:
      return ExtendCylinderRange(static_cast<CCylinder*>(surface), option, length);
    case kSurfaceCone:
      return ExtendConeRange(static_cast<CBevel*>(surface), option, length);
    default:
      return nullptr;
  }
}

// The box starts as the present range and only gains coedge curves, so this never shrinks a
// surface. A face without any coedge curve is left alone.
void updateFaceSurface(CFace*& face) {
  if (!face || !face->Surface()) return;
  CBox2<double> r = face->Surface()->GetRangeUV();
  CBox2<double> box = r;
  bool any = false;
  for (int l = 0; l < face->LoopCount(); ++l) {
    CLoop* loop = face->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CCurve2d* curve = loop->GetCurve(c);
      if (!curve) continue;
      box.Add(curve->Box(curve->GetRange()));
      any = true;
    }
  }
  if (!any) return;
  auto grow = [&](int option, double d) {
    // Reads the face's current surface each time, so every side builds on the sides grown before
    // it. A null result, as for a surface type ExtendSurfaceRange does not handle, keeps the
    // present surface.
    CSurface* bigger = ExtendSurfaceRange(face->Surface(), option, d);
    if (bigger) face->SetSurface(bigger);
  };
  // The amounts come from r, the range before any growth; with r starting at 0 and the box at -2,
  // side 1 grows by 2. On a cone the growth may stop earlier, at the seam or the apex.
  if (r.min.x - g_DistEpsilon > box.min.x) grow(1, r.min.x - box.min.x);
  if (box.max.x > r.max.x + g_DistEpsilon) grow(2, box.max.x - r.max.x);
  if (r.min.y - g_DistEpsilon > box.min.y) grow(3, r.min.y - box.min.y);
  if (box.max.y > r.max.y + g_DistEpsilon) grow(4, box.max.y - r.max.y);
}

void updateFaceSurfaces(CBrepBody*& body) {
  if (!body) return;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    updateFaceSurface(face);
  }
}

void ShrinkFaceSurface(CFace* face) {
  if (!face || !face->Surface()) return;
  updateFaceSurface(face);
  // Fetched only after updateFaceSurface, which may have given the face another surface.
  CSurface* s = face->Surface();
  CBox2<double> r = s->GetRangeUV();
  CBox2<double> b = face->Box();
  const double e = g_DistEpsilon;
  auto within = [&](double x, double lo, double hi) { return x >= lo - e && x <= hi + e; };
  // Cuts only when the face's box lies inside the range within tolerance on all four sides;
  // otherwise, say when the growth above fell short, the surface keeps its range.
  if (within(b.min.x, r.min.x, r.max.x) && within(b.max.x, r.min.x, r.max.x) &&
      within(b.min.y, r.min.y, r.max.y) && within(b.max.y, r.min.y, r.max.y)) {
    s->SubdivideU(b.min.x, false);
    s->SubdivideU(b.max.x, true);
    s->SubdivideV(b.min.y, false);
    s->SubdivideV(b.max.y, true);
  }
}

// The new curve keeps the old one's direction: compared at the old curve's end that lies
// nearer the new curve (its start when the end is farther).
void RebuildEdgeFromCoedge(CCoedgeEx* coedge) {
  if (!coedge || coedge->GetEdgeIndex() < 0) return;
  CFace* face = coedge->Face();
  CEdge* edge = coedge->Edge();
  if (!face || !edge || !face->Surface() || !coedge->Curve()) return;
  CCurve3d* k = CImageCurve3d::CreateImageCurve(coedge->Curve(), face->Surface(), false);
  if (!k) return;
  CCurve3d* old = edge->Curve();
  if (old) {
    CCurve3dMindist dist(k, false);
    dist.SetQueryPoint(old->StartPoint());
    // One distance object serves both queries, so the results for the start are read before the
    // end point is set.
    double tS = dist.GetParam(), dS = dist.GetDistance();
    dist.SetQueryPoint(old->EndPoint());
    double tE = dist.GetParam(), dE = dist.GetDistance();
    // Equal distances use the old end. For an old curve from (0,0,0) to (10,0,0) and a new one
    // from (12,0,0) to (0,0,0), both distances are 0, the tangents at the old end differ by 180
    // degrees, and the new curve is reversed.
    double angle = dE > dS ? CVec3Angle(old->StartVt(), k->GetFirstDer(tS))
                           : CVec3Angle(old->EndVt(), k->GetFirstDer(tE));
    if (angle > kPi / 2) k->Reverse();
  }
  edge->SetCurve(k);
}

// Unlike RebuildEdgeFromCoedge, this compares only the two start tangents, with no search for the
// nearest point. An edge without a curve takes the image as it comes.
void RebuildEdgeByImage(CCoedgeEx* c) {
  if (!c || !c->Edge() || !c->Face() || !c->Face()->Surface() || !c->Curve()) return;
  CCurve3d* k = CImageCurve3d::CreateImageCurve(c->Curve(), c->Face()->Surface(), false);
  if (!k) return;
  CCurve3d* old = c->Edge()->Curve();
  if (old && CVec3Angle(k->StartVt(), old->StartVt()) > kPi / 2) k->Reverse();
  c->Edge()->SetCurve(k);
}

// Prefers side 0 and falls back to side 1; the result is null when neither side has a coedge.
CCoedgeEx* SomeCoedge(CEdge* edge) {
  if (!edge) return nullptr;
  CCoedgeEx* c = edge->GetCoedge(0);
  return c ? c : edge->GetCoedge(1);
}

void CRoofBuilder::updateEdgeCurve(CCoedgeEx*& coedge) { RebuildEdgeFromCoedge(coedge); }

// Here the edge curve is the source and the coedge curve the result. The preimage may run either
// way, so it is turned to match the old coedge curve, which keeps the coedge's direction in its
// loop.
void CRoofBuilder::updateCoedgeByEdge(CCoedgeEx*& coedge) {
  if (!coedge || !coedge->Face() || !coedge->Edge()) return;
  CCurve2d* p = CPreimageCurve2d::CreatePreimageCurve(coedge->Face()->Surface(),
                                                      coedge->Edge()->Curve(), g_DistEpsilon);
  if (!p) return;
  if (coedge->Curve() && !isSameDirection(coedge->Curve(), p)) p->Reverse();
  coedge->SetCurve(p);
}

void CRoofBuilder::updateLoopCurve(CLoopEx* loop) {
  if (!loop) return;
  for (int i = 0; i < loop->CoedgeCount(); ++i) RebuildEdgeFromCoedge(loop->GetCoedgeEx(i));
}

bool CRoofBuilder::connectLoopEx(CLoopEx* loop) {
  if (!loop) return false;
  bool all = true;
  for (int i = 0; i < loop->CoedgeCount(); ++i) {
    CCoedgeEx* c = loop->GetCoedgeEx(i);
    CCoedgeEx* next = static_cast<CCoedgeEx*>(c->GetNextCoedge());
    // connectCoes stands before all in the expression so that it still runs for the remaining
    // corners after one has failed; the return value reports whether every corner was joined.
    all = connectCoes(c, next, true) && all;
    // A join may move both curves at the corner, so both edges are rebuilt; each coedge's edge is
    // thus refreshed at its start corner and again at its end corner.
    updateEdgeCurve(c);
    updateEdgeCurve(next);
  }
  return all;
}

// Both coedges take the pcurves of the intersection of their faces' surfaces, enlarged by the
// square root of c1's face area so that the branch spans both faces.
void CRoofBuilder::updateCoedgeByFaceInt(CBrepBody*& /*body*/, CCoedgeEx* c1, CCoedgeEx* c2) {
  if (!c1 || !c2 || !c1->Face() || !c2->Face() || !c1->Curve() || !c2->Curve()) return;
  // The absolute value guards the root against a negative area: -100 still gives a length of 10.
  double length = std::sqrt(std::fabs(c1->Face()->Area()));
  CSurface* s1 = c1->Face()->Surface()->ExtendSurface(5, length);
  CSurface* s2 = c2->Face()->Surface()->ExtendSurface(5, length);
  ScopeGuard release([&] {
    ReleaseObject(s1);
    ReleaseObject(s2);
  });
  if (!s1 || !s2) return;
  CSurfSurfIntersector intersector;
  intersector.m_distEpsilon = m_looseEps;
  CSurfSurfInt* list = nullptr;
  intersector.Intersect(s1, s2, &list);
  ScopeGuard clear([&] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  // Only the first intersection in the list is considered, and it must be of kind 0 with a curve
  // on both surfaces; otherwise both coedges stay as they were.
  if (!list || list->kind != 0 || !list->pcurve1 || !list->pcurve2) return;
  // Cloned because the guard clears the list on return, while these curves go on to the coedges.
  CCurve2d* r1 = list->pcurve1->Clone();
  CCurve2d* r2 = list->pcurve2->Clone();
  // Measures the angle between the old start tangent and the new curve's tangent nearest that
  // start, and reverses beyond 90 degrees. It reads the old coedge curve, so it has to run before
  // SetCurve.
  auto orient = [](CCurve2d* r, CCoedgeEx* c) {
    double t = r->GetNearestT(c->Curve()->StartPoint(), g_DistEpsilon);
    CVec2<double> a = c->Curve()->StartVt(), b = r->GetFirstDer(t);
    if (std::fabs(std::atan2(a.x * b.y - a.y * b.x, a.Dot(b))) > kPi / 2) r->Reverse();
  };
  orient(r1, c1);
  orient(r2, c2);
  c1->SetCurve(r1);
  c2->SetCurve(r2);
}

// As updateFaceSurface, with the builder's tolerance, only curves with an end outside the
// range, and the kernel's own enlargement.
void CRoofBuilder::extendFaceSurface(CFace*& face) {
  if (!face || !face->Surface()) return;
  CBox2<double> r = face->Surface()->GetRangeUV();
  CBox2<double> box = r;
  bool any = false;
  auto outside = [&](const CVec2<double>& p) {
    return p.x < r.min.x - m_eps || p.x > r.max.x + m_eps || p.y < r.min.y - m_eps ||
           p.y > r.max.y + m_eps;
  };
  for (int l = 0; l < face->LoopCount(); ++l) {
    CLoop* loop = face->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CCurve2d* curve = loop->GetCurve(c);
      if (!curve || (!outside(curve->StartPoint()) && !outside(curve->EndPoint()))) continue;
      box.Add(curve->Box(curve->GetRange()));
      any = true;
    }
  }
  if (!any) return;
  auto grow = [&](int option, double d) {
    // ExtendSurface takes the same side numbers 1 to 4; a null result leaves the face's surface in
    // place.
    if (CSurface* bigger = face->Surface()->ExtendSurface(option, d)) face->SetSurface(bigger);
  };
  if (r.min.x - m_eps > box.min.x) grow(1, r.min.x - box.min.x);
  if (box.max.x > r.max.x + m_eps) grow(2, box.max.x - r.max.x);
  if (r.min.y - m_eps > box.min.y) grow(3, r.min.y - box.min.y);
  if (box.max.y > r.max.y + m_eps) grow(4, box.max.y - r.max.y);
}

void CRoofOffsetShell::updateEdgeCurveByImage(CCoedgeEx*& coedge) { RebuildEdgeFromCoedge(coedge); }

// Works in two passes: the first marks moved faces and their neighbours and deletes edges of
// vanishing length, the second repairs and rebuilds the marked faces. Only loop 0 of a face is
// treated.
void CRoofOffsetShell::updateFaceEdges(std::vector<bool>& moved) {
  if (!m_offsetShell) return;
  std::vector<bool> touched(m_offsetShell->FaceCount(), false);
  for (size_t i = 0; i < moved.size() && i < touched.size(); ++i) {
    if (!moved[i]) continue;
    touched[i] = true;
    CLoopEx* loop = m_offsetShell->GetFace(static_cast<int>(i))->GetLoopEx(0);
    for (int j = 0; loop && j < loop->CoedgeCount(); ++j) {
      CCoedgeEx* c = loop->GetCoedgeEx(j);
      CCoedgeEx* twin = c->GetTwinCoedge();
      // The neighbour is marked before the edge may be deleted, while the twin can still be
      // reached.
      if (twin && twin->Face()) touched[twin->Face()->GetIndex()] = true;
      if (c->Curve() && c->Curve()->Length() < g_DistEpsilon && c->GetEdgeIndex() >= 0) {
        m_offsetShell->DeleteEdge(c->GetEdgeIndex());
        // The next coedge slides into the freed index, so j steps back: after a deletion at 2,
        // index 2 is examined again.
        --j;
      }
    }
  }
  for (size_t i = 0; i < touched.size(); ++i) {
    if (!touched[i]) continue;
    CLoopEx* loop = m_offsetShell->GetFace(static_cast<int>(i))->GetLoopEx(0);
    if (!loop) continue;
    // Repair comes first because the edge curves are then derived from the loop's coedge curves.
    // An edge shared by two marked faces is rebuilt from both, and the face with the higher index
    // has the last word.
    loop->Repair(g_DistEpsilon);
    for (int j = 0; j < loop->CoedgeCount(); ++j) RebuildEdgeByImage(loop->GetCoedgeEx(j));
  }
}

}  // namespace ormo
