/*
 * Builds a tilted frame and reads coedge maps into nested lists that tests can compare with ==.
 */
#include "support/slope_fixtures.h"

#include <cmath>

#include "ormo/frame.h"

namespace ormo::test {

CCoord3<double> TiltedFrame() {
  const double a = 0.4, b = 0.3;
  CCoord3<double> frame;
  // Both axes are unit vectors and their dot product is zero, so the frame is orthonormal.
  CCoord3FromOriginXY(frame, {1e4, -2e3, 300}, {std::cos(b), std::sin(b), 0},
                      {-std::sin(b) * std::cos(a), std::cos(b) * std::cos(a), std::sin(a)});
  return frame;
}

CoedgeRecords InitialRecords(const COffsetCoedgeMap& map) {
  // Sized up front, so a loop without coedges keeps its place as an empty list.
  CoedgeRecords records(map.InitLoopCount());
  for (int l = 0; l < map.InitLoopCount(); ++l)
    for (int c = 0; c < map.InitCoedgeCount(l); ++c) {
      std::pair<int, int> record;
      map.GetCOffsetCoedge(l, c, record);
      records[l].push_back(record);
    }
  return records;
}

CoedgeRecords OneToOneRecords(const CPolygon& polygon) {
  COffsetCoedgeMap map;
  map.InitOneToOneMap(&polygon);
  return InitialRecords(map);
}

}  // namespace ormo::test
