#include <algorithm>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/tolerance.h"
#include "pipe/pipe_internal.h"

namespace ormo {

namespace {

// Loop 0 of a section as the joint needs it: curves in the modeling range, each joint closed
// within the distance tolerance, counter-clockwise, not crossing itself. The caps of a joint
// are faces on this loop, so a loop that fails here would give a body that fails its check.
bool IsSectionLoop(const CLoop* loop) {
  if (!loop || loop->CoedgeCount() == 0) return false;
  const int n = loop->CoedgeCount();
  for (int i = 0; i < n; ++i) {
    const CCurve2d* curve = loop->GetCurve(i);
    if (!curve || curve->IsDegenerate() || !IsModelCurve(curve)) return false;
  }
  for (int i = 0; i < n; ++i) {
    const CVec2<double> end = loop->GetCurve(i)->EndPoint();
    const CVec2<double> next = loop->GetCurve((i + 1) % n)->StartPoint();
    if (!CVec2IsEqual(end, next, g_DistEpsilon)) return false;
  }
  return loop->ClockSign() == 1 && loop->IsStrictlyValid();
}

bool AllOfType(const CurveList& curves, int type) {
  return std::all_of(curves.begin(), curves.end(),
                     [type](const RefPtr<CCurve2d>& c) { return c->Type() == type; });
}

// The values every head needs: a path in the modeling range, a connection type 0 ... 3, an
// anchor and a shrink distance in the modeling range.
bool IsPipeEnd(const CCurve3d* path, int connectType, const CVec2<double>& anchor,
               double shrinkDis) {
  if (!path || connectType < 0 || connectType > 3) return false;
  if (!IsModelPoint(anchor) || !IsModelLength(shrinkDis)) return false;
  return !path->IsDegenerate() && IsModelBox(path->Box()) && IsModelSize(path->ApprLength());
}

void CloneInto(const CurveList& from, CurveList& to) {
  to.reserve(from.size());
  for (const RefPtr<CCurve2d>& c : from) to.emplace_back(c->Clone());
}

}  // namespace

std::unique_ptr<GPipeHead> GPipeHead::CreatePlainHead(const CPolygon* section,
                                                      const CVec2<double>& anchor,
                                                      const CCurve3d* path,
                                                      const CVec3<double>& refDir, int connectType,
                                                      double shrinkDis, double lengthFactor,
                                                      bool scaleBySize) {
  if (!section || section->LoopCount() < 1 || !std::isfinite(lengthFactor)) return nullptr;
  if (!IsPipeEnd(path, connectType, anchor, shrinkDis)) return nullptr;
  const CLoop* loop = section->GetLoop(0);
  if (!IsSectionLoop(loop)) return nullptr;

  std::unique_ptr<GPipeHead> head(new GPipeHead());
  head->m_scaleBySize = scaleBySize;
  head->m_pPath.Assign(path->Clone());
  head->m_connectType = connectType;
  for (int i = 0; i < loop->CoedgeCount(); ++i)
    head->m_sectionCurves.emplace_back(loop->GetCurve(i)->Clone());
  head->m_sectionBox = loop->Box();

  // The section is re-expressed about its centre, so that the plane origin is the centre.
  const CVec2<double> centre = head->CalCenter();
  if (centre.Length() > g_DistEpsilon)
    for (RefPtr<CCurve2d>& c : head->m_sectionCurves) c->ResetCoordinate(centre, {1, 0});
  head->m_sectionBox.min -= centre;
  head->m_sectionBox.max -= centre;

  if (!head->PlaceSection(centre, anchor, refDir)) return nullptr;
  head->m_sectionSize = head->GetHeadSize();
  head->m_jointLength = lengthFactor * head->m_sectionSize;
  head->m_shrinkDis = shrinkDis;
  return head;
}

std::unique_ptr<GPipeHead> GPipeHead::CreateTwinHead(const CVec2<double>& anchor,
                                                     const CCurve3d* path,
                                                     const CVec3<double>& refDir, int connectType,
                                                     double shrinkDis) {
  if (!IsPipeEnd(path, connectType, anchor, shrinkDis)) return nullptr;
  std::unique_ptr<GPipeHead> head(new GPipeHead());
  head->m_scaleBySize = false;
  head->m_isTwin = true;
  head->CreateRefrigerantSection();
  head->m_pPath.Assign(path->Clone());
  head->m_connectType = connectType;
  // The box of both circles; the plane's ranges, twice it, are [-25, 25] x [-10, 10].
  const double reach = kTwinCentreOffset + kTwinRadius;
  head->m_sectionBox = CBox2<double>({-reach, -kTwinRadius}, {reach, kTwinRadius});
  // The section's centre is the origin of its coordinates.
  if (!head->PlaceSection({0, 0}, anchor, refDir)) return nullptr;
  head->m_sectionSize = kTwinSize;
  head->m_jointLength = kTwinSize;
  head->m_shrinkDis = shrinkDis;
  return head;
}

void GPipeHead::CreateRefrigerantSection() {
  // Each a full counter-clockwise turn from angle 0 (equal start and end angles).
  m_twinLoop0.emplace_back(new CArc2d({-kTwinCentreOffset, 0}, kTwinRadius, 0.0, 0.0, 1));
  m_twinLoop1.emplace_back(new CArc2d({kTwinCentreOffset, 0}, kTwinRadius, 0.0, 0.0, 1));
}

bool GPipeHead::PlaceSection(const CVec2<double>& centre, const CVec2<double>& anchor,
                             const CVec3<double>& refDir) {
  const CCurve3d& path = *m_pPath;
  const double t = (m_connectType == 1 || m_connectType == 3) ? path.EndT() : path.StartT();
  const CVec3<double> p = path.GetPoint(t);
  CVec3<double> tangent = path.GetFirstDer(t);
  if (!IsFinite(p) || !IsFinite(tangent) || !CVec3TryNormalize(tangent, 1e-12)) return false;
  // The section's y axis is refDir's unit component across the path (refDir itself when it is
  // the unit vector across the path that a segment should give), its x axis y x tangent.
  if (!IsFinite(refDir) || CVec3IsParallel(refDir, tangent, g_ParallelEpsilon)) return false;
  CVec3<double> y = refDir - tangent * (refDir * tangent);
  if (!CVec3TryNormalize(y, 1e-12)) return false;
  const CVec3<double> x = y ^ tangent;

  // The anchor lands on the path point, so the section centre stands at p + (centre - anchor).
  const CVec2<double> toCentre = centre - anchor;
  const CBox2<double>& box = m_sectionBox;
  m_pSectionPlane.Assign(new CPlane(p + x * toCentre.x + y * toCentre.y, x, y,
                                    {2 * box.min.x, 2 * box.max.x},
                                    {2 * box.min.y, 2 * box.max.y}));

  // The centre path runs through the section centre.
  m_pCenterPath.Assign(path.Clone());
  const CVec2<double> d = anchor - centre;
  if (d.Length() > g_DistEpsilon)
    m_pCenterPath->Translate(-(m_pSectionPlane->DirU() * d.x + m_pSectionPlane->DirV() * d.y));
  return true;
}

GPipeHead::GPipeHead(const GPipeHead& other)
    : m_scaleBySize(other.m_scaleBySize),
      m_isTwin(other.m_isTwin),
      m_shrinkDis(other.m_shrinkDis),
      m_connectType(other.m_connectType),
      m_sectionBox(other.m_sectionBox),
      m_jointLength(other.m_jointLength),
      m_sectionSize(other.m_sectionSize) {
  CloneInto(other.m_twinLoop0, m_twinLoop0);
  CloneInto(other.m_twinLoop1, m_twinLoop1);
  if (other.m_pCenterPath) m_pCenterPath.Assign(other.m_pCenterPath->Clone());
  if (other.m_pSectionPlane) m_pSectionPlane.Assign(other.m_pSectionPlane->Clone());
  if (other.m_pPath) m_pPath.Assign(other.m_pPath->Clone());
  CloneInto(other.m_sectionCurves, m_sectionCurves);
}

void GPipeHead::Reverse() {
  if (m_connectType == 0 || m_connectType == 1)
    m_connectType = 1 - m_connectType;
  else if (m_connectType == 2 || m_connectType == 3)
    m_connectType = 5 - m_connectType;
  m_pCenterPath->Reverse();
  // Flip negates the U axis and maps the u range [a, b] to [-b, -a]: the plane covers the same
  // rectangle in space and its normal is reversed.
  m_pSectionPlane->Flip();
  // A point (x, y) of the section is (-x, y) against the negated U axis. OverTurn(true) mirrors
  // each curve and reverses it, so that with the order reversed too the loop runs the same way
  // round in the new coordinates (counter-clockwise) and stays connected.
  for (RefPtr<CCurve2d>& c : m_sectionCurves) c->OverTurn(true);
  std::reverse(m_sectionCurves.begin(), m_sectionCurves.end());
  m_sectionBox = CBox2<double>({-m_sectionBox.max.x, m_sectionBox.min.y},
                               {-m_sectionBox.min.x, m_sectionBox.max.y});
}

bool GPipeHead::IsCircle() const {
  if (m_isTwin) return true;
  if (m_sectionCurves.empty() || !AllOfType(m_sectionCurves, kCurve2dArc)) return false;
  const auto* first = static_cast<const CArc2d*>(m_sectionCurves.front().Get());
  return std::all_of(m_sectionCurves.begin(), m_sectionCurves.end(),
                     [first](const RefPtr<CCurve2d>& c) {
                       const auto* arc = static_cast<const CArc2d*>(c.Get());
                       return DoubleIsEqual(arc->Radius(), first->Radius(), g_DistEpsilon) &&
                              CVec2IsEqual(arc->CenterPt(), first->CenterPt(), g_DistEpsilon);
                     });
}

bool GPipeHead::IsRectangle() const {
  if (m_sectionCurves.size() != 4 || !AllOfType(m_sectionCurves, kCurve2dLine)) return false;
  CVec2<double> t[4];
  for (int i = 0; i < 4; ++i) t[i] = m_sectionCurves[i]->StartVt();
  const double tol = g_AngleEpsilon;
  return (t[0] + t[2]).SquareLength() <= tol * tol && (t[1] + t[3]).SquareLength() <= tol * tol &&
         std::fabs(t[0] * t[1]) <= tol;
}

CVec2<double> GPipeHead::CalCenter() const {
  if (IsCircle() && !m_sectionCurves.empty())
    return static_cast<const CArc2d*>(m_sectionCurves.front().Get())->CenterPt();
  if (IsRectangle())
    return (m_sectionCurves[0]->StartPoint() + m_sectionCurves[2]->StartPoint()) * 0.5;
  return m_sectionBox.Center();
}

double GPipeHead::GetHeadSize() const {
  if (IsCircle() && !m_sectionCurves.empty())
    return 2 * static_cast<const CArc2d*>(m_sectionCurves.front().Get())->Radius();
  double size = 0;
  for (const RefPtr<CCurve2d>& c : m_sectionCurves) size = std::max(size, c->Length());
  return size;
}

}  // namespace ormo
