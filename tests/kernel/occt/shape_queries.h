#pragma once

// Small queries of Open CASCADE shapes shared by the bridge-side tests.
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace ormo::occt::test {

// The faces of a shape in exploration order, with their orientation in the shape.
inline std::vector<TopoDS_Face> Faces(const TopoDS_Shape& s) {
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next())
    faces.push_back(TopoDS::Face(e.Current()));
  return faces;
}

// The centre of area of a face (or of all faces of a shape).
inline gp_Pnt Centre(const TopoDS_Shape& face) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(face, props);
  return props.CentreOfMass();
}

}  // namespace ormo::occt::test
