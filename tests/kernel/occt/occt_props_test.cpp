/*
 * Checks volume, area and validity queries on shapes built by the OCCT primitive makers against
 * closed-form values, with a null shape as the degenerate case.
 */
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>

#include "ormo/kernel/vec.h"

#include "occt/occt_props.h"
#include "support/checks.h"

namespace ormo::occt {
namespace {

TEST(OcctProps, BoxVolumeAndArea) {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(400.0, 300.0, 2800.0).Shape();
  EXPECT_TRUE(ShapeIsValid(box));
  EXPECT_NEAR_REL(ShapeVolume(box), 400.0 * 300.0 * 2800.0, 1e-12);
  EXPECT_NEAR_REL(ShapeArea(box), 2 * (400.0 * 300.0 + 400.0 * 2800.0 + 300.0 * 2800.0), 1e-12);
}

TEST(OcctProps, CylinderVolume) {
  TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(250.0, 3000.0).Shape();
  EXPECT_TRUE(ShapeIsValid(cylinder));
  EXPECT_NEAR_REL(ShapeVolume(cylinder), kPi * 250.0 * 250.0 * 3000.0, 1e-9);
}

// A default-constructed TopoDS_Shape holds no geometry. Its volume reads exactly 0 instead of
// raising, so validity is what separates it from a real shape.
TEST(OcctProps, NullShapeGivesZeroAndInvalid) {
  TopoDS_Shape none;
  EXPECT_EQ(ShapeVolume(none), 0.0);
  EXPECT_FALSE(ShapeIsValid(none));
}

}  // namespace
}  // namespace ormo::occt
