#pragma once

// Closed-form views of the circular surfaces: cylinders over arcs and right circular cones.
//
// Both are O + r(v)·(cos φ·X + sin φ·Y) + (c.x·X + c.y·Y) + v·Z in their frame, with r(v) = R
// for a cylinder and R·(1 - v/h) for a cone (c = 0), and φ the angle of the directrix arc at
// u. The view reads the kernel's surface classes; it is a copy and keeps no reference.
#include "exact/analytic.h"
#include "ormo/kernel/surface.h"

namespace ormo::isect {

struct Quadric {
  const CSurface* surface = nullptr;
  bool cone = false;
  CVec3<double> o, x, y, z;  // the frame; z unit
  CVec2<double> c;           // the directrix centre in the frame (0 for a cone)
  double R = 0;              // the directrix radius
  double h = 0;              // a cone's apex height
  Circle2 arc;               // the directrix: angle <-> u
  CInterval<double> rangeV;

  double RadiusAt(double v) const { return cone ? R * (1 - v / h) : R; }
  // The axis point at height v.
  CVec3<double> Axis(double v) const { return o + x * c.x + y * c.y + z * v; }
  CVec3<double> Apex() const { return o + z * h; }
  CVec3<double> Point(double u, double v) const { return surface->GetPoint(u, v); }
};

// False for another surface, a directrix that is not an arc, a frame that is not unit and
// orthogonal, or a degenerate surface.
bool GetQuadric(const CSurface& s, Quadric& out);

}  // namespace ormo::isect
