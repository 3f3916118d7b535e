// The records of the arc strips: the facets of each arc, the boundary chained from the anchor
// end and split into its near and far sides, the edge records, and the three orderings.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/surface.h"
#include "skeleton/skeleton.h"
#include "strip_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

CVec2<double> Plan(const CVec3<double>& p) { return {p.x, p.y}; }

const CCurve3d& CurveOf(const Builder::edgeInfo& record) {
  return record.planarCurve ? *record.planarCurve : *record.curve;
}

int CoedgeIndexOf(test::StripRun& run, const Builder::coneInfo& info) {
  return run.access().ConeFaceMap().Find(info.face)->source->edgeIndex;
}

bool IsLineFace(test::StripRun& run, const CFace* face) {
  const CCurve2d* source = SourceCurveOf(run.access().FaceMap().Find(face));
  return source && source->Type() == kCurve2dLine;
}

TEST(ConeInfosTest, RoundedSquareReachesTheTopWithOneSlantedEdgeASide) {
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  test::StripRun run(polygon.get(), std::vector<double>(8, -1.0), 2.0, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_EQ(run.infos().size(), 4u);
  // The loop runs clockwise once reversed for the skeleton: the anchor is each arc's start.
  ASSERT_EQ(run.access().CurrentLoop()->ClockSign(), -1);
  int previousIndex = 1 << 30;
  for (const Builder::coneInfo& info : run.infos()) {
    EXPECT_TRUE(info.reachesTop);
    EXPECT_NEAR(info.topHeight, 2.0, 1e-9);
    EXPECT_EQ(run.access().ConeFaceMap().Find(info.face)->source->outlineCurve, info.arc);
    // Equal heights: by coedge index, largest first.
    const int index = CoedgeIndexOf(run, info);
    EXPECT_LT(index, previousIndex);
    previousIndex = index;
    ASSERT_EQ(info.nearSide.size(), 1u);
    ASSERT_EQ(info.farSide.size(), 1u);
    const CVec2<double> ends[2] = {info.arc->StartPoint(), info.arc->EndPoint()};
    int side = 0;
    for (const Builder::edgeInfo* record : {&info.nearSide[0], &info.farSide[0]}) {
      // The slanted edge shared with the line face next to the strip, from the arc's end at
      // the bottom up to the top.
      ASSERT_TRUE(record->edge);
      ASSERT_TRUE(record->planarCurve);
      EXPECT_EQ(record->curve, nullptr);
      ASSERT_TRUE(record->coedgeCurve);
      EXPECT_FALSE(record->taken);
      EXPECT_TRUE(IsLineFace(run, record->neighbourFace));
      EXPECT_TRUE(record->edge->GetFace(0) == record->neighbourFace ||
                  record->edge->GetFace(1) == record->neighbourFace);
      const CCurve3d& c = *record->planarCurve;
      const CVec3<double> low = c.StartPoint().z < c.EndPoint().z ? c.StartPoint() : c.EndPoint();
      const CVec3<double> high = c.StartPoint().z < c.EndPoint().z ? c.EndPoint() : c.StartPoint();
      EXPECT_NEAR(low.z, 0, 1e-9);
      EXPECT_NEAR(high.z, 2, 1e-9);
      EXPECT_LT((Plan(low) - ends[side]).Length(), 1e-9) << "side " << side;
      ++side;
    }
    EXPECT_NE(info.nearSide[0].neighbourFace, info.farSide[0].neighbourFace);
  }
  // Every line face reaches the top.
  EXPECT_TRUE(run.access().PlaneInfos().empty());
}

// The near side rises from the anchor end to the strip's peak, the far side comes down from it.
void ExpectSplitAtThePeak(test::StripRun& run, const Builder::coneInfo& info, bool anchorAtEnd) {
  ASSERT_FALSE(info.nearSide.empty());
  ASSERT_FALSE(info.farSide.empty());
  const CVec2<double> anchor = anchorAtEnd ? info.arc->EndPoint() : info.arc->StartPoint();
  const CVec2<double> other = anchorAtEnd ? info.arc->StartPoint() : info.arc->EndPoint();
  const auto lowEnd = [](const CCurve3d& c) {
    return c.StartPoint().z < c.EndPoint().z ? c.StartPoint() : c.EndPoint();
  };
  const auto highEnd = [](const CCurve3d& c) {
    return c.StartPoint().z < c.EndPoint().z ? c.EndPoint() : c.StartPoint();
  };
  EXPECT_LT((Plan(lowEnd(CurveOf(info.nearSide.front()))) - anchor).Length(), 1e-9);
  EXPECT_LT((Plan(lowEnd(CurveOf(info.farSide.back()))) - other).Length(), 1e-9);
  EXPECT_NEAR(highEnd(CurveOf(info.nearSide.back())).z, info.topHeight, 1e-9);
  EXPECT_NEAR(highEnd(CurveOf(info.farSide.front())).z, info.topHeight, 1e-9);
  // Each side lies against one line face, a different one.
  for (const auto* side : {&info.nearSide, &info.farSide}) {
    for (const Builder::edgeInfo& record : *side) {
      EXPECT_EQ(record.neighbourFace, side->front().neighbourFace);
      EXPECT_TRUE(record.edge && record.planarCurve);
    }
  }
  EXPECT_TRUE(IsLineFace(run, info.nearSide.front().neighbourFace));
  EXPECT_TRUE(IsLineFace(run, info.farSide.front().neighbourFace));
  EXPECT_NE(info.nearSide.front().neighbourFace, info.farSide.front().neighbourFace);
}

TEST(ConeInfosTest, ClosingHoleStripsEndBelowTheHeightAndSplitAtTheirPeak) {
  // A 4 x 4 hole with corners of radius 1.5, value -2.5 over H = 10: the corner cones close at
  // z = 6, the hole at z = 8.
  Owned<CPolygon> polygon(test::MakeSquare(20));
  CLoop* hole = test::MakeRoundedSquareLoop(8, 4, 1.5);
  hole->Reverse();
  polygon->AddLoop(hole);
  std::vector<double> values(4, -1.0);
  values.resize(12, -2.5);
  test::StripRun run(polygon.get(), values, 10.0, 1);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_EQ(run.infos().size(), 4u);
  ASSERT_EQ(run.access().CurrentLoop()->ClockSign(), 1);
  for (const Builder::coneInfo& info : run.infos()) {
    SCOPED_TRACE(CoedgeIndexOf(run, info));
    EXPECT_FALSE(info.reachesTop);
    // The chords close a little above the exact apex.
    EXPECT_NEAR(info.topHeight, 6.0, 0.05);
    ExpectSplitAtThePeak(run, info, true);
  }
  // The whole loop body ends at the hole's top, so every line face reaches the body's top.
  EXPECT_TRUE(run.access().PlaneInfos().empty());
}

TEST(ConeInfosTest, NotchCornersCloseBelowTheHeightOfTheBody) {
  Owned<CPolygon> polygon(test::MakeNotchPolygon(1.5));
  test::StripRun run(polygon.get(), std::vector<double>(10, -2.5), 10.0, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_EQ(run.infos().size(), 2u);
  for (const Builder::coneInfo& info : run.infos()) {
    EXPECT_FALSE(info.reachesTop);
    EXPECT_NEAR(info.topHeight, 6.0, 0.05);
    ExpectSplitAtThePeak(run, info, false);
  }
  // The notch's bottom side borders both corners, its walls one each; they end at z = 8.
  const auto& planes = run.access().PlaneInfos();
  ASSERT_EQ(planes.size(), 3u);
  std::set<const CFace*> cones;
  for (const Builder::planeInfo& plane : planes) {
    EXPECT_NEAR(plane.face->Box3d(true).max.z, 8.0, 1e-9);
    std::set<const CFace*> own;
    for (const auto& pair : plane.coneCoedges) {
      ASSERT_TRUE(pair.second);
      own.insert(pair.second);
      cones.insert(pair.second);
    }
    EXPECT_TRUE(own.size() == 1 || own.size() == 2);
  }
  EXPECT_EQ(cones.size(), 2u);
}

TEST(ConeInfosTest, NeighbourArcWithoutAConeFaceKeepsItsFacet) {
  Owned<CPolygon> polygon(test::MakeSCurvePolygon());
  test::StripRun run(polygon.get(), std::vector<double>(7, -1.0), 2.0, 0);
  ASSERT_TRUE(run.ok());
  run.access().GenConeFaces(run.access().ConeFaceMap());
  ASSERT_EQ(run.access().ConeFaceMap().Size(), 2u);
  // The second arc loses its cone face.
  CFace* dropped = run.access().ConeFaceMap().begin()->first;
  const CCurve2d* droppedArc = SourceCurveOf(run.access().ConeFaceMap().Find(dropped));
  run.access().ConeFaceMap().Erase(dropped);
  ReleaseObject(dropped);
  run.access().GetConeInfos(run.body(), run.access().FaceMap(), run.infos());
  // That arc gets no record; the other's record across the joint names the facet.
  ASSERT_EQ(run.infos().size(), 1u);
  const Builder::coneInfo& info = run.infos()[0];
  EXPECT_NE(info.arc, droppedArc);
  int facets = 0;
  for (const auto* side : {&info.nearSide, &info.farSide}) {
    for (const Builder::edgeInfo& record : *side) {
      if (SourceCurveOf(record.neighbourSkeletonFace) != droppedArc) continue;
      ++facets;
      EXPECT_EQ(run.access().FaceMap().Find(record.neighbourFace), record.neighbourSkeletonFace);
      EXPECT_EQ(record.neighbourFace->Surface()->Type(), kSurfacePlane);
      EXPECT_TRUE(record.edge && record.planarCurve);
    }
  }
  EXPECT_GT(facets, 0);
}

TEST(ConeInfosTest, RecordsAndKeysOfSingleEdgesAndFaces) {
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  test::StripRun run(polygon.get(), std::vector<double>(8, -1.0), 2.0, 0);
  ASSERT_TRUE(run.ok());
  run.access().GenConeFaces(run.access().ConeFaceMap());
  const auto& faceMap = run.access().FaceMap();
  CBrepBody& body = *run.body();
  // An open edge at the top of a facet: a record with only its curve.
  bool found = false;
  for (int i = 0; i < body.EdgeCount() && !found; ++i) {
    CEdge* edge = body.GetEdge(i);
    const CCurve2d* arc = SourceCurveOf(faceMap.Find(edge->GetFace(0)));
    if (!edge->IsSideEmpty(1) || !arc || arc->Type() != kCurve2dArc) continue;
    if (edge->Curve()->StartPoint().z < 1) continue;
    Builder::edgeInfo record =
        StripEdgeRecord(body, faceMap, run.access().ConeFaceMap(), arc, edge);
    ASSERT_TRUE(record.curve);
    EXPECT_LT((record.curve->StartPoint() - edge->Curve()->StartPoint()).Length(), 1e-12);
    EXPECT_NE(record.curve, edge->Curve());
    EXPECT_EQ(record.neighbourFace, nullptr);
    EXPECT_EQ(record.neighbourSkeletonFace, nullptr);
    EXPECT_EQ(record.edge, nullptr);
    EXPECT_EQ(record.planarCurve, nullptr);
    EXPECT_EQ(record.coedgeCurve, nullptr);
    ReleaseEdgeInfoCurves(record);
    EXPECT_EQ(record.curve, nullptr);
    found = true;
  }
  EXPECT_TRUE(found);
  // A facet's key is how far from the arc's end its bottom chord lies; a face without a bottom
  // chord sorts as if it lay at the arc's end.
  const CCurve2d* first = nullptr;
  double lowest = 1e9;
  double highest = -1;
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CFace* face = body.GetFace(i);
    const CCurve2d* arc = SourceCurveOf(faceMap.Find(face));
    if (!arc || arc->Type() != kCurve2dArc || (first && arc != first)) continue;
    first = arc;
    const double key = ChordFaceKey(body, faceMap, arc, face);
    lowest = std::fmin(lowest, key);
    highest = std::fmax(highest, key);
  }
  // The 25 chords crowd towards the arc's ends: the end chords' middles lie within 0.01 of them.
  ASSERT_TRUE(first);
  EXPECT_GT(lowest, 0);
  EXPECT_LT(lowest, 0.01);
  EXPECT_LT(highest, first->EndT() - first->StartT());
  EXPECT_GT(highest, first->EndT() - first->StartT() - 0.01);
  Owned<CBrepBody> raised(new CBrepBody());
  Owned<CPolygon> square(test::MakeSquare(1));
  {
    CPlane* plane = new CPlane();
    plane->Create({0, 0, 1}, {0, 0, 1});
    CFace* face = new CFace(plane, false);
    face->AddLoop(square->GetLoop(0)->Clone(), true);
    raised->AddFace(face);
    for (int k = 0; k < 4; ++k) {
      const CVec2<double> p = square->GetLoop(0)->GetCurve(k)->StartPoint();
      const CVec2<double> q = square->GetLoop(0)->GetCurve(k)->EndPoint();
      const int e = raised->AddEdge({p.x, p.y, 1}, {q.x, q.y, 1}, 0, 0, k, -1, -1, -1);
      static_cast<CCoedgeEx*>(face->GetLoop(0)->GetCoedge(k))->SetEdgeIndex(e);
    }
  }
  const CCurve2d* anyArc = run.access().ConeFaceMap().begin()->second->source->outlineCurve;
  EXPECT_EQ(ChordFaceKey(*raised, faceMap, anyArc, raised->GetFace(0)), 0);
}

struct OrderCase {
  const char* name;
  std::vector<double> heights;  // in insertion (visiting) order
  std::vector<int> order;       // expected order, by insertion position
};

class ConeOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ConeOrderTest, ByTopHeightInWholeMicronsThenVisitingOrder) {
  const OrderCase& c = GetParam();
  std::vector<Builder::coneInfo> infos;
  for (std::size_t i = 0; i < c.heights.size(); ++i) {
    Builder::coneInfo info;
    info.topHeight = c.heights[i];
    info.face = reinterpret_cast<CFace*>(i + 1);  // a tag, never read
    infos.push_back(std::move(info));
  }
  SortConeInfos(infos);
  ASSERT_EQ(infos.size(), c.order.size());
  for (std::size_t i = 0; i < infos.size(); ++i)
    EXPECT_EQ(reinterpret_cast<std::size_t>(infos[i].face) - 1,
              static_cast<std::size_t>(c.order[i]))
        << i;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConeOrderTest,
    ::testing::Values(OrderCase{"SameMicronKeepsVisitingOrder", {10.0000004, 10.0000001}, {0, 1}},
                      OrderCase{"NextMicronSortsByHeight", {10.0000006, 10.0000004}, {1, 0}},
                      OrderCase{"FlatStripFirst", {2.0, 0.0, 1.0}, {1, 2, 0}},
                      OrderCase{"EqualHeightsKeepOrder", {3.0, 3.0, 3.0}, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SideCase {
  const char* name;
  int i;           // the strip's coedge
  int j;           // the neighbour's coedge
  int n;           // coedges in the loop
  bool clockwise;  // the loop's sense
  double dS;       // distances of the edge from the arc's start and end
  double dE;
  StripSide side;
};

class StripSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(StripSideTest, ByCoedgeIndexOrByDistance) {
  const SideCase& c = GetParam();
  EXPECT_EQ(SideByCoedgeIndex(c.i, c.j, c.n, c.clockwise, c.dS, c.dE), c.side);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, StripSideTest,
    ::testing::Values(
        // The distances point the other way, so only the index decides.
        SideCase{"ClockwisePreviousIsNear", 3, 2, 6, true, 5, 1, StripSide::kNear},
        SideCase{"ClockwiseNextIsFar", 3, 4, 6, true, 1, 5, StripSide::kFar},
        SideCase{"CounterClockwiseNextIsNear", 3, 4, 6, false, 1, 5, StripSide::kNear},
        SideCase{"CounterClockwisePreviousIsFar", 3, 2, 6, false, 5, 1, StripSide::kFar},
        // Coedge 0's previous coedge is n - 1, coedge n - 1's next is 0.
        SideCase{"FirstCoedgesPreviousIsTheLast", 0, 5, 6, true, 5, 1, StripSide::kNear},
        SideCase{"LastCoedgesNextIsTheFirst", 5, 0, 6, false, 1, 5, StripSide::kNear},
        // Neither neighbour: the distances decide.
        SideCase{"OtherNeighbourClockwiseNearerStart", 1, 4, 6, true, 1, 5, StripSide::kNear},
        SideCase{"OtherNeighbourClockwiseTieIsFar", 1, 4, 6, true, 2, 2, StripSide::kFar},
        SideCase{"OtherNeighbourCounterClockwiseTieIsNear", 1, 4, 6, false, 2, 2, StripSide::kNear},
        // A loop of two coedges: always by distance.
        SideCase{"TwoCoedgesUseTheDistances", 0, 1, 2, false, 1, 5, StripSide::kFar},
        SideCase{"TwoCoedgesClockwise", 1, 0, 2, true, 1, 5, StripSide::kNear}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConeInfoEditTest, DeleteReleasesTheRecordsCurvesAndSetMarksItTaken) {
  Owned<CPolygon> square(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), square.get(), {-1, -1, -1, -1}, 5, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  std::vector<Builder::coneInfo> infos;
  EXPECT_FALSE(access.DeleteEdgeFromConeInfos(infos, nullptr));
  CEdge* a = reinterpret_cast<CEdge*>(0x10);  // identities only
  CEdge* b = reinterpret_cast<CEdge*>(0x20);
  const auto record = [](CEdge* edge) {
    Builder::edgeInfo info;
    info.edge = edge;
    info.planarCurve = new CLine3d({0, 0, 0}, {1, 0, 0});
    info.curve = new CLine3d({0, 0, 0}, {0, 1, 0});
    info.coedgeCurve = new CLine2d({0, 0}, {1, 1});
    return info;
  };
  infos.emplace_back();
  infos[0].farSide.push_back(record(a));
  infos.emplace_back();
  infos[1].nearSide.push_back(record(b));
  infos[1].nearSide.push_back(record(nullptr));
  EXPECT_FALSE(access.DeleteEdgeFromConeInfos(infos, nullptr));
  EXPECT_TRUE(access.DeleteEdgeFromConeInfos(infos, b));
  ASSERT_EQ(infos[1].nearSide.size(), 1u);
  EXPECT_EQ(infos[1].nearSide[0].edge, nullptr);
  EXPECT_FALSE(access.DeleteEdgeFromConeInfos(infos, b));

  EXPECT_FALSE(access.setEdgeFromConeInfos(infos[1].farSide, a));
  EXPECT_TRUE(access.setEdgeFromConeInfos(infos[0].farSide, a));
  EXPECT_TRUE(infos[0].farSide[0].taken);
  EXPECT_EQ(infos[0].farSide[0].edge, nullptr);
  EXPECT_FALSE(access.setEdgeFromConeInfos(infos[0].farSide, a));
  // The records left release their curves with the list.
  ReleaseConeInfoCurves(infos);
  EXPECT_EQ(infos[0].farSide[0].planarCurve, nullptr);
  EXPECT_EQ(infos[1].nearSide[0].coedgeCurve, nullptr);
}

}  // namespace
}  // namespace ormo
