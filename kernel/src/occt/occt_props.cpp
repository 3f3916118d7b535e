#include "occt/occt_props.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>

namespace ormo::occt {

double ShapeVolume(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return 0.0;
  try {
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
  } catch (const Standard_Failure&) {
    return 0.0;
  }
}

double ShapeArea(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return 0.0;
  try {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
  } catch (const Standard_Failure&) {
    return 0.0;
  }
}

bool ShapeIsValid(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return false;
  try {
    BRepCheck_Analyzer analyzer(shape);
    return analyzer.IsValid() == Standard_True;
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace ormo::occt
