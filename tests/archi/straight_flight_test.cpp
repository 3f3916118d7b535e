#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "archi/straight_flight.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/bodies.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/owned.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The flight values of TrapezoidFlight after the footprint and the plane, in argument order.
struct FlightValues {
  double thickness, riser, height;
  int startEdge;
  bool verticalThickness, topTreadOutside;
};

CPolygon* Footprint(std::vector<V2> corners) {
  return new CPolygon(corners.data(), static_cast<int>(corners.size()));
}

CPlane* Ground(const V3& origin = {0, 0, 0}, double turn = 0) {
  return new CPlane(origin, {std::cos(turn), std::sin(turn), 0},
                    {-std::sin(turn), std::cos(turn), 0}, {-1e100, 1e100}, {-1e100, 1e100});
}

CBody* Build(GArchiBodyBuilder& builder, CPolygon* footprint, CPlane* plane,
             const FlightValues& v) {
  return builder.TrapezoidFlight(footprint, plane, v.thickness, v.riser, v.height, v.startEdge,
                                 v.verticalThickness, v.topTreadOutside);
}

using FlightBody = test::TaggedBody;

// The step profile's area and its first moment about the start (x = 0): the slab strip of
// vertical thickness t under the line from (0, 0) to (L', H), and one triangle g h / 2 per
// tread above it, the k-th with its centroid at k g + g / 3.
struct ProfileMoments {
  double area = 0;
  double moment = 0;
};

ProfileMoments Moments(double run, double height, int n, double tv) {
  const double g = run / n, h = height / n;
  ProfileMoments m;
  m.area = tv * run + n * g * h / 2;
  m.moment = tv * run * run / 2;
  for (int k = 0; k < n; ++k) m.moment += g * h / 2 * (k * g + g / 3);
  return m;
}

// The flight over a trapezoid whose width across the run grows linearly from w0 at the start
// edge to w1 at distance L (the far edge): the profile's area times the width at its centroid.
double TrapezoidVolume(double w0, double w1, double length, const ProfileMoments& m) {
  return w0 * m.area + (w1 - w0) / length * m.moment;
}

// The vertices of a body (edge ends) at elevation z.
std::vector<V3> VerticesAt(const CBody* body, double z) {
  test::BrepOf brep(body);
  std::vector<V3> points;
  for (int e = 0; e < brep->EdgeCount(); ++e)
    for (const V3& p :
         {brep->GetEdge(e)->Curve()->StartPoint(), brep->GetEdge(e)->Curve()->EndPoint()})
      if (std::fabs(p.z - z) < 1e-6) points.push_back(p);
  return points;
}

// ---------------------------------------------------------------------------------------------
// Rejected input

struct NullCase {
  const char* name;
  std::function<CPolygon*()> footprint;
  std::function<CPlane*()> plane;
  FlightValues values;
};

const std::vector<V2> kRectangle = {{0, 0}, {1200, 0}, {1200, 3000}, {0, 3000}};

class TrapezoidFlightNullTest : public ::testing::TestWithParam<NullCase> {};

TEST_P(TrapezoidFlightNullTest, GivesNoBodyAndNoRecord) {
  const NullCase& c = GetParam();
  test::ErrorLog log;
  Owned<CPolygon> footprint(c.footprint());
  Owned<CPlane> plane(c.plane());
  GArchiBodyBuilder builder;
  EXPECT_EQ(Build(builder, footprint.get(), plane.get(), c.values), nullptr);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_FALSE(builder.IsTagSuppressed());
  EXPECT_EQ(builder.Helper(), nullptr);
}

const FlightValues kValues{150, 175, 1750, 0, true, false};

FlightValues With(std::function<void(FlightValues&)> edit) {
  FlightValues v = kValues;
  edit(v);
  return v;
}

auto rectangle = [] { return Footprint(kRectangle); };
auto ground = [] { return Ground(); };

INSTANTIATE_TEST_SUITE_P(
    Rejected, TrapezoidFlightNullTest,
    ::testing::Values(
        NullCase{"NullFootprint", [] { return nullptr; }, ground, kValues},
        NullCase{"NullPlane", rectangle, [] { return nullptr; }, kValues},
        NullCase{"ThinSlab", rectangle, ground, With([](FlightValues& v) { v.thickness = 0.99; })},
        NullCase{"NaNSlab", rectangle, ground, With([](FlightValues& v) { v.thickness = NAN; })},
        NullCase{"LowRiser", rectangle, ground, With([](FlightValues& v) { v.riser = 0.99; })},
        NullCase{"RiserAboveHeight", rectangle, ground,
                 With([](FlightValues& v) { v.riser = v.height + 1e-9; })},
        NullCase{"NaNHeight", rectangle, ground, With([](FlightValues& v) { v.height = NAN; })},
        NullCase{"PlaneFacingDown", rectangle,
                 [] {
                   return new CPlane({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1}, {0, 1});
                 },
                 kValues},
        NullCase{"PlaneTilted", rectangle,
                 [] {
                   return new CPlane({0, 0, 0}, {1, 0, 0}, {0, std::cos(0.01), std::sin(0.01)},
                                     {0, 1}, {0, 1});
                 },
                 kValues},
        NullCase{"NoParallelPair",
                 [] {
                   return Footprint({{0, 0}, {1200, 0}, {1500, 3000}, {0, 2000}});
                 },
                 ground, kValues},
        NullCase{"Triangle",
                 [] {
                   return Footprint({{0, 0}, {1200, 0}, {0, 3000}});
                 },
                 ground, kValues},
        NullCase{"Pentagon",
                 [] {
                   return Footprint({{0, 0}, {1200, 0}, {1200, 3000}, {600, 3500}, {0, 3000}});
                 },
                 ground, kValues},
        NullCase{"EmptyPolygon", [] { return new CPolygon; }, ground, kValues},
        NullCase{"TopTreadOutsideOneRiser", rectangle, ground, With([](FlightValues& v) {
                   v.height = 1.99 * v.riser;
                   v.topTreadOutside = true;
                 })},
        NullCase{"TooManyTreads", rectangle, ground, With([](FlightValues& v) {
                   v.riser = 1;
                   v.height = 1e7;
                 })}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Rectangular footprints: the kernel's primitive form, V = W (t_v L' + L' H / (2 n))

struct RectangleCase {
  const char* name;
  FlightValues values;
  int treads;  // n
  double run;  // L', the length of the flight (mm): L, or L and one tread beyond the far edge
  double tv;   // the slab's vertical thickness (mm)
};

void PrintTo(const RectangleCase& c, std::ostream* os) { *os << c.name; }

// The vertical thickness of a slab t thick across an underside that rises by H over the run.
double AcrossTheUnderside(double t, double run, double H) {
  return t / std::cos(std::atan2(H, run));
}

class RectangularFlightTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangularFlightTest, PrimitiveBodyWithoutTags) {
  const RectangleCase& c = GetParam();
  const double W = 1200;
  Owned<CPolygon> footprint(Footprint(kRectangle));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder;
  FlightBody flight{builder, Build(builder, footprint.get(), plane.get(), c.values)};
  ASSERT_TRUE(flight.body);
  EXPECT_EQ(flight.body->Type(), CBody::kBodyPolyhedron);
  EXPECT_TRUE(builder.FaceTags().empty());
  EXPECT_FALSE(builder.IsTagSuppressed());
  EXPECT_EQ(builder.Helper(), nullptr);

  const int n = c.treads;
  const double H = c.values.height, run = c.run, tv = c.tv;
  const int m = 2 * n + 2;  // profile edges
  EXPECT_TRUE(test::IsSolid(flight.body, {m + 2, 3 * m, W * (tv * run + run * H / (2 * n))}));
  const CBox3<double> box = flight.body->Box();
  EXPECT_NEAR(box.min.z, -tv, 1e-9);
  EXPECT_NEAR(box.max.z, H, 1e-9);
  EXPECT_NEAR(box.min.y, 0, 1e-9);
  EXPECT_NEAR(box.max.y, run, 1e-9);
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.max.x, W, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, RectangularFlightTest,
    ::testing::Values(
        RectangleCase{"ExactMultiple", {150, 175, 3 * 175.0, 0, true, false}, 3, 3000, 150},
        RectangleCase{
            "JustBelowAMultiple", {150, 175, 2.9999999999999 * 175, 0, true, false}, 3, 3000, 150},
        // A quotient between whole numbers keeps its integer part.
        RectangleCase{"ThreeAndAHalfRisers", {150, 175, 3.5 * 175, 0, true, false}, 3, 3000, 150},
        RectangleCase{"OneRiser", {150, 175, 175, 0, true, false}, 1, 3000, 150},
        RectangleCase{"SlabAcrossTheUnderside",
                      {150, 175, 1750, 0, false, false},
                      10,
                      3000,
                      AcrossTheUnderside(150, 3000, 1750)},
        // Nine treads of 3000 / 9 on the footprint, the tenth beyond its far edge.
        RectangleCase{
            "TopTreadOutside", {150, 175, 1750, 0, true, true}, 10, 3000 + 3000.0 / 9, 150},
        RectangleCase{"TopTreadOutsideAcross",
                      {120, 160, 2880, 0, false, true},
                      18,
                      3000 + 3000.0 / 17,
                      AcrossTheUnderside(120, 3000 + 3000.0 / 17, 2880)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RectangularFlight, TreadCountRoundsOnlyJustBelowAWholeNumber) {
  // 2.9999999999999 risers: q - 3 lies within 1e-12 below 0 and counts as 3 treads; a
  // quotient further below keeps its integer part.
  Owned<CPolygon> footprint(Footprint(kRectangle));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder;
  FlightBody far{builder, Build(builder, footprint.get(), plane.get(),
                                {150, 175, 2.999999 * 175, 0, true, false})};
  ASSERT_TRUE(far.body);
  EXPECT_EQ(test::BrepOf(far.body)->FaceCount(), 2 * 2 + 2 + 2);
}

TEST(RectangularFlight, LeavesTheBuilderRecordingTags) {
  Owned<CPolygon> footprint(Footprint(kRectangle));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder;
  FlightBody flight{builder, Build(builder, footprint.get(), plane.get(), kValues)};
  ASSERT_TRUE(flight.body);
  EXPECT_FALSE(builder.IsTagSuppressed());
  // A straight wall on the same builder records its six tags, and a level one comes as a
  // boundary representation, not as the cuboid a suppressing builder makes.
  Owned<CLine2d> line(new CLine2d(V2{0, 0}, V2{4000, 0}));
  FlightBody sloped{builder, builder.WallBody(line.get(), 100, 200, 0, 0, 3000, 0, 2500)};
  ASSERT_TRUE(sloped.body);
  ASSERT_EQ(builder.FaceTags().count(sloped.body), 1u);
  EXPECT_EQ(builder.FaceTags().at(sloped.body).size(), 6u);
  FlightBody level{builder, builder.WallBody(line.get(), 100, 200, 0, 0, 3000, 0, 3000)};
  ASSERT_TRUE(level.body);
  EXPECT_EQ(level.body->Type(), CBody::kBodyBrep);
}

TEST(RectangularFlight, KeepsASuppressingBuilderSuppressing) {
  Owned<CPolygon> footprint(Footprint(kRectangle));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder(false);
  FlightBody flight{builder, Build(builder, footprint.get(), plane.get(), kValues)};
  ASSERT_TRUE(flight.body);
  EXPECT_TRUE(builder.IsTagSuppressed());
}

// ---------------------------------------------------------------------------------------------
// Trapezoids and parallelograms: the extruded boundary representation with its tags

struct TrapezoidCase {
  const char* name;
  std::vector<V2> corners;
  V3 origin;    // of the footprint plane
  double turn;  // of the footprint plane's axes about +Z (radians)
  FlightValues values;
  double w0, w1;  // width along the start edge, at the start edge and at the far edge
  double length;  // L, from the start edge to the far edge
  int treads;
  double run;  // L', the length of the flight: L, or L and one tread beyond the far edge
  double tv;   // the slab's vertical thickness
};

void PrintTo(const TrapezoidCase& c, std::ostream* os) { *os << c.name; }

class TrapezoidFlightTest : public ::testing::TestWithParam<TrapezoidCase> {};

TEST_P(TrapezoidFlightTest, ExtrudedBodyWithTags) {
  const TrapezoidCase& c = GetParam();
  Owned<CPolygon> footprint(Footprint(c.corners));
  Owned<CPlane> plane(Ground(c.origin, c.turn));
  GArchiBodyBuilder builder;
  FlightBody flight{builder, Build(builder, footprint.get(), plane.get(), c.values)};
  ASSERT_TRUE(flight.body);
  EXPECT_EQ(flight.body->Type(), CBody::kBodyBrep);
  const int n = c.treads;
  const int m = 2 * n + 2;
  const double H = c.values.height, run = c.run, tv = c.tv;
  EXPECT_TRUE(test::IsSolid(
      flight.body, {m + 2, 3 * m, TrapezoidVolume(c.w0, c.w1, c.length, Moments(run, H, n, tv))}));
  std::vector<int> tags(m + 2, kFaceTagSide);
  tags[0] = kFaceTagStart;
  tags[1] = kFaceTagEnd;
  ASSERT_EQ(builder.FaceTags().count(flight.body), 1u);
  EXPECT_EQ(builder.FaceTags().at(flight.body), tags);
  const CBox3<double> box = flight.body->Box();
  EXPECT_NEAR(box.min.z, c.origin.z - tv, 1e-6);
  EXPECT_NEAR(box.max.z, c.origin.z + H, 1e-6);
  EXPECT_FALSE(builder.IsTagSuppressed());
  EXPECT_EQ(builder.Helper(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Footprints, TrapezoidFlightTest,
    ::testing::Values(
        // Edges 0 and 2 parallel (y = 0 and y = 3000), the sides leaning in.
        TrapezoidCase{"Trapezoid",
                      {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 0, true, false},
                      1600,
                      1100,
                      3000,
                      10,
                      3000,
                      150},
        TrapezoidCase{"TrapezoidFromTheFarEdge",
                      {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 2, true, false},
                      1100,
                      1600,
                      3000,
                      10,
                      3000,
                      150},
        // Start edge 1 has no parallel partner: the flight starts on edge 0.
        TrapezoidCase{"TrapezoidAskedForASide",
                      {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 1, true, false},
                      1600,
                      1100,
                      3000,
                      10,
                      3000,
                      150},
        // Nine treads on the footprint and the tenth beyond the far edge, under a slab across
        // the underside.
        TrapezoidCase{"TrapezoidSlabAcross",
                      {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 0, false, true},
                      1600,
                      1100,
                      3000,
                      10,
                      3000 + 3000.0 / 9,
                      AcrossTheUnderside(150, 3000 + 3000.0 / 9, 1750)},
        // Parallelogram leaning by 500 over 3000: from edge 0 the width is 1200 along x over a
        // run of 3000; from edge 1 the run is the distance between the leaning sides.
        TrapezoidCase{"ParallelogramFromEdge0",
                      {{0, 0}, {1200, 0}, {1700, 3000}, {500, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 0, true, false},
                      1200,
                      1200,
                      3000,
                      10,
                      3000,
                      150},
        TrapezoidCase{"ParallelogramFromEdge1",
                      {{0, 0}, {1200, 0}, {1700, 3000}, {500, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 1, true, false},
                      std::hypot(3000.0, 500.0),
                      std::hypot(3000.0, 500.0),
                      1200 * 3000 / std::hypot(3000.0, 500.0),
                      10,
                      1200 * 3000 / std::hypot(3000.0, 500.0),
                      150},
        TrapezoidCase{"ParallelogramFromEdge3",
                      {{0, 0}, {1200, 0}, {1700, 3000}, {500, 3000}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 3, true, false},
                      std::hypot(3000.0, 500.0),
                      std::hypot(3000.0, 500.0),
                      1200 * 3000 / std::hypot(3000.0, 500.0),
                      10,
                      1200 * 3000 / std::hypot(3000.0, 500.0),
                      150},
        // Clockwise footprint: the same trapezoid run the other way round.
        TrapezoidCase{"Clockwise",
                      {{0, 0}, {200, 3000}, {1300, 3000}, {1600, 0}},
                      {0, 0, 0},
                      0,
                      {150, 175, 1750, 3, true, false},
                      1600,
                      1100,
                      3000,
                      10,
                      3000,
                      150},
        // Far from the origin on a turned plane.
        TrapezoidCase{"MovedAndTurned",
                      {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}},
                      {2e5, -1e5, 3500},
                      0.7,
                      {150, 175, 1750, 0, true, false},
                      1600,
                      1100,
                      3000,
                      10,
                      3000,
                      150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrapezoidFlight, TopTreadEndsOnTheFarEdge) {
  // Start edge 1 on a footprint whose only parallel pair is edges 0 and 2 builds from edge 0:
  // the top tread's corners lie on the far edge y = 3000 and one tread back from it.
  Owned<CPolygon> footprint(Footprint({{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}}));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder;
  FlightBody flight{builder,
                    Build(builder, footprint.get(), plane.get(), {150, 175, 1750, 1, true, false})};
  ASSERT_TRUE(flight.body);
  const std::vector<V3> top = VerticesAt(flight.body, 1750);
  ASSERT_FALSE(top.empty());
  for (const V3& p : top)
    EXPECT_TRUE(std::fabs(p.y - 3000) < 1e-6 || std::fabs(p.y - 2700) < 1e-6) << p.y;
  // The foot of the underside lies on the start edge y = 0.
  for (const V3& p : VerticesAt(flight.body, -150)) EXPECT_NEAR(p.y, 0, 1e-6);
}

TEST(TrapezoidFlight, ParallelogramBuildsFromTheAskedSide) {
  // On a parallelogram start edge 1 is honoured: the foot lies on the line through (1200, 0)
  // and (1700, 3000).
  Owned<CPolygon> footprint(Footprint({{0, 0}, {1200, 0}, {1700, 3000}, {500, 3000}}));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder;
  FlightBody flight{builder,
                    Build(builder, footprint.get(), plane.get(), {150, 175, 1750, 1, true, false})};
  ASSERT_TRUE(flight.body);
  const std::vector<V3> foot = VerticesAt(flight.body, -150);
  ASSERT_FALSE(foot.empty());
  for (const V3& p : foot) EXPECT_NEAR(3000 * (p.x - 1200) - 500 * p.y, 0, 1e-3);
}

TEST(TrapezoidFlight, TagsOfTheLatestCallOnly) {
  Owned<CPolygon> footprint(Footprint({{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}}));
  Owned<CPlane> plane(Ground());
  GArchiBodyBuilder builder;
  FlightBody first{builder, Build(builder, footprint.get(), plane.get(), kValues)};
  FlightBody second{builder, Build(builder, footprint.get(), plane.get(), kValues)};
  ASSERT_TRUE(first.body);
  ASSERT_TRUE(second.body);
  EXPECT_EQ(builder.FaceTags().size(), 1u);
  EXPECT_EQ(builder.FaceTags().count(second.body), 1u);
}

// ---------------------------------------------------------------------------------------------
// The helper's steps

TEST(FlightHelper, CornersFollowTheStartEdgeTable) {
  struct Row {
    int startEdge;
    bool parallelogram;
    int first;  // index of the footprint corner that becomes c0
  };
  const std::vector<V2> trapezoid = {{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}};
  const std::vector<V2> parallelogram = {{0, 0}, {1200, 0}, {1700, 3000}, {500, 3000}};
  // Edges 1 and 3 parallel only.
  const std::vector<V2> sideways = {{0, 0}, {3000, 200}, {3000, 1300}, {0, 1600}};
  for (const Row& r : std::vector<Row>{{0, false, 0},
                                       {2, false, 2},
                                       {1, false, 0},
                                       {3, false, 0},
                                       {7, false, 0},
                                       {0, true, 0},
                                       {2, true, 2},
                                       {3, true, 3},
                                       {1, true, 1},
                                       {-1, true, 1}}) {
    Owned<CPolygon> footprint(Footprint(r.parallelogram ? parallelogram : trapezoid));
    V2 c[4];
    ASSERT_TRUE(GFlightHelper::GetTrapezoidCorners(footprint.get(), c, r.startEdge));
    const std::vector<V2>& p = r.parallelogram ? parallelogram : trapezoid;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], p[(r.first + i) % 4]) << r.startEdge;
  }
  for (const Row& r :
       std::vector<Row>{{3, false, 3}, {0, false, 1}, {2, false, 1}, {1, false, 1}}) {
    Owned<CPolygon> footprint(Footprint(sideways));
    V2 c[4];
    ASSERT_TRUE(GFlightHelper::GetTrapezoidCorners(footprint.get(), c, r.startEdge));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], sideways[(r.first + i) % 4]) << r.startEdge;
  }
}

TEST(FlightHelper, OppositeEdgesMustPointTheSameWay) {
  // a0 -> a1 against b1 -> b0: a trapezoid's opposite edges run opposite ways.
  EXPECT_TRUE(GFlightHelper::AreOppositeEdgesParallel({0, 0}, {10, 0}, {8, 5}, {2, 5}));
  EXPECT_FALSE(GFlightHelper::AreOppositeEdgesParallel({0, 0}, {10, 0}, {2, 5}, {8, 5}));
  EXPECT_FALSE(GFlightHelper::AreOppositeEdgesParallel({0, 0}, {10, 0}, {8, 5}, {2, 5.1}));
  EXPECT_FALSE(GFlightHelper::AreOppositeEdgesParallel({0, 0}, {0, 0}, {8, 5}, {2, 5}));
}

TEST(FlightHelper, StepProfileVertices) {
  // Three treads of 300 by 200 over a slab of 100: 8 edges, counter-clockwise.
  Owned<CPolygon> profile(GFlightHelper::CreateStepProfile(900, 600, 3, 300, 200, 100));
  ASSERT_TRUE(profile);
  ASSERT_EQ(profile->LoopCount(), 1);
  const CLoop* loop = profile->GetLoop(0);
  const std::vector<V2> expected = {{0, -100},  {900, 500}, {900, 600}, {600, 600},
                                    {600, 400}, {300, 400}, {300, 200}, {0, 200}};
  ASSERT_EQ(loop->CoedgeCount(), 8);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(loop->GetCoedge(k)->StartPoint(), expected[k]) << k;
    EXPECT_EQ(loop->GetCoedge(k)->EndPoint(), expected[(k + 1) % 8]) << k;
  }
  EXPECT_NEAR(profile->Area(), 100 * 900 + 3 * 300 * 200 / 2.0, 1e-9);
  EXPECT_TRUE(profile->IsValid(0x101F));
}

TEST(FlightHelper, FlightFrameRunsToTheFarEdge) {
  Owned<CPolygon> footprint(Footprint({{0, 0}, {1600, 0}, {1300, 3000}, {200, 3000}}));
  Owned<CPlane> plane(Ground({0, 0, 500}));
  GFlightHelper helper;
  ASSERT_TRUE(helper.InitFlight(footprint.get(), plane.get(), 150, 175, 1750, 0, true, false));
  const CCoord3<double>& f = helper.FlightFrame();
  EXPECT_EQ(f.origin, (V3{0, 0, 500}));
  EXPECT_NEAR((f.X - V3{0, 1, 0}).Length(), 0, 1e-15);
  EXPECT_NEAR((f.Y - V3{0, 0, 1}).Length(), 0, 1e-15);
  EXPECT_NEAR((f.Z - V3{1, 0, 0}).Length(), 0, 1e-15);
  EXPECT_EQ(helper.GetSectionCount(), 2);
  ASSERT_TRUE(helper.GetPolygon(0));
  ASSERT_TRUE(helper.GetPolygon(1));
  EXPECT_EQ(helper.GetPolygon(0)->CoedgeCount(), 22);
  // Section 1 lies on the plane through (1600, 0) along (-300, 3000): its profile corner at
  // the far edge is at plane coordinate |(-300, 3000)|.
  const V3 corner =
      helper.GetSurface(1)->GetPoint(helper.GetPolygon(1)->GetLoop(0)->GetCoedge(2)->StartPoint());
  EXPECT_NEAR((corner - V3{1300, 3000, 500 + 1750}).Length(), 0, 1e-9);
}

}  // namespace
}  // namespace ormo
