// The extrusion case of the extension: when the faces around the attach face are the walls of
// one prism or cylinder, the attach face is translated along their common direction and every
// wall is lengthened with it, on a clone of the solid whose topology is edited in place.
//
// A wall S meets the attach face F along a run of coedges (the twins, on S, of consecutive
// coedges of F against S). In S's loop the run is bounded by two wall edges: last', which ends
// where the run starts, and first', which starts where the run ends. Both run along the walls'
// direction, so lengthening them by len towards F and moving the run by len along them carries
// the run with F: in S's parameter plane by d1 · len (d1 the unit direction of last'), in space
// by dir · len.
#include <cfloat>
#include <cmath>

#include "attach/attach_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The walls' direction of one loop of the attach face: the average of its list D, or NaN when
// D is empty; false when two neighbours in D are not parallel.
bool LoopWallDirection(const CLoop* loop, const CVec3<double>& n, CVec3<double>& average) {
  std::vector<CVec3<double>> directions;  // D
  std::vector<CVec3<double>> normals;     // P, the plane walls' normals in loop order
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    CCoedge* coedge = loop->GetCoedge(k);
    if (!AsCoedgeEx(coedge)->GetTwinCoedge()) continue;
    const CFace* wall = FaceAcross(coedge);
    const CSurface* surface = wall ? wall->Surface() : nullptr;
    if (!surface) return false;
    if (surface->Type() == kSurfaceCylinder) {
      CVec3<double> axis = static_cast<const CCylinder*>(surface)->DirZ();
      if (axis * n < 0) axis = axis * -1.0;
      directions.push_back(axis);
    } else if (surface->Type() == kSurfacePlane) {
      normals.push_back(static_cast<const CPlane*>(surface)->GetNormal());
    } else {
      // Only planes and cylinders have a wall direction.
      return false;
    }
  }
  // Two neighbouring plane walls meet along their common direction; walls meeting along a line
  // in the face's plane give none.
  for (size_t i = 0; i < normals.size(); ++i) {
    CVec3<double> c = normals[i] ^ normals[(i + 1) % normals.size()];
    CVec3Normalize(c, DBL_EPSILON);
    if (std::fabs(c * n) > g_DistEpsilon) directions.push_back(c * n < 0 ? c * -1.0 : c);
  }
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  for (size_t i = 0; i < directions.size(); ++i) {
    const CVec3<double>& a = directions[i];
    const CVec3<double>& b = directions[(i + 1) % directions.size()];
    if (!((a ^ b).SquareLength() <= a.SquareLength() * b.SquareLength() * eps2)) return false;
  }
  CVec3<double> sum{0, 0, 0};
  for (const CVec3<double>& d : directions) sum += d;
  const double count = static_cast<double>(directions.size());
  average = sum * (1.0 / count);
  return true;
}

}  // namespace

bool IsNeighborFacesExtrudable(const CFace* face, CVec3<double>& dir) {
  if (!face || face->LoopCount() == 0) return false;
  const CVec3<double> n = PlanarFaceOutwardNormal(face);
  std::vector<CVec3<double>> loopDirections;
  for (int l = 0; l < face->LoopCount(); ++l) {
    CVec3<double> average;
    if (!LoopWallDirection(face->GetLoop(l), n, average)) return false;
    loopDirections.push_back(average);
  }
  for (size_t i = 0; i < loopDirections.size(); ++i)
    if (!CVec3IsParallel(loopDirections[i], loopDirections[(i + 1) % loopDirections.size()],
                         g_DistEpsilon))
      return false;
  CVec3<double> sum{0, 0, 0};
  for (const CVec3<double>& d : loopDirections) sum += d;
  dir = sum * (1.0 / static_cast<double>(loopDirections.size()));
  return true;
}

CBrepBody* GAttachmentBuilder::CreatExtrudNewBody(const CBrepBody* body, const CFace* face,
                                                  CVec3<double> dir, double len) {
  if (!body || !face) return nullptr;
  CBrepBody* copy = body->Clone();
  ScopeGuard releaseCopy([&] { ReleaseObject(copy); });
  CFace* attach = copy->GetFace(face->GetIndex());
  if (!attach || !attach->Surface()) return nullptr;
  std::set<int> edgeSet;
  if (!ForEachRun(attach, [&](CFace* wall, std::vector<CCoedge*>& run, int) {
        return ExtrudeFace(wall, run, dir, len, edgeSet);
      }))
    return nullptr;
  CSurface* moved = attach->Surface()->Clone();
  moved->Translate(dir * len);
  attach->SetSurface(moved);
  copy->SetBox3dState(0);
  copy->CalDisEpsilon();
  releaseCopy.Dismiss();
  return copy;
}

bool GAttachmentBuilder::ForEachRun(
    const CFace* face, const std::function<bool(CFace*, std::vector<CCoedge*>&, int)>& visit) {
  for (int l = 0; l < face->LoopCount(); ++l) {
    const CLoop* loop = face->GetLoop(l);
    std::vector<bool> done(loop->CoedgeCount(), false);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      if (done[k]) continue;
      CCoedge* coedge = loop->GetCoedge(k);
      CFace* side = FaceAcross(coedge);
      std::vector<CCoedge*> run;
      GetCotwinfaceCoedges(coedge, done, run);
      if (!visit(side, run, l)) return false;
    }
  }
  return true;
}

bool GAttachmentBuilder::GetCotwinfaceCoedges(CCoedge* coedge, std::vector<bool>& done,
                                              std::vector<CCoedge*>& run) {
  if (!coedge) return false;
  const CFace* across = FaceAcross(coedge);
  auto index = [&done](const CCoedge* c) {
    const int i = c->GetIndex();
    return i >= 0 && i < static_cast<int>(done.size()) ? i : -1;
  };
  // Joins the run: not the start, not taken yet, against the same face.
  auto joins = [&](const CCoedge* c) {
    return c && c != coedge && index(c) >= 0 && !done[index(c)] &&
           FaceAcross(const_cast<CCoedge*>(c)) == across;
  };
  auto twin = [](CCoedge* c) -> CCoedge* { return AsCoedgeEx(c)->GetTwinCoedge(); };
  for (CCoedge* c = coedge->GetPrevCoedge(); joins(c); c = c->GetPrevCoedge()) {
    done[index(c)] = true;
    run.insert(run.begin(), twin(c));
  }
  if (index(coedge) >= 0) done[index(coedge)] = true;
  run.push_back(twin(coedge));
  for (CCoedge* c = coedge->GetNextCoedge(); joins(c); c = c->GetNextCoedge()) {
    done[index(c)] = true;
    run.push_back(twin(c));
  }
  return true;
}

bool GAttachmentBuilder::ExtrudeFace(CFace* sideFace, std::vector<CCoedge*>& run, CVec3<double> dir,
                                     double len, std::set<int>& edgeSet) {
  if (!sideFace || !sideFace->Body() || run.empty() || !run.front() || !run.back()) return false;
  CBrepBody* body = sideFace->Body();
  CCoedge* first = run.front()->GetNextCoedge();  // first'
  CCoedge* last = run.back()->GetPrevCoedge();    // last'
  if (!first || !last || !first->Curve() || !last->Curve()) return false;
  CVec2<double> d1, d2;
  if (!IsLine(last->Curve(), d1) || !IsLine(first->Curve(), d2)) return false;
  const double cross = d1.x * d2.y - d1.y * d2.x;
  if (!(cross * cross <= d1.SquareLength() * d2.SquareLength() * g_DistEpsilon * g_DistEpsilon))
    return false;

  last->Curve()->Extend(len, true);
  last->Touch();
  first->Curve()->Extend(len, false);
  first->Touch();
  for (CCoedge* coedge : run) coedge->Move(d1 * len);
  ExtendFaceSurface(sideFace);
  UpdateEdgeCurveExtrude(sideFace, last, first, edgeSet, len);
  for (CCoedge* coedge : run) {
    CEdge* edge = body->GetEdge(AsCoedgeEx(coedge)->GetEdgeIndex());
    if (!edge || !edge->Curve()) continue;
    edge->Curve()->Translate(dir * len);
    edge->Touch();
  }
  return true;
}

void GAttachmentBuilder::ExtendFaceSurface(CFace* face) {
  if (!face || !face->Surface()) return;
  CPolygon* paramBox = face->Surface()->GetParamBox();
  if (!paramBox) return;
  const CBox2<double> bs = paramBox->Box();
  paramBox->Free();
  face->SetBoxState(0);
  const CBox2<double> bf = face->Box();
  const double excess[4] = {bs.min.x - bf.min.x, bf.max.x - bs.max.x, bs.min.y - bf.min.y,
                            bf.max.y - bs.max.y};
  const int options[4] = {CSurface::kExtendUStart, CSurface::kExtendUEnd, CSurface::kExtendVStart,
                          CSurface::kExtendVEnd};
  for (int k = 0; k < 4; ++k) {
    if (!(excess[k] > g_DistEpsilon)) continue;
    CSurface* extended = face->Surface()->ExtendSurface(options[k], excess[k]);
    if (extended) face->SetSurface(extended);
  }
}

bool GAttachmentBuilder::UpdateEdgeCurveExtrude(CFace* sideFace, CCoedge* first, CCoedge* second,
                                                std::set<int>& edgeSet, double len) {
  if (!sideFace || !first || !second || !sideFace->Body()) return false;
  CBrepBody* body = sideFace->Body();
  // first ends at the run: its edge grows where first ends; second starts at the run.
  auto lengthen = [&](CCoedge* coedge, bool atEnd) {
    const int index = AsCoedgeEx(coedge)->GetEdgeIndex();
    if (edgeSet.count(index)) return;
    CEdge* edge = body->GetEdge(index);
    if (edge && edge->Curve()) {
      edge->Curve()->Extend(len, atEnd);
      edge->Touch();
    }
    edgeSet.insert(index);
  };
  lengthen(first, AsCoedgeEx(first)->GetEdgeSameDir());
  lengthen(second, !AsCoedgeEx(second)->GetEdgeSameDir());
  return true;
}

bool GAttachmentBuilder::IsLine(const CCurve2d* curve, CVec2<double>& dir) {
  if (!curve) return false;
  if (curve->Type() == kCurve2dLine) {
    dir = static_cast<const CLine2d*>(curve)->Dir();
    return true;
  }
  const CurveCone cone = curve->CalcCone(false);
  if (!(std::fabs(cone.angle) <= g_DistEpsilon)) return false;
  dir = curve->EndPoint() - curve->StartPoint();
  CVec2Normalize(dir, DBL_EPSILON);
  return true;
}

}  // namespace ormo
