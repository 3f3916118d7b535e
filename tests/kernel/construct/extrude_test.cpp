#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/body_helper.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/line3d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"
#include "sections.h"
#include "support/body_checks.h"
#include "support/checks.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using Vec2 = CVec2<double>;
using Vec3 = CVec3<double>;

using test::Rectangle;

CCoord3<double> Identity() { return CCoord3<double>(); }

// Side face 2 + k stands on coedge k: the middle of coedge k's placed segment lies on its
// surface and the face's normal points away from the square's centre.
void ExpectSidesOnCoedges(const CBrepBody& body, const CPolygon& polygon, double height) {
  const CLoop* loop = polygon.GetLoop(0);
  for (int k = 0; k < loop->CoedgeCount(); ++k) {
    const CCurve2d* c = loop->GetCurve(k);
    Vec2 m = c->GetPoint(0.5 * (c->StartT() + c->EndT()));
    Vec3 mid{m.x, m.y, 0.5 * height};
    const CFace* face = body.GetFace(2 + k);
    ASSERT_NE(face, nullptr);
    double u, v;
    ASSERT_TRUE(face->Surface()->GetNearestUV(mid, u, v, 1e-9));
    EXPECT_LT((face->Surface()->GetPoint(u, v) - mid).Length(), 1e-6) << "side " << k;
    Vec3 n = face->Surface()->GetNormal(u, v) * (face->GetSameDir() ? 1.0 : -1.0);
    Vec3 out{m.x - 500, m.y - 500, 0};
    EXPECT_GT(n * out, 0) << "side " << k;
  }
}

TEST(ExtrudeBody, SquarePrismFacesInOrder) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(0, 0, 1000, 1000);
  Owned<CBrepBody> body(builder.ExtrudeBody(Identity(), square.get(), {0, 0, 1}, 2000, nullptr));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 1000.0 * 1000.0 * 2000.0));
  ASSERT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(body->EdgeCount(), 12);
  Vec3 p;
  EXPECT_LT(test::FaceNormal(*body, 0, &p).z, -0.999);
  EXPECT_NEAR(p.z, 0, 1e-9);
  EXPECT_GT(test::FaceNormal(*body, 1, &p).z, 0.999);
  EXPECT_NEAR(p.z, 2000, 1e-9);
  ExpectSidesOnCoedges(*body, *square, 2000);
  // Edges: cap-0 edges along the coedges, cap-1 edges, lateral edges at each coedge's start.
  EXPECT_LT((body->GetEdge(1)->Curve()->StartPoint() - Vec3{1000, 0, 0}).Length(), 1e-9);
  EXPECT_NEAR(body->GetEdge(5)->Curve()->StartPoint().z, 2000, 1e-9);
  EXPECT_LT((body->GetEdge(8)->Curve()->StartPoint() - Vec3{0, 0, 0}).Length(), 1e-9);
  EXPECT_LT((body->GetEdge(8)->Curve()->EndPoint() - Vec3{0, 0, 2000}).Length(), 1e-9);
  // The polygon stays the caller's and unchanged.
  EXPECT_NEAR_REL(square->Area(), 1e6, 1e-12);
  EXPECT_TRUE(builder.FaceTags().empty());
}

TEST(ExtrudeBody, ObliqueAndBackwards) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(0, 0, 1000, 1000);
  Owned<CBrepBody> oblique(
      builder.ExtrudeBody(Identity(), square.get(), {1, 0, 1}, 1000 * std::sqrt(2.0), nullptr));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(oblique.get(), 1000.0 * 1000.0 * 1000.0));
  EXPECT_NEAR(oblique->Box().max.x, 2000, 1e-6);
  Owned<CBrepBody> down(builder.ExtrudeBody(Identity(), square.get(), {0, 0, 1}, -2000, nullptr));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(down.get(), 1000.0 * 1000.0 * 2000.0));
  EXPECT_NEAR(down->Box().max.z, 0, 1e-9);
  EXPECT_NEAR(down->Box().min.z, -2000, 1e-9);
  EXPECT_NEAR(test::FaceNormal(*down, 0).z, 1, 1e-12);  // the cap at the frame faces up now
}

struct PrismCase {
  const char* name;
  std::vector<std::vector<Vec2>> loops;  // mm; reversed loops allowed
  double length;
  int faces;
  double volume;
};

class PrismTest : public ::testing::TestWithParam<PrismCase> {};

TEST_P(PrismTest, VolumeAndFaces) {
  const PrismCase& c = GetParam();
  Owned<CPolygon> polygon(new CPolygon);
  for (const auto& l : c.loops) polygon->AddLoop(new CLoop(l.data(), static_cast<int>(l.size())));
  // Far from the origin and turned: the frame must carry everything.
  double a = 0.3;
  CCoord3<double> frame({1e5, -2e5, 3e4}, {std::cos(a), std::sin(a), 0},
                        {-std::sin(a), std::cos(a), 0}, {0, 0, 1});
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(
      builder.ExtrudeBody(frame, polygon.get(), {0.2, -0.1, 1}, c.length, nullptr));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), c.volume));
  if (body) {
    EXPECT_EQ(body->FaceCount(), c.faces);
  }
}

const double kZ = 1 / std::sqrt(1.0 + 0.04 + 0.01);  // the direction's vertical component

INSTANTIATE_TEST_SUITE_P(
    Outlines, PrismTest,
    ::testing::Values(PrismCase{"Square",
                                {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
                                3000,
                                6,
                                1000.0 * 1000 * 3000 * kZ},
                      PrismCase{"Clockwise",
                                {{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},
                                3000,
                                6,
                                1000.0 * 1000 * 3000 * kZ},
                      PrismCase{
                          "LShape",
                          {{{0, 0}, {2000, 0}, {2000, 500}, {500, 500}, {500, 2000}, {0, 2000}}},
                          400,
                          8,
                          (2000.0 * 500 + 500.0 * 1500) * 400 * kZ},
                      PrismCase{"Hole",
                                {{{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}},
                                 {{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}}},
                                1000,
                                10,
                                (16e6 - 1e6) * 1000 * kZ}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtrudeBody, CircleGivesCylinder) {
  const double r = 500;
  Owned<CPolygon> disc = test::Disc(r);
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(builder.ExtrudeBody(Identity(), disc.get(), {0, 0, 1}, 2000, nullptr));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), kPi * r * r * 2000, 1e-6));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->FaceCount(), 3);
  EXPECT_EQ(body->EdgeCount(), 3);
  EXPECT_EQ(body->GetFace(2)->Surface()->Type(), kSurfaceCylinder);
  // Along an oblique direction the side is an oblique cylinder: the same base, height 1000.
  Owned<CBrepBody> oblique(
      builder.ExtrudeBody(Identity(), disc.get(), {1, 0, 1}, 1000 * std::sqrt(2.0), nullptr));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(oblique.get(), kPi * r * r * 1000, 1e-6));
}

TEST(ExtrudeBody, PlanarFaceForm) {
  // The bottom face of a prism, extruded downwards from its plane.
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(0, 0, 1000, 1000);
  Owned<CBrepBody> prism(builder.ExtrudeBody(Identity(), square.get(), {0, 0, 1}, 500, nullptr));
  ASSERT_TRUE(prism);
  Owned<CBrepBody> slab(builder.ExtrudeBody(prism->GetFace(0), {0, 0, -1}, 300));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(slab.get(), 1000.0 * 1000 * 300));
  EXPECT_NEAR(slab->Box().min.z, -300, 1e-9);
}

TEST(ExtrudeBody, BadInput) {
  GBodyBuilder builder(true, true);
  Owned<CPolygon> square = Rectangle(0, 0, 1000, 1000);
  Owned<CPolygon> empty(new CPolygon);
  EXPECT_EQ(builder.ExtrudeBody(Identity(), nullptr, {0, 0, 1}, 1, nullptr), nullptr);
  EXPECT_EQ(builder.ExtrudeBody(Identity(), empty.get(), {0, 0, 1}, 1, nullptr), nullptr);
  EXPECT_EQ(builder.ExtrudeBody(Identity(), square.get(), {0, 0, 0}, 1, nullptr), nullptr);
  EXPECT_EQ(builder.ExtrudeBody(Identity(), square.get(), {1, 0, 0}, 1, nullptr), nullptr);
  EXPECT_EQ(builder.ExtrudeBody(Identity(), square.get(), {0, 0, 1}, 0, nullptr), nullptr);
  EXPECT_EQ(builder.ExtrudeBody(Identity(), square.get(), {0, 0, 1}, NAN, nullptr), nullptr);
  EXPECT_EQ(builder.ExtrudeBody(nullptr, {0, 0, 1}, 1), nullptr);
}

TEST(ExtrudeSingeBody, ZeroLengthEdgeGetsNoFace) {
  Vec2 p[5] = {{0, 0}, {2000, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};
  CPolygon* profile = new CPolygon(p, 5);  // taken by the call
  CCoord3<double> frame({0, 0, 1000}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(builder.ExtrudeSingeBody(frame, profile, 1000, 4000));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 2000.0 * 1000 * 3000));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_NEAR(body->Box().min.z, 1000, 1e-9);
  EXPECT_NEAR(body->Box().max.z, 4000, 1e-9);
  // Base, opposite cap, then the sides over the edges with length, in loop order.
  Vec3 at;
  EXPECT_NEAR(test::FaceNormal(*body, 0, &at).z, -1, 1e-12);
  EXPECT_NEAR(at.z, 1000, 1e-9);
  EXPECT_NEAR(test::FaceNormal(*body, 1, &at).z, 1, 1e-12);
  EXPECT_NEAR(at.z, 4000, 1e-9);
  const Vec3 sides[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_LT((test::FaceNormal(*body, 2 + k) - sides[k]).Length(), 1e-12) << "side " << k;
  }
  // A null profile is accepted and gives null.
  EXPECT_EQ(builder.ExtrudeSingeBody(frame, nullptr, 0, 1), nullptr);
}

TEST(ExtrudeSingeBody, LeaningFrameSweepsAcross) {
  // A wall's left face swept horizontally across the wall: the frame's Z is not normal to its
  // XY plane.
  Vec2 p[4] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}};
  double lean = 0.2;
  Vec3 y{0, std::sin(lean), std::cos(lean)};
  CCoord3<double> frame({0, 0, 0}, {1, 0, 0}, y, {0, -1, 0});
  GBodyBuilder builder(true, true);
  Owned<CBrepBody> body(builder.ExtrudeSingeBody(frame, new CPolygon(p, 4), 0, 200));
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 4000.0 * 3000 * std::cos(lean) * 200));
}

// Two rectangular sections on the planes x = 0 and x = 3000, the second plane's first axis
// running the other way, joined by planar sides: a flight-like helper.
class TwoPlaneHelper : public GBodyHelper {
 public:
  TwoPlaneHelper() {
    const CInterval<double> all(-1e100, 1e100);
    m_planes[0] = new CPlane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, all, all);
    m_planes[1] = new CPlane({3000, 0, 0}, {0, -1, 0}, {0, 0, 1}, all, all);
    Vec2 a[4] = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};
    Vec2 b[4] = {{0, 0}, {-2000, 0}, {-2000, 1000}, {0, 1000}};
    m_polygons[0] = new CPolygon(a, 4);
    m_polygons[1] = new CPolygon(b, 4);
  }
  int GetSectionCount() override { return 2; }
  CSurface* CreateSideSurface(CCurve2d* c0, CCurve2d* c1, double corners[8]) override {
    Vec3 p[4] = {m_planes[0]->GetPoint(c0->StartPoint()), m_planes[0]->GetPoint(c0->EndPoint()),
                 m_planes[1]->GetPoint(c1->EndPoint()), m_planes[1]->GetPoint(c1->StartPoint())};
    CCoord3<double> f;
    CInterval<double> u, v;
    if (!CreatePlaneFromPt(4, p, f, u, v)) return nullptr;
    CPlane* plane = new CPlane(f.origin, f.X, f.Y, u, v);
    for (int k = 0; k < 4; ++k) {
      Vec2 q = plane->GetProjectivePoint(p[k]);
      corners[2 * k] = q.x;
      corners[2 * k + 1] = q.y;
    }
    return plane;
  }
  CCurve3d* CreateSideEdgeCurve(const Vec3& p, const Vec3& q) override { return new CLine3d(p, q); }
};

TEST(ExtrudeStraight, HelperSectionsAndTags) {
  TwoPlaneHelper helper;
  GBodyBuilder builder(true, true);
  builder.FaceTags()[nullptr] = {9};  // cleared by the extrusion
  builder.SetHelper(&helper);
  Owned<CBrepBody> body(builder.ExtrudeStraight());
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), 2000.0 * 1000 * 3000));
  ASSERT_TRUE(body);
  ASSERT_EQ(builder.FaceTags().size(), 1u);
  EXPECT_EQ(builder.FaceTags()[body.get()], (std::vector<int>{0x14, 0x24, 4, 4, 4, 4}));
  EXPECT_NEAR(test::FaceNormal(*body, 0).x, -1, 1e-12);
  EXPECT_NEAR(test::FaceNormal(*body, 1).x, 1, 1e-12);

  GBodyBuilder quiet(false, true);
  quiet.FaceTags()[nullptr] = {9};
  quiet.SetHelper(&helper);
  Owned<CBrepBody> second(quiet.ExtrudeStraight());
  EXPECT_TRUE(test::IsSolidCheckedByOcct(second.get(), 2000.0 * 1000 * 3000));
  EXPECT_EQ(quiet.FaceTags().size(), 1u);
  EXPECT_EQ(quiet.FaceTags().count(nullptr), 1u);

  GBodyBuilder none(true, true);
  EXPECT_EQ(none.ExtrudeStraight(), nullptr);
}

TEST(ExtrudeStraight, RuledHelperBetweenPlanes) {
  const CInterval<double> all(-1e100, 1e100);
  Owned<CPlane> bottom(new CPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, all, all));
  Owned<CPlane> top(new CPlane({0, 0, 3000}, {1, 0, 0}, {0, 1, 0}, all, all));
  Owned<CPolygon> big = Rectangle(0, 0, 2000, 2000);
  Owned<CPolygon> small = Rectangle(500, 500, 1500, 1500);
  GRuledHelper helper(bottom.get(), top.get(), big.get(), small.get());
  GBodyBuilder builder(false, true);
  builder.SetHelper(&helper);
  Owned<CBrepBody> body(builder.ExtrudeStraight());
  double a1 = 4e6, a2 = 1e6, h = 3000;
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body.get(), h / 3 * (a1 + a2 + std::sqrt(a1 * a2))));
}

// Concentric cylinders: the side faces at constant height join two coplanar arcs; they must
// follow the arcs, not the chords between the corners.
TEST(ExtrudeStraight, RuledHelperBetweenConcentricCylinders) {
  const CInterval<double> all(-1e100, 1e100);
  const CArc2d inner({0, 0}, 4900, 0.0, 2 * kPi, 1), outer({0, 0}, 5100, 0.0, 2 * kPi, 1);
  Owned<CCylinder> a(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, all, &inner));
  Owned<CCylinder> b(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, all, &outer));
  // 800 along the inner arc, the same angle on the outer one, 1200 high.
  Owned<CPolygon> near = Rectangle(1000, 300, 1800, 1500);
  Owned<CPolygon> far = Rectangle(1000 * 5100.0 / 4900, 300, 1800 * 5100.0 / 4900, 1500);
  GRuledHelper helper(a.get(), b.get(), near.get(), far.get());
  GBodyBuilder builder(false, true);
  builder.SetHelper(&helper);
  Owned<CBrepBody> body(builder.ExtrudeStraight());
  const double angle = 800 / 4900.0;
  EXPECT_TRUE(
      test::IsSolidCheckedByOcct(body.get(), 1200 * angle * (5100.0 * 5100 - 4900.0 * 4900) / 2));
  EXPECT_LE(body->DistEpsilon(), 10 * g_DistEpsilon);
}

// The same opening with an arched top, a half circle given as a rational NURBS curve in the
// inner surface's parameters and stretched along u for the outer one: the side face over the
// arch is a fitted B-spline for Open CASCADE, whose volume must still agree.
TEST(ExtrudeStraight, RuledHelperBetweenConcentricCylindersWithAnArch) {
  const CInterval<double> all(-1e100, 1e100);
  const CArc2d inner({0, 0}, 4900, 0.0, 2 * kPi, 1), outer({0, 0}, 5100, 0.0, 2 * kPi, 1);
  Owned<CCylinder> a(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, all, &inner));
  Owned<CCylinder> b(new CCylinder({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, all, &outer));
  Owned<CPolygon> near(new CPolygon);
  CLoop* loop = near->GetLoop(near->AddLoop());
  loop->AddCurve(new CLine2d({1000, 300}, {1800, 300}), false);
  loop->AddCurve(new CLine2d({1800, 300}, {1800, 1500}), false);
  const CArc2d arch({1400, 1500}, 400, {0, 400 * kPi}, 1);
  loop->AddCurve(arch.NurbsCurve(), false);
  loop->AddCurve(new CLine2d({1000, 1500}, {1000, 300}), false);
  Owned<CPolygon> far(near->Clone());
  CMatrix3<double> stretch;
  stretch(0, 0) = 5100.0 / 4900;
  ASSERT_TRUE(far->Transform(stretch));
  GRuledHelper helper(a.get(), b.get(), near.get(), far.get());
  GBodyBuilder builder(false, true);
  builder.SetHelper(&helper);
  Owned<CBrepBody> body(builder.ExtrudeStraight());
  const double area = 800.0 * 1200 + kPi * 400 * 400 / 2;  // in the inner surface's (u, v)
  EXPECT_TRUE(
      test::IsSolidCheckedByOcct(body.get(), area / 4900 * (5100.0 * 5100 - 4900.0 * 4900) / 2));
}

TEST(BodyHelper, CreatePlaneFromPt) {
  Vec3 p[4] = {{0, 0, 100}, {2000, 0, 100}, {2000, 1000, 100}, {0, 1000, 100}};
  CCoord3<double> f;
  CInterval<double> u, v;
  ASSERT_TRUE(GBodyHelper::CreatePlaneFromPt(4, p, f, u, v));
  EXPECT_NEAR(f.Z.z, 1, 1e-12);  // counter-clockwise about +Z
  EXPECT_NEAR(f.X.x, 1, 1e-12);
  EXPECT_NEAR(f.origin.z, 100, 1e-12);
  EXPECT_NEAR(u.low, 0, 1e-12);
  EXPECT_NEAR(u.high, 2000, 1e-12);
  EXPECT_NEAR(v.high, 1000, 1e-12);
  Vec3 q[4] = {p[3], p[2], p[1], p[0]};
  ASSERT_TRUE(GBodyHelper::CreatePlaneFromPt(4, q, f, u, v));
  EXPECT_NEAR(f.Z.z, -1, 1e-12);
  Vec3 skew[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 1}, {0, 1000, 0}};
  EXPECT_FALSE(GBodyHelper::CreatePlaneFromPt(4, skew, f, u, v));
  Vec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_FALSE(GBodyHelper::CreatePlaneFromPt(3, line, f, u, v));
  EXPECT_FALSE(GBodyHelper::CreatePlaneFromPt(2, p, f, u, v));
}

TEST(BodyHelper, CreatePlaneFromPtFarFromTheOrigin) {
  // The tread of a spiral flight of radius 9.9 km about a centre 80 km off the origin, level at
  // 80 km, one sixteenth of a turn long and 1.2 m wide (the outer and inner arcs in 16 chords
  // each): its plane is level and every point lies on it, as near the origin.
  const Vec3 centre{8e7, -8e7, 8e7 + 400};
  const double r = 9.9e6 - 1200, a = std::atan(1.0) / 2;
  std::vector<Vec3> p;
  for (int i = 0; i <= 16; ++i)
    p.push_back(centre +
                Vec3{(r + 1200) * std::cos(a * i / 16), (r + 1200) * std::sin(a * i / 16), 0});
  for (int i = 16; i >= 0; --i)
    p.push_back(centre + Vec3{r * std::cos(a * i / 16), r * std::sin(a * i / 16), 0});
  CCoord3<double> f;
  CInterval<double> u, v;
  ASSERT_TRUE(GBodyHelper::CreatePlaneFromPt(static_cast<int>(p.size()), p.data(), f, u, v));
  EXPECT_NEAR(f.Z.z, 1, 1e-15);
  EXPECT_EQ(f.origin.z, centre.z);
}

}  // namespace
}  // namespace ormo
