// GEarthworkSlopeBuilder: the input checks run before anything is prepared, the elevations of
// the outline on a bottom plane, the merge of neighbours that continue each other with equal
// slopes, and the closing of small gaps between consecutive coedges.

#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// The loop tolerance may exceed the distance tolerance by rounding only.
bool WithinLoopTolerance(double distEpsilon) { return distEpsilon < g_DistEpsilon + 1e-12; }

}  // namespace

bool GEarthworkSlopeBuilder::CheckValidation() {
  // A constructor error stands: 21, and 1 for surplus values on a polygon without coedges,
  // which the count below would not see again.
  if (!(m_height > g_DistEpsilon) || !std::isfinite(m_height) || m_error != kNoError) return false;
  for (const std::vector<double>& loop : m_loopSlopes)
    for (double value : loop)
      if (value > 0.0 || !std::isfinite(value)) return false;

  std::size_t values = 0;
  for (const std::vector<double>& loop : m_loopSlopes) values += loop.size();
  if (static_cast<std::size_t>(m_polygon->CoedgeCount()) != values) {
    m_error = kSlopeCountMismatch;
    return false;
  }
  if (!CCoord3IsOrthogonal(m_localFrame, 1e-6)) {
    m_error = kFrameNotOrthogonal;
    return false;
  }
  if (!CheckInputRange()) return false;

  MergeCollinear();
  m_polygon->CalLoopDistEpsilon();
  if (!WithinLoopTolerance(m_polygon->DistEpsilon())) RepairGap();
  m_polygon->Repair(0.0);
  if (!WithinLoopTolerance(m_polygon->DistEpsilon())) return false;

  if (!m_bottomPlane) return true;
  CalcBottomPolygonElev(CCoord3Identity(), m_polygon, *m_bottomPlane);
  // No extremal point was found: the outline has no extent on the plane (a vertical plane).
  if (m_polygon->CoedgeCount() > 0 && !(m_bottomZ < 1e100)) return false;
  if (m_maxElevation - m_height > g_DistEpsilon) {
    m_error = kBottomAboveHeight;
    return false;
  }
  return true;
}

// Every curve a line or an arc within the modeling range, the frame, height, values and
// bottom plane finite and within it.
bool GEarthworkSlopeBuilder::CheckInputRange() const {
  if (!IsModelFrame(m_localFrame) || m_height > kModelSizeLimit) return false;
  for (const std::vector<double>& loop : m_loopSlopes)
    for (double value : loop)
      if (!IsModelLength(value)) return false;
  for (int i = 0; i < m_polygon->LoopCount(); ++i) {
    CLoop* loop = m_polygon->GetLoop(i);
    for (int j = 0; j < loop->CoedgeCount(); ++j) {
      const CCurve2d* curve = loop->GetCurve(j);
      if (!curve) return false;
      if (curve->Type() != kCurve2dLine && curve->Type() != kCurve2dArc) return false;
      if (!IsModelCurve(curve)) return false;
    }
  }
  if (m_bottomPlane) {
    if (m_bottomPlane->IsDegenerate() || !IsModelPoint(m_bottomPlane->Pos()) ||
        !IsFinite(m_bottomPlane->DirU()) || !IsFinite(m_bottomPlane->DirV()))
      return false;
  }
  return true;
}

void GEarthworkSlopeBuilder::CalcBottomPolygonElev(const CCoord3<double>& frame, CPolygon* polygon,
                                                   CPlane& plane) {
  m_bottomZ = 1e100;
  m_maxElevation = frame.origin.z;
  // The outline seen along the plane's normal, in the plane's own coordinates.
  RefPtr<CPolygon> projection(ProjectPolygon(frame, polygon, plane.GetCoordinate()));
  if (!projection.Get()) return;
  const CVec3<double> up{0, 0, 1};
  for (int i = 0; i < projection->LoopCount(); ++i) {
    CLoop* loop = projection->GetLoop(i);
    for (int j = 0; j < loop->CoedgeCount(); ++j) {
      const CCurve2d* curve = loop->GetCurve(j);
      if (!curve) continue;
      CPlaneCurve3d* onPlane = new CPlaneCurve3d(plane.Pos(), plane.DirU(), plane.DirV(), curve);
      ScopeGuard releaseCurve([&onPlane] { ReleaseAndForget(onPlane); });
      ExtremalPoint lowest, highest;
      if (!Curve3dExtremalPoints(onPlane, up, lowest, highest)) continue;
      if (lowest.point.z < m_bottomZ) {
        m_bottomZ = lowest.point.z;
        m_lowestPoint = {lowest.point.x, lowest.point.y};
      }
      if (highest.point.z > m_maxElevation) {
        m_maxElevation = highest.point.z;
        m_highestPoint = {highest.point.x, highest.point.y};
      }
    }
  }
}

namespace {

// Two neighbours continue each other: the same kind of curve, the same tangent at the joint,
// and for arcs the same circle (centres apart by less than g_DistEpsilon per unit of length).
bool ContinueEachOther(const CCurve2d* c1, const CCurve2d* c2) {
  if (c1->Type() != c2->Type()) return false;
  if ((c1->EndVt() - c2->StartVt()).SquareLength() > g_DistEpsilon * g_DistEpsilon) return false;
  if (c1->Type() == kCurve2dLine) return true;
  if (c1->Type() != kCurve2dArc) return false;
  const auto* a1 = static_cast<const CArc2d*>(c1);
  const auto* a2 = static_cast<const CArc2d*>(c2);
  return 2.0 * (a1->CenterPt() - a2->CenterPt()).Length() / (a1->Length() + a2->Length()) <
         g_DistEpsilon;
}

}  // namespace

void GEarthworkSlopeBuilder::MergeCollinear() {
  for (int i = 0; i < m_polygon->LoopCount(); ++i) {
    CLoop* loop = m_polygon->GetLoop(i);
    std::vector<double>& slopes = m_loopSlopes[i];
    std::vector<double>& angles = m_loopAngles[i];
    int j = 0;
    while (j < loop->CoedgeCount()) {
      CCoedge* coedge = loop->GetCoedge(j);
      CCoedge* next = coedge->GetNextCoedge();
      // A loop of one coedge ends the whole pass.
      if (next == coedge) return;
      CCurve2d* c1 = coedge->Curve();
      CCurve2d* c2 = next ? next->Curve() : nullptr;
      const int successor = next ? next->GetIndex() : -1;
      if (!c1 || !c2 || successor < 0 ||
          !DoubleIsEqual(slopes[j], slopes[successor], g_DistEpsilon) ||
          !ContinueEachOther(c1, c2)) {
        ++j;
        continue;
      }
      if (c1->Type() == kCurve2dLine) {
        static_cast<CLine2d*>(c1)->SetRangeMax(c1->StartT() +
                                               (c1->StartPoint() - c2->EndPoint()).Length());
      } else {
        static_cast<CArc2d*>(c1)->ExtendToPoint(c2->EndPoint());
      }
      slopes.erase(slopes.begin() + successor);
      angles.erase(angles.begin() + successor);
      loop->DeleteCoedge(successor);
      // The last coedge merged with the first moves down by one; examine it again.
      if (successor < j) --j;
    }
  }
}

bool GEarthworkSlopeBuilder::RepairGap() {
  if (WithinLoopTolerance(m_polygon->DistEpsilon())) return true;
  const double eps2 = g_DistEpsilon * g_DistEpsilon;
  for (int i = 0; i < m_polygon->LoopCount(); ++i) {
    CLoop* loop = m_polygon->GetLoop(i);
    const int n = loop->CoedgeCount();
    for (int k = 0; k < n; ++k) {
      CCoedge* coedge = loop->GetCoedge(k);
      CCoedge* next = loop->GetCoedge((k + 1) % n);
      CCurve2d* c1 = coedge->Curve();
      CCurve2d* c2 = next->Curve();
      if (!c1 || !c2) continue;
      if ((c1->EndPoint() - c2->StartPoint()).SquareLength() <= eps2) continue;
      if (c2->Type() == kCurve2dLine) {
        // The next line is re-made from the end of this curve.
        next->SetCurve(new CLine2d(c1->EndPoint(), c2->EndPoint()));
      } else if (c2->Type() == kCurve2dArc) {
        if (c1->Type() == kCurve2dLine)
          coedge->SetCurve(new CLine2d(c1->StartPoint(), c2->StartPoint()));
        else
          c2->Translate(c1->EndPoint() - c2->StartPoint());
      }
    }
  }
  m_polygon->CalLoopDistEpsilon();
  return WithinLoopTolerance(m_polygon->DistEpsilon());
}

}  // namespace ormo
