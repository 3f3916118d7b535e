#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/earthwork_engine.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

constexpr double kDeg = kPi / 180;

// A horizontal one-face shell on z = 0 over the counter-clockwise plan outline, facing up.
CBrepBody* FlatFace(const std::vector<CVec2<double>>& outline) {
  std::vector<CVec3<double>> v;
  std::vector<int> loop;
  for (const CVec2<double>& p : outline) {
    loop.push_back(static_cast<int>(v.size()));
    v.push_back({p.x, p.y, 0});
  }
  CBrepBody* face = test::BuildPlanarBody(v, {{loop}});
  face->SetIsShell(true);
  return face;
}

// The outline with the edges `kept` (edge i runs from corner i to corner i + 1) moved to their
// left by offset and joined where consecutive kept edges' lines meet: the offset of a convex
// outline whose other edges have vanished.
std::vector<CVec2<double>> MovedOutline(const std::vector<CVec2<double>>& outline,
                                        const std::vector<int>& kept, double offset) {
  const int n = static_cast<int>(outline.size());
  struct Line {
    CVec2<double> p, t;
  };
  std::vector<Line> lines;
  for (int i : kept) {
    CVec2<double> t = outline[(i + 1) % n] - outline[i];
    t = t * (1 / t.Length());
    lines.push_back({outline[i] + CVec2<double>{-t.y, t.x} * offset, t});
  }
  std::vector<CVec2<double>> corners;
  for (size_t k = 0; k < lines.size(); ++k) {
    const Line& a = lines[(k + lines.size() - 1) % lines.size()];
    const Line& b = lines[k];
    // a.p + s a.t = b.p + r b.t
    const CVec2<double> w = b.p - a.p;
    const double s = (w.x * b.t.y - w.y * b.t.x) / (a.t.x * b.t.y - a.t.y * b.t.x);
    corners.push_back(a.p + a.t * s);
  }
  return corners;
}

// The volume between the moved outlines at fractions t0 and t1 (depths d t0 and d t1) whose
// kept edges move by a: planar sides between parallel caps, a prismatoid whose middle section
// is the outline at the middle fraction.
double BridgeVolume(const std::vector<CVec2<double>>& outline, const std::vector<int>& kept,
                    double a, double t0, double t1, double d) {
  auto area = [&](double t) { return test::ShoelaceArea(MovedOutline(outline, kept, a * t)); };
  return (t1 - t0) * d / 6 * (area(t0) + area(t1) + 4 * area((t0 + t1) / 2));
}

// ---------------------------------------------------------------------------------------------
// The stepped slab

struct SteppedCase {
  const char* name;
  std::vector<CVec2<double>> outline;  // counter-clockwise, mm
  double a;                            // every edge's distance (inwards), mm
  double event;                        // the fraction where the outline changes
  std::vector<int> keptAfter;          // the edges left after it (none: it has vanished)
  bool mirrored;                       // the face's surface normal down, its sense false
  OffsetMode mode;
};

// A square of 1000 vanishing at 1000 / 2 / 625 = 0.8.
const std::vector<CVec2<double>> kSquare = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
// A trapezoid whose short side (100, base angles 60 degrees) shrinks by 2 a tan(30 degrees) per
// unit of t and vanishes at 100 / (2 a tan(30 degrees)).
const std::vector<CVec2<double>> kTrapezoid = {
    {-1000, 0}, {1000, 0}, {50, 950 * std::tan(60 * kDeg)}, {-50, 950 * std::tan(60 * kDeg)}};
const double kTrapezoidA = 200 * std::tan(30 * kDeg);
const double kTrapezoidEvent = 100 / (2 * kTrapezoidA * std::tan(30 * kDeg));

class SteppedSlab : public ::testing::TestWithParam<SteppedCase> {};

TEST_P(SteppedSlab, StagesLieAtTheirFractionsOfTheDistance) {
  const SteppedCase& c = GetParam();
  const double d = 200;
  Owned<CBrepBody> face(FlatFace(c.outline));
  if (c.mirrored) test::MirrorInY(face.get());
  const CFace& f = *face->GetFace(0);
  ASSERT_EQ(f.GetSameDir(), !c.mirrored);
  Owned<CPolygon> polygon(f.CreateFacePolygon());
  const std::vector<double> distances(polygon->CoedgeCount(), c.a);

  // Where the kernel brackets the event.
  std::vector<COffsetInterval*> intervals;
  CPolygon* final = StepOffset_A(polygon.get(), distances, intervals, 0.05);
  ASSERT_EQ(intervals.size(), 1u);
  const double s = intervals[0]->Start(), e = intervals[0]->End();
  const bool vanished = intervals[0]->EndPolygon()->IsEmpty();
  CleanupOffsetIntervals(intervals, final);
  ASSERT_LT(s, c.event);
  ASSERT_GT(e, c.event);
  ASSERT_EQ(vanished, c.keptAfter.empty());

  // A bridge down to the interval; then, unless the face has vanished, the prism of its end
  // polygon across it and a bridge from it to the full offset.
  std::vector<int> all;
  for (size_t i = 0; i < c.outline.size(); ++i) all.push_back(static_cast<int>(i));
  double volume = BridgeVolume(c.outline, all, c.a, 0, s, d);
  double low = -d * s;
  if (!vanished) {
    volume += test::ShoelaceArea(MovedOutline(c.outline, c.keptAfter, c.a * e)) * (e - s) * d;
    volume += BridgeVolume(c.outline, c.keptAfter, c.a, e, 1, d);
    low = -d;
  }
  Owned<CBody> slab(StepOffsetFacePiece(polygon.get(), distances, d, f, 5000, c.mode));
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), volume, -1));
  // Every stage hangs below the face, whichever way its surface faces.
  ASSERT_NE(slab, nullptr);
  EXPECT_NEAR(slab->Box().min.z, low, 1e-6);
  EXPECT_NEAR(slab->Box().max.z, 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, SteppedSlab,
    ::testing::Values(
        SteppedCase{"SquareVanishes", kSquare, 625, 0.8, {}, false, OffsetMode::kBody},
        SteppedCase{"SquareVanishesNormalDown", kSquare, 625, 0.8, {}, true, OffsetMode::kBody},
        SteppedCase{"SquareVanishesLenient", kSquare, 625, 0.8, {}, false, OffsetMode::kFace},
        SteppedCase{"ShortSideVanishes",
                    kTrapezoid,
                    kTrapezoidA,
                    kTrapezoidEvent,
                    {0, 1, 3},
                    false,
                    OffsetMode::kBody},
        SteppedCase{"ShortSideVanishesNormalDown",
                    kTrapezoid,
                    kTrapezoidA,
                    kTrapezoidEvent,
                    {0, 1, 3},
                    true,
                    OffsetMode::kBody},
        SteppedCase{"ShortSideVanishesLenient",
                    kTrapezoid,
                    kTrapezoidA,
                    kTrapezoidEvent,
                    {0, 1, 3},
                    false,
                    OffsetMode::kFace}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SteppedSlab, AFaceThatSplitsTakesTheSteppedRoute) {
  // The top of a hip on a bow-shaped outline: its two reflex corners face each other across a
  // neck 400 wide. Against the 60-degree hip faces every edge moves in by a = d tan(30 degrees);
  // each reflex corner moves 1.0198 a across the neck, so the neck closes at t = 200 / (1.0198
  // a) and the face parts into two triangles. The moved face is not one outline with holes, so
  // the slab is built over the stepped offset: a bridge down to the interval, the prisms of the
  // two triangles across it and a bridge from each down to the full offset.
  const double d = 400, a = d * std::tan(30 * kDeg);
  const std::vector<CVec2<double>> bow = {{0, 0},       {1500, 300}, {3000, 0},
                                          {3000, 1000}, {1500, 700}, {0, 1000}};
  Owned<CBrepBody> hip(test::HipBody(bow, 1000, 60 * kDeg));
  Owned<CPolygon> polygon(hip->GetFace(0)->CreateFacePolygon());
  std::vector<double> distances;
  ASSERT_TRUE(OffsetCoedgeDistances(*hip, *hip->GetFace(0), d, OffsetMode::kFace, distances));
  for (double distance : distances) ASSERT_NEAR(distance, a, 1e-9);
  std::vector<COffsetInterval*> intervals;
  CPolygon* final = StepOffset_A(polygon.get(), distances, intervals, 0.05);
  ASSERT_EQ(intervals.size(), 1u);
  ASSERT_EQ(intervals[0]->EndPolygon()->LoopCount(), 2);
  const double s = intervals[0]->Start(), e = intervals[0]->End();
  CleanupOffsetIntervals(intervals, final);
  ASSERT_LT(s, 200 / (1.0198 * a));
  ASSERT_GT(e, 200 / (1.0198 * a));

  // The face's own loop runs from the corner it was built from: edge i from corner i.
  double volume = BridgeVolume(bow, {0, 1, 2, 3, 4, 5}, a, 0, s, d);
  for (const std::vector<int>& piece : {std::vector<int>{0, 4, 5}, std::vector<int>{1, 2, 3}}) {
    volume += test::ShoelaceArea(MovedOutline(bow, piece, a * e)) * (e - s) * d;
    volume += BridgeVolume(bow, piece, a, e, 1, d);
  }
  GArchiBodyBuilder builder;
  Owned<CBody> slab(OffsetOneFace(builder, hip.get(), 0, d));
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), volume, -1));
  ASSERT_NE(slab, nullptr);
  EXPECT_NEAR(slab->Box().min.z, 1000 - d, 1e-6);
}

TEST(SteppedSlabInput, NoIntervalsGiveNoSlab) {
  // Distances that never change the outline: the stepped offset has no interval, so no piece.
  Owned<CBrepBody> face(FlatFace(kSquare));
  Owned<CPolygon> polygon(face->GetFace(0)->CreateFacePolygon());
  for (const OffsetMode mode : {OffsetMode::kBody, OffsetMode::kFace}) {
    EXPECT_EQ(StepOffsetFacePiece(polygon.get(), {0, 0, 0, 0}, 200, *face->GetFace(0), 5000, mode),
              nullptr);
    EXPECT_EQ(
        StepOffsetFacePiece(polygon.get(), {50, 50, 50, 50}, 200, *face->GetFace(0), 5000, mode),
        nullptr);
  }
  // Distances the offset refuses (one too few): no intervals either.
  EXPECT_EQ(StepOffsetFacePiece(polygon.get(), {625, 625, 625}, 200, *face->GetFace(0), 5000,
                                OffsetMode::kBody),
            nullptr);
  EXPECT_EQ(StepOffsetFacePiece(nullptr, {}, 200, *face->GetFace(0), 5000, OffsetMode::kBody),
            nullptr);
}

TEST(SteppedSlabInput, AGapOfNoHeightGetsNoBridge) {
  // Collinear edges with different distances part at t = 0+: the first interval starts at 0
  // with the face's own polygon, and nothing lies between the face and that interval.
  Owned<CBrepBody> face(FlatFace({{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}));
  Owned<CPolygon> polygon(face->GetFace(0)->CreateFacePolygon());
  std::vector<double> distances(5, 0.0);
  const CLoop* loop = polygon->GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CVec2<double> p = loop->GetCurve(k)->StartPoint(), q = loop->GetCurve(k)->EndPoint();
    if (p.y == 0 && q.y == 0 && std::min(p.x, q.x) >= 500) distances[k] = 100;
  }
  std::vector<COffsetInterval*> intervals;
  CPolygon* final = StepOffset_A(polygon.get(), distances, intervals, 0.05);
  ASSERT_EQ(intervals.size(), 1u);
  EXPECT_EQ(intervals[0]->Start(), 0.0);
  const double e = intervals[0]->End();
  CleanupOffsetIntervals(intervals, final);
  const double d = 200;
  Owned<CBody> slab(
      StepOffsetFacePiece(polygon.get(), distances, d, *face->GetFace(0), 5000, OffsetMode::kBody));
  // The half edge moves in by 100 t: the section's area is linear in t. The prism of the end
  // polygon across [0, e], then the bridge down to the full offset.
  auto area = [](double t) { return 1000.0 * 1000 - 500 * 100 * t; };
  EXPECT_TRUE(
      test::IsDitchSolid(slab.get(), area(e) * e * d + area((1 + e) / 2) * (1 - e) * d, -1));
}

}  // namespace
}  // namespace ormo
