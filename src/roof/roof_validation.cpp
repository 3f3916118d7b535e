// The checks CreateRoof runs before and after the skeleton: slope signs, fascia extremes,
// slope arrows, input validation and the completeness of the footprint's names.

#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "roof/roof_internal.h"
#include "skeleton/skeleton.h"

namespace ormo {

namespace {

// 89°: steeper angles stay out of the sign test.
constexpr double kSteepBound = 1.5533430342749532;

double Cross(const CVec2<double>& u, const CVec2<double>& v) { return u.x * v.y - u.y * v.x; }

// The loop and local index of global coedge index e of a polygon; false when none holds it.
bool LocateEdge(const CPolygon* polygon, int e, int& loop, int& local) {
  if (e < 0) return false;
  int k = 0;
  for (int l = 0; l < polygon->LoopCount(); ++l) {
    int count = polygon->GetLoop(l)->CoedgeCount();
    if (e < k + count) {
      loop = l;
      local = e - k;
      return true;
    }
    k += count;
  }
  return false;
}

double ParameterTolerance(double eps, double t) {
  return eps != 0 ? eps : std::fmax(std::fabs(t) * 1e-12, 1e-12);
}

double SignedAngle(const CVec2<double>& n, const CVec2<double>& dir) {
  return std::atan2(Cross(n, dir), n.Dot(dir));
}

}  // namespace

bool CRoofBuilder::validAngles(std::vector<double>& angles) {
  int s = 0;
  for (double a : angles) {
    if (std::fabs(a) <= kSteepBound) {
      s = a > 0 ? 1 : -1;
      break;
    }
  }
  for (size_t i = 1; i < angles.size(); ++i) {
    double a = angles[i];
    if (std::fabs(a) > kSteepBound) continue;
    if ((a > 0 ? 1 : -1) * s == -1) return false;
  }
  return true;
}

// m_maxFascia starts at DBL_MIN, the smallest positive double, as the thresholds downstream
// were tuned with it.
void CRoofBuilder::calMinFascia() {
  m_minFascia = DBL_MAX;
  m_maxFascia = DBL_MIN;
  m_maxVerticalThickness = DBL_MIN;
  m_minVerticalThickness = DBL_MAX;
  for (const tLine* r : m_edges) {
    if (r->vertical) continue;
    if (r->edgeHeight > m_eps) m_hasEdgeHeights = true;
    double f = std::cos(r->angle) * std::fmin(m_thickness, m_fasciaDepth);
    m_minFascia = std::fmin(m_minFascia, f);
    m_maxFascia = std::fmax(m_maxFascia, f);
    double v = m_thickness / std::cos(r->angle);
    m_maxVerticalThickness = std::fmax(m_maxVerticalThickness, v);
    m_minVerticalThickness = std::fmin(m_minVerticalThickness, v);
  }
}

// Each arrow sets its edge's angle and turns the working edge about one of its ends so that
// its left normal points along the arrow; the neighbours are then made to meet it again.
bool CRoofBuilder::initSlopeArrow() {
  if (m_slopeArrows.empty()) return true;
  for (const slopeArrow& arrow : m_slopeArrows) {
    int e = arrow.edgeIndex;
    if (e < 0 || e >= static_cast<int>(m_edges.size())) {
      m_error = kSlopeArrow;
      return false;
    }
    m_edges[e]->angle = arrow.angle;
    int loopIndex = -1, local = -1;
    CCurve2d* curve = nullptr;
    if (LocateEdge(m_workPolygon, e, loopIndex, local))
      curve = m_workPolygon->GetCurve(local, loopIndex);
    if (!curve) {
      m_error = kSlopeArrow;
      return false;
    }
    double t = curve->GetNearestT(arrow.point, g_DistEpsilon);
    CInterval<double> range = curve->GetRange();
    double mid = 0.5 * (range.low + range.high);
    CVec2<double> d = curve->GetFirstDer(mid);
    CVec2<double> n(-d.y, d.x);
    if ((n - arrow.direction).SquareLength() <= m_eps * m_eps) continue;
    double a = SignedAngle(n, arrow.direction);
    CVec2<double> pivot;
    if (std::fabs(t - mid) <= ParameterTolerance(m_eps, t))
      pivot = a < 0 ? curve->StartPoint() : curve->EndPoint();
    else
      pivot = t < mid ? curve->StartPoint() : curve->EndPoint();
    curve->Rotate(pivot, a);
    CLoop* loop = m_workPolygon->GetLoop(loopIndex);
    connectLoop(loop);
    if (!loop->IsStrictlyValid()) {
      m_error = kSlopeArrow;
      return false;
    }
  }
  if (!m_workPolygon->IsStrictlyValid()) {
    m_error = kSlopeArrow;
    return false;
  }
  m_hasEdgeHeights = true;
  return true;
}

bool CRoofBuilder::checkValidation() {
  // Written so that a thickness that is not a number fails too.
  // The fascia is a slab dimension too: one that is not a number has no cut to give.
  if (!(m_thickness >= m_eps) || m_thickness > kModelSizeLimit || std::isnan(m_fasciaDepth)) {
    m_error = kThickness;
    return false;
  }
  if (m_edges.empty()) {
    m_error = kFootprint;
    return false;
  }
  for (int l = 0; l < m_footprint->LoopCount(); ++l) {
    CLoop* loop = m_footprint->GetLoop(l);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      CCurve2d* a = loop->GetCurve(c);
      CCurve2d* b = loop->GetCoedge(c)->GetNextCoedge()->Curve();
      if (a->Type() == kCurve2dLine && b->Type() == kCurve2dLine &&
          (a->StartVt() - b->StartVt()).SquareLength() <= m_eps * m_eps) {
        m_error = kCollinearLines;
        return false;
      }
    }
  }
  for (const tLine* r : m_edges) {
    int type = r->curve->Type();
    double h = r->edgeHeight;
    if (type != kCurve2dLine && type != kCurve2dArc) {
      m_error = kCurveType;
      return false;
    }
    double hTol = g_DistEpsilon != 0 ? g_DistEpsilon : std::fmax(std::fabs(h) * 1e-12, 1e-12);
    if (m_eaveCutMode == 2 && type == kCurve2dArc && std::fabs(h) > hTol) {
      m_error = kHeightForMode;
      return false;
    }
    // Negated so that an angle that is not a number fails as well.
    if (!(r->angle >= 1e-12 && r->angle <= 1.5707963267938965)) {
      m_error = kSlopeAngle;
      return false;
    }
    if (r->vertical && std::fabs(h) > m_eps) {
      m_error = kVerticalHeight;
      return false;
    }
    if ((m_eaveCutMode == 1 || m_eaveCutMode == 2) && h < -m_eps) {
      m_error = kHeightForMode;
      return false;
    }
    if (!IsModelLength(h)) {
      m_error = kHeightForMode;
      return false;
    }
  }
  // A vertical arc (an arc gable) must turn the same way as the loop at both its ends.
  int k = 0;
  for (int l = 0; l < m_footprint->LoopCount(); ++l) {
    CLoop* loop = m_footprint->GetLoop(l);
    int count = loop->CoedgeCount();
    for (int j = 0; j < count; ++j, ++k) {
      CCurve2d* c = loop->GetCurve(j);
      if (!m_edges[k]->vertical || c->Type() != kCurve2dArc || c->IsClosed()) continue;
      CCurve2d* p = loop->GetCurve(j == 0 ? count - 1 : j - 1);
      CCurve2d* nx = loop->GetCurve((j + 1) % count);
      CVec2<double> ps = p->StartPoint(), pe = p->EndPoint();
      CVec2<double> ns = nx->StartPoint(), ne = nx->EndPoint();
      double a1 = std::atan2(-Cross(pe - ps, ns - ps), (pe - ps).Dot(ns - ps));
      auto passes = [&](double a) { return l == 0 ? a <= 0 : a > 0; };
      bool ok = passes(a1);
      if (ok) ok = passes(std::atan2(-Cross(ns - pe, ne - pe), (ns - pe).Dot(ne - pe)));
      if (!ok) {
        m_error = kArcEdges;
        return false;
      }
    }
  }
  int total = m_footprint->CoedgeCount();
  for (const slopeArrow& arrow : m_slopeArrows) {
    int e = arrow.edgeIndex, loopIndex = -1, local = -1;
    CCurve2d* curve = nullptr;
    if (e >= 0 && e < total && LocateEdge(m_footprint, e, loopIndex, local))
      curve = m_footprint->GetCurve(local, loopIndex);
    if (!curve || curve->Type() != kCurve2dLine || !isPointOnCurve2d(arrow.point, curve, m_eps) ||
        !(arrow.angle >= 0 && arrow.angle <= kPi / 2)) {
      m_error = kSlopeArrow;
      return false;
    }
    double t = curve->GetNearestT(arrow.point, g_DistEpsilon);
    CInterval<double> range = curve->GetRange();
    double mid = 0.5 * (range.low + range.high);
    if (std::fabs(t - mid) <= ParameterTolerance(m_eps, t)) continue;
    CVec2<double> d = curve->GetFirstDer(t);
    double a = SignedAngle(CVec2<double>(-d.y, d.x), arrow.direction);
    if ((mid > t && a > m_eps) || (mid <= t && a < -m_eps)) {
      m_error = kSlopeArrow;
      return false;
    }
  }
  return true;
}

bool CRoofBuilder::checkFootprintCompleteness(CBrepBody*& body) {
  if (m_edgeIds.empty() || m_slopeArrows.empty()) return true;
  for (size_t i = 0; i < m_edges.size(); ++i) {
    bool found = false;
    for (int f = 0; body && f < body->FaceCount() && !found; ++f)
      found = ReadRoofFaceName(body->GetFace(f)).edgeIndex == static_cast<int>(i);
    if (!found) {
      m_error = kFootprintNames;
      return false;
    }
  }
  return true;
}

}  // namespace ormo
