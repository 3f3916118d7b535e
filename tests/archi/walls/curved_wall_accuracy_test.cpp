// Curved walls at building scale: each side face stands where the kernel's curve offset puts
// it, within the offset's promised accuracy, and the volume follows from the offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ormo/archi_builder.h"
#include "ormo/kernel/body_services.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/offset.h"
#include "ormo/kernel/surface.h"
#include "support/owned.h"
#include "support/tagged_body.h"
#include "support/wall_checks.h"

namespace ormo {
namespace {

using test::Owned;

// A C1 cubic through five points 10 m along, swinging 1.5 m to either side (type 3).
CCurve2d* TenMetreCurve() {
  const CVec2<double> points[5] = {{0, 0}, {2500, 1500}, {5000, 0}, {7500, -1000}, {10000, 500}};
  const CVec2<double> tangents[5] = {};  // directions from the neighbouring points
  const double params[5] = {0, 1, 2, 3, 4};
  return new CNurbsCurve2d(5, points, tangents, params);
}

// Half an ellipse of semi-axes 4 m and 2.5 m, counter-clockwise (type 4).
CCurve2d* HalfEllipse() {
  return new CEllipse2d(CVec2<double>{0, 0}, CVec2<double>{1, 0}, 4000.0, 2500.0, 0.0, kPi, 1);
}

// The turning of the tangent from the curve's start to its end; both curves turn by less than
// a full half turn.
double Turning(const CCurve2d& c) {
  const CVec2<double> s = c.StartVt(), e = c.EndVt();
  return std::atan2(s.x * e.y - s.y * e.x, s * e);
}

struct AccuracyCase {
  const char* name;
  std::function<CCurve2d*()> curve;
  double leftOffset, thickness, lean;  // mm, mm, radians
};

class CurvedWallAccuracyTest : public ::testing::TestWithParam<AccuracyCase> {};

constexpr double kHeight = 3000;  // mm, level bottom at 0 and top

// Every point of a side face lies at the plan distance d + tan(lean) z from the base curve (d
// the face's horizontal offset, z its height), within the accuracy of the offset and of the
// refit of a leaning side: twice the kernel's curve-offset tolerance. The volume of the
// level wall is d2 H (L - Theta (d1 - d2 / 2 + tan(lean) H / 2)) for the horizontal offsets d1
// (left) and d1 - d2 (right), L the curve's length and Theta its turning: the band between two
// offsets a and b of a curve has the area L (a - b) - Theta (a^2 - b^2) / 2.
TEST_P(CurvedWallAccuracyTest, SideFacesStandAtTheirOffsets) {
  const AccuracyCase& c = GetParam();
  Owned<CCurve2d> curve(c.curve());
  GArchiBodyBuilder builder;
  CBody* body =
      builder.WallBody(curve.get(), c.leftOffset, c.thickness, c.lean, 0, kHeight, 0, kHeight);
  test::TaggedBody releaseBody{builder, body};
  ASSERT_NE(body, nullptr);
  const double k = 1 / std::cos(c.lean), tau = std::tan(c.lean);
  const double d1 = c.leftOffset * k, d2 = c.thickness * k;
  const double length = curve->Length();
  const double volume =
      d2 * kHeight * (length - Turning(*curve) * (d1 - d2 / 2 + tau * kHeight / 2));
  EXPECT_TRUE(test::IsSolid(body, {6, 12, volume, 1e-6}));

  const CBox2<double> box = curve->Box();
  const double size =
      std::max(box.max.x - box.min.x, box.max.y - box.min.y) + std::fabs(d1) + std::fabs(d2);
  const double tolerance = 2 * CurveOffsetTolerance(size);
  const CBrepBody* brep = static_cast<const CBrepBody*>(body);
  const std::vector<int>& tags = builder.FaceTags().at(body);
  for (int face = 0; face < brep->FaceCount(); ++face) {
    const bool left = tags[face] == 0x44, right = tags[face] == 0x84;
    if (!left && !right) continue;
    const double offset = left ? d1 : d1 - d2;
    const CSurface* s = brep->GetFace(face)->Surface();
    double worst = 0;
    for (int i = 0; i <= 500; ++i)
      for (int j = 0; j <= 4; ++j) {
        const CVec3<double> p = s->GetPoint(s->StartU() + (s->EndU() - s->StartU()) * i / 500,
                                            s->StartV() + (s->EndV() - s->StartV()) * j / 4);
        const CVec2<double> plan{p.x, p.y};
        const double distance = (curve->GetPoint(curve->GetNearestT(plan, 1e-9)) - plan).Length();
        worst = std::max(worst, std::fabs(distance - std::fabs(offset + tau * p.z)));
      }
    EXPECT_LE(worst, tolerance) << (left ? "left" : "right") << " face " << face;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Walls, CurvedWallAccuracyTest,
    ::testing::Values(AccuracyCase{"CurveInTheMiddle", TenMetreCurve, 120, 240, 0},
                      AccuracyCase{"CurveOnTheLeftFace", TenMetreCurve, 0, 240, 0},
                      AccuracyCase{"LeaningWall", TenMetreCurve, 120, 240, 0.05},
                      AccuracyCase{"EllipseInTheMiddle", HalfEllipse, 120, 240, 0},
                      AccuracyCase{"LeaningEllipseWall", HalfEllipse, 0, 240, -0.05}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ormo
