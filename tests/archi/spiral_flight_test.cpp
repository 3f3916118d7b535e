#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "archi/spiral_flight.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/spiral3d.h"
#include "support/checks.h"
#include "support/solid_checks.h"
#include "support/tagged_body.h"

namespace ormo {
namespace {

using V2 = CVec2<double>;
using V3 = CVec3<double>;

// The arguments of SpiralFlight, in order.
struct SpiralValues {
  V2 centre;
  double width, thickness, startRadius, endRadius, angle, bottom, top;
  bool clockwise;
  int riser;
  bool footBlock, verticalThickness;
};

CBody* Build(GArchiBodyBuilder& builder, const SpiralValues& v) {
  return builder.SpiralFlight(v.centre, v.width, v.thickness, v.startRadius, v.endRadius, v.angle,
                              v.bottom, v.top, v.clockwise, v.riser, v.footBlock,
                              v.verticalThickness);
}

using FlightBody = test::TaggedBody;

// A flight of three quarters of a turn from 0 to 3000 with 17 treads of 3000 / 17.
const SpiralValues kSpiral{{0, 0}, 1200, 150,   800, 800,   1.5 * kPi,
                           0,      3000, false, 175, false, true};

SpiralValues With(std::function<void(SpiralValues&)> edit) {
  SpiralValues v = kSpiral;
  edit(v);
  return v;
}

// The vertical slab thickness: t, or t over the cosine of the walking line's pitch (a helix
// half way across the tread when the radii are equal).
double VerticalThickness(const SpiralValues& v) {
  if (v.verticalThickness) return v.thickness;
  const double rM = v.width / 2 + v.startRadius, A = std::fabs(v.angle), H = v.top - v.bottom;
  const double L = std::sqrt(rM * A * rM * A + H * H);
  return v.thickness / std::sqrt(1 - (H / L) * (H / L));
}

// The volume of the flight of N treads, tread by tread: over the angle phi in [0, alpha] of
// tread i the section is the annulus strip between r(phi) = ri (1 + ki' phi) and r(phi) + w
// (area w r + w^2 / 2 per unit angle), the slab rising from the soffit at zi + h phi / alpha to
// the top at zi + h + tv; the foot block is the strip of height tv before the first tread.
double FlightVolume(const SpiralValues& v, int N) {
  const double A = std::fabs(v.angle), H = v.top - v.bottom, w = v.width;
  const double alpha = A / N, h = H / N, tv = VerticalThickness(v);
  const double rS = v.startRadius, k = (v.endRadius - rS) / (A * rS);
  // integral over [0, alpha] of (a + b phi)(c - d phi)
  auto strip = [alpha](double a, double b, double c, double d) {
    return a * c * alpha + (b * c - a * d) * alpha * alpha / 2 - b * d * alpha * alpha * alpha / 3;
  };
  double volume = 0;
  for (int i = 0; i < N; ++i) {
    const double ri = rS * (1 + k * i * alpha);
    volume += strip(w * ri + w * w / 2, w * rS * k, h + tv, h / alpha);
  }
  if (v.footBlock) {
    const double rF = rS / (alpha * k + 1);
    volume += strip(w * rF + w * w / 2, w * rF * k, tv, 0);
  }
  return volume;
}

// The annulus-sector form for equal radii: (A / 2) ((rS + w)^2 - rS^2) (tv + h / 2), plus the
// foot block (alpha / 2) ((rS + w)^2 - rS^2) tv.
double CircularFlightVolume(const SpiralValues& v, int N) {
  const double A = std::fabs(v.angle), h = (v.top - v.bottom) / N, tv = VerticalThickness(v);
  const double ring =
      (v.startRadius + v.width) * (v.startRadius + v.width) - v.startRadius * v.startRadius;
  return A / 2 * ring * (tv + h / 2) + (v.footBlock ? A / N / 2 * ring * tv : 0);
}

// The range of the elevations of the body's edge ends.
CInterval<double> CornerHeights(const CBody* body) {
  test::BrepOf brep(body);
  CInterval<double> range(1e300, -1e300);
  for (int e = 0; e < brep->EdgeCount(); ++e) {
    range.Unite(brep->GetEdge(e)->Curve()->StartPoint().z);
    range.Unite(brep->GetEdge(e)->Curve()->EndPoint().z);
  }
  return range;
}

std::vector<int> ExpectedTags(int N, bool footBlock) {
  std::vector<int> tags;
  for (int i = 0; i < N + (footBlock ? 1 : 0); ++i)
    tags.insert(tags.end(),
                {kFaceTagBottom, kFaceTagTop, kFaceTagSide, kFaceTagSide, kFaceTagStart});
  if (!footBlock) tags.push_back(kFaceTagStart);
  tags.push_back(kFaceTagEnd);
  return tags;
}

// ---------------------------------------------------------------------------------------------
// Rejected input

struct NullCase {
  const char* name;
  SpiralValues values;
};

class SpiralFlightNullTest : public ::testing::TestWithParam<NullCase> {};

TEST_P(SpiralFlightNullTest, GivesNoBodyAndNoRecord) {
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  EXPECT_EQ(Build(builder, GetParam().values), nullptr);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(builder.FaceTags().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rejected, SpiralFlightNullTest,
    ::testing::Values(
        NullCase{"NoAngle", With([](SpiralValues& v) { v.angle = 0; })},
        NullCase{"NoWidth", With([](SpiralValues& v) { v.width = 0; })},
        NullCase{"NegativeWidth", With([](SpiralValues& v) { v.width = -1; })},
        NullCase{"NoThickness", With([](SpiralValues& v) { v.thickness = 0; })},
        NullCase{"NoStartRadius", With([](SpiralValues& v) { v.startRadius = 0; })},
        NullCase{"NoEndRadius", With([](SpiralValues& v) { v.endRadius = -5; })},
        NullCase{"TopAtBottom", With([](SpiralValues& v) { v.top = v.bottom; })},
        NullCase{"TopBelowBottom", With([](SpiralValues& v) { v.top = v.bottom - 100; })},
        NullCase{"NoRiser", With([](SpiralValues& v) { v.riser = 0; })},
        NullCase{"NegativeRiser", With([](SpiralValues& v) { v.riser = -175; })},
        NullCase{"NaNWidth", With([](SpiralValues& v) { v.width = NAN; })},
        NullCase{"NaNAngle", With([](SpiralValues& v) { v.angle = NAN; })},
        NullCase{"InfiniteTop", With([](SpiralValues& v) { v.top = INFINITY; })},
        NullCase{"NaNCentre", With([](SpiralValues& v) { v.centre.x = NAN; })},
        // A rise below half a riser rounds to no tread at all.
        NullCase{"NoTread", With([](SpiralValues& v) { v.top = v.bottom + 87; })},
        NullCase{"NoTreadWithFootBlock", With([](SpiralValues& v) {
                   v.top = v.bottom + 87;
                   v.footBlock = true;
                 })},
        NullCase{"TooManyTreads", With([](SpiralValues& v) {
                   v.riser = 1;
                   v.top = 2e4;
                 })},
        // Accepted values whose assembled body fails the validity check: it
        // is released with the tags it recorded.
        NullCase{"SlabThinnerThanTheTolerance", With([](SpiralValues& v) { v.thickness = 1e-7; })},
        NullCase{"TreadNarrowerThanTheTolerance", With([](SpiralValues& v) { v.width = 1e-7; })},
        // A full turn whose riser and slab do not fit under the turn above.
        NullCase{"FullTurnWithoutHeadroom", With([](SpiralValues& v) {
                   v.angle = 2 * kPi;
                   v.top = 1000;
                   v.riser = 200;
                   v.thickness = 900;
                 })}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Built flights

// The counts, tags, volume and extreme heights of a built flight of N treads.
void ExpectFlight(const GArchiBodyBuilder& builder, const CBody* body, const SpiralValues& v, int N,
                  double volumeTolerance) {
  ASSERT_TRUE(body);
  EXPECT_EQ(body->Type(), CBody::kBodyBrep);
  const int faces = v.footBlock ? 5 * N + 6 : 5 * N + 2;
  const int edges = v.footBlock ? 11 * N + 12 : 11 * N + 4;
  EXPECT_TRUE(test::IsSolid(body, {faces, edges, FlightVolume(v, N), volumeTolerance}));
  ASSERT_EQ(builder.FaceTags().size(), 1u);
  EXPECT_EQ(builder.FaceTags().at(const_cast<CBody*>(body)), ExpectedTags(N, v.footBlock));
  // The body's lowest and highest points are corners: the underside's start and the top
  // tread's top.
  const CInterval<double> heights = CornerHeights(body);
  EXPECT_NEAR(heights.low, v.bottom - VerticalThickness(v), 1e-6);
  EXPECT_NEAR(heights.high, v.top, 1e-6);
}

// Riser and slab taller than the rise per turn: refused for a full turn, built a little short
// of one (five treads of 200).
TEST(SpiralFlight, FullTurnWithHeadroomLimitIsOnlyForFullTurns) {
  auto turn = [](double angle) {
    return With([angle](SpiralValues& v) {
      v.angle = angle;
      v.top = 1000;
      v.riser = 200;
      v.thickness = 900;
    });
  };
  GArchiBodyBuilder builder;
  EXPECT_EQ(Build(builder, turn(2 * kPi)), nullptr);
  const SpiralValues shorter = turn(2 * kPi - 0.1);
  FlightBody flight{builder, Build(builder, shorter)};
  ExpectFlight(builder, flight.body, shorter, 5, 1e-9);
}

struct SpiralCase {
  const char* name;
  SpiralValues values;
  int treads;
  double volumeTolerance = 1e-9;  // relative
};

void PrintTo(const SpiralCase& c, std::ostream* os) { *os << c.name; }

class SpiralFlightTest : public ::testing::TestWithParam<SpiralCase> {};

TEST_P(SpiralFlightTest, FacesEdgesTagsAndVolume) {
  const SpiralCase& c = GetParam();
  test::ErrorLog log;
  GArchiBodyBuilder builder;
  FlightBody flight{builder, Build(builder, c.values)};
  ExpectFlight(builder, flight.body, c.values, c.treads, c.volumeTolerance);
  EXPECT_TRUE(log.Records().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flights, SpiralFlightTest,
    ::testing::Values(
        SpiralCase{"ThreeQuarters", kSpiral, 17},
        SpiralCase{"Riser160", With([](SpiralValues& v) { v.riser = 160; }), 19},
        SpiralCase{"FootBlock", With([](SpiralValues& v) { v.footBlock = true; }), 17},
        SpiralCase{"Clockwise", With([](SpiralValues& v) { v.clockwise = true; }), 17},
        SpiralCase{"ClockwiseFootBlock", With([](SpiralValues& v) {
                     v.clockwise = true;
                     v.footBlock = true;
                   }),
                   17},
        SpiralCase{"NegativeAngle", With([](SpiralValues& v) { v.angle = -v.angle; }), 17},
        SpiralCase{"SlabAcrossThePitch", With([](SpiralValues& v) { v.verticalThickness = false; }),
                   17},
        SpiralCase{"FullTurn", With([](SpiralValues& v) {
                     v.angle = 2 * kPi;
                     v.top = 3500;
                   }),
                   20},
        SpiralCase{"MoreThanATurn", With([](SpiralValues& v) {
                     v.angle = 2.5 * kPi;
                     v.top = 4200;
                     v.riser = 180;
                   }),
                   23},
        // The rise over the riser rounds to the nearest whole number, halves going up:
        // 437.5 / 175 = 2.5. Two treads of three eighths of a turn: Open CASCADE integrates
        // their long fitted faces to about 1e-9.
        SpiralCase{"JustUnderTwoAndAHalfRisers",
                   With([](SpiralValues& v) { v.top = v.bottom + 437.49; }), 2, 1e-8},
        SpiralCase{"TwoAndAHalfRisers", With([](SpiralValues& v) { v.top = v.bottom + 437.5; }), 3},
        SpiralCase{"JustOverTwoAndAHalfRisers",
                   With([](SpiralValues& v) { v.top = v.bottom + 437.51; }), 3},
        // Half a riser gives one tread of three quarters of a turn: its top is a plane face
        // bounded by spirals longer than half a turn. Open CASCADE integrates its long fitted
        // faces to 2e-9.
        SpiralCase{"OneLongTread", With([](SpiralValues& v) { v.top = v.bottom + 87.5; }), 1, 1e-8},
        SpiralCase{"OneLongTreadClockwiseFootBlock", With([](SpiralValues& v) {
                     v.top = v.bottom + 175;
                     v.clockwise = true;
                     v.footBlock = true;
                     v.verticalThickness = false;
                   }),
                   1, 1e-8},
        SpiralCase{"Widening", With([](SpiralValues& v) { v.endRadius = 1400; }), 17},
        SpiralCase{"NarrowingClockwiseFootBlock", With([](SpiralValues& v) {
                     v.endRadius = 500;
                     v.clockwise = true;
                     v.footBlock = true;
                   }),
                   17},
        SpiralCase{"FarFromTheOrigin", With([](SpiralValues& v) {
                     v.centre = {3e5, -2e5};
                     v.bottom = 12000;
                     v.top = 15000;
                   }),
                   17, 1e-8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpiralFlight, ClosedFormOfTheCircularFlight) {
  for (bool foot : {false, true}) {
    const SpiralValues v = With([foot](SpiralValues& s) { s.footBlock = foot; });
    EXPECT_NEAR_REL(FlightVolume(v, 17), CircularFlightVolume(v, 17), 1e-12);
  }
  // Open CASCADE's mass properties agree with the closed form.
  const SpiralValues v = With([](SpiralValues& s) { s.footBlock = true; });
  GArchiBodyBuilder builder;
  FlightBody flight{builder, Build(builder, v)};
  ASSERT_TRUE(flight.body);
  EXPECT_NEAR_REL(BodyVolume(*flight.body), CircularFlightVolume(v, 17), 1e-6);
}

TEST(SpiralFlight, NegativeAngleTurnsTheOtherWay) {
  // A negative angle counter-clockwise is the positive angle clockwise: the same body.
  GArchiBodyBuilder builder;
  FlightBody negative{builder, Build(builder, With([](SpiralValues& v) { v.angle = -v.angle; }))};
  FlightBody clockwise{builder, Build(builder, With([](SpiralValues& v) { v.clockwise = true; }))};
  ASSERT_TRUE(negative.body);
  ASSERT_TRUE(clockwise.body);
  test::BrepOf a(negative.body), b(clockwise.body);
  ASSERT_EQ(a->EdgeCount(), b->EdgeCount());
  for (int e = 0; e < a->EdgeCount(); ++e) {
    EXPECT_NEAR(
        (a->GetEdge(e)->Curve()->StartPoint() - b->GetEdge(e)->Curve()->StartPoint()).Length(), 0,
        1e-9);
    EXPECT_NEAR((a->GetEdge(e)->Curve()->EndPoint() - b->GetEdge(e)->Curve()->EndPoint()).Length(),
                0, 1e-9);
  }
  // Three quarters of a turn clockwise from the X axis cover the quadrants below it and the
  // one on the left above it: the volume's centroid lies at negative x and y (counter-clockwise
  // at negative x and positive y).
  BodyMassProperties cw, ccw;
  FlightBody counter{builder, Build(builder, kSpiral)};
  ASSERT_TRUE(ComputeMassProperties(*clockwise.body, cw));
  ASSERT_TRUE(ComputeMassProperties(*counter.body, ccw));
  EXPECT_LT(cw.centroid.x, -100);
  EXPECT_LT(cw.centroid.y, -100);
  EXPECT_LT(ccw.centroid.x, -100);
  EXPECT_GT(ccw.centroid.y, 100);
}

TEST(SpiralFlight, TreadsRiseFromTheBottomToTheTop) {
  // The lowest riser starts at the bottom elevation, the last tread's top is the top one and
  // each riser is 3000 / 17 high.
  GSpiralFlightHelper helper(kSpiral.centre, kSpiral.width, kSpiral.thickness, kSpiral.startRadius,
                             kSpiral.endRadius, kSpiral.angle, kSpiral.bottom, kSpiral.top,
                             kSpiral.clockwise, kSpiral.riser, kSpiral.footBlock,
                             kSpiral.verticalThickness, nullptr);
  ASSERT_TRUE(helper.IsLayoutValid());
  ASSERT_EQ(helper.TreadCount(), 17);
  const std::vector<SpiralStep>& steps = helper.Steps();
  EXPECT_NEAR(steps.front().P1.z, 0, 1e-12);
  EXPECT_NEAR(steps.front().P0.z, -150, 1e-12);
  EXPECT_NEAR(steps.back().P2.z, 3000, 1e-9);
  for (int i = 0; i < 17; ++i) {
    EXPECT_NEAR(steps[i].P2.z - steps[i].P1.z, 3000.0 / 17, 1e-9);
    EXPECT_NEAR(steps[i].innerRadius, 800, 1e-12);
    EXPECT_NEAR(steps[i].outerRadius, 2000, 1e-12);
    EXPECT_EQ(steps[i].growth, 0);
  }
}

TEST(SpiralFlight, WideningInnerEdgeReachesTheEndRadius) {
  const SpiralValues v = With([](SpiralValues& s) { s.endRadius = 1400; });
  GSpiralFlightHelper helper(v.centre, v.width, v.thickness, v.startRadius, v.endRadius, v.angle,
                             v.bottom, v.top, v.clockwise, v.riser, v.footBlock,
                             v.verticalThickness, nullptr);
  ASSERT_TRUE(helper.IsLayoutValid());
  const SpiralStep& last = helper.Steps().back();
  const V3 end = last.innerSoffit->EndPoint();
  EXPECT_NEAR(std::hypot(end.x, end.y), 1400, 1e-6);
  const V3 outer = last.outerSoffit->EndPoint();
  EXPECT_NEAR(std::hypot(outer.x, outer.y), 2600, 1e-6);
  // Linear in the angle: half way round, half way out.
  const SpiralStep& middle = helper.Steps()[8];
  const double t = 8.5 / 17;
  const V3 p = middle.innerSoffit->GetPoint(middle.endParam / 2);
  EXPECT_NEAR(std::hypot(p.x, p.y), 800 + 600 * t, 1e-6);
}

TEST(SpiralFlight, SlabAcrossThePitchIsThickerVertically) {
  const SpiralValues v = With([](SpiralValues& s) { s.verticalThickness = false; });
  GSpiralFlightHelper helper(v.centre, v.width, v.thickness, v.startRadius, v.endRadius, v.angle,
                             v.bottom, v.top, v.clockwise, v.riser, v.footBlock,
                             v.verticalThickness, nullptr);
  ASSERT_TRUE(helper.IsLayoutValid());
  EXPECT_GT(helper.VerticalThickness(), v.thickness);
  EXPECT_NEAR_REL(helper.VerticalThickness(), VerticalThickness(v), 1e-12);
}

TEST(SpiralFlight, TagsOfTheLatestCallOnly) {
  GArchiBodyBuilder builder;
  FlightBody first{builder, Build(builder, kSpiral)};
  FlightBody second{builder, Build(builder, With([](SpiralValues& v) { v.footBlock = true; }))};
  ASSERT_TRUE(first.body);
  ASSERT_TRUE(second.body);
  EXPECT_EQ(builder.FaceTags().size(), 1u);
  EXPECT_EQ(builder.FaceTags().count(second.body), 1u);
  // Rejected input makes no layout and leaves the map alone.
  EXPECT_EQ(Build(builder, With([](SpiralValues& v) { v.width = 0; })), nullptr);
  EXPECT_EQ(builder.FaceTags().count(second.body), 1u);
}

}  // namespace
}  // namespace ormo
