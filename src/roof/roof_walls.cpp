// Side walls between the roof shell and its underside: one wall per open boundary coedge of the
// top shell, standing on the top edge and its partner edge of the underside, its corner edges
// shared with the neighbouring walls.

#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"

namespace ormo {

namespace {

int FreeSide(const CEdge* edge) { return edge->IsSideEmpty(0) ? 0 : 1; }

// The underside edge that the top edge of name `serial` was copied to: an open edge of an
// underside face carrying the same serial.
CCoedgeEx* FindPartner(CBrepBody* merged, int serial) {
  for (int e = 0; e < merged->EdgeCount(); ++e) {
    CEdge* edge = merged->GetEdge(e);
    if (!edge->IsSideEmpty(0) && !edge->IsSideEmpty(1)) continue;
    CCoedgeEx* c = edge->GetCoedge(0) ? edge->GetCoedge(0) : edge->GetCoedge(1);
    CFace* face = edge->GetFace(edge->IsSideEmpty(0) ? 1 : 0);
    if (!c || !face) continue;
    if (ReadRoofFaceName(face).faceType != RoofFaceBottom) continue;
    if (ReadRoofEdgeName(edge).edgeSerial != serial) continue;
    return c;
  }
  return nullptr;
}

// A corner coedge of a wall: the neighbouring wall's corner edge when it exists (run the other
// way), else a new edge named as a wall edge.
void BindCorner(CBrepBody* merged, CFace* face, CCoedgeEx* c) {
  CCurve3d* image = CImageCurve3d::CreateImageCurve(c->Curve(), face->Surface(), false);
  if (!image) return;
  double tol = merged->DistEpsilon() + 1e-6;
  double t2 = tol * tol;
  CVec3<double> s = image->StartPoint(), t = image->EndPoint();
  for (int e = 0; e < merged->EdgeCount(); ++e) {
    CEdge* edge = merged->GetEdge(e);
    CCurve3d* curve = edge->Curve();
    if (!curve) continue;
    CVec3<double> a = curve->StartPoint(), b = curve->EndPoint();
    bool same = (a - s).SquareLength() <= t2 && (b - t).SquareLength() <= t2;
    bool opposite = (a - t).SquareLength() <= t2 && (b - s).SquareLength() <= t2;
    if (!same && !opposite) continue;
    image->Free();
    c->SetEdgeIndex(e);
    c->SetEdgeSameDir(false);
    edge->SetSide(FreeSide(edge), face->GetIndex(), 0, c->GetIndex());
    return;
  }
  CEdge* edge = new CEdge(image, false);
  edge->SetSide(0, face->GetIndex(), 0, c->GetIndex());
  int index = merged->AddEdge(edge);
  roofEdgeName name;
  name.edgeSerial = index;
  name.edgeType = RoofEdgeWall;
  WriteRoofEdgeName(edge, name);
  c->SetEdgeIndex(index);
  c->SetEdgeSameDir(true);
}

}  // namespace

// Walls on line edges; an arc edge's wall (a cylinder or a cone) comes with the arc stage, and
// a top coedge without a partner on the underside has no wall to stand on: both fail.
bool CRoofBuilder::genSideWallsPlumb(CBrepBody*& top, CBrepBody*& offset) {
  if (!top || !offset) return false;
  std::vector<std::vector<CCoedgeEx*>> topLoops, offsetLoops;
  getBothOrderLoop(top, offset, topLoops, offsetLoops);
  for (int f = 0; f < offset->FaceCount(); ++f) offset->GetFace(f)->Reverse();
  top->MergeBody(offset);
  ReleaseAndForget(offset);
  CBrepBody* merged = top;
  merged->SetIsShell(false);
  for (const std::vector<CCoedgeEx*>& loop : topLoops) {
    for (CCoedgeEx* t : loop) {
      CEdge* T = merged->GetEdge(t->GetEdgeIndex());
      if (!T || !T->Curve()) return false;
      roofEdgeName A = ReadRoofEdgeName(T);
      CCoedgeEx* o = FindPartner(merged, A.edgeSerial);
      CEdge* O = o ? merged->GetEdge(o->GetEdgeIndex()) : nullptr;
      if (!O || !O->Curve() || T->Curve()->Type() != kCurve3dLine ||
          O->Curve()->Type() != kCurve3dLine)
        return false;
      CCurve3d* bottom = O->Curve()->Clone();
      if (!o->GetEdgeSameDir()) bottom->Reverse();
      CCurve3d* upper = T->Curve()->Clone();
      if (t->GetEdgeSameDir()) upper->Reverse();
      std::vector<CCurve3d*> curves{bottom, new CLine3d(bottom->EndPoint(), upper->StartPoint()),
                                    upper, new CLine3d(upper->EndPoint(), bottom->StartPoint())};
      ScopeGuard releaseCurves([&] { ReleaseAll(curves); });
      CVec3<double> starts[4];
      for (int i = 0; i < 4; ++i) starts[i] = curves[i]->StartPoint();
      CPlane* plane = new CPlane;
      plane->CreateByPoints(starts, 4);
      CFace* face = new CFace(plane, false);
      CLoopEx* wallLoop = new CLoopEx;
      for (CCurve3d* curve : curves) {
        CCurve2d* pcurve = CPreimageCurve2d::CreatePreimageCurve(plane, curve, g_DistEpsilon);
        if (!pcurve) {
          wallLoop->Free();
          face->Free();
          return false;
        }
        wallLoop->AddCurve(pcurve, -1, true, false);
      }
      face->AddLoop(wallLoop, true);
      updateFaceSurface(face);
      int faceIndex = merged->AddFace(face);
      A = ReadRoofEdgeName(T);
      int id = (A.edgeIndex != -1 && !m_edgeIds.empty()) ? m_edgeIds[A.edgeIndex] : 0;
      WriteRoofFaceName(face,
                        roofFaceName(faceIndex, RoofFaceSide, A.edgeIndex, id, false, A.position));
      CLoopEx* bound = face->GetLoopEx(0);
      CCoedgeEx* c0 = bound->GetCoedgeEx(0);
      O->SetSide(FreeSide(O), faceIndex, 0, 0);
      c0->SetEdgeIndex(O->GetIndex());
      c0->SetEdgeSameDir(o->GetEdgeSameDir());
      BindCorner(merged, face, bound->GetCoedgeEx(1));
      CCoedgeEx* c2 = bound->GetCoedgeEx(2);
      T->SetSide(FreeSide(T), faceIndex, 0, 2);
      c2->SetEdgeIndex(T->GetIndex());
      c2->SetEdgeSameDir(!t->GetEdgeSameDir());
      BindCorner(merged, face, bound->GetCoedgeEx(3));
    }
  }
  return true;
}

bool CRoofBuilder::genSideWallsSquare(CBrepBody*& top, CBrepBody*& offset) {
  if (!top || !offset) return false;
  return genSideWallsPlumb(top, offset);
}

}  // namespace ormo
