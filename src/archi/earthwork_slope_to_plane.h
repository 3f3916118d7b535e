#pragma once

// Tests and steps shared by the earthwork-slope entry points (src/archi/earthwork_slope.cpp and
// earthwork_slope_to_plane.cpp).
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"

namespace ormo {

class CPolygon;

// The union of the bodies in list order (each united with what came before, with tolerance
// tol), from a copy of the first: a new body, or null for an empty list or as soon as a union
// fails. The bodies stay the caller's.
template <class Body>
CBrepBody* UniteInOrder(const std::vector<Body*>& bodies, double tol) {
  if (bodies.empty() || !bodies[0]) return nullptr;
  CBrepBody* united = static_cast<CBrepBody*>(bodies[0]->Clone());
  ScopeGuard releaseUnited([&] { ReleaseObject(united); });
  for (size_t i = 1; i < bodies.size(); ++i) {
    CBooleanOperate boolean(true, true, true, true);
    boolean.SetDistEpsilon(tol);
    CBrepBody* next = boolean.Unite(bodies[i], united, nullptr);
    ReleaseAndForget(united);
    if (!next) return nullptr;
    united = next;
  }
  releaseUnited.Dismiss();
  return united;
}

// An outline the slope engine can build: |area| at least 1e-12 mm^2, loops with coedges, and
// nothing but lines and arcs. Anything else gives no body and no code.
bool IsBuildableSlopeOutline(const CPolygon* polygon);

// One loop of lines only in which every vertex turns left, the sine of the turn (between the
// unit directions of consecutive lines, the last against the first) at least g_DistEpsilon: a
// clockwise, degenerate or multi-loop outline is not convex by this test.
bool IsConvexLinePolygon(const CPolygon* polygon);

}  // namespace ormo
