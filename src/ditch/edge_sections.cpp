#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/plane_curve3d.h"

namespace ormo {

namespace {

// The unit normal of the surface at the parameters nearest to p, turned to point upwards; false
// when p has no nearest parameters on the surface.
bool UpwardNormalNear(const CSurface& surface, const CVec3<double>& p, CVec3<double>& normal) {
  double u = 0, v = 0;
  if (!surface.GetNearestUV(p, u, v, g_DistEpsilon)) return false;
  normal = surface.GetNormal(u, v);
  if (normal.z < 0) normal = -normal;
  CVec3Normalize(normal, DBL_EPSILON);
  return true;
}

// The direction along the ditch within a face of upward normal N: n projected into the face,
// crossed with N.
CVec3<double> AlongDitchInFace(const CVec3<double>& N, const CVec3<double>& n) {
  CVec3<double> across = N ^ (n ^ N);
  CVec3Normalize(across, DBL_EPSILON);
  return across ^ N;
}

bool IsFinite(const CVec3<double>& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether |c| lies within g_DistEpsilon of 1, or is not a number.
bool NearlyOne(double c) { return !(std::fabs(c) < 1.0 - g_DistEpsilon); }

CVec3<double> PlanOf(const CVec3<double>& v) { return {v.x, v.y, 0}; }

// The position along the ditch of the midpoint of an edge's end points.
double MidpointAlong(const DitchValues& v, const CEdge& edge) {
  const CCurve3d* curve = edge.Curve();
  return v.Along((curve->StartPoint() + curve->EndPoint()) * 0.5);
}

}  // namespace

bool IsStraightCurve(const CCurve3d& curve) {
  if (curve.Type() == kCurve3dLine) return true;
  return curve.Type() == kCurve3dPlaneCurve &&
         static_cast<const CPlaneCurve3d&>(curve).GetCurve2d()->Type() == kCurve2dLine;
}

// ---------------------------------------------------------------------------------------------
// The call's values

DitchValues::DitchValues(const CVec2<double>& start, const CVec2<double>& end, double depth,
                         double coreWidth, double topMargin, double bottomMargin, double tolerance,
                         const CBrepBody& ground)
    : start(start),
      end(end),
      depth(depth),
      coreWidth(coreWidth),
      topMargin(topMargin),
      bottomMargin(bottomMargin),
      tolerance(tolerance),
      topWidth(coreWidth + 2 * topMargin),
      bottomWidth(coreWidth + 2 * bottomMargin),
      u(end - start) {
  length = CVec2Normalize(u, DBL_EPSILON);
  n = {-u.y, u.x, 0};
  box = ground.Box();
  diag = box.Diagonal();
}

double DitchValues::Along(const CVec3<double>& p) const {
  return (p.x - start.x) * u.x + (p.y - start.y) * u.y;
}

DitchPiece::DitchPiece(const DitchValues& values)
    : m_values(values),
      m_op(true, true, true, true),
      m_centre(NewAxisPlane(values.start, values.u, values.box)) {}

DitchPiece::~DitchPiece() { ReleaseObject(m_centre); }

// ---------------------------------------------------------------------------------------------
// Sections across ground edges

double DitchPiece::EdgeLateralExtent(const CCurve3d* curve) const {
  ExtremalPoint lowest, highest;
  if (!curve || !Curve3dExtremalPoints(curve, m_values.n, lowest, highest)) return 0.0;
  // n is horizontal: the values are the plan positions across the ditch.
  return std::fabs(lowest.value - highest.value);
}

bool DitchPiece::MakeEdgeSection(const CCurve3d* curve, const CSurface* s0, const CSurface* s1,
                                 DitchSectionRecord& section) const {
  CLine3d chord(curve->StartPoint(), curve->EndPoint());
  chord.Extend(m_values.length, true);
  chord.Extend(m_values.length, false);
  CCurvSurfIntersector intersector;
  intersector.SetDistEpsilon(m_values.tolerance);
  CCurvSurfInt* hits = nullptr;
  ScopeGuard clearHits([&] { CCurvSurfIntersector::ClearCurvSurfInt(hits); });
  intersector.Intersect(&chord, m_centre, &hits);
  if (!hits) return false;
  return BuildEdgeSection(hits->t, chord, s0, s1, section);
}

bool DitchPiece::BuildEdgeSection(double t, const CLine3d& chord, const CSurface* s0,
                                  const CSurface* s1, DitchSectionRecord& section) const {
  const DitchValues& v = m_values;
  // Across the ditch, pointing to its left.
  CVec3<double> e = chord.EndPoint() - chord.StartPoint();
  if (e * v.n < 0) e = -e;
  CVec3Normalize(e, DBL_EPSILON);
  const CVec3<double> Q = chord.GetPoint(t);
  double tw = v.topWidth;
  double bw = v.bottomWidth;

  CVec3<double> N0{0, 0, 0}, N1{0, 0, 0}, L0{0, 0, 0}, L1 = kWorldUp;
  if (s0) {
    if (!UpwardNormalNear(*s0, Q, N0)) return false;
    L0 = AlongDitchInFace(N0, v.n);
  }
  if (s1) {
    if (!UpwardNormalNear(*s1, Q, N1)) return false;
    L1 = AlongDitchInFace(N1, v.n);
  }
  CVec3<double> N = N0 + N1;
  CVec3Normalize(N, DBL_EPSILON);
  const CVec3<double> A = e ^ N;  // the normal of the section's plane

  // The widths are plan widths across the ditch: a chord that crosses the ditch at a slant in
  // plan, or rises across it, is longer than the strip is wide by 1 / sin of its angle.
  const double cosL0 = s0 ? VectorCosine(L0, kWorldUp) : -1.0;
  const CVec3<double>& L = std::fabs(cosL0) <= std::fabs(VectorCosine(L1, kWorldUp)) ? L0 : L1;
  const double c = VectorCosine(PlanOf(L), PlanOf(e));
  const double c2 = VectorCosine(e, kWorldUp);
  // A chord along the ditch or straight up has no width across it.
  if (NearlyOne(c) || NearlyOne(c2)) return false;
  if (!DoubleIsEqual(std::fabs(c), 0.0, g_DistEpsilon)) {
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    tw /= s;
    bw /= s;
  }
  if (!DoubleIsEqual(std::fabs(c2), 0.0, g_DistEpsilon)) {
    const double s = std::sqrt(std::max(0.0, 1 - c2 * c2));
    tw /= s;
    bw /= s;
  }

  // The depth is measured along the faces' mean normal: on an edge between two faces it grows
  // by the angle between a face and the mean, and it is carried down the section's plane along D,
  // the steepest direction in that plane.
  double dd = v.depth;
  if (s0 && s1) dd = v.depth / std::fabs(VectorCosine(N0, N));
  CVec3<double> D = v.n ^ A;
  CVec3Normalize(D, DBL_EPSILON);
  if (D.z < 0) D = -D;
  const double c4 = VectorCosine(D, N);
  if (std::fabs(1 - std::fabs(c4)) > 0.0001) dd /= std::fabs(c4);

  CCoord3<double> frame;
  frame.origin = Q;
  frame.Y = N;
  frame.Z = e ^ N;
  CVec3Normalize(frame.Z, DBL_EPSILON);
  frame.X = frame.Y ^ frame.Z;
  CVec3Normalize(frame.X, DBL_EPSILON);

  const CVec3<double> points[4] = {Q + e * (tw / 2), Q - e * (tw / 2), Q - e * (bw / 2) - D * dd,
                                   Q + e * (bw / 2) - D * dd};
  DitchSectionRecord made;
  made.frame = frame;
  made.fixed = true;
  for (int k = 0; k < 4; ++k) {
    const CVec3<double> d = points[k] - Q;
    made.corners[k] = {d * frame.X, d * frame.Y};
    if (!std::isfinite(made.corners[k].x) || !std::isfinite(made.corners[k].y)) return false;
  }
  if (!IsFinite(frame.origin) || !IsFinite(frame.X) || !IsFinite(frame.Y) || !IsFinite(frame.Z))
    return false;
  section = made;
  return true;
}

std::pair<bool, bool> DitchPiece::BoundaryRunFlags(std::vector<BoundaryEdge>& edges) const {
  std::stable_sort(edges.begin(), edges.end(),
                   [this](const BoundaryEdge& a, const BoundaryEdge& b) {
                     return MidpointAlong(m_values, *a.edge) < MidpointAlong(m_values, *b.edge);
                   });
  // Whether the edges from `from` on (stepping by `step`, stopping before `stop`) belong to one
  // face until they span the top width.
  auto oneFaceRun = [&](int from, int stop, int step) {
    bool same = true;
    double sum = 0;
    const int face = edges[from].edge->GetFaceIndex(0);
    for (int i = from; i != stop; i += step) {
      sum += edges[i].extent;
      if (edges[i].edge->GetFaceIndex(0) != face) same = false;
      if (std::fabs(sum - m_values.topWidth) <= 0.1) break;
    }
    return same;
  };
  if (edges.empty()) return {true, true};
  const int count = static_cast<int>(edges.size());
  return {oneFaceRun(0, count, 1), oneFaceRun(count - 1, 0, -1)};
}

DitchSectionRow DitchPiece::CollectEdgeSections(const CBrepBody& work,
                                                SectionPointBuckets& buckets) const {
  const DitchValues& v = m_values;
  DitchSectionRow row;
  std::vector<BoundaryEdge> boundary;
  for (int i = 0; i < work.EdgeCount(); ++i) {
    CEdge* edge = work.GetEdge(i);
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    if (!curve) continue;
    const bool straight = IsStraightCurve(*curve);
    const double extent = EdgeLateralExtent(curve);
    if (edge->GetFaceIndex(0) < 0 || edge->GetFaceIndex(1) < 0) {
      if (extent > g_DistEpsilon) boundary.push_back({edge, extent});
      // A boundary edge that does not reach the centre plane gives no section.
      CCurvSurfIntersector intersector;
      intersector.SetDistEpsilon(v.tolerance);
      CCurvSurfInt* hits = nullptr;
      ScopeGuard clearHits([&] { CCurvSurfIntersector::ClearCurvSurfInt(hits); });
      intersector.Intersect(curve, m_centre, &hits);
      if (!hits) continue;
    }
    if (extent < v.tolerance) continue;
    // A straight edge across the whole strip gives a clean section.
    const bool full = straight && DoubleIsEqual(extent, v.topWidth, 1.0);
    CFace* f0 = edge->GetFace(0);
    CFace* f1 = edge->GetFace(1);
    DitchSectionRecord section;
    if (!MakeEdgeSection(curve, f0 ? f0->Surface() : nullptr, f1 ? f1->Surface() : nullptr,
                         section))
      continue;
    section.split = full;
    section.edge = edge;
    AddSectionRecord(buckets, row, section);
  }
  if (row.size() < 2) return row;

  std::stable_sort(row.begin(), row.end(),
                   [&v](const DitchSectionRecord& a, const DitchSectionRecord& b) {
                     return MidpointAlong(v, *a.edge) < MidpointAlong(v, *b.edge);
                   });
  const std::pair<bool, bool> runs = BoundaryRunFlags(boundary);
  row.front().split = runs.first;
  row.back().split = runs.second;
  return row;
}

}  // namespace ormo
