// GEarthworkSlopeBuilder: healing the openings of the slope shell. Where two collinear edges
// of the outline carry different slopes, the skeleton lets their faces part along a line square
// to the outline; the shell then has an opening from the top down to where the faces part and
// back up. Each opening is chained, split at its low point into a descending part A and an
// ascending part B, and closed by one planar patch face: the faces along the chain are cut back
// to the patch plane, and the patch is added in the orientation that keeps the tolerance small.
//
// The patch plane is the best fit through the chain's points, tilted slightly (its normal's z
// lowered by 1e-4) so that it never coincides with a vertical face.

#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

bool IsOpenEdge(const CEdge& edge) {
  return edge.Curve() && (!edge.GetFace(0) || !edge.GetFace(1));
}

CVec3<double> Higher(const CCurve3d& c) {
  return c.StartPoint().z <= c.EndPoint().z ? c.EndPoint() : c.StartPoint();
}

CVec3<double> Lower(const CCurve3d& c) {
  return c.StartPoint().z <= c.EndPoint().z ? c.StartPoint() : c.EndPoint();
}

// The face on an open edge's bounded side and its coedge there.
CFace* SideFace(const CEdge& edge, CCoedgeEx** coedge) {
  const int side = edge.GetFace(0) ? 0 : 1;
  if (coedge) *coedge = edge.GetCoedge(side);
  return edge.GetFace(side);
}

}  // namespace

std::vector<CEdge*> OpeningEdges(const CBrepBody& body, double height) {
  std::vector<CEdge*> edges;
  const double eps = g_DistEpsilon;
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* edge = body.GetEdge(i);
    if (!edge || !IsOpenEdge(*edge)) continue;
    const CVec3<double> s = edge->Curve()->StartPoint();
    const CVec3<double> e = edge->Curve()->EndPoint();
    if ((height - s.z > eps || height - e.z > eps) && (s.z > eps || e.z > eps))
      edges.push_back(edge);
  }
  return edges;
}

bool ChainOpenings(std::vector<CEdge*> remaining, double height, double tol,
                   std::vector<std::vector<CEdge*>>& chains) {
  chains.clear();
  while (!remaining.empty()) {
    CVec3<double> current;
    auto first = remaining.end();
    for (auto it = remaining.begin(); it != remaining.end() && first == remaining.end(); ++it)
      if (DoubleIsEqual((*it)->Curve()->StartPoint().z, height, tol)) {
        first = it;
        current = (*it)->Curve()->EndPoint();
      }
    for (auto it = remaining.begin(); it != remaining.end() && first == remaining.end(); ++it)
      if (DoubleIsEqual((*it)->Curve()->EndPoint().z, height, tol)) {
        first = it;
        current = (*it)->Curve()->StartPoint();
      }
    if (first == remaining.end()) return false;
    std::vector<CEdge*> chain{*first};
    remaining.erase(first);
    for (bool appended = true; appended;) {
      appended = false;
      for (auto it = remaining.begin(); it != remaining.end(); ++it) {
        const CCurve3d* c = (*it)->Curve();
        if ((c->StartPoint() - current).SquareLength() <= tol * tol) {
          current = c->EndPoint();
        } else if ((c->EndPoint() - current).SquareLength() <= tol * tol) {
          current = c->StartPoint();
        } else {
          continue;
        }
        chain.push_back(*it);
        remaining.erase(it);
        appended = true;
        break;
      }
    }
    chains.push_back(std::move(chain));
  }
  return true;
}

bool SplitChainAtLowPoint(const std::vector<CEdge*>& chain, double height,
                          std::vector<CEdge*>& partA, std::vector<CEdge*>& partB,
                          CVec3<double>& low) {
  double zlow = height;
  for (const CEdge* edge : chain) {
    const CCurve3d* c = edge->Curve();
    if (c->StartPoint().z < zlow)
      zlow = c->StartPoint().z;
    else if (c->EndPoint().z < zlow)
      zlow = c->EndPoint().z;
  }
  std::size_t k = chain.size();
  for (std::size_t i = 0; i < chain.size() && k == chain.size(); ++i) {
    const CCurve3d* c = chain[i]->Curve();
    if (DoubleIsEqual(c->StartPoint().z, zlow, g_DistEpsilon) ||
        DoubleIsEqual(c->EndPoint().z, zlow, g_DistEpsilon)) {
      k = i;
      low = Lower(*c);
    }
  }
  if (k + 1 >= chain.size()) return false;
  partA.assign(chain.begin(), chain.begin() + k + 1);
  partB.assign(chain.begin() + k + 1, chain.end());
  return true;
}

CPlane* PatchPlane(const std::vector<CEdge*>& partA, const std::vector<CEdge*>& partB,
                   const CVec3<double>& low) {
  std::vector<CVec3<double>> points{Higher(*partA[0]->Curve()), Lower(*partA[0]->Curve())};
  for (std::size_t i = 1; i < partA.size(); ++i) points.push_back(Lower(*partA[i]->Curve()));
  for (const CEdge* edge : partB) points.push_back(Higher(*edge->Curve()));
  CPlane fit;
  if (!fit.CreateByPoints(points)) return nullptr;
  CVec3<double> n = fit.GetNormal();
  n.z -= 0.0001;
  if (!CVec3Normalize(n, 2.220446049250313e-16)) return nullptr;
  CPlane* plane = new CPlane();
  if (!plane->Create(low, n)) {
    ReleaseObject(plane);
    return nullptr;
  }
  return plane;
}

bool GEarthworkSlopeBuilder::HealCollinearShell(CBrepBody*& body) {
  if (!body) return false;
  const std::vector<CEdge*> open = OpeningEdges(*body, m_height);
  if (open.empty()) return true;
  const double tol = std::fmax(body->DistEpsilon(), g_DistEpsilon);
  std::vector<std::vector<CEdge*>> chains;
  // An opening that cannot be chained is left to the later steps.
  if (!ChainOpenings(open, m_height, tol, chains)) return true;
  for (const std::vector<CEdge*>& chain : chains)
    if (chain.size() < 2) return true;

  for (const std::vector<CEdge*>& chain : chains) {
    std::vector<CEdge*> partA;
    std::vector<CEdge*> partB;
    CVec3<double> low;
    if (!SplitChainAtLowPoint(chain, m_height, partA, partB, low)) return true;
    CPlane* plane = PatchPlane(partA, partB, low);
    ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
    if (!plane) return true;
    if (!AdaptPartToPlane(body, partA, *plane) || !AdaptPartToPlane(body, partB, *plane))
      return true;
    if (!AddPatchFace(body, partA, partB, *plane, tol)) return true;
  }
  body->CalDisEpsilon();
  return body->IsStrictlyValid(nullptr);
}

// The patch in the orientation whose trial on a copy keeps the tolerance at g_DistEpsilon,
// else the other one.
bool GEarthworkSlopeBuilder::AddPatchFace(CBrepBody*& body, const std::vector<CEdge*>& partA,
                                          const std::vector<CEdge*>& partB, CPlane& plane,
                                          double tol) {
  CFace* face = PatchFace(partA, partB, plane, false);
  if (!face) return false;
  CBrepBody* copy = body->Clone();
  ScopeGuard releaseCopy([&copy] { ReleaseObject(copy); });
  CFace* trial = face->Clone();
  AddNewFaceToBody(copy, trial, nullptr);
  copy->CalDisEpsilon();
  if (DoubleIsEqual(copy->DistEpsilon(), g_DistEpsilon, tol)) {
    AddNewFaceToBody(body, face, nullptr);
    return true;
  }
  ReleaseAndForget(face);
  face = PatchFace(partA, partB, plane, true);
  if (!face) return false;
  AddNewFaceToBody(body, face, nullptr);
  body->CalDisEpsilon();
  return true;
}

bool GEarthworkSlopeBuilder::AdaptPartToPlane(CBrepBody*& body, std::vector<CEdge*>& part,
                                              const CPlane& plane) {
  std::vector<CEdge*> kept;
  for (std::size_t i = 0; i < part.size(); ++i) {
    CEdge* edge = part[i];
    CCoedgeEx* coedge = nullptr;
    CFace* face = SideFace(*edge, &coedge);
    if (!face || !coedge || !face->Surface()) return false;
    // Each face once: the later edges of the part on the same face are deleted (from the
    // highest index down, so the indices still to be read stay valid).
    std::vector<int> doomed;
    for (std::size_t j = i + 1; j < part.size(); ++j)
      if (SideFace(*part[j], nullptr) == face) doomed.push_back(part[j]->GetIndex());
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      for (std::size_t j = i + 1; j < part.size(); ++j)
        if (part[j] && part[j]->GetIndex() == *it) part[j] = nullptr;
      body->DeleteEdge(*it);
    }
    kept.push_back(edge);
    if (!RecurveOnPlane(face, coedge, plane)) return false;
    // Skip the deleted positions.
    while (i + 1 < part.size() && !part[i + 1]) ++i;
  }
  part = kept;
  return true;
}

// The coedge's curve becomes the face's intersection with the plane, in the coedge's direction;
// the loop is repaired and the edges around the coedge refitted.
bool GEarthworkSlopeBuilder::RecurveOnPlane(CFace* face, CCoedgeEx* coedge, const CPlane& plane) {
  CSurfSurfIntersector intersector;
  CSurfSurfInt* hits = nullptr;
  intersector.Intersect(face->Surface(), &plane, &hits);
  ScopeGuard clearHits([&hits] { CSurfSurfIntersector::ClearSurfSurfInt(hits); });
  if (!hits || hits->kind != 0 || !hits->pcurve1) return false;
  CCurve2d* p = hits->pcurve1->Clone();
  if (!SameDirs(p, coedge->Curve())) p->Reverse();
  coedge->SetCurve(p);
  CCoedgeEx* prev = static_cast<CCoedgeEx*>(coedge->GetPrevCoedge());
  CCoedgeEx* next = static_cast<CCoedgeEx*>(coedge->GetNextCoedge());
  CLoopEx* loop = coedge->Loop();
  if (!loop) return false;
  loop->Repair(g_DistEpsilon);
  if (!loop->IsStrictlyValid(nullptr)) return false;
  UpdateEdgeCurve(coedge);
  UpdateEdgeCurve(prev);
  UpdateEdgeCurve(next);
  for (CCoedgeEx* neighbour : {prev, next}) {
    const CCoedgeEx* twin = neighbour ? neighbour->GetTwinCoedge() : nullptr;
    CFace* twinFace = twin ? twin->Face() : nullptr;
    if (twinFace) ShrinkFaceRange(twinFace);
  }
  ShrinkFaceRange(face);
  return true;
}

CFace* GEarthworkSlopeBuilder::PatchFace(const std::vector<CEdge*>& partA,
                                         const std::vector<CEdge*>& partB, CPlane& plane,
                                         bool reverse) {
  std::vector<CCurve3d*> down;
  std::vector<CCurve3d*> up;
  ScopeGuard releaseClones([&down, &up] {
    ReleaseAll(down);
    ReleaseAll(up);
  });
  for (const CEdge* edge : partA) {
    if (!edge || !edge->Curve()) continue;
    CCurve3d* c = edge->Curve()->Clone();
    if (c->StartPoint().z < c->EndPoint().z) c->Reverse();
    down.push_back(c);
  }
  for (const CEdge* edge : partB) {
    if (!edge || !edge->Curve()) continue;
    CCurve3d* c = edge->Curve()->Clone();
    if (c->EndPoint().z < c->StartPoint().z) c->Reverse();
    up.push_back(c);
  }
  if (down.empty() || up.empty()) return nullptr;

  CVec3<double> n = down[0]->StartVt().Cross(up[0]->StartVt());
  if (reverse) n = -n;
  const double denominator = n.Length() * plane.GetNormal().Length();
  double cosine = denominator > 0 ? n.Dot(plane.GetNormal()) / denominator : 0;
  if (cosine < -1 || cosine > 1) cosine = 0;
  if (std::acos(cosine) > kPi / 2) plane.Flip();

  CLoopEx* loop = new CLoopEx();
  ScopeGuard releaseLoop([&loop] { ReleaseObject(loop); });
  const auto append = [&loop, &plane](const CCurve3d* c, bool sameDir) {
    if (CCurve2d* p = CPreimageCurve2d::CreatePreimageCurve(&plane, c, g_DistEpsilon))
      loop->AddCurve(p, -1, sameDir, false);
  };
  for (const CCurve3d* c : up) append(c, false);
  if ((up.back()->EndPoint() - down.front()->StartPoint()).Length() > g_DistEpsilon) {
    CLine3d across(up.back()->EndPoint(), down.front()->StartPoint());
    append(&across, true);
  }
  for (const CCurve3d* c : down) append(c, false);
  if (loop->CoedgeCount() < 3) return nullptr;
  loop->Repair(g_DistEpsilon);
  if (loop->ClockSign() == -1) loop->Reverse();

  CFace* face = new CFace(plane.Clone(), false);
  face->AddLoop(loop, true);
  loop = nullptr;
  ShrinkFaceRange(face);
  return face;
}

}  // namespace ormo
