#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/kernel/track.h"
#include "ormo/road.h"
#include "road/road_fixtures.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::kRoadHeight;
using test::kRoadWidth;
using test::Owned;
using test::OwnedPath;
using test::SectionFrame;
using Vec3 = CVec3<double>;

const double kSkew = kPi / 6;  // sine 1/2: a section needs (1500 / 2) * 1.5 = 1125 at its end

// The smallest signed distance Z.(p - O) of the body's edges (sampled) from the frame's plane.
double LeastDistanceAhead(const CBrepBody& body, const CCoord3<double>& frame) {
  double least = 1e300;
  for (int e = 0; e < body.EdgeCount(); ++e) {
    const CCurve3d* curve = body.GetEdge(e)->Curve();
    for (int i = 0; i <= 16; ++i) {
      const Vec3 p = curve->GetPoint(curve->StartT() + (curve->EndT() - curve->StartT()) * i / 16);
      least = std::min(least, frame.Z * (p - frame.origin));
    }
  }
  return least;
}

struct TrimCase {
  const char* name;
  void (*build)(OwnedPath&);
  double pathLength;  // mm, closed form
  double skew;        // of both sections against the path's tangents, alike
  int trims;          // cut faces the record leaves out
  int faces;
  bool faceted = false;  // the lofted body faceted before the trims (its faces planar quads)
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

// Sections skewed alike against the tangents at both ends: the loft carries the section along
// the spine without turning it against the tangent, so the body sweeps the section's area w h
// across the path at cos(skew): V = w h L cos(skew) between the section planes, once the
// extensions are cut off.
TEST_P(TrimTest, ExtensionsAreCutOffAtTheSectionPlanes) {
  const TrimCase& c = GetParam();
  OwnedPath path;
  c.build(path);
  const CCurve3d* first = path.curves.front();
  const CCurve3d* last = path.curves.back();
  const Vec3 start = first->StartPoint(), end = last->EndPoint();
  const CCoord3<double> startFrame = SectionFrame(start, first->StartVt(), c.skew);
  const CCoord3<double> endFrame = SectionFrame(end, last->EndVt(), c.skew);
  Owned<CPolygon> section = test::RoadSection();
  const auto before = test::Snapshot(path.curves);
  const CBox2<double> sectionBox = section->Box();
  const int sectionCurves = section->GetLoop(0)->CoedgeCount();
  CTopolTrack track;
  CBody* body = nullptr;
  ASSERT_EQ(BuildRoad(section.get(), section.get(), startFrame, endFrame, path.curves, {}, &body,
                      c.faceted, &track),
            kLoftOk);
  Owned<CBody> owned(body);
  EXPECT_TRUE(test::Snapshot(path.curves) == before);
  EXPECT_EQ(section->GetLoop(0)->CoedgeCount(), sectionCurves);
  EXPECT_EQ(section->Box().min, sectionBox.min);
  EXPECT_EQ(section->Box().max, sectionBox.max);
  const double length = c.pathLength * std::cos(c.skew);
  EXPECT_TRUE(test::IsSolid(body, {c.faces, -1, kRoadWidth * kRoadHeight * length, 1e-6}));
  ASSERT_EQ(body->Type(), CBody::kBodyBrep);
  const auto& brep = *static_cast<const CBrepBody*>(body);
  EXPECT_GE(LeastDistanceAhead(brep, startFrame), -g_DistEpsilon);
  CCoord3<double> backwards = endFrame;
  backwards.Z = endFrame.Z * -1.0;
  EXPECT_GE(LeastDistanceAhead(brep, backwards), -g_DistEpsilon);
  // Every face but the cut ones is recorded, and the cut faces lie on the section planes.
  ASSERT_EQ(track.TrackStruCount(), 1);
  ASSERT_EQ(track.Back()->Type(), kTrackFaceCreated);
  const auto& faces = static_cast<CTopolTrackFaceCreated*>(track.Back())->GetRecordedFaces();
  EXPECT_EQ(static_cast<int>(faces.size()), brep.FaceCount() - c.trims);
  for (int f = 0; f < brep.FaceCount(); ++f) {
    if (faces.count(f)) continue;
    Vec3 point;
    const Vec3 normal = test::FaceNormal(brep, f, &point);
    const bool onStart =
        std::fabs(startFrame.Z * (point - start)) < 1e-6 && (normal + startFrame.Z).Length() < 1e-9;
    const bool onEnd =
        std::fabs(endFrame.Z * (point - end)) < 1e-6 && (normal - endFrame.Z).Length() < 1e-9;
    EXPECT_TRUE(onStart || onEnd) << "face " << f << " has no record";
  }
  // BuildRoadEx cuts the same body.
  CBody* ex = nullptr;
  ASSERT_EQ(BuildRoadEx(section.get(), section.get(), startFrame, endFrame, path.curves, {}, &ex,
                        c.faceted),
            kLoftOk);
  Owned<CBody> ownedEx(ex);
  EXPECT_TRUE(test::IsSolid(ex, {c.faces, -1, kRoadWidth * kRoadHeight * length, 1e-6}));
}

void ShortFirst(OwnedPath& p) { test::AddPolyline(p, {{0, 0, 0}, {1000, 0, 0}, {10000, 0, 0}}); }
void ShortBothEnds(OwnedPath& p) {
  test::AddPolyline(p, {{0, 0, 0}, {1000, 0, 0}, {9000, 0, 0}, {10000, 0, 0}});
}
void ShortFirstFarAway(OwnedPath& p) {
  test::AddPolyline(p, {{5e6, -3e6, 0}, {5e6 + 1000, -3e6, 0}, {5e6 + 10000, -3e6, 0}});
}
// 600 straight, a 30 degree bend of radius 20000 to the left, 8000 straight.
void ShortFirstThenBend(OwnedPath& p) {
  test::AddPolyline(p, {{0, 0, 0}, {600, 0, 0}});
  p.Add(test::HorizontalArc({600, 20000, 0}, 20000, -kPi / 2, -kPi / 2 + kPi / 6));
  const Vec3 e = p.curves.back()->EndPoint();
  test::AddPolyline(p, {e, e + p.curves.back()->EndVt() * 8000});
}

INSTANTIATE_TEST_SUITE_P(
    Roads, TrimTest,
    ::testing::Values(
        // First line 1000 <= 1125: lengthened at its start. Faces: the cut face, the end cap
        // and four sides along each line.
        TrimCase{"StartExtension", ShortFirst, 10000, kSkew, 1, 10},
        TrimCase{"BothExtensions", ShortBothEnds, 10000, kSkew, 2, 14},
        // The same roads faceted: the record follows the trims back through the re-created
        // faces and their facets to the loft's faces.
        TrimCase{"StartExtensionFaceted", ShortFirst, 10000, kSkew, 1, 10, true},
        TrimCase{"BothExtensionsFaceted", ShortBothEnds, 10000, kSkew, 2, 14, true},
        TrimCase{"StartExtensionSkewedRight", ShortFirst, 10000, -kSkew, 1, 10},
        TrimCase{"FarFromTheOrigin", ShortFirstFarAway, 10000, kSkew, 1, 10},
        // Skew 20 degrees: a need of 1500 sin(20) 1.5 = 770 > 600.
        TrimCase{"BentRoad", ShortFirstThenBend, 600 + 20000 * kPi / 6 + 8000, kPi / 9, 1, 14}),
    [](const auto& info) { return std::string(info.param.name); });

// A start section skewed against a square end section: the loft turns the section along the
// spine, so the body is no prism, but it still ends on both section planes.
TEST(BuildRoad, TurningSectionIsCutAtTheSkewedStartPlane) {
  OwnedPath path;
  test::AddPolyline(path, {{0, 0, 0}, {800, 0, 0}, {12000, 0, 0}});
  const CCoord3<double> startFrame = SectionFrame({0, 0, 0}, {1, 0, 0}, kSkew);
  const CCoord3<double> endFrame = SectionFrame({12000, 0, 0}, {1, 0, 0});
  Owned<CPolygon> section = test::RoadSection();
  CTopolTrack track;
  CBody* body = nullptr;
  ASSERT_EQ(BuildRoad(section.get(), section.get(), startFrame, endFrame, path.curves, {}, &body,
                      false, &track),
            kLoftOk);
  Owned<CBody> owned(body);
  ASSERT_TRUE(body && body->Type() == CBody::kBodyBrep);
  const auto& brep = *static_cast<const CBrepBody*>(body);
  EXPECT_TRUE(test::IsValidClosedSolid(brep));
  EXPECT_GE(LeastDistanceAhead(brep, startFrame), -g_DistEpsilon);
  const auto& faces = static_cast<CTopolTrackFaceCreated*>(track.Back())->GetRecordedFaces();
  EXPECT_EQ(static_cast<int>(faces.size()), brep.FaceCount() - 1);
  for (const auto& entry : faces) EXPECT_LT(entry.first, brep.FaceCount());
}

}  // namespace
}  // namespace ormo
