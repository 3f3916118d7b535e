#pragma once

#include <memory>
#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/geometry.h"
#include "ormo/kernel/referenced.h"

namespace ormo {

// The common base of the topology objects: coedges, coedge lists and loops, polygons, faces,
// edges and bodies.
//
// Box caches. Polygons, faces and bodies cache their boxes; the state says where a cached box
// came from: kBoxNone (not computed: the next Box() computes it), kBoxComputed (computed from the
// geometry) or kBoxStored (stored by the caller with SetBox/SetBox3d). SetBoxState(0) and
// SetBox3dState(0) drop the cache; every geometric or topological edit drops it as well.
//
// Deferred destruction. Topology that an edit detaches (a deleted coedge, loop, edge or erased
// face) and geometry that an edit replaces (SetCurve, SetSurface) is not released at once: it is
// handed to the object's keeper, the top-level owner reachable through the back links (the
// body, or a free-standing polygon, list or coedge), and released with it. Records that hold
// raw pointers across such edits therefore never see a reused address while the owner lives.
//
// Properties (CGeometry): a copy carries a copy of the property collection.
// Released with Free() (see CReferenced); copies start with no retired objects and no cached box.
class ORMO_KERNEL_API CTopology : public CGeometry {
 public:
  enum EnBoxState : int {
    kBoxNone = 0,      // no cached box
    kBoxComputed = 1,  // cached, computed from the geometry
    kBoxStored = 2,    // stored by the caller
  };

  CTopology() = default;
  CTopology(const CTopology& other);
  CTopology& operator=(const CTopology& other);
  ~CTopology() override;

  int GetBoxState() const { return m_boxState; }
  int GetBox3dState() const { return m_box3dState; }
  // 0 drops the cached 2-D box.
  virtual void SetBoxState(int state) { m_boxState = state; }
  // 0 drops the cached 3-D box; a body drops its faces' boxes too.
  virtual void SetBox3dState(int state) { m_box3dState = state; }

  // The top-level owner reached through the back links, or this object.
  CTopology* Keeper();
  // Keeps obj alive until the keeper is released. Null is ignored.
  void Retire(CReferenced* obj);
  // Number of objects this object keeps alive for its parts (for tests).
  int RetiredCount() const { return m_retired ? static_cast<int>(m_retired->size()) : 0; }
  // Drops the cached boxes of this object and of its owners, after an edit.
  void Touch();

 protected:
  // The immediate owner (list of a coedge, polygon of a loop, body of a face or edge), or null.
  virtual CTopology* Owner() const { return nullptr; }

  mutable int m_boxState = kBoxNone;
  mutable int m_box3dState = kBoxNone;

 private:
  std::unique_ptr<std::vector<CRefPtr<CReferenced>>> m_retired;
};

}  // namespace ormo
