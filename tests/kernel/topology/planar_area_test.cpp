// The area term (1/2) integral of x dy - y dx of spline curves far from the origin, where the
// products it sums are large and cancel to a small term.
#include "topology/planar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ormo/kernel/nurbs_curve2d.h"

namespace ormo {
namespace {

using Pt = CVec2<double>;

// A spline that counts how often it is evaluated.
class CountingNurbs : public CNurbsCurve2d {
 public:
  using CNurbsCurve2d::CNurbsCurve2d;
  Pt GetPoint(double t) const override {
    ++evaluations;
    return CNurbsCurve2d::GetPoint(t);
  }
  Pt GetFirstDer(double t) const override {
    ++evaluations;
    return CNurbsCurve2d::GetFirstDer(t);
  }
  mutable long evaluations = 0;
};

// A cubic spline of 20 uneven spans, about 1000 long, wavy, through `at` (weights as given).
CountingNurbs Wave(Pt at, bool rational) {
  std::vector<NurbsCtrlPt2d> points;
  for (int i = 0; i < 23; ++i)
    points.push_back({at.x + 45.0 * i, at.y + 60.0 * std::sin(0.7 * i),
                      rational ? 1 + 0.4 * std::cos(1.3 * i) : 1.0});
  std::vector<double> knots{0, 0, 0, 0};
  double t = 0;
  for (int i = 1; i < 20; ++i) knots.push_back(t += 1 + 0.5 * std::sin(2.1 * i));
  t += 1;
  for (int i = 0; i < 4; ++i) knots.push_back(t);
  return CountingNurbs(3, points, knots);
}

struct AreaCase {
  const char* name;
  Pt at;
  bool rational;
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class FarAreaTermTest : public ::testing::TestWithParam<AreaCase> {};

// Moved by c the term grows by (1/2) c x (end - start). Far out the products p x p' are some
// 1e7 while each span's term is far smaller: their rounding never settled to 1e-15 of the term,
// and every span was refined to 1024 pieces (some 20,000 evaluations each). Settling against
// the rounding of the products, each span takes a few pieces (a rational one a few more).
TEST_P(FarAreaTermTest, SettlesAtTheRoundingOfItsProducts) {
  const AreaCase& c = GetParam();
  const CountingNurbs nearby = Wave({0, 0}, c.rational);
  const CountingNurbs far = Wave(c.at, c.rational);
  const double expected =
      planar::CurveAreaTerm(nearby) + 0.5 * c.at.Cross(nearby.EndPoint() - nearby.StartPoint());
  const double term = planar::CurveAreaTerm(far);
  const double size = c.at.Length() * 1000;
  EXPECT_NEAR(term, expected, 1e-12 * size);
  // Each of the 20 spans in a few refinements of 10 points (a point and a derivative each).
  EXPECT_LE(far.evaluations, 20 * 400);
}

INSTANTIATE_TEST_SUITE_P(Places, FarAreaTermTest,
                         ::testing::Values(AreaCase{"Metres", {3e3, 2e3}, false},
                                           AreaCase{"Building", {5e4, 2e4}, false},
                                           AreaCase{"Site", {4e5, -3e5}, false},
                                           AreaCase{"RationalBuilding", {5e4, 2e4}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
