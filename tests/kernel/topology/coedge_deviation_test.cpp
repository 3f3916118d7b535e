// CalDisEpsilon and the coedge bit of IsValid (0x0004) against plain sampling
// (support/sampled_deviation.h) on kernel bodies with round parts: a column, a frustum, a plan
// with a round end, and a helicoid strip along a rising spiral edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/helicoid.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spiral3d.h"
#include "support/owned.h"
#include "support/sampled_deviation.h"
#include "topology/brep_internal.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;

CPolygon* Rectangle(double x0, double y0, double x1, double y1) {
  CVec2<double> corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return new CPolygon(corners, 4);
}

// A plan of a wall end: a rectangle with a round end, 1000 x 400.
CPolygon* RoundEnded() {
  CPolygon* p = new CPolygon();
  CLoop* loop = p->GetLoop(p->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {1000, 0}), false);
  loop->AddCurve(new CArc2d(CVec2<double>(1000, 200), 200, -kPi / 2, kPi / 2, 1), false);
  loop->AddCurve(new CLine2d({1000, 400}, {0, 400}), false);
  loop->AddCurve(new CLine2d({0, 400}, {0, 0}), false);
  return p;
}

// A strip of helicoid over the radial profile 0..400 at the start radius 1000, half a turn
// rising 0.5 and growing 0.1 per unit of v: its inner and outer edges are the spirals in space
// the strip's u = 0 and u = 400 trace (radius 1000 + u + 0.1 v, height 0.5 v, turned by
// v / 1000), each parameterised by the plan length at its own radius; the radial ends are lines.
CBrepBody* HelicoidStrip() {
  const double r0 = 1000, w = 400, rise = 0.5, grow = 0.1, V = kPi * r0;
  const CLine2d profile({0, 0}, {1, 0});
  CHelicoid surface(CCoord3<double>(), r0, {0, V}, 1, rise, grow, &profile);
  auto spiral = [&](double u) {
    double R = r0 + u, k = R / r0;
    return new CSpiralLine(CCoord3<double>(), R, {0, V * k}, 1, rise / k, grow / k);
  };
  auto at = [&](double u, double v) { return surface.GetPoint(u, v); };
  CBrepBody* body = new CBrepBody();
  body->SetIsShell(true);
  int e0 = body->AddEdge(new CLine3d(at(0, 0), at(w, 0)), false);
  int e1 = body->AddEdge(spiral(w), false);
  int e2 = body->AddEdge(new CLine3d(at(w, V), at(0, V)), false);
  int e3 = body->AddEdge(spiral(0), false);
  CFace* face = body->GetFace(body->AddFace(surface.Clone(), true, false));
  CLoopEx* loop = face->GetLoopEx(face->AddLoop());
  loop->AddCurve(new CLine2d({0, 0}, {w, 0}), e0, true, false);
  loop->AddCurve(new CLine2d({w, 0}, {w, V}), e1, true, false);
  loop->AddCurve(new CLine2d({w, V}, {0, V}), e2, true, false);
  loop->AddCurve(new CLine2d({0, V}, {0, 0}), e3, false, false);
  for (int k = 0; k < 4; ++k)
    body->GetEdge(loop->GetCoedgeEx(k)->GetEdgeIndex())->SetSide(0, 0, 0, k);
  return body;
}

struct DeviationBody {
  const char* name;
  std::function<CBrepBody*()> make;
  V3 axis;  // a point of the vertical axis the body's round parts turn about
};

std::vector<DeviationBody> Bodies() {
  return {
      {"Column",
       [] {
         return GBodyBuilder(false, true).TruncedConeBody({0, 0, 0}, 300, {0, 0, 3000}, 300);
       },
       {0, 0, 0}},
      {"Frustum",
       [] {
         return GBodyBuilder(false, true).TruncedConeBody({0, 0, 0}, 400, {0, 0, 2000}, 250);
       },
       {0, 0, 0}},
      {"RoundEndExtruded",
       [] {
         Owned<CPolygon> plan(RoundEnded());
         return GBodyBuilder(false, true)
             .ExtrudeBody(CCoord3<double>(), plan.get(), {0, 0, 1}, 3000, nullptr);
       },
       {1000, 200, 0}},
      {"HelicoidStrip", HelicoidStrip, {0, 0, 0}},
      {"SpiralRamp",
       [] {
         Owned<CPolygon> section(Rectangle(800, 0, 2000, 200));
         return GBodyBuilder(false, true)
             .SpiralBody(section.get(), CCoord3<double>(), 1, 1, 1.5 * kPi, 3000, false, nullptr);
       },
       {0, 0, 0}},
  };
}

class CoedgeDeviation : public ::testing::TestWithParam<DeviationBody> {};

TEST_P(CoedgeDeviation, AgreesWithSamplingEdgeByEdge) {
  Owned<CBrepBody> body(GetParam().make());
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::ChecksAgreeWithSampling(*body, GetParam().axis));
}

// The shortcuts themselves: which coedges the geometry proves near their edges, and how near.
TEST(CoedgeDeviation, ShortcutsProveTheRoundParts) {
  struct Count {
    int straight = 0, onEdge = 0, turning = 0, sampled = 0;
    double worst = 0;
  };
  auto count = [](const CBrepBody& b) {
    Count n;
    for (int f = 0; f < b.FaceCount(); ++f) {
      const CFace& face = *b.GetFace(f);
      for (int k = 0; k < face.GetLoop(0)->CoedgeCount(); ++k) {
        const CCoedgeEx& c = *face.GetCoedgeEx(0, k);
        const CCurve3d& e = *b.GetEdge(c.GetEdgeIndex())->Curve();
        double bound = 0;
        if (brep::IsStraightCoedge(*face.Surface(), *c.Curve(), e))
          ++n.straight;
        else if (brep::ImageOnEdge(*face.Surface(), *c.Curve(), e, bound))
          ++n.onEdge;
        else if (brep::TurnsOnEdge(*face.Surface(), *c.Curve(), e, c.GetEdgeSameDir(), bound))
          ++n.turning;
        else
          ++n.sampled;
        n.worst = std::max(n.worst, bound);
      }
    }
    return n;
  };
  Owned<CBrepBody> strip(HelicoidStrip());
  Count n = count(*strip);
  EXPECT_EQ(n.straight, 2);
  EXPECT_EQ(n.turning, 2);
  EXPECT_LT(n.worst, 1e-9);
  Owned<CBrepBody> frustum(
      GBodyBuilder(false, true).TruncedConeBody({0, 0, 0}, 400, {0, 0, 2000}, 250));
  n = count(*frustum);
  EXPECT_EQ(n.sampled, 0);
  EXPECT_LT(n.worst, 1e-9);
  // A spiral rising a little faster than the strip's outer edge is not taken for it.
  CSpiralLine::SpiralLineStru s =
      static_cast<const CSpiralLine*>(strip->GetEdge(1)->Curve())->GetSpiralLineStru();
  s.rise *= 1 + 1e-6;
  strip->GetEdge(1)->SetCurve(new CSpiralLine(s));
  const CFace& face = *strip->GetFace(0);
  double bound = 0;
  ASSERT_TRUE(brep::TurnsOnEdge(*face.Surface(), *face.GetCoedgeEx(0, 1)->Curve(),
                                *strip->GetEdge(1)->Curve(), true, bound));
  EXPECT_GT(bound, 1e-6 * 0.5 * kPi * 1000 * 0.9);
}

INSTANTIATE_TEST_SUITE_P(Bodies, CoedgeDeviation, ::testing::ValuesIn(Bodies()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
