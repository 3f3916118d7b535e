// The kernel's planar offset against Open CASCADE's wire offset with intersection joins, on
// random convex polygons with one distance (a cross-check only).

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"

namespace ormo::occt {
namespace {

using Pt = CVec2<double>;

// Area enclosed by Open CASCADE's offset of the closed polygon by `value` (its sign convention:
// positive outwards), or -1 when it fails.
double OcctOffsetArea(const std::vector<Pt>& pts, double value) {
  try {
    BRepBuilderAPI_MakePolygon poly;
    for (const Pt& p : pts) poly.Add(gp_Pnt(p.x, p.y, 0));
    poly.Close();
    TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), true);
    BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Intersection);
    offset.Perform(value);
    if (!offset.IsDone()) return -1;
    TopoDS_Face out = BRepBuilderAPI_MakeFace(TopoDS::Wire(offset.Shape()), true);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(out, props);
    return std::fabs(props.Mass());
  } catch (const Standard_Failure&) {
    return -1;
  }
}

std::vector<Pt> ConvexPolygon(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> angle(0, 2 * kPi), radius(500, 3000);
  std::vector<double> a(n);
  for (double& x : a) x = angle(rng);
  std::sort(a.begin(), a.end());
  double r = radius(rng);
  std::vector<Pt> pts;
  for (double x : a) pts.push_back({r * std::cos(x), r * std::sin(x)});
  return pts;
}

// Distance from the origin (inside) to the nearest side.
double Inradius(const std::vector<Pt>& pts) {
  double best = 1e300;
  for (size_t i = 0; i < pts.size(); ++i) {
    Pt a = pts[i], b = pts[(i + 1) % pts.size()];
    Pt d = (b - a) / (b - a).Length();
    best = std::min(best, std::fabs(d.Cross(Pt(0, 0) - a)));
  }
  return best;
}

TEST(OffsetAgainstOcct, RandomConvexPolygons) {
  std::mt19937 rng(17);
  int compared = 0;
  for (int k = 0; k < 40; ++k) {
    std::vector<Pt> pts = ConvexPolygon(rng, 3 + k % 10);
    // Keep clear of sliver triangles that hold the origin only barely.
    double in = Inradius(pts);
    if (in < 100) continue;
    test::Owned<CPolygon> p(new CPolygon(pts.data(), static_cast<int>(pts.size())));
    if (p->Area() < 0) p->Reverse();
    for (double delta : {-400.0, -50.0, 0.2 * in, 0.45 * in}) {
      double reference = OcctOffsetArea(pts, -delta);
      if (!(reference > 0)) continue;  // Open CASCADE gave no offset
      CPolygon* out = nullptr;
      std::unique_ptr<COffsetCoedgeMap> map(
          PolygonOffset(p.get(), out, delta, kOffsetConnectSharp, 1e-4));
      test::Owned<CPolygon> owned(out);
      ASSERT_NE(map, nullptr);
      EXPECT_NEAR(out->Area(), reference, 1e-6 * reference)
          << "polygon " << k << " delta " << delta;
      ++compared;
    }
  }
  EXPECT_GT(compared, 80);
}

}  // namespace
}  // namespace ormo::occt
