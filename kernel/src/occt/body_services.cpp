/*
 * Measures, checks, copies and writes bodies by way of Open CASCADE shapes. Each service that
 * needs a shape converts the body afresh with ToShape and gives up when the result is null. The
 * mass queries without "ThroughOcct" in their names try the kernel's own integration first and
 * convert the body just when that declines. Standard_Failure raised while working on a shape is
 * caught here and becomes a failed result.
 */
#include "ormo/kernel/body_services.h"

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
#include "topology/face_integrals.h"

namespace ormo {

namespace {

// The properties asked for; false (and zero values) when the body does not convert or the
// integration fails.
bool MassProperties(const CBody& body, bool area, bool volume, BodyMassProperties& properties) {
  properties = BodyMassProperties();
  occt::BodyShape shape = occt::ToShape(body);
  if (shape.IsNull()) return false;
  try {
    GProp_GProps surface, solid;
    if (area && !occt::SurfaceProperties(shape.shape, surface)) return false;
    // One solid anywhere in the shape makes it count as closed. Without one the volume stays at
    // its initial value and the call still succeeds.
    const bool closed = TopExp_Explorer(shape.shape, TopAbs_SOLID).More();
    if (volume && closed && !occt::VolumeProperties(shape.shape, solid)) return false;
    if (area) properties.area = surface.Mass();
    if (volume && closed) properties.volume = solid.Mass();
    // The centroid needs both integrals requested, because an open body falls back to the centre
    // of its surface.
    if (area && volume) {
      gp_Pnt c = closed ? solid.CentreOfMass() : surface.CentreOfMass();
      properties.centroid = {c.X(), c.Y(), c.Z()};
    }
    return true;
  } catch (const Standard_Failure&) {
    // The exception may come after some values were stored, so they are cleared again.
    properties = BodyMassProperties();
    return false;
  }
}

}  // namespace

bool ComputeMassPropertiesThroughOcct(const CBody& body, BodyMassProperties& properties) {
  return MassProperties(body, true, true, properties);
}

double BodyVolumeThroughOcct(const CBody& body) {
  BodyMassProperties p;
  return MassProperties(body, false, true, p) ? p.volume : 0.0;
}

double BodyAreaThroughOcct(const CBody& body) {
  BodyMassProperties p;
  return MassProperties(body, true, false, p) ? p.area : 0.0;
}

namespace {

// Our own integration; Open CASCADE's only for a body with faces ours cannot serve.
bool Properties(const CBody& body, brep::Quantities quantities, BodyMassProperties& properties) {
  if (brep::OwnMassProperties(body, quantities, properties)) return true;
  // The fallback computes area and volume whatever was asked, so the caller may get more than it
  // requested.
  return MassProperties(body, true, true, properties);
}

}  // namespace

bool ComputeMassProperties(const CBody& body, BodyMassProperties& properties) {
  return Properties(body, brep::Quantities::kAll, properties);
}

// Zero can mean a failure as well as a body without volume; ComputeMassProperties tells them
// apart.
double BodyVolume(const CBody& body) {
  BodyMassProperties p;
  return Properties(body, brep::Quantities::kVolume, p) ? p.volume : 0.0;
}

double BodyArea(const CBody& body) {
  BodyMassProperties p;
  return ComputeMassProperties(body, p) ? p.area : 0.0;
}

bool CheckWithOcct(const CBody& body, std::string* report) {
  std::ostringstream out;
  bool ok = true;
  // Records a fault and lets the check go on, so one report can list several, one per line.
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
        // Counts edge uses face by face, keyed by the shared TShape so that orientation does not
        // matter. A box gives 6 x 4 = 24 visits to 12 edges, two each. Degenerated edges are left
        // out, since they have no neighbouring face.
        for (TopExp_Explorer f(shape.shape, TopAbs_FACE); f.More(); f.Next())
          for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            if (!BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
              ++uses[e.Current().TShape().get()];
        for (const auto& [edge, n] : uses)
          if (n != 2) {
            fault("shape: free or shared edge");
            break;
          }
        // Written as a negated comparison so that NaN fails too.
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
  // The sources point into the B-rep, so a temporary one is freed after FromShape has finished
  // with it.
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
