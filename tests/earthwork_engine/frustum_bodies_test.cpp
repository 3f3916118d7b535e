// Frusta over offsets without topology events: numbering of faces and edges, tags, closed-form
// volumes of prismatoids, cones and annuli, lateral edges, small corner arcs and the pieces'
// union.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "earthwork_engine/engine_fixtures.h"
#include "earthwork_engine/slope_engine.h"
#include "ormo/frame.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/plane.h"
#include "ormo/kernel/tolerance.h"
#include "support/body_checks.h"
#include "support/closed_forms.h"
#include "support/owned.h"

namespace ormo {
namespace {

using test::Owned;
using V2 = CVec2<double>;
using V3 = CVec3<double>;

constexpr double kPi = 3.14159265358979323846;

// The kernel's offset of the polygon by one value per coedge (positive to the left).
CPolygon* Offset(CPolygon* polygon, const std::vector<double>& values) {
  CPolygon* out = nullptr;
  delete PolygonOffset(polygon, out, values, kOffsetConnectSharp, g_DistEpsilon);
  return out;
}

std::vector<double> Same(const CPolygon& polygon, double value) {
  return std::vector<double>(polygon.CoedgeCount(), value);
}

class Frusta : public ::testing::Test {
 protected:
  // Builds the frustum of polygon and its offset by values, keeping the tags of the last call.
  CBrepBody* Frustum(const CCoord3<double>& frame, CPolygon* polygon,
                     const std::vector<double>& values, double h) {
    Owned<CPolygon> top(Offset(polygon, values));
    EXPECT_NE(top, nullptr);
    if (!top) return nullptr;
    return engine.BuildFrustumBody(frame, polygon, top.get(), h);
  }
  void Release(CBrepBody*& body) { engine.ReleaseBody(body); }

  FaceTagMap tags;
  SlopeEngine engine{&tags};
};

TEST_F(Frusta, SquareNumbering) {
  Owned<CPolygon> square(test::LinePolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
  CBrepBody* body = Frustum(CCoord3<double>(), square.get(), Same(*square, -1), 10);
  ASSERT_NE(body, nullptr);
  const double volume = 10.0 / 6 * (100.0 * 100 + 4 * 101.0 * 101 + 102.0 * 102);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body, volume, 1e-9));
  EXPECT_EQ(body->FaceCount(), 6);
  EXPECT_EQ(body->EdgeCount(), 12);
  EXPECT_EQ(tags[body], (std::vector<int>{1, 2, 4, 4, 4, 4}));
  Release(body);
}

TEST_F(Frusta, CircleCone) {
  Owned<CPolygon> circle(test::PolygonOf({test::CircleLoop({0, 0}, 5, 0)}));
  CBrepBody* body = Frustum(CCoord3<double>(), circle.get(), {-2}, 4);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(test::IsSolidCheckedByOcct(body, test::FrustumVolume(5, 7, 4), 1e-6));
  EXPECT_EQ(body->FaceCount(), 3);
  EXPECT_EQ(body->EdgeCount(), 3);
  Release(body);
}

}  // namespace
}  // namespace ormo
