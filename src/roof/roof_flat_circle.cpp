// The two roofs that need no skeleton: a footprint of vertical edges only is a flat slab, and a
// footprint whose outline is one full circle is a conical roof built face by face (the cone, its
// copy moved down by the vertical thickness as the underside, and a ruled band between the two
// base circles), trimmed at the fascia line.

#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

// ---- Flat roof ----

enum class SlabFace { kTop, kBottom, kSide };

// The kind of a slab face by its outward normal at (0, 0): the surface's normal, turned round
// where the face runs against its surface (the extrusion's caps may share one plane direction).
SlabFace SlabFaceKind(const CFace* face) {
  CVec3<double> n = face->Surface()->GetNormal(0, 0);
  if (!face->GetSameDir()) n = n * -1.0;
  if (DoubleIsEqual(n.z, 1, g_DistEpsilon)) return SlabFace::kTop;
  if (DoubleIsEqual(n.z, -1, g_DistEpsilon)) return SlabFace::kBottom;
  return SlabFace::kSide;
}

bool SamePlanPoint(const CVec3<double>& p, const CVec2<double>& q) {
  double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy <= g_DistEpsilon * g_DistEpsilon;
}

// The footprint record under a side face: the first edge of its outer loop whose ends, seen
// from above, are the ends of some record's curve (in either order); -1 when none is.
int FootprintEdgeUnder(const CFace* face, const std::vector<tLine*>& records) {
  CLoopEx* loop = face->GetLoopEx(0);
  for (int c = 0; loop && c < loop->CoedgeCount(); ++c) {
    CEdge* edge = loop->GetCoedgeEx(c)->Edge();
    if (!edge || !edge->Curve()) continue;
    CVec3<double> s = edge->Curve()->StartPoint(), e = edge->Curve()->EndPoint();
    for (const tLine* r : records) {
      CVec2<double> a = r->curve->StartPoint(), b = r->curve->EndPoint();
      if ((SamePlanPoint(s, a) && SamePlanPoint(e, b)) ||
          (SamePlanPoint(s, b) && SamePlanPoint(e, a)))
        return r->edgeIndex;
    }
  }
  return -1;
}

// ---- Single-circle roof ----

CVec2<double> UV(double u, double v) { return CVec2<double>(u, v); }

// A loop of line coedges through the corners in order, closed back to the first.
CLoopEx* LineLoop(const std::vector<CVec2<double>>& corners) {
  CLoopEx* loop = new CLoopEx;
  for (size_t k = 0; k < corners.size(); ++k)
    loop->AddCurve(new CLine2d(corners[k], corners[(k + 1) % corners.size()]), -1, true, false);
  return loop;
}

// Binds coedge k of the face's loop 0 to edge e with the given sense along the edge.
void Bind(CFace* face, int k, int e, bool sameDir) {
  CCoedgeEx* c = face->GetCoedgeEx(0, k);
  c->SetEdgeIndex(e);
  c->SetEdgeSameDir(sameDir);
}

roofEdgeName EdgeName(int serial, int edgeIndex, RoofEdgeType type) {
  roofEdgeName name;
  name.edgeSerial = serial;
  name.edgeIndex = edgeIndex;
  name.edgeType = type;
  return name;
}

// The open shell of the cone face over the circle: the apex form over the full circle about the
// circle's centre, apex h above it. Its loop runs round the parameter rectangle with a
// zero-length coedge at the apex corner: base, seam up, apex side (its image one point), the
// zero-length coedge, seam down. Edges: base circle, seam (used twice), zero-length apex.
CBrepBody* ConeShell(const CArc2d* circle, double h, int id) {
  CVec2<double> centre = circle->CenterPt();
  CCoord3<double> frame(CVec3<double>(centre.x, centre.y, 0), CVec3<double>(1, 0, 0),
                        CVec3<double>(0, 1, 0), CVec3<double>(0, 0, 1));
  CArc2d* base = new CArc2d(CVec2<double>(0, 0), circle->Radius(), 0.0, kTwoPi, 1);
  ScopeGuard releaseBase([&] { ReleaseObject(base); });
  CBevel* cone = new CBevel(frame, h, CInterval<double>(0, h), base);
  CFace* face = new CFace(cone, false);
  CInterval<double> u = cone->GetRangeU(), v = cone->GetRangeV();
  face->AddLoop(LineLoop({UV(u.low, v.low), UV(u.high, v.low), UV(u.high, v.high),
                          UV(u.low, v.high), UV(u.low, v.high)}),
                true);
  WriteRoofFaceName(face, roofFaceName(0, RoofFaceSlope, 0, id, false, 0));
  CBrepBody* shell = new CBrepBody;
  shell->AddFace(face);
  CCurve3d* rim = CImageCurve3d::CreateImageCurve(face->GetCoedgeEx(0, 0)->Curve(), cone, false);
  CCurve3d* seam = CImageCurve3d::CreateImageCurve(face->GetCoedgeEx(0, 1)->Curve(), cone, false);
  if (!rim || !seam) {
    ReleaseObject(rim);
    ReleaseObject(seam);
    ReleaseObject(shell);
    return nullptr;
  }
  CVec3<double> apex = seam->EndPoint();
  int e0 = shell->AddEdge(rim, 0, 0, 0, -1, -1, -1, false);
  int e1 = shell->AddEdge(seam, 0, 0, 1, 0, 0, 4, false);
  int e2 = shell->AddEdge(new CLine3d(apex, apex), 0, 0, 2, 0, 0, 3, false);
  Bind(face, 0, e0, true);
  Bind(face, 1, e1, true);
  Bind(face, 4, e1, false);
  Bind(face, 2, e2, true);
  Bind(face, 3, e2, false);
  WriteRoofEdgeName(shell->GetEdge(e0), EdgeName(0, 0, RoofEdgeBoundary));
  WriteRoofEdgeName(shell->GetEdge(e1), EdgeName(1, -1, RoofEdgeShared));
  WriteRoofEdgeName(shell->GetEdge(e2), EdgeName(1, -1, RoofEdgeShared));
  shell->SetIsShell(true);
  return shell;
}

// The edges of the body named as boundary edges: the base circles of the cone and the underside.
void BaseCircles(CBrepBody* body, double eps, CEdge*& top, CEdge*& bottom) {
  top = bottom = nullptr;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if (!edge->Curve() || ReadRoofEdgeName(edge).edgeType != RoofEdgeBoundary) continue;
    if (std::fabs(edge->Curve()->StartPoint().z) <= eps)
      top = edge;
    else
      bottom = edge;
  }
}

// The eave band between the underside's base circle (v start) and the cone's (v end): a ruled
// face round its parameter rectangle, closed by a seam of its own. The body becomes a solid.
bool AddEaveBand(CBrepBody* body, double eps, int id) {
  CEdge *top = nullptr, *bottom = nullptr;
  BaseCircles(body, eps, top, bottom);
  if (!top || !bottom) return false;
  CRuledSurface* ruled = new CRuledSurface(bottom->Curve(), top->Curve());
  CFace* band = new CFace(ruled, false);
  CInterval<double> u = ruled->GetRangeU(), v = ruled->GetRangeV();
  band->AddLoop(
      LineLoop({UV(u.low, v.low), UV(u.high, v.low), UV(u.high, v.high), UV(u.low, v.high)}), true);
  int f = body->AddFace(band);
  CCurve3d* seam = CImageCurve3d::CreateImageCurve(band->GetCoedgeEx(0, 1)->Curve(), ruled, false);
  if (!seam) return false;
  int s = body->AddEdge(seam, f, 0, 1, f, 0, 3, false);
  Bind(band, 1, s, true);
  Bind(band, 3, s, false);
  WriteRoofEdgeName(body->GetEdge(s), EdgeName(-1, -1, RoofEdgeWall));
  top->SetSide(1, f, 0, 2);
  Bind(band, 2, top->GetIndex(), false);
  bottom->SetSide(1, f, 0, 0);
  Bind(band, 0, bottom->GetIndex(), true);
  WriteRoofFaceName(band, roofFaceName(2, RoofFaceSide, -1, id, false, 0));
  body->SetClosed(true);
  return true;
}

// The part of the body above the horizontal plane z = -drop, as a new body (null when the cut
// fails, keeps nothing, or leaves a body that is not strictly valid).
CBrepBody* TrimAbove(const CBrepBody* body, double drop) {
  CPlane* plane = new CPlane;
  CBrepBody* part = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(plane);
    ReleaseObject(part);
  });
  if (!plane->Create(CVec3<double>(0, 0, -drop), CVec3<double>(0, 0, 1))) return nullptr;
  CBooleanOperate cut(true, true, true, true);
  cut.SetDistEpsilon(g_DistEpsilon);
  part = cut.SplitPositiveBody(plane, body);
  if (!part || !part->IsStrictlyValid()) return nullptr;
  return part->CreateBrepBody(false);
}

// After the trim: faces and edges that stand for no footprint edge (the band and what the cut
// made) are eave faces and wall edges.
void NameTrimmedCone(CBrepBody* body) {
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    if (ReadRoofFaceName(face).edgeIndex < 0)
      WriteRoofFaceName(face, roofFaceName(f, RoofFaceEave, -1, 0, false, 0));
  }
  for (int e = 0; e < body->EdgeCount(); ++e) {
    CEdge* edge = body->GetEdge(e);
    if (ReadRoofEdgeName(edge).edgeIndex < 0)
      WriteRoofEdgeName(edge, EdgeName(-1, -1, RoofEdgeWall));
  }
}

}  // namespace

// A slab of the thickness over the whole footprint, holes left open; returned only when it is
// strictly valid. A thickness that is not positive would extrude nothing or hang the slab
// below the footprint: no slab, and the checks of the general pipeline refuse the thickness.
CBrepBody* CRoofBuilder::genPlanarRoof() {
  if (!(m_thickness > m_eps) || !std::isfinite(m_thickness)) return nullptr;
  GBodyBuilder builder(true, true);
  CBrepBody* extrusion = builder.ExtrudeBody(CCoord3<double>(), m_footprint, CVec3<double>(0, 0, 1),
                                             m_thickness, nullptr);
  CBrepBody* body = extrusion ? extrusion->CreateBrepBody(false) : nullptr;
  ReleaseObject(extrusion);
  if (!body) return nullptr;
  if (!body->IsStrictlyValid()) {
    ReleaseObject(body);
    return nullptr;
  }
  if (m_edgeIds.empty()) return body;
  nameFlatRoof(body);
  return body;
}

// The first top face stands for the roof, the first bottom face for its underside (both for
// every footprint edge, under the first edge's id); each side face for the footprint edge under
// it. Every edge is a wall edge.
void CRoofBuilder::nameFlatRoof(CBrepBody* body) {
  bool top = false, bottom = false;
  for (int f = 0; f < body->FaceCount(); ++f) {
    CFace* face = body->GetFace(f);
    SlabFace kind = SlabFaceKind(face);
    if (kind == SlabFace::kTop) {
      if (!top) WriteRoofFaceName(face, roofFaceName(0, RoofFaceSlope, -1, m_edgeIds[0], true, 0));
      top = true;
      continue;
    }
    if (kind == SlabFace::kBottom) {
      if (!bottom)
        WriteRoofFaceName(face, roofFaceName(0, RoofFaceBottom, 0, m_edgeIds[0], true, 0));
      bottom = true;
      continue;
    }
    CLoopEx* loop = face->GetLoopEx(0);
    for (int c = 0; loop && c < loop->CoedgeCount(); ++c) {
      CEdge* edge = loop->GetCoedgeEx(c)->Edge();
      if (edge && ReadRoofEdgeName(edge).edgeType == RoofEdgeUnnamed)
        WriteRoofEdgeName(edge, EdgeName(-1, -1, RoofEdgeWall));
    }
    int i = FootprintEdgeUnder(face, m_edges);
    int id = i >= 0 ? m_edgeIds[i] : 0;
    WriteRoofFaceName(face, roofFaceName(i + 2, RoofFaceSide, i, id, false, 0));
  }
  fillEdgeTopoNaming(body);
}

// The conical roof over a footprint whose outline is one full circle: cone, underside, eave
// band, trim at the fascia line, holes cut out as gable openings, and the mirror of a roof
// sloping down from its eaves. Null when a stage fails; the general pipeline then runs.
CBrepBody* CRoofBuilder::genSingleCircleRoof() {
  const tLine* r = m_edges.empty() ? nullptr : m_edges[0];
  if (!r || !r->curve || r->curve->Type() != kCurve2dArc) return nullptr;
  const CArc2d* circle = static_cast<const CArc2d*>(r->curve);
  double t = m_thickness;
  double h = std::tan(r->angle) * circle->Radius();
  // A cone without height, or a slab without thickness, is no roof: the checks of the general
  // pipeline name the fault.
  if (!(h > m_eps) || !std::isfinite(h) || !(t > m_eps) || !std::isfinite(t)) return nullptr;
  int id = m_edgeIds.empty() ? 0 : m_edgeIds[0];
  CBrepBody* body = ConeShell(circle, h, id);
  if (!body) return nullptr;
  ScopeGuard releaseBody([&] { ReleaseObject(body); });
  if (!addCircleUnderside(body, id) || !AddEaveBand(body, m_eps, id)) return nullptr;
  double drop = m_eaveCutMode == 0   ? m_minVerticalThickness
                : m_eaveCutMode == 1 ? std::fmin(m_fasciaDepth, m_minVerticalThickness)
                                     : m_minFascia;
  CBrepBody* trimmed = TrimAbove(body, drop);
  if (!trimmed) return nullptr;
  ReleaseObject(body);
  body = trimmed;
  NameTrimmedCone(body);
  for (int l = 1; l < m_footprint->LoopCount(); ++l) m_gableLoops.push_back(l);
  if (!handleGableLoops(body)) return nullptr;
  handleMirror(body);
  if (!body->IsStrictlyValid()) return nullptr;
  fillEdgeTopoNaming(body);
  CBrepBody* result = body;
  body = nullptr;
  return result;
}

// The underside: the cone shell moved down by the vertical thickness d = t / cos(slope). A
// square cut raises its base circle along the cone by t / c - t c, to where the normal of the
// cone's base circle pierces it. The face is turned over and added to the body.
bool CRoofBuilder::addCircleUnderside(CBrepBody* body, int id) {
  CVec3<double> n = body->GetFace(0)->Surface()->GetNormal(0, 0);
  double length = n.Length();
  if (!(length > 0)) return false;
  double c = std::cos(std::acos(std::fmax(-1.0, std::fmin(1.0, n.z / length))));
  double t = m_thickness, d = t / c;
  CBrepBody* underside = body->Clone();
  ScopeGuard releaseUnderside([&] { ReleaseObject(underside); });
  underside->Translate(CVec3<double>(0, 0, -d));
  CFace* face = underside->GetFace(0);
  if (m_eaveCutMode == 2) {
    CCoedgeEx* base = face->GetCoedgeEx(0, 0);
    base->Move(CVec2<double>(0, t / c - t * c));
    connectLoop(face->GetLoop(0));
    CCoedgeEx* prev = static_cast<CCoedgeEx*>(base->GetPrevCoedge());
    CCoedgeEx* next = static_cast<CCoedgeEx*>(base->GetNextCoedge());
    updateEdgeCurve(prev);
    updateEdgeCurve(base);
    updateEdgeCurve(next);
  }
  WriteRoofFaceName(face, roofFaceName(1, RoofFaceBottom, 0, id, false, 0));
  face->Reverse();
  return body->MergeBody(underside);
}

}  // namespace ormo
