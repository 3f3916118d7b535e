// GEarthworkSlopeBuilder: preparation of the validated input. Slope values become offsets, an
// inclined bottom plane becomes the M-plane under an outline moved over the origin, closed
// curves are split into loops of their own, and the slope type is decided.

#include <algorithm>
#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

bool IsVertical(const CVec3<double>& normal, double tol) {
  return CVec3IsEqual(normal, {0, 0, 1}, tol) || CVec3IsEqual(normal, {0, 0, -1}, tol);
}

// The point of the plane above (x, y), or false when the vertical line misses it.
bool PointAbove(const CPlane& plane, double x, double y, CVec3<double>& point) {
  CLine3d vertical({x, y, 0}, {0, 0, 1}, CInterval<double>(-1e100, 1e100));
  CCurvSurfIntersector intersector;
  CCurvSurfInt* hits = nullptr;
  ScopeGuard clearHits([&hits] {
    CCurvSurfIntersector::ClearCurvSurfInt(hits);
    hits = nullptr;
  });
  intersector.Intersect(&vertical, &plane, &hits);
  if (!hits) return false;
  point = vertical.GetPoint(hits->t);
  return true;
}

}  // namespace

void GEarthworkSlopeBuilder::PreProccessing() {
  for (std::vector<double>& loop : m_loopSlopes)
    for (double& value : loop) value = std::fabs(value);

  if (m_bottomPlane) {
    const CVec3<double> normal = m_bottomPlane->GetNormal();
    if (IsVertical(normal, g_DistEpsilon)) {
      // A horizontal bottom does not change the shape; it only took part in the check.
      ReleaseAndForget(m_bottomPlane);
    } else {
      m_workPlane = m_bottomPlane->Clone();
      m_workPlane->SetRangeU(-1e100, 1e100);
      m_workPlane->SetRangeV(-1e100, 1e100);
      // The lowest point of the outline on the plane goes over the origin, at z = 0.
      m_polygon->Move({-m_lowestPoint.x, -m_lowestPoint.y});
      m_workPlane->Translate({-m_lowestPoint.x, -m_lowestPoint.y, 0});
      m_workPlane->Translate({0, 0, -m_bottomZ});
      if (m_workPlane->GetNormal(0, 0).z < 0) m_workPlane->Flip();
      m_height -= m_bottomZ;
      for (std::size_t i = 0; i < m_loopSlopes.size(); ++i)
        for (std::size_t j = 0; j < m_loopSlopes[i].size(); ++j)
          m_loopSlopes[i][j] = std::tan(m_loopAngles[i][j]) * m_height;
      ResetMPlaneCoord();
    }
  }
  SplitMultiClosedLoop();
}

// The M-plane's frame: origin above (0, 0), X towards its point above (1, 0), Z its normal.
void GEarthworkSlopeBuilder::ResetMPlaneCoord() {
  if (!m_workPlane) return;
  CVec3<double> p0, p1;
  if (!PointAbove(*m_workPlane, 0, 0, p0) || !PointAbove(*m_workPlane, 1, 0, p1)) return;
  CCoord3<double> frame;
  frame.origin = p0;
  frame.X = p1 - p0;
  CVec3Normalize(frame.X, DBL_EPSILON);
  frame.Z = m_workPlane->GetNormal();
  frame.Y = frame.Z ^ frame.X;
  m_workPlane->SetCoordinate(frame);
}

std::vector<GEarthworkSlopeBuilder::loopCurveInfo> GEarthworkSlopeBuilder::ClosedCurveEntries(
    int loop, CLoop* coedges) const {
  std::vector<loopCurveInfo> entries;
  for (int j = 0; j < coedges->CoedgeCount(); ++j) {
    CCurve2d* curve = coedges->GetCurve(j);
    if (curve && curve->IsClosed())
      entries.push_back({j, curve, m_loopSlopes[loop][j], m_loopAngles[loop][j]});
  }
  return entries;
}

std::vector<GEarthworkSlopeBuilder::loopCurveInfo> GEarthworkSlopeBuilder::RemainingCurveEntries(
    int loop, CLoop* coedges, const std::vector<loopCurveInfo>& closed) const {
  std::vector<loopCurveInfo> entries;
  for (int j = 0; j < coedges->CoedgeCount(); ++j) {
    CCurve2d* curve = coedges->GetCurve(j);
    if (!curve) continue;
    const bool isClosed = std::any_of(closed.begin(), closed.end(),
                                      [curve](const loopCurveInfo& e) { return e.curve == curve; });
    if (!isClosed) entries.push_back({j, curve, m_loopSlopes[loop][j], m_loopAngles[loop][j]});
  }
  return entries;
}

namespace {

// Position of the coedge carrying curve in the loop, -1 when none does.
int PositionOfCurve(const CLoop* loop, const CCurve2d* curve) {
  for (int j = 0; j < loop->CoedgeCount(); ++j)
    if (loop->GetCurve(j) == curve) return j;
  return -1;
}

}  // namespace

// A loop that holds full circles besides other curves: the longest circle keeps the loop unless
// the other curves are longer together; every other piece gets a loop of its own, inserted
// right after the loop (so the pieces end in the reverse order of their insertion).
void GEarthworkSlopeBuilder::SplitMultiClosedLoop() {
  for (int i = 0; i < m_polygon->LoopCount(); ++i) {
    CLoop* loop = m_polygon->GetLoop(i);
    if (loop->CoedgeCount() == 1) continue;
    const std::vector<loopCurveInfo> closed = ClosedCurveEntries(i, loop);
    if (closed.empty()) continue;
    const std::vector<loopCurveInfo> open = RemainingCurveEntries(i, loop, closed);

    const loopCurveInfo* longest = nullptr;
    double longestLength = -1.0;
    for (const loopCurveInfo& entry : closed) {
      const double length = entry.curve->Length();
      if (length > longestLength) {
        longestLength = length;
        longest = &entry;
      }
    }
    double openLength = 0;
    for (const loopCurveInfo& entry : open) openLength += entry.curve->Length();
    const bool openStays = openLength > longestLength;

    // Takes the coedge of entry out of loop i, with its slope and angle.
    auto takeOut = [&](const loopCurveInfo& entry) {
      const int position = PositionOfCurve(loop, entry.curve);
      if (position < 0) return;
      loop->DeleteCoedge(position);
      m_loopSlopes[i].erase(m_loopSlopes[i].begin() + position);
      m_loopAngles[i].erase(m_loopAngles[i].begin() + position);
    };
    auto insertLists = [&](std::vector<double> slopes, std::vector<double> angles) {
      m_loopSlopes.insert(m_loopSlopes.begin() + i + 1, std::move(slopes));
      m_loopAngles.insert(m_loopAngles.begin() + i + 1, std::move(angles));
    };

    for (const loopCurveInfo& entry : closed) {
      if (!openStays && &entry == longest) continue;
      CLoop* circle = new CLoop();
      circle->AddCurve(entry.curve->Clone(), false);
      m_polygon->InsertLoop(i + 1, circle);
      takeOut(entry);
      insertLists({entry.slope}, {entry.angle});
    }
    if (!openStays && !open.empty()) {
      CLoop* rest = new CLoop();
      std::vector<double> slopes, angles;
      for (const loopCurveInfo& entry : open) {
        rest->AddCurve(entry.curve, true);
        slopes.push_back(entry.slope);
        angles.push_back(entry.angle);
      }
      m_polygon->InsertLoop(i + 1, rest);
      for (const loopCurveInfo& entry : open) takeOut(entry);
      insertLists(std::move(slopes), std::move(angles));
    }
  }
}

void GEarthworkSlopeBuilder::DetermineEWSType() {
  if (!m_bottomPlane || IsVertical(m_bottomPlane->GetNormal(0, 0), g_ParallelEpsilon)) m_type = 1;
}

void GEarthworkSlopeBuilder::reverseData() {
  if (m_workPolygon) m_workPolygon->Reverse();
  for (std::vector<double>& slopes : m_loopSlopes) std::reverse(slopes.begin(), slopes.end());
}

void GEarthworkSlopeBuilder::ExtendBottomPlane() {
  if (!m_workPlane) return;
  m_workPlane->SetRangeU(-1e100, 1e100);
  m_workPlane->SetRangeV(-1e100, 1e100);
}

}  // namespace ormo
