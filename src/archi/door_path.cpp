// GDoorPathBodyBuilder: door-swing volumes.
#include "ormo/door_path.h"

#include <cmath>
#include <vector>

#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

CBrepBody* GDoorPathBodyBuilder::CreateSingleDoorBody(CDoorInfo* door) {
  const double r = door->leaf.Length();
  const double h = door->height.Length();
  if (!IsModelPoint(door->origin) || !IsModelSize(r) || !IsModelSize(h)) return nullptr;
  if (door->sense != 1 && door->sense != -1) return nullptr;
  if (!(door->angle > 0) || !(door->angle < kTwoPi)) return nullptr;
  // The leaf and the axis are not made orthogonal to each other.
  const CVec3<double> x = door->leaf * (1 / r);
  const CVec3<double> z = door->height * (1 / h);
  const CCoord3<double> frame(door->origin, x, z ^ x, z);

  // The sector: the closed leaf, the arc its free edge sweeps, the open leaf back to the hinge.
  const double turn = door->sense * door->angle;
  CPolygon* sector = new CPolygon;
  ScopeGuard releaseSector([&] { sector->Free(); });
  CLoop* loop = sector->GetLoop(sector->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {r, 0}), false);
  loop->AddCurve(new CArc2d({0, 0}, r, {0, r * door->angle}, door->sense), false);
  loop->AddCurve(new CLine2d({r * std::cos(turn), r * std::sin(turn)}, {0, 0}), false);
  // A swing the other way runs clockwise: turned round, the sector runs counter-clockwise.
  if (door->sense == -1) loop->Reverse();

  GBodyBuilder builder(false, true);
  CBrepBody* body = builder.ExtrudeBody(frame, sector, z, h, nullptr);
  // A leaf along the axis, or a swing so close to a full turn that the two leaves meet, makes
  // no solid: such a door is left out.
  if (body && !body->IsValid(0x101F)) ReleaseAndForget(body);
  return body;
}

CBody* GDoorPathBodyBuilder::CreatePathBody(CDoorInfo* doors, int count) {
  if (count <= 0 || !doors) return nullptr;
  if (count == 1) return CreateSingleDoorBody(&doors[0]);
  CBrepBody* path = nullptr;
  CBrepBody* door = nullptr;
  ScopeGuard release([&] {
    ReleaseObject(path);
    ReleaseObject(door);
  });
  for (int i = 0; i < count; ++i) {
    door = CreateSingleDoorBody(&doors[i]);
    if (!door) continue;
    if (!path) {
      path = door;
      door = nullptr;
      continue;
    }
    GBodyBuilder builder(true, true);
    CBrepBody* merged = builder.MergeBody(std::vector<CBrepBody*>{path, door});
    ReleaseAndForget(path);
    ReleaseAndForget(door);
    // Both inputs are gone: a failed merge leaves nothing to go on with.
    if (!merged) return nullptr;
    path = merged;
  }
  if (!path) return nullptr;
  path->CalDisEpsilon();
  if (!path->IsValid(0x101F)) return nullptr;
  CBrepBody* result = path;
  path = nullptr;
  return result;
}

}  // namespace ormo
