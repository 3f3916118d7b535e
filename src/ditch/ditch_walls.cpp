// The side walls of the extrusion and offset ditches: the ground edges on the strip's long
// sides, the walls swept along them (along their own path or along chords), the extrusion
// ditch's wall with its stretch retries, and the ruled wall between top and bottom edges.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/distance.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/ruled_surface.h"

namespace ormo {

namespace {

// The position of p along u from start, in plan.
double PlanAlong(const CVec2<double>& start, const CVec2<double>& u, const CVec3<double>& p) {
  return (p.x - start.x) * u.x + (p.y - start.y) * u.y;
}

// The end points of a curve in the order in which they run along u.
void EndsAlong(const CVec2<double>& start, const CVec2<double>& u, const CCurve3d& curve,
               CVec3<double>& first, CVec3<double>& last) {
  first = curve.StartPoint();
  last = curve.EndPoint();
  if (PlanAlong(start, u, last) < PlanAlong(start, u, first)) std::swap(first, last);
}

// Whether an edge has a curve of some length.
bool HasLength(const CEdge* edge) {
  const CCurve3d* curve = edge ? edge->Curve() : nullptr;
  return curve && curve->Length() > g_DistEpsilon;
}

// Appends the line a -> b to path, lengthened by extend at its start (atEnd false) or its end;
// a line without length is left out, so that the sweep never meets a zero tangent.
void AddPathLine(std::vector<CCurve3d*>& path, const CVec3<double>& a, const CVec3<double>& b,
                 double extend = 0, bool atEnd = false) {
  if ((b - a).Length() <= g_DistEpsilon) return;
  CLine3d* line = new CLine3d(a, b);
  if (extend > 0) line->Extend(extend, atEnd);
  path.push_back(line);
}

// The face ruled from the bottom line to the top line, as a shell, or null. Its outward normal is
// d/du x d/dv (u along the bottom line, v from it to the top line), turned over when sense is
// false.
CBrepBody* RuledWallFace(const CLine3d& bottom, const CLine3d& top, bool sense = true) {
  CPolygon* boundary = new CPolygon();
  ScopeGuard releaseBoundary([&] { ReleaseObject(boundary); });
  CSurface* surface = ormo::CreateRuledSurface(&bottom, &top, boundary, false);
  ScopeGuard releaseSurface([&] { ReleaseObject(surface); });
  if (!surface) return nullptr;
  CBrepBody* shell = nullptr;
  GBodyBuilder builder(true, true);
  builder.CreateShell(shell, surface, boundary, sense, true);
  return shell;
}

// The tolerance within which the faces of a ruled wall are stitched together (mm).
constexpr double kRuledWallStitch = 0.2;

// How far a wall's end edge may lie from the path point it was swept through (mm).
constexpr double kWallEndTolerance = 0.01;

// The straight free edge of shell that passes within kWallEndTolerance of p: its end points
// and its face. False when there is none.
bool FreeEdgeThrough(const CBrepBody& shell, const CVec3<double>& p, CVec3<double>& a,
                     CVec3<double>& b, const CFace*& face) {
  for (int i = 0; i < shell.EdgeCount(); ++i) {
    const CEdge* edge = shell.GetEdge(i);
    const CCurve3d* curve = edge->Curve();
    if (!curve || !IsStraightCurve(*curve) || (edge->IsSideEmpty(0) == edge->IsSideEmpty(1)))
      continue;
    a = curve->StartPoint();
    b = curve->EndPoint();
    const CVec3<double> ab = b - a;
    const double t =
        ab.SquareLength() > 0 ? std::clamp((p - a) * ab / ab.SquareLength(), 0.0, 1.0) : 0.0;
    if ((a + ab * t - p).Length() > kWallEndTolerance) continue;
    face = edge->GetFace(edge->IsSideEmpty(0) ? 1 : 0);
    return face && face->Surface();
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Side edges

void CollectStripSideEdges(const CVec2<double>& start, const CVec2<double>& n,
                           const CBrepBody& body, double width, SideEdgeList& left,
                           SideEdgeList& right) {
  const CVec3<double> across{n.x, n.y, 0};
  for (int i = 0; i < body.EdgeCount(); ++i) {
    CEdge* edge = body.GetEdge(i);
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    ExtremalPoint first, second;
    if (!curve || !Curve3dExtremalPoints(curve, across, first, second)) continue;
    const double o0 = (first.point.x - start.x) * n.x + (first.point.y - start.y) * n.y;
    const double o1 = (second.point.x - start.x) * n.x + (second.point.y - start.y) * n.y;
    // Only edges that keep one offset from the axis run along a long side.
    if (!(std::fabs(o1 - o0) <= 0.1)) continue;
    if (std::fabs(o1 - width / 2) <= 0.1) left.push_back(edge);
    if (std::fabs(o1 + width / 2) <= 0.1) right.push_back(edge);
  }
}

void SortEdgesAlongAxis(const CVec2<double>& start, const CVec2<double>& u, SideEdgeList& edges) {
  auto key = [&](const CEdge* edge) {
    const CCurve3d* curve = edge->Curve();
    return PlanAlong(start, u, (curve->StartPoint() + curve->EndPoint()) * 0.5);
  };
  std::sort(edges.begin(), edges.end(),
            [&](const CEdge* a, const CEdge* b) { return key(a) < key(b); });
}

void CollectSortedSideEdges(const DitchWallContext& context, const CBrepBody& body, double width,
                            SideEdgeList& left, SideEdgeList& right) {
  CollectStripSideEdges(context.start, context.LeftNormal(), body, width, left, right);
  SortEdgesAlongAxis(context.start, context.u, left);
  SortEdgesAlongAxis(context.start, context.u, right);
}

DitchWallContext MakeDitchWallContext(const CVec2<double>& start, const CVec2<double>& end,
                                      double depth, double coreWidth, double topMargin,
                                      double bottomMargin) {
  DitchWallContext context;
  context.depth = depth;
  context.start = start;
  context.u = end - start;
  CVec2Normalize(context.u, DBL_EPSILON);
  context.topWidth = coreWidth + 2 * topMargin;
  context.bottomWidth = coreWidth + 2 * bottomMargin;
  return context;
}

// ---------------------------------------------------------------------------------------------
// Swept walls

CCoedgeList* DitchWallProfile(const DitchWallContext& context, bool side, int direction,
                              double stretch, bool reversed) {
  // The wall segment from the placed edge to the other edge of the slope: across by the margins'
  // difference, up (or down, from a top edge) by the depth; the right wall runs the other way
  // across.
  double run = direction * (context.topWidth - context.bottomWidth) / 2;
  const double rise = direction * context.depth;
  if (!side) run = -run;
  const CVec2<double> w{run, rise};
  CVec2<double> points[2] = {w * -stretch, w * (1 + stretch)};
  if (reversed) std::swap(points[0], points[1]);
  return new CCoedgeList(points, 2);
}

void DitchWallPath(const DitchWallContext& context, const SideEdgeList& edges,
                   std::vector<CCurve3d*>& path) {
  SideEdgeList chain;
  std::copy_if(edges.begin(), edges.end(), std::back_inserter(chain), HasLength);
  CVec3<double> remembered;
  for (size_t k = 0; k < chain.size(); ++k) {
    const bool first = k == 0;
    const bool last = !first && k + 1 == chain.size();
    CCurve3d* c = chain[k]->Curve()->Clone();
    ScopeGuard releaseClone([&] { ReleaseObject(c); });
    if (PlanAlong(context.start, context.u, c->StartPoint()) >
        PlanAlong(context.start, context.u, c->EndPoint()))
      c->Reverse();
    const CVec3<double> E = c->EndPoint();
    const double L = c->Length();
    if (IsStraightCurve(*c)) {
      if (first) {
        c->Extend(5 * L, false);
        path.push_back(c);
        c = nullptr;
        remembered = E;
      } else if (last) {
        AddPathLine(path, remembered, E, 5 * L, true);
      } else {
        AddPathLine(path, remembered, E);
        remembered = E;
      }
      continue;
    }
    // A curved edge by two chords through its points at arc lengths 0, L/2 and L. The lengths
    // are mapped onto the parameter range, which is the identity for curves parameterised by
    // arc length and keeps the points on the edge for those that are not (splines, ellipses).
    const double t0 = c->StartT();
    const double scale = L > 0 ? (c->EndT() - t0) / L : 0.0;
    const CVec3<double> A0 = c->GetPoint(t0);
    const CVec3<double> A1 = c->GetPoint(t0 + scale * (L / 2));
    const CVec3<double> A2 = c->GetPoint(t0 + scale * L);
    if (first) {
      AddPathLine(path, A0, A1, 5 * L, false);
      AddPathLine(path, A1, A2);
      remembered = A2;
    } else if (last) {
      AddPathLine(path, remembered, A1);
      AddPathLine(path, A1, A2, 5 * L, true);
    } else {
      AddPathLine(path, remembered, A1);
      AddPathLine(path, A1, A2);
      remembered = A2;
    }
  }
}

void DitchWallChordPath(const DitchWallContext& context, const SideEdgeList& edges,
                        double startExtension, double endExtension, std::vector<CCurve3d*>& path) {
  CVec3<double> remembered;
  for (size_t k = 0; k < edges.size(); ++k) {
    CVec3<double> S, E;
    EndsAlong(context.start, context.u, *edges[k]->Curve(), S, E);
    if (k == 0) {
      CVec3<double> d = E - S;
      CVec3Normalize(d, DBL_EPSILON);
      AddPathLine(path, S - d * startExtension, edges.size() == 1 ? E + d * endExtension : E);
      remembered = E;
    } else if (k + 1 == edges.size()) {
      CVec3<double> d = E - remembered;
      CVec3Normalize(d, DBL_EPSILON);
      AddPathLine(path, remembered, E + d * endExtension);
    } else {
      AddPathLine(path, remembered, E);
      remembered = E;
    }
  }
}

namespace {

// The wall profile swept along path (which stays the caller's), or null when the path is empty
// or the sweep fails.
CBrepBody* SweepWallProfile(const DitchWallContext& context, bool side, int direction,
                            double stretch, bool reversed, const std::vector<CCurve3d*>& path) {
  if (path.empty()) return nullptr;
  CCoedgeList* profile = DitchWallProfile(context, side, direction, stretch, reversed);
  ScopeGuard releaseProfile([&] { ReleaseObject(profile); });
  GBodyBuilder builder(true, true);
  return builder.SweepShellBody(profile, path, kWorldUp, kSweepKeepReference, nullptr);
}

}  // namespace

CBrepBody* SweepDitchWall(const DitchWallContext& context, const SideEdgeList& edges, bool side,
                          int direction, double stretch, bool reversed) {
  if (edges.empty()) return nullptr;
  std::vector<CCurve3d*> path;
  ScopeGuard releasePath([&] { ReleaseAll(path); });
  DitchWallPath(context, edges, path);
  return SweepWallProfile(context, side, direction, stretch, reversed, path);
}

CBrepBody* SweepDitchWallAlongChords(const DitchWallContext& context, const SideEdgeList& edges,
                                     bool side, int direction, double stretch, bool reversed,
                                     double startExtension, double endExtension) {
  if (edges.empty()) return nullptr;
  std::vector<CCurve3d*> path;
  ScopeGuard releasePath([&] { ReleaseAll(path); });
  DitchWallChordPath(context, edges, startExtension, endExtension, path);
  // The profile stands across the path with its second coordinate vertical: a chord that does
  // not run along the axis (one up a vertical step of the ground, or one back over an edge it
  // already passed) gives the section no frame, or folds the wall back over itself.
  const bool alongTheAxis = std::all_of(path.begin(), path.end(), [&](const CCurve3d* chord) {
    return PlanAlong(context.start, context.u, chord->EndPoint()) -
               PlanAlong(context.start, context.u, chord->StartPoint()) >
           g_DistEpsilon;
  });
  if (!alongTheAxis) return nullptr;
  return SweepWallProfile(context, side, direction, stretch, reversed, path);
}

CBrepBody* BridgeDitchWallStep(const CBrepBody& wall, const CVec3<double>& end,
                               const CVec3<double>& tangent, const CVec3<double>& start) {
  CVec3<double> a0, a1, b0, b1;
  const CFace* before = nullptr;
  const CFace* after = nullptr;
  if (!FreeEdgeThrough(wall, end, a0, a1, before) || !FreeEdgeThrough(wall, start, b0, b1, after))
    return nullptr;
  const CVec3<double> s = a1 - a0;
  if ((b1 - b0) * s < 0) std::swap(b0, b1);
  // The bridge continues the wall that ends at the step: across their common edge a face that
  // lies behind it (along -tangent) and the bridge, which lies towards the next wall (along g),
  // face the same way when their normals take opposite signs against s x (direction into each).
  CVec3<double> normal = SurfaceCentreNormal(*before->Surface());
  if (!before->GetSameDir()) normal = normal * -1.0;
  const CVec3<double> g = (b0 + b1) * 0.5 - (a0 + a1) * 0.5;
  if ((s ^ g).SquareLength() == 0) return nullptr;
  const bool sense = normal * (s ^ (tangent * -1.0)) < 0;
  return RuledWallFace(CLine3d(a0, a1), CLine3d(b0, b1), sense);
}

// ---------------------------------------------------------------------------------------------
// Ruled walls

CBrepBody* RuleDitchWallPairs(const CVec2<double>& start, const CVec2<double>& u,
                              const SideEdgeList& top, const SideEdgeList& bottom,
                              const RuledWallForm& form) {
  if (top.size() != bottom.size() || top.empty()) return nullptr;
  std::vector<CBrepBody*> shells;
  ScopeGuard releaseShells([&] { ReleaseAll(shells); });
  const size_t count = top.size();
  CVec3<double> previousTopEnd, previousBottomEnd;
  for (size_t k = 0; k < count; ++k) {
    CVec3<double> s1, e1, s2, e2;
    EndsAlong(start, u, *top[k]->Curve(), s1, e1);
    EndsAlong(start, u, *bottom[k]->Curve(), s2, e2);
    if (form.bridgeGaps && k > 0) {
      // A line that starts further from the previous line's end than the stitch closes starts
      // at that end, so that neighbouring faces share their boundary line.
      const double gap = kRuledWallStitch * kRuledWallStitch;
      if ((s1 - previousTopEnd).SquareLength() > gap) s1 = previousTopEnd;
      if ((s2 - previousBottomEnd).SquareLength() > gap) s2 = previousBottomEnd;
    }
    previousTopEnd = e1;
    previousBottomEnd = e2;
    // Both lines pushed apart by a part of their offset, so that the wall reaches beyond the
    // slab's top and bottom.
    const CVec3<double> ds = (s1 - s2) * form.push;
    const CVec3<double> de = (e1 - e2) * form.push;
    CLine3d topLine(s1 + ds, e1 + de);
    CLine3d bottomLine(s2 - ds, e2 - de);
    if (topLine.GetFirstDer(0) * bottomLine.GetFirstDer(0) < 0) return nullptr;
    const double topLength = topLine.Length();
    const double bottomLength = bottomLine.Length();
    if (k == 0) {
      topLine.Extend(5 * topLength, false);
      bottomLine.Extend(5 * bottomLength, false);
    }
    if (k + 1 == count) {
      topLine.Extend(5 * topLength, true);
      bottomLine.Extend(5 * bottomLength, true);
    }
    if (CBrepBody* shell = RuledWallFace(bottomLine, topLine)) shells.push_back(shell);
  }
  if (shells.empty()) return nullptr;
  // A face that does not stitch to the wall so far (a gap, or a pair that made no face) would
  // leave the wall short of the slab's length, and a short wall cuts nothing.
  CBrepBody* wall = shells.front();
  for (size_t k = 1; k < shells.size(); ++k)
    if (!StitchShells(wall, shells[k], kRuledWallStitch, nullptr, true)) return nullptr;
  shells.front() = nullptr;
  return wall;
}

CBrepBody* RuleDitchWall(const CVec2<double>& start, const CVec2<double>& u,
                         const SideEdgeList& top, const SideEdgeList& bottom) {
  return RuleDitchWallPairs(start, u, top, bottom, {0.5, false});
}

CBrepBody* RuleDitchWallBridgingGaps(const CVec2<double>& start, const CVec2<double>& u,
                                     const SideEdgeList& top, const SideEdgeList& bottom) {
  return RuleDitchWallPairs(start, u, top, bottom, {0.2, true});
}

// ---------------------------------------------------------------------------------------------
// One wall

CBrepBody* BuildDitchWall(const DitchWallContext& context, const SideEdgeList& top,
                          const SideEdgeList& bottom, bool side, const DitchWallSweep& sweep) {
  if (top.empty()) return nullptr;
  // Shorter stretches give the sweep a shorter profile to carry round the path's corners.
  for (int i = 0; i < 15; ++i) {
    const double stretch = 3.0 - 0.2 * i;
    if (CBrepBody* wall = sweep(context, bottom, side, +1, stretch, true)) return wall;
    if (CBrepBody* wall = sweep(context, top, side, -1, stretch, false)) return wall;
  }
  return RuleDitchWall(context.start, context.u, top, bottom);
}

}  // namespace ormo
