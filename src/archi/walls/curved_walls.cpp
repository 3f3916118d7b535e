// Walls along free-form plan curves and elliptical arcs: the sides' offset curves, shifted
// sideways by the lean at their heights, refitted and lifted, bound ruled NURBS faces; the
// ends are planes. A closed curve of level bottom and top becomes a ring of four faces.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "archi/wall_layout.h"
#include "archi/walls/walls_internal.h"
#include "frame/messages.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/error_code.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/ruled_surface.h"

namespace ormo {
namespace {

// An open wall (or a closed one whose bottom or top varies) from its four ruled faces (left,
// right, top, bottom), the bottom and top edges' curves (left bottom, right bottom, right top,
// left top) and the eight corners: the sides, the plane ends, bottom and top, then the edges.
CBrepBody* AssembleOpenCurvedWall(GBodyBuilder& builder, CNurbsSurface* const* surfaces,
                                  std::vector<CCurve3d*>& curves, CVec3<double>* corners,
                                  bool startDegenerate, bool endDegenerate) {
  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(builder.FaceTags(), body); });
  builder.FaceTags().clear();
  CVec2<double> uv[4];
  // At a zero-height end each side face's collapsed ruling is a zero-length edge, numbered after
  // the layout's nine edges (left side 9, right side 10): eleven edges in all.
  const int firstCollapsed = 9;
  struct CollapsedRuling {
    int face;
    CVec3<double> point;
  };
  std::vector<CollapsedRuling> collapsed;
  auto sideFace = [&](CSurface* surface, int tag, const WallFaceLoop& loop) {
    const int face = AddTaggedFace(builder, body, surface, tag);
    RuledCorners(surface, uv);
    CVec2<double> at;
    AddRuledSideLoop(builder, body, face, uv, loop,
                     firstCollapsed + static_cast<int>(collapsed.size()), &at);
    if (loop.n == 3) collapsed.push_back({face, surface->GetPoint(at)});
  };
  auto capFace = [&](CSurface* surface, int tag, const WallFaceLoop& loop) {
    const int face = AddTaggedFace(builder, body, surface, tag);
    RuledCorners(surface, uv);
    AddCornerLoop(builder, body, face, uv, loop);
  };
  sideFace(surfaces[0], kFaceTagLeft, LeftFaceLoop(startDegenerate, endDegenerate));
  AddStartFace(builder, body, corners, startDegenerate, endDegenerate);
  sideFace(surfaces[1], kFaceTagRight, RightFaceLoop(startDegenerate, endDegenerate));
  AddEndFace(builder, body, corners, startDegenerate, endDegenerate);
  capFace(surfaces[3], kFaceTagBottom, BottomFaceLoop(startDegenerate, endDegenerate));
  capFace(surfaces[2], kFaceTagTop, TopFaceLoop(startDegenerate, endDegenerate));
  AddWallEdges(body, curves, corners, startDegenerate, endDegenerate);
  for (const CollapsedRuling& c : collapsed)
    body->AddEdge(new CLine3d(c.point, c.point), c.face, 0, 3, c.face, 0, 4, false);
  return CheckedWallBody(body, startDegenerate || endDegenerate);
}

// The turning term of one sample, D2/L^2 - u (D1.D2)/L^4 with u the unit tangent: only its
// sign along the sample's left normal is read. Zero for a vanishing or straight sample.
void CurveTurnTerm(CVec2<double> d1, CVec2<double> d2, CVec2<double>& out) {
  const double length = d1.Length();
  const double q = d1 * d2;
  out = {0, 0};
  if (length < DBL_EPSILON) return;
  const CVec2<double> u = d1 * (1.0 / length);
  const double d2Length = d2.Length();
  if (d2Length >= DBL_EPSILON) d2 = d2 * (1.0 / d2Length);
  if (std::fabs(u.x * d2.y - u.y * d2.x) < DBL_EPSILON) return;
  const double l2 = length * length;
  out = d2 * (1.0 / l2) - u * (q / (l2 * l2));
}

// One side of a curved wall at one height: the offset curve P shifted along its left normal n
// by w(t), which runs linearly in the parameter from the start to the end of the wall,
// Q(t) = P(t) + w(t) n(t). With k the signed curvature of P, n' = -k P', so the shifted
// curve's derivative is Q' = P' (1 - w k) + w' n.
struct ShiftedSide {
  const CCurve2d* base;
  const CCurve2d* offset;
  double t0, t1;     // the offset curve's range
  double h0, h1;     // the heights at the two ends
  double tau, lean;  // tan(lean), lean
  double refHeight;  // the height from which the lean shifts
  int sense;         // an elliptical base's turning sense, 0 for a free-form one

  // The point and derivative of the shifted curve at parameter t; false where the shift
  // passes the centre of curvature on the side the wall leans to.
  bool At(double t, CVec2<double>& point, CVec2<double>& derivative) const {
    const bool first = t == t0, last = t == t1;
    const CVec2<double> d1 = offset->GetFirstDer(t);
    const double k = offset->GetCurvature(t);
    // At the ends the base curve's own direction: the start and end faces stand square to it.
    CVec2<double> dir = first ? base->StartVt() : last ? base->EndVt() : d1;
    if (dir.SquareLength() > 1e-24) dir = dir * (1.0 / dir.Length());
    const CVec2<double> normal{-dir.y, dir.x};
    const double rate = (h1 - h0) * tau / (t1 - t0);
    const double shift = (t - t0) * rate + (h0 - refHeight) * tau;
    // A shift toward the inside of a bend must not pass the sample's centre of curvature.
    bool tested = false;
    if (base->Type() == kCurve2dEllipse) {
      tested = (sense == 1 && lean > 1e-12) || (sense == -1 && lean < -1e-12);
    } else {
      CVec2<double> turn;
      CurveTurnTerm(d1, offset->GetSecondDer(t), turn);
      const double c = turn * normal;
      tested = (c > 1e-12 && lean > 1e-12) || (c < -1e-12 && lean < -1e-12);
    }
    if (tested && std::fabs(shift) * std::fabs(k) > 1) return false;
    const CVec2<double> along = first || last ? dir * d1.Length() : d1;
    point = offset->GetPoint(t) + normal * shift;
    derivative = along * (1 - shift * k) + normal * rate;
    return std::isfinite(point.x) && std::isfinite(point.y);
  }

  // The shifted curve fitted within tol, starting from the breakpoints params: the offset
  // curve itself where nothing is shifted, else a piecewise cubic with C0 joints where the
  // offset curve's curvature jumps (the shifted curve's derivative jumps with it).
  CNurbsCurve2d* Refit(const std::vector<double>& params, double tol) const {
    const bool shifted = tau != 0 && (h1 != refHeight || h0 != refHeight);
    std::vector<double> joints;
    if (offset->Type() == kCurve2dNurbs) {
      const CNurbsCurve2d* nurbs = static_cast<const CNurbsCurve2d*>(offset);
      if (!shifted) return static_cast<CNurbsCurve2d*>(nurbs->Clone());
      joints = nurbs->CurvatureBreaks();
    }
    auto sampler = [this](double t, CVec2<double>& point, CVec2<double>& derivative) {
      return At(t, point, derivative);
    };
    return Curve2dFitCubic(sampler, params, joints, tol, 4096);
  }
};

}  // namespace

CBrepBody* GArchiBodyBuilder::CreateCurvedWallBody(CCurve2d* curve,
                                                   const HorizontalOffsets& offsets, double lean,
                                                   double startBottom, double startTop,
                                                   double endBottom, double endTop) {
  ErrorCode error;
  CCurve2d* leftCurve = Curve2dOffsetWithoutSelfIntersect(curve, offsets.left);
  ScopeGuard releaseLeft([&] { ReleaseObject(leftCurve); });
  if (!leftCurve) {
    error.code = 3;
    error.message = kMsgNoSelfIntersectFreeSweep;
    return nullptr;
  }
  CCurve2d* rightCurve = Curve2dOffsetWithoutSelfIntersect(curve, offsets.right);
  ScopeGuard releaseRight([&] { ReleaseObject(rightCurve); });
  if (!rightCurve) {
    error.code = 3;
    error.message = kMsgNoSelfIntersectFreeSweep;
    return nullptr;
  }
  error.flag = true;
  return BuildBrepBodyForCurvedWall(curve, leftCurve, rightCurve, lean, startBottom, startTop,
                                    endBottom, endTop);
}

CNurbsCurve2d* GArchiBodyBuilder::MakeVariableOffsetPlanarCurve(CCurve2d* base, CCurve2d* offset,
                                                                double h0, double h1, double lean,
                                                                double refHeight) {
  if (!base || !offset) return nullptr;
  const double diagonal = offset->Box().Diagonal();
  const double chordTol = std::max(diagonal / 1000, m_distEpsilon);
  const double angleTol = std::max(kPi / 20, m_parallelEpsilon);
  std::vector<CurvePoint2d> samples;
  if (!Curve2dDiscreteInfo(offset, samples, chordTol, angleTol, 2, true) || samples.size() < 2)
    return nullptr;
  const int type = base->Type();
  int sense = 0;
  if (type == kCurve2dEllipse)
    sense = static_cast<const CEllipse2d*>(base)->ClockSign();
  else if (type != kCurve2dNurbs)
    return nullptr;
  const ShiftedSide side{base,           offset, offset->StartT(), offset->EndT(), h0, h1,
                         std::tan(lean), lean,   refHeight,        sense};
  std::vector<double> params;
  for (const CurvePoint2d& s : samples) params.push_back(s.t);
  // The refit stands as close to the shifted curve as the offset curve to the true offset.
  return side.Refit(params, CurveOffsetTolerance(diagonal));
}

CNurbsCurve3d* GArchiBodyBuilder::LiftPlanarCurveByHeight(CNurbsCurve2d* curve, double h0,
                                                          double h1) {
  if (!curve || curve->CtrlPtCount() == 0) return nullptr;
  const int n = curve->CtrlPtCount();
  const int degree = curve->Degree();
  const std::vector<NurbsCtrlPt2d>& points = curve->CtrlPts();
  std::vector<double> along(n, 0.0);
  for (int i = 1; i < n; ++i)
    along[i] =
        along[i - 1] + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  const double length = along[n - 1];
  if (std::fabs(length) < 1e-12) return nullptr;
  std::vector<NurbsCtrlPt3d> lifted(n);
  for (int i = 0; i < n; ++i) {
    const double z = i == 0 ? h0 : (h1 - h0) * along[i] / length + h0;
    lifted[i] = {points[i].x, points[i].y, z, points[i].weight};
  }
  // The whole record at once: set point by point and knot by knot, the curve would check
  // itself after every change, a cost quadratic in the control points.
  return new CNurbsCurve3d(degree, lifted, curve->Knots());
}

CNurbsSurface* GArchiBodyBuilder::CreateRuledSurface(CNurbsCurve3d* a, CNurbsCurve3d* b) {
  if (!a || !b || a->Degree() != b->Degree() || a->CtrlPtCount() != b->CtrlPtCount())
    return nullptr;
  CSurface* ruled = ::ormo::CreateRuledSurface(a, b);
  CNurbsSurface* surface = dynamic_cast<CNurbsSurface*>(ruled);
  if (!surface) {
    ReleaseObject(ruled);
    return nullptr;
  }
  // The ruling parameter runs over the mean distance between the two rows of control points,
  // so that both parameters measure lengths of the same order.
  const int n = a->CtrlPtCount();
  double distance = 0;
  for (int i = 0; i < n; ++i) {
    const NurbsCtrlPt3d p = a->GetCtrlPt(i);
    const NurbsCtrlPt3d q = b->GetCtrlPt(i);
    distance += std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                          (p.z - q.z) * (p.z - q.z));
  }
  distance /= n;
  if (distance > 0) {
    surface->SetKnotV(2, distance);
    surface->SetKnotV(3, distance);
  }
  return surface;
}

CBrepBody* GArchiBodyBuilder::BuildBrepBodyForCurvedWall(CCurve2d* curve, CCurve2d* leftCurve,
                                                         CCurve2d* rightCurve, double lean,
                                                         double startBottom, double startTop,
                                                         double endBottom, double endTop) {
  ErrorCode error;
  if (!curve || !leftCurve || !rightCurve) return nullptr;
  const double refHeight = endBottom - startBottom <= 1e-12 ? endBottom : startBottom;

  // Every curve and surface made here is held by reference; faces and edges take their own.
  std::vector<RefPtr<CReferenced>> keep;
  auto held = [&keep](auto* object) {
    keep.emplace_back(object);
    return object;
  };
  auto failed = [&error] {
    error.code = 3;
    error.message = kMsgNoSelfIntersectFreeSweep;
    return nullptr;
  };

  // The bottom and top curves of one side, compatible with each other.
  auto sideCurves = [&](CCurve2d* offset, CNurbsCurve3d*& bottom, CNurbsCurve3d*& top,
                        CNurbsCurve3d*& bottom3d, CNurbsCurve3d*& top3d) {
    CNurbsCurve2d* b =
        held(MakeVariableOffsetPlanarCurve(curve, offset, startBottom, endBottom, lean, refHeight));
    CNurbsCurve2d* t =
        held(MakeVariableOffsetPlanarCurve(curve, offset, startTop, endTop, lean, refHeight));
    if (!b || !t) return false;
    bottom3d = held(LiftPlanarCurveByHeight(b, startBottom, endBottom));
    top3d = held(LiftPlanarCurveByHeight(t, startTop, endTop));
    if (!bottom3d || !top3d) return false;
    bottom = nullptr;
    top = nullptr;
    const bool matched = MatchTwoNurbsCurve(bottom3d, top3d, bottom, top);
    held(bottom);
    held(top);
    return matched && bottom && top;
  };
  CNurbsCurve3d *mB1 = nullptr, *mT1 = nullptr, *b1 = nullptr, *t1 = nullptr;
  CNurbsCurve3d *mB2 = nullptr, *mT2 = nullptr, *b2 = nullptr, *t2 = nullptr;
  if (!sideCurves(leftCurve, mB1, mT1, b1, t1)) return failed();
  if (!sideCurves(rightCurve, mB2, mT2, b2, t2)) return failed();

  // Ruled surfaces whose normals point out of the wall: the left and top ones run against it.
  auto ruled = [&](CNurbsCurve3d* a, CNurbsCurve3d* b, bool reversed) {
    if (reversed) {
      a->Reverse();
      b->Reverse();
    }
    CNurbsSurface* s = held(CreateRuledSurface(a, b));
    if (reversed) {
      a->Reverse();
      b->Reverse();
    }
    return s;
  };
  CNurbsSurface* leftSurface = ruled(mB1, mT1, true);
  CNurbsSurface* rightSurface = ruled(mB2, mT2, false);
  CNurbsCurve3d *mmT1 = nullptr, *mmT2 = nullptr, *mmB1 = nullptr, *mmB2 = nullptr;
  const bool topMatched = MatchTwoNurbsCurve(mT1, mT2, mmT1, mmT2);
  held(mmT1);
  held(mmT2);
  const bool bottomMatched = MatchTwoNurbsCurve(mB1, mB2, mmB1, mmB2);
  held(mmB1);
  held(mmB2);
  if (!topMatched || !bottomMatched || !mmT1 || !mmT2 || !mmB1 || !mmB2) return nullptr;
  CNurbsSurface* topSurface = ruled(mmT1, mmT2, true);
  CNurbsSurface* bottomSurface = ruled(mmB1, mmB2, false);
  if (!leftSurface || !rightSurface || !topSurface || !bottomSurface) return nullptr;

  CVec3<double> corners[8] = {b1->StartPoint(), b1->EndPoint(), b2->EndPoint(), b2->StartPoint(),
                              t1->StartPoint(), t1->EndPoint(), t2->EndPoint(), t2->StartPoint()};

  if (curve->IsClosed() && std::fabs(startBottom - endBottom) <= 1e-12 &&
      std::fabs(startTop - endTop) <= 1e-12) {
    CNurbsSurface* surfaces[4] = {leftSurface, rightSurface, topSurface, bottomSurface};
    CNurbsCurve3d* curves[4] = {mmB1, mmB2, mmT2, mmT1};
    return BuildBrepBodyForClosedAndEndAlignedWall(surfaces, curves, corners);
  }

  const bool startDegenerate = DoubleIsEqual(startBottom, startTop, g_DistEpsilon);
  const bool endDegenerate = DoubleIsEqual(endBottom, endTop, g_DistEpsilon);
  if (startDegenerate && endDegenerate) return RejectInput(error, kMsgZeroExtrudeHeight);

  CNurbsSurface* surfaces[4] = {leftSurface, rightSurface, topSurface, bottomSurface};
  std::vector<CCurve3d*> curves = {mmB1, mmB2, mmT2, mmT1};
  return AssembleOpenCurvedWall(*this, surfaces, curves, corners, startDegenerate, endDegenerate);
}

CBrepBody* GArchiBodyBuilder::BuildBrepBodyForClosedAndEndAlignedWall(CNurbsSurface** surfaces,
                                                                      CNurbsCurve3d** curves,
                                                                      CVec3<double>* corners) {
  CBrepBody* body = new CBrepBody;
  ScopeGuard releaseBody([&] { ReleaseTaggedBody(FaceTags(), body); });
  FaceTags().clear();
  // Surfaces {left, right, top, bottom}; faces left, right, bottom, top, each a band closed by
  // its seam.
  struct RingFace {
    CSurface* surface;
    int tag;
    bool senses[4];
    int edges[3];  // first side, third side, seam
  };
  RingFace faces[4] = {
      {surfaces[0], kFaceTagLeft, {false, true, true, false}, {0, 3, 5}},
      {surfaces[1], kFaceTagRight, {true, false, false, true}, {1, 2, 7}},
      {surfaces[3], kFaceTagBottom, {true, true, false, false}, {0, 1, 4}},
      {surfaces[2], kFaceTagTop, {false, true, true, false}, {3, 2, 6}},
  };
  for (RingFace& f : faces) {
    const int face = AddTaggedFace(*this, body, f.surface, f.tag);
    CVec2<double> uv[4];
    RuledCorners(f.surface, uv);
    AddSeamRectangleOutLoop(body, face, uv, f.senses, f.edges);
  }
  const CVec3<double>* p = corners;
  body->AddEdge(curves[0], 0, 0, 0, 2, 0, 0, false);
  body->AddEdge(curves[1], 1, 0, 0, 2, 0, 2, false);
  body->AddEdge(curves[2], 1, 0, 2, 3, 0, 2, false);
  body->AddEdge(curves[3], 0, 0, 2, 3, 0, 0, false);
  body->AddEdge(new CLine3d(p[0], p[3]), 2, 0, 1, 2, 0, 3, false);
  body->AddEdge(new CLine3d(p[0], p[4]), 0, 0, 1, 0, 0, 3, false);
  body->AddEdge(new CLine3d(p[4], p[7]), 3, 0, 1, 3, 0, 3, false);
  body->AddEdge(new CLine3d(p[7], p[3]), 1, 0, 1, 1, 0, 3, false);
  return CheckedWallBody(body);
}

}  // namespace ormo
