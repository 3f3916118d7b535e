#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "archi/archi_test_access.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/nurbs_surface.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/checks.h"
#include "support/owned.h"
#include "support/solid_checks.h"

namespace ormo {
namespace {

using test::Owned;
using V3 = CVec3<double>;

// A NURBS surface with the control net rows[j][i] (i along u, j along v), clamped uniform knots
// on [0, 1] in both directions.
Owned<CNurbsSurface> Surface(int du, int dv, const std::vector<std::vector<V3>>& rows) {
  const int nv = static_cast<int>(rows.size());
  const int nu = static_cast<int>(rows[0].size());
  Owned<CNurbsSurface> s(new CNurbsSurface(du, dv, nu, nv));
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) s->SetCtrlPt(i, j, {rows[j][i].x, rows[j][i].y, rows[j][i].z, 1});
  return s;
}

// The flat patch [x0, x0 + w] x [y0, y0 + d] at height z, u along x and v along y.
Owned<CNurbsSurface> FlatPatch(double x0, double y0, double w, double d, double z) {
  return Surface(1, 1, {{{x0, y0, z}, {x0 + w, y0, z}}, {{x0, y0 + d, z}, {x0 + w, y0 + d, z}}});
}

// A gently rolling terrain over [0, 4000] x [0, 3000] with heights between about 300 and 500.
Owned<CNurbsSurface> Hills() {
  std::vector<std::vector<V3>> rows;
  for (int j = 0; j < 4; ++j) {
    std::vector<V3> row;
    for (int i = 0; i < 4; ++i)
      row.push_back({4000.0 * i / 3, 3000.0 * j / 3, 400 + 100 * std::sin(1.7 * i + 2.3 * j)});
    rows.push_back(row);
  }
  return Surface(3, 3, rows);
}

// The sample values the body is built on, asked of the kernel with the same tolerances.
void Samples(const CNurbsSurface& s, double factor, std::set<double>& u, std::set<double>& v) {
  const CBox3<double> box = s.Box();
  const V3 e = box.max - box.min;
  const double largest = std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
  CIntSurface* sampler = buildIntSurface(&s);
  sampler->GetSampleParams(factor * largest, kPi / 24, u, v);
  sampler->Release(1);
}

// The volume under the triangulated grid down to zb: every triangle's plan area times its mean
// height above zb.
double GridVolume(const CNurbsSurface& s, const std::set<double>& us, const std::set<double>& vs,
                  double zb) {
  std::vector<std::vector<V3>> g;
  for (double v : vs) {
    g.emplace_back();
    for (double u : us) g.back().push_back(s.GetPoint(u, v));
  }
  auto prism = [zb](const V3& a, const V3& b, const V3& c) {
    const double area = 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    return area * ((a.z + b.z + c.z) / 3 - zb);
  };
  double volume = 0;
  for (std::size_t j = 0; j + 1 < g.size(); ++j)
    for (std::size_t i = 0; i + 1 < g[j].size(); ++i) {
      volume += prism(g[j][i], g[j][i + 1], g[j + 1][i]);
      volume += prism(g[j + 1][i], g[j][i + 1], g[j + 1][i + 1]);
    }
  return volume;
}

int FaceCount(int nu, int nv) { return 2 * (nu - 1) * (nv - 1) + 5; }
int EdgeCount(int nu, int nv) { return nv * (nu - 1) + nu * (nv - 1) + (nu - 1) * (nv - 1) + 8; }

TEST(LandBody, FlatSquareOnTwoByTwoSamples) {
  Owned<CNurbsSurface> s = FlatPatch(0, 0, 400, 300, 50);
  GArchiBodyBuilder builder;
  Owned<CBody> body(builder.CreateLandBody(s.get(), -100, 0.01));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(body.get(), {7, 13, 400.0 * 300.0 * (50 - -100)}));
  const CBrepBody* brep = static_cast<const CBrepBody*>(body.get());
  // Face 0 is the lower triangle P(0, 0), P(1, 0), P(0, 1) on a plane through P(0, 0).
  const CFace* f0 = brep->GetFace(0);
  ASSERT_EQ(f0->Surface()->Type(), kSurfacePlane);
  const CPlane* plane = static_cast<const CPlane*>(f0->Surface());
  EXPECT_EQ(plane->Pos(), (V3{0, 0, 50}));
  ASSERT_EQ(f0->GetLoop(0)->CoedgeCount(), 3);
  EXPECT_EQ(plane->GetPoint(f0->GetLoop(0)->GetCurve(1)->StartPoint()), (V3{400, 0, 50}));
  EXPECT_EQ(plane->GetPoint(f0->GetLoop(0)->GetCurve(2)->StartPoint()), (V3{0, 300, 50}));
  // Every face's plane is bounded by its loop's box.
  for (int f = 0; f < brep->FaceCount(); ++f) {
    const CFace* face = brep->GetFace(f);
    const CPlane* p = static_cast<const CPlane*>(face->Surface());
    const CBox2<double> loopBox = face->GetLoop(0)->Box();
    EXPECT_EQ(p->GetRangeU(), CInterval<double>(loopBox.min.x, loopBox.max.x)) << f;
    EXPECT_EQ(p->GetRangeV(), CInterval<double>(loopBox.min.y, loopBox.max.y)) << f;
  }
  // Face 2 is the front side (y = 0), facing -y; face 6 the bottom at zb.
  const CFace* front = brep->GetFace(2);
  const V3 n = static_cast<const CPlane*>(front->Surface())->GetNormal();
  EXPECT_NEAR((front->GetSameDir() ? n : n * -1.0).y, -1.0, 1e-12);
  EXPECT_EQ(front->GetLoop(0)->CoedgeCount(), 2 + 2);
  const CFace* bottom = brep->GetFace(6);
  EXPECT_EQ(static_cast<const CPlane*>(bottom->Surface())->Pos().z, -100);
  EXPECT_EQ(bottom->GetLoop(0)->CoedgeCount(), 4);
  // The surface stays the caller's and no tags are recorded.
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(LandBody, CountsAndVolumeFollowTheSamples) {
  Owned<CNurbsSurface> s = Hills();
  std::set<double> us, vs;
  Samples(*s, 0.005, us, vs);
  const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
  ASSERT_GT(nu, 3);
  ASSERT_GT(nv, 3);
  GArchiBodyBuilder builder;
  Owned<CBody> body(builder.CreateLandBody(s.get(), -250, 0.005));
  ASSERT_TRUE(body);
  EXPECT_TRUE(test::IsSolid(
      body.get(), {FaceCount(nu, nv), EdgeCount(nu, nv), GridVolume(*s, us, vs, -250), 1e-9}));
  const CBrepBody* brep = static_cast<const CBrepBody*>(body.get());
  const int sides = 2 * (nu - 1) * (nv - 1);
  EXPECT_EQ(brep->GetFace(sides)->GetLoop(0)->CoedgeCount(), nu + 2);
  EXPECT_EQ(brep->GetFace(sides + 1)->GetLoop(0)->CoedgeCount(), nu + 2);
  EXPECT_EQ(brep->GetFace(sides + 2)->GetLoop(0)->CoedgeCount(), nv + 2);
  EXPECT_EQ(brep->GetFace(sides + 3)->GetLoop(0)->CoedgeCount(), nv + 2);
  EXPECT_EQ(brep->GetFace(sides + 4)->GetLoop(0)->CoedgeCount(), 4);
}

TEST(LandBody, SmallerFactorSamplesMore) {
  Owned<CNurbsSurface> s = Hills();
  GArchiBodyBuilder builder;
  Owned<CBody> coarse(builder.CreateLandBody(s.get(), 0, 0.02));
  Owned<CBody> fine(builder.CreateLandBody(s.get(), 0, 0.002));
  ASSERT_TRUE(coarse);
  ASSERT_TRUE(fine);
  EXPECT_GT(static_cast<const CBrepBody*>(fine.get())->FaceCount(),
            static_cast<const CBrepBody*>(coarse.get())->FaceCount());
  std::set<double> us, vs;
  Samples(*s, 0.002, us, vs);
  EXPECT_TRUE(test::IsSolid(fine.get(), {-1, -1, GridVolume(*s, us, vs, 0), 1e-9}));
}

// A surface bent once along u, a ridge 20 high: three samples along u (the ridge is higher than
// the chord tolerance of 10, its slopes turn by less than 7.5 degrees), two along v, so there
// are no interior rows and one interior column.
TEST(LandBody, ThreeByTwoSamplesJoinTheInteriorColumn) {
  Owned<CNurbsSurface> s = Surface(
      1, 1,
      {{{0, 0, 0}, {500, 0, 20}, {1000, 0, 0}}, {{0, 800, 0}, {500, 800, 20}, {1000, 800, 0}}});
  std::set<double> us, vs;
  Samples(*s, 0.01, us, vs);
  ASSERT_EQ(us.size(), 3u);
  ASSERT_EQ(vs.size(), 2u);
  GArchiBodyBuilder builder;
  Owned<CBody> body(builder.CreateLandBody(s.get(), -200, 0.01));
  ASSERT_TRUE(body);
  // Two prisms 800 deep under the two halves, each of section 500 x 200 plus the triangle
  // 500 x 20 of the ridge.
  const double half = 800.0 * (500.0 * 200 + 500.0 * 20 / 2);
  EXPECT_TRUE(test::IsSolid(body.get(), {FaceCount(3, 2), EdgeCount(3, 2), 2 * half, 1e-9}));
  // Column edge (1, 0), index nv (nu - 1) + 1 (nv - 1) + 0 = 5, joins the lower triangle of cell
  // (1, 0) (face 2) and the upper triangle of cell (0, 0) (face 1).
  const CEdge* column = static_cast<const CBrepBody*>(body.get())->GetEdge(5);
  EXPECT_EQ(column->GetFaceIndex(0), 2);
  EXPECT_EQ(column->GetFaceIndex(1), 1);
  EXPECT_EQ(column->GetCoedgeIndex(0), 2);
  EXPECT_EQ(column->GetCoedgeIndex(1), 1);
}

TEST(LandBody, MovedAndClockwiseSurfacesStayOutward) {
  GArchiBodyBuilder builder;
  // Far from the origin.
  Owned<CNurbsSurface> far = FlatPatch(2.5e6, -1.5e6, 400, 300, 80);
  Owned<CBody> a(builder.CreateLandBody(far.get(), 20, 0.01));
  EXPECT_TRUE(test::IsSolid(a.get(), {7, 13, 400.0 * 300.0 * 60.0}));
  // u along +y and v along +x turn clockwise seen from above.
  Owned<CNurbsSurface> turned =
      Surface(1, 1, {{{0, 0, 50}, {0, 300, 50}}, {{400, 0, 50}, {400, 300, 50}}});
  Owned<CBody> b(builder.CreateLandBody(turned.get(), 0, 0.01));
  EXPECT_TRUE(test::IsSolid(b.get(), {7, 13, 400.0 * 300.0 * 50.0}));
}

TEST(LandBody, RefusedInput) {
  GArchiBodyBuilder builder;
  EXPECT_EQ(builder.CreateLandBody(nullptr, 0, 0.01), nullptr);
  // A parameter range reduced to one value gives one sample along u.
  Owned<CNurbsSurface> thin = FlatPatch(0, 0, 400, 300, 50);
  thin->SetRangeU(0.5, 0.5);
  EXPECT_EQ(builder.CreateLandBody(thin.get(), 0, 0.01), nullptr);
  // A bottom at or above a sample.
  Owned<CNurbsSurface> hills = Hills();
  EXPECT_EQ(builder.CreateLandBody(hills.get(), 350, 0.01), nullptr);
  Owned<CNurbsSurface> flat = FlatPatch(0, 0, 400, 300, 50);
  EXPECT_EQ(builder.CreateLandBody(flat.get(), 50, 0.01), nullptr);
  EXPECT_EQ(builder.CreateLandBody(flat.get(), std::nan(""), 0.01), nullptr);
  // A chord tolerance of a few microns on a 4 m terrain asks for tens of millions of cells.
  std::set<double> us, vs;
  Samples(*hills, 1e-9, us, vs);
  ASSERT_GT(static_cast<double>(us.size() - 1) * (vs.size() - 1), 250000.0);
  EXPECT_EQ(builder.CreateLandBody(hills.get(), 0, 1e-9), nullptr);
}

TEST(LandBody, InteriorEdgeRecords) {
  GArchiBodyBuilder builder;
  // Cell (a, c - 1) = (1, 2) with 4 cells per row: m = 2 * 4 + 1 = 9.
  const CEdge::EdgeStru d = GArchiBodyBuilderTestAccess::BelEdgeStru(builder, 1, 4, 3);
  EXPECT_EQ(d.faceIndex[0], 19);
  EXPECT_EQ(d.faceIndex[1], 18);
  EXPECT_EQ(d.coedgeIndex[0], 0);
  EXPECT_EQ(d.coedgeIndex[1], 1);
  const CEdge::EdgeStru c = GArchiBodyBuilderTestAccess::ColEdgeStru(builder, 1, 4, 3);
  EXPECT_EQ(c.faceIndex[0], 18);
  EXPECT_EQ(c.faceIndex[1], 17);
  EXPECT_EQ(c.coedgeIndex[0], 2);
  EXPECT_EQ(c.coedgeIndex[1], 1);
  const CEdge::EdgeStru r = GArchiBodyBuilderTestAccess::RowEdgeStru(builder, 1, 4, 3);
  EXPECT_EQ(r.faceIndex[0], 18);
  EXPECT_EQ(r.faceIndex[1], 11);
  EXPECT_EQ(r.coedgeIndex[0], 0);
  EXPECT_EQ(r.coedgeIndex[1], 2);
  for (const CEdge::EdgeStru& e : {d, c, r}) {
    EXPECT_EQ(e.loopIndex[0], 0);
    EXPECT_EQ(e.loopIndex[1], 0);
  }
}

// The square [0, 10]^2 in the plan of a frame at elevation h, projected along the normal of the
// plane z = 5 + y / 2 onto it: a point (x, y, h) lands at elevation h + (5 + y / 2 - h) / 1.25.
struct ElevationCase {
  const char* name;
  double h;  // the frame's origin z
  double low;
  double high;
};

class BottomElevation : public ::testing::TestWithParam<ElevationCase> {};

TEST_P(BottomElevation, RangeOfTheProjectedOutline) {
  const ElevationCase& c = GetParam();
  const CVec2<double> square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Owned<CPolygon> outline(new CPolygon(square, 4));
  CPlane plane;
  plane.Create(V3{0, 0, 5}, V3{0, -0.5, 1});
  CCoord3<double> frame;
  frame.origin = {0, 0, c.h};
  GArchiBodyBuilder builder;
  double low = 0, high = 0;
  GArchiBodyBuilderTestAccess::CalcBottomPolygonElev(builder, frame, outline.get(), plane, low,
                                                     high);
  EXPECT_NEAR(low, c.low, 1e-9);
  EXPECT_NEAR(high, c.high, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Outlines, BottomElevation,
    ::testing::Values(
        // From z = 0 the outline lands between 4 and 8, above the origin.
        ElevationCase{"AboveTheOrigin", 0, 0 + (5 - 0) / 1.25, 0 + (5 + 5 - 0) / 1.25},
        // From z = 20 it lands between 8 and 12, below the origin: high stays 20.
        ElevationCase{"BelowTheOrigin", 20, 20 + (5 - 20) / 1.25, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BottomElevation, NothingToProject) {
  CPlane plane;
  plane.Create(V3{0, 0, 5}, V3{0, 0, 1});
  CCoord3<double> frame;
  frame.origin = {0, 0, 7};
  GArchiBodyBuilder builder;
  double low = 0, high = 0;
  GArchiBodyBuilderTestAccess::CalcBottomPolygonElev(builder, frame, nullptr, plane, low, high);
  EXPECT_EQ(low, 1e100);
  EXPECT_EQ(high, 7);
}

}  // namespace
}  // namespace ormo
