#include "ormo/kernel/body_services.h"

#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <map>
#include <sstream>

#include "occt/body_bridge.h"
#include "occt/occt_props.h"
#include "ormo/kernel/brep.h"

namespace ormo {

namespace {
// The relative error the mass integrals are carried to.
constexpr double kRelativeError = 1e-10;
}  // namespace

bool ComputeMassProperties(const CBody& body, BodyMassProperties& properties) {
  properties = BodyMassProperties();
  occt::BodyShape shape = occt::ToShape(body);
  if (shape.IsNull()) return false;
  try {
    // The adaptive integration: the fixed Gauss rule misses by parts in a thousand on fitted
    // B-spline faces bounded by curved pcurves.
    GProp_GProps surface;
    BRepGProp::SurfaceProperties(shape.shape, surface, kRelativeError);
    properties.area = surface.Mass();
    bool solid = TopExp_Explorer(shape.shape, TopAbs_SOLID).More();
    if (solid) {
      GProp_GProps volume;
      BRepGProp::VolumeProperties(shape.shape, volume, kRelativeError);
      properties.volume = volume.Mass();
      gp_Pnt c = volume.CentreOfMass();
      properties.centroid = {c.X(), c.Y(), c.Z()};
    } else {
      gp_Pnt c = surface.CentreOfMass();
      properties.centroid = {c.X(), c.Y(), c.Z()};
    }
    return true;
  } catch (const Standard_Failure&) {
    properties = BodyMassProperties();
    return false;
  }
}

double BodyVolume(const CBody& body) {
  BodyMassProperties p;
  return ComputeMassProperties(body, p) ? p.volume : 0.0;
}

double BodyArea(const CBody& body) {
  BodyMassProperties p;
  return ComputeMassProperties(body, p) ? p.area : 0.0;
}

bool CheckWithOcct(const CBody& body, std::string* report) {
  std::ostringstream out;
  bool ok = true;
  auto fault = [&](const char* text) {
    ok = false;
    out << text << '\n';
  };
  occt::BodyShape shape = occt::ToShape(body);
  if (shape.IsNull()) {
    fault("body: no shape");
  } else {
    try {
      if (!occt::ShapeIsValid(shape.shape)) fault("shape: rejected by the analyzer");
      if (!body.IsShell()) {
        // Every edge is used twice by the faces (a seam twice by one face).
        std::map<const void*, int> uses;
        for (TopExp_Explorer f(shape.shape, TopAbs_FACE); f.More(); f.Next())
          for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            if (!BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
              ++uses[e.Current().TShape().get()];
        for (const auto& [edge, n] : uses)
          if (n != 2) {
            fault("shape: free or shared edge");
            break;
          }
        if (!(occt::ShapeVolume(shape.shape) > 0)) fault("shape: volume not positive");
      }
    } catch (const Standard_Failure&) {
      fault("shape: the check failed");
    }
  }
  if (report) *report = out.str();
  return ok;
}

CBrepBody* CopyThroughOcct(const CBody& body) {
  const CBrepBody* brep = dynamic_cast<const CBrepBody*>(&body);
  CBrepBody* made = brep ? nullptr : body.CreateBrepBody(false);
  if (!brep) brep = made;
  CBrepBody* copy = nullptr;
  if (brep) {
    occt::BodyShape shape = occt::ToShape(*brep);
    if (!shape.IsNull()) {
      occt::ShapeSources sources = occt::SourcesOf(*brep, shape);
      copy = occt::FromShape(shape.shape, &sources).body;
    }
  }
  if (made) made->Free();
  return copy;
}

bool WriteBrepFile(const CBody& body, const std::string& path) {
  occt::BodyShape shape = occt::ToShape(body);
  if (shape.IsNull()) return false;
  try {
    return BRepTools::Write(shape.shape, path.c_str());
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace ormo
