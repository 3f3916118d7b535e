/*
 * Lofts a polygon at one end of a spine to a polygon at the other and checks the resulting solid
 * against volumes worked out by hand, along with face order, error codes and the choice of a
 * reference direction. Square makes the sections and Across the end frames; both go with the spine
 * curves and optional corner pairs into a CSpineLoft, whose CreateLoftBody must run before
 * GetErrorCode is read. The spines are a line and a quarter arc, and one loft has its end frame
 * turned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spine_loft.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

// A square of side s centred on the frame's origin, in its XY plane.
Owned<CPolygon> Square(double s) {
  // Corners run counter-clockwise from (-h, -h). The corner pairs further down index them in this
  // order, so corner 2 is (h, h) and corner 3 is (-h, h).
  double h = s / 2;
  Vec2 p[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
  return Owned<CPolygon>(new CPolygon(p, 4));
}

// A frame at p whose Z runs along t, X horizontal (to the right of t seen from above).
CCoord3<double> Across(const Vec3& p, const Vec3& t) {
  // For t = (1, 0, 0) this gives x = (0, -1, 0) and t ^ x = (0, 0, -1), so the frame is
  // right-handed with Y pointing down. A vertical t gives a zero x and the division below breaks
  // down; t should also have unit length, since it is used as Z unscaled.
  Vec3 x = t ^ Vec3 { 0, 0, 1 };
  x = x / x.Length();
  return CCoord3<double>(p, x, t ^ x, t);
}

TEST(CSpineLoft, EqualSquaresAlongALine) {
  Owned<CPolygon> a = Square(400), b = Square(400);
  Owned<CLine3d> spine(new CLine3d({0, 0, 0}, {5000, 0, 0}));
  CCoord3<double> f0 = Across({0, 0, 0}, {1, 0, 0}), f1 = Across({5000, 0, 0}, {1, 0, 0});
  CSpineLoft loft(a.get(), b.get(), &f0, &f1, {spine.get()}, {});
  Owned<CBrepBody> body(loft.CreateLoftBody());
  EXPECT_EQ(loft.GetErrorCode(), kLoftOk);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 5000.0 * 400 * 400));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->FaceCount(), 6);
  // Faces 0 and 1 are the start and end caps, with normals pointing out of the solid; the sides
  // follow from face 2.
  for (int f : {0, 1}) EXPECT_EQ(body->GetFace(f)->Surface()->Type(), kSurfacePlane);
  EXPECT_NEAR(test::FaceNormal(*body, 0).x, -1, 1e-12);
  EXPECT_NEAR(test::FaceNormal(*body, 1).x, 1, 1e-12);
  for (int f = 2; f < 6; ++f) EXPECT_EQ(body->GetFace(f)->CoedgeCount(), 4) << f;
}

TEST(CSpineLoft, SquareToTriangleWithARepeatedIndex) {
  Owned<CPolygon> a = Square(400);
  Vec2 t[3] = {{-200, -200}, {200, -200}, {0, 200}};
  Owned<CPolygon> b(new CPolygon(t, 3));
  Owned<CLine3d> spine(new CLine3d({0, 0, 0}, {0, 3000, 0}));
  CCoord3<double> f0 = Across({0, 0, 0}, {0, 1, 0}), f1 = Across({0, 3000, 0}, {0, 1, 0});
  // Each pair is (corner of the start section, corner of the end section). Square corners 2 and 3
  // both go to triangle vertex 2, which lets four corners match three.
  CSpineLoft loft(a.get(), b.get(), &f0, &f1, {spine.get()}, {{{0, 0}, {1, 1}, {2, 2}, {3, 2}}});
  Owned<CBrepBody> body(loft.CreateLoftBody());
  EXPECT_EQ(loft.GetErrorCode(), kLoftOk);
  // Sides ruled between corresponding corners between parallel planes: Simpson is exact.
  double am = 0;
  Vec2 mid[4] = {(Vec2{-200, -200} + t[0]) * 0.5, (Vec2{200, -200} + t[1]) * 0.5,
                 (Vec2{200, 200} + t[2]) * 0.5, (Vec2{-200, 200} + t[2]) * 0.5};
  // Shoelace area of the halfway section. Its corners are (-200, -200), (200, -200), (100, 200)
  // and (-100, 200), so am = 120000 and the volume is 500 * (160000 + 480000 + 80000) = 3.6e8.
  for (int i = 0; i < 4; ++i) am += mid[i].Cross(mid[(i + 1) % 4]) / 2;
  EXPECT_TRUE(
      test::IsSolidCheckedByOcct(body.get(), 3000.0 / 6 * (400.0 * 400 + 4 * am + 400 * 400 / 2)));
  ASSERT_TRUE(body);
  ASSERT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(body->GetFace(4)->CoedgeCount(), 3);  // the end vertex meets the square's edge 2-3
}

TEST(CSpineLoft, QuarterArcByPappus) {
  const double r = 5000;
  // The arc is parametrised by length, so a quarter turn ends at 0.5 * kPi * r and not at kPi / 2.
  CArc2d quarter({0, 0}, r, CInterval<double>(0, 0.5 * kPi * r), 1);
  Owned<CArc3d> spine(new CArc3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &quarter));
  Owned<CPolygon> a = Square(400), b = Square(400);
  // Both frames come from the spine's own end points and tangents, which puts the sections square
  // to the path as the volume formula requires.
  CCoord3<double> f0 = Across(spine->StartPoint(), spine->StartVt());
  CCoord3<double> f1 = Across(spine->EndPoint(), spine->EndVt());
  CSpineLoft loft(a.get(), b.get(), &f0, &f1, {spine.get()}, {});
  Owned<CBrepBody> body(loft.CreateLoftBody());
  EXPECT_EQ(loft.GetErrorCode(), kLoftOk);
  // The square's centroid rides on the arc: area times the arc's length.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 400.0 * 400 * 0.5 * kPi * r, 1e-6));
}

TEST(CSpineLoft, TwistedEndFrame) {
  Owned<CPolygon> a = Square(400), b = Square(400);
  Owned<CLine3d> spine(new CLine3d({0, 0, 0}, {5000, 0, 0}));
  CCoord3<double> f0 = Across({0, 0, 0}, {1, 0, 0});
  CCoord3<double> f1({5000, 0, 0}, f0.Y, f0.X * -1.0, f0.Z);  // a quarter turn about the spine
  CSpineLoft loft(a.get(), b.get(), &f0, &f1, {spine.get()}, {});
  Owned<CBrepBody> body(loft.CreateLoftBody());
  EXPECT_EQ(loft.GetErrorCode(), kLoftOk);
  // A square turned by 90 degrees covers itself, so the full prism volume fits a section that
  // keeps its size all the way. Straight lines from each corner to the same-numbered one would
  // halve the middle section's area and leave only two thirds of this volume.
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 5000.0 * 400 * 400, 1e-6));
}

TEST(CSpineLoft, ErrorCodes) {
  Owned<CPolygon> a = Square(400), b = Square(400);
  Owned<CLine3d> spine(new CLine3d({0, 0, 0}, {5000, 0, 0}));
  CCoord3<double> f0 = Across({0, 0, 0}, {1, 0, 0}), f1 = Across({5000, 0, 0}, {1, 0, 0});
  Owned<CPolygon> empty(new CPolygon);
  // Each row spoils one input and keeps the rest usable, so the code can be traced to that input.
  // The pointers are borrowed from the Owned locals above.
  struct Case {
    CPolygon* start;
    std::vector<CCurve3d*> spine;
    std::vector<std::vector<CVec2<int>>> pairs;
    LoftErrorCode code;
  } cases[] = {
      {empty.get(), {spine.get()}, {}, kLoftInvalidInput},
      {nullptr, {spine.get()}, {}, kLoftInvalidInput},
      {a.get(), {spine.get()}, {{{0, 0}, {2, 1}, {3, 2}}}, kLoftUnmatchedSections},
      {a.get(), {}, {}, kLoftSpineFailure},
      {a.get(), {nullptr}, {}, kLoftSpineFailure},
  };
  for (const Case& c : cases) {
    CSpineLoft loft(c.start, b.get(), &f0, &f1, c.spine, c.pairs);
    EXPECT_EQ(loft.CreateLoftBody(), nullptr);
    EXPECT_EQ(loft.GetErrorCode(), c.code);
  }
  CSpineLoft noFrames(a.get(), b.get(), nullptr, &f1, {spine.get()}, {});
  EXPECT_EQ(noFrames.CreateLoftBody(), nullptr);
  EXPECT_EQ(noFrames.GetErrorCode(), kLoftInvalidInput);
}

TEST(CSpineLoft, EstimateReferenceV) {
  // The 9s are a marker: a success must overwrite them and a failure must leave them.
  Vec3 ref{9, 9, 9};
  Owned<CLine3d> road(new CLine3d({0, 0, 0}, {5000, 1000, 300}));
  ASSERT_TRUE(CSpineLoft::EstimateReferenceV({road.get()}, ref));
  // A straight spine gets the world's up direction as it is, not made perpendicular to the line,
  // which climbs by 300 here.
  EXPECT_NEAR(ref.z, 1, 1e-12);
  // A vertical arc in the plane y = 200: the normal of that plane.
  CArc2d half({0, 0}, 1000, CInterval<double>(0, kPi * 1000), 1);
  Owned<CArc3d> loop(new CArc3d({0, 200, 0}, {1, 0, 0}, {0, 0, 1}, &half));
  ASSERT_TRUE(CSpineLoft::EstimateReferenceV({loop.get()}, ref));
  // Either side of the arc's plane is accepted, hence the absolute value.
  EXPECT_NEAR(std::fabs(ref.y), 1, 1e-9);
  ref = {9, 9, 9};
  EXPECT_FALSE(CSpineLoft::EstimateReferenceV({}, ref));
  Owned<CLine3d> point(new CLine3d({1, 1, 1}, {1, 1, 1}));
  EXPECT_FALSE(CSpineLoft::EstimateReferenceV({point.get()}, ref));
  EXPECT_FALSE(CSpineLoft::EstimateReferenceV({nullptr}, ref));
  EXPECT_EQ(ref.x, 9);
}

}  // namespace
}  // namespace ormo
