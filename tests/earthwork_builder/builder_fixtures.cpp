/*
 * Makes the outlines the builder tests feed in and reduces what comes back to plain values that
 * can be compared. A polygon is snapshotted before and after a build, and the two snapshots are
 * compared loop by loop. The checked build runs the slope builder on an outline and tests the
 * resulting body, while the face helpers walk a finished body and report its surfaces.
 */
#include <gtest/gtest.h>

#include "builder_fixtures.h"

#include "ormo/earthwork_builder.h"
#include "ormo/kernel/bevel.h"
#include "ormo/kernel/surface.h"
#include "support/solid_checks.h"

namespace ormo::test {

PolygonShape ShapeOf(const CPolygon& polygon) {
  PolygonShape shape;
  for (int i = 0; i < polygon.LoopCount(); ++i) {
    const CLoop* loop = polygon.GetLoop(i);
    std::vector<CoedgeShape> coedges;
    for (int j = 0; j < loop->CoedgeCount(); ++j) {
      const CCurve2d* curve = loop->GetCurve(j);
      // A coedge without a curve still gets a default entry, so the coedge count and the later
      // positions stay in step with the loop.
      if (curve)
        coedges.push_back({curve->Type(), curve->StartPoint(), curve->EndPoint()});
      else
        coedges.push_back({});
    }
    shape.push_back(coedges);
  }
  return shape;
}

::testing::AssertionResult SameShape(const PolygonShape& a, const PolygonShape& b) {
  // Sizes are compared before the elements at both levels, which keeps the indexing into b in
  // range. The first difference ends the comparison and is named in the message.
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " loops against " << b.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size())
      return ::testing::AssertionFailure()
             << "loop " << i << ": " << a[i].size() << " coedges against " << b[i].size();
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      const CoedgeShape& p = a[i][j];
      const CoedgeShape& q = b[i][j];
      if (p.type != q.type || !(p.start == q.start) || !(p.end == q.end))
        return ::testing::AssertionFailure() << "loop " << i << " coedge " << j << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

CBrepBody* BuildCheckedSlope(CPolygon* polygon, const std::vector<double>& values, double height,
                             int faces, double volume, double tolerance) {
  GEarthworkSlopeBuilder builder(CCoord3<double>(), polygon, values, height, nullptr);
  CBrepBody* body = builder.CreateEarchworkSlope(false);
  EXPECT_EQ(builder.getError(), GEarthworkSlopeBuilder::kNoError);
  // The checks below dereference the body, so a null one is reported and returned here. Failed
  // checks further down do not stop the function: the caller still receives the body and must free
  // it.
  if (!body) {
    ADD_FAILURE() << "no body";
    return nullptr;
  }
  EXPECT_TRUE(body->IsStrictlyValid(nullptr));
  EXPECT_TRUE(IsSolid(body, {faces, -1, volume, tolerance}));
  const CBox3<double> box = body->Box();
  // The allowance scales with the height: a slope 2000 high may be off by 2e-6 at its bottom and
  // top.
  EXPECT_NEAR(box.min.z, 0, 1e-9 * height);
  EXPECT_NEAR(box.max.z, height, 1e-9 * height);
  return body;
}

CLoop* MakeLineLoop(const std::vector<CVec2<double>>& points) {
  return new CLoop(points.data(), static_cast<int>(points.size()));
}

int CountFacesOn(const CBrepBody& body, int surfaceType) {
  int n = 0;
  for (int i = 0; i < body.FaceCount(); ++i)
    if (body.GetFace(i)->Surface()->Type() == surfaceType) ++n;
  return n;
}

std::vector<ConeFace> ConeFacesOf(const CBrepBody& body) {
  std::vector<ConeFace> cones;
  for (int i = 0; i < body.FaceCount(); ++i) {
    const CSurface* surface = body.GetFace(i)->Surface();
    if (surface->Type() != kSurfaceCone) continue;
    ConeFace cone;
    cone.face = i;
    double h = 0;
    // The type test above is what makes this cast valid.
    const CBevel* bevel = static_cast<const CBevel*>(surface);
    cone.circular = bevel->IsCircular(cone.radius, h);
    if (cone.circular) {
      const CCoord3<double> frame = bevel->GetBevelStru().frame;
      // The apex lies h along the frame's Z axis from its origin: origin z 0, an upright Z and h
      // 10 give apexZ 10.
      cone.apexZ = (frame.origin + frame.Z * h).z;
    } else {
      // IsCircular takes the radius by reference, so it is set back to the 0 promised for cones
      // that are not circular.
      cone.radius = 0;
    }
    cones.push_back(cone);
  }
  return cones;
}

CPolygon* MakeSquare(double size) {
  const std::vector<CVec2<double>> points{{0, 0}, {size, 0}, {size, size}, {0, size}};
  return new CPolygon(points.data(), 4);
}

CPolygon* MakeSquareWithTriangle() {
  CPolygon* polygon = MakeSquare(100.0);
  // Twice the signed area of these points is 800 - 3200 + 800 = -1600, so the triangle runs
  // clockwise and takes 800 from the square's 10000.
  polygon->AddLoop(MakeLineLoop({{20, 20}, {20, 60}, {60, 20}}));
  return polygon;
}

}  // namespace ormo::test
