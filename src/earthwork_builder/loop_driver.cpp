// GEarthworkSlopeBuilder: the per-loop driver. Each loop of the working polygon is cleaned
// (tiny coedges removed, smooth neighbours with equal values joined), reversed and cut into a
// ring of straight records, handed to one skeleton engine and built into one body.
//
// Orientation. Init reverses the loop, so the outer loop's ring runs clockwise: added as the
// engine's further ring, its wavefront grows outward and never collapses, and it is run clipped
// at the height. A hole's ring runs counter-clockwise: as the engine's outer ring its wavefront
// moves into the hole, may close below the height, and is run in full.

#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// A slope angle at or above this is built as a vertical face.
constexpr double kVerticalAngle = 1.5706217938696971;
// The angle handed to the engine for a vertical face (just below pi/2, so tan stays finite).
constexpr double kVerticalFaceAngle = 1.570709060332297;
// Chords per arc edge.
constexpr int kArcSegments = 25;

// A loop the skeleton can take: two coedges or more, or a single arc (a circle).
bool IsBuildableLoop(const CLoop& loop) {
  if (loop.CoedgeCount() >= 2) return true;
  return loop.CoedgeCount() == 1 && loop.GetCurve(0) && loop.GetCurve(0)->Type() == kCurve2dArc;
}

// A new record of one straight piece of the source record r, from s to e.
tLine* NewSegmentRecord(const tLine& r, int edgeIndex, bool convex, const CVec2<double>& s,
                        const CVec2<double>& e) {
  tLine* record = new tLine;
  record->curve = r.curve;
  record->outlineCurve = r.outlineCurve;
  record->angle = r.angle;
  record->auxValue = r.auxValue;
  record->vertical = r.vertical;
  record->edgeHeight = r.edgeHeight;
  record->loopIndex = r.loopIndex;
  record->perpendicular = r.perpendicular;
  record->edgeIndex = edgeIndex;
  record->arcConvex = convex;
  record->segment = new CLine2d(s, e);
  return record;
}

}  // namespace

CBrepBody* GEarthworkSlopeBuilder::GenBasicBody() {
  if (!m_workPolygon || !m_workPolygon->IsValid(0x101F, nullptr, nullptr) ||
      !m_workPolygon->IsStrictlyValid(nullptr))
    return nullptr;
  if (m_reversed) reverseData();

  // An exception leaving a loop releases the bodies of the loops before it.
  ScopeGuard releaseOnThrow([this] { ReleaseLoopBodies(); });
  for (int i = 0; i < m_workPolygon->LoopCount(); ++i) {
    CBrepBody* body = BuildLoopBody(i);
    if (body && (!body->IsStrictlyValid(nullptr) || !body->IsClosed())) ReleaseAndForget(body);
    if (!body) {
      ReleaseLoopBodies();
      return ClearData();
    }
    m_loopBodies.push_back(body);
    ClearData();
  }
  releaseOnThrow.Dismiss();
  CBrepBody* result = GenFinalBody();
  HandleBottomUpCoedgeMap(result);
  return result;
}

CBrepBody* GEarthworkSlopeBuilder::BuildLoopBody(int loop) {
  m_curLoop = m_workPolygon->GetLoop(loop);
  if (!PrepareLoop(loop)) return nullptr;
  if (CBrepBody* special = HandleSpecialLoop(loop)) return special;
  // The engine goes on every path, before ClearData frees the rings it was given.
  ScopeGuard destroyEngine([this] { DestroyEngine(); });
  if (!RunLoopSkeleton(loop)) return nullptr;
  return GenBody();
}

bool GEarthworkSlopeBuilder::PrepareLoop(int loop) {
  if (!m_curLoop || loop < 0 || loop >= static_cast<int>(m_loopSlopes.size())) return false;
  RepairLoop(loop);
  if (!IsBuildableLoop(*m_curLoop)) return false;
  GetCollinearInfo(loop);
  CollectSmallConeInfo(loop);
  // A chord that continues a line neighbour with its value joins it, as any collinear pair does:
  // left apart, the pieces give the hole's cap a vertex it cannot close over.
  if (!m_smallCones.empty()) GetCollinearInfo(loop);
  return true;
}

bool GEarthworkSlopeBuilder::RunLoopSkeleton(int loop) {
  if (!Init(loop) || !CreateTPolygons()) return false;
  DestroyEngine();
  m_skeleton = new ssSkeleton();
  m_skeleton->SetCollinearMode(1);
  AddPolygons(loop);
  return RunEngine(loop);
}

bool GEarthworkSlopeBuilder::RunEngine(int loop) {
  if (!m_skeleton) return false;
  return loop == 0 ? m_skeleton->ExtractSkeletonClipped(m_height)
                   : m_skeleton->ExtractSkeleton(m_height);
}

void GEarthworkSlopeBuilder::DestroyEngine() {
  delete m_skeleton;
  m_skeleton = nullptr;
}

CBrepBody* GEarthworkSlopeBuilder::ReleaseLoopBodies() {
  for (CBrepBody*& body : m_loopBodies) ReleaseAndForget(body);
  return nullptr;
}

void GEarthworkSlopeBuilder::RepairLoop(int loop) {
  CLoop* current = m_curLoop;
  if (!current || loop < 0 || loop >= static_cast<int>(m_loopSlopes.size())) return;
  std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  const CBox2<double> box = current->Box();
  const double threshold = std::fmin((box.max - box.min).Length() * g_DistEpsilon, 0.001);

  for (int j = 0; j < current->CoedgeCount();) {
    CCoedge* coedge = current->GetCoedge(j);
    const CCurve2d* curve = coedge->Curve();
    if (!curve || !(threshold - curve->Length() > g_DistEpsilon)) {
      ++j;
      continue;
    }
    // Close the gap the coedge leaves between its neighbours (a loop of two has none to close).
    CCoedge* prev = coedge->GetPrevCoedge();
    CCoedge* next = coedge->GetNextCoedge();
    CCurve2d* pc = prev ? prev->Curve() : nullptr;
    CCurve2d* nc = next ? next->Curve() : nullptr;
    if (pc && nc && prev != next && prev != coedge) {
      if (pc->Type() == kCurve2dLine && nc->Type() == kCurve2dLine &&
          (pc->StartVt() - nc->StartVt()).SquareLength() <= g_ParallelEpsilon * g_ParallelEpsilon) {
        pc->SetEndT(pc->StartT() + (pc->StartPoint() - nc->StartPoint()).Length());
      } else if (pc->Type() == kCurve2dArc && nc->Type() == kCurve2dArc &&
                 CVec2IsEqual(static_cast<CArc2d*>(pc)->CenterPt(),
                              static_cast<CArc2d*>(nc)->CenterPt(), g_DistEpsilon)) {
        static_cast<CArc2d*>(pc)->ExtendToPoint(nc->StartPoint());
      } else {
        ConnectCoes(prev, next);
      }
    }
    current->DeleteCoedge(j);
    if (j < static_cast<int>(slopes.size())) slopes.erase(slopes.begin() + j);
  }
  current->CalDistEpsilon();
}

void GEarthworkSlopeBuilder::GetCollinearInfo(int loop) {
  CLoop* current = m_curLoop;
  if (!current || loop < 0 || loop >= static_cast<int>(m_loopSlopes.size())) return;
  std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  for (int j = 0; j < current->CoedgeCount();) {
    CCoedge* coedge = current->GetCoedge(j);
    CCoedge* next = coedge->GetNextCoedge();
    if (!next || next == coedge) return;
    CCurve2d* c1 = coedge->Curve();
    const CCurve2d* c2 = next->Curve();
    const int k = next->GetIndex();
    const bool slopesKnown =
        j < static_cast<int>(slopes.size()) && k < static_cast<int>(slopes.size());
    bool join = c1 && c2 && slopesKnown && c1->Type() == c2->Type() &&
                (c1->Type() == kCurve2dLine || c1->Type() == kCurve2dArc) &&
                CVec2IsEqual(c1->EndVt(), c2->StartVt(), g_DistEpsilon) &&
                DoubleIsEqual(slopes[static_cast<std::size_t>(j)],
                              slopes[static_cast<std::size_t>(k)], g_DistEpsilon);
    if (join && c1->Type() == kCurve2dArc)
      join = CVec2IsEqual(static_cast<const CArc2d*>(c1)->CenterPt(),
                          static_cast<const CArc2d*>(c2)->CenterPt(), g_DistEpsilon);
    if (!join) {
      ++j;
      continue;
    }
    if (c1->Type() == kCurve2dLine)
      static_cast<CLine2d*>(c1)->SetRangeMax(c1->StartT() +
                                             (c1->StartPoint() - c2->EndPoint()).Length());
    else
      static_cast<CArc2d*>(c1)->ExtendToPoint(c2->EndPoint());
    slopes.erase(slopes.begin() + k);
    current->DeleteCoedge(k);
    // The successor was the first coedge: the joined one moved down by one. Either way it is
    // examined again with its new successor.
    if (k < j) --j;
  }
}

bool GEarthworkSlopeBuilder::Init(int loop) {
  if (!m_curLoop || loop < 0 || loop >= static_cast<int>(m_loopSlopes.size())) return false;
  m_curLoop->Reverse();
  for (tLine*& record : m_tLines) {
    if (!record) continue;
    ReleaseObject(record->segment);
    delete record;
  }
  m_tLines.clear();

  const std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  const int n = m_curLoop->CoedgeCount();
  // The slope list still follows the loop's former direction.
  if (static_cast<int>(slopes.size()) != n) return false;
  const double height = m_type == 1 ? m_givenHeight : m_height;
  for (int j = 0; j < n; ++j) {
    const double s = std::fabs(slopes[static_cast<std::size_t>(n - 1 - j)]);
    const double angle = DoubleIsEqual(s, 0.0, g_DistEpsilon) ? kPi / 2 : std::atan(height / s);
    CCurve2d* curve = m_curLoop->GetCurve(j);
    if (!curve) continue;
    tLine* record = new tLine;
    record->curve = curve;
    record->outlineCurve = curve;
    record->vertical = angle >= kVerticalAngle;
    record->angle = record->vertical ? kVerticalFaceAngle : angle;
    record->loopIndex = loop;
    record->edgeIndex = j;
    record->arcConvex = true;
    record->perpendicular = false;
    record->auxValue = 0;
    m_tLines.push_back(record);
  }
  ReleaseAndForget(m_loop2d);
  m_loop2d = new CLoopEx();
  return true;
}

bool GEarthworkSlopeBuilder::CreateTPolygons() {
  if (!m_curLoop || !m_loop2d) return false;
  std::vector<tLine*> ring;
  // Records already cut go with the ring when a later record cannot be cut.
  ScopeGuard releaseRing([&ring] { DestroyTLineVector(ring); });
  int k = 0;
  const auto addSegment = [&](const tLine& r, bool convex, const CVec2<double>& s,
                              const CVec2<double>& e) {
    // Room first, so that a failed allocation leaves no record outside the ring.
    ring.push_back(nullptr);
    ring.back() = NewSegmentRecord(r, k, convex, s, e);
    m_loop2d->AddCurve(new CLine2d(s, e), 0, false, false);
  };
  for (int j = 0; j < m_curLoop->CoedgeCount(); ++j) {
    if (j >= static_cast<int>(m_tLines.size()) || !m_tLines[static_cast<std::size_t>(j)])
      return false;
    const tLine& r = *m_tLines[static_cast<std::size_t>(j)];
    const CCurve2d* c = r.outlineCurve;
    if (!c) return false;
    if (c->Type() == kCurve2dLine) {
      addSegment(r, true, c->StartPoint(), c->EndPoint());
      ++k;
    } else if (c->Type() == kCurve2dArc) {
      const double t0 = c->StartT();
      const double t1 = c->EndT();
      const double half = std::fabs(t1 - t0) / 2;
      const CVec2<double> s = c->StartPoint();
      const CVec2<double> e = c->EndPoint();
      const CVec2<double> m = c->GetPoint((t0 + t1) / 2);
      const double alpha = std::atan2((e - s).Cross(m - s), (m - s) * (e - s));
      const bool convex = (r.loopIndex == 0 && alpha <= 0) || (r.loopIndex > 0 && alpha > 0);
      // Cosine spacing: the chords crowd toward the arc's ends.
      const auto parameter = [&](int i) {
        return t0 + (std::sin(2 * (i * (kPi / 50) - kPi / 4)) + 1) * half;
      };
      for (int i = 0; i < kArcSegments; ++i) {
        const CVec2<double> from = i == 0 ? s : c->GetPoint(parameter(i));
        const CVec2<double> to = i == kArcSegments - 1 ? e : c->GetPoint(parameter(i + 1));
        addSegment(r, convex, from, to);
      }
      ++k;
    }
  }
  tPolygon* polygon = new tPolygon;
  polygon->ring = std::move(ring);
  ring.clear();
  m_tPolygons.push_back(polygon);
  return true;
}

bool GEarthworkSlopeBuilder::AddPolygons(int loop) {
  if (!m_skeleton || m_tPolygons.empty() || !m_tPolygons.front()) return true;
  if (loop == 0)
    m_skeleton->AddInnerPolygon(&m_tPolygons.front()->ring);
  else
    m_skeleton->AddOuterPolygon(&m_tPolygons.front()->ring);
  return true;
}

bool GEarthworkSlopeBuilder::ExtractSkeleton(int loop) {
  RunEngine(loop);
  return true;
}

void GEarthworkSlopeBuilder::HandleCollinearCoedge(int loop) {
  if (!m_workPolygon || !m_workPolygon->GetLoop(loop)) return;
  m_curLoop = m_workPolygon->GetLoop(loop);
  RepairLoop(loop);
  GetCollinearInfo(loop);
  CollectSmallConeInfo(loop);
}

}  // namespace ormo
