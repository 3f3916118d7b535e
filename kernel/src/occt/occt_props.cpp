#include "occt/occt_props.h"

#include <Adaptor3d_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Sinert.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>

namespace ormo::occt {
namespace {

// One piece of a curve type the fixed rule integrates exactly: a line or conic, or a
// polynomial of one span.
template <class Curve>
bool OnePiece(const Curve& c) {
  switch (c.GetType()) {
    case GeomAbs_Line:
    case GeomAbs_Circle:
    case GeomAbs_Ellipse:
    case GeomAbs_Hyperbola:
    case GeomAbs_Parabola:
      return true;
    case GeomAbs_BezierCurve:
      return !c.IsRational();
    case GeomAbs_BSplineCurve:
      return c.NbKnots() <= 2 && !c.IsRational();
    default:
      return false;
  }
}

bool OnePieceSurface(const BRepAdaptor_Surface& s) {
  switch (s.GetType()) {
    case GeomAbs_Plane:
    case GeomAbs_Cylinder:
    case GeomAbs_Cone:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
      return true;
    case GeomAbs_BezierSurface:
      return !s.IsURational() && !s.IsVRational();
    case GeomAbs_BSplineSurface:
      return s.NbUKnots() <= 2 && s.NbVKnots() <= 2 && !s.IsURational() && !s.IsVRational();
    case GeomAbs_SurfaceOfRevolution:
    case GeomAbs_SurfaceOfExtrusion:
      return OnePiece(*s.BasisCurve());
    default:
      return false;
  }
}

// The mean of the shape's vertices: the integrands are taken about it, which keeps their digits
// on a body far from the origin.
gp_Pnt MeanVertex(const TopoDS_Shape& shape) {
  gp_XYZ sum(0, 0, 0);
  int n = 0;
  for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More(); v.Next(), ++n)
    sum += BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).XYZ();
  return gp_Pnt(n > 0 ? sum / n : sum);
}

// Adds the properties of the faces (all, or only those of a definite orientation) to props,
// each by the rule it needs. Inertia is BRepGProp_Vinert or BRepGProp_Sinert.
template <class Inertia>
bool Integrate(const TopoDS_Shape& shape, bool orientedOnly, GProp_GProps& props) {
  props = GProp_GProps(gp_Pnt(0, 0, 0).Transformed(shape.Location()));
  if (shape.IsNull()) return false;
  try {
    Inertia inertia;
    inertia.SetLocation(MeanVertex(shape));
    BRepGProp_Face face;
    BRepGProp_Domain domain;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
      const TopoDS_Face& f = TopoDS::Face(e.Current());
      if (orientedOnly && f.Orientation() != TopAbs_FORWARD && f.Orientation() != TopAbs_REVERSED)
        continue;
      TopLoc_Location where;
      if (BRep_Tool::Surface(f, where).IsNull()) continue;
      face.Load(f);
      // A face without wires is bounded by its surface's own box.
      const bool natural = f.NbChildren() == 0;
      if (NeedsAdaptiveIntegration(f)) {
        if (!natural) domain.Init(f);
        double error = natural ? inertia.Perform(face, kAdaptiveTolerance)
                               : inertia.Perform(face, domain, kAdaptiveTolerance);
        // An edge without a pcurve leaves the face unfinished.
        if (!(error < Precision::Infinite())) {
          props = GProp_GProps();
          return false;
        }
      } else if (natural) {
        inertia.Perform(face);
      } else {
        domain.Init(f);
        inertia.Perform(face, domain);
      }
      props.Add(inertia);
    }
    if (std::isfinite(props.Mass())) return true;
    props = GProp_GProps();
    return false;
  } catch (const Standard_Failure&) {
    props = GProp_GProps();
    return false;
  }
}

}  // namespace

bool NeedsAdaptiveIntegration(const TopoDS_Face& face) {
  if (face.IsNull()) return false;
  try {
    if (!OnePieceSurface(BRepAdaptor_Surface(face, false))) return true;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      double first = 0, last = 0;
      Handle(Geom2d_Curve) pcurve =
          BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last);
      if (!pcurve.IsNull() && !OnePiece(Geom2dAdaptor_Curve(pcurve))) return true;
    }
    return false;
  } catch (const Standard_Failure&) {
    return true;
  }
}

bool VolumeProperties(const TopoDS_Shape& shape, GProp_GProps& props) {
  return Integrate<BRepGProp_Vinert>(shape, true, props);
}

bool SurfaceProperties(const TopoDS_Shape& shape, GProp_GProps& props) {
  return Integrate<BRepGProp_Sinert>(shape, false, props);
}

double ShapeVolume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  return VolumeProperties(shape, props) ? props.Mass() : 0.0;
}

double ShapeArea(const TopoDS_Shape& shape) {
  GProp_GProps props;
  return SurfaceProperties(shape, props) ? props.Mass() : 0.0;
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
