// End-to-end slope solids whose arcs take other values than their neighbours: the cone faces and
// the planes between them meet in supply faces where they do not meet in a usable curve.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "strip_fixtures.h"
#include "support/cgal/offset_area.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

// The square [0, 40]^2 with its corners replaced by tangent arcs of radius 6; lines take the
// value `line`, arcs `arc`.
std::vector<double> AlternatingValues(double line, double arc) {
  std::vector<double> values;
  for (int i = 0; i < 4; ++i) {
    values.push_back(line);
    values.push_back(arc);
  }
  return values;
}

CPolygon* RoundedSquareOf40() {
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 40, 6));
  return polygon;
}

// Tangent arcs of another value than the lines, H 10. With the arc at -2 the cones are flatter
// than the planes: each plane, cut back to its cone, can be joined neither to the supply plane
// nor by a bridge along v, and its loop stays open by the width of the strip (28). The shell's
// tolerance then grows to 28 and its strict check alone would pass it; the stitching refuses it.
// With the arc at -6 the loop body itself does not close. Both are refusals, null with error 7,
// never a body with a hole or a coedge without an edge.
TEST(SupplyBodyTest, TangentArcsOfAnotherValueAreRefused) {
  for (const double arc : {-2.0, -6.0}) {
    Owned<CPolygon> polygon(RoundedSquareOf40());
    const test::PolygonShape before = test::ShapeOf(*polygon);
    Builder builder(CCoord3<double>(), polygon.get(), AlternatingValues(-4, arc), 10, nullptr);
    Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
    EXPECT_EQ(body.get(), nullptr) << arc;
    EXPECT_EQ(builder.getError(), Builder::kLoopBuildFailed) << arc;
    EXPECT_TRUE(test::SameShape(before, test::ShapeOf(*polygon))) << arc;
  }
}

// The square [0, 40]^2 with each corner cut 6 back along both sides and replaced by an arc
// through the chord's midpoint pushed towards the corner by `bulge` (6 - 3 sqrt 2 = 1.757 is the
// tangent fillet; less meets the lines at convex corners, more at slightly reflex ones). Lines
// first, then arcs; as a loop, and as points with each arc chorded by 40 segments. Drawn `scale`
// times larger when asked (side, cut and bulge all scaled).
struct BulgedSquare {
  CLoop* loop = nullptr;
  std::vector<CVec2<double>> chorded;
};
BulgedSquare MakeBulgedSquare(double bulge, double scale = 1) {
  const double side = 40 * scale;
  const std::vector<CVec2<double>> corners{{side, 0}, {side, side}, {0, side}, {0, 0}};
  BulgedSquare out;
  out.loop = new CLoop();
  for (int i = 0; i < 4; ++i) {
    const CVec2<double> p = corners[static_cast<std::size_t>((i + 3) % 4)];
    const CVec2<double> q = corners[static_cast<std::size_t>(i)];
    const CVec2<double> r = corners[static_cast<std::size_t>((i + 1) % 4)];
    CVec2<double> in = q - p;
    CVec2<double> on = r - q;
    in *= 1.0 / in.Length();
    on *= 1.0 / on.Length();
    const CVec2<double> a = p + in * (6 * scale);
    const CVec2<double> b = q - in * (6 * scale);
    const CVec2<double> c = q + on * (6 * scale);
    CVec2<double> toCorner = q - (b + c) * 0.5;
    toCorner *= bulge * scale / toCorner.Length();
    out.loop->AddCurve(new CLine2d(a, b), false);
    CArc2d* arc = new CArc2d(b, c, (b + c) * 0.5 + toCorner);
    out.loop->AddCurve(arc, false);
    for (int k = 0; k < 40; ++k)
      out.chorded.push_back(arc->GetPoint(arc->StartT() + k * (arc->EndT() - arc->StartT()) / 40));
    out.chorded.push_back(c);
  }
  return out;
}

struct BulgeCase {
  const char* name;
  double bulge;
  double arcValue;
  double scale = 1;  // outline, height and values drawn this many times larger
};
void PrintTo(const BulgeCase& c, std::ostream* os) { *os << c.name; }

class BulgedCornerFamilyTest : public ::testing::TestWithParam<BulgeCase> {};

// Corners that are not tangent, arcs of the lines' value or another one. A body that comes back
// is a valid closed solid whose arc faces are cones, with the offset-area volume where the
// values are uniform; a refusal is null with error 7. Some drawn 1000 times larger (40 m).
TEST_P(BulgedCornerFamilyTest, ValidClosedBodiesOrRefusals) {
  const BulgeCase& c = GetParam();
  const double kHeight = 10 * c.scale;
  const double kLineValue = -4 * c.scale;
  const double arcValue = c.arcValue * c.scale;
  const BulgedSquare square = MakeBulgedSquare(c.bulge, c.scale);
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(square.loop);
  Builder builder(CCoord3<double>(), polygon.get(), AlternatingValues(kLineValue, arcValue),
                  kHeight, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  if (!body) {
    // The rows drawn larger are outlines that build at the pinned size.
    EXPECT_EQ(c.scale, 1.0);
    EXPECT_EQ(builder.getError(), Builder::kLoopBuildFailed);
    return;
  }
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone), 4);
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone) + test::CountFacesOn(*body, kSurfacePlane),
            body->FaceCount());
  // Uniform values: the offset-area reference within 1e-3. Otherwise the volume lies between
  // the references of the outline at the two values.
  const double lo = std::fmin(-kLineValue, -arcValue);
  const double hi = std::fmax(-kLineValue, -arcValue);
  const test::OffsetAreaReference reference(square.chorded, hi + 1);
  const double vLo = reference.SlopeVolume(-lo, kHeight, 129);
  const double vHi = reference.SlopeVolume(-hi, kHeight, 129);
  const double volume = (vLo + vHi) / 2;
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-3 + (vHi - vLo) / (vHi + vLo)}));
}

INSTANTIATE_TEST_SUITE_P(
    Corners, BulgedCornerFamilyTest,
    ::testing::Values(BulgeCase{"Flat1Uniform", 1, -4}, BulgeCase{"Flat1Steeper", 1, -6},
                      BulgeCase{"Flat15Uniform", 1.5, -4}, BulgeCase{"Flat15Flatter", 1.5, -2},
                      BulgeCase{"Flat15Steeper", 1.5, -6}, BulgeCase{"Full25Uniform", 2.5, -4},
                      BulgeCase{"Full25Steeper", 2.5, -6}, BulgeCase{"Full25Flatter", 2.5, -3},
                      BulgeCase{"Flat1UniformTimes1000", 1, -4, 1000},
                      BulgeCase{"Full25FlatterTimes1000", 2.5, -3, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  double k;             // outline and height drawn k times larger
  double valueScale;    // the values -4 (lines) and -2 (arcs) times this
  int faces;            // all of them: 4 cones, the rest planes
  double pinnedVolume;  // the body's own volume at the pinned size (0: none pinned)
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SupplyBodySizeTest : public ::testing::TestWithParam<SizeCase> {};

// The pinned supply-plane outline: flat arcs (bulge 1) at -2 between lines at -4, H 10. The
// cones and the planes beside them do not meet in a usable curve, so planar supply faces close
// the gaps on both sides of each arc: 18 faces (4 cones, 4 line planes, the bottom, the top and
// 8 supply faces).
// Outline, height and values drawn k times larger (building sizes are metres to tens of metres
// in mm) give the same body: the same faces and k^3 times the volume. With the values kept,
// the slopes are k times steeper, another shape: the line planes cut the cones from the base to
// the top and no supply face is needed (10 faces). Either is k times the outline at the pinned
// size with the values divided by k, so the volume lies between k^3 times the offset-area
// references of the pinned outline at the two values.
TEST_P(SupplyBodySizeTest, FlatArcsOfAnotherValueAtEverySize) {
  const SizeCase& c = GetParam();
  const double k = c.k;
  const BulgedSquare square = MakeBulgedSquare(1, k);
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(square.loop);
  Builder builder(CCoord3<double>(), polygon.get(),
                  AlternatingValues(-4 * c.valueScale, -2 * c.valueScale), 10 * k, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  const BulgedSquare pinned = MakeBulgedSquare(1);
  const Owned<CLoop> pinnedLoop(pinned.loop);
  const test::OffsetAreaReference reference(pinned.chorded, 5);
  const double vLo = reference.SlopeVolume(-2 * c.valueScale / k, 10, 129);
  const double vHi = reference.SlopeVolume(-4 * c.valueScale / k, 10, 129);
  EXPECT_GT(vHi, vLo);
  const double cube = k * k * k;
  EXPECT_TRUE(
      test::IsSolid(body.get(), {c.faces, -1, cube * (vLo + vHi) / 2, (vHi - vLo) / (vHi + vLo)}));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone), 4);
  EXPECT_EQ(test::CountFacesOn(*body, kSurfacePlane), c.faces - 4);
  if (c.pinnedVolume > 0) {
    EXPECT_NEAR(BodyVolume(*body) / cube, c.pinnedVolume, 1e-6 * c.pinnedVolume);
  }
}

constexpr double kPinnedSupplyVolume = 17926.2215439;

INSTANTIATE_TEST_SUITE_P(Sizes, SupplyBodySizeTest,
                         ::testing::Values(SizeCase{"Pinned", 1, 1, 18, kPinnedSupplyVolume},
                                           SizeCase{"Times10", 10, 10, 18, kPinnedSupplyVolume},
                                           SizeCase{"Times100", 100, 100, 18, kPinnedSupplyVolume},
                                           SizeCase{"Times1000", 1000, 1000, 18,
                                                    kPinnedSupplyVolume},
                                           SizeCase{"SteepTimes10", 10, 1, 10, 0},
                                           SizeCase{"SteepTimes100", 100, 1, 10, 0},
                                           SizeCase{"SteepTimes1000", 1000, 1, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 20 x 12 stadium whose right end is two coaxial quarter arcs (the second of its own value).
CLoop* SplitStadium() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {20, 0}), false);
  loop->AddCurve(new CArc2d({20, 6}, {20, 0}, {26, 6}, 1), false);
  loop->AddCurve(new CArc2d({20, 6}, {26, 6}, {20, 12}, 1), false);
  loop->AddCurve(new CLine2d({20, 12}, {0, 12}), false);
  loop->AddCurve(new CArc2d({0, 6}, {0, 12}, {0, 0}, 1), false);
  return loop;
}

// A 20 x 22 rectangle whose upper right corner is a concave arc of radius 4 (a notch) followed by
// a convex arc of radius 4: a concave arc between a line and an arc.
CLoop* ConcaveThenConvex() {
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {20, 0}), false);
  loop->AddCurve(new CLine2d({20, 0}, {20, 10}), false);
  loop->AddCurve(new CArc2d({24, 14}, {20, 10}, {20, 18}, -1), false);
  loop->AddCurve(new CArc2d({16, 18}, {20, 18}, {16, 22}, 1), false);
  loop->AddCurve(new CLine2d({16, 22}, {0, 22}), false);
  loop->AddCurve(new CLine2d({0, 22}, {0, 0}), false);
  return loop;
}

struct OtherValueCase {
  const char* name;
  CLoop* (*outline)();
  int curve;  // the curve that takes the other value
  double value;
};

class OtherValueFamilyTest : public ::testing::TestWithParam<OtherValueCase> {};

// Coaxial arcs of different values, and a concave arc between a line and an arc with one of the
// arcs at another value (lines at -4, H 10). Some of these reach the special top loops (a side
// of two curves against one) and are still refused later. A body that comes back is a valid
// closed solid of planes and cones; a refusal is null with error 7.
TEST_P(OtherValueFamilyTest, ValidClosedBodiesOrRefusals) {
  const OtherValueCase& c = GetParam();
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(c.outline());
  std::vector<double> values(static_cast<std::size_t>(polygon->GetLoop(0)->CoedgeCount()), -4.0);
  values[static_cast<std::size_t>(c.curve)] = c.value;
  Builder builder(CCoord3<double>(), polygon.get(), values, 10, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  if (!body) {
    EXPECT_EQ(builder.getError(), Builder::kLoopBuildFailed);
    return;
  }
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone) + test::CountFacesOn(*body, kSurfacePlane),
            body->FaceCount());
  EXPECT_GE(test::CountFacesOn(*body, kSurfaceCone), 1);
  // The slope only grows outward: more than the prism of the outline, and the same volume by
  // the second opinion.
  const double volume = BodyVolume(*body);
  EXPECT_GT(volume, polygon->GetLoop(0)->Area() * 10);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-6}));
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, OtherValueFamilyTest,
    ::testing::Values(OtherValueCase{"CoaxialFlatter", SplitStadium, 2, -2},
                      OtherValueCase{"CoaxialSteeper", SplitStadium, 2, -6},
                      OtherValueCase{"ConcaveArcFlatter", ConcaveThenConvex, 2, -2},
                      OtherValueCase{"ConcaveArcSteeper", ConcaveThenConvex, 2, -6},
                      OtherValueCase{"ConvexArcFlatter", ConcaveThenConvex, 3, -2},
                      OtherValueCase{"ConvexArcSteeper", ConcaveThenConvex, 3, -6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
