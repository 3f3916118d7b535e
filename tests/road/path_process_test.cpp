#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/road.h"
#include "road/road_fixtures.h"
#include "road/road_internal.h"
#include "support/checks.h"

namespace ormo {
namespace {

using test::kRoadWidth;
using test::OwnedPath;
using test::SectionFrame;
using test::SpineHolder;
using Vec3 = CVec3<double>;


struct PathCase {
  const char* name;
  void (*build)(OwnedPath&);
  double startSkew;  // radians, of the start section against the path's start tangent
  bool ok;
  std::vector<int> types;       // one per spine piece: the piece count and their kinds
  std::vector<double> lengths;  // per piece, closed form (empty: not checked)
  std::vector<Vec3> joints;     // where consecutive pieces meet (empty: not checked)
};

// The largest turn (radians) of the tangent across an interior knot: 0 for a tangent-continuous
// curve.
double LargestKink(const CNurbsCurve3d& curve) {
  const double delta = 1e-9 * (curve.EndT() - curve.StartT());
  double kink = 0;
  for (double u : curve.Knots()) {
    if (!(u > curve.StartT() + delta && u < curve.EndT() - delta)) continue;
    Vec3 a = curve.GetFirstDer(u - delta), b = curve.GetFirstDer(u + delta);
    const double c = (a * b) / (a.Length() * b.Length());
    kink = std::max(kink, std::acos(std::min(1.0, c)));
  }
  return kink;
}

// Sections of the road's width, frames across the path's ends (the start one skewed), the
// parameters as the road builders derive them.
struct PathRun {
  explicit PathRun(const PathCase& c) {
    c.build(path);
    const CCurve3d* first = path.curves.front();
    const CCurve3d* last = path.curves.back();
    startFrame = SectionFrame(first->StartPoint(), first->StartVt(), c.startSkew);
    endFrame = SectionFrame(last->EndPoint(), last->EndVt());
    EXPECT_TRUE(InitRoadParams(start.get(), end.get(), startFrame, endFrame, path.curves, params));
  }
  test::Owned<CPolygon> start = test::RoadSection();
  test::Owned<CPolygon> end = test::RoadSection();
  OwnedPath path;
  CCoord3<double> startFrame, endFrame;
  RoadParams params;
};

class ProcessPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProcessPathTest, Spine) {
  const PathCase& c = GetParam();
  PathRun run(c);
  const auto before = test::Snapshot(run.path.curves);
  SpineHolder spine;
  ASSERT_EQ(ProcessPath(run.path.curves, run.params, spine.curves), c.ok);
  EXPECT_TRUE(test::Snapshot(run.path.curves) == before) << "the path was changed";
  if (!c.ok) {
    EXPECT_TRUE(spine.curves.empty());
    return;
  }
  ASSERT_EQ(spine.curves.size(), c.types.size());
  for (size_t k = 0; k < spine.curves.size(); ++k) {
    const CCurve3d* piece = spine.curves[k];
    ASSERT_TRUE(piece);
    for (const CCurve3d* own : run.path.curves) EXPECT_NE(piece, own) << "piece " << k;
    EXPECT_EQ(piece->Type(), c.types[k]) << "piece " << k;
    if (!c.lengths.empty()) {
      EXPECT_NEAR_REL(piece->Length(), c.lengths[k], 1e-6);
    }
    if (piece->Type() == kCurve3dNurbs) {
      EXPECT_LT(LargestKink(*static_cast<const CNurbsCurve3d*>(piece)), 1e-6) << "piece " << k;
    }
    if (k > 0) {
      const Vec3 gap = piece->StartPoint() - spine.curves[k - 1]->EndPoint();
      EXPECT_LT(gap.Length(), 1e-6) << "pieces " << k - 1 << " and " << k << " do not meet";
    }
    if (k > 0 && !c.joints.empty()) {
      EXPECT_LT((piece->StartPoint() - c.joints[k - 1]).Length(), 1e-6) << "joint " << k - 1;
    }
  }
}

void OneLine(OwnedPath& p) { test::AddPolyline(p, {{0, 0, 0}, {10000, 0, 0}}); }
void ShortLine(OwnedPath& p) { test::AddPolyline(p, {{0, 0, 0}, {10, 0, 0}}); }
// Centre at the origin, from (0, -1000) heading +X round to (1000, 0) heading +Y.
void QuarterArc(OwnedPath& p) { p.Add(test::HorizontalArc({0, 0, 0}, 1000, -kPi / 2, 0)); }
void TwoCollinear(OwnedPath& p) { test::AddPolyline(p, {{0, 0, 0}, {5000, 0, 0}, {10000, 0, 0}}); }
void ShortMiddle(OwnedPath& p) {
  test::AddPolyline(p, {{0, 0, 0}, {5000, 0, 0}, {5004, 0, 0}, {10004, 0, 0}});
}
void TwoShortMiddles(OwnedPath& p) {
  test::AddPolyline(p, {{0, 0, 0}, {5000, 0, 0}, {5004, 0, 0}, {5008, 0, 0}, {10008, 0, 0}});
}
void ShortFirst(OwnedPath& p) { test::AddPolyline(p, {{0, 0, 0}, {500, 0, 0}, {10000, 0, 0}}); }
// 500 along +X, then a right-angle turn to +Y.
void ShortFirstAtACorner(OwnedPath& p) {
  test::AddPolyline(p, {{0, 0, 0}, {500, 0, 0}, {500, 9500, 0}});
}
// An arc of radius 1000 between two straights, tangent at both joints.
void TightArcBetweenLines(OwnedPath& p) {
  test::AddPolyline(p, {{-5000, -1000, 0}, {0, -1000, 0}});
  p.Add(test::HorizontalArc({0, 0, 0}, 1000, -kPi / 2, 0));
  test::AddPolyline(p, {{1000, 0, 0}, {1000, 5000, 0}});
}
// A segment of no length: its neighbours meet a joint without a tangent.
void ZeroLengthMiddle(OwnedPath& p) {
  test::AddPolyline(p, {{0, 0, 0}, {5000, 0, 0}});
  p.Add(new CLine3d({5000, 0, 0}, {5000, 0, 0}));
  test::AddPolyline(p, {{5000, 0, 0}, {10000, 0, 0}});
}
void Reversal(OwnedPath& p) { test::AddPolyline(p, {{0, 0, 0}, {5000, 0, 0}, {0, 0, 0}}); }
// A straight NURBS of degree 4 before a short segment: bridging would have to lower it.
void QuarticBeforeShort(OwnedPath& p) {
  std::vector<NurbsCtrlPt3d> points;
  for (int i = 0; i <= 4; ++i) points.push_back({1250.0 * i, 0, 0, 1});
  p.Add(new CNurbsCurve3d(4, points, {0, 0, 0, 0, 0, 5000, 5000, 5000, 5000, 5000}));
  test::AddPolyline(p, {{5000, 0, 0}, {5004, 0, 0}, {10004, 0, 0}});
}

constexpr int kLine = kCurve3dLine;
constexpr int kNurbs = kCurve3dNurbs;
constexpr int kArc = kCurve3dArc;
const double kSkew = kPi / 6;  // sine 1/2

INSTANTIATE_TEST_SUITE_P(
    Paths, ProcessPathTest,
    ::testing::Values(
        // One curve between parallel section planes: a clone, however short.
        PathCase{"OneLine", OneLine, 0, true, {kLine}, {10000}, {}},
        PathCase{"ShortOneLine", ShortLine, 0, true, {kLine}, {10}, {}},
        // The start section's corners straddle the end plane: split at the middle. Each half
        // (250 pi) is first or last, so it is cloned, not bridged; its room at the middle joint
        // is 1500 / tan(pi/4) (half-angle pi/2 less the half's own turn pi/4), and it is
        // lengthened at its outer end by (0 + 1500) * 1.5 as a NURBS.
        PathCase{"QuarterArc",
                 QuarterArc,
                 0,
                 true,
                 {kNurbs, kNurbs},
                 {250 * kPi + 2250, 250 * kPi + 2250},
                 {{1000 * std::cos(kPi / 4), -1000 * std::sin(kPi / 4), 0}}},
        // A straight joint needs no room.
        PathCase{"TwoCollinearLines",
                 TwoCollinear,
                 0,
                 true,
                 {kLine, kLine},
                 {5000, 5000},
                 {{5000, 0, 0}}},
        // 4 < 0.006 w: the short segment and both neighbours become one cubic.
        PathCase{"ShortMiddleSegment", ShortMiddle, 0, true, {kNurbs}, {10004}, {}},
        PathCase{"TwoShortMiddleSegments", TwoShortMiddles, 0, true, {kNurbs}, {10008}, {}},
        // A first segment shorter than its end room (sine w/2 = 750) stays and is lengthened
        // at its start by (750 + 0) * 1.5.
        PathCase{"ShortFirstSegment",
                 ShortFirst,
                 kSkew,
                 true,
                 {kLine, kLine},
                 {500 + 1125, 9500},
                 {{500, 0, 0}}},
        // At a right-angle corner the room is 1500 / tan(pi/4): need (750 + 1500) * 1.5.
        PathCase{"ShortFirstSegmentAtACorner",
                 ShortFirstAtACorner,
                 kSkew,
                 true,
                 {kLine, kLine},
                 {500 + 3375, 9500},
                 {{500, 0, 0}}},
        // Curvature 1/1000 > 2/w, but arcs are never split for curvature.
        PathCase{"TightArcIsNotSplit",
                 TightArcBetweenLines,
                 0,
                 true,
                 {kLine, kArc, kLine},
                 {5000, 500 * kPi, 5000},
                 {{0, -1000, 0}, {1000, 0, 0}}},
        PathCase{"ReversalFails", Reversal, 0, false, {}, {}, {}},
        PathCase{"ZeroJointTangentFails", ZeroLengthMiddle, 0, false, {}, {}, {}},
        PathCase{"DegreeAboveThreeFails", QuarticBeforeShort, 0, false, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A cubic NURBS that runs along +X, bends sharply round (4000, 0) and runs on along +Y; its
// curvature peaks twice, more sharply after the corner.
CNurbsCurve3d* SharpBend() {
  std::vector<NurbsCtrlPt3d> points = {
      {0, 0, 0, 1}, {3000, 0, 0, 1}, {4000, 0, 0, 1}, {4000, 600, 0, 1}, {4000, 4000, 0, 1}};
  return new CNurbsCurve3d(3, points, {0, 0, 0, 0, 4000, 8000, 8000, 8000, 8000});
}

TEST(ProcessPath, NurbsIsSplitAtItsSharpestPoint) {
  OwnedPath path;
  const CCurve3d* bend = path.Add(SharpBend());
  test::AddPolyline(path, {{4000, 4000, 0}, {4000, 9000, 0}});
  // The sharpest point by dense sampling (the curve is planar, so its plan curvature is its
  // curvature).
  double sharpest = 0, tSharpest = 0;
  for (int i = 0; i <= 80000; ++i) {
    const double t = 8000.0 * i / 80000;
    if (bend->GetCurvature(t) > sharpest) sharpest = bend->GetCurvature(t), tSharpest = t;
  }
  ASSERT_GT(sharpest, 2.0 / kRoadWidth);
  test::Owned<CPolygon> section = test::RoadSection();
  RoadParams params;
  ASSERT_TRUE(InitRoadParams(section.get(), section.get(), SectionFrame({0, 0, 0}, {1, 0, 0}),
                             SectionFrame({4000, 9000, 0}, {0, 1, 0}), path.curves, params));
  SpineHolder spine;
  ASSERT_TRUE(ProcessPath(path.curves, params, spine.curves));
  ASSERT_EQ(spine.curves.size(), 3u);
  EXPECT_EQ(spine.curves[0]->Type(), kCurve3dNurbs);
  EXPECT_EQ(spine.curves[1]->Type(), kCurve3dNurbs);
  EXPECT_EQ(spine.curves[2]->Type(), kCurve3dLine);
  const Vec3 split = spine.curves[1]->StartPoint();
  EXPECT_LT((split - spine.curves[0]->EndPoint()).Length(), 1e-9);
  EXPECT_LT((split - bend->GetPoint(tSharpest)).Length(), 0.01);
  EXPECT_NEAR_REL(spine.curves[0]->Length() + spine.curves[1]->Length(), bend->Length(), 1e-9);
}

TEST(ProcessPath, RefusesBadInput) {
  test::Owned<CPolygon> section = test::RoadSection();
  OwnedPath line;
  test::AddPolyline(line, {{0, 0, 0}, {10000, 0, 0}});
  RoadParams params;
  ASSERT_TRUE(InitRoadParams(section.get(), section.get(), SectionFrame({0, 0, 0}, {1, 0, 0}),
                             SectionFrame({10000, 0, 0}, {1, 0, 0}), line.curves, params));
  // A spine handed in with a curve of the caller's: cleared, the curve left alone.
  CLine3d callers({0, 0, 0}, {1, 0, 0});
  const std::vector<std::vector<CCurve3d*>> paths = {
      {}, {nullptr}, {line.curves[0], nullptr}, {nullptr, line.curves[0]}};
  for (const auto& path : paths) {
    std::vector<CCurve3d*> spine = {&callers};
    EXPECT_FALSE(ProcessPath(path, params, spine)) << path.size() << " curves";
    EXPECT_TRUE(spine.empty());
  }
  // Numbers that are not.
  for (double RoadParams::*field :
       {&RoadParams::width, &RoadParams::startSine, &RoadParams::endSine}) {
    RoadParams bad = params;
    bad.*field = std::nan("");
    std::vector<CCurve3d*> spine;
    EXPECT_FALSE(ProcessPath(line.curves, bad, spine));
    EXPECT_TRUE(spine.empty());
  }
  RoadParams negative = params;
  negative.width = -kRoadWidth;
  std::vector<CCurve3d*> none;
  EXPECT_FALSE(ProcessPath(line.curves, negative, none));
  // A lone curve between planes that are not parallel needs both sections for its test.
  OwnedPath arc;
  arc.Add(test::HorizontalArc({0, 0, 0}, 1000, -kPi / 2, 0));
  RoadParams noSections = params;
  noSections.endFrame = SectionFrame({1000, 0, 0}, {0, 1, 0});
  noSections.endSection = nullptr;
  std::vector<CCurve3d*> spine;
  EXPECT_FALSE(ProcessPath(arc.curves, noSections, spine));
  EXPECT_TRUE(spine.empty());
}

}  // namespace
}  // namespace ormo
