// GArchiBodyBuilder::TrapezoidFlight and its section helper GFlightHelper: a straight stair
// flight over a trapezoidal footprint, the step profile extruded across the width between the
// vertical planes on the two side edges.
#include "archi/straight_flight.h"

#include <cfloat>
#include <cmath>

#include "archi/flight_limits.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

bool IsFinite(const CCoord3<double>& f) {
  return IsFinite(f.origin) && IsFinite(f.X) && IsFinite(f.Y) && IsFinite(f.Z);
}

// A footprint point (x, y) lifted onto the plane of frame f, and a footprint difference.
V3 LiftPoint(const CCoord3<double>& f, const V2& p) { return f.origin + f.X * p.x + f.Y * p.y; }
V3 LiftVector(const CCoord3<double>& f, const V2& d) { return f.X * d.x + f.Y * d.y; }

}  // namespace

GFlightHelper::GFlightHelper() = default;

GFlightHelper::~GFlightHelper() = default;

bool GFlightHelper::AreOppositeEdgesParallel(const V2& a0, const V2& a1, const V2& b0,
                                             const V2& b1) {
  V2 u = a1 - a0;
  V2 v = b0 - b1;
  CVec2Normalize(u, DBL_EPSILON);
  CVec2Normalize(v, DBL_EPSILON);
  return std::fabs(u.x * v.y - u.y * v.x) < g_ParallelEpsilon && u * v > g_DistEpsilon;
}

bool GFlightHelper::GetTrapezoidCorners(CPolygon* footprint, V2 corners[4], int startEdge) {
  if (!footprint || footprint->LoopCount() < 1) return false;
  const CLoop* loop = footprint->GetLoop(0);
  if (!loop || loop->CoedgeCount() != 4) return false;
  V2 p[4];
  for (int i = 0; i < 4; ++i) {
    const CCurve2d* curve = loop->GetCoedge(i)->Curve();
    if (!curve) return false;
    p[i] = curve->StartPoint();
  }
  const bool a = AreOppositeEdgesParallel(p[0], p[1], p[2], p[3]);  // edges 0 and 2
  const bool b = AreOppositeEdgesParallel(p[3], p[0], p[1], p[2]);  // edges 3 and 1
  // The first corner of the start edge: edge 0 or 2 when that pair is parallel and asked for
  // (or the only pair), else edge 3 when asked for, else edge 1.
  int first;
  if (a && startEdge == 0)
    first = 0;
  else if (a && startEdge == 2)
    first = 2;
  else if (a && !b)
    first = 0;
  else if (b && startEdge == 3)
    first = 3;
  else if (b)
    first = 1;
  else
    return false;
  for (int i = 0; i < 4; ++i) corners[i] = p[(first + i) % 4];
  return true;
}

CPolygon* GFlightHelper::CreateStepProfile(double run, double height, int n, double tread,
                                           double riser, double thickness) {
  CPolygon* profile = new CPolygon;
  CLoop* loop = profile->GetLoop(profile->AddLoop());
  if (!loop) {
    profile->Free();
    return nullptr;
  }
  auto add = [loop](const V2& p, const V2& q) { loop->AddCurve(new CLine2d(p, q), false); };
  add({0, -thickness}, {run, height - thickness});  // the underside
  add({run, height - thickness}, {run, height});    // the top end
  V2 corner{run, height};
  for (int k = 0; k < n; ++k) {
    const V2 back = corner - V2{tread, 0};
    add(corner, back);  // tread k from the top
    corner = back;
    if (k + 1 == n) break;
    const V2 down = corner - V2{0, riser};
    add(corner, down);  // the riser under it
    corner = down;
  }
  add(corner, {0, -thickness});  // the lowest riser and the slab's end
  return profile;
}

bool GFlightHelper::InitFlight(CPolygon* footprint, CPlane* plane, double thickness, double riser,
                               double height, int startEdge, bool verticalThickness,
                               bool topTreadOutside) {
  if (!footprint || !plane) return false;
  if (!(thickness >= 1.0) || !(riser >= 1.0) || !(riser <= height)) return false;
  // Within the modeling range: the sizes, the plane's origin and the footprint.
  if (!IsModelSize(thickness) || !IsModelSize(height) || !IsModelBox(footprint->Box()))
    return false;
  const CCoord3<double> planeFrame = plane->GetCoordinate();
  if (!IsFinite(planeFrame) || !IsModelPoint(planeFrame.origin)) return false;
  if (!((plane->GetNormal() - kWorldUp).SquareLength() <= g_DistEpsilon * g_DistEpsilon))
    return false;

  V2 c[4];
  if (!GetTrapezoidCorners(footprint, c, startEdge)) return false;
  // F: the foot of the perpendicular from c0 on the far edge's line; the run is |c0 - F|.
  const V2 far = c[3] - c[2];
  const V2 foot = c[2] + far * (((c[0] - c[2]) * far) / far.SquareLength());
  const double length = (c[0] - foot).Length();
  if (!(length >= 1e-12)) return false;

  // A quotient within 1e-12 below a whole number counts as that number.
  const double quotient = height / riser;
  if (!(quotient <= kMaxFlightTreads)) return false;
  int n = static_cast<int>(quotient);
  const double below = quotient - n - 1;
  if (below >= -1e-12 && below <= 1e-12) ++n;
  if (n < 1 || (topTreadOutside && n < 2)) return false;

  const double h = height / n;
  const double g = topTreadOutside ? length / (n - 1) : length / n;
  const double run = topTreadOutside ? n * g : length;
  double t = thickness;
  // The thickness across the underside turned into the vertical thickness.
  if (!verticalThickness) t = t * std::sqrt(run * run + height * height) / run;

  CPolygon* profile = CreateStepProfile(run, height, n, g, h, t);
  if (!profile) return false;

  CCoord3FromOriginXY(m_frame, LiftPoint(planeFrame, c[0]), LiftVector(planeFrame, foot - c[0]),
                      planeFrame.Z);
  // The vertical planes on the side edges c3 -> c0 and c1 -> c2.
  CCoord3<double> sides[2];
  CCoord3FromOriginXY(sides[0], LiftPoint(planeFrame, c[0]), LiftVector(planeFrame, c[3] - c[0]),
                      planeFrame.Z);
  CCoord3FromOriginXY(sides[1], LiftPoint(planeFrame, c[1]), LiftVector(planeFrame, c[2] - c[1]),
                      planeFrame.Z);
  for (int i = 0; i < 2; ++i) {
    if (m_planes[i]) m_planes[i]->Free();
    m_planes[i] = new CPlane;
    m_planes[i]->SetCoordinate(sides[i]);
  }
  // The profile is carried across the width, so the projection runs along the flight frame's
  // Z into each side plane's coordinates (on a side edge that is not perpendicular to the start
  // edge an orthogonal projection would shorten the run).
  for (int i = 0; i < 2; ++i) {
    const CCoord3<double> carry(sides[i].origin, sides[i].X, sides[i].Y, m_frame.Z);
    SetPolygon(i, ProjectPolygon(m_frame, profile, carry));
  }
  profile->Free();
  return m_polygons[0] && m_polygons[1];
}

CSurface* GFlightHelper::CreateSideSurface(CCurve2d* curve0, CCurve2d* curve1, double corners[8]) {
  if (!curve0 || !curve1 || !m_planes[0] || !m_planes[1]) return nullptr;
  CCurve2d* directrix =
      OrientProjectCurve2d(m_planes[0]->GetCoordinate(), curve0, m_frame, m_frame.Z, true);
  if (!directrix) return nullptr;
  const CInterval<double> range = directrix->GetRange();
  auto across = [this](const V3& p) { return (p - m_frame.origin) * m_frame.Z; };
  const double a0 = across(m_planes[0]->GetPoint(curve0->StartPoint()));
  const double a1 = across(m_planes[0]->GetPoint(curve0->EndPoint()));
  const double b0 = across(m_planes[1]->GetPoint(curve1->StartPoint()));
  const double b1 = across(m_planes[1]->GetPoint(curve1->EndPoint()));
  CCylinder::CylinderStru record;
  record.X = m_frame.X;
  record.Y = m_frame.Y;
  record.Z = m_frame.Z;
  record.origin = m_frame.origin;
  // The union of the four heights: section 1 lies beyond section 0 along Z for a footprint
  // running counter-clockwise and before it for one running clockwise.
  record.rangeV = {std::fmin(std::fmin(a0, a1), std::fmin(b0, b1)),
                   std::fmax(std::fmax(a0, a1), std::fmax(b0, b1))};
  CCylinder* surface = new CCylinder(record, directrix);
  directrix->Free();
  const double uv[8] = {range.low, a0, range.high, a1, range.high, b1, range.low, b0};
  for (int k = 0; k < 8; ++k) corners[k] = uv[k];
  return surface;
}

CCurve3d* GFlightHelper::CreateSideEdgeCurve(const V3& p, const V3& q) { return new CLine3d(p, q); }

CBody* GArchiBodyBuilder::TrapezoidFlight(CPolygon* footprint, CPlane* plane, double thickness,
                                          double riser, double height, int startEdge,
                                          bool verticalThickness, bool topTreadOutside) {
  GFlightHelper helper;
  if (!helper.InitFlight(footprint, plane, thickness, riser, height, startEdge, verticalThickness,
                         topTreadOutside))
    return nullptr;
  // The builder's tag-suppression flag and its helper slot are the caller's state: both are
  // put back on every exit, so the helper on this stack never stays installed and a later
  // call on the builder records tags as before.
  const bool suppressed = IsTagSuppressed();
  GBodyHelper* formerHelper = Helper();
  ScopeGuard restore([&] {
    SetTagSuppressed(suppressed);
    SetHelper(formerHelper);
  });
  SetHelper(&helper);
  SetTagSuppressed(false);
  CBrepBody* body = ExtrudeStraight();
  if (!body || !footprint->IsRectangle(g_AngleEpsilon)) return body;
  // A rectangular footprint gives the kernel's primitive form of the body, without tags.
  SetTagSuppressed(true);
  m_faceTags.clear();
  CBody* primitive = body->CreatePrimitiveBody();
  body->Free();
  return primitive;
}

}  // namespace ormo
