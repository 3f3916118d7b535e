#pragma once

// Road fixtures: rectangular sections, section frames along a path, and paths that own their
// curves. Millimetre scale: roads of 3000 mm width.
#include <memory>
#include <vector>

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"
#include "ormo/road.h"
#include "support/owned.h"

namespace ormo::test {

constexpr double kRoadWidth = 3000;  // mm
constexpr double kRoadHeight = 300;  // mm

// The rectangle w x h centred on its frame's origin, counter-clockwise.
Owned<CPolygon> RoadSection(double w = kRoadWidth, double h = kRoadHeight);

// A section frame at p whose Z runs along the unit tangent t, X horizontal to the left of t
// (seen from above) and Y up; turned by skew (radians) about the world Z axis.
CCoord3<double> SectionFrame(const CVec3<double>& p, const CVec3<double>& t, double skew = 0);

// A path that owns its curves.
struct OwnedPath {
  OwnedPath() = default;
  OwnedPath(const OwnedPath&) = delete;
  OwnedPath& operator=(const OwnedPath&) = delete;
  ~OwnedPath();
  // Takes the curve over; returns it.
  CCurve3d* Add(CCurve3d* curve);
  std::vector<CCurve3d*> curves;
};

// Straight segments through the points.
void AddPolyline(OwnedPath& path, const std::vector<CVec3<double>>& points);

// The horizontal arc about centre of radius r from angle a0 to a1 (radians, counter-clockwise
// when a1 > a0, clockwise otherwise), in the plane of the centre; new.
CCurve3d* HorizontalArc(const CVec3<double>& centre, double r, double a0, double a1);

// The straight road: a line of length along +X from the origin, both sections the rectangle
// kRoadWidth x kRoadHeight, the frames at the line's ends (SectionFrame); the end frame turned
// by twist (radians) about the path, counter-clockwise seen from the road's start.
struct StraightRoad {
  explicit StraightRoad(double length = 10000, double twist = 0);
  Owned<CPolygon> start = RoadSection();
  Owned<CPolygon> end = RoadSection();
  OwnedPath path;
  CCoord3<double> startFrame;
  CCoord3<double> endFrame;
};

// Releases every curve of a spine.
struct SpineHolder {
  ~SpineHolder();
  std::vector<CCurve3d*> curves;
};

// What a curve looks like from outside: type, range and ends; to show a path unchanged.
struct CurveSnapshot {
  int type;
  double t0, t1;
  CVec3<double> start, end, startVt, endVt;
  bool operator==(const CurveSnapshot& o) const;
};
std::vector<CurveSnapshot> Snapshot(const std::vector<CCurve3d*>& curves);

}  // namespace ormo::test
