// Ditch shells clipped to a strip, split into connected pieces, and the free boundary of each
// piece walked into one loop anchored on the strip's right side.
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/plane_coef.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// End points closer than this are one vertex (mm), compared squared.
constexpr double kVertexMergeDistance = 0.1;
constexpr double kVertexMergeSquare = kVertexMergeDistance * kVertexMergeDistance;

// The position of p along the plan direction d (not from start: only comparisons matter).
double PlanAlong(const CVec2<double>& d, const CVec3<double>& p) { return d.x * p.x + d.y * p.y; }

// The curve a piece's loop is anchored at, and whether the loop leaves it at its end point.
struct LoopAnchor {
  CCurve3d* curve = nullptr;
  bool forward = true;
};

// The curves lying in the right side plane (their extent across it and their distance from it
// both within g_DistEpsilon), each counted; the anchor is the one with the end point that lies
// furthest back along d, the first in edge order of equal ones, running away from that point.
LoopAnchor AnchorOnRightSide(const CBrepBody& piece, const CPlane& right, const CVec2<double>& d,
                             int& counter) {
  const CVec3<double> normal = right.GetNormal();
  const CVec3<double> origin = right.Pos();
  LoopAnchor anchor;
  double best = std::numeric_limits<double>::infinity();
  for (int e = 0; e < piece.EdgeCount(); ++e) {
    CCurve3d* curve = piece.GetEdge(e)->Curve();
    ExtremalPoint a, b;
    if (!curve || !Curve3dExtremalPoints(curve, normal, a, b)) continue;
    if (!(std::fabs((b.point - a.point) * normal) <= g_DistEpsilon) ||
        !(std::fabs((b.point - origin) * normal) <= g_DistEpsilon))
      continue;
    ++counter;
    const double s = PlanAlong(d, curve->StartPoint());
    if (s < best) {
      best = s;
      anchor = {curve, true};
    }
    const double t = PlanAlong(d, curve->EndPoint());
    if (t < best) {
      best = t;
      anchor = {curve, false};
    }
  }
  return anchor;
}

// On ground that does not reach the right side plane: the curve nearest to it, measured at the
// middle of its extreme points across the plane; a later curve wins only when it is nearer by
// more than g_DistEpsilon. It runs away from its end that lies further back along d.
//
// Of the curves that come nearer, one takes the anchor only when the signed distance of its
// chord's middle from the end side plane is below the best absolute distance so far. The test
// compares a signed value with an absolute one: inside the strip the signed distance is
// negative, so every curve that comes nearer to the right side passes it.
LoopAnchor AnchorNearestRightSide(const CBrepBody& piece, const CPlane& right,
                                  const CPlane& endSide, const CVec2<double>& d) {
  const CVec3<double> normal = right.GetNormal();
  CPlaneCoef rightCoef, endCoef;
  right.GetCoef(rightCoef);
  endSide.GetCoef(endCoef);
  LoopAnchor anchor{nullptr, true};
  double best1 = std::numeric_limits<double>::infinity();
  double best2 = std::numeric_limits<double>::infinity();
  for (int e = 0; e < piece.EdgeCount(); ++e) {
    CCurve3d* curve = piece.GetEdge(e)->Curve();
    ExtremalPoint a, b;
    if (!curve || !Curve3dExtremalPoints(curve, normal, a, b)) continue;
    const CVec3<double> middle = (a.point + b.point) * 0.5;
    const double d1 = std::fabs(CPlaneCoef::SideOfPlane(rightCoef, middle, g_DistEpsilon));
    if (!(best1 - d1 > g_DistEpsilon)) continue;
    best1 = d1;
    const CVec3<double> s = curve->StartPoint();
    const CVec3<double> t = curve->EndPoint();
    const double d2 = CPlaneCoef::SideOfPlane(endCoef, (s + t) * 0.5, g_DistEpsilon);
    if (d2 < best2) {
      best2 = std::fabs(d2);
      anchor = {curve, !(PlanAlong(d, t) < PlanAlong(d, s))};
    }
  }
  return anchor;
}

// The vertex id of p: that of the nearest stored point within 0.1, else the next new id.
int VertexId(VertexBuckets3d& buckets, const CVec3<double>& p, int& nextId) {
  const int64_t key = VertexBucketKey(p);
  int id = -1;
  if (FindPointNearInBuckets3d(buckets, key, p, id)) return id;
  buckets.Insert(key, VertexBucketEntry{nextId, p});
  return nextId++;
}

// The piece's free edges (fewer than two coedges) in index order, linked by the vertex ids of
// their end points; start gets the record of the anchor's curve when it is among them.
void LinkBoundaryCurves(const CBrepBody& piece, const CCurve3d* anchor, BoundaryCurveLinks& links,
                        BoundaryCurveRecord& start) {
  VertexBuckets3d buckets;
  int nextId = 0;
  for (int e = 0; e < piece.EdgeCount(); ++e) {
    const CEdge* edge = piece.GetEdge(e);
    if (edge->GetCoedge(0) && edge->GetCoedge(1)) continue;
    CCurve3d* curve = edge->Curve();
    if (!curve) continue;
    BoundaryCurveRecord record;
    record.curve = curve;
    record.startId = VertexId(buckets, curve->StartPoint(), nextId);
    record.endId = VertexId(buckets, curve->EndPoint(), nextId);
    links.Add(record);
    if (curve == anchor) start = record;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertex buckets and links

int64_t VertexBucketKey(const CVec3<double>& p) {
  // Within 0.1 of p, x + y + z moves by at most sqrt(3) 0.1: one cell.
  static const double kInvCell = 1.0 / (std::sqrt(3.0) * kVertexMergeDistance);
  return BucketKey(p.x + p.y + p.z, kInvCell);
}

bool FindPointNearInBuckets3d(const VertexBuckets3d& buckets, int64_t key, const CVec3<double>& p,
                              int& id) {
  auto squareDistance = [&p](const VertexBucketEntry& e) { return (e.point - p).SquareLength(); };
  VertexBucketEntry nearest;
  if (!NearestEntry(buckets.NearEntries(key,
                                        [&](const VertexBucketEntry& e) {
                                          return squareDistance(e) < kVertexMergeSquare;
                                        }),
                    squareDistance, nearest))
    return false;
  id = nearest.id;
  return true;
}

void BoundaryCurveLinks::Add(const BoundaryCurveRecord& record) {
  m_links[record.startId].push_back(record);
  m_links[record.endId].push_back(record);
  m_entries += 2;
}

const std::vector<BoundaryCurveRecord>* BoundaryCurveLinks::At(int id) const {
  auto found = m_links.find(id);
  return found == m_links.end() ? nullptr : &found->second;
}

// ---------------------------------------------------------------------------------------------
// The walk

std::pair<const BoundaryCurveRecord*, bool> NextBoundaryCurve(const BoundaryCurveLinks& links,
                                                              const BoundaryCurveRecord& current,
                                                              bool forward) {
  const int v = forward ? current.endId : current.startId;
  if (const std::vector<BoundaryCurveRecord>* records = links.At(v))
    for (const BoundaryCurveRecord& r : *records) {
      if (r.startId == current.startId && r.endId == current.endId) continue;
      return {&r, r.startId == v};
    }
  return {nullptr, false};
}

BoundaryLoop WalkBoundaryLoop(const BoundaryCurveLinks& links, const BoundaryCurveRecord& start,
                              bool forward) {
  BoundaryLoop loop;
  BoundaryCurveRecord current = start;
  bool direction = forward;
  // Every step appends a pair or ends the walk, and a walk longer than the entries (two per
  // curve) is caught, so it always ends: a chain that circles without coming back to the anchor
  // (a side loop reached through a vertex of three curves) gives no loop.
  for (;;) {
    const auto [next, nextDirection] = NextBoundaryCurve(links, current, direction);
    if (next) loop.emplace_back(next->curve, nextDirection);
    if (loop.empty()) break;
    if (loop.size() > links.EntryCount()) {
      loop.clear();
      break;
    }
    if (!next || next->curve == start.curve) break;
    current = *next;
    direction = nextDirection;
  }
  // A closed curve alone (or nothing to walk): the anchor on its own.
  if (loop.empty()) loop.emplace_back(start.curve, forward);
  return loop;
}

// ---------------------------------------------------------------------------------------------
// The clip

CBrepBody* ClipAndClassifyDitchSides(const CVec2<double>& start, const CVec2<double>& end,
                                     CBrepBody* body, double width,
                                     std::vector<BoundaryLoop>& loops,
                                     std::vector<CBrepBody*>& pieces,
                                     std::vector<int>& sideCounters) {
  if (!body) return nullptr;
  const StripPlanes planes(start, end, body->Box(), width);
  CBrepBody* clipped = planes.Cut(body);
  ScopeGuard releaseClipped([&] { ReleaseObject(clipped); });
  if (!clipped || clipped->IsEmpty()) return nullptr;

  std::vector<CBrepBody*> found;
  {
    ScopeGuard releaseFound([&] { ReleaseAll(found); });
    CBrepBody::DecomposedIntoConnectedBodys(clipped, found);
    pieces.insert(pieces.end(), found.begin(), found.end());
    releaseFound.Dismiss();
  }
  if (sideCounters.size() < 4) sideCounters.resize(4, 0);
  CVec2<double> d = end - start;
  CVec2Normalize(d, DBL_EPSILON);
  // A piece without an anchor keeps the direction of the piece before it.
  bool forward = true;
  for (const CBrepBody* piece : found) {
    LoopAnchor anchor =
        AnchorOnRightSide(*piece, planes.Side(StripPlanes::kRight), d, sideCounters[1]);
    if (!anchor.curve)
      anchor = AnchorNearestRightSide(*piece, planes.Side(StripPlanes::kRight),
                                      planes.Side(StripPlanes::kEnd), d);
    if (anchor.curve) forward = anchor.forward;
    BoundaryCurveLinks links;
    BoundaryCurveRecord startRecord;
    LinkBoundaryCurves(*piece, anchor.curve, links, startRecord);
    loops.push_back(WalkBoundaryLoop(links, startRecord, forward));
  }
  CBrepBody* result = clipped;
  clipped = nullptr;
  return result;
}

}  // namespace ormo
