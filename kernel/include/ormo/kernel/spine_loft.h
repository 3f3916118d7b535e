#pragma once

#include <vector>

#include "ormo/kernel/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBrepBody;
class CCurve3d;
class CPolygon;

// Result codes of the spine loft (CSpineLoft::GetErrorCode).
enum LoftErrorCode : int {
  kLoftOk = 0,
  // 1 is never produced by the kernel: the road builders use it for every failure they detect
  // themselves and pass the loft's other codes through.
  kLoftRoadFailure = 1,
  kLoftInvalidInput = 2,       // null or empty sections, curves other than lines, bad frames
  kLoftUnmatchedSections = 3,  // index pairs that do not walk both sections round in step
  kLoftSpineFailure = 4,       // empty, broken or zero-length spine
  kLoftInvalidResult = 5,      // the lofted body failed its validity check
};

// A loft of two planar sections along a spine of space curves.
//
// The start section lies in the XY plane of the start loft frame and the end section in the XY
// plane of the end loft frame (mm); each is one loop of lines. The index pairs are, per loop,
// the correspondences (start-section vertex, end-section vertex) in order round the loops, the
// vertex of index i being the start of coedge i; an index may repeat, so that one vertex of a
// section meets a whole edge of the other. An empty list pairs vertex i with vertex i (the
// sections then need equal vertex counts).
//
// Placement. The sections move along the spine from the start loft frame to the end loft
// frame: the start frame is carried along the spine without twisting (a rotation-minimising
// frame), and the rotation that turns the carried frame into the end frame at the spine's end
// is applied in proportion to the arc length travelled; each vertex's section coordinates are
// interpolated linearly from the start section to the end section over the same fraction.
//
// Result (CreateLoftBody): a closed CBrepBody whose face 0 is the start cap and face 1 the end
// cap, both planar, followed by one side face per spine curve and consecutive pair of
// correspondences (spine curve by spine curve, pair by pair). A side is ruled between the paths
// of its two corners (a line, or a cubic through the corner's positions at the spine's samples)
// and has four edges, or three where an index repeats at a cap; a plane then leaves the corner
// out, while a curved side ends there on an edge of no length (used by its parameter line and
// a zero-length coedge). The inputs stay the caller's; the body is new and owned by the caller.
// GetErrorCode is 0 exactly when CreateLoftBody returned a body.
class ORMO_KERNEL_API CSpineLoft {
 public:
  CSpineLoft(CPolygon* startSection, CPolygon* endSection, const CCoord3<double>* startLoftFrame,
             const CCoord3<double>* endLoftFrame, const std::vector<CCurve3d*>& spine,
             const std::vector<std::vector<CVec2<int>>>& loftIndexPairs);
  CSpineLoft(const CSpineLoft&) = delete;
  CSpineLoft& operator=(const CSpineLoft&) = delete;
  ~CSpineLoft();

  // The lofted body, or null (then GetErrorCode says why).
  CBrepBody* CreateLoftBody();
  LoftErrorCode GetErrorCode() const { return m_error; }

  // A reference direction for the spine: the world Z axis when no spine tangent lies within
  // g_AngleEpsilon of it (the usual road), otherwise the unit normal of the plane that fits the
  // spine's points best, turned to point up (or towards +X for a vertical plane). False (refV
  // unchanged) for an empty spine, a null curve or a spine of zero length.
  static bool EstimateReferenceV(const std::vector<CCurve3d*>& spine, CVec3<double>& refV);

 private:
  CPolygon* m_start;
  CPolygon* m_end;
  CCoord3<double> m_startFrame;
  CCoord3<double> m_endFrame;
  bool m_framesGiven;
  std::vector<CCurve3d*> m_spine;
  std::vector<std::vector<CVec2<int>>> m_pairs;
  LoftErrorCode m_error = kLoftOk;
};

}  // namespace ormo
