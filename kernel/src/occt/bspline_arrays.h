#pragma once

// B-spline curves between our NURBS records and Open CASCADE's, for the planar (Geom2d) and
// the space (Geom) conversion modules: knots as distinct values with multiplicities, poles
// with weights, periodic curves opened.
#include <GeomAbs_Shape.hxx>
#include <Standard_Handle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <vector>

#include "ormo/kernel/nurbs_ctrl_pt.h"
#include "ormo/kernel/tolerance.h"

namespace ormo::occt {

struct OccKnots {
  TColStd_Array1OfReal values;
  TColStd_Array1OfInteger mults;

  // From a full knot vector (each value repeated by its multiplicity).
  explicit OccKnots(const std::vector<double>& full);
};

// Poles of either dimension.
inline gp_Pnt2d Pole(const NurbsCtrlPt2d& q) { return gp_Pnt2d(q.x, q.y); }
inline gp_Pnt Pole(const NurbsCtrlPt3d& q) { return gp_Pnt(q.x, q.y, q.z); }
inline NurbsCtrlPt2d Ctrl(const gp_Pnt2d& p, double w) { return {p.X(), p.Y(), w}; }
inline NurbsCtrlPt3d Ctrl(const gp_Pnt& p, double w) { return {p.X(), p.Y(), p.Z(), w}; }

// Our NURBS curve (CNurbsCurve2d or CNurbsCurve3d) as OCCT's B-spline (Geom2d_BSplineCurve or
// Geom_BSplineCurve with the pole array of its dimension); rational only when the weights
// differ.
template <class Occ, class PoleArray, class Curve>
Handle(Occ) ToOccBSpline(const Curve& c) {
  int n = c.CtrlPtCount();
  PoleArray poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, Pole(c.CtrlPts()[i]));
    weights.SetValue(i + 1, c.CtrlPts()[i].weight);
  }
  OccKnots k(c.Knots());
  if (c.IsRational()) return new Occ(poles, weights, k.values, k.mults, c.Degree());
  return new Occ(poles, k.values, k.mults, c.Degree());
}

// OCCT's B-spline as our NURBS curve (a periodic one opened first); null when the record is
// not valid for us.
template <class Curve, class Occ>
Curve* FromOccBSpline(const Handle(Occ) & b) {
  Handle(Occ) c = b;
  if (c->IsPeriodic()) {
    c = Handle(Occ)::DownCast(b->Copy());
    c->SetNotPeriodic();
  }
  int n = c->NbPoles();
  std::vector<decltype(Ctrl(c->Pole(1), 1.0))> pts;
  for (int i = 1; i <= n; ++i) pts.push_back(Ctrl(c->Pole(i), c->Weight(i)));
  std::vector<double> knots;
  for (int i = 1; i <= c->NbKnots(); ++i) knots.insert(knots.end(), c->Multiplicity(i), c->Knot(i));
  auto* r = new Curve(c->Degree(), pts, knots);
  if (r->IsDegenerate()) {
    r->Free();
    return nullptr;
  }
  return r;
}

// Our NURBS from OCCT's cut to [first, last] (extended by extrapolation beyond its knots), or
// null when that is not possible; the curve given is released then.
template <class Curve>
Curve* OverRange(Curve* n, double first, double last) {
  if (!n) return nullptr;
  n->SetRange(first, last);
  if (n->GetRange().low == first && n->GetRange().high == last) return n;
  n->Free();
  return nullptr;
}

// A curve OCCT cannot hand over exactly (an offset curve, say) over [first, last], approximated
// in its own parameter within g_DistEpsilon / 10 (at least 1e-9), as our NURBS: Approx is
// Geom2dConvert_ApproxCurve or GeomConvert_ApproxCurve and Trimmed the matching trimmed curve.
// Null when OCCT finds no approximation.
template <class Curve, class Approx, class Trimmed, class Occ>
Curve* ApproximateOcc(const Handle(Occ) & c, double first, double last) {
  Handle(Trimmed) piece = new Trimmed(c, first, last);
  Approx approx(piece, std::max(g_DistEpsilon / 10, 1e-9), GeomAbs_C2, 200, 9);
  if (!approx.HasResult()) return nullptr;
  return FromOccBSpline<Curve>(approx.Curve());
}

// The largest distance between a curve and its fitted NURBS at 201 parameters spread over the
// curve's range, at least 1e-12 (so that a fit never passes for an exact conversion).
template <class Curve, class Fit>
double FitDeviation(const Curve& curve, const Fit& fit) {
  double dev = 0;
  for (int i = 0; i <= 200; ++i) {
    double t = curve.StartT() + curve.GetRange().Length() * i / 200;
    dev = std::max(dev, (fit.GetPoint(t) - curve.GetPoint(t)).Length());
  }
  return std::max(dev, 1e-12);
}

}  // namespace ormo::occt
