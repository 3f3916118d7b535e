// Sloped arc edges as single cone faces. The skeleton sees an arc as a run of chords, so the shell
// first carries one planar face per chord; here those faces are cut out, the hole they leave is
// traced into runs of boundary coedges (one run per neighbouring face, in walking order from the
// face of the next footprint edge round to that of the previous one), and the arc's cone face is
// made, stitched into the hole and joined to the shell.

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

bool Coincide(const CVec3<double>& a, const CVec3<double>& b, double tol = g_DistEpsilon) {
  return (a - b).SquareLength() <= tol * tol;
}

// Number of coedges an edge still has (its non-empty sides).
int SideCount(const CEdge* edge) {
  return (edge->IsSideEmpty(0) ? 0 : 1) + (edge->IsSideEmpty(1) ? 0 : 1);
}

// The face and coedge of an edge with one side: slot 0, else slot 1.
int UsedSide(const CEdge* edge) { return edge->IsSideEmpty(0) ? 1 : 0; }

CVec2<double> MidPoint(const CCurve2d* curve) {
  CInterval<double> range = curve->GetRange();
  return curve->GetPoint(0.5 * (range.low + range.high));
}

}  // namespace

// Convex when the arc's middle lies on its chord or to the right of it (seen from start to
// end): over a counter-clockwise outer loop such an arc bulges out of the footprint.
bool ArcTurnsConvex(const CCurve2d* arc) {
  CVec2<double> s = arc->StartPoint(), e = arc->EndPoint(), m = MidPoint(arc);
  CVec2<double> u = e - s, w = m - s;
  return std::atan2(u.x * w.y - u.y * w.x, u.Dot(w)) <= 0;
}

bool CRoofBuilder::handleArcs(CBrepBody*& shell) {
  if (!shell) return false;
  std::vector<tLine*> arcs;
  for (tLine* r : m_edges)
    if (!r->vertical && r->outlineCurve && r->outlineCurve->Type() == kCurve2dArc)
      arcs.push_back(r);
  for (tLine* arc : arcs)
    if (!replaceWithCone(shell, arc)) return false;
  return true;
}

// The chord faces of the arc, erased; the same index is looked at again after an erase.
void CRoofBuilder::eraseChordFaces(CBrepBody* shell, const tLine* arc) {
  for (int i = 0; i < shell->FaceCount();) {
    roofFaceName name = ReadRoofFaceName(shell->GetFace(i));
    if (name.faceType == RoofFaceSlope && name.edgeIndex == arc->edgeIndex)
      shell->EraseFace(i);
    else
      ++i;
  }
}

// The hole's boundary after the erase, chained into one walk from the start edge: the boundary
// edge of the next footprint edge's face whose loop successor lies on the footprint.
bool CRoofBuilder::traceConeHole(CBrepBody* shell, const tLine* arc, std::vector<CEdge*>& chain) {
  std::vector<CEdge*> open;
  for (int j = 0; j < shell->EdgeCount(); ++j) {
    CEdge* edge = shell->GetEdge(j);
    if (SideCount(edge) >= 2) continue;
    CFace* face = edge->GetFace(UsedSide(edge));
    if (!face) continue;
    if (ReadRoofEdgeName(edge).edgeType != RoofEdgeShared) continue;
    if (ReadRoofFaceName(face).faceType != RoofFaceSlope) continue;
    open.push_back(edge);
  }
  int position = -1;
  for (size_t k = 0; k < m_edges.size(); ++k)
    if (m_edges[k] == arc) position = static_cast<int>(k);
  int nextIndex = position + 1 < static_cast<int>(m_edges.size()) ? arc->edgeIndex + 1 : 0;
  CEdge* start = nullptr;
  for (CEdge* edge : open) {
    int side = UsedSide(edge);
    if (ReadRoofFaceName(edge->GetFace(side)).edgeIndex != nextIndex) continue;
    CCoedgeEx* coedge = edge->GetCoedge(side);
    CCoedgeEx* next = coedge ? static_cast<CCoedgeEx*>(coedge->GetNextCoedge()) : nullptr;
    CEdge* nextEdge = next ? next->Edge() : nullptr;
    if (nextEdge && ReadRoofEdgeName(nextEdge).edgeType == RoofEdgeBoundary) {
      start = edge;
      break;
    }
  }
  if (!start) return false;
  chain.assign(1, start);
  std::vector<CEdge*> rest(open.rbegin(), open.rend());
  int passes = 0;
  while (!rest.empty()) {
    if (++passes > shell->EdgeCount()) return false;
    const CCurve3d* last = chain.back()->Curve();
    CVec3<double> ls = last->StartPoint(), le = last->EndPoint();
    for (size_t k = 0; k < rest.size(); ++k) {
      if (rest[k] == start) {
        rest.erase(rest.begin() + k);
        break;
      }
      CVec3<double> s = rest[k]->Curve()->StartPoint(), e = rest[k]->Curve()->EndPoint();
      if (Coincide(le, s) || Coincide(le, e) || Coincide(ls, s) || Coincide(ls, e)) {
        chain.push_back(rest[k]);
        rest.erase(rest.begin() + k);
        break;
      }
    }
  }
  return true;
}

// Consecutive edges of one face make one run.
std::vector<CRoofBuilder::coneEdge> CRoofBuilder::groupConeRuns(const std::vector<CEdge*>& chain) {
  std::vector<coneEdge> runs;
  for (CEdge* edge : chain) {
    CFace* face = edge->GetFace(edge->IsSideEmpty(0) ? 1 : 0);
    CCoedgeEx* coedge = edge->GetCoedge(edge->GetCoedge(0) ? 0 : 1);
    if (runs.empty() || runs.back().face != face) {
      coneEdge run;
      run.face = face;
      runs.push_back(run);
    }
    runs.back().coedges.push_back(coedge);
  }
  return runs;
}

bool CRoofBuilder::replaceWithCone(CBrepBody*& shell, tLine* arc) {
  if (!shell || !arc) return false;
  eraseChordFaces(shell, arc);
  std::vector<CEdge*> chain;
  if (!traceConeHole(shell, arc, chain)) return false;
  std::vector<coneEdge> runs = groupConeRuns(chain);
  ScopeGuard releaseCurves([&] {
    for (coneEdge& run : runs) ReleaseAndForget(run.intCurve);
  });
  return stitchCone(shell, arc, runs);
}

bool CRoofBuilder::stitchCone(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs) {
  arc->arcConvex = ArcTurnsConvex(arc->outlineCurve);
  return arc->arcConvex ? stitchConvexCone(shell, arc, runs) : stitchConcaveCone(shell, arc, runs);
}

// The seam point of a convex arc's cone: where the line along which the neighbours' slopes meet
// pierces the arc's own cone, taking the hit that lies farthest round from the arc's middle.
bool CRoofBuilder::calGeneratrixPoint(CBrepBody*& /*shell*/, const CCurve2d* arc,
                                      CVec3<double>& point) {
  int n = static_cast<int>(m_edges.size());
  int i = -1;
  for (int k = 0; k < n; ++k)
    if (m_edges[k]->outlineCurve == arc) i = k;
  if (i < 0 || n < 3) return false;
  CSurface* sp = genRawSlopeSurface(i == 0 ? n - 1 : i - 1);
  CSurface* sn = genRawSlopeSurface(i == n - 1 ? 0 : i + 1);
  CSurface* own = nullptr;
  CCurve3d* line = nullptr;
  CSurfSurfInt* meet = nullptr;
  CCurvSurfInt* hits = nullptr;
  ScopeGuard release([&] {
    CSurfSurfIntersector::ClearSurfSurfInt(meet);
    CCurvSurfIntersector::ClearCurvSurfInt(hits);
    ReleaseAndForget(sp);
    ReleaseAndForget(sn);
    ReleaseAndForget(own);
    ReleaseAndForget(line);
  });
  CSurfSurfIntersector ssi;
  ssi.SetDistEpsilon(m_looseEps);
  ssi.Intersect(sp, sn, &meet);
  if (!meet || meet->kind == 1 || meet->kind == 2 || !meet->curve) return false;
  line = meet->curve->Clone();
  own = genRawSlopeSurface(i);
  CCurvSurfIntersector csi;
  csi.SetDistEpsilon(m_looseEps);
  csi.Intersect(line, own, &hits);
  CVec2<double> c = static_cast<const CArc2d*>(arc)->CenterPt(), m = MidPoint(arc) - c;
  double best = 0;
  bool found = false;
  for (CCurvSurfInt* h = hits; h; h = h->next) {
    CVec3<double> p = line->GetPoint(h->t);
    CVec2<double> q(p.x - c.x, p.y - c.y);
    double turn = std::fabs(std::atan2(m.x * q.y - m.y * q.x, m.Dot(q)));
    if (turn > best) {
      best = turn;
      point = p;
      found = true;
    }
  }
  return found;
}

// The arc's cone on a frame at its centre: X towards the seam (the seam point, or away from the
// arc's middle), apex above for a convex arc; a concave arc's cone points down and is flipped,
// its height range reaching twice the shell's top.
CBevel* CRoofBuilder::genConeSurf(CBrepBody*& shell, tLine* arc) {
  const CArc2d* curve = static_cast<const CArc2d*>(arc->outlineCurve);
  arc->arcConvex = ArcTurnsConvex(curve);
  CVec2<double> c = curve->CenterPt();
  double radius = curve->Radius();
  double h = radius * std::tan(arc->angle);
  CVec2<double> d = c - MidPoint(curve);
  CVec3<double> seam;
  if (arc->arcConvex && calGeneratrixPoint(shell, curve, seam))
    d = CVec2<double>(seam.x, seam.y) - c;
  double len = d.Length();
  CVec3<double> x = len > 0 ? CVec3<double>(d.x / len, d.y / len, 0) : CVec3<double>(1, 0, 0);
  CVec3<double> y(-x.y, x.x, 0);
  CCoord3<double> frame(CVec3<double>(c.x, c.y, 0), x, y, x.Cross(y));
  CArc2d* circle = new CArc2d(CVec2<double>(0, 0), radius, 0.0, kTwoPi, 1);
  ScopeGuard releaseCircle([&] { ReleaseAndForget(circle); });
  if (arc->arcConvex) return new CBevel(frame, h, CInterval<double>(0, h), circle);
  double zmax = 0;
  for (int j = 0; shell && j < shell->EdgeCount(); ++j) {
    const CCurve3d* edge = shell->GetEdge(j)->Curve();
    if (!edge) continue;
    zmax = std::max(zmax, std::max(edge->StartPoint().z, edge->EndPoint().z));
  }
  CBevel* cone = new CBevel(frame, -h, CInterval<double>(0, 2 * zmax), circle);
  cone->Flip();
  return cone;
}

CFace* CRoofBuilder::genConeFace(CBrepBody*& shell, tLine* arc) {
  CBevel* cone = genConeSurf(shell, arc);
  CFace* face = new CFace(cone, false);
  CInterval<double> u = cone->GetRangeU(), v = cone->GetRangeV();
  CVec2<double> corners[4] = {CVec2<double>(u.low, v.low), CVec2<double>(u.high, v.low),
                              CVec2<double>(u.high, v.high), CVec2<double>(u.low, v.high)};
  face->AddLoop(new CLoop(corners, 4), true);
  WriteRoofFaceName(face, roofFaceName(arc->edgeIndex, RoofFaceSlope, arc->edgeIndex, 0, false, 0));
  if (!arc->arcConvex) cone->SetRangeV(CInterval<double>(v.low - 1.0, v.high + 1.0));
  ShrinkFaceSurface(face);
  return face;
}

namespace {

// Where the cone's side ends a little off its neighbour's hip (the two fits meet the ridge end
// apart), the coedge takes the hip's preimage on the cone, so that it ends where its edge does:
// the cone's loop then closes at the shared ridge end, and the edge's range and its pcurve's
// agree. The old curve stays when no preimage is found.
void FitToEdge(CCoedgeEx* coedge, const CCurve3d* curve, const CFace* cone, bool sameDir) {
  CCurve2d* fit = CPreimageCurve2d::CreatePreimageCurve(cone->Surface(), curve, g_DistEpsilon);
  if (!fit) return;
  if (!sameDir) fit->Reverse();
  coedge->SetCurve(fit);
}

// Whether a curve is shorter than d. A free-form curve's length is integrated along all its
// spans, which the hips fitted on a large cone make costly: a chord of d or more between
// its start and a few of its points answers first, and the length decides only otherwise.
bool IsShorterThan(const CCurve3d& curve, double d) {
  const CInterval<double> r = curve.GetRange();
  const CVec3<double> start = curve.StartPoint();
  for (double f : {0.25, 0.5, 0.75, 1.0})
    if ((curve.GetPoint(r.low + f * (r.high - r.low)) - start).Length() >= d) return false;
  return curve.Length() < d;
}

}  // namespace

// Coedge k of the cone's outer loop on an edge of the shell with the same two ends, or on a new
// unnamed edge.
void CRoofBuilder::uniteConeCoedge(CBrepBody* shell, CFace* cone, CCoedgeEx* coedge,
                                   CCurve3d* image) {
  int k = coedge->GetIndex();
  CVec3<double> s = image->StartPoint(), e = image->EndPoint();
  // A neighbour's hip and the cone's side are separate fits of one plane-cone intersection, and
  // the ridge end they reach comes from a third (plane-plane): their ends agree within the
  // intersections' tolerance, not the modeling one.
  const double tol = m_looseEps;
  for (int j = 0; j < shell->EdgeCount(); ++j) {
    CEdge* edge = shell->GetEdge(j);
    const CCurve3d* curve = edge->Curve();
    if (!curve) continue;
    CVec3<double> a = curve->StartPoint(), b = curve->EndPoint();
    if (!((Coincide(a, s, tol) && Coincide(b, e, tol)) ||
          (Coincide(a, e, tol) && Coincide(b, s, tol))))
      continue;
    CCoedgeEx* other = edge->GetCoedge(edge->GetCoedge(0) ? 0 : 1);
    bool sameDir = other ? !other->GetEdgeSameDir() : true;
    coedge->SetEdgeIndex(j);
    coedge->SetEdgeSameDir(sameDir);
    edge->SetSide(edge->IsSideEmpty(0) ? 0 : 1, cone->GetIndex(), 0, k);
    CVec3<double> from = sameDir ? a : b, to = sameDir ? b : a;
    double hair = 0.1 * m_eps;
    if (!Coincide(from, s, hair) || !Coincide(to, e, hair)) FitToEdge(coedge, curve, cone, sameDir);
    ReleaseAndForget(image);
    return;
  }
  CEdge* edge = new CEdge(image, false);
  edge->SetSide(0, cone->GetIndex(), 0, k);
  coedge->SetEdgeIndex(shell->AddEdge(edge));
  coedge->SetEdgeSameDir(true);
}

// A coedge whose image is a point (the apex): a zero-length coedge after it and one zero-length
// Shared edge that the cone face uses twice.
void CRoofBuilder::uniteApexCoedge(CBrepBody* shell, CFace* cone, CCoedgeEx* coedge,
                                   const CCurve3d* image) {
  int k = coedge->GetIndex();
  CLoop* loop = cone->GetLoop(0);
  CVec2<double> p = coedge->EndPoint();
  loop->InsertCoedge(k + 1, new CCoedgeEx(new CLine2d(p, p), false));
  CVec3<double> q = image->EndPoint();
  CEdge* edge = new CEdge(new CLine3d(q, q), false);
  edge->SetSide(0, cone->GetIndex(), 0, k);
  edge->SetSide(1, cone->GetIndex(), 0, k + 1);
  int index = shell->AddEdge(edge);
  CCoedgeEx* inserted = cone->GetCoedgeEx(0, k + 1);
  coedge->SetEdgeIndex(index);
  coedge->SetEdgeSameDir(true);
  inserted->SetEdgeIndex(index);
  inserted->SetEdgeSameDir(false);
  roofEdgeName name;
  name.edgeSerial = -1;
  name.edgeIndex = -1;
  name.edgeType = RoofEdgeShared;
  WriteRoofEdgeName(edge, name);
}

bool CRoofBuilder::shellUniteCone(CBrepBody*& shell, CFace*& cone, tLine* arc) {
  if (!shell || !cone || !arc || cone->LoopCount() == 0) return false;
  shell->AddFace(cone);
  CLoop* loop = cone->GetLoop(0);
  CSurface* surface = cone->Surface();
  CCoedgeEx* first = cone->GetCoedgeEx(0, 0);
  CEdge* edge = new CEdge(CImageCurve3d::CreateImageCurve(first->Curve(), surface, false), false);
  edge->SetSide(0, cone->GetIndex(), 0, 0);
  first->SetEdgeIndex(shell->AddEdge(edge));
  first->SetEdgeSameDir(true);
  int id = m_edgeIds.empty() ? 0 : m_edgeIds[arc->edgeIndex];
  WriteRoofFaceName(cone,
                    roofFaceName(arc->edgeIndex, RoofFaceSlope, arc->edgeIndex, id, false, 0));
  roofEdgeName name;
  name.edgeSerial = edge->GetIndex();
  name.edgeIndex = arc->edgeIndex;
  name.edgeType = RoofEdgeBoundary;
  name.subIndex = 0;
  name.position = 0;
  WriteRoofEdgeName(edge, name);
  for (int k = 1; k < loop->CoedgeCount(); ++k) {
    CCoedgeEx* coedge = cone->GetCoedgeEx(0, k);
    CCurve3d* image = CImageCurve3d::CreateImageCurve(coedge->Curve(), surface, false);
    if (!image) return false;
    if (!IsShorterThan(*image, g_DistEpsilon)) {
      uniteConeCoedge(shell, cone, coedge, image);
      continue;
    }
    uniteApexCoedge(shell, cone, coedge, image);
    ReleaseAndForget(image);
    ++k;  // the inserted zero-length coedge is done
  }
  // The cone's pcurves and its neighbours' come from separate fits of one intersection: the
  // shell's tolerance takes their deviation.
  shell->CalDisEpsilon();
  shell->ClearValidStates();
  return shell->IsStrictlyValid();
}

}  // namespace ormo
