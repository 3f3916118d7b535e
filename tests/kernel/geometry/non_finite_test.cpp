/*
 * Checks that curves and surfaces built from data containing a value that is not a number report
 * themselves as degenerate instead of passing for usable geometry. Each case holds a factory that
 * builds one object with one bad input, such as an origin, an axis, an angle or a range bound. The
 * single parameterised test runs the factory, takes ownership of the result and asks it through a
 * helper that finds the right base class. A new kind of geometry is covered by adding a case to
 * the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/ellipse3d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/ruled_surface.h"
#include "ormo/kernel/spiral2d.h"
#include "ormo/kernel/spiral3d.h"
#include "support/owned.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;
// Comparisons of order with this value are false, so a check written only as min > max would let
// it through. That is why it is tried in many different inputs.
const double kNaN = std::nan("");

// A frame whose origin is not a number.
CCoord3<double> NaNFrame() { return {V3(kNaN, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)}; }

// Holding a factory rather than an object delays construction until the test body runs. Each call
// returns a new object that the caller must release.
struct NonFiniteCase {
  const char* name;
  std::function<CGeometry*()> make;  // a curve or surface built from data that is not finite
};

// GoogleTest finds this overload by argument lookup and prints the case name in a failure, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const NonFiniteCase& c, std::ostream* os) { *os << c.name; }

// The three families are queried through their own IsDegenerate, so the dynamic type has to be
// found first. An object of none of them gives false, which makes the test fail rather than pass
// unnoticed.
bool Degenerate(CGeometry* g) {
  if (auto* c = dynamic_cast<CCurve2d*>(g)) return c->IsDegenerate();
  if (auto* c = dynamic_cast<CCurve3d*>(g)) return c->IsDegenerate();
  if (auto* s = dynamic_cast<CSurface*>(g)) return s->IsDegenerate();
  return false;
}

class NonFiniteTest : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFiniteTest, IsDegenerate) {
  CGeometry* g = GetParam().make();
  // Ownership is taken before the assertion, because a failing ASSERT returns from the test at
  // once and would skip any later release.
  test::Owned<CGeometry> releaseG(g);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(Degenerate(g));
}

// Other inputs of a case are finite, so a failure points to the one value that was not noticed.
// Case names become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, NonFiniteTest,
    ::testing::Values(
        NonFiniteCase{"LineStart", [] { return new CLine2d(V2(kNaN, 0), V2(1, 1)); }},
        NonFiniteCase{"LineEnd", [] { return new CLine2d(V2(0, 0), V2(1, kNaN)); }},
        NonFiniteCase{"LineRange",
                      [] { return new CLine2d(V2(0, 0), V2(1, 0), CInterval<double>(0, kNaN)); }},
        NonFiniteCase{
            "SpaceLineRange",
            [] { return new CLine3d(V3(0, 0, 0), V3(1, 0, 0), CInterval<double>(kNaN, 1)); }},
        NonFiniteCase{"ArcRange",
                      [] { return new CArc2d(V2(0, 0), 1.0, CInterval<double>(0, kNaN), 1); }},
        NonFiniteCase{"ArcAngle", [] { return new CArc2d(V2(0, 0), 1.0, kNaN, 1.0, 1); }},
        NonFiniteCase{"EllipseCentre",
                      [] { return new CEllipse2d(V2(kNaN, 0), V2(1, 0), 2, 1, 0, 1, 1); }},
        NonFiniteCase{"EllipseAngle",
                      [] { return new CEllipse2d(V2(0, 0), V2(1, 0), 2, 1, kNaN, 1, 1); }},
        NonFiniteCase{
            "SpiralCentre",
            [] { return new CSpiralLine2d(NaNFrame(), 1.0, CInterval<double>(0, 1), 1, 0.1); }},
        NonFiniteCase{"SpiralRange",
                      [] {
                        // The default frame is sound, which leaves the upper bound of the range as
                        // the only cause.
                        return new CSpiralLine2d(CCoord3<double>(), 1.0, CInterval<double>(0, kNaN),
                                                 1, 0.1);
                      }},
        NonFiniteCase{
            "SpaceSpiralFrame",
            [] { return new CSpiralLine(NaNFrame(), 1.0, CInterval<double>(0, 1), 1, 1, 0); }},
        NonFiniteCase{"SpaceSpiralRange",
                      [] {
                        // Here the bad value is the lower bound, so a check that looks at the end
                        // of the range alone is not enough.
                        return new CSpiralLine(CCoord3<double>(), 1.0, CInterval<double>(kNaN, 1),
                                               1, 1, 0);
                      }},
        NonFiniteCase{"PlaneCurveOrigin",
                      [] {
                        // The base line is valid by itself; only the origin of the frame that
                        // carries it into space is bad.
                        CLine2d base(V2(0, 0), V2(1, 0));
                        return new CPlaneCurve3d(V3(kNaN, 0, 0), V3(1, 0, 0), V3(0, 1, 0), &base);
                      }},
        NonFiniteCase{"PlaneCurveAxis",
                      [] {
                        // A bad axis must be noticed as well, since normalising it cannot make it
                        // finite.
                        CLine2d base(V2(0, 0), V2(1, 0));
                        return new CPlaneCurve3d(V3(0, 0, 0), V3(kNaN, 0, 0), V3(0, 1, 0), &base);
                      }},
        NonFiniteCase{
            "SpaceEllipseCentre",
            [] { return new CEllipse3d(V3(kNaN, 0, 0), V3(1, 0, 0), V3(0, 1, 0), 2, 1, 0, 1); }},
        NonFiniteCase{"PlaneOrigin",
                      [] {
                        return new CPlane(V3(kNaN, 0, 0), V3(1, 0, 0), V3(0, 1, 0),
                                          CInterval<double>(0, 1), CInterval<double>(0, 1));
                      }},
        NonFiniteCase{"PlaneRange",
                      [] {
                        // The second range and the frame are sound, so the first range has to be
                        // examined separately.
                        return new CPlane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0),
                                          CInterval<double>(0, kNaN), CInterval<double>(0, 1));
                      }},
        NonFiniteCase{"CylinderHeightRange",
                      [] {
                        // The profile is a complete, finite circle. The fault lies in the height
                        // range, which the profile knows nothing about.
                        CArc2d circle(V2(0, 0), 1, 0, 2 * kPi, 1);
                        return new CCylinder(V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1), V3(0, 0, 0),
                                             CInterval<double>(0, kNaN), &circle);
                      }},
        NonFiniteCase{"RuledOverACurveThatIsNotANumber",
                      [] {
                        // The surface receives no bad number directly: it has to find out from its
                        // second curve, whose start is not a number.
                        CLine3d base(V3(0, 0, 0), V3(1, 0, 0)), top(V3(kNaN, 0, 1), V3(1, 0, 1));
                        return new CRuledSurface(&base, &top);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
