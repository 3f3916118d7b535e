// The public slope context, the engine's construction and the stepped-offset clean-up.
#include "earthwork_engine/slope_engine.h"
#include "ormo/earthwork_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/position.h"

namespace ormo {

// -----------------------------------------------------------------------------------------------
// Engine

SlopeEngine::SlopeEngine(FaceTagMap* tags) : faceTags(tags), m_stepOffset(&StepOffset_A) {}

// Nothing is released explicitly here: the drivers free the collected cut planes through scope
// guards, and BuildSlopeBody does the same for its working polygon and offset results, before each
// returns.
SlopeEngine::~SlopeEngine() = default;

// -----------------------------------------------------------------------------------------------
// Context

EarthworkSlopeContext::EarthworkSlopeContext(FaceTagMap* faceTags)
    : m_engine(new SlopeEngine(faceTags)) {}

EarthworkSlopeContext::~EarthworkSlopeContext() = default;

// Scans loop by loop and stops at the first curve that is missing or neither line nor arc, the two
// kinds the side surfaces can be built from. A null polygon gives false, one without loops gives
// true.
bool EarthworkSlopeContext::IsLineArcPolygon(const CPolygon* polygon) {
  if (!polygon) return false;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    const CLoop* loop = polygon->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      const CCurve2d* curve = loop->GetCurve(c);
      if (!curve) return false;
      const int type = curve->Type();
      if (type != kCurve2dLine && type != kCurve2dArc) return false;
    }
  }
  return true;
}

// Appends one single-loop polygon per input loop, with clockwise loops reversed; the input is
// unchanged and the caller owns the new polygons. An entry in kept is true where the loop was not
// reversed: a counter-clockwise outline with a clockwise hole appends true, false. Neither vector
// is cleared first, so pass both empty or of equal length to keep their indices matched.
void EarthworkSlopeContext::SplitIntoOrientedLoops(const CPolygon* polygon,
                                                   std::vector<CPolygon*>& loops,
                                                   std::vector<bool>& kept) {
  if (!polygon) return;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    CLoop* copy = polygon->GetLoop(l)->Clone();
    ScopeGuard releaseCopy([&] { ReleaseObject(copy); });
    const bool clockwise = copy->ClockSign() == kClockwise;
    if (clockwise) copy->Reverse();
    CPolygon* single = new CPolygon();
    ScopeGuard releaseSingle([&] { ReleaseObject(single); });
    single->AddLoop(copy, true);
    // The polygon holds the loop from here on; the guard captures the pointer by reference, so
    // nulling it prevents a second release.
    copy = nullptr;
    kept.push_back(!clockwise);
    loops.push_back(single);
    single = nullptr;
  }
}

// With keepSide true the upper part stays, whichever way the plane's normal points; a vertical
// plane counts as pointing up. A failed split leaves body as it was, but a successful one can set
// it to null when the kept side is empty.
void EarthworkSlopeContext::CutBodyByPlane(CBrepBody*& body, const CPlane* plane, bool keepSide) {
  m_engine->CutBodyByPlane(body, plane, keepSide);
}

CBrepBody* EarthworkSlopeContext::BuildSlopeWithFallbacks(const CCoord3<double>& frame,
                                                          CPolygon* polygon,
                                                          std::vector<double> slopes,
                                                          double height) {
  return m_engine->BuildSlopeWithFallbacks(frame, polygon, std::move(slopes), height);
}

// Set *topPolygon to null before the call: it is read first, and a non-null value suppresses the
// search for the top face. A requested coedge map is handed over even when the returned body is
// null, so the caller must delete it then too.
CBrepBody* EarthworkSlopeContext::BuildSlopeWithCoedgeMap(const CCoord3<double>& frame,
                                                          CPolygon* polygon,
                                                          std::vector<double> slopes, double height,
                                                          CPolygon** topPolygon,
                                                          COffsetCoedgeMap** coedgeMap) {
  return m_engine->BuildSlopeWithCoedgeMap(frame, polygon, std::move(slopes), height, topPolygon,
                                           coedgeMap);
}

CBrepBody* EarthworkSlopeContext::BuildSlopeToPlaneGeneral(const CCoord3<double>& frame,
                                                           CPolygon* polygon,
                                                           const CPlane& bottomPlane,
                                                           double lowLevel, double topLevel,
                                                           const double* angles, bool kept) {
  return m_engine->BuildSlopeToPlaneGeneral(frame, polygon, bottomPlane, lowLevel, topLevel, angles,
                                            kept);
}

CBrepBody* EarthworkSlopeContext::BuildSlopeToPlaneConvex(const CCoord3<double>& frame,
                                                          CPolygon* polygon,
                                                          const CPlane& bottomPlane,
                                                          double topLevel, const double* angles,
                                                          bool kept) {
  return m_engine->BuildSlopeToPlaneConvex(frame, polygon, bottomPlane, topLevel, angles, kept);
}

// -----------------------------------------------------------------------------------------------
// Clean-up of stepped-offset results

void CleanupOffsetIntervals(std::vector<COffsetInterval*>& intervals, CReferenced* object) {
  for (COffsetInterval*& interval : intervals) {
    delete interval;
    // The vector keeps its length with null entries; ReleaseOffsetResults clears it afterwards.
    interval = nullptr;
  }
  // The pointer came by value, so the caller has to null its own copy.
  if (object) object->Free();
}

}  // namespace ormo
