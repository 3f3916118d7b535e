#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// A frame at o whose Z axis leans from the vertical by tilt towards +x.
CCoord3<double> Tilted(const V3& o, double tilt) {
  return CCoord3<double>(o, {std::cos(tilt), 0, -std::sin(tilt)}, {0, 1, 0},
                         {std::sin(tilt), 0, std::cos(tilt)});
}

// The same frame with its Y axis turned over: left-handed.
CCoord3<double> Mirrored(CCoord3<double> f) {
  f.Y = f.Y * -1.0;
  return f;
}

Owned<CPolygon> Rectangle(double w, double d) {
  const V2 corners[] = {{-w / 2, -d / 2}, {w / 2, -d / 2}, {w / 2, d / 2}, {-w / 2, d / 2}};
  return Owned<CPolygon>(new CPolygon(corners, 4));
}

// ---------------------------------------------------------------------------------------------
// UniformColumn

TEST(UniformColumn, VerticalPrism) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> section = Rectangle(400, 300);
  CCoord3<double> frame;
  frame.origin = {1000, 2000, 500};
  Owned<CBody> body(builder.UniformColumn(frame, section.get(), 500 + 3000));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->Type(), CBody::kBodyExtruded);
  EXPECT_EQ(static_cast<const CExtrudedBody*>(body.get())->Height(), 3000);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 400.0 * 300.0 * 3000.0, 1e-9}));
  EXPECT_NEAR(body->Box().min.z, 500, 1e-9);
  EXPECT_NEAR(body->Box().max.z, 3500, 1e-9);
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(UniformColumn, TiltedBy60DegreesLeansTwiceAsLong) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> section = Rectangle(400, 300);
  const CCoord3<double> frame = Tilted({0, 0, 100}, kPi / 3);  // Z.z = 0.5
  Owned<CBody> body(builder.UniformColumn(frame, section.get(), 100 + 3000));
  ASSERT_TRUE(body);
  const CExtrudedBody* prism = static_cast<const CExtrudedBody*>(body.get());
  EXPECT_NEAR(prism->Height(), 6000, 1e-9);
  // The base is the section seen from above: its x extent shrinks by X.x = cos 60.
  const double base = 400.0 * std::cos(kPi / 3) * 300.0;
  EXPECT_NEAR_REL(std::fabs(prism->Section()->Area()), base, 1e-12);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, base * 3000.0, 1e-9}));
  EXPECT_NEAR(body->Box().min.z, 100, 1e-9);
  EXPECT_NEAR(body->Box().max.z, 3100, 1e-9);
}

TEST(UniformColumn, VerticalLeftHandedFrame) {
  // The section runs clockwise seen from above; the prism still faces outwards.
  GArchiBodyBuilder builder;
  Owned<CPolygon> section = Rectangle(400, 300);
  CCoord3<double> frame;
  frame.origin = {0, 0, 100};
  Owned<CBody> body(builder.UniformColumn(Mirrored(frame), section.get(), 100 + 3000));
  ASSERT_TRUE(body);
  EXPECT_EQ(static_cast<const CExtrudedBody*>(body.get())->Height(), 3000);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 400.0 * 300.0 * 3000.0, 1e-9}));
}

TEST(UniformColumn, TiltedLeftHandedFrame) {
  // The section seen from above runs clockwise in a left-handed frame; the prism is the same.
  GArchiBodyBuilder builder;
  Owned<CPolygon> section = Rectangle(400, 300);
  const CCoord3<double> frame = Mirrored(Tilted({0, 0, 100}, kPi / 3));
  Owned<CBody> body(builder.UniformColumn(frame, section.get(), 100 + 3000));
  ASSERT_TRUE(body);
  EXPECT_NEAR(static_cast<const CExtrudedBody*>(body.get())->Height(), 6000, 1e-9);
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, 400.0 * std::cos(kPi / 3) * 300.0 * 3000.0, 1e-9}));
}

TEST(UniformColumn, Refused) {
  GArchiBodyBuilder builder;
  Owned<CPolygon> section = Rectangle(400, 300);
  CCoord3<double> frame;
  frame.origin = {0, 0, 100};
  EXPECT_EQ(builder.UniformColumn(frame, nullptr, 3000), nullptr);
  EXPECT_EQ(builder.UniformColumn(frame, section.get(), 100), nullptr);
  EXPECT_EQ(builder.UniformColumn(frame, section.get(), 50), nullptr);
  // A horizontal axis: the section's plane is vertical and projects to nothing.
  EXPECT_EQ(builder.UniformColumn(Tilted({0, 0, 100}, kPi / 2), section.get(), 3000), nullptr);
  // An axis pointing down cannot reach a top above the base.
  EXPECT_EQ(builder.UniformColumn(Tilted({0, 0, 100}, 2.5), section.get(), 3000), nullptr);
  // Sections that bound no prism: empty, clockwise, crossing itself.
  Owned<CPolygon> empty(new CPolygon);
  const V2 clockwise[] = {{-200, -150}, {-200, 150}, {200, 150}, {200, -150}};
  Owned<CPolygon> reversed(new CPolygon(clockwise, 4));
  const V2 bowTie[] = {{-200, -150}, {200, 150}, {200, -150}, {-200, 150}};
  Owned<CPolygon> crossed(new CPolygon(bowTie, 4));
  for (const CCoord3<double>& f : {frame, Tilted({0, 0, 100}, 0.3)})
    for (CPolygon* p : {empty.get(), reversed.get(), crossed.get()})
      EXPECT_EQ(builder.UniformColumn(f, p, 3000), nullptr);
}

// ---------------------------------------------------------------------------------------------
// VariantCircleColumn

// The volume between the apex of a circular cone (half angle alpha, axis tilted by beta from
// the vertical) and a horizontal plane H below or above it: a third of the elliptic section's
// area times H, the section's area being pi m^2 H^2 / (cos beta D^(3/2)) with
// m = tan alpha / cos beta and D = 1 - tan^2 alpha tan^2 beta.
double ConeToPlane(double tanAlpha, double beta, double H) {
  const double c = std::cos(beta);
  const double m = tanAlpha / c;
  const double D = 1 - tanAlpha * tanAlpha * std::tan(beta) * std::tan(beta);
  return kPi * m * m * H * H * H / (3 * c * std::pow(D, 1.5));
}

// The column from O.z to O.z + d on an axis tilted by beta, radii r1 at O and r2 at the top
// elevation measured across the axis.
double TiltedColumnVolume(double r1, double r2, double beta, double d) {
  const double c = std::cos(beta);
  if (r1 == r2) return kPi * r1 * r1 * d / c;
  const double a = r1 * (d / c) / (r1 - r2);  // axis distance from O to the apex, signed
  const double apex = a * c;                  // its elevation above O
  return std::fabs(ConeToPlane(r1 / std::fabs(a), beta, std::fabs(apex)) -
                   ConeToPlane(r1 / std::fabs(a), beta, std::fabs(apex - d)));
}

struct CircleCase {
  std::string name;
  double tilt;
  double r1, r2;
  V3 origin = {-400, 700, 150};  // the column rises 3000 from here
};

class CircleColumn : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleColumn, BetweenTheTwoElevations) {
  const CircleCase& c = GetParam();
  GArchiBodyBuilder builder;
  const CCoord3<double> frame = Tilted(c.origin, c.tilt);
  const double top = c.origin.z + 3000;
  Owned<CBody> body(builder.VariantCircleColumn(frame, c.r1, c.r2, top));
  ASSERT_TRUE(body);
  const double volume = c.tilt == 0 ? kPi * 3000 * (c.r1 * c.r1 + c.r1 * c.r2 + c.r2 * c.r2) / 3
                                    : TiltedColumnVolume(c.r1, c.r2, c.tilt, 3000);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, -1, volume, 1e-9}));
  // The bottom and top faces are planes at exactly z = O.z and z = top.
  const CBox3<double> box = body->Box();
  EXPECT_NEAR(box.min.z, c.origin.z, 1e-6);
  EXPECT_NEAR(box.max.z, top, 1e-6);
  const CBrepBody* brep = static_cast<const CBrepBody*>(body.get());
  int level = 0;
  for (int f = 0; f < brep->FaceCount(); ++f) {
    const CSurface* s = brep->GetFace(f)->Surface();
    if (s->Type() != kSurfacePlane) continue;
    const CPlane* plane = static_cast<const CPlane*>(s);
    EXPECT_NEAR(std::fabs(plane->GetNormal().z), 1, 1e-12);
    const double z = plane->Pos().z;
    EXPECT_TRUE(std::fabs(z - c.origin.z) < 1e-6 || std::fabs(z - top) < 1e-6) << z;
    ++level;
  }
  EXPECT_EQ(level, 2);
  EXPECT_TRUE(builder.FaceTags().empty());
}

INSTANTIATE_TEST_SUITE_P(Columns, CircleColumn,
                         ::testing::Values(CircleCase{"VerticalFrustum", 0, 200, 100},
                                           CircleCase{"TiltedNarrowing", 0.3, 300, 200},
                                           CircleCase{"TiltedWidening", 0.3, 200, 300},
                                           CircleCase{"TiltedCylinder", 0.4, 250, 250}),
                         [](const auto& info) { return info.param.name; });

// Tilts from 0 to 60 degrees every half degree: narrowing at every tilt, widening and the
// cylinder every other degree. Then, at the origin, tilts at which the cone used to be cut where
// its base circle touched the bottom plane (the intersection came back null).
std::vector<CircleCase> TiltSweep() {
  auto named = [](const char* kind, double degrees) {
    return kind + std::to_string(static_cast<int>(std::lround(degrees * 100)));
  };
  std::vector<CircleCase> cases;
  for (int k = 0; k <= 120; ++k) {
    const double d = 0.5 * k;
    cases.push_back({named("Narrowing", d), d * kPi / 180, 300, 200});
    if (k % 4 != 0) continue;
    cases.push_back({named("Widening", d), d * kPi / 180, 200, 300});
    cases.push_back({named("Cylinder", d), d * kPi / 180, 250, 250});
  }
  for (double d :
       {0.6, 2.6, 3.7, 5.0, 7.43, 8.0, 8.4, 10.5, 12.0, 13.65, 14.46, 14.7, 15.8, 16.7, 23.1})
    cases.push_back({named("AtOrigin", d), d * kPi / 180, 300, 200, {0, 0, 0}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(TiltSweep, CircleColumn, ::testing::ValuesIn(TiltSweep()),
                         [](const auto& info) { return info.param.name; });

// "输入参数无法构造柱体" in the GBK code page.
const std::string kCannotBuildColumn =
    "\xca\xe4\xc8\xeb\xb2\xce\xca\xfd\xce\xde\xb7\xa8\xb9\xb9\xd4\xec\xd6\xf9\xcc\xe5";

struct CircleErrorCase {
  const char* name;
  double tilt;
  double r1, r2, rise;
  int code, subCode;
  bool message;
};

class CircleColumnError : public ::testing::TestWithParam<CircleErrorCase> {};

TEST_P(CircleColumnError, CodeAndMessage) {
  const CircleErrorCase& c = GetParam();
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.VariantCircleColumn(Tilted({0, 0, 0}, c.tilt), c.r1, c.r2, c.rise), nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Last().code, c.code);
  EXPECT_EQ(log.Last().subCode, c.subCode);
  EXPECT_EQ(log.Last().message, c.message ? kCannotBuildColumn : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Refused, CircleColumnError,
    ::testing::Values(CircleErrorCase{"BothRadiiZero", 0, 0, 0, 3000, 2, 2, false},
                      CircleErrorCase{"NegativeBottom", 0.2, -1, 100, 3000, 2, 2, false},
                      CircleErrorCase{"ZeroTop", 0, 1, 0, 3000, 2, 3, false},
                      // A half angle of about 55 degrees on a 60 degree tilt.
                      CircleErrorCase{"TiltAndHalfAngleOver90", kPi / 3, 3000, 100, 1000, 3, 0,
                                      true},
                      CircleErrorCase{"HorizontalAxis", kPi / 2, 300, 200, 1000, 3, 0, true},
                      // An axis leaning past the horizontal points down: no column rises on it.
                      CircleErrorCase{"DownwardAxis", 2.5, 300, 200, 1000, 3, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// VariantEllipseColumn

// The ruled side between ellipses with the same axes: the section at fraction s of the height
// h has the semi-axes a1 + s (a2 - a1) and b1 + s (b2 - b1).
double EllipticFrustum(double a1, double b1, double a2, double b2, double h) {
  const double da = a2 - a1, db = b2 - b1;
  return kPi * h * (a1 * b1 + (a1 * db + b1 * da) / 2 + da * db / 3);
}

struct EllipseCase {
  const char* name;
  double tilt;  // of the axis from the vertical, towards +x
  double a1, b1, a2, b2;
  bool leftHanded = false;  // the frame's Y turned over
};

class EllipseColumn : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(EllipseColumn, ThreeFacesThreeEdges) {
  const EllipseCase& c = GetParam();
  GArchiBodyBuilder builder;
  const CCoord3<double> tilted = Tilted({300, -200, 50}, c.tilt);
  const CCoord3<double> frame = c.leftHanded ? Mirrored(tilted) : tilted;
  const double top = 50 + 2400;
  Owned<CBody> body(builder.VariantEllipseColumn(frame, c.a1, c.b1, c.a2, c.b2, top));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->Type(), CBody::kBodyBrep);
  const double along = 2400 / std::cos(c.tilt);
  EXPECT_TRUE(test::IsSolid(body.get(), {3, 3, EllipticFrustum(c.a1, c.b1, c.a2, c.b2, along)}));
  // The end faces are parallel to the frame's XY plane, the top one at the axis point of
  // elevation top.
  const CBrepBody* brep = static_cast<const CBrepBody*>(body.get());
  for (int f = 0; f < 2; ++f) {
    const CPlane* plane = static_cast<const CPlane*>(brep->GetFace(f)->Surface());
    EXPECT_NEAR(std::fabs(plane->GetNormal() * frame.Z), 1.0, 1e-12);
  }
  EXPECT_NEAR(static_cast<const CPlane*>(brep->GetFace(1)->Surface())->Pos().z, top, 1e-9);
  EXPECT_TRUE(builder.FaceTags().empty());
}

INSTANTIATE_TEST_SUITE_P(Columns, EllipseColumn,
                         ::testing::Values(EllipseCase{"Vertical", 0, 400, 250, 300, 200},
                                           EllipseCase{"Widening", 0, 300, 200, 500, 250},
                                           EllipseCase{"Tilted", 0.4, 400, 250, 300, 200},
                                           EllipseCase{"TiltedLeftHanded", 0.4, 400, 250, 300, 200,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EllipseColumn, Refused) {
  GArchiBodyBuilder builder;
  CCoord3<double> frame;
  frame.origin = {0, 0, 100};
  // A horizontal axis never reaches another elevation.
  EXPECT_EQ(builder.VariantEllipseColumn(Tilted({0, 0, 100}, kPi / 2), 400, 250, 300, 200, 900),
            nullptr);
  // The top at or below the base.
  EXPECT_EQ(builder.VariantEllipseColumn(frame, 400, 250, 300, 200, 100), nullptr);
  EXPECT_EQ(builder.VariantEllipseColumn(frame, 400, 250, 300, 200, 0), nullptr);
  // A semi-axis that is not positive.
  EXPECT_EQ(builder.VariantEllipseColumn(frame, 0, 250, 300, 200, 900), nullptr);
  EXPECT_EQ(builder.VariantEllipseColumn(frame, 400, 250, 300, -1, 900), nullptr);
}

// ---------------------------------------------------------------------------------------------
// VariantRectangleColunm

// The volume of a body whose vertices all lie in two horizontal planes h apart, from its
// bottom and top quadrilaterals (the prismatoid rule h / 6 (A0 + A1 + 4 Am)).
double Prismatoid(const V3* bottom, const V3* top, double h) {
  auto area = [](const std::vector<V2>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const V2& s = p[i];
      const V2& e = p[(i + 1) % p.size()];
      a += s.x * e.y - e.x * s.y;
    }
    return a / 2;
  };
  std::vector<V2> b, t, m;
  for (int i = 0; i < 4; ++i) {
    b.push_back({bottom[i].x, bottom[i].y});
    t.push_back({top[i].x, top[i].y});
    m.push_back({(bottom[i].x + top[i].x) / 2, (bottom[i].y + top[i].y) / 2});
  }
  return h / 6 * (area(b) + area(t) + 4 * area(m));
}

TEST(RectangleColumn, VerticalTaperedPrism) {
  GArchiBodyBuilder builder;
  V2 bottom[] = {{-200, -150}, {200, -150}, {200, 150}, {-200, 150}};
  V2 top[] = {{-100, -75}, {100, -75}, {100, 75}, {-100, 75}};
  CCoord3<double> frame;
  frame.origin = {50, 60, 0};
  Owned<CBody> body(builder.VariantRectangleColunm(frame, bottom, top, 3000));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->Type(), CBody::kBodyPolyhedron);
  const double mid = 300.0 * 225.0;
  EXPECT_TRUE(test::IsSolid(body.get(),
                            {6, 12, 3000.0 / 6 * (400.0 * 300.0 + 200.0 * 150.0 + 4 * mid), 1e-9}));
}

TEST(RectangleColumn, TiltedCornersAtBothElevations) {
  GArchiBodyBuilder builder;
  V2 bottom[] = {{-200, -150}, {200, -150}, {200, 150}, {-200, 150}};
  V2 top[] = {{-100, -75}, {100, -75}, {100, 75}, {-100, 75}};
  const CCoord3<double> frame = Tilted({0, 0, 200}, 0.3);
  Owned<CBody> body(builder.VariantRectangleColunm(frame, bottom, top, 2600));
  ASSERT_TRUE(body);
  const CPolyhedronBody* poly = static_cast<const CPolyhedronBody*>(body.get());
  ASSERT_EQ(poly->VertexCount(), 8);
  std::vector<V3> low, high;
  for (int i = 0; i < poly->VertexCount(); ++i) {
    const V3& p = poly->GetVertex(i)->Point();
    if (std::fabs(p.z - 200) < 1e-9)
      low.push_back(p);
    else if (std::fabs(p.z - 2600) < 1e-9)
      high.push_back(p);
  }
  ASSERT_EQ(low.size(), 4u);
  ASSERT_EQ(high.size(), 4u);
  // Corner i runs from the bottom corner at O to the top corner at the axis point T of
  // elevation 2600; its points at the two elevations bound the prismatoid.
  const V3 t = frame.origin + frame.Z * (2400 / frame.Z.z);
  V3 b[4], h[4];
  for (int i = 0; i < 4; ++i) {
    const V3 p = frame.origin + frame.X * bottom[i].x + frame.Y * bottom[i].y;
    const V3 q = t + frame.X * top[i].x + frame.Y * top[i].y;
    b[i] = p + (q - p) * ((200 - p.z) / (q.z - p.z));
    h[i] = p + (q - p) * ((2600 - p.z) / (q.z - p.z));
  }
  EXPECT_TRUE(test::IsSolid(body.get(), {6, 12, Prismatoid(b, h, 2400), 1e-9}));
}

// Corners given clockwise, or counter-clockwise in a frame whose XY plane faces down, bound
// the same column as the counter-clockwise ones.
TEST(RectangleColumn, ClockwiseCornersMakeTheSameSolid) {
  GArchiBodyBuilder builder;
  V2 bottom[] = {{-200, -150}, {-200, 150}, {200, 150}, {200, -150}};
  V2 top[] = {{-100, -75}, {-100, 75}, {100, 75}, {100, -75}};
  const double volume = 3000.0 / 6 * (400.0 * 300.0 + 200.0 * 150.0 + 4 * 300.0 * 225.0);
  CCoord3<double> frame;
  frame.origin = {50, 60, 0};
  Owned<CBody> clockwise(builder.VariantRectangleColunm(frame, bottom, top, 3000));
  EXPECT_TRUE(test::IsSolid(clockwise.get(), {6, 12, volume, 1e-9}));
  V2 ccwBottom[] = {{-200, -150}, {200, -150}, {200, 150}, {-200, 150}};
  V2 ccwTop[] = {{-100, -75}, {100, -75}, {100, 75}, {-100, 75}};
  const CCoord3<double> downward({50, 60, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1});
  Owned<CBody> turned(builder.VariantRectangleColunm(downward, ccwBottom, ccwTop, 3000));
  ASSERT_TRUE(turned);
  EXPECT_TRUE(test::IsSolid(turned.get(), {6, 12, volume, 1e-9}));
  EXPECT_NEAR(turned->Box().min.z, 0, 1e-9);
  EXPECT_NEAR(turned->Box().max.z, 3000, 1e-9);
}

TEST(RectangleColumn, Refused) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  V2 corners[] = {{-200, -150}, {200, -150}, {200, 150}, {-200, 150}};
  CCoord3<double> frame;
  frame.origin = {0, 0, 3000};
  EXPECT_EQ(builder.VariantRectangleColunm(frame, corners, corners, 3000), nullptr);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Last().code, 2);
  EXPECT_EQ(log.Last().subCode, 0);
  EXPECT_TRUE(log.Last().message.empty());
  EXPECT_EQ(builder.VariantRectangleColunm(Tilted({0, 0, 0}, kPi / 2), corners, corners, 3000),
            nullptr);
  EXPECT_EQ(builder.VariantRectangleColunm(frame, nullptr, corners, 4000), nullptr);
  EXPECT_EQ(log.Records().size(), 3u);
  EXPECT_EQ(log.Last().code, 2);
  // A bottom or top that crosses itself, one that encloses nothing, and a top that runs the
  // other way round from the bottom.
  V2 bowTie[] = {{-200, -150}, {200, 150}, {200, -150}, {-200, 150}};
  V2 flat[] = {{-200, 0}, {0, 0}, {200, 0}, {100, 0}};
  V2 clockwise[] = {{-200, -150}, {-200, 150}, {200, 150}, {200, -150}};
  CCoord3<double> low;
  EXPECT_EQ(builder.VariantRectangleColunm(low, bowTie, corners, 3000), nullptr);
  EXPECT_EQ(builder.VariantRectangleColunm(low, corners, bowTie, 3000), nullptr);
  EXPECT_EQ(builder.VariantRectangleColunm(low, flat, corners, 3000), nullptr);
  EXPECT_EQ(builder.VariantRectangleColunm(Tilted({0, 0, 0}, 0.3), corners, clockwise, 3000),
            nullptr);
  EXPECT_EQ(log.Records().size(), 7u);
  EXPECT_EQ(log.Last().code, 2);
  EXPECT_EQ(log.Last().subCode, 0);
}

}  // namespace
}  // namespace ormo
