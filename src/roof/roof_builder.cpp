// CRoofBuilder: construction, the pipeline of CreateRoof, the special roofs, placement by the
// frame and release.

#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

// 89.5°: a steeper edge carries a vertical (gable) face, built at 89.99°.
constexpr double kVerticalBound = 1.562069680534925;
constexpr double kVerticalAngle = 1.5706217938696971;

}  // namespace

// Takes deep copies of the footprint and one slope angle and height per footprint edge. A bad
// input sets m_error and returns early, leaving the later members unset; CreateRoof tests those
// same error codes first, so a builder that failed here yields no roof.
CRoofBuilder::CRoofBuilder(CCoord3<double> frame, const CPolygon* footprint,
                           std::vector<double> slopeAngles, std::vector<double> edgeHeights,
                           double thickness, int eaveCutMode, double fasciaDepth,
                           std::vector<int> edgeIds, std::vector<slopeArrow> slopeArrows) {
  m_eps = g_DistEpsilon;
  m_looseEps = 10 * g_DistEpsilon;
  if (!footprint) {
    m_error = kFootprint;
    return;
  }
  m_footprint = new CPolygon(*footprint);
  m_workPolygon = m_footprint->Clone();
  if (!m_footprint->IsStrictlyValid()) {
    m_error = kFootprint;
    return;
  }
  size_t n = static_cast<size_t>(m_footprint->CoedgeCount());
  // Edge ids are optional: an empty list passes, but a partly filled one is refused, since the ids
  // would no longer pair up with the edges.
  if (n != slopeAngles.size() || slopeAngles.size() != edgeHeights.size() ||
      (!edgeIds.empty() && edgeIds.size() != n)) {
    m_error = kCountMismatch;
    return;
  }
  if (!validAngles(slopeAngles)) {
    m_error = kSlopeAngle;
    return;
  }
  m_minEdgeLength = DBL_MAX;
  for (int l = 0; l < m_footprint->LoopCount(); ++l) {
    CLoop* loop = m_footprint->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      tLine* r = new tLine;
      // The record holds its own clone, which the destructor releases; releaseRun leaves it alone,
      // so it lasts through repeated runs.
      r->curve = loop->GetCurve(c)->Clone();
      r->loopIndex = l;
      m_edges.push_back(r);
      m_minEdgeLength = std::fmin(m_minEdgeLength, r->curve->Length());
    }
  }
  // Index i runs through the loops one after another. With an outer loop of 4 edges and a hole of
  // 3, slopeAngles[5] belongs to coedge 1 of loop 1.
  for (size_t i = 0; i < n; ++i) {
    double a = slopeAngles[i];
    tLine* r = m_edges[i];
    r->edgeHeight = edgeHeights[i];
    // The test uses the magnitude and comes before the sign test, so a steep negative angle such
    // as -1.565 becomes a vertical edge and does not mark the roof as negative.
    r->vertical = std::fabs(a) >= kVerticalBound;
    if (r->vertical) {
      r->angle = kVerticalAngle;
    } else {
      r->angle = std::fabs(a);
      // A single negative slope flags the whole roof, while the record keeps only the magnitude:
      // -0.5 is stored as 0.5.
      if (a < 0) m_negativeRoof = true;
    }
    r->edgeIndex = static_cast<int>(i);
  }
  m_thickness = thickness;
  m_fasciaDepth = fasciaDepth;
  // Any value other than 0 or 1, negative ones included, is treated as mode 2.
  m_eaveCutMode = eaveCutMode == 0 ? 0 : eaveCutMode == 1 ? 1 : 2;
  m_edgeIds = std::move(edgeIds);
  m_slopeArrows = std::move(slopeArrows);
  m_frame = frame;
}

// What one run made: the rings and their records, the engine, the offset polygon (whose
// curves the records' outline curves point at) and the gable loops.
void CRoofBuilder::releaseRun() {
  delete m_skeleton;
  m_skeleton = nullptr;
  for (std::vector<tLine*>* ring : m_rings) {
    DestroyTLineVector(*ring);
    delete ring;
  }
  m_rings.clear();
  // The edge records outlive the run, so their borrowed pointers are cleared before the polygon
  // that owns the curves is released.
  for (tLine* r : m_edges) r->outlineCurve = nullptr;
  ReleaseAndForget(m_offsetPolygon);
  m_gableLoops.clear();
}

CRoofBuilder::~CRoofBuilder() {
  releaseRun();
  for (tLine* r : m_edges) {
    ReleaseObject(r->curve);
    ReleaseObject(r->segment);
    delete r;
  }
  ReleaseAndForget(m_footprint);
  ReleaseAndForget(m_workPolygon);
}

// Runs the stages in a fixed order, each building on the results its predecessors left in the
// members; the first failure ends the run with null. State of an earlier run is dropped at the
// start, so the builder can be run again. The body is built in local coordinates and placed by the
// frame last.
CBrepBody* CRoofBuilder::CreateRoof() {
  if (m_error == kFootprint || m_error == kSlopeAngle || m_error == kCountMismatch ||
      m_error == kSlopeArrow)
    return nullptr;
  if (!IsModelFrame(m_frame) || !IsModelBox(m_footprint->Box())) {
    m_error = kFootprint;
    return nullptr;
  }
  releaseRun();
  calMinFascia();
  // Special roofs skip the skeleton and the shell stages, but still need the placement by the
  // frame.
  if (CBrepBody* special = handleSpecialCases()) {
    handleTransform(special);
    return special;
  }
  if (!initSlopeArrow() || !checkValidation() || !createTPolygons() || !addPolygons())
    return nullptr;
  if (!extractSkeleton()) return nullptr;
  CBrepBody* shell = genShell();
  if (!shell) return nullptr;
  // The guard captures the variable by reference and releases whatever shell holds on exit.
  // Setting shell to null is therefore how ownership is handed on.
  ScopeGuard releaseShell([&] { ReleaseObject(shell); });
  CBrepBody* lowered = handleNegativeHeight(shell);
  if (!lowered) {
    shell = nullptr;  // released by handleNegativeHeight
    return nullptr;
  }
  shell = lowered;
  CBrepBody* gabled = genGable(shell);
  if (!gabled) return nullptr;
  shell = gabled;
  CBrepBody* body = genBody(shell);
  shell = nullptr;
  if (!body) return nullptr;
  fillEdgeTopoNaming(body);
  // This can leave body null; handleTransform accepts that and the caller gets null.
  if (!checkFootprintCompleteness(body)) ReleaseAndForget(body);
  handleTransform(body);
  return body;
}

// The all-vertical test comes first, so a circular footprint with a vertical edge gets the planar
// roof, not the circle roof.
CBrepBody* CRoofBuilder::handleSpecialCases() {
  bool allVertical = true;
  for (const tLine* r : m_edges) allVertical = allVertical && r->vertical;
  if (allVertical) return genPlanarRoof();
  CCurve2d* first = m_footprint->GetCurve(0, 0);
  if (first && first->Type() == kCurve2dArc && first->IsClosed()) return genSingleCircleRoof();
  return nullptr;
}

// Takes the pointer by reference because a failed placement releases the body and must leave the
// caller with null.
void CRoofBuilder::handleTransform(CBrepBody*& body) {
  if (!body) return;
  const CCoord3<double> identity;
  double e2 = m_eps * m_eps;
  if ((m_frame.origin - identity.origin).SquareLength() <= e2 &&
      (m_frame.X - identity.X).SquareLength() <= e2 &&
      (m_frame.Y - identity.Y).SquareLength() <= e2 &&
      (m_frame.Z - identity.Z).SquareLength() <= e2)
    return;
  CMatrix4<double> m;
  CCoord3GetTransform(m_frame, identity, m);
  // A frame that is not a rigid motion is refused by the body: the roof would stay in local
  // coordinates, so it is dropped instead of being returned in the wrong place.
  if (!body->Transform(m) || !body->IsStrictlyValid()) ReleaseAndForget(body);
}

}  // namespace ormo
