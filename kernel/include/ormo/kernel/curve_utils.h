#pragma once

#include <functional>
#include <vector>

#include "ormo/kernel/coord.h"
#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/export.h"
#include "ormo/kernel/line2d.h"

namespace ormo {

// Single-curve utilities in the plane. Lengths in mm, angles in radians. Functions that return
// a curve return a new object (release it with Free()) or null on failure; the input curves are
// never changed. A tolerance of 0 means 1e-12 relative.

// How CurveMerger joins two curves.
//   mode: 0 lines only, 1 arcs only, 2 lines and arcs.
//   distTol: the largest gap between first's end and second's start, and the largest distance
//     of second from first's carrier (centres and radii of arcs compared with it as well).
//   angleTol: the largest angle between first's end tangent and second's start tangent.
//   allowClosed: a merge whose result closes on itself (two arcs making a full circle) is
//     allowed; otherwise refused.
//   absorbZeroLength: a second curve of zero length (within distTol) is absorbed, the result
//     being a copy of first; otherwise it is refused.
//   checkTangent: the end tangents must also agree within angleTol; when false only the
//     carriers are compared (second must still run first's way).
struct ORMO_KERNEL_API CurveMergeOption {
  int mode = 2;
  double distTol = 1e-6;
  double angleTol = 1e-6;
  bool allowClosed = false;
  bool absorbZeroLength = false;
  bool checkTangent = true;
};

// Joins two curves that continue each other: collinear lines running the same way, or
// co-circular arcs of the same sense, first's end meeting second's start. The merged curve keeps
// first's start, its parameter origin and its type; it ends where second ends.
class ORMO_KERNEL_API CurveMerger {
 public:
  explicit CurveMerger(const CurveMergeOption& option) : m_option(option) {}

  // out gets the new merged curve (null when false is returned).
  bool MergeCurves(const CCurve2d* first, const CCurve2d* second, CCurve2d*& out) const;

  const CurveMergeOption& Option() const { return m_option; }

 private:
  CurveMergeOption m_option;
};

// The curve given in the XY plane of frame `from`, expressed in the 2-D coordinates of frame
// `to` (orthogonal projection onto to's XY plane): the same points when the planes agree. A
// mirrored frame flips an arc's sense. See OrientProjectCurve2d for `exact`.
ORMO_KERNEL_API CCurve2d* ProjectCurve2d(const CCoord3<double>& from, const CCurve2d* curve,
                                         const CCoord3<double>& to, bool exact);

// The curve placed by frame `src` (its XY plane), carried along dir onto the XY plane of `tgt`,
// in tgt's 2-D coordinates. The map is affine, so lines stay lines, arcs become arcs (under a
// similarity) or ellipses, ellipses stay ellipses (or arcs), NURBS stay NURBS: all exact. A
// spiral under a map that is not a similarity has no exact image: with exact = true the result
// is null, with false a NURBS fit within g_DistEpsilon/10. Null when dir is parallel to tgt's
// plane or the map is singular.
ORMO_KERNEL_API CCurve2d* OrientProjectCurve2d(const CCoord3<double>& src, const CCurve2d* curve,
                                               const CCoord3<double>& tgt, const CVec3<double>& dir,
                                               bool exact);

// One sample of Curve2dDiscreteInfo: parameter, point, first and second derivative, signed
// curvature.
struct ORMO_KERNEL_API CurvePoint2d {
  double t = 0;
  CVec2<double> point;
  CVec2<double> d1;
  CVec2<double> d2;
  double k = 0;
};

// Samples of the curve in parameter order, the first at its start and the last at its end,
// such that between neighbours the curve deviates from the chord by at most chordTol and the
// tangent turns by at most angleTol, with at least minCount samples (evenly spread when the
// curve is simple). withDerivatives fills d1, d2 and k (else left zero). At most 100000
// samples; false (samples empty) for a null or degenerate curve.
ORMO_KERNEL_API bool Curve2dDiscreteInfo(const CCurve2d* curve, std::vector<CurvePoint2d>& samples,
                                         double chordTol, double angleTol, int minCount,
                                         bool withDerivatives);

// A planar curve given pointwise: its point and first derivative at parameter t; false where it
// has none.
using Curve2dSampler =
    std::function<bool(double t, CVec2<double>& point, CVec2<double>& derivative)>;

// The piecewise cubic (a CNurbsCurve2d with the curve's own parameters) through the curve's
// points and first derivatives at breakpoints: params (strictly increasing, at least two, the
// first and the last the ends of the range to fit) together with joints (parameters inside it
// where the derivative may jump). The fit is C1 between joints; at a joint each side meets the
// point with its own derivative, sampled just before the joint (the next double below it) for
// the side before, so that it is C0 there. Every span whose fit stands farther than tol (mm)
// from the curve at its quarter points is halved, until all are within tol. Null when the
// sampler fails, or when tol is not reached within maxSpans spans.
ORMO_KERNEL_API CNurbsCurve2d* Curve2dFitCubic(const Curve2dSampler& curve,
                                               std::vector<double> params,
                                               const std::vector<double>& joints, double tol,
                                               int maxSpans);

// The crossing of the unbounded carriers of two lines: s on l1 and s2 on l2 in their own
// parameters. False when they are parallel within g_ParallelEpsilon (the sine of their angle)
// or either has no direction.
ORMO_KERNEL_API bool LineLineInter(const CLine2d& l1, const CLine2d& l2, double& s, double& s2);

}  // namespace ormo
