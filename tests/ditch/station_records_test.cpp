#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/arc3d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/vec.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::MainRoad;
using test::Owned;

constexpr double kTolerance = 0.0001;  // stations closer than 0.01 in plan are one

// The main road's crossing context: 3000 wide at the top, 1000 at the bottom, 1000 deep, along x.
CrossingContext RoadCrossing() {
  const MainRoad road;
  return {road.TopWidth(),   road.depth,     road.topMargin,
          road.bottomMargin, road.tolerance, {road.start, {1, 0}}};
}

const CPlane kFlat{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1e6, 1e6}, {-1e6, 1e6}};

void ExpectNear(const CVec3<double>& a, const CVec3<double>& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectCorners(const DitchSectionRecord& r, const CVec2<double> (&expected)[4], double tol) {
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.corners[k].x, expected[k].x, tol) << "corner " << k;
    EXPECT_NEAR(r.corners[k].y, expected[k].y, tol) << "corner " << k;
  }
}

// The frame is orthonormal and right-handed.
void ExpectOrthonormal(const CCoord3<double>& f) {
  EXPECT_NEAR(f.X.Length(), 1, 1e-12);
  EXPECT_NEAR(f.Y.Length(), 1, 1e-12);
  EXPECT_NEAR(f.X * f.Y, 0, 1e-12);
  ExpectNear(f.X ^ f.Y, f.Z, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Value operations

TEST(IntersectLinePlane, SlidesThePointAlongTheLineOntoThePlane) {
  ExpectNear(IntersectLinePlane({0, 5, 7}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}), {3, 5, 7}, 0);
  ExpectNear(IntersectLinePlane({0, 0, 0}, {1, 1, 0}, {0, 4, 0}, {0, 1, 0}), {4, 4, 0}, 1e-15);
  // Parallel to the plane, off it or in it: the unset point.
  for (const CVec3<double>& p : {CVec3<double>{0, 1, 0}, CVec3<double>{0, 0, 0}}) {
    const CVec3<double> q = IntersectLinePlane(p, {1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y) && std::isnan(q.z));
  }
}

struct FrameCase {
  const char* name;
  CVec3<double> direction;
  CVec3<double> X, Y, Z;
};

class FrameFromDirection : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameFromDirection, HasZAlongTheDirectionAndAHorizontalY) {
  const FrameCase& c = GetParam();
  CCoord3<double> frame;
  frame.origin = {1, 2, 3};
  MakeFrameFromDirection(frame, c.direction);
  EXPECT_EQ(frame.origin, (CVec3<double>{1, 2, 3}));
  ExpectNear(frame.X, c.X, 1e-15);
  ExpectNear(frame.Y, c.Y, 1e-15);
  ExpectNear(frame.Z, c.Z, 1e-15);
  ExpectOrthonormal(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameFromDirection,
    ::testing::Values(FrameCase{"AlongX", {5, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                      FrameCase{"AlongY", {0, 2, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                      FrameCase{"Up", {0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                      FrameCase{"Down", {0, 0, -3}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                      FrameCase{"Zero", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(RecordValues, CosinesAndLocalCoordinates) {
  EXPECT_DOUBLE_EQ(CVec2CosAngle({1, 0}, {3, 3}), std::sqrt(0.5));
  EXPECT_LE(CVec2CosAngle({0.1, 0.3}, {0.3, 0.9}), 1.0);
  EXPECT_GE(CVec2CosAngle({0.1, 0.3}, {-0.3, -0.9}), -1.0);
  EXPECT_TRUE(std::isnan(CVec2CosAngle({0, 0}, {1, 0})));

  DitchSectionRecord r = test::VerticalSection({100, 200, 300});
  const CVec2<double> local = WorldToRecordLocal({100, 250, 290}, r);
  EXPECT_EQ(local, (CVec2<double>{50, -10}));
  ExpectNear(RecordTopMidpoint(r), {100, 200, 300}, 0);

  const StationContext axis{{10, 20}, {0, 1}};
  EXPECT_EQ(axis.Station({13, 27, 5}), 7);
  EXPECT_EQ(axis.Lateral({13, 27, 5}), -3);
  EXPECT_EQ(axis.Foot({13, 27, 5}), (CVec3<double>{10, 27, 5}));
}

// ---------------------------------------------------------------------------------------------
// Records across edges

struct CrossingCase {
  const char* name;
  double degrees;  // the edge's angle to u in plan
  bool reversed;   // the edge runs from left to right
};

class CrossingRecord : public ::testing::TestWithParam<CrossingCase> {};

// A straight horizontal edge between two horizontal faces, crossing the segment at (5000, 0):
// Y up, X along the edge to the left of the ditch, and the nominal widths along the edge grown
// by 1 / sin of its angle to u.
TEST_P(CrossingRecord, OnFlatGroundIsTheTrapezoidAlongTheEdge) {
  const CrossingCase& c = GetParam();
  const double a = c.degrees * kPi / 180;
  const CVec3<double> d{std::cos(a), std::sin(a), 0};
  CVec3<double> p = CVec3<double>{5000, 0, 0} - d * 2000.0,
                q = CVec3<double>{5000, 0, 0} + d * 2000.0;
  if (c.reversed) std::swap(p, q);
  const CLine3d edge(p, q);
  const double t = edge.GetNearestT({5000, 0, 0}, 1e-9);
  DitchSectionRecord r;
  ASSERT_TRUE(MakeCrossingRecord(RoadCrossing(), r, t, edge, &kFlat, &kFlat));
  EXPECT_TRUE(r.fixed);
  EXPECT_FALSE(r.regular);
  ExpectNear(r.frame.origin, {5000, 0, 0}, 1e-9);
  ExpectNear(r.frame.Y, {0, 0, 1}, 1e-15);
  ExpectNear(r.frame.X, d, 1e-15);
  ExpectOrthonormal(r.frame);
  const double s = std::sin(a);
  const CVec2<double> corners[4] = {
      {1500 / s, 0}, {-1500 / s, 0}, {-500 / s, -1000}, {500 / s, -1000}};
  ExpectCorners(r, corners, 1e-9);
  EXPECT_EQ(r.curveStart, p);
  EXPECT_EQ(r.curveEnd, q);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrossingRecord,
                         ::testing::Values(CrossingCase{"RightAngle", 90, false},
                                           CrossingCase{"RightAngleReversed", 90, true},
                                           CrossingCase{"Sixty", 60, false},
                                           CrossingCase{"SixtyReversed", 60, true},
                                           CrossingCase{"HundredTwenty", 120, false}),
                         [](const ::testing::TestParamInfo<CrossingCase>& info) {
                           return std::string(info.param.name);
                         });

// An edge rising across the ditch: the widths are horizontal widths, so those along the edge grow
// by 1 / cos of its rise; the bottom lies depth below along the faces' mean normal.
TEST(CrossingRecords, ARisingEdgeGivesHorizontalWidths) {
  const double rise = 0.3;  // radians
  const CVec3<double> d{0, std::cos(rise), std::sin(rise)};
  const CLine3d edge(CVec3<double>{5000, 0, 0} - d * 2000.0,
                     CVec3<double>{5000, 0, 0} + d * 2000.0);
  const CPlane slope({0, 0, 0}, {1, 0, 0}, d, {-1e6, 1e6}, {-1e6, 1e6});
  DitchSectionRecord r;
  ASSERT_TRUE(MakeCrossingRecord(RoadCrossing(), r, 2000, edge, &slope, &slope));
  ExpectNear(r.frame.X, d, 1e-15);
  ExpectNear(r.frame.Y, {0, -std::sin(rise), std::cos(rise)}, 1e-15);
  const double c = std::cos(rise);
  const CVec2<double> corners[4] = {
      {1500 / c, 0}, {-1500 / c, 0}, {-500 / c, -1000}, {500 / c, -1000}};
  ExpectCorners(r, corners, 1e-9);
  // Corner 0 lies 1500 to the left of the centre line.
  EXPECT_NEAR(r.Corner(0).y, 1500, 1e-9);
}

// No width across the ditch (an edge along it, or straight up), and an edge without faces, give
// no record and leave the record as it was.
TEST(CrossingRecords, NoRecordWithoutAWidthAcrossTheDitchOrWithoutFaces) {
  struct Case {
    const char* name;
    CVec3<double> p, q;
    bool faces;
  };
  const Case cases[] = {{"AlongTheDitch", {4000, 0, 0}, {6000, 0, 0}, true},
                        {"AlmostAlong", {4000, -1e-9, 0}, {6000, 1e-9, 0}, true},
                        {"StraightUp", {5000, 0, -100}, {5000, 0, 100}, true},
                        {"NoFaces", {5000, -1500, 0}, {5000, 1500, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CLine3d edge(c.p, c.q);
    DitchSectionRecord r = test::VerticalSection({1, 2, 3});
    const DitchSectionRecord before = r;
    const CSurface* face = c.faces ? &kFlat : nullptr;
    EXPECT_FALSE(MakeCrossingRecord(RoadCrossing(), r, edge.GetNearestT({5000, 0, 0}, 1e-9), edge,
                                    face, face));
    EXPECT_EQ(r.frame.origin, before.frame.origin);
    EXPECT_EQ(r.corners[0], before.corners[0]);
  }
}

// A cubic in the ground plane that crosses the centre line three times: the first two crossings
// give records, the third is left out.
TEST(CrossingRecords, ACurvedEdgeGivesAtMostTwoRecords) {
  const std::vector<NurbsCtrlPt3d> points = {
      {4000, -1000, 0, 1}, {5000, 3000, 0, 1}, {6000, -3000, 0, 1}, {7000, 1000, 0, 1}};
  const CNurbsCurve3d s(3, points, {0, 0, 0, 0, 1, 1, 1, 1});
  const CPlane centre({0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {-1e5, 1e5}, {-1e5, 1e5});
  DitchSectionRow out;
  ASSERT_TRUE(BuildCrossingRecords(RoadCrossing(), centre, s, &kFlat, &kFlat, out));
  ASSERT_EQ(out.size(), 2u);
  for (const DitchSectionRecord& r : out) {
    EXPECT_NEAR(r.frame.origin.y, 0, 1e-6);
    ExpectNear(r.frame.Y, {0, 0, 1}, 1e-12);
    ExpectOrthonormal(r.frame);
    // X along the tangent, turned to the left of the ditch.
    EXPECT_GT(r.frame.X.y, 0);
  }
  EXPECT_NE(out[0].frame.origin.x, out[1].frame.origin.x);
  // A line that misses the plane.
  const CLine3d away({4000, 100, 0}, {5000, 3000, 0});
  EXPECT_FALSE(BuildCrossingRecords(RoadCrossing(), centre, away, &kFlat, &kFlat, out));
  EXPECT_EQ(out.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// One record per plan position

struct ReplaceCase {
  const char* name;
  double zNew;           // the old record lies at 0
  CVec2<double> across;  // the new record's cross axis in plan (the old one's: (0, 1))
  bool replaces;
};

class CrossingAtAStation : public ::testing::TestWithParam<ReplaceCase> {};

// A straight edge's record at the top mid-point of an earlier one: the lower one stays; at
// heights within 0.1 the new one takes the place of the old only when its cross axis is not
// further from perpendicular to the segment.
TEST_P(CrossingAtAStation, KeepsTheLowerOrTheSquarerRecord) {
  const ReplaceCase& c = GetParam();
  SectionPointBuckets buckets(kTolerance);
  DitchSectionRow list;
  AddCrossingRecord(buckets, list, test::VerticalSection({5000, 0, 0}), {1, 0});
  DitchSectionRecord r = test::VerticalSection({5000.004, 0.003, c.zNew}, c.across);
  r.fixed = true;
  AddCrossingRecord(buckets, list, r, {1, 0});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].frame.origin.z, c.replaces ? c.zNew : 0.0);
  // The position stays taken by one entry.
  int nearest = -1;
  EXPECT_TRUE(FindPointsNearInBuckets(buckets, buckets.Key({5000, 0}), {5000, 0}, nearest));
  EXPECT_EQ(buckets.NearEntries(buckets.Key({5000, 0}), {5000, 0}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrossingAtAStation,
    ::testing::Values(ReplaceCase{"HigherIsDropped", 5, {0, 1}, false},
                      ReplaceCase{"EqualHeightIsDropped", 0, {0, 1}, false},
                      ReplaceCase{"LowerReplaces", -5, {1, 2}, true},
                      ReplaceCase{"SlightlyLowerAndSquareReplaces", -0.05, {0, 1}, true},
                      ReplaceCase{"SlightlyLowerButSlantedIsDropped", -0.05, {1, 2}, false},
                      ReplaceCase{"SlightlyLowerTurnedOverReplaces", -0.05, {0, -1}, true},
                      ReplaceCase{"TooMuchLowerReplacesEvenSlanted", -0.2, {1, 1}, true}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.name); });

// The old record slanted and the new one as slanted or squarer: within 0.1 the new one replaces it.
TEST(CrossingAtAStation, ASlantedOldRecordGivesWayToASquarerOne) {
  for (double newAngle : {60.0, 75.0}) {
    SCOPED_TRACE(newAngle);
    SectionPointBuckets buckets(kTolerance);
    DitchSectionRow list;
    const double a = 60 * kPi / 180, b = newAngle * kPi / 180;
    AddCrossingRecord(buckets, list, test::VerticalSection({0, 0, 0}, {std::cos(a), std::sin(a)}),
                      {1, 0});
    AddCrossingRecord(buckets, list,
                      test::VerticalSection({0, 0, -0.05}, {std::cos(b), std::sin(b)}), {1, 0});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].frame.origin.z, -0.05);
  }
}

TEST(CrossingAtAStation, OtherEdgesKeepTheFirstRecord) {
  SectionPointBuckets buckets(kTolerance);
  DitchSectionRow list;
  AddRecordUnlessNear(buckets, list, test::VerticalSection({5000, 0, 0}));
  AddRecordUnlessNear(buckets, list, test::VerticalSection({5000.005, 0, -50}));
  AddRecordUnlessNear(buckets, list, test::VerticalSection({5000.02, 0, -50}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].frame.origin.z, 0);
}

// ---------------------------------------------------------------------------------------------
// Gathering over a ground

// The main road over a ground piece, which stands for the clipped ground, with the call's
// operator, centre plane and buckets.
class Gathering {
 public:
  explicit Gathering(CBrepBody* ground, double sampleStep = 1000)
      : m_ground(ground), m_buckets(kTolerance), m_op(true, true, true, true) {
    m_op.SetDistEpsilon(kTolerance);
    const CBox3<double> box = m_ground->Box();
    const double diag = box.Diagonal();
    m_centre.reset(new CPlane({box.Center().x, 0, box.Center().z}, {1, 0, 0}, {0, 0, -1},
                              {-diag, diag}, {-diag, diag}));
    m_context.clipped = m_ground.get();
    m_context.centre = m_centre.get();
    m_context.op = &m_op;
    m_context.crossing = RoadCrossing();
    m_context.buckets = &m_buckets;
    m_context.groundBox = box;
    m_context.diag = diag;
    m_context.end = MainRoad().end;
    m_context.sampleStep = sampleStep;
  }

  GatheringContext& Context() { return m_context; }
  SectionPointBuckets& Buckets() { return m_buckets; }
  CBooleanOperate& Op() { return m_op; }
  const CBrepBody& Ground() const { return *m_ground; }
  // The part of the ground behind the centre plane (to the right of the ditch), or null.
  CBrepBody* Half() {
    CBrepBody* half = nullptr;
    m_op.SplitNegativeShell(m_centre.get(), m_ground.get(), &half, 1);
    return half;
  }
  ProfileContext Profiles(const CBrepBody* half) const {
    return {half, m_context.Axis(), kTolerance};
  }

 private:
  Owned<CBrepBody> m_ground;
  SectionPointBuckets m_buckets;
  CBooleanOperate m_op;
  std::unique_ptr<CPlane> m_centre;
  GatheringContext m_context;
};

std::vector<double> OriginXs(const DitchSectionRow& list) {
  std::vector<double> xs;
  for (const DitchSectionRecord& r : list) xs.push_back(r.frame.origin.x);
  return xs;
}

const CVec2<double> kNominal[4] = {{1500, 0}, {-1500, 0}, {-500, -1000}, {500, -1000}};

// The strip's ground in three faces: records at the two inner edges and at both ends, none at
// the long sides.
TEST(GatherCrossingRecords, TakesEveryEdgeAcrossTheCentreLine) {
  Gathering g(test::GridGround({0, 3000, 6000, 10000}, {-1500, 1500}));
  DitchSectionRow list;
  GatherCrossingRecords(g.Context(), list);
  std::vector<double> xs = OriginXs(list);  // in the ground's edge order
  std::sort(xs.begin(), xs.end());
  ASSERT_EQ(xs, (std::vector<double>{0, 3000, 6000, 10000}));
  for (const DitchSectionRecord& r : list) {
    EXPECT_TRUE(r.fixed);
    EXPECT_NEAR(r.frame.origin.y, 0, 1e-9);
    ExpectNear(r.frame.Y, {0, 0, 1}, 1e-15);
    ExpectCorners(r, kNominal, 1e-9);
  }
  // Gathering again adds nothing: every station is taken.
  GatherCrossingRecords(g.Context(), list);
  EXPECT_EQ(list.size(), 4u);
}

// Edges that lie wholly to one side of the centre line give nothing, however wide they are;
// edges that reach it give their records.
TEST(GatherCrossingRecords, EdgesOnOneSideGiveNothing) {
  for (double from : {100.0, 0.0, -100.0}) {
    SCOPED_TRACE(from);
    Gathering g(test::GridGround({0, 5000, 10000}, {from, 3000}));
    DitchSectionRow list;
    GatherCrossingRecords(g.Context(), list);
    EXPECT_EQ(list.size(), from > 0 ? 0u : 3u);
  }
}

// The ground cut along the centre line: the profile curves are its edges in the cut, each with
// the surface of the ground face.
TEST(CollectProfileCurves, TakesTheGroundFacesEdgesInTheCut) {
  Gathering g(test::GridGround({0, 5000, 10000}, {-1500, 1500}));
  Owned<CBrepBody> half(g.Half());
  ASSERT_TRUE(half);
  std::vector<ProfileCurve> profiles;
  CollectProfileCurves(g.Profiles(half.get()), profiles);
  ASSERT_EQ(profiles.size(), 2u);
  double length = 0;
  for (const ProfileCurve& p : profiles) {
    EXPECT_NEAR(p.curve->StartPoint().y, 0, 1e-9);
    EXPECT_NEAR(p.curve->EndPoint().y, 0, 1e-9);
    ASSERT_TRUE(p.surface);
    ExpectNear(p.surface->GetNormal(0, 0) * (p.surface->GetNormal(0, 0).z < 0 ? -1.0 : 1.0),
               {0, 0, 1}, 1e-12);
    length += p.curve->Length();
  }
  EXPECT_NEAR(length, 10000, 1e-6);
}

// A solid cut along the centre line: the edges between the vertical cut face and the box's
// vertical ends are left out, the top and bottom edges are kept with the top and bottom faces.
TEST(CollectProfileCurves, LeavesOutEdgesBetweenVerticalFaces) {
  CBrepBody* box = test::BoxBody(10000, 3000, 1000);
  box->Translate({0, -1500, -1000});
  Gathering g(box);
  Owned<CBrepBody> half(g.Half());
  ASSERT_TRUE(half);
  std::vector<ProfileCurve> profiles;
  CollectProfileCurves(g.Profiles(half.get()), profiles);
  ASSERT_EQ(profiles.size(), 2u);
  for (const ProfileCurve& p : profiles) {
    const double z = p.curve->StartPoint().z;
    EXPECT_NEAR(p.curve->EndPoint().z, z, 1e-9);
    EXPECT_NEAR(std::fabs(p.surface->GetNormal(0, 0).z), 1, 1e-12);
    EXPECT_NEAR(std::fabs(p.curve->EndPoint().x - p.curve->StartPoint().x), 10000, 1e-6);
  }
}

struct SegmentCase {
  const char* name;
  bool straight;
  double chord;
  double step;
  int count;
};

class ProfileSegments : public ::testing::TestWithParam<SegmentCase> {};

// An arc in the vertical plane y = 0 bulging 3 up over its chord, or a line.
CCurve3d* ProfileCurveOf(bool straight, double chord, double x0 = 5000) {
  if (straight) return new CLine3d({x0, 0, 0}, {x0 + chord, 0, 0});
  if (chord == 0) {
    const CArc2d circle({x0, 100}, 100, 0, kTwoPi);
    return new CArc3d({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &circle);
  }
  const CArc2d arc({x0, 0}, {x0 + chord, 0}, {x0 + chord / 2, 3});
  return new CArc3d({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, &arc);
}

// A sample count that cannot be used (a step that is not positive and finite, a curve whose ends
// meet) skips the curve instead of an endless or NaN count.
TEST_P(ProfileSegments, FollowTheChordAndTheStep) {
  const SegmentCase& c = GetParam();
  Owned<CCurve3d> curve(ProfileCurveOf(c.straight, c.chord));
  EXPECT_EQ(ProfileSegmentCount(*curve, c.step), c.count);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, ProfileSegments,
                         ::testing::Values(SegmentCase{"Straight", true, 25, 10, 1},
                                           SegmentCase{"StraightWithoutStep", true, 25, 0, 1},
                                           SegmentCase{"Curved", false, 25, 10, 3},
                                           SegmentCase{"CurvedExact", false, 30, 10, 3},
                                           SegmentCase{"CurvedShort", false, 5, 10, 1},
                                           SegmentCase{"ZeroStep", false, 25, 0, -1},
                                           SegmentCase{"NegativeStep", false, 25, -10, -1},
                                           SegmentCase{"NaNStep", false, 25, kNaN, -1},
                                           SegmentCase{"InfiniteStep", false, 25, kInf, -1},
                                           SegmentCase{"TinyStep", false, 25, 1e-300, -1},
                                           SegmentCase{"ClosedCurve", false, 0, 10, -1}),
                         [](const ::testing::TestParamInfo<SegmentCase>& info) {
                           return std::string(info.param.name);
                         });

// The strip's flat ground and a profile curve along the centre line: a straight curve gives its
// two ends, both fixed; each record is the nominal vertical trapezoid across the ditch.
TEST(GatherStationRecords, AStraightProfileGivesItsTwoEndsFixed) {
  Gathering g(test::GridGround({0, 10000}, {-1500, 1500}));
  Owned<CCurve3d> line(ProfileCurveOf(true, 8000, 1000));
  DitchSectionRow list;
  GatherStationRecords(g.Context(), {{line.get(), &kFlat}}, list);
  ASSERT_EQ(OriginXs(list), (std::vector<double>{1000, 9000}));
  for (const DitchSectionRecord& r : list) {
    EXPECT_TRUE(r.fixed);
    ExpectNear(r.frame.X, {0, 1, 0}, 1e-12);
    ExpectNear(r.frame.Y, {0, 0, 1}, 1e-12);
    ExpectNear(r.frame.Z, {1, 0, 0}, 1e-12);
    ExpectCorners(r, kNominal, 1e-9);
    EXPECT_EQ(r.curveStart, line->StartPoint());
    EXPECT_EQ(r.curveEnd, line->EndPoint());
  }
  // A profile without its ground surface is left out.
  Gathering again(test::GridGround({0, 10000}, {-1500, 1500}));
  DitchSectionRow none;
  GatherStationRecords(again.Context(), {{line.get(), nullptr}}, none);
  EXPECT_TRUE(none.empty());
}

// A curved profile of chord 25 with a step of 10: three segments, four samples, the ends fixed.
TEST(GatherStationRecords, ACurvedProfileIsSampledByTheStep) {
  Gathering g(test::GridGround({0, 10000}, {-1500, 1500}), 10);
  Owned<CCurve3d> arc(ProfileCurveOf(false, 25));
  DitchSectionRow list;
  GatherStationRecords(g.Context(), {{arc.get(), &kFlat}}, list);
  ASSERT_EQ(list.size(), 4u);
  const bool fixed[4] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].fixed, fixed[i]) << i;
    ExpectNear(list[i].frame.origin,
               arc->GetPoint(arc->StartT() + i * (arc->EndT() - arc->StartT()) / 3), 1e-9);
    ExpectCorners(list[i], kNominal, 1e-9);
  }
  // The step cannot sample the curve: no record.
  for (double step : {0.0, -10.0, kNaN}) {
    g.Context().sampleStep = step;
    DitchSectionRow none;
    GatherStationRecords(g.Context(), {{arc.get(), &kFlat}}, none);
    EXPECT_TRUE(none.empty()) << step;
  }
}

// A sample at a station taken before (0.005 away with tolerance 0.0001) is skipped before any
// section is made: the operator the section would be split on is not even set.
TEST(GatherStationRecords, ASampleNearAnEarlierStationIsSkipped) {
  Gathering g(test::GridGround({0, 10000}, {-1500, 1500}));
  Owned<CCurve3d> line(ProfileCurveOf(true, 8000, 1000));
  SectionPointBuckets& buckets = g.Buckets();
  for (const CVec2<double>& p : {CVec2<double>{1000.005, 0}, CVec2<double>{9000, -0.004}})
    buckets.Insert(buckets.Key(p), SectionBucketEntry{0, p.x, p.y});
  g.Context().op = nullptr;
  DitchSectionRow list;
  GatherStationRecords(g.Context(), {{line.get(), &kFlat}}, list);
  EXPECT_TRUE(list.empty());
}

// A profile handed over with a vertical surface: the section plane is horizontal, the corners
// cannot slide along the segment onto it (the unset point) and no record is made.
TEST(GatherStationRecords, NoRecordWhoseCornersCannotBePlaced) {
  Gathering g(test::GridGround({0, 10000}, {-1500, 1500}));
  Owned<CCurve3d> line(ProfileCurveOf(true, 8000, 1000));
  const CPlane wall({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1e6, 1e6}, {-1e6, 1e6});
  DitchSectionRow list;
  GatherStationRecords(g.Context(), {{line.get(), &wall}}, list);
  EXPECT_TRUE(list.empty());
  // The samples' stations are taken all the same.
  EXPECT_EQ(g.Buckets().NearEntries(g.Buckets().Key({1000, 0}), {1000, 0}).size(), 1u);
}

// The crest ground: the rulings across the ditch give records tilted with the cylinder, and the
// profile arcs give records at their inner samples (their ends are taken by the rulings).
TEST(GatherStationRecords, OnACrestTheSectionsFollowTheGround) {
  Gathering g(test::CrestGround(), 2000);
  DitchSectionRow list;
  GatherCrossingRecords(g.Context(), list);
  ASSERT_EQ(OriginXs(list).size(), 3u);
  for (const DitchSectionRecord& r : list) {
    const CVec3<double> axisPoint{0, r.frame.origin.y, -200000};
    CVec3<double> normal = r.frame.origin - axisPoint;
    normal = normal * (1 / normal.Length());
    ExpectNear(r.frame.Y, normal, 1e-6);
    ExpectCorners(r, kNominal, 1e-6);
  }

  Owned<CBrepBody> half(g.Half());
  ASSERT_TRUE(half);
  std::vector<ProfileCurve> profiles;
  CollectProfileCurves(g.Profiles(half.get()), profiles);
  ASSERT_EQ(profiles.size(), 2u);
  const size_t crossings = list.size();
  GatherStationRecords(g.Context(), profiles, list);
  // Chords of 7000 at a step of 2000: four segments each, the ends at the rulings.
  ASSERT_EQ(list.size(), crossings + 6);
  for (size_t i = crossings; i < list.size(); ++i) {
    const DitchSectionRecord& r = list[i];
    SCOPED_TRACE(r.frame.origin.x);
    EXPECT_FALSE(r.fixed);
    ExpectOrthonormal(r.frame);
    ExpectNear(r.frame.X, {0, 1, 0}, 1e-9);
    // Y is the ground's normal; the top corners lie on the ground line across the ditch, the
    // bottom ones depth straight below the points of the section plane at their offsets.
    const CVec3<double> axisPoint{0, 0, -200000};
    CVec3<double> normal = r.frame.origin - axisPoint;
    ExpectNear(r.frame.Y, normal * (1 / normal.Length()), 1e-9);
    EXPECT_NEAR(r.corners[0].x, 1500, 1e-6);
    EXPECT_NEAR(r.corners[0].y, 0, 1e-6);
    for (int k : {2, 3}) {
      const CVec3<double> bottom = r.Corner(k);
      EXPECT_NEAR(bottom.z, r.frame.origin.z - 1000, 1e-6);
      EXPECT_NEAR((bottom - r.frame.origin) * r.frame.Z, 0, 1e-6);
      EXPECT_NEAR(std::fabs(bottom.y), 500, 1e-6);
    }
  }
}

}  // namespace
}  // namespace ormo
