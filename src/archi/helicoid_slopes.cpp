// GArchiBodyBuilder: helicoid slopes, the graded slope of a ramp winding round a plan arc,
// assembled face by face on the six-face wall layout of wall_layout.h.
//
// The body's radial section at every angle is a trapezoid: the ramp at the bottom between the
// borders at radii r0 (left) and r2 (right), the top level above it, and two slopes whose
// horizontal widths are the start's widths scaled by the depth there. Both borders and both top
// edges are curves over the arc's centre whose radius and height change linearly with the
// angle (arcs, planar or rising spirals), so that every face is swept by a straight segment:
//   sides   a cone (level ramp and top, seven values), a vertical cylinder (no slope) or the
//           ruled surface between the border and the top edge;
//   bottom  a plane (level ramp) or the helicoid across the ramp;
//   top     a plane (level top), the helicoid across the whole width (slope widths that do not
//           change) or the ruled surface between the two top edges.
// The ends are vertical planes (AddStartFace, AddEndFace). Where the top meets the ramp at the
// end, the end has zero height: no end face, and each ruled side ends on a collapsed ruling,
// an extra zero-length edge after the layout's nine.

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "archi/wall_layout.h"
#include "archi/walls/walls_internal.h"
#include "frame/messages.h"
#include "frame/param_log.h"
#include "ormo/archi_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {
namespace {

// Error sub-codes of the seven-value form (code 2).
constexpr int kSubCodeTurn = 1;
constexpr int kSubCodeTopEdge = 2;
constexpr int kSubCodeDepth = 5;
constexpr int kSubCodeWidth = 6;
constexpr int kSubCodeLeftSlope = 7;
constexpr int kSubCodeRightSlope = 8;

// The eight-value form drops a body whose tolerance grew past this (mm).
constexpr double kMaxBodyTolerance = 10.0;

enum class SideKind { kCone, kCylinder, kSwept };
enum class TopKind { kPlane, kSwept };

// The body to assemble. Radii are about the arc's centre, heights absolute; the top edges'
// radii at the start and the end (a radius of 0 is a top edge shrunk to the centre).
struct SlopeShape {
  const CArc2d* arc;  // the working arc: centre, radius, direction and sweep
  double leftOffset, width;
  double startBottom, endBottom, startTop, endTop;
  double leftTop0, leftTop1, rightTop0, rightTop1;
  SideKind left, right;
  TopKind top;
  double leftLean, rightLean;  // the cones' angles from the vertical, positive to the left
  bool endDegenerate;          // the top meets the ramp at the end
};

// A radius within tol of 0: the top edge runs to or from the centre.
bool AtCentre(double r, double tol) { return std::fabs(r) < tol; }

// The arc's copy at radius r about the same centre, same angles (the caller's).
CArc2d* ArcAtRadius(const CArc2d* arc, double r) {
  CArc2d* copy = static_cast<CArc2d*>(arc->Clone());
  copy->SetRadius(r);
  return copy;
}

// The frame of a top edge's spiral: anchored at the start radius r0 on the start direction, or,
// when the edge starts at the centre, at its end radius on the end direction (the kernel's
// spirals need a positive radius at parameter 0). The parameter then runs over [-r1·θ, 0].
struct SpiralAnchor {
  CVec2<double> toward;
  double radius;
  CInterval<double> range;
  double rate;  // radius change per unit parameter
};
SpiralAnchor TopEdgeAnchor(const CArc2d* arc, double r0, double r1, double tol) {
  const double theta = arc->RotateAngle();
  if (!AtCentre(r0, tol)) {
    const double length = r0 * theta;
    return {arc->StartPoint(), r0, CInterval<double>(0, length), (r1 - r0) / length};
  }
  const double length = r1 * theta;
  return {arc->EndPoint(), r1, CInterval<double>(-length, 0), (r1 - r0) / length};
}

// A top edge over the arc's centre from radius r0 at height z0 to r1 at z1 (new): a point at
// the centre, an arc laid flat, or a spiral.
CCurve3d* TopEdgeCurve(const CArc2d* arc, double r0, double r1, double z0, double z1, double tol) {
  const CVec2<double> c = arc->CenterPt();
  if (AtCentre(r0, tol) && AtCentre(r1, tol)) return new CLine3d({c.x, c.y, z0}, {c.x, c.y, z0});
  if (r0 == r1 && z0 == z1) {
    CArc2d* flat = ArcAtRadius(arc, r0);
    CCurve3d* curve = new CPlaneCurve3d({0, 0, z0}, {1, 0, 0}, {0, 1, 0}, flat);
    flat->Free();
    return curve;
  }
  const SpiralAnchor a = TopEdgeAnchor(arc, r0, r1, tol);
  const double frameHeight = a.range.low < 0 ? z1 : z0;
  const double length = a.range.high - a.range.low;
  return new CSpiralLine(WallArcFrame(arc, a.toward, frameHeight), a.radius, a.range,
                         arc->ClockSign(), (z1 - z0) / length, a.rate);
}

// The same top edge in the plan (new): a zero-length line, an arc or a planar spiral.
CCurve2d* TopEdgePlan(const CArc2d* arc, double r0, double r1, double tol) {
  const CVec2<double> c = arc->CenterPt();
  if (AtCentre(r0, tol) && AtCentre(r1, tol)) return new CLine2d(c, c);
  if (r0 == r1) return ArcAtRadius(arc, r0);
  const SpiralAnchor a = TopEdgeAnchor(arc, r0, r1, tol);
  const CCoord3<double> frame = WallArcFrame(arc, a.toward, 0);
  return new CSpiralLine2d(frame, a.radius, a.range, arc->ClockSign(), a.rate);
}

// A face swept by rulings of one direction along a spine over the arc's centre (the spine's
// frame, start radius, length in its parameter, sign, and its whole rise and radius change): the
// helicoid whose profile is the longer of the rulings at the spine's start and end (radial outward,
// up), the given plan and height differences. Its corners, in its parameters (u across, v along the
// spine): 0 spine start, 1 spine end, 2 ruling end at the spine's end, 3 ruling end at its start.
struct SweptFace {
  CSurface* surface;
  CVec2<double> corners[4];
};
SweptFace SweepRulings(const CCoord3<double>& frame, double radius, double length, int sign,
                       double rise, double radiusChange, const CVec2<double>& ruling0,
                       const CVec2<double>& ruling1) {
  const double l0 = ruling0.Length();
  const double l1 = ruling1.Length();
  const CVec2<double> profileEnd = l0 >= l1 ? ruling0 : ruling1;
  CLine2d profile({0, 0}, profileEnd);
  SweptFace face;
  face.surface = new CHelicoid(frame, radius, CInterval<double>(0, length), sign, rise / length,
                               radiusChange / length, &profile);
  face.corners[0] = {0, 0};
  face.corners[1] = {0, length};
  face.corners[2] = {l1, length};
  face.corners[3] = {l0, 0};
  return face;
}

// One side face on its surface: a cone or cylinder on the wall layout's side surface over the
// border arc, or the rulings from the border to the top edge.
void AddSideFace(GBodyBuilder& builder, CBrepBody* body, const SlopeShape& shape, bool isLeft,
                 CArc2d* border) {
  const SideKind kind = isLeft ? shape.left : shape.right;
  const bool end = shape.endDegenerate;
  if (kind != SideKind::kSwept) {
    const double lean = kind == SideKind::kCone ? (isLeft ? shape.leftLean : shape.rightLean) : 0.0;
    const double low = std::min(shape.startBottom, shape.endBottom);
    const double high = std::max(shape.startTop, shape.endTop);
    const WallSide side(border, isLeft, lean, low, high);
    if (isLeft)
      AddLeftFace(builder, body, border, side.surface.Get(), side.frame, shape.startBottom,
                  shape.startTop, shape.endBottom, shape.endTop, false, end);
    else
      AddRightFace(builder, body, border, side.surface.Get(), side.frame, shape.startBottom,
                   shape.startTop, shape.endBottom, shape.endTop, false, end);
    return;
  }
  // The rulings from the border to the top edge. The left side's spine runs along the slope,
  // the right side's against it, so that both loops run counter-clockwise in (u, v) with the
  // normals pointing out.
  const double r = border->Radius();
  const double length = r * shape.arc->RotateAngle();
  const double top0 = isLeft ? shape.leftTop0 : shape.rightTop0;
  const double top1 = isLeft ? shape.leftTop1 : shape.rightTop1;
  const CVec2<double> ruling0{top0 - r, shape.startTop - shape.startBottom};
  const CVec2<double> ruling1{top1 - r, shape.endTop - shape.endBottom};
  const int s = shape.arc->ClockSign();
  const double rise = shape.endBottom - shape.startBottom;
  const SweptFace swept =
      isLeft ? SweepRulings(WallArcFrame(border, border->StartPoint(), shape.startBottom), r,
                            length, s, rise, 0, ruling0, ruling1)
             : SweepRulings(WallArcFrame(border, border->EndPoint(), shape.endBottom), r, length,
                            -s, -rise, 0, ruling1, ruling0);
  const int face =
      AddTaggedFace(builder, body, swept.surface, isLeft ? kFaceTagLeft : kFaceTagRight);
  // The layout's side corners: bottom at the surface's start, bottom at its end, top at its
  // end, top at its start, the surface running along v from the layout's second corner.
  const CVec2<double>* c = swept.corners;
  const CVec2<double> uv[4] = {c[1], c[0], c[3], c[2]};
  AddCornerLoop(builder, body, face, uv,
                isLeft ? LeftFaceLoop(false, end) : RightFaceLoop(false, end));
}

// The level top at height z: a plane facing up, bounded by the left top edge backward, the
// start's top cross, the right top edge and the end's top cross (the bottom cross at a
// zero-height end).
void AddLevelTopFace(GBodyBuilder& builder, CBrepBody* body, const SlopeShape& shape,
                     const CVec3<double>* corners, double tol) {
  CCurve2d* left = TopEdgePlan(shape.arc, shape.leftTop0, shape.leftTop1, tol);
  left->Reverse();
  auto plan = [](const CVec3<double>& p) { return CVec2<double>{p.x, p.y}; };
  CCurve2d* curves[4] = {left, new CLine2d(plan(corners[4]), plan(corners[7])),
                         TopEdgePlan(shape.arc, shape.rightTop0, shape.rightTop1, tol),
                         new CLine2d(plan(corners[6]), plan(corners[5]))};
  CPlane* plane =
      new CPlane({0, 0, shape.startTop}, {1, 0, 0}, {0, 1, 0}, {-1e100, 1e100}, {-1e100, 1e100});
  const int face = AddTaggedFace(builder, body, plane, kFaceTagTop);
  const WallFaceLoop loop = TopFaceLoop(false, shape.endDegenerate);
  bool senses[4] = {loop.senses[0], loop.senses[1], loop.senses[2], loop.senses[3]};
  int edges[4] = {loop.edges[0], loop.edges[1], loop.edges[2], loop.edges[3]};
  AddOutLoop(body, face, curves, senses, edges, 4);
}

// The top: level, or the rulings across from the left top edge (the spine, along the slope)
// to the right one.
void AddSlopeTopFace(GBodyBuilder& builder, CBrepBody* body, const SlopeShape& shape,
                     const CVec3<double>* corners, double tol) {
  if (shape.top == TopKind::kPlane) {
    AddLevelTopFace(builder, body, shape, corners, tol);
    return;
  }
  const CArc2d* arc = shape.arc;
  const double r = shape.leftTop0;
  const double length = r * arc->RotateAngle();
  const SweptFace swept =
      SweepRulings(WallArcFrame(arc, arc->StartPoint(), shape.startTop), r, length,
                   arc->ClockSign(), shape.endTop - shape.startTop, shape.leftTop1 - shape.leftTop0,
                   {shape.rightTop0 - shape.leftTop0, 0}, {shape.rightTop1 - shape.leftTop1, 0});
  const int face = AddTaggedFace(builder, body, swept.surface, kFaceTagTop);
  // The layout's top loop runs P5, P4, P7, P6.
  const CVec2<double>* c = swept.corners;
  const CVec2<double> uv[4] = {c[1], c[0], c[3], c[2]};
  AddCornerLoop(builder, body, face, uv, TopFaceLoop(false, shape.endDegenerate));
}

// The body of the shape, checked (IsValid(0x101F)), its six (five) tags recorded in the
// builder's map after clearing it; null, its tags erased, when it fails the check.
CBrepBody* AssembleSlope(GBodyBuilder& builder, const SlopeShape& shape, double tol) {
  CArc2d* left = static_cast<CArc2d*>(shape.arc->Clone());
  CArc2d* right = static_cast<CArc2d*>(shape.arc->Clone());
  ScopeGuard releaseBorders([&] {
    left->Free();
    right->Free();
  });
  left->Offset(shape.leftOffset);
  right->Offset(shape.leftOffset - shape.width);
  const bool rising = shape.startBottom != shape.endBottom;

  // Edges 0 to 3: the borders, then the right and the left top edge.
  std::vector<CCurve3d*> curves;
  curves.reserve(14);
  AddBottomEdges(curves, rising, 0, left, right, shape.startBottom, shape.endBottom);
  curves.push_back(
      TopEdgeCurve(shape.arc, shape.rightTop0, shape.rightTop1, shape.startTop, shape.endTop, tol));
  curves.push_back(
      TopEdgeCurve(shape.arc, shape.leftTop0, shape.leftTop1, shape.startTop, shape.endTop, tol));
  CVec3<double> corners[8];
  GetWallCorners(curves, corners);
  if (shape.endDegenerate) {
    corners[5] = corners[1];
    corners[6] = corners[2];
  }

  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(builder.FaceTags(), body); });
  builder.FaceTags().clear();
  AddSideFace(builder, body, shape, true, left);
  AddStartFace(builder, body, corners, false, shape.endDegenerate);
  AddSideFace(builder, body, shape, false, right);
  AddEndFace(builder, body, corners, false, shape.endDegenerate);
  AddBottomFace(builder, body, rising, 0, left, right, shape.width, corners, shape.startBottom,
                shape.endBottom, false, shape.endDegenerate);
  AddSlopeTopFace(builder, body, shape, corners, tol);
  AddWallEdges(body, curves, corners, false, shape.endDegenerate);
  return CheckedWallBody(body, shape.endDegenerate);
}

// The values a helicoid slope can model: the arc within the modeling range with a length, and
// every value a finite length or coordinate of the range.
bool HelicoidValuesInRange(const CArc2d* arc, std::initializer_list<double> lengths,
                           std::initializer_list<double> elevations) {
  if (!IsModelCurve(arc) || !IsModelSize(arc->Length())) return false;
  for (double v : lengths)
    if (!IsModelLength(v)) return false;
  for (double z : elevations)
    if (!IsModelCoordinate(z)) return false;
  return true;
}

// The outcome of the seven-value form's top-edge test for one side: 0 when it can be built,
// else the failure.
enum class TopEdgeFault { kNone, kPastCentre, kCentreWithoutSlope };
TopEdgeFault CheckTopEdgeStart(double r, double slopeWidth, double tol) {
  if (r > tol) return TopEdgeFault::kNone;
  if (std::fabs(r) < tol)
    return slopeWidth < tol ? TopEdgeFault::kCentreWithoutSlope : TopEdgeFault::kNone;
  return TopEdgeFault::kPastCentre;  // at or below -tol, or exactly tol
}

// Whether a slope winding through theta > 2 pi clears itself: at every angle phi up to theta -
// 2 pi the ramp a turn later, startElevation + rise (phi + 2 pi) / theta, lies at least at the
// top there, startElevation + startDepth + topRise phi / theta (within tol).
bool TurnsClearEachOther(double theta, double rise, double topRise, double startDepth, double tol) {
  auto gap = [&](double phi) {
    return rise * (phi + kTwoPi) / theta - startDepth - topRise * phi / theta;
  };
  return gap(0) >= -tol && gap(theta - kTwoPi) >= -tol;
}

// The level ring of the seven-value form: the earthwork slope of the band between the ramp's
// borders (one value per circle, the outer one first), tagged bottom, top, outer and inner
// side; null, the face-tag map cleared, when it fails.
CBrepBody* LevelSlopeRing(GArchiBodyBuilder& builder, const CArc2d* arc, double leftOffset,
                          double elevation, double depth, double width, double leftSlopeWidth,
                          double rightSlopeWidth) {
  CPolygon* band = GPolygonBuilder::CreatePolygon(arc, leftOffset, width - leftOffset);
  ScopeGuard releaseBand([&] { ReleaseObject(band); });
  builder.FaceTags().clear();
  if (!band) return nullptr;
  CCoord3<double> frame;
  CCoord3FromOriginXY(frame, {0, 0, elevation}, {1, 0, 0}, {0, 1, 0});
  const bool ccw = arc->ClockSign() > 0;
  double slopes[2] = {ccw ? -rightSlopeWidth : -leftSlopeWidth,
                      ccw ? -leftSlopeWidth : -rightSlopeWidth};
  CBrepBody* ring = builder.EarthworkSlope(frame, band, depth, slopes);
  builder.FaceTags().clear();
  if (!ring) return nullptr;
  const int outer = ccw ? kFaceTagRight : kFaceTagLeft;
  const int inner = ccw ? kFaceTagLeft : kFaceTagRight;
  SetFaceTags(builder.FaceTags(), ring, {kFaceTagBottom, kFaceTagTop, outer, inner});
  return ring;
}

// The body of the seven-value form on the working arc, its top level at startElevation +
// startDepth, for values that passed the tests (the top edges' start radii included).
SlopeShape LevelTopShape(const CArc2d* arc, double leftOffset, double startElevation,
                         double endElevation, double startDepth, double width,
                         double leftSlopeWidth, double rightSlopeWidth, double eps) {
  const int s = arc->ClockSign();
  const double r0 = arc->Radius() - s * leftOffset;
  const double r1 = r0 - s * leftSlopeWidth;
  const double r2 = r0 + s * width;
  const double r3 = r2 + s * rightSlopeWidth;
  const double top = startElevation + startDepth;
  const bool level = std::fabs(endElevation - startElevation) < eps;
  const double k = (top - endElevation) / startDepth;  // the end's depth over the start's
  SlopeShape shape;
  shape.arc = arc;
  shape.leftOffset = leftOffset;
  shape.width = width;
  shape.startBottom = startElevation;
  shape.endBottom = level ? startElevation : endElevation;
  shape.startTop = shape.endTop = top;
  shape.endDegenerate = std::fabs(top - endElevation) < eps;
  if (shape.endDegenerate) shape.endBottom = top;
  // A top edge at the centre stays there on a level ramp (a cone's apex).
  shape.leftTop0 = AtCentre(r1, eps) ? 0.0 : r1;
  shape.rightTop0 = AtCentre(r3, eps) ? 0.0 : r3;
  shape.leftTop1 = level ? shape.leftTop0 : r0 - s * leftSlopeWidth * k;
  shape.rightTop1 = level ? shape.rightTop0 : r2 + s * rightSlopeWidth * k;
  if (shape.endDegenerate) {
    shape.leftTop1 = r0;
    shape.rightTop1 = r2;
  }
  auto side = [&](double slopeWidth) {
    if (std::fabs(slopeWidth) < eps) return SideKind::kCylinder;
    return level ? SideKind::kCone : SideKind::kSwept;
  };
  shape.left = side(leftSlopeWidth);
  shape.right = side(rightSlopeWidth);
  shape.leftLean = std::atan(leftSlopeWidth / startDepth);
  shape.rightLean = -std::atan(rightSlopeWidth / startDepth);
  shape.top = TopKind::kPlane;
  return shape;
}

}  // namespace

CBrepBody* GArchiBodyBuilder::HelicoidSlope(CArc2d* arc, double leftOffset, double startElevation,
                                            double endElevation, double startDepth, double width,
                                            double leftSlopeWidth, double rightSlopeWidth) {
  CBrepBody* result = nullptr;
  auto logGuard =
      ArmParaLog<4>(result, kHelicoidSlope7Texts, *this, arc, leftOffset, startElevation,
                    endElevation, startDepth, width, leftSlopeWidth, rightSlopeWidth);
  ErrorCode error;
  if (!arc) return result;
  if (!HelicoidValuesInRange(arc, {leftOffset, startDepth, width, leftSlopeWidth, rightSlopeWidth},
                             {startElevation, endElevation}))
    return result;
  CArc2d* clone = static_cast<CArc2d*>(arc->Clone());
  ScopeGuard releaseClone([&] { clone->Free(); });
  const double eps = m_distEpsilon;
  if (startElevation - eps > endElevation) {
    // Build the ascending request: from the end back to the start, left and right swapped.
    clone->Reverse();
    std::swap(startElevation, endElevation);
    std::swap(leftSlopeWidth, rightSlopeWidth);
    leftOffset = width - leftOffset;
  }

  const double R = clone->Radius();
  const double t0 = clone->StartT();
  const double t1 = clone->EndT();
  const double delta = std::fabs(t1 - t0);
  if (delta > kTwoPi * R + eps) return RejectInput(error, kSubCodeTurn);
  if (startDepth < eps) return RejectInput(error, kSubCodeDepth);
  if (width < eps) return RejectInput(error, kSubCodeWidth);
  if (leftSlopeWidth < -eps) return RejectInput(error, kSubCodeLeftSlope);
  if (rightSlopeWidth < -eps) return RejectInput(error, kSubCodeRightSlope);

  const double top = startElevation + startDepth;
  const double rise = endElevation - startElevation;
  if (endElevation > top) {
    // The ramp reaches the top level before the arc's end: stop there.
    clone->SetRange(CInterval<double>(t0, t0 + delta * startDepth / rise));
    result = HelicoidSlope(clone, leftOffset, startElevation, top, startDepth, width,
                           leftSlopeWidth, rightSlopeWidth);
    return result;
  }

  const int s = clone->ClockSign();
  const bool level = std::fabs(rise) < eps;
  if (std::fabs(endElevation - top) > eps && std::fabs(delta - kTwoPi * R) < eps) {
    if (level) {
      result = LevelSlopeRing(*this, clone, leftOffset, startElevation, startDepth, width,
                              leftSlopeWidth, rightSlopeWidth);
      return result;
    }
    // A rising ring: two halves, the second from the middle's depth and slope widths.
    const double tm = 0.5 * (t0 + t1);
    CArc2d* firstArc = static_cast<CArc2d*>(clone->Clone());
    CArc2d* secondArc = static_cast<CArc2d*>(clone->Clone());
    ScopeGuard releaseArcs([&] {
      firstArc->Free();
      secondArc->Free();
    });
    firstArc->SetRange(CInterval<double>(t0, tm));
    secondArc->SetRange(CInterval<double>(tm, t1));
    const double middle = (startElevation + endElevation) / 2;
    const double hm = startDepth - rise / 2;
    result = UniteSlopeHalves(
        [&] {
          return HelicoidSlope(firstArc, leftOffset, startElevation, middle, startDepth, width,
                               leftSlopeWidth, rightSlopeWidth);
        },
        [&] {
          return HelicoidSlope(secondArc, leftOffset, middle, endElevation, hm, width,
                               leftSlopeWidth * hm / startDepth, rightSlopeWidth * hm / startDepth);
        },
        clone->CenterPt(), s);
    return result;
  }

  // The top edges' start radii: beyond the centre is rejected.
  const double r0 = R - s * leftOffset;
  const double r1 = r0 - s * leftSlopeWidth;
  const double r2 = r0 + s * width;
  const double r3 = r2 + s * rightSlopeWidth;
  const TopEdgeFault leftFault = CheckTopEdgeStart(r1, leftSlopeWidth, eps);
  const TopEdgeFault rightFault = CheckTopEdgeStart(r3, rightSlopeWidth, eps);
  if (leftFault == TopEdgeFault::kPastCentre || rightFault == TopEdgeFault::kPastCentre)
    return RejectInput(error, kSubCodeTopEdge);
  if (leftFault == TopEdgeFault::kCentreWithoutSlope ||
      rightFault == TopEdgeFault::kCentreWithoutSlope) {
    error.code = 3;
    error.message = kMsgHelicoidSlopeCannotBuild;
    return result;
  }

  const SlopeShape shape = LevelTopShape(clone, leftOffset, startElevation, endElevation,
                                         startDepth, width, leftSlopeWidth, rightSlopeWidth, eps);
  result = AssembleSlope(*this, shape, eps);
  return result;
}

CBrepBody* GArchiBodyBuilder::HelicoidSlope(CArc2d* arc, double leftOffset, double width,
                                            double startElevation, double endElevation,
                                            double startDepth, double endDepth,
                                            double leftSlopeWidth, double rightSlopeWidth) {
  const double eps = m_distEpsilon;
  {
    // Rejected input is not logged.
    ErrorCode error;
    if (!arc || width < eps || startDepth < eps || endDepth < 0 || leftSlopeWidth < 0 ||
        rightSlopeWidth < 0 ||
        !HelicoidValuesInRange(
            arc, {leftOffset, width, startDepth, endDepth, leftSlopeWidth, rightSlopeWidth},
            {startElevation, endElevation}))
      return RejectInput(error, kMsgInvalidInput);
  }
  CBrepBody* result = nullptr;
  auto logGuard =
      ArmParaLog<6>(result, kHelicoidSlope8Texts, *this, arc, leftOffset, width, startElevation,
                    endElevation, startDepth, endDepth, leftSlopeWidth, rightSlopeWidth);
  ErrorCode error;
  CArc2d* clone = static_cast<CArc2d*>(arc->Clone());
  ScopeGuard releaseClone([&] { clone->Free(); });
  const double R = clone->Radius();
  const double t0 = clone->StartT();
  const double t1 = clone->EndT();
  const double delta = std::fabs(t1 - t0);
  const int s = clone->ClockSign();

  const double startTop = startElevation + startDepth;
  const double endTop = endElevation + endDepth;
  const double topRise = (endDepth + endElevation) - (startDepth + startElevation);
  if (std::fabs(topRise) < eps) {
    result = HelicoidSlope(clone, leftOffset, startElevation, endElevation, startDepth, width,
                           leftSlopeWidth, rightSlopeWidth);
    return result;
  }

  const double rise = endElevation - startElevation;
  const bool level = std::fabs(rise) < eps;
  const bool overlapping =
      level || (rise > eps && startDepth + endDepth > std::fabs(endTop - startElevation)) ||
      startDepth + endDepth > std::fabs(startTop - endElevation);
  if (endDepth > eps && DoubleIsEqual(delta, kTwoPi * R, eps) && overlapping) {
    // The two ends of the ring would overlap: two halves, met at the middle's values.
    const double tm = 0.5 * (t0 + t1);
    CArc2d* firstArc = static_cast<CArc2d*>(clone->Clone());
    CArc2d* secondArc = static_cast<CArc2d*>(clone->Clone());
    ScopeGuard releaseArcs([&] {
      firstArc->Free();
      secondArc->Free();
    });
    firstArc->SetEndT(tm);
    secondArc->SetStartT(tm);
    const double middle = (startElevation + endElevation) / 2;
    const double hm = (startDepth + endDepth) / 2;
    result = UniteSlopeHalves(
        [&] {
          return HelicoidSlope(firstArc, leftOffset, width, startElevation, middle, startDepth, hm,
                               leftSlopeWidth, rightSlopeWidth);
        },
        [&] {
          return HelicoidSlope(secondArc, leftOffset, width, middle, endElevation, hm, endDepth,
                               leftSlopeWidth * hm / startDepth, rightSlopeWidth * hm / startDepth);
        },
        clone->CenterPt(), s);
    return result;
  }

  // An arc of more than a full turn winds over itself: each turn must clear the one below it
  // (the ramp a turn later at or above the top level under it), else the body would cross
  // itself where no validity check sees it. The gap is linear in the angle: its two ends
  // decide.
  const double theta = delta / R;
  if (theta > kTwoPi + eps / R && !TurnsClearEachOther(theta, rise, topRise, startDepth, eps))
    return result;

  // Every border and top edge radius, at both ends, must stay clear of the centre.
  const double r0 = R - s * leftOffset;
  const double r2 = r0 + s * width;
  const double r1 = r0 - s * leftSlopeWidth;
  const double r3 = r2 + s * rightSlopeWidth;
  const double dl = -s * leftSlopeWidth * (endDepth - startDepth) / startDepth;
  const double dr = s * rightSlopeWidth * (endDepth - startDepth) / startDepth;
  for (double r : {r0, r1, r1 + dl, r2, r3, r3 + dr}) {
    if (!(r >= eps)) {
      error.code = 2;
      error.message = kMsgHelicoidSlopeRadius;
      return result;
    }
  }

  SlopeShape shape;
  shape.arc = clone;
  shape.leftOffset = leftOffset;
  shape.width = width;
  shape.startBottom = startElevation;
  shape.endBottom = level ? startElevation : endElevation;
  shape.startTop = startTop;
  shape.endDegenerate = endDepth < eps;
  shape.endTop = shape.endDegenerate ? shape.endBottom : endTop;
  shape.leftTop0 = r1;
  shape.rightTop0 = r3;
  shape.leftTop1 = shape.endDegenerate ? r0 : r1 + dl;
  shape.rightTop1 = shape.endDegenerate ? r2 : r3 + dr;
  shape.left = leftSlopeWidth < eps ? SideKind::kCylinder : SideKind::kSwept;
  shape.right = rightSlopeWidth < eps ? SideKind::kCylinder : SideKind::kSwept;
  shape.leftLean = shape.rightLean = 0;
  shape.top = TopKind::kSwept;
  CBrepBody* body = AssembleSlope(*this, shape, eps);
  if (body && body->DistEpsilon() > kMaxBodyTolerance) ReleaseTaggedBody(FaceTags(), body);
  result = body;
  return result;
}

CBrepBody* GArchiBodyBuilder::UniteSlopeHalves(const std::function<CBrepBody*()>& first,
                                               const std::function<CBrepBody*()>& second,
                                               const CVec2<double>& centre, int clockSign) {
  const std::function<CBrepBody*()>* makers[2] = {&first, &second};
  CBrepBody* halves[2] = {nullptr, nullptr};
  std::vector<int> tags[2];
  ScopeGuard releaseHalves([&] {
    for (CBrepBody*& half : halves) ReleaseTaggedBody(FaceTags(), half);
  });
  for (int i = 0; i < 2; ++i) {
    // Each half clears the map for its own tags: keep them before the next is built.
    halves[i] = (*makers[i])();
    if (!halves[i]) {
      FaceTags().clear();
      return nullptr;
    }
    tags[i] = FaceTags()[halves[i]];
  }
  CBrepBody* united = UniteWallHalves(halves[0], tags[0], halves[1], tags[1], centre, clockSign);
  if (!united) FaceTags().clear();
  return united;
}

}  // namespace ormo
