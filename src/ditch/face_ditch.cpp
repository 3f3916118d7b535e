// The ditch built face by face: GArchiBodyBuilder::CreateDitchByEachFace and its face pieces.
// The model is in face_ditch.h and ditch_internal.h.
#include "ditch/face_ditch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"

namespace ormo {

namespace {

// A body worth keeping as a face piece.
bool IsUsablePiece(const CBody* body) { return body && !body->IsEmpty() && body->IsValid(0x101F); }

// Divides both widths by sqrt(1 - k^2) unless k is zero within tolerance: a width across the
// ditch measured in plan becomes the longer width along a direction that rises (k the sine of
// its rise) or runs at a slant in plan (k the cosine of its angle with the strip's across
// direction).
void StretchWidths(double k, double tolerance, double& wt, double& wb) {
  if (DoubleIsEqual(k, 0.0, tolerance)) return;
  const double s = std::sqrt(std::max(0.0, 1 - k * k));
  wt /= s;
  wb /= s;
}

// The plan cosine |a . b| / (|a| |b|) of two vectors, clamped before the absolute value.
double PlanCosine(const CVec3<double>& a, const CVec3<double>& b) {
  const double lengths = (a.x * a.x + a.y * a.y) * (b.x * b.x + b.y * b.y);
  if (!(lengths > 0)) return 0.0;  // no direction in plan: nothing to stretch
  const double q = (a.x * b.x + a.y * b.y) / std::sqrt(lengths);
  return std::fabs(std::clamp(q, -1.0, 1.0));
}

// The curved face's piece: the offset-shell ditch when valid and at most 100 mm loose, else the
// extrusion ditch, else the face shell swept straight down.
CBody* CurvedFacePiece(FaceDitchContext& c, CBrepBody* faceShell) {
  const DitchValues& v = c.values;
  CBody* r = c.builders.offsetShellDitch(faceShell);
  if (IsUsablePiece(r) && r->DistEpsilon() <= 100.0) return r;
  ReleaseAndForget(r);
  GArchiBodyBuilder local(true);
  r = local.CreateDitchBodyByExtrude(faceShell, v.start, v.end, v.depth, v.coreWidth, v.topMargin,
                                     v.bottomMargin);
  if (r) return r;
  return local.TranslateShellBody(faceShell, {0, 0, 0}, {0, 0, -v.depth});
}

// The slab of a planar face trimmed to the ditch's cross-section: the prism between two sections
// where the face's plane crosses the axis plane, intersected with the slab. N is the face's
// upward unit normal. Consumes slab. Null when the planes do not cross in a line.
CBody* TrimSlabToSection(FaceDitchContext& c, const CSurface& surface, const CBrepBody& faceShell,
                         const CVec3<double>& N, CBody* slab) {
  const DitchValues& v = c.values;
  ScopeGuard releaseSlab([&] { ReleaseObject(slab); });
  CSurface* plane = ExtendSurfaceAllSides(&surface, faceShell.Box().Diagonal());
  ScopeGuard releasePlane([&] { ReleaseObject(plane); });
  if (!plane) return nullptr;
  CSurfSurfIntersector intersector;
  intersector.SetDistEpsilon(v.tolerance);
  CSurfSurfInt* hits = nullptr;
  ScopeGuard clearHits([&] { CSurfSurfIntersector::ClearSurfSurfInt(hits); });
  intersector.Intersect(&c.AxisPlane(), plane, &hits);
  if (!hits || hits->kind != 0 || !hits->curve) return nullptr;
  const CVec3<double> cs = hits->curve->StartPoint();
  const CVec3<double> ce = hits->curve->EndPoint();

  // X: the direction in the face nearest to the left normal; Z across it in the face.
  const CVec3<double> a = v.n ^ N;
  CVec3<double> X = N ^ a;
  CVec3Normalize(X, DBL_EPSILON);
  CVec3<double> Z = N ^ X;
  CVec3Normalize(Z, DBL_EPSILON);
  double wt = v.topWidth, wb = v.bottomWidth;
  StretchWidths(std::fabs(VectorCosine(X, kWorldUp)), v.tolerance, wt, wb);
  StretchWidths(PlanCosine(X, a), v.tolerance, wt, wb);

  DitchSectionRow records = {MakeFaceSectionRecord(X, N, Z, cs, wt, wb, v.depth),
                             MakeFaceSectionRecord(X, N, Z, ce, wt, wb, v.depth)};
  auto along = [&v](const DitchSectionRecord& r) { return v.Along(r.frame.origin); };
  if (along(records[1]) < along(records[0])) std::swap(records[0], records[1]);
  CBrepBody* section = BuildBodyFromSectionRecords(records);
  ScopeGuard releaseSection([&] { ReleaseObject(section); });
  if (!section) return nullptr;
  return c.op.Intersect(section, slab, nullptr);
}

// The planar face's piece: its slab (or the face shell moved down by |N.z| depth when no slab
// can be made), trimmed where the face leaves the bottom strip.
CBody* PlanarFacePiece(FaceDitchContext& c, CBrepBody* piece, int faceIndex,
                       const CSurface& surface, CBrepBody* faceShell) {
  const DitchValues& v = c.values;
  CVec3<double> N = SurfaceCentreNormal(surface);
  if (N.z < 0) N = -N;
  // A face this steep has no width across the ditch in its own plane (the widths would be
  // divided by nearly zero); the vertical faces were erased before.
  if (IsVerticalNormal(N)) return nullptr;
  CBody* slab = c.builders.faceSlab(piece, faceIndex);
  if (!IsUsablePiece(slab)) {
    ReleaseAndForget(slab);
    GArchiBodyBuilder local(true);
    slab = local.TranslateShellBody(faceShell, {0, 0, 0}, {0, 0, -std::fabs(N.z) * v.depth});
  }
  if (!FaceLeavesBottomStrip(c, *faceShell)) return slab;
  return TrimSlabToSection(c, surface, *faceShell, N, slab);
}

}  // namespace

FaceDitchContext::FaceDitchContext(const DitchValues& values)
    : values(values), m_axis(NewAxisPlane(values.start, values.u, values.box)) {
  const DitchValues& v = this->values;
  builders.offsetShellDitch = [&v](CBrepBody* faceShell) {
    GArchiBodyBuilder local(true);
    // The offset-shell ditch takes no tolerance; the distance tolerance is passed for its form.
    return local.CreateDitchByOffset(faceShell, v.start, v.end, v.depth, v.coreWidth, v.topMargin,
                                     v.bottomMargin, g_DistEpsilon);
  };
  builders.faceSlab = [&v](CBrepBody* piece, int faceIndex) {
    GArchiBodyBuilder local(true);
    return OffsetOneFace(local, piece, faceIndex, v.depth);
  };
}

FaceDitchContext::~FaceDitchContext() { ReleaseObject(m_axis); }

DitchSectionRecord MakeFaceSectionRecord(const CVec3<double>& X, const CVec3<double>& Y,
                                         const CVec3<double>& Z, const CVec3<double>& point,
                                         double topWidth, double bottomWidth, double depth) {
  DitchSectionRecord record;
  record.frame = CCoord3<double>(point, X, Y, Z);
  const double ht = topWidth / 2, hb = bottomWidth / 2;
  const CVec3<double> corners[4] = {point + X * ht, point - X * ht, point - X * hb - Y * depth,
                                    point + X * hb - Y * depth};
  for (int k = 0; k < 4; ++k) {
    const CVec3<double> d = corners[k] - point;
    record.corners[k] = {d * X, d * Y};
  }
  return record;
}

bool FaceLeavesBottomStrip(const FaceDitchContext& c, const CBrepBody& faceShell) {
  const DitchValues& v = c.values;
  for (int i = 0; i < faceShell.EdgeCount(); ++i) {
    const CEdge* edge = faceShell.GetEdge(i);
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    ExtremalPoint first, second;
    if (!curve || !Curve3dExtremalPoints(curve, v.n, first, second)) continue;
    for (const ExtremalPoint* e : {&first, &second}) {
      const double across = (e->point.x - v.start.x) * v.n.x + (e->point.y - v.start.y) * v.n.y;
      if (std::fabs(across) > v.bottomWidth / 2) return true;
    }
  }
  return false;
}

CBody* BuildFaceDitchPiece(FaceDitchContext& c, CBrepBody* piece, int faceIndex) {
  const CFace* face = piece ? piece->GetFace(faceIndex) : nullptr;
  const CSurface* surface = face ? face->Surface() : nullptr;
  if (!surface) return nullptr;
  CBrepBody* faceShell = face->CreateShell(true);
  ScopeGuard releaseShell([&] { ReleaseObject(faceShell); });
  if (!faceShell) return nullptr;
  if (surface->Type() != kSurfacePlane) return CurvedFacePiece(c, faceShell);
  return PlanarFacePiece(c, piece, faceIndex, *surface, faceShell);
}

CBody* UniteFacePieces(FaceDitchContext& c, CBrepBody* piece) {
  CBody* result = nullptr;
  for (int i = 0; piece && i < piece->FaceCount(); ++i) {
    CBody* p = BuildFaceDitchPiece(c, piece, i);
    ScopeGuard releasePiece([&] { ReleaseObject(p); });
    if (IsUsablePiece(p)) UniteInto(c.op, result, p);
  }
  return result;
}

CBody* GArchiBodyBuilder::CreateDitchByEachFace(CBrepBody* ground, const CVec2<double>& start,
                                                const CVec2<double>& end, double depth,
                                                double coreWidth, double topMargin,
                                                double bottomMargin, double tolerance) {
  if (!ground || ground->FaceCount() == 0) return nullptr;
  // Without a direction (a segment shorter than DBL_EPSILON, or not a number) there is no strip,
  // no cross-section and no axis plane.
  CVec2<double> direction = end - start;
  if (!(CVec2Normalize(direction, DBL_EPSILON) > 0.0)) return nullptr;
  // The vertical faces go from the caller's body itself.
  EraseVerticalFaces(*ground);
  if (ground->FaceCount() == 0) return nullptr;  // nothing but vertical faces
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CBrepBody::DecomposedIntoConnectedBodys(ground, pieces);
  FaceDitchContext context(
      DitchValues(start, end, depth, coreWidth, topMargin, bottomMargin, tolerance, *ground));

  CBody* result = nullptr;
  for (CBrepBody* piece : pieces) {
    // A piece that does not meet the core strip adds nothing.
    CBrepBody* test = ClipBodyToStrip(start, end, piece->Clone(), coreWidth);
    const bool meetsCore = test && !test->IsEmpty();
    ReleaseObject(test);
    if (!meetsCore) continue;
    CBody* body = UniteFacePieces(context, piece);
    ScopeGuard releaseBody([&] { ReleaseObject(body); });
    if (body && !body->IsEmpty()) UniteInto(context.op, result, body);
  }
  return result;
}

}  // namespace ormo
