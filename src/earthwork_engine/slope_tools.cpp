// Small operations shared by the stages of the slope engine.
#include <cmath>

#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/boolean.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

CBrepBody* UniteBodies(std::vector<CBrepBody*>& bodies) {
  ScopeGuard releaseList([&] { ReleaseAll(bodies); });
  if (bodies.empty()) return nullptr;
  CBrepBody* result = bodies[0] ? bodies[0]->Clone() : nullptr;
  ScopeGuard releaseResult([&] { ReleaseObject(result); });
  for (size_t i = 1; i < bodies.size(); ++i) {
    CBooleanOperate boolean(true, true, true, true);
    boolean.SetDistEpsilon(g_DistEpsilon);
    CBrepBody* united = boolean.Unite(bodies[i], result, nullptr);
    ReleaseAndForget(result);
    // The kernel unites a missing operand into a copy of the other one; carrying a failed union
    // on would drop every body united so far without a word.
    if (!united) return nullptr;
    result = united;
  }
  releaseResult.Dismiss();
  return result;
}

int SolveQuadratic(double a, double b, double c, double roots[2]) {
  if (a == 0.0) {
    if (b == 0.0) return -1;
    roots[0] = -c / b;
    return 1;
  }
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant > 0.0) {
    if (b == 0.0) {
      const double r = std::sqrt(-c / a);
      roots[0] = -r;
      roots[1] = r;
      return 2;
    }
    // The root of larger magnitude first, the other from the product of the roots: no
    // cancellation between b and the square root.
    const double q = -0.5 * (b + (b > 0.0 ? 1.0 : -1.0) * std::sqrt(discriminant));
    const double x1 = q / a;
    const double x2 = c / q;
    roots[0] = x2 > x1 ? x1 : x2;
    roots[1] = x2 > x1 ? x2 : x1;
    return 2;
  }
  if (discriminant == 0.0) {
    roots[0] = roots[1] = -0.5 * b / a;
    return 2;
  }
  return 0;
}

CVec3<double> PointToFrameGlobal(const CVec3<double>& p, const CCoord3<double>& frame) {
  return frame.origin + frame.X * p.x + frame.Y * p.y + frame.Z * p.z;
}

CCoord3<double> RaiseFrame(const CCoord3<double>& frame, double h) {
  CCoord3<double> raised;
  CCoord3FromOriginXY(raised, frame.origin + frame.Z * h, frame.X, frame.Y);
  return raised;
}

}  // namespace ormo
