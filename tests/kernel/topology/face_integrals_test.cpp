// The kernel's own face integrals: areas of extruded B-spline faces against their length times
// height, volumes of prisms over free-form outlines, and the mass properties of the bodies that
// are integrated without a B-rep (boxes, prisms, polyhedra) against their B-rep conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/curve_measures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The C1 cubic through points at chord-length parameters, tangents estimated from the chords.
CNurbsCurve2d* Through(const std::vector<V2>& points) {
  std::vector<V2> tangents(points.size());
  std::vector<double> params{0};
  for (size_t i = 1; i < points.size(); ++i)
    params.push_back(params.back() + (points[i] - points[i - 1]).Length());
  return new CNurbsCurve2d(static_cast<int>(points.size()), points.data(), tangents.data(),
                           params.data());
}

// A wall's plan curve: a free-form curve through five points.
CNurbsCurve2d* WallCurve() {
  return Through({{0, 0}, {2500, 1500}, {5000, 0}, {7500, -1000}, {10000, 500}});
}

// A long wavy curve of many spans.
CNurbsCurve2d* Wave() {
  std::vector<V2> points;
  for (int i = 0; i <= 40; ++i) points.push_back({500.0 * i, 800 * std::sin(0.45 * i)});
  return Through(points);
}

// A quarter of an ellipse of semi-axes 4000 and 1500 as a rational quadratic, then a straight
// cubic piece on from its end: two spans, weights 1, 1/sqrt(2), 1.
CNurbsCurve2d* RationalArc() {
  const double c = std::sqrt(0.5);
  return new CNurbsCurve2d(
      2, {{4000, 0, 1}, {4000, 1500, c}, {0, 1500, 1}, {-2000, 1500, 1}, {-4000, 1500, 1}},
      {0, 0, 0, 1, 1, 2, 2, 2});
}

// The prism of height h over the region between the curve and its chord, in the plan.
Owned<CExtrudedBody> Prism(const CCurve2d& curve, double h) {
  CPolygon* outline = new CPolygon;
  const int loop = outline->AddLoop();
  outline->AddCurve(curve.Clone(), loop, false);
  outline->AddCurve(new CLine2d(curve.EndPoint(), curve.StartPoint()), loop, false);
  if (outline->Area() < 0) outline->Reverse();
  return Owned<CExtrudedBody>(new CExtrudedBody(CCoord3<double>(), h, outline, false));
}

// The face over a curve extruded by h: the prism's side face on a cylinder over the curve, or
// a B-spline surface of degree p x 1 whose rows are the curve's control points at heights 0
// and h. A one-face shell.
CBrepBody* CylinderFace(const CNurbsCurve2d& curve, double h) {
  Owned<CExtrudedBody> prism = Prism(curve, h);
  Owned<CBrepBody> brep(prism->CreateBrepBody());
  for (int f = 0; f < brep->FaceCount(); ++f)
    if (brep->GetFace(f)->Surface()->Type() == kSurfaceCylinder)
      return brep->GetFace(f)->CreateShell(false);
  return nullptr;
}

CBrepBody* SplineFace(const CNurbsCurve2d& curve, double h) {
  const int n = curve.CtrlPtCount();
  CNurbsSurface* surface = new CNurbsSurface(curve.Degree(), 1, n, 2);
  for (int i = 0; i < n; ++i) {
    const NurbsCtrlPt2d p = curve.GetCtrlPt(i);
    surface->SetCtrlPt(i, 0, {p.x, p.y, 0, p.weight});
    surface->SetCtrlPt(i, 1, {p.x, p.y, h, p.weight});
  }
  for (size_t k = 0; k < curve.Knots().size(); ++k)
    surface->SetKnotU(static_cast<int>(k), curve.Knots()[k]);
  // The face's loop round the parameter rectangle: the curve at height 0 (edge 0), the end
  // vertical (1), the curve at height h backwards (2), the start vertical (3).
  CBrepBody* shell = new CBrepBody;
  shell->SetIsShell(true);
  const int f = shell->AddFace(surface, true, false);
  CLoopEx* loop = shell->GetFace(f)->GetLoopEx(shell->GetFace(f)->AddLoop());
  const double u0 = curve.StartT(), u1 = curve.EndT();
  const V2 corners[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
  for (int k = 0; k < 4; ++k)
    loop->AddCurve(new CLine2d(corners[k], corners[(k + 1) % 4]), k, k < 2, false);
  const V3 start{curve.StartPoint().x, curve.StartPoint().y, 0};
  const V3 end{curve.EndPoint().x, curve.EndPoint().y, 0}, up{0, 0, h};
  shell->AddEdge(new CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &curve), f, 0, 0, -1, -1, -1,
                 false);
  shell->AddEdge(new CLine3d(end, end + up), f, 0, 1, -1, -1, -1, false);
  shell->AddEdge(new CPlaneCurve3d(up, {1, 0, 0}, {0, 1, 0}, &curve), f, 0, 2, -1, -1, -1, false);
  shell->AddEdge(new CLine3d(start, start + up), f, 0, 3, -1, -1, -1, false);
  return shell;
}

struct ExtrudedCase {
  const char* name;
  std::function<CNurbsCurve2d*()> curve;
  std::function<CBrepBody*(const CNurbsCurve2d&, double)> face;
};

class ExtrudedSplineFace : public ::testing::TestWithParam<ExtrudedCase> {};

TEST_P(ExtrudedSplineFace, AreaIsLengthTimesHeight) {
  const ExtrudedCase& c = GetParam();
  Owned<CNurbsCurve2d> curve(c.curve());
  const double h = 3000;
  Owned<CBrepBody> shell(c.face(*curve, h));
  ASSERT_TRUE(shell);
  ASSERT_EQ(shell->FaceCount(), 1);
  const double area = test::CurveLength(*curve) * h;
  EXPECT_NEAR_REL(BodyArea(*shell), area, 1e-10);
  EXPECT_NEAR_REL(shell->SurfaceArea(), area, 1e-10);
  BodyMassProperties p;
  ASSERT_TRUE(ComputeMassProperties(*shell, p));
  EXPECT_EQ(p.volume, 0.0);
  // The faces' centroid lies half way up.
  EXPECT_NEAR(p.centroid.z, h / 2, 1e-9 * h);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, ExtrudedSplineFace,
    ::testing::Values(ExtrudedCase{"WallCurveCylinder", WallCurve, CylinderFace},
                      ExtrudedCase{"WallCurveSurface", WallCurve, SplineFace},
                      ExtrudedCase{"WaveCylinder", Wave, CylinderFace},
                      ExtrudedCase{"WaveSurface", Wave, SplineFace},
                      ExtrudedCase{"RationalCylinder", RationalArc, CylinderFace},
                      ExtrudedCase{"RationalSurface", RationalArc, SplineFace}),
    [](const auto& info) { return std::string(info.param.name); });

// A prism over a free-form outline: the section's area times the height, through the prism's
// closed form and through its B-rep's faces; the polygon's own measure agrees.
TEST(FreeFormPrism, VolumeIsSectionTimesHeight) {
  for (auto make : {WallCurve, Wave, RationalArc}) {
    Owned<CNurbsCurve2d> curve(make());
    Owned<CExtrudedBody> prism = Prism(*curve, 2500);
    const double area = test::ChordArea(*curve), volume = area * 2500;
    Owned<CBrepBody> brep(prism->CreateBrepBody());
    EXPECT_NEAR_REL(BodyVolume(*prism), volume, 1e-12);
    EXPECT_NEAR_REL(BodyVolume(*brep), volume, 1e-12);
    EXPECT_NEAR_REL(brep->Volume(), volume, 1e-12);
    EXPECT_NEAR_REL(std::fabs(prism->Section()->Area()), area, 1e-12);
  }
}

// Bodies integrated without a B-rep agree with their B-rep conversions on every property.
struct KindCase {
  const char* name;
  std::function<CBody*()> make;
};

class BodyKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(BodyKinds, SameAsTheirBrep) {
  Owned<CBody> body(GetParam().make());
  ASSERT_TRUE(body);
  Owned<CBrepBody> brep(body->CreateBrepBody());
  ASSERT_TRUE(brep);
  BodyMassProperties own, converted;
  ASSERT_TRUE(ComputeMassProperties(*body, own));
  ASSERT_TRUE(ComputeMassProperties(*brep, converted));
  EXPECT_GT(own.volume, 0);
  EXPECT_NEAR_REL(own.volume, converted.volume, 1e-12);
  EXPECT_NEAR_REL(own.area, converted.area, 1e-12);
  EXPECT_NEAR((own.centroid - converted.centroid).Length(), 0, 1e-9);
  EXPECT_NEAR_REL(BodyVolume(*body), own.volume, 1e-12);
}

CBody* LeftHandedBox() {
  return new CCuboidBody(CCoord3<double>({100, -50, 20}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}),
                         {400, 300, 2800});
}

// An oblique prism over a section of a line, an arc and a free-form curve.
CBody* ObliquePrism() {
  CPolygon* section = new CPolygon;
  const int loop = section->AddLoop();
  section->AddCurve(new CLine2d({0, 0}, {2000, 0}), loop, false);
  section->AddCurve(new CArc2d(V2{2000, 600}, 600.0, -kPi / 2, kPi / 2, 1), loop, false);
  Owned<CNurbsCurve2d> back(Through({{2000, 1200}, {1000, 1500}, {0, 1200}}));
  section->AddCurve(back->Clone(), loop, false);
  section->AddCurve(new CLine2d({0, 1200}, {0, 0}), loop, false);
  const CCoord3<double> frame({500, 500, 100}, {1, 0, 0}, {0, 1, 0},
                              V3{0.3, -0.2, 1} * (1 / std::sqrt(1.13)));
  return new CExtrudedBody(frame, 3000, section, false);
}

CBody* Frustum() {
  const V3 bottom[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 800, 0}, {0, 800, 0}};
  const V3 top[4] = {{200, 100, 2500}, {900, 100, 2500}, {900, 600, 2500}, {200, 600, 2500}};
  return new CPolyhedronBody(4, top, bottom);
}

INSTANTIATE_TEST_SUITE_P(Bodies, BodyKinds,
                         ::testing::Values(KindCase{"LeftHandedBox", LeftHandedBox},
                                           KindCase{"ObliquePrism", ObliquePrism},
                                           KindCase{"PolyhedralFrustum", Frustum}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
