#pragma once

// The offset-area reference for slope volumes: the area enclosed by an outline offset uniformly
// by d, from CGAL's straight-skeleton offset polygons (the same sharp-join offset, computed
// independently), and the volume of a slope whose cross-section at height z is the outline
// offset by z / H times one value, by Simpson's rule over that area.
//
// A(d) is piecewise quadratic in d and C1 (its derivative is the offset's perimeter), so
// Simpson's rule over 400 steps is exact but near the events, where it errs by about the step
// cubed. Outlines are one counter-clockwise loop of lines in mm; d > 0 offsets inward (to the
// left of the edges, as the kernel's positive offset values), d < 0 outward. Headers of CGAL are
// used by the .cpp only: link CGAL to the test program that compiles it.
#include <memory>
#include <vector>

#include "ormo/kernel/vec.h"

namespace ormo::test {

class OffsetAreaReference {
 public:
  // The skeletons are built once, inside and (for offsets out to maxOutward mm) outside.
  explicit OffsetAreaReference(const std::vector<CVec2<double>>& outline, double maxOutward = 0);
  ~OffsetAreaReference();
  OffsetAreaReference(const OffsetAreaReference&) = delete;
  OffsetAreaReference& operator=(const OffsetAreaReference&) = delete;

  // The largest inward offset before the outline vanishes (mm): the skeleton's last event.
  double LargestInteriorOffset() const;
  // The area enclosed by the outline offset by d (mm^2): inward for d > 0 (0 once it has
  // vanished), outward for -maxOutward <= d < 0.
  double Area(double d) const;
  // The volume of the slope of the given height whose section at height z is the outline offset
  // by value z / height (mm^3), by Simpson's rule over `levels` levels (odd, at least 3).
  double SlopeVolume(double value, double height, int levels = 401) const;

 private:
  struct Skeletons;
  std::unique_ptr<Skeletons> m_skeletons;
};

}  // namespace ormo::test
