// GArchiBodyBuilder: the earthwork-slope entry points with horizontal offsets. They check the
// input, split the outline into connected pieces with the offsets of their own coedges, hand
// each piece to the slope engine and unite what it builds.
#include <cmath>
#include <utility>
#include <vector>

#include "archi/earthwork_slope_to_plane.h"
#include "frame/param_log.h"
#include "ormo/archi_builder.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Error sub-codes of the entry points (code 2).
constexpr int kSubCodeInvalidPolygon = 2;
constexpr int kSubCodeHeight = 3;
// Used only by the form that also returns a top polygon and a coedge map.
constexpr int kSubCodeNotOnePiece = 5;
constexpr int kSubCodeFrame = 8;

// An outline below this absolute area (mm^2) gives no slope.
constexpr double kMinSlopeArea = 1e-12;

// An outline within the modeling range: its box (when it has one) a model box. An empty outline
// is left to the later test.
bool IsOutlineInRange(const CPolygon* polygon) {
  const CBox2<double> box = polygon->Box();
  return box.IsEmpty() || IsModelBox(box);
}

void Reject(ErrorCode& error, int subCode) {
  error.code = 2;
  error.subCode = subCode;
}

// The values the engine can take: present, and each an offset of the modeling range (finite).
bool AreUsableSlopes(const double* slopes, int count) {
  // A null array is refused even when the count is zero, so code past this test can do pointer
  // arithmetic on it.
  if (!slopes) return false;
  for (int i = 0; i < count; ++i)
    if (!IsModelLength(slopes[i])) return false;
  return true;
}

}  // namespace

// The area is taken by magnitude, so a clockwise outline passes as well as a counter-clockwise
// one; a NaN area fails the comparison. The polygon must not be null: callers run the input test
// first.
bool IsBuildableSlopeOutline(const CPolygon* polygon) {
  return std::fabs(polygon->Area()) >= kMinSlopeArea && !polygon->IsEmpty() &&
         EarthworkSlopeContext::IsLineArcPolygon(polygon);
}

// Returns the sub-code of the first failed test, or 0 for usable input. The frame is tested first,
// so a bad frame together with a null polygon reports 8, not 2.
int GArchiBodyBuilder::EarthworkSlopeOutlineFault(const CCoord3<double>& frame,
                                                  const CPolygon* polygon) const {
  if (!CCoord3IsUnit(frame, m_distEpsilon) || !CCoord3IsOrthogonal(frame, m_distEpsilon) ||
      !CCoord3IsRightHanded(frame) || !IsModelPoint(frame.origin))
    return kSubCodeFrame;
  if (!polygon || !polygon->IsValid(0x101F) || !IsOutlineInRange(polygon))
    return kSubCodeInvalidPolygon;
  return 0;
}

// The height is looked at last and must lie above g_DistEpsilon and at most at kModelSizeLimit.
int GArchiBodyBuilder::EarthworkSlopeInputFault(const CCoord3<double>& frame,
                                                const CPolygon* polygon, double height) const {
  if (const int fault = EarthworkSlopeOutlineFault(frame, polygon)) return fault;
  // NaN fails the comparisons.
  if (!(height > g_DistEpsilon) || !(height <= kModelSizeLimit)) return kSubCodeHeight;
  return 0;
}

// Takes one offset per coedge, counted through the loops in the polygon's order. Bad input sets an
// error code; an outline that is not buildable, or unusable offsets, gives null without one.
CBrepBody* GArchiBodyBuilder::EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon,
                                             double height, double* slopes) {
  // The count is needed for the log before anything has been tested, hence the allowance for a
  // null polygon.
  std::pair<double*, int> slopeArray(slopes, polygon ? polygon->CoedgeCount() : 0);
  CBrepBody* result = nullptr;
  auto logGuard =
      ArmParaLog<1>(result, kEarthworkSlopePerEdgeTexts, *this, frame, polygon, height, slopeArray);
  ErrorCode error;
  if (const int fault = EarthworkSlopeInputFault(frame, polygon, height)) {
    Reject(error, fault);
    return result;
  }
  EarthworkSlopeContext context(&FaceTags());
  if (!IsBuildableSlopeOutline(polygon) || !AreUsableSlopes(slopes, slopeArray.second))
    return result;

  std::vector<CPolygon*> pieces;
  std::vector<std::vector<double>> pieceSlopes;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  SplitSlopePolygon(polygon, pieces, slopes, pieceSlopes);

  std::vector<CBrepBody*> bodies;
  // Covers an exit while the list is still being filled. The union below empties the list itself,
  // so after it this guard has nothing left to release.
  ScopeGuard releaseBodies([&] {
    for (CBrepBody*& body : bodies) ReleaseTaggedBody(FaceTags(), body);
  });
  for (size_t i = 0; i < pieces.size(); ++i) {
    CBrepBody* body = context.BuildSlopeWithFallbacks(frame, pieces[i], pieceSlopes[i], height);
    // Owns the body until the list has it; setting the pointer to null after the push hands it
    // over and prevents a second release.
    ScopeGuard releaseBody([&] { ReleaseTaggedBody(FaceTags(), body); });
    // A piece that yields no body is left out, and the others are still united.
    if (!body) continue;
    bodies.push_back(body);
    body = nullptr;
  }
  result = UniteConnectedEarthworkSlopeBodys(bodies);
  return result;
}

CBrepBody* GArchiBodyBuilder::EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon,
                                             double height, double slope) {
  CBrepBody* result = nullptr;
  auto logGuard =
      ArmParaLog<2>(result, kEarthworkSlopeOneSlopeTexts, *this, frame, polygon, height, slope);
  ErrorCode error;
  if (const int fault = EarthworkSlopeInputFault(frame, polygon, height)) {
    Reject(error, fault);
    return result;
  }
  if (!IsBuildableSlopeOutline(polygon)) return result;
  // One copy of the value per coedge: a four-sided outline with a triangular hole gets seven. The
  // count is read only after the input test has ruled out a null polygon. The value itself is
  // tested by the per-edge form.
  std::vector<double> slopes(polygon->CoedgeCount(), slope);
  result = EarthworkSlope(frame, polygon, height, slopes.data());
  return result;
}

CBrepBody* GArchiBodyBuilder::EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon,
                                             double height, double* slopes, CPolygon** topPolygon,
                                             COffsetCoedgeMap** coedgeMap) {
  std::pair<double*, int> slopeArray(slopes, polygon ? polygon->CoedgeCount() : 0);
  CBrepBody* result = nullptr;
  auto logGuard = ArmParaLog<1>(result, kEarthworkSlopePerEdgeOutputsTexts, *this, frame, polygon,
                                height, slopeArray);
  ErrorCode error;
  // A negative height builds downward: only its magnitude is tested.
  if (const int fault = EarthworkSlopeInputFault(frame, polygon, std::fabs(height))) {
    Reject(error, fault);
    return result;
  }
  EarthworkSlopeContext context(&FaceTags());
  if (!IsBuildableSlopeOutline(polygon) || !AreUsableSlopes(slopes, slopeArray.second))
    return result;
  if (!topPolygon || !coedgeMap) return result;

  std::vector<CPolygon*> pieces;
  std::vector<std::vector<double>> pieceSlopes;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  SplitSlopePolygon(polygon, pieces, slopes, pieceSlopes);
  // Zero pieces are refused here too, which is what makes the index 0 below valid.
  if (pieces.size() != 1) {
    Reject(error, kSubCodeNotOnePiece);
    return result;
  }
  // The height goes on with its sign, so -3000 passes the test above as 3000 but reaches the
  // engine as -3000.
  result = context.BuildSlopeWithCoedgeMap(frame, pieces[0], pieceSlopes[0], height, topPolygon,
                                           coedgeMap);
  return result;
}

CBrepBody* GArchiBodyBuilder::EarthworkSlope(const CCoord3<double>& frame, CPolygon* polygon,
                                             double height, double slope, CPolygon** topPolygon,
                                             COffsetCoedgeMap** coedgeMap) {
  // A null polygon gives an empty array here and is then rejected by the form called below, which
  // does all the testing.
  std::vector<double> slopes(polygon ? polygon->CoedgeCount() : 0, slope);
  return EarthworkSlope(frame, polygon, height, slopes.data(), topPolygon, coedgeMap);
}

// Fills pieceSlopes in step with pieces. The array must hold a value for every coedge of the
// polygon, since it is read without a bound of its own.
void GArchiBodyBuilder::SplitSlopePolygon(CPolygon* polygon, std::vector<CPolygon*>& pieces,
                                          double* slopes,
                                          std::vector<std::vector<double>>& pieceSlopes) {
  // The values of each loop, in the polygon's order.
  std::vector<std::vector<double>> loopSlopes;
  const double* next = slopes;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const int n = polygon->GetLoop(l)->CoedgeCount();
    loopSlopes.emplace_back(next, next + n);
    next += n;
  }
  std::vector<std::vector<int>> loopIndices;
  polygon->CreateConnectedPolygons(pieces, loopIndices, true);
  if (pieces.size() == 1) {
    pieceSlopes.emplace_back(slopes, slopes + polygon->CoedgeCount());
    return;
  }
  // Each piece joins the values of its loops in the order listed. With loops of 4, 3 and 4
  // coedges, a piece made of loops 0 and 2 gets values 0 to 3 followed by 7 to 10.
  for (const std::vector<int>& loops : loopIndices) {
    std::vector<double>& values = pieceSlopes.emplace_back();
    for (int l : loops) values.insert(values.end(), loopSlopes[l].begin(), loopSlopes[l].end());
  }
}

// Takes over the bodies: they are released and the list is cleared on every path, including a
// failed union, so the caller must not use them afterwards.
CBrepBody* GArchiBodyBuilder::UniteConnectedEarthworkSlopeBodys(std::vector<CBrepBody*>& bodies) {
  ScopeGuard releaseBodies([&] {
    for (CBrepBody*& body : bodies) ReleaseTaggedBody(FaceTags(), body);
    bodies.clear();
  });
  CBrepBody* united = UniteInOrder(bodies, m_distEpsilon);
  ScopeGuard releaseUnited([&] { ReleaseObject(united); });
  // An empty list or one failed union ends here; no partial union is returned.
  if (!united) return nullptr;
  // A copy: no tag recorded for the pieces belongs to it.
  return united->Clone();
}

}  // namespace ormo
