#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ditch/ditch_fixtures.h"
#include "ditch/ditch_internal.h"
#include "ormo/archi_builder.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/polygon.h"
#include "support/body_checks.h"
#include "support/body_fixtures.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;

constexpr double kDeg = kPi / 180;

// A one-face shell of the polygon on the horizontal plane at height z, facing up or down.
CBrepBody* PlaneShell(CPolygon* polygon, double z, bool up) {
  GBodyBuilder builder(true, true);
  CPlane plane({0, 0, z}, {1, 0, 0}, {0, 1, 0}, {-1e5, 1e5}, {-1e5, 1e5});
  CBrepBody* shell = nullptr;
  builder.CreateShell(shell, &plane, polygon, up, false);
  return shell;
}

CPolygon* Rectangle(double w, double h) {
  const CVec2<double> p[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  return new CPolygon(p, 4);
}

TEST(OffsetSideFaces, ShellsThatDoNotMatchGetNoSideFaces) {
  Owned<CPolygon> square(Rectangle(1000, 1000));
  Owned<CBrepBody> top(PlaneShell(square.get(), 0, true));
  Owned<CBrepBody> two(test::GridGround({0, 500, 1000}, {0, 1000}));
  COffsetCoedgeMap map;
  map.InitOneToOneMap(square.get());
  Owned<CBrepBody> body(top->Clone());
  EXPECT_FALSE(
      BuildOffsetSideFaces(body.get(), top.get(), two.get(), &map, true, OffsetMode::kBody));
  EXPECT_FALSE(
      BuildOffsetSideFaces(body.get(), two.get(), top.get(), &map, true, OffsetMode::kBody));
  EXPECT_FALSE(
      BuildOffsetSideFaces(body.get(), top.get(), top.get(), nullptr, true, OffsetMode::kBody));
  EXPECT_EQ(body->FaceCount(), 1);
  // A map that names no partner for any coedge of the loop.
  COffsetCoedgeMap empty;
  empty.Resize(square.get(), square.get());
  Owned<CBrepBody> bottom(PlaneShell(square.get(), -100, false));
  EXPECT_FALSE(
      BuildOffsetSideFaces(body.get(), top.get(), bottom.get(), &empty, true, OffsetMode::kBody));
  EXPECT_FALSE(
      BuildOffsetSideFaces(body.get(), top.get(), bottom.get(), &empty, false, OffsetMode::kFace));
  EXPECT_EQ(body->FaceCount(), 1);
}

TEST(OffsetSideFaces, OnlyTheLenientFormAcceptsATriangleThatIsNotPlanar) {
  // A face whose far side is a half circle over a rectangle 100 below it: the arc has no partner,
  // so its side face runs from the arc to a corner below it, a ruled surface and not a plane.
  Owned<CPolygon> arcFace(new CPolygon());
  arcFace->AddLoop();
  arcFace->AddCurve(new CLine2d({0, 0}, {4000, 0}), 0, false);
  arcFace->AddCurve(new CLine2d({4000, 0}, {4000, 2000}), 0, false);
  arcFace->AddCurve(new CArc2d({2000, 2000}, {4000, 2000}, {0, 2000}, 1), 0, false);
  arcFace->AddCurve(new CLine2d({0, 2000}, {0, 0}), 0, false);
  Owned<CPolygon> rectangle(Rectangle(4000, 2000));
  Owned<CBrepBody> top(PlaneShell(arcFace.get(), 0, true));
  Owned<CBrepBody> bottom(PlaneShell(rectangle.get(), -100, false));
  COffsetCoedgeMap map;
  map.Resize(arcFace.get(), rectangle.get());
  for (int k : {0, 1, 3}) map.SetCOffsetCoedge(0, k, {0, k});
  for (const OffsetMode mode : {OffsetMode::kBody, OffsetMode::kFace}) {
    Owned<CBrepBody> body(top->Clone());
    body->MergeBody(bottom.get());
    EXPECT_EQ(BuildOffsetSideFaces(body.get(), top.get(), bottom.get(), &map, true, mode),
              mode == OffsetMode::kFace);
  }
}

TEST(OffsetSideFaces, AConnectorGetsATriangleFromTheMovedPolygonToTheFace) {
  // A flat face whose front edge is split at x = 1000: the half x < 1000 is free, the other half
  // meets a face falling at 45 degrees. Offset alone, the free half stays (a vertical wall on a
  // flat face has no distance) and the other half moves in by the mitre a = d tan(22.5 degrees):
  // the offset inserts a connector between them, so the moved face has one coedge more than the
  // face and the side faces are walked from the moved face, the connector's a triangle.
  const double d = 200, run = 800, a = d * std::tan(22.5 * kDeg);
  Owned<CBrepBody> body(test::BuildPlanarBody({{0, 0, 0},
                                               {1000, 0, 0},
                                               {2000, 0, 0},
                                               {2000, 1000, 0},
                                               {0, 1000, 0},
                                               {1000, -run, -run},
                                               {2000, -run, -run}},
                                              {{{0, 1, 2, 3, 4}}, {{5, 6, 2, 1}}}));
  body->SetIsShell(true);
  GArchiBodyBuilder builder;
  Owned<CBody> slab(OffsetOneFace(builder, body.get(), 0, d));
  // Under the free half a box; under the other half the section narrows by a towards the bottom.
  EXPECT_TRUE(test::IsDitchSolid(slab.get(), 1000.0 * 1000 * d + 1000 * (1000 - a / 2) * d, -1));
  ASSERT_NE(slab, nullptr);
  const auto* brep = static_cast<const CBrepBody*>(slab.get());
  int triangles = 0;
  for (int f = 0; f < brep->FaceCount(); ++f)
    if (brep->GetFace(f)->GetLoop(0)->CoedgeCount() == 3) ++triangles;
  EXPECT_EQ(triangles, 1);

  // The whole body: the flat face's slab and the sloped face's slab meet along the mitre plane.
  // Over x in [1000, 2000] the section is that of a ridge between a flat face and a 45-degree
  // one, over x in [0, 1000] the flat face's box.
  Owned<CBody> both(builder.CreateOffsetBody(body.get(), d));
  EXPECT_TRUE(test::IsDitchSolid(
      both.get(), 1000.0 * 1000 * d + 1000 * test::RidgeSectionArea(run, 45 * kDeg, 1000, 0, d),
      -1));
}

}  // namespace
}  // namespace ormo
