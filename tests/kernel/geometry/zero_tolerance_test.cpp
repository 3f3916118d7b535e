// The kernel's tolerances set to 0: every comparison is then exact within 1e-12 relative, and
// the geometry built from exact input still answers as it does with the default tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/curve_utils.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/torus.h"
#include "support/owned.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
using test::Owned;

// Each predicate builds its own geometry inside the call, so construction as well as the query
// runs after SetUp has zeroed the tolerances. Objects made while the case table is being
// registered would still see the default tolerances.
struct ZeroCase {
  const char* name;
  std::function<bool()> holds;  // true when the geometry answers as it should
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }

class ZeroTolerance : public ::testing::TestWithParam<ZeroCase> {
 protected:
  void SetUp() override {
    // The tolerances are process-wide globals, so they are saved before being zeroed. The order
    // here must match the indices in TearDown, which runs even after a failed expectation and
    // keeps zeros from leaking into later tests.
    m_saved = {g_DistEpsilon, g_AngleEpsilon, g_ParallelEpsilon, g_DefaultDistEpsilon};
    g_DistEpsilon = g_AngleEpsilon = g_ParallelEpsilon = g_DefaultDistEpsilon = 0;
  }
  void TearDown() override {
    g_DistEpsilon = m_saved[0];
    g_AngleEpsilon = m_saved[1];
    g_ParallelEpsilon = m_saved[2];
    g_DefaultDistEpsilon = m_saved[3];
  }

 private:
  std::vector<double> m_saved;
};

TEST_P(ZeroTolerance, ExactInputKeepsItsAnswers) { EXPECT_TRUE(GetParam().holds()); }

// A cylinder of radius 3 about the origin, heights [0, 10].
Owned<CCylinder> Cylinder() {
  CArc2d circle(V2(0, 0), 3.0, 0.0, 2 * kPi, 1);
  return Owned<CCylinder>(new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                        CInterval<double>(0, 10), &circle));
}

// The last argument turns each case name into the test's suffix, so names must be unique and
// alphanumeric. In OpenArcIsNotClosed the sweep of 6.28 stops about 0.0032 radians short of a full
// turn, a gap of about 0.0064 at radius 2, far above rounding noise.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZeroTolerance,
    ::testing::Values(
        ZeroCase{"FullCircleIsClosed",
                 [] { return CArc2d(V2(1, 1), 2.0, 0.0, 2 * kPi, 1).IsClosed(); }},
        ZeroCase{"OpenArcIsNotClosed",
                 [] { return !CArc2d(V2(1, 1), 2.0, 0.0, 6.28, 1).IsClosed(); }},
        ZeroCase{"FullSpaceCurvesAreClosed",
                 [] {
                   // In doubles the sine of 2*kPi is about -2.4e-16, not 0, so closure of a full
                   // turn has to survive rounding even with the tolerances at zero.
                   CArc2d circle(V2(0, 0), 2.0, 0.0, 2 * kPi, 1);
                   CArc3d arc(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &circle);
                   CEllipse3d ellipse(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 3, 2, 0.0, 2 * kPi);
                   return arc.IsClosed() && ellipse.IsClosed();
                 }},
        ZeroCase{"FullTorusIsClosedInU",
                 [] {
                   CArc2d meridian(V2(3, 0), 3.0, kPi, 1.5 * kPi, 1);
                   CTorus::TorusStru s;  // about the world Z axis
                   s.radius = 10.0;
                   // The u range is a length along the circle of s.radius, not an angle: 2*pi*10,
                   // about 62.83, is one full turn.
                   s.rangeU = CInterval<double>(0, 2 * kPi * 10);
                   return CTorus(s, &meridian).IsClosedU();
                 }},
        ZeroCase{"SubdivisionInsideButNotAtTheEnds",
                 [] {
                   // The arc is parameterised by length, so radius 2 over 1 radian runs from 0 to
                   // 2 and t = 1.0 is its middle. Read as an angle, 1.0 would be the end and the
                   // first check would contradict the last.
                   CArc2d arc(V2(0, 0), 2.0, 0.0, 1.0, 1);
                   return arc.CanSubdivide(1.0) && !arc.CanSubdivide(arc.StartT()) &&
                          !arc.CanSubdivide(arc.EndT());
                 }},
        ZeroCase{"CollinearNurbsIsALine",
                 [] {
                   // All four control points lie on y = x with equal weights, so the cubic traces
                   // a straight segment. The arc is the counter-example: over 0.1 radian at radius
                   // 2 it bows only about 0.0025 from its chord, yet must not count as a line.
                   CNurbsCurve2d n(3, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}},
                                   {0, 0, 0, 0, 1, 1, 1, 1});
                   return n.IsLine() && !CArc2d(V2(0, 0), 2.0, 0.0, 0.1, 1).IsLine();
                 }},
        ZeroCase{"MergerJoinsExactNeighbours",
                 [] {
                   CurveMerger m(CurveMergeOption{2, 0, 0, false, false, true});
                   CLine2d a(V2(0, 0), V2(1, 0)), b(V2(1, 0), V2(3, 0));
                   // The arcs share centre and radius and meet at angle 1.0, just as the two lines
                   // meet at (1, 0) in the same direction.
                   CArc2d c(V2(0, 0), 2.0, 0.0, 1.0, 1), d(V2(0, 0), 2.0, 1.0, 2.0, 1);
                   // Both start null because the && below skips the second merge when the first
                   // fails, and the cleanup tests each pointer before freeing it.
                   CCurve2d *lines = nullptr, *arcs = nullptr;
                   bool ok = m.MergeCurves(&a, &b, lines) && m.MergeCurves(&c, &d, arcs);
                   // The joined lines measure 1 + 2 = 3 exactly. The joined arcs sweep 2 radians
                   // at radius 2, which gives 4 up to rounding, hence the small margin.
                   ok = ok && lines->Length() == 3.0 && std::fabs(arcs->Length() - 4.0) < 1e-12;
                   if (lines) lines->Free();
                   if (arcs) arcs->Free();
                   return ok;
                 }},
        ZeroCase{"LinesCrossAndParallelsDoNot",
                 [] {
                   double s = 0, s2 = 0;
                   CLine2d x(V2(0, -1), V2(0, 1)), y(V2(-1, 0), V2(1, 0)), y2(V2(0, 5), V2(1, 5));
                   // The lines cross at the origin, one unit from each start, and s and s2 are
                   // distances along the lines: 1, not the fraction 0.5 of a length of 2. The
                   // second pair shares a direction and lies 5 apart.
                   return LineLineInter(x, y, s, s2) && s == 1 && s2 == 1 &&
                          !LineLineInter(y, y2, s, s2);
                 }},
        ZeroCase{"PreimagesOnAPlaneAndACylinder",
                 [] {
                   CPlane plane;
                   CLine3d line(V3(0, 0, 0), V3(3, 4, 0));
                   CArc2d arc(V2(0, 0), 3.0, 0.5, 2.0, 1);
                   // The section has the cylinder's radius and a constant height of 5, so it
                   // unrolls to a straight segment in the surface's parameters. Both preimages are
                   // therefore expected to have the same type.
                   CPlaneCurve3d section(V3(0, 0, 5), V3(1, 0, 0), V3(0, 1, 0), &arc);
                   Owned<CCylinder> cyl = Cylinder();
                   Owned<CCurve2d> a(CPreimageCurve2d::CreatePreimageCurve(&plane, &line, 0));
                   Owned<CCurve2d> b(CPreimageCurve2d::CreatePreimageCurve(cyl.get(), &section, 0));
                   return a && a->Type() == 1 && b && b->Type() == 1;
                 }},
        ZeroCase{"FittedImageAndItsPreimage",
                 [] {
                   Owned<CCylinder> cyl = Cylinder();
                   // A diagonal in parameter space climbs while it goes round, so its image is a
                   // helix, neither a line nor a circle. The preimage is then taken from that
                   // image rather than from a simple curve.
                   CLine2d diagonal(V2(0, 0), V2(6, 8));
                   Owned<CCurve3d> image(
                       CImageCurve3d::CreateImageCurve(&diagonal, cyl.get(), false));
                   if (!image || image->Type() != 101) return false;
                   Owned<CCurve2d> back(
                       CPreimageCurve2d::CreatePreimageCurve(cyl.get(), image.get(), 0));
                   return back != nullptr;
                 }},
        ZeroCase{"SamplingStaysBounded",
                 [] {
                   CArc2d arc(V2(0, 0), 2.0, 0.0, 1.0, 1);
                   std::vector<CurvePoint2d> samples;
                   // With zero tolerances, refinement driven by error alone might never be
                   // satisfied, so the sample count is capped. The first and last parameters are
                   // compared with == because the ends must be hit exactly.
                   return Curve2dDiscreteInfo(&arc, samples, 0, 0, 2, true) &&
                          samples.size() <= 100000 && samples.front().t == arc.StartT() &&
                          samples.back().t == arc.EndT();
                 }},
        ZeroCase{"PlaneThroughASquare",
                 [] {
                   CPlane plane;
                   // The corners run counter-clockwise seen from +Z, which matches the expected
                   // normal.
                   V3 pts[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
                   return plane.CreateByPoints(pts, 4) && plane.GetNormal() == V3(0, 0, 1);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
