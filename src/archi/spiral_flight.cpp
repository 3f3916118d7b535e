// GArchiBodyBuilder::SpiralFlight and its generator GSpiralFlightHelper: the layout of the
// treads and the face-by-face assembly of the flight's body.
#include "archi/spiral_flight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "archi/flight_limits.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The frame at (cx, cy, z) whose X points at the angle theta turned in the sense s.
CCoord3<double> TurnedFrame(double cx, double cy, double z, double theta, int s) {
  // The signed angle is s * theta. The cosine is even, so the turning sense shows up in the sine
  // terms alone, and Y = Z x X holds for both senses. A clockwise flight therefore still gets a
  // right-handed frame, and its turn has to be passed on separately as a direction.
  const double c = std::cos(theta), sn = std::sin(theta);
  return CCoord3<double>({cx, cy, z}, {c, s * sn, 0}, {-s * sn, c, 0}, {0, 0, 1});
}

// Only the placement and the height range above the frame's origin are set here. The curve the
// wall stands on is given to the CCylinder constructor, so one record serves both the inner and
// the outer wall of a tread.
CCylinder::CylinderStru SideRecord(const CCoord3<double>& frame, double v0, double v1) {
  CCylinder::CylinderStru record;
  record.X = frame.X;
  record.Y = frame.Y;
  record.Z = frame.Z;
  record.origin = frame.origin;
  record.rangeV = {v0, v1};
  return record;
}

// Callers pass end = radius * angle, so the parameter is the arc length measured at the start
// radius, and growth is the radius gained per unit of it. With radius 1000, an angle of 0.5 and
// growth 0.2, the parameter runs to 500 and the radius ends at 1100.
CSpiralLine2d* PlanSpiral(double radius, double end, int s, double growth) {
  CSpiralLine2d::SpiralLine2dStru record;
  record.centre = {0, 0};
  record.xAxis = {1, 0};
  record.yAxis = {0, 1};
  record.startRadius = radius;
  record.startParam = 0;
  record.endParam = end;
  record.direction = s;
  record.growth = growth;
  return new CSpiralLine2d(record);
}

// The parameter is the same as in PlanSpiral, so rise is the height gained per unit of it. A climb
// of 150 over an end of 500 is passed as 0.3. Keeping the two parameters equal lets a helix be
// drawn as a straight line on the wall over its plan spiral.
CSpiralLine* Helix(const CCoord3<double>& frame, double radius, double end, int s, double rise,
                   double growth) {
  CSpiralLine::SpiralLineStru record;
  record.frame = frame;
  record.radius = radius;
  record.startT = 0;
  record.endT = end;
  record.sign = s;
  record.rise = rise;
  record.radiusRate = growth;
  return new CSpiralLine(record);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layout

GSpiralFlightHelper::GSpiralFlightHelper(const V2& centre, double width, double thickness,
                                         double startRadius, double endRadius, double angle,
                                         double bottom, double top, bool clockwise, int riser,
                                         bool footBlock, bool verticalThickness, FaceTagMap* tags)
    : m_tags(tags) {
  const double w = width, t = thickness, rS = startRadius, rE = endRadius;
  // Each size test is written as a negated comparison so that a NaN fails it. A NaN angle still
  // gets through, since NaN != 0 holds, and so do infinite sizes; the finiteness test that follows
  // stops those.
  if (!(angle != 0) || !(w > 0) || !(t > 0) || !(rS > 0) || !(rE > 0) || !(bottom < top) ||
      !(riser > 0))
    return;
  if (!AllFinite({centre.x, centre.y, w, t, rS, rE, angle, bottom, top})) return;
  // Within the modeling range: the centre, the elevations, the sizes and the outer radius.
  if (!IsModelPoint(centre) || !IsModelCoordinate(bottom) || !IsModelCoordinate(top) ||
      !IsModelSize(top - bottom) || !IsModelSize(w) || !IsModelSize(t) || !IsModelSize(rS) ||
      !IsModelSize(rE) || !IsModelSize(std::max(rS, rE) + w))
    return;

  // Set once the inputs have passed, and withdrawn below if the layout cannot be made. BuildBody
  // returns null without it.
  m_valid = true;
  m_footBlock = footBlock;
  m_clockwise = clockwise;
  double A = angle;
  // A negative angle is the same sweep in the opposite sense. An angle of -2 with clockwise false
  // becomes A = 2 turning clockwise, so everything below can count on A > 0 and leave the
  // direction to s.
  if (angle < 0) {
    A = -angle;
    m_clockwise = !m_clockwise;
  }
  const int s = m_clockwise ? -1 : 1;
  // Growth per unit of arc at the start radius, so rS * k is the radius gained per radian. With rS
  // = 1000, rE = 1500 and A = 2.5, k is 0.2 and the inner edge gains 200 per radian, or 500 over
  // the flight. It is negative when the flight narrows.
  const double k = (rE - rS) / (A * rS);
  const double H = top - bottom;

  if (verticalThickness) {
    m_tv = t;
  } else {
    // The thickness across the walking line's pitch, half way across the tread.
    const double rM = w / 2 + rS;
    CSpiralLine* walking =
        Helix(CCoord3<double>({centre.x, centre.y, bottom - t}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
              rM, rM * A, s, H / (rM * A), k);
    const double L = walking->Length();
    walking->Free();
    // H / L is the sine of the slope, so the root is its cosine and the slab is measured
    // vertically instead of square to the slope. With H = 3 and L = 5 the cosine is 0.8, and a
    // thickness of 0.2 becomes 0.25. A slope too steep for the root gives an infinity or a NaN,
    // which the finiteness test on m_tv below refuses.
    m_tv = t / std::sqrt(1 - (H / L) * (H / L));
  }

  // The rise over the nominal riser to the nearest whole number, halves going up. A rise below
  // half a riser gives no tread and a flight of nothing: refused, as is an unbounded count.
  const double count = std::floor(((H / riser) * 10 + 5) / 10);
  if (!(count >= 1) || !(count <= kMaxFlightTreads) || !std::isfinite(m_tv)) {
    m_valid = false;
    return;
  }
  // The count is converted after its upper bound has been checked, because converting a double
  // that does not fit an int is undefined. A rise of 3000 over a riser of 170 gives 17.65, hence
  // 18 treads with an actual riser h of 166.67.
  m_treads = static_cast<int>(count);
  const int N = m_treads;
  const double h = H / N;
  const double alpha = A / N;

  // A flight of a full turn or more must leave room for a riser and the slab under the turn
  // above.
  if (m_tv + h > (H / A) * 2 * kPi && 2 * kPi - A <= g_AngleEpsilon) {
    // The room available is the rise per full turn, H / A * 2 pi. A flight of two turns rising
    // 6000 has 3000 per turn, so it is refused when the riser and slab together exceed 3000.
    m_valid = false;
    return;
  }

  // Each tread's frame sits on its soffit, one slab thickness below the foot of its riser. With
  // bottom = 0, m_tv = 200 and h = 150, the first frame is at -200 and its tread at -200 + 150 +
  // 200 = 150. The last tread therefore comes out at top.
  const double z0 = bottom - m_tv;
  double z = z0;
  m_steps.reserve(N);
  for (int i = 0; i < N; ++i) {
    const CCoord3<double> frame = TurnedFrame(centre.x, centre.y, z, i * alpha, s);
    // The growth has to be restated for each tread, as its parameter is measured at its own inner
    // radius. With rS = 1000, k = 0.2 and alpha = 0.5 the radii run 1000, 1100, 1200. The second
    // tread's ki is 100 / (1100 * 0.5) = 0.1818, which over its length of 550 gives back the 100
    // needed to meet the third.
    const double ri = rS + i * alpha * rS * k;
    const double next = rS + (i + 1) * alpha * rS * k;
    const double ki = (next - ri) / (ri * alpha);
    m_steps.emplace_back();
    MakeStep(frame, ri, ki, w, h, m_tv, alpha, s, m_steps.back());
    z += h;
  }

  // The foot block: one tread angle before the start, its inner edge reaching rS there.
  const double rF = rS / (alpha * k + 1);
  // The outer edge has to gain the same radius as the inner one, rF * k * alpha, over its longer
  // length alpha * RF, hence its growth of rF * k / RF. With rS = 1000 and alpha * k = 0.1, rF is
  // 909.09 and both edges gain 90.91. The divisor alpha * k + 1 stays positive because rE is
  // positive and there is at least one tread.
  const double RF = w + rF;
  // A turn of 2 pi - alpha is one tread angle back from the start, so the block's end falls at
  // angle zero, on the first tread's start edges. Its height range from z0 to z0 + m_tv matches
  // the slab's thickness there and puts its top at bottom.
  const CCoord3<double> foot = TurnedFrame(centre.x, centre.y, z0, 2 * kPi - alpha, s);
  m_footSide = SideRecord(foot, 0, m_tv);
  m_footInnerPlan = PlanSpiral(rF, rF * alpha, s, k);
  m_footOuterPlan = PlanSpiral(RF, alpha * RF, s, rF * k / RF);
  const V3 lift{0, 0, m_tv};
  m_footInnerBottom = new CPlaneCurve3d(foot.origin, foot.X, foot.Y, m_footInnerPlan);
  m_footOuterBottom = new CPlaneCurve3d(foot.origin, foot.X, foot.Y, m_footOuterPlan);
  m_footInnerTop = new CPlaneCurve3d(foot.origin + lift, foot.X, foot.Y, m_footInnerPlan);
  m_footOuterTop = new CPlaneCurve3d(foot.origin + lift, foot.X, foot.Y, m_footOuterPlan);
  m_footRange[0] = 0;
  m_footRange[1] = m_tv;
  // The order is inner then outer at the bottom, then inner then outer at the top. This is not a
  // walk round the face: code that builds a loop from these points, or from m_endPoints, has to
  // swap the last two.
  m_footCorners[0] = m_footInnerBottom->StartPoint();
  m_footCorners[1] = m_footOuterBottom->StartPoint();
  m_footCorners[2] = m_footInnerTop->StartPoint();
  m_footCorners[3] = m_footOuterTop->StartPoint();

  const SpiralStep& last = m_steps.back();
  m_endPoints[0] = last.innerSoffit->EndPoint();
  m_endPoints[1] = last.outerSoffit->EndPoint();
  m_endPoints[2] = last.innerTop->EndPoint();
  m_endPoints[3] = last.outerTop->EndPoint();
}

// The layout keeps its own curves until here. The edges are given clones of them, so the finished
// body can outlive the helper. After a refusal before the treads are laid out, m_steps is empty
// and the loop does nothing.
GSpiralFlightHelper::~GSpiralFlightHelper() {
  for (SpiralStep& step : m_steps) {
    ReleaseObject(step.innerSoffit);
    ReleaseObject(step.outerSoffit);
    ReleaseObject(step.innerPlan);
    ReleaseObject(step.outerPlan);
    ReleaseObject(step.innerTop);
    ReleaseObject(step.outerTop);
  }
  ReleaseObject(m_footInnerPlan);
  ReleaseObject(m_footOuterPlan);
  ReleaseObject(m_footInnerBottom);
  ReleaseObject(m_footOuterBottom);
  ReleaseObject(m_footInnerTop);
  ReleaseObject(m_footOuterTop);
}

// The order of the calls matters. The helices and plan spirals read the radii and the direction,
// the tread's top curves are laid on the plan spirals, and the corners are taken from the starts
// of the soffit helices.
void GSpiralFlightHelper::MakeStep(const CCoord3<double>& frame, double ri, double ki, double w,
                                   double h, double tv, double alpha, int s, SpiralStep& out) {
  out.frame = frame;
  out.innerRadius = ri;
  out.outerRadius = ri + w;
  out.startParam = 0;
  out.endParam = ri * alpha;
  out.direction = s;
  out.rise = h / (ri * alpha);
  out.growth = ki;
  MakeSoffitHelices(h, alpha, ki, out);
  out.side = SideRecord(frame, 0, h + tv);
  MakePlanSpirals(alpha, ki, out);
  out.heights[0] = 0;
  out.heights[1] = h;
  out.heights[2] = tv;
  out.heights[3] = h + tv;
  MakeTreadTopCurves(h, tv, out);
  SetStepCorners(h, tv, out);
}

void GSpiralFlightHelper::MakeSoffitHelices(double h, double alpha, double ki, SpiralStep& step) {
  const double ri = step.innerRadius, Ri = step.outerRadius;
  const int s = step.direction;
  // Both edges widen by the same radius over the tread.
  step.innerSoffit = Helix(step.frame, ri, ri * alpha, s, h / (ri * alpha), ki);
  step.outerSoffit = Helix(step.frame, Ri, Ri * alpha, s, h / (Ri * alpha), ki * ri / Ri);
}

void GSpiralFlightHelper::MakePlanSpirals(double alpha, double ki, SpiralStep& step) {
  const double ri = step.innerRadius, Ri = step.outerRadius;
  step.innerPlan = PlanSpiral(ri, ri * alpha, step.direction, ki);
  step.outerPlan = PlanSpiral(Ri, Ri * alpha, step.direction, ki * ri / Ri);
}

// The top is level, so the plan spirals are reused at h + tv instead of a helix. That height
// equals tv above the next tread's frame, which is where the next riser starts, so the back of one
// tread and the foot of the next riser are the same edge.
void GSpiralFlightHelper::MakeTreadTopCurves(double h, double tv, SpiralStep& step) {
  const V3 origin = step.frame.origin + V3{0, 0, h + tv};
  step.innerTop = new CPlaneCurve3d(origin, step.frame.X, step.frame.Y, step.innerPlan);
  step.outerTop = new CPlaneCurve3d(origin, step.frame.X, step.frame.Y, step.outerPlan);
}

void GSpiralFlightHelper::SetStepCorners(double h, double tv, SpiralStep& step) {
  // P is on the inner edge and Q on the outer. Suffix 0 is the soffit, 1 the foot of the riser, tv
  // higher, and 2 the tread's top, another h higher. Taking them from the helices' start points
  // makes the straight edges meet the curved ones.
  step.P0 = step.innerSoffit->StartPoint();
  step.Q0 = step.outerSoffit->StartPoint();
  step.P1 = step.P0 + V3{0, 0, tv};
  step.Q1 = step.Q0 + V3{0, 0, tv};
  step.P2 = step.P0 + V3{0, 0, tv + h};
  step.Q2 = step.Q0 + V3{0, 0, tv + h};
}

// ---------------------------------------------------------------------------------------------
// Assembly

CBrepBody* GSpiralFlightHelper::BuildBody() {
  if (!m_valid) return nullptr;
  m_body = new CBrepBody;
  m_failed = false;
  if (m_tags) m_tags->clear();
  // The edges come first and name faces that do not exist yet, by the index and loop position
  // AddFaces will give them. The face makers in turn name edges by the order of these three calls.
  // Changing either order means changing the numbers on both sides.
  AddStepEdges();
  if (m_footBlock) AddFootBlockEdges();
  AddEndEdges();
  AddFaces();
  m_body->ShrinkSurfaces();
  // The body leaves the helper before the check, so from here it is either returned to the caller
  // or released. A failure noted in m_failed by a face maker is acted on here, because AddFaces
  // runs on to its end regardless.
  CBrepBody* body = m_body;
  m_body = nullptr;
  if (m_failed || !body->IsValid(0x101F)) {
    if (m_tags)
      ReleaseTaggedBody(*m_tags, body);
    else
      body->Free();
    return nullptr;
  }
  return body;
}

void GSpiralFlightHelper::AddTag(int tag) {
  // The call names no face, so it has to follow directly after the face maker it belongs to.
  if (m_tags) AddFaceTag(*m_tags, m_body, tag);
}

namespace {

// One side of an edge: a face and the edge's coedge position in that face's loop 0.
struct EdgeSide {
  int face;
  int position;
};

// Adds the edge on curve (taken over) shared by the two sides.
void AddSharedEdge(CBrepBody* body, CCurve3d* curve, EdgeSide first, EdgeSide second) {
  const int faces[2] = {first.face, second.face};
  const int loops[2] = {0, 0};
  const int positions[2] = {first.position, second.position};
  body->AddEdge(curve, faces, loops, positions, false);
}

}  // namespace

void GSpiralFlightHelper::AddStepEdges() {
  const int N = m_treads;
  for (int i = 0; i < N; ++i) {
    const SpiralStep& st = m_steps[i];
    // Each tread owns five consecutive faces and, in the order of the calls below, eleven
    // consecutive edges. Tread 3 has faces 15 to 19 and edges 33 to 43. The first four edges are
    // shared with whatever precedes the tread; its far edges are added by the next tread or by
    // AddEndEdges.
    const int soffit = 5 * i, topFace = soffit + 1, inner = soffit + 2, outer = soffit + 3,
              riser = soffit + 4;
    // Where the tread's start edges lie on the other side: on tread i - 1, on the foot block
    // or on the start face.
    std::array<EdgeSide, 4> before;
    if (i > 0) {
      // These positions are the far sides in the previous tread's loops: third in the soffit and
      // the top, second in the two walls. For tread 3 they lie on faces 10, 12, 13 and 11. The
      // foot block lists its faces in the same order, so its positions are the same.
      const int p = 5 * (i - 1);
      before = {{{p, 2}, {p + 2, 1}, {p + 3, 1}, {p + 1, 2}}};
    } else if (m_footBlock) {
      before = {{{5 * N, 2}, {5 * N + 2, 1}, {5 * N + 3, 1}, {5 * N + 1, 2}}};
    } else {
      before = {{{5 * N, 0}, {5 * N, 3}, {5 * N, 1}, {5 * N, 2}}};
    }
    AddSharedEdge(m_body, new CLine3d(st.P0, st.Q0), {soffit, 0}, before[0]);
    AddSharedEdge(m_body, new CLine3d(st.P0, st.P1), {inner, 4}, before[1]);
    AddSharedEdge(m_body, new CLine3d(st.Q0, st.Q1), {outer, 4}, before[2]);
    AddSharedEdge(m_body, new CLine3d(st.P1, st.Q1), {riser, 0}, before[3]);
    // AddEdge takes over the curve it is given, while the destructor releases the helper's own,
    // hence the clone.
    AddSharedEdge(m_body, st.innerSoffit->Clone(), {soffit, 3}, {inner, 0});
    AddSharedEdge(m_body, st.outerSoffit->Clone(), {soffit, 1}, {outer, 0});
    AddSharedEdge(m_body, st.innerTop->Clone(), {topFace, 3}, {inner, 2});
    AddSharedEdge(m_body, st.outerTop->Clone(), {topFace, 1}, {outer, 2});
    AddSharedEdge(m_body, new CLine3d(st.P1, st.P2), {inner, 3}, {riser, 3});
    AddSharedEdge(m_body, new CLine3d(st.Q1, st.Q2), {outer, 3}, {riser, 1});
    AddSharedEdge(m_body, new CLine3d(st.P2, st.Q2), {topFace, 0}, {riser, 2});
  }
}

void GSpiralFlightHelper::AddFootBlockEdges() {
  const int N = m_treads;
  // The block's faces follow those of the treads, in the order AddFaces makes them. With 12 treads
  // they are 60 to 64, and its eight edges are 132 to 139. The four edges it shares with the first
  // tread are already edges 0 to 3.
  const int bottom = 5 * N, topFace = bottom + 1, inner = bottom + 2, outer = bottom + 3,
            start = bottom + 4;
  const V3& Pb0 = m_footCorners[0];
  const V3& Qb0 = m_footCorners[1];
  const V3& Pb1 = m_footCorners[2];
  const V3& Qb1 = m_footCorners[3];
  AddSharedEdge(m_body, new CLine3d(Pb0, Qb0), {bottom, 0}, {start, 0});
  AddSharedEdge(m_body, new CLine3d(Pb0, Pb1), {inner, 3}, {start, 3});
  AddSharedEdge(m_body, new CLine3d(Qb0, Qb1), {outer, 3}, {start, 1});
  AddSharedEdge(m_body, new CLine3d(Pb1, Qb1), {topFace, 0}, {start, 2});
  AddSharedEdge(m_body, m_footInnerBottom->Clone(), {bottom, 3}, {inner, 0});
  AddSharedEdge(m_body, m_footOuterBottom->Clone(), {bottom, 1}, {outer, 0});
  AddSharedEdge(m_body, m_footInnerTop->Clone(), {topFace, 3}, {inner, 2});
  AddSharedEdge(m_body, m_footOuterTop->Clone(), {topFace, 1}, {outer, 2});
}

void GSpiralFlightHelper::AddEndEdges() {
  const int last = 5 * (m_treads - 1);
  // The end face is the last one. With 12 treads it is face 65 after a foot block's five faces, or
  // face 61 after the single start face.
  const int end = m_footBlock ? 5 * m_treads + 5 : 5 * m_treads + 1;
  const V3& IS = m_endPoints[0];
  const V3& OS = m_endPoints[1];
  const V3& IT = m_endPoints[2];
  const V3& OT = m_endPoints[3];
  // These four edges are added in the order a further tread would use for its start edges.
  // AddFaces can then treat the last tread like the others by switching its next0 to next3 to this
  // group.
  AddSharedEdge(m_body, new CLine3d(IS, OS), {last, 2}, {end, 0});
  AddSharedEdge(m_body, new CLine3d(IS, IT), {last + 2, 1}, {end, 3});
  AddSharedEdge(m_body, new CLine3d(OS, OT), {last + 3, 1}, {end, 1});
  AddSharedEdge(m_body, new CLine3d(IT, OT), {last + 1, 2}, {end, 2});
}

void GSpiralFlightHelper::AddFaces() {
  const int N = m_treads;
  const bool cw = m_clockwise;
  const int E = m_footBlock ? 11 * N + 8 : 11 * N;  // the end face's first edge
  // A sense tells whether the loop walks the edge along its 3-D curve. The loops go out along the
  // first two edges and come back against the others, since edges run from inner to outer, upwards
  // and in the direction of climb. A tread's wall has one more returning edge, because its start
  // is split at the foot of the riser.
  const bool four[4] = {true, true, false, false};
  const bool five[5] = {true, true, false, false, false};
  for (int i = 0; i < N; ++i) {
    const SpiralStep& st = m_steps[i];
    const int e = 11 * i;
    const bool last = i + 1 == N;
    // The start edges of the next tread, or the end face's edges after the last one.
    const int next0 = last ? E : e + 11;
    const int next1 = last ? E + 1 : e + 12;
    const int next2 = last ? E + 2 : e + 13;
    const int next3 = last ? E + 3 : e + 14;
    const int soffit[4] = {e, e + 5, next0, e + 4};
    // The outlines are walked the same way for both turns, which reverses their normals between a
    // clockwise and a counter-clockwise flight. The face sense makes up for it: top and soffit get
    // opposite values, as do inner and outer wall, and the riser and the end face.
    AddSoffitFace(st, cw, four, soffit);
    AddTag(kFaceTagBottom);
    const int top[4] = {e + 10, e + 7, next3, e + 6};
    AddFlatFace(st.innerTop, st.outerTop, !cw, four, top);
    AddTag(kFaceTagTop);
    const int inner[5] = {e + 4, next1, e + 6, e + 8, e + 1};
    AddTreadSideFace(st.side, st.innerPlan, st.heights, cw, five, inner);
    AddTag(kFaceTagSide);
    const int outer[5] = {e + 5, next2, e + 7, e + 9, e + 2};
    AddTreadSideFace(st.side, st.outerPlan, st.heights, !cw, five, outer);
    AddTag(kFaceTagSide);
    const V3 riserCorners[4] = {st.P1, st.Q1, st.Q2, st.P2};
    const int riser[4] = {e + 3, e + 9, e + 10, e + 8};
    AddQuadFace(riserCorners, !cw, four, riser);
    AddTag(kFaceTagStart);
  }
  if (m_footBlock) {
    const int F = 11 * N;
    // Edges 0 to 3 belong to the first tread and close the block's far side. No face is made
    // between the two, so block and slab form one solid.
    const int bottom[4] = {F, F + 5, 0, F + 4};
    AddFlatFace(m_footInnerBottom, m_footOuterBottom, cw, four, bottom);
    AddTag(kFaceTagBottom);
    const int top[4] = {F + 3, F + 7, 3, F + 6};
    AddFlatFace(m_footInnerTop, m_footOuterTop, !cw, four, top);
    AddTag(kFaceTagTop);
    const int inner[4] = {F + 4, 1, F + 6, F + 1};
    AddFootBlockSideFace(m_footSide, m_footInnerPlan, m_footRange, cw, four, inner);
    AddTag(kFaceTagSide);
    const int outer[4] = {F + 5, 2, F + 7, F + 2};
    AddFootBlockSideFace(m_footSide, m_footOuterPlan, m_footRange, !cw, four, outer);
    AddTag(kFaceTagSide);
    const V3 startCorners[4] = {m_footCorners[0], m_footCorners[1], m_footCorners[3],
                                m_footCorners[2]};
    const int start[4] = {F, F + 2, F + 3, F + 1};
    AddQuadFace(startCorners, !cw, four, start);
    AddTag(kFaceTagStart);
  } else {
    const SpiralStep& first = m_steps.front();
    const V3 startCorners[4] = {first.P0, first.Q0, first.Q1, first.P1};
    const int start[4] = {0, 2, 3, 1};
    AddQuadFace(startCorners, !cw, four, start);
    AddTag(kFaceTagStart);
  }
  const V3 endCorners[4] = {m_endPoints[0], m_endPoints[1], m_endPoints[3], m_endPoints[2]};
  const int end[4] = {E, E + 2, E + 3, E + 1};
  AddQuadFace(endCorners, cw, four, end);
  AddTag(kFaceTagEnd);
}

// ---------------------------------------------------------------------------------------------
// Face makers

void GSpiralFlightHelper::AddParamLoop(int face, const V2* points, const bool* senses,
                                       const int* edges, int n) {
  CFace* f = m_body->GetFace(face);
  if (!f) return;
  CLoopEx* loop = f->GetLoopEx(f->AddLoop());
  // The modulo closes the loop from the last point to the first. Curve k lands at position k of
  // the loop, which is the position the edges were given for this face.
  for (int k = 0; k < n; ++k)
    loop->AddCurve(new CLine2d(points[k], points[(k + 1) % n]), edges[k], senses[k], false);
}

int GSpiralFlightHelper::AddSoffitFace(const SpiralStep& step, bool sense, const bool senses[4],
                                       const int edges[4]) {
  const double ri = step.innerRadius, Ri = step.outerRadius;
  // The profile runs across the tread from the inner to the outer edge. Our helicoid measures
  // its profile's first coordinate radially outwards in either turning sense, so the line
  // runs to (Ri - ri, 0) whichever way the flight turns.
  const CLine2d profile(V2{0, 0}, V2{Ri - ri, 0});
  CHelicoid* surface = new CHelicoid(step.frame, ri, {0, step.endParam}, step.direction, step.rise,
                                     step.growth, &profile);
  const int face = m_body->AddFace(surface, sense, false);
  const V2 corners[4] = {{0, 0}, {Ri - ri, 0}, {Ri - ri, step.endParam}, {0, step.endParam}};
  // The first coordinate runs across the tread and the second along the climb, so the order of the
  // corners is start edge, outer helix, far edge, inner helix.
  AddParamLoop(face, corners, senses, edges, 4);
  return face;
}

int GSpiralFlightHelper::AddFlatFace(CPlaneCurve3d* inner, CPlaneCurve3d* outer, bool sense,
                                     const bool senses[4], const int edges[4]) {
  const V3 points[4] = {inner->StartPoint(), outer->StartPoint(), outer->EndPoint(),
                        inner->EndPoint()};
  // The plane through the face's outline: the four corners with points along both curves
  // between them, since the corners alone turn the other way round (and give the plane's
  // normal the wrong side) on a tread of more than half a turn.
  constexpr int kSamples = 16;
  // The outline has 34 points: two start corners, 15 points along the outer curve, two end corners
  // and 15 back along the inner curve. The ends of the curves are left out of the sampling because
  // they are the corners.
  std::vector<V3> outline{points[0], points[1]};
  auto along = [](const CCurve3d* c, int k) {
    return c->GetPoint(c->StartT() + (c->EndT() - c->StartT()) * k / kSamples);
  };
  for (int k = 1; k < kSamples; ++k) outline.push_back(along(outer, k));
  outline.push_back(points[2]);
  outline.push_back(points[3]);
  for (int k = kSamples - 1; k > 0; --k) outline.push_back(along(inner, k));
  CCoord3<double> frame;
  V2 corners[4];
  const int face =
      AddPlaneFace(outline.data(), static_cast<int>(outline.size()), points, sense, frame, corners);
  if (face < 0) return -1;
  // The plan curves carried from their placement into the plane's coordinates; the plane's
  // normal is turned to the placement's side so that the map keeps the curves in the plane.
  CCoord3<double> placement;
  CCoord3FromOriginXY(placement, inner->Origin(), inner->XAxis(), inner->YAxis());
  // The turned normal is for the map alone. The face's plane has already been built from frame,
  // and its normal has to stay as it is for the face sense to hold.
  CCoord3<double> target = frame;
  if (target.Z * placement.Z < 0) target.Z = -target.Z;
  CMatrix4<double> m;
  CCoord3GetTransform(placement, target, m);
  CMatrix3<double> plan;
  // The matrices act on row vectors, so the translation sits in the last row and row 3 of the 3-D
  // map becomes row 2 of the plan one. The z terms can be dropped since the curves stay in the
  // plane.
  plan(0, 0) = m(0, 0);
  plan(0, 1) = m(0, 1);
  plan(1, 0) = m(1, 0);
  plan(1, 1) = m(1, 1);
  plan(2, 0) = m(3, 0);
  plan(2, 1) = m(3, 1);
  // Copies are changed because inner and outer go on using their own plan curves. The inner one is
  // reversed as the loop returns along it from the far edge to the start, while its 3-D edge still
  // runs forwards, which is why its sense is false.
  CCurve2d* innerCopy = inner->GetCurve2d()->Clone();
  CCurve2d* outerCopy = outer->GetCurve2d()->Clone();
  innerCopy->Reverse();
  if (!innerCopy->Transform(plan) || !outerCopy->Transform(plan)) m_failed = true;
  CFace* f = m_body->GetFace(face);
  CLoopEx* loop = f->GetLoopEx(f->AddLoop());
  loop->AddCurve(new CLine2d(corners[0], corners[1]), edges[0], senses[0], false);
  loop->AddCurve(outerCopy, edges[1], senses[1], false);
  loop->AddCurve(new CLine2d(corners[2], corners[3]), edges[2], senses[2], false);
  loop->AddCurve(innerCopy, edges[3], senses[3], false);
  return face;
}

int GSpiralFlightHelper::AddTreadSideFace(const CCylinder::CylinderStru& record,
                                          CSpiralLine2d* plan, const double heights[4], bool sense,
                                          const bool senses[5], const int edges[5]) {
  const int face = m_body->AddFace(new CCylinder(record, plan), sense, false);
  const double p0 = plan->StartT(), p1 = plan->EndT();
  const double h = heights[1], tv = heights[2], top = heights[3];
  // Along the soffit helix, up the tread's end, back along the top, down the riser edge and
  // down the slab's end.
  const V2 corners[5] = {{p0, 0}, {p1, h}, {p1, top}, {p0, top}, {p0, tv}};
  AddParamLoop(face, corners, senses, edges, 5);
  return face;
}

int GSpiralFlightHelper::AddFootBlockSideFace(const CCylinder::CylinderStru& record,
                                              CSpiralLine2d* plan, const double range[2],
                                              bool sense, const bool senses[4],
                                              const int edges[4]) {
  const int face = m_body->AddFace(new CCylinder(record, plan), sense, false);
  const double p0 = plan->StartT(), p1 = plan->EndT();
  const V2 corners[4] = {{p0, range[0]}, {p1, range[0]}, {p1, range[1]}, {p0, range[1]}};
  AddParamLoop(face, corners, senses, edges, 4);
  return face;
}

int GSpiralFlightHelper::AddQuadFace(const V3 points[4], bool sense, const bool senses[4],
                                     const int edges[4]) {
  CCoord3<double> frame;
  V2 corners[4];
  const int face = AddPlaneFace(points, 4, points, sense, frame, corners);
  if (face >= 0) AddParamLoop(face, corners, senses, edges, 4);
  return face;
}

int GSpiralFlightHelper::AddPlaneFace(const V3* outline, int count, const V3 points[4], bool sense,
                                      CCoord3<double>& frame, V2 corners[4]) {
  CInterval<double> u, v;
  // The outline decides the plane, its normal and its extent, while points are the four corners
  // wanted in its coordinates. On failure frame and corners are not usable, so callers test for -1
  // before adding a loop, and m_failed makes BuildBody drop the body.
  if (!GBodyHelper::CreatePlaneFromPt(count, outline, frame, u, v)) {
    m_failed = true;
    return -1;
  }
  CPlane* plane = new CPlane(frame.origin, frame.X, frame.Y, u, v);
  const int face = m_body->AddFace(plane, sense, false);
  for (int k = 0; k < 4; ++k) corners[k] = plane->GetProjectivePoint(points[k]);
  return face;
}

// ---------------------------------------------------------------------------------------------
// The builder's method

CBody* GArchiBodyBuilder::SpiralFlight(const CVec2<double>& centre, double width, double thickness,
                                       double startRadius, double endRadius, double angle,
                                       double bottom, double top, bool clockwise, int riser,
                                       bool footBlock, bool verticalThickness) {
  // The layout lives as long as this call, and the body returned belongs to the caller. Refused
  // input and a failed build both come back as null. The centre and elevations are already used in
  // the layout, so the body needs no placing afterwards.
  GSpiralFlightHelper helper(centre, width, thickness, startRadius, endRadius, angle, bottom, top,
                             clockwise, riser, footBlock, verticalThickness, &m_faceTags);
  return helper.BuildBody();
}

}  // namespace ormo
