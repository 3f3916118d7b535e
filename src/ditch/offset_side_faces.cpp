// The side faces between a face and its moved copy (see Offset bodies in ditch_internal.h).
//
// Each side face is ruled between an edge of the walked shell a and its partner in shell b, or,
// where the edge vanished, between the edge and one vertex of b. Its sense is chosen against the
// cap that shares its edge: a cap's coedge traverses its edge curve forwards when the coedge's
// flag equals the face's sense, and a ruled face of sense true traverses its first curve
// forwards and its second backwards (its loop runs w0 -> w1 along the first curve, w2 -> w3
// against the second). Two faces of a closed shell traverse a common edge in opposite
// directions, so the side face takes the sense that makes its traversal the reverse of the
// cap's.
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"

namespace ormo {

namespace {

// 0.1 mm: how near the start of the partner's curve must lie to the curve before it for that
// start to be the vertex where a vanished edge's neighbours meet.
constexpr double kVertexNear = 0.1;

// Whether the cap's coedge traverses its edge curve forwards.
bool CapRunsForwards(const CCoedgeEx& coedge, const CFace& cap) {
  return coedge.GetEdgeSameDir() == cap.GetSameDir();
}

// The tangent in the middle of the curve's range: the ends of a reversed line lie outside the
// range that starts at 0, and the middles of an arc and of its offset are parallel.
CVec3<double> MiddleTangent(const CCurve3d& curve) {
  return curve.GetFirstDer((curve.StartT() + curve.EndT()) / 2);
}

// The partner of coedge i of loop g of the walked shell: the coedge of the other shell that the
// map names for it, or for the first coedge after it that has one. False when no coedge of the
// loop has a partner; vanished tells whether i itself has none.
bool FindPartner(const COffsetCoedgeMap& map, bool fromStart, int g, int i, int count, int& partner,
                 bool& vanished) {
  for (int step = 0; step < count; ++step) {
    CoedgeIndexStru found(-1, -1);
    const int k = (i + step) % count;
    if (fromStart)
      map.GetCOffsetCoedge(g, k, found);
    else
      map.GetInitCoedge(g, k, found);
    if (found.second != -1) {
      partner = found.second;
      vanished = step > 0;
      return true;
    }
  }
  return false;
}

// What one side face is made of, released on every exit.
struct SideFace {
  CCurve3d* walked = nullptr;   // a clone of the walked edge's curve, maybe reversed
  CCurve3d* partner = nullptr;  // a clone of the partner's curve when it had to be reversed
  CPolygon* boundary = nullptr;
  CSurface* surface = nullptr;
  CBrepBody* shell = nullptr;

  SideFace() = default;
  SideFace(const SideFace&) = delete;
  SideFace& operator=(const SideFace&) = delete;
  ~SideFace() {
    ReleaseObject(walked);
    ReleaseObject(partner);
    ReleaseObject(boundary);
    ReleaseObject(surface);
    ReleaseObject(shell);
  }
};

// The quadrilateral between the walked curve and its partner's curve, both running one way.
// Returns the sense.
bool RuleQuad(SideFace& side, const CCurve3d& partnerCurve, bool fromStart, bool walkedForwards,
              bool partnerForwards) {
  const bool against = MiddleTangent(*side.walked) * MiddleTangent(partnerCurve) < 0;
  if (fromStart) {
    // The walked curve turns to follow its partner, which is the second curve.
    if (against) side.walked->Reverse();
    side.surface = CreateRuledSurface(side.walked, &partnerCurve, side.boundary, false);
    return partnerForwards;
  }
  // The partner turns to follow the walked curve, which is the second curve.
  const CCurve3d* first = &partnerCurve;
  if (against) {
    side.partner = partnerCurve.Clone();
    side.partner->Reverse();
    first = side.partner;
  }
  side.surface = CreateRuledSurface(first, side.walked, side.boundary, false);
  return walkedForwards;
}

// The triangle between the walked curve and the vertex p of the other shell; its degenerate
// side (the zero-length line at p of a plane) is taken out of the boundary. Returns the sense.
bool RuleTriangle(SideFace& side, const CVec3<double>& p, const CCurve3d& partnerCurve,
                  bool fromStart, bool walkedForwards) {
  if (fromStart) {
    const bool reversed = MiddleTangent(*side.walked) * MiddleTangent(partnerCurve) < 0;
    if (reversed) side.walked->Reverse();
    side.surface = CreateRuledSurface(p, side.walked, side.boundary);
    if (side.surface && side.surface->Type() == kSurfacePlane) side.boundary->DeleteCurve(0, 0);
    // The walked curve is the second curve, traversed backwards by sense true.
    return walkedForwards != reversed;
  }
  side.surface = CreateRuledSurface(side.walked, p, side.boundary);
  if (side.surface && side.surface->Type() == kSurfacePlane) side.boundary->DeleteCurve(2, 0);
  // The walked curve is the first curve, traversed forwards by sense true.
  return !walkedForwards;
}

// The vertex of loop b where the neighbours of a vanished edge meet, the start of coedge j in
// loop order: the start of j's edge curve, unless that lies farther than 0.1 from both ends of
// the curve of the coedge before j, in which case its end (the edge runs against the loop).
CVec3<double> MeetingVertex(const CBrepBody& b, const CLoopEx& loop, int j,
                            const CCurve3d& partnerCurve) {
  const int count = loop.CoedgeCount();
  const CEdge* before = b.GetEdge(loop.GetCoedgeEx((j + count - 1) % count)->GetEdgeIndex());
  const CVec3<double> start = partnerCurve.StartPoint();
  if (!before || !before->Curve()) return start;
  const double near2 = kVertexNear * kVertexNear;
  const bool touches = (start - before->Curve()->StartPoint()).SquareLength() <= near2 ||
                       (start - before->Curve()->EndPoint()).SquareLength() <= near2;
  return touches ? start : partnerCurve.EndPoint();
}

// One side face for coedge i of loopA, added to sides (faces copied in, not sewn). False when it
// cannot be made.
bool AddSideFace(CBrepBody* sides, const CBrepBody& a, const CFace& faceA, const CLoopEx& loopA,
                 const CBrepBody& b, const CFace& faceB, const CLoopEx& loopB, int i, int j,
                 bool vanished, bool fromStart, OffsetMode mode) {
  const CCoedgeEx* coedgeA = loopA.GetCoedgeEx(i);
  const CCoedgeEx* coedgeB = loopB.GetCoedgeEx(j);
  const CEdge* edgeA = a.GetEdge(coedgeA->GetEdgeIndex());
  const CEdge* edgeB = b.GetEdge(coedgeB->GetEdgeIndex());
  if (!edgeA || !edgeA->Curve() || !edgeB || !edgeB->Curve()) return false;
  const CCurve3d& partnerCurve = *edgeB->Curve();

  SideFace side;
  side.walked = edgeA->Curve()->Clone();
  side.boundary = new CPolygon();
  const bool walkedForwards = CapRunsForwards(*coedgeA, faceA);
  bool sense = false;
  if (!vanished) {
    sense =
        RuleQuad(side, partnerCurve, fromStart, walkedForwards, CapRunsForwards(*coedgeB, faceB));
  } else {
    const CVec3<double> p = MeetingVertex(b, loopB, j, partnerCurve);
    sense = RuleTriangle(side, p, partnerCurve, fromStart, walkedForwards);
    if (mode == OffsetMode::kBody &&
        (!side.surface || side.surface->Type() != kSurfacePlane || !side.boundary->IsValid(0x101F)))
      return false;
  }
  if (!side.surface) return false;
  GBodyBuilder builder(true, true);
  if (!builder.CreateShell(side.shell, side.surface, side.boundary, sense, true)) return false;
  sides->MergeBody(side.shell);
  return true;
}

}  // namespace

bool BuildOffsetSideFaces(CBrepBody* body, const CBrepBody* a, const CBrepBody* b,
                          const COffsetCoedgeMap* map, bool fromStart, OffsetMode mode) {
  if (!body || !a || !b || !map) return false;
  if ((a->FaceCount() > 1 || b->FaceCount() > 1) && a->FaceCount() != b->FaceCount()) return false;
  // The side faces are collected and sewn into the body at once: each sewing passes over the
  // whole body, so one per side face would cost the square of the edge count.
  CBrepBody* sides = new CBrepBody();
  ScopeGuard releaseSides([&] { ReleaseObject(sides); });
  sides->SetIsShell(true);
  int g = 0;
  for (int f = 0; f < a->FaceCount(); ++f) {
    const CFace* faceA = a->GetFace(f);
    const CFace* faceB = b->GetFace(f);
    if (!faceA || !faceB) return false;
    for (int l = 0; l < faceA->LoopCount(); ++l, ++g) {
      const CLoopEx* loopA = faceA->GetLoopEx(l);
      const CLoopEx* loopB = l < faceB->LoopCount() ? faceB->GetLoopEx(l) : nullptr;
      if (!loopA || !loopB) return false;
      const int count = loopA->CoedgeCount();
      for (int i = 0; i < count; ++i) {
        int j = -1;
        bool vanished = false;
        if (!FindPartner(*map, fromStart, g, i, count, j, vanished)) return false;
        if (j < 0 || j >= loopB->CoedgeCount()) return false;
        if (!AddSideFace(sides, *a, *faceA, *loopA, *b, *faceB, *loopB, i, j, vanished, fromStart,
                         mode))
          return false;
      }
    }
  }
  if (!sides->IsEmpty()) StitchShells(body, sides, 0.2, nullptr, true);
  return true;
}

CBrepBody* CloseOffsetSlab(const CBrepBody& nearCap, const CBrepBody& farCap,
                           const COffsetCoedgeMap& map, bool fromFar, OffsetMode mode) {
  CBrepBody* slab = nearCap.Clone();
  ScopeGuard releaseSlab([&] { ReleaseObject(slab); });
  slab->MergeBody(&farCap);
  const bool sides = fromFar ? BuildOffsetSideFaces(slab, &farCap, &nearCap, &map, false, mode)
                             : BuildOffsetSideFaces(slab, &nearCap, &farCap, &map, true, mode);
  if (!sides) return nullptr;
  slab->SetIsShell(false);
  slab->ShrinkSurfaces();
  CBrepBody* result = slab;
  slab = nullptr;
  return result;
}

}  // namespace ormo
