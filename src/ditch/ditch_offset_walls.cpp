// The offset ditch's side walls: side edge chains split where the ground steps, walls swept
// group by group with their stretch retries, the choice of wall for each side, and the offset
// body cut by the walls.
#include <algorithm>
#include <cfloat>
#include <utility>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

double EdgeLength(const CEdge* edge) {
  const CCurve3d* curve = edge ? edge->Curve() : nullptr;
  return curve ? curve->Length() : 0.0;
}

// The tangent at the start of an edge's curve; zero for an edge without length, which has no
// direction to compare.
CVec3<double> EdgeStartTangent(const CEdge& edge) {
  const CCurve3d* curve = edge.Curve();
  if (!curve || !(curve->Length() > g_DistEpsilon)) return {};
  return curve->GetFirstDer(curve->StartT());
}

// Whether |a x b| <= |a| |b| sin and |g . a| <= |g| |a| sin with sin = 0.1 (about 5.74
// degrees): the two edges are parallel and the gap runs across them.
bool IsStepBetween(const CVec3<double>& t1, const CVec3<double>& t2, const CVec3<double>& gap) {
  constexpr double kSine = 0.1;
  const double k2 = kSine * kSine;
  const double cross = (t1 ^ t2).SquareLength();
  const double along = (gap * t1) * (gap * t1);
  return cross <= t1.SquareLength() * t2.SquareLength() * k2 &&
         along <= gap.SquareLength() * t1.SquareLength() * k2;
}

// The wall's lengthening at the chain's ends: ten lengths of its first and of its last edge.
std::pair<double, double> ChainEndExtensions(const SideEdgeList& first, const SideEdgeList& last) {
  return {10 * EdgeLength(first.front()), 10 * EdgeLength(last.back())};
}

// Two group walls that stand apart across a step (parallel walls at two levels never meet in
// their union) cut nothing: each ends where the step is, so that neither separates the body.
// They are joined into one wall by the face across the step between the end of the first and
// the start of the second. False when they cannot be.
bool JoinAcrossStep(const DitchWallContext& context, const SideEdgeList& before,
                    const SideEdgeList& after, CBrepBody* united) {
  if (IsSingleConnectedBody(*united)) return true;
  const CVec3<double> end = EdgeEndsAlongAxis(context.start, context.u, *before.back()).first;
  const CVec3<double> from =
      before.size() == 1
          ? EdgeEndsAlongAxis(context.start, context.u, *before.front()).second
          : EdgeEndsAlongAxis(context.start, context.u, *before[before.size() - 2]).first;
  const CVec3<double> start = EdgeEndsAlongAxis(context.start, context.u, *after.front()).second;
  CVec3<double> tangent = end - from;
  if (CVec3Normalize(tangent, DBL_EPSILON) == 0) return false;
  CBrepBody* bridge = BridgeDitchWallStep(*united, end, tangent, start);
  ScopeGuard releaseBridge([&] { ReleaseObject(bridge); });
  return bridge && StitchShells(united, bridge, 0.2, nullptr, true) &&
         IsSingleConnectedBody(*united);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Step groups

std::pair<CVec3<double>, CVec3<double>> EdgeEndsAlongAxis(const CVec2<double>& start,
                                                          const CVec2<double>& u,
                                                          const CEdge& edge) {
  const CVec3<double> S = edge.Curve()->StartPoint();
  const CVec3<double> E = edge.Curve()->EndPoint();
  auto along = [&](const CVec3<double>& p) {
    return (p.x - start.x) * u.x + (p.y - start.y) * u.y;
  };
  if (along(S) > along(E)) return {S, E};
  return {E, S};
}

DitchStepGroups SplitEdgeChainAtSteps(const CVec2<double>& start, const CVec2<double>& u,
                                      const SideEdgeList& edges, bool& gapsWithinOne) {
  DitchStepGroups result;
  if (edges.size() < 2) {
    result.groups.push_back(edges);
    return result;
  }
  SideEdgeList group = {edges.front()};
  for (size_t i = 1; i < edges.size(); ++i) {
    const CVec3<double> far = EdgeEndsAlongAxis(start, u, *edges[i - 1]).first;
    const CVec3<double> near = EdgeEndsAlongAxis(start, u, *edges[i]).second;
    const CVec3<double> gap = near - far;
    if (gap.SquareLength() > 1.0) {
      gapsWithinOne = false;
      const CVec3<double> t1 = EdgeStartTangent(*edges[i - 1]);
      const CVec3<double> t2 = EdgeStartTangent(*edges[i]);
      const bool directions = t1.SquareLength() > 0 && t2.SquareLength() > 0;
      if (directions && IsStepBetween(t1, t2, gap)) {
        result.stepless = false;
        result.groups.push_back(std::move(group));
        group.clear();
      }
    }
    group.push_back(edges[i]);
  }
  result.groups.push_back(std::move(group));
  return result;
}

void RemoveShortEdges(double depth, SideEdgeList& edges) {
  edges.erase(std::remove_if(edges.begin(), edges.end(),
                             [&](const CEdge* edge) { return EdgeLength(edge) < 2 * depth; }),
              edges.end());
}

DitchSideChain MakeDitchSideChain(const DitchWallContext& context, SideEdgeList edges) {
  DitchSideChain chain;
  chain.edges = std::move(edges);
  chain.groups = SplitEdgeChainAtSteps(context.start, context.u, chain.edges, chain.gapsWithinOne);
  return chain;
}

// ---------------------------------------------------------------------------------------------
// Swept walls

CBrepBody* SweepDitchWallWithRetries(const DitchWallContext& context, const SideEdgeList& edges,
                                     bool side, int direction, bool reversed, double startExtension,
                                     double endExtension, const DitchChordSweep& sweep) {
  for (int i = 0; i < 10; ++i) {
    const double stretch = 3.0 - 0.2 * i;
    if (CBrepBody* wall =
            sweep(context, edges, side, direction, stretch, reversed, startExtension, endExtension))
      return wall;
  }
  return nullptr;
}

CBrepBody* SweepDitchWallByGroups(const DitchWallContext& context, const DitchStepGroups& groups,
                                  bool side, int direction, bool reversed,
                                  const DitchChordSweep& sweep) {
  const std::vector<SideEdgeList>& g = groups.groups;
  if (g.empty() || g.front().empty()) return nullptr;
  if (groups.stepless) {
    const auto [e0, e1] = ChainEndExtensions(g.front(), g.front());
    return SweepDitchWallWithRetries(context, g.front(), side, direction, reversed, e0, e1, sweep);
  }
  // One wall per group, each standing on its own level; only the chain's outer ends are
  // lengthened, so that the groups' walls do not run across each other's stretch of ground.
  const auto [e0, e1] = ChainEndExtensions(g.front(), g.back());
  CBrepBody* united = nullptr;
  CBrepBody* shell = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(united);
    ReleaseObject(shell);
  });
  CShellShellBooleanOperate op(true, true, true, true);
  for (size_t k = 0; k < g.size(); ++k) {
    if (g[k].empty()) return nullptr;
    const double startExtension = k == 0 ? e0 : 0.0;
    const double endExtension = k + 1 == g.size() ? e1 : 0.0;
    shell = SweepDitchWallWithRetries(context, g[k], side, direction, reversed, startExtension,
                                      endExtension, sweep);
    if (!shell) return nullptr;
    if (!united) {
      std::swap(united, shell);
      continue;
    }
    CBrepBody* joined = op.Unite(united, shell, nullptr);
    if (!joined) return nullptr;
    ReleaseAndForget(shell);
    ReleaseObject(united);
    united = joined;
    if (!JoinAcrossStep(context, g[k - 1], g[k], united)) return nullptr;
  }
  CBrepBody* result = united;
  united = nullptr;
  return result;
}

CBrepBody* SweepDitchWallWithoutShortEdges(const DitchWallContext& context, SideEdgeList& edges,
                                           bool side, int direction, bool reversed,
                                           const DitchChordSweep& sweep) {
  if (edges.empty()) return nullptr;
  RemoveShortEdges(context.depth, edges);
  // Nothing long enough to sweep along: the side gets no wall.
  if (edges.empty()) return nullptr;
  const auto [e0, e1] = ChainEndExtensions(edges, edges);
  return SweepDitchWallWithRetries(context, edges, side, direction, reversed, e0, e1, sweep);
}

// ---------------------------------------------------------------------------------------------
// The wall of one side

CBrepBody* PairedDitchWall(const DitchWallContext& context, DitchSideChain& top,
                           DitchSideChain& bottom, bool side, const DitchChordSweep& sweep) {
  if (top.groups.stepless && bottom.groups.stepless) {
    if (CBrepBody* wall =
            RuleDitchWallBridgingGaps(context.start, context.u, top.edges, bottom.edges))
      return wall;
  }
  // A top profile runs down from the top edges (direction -1, as given), a bottom profile up
  // from the floor edges (direction +1, reversed), both from the top of the slope down.
  auto byGroups = [&](DitchSideChain& chain, bool isTop) {
    return SweepDitchWallByGroups(context, chain.groups, side, isTop ? -1 : +1, !isTop, sweep);
  };
  auto withoutShort = [&](DitchSideChain& chain, bool isTop) {
    return SweepDitchWallWithoutShortEdges(context, chain.edges, side, isTop ? -1 : +1, !isTop,
                                           sweep);
  };
  const bool topFirst = (top.groups.stepless && !bottom.groups.stepless) ||
                        (!bottom.gapsWithinOne && top.gapsWithinOne);
  DitchSideChain& first = topFirst ? top : bottom;
  DitchSideChain& second = topFirst ? bottom : top;
  if (CBrepBody* wall = byGroups(first, topFirst)) return wall;
  if (CBrepBody* wall = byGroups(second, !topFirst)) return wall;
  if (CBrepBody* wall = withoutShort(first, topFirst)) return wall;
  return withoutShort(second, !topFirst);
}

CBrepBody* TopOnlyDitchWall(const DitchWallContext& context, DitchSideChain& top, bool side,
                            const DitchChordSweep& sweep) {
  if (CBrepBody* wall = SweepDitchWallByGroups(context, top.groups, side, -1, false, sweep))
    return wall;
  return SweepDitchWallWithoutShortEdges(context, top.edges, side, -1, false, sweep);
}

// ---------------------------------------------------------------------------------------------
// The cut

CBody* SplitBodyByDitchWalls(CBooleanOperate& op, const CBrepBody* left, const CBrepBody* right,
                             const CBody* body, bool leftFlag, bool rightFlag) {
  if (!left && !right) return leftFlag || rightFlag ? nullptr : body->Clone();
  const CBody* current = body;
  CBrepBody* owned = nullptr;  // current once a piece was applied
  ScopeGuard releaseOwned([&] { ReleaseObject(owned); });
  // Each connected piece of the wall in turn; keep is the part kept (0: the normal side).
  auto applyWall = [&](const CBrepBody* wall, int mode, int keep) {
    std::vector<CBrepBody*> pieces;
    ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
    CBrepBody::DecomposedIntoConnectedBodys(wall, pieces);
    for (const CBrepBody* piece : pieces) {
      CBrepBody* parts[2] = {nullptr, nullptr};
      const bool split = op.ShellSplitBody(piece, current, parts, mode);
      // A piece of a wall in several pieces runs along part of the side only, and leaves the
      // body whole unless the pieces meet: the body would come back untrimmed along that side.
      const bool leftWhole = split && !parts[1 - keep];
      ReleaseAndForget(owned);
      ReleaseObject(parts[1 - keep]);
      if (!split || (leftWhole && pieces.size() > 1)) {
        ReleaseObject(parts[keep]);
        current = nullptr;
        return false;
      }
      current = owned = parts[keep];
    }
    return true;
  };
  if (left && !applyWall(left, 1, 0)) return nullptr;
  if (right && !applyWall(right, 2, 1)) return nullptr;
  if (current == body) return body->Clone();
  CBody* result = owned;
  owned = nullptr;
  return result;
}

}  // namespace ormo
