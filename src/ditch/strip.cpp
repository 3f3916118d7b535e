#include <cfloat>
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"

namespace ormo {

StripPlanes::StripPlanes(const CVec2<double>& start, const CVec2<double>& end,
                         const CBox3<double>& box, double width) {
  CVec2<double> u = end - start;
  CVec2Normalize(u, DBL_EPSILON);
  const CVec2<double> o = CVec2<double>{-u.y, u.x} * (width / 2);
  // Counter-clockwise seen from above: right of the start, right of the end, left of the end,
  // left of the start.
  const CVec2<double> q[4] = {start - o, end - o, end + o, start + o};

  const CVec3<double> c = box.Center();
  const CVec3<double> a = box.max - c;
  // The start side, the right side, the end side, the left side.
  static constexpr int kSides[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
  for (int k = 0; k < kSideCount; ++k) {
    const CVec2<double>& p = q[kSides[k][0]];
    const CVec2<double>& r = q[kSides[k][1]];
    CVec3<double> x{r.x - p.x, r.y - p.y, 0};
    CVec3Normalize(x, DBL_EPSILON);
    const CVec3<double> origin{(p.x + r.x) / 2, (p.y + r.y) / 2, c.z};
    // The plane's half-size bounds the distance from its origin to every corner of the box:
    // |origin - corner| <= |b| + |a| with the cross terms taken at their largest.
    const CVec3<double> b = origin - c;
    const double half =
        std::sqrt(a.SquareLength() + b.SquareLength() +
                  2 * (std::fabs(a.x * b.x) + std::fabs(a.y * b.y) + std::fabs(a.z * b.z)));
    // Normal x X up: out of the strip, so the part behind the plane is the part inside.
    m_planes[k] = new CPlane(origin, x, kWorldUp, {-half, half}, {-half, half});
  }
}

StripPlanes::~StripPlanes() {
  for (CPlane* plane : m_planes) ReleaseObject(plane);
}

CBrepBody* StripPlanes::Cut(CBrepBody* body) const {
  if (!body) return nullptr;
  CBrepBody* current = body;
  ScopeGuard releaseCurrent([&] { ReleaseObject(current); });
  CBooleanOperate op(true, true, true, true);
  for (const CPlane* plane : m_planes) {
    CBrepBody* out = nullptr;
    op.SplitNegativeShell(plane, current, &out, CBooleanOperate::kKeepOnPlaneAlong);
    ReleaseAndForget(current);
    if (!out || out->IsEmpty()) return out;
    current = out;
  }
  CBrepBody* clipped = current;
  current = nullptr;
  return clipped;
}

CBrepBody* ClipBodyToStrip(const CVec2<double>& start, const CVec2<double>& end, CBrepBody* body,
                           double width) {
  if (!body) return nullptr;
  const StripPlanes planes(start, end, body->Box(), width);
  return planes.Cut(body);
}

CSurface* ExtendSurfaceAllSides(const CSurface* surface, double distance) {
  if (!surface) return nullptr;
  static constexpr int kOptions[4] = {CSurface::kExtendUEnd, CSurface::kExtendVEnd,
                                      CSurface::kExtendUStart, CSurface::kExtendVStart};
  // Each intermediate is held while the next step is made from it and let go after.
  RefPtr<CSurface> held;
  const CSurface* current = surface;
  for (int i = 0; i < 4; ++i) {
    CSurface* next = current->ExtendSurface(kOptions[i], distance);
    if (!next) return nullptr;
    if (i == 3) return next;
    RefPtrAssign(held, next);
    current = next;
  }
  return nullptr;
}

CPlane* NewAxisPlane(const CVec2<double>& start, const CVec2<double>& u, const CBox3<double>& box) {
  const CVec3<double> c = box.Center();
  const double t = (c.x - start.x) * u.x + (c.y - start.y) * u.y;
  const CVec3<double> foot{start.x + t * u.x, start.y + t * u.y, c.z};
  const double d = box.Diagonal();
  // X along the ditch and Y straight down: the normal X x Y is the left normal.
  return new CPlane(foot, {u.x, u.y, 0}, {0, 0, -1}, {-d, d}, {-d, d});
}

}  // namespace ormo
