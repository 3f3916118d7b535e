#pragma once

// Mass properties and validity of Open CASCADE shapes, for the body bridge and its tests.
#include <TopoDS_Shape.hxx>

#include "ormo/kernel/export.h"

namespace ormo::occt {

// Volume of a solid or compound of solids (mm^3); 0 for anything else or on failure.
ORMO_KERNEL_API double ShapeVolume(const TopoDS_Shape& shape);

// Total area of the faces of a shape (mm^2); 0 on failure.
ORMO_KERNEL_API double ShapeArea(const TopoDS_Shape& shape);

// Open CASCADE's own analyzer: true when the shape is valid. False on failure.
ORMO_KERNEL_API bool ShapeIsValid(const TopoDS_Shape& shape);

}  // namespace ormo::occt
