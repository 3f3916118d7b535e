// End-to-end slope solids of the square [0, 40]^2 whose corner (40, 0) is cut 6 back along both
// sides and replaced by an arc through the chord's midpoint pushed `bulge` towards the corner
// (6 - 3 sqrt 2 = 1.757 gives the tangent fillet of radius 6; less meets the lines at convex
// corners, more leaves them at slightly reflex ones). Lines at -4, the arc at its own
// value, H = 10.
//
// Bulge 1, the arc steeper than its lines: the two line planes overtake its cone. At height z the
// lines are offset by 4 z / 10 and meet at K = (40 + d, -d); the arc's circle (centre O, radius R)
// has grown to R + |arc| z / 10. Once K lies inside that circle the cone is gone and the planes
// meet each other directly. The facets that stand in for the cone while the skeleton runs are
// chords, which lie inside the circle, so their strip lasts a little longer than the exact cone:
// for values just past -8.899 the strip reaches the top while the cone closes a few thousandths
// below it, and the two line faces are joined over it.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using Builder = GEarthworkSlopeBuilder;
using test::Owned;

constexpr double kHeight = 10;
constexpr double kLineValue = -4;

// The arc from (34, 0) to (40, 6) through the chord's midpoint pushed towards (40, 0), drawn
// `scale` times larger.
CArc2d CornerArc(double bulge = 1, double scale = 1) {
  const CVec2<double> b(34 * scale, 0);
  const CVec2<double> c(40 * scale, 6 * scale);
  const CVec2<double> push(bulge * scale / std::sqrt(2.0), -bulge * scale / std::sqrt(2.0));
  return CArc2d(b, c, (b + c) * 0.5 + push);
}

CPolygon* CutCornerSquare(double bulge = 1, double scale = 1) {
  const double k = scale;
  CLoop* loop = new CLoop();
  loop->AddCurve(new CLine2d({0, 0}, {34 * k, 0}), false);
  loop->AddCurve(new CArc2d(CornerArc(bulge, k)), false);
  loop->AddCurve(new CLine2d({40 * k, 6 * k}, {40 * k, 40 * k}), false);
  loop->AddCurve(new CLine2d({40 * k, 40 * k}, {0, 40 * k}), false);
  loop->AddCurve(new CLine2d({0, 40 * k}, {0, 0}), false);
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(loop);
  return polygon;
}

// The plan area (bulge 1) of the exact section at offsets dl (lines) and da (arc): the square grown
// by dl less the curved corner cap beyond the grown circle, the triangle K P1 P2 (P1, P2 where the
// circle crosses the two offset lines nearest K) less the circular segment over P1 P2.
double SectionArea(double dl, double da) {
  const CArc2d arc = CornerArc();
  const CVec2<double> o = arc.CenterPt();
  const double rho = arc.Radius() + da;
  const CVec2<double> k(40 + dl, -dl);
  const double square = (40 + 2 * dl) * (40 + 2 * dl);
  if ((k - o).Length() <= rho) return square;
  const double dy = -dl - o.y;
  const double dx = 40 + dl - o.x;
  const CVec2<double> p1(o.x + std::sqrt(rho * rho - dy * dy), -dl);
  const CVec2<double> p2(40 + dl, o.y - std::sqrt(rho * rho - dx * dx));
  const double triangle = 0.5 * std::fabs((p1 - k).Cross(p2 - k));
  const double theta = 2 * std::asin((p2 - p1).Length() / (2 * rho));
  const double segment = 0.5 * rho * rho * (theta - std::sin(theta));
  return square - (triangle - segment);
}

// The volume from the sections by Simpson's rule over 4000 steps; agrees with the builder's
// bodies of this outline to about 1e-8 relative wherever the cone reaches the top.
double ReferenceVolume(double arcValue) {
  constexpr int kSteps = 4000;
  double sum = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double w = (i == 0 || i == kSteps) ? 1 : (i % 2 ? 4 : 2);
    sum += w * SectionArea(-kLineValue * t, -arcValue * t);
  }
  return sum * kHeight / kSteps / 3;
}

// The highest point of the edges of the body's cone face; -1 without one.
double ConeTop(const CBrepBody& body) {
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CFace* face = body.GetFace(i);
    if (face->Surface()->Type() != kSurfaceCone) continue;
    double top = 0;
    const CLoop* loop = face->GetLoop(0);
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const auto* coedge = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
      const CEdge* edge = body.GetEdge(coedge->GetEdgeIndex());
      if (edge && edge->Curve())
        top = std::max({top, edge->Curve()->StartPoint().z, edge->Curve()->EndPoint().z});
    }
    return top;
  }
  return -1;
}

struct ClosingConeCase {
  const char* name;
  double arcValue;
  double scale;  // outline, height and values drawn this many times larger
  bool coneReachesTop;
};

class ClosingConeBodyTest : public ::testing::TestWithParam<ClosingConeCase> {};

// Each body: strictly valid, a solid by ours and the OCCT analyzer, one cone, the four line
// planes, the bottom and the top (7 faces, no supply face), the volume of the exact sections
// (the builder meets them to about 1e-10, the quadrature to about 1e-8), and closed seams: no
// joint of the body open by more than 2e-5 (the cone's apex, where one closes below the top
// with its strip, lies 1.4e-5 off its edges).
TEST_P(ClosingConeBodyTest, BuildsTheExactSections) {
  const ClosingConeCase& c = GetParam();
  const double k = c.scale;
  Owned<CPolygon> polygon(CutCornerSquare(1, k));
  const std::vector<double> values{kLineValue * k, c.arcValue * k, kLineValue * k, kLineValue * k,
                                   kLineValue * k};
  Builder builder(CCoord3<double>(), polygon.get(), values, kHeight * k, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_LE(body->DistEpsilon(), 2e-5);
  EXPECT_TRUE(test::IsSolid(body.get(), {7, -1, ReferenceVolume(c.arcValue) * k * k * k, 1e-8}));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone), 1);
  EXPECT_EQ(test::CountFacesOn(*body, kSurfacePlane), 6);
  if (c.coneReachesTop)
    EXPECT_NEAR(ConeTop(*body) / k, kHeight, 1e-6);
  else
    EXPECT_LT(ConeTop(*body) / k, kHeight - 1e-3);
}

// -8.2: the cone reaches the top. -8.89, -8.895 and -8.899: the cone closes 0.029, 0.014 and
// 0.0015 above the top, so at the top it keeps a sliver of about 0.0097, 0.0046 and 0.0005
// between its two side curves (in its parameters). With the fixed 0.01 of the sides' crossing
// test these were taken as crossing: the top coedge went, the sides were joined at their crossing
// above the top and the face rose through the top cap (null, error 7). At 10 times the size and
// more the sliver is wider than 0.01 and they built before.
// -8.9 and -8.903: the facet strip still reaches the top, the cone closes about 0.0016 and 0.011
// below it, and the two line faces are rebuilt with the piece of their common line above it.
// That piece is 0.0018 and 0.012 long: with a fixed 0.01 for short curves as the joined test,
// the seam stayed open by the width the cone left at the top (7e-4 and 5e-3, volumes off by
// 2e-6 and 1.5e-5), and at 10 and 100 times the size, where the extended hip line met the top
// edge twice (at the crossing and at its extended start), it stayed open by 10 and 100 times as
// much. -8.905: strip and cone both close below the top (at 9.983).
INSTANTIATE_TEST_SUITE_P(
    ArcValues, ClosingConeBodyTest,
    ::testing::Values(ClosingConeCase{"ReachesTheTop", -8.2, 1, true},
                      ClosingConeCase{"ClosesAboveTheTop", -8.89, 1, true},
                      ClosingConeCase{"ClosesJustAboveTheTop", -8.895, 1, true},
                      ClosingConeCase{"ClosesAtTheTop", -8.899, 1, true},
                      ClosingConeCase{"ClosesJustAboveTheTopTimes1000", -8.895, 1000, true},
                      ClosingConeCase{"ClosesJustBelowTheTop", -8.9, 1, false},
                      ClosingConeCase{"ClosesBelowTheTop", -8.903, 1, false},
                      ClosingConeCase{"StripClosesBelowTheTop", -8.905, 1, false},
                      ClosingConeCase{"ClosesJustBelowTheTopTimes10", -8.9, 10, false},
                      ClosingConeCase{"ClosesJustBelowTheTopTimes100", -8.9, 100, false},
                      ClosingConeCase{"ClosesJustBelowTheTopTimes1000", -8.9, 1000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Bulge 2: the arc leaves both lines at slightly reflex corners (it dips 0.025 below y = 0 next
// to (34, 0)). The chords next to the lines are almost parallel to them and move at another
// speed, so in the skeleton their faces run along the lines far past the arc, and the cone's
// sides come as pieces of the line planes' sections together with full-height curves well
// outside the arc's span.
struct ReflexJunctionCase {
  const char* name;
  double arcValue;
};

class ReflexJunctionBodyTest : public ::testing::TestWithParam<ReflexJunctionCase> {};

// Arc -2 reaches the top-arc arrangement: each side is a piece that leaves the bottom near an
// arc end and comes back to it (or nearly), and a full-height curve at u 5.9 or 29.1-29.4,
// against the arc's own span 12.4-22.1 (both sides of kind 2). The pieces go into the bottom
// boundary, but the steps cut the loop's last curve, which is its top, at the pieces' u, and the
// stretch of bottom before the first piece is missing: Repair fails and the loop is restored.
// The general completion is then tried, two line faces' sides cannot be joined to their
// cut-back curves, and the stitching is refused: null, error 7.
// Arc -9 reaches the two-pieces arrangement: the strip's own edges run from the bottom to the
// top, but the near side's parameter curves are a piece that ends at v 7.4 and a full-height
// curve that starts at u 31.4, outside the strip; the joined loop does not close (Repair fails,
// the loop is restored), the general completion fails too: null, error 7.
TEST_P(ReflexJunctionBodyTest, DISABLED_BuildsAValidSolid) {
  Owned<CPolygon> polygon(CutCornerSquare(2));
  const double arc = GetParam().arcValue;
  const std::vector<double> values{kLineValue, arc, kLineValue, kLineValue, kLineValue};
  Builder builder(CCoord3<double>(), polygon.get(), values, kHeight, nullptr);
  Owned<CBrepBody> body(builder.CreateEarchworkSlope(false));
  ASSERT_NE(body.get(), nullptr) << builder.getError();
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_EQ(test::CountFacesOn(*body, kSurfaceCone), 1);
  const double volume = BodyVolume(*body);
  EXPECT_GT(volume, polygon->GetLoop(0)->Area() * kHeight);
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-6}));
}

INSTANTIATE_TEST_SUITE_P(ArcValues, ReflexJunctionBodyTest,
                         ::testing::Values(ReflexJunctionCase{"TopArcFlatter", -2},
                                           ReflexJunctionCase{"TwoPiecesSteeper", -9}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
