#pragma once

namespace ormo {

// A control point of a planar NURBS curve: Cartesian coordinates (mm) and a separate weight
// (the coordinates are not premultiplied by it).
struct NurbsCtrlPt2d {
  double x = 0;
  double y = 0;
  double weight = 1;
};

// A control point of a space NURBS curve or a NURBS surface: Cartesian coordinates (mm) and a
// separate weight (the coordinates are not premultiplied by it).
struct NurbsCtrlPt3d {
  double x = 0;
  double y = 0;
  double z = 0;
  double weight = 1;
};

}  // namespace ormo
