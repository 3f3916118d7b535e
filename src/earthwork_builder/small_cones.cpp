// GEarthworkSlopeBuilder: small cones. An arc that bulges to the left of its chord and whose
// cone closes below the top (radius at most its offset), or on loop 0 is pinched off by the
// slope faces of its two line neighbours below the top, would leave the skeleton a collapsing
// strip of facets. Before the skeleton runs, such an arc becomes its chord in the working loop
// and a record of m_smallCones; after the loop's body is finished, the arc's cone is built as a
// solid, trimmed at reflex corners by the neighbours' slopes and subtracted from loop 0's body
// or united with a hole's.

#include <cmath>

#include "earthwork_builder/builder_internal.h"
#include "earthwork_builder/cone_solids.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

namespace {

// Tolerance of the small cones' cuts and Booleans (mm).
constexpr double kSmallConeTolerance = 0.01;

CVec3<double> AtHeight(const CVec2<double>& p, double z) { return {p.x, p.y, z}; }

// The higher end of the curve along which the cone meets the line neighbour's slope face and
// which passes through q; false without one.
bool MeetingHeight(const CBevel& cone, const CCurve2d& line, double beta, bool movesRight,
                   const CVec3<double>& q, double& z) {
  CPlane* plane = LineSlopeFace(line, beta, movesRight);
  ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
  if (!plane) return false;
  CSurfSurfIntersector intersector;
  CSurfSurfInt* list = nullptr;
  intersector.Intersect(&cone, plane, &list);
  ScopeGuard clearList([&list] { CSurfSurfIntersector::ClearSurfSurfInt(list); });
  if (!list || list->kind != 0) return false;
  const CCurve3d* curve = CurveThroughPoint(list, q);
  if (!curve) return false;
  z = std::fmax(curve->StartPoint().z, curve->EndPoint().z);
  return true;
}

// The result of a Boolean or cut replaces `solid` when there is one; the result is released.
void ReplaceBy(CBrepBody*& solid, CBrepBody* result) {
  if (!result) return;
  CBrepBody* replaced = result->CreateBrepBody(false);
  ReleaseObject(result);
  if (!replaced) return;
  ReleaseObject(solid);
  solid = replaced;
}

// The cone solid cut back to the part beyond a neighbour's slope face, so that it takes nothing
// from the neighbour's own slope. outer: loop 0; sense: the loop's ClockSign.
void TrimByNeighbour(const CCurve2d& neighbour, double beta, bool outer, int sense, double height,
                     CBooleanOperate& op, CBrepBody*& cone) {
  if (neighbour.Type() == kCurve2dLine) {
    CPlane* plane = LineSlopeFace(neighbour, beta, FaceMovesRight(outer, sense));
    ScopeGuard releasePlane([&plane] { ReleaseObject(plane); });
    if (!plane) return;
    if (outer) plane->Flip();
    CBrepBody* part = nullptr;
    if (op.SplitPositiveBody(plane, cone, part)) ReplaceBy(cone, part);
    return;
  }
  if (neighbour.Type() != kCurve2dArc) return;
  // An arc neighbour's face moves to the same side as a line's: towards its centre (it narrows)
  // when the centre lies on that side, away from it (it widens) otherwise. Its radius changes by
  // |s| over H, closing at H r / |s| = r / tan(beta).
  const CArc2d& arc = static_cast<const CArc2d&>(neighbour);
  const CVec2<double> c = arc.CenterPt();
  const double r = arc.Radius();
  const bool narrows = (arc.ClockSign() == -1) == FaceMovesRight(outer, sense);
  GBodyBuilder builder(true, true);
  CBrepBody* tool = nullptr;
  if (kPi / 2 - beta >= kVerticalNeighbourAngle)
    tool = builder.TruncedConeBody(AtHeight(c, 0), r, AtHeight(c, height), r);
  else if (narrows)
    tool = builder.ConeBody(AtHeight(c, 0), AtHeight(c, r / std::tan(beta)), r);
  else
    tool = builder.TruncedConeBody(AtHeight(c, height), std::tan(beta) * height + r, AtHeight(c, 0),
                                   r);
  ScopeGuard releaseTool([&tool] { ReleaseObject(tool); });
  if (!tool) return;
  // The neighbour's own region (loop 0's material, a hole's void) is the inside of the tool
  // where the arc is convex to it, the outside where it is concave: the cone keeps what lies
  // outside that region.
  const bool regionInside = outer ? !narrows : narrows;
  ReplaceBy(cone, regionInside ? op.Subtract(cone, tool, 0) : op.Intersect(cone, tool, 0));
}

}  // namespace

void GEarthworkSlopeBuilder::CollectSmallConeInfo(int loop) {
  CLoop* current = m_curLoop;
  if (!current || loop < 0 || loop >= static_cast<int>(m_loopSlopes.size())) return;
  std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(loop)];
  const int n = current->CoedgeCount();
  if (static_cast<int>(slopes.size()) != n) return;
  // The closed-form loops build their arcs themselves.
  if (ShapeOfLoop(*current) != ClosedFormShape::kOther) return;
  bool allZero = true;
  for (double s : slopes) allZero = allZero && DoubleIsEqual(s, 0.0, g_DistEpsilon);
  if (allZero) return;

  const double eps = g_DistEpsilon;
  for (int j = 0; j < n; ++j) {
    CCoedge* coedge = current->GetCoedge(j);
    const CCurve2d* curve = coedge->Curve();
    if (!curve || curve->Type() != kCurve2dArc || !BulgesLeft(*curve)) continue;
    const CArc2d& arc = *static_cast<const CArc2d*>(curve);
    const double s = std::fabs(slopes[static_cast<std::size_t>(j)]);
    if (s < eps) continue;
    const bool outer = loop == 0;
    // A hole's arc qualifies when its cone closes and it spans at least a half circle.
    const bool small = outer ? IsSmallOuterArc(j, arc, s)
                             : arc.Radius() - s <= eps && std::fabs(arc.RotateAngle()) >= kPi - eps;
    if (!small) continue;

    smallConeInfo record;
    record.arc = static_cast<CArc2d*>(arc.Clone());
    record.offset = s;
    record.angle = std::fabs(std::atan(m_height / s));
    record.unite = outer ? 0 : 1;
    record.loopIndex = loop;
    record.coedgeIndex = j;
    m_smallCones.push_back(record);

    // The chord takes the slope of a line neighbour, so that it continues that neighbour's face.
    double chordSlope = s;
    if (outer) {
      const CCurve2d* prev = current->GetCurve((j + n - 1) % n);
      const CCurve2d* next = current->GetCurve((j + 1) % n);
      if (prev && prev->Type() == kCurve2dLine)
        chordSlope = slopes[static_cast<std::size_t>((j + n - 1) % n)];
      else if (next && next->Type() == kCurve2dLine)
        chordSlope = slopes[static_cast<std::size_t>((j + 1) % n)];
    }
    coedge->SetCurve(new CLine2d(arc.StartPoint(), arc.EndPoint()));
    slopes[static_cast<std::size_t>(j)] = chordSlope;
  }
}

// Loop 0: the arc's cone closes at or below the top, or both neighbours are lines whose slope
// faces meet the cone strictly between the bottom and the top.
bool GEarthworkSlopeBuilder::IsSmallOuterArc(int coedge, const CArc2d& arc, double offset) {
  const double eps = g_DistEpsilon;
  if (arc.Radius() - offset <= eps) return true;
  const int n = m_curLoop->CoedgeCount();
  const std::vector<double>& slopes = m_loopSlopes[0];
  const int p = (coedge + n - 1) % n;
  const int q = (coedge + 1) % n;
  const CCurve2d* prev = m_curLoop->GetCurve(p);
  const CCurve2d* next = m_curLoop->GetCurve(q);
  // A neighbour arc never makes the arc small, whatever its cone meets.
  if (!prev || !next || prev->Type() != kCurve2dLine || next->Type() != kCurve2dLine) return false;

  CBevel* cone = ArcConeSurface(arc, std::fabs(std::atan(m_height / offset)), m_height);
  ScopeGuard releaseCone([&cone] { ReleaseObject(cone); });
  if (!cone) return false;
  const bool movesRight = FaceMovesRight(true, m_curLoop->ClockSign());
  const auto beta = [&](int k) { return std::atan(std::fabs(slopes[k]) / m_height); };
  double z1 = 0;
  double z2 = 0;
  if (!MeetingHeight(*cone, *prev, beta(p), movesRight, AtHeight(arc.StartPoint(), 0), z1) ||
      !MeetingHeight(*cone, *next, beta(q), movesRight, AtHeight(arc.EndPoint(), 0), z2))
    return false;
  return std::fabs(z1) >= eps && std::fabs(z2) >= eps && m_height - z1 > eps && m_height - z2 > eps;
}

bool GEarthworkSlopeBuilder::HandleSmallCones(CBrepBody*& body) {
  if (!body) return true;
  CBooleanOperate op(true, true, true, true);
  op.SetDistEpsilon(kSmallConeTolerance);
  for (const smallConeInfo& record : m_smallCones) {
    if (!record.arc) continue;
    CBrepBody* cone = SmallConeSolid(record, *body);
    ScopeGuard releaseCone([&cone] { ReleaseObject(cone); });
    if (!cone) continue;
    TrimSmallCone(record, cone, op);
    ReplaceBy(body, record.unite == 0 ? op.Subtract(body, cone, 0) : op.Unite(body, cone, 0));
  }
  return true;
}

// The arc's cone: narrowing to its apex at tan(angle) r above the bottom, or widening by
// 1 / tan(angle) per unit of height over the body's height.
CBrepBody* GEarthworkSlopeBuilder::SmallConeSolid(const smallConeInfo& record,
                                                  const CBrepBody& body) const {
  const CArc2d& arc = *record.arc;
  const CVec2<double> c = arc.CenterPt();
  const double r = arc.Radius();
  const double tanAlpha = std::tan(std::fabs(record.angle));
  const int sense = m_curLoop ? m_curLoop->ClockSign() : 1;
  const bool narrows =
      (sense == -1 && arc.ClockSign() == -1) || (sense != -1 && arc.ClockSign() != 1);
  GBodyBuilder builder(true, true);
  if (narrows) return builder.ConeBody(AtHeight(c, 0), AtHeight(c, tanAlpha * r), r);
  const CBox3<double> box = body.Box();
  const double dz = box.max.z - box.min.z;
  return builder.TruncedConeBody(AtHeight(c, dz), r + dz / tanAlpha, AtHeight(c, 0), r);
}

// The cone cut by the slope of each neighbour across a reflex corner, read from the prepared
// polygon (whose coedge still carries the arc). Nothing is trimmed when the prepared loop no
// longer matches the working one: coedges removed from the working loop only (its slope list
// is then shorter), an index out of range, or a coedge that does not carry the record's arc.
void GEarthworkSlopeBuilder::TrimSmallCone(const smallConeInfo& record, CBrepBody*& cone,
                                           CBooleanOperate& op) const {
  const int i = record.loopIndex;
  const int j = record.coedgeIndex;
  if (!m_polygon || i < 0 || i >= m_polygon->LoopCount() ||
      i >= static_cast<int>(m_loopSlopes.size()))
    return;
  const CLoop* loop = m_polygon->GetLoop(i);
  const std::vector<double>& slopes = m_loopSlopes[static_cast<std::size_t>(i)];
  const int n = loop ? loop->CoedgeCount() : 0;
  if (n != static_cast<int>(slopes.size()) || j < 0 || j >= n) return;
  const CCurve2d* own = loop->GetCurve(j);
  const CCurve2d* prev = loop->GetCurve((j + n - 1) % n);
  const CCurve2d* next = loop->GetCurve((j + 1) % n);
  if (!own || !prev || !next || own->Type() != kCurve2dArc) return;
  const CArc2d& arc = *static_cast<const CArc2d*>(own);
  if (!CVec2IsEqual(arc.CenterPt(), record.arc->CenterPt(), g_DistEpsilon) ||
      !DoubleIsEqual(arc.Radius(), record.arc->Radius(), g_DistEpsilon))
    return;

  const bool outer = i == 0;
  const int sense = loop->ClockSign();
  const auto beta = [&](int k) {
    return std::atan(std::fabs(slopes[static_cast<std::size_t>(k)]) / m_height);
  };
  if (IsReflexCorner(*prev, *own, outer))
    TrimByNeighbour(*prev, beta((j + n - 1) % n), outer, sense, m_height, op, cone);
  if (IsReflexCorner(*own, *next, outer))
    TrimByNeighbour(*next, beta((j + 1) % n), outer, sense, m_height, op, cone);
}

}  // namespace ormo
