#pragma once

// Private records of GEarthworkSlopeBuilder (include/ormo/earthwork_builder.h) and the map of
// the files that define its members:
//   builder_object.cpp       construction, tables, release, the face map
//   slope_validation.cpp     input checks, bottom elevations, merging and gap repair
//   slope_preprocessing.cpp  absolute values, the inclined bottom, splitting of closed curves,
//                            slope type, reversal
//   slope_build.cpp          the creating method, the simple build's wrapper, placement

#include <vector>

#include "ormo/earthwork_builder.h"
#include "ormo/kernel/box.h"
#include "skeleton/skeleton.h"

namespace ormo {

// One ring of segment records handed to the skeleton engine for the current loop. Only the ring
// is read; the other fields keep their defaults.
struct tPolygon {
  std::vector<tLine*> ring;  // owned records, in loop order
  CBox2<double> box;         // empty
  void* reserved = nullptr;
  bool flag = true;
};

}  // namespace ormo
