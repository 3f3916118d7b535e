// Chaining a skeleton face's boundary, the edge search with its tolerance ladder and the
// sharing of edges when a face joins a body.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/image_curves.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/plane_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;
using P3 = CVec3<double>;

// A skeleton face made by hand: vertices on one sloped edge record or on a vertical one.
class HandFace {
 public:
  HandFace() {
    m_vertical.vertical = true;
    m_edge.source = &m_record;
    m_verticalEdge.source = &m_vertical;
  }
  ssVertex* Vertex(const P3& p, bool madeByEvent = false, bool nextToVertical = false) {
    m_vertices.emplace_back();
    ssVertex& v = m_vertices.back();
    v.point3d = p;
    v.isNode = madeByEvent;
    v.leftEdge = nextToVertical ? &m_verticalEdge : &m_edge;
    v.rightEdge = &m_edge;
    v.eventEdge = &m_edge;
    return &v;
  }
  void Pair(ssVertex* a, ssVertex* b) { face.arcs.emplace_back(a, b); }

  ssFace face;

 private:
  tLine m_record;
  tLine m_vertical;
  ssEdge m_edge;
  ssEdge m_verticalEdge;
  std::deque<ssVertex> m_vertices;
};

struct ChainCase {
  const char* name;
  double offset;        // how far the second pair's first vertex lies from the first's end
  bool madeByEvent;     // the vertices were made by events
  bool nextToVertical;  // the offset vertex lies next to a vertical face
  bool closes;
};

class ChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainTest, SharedVertexWithinItsTolerance) {
  // The triangle (0, 0, 0) -> (100, 0, 0) -> (0, 100, 10), its middle corner given twice.
  const ChainCase& c = GetParam();
  HandFace hand;
  ssVertex* a = hand.Vertex({0, 0, 0}, c.madeByEvent);
  ssVertex* b = hand.Vertex({100, 0, 0}, c.madeByEvent);
  ssVertex* b2 = hand.Vertex({100 + c.offset, 0, 0}, c.madeByEvent, c.nextToVertical);
  ssVertex* top = hand.Vertex({0, 100, 10}, c.madeByEvent);
  ssVertex* a2 = hand.Vertex({0, 0, 0}, c.madeByEvent);
  hand.Pair(a, b);
  hand.Pair(top, a2);  // listed out of order and backwards
  hand.Pair(b2, top);
  std::vector<P3> points;
  EXPECT_EQ(ChainSkeletonFace(hand.face, points), c.closes);
  if (c.closes) {
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[2], top->point3d);
    EXPECT_EQ(points[3], a->point3d);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Vertices, ChainTest,
    ::testing::Values(ChainCase{"RingVerticesJustWithin", 0.00099, false, false, true},
                      ChainCase{"RingVerticesJustBeyond", 0.00101, false, false, false},
                      // tan(0.0001) x |(100, 0, 0) - (0, 100, 10)| is about 0.0142.
                      ChainCase{"VerticalFaceWidens", 0.012, false, true, true},
                      ChainCase{"VerticalFaceWidensSoFar", 0.016, false, true, false},
                      // 0.2 % of the shortest pair (about 100.5) is about 0.2.
                      ChainCase{"EventVertices", 0.15, true, false, true},
                      ChainCase{"EventVerticesBeyond", 0.25, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChainTest, FaceThatNeverClosesFails) {
  HandFace hand;
  hand.Pair(hand.Vertex({0, 0, 0}), hand.Vertex({1, 0, 0}));
  hand.Pair(hand.Vertex({1, 0, 0}), hand.Vertex({1, 1, 0}));
  hand.Pair(hand.Vertex({5, 5, 0}), hand.Vertex({6, 5, 0}));
  std::vector<P3> points;
  EXPECT_FALSE(ChainSkeletonFace(hand.face, points));
  EXPECT_TRUE(points.empty());
}

TEST(ChainTest, PairWithCoincidentVerticesClosesAtOnce) {
  HandFace hand;
  hand.Pair(hand.Vertex({3, 4, 0}), hand.Vertex({3, 4, 0}));
  std::vector<P3> points;
  EXPECT_TRUE(ChainSkeletonFace(hand.face, points));
  EXPECT_EQ(points.size(), 2u);
}

TEST(ChainTest, PairsWithoutEdgeRecordsAreSkipped) {
  HandFace hand;
  ssVertex* a = hand.Vertex({0, 0, 0});
  ssVertex* b = hand.Vertex({1, 0, 0});
  ssVertex* c = hand.Vertex({0, 1, 0});
  hand.Pair(a, b);
  hand.Pair(b, c);
  hand.Pair(c, a);
  c->rightEdge = nullptr;
  std::vector<P3> points;
  EXPECT_FALSE(ChainSkeletonFace(hand.face, points));
  ssFace empty;
  EXPECT_FALSE(ChainSkeletonFace(empty, points));
}

// A builder over the 10 x 10 square and a hand-made face on a record rising at 45 degrees.
class SlopeFaceTest : public ::testing::Test {
 protected:
  SlopeFaceTest() {
    record.angle = kPi / 4;
    hand.face.source = &record;
  }
  Owned<CPolygon> polygon{test::MakeSquare(10.0)};
  Builder builder{CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr};
  GEarthworkSlopeBuilderTestAccess access{builder};
  tLine record;
  HandFace hand;
};

TEST_F(SlopeFaceTest, InputEdgeLostByTheEngineIsTakenFromItsSegment) {
  // The record's segment (0, 0) -> (10, 0) rises at 45 degrees to its left (no current loop:
  // counter-clockwise, no flip). The face's first pair lies at z = 0.5, off the bottom: the
  // plane still passes through the segment at z = 0.
  record.segment = new CLine2d({0, 0}, {10, 0});
  Owned<CLine2d> holdSegment(record.segment);
  hand.Pair(hand.Vertex({0, 0, 0.5}), hand.Vertex({10, 0, 0.5}));
  const std::vector<P3> points{{0, 0, 0}, {10, 0, 0}, {9, 1, 1}, {1, 1, 1}, {0, 0, 0}};
  Owned<CFace> face(access.NewSlopeFace(&hand.face, points));
  ASSERT_NE(face, nullptr);
  const CPlane& plane = *static_cast<const CPlane*>(face->Surface());
  for (const P3& p : {P3{0, 0, 0}, P3{10, 0, 0}, P3{0, 1, 1}})
    EXPECT_NEAR((p - plane.Pos()) * plane.GetNormal(), 0.0, 1e-12);
  EXPECT_GT(plane.GetNormal().z, 0.0);
  EXPECT_EQ(face->GetLoop(0)->CoedgeCount(), 4);
  EXPECT_EQ(face->GetLoop(0)->ClockSign(), 1);
}

// Each coedge names the polygon side it was made from, whichever way the loop had to be turned
// and with a side of zero length left out: its image on the plane runs between that side's ends.
TEST_F(SlopeFaceTest, CoedgesNameTheSidesTheyWereMadeFrom) {
  hand.Pair(hand.Vertex({0, 0, 0}), hand.Vertex({10, 0, 0}));
  std::vector<P3> points{{0, 0, 0}, {10, 0, 0}, {9, 1, 1}, {9, 1, 1}, {1, 1, 1}, {0, 0, 0}};
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    std::vector<std::size_t> sides;
    Owned<CFace> face(access.NewSlopeFace(&hand.face, points, &sides));
    ASSERT_NE(face, nullptr);
    const CLoopEx* loop = face->GetLoopEx(0);
    ASSERT_EQ(sides.size(), 4u);
    ASSERT_EQ(loop->CoedgeCount(), 4);
    for (int c = 0; c < 4; ++c) {
      const std::size_t k = sides[c];
      ASSERT_LT(k + 1, points.size());
      Owned<CCurve3d> image(
          CImageCurve3d::CreateImageCurve(loop->GetCoedgeEx(c)->Curve(), face->Surface(), false));
      ASSERT_NE(image, nullptr);
      const P3 s = image->StartPoint();
      const P3 e = image->EndPoint();
      const bool along = (s - points[k]).Length() < 1e-9 && (e - points[k + 1]).Length() < 1e-9;
      const bool against = (s - points[k + 1]).Length() < 1e-9 && (e - points[k]).Length() < 1e-9;
      EXPECT_TRUE(along || against) << "coedge " << c << " side " << k;
    }
    std::reverse(points.begin(), points.end());
  }
}

TEST_F(SlopeFaceTest, FaceCollapsedToAPointIsSkipped) {
  hand.Pair(hand.Vertex({3, 4, 0}), hand.Vertex({3, 4, 0}));
  EXPECT_EQ(access.NewSlopeFace(&hand.face, {{3, 4, 0}, {3, 4, 0}}), nullptr);
}

TEST(EdgeSearchTest, VerticalRecordTriesTheLeanOfItsUpperEnd) {
  // A vertical face's curve of length 1 whose upper end lies at z = 10.
  HandFace hand;
  tLine vertical;
  vertical.vertical = true;
  Owned<CLine2d> outline(new CLine2d({0, 0}, {1, 0}));
  vertical.outlineCurve = outline.get();
  hand.face.source = &vertical;
  Owned<CLine3d> image(new CLine3d({0, 0, 9}, {0, 0, 10}));
  const std::vector<double> t = EdgeSearchTolerances(*image, &hand.face, 4.0, 100.0);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], g_DistEpsilon);
  EXPECT_DOUBLE_EQ(t[1], 0.001);
  EXPECT_DOUBLE_EQ(t[2], std::tan(0.01) * 10 + g_DistEpsilon);
  EXPECT_NEAR(t[2], 0.1000033 + g_DistEpsilon, 1e-7);
  // Without a source face only the first two are tried.
  EXPECT_EQ(EdgeSearchTolerances(*image, nullptr, 4.0, 100.0).size(), 2u);
}

TEST(EdgeSearchTest, AreaTryOnceForCurvedImagesAndArcChords) {
  Owned<CLine3d> line(new CLine3d({0, 0, 0}, {1, 0, 1}));
  Owned<CPlaneCurve3d> curved(new CPlaneCurve3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0}, 1.0,
                                                CInterval<double>(0.0, 1.0), 1));
  HandFace hand;
  tLine chord;
  Owned<CArc2d> arc(new CArc2d({0, 0}, 5.0, 0.0, 1.0));
  chord.outlineCurve = arc.get();
  hand.face.source = &chord;
  // 0.001 x min(sqrt 4, sqrt 100).
  const double area = 0.002;
  std::vector<double> t = EdgeSearchTolerances(*curved, nullptr, 4.0, 100.0);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_DOUBLE_EQ(t[2], area);
  t = EdgeSearchTolerances(*line, &hand.face, -4.0, 100.0);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_DOUBLE_EQ(t[2], area);
  EXPECT_EQ(EdgeSearchTolerances(*line, nullptr, 4.0, 100.0).size(), 2u);
}

// A body holding one open edge on the segment p -> q.
CBrepBody* BodyWithEdge(const P3& p, const P3& q) {
  CBrepBody* body = new CBrepBody();
  const int e = body->AddEdge(new CLine3d(p, q), false);
  body->GetEdge(e)->SetSide(0, 0, 0, 0);
  return body;
}

struct MatchCase {
  const char* name;
  P3 p;  // the body's edge
  P3 q;
  P3 imageStart;
  P3 imageEnd;
  bool matches;  // at t = 0.001 x the image's length
};

class EdgeMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(EdgeMatchTest, LowerEndsOnTheBottomAgreeWithinTheDistanceTolerance) {
  const MatchCase& c = GetParam();
  Owned<CBrepBody> body(BodyWithEdge(c.p, c.q));
  Owned<CLine3d> image(new CLine3d(c.imageStart, c.imageEnd));
  EXPECT_EQ(MatchEdge(*body, *image, 0.001 * image->Length()), c.matches ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EdgeMatchTest,
    ::testing::Values(
        // The edge (0, 0, 0) -> (0, 10, 10): t is about 0.0141.
        MatchCase{
            "BottomEndOffBeyondEps", {0, 0, 0}, {0, 10, 10}, {0, 2e-6, 0}, {0, 10, 10.005}, false},
        MatchCase{
            "BottomEndWithinEps", {0, 0, 0}, {0, 10, 10}, {0, 5e-7, 0}, {0, 10, 10.005}, true},
        MatchCase{"BottomEndReversed", {0, 0, 0}, {0, 10, 10}, {0, 10, 10.005}, {0, 5e-7, 0}, true},
        MatchCase{"UpperEndsWithinT", {0, 0, 1}, {0, 10, 11}, {0, 0.005, 1}, {0, 10, 11.005}, true},
        MatchCase{"UpperEndsBeyondT", {0, 0, 1}, {0, 10, 11}, {0, 0.02, 1}, {0, 10, 11}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EdgeMatchTest, SharedEdgeTakesNoThirdFace) {
  Owned<CBrepBody> body(BodyWithEdge({0, 0, 1}, {1, 0, 1}));
  body->GetEdge(0)->SetSide(1, 1, 0, 0);
  Owned<CLine3d> image(new CLine3d({1, 0, 1}, {0, 0, 1}));
  EXPECT_EQ(MatchEdge(*body, *image, g_DistEpsilon), -1);
}

// A face on the plane z = 0 (unit axes) over the counter-clockwise polygon.
CFace* PlaneFace(const std::vector<CVec2<double>>& pts) {
  CFace* face = new CFace(new CPlane(), false);
  face->SetSameDir(true);
  face->AddLoop(test::MakeLineLoop(pts));
  return face;
}

TEST(AddNewFaceTest, FacesShareTheirCommonEdge) {
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  CBrepBody* body = new CBrepBody();
  Owned<CBrepBody> hold(body);
  CFace* first = PlaneFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_TRUE(access.AddNewFaceToBody(body, first, nullptr));
  ASSERT_EQ(body->EdgeCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const CEdge* edge = body->GetEdge(i);
    EXPECT_EQ(edge->GetFaceIndex(0), 0);
    EXPECT_EQ(edge->GetLoopIndex(0), 0);
    EXPECT_EQ(edge->GetCoedgeIndex(0), i);
    // A new edge's second side is empty.
    EXPECT_EQ(edge->GetFaceIndex(1), -1);
    EXPECT_EQ(edge->GetLoopIndex(1), -1);
    EXPECT_EQ(edge->GetCoedgeIndex(1), -1);
    EXPECT_TRUE(first->GetCoedgeEx(0, i)->GetEdgeSameDir());
  }
  CFace* second = PlaneFace({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  EXPECT_TRUE(access.AddNewFaceToBody(body, second, nullptr));
  EXPECT_EQ(body->EdgeCount(), 7);
  // The second face's coedge 3 runs (1, 1) -> (1, 0) along the first face's edge 1.
  const CCoedgeEx* shared = second->GetCoedgeEx(0, 3);
  EXPECT_EQ(shared->GetEdgeIndex(), 1);
  EXPECT_FALSE(shared->GetEdgeSameDir());
  EXPECT_EQ(body->GetEdge(1)->GetFaceIndex(1), 1);
  EXPECT_EQ(body->GetEdge(1)->GetCoedgeIndex(1), 3);
  body->SetIsShell(true);
  EXPECT_TRUE(test::IsValidShell(body));
}

// Three faces over the vertices a, b, c, d: f and g share (a, b), each in its own direction;
// (b, c) is held by f, g and h; (c, d) only by h.
TEST(FacesAcrossPairsTest, NamesTheOneOtherFaceOfAPair) {
  HandFace hand;
  ssVertex* a = hand.Vertex({0, 0, 0});
  ssVertex* b = hand.Vertex({1, 0, 0});
  ssVertex* c = hand.Vertex({1, 1, 1});
  ssVertex* d = hand.Vertex({0, 1, 1});
  ssFace f, g, h;
  f.arcs = {{a, b}, {b, c}};
  g.arcs = {{b, a}, {c, b}};
  h.arcs = {{b, c}, {c, d}, {d, d}};
  const std::vector<ssFace*> faces{&f, &g, &h};
  std::vector<std::vector<const ssFace*>> across = FacesAcrossPairs(faces, {true, true, true});
  ASSERT_EQ(across.size(), 3u);
  EXPECT_EQ(across[0], (std::vector<const ssFace*>{&g, nullptr}));
  EXPECT_EQ(across[1], (std::vector<const ssFace*>{&f, nullptr}));
  EXPECT_EQ(across[2], (std::vector<const ssFace*>{nullptr, nullptr, nullptr}));
  // Without f (it made no polyhedron face), g and h share (b, c) alone and nobody is across (a, b).
  across = FacesAcrossPairs(faces, {false, true, true});
  EXPECT_TRUE(across[0].empty());
  EXPECT_EQ(across[1], (std::vector<const ssFace*>{nullptr, &h}));
  EXPECT_EQ(across[2], (std::vector<const ssFace*>{&g, nullptr, nullptr}));
}

// A face on the plane z = 1 over the counter-clockwise polygon.
CFace* RaisedPlaneFace(const std::vector<CVec2<double>>& pts) {
  const CInterval<double> range(-100.0, 100.0);
  CFace* face = new CFace(new CPlane({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, range, range), false);
  face->SetSameDir(true);
  face->AddLoop(test::MakeLineLoop(pts));
  return face;
}

struct AcrossCase {
  const char* name;
  int across;  // the skeleton face named across the second face's left coedge: -1 none, 0 the
               // first face's, 1 another
  bool shared;
};

class AddNewFaceAcrossTest : public ::testing::TestWithParam<AcrossCase> {};

// The first face [0, 1]^2 at z = 1 comes from a chord's skeleton face; the second, [1.0015, 5] x
// [0, 1], runs its left coedge 0.0015 from the first face's right edge: beyond 0.001 of its
// length (1), within 0.001 of the square root of its area (about 4), the chord's looser try.
TEST_P(AddNewFaceAcrossTest, TheLooserTryTakesOnlyTheNamedFacesEdge) {
  const AcrossCase& c = GetParam();
  Owned<CPolygon> polygon(test::MakeSquare(10.0));
  Builder builder(CCoord3<double>(), polygon.get(), std::vector<double>(4, -1.0), 1.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  HandFace first;
  HandFace other;
  tLine chord;
  Owned<CArc2d> arc(new CArc2d({0, 0}, 5.0, 0.0, 1.0));
  chord.outlineCurve = arc.get();
  first.face.source = &chord;
  other.face.source = &chord;
  CBrepBody* body = new CBrepBody();
  Owned<CBrepBody> hold(body);
  CFace* a = RaisedPlaneFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const CFace* firstFace = a;
  ASSERT_TRUE(access.AddNewFaceToBody(body, a, &first.face));
  access.FaceMap().Set(body->GetFace(0), &first.face);
  ASSERT_EQ(body->EdgeCount(), 4);

  CFace* b = RaisedPlaneFace({{1.0015, 0}, {5, 0}, {5, 1}, {1.0015, 1}});
  const CFace* secondFace = b;
  const ssFace* named[] = {&first.face, &other.face};
  const std::vector<const ssFace*> across{nullptr, nullptr, nullptr,
                                          c.across < 0 ? nullptr : named[c.across]};
  ASSERT_TRUE(access.AddNewFaceToBody(body, b, &other.face, &across));
  const CCoedgeEx* left = secondFace->GetCoedgeEx(0, 3);
  EXPECT_EQ(left->GetEdgeIndex() == 1, c.shared);
  EXPECT_EQ(body->EdgeCount(), c.shared ? 7 : 8);
  EXPECT_EQ(body->GetEdge(1)->GetFaceIndex(1), c.shared ? 1 : -1);
  EXPECT_EQ(body->GetFace(0), firstFace);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, AddNewFaceAcrossTest,
                         ::testing::Values(AcrossCase{"NoneNamed", -1, true},
                                           AcrossCase{"TheFirstFace", 0, true},
                                           AcrossCase{"AnotherFace", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
