#pragma once

// What the tests of the earthwork-slope engine and of its entry points share: a tilted frame,
// the records of a coedge map, and the holder of the outputs a slope hands back.
#include <utility>
#include <vector>

#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"

namespace ormo::test {

// A frame far from the origin, its XY plane tilted by 0.4 rad about X and turned by 0.3 about Z.
CCoord3<double> TiltedFrame();

// The coedge records of a map's initial side, loop by loop.
using CoedgeRecords = std::vector<std::vector<std::pair<int, int>>>;
CoedgeRecords InitialRecords(const COffsetCoedgeMap& map);
// The records of the one-to-one map of the polygon's coedges.
CoedgeRecords OneToOneRecords(const CPolygon& polygon);

// The top polygon and coedge map a slope with outputs hands back, released at the end of the
// scope.
struct SlopeOutputs {
  CPolygon* top = nullptr;
  COffsetCoedgeMap* map = nullptr;
  SlopeOutputs() = default;
  SlopeOutputs(const SlopeOutputs&) = delete;
  SlopeOutputs& operator=(const SlopeOutputs&) = delete;
  ~SlopeOutputs() {
    if (top) top->Free();
    delete map;
  }
};

}  // namespace ormo::test
