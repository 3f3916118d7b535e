// GBodyBuilder: the straight extrusion and the extrusions of polygons.
#include <cmath>

#include "construct/construct_internal.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

// Tags of the straight extrusion: the two caps, then every side.
constexpr int kTagStartCap = 0x14;
constexpr int kTagEndCap = 0x24;
constexpr int kTagSide = 4;

// The two sections of a prism: the polygon in the frame's XY plane and the same polygon moved by
// length along the unit direction, with the extrusion helper's side surfaces.
class CPrismHelper : public GExtrudeHelper {
 public:
  CPrismHelper(const CCoord3<double>& frame, const CPolygon& polygon, const CVec3<double>& dir,
               double length)
      : GExtrudeHelper(frame, nullptr, dir, length) {
    m_polygons[0] = polygon.Clone();
    m_polygons[1] = polygon.Clone();
  }
};

// The prism of the polygon placed in the frame's XY plane, moved by length along the unit
// direction d. Null for an empty or degenerate input.
CBrepBody* Prism(const CCoord3<double>& frame, const CPolygon* polygon, const CVec3<double>& d,
                 double length) {
  if (!polygon || polygon->IsEmpty() || !IsFinite(frame.origin) || !IsFinite(frame.X) ||
      !IsFinite(frame.Y) || !IsFinite(d) || d.SquareLength() == 0 || !std::isfinite(length) ||
      std::fabs(length) <= EffectiveTolerance(g_DistEpsilon, 0.0))
    return nullptr;
  // A direction within the polygon's plane sweeps no volume.
  CVec3<double> normal = construct::Unit(frame.X ^ frame.Y, 1e-300);
  if (std::fabs(normal * d) <= g_ParallelEpsilon) return nullptr;
  CPrismHelper helper(frame, *polygon, d, length);
  return construct::BuildTwoSectionSolid(helper);
}

}  // namespace

CBrepBody* GBodyBuilder::ExtrudeStraight() {
  if (!m_helper) return nullptr;
  CBrepBody* body = construct::BuildTwoSectionSolid(*m_helper);
  if (body && !m_tagSuppressed) {
    m_faceTags.clear();
    std::vector<int> tags{kTagStartCap, kTagEndCap};
    tags.resize(body->FaceCount(), kTagSide);
    m_faceTags[body] = tags;
  }
  return body;
}

CBrepBody* GBodyBuilder::ExtrudeBody(const CCoord3<double>& frame, CPolygon* polygon,
                                     const CVec3<double>& direction, double length, CTopolTrack*) {
  return Prism(frame, polygon, construct::Unit(direction, 1e-300), length);
}

CBrepBody* GBodyBuilder::ExtrudeBody(const CFace* face, const CVec3<double>& direction,
                                     double distance) {
  if (!face || !face->Surface() || face->Surface()->Type() != kSurfacePlane) return nullptr;
  const CPlane* plane = static_cast<const CPlane*>(face->Surface());
  CCoord3<double> frame(plane->Pos(), plane->DirU(), plane->DirV(), plane->GetNormal());
  CPolygon* polygon = face->CreateFacePolygon();
  CBrepBody* body = Prism(frame, polygon, construct::Unit(direction, 1e-300), distance);
  if (polygon) polygon->Free();
  return body;
}

CBrepBody* GBodyBuilder::ExtrudeSingeBody(CCoord3<double>& frame, CPolygon* profile, double from,
                                          double to) {
  // The body takes the profile: it is released on every path.
  double z = frame.Z.Length();
  CBrepBody* body = Prism(frame, profile, construct::Unit(frame.Z, 1e-300),
                          std::isfinite(z) ? (to - from) * z : NAN);
  if (profile) profile->Free();
  return body;
}

}  // namespace ormo
