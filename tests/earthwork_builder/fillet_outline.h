#pragma once

// Outlines whose corners are rounded by tangent arcs, shared by the earthwork builder tests and
// its benchmark.

#include <cmath>
#include <cstddef>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"

namespace ormo::test {

using Points = std::vector<CVec2<double>>;

// A counter-clockwise polygon with every corner rounded by a tangent arc of radius r: as a loop
// of lines and arcs (reflex corners turn clockwise), and as points with each arc chorded by
// `chords` segments.
struct Filleted {
  CLoop* loop = nullptr;
  Points chorded;
};

inline Filleted Fillet(const Points& corners, double r, int chords) {
  Filleted out;
  out.loop = new CLoop();
  const std::size_t n = corners.size();
  std::vector<CVec2<double>> in(n);
  std::vector<CVec2<double>> outPoint(n);
  std::vector<CVec2<double>> centre(n);
  std::vector<int> sense(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CVec2<double> p = corners[i];
    CVec2<double> a = p - corners[(i + n - 1) % n];
    CVec2<double> b = corners[(i + 1) % n] - p;
    a *= 1.0 / a.Length();
    b *= 1.0 / b.Length();
    const double turn = std::atan2(a.Cross(b), a * b);  // > 0 at a convex corner
    const double t = r * std::tan(std::fabs(turn) / 2);
    in[i] = p - a * t;
    outPoint[i] = p + b * t;
    sense[i] = turn > 0 ? 1 : -1;
    const CVec2<double> left{-a.y, a.x};
    centre[i] = in[i] + left * (r * sense[i]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const CArc2d arc(centre[i], in[i], outPoint[i], sense[i]);
    out.loop->AddCurve(arc.Clone(), false);
    for (int k = 0; k < chords; ++k)
      out.chorded.push_back(arc.GetPoint(arc.StartT() + k * (arc.EndT() - arc.StartT()) / chords));
    out.chorded.push_back(outPoint[i]);
    out.loop->AddCurve(new CLine2d(outPoint[i], in[(i + 1) % n]), false);
  }
  return out;
}

}  // namespace ormo::test
