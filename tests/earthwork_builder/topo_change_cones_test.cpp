// Cones closing below the top, on the notch polyhedron with its arc facets erased: the faces of
// the lines beside each arc stay open along the slanted edges they shared with the facets. A
// face of the body that ends below the height stands in for a stitched cone face.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "strip_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;
constexpr double kHeight = 10;

double FaceTop(CBrepBody& body, CFace* face) {
  double top = 0;
  const CLoop* loop = face->GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CEdge* e = EdgeOf(body, loop->GetCoedge(k));
    if (e && e->Curve())
      top = std::max({top, e->Curve()->StartPoint().z, e->Curve()->EndPoint().z});
  }
  return top;
}

class TopoChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    polygon.reset(test::MakeNotchPolygon(1.5));
    run =
        std::make_unique<test::StripRun>(polygon.get(), std::vector<double>(10, -2.5), kHeight, 0);
    ASSERT_TRUE(run->ok());
    run->CollectInfos();
    ASSERT_EQ(run->infos().size(), 2u);
    run->EraseFacets();
  }
  void TearDown() override { run.reset(); }

  CBrepBody*& body() { return run->body(); }
  // Faces of the body with their coedge counts.
  std::vector<std::pair<CFace*, int>> Faces() {
    std::vector<std::pair<CFace*, int>> out;
    for (int i = 0; i < body()->FaceCount(); ++i)
      out.emplace_back(body()->GetFace(i), body()->GetFace(i)->GetLoop(0)->CoedgeCount());
    return out;
  }
  // The first face of the body whose top lies below the height and whose loop does not touch the
  // arc's end points: a stand-in for the arc's cone face, stitched and closing at that top.
  CFace* StandIn(const Builder::coneInfo& info) {
    for (int i = 0; i < body()->FaceCount(); ++i) {
      CFace* f = body()->GetFace(i);
      if (!(kHeight - FaceTop(*body(), f) > 1e-3)) continue;
      bool touches = false;
      const CLoop* loop = f->GetLoop(0);
      for (int k = 0; k < loop->CoedgeCount(); ++k) {
        const CEdge* e = EdgeOf(*body(), loop->GetCoedge(k));
        for (const CVec2<double>& p : {info.arc->StartPoint(), info.arc->EndPoint()}) {
          const CVec3<double> q{p.x, p.y, 0};
          if (e && ((e->Curve()->StartPoint() - q).Length() < 1e-6 ||
                    (e->Curve()->EndPoint() - q).Length() < 1e-6))
            touches = true;
        }
      }
      if (!touches) return f;
    }
    return nullptr;
  }

  // The first record's strip reaches the height and its stand-in cone face ends lower; the other
  // record is left alone. The stand-in, or null.
  CFace* CloseFirstStripBelowTheTop() {
    Builder::coneInfo& info = run->infos()[0];
    info.face = StandIn(info);
    info.topHeight = kHeight;
    run->infos()[1].topHeight = 0;
    return info.face;
  }

  Owned<CPolygon> polygon;
  std::unique_ptr<test::StripRun> run;
};

TEST_F(TopoChangeTest, StripsBelowTheHeightLeaveTheBodyAlone) {
  for (const Builder::coneInfo& info : run->infos()) EXPECT_LT(info.topHeight, kHeight - 1);
  const auto before = Faces();
  EXPECT_TRUE(run->access().HandleTopoChangeCones(body(), run->infos()));
  EXPECT_EQ(Faces(), before);
}

TEST_F(TopoChangeTest, ConeFacesReachingTheHeightLeaveTheBodyAlone) {
  // A face of the body reaching the height stands in for each record's cone face.
  CFace* tall = nullptr;
  for (int i = 0; i < body()->FaceCount() && !tall; ++i)
    if (FaceTop(*body(), body()->GetFace(i)) > kHeight - 1e-9) tall = body()->GetFace(i);
  ASSERT_TRUE(tall);
  for (Builder::coneInfo& info : run->infos()) {
    info.face = tall;
    info.topHeight = kHeight;
  }
  const auto before = Faces();
  EXPECT_TRUE(run->access().HandleTopoChangeCones(body(), run->infos()));
  EXPECT_EQ(Faces(), before);
}

TEST_F(TopoChangeTest, BothArcEndFacesAreRebuiltWithTheirCommonCurve) {
  CFace* standIn = CloseFirstStripBelowTheTop();
  ASSERT_TRUE(standIn);
  const auto before = Faces();
  std::set<CFace*> acrossStrips;
  for (const Builder::coneInfo& i : run->infos())
    for (const auto* side : {&i.farSide, &i.nearSide})
      for (const Builder::edgeInfo& e : *side) acrossStrips.insert(e.neighbourFace);
  // Supply records naming every face of the body.
  for (const auto& f : before) {
    Builder::supplyFaceInfo r;
    r.firstFace = f.first;
    r.secondFace = f.first;
    run->access().SupplyFaces().push_back(r);
  }
  ASSERT_TRUE(run->access().HandleTopoChangeCones(body(), run->infos()));
  const auto after = Faces();
  ASSERT_EQ(after.size(), before.size());
  std::set<CFace*> now;
  for (const auto& f : after) now.insert(f.first);
  std::vector<std::pair<CFace*, int>> gone;
  for (const auto& f : before)
    if (!now.count(f.first)) gone.push_back(f);
  ASSERT_EQ(gone.size(), 2u);
  // The replaced faces are the line faces across the strip's edges.
  EXPECT_TRUE(acrossStrips.count(gone[0].first) && acrossStrips.count(gone[1].first));
  // The two new faces are the last ones, each with one coedge more than the face it replaces.
  std::multiset<int> expected = {gone[0].second + 1, gone[1].second + 1};
  std::multiset<int> added = {after[after.size() - 2].second, after.back().second};
  EXPECT_EQ(added, expected);
  EXPECT_TRUE(now.count(standIn));
  // Nothing names the replaced faces.
  for (const auto& g : gone) {
    for (const Builder::coneInfo& i : run->infos()) {
      EXPECT_NE(i.face, g.first);
      for (const auto* side : {&i.farSide, &i.nearSide})
        for (const Builder::edgeInfo& e : *side) EXPECT_NE(e.neighbourFace, g.first);
    }
    for (const Builder::supplyFaceInfo& r : run->access().SupplyFaces()) {
      EXPECT_NE(r.firstFace, g.first);
      EXPECT_NE(r.secondFace, g.first);
    }
  }
  // The new coedge of each face lies on the other face's plane too.
  for (size_t k = after.size() - 2; k < after.size(); ++k) {
    CFace* face = after[k].first;
    CFace* other = after[k == after.size() - 2 ? k + 1 : k - 1].first;
    bool shared = false;
    const CLoop* loop = face->GetLoop(0);
    for (int c = 0; c < loop->CoedgeCount(); ++c) {
      const CVec2<double> mid = loop->GetCurve(c)->GetPoint(
          (loop->GetCurve(c)->StartT() + loop->GetCurve(c)->EndT()) / 2);
      const CVec3<double> p = face->Surface()->GetPoint(mid);
      const CVec2<double> uv = other->Surface()->GetNearestUV(p, 1e-9);
      if ((other->Surface()->GetPoint(uv) - p).Length() < 1e-6 && p.z > 1e-3) shared = true;
    }
    EXPECT_TRUE(shared) << k;
  }
}

TEST_F(TopoChangeTest, ConeFaceWithOneTopCoedgeFails) {
  CFace* standIn = CloseFirstStripBelowTheTop();
  ASSERT_TRUE(standIn);
  // Drop the edges of every coedge touching the top but the first.
  const double v = FaceTop(*body(), standIn);
  std::vector<int> touching;
  const CLoop* loop = standIn->GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CEdge* e = EdgeOf(*body(), loop->GetCoedge(k));
    if (e && (std::fabs(e->Curve()->StartPoint().z - v) < 1e-9 ||
              std::fabs(e->Curve()->EndPoint().z - v) < 1e-9))
      touching.push_back(e->GetIndex());
  }
  ASSERT_GE(touching.size(), 2u);
  std::sort(touching.begin() + 1, touching.end(), std::greater<int>());
  for (size_t i = 1; i < touching.size(); ++i) body()->DeleteEdge(touching[i]);
  EXPECT_NEAR(FaceTop(*body(), standIn), v, 1e-12);
  EXPECT_FALSE(run->access().HandleTopoChangeCones(body(), run->infos()));
}

}  // namespace
}  // namespace ormo
