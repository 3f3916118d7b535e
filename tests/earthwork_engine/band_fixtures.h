#pragma once

// Band fixtures: outlines whose stepped offset has one interval around one event, shared by the
// tests of the band steps (classification, side surfaces, seam points, corner edges, faces and
// the assembly), and the runs that drive those steps band by band.
//
//   F1  (0,0),(10,0),(10,9),(9,10),(0,10); all +3; H 3: the chamfer (0,2) vanishes at
//       t* = (1 + sqrt(2)/2) / 3, where the corner line of its neighbours pierces its plane.
//   F2  the square [0,10]^2 with corner (10,10) a counter-clockwise quarter arc about (9,9) of
//       radius 1 (coedge (0,2)); all +2; H 2: the arc closes to its centre at t* = 0.5.
//   F3  (0,0),(10,0),(10,2),(5,2),(5,3),(0,3); values (0,0,0,0,2,0); H 2: the line (0,3)
//       shrinks to a point at t* = 0.5 and comes back reversed.
//   F4  (0,0),(10,0),(10,10),(6,10),(5,3),(4,10),(0,10); all +1; H 1: the vertex (5,3) splits
//       the edge (0,0) at t* = 3 / (1 + 5 sqrt(2)).
//   F5  (0,0),(5,0),(10,0),(10,10),(0,10); values (0,2,0,0,0); H 2: a connector (a line) is
//       inserted at (5,0) from t = 0+, in an interval that starts at 0.
//   F6  the square [0,100]^2, all -1, with a clockwise square hole of side 4 about (50,50),
//       all -4; H 10: the hole collapses at t* = 0.5.
//   F7  as F6 with a clockwise circular hole of radius 5 about (50,50), value -10: the circle
//       closes at t* = 0.5.
//   F8  the square [0,10]^2, all +2, with a clockwise circular hole about (3,5) of radius 0.5,
//       its seam at (3.5,5), value +2; H 2: the circle touches the left side at t* = 0.625.
//   F9  a counter-clockwise circle of radius 50 about (50,50), value -1, around F6's hole; H 10:
//       the hole collapses inside a loop of one full circle.
//
// Lengths in mm; the outlines are given in the run's frame (the identity unless said). Values
// are signed as the kernel's offset (positive to the left of a coedge).
#include <vector>

#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"
#include "support/slope_fixtures.h"

namespace ormo::test {

struct BandFixture {
  const char* name;
  CPolygon* (*polygon)();      // a new outline (the caller's)
  std::vector<double> values;  // one per coedge
  double height;               // H (mm)
  double eventT;               // t* of the event
};

// F1 ... F9 by number (1 to 9).
const BandFixture& GetBandFixture(int number);

// One slope request on the band engine, its bands driven one by one.
//
// From a fixture it runs what the band engine runs before the assembly: the working polygon
// (a clone, prepared), the vertex-on-edge check, the stepped offset intervals of the kernel and
// the alignment of their circle seams. From hand-made intervals it takes them over as they are
// (with the working polygon under the first). SelectBand makes one interval the current band
// with empty tables; the step functions run the band's steps in the assembly's order, each only
// while ok is set. Everything held is released at the end (tables, band maps, intervals, the
// offset and working polygons).
class BandRun {
 public:
  explicit BandRun(const BandFixture& fixture, const CCoord3<double>& frame = CCoord3<double>());
  // Takes over the working polygon and the intervals; offset (may be null) is the polygon
  // above the last interval.
  BandRun(CPolygon* working, std::vector<COffsetInterval*> intervals, double height,
          const CCoord3<double>& frame = CCoord3<double>(), CPolygon* offset = nullptr);
  BandRun(const BandRun&) = delete;
  BandRun& operator=(const BandRun&) = delete;
  ~BandRun();

  // Interval index the current band, with empty tables and band maps; ok set again.
  void SelectBand(size_t index);
  // ClassifyBandCorners, ClassifyBandCoedges.
  void Classify();
  // BuildBandSideSurfaces.
  void BuildSurfaces();
  // ComputeCornerSeamPoints.
  void ComputeCornerSeams();
  // The three above, each while ok.
  void RunToSeamPoints();

  // Empties the tables (surfaces released) and the band maps.
  void ClearTables();

  const CPolygon* Bottom() const { return engine.bandBottomPolygon; }
  const CPolygon* Top() const { return engine.bandTopPolygon; }
  // The curve of a coedge of the band's bottom or top polygon.
  const CCurve2d* BottomCurve(const CoedgeKey& k) const;
  const CCurve2d* TopCurve(const CoedgeKey& k) const;

  SlopeEngine engine;
  CoedgeStateMap states;
  SurfaceTable sideSurfaces;
  SurfaceTable extraSurfaces;
};

// An interval [s, e] that takes over the two polygons: its start map one-to-one on start, its
// end map sending coedge k of start to images[loop][index] ((-1, -1) for none) and each coedge
// of end back to back[loop][index] when given, else to the first start coedge that names it
// ((-1, -1) for none: a connector).
COffsetInterval* HandInterval(double s, double e, CPolygon* start, CPolygon* end,
                              const CoedgeRecords& images, const CoedgeRecords* back = nullptr);
// The one-to-one records of the polygon with the coedges in `missing` sent to (-1, -1).
CoedgeRecords ImagesWithout(const CPolygon& polygon, const std::vector<CoedgeKey>& missing);

}  // namespace ormo::test
