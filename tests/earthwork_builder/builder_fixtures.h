#pragma once

// Outlines and snapshots shared by the earthwork builder tests. Lengths in mm.

#include <vector>

#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/value_types.h"

namespace ormo::test {

// One coedge as the caller sees it: curve type and end points.
struct CoedgeShape {
  int type = 0;
  CVec2<double> start;
  CVec2<double> end;
};
using PolygonShape = std::vector<std::vector<CoedgeShape>>;

// The shape of every loop of the polygon, to show that a caller's polygon was left alone.
PolygonShape ShapeOf(const CPolygon& polygon);
::testing::AssertionResult SameShape(const PolygonShape& a, const PolygonShape& b);

// The square [0, size]^2, counter-clockwise from the origin.
CPolygon* MakeSquare(double size);
// A square of 4 coedges with a clockwise triangular hole of 3 (7 coedges).
CPolygon* MakeSquareWithTriangle();
// Builds the slope of the polygon (identity frame, no bottom plane) and checks it: no error,
// strictly valid, a solid with the face count (-1: any) and the volume within the relative
// tolerance, from z = 0 up to the height. The body, owned by the caller, or null.
CBrepBody* BuildCheckedSlope(CPolygon* polygon, const std::vector<double>& values, double height,
                             int faces, double volume, double tolerance);

// The closed loop of lines through the points.
CLoop* MakeLineLoop(const std::vector<CVec2<double>>& points);

// The number of the body's faces whose surface has the type (kSurfacePlane, kSurfaceCone, ...).
int CountFacesOn(const CBrepBody& body, int surfaceType);

// A cone face of the body: its index, and for a circular cone the radius at its frame's origin and
// the height of its apex (circular false, radius and apex 0, otherwise).
struct ConeFace {
  int face = 0;
  bool circular = false;
  double radius = 0;
  double apexZ = 0;
};
// The body's cone faces in face order.
std::vector<ConeFace> ConeFacesOf(const CBrepBody& body);

}  // namespace ormo::test
