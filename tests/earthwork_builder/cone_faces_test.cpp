// Arc surfaces and cone faces: the cone (or cylinder) of an arc's record, its seam opposite the
// arc, one face per arc holding the rectangle's bottom and top boundaries, and the whole
// conversion on polyhedra with and without arcs. The planes of the line faces beside the arcs
// touch the cones along a ruling, which the kernel gives as one straight curve record.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "builder_test_access.h"
#include "earthwork_builder/cone_internal.h"
#include "ormo/earthwork_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "skeleton/skeleton.h"
#include "strip_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Builder = GEarthworkSlopeBuilder;

struct SurfaceCase {
  const char* name;
  int sense;        // of the arc: +1 counter-clockwise, -1 clockwise
  double gradient;  // tan of the record's slope angle
  bool vertical;    // the record's vertical flag
  bool loopClockwise;
  int type;      // expected surface type
  double apex;   // expected signed apex height (cones)
  double vEnd;   // expected end of the v range
  bool flipped;  // expected: the surface was flipped (u range negative)
};

class ConeSurfaceTest : public ::testing::TestWithParam<SurfaceCase> {};

// An arc of radius 2 about (3, 4) over 100 degrees, in the given sense, at height H = 5.
TEST_P(ConeSurfaceTest, ConeOrCylinderWithTheSeamOppositeTheArc) {
  const SurfaceCase& c = GetParam();
  const double r = 2;
  const double h = 5;
  const CVec2<double> centre{3, 4};
  Owned<CArc2d> arc(new CArc2d(centre, r, 0.3, 0.3 + 100 * kPi / 180 * c.sense, c.sense));
  Owned<CPolygon> square(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), square.get(), {-1, -1, -1, -1}, h, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  CLoopEx* loop = new CLoopEx();
  const std::vector<CVec2<double>> pts{{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i)
    loop->AddCurve(new CLine2d(pts[i], pts[(i + 1) % 3]), -1, true, false);
  if (c.loopClockwise) loop->Reverse();
  access.Loop2d() = loop;

  tLine record;
  record.outlineCurve = arc.get();
  record.angle = c.vertical ? kPi / 2 : std::atan(c.gradient);
  record.vertical = c.vertical;
  record.arcConvex = c.sense != 1;  // the opposite of what the surface step must set
  Owned<CSurface> surface(access.GenConeSurface(&record));
  ASSERT_TRUE(surface);
  ASSERT_EQ(surface->Type(), c.type);
  EXPECT_NEAR(surface->StartV(), 0, 1e-12);
  EXPECT_NEAR(surface->EndV(), c.vEnd, 1e-12);
  if (c.type == kSurfaceCone) {
    EXPECT_NEAR(static_cast<CBevel*>(surface.get())->GetBevelStru().height, c.apex, 1e-12);
  }

  // The mid point lies right of the chord of a counter-clockwise arc: convex.
  EXPECT_EQ(record.arcConvex, c.sense == 1);

  // The arc lies on the base at v = 0, inside the u range, away from the seam.
  const double lo = c.flipped ? -kTwoPi * r : 0;
  const double hi = c.flipped ? 0 : kTwoPi * r;
  EXPECT_NEAR(surface->StartU(), lo, 1e-9);
  EXPECT_NEAR(surface->EndU(), hi, 1e-9);
  for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    const CVec2<double> p = arc->GetPoint(arc->StartT() + f * (arc->EndT() - arc->StartT()));
    double u = 0;
    double v = 0;
    ASSERT_TRUE(surface->GetNearestUV({p.x, p.y, 0}, u, v, 1e-12));
    EXPECT_NEAR(v, 0, 1e-9);
    EXPECT_LT((surface->GetPoint(u, v) - CVec3<double>{p.x, p.y, 0}).Length(), 1e-9);
    EXPECT_GT(u, lo + 0.1) << f;
    EXPECT_LT(u, hi - 0.1) << f;
  }
  // The seam lies diametrically opposite the mid point.
  const CVec2<double> m = arc->GetPoint((arc->StartT() + arc->EndT()) / 2);
  const CVec2<double> seam = centre + (centre - m);
  EXPECT_LT((surface->GetPoint(0, 0) - CVec3<double>{seam.x, seam.y, 0}).Length(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ConeSurfaceTest,
    ::testing::Values(
        // apex r tan(angle) = 4 <= H: the cone ends at its apex.
        SurfaceCase{"CounterClockwiseApexBelowTheHeight", 1, 2, false, false, kSurfaceCone, 4, 4,
                    false},
        // apex 8 above H: truncated at H.
        SurfaceCase{"CounterClockwiseApexAboveTheHeight", 1, 4, false, false, kSurfaceCone, 8, 5,
                    false},
        // apex below the base: the cone widens up to H.
        SurfaceCase{"ClockwiseWidens", -1, 2, false, true, kSurfaceCone, -4, 5, false},
        SurfaceCase{"VerticalRecordIsACylinder", 1, 0, true, false, kSurfaceCylinder, 0, 5, false},
        // A counter-clockwise arc in a clockwise loop, a clockwise one in a counter-clockwise
        // loop: flipped.
        SurfaceCase{"CounterClockwiseArcInAClockwiseLoop", 1, 2, false, true, kSurfaceCone, 4, 4,
                    true},
        SurfaceCase{"ClockwiseArcInACounterClockwiseLoop", -1, 2, false, false, kSurfaceCone, -4, 5,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConeSurfaceTest, RecordWithoutSourceCurveGivesNoSurface) {
  Owned<CPolygon> square(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), square.get(), {-1, -1, -1, -1}, 5, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  tLine record;
  EXPECT_EQ(access.GenConeSurface(&record), nullptr);
  EXPECT_EQ(access.GenConeSurface(nullptr), nullptr);
}

TEST(ConeFacesTest, OneFacePerArcWithTheRectanglesBottomAndTop) {
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  test::StripRun run(polygon.get(), std::vector<double>(8, -1.0), 2.0, 0);
  ASSERT_TRUE(run.ok());
  // 25 records per arc, one face per arc.
  run.access().GenConeFaces(run.access().ConeFaceMap());
  ASSERT_EQ(run.access().ConeFaceMap().Size(), 4u);
  std::vector<const CCurve2d*> arcs;
  for (const auto& entry : run.access().ConeFaceMap()) {
    const CFace* face = entry.first;
    const CCurve2d* arc = SourceCurveOf(entry.second);
    ASSERT_TRUE(arc && arc->Type() == kCurve2dArc);
    EXPECT_EQ(std::count(arcs.begin(), arcs.end(), arc), 0);
    arcs.push_back(arc);
    EXPECT_EQ(face->Body(), nullptr);
    ASSERT_EQ(face->LoopCount(), 1);
    const CLoop* loop = face->GetLoop(0);
    ASSERT_EQ(loop->CoedgeCount(), 2);
    const CSurface& s = *face->Surface();
    // Coedge 0 along v min running +u, coedge 1 along v max running -u.
    const CCurve2d* bottom = loop->GetCurve(0);
    const CCurve2d* top = loop->GetCurve(1);
    EXPECT_NEAR(bottom->StartPoint().y, s.StartV(), 1e-12);
    EXPECT_NEAR(bottom->EndPoint().y, s.StartV(), 1e-12);
    EXPECT_LT(bottom->StartPoint().x, bottom->EndPoint().x);
    EXPECT_NEAR(top->StartPoint().y, s.EndV(), 1e-12);
    EXPECT_NEAR(top->EndPoint().y, s.EndV(), 1e-12);
    EXPECT_GT(top->StartPoint().x, top->EndPoint().x);
  }
}

TEST(HandleArcTest, LoopWithoutArcsLeavesTheBodyAndThePlaneInfosAlone) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  test::StripRun run(polygon.get(), {-1, -1, -1, -1}, 2.0, 0);
  ASSERT_TRUE(run.ok());
  const int faces = run.body()->FaceCount();
  const int edges = run.body()->EdgeCount();
  run.access().PlaneInfos().push_back({run.body()->GetFace(0), {}});
  EXPECT_TRUE(run.access().HandleArc(run.body(), run.access().FaceMap()));
  EXPECT_EQ(run.body()->FaceCount(), faces);
  EXPECT_EQ(run.body()->EdgeCount(), edges);
  ASSERT_EQ(run.access().PlaneInfos().size(), 1u);
  EXPECT_EQ(run.access().PlaneInfos()[0].face, run.body()->GetFace(0));
  EXPECT_TRUE(run.access().ConeFaceMap().Empty());
}

TEST(HandleArcTest, NullBodyIsRefused) {
  Owned<CPolygon> polygon(test::MakeSquare(10));
  Builder builder(CCoord3<double>(), polygon.get(), {-1, -1, -1, -1}, 2.0, nullptr);
  GEarthworkSlopeBuilderTestAccess access(builder);
  CBrepBody* body = nullptr;
  EXPECT_FALSE(access.HandleArc(body, access.FaceMap()));
}

TEST(HandleArcTest, RoundedSquareFacetsBecomeConeFacesOfAValidShell) {
  Owned<CPolygon> polygon(new CPolygon());
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  test::StripRun run(polygon.get(), std::vector<double>(8, -1.0), 2.0, 0);
  ASSERT_TRUE(run.ok());
  ASSERT_EQ(run.body()->FaceCount(), 104);
  ASSERT_TRUE(run.access().HandleArc(run.body(), run.access().FaceMap()));
  CBrepBody& body = *run.body();
  EXPECT_TRUE(body.IsStrictlyValid(nullptr));
  ASSERT_EQ(body.FaceCount(), 8);
  int cones = 0;
  for (int i = 0; i < body.FaceCount(); ++i)
    if (body.GetFace(i)->Surface()->Type() == kSurfaceCone) ++cones;
  EXPECT_EQ(cones, 4);
  // Every cone face is the body's; no edge of the erased facets is left.
  EXPECT_EQ(run.access().ConeFaceMap().Size(), 4u);
  for (const auto& entry : run.access().ConeFaceMap()) EXPECT_EQ(entry.first->Body(), &body);
  for (int i = 0; i < body.EdgeCount(); ++i) EXPECT_FALSE(body.GetEdge(i)->IsOrphan()) << i;
}

TEST(HandleArcTest, FacetsGoAndNoConeFaceIsLeftOutsideTheBody) {
  // Whatever the stitching of the notch's closing cones gives, the facets are erased and every
  // cone face left is the body's (ASan: the others are released).
  Owned<CPolygon> polygon(test::MakeNotchPolygon(1.5));
  test::StripRun run(polygon.get(), std::vector<double>(10, -2.5), 10.0, 0);
  ASSERT_TRUE(run.ok());
  ASSERT_EQ(run.body()->FaceCount(), 58);
  run.access().HandleArc(run.body(), run.access().FaceMap());
  int lines = 0;
  for (int i = 0; i < run.body()->FaceCount(); ++i) {
    const CCurve2d* source = SourceCurveOf(run.access().FaceMap().Find(run.body()->GetFace(i)));
    if (source) {
      EXPECT_EQ(source->Type(), kCurve2dLine);
      ++lines;
    }
  }
  EXPECT_EQ(lines, 8);
  for (const auto& entry : run.access().ConeFaceMap()) EXPECT_EQ(entry.first->Body(), run.body());
  // The notch's three faces were reworked.
  EXPECT_EQ(run.access().PlaneInfos().size(), 3u);
}

// ---- The contact along a ruling, on the surfaces of the strips ----

struct ContactCase {
  const char* name;
  CPolygon* (*polygon)();
  std::vector<double> values;
  double height;
  double scale;  // of the outline and the height
  std::size_t cones;
  int coneNeighbours;  // pairs of cones among the contacts
};

class RulingContactTest : public ::testing::TestWithParam<ContactCase> {};

CPolygon* RoundedSquare() {
  CPolygon* polygon = new CPolygon();
  polygon->AddLoop(test::MakeRoundedSquareLoop(0, 10, 2));
  return polygon;
}
CPolygon* Notch() { return test::MakeNotchPolygon(1.5); }

// Every planar neighbour of a strip, and the cone of a neighbouring arc, meets the strip's cone
// in one straight curve record: the common ruling, on both surfaces.
TEST_P(RulingContactTest, LineFacesAndTangentConesTouchAlongOneRuling) {
  const ContactCase& c = GetParam();
  Owned<CPolygon> polygon(c.polygon());
  test::ScalePolygon(*polygon, c.scale);
  std::vector<double> values = c.values;
  for (double& v : values) v *= c.scale;
  test::StripRun run(polygon.get(), values, c.height * c.scale, 0);
  ASSERT_TRUE(run.ok());
  run.CollectInfos();
  ASSERT_EQ(run.infos().size(), c.cones);
  const double tol = 1e-9 * c.scale;
  std::set<std::pair<const CFace*, const CFace*>> pairs;
  int coneNeighbours = 0;
  for (const Builder::coneInfo& info : run.infos()) {
    for (const auto* side : {&info.nearSide, &info.farSide}) {
      for (const Builder::edgeInfo& record : *side) {
        const CSurface* other = record.neighbourFace ? record.neighbourFace->Surface() : nullptr;
        if (!other || !pairs.insert({info.face, record.neighbourFace}).second) continue;
        if (other->Type() == kSurfaceCone) ++coneNeighbours;
        SCOPED_TRACE(::testing::Message() << "neighbour type " << other->Type());
        CSurfSurfIntersector intersector;
        CSurfSurfInt* hits = nullptr;
        intersector.Intersect(other, info.face->Surface(), &hits);
        ASSERT_TRUE(hits);
        EXPECT_EQ(hits->next, nullptr);
        EXPECT_EQ(hits->kind, 0);
        ASSERT_TRUE(hits->curve);
        EXPECT_EQ(hits->curve->Type(), kCurve3dLine);
        for (const CVec3<double>& p : {hits->curve->StartPoint(), hits->curve->EndPoint()}) {
          for (const CSurface* s : {other, static_cast<const CSurface*>(info.face->Surface())}) {
            double u = 0;
            double v = 0;
            ASSERT_TRUE(s->GetNearestUV(p, u, v, 1e-12));
            EXPECT_LT((s->GetPoint(u, v) - p).Length(), tol);
          }
        }
        // The ruling starts on the outline, at an end of the arc.
        const CVec3<double> low = hits->curve->StartPoint().z < hits->curve->EndPoint().z
                                      ? hits->curve->StartPoint()
                                      : hits->curve->EndPoint();
        EXPECT_NEAR(low.z, 0, tol);
        const CVec2<double> s = info.arc->StartPoint();
        const CVec2<double> e = info.arc->EndPoint();
        const double d = std::fmin((CVec2<double>{low.x, low.y} - s).Length(),
                                   (CVec2<double>{low.x, low.y} - e).Length());
        EXPECT_LT(d, tol);
        CSurfSurfIntersector::ClearSurfSurfInt(hits);
      }
    }
  }
  // Each cone meets two neighbours.
  EXPECT_EQ(pairs.size(), 2 * c.cones);
  EXPECT_EQ(coneNeighbours, c.coneNeighbours);
}

INSTANTIATE_TEST_SUITE_P(
    Strips, RulingContactTest,
    ::testing::Values(
        // Convex corners of an outer loop: widening cones.
        ContactCase{"ConvexCorners", RoundedSquare, std::vector<double>(8, -1.0), 2, 1, 4, 0},
        ContactCase{"ConvexCornersMillimetres", RoundedSquare, std::vector<double>(8, -1.0), 2,
                    1000, 4, 0},
        // Vertical faces: cylinders.
        ContactCase{"VerticalCorners", RoundedSquare, std::vector<double>(8, 0.0), 2, 1, 4, 0},
        // Concave corners of a notch: cones closing at their apex below the height.
        ContactCase{"ConcaveCorners", Notch, std::vector<double>(10, -2.5), 10, 1, 2, 0},
        ContactCase{"ConcaveCornersMillimetres", Notch, std::vector<double>(10, -2.5), 10, 1000, 2,
                    0},
        // Two tangent arcs: each cone touches the line face on one side and the other cone on
        // the other.
        ContactCase{"TangentArcs", test::MakeSCurvePolygon, std::vector<double>(7, -1.0), 2, 1, 2,
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
