#pragma once

// Integrals over faces and bodies: area, enclosed volume and their first moments, by our own
// quadrature (no Open CASCADE shape is built).
//
// A face is a region of its surface's (u, v) plane bounded by its loops (outer loops
// counter-clockwise, holes clockwise). Its integrals are region integrals over (u, v), turned
// into boundary integrals by Green's theorem: the integral of f over the region is the loop
// integral of -G du, G(u, v) the integral of f from a fixed v0 to v. Planes take closed forms
// (the region's moments from its boundary, exact for lines); every other surface takes
// Gauss-Legendre rules on pieces where the integrand is one smooth piece: split at the knots of
// B-spline surfaces and curves (and at the knots of the curves a surface is swept from), every
// eighth of a turn along arcs, ellipses and spirals and along the angular parameters of tori
// and helicoids, and where a pcurve crosses a surface's break lines. The rule in v is chosen
// exact for the integrands' degree where the surface is polynomial in v (cylinders, cones).
// So volumes are exact to rounding on planes, quadrics and polynomial B-spline faces and close
// to it on the others (rational spans, arcs); areas, whose integrand is a square root, within
// about 1e-12 relative on smooth faces.
//
// Files: face_integrals.cpp (the face integrals), integration_breaks.cpp (where curves and
// surfaces are split), mass_properties.cpp (bodies of every kind).
#include <vector>

#include "ormo/kernel/body_services.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/surface.h"

namespace ormo::brep {

// Integrals about a reference point o (mm): the area; the face's share of the enclosed volume,
// (1/3) * integral of (p - o) . n dA with n the outward unit normal (signed by the face's sense);
// the area's first moment, integral of (p - o) dA; and the enclosed volume's first moment,
// (1/4) * integral of (p - o) ((p - o) . n) dA, which sums over a closed body to the integral of
// (p - o) dV.
struct Moments {
  double area = 0;
  double volume = 0;
  CVec3<double> areaMoment;
  CVec3<double> volumeMoment;

  Moments& operator+=(const Moments& m) {
    area += m.area;
    volume += m.volume;
    areaMoment = areaMoment + m.areaMoment;
    volumeMoment = volumeMoment + m.volumeMoment;
    return *this;
  }
};

// What a caller needs: kVolume the volume (and its moment) to rounding, the area as the rules
// read it; kAll every integral to rounding. Only faces whose area integrand the rules do not
// integrate exactly (B-spline, ruled and helicoidal faces, swept free-form curves) cost more
// for kAll: their pieces are refined until they settle.
enum class Quantities { kVolume, kAll };

// The face's integrals about o. False when our quadrature cannot serve the face: no surface, a
// degenerate one, a coedge without a pcurve, a loop that is not closed in (u, v), or a result
// that is not finite. Out holds what could be integrated all the same (gaps closed by chords).
bool FaceMoments(const CFace& face, const CVec3<double>& o, Quantities quantities, Moments& out);

// The area of a region of the (u, v) plane (signed: counter-clockwise outer loops count
// positive) and its first moments, the integrals of u and of v over it. False as for
// FaceMoments.
bool RegionArea(const CPolygon& polygon, double& area, CVec2<double>& first);

// A reference point near the body's boundary (the mean of its edges' start points), so that the
// integrands keep their digits far from the origin.
CVec3<double> ReferencePoint(const CBrepBody& body);

// The sum over the body's faces about ReferencePoint; false when some face cannot be served.
bool BodyMoments(const CBrepBody& body, Quantities quantities, CVec3<double>& o, Moments& out);

// The mass properties of a body of any kind by our own integration (see body_services.h for
// what they mean): B-rep bodies face by face, polyhedral bodies and boxes facet by facet, and
// extruded bodies from their section in closed form. False, with empty properties, when some
// face cannot be served.
bool OwnMassProperties(const CBody& body, Quantities quantities, BodyMassProperties& properties);

// Where integrands along a curve or over a surface are split (integration_breaks.cpp).
//
// CurveBreaks appends to out, sorted, the parameters strictly inside (t0, t1) at which a Gauss
// rule along the curve should start a new piece: the interior knots of B-splines, and equal steps
// of at most an eighth of a turn along arcs, ellipses and spirals. Lines need none.
void CurveBreaks(const CCurve2d& curve, double t0, double t1, std::vector<double>& out);
void CurveBreaks(const CCurve3d& curve, double t0, double t1, std::vector<double>& out);

// The pieces of a surface over the box of a face's (u, v) region: the sorted u and v values at
// which the integrands lose smoothness or turn by an eighth of a turn, and the Gauss points per
// piece of the inner integral along v (exact for the integrands' degree in v where the surface is
// polynomial in v).
struct SurfacePieces {
  std::vector<double> u, v;
  int innerPoints = 10;
  // Whether the rules on these pieces integrate the volume integrands, and the area integrand,
  // to rounding along each direction (polynomial pieces of a degree the rules cover, or
  // trigonometric ones over an eighth of a turn): along v with innerPoints, along u (the
  // boundary integral) with the ten-point rule.
  struct Exact {
    bool volume = false;
    bool area = false;
  };
  Exact alongU, alongV;
};
SurfacePieces PiecesOf(const CSurface& surface, const CBox2<double>& region);

// Gauss-Legendre rules on [-1, 1] with n = 1 to 5 or 10 points (other n give the 10-point rule).
struct GaussRule {
  const double* nodes;
  const double* weights;
  int count;
};
GaussRule Gauss(int n);

}  // namespace ormo::brep
