#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "support/owned.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

const CVec3<double> kUp{0, 0, 1};
const CVec3<double> kDown{0, 0, -1};

const CCoord3<double> kFrame(CVec3<double>{100, -50, 20}, CVec3<double>{0, 1, 0},
                             CVec3<double>{-1, 0, 0}, CVec3<double>{0, 0, 1});

// The cut wall's values beside the curve and the frame.
struct CutValues {
  double leftOffset, thickness, lean, startHeight, endHeight, endBottom;
  bool keepTop, keepBottom;
  CVec3<double> topNormal, bottomNormal;
};

CBody* BuildCut(GArchiBodyBuilder& builder, const CCoord3<double>& frame, CCurve2d* curve,
                const CutValues& v) {
  return builder.WallBody(frame, curve, v.leftOffset, v.thickness, v.lean, v.startHeight,
                          v.endHeight, v.endBottom, v.keepTop, v.keepBottom, v.topNormal,
                          v.bottomNormal);
}

// The same wall by the ordinary frame form.
CBody* BuildPlain(GArchiBodyBuilder& builder, const CCoord3<double>& frame, CCurve2d* curve,
                  const CutValues& v) {
  return builder.WallBody(frame, curve, v.leftOffset, v.thickness, v.lean, 0, v.startHeight,
                          v.endBottom, v.endBottom + v.endHeight);
}

double VolumeOf(const CBody* body) { return test::BrepOf(body)->Volume(); }

// ---------------------------------------------------------------------------------------------
// Cases that are the ordinary wall

struct PlainCase {
  const char* name;
  bool arc;
  CutValues values;
};

class UncutWallTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(UncutWallTest, IsTheOrdinaryWall) {
  const PlainCase& c = GetParam();
  Owned<CCurve2d> curve(
      c.arc ? static_cast<CCurve2d*>(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 1.0, 1))
            : new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  CBody* plain = BuildPlain(builder, kFrame, curve.get(), c.values);
  test::TaggedBody releasePlain{builder, plain};
  ASSERT_NE(plain, nullptr);
  const std::vector<int> plainTags = builder.FaceTags()[plain];
  const double volume = VolumeOf(plain);
  const int faces = test::BrepOf(plain)->FaceCount();
  const CBox3<double> box = plain->Box();
  CBody* body = BuildCut(builder, kFrame, curve.get(), c.values);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, {faces, -1, volume}));
  if (!plainTags.empty()) {
    EXPECT_TRUE(test::HasTags(builder, body, plainTags));
  }
  EXPECT_NEAR((body->Box().min - box.min).Length(), 0, 1e-9);
  EXPECT_NEAR((body->Box().max - box.max).Length(), 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, UncutWallTest,
    ::testing::Values(
        PlainCase{"BothKept", false, {0.1, 0.2, 0.1, 3, 2, 0.5, true, true, {0, 1, 1}, {1, 0, 1}}},
        PlainCase{"LevelWithUpwardNormals", false, {0.1, 0.2, 0, 3, 3, 0, false, false, kUp, kUp}},
        PlainCase{"ArcBothKept", true, {0.1, 0.2, 0.1, 3, 3, 0, true, true, kDown, kDown}},
        PlainCase{
            "ArcLevelWithUpwardNormals", true, {0.1, 0.2, 0, 3, 3, 0, false, false, kUp, kUp}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Straight cut walls

// A straight wall along x of length L, its faces at y = a (left) and y = b (right), bottom cut
// by the plane through the centre line z = -tan(alpha) y (normal (0, sin alpha, cos alpha)),
// top level at H: V = L [H (a - b) + tan(alpha) (a^2 - b^2) / 2].
TEST(CutWall, BottomTiltedAcrossTheWall) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  const double alpha = 0.3;
  const CVec3<double> normal{0, std::sin(alpha), std::cos(alpha)};
  const CutValues v{0.3, 0.4, 0, 3, 3, 0, true, false, kUp, normal};
  CBody* body = BuildCut(builder, kFrame, line.get(), v);
  test::TaggedBody releaseBody{builder, body};
  const double a = 0.3, b = -0.1;
  EXPECT_TRUE(
      test::IsSolid(body, {6, 12, 5 * (3 * (a - b) + std::tan(alpha) * (a * a - b * b) / 2)}));
}

// Planes that slope along the wall with its bottom or top and tilt across it. A cutting plane
// through the centre line's end point C with the normal M = T x (N x T) (T the unit direction
// along the centre line, N the given normal) is z = z_C - (M.x x + M.y y) / M.z: along the wall
// it follows the centre line, across it rises by -M.y / M.z per unit of y. So over the wall
// between y = b and y = a the height is the ordinary wall's, linear along it, plus
// (k_bottom - k_top) y with k = M.y / M.z (0 for an uncut side):
// V = L (a - b) (startHeight + endHeight) / 2 + L (k_bottom - k_top) (a^2 - b^2) / 2.
struct SlopedCutCase {
  const char* name;
  double startHeight, endHeight, endBottom;
  bool keepTop, keepBottom;
  CVec3<double> topNormal, bottomNormal;
};

class SlopedCutWallTest : public ::testing::TestWithParam<SlopedCutCase> {};

TEST_P(SlopedCutWallTest, VolumeOfTheTiltedPlanes) {
  const SlopedCutCase& c = GetParam();
  const double length = 5, a = 0.3, b = -0.1;
  Owned<CLine2d> line(new CLine2d({0, 0}, {length, 0}));
  GArchiBodyBuilder builder;
  CBody* body = BuildCut(builder, kFrame, line.get(),
                         {a, a - b, 0, c.startHeight, c.endHeight, c.endBottom, c.keepTop,
                          c.keepBottom, c.topNormal, c.bottomNormal});
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  auto across = [&](double startZ, double endZ, const CVec3<double>& n, bool kept) {
    if (kept) return 0.0;
    CVec3<double> t{length, 0, endZ - startZ};
    t = t * (1 / t.Length());
    const CVec3<double> m = t ^ (n ^ t);
    return m.y / m.z;
  };
  const double kBottom = across(0, c.endBottom, c.bottomNormal, c.keepBottom);
  const double kTop = across(c.startHeight, c.endBottom + c.endHeight, c.topNormal, c.keepTop);
  const double volume = length * (a - b) * (c.startHeight + c.endHeight) / 2 +
                        length * (kBottom - kTop) * (a * a - b * b) / 2;
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 1e-9}));
}

INSTANTIATE_TEST_SUITE_P(
    Walls, SlopedCutWallTest,
    ::testing::Values(SlopedCutCase{"SlopingBottomCut", 3, 2.5, 0.6, true, false, kUp,
                                    CVec3<double>{0, std::sin(0.3), std::cos(0.3)}},
                      SlopedCutCase{"SlopingTopCut", 3, 2, 0, false, true,
                                    CVec3<double>{0, -std::sin(0.2), std::cos(0.2)}, kUp},
                      // Normals tilted along the wall too, the bottom's given pointing down.
                      SlopedCutCase{"BothCutNormalsTiltedAlong", 3, 2.5, 0.4, false, false,
                                    CVec3<double>{0.3, 0.2, 1}, CVec3<double>{-0.2, 0.25, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Either orientation of a normal gives the same plane; a downward one on a level bottom is
// a horizontal cut that changes nothing but the path.
TEST(CutWall, EitherNormalOrientation) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  const CVec3<double> n{0, 0.2, 1};
  CBody* up = BuildCut(builder, kFrame, line.get(), {0.1, 0.2, 0, 3, 3, 0, false, true, n, kUp});
  test::TaggedBody releaseUp{builder, up};
  ASSERT_NE(up, nullptr);
  const double volume = VolumeOf(up);
  CBody* down =
      BuildCut(builder, kFrame, line.get(), {0.1, 0.2, 0, 3, 3, 0, false, true, n * -1.0, kUp});
  test::TaggedBody releaseDown{builder, down};
  EXPECT_TRUE(test::IsSolid(down, {6, 12, volume}));
  CBody* level =
      BuildCut(builder, kFrame, line.get(), {0.1, 0.2, 0.1, 3, 3, 0, true, false, kUp, kDown});
  test::TaggedBody releaseLevel{builder, level};
  EXPECT_TRUE(test::IsSolid(level, {6, 12, 5 * 3 * 0.2 / std::cos(0.1)}));
}

// A normal tilted along the wall only loses that component: the cut is level across the wall.
TEST(CutWall, NormalAlongTheWallIsDropped) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  CBody* body =
      BuildCut(builder, kFrame, line.get(), {0.1, 0.2, 0, 3, 3, 0, true, false, kUp, {0.7, 0, 1}});
  test::TaggedBody releaseBody{builder, body};
  EXPECT_TRUE(test::IsSolid(body, {6, 12, 5 * 3 * 0.2}));
  // A normal lying along the wall leaves no plane: that side stays uncut.
  CBody* along =
      BuildCut(builder, kFrame, line.get(), {0.1, 0.2, 0, 3, 3, 0, true, false, kUp, {1, 0, 0}});
  test::TaggedBody releaseAlong{builder, along};
  EXPECT_TRUE(test::IsSolid(along, {6, 12, 5 * 3 * 0.2}));
}

struct CutNullCase {
  const char* name;
  CCoord3<double> frame;
  CutValues values;
};

class CutWallNullTest : public ::testing::TestWithParam<CutNullCase> {};

TEST_P(CutWallNullTest, GivesNoBody) {
  const CutNullCase& c = GetParam();
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  GArchiBodyBuilder builder;
  EXPECT_EQ(BuildCut(builder, c.frame, line.get(), c.values), nullptr);
}

const CCoord3<double> kLeftHanded(CVec3<double>{0, 0, 0}, CVec3<double>{1, 0, 0},
                                  CVec3<double>{0, 1, 0}, CVec3<double>{0, 0, -1});

INSTANTIATE_TEST_SUITE_P(
    Walls, CutWallNullTest,
    ::testing::Values(
        CutNullCase{"LeftHandedFrame", kLeftHanded, {0.1, 0.2, 0, 3, 3, 0, true, true, kUp, kUp}},
        CutNullCase{"NoHeight", kFrame, {0.1, 0.2, 0, 0, 0, 1, false, false, kDown, kDown}},
        CutNullCase{
            "NegativeStartHeight", kFrame, {0.1, 0.2, 0, -1, 3, 0, false, false, kDown, kDown}},
        CutNullCase{
            "NegativeEndHeight", kFrame, {0.1, 0.2, 0, 3, -1, 0, false, false, kDown, kDown}},
        CutNullCase{
            "LeanOfAQuarterTurn", kFrame, {0.1, 0.2, kPi / 2, 3, 3, 0, false, false, kDown, kDown}},
        // The top plane, steep across the wall, dips below the bottom at a corner.
        CutNullCase{
            "TopBelowTheBottom", kFrame, {0.5, 2.0, 0, 0.5, 0.5, 0, false, true, {0, 1, 0.2}, kUp}},
        // Not in the original checks: a normal that is no vector would leave its side uncut.
        CutNullCase{"NormalNotANumber",
                    kFrame,
                    {0.1, 0.2, 0, 3, 3, 0, false, true, {std::nan(""), 0, 1}, kUp}},
        CutNullCase{
            "OffsetNotFinite", kFrame, {HUGE_VAL, 0.2, 0, 3, 3, 0, false, true, {0, 0.2, 1}, kUp}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only lines and arcs can be cut; any other curve gives the ordinary wall when nothing is cut.
TEST(CutWall, OtherCurvesAreNotCut) {
  Owned<CCurve2d> ellipse(
      new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 8.0, 5.0, 0.0, kPi / 2, 1));
  GArchiBodyBuilder builder;
  EXPECT_EQ(BuildCut(builder, kFrame, ellipse.get(),
                     {0.1, 0.2, 0, 3, 3, 0, false, true, {0, 0.2, 1}, kUp}),
            nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
  const CutValues kept{0.1, 0.2, 0, 3, 2, 0.5, true, true, {0, 0.2, 1}, kUp};
  CBody* plain = BuildPlain(builder, kFrame, ellipse.get(), kept);
  test::TaggedBody releasePlain{builder, plain};
  ASSERT_NE(plain, nullptr);
  const double volume = VolumeOf(plain);
  CBody* body = BuildCut(builder, kFrame, ellipse.get(), kept);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(VolumeOf(body), volume, 1e-12 * volume);
  // Open CASCADE measures the fitted faces within about 4e-6 of our quadrature.
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 1e-5}));
  EXPECT_TRUE(test::HasTags(builder, body, {0x44, 0x14, 0x84, 0x24, 1, 2}));
}

TEST(CutWall, NullCurve) {
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.WallBody(kFrame, nullptr, 0.1, 0.2, 0, 3, 3, 0, false, false, kUp, kUp),
            nullptr);
}

// ---------------------------------------------------------------------------------------------
// Cut arc walls

// The centroid of an annulus sector about the origin between radii ri and ro, from angle phi0
// through theta (counter-clockwise).
CVec2<double> SectorCentroid(double ri, double ro, double phi0, double theta) {
  const double d = 2.0 / 3 * (ro * ro * ro - ri * ri * ri) / (ro * ro - ri * ri) *
                   std::sin(theta / 2) / (theta / 2);
  return {d * std::cos(phi0 + theta / 2), d * std::sin(phi0 + theta / 2)};
}

// An upright wall on the base arc of radius r about the origin from angle 0 through theta, its
// sides at radii ri and ro, level bottom 0, its top cut by the plane through the base arc's
// ends at height h that contains the chord, with the given normal: the plane's height over the
// sector is linear, so the volume is the sector's area times the height at its centroid.
double CutSectorVolume(double r, double theta, double ri, double ro, double h,
                       const CVec3<double>& normal) {
  const CVec3<double> g0{r, 0, h};
  const CVec3<double> g1{r * std::cos(theta), r * std::sin(theta), h};
  CVec3<double> d = g1 - g0;
  d = d * (1 / d.Length());
  const CVec3<double> m = d ^ (normal ^ d);
  const CVec2<double> c = SectorCentroid(ri, ro, 0, theta);
  const double height = h - (m.x * (c.x - g0.x) + m.y * (c.y - g0.y)) / m.z;
  return theta / 2 * (ro * ro - ri * ri) * height;
}

// A leaning arc wall cut at its bottom and top, by slices through its axis. A side at the left
// offset w leans by tan(lean) per unit of height above the lower bottom lo, so at height z it
// lies on the cone of radius R - s (w k + tan(lean) (z - lo)) about the arc's centre (s the
// arc's sense, k = 1 / cos(lean)). Each cutting plane passes through the base cone's points at
// the wall's two ends (heights `from` and `to`) and holds the chord between them, its normal the
// given one without its part along the chord; across the half-plane at the angle phi from the
// centre it is a line z = A + B r. So each such slice is the quadrilateral between two lines of
// the sides and two of the planes, and the wall holds the integral over phi of its first moment
// about the axis (Pappus), taken by Simpson's rule.
double CutLeaningArcVolume(const CArc2d& arc, double leftOffset, double thickness, double lean,
                           double startBottom, double startTop, double endBottom, double endTop,
                           const CVec3<double>& topNormal, const CVec3<double>& bottomNormal) {
  const double k = 1 / std::cos(lean), tau = std::tan(lean);
  const double lo = std::min(startBottom, endBottom);
  const CVec2<double> c = arc.CenterPt();
  const double R = arc.Radius();
  const int s = arc.ClockSign();
  const double phi0 = arc.StartAngle(), phi1 = arc.EndAngle();
  // The side at offset w: r = P + Q z.
  auto sideP = [&](double w) { return R - s * (w * k - tau * lo); };
  const double Q = -s * tau;
  auto onBase = [&](double phi, double z) {
    const double r = sideP(0) + Q * z;
    return CVec3<double>{c.x + r * std::cos(phi), c.y + r * std::sin(phi), z};
  };
  struct Cut {
    CVec3<double> g, m;  // a point and the normal
  };
  auto cut = [&](double from, double to, const CVec3<double>& normal) {
    const CVec3<double> g0 = onBase(phi0, from), g1 = onBase(phi1, to);
    CVec3<double> d = g1 - g0;
    d = d * (1 / d.Length());
    return Cut{g0, d ^ (normal ^ d)};
  };
  const Cut top = cut(startTop, endTop, topNormal),
            bottom = cut(startBottom, endBottom, bottomNormal);
  const int n = 4000;  // even
  double volume = 0;
  for (int i = 0; i <= n; ++i) {
    const double phi = phi0 + (phi1 - phi0) * i / n;
    const CVec2<double> u{std::cos(phi), std::sin(phi)};
    // Where the side at offset w meets the plane z = A + B r.
    auto corner = [&](double w, const Cut& p, double& r, double& z) {
      const double A = p.g.z - (p.m.x * (c.x - p.g.x) + p.m.y * (c.y - p.g.y)) / p.m.z;
      const double B = -(p.m.x * u.x + p.m.y * u.y) / p.m.z;
      z = (A + B * sideP(w)) / (1 - B * Q);
      r = sideP(w) + Q * z;
    };
    double r[4], z[4];
    corner(leftOffset, bottom, r[0], z[0]);
    corner(leftOffset - thickness, bottom, r[1], z[1]);
    corner(leftOffset - thickness, top, r[2], z[2]);
    corner(leftOffset, top, r[3], z[3]);
    double moment = 0;
    for (int e = 0; e < 4; ++e) {
      const int f = (e + 1) % 4;
      moment += (r[e] + r[f]) * (r[e] * z[f] - r[f] * z[e]) / 6;
    }
    const double weight = i == 0 || i == n ? 1 : (i % 2 ? 4 : 2);
    volume += weight * std::fabs(moment);
  }
  return volume * std::fabs(phi1 - phi0) / n / 3;
}

// An arc by its centre, radius, start and end angles (radians) and sense.
struct ArcSpec {
  CVec2<double> centre;
  double radius, startAngle, endAngle;
  int sense;
};

// Cut arc walls of six faces (left, start, right, end, bottom, top) and twelve edges, a cut side
// a plane face, with their volumes in closed form or by slices through the axis.
struct CutArcCase {
  const char* name;
  ArcSpec arc;
  CCoord3<double> frame;
  CutValues values;
  double volume;     // mm^3
  double tolerance;  // relative: fitted cut edges are read within 2e-7
};

void PrintTo(const CutArcCase& c, std::ostream* os) { *os << c.name; }

class CutArcWallTest : public ::testing::TestWithParam<CutArcCase> {};

TEST_P(CutArcWallTest, SixFacesTwelveEdgesAndTags) {
  const CutArcCase& c = GetParam();
  Owned<CArc2d> arc(
      new CArc2d(c.arc.centre, c.arc.radius, c.arc.startAngle, c.arc.endAngle, c.arc.sense));
  GArchiBodyBuilder builder;
  CBody* body = BuildCut(builder, c.frame, arc.get(), c.values);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolid(body, {6, 12, c.volume, c.tolerance}));
  EXPECT_TRUE(test::HasTags(builder, body, {0x44, 0x14, 0x84, 0x24, 1, 2}));
  test::BrepOf brep(body);
  if (!c.values.keepBottom) {
    EXPECT_EQ(brep->GetFace(4)->Surface()->Type(), kSurfacePlane);
  }
  if (!c.values.keepTop) {
    EXPECT_EQ(brep->GetFace(5)->Surface()->Type(), kSurfacePlane);
  }
}

const ArcSpec kArc1{{0, 0}, 5.0, 0.0, 1.0, 1};
const CVec3<double> kTilted{0.1, -0.3, 1};
// Tilted off the vertical along the chord's normal: it meets each side once.
const CVec3<double> kSteep{std::cos(0.5), std::sin(0.5), 2};
const CVec3<double> kAlongTheChord{std::cos(1.0) - 1, std::sin(1.0), 0};

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutArcWallTest,
    ::testing::Values(
        // Sides at radii 5 - 0.1 and 5 - (0.1 - 0.4).
        CutArcCase{"TopCut",
                   {{0, 0}, 5.0, 0.0, 1.2, 1},
                   CCoord3<double>(),
                   CutValues{0.1, 0.4, 0, 3, 3, 0, false, true, kTilted, kUp},
                   CutSectorVolume(5, 1.2, 4.9, 5.3, 3, kTilted),
                   1e-7},
        CutArcCase{"SteepTopCut", kArc1, CCoord3<double>(),
                   CutValues{0.1, 0.2, 0, 3, 3, 0, false, true, kSteep, kUp},
                   CutSectorVolume(5, 1.0, 4.9, 5.1, 3, kSteep), 1e-6},
        // A level cut under a leaning wall: the plane z = 0.
        CutArcCase{"LeaningBottomCut", kArc1, kFrame,
                   CutValues{0.1, 0.2, 0.05, 3, 3, 0, true, false, kUp, kDown},
                   CutLeaningArcVolume(CArc2d({0, 0}, 5.0, 0.0, 1.0, 1), 0.1, 0.2, 0.05, 0, 3, 0, 3,
                                       kUp, kDown),
                   1e-7},
        // Both sides cut across a leaning wall whose ends differ in height (start bottom 0 and
        // top 3, end bottom 0.4 and top 0.4 + 2.5): the cones' intersections with the two
        // planes bound the side faces.
        CutArcCase{
            "BothCutLeaningAndSloped",
            {{10, 20}, 6.0, 0.3, 1.7, -1},
            kFrame,
            CutValues{0.2, 0.5, 0.1, 3, 2.5, 0.4, false, false, {0.2, 0.3, 1}, {0, -0.2, -1}},
            CutLeaningArcVolume(CArc2d({10, 20}, 6.0, 0.3, 1.7, -1), 0.2, 0.5, 0.1, 0, 3, 0.4, 2.9,
                                {0.2, 0.3, 1}, {0, -0.2, -1}),
            1e-6},
        // A bottom normal along the chord leaves no plane across the wall: the bottom stays
        // uncut, a sector of the ring between radii 4.9 and 5.1.
        CutArcCase{"NormalAlongTheChordLeavesTheBottomUncut", kArc1, kFrame,
                   CutValues{0.1, 0.2, 0, 3, 3, 0, true, false, kUp, kAlongTheChord},
                   1.0 / 2 * (5.1 * 5.1 - 4.9 * 4.9) * 3, 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

// A leaning wall whose end bottom lies below its start: the plan is taken at that lower bottom,
// the base curve moved by tan(lean) times it.
TEST(CutWall, LowerEndBottomMovesThePlan) {
  Owned<CLine2d> line(new CLine2d({0, 0}, {5, 0}));
  Owned<CLine2d> moved(new CLine2d({0, 0}, {5, 0}));
  moved->Offset(std::tan(0.1) * -0.5);
  GArchiBodyBuilder builder;
  CBody* cut =
      BuildCut(builder, kFrame, line.get(), {0.1, 0.2, 0.1, 3, 3, -0.5, true, true, kUp, kUp});
  test::TaggedBody releaseCut{builder, cut};
  ASSERT_NE(cut, nullptr);
  CBody* plain = builder.WallBody(kFrame, moved.get(), 0.1, 0.2, 0.1, 0, 3, -0.5, 2.5);
  test::TaggedBody releasePlain{builder, plain};
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(test::IsSolid(cut, {6, 12, VolumeOf(plain)}));
  EXPECT_NEAR((cut->Box().min - plain->Box().min).Length(), 0, 1e-9);
  EXPECT_NEAR((cut->Box().max - plain->Box().max).Length(), 0, 1e-9);
}

// A closed base curve cannot be cut where the wall slopes: its sloping top stays uncut, and the
// full circle is the ordinary wall (two halves united).
TEST(CutArcWall, ClosedCurveKeepsItsSlopingTop) {
  Owned<CArc2d> circle(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 2 * kPi, 1));
  GArchiBodyBuilder builder;
  CBody* body = BuildCut(builder, kFrame, circle.get(),
                         {0.1, 0.2, 0, 3, 2, 0, false, true, {0, 0.3, 1}, kUp});
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  // Sides at radii 4.9 and 5.1; the height falls linearly from 3 to 2 round the circle.
  EXPECT_TRUE(test::IsSolid(body, {9, -1, kPi * (5.1 * 5.1 - 4.9 * 4.9) * 2.5, 1e-6}));
}

// A level full circle may be cut, but its ends meet: there is no direction along the wall for
// a cutting plane to contain. No plane is made; the side stays uncut, and the six-face wall on a
// closed arc, whose start and end faces coincide, is no solid: null, no tags left.
TEST(CutArcWall, FullCircleHasNoDirectionForACut) {
  Owned<CArc2d> circle(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 2 * kPi, 1));
  GArchiBodyBuilder builder;
  EXPECT_EQ(BuildCut(builder, kFrame, circle.get(),
                     {0.1, 0.2, 0, 3, 3, 0, false, true, {0, 0.3, 1}, kUp}),
            nullptr);
  EXPECT_EQ(BuildCut(builder, kFrame, circle.get(),
                     {0.1, 0.2, 0.1, 3, 3, 0, true, false, kUp, {0.2, 0, -1}}),
            nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_TRUE(circle->IsClosed());
  EXPECT_EQ(circle->ClockSign(), 1);
}

// A cutting plane must meet each side surface in exactly one curve. A vertical top plane along
// the chord meets each side's cylinder in two lines; the same plane by a wall lying wholly
// outside the base arc misses both.
TEST(CutArcWall, PlaneMeetingASideTwiceOrNeverGivesNoBody) {
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 1.0, 1));
  GArchiBodyBuilder builder;
  const CVec3<double> across{std::cos(0.5), std::sin(0.5), 0};
  EXPECT_EQ(BuildCut(builder, kFrame, arc.get(), {0.1, 0.2, 0, 3, 3, 0, false, true, across, kUp}),
            nullptr);
  EXPECT_EQ(BuildCut(builder, kFrame, arc.get(), {-1, 0.2, 0, 3, 3, 0, false, true, across, kUp}),
            nullptr);
  EXPECT_TRUE(builder.FaceTags().empty());
  // Tilted off the vertical it meets each side once (SteepTopCut above).
}

// Zero height at one end: the ordinary wall accepts it, the cut arc wall does not.
TEST(CutArcWall, ZeroHeightAtOneEndGivesNoBody) {
  Owned<CArc2d> arc(new CArc2d(CVec2<double>{0, 0}, 5.0, 0.0, 1.0, 1));
  GArchiBodyBuilder builder;
  EXPECT_EQ(
      BuildCut(builder, kFrame, arc.get(), {0.1, 0.2, 0, 0, 2, 0, false, true, {0, 0.2, 1}, kUp}),
      nullptr);
}

}  // namespace
}  // namespace ormo
