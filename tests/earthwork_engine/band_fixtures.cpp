/*
 * Builds nine small outlines, each with an offset event at a known time, and drives a slope engine
 * over them one band at a time. A run starts either from a fixture, whose intervals the engine
 * computes, or from ready-made intervals. SelectBand must come next, then Classify, BuildSurfaces
 * and ComputeCornerSeams, which pass results on through the run's tables and the engine. A cleared
 * ok turns the remaining steps into no-ops until a band is selected again.
 */
#include "earthwork_engine/band_fixtures.h"

#include <cmath>
#include <utility>

#include "earthwork_engine/engine_fixtures.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"

namespace ormo::test {
namespace {

using V2 = CVec2<double>;

CLoop* Square(double size) { return LineLoop({{0, 0}, {size, 0}, {size, size}, {0, size}}); }

// The clockwise square hole of side 4 about (50, 50), starting at its lower left corner.
CLoop* SquareHole() { return LineLoop({{48, 48}, {48, 52}, {52, 52}, {52, 48}}); }

// A clockwise full circle with its seam at angle 0.
CLoop* ClockwiseCircle(const V2& centre, double radius) {
  CLoop* loop = new CLoop();
  // Direction -1 puts the left side outside the circle, so a positive value widens the hole and a
  // negative one closes it.
  loop->AddCurve(new CArc2d(centre, radius, 0.0, 2.0 * kPi, -1), false);
  return loop;
}

// The chamfer is sqrt(2) long and loses 2 tan(22.5 deg) = 0.828 per unit of offset, so it is gone
// at offset 1.707, which is t = 0.569 at 3 per unit of t.
CPolygon* F1() { return LinePolygon({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}}); }

CPolygon* F2() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d(V2{0, 0}, V2{10, 0}), false);
  loop->AddCurve(new CLine2d(V2{10, 0}, V2{10, 9}), false);
  // Runs from (10, 9) to (9, 10), tangent to both neighbours. Its left side faces the centre, so
  // the radius is 1 - 2t.
  loop->AddCurve(new CArc2d(V2{9, 9}, 1.0, 0.0, kPi / 2, 1), false);
  loop->AddCurve(new CLine2d(V2{9, 10}, V2{0, 10}), false);
  loop->AddCurve(new CLine2d(V2{0, 10}, V2{0, 0}), false);
  return PolygonOf({loop});
}

CPolygon* F3() { return LinePolygon({{0, 0}, {10, 0}, {10, 2}, {5, 2}, {5, 3}, {0, 3}}); }

// The notch at (5, 3) is so sharp that its tip moves 5 sqrt(2) per unit of offset, down to 3 - 5
// sqrt(2) t, while the bottom edge rises to t.
CPolygon* F4() {
  return LinePolygon({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 3}, {4, 10}, {0, 10}});
}

// The first two edges are collinear but move by different values, so their offsets are parallel
// and cannot meet at a corner.
CPolygon* F5() { return LinePolygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}); }

CPolygon* F6() { return PolygonOf({Square(100), SquareHole()}); }

CPolygon* F7() { return PolygonOf({Square(100), ClockwiseCircle({50, 50}, 5)}); }

// The hole grows to radius 0.5 + 2t while the left side moves to x = 2t; 3 - (0.5 + 2t) = 2t gives
// t = 0.625.
CPolygon* F8() { return PolygonOf({Square(10), ClockwiseCircle({3, 5}, 0.5)}); }

CPolygon* F9() { return PolygonOf({CircleLoop({50, 50}, 50, 0), SquareHole()}); }

const std::vector<BandFixture>& Fixtures() {
  static const std::vector<BandFixture> fixtures = {
      {"F1", &F1, {3, 3, 3, 3, 3}, 3, (1 + std::sqrt(2.0) / 2) / 3},
      {"F2", &F2, {2, 2, 2, 2, 2}, 2, 0.5},
      {"F3", &F3, {0, 0, 0, 0, 2, 0}, 2, 0.5},
      {"F4", &F4, {1, 1, 1, 1, 1, 1, 1}, 1, 3 / (1 + 5 * std::sqrt(2.0))},
      {"F5", &F5, {0, 2, 0, 0, 0}, 2, 0},
      {"F6", &F6, {-1, -1, -1, -1, -4, -4, -4, -4}, 10, 0.5},
      {"F7", &F7, {-1, -1, -1, -1, -10}, 10, 0.5},
      {"F8", &F8, {2, 2, 2, 2, 2}, 2, 0.625},
      {"F9", &F9, {-1, -4, -4, -4, -4}, 10, 0.5},
  };
  return fixtures;
}

}  // namespace

// Number 0 wraps to a huge index, so it throws from at() just as 10 does.
const BandFixture& GetBandFixture(int number) { return Fixtures().at(number - 1); }

// -----------------------------------------------------------------------------------------------
// Runs

BandRun::BandRun(const BandFixture& fixture, const CCoord3<double>& runFrame) : engine(nullptr) {
  CPolygon* outline = fixture.polygon();
  engine.frame = runFrame;
  engine.height = fixture.height;
  engine.slopes = fixture.values;
  engine.workingPolygon = outline;
  engine.PrepareWorkingPolygon();
  // Set before the check, because the two steps after it run only if ok is still set.
  engine.ok = true;
  engine.CheckVertexOnEdge();
  if (engine.ok) engine.ComputeOffsetIntervals();
  if (engine.ok) engine.AlignIntervalSeams();
}

BandRun::BandRun(CPolygon* working, std::vector<COffsetInterval*> intervals, double height,
                 const CCoord3<double>& runFrame, CPolygon* offset)
    : engine(nullptr) {
  engine.frame = runFrame;
  engine.height = height;
  engine.workingPolygon = working;
  engine.intervals = std::move(intervals);
  engine.offsetPolygon = offset;
  engine.ok = true;
}

BandRun::~BandRun() {
  ClearTables();
  engine.ReleaseOffsetResults();
  ReleaseAndForget(engine.workingPolygon);
}

void BandRun::SelectBand(size_t index) {
  ClearTables();
  engine.ok = true;
  // SetBandFrames takes no index, so the current one has to be in place first.
  engine.intervalIndex = index;
  engine.SetBandFrames();
}

void BandRun::Classify() {
  if (engine.ok) engine.ClassifyBandCorners(states);
  if (engine.ok) engine.ClassifyBandCoedges(states);
}

void BandRun::BuildSurfaces() {
  if (engine.ok) engine.BuildBandSideSurfaces(states, sideSurfaces, extraSurfaces);
}

void BandRun::ComputeCornerSeams() {
  if (engine.ok) engine.ComputeCornerSeamPoints(states, sideSurfaces);
}

void BandRun::RunToSeamPoints() {
  Classify();
  BuildSurfaces();
  ComputeCornerSeams();
}

void BandRun::ClearTables() {
  states.clear();
  ReleaseSurfaceTable(sideSurfaces);
  ReleaseSurfaceTable(extraSurfaces);
  engine.ClearBandMaps();
}

const CCurve2d* BandRun::BottomCurve(const CoedgeKey& k) const {
  return PolygonCurve(engine.bandBottomPolygon, k);
}

const CCurve2d* BandRun::TopCurve(const CoedgeKey& k) const {
  return PolygonCurve(engine.bandTopPolygon, k);
}

// -----------------------------------------------------------------------------------------------
// Hand-made intervals

COffsetInterval* HandInterval(double s, double e, CPolygon* start, CPolygon* end,
                              const CoedgeRecords& images, const CoedgeRecords* back) {
  auto* startMap = new COffsetCoedgeMap();
  startMap->InitOneToOneMap(start);
  auto* endMap = new COffsetCoedgeMap();
  endMap->Resize(start, end);
  for (int l = 0; l < static_cast<int>(images.size()); ++l)
    for (int c = 0; c < static_cast<int>(images[l].size()); ++c) {
      endMap->SetCOffsetCoedge(l, c, images[l][c]);
      // The first start coedge that names a top coedge is its source, unless told otherwise.
      std::pair<int, int> source;
      const auto& [tl, tc] = images[l][c];
      // A top coedge that already has a source keeps it, so if (0, 1) and (0, 2) both name one,
      // (0, 1) wins. A (-1, -1) image has no top coedge to record.
      if (!back && tl >= 0 && !endMap->GetInitCoedge(tl, tc, source))
        endMap->SetInitCoedge(tl, tc, {l, c});
    }
  if (back)
    for (int l = 0; l < static_cast<int>(back->size()); ++l)
      for (int c = 0; c < static_cast<int>((*back)[l].size()); ++c)
        endMap->SetInitCoedge(l, c, (*back)[l][c]);
  return new COffsetInterval(s, e, e - s, start, end, startMap, endMap);
}

CoedgeRecords ImagesWithout(const CPolygon& polygon, const std::vector<CoedgeKey>& missing) {
  CoedgeRecords records = OneToOneRecords(polygon);
  // The other coedges keep their indices: dropping (0, 1) of three leaves (0, 0), (-1, -1), (0,
  // 2), so an end polygon numbered without the gap needs its own records. A key outside the
  // polygon throws.
  for (const CoedgeKey& k : missing) records.at(k.first).at(k.second) = {-1, -1};
  return records;
}

}  // namespace ormo::test
