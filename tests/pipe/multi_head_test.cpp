#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/curve3d_utils.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/pipe.h"
#include "pipe/pipe_fixtures.h"
#include "pipe/pipe_internal.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/vec_checks.h"

namespace ormo {
namespace {

using test::CircleSection;
using test::LinePath;
using test::Owned;
using test::RectangleSection;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

constexpr double kRadius = 25;
constexpr double kArea = kPi * kRadius * kRadius;

// The integral of f(v) over [-r, r] for a slice area f that vanishes like sqrt at both ends:
// v = r sin(phi) makes the integrand smooth; composite Simpson on 4000 intervals (error far
// below 1e-9 relative).
template <class F>
double IntegrateOverTheCircle(double r, F f) {
  const int n = 4000;
  const double h = kPi / n;
  double sum = 0;
  for (int i = 0; i <= n; ++i) {
    const double phi = -kPi / 2 + i * h;
    const double g = f(r * std::sin(phi)) * r * std::cos(phi);
    sum += g * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
  }
  return sum * h / 3;
}

// The main head of a fitting as the filler sees it: turned to meet the fitting at the start of
// its paths.
std::unique_ptr<GPipeHead> TurnedMain(const CPolygon* section, const CCurve3d* path,
                                      const V3& refDir = {0, 1, 0}) {
  std::unique_ptr<GPipeHead> head = test::Head(section, path, 1, refDir);
  if (head) head->Reverse();
  return head;
}

// ---------------------------------------------------------------------------------------------
// Tees: three heads on a straight main pipe

// The main pipe (radius 25) comes up the z axis to the origin, head 1 continues it from z = 20
// (a straight joint: base 2 x 50, half 50, both give up 40, its caps at z = -40 and 60), and
// head 2 leaves along +x from the origin (a ruled elbow from the main cap at z = -a to the
// branch cap at x = b). The filler fills the main pipe from 40 to a. Every piece keeps its
// rulings in the planes y = v: the slice of the union there is the rectangle of half width
// w = sqrt(r^2 - v^2) from z = -a to 60 (the straight joint and the filler) and the part of the
// elbow's quadrilateral (-w, -a), (w, -a), (b, -w), (b, w) beyond x = w.
double TeeSliceArea(double w, double a, double b) {
  const double rectangle = 2 * w * (60 + a);
  // The elbow's side from (-w, -a) to (b, w) crosses x = w at z = zc.
  const double zc = -a + 2 * w / (b + w) * (w + a);
  const V2 beyond[4] = {{w, -a}, {b, -w}, {b, w}, {w, zc}};
  double twice = 0;
  for (int i = 0; i < 4; ++i) {
    const V2 &p = beyond[i], &q = beyond[(i + 1) % 4];
    twice += p.x * q.y - q.x * p.y;
  }
  return rectangle + std::fabs(twice) / 2;
}

struct TeeCase {
  const char* name;
  int mainType;
  double mainGiven;  // mm, for types 2 and 3
  int branchType;
  double branchGiven;
  double lengthFactor;
  double a, b;  // the elbow's main and branch shrink distances
};

class TeeTest : public ::testing::TestWithParam<TeeCase> {};

TEST_P(TeeTest, JointsMergedAndFilled) {
  const TeeCase& c = GetParam();
  Owned<CPolygon> circle = CircleSection(kRadius);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> runPath = LinePath({0, 0, 20}, {0, 0, 520});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  GPipeBodyBuilder builder;
  const double f = c.lengthFactor;
  test::Add(builder,
            {circle.get(), mainPath.get(), {0, 1, 0}, c.mainType, {0, 0}, c.mainGiven, true, f});
  test::Add(builder, {circle.get(), runPath.get(), {0, 1, 0}, 0, {0, 0}, 0, true, f});
  test::Add(
      builder,
      {circle.get(), branchPath.get(), {0, 1, 0}, c.branchType, {0, 0}, c.branchGiven, true, f});
  Owned<CBody> body(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(body);
  // The main pipe is shortened by the larger of its two joints' distances.
  EXPECT_NEAR(builder.GetShrinkDis(0), c.a, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(1), 40, 1e-9);
  EXPECT_NEAR(builder.GetShrinkDis(2), c.b, 1e-9);
  const double volume = IntegrateOverTheCircle(kRadius, [&](double v) {
    return TeeSliceArea(std::sqrt(std::max(0.0, kRadius * kRadius - v * v)), c.a, c.b);
  });
  EXPECT_TRUE(test::IsSolid(body.get(), {-1, -1, volume, 1e-7}));
}

INSTANTIATE_TEST_SUITE_P(Fittings, TeeTest,
                         ::testing::Values(
                             // The joints shorten the main pipe by 40 (the run) and 60 (given to
                             // the branch): the filler from 40 to 60.
                             TeeCase{"GivenBranch", 3, 60, 2, 50, 1, 60, 50},
                             // All computed, joint lengths 60: the branch's search gives 48 and 48.
                             TeeCase{"ComputedBranch", 1, 0, 0, 0, 1.2, 48, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

// A joint that cannot be built leaves no fitting (the joints made before it are released); the
// distances recorded for the joints before it stay.
TEST(Tee, FailedJointLeavesNoFitting) {
  Owned<CPolygon> circle = CircleSection(kRadius);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, 0});
  Owned<CCurve3d> runPath = LinePath({0, 0, 20}, {0, 0, 520});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  GPipeBodyBuilder builder;
  test::Add(builder, {circle.get(), mainPath.get(), {0, 1, 0}, 1});
  test::Add(builder, {circle.get(), runPath.get(), {0, 1, 0}, 0});
  // No joint length: the branch's search has no step.
  test::Add(builder, {circle.get(), branchPath.get(), {0, 1, 0}, 0, {0, 0}, 0, true, 0});
  EXPECT_EQ(builder.CreatFlowFitting(0, false), nullptr);
  EXPECT_NEAR(builder.GetShrinkDis(1), 40, 1e-9);
  EXPECT_EQ(builder.GetShrinkDis(2), 0);
}

// Kept as the fitting builder defines it: a second CreatFlowFitting starts from what the
// first left. The filler turned head 0 round and cut its (planar) centre path down to the
// filled piece, so the second fitting is built from the end of that piece.
TEST(Tee, SecondFittingStartsFromTheFirstOnesState) {
  Owned<CPolygon> circle = CircleSection(kRadius);
  // The main pipe arrives along +z at the origin on a quarter circle of radius 500.
  const CArc2d arc({-500, 0}, 500, CInterval<double>(-500 * kPi / 2, 0), 1);
  Owned<CCurve3d> mainPath(new CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &arc));
  Owned<CCurve3d> runPath = LinePath({0, 0, 20}, {0, 0, 520});
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500, 0, 0});
  GPipeBodyBuilder builder;
  test::Add(builder, {circle.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60});
  test::Add(builder, {circle.get(), runPath.get(), {0, 1, 0}, 0});
  test::Add(builder, {circle.get(), branchPath.get(), {0, 1, 0}, 2, {0, 0}, 50});
  Owned<CBody> first(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(first);
  Owned<CBody> second(builder.CreatFlowFitting(0, false));
  ASSERT_TRUE(second);
  EXPECT_GT(std::fabs(BodyVolume(*second) - BodyVolume(*first)), 1e3);
}

// ---------------------------------------------------------------------------------------------
// The filler

// Along a straight main path the section is extruded from minDis to maxDis along the path
// (here -z from the connection at the origin): caps at z = -min and -max, V = A (max - min).
struct LineFillerCase {
  const char* name;
  bool rectangle;  // 60 x 40, else the circle of radius 25
  double minDis, maxDis;
};

class LineFiller : public ::testing::TestWithParam<LineFillerCase> {};

TEST_P(LineFiller, ExtrudedSection) {
  const LineFillerCase& c = GetParam();
  Owned<CPolygon> section = c.rectangle ? RectangleSection(60, 40) : CircleSection(kRadius);
  Owned<CCurve3d> path = LinePath({0, 0, -500}, {0, 0, 0});
  std::unique_ptr<GPipeHead> head = TurnedMain(section.get(), path.get());
  ASSERT_TRUE(head);
  Owned<CBrepBody> filler(CreateMainFiller(*head, false, c.minDis, c.maxDis));
  const double area = c.rectangle ? 60.0 * 40 : kArea;
  const int sides = c.rectangle ? 4 : 1;
  ASSERT_TRUE(
      test::IsSolid(filler.get(), {2 + sides, 3 * sides, area * (c.maxDis - c.minDis), 1e-9}));
  const CBox3<double> box = filler->Box();
  EXPECT_NEAR(box.max.z, -c.minDis, 1e-9);
  EXPECT_NEAR(box.min.z, -c.maxDis, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Sections, LineFiller,
                         ::testing::Values(LineFillerCase{"Circle", false, 40, 60},
                                           LineFillerCase{"Rectangle", true, 40, 60},
                                           // A joint that lengthens the main pipe.
                                           LineFillerCase{"NegativeMin", false, -25, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The corners of a face's loop in space: the start points of its coedges' edges as they run.
std::vector<V3> LoopCorners(const CBrepBody& body, int face) {
  std::vector<V3> corners;
  const CLoop* loop = body.GetFace(face)->GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const auto* c = static_cast<const CCoedgeEx*>(loop->GetCoedge(k));
    const CCurve3d* edge = body.GetEdge(c->GetEdgeIndex())->Curve();
    corners.push_back(c->GetEdgeSameDir() ? edge->StartPoint() : edge->EndPoint());
  }
  return corners;
}

bool HasCorner(const std::vector<V3>& corners, const V3& p) {
  for (const V3& c : corners)
    if ((c - p).Length() < 1e-6) return true;
  return false;
}

// Along a planar main path (a quarter circle of radius 500 in the plane y = 0) the centre path
// is cut to the filled piece and the section swept along it. By Pappus the volume is the
// section's area times the length its centre runs, A (max - min); each cap stands across the
// path where the joint's cap would, its V axis carried as the joints carry it.
TEST(PlanarFiller, SweptAlongTheCutPath) {
  const CArc2d arc({-500, 0}, 500, CInterval<double>(-500 * kPi / 2, 0), 1);
  const CPlaneCurve3d planar({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &arc);
  // The same arc as an arc in space (a planar curve of its own type).
  const CArc3d arcInSpace({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &arc);
  struct Case {
    const CCurve3d& path;
    double minDis, maxDis;
    bool rectangle;
  };
  for (const Case& c : {Case{planar, 40, 60, false}, Case{planar, 40, 60, true},
                        Case{planar, -25, 40, true}, Case{arcInSpace, 40, 60, true}}) {
    const CCurve3d& path = c.path;
    Owned<CPolygon> section = c.rectangle ? RectangleSection(60, 40) : CircleSection(kRadius);
    // The section's y axis lies in the plane of the bend.
    std::unique_ptr<GPipeHead> head = TurnedMain(section.get(), &path, {1, 0, 0});
    ASSERT_TRUE(head);
    const RefPtr<CCurve3d> uncut(head->m_pCenterPath->Clone());
    const RefPtr<CPlane> atConnection(head->m_pSectionPlane->Clone());
    Owned<CBrepBody> filler(CreateMainFiller(*head, false, c.minDis, c.maxDis));
    const double area = c.rectangle ? 60.0 * 40 : kArea;
    ASSERT_TRUE(test::IsSolid(filler.get(), {-1, -1, area * (c.maxDis - c.minDis), 1e-7}));
    // The centre path itself now runs over the filled piece.
    EXPECT_NEAR(head->m_pCenterPath->Length(), c.maxDis - c.minDis, 1e-9);
    EXPECT_VEC_NEAR(head->m_pCenterPath->StartPoint(), uncut->GetPoint(uncut->StartT() + c.minDis),
                    1e-9);
    if (!c.rectangle) continue;
    // The caps' corners where the joints' caps put them.
    for (const auto& [face, dis] : {std::pair<int, double>{0, c.minDis}, {1, c.maxDis}}) {
      const RefPtr<CPlane> cap(atConnection->Clone());
      ASSERT_TRUE(GPipeHead::StandAcrossPath(*cap, *uncut, uncut->StartT() + dis));
      const std::vector<V3> corners = LoopCorners(*filler, face);
      for (const V2& corner : {V2(-30, -20), V2(30, -20), V2(30, 20), V2(-30, 20)})
        EXPECT_TRUE(HasCorner(corners, cap->GetPoint(corner.x, corner.y)))
            << "face " << face << " corner " << corner.x << ", " << corner.y;
    }
  }
}

// A main path that is neither a line nor a planar curve gets no filler (the fitting is
// returned without it).
TEST(PlanarFiller, OtherPathsGiveNone) {
  Owned<CPolygon> circle = CircleSection(kRadius);
  const V3 points[4] = {{0, 0, -500}, {0, 10, -300}, {0, 0, -100}, {0, 0, 0}};
  Owned<CCurve3d> path(CreateNurbs3d(3, points, 4));
  ASSERT_TRUE(path);
  std::unique_ptr<GPipeHead> head = TurnedMain(circle.get(), path.get(), {1, 0, 0});
  ASSERT_TRUE(head);
  EXPECT_EQ(CreateMainFiller(*head, false, 40, 60), nullptr);
  // Nor for an empty or reversed span.
  Owned<CCurve3d> line = LinePath({0, 0, -500}, {0, 0, 0});
  std::unique_ptr<GPipeHead> straight = TurnedMain(circle.get(), line.get());
  EXPECT_EQ(CreateMainFiller(*straight, false, 60, 40), nullptr);
}

}  // namespace
}  // namespace ormo
