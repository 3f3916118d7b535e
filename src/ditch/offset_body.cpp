// Offset bodies: every non-vertical face of a body moved down along its normal, the slabs
// between the faces and their moved copies united (CreateOffsetBody), or the slab of one face
// (CreateOffsetBodyByFace). The model is in ditch_internal.h.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// Zero under the distance tolerance, as the rules below test their values.
bool IsZero(double x) { return DoubleIsEqual(x, 0.0, g_DistEpsilon); }

// The in-plane distance that keeps the moved edge vertically below the edge: distance times
// the tangent of the angle between N and k, the part of the up axis perpendicular to the chord,
// towards e x Nu when that points down.
double VerticalWallDistance(const FaceNormals& face, const CVec3<double>& d, const CVec3<double>& e,
                            double distance) {
  const double t = (d ^ face.Nu) * kWorldUp;
  // A chord along the slope line: moving the face along its normal keeps the edge in its
  // vertical plane already.
  if (IsZero(t)) return 0.0;
  CVec3<double> k = (face.N ^ (face.N ^ d)) ^ (d ^ kWorldUp);
  const double kLength = CVec3Normalize(k, DBL_EPSILON);
  double c = 1.0;
  if (kLength > 0) c = std::fabs(k * face.N) / face.N.Length();
  c = std::fabs(std::min(1.0, std::max(-1.0, c)));
  double a = DoubleIsEqual(c, 1.0, g_DistEpsilon) ? 0.0 : distance * std::sqrt(1 - c * c) / c;
  if ((e ^ face.Nu) * kWorldUp > 0) a = -a;
  return a;
}

// The in-plane distance that makes the moved face meet the neighbour with upward normal mu,
// moved by the same distance: distance times the tangent of half the angle between the two
// upward normals, towards e x Nu when the bisector s leans away from it.
double MitreDistance(const FaceNormals& face, const CVec3<double>& mu, const CVec3<double>& e,
                     double distance) {
  const CVec3<double> s = face.Nu + mu;
  double c = (s * face.Nu) / std::sqrt((face.Nu * face.Nu) * (s * s));
  c = std::min(1.0, std::max(-1.0, c));
  double a = distance * std::sqrt(std::max(0.0, 1 - c * c)) / std::fabs(c);
  if ((e ^ face.Nu) * s > 0) a = -a;
  return a;
}

enum class EdgeRule { kVerticalWall, kMitre, kFixed };

// Which rule the edge between face and other takes (other null: a free edge); mu receives the
// other face's upward normal for a mitre.
EdgeRule ChooseEdgeRule(const CBrepBody& body, const CFace* other, OffsetMode mode,
                        CVec3<double>& mu) {
  if (!other || !other->Surface()) return EdgeRule::kVerticalWall;
  const FaceNormals g(*other->Surface());
  mu = g.Nu;
  if (!g.HasDownward())
    return mode == OffsetMode::kBody ? EdgeRule::kFixed : EdgeRule::kVerticalWall;
  if (mode == OffsetMode::kBody) return EdgeRule::kMitre;
  if (!IsNonVerticalPlane(other->Surface()) || !OuterLoopEdgesAreLines(*other, body))
    return EdgeRule::kVerticalWall;
  return EdgeRule::kMitre;
}

// Every pcurve of the face is a line or an arc: what the polygon offset can move.
bool OnlyLinesAndArcs(const CFace& face) {
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoop* loop = face.GetLoop(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCurve2d* curve = loop->GetCurve(k);
      if (!curve || (curve->Type() != kCurve2dLine && curve->Type() != kCurve2dArc)) return false;
    }
  }
  return true;
}

// The face's loops, cloned, as a new polygon in its surface's (u, v).
CPolygon* WorkingPolygon(const CFace& face) {
  CPolygon* polygon = new CPolygon();
  for (int l = 0; l < face.LoopCount(); ++l) polygon->AddLoop(face.GetLoop(l)->Clone(), true);
  polygon->CalLoopDistEpsilon();
  return polygon;
}

// The offset polygon can carry the moved face: one outer loop with its holes, as many loops as
// the face.
bool OffsetUsable(const COffsetCoedgeMap* map, const CPolygon* offset, const CPolygon& working) {
  return map && offset && !offset->IsEmpty() && offset->IsConnectedPolygon() &&
         offset->LoopCount() == working.LoopCount();
}

double BoxDiagonal(const CBrepBody& body) {
  const CBox3<double> box = body.Box();
  return (box.max - box.min).Length();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Normals and face tests

CVec3<double> SurfaceCentreNormal(const CSurface& surface) {
  const CBox2<double> range = surface.GetRangeUV();
  CVec3<double> n =
      surface.GetNormal((range.min.x + range.max.x) / 2, (range.min.y + range.max.y) / 2);
  CVec3Normalize(n, DBL_EPSILON);
  return n;
}

FaceNormals::FaceNormals(const CSurface& surface) : N(SurfaceCentreNormal(surface)) {
  Nu = N.z < 0 ? N * -1.0 : N;
  Nd = Nu * -1.0;
}

bool FaceNormals::HasDownward() const { return N.SquareLength() > 0 && !IsVerticalNormal(N); }

bool IsOffsetDistance(double distance) {
  return std::isfinite(distance) && std::fabs(distance) > EffectiveTolerance(g_DistEpsilon, 0.0);
}

bool IsVerticalNormal(const CVec3<double>& normal) {
  return std::fabs(normal.z) <= std::max(g_AngleEpsilon, 1e-12);
}

bool OuterLoopEdgesAreLines(const CFace& face, const CBrepBody& body) {
  if (face.LoopCount() == 0) return true;
  const CLoopEx* loop = face.GetLoopEx(0);
  for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
    const CEdge* edge = body.GetEdge(loop->GetCoedgeEx(k)->GetEdgeIndex());
    if (!edge || !edge->Curve() || !IsStraightCurve(*edge->Curve())) return false;
  }
  return true;
}

bool IsNonVerticalPlane(const CSurface* surface) {
  return surface && surface->Type() == kSurfacePlane && FaceNormals(*surface).HasDownward();
}

// ---------------------------------------------------------------------------------------------
// Per-coedge distances

bool OffsetCoedgeDistances(const CBrepBody& body, const CFace& face, double distance,
                           OffsetMode mode, std::vector<double>& distances) {
  distances.clear();
  if (!face.Surface()) return false;
  const FaceNormals normals(*face.Surface());
  // Sign. The rules give a, positive towards e x Nu in the face's plane (e the coedge's
  // direction in space). The polygon offset moves a coedge by a positive distance to its left
  // in the surface's (u, v), which in space is N x e (N = DirU x DirV). Where the surface's
  // normal points up, N = Nu and N x e = -(e x Nu): the offset takes -a. Where it points down,
  // N = -Nu and N x e = e x Nu: the offset takes +a. Both faces of an up-facing ridge thus move
  // their ridge edges inwards, whichever way their surfaces face.
  const double toKernel = normals.N.z > 0 ? -1.0 : 1.0;
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoopEx* loop = face.GetLoopEx(l);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCoedgeEx* coedge = loop->GetCoedgeEx(k);
      const CEdge* edge = body.GetEdge(coedge->GetEdgeIndex());
      if (!edge || !edge->Curve()) {
        distances.clear();
        return false;
      }
      const CVec3<double> d = edge->Curve()->EndPoint() - edge->Curve()->StartPoint();
      CVec3<double> e = coedge->GetEdgeSameDir() ? d : d * -1.0;
      CVec3Normalize(e, DBL_EPSILON);
      int other = edge->GetFaceIndex(0);
      if (other == face.GetIndex()) other = edge->GetFaceIndex(1);
      CVec3<double> mu;
      double a = 0.0;
      switch (ChooseEdgeRule(body, other >= 0 ? body.GetFace(other) : nullptr, mode, mu)) {
        case EdgeRule::kVerticalWall:
          a = VerticalWallDistance(normals, d, e, distance);
          break;
        case EdgeRule::kMitre:
          a = MitreDistance(normals, mu, e, distance);
          break;
        case EdgeRule::kFixed:
          break;
      }
      if (!std::isfinite(a)) {
        distances.clear();
        return false;
      }
      distances.push_back(toKernel * a);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The offset route of one face

CBody* OffsetFaceSlab(GBodyBuilder& builder, const CBrepBody& body, int faceIndex, double distance,
                      OffsetMode mode) {
  const CFace* face = body.GetFace(faceIndex);
  if (!face || !face->Surface() || !IsOffsetDistance(distance)) return nullptr;
  const FaceNormals normals(*face->Surface());
  if (!normals.HasDownward()) return nullptr;
  const double diag = BoxDiagonal(body);

  std::vector<double> distances;
  if (!OffsetCoedgeDistances(body, *face, distance, mode, distances)) return nullptr;
  CPolygon* working = WorkingPolygon(*face);
  CPolygon* offset = nullptr;
  COffsetCoedgeMap* map = nullptr;
  CBrepBody* top = nullptr;
  CBrepBody* bottom = nullptr;
  CBrepBody* slab = nullptr;
  CSurface* moved = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(working);
    ReleaseObject(offset);
    delete map;
    ReleaseObject(top);
    ReleaseObject(bottom);
    ReleaseObject(slab);
    ReleaseObject(moved);
  });
  map = PolygonOffset(working, offset, distances, kOffsetConnectSharp, 0.001);
  if (!OffsetUsable(map, offset, *working))
    return StepOffsetFacePiece(working, distances, distance, *face, diag, mode);

  // The face and its moved copy are the slab's caps, each facing away from the other.
  top = face->CreateShell(mode == OffsetMode::kBody);
  if (!top || top->FaceCount() == 0) return nullptr;
  const bool movedSense = normals.MovedSense(distance);
  top->GetFace(0)->SetSameDir(!movedSense);
  moved = ExtendSurfaceAllSides(face->Surface(), diag);
  if (!moved) return nullptr;
  moved->Translate(normals.Nd * distance);
  if (!builder.CreateShell(bottom, moved, offset, movedSense, false)) return nullptr;
  if (mode == OffsetMode::kFace && (top->FaceCount() != 1 || bottom->FaceCount() != 1))
    return nullptr;

  // The side faces run from the polygon with more coedges to the one with fewer.
  slab = CloseOffsetSlab(*top, *bottom, *map, offset->CoedgeCount() > working->CoedgeCount(), mode);
  if (!slab) return StepOffsetFacePiece(working, distances, distance, *face, diag, mode);
  if (mode == OffsetMode::kBody && !slab->IsValid(0x101F)) return nullptr;
  CBody* result = slab;
  slab = nullptr;
  return result;
}

CBody* OffsetOneFace(GBodyBuilder& builder, CBrepBody* body, int faceIndex, double distance) {
  const CFace* face = body ? body->GetFace(faceIndex) : nullptr;
  if (!face || !face->Surface() || !FaceNormals(*face->Surface()).HasDownward()) return nullptr;
  if (!IsOffsetDistance(distance)) return nullptr;
  // A face the polygon offset cannot follow (a curved outer edge, a coedge that is neither a line
  // nor an arc) is swept straight down instead.
  if (!OuterLoopEdgesAreLines(*face, *body) || !OnlyLinesAndArcs(*face)) {
    CBrepBody* shell = face->CreateShell(false);
    ScopeGuard releaseShell([&] { ReleaseObject(shell); });
    if (!shell) return nullptr;
    return builder.TranslateShellBody(shell, {0, 0, 0}, {0, 0, -distance});
  }
  return OffsetFaceSlab(builder, *body, faceIndex, distance, OffsetMode::kFace);
}

// ---------------------------------------------------------------------------------------------
// Members

CBody* GArchiBodyBuilder::CreateOffsetBodyByFace(CBrepBody* body, int faceIndex, double distance,
                                                 double /*tolerance*/) {
  return OffsetOneFace(*this, body, faceIndex, distance);
}

CBody* GArchiBodyBuilder::CreateOffsetBody(CBrepBody* body, double distance) {
  if (!body) return nullptr;
  CBooleanOperate op(true, true, true, true);
  std::vector<CBody*> pieces;
  CBody* united = nullptr;
  ScopeGuard release([&] {
    ReleaseAll(pieces);
    ReleaseObject(united);
  });
  for (int i = 0; i < body->FaceCount(); ++i) {
    const CFace* face = body->GetFace(i);
    if (!face || !face->Surface() || !FaceNormals(*face->Surface()).HasDownward()) continue;
    CBody* slab = OffsetFaceSlab(*this, *body, i, distance, OffsetMode::kBody);
    if (!slab) return nullptr;
    pieces.push_back(slab);
  }
  for (const CBody* piece : pieces) UniteInto(op, united, piece);
  if (united && united->Type() != CBody::kBodyBrep) {
    CBody* brep = united->CreateBrepBody(false);
    ReleaseAndForget(united);
    united = brep;
  }
  CBody* result = united;
  united = nullptr;
  return result;
}

}  // namespace ormo
