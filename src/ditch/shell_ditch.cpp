// The ditch by offset shell: the ground shell clipped to the top strip, its offset by depth
// clipped to a strip, a ruled side band between their boundary loops, all stitched into one
// body, with no Boolean on solids.
#include <cfloat>
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// The band is stitched to the clipped shells within this (mm).
constexpr double kShellStitch = 0.1;
// An offset shell looser than this many times the ground copy's tolerance is refused.
constexpr double kOffsetToleranceRatio = 10000;

// ---------------------------------------------------------------------------------------------
// Band faces

// The loop's curve as the loop runs along it: the curve itself, or a reversed copy held in
// reversed (the caller's to release).
const CCurve3d* AlongLoop(const std::pair<CCurve3d*, bool>& pair, CCurve3d*& reversed) {
  if (pair.second) return pair.first;
  reversed = pair.first->Clone();
  reversed->Reverse();
  return reversed;
}

// Adds the edge when the band has no edge of that index yet; side 1 is left empty for face -1.
void AddBandEdge(CBrepBody& band, int index, CCurve3d* curve, int f0, int c0, int f1, int c1) {
  if (band.EdgeCount() > index) {
    curve->Free();
    return;
  }
  CEdge* edge = band.GetEdge(band.AddEdge(curve, false));
  edge->SetSide(0, f0, 0, c0);
  if (f1 >= 0) edge->SetSide(1, f1, 0, c1);
}

// The edges of face j of m: its start connector (made by face 0, closing the ring with face
// m - 1), its bottom and top curves, and its end connector, which face j + 1 starts from.
void AddBandEdges(CBrepBody& band, const CCurve3d& bottom, const CCurve3d& top, int j, int m) {
  if (j == 0)
    AddBandEdge(band, 0, new CLine3d(bottom.StartPoint(), top.StartPoint()), m - 1, 1, 0, 3);
  AddBandEdge(band, 3 * j + 1, bottom.Clone(), j, 0, -1, -1);
  AddBandEdge(band, 3 * j + 2, top.Clone(), j, 2, -1, -1);
  if (j < m - 1)
    AddBandEdge(band, 3 * j + 3, new CLine3d(bottom.EndPoint(), top.EndPoint()), j, 1, j + 1, 3);
}

// The outer loop of face f on its ruled surface: the parameter rectangle on a general ruled
// surface, the boundary the surface was made with on a plane, cylinder or cone, whose ranges
// are then fitted to it. False for any other surface.
bool AddBandLoop(GBodyBuilder& builder, CBrepBody& band, int f, CSurface& surface,
                 const CPolygon& boundary, int* edges, bool* senses) {
  const int type = surface.Type();
  if (type == kSurfaceRuled) {
    const CInterval<double> u = surface.GetRangeU(), v = surface.GetRangeV();
    CVec2<double> corners[4] = {{u.low, v.low}, {u.high, v.low}, {u.high, v.high}, {u.low, v.high}};
    return builder.AddRectangleOutloop(&band, f, corners, senses, edges, 4);
  }
  if (type != kSurfacePlane && type != kSurfaceCylinder && type != kSurfaceCone) return false;
  const CLoop* source = boundary.LoopCount() > 0 ? boundary.GetLoop(0) : nullptr;
  if (!source || source->CoedgeCount() != 4) return false;
  CFace* face = band.GetFace(f);
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  for (int c = 0; c < 4; ++c) loop->AddCurve(source->GetCurve(c), edges[c], senses[c], true);
  const CBox2<double> box = loop->Box();
  face->SetBox(box);
  if (type == kSurfacePlane) {
    surface.SetRangeU(box.min.x, box.max.x);
    surface.SetRangeV(box.min.y, box.max.y);
  } else if (type == kSurfaceCylinder) {
    surface.SetRangeV(box.min.y, box.max.y);
  }
  face->SetBox3d(surface.Box());
  return true;
}

// Face j of the band, ruled from the bottom curve to the top curve, with its edges and loop.
bool AddBandFace(GBodyBuilder& builder, CBrepBody& band, const std::pair<CCurve3d*, bool>& top,
                 const std::pair<CCurve3d*, bool>& bottom, int j, int m,
                 const BandSenseRule& sense) {
  if (!top.first || !bottom.first) return false;
  CCurve3d* reversedTop = nullptr;
  CCurve3d* reversedBottom = nullptr;
  CPolygon* boundary = new CPolygon();
  ScopeGuard release([&] {
    ReleaseObject(reversedTop);
    ReleaseObject(reversedBottom);
    ReleaseObject(boundary);
  });
  const CCurve3d* cT = AlongLoop(top, reversedTop);
  const CCurve3d* cB = AlongLoop(bottom, reversedBottom);
  CSurface* surface = ormo::CreateRuledSurface(cB, cT, CInterval<double>(0, 1), true, boundary);
  if (!surface) return false;
  const CVec2<double> mid = surface->GetRangeUV().Center();
  const bool outward = sense(surface->GetPoint(mid.x, mid.y), surface->GetNormal(mid.x, mid.y));
  const int f = band.AddFace(surface, outward, false);
  AddBandEdges(band, *cB, *cT, j, m);
  // Bottom curve, end connector, top curve (against it), start connector (down it).
  int edges[4] = {3 * j + 1, (3 * j + 3) % (3 * m), 3 * j + 2, 3 * j};
  bool senses[4] = {true, true, false, false};
  return AddBandLoop(builder, band, f, *surface, *boundary, edges, senses);
}

// ---------------------------------------------------------------------------------------------
// The shells

// One clipped shell: the clipped body, its pieces, their loops and the side counters.
struct ClippedDitchShell {
  CBrepBody* body = nullptr;
  std::vector<CBrepBody*> pieces;
  std::vector<BoundaryLoop> loops;
  std::vector<int> sideCounters = std::vector<int>(4, 0);

  ClippedDitchShell() = default;
  ClippedDitchShell(const ClippedDitchShell&) = delete;
  ClippedDitchShell& operator=(const ClippedDitchShell&) = delete;
  ~ClippedDitchShell() {
    ReleaseObject(body);
    ReleaseAll(pieces);
  }
  // Consumes shell.
  bool Clip(const CVec2<double>& start, const CVec2<double>& end, CBrepBody* shell, double width) {
    body = ClipAndClassifyDitchSides(start, end, shell, width, loops, pieces, sideCounters);
    return body != nullptr;
  }
  int RightSideEdges() const { return sideCounters[1]; }
};

// The offset of copy by depth, null when there is none or it is looser than the ratio allows.
CBrepBody* CheckedOffset(const DitchShellOffset& offset, CBrepBody* copy, double depth) {
  CBrepBody* moved = offset(copy, depth);
  if (moved && moved->DistEpsilon() > kOffsetToleranceRatio * copy->DistEpsilon())
    ReleaseAndForget(moved);
  return moved;
}

// A copy of ground clipped to the topWidth strip into top, and its offset by depth clipped to
// the bottomWidth strip into bottom. False when either clip leaves nothing or there is no
// usable offset (a bottom that the strip misses has no loop).
bool ClipGroundAndOffset(const CBrepBody& ground, const CVec2<double>& start,
                         const CVec2<double>& end, double depth, double topWidth,
                         double bottomWidth, const DitchShellOffset& offset, ClippedDitchShell& top,
                         ClippedDitchShell& bottom) {
  CBrepBody* copy = ground.Clone();
  ScopeGuard releaseCopy([&] { ReleaseObject(copy); });
  if (!top.Clip(start, end, copy->Clone(), topWidth)) return false;
  CBrepBody* moved = CheckedOffset(offset, copy, depth);
  return moved && bottom.Clip(start, end, moved, bottomWidth);
}

// A copy of the clipped top with the clipped bottom's faces copied in.
CBrepBody* MergedShells(const ClippedDitchShell& top, const ClippedDitchShell& bottom) {
  CBrepBody* merged = top.body->Clone();
  merged->MergeBody(bottom.body);
  return merged;
}

enum class BandsOutcome {
  kBuilt,
  kSidesDisagree,  // both shells have edges on the right side, in different numbers
  kLengthsDiffer,  // a loop pair of different lengths
  kFailed,         // a band face that cannot be made
};

// The band of every loop pair (top loop k with bottom loop k) merged into result.
BandsOutcome AddSideBands(GBodyBuilder& builder, const ClippedDitchShell& top,
                          const ClippedDitchShell& bottom, const BandSenseRule& sense,
                          CBrepBody& result) {
  for (size_t k = 0; k < top.loops.size(); ++k) {
    if (top.RightSideEdges() > 0 && bottom.RightSideEdges() > 0 &&
        top.RightSideEdges() != bottom.RightSideEdges())
      return BandsOutcome::kSidesDisagree;
    if (top.loops[k].size() != bottom.loops[k].size()) return BandsOutcome::kLengthsDiffer;
    CBrepBody* band = BuildRuledSideBand(builder, top.loops[k], bottom.loops[k], sense);
    if (!band) return BandsOutcome::kFailed;
    result.MergeBody(band);
    band->Free();
  }
  return BandsOutcome::kBuilt;
}

// The values a ditch shell needs within the modeling range.
bool DitchShellInputUsable(const CBrepBody* ground, const CVec2<double>& start,
                           const CVec2<double>& end, double depth, double topWidth,
                           double bottomWidth) {
  return ground && IsModelBox(ground->Box()) && IsModelPoint(start) && IsModelPoint(end) &&
         IsModelSize(depth) && IsModelSize(topWidth) && IsModelSize(bottomWidth);
}

// The result body of a member: a new empty body until a ditch replaces it, handed to the caller
// on every return (Take); released when an exception passes.
class DitchResult {
 public:
  DitchResult() : m_body(new CBrepBody()) {}
  ~DitchResult() { ReleaseObject(m_body); }
  DitchResult(const DitchResult&) = delete;
  DitchResult& operator=(const DitchResult&) = delete;
  CBrepBody& Body() { return *m_body; }
  // Replaces the body by a new empty one.
  void Clear() {
    m_body->Free();
    m_body = new CBrepBody();
  }
  CBrepBody* Take() {
    CBrepBody* body = m_body;
    m_body = nullptr;
    return body;
  }

 private:
  CBrepBody* m_body;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Band

CBox3<double> BoxOfEdgeEndPoints(const CBrepBody* body) {
  CBox3<double> box;
  if (!body) return box;
  for (int e = 0; e < body->EdgeCount(); ++e) {
    const CCurve3d* curve = body->GetEdge(e)->Curve();
    if (!curve) continue;
    box.Add(curve->StartPoint());
    box.Add(curve->EndPoint());
  }
  return box;
}

bool StitchDitchBody(CBrepBody& result, const CBrepBody& top, const CBrepBody& bottom) {
  StitchShells(&result, &top, kShellStitch, nullptr, true);
  StitchShells(&result, &bottom, kShellStitch, nullptr, true);
  result.SetIsShell(false);
  // Band faces that do not agree on their side can be sewn into a closed body turned inside
  // out, which passes every test of the topology.
  return result.IsStrictlyValid();
}

BandSenseRule CentreLineSenseRule(const CVec2<double>& start, const CVec2<double>& end,
                                  const CVec3<double>& boxCentre) {
  return [start, end, boxCentre](const CVec3<double>& P, const CVec3<double>& N) {
    // w: the plan direction from the centre line to P. A point on the line (the middle of a
    // face across a ditch that the ground fills) comes out of the foot's rounding a few ulps
    // off it: that offset has no direction, so w is zero within the distance tolerance rather
    // than DBL_EPSILON, and the face takes its sense from the box centre.
    const CVec2<double> axis = end - start;
    const double t = ((P.x - start.x) * axis.x + (P.y - start.y) * axis.y) / axis.SquareLength();
    const CVec2<double> q = start + axis * t;
    CVec3<double> w{P.x - q.x, P.y - q.y, 0};
    CVec3Normalize(w, g_DistEpsilon);
    const double s = N * w;
    // A face across the centre line (the ditch's ends) faces away from the middle of the body.
    if (DoubleIsEqual(s, 0, g_DistEpsilon)) {
      CVec3<double> out = P - boxCentre;
      CVec3Normalize(out, DBL_EPSILON);
      return N * out > 0;
    }
    return s > 0;
  };
}

BandSenseRule BoxCentreSenseRule(const CVec3<double>& centre) {
  return [centre](const CVec3<double>& P, const CVec3<double>& N) {
    CVec3<double> in = centre - P;
    CVec3Normalize(in, DBL_EPSILON);
    return N * in < 0;
  };
}

CBrepBody* BuildRuledSideBand(GBodyBuilder& builder, const BoundaryLoop& topLoop,
                              const BoundaryLoop& bottomLoop, const BandSenseRule& sense) {
  const int m = static_cast<int>(topLoop.size());
  if (m == 0 || bottomLoop.size() != topLoop.size()) return nullptr;
  CBrepBody* band = new CBrepBody();
  ScopeGuard releaseBand([&] { ReleaseObject(band); });
  for (int j = 0; j < m; ++j)
    if (!AddBandFace(builder, *band, topLoop[j], bottomLoop[j], j, m, sense)) return nullptr;
  CBrepBody* built = band;
  band = nullptr;
  return built;
}

// ---------------------------------------------------------------------------------------------
// The ditches

CBrepBody* OffsetShellDitch(GBodyBuilder& builder, CBrepBody* ground, const CVec2<double>& start,
                            const CVec2<double>& end, double depth, double topWidth,
                            double bottomWidth, const DitchShellOffset& offset) {
  DitchResult result;
  if (!DitchShellInputUsable(ground, start, end, depth, topWidth, bottomWidth))
    return result.Take();
  ClippedDitchShell top, bottom;
  if (!ClipGroundAndOffset(*ground, start, end, depth, topWidth, bottomWidth, offset, top,
                           bottom) ||
      top.loops.size() != bottom.loops.size())
    return result.Take();

  CBrepBody* merged = MergedShells(top, bottom);
  ScopeGuard releaseMerged([&] { ReleaseObject(merged); });
  const BandSenseRule sense = CentreLineSenseRule(start, end, BoxOfEdgeEndPoints(merged).Center());
  if (AddSideBands(builder, top, bottom, sense, result.Body()) != BandsOutcome::kBuilt ||
      !StitchDitchBody(result.Body(), *top.body, *bottom.body))
    result.Clear();
  return result.Take();
}

CBrepBody* SingleShellDitch(GBodyBuilder& builder, CBrepBody* shell, const CVec2<double>& start,
                            const CVec2<double>& end, double depth, double topWidth,
                            double bottomWidth, int& status, const DitchShellOffset& offset) {
  DitchResult result;
  if (!DitchShellInputUsable(shell, start, end, depth, topWidth, bottomWidth)) return result.Take();
  ClippedDitchShell top, bottom;
  // The offset is clipped to the top width as well: the side faces stand vertically.
  if (!ClipGroundAndOffset(*shell, start, end, depth, topWidth, topWidth, offset, top, bottom))
    return result.Take();

  // Clipped shells whose edges number 5 and 4, or 4 and 3 (either way round): two planar faces
  // that differ by one corner, which the band cannot join. Both faces are ranked on the strip
  // they were clipped to. On the narrower bottom strip a vertex where the clip cut a corner
  // off the bottom face (on the end side, a little inside the right side) lies nearer to the
  // narrow strip's right side plane than the vertices on the right side itself, and the loft
  // would pair the wrong corners into a twisted body.
  const int eT = top.body->EdgeCount(), eB = bottom.body->EdgeCount();
  if ((eT == 5 && eB == 4) || (eT == 4 && eB == 5) || (eT == 4 && eB == 3) ||
      (eT == 3 && eB == 4)) {
    LoftPlanarDitchFaces(start, end, topWidth, topWidth, *shell, *top.body, *bottom.body,
                         result.Body(), status);
    return result.Take();
  }
  if (top.loops.size() != bottom.loops.size()) {
    status = 10;
    return result.Take();
  }
  CBrepBody* merged = MergedShells(top, bottom);
  ScopeGuard releaseMerged([&] { ReleaseObject(merged); });
  const BandsOutcome outcome =
      AddSideBands(builder, top, bottom, BoxCentreSenseRule(merged->Box().Center()), result.Body());
  if (outcome == BandsOutcome::kLengthsDiffer) status = 10;
  if (outcome != BandsOutcome::kBuilt || !StitchDitchBody(result.Body(), *top.body, *bottom.body))
    result.Clear();
  return result.Take();
}

CBody* GArchiBodyBuilder::CreateDitchByOffset(CBrepBody* ground, const CVec2<double>& start,
                                              const CVec2<double>& end, double depth,
                                              double coreWidth, double topMargin,
                                              double bottomMargin, double /*tolerance*/) {
  return OffsetShellDitch(
      *this, ground, start, end, depth, coreWidth + 2 * topMargin, coreWidth + 2 * bottomMargin,
      [this](CBrepBody* shell, double distance) { return OffsetShell(shell, distance); });
}

CBody* GArchiBodyBuilder::DitchSingle(CBrepBody* shell, const CVec2<double>& start,
                                      const CVec2<double>& end, double depth, double topWidth,
                                      double bottomWidth, int& status) {
  return SingleShellDitch(
      *this, shell, start, end, depth, topWidth, bottomWidth, status,
      [this](CBrepBody* s, double distance) { return OffsetShell(s, distance); });
}

}  // namespace ormo
