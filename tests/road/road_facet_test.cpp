#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ormo/kernel/bodies.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/surface.h"
#include "ormo/kernel/track.h"
#include "ormo/road.h"
#include "road/road_facet.h"
#include "road/road_fixtures.h"
#include "road/road_internal.h"
#include "support/body_fixtures.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::kRoadHeight;
using test::kRoadWidth;
using test::Owned;
using test::StraightRoad;
using Vec3 = CVec3<double>;
using Records = std::map<int, CTopolTrackFaceCreated::StruTwoCoedges>;

constexpr double kLength = 10000;
constexpr double kTwist = 10 * kPi / 180;
const double kBoxVolume = kRoadWidth * kRoadHeight * kLength;

// The lofted body of a straight road, before any faceting (the caller's).
CBrepBody* LoftOf(StraightRoad& road) {
  CBrepBody* body = nullptr;
  LoftRoadBody(road.start.get(), road.end.get(), road.startFrame, road.endFrame, road.path.curves,
               {}, &body, nullptr);
  return body;
}

// The corners of the road's start and end sections in space, in section order.
std::vector<Vec3> SectionCorners(const CCoord3<double>& frame) {
  const double w = kRoadWidth / 2, h = kRoadHeight / 2;
  std::vector<Vec3> corners;
  for (const CVec2<double>& c : {CVec2<double>{-w, -h}, {w, -h}, {w, h}, {-w, h}})
    corners.push_back(frame.origin + frame.X * c.x + frame.Y * c.y);
  return corners;
}

// a before b by x, then y, then z (the fixtures have no near ties).
bool Lower(const Vec3& a, const Vec3& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

// The volume of the straight road lofted from start to end corners (vertex i with vertex i) and
// faceted: caps as fans, each side quad (s_i, s_i+1, e_i+1, e_i) split along the diagonal from
// its lowest corner. Divergence theorem over the triangles.
double FacetedLoftVolume(const std::vector<Vec3>& s, const std::vector<Vec3>& e) {
  double sum = 0;
  auto triangle = [&](const Vec3& a, const Vec3& b, const Vec3& c) { sum += a * (b ^ c); };
  triangle(s[3], s[2], s[1]);
  triangle(s[3], s[1], s[0]);
  triangle(e[0], e[1], e[2]);
  triangle(e[0], e[2], e[3]);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const Vec3* q[4] = {&s[i], &s[j], &e[j], &e[i]};
    const int low = static_cast<int>(
        std::min_element(q, q + 4, [](const Vec3* a, const Vec3* b) { return Lower(*a, *b); }) - q);
    const int a = low % 2;  // the diagonal runs from corner a to corner a + 2
    triangle(*q[a], *q[a + 1], *q[a + 2]);
    triangle(*q[a], *q[a + 2], *q[(a + 3) % 4]);
  }
  return std::fabs(sum) / 6;
}

// The created-face record a road leaves in its track.
const Records& RecordOf(const CTopolTrack& track) {
  return static_cast<const CTopolTrackFaceCreated*>(track.Back())->GetRecordedFaces();
}

// The straight road (twisted or not) built by BuildRoad with a track and by BuildRoadEx.
struct RoadBodies {
  explicit RoadBodies(double twist, bool faceted) : road(kLength, twist) {
    CBody* a = nullptr;
    CBody* b = nullptr;
    code = BuildRoad(road.start.get(), road.end.get(), road.startFrame, road.endFrame,
                     road.path.curves, {}, &a, faceted, &track);
    codeEx = BuildRoadEx(road.start.get(), road.end.get(), road.startFrame, road.endFrame,
                         road.path.curves, {}, &b, faceted);
    body.reset(a);
    bodyEx.reset(b);
  }
  StraightRoad road;
  CTopolTrack track;
  LoftErrorCode code, codeEx;
  Owned<CBody> body, bodyEx;
};

// ---------------------------------------------------------------------------------------------
// Faceted roads

// The box road's faces are planar quads: the facets are the loft's faces, and the record of the
// faceted body is the record of the unfaceted one, caps included.
TEST(FacetedRoad, StraightRoadKeepsItsSixFacesAndTheirRecord) {
  RoadBodies faceted(0, true), plain(0, false);
  ASSERT_EQ(faceted.code, kLoftOk);
  ASSERT_EQ(faceted.codeEx, kLoftOk);
  EXPECT_TRUE(test::IsSolid(faceted.body.get(), {6, 12, kBoxVolume}));
  EXPECT_TRUE(test::IsSolid(faceted.bodyEx.get(), {6, 12, kBoxVolume}));
  ASSERT_EQ(faceted.track.TrackStruCount(), 1);
  ASSERT_EQ(faceted.track.Back()->Type(), kTrackFaceCreated);
  const Records& record = RecordOf(faceted.track);
  EXPECT_EQ(record.size(), 6u);
  EXPECT_TRUE(record == RecordOf(plain.track));
  EXPECT_TRUE(CheckCreatedFaces(&faceted.track, faceted.body.get()));
}

// The end section turned 10 degrees about the path: no side face is planar, each becomes two
// triangles, split along the diagonal from its lowest corner.
TEST(FacetedRoad, TwistedRoadSplitsEverySideFaceInTwo) {
  RoadBodies faceted(kTwist, true), plain(kTwist, false);
  ASSERT_EQ(faceted.code, kLoftOk);
  ASSERT_EQ(faceted.codeEx, kLoftOk);
  const double volume = FacetedLoftVolume(SectionCorners(faceted.road.startFrame),
                                          SectionCorners(faceted.road.endFrame));
  EXPECT_TRUE(test::IsSolid(faceted.body.get(), {10, -1, volume}));
  EXPECT_TRUE(test::IsSolid(faceted.bodyEx.get(), {10, -1, volume}));
  // Every face recorded: the caps once, each side face's entry twice, once per triangle.
  const Records& record = RecordOf(faceted.track);
  EXPECT_EQ(record.size(), 10u);
  for (const auto& [face, entry] : RecordOf(plain.track)) {
    const auto uses = std::count_if(record.begin(), record.end(),
                                    [&](const auto& r) { return r.second == entry; });
    EXPECT_EQ(uses, entry.cap >= 0 ? 1 : 2) << "loft face " << face;
  }
}

// Each side facet maps to the loft face it came from, and a split face's two triangles share
// the diagonal from its lowest corner.
TEST(FacetLoftBody, TwistedLoftMapsEachTriangleToItsFace) {
  StraightRoad road(kLength, kTwist);
  Owned<CBrepBody> loft(LoftOf(road));
  ASSERT_TRUE(loft);
  CPolyhedronBody* out = nullptr;
  FaceMap facetMap;
  ASSERT_TRUE(FacetLoftBody(loft.get(), &out, &facetMap));
  Owned<CPolyhedronBody> facets(out);
  ASSERT_EQ(facets->FaceCount(), 10);
  EXPECT_EQ(facetMap.size(), 8u);
  std::map<int, std::vector<int>> facetsOf;
  for (const auto& [facet, face] : facetMap) {
    EXPECT_GE(face, 2);
    facetsOf[face].push_back(facet);
  }
  for (const auto& [face, list] : facetsOf) {
    ASSERT_EQ(list.size(), 2u) << "face " << face;
    std::vector<Vec3> corners;
    ASSERT_TRUE(FaceLoopPoints(loft->GetFace(face), corners));
    ASSERT_EQ(corners.size(), 4u);
    // Each triangle stands on corners of its face.
    std::set<const CPolyhedralVertex*> shared;
    for (int facet : list) {
      const CPolyhedralLoop* loop = facets->GetFace(facet)->GetLoop(0);
      ASSERT_EQ(loop->EdgeCount(), 3);
      std::set<const CPolyhedralVertex*> mine;
      for (int k = 0; k < 3; ++k) {
        const CPolyhedralVertex* v = loop->GetEdge(k)->GetStartVertex();
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                                [&](const Vec3& c) { return (c - v->Point()).Length() < 1e-9; }));
        mine.insert(v);
      }
      if (shared.empty()) {
        shared = mine;
      } else {
        std::set<const CPolyhedralVertex*> both;
        for (const CPolyhedralVertex* v : mine)
          if (shared.count(v)) both.insert(v);
        shared = both;
      }
    }
    const int low =
        static_cast<int>(std::min_element(corners.begin(), corners.end(), Lower) - corners.begin());
    std::vector<Vec3> diagonal;
    for (const CPolyhedralVertex* v : shared) diagonal.push_back(v->Point());
    ASSERT_EQ(diagonal.size(), 2u) << "face " << face;
    const Vec3& a = corners[low];
    const Vec3& b = corners[(low + 2) % 4];
    const bool matches = ((diagonal[0] - a).Length() < 1e-9 && (diagonal[1] - b).Length() < 1e-9) ||
                         ((diagonal[0] - b).Length() < 1e-9 && (diagonal[1] - a).Length() < 1e-9);
    EXPECT_TRUE(matches) << "face " << face << " is not split from its lowest corner";
  }
}

// Outwards, every face's points turn counter-clockwise about its normal: caps and sides of the
// loft (face senses false and true, coedges both ways).
TEST(FaceLoopPoints, RunCounterClockwiseSeenFromOutside) {
  StraightRoad road;
  Owned<CBrepBody> loft(LoftOf(road));
  ASSERT_TRUE(loft);
  const Vec3 centre{kLength / 2, 0, 0};
  for (int f = 0; f < loft->FaceCount(); ++f) {
    std::vector<Vec3> p;
    ASSERT_TRUE(FaceLoopPoints(loft->GetFace(f), p));
    ASSERT_EQ(p.size(), 4u);
    Vec3 normal, mid;
    for (size_t i = 0; i < p.size(); ++i) {
      normal += p[i] ^ p[(i + 1) % p.size()];
      mid += p[i] * 0.25;
    }
    EXPECT_GT(normal * (mid - centre), 0) << "face " << f;
  }
  // Which point leads: the start cap (sense false) is read backwards, each coedge giving its
  // curve's end (its edge k runs from corner k to corner k + 1); the end cap (sense true) is read
  // forwards, each giving its curve's start.
  const std::vector<Vec3> s = SectionCorners(road.startFrame);
  const std::vector<Vec3> e = SectionCorners(road.endFrame);
  std::vector<Vec3> p;
  ASSERT_TRUE(FaceLoopPoints(loft->GetFace(0), p));
  EXPECT_EQ(p, (std::vector<Vec3>{s[0], s[3], s[2], s[1]}));
  ASSERT_TRUE(FaceLoopPoints(loft->GetFace(1), p));
  EXPECT_EQ(p, e);
}

TEST(FaceLoopPoints, RefuseClosedEdgesAndDetachedFaces) {
  Owned<CBrepBody> cylinder(test::MakeCylinder(1000, 300));
  std::vector<Vec3> p;
  // The bottom disc is bounded by one closed circle.
  EXPECT_FALSE(FaceLoopPoints(cylinder->GetFace(1), p));
  Owned<CFace> detached(cylinder->GetFace(2)->Clone());
  detached->SetBody(nullptr);
  EXPECT_FALSE(FaceLoopPoints(detached.get(), p));
  EXPECT_FALSE(FaceLoopPoints(nullptr, p));
}

// ---------------------------------------------------------------------------------------------
// Hand-built lofted bodies

constexpr double kSide = 1000;  // mm

// Where the corner body's extra point lies.
enum class Split {
  kNearCorner,  // on the start cap's edge P2 P3, gap from P3: side face 4 gets four coedges
  kMidSide,     // at the middle of the start cap's edge P1 P2: side face 3 gets five
};

// A loft-like body over the square base P0..P3 (z = 0, side kSide): face 0 the base, face 1 the
// triangle Q0 Q1 Q2 above it (z = kSide), then the side faces: quads over P0 P1 and P1 P2,
// triangles over P2 P3 and P3 P0, and the triangle P3 Q0 Q2. An extra point M splits one edge
// of the base. V = (1/2 + 1/3) kSide^3.
CBrepBody* CornerBody(Split split, double gap = 0) {
  const double s = kSide;
  const Vec3 m = split == Split::kNearCorner ? Vec3{gap, s, 0} : Vec3{s, s / 2, 0};
  const std::vector<Vec3> v = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                               {0, 0, s}, {s, 0, s}, {s, s, s}, m};
  std::vector<std::vector<std::vector<int>>> faces = {
      {{0, 3, 7, 2, 1}}, {{4, 5, 6}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}},
      {{2, 7, 3, 6}},    {{3, 0, 4}}, {{3, 4, 6}}};
  if (split == Split::kMidSide) {
    faces[0] = {{0, 3, 2, 7, 1}};
    faces[3] = {{1, 7, 2, 6, 5}};
    faces[4] = {{2, 3, 6}};
  }
  return test::BuildPlanarBody(v, faces);
}

// Two squares back to back: a body of its two caps only, enclosing nothing.
CBrepBody* CapsOnlyBody() {
  const double s = kSide;
  return test::BuildPlanarBody({{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}},
                               {{{0, 1, 2, 3}}, {{3, 2, 1, 0}}});
}

struct HandBuiltCase {
  const char* name;
  CBrepBody* (*build)();
  bool converts;
  int facets;                     // when it converts
  std::vector<int> facetCorners;  // edges of each facet, in order
};

class HandBuiltTest : public ::testing::TestWithParam<HandBuiltCase> {};

TEST_P(HandBuiltTest, FacetLoftBody) {
  const HandBuiltCase& c = GetParam();
  Owned<CBrepBody> loft(c.build());
  Owned<CPolyhedronBody> sentinel(new CPolyhedronBody());
  CPolyhedronBody* out = sentinel.get();  // replaced by the result or null
  FaceMap facetMap{{7, 7}};               // cleared first
  const bool converts = FacetLoftBody(loft.get(), &out, &facetMap);
  Owned<CPolyhedronBody> facets(converts ? out : nullptr);
  ASSERT_EQ(converts, c.converts);
  if (!converts) {
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(facetMap.empty());
    return;
  }
  ASSERT_EQ(facets->FaceCount(), c.facets);
  for (int f = 0; f < c.facets; ++f)
    EXPECT_EQ(facets->GetFace(f)->GetLoop(0)->EdgeCount(), c.facetCorners[f]) << "facet " << f;
  // One facet per side face here, in face order.
  FaceMap expected;
  for (int f = 2; f < c.facets; ++f) expected[f] = f;
  EXPECT_TRUE(facetMap == expected);
  Owned<CBrepBody> brep(facets->CreateBrepBody(nullptr));
  EXPECT_TRUE(test::IsSolid(brep.get(), {c.facets, -1, (0.5 + 1.0 / 3) * kSide * kSide * kSide}));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HandBuiltTest,
    ::testing::Values(
        // The edge M P3 of 5e-7 mm, shorter than the tolerance (1e-6): face 4 loses the point
        // M and becomes a triangle; the base loses it too.
        HandBuiltCase{"ShortEdgeGivesNoPoint",
                      [] { return CornerBody(Split::kNearCorner, 5e-7); },
                      true,
                      7,
                      {4, 3, 4, 4, 3, 3, 3}},
        // An edge of 5e-6 mm is no shorter than the tolerance but its ends merge into one
        // vertex (within the tolerance + 1e-5).
        HandBuiltCase{"PointsMergingIntoOneVertexFail",
                      [] { return CornerBody(Split::kNearCorner, 5e-6); },
                      false,
                      0,
                      {}},
        HandBuiltCase{
            "SideFaceOfFiveCoedgesFails", [] { return CornerBody(Split::kMidSide); }, false, 0, {}},
        // Face 0 of the cylinder is its lateral face.
        HandBuiltCase{
            "NonPlanarCapFails", [] { return test::MakeCylinder(1000, 300); }, false, 0, {}},
        // Two caps and no side: two facets that enclose nothing are not a strictly valid body.
        HandBuiltCase{"CapsOnlyBodyIsNoSolid", CapsOnlyBody, false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A body of its two caps gives two facets and visits no side face.
TEST(FacetLoftBody, CapsOnlyBodyMakesTwoFacets) {
  Owned<CBrepBody> loft(CapsOnlyBody());
  Owned<CPolyhedronBody> facets(new CPolyhedronBody());
  facets->SetDistEpsilon(loft->CalDisEpsilon());
  ASSERT_TRUE(AddCapFacet(*loft, 0, *facets));
  ASSERT_TRUE(AddCapFacet(*loft, 1, *facets));
  FaceMap facetMap;
  EXPECT_TRUE(AddSideFacets(*loft, *facets, &facetMap));
  EXPECT_EQ(facets->FaceCount(), 2);
  EXPECT_EQ(facets->VertexCount(), 4);
  EXPECT_TRUE(facetMap.empty());
  EXPECT_TRUE(facets->IsClosed());
}

TEST(FacetLoftBody, RefusesNullArguments) {
  StraightRoad road;
  Owned<CBrepBody> loft(LoftOf(road));
  CPolyhedronBody* out = nullptr;
  EXPECT_FALSE(FacetLoftBody(nullptr, &out, nullptr));
  EXPECT_FALSE(FacetLoftBody(loft.get(), nullptr, nullptr));
  CBody* body = nullptr;
  EXPECT_FALSE(FacetLoftBodyEx(nullptr, &body));
  // Without an out-pointer the lofted body is not taken over (the holder releases it).
  EXPECT_FALSE(FacetLoftBodyEx(loft.get(), nullptr));
}

struct LowestCase {
  const char* name;
  std::vector<Vec3> points;
  bool ok;
  int lowest;  // index in points of the one that leads
};

class LowestPointTest : public ::testing::TestWithParam<LowestCase> {};

TEST_P(LowestPointTest, LeadsAndKeepsTheOrder) {
  const LowestCase& c = GetParam();
  std::vector<Vec3> p = c.points;
  ASSERT_EQ(RotateToLowestPoint(p), c.ok);
  if (!c.ok) return;
  for (size_t i = 0; i < p.size(); ++i)
    EXPECT_EQ(p[i], c.points[(c.lowest + i) % p.size()]) << "position " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Points, LowestPointTest,
    ::testing::Values(
        LowestCase{"SmallestXLeads", {{5, 0, 0}, {3, -5, -5}, {1, 9, 9}, {4, 0, 0}}, true, 2},
        // x within g_DistEpsilon (1e-6) of the smallest: y decides, then z.
        LowestCase{"YDecidesWithinTheToleranceInX", {{0, 5, 0}, {5e-7, 1, 0}, {3, 0, 0}}, true, 1},
        LowestCase{
            "ZDecidesWithinTheToleranceInXAndY", {{0, 0, 5}, {9, 0, 0}, {5e-7, -5e-7, 2}}, true, 2},
        LowestCase{"TwoPointsWithinTheToleranceFail",
                   {{0, 0, 0}, {5, 5, 5}, {5e-7, -5e-7, 5e-7}},
                   false,
                   0},
        LowestCase{"TwoPointsAwayFromTheLowestFail",
                   {{0, 0, 0}, {5, 5, 5}, {9, 0, 0}, {5 + 5e-7, 5, 5}},
                   false,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddFacet, RefusesEmptyAndMergingPoints) {
  Owned<CPolyhedronBody> owned(new CPolyhedronBody());
  CPolyhedronBody& body = *owned;
  EXPECT_EQ(AddFacet(body, {}), nullptr);
  // Consecutive points within the tolerance + 1e-5 share a vertex.
  EXPECT_EQ(AddFacet(body, {{0, 0, 0}, {1000, 0, 0}, {1000, 5e-6, 0}}), nullptr);
  // The last point merging into the first closes the loop with an edge of no length.
  EXPECT_EQ(AddFacet(body, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {5e-6, 0, 0}}), nullptr);
  EXPECT_EQ(AddFacet(body, {{0, 0, 0}, {1000, 0, 0}, {std::nan(""), 0, 0}}), nullptr);
  const CPolyhedralFace* facet = AddFacet(body, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}});
  ASSERT_NE(facet, nullptr);
  ASSERT_EQ(facet->GetLoop(0)->EdgeCount(), 3);
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(facet->GetLoop(0)->GetEdge(k)->GetStartVertex()->GetDistEpsilon(),
                     body.DistEpsilon() + 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Tessellated fallback

// A tetrahedron meshed face by face, each face with its own three vertices.
struct TetraMesh {
  std::vector<float> vertices;
  std::vector<int> triangles;
  TetraMesh() {
    const Vec3 c[4] = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& f : faces)
      for (int k : f) {
        triangles.push_back(static_cast<int>(vertices.size() / 3));
        for (double x : {c[k].x, c[k].y, c[k].z}) vertices.push_back(static_cast<float>(x));
      }
  }
};

TEST(PolyhedronFromMesh, MergesTheFacesVerticesIntoASolid) {
  TetraMesh mesh;
  Owned<CPolyhedronBody> body(PolyhedronFromMesh(mesh.vertices, mesh.triangles, 1e-6));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->VertexCount(), 4);
  EXPECT_EQ(body->FaceCount(), 4);
  body->CalFacesPlaneCoef(true);
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_TRUE(test::IsSolid(body.get(), {4, 6, 1e9 / 6}));
}

// A bad index is a reported error, never a read past the vertex list (nothing leaks).
TEST(PolyhedronFromMesh, IndexOutsideTheVerticesThrows) {
  for (int bad : {12, -1}) {
    TetraMesh mesh;
    mesh.triangles[7] = bad;
    EXPECT_THROW(PolyhedronFromMesh(mesh.vertices, mesh.triangles, 1e-6), std::out_of_range);
  }
  TetraMesh torn;
  torn.triangles.pop_back();
  EXPECT_EQ(PolyhedronFromMesh(torn.vertices, torn.triangles, 1e-6), nullptr);
}

// The regular n-gon prism inscribed in a cylinder of radius r and height h: the mesh's ring
// vertices lie on the circles, and its facets are 2 (n - 2) cap triangles and 2 n side ones.
double InscribedPrismVolume(int facets, double r, double h) {
  const int n = (facets + 4) / 4;
  return n / 2.0 * r * r * std::sin(2 * kPi / n) * h;
}

// A lofted body whose cap is not planar cannot be faceted exactly: BuildRoad's step fails,
// BuildRoadEx's takes the tessellation.
TEST(FacetLoftBodyEx, NonPlanarCapFallsBackToTheTessellation) {
  const double r = 1000, h = 300;
  Owned<CBrepBody> cylinder(test::MakeCylinder(r, h));
  Owned<CPolyhedronBody> tessellated(TessellateLoftBody(*cylinder));
  ASSERT_TRUE(tessellated);
  EXPECT_TRUE(tessellated->IsStrictlyValid(nullptr));
  const int facets = tessellated->FaceCount();
  ASSERT_EQ(facets % 4, 0);
  CBody* out = nullptr;
  ASSERT_TRUE(FacetLoftBodyEx(test::MakeCylinder(r, h), &out));
  Owned<CBody> faceted(out);
  EXPECT_TRUE(test::IsSolid(faceted.get(), {facets, -1, InscribedPrismVolume(facets, r, h)}));
  EXPECT_TRUE(static_cast<const CBrepBody*>(out)->AllPlanes());
  // BuildRoad's step: no body; the lofted body is released either way.
  CBrepBody* lofted = test::MakeCylinder(r, h);
  FaceMap facetMap, rebuiltMap;
  EXPECT_EQ(FacetRoadBody(lofted, &facetMap, &rebuiltMap), nullptr);
  EXPECT_EQ(lofted, nullptr);
  EXPECT_TRUE(facetMap.empty());
  EXPECT_TRUE(rebuiltMap.empty());
  // BuildRoadEx's step: the tessellation, not the unfaceted clone.
  lofted = test::MakeCylinder(r, h);
  Owned<CBrepBody> step(FacetRoadBodyEx(lofted));
  EXPECT_EQ(lofted, nullptr);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->FaceCount(), facets);
}

// The exact faceting wins over the tessellation where both succeed.
TEST(FacetLoftBodyEx, PrefersTheExactFaceting) {
  StraightRoad road;
  CBody* out = nullptr;
  ASSERT_TRUE(FacetLoftBodyEx(LoftOf(road), &out));
  Owned<CBody> faceted(out);
  EXPECT_TRUE(test::IsSolid(out, {6, 12, kBoxVolume}));
}

// Neither conversion gives a body: BuildRoadEx's step hands out the unfaceted clone.
TEST(FacetRoadBodyEx, FallsBackToTheUnfacetedClone) {
  CBrepBody* lofted = CapsOnlyBody();
  Owned<CBrepBody> original(lofted->Clone());
  Owned<CBrepBody> step(FacetRoadBodyEx(lofted));
  EXPECT_EQ(lofted, nullptr);
  ASSERT_TRUE(step);
  ASSERT_EQ(step->FaceCount(), 2);
  EXPECT_EQ(step->EdgeCount(), original->EdgeCount());
  EXPECT_EQ(step->GetFace(0)->Surface()->Type(), kSurfacePlane);
  EXPECT_EQ(step->Box().min, original->Box().min);
  EXPECT_EQ(step->Box().max, original->Box().max);
  CBrepBody* none = nullptr;
  EXPECT_EQ(FacetRoadBodyEx(none), nullptr);
}

// BuildRoad's step on the box: the caps map to themselves, and every re-created face to its
// facet.
TEST(FacetRoadBody, MapsFacetsToLoftFacesAndFacesToFacets) {
  StraightRoad road;
  CBrepBody* lofted = LoftOf(road);
  FaceMap facetMap, rebuiltMap;
  Owned<CBrepBody> rebuilt(FacetRoadBody(lofted, &facetMap, &rebuiltMap));
  EXPECT_EQ(lofted, nullptr);
  ASSERT_TRUE(rebuilt);
  const FaceMap identity{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
  EXPECT_TRUE(facetMap == identity);
  EXPECT_TRUE(rebuiltMap == identity);
}

}  // namespace
}  // namespace ormo
