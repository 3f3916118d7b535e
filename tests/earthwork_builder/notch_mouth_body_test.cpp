// End-to-end slope solids of a rectangle with a notch whose mouth corner is rounded: [0, 40] x
// [0, 30] with the notch [14, 26] x [22, 30] cut in from the top, its left mouth corner (14, 30)
// replaced by the tangent arc of radius r about (14 - r, 30 - r). One value v everywhere, H = 10.
//
// The notch's left wall runs from the sharp reflex corner (14, 22) up to the arc at (14, 30 - r).
// Offset by d = |v| z / 10 the wall is x = 14 + d, the notch's bottom y = 22 + d and the arc's
// circle has radius r + d, so the wall keeps the length 8 - r - d and vanishes at d = 8 - r, at
// the point (22 - r, 30 - r). Above it the arc's cone meets the notch's bottom plane. The cone's
// side towards the wall is thus a chain of two curves, the wall's ruling up to there and the
// cone's section by the bottom plane above it, against a single ruling on the other side.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "support/cgal/offset_area.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

constexpr double kHeight = 10;

// The outline as a loop, and as points with the arc chorded by 40 segments.
struct NotchOutline {
  CLoop* loop = nullptr;
  std::vector<CVec2<double>> chorded;
};

NotchOutline MakeNotchWithRoundedMouth(double r) {
  const std::vector<CVec2<double>> before{{0, 0},   {40, 0},  {40, 30},    {26, 30},
                                          {26, 22}, {14, 22}, {14, 30 - r}};
  NotchOutline out;
  out.loop = new CLoop();
  for (std::size_t i = 0; i + 1 < before.size(); ++i)
    out.loop->AddCurve(new CLine2d(before[i], before[i + 1]), false);
  out.chorded = before;
  out.chorded.pop_back();
  CArc2d* arc = new CArc2d({14 - r, 30 - r}, {14, 30 - r}, {14 - r, 30}, 1);
  out.loop->AddCurve(arc, false);
  for (int k = 0; k < 40; ++k)
    out.chorded.push_back(arc->GetPoint(arc->StartT() + k * (arc->EndT() - arc->StartT()) / 40));
  out.loop->AddCurve(new CLine2d({14 - r, 30}, {0, 30}), false);
  out.loop->AddCurve(new CLine2d({0, 30}, {0, 0}), false);
  out.chorded.push_back({14 - r, 30});
  out.chorded.push_back({0, 30});
  return out;
}

// The body's cone face, or null.
const CFace* ConeFace(const CBrepBody& body) {
  for (int i = 0; i < body.FaceCount(); ++i)
    if (body.GetFace(i)->Surface()->Type() == kSurfaceCone) return body.GetFace(i);
  return nullptr;
}

// Whether one of the edges of the face's loop ends at p (within 1e-5).
bool HasVertexAt(const CBrepBody& body, const CFace& face, const CVec3<double>& p) {
  const CLoop* loop = face.GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const auto* coedge = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
    const CEdge* edge = body.GetEdge(coedge->GetEdgeIndex());
    if (!edge || !edge->Curve()) continue;
    if ((edge->Curve()->StartPoint() - p).Length() <= 1e-5 ||
        (edge->Curve()->EndPoint() - p).Length() <= 1e-5)
      return true;
  }
  return false;
}

struct NotchMouthCase {
  const char* name;
  double radius;
  double value;
};

class NotchMouthBodyTest : public ::testing::TestWithParam<NotchMouthCase> {};

// A valid closed solid: the cone, the eight line planes, the bottom and the top; the cone face
// bounded by the bottom and top arcs, the ruling beside the top line, and on the wall's side the
// wall's ruling up to (22 - r, 30 - r, z) with z = (8 - r) 10 / |v| and the section by the
// notch's bottom above it. Its volume lies within 1e-5 of the offset-area reference of the
// outline with the arc chorded by 40 (the chords lose a few 1e-6 of it).
TEST_P(NotchMouthBodyTest, ConeSideOfTwoCurvesWhereTheWallVanishes) {
  const NotchMouthCase& c = GetParam();
  NotchOutline outline = MakeNotchWithRoundedMouth(c.radius);
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(outline.loop);
  const std::vector<double> values(9, c.value);
  Builder builder(CCoord3<double>(), polygon.get(), values, kHeight, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  const test::OffsetAreaReference reference(outline.chorded, -c.value + 1);
  EXPECT_TRUE(test::IsSolid(body.get(), {11, -1, reference.SlopeVolume(c.value, kHeight), 1e-5}));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone), 1);
  EXPECT_EQ(test::CountFacesOn(*body, kSurfacePlane), 10);
  const CFace* cone = ConeFace(*body);
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->GetLoop(0)->CoedgeCount(), 5);
  const double d = 8 - c.radius;
  EXPECT_TRUE(HasVertexAt(*body, *cone, {14 + d, 30 - c.radius, d * kHeight / -c.value}));
}

// At (4, -5) and (3, -6) the section by the notch's bottom is a B-spline whose fits on the plane
// and on the cone start a few 1e-7 apart in parameter; at (3, -6) the notch also closes exactly
// at the top (d = 6 at z = 10).
INSTANTIATE_TEST_SUITE_P(Mouths, NotchMouthBodyTest,
                         ::testing::Values(NotchMouthCase{"Radius5Value4", 5, -4},
                                           NotchMouthCase{"Radius6Value4", 6, -4},
                                           NotchMouthCase{"Radius7Value2", 7, -2},
                                           NotchMouthCase{"Radius3Value55", 3, -5.5},
                                           NotchMouthCase{"Radius4Value5", 4, -5},
                                           NotchMouthCase{"Radius3Value6", 3, -6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A notch with rounded corners and values of their own, the only outline found (among 2,000 drawn
// at random) whose cone reaches the three-curve side: the mouth arc of radius 7.416 at -3 has its
// 2.3 long wall at -4, below it a concave arc of radius 1.053 at -5. The mouth cone's far side
// comes as a full-height ruling (its supply plane with the wall) and two full-height sections
// that cross each other, against one ruling. The three-curve loop is built from them (our strict
// check passes it, although it runs twice through the ruling's top point), and the stitching
// then refuses the body: two neighbours' cut-back sides cannot be joined and the shell's
// tolerance grows to 102. Returns null, error 7; without the three-curve loop (the general
// completion) it is refused the same way.
CPolygon* MixedNotch() {
  constexpr double xw = 16.862;  // the mouth's wall
  constexpr double rm = 7.416;   // the mouth arc
  constexpr double rb = 1.053;   // the concave arc at the notch's left bottom corner
  constexpr double rr = 2.674;   // the concave arc at its right bottom corner
  constexpr double yb = 19.227;  // the notch's bottom
  constexpr double xr = 23.138;  // its right wall
  constexpr double rc = 7.364;   // the rectangle's upper left corner
  CLoop* loop = new CLoop();
  const auto line = [&](CVec2<double> a, CVec2<double> b) {
    loop->AddCurve(new CLine2d(a, b), false);
  };
  const auto arc = [&](CVec2<double> c, CVec2<double> a, CVec2<double> b, int sense) {
    loop->AddCurve(new CArc2d(c, a, b, sense), false);
  };
  line({0, 0}, {40, 0});
  line({40, 0}, {40, 30});
  line({40, 30}, {xr, 30});
  line({xr, 30}, {xr, yb + rr});
  arc({xr - rr, yb + rr}, {xr, yb + rr}, {xr - rr, yb}, -1);
  line({xr - rr, yb}, {xw + rb, yb});
  arc({xw + rb, yb + rb}, {xw + rb, yb}, {xw, yb + rb}, -1);
  line({xw, yb + rb}, {xw, 30 - rm});
  arc({xw - rm, 30 - rm}, {xw, 30 - rm}, {xw - rm, 30}, 1);
  line({xw - rm, 30}, {rc, 30});
  arc({rc, 30 - rc}, {rc, 30}, {0, 30 - rc}, 1);
  line({0, 30 - rc}, {0, 0});
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(loop);
  return polygon;
}

TEST(NotchBodyTest, DISABLED_ThreeFarCurvesAgainstOne) {
  Owned<CPolygon> polygon(MixedNotch());
  const std::vector<double> values{-4, -3, -3, -2, -8, -3, -5, -4, -3, -3, -3, -4};
  Builder builder(CCoord3<double>(), polygon.get(), values, kHeight, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone), 4);
  const double volume = BodyVolume(*body);
  EXPECT_GT(volume, polygon->GetLoop(0)->Area() * kHeight);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-6}));
}

}  // namespace
}  // namespace ormo
