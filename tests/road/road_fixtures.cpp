/*
 * Builds inputs for the road tests: a rectangular section, frames to place it in, and paths of
 * lines and arcs. StraightRoad joins the frame and polyline helpers into one line along X,
 * twisting only the end frame. A path releases its curves when destroyed.
 */
#include "road/road_fixtures.h"

#include <cmath>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/line3d.h"

namespace ormo::test {

Owned<CPolygon> RoadSection(double w, double h) {
  const CVec2<double> corners[4] = {
      {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

CCoord3<double> SectionFrame(const CVec3<double>& p, const CVec3<double>& t, double skew) {
  const CVec3<double> up{0, 0, 1};
  // For t along X this gives X = (0, 1, 0) and Y = (0, 0, 1), so the width lies level. A vertical
  // t has no usable cross product.
  CVec3<double> x = up ^ t;
  x = x / x.Length();
  const CVec3<double> z = t / t.Length();
  CCoord3<double> frame(p, x, z ^ x, z);
  if (skew == 0) return frame;
  // A turn about the world Z axis.
  auto turn = [skew](const CVec3<double>& v) {
    return CVec3<double>{v.x * std::cos(skew) - v.y * std::sin(skew),
                         v.x * std::sin(skew) + v.y * std::cos(skew), v.z};
  };
  // Z turns too, so a skewed section is no longer square to t.
  return CCoord3<double>(p, turn(frame.X), turn(frame.Y), turn(frame.Z));
}

OwnedPath::~OwnedPath() {
  for (CCurve3d* c : curves)
    if (c) c->Free();
}

CCurve3d* OwnedPath::Add(CCurve3d* curve) {
  curves.push_back(curve);
  return curve;
}

// Neighbouring points share a line end; fewer than two points add nothing.
void AddPolyline(OwnedPath& path, const std::vector<CVec3<double>>& points) {
  for (size_t i = 1; i < points.size(); ++i) path.Add(new CLine3d(points[i - 1], points[i]));
}

CCurve3d* HorizontalArc(const CVec3<double>& centre, double r, double a0, double a1) {
  const int sign = a1 > a0 ? 1 : -1;
  // Negating both ends keeps a clockwise range ascending: r = 1000 from angle 2 to 1 gives -2000
  // to -1000.
  const CInterval<double> range =
      sign > 0 ? CInterval<double>(r * a0, r * a1) : CInterval<double>(-r * a0, -r * a1);
  CArc2d arc({0, 0}, r, range, sign);
  return new CArc3d(centre, {1, 0, 0}, {0, 1, 0}, &arc);
}

StraightRoad::StraightRoad(double length, double twist)
    : startFrame(SectionFrame({0, 0, 0}, {1, 0, 0})),
      endFrame(SectionFrame({length, 0, 0}, {1, 0, 0})) {
  AddPolyline(path, {{0, 0, 0}, {length, 0, 0}});
  // Copies, because Y needs the unturned X after endFrame.X is overwritten.
  const CVec3<double> x = endFrame.X, y = endFrame.Y;
  endFrame.X = x * std::cos(twist) + y * std::sin(twist);
  endFrame.Y = y * std::cos(twist) - x * std::sin(twist);
}

SpineHolder::~SpineHolder() {
  for (CCurve3d* c : curves)
    if (c) c->Free();
}

bool CurveSnapshot::operator==(const CurveSnapshot& o) const {
  return type == o.type && t0 == o.t0 && t1 == o.t1 && start == o.start && end == o.end &&
         startVt == o.startVt && endVt == o.endVt;
}

std::vector<CurveSnapshot> Snapshot(const std::vector<CCurve3d*>& curves) {
  std::vector<CurveSnapshot> shots;
  for (const CCurve3d* c : curves)
    shots.push_back({c->Type(), c->StartT(), c->EndT(), c->StartPoint(), c->EndPoint(),
                     c->StartVt(), c->EndVt()});
  return shots;
}

}  // namespace ormo::test
