#pragma once

// Centre-line smoothing: the joint geometry shared by GPavement's smoothing members.
//
// Joints. At the joint where the chain built so far ends at A with unit tangent u, the next
// curve runs to B; its turn is JointSine(u, v) for its start tangent v, and h = -cross(u, B - A)
// is B's signed distance from the tangent line at A (positive to the right). Sines are compared
// with the limits as they stand: sin 5 degrees (the default limit), 0.0001745328365898309 (two
// lines turning less are left alone), 0.0017452406437283513 (already smooth) and sin 1 degree
// (a joint counted as tangent-continuous).
//
// Arcs. An arc leaving A along u towards B turns clockwise (direction -1) when B lies to the
// right of u and counter-clockwise (+1) otherwise. Its centre is where the normal at A meets
// the perpendicular bisector of A and B; where they do not cross (B on the tangent line, or
// B = A) there is no arc, and the smoothing keeps the curve it would have replaced instead of
// appending an arc about a meaningless centre. The same holds for an arc whose radius or centre
// is not finite.
//
// Lists. Curves made here are appended as new (AddNewCurve), copies of input curves with
// AddCurve(curve, true), and the rebuild of three or more curves appends some input curves
// themselves, so that both lists share them as counted references. A shared curve that a later
// step lengthens is first replaced in the output by its copy, so the input keeps its geometry.
//
// Files:
//   bi_arc.cpp              IntersectTwoRays2d, SolveBiArcJoint, FitBiArc (BiArcFitting)
//   smoothing_joints.cpp    MeasureJoint, HasEveryCurve, JointSine, PointsCoincide,
//                           ArcCentre, TangentArc, AddNewCurve, ContinueStraight, KeepCorner,
//                           AddTangentArcOrCopy
//   smoothing.cpp           GPavement's object, the member Smooth with its fillet,
//                           CreatCoedgeListWithG1, CoedgeListSmoothG1
//   smoothing_rebuild.cpp   the static Smooth, Smooth2

#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CCoedgeList;
class CCurve2d;

// Fixed thresholds of the smoothing (sines unless said otherwise).
constexpr double kSmoothAngleLimit = 0.08715574274765818;      // sin 5 degrees
constexpr double kFilletLowerLimit = 0.0001745328365898309;    // two lines: below, left alone
constexpr double kAlreadySmoothLimit = 0.0017452406437283513;  // last but one joint: smooth
constexpr double kTangentJointLimit = 0.01745240643728351;     // sin 1 degree: a G1 joint
constexpr double kEqualTangentLimit = 1e-6;                    // |2(t0.t1 - 1)| of a bi-arc
constexpr double kSmooth2DirectionLimit = 1e-8;                // u.e of Smooth2's fillet test
constexpr double kRayTolerance = 1e-12;                        // every IntersectTwoRays2d call
constexpr double kShortVector = 2.220446049250313e-16;         // normalised to zero below
constexpr double kSmooth2PieceFactor = 70.0;                   // Smooth2 splits beyond 70 x tol
// Smooth2 stops splitting once its working copy holds this many curves, so that a tolerance
// tiny against the chain cannot make it split without end.
constexpr int kSmooth2MaxCurves = 1 << 12;

// The lines through p0 along d0 and through p1 along d1 (no restriction to forward rays):
// 1 with result their crossing; 2 (result untouched) for parallel distinct lines; 4 with result
// the middle of the feet of p0 and p1 for coincident ones (for unit directions the midpoint of
// p0 and p1). Parallel means |cross(d0, d1)| < tolerance.
int IntersectTwoRays2d(const CVec2<double>& p0, const CVec2<double>& d0, const CVec2<double>& p1,
                       const CVec2<double>& d1, CVec2<double>& result, double tolerance);

// The bi-arc from p0 (tangent t0) to p1 (tangent t1) as one rational quadratic over [u0, u1]:
// five homogeneous control points (x w, y w, w) in controlPoints and the knots u0, u0, u0, k, k,
// u1, u1, u1 with k splitting [u0, u1] in the ratio of the two arcs' chords. d is the distance of
// the inner control points from p0 along t0 and from p1 back along t1. False, the arrays
// untouched, when d has no value: equal tangents with p1 not ahead of p0, a negative
// discriminant (tangents that are not unit) or a value that is not a number.
bool SolveBiArcJoint(const CVec2<double>& p0, const CVec2<double>& t0, const CVec2<double>& p1,
                     const CVec2<double>& t1, double u0, double u1, double knots[8],
                     double controlPoints[15], double& d);

// The joint between the chain built so far, ending with curve last, and the next curve cur.
struct SmoothJoint {
  CVec2<double> a;  // last's end point
  CVec2<double> u;  // last's unit end tangent
  CVec2<double> b;  // cur's end point
  double sine = 0;  // JointSine(u, cur's unit start tangent)
  double h = 0;     // b's signed distance from the tangent line at a, positive to the right (mm)
};
SmoothJoint MeasureJoint(const CCurve2d& last, const CCurve2d& cur);

// Every coedge of list has a curve (the smoothing refuses a list with a bare coedge).
bool HasEveryCurve(const CCoedgeList& list);

// The bi-arc of GPavement::BiArcFitting: SolveBiArcJoint over [0, 1], each arc's centre where
// the normal at its start meets the perpendicular bisector of its chord. Two new arcs, or
// false with both null when either has no finite centre or radius.
bool FitBiArc(const CVec2<double>& p0, const CVec2<double>& t0, const CVec2<double>& p1,
              const CVec2<double>& t1, CArc2d*& arc1, CArc2d*& arc2);

// The turn from unit tangent u to unit tangent v as a signed sine: cross(u, v) while the turn is
// below 90 degrees; beyond, 2 - |cross(u, v)| with the cross product's sign, so that a joint
// turning back never passes for a small turn.
double JointSine(const CVec2<double>& u, const CVec2<double>& v);

// Squared distance at most g_DistEpsilon squared.
bool PointsCoincide(const CVec2<double>& a, const CVec2<double>& b);

// The centre of the arc leaving a along unit u towards b: the crossing of the normal at a with
// the perpendicular bisector of a and b. False when they do not cross.
bool ArcCentre(const CVec2<double>& a, const CVec2<double>& u, const CVec2<double>& b,
               CVec2<double>& centre);

// The arc leaving a along unit u and ending at b (new), or null where there is none or it would
// be degenerate.
CArc2d* TangentArc(const CVec2<double>& a, const CVec2<double>& u, const CVec2<double>& b);

// Appends a new curve to list, handing it over (the list holds the only reference); a curve
// that cannot be appended is released, so nothing leaks if the list throws.
void AddNewCurve(CCoedgeList* list, CCurve2d* curve);

// The straight continuation of list's last curve, ending at a with unit tangent u, towards c:
// a last line is lengthened to c's projection when that lies beyond its end (a curve the list
// shares with another is first replaced by its copy); after any other curve a new line from a
// to c's projection is appended when the projection lies ahead of a.
void ContinueStraight(CCoedgeList* list, const CVec2<double>& a, const CVec2<double>& u,
                      const CVec2<double>& c);

// Keeps the corner before cur, the chain ending at a with unit tangent u: when a coincides with
// cur's start, cur is appended (itself when share, otherwise a copy); otherwise a new line from
// a to cur's end replaces a line, and the tangent arc from a to cur's end any other curve
// (a copy of cur where there is no such arc).
void KeepCorner(CCoedgeList* list, const CVec2<double>& a, const CVec2<double>& u, CCurve2d* cur,
                bool share);

// The tangent arc from a (unit tangent u) to cur's end appended to list, or a copy of cur where
// there is no such arc.
void AddTangentArcOrCopy(CCoedgeList* list, const CVec2<double>& a, const CVec2<double>& u,
                         CCurve2d* cur);

}  // namespace ormo
