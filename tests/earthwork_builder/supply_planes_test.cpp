// Supply planes between a cone face and a neighbour, on synthetic faces: a cone over the quarter
// arc of radius 5 about the origin from (5, 0) to (0, 5), the slope plane of the line running
// into the arc's start, and cones over other arcs, each with its skeleton record. Height 10,
// slope value 2 everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "skeleton/skeleton.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

constexpr double kHeight = 10;
constexpr double kValue = 2;

// A face with its skeleton records (owned here).
struct SyntheticFace {
  std::unique_ptr<CCurve2d, test::FreeDeleter> source;
  tLine line;
  ssFace face;
  CFace* brep = nullptr;
};

class SupplyPlaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    access.MutableHeight() = kHeight;
    cone = AddCone({0, 0}, 5, 0, kPi / 2);
    plane = Add(new CLine2d({5, -10}, {5, 0}));
    // The slope plane of the line: x = 5 - z / 5, rising inward.
    auto* surface = new CPlane();
    surface->Create({5, 0, 0}, {1, 0, kValue / kHeight});
    plane->brep = new CFace(surface, false);
    access.FaceMap().Set(plane->brep, &plane->face);
  }
  void TearDown() override {
    for (auto& f : faces) ReleaseObject(f->brep);
    ReleaseObject(body);
  }

  SyntheticFace* Add(CCurve2d* source) {
    faces.push_back(std::make_unique<SyntheticFace>());
    SyntheticFace* f = faces.back().get();
    f->source.reset(source);
    f->line.outlineCurve = source;
    f->line.angle = std::atan(kHeight / kValue);
    f->face.source = &f->line;
    return f;
  }
  SyntheticFace* AddCone(CVec2<double> centre, double r, double a0, double a1) {
    SyntheticFace* f = Add(new CArc2d(centre, r, a0, a1, 1));
    f->brep = new CFace(access.GenConeSurface(&f->line), false);
    access.ConeFaceMap().Set(f->brep, &f->face);
    return f;
  }

  // A cut curve from low to high.
  static Owned<CCurve3d> Cut(CVec3<double> low, CVec3<double> high) {
    return Owned<CCurve3d>(new CLine3d(low, high));
  }

  bool PosDir(CCurve3d* curve, CFace* a, CFace* b, CVec3<double>& point, CVec3<double>& normal,
              CEdge* edge = nullptr) {
    return access.GenSupplySurfacePosDir(body, edge, curve, a, b, point, normal);
  }

  GEarthworkSlopeBuilder builder{CCoord3<double>(), nullptr, {}, kHeight, nullptr};
  GEarthworkSlopeBuilderTestAccess access{builder};
  std::vector<std::unique_ptr<SyntheticFace>> faces;
  SyntheticFace* cone = nullptr;
  SyntheticFace* plane = nullptr;
  CBrepBody* body = new CBrepBody();
};

TEST_F(SupplyPlaneTest, OneGapGetsOnePlaneFromBothSides) {
  Owned<CCurve3d> cut = Cut({5, 0, 0}, {3, 0, kHeight});
  CCurve3d* curve = cut.get();
  CEdge* edge = nullptr;
  Owned<CSurface> first(access.GenSupplySurface(body, edge, curve, cone->brep, plane->brep));
  ASSERT_TRUE(first);
  ASSERT_EQ(access.SupplyFaces().size(), 1u);
  const Builder::supplyFaceInfo record = access.SupplyFaces()[0];
  EXPECT_EQ(record.point, (CVec3<double>{5, 0, 0}));  // the low end on the base is kept
  EXPECT_NEAR(record.normal.Length(), 1, 1e-12);
  // Met again from the plane's side: the record's point and normal exactly, no new record.
  CVec3<double> point;
  CVec3<double> normal;
  EXPECT_TRUE(PosDir(curve, plane->brep, cone->brep, point, normal));
  EXPECT_EQ(point, record.point);
  EXPECT_EQ(normal, record.normal);
  Owned<CSurface> second(access.GenSupplySurface(body, edge, curve, plane->brep, cone->brep));
  ASSERT_TRUE(second);
  EXPECT_EQ(access.SupplyFaces().size(), 1u);
  // A record whose faces were replaced is not reused, not even for faces without a surface.
  access.SupplyFaces()[0].firstFace = nullptr;
  EXPECT_FALSE(PosDir(curve, plane->brep, cone->brep, point, normal));
  access.SupplyFaces()[0].secondFace = nullptr;
  CFace* none = nullptr;
  EXPECT_FALSE(PosDir(curve, none, none, point, normal));
  access.SupplyFaces()[0] = record;
  // Another pair of faces does not take this record.
  SyntheticFace* other = AddCone({20, 0}, 5, kPi / 2, kPi);
  EXPECT_FALSE(PosDir(curve, other->brep, plane->brep, point, normal));
}

TEST_F(SupplyPlaneTest, RecordFacesByTheNearerEndOfTheArc) {
  struct Case {
    CVec3<double> low;
    bool otherFirst;
  };
  for (const Case& c : {Case{{5, 0, 0}, true}, Case{{0, 5, 0}, false}}) {
    access.SupplyFaces().clear();
    Owned<CCurve3d> cut = Cut(c.low, c.low + CVec3<double>{0, 0, kHeight});
    CCurve3d* curve = cut.get();
    CEdge* edge = nullptr;
    Owned<CSurface> s(access.GenSupplySurface(body, edge, curve, cone->brep, plane->brep));
    ASSERT_EQ(access.SupplyFaces().size(), 1u);
    const Builder::supplyFaceInfo& r = access.SupplyFaces()[0];
    EXPECT_EQ(r.firstFace, c.otherFirst ? plane->brep : cone->brep);
    EXPECT_EQ(r.secondFace, c.otherFirst ? cone->brep : plane->brep);
    EXPECT_EQ(r.nearestEdge, nullptr);  // the body has no edges
  }
}

TEST_F(SupplyPlaneTest, FloatingLowEndMovesToTheNearestVertexAboveTheBaseOffTheOtherFace) {
  // Edges of the body: one whose nearer end lies on the base, one on the other face, one free.
  body->AddFace(plane->brep);
  CFace* held = plane->brep;
  plane->brep = nullptr;  // the body owns it now
  body->AddEdge(new CLine3d({5, 0, 0.5}, {5, 5, 0}), false);
  body->AddEdge(new CLine3d({5, 0, 1.2}, {9, 9, 9}), 0, 0, 0, -1, -1, -1, false);
  body->AddEdge(new CLine3d({8, 8, 8}, {5, 0, 1.6}), false);
  ASSERT_EQ(body->GetEdge(1)->GetFace(0), held);
  Owned<CCurve3d> cut = Cut({5, 0, 1}, {3, 0, kHeight});
  CVec3<double> point;
  CVec3<double> normal;
  EXPECT_FALSE(PosDir(cut.get(), cone->brep, held, point, normal));
  EXPECT_EQ(point, (CVec3<double>{5, 0, 0.5}));
  // With the first edge gone the end of the free edge is next; the one on the face never is.
  CFace* coneFace = cone->brep;
  CVec3<double> again;
  body->DeleteEdge(0);
  EXPECT_FALSE(PosDir(cut.get(), coneFace, held, again, normal));
  EXPECT_NEAR((again - CVec3<double>{5, 0, 1.6}).Length(), 0, 1e-12);
}

TEST_F(SupplyPlaneTest, TiltAboveTheBaseUnlessTheArcsAreCoaxial) {
  SyntheticFace* coaxial = AddCone({0, 0}, 8, 0, kPi / 2);
  SyntheticFace* apart = AddCone({20, 0}, 5, kPi / 2, kPi);
  struct Case {
    const char* name;
    CFace* other;
    bool tilted;
  };
  for (const Case& c :
       {Case{"LineNeighbour", plane->brep, true}, Case{"CoaxialArcs", coaxial->brep, false},
        Case{"ArcsApart", apart->brep, true}}) {
    access.SupplyFaces().clear();
    const CVec3<double> low{4.8, 0.2, 1};
    Owned<CCurve3d> cut = Cut(low, {3, 0, kHeight});
    CVec3<double> point;
    CVec3<double> normal;
    EXPECT_FALSE(PosDir(cut.get(), cone->brep, c.other, point, normal)) << c.name;
    EXPECT_EQ(point, low) << c.name;  // no vertex to move to
    CVec3<double> untilted = access.CalSupplySufaceNormal(cone->brep, c.other, point, nullptr);
    CVec3<double> expected = untilted;
    if (c.tilted) {
      expected.z = -0.03;
      CVec3Normalize(expected, 2.220446049250313e-16);
    }
    EXPECT_NEAR((normal - expected).Length(), 0, 1e-15) << c.name;
    EXPECT_NEAR(normal.Length(), 1, 1e-12) << c.name;
  }
}

TEST_F(SupplyPlaneTest, FaceWithoutSkeletonRecordGivesTheZeroNormalAndNoPlane) {
  auto* surface = new CPlane();
  surface->Create({0, 0, 0}, {0, 1, 0});
  Owned<CFace> stray(new CFace(surface, false));
  EXPECT_EQ(access.CalSupplySufaceNormal(cone->brep, stray.get(), {5, 0, 0}, nullptr),
            (CVec3<double>{0, 0, 0}));
  Owned<CCurve3d> cut = Cut({5, 0, 0}, {3, 0, kHeight});
  CCurve3d* curve = cut.get();
  CEdge* edge = nullptr;
  CFace* strayFace = stray.get();
  EXPECT_EQ(access.GenSupplySurface(body, edge, curve, cone->brep, strayFace), nullptr);
  EXPECT_TRUE(access.SupplyFaces().empty());
}

TEST_F(SupplyPlaneTest, SetSupplyFacesInfosForgetsTheDeletedEdge) {
  body->AddEdge(new CLine3d({5, 0, 0}, {5, 5, 0}), false);
  body->AddEdge(new CLine3d({9, 0, 0}, {9, 5, 0}), false);
  access.SupplyFaces().resize(3);
  access.SupplyFaces()[0].nearestEdge = body->GetEdge(0);
  access.SupplyFaces()[1].nearestEdge = body->GetEdge(1);
  access.SupplyFaces()[2].nearestEdge = body->GetEdge(0);
  EXPECT_TRUE(access.setSupplyFacesInfos(body->GetEdge(0)));
  EXPECT_EQ(access.SupplyFaces()[0].nearestEdge, nullptr);
  EXPECT_EQ(access.SupplyFaces()[1].nearestEdge, body->GetEdge(1));
  EXPECT_EQ(access.SupplyFaces()[2].nearestEdge, nullptr);
  EXPECT_TRUE(access.setSupplyFacesInfos(nullptr));
}

// The last step on a vertical pentagon in the plane x = 0, (u, v) = (y, z): (0, 0), (4, 0),
// (4, 2), (2, 4), (0, 2). The cut edge is the side from (4, 0) to (4, 2); two coedges back lies
// the side x = y = 0 from z = 2 down to 0, two forward the slope from (2, 4) to (0, 2).
TEST_F(SupplyPlaneTest, AdjustmentClearsTheEdgeThatThePlaneSplits) {
  auto* wall = new CPlane();
  ASSERT_TRUE(wall->Create3Point({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
  CFace* pentagon = new CFace(wall, false);
  auto* l = new CLoopEx();
  const CVec2<double> p[] = {{0, 0}, {4, 0}, {4, 2}, {2, 4}, {0, 2}};
  for (int i = 0; i < 5; ++i) l->AddCurve(new CLine2d(p[i], p[(i + 1) % 5]), -1, true, false);
  pentagon->AddLoop(l, true);
  ASSERT_TRUE(access.AddNewFaceToBody(body, pentagon, nullptr));
  CEdge* cut = EdgeOf(*body, body->GetFace(0)->GetLoop(0)->GetCoedge(1));
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->GetCoedge(0), body->GetFace(0)->GetLoop(0)->GetCoedge(1));
  const double clear = std::sqrt(2.0) / 4 + 0.0001;  // distance sqrt 2 over H.z = 4, and more
  struct Case {
    const char* name;
    CVec3<double> normal;
    CVec3<double> expected;
  };
  for (const Case& c : {
           // y + z = 4 splits the slope, whose high end (0, 2, 4) lies on the positive side.
           Case{"PositiveSide", {0, 1, 1}, {0, 1, -clear}},
           Case{"NegativeSide", {0, -1, -1}, {0, -1, clear}},
           // y = 4 splits neither edge.
           Case{"NothingSplit", {0, 1, 0}, {0, 1, 0}},
       }) {
    CVec3<double> normal = c.normal;
    AdjustSupplyTilt(*body, *cut, {0, 4, 0}, normal);
    EXPECT_NEAR((normal - c.expected).Length(), 0, 1e-12) << c.name;
  }
}

// The candidate choice on two parallel vertical planes y = 0 and y = 0.4 bounded to
// x in [-10, 10], z in [0, 10]: a vertical trial plane through the origin cuts both from the base
// to the top, and the cuts' top ends lie 0.4 sqrt(1 + tan(a)^2) apart for a normal at angle a.
class CandidateChoiceTest : public SupplyPlaneTest {
 protected:
  CFace* Wall(double y) {
    auto* s = new CPlane();
    s->Create3Point({-10, y, 0}, {10, y, 0}, {-10, y, 1});
    s->SetRangeU(0, 20);
    s->SetRangeV(0, kHeight);
    SyntheticFace* f = Add(new CLine2d({-10, y}, {10, y}));
    f->brep = new CFace(s, false);
    return f->brep;
  }
  // The horizontal unit normal whose cuts' top ends lie d apart.
  static CVec3<double> NormalFor(double d) {
    const double t = std::sqrt(d * d / 0.16 - 1);
    return CVec3<double>{1, t, 0} * (1 / std::sqrt(1 + t * t));
  }
  CVec3<double> Choose(const std::vector<CVec3<double>>& candidates) {
    return access.ChooseSupplyNormal(Wall(0), Wall(0.4), {0, 0, 0}, candidates);
  }
};

TEST_F(CandidateChoiceTest, NearlyEqualCandidatesKeepTheFirst) {
  const double eps = g_DistEpsilon;
  const CVec3<double> a = NormalFor(0.5 + eps / 2);
  const CVec3<double> b = NormalFor(0.5);
  EXPECT_EQ(Choose({a, b}), a);
  // Better by more than eps: the later one wins.
  const CVec3<double> c = NormalFor(0.5 - 2 * eps);
  EXPECT_EQ(Choose({a, c}), c);
}

TEST_F(CandidateChoiceTest, NoQualifyingCandidateGivesTheFirst) {
  // Horizontal trial planes cut the walls at z = 0 only; zero normals make no plane.
  const std::vector<CVec3<double>> none = {{0, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  EXPECT_EQ(Choose(none), (CVec3<double>{0, 0, 0}));
  const std::vector<CVec3<double>> flat = {{0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(Choose(flat), (CVec3<double>{0, 0, 1}));
  EXPECT_EQ(Choose({}), (CVec3<double>{0, 0, 0}));
}

// A trial plane through a point of a vertical cylinder (r 1 about the z axis, 0 <= z <= 10) cuts
// it in two rulings; the one nearest the point is the section. Against the wall x = 1.3, the
// plane y = 0 through (1, 0, 0) then leaves top ends 0.3 apart (2.3 with the far ruling), and
// beats an earlier candidate whose ends lie 0.5 apart.
TEST_F(CandidateChoiceTest, SectionIsTheCurveNearestThePoint) {
  const CArc2d circle({0, 0}, 1, 0.0, kTwoPi, 1);
  SyntheticFace* drum = Add(new CLine2d({0, 0}, {1, 0}));
  drum->brep = new CFace(
      new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, kHeight}, &circle), false);
  auto* s = new CPlane();
  s->Create3Point({1.3, -10, 0}, {1.3, 10, 0}, {1.3, -10, 1});
  s->SetRangeU(0, 20);
  s->SetRangeV(0, kHeight);
  SyntheticFace* wall = Add(new CLine2d({1.3, -10}, {1.3, 10}));
  wall->brep = new CFace(s, false);
  const CVec3<double> half{1 / 1.25, 0.75 / 1.25, 0};  // x + 0.75 y = 1: ends 0.5 apart
  const CVec3<double> across{0, 1, 0};
  EXPECT_EQ(access.ChooseSupplyNormal(drum->brep, wall->brep, {1, 0, 0}, {half, across}), across);
}

}  // namespace
}  // namespace ormo
